/*
 * Builds the main window of the URL capture tool. It has a two-tab page control, a hint line, a
 * status bar and a tray icon with its context menu. The capture tab holds a picture toolbar, a
 * hidden validation panel, the latest-capture field and the URL list view. The options tab holds a
 * toolbar and grouped option controls. The constructor builds the widgets and puts the factory
 * preferences and stored choices into them before it connects any handler, so filling the controls
 * reaches no slot. FormCreate is a separate start-up pass with numbered steps; StartingUp stays
 * raised through most of it, and the destructor hands over to FormDestroy.
 */
#include "ui/main/Main.h"

#include "core/UrlListModel.h"
#include "platform/AppPaths.h"
#include "ui/widgets/ElidedTextField.h"
#include "ui/widgets/Hints.h"
#include "ui/widgets/PanelStatusBar.h"
#include "ui/widgets/PictureButton.h"
#include "ui/widgets/Themes.h"
#include "ui/widgets/Centring.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Sets the object name, caption and accessible name together. An empty hint leaves setHint
// uncalled.
QCheckBox *makeCheckBox(QWidget *parent, const QString &name, const QString &caption,
                        const QString &hint = {})
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    if (!hint.isEmpty())
        setHint(box, hint);
    return box;
}

QGroupBox *makeGroup(QWidget *parent, const QString &title, const QList<QWidget *> &controls,
                     QBoxLayout::Direction direction = QBoxLayout::TopToBottom)
{
    auto *group = new QGroupBox(title, parent);
    group->setAccessibleName(title);
    // Constructing the layout with the group as its parent installs it on the group. addWidget
    // then reparents each control into the group, whatever parent the control was created with.
    auto *layout = new QBoxLayout(direction, group);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(2);
    // Controls are placed in list order along the chosen direction. QBoxLayout::LeftToRight puts
    // them side by side, as the history group below does.
    for (QWidget *control : controls)
        layout->addWidget(control);
    return group;
}

QAction *makeAction(QObject *parent, const QString &name, const QString &caption,
                    const QString &shortcut = {}, bool checkable = false)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(name);
    // An empty shortcut leaves the action without one; only some tray actions pass keys such as
    // Ctrl+Alt+R.
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    action->setCheckable(checkable);
    return action;
}

} // namespace

// m_urlList is parented to the window, which owns and deletes it. It is created in the initialiser
// list so that it already exists when buildCapturePage hands it to CheckListBoxURL.
TForm1::TForm1(Services &services, QWidget *parent)
    : QWidget(parent), m_services(services), m_probe(services.connectivity),
      m_urlList(new UrlListModel(this))
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Quorvane"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    // The size and the minimum are equal, so the window opens at 717 by 436 and cannot be made
    // smaller than that.
    resize(717, 436);
    setMinimumSize(717, 436);
    setHint(this, QStringLiteral("|This is where appears hints. Hover over the form, a button to know more."));

    // PageControl1 must exist before the two build calls add their pages to it. The capture page
    // is added first, so it becomes tab 0.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    buildCapturePage();
    buildOptionsPage();

    HintPanel = new QLabel(QStringLiteral("HintPanel"), this);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    HintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    HintPanel->setMinimumHeight(22);
    routeHints(this, HintPanel);

    // Seven status panels, where caption entries are mostly followed by value entries that are
    // filled later. FormCreate writes panel 6 when there is no connection.
    SBMain = new PanelStatusBar({{90, QStringLiteral("URL list status:"), true},
                                 {90, QString()},
                                 {130, QStringLiteral("Clipboard monitored:"), true},
                                 {30, QStringLiteral("Yes")},
                                 {200, QString()},
                                 {24, QStringLiteral("IP:"), true},
                                 {50, QString()}},
                                this);
    SBMain->setObjectName(QStringLiteral("SBMain"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives all extra height to the tabs, while the hint line and status bar keep their
    // own heights.
    layout->addWidget(PageControl1, 1);
    layout->addWidget(HintPanel);
    layout->addWidget(SBMain);

    // Built after setWindowIcon, because the tray icon takes windowIcon() as it is at this point.
    buildTrayMenu();

    // Both timers are set to tick once a second, but neither is started here. FormCreate starts
    // Timer2 and keeps Timer1 stopped.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);

    // The factory options, before the handlers are connected.
    showPreferences(MainPreferences{});
    // Shown over the factory values, still before any connect call, so these widget changes also
    // emit signals that reach no slot.
    showStoredChoices();

    connectCapture();
    connectOptions();
    connectListFiles();
    connectTray();
    connectValidation();
    connectNavigate();
}

// FormDestroy runs while every child widget still exists, since Qt deletes children only in the
// QWidget destructor that follows this body.
TForm1::~TForm1() { FormDestroy(); }

void TForm1::buildCapturePage()
{
    // Created without a parent; addTab reparents the page into PageControl1, which then owns it.
    TabSheetURLCapture = new QWidget;
    TabSheetURLCapture->setObjectName(QStringLiteral("TabSheetURLCapture"));
    PageControl1->addTab(TabSheetURLCapture, QStringLiteral("URL Capture"));

    Panel1 = new QWidget(TabSheetURLCapture);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    PictureToolbar tools(Panel1);
    tools.add(cyNewList, "cyNewList", "new", QStringLiteral("|Create a new URL list"));
    tools.add(cySaveList, "cySaveList", "save", QStringLiteral("|Save the list to the application folder."));
    tools.add(cySaveListAs, "cySaveListAs", "saveas",
        QStringLiteral("|Save the list as: Text, HTML document, List or any type of document in the folder of your choice."));
    tools.add(cyReloadList, "cyReloadList", "reload", QStringLiteral("|Reload the software URL list"));
    tools.add(cyLoadList, "cyLoadList", "open", QStringLiteral("|Open a previous saved list"));
    tools.add(cyAdvSpeedButton2, "cyAdvSpeedButton2", "tickall", QStringLiteral("|Tick all the items in the URL list"));
    tools.add(cyAdvSpeedButton3, "cyAdvSpeedButton3", "untickall", QStringLiteral("|Untick all the items in the URL list"));
    tools.add(cyDeleteChecked, "cyDeleteChecked", "deleteticked",
        QStringLiteral("|Delete all ticked item from the Captured URL list"));
    tools.add(cyNavigateURL, "cyNavigateURL", "navigate",
        QStringLiteral("|Navigate with default browser to the selected item"));
    tools.add(cyValidateCheckedURL, "cyValidateCheckedURL", "validate", kValidateReportHint + QLatin1Char(' '));
    tools.add(cyAdvSpeedButton6, "cyAdvSpeedButton6", "browser",
        QStringLiteral("|Integrated Web Browser, permits to grab all URL from one URL address"));
    tools.add(cyAdvSpeedButton8, "cyAdvSpeedButton8", "about",
        QStringLiteral("|Show the about box dialog which contains the license and other informations"));
    tools.addStretch();
    tools.add(cyAdvSpeedButton1, "cyAdvSpeedButton1", "exit",
        QStringLiteral("|Exit the software. Proposes save and exit if the URL list has not been saved yet."));
    // These three tools start disabled, and nothing in the constructor enables them.
    cyDeleteChecked->setEnabled(false);
    cyNavigateURL->setEnabled(false);
    cyValidateCheckedURL->setEnabled(false);

    PanelValidate = new QFrame(TabSheetURLCapture);
    PanelValidate->setObjectName(QStringLiteral("PanelValidate"));
    // PanelValidate starts hidden but keeps a fixed height of 281 for when it is shown. It sits
    // between the toolbar and Memo1 in the page layout.
    PanelValidate->setFixedHeight(281);
    PanelValidate->hide();

    Memo1 = new ElidedTextField(TabSheetURLCapture);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Latest clipboard URL capture."));
    setHint(Memo1, QStringLiteral("|Latest clipboard URL capture."));

    CheckListBoxURL = new QListView(TabSheetURLCapture);
    CheckListBoxURL->setObjectName(QStringLiteral("CheckListBoxURL"));
    CheckListBoxURL->setAccessibleName(QStringLiteral("Captured URL list"));
    setHint(CheckListBoxURL,
            QStringLiteral("|Captured URL list. Double click an item to navigate to this URL with the default browser"));
    // The view reads m_urlList directly, so changes made through the model appear without the
    // items being copied into the view.
    CheckListBoxURL->setModel(m_urlList);
    CheckListBoxURL->setUniformItemSizes(true);
    // A list of a million URLs is laid out in slices between other events, not at once.
    CheckListBoxURL->setLayoutMode(QListView::Batched);
    // With batches of 20000, a million URLs are laid out in 50 slices.
    CheckListBoxURL->setBatchSize(20000);
    CheckListBoxURL->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no edit triggers, a double-click opens no in-place editor on an item.
    CheckListBoxURL->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *page = new QVBoxLayout(TabSheetURLCapture);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(2);
    page->addWidget(Panel1);
    page->addWidget(PanelValidate);
    page->addWidget(Memo1);
    // Stretch 1 gives the list all spare height, while the toolbar, PanelValidate and Memo1 keep
    // theirs.
    page->addWidget(CheckListBoxURL, 1);
}

void TForm1::buildOptionsPage()
{
    // Reparented into PageControl1 by addTab in the same way as the capture page; this one becomes
    // tab 1.
    TabSheetOptions = new QWidget;
    TabSheetOptions->setObjectName(QStringLiteral("TabSheetOptions"));
    PageControl1->addTab(TabSheetOptions, QStringLiteral("Software Options"));

    PanelOptions = new QWidget(TabSheetOptions);
    PanelOptions->setObjectName(QStringLiteral("PanelOptions"));
    PictureToolbar tools(PanelOptions);
    tools.add(cySaveOptions, "cySaveOptions", "saveoptions", QStringLiteral("|Save all the options of the software on this page"));
    tools.add(cyReloadOptions, "cyReloadOptions", "reload",
        QStringLiteral("|Reload previously all saved options of the software on this page"));
    tools.add(cyResetOptions, "cyResetOptions", "resetoptions",
        QStringLiteral("|Reset all the options of the software on this page to their default values"));
    tools.add(cyAdvSpeedButton5, "cyAdvSpeedButton5", "browserchoice",
        QStringLiteral("|Open a dialog window to modify the browser use for navigation by the software"));
    tools.add(cyShowCaptureHistory, "cyShowCaptureHistory", "history", QStringLiteral("|View Captured URL History"));
    tools.add(cyDownloadUpdate, "cyDownloadUpdate", "update", QStringLiteral("|Download on line the latest update..."));
    tools.add(cyAdvSpeedButton4, "cyAdvSpeedButton4", "shortcut",
        QStringLiteral("|Create a shortcut of Quorvane on the desktop"));
    tools.addStretch();

    CBMonClipboard = makeCheckBox(TabSheetOptions, QStringLiteral("CBMonClipboard"),
                                  QStringLiteral("Monitor clipboard for URL"),
                                  QStringLiteral("|Tick to capture every URL copied to the clipboard"));

    RGURLList = new QGroupBox(QStringLiteral("Clipboard capture URL, Integrated browser, Valid List"), TabSheetOptions);
    RGURLList->setObjectName(QStringLiteral("RGURLList"));
    RGURLList->setAccessibleName(RGURLList->title());
    // A QButtonGroup is exclusive by default, so only one radio can be checked at a time. The ids
    // 0 and 1 follow the order of choices.
    RGURLListButtons = new QButtonGroup(RGURLList);
    auto *radios = new QVBoxLayout(RGURLList);
    radios->setContentsMargins(8, 4, 8, 6);
    radios->setSpacing(2);
    const QStringList choices{QStringLiteral("Double click launch URL"), QStringLiteral("Double click show URL")};
    for (int i = 0; i < choices.size(); ++i) {
        auto *radio = new QRadioButton(choices[i], RGURLList);
        // The two radios get the object names RGURLListItem0 and RGURLListItem1.
        radio->setObjectName(QStringLiteral("RGURLListItem%1").arg(i));
        radio->setAccessibleName(choices[i]);
        RGURLListButtons->addButton(radio, i);
        radios->addWidget(radio);
    }

    CBOValidateURL = makeCheckBox(TabSheetOptions, QStringLiteral("CBOValidateURL"),
        QStringLiteral("Validate URL list when saving"),
        QStringLiteral("|Validate all the captured URL in the list and delete bad URL from the list before saving"));
    CBOValidateChecked = makeCheckBox(TabSheetOptions, QStringLiteral("CBOValidateChecked"),
        QStringLiteral("Validate checked URL list when saving"),
        QStringLiteral("|Validate all the captured ticked URL in the list and delete bad ticked URL from the list before saving"));
    CBDeleteInvalidURL = makeCheckBox(TabSheetOptions, QStringLiteral("CBDeleteInvalidURL"),
        QStringLiteral("Delete invalid URL instead of report"),
        QStringLiteral("|Choose what to do when you trigger a validation of ticked captured URL. Trigger of validation is done by click on its tool (Globe with hammer)"));
    CBValidateClipboardURL = makeCheckBox(TabSheetOptions, QStringLiteral("CBValidateClipboardURL"),
        QStringLiteral("Validate Clipboard URL"),
        QStringLiteral("|Tick:  invalid URL can't be added to most URL list of this software. Untick: simple control of the format of the URL. Validation can be done later."));
    CBSave = makeCheckBox(TabSheetOptions, QStringLiteral("CBSave"), QStringLiteral("Save options on exiting the software"),
                          QStringLiteral("|Save all the options of this page when the software ends"));
    CBBTheme = new QComboBox(TabSheetOptions);
    CBBTheme->setObjectName(QStringLiteral("CBBTheme"));
    CBBTheme->setAccessibleName(QStringLiteral("Skin theme"));
    setHint(CBBTheme, QStringLiteral("|Choose one of the six themes to skin the software that suits the look of your PC"));
    // The combo box's indices follow the order that themeNames() returns.
    CBBTheme->addItems(themeNames());
    Button1 = new QPushButton(QStringLiteral("Apply"), TabSheetOptions);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("Apply"));
    // Button1 is hidden, yet FormCreate still calls Button1Click directly.
    Button1->hide();
    CBLoadDefaultList = makeCheckBox(TabSheetOptions, QStringLiteral("CBLoadDefaultList"), QStringLiteral("Load default URL list"),
                                     QStringLiteral("|Load the default URL list when the software starts"));
    CBMinimize = makeCheckBox(TabSheetOptions, QStringLiteral("CBMinimize"), QStringLiteral("System Tray"),
                              QStringLiteral("|Tick to minimise the software to the system tray instead of the task bar"));
    Edit1 = new QLineEdit(TabSheetOptions);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Integrated browser home page"));
    setHint(Edit1, QStringLiteral("|Home page of the integrated browser"));
    CBSaveHistory = makeCheckBox(TabSheetOptions, QStringLiteral("CBSaveHistory"), QStringLiteral("Save on exiting the software"),
                                 QStringLiteral("|Save the captured URL history when the software ends"));
    CBLoadHistory = makeCheckBox(TabSheetOptions, QStringLiteral("CBLoadHistory"), QStringLiteral("Load at startup"),
                                 QStringLiteral("|Load the captured URL history when the software starts"));

    // The grid has no parent; body->addLayout takes it over further down. Column 0 holds
    // Clipboard, the radio group, and On line spanning rows 2 and 3. Column 1 holds one group in
    // each of rows 0 to 3, and row 4 holds the home page and history groups.
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    grid->addWidget(makeGroup(TabSheetOptions, QStringLiteral("Clipboard"), {CBMonClipboard}), 0, 0);
    grid->addWidget(RGURLList, 1, 0);
    grid->addWidget(makeGroup(TabSheetOptions, QStringLiteral("On line"),
                              {CBOValidateURL, CBOValidateChecked, CBDeleteInvalidURL, CBValidateClipboardURL}), 2, 0, 2, 1);
    grid->addWidget(makeGroup(TabSheetOptions, QStringLiteral("Options settings"), {CBSave}), 0, 1);
    grid->addWidget(makeGroup(TabSheetOptions, QStringLiteral("Skin theme"), {CBBTheme, Button1}), 1, 1);
    grid->addWidget(makeGroup(TabSheetOptions, QStringLiteral("Startup"), {CBLoadDefaultList}), 2, 1);
    grid->addWidget(makeGroup(TabSheetOptions, QStringLiteral("Window minimise"), {CBMinimize}), 3, 1);
    grid->addWidget(makeGroup(TabSheetOptions, QStringLiteral("Integrated browser home page"), {Edit1}), 4, 0);
    grid->addWidget(makeGroup(TabSheetOptions, QStringLiteral("Captured URL history"), {CBSaveHistory, CBLoadHistory},
                              QBoxLayout::LeftToRight), 4, 1);
    // Equal stretch factors split any spare width evenly between the two columns.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto *page = new QVBoxLayout(TabSheetOptions);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(PanelOptions);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 4);
    body->addLayout(grid);
    // The stretch under the grid keeps the groups at the top when the page is taller than they
    // need.
    body->addStretch(1);
    page->addLayout(body, 1);
}

void TForm1::buildTrayMenu()
{
    TrayIcon1 = new QSystemTrayIcon(windowIcon(), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(QStringLiteral("Quorvane"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Every action is parented to PopupMenu1, including the ones later placed in its submenus, and
    // addMenu also parents each submenu to PopupMenu1. The menu therefore owns them all.
    RestoreQuorvane1 = makeAction(PopupMenu1, QStringLiteral("RestoreQuorvane1"), QStringLiteral("Restore Quorvane"),
                                  QStringLiteral("Ctrl+Alt+R"));
    MonClipboard = makeAction(PopupMenu1, QStringLiteral("MonClipboard"), QStringLiteral("Monitor Clipboard URL"),
                              QStringLiteral("Ctrl+Alt+C"), true);
    ValidateClipboardURL = makeAction(PopupMenu1, QStringLiteral("ValidateClipboardURL"),
                                      QStringLiteral("Validate Clipboard URL"), QStringLiteral("Ctrl+Alt+V"), true);
    Showcapture = makeAction(PopupMenu1, QStringLiteral("Showcapture"),
                             QStringLiteral("Show clipboard captured URL in a balloon"), QStringLiteral("Ctrl+Alt+S"), true);
    Capturehistory1 = makeAction(PopupMenu1, QStringLiteral("Capturehistory1"), QStringLiteral("Capture history"),
                                 QStringLiteral("Ctrl+Alt+H"));
    Alldriveinformation1 = makeAction(PopupMenu1, QStringLiteral("Alldriveinformation1"),
                                      QStringLiteral("All drive information"), QStringLiteral("Ctrl+Alt+I"));
    StartMinimised = makeAction(PopupMenu1, QStringLiteral("StartMinimised"),
                                QStringLiteral("Start the software minimised"), {}, true);
    ExitToTray = makeAction(PopupMenu1, QStringLiteral("ExitToTray"),
                            QStringLiteral("Exit minimise the software to tray"), {}, true);
    Exit1 = makeAction(PopupMenu1, QStringLiteral("Exit1"), QStringLiteral("Exit"));

    // The resulting order is Restore, the Clipboard submenu, Showcapture, the Show submenu, the
    // Options submenu and Exit. The named separators N3, N4, N1, N5 and N2 sit between them in
    // that order.
    PopupMenu1->addAction(RestoreQuorvane1);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    QMenu *clipboard = PopupMenu1->addMenu(QStringLiteral("Clipboard"));
    clipboard->setObjectName(QStringLiteral("Clipboard1"));
    clipboard->addAction(MonClipboard);
    clipboard->addAction(ValidateClipboardURL);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N4"));
    PopupMenu1->addAction(Showcapture);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    QMenu *show = PopupMenu1->addMenu(QStringLiteral("Show"));
    show->setObjectName(QStringLiteral("ShowCaptureHistory1"));
    show->addAction(Capturehistory1);
    show->addAction(Alldriveinformation1);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N5"));
    QMenu *options = PopupMenu1->addMenu(QStringLiteral("Options"));
    options->setObjectName(QStringLiteral("Options1"));
    options->addAction(StartMinimised);
    options->addAction(ExitToTray);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N2"));
    PopupMenu1->addAction(Exit1);
    // The tray icon shows PopupMenu1 on right-click. The icon is not made visible in this method.
    TrayIcon1->setContextMenu(PopupMenu1);
}

// Runs once after construction as a separate pass, and its steps depend on their order. Stored
// options are loaded at step 4, before the default list is considered at step 9 and before the
// clipboard gate opens at step 13.
void TForm1::FormCreate()
{
    // 1. Start-up values.
    ExitToTrayOption = false;
    // StartingUp is raised here and lowered only at step 13.
    StartingUp = true;
    ExitConfirmed = false;
    LastValidURL.clear();
    HTMLListTitle.clear();
    ListModified = false;
    RestoringOptions = true;
    SaveCancelled = false;
    // DefaultListFile is set from the paths service before step 9 can load the list.
    DefaultListFile = m_services.paths.defaultListFile();
    centreOnDesktop(*this);
    // 2 and 3: the hint line is routed when the window is built; the list dialogs open on
    // DefaultListFile in the program's folder each time they are shown.
    // 4. The two stored choices reach their controls now, so that leaving without ever
    // showing the window (started minimised) saves them as they were.
    LoadINIFile();
    showStoredChoices();
    // 5.
    Button1Click();
    // 6. The address arrives when the service answers; the window does not wait for it.
    if (m_probe.IsInternetConnected()) {
        refreshPublicIP();
    } else {
        m_wasOffline = true;
        SBMain->setPanelText(6, QStringLiteral("Disconnected"));
    }
    // 7.
    Timer1->stop();
    Timer2->start();
    // 8. Clipboard changes reach WMDrawClipboard from construction on; StartingUp holds
    // them back until step 13.
    // 9.
    if (CBLoadDefaultList->isChecked())
        loadDefaultListAtStart();
    // 10.
    setAcceptDrops(true);
    // 11.
    Memo1->setPlainText(kNoPreviousURL);
    // 12.
    CBDeleteInvalidURLClick();
    // 13.
    StartingUp = false;
    // 14.
    LoadHistoryAtStartup = CBLoadHistory->isChecked();
    // 15.
    if (StartMinimised->isChecked())
        minimiseApplication();
}

} // namespace quorvane
