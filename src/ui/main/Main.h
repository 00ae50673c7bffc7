#pragma once

#include "core/CaptureOrigin.h"
#include "core/MainPreferences.h"
#include "core/NavigationPreferences.h"
#include "core/UrlProbe.h"
#include "platform/Dialogs.h"
#include "platform/Services.h"

#include <QCoroTask>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QNetworkAccessManager;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;

namespace quorvane {

struct FileError;
class GradientLabel;
class PanelStatusBar;
class TForm2;
class TAboutBox;
class TForm3;
class TForm5;
class TForm6;
class TFormNav;
class UrlListDocument;
class UrlListModel;

inline const QString kNoPreviousURL = QStringLiteral("No previous valid URL in memory to display");
// The hints of the ticked-URL validation button, by the option "Delete invalid URL
// instead of report".
inline const QString kValidateReportHint =
    QStringLiteral("|Validate all checked URL then show report. Needs Internet connected.");
inline const QString kValidateDeleteHint =
    QStringLiteral("|Delete all invalid checked URL (no report, see options). Needs Internet connected");

// The main window: the captured URL list, its commands and the program's options.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(Services &services, QWidget *parent = nullptr);
    ~TForm1() override;

    // Start-up sequence; clipboard changes are captured once it has run.
    void FormCreate();

    // --- Program-wide state ---
    bool StartingUp = true;
    bool ListModified = false;
    QString LastValidURL;
    QString DefaultListFile;
    QString HTMLListTitle;
    bool SaveCancelled = false;
    bool ExitConfirmed = false;
    bool ExitToTrayOption = false;
    bool RestoringOptions = true;
    bool LoadHistoryAtStartup = false;

    // The other windows, reached directly; set by the entry once they exist.
    TForm2 *Form2 = nullptr;
    TForm3 *Form3 = nullptr;
    TForm5 *Form5 = nullptr;
    TFormNav *FormNav = nullptr;
    TAboutBox *AboutBox = nullptr;
    TForm6 *Form6 = nullptr;

    UrlProbe &probe() { return m_probe; }
    UrlListModel &urlList() { return *m_urlList; }
    UrlListDocument &document() { return *m_document; }

    // --- Captured URL list ---
    QString listState() const;
    void setListState(const QString &state);
    void CheckListBoxURLClick();
    void CheckListBoxURLClickCheck();
    void cyAdvSpeedButton2Click();
    void cyAdvSpeedButton3Click();
    void cyDeleteCheckedClick();
    // The list was sorted elsewhere: no selection is left, and its buttons follow.
    void capturedListSorted();
    // An operation runs on the list (a file read, a sort, a save, a validation pass).
    bool listBusy() const;
    // The list is no longer busy.
    Q_SIGNAL void listIdle();

    // --- Clipboard capture ---
    QCoro::Task<> WMDrawClipboard();
    void CBMonClipboardClick();
    void MonClipboardClick();
    void CBValidateClipboardURLClick();
    void ValidateClipboardURLClick();
    void AddHistoryRecord(const QString &url, CaptureOrigin origin);
    // One record for each, in order.
    void AddHistoryRecords(const QStringList &urls, CaptureOrigin origin);

    // --- Preferences ---
    void cySaveOptionsClick();

    // --- Preferences file, start-up and shutdown ---
    // The integrated browser's home page and the browser test address when the
    // preferences file names none.
    static inline const QString BuiltInHomePage = kBuiltInHomePage;
    static inline const QString BuiltInTestURL = kBuiltInTestURL;
    void LoadINIFile();
    void cyReloadOptionsClick();
    void cyResetOptionsClick();
    // Applies the theme ThemeChoice names (the hidden "Apply" button).
    void Button1Click();
    void FormShow();
    // Gives the radio group and the theme box the two choices read from the file.
    void showStoredChoices();
    // False turns the close into a minimise.
    bool FormCloseQuery();
    // Saves what the options ask for; `closed` follows once the history is on disk.
    void FormClose();
    void FormDestroy();
    void Timer1Timer();
    void Timer2Timer();
    // The public address as the IP-information service reports it; empty on any failure.
    QCoro::Task<QString> GetPublicIP();
    // Closes for good, as when the desktop session ends: no minimise to the tray and no
    // box that would wait for a user who is leaving.
    void endSession();
    // The program ends at once (the display went away): what the options say to save on
    // leaving is written now, without a word, unless closing has already done it.
    void saveOnSuddenEnd();
    int DoubleClickChoice = 0;
    int ThemeChoice = 0;
    // A fetch of the public address for the status bar ended (empty when it failed).
    Q_SIGNAL void publicIPChecked(const QString &ip);
    // The main window closed and what it saves is on disk: the program ends.
    Q_SIGNAL void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectOptions();
    bool writePreferences();
    QCoro::Task<> loadDefaultListAtStart();
    // Puts the options into the controls, all but the window placements.
    void showPreferences(const MainPreferences &options);
    void applyPlacement(const WindowPlacement &placement);
    QCoro::Task<> refreshPublicIP(bool evenIfBusy = false);
    QCoro::Task<> finishClosing();
    QNetworkAccessManager *m_network = nullptr;
    bool m_fetchingIP = false;
    bool m_fetchIPAgain = false;
    bool m_wasOffline = false;
    bool m_formClosed = false;
    bool m_endingSession = false;
    // The tray menu's Exit closes as it always has, without the unsaved-list question.
    bool m_closingFromTray = false;

public:
    // --- URL list files ---
    void cyNewListClick();
    QCoro::Task<> cySaveListClick();
    QCoro::Task<> cySaveListAsClick();
    QCoro::Task<> cyLoadListClick();
    QCoro::Task<> cyReloadListClick();
    // The exit button: may minimise, asks about an unsaved list, then closes.
    QCoro::Task<> cyAdvSpeedButton1Click();
    // Appends the texts of dropped .txt, .list, .html and .htm files, in drop order.
    QCoro::Task<> AcceptFiles(QStringList paths);
    // Shows "OS Error Code: " and the system's error number of the failed operation.
    void RaiseLastError(int osError);
    // A list file that could not be read or written: its system error through
    // RaiseLastError, or why its content was refused.
    void reportListFileError(const FileError &error);
    // Writes `document` to the chosen file in the format the chosen filter names (HTML
    // links, HTML text, or text), whatever the name's extension says; an HTML list takes
    // its title from the file's name. The caller holds the document.
    QCoro::Task<std::optional<FileError>> writeInChosenFormat(UrlListDocument &document, FileChoice choice);
    // Puts a list file's texts into the list: replacing it (unsorted), or appended to it
    // and sorted. The file is read and sorted off the GUI thread. A failed read is
    // reported to the user and leaves the list as it was.
    QCoro::Task<bool> loadListFile(QString path, bool append);
    // The requests of the save-as and open dialogs.
    FileDialogRequest SaveListAsDlg() const;
    FileDialogRequest OpenListDlg() const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void connectListFiles();
    // A command that would replace, write or validate the list while an operation runs
    // on it is refused, with a message.
    bool refuseWhileBusy();
    QCoro::Task<bool> saveToDefaultList();
    // Start-up could not read DefaultListFile: leaving does not save over it.
    bool m_defaultListRefused = false;
    QCoro::Task<> replaceFromFile(QString path);

public:
    // --- Batch validation ---
    // Probes the ticked URLs; reports them in TForm2 or deletes the invalid ones.
    QCoro::Task<> cyValidateCheckedURLClick();
    // Validation before a save; sets SaveCancelled when the save must not happen.
    QCoro::Task<> SaveURL();
    void CBOValidateURLClick();
    void CBOValidateCheckedClick();
    void CBDeleteInvalidURLClick();
    // A validation pass over the captured list is running.
    bool isValidating() const;
    // The options page stays disabled while any validation before a save runs (of this
    // window's list or of a browser list).
    void holdOptionsPage(bool hold);
    QLabel *Image1, *Label2, *LabelURLInValidation, *LabelURLLeftToValidate, *LabelURLCount;
    GradientLabel *LabelPleaseWait;
    QProgressBar *PBValid;
    // Stop the pass: on the progress panel of the validation before saving, and in the
    // status bar for the ticked-URL validation.
    QToolButton *cyStopValidation, *cyStopCheckedValidation;
    // A pass ended.
    Q_SIGNAL void validationFinished();

private:
    void connectValidation();
    // Tells in the status bar what a pass removed, and whether it was stopped.
    void showPassOutcome(int removed, bool stopped);
    int m_optionsHolds = 0;

public:
    // --- Tray, themes, hints and desktop shortcut ---
    // Whether the desktop offers a system tray; without one, minimising always goes to
    // the task bar so that the window can be restored. Tests replace it.
    std::function<bool()> trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // Where the tray shows the icon; empty until it has placed it. Tests replace it.
    std::function<QRect()> trayIconGeometry = [this] { return TrayIcon1->geometry(); };
    void ApplicationEvents1Minimize();
    // Minimises the program as the window's minimise button does, also before the
    // window is first shown (start-up option): to the tray or to the task bar.
    void minimiseApplication();
    void TrayIcon1DblClick();
    void RestoreQuorvane1Click();
    void Capturehistory1Click();
    void ExitToTrayClick();
    void Exit1Click();
    void CBBThemeChange();
    void cyAdvSpeedButton4Click();
    void cyShowCaptureHistoryClick();
    // Shows the integrated browser.
    void cyAdvSpeedButton6Click();
    void cyAdvSpeedButton8Click();
    void cyDownloadUpdateClick();

protected:
    void changeEvent(QEvent *event) override;

private:
    void connectTray();
    void showBalloonAtIcon();
    QTimer *m_balloonWait = nullptr;
    int m_balloonChecks = 0;

public:
    // --- Opening URLs and the browser choice ---
    void cyNavigateURLClick();
    void CheckListBoxURLDblClick();
    // The double-click option changed: the hints of the lists say what a double click does.
    void RGURLListClick();
    void cyAdvSpeedButton5Click();
    void Alldriveinformation1Click();
    // The hint that the report window's valid list (CLBValid) takes.
    Q_SIGNAL void validListHintChanged(const QString &hint);

private:
    void connectNavigate();

public:
    // --- Controls, by design name ---
    QTabWidget *PageControl1;
    QWidget *TabSheetURLCapture;
    QWidget *TabSheetOptions;
    QWidget *Panel1;
    QToolButton *cyNewList, *cySaveList, *cySaveListAs, *cyReloadList, *cyLoadList,
        *cyAdvSpeedButton2, *cyAdvSpeedButton3, *cyDeleteChecked, *cyNavigateURL,
        *cyValidateCheckedURL, *cyAdvSpeedButton6, *cyAdvSpeedButton8, *cyAdvSpeedButton1;
    QFrame *PanelValidate;
    QPlainTextEdit *Memo1;
    QListView *CheckListBoxURL;
    QWidget *PanelOptions;
    QToolButton *cySaveOptions, *cyReloadOptions, *cyResetOptions, *cyAdvSpeedButton5,
        *cyShowCaptureHistory, *cyDownloadUpdate, *cyAdvSpeedButton4;
    QCheckBox *CBMonClipboard, *CBOValidateURL, *CBOValidateChecked, *CBDeleteInvalidURL,
        *CBValidateClipboardURL, *CBSave, *CBLoadDefaultList, *CBMinimize, *CBSaveHistory,
        *CBLoadHistory;
    QGroupBox *RGURLList;
    QButtonGroup *RGURLListButtons;
    QComboBox *CBBTheme;
    QPushButton *Button1;
    QLineEdit *Edit1;
    QLabel *HintPanel;
    PanelStatusBar *SBMain;
    QSystemTrayIcon *TrayIcon1;
    QMenu *PopupMenu1;
    QAction *RestoreQuorvane1, *MonClipboard, *ValidateClipboardURL, *Showcapture,
        *Capturehistory1, *Alldriveinformation1, *StartMinimised, *ExitToTray, *Exit1;
    QTimer *Timer1, *Timer2;

signals:
    // One run of the capture pipeline ended (captured, rejected or gated).
    void captureFinished();
    // The tray balloon was asked to show.
    void balloonShown(const QString &title, const QString &text);

private:
    void buildCapturePage();
    void buildOptionsPage();
    void buildTrayMenu();
    void connectCapture();
    void showBalloon(const QString &title, const QString &text);
    // The clipboard ownership of the last notice handled (ClipboardContent::ownership).
    quint64 m_lastCopy = 0;

    Services &m_services;
    UrlProbe m_probe;
    UrlListDocument *m_document;
    UrlListModel *m_urlList;
};

} // namespace quorvane
