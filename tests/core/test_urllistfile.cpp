/*
 * Tests the list-file code. ListTextReader turns bytes, fed in pieces of any size, into one text
 * per line. readListFile adds checks on size, file kind and NUL bytes, and reports system errors.
 * writeListFile writes UTF-8 lines that each end in CR LF. htmlListTitle, htmlListPage and
 * creationStamp build the HTML export. Each readsTexts row is checked four ways: whole, byte by
 * byte, at every two-piece cut, and against decodeTextFile and a real file. So any rule about
 * decoding must hold however the bytes arrive. Every file sits in a QTemporaryDir that is removed
 * when the test ends.
 */
#include "core/TextDecoding.h"
#include "core/UrlListFile.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

namespace test_urllistfile {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Builds UTF-16 bytes by hand, two bytes per QChar, so the rows do not rely on a Qt encoder. For
// example 'a' (0x0061) gives 61 00 in little-endian and 00 61 in big-endian. Surrogate halves are
// added by the callers as raw bytes.
QByteArray utf16(const QString &text, QSysInfo::Endian order)
{
    QByteArray bytes;
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xff);
        bytes.append(order == QSysInfo::LittleEndian ? lo : hi);
        bytes.append(order == QSysInfo::LittleEndian ? hi : lo);
    }
    return bytes;
}

} // namespace

class TestUrlListFile : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs raw file bytes with the texts expected. CR LF, LF or CR each end a line, and
    // a final break adds no empty text. A leading UTF-8 or UTF-16 mark picks the encoding and is
    // dropped. A file with no mark that is not valid UTF-8 is read one byte per character.
    void readsTexts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("texts");
        const QStringList ab{"http://a.org", "http://b.org"};
        QTest::newRow("CR LF, final break") << QByteArray("http://a.org\r\nhttp://b.org\r\n") << ab;
        QTest::newRow("CR LF, no final break") << QByteArray("http://a.org\r\nhttp://b.org") << ab;
        QTest::newRow("LF only") << QByteArray("http://a.org\nhttp://b.org\n") << ab;
        QTest::newRow("CR only") << QByteArray("http://a.org\rhttp://b.org\r") << ab;
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        // Only a final break is absorbed. So "\r\n" gives one empty text, while the empty file
        // gives none.
        QTest::newRow("one break is one empty text") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("empty middle lines")
            << QByteArray("a\r\n\r\nb\n\nc\r\rd") << QStringList{"a", "", "b", "", "c", "", "d"};
        // CR LF is one break but LF CR is two, so "a\n\rb" gives a, an empty text, then b.
        QTest::newRow("LF then CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("short file") << QByteArray("x") << QStringList{"x"};
        QTest::newRow("UTF-8 without mark")
            << QByteArray("http://\xc3\xa9t\xc3\xa9.fr/\xe2\x82\xac\r\n") << QStringList{"http://\u00e9t\u00e9.fr/\u20ac"};
        QTest::newRow("UTF-8 mark skipped")
            << QByteArray("\xEF\xBB\xBFhttp://\xc3\xa9.fr\r\nb\r\n") << QStringList{"http://\u00e9.fr", "b"};
        QTest::newRow("only a UTF-8 mark") << QByteArray("\xEF\xBB\xBF") << QStringList{};
        // Only the first mark is removed. The second stays as U+FEFF at the start of the first
        // text.
        QTest::newRow("second mark is text")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QStringList{QChar(0xfeff) + QStringLiteral("x")};
        QTest::newRow("UTF-16LE mark")
            << QByteArray("\xFF\xFE") + utf16("http://\u00e9.fr\r\nb\n", QSysInfo::LittleEndian)
            << QStringList{"http://\u00e9.fr", "b"};
        QTest::newRow("UTF-16BE mark")
            << QByteArray("\xFE\xFF") + utf16("a\rhttp://\u4e2d.cn", QSysInfo::BigEndian)
            << QStringList{"a", "http://\u4e2d.cn"};
        // Not UTF-8: byte for character, as history and preferences files are read, so
        // that no byte is lost and the next save does not make a loss permanent.
        QTest::newRow("cut-off character at the end")
            << QByteArray("a\r\nb\xc3") << QStringList{"a", "b\u00c3"};
        QTest::newRow("8-bit file")
            << QByteArray("http://caf\xE9.example/\r\n") << QStringList{"http://caf\u00e9.example/"};
        QTest::newRow("8-bit line after UTF-8 lines")
            << QByteArray("\xc3\xa9\r\ncaf\xe9\r\n") << QStringList{"\u00c3\u00a9", "caf\u00e9"};
        // With a mark the file stays UTF-8 even when a byte is invalid. The bad byte becomes
        // U+FFFD and the file does not fall back to byte per character.
        QTest::newRow("UTF-8 mark keeps UTF-8")
            << QByteArray("\xEF\xBB\xBF" "caf\xe9\r\n") << QStringList{"caf\ufffd"};
        QTest::newRow("U+FEFF starting a line is text")
            << QByteArray("a\r\n\xEF\xBB\xBF" "b\r\n") << QStringList{"a", QChar(0xfeff) + QStringLiteral("b")};
        // Without a mark the whole file falls back to byte per character. The three mark bytes on
        // a later line therefore become three characters.
        QTest::newRow("8-bit file keeps EF BB BF at a line start")
            << QByteArray("caf\xE9\r\n\xEF\xBB\xBFx") << QStringList{"caf\u00e9", "\u00ef\u00bb\u00bfx"};
        // Cut in pieces between the two, a decoder that keeps state swallows the '/'.
        QTest::newRow("unfinished character before a slash")
            << QByteArray("\xEF\xBB\xBF" "a\xC3/b") << QStringList{"a\ufffd/b"};
        // UTF-8 has no form for a lone surrogate: kept, it would not read back as written.
        QTest::newRow("UTF-16 lone surrogates")
            << QByteArray("\xFF\xFE") + utf16("a", QSysInfo::LittleEndian) + QByteArray("\x00\xD8", 2)
                   + utf16("/", QSysInfo::LittleEndian) + QByteArray("\x00\xDE", 2) + utf16("b", QSysInfo::LittleEndian)
            << QStringList{"a\ufffd/\ufffdb"};
        // A single byte left after the last whole UTF-16 code unit becomes U+FFFD.
        QTest::newRow("UTF-16 cut by the end of the file")
            << QByteArray("\xFE\xFF") + utf16("ab", QSysInfo::BigEndian) + QByteArray("\x00", 1)
            << QStringList{"ab\ufffd"};
        QTest::newRow("markup is not interpreted")
            << QByteArray("<!DOCTYPE html>\r\n<p><a href=\"x&amp;y\">x&amp;y</a></p>\r\n")
            << QStringList{"<!DOCTYPE html>", "<p><a href=\"x&amp;y\">x&amp;y</a></p>"};
    }
    // One row is checked through each path that reads lists, and every path must give the same
    // texts.
    void readsTexts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, texts);
        ListTextReader whole;
        whole.feed(bytes);
        QCOMPARE(whole.finish(), texts);
        // Files are read in pieces: a mark, a character or a CR LF may be cut anywhere.
        ListTextReader bytewise;
        for (char byte : bytes)
            bytewise.feed(QByteArrayView(&byte, 1));
        QCOMPARE(bytewise.finish(), texts);
        // No row holds a NUL byte, so the reader must not report one for any of them.
        QVERIFY(!bytewise.sawNul());
        // Every cut from 1 to size−1 is tried. For "\r\n" the only cut falls between CR and LF,
        // and it must still give a single empty text.
        for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
            ListTextReader halves;
            halves.feed(QByteArrayView(bytes).first(cut));
            halves.feed(QByteArrayView(bytes).sliced(cut));
            QCOMPARE(halves.finish(), texts);
        }
        // Lists decode as every other text file of the program does.
        QStringList decoded = decodeTextFile(bytes).split(QRegularExpression("\r\n|\r|\n"));
        // Splitting leaves an empty last item after a final break, or for an empty file. It is
        // dropped to match the reader: "\r\n" splits to two empty items and keeps one, and the
        // empty file keeps none.
        if (decoded.last().isEmpty())
            decoded.removeLast();
        QCOMPARE(decoded, texts);

        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        QVERIFY(writeBytes(path, bytes));
        // A real file on disk, so readListFile is checked with its size and kind checks on top of
        // the decoding.
        const ListReadResult read = readListFile(path);
        QVERIFY(read.ok());
        QCOMPARE(read.texts, texts);
    }

    void refusesWhatIsNoList()
    {
        QTemporaryDir dir;
        const QString binary = dir.filePath("image.txt");
        QVERIFY(writeBytes(binary, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
        ListReadResult read = readListFile(binary);
        QVERIFY(!read.ok());
        // osError 0 marks a refusal based on content or kind, not a system failure. The message
        // also names the path in native separators.
        QCOMPARE(read.error->osError, 0);
        QVERIFY2(read.error->text.contains("NUL"), qPrintable(read.error->text));
        QVERIFY(read.error->text.contains(QDir::toNativeSeparators(binary)));
        QVERIFY(read.texts.isEmpty());

        // Sparse: costs no disk space.
        const QString huge = dir.filePath("huge.list");
        {
            QFile file(huge);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte past kMaxListFileBytes. The sparse file reads as zeros, yet the message
            // must name the size and not the NUL bytes.
            QVERIFY(file.resize(kMaxListFileBytes + 1));
        }
        read = readListFile(huge);
        QVERIFY(!read.ok());
        QCOMPARE(read.error->osError, 0);
        QVERIFY2(read.error->text.contains("larger than 256 MB"), qPrintable(read.error->text));

        // Opening a pipe would wait for a writer that never comes.
        const QString pipe = dir.filePath("pipe.txt");
        // Creates a named pipe readable and writable by its owner. It must be refused by kind,
        // again with osError 0.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        read = readListFile(pipe);
        QVERIFY(!read.ok());
        QCOMPARE(read.error->osError, 0);
        QVERIFY2(read.error->text.contains("not a regular file"), qPrintable(read.error->text));
    }

    // The reader's pieces are 1 MiB: what sits at the cut is read as anywhere else.
    void pieceBoundaryLosesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("boundary.list");
        // Three mark bytes plus 2^20−4 x's fill the first 2^20−1 bytes. This puts C3 as the last
        // byte of the first piece and the slash as the first byte of the second. The slash must
        // survive after U+FFFD.
        QByteArray bytes = "\xEF\xBB\xBF" + QByteArray((1 << 20) - 4, 'x') + "\xC3/";
        QVERIFY(writeBytes(path, bytes));
        ListReadResult read = readListFile(path);
        QVERIFY(read.ok());
        QVERIFY(read.texts.value(0).endsWith(QStringLiteral("x\ufffd/")));

        // The trailing '/' becomes NUL. A NUL alone in the second piece must still cause a
        // refusal.
        bytes.back() = '\0';
        QVERIFY(writeBytes(path, bytes));
        read = readListFile(path);
        QVERIFY(!read.ok());
        QVERIFY(read.error->text.contains("NUL"));
    }

    void longLineIsOneText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("long.list");
        // Three MiB of x's spans several pieces yet must stay one text. The text is ASCII, so its
        // length in characters equals its byte count.
        const QByteArray url = "http://a.org/" + QByteArray(3 << 20, 'x');
        QVERIFY(writeBytes(path, "first\r\n" + url + "\r\nlast\r\n"));
        const ListReadResult read = readListFile(path);
        QVERIFY(read.ok());
        QCOMPARE(read.texts.size(), 3);
        QCOMPARE(read.texts[1].size(), url.size());
        QCOMPARE(read.texts[2], QStringLiteral("last"));
    }

    void readFailureGivesTheSystemError_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("code");
        // Each row's path fails at the system level. The error carries errno and the text
        // qt_error_string gives for it.
        QTest::newRow("missing") << "missing.list" << ENOENT;
        QTest::newRow("a folder") << "folder" << EISDIR;
        QTest::newRow("below a file") << "file/x.list" << ENOTDIR;
    }
    void readFailureGivesTheSystemError()
    {
        QFETCH(QString, relative);
        QFETCH(int, code);
        QTemporaryDir dir;
        // The folder and the plain file let the rows reach EISDIR and ENOTDIR.
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QVERIFY(writeBytes(dir.filePath("file"), "x"));
        const ListReadResult read = readListFile(dir.filePath(relative));
        QVERIFY(!read.ok());
        QCOMPARE(read.error->osError, code);
        QCOMPARE(read.error->text, qt_error_string(code));
    }

    void writesPlainList_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QByteArray>("bytes");
        // Every text is written as UTF-8 followed by CR LF, and an empty list gives an empty file.
        QTest::newRow("empty list, empty file") << QStringList{} << QByteArray();
        QTest::newRow("every line ends with CR LF")
            << QStringList{"http://b.org", "http://a.org"} << QByteArray("http://b.org\r\nhttp://a.org\r\n");
        QTest::newRow("an empty text") << QStringList{""} << QByteArray("\r\n");
        QTest::newRow("UTF-8, no mark")
            << QStringList{"http://\u00e9.fr/\u4e2d"} << QByteArray("http://\xc3\xa9.fr/\xe4\xb8\xad\r\n");
        // Read back without the mark, the first text would lose its U+FEFF to it.
        QTest::newRow("a mark before a first text that begins with U+FEFF")
            << QStringList{QChar(0xfeff) + QStringLiteral("a"), QChar(0xfeff) + QStringLiteral("b")}
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a\r\n\xEF\xBB\xBF" "b\r\n");
    }
    void writesPlainList()
    {
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.list");
        // The old content is longer than any new one, so comparing the bytes also shows nothing of
        // it is left at the end.
        QVERIFY(writeBytes(path, "previous content that is longer than the new one\r\n"));
        // writeListFile returns an error that is empty on success.
        QVERIFY(!writeListFile(path, texts));
        QCOMPARE(fileBytes(path), bytes);
        QCOMPARE(readListFile(path).texts, texts);
        // Only out.list remains in the folder, so no extra file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.list"});
    }

    void writeFailureGivesTheSystemError_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("code");
        QTest::newRow("a folder") << "folder" << EISDIR;
        QTest::newRow("below a file") << "file/x.list" << ENOTDIR;
        QTest::newRow("missing folder") << "nowhere/x.list" << ENOENT;
    }
    void writeFailureGivesTheSystemError()
    {
        QFETCH(QString, relative);
        QFETCH(int, code);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QVERIFY(writeBytes(dir.filePath("file"), "kept"));
        const auto error = writeListFile(dir.filePath(relative), {"http://a.org"});
        QVERIFY(error);
        QCOMPARE(error->osError, code);
        QCOMPARE(error->text, qt_error_string(code));
        // A failed write leaves the existing file and folder untouched.
        QCOMPARE(fileBytes(dir.filePath("file")), QByteArray("kept"));
        QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
    }

    void titleFromFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("title");
        // The title is the file name without its folder and without only its last extension.
        QTest::newRow("only the last extension goes") << "/home/u/links.backup.html" << "links.backup";
        QTest::newRow("no dot: whole name") << "/home/u/links" << "links";
        QTest::newRow("dot in a folder name") << "/home/u.v/links" << "links";
        QTest::newRow("plain") << "my list.txt" << "my list";
    }
    void titleFromFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, title);
        QCOMPARE(htmlListTitle(fileName), title);
    }

    void htmlPage_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("body");
        // The variant goes through the data table as an int and is cast back where the page is
        // built.
        const int links = int(HtmlListVariant::Links), plain = int(HtmlListVariant::PlainText);
        QTest::newRow("empty list, links") << QStringList{} << "links" << links << QStringList{};
        QTest::newRow("empty list, plain") << QStringList{} << "links" << plain << QStringList{};
        QTest::newRow("links in list order")
            << QStringList{"http://b.org", "http://a.org/"} << "links" << links
            << QStringList{"<p><a href=\"http://b.org\">http://b.org</a></p>",
                           "<p><a href=\"http://a.org/\">http://a.org/</a></p>"};
        // Quotes, &, < and > are escaped both in the href and in the link text.
        QTest::newRow("escaped in attribute and content")
            << QStringList{"http://a.org/?q=\"x\"&a=<b>"} << "links" << links
            << QStringList{"<p><a href=\"http://a.org/?q=&quot;x&quot;&amp;a=&lt;b&gt;\">"
                           "http://a.org/?q=&quot;x&quot;&amp;a=&lt;b&gt;</a></p>"};
        // The plain-text variant has no anchor, but its content is still escaped.
        QTest::newRow("plain text")
            << QStringList{"http://a.org/?a=1&b=2", "http://b.org"} << "links" << plain
            << QStringList{"<p>http://a.org/?a=1&amp;b=2</p>", "<p>http://b.org</p>"};
        QTest::newRow("escaped title") << QStringList{} << "R&D <\"best\">" << links << QStringList{};
    }
    void htmlPage()
    {
        QFETCH(QStringList, urls);
        QFETCH(QString, title);
        QFETCH(int, variant);
        QFETCH(QStringList, body);
        const QString stamp = QStringLiteral("14/12/2026 05:01:02");
        // The expected page has a fixed head, an h1 with the escaped title, an h5 with the stamp
        // exactly as passed, then the body lines and the closing tags. Passing the stamp in keeps
        // the output fixed.
        const QStringList expected = QStringList{"<!DOCTYPE html>", "<html>", "<body>",
                                                 "<h1>" + title.toHtmlEscaped() + "</h1>",
                                                 "<h5>Creation stamp: " + stamp + "</h5>"}
            + body + QStringList{"</body>", "</html>"};
        QCOMPARE(htmlListPage(urls, title, HtmlListVariant(variant), stamp), expected);
    }

    void creationStampHasNoTimeZone()
    {
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // The US English long time format holds 't', the time-zone field. This precondition makes
        // the test meaningful: creationStamp must drop that field.
        QVERIFY(us.timeFormat(QLocale::LongFormat).contains(u't'));
        const QString stamp = creationStamp(QDateTime(QDate(2024, 12, 13), QTime(14, 5, 9), Qt::UTC), us);
        // 14:05:09 UTC shows as 2:05:09 PM, and nothing may follow it. Locale data puts either a
        // narrow no-break space or a plain space before PM.
        QVERIFY2(stamp.endsWith(QStringLiteral("2:05:09\u202fPM")) || stamp.endsWith(QStringLiteral("2:05:09 PM")),
                 qPrintable(stamp));
    }

    void escapedTitleIsWritten()
    {
        const QStringList page = htmlListPage({}, "R&D <\"best\">", HtmlListVariant::Links, "s");
        QCOMPARE(page[3], QStringLiteral("<h1>R&amp;D &lt;&quot;best&quot;&gt;</h1>"));
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestUrlListFile)

} // namespace test_urllistfile

#include "test_urllistfile.moc"
