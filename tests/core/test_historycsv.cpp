/*
 * These tests cover the capture history file and the models that show it. writeHistoryCsv writes
 * seven columns per row, ending each line with CR LF, quoting only where needed and replacing the
 * old file whole. parseHistoryCsv splits text into a HistoryTable. readHistoryCsv decodes by
 * byte-order mark, refuses text with NUL, and reports the system's reason for a failure.
 * HistoryModel keeps a header in row 0, the records after it, and one empty row at the end.
 * HistoryGridProxy shows row 0 as its column headers and hands a long table to the views in
 * slices.
 */
#include "core/HistoryCsv.h"
#include "core/TextDecoding.h"
#include "core/HistoryModel.h"
#include "core/UrlListFile.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace test_historycsv {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Takes at most kHistoryColumns cells and drops any beyond. Missing cells stay empty, so {"a"}
// gives a full seven-column row.
HistoryRow row(const QStringList &cells)
{
    HistoryRow r;
    for (int c = 0; c < cells.size() && c < kHistoryColumns; ++c)
        r[size_t(c)] = cells[c];
    return r;
}

// Joins each row's seven cells with '|', so a row holding only "a" reads "a||||||" and an empty
// row "||||||".
QStringList cellsOf(const HistoryTable &table)
{
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r) {
        const HistoryRow cellsOfRow = table.row(r);
        cells.append(QStringList(cellsOfRow.begin(), cellsOfRow.end()).join(u'|'));
    }
    return cells;
}

QStringList cellsOf(const HistoryModel &model) { return cellsOf(model.table()); }

} // namespace

class TestHistoryCsv : public QObject {
    Q_OBJECT
private slots:
    // A field is quoted when it holds a space, comma, quote, tab or a code below 32, and quotes
    // inside are doubled. Code 127, letters beyond ASCII, semicolons and apostrophes stay bare,
    // and an empty cell is written as nothing at all.
    void quotesFields_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "http://example.com/a?b=c" << "http://example.com/a?b=c";
        QTest::newRow("empty cell is nothing") << "" << "";
        QTest::newRow("12-hour time holds a space") << "2:05:09 PM" << "\"2:05:09 PM\"";
        QTest::newRow("comma") << "http://x.org/a,b" << "\"http://x.org/a,b\"";
        QTest::newRow("quotes doubled") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
        QTest::newRow("only spaces") << "   " << "\"   \"";
        QTest::newRow("tab") << "a\tb" << "\"a\tb\"";
        QTest::newRow("code 1") << QString(QChar(1)) << QString(u'"' + QString(QChar(1)) + u'"');
        QTest::newRow("code 127 stays bare") << QString(QChar(127)) << QString(QChar(127));
        QTest::newRow("non-Latin stays bare") << "http://b\u00fccher.de/\u2713" << "http://b\u00fccher.de/\u2713";
        QTest::newRow("semicolon, apostrophe") << "a;b'c" << "a;b'c";
    }
    void quotesFields()
    {
        QFETCH(QString, cell);
        QFETCH(QString, field);
        QTemporaryDir dir;
        const QString path = dir.filePath("Capture History.csv");
        QVERIFY(writeHistoryCsv(path, HistoryTable({row({cell, "x"})})));
        // The row is the cell, "x" and five empty cells, hence ",x,,,,," and CR LF after the
        // field.
        QCOMPARE(fileBytes(path), field.toUtf8() + ",x,,,,,\r\n");
        // Every written field reads back as the cell it came from.
        const HistoryReadResult read = readHistoryCsv(path);
        QVERIFY(read.ok);
        QCOMPARE(read.lines.row(0), row({cell, "x"}));
    }

    // The first two header texts are quoted because they hold spaces. The empty last row writes
    // six commas.
    void writesTheSampleFileByteForByte()
    {
        const std::vector<HistoryRow> rows{
            historyHeaderTexts(),
            row({"13/12/2024", "2:05:09 PM", "javascript:void(0)", "Browser", "N/A", "N/A", "N/A"}),
            HistoryRow{}};
        const QByteArray sample = "\"Date of entry\",\"Time of entry\",URL,Origin,Validate,Domain,IP\r\n"
                                  "13/12/2024,\"2:05:09 PM\",javascript:void(0),Browser,N/A,N/A,N/A\r\n"
                                  ",,,,,,\r\n";
        QTemporaryDir dir;
        const QString path = dir.filePath("Capture History.csv");
        QVERIFY(writeHistoryCsv(path, HistoryTable(rows)));
        QCOMPARE(fileBytes(path), sample);
        // Characters beyond Latin-1 are written as UTF-8, without a byte-order mark.
        QVERIFY(writeHistoryCsv(path, HistoryTable({row({"\u4e2d"})})));
        // One character beyond Latin-1, written as its three UTF-8 bytes. The six commas fill the
        // other columns.
        QCOMPARE(fileBytes(path), QByteArray("\xe4\xb8\xad,,,,,,\r\n"));
    }

    // Commas separate fields, and blanks around a field are skipped, control codes counting as
    // blanks. A blank inside a bare field ends it, so "a b" gives two fields. "a," ends in an
    // empty field, but "a, \t" does not. Text after a closing quote starts a new field. An open
    // quote runs to the end of the line.
    void splitsLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("bare fields") << "a,b,c" << QStringList{"a", "b", "c"};
        QTest::newRow("six commas give seven empty fields") << ",,,,,," << QStringList(7, QString());
        QTest::newRow("empty field keeps the next in place") << "a,,c" << QStringList{"a", "", "c"};
        QTest::newRow("trailing comma adds an empty field") << "a," << QStringList{"a", ""};
        QTest::newRow("comma then blanks at the end adds none") << "a, \t" << QStringList{"a"};
        QTest::newRow("blanks around fields skipped") << " \t a  ,  b  " << QStringList{"a", "b"};
        QTest::newRow("control characters are blanks") << "\x01" "a\x1f,b" << QStringList{"a", "b"};
        QTest::newRow("space starts a further field") << "a b,c" << QStringList{"a", "b", "c"};
        QTest::newRow("quoted with comma and doubled quote") << "\"a,\"\"q\"\" b\",c"
                                                             << QStringList{"a,\"q\" b", "c"};
        QTest::newRow("text after closing quote is a field") << "\"ab\"cd,e" << QStringList{"ab", "cd", "e"};
        QTest::newRow("two quoted fields without comma") << "\"a\" \"b\"" << QStringList{"a", "b"};
        QTest::newRow("empty quoted field") << "\"\",x" << QStringList{"", "x"};
        QTest::newRow("unterminated quote runs to the end") << "a,\"open, still" << QStringList{"a", "open, still"};
        QTest::newRow("unterminated after doubled quote") << "\"a\"\"b" << QStringList{"a\"b"};
        QTest::newRow("quote inside a bare field is text") << "a\"b,c" << QStringList{"a\"b", "c"};
        QTest::newRow("empty line") << "" << QStringList{};
        QTest::newRow("blank line") << "   " << QStringList{};
    }
    void splitsLines()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        // CR LF is appended so that each case is exactly one record. row() pads the expected
        // fields to seven, so an empty or blank line still gives one row, all empty.
        const HistoryTable table = parseHistoryCsv(line.toUtf8() + "\r\n");
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(table.row(0), row(fields));
    }

    void parsesLinesAndColumns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList{"a||||||", "b||||||"};
        QTest::newRow("LF") << "a\nb\n" << QStringList{"a||||||", "b||||||"};
        QTest::newRow("CR") << "a\rb\r" << QStringList{"a||||||", "b||||||"};
        QTest::newRow("no final line end") << "a\r\nb" << QStringList{"a||||||", "b||||||"};
        QTest::newRow("empty line in the middle") << "a\n\nb" << QStringList{"a||||||", "||||||", "b||||||"};
        // A CR ends one line and the CR LF after it ends another, so "a\r\r\nb" gives an empty row
        // between a and b.
        QTest::newRow("CR CR LF") << "a\r\r\nb" << QStringList{"a||||||", "||||||", "b||||||"};
        QTest::newRow("empty file") << "" << QStringList{};
        // Only the first seven fields of a line are kept; the eighth and ninth are dropped.
        QTest::newRow("fields beyond the seventh ignored") << "1,2,3,4,5,6,7,8,9" << QStringList{"1|2|3|4|5|6|7"};
        QTest::newRow("missing fields stay empty") << "1,2" << QStringList{"1|2|||||"};
    }
    void parsesLinesAndColumns()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QCOMPARE(cellsOf(parseHistoryCsv(text.toUtf8())), rows);
    }

    // Past a megabyte the text is parsed in two halves: every line ending joins them.
    void longFileParsesLineByLine_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("blankLines");
        QTest::newRow("CR LF") << "\r\n" << false;
        QTest::newRow("LF") << "\n" << false;
        QTest::newRow("CR") << "\r" << false;
        QTest::newRow("LF, every other line empty") << "\n" << true;
        QTest::newRow("CR LF, every other line empty") << "\r\n" << true;
    }
    // Lines are added until the text passes 3 << 19 = 1572864 bytes, so the halves meet somewhere
    // inside the text whatever the ending. The expected rows are built alongside, and every blank
    // line gives an empty row.
    void longFileParsesLineByLine()
    {
        QFETCH(QString, ending);
        QFETCH(bool, blankLines);
        QStringList expected;
        QByteArray text;
        for (int i = 0; text.size() < (3 << 19); ++i) {
            const bool blank = blankLines && i % 2 == 1;
            const QString line = blank ? QString() : QStringLiteral("u%1,\"q,%1\",Yes").arg(i);
            text += (line + ending).toUtf8();
            expected.append(blank ? QStringLiteral("||||||") : QStringLiteral("u%1|q,%1|Yes||||").arg(i));
        }
        QCOMPARE(cellsOf(parseHistoryCsv(text)), expected);
    }

    // A byte-order mark picks UTF-8, UTF-16LE or UTF-16BE. Without one, the text reads as UTF-8,
    // and the 8-bit case shows byte E9 coming back as U+00E9.
    void decodesByByteOrderMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString text = QStringLiteral("URL,\u00e9\u4e2d");
        QTest::newRow("UTF-8 without BOM") << text.toUtf8() << text;
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << text;
        // The UTF-16 forms are built by hand from the text's units, low byte first for LE. Each
        // character of this text is one unit.
        QByteArray le("\xFF\xFE"), be("\xFE\xFF");
        for (QChar c : text) {
            le += char(c.unicode() & 0xff);
            le += char(c.unicode() >> 8);
            be += char(c.unicode() >> 8);
            be += char(c.unicode() & 0xff);
        }
        QTest::newRow("UTF-16LE BOM") << le << text;
        QTest::newRow("UTF-16BE BOM") << be << text;
        QTest::newRow("8-bit code page keeps every byte") << QByteArray("caf\xe9") << QStringLiteral("caf\u00e9");
        QTest::newRow("UTF-16: lone surrogate, character cut by the end")
            << QByteArray("\xFF\xFE\x3D\x2B\x00\xDE\x61\x00\x00\xD0\x7A", 11)
            << QStringLiteral("\u2B3D\uFFFDa\uD000\uFFFD");
    }
    void decodesByByteOrderMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeTextFile(bytes), text);
    }

    // Decoded by the rule of list files, and what was read is what a save writes back.
    void readsByTheListFileRule_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("8-bit file") << QByteArray("URL\r\ncaf\xE9,x\r\n") << QStringList{"URL", "caf\u00e9|x"};
        // The UTF-8 mark is taken once. The FF FE after it are not a second mark but bytes that
        // are not UTF-8, and each becomes U+FFFD.
        QTest::newRow("UTF-8 mark, then FF FE")
            << QByteArray("\xEF\xBB\xBF\xFF\xFE" "a,b\r\nc,d\r\n") << QStringList{"\ufffd\ufffda|b", "c|d"};
        // U+FEFF anywhere but at the very start of the file is a character and stays in its cell.
        QTest::newRow("U+FEFF starting a line")
            << QByteArray("h\r\n\xEF\xBB\xBFx,y\r\n") << QStringList{"h", QChar(0xfeff) + QStringLiteral("x|y")};
        QTest::newRow("U+FEFF starting the first cell")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx,y\r\n") << QStringList{QChar(0xfeff) + QStringLiteral("x|y")};
        QTest::newRow("UTF-16: a lone surrogate, a character cut by the end")
            << QByteArray("\xFF\xFE" "a\0,\0\x00\xD8,\0b\0\r\0\n\0c", 17) << QStringList{"a|\ufffd|b", "\ufffd"};
    }
    void readsByTheListFileRule()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, rows);
        // The cells up to the last one that is not empty.
        auto firstCells = [](const HistoryTable &table) {
            QStringList cells = cellsOf(table);
            for (QString &line : cells) {
                while (line.endsWith(u'|'))
                    line.chop(1);
            }
            return cells;
        };
        QTemporaryDir dir;
        const QString path = dir.filePath("h.csv");
        QVERIFY(writeBytes(path, bytes));
        HistoryReadResult read = readHistoryCsv(path);
        QVERIFY(read.ok);
        QCOMPARE(firstCells(read.lines), rows);
        // The lines a list file reader gives, parsed, give the same rows.
        const ListReadResult list = readListFile(path);
        // The list file reader's lines, joined with CR LF and parsed, give the same rows, because
        // both readers decode by the same rule.
        QCOMPARE(firstCells(parseHistoryCsv(list.texts.join(QStringLiteral("\r\n")).toUtf8())), rows);

        // Writing back what was read and reading it again gives the same rows, so a save neither
        // adds nor changes cells.
        QVERIFY(writeHistoryCsv(path, read.lines));
        read = readHistoryCsv(path);
        QVERIFY(read.ok);
        QCOMPARE(firstCells(read.lines), rows);
    }

    // The rows hold commas and quotes in one URL, a cell of spaces only, a tab, a letter beyond
    // ASCII, and a fully empty row. Each must survive a write and read unchanged.
    void roundTripsTrickyRows()
    {
        const std::vector<HistoryRow> rows{
            historyHeaderTexts(),
            row({"12/13/24", "2:05:09 PM", "http://x.org/?a=1,2&q=\"z\"", "Clipboard", "Yes", "x.org", "1.2.3.4"}),
            row({"", "   ", "", "Browser", "N/A", "N/A", "N/A"}),
            row({"\u00e9", "a\tb", "'single'", "", "", "", "Unresolved."}),
            HistoryRow{}};
        QTemporaryDir dir;
        const QString path = dir.filePath("h.csv");
        QVERIFY(writeHistoryCsv(path, HistoryTable(rows)));
        const HistoryReadResult read = readHistoryCsv(path);
        QVERIFY(read.ok);
        QCOMPARE(cellsOf(read.lines), cellsOf(HistoryTable(rows)));
    }

    // Each file holds a NUL: a stray NUL byte, UTF-16 without a mark (its ASCII characters have a
    // zero high byte), and UTF-16 whose characters are NUL. The error must name the path and NUL.
    void refusesWhatIsNotText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("NUL bytes") << QByteArray("a,b\0c\r\n", 7);
        QByteArray utf16;
        for (char c : QByteArray("URL,Origin\r\n")) {
            utf16 += c;
            utf16 += '\0';
        }
        QTest::newRow("UTF-16 without BOM") << utf16;
        QTest::newRow("UTF-16 BOM with NUL characters") << QByteArray("\xFF\xFE" "a\0\0\0", 6);
    }
    void refusesWhatIsNotText()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.csv");
        QVERIFY(writeBytes(path, bytes));
        const HistoryReadResult read = readHistoryCsv(path);
        QVERIFY(!read.ok);
        QVERIFY(read.error.contains(path));
        QVERIFY(read.error.contains(QStringLiteral("NUL")));
    }

    // A file read and parsed in pieces gives the rows of the whole text, whatever its
    // last piece holds.
    void longFileReadsAsAWhole_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("megabytes");
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") << QByteArray("\xC3\xA9,end\r\n") << true << 20;
        QTest::newRow("a line longer than a piece") << QByteArray() << QByteArray(9 << 20, 'x') + ",b\r\nend" << true << 20;
        QTest::newRow("8-bit byte in the last line") << QByteArray() << QByteArray("caf\xE9\r\n") << true << 20;
        QTest::newRow("NUL in the last line") << QByteArray() << QByteArray("a\0b\r\n", 5) << false << 20;
        // More pieces than are held at once: the memory of pieces parsed is used again.
        QTest::newRow("many pieces, a long line among them")
            << QByteArray() << QByteArray(17 << 20, 'x') + ",b\r\nend" << true << 26;
    }
    // Builds records up to `megabytes` MB and then adds the tail. The expected rows come from
    // parsing the whole text at once through textFileAsUtf8, so a read in pieces must match that
    // exactly.
    void longFileReadsAsAWhole()
    {
        QFETCH(QByteArray, mark);
        QFETCH(QByteArray, tail);
        QFETCH(bool, ok);
        QFETCH(int, megabytes);
        QByteArray bytes = mark;
        for (int i = 0; bytes.size() < (qsizetype(megabytes) << 20); ++i)
            bytes += "13/12/2024,1:00,http://h" + QByteArray::number(i) + ".org/,\"a,b\",Yes\r\n";
        bytes += tail;
        QTemporaryDir dir;
        const QString path = dir.filePath("long.csv");
        QVERIFY(writeBytes(path, bytes));
        const HistoryReadResult read = readHistoryCsv(path);
        QCOMPARE(read.ok, ok);
        if (ok)
            QCOMPARE(cellsOf(read.lines), cellsOf(parseHistoryCsv(textFileAsUtf8(bytes))));
    }

    // The second record is a megabyte-long first cell, then "b". The third line opens a quote that
    // never closes, and runs to the end of the line.
    void readsOddButTextualFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("odd.csv");
        // A megabyte-long line is one record with the whole text in its cell.
        const QByteArray huge(1 << 20, 'x');
        QVERIFY(writeBytes(path, "h\r\n" + huge + ",b\r\n\"unterminated, quote\r\n"));
        HistoryReadResult read = readHistoryCsv(path);
        QVERIFY(read.ok);
        QCOMPARE(read.lines.rowCount(), 3);
        QCOMPARE(read.lines.cell(1, 0).size(), huge.size());
        QCOMPARE(read.lines.cell(1, 1), QStringLiteral("b"));
        QCOMPARE(read.lines.cell(2, 0), QStringLiteral("unterminated, quote"));

        // Random bytes without NUL load by the reading rules.
        QByteArray noise;
        // 1 + (i * 7919) % 255 lies between 1 and 255, so the noise never holds a NUL byte.
        for (int i = 0; i < 4096; ++i)
            noise += char(1 + (i * 7919) % 255);
        QVERIFY(writeBytes(path, noise));
        read = readHistoryCsv(path);
        QVERIFY(read.ok);
        QVERIFY(read.lines.rowCount() > 0);
    }

    void reportsTheSystemsReasonForAFileThatCannotBeOpened()
    {
        QTemporaryDir dir;
        const HistoryReadResult read = readHistoryCsv(dir.filePath("missing.csv"));
        QVERIFY(!read.ok);
        QVERIFY(read.error.contains(QStringLiteral("missing.csv")));
        // The error names the file and the system's message for a missing file.
        QVERIFY(read.error.contains(QStringLiteral("No such file or directory")));
    }

    // The same limit as FileSizeLimit, set by hand. SIGXFSZ is ignored so that a write past 4096
    // bytes fails with an error instead of ending the process. The old limit is restored before
    // any check, so the reads and listing that follow are not capped.
    void failedWriteLeavesThePreviousFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Capture History.csv");
        const QByteArray before = "\"Date of entry\"\r\nold,,,,,,\r\n";
        QVERIFY(writeBytes(path, before));
        std::vector<HistoryRow> rows(2000, row({"13/12/2024", "14:05:09", "http://example.com/some/long/path"}));
        // A disk that fills up halfway: writes beyond 4 KB fail.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        QString error;
        const bool written = writeHistoryCsv(path, HistoryTable(rows), &error);
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Capture History.csv"});

        // A folder nobody may write into, not even the superuser.
        QVERIFY(!writeHistoryCsv(QStringLiteral("/proc/Capture History.csv"), HistoryTable(rows), &error));
    }

    // --- The table's row convention ---

    void loadsOverwriteAndAppendByTheRowConvention_data()
    {
        // Overwrite makes the file's first line the header, keeps every line after it, and adds an
        // empty row only when the last row is not fully empty. An empty file gives the default
        // header and one empty row. Append skips the file's first line and puts its records after
        // the old one, keeping a single empty row at the end.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QStringList>("rows");
        const QString start = "Date of entry|Time of entry|URL|Origin|Validate|Domain|IP";
        QTest::newRow("overwrite") << "H,h\r\nr1\r\n,,,,,,\r\n" << false
                                   << QStringList{"H|h|||||", "r1||||||", "||||||"};
        QTest::newRow("overwrite, first line is a record") << "r0\r\nr1\r\n" << false
                                                           << QStringList{"r0||||||", "r1||||||", "||||||"};
        QTest::newRow("overwrite with an empty file") << "" << false << QStringList{start, "||||||"};
        QTest::newRow("overwrite, last row half empty gets an empty row after it")
            << "H\r\n,x\r\n" << false << QStringList{"H||||||", "|x|||||", "||||||"};
        QTest::newRow("append skips the first line") << "r0\r\nr1\r\nr2\r\n,,,,,,\r\n" << true
                                                     << QStringList{start, "old||||||", "r1||||||", "r2||||||", "||||||"};
        QTest::newRow("append without final empty line") << "H\r\nr1" << true
                                                         << QStringList{start, "old||||||", "r1||||||", "||||||"};
        QTest::newRow("append a header-only file") << "H\r\n" << true << QStringList{start, "old||||||", "||||||"};
        QTest::newRow("append an empty file") << "" << true << QStringList{start, "old||||||", "||||||"};
    }
    void loadsOverwriteAndAppendByTheRowConvention()
    {
        QFETCH(QString, file);
        QFETCH(bool, append);
        QFETCH(QStringList, rows);
        HistoryModel model;
        model.addRecord(row({"old"}));
        if (append)
            model.appendLines(parseHistoryCsv(file.toUtf8()));
        else
            model.loadLines(parseHistoryCsv(file.toUtf8()));
        // Adds the final empty row when the last row is not one.
        model.EnsureEmptyRow();
        QCOMPARE(cellsOf(model), rows);
    }

    // The empty last row is written as ",,,,,," and read back as the same single row, so three
    // save and load cycles leave the rows exactly as before.
    void saveAndLoadCyclesNeverAddRows()
    {
        HistoryModel model;
        model.addRecord(row({"13/12/2024", "2:05:09 PM", "http://a.org/x y", "Clipboard", "Yes", "a.org", "1.1.1.1"}));
        model.addRecord(row({"13/12/2024", "2:05:10 PM", "mailto:x", "Browser", "N/A", "N/A", "N/A"}));
        const QStringList before = cellsOf(model);
        QTemporaryDir dir;
        const QString path = dir.filePath("h.csv");
        for (int cycle = 0; cycle < 3; ++cycle) {
            QVERIFY(writeHistoryCsv(path, model.table()));
            HistoryReadResult read = readHistoryCsv(path);
            QVERIFY(read.ok);
            model.loadLines(std::move(read.lines));
            model.EnsureEmptyRow();
            QCOMPARE(cellsOf(model), before);
        }
    }

    // A save writes a copy of the table while captures, lookups and edits go on: the
    // copy must keep every cell as it was, however the texts are stored.
    void aCopyOfTheTableKeepsItsCellsWhileTheTableChanges()
    {
        HistoryTable table({historyHeaderTexts(), row({"13/12/2024", "1:00", "http://a.org/", "Clipboard", "Yes", "a.org", "1.1.1.1"})});
        const HistoryTable copy = table;
        const QStringList before = cellsOf(copy);
        table.setCell(1, ColIP, QStringLiteral("2.2.2.2"));
        table.setCell(1, ColURL, QString(300000, u'x'));
        for (int i = 0; i < 20000; ++i)
            table.appendRow(row({"13/12/2024", QString::number(i), QStringLiteral("http://h%1.org/").arg(i), "Clipboard"}));
        table.appendRows(copy, 1, 2);
        QCOMPARE(cellsOf(copy), before);
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.cell(1, ColIP), QStringLiteral("2.2.2.2"));
        QCOMPARE(table.row(2), copy.row(1));
        // Repeated texts and an edit back to an earlier text read back exactly.
        table.setCell(2, ColIP, QStringLiteral("2.2.2.2"));
        table.setCell(1, ColIP, QStringLiteral("1.1.1.1"));
        QCOMPARE(table.cell(1, ColIP), QStringLiteral("1.1.1.1"));
        QCOMPARE(table.cell(2, ColIP), QStringLiteral("2.2.2.2"));
    }

    // A new model holds the header and the empty row, so two records make four rows, with a at row
    // 1, b at row 2 and the empty row at 3. Moving row 2 before row 1 swaps them. A move is
    // refused when its source or its destination is the header, the empty row, or a row past the
    // end.
    void recordsFillTheEmptyRowAndKeepTheirIdentity()
    {
        HistoryModel model;
        const quint64 a = model.addRecord(row({"a"}));
        const quint64 b = model.addRecord(row({"b"}));
        QCOMPARE(model.count(), 4);
        QVERIFY(model.cell(3, 0).isEmpty());
        // Records move only among records.
        QVERIFY(model.moveRows({}, 2, 1, {}, 1));
        QCOMPARE(model.rowOf(a), 2);
        QCOMPARE(model.rowOf(b), 1);
        QVERIFY(!model.moveRows({}, 0, 1, {}, 2));
        QVERIFY(!model.moveRows({}, 3, 1, {}, 1));
        QVERIFY(!model.moveRows({}, 1, 1, {}, 4));
        // Only records can be edited; the header row and the empty row cannot.
        QVERIFY(!model.setData(model.index(0, 0), "x", Qt::EditRole));
        QVERIFY(!model.setData(model.index(3, 0), "x", Qt::EditRole));
        QVERIFY(model.setData(model.index(1, 0), "edited", Qt::EditRole));
        QVERIFY(model.removeRows(1, 1));
        QCOMPARE(model.rowOf(b), -1);
        QCOMPARE(model.rowOf(a), 1);

        // Records added from a mark on can be taken out and put back with their identity.
        const quint64 mark = model.nextId();
        const quint64 c = model.addRecord(row({"c"}));
        std::vector<CaptureRecord> taken = model.takeRecordsFrom(mark);
        QCOMPARE(taken.size(), size_t(1));
        QCOMPARE(model.count(), 3);
        model.addRecord(taken[0]);
        QCOMPARE(model.rowOf(c), 2);
        QCOMPARE(model.cell(2, 0), QStringLiteral("c"));
        QCOMPARE(model.count(), 4);
    }

    // The grid leaves out the model's row 0, so an empty model shows only its empty row. The
    // column headers are the cells of row 0, and the row headers count from 1.
    void gridShowsRowZeroAsItsHeader()
    {
        HistoryModel model;
        HistoryGridProxy grid(&model);
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("URL"));
        model.addRecord(row({"d", "t", QString(5000, u'u')}));
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.index(0, 0).data().toString(), QStringLiteral("d"));
        QCOMPARE(grid.headerData(0, Qt::Vertical, Qt::DisplayRole).toInt(), 1);
        // A huge cell is shown cut short but edited whole.
        QCOMPARE(grid.index(0, 2).data().toString().size(), HistoryGridProxy::kDisplayLimit + 1);
        QCOMPARE(grid.index(0, 2).data(Qt::EditRole).toString().size(), 5000);
        QSignalSpy header(&grid, &QAbstractItemModel::headerDataChanged);
        // Editing a cell of the model's row 0 changes the grid's header and signals it once.
        model.setCell(0, 2, QStringLiteral("Link"));
        QCOMPARE(header.count(), 1);
        QCOMPARE(grid.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Link"));
    }

    // A long table reaches the views in slices after a reset; changes meanwhile land
    // where they belong, and a command can have every row at once.
    void gridShowsALongTableInSlices()
    {
        HistoryModel model;
        HistoryGridProxy grid(&model);
        // The tester checks every signal and count the grid gives while it fills in slices.
        QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Two slices of records, plus the header and the empty row, so the grid needs more than
        // one slice to show them all.
        const int records = HistoryGridProxy::kSlice * 2;
        std::vector<HistoryRow> lines(size_t(records), row({"d", "t", "u"}));
        lines.insert(lines.begin(), historyHeaderTexts());
        lines.push_back({});
        model.loadLines(lines);
        QCOMPARE(grid.rowCount(), HistoryGridProxy::kSlice);
        QVERIFY(!grid.showsAll());

        // A record captured meanwhile waits behind the rows not shown yet; a removal among
        // the shown ones is shown at once.
        model.addRecord(row({"new", "t", "u"}));
        QCOMPARE(grid.rowCount(), HistoryGridProxy::kSlice);
        QVERIFY(model.removeRows(1, 1));
        QCOMPARE(grid.rowCount(), HistoryGridProxy::kSlice - 1);
        // The rest of the slices arrive through the event loop, which QTRY_VERIFY runs.
        QTRY_VERIFY(grid.showsAll());
        // The grid then holds every model row but the header. The record added meanwhile sits just
        // above the empty row.
        QCOMPARE(grid.rowCount(), model.count() - 1);
        QCOMPARE(grid.index(grid.rowCount() - 2, 0).data().toString(), QStringLiteral("new"));
        QVERIFY(grid.index(grid.rowCount() - 1, 0).data().toString().isEmpty());

        // A move that reaches rows not shown yet, then a command that needs them all.
        model.loadLines(lines);
        QVERIFY(!grid.showsAll());
        // Moves the last record, which lies beyond the shown slice, to row 1. The grid still shows
        // one slice.
        QVERIFY(model.moveRows({}, records, 1, {}, 1));
        QCOMPARE(grid.rowCount(), HistoryGridProxy::kSlice);
        grid.showAll();
        QCOMPARE(grid.rowCount(), model.count() - 1);
        // The grid drops the header row, so model row `records` maps to grid row records - 1.
        QCOMPARE(grid.mapFromSource(model.index(records, 2)).row(), records - 1);
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestHistoryCsv)

} // namespace test_historycsv

#include "test_historycsv.moc"
