// How long the GUI thread stalls while the real windows work on a million URLs and a
// million history records. A 1 ms timer runs all along; how late it fires is how long
// the window could not answer. Prints the longest stall per operation.
//
//   QT_QPA_PLATFORM=offscreen build/bench/stall_probe [records] [browser]
// With "browser", only the browser list's figures are taken.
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
#include <QDir>
#include <QProcess>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QAction>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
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
    // Runs the event loop from `start` until `done` holds; answers the longest stall
    // in milliseconds and the whole time taken.
    std::pair<double, double> run(const std::function<void()> &start, const std::function<bool()> &done)
    {
        m_worst = 0;
        m_last = m_clock.nsecsElapsed();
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
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        sample();
        m_tick.stop();
        return {double(m_worst) / 1e6, double(m_clock.nsecsElapsed() - begin) / 1e6};
    }

private:
    void sample()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_worst = std::max(m_worst, now - m_last - 1'000'000);
        m_last = now;
    }
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

void report(const char *operation, std::pair<double, double> figures)
{
    std::printf("%-58s longest stall %8.1f ms   done in %8.1f ms\n", operation, figures.first, figures.second);
    std::fflush(stdout);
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

HistoryTable generatedHistory(int records)
{
    HistoryTable table({historyHeaderTexts()});
    for (int i = 0; i < records; ++i) {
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
};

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
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    QTemporaryDir files;
    const QString listFile = files.filePath(QStringLiteral("list.list"));
    const QString historyFile = files.filePath(QStringLiteral("history.csv"));
    QProcess::execute(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--generate"), files.path(), QString::number(n)});
    std::printf("%d URLs (%lld bytes), %d history records (%lld bytes)\n", n, QFile(listFile).size(), n,
                QFile(historyFile).size());
    StallProbe probe;
    const bool browserOnly = argc > 2 && std::strcmp(argv[2], "browser") == 0;

    if (!browserOnly) {
        Program program(listFile, historyFile, false, true);
        const double before = residentMiB();
        report("start-up with the history (windows up, load running)",
               probe.run([&] { program.start(); }, [&] { return true; }));
        report("start-up history load to the end", probe.run([] {}, [&] { return program.idle(); }));
        std::printf("%-58s %8.1f MiB (%.1f MiB before, peak %.1f MiB)\n", "resident with the history loaded",
                    residentMiB(), before, peakResidentMiB());
        int captured = 0;
        QObject::connect(program.form.get(), &TForm1::captureFinished, [&] { ++captured; });
        report("first capture after loading the history",
               probe.run([&] { program.fake.clipboard.copy(QStringLiteral("https://first.example/")); },
                         [&] { return captured == 1; }));
        report("second capture after loading the history",
               probe.run([&] { program.fake.clipboard.copy(QStringLiteral("https://second.example/")); },
                         [&] { return captured == 2; }));
        bool closed = false;
        QObject::connect(program.form.get(), &TForm1::closed, [&] { closed = true; });
        program.form->CBSaveHistory->setChecked(true);
        bool gone = false;
        report("close with \"Save on exiting\" (until the save is on disk)",
               probe.run([&] { program.form->close(); gone = !program.form->isVisible(); }, [&] { return closed; }));
        std::printf("%-58s %s\n", "window gone at once", gone ? "yes" : "no");
    }
    if (!browserOnly) {
        Program program(listFile, historyFile, true, false);
        report("start-up with the default list (windows up, load running)",
               probe.run([&] { program.start(); }, [&] { return true; }));
        report("start-up list load to the end", probe.run([] {}, [&] { return program.idle(); }));
        int captured = 0;
        QObject::connect(program.form.get(), &TForm1::captureFinished, [&] { ++captured; });
        report("capture into the sorted list",
               probe.run([&] { program.fake.clipboard.copy(QStringLiteral("https://www.host2500.example.com/new")); },
                         [&] { return captured == 1; }));
        report("capture of a duplicate",
               probe.run([&] { program.fake.clipboard.copy(QStringLiteral("HTTPS://www.host2500.example.com/NEW")); },
                         [&] { return captured == 2; }));
        program.fake.dialogs.answers.enqueue(Answer::No);
        program.fake.dialogs.fileChoices.enqueue(FileChoice{listFile, 4});
        report("Load (overwrite) of the list file",
               probe.run([&] { program.form->cyLoadList->click(); }, [&] { return program.idle(); }));
        program.fake.dialogs.answers.enqueue(Answer::Yes);
        program.fake.dialogs.fileChoices.enqueue(FileChoice{listFile, 4});
        report("Load (append, sorts) of the list file",
               probe.run([&] { program.form->cyLoadList->click(); }, [&] { return program.idle(); }));
        report("capture after the append",
               probe.run([&] { program.fake.clipboard.copy(QStringLiteral("https://zzz.example/")); },
                         [&] { return captured == 3; }));
        program.fake.dialogs.answers.enqueue(Answer::No);
        program.fake.dialogs.fileChoices.enqueue(FileChoice{files.filePath(QStringLiteral("unsorted.list")), 4});
        report("Load (overwrite) of an unsorted list file",
               probe.run([&] { program.form->cyLoadList->click(); }, [&] { return program.idle(); }));
        report("capture into it (sorts it first)",
               probe.run([&] { program.fake.clipboard.copy(QStringLiteral("https://aaa.example/")); },
                         [&] { return captured == 4; }));
    }
    {
        // The browser list's Open works through the same list document as the main list.
        Program program(listFile, historyFile, false, false);
        program.start();
        TFormNav nav(program.fake.services, *program.form);
        program.form->FormNav = &nav;
        nav.show();
        probe.run([] {}, [&] { return program.idle(); });
        // The main list's Load of the same file, for comparison under the same load.
        program.fake.dialogs.fileChoices.enqueue(FileChoice{listFile, 4});
        report("main Load of the list file into the empty list",
               probe.run([&] { program.form->cyLoadList->click(); },
                         [&] { return program.idle() && !program.form->urlList().isEmpty(); }));
        const auto opened = [&] { return !nav.document().isBusy() && !nav.urlList().isEmpty(); };
        program.fake.dialogs.fileChoices.enqueue(FileChoice{listFile, 3});
        report("browser Open of the list file into the empty list",
               probe.run([&] { nav.cyAdvSpeedButton2->click(); }, opened));
        program.fake.dialogs.answers.enqueue(Answer::Yes);
        program.fake.dialogs.fileChoices.enqueue(FileChoice{files.filePath(QStringLiteral("unsorted.list")), 3});
        report("browser Open (append, sorts) of an unsorted list file",
               probe.run([&] { nav.cyAdvSpeedButton2->click(); }, [&] { return !nav.document().isBusy(); }));
        std::printf("%-58s %d\n", "browser list items after the append", int(nav.urlList().count()));
    }
    return 0;
}
