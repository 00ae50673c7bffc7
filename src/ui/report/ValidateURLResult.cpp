/*
 * Builds and drives the validation report: two checkable URL lists, valid and invalid, that a
 * validation pass fills through clearReport and addResult before showReport shows the window.
 * Toolbar buttons tick, untick or delete ticked items, and return ticked invalid URLs to the valid
 * list. Sync buttons write all or only the ticked valid URLs, by overwrite or append, into the
 * main window's captured list or the first browser window's list, as chosen in RGSync. Button
 * states follow check-role dataChanged signals of the two models, except while tick all or untick
 * all runs under m_tickingAll. WidestTextDelegate widens every item to the widest text so the
 * lists scroll sideways, and HorScrollBar refits it on resize, on a show with a selection, and
 * after refills. An invalid URL can be copied into EditURL, probed again asynchronously, and added
 * to the valid list when the probe accepts it.
 */
#include "ui/report/ValidateURLResult.h"

#include "core/SortURLList.h"
#include "core/UrlListModel.h"
#include "core/UrlProbe.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "ui/widgets/Hints.h"
#include "ui/main/Main.h"
#include "ui/widgets/OpenURL.h"
#include "ui/widgets/PictureButton.h"
#include "ui/browser/WebMonitor.h"
#include "ui/widgets/Centring.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// The client area at design, which is also the smallest: with the frame of the desktop
// the window was drawn for (8 pixels each side, 39 in height), 637 x 534 outside.
constexpr int kMinimumWidth = 621;
constexpr int kMinimumHeight = 495;
// Fixed width of the valid group; the invalid group gets stretch 1 in the body layout and takes
// all width beyond it.
constexpr int kValidGroupWidth = 295;

// Starting hint of the valid list; once connectControls has run, validListHintChanged from the
// main window replaces it.
const QString kValidListHint =
    QStringLiteral("|Valid URL list. Double click an item to navigate to this URL with the default browser");

// Builds a single-selection list over a model that the user cannot edit in place, with the
// delegate that sets item widths.
QListView *makeList(QWidget *parent, const QString &name, const QString &caption, const QString &hint,
                    UrlListModel *model, QAbstractItemDelegate *delegate)
{
    auto *view = new QListView(parent);
    view->setObjectName(name);
    view->setAccessibleName(caption);
    setHint(view, hint);
    view->setModel(model);
    view->setItemDelegate(delegate);
    // With uniform sizes the view can take one item's size hint for every row, which fits a
    // delegate that gives all items the same width.
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Items can be wider than the view, so sideways scrolling goes by pixel rather than by item.
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    return view;
}

// Texts of the ticked rows in list order; an empty list or one with no ticks gives an empty list.
QStringList tickedTexts(const UrlListModel &list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) {
        if (list.isChecked(row))
            texts.append(list.text(row));
    }
    return texts;
}

// Relies on setModel in makeList having given each view a selection model.
bool hasSelection(const QListView *view) { return view->selectionModel()->hasSelection(); }

} // namespace

// HorScrollBar's measure of one list: the widest text with one "x" more, in the list's
// font, plus 25 pixels, given to every item so that the list scrolls sideways as soon as
// one text is wider than the list. Texts are measured once: a resize of a window with a
// long report does not measure them all again.
class WidestTextDelegate : public QStyledItemDelegate {
public:
    WidestTextDelegate(const UrlListModel &list, QObject *parent) : QStyledItemDelegate(parent), m_list(list)
    {
        // Makes the next fit measure from row 0; a removal needs this because the widest text may
        // have been among the removed rows.
        const auto forget = [this] { m_measured = 0; };
        connect(&list, &QAbstractItemModel::modelReset, this, forget);
        connect(&list, &QAbstractItemModel::rowsRemoved, this, forget);
        // Passes append at the end; an insertion anywhere else is measured afresh.
        connect(&list, &QAbstractItemModel::rowsInserted, this, [this, forget](const QModelIndex &, int first) {
            // Example: with 10 rows measured, an insertion at row 10 keeps the cache and the next
            // fit measures only row 10 on; an insertion at row 3 shifts measured rows past the
            // cursor and leaves the new row unmeasured, so all is forgotten.
            if (first < m_measured)
                forget();
        });
    }

    // Only the width changes: an item whose own hint is wider keeps it, and before the first fit
    // m_extent is 0, so the base hint stands.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(std::max(size.width(), m_extent));
        return size;
    }

    // Measures incrementally: only rows from m_measured to the end are added to the running
    // widest, so a second call with no new rows measures nothing. A new font, or a cache forgotten
    // by the model signals, restarts from row 0 with m_widest at 0.
    void fit(const QFont &font)
    {
        if (font != m_font) {
            m_font = font;
            m_measured = 0;
        }
        if (m_measured == 0)
            m_widest = 0;
        const QFontMetrics metrics(font);
        // On an empty list nothing is measured, m_widest stays 0 and the extent becomes 25.
        for (; m_measured < m_list.count(); ++m_measured)
            m_widest = std::max(m_widest, metrics.horizontalAdvance(m_list.text(m_measured) + QLatin1Char('x')));
        // Example: a widest advance of 200 pixels gives 225; when the extent is unchanged nothing
        // is emitted.
        const int extent = m_widest + 25;
        if (extent != m_extent) {
            m_extent = extent;
            // The invalid index tells the view that item sizes changed without naming one item.
            emit sizeHintChanged({});
        }
    }

private:
    // Held by reference: both the model and this delegate are made with the form as parent in its
    // constructor.
    const UrlListModel &m_list;
    // Font of the last fit; a different font voids every measure.
    QFont m_font;
    // Rows already folded into m_widest; the next fit starts at this row.
    int m_measured = 0;
    int m_widest = 0;
    // Width given to every item; 0 until the first fit.
    int m_extent = 0;
};

// Members are initialised in declaration order, so m_valid and m_invalid exist before the
// delegates that bind to them. Widgets are all built before connectControls, which connects to
// each of them.
TForm2::TForm2(Services &services, TForm1 &mainWindow, QWidget *parent)
    : QWidget(parent), m_services(services), m_main(mainWindow), m_valid(new UrlListModel(this)),
      m_invalid(new UrlListModel(this)), m_validWidth(new WidestTextDelegate(*m_valid, this)),
      m_invalidWidth(new WidestTextDelegate(*m_invalid, this))
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Validation of URL report"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/validate.svg")));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Opens at the design size, which is also the minimum.
    resize(kMinimumWidth, kMinimumHeight);

    buildToolbar();
    buildLists();
    HintPanel = new QLabel(QStringLiteral("HintPanel"), this);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    HintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    HintPanel->setMinimumHeight(22);
    routeHints(this, HintPanel);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(4, 4, 4, 4);
    body->addWidget(GroupBoxValid);
    // Stretch 1 sends all extra width to the invalid group, since the valid group has a fixed
    // width.
    body->addWidget(GroupBoxInvalid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    // Extra height goes to the lists; the toolbar and hint panel keep their own height.
    layout->addLayout(body, 1);
    layout->addWidget(HintPanel);

    connectControls();
    // Runs after the connections, so the re-probe button ends disabled until text is typed or an
    // invalid item is chosen.
    FormCreate();
}

TForm2::~TForm2() = default;

// Row order in Panel1: three valid-list buttons, the RGSync radio group, four invalid-list
// buttons, a stretch, and the close button at the far right. add stores each new button in the
// member it is given, which the setEnabled calls at the end rely on.
void TForm2::buildToolbar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    PictureToolbar tools(Panel1);
    tools.add(cyAdvSpeedButton2, "cyAdvSpeedButton2", "tickall", QStringLiteral("|Tick all the items in the Valid URL list"));
    tools.add(cyAdvSpeedButton3, "cyAdvSpeedButton3", "untickall",
              QStringLiteral("|Untick all the items in the Valid URL list"));
    tools.add(cyDeleteValidChecked, "cyDeleteValidChecked", "deleteticked",
              QStringLiteral("|Delete all ticked items from the Valid URL list"));

    RGSync = new QGroupBox(QStringLiteral("Sync URL List"), Panel1);
    RGSync->setObjectName(QStringLiteral("RGSync"));
    RGSync->setAccessibleName(RGSync->title());
    setHint(RGSync, QStringLiteral("|The validation report always point to the sender. You can always modify the recipient of the sync."));
    RGSyncButtons = new QButtonGroup(RGSync);
    auto *radios = new QVBoxLayout(RGSync);
    radios->setContentsMargins(6, 0, 6, 2);
    radios->setSpacing(0);
    const QStringList targets{QStringLiteral("URL Capture"), QStringLiteral("Browser list")};
    // Each radio's id is its position in targets, 0 and 1, matching SyncTarget, so checkedId and
    // button(target) convert directly.
    for (int i = 0; i < targets.size(); ++i) {
        auto *radio = new QRadioButton(targets[i], RGSync);
        radio->setObjectName(QStringLiteral("RGSyncItem%1").arg(i));
        radio->setAccessibleName(targets[i]);
        RGSyncButtons->addButton(radio, i);
        radios->addWidget(radio);
    }
    // The captured list is the target until showReport selects another.
    RGSyncButtons->button(SyncToCapturedList)->setChecked(true);
    tools.addWidget(RGSync);

    tools.add(cyAdvSpeedButton1, "cyAdvSpeedButton1", "tickall", QStringLiteral("|Tick all the items in the Invalid URL list"));
    tools.add(cyAdvSpeedButton4, "cyAdvSpeedButton4", "untickall",
              QStringLiteral("|Untick all the items in the Invalid URL list"));
    tools.add(cyDeleteInvalidChecked, "cyDeleteInvalidChecked", "deleteticked",
              QStringLiteral("|Delete all ticked items from the Invalid URL list"));
    tools.add(cyReturnInvalid, "cyReturnInvalid", "returninvalid",
              QStringLiteral("|Return ticked invalid url to the Valid URL List"));
    tools.addStretch();
    tools.add(cyAdvSpeedButton7, "cyAdvSpeedButton7", "close",
              QStringLiteral("|Close the Validation of URL report window and return to the main window"));
    // Nothing is ticked yet; CLBValidClickCheck and CLBInvalidClickCheck enable these once a tick
    // appears.
    cyDeleteValidChecked->setEnabled(false);
    cyDeleteInvalidChecked->setEnabled(false);
    cyReturnInvalid->setEnabled(false);
}

void TForm2::buildLists()
{
    GroupBoxValid = new QGroupBox(QStringLiteral("Valid URL list"), this);
    GroupBoxValid->setObjectName(QStringLiteral("GroupBoxValid"));
    GroupBoxValid->setAccessibleName(GroupBoxValid->title());
    GroupBoxValid->setFixedWidth(kValidGroupWidth);
    CLBValid = makeList(GroupBoxValid, QStringLiteral("CLBValid"), QStringLiteral("Valid URL list"), kValidListHint,
                        m_valid, m_validWidth);
    Panel5 = new QWidget(GroupBoxValid);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    PictureToolbar sync(Panel5);
    sync.add(cySyncURLList, "cySyncURLList", "syncoverwrite",
             QStringLiteral("|URL captured list is overwritten with the valid URL list. Sync with and empty Valid URL list is possible"));
    sync.add(cySyncURLListAppend, "cySyncURLListAppend", "syncappend",
             QStringLiteral("|Append the Valid list to the URL captured list.  No duplicate."));
    sync.add(cySyncCheckedURLList, "cySyncCheckedURLList", "syncticked",
             QStringLiteral("|URL captured list is overwritten with the checked item of the valid URL list"));
    sync.add(cySyncURLListAppendChecked, "cySyncURLListAppendChecked", "syncappendticked",
             QStringLiteral("|Append the checked item of the valid URL list to the URL captured list. No duplicate"));
    sync.addStretch();
    // The ticked-only sync buttons wait for a tick; the overwrite and append buttons start
    // enabled, and HorScrollBar later ties append to the valid list having rows.
    cySyncCheckedURLList->setEnabled(false);
    cySyncURLListAppendChecked->setEnabled(false);
    auto *valid = new QVBoxLayout(GroupBoxValid);
    valid->setContentsMargins(4, 4, 4, 4);
    valid->addWidget(CLBValid, 1);
    valid->addWidget(Panel5);

    GroupBoxInvalid = new QGroupBox(QStringLiteral("Invalid URL list"), this);
    GroupBoxInvalid->setObjectName(QStringLiteral("GroupBoxInvalid"));
    GroupBoxInvalid->setAccessibleName(GroupBoxInvalid->title());
    CLBInvalid = makeList(GroupBoxInvalid, QStringLiteral("CLBInvalid"), QStringLiteral("Invalid URL list"),
                          QStringLiteral("|List of invalid URL. Click an item to edit"), m_invalid, m_invalidWidth);
    EditURL = new QLineEdit(GroupBoxInvalid);
    EditURL->setObjectName(QStringLiteral("EditURL"));
    EditURL->setAccessibleName(QStringLiteral("URL to validate"));
    setHint(EditURL, QStringLiteral("|Input here a URL to validate"));
    // This hint has no bar: it shows as a tooltip too.
    cyEditURL = makePictureButton(GroupBoxInvalid, QStringLiteral("cyEditURL"), QStringLiteral("reprobe"),
                                  QStringLiteral("Validate URL. Result is send to the Valid URL list if the URL of validation is successful"));
    auto *edit = new QHBoxLayout;
    edit->addWidget(EditURL, 1);
    edit->addWidget(cyEditURL);
    auto *invalid = new QVBoxLayout(GroupBoxInvalid);
    invalid->setContentsMargins(4, 4, 4, 4);
    invalid->addWidget(CLBInvalid, 1);
    invalid->addLayout(edit);
}

void TForm2::connectControls()
{
    connect(cyAdvSpeedButton2, &QToolButton::clicked, this, &TForm2::cyAdvSpeedButton2Click);
    connect(cyAdvSpeedButton3, &QToolButton::clicked, this, &TForm2::cyAdvSpeedButton3Click);
    connect(cyDeleteValidChecked, &QToolButton::clicked, this, &TForm2::cyDeleteValidCheckedClick);
    connect(cyAdvSpeedButton1, &QToolButton::clicked, this, &TForm2::cyAdvSpeedButton1Click);
    connect(cyAdvSpeedButton4, &QToolButton::clicked, this, &TForm2::cyAdvSpeedButton4Click);
    connect(cyDeleteInvalidChecked, &QToolButton::clicked, this, &TForm2::cyDeleteInvalidCheckedClick);
    connect(cyReturnInvalid, &QToolButton::clicked, this, &TForm2::cyReturnInvalidClick);
    connect(cyAdvSpeedButton7, &QToolButton::clicked, this, &TForm2::cyAdvSpeedButton7Click);
    connect(cySyncURLList, &QToolButton::clicked, this, &TForm2::cySyncURLListClick);
    connect(cySyncURLListAppend, &QToolButton::clicked, this, &TForm2::cySyncURLListAppendClick);
    connect(cySyncCheckedURLList, &QToolButton::clicked, this, &TForm2::cySyncCheckedURLListClick);
    connect(cySyncURLListAppendChecked, &QToolButton::clicked, this, &TForm2::cySyncURLListAppendCheckedClick);
    connect(EditURL, &QLineEdit::textChanged, this, &TForm2::EditURLChange);
    connect(cyEditURL, &QToolButton::clicked, this, &TForm2::cyEditURLClick);
    connect(CLBValid, &QListView::doubleClicked, this, &TForm2::CLBValidDblClick);
    // A selection change, by mouse or keyboard, copies the selected invalid URL into EditURL.
    connect(CLBInvalid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TForm2::CLBInvalidClick);
    // A click on the item already selected copies it again.
    connect(CLBInvalid, &QListView::clicked, this, &TForm2::CLBInvalidClick);
    // A tick mark changed in a list; tick all and untick all apply their own rules.
    const auto onTicks = [this](void (TForm2::*rule)()) {
        return [this, rule](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
            if (!m_tickingAll && roles.contains(Qt::CheckStateRole))
                (this->*rule)();
        };
    };
    connect(m_valid, &QAbstractItemModel::dataChanged, this, onTicks(&TForm2::CLBValidClickCheck));
    // The double-click option of the main window says what a double click here does.
    connect(&m_main, &TForm1::validListHintChanged, this, [this](const QString &hint) { setHint(CLBValid, hint); });
    connect(m_invalid, &QAbstractItemModel::dataChanged, this, onTicks(&TForm2::CLBInvalidClickCheck));
}

void TForm2::FormCreate()
{
    EditURL->clear();
    cyEditURL->setEnabled(false);
}

void TForm2::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TForm2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm2::FormShow()
{
    // Either list with a selection triggers a refit; when both do, the second call finds no new
    // rows and the same extent, so it emits nothing.
    if (hasSelection(CLBValid))
        HorScrollBar();
    if (hasSelection(CLBInvalid))
        HorScrollBar();
}

void TForm2::FormResize() { HorScrollBar(); }

// Refits both delegates to the lists' current fonts, measuring only rows added since the last fit,
// and offers append-all only while the valid list has rows.
void TForm2::HorScrollBar()
{
    m_validWidth->fit(CLBValid->font());
    m_invalidWidth->fit(CLBInvalid->font());
    cySyncURLListAppend->setEnabled(!m_valid->isEmpty());
}

void TForm2::clearReport()
{
    m_valid->clear();
    m_invalid->clear();
}

// Appends only: no sort and no refit; showReport's HorScrollBar refits after the pass.
void TForm2::addResult(const QString &url, bool valid) { (valid ? m_valid : m_invalid)->append(url); }

void TForm2::showReport(SyncTarget target)
{
    // Expects target to be 0 or 1, the ids that buildToolbar gave the radios.
    RGSyncButtons->button(target)->setChecked(true);
    // The lists were refilled: their scrolling and the append button follow them, also
    // when the window is open already and gets no resize.
    HorScrollBar();
    const bool wasVisible = isVisible();
    show();
    // Centres only a hidden window, so an open window the user moved stays where it is.
    if (!wasVisible)
        centreOn(*this, m_main.frameGeometry());
    raise();
    activateWindow();
}

// --- Sync commands ---

UrlListModel *TForm2::syncList(int target) const
{
    // Any other id, such as -1 from checkedId with nothing checked, falls through to null, and the
    // sync commands then change nothing and show no message.
    if (target == SyncToCapturedList)
        return &m_main.urlList();
    // The first browser window; those that pages open are never a target.
    if (target == SyncToBrowserList && m_main.FormNav)
        return &m_main.FormNav->urlList();
    return nullptr;
}

// After a sync the target's window is told. The captured list is sorted by the main window, marked
// modified and given a "Modified" state. The browser list is sorted and its state refreshed; this
// needs FormNav, which syncList checked before.
void TForm2::syncedInto(int target)
{
    if (target == SyncToCapturedList) {
        m_main.sortCapturedList();
        m_main.ListModified = true;
        m_main.setListState(QStringLiteral("Modified"));
    } else if (target == SyncToBrowserList) {
        SortURLList(m_main.FormNav->urlList());
        m_main.FormNav->refreshListState();
    }
}

void TForm2::syncMessage(int target, const QString &toCapturedList, const QString &toBrowserList)
{
    // Chooses one of the two messages by target; it is shown even when the target was left
    // unchanged.
    m_services.dialogs.message(MessageKind::Information,
                               target == SyncToCapturedList ? toCapturedList : toBrowserList, MessageButtons::OK);
}

void TForm2::cySyncURLListClick()
{
    const int target = RGSyncButtons->checkedId();
    UrlListModel *list = syncList(target);
    if (!list)
        return;
    // Runs even on an empty valid list: the target is emptied, then sorted and marked modified.
    list->replaceAll(m_valid->texts());
    syncedInto(target);
    syncMessage(target, QStringLiteral("URL captured list is overwritten with the content of the valid URL list"),
                QStringLiteral("URL browser list is overwritten with the content of the valid URL list"));
}

void TForm2::cySyncCheckedURLListClick()
{
    const int target = RGSyncButtons->checkedId();
    UrlListModel *list = syncList(target);
    if (!list)
        return;
    // Example: 5 valid rows with 2 ticked leaves the target holding exactly those 2; with rows but
    // none ticked the target is emptied; an empty valid list leaves it untouched but still shows
    // the message.
    if (!m_valid->isEmpty()) {
        list->replaceAll(tickedTexts(*m_valid));
        syncedInto(target);
    }
    syncMessage(target, QStringLiteral("URL captured list is overwritten with ticked item of the valid URL list"),
                QStringLiteral("URL browser list is overwritten with ticked item of the valid URL list"));
}

void TForm2::cySyncURLListAppendClick()
{
    const int target = RGSyncButtons->checkedId();
    UrlListModel *list = syncList(target);
    if (!list)
        return;
    // One sort after all the URLs gives the list a sort after each one would.
    if (!m_valid->isEmpty()) {
        list->append(m_valid->texts());
        syncedInto(target);
    }
    syncMessage(target, QStringLiteral("Content of the valid URL list appended to the URL list"),
                QStringLiteral("Content of the valid URL list appended to the URL browser list"));
}

void TForm2::cySyncURLListAppendCheckedClick()
{
    const int target = RGSyncButtons->checkedId();
    UrlListModel *list = syncList(target);
    if (!list)
        return;
    const QStringList ticked = tickedTexts(*m_valid);
    // With no ticks the target is neither changed nor re-sorted, yet the message still shows.
    if (!ticked.isEmpty()) {
        list->append(ticked);
        syncedInto(target);
    }
    syncMessage(target, QStringLiteral("Ticked item of the valid URL list appended to the URL list"),
                QStringLiteral("Ticked item of the valid URL list appended to the URL browser list"));
}

// --- The two lists ---

void TForm2::cyDeleteValidCheckedClick()
{
    m_valid->removeChecked();
    // Nothing ticked remains after the removal, so the button is disabled without counting.
    cyDeleteValidChecked->setEnabled(false);
}

void TForm2::cyDeleteInvalidCheckedClick()
{
    m_invalid->removeChecked();
    cyDeleteInvalidChecked->setEnabled(false);
}

void TForm2::cyReturnInvalidClick()
{
    QStringList returned;
    // Walks from the last row, so returned holds the ticked URLs in reverse order; the sort after
    // appending makes that order irrelevant.
    for (int row = m_invalid->count() - 1; row >= 0; --row) {
        if (m_invalid->isChecked(row))
            returned.append(m_invalid->text(row));
    }
    if (returned.isEmpty())
        return;
    // The URLs are not probed again, and stay ticked in the invalid list.
    m_valid->append(returned);
    SortURLList(*m_valid);
}

void TForm2::CLBValidClickCheck()
{
    // Both ticked-only sync buttons and delete follow whether any valid row is ticked.
    const bool anyTicked = m_valid->checkedCount() > 0;
    cySyncCheckedURLList->setEnabled(anyTicked);
    cySyncURLListAppendChecked->setEnabled(anyTicked);
    cyDeleteValidChecked->setEnabled(anyTicked);
}

void TForm2::CLBInvalidClickCheck()
{
    // Only enables: losing the selection leaves the re-probe button as it was.
    if (hasSelection(CLBInvalid))
        cyEditURL->setEnabled(true);
    const bool anyTicked = m_invalid->checkedCount() > 0;
    cyDeleteInvalidChecked->setEnabled(anyTicked);
    cyReturnInvalid->setEnabled(anyTicked);
}

void TForm2::CLBInvalidClick()
{
    const QModelIndexList selected = CLBInvalid->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // Single selection gives one index. The new text reaches EditURLChange through textChanged as
    // well.
    EditURL->setText(m_invalid->text(selected.first().row()));
    cyEditURL->setEnabled(true);
}

void TForm2::cyAdvSpeedButton2Click()
{
    // m_tickingAll mutes the dataChanged rule however many signals setAllChecked emits; the rule
    // then runs once after it.
    m_tickingAll = true;
    m_valid->setAllChecked(true);
    m_tickingAll = false;
    CLBValidClickCheck();
}

void TForm2::cyAdvSpeedButton3Click()
{
    m_tickingAll = true;
    m_valid->setAllChecked(false);
    m_tickingAll = false;
    CLBValidClickCheck();
}

void TForm2::cyAdvSpeedButton1Click()
{
    m_tickingAll = true;
    m_invalid->setAllChecked(true);
    m_tickingAll = false;
    // On an empty list nothing gets ticked and delete stays disabled.
    if (m_invalid->checkedCount() > 0) {
        cyDeleteInvalidChecked->setEnabled(true);
        cyReturnInvalid->setEnabled(true);
    } else {
        cyDeleteInvalidChecked->setEnabled(false);
    }
}

void TForm2::cyAdvSpeedButton4Click()
{
    m_tickingAll = true;
    m_invalid->setAllChecked(false);
    m_tickingAll = false;
    // Everything is now unticked, so both buttons are disabled without counting.
    cyDeleteInvalidChecked->setEnabled(false);
    cyReturnInvalid->setEnabled(false);
}

void TForm2::cyAdvSpeedButton7Click() { close(); }

// --- Editing and opening ---

void TForm2::EditURLChange() { cyEditURL->setEnabled(!EditURL->text().isEmpty()); }

QCoro::Task<> TForm2::cyEditURLClick()
{
    // The window may be destroyed while the probe is awaited; the guard then ends the coroutine
    // before any member is touched.
    QPointer<TForm2> self(this);
    // Taken before the await, so the warning names the text that was probed even if the field
    // changes meanwhile.
    const QString text = EditURL->text();
    const ProbeResult result = co_await m_main.probe().CheckURL(text);
    if (!self)
        co_return;
    if (result.accepted) {
        // The form the probe judged, "http://" added where it was missing.
        m_valid->append(result.LastCheckedURL);
        SortURLList(*m_valid);
        HorScrollBar();
    } else {
        // On rejection the valid list is unchanged, and the text stays in EditURL for another try.
        m_services.dialogs.message(MessageKind::Warning, text + QStringLiteral(" is invalid."), MessageButtons::OK);
    }
    const bool selected = hasSelection(CLBValid);
    // HorScrollBar below sets cySyncURLListAppend again from whether the valid list has rows, so
    // that later setting is the one that stays.
    cySyncURLListAppend->setEnabled(selected);
    cySyncURLListAppendChecked->setEnabled(selected);
    HorScrollBar();
    // Emitted on both outcomes, but not when the window went away during the probe.
    emit reprobed();
}

void TForm2::CLBValidDblClick()
{
    const QModelIndexList selected = CLBValid->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const QString url = m_valid->text(selected.first().row());
    // When id 1 is checked in the main window's option group, the URL is shown in a message
    // instead of being opened.
    if (m_main.RGURLListButtons->checkedId() == 1) {
        m_services.dialogs.message(MessageKind::Information, url, MessageButtons::OK);
        return;
    }
    // This list opens with the system's default handler, whatever browser was chosen.
    BrowserChoice systemDefault;
    // Same services as the form's own, except the browser choice, which is default-constructed.
    Services viaDefault{m_services.dialogs, m_services.connectivity, m_services.clipboard,
                        m_services.paths,   m_services.launcher,     systemDefault};
    OpenURL(viaDefault, url);
}

} // namespace quorvane
