/*
 * Drives the browser preferences window, TForm3, against fake services and FakeDrives whose
 * volumes are temporary folders, and checks the drive usage grid it fills in TForm4. The Fixture
 * creates the window the way start-up does, picks files through a queued file choice and saves
 * preferences like the main window. Calling start() again replaces the window, so one fixture can
 * act out a restart after the program has moved to another volume. The tests cover defaults, a
 * picked browser stored relative to its volume and found again under the program's root, reload
 * and reset, the drive picture per volume type, the test button, and the usage grid with a volume
 * that never answers.
 */
#include "core/PreferencesFile.h"
#include "platform/linux/LinuxDrives.h"
#include "ui/dialogs/FixedDriveInfo.h"
#include "ui/dialogs/SetBrowser.h"

#include "FakeDrives.h"
#include "FakeServices.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace test_setbrowser {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Expected warning for a remembered browser that cannot be found, naming it by name; the text ends
// by saying defaults were loaded.
QString missingText(const QString &name)
{
    return QStringLiteral("Quorvane - Browser Preferences\r\n") + name
        + QStringLiteral(" does not exist in its path anymore.\r\n\r\nPossible cause:\r\n"
                         "1. The file or its path has been deleted, renamed, corrupted.\r\n"
                         "2. The file or its path has been moved to another folder.\r\n\r\n"
                         "Default options loaded.");
}

// The program's folder and its preferences file, volumes as temporary folders, and the
// browser choice window over them.
struct Fixture {
    FakeServices fake;
    FakeDrives drives;
    // Owned by the fixture and handed to every window as its Form4, so it outlives a restart.
    TForm4 form4;
    // Replaced by each start(), which destroys the previous window.
    std::unique_ptr<TForm3> form;

    Fixture()
    {
        // The program runs from home; a removable volume named stick is added for picked browsers.
        drives.programRoot = folder(QStringLiteral("home"));
        addVolume(QStringLiteral("stick"), DriveType::Removable);
    }
    QString folder(const QString &name) const
    {
        const QString path = fake.folder.filePath(name);
        // Creates the folder if needed and returns its path whether or not it already existed.
        QDir().mkpath(path);
        return path;
    }
    QString addVolume(const QString &name, DriveType type)
    {
        const QString root = folder(name);
        drives.volumeList.append({root, root, type});
        return root;
    }
    // A program file at `path`, with its folders.
    static QString makeFile(const QString &path)
    {
        // Stops the whole run if the folder or file cannot be made, since every later check
        // depends on it; the file gets only a shell header and no execute bit.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !writeBytes(path, "#!/bin/sh\n"))
            qFatal("cannot make the program file");
        return path;
    }
    [[nodiscard]] bool writeIni(const QByteArray &navigation) const
    {
        // Overwrites the whole preferences file with just a [Navigation] section, with CRLF line
        // ends.
        return writeBytes(fake.paths.preferencesFile(), "[Navigation]\r\n" + navigation);
    }
    // The window as created at start-up.
    TForm3 &start()
    {
        form = std::make_unique<TForm3>(fake.services, drives);
        // Form4 is set right after construction, matching start-up, so any later drive usage fills
        // the fixture's grid.
        form->Form4 = &form4;
        return *form;
    }
    void pick(const QString &path)
    {
        // Queued before the click because the open button asks the fake dialogs for a file
        // straight away.
        fake.dialogs.fileChoices.enqueue(FileChoice{path, 1});
        form->cyBrowserPathOpen->click();
    }
    // What the main window's save writes.
    void save() const
    {
        // Loads the existing file first so other sections survive, then writes only the window's
        // navigation preferences and saves.
        PreferencesFile ini(fake.paths.preferencesFile());
        ini.load();
        form->navigationPreferences().write(ini);
        QVERIFY(ini.save());
    }
};

// The state after no choice or a fallback: the path fields read System default, the choice flag is
// off in both the window and the shared browser choice, Set browser is disabled, Remember is
// unchecked and the fixed-drive picture shows. The label differs by path: System default at first
// start, System Default after a reset or a missing-browser fallback.
void verifySystemDefault(const Fixture &f, const QString &label)
{
    QCOMPARE(f.form->Edit1->text(), QStringLiteral("System default"));
    QCOMPARE(f.form->LabelEXE->text(), label);
    QCOMPARE(f.form->RelPath, QStringLiteral("System default"));
    QCOMPARE(f.form->RelBrowser, QStringLiteral("System default"));
    QVERIFY(!f.form->RelTest);
    QVERIFY(!f.fake.browserChoice.RelTest);
    QVERIFY(!f.form->cySetBrowser->isEnabled());
    QVERIFY(!f.form->CBRememberBrowser->isChecked());
    QCOMPARE(f.form->shownDrivePicture(), f.form->ImageHDD);
}

} // namespace

class TestSetBrowser : public QObject {
    Q_OBJECT
private slots:
    // Without a preferences file nothing is asked, the test URL is the built-in one, and Reload is
    // disabled because there is nothing to read.
    void firstStartWithoutPreferences()
    {
        Fixture f;
        TForm3 &form = f.start();
        verifySystemDefault(f, QStringLiteral("System default"));
        QCOMPARE(form.Edit2->text(), kBuiltInTestURL);
        QVERIFY(!form.cyReloadOptions->isEnabled());
        QVERIFY(f.fake.dialogs.messages.isEmpty());
        QCOMPARE(form.windowTitle(), QStringLiteral("Set Quorvane default internet browser"));
    }

    void aPickedBrowserFollowsTheProgramToAnotherVolume_data()
    {
        // relPath is the folder below the stick's root, with a trailing slash, or empty for the
        // root itself; presentThere decides whether that relative path exists under the new
        // program root.
        QTest::addColumn<QString>("relPath");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("presentThere");
        QTest::newRow("remembered, present") << "Apps/Web/" << true << true;
        QTest::newRow("remembered, in the root") << "" << true << true;
        QTest::newRow("remembered, absent") << "Apps/Web/" << true << false;
        QTest::newRow("not remembered") << "Apps/Web/" << false << true;
    }
    void aPickedBrowserFollowsTheProgramToAnotherVolume()
    {
        QFETCH(QString, relPath);
        QFETCH(bool, remember);
        QFETCH(bool, presentThere);
        Fixture f;
        TForm3 &form = f.start();
        // Example: relPath Apps/Web/ gives stick/Apps/Web/browser, which is stored as RelPath
        // Apps/Web/ and RelBrowser browser.
        const QString picked = Fixture::makeFile(f.folder(QStringLiteral("stick")) + u'/' + relPath + QStringLiteral("browser"));

        f.pick(picked);
        // The file dialog must be asked for executables only.
        QVERIFY(f.fake.dialogs.fileRequests.constLast().executablesOnly);
        QCOMPARE(form.Edit1->text(), picked);
        QCOMPARE(form.RelPath, relPath);
        QCOMPARE(form.RelBrowser, QStringLiteral("browser"));
        QVERIFY(form.RelTest);
        QCOMPARE(f.fake.browserChoice.browserPath, picked);
        QVERIFY(form.cySetBrowser->isEnabled());
        // The stick was added as Removable, hence the USB picture.
        QCOMPARE(form.shownDrivePicture(), form.ImageUSB);
        // In use at once; "Set browser" names it.
        QCOMPARE(form.LabelEXE->text(), QStringLiteral("System default"));
        form.cySetBrowser->click();
        QCOMPARE(form.LabelEXE->text(), QStringLiteral("browser"));
        form.CBRememberBrowser->setChecked(remember);
        form.Edit2->setText(QStringLiteral("https://example.org/test"));
        // Stores the choice, the Remember box and a custom test URL in the preferences file, as
        // the main window would.
        f.save();

        // The program now runs from another volume.
        f.drives.programRoot = f.folder(QStringLiteral("moved"));
        // The stored relative path is now resolved under moved: Apps/Web/ becomes
        // moved/Apps/Web/browser.
        const QString there = f.drives.programRoot + u'/' + relPath + QStringLiteral("browser");
        if (presentThere)
            Fixture::makeFile(there);
        f.start();

        // Only a remembered choice whose file exists under the new root is restored, and with it
        // the saved test URL.
        if (remember && presentThere) {
            QCOMPARE(f.form->Edit1->text(), there);
            QCOMPARE(f.form->LabelEXE->text(), QStringLiteral("browser"));
            QVERIFY(f.form->RelTest);
            QCOMPARE(f.fake.browserChoice.browserPath, there);
            QVERIFY(f.form->CBRememberBrowser->isChecked());
            QCOMPARE(f.form->Edit2->text(), QStringLiteral("https://example.org/test"));
            QVERIFY(f.fake.dialogs.messages.isEmpty());
        } else {
            // A remembered but absent browser warns with its name, while a choice that was not
            // remembered falls back without a message; both end at the defaults, built-in test URL
            // included.
            QCOMPARE(f.fake.dialogs.texts(),
                     remember ? QStringList{missingText(QStringLiteral("browser"))} : QStringList{});
            verifySystemDefault(f, QStringLiteral("System Default"));
            QCOMPARE(f.form->Edit2->text(), kBuiltInTestURL);
        }
        // Reload stays enabled in every row because save() left a preferences file.
        QVERIFY(f.form->cyReloadOptions->isEnabled());
    }

    // A remembered System default name is handled like any missing program file: a warning naming
    // it, then the defaults.
    void rememberedSystemDefaultIsReportedMissingAndReset()
    {
        Fixture f;
        QVERIFY(f.writeIni("Remember browser choice=1\r\nBrowser in use EXE name=System default\r\nRelative Test=0\r\n"));
        f.start();
        QCOMPARE(f.fake.dialogs.texts(), QStringList{missingText(QStringLiteral("System default"))});
        QCOMPARE(f.fake.dialogs.messages.constFirst().kind, MessageKind::Warning);
        verifySystemDefault(f, QStringLiteral("System Default"));
    }

    void reloadReadsTheFileAgainAndResetForgetsTheChoice()
    {
        Fixture f;
        // Any existing preferences file enables Reload, even one that remembers nothing.
        QVERIFY(f.writeIni("Remember browser choice=0\r\n"));
        TForm3 &form = f.start();
        QVERIFY(form.cyReloadOptions->isEnabled());
        // Relative Browser Path bin/ is resolved under the program root, home, giving
        // home/bin/browser.
        Fixture::makeFile(f.drives.programRoot + QStringLiteral("/bin/browser"));
        QVERIFY(f.writeIni("Remember browser choice=1\r\nRelative Test=1\r\nRelative Browser Path=bin/\r\n"
                           "Relative Browser EXE name=browser\r\nBrowser in use EXE name=browser\r\n"
                           "Test URL=https://example.org/t\r\n"));
        form.cyReloadOptions->click();
        QCOMPARE(form.Edit1->text(), f.drives.programRoot + QStringLiteral("/bin/browser"));
        QCOMPARE(form.LabelEXE->text(), QStringLiteral("browser"));
        QCOMPARE(form.Edit2->text(), QStringLiteral("https://example.org/t"));
        QVERIFY(form.RelTest);

        // A file removed since: nothing changes but the button.
        QVERIFY(QFile::remove(f.fake.paths.preferencesFile()));
        form.cyReloadOptions->click();
        QVERIFY(!form.cyReloadOptions->isEnabled());
        QVERIFY(form.RelTest);
        QCOMPARE(form.Edit2->text(), QStringLiteral("https://example.org/t"));

        // Reset needs no file and asks nothing; it restores every default, including the built-in
        // test URL.
        form.cyResetOptions->click();
        verifySystemDefault(f, QStringLiteral("System Default"));
        QCOMPARE(form.Edit2->text(), kBuiltInTestURL);
        QVERIFY(f.fake.dialogs.messages.isEmpty());
    }

    // The file is checked again when Set browser is clicked, not only when picked: deleting it in
    // between brings the warning named after the file, web, and then the defaults.
    void setBrowserWithAFileThatHasGoneFallsBack()
    {
        Fixture f;
        TForm3 &form = f.start();
        const QString picked = Fixture::makeFile(f.folder(QStringLiteral("stick")) + QStringLiteral("/b/web"));
        f.pick(picked);
        form.CBRememberBrowser->setChecked(true);
        QVERIFY(QFile::remove(picked));
        form.cySetBrowser->click();
        QCOMPARE(f.fake.dialogs.texts(), QStringList{missingText(QStringLiteral("web"))});
        verifySystemDefault(f, QStringLiteral("System Default"));
    }

    void theDrivePictureFollowsThePickedProgram_data()
    {
        // Each volume type has its own picture widget, identified here by its object name.
        QTest::addColumn<DriveType>("type");
        QTest::addColumn<QString>("picture");
        QTest::newRow("unknown") << DriveType::Unknown << "ImageUNK";
        QTest::newRow("no root") << DriveType::NoRoot << "ImageNOR";
        QTest::newRow("removable") << DriveType::Removable << "ImageUSB";
        QTest::newRow("fixed") << DriveType::Fixed << "ImageHDD";
        QTest::newRow("remote") << DriveType::Remote << "ImageREM";
        QTest::newRow("optical") << DriveType::Optical << "ImageOPT";
        QTest::newRow("RAM disk") << DriveType::RamDisk << "ImageRAM";
    }
    void theDrivePictureFollowsThePickedProgram()
    {
        QFETCH(DriveType, type);
        QFETCH(QString, picture);
        Fixture f;
        // The new volume sits beside the stick; picking a file on it must show that volume's
        // picture.
        const QString root = f.addVolume(QStringLiteral("volume"), type);
        TForm3 &form = f.start();
        f.pick(Fixture::makeFile(root + QStringLiteral("/browser")));
        QCOMPARE(form.shownDrivePicture()->objectName(), picture);
    }

    void theTestButtonOpensTheTestURLWithTheCurrentChoice_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("chosen");
        // launchWorks false makes the fake launcher fail; the row still records one start but also
        // shows the failure message.
        QTest::addColumn<bool>("launchWorks");
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("started");
        QTest::addColumn<QStringList>("shown");
        const QString offline = QStringLiteral("Internet is not connected. Proceed anyway?");
        const QString failed = QStringLiteral(
            "Oops. Something is going wrong here.There is a serious problem with this PC executing the selected file.\r\n"
            "Please check the input path of your new browser. You might also have a security software blocking\r\n"
            "the process in the background with a selected infected browser. You might have no enough privilege \r\n"
            "to run your chosen browser.");
        QTest::newRow("system default") << true << Answer::OK << false << true << 1 << 0 << QStringList{};
        QTest::newRow("offline, No") << false << Answer::No << true << true << 0 << 0 << QStringList{offline};
        QTest::newRow("offline, Yes") << false << Answer::Yes << false << true << 1 << 0 << QStringList{offline};
        QTest::newRow("picked, not yet set") << true << Answer::OK << true << true << 0 << 1 << QStringList{};
        QTest::newRow("cannot be started") << true << Answer::OK << true << false << 0 << 1 << QStringList{failed};
    }
    void theTestButtonOpensTheTestURLWithTheCurrentChoice()
    {
        QFETCH(bool, online);
        QFETCH(Answer, answer);
        QFETCH(bool, chosen);
        QFETCH(bool, launchWorks);
        QFETCH(int, opened);
        QFETCH(int, started);
        QFETCH(QStringList, shown);
        Fixture f;
        TForm3 &form = f.start();
        const QString program = Fixture::makeFile(f.folder(QStringLiteral("stick")) + QStringLiteral("/browser"));
        if (chosen)
            f.pick(program);
        form.Edit2->setText(QStringLiteral("https://example.org/test page"));
        f.fake.connectivity.online = online;
        // Queued in every row but read only when the offline question is asked.
        f.fake.dialogs.answers.enqueue(answer);
        f.fake.launcher.succeed = launchWorks;

        // The button uses the current choice, so a browser that is picked but not yet set is
        // started with the raw test URL, while the default launcher receives it with the space
        // encoded as %20.
        form.cyAdvSpeedButton1->click();

        QCOMPARE(f.fake.dialogs.texts(), shown);
        QCOMPARE(f.fake.launcher.opened,
                 QList<QUrl>(opened, QUrl(QStringLiteral("https://example.org/test%20page"))));
        QCOMPARE(f.fake.launcher.started,
                 QList<QStringList>(started, QStringList{program, QStringLiteral("https://example.org/test page")}));
    }

    void driveUsageListsTheVolumesAndLeavesOutThoseThatDoNotAnswer()
    {
        // Bytes per MB, 2 to the 20th.
        constexpr quint64 MB = 1048576;
        Fixture f;
        // The hung share never answers, /broken has no space entry, and the optical drive has no
        // root path.
        f.drives.volumeList = {
            {QStringLiteral("/net/hung"), QStringLiteral("/net/hung"), DriveType::Remote},
            {QStringLiteral("/net/share"), QStringLiteral("/net/share"), DriveType::Remote},
            {QString(), QStringLiteral("/dev/sr0"), DriveType::Optical},
            {QStringLiteral("/media/stick"), QStringLiteral("/media/stick"), DriveType::Removable},
            {QStringLiteral("/"), QStringLiteral("/"), DriveType::Fixed},
            {QStringLiteral("/broken"), QStringLiteral("/broken"), DriveType::Fixed},
        };
        // The grid's free column matches the third value of each triple: / shows 12 free, 100
        // total and 88 used. Fractions are cut, not rounded: the stick's 1.5 MB free shows as 1
        // and its 6.5 MB used as 6.
        f.drives.spaces = {{QStringLiteral("/"), {10 * MB, 100 * MB, 12 * MB}},
                           {QStringLiteral("/media/stick"), {MB + MB / 2, 8 * MB, MB + MB / 2}},
                           {QStringLiteral("/net/share"), {2 * MB, 4 * MB, 2 * MB}},
                           {QStringLiteral("/net/hung"), {MB, MB, MB}}};
        // Queries on this root are left waiting, so only SpaceQueryLimit ends them.
        f.drives.hung = {QStringLiteral("/net/hung")};
        TForm3 &form = f.start();
        // Long enough for the volumes that answer, even on a busy machine.
        form.SpaceQueryLimit = std::chrono::seconds(1);
        // The grid is filled asynchronously; the spy waits for the signal that says it is shown.
        QSignalSpy shown(&form, &TForm3::driveUsageShown);

        // Rows come in type order Fixed, Removable, Optical, Remote, not list order. The
        // unanswered and broken volumes are left out, the rootless optical drive shows zeros, and
        // TOTAL sums the shown values: 12+1+0+2=15 free, 88+6+0+2=96 used, 100+8+0+4=112 total.
        const QList<QStringList> expected = {
            {"Drive type", "Drive letter", "Free space in MB", "Used space in MB", "Total space in MB"},
            {"Fixed", "/", "12", "88", "100"},
            {"Removable", "/media/stick", "1", "6", "8"},
            {"Optical", "/dev/sr0", "0", "0", "0"},
            {"Remote", "/net/share", "2", "2", "4"},
            {"TOTAL", "", "15", "96", "112"},
        };
        // Twice: the second run leaves nothing of the first behind.
        for (int run = 1; run <= 2; ++run) {
            form.cyDriveInfo->click();
            QVERIFY(shown.wait());
            QList<QStringList> grid;
            // rowCount() is the index of the TOTAL row, with row 0 the header, so the loop
            // includes it.
            for (int row = 0; row <= f.form4.rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < 5; ++column)
                    cells.append(f.form4.cell(row, column));
                grid.append(cells);
            }
            QCOMPARE(grid, expected);
            QVERIFY(f.form4.isVisible());
        }
    }

    // Runs the usage grid over the machine's real volumes and checks only rules that hold
    // anywhere: known type names, unique names, free not above total, and totals equal to the
    // column sums.
    void driveUsageOverTheRealVolumes()
    {
        FakeServices fake;
        LinuxDrives drives;
        TForm4 form4;
        TForm3 form(fake.services, drives);
        form.Form4 = &form4;
        QSignalSpy shown(&form, &TForm3::driveUsageShown);
        form.DriveUsage();
        QVERIFY(shown.wait());
        const int last = form4.rowCount();
        QCOMPARE(form4.cell(last, 0), QStringLiteral("TOTAL"));
        const QStringList types = {"Fixed", "Removable", "Optical", "Remote", "Unknown", "No Root", "RAM disk"};
        qint64 sums[3] = {};
        QStringList names;
        for (int row = 1; row < last; ++row) {
            QVERIFY2(types.contains(form4.cell(row, 0)), qPrintable(form4.cell(row, 0)));
            names.append(form4.cell(row, 1));
            for (int column = 2; column < 5; ++column)
                sums[column - 2] += form4.cell(row, column).toLongLong();
            QVERIFY(form4.cell(row, 2).toLongLong() <= form4.cell(row, 4).toLongLong());
        }
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        for (int column = 2; column < 5; ++column)
            QCOMPARE(form4.cell(last, column).toLongLong(), sums[column - 2]);
    }
};

QUORVANE_TEST_MAIN(TestSetBrowser)

} // namespace test_setbrowser

#include "test_setbrowser.moc"
