#include "ui/dialogs/WebUpdate.h"

#include "core/PlainGet.h"
#include "core/Connectivity.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/SystemInfo.h"
#include "ui/widgets/Hints.h"
#include "ui/widgets/PictureButton.h"
#include "ui/widgets/Centring.h"

#include <QCoroSignal>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace quorvane {

namespace {

using namespace std::chrono_literals;

const QString kNoInternet = QStringLiteral(
    "No Internet connection found. Please, connect to the Internet before attemping an update.\r\n");
const QString kProceedAnyway =
    QStringLiteral("Your version of Quorvane is up to date. Proceed with the download anyway?");
const QString kRestingHint =
    QStringLiteral("Here appears all the hints. Hover over a list, button, ... to display a hint about it");
const QString kLanAddressPrefix = QStringLiteral("LAN IP Address: ");
const QString kNoLanAddress = QStringLiteral("LAN IP Address: none found");
// An update page is a few kilobytes; a longer answer is not one.
constexpr qint64 kLargestUpdatePage = 1024 * 1024;
constexpr auto kUpdatePageTimeout = 15s;

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QString &accessibleName,
                  const QString &hint)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Texts from the web are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(accessibleName);
    setHint(label, hint);
    return label;
}

} // namespace

TForm6::TForm6(Services &services, SystemInfo &system, const MakerSite &site, QWidget *parent)
    : QWidget(parent), m_services(services), m_system(system), m_site(site),
      m_network(new QNetworkAccessManager(this))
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

    buildToolbar();
    buildInformation();
    HintPanel = new QLabel(kRestingHint, this);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    HintPanel->setAccessibleName(QStringLiteral("Hints"));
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
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TForm6::focusMoved);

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

    struct Row {
        QLabel *&caption;
        const char *captionName;
        QString captionText;
        QLabel *&value;
        const char *valueName;
        QString hint;
    };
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
        row.caption = makeLabel(GroupBox1, row.captionName, row.captionText, row.captionText, row.hint);
        row.value = makeLabel(GroupBox1, row.valueName, QString(), row.captionText, row.hint);
        QFont bold = row.value->font();
        bold.setBold(true);
        row.value->setFont(bold);
        grid->addWidget(row.caption, line, 0);
        grid->addWidget(row.value, line, 1);
        ++line;
    }
    grid->setColumnStretch(1, 1);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Web update picture"));
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/webupdate.svg")).pixmap(QSize(150, 150)));
}

void TForm6::FormCreate()
{
    Label5->setText(Edition);
    Label6->setText(m_system.programVersion());
    Label7->setText(Unknown);
    Label8->setText(Unknown);
}

void TForm6::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    if (m_warningClosed) {
        m_warningClosed = false;
        return;
    }
    cyCheckUpdateClick();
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
    if (m_checking)
        co_return;
    QPointer<TForm6> self(this);
    m_checking = true;
    if (!m_services.connectivity.isInternetConnected()) {
        co_await showOfflineWarning();
    } else {
        Label7->setText(Checking);
        Label8->setText(Checking);
        const UpdatePageText page = co_await GetWebVersion();
        if (!self)
            co_return;
        const QString published = publishedVersion(page);
        if (published.isEmpty()) {
            Label7->setText(Unknown);
            Label8->setText(Unknown);
        } else {
            Label7->setText(published);
            Label8->setText(published == m_system.programVersion() ? UpToDate : OutOfDate);
        }
    }
    if (!self)
        co_return;
    m_checking = false;
    emit checkFinished();
}

QCoro::Task<> TForm6::cyDownloadUpdateClick()
{
    QPointer<TForm6> self(this);
    if (!m_services.connectivity.isInternetConnected()) {
        co_await showOfflineWarning();
        co_return;
    }
    // The answer of a check under way decides, as the answer of a new one would.
    if (m_checking)
        co_await qCoro(this, &TForm6::checkFinished);
    else if (Label7->text() == Unknown)
        co_await cyCheckUpdateClick();
    if (!self)
        co_return;
    if (Label8->text() == UpToDate
        && m_services.dialogs.message(MessageKind::Information, kProceedAnyway, MessageButtons::YesNo) != Answer::Yes)
        co_return;
    m_services.launcher.openWithDefault(QUrl(m_site.downloadFolder + ArchiveName));
}

void TForm6::cyCheckLogClick() { m_services.launcher.openWithDefault(m_site.updateLog); }

void TForm6::cyCloseClick() { close(); }

QCoro::Task<UpdatePageText> TForm6::GetWebVersion()
{
    const std::optional<QByteArray> body =
        co_await plainGet(*m_network, m_site.updatePage, kUpdatePageTimeout, kLargestUpdatePage);
    co_return body ? updatePageText(*body) : UpdatePageText{};
}

QCoro::Task<QString> TForm6::GetLANIP()
{
    const QString address = co_await m_system.lanAddress();
    co_return address.isEmpty() ? kNoLanAddress : kLanAddressPrefix + address;
}

QCoro::Task<> TForm6::showOfflineWarning()
{
    // A check and the download may both find the machine offline: one warning.
    if (m_warning)
        co_return;
    QPointer<TForm6> self(this);
    m_warning = true;
    const QString lanLine = co_await GetLANIP();
    if (!self)
        co_return;
    m_services.dialogs.message(MessageKind::Warning, kNoInternet + lanLine, MessageButtons::Cancel);
    if (!self)
        co_return;
    m_warning = false;
    m_warningClosed = true;
}

} // namespace quorvane
