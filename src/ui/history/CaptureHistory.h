#pragma once

#include "core/CaptureOrigin.h"
#include "core/HistoryModel.h"
#include "ui/history/HistoryPrintout.h"
#include "platform/Dialogs.h"
#include "platform/Services.h"

#include <QCoroTask>
#include <QFuture>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QTableView;
class QToolButton;

namespace quorvane {

class HistoryRecorder;
class PanelStatusBar;
class TForm1;

// The capture history window: the table of capture records and its file commands.
class TForm5 : public QWidget {
    Q_OBJECT
public:
    // Runs the window's creation sequence, including the start-up load of the history
    // when the main window's LoadHistoryAtStartup is set.
    TForm5(Services &services, TForm1 &mainWindow, QWidget *parent = nullptr);
    ~TForm5() override;

    HistoryModel &history() { return *m_history; }
    HistoryRecorder &recorder() { return *m_recorder; }

    // One capture record; "Validate" follows the main window's CBValidateClipboardURL.
    void AddHistoryRecord(const QString &url, CaptureOrigin origin);
    // One record for each, in order, with one insertion of rows.
    void AddHistoryRecords(const QStringList &urls, CaptureOrigin origin);

    // --- History file ---
    // Writes the history to its default file without questions, in the background;
    // reports a failure. A load still running is waited for first, so that a save never
    // writes a table that is only partly there.
    QCoro::Task<> SaveHistory();
    // The same at once, on this thread and without a word, for a program that ends now.
    void saveHistoryNow();
    QCoro::Task<bool> WriteHistoryCSV(QString fileName);
    QCoro::Task<bool> LoadHistoryCSV(QString fileName);
    QCoro::Task<bool> AppendHistoryCSV(QString fileName);
    void EnsureEmptyRow();
    void CheckButton();
    QCoro::Task<> cyNewListClick();
    QCoro::Task<> cySaveHistoryClick();
    QCoro::Task<> cySaveHistoryAsClick();
    QCoro::Task<> cyLoadHistoryClick();
    QCoro::Task<> cyReloadHistoryClick();
    // Fits the columns to their texts, measured over every row: at once on a short
    // history, on a thread of its own on a long one.
    void AutoSize();
    // Fits one column to its widest text as last measured, no wider than the window.
    void AutoSizeCol(int column);
    // A load or a save is running; the table and the commands wait for it.
    bool isBusy() const { return m_busy; }

    FileDialogRequest SDHistory;
    FileDialogRequest ODHistory;

    // --- History tools ---
    // Sorts the records by a column's text; the header row and the empty row stay.
    QCoro::Task<> SortHistory(int column);
    QCoro::Task<> cyAdvSpeedButton1Click();
    // Searches every cell for EditSearch's text, asking at each match whether to go on.
    QCoro::Task<> cySearchClick();
    void cyStopSearchClick() { SearchCancelled = true; }
    void EditSearchChange();
    void cyAdvSpeedButton4Click();
    // Removes every record whose cells equal an earlier record's and tells how many.
    QCoro::Task<> DeleteDuplicates();
    void DeleteHistoryRow(int row);
    void cyDeleteRecordClick();
    void SGHistoryClick();
    // `row` counts as the table does: the header row is row 0.
    void SGHistorySelectCell(int column, int row);
    // Asks before a printout of more than 50 pages; shows its progress, which can be
    // cancelled, from the lookup of the default printer on.
    QCoro::Task<> cyPrintDBClick();
    // Prints the history on `printer` under `title` on a thread of its own.
    QFuture<PrintOutcome> PrintGrid(std::shared_ptr<QPrinter> printer, QString title,
                                    std::shared_ptr<PrintProgress> progress);
    QCoro::Task<> cyURLSaveClick();
    void cyNavigateURLClick();

    int SelectedRow = -1;
    int SelectedCol = -1;
    bool SearchCancelled = false;
    bool isSearching() const { return m_searching; }
    bool isPrinting() const { return m_printing; }
    // The printer the print command uses: the system's default one, or none when the
    // system has no printer. Called off the GUI thread. Tests print to a file instead.
    std::function<std::shared_ptr<QPrinter>()> openPrinter;

    // --- Controls, by design name ---
    QWidget *Panel1;
    QToolButton *cyNewList, *cySaveHistory, *cySaveHistoryAs, *cyURLSave, *cyReloadHistory,
        *cyLoadHistory, *cyPrintDB, *cyAutosize, *cyDeleteRecord, *cyAdvSpeedButton2,
        *cyNavigateURL, *cyClose;
    QTableView *SGHistory;
    QWidget *PanelBottom;
    QGroupBox *GBSort, *GBSearch;
    QComboBox *CBSortHistory;
    QToolButton *cyAdvSpeedButton1;
    QLabel *LabelSearch;
    QLineEdit *EditSearch;
    QToolButton *cyAdvSpeedButton4, *cySearch, *cyStopSearch;
    QLabel *HintPanel;
    PanelStatusBar *SB;

signals:
    void busyChanged(bool busy);

protected:
    void showEvent(QShowEvent *event) override;

private:
    class Busy;
    void FormCreate();
    void buildToolbar();
    void buildGrid();
    void buildBottom();
    void connectTools();
    void showSearchHit(int row, int column);
    void selectionLost();
    void setBusy(bool busy);
    void rowDragged(int logical, int oldVisual, int newVisual);
    QCoro::Task<bool> readInto(QString fileName, bool append);
    using RowsCopy = std::shared_ptr<const HistoryTable>;
    // A snapshot of the table that worker threads read while the table goes on changing.
    RowsCopy copyRows() const;

    Services &m_services;
    TForm1 &m_main;
    HistoryModel *m_history;
    HistoryRecorder *m_recorder;
    HistoryGridProxy *m_grid;
    bool m_busy = false;
    bool m_searching = false;
    bool m_printing = false;
    void fitColumns(const std::array<int, kHistoryColumns> &widths);
    std::array<int, kHistoryColumns> m_widest{};
    quint64 m_fitRun = 0;
    // The default history file could not be read; only a save the user asks for replaces it.
    bool m_defaultFileRefused = false;
};

} // namespace quorvane
