/*
 * Qt Test cases drive a TForm1 window through its list-file commands (new, save, save as, load,
 * reload, file drops and exit) and check the URL list, the list-state label, the modified flag,
 * the files on disk and the messages shown. Each test builds a Fixture, which creates the form
 * over FakeServices and waits for its start-up read. The test then queues the answers and file
 * choices the dialogs will return and calls a click handler. Coroutine handlers are awaited with
 * QCoro::waitFor, and background work is awaited with the QTRY macros. Each data-driven test pairs
 * a _data method, which adds columns and rows, with a test that QFETCHes the same columns.
 */
#include "ui/main/Main.h"

#include "core/UrlListModel.h"

#include "FakeServices.h"
#include "FileSizeLimit.h"
#include "TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QCoroTask>
#include <QTest>
#include <QToolButton>

#include <cerrno>

namespace test_main_listfiles {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Expected question when reloading the default list into a non-empty, modified list.
// kAppendSelected below differs only in its last words and is the one asked by Load. Both are
// compared with QCOMPARE, so any change in the form's wording breaks the tests.
const QString kAppendSaved = QStringLiteral(
    "The Url list is not empty. Do you want to append the saved list to the present one?\r\n"
    "Yes    = append the saved list to the current list (no duplicate)\r\n"
    "No     = overwrite the current list with the saved list");
const QString kAppendSelected = QStringLiteral(
    "The Url list is not empty. Do you want to append the saved list to the present one?\r\n"
    "Yes    = append the saved list to the current list (no duplicate)\r\n"
    "No     = overwrite the current list with the selected saved list");
// Expected warning when Reload finds the default list gone. The reload test also checks that this
// box is a Warning with only an Abort button.
const QString kMissing =
    QStringLiteral("quorvane.list does not exists anymore. Reloading saved list is not possible.");

// Builds the expected error text for an errno value. For example, osError(ENOENT) gives "OS Error
// Code: 2" on Linux, so the form must report write and read failures in exactly this form.
QString osError(int code) { return QStringLiteral("OS Error Code: %1").arg(code); }

} // namespace

// Q_OBJECT in a .cpp file is why the generated .moc file is included at the end. QTest runs each
// private slot below as a test, and runs data-driven slots once per row.
class TestMainListFiles : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared before form on purpose: members are built in declaration order, and form's
        // initializer reads fake.services.
        FakeServices fake;
        TForm1 form{fake.services};
        // Started with or without a default list file next to the program.
        explicit Fixture(bool startWithDefaultList = false)
        {
            // Written before FormCreate so that the start-up read finds it. The reload test relies
            // on this to have the file present at start-up.
            if (startWithDefaultList)
                write(fake.paths.defaultListFile(), "http://start.org\r\n");
            form.FormCreate();
            // The default list is read in the background.
            QTRY_VERIFY(!form.listBusy());
        }

        // Files created here share a folder with the default list; saveWritesTheDefaultList checks
        // that defaultList() equals path("quorvane.list").
        QString path(const QString &name) const { return fake.folder.filePath(name); }
        // DefaultListFile is a public member that tests reassign to send saves to a path that
        // cannot be written.
        QString defaultList() const { return form.DefaultListFile; }
        // WriteOnly truncates, so an empty QByteArray leaves a zero-length file. QFile closes when
        // out goes out of scope, so the bytes are on disk when the helper returns.
        void write(const QString &file, const QByteArray &bytes)
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        // Returns the marker "<missing>" when the file cannot be opened. This lets a test tell an
        // absent file apart from an empty one, which compares equal to QByteArray().
        QByteArray bytes(const QString &file) const
        {
            QFile in(file);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
        }
        QStringList list() { return form.urlList().texts(); }
        // A list with unsaved changes, as after captures.
        void setList(const QStringList &texts, bool modified = true)
        {
            form.urlList().replaceAll(texts);
            form.ListModified = modified;
            form.setListState(modified ? QStringLiteral("Modified") : QString());
        }
        // Answers are taken first-in first-out, one per message box. They must be queued before
        // the handler that asks runs.
        void answer(Answer a) { fake.dialogs.answers.enqueue(a); }
        // filterIndex counts from 1 in the filter lists the tests expect, so the default of 1 is
        // "Any file" and 5 is "URL list".
        void choose(const QString &file, int filterIndex = 1)
        {
            fake.dialogs.fileChoices.enqueue(FileChoice{file, filterIndex});
        }
        // An empty choice is how a test makes the file dialog return as cancelled.
        void cancelDialog() { fake.dialogs.fileChoices.enqueue(std::nullopt); }
        // Texts of every message box, in the order shown, across all handler calls made on this
        // fixture.
        QStringList messages() const { return fake.dialogs.texts(); }
        // A folder where nothing can be written, even by root: its path goes through a file.
        QString unwritable(const QString &name)
        {
            write(path(QStringLiteral("blocker")), "x");
            return path(QStringLiteral("blocker/") + name);
        }
    };

private slots:
    // Registers Answer with the meta-type system so that it can be used as a QTest data column and
    // read back with QFETCH.
    void initTestCase() { qRegisterMetaType<Answer>(); }

    // Only a modified list asks before clearing. Yes clears it, while No or closing the box leaves
    // the list and its "Modified" state as they were.
    void newList_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("saved list, no question") << false << Answer::Closed << true;
        QTest::newRow("unsaved, Yes") << true << Answer::Yes << true;
        QTest::newRow("unsaved, No") << true << Answer::No << false;
        QTest::newRow("unsaved, box closed") << true << Answer::Closed << false;
    }
    void newList()
    {
        QFETCH(bool, modified);
        QFETCH(Answer, answer);
        QFETCH(bool, cleared);
        Fixture f;
        f.setList({"http://a.org", "http://b.org"}, modified);
        // Checks one item so that cyDeleteChecked starts enabled. A clear must then disable it,
        // and a kept list must leave it enabled.
        f.form.urlList().setChecked(0, true);
        f.answer(answer);
        // Called directly and not awaited: all of its effects, including the question, are checked
        // at once after it returns.
        f.form.cyNewListClick();
        if (modified) {
            QCOMPARE(f.fake.dialogs.messages.size(), 1);
            const ShownMessage &box = f.fake.dialogs.messages.first();
            QCOMPARE(box.text, QStringLiteral(
                "The URL list has not been saved yet. Do you still want to create a new list?"));
            QCOMPARE(box.kind, MessageKind::Information);
            QCOMPARE(box.buttons, MessageButtons::YesNo);
        } else {
            QVERIFY(f.messages().isEmpty());
        }
        QCOMPARE(f.list().isEmpty(), cleared);
        // A cleared list is labelled "New" and is no longer modified, even when the answer was Yes
        // to dropping unsaved work.
        QCOMPARE(f.form.listState(), cleared ? QStringLiteral("New") : QStringLiteral("Modified"));
        QCOMPARE(f.form.ListModified, !cleared);
        QCOMPARE(f.form.cyDeleteChecked->isEnabled(), !cleared);
    }

    void saveWritesTheDefaultList()
    {
        Fixture f;
        // Disabled first, so that the check at the end shows a successful save turns Reload back
        // on.
        f.form.cyReloadList->setEnabled(false);
        f.setList({"http://b.org/\u00e9", "http://a.org"});
        QCoro::waitFor(f.form.cySaveListClick());
        QVERIFY(f.messages().isEmpty());
        // é is stored as the UTF-8 bytes c3 a9. Every line ends with CRLF, including the last, and
        // the list order b, a is kept, not sorted.
        QCOMPARE(f.bytes(f.defaultList()), QByteArray("http://b.org/\xc3\xa9\r\nhttp://a.org\r\n"));
        QCOMPARE(f.defaultList(), f.path("quorvane.list"));
        QVERIFY(!f.form.ListModified);
        QCOMPARE(f.form.listState(), QStringLiteral("Save"));
        QVERIFY(f.form.cyReloadList->isEnabled());
    }

    // The first row saves an unmodified empty list over an existing file without asking. An
    // existing file and a modified list ask the overwrite question, shown as Information. With no
    // file, the empty-list question is asked whatever the flag, shown as Confirmation.
    void saveEmptyList_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("written");
        // Appended to the native form of the default list path. For example, on Windows the box
        // reads "C:\\...\\quorvane.list exist.\r\nOverwrite…".
        const QString overwrite = QStringLiteral(" exist.\r\nOverwrite this list with this empty one?");
        const QString empty = QStringLiteral("The URL list is empty. Do you want to save this empty list?");
        QTest::newRow("file present, not modified: no question") << true << false << Answer::Closed << QString() << true;
        QTest::newRow("file present, modified, Yes") << true << true << Answer::Yes << overwrite << true;
        QTest::newRow("file present, modified, No") << true << true << Answer::No << overwrite << false;
        QTest::newRow("no file, Yes") << false << false << Answer::Yes << empty << true;
        QTest::newRow("no file, box closed") << false << true << Answer::Closed << empty << false;
    }
    void saveEmptyList()
    {
        QFETCH(bool, fileExists);
        QFETCH(bool, modified);
        QFETCH(Answer, answer);
        QFETCH(QString, question);
        QFETCH(bool, written);
        Fixture f;
        if (fileExists)
            f.write(f.defaultList(), "http://old.org\r\n");
        f.setList({}, modified);
        f.answer(answer);
        QCoro::waitFor(f.form.cySaveListClick());
        if (question.isEmpty()) {
            QVERIFY(f.messages().isEmpty());
        } else {
            QCOMPARE(f.fake.dialogs.messages.size(), 1);
            const ShownMessage &box = f.fake.dialogs.messages.first();
            QCOMPARE(box.text, fileExists ? QDir::toNativeSeparators(f.defaultList()) + question : question);
            QCOMPARE(box.kind, fileExists ? MessageKind::Information : MessageKind::Confirmation);
            QCOMPARE(box.buttons, MessageButtons::YesNo);
        }
        if (written) {
            // An accepted empty save leaves a zero-length file, not a missing one, and marks the
            // list as saved.
            QCOMPARE(f.bytes(f.defaultList()), QByteArray());
            QCOMPARE(f.form.listState(), QStringLiteral("Save"));
            QVERIFY(!f.form.ListModified);
        } else {
            // When nothing is written, the old file is untouched or still absent, and the modified
            // flag keeps whatever setList gave it.
            QCOMPARE(f.bytes(f.defaultList()), fileExists ? QByteArray("http://old.org\r\n") : QByteArray("<missing>"));
            QCOMPARE(f.form.ListModified, modified);
        }
    }

    void saveFailureIsReported()
    {
        Fixture f;
        // The path goes through a regular file, so the write fails with ENOTDIR and exactly one
        // Error box with an OK button is shown.
        f.form.DefaultListFile = f.unwritable("quorvane.list");
        f.setList({"http://a.org"});
        QCoro::waitFor(f.form.cySaveListClick());
        QCOMPARE(f.messages(), QStringList{osError(ENOTDIR)});
        QCOMPARE(f.fake.dialogs.messages.first().kind, MessageKind::Error);
        QCOMPARE(f.fake.dialogs.messages.first().buttons, MessageButtons::OK);
        // A failed save changes nothing: the flag, the "Modified" label and the items all stay as
        // before.
        QVERIFY(f.form.ListModified);
        QCOMPARE(f.form.listState(), QStringLiteral("Modified"));
        QCOMPARE(f.list(), QStringList{"http://a.org"});
    }

    void saveEmptyOverAFolderFails()
    {
        // The default list's name is taken by a folder: it "exists" but cannot be written.
        Fixture f;
        // A folder at the default list path makes the file count as existing, so the first message
        // is the overwrite question, answered Yes.
        QVERIFY(QDir().mkdir(f.defaultList()));
        f.setList({});
        f.answer(Answer::Yes);
        QCoro::waitFor(f.form.cySaveListClick());
        // The empty list is written at once and again by the save that follows.
        QCOMPARE(f.messages().mid(1), (QStringList{osError(EISDIR), osError(EISDIR)}));
        QVERIFY(f.form.ListModified);
        QCOMPARE(f.form.listState(), QStringLiteral("Error"));
        QVERIFY(QFileInfo(f.defaultList()).isDir());
    }

    // The chosen filter, not the file name, picks the format. Row 2 writes HTML links into a .txt
    // file, and row 5 writes a plain list into a .html file. HTML bodies escape & as &amp; in both
    // the href and the text.
    void saveAsFollowsTheFilter_data()
    {
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("body");
        const QStringList plain{"http://b.org/?a=1&b=2", "http://a.org"};
        QTest::newRow("1 any file") << 1 << "out.html" << plain;
        QTest::newRow("2 HTML links, named .txt") << 2 << "links.backup.txt"
            << QStringList{"<p><a href=\"http://b.org/?a=1&amp;b=2\">http://b.org/?a=1&amp;b=2</a></p>",
                           "<p><a href=\"http://a.org\">http://a.org</a></p>"};
        QTest::newRow("3 HTML plain text") << 3 << "links"
            << QStringList{"<p>http://b.org/?a=1&amp;b=2</p>", "<p>http://a.org</p>"};
        QTest::newRow("4 text file") << 4 << "out.txt" << plain;
        QTest::newRow("5 URL list, named .html") << 5 << "out.html" << plain;
    }
    void saveAsFollowsTheFilter()
    {
        QFETCH(int, filterIndex);
        QFETCH(QString, name);
        QFETCH(QStringList, body);
        Fixture f;
        // An empty default list file lets the last check show that Save As never touches it.
        f.write(f.defaultList(), "");
        // HTML formats leave Reload disabled, while plain formats turn it back on.
        f.form.cyReloadList->setEnabled(false);
        f.setList({"http://b.org/?a=1&b=2", "http://a.org"});
        f.choose(f.path(name), filterIndex);
        QCoro::waitFor(f.form.cySaveListAsClick());
        QVERIFY(f.messages().isEmpty());

        // Save As asks once, with five filters, "URL list" preselected, and the default list's
        // folder and name proposed.
        QCOMPARE(f.fake.dialogs.fileRequests.size(), 1);
        const FileDialogRequest &request = f.fake.dialogs.fileRequests.first();
        QCOMPARE(request.filters, (QStringList{"Any file (*.*)|*.*", "HTML (*.html)|*.html",
                                               "HTML - URL are plain text (*.HTML)|*.html",
                                               "Text file (*.txt)|*.txt", "URL list (*.list)|*.list"}));
        QCOMPARE(request.filterIndex, 5);
        QCOMPARE(QDir(request.folder), QDir(f.fake.folder.path()));
        QCOMPARE(request.fileName, QStringLiteral("quorvane.list"));

        const QByteArray written = f.bytes(f.path(name));
        QVERIFY(written.endsWith("\r\n"));
        // chopped(2) drops the final CRLF so that split gives no empty last line. For row 3 this
        // gives the 5 header lines, 2 body lines and 2 closing lines.
        const QStringList lines = QString::fromUtf8(written.chopped(2)).split(QStringLiteral("\r\n"));
        if (filterIndex == 2 || filterIndex == 3) {
            // The title is the chosen name without its last extension: "links.backup.txt" gives
            // "links.backup", and "links" stays "links".
            const QString title = filterIndex == 2 ? QStringLiteral("links.backup") : QStringLiteral("links");
            QCOMPARE(f.form.HTMLListTitle, title);
            QCOMPARE(lines.mid(0, 4), (QStringList{"<!DOCTYPE html>", "<html>", "<body>", "<h1>" + title + "</h1>"}));
            // The stamp's date uses the system locale's short format, and the time after the space
            // is not checked. QVERIFY2 prints the line on failure.
            const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
            QVERIFY2(lines[4].startsWith("<h5>Creation stamp: " + today + " ") && lines[4].endsWith("</h5>"),
                     qPrintable(lines[4]));
            QCOMPARE(lines.mid(5), (body + QStringList{"</body>", "</html>"}));
            QVERIFY(!f.form.cyReloadList->isEnabled());
        } else {
            QCOMPARE(lines, body);
            QVERIFY(f.form.cyReloadList->isEnabled());
        }
        // Still unsaved to the default list.
        QVERIFY(f.form.ListModified);
        QCOMPARE(f.form.listState(), QStringLiteral("Modified"));
        QCOMPARE(f.bytes(f.defaultList()), QByteArray());
    }

    void saveAsCancelledOrFailing()
    {
        Fixture f;
        f.setList({"http://a.org"});
        f.cancelDialog();
        QCoro::waitFor(f.form.cySaveListAsClick());
        QVERIFY(f.messages().isEmpty());
        // A cancelled dialog writes nothing: the folder still has no files, since blocker is only
        // created after this check.
        QCOMPARE(QDir(f.fake.folder.path()).entryList(QDir::Files), QStringList{});

        // Both the plain and the HTML formats report a write failure with one message each, so two
        // attempts give exactly two messages.
        f.choose(f.unwritable("out.list"), 5);
        QCoro::waitFor(f.form.cySaveListAsClick());
        QCOMPARE(f.messages(), QStringList{osError(ENOTDIR)});
        f.choose(f.unwritable("out.html"), 2);
        QCoro::waitFor(f.form.cySaveListAsClick());
        QCOMPARE(f.messages().size(), 2);
        // Neither failed attempt changes the blocking file.
        QCOMPARE(f.bytes(f.path("blocker")), QByteArray("x"));
        QVERIFY(f.form.ListModified);
    }

    void loadIntoEmptyListKeepsFileOrder()
    {
        Fixture f;
        // Mixes CRLF and LF endings and repeats a URL. Loading into an empty list keeps every line
        // in file order, duplicates included.
        f.write(f.path("in.txt"), "http://z.org\r\nhttp://a.org\nhttp://z.org\r\n");
        // The flag is set but the list is empty, so no append question is asked. The load then
        // clears the flag and sets the label to "Open".
        f.form.ListModified = true;
        f.choose(f.path("in.txt"));
        QCoro::waitFor(f.form.cyLoadListClick());
        QVERIFY(f.messages().isEmpty());
        QCOMPARE(f.list(), (QStringList{"http://z.org", "http://a.org", "http://z.org"}));
        QVERIFY(!f.form.ListModified);
        QCOMPARE(f.form.listState(), QStringLiteral("Open"));
        const FileDialogRequest &request = f.fake.dialogs.fileRequests.first();
        // Load offers four filters, with no plain-text HTML option, and preselects "URL list" as
        // filter 4.
        QCOMPARE(request.filters, (QStringList{"Any file (*.*)|*.*", "HTML file (*.html)|*.html",
                                               "Text file (*.txt)|*.txt", "URL list (*.list)|*.list"}));
        QCOMPARE(request.filterIndex, 4);
        QCOMPARE(QDir(request.folder), QDir(f.fake.folder.path()));
        QCOMPARE(request.fileName, QStringLiteral("quorvane.list"));
    }

    // With {m, B} in the list and {b, a, a} in the file, appending gives {a, B, m}. That result is
    // sorted without regard to case, b is dropped because B is present, and the second a is
    // dropped. Overwriting keeps the file as written, {b, a, a}. Abort or closing the box never
    // opens the file dialog.
    void loadIntoNonEmptyList_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("fileChosen");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("state");
        const QStringList before{"http://m.org", "http://B.org"};
        QTest::newRow("append") << Answer::Yes << true
                                << QStringList{"http://a.org", "http://B.org", "http://m.org"} << "Append";
        QTest::newRow("append, dialog cancelled") << Answer::Yes << false << before << "Modified";
        QTest::newRow("overwrite") << Answer::No << true
                                   << QStringList{"http://b.org", "http://a.org", "http://a.org"} << "Open";
        QTest::newRow("overwrite, dialog cancelled") << Answer::No << false << before << "Modified";
        QTest::newRow("abort") << Answer::Abort << true << before << "Modified";
        QTest::newRow("box closed") << Answer::Closed << true << before << "Modified";
    }
    void loadIntoNonEmptyList()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, fileChosen);
        QFETCH(QStringList, after);
        QFETCH(QString, state);
        Fixture f;
        f.write(f.path("in.list"), "http://b.org\r\nhttp://a.org\r\nhttp://a.org\r\n");
        f.setList({"http://m.org", "http://B.org"});
        // Checks B, so that the last check compares Delete-checked against whatever checked count
        // each outcome leaves.
        f.form.urlList().setChecked(1, true);
        f.answer(answer);
        if (fileChosen)
            f.choose(f.path("in.list"));
        QCoro::waitFor(f.form.cyLoadListClick());
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages.first().text, kAppendSelected);
        QCOMPARE(f.fake.dialogs.messages.first().buttons, MessageButtons::YesNoAbort);
        // The file dialog is opened only after Yes or No.
        QCOMPARE(f.fake.dialogs.fileRequests.size(), answer == Answer::Yes || answer == Answer::No ? 1 : 0);
        QCOMPARE(f.list(), after);
        QCOMPARE(f.form.listState(), state);
        // An appended list still counts as unsaved; only an overwrite from the file clears the
        // flag.
        QCOMPARE(f.form.ListModified, state != QStringLiteral("Open"));
        QCOMPARE(f.form.cyDeleteChecked->isEnabled(), f.form.urlList().checkedCount() > 0);
    }

    void loadFailureLeavesTheList()
    {
        Fixture f;
        // The length of 10 is given because the bytes contain NULs, which would end a C string
        // early.
        f.write(f.path("binary.list"), QByteArray("GIF89a\0\0\x01\0", 10));
        f.setList({"http://keep.org"});
        f.answer(Answer::No);
        f.choose(f.path("missing.list"));
        // First load: No, then a missing file, which shows the question and then ENOENT as
        // messages 0 and 1. The second load (Yes, then the binary file) adds messages 2 and 3.
        QCoro::waitFor(f.form.cyLoadListClick());
        f.answer(Answer::Yes);
        f.choose(f.path("binary.list"));
        QCoro::waitFor(f.form.cyLoadListClick());
        QCOMPARE(f.messages().size(), 4);
        QCOMPARE(f.messages()[1], osError(ENOENT));
        // The load is refused with an Error box whose text contains "not a text file", and the
        // original item stays.
        QVERIFY2(f.messages()[3].contains("not a text file"), qPrintable(f.messages()[3]));
        QCOMPARE(f.fake.dialogs.messages[3].kind, MessageKind::Error);
        QCOMPARE(f.list(), QStringList{"http://keep.org"});
        QCOMPARE(f.form.listState(), QStringLiteral("Modified"));
    }

    // With {m, C} in the list and {c, a} in the file, appending gives {a, C, m}. An unmodified
    // list is replaced without asking. If the file is gone, that path warns with kMissing, labels
    // the list "Error" and disables Reload. An append from a vanished file reports ENOENT and
    // keeps Reload on. A modified but empty list does nothing.
    void reload_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("reloadEnabled");
        const QStringList list{"http://m.org", "http://C.org"};
        const QStringList file{"http://c.org", "http://a.org"};
        QTest::newRow("saved list: replaced") << false << list << true << Answer::Closed << file << "Open"
                                              << QStringList{} << true;
        QTest::newRow("saved list, file deleted") << false << list << false << Answer::Closed << list << "Error"
                                                  << QStringList{kMissing} << false;
        QTest::newRow("modified but empty: nothing") << true << QStringList{} << true << Answer::Closed
                                                     << QStringList{} << "Modified" << QStringList{} << true;
        QTest::newRow("modified, append") << true << list << true << Answer::Yes
                                          << QStringList{"http://a.org", "http://C.org", "http://m.org"} << "Append"
                                          << QStringList{kAppendSaved} << true;
        QTest::newRow("modified, append, file deleted") << true << list << false << Answer::Yes << list << "Modified"
                                                        << QStringList{kAppendSaved, osError(ENOENT)} << true;
        QTest::newRow("modified, overwrite") << true << list << true << Answer::No << file << "Open"
                                             << QStringList{kAppendSaved} << true;
        QTest::newRow("modified, overwrite, file deleted") << true << list << false << Answer::No << list << "Modified"
                                                           << QStringList{kAppendSaved, kMissing} << false;
        QTest::newRow("modified, abort") << true << list << true << Answer::Abort << list << "Modified"
                                         << QStringList{kAppendSaved} << true;
    }
    void reload()
    {
        QFETCH(bool, modified);
        QFETCH(QStringList, before);
        QFETCH(bool, fileExists);
        QFETCH(Answer, answer);
        QFETCH(QStringList, after);
        QFETCH(QString, state);
        QFETCH(QStringList, messages);
        QFETCH(bool, reloadEnabled);
        // The file was there at start-up; it may have gone since.
        Fixture f(true);
        // Rewrites the file with content different from the start-up list, so that a reload
        // visibly brings in c and a. The other branch deletes the file.
        if (fileExists)
            f.write(f.defaultList(), "http://c.org\r\nhttp://a.org\r\n");
        else
            QVERIFY(QFile::remove(f.defaultList()));
        f.setList(before, modified);
        if (modified)
            f.form.setListState(QStringLiteral("Modified"));
        f.answer(answer);
        QCoro::waitFor(f.form.cyReloadListClick());
        QCOMPARE(f.messages(), messages);
        // Whichever row shows kMissing, that box must be a Warning with only Abort.
        for (const ShownMessage &box : f.fake.dialogs.messages) {
            if (box.text == kMissing) {
                QCOMPARE(box.kind, MessageKind::Warning);
                QCOMPARE(box.buttons, MessageButtons::Abort);
            }
        }
        QCOMPARE(f.list(), after);
        QCOMPARE(f.form.listState(), state);
        // The flag stays set for "Modified" and "Append", and is cleared for "Open" and "Error".
        QCOMPARE(f.form.ListModified, state == QStringLiteral("Modified") || state == QStringLiteral("Append"));
        QCOMPARE(f.form.cyReloadList->isEnabled(), reloadEnabled);
    }

    void droppedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("after");
        const QStringList start{"http://z.org", "http://m.org"};
        const QByteArray fourLines = "<html>\r\n<p>http://a.org</p>\r\n</html>\r\nhttp://b.org\r\n";
        QTest::newRow(".htm of three lines adds nothing")
            << "page.htm" << QByteArray("<html>\r\nhttp://a.org\r\n</html>\r\n") << QStringList{"http://m.org", "http://z.org"};
        QTest::newRow(".htm of four lines, tags included")
            << "page.HTM" << fourLines
            << QStringList{"</html>", "<html>", "<p>http://a.org</p>", "http://b.org", "http://m.org", "http://z.org"};
        QTest::newRow(".html of one line") << "one.html" << QByteArray("http://a.org") << QStringList{"http://a.org", "http://m.org", "http://z.org"};
        QTest::newRow(".TXT, duplicates dropped")
            << "x.TXT" << QByteArray("http://M.org\nhttp://b.org\n") << QStringList{"http://b.org", "http://m.org", "http://z.org"};
        // A 613-character URL, kept whole by a .list drop.
        const QString longUrl = "http://a.org/" + QString(600, 'q');
        QTest::newRow(".list with a long URL") << "a.b.list" << (longUrl + "\r\n").toUtf8() << QStringList{longUrl, "http://m.org", "http://z.org"};
        QTest::newRow(".csv: nothing happens") << "history.csv" << QByteArray("http://a.org\r\n") << start;
        QTest::newRow("no extension: nothing happens") << "list" << QByteArray("http://a.org\r\n") << start;
    }
    void droppedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, after);
        Fixture f;
        f.write(f.path(name), content);
        // The list is saved and labelled "Open"; the checks at the end show that a drop keeps both
        // the label and the clear flag.
        f.setList({"http://z.org", "http://m.org"}, false);
        f.form.setListState(QStringLiteral("Open"));
        QCoro::waitFor(f.form.AcceptFiles({f.path(name)}));
        QCOMPARE(f.list(), after);
        QVERIFY(f.messages().isEmpty());
        QVERIFY(!f.form.ListModified);
        QCOMPARE(f.form.listState(), QStringLiteral("Open"));
    }

    void unreadableDropStopsTheDrop()
    {
        Fixture f;
        f.write(f.path("first.txt"), "http://b.org\r\n");
        f.write(f.path("last.txt"), "http://c.org\r\n");
        // Files are taken in order. first.txt is added, notes.csv is skipped without a message,
        // and the missing gone.txt stops the drop with one Error box, so last.txt is never read.
        QCoro::waitFor(f.form.AcceptFiles({f.path("first.txt"), f.path("notes.csv"), f.path("gone.txt"), f.path("last.txt")}));
        QCOMPARE(f.list(), QStringList{"http://b.org"});
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        const ShownMessage &box = f.fake.dialogs.messages.first();
        QCOMPARE(box.kind, MessageKind::Error);
        // The error names the native path and ends with the system text for ENOENT.
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(f.path("gone.txt")))
                     && box.text.endsWith(qt_error_string(ENOENT)),
                 qPrintable(box.text));
    }

    void dropOnTheWindow()
    {
        Fixture f;
        f.form.show();
        f.write(f.path("in.list"), "http://b.org\r\nhttp://a.org\r\n");
        QMimeData mime;
        // Mixes a local file with a remote URL. The enter event is accepted, and only the local
        // file's URLs end up in the list, sorted.
        mime.setUrls({QUrl::fromLocalFile(f.path("in.list")), QUrl(QStringLiteral("http://remote.org/x.list"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&f.form, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&f.form, &drop);
        QVERIFY(drop.isAccepted());
        // QTRY is used because the drop is handled after the event returns.
        QTRY_COMPARE(f.list(), (QStringList{"http://a.org", "http://b.org"}));

        // Dropped on the last-capture field, the file is still a list for the window.
        f.write(f.path("more.txt"), "http://c.org\r\n");
        QMimeData more;
        more.setUrls({QUrl::fromLocalFile(f.path("more.txt"))});
        // Drag events for a QPlainTextEdit go to its viewport, so they are sent there.
        QWidget *memo = f.form.Memo1->viewport();
        QDragEnterEvent enterMemo(QPoint(5, 5), Qt::CopyAction, &more, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(memo, &enterMemo);
        QDropEvent dropMemo(QPointF(5, 5), Qt::CopyAction, &more, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(memo, &dropMemo);
        QTRY_COMPARE(f.list(), (QStringList{"http://a.org", "http://b.org", "http://c.org"}));
        // The dropped file goes into the URL list and the last-capture field keeps kNoPreviousURL.
        QCOMPARE(f.form.Memo1->toPlainText(), kNoPreviousURL);

        QMimeData remoteOnly;
        remoteOnly.setUrls({QUrl(QStringLiteral("http://remote.org/x.list"))});
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &remoteOnly, Qt::LeftButton, Qt::NoModifier);
        // QEvent starts out accepted, so it is cleared first; isAccepted() can then only be true
        // if the form accepts the event.
        refused.ignore();
        QCoreApplication::sendEvent(&f.form, &refused);
        QVERIFY(!refused.isAccepted());
    }

    // Only an unsaved list asks, and it closes on Yes after a successful save, or on No. Abort,
    // closing the box, or a save that fails keep the window open.
    void exitButton_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        QTest::newRow("saved list closes at once") << false << Answer::Closed << false << true << false;
        QTest::newRow("unsaved, Yes saves and closes") << true << Answer::Yes << false << true << true;
        QTest::newRow("unsaved, No closes without saving") << true << Answer::No << false << true << false;
        QTest::newRow("unsaved, Abort stays") << true << Answer::Abort << false << false << false;
        QTest::newRow("unsaved, box closed stays") << true << Answer::Closed << false << false << false;
        QTest::newRow("unsaved, Yes but unwritable stays") << true << Answer::Yes << true << false << false;
    }
    void exitButton()
    {
        QFETCH(bool, modified);
        QFETCH(Answer, answer);
        QFETCH(bool, unwritable);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        Fixture f;
        if (unwritable)
            f.form.DefaultListFile = f.unwritable("quorvane.list");
        // Shown so that isVisible() can tell whether the exit closed the window.
        f.form.show();
        f.setList({"http://b.org", "http://a.org"}, modified);
        f.answer(answer);
        QCoro::waitFor(f.form.cyAdvSpeedButton1Click());
        QStringList expected;
        if (modified)
            expected << QStringLiteral("The URL list has not been saved yet. Save this list and exit?");
        if (unwritable)
            expected << QStringLiteral("The URL list has not been saved. Exiting software aborted.");
        QCOMPARE(f.messages(), expected);
        if (modified)
            QCOMPARE(f.fake.dialogs.messages.first().buttons, MessageButtons::YesNoAbort);
        if (unwritable)
            QCOMPARE(f.fake.dialogs.messages.last().kind, MessageKind::Error);
        QCOMPARE(f.form.isVisible(), !closed);
        // ExitConfirmed is set only when a question was answered and the window then closed.
        QCOMPARE(f.form.ExitConfirmed, closed && modified);
        // Without a default list at start-up, the file exists afterwards only when Yes saved it.
        QCOMPARE(f.bytes(f.defaultList()), written ? QByteArray("http://b.org\r\nhttp://a.org\r\n") : QByteArray("<missing>"));
        QCOMPARE(f.list(), (QStringList{"http://b.org", "http://a.org"}));
    }

    // The disk fills up after the files were first written.
    void aFullDiskSaveSaysSoAndKeepsTheOldFiles()
    {
        Fixture f(true);
        // The start-up list is kept to show that the failed save leaves the old file unchanged.
        const QByteArray list = f.bytes(f.defaultList());
        const QString ini = f.fake.paths.preferencesFile();
        f.write(ini, "[Mine]\r\nkept=1\r\n");
        f.form.show();
        QStringList urls;
        // Each URL is 19 + 12 characters plus CRLF, which is 33 bytes, so 300 of them make 9900
        // bytes, well past the 4096-byte limit below.
        for (int i = 0; i < 300; ++i)
            urls << QStringLiteral("http://example.org/%1").arg(i, 12, 10, QLatin1Char('0'));
        f.setList(urls);
        // Long enough that the preferences outgrow the disk too.
        f.form.Edit1->setText(QString(8192, u'h'));

        // Created after all setup writes, so only the saves that follow can meet it. If it cannot
        // be applied, the test is skipped rather than failed.
        FileSizeLimit disk(4096);
        if (!disk.active())
            QSKIP("this system does not let a process limit its file size");
        // Clicked, not awaited, so the EFBIG report is polled for.
        f.form.cySaveList->click();
        // Written in the background.
        QTRY_COMPARE(f.messages(), QStringList{osError(EFBIG)});
        QCOMPARE(f.form.listState(), QStringLiteral("Modified"));
        QVERIFY(f.form.ListModified);

        f.form.cySaveOptions->click();
        // The preferences file, grown by the 8192-character Edit1 text, cannot be written either.
        QCOMPARE(f.messages().last(), QStringLiteral("Unable to modify the preference file."));

        f.answer(Answer::Yes);
        f.form.cyAdvSpeedButton1->click();
        // mid(2) skips the two earlier errors; the exit asks, tries to save, fails and stays open.
        QTRY_COMPARE(f.messages().mid(2), (QStringList{QStringLiteral("The URL list has not been saved yet. Save this list and exit?"),
                                                   QStringLiteral("The URL list has not been saved. Exiting software aborted.")}));
        QVERIFY(f.form.isVisible());
        QVERIFY(!f.form.ExitConfirmed);

        // Neither failed write truncated or changed the files that were already there.
        QCOMPARE(f.bytes(f.defaultList()), list);
        QCOMPARE(f.bytes(ini), QByteArray("[Mine]\r\nkept=1\r\n"));
        QCOMPARE(f.list(), urls);
    }

    void exitToTrayMinimises()
    {
        Fixture f;
        f.form.show();
        f.setList({"http://a.org"});
        f.form.ExitToTray->setChecked(true);
        f.form.CBMinimize->setChecked(true);
        // Exiting to the tray with minimise on hides nothing and asks nothing, even with an
        // unsaved list: the window is only minimised.
        QCoro::waitFor(f.form.cyAdvSpeedButton1Click());
        QVERIFY(f.messages().isEmpty());
        QVERIFY(f.form.isMinimized());
        QVERIFY(f.form.isVisible());
    }

    void toolbarButtonsRunTheCommands()
    {
        Fixture f;
        f.setList({"http://a.org"});
        f.form.cySaveList->click();
        // QTRY is used because the save runs in the background.
        QTRY_COMPARE(f.form.listState(), QStringLiteral("Save"));
        f.form.cyNewList->click();
        QCOMPARE(f.form.listState(), QStringLiteral("New"));
        // After New, the unmodified empty list is replaced from the file just saved.
        f.form.cyReloadList->click();
        QTRY_COMPARE(f.list(), QStringList{"http://a.org"});
        // With no answer queued, Load stops at its question; the single file request checked below
        // comes from Save As.
        f.form.cyLoadList->click();
        QCOMPARE(f.messages(), QStringList{kAppendSelected});
        f.form.cySaveListAs->click();
        QCOMPARE(f.fake.dialogs.fileRequests.size(), 1);
        QCOMPARE(f.fake.dialogs.fileRequests.first().filterIndex, 5);
        f.form.show();
        // The reloaded list is saved, so exit closes the shown window without asking.
        f.form.cyAdvSpeedButton1->click();
        QVERIFY(!f.form.isVisible());
    }
};

// Expands to the test program's entry point for this class.
QUORVANE_TEST_MAIN(TestMainListFiles)

} // namespace test_main_listfiles

#include "test_main_listfiles.moc"
