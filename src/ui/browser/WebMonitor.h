#pragma once

#include "platform/Services.h"

#include <QCoroTask>
#include <QFuture>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QSlider;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace quorvane {

class BrowserEngine;
struct FileDialogRequest;
class PanelStatusBar;
class TForm1;
class UrlListDocument;
class UrlListModel;
class UrlListReordering;

// The integrated browser: a web view whose pages' links are harvested into the window's
// own URL list, each link also recorded in the capture history. The web engine is made
// when the window is first shown, so a browser that is never opened costs nothing.
class TFormNav : public QWidget {
    Q_OBJECT
public:
    // Runs the window's creation sequence (placement from the preferences file).
    TFormNav(Services &services, TForm1 &mainWindow, QWidget *parent = nullptr);
    ~TFormNav() override;

    UrlListModel &urlList() { return *m_urlList; }
    UrlListDocument &document() { return *m_document; }
    // The web engine; nullptr until the window is first shown.
    BrowserEngine *engine() const { return m_engine; }
    // The windows that pages of this window and of its pop-ups opened, oldest first.
    const std::vector<std::unique_ptr<TFormNav>> &popups() const { return m_popups; }

    // --- Window ---
    void LoadINIFile();
    void FormActivate();
    // The window's size with the design's frame: what the placement's Width and Height hold.
    QSize outerSize() const;

    // --- Navigation ---
    void cyNavigateClick();
    void cyAdvSpeedButton3Click();
    void cyNavBackClick();
    void cyNavForwardClick();
    void cyRefreshClick();
    void cyStopClick();
    void TBResizeChange();
    void WebBrowser1BeforeNavigate2(const QString &address);
    void WebBrowser1NavigateComplete2(const QString &address);
    void WebBrowser1NavigateError(const QString &address);
    void navigateInterrupted(const QString &address);
    void WebBrowser1CommandStateChange(int command, bool enabled);
    // A page asks for a new window: the engine of a new browser window, already shown.
    BrowserEngine *WebBrowser1NewWindow2();

    // --- Link harvesting and the list ---
    QCoro::Task<> cyPageCaptureClick();
    QCoro::Task<> cyAllPageCaptureClick();
    void HorScrollBar();
    void cyCheckAllClick();
    void cyUncheckAllClick();
    void cyDeleteClick();
    void CheckListBoxURLClickCheck();
    void CheckListBoxURLDblClick();
    void Sortedlist1Click();
    void Clearlist1Click();
    void Deleteselected1Click();
    // Count panel and the two list buttons after a change of the list.
    void refreshListState();
    // The width the list scrolls sideways to, as HorScrollBar last set it.
    int horizontalExtent() const;

    // --- List files and validation ---
    // Save as: validation before saving, then the file in the format of the chosen filter.
    QCoro::Task<> cyAdvSpeedButton1Click();
    // Open: replaces the list, or appends to it and sorts.
    QCoro::Task<> cyAdvSpeedButton2Click();
    // Probes the ticked URLs; reports them in TForm2 or deletes the invalid ones.
    QCoro::Task<> cyValidateURLClick();
    // Validation before saving; sets SaveCancelled when the save must not happen.
    QCoro::Task<> SaveURL();
    FileDialogRequest SaveListAsDlg() const;
    FileDialogRequest OpenListDlg() const;
    // The answer of SaveURL to the save command, shared by every browser window.
    static inline bool SaveCancelled = false;
    // A validation pass over this window's list is running.
    bool isValidating() const;

    // --- Controls, by design name ---
    PanelStatusBar *SBMain;
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *Panel4;
    QToolButton *cyCheckAll, *cyUncheckAll, *cyDelete, *cyValidateURL, *cyAdvSpeedButton1,
        *cyAdvSpeedButton2, *cyPageCapture, *cyAllPageCapture, *cyAdvSpeedButton3, *cyStop,
        *cyRefresh, *cyNavBack, *cyNavForward, *cyNavigate;
    QLabel *HintPanel;
    QWidget *Panel1;
    QListView *CheckListBoxURL;
    QWidget *Panel3;
    QSlider *TBResize;
    QWidget *Panel2;
    QLineEdit *Edit1;
    // Holds the web view once the engine exists.
    QWidget *WebBrowser1;
    QStatusBar *SBNav;
    QMenu *PopupMenu1;
    QAction *Sortedlist1, *Clearlist1, *Deleteselected1;
    // Stops a validation pass of this window's list; shown while one runs.
    QToolButton *cyStopValidation;

signals:
    // A harvest has put its links into the list and the history (and sorted the list
    // when it could read every document it asked for).
    void harvestFinished();
    // A validation pass over this window's list ended.
    void validationFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormCreate();
    void buildToolbar();
    void buildListPanel();
    void buildBrowserPanel();
    void buildContextMenu();
    // Makes the web engine if it is not there yet; false, said in the status, when it
    // cannot be started.
    bool ensureEngine();
    void copyValidateHint();
    // While the sorted mode is on: the items in collation order, duplicates and ticks kept.
    QCoro::Task<> keepSortedOrder();
    void sortWhenSortedMode();
    // Appends the links, records each in the history in batches, and sorts at the end
    // when the harvest was whole.
    QCoro::Task<bool> takeLinks(QStringList links, bool sortAfter);
    // The list as SortURLList leaves it, made on a worker from a copy, with the width of
    // its widest text as HorScrollBar measures it.
    struct SortedCopy {
        std::shared_ptr<UrlListReordering> list;
        int widest = 0;
    };
    QFuture<SortedCopy> sortedCopy() const;
    // Scrolls sideways as far as `widest` and a margin.
    void setHorizontalExtent(int widest);
    TFormNav &firstWindow();
    void connectListFiles();
    // A command that would replace, write or validate the list while an operation runs
    // on it is refused, with a message.
    bool refuseWhileBusy();
    // Tells in the status bar what a pass removed, and whether it was stopped.
    void showPassOutcome(int removed, bool stopped);

    Services &m_services;
    TForm1 &m_main;
    UrlListDocument *m_document;
    UrlListModel *m_urlList;
    BrowserEngine *m_engine = nullptr;
    TFormNav *m_opener = nullptr;
    std::vector<std::unique_ptr<TFormNav>> m_popups;
    bool m_shownBefore = false;
    bool m_sorted = false;
    // A sorted-mode sort runs; another change asks for one more after it.
    bool m_sorting = false;
    bool m_sortAgain = false;
    bool m_reordering = false;
};

} // namespace quorvane
