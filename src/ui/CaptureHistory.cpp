#include "ui/CaptureHistory.h"

#include "core/Background.h"
#include "core/HistoryCsv.h"
#include "core/HistoryModel.h"
#include "core/HistoryRecorder.h"
#include "platform/AppPaths.h"
#include "ui/Hints.h"
#include "ui/Main.h"
#include "ui/PanelStatusBar.h"
#include "ui/PictureButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <QCoreApplication>
#include <QThread>
#include <QVBoxLayout>

namespace quorvane {

namespace {

const QString kCsvFilter = QStringLiteral("Comma Separated Value file (*.csv)|*.csv");
const QString kCannotSave = QStringLiteral("Cannot save the capture history to: \r\n");
// How long the exit save waits for name lookups that have not answered yet.
constexpr std::chrono::milliseconds kLookupGrace{1000};
const QString kDefaultFileKept =
    QStringLiteral("\r\nThe file is kept as it is: leaving the program does not save the history over it.");

// Widest text of a column over a bounded sample of rows: a history of a million
// records must not stall the window each time it fits its columns.
int widestText(const HistoryModel &history, int column, const QFontMetrics &metrics)
{
    constexpr int kSample = 500;
    constexpr int kMeasured = 1000;
    const int n = history.count();
    int widest = 0;
    auto measure = [&](int row) {
        const QString &text = history.cell(row, column);
        widest = std::max(widest, metrics.horizontalAdvance(text.left(kMeasured)));
    };
    for (int row = 0; row < std::min(n, kSample); ++row)
        measure(row);
    for (int row = std::max(kSample, n - kSample); row < n; ++row)
        measure(row);
    return widest;
}

} // namespace

// Holds the table and the commands still while a load or a save runs.
class TForm5::Busy {
public:
    explicit Busy(TForm5 *form) : m_form(form)
    {
        m_form->setBusy(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Busy() { end(); }
    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        QApplication::restoreOverrideCursor();
        if (m_form)
            m_form->setBusy(false);
    }

private:
    QPointer<TForm5> m_form;
    bool m_ended = false;
};

TForm5::TForm5(Services &services, TForm1 &mainWindow, QWidget *parent)
    : QWidget(parent), m_services(services), m_main(mainWindow), m_history(new HistoryModel(this)),
      m_recorder(new HistoryRecorder(*m_history, services.connectivity, this)),
      m_grid(new HistoryGridProxy(m_history, this))
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Capture History"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/history.svg")));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    setFont(font);
    resize(784, 561);
    setMinimumSize(784, 561);

    buildToolbar();
    buildGrid();
    buildBottom();

    HintPanel = new QLabel(QStringLiteral("HintPanel"), this);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    HintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    HintPanel->setMinimumHeight(22);
    routeHints(this, HintPanel);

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
    SGHistory->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    QHeaderView *columns = SGHistory->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    QHeaderView *rows = SGHistory->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(24);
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
    AutoSize();
    const QString defaultFile = m_services.paths.historyFile();
    if (m_main.LoadHistoryAtStartup && QFileInfo::exists(defaultFile))
        cyReloadHistoryClick();
    SDHistory = {QString(), m_services.paths.programFolder(), QStringLiteral("Capture History"), {kCsvFilter}, 1,
                 QStringLiteral("csv")};
    ODHistory = SDHistory;
    CheckButton();
    EnsureEmptyRow();
}

void TForm5::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    AutoSize();
}

void TForm5::AddHistoryRecord(const QString &url, CaptureOrigin origin)
{
    m_recorder->AddHistoryRecord(url, origin, m_main.CBValidateClipboardURL->isChecked());
}

void TForm5::setBusy(bool busy)
{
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
        const QSignalBlocker block(rows);
        rows->moveSection(newVisual, oldVisual);
    }
    const int last = m_history->count() - 1;
    const int from = oldVisual + 1;
    const int to = std::min(newVisual + 1, last - 1);
    if (from == to || from >= last)
        return;
    m_history->moveRows({}, from, 1, {}, to > from ? to + 1 : to);
}

void TForm5::AutoSize()
{
    const QFontMetrics metrics(SGHistory->font());
    const int gridLine = 1;
    for (int c = 0; c < kHistoryColumns; ++c) {
        const int widest = widestText(*m_history, c, metrics);
        if (c == ColURL)
            SGHistory->setColumnWidth(c, widest + 7);
        else
            SGHistory->setColumnWidth(c, std::clamp(widest, 20, 200) + 2 * gridLine + 18);
    }
    SGHistory->verticalHeader()->setDefaultSectionSize(24);
}

void TForm5::EnsureEmptyRow() { m_history->EnsureEmptyRow(); }

void TForm5::CheckButton() { cyReloadHistory->setEnabled(QFileInfo::exists(m_services.paths.historyFile())); }

QCoro::Task<bool> TForm5::WriteHistoryCSV(QString fileName)
{
    QPointer<TForm5> self(this);
    Busy busy(this);
    // The file gets the table as it is now; records added while it is written wait for
    // the next save.
    // Made outside the co_await expression: temporaries with captures inside it are
    // fragile with the compiler in use.
    QFuture<bool> writing = runInThread([table = m_history->table(), fileName] {
        return writeHistoryCsv(fileName, table);
    });
    const bool written = co_await writing;
    co_return written && self;
}

QCoro::Task<bool> TForm5::readInto(QString fileName, bool append)
{
    QPointer<TForm5> self(this);
    Busy busy(this);
    const quint64 firstNew = m_history->nextId();
    QFuture<std::shared_ptr<HistoryReadResult>> reading = runInThread([fileName] {
        return std::make_shared<HistoryReadResult>(readHistoryCsv(fileName));
    });
    const std::shared_ptr<HistoryReadResult> read = co_await reading;
    if (!self)
        co_return false;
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
    if (defaultFile)
        m_defaultFileRefused = false;
    // Records captured while the file was read go after what it brought.
    const std::vector<CaptureRecord> captured = m_history->takeRecordsFrom(firstNew);
    if (append)
        m_history->appendLines(read->lines);
    else
        m_history->loadLines(std::move(read->lines));
    for (const CaptureRecord &record : captured)
        m_history->addRecord(record);
    co_return true;
}

QCoro::Task<bool> TForm5::LoadHistoryCSV(QString fileName) { return readInto(std::move(fileName), false); }

QCoro::Task<bool> TForm5::AppendHistoryCSV(QString fileName) { return readInto(std::move(fileName), true); }

QCoro::Task<> TForm5::SaveHistory()
{
    QPointer<TForm5> self(this);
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
        if (answer != Answer::Yes && answer != Answer::No)
            co_return;
        if (answer == Answer::Yes) {
            co_await cySaveHistoryClick();
            if (!self)
                co_return;
        }
    }
    m_history->resetToHeader();
    AutoSize();
}

QCoro::Task<> TForm5::cySaveHistoryClick()
{
    if (m_busy)
        co_return;
    QPointer<TForm5> self(this);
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
    cyReloadHistory->setEnabled(true);
}

QCoro::Task<> TForm5::cySaveHistoryAsClick()
{
    if (m_busy)
        co_return;
    QPointer<TForm5> self(this);
    if (m_history->isEmpty()) {
        m_services.dialogs.message(MessageKind::Information, QStringLiteral("Nothing to save, the list is empty."),
                                   MessageButtons::Abort);
        co_return;
    }
    const std::optional<FileChoice> choice = m_services.dialogs.saveFile(SDHistory);
    if (!choice)
        co_return;
    const bool written = co_await WriteHistoryCSV(choice->path);
    if (!self || written)
        co_return;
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
        if (m_history->count() < 3) {
            loaded = co_await LoadHistoryCSV(choice->path);
        } else {
            const Answer answer = m_services.dialogs.message(
                MessageKind::Information,
                QStringLiteral("The Capture history is not empty. Do you want to append the file?"),
                MessageButtons::YesNoAbort);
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
    EnsureEmptyRow();
}

QCoro::Task<> TForm5::cyReloadHistoryClick()
{
    if (m_busy)
        co_return;
    QPointer<TForm5> self(this);
    const QString defaultFile = m_services.paths.historyFile();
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

} // namespace quorvane
