/*
 * Keeps the captured URLs in a grid and offers commands on them: new list, CSV save and load,
 * sort, duplicate removal, search, print and an export of the URL column. A HistoryModel holds the
 * rows, with a header row first and an empty row last. HistoryRecorder adds captures to the model,
 * and HistoryGridProxy sits between it and the QTableView. Heavy work runs through runInThread on
 * a copy or snapshot of the table while a Busy object disables the panels. Coroutines check a
 * QPointer to the window after each await, and a result is merged back with adopt, or re-applied
 * to the live model when adopt refuses it. Most commands return at once while m_busy is set.
 */
#include "ui/history/CaptureHistory.h"

#include "core/Background.h"
#include "core/HistoryCsv.h"
#include "core/HistoryModel.h"
#include "core/HistoryRecorder.h"
#include "core/HistoryTools.h"
#include "core/UrlListFile.h"
#include "platform/AppPaths.h"
#include "ui/widgets/CloseOnEscape.h"
#include "ui/widgets/Hints.h"
#include "ui/history/HistoryColumnWidths.h"
#include "ui/history/HistoryPrintout.h"
#include "ui/main/Main.h"
#include "ui/widgets/OpenURL.h"
#include "ui/widgets/PanelStatusBar.h"
#include "ui/widgets/PictureButton.h"
#include "ui/widgets/Centring.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPromise>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QCoreApplication>
#include <QVBoxLayout>

namespace quorvane {

namespace {

const QString kCsvFilter = QStringLiteral("Comma Separated Value file (*.csv)|*.csv");
// The failing command appends the folder to this text.
const QString kCannotSave = QStringLiteral("Cannot save the capture history to: \r\n");
// How long the exit save waits for name lookups that have not answered yet.
constexpr std::chrono::milliseconds kLookupGrace{1000};
// Shown with an Abort button by both save-as and the URL export when there is no record.
const QString kNothingToSave = QStringLiteral("Nothing to save, the list is empty.");
// A longer printout is asked about first.
constexpr int kPagesWithoutAsking = 50;
// How often a print run's progress is shown.
constexpr std::chrono::milliseconds kPrintPoll{100};
// Cells the search looks at before it lets the window handle its events again.
constexpr int kSearchSlice = 50000;
// Added to a read error only when the file is the default history file.
const QString kDefaultFileKept =
    QStringLiteral("\r\nThe file is kept as it is: leaving the program does not save the history over it.");

// Up to this many rows, the columns are measured at once; a longer history is measured
// on a thread of its own and the columns change when it is done.
constexpr int kMeasureAtOnce = 20000;

// The records of a copy of the table: every row but the header and the empty last row.
int recordCount(const HistoryTable &rows) { return std::max(rows.rowCount() - 2, 0); }

// What a tool made of a snapshot of the table on a worker thread.
struct Arranged {
    // The snapshot's rows in their new order, or without the removed ones.
    HistorySnapshot rows;
    // Sort: the rows in their new order. Duplicate removal: the rows removed.
    std::vector<int> order;
    // Duplicate removal: the row each removed one repeats.
    std::vector<int> originals;
    // Where each row of the snapshot went, -1 where a change meanwhile forbids it.
    std::vector<int> position;
};

} // namespace

// Holds the table and the commands still while a load or a save runs.
class TForm5::Busy {
public:
    // Each Busy sets one override cursor and end restores exactly one, which the override cursor
    // stack requires.
    explicit Busy(TForm5 *form) : m_form(form)
    {
        m_form->setBusy(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Busy() { end(); }
    void end()
    {
        // end can run early, before a message box, and again from the destructor; the flag keeps
        // the cursor from being restored twice.
        if (m_ended)
            return;
        m_ended = true;
        QApplication::restoreOverrideCursor();
        // A window destroyed meanwhile is not touched, but the cursor is restored regardless.
        if (m_form)
            m_form->setBusy(false);
    }

private:
    QPointer<TForm5> m_form;
    bool m_ended = false;
};

// m_recorder and m_grid are built on m_history, which must already exist when they are.
TForm5::TForm5(Services &services, TForm1 &mainWindow, QWidget *parent)
    : QWidget(parent), m_services(services), m_main(mainWindow), m_history(new HistoryModel(this)),
      m_recorder(new HistoryRecorder(*m_history, services.connectivity, this)),
      m_grid(new HistoryGridProxy(m_history, this))
{
    setObjectName(QStringLiteral("TForm5"));
    centreOnFirstShow(*this);
    setWindowTitle(QStringLiteral("Capture History"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/history.svg")));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    setFont(font);
    resize(784, 561);
    setMinimumSize(784, 561);

    // The panels come before the hint panel, the status bar, the layout and connectTools, which
    // all use them; FormCreate comes last.
    buildToolbar();
    buildGrid();
    buildBottom();

    HintPanel = new QLabel(QStringLiteral("HintPanel"), this);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    HintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    HintPanel->setMinimumHeight(22);
    routeHints(this, HintPanel);

    // SGHistorySelectCell writes the selected row, column and cell text to panels 1, 3 and 4;
    // panels 0 and 2 hold the captions.
    SB = new PanelStatusBar({{35, QStringLiteral("Row:"), true},
                             {60, QString()},
                             {35, QStringLiteral("Col:"), true},
                             {60, QString()},
                             {50, QString()}},
                            this);
    SB->setObjectName(QStringLiteral("SB"));
    SB->setAccessibleName(QStringLiteral("Selected entry"));
    setHint(SB, QStringLiteral("|Information about the selected entry in the database are shown here"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(SGHistory, 1);
    layout->addWidget(PanelBottom);
    layout->addWidget(HintPanel);
    layout->addWidget(SB);

    connect(cyNewList, &QToolButton::clicked, this, [this] { cyNewListClick(); });
    connect(cySaveHistory, &QToolButton::clicked, this, [this] { cySaveHistoryClick(); });
    connect(cySaveHistoryAs, &QToolButton::clicked, this, [this] { cySaveHistoryAsClick(); });
    connect(cyLoadHistory, &QToolButton::clicked, this, [this] { cyLoadHistoryClick(); });
    connect(cyReloadHistory, &QToolButton::clicked, this, [this] { cyReloadHistoryClick(); });
    connect(cyClose, &QToolButton::clicked, this, &QWidget::close);
    connectTools();
    closeOnEscape(this);

    FormCreate();
}

TForm5::~TForm5() = default;

void TForm5::buildToolbar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    PictureToolbar tools(Panel1, 48);
    tools.add(cyNewList, "cyNewList", "new", QStringLiteral("|Create a new Capture History database"));
    tools.add(cySaveHistory, "cySaveHistory", "save",
        QStringLiteral("|Save the Capture History to the application folder with its default name (Capture History.csv)"));
    tools.add(cySaveHistoryAs, "cySaveHistoryAs", "saveas",
        QStringLiteral("|Save the Capture History database as a CSV file  in the folder of your choice."));
    tools.add(cyURLSave, "cyURLSave", "saveoptions", QStringLiteral("|Save the URL of the Capture History as a list"));
    tools.add(cyReloadHistory, "cyReloadHistory", "reload",
        QStringLiteral("|Reload the default Capture History database. Current capture history database is overwritten."));
    tools.add(cyLoadHistory, "cyLoadHistory", "open",
        QStringLiteral("|Open a previous saved Capture History database and append to/overwrite the current capture history database"));
    tools.add(cyPrintDB, "cyPrintDB", "print",
        QStringLiteral("|Print the Capture History database with the system default printer"));
    tools.add(cyAutosize, "cyAutosize", "autosize",
        QStringLiteral("|Autosize grid to accomodate reading. Each column will be equal to the largest size entry "));
    tools.add(cyDeleteRecord, "cyDeleteRecord", "deleterecord", QStringLiteral("|Delete the selected record (whole row)"));
    tools.add(cyAdvSpeedButton2, "cyAdvSpeedButton2", "dedupe", QStringLiteral("|Delete duplicated record"));
    tools.add(cyNavigateURL, "cyNavigateURL", "navigate",
        QStringLiteral("|Navigate with default browser to the selected item"));
    tools.addStretch();
    tools.add(cyClose, "cyClose", "close", QStringLiteral("|Close the Capture History window"));
    // Enabled only once a cell of the URL column is selected.
    cyNavigateURL->setEnabled(false);
}

void TForm5::buildGrid()
{
    SGHistory = new QTableView(this);
    SGHistory->setObjectName(QStringLiteral("SGHistory"));
    SGHistory->setAccessibleName(QStringLiteral("Capture History database"));
    setHint(SGHistory, QStringLiteral("|Capture History database. Two left-click to edit an entry"));
    SGHistory->setModel(m_grid);
    SGHistory->setShowGrid(true);
    SGHistory->setWordWrap(false);
    SGHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    SGHistory->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Arrows move between cells; Tab goes on to the next control.
    SGHistory->setTabKeyNavigation(false);
    SGHistory->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    QHeaderView *columns = SGHistory->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    // Header clicks do nothing; sorting goes through the combo box and its button.
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    QHeaderView *rows = SGHistory->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(24);
    // Rows can be dragged by their header; rowDragged turns the drop into a move of the record in
    // the model.
    rows->setSectionsMovable(true);
    connect(rows, &QHeaderView::sectionMoved, this, &TForm5::rowDragged);
}

void TForm5::buildBottom()
{
    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));

    GBSort = new QGroupBox(QStringLiteral("Sort Database by"), PanelBottom);
    GBSort->setObjectName(QStringLiteral("GBSort"));
    GBSort->setAccessibleName(GBSort->title());
    CBSortHistory = new QComboBox(GBSort);
    CBSortHistory->setObjectName(QStringLiteral("CBSortHistory"));
    CBSortHistory->setAccessibleName(QStringLiteral("Sort Database by"));
    // The combo's index is the column number that SortHistory sorts by, in the order of
    // historyHeaderTexts.
    for (const QString &header : historyHeaderTexts())
        CBSortHistory->addItem(header);
    CBSortHistory->setCurrentIndex(0);
    cyAdvSpeedButton1 = makePictureButton(GBSort, QStringLiteral("cyAdvSpeedButton1"), QStringLiteral("sort"),
                                          QStringLiteral("|Apply the sorting of the database."), 32);
    auto *sort = new QHBoxLayout(GBSort);
    sort->addWidget(CBSortHistory, 1);
    sort->addWidget(cyAdvSpeedButton1);

    GBSearch = new QGroupBox(QStringLiteral("Search Database"), PanelBottom);
    GBSearch->setObjectName(QStringLiteral("GBSearch"));
    GBSearch->setAccessibleName(GBSearch->title());
    LabelSearch = new QLabel(QStringLiteral("Entry input to find"), GBSearch);
    LabelSearch->setObjectName(QStringLiteral("LabelSearch"));
    LabelSearch->setAccessibleName(LabelSearch->text());
    EditSearch = new QLineEdit(GBSearch);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    EditSearch->setAccessibleName(QStringLiteral("Entry input to find"));
    setHint(EditSearch, QStringLiteral("|Type here anything you want to find inside the capture history database"));
    LabelSearch->setBuddy(EditSearch);
    cyAdvSpeedButton4 = makePictureButton(GBSearch, QStringLiteral("cyAdvSpeedButton4"), QStringLiteral("clear"),
                                          QStringLiteral("|Clear the entry imput to find"), 32);
    cySearch = makePictureButton(GBSearch, QStringLiteral("cySearch"), QStringLiteral("search"),
        QStringLiteral("|Search the current captured URL history database for the given input. Exact and partial match are reported."),
        32);
    cyStopSearch = makePictureButton(GBSearch, QStringLiteral("cyStopSearch"), QStringLiteral("stop"),
                                     QStringLiteral("|Cancel the seach in progress"), 32);
    // The search button waits for text (EditSearchChange), and the stop button waits for a running
    // search.
    cySearch->setEnabled(false);
    cyStopSearch->setEnabled(false);
    auto *search = new QHBoxLayout(GBSearch);
    search->addWidget(LabelSearch);
    search->addWidget(EditSearch, 1);
    search->addWidget(cyAdvSpeedButton4);
    search->addWidget(cySearch);
    search->addWidget(cyStopSearch);

    auto *bottom = new QHBoxLayout(PanelBottom);
    bottom->setContentsMargins(4, 2, 4, 2);
    bottom->addWidget(GBSort, 1);
    bottom->addWidget(GBSearch, 2);
}

void TForm5::FormCreate()
{
    // The startup load below returns at its first await, before the file has been read, and refits
    // the columns itself when it succeeds.
    AutoSize();
    const QString defaultFile = m_services.paths.historyFile();
    if (m_main.LoadHistoryAtStartup && QFileInfo::exists(defaultFile))
        cyReloadHistoryClick();
    // Save-as and load both start in the program folder with the CSV filter.
    SDHistory = {QString(), m_services.paths.programFolder(), QStringLiteral("Capture History"), {kCsvFilter}, 1,
                 QStringLiteral("csv")};
    ODHistory = SDHistory;
    CheckButton();
    EnsureEmptyRow();
}

void TForm5::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing refits the columns; the URL column depends on the window's width (AutoSizeCol).
    AutoSize();
}

void TForm5::AddHistoryRecord(const QString &url, CaptureOrigin origin)
{
    // The main window's check box, read at the moment of each capture, decides whether the URL is
    // validated.
    m_recorder->AddHistoryRecord(url, origin, m_main.CBValidateClipboardURL->isChecked());
}

void TForm5::AddHistoryRecords(const QStringList &urls, CaptureOrigin origin)
{
    m_recorder->AddHistoryRecords(urls, origin, m_main.CBValidateClipboardURL->isChecked());
}

void TForm5::setBusy(bool busy)
{
    // Busy drives this; busyChanged wakes SaveHistory while it waits for the window to be free.
    m_busy = busy;
    Panel1->setEnabled(!busy);
    SGHistory->setEnabled(!busy);
    PanelBottom->setEnabled(!busy);
    emit busyChanged(busy);
}

void TForm5::rowDragged(int, int oldVisual, int newVisual)
{
    // The header only shows where the row was dropped: the table itself moves the record,
    // so that saves and every other command see the new order.
    QHeaderView *rows = SGHistory->verticalHeader();
    {
        // The header's own move is undone with its signals blocked, so the undo does not call
        // rowDragged again.
        const QSignalBlocker block(rows);
        rows->moveSection(newVisual, oldVisual);
    }
    // The model row is the visual row plus one, row 0 being the header, and the last model row is
    // the empty one. With 4 records (count 6, last 5), dragging visual 0 to 2 moves row 1 to
    // position 3; a drop past the records is capped at row 4; dragging the empty row (from 5) is
    // ignored.
    const int last = m_history->count() - 1;
    const int from = oldVisual + 1;
    const int to = std::min(newVisual + 1, last - 1);
    if (from == to || from >= last)
        return;
    // moveRows takes the row to insert before, so a move down passes one past the target: from 1
    // to 3 passes 4.
    m_history->moveRows({}, from, 1, {}, to > from ? to + 1 : to);
}

void TForm5::AutoSize()
{
    SGHistory->verticalHeader()->setDefaultSectionSize(24);
    // m_fitRun lets only the latest AutoSize apply its widths when a thread finishes late.
    const quint64 run = ++m_fitRun;
    const QFont font = SGHistory->font();
    // A history of 20000 rows or fewer is measured here and now. One of 20001 rows goes to a
    // thread with a copy of the rows and the font, and its widths apply when the thread ends.
    if (m_history->count() <= kMeasureAtOnce) {
        fitColumns(widestTexts(m_history->table(), font));
        return;
    }
    QFuture<ColumnWidths> measuring = runInThread([rows = copyRows(), font] { return widestTexts(*rows, font); });
    // With the window as context, the continuation runs on the GUI thread and does not run once
    // the window is gone.
    measuring.then(this, [this, run](const ColumnWidths &widths) {
        // A later fit has the say.
        if (run == m_fitRun)
            fitColumns(widths);
    });
}

void TForm5::fitColumns(const ColumnWidths &widths)
{
    // m_widest keeps the unclamped widths for AutoSizeCol.
    m_widest = widths;
    const int gridLine = 1;
    for (int c = 0; c < kHistoryColumns; ++c)
        SGHistory->setColumnWidth(c, std::clamp(widths[size_t(c)], 20, 200) + 2 * gridLine + 18);
    // The URL column is then sized to its whole widest text, without the 200 cap.
    AutoSizeCol(ColURL);
}

void TForm5::AutoSizeCol(int column)
{
    // The view keeps a margin on each side of a cell's text; without it the widest text
    // would be cut short. No wider than the window: the grid scrolls to the rest.
    const int textMargins = 2 * (SGHistory->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, SGHistory) + 1);
    // For example, with a focus margin of 2 the margins come to 6, so a widest URL of 500 pixels
    // gives 513, or the window's width if that is narrower.
    SGHistory->setColumnWidth(column, std::min(m_widest[size_t(column)] + 7 + textMargins, width()));
}

void TForm5::EnsureEmptyRow() { m_history->EnsureEmptyRow(); }

// Reload is offered only while the default history file exists.
void TForm5::CheckButton() { cyReloadHistory->setEnabled(QFileInfo::exists(m_services.paths.historyFile())); }

QCoro::Task<bool> TForm5::WriteHistoryCSV(QString fileName)
{
    QPointer<TForm5> self(this);
    // Busy lasts until the coroutine ends, so it covers the whole write.
    Busy busy(this);
    // The file gets the table as it is now; records added while it is written wait for
    // the next save.
    // Made outside the co_await expression: temporaries with captures inside it are
    // fragile with the compiler in use.
    QFuture<bool> writing = runInThread([table = m_history->table(), fileName] {
        return writeHistoryCsv(fileName, table);
    });
    const bool written = co_await writing;
    // Also false when the window closed during the write, so a caller does not go on with a
    // destroyed window.
    co_return written && self;
}

QCoro::Task<bool> TForm5::readInto(QString fileName, bool append)
{
    QPointer<TForm5> self(this);
    Busy busy(this);
    // The identities of the rows read are taken before any record captured meanwhile.
    const quint64 firstRead = m_history->reserveIds();
    const quint64 firstNew = m_history->nextId();
    struct Read : HistoryReadResult {
        // An overwrite load's rows with their identities.
        HistorySnapshot rows;
    };
    QFuture<std::shared_ptr<Read>> reading = runInThread([fileName, append, firstRead] {
        auto read = std::make_shared<Read>();
        // The base part gets the parsed file; only an overwrite gives its rows identities, while
        // an append adds plain lines.
        static_cast<HistoryReadResult &>(*read) = readHistoryCsv(fileName);
        if (read->ok && !append)
            read->rows = HistoryModel::withIds(std::move(read->lines), firstRead);
        return read;
    });
    const std::shared_ptr<Read> read = co_await reading;
    if (!self)
        co_return false;
    // The window is freed before any message box, so no wait cursor stays up behind the box.
    busy.end();
    const bool defaultFile = fileName == m_services.paths.historyFile();
    if (!read->ok) {
        // What could not be read may still be the user's: no save they did not ask
        // for replaces it.
        if (defaultFile)
            m_defaultFileRefused = true;
        m_services.dialogs.message(MessageKind::Error,
                                   defaultFile ? read->error + kDefaultFileKept : read->error, MessageButtons::OK);
        co_return false;
    }
    // A good read of the default file makes it the target of the exit save again.
    if (defaultFile)
        m_defaultFileRefused = false;
    // Records captured while the file was read go after what it brought.
    const std::vector<CaptureRecord> captured = m_history->takeRecordsFrom(firstNew);
    if (append)
        m_history->appendLines(read->lines);
    else
        freeInBackground(m_history->loadLines(std::move(read->rows)));
    for (const CaptureRecord &record : captured)
        m_history->addRecord(record);
    co_return true;
}

QCoro::Task<bool> TForm5::LoadHistoryCSV(QString fileName) { return readInto(std::move(fileName), false); }

QCoro::Task<bool> TForm5::AppendHistoryCSV(QString fileName) { return readInto(std::move(fileName), true); }

QCoro::Task<> TForm5::SaveHistory()
{
    QPointer<TForm5> self(this);
    // The wait loops because another job may make the window busy again between busyChanged and
    // this resumption.
    while (self && m_busy)
        co_await qCoro(this, &TForm5::busyChanged);
    // Name lookups still out get a moment to fill their IP cells before the save.
    if (self && m_recorder->pendingLookups() > 0)
        co_await qCoro(m_recorder, &HistoryRecorder::lookupsSettled, kLookupGrace);
    // The user was told at loading that this file is kept.
    if (!self || m_defaultFileRefused)
        co_return;
    const QString file = m_services.paths.historyFile();
    const bool written = co_await WriteHistoryCSV(file);
    if (self && !written)
        m_services.dialogs.message(MessageKind::Error, kCannotSave + m_services.paths.programFolder(),
                                   MessageButtons::OK);
}

void TForm5::saveHistoryNow()
{
    // Writes on the calling thread, without waiting for lookups or a running job, and reports no
    // failure.
    if (!m_defaultFileRefused)
        writeHistoryCsv(m_services.paths.historyFile(), m_history->table());
}

QCoro::Task<> TForm5::cyNewListClick()
{
    if (m_busy)
        co_return;
    QPointer<TForm5> self(this);
    if (!m_history->isEmpty()) {
        const Answer answer = m_services.dialogs.message(
            MessageKind::Warning,
            QStringLiteral("The Capture History database is not empty, do you want to save it first?"),
            MessageButtons::YesNoAbort);
        // Only Yes and No go on; Yes first saves with the save command, which shows its own result
        // message.
        if (answer != Answer::Yes && answer != Answer::No)
            co_return;
        if (answer == Answer::Yes) {
            co_await cySaveHistoryClick();
            if (!self)
                co_return;
        }
    }
    // The columns refit once the list is back to its header.
    m_history->resetToHeader();
    AutoSize();
}

QCoro::Task<> TForm5::cySaveHistoryClick()
{
    if (m_busy)
        co_return;
    QPointer<TForm5> self(this);
    // An empty list asks before it overwrites the default file with nothing.
    if (m_history->isEmpty()
        && m_services.dialogs.message(
               MessageKind::Information,
               QStringLiteral("This will save an empty default capture history database. Do you want to proceed anyway?"),
               MessageButtons::YesNo)
            != Answer::Yes)
        co_return;
    const bool written = co_await WriteHistoryCSV(m_services.paths.historyFile());
    if (!self)
        co_return;
    if (!written) {
        m_services.dialogs.message(MessageKind::Error, kCannotSave + m_services.paths.programFolder(),
                                   MessageButtons::OK);
        co_return;
    }
    // Saved on the user's word: the file is theirs to replace.
    m_defaultFileRefused = false;
    m_services.dialogs.message(MessageKind::Information,
                               QStringLiteral("Capture History saved to: \r\n") + m_services.paths.programFolder(),
                               MessageButtons::OK);
    // The default file now exists, so reload is offered.
    cyReloadHistory->setEnabled(true);
}

QCoro::Task<> TForm5::cySaveHistoryAsClick()
{
    if (m_busy)
        co_return;
    QPointer<TForm5> self(this);
    if (m_history->isEmpty()) {
        m_services.dialogs.message(MessageKind::Information, kNothingToSave, MessageButtons::Abort);
        co_return;
    }
    const std::optional<FileChoice> choice = m_services.dialogs.saveFile(SDHistory);
    if (!choice)
        co_return;
    const bool written = co_await WriteHistoryCSV(choice->path);
    // A successful save-as shows no message.
    if (!self || written)
        co_return;
    // For example, "C:\Data" is shown as "C:\Data\", and a root such as "C:\" gets no second
    // separator.
    const QString folder = QDir::toNativeSeparators(QFileInfo(choice->path).absolutePath());
    m_services.dialogs.message(MessageKind::Error,
                               kCannotSave + folder + (folder.endsWith(QDir::separator()) ? QString() : QString(QDir::separator())),
                               MessageButtons::OK);
}

QCoro::Task<> TForm5::cyLoadHistoryClick()
{
    if (m_busy)
        co_return;
    QPointer<TForm5> self(this);
    const std::optional<FileChoice> choice = m_services.dialogs.openFile(ODHistory);
    if (choice) {
        bool loaded = false;
        // Fewer than 3 rows leaves no record beside the header and the empty row, so the file
        // replaces the table without a question.
        if (m_history->count() < 3) {
            loaded = co_await LoadHistoryCSV(choice->path);
        } else {
            const Answer answer = m_services.dialogs.message(
                MessageKind::Information,
                QStringLiteral("The Capture history is not empty. Do you want to append the file?"),
                MessageButtons::YesNoAbort);
            // Yes appends, No replaces, and any other answer keeps the table.
            if (answer == Answer::Yes)
                loaded = co_await AppendHistoryCSV(choice->path);
            else if (answer == Answer::No)
                loaded = co_await LoadHistoryCSV(choice->path);
            else
                co_return;
        }
        // A file that could not be read leaves the table as it was.
        if (!self || !loaded)
            co_return;
        AutoSize();
    }
    // Also reached when the file dialog was cancelled.
    EnsureEmptyRow();
}

QCoro::Task<> TForm5::cyReloadHistoryClick()
{
    if (m_busy)
        co_return;
    QPointer<TForm5> self(this);
    const QString defaultFile = m_services.paths.historyFile();
    // The file may have gone since the button was enabled.
    if (!QFileInfo::exists(defaultFile)) {
        m_services.dialogs.message(MessageKind::Warning,
                                   QFileInfo(defaultFile).fileName()
                                       + QStringLiteral(" does not exist anymore or cannot be opened"),
                                   MessageButtons::OK);
        co_return;
    }
    const bool loaded = co_await LoadHistoryCSV(defaultFile);
    if (!self || !loaded)
        co_return;
    AutoSize();
    EnsureEmptyRow();
}

void TForm5::connectTools()
{
    // Returns null when the system has no default printer; cyPrintDBClick runs it on a worker
    // thread.
    openPrinter = []() -> std::shared_ptr<QPrinter> {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (printer.isNull())
            return nullptr;
        return std::make_shared<QPrinter>(printer, QPrinter::HighResolution);
    };
    connect(cyAdvSpeedButton1, &QToolButton::clicked, this, [this] { cyAdvSpeedButton1Click(); });
    connect(cySearch, &QToolButton::clicked, this, [this] { cySearchClick(); });
    connect(cyStopSearch, &QToolButton::clicked, this, &TForm5::cyStopSearchClick);
    connect(EditSearch, &QLineEdit::textChanged, this, &TForm5::EditSearchChange);
    connect(cyAdvSpeedButton4, &QToolButton::clicked, this, &TForm5::cyAdvSpeedButton4Click);
    connect(cyAdvSpeedButton2, &QToolButton::clicked, this, [this] { DeleteDuplicates(); });
    connect(cyDeleteRecord, &QToolButton::clicked, this, &TForm5::cyDeleteRecordClick);
    connect(cyAutosize, &QToolButton::clicked, this, &TForm5::AutoSize);
    connect(cyPrintDB, &QToolButton::clicked, this, [this] { cyPrintDBClick(); });
    connect(cyURLSave, &QToolButton::clicked, this, [this] { cyURLSaveClick(); });
    connect(cyNavigateURL, &QToolButton::clicked, this, &TForm5::cyNavigateURLClick);
    connect(SGHistory, &QTableView::clicked, this, &TForm5::SGHistoryClick);
    // Scrolling also re-checks the delete button.
    connect(SGHistory->verticalScrollBar(), &QScrollBar::valueChanged, this, &TForm5::SGHistoryClick);
    connect(SGHistory->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    SGHistorySelectCell(current.column(), m_grid->mapToSource(current).row());
            });
    // A model reset drops the current cell, so the selection state is cleared with it.
    connect(m_history, &QAbstractItemModel::modelReset, this, &TForm5::selectionLost);
    // Nothing is selected yet.
    SGHistoryClick();
}

void TForm5::selectionLost()
{
    // A sort, a load or a duplicate removal leaves the grid without a current cell: the
    // commands on the selected cell wait for the next selection.
    SelectedRow = -1;
    SelectedCol = -1;
    // Clears the row, column and cell text; the captions in panels 0 and 2 stay.
    for (int panel : {1, 3, 4})
        SB->setPanelText(panel, QString());
    cyNavigateURL->setEnabled(false);
    SGHistoryClick();
}

TForm5::RowsCopy TForm5::copyRows() const
{
    // Rows added meanwhile are left out; the rows copied stay in place because the
    // commands that move or remove them wait while the window is busy.
    return std::make_shared<const HistoryTable>(m_history->table());
}

QCoro::Task<> TForm5::cyAdvSpeedButton1Click()
{
    // The index is -1 when the combo is empty, and then nothing is sorted.
    if (CBSortHistory->currentIndex() >= 0)
        co_await SortHistory(CBSortHistory->currentIndex());
}

QCoro::Task<> TForm5::SortHistory(int column)
{
    if (m_busy || column < 0 || column >= kHistoryColumns)
        co_return;
    QPointer<TForm5> self(this);
    // While the window is busy nothing moves or removes a record; captures only add rows
    // after the ones being sorted, and those stay where they are.
    Busy busy(this);
    // The snapshot is both the sort's input and the reference that adopt compares the live model
    // with.
    HistorySnapshot before = m_history->snapshot();
    // The records are reordered there too: the window only swaps the result in.
    QFuture<std::shared_ptr<Arranged>> sorting = runInThread([before, column] {
        auto arranged = std::make_shared<Arranged>(Arranged{before, {}, {}, {}});
        // The sort covers record rows 1 to count-2; each index it returns is raised by one to
        // become a model row.
        arranged->order = historySortOrder(before.table, 1, recordCount(before.table), column);
        for (int &record : arranged->order)
            ++record;
        const int count = before.table.rowCount();
        // Without a kept list from arrangedRows, the result keeps the snapshot's rows and has no
        // positions.
        if (const std::optional<std::vector<int>> kept = HistoryModel::arrangedRows(count, arranged->order)) {
            arranged->rows.keepRows(*kept);
            arranged->position = HistoryModel::positions(count, *kept);
        }
        return arranged;
    });
    const std::shared_ptr<Arranged> sorted = co_await sorting;
    if (!self)
        co_return;
    // Records captured and cells filled meanwhile are carried over; should anything
    // else have changed, the sort is put in place here.
    if (!m_history->adopt(sorted->rows, before, sorted->position))
        m_history->arrangeRecords(sorted->order);
    // The former rows are freed elsewhere.
    freeInBackground(std::pair{std::move(before), std::move(sorted->rows)});
}

QCoro::Task<> TForm5::DeleteDuplicates()
{
    if (m_busy)
        co_return;
    QPointer<TForm5> self(this);
    Busy busy(this);
    HistorySnapshot before = m_history->snapshot();
    // Each duplicate goes into order and its original into originals at the same index, both
    // raised by one to model rows.
    QFuture<std::shared_ptr<Arranged>> finding = runInThread([before] {
        auto arranged = std::make_shared<Arranged>(Arranged{before, {}, {}, {}});
        for (const DuplicateRecord &record : findDuplicateRecords(before.table, 1, recordCount(before.table))) {
            arranged->order.push_back(record.duplicate + 1);
            arranged->originals.push_back(record.original + 1);
        }
        const int count = before.table.rowCount();
        // keptRows drops the duplicate rows, and positions tells where each remaining row lands.
        const std::vector<int> kept = HistoryModel::keptRows(count, arranged->order);
        arranged->rows.keepRows(kept);
        arranged->position = HistoryModel::positions(count, kept);
        // A record that stays because another repeats it must still be the same.
        for (int original : arranged->originals)
            arranged->position[size_t(original)] = -1;
        return arranged;
    });
    const std::shared_ptr<Arranged> found = co_await finding;
    if (!self)
        co_return;
    // The count reported is what the worker found, unless the fallback below removes fewer.
    qsizetype removed = qsizetype(found->order.size());
    if (!m_history->adopt(found->rows, before, found->position)) {
        // A name lookup may have filled a cell since: only records still equal go.
        const HistoryTable &now = m_history->table();
        auto sameCells = [&](int a, int b) {
            for (int c = 0; c < kHistoryColumns; ++c) {
                if (now.utf8(a, c) != now.utf8(b, c))
                    return false;
            }
            return true;
        };
        std::vector<int> gone;
        gone.reserve(found->order.size());
        // For example, if row 9 repeats row 4 but a lookup has since filled row 9's IP cell, the
        // cells differ, row 9 stays, and the message counts one fewer.
        for (size_t i = 0; i < found->order.size(); ++i) {
            if (sameCells(found->order[i], found->originals[i]))
                gone.push_back(found->order[i]);
        }
        m_history->removeRecordRows(gone);
        removed = qsizetype(gone.size());
    }
    freeInBackground(std::pair{std::move(before), std::move(found->rows)});
    // The window is freed before the message box.
    busy.end();
    m_services.dialogs.message(MessageKind::Information,
                               QString::number(removed) + QStringLiteral(" duplicated record found and removed."),
                               MessageButtons::OK);
}

void TForm5::EditSearchChange() { cySearch->setEnabled(!m_searching && !EditSearch->text().isEmpty()); }

void TForm5::cyAdvSpeedButton4Click() { EditSearch->clear(); }

void TForm5::showSearchHit(int row, int column)
{
    m_grid->showAll();
    const QModelIndex cell = m_grid->mapFromSource(m_history->index(row, column));
    SGHistory->setCurrentIndex(cell);
    SGHistory->scrollTo(cell);
    SGHistory->setFocus();
}

QCoro::Task<> TForm5::cySearchClick()
{
    const QString text = EditSearch->text();
    if (text.isEmpty() || m_searching)
        co_return;
    QPointer<TForm5> self(this);
    // SearchCancelled is checked at the top of each pass, so setting it between slices ends the
    // scan.
    SearchCancelled = false;
    int exact = 0;
    int partial = 0;
    m_searching = true;
    EditSearch->setEnabled(false);
    cySearch->setEnabled(false);
    cyStopSearch->setEnabled(true);

    // The scan goes in slices with the event loop running in between, so the window
    // answers and the stop button works however long the table is.
    HistorySearch search(text, m_history->count());
    bool showTotals = true;
    while (!search.finished() && !SearchCancelled) {
        const std::optional<HistorySearch::Hit> hit = search.next(*m_history, kSearchSlice);
        if (!hit) {
            // A zero wait lets pending events, the stop click among them, run before the next
            // slice.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                co_return;
            continue;
        }
        showSearchHit(hit->row, hit->column);
        // An exact match goes on unless No is chosen; a partial match goes on only on Yes.
        if (hit->match == CellMatch::Exact) {
            ++exact;
            // Only No ends the search here; closing the box goes on.
            if (m_services.dialogs.message(
                    MessageKind::Information,
                    QStringLiteral("Found a record matching search criteria and focus on it. Continue the search?"),
                    MessageButtons::YesNo)
                == Answer::No)
                showTotals = false;
        } else {
            ++partial;
            if (m_services.dialogs.message(
                    MessageKind::Information,
                    QStringLiteral("Found a record partially matching search criteria and focus on it. Continue the search?"),
                    MessageButtons::YesNo)
                != Answer::Yes)
                showTotals = false;
        }
        if (!self)
            co_return;
        // Stopping at a hit skips the totals box.
        if (!showTotals)
            break;
    }
    if (showTotals) {
        const QString opening = SearchCancelled ? QStringLiteral("The search was canceled and is over. \r\n")
                                                : QStringLiteral("The search is over. \r\n");
        m_services.dialogs.message(MessageKind::Information,
                                   opening + QStringLiteral("Total exact match found:  ") + QString::number(exact)
                                       + QStringLiteral("\r\nTotal partial match found:") + QString::number(partial),
                                   MessageButtons::OK);
        if (!self)
            co_return;
    }
    // The controls come back whether the search finished, was cancelled or stopped at a hit.
    m_searching = false;
    cyStopSearch->setEnabled(false);
    EditSearch->setEnabled(true);
    EditSearchChange();
}

void TForm5::DeleteHistoryRow(int row) { m_history->removeRows(row, 1); }

void TForm5::cyDeleteRecordClick()
{
    if (m_busy || m_history->isEmpty())
        return;
    const QModelIndex current = SGHistory->currentIndex();
    if (!current.isValid())
        return;
    const int row = m_grid->mapToSource(current).row();
    // The empty last row is never deleted.
    if (row < m_history->count() - 1)
        DeleteHistoryRow(row);
}

void TForm5::SGHistoryClick()
{
    // The empty row can be neither deleted nor edited; the table refuses edits of it
    // itself.
    const QModelIndex current = SGHistory->currentIndex();
    cyDeleteRecord->setEnabled(current.isValid() && m_grid->mapToSource(current).row() < m_history->count() - 1);
}

void TForm5::SGHistorySelectCell(int column, int row)
{
    // The row is the model row, 1 for the first record.
    SB->setPanelText(1, QString::number(row));
    SB->setPanelText(3, QString::number(column));
    SB->setPanelText(4, m_history->cell(row, column));
    SelectedCol = column;
    SelectedRow = row;
    // Navigation is offered only for the URL column.
    cyNavigateURL->setEnabled(column == ColURL);
    // Keys move the selection too: the delete button follows it as it does a click.
    SGHistoryClick();
}

QCoro::Task<> TForm5::cyPrintDBClick()
{
    if (m_busy || m_printing)
        co_return;
    QPointer<TForm5> self(this);
    // m_printing refuses a second print while this one runs, and finish clears it.
    m_printing = true;
    // Shown from the start: a print server that never answers can be left at once.
    auto *progress = new QProgressDialog(QStringLiteral("Looking for the default printer..."),
                                         QStringLiteral("Cancel"), 0, 0, this);
    progress->setObjectName(QStringLiteral("PrintProgress"));
    progress->setWindowTitle(QStringLiteral("Printing the Capture History"));
    progress->setAccessibleName(progress->windowTitle());
    // A range of 0 to 0 shows a busy indicator until the page count is known; with no auto close
    // or reset, the coroutine sets the box and deletes it itself.
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->show();
    const QPointer<QProgressDialog> dialog(progress);
    // Deletes the box later and clears m_printing; each way out calls it once.
    auto finish = [&] {
        if (dialog)
            dialog->deleteLater();
        if (self)
            m_printing = false;
    };

    // Asking the print system for its default printer can take as long as a print server
    // makes it: never on the GUI thread.
    QFuture<std::shared_ptr<QPrinter>> lookup = runInThread(openPrinter);
    // Polls every kPrintPoll (100 ms); a cancel leaves the lookup to finish on its own.
    while (!lookup.isFinished() && dialog && !dialog->wasCanceled())
        co_await QCoro::sleepFor(kPrintPoll);
    if (!self || !dialog || dialog->wasCanceled()) {
        finish();
        co_return;
    }
    const std::shared_ptr<QPrinter> printer = lookup.result();
    if (!printer) {
        finish();
        m_services.dialogs.message(MessageKind::Error,
                                   QStringLiteral("No printer is installed: the Capture History cannot be printed."),
                                   MessageButtons::OK);
        co_return;
    }
    // For example, 51 pages ask first, while 50 print without a question.
    const int pages = historyPageCount(*printer, m_history->count());
    if (pages > kPagesWithoutAsking
        && m_services.dialogs.message(MessageKind::Confirmation,
                                      QStringLiteral("The Capture History will print on %1 pages. Print?").arg(pages),
                                      MessageButtons::YesNo)
               != Answer::Yes) {
        finish();
        co_return;
    }
    // The window or the box may have gone while the question was open.
    if (!self || !dialog) {
        finish();
        co_return;
    }
    dialog->setMaximum(pages);
    dialog->setLabelText(QStringLiteral("Printing page 1 of %1").arg(pages));
    const QString title =
        QStringLiteral("Quorvane - Captured History database. ") + creationStamp(QDateTime::currentDateTime());
    auto state = std::make_shared<PrintProgress>();
    // The cancel may have come while the question was open.
    state->cancel = dialog->wasCanceled();
    QFuture<PrintOutcome> printing = PrintGrid(printer, title, state);
    while (!printing.isFinished()) {
        co_await QCoro::sleepFor(kPrintPoll);
        // A box deleted along with the window cancels the print too.
        if (!dialog)
            state->cancel = true;
        else if (dialog->wasCanceled())
            state->cancel = true;
        else {
            // Capped at the last page, so the bar does not reach the end before the print returns:
            // with 10 pages and 10 done it shows 9 and "Printing page 10 of 10".
            const int done = std::min(int(state->pagesDone), pages - 1);
            dialog->setValue(done);
            dialog->setLabelText(QStringLiteral("Printing page %1 of %2").arg(done + 1).arg(pages));
        }
    }
    // Only a failure gets a message; any other outcome ends without one.
    const PrintOutcome outcome = printing.result();
    finish();
    if (self && outcome == PrintOutcome::Failed)
        m_services.dialogs.message(MessageKind::Error,
                                   QStringLiteral("The Capture History could not be printed on ") + printer->printerName(),
                                   MessageButtons::OK);
}

QFuture<PrintOutcome> TForm5::PrintGrid(std::shared_ptr<QPrinter> printer, QString title,
                                        std::shared_ptr<PrintProgress> progress)
{
    // The column widths are read from the view here, on the GUI thread, and given to the worker by
    // value.
    std::array<int, kHistoryColumns> widths{};
    for (int c = 0; c < kHistoryColumns; ++c)
        widths[size_t(c)] = SGHistory->columnWidth(c);
    const RowsCopy rows = copyRows();
    // Pages are laid out and sent on a thread of their own: a long history takes many.
    return runInThread([printer, title, rows, widths, progress] {
        return printHistory(*printer, title, rows->rowCount(),
                            [&rows](int row, int column) { return rows->cell(row, column); }, widths, *progress);
    });
}

QCoro::Task<> TForm5::cyURLSaveClick()
{
    if (m_busy)
        co_return;
    QPointer<TForm5> self(this);
    if (m_history->isEmpty()) {
        m_services.dialogs.message(MessageKind::Information, kNothingToSave, MessageButtons::Abort);
        co_return;
    }
    // The URLs are those of the moment of the click; a million are decoded on the worker.
    const RowsCopy rows = copyRows();
    // The list file dialog starts in the program folder with the .list filter.
    const FileDialogRequest request{QString(), m_services.paths.programFolder(),
                                    QStringLiteral("Capture History - URL List"),
                                    {QStringLiteral("URL list (*.list)|*.list")}, 1, QStringLiteral("list")};
    const std::optional<FileChoice> choice = m_services.dialogs.saveFile(request);
    if (!choice)
        co_return;
    QFuture<std::optional<ListFileError>> writing = runInThread([path = choice->path, rows] {
        QStringList urls;
        urls.reserve(recordCount(*rows));
        for (int record = 0; record < recordCount(*rows); ++record)
            urls.append(rows->cell(record + 1, ColURL));
        return writeListFile(path, urls);
    });
    const std::optional<ListFileError> error = co_await writing;
    // The error text from writeListFile follows the path.
    if (self && error)
        m_services.dialogs.message(MessageKind::Error,
                                   QStringLiteral("Cannot save the URL list to: \r\n") + choice->path
                                       + QStringLiteral("\r\n") + error->text,
                                   MessageButtons::OK);
}

void TForm5::cyNavigateURLClick()
{
    // Row 0 is the header, and rows from count on no longer exist; both are refused, as is a
    // column out of range.
    if (SelectedRow < 1 || SelectedRow >= m_history->count() || SelectedCol < 0 || SelectedCol >= kHistoryColumns)
        return;
    const QString url = m_history->cell(SelectedRow, SelectedCol);
    // An empty cell opens nothing.
    if (!url.isEmpty())
        OpenURL(m_services, url);
}

} // namespace quorvane
