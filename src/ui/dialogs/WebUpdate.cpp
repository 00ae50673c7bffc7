/*
 * Shows the running program's edition and version beside the version that the maker's update page
 * publishes, and opens the download archive or the update log in the default browser. A check
 * (runCheck) aborts earlier requests, starts the whole-check timer and awaits GetWebVersion.
 * Meanwhile the network manager's finished signal records why a reply failed and the timer marks a
 * timeout; showState then turns the version, the checking flag and the failure into the value
 * labels and the failure line. Each check and each download click takes a run number, so a
 * coroutine resumed after a newer one began returns without touching the state. Reactivating the
 * window starts a check, except for the activation that the closing offline warning hands back.
 */
#include "ui/dialogs/WebUpdate.h"

#include "core/PlainGet.h"
#include "core/Connectivity.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/SystemInfo.h"
#include "ui/widgets/CloseOnEscape.h"
#include "ui/widgets/Hints.h"
#include "ui/widgets/PictureButton.h"
#include "ui/widgets/Centring.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace quorvane {

namespace {

using namespace std::chrono_literals;

// The LAN address line from GetLANIP follows this text directly in the offline warning, hence the
// closing line break.
const QString kNoInternet = QStringLiteral(
    "No Internet connection found. Please, connect to the Internet before attemping an update.\r\n");
const QString kProceedAnyway =
    QStringLiteral("Your version of Quorvane is up to date. Proceed with the download anyway?");
// The hint panel shows this while no control's hint is up, and it is also the window's own hint.
const QString kRestingHint =
    QStringLiteral("Here appears all the hints. Hover over a list, button, ... to display a hint about it");
const QString kLanAddressPrefix = QStringLiteral("LAN IP Address: ");
const QString kNoLanAddress = QStringLiteral("LAN IP Address: none found");
// An update page is a few kilobytes; a longer answer is not one.
constexpr qint64 kLargestUpdatePage = 1024 * 1024;
// Passed to plainGet for the one request; checkTimeLimit bounds the whole check separately.
constexpr auto kUpdatePageTimeout = 15s;
// Prefix of LabelCheckFailed; the texts of m_failure start in lower case so they read on from it.
const QString kCheckFailed = QStringLiteral("Check failed: ");

// A caption label's name is its text; a value label's name is set with its value.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Texts from the web are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    setHint(label, hint);
    return label;
}

// A screen reader reads the caption with the value, as the eye does.
void showValue(QLabel *value, const QLabel *caption, const QString &text)
{
    value->setText(text);
    // For example, the caption "Current version is:" with the value "1.2" gives the accessible
    // name "Current version is: 1.2".
    value->setAccessibleName(caption->text() + u' ' + text);
}


} // namespace

// The network manager and the check timer are children of the window, so they go with it, and
// abortRequests finds this window's replies under m_network.
TForm6::TForm6(Services &services, SystemInfo &system, const MakerSite &site, QWidget *parent)
    : QWidget(parent), m_services(services), m_system(system), m_site(site),
      m_network(new QNetworkAccessManager(this)), m_checkLimit(new QTimer(this))
{
    setObjectName(QStringLiteral("TForm6"));
    centreOnFirstShow(*this);
    setWindowTitle(QStringLiteral("Quorvane Web Update"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/update.svg")));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    setFont(font);
    setFixedSize(501, 296);
    setHint(this, QLatin1Char('|') + kRestingHint);

    // The builders run before the layout and the connections, which use the widgets they create.
    buildToolbar();
    buildInformation();
    HintPanel = new QLabel(kRestingHint, this);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    HintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    HintPanel->setWordWrap(true);
    HintPanel->setMinimumHeight(44);
    routeHints(this, HintPanel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(Panel1);
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(6, 0, 6, 0);
    middle->addWidget(GroupBox1, 1);
    middle->addWidget(Image1);
    layout->addLayout(middle, 1);
    layout->addWidget(HintPanel);

    connect(cyCheckUpdate, &QToolButton::clicked, this, [this] { cyCheckUpdateClick(); });
    connect(cyDownloadUpdate, &QToolButton::clicked, this, [this] { cyDownloadUpdateClick(); });
    connect(cyCheckLog, &QToolButton::clicked, this, &TForm6::cyCheckLogClick);
    connect(cyClose, &QToolButton::clicked, this, &TForm6::cyCloseClick);
    // Every change of the application's focus window reaches focusMoved, which decides whether the
    // next activation counts as a new request.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TForm6::focusMoved);
    // Every reply of this manager, aborted ones included, passes through noteReplyFailure when it
    // finishes.
    connect(m_network, &QNetworkAccessManager::finished, this, &TForm6::noteReplyFailure);
    m_checkLimit->setSingleShot(true);
    // The timeout marks the check as timed out before it aborts, so runCheck reports the time
    // limit and not the aborted reply's own error.
    connect(m_checkLimit, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        abortRequests();
    });
    closeOnEscape(this);

    // Runs last because it fills the labels that buildInformation made.
    FormCreate();
}

TForm6::~TForm6() = default;

void TForm6::buildToolbar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAccessibleName(QStringLiteral("Update commands"));
    PictureToolbar tools(Panel1);
    tools.add(cyCheckUpdate, "cyCheckUpdate", "checkupdate", QStringLiteral("|Check on line for update..."));
    tools.add(cyDownloadUpdate, "cyDownloadUpdate", "download",
              QStringLiteral("|Download the latest version of the software with the system default browser"));
    tools.add(cyCheckLog, "cyCheckLog", "updatelog",
              QStringLiteral("|View the web update log with the system default browser"));
    tools.addStretch();
    tools.add(cyClose, "cyClose", "close", QStringLiteral("|Close Quorvane Web Update dialog window"));
}

void TForm6::buildInformation()
{
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setAccessibleName(QStringLiteral("Update information"));
    setHint(GroupBox1, QStringLiteral("|This frame groups the update information"));

    // Row holds references to the member pointers, so the loop's assignments to row.caption and
    // row.value set Label1 to Label8 themselves; the array is const but its references are not.
    struct Row {
        QLabel *&caption;
        const char *captionName;
        QString captionText;
        QLabel *&value;
        const char *valueName;
        QString hint;
    };
    // Each caption sits left of its value: Label1 with Label5, Label2 with Label6, Label3 with
    // Label7, Label4 with Label8.
    const Row rows[] = {
        {Label1, "Label1", QStringLiteral("Quorvane is:"), Label5, "Label5",
         QStringLiteral("|Show which edition of Quorvane is running")},
        {Label2, "Label2", QStringLiteral("Current version is:"), Label6, "Label6",
         QStringLiteral("|Show which version of Quorvane is running")},
        {Label3, "Label3", QStringLiteral("Web version is:"), Label7, "Label7",
         QStringLiteral("|Show the current on line version of Quorvane")},
        {Label4, "Label4", QStringLiteral("Version status:"), Label8, "Label8",
         QStringLiteral("|Show the status of Quorvane local version")},
    };
    auto *grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(12);
    int line = 0;
    for (const Row &row : rows) {
        // The caption and its value get the same hint, so hovering over either shows it.
        row.caption = makeLabel(GroupBox1, row.captionName, row.captionText, row.hint);
        row.value = makeLabel(GroupBox1, row.valueName, QString(), row.hint);
        QFont bold = row.value->font();
        bold.setBold(true);
        row.value->setFont(bold);
        grid->addWidget(row.caption, line, 0);
        grid->addWidget(row.value, line, 1);
        ++line;
    }
    // Placed below the four rows and spanning both columns; it stays hidden until showState has a
    // failure to show.
    LabelCheckFailed = makeLabel(GroupBox1, "LabelCheckFailed", QString(),
                                 QStringLiteral("|Show the status of Quorvane local version"));
    LabelCheckFailed->setWordWrap(true);
    LabelCheckFailed->hide();
    grid->addWidget(LabelCheckFailed, line, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // Rows 0 to 3 hold the pairs and row 4 holds the failure line; stretching row 5 keeps them at
    // the top of the frame.
    grid->setRowStretch(line + 1, 1);

    // Made here, but the constructor's middle layout places it beside GroupBox1.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Web update picture"));
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/webupdate.svg")).pixmap(QSize(150, 150)));
}

void TForm6::FormCreate()
{
    showValue(Label5, Label1, Edition);
    // m_version is set before showState, which compares the web version with it.
    m_version = m_system.programVersion();
    showValue(Label6, Label2, m_version);
    showState();
}

void TForm6::showState()
{
    const QString webVersion = m_checking ? Checking : m_webVersion.isEmpty() ? Unknown : m_webVersion;
    // The versions are compared as text. With no check running, an empty m_webVersion shows
    // Unknown, "2.1" read against "2.1" running shows Up to date, and "2.2" against "2.1" shows
    // Out of date, as any other differing text would.
    const QString status = m_checking            ? Checking
                           : m_webVersion.isEmpty() ? Unknown
                           : m_webVersion == m_version ? UpToDate
                                                       : OutOfDate;
    showValue(Label7, Label3, webVersion);
    showValue(Label8, Label4, status);
    // A failure stays hidden while a check runs, so the previous check's line disappears as soon
    // as a new check starts.
    const bool failed = !m_checking && !m_failure.isEmpty();
    LabelCheckFailed->setText(failed ? kCheckFailed + m_failure : QString());
    LabelCheckFailed->setVisible(failed);
}

void TForm6::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only the window becoming active matters; losing activation and every other change pass
    // through.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    // The first activation after the offline warning closed is consumed, so the warning does not
    // come back in a loop.
    if (m_warningClosed) {
        m_warningClosed = false;
        return;
    }
    // Coming back to the window checks again, unless a check is on its way.
    if (!m_checking)
        runCheck();
}

void TForm6::focusMoved(QWindow *focus)
{
    // The user went to another of the program's windows: coming back is a request again.
    // No focus at all (another program, or the moment between the box and this window)
    // changes nothing.
    if (focus && focus != windowHandle())
        m_warningClosed = false;
}

QCoro::Task<> TForm6::cyCheckUpdateClick()
{
    // A warning is up: the click was meant for it.
    if (m_warning)
        co_return;
    co_await runCheck();
}

QCoro::Task<> TForm6::runCheck()
{
    // self tells whether the window still exists after each await; run tells whether a newer check
    // has begun since.
    QPointer<TForm6> self(this);
    const quint64 run = ++m_checkRun;
    // A new check replaces an older one: the older one's requests are aborted, and when the older
    // coroutine resumes it finds m_checkRun changed and returns.
    abortRequests();
    m_checkLimit->stop();
    m_checking = true;
    // Offline: no request is sent, the warning is shown, and the check ends with the previous
    // version and failure kept.
    if (!m_services.connectivity.isInternetConnected()) {
        co_await showOfflineWarning();
        if (!self || run != m_checkRun)
            co_return;
        m_checking = false;
        showState();
        emit checkFinished();
        co_return;
    }
    // The old failure is cleared before showState, so the labels show only Checking...
    m_failure.clear();
    showState();
    // Both failure sources are reset before the request, so only this check's timer and replies
    // fill them.
    m_timedOut = false;
    m_replyFailure.clear();
    // The whole check is bounded, not only each silence of the server.
    m_checkLimit->start(checkTimeLimit);
    const UpdatePageText page = co_await GetWebVersion();
    if (!self || run != m_checkRun)
        co_return;
    m_checkLimit->stop();
    m_checking = false;
    // The failure is chosen in this order: a version read clears it, then the timer's timeout,
    // then the reply's own error, then a page that was read but gave no version. With the default
    // 15000 ms limit, the timeout text says 15 seconds.
    m_webVersion = publishedVersion(page);
    if (!m_webVersion.isEmpty())
        m_failure.clear();
    else if (m_timedOut)
        m_failure = QStringLiteral("no answer from the update site within %1 seconds.")
                        .arg(std::chrono::duration_cast<std::chrono::seconds>(checkTimeLimit).count());
    else if (!m_replyFailure.isEmpty())
        m_failure = m_replyFailure;
    else
        m_failure = QStringLiteral("the update page shows no version.");
    showState();
    emit checkFinished();
}

void TForm6::noteReplyFailure(QNetworkReply *reply)
{
    // The status reads 0 when the reply carries no HTTP status.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (reply->error()) {
    // A transfer without an error still counts as failed unless its status is in 200 to 299; for
    // example, 304 gives "the update site answered with status 304."
    case QNetworkReply::NoError:
        m_replyFailure = status >= 200 && status <= 299
                             ? QString()
                             : QStringLiteral("the update site answered with status %1.").arg(status);
        return;
    case QNetworkReply::ConnectionRefusedError:
        m_replyFailure = QStringLiteral("the update site refused the connection.");
        return;
    case QNetworkReply::HostNotFoundError:
        m_replyFailure = QStringLiteral("the update site was not found.");
        return;
    case QNetworkReply::ContentNotFoundError:
        m_replyFailure = QStringLiteral("the update page was not found.");
        return;
    case QNetworkReply::TimeoutError:
        m_replyFailure = QStringLiteral("no answer from the update site.");
        return;
    // abortRequests also produces this code; after a timeout, runCheck reports the timer instead,
    // because it checks m_timedOut first.
    case QNetworkReply::OperationCanceledError:
        m_replyFailure = QStringLiteral("the update page is not one (too long).");
        return;
    // Any other error gives the HTTP status when there is one, and otherwise the reply's own error
    // text.
    default:
        m_replyFailure = status > 0 ? QStringLiteral("the update site answered with status %1.").arg(status)
                                    : QStringLiteral("the update site could not be read (%1).").arg(reply->errorString());
    }
}

void TForm6::abortRequests()
{
    // The window's own requests are the children of its network manager.
    for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>())
        reply->abort();
}

QCoro::Task<> TForm6::cyDownloadUpdateClick()
{
    QPointer<TForm6> self(this);
    // The offline warning ends the click: no check runs and nothing opens.
    if (!m_services.connectivity.isInternetConnected()) {
        co_await showOfflineWarning();
        co_return;
    }
    // Counted only when online, so a later online click supersedes this one after its check.
    const quint64 run = ++m_downloadRun;
    // Nothing read yet and no check on its way: the check runs first. A check already
    // running is not waited for.
    if (!m_checking && m_webVersion.isEmpty()) {
        co_await runCheck();
        // A later click answered in the meantime.
        if (!self || run != m_downloadRun)
            co_return;
    }
    // Only a version that was read and equals the running one asks first. An unknown version (the
    // check failed or is still running) or a different one goes straight to the download.
    if (!m_webVersion.isEmpty() && m_webVersion == m_version
        && m_services.dialogs.message(MessageKind::Information, kProceedAnyway, MessageButtons::YesNo) != Answer::Yes)
        co_return;
    // The archive URL is the site's download folder followed by ArchiveName, joined as plain text.
    m_services.launcher.openWithDefault(QUrl(m_site.downloadFolder + ArchiveName));
}

void TForm6::cyCheckLogClick() { m_services.launcher.openWithDefault(m_site.updateLog); }

void TForm6::cyCloseClick() { close(); }

QCoro::Task<UpdatePageText> TForm6::GetWebVersion()
{
    const std::optional<QByteArray> body =
        co_await plainGet(*m_network, m_site.updatePage, kUpdatePageTimeout, kLargestUpdatePage);
    // A body that could not be fetched gives an empty UpdatePageText.
    co_return body ? updatePageText(*body) : UpdatePageText{};
}

QCoro::Task<QString> TForm6::GetLANIP()
{
    const QString address = co_await m_system.lanAddress();
    // An empty address gives the "none found" line instead of a bare prefix.
    co_return address.isEmpty() ? kNoLanAddress : kLanAddressPrefix + address;
}

QCoro::Task<> TForm6::showOfflineWarning()
{
    // A check and the download may both find the machine offline: one warning.
    if (m_warning)
        co_return;
    QPointer<TForm6> self(this);
    // Set before the address is awaited, so a second caller during the lookup is already turned
    // away, and cyCheckUpdateClick ignores clicks meant for the box.
    m_warning = true;
    const QString lanLine = co_await GetLANIP();
    if (!self)
        co_return;
    // message returns the answer, so the box has closed by the time it returns, and the window may
    // be gone by then.
    m_services.dialogs.message(MessageKind::Warning, kNoInternet + lanLine, MessageButtons::Cancel);
    if (!self)
        co_return;
    // m_warningClosed makes changeEvent skip the activation that the closing box hands back;
    // focusMoved clears it if the user goes to another of the program's windows first.
    m_warning = false;
    m_warningClosed = true;
}

} // namespace quorvane
