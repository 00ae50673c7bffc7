// Text and secret marker come from one clipboard owner, or not at all.
#include "platform/ClipboardWatcher.h"

#include <QTest>

#include "TestMain.h"

namespace test_clipboardsnapshot {

using namespace quorvane;

namespace {

// Format name of the secret marker; its data is compared against the marker's value.
const QString kHint = QStringLiteral("x-kde-passwordManagerHint");

// One owner's offer: its formats, its text, the marker's bytes and the uri-list bytes; uriList
// defaults so rows can give three fields.
struct Copy {
    QStringList formats;
    QString text;
    QByteArray hint;
    QByteArray uriList = {};
};

// An owner that hands the clipboard to the next copy after `questions` questions.
class ChangingOffer : public ClipboardOffer {
public:
    // Every call to formats, data or text counts as one question; after `questions` questions the
    // next copy owns the clipboard, and the last copy keeps it for good.
    ChangingOffer(QList<Copy> copies, int questions) : m_copies(std::move(copies)), m_questions(questions) {}
    // Owner index plus one, so the first copy reads as 1 and the second as 2; owner() does not
    // count as a question.
    quint64 ownership() const override { return quint64(owner()) + 1; }
    QStringList formats() const override { return ask().formats; }
    QByteArray data(const QString &format) const override
    {
        const Copy &copy = ask();
        // Only the marker and text/uri-list formats return bytes; every other format returns an
        // empty array.
        return format == kHint ? copy.hint : format == u"text/uri-list" ? copy.uriList : QByteArray();
    }
    QString text() const override { return ask().text; }

private:
    // E.g. two copies and questions = 2: questions 0 and 1 are answered by copy 0, question 2
    // onwards by copy 1, clamped there.
    int owner() const { return std::min<int>(m_asked / m_questions, int(m_copies.size()) - 1); }
    const Copy &ask() const
    {
        const Copy &copy = m_copies[owner()];
        // The counter is mutable because the offer's interface is const.
        ++m_asked;
        return copy;
    }
    QList<Copy> m_copies;
    int m_questions;
    mutable int m_asked = 0;
};

const Copy kOrdinary{{QStringLiteral("text/plain"), QStringLiteral("UTF8_STRING")}, QStringLiteral("http://ordinary.example/"), {}};
const Copy kSecret{{QStringLiteral("text/plain"), kHint}, QStringLiteral("hunter2"), "secret"};

} // namespace

class TestClipboardSnapshot : public QObject {
    Q_OBJECT
private slots:
    void readsWhatOneOwnerOffers_data()
    {
        QTest::addColumn<Copy>("copy");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<bool>("secret");
        QTest::newRow("plain text") << kOrdinary << true << false;
        QTest::newRow("marked secret") << kSecret << false << true;
        // An offered marker whose data is empty still counts as secret.
        QTest::newRow("marker that cannot be read")
            << Copy{{QStringLiteral("text/plain"), kHint}, QStringLiteral("x"), {}} << false << true;
        // A marker with any value other than "secret" leaves the text readable.
        QTest::newRow("marker saying something else")
            << Copy{{QStringLiteral("text/plain"), kHint}, QStringLiteral("x"), "public"} << true << false;
        // Qt turns a list of files into text when no text is offered.
        QTest::newRow("only a file list")
            << Copy{{QStringLiteral("text/uri-list")}, QStringLiteral("file:///home/user/salary.pdf"), {}} << false << false;
        QTest::newRow("a file manager's copy")
            << Copy{{QStringLiteral("text/plain"), QStringLiteral("x-special/gnome-copied-files"), QStringLiteral("text/uri-list")},
                    QStringLiteral("/home/user/salary.pdf"), {}}
            << false << false;
        const QStringList textAndList{QStringLiteral("text/plain"), QStringLiteral("text/uri-list")};
        QTest::newRow("a file address as text")
            << Copy{{QStringLiteral("text/plain")}, QStringLiteral("FILE:///home/user/doc.txt\nmore"), {}} << false << false;
        QTest::newRow("files as a list and as text")
            << Copy{textAndList, QStringLiteral("file:///home/user/doc.txt"), {}, "file:///home/user/doc.txt\r\n"}
            << false << false;
        QTest::newRow("files as a list, paths as text")
            << Copy{textAndList, QStringLiteral("/home/user/a.txt\n/home/user/b.txt"), {},
                    "# copied\r\nfile:///home/user/a.txt\r\nfile:///home/user/b.txt\r\n"}
            << false << false;
        QTest::newRow("a browser's link") << Copy{textAndList, QStringLiteral("https://example.org/"), {}, "https://example.org/\r\n"}
                                          << true << false;
        QTest::newRow("a web address among files")
            << Copy{textAndList, QStringLiteral("https://example.org/"), {}, "file:///a\r\nhttps://example.org/\r\n"}
            << true << false;
        QTest::newRow("text with a charset") << Copy{{QStringLiteral("text/plain;charset=utf-8")}, QStringLiteral("x"), {}}
                                             << true << false;
    }
    void readsWhatOneOwnerOffers()
    {
        QFETCH(Copy, copy);
        QFETCH(bool, hasText);
        QFETCH(bool, secret);
        // With 1000 questions one owner answers the whole read, so the ownership must be 1.
        const ClipboardContent content = readClipboard(ChangingOffer({copy}, 1000));
        QCOMPARE(content.hasText, hasText);
        QCOMPARE(content.secret, secret);
        QCOMPARE(content.text, hasText ? copy.text : QString());
        QCOMPARE(content.ownership, quint64(1));
    }

    // A busy owner that does not answer in time has not been read: the copy's next notice
    // must read it again, not take it for a copy already seen.
    void anOwnerThatDoesNotAnswerIsNotACopySeen()
    {
        // An owner offering no formats gives no text and ownership 0, which does not count as a
        // copy seen.
        const ClipboardContent content = readClipboard(ChangingOffer({Copy{{}, QStringLiteral("late.example"), {}}}, 1000));
        QVERIFY(!content.hasText);
        QCOMPARE(content.ownership, quint64(0));
    }

    // A secret copied right after an ordinary copy, at every point of the read.
    void aCopyInTheMiddleOfTheReadIsNotMixedIn()
    {
        // The owner changes after 1, 2, 3 or 4 questions in turn, so the secret arrives at a
        // different step of the read each time; any text reported must be the ordinary copy's.
        for (int questions = 1; questions <= 4; ++questions) {
            const ClipboardContent content = readClipboard(ChangingOffer({kOrdinary, kSecret}, questions));
            QVERIFY2(!content.text.contains(QStringLiteral("hunter2")), qPrintable(QString::number(questions)));
            QVERIFY(!content.hasText || content.text == kOrdinary.text);
        }
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestClipboardSnapshot)

} // namespace test_clipboardsnapshot

#include "test_clipboardsnapshot.moc"
