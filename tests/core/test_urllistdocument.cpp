#include "core/UrlListDocument.h"

#include "core/UrlListModel.h"
#include "core/UrlProbe.h"

#include "FakeServices.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

namespace test_urllistdocument {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// A document over an offline probe, and a list file of `lines`.
struct Fixture {
    FakeConnectivity offline;
    UrlProbe probe{offline};
    UrlListDocument document{probe};
    QTemporaryDir folder;
    QStringList paths{folder.filePath("list.list")};
    explicit Fixture(const QByteArray &lines)
    {
        offline.online = false;
        QVERIFY(writeBytes(paths.first(), lines));
    }
};

} // namespace

class TestUrlListDocument : public QObject {
    Q_OBJECT

private slots:
    // One count of the operations on the list: it rises with each one and falls back to
    // nothing only when the last has ended.
    void operationsAreCounted()
    {
        Fixture f("http://b.org\r\nhttp://a.org\r\n");
        UrlListDocument &document = f.document;
        QList<int> counts;
        connect(&document, &UrlListDocument::runningChanged, this, [&](int running) { counts.append(running); });

        UrlListDocument::Operation save = document.hold();
        QCoro::Task<UrlListDocument::ReadOutcome> reading = document.read(f.paths, UrlListDocument::Into::Append);
        QCOMPARE(document.running(), 2);
        QCoro::waitFor(std::move(reading));
        QCOMPARE(document.running(), 1);
        QVERIFY(document.isBusy());
        save.end();
        QCOMPARE(counts, (QList<int>{1, 2, 1, 0}));
        QCOMPARE(document.list().texts(), (QStringList{"http://a.org", "http://b.org"}));
    }

    // A text that lands while a read sorts the list in the background is kept: the sorted
    // list is put in place only over the list it was made from.
    void anAdditionDuringAnAppendIsKept()
    {
        Fixture f("http://c.org\r\nhttp://A.org\r\n");
        UrlListDocument &document = f.document;
        document.list().append(QStringList{"http://b.org", "http://a.org"});
        QCoro::Task<UrlListDocument::ReadOutcome> reading = document.read(f.paths, UrlListDocument::Into::Append);
        document.list().append(QStringLiteral("http://captured.org"));
        const UrlListDocument::ReadOutcome read = QCoro::waitFor(std::move(reading));

        QVERIFY(read.anyRead && !read.error);
        QCOMPARE(document.list().texts(),
                 (QStringList{"http://a.org", "http://b.org", "http://c.org", "http://captured.org"}));
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestUrlListDocument)

} // namespace test_urllistdocument

#include "test_urllistdocument.moc"
