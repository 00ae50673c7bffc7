/*
 * Builds and runs a browser window that harvests the links of the shown page into a checkable URL
 * list and into the main window's history. The constructor lays out a toolbar, a list panel with a
 * width slider and a browser panel, then FormCreate restores the stored placement. The web engine
 * is created on first showing, and its signals keep the address bar, status text and navigation
 * buttons in step. A capture reads links through a promise-backed future, appends them in one
 * change, records them in timed groups and, for a whole page, adopts a sort made on a worker. In
 * sorted mode keepSortedOrder reorders the list after each insertion or reset.
 */
#include "ui/browser/WebMonitor.h"

#include "core/Background.h"
#include "core/CaptureOrigin.h"
#include "core/CollatedOrder.h"
#include "core/MainPreferences.h"
#include "core/PreferencesFile.h"
#include "core/SortURLList.h"
#include "core/UrlListDocument.h"
#include "core/UrlListModel.h"
#include "core/WebAddress.h"
#include "platform/AppPaths.h"
#include "platform/BrowserEngine.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "ui/widgets/Hints.h"
#include "ui/main/Main.h"
#include "ui/widgets/OpenURL.h"
#include "ui/widgets/PanelStatusBar.h"
#include "ui/widgets/PictureButton.h"
#include "ui/widgets/Centring.h"
#include "ui/widgets/WidestText.h"

#include <QAction>
#include <QButtonGroup>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPromise>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// A harvest records its links in the history in groups of at most this many links and
// this much text, and lets the event loop run once a turn has taken kRecordTurnMs: a
// page of long links costs no longer turns than others, nor a slow machine.
constexpr qsizetype kRecordGroup = 256;
// 1 << 18 is 262144 characters. The check runs before each link is added, so 256 links of 2000
// characters close their group after 132 links, when the total first reaches the limit.
constexpr qsizetype kRecordGroupChars = 1 << 18;
// A turn keeps forming groups until 5 ms have passed, then yields to the event loop.
constexpr qint64 kRecordTurnMs = 5;
// What a window frame adds to the client area in the design: the placement's Width and
// Height are the window's outer size.
constexpr QSize kDesignFrame(800 - 784, 594 - 555);

// Pairs the short hint with its long form as accessible name, as makePictureButton does for tool
// buttons.
void giveHint(QWidget *control, const QString &hint)
{
    setHint(control, hint);
    control->setAccessibleName(longHint(hint));
}

// The page's links, delivered through the event loop.
QFuture<PageLinks> readLinks(BrowserEngine &engine, bool allFrames)
{
    // The callback holds the promise by shared ownership, so it lives until the engine answers,
    // which can be after this function has returned.
    auto promise = std::make_shared<QPromise<PageLinks>>();
    QFuture<PageLinks> future = promise->future();
    promise->start();
    engine.readLinks(allFrames, [promise](PageLinks links) {
        promise->addResult(std::move(links));
        promise->finish();
    });
    return future;
}

} // namespace

// m_urlList points into the document's list, and the document is a child of this window, so the
// pointer stays valid for the window's whole life.
TFormNav::TFormNav(Services &services, TForm1 &mainWindow, QWidget *parent)
    : QWidget(parent), m_services(services), m_main(mainWindow),
      m_document(new UrlListDocument(mainWindow.probe(), this)), m_urlList(&m_document->list())
{
    setObjectName(QStringLiteral("TFormNav"));
    setWindowTitle(QStringLiteral("Quorvane integrated browser"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/browser.svg")));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // The design's client area; the smallest window of 800 x 594 is this client area
    // inside its frame.
    resize(784, 555);
    setMinimumSize(784, 555);

    // Panel 0 is a raised caption that widens to its text. Panel 1 holds the count that
    // refreshListState and takeLinks write. The empty last panel stretches.
    SBMain = new PanelStatusBar({{65, QStringLiteral("URL Count:"), true}, {60, QStringLiteral("0")}, {50, QString()}},
                                this);
    SBMain->setObjectName(QStringLiteral("SBMain"));
    SBMain->setFixedHeight(19 + 4);
    giveHint(SBMain, QStringLiteral(
        "|Status bar. Show the URL count of the list; other various information when some action are performed."));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("URL page capture"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet1->setAccessibleName(QStringLiteral("URL page capture"));
    PageControl1->addTab(TabSheet1, QStringLiteral("URL page capture"));

    // The builders come before the layouts and connects, which use the widgets they make.
    // buildContextMenu also needs CheckListBoxURL from buildListPanel.
    buildToolbar();
    buildListPanel();
    buildBrowserPanel();
    buildContextMenu();

    HintPanel = new QLabel(QStringLiteral("HintPanel"), TabSheet1);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    HintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    HintPanel->setFixedHeight(41);
    HintPanel->setWordWrap(true);
    giveHint(HintPanel, QStringLiteral("|Here appears all the hints. Hover over a list, button, ... to display a hint about it"));
    // The menu's hover hook reads HintPanel only when an item is hovered, so building the menu
    // before this panel exists is harmless.
    routeHints(this, HintPanel);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(2);
    middle->addWidget(Panel1);
    middle->addWidget(Panel2, 1);
    auto *page = new QVBoxLayout(TabSheet1);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(2);
    page->addWidget(Panel4);
    page->addLayout(middle, 1);
    page->addWidget(HintPanel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(SBMain);

    connect(cyCheckAll, &QToolButton::clicked, this, &TFormNav::cyCheckAllClick);
    connect(cyUncheckAll, &QToolButton::clicked, this, &TFormNav::cyUncheckAllClick);
    connect(cyDelete, &QToolButton::clicked, this, &TFormNav::cyDeleteClick);
    // Each click starts a capture coroutine that runs on by itself; the task it returns is
    // dropped.
    connect(cyPageCapture, &QToolButton::clicked, this, [this] { cyPageCaptureClick(); });
    connect(cyAllPageCapture, &QToolButton::clicked, this, [this] { cyAllPageCaptureClick(); });
    connect(cyAdvSpeedButton3, &QToolButton::clicked, this, &TFormNav::cyAdvSpeedButton3Click);
    connect(cyStop, &QToolButton::clicked, this, &TFormNav::cyStopClick);
    connect(cyRefresh, &QToolButton::clicked, this, &TFormNav::cyRefreshClick);
    connect(cyNavBack, &QToolButton::clicked, this, &TFormNav::cyNavBackClick);
    connect(cyNavForward, &QToolButton::clicked, this, &TFormNav::cyNavForwardClick);
    connect(cyNavigate, &QToolButton::clicked, this, &TFormNav::cyNavigateClick);
    // Return in the address bar presses the navigate button, so typed and clicked addresses both
    // pass cyNavigateClick's checks.
    connect(Edit1, &QLineEdit::returnPressed, cyNavigate, &QToolButton::click);
    connect(TBResize, &QSlider::valueChanged, this, &TFormNav::TBResizeChange);
    connect(CheckListBoxURL, &QListView::doubleClicked, this, &TFormNav::CheckListBoxURLDblClick);
    // Each change of the ticks updates the Delete and Validate buttons.
    connect(m_urlList, &UrlListModel::checksChanged, this, &TFormNav::CheckListBoxURLClickCheck);
    // The list's sorted mode puts new items in their place once the change is over.
    connect(m_urlList, &QAbstractItemModel::rowsInserted, this, &TFormNav::sortWhenSortedMode);
    connect(m_urlList, &QAbstractItemModel::modelReset, this, &TFormNav::sortWhenSortedMode);
    connectListFiles();

    // Runs once every control exists, since it reads the window and list panel widths and the main
    // window's validate hint.
    FormCreate();
}

TFormNav::~TFormNav() = default;

void TFormNav::buildToolbar()
{
    Panel4 = new QWidget(TabSheet1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setAccessibleName(QStringLiteral("Browser tool bar"));
    Panel4->setFixedHeight(72);
    PictureToolbar tools(Panel4, 48);
    tools.add(cyCheckAll, "cyCheckAll", "tickall", QStringLiteral("|Tick all the items in the URL list"));
    tools.add(cyUncheckAll, "cyUncheckAll", "untickall", QStringLiteral("|Untick all the items in the URL list"));
    tools.add(cyDelete, "cyDelete", "deleteticked", QStringLiteral("|Delete all ticked item from the URL list"));
    tools.add(cyValidateURL, "cyValidateURL", "validate", QString());
    tools.add(cyAdvSpeedButton1, "cyAdvSpeedButton1", "saveas",
        QStringLiteral("|Save the list as: Text, HTML document, List or any type of document in the folder of your choice."));
    tools.add(cyAdvSpeedButton2, "cyAdvSpeedButton2", "open", QStringLiteral("|Open a previous saved list"));
    tools.addStretch();
    tools.add(cyPageCapture, "cyPageCapture", "capturepage",
        QStringLiteral("|Grab all URL from one single page (single frame) of the integrated browser"));
    tools.add(cyAllPageCapture, "cyAllPageCapture", "captureframes",
        QStringLiteral("|Grab all URL from one single page (multi frame) of the integrated browser"));
    tools.add(cyAdvSpeedButton3, "cyAdvSpeedButton3", "home",
        QStringLiteral("|Navigate to the home page defined into the software option."));
    tools.add(cyStop, "cyStop", "stop", QStringLiteral("|Stop the current navigation of the integrated browser"));
    tools.add(cyRefresh, "cyRefresh", "reload", QStringLiteral("|Refresh the loaded page of the integrated browser"));
    tools.add(cyNavBack, "cyNavBack", "back", QStringLiteral("|Navigate one page backward"));
    tools.add(cyNavForward, "cyNavForward", "forward", QStringLiteral("|Navigate one page forward"));
    tools.add(cyNavigate, "cyNavigate", "navigate", QStringLiteral("|Navigate to the URL of the address bar"));
    // These stay off until there is a ticked item or a navigation. CheckListBoxURLClickCheck and
    // the engine's handlers turn them on.
    for (QToolButton *button : {cyDelete, cyValidateURL, cyPageCapture, cyAllPageCapture, cyStop, cyRefresh,
                                cyNavBack, cyNavForward})
        button->setEnabled(false);
}

void TFormNav::buildListPanel()
{
    Panel1 = new QWidget(TabSheet1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAccessibleName(QStringLiteral("Browser URL list"));
    Panel1->setFixedWidth(249);

    CheckListBoxURL = new QListView(Panel1);
    CheckListBoxURL->setObjectName(QStringLiteral("CheckListBoxURL"));
    giveHint(CheckListBoxURL, QStringLiteral("|Captured URL list. Double click an item to navigate to this URL with the "
                                             "browser or display a message showing the URL. Right click for context menu"));
    CheckListBoxURL->setModel(m_urlList);
    CheckListBoxURL->setUniformItemSizes(true);
    // A list of a million URLs is laid out in slices between other events, not at once.
    CheckListBoxURL->setLayoutMode(QListView::Batched);
    CheckListBoxURL->setBatchSize(20000);
    // Starts at 25, the margin setHorizontalExtent later adds to the widest URL.
    auto *extent = new ExtentDelegate(CheckListBoxURL);
    extent->setExtent(25);
    CheckListBoxURL->setItemDelegate(extent);
    CheckListBoxURL->setSelectionMode(QAbstractItemView::SingleSelection);
    CheckListBoxURL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CheckListBoxURL->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setAccessibleName(QStringLiteral("List width"));
    Panel3->setFixedHeight(53);
    TBResize = new QSlider(Qt::Horizontal, Panel3);
    TBResize->setObjectName(QStringLiteral("TBResize"));
    giveHint(TBResize,
             QStringLiteral("|Slide to the left/right to increase/decrease the width of the captured URL list above"));
    TBResize->setSingleStep(10);
    TBResize->setPageStep(10);
    TBResize->setTickPosition(QSlider::TicksAbove);
    // FormCreate replaces this range: the list panel's width becomes the minimum and the window's
    // width the maximum.
    TBResize->setRange(0, 10);
    auto *bar = new QVBoxLayout(Panel3);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->addWidget(TBResize);

    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CheckListBoxURL, 1);
    layout->addWidget(Panel3);
}

void TFormNav::buildBrowserPanel()
{
    Panel2 = new QWidget(TabSheet1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAccessibleName(QStringLiteral("Web page"));

    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    giveHint(Edit1, QStringLiteral("|Address bar. Input here a valid web address. Or type what you want to search "
                                   "(e.g. latest version of Quorvane)"));

    // The engine's view is put into this container later by ensureEngine, so the window can be
    // built even when no engine starts.
    WebBrowser1 = new QWidget(Panel2);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    giveHint(WebBrowser1, QStringLiteral(
        "|Integrated web browser. Display the result of navigation. Right click for the context menu."));
    auto *view = new QVBoxLayout(WebBrowser1);
    view->setContentsMargins(0, 0, 0, 0);

    SBNav = new QStatusBar(Panel2);
    SBNav->setObjectName(QStringLiteral("SBNav"));
    SBNav->setSizeGripEnabled(false);
    giveHint(SBNav, QStringLiteral("|Integrated web browser navigation status"));

    auto *layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Edit1);
    layout->addWidget(WebBrowser1, 1);
    layout->addWidget(SBNav);
}

void TFormNav::buildContextMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Sortedlist1 = PopupMenu1->addAction(QStringLiteral("Sorted list"));
    Sortedlist1->setObjectName(QStringLiteral("Sortedlist1"));
    Sortedlist1->setCheckable(true);
    Sortedlist1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    PopupMenu1->addSeparator();
    Clearlist1 = PopupMenu1->addAction(QStringLiteral("Clear list"));
    Clearlist1->setObjectName(QStringLiteral("Clearlist1"));
    Clearlist1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    Clearlist1->setStatusTip(QStringLiteral("Delete the content of the list without prompt message"));
    Deleteselected1 = PopupMenu1->addAction(QStringLiteral("Delete selected"));
    Deleteselected1->setObjectName(QStringLiteral("Deleteselected1"));
    Deleteselected1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // The shortcuts act on the list while it has the focus.
    for (QAction *action : {Sortedlist1, Clearlist1, Deleteselected1}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        CheckListBoxURL->addAction(action);
    }
    connect(Sortedlist1, &QAction::triggered, this, &TFormNav::Sortedlist1Click);
    connect(Clearlist1, &QAction::triggered, this, &TFormNav::Clearlist1Click);
    connect(Deleteselected1, &QAction::triggered, this, &TFormNav::Deleteselected1Click);
    // A menu is a window of its own: its items' hints reach the hint panel from here.
    connect(PopupMenu1, &QMenu::hovered, this, [this](QAction *action) {
        // Only items with a status tip change the panel. Hovering Sorted list or Delete selected
        // leaves the last hint in place.
        if (!action->statusTip().isEmpty())
            HintPanel->setText(action->statusTip());
    });
    // The view reports the click point in viewport coordinates, so the point is mapped from the
    // viewport to open the menu at the mouse.
    CheckListBoxURL->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CheckListBoxURL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(CheckListBoxURL->viewport()->mapToGlobal(at)); });
}

void TFormNav::FormCreate()
{
    // The slider's value is the list panel's width in pixels. Raising the minimum to that width
    // clamps the value to it, and through TBResizeChange the panel keeps the width it has.
    TBResize->setMaximum(width());
    // The list can be widened but never made narrower than it is now.
    TBResize->setMinimum(Panel1->width());
    copyValidateHint();
    LoadINIFile();
}

void TFormNav::LoadINIFile()
{
    PreferencesFile ini(m_services.paths.preferencesFile());
    ini.load();
    // A missing key leaves its value as it is; an absurd size is cut to what a screen can
    // hold. Width and Height are the outer size.
    const QSize outer = outerSize();
    // The current position and outer size are the defaults for missing keys, passed top first,
    // then left, width and height.
    const WindowPlacement stored = MainPreferences::readBrowserPlacement(ini, {y(), x(), outer.width(), outer.height()});
    move(stored.left, stored.top);
    // Each stored side is capped at 16384 and the 16 by 39 frame is taken off, so a stored 800 x
    // 594 gives 784 x 555. A smaller stored size still ends at 784 x 555, the minimum set in the
    // constructor.
    resize(std::min(stored.width, 16384) - kDesignFrame.width(), std::min(stored.height, 16384) - kDesignFrame.height());
    // Nothing is loaded here: the engine is only created when the window is shown.
    Edit1->setText(QStringLiteral("about:blank"));
}

QSize TFormNav::outerSize() const { return size() + kDesignFrame; }

void TFormNav::copyValidateHint()
{
    // Reads the dynamic property hint of the main window's validate button. It is read again on
    // every activation, so a changed hint there is followed here.
    giveHint(cyValidateURL, m_main.cyValidateCheckedURL->property("hint").toString());
}

void TFormNav::FormActivate() { copyValidateHint(); }

void TFormNav::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Activation changes come both when the window gains focus and when it loses it; only gaining
    // it refreshes the hint.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFormNav::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centres only on the first showing, so a later reshow keeps the window where it is. The
    // engine is tried again on every showing.
    if (!m_shownBefore) {
        m_shownBefore = true;
        centreOnDesktop(*this);
    }
    ensureEngine();
}

bool TFormNav::ensureEngine()
{
    // Once an engine exists, later calls return at once. Back, forward, refresh and stop check
    // m_engine instead and do nothing without one.
    if (m_engine)
        return true;
    QString error;
    m_engine = createBrowserEngine(WebBrowser1, &error);
    if (!m_engine) {
        // The rest of the program goes on; the next showing or command tries again.
        SBNav->showMessage(QStringLiteral("The web engine cannot be started: ") + error);
        return false;
    }
    QWidget *view = m_engine->view();
    view->setObjectName(QStringLiteral("WebBrowser1View"));
    // The page's view takes the container's hint, so hovering the page shows the same text.
    giveHint(view, WebBrowser1->property("hint").toString());
    WebBrowser1->layout()->addWidget(view);
    connect(m_engine, &BrowserEngine::beforeNavigate, this, &TFormNav::WebBrowser1BeforeNavigate2);
    connect(m_engine, &BrowserEngine::navigateComplete, this, &TFormNav::WebBrowser1NavigateComplete2);
    connect(m_engine, &BrowserEngine::navigateError, this, &TFormNav::WebBrowser1NavigateError);
    connect(m_engine, &BrowserEngine::navigateInterrupted, this, &TFormNav::navigateInterrupted);
    connect(m_engine, &BrowserEngine::pageProcessEnded, this, [this](const QString &reason) {
        SBNav->showMessage(QStringLiteral("The page's process ") + reason
                           + QStringLiteral(". Refresh or navigate to show a page again."));
        // A page whose process has ended has nothing to stop, so Stop goes off. Back, forward and
        // refresh keep their state.
        cyStop->setEnabled(false);
    });
    connect(m_engine, &BrowserEngine::commandStateChange, this, &TFormNav::WebBrowser1CommandStateChange);
    // The mail address goes to the system's mail program.
    connect(m_engine, &BrowserEngine::mailRequested, this,
            [this](const QUrl &address) { m_services.launcher.openWithDefault(address); });
    // The engine calls this for pages that open new windows. It gets the engine of a new browser
    // window, which is null when that window's engine could not start.
    m_engine->newWindow = [this] { return WebBrowser1NewWindow2(); };
    return true;
}

// --- Navigation ---

void TFormNav::cyNavigateClick()
{
    const QString address = Edit1->text();
    // Words are kept from the engine, which would show a blank page for them, and a
    // script address would run inside the shown site: the page stays.
    const QString scheme = schemeOf(address);
    // A script scheme is always refused. A text with no scheme is refused only when webAddress
    // finds no address in it; either way the page stays and the bar shows why.
    if (scheme == u"javascript" || (scheme.isEmpty() && webAddress(address).isEmpty())) {
        SBNav->showMessage(notAWebAddress(address));
        return;
    }
    if (ensureEngine())
        m_engine->navigate(address);
}

void TFormNav::cyAdvSpeedButton3Click()
{
    // Navigates to the text of the main window's Edit1, which serves as the home page.
    if (ensureEngine())
        m_engine->navigate(m_main.Edit1->text());
}

void TFormNav::cyNavBackClick()
{
    if (m_engine)
        m_engine->goBack();
}

void TFormNav::cyNavForwardClick()
{
    if (m_engine)
        m_engine->goForward();
}

void TFormNav::cyRefreshClick()
{
    if (m_engine)
        m_engine->refresh();
}

void TFormNav::cyStopClick()
{
    if (m_engine)
        m_engine->stop();
    SBNav->showMessage(QStringLiteral("Navigation interrupted: ") + Edit1->text() + QStringLiteral(" ..."));
}

void TFormNav::WebBrowser1BeforeNavigate2(const QString &address)
{
    // The old text is kept because a mail address is sent to the mail program and must not stay in
    // the address bar.
    const QString previous = Edit1->text();
    Edit1->setText(address);
    SBNav->showMessage(QStringLiteral("Navigating to: ") + address + QStringLiteral(" ..."));
    cyStop->setEnabled(true);
    cyPageCapture->setEnabled(true);
    cyAllPageCapture->setEnabled(true);
    // The first seven characters are compared case-insensitively, so mailto: and MailTo: both
    // bring back the old address and turn Stop off. Capture stays on.
    if (Edit1->text().left(7).toUpper() == QLatin1String("MAILTO:")) {
        cyStop->setEnabled(false);
        Edit1->setText(previous);
        SBNav->showMessage(previous);
    }
}

void TFormNav::WebBrowser1NavigateComplete2(const QString &address)
{
    SBNav->showMessage(address);
    // Refresh goes on with the first completed page; no handler here turns it off again.
    cyRefresh->setEnabled(true);
    cyStop->setEnabled(false);
}

void TFormNav::WebBrowser1NavigateError(const QString &address)
{
    SBNav->showMessage(QStringLiteral("Error while navigating to: ") + address);
    cyStop->setEnabled(false);
}

void TFormNav::navigateInterrupted(const QString &address)
{
    SBNav->showMessage(QStringLiteral("Navigation interrupted: ") + address + QStringLiteral(" ..."));
    cyStop->setEnabled(false);
}

void TFormNav::WebBrowser1CommandStateChange(int command, bool enabled)
{
    // Only the back and forward commands are mirrored; other command codes are ignored.
    if (command == BrowserEngine::Forward)
        cyNavForward->setEnabled(enabled);
    else if (command == BrowserEngine::Back)
        cyNavBack->setEnabled(enabled);
}

BrowserEngine *TFormNav::WebBrowser1NewWindow2()
{
    // All popups are owned by the first window of their chain. A popup opened from a popup gets
    // the same opener, so every popup lives until that first window is destroyed.
    TFormNav &first = firstWindow();
    // With no Qt parent the popup is a top-level window, and only the unique_ptr keeps it alive.
    auto popup = std::make_unique<TFormNav>(m_services, m_main);
    popup->m_opener = &first;
    // Showing runs showEvent, which creates the popup's engine, so m_engine is read only
    // afterwards.
    popup->show();
    BrowserEngine *engine = popup->m_engine;
    first.m_popups.push_back(std::move(popup));
    return engine;
}

// An opener is always a first window itself, so one step is enough.
TFormNav &TFormNav::firstWindow() { return m_opener ? *m_opener : *this; }

void TFormNav::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list may not grow wider than the window less a margin; lowering the maximum
    // moves the track bar and so narrows the list.
    const int maximum = width() - 10;
    // A 784-wide window gives a maximum of 774. Without the guard, a maximum below the minimum
    // would drag the minimum down with it: with a minimum of 249 and a width of 250, the 240 is
    // not applied.
    if (maximum >= TBResize->minimum())
        TBResize->setMaximum(maximum);
}

// The slider's value is used directly as the list panel's fixed width in pixels.
void TFormNav::TBResizeChange() { Panel1->setFixedWidth(TBResize->value()); }

// --- Link harvesting ---

QCoro::Task<> TFormNav::cyPageCaptureClick()
{
    // The capture buttons are only enabled once a navigation has begun, and that needs an engine.
    if (!m_engine)
        co_return;
    // The window may be destroyed while the links are read; the guard pointer shows that after
    // each await.
    QPointer<TFormNav> self(this);
    const PageLinks page = co_await readLinks(*m_engine, false);
    if (!self)
        co_return;
    // Links read before an error are still taken, but unsorted, and the error is shown once they
    // are recorded.
    const bool whole = page.error.isEmpty();
    if (!co_await takeLinks(page.links, whole))
        co_return;
    if (!whole)
        m_services.dialogs.message(MessageKind::Error, page.error, MessageButtons::OK);
    // Emitted only when every link was recorded and the window still exists.
    emit harvestFinished();
}

QCoro::Task<> TFormNav::cyAllPageCaptureClick()
{
    if (!m_engine)
        co_return;
    QPointer<TFormNav> self(this);
    const PageLinks page = co_await readLinks(*m_engine, true);
    if (!self)
        co_return;
    // A document that may not be read ends the walk silently; what came before stays.
    if (!co_await takeLinks(page.links, page.error.isEmpty()))
        co_return;
    emit harvestFinished();
}

// Returns false only when the window was destroyed during a yield or a sort wait. Callers then
// stop without touching any member.
QCoro::Task<bool> TFormNav::takeLinks(QStringList links, bool sortAfter)
{
    QPointer<TFormNav> self(this);
    // One change of the list for the whole page; the sort keys are built on a worker
    // while the records follow in groups, with the event loop running between turns.
    m_urlList->append(links);
    std::optional<QFuture<SortedCopy>> sorting;
    if (sortAfter)
        sorting = sortedCopy();
    // For example, 600 short links on a fast machine go out as groups of 256, 256 and 88 in one
    // turn. If 5 ms pass after the first group, the loop sleeps for 0 ms and then goes on with the
    // next group.
    for (qsizetype done = 0; done < links.size();) {
        QElapsedTimer turn;
        turn.start();
        do {
            const qsizetype first = done;
            // The characters are counted after the check, so a group always takes at least one
            // link, however long.
            for (qsizetype chars = 0; done < links.size() && done - first < kRecordGroup && chars < kRecordGroupChars;)
                chars += links[done++].size();
            m_main.AddHistoryRecords(links.mid(first, done - first), CaptureOrigin::Browser);
        } while (done < links.size() && turn.elapsed() < kRecordTurnMs);
        if (done < links.size()) {
            // A zero sleep returns through the event loop, so user actions can change the list
            // meanwhile; the adoption below allows for that.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                co_return false;
        }
    }
    if (sortAfter) {
        // The sort was made from a copy: it holds only while the list is as it was then.
        SortedCopy sorted = co_await *sorting;
        // adopt succeeds only when the list still matches the sort's copy. Two fresh sorts are
        // tried after the first, three in all, before sorting in place.
        bool adopted = self && m_urlList->adopt(*sorted.list);
        for (int attempt = 0; self && !adopted && attempt < 2; ++attempt) {
            QFuture<SortedCopy> again = sortedCopy();
            sorted = co_await again;
            adopted = self && m_urlList->adopt(*sorted.list);
        }
        if (!self)
            co_return false;
        // A list that kept changing under the sort is sorted and measured as it is now.
        if (adopted) {
            // The width measured on the worker is used as is; the fallback below measures on this
            // thread.
            setHorizontalExtent(sorted.widest);
        } else {
            SortURLList(*m_urlList);
            HorScrollBar();
        }
        refreshListState();
    } else {
        // The count follows every change of the list, also of a harvest cut short.
        SBMain->setPanelText(1, QString::number(m_urlList->count()));
    }
    co_return true;
}

// Copies the list on this thread, then orders and measures the copy on a worker. The locale and
// font are captured by value, so the worker touches no widget.
QFuture<TFormNav::SortedCopy> TFormNav::sortedCopy() const
{
    // Measured there too: the widths of a long list would hold the window still.
    return runInThread([sorted = std::make_shared<UrlListReordering>(*m_urlList), locale = collationLocale(),
                        font = CheckListBoxURL->font()] {
        sorted->keepInOrder(sortedURLOrder(sorted->texts(), locale));
        const int widest = widestText(sorted->texts(), font, u"x");
        return SortedCopy{sorted, widest};
    });
}

// Measures on the calling thread; it is used when a worker's result no longer fits the list.
void TFormNav::HorScrollBar() { setHorizontalExtent(widestText(m_urlList->texts(), CheckListBoxURL->font(), u"x")); }

void TFormNav::setHorizontalExtent(int widest)
{
    // The delegate is the ExtentDelegate that buildListPanel installs, the only delegate this
    // window sets.
    auto *delegate = static_cast<ExtentDelegate *>(CheckListBoxURL->itemDelegate());
    // A widest URL of 600 pixels gives an extent of 625.
    delegate->setExtent(widest + 25);
    // The view measures its items again.
    CheckListBoxURL->reset();
}

int TFormNav::horizontalExtent() const
{
    return static_cast<const ExtentDelegate *>(CheckListBoxURL->itemDelegate())->extent();
}

// --- The list ---

void TFormNav::refreshListState()
{
    // Updates the buttons first, then the count in panel 1.
    CheckListBoxURLClickCheck();
    SBMain->setPanelText(1, QString::number(m_urlList->count()));
}

void TFormNav::cyCheckAllClick()
{
    // An empty list is left alone; unticking and deleting run even when it is empty.
    if (m_urlList->isEmpty())
        return;
    m_urlList->setAllChecked(true);
    refreshListState();
}

void TFormNav::cyUncheckAllClick()
{
    m_urlList->setAllChecked(false);
    refreshListState();
}

void TFormNav::cyDeleteClick()
{
    m_urlList->removeChecked();
    refreshListState();
}

void TFormNav::CheckListBoxURLClickCheck()
{
    const bool ticked = m_urlList->checkedCount() > 0;
    cyDelete->setEnabled(ticked);
    // Validation also needs no report in use. This is asked of the class, not of this window's
    // document.
    cyValidateURL->setEnabled(ticked && !UrlListDocument::reportInUse());
}

bool TFormNav::isValidating() const { return m_document->isValidating(); }

void TFormNav::CheckListBoxURLDblClick()
{
    const QModelIndex current = CheckListBoxURL->currentIndex();
    // A current row that is not also selected is not acted on.
    if (!current.isValid() || !CheckListBoxURL->selectionModel()->isSelected(current))
        return;
    const QString address = m_urlList->text(current.row());
    // Unlike the main window's, the first choice opens the address here, not in the
    // chosen browser.
    if (m_main.RGURLListButtons->checkedId() == 1) {
        m_services.dialogs.message(MessageKind::Information, address, MessageButtons::OK);
        return;
    }
    // A harvested script address would run inside whatever site is shown.
    if (refuseUnlessOpenable(m_services, address))
        return;
    // Going through the navigate button checks the address again, as if it had been typed.
    Edit1->setText(address);
    cyNavigate->click();
}

void TFormNav::Sortedlist1Click()
{
    // Turning the mode on sorts at once. Turning it off stops a running sort at its next check.
    m_sorted = Sortedlist1->isChecked();
    keepSortedOrder();
}

namespace {

// The one sort of the lists, with its keys built on a worker; the order only, so that
// duplicates and tick marks stay. Empty when the order is right already.
QFuture<std::vector<qsizetype>> collatedRows(QStringList texts)
{
    // Gives the new order as source row numbers. Texts b, a, c give 1, 0, 2, while a, b, c give an
    // empty vector.
    return runInThread([texts = std::move(texts), locale = collationLocale()] {
        const std::vector<CollatedEntry> entries =
            collatedOrder(texts.size(), [&texts](qsizetype i) { return texts[i]; }, locale);
        std::vector<qsizetype> rows;
        rows.reserve(entries.size());
        for (const CollatedEntry &entry : entries)
            rows.push_back(entry.index);
        // An identity order means nothing has to move, so callers skip the reorder.
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] != qsizetype(i))
                return rows;
        }
        return std::vector<qsizetype>{};
    });
}

} // namespace

void TFormNav::sortWhenSortedMode()
{
    // Once the change that called this is over; the list's own reorder is no change.
    if (m_sorted && !m_reordering)
        QMetaObject::invokeMethod(this, [this] { keepSortedOrder(); }, Qt::QueuedConnection);
}

// Only one sort runs at a time. A request during a sort sets m_sortAgain, and the running loop
// then makes another pass.
QCoro::Task<> TFormNav::keepSortedOrder()
{
    if (!m_sorted || m_urlList->count() < 2)
        co_return;
    if (m_sorting) {
        m_sortAgain = true;
        co_return;
    }
    QPointer<TFormNav> self(this);
    m_sorting = true;
    do {
        m_sortAgain = false;
        // The row ids are noted before the worker starts. Its order fits only a list with the same
        // ids in the same rows.
        std::vector<UrlListModel::ItemId> ids;
        ids.reserve(size_t(m_urlList->count()));
        for (int row = 0; row < m_urlList->count(); ++row)
            ids.push_back(m_urlList->idAt(row));
        QFuture<std::vector<qsizetype>> sorting = collatedRows(m_urlList->texts());
        const std::vector<qsizetype> order = co_await sorting;
        if (!self)
            co_return;
        // Sorted mode was turned off during the wait, so the loop stops without reordering.
        if (!m_sorted)
            break;
        bool unchanged = size_t(m_urlList->count()) == ids.size();
        for (int row = 0; unchanged && row < m_urlList->count(); ++row)
            unchanged = m_urlList->idAt(row) == ids[size_t(row)];
        // Any insertion, removal or move during the wait makes this order useless, so the loop
        // goes round again.
        if (!unchanged) {
            m_sortAgain = true;
        } else if (!order.empty()) {
            // Each item stays itself for a validation pass that awaits.
            m_reordering = true;
            // The flag is raised only while keepInOrder runs, so the model signals it emits
            // schedule no new sort.
            m_urlList->keepInOrder(order, UrlListModel::Ticks::Keep);
            m_reordering = false;
        }
    } while (m_sortAgain && m_sorted);
    // Every exit reaches this except a destroyed window, so a later call can start a new sort.
    m_sorting = false;
}

void TFormNav::Clearlist1Click()
{
    // Clears without asking, then updates the count and buttons.
    m_urlList->clear();
    refreshListState();
}

void TFormNav::Deleteselected1Click()
{
    const QModelIndex current = CheckListBoxURL->currentIndex();
    if (!current.isValid() || !CheckListBoxURL->selectionModel()->isSelected(current))
        return;
    // Removes only the selected row; ticks on other rows stay as they are.
    m_urlList->removeRows(current.row(), 1);
    refreshListState();
}

} // namespace quorvane
