/*
 * Tests the URL list model and its sorting. SortURLList orders texts by the locale's collation,
 * treats texts as equal only when they differ in letter case alone, and keeps the first spelling
 * of each duplicate. AddToSortedURLList inserts one text in place when the list is known to be
 * sorted, and sorts the whole list otherwise. UrlListReordering sorts a copy of the list, which
 * the model adopts only if the list has not changed since the copy was taken. Other tests check
 * collatedOrder on long texts against a sort by pairwise comparison, sorting clearing every tick,
 * removal of ticked items, and tick marks set through the Qt model interface.
 */
#include "core/CollatedOrder.h"
#include "core/SortURLList.h"
#include "core/UrlListModel.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <numeric>

#include "TestMain.h"

namespace test_urllist {

using namespace quorvane;

class TestUrlList : public QObject {
    Q_OBJECT
private slots:
    void sorts_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("empty") << QStringList{} << QStringList{};
        QTest::newRow("ascending, ignoring case")
            << QStringList{"http://b.org", "HTTP://A.org", "http://c.org"}
            << QStringList{"HTTP://A.org", "http://b.org", "http://c.org"};
        // Example.com, EXAMPLE.COM and example.com differ only in letter case, so only the first
        // spelling, Example.com, stays.
        QTest::newRow("letter-case duplicate keeps the first spelling")
            << QStringList{"http://Example.com", "http://z.net", "http://EXAMPLE.COM", "http://example.com"}
            << QStringList{"http://Example.com", "http://z.net"};
        QTest::newRow("exact duplicates")
            << QStringList{"b", "a", "b", "a"} << QStringList{"a", "b"};
        // "étude" sorts between "ecole" and "zeta" by letter; in code-point order it would come
        // after "zeta".
        QTest::newRow("non-ASCII collates by letter, not code point")
            << QStringList{"http://zeta.org", "http://\u00e9tude.fr", "http://ecole.fr"}
            << QStringList{"http://ecole.fr", "http://\u00e9tude.fr", "http://zeta.org"};
        // The empty text sorts first, and its duplicate is dropped like any other.
        QTest::newRow("empty text kept once") << QStringList{"x", "", ""} << QStringList{"", "x"};
        // Only letter case makes two texts the same; full-width letters still have case.
        QTest::newRow("width, superscript and ligature stay distinct")
            << QStringList{"http://x/\uff41", "http://x/2", "http://x/\u00b2", "http://x/fi",
                           "http://x/\ufb01", "http://x/a", "http://x/\uff21"}
            << QStringList{"http://x/2", "http://x/\u00b2", "http://x/\uff41", "http://x/a",
                           "http://x/fi", "http://x/\ufb01"};
    }
    void sorts()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        UrlListModel list;
        list.append(before);
        SortURLList(list, english());
        QCOMPARE(list.texts(), after);
    }

    // Long texts are ordered by the beginnings of their keys first: the order must be
    // that of whole texts compared one pair at a time, whatever sits where a text is cut
    // (accents, combining marks, letters that collate as one in a language).
    void longTextsOrderAsWholeTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("middles");
        // Whether the last text holds a letter outside ASCII.
        QTest::addColumn<bool>("lastAccented");
        const QStringList mixed{"c", "ch", "h", "e\u0301", "\u00e9", "E", "", "\u0301", "cH", "d"};
        // Texts of ASCII alone are ordered without keys where the locale allows it.
        const QStringList ascii{"c", "ch", "h", "E", "", "cH", "d", "-", ".", "/", "1", "\r\n", "\t", " ", "@"};
        QTest::newRow("English") << english() << mixed << false;
        QTest::newRow("Slovak, where ch is one letter") << QLocale(QLocale::Slovak, QLocale::Slovakia) << mixed << false;
        QTest::newRow("English, ASCII") << english() << ascii << false;
        QTest::newRow("Slovak, ASCII") << QLocale(QLocale::Slovak, QLocale::Slovakia) << ascii << false;
        QTest::newRow("English, ASCII but for the last text") << english() << ascii << true;
    }
    void longTextsOrderAsWholeTexts()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, middles);
        QFETCH(bool, lastAccented);
        QStringList texts;
        for (int i = 0; i < 24000; ++i) {
            // The prefix length 50 + i % 17 shifts where the middle characters sit, so the places
            // where keys are cut fall on accents, combining marks and "ch" in turn. The
            // 80-character tail of "z" on two texts in three makes the keys long.
            const QString prefix = QString(50 + i % 17, u'a');
            texts.append(prefix + middles[i % middles.size()] + middles[(i / 7) % middles.size()]
                         + QString::number(i % 300) + (i % 3 ? QString(80, u'z') : QString()));
        }
        if (lastAccented)
            texts.last().prepend(QStringLiteral("\u00e0"));
        const std::vector<CollatedEntry> order = collatedOrder(texts.size(), [&](qsizetype i) { return texts[i]; }, locale);
        std::vector<qsizetype> expected(size_t(texts.size()));
        std::iota(expected.begin(), expected.end(), 0);
        const TextCollator collator(locale);
        // stable_sort keeps equal texts in index order, and collatedOrder must match that order
        // exactly, row by row.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](qsizetype a, qsizetype b) { return collator.compare(texts[a], texts[b]) < 0; });
        QCOMPARE(order.size(), expected.size());
        for (size_t k = 0; k < order.size(); ++k) {
            QCOMPARE(order[k].index, expected[k]);
            const bool equal = k > 0 && collator.compare(texts[expected[k - 1]], texts[expected[k]]) == 0;
            // equalsPrevious must be true exactly when a text compares equal to the one before it
            // in the order; it is false for the first entry.
            QCOMPARE(order[k].equalsPrevious, equal);
        }
    }

    void longListKeepsFirstSpellingAcrossItsHalves()
    {
        QStringList texts;
        // 30000 rows list 15000 hosts twice each. The numbers are padded with zeros to five
        // digits, so text order matches numeric order.
        for (int i = 0; i < 30000; ++i)
            texts.append(QStringLiteral("http://host%1.org/").arg(i % 15000, 5, 10, QLatin1Char('0')));
        // Row 15007 becomes the upper-case twin of row 7 in the second half, so the first
        // spelling, from row 7, must win.
        texts[15000 + 7] = texts[7].toUpper();
        // Row 3 now holds host14999 in upper case, ahead of its lower-case copies at rows 14999
        // and 29999, so this spelling ends the sorted list.
        texts[3] = QStringLiteral("HTTP://HOST14999.ORG/");
        UrlListModel list;
        list.append(texts);
        SortURLList(list, english());
        QCOMPARE(list.count(), 15000);
        QCOMPARE(list.text(0), QStringLiteral("http://host00000.org/"));
        QCOMPARE(list.text(7), QStringLiteral("http://host00007.org/"));
        QCOMPARE(list.text(14999), QStringLiteral("HTTP://HOST14999.ORG/"));
    }

    // A text added to a sorted list lands where an append and a full sort put it.
    void addingToASortedListMatchesAppendAndSort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("before all") << "http://0.org";
        QTest::newRow("after all") << "http://zzz.org";
        QTest::newRow("between") << "http://m.org";
        QTest::newRow("letter-case duplicate") << "HTTP://B.ORG";
        QTest::newRow("exact duplicate") << "http://x/fi";
        QTest::newRow("ligature of a listed text") << "http://x/\ufb01";
        QTest::newRow("full-width of a listed text") << "http://x/\uff41";
        QTest::newRow("case of a listed full-width text") << "http://x/\uff22";
        QTest::newRow("empty") << "";
    }
    void addingToASortedListMatchesAppendAndSort()
    {
        QFETCH(QString, text);
        // The start list holds a letter-case variant (B.org), a full-width b and "fi", so each
        // text to be inserted lands next to a near match.
        const QStringList start{"http://c.org", "http://B.org", "http://x/fi", "http://x/\uff42",
                                "http://x/2", "http://a.org", "http://x/b", "http://y.org"};
        UrlListModel expected;
        expected.append(start);
        SortURLList(expected, english());
        expected.append(text);
        SortURLList(expected, english());

        UrlListModel list;
        list.append(start);
        SortURLList(list, english());
        // A tick set before the insert must be cleared, just as a full sort clears it.
        list.setChecked(1, true);
        // Item identities are recorded by text. The texts are unique after the sort, so each text
        // maps to one item.
        QHash<QString, UrlListModel::ItemId> ids;
        for (int row = 0; row < list.count(); ++row)
            ids.insert(list.text(row), list.idAt(row));
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        AddToSortedURLList(list, text, english());
        QCOMPARE(list.texts(), expected.texts());
        // Every item keeps its identity wherever the new one went; the new one has its own.
        QSet<UrlListModel::ItemId> distinct;
        for (int row = 0; row < list.count(); ++row) {
            // An old text must keep its recorded identity. A new text falls back to its own
            // identity here, and its distinctness is checked through the set.
            QCOMPARE(list.idAt(row), ids.value(list.text(row), list.idAt(row)));
            distinct.insert(list.idAt(row));
        }
        QCOMPARE(distinct.size(), list.count());
        QCOMPARE(list.checkedCount(), 0);
        // The insert emits no model reset, unlike the adopt test below, which expects exactly one.
        QCOMPARE(resets.count(), 0);
        // Still known sorted: the next text is placed the same way.
        QCOMPARE(list.sortedBy(), expected.sortedBy());
    }

    void addingToAListThatMayBeUnsortedSortsIt()
    {
        UrlListModel list;
        list.append(QStringList{"http://c.org", "http://a.org", "HTTP://C.ORG"});
        AddToSortedURLList(list, "http://b.org", english());
        QCOMPARE(list.texts(), (QStringList{"http://a.org", "http://b.org", "http://c.org"}));
        QVERIFY(isSortedURLList(list.texts(), english()));
        QVERIFY(!isSortedURLList({"http://b.org", "http://a.org"}, english()));
        // An empty list takes the text as a sorted list of one.
        UrlListModel empty;
        AddToSortedURLList(empty, "http://b.org", english());
        QCOMPARE(empty.texts(), QStringList{"http://b.org"});
        // sortedBy matches, so a list of one built this way counts as sorted in the same way.
        QCOMPARE(empty.sortedBy(), list.sortedBy());
    }

    void sortClearsEveryTick()
    {
        UrlListModel list;
        list.append(QStringList{"c", "b", "a"});
        list.setChecked(0, true);
        list.setChecked(2, true);
        QSignalSpy checks(&list, &UrlListModel::checksChanged);
        SortURLList(list, english());
        QCOMPARE(list.checkedCount(), 0);
        for (int i = 0; i < list.count(); ++i)
            QVERIFY(!list.isChecked(i));
        // Clearing several ticks emits checksChanged once, not once for each item.
        QCOMPARE(checks.count(), 1);
    }

    void adoptedBackgroundSortMatchesAppendAndSort()
    {
        UrlListModel list;
        list.append(QStringList{"http://c.org", "HTTP://B.ORG", "http://a.org"});
        list.setChecked(1, true);
        const UrlListModel::ItemId idOfB = list.idAt(1);
        UrlListModel expected;
        expected.append(list.texts());

        // Appending to and ordering this reordering leaves the list untouched; its rows reach the
        // list only through adopt below.
        UrlListReordering sorted(list);
        const QStringList appended{"http://b.org", "http://d.org", "http://a.org"};
        sorted.append(appended);
        sorted.keepInOrder(sortedURLOrder(sorted.texts(), english()));
        expected.append(appended);
        SortURLList(expected, english());

        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        QSignalSpy checks(&list, &UrlListModel::checksChanged);
        QVERIFY(list.adopt(sorted));
        QCOMPARE(list.texts(), expected.texts());
        QCOMPARE(list.texts().at(1), "HTTP://B.ORG");
        QCOMPARE(list.idAt(1), idOfB);
        QCOMPARE(list.checkedCount(), 0);
        QVERIFY(!list.isChecked(1));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(checks.count(), 1);
        // After an adopt the list is no longer marked as sorted, so the next add sorts the whole
        // list.
        QVERIFY(list.sortedBy().isEmpty());
        // Every identity stays one item's, also for items added afterwards.
        list.append("http://e.org");
        QSet<UrlListModel::ItemId> ids;
        for (int row = 0; row < list.count(); ++row)
            ids.insert(list.idAt(row));
        QCOMPARE(ids.size(), list.count());
    }

    void reorderingOfAChangedListIsRefused_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("item appended") << 0;
        QTest::newRow("item removed") << 1;
        QTest::newRow("list replaced by as many items") << 2;
    }

    void reorderingOfAChangedListIsRefused()
    {
        QFETCH(int, change);
        UrlListModel list;
        list.append(QStringList{"b", "a"});
        UrlListReordering sorted(list);
        // The reordering was taken from two rows. Each change below makes it stale, replaceAll
        // included, even though it keeps the row count at two.
        sorted.keepInOrder({1, 0});
        if (change == 0)
            list.append("c");
        else if (change == 1)
            list.removeRows(0, 1);
        else
            list.replaceAll({"y", "x"});
        const QStringList before = list.texts();
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        // A stale reordering is refused: the texts stay as they were, and no reset is emitted.
        QVERIFY(!list.adopt(sorted));
        QCOMPARE(list.texts(), before);
        QCOMPARE(resets.count(), 0);
    }

    void removesTickedItemsAndFollowsTheSelection()
    {
        UrlListModel list;
        list.append(QStringList{"a", "b", "c", "d", "e"});
        list.setChecked(0, true);
        list.setChecked(2, true);
        int selected = 3;
        // Rows 0 and 2 are removed, and the call answers 2. The selected row 3 ("d") had one
        // removed row above it, row 0, and row 2 also sat above it, so it moves up by two, to row
        // 1.
        QCOMPARE(list.removeChecked(&selected), 2);
        QCOMPARE(list.texts(), (QStringList{"b", "d", "e"}));
        QCOMPARE(selected, 1);

        list.setChecked(1, true);
        selected = 1;
        list.removeChecked(&selected);
        // The selected row was itself removed, so the selection becomes -1.
        QCOMPARE(selected, -1);
        // No ticks are left, so the call without a selection removes nothing and answers 0.
        QCOMPARE(list.removeChecked(), 0);
    }

    void tickMarksGoThroughTheModel()
    {
        UrlListModel list;
        list.append(QStringList{"a", "b"});
        QVERIFY(list.flags(list.index(0)).testFlag(Qt::ItemIsUserCheckable));
        // Ticking through setData with CheckStateRole changes the same count that setChecked does.
        QVERIFY(list.setData(list.index(1), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(list.checkedCount(), 1);
        QCOMPARE(list.data(list.index(1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        list.setAllChecked(true);
        QCOMPARE(list.checkedCount(), 2);
        list.setAllChecked(false);
        QCOMPARE(list.checkedCount(), 0);
    }

private:
    static QLocale english() { return QLocale(QLocale::English, QLocale::UnitedStates); }
};

QUORVANE_TEST_GUILESS_MAIN(TestUrlList)

} // namespace test_urllist

#include "test_urllist.moc"
