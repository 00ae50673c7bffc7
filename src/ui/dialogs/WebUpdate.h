#pragma once

#include "core/MakerSite.h"
#include "core/UpdatePage.h"
#include "platform/Services.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>

class QGroupBox;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QWindow;
class QToolButton;

namespace quorvane {

class SystemInfo;

// The web update window: the running version against the one the maker's site
// publishes, and the download of the latest archive or the update log.
class TForm6 : public QWidget {
    Q_OBJECT
public:
    TForm6(Services &services, SystemInfo &system, const MakerSite &site = kMakerSite, QWidget *parent = nullptr);
    ~TForm6() override;

    static inline const QString ArchiveName = QStringLiteral("Quorvane_64bits.zip");
    static inline const QString Edition = QStringLiteral("64Bits");
    static inline const QString Unknown = QStringLiteral("Unknown");
    static inline const QString Checking = QStringLiteral("Checking...");
    static inline const QString UpToDate = QStringLiteral("Up to date");
    static inline const QString OutOfDate = QStringLiteral("Out of date");

    // The check button: a new version check, which replaces one still running.
    QCoro::Task<> cyCheckUpdateClick();
    // Answers at once while a check runs: the version last read decides.
    QCoro::Task<> cyDownloadUpdateClick();
    void cyCheckLogClick();
    void cyCloseClick();
    // The update page as text: its JSON member "version", else its whole body; empty
    // when it could not be read.
    QCoro::Task<UpdatePageText> GetWebVersion();
    // "LAN IP Address: " and the machine's address.
    QCoro::Task<QString> GetLANIP();
    bool isChecking() const { return m_checking; }
    // The longest a check may take, whatever the server sends.
    std::chrono::milliseconds checkTimeLimit{15000};

    // --- Controls, by design name ---
    QWidget *Panel1;
    QToolButton *cyCheckUpdate, *cyDownloadUpdate, *cyCheckLog, *cyClose;
    QGroupBox *GroupBox1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
    // Why the last check read no version, in words; hidden otherwise.
    QLabel *LabelCheckFailed;
    QLabel *Image1;
    QLabel *HintPanel;

signals:
    // A version check ended, with or without a published version.
    void checkFinished();

protected:
    void changeEvent(QEvent *event) override;

private:
    void FormCreate();
    void buildToolbar();
    void buildInformation();
    QCoro::Task<> runCheck();
    // Puts the state below into the labels.
    void showState();
    void noteReplyFailure(QNetworkReply *reply);
    void abortRequests();
    QCoro::Task<> showOfflineWarning();
    void focusMoved(QWindow *focus);

    Services &m_services;
    SystemInfo &m_system;
    const MakerSite m_site;
    QNetworkAccessManager *m_network;
    QTimer *m_checkLimit;
    // The running program's version.
    QString m_version;
    // The published version the last check read; empty when it read none (or none ran).
    QString m_webVersion;
    // Why the last check read no version; empty when it did or none ran.
    QString m_failure;
    // Why the last request failed, as its reply told.
    QString m_replyFailure;
    bool m_checking = false;
    bool m_timedOut = false;
    // Counts checks and downloads, so that one replaced by a newer one lets it decide.
    quint64 m_checkRun = 0;
    quint64 m_downloadRun = 0;
    bool m_warning = false;
    // The window's own offline warning just closed: the activation it hands back is no
    // request for another check (which would warn again, endlessly).
    bool m_warningClosed = false;
};

} // namespace quorvane
