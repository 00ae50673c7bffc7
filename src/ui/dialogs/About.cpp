#include "ui/dialogs/About.h"

#include "platform/Launcher.h"
#include "platform/SystemInfo.h"
#include "ui/widgets/Hints.h"
#include "ui/widgets/PictureButton.h"
#include "ui/dialogs/WebUpdate.h"
#include "ui/widgets/Centring.h"

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Stands in for the figure when residentMemory yields no byte count.
const QString kNoMemoryFigure = QStringLiteral("not available");

// A centred label carrying its object name and hover hint; the accessible name is set only when
// one is passed.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QString &hint,
                  const QString &accessibleName = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    // A label reads as the text it shows; only a picture needs a name of its own.
    if (!accessibleName.isEmpty())
        label->setAccessibleName(accessibleName);
    setHint(label, hint);
    return label;
}

// A label with no text, so it gets an accessible name of its own, taken from longHint of its hint;
// the icon file is rendered at the given size.
QLabel *makePicture(QWidget *parent, const char *name, const QString &file, QSize size, const QString &hint)
{
    QLabel *picture = makeLabel(parent, name, QString(), hint, longHint(hint));
    picture->setPixmap(QIcon(file).pixmap(size));
    return picture;
}

// A pixelSize of zero or less keeps the label's current size and only makes it bold.
void setBold(QLabel *label, int pixelSize = 0)
{
    QFont font = label->font();
    font.setBold(true);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    label->setFont(font);
}

// An empty string when the resource cannot be opened, so the licence box is left blank instead of
// failing.
QString licenceText()
{
    QFile file(QStringLiteral(":/text/licence.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The prefix followed by the figure in KB, or by kNoMemoryFigure when there is no byte count.
QString TAboutBox::memoryLine(const QString &prefix, std::optional<quint64> bytes, const QLocale &locale)
{
    if (!bytes)
        return prefix + kNoMemoryFigure;
    // Tenths of a kilobyte, rounded half up, in whole numbers so that no figure loses
    // precision on the way.
    const quint64 tenths = *bytes / 1024 * 10 + (*bytes % 1024 * 10 + 512) / 1024;
    // Whole kilobytes alone when the tenth is zero, otherwise the locale's decimal point and the
    // single digit. For example, 1536 bytes gives 10 + (5120 + 512) / 1024 = 15 tenths, shown as
    // "1.5". For 2047 bytes the rounding part is 10742 / 1024 = 10, which carries into 20 tenths
    // and shows "2" with no ".0".
    const QString figure = tenths % 10 == 0
                               ? locale.toString(qulonglong(tenths / 10))
                               : locale.toString(qulonglong(tenths / 10)) + locale.decimalPoint()
                                     + QString::number(tenths % 10);
    return prefix + figure + QStringLiteral(" KB");
}

TAboutBox::TAboutBox(Services &services, SystemInfo &system, const MakerSite &site, QWidget *parent)
    : QWidget(parent), m_services(services), m_system(system), m_site(site)
{
    setObjectName(QStringLiteral("TAboutBox"));
    centreOnFirstShow(*this);
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/about.svg")));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(299, 479);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAccessibleName(QStringLiteral("About Quorvane"));
    setHint(Panel1, QStringLiteral("|Hover a control to know more"));

    ProgramIcon = makePicture(Panel1, "ProgramIcon", QStringLiteral(":/icons/app.svg"), QSize(48, 48),
                              QStringLiteral("|Quorvane icon"));
    ProductName = makeLabel(Panel1, "ProductName", QStringLiteral("Quorvane"), QStringLiteral("|Official name of the software"));
    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPixelSize(16);
    nameFont.setBold(true);
    ProductName->setFont(nameFont);
    // Holds only the prefix until FormCreate appends the program version.
    Version = makeLabel(Panel1, "Version", VersionPrefix, QStringLiteral("|Current version of Quorvane"));
    Label1 = makeLabel(Panel1, "Label1", QString(), QStringLiteral("|Current edition of the software"));
    Label2 = makeLabel(Panel1, "Label2", QString(), QStringLiteral("|Quorvane's true workset memory"));
    // Their texts are written later, in FormCreate.
    for (QLabel *label : {Version, Label1, Label2})
        setBold(label);
    Image1 = makePicture(Panel1, "Image1", QStringLiteral(":/icons/logo.svg"), QSize(220, 64),
                         QStringLiteral("|Quillmoor Software Logo"));
    Copyright = makeLabel(Panel1, "Copyright", QStringLiteral("Copyright \u00a9 2026 Quillmoor Software"),
                          QStringLiteral("|Quorvane is freeware, written and published by Quillmoor Software"));

    Memo1 = new QPlainTextEdit(licenceText(), Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Licence agreement"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);
    setHint(Memo1, QStringLiteral("|Please read this license carefully"));

    auto *buttons = new QWidget(Panel1);
    buttons->setObjectName(QStringLiteral("PanelButtons"));
    buttons->setAccessibleName(QStringLiteral("About commands"));
    PictureToolbar tools(buttons);
    tools.add(cyEmailAuthor, "cyEmailAuthor", "email",
              QStringLiteral("|Click to email the author with your default email client"));
    tools.add(cyAdvSpeedButton1, "cyAdvSpeedButton1", "homepage",
              QStringLiteral("|Visit the homepage of Quorvane with default browser"));
    tools.add(cyAdvSpeedButton2, "cyAdvSpeedButton2", "update", QStringLiteral("|Download on line the latest update..."));
    tools.addStretch();
    tools.add(cyClose, "cyClose", "close", QStringLiteral("|Close the about box dialog window"));

    HintPanel = new QLabel(QStringLiteral("Hover a control to know more"), Panel1);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    HintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    HintPanel->setWordWrap(true);
    HintPanel->setMinimumHeight(34);
    setHint(HintPanel, QStringLiteral("|Hints appears here"));
    routeHints(this, HintPanel);

    auto *heading = new QHBoxLayout;
    heading->addWidget(ProgramIcon);
    heading->addWidget(ProductName, 1);
    // Matches the 48-pixel icon on the other side, so the name stretched between them sits centred
    // in the window.
    heading->addSpacing(48);
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(6, 6, 6, 0);
    panel->setSpacing(3);
    panel->addLayout(heading);
    panel->addWidget(Version);
    panel->addWidget(Label1);
    panel->addWidget(Label2);
    panel->addWidget(Image1);
    panel->addWidget(Copyright);
    // The licence box takes all the spare height of the fixed-size window.
    panel->addWidget(Memo1, 1);
    panel->addWidget(buttons);
    panel->addWidget(HintPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Not started here; showEvent starts it, so the memory is only polled while the box is
    // visible.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TAboutBox::Timer1Timer);
    connect(cyEmailAuthor, &QToolButton::clicked, this, &TAboutBox::cyEmailAuthorClick);
    connect(cyAdvSpeedButton1, &QToolButton::clicked, this, &TAboutBox::cyAdvSpeedButton1Click);
    connect(cyAdvSpeedButton2, &QToolButton::clicked, this, &TAboutBox::cyAdvSpeedButton2Click);
    connect(cyClose, &QToolButton::clicked, this, &TAboutBox::cyCloseClick);

    // Must run last, because it writes into Label2, Version and Label1, which only exist from this
    // point.
    FormCreate();
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::FormCreate()
{
    Label2->setText(memoryLine(MemoryAtCreation, m_system.residentMemory()));
    Version->setText(VersionPrefix + m_system.programVersion());
    Label1->setText(Edition);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Timer1->start();
}

void TAboutBox::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stops polling once the window is hidden; the next show restarts it.
    Timer1->stop();
}

// Uses the per-tick prefix, so the refreshed line can read differently from the one set at
// creation.
void TAboutBox::Timer1Timer() { Label2->setText(memoryLine(MemoryOnTick, m_system.residentMemory())); }

void TAboutBox::cyEmailAuthorClick()
{
    // Built from the label texts as shown, so it carries the version prefix and the edition
    // exactly as the box displays them.
    const QString subject = QStringLiteral("Quorvane ") + Version->text() + u' ' + Label1->text();
    // Percent-encoded, so that the subject reaches the mail client exactly as written:
    // its blanks as %20, which mail clients decode, never as "+", which they show.
    QUrl mail(QStringLiteral("mailto:") + m_site.authorEmail);
    // toPercentEncoding also encodes '&' and '=', so a subject that contains them cannot split
    // into further query fields.
    mail.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)),
                  QUrl::StrictMode);
    m_services.launcher.openWithDefault(mail);
}

void TAboutBox::cyAdvSpeedButton1Click() { m_services.launcher.openWithDefault(m_site.homePage); }

void TAboutBox::cyAdvSpeedButton2Click()
{
    // Does nothing when there is no update window; otherwise it is shown, raised and activated, so
    // an already open one comes to the front.
    if (!Form6)
        return;
    Form6->show();
    Form6->raise();
    Form6->activateWindow();
}

void TAboutBox::cyCloseClick() { close(); }

} // namespace quorvane
