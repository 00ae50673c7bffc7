/*
 * Tests HistoryRecorder writing into a fresh HistoryModel through a Fixture that pairs it with a
 * fake connectivity service and a fake resolver, installed as the recorder's Lookup callback. The
 * resolver's coroutine can be held behind a Gate, which lets a test keep lookups pending while it
 * changes rows, reloads the table or counts questions asked. The cases check the domain rule and
 * the cells of one record for each origin, validation and connectivity case. They also check date
 * and time text from an injected clock and locale, and that a group call equals one call per link.
 * The last case asks the real lookupIPv4.
 */
#include "core/HistoryModel.h"
#include "core/HistoryRecorder.h"

#include "FakeServices.h"
#include "TestMain.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace test_historyrecorder {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Holds every fake lookup begun while it is set, then releases all of them at once when opened is
// emitted.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// Answers lookups from a table; while `gate` is set, answers wait until it opens.
struct FakeResolver {
    QHash<QString, QString> answers;
    QStringList asked;
    Gate *gate = nullptr;

    // The host is appended before any wait, so asked lists hosts in the order lookups began even
    // while they are held; a host missing from answers yields nullopt.
    static QCoro::Task<std::optional<QString>> answer(FakeResolver *self, QString host)
    {
        self->asked.append(host);
        // With no gate the coroutine finishes without suspending, so a record is complete as soon
        // as the recorder's add call returns.
        if (self->gate)
            co_await qCoro(self->gate, &Gate::opened);
        const auto found = self->answers.constFind(host);
        if (found == self->answers.constEnd())
            co_return std::nullopt;
        co_return *found;
    }
    HistoryRecorder::Lookup lookup()
    {
        // Captures the resolver by pointer; each call starts a new answer coroutine with its own
        // copy of the host.
        return [this](QString host) { return answer(this, std::move(host)); };
    }
};

// Members are built in declaration order, so history and connectivity exist before recorder is
// given them.
struct Fixture {
    FakeConnectivity connectivity;
    HistoryModel history;
    HistoryRecorder recorder{history, connectivity};
    FakeResolver resolver;
    Fixture() { recorder.setLookup(resolver.lookup()); }
    // The record in row `r`, from "URL" on.
    QStringList record(int r) const
    {
        // Starting at ColURL skips the date and time cells, which depend on the clock.
        const HistoryRow &cells = history.row(r);
        return QStringList(cells.begin() + ColURL, cells.end());
    }
};

} // namespace

class TestHistoryRecorder : public QObject {
    Q_OBJECT
private slots:
    // As these cases expect, historyDomain drops a leading lower-case "www" together with
    // everything up to and including the first dot after it, so "wwwexample.com" keeps only "com"
    // and a bare "www" becomes empty; shorter or differently cased hosts stay as they are.
    void domain_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("domain");
        QTest::newRow("www label dropped") << "www.example.com" << "example.com";
        QTest::newRow("begins with www") << "www2.example.org" << "example.org";
        QTest::newRow("www glued to the name") << "wwwexample.com" << "com";
        QTest::newRow("letter case counts") << "WWW.Example.com" << "WWW.Example.com";
        QTest::newRow("no www") << "example.com" << "example.com";
        QTest::newRow("www without a dot") << "www" << "";
        QTest::newRow("shorter than www") << "ww" << "ww";
        QTest::newRow("empty") << "" << "";
    }
    void domain()
    {
        QFETCH(QString, host);
        QFETCH(QString, domain);
        QCOMPARE(historyDomain(host), domain);
    }

    void records_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("browser");
        QTest::addColumn<bool>("validate");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QStringList>("record");
        QTest::addColumn<QStringList>("asked");
        const QString clip = "Clipboard", web = "Browser";
        QTest::newRow("clipboard, validation on")
            << "http://www.example.com/a" << false << true << true
            << QStringList{"http://www.example.com/a", clip, "Yes", "example.com", "93.184.216.34"}
            << QStringList{"www.example.com"};
        QTest::newRow("clipboard, validation off")
            << "https://www.example.com:8443/" << false << false << true
            << QStringList{"https://www.example.com:8443/", clip, "No", "example.com", "93.184.216.34"}
            << QStringList{"www.example.com"};
        // Without a scheme the domain cell is empty, yet the empty name is still sent to the
        // resolver.
        QTest::newRow("clipboard without scheme asks for the empty name")
            << "www.example.com/path" << false << true << true
            << QStringList{"www.example.com/path", clip, "Yes", "", "Unresolved."} << QStringList{""};
        QTest::newRow("unknown host, online") << "http://nowhere.invalid/" << false << true << true
                                              << QStringList{"http://nowhere.invalid/", clip, "Yes", "nowhere.invalid", "Unresolved."}
                                              << QStringList{"nowhere.invalid"};
        // Offline the lookup is still asked, but the IP cell reads "No Internet" instead of
        // "Unresolved.".
        QTest::newRow("unknown host, offline") << "http://nowhere.invalid/" << false << false << false
                                               << QStringList{"http://nowhere.invalid/", clip, "No", "nowhere.invalid", "No Internet"}
                                               << QStringList{"nowhere.invalid"};
        // Localhost is recognised whatever its letter case and filled in without a lookup, while
        // the domain keeps the case as typed.
        QTest::newRow("localhost in any case, no lookup")
            << "http://LocalHost:8080/x" << false << true << true
            << QStringList{"http://LocalHost:8080/x", clip, "Yes", "LocalHost", "127.0.0.1"} << QStringList{};
        QTest::newRow("dotted IPv4, no lookup") << "http://10.1.2.3/x" << false << true << true
                                                << QStringList{"http://10.1.2.3/x", clip, "Yes", "10.1.2.3", "10.1.2.3"}
                                                << QStringList{};
        // A part above 255 is not taken as an address, so the text goes to the resolver.
        QTest::newRow("not quite IPv4 is looked up") << "http://10.1.2.300/" << false << true << true
                                                     << QStringList{"http://10.1.2.300/", clip, "Yes", "10.1.2.300", "Unresolved."}
                                                     << QStringList{"10.1.2.300"};
        QTest::newRow("browser link") << "http://www.example.com/" << true << false << true
                                      << QStringList{"http://www.example.com/", web, "No", "example.com", "93.184.216.34"}
                                      << QStringList{"www.example.com"};
        // For a browser capture, a mailto link and a link to the bare host "www" are both marked
        // N/A in every checked cell and cause no lookup, even with validation on.
        QTest::newRow("browser mail link") << "mailto:someone@example.com" << true << true << true
                                           << QStringList{"mailto:someone@example.com", web, "N/A", "N/A", "N/A"}
                                           << QStringList{};
        QTest::newRow("browser link to host www") << "http://www/page" << true << true << true
                                                  << QStringList{"http://www/page", web, "N/A", "N/A", "N/A"}
                                                  << QStringList{};
    }
    void records()
    {
        QFETCH(QString, url);
        QFETCH(bool, browser);
        QFETCH(bool, validate);
        QFETCH(bool, online);
        QFETCH(QStringList, record);
        QFETCH(QStringList, asked);
        Fixture f;
        f.connectivity.online = online;
        f.resolver.answers.insert("www.example.com", "93.184.216.34");
        // Count 3 after one record is the header row, the record, and a trailing empty row.
        f.recorder.AddHistoryRecord(url, browser ? CaptureOrigin::Browser : CaptureOrigin::Clipboard, validate);
        QCOMPARE(f.history.count(), 3);
        QCOMPARE(f.record(1), record);
        QCOMPARE(f.resolver.asked, asked);
        QVERIFY(f.history.row(2) == HistoryRow{});
        // The same URL again is a second record.
        f.recorder.AddHistoryRecord(url, browser ? CaptureOrigin::Browser : CaptureOrigin::Clipboard, validate);
        QCOMPARE(f.history.count(), 4);
        QCOMPARE(f.record(2), record);
    }

    // Each record reads the clock twice, once for the date and once for the time: the first
    // reading is a millisecond before midnight and the second at midnight, so the date comes from
    // the first and the time from the second.
    void datesAndTimesComeFromTwoClockReadings()
    {
        Fixture f;
        QList<QDateTime> readings{QDateTime(QDate(2024, 12, 13), QTime(23, 59, 59, 999)),
                                  QDateTime(QDate(2024, 12, 14), QTime(0, 0, 0))};
        f.recorder.setClock([&] { return readings.takeFirst(); });
        f.recorder.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // The time format must carry no time-zone field, or the expected text below would not
        // hold.
        QVERIFY(!f.recorder.timeFormat().contains(u't'));
        f.recorder.AddHistoryRecord("http://10.0.0.1/", CaptureOrigin::Clipboard, true);
        QCOMPARE(f.history.cell(1, ColDate), QStringLiteral("12/13/24"));
        // Some locale data put a narrow no-break space before AM.
        QCOMPARE(QString(f.history.cell(1, ColTime)).replace(u'\u202f', u' '), QStringLiteral("12:00:00 AM"));

        // takeFirst consumed both readings, so the list is refilled for the next record.
        readings = {QDateTime(QDate(2024, 12, 13), QTime(14, 5, 9)), QDateTime(QDate(2024, 12, 13), QTime(14, 5, 9))};
        // A locale set later applies to the next record: the UK gives day-first dates with
        // four-digit years and 24-hour times.
        f.recorder.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        f.recorder.AddHistoryRecord("http://10.0.0.1/", CaptureOrigin::Clipboard, true);
        QCOMPARE(f.history.cell(2, ColDate), QStringLiteral("13/12/2024"));
        QCOMPARE(f.history.cell(2, ColTime), QStringLiteral("14:05:09"));
    }

    // A group of links gets the records that one call for each would make, in order,
    // each lookup filling its own row; after a loaded last row that holds text.
    void aGroupIsRecordedAsOneByOne()
    {
        const QStringList urls{"http://www.example.com/", "mailto:someone@example.com", "http://www/page",
                               "http://LocalHost:8080/x", "http://10.1.2.3/x", "http://nowhere.invalid/",
                               "http://WWW.example.com/again"};
        // Both fixtures start from the same loaded header and record, so rows compare one for one.
        const HistoryRow loaded{"d", "t", "http://loaded.org/", "Clipboard", "Yes", "loaded.org", "1.2.3.4"};
        Fixture single, group;
        for (Fixture *f : {&single, &group}) {
            f->resolver.answers.insert("www.example.com", "93.184.216.34");
            // A fixed clock keeps the date and time cells of both fixtures equal.
            f->recorder.setClock([] { return QDateTime(QDate(2024, 12, 13), QTime(14, 5, 9)); });
            f->history.loadLines({historyHeaderTexts(), loaded});
        }
        for (const QString &url : urls)
            single.recorder.AddHistoryRecord(url, CaptureOrigin::Browser, true);
        group.recorder.AddHistoryRecords(urls, CaptureOrigin::Browser, true);
        // An empty group adds nothing, which the count below confirms: header, loaded row, seven
        // new records, empty row.
        group.recorder.AddHistoryRecords({}, CaptureOrigin::Browser, true);
        QCOMPARE(group.history.count(), 2 + urls.size() + 1);
        for (int r = 0; r < single.history.count(); ++r) {
            const HistoryRow a = single.history.row(r), b = group.history.row(r);
            QCOMPARE(QStringList(b.begin(), b.end()), QStringList(a.begin(), a.end()));
        }
        QCOMPARE(group.resolver.asked, single.resolver.asked);
        // Row 2 is the first new record, right after the loaded one.
        QCOMPARE(group.record(2), (QStringList{"http://www.example.com/", "Browser", "Yes", "example.com", "93.184.216.34"}));
    }

    // A host that a page links many times: its one answer reaches every record, and the
    // lookups settle once all have it.
    void oneAnswerFillsEveryRecordOfItsHost()
    {
        Fixture f;
        Gate gate;
        f.resolver.gate = &gate;
        f.resolver.answers.insert("a.org", "1.1.1.1");
        QStringList urls;
        // Twenty thousand links to one host: the resolver is asked once and its one answer must be
        // written to every row; the long timeout allows for that many rows.
        for (int i = 0; i < 20000; ++i)
            urls.append(QStringLiteral("http://a.org/%1").arg(i));
        f.recorder.AddHistoryRecords(urls, CaptureOrigin::Browser, true);
        QCOMPARE(f.resolver.asked, QStringList{"a.org"});
        // The spy exists before the gate opens so the settle signal cannot be missed.
        QSignalSpy settled(&f.recorder, &HistoryRecorder::lookupsSettled);
        emit gate.opened();
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 30000);
        QCOMPARE(f.recorder.pendingLookups(), 0);
        for (int row = 1; row <= urls.size(); ++row)
            QCOMPARE(f.history.cell(row, ColIP), QStringLiteral("1.1.1.1"));
    }

    // Pending lookups follow their records, not row numbers: after a move, a removal and an edit,
    // each answer lands only on its own record, and a cell edited meanwhile is kept.
    void pendingRecordsStayWholeWhileRowsChange()
    {
        Fixture f;
        Gate gate;
        f.resolver.gate = &gate;
        f.resolver.answers.insert("a.org", "1.1.1.1");
        f.recorder.AddHistoryRecord("http://a.org/1", CaptureOrigin::Clipboard, true); // row 1
        f.recorder.AddHistoryRecord("http://A.ORG/2", CaptureOrigin::Clipboard, true); // row 2
        f.recorder.AddHistoryRecord("http://b.org/3", CaptureOrigin::Clipboard, true); // row 3
        f.recorder.AddHistoryRecord("http://b.org/4", CaptureOrigin::Clipboard, true); // row 4
        // One lookup per host in flight, whatever the letter case.
        QCOMPARE(f.resolver.asked, (QStringList{"a.org", "b.org"}));
        QCOMPARE(f.recorder.pendingLookups(), 2);
        QCOMPARE(f.history.count(), 6);

        // Moves row 3 (b.org/3) to row 1, leaving a.org/1, A.ORG/2 and b.org/4 in rows 2 to 4;
        // removing row 3 then drops A.ORG/2 and puts b.org/4 at row 3.
        QVERIFY(f.history.moveRows({}, 3, 1, {}, 1)); // b.org/3 first
        QVERIFY(f.history.removeRows(3, 1));          // A.ORG/2 goes
        f.history.setCell(3, ColIP, QStringLiteral("typed")); // b.org/4 edited
        QSignalSpy settled(&f.recorder, &HistoryRecorder::lookupsSettled);
        emit gate.opened();
        QVERIFY(settled.wait(5000));
        // Header, three records and the empty row.
        QCOMPARE(f.history.count(), 5);
        QCOMPARE(f.record(1), (QStringList{"http://b.org/3", "Clipboard", "Yes", "b.org", "Unresolved."}));
        QCOMPARE(f.record(2), (QStringList{"http://a.org/1", "Clipboard", "Yes", "a.org", "1.1.1.1"}));
        QCOMPARE(f.record(3), (QStringList{"http://b.org/4", "Clipboard", "Yes", "b.org", "typed"}));
        QVERIFY(f.history.row(4) == HistoryRow{});

        // A table replaced while a lookup runs drops the record; no loaded row is touched.
        f.recorder.AddHistoryRecord("http://c.org/", CaptureOrigin::Clipboard, true);
        HistoryRow loaded{"d", "t", "http://c.org/", "Clipboard", "Yes", "c.org", ""};
        // loadLines replaces every row, so the pending c.org record is gone and its unanswered
        // lookup must not write "Unresolved." into the loaded row with the same URL.
        f.history.loadLines({historyHeaderTexts(), loaded, HistoryRow{}});
        emit gate.opened();
        QVERIFY(settled.wait(5000));
        QVERIFY(f.history.row(1) == loaded);
        QCOMPARE(f.recorder.pendingLookups(), 0);
    }

    // These cases use the system resolver: a name under the reserved "invalid" domain and the
    // empty name give no answer, compared here as empty text through value_or.
    void systemResolver_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("ip");
        QTest::newRow("localhost") << "localhost" << "127.0.0.1";
        QTest::newRow("reserved name that never resolves") << "nowhere.invalid" << "";
        QTest::newRow("empty name") << "" << "";
    }
    void systemResolver()
    {
        QFETCH(QString, host);
        QFETCH(QString, ip);
        // waitFor drives the coroutine to completion from this synchronous slot.
        const std::optional<QString> answer = QCoro::waitFor(lookupIPv4(host));
        QCOMPARE(answer.value_or(QString()), ip);
    }
};

// No GUI is needed, but signal waits and coroutines need an event loop.
QUORVANE_TEST_GUILESS_MAIN(TestHistoryRecorder)

} // namespace test_historyrecorder

#include "test_historyrecorder.moc"
