// How long the GUI thread stalls while the real windows, on a display, work on a million
// URLs and a million history records read from files on disk. A 1 ms timer runs all
// along; how late it fires is how long the window could not answer, and the processor
// time the GUI thread used in the longest gap between two ticks is the program's own
// part of it. Each run is a fresh process; the figures are the median and the range of
// the runs, for every operation and the first capture after each load. The history's
// start-up load reads a file the system has not cached.
//
// Stalls are counted from the moment the windows are on the screen: before, there is no
// window that could fail to answer. The time it takes to build, show and paint them is
// the start-up time, given apart.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- build-bench/bench/stall_probe [records] [runs]
//
// (with a session bus, as on a desktop: without one the first use of it starts one, which
// the window construction would wait for)
#include "core/HistoryCsv.h"
#include "core/HistoryModel.h"
#include "core/SortURLList.h"
#include "core/UrlListDocument.h"
#include "core/UrlListFile.h"
#include "core/UrlListModel.h"
#include "ui/browser/WebMonitor.h"
#include "ui/history/CaptureHistory.h"
#include "ui/main/Main.h"

#include "FakeServices.h"

#include <QApplication>
#include <QComboBox>
#include <QMap>
#include <QDir>
#include <QProcess>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QAction>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The highest resident size so far.
double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Processor time the calling thread has used, in nanoseconds.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Stalls {
    // The longest lateness of the timer: what the user meets, the machine's load
    // included.
    double wallMs = 0;
    // The most processor time the GUI thread spent between two ticks: the program's own
    // part of a stall, much the same however busy the machine is.
    double cpuMs = 0;
    double doneMs = 0;
};

// The longest lateness of a 1 ms timer while it runs.
class StallProbe {
public:
    StallProbe()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { sample(); });
        m_clock.start();
    }
    // Runs the event loop from `start` until `done` holds.
    Stalls run(const std::function<void()> &start, const std::function<bool()> &done)
    {
        m_worst = 0;
        m_worstCpu = 0;
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuNs();
        const qint64 begin = m_last;
        m_tick.start();
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        check.start(1);
        QTimer::singleShot(0, start);
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        loop.exec();
        sample();
        m_tick.stop();
        return {double(m_worst) / 1e6, double(m_worstCpu) / 1e6, double(m_clock.nsecsElapsed() - begin) / 1e6};
    }

private:
    void sample()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        m_worst = std::max(m_worst, now - m_last - 1'000'000);
        m_worstCpu = std::max(m_worstCpu, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
    qint64 m_lastCpu = 0;
    qint64 m_worstCpu = 0;
};

// One figure line for the parent: operation, longest stall, time to the end.
void report(const char *operation, const Stalls &figures)
{
    std::printf("R\t%s\t%.1f\t%.1f\t%.1f\n", operation, figures.wallMs, figures.cpuMs, figures.doneMs);
    std::fflush(stdout);
}

// A time alone: how long until something was done, with no window to stall meanwhile.
void reportTime(const char *operation, const Stalls &figures)
{
    std::printf("T\t%s\t%.1f\n", operation, figures.doneMs);
    std::fflush(stdout);
}

void note(const char *what, const QString &value)
{
    std::printf("N\t%s\t%s\n", what, qPrintable(value));
    std::fflush(stdout);
}

// Whether the file's pages could be put out of the system's file cache. Only this file:
// emptying the whole cache would also make the program's own libraries, fonts and icons
// come from the disk while it builds and paints its windows, which is not what the
// history's cold read is about.
bool evictFromCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    const auto size = size_t(QFileInfo(path).size());
    bool cached = true;
    if (void *map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0); map != MAP_FAILED) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> resident((size + page - 1) / page);
        cached = ::mincore(map, size, resident.data()) != 0
            || std::any_of(resident.begin(), resident.end(), [](unsigned char in) { return (in & 1) != 0; });
        ::munmap(map, size);
    }
    ::close(fd);
    return !cached;
}

QStringList generatedUrls(int count)
{
    QRandomGenerator random(42);
    QStringList urls;
    urls.reserve(count);
    for (int i = 0; i < count; ++i)
        urls.append(QStringLiteral("https://www.host%1.example.com/path/%2/page%3.html")
                        .arg(random.bounded(5000))
                        .arg(random.bounded(100000))
                        .arg(i));
    return urls;
}

// The second half of the records repeats the first.
HistoryTable generatedHistory(int records)
{
    HistoryTable table({historyHeaderTexts()});
    for (int k = 0; k < records; ++k) {
        const int i = k % std::max(records / 2, 1);
        const QString host = QStringLiteral("www.host%1.example.com").arg(i % 5000);
        table.appendRow({QStringLiteral("13/12/2024"), QStringLiteral("2:%1:%2 PM").arg(i / 60 % 60, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0')),
                         QStringLiteral("https://%1/page/%2?q=a,b").arg(host).arg(i), QStringLiteral("Clipboard"),
                         QStringLiteral("Yes"), host.mid(4), QStringLiteral("10.0.%1.%2").arg(i % 250).arg(i % 200)});
    }
    table.appendRow({});
    return table;
}

// The main window and the history window over fake services, shown offscreen.
struct Program {
    FakeServices fake;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm5> history;

    Program(const QString &listFile, const QString &historyFile, bool loadList, bool loadHistory)
    {
        QFile::copy(listFile, fake.paths.defaultListFile());
        QFile::copy(historyFile, fake.paths.historyFile());
        QFile prefs(fake.paths.preferencesFile());
        prefs.open(QIODevice::WriteOnly);
        prefs.write(QByteArray("[Startup]\r\nLoad default URL list=") + (loadList ? "1" : "0")
                    + "\r\n[Captured History]\r\nLoad at startup=" + (loadHistory ? "1" : "0") + "\r\n");
        prefs.close();
        fake.connectivity.online = false;
    }
    void start()
    {
        form = std::make_unique<TForm1>(fake.services);
        form->FormCreate();
        history = std::make_unique<TForm5>(fake.services, *form);
        form->Form5 = history.get();
        form->CBValidateClipboardURL->setChecked(false);
        form->Showcapture->setChecked(false);
        form->show();
        history->show();
    }
    bool idle() const { return !form->listBusy() && !history->isBusy(); }
    // Both windows shown and painted: a window paints while its exposure is handled.
    bool up() const
    {
        return form->windowHandle() && form->windowHandle()->isExposed() && history->windowHandle()
            && history->windowHandle()->isExposed();
    }
};

// Runs the event loop until `done` holds, starting with `start`; `done` is asked only
// once `start` has run.
Stalls measure(StallProbe &probe, const std::function<void()> &start,
                                  const std::function<bool()> &done)
{
    bool started = false;
    return probe.run(
        [&] {
            start();
            started = true;
        },
        [&] { return started && done(); });
}

void runHistory(const QString &folder)
{
    StallProbe probe;
    Program program(QDir(folder).filePath(QStringLiteral("list.list")), QDir(folder).filePath(QStringLiteral("history.csv")),
                    false, true);
    note("history file cached", evictFromCache(program.fake.paths.historyFile()) ? QStringLiteral("no") : QStringLiteral("yes"));
    const double before = residentMiB();
    reportTime("start-up with the history: windows built, shown and painted",
               measure(probe, [&] { program.start(); }, [&] { return program.up(); }));
    report("start-up history load, to the end", measure(probe, [] {}, [&] { return program.idle(); }));
    note("resident with the history loaded",
         QStringLiteral("%1 MiB (%2 MiB before, peak %3 MiB)")
             .arg(residentMiB(), 0, 'f', 0)
             .arg(before, 0, 'f', 0)
             .arg(peakResidentMiB(), 0, 'f', 0));
    int captured = 0;
    QObject::connect(program.form.get(), &TForm1::captureFinished, [&] { ++captured; });
    report("first capture after loading the history",
           measure(probe, [&] { program.fake.clipboard.copy(QStringLiteral("https://first.example/")); },
                   [&] { return captured == 1; }));
    report("second capture after loading the history",
           measure(probe, [&] { program.fake.clipboard.copy(QStringLiteral("https://second.example/")); },
                   [&] { return captured == 2; }));
    program.history->CBSortHistory->setCurrentIndex(ColURL);
    report("history sort by URL",
           measure(probe, [&] { program.history->cyAdvSpeedButton1->click(); }, [&] { return program.idle(); }));
    const qsizetype messages = program.fake.dialogs.messages.size();
    report("history duplicate removal (half duplicates)",
           measure(probe, [&] { program.history->cyAdvSpeedButton2->click(); },
                   [&] { return program.fake.dialogs.messages.size() > messages; }));
    note("duplicate removal says", program.fake.dialogs.messages.last().text.simplified());
    bool closed = false;
    QObject::connect(program.form.get(), &TForm1::closed, [&] { closed = true; });
    program.form->CBSaveHistory->setChecked(true);
    // The captures changed the list: the close asks whether to save it first.
    program.fake.dialogs.answers.enqueue(Answer::No);
    bool gone = false;
    report("close with \"Save on exiting\", until the save is on disk", measure(probe, [&] {
        program.form->close();
        gone = !program.form->isVisible();
    }, [&] { return closed; }));
    note("window gone at once", gone ? QStringLiteral("yes") : QStringLiteral("no"));
}

void runList(const QString &folder)
{
    StallProbe probe;
    const QString listFile = QDir(folder).filePath(QStringLiteral("list.list"));
    Program program(listFile, QDir(folder).filePath(QStringLiteral("history.csv")), true, false);
    reportTime("start-up with the default list: windows built, shown and painted",
               measure(probe, [&] { program.start(); }, [&] { return program.up(); }));
    report("start-up list load, to the end", measure(probe, [] {}, [&] { return program.idle(); }));
    int captured = 0;
    QObject::connect(program.form.get(), &TForm1::captureFinished, [&] { ++captured; });
    auto capture = [&](const char *operation, const QString &url) {
        const int before = captured;
        report(operation, measure(probe, [&] { program.fake.clipboard.copy(url); }, [&] { return captured > before; }));
    };
    auto load = [&](const char *operation, const QString &file, Answer append) {
        program.fake.dialogs.answers.enqueue(append);
        program.fake.dialogs.fileChoices.enqueue(FileChoice{file, 4});
        report(operation, measure(probe, [&] { program.form->cyLoadList->click(); }, [&] { return program.idle(); }));
    };
    capture("first capture into the list loaded at start-up", QStringLiteral("https://www.host2500.example.com/new"));
    capture("capture of a URL already in it (other letter case)", QStringLiteral("HTTPS://www.host2500.example.com/NEW"));
    load("Load of the list file (overwrite)", listFile, Answer::No);
    capture("first capture after the Load", QStringLiteral("https://www.host1250.example.com/new"));
    load("Load of the list file (append: sorts 2,000,000 URLs)", listFile, Answer::Yes);
    capture("capture after the append", QStringLiteral("https://zzz.example/"));
    load("Load of an unsorted list file (overwrite)", QDir(folder).filePath(QStringLiteral("unsorted.list")), Answer::No);
    capture("capture into it (sorts it first, in the background)", QStringLiteral("https://aaa.example/"));
}

// Both files loaded at start-up: the first capture grows the list and the history.
void runBoth(const QString &folder)
{
    StallProbe probe;
    Program program(QDir(folder).filePath(QStringLiteral("list.list")), QDir(folder).filePath(QStringLiteral("history.csv")),
                    true, true);
    reportTime("start-up with the list and the history: windows built, shown and painted",
               measure(probe, [&] { program.start(); }, [&] { return program.up(); }));
    report("start-up with the list and the history, to the end", measure(probe, [] {}, [&] { return program.idle(); }));
    int captured = 0;
    QObject::connect(program.form.get(), &TForm1::captureFinished, [&] { ++captured; });
    report("first capture with both loaded",
           measure(probe, [&] { program.fake.clipboard.copy(QStringLiteral("https://www.host2500.example.com/new")); },
                   [&] { return captured == 1; }));
}

// The browser list's Open works through the same list document as the main list; the
// main list's Load of the same file is taken in the same run, for comparison.
void runBrowser(const QString &folder)
{
    StallProbe probe;
    const QString listFile = QDir(folder).filePath(QStringLiteral("list.list"));
    Program program(listFile, QDir(folder).filePath(QStringLiteral("history.csv")), false, false);
    program.start();
    TFormNav nav(program.fake.services, *program.form);
    program.form->FormNav = &nav;
    nav.show();
    measure(probe, [] {}, [&] { return program.idle(); });
    program.fake.dialogs.fileChoices.enqueue(FileChoice{listFile, 4});
    report("main Load of the list file into the empty list",
           measure(probe, [&] { program.form->cyLoadList->click(); },
                   [&] { return program.idle() && !program.form->urlList().isEmpty(); }));
    program.fake.dialogs.fileChoices.enqueue(FileChoice{listFile, 3});
    report("browser Open of the list file into the empty list",
           measure(probe, [&] { nav.cyAdvSpeedButton2->click(); },
                   [&] { return !nav.document().isBusy() && !nav.urlList().isEmpty(); }));
    program.fake.dialogs.answers.enqueue(Answer::Yes);
    program.fake.dialogs.fileChoices.enqueue(FileChoice{QDir(folder).filePath(QStringLiteral("unsorted.list")), 3});
    report("browser Open (append, sorts) of an unsorted list file",
           measure(probe, [&] { nav.cyAdvSpeedButton2->click(); }, [&] { return !nav.document().isBusy(); }));
}

struct Figures {
    std::vector<double> stalls;
    std::vector<double> cpu;
    std::vector<double> times;
};

QString spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const double median = values[values.size() / 2];
    auto shown = [](double ms) {
        return ms >= 1000 ? QStringLiteral("%1 s").arg(ms / 1000, 0, 'f', 2) : QStringLiteral("%1 ms").arg(ms, 0, 'f', 0);
    };
    return QStringLiteral("%1 [%2-%3]").arg(shown(median), shown(values.front()), shown(values.back()));
}

} // namespace

int main(int argc, char *argv[])
{
    // The files are made by a process of their own, so that the figures of memory are
    // those of the program alone.
    if (argc == 4 && std::strcmp(argv[1], "--generate") == 0) {
        QCoreApplication generator(argc, argv);
        const int n = std::atoi(argv[3]);
        const QDir folder(QString::fromLocal8Bit(argv[2]));
        // The list as the program saves it: sorted and without duplicates.
        writeListFile(folder.filePath(QStringLiteral("list.list")), sortedURLTexts(generatedUrls(n)));
        writeListFile(folder.filePath(QStringLiteral("unsorted.list")), generatedUrls(n));
        writeHistoryCsv(folder.filePath(QStringLiteral("history.csv")), generatedHistory(n));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0) {
        QApplication app(argc, argv);
        const QString folder = QString::fromLocal8Bit(argv[3]);
        if (std::strcmp(argv[2], "history") == 0)
            runHistory(folder);
        else if (std::strcmp(argv[2], "list") == 0)
            runList(folder);
        else if (std::strcmp(argv[2], "browser") == 0)
            runBrowser(folder);
        else
            runBoth(folder);
        return 0;
    }
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir files;
    const QString listFile = files.filePath(QStringLiteral("list.list"));
    const QString historyFile = files.filePath(QStringLiteral("history.csv"));
    QProcess::execute(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--generate"), files.path(), QString::number(n)});
    std::printf("%d URLs (%lld bytes), %d history records (%lld bytes, half of them repeated), %d runs\n", n,
                QFile(listFile).size(), n, QFile(historyFile).size(), runs);
    std::fflush(stdout);

    QStringList order;
    QMap<QString, Figures> figures;
    QMap<QString, QStringList> notes;
    for (int run = 0; run < runs; ++run) {
        for (const char *set : {"history", "list", "both", "browser"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--run"), QString::fromLatin1(set), files.path()});
            child.waitForFinished(-1);
            for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> fields = line.split('\t');
                if (fields.size() < 3)
                    continue;
                const QString name = QString::fromUtf8(fields[1]);
                if (!figures.contains(name) && !notes.contains(name))
                    order.append(name);
                if (fields[0] == "R" && fields.size() == 5) {
                    figures[name].stalls.push_back(fields[2].toDouble());
                    figures[name].cpu.push_back(fields[3].toDouble());
                    figures[name].times.push_back(fields[4].toDouble());
                } else if (fields[0] == "T") {
                    figures[name].times.push_back(fields[2].toDouble());
                } else if (fields[0] == "N") {
                    notes[name].append(QString::fromUtf8(fields[2]));
                }
            }
        }
    }
    std::printf("\n%-62s %-22s %-22s %s\n", "operation (median [range])", "longest stall",
                "its GUI-thread time", "done in");
    for (const QString &name : order) {
        if (figures.contains(name)) {
            // A start-up time has no stall: no window was up to stall.
            const Figures &f = figures[name];
            std::printf("%-62s %-22s %-22s %s\n", qPrintable(name), f.stalls.empty() ? "-" : qPrintable(spread(f.stalls)),
                        f.cpu.empty() ? "-" : qPrintable(spread(f.cpu)), qPrintable(spread(f.times)));
        } else {
            notes[name].removeDuplicates();
            std::printf("%-62s %s\n", qPrintable(name), qPrintable(notes[name].join(QStringLiteral("; "))));
        }
    }
    return 0;
}
