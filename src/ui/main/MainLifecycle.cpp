// The main window's first showing, its network field and the ways the program ends.
#include "ui/main/Main.h"

#include "core/UrlListModel.h"
#include "core/PublicIP.h"
#include "platform/ClipboardWatcher.h"
#include "core/Connectivity.h"
#include "platform/Dialogs.h"
#include "ui/history/CaptureHistory.h"
#include "ui/widgets/PanelStatusBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace quorvane {

namespace {

constexpr int kIPPanel = 6;
const QString kDisconnected = QStringLiteral("Disconnected");

} // namespace

QCoro::Task<> TForm1::loadDefaultListAtStart()
{
    if (!QFileInfo::exists(DefaultListFile)) {
        cyReloadList->setEnabled(false);
        setListState(QStringLiteral("New"));
        m_urlList->clear();
        Memo1->clear();
        co_return;
    }
    // Read in the background: the window shows at once and fills when the file is in.
    QPointer<TForm1> self(this);
    const bool loaded = co_await loadListFile(DefaultListFile, false);
    if (!self)
        co_return;
    // A failed read has been reported; the list stays as it was, and the file is not
    // saved over on leaving.
    m_defaultListRefused = !loaded;
    setListState(loaded ? QStringLiteral("Open") : QStringLiteral("Error"));
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TForm1::FormShow()
{
    if (!RestoringOptions)
        return;
    showStoredChoices();
    RestoringOptions = false;
}

void TForm1::showStoredChoices()
{
    if (QAbstractButton *choice = RGURLListButtons->button(qBound(0, DoubleClickChoice, 1)))
        choice->setChecked(true);
    CBBTheme->setCurrentIndex(ThemeChoice);
}

QCoro::Task<QString> TForm1::GetPublicIP()
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    co_return co_await fetchPublicIP(*m_network, m_services.connectivity.publicIPService());
}

QCoro::Task<> TForm1::refreshPublicIP(bool evenIfBusy)
{
    // One fetch at a time; a caller that must not be skipped gets one more round.
    if (m_fetchingIP) {
        m_fetchIPAgain = m_fetchIPAgain || evenIfBusy;
        co_return;
    }
    m_fetchingIP = true;
    QPointer<TForm1> self(this);
    QString ip;
    do {
        m_fetchIPAgain = false;
        ip = co_await GetPublicIP();
        if (!self)
            co_return;
    } while (ip.isEmpty() && m_fetchIPAgain);
    m_fetchingIP = false;
    if (!ip.isEmpty())
        SBMain->setPanelText(kIPPanel, ip);
    emit publicIPChecked(ip);
}

void TForm1::Timer1Timer()
{
    refreshPublicIP();
}

void TForm1::Timer2Timer()
{
    if (m_probe.IsInternetConnected()) {
        Timer1->stop();
        // Back online: the field shows an address again without waiting for a change.
        if (m_wasOffline) {
            m_wasOffline = false;
            refreshPublicIP(true);
        }
        return;
    }
    m_wasOffline = true;
    SBMain->setPanelText(kIPPanel, kDisconnected);
    if (!Timer1->isActive())
        Timer1->start();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // The close box would lose an unsaved list: it asks what the exit button asks, once
    // this close is over, and that question closes the window when it is answered.
    if (ListModified && !ExitConfirmed && !m_endingSession && !m_closingFromTray) {
        event->ignore();
        QMetaObject::invokeMethod(this, [this] { cyAdvSpeedButton1Click(); }, Qt::QueuedConnection);
        return;
    }
    FormClose();
    event->accept();
}

bool TForm1::FormCloseQuery()
{
    if (!m_endingSession && ExitToTray->isChecked() && CBMinimize->isChecked()) {
        showMinimized();
        return false;
    }
    return true;
}

void TForm1::FormClose()
{
    if (m_formClosed)
        return;
    m_formClosed = true;
    if (!ExitConfirmed && CBSave->isChecked()) {
        if (!m_endingSession)
            cySaveOptionsClick();
        // Nobody is left to answer a box: only a failure is told, and the dialogs of an
        // ending session write it to standard error.
        else if (!writePreferences())
            m_services.dialogs.message(MessageKind::Error, QStringLiteral("Unable to modify the preference file."),
                                       MessageButtons::OK);
    }
    Timer1->stop();
    Timer2->stop();
    finishClosing();
}

QCoro::Task<> TForm1::finishClosing()
{
    QPointer<TForm1> self(this);
    // Every window goes at once; the program itself ends once the history is on disk.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    if (CBSaveHistory->isChecked() && Form5)
        co_await Form5->SaveHistory();
    if (self)
        emit closed();
}

void TForm1::FormDestroy()
{
    disconnect(&m_services.clipboard, nullptr, this, nullptr);
    Timer1->stop();
    Timer2->stop();
}

void TForm1::saveOnSuddenEnd()
{
    if (m_formClosed)
        return;
    m_formClosed = true;
    if (!ExitConfirmed && CBSave->isChecked())
        writePreferences();
    if (CBSaveHistory->isChecked() && Form5)
        Form5->saveHistoryNow();
}

void TForm1::endSession()
{
    m_endingSession = true;
    close();
}

} // namespace quorvane
