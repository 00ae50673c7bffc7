/*
 * Tests the HistoryTools functions on plain row vectors wrapped in HistoryTable and on
 * HistoryModel. The functions cover column sort order under a fixed English locale, the text a
 * record sorts by, duplicate finding, cell matching, stepwise search and row rearrangement or
 * removal. orderOf and columnInOrder let a case compare sorted cell texts rather than indices.
 * Sort cases sort their result again to show stability, and two inputs of 30000 rows exercise the
 * path that keys long inputs on two threads.
 */
#include "core/HistoryModel.h"
#include "core/HistoryTools.h"

#include <QTest>

#include <algorithm>
#include <numeric>

#include "TestMain.h"

namespace test_historytools {

using namespace quorvane;

// Duplicate record, then the record it repeats.
using Pairs = QList<QPair<int, int>>;

namespace {

// A fixed locale keeps collation results independent of the machine's own locale.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// A record with the given URL and the other cells fixed.
HistoryRow record(const QString &url, const QString &date = QStringLiteral("13/12/2024"))
{
    return {date, QStringLiteral("14:05:09"), url, QStringLiteral("Clipboard"), QStringLiteral("Yes"),
            QStringLiteral("example.com"), QStringLiteral("10.0.0.1")};
}

std::vector<int> orderOf(const std::vector<HistoryRow> &records, int column)
{
    // Sorts the whole range of rows by the given column and returns the original row indices in
    // sorted order.
    return historySortOrder(HistoryTable(records), 0, int(records.size()), column, kEnglish);
}

QStringList columnInOrder(const std::vector<HistoryRow> &records, const std::vector<int> &order, int column)
{
    QStringList texts;
    for (int i : order)
        texts.append(records[size_t(i)][size_t(column)]);
    return texts;
}

} // namespace

class TestHistoryTools : public QObject {
    Q_OBJECT
private slots:
    void sortOrder_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("URLs ascending, ignoring case")
            << int(ColURL) << QStringList{"http://b.org", "HTTP://A.org", "http://c.org"}
            << QStringList{"HTTP://A.org", "http://b.org", "http://c.org"};
        // Dates sort as text: a day-first date of January comes before one of December.
        QTest::newRow("dates as written") << int(ColDate) << QStringList{"13/12/2024", "02/01/2025"}
                                          << QStringList{"02/01/2025", "13/12/2024"};
        // The whole URL counts, "@" included; it is no separator of the sort text.
        QTest::newRow("URL holding @") << int(ColURL) << QStringList{"usera.com", "user@host.com", "user.com"}
                                       << QStringList{"user.com", "user@host.com", "usera.com"};
        // Accents count after the letters: an accented letter sorts by its base letter.
        QTest::newRow("accented letters") << int(ColURL)
                                          << QStringList{"http://f.org", "http://\u00e9.org", "http://e.org"}
                                          << QStringList{"http://e.org", "http://\u00e9.org", "http://f.org"};
        // Texts that compare equal keep their order, so sorting again changes nothing.
        QTest::newRow("equal ignoring case keeps order") << int(ColURL) << QStringList{"b", "x.org", "B", "X.ORG"}
                                                         << QStringList{"b", "B", "x.org", "X.ORG"};
    }
    // Every other cell is identical, so only the tested column decides the order.
    void sortOrder()
    {
        QFETCH(int, column);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, sorted);
        std::vector<HistoryRow> records;
        for (const QString &cell : cells) {
            HistoryRow row = record(QStringLiteral("http://same.org"));
            row[size_t(column)] = cell;
            records.push_back(row);
        }
        const std::vector<int> order = orderOf(records, column);
        QCOMPARE(columnInOrder(records, order, column), sorted);

        std::vector<HistoryRow> again;
        for (int i : order)
            again.push_back(records[size_t(i)]);
        const std::vector<int> second = orderOf(again, column);
        QCOMPARE(columnInOrder(again, second, column), sorted);
    }

    void sortTextJoinsTheColumnAndEveryCell()
    {
        const std::vector<HistoryRow> records{{"d", "t", "u@x", "o", "v", "dom", "ip"}};
        // The sort text is the column's cell, an "@", then every cell each followed by CRLF, so
        // records with equal column cells are still told apart by their other cells.
        QCOMPARE(historySortText(HistoryTable(records), 0, ColURL), QStringLiteral("u@x@d\r\nt\r\nu@x\r\no\r\nv\r\ndom\r\nip\r\n"));
    }

    void longHistorySortsAcrossItsHalves()
    {
        // Long inputs are keyed on two threads; the order must be one order.
        std::vector<HistoryRow> records;
        for (int i = 0; i < 30000; ++i)
            records.push_back(record(QStringLiteral("http://host%1.org/").arg((i * 7919) % 30000, 5, 10, QChar(u'0'))));
        const std::vector<int> order = orderOf(records, ColURL);
        QCOMPARE(order.size(), records.size());
        for (size_t k = 0; k < order.size(); ++k)
            QCOMPARE(records[size_t(order[k])][ColURL], QStringLiteral("http://host%1.org/").arg(k, 5, 10, QChar(u'0')));
    }

    void manyEqualTextsKeepTheirOrder()
    {
        // Long runs of texts equal but for letter case, spread over both halves.
        const QStringList urls{QStringLiteral("http://www.example.org/b"), QStringLiteral("http://www.example.org/a"),
                               QStringLiteral("HTTP://WWW.EXAMPLE.ORG/A")};
        std::vector<HistoryRow> records;
        for (int i = 0; i < 30000; ++i)
            records.push_back(record(urls[i % urls.size()]));
        // The expected order is a stable sort on lower-cased URLs; "/a" and "/A" compare equal, so
        // they must stay in index order.
        std::vector<int> expected(records.size());
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            return records[size_t(a)][ColURL].toLower() < records[size_t(b)][ColURL].toLower();
        });
        QVERIFY(orderOf(records, ColURL) == expected);
    }

    void duplicates_data()
    {
        QTest::addColumn<std::vector<HistoryRow>>("records");
        QTest::addColumn<Pairs>("found");
        const HistoryRow a = record(QStringLiteral("http://a.org"));
        const HistoryRow b = record(QStringLiteral("http://b.org"));
        // Each pair is a repeating row and the first row it repeats; rows 1 and 3 both point to
        // row 0.
        QTest::newRow("three and one") << std::vector<HistoryRow>{a, a, b, a}
                                       << Pairs{{1, 0}, {3, 0}};
        QTest::newRow("letter case differs") << std::vector<HistoryRow>{a, record(QStringLiteral("http://A.org"))}
                                             << Pairs{};
        // Joined without a separator these two would read the same.
        QTest::newRow("cell boundary") << std::vector<HistoryRow>{{"ab", "c"}, {"a", "bc"}} << Pairs{};
        // Two empty rows are duplicates like any others: row 5 repeats row 4.
        QTest::newRow("two groups") << std::vector<HistoryRow>{b, a, b, a, HistoryRow{}, HistoryRow{}}
                                    << Pairs{{2, 0}, {3, 1}, {5, 4}};
    }
    void duplicates()
    {
        QFETCH(std::vector<HistoryRow>, records);
        QFETCH(Pairs, found);
        Pairs actual;
        for (const DuplicateRecord &d : findDuplicateRecords(HistoryTable(records), 0, int(records.size())))
            actual.append({d.duplicate, d.original});
        QCOMPARE(actual, found);
    }

    void cellMatch_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<CellMatch>("match");
        // Only identical text is Exact; text equal but for letter case is Partial, like text found
        // inside the cell.
        QTest::newRow("same text") << "example.com" << "example.com" << CellMatch::Exact;
        QTest::newRow("letter case differs") << "Example.com" << "example.COM" << CellMatch::Partial;
        QTest::newRow("inside") << "http://www.example.com/a" << "EXAMPLE" << CellMatch::Partial;
        QTest::newRow("digits inside") << "10.0.0.1" << "0.0" << CellMatch::Partial;
        // Case folding covers only ASCII letters, so an accented capital does not match its lower
        // case.
        QTest::newRow("only a to z fold") << "\u00c9cole" << "\u00e9cole" << CellMatch::None;
        QTest::newRow("elsewhere") << "example.com" << "sample" << CellMatch::None;
        QTest::newRow("empty cell") << "" << "a" << CellMatch::None;
    }
    void cellMatch()
    {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QFETCH(CellMatch, match);
        QCOMPARE(matchHistoryCell(cell, text), match);
    }

    void searchWalksRowsThenColumnsWithinItsRows()
    {
        HistoryModel history;
        history.addRecord(HistoryRow{"x", "", "http://x.org", "", "", "x.org"});
        history.addRecord(HistoryRow{"", "", "nothing"});
        history.addRecord(HistoryRow{"", "", "http://X.ORG"});
        // The search is bounded by the row count at its start: header, three records and the empty
        // row, so rows 0 to 4.
        HistorySearch search(QStringLiteral("x.org"), history.count());
        // Records added after the start: the one in the former empty row is searched,
        // rows beyond it are not.
        history.addRecord(HistoryRow{"x.org"});
        // This record lands in row 5, beyond the bound, so it is never read.
        history.addRecord(HistoryRow{"x.org"});
        QList<QList<int>> hits;
        // One cell at a time finds the same as any slice.
        while (!search.finished()) {
            // With a budget of one, each call examines at most one cell and returns a hit only
            // when that cell matches.
            if (const auto hit = search.next(history, 1))
                hits.append({hit->row, hit->column, int(hit->match)});
        }
        const int exact = int(CellMatch::Exact);
        const int partial = int(CellMatch::Partial);
        // Row 1's date "x" does not contain "x.org", so only its URL and domain match.
        QCOMPARE(hits, (QList<QList<int>>{{1, ColURL, partial}, {1, ColDomain, exact}, {3, ColURL, partial}, {4, ColDate, exact}}));

        // Rows the table lost meanwhile are not read.
        HistorySearch shrinking(QStringLiteral("x"), history.count());
        // Only the header and the empty row remain, so a search bounded at the old count must stop
        // without reading lost rows.
        history.removeRecordRows({1, 2, 3, 4, 5});
        QVERIFY(!shrinking.next(history, 1000));
        QVERIFY(shrinking.finished());
    }

    void rowOperationsKeepRecordsWhole()
    {
        HistoryModel history;
        std::vector<quint64> ids;
        for (const char *url : {"a", "b", "c", "d"})
            ids.push_back(history.addRecord(HistoryRow{"", "", QString::fromLatin1(url)}));
        // A list that repeats a row, or names the header row 0, is refused.
        QVERIFY(!history.arrangeRecords({1, 1, 2}));
        QVERIFY(!history.arrangeRecords({0, 1}));
        // Only the first three are arranged; the fourth stays last.
        QVERIFY(history.arrangeRecords({3, 1, 2}));
        auto urls = [&] {
            QStringList texts;
            for (int r = 0; r < history.count(); ++r)
                texts.append(history.cell(r, ColURL));
            return texts;
        };
        QCOMPARE(urls(), (QStringList{"URL", "c", "a", "b", "d", ""}));
        // ids[2] belongs to "c", now at row 1.
        QCOMPARE(history.rowOf(ids[2]), 1);
        // The header row and the empty row are never removed.
        history.removeRecordRows({0, 2, 4, 5});
        QCOMPARE(urls(), (QStringList{"URL", "c", "b", ""}));
        QCOMPARE(history.rowOf(ids[1]), 2);
    }
};

// No event loop or application object is needed for these synchronous checks.
QUORVANE_TEST_APPLESS_MAIN(TestHistoryTools)

} // namespace test_historytools

#include "test_historytools.moc"
