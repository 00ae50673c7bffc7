#pragma once

#include "platform/Services.h"

#include "core/UrlListDocument.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

namespace quorvane {

// Messages of the validations that the main window and the browser windows share.
inline const QString kCannotValidateOffline = QStringLiteral("Internet is not connected. Cannot validate checked URL.");
inline const QString kSaveUnvalidatedQuestion = QStringLiteral(
    "No Internet connection found. Cannot validate the URL list (Options: Validate URL list when saving). "
    "Validation of URL list can be done later. Do you still want to save this this list?");
inline const QString kNoTickedURLToValidate =
    QStringLiteral("No ticked URL to validate and save. (Options: Validate checked URL only).");
// A command that would replace, save or validate a list while another operation runs on it.
inline const QString kListBusy = QStringLiteral(
    "The URL list is busy: a file is being read or saved, or the list is being validated. "
    "Try again when it has finished.");
// The report shows one pass at a time.
inline const QString kValidationRunning = QStringLiteral(
    "A validation of URL is already running and fills the validation report. "
    "Stop it or wait until it has finished, then try again.");
inline const QString kStopValidationHint =
    QStringLiteral("|Stop the validation. The results so far are kept; the URL not validated yet stay in the list.");

// The status line after a pass: how many invalid URL it removed, and whether it was
// stopped; empty when there is nothing to tell.
inline QString passOutcomeText(int removed, bool stopped)
{
    QStringList parts;
    if (stopped)
        parts.append(QStringLiteral("Validation stopped."));
    if (removed > 0)
        parts.append(QStringLiteral("Invalid URL removed: %1").arg(removed));
    return parts.join(QLatin1Char(' '));
}

class Dialogs;
class TForm1;
class TForm2;
class UrlListModel;
class WidestTextDelegate;

// The ticked-URL validation of a list, as the main and browser windows run it. Refused,
// with its message, while another pass fills the report or when offline (nothing then).
// Otherwise the report is emptied, the ticked items are probed with the progress told
// as "Validating URL k of N", the results go to the report, and `stopButton` shows
// while the pass runs.
QCoro::Task<std::optional<UrlListDocument::PassOutcome>>
validateTickedURLs(Dialogs &dialogs, UrlListDocument &document, TForm2 *report, bool deleteInvalid,
                   std::function<void(const QString &)> progress, QWidget *stopButton);

// The validation report: the URLs a pass found valid and invalid, to be edited,
// re-probed and written back into the captured list or the browser list.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    // The targets of the sync commands, as RGSync numbers them.
    enum SyncTarget { SyncToCapturedList = 0, SyncToBrowserList = 1 };

    TForm2(Services &services, TForm1 &mainWindow, QWidget *parent = nullptr);
    ~TForm2() override;

    UrlListModel &validList() { return *m_valid; }
    UrlListModel &invalidList() { return *m_invalid; }

    // --- What the validation passes use ---
    // Empties both lists, also while the window is open.
    void clearReport();
    // Appends a probed URL to the valid or the invalid list, unsorted.
    void addResult(const QString &url, bool valid);
    // Selects the sync target and shows the window, modeless, over the main window.
    void showReport(SyncTarget target);

    // --- Handlers ---
    void FormCreate();
    void FormShow();
    void FormResize();
    void HorScrollBar();
    void CLBValidClickCheck();
    void CLBValidDblClick();
    void CLBInvalidClick();
    void CLBInvalidClickCheck();
    QCoro::Task<> cySyncURLListClick();
    QCoro::Task<> cySyncCheckedURLListClick();
    QCoro::Task<> cySyncURLListAppendClick();
    QCoro::Task<> cySyncURLListAppendCheckedClick();
    void cyDeleteValidCheckedClick();
    void cyDeleteInvalidCheckedClick();
    void cyReturnInvalidClick();
    void EditURLChange();
    QCoro::Task<> cyEditURLClick();
    void cyAdvSpeedButton2Click();
    void cyAdvSpeedButton3Click();
    void cyAdvSpeedButton1Click();
    void cyAdvSpeedButton4Click();
    void cyAdvSpeedButton7Click();

    // --- Controls, by design name ---
    QWidget *Panel1;
    QToolButton *cyAdvSpeedButton2, *cyAdvSpeedButton3, *cyDeleteValidChecked, *cyAdvSpeedButton1,
        *cyAdvSpeedButton4, *cyDeleteInvalidChecked, *cyReturnInvalid, *cyAdvSpeedButton7;
    QGroupBox *RGSync;
    QButtonGroup *RGSyncButtons;
    QGroupBox *GroupBoxValid, *GroupBoxInvalid;
    QListView *CLBValid, *CLBInvalid;
    QWidget *Panel5;
    QToolButton *cySyncURLList, *cySyncURLListAppend, *cySyncCheckedURLList, *cySyncURLListAppendChecked;
    QLineEdit *EditURL;
    QToolButton *cyEditURL;
    // Stops the re-probe; shown while it runs.
    QToolButton *cyStopReprobe;
    QLabel *HintPanel;

signals:
    // A re-probe ended.
    void reprobed();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolbar();
    void buildLists();
    void connectControls();
    // The list of the target window, or none.
    UrlListDocument *syncDocument(int target) const;
    // Puts `texts` into the target list (sorted, no duplicates) when `change` says so,
    // then tells which of the two messages fits the target. Refused while the target
    // list is busy.
    QCoro::Task<> sync(QStringList texts, bool replace, bool change, QString toCapturedList,
                       QString toBrowserList);
    // After the target changed: its window told.
    void syncedInto(int target);
    // The sync buttons are offered only while the target list has no operation running.
    void followSyncTarget();
    bool m_followsBrowserList = false;

    Services &m_services;
    TForm1 &m_main;
    UrlListModel *m_valid;
    UrlListModel *m_invalid;
    WidestTextDelegate *m_validWidth;
    WidestTextDelegate *m_invalidWidth;
    // Tick all and untick all apply their own enable rules.
    bool m_tickingAll = false;
};

} // namespace quorvane
