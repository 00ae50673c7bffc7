/*
 * Tests PreferencesFile, an INI-style store that loads a file, answers typed reads, takes typed
 * writes and saves, along with MainPreferences, which puts the program's options into such a store
 * and reads them back. Each test either starts with no file or writes raw bytes first. It then
 * loads, reads or writes, saves, and compares the saved bytes exactly. This fixes line endings,
 * key order, the lines a user wrote, encodings and the failure cases. A save that cannot be done
 * must leave the file's bytes unchanged. All tests share one file in one temporary folder, so init
 * must reset it before each test.
 */
#include "core/MainPreferences.h"
#include "core/PreferencesFile.h"

#include "TestFiles.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace test_preferences {

using namespace quorvane;
using namespace quorvane::test;

// The tests share m_dir, and QTemporaryDir removes its folder with everything in it when the test
// object is destroyed.
class TestPreferences : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Every test uses this same path, which is why init clears it before each one.
    QString path() const { return m_dir.filePath(QStringLiteral("quorvane.ini")); }

private slots:
    void init()
    {
        // This undoes the read-only permissions that one test sets, so the removal below starts
        // from a normal file. When no file exists, both calls fail, and their results are ignored.
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
        // Each test starts without a file, so load() answers Missing unless the test writes bytes
        // first.
        QFile::remove(path());
    }

    void newFileIsWrittenKeyEqualsValueInWritingOrder()
    {
        PreferencesFile ini(path());
        // A missing file is not an error: the object still takes writes and saves a new file.
        QCOMPARE(ini.load(), PreferencesFile::Status::Missing);
        // Sections and keys are saved in the order they were first written. Booleans are saved as
        // 1 or 0, lines end in CRLF, and a blank line separates sections but does not follow the
        // last one.
        ini.writeBool(QStringLiteral("Clipboard"), QStringLiteral("Monitor Clipboard for URL"), true);
        ini.writeInt(QStringLiteral("Clipboard"), QStringLiteral("Clipboard capture URL and Valid List"), 1);
        ini.writeBool(QStringLiteral("On line"), QStringLiteral("Validate URL when saving"), false);
        ini.writeString(QStringLiteral("WB Navigation"), QStringLiteral("Home page"), QStringLiteral("https://example.org/a b"));
        // The newline inside this value is saved as a space, as the expected "Note=two lines"
        // shows, so a value cannot split into extra lines.
        ini.writeString(QStringLiteral("WB Navigation"), QStringLiteral("Note"), QStringLiteral("two\nlines"));
        QVERIFY(ini.save());
        QCOMPARE(fileBytes(path()), QByteArray("[Clipboard]\r\n"
                                             "Monitor Clipboard for URL=1\r\n"
                                             "Clipboard capture URL and Valid List=1\r\n"
                                             "\r\n"
                                             "[On line]\r\n"
                                             "Validate URL when saving=0\r\n"
                                             "\r\n"
                                             "[WB Navigation]\r\n"
                                             "Home page=https://example.org/a b\r\n"
                                             "Note=two lines\r\n"));
    }

    void savingKeepsTheFileOrderAndWhatAUserWrote()
    {
        // This file uses LF endings and has comments, a blank line, spaces around "=", a section
        // the program doesn't know and keys in the user's own order. Every byte of it must survive
        // a save.
        QVERIFY(writeBytes(path(), "; my settings\n"
                         "\n"
                         "[Startup]\n"
                         "Load default URL list = 0\n"
                         "[My own]\n"
                         "; keep me\n"
                         "colour=blue green\n"
                         "[Clipboard]\n"
                         "Clipboard capture URL and Valid List=1\n"
                         "Monitor Clipboard for URL=0\n"
                         "; the end\n"));
        PreferencesFile ini(path());
        QCOMPARE(ini.load(), PreferencesFile::Status::Loaded);
        // Section and key names match without regard to letter case. This updates the existing
        // "Monitor Clipboard for URL" line, and that line keeps its own spelling.
        ini.writeBool(QStringLiteral("clipboard"), QStringLiteral("MONITOR CLIPBOARD FOR URL"), true);
        ini.writeBool(QStringLiteral("Startup"), QStringLiteral("Added"), true);
        // Neither this section nor its key exists yet, so both are appended at the end of the
        // file, after a blank line.
        ini.writeInt(QStringLiteral("Skin theme"), QStringLiteral("Skin theme choice"), 3);
        QVERIFY(ini.save());
        // Only the changed value's line changes; the new key follows the last key of
        // its section, the new section ends the file; new lines end as the file's do.
        const QByteArray expected = "; my settings\n"
                                    "\n"
                                    "[Startup]\n"
                                    "Load default URL list = 0\n"
                                    "Added=1\n"
                                    "[My own]\n"
                                    "; keep me\n"
                                    "colour=blue green\n"
                                    "[Clipboard]\n"
                                    "Clipboard capture URL and Valid List=1\n"
                                    "Monitor Clipboard for URL=1\n"
                                    "; the end\n"
                                    "\n"
                                    "[Skin theme]\n"
                                    "Skin theme choice=3\n";
        QCOMPARE(fileBytes(path()), expected);

        // A second round changes nothing more.
        PreferencesFile again(path());
        // Loading an unchanged file and saving it again reproduces it byte for byte.
        QCOMPARE(again.load(), PreferencesFile::Status::Loaded);
        QVERIFY(again.save());
        QCOMPARE(fileBytes(path()), expected);
    }

    void handEditedLinesStayExactlyInPlace()
    {
        // This file holds a key before any section, a line with no "=", a second copy of a key in
        // other letter case with padding, and a section header with no closing bracket. None of
        // these lines may be rewritten unless its value changes.
        const QByteArray before = "orphan=before any section\r\n"
                                  "[Clipboard]\r\n"
                                  "Monitor Clipboard for URL=0\r\n"
                                  "a line without an equals sign\r\n"
                                  "  MONITOR clipboard for url = 1 \r\n"
                                  "[Unclosed\r\n"
                                  "mine=2\r\n"
                                  "[Skin theme]\r\n"
                                  "Skin theme choice=4\r\n";
        QVERIFY(writeBytes(path(), before));
        PreferencesFile ini(path());
        QCOMPARE(ini.load(), PreferencesFile::Status::Loaded);
        // The first of a key given twice counts, as a private-profile reader takes it.
        QCOMPARE(ini.readBool(QStringLiteral("Clipboard"), QStringLiteral("Monitor Clipboard for URL"), true), false);
        // A header with no closing bracket still opens a section, named "Unclosed", so "mine" is
        // found under it.
        QCOMPARE(ini.readInt(QStringLiteral("Unclosed"), QStringLiteral("mine"), 0), 2);
        // A key that comes before any header belongs to no section, so it is not seen under
        // Clipboard.
        QVERIFY(!ini.contains(QStringLiteral("Clipboard"), QStringLiteral("orphan")));

        // The file already holds 0 here, so writing 0 leaves the line untouched. The only
        // difference after the save is that "choice=4" becomes "choice=2".
        ini.writeBool(QStringLiteral("Clipboard"), QStringLiteral("Monitor Clipboard for URL"), false);
        ini.writeInt(QStringLiteral("Skin theme"), QStringLiteral("Skin theme choice"), 2);
        QVERIFY(ini.save());
        QCOMPARE(fileBytes(path()), QByteArray(before).replace("choice=4", "choice=2"));

        // A changed value goes to the first of the two lines.
        ini.writeBool(QStringLiteral("Clipboard"), QStringLiteral("Monitor Clipboard for URL"), true);
        QVERIFY(ini.save());
        PreferencesFile again(path());
        again.load();
        QCOMPARE(again.readBool(QStringLiteral("Clipboard"), QStringLiteral("Monitor Clipboard for URL"), false), true);
        // After writing 1, only the first Clipboard line changes. The duplicate below it stays
        // exactly as written, spaces and letter case included.
        QVERIFY(fileBytes(path()).contains("[Clipboard]\r\nMonitor Clipboard for URL=1\r\n"
                                           "a line without an equals sign\r\n  MONITOR clipboard for url = 1 \r\n"));
    }

    // Each row is a single line under [S]. asInt is what readInt answers with 42 as its default,
    // and asBool is what readBool answers with false as its default.
    void valuesAreReadAsIntegersOrDefaults_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<int>("asInt");
        QTest::newRow("one") << QByteArray("v=1") << true << 1;
        QTest::newRow("zero") << QByteArray("v=0") << false << 0;
        // readBool is true for any non-zero integer, not only for 1, and the next row shows that
        // negative values count too.
        QTest::newRow("any non-zero") << QByteArray("v=9") << true << 9;
        QTest::newRow("negative") << QByteArray("v=-1") << true << -1;
        // Spaces around the key and around the value are ignored, so "v =  7  " reads as key v
        // with value 7.
        QTest::newRow("spaces around") << QByteArray("v =  7  ") << true << 7;
        // Anything that is not a whole integer falls back to the default, including "1.5" and
        // "1x", which begin with digits.
        QTest::newRow("word") << QByteArray("v=yes") << false << 42;
        QTest::newRow("decimal") << QByteArray("v=1.5") << false << 42;
        QTest::newRow("trailing text") << QByteArray("v=1x") << false << 42;
        QTest::newRow("empty") << QByteArray("v=") << false << 42;
        // Key v is absent here, so both reads answer their defaults.
        QTest::newRow("missing") << QByteArray("w=1") << false << 42;
    }
    void valuesAreReadAsIntegersOrDefaults()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, asBool);
        QFETCH(int, asInt);
        QVERIFY(writeBytes(path(), "[S]\r\n" + line + "\r\n"));
        PreferencesFile ini(path());
        ini.load();
        QCOMPARE(ini.readInt(QStringLiteral("S"), QStringLiteral("v"), 42), asInt);
        QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("v"), false), asBool);
        // A value that is not an integer gives the default, whichever it is.
        if (asInt == 42)
            QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("v"), true), true);
    }

    void encodingsAreHonoured_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The host and path hold characters outside ASCII and outside Latin-1, so any wrong
        // decoding changes the value read back.
        const QString text = QStringLiteral("[WB Navigation]\r\nHome page=https://例え.jp/ü\r\n");
        QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
        // Each QChar is one UTF-16 code unit, and every character here fits in one. Each is split
        // into its low and high byte and stored in the order its byte-order mark announces.
        for (const QChar c : text) {
            utf16le += char(c.unicode() & 0xFF);
            utf16le += char(c.unicode() >> 8);
            utf16be += char(c.unicode() >> 8);
            utf16be += char(c.unicode() & 0xFF);
        }
        QTest::newRow("utf-8") << text.toUtf8();
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("utf-16le with bom") << utf16le;
        QTest::newRow("utf-16be with bom") << utf16be;
    }
    void encodingsAreHonoured()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeBytes(path(), bytes));
        PreferencesFile ini(path());
        QCOMPARE(ini.load(), PreferencesFile::Status::Loaded);
        QCOMPARE(ini.readString(QStringLiteral("WB Navigation"), QStringLiteral("Home page"), {}),
                 QStringLiteral("https://例え.jp/ü"));
        // Written back as UTF-8 without a byte-order mark.
        QVERIFY(ini.save());
        // Only the ASCII start is checked. That is enough to rule out a leading byte-order mark
        // and a UTF-16 encoding.
        QVERIFY(fileBytes(path()).startsWith("[WB Navigation]\r\nHome page=https://"));
    }

    // U+FEFF at the start of the text, after a UTF-16 mark: saved as UTF-8 without a mark, it
    // would be read back as one and dropped.
    void aTextBeginningWithFeffIsSavedAfterAMark()
    {
        QVERIFY(writeBytes(path(), QByteArray("\xFF\xFE\xFF\xFEk\0=\0\x31\0", 10)));
        PreferencesFile ini(path());
        QCOMPARE(ini.load(), PreferencesFile::Status::Loaded);
        QVERIFY(ini.save());
        const QByteArray saved = fileBytes(path());
        // The saved text keeps a UTF-8 mark in front of the text's own U+FEFF, and a second load
        // and save leaves those bytes unchanged.
        QCOMPARE(saved, QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFk=1"));
        QCOMPARE(ini.load(), PreferencesFile::Status::Loaded);
        QVERIFY(ini.save());
        QCOMPARE(fileBytes(path()), saved);
    }

    void anOlder8BitFileIsReadByteForCharacter()
    {
        // The single byte \xE9 is not valid UTF-8, so the loader reads each byte as the character
        // with the same code, which gives é.
        QVERIFY(writeBytes(path(), "[WB Navigation]\r\nHome page=http://caf\xE9.example/\r\n"));
        PreferencesFile ini(path());
        QCOMPARE(ini.load(), PreferencesFile::Status::Loaded);
        QCOMPARE(ini.readString(QStringLiteral("WB Navigation"), QStringLiteral("Home page"), {}),
                 QStringLiteral("http://café.example/"));
    }

    void aFileThatCannotBeWrittenIsLeftAsItWas_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<PreferencesFile::Status>("status");
        // The read-only file loads normally but cannot be written. The binary file, with its NUL
        // and control bytes, loads as Unreadable. In both cases save() must fail and leave the
        // bytes as they were.
        QTest::newRow("read-only") << QByteArray("[Clipboard]\r\nMonitor Clipboard for URL=0\r\n") << true
                                   << PreferencesFile::Status::Loaded;
        // The length is given explicitly because the data holds a NUL, which would otherwise end
        // the literal early.
        QTest::newRow("binary") << QByteArray("[Clipboard]\r\n\0\x01\x02garbage", 22) << false
                                << PreferencesFile::Status::Unreadable;
    }
    void aFileThatCannotBeWrittenIsLeftAsItWas()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readOnly);
        QFETCH(PreferencesFile::Status, status);
        QVERIFY(writeBytes(path(), bytes));
        if (readOnly)
            QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        PreferencesFile ini(path());
        QCOMPARE(ini.load(), status);
        ini.writeBool(QStringLiteral("Clipboard"), QStringLiteral("Monitor Clipboard for URL"), true);
        // After an Unreadable load, save() is refused even though a value was written, so the file
        // that could not be parsed is not overwritten.
        QVERIFY(!ini.save());
        QCOMPARE(fileBytes(path()), bytes);
    }

    void aFolderThatIsGoneMakesTheSaveFail()
    {
        // The folder "gone" is never created. Saving must fail rather than create it, and no file
        // may appear.
        PreferencesFile ini(m_dir.filePath(QStringLiteral("gone/quorvane.ini")));
        QCOMPARE(ini.load(), PreferencesFile::Status::Missing);
        ini.writeBool(QStringLiteral("S"), QStringLiteral("k"), true);
        QVERIFY(!ini.save());
        QVERIFY(!QFile::exists(ini.path()));
    }

    // Every option comes back from the file as it was written, so no two keys share a
    // value and none is left out.
    void mainPreferencesComeBackAsWritten()
    {
        // Each field gets its own value, so if write and read mix up two keys, or leave one out,
        // the == below reports a mismatch.
        MainPreferences options;
        options.monitorClipboard = false;
        options.doubleClickChoice = 1;
        options.validateWhenSaving = true;
        options.validateCheckedWhenSaving = true;
        options.deleteInvalid = true;
        options.validateClipboard = false;
        options.saveOptionsOnExit = true;
        options.themeChoice = 4;
        options.loadDefaultList = false;
        options.placement = {10, 20, 800, 600};
        options.minimiseToTray = true;
        options.showBalloon = false;
        options.startMinimised = true;
        options.exitToTray = true;
        // The negative left coordinate checks that a placement keeps its sign on the way through
        // the file.
        options.browserPlacement = {-30, 40, 900, 700};
        options.homePage = QStringLiteral("https://example.org/home");
        options.saveHistoryOnExit = true;
        options.loadHistoryAtStart = true;
        PreferencesFile ini(path());
        options.write(ini);
        QVERIFY(ini.save());

        PreferencesFile again(path());
        QCOMPARE(again.load(), PreferencesFile::Status::Loaded);
        // The two empty placements are the bounds passed for missing keys. Every key is present
        // here, so they play no part.
        QVERIFY(MainPreferences::read(again, {}, {}) == options);
        QCOMPARE(MainPreferences::readBrowserPlacement(again, {}), options.browserPlacement);
    }

    void missingMainKeysGiveTheFactoryValuesAndTheBoundsPassed()
    {
        // Only Top of the main placement and Width of the browser placement are in the file.
        QVERIFY(writeBytes(path(), "[Placement]\r\nTop=5\r\n[WB Placement]\r\nWidth=900\r\n"));
        PreferencesFile ini(path());
        QCOMPARE(ini.load(), PreferencesFile::Status::Loaded);
        const WindowPlacement main{1, 2, 717, 436};
        const WindowPlacement browser{3, 4, 784, 555};
        MainPreferences expected;
        // Top=5 replaces the first field of main, and Width=900 replaces the third field of
        // browser. Every other field comes from the placements passed in, and every other option
        // keeps the value a default-constructed MainPreferences has.
        expected.placement = {5, 2, 717, 436};
        expected.browserPlacement = {3, 4, 900, 555};
        QVERIFY(MainPreferences::read(ini, main, browser) == expected);
        QCOMPARE(MainPreferences::readBrowserPlacement(ini, browser), expected.browserPlacement);
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestPreferences)

} // namespace test_preferences

#include "test_preferences.moc"
