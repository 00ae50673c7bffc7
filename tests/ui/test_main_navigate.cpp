/*
 * Checks how the main window acts on URLs. A double click in the captured list opens the URL or
 * shows it in a message, depending on the option group. The navigate button starts a browser
 * picked in the browser choice window. The option also sets the hints of both lists, and saving
 * writes the browser choice. Each test builds a Windows set over FakeServices, whose launcher and
 * dialogs record what was opened, started or shown, and results are read from those records.
 * Windows::start must run before anything touches form or form3, since both are created there.
 */
#include "core/UrlListModel.h"
#include "ui/dialogs/FixedDriveInfo.h"
#include "ui/widgets/Hints.h"
#include "ui/main/Main.h"
#include "ui/dialogs/SetBrowser.h"

#include "FakeDrives.h"
#include "FakeServices.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace test_main_navigate {

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Expected hints for option 0 (launch) and option 1 (show in a message). The captured list's
// "hint" property is compared with the first pair, and the valid list's hint, which comes through
// validListHintChanged, with the Valid pair.
const QString kLaunchHint =
    QStringLiteral("|Captured URL list. Double click an item to navigate to this URL with the default browser");
const QString kShowHint =
    QStringLiteral("|Captured URL list. Double click an item to display the URL in full via message dialog");
const QString kValidLaunchHint =
    QStringLiteral("|Valid URL list. Double click an item to navigate to this URL with the default browser");
const QString kValidShowHint =
    QStringLiteral("|Valid URL list. Double click an item to display the URL in full via message dialog");

// The main window and the browser choice and drive information windows, created in
// the program's order over fake services.
struct Windows {
    // Shared by all three windows: its services go to TForm1 and TForm3, so what either window
    // opens, starts or shows is recorded here.
    FakeServices fake;
    // Given to TForm3; tests fill volumeList and spaces before start so the drive grid has known
    // rows.
    FakeDrives drives;
    // Held by pointer so a test can prepare files and drives before the window is built in start.
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm3> form3;
    // A plain member that form3 points at through Form4 once start has run.
    TForm4 form4;

    // FormCreate runs before TForm3 is built with the main window as parent, and the Form3 and
    // Form4 links are set before showing. Waiting for exposure gives the list view real geometry,
    // which centreOfRow and the mouse clicks below depend on.
    void start()
    {
        form = std::make_unique<TForm1>(fake.services);
        form->FormCreate();
        form3 = std::make_unique<TForm3>(fake.services, drives, form.get());
        form->Form3 = form3.get();
        form3->Form4 = &form4;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    // The list's hint is kept as a dynamic "hint" property, not as a tooltip.
    QString hintOfList() const { return form->CheckListBoxURL->property("hint").toString(); }
    // Viewport coordinates of a row's middle; valid only after start has shown and laid out the
    // list.
    QPoint centreOfRow(int row) const
    {
        return form->CheckListBoxURL->visualRect(form->urlList().index(row)).center();
    }
};

} // namespace

class TestMainNavigate : public QObject {
    Q_OBJECT
private slots:
    void doubleClickOpensOrShowsAsTheOptionSays_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("onAnItem");
        QTest::addColumn<int>("opened");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("launch") << 0 << true << 1 << QStringList{};
        QTest::newRow("show") << 1 << true << 0 << QStringList{QStringLiteral("example.com/a b")};
        QTest::newRow("launch, empty area") << 0 << false << 0 << QStringList{};
        QTest::newRow("show, empty area") << 1 << false << 0 << QStringList{};
    }
    void doubleClickOpensOrShowsAsTheOptionSays()
    {
        QFETCH(int, option);
        QFETCH(bool, onAnItem);
        QFETCH(int, opened);
        QFETCH(QStringList, shown);
        Windows w;
        w.start();
        w.form->urlList().append(QStringList{QStringLiteral("example.com/a b")});
        w.form->RGURLListButtons->button(option)->click();
        QWidget *viewport = w.form->CheckListBoxURL->viewport();
        const QPoint at = onAnItem ? w.centreOfRow(0) : QPoint(10, viewport->height() - 5);
        // The single click first makes the row current, which the navigate button later reads.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);

        // QList(n, url) holds n copies, so this expects either no opening or exactly one.
        QCOMPARE(w.fake.launcher.opened, QList<QUrl>(opened, QUrl(QStringLiteral("http://example.com/a%20b"))));
        QCOMPARE(w.fake.dialogs.texts(), shown);
        // The button opens the selected item whatever the option.
        if (onAnItem) {
            w.form->cyNavigateURL->click();
            // One more opening than the double click made, whichever option is checked.
            QCOMPARE(w.fake.launcher.opened.size(), opened + 1);
        }
    }

    // Once a browser file is chosen in form3, the navigate button starts that program with the URL
    // as typed, no scheme added, and nothing goes through the launcher's open.
    void theNavigateButtonUsesTheChosenBrowser()
    {
        Windows w;
        const QString browser = w.fake.folder.filePath(QStringLiteral("bin/browser"));
        QDir().mkpath(QFileInfo(browser).absolutePath());
        // The chosen file has to exist before the file dialog answer is taken.
        QVERIFY(writeBytes(browser, "#!/bin/sh\n"));
        w.start();
        // The answer is queued before the click whose file dialog takes it.
        w.fake.dialogs.fileChoices.enqueue(FileChoice{browser, 1});
        w.form3->cyBrowserPathOpen->click();
        w.form->urlList().append(QStringList{QStringLiteral("www.example.com/x")});
        // Setting the current index without a click is enough for the navigate button.
        w.form->CheckListBoxURL->setCurrentIndex(w.form->urlList().index(0));
        w.form->cyNavigateURL->click();
        QCOMPARE(w.fake.launcher.started, (QList<QStringList>{{browser, QStringLiteral("www.example.com/x")}}));
        QVERIFY(w.fake.launcher.opened.isEmpty());
    }

    void theOptionSetsTheHintsOfBothLists()
    {
        Windows w;
        // The stored choice given at start-up leaves the design hints.
        QVERIFY(writeBytes(w.fake.paths.preferencesFile(), "[Clipboard]\r\nClipboard capture URL and Valid List=1\r\n"));
        w.start();
        // The spy is made after start, so it records only changes caused by the clicks below.
        QSignalSpy validHint(w.form.get(), &TForm1::validListHintChanged);
        QCOMPARE(w.form->RGURLListButtons->checkedId(), 1);
        QCOMPARE(w.hintOfList(), kLaunchHint);
        QVERIFY(validHint.isEmpty());

        // Clicking 0 and then 1 makes a real change to option 1, which is what rewrites both
        // hints; clicking 1 alone would change nothing, since it is already checked.
        w.form->RGURLListButtons->button(0)->click();
        w.form->RGURLListButtons->button(1)->click();
        QCOMPARE(w.hintOfList(), kShowHint);
        QCOMPARE(validHint.constLast().constFirst().toString(), kValidShowHint);
        // Reset returns to option 0 and puts the launch hints back on both lists.
        w.form->cyResetOptions->click();
        QCOMPARE(w.hintOfList(), kLaunchHint);
        QCOMPARE(validHint.constLast().constFirst().toString(), kValidLaunchHint);
    }

    // The options page button shows form3; the tray's drive item then has form3 fill form4's grid.
    void theOptionsPageAndTheTrayShowTheBrowserChoiceWindows()
    {
        Windows w;
        // A single fixed volume mounted at "/" with sizes of 1 MiB, 2 MiB and 1 MiB (1048576 is
        // 2^20).
        w.drives.volumeList = {{QStringLiteral("/"), QStringLiteral("/"), DriveType::Fixed}};
        w.drives.spaces = {{QStringLiteral("/"), DriveSpace{1048576, 2097152, 1048576}}};
        w.start();
        w.form->cyAdvSpeedButton5->click();
        QVERIFY(w.form3->isVisible());
        QSignalSpy shown(w.form3.get(), &TForm3::driveUsageShown);
        w.form->Alldriveinformation1->trigger();
        // The grid is read only after driveUsageShown; wait runs the event loop for up to five
        // seconds until it comes.
        QVERIFY(shown.wait());
        QVERIFY(w.form4.isVisible());
        // Row 1 holds the one volume, so the TOTAL row follows at row 2.
        QCOMPARE(w.form4.cell(1, 1), QStringLiteral("/"));
        QCOMPARE(w.form4.cell(2, 0), QStringLiteral("TOTAL"));
    }

    void savingTheOptionsWritesTheBrowserChoice()
    {
        Windows w;
        const QString browser = w.fake.folder.filePath(QStringLiteral("Apps/browser"));
        QDir().mkpath(QFileInfo(browser).absolutePath());
        QVERIFY(writeBytes(browser, "#!/bin/sh\n"));
        // The browser lies under the program root, so the save can write it as a relative path,
        // Apps/.
        w.drives.programRoot = w.fake.folder.path();
        w.start();
        // No preferences file exists yet, so reload stays grey until the save creates one.
        QVERIFY(!w.form3->cyReloadOptions->isEnabled());
        w.fake.dialogs.fileChoices.enqueue(FileChoice{browser, 1});
        w.form3->cyBrowserPathOpen->click();
        w.form3->cySetBrowser->click();
        w.form3->CBRememberBrowser->setChecked(true);
        w.form3->Edit2->setText(QStringLiteral("https://example.org/t"));
        w.form->cySaveOptions->click();
        QVERIFY(w.form3->cyReloadOptions->isEnabled());
        const QByteArray saved = fileBytes(w.fake.paths.preferencesFile());
        // The block must appear with these keys in this order and with CRLF ends; on failure the
        // whole file is printed.
        QVERIFY2(saved.contains("[Navigation]\r\n"
                                "Remember browser choice=1\r\n"
                                "Browser in use EXE name=browser\r\n"
                                "Relative Test=1\r\n"
                                "Relative Browser Path=Apps/\r\n"
                                "Relative Browser EXE name=browser\r\n"
                                "Test URL=https://example.org/t\r\n"),
                 saved.constData());
    }
};

QUORVANE_TEST_MAIN(TestMainNavigate)

} // namespace test_main_navigate

#include "test_main_navigate.moc"
