#pragma once

#include "core/MakerSite.h"
#include "core/UpdatePage.h"
#include "platform/Services.h"

#include <QCoroTask>
#include <QWidget>

class QGroupBox;
class QLabel;
class QNetworkAccessManager;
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

    // The version check; while one runs, a further request waits for its answer
    // instead of starting another.
    QCoro::Task<> cyCheckUpdateClick();
    QCoro::Task<> cyDownloadUpdateClick();
    void cyCheckLogClick();
    void cyCloseClick();
    // The update page as text: its JSON member "version", else its whole body; empty
    // when it could not be read.
    QCoro::Task<UpdatePageText> GetWebVersion();
    // "LAN IP Address: " and the machine's address.
    QCoro::Task<QString> GetLANIP();
    bool isChecking() const { return m_checking; }

    // --- Controls, by design name ---
    QWidget *Panel1;
    QToolButton *cyCheckUpdate, *cyDownloadUpdate, *cyCheckLog, *cyClose;
    QGroupBox *GroupBox1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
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
    QCoro::Task<> showOfflineWarning();
    void focusMoved(class QWindow *focus);

    Services &m_services;
    SystemInfo &m_system;
    const MakerSite m_site;
    QNetworkAccessManager *m_network;
    bool m_checking = false;
    bool m_warning = false;
    // The window's own offline warning just closed: the activation it hands back is no
    // request for another check (which would warn again, endlessly).
    bool m_warningClosed = false;
};

} // namespace quorvane
