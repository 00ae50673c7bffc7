/*
 * Builds the window that picks the program used to open URLs, tests it on a URL and shows which
 * kind of volume holds it. The chosen path lives in Edit1, and every change to it is copied into
 * the shared browser choice. RelTest records whether a program is chosen, RelBrowser holds its
 * file name, and RelPath holds the value relativeBrowserFolder derives from its folder and volume
 * root. The constructor lays out the controls and ends with FormCreate, which resets everything to
 * the system default and then lets ReadIniFile load the stored preferences and either apply or
 * reset them. DriveUsage measures the volumes asynchronously and passes the rows to the drive
 * information window.
 */
#include "ui/dialogs/SetBrowser.h"

#include "core/BrowserChoicePaths.h"
#include "core/PreferencesFile.h"
#include "ui/widgets/CloseOnEscape.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/Drives.h"
#include "platform/Launcher.h"
#include "ui/dialogs/FixedDriveInfo.h"
#include "ui/widgets/Hints.h"
#include "ui/widgets/OpenURL.h"
#include "ui/widgets/PictureButton.h"
#include "ui/widgets/ShowWindow.h"
#include "ui/widgets/Centring.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// cyResetOptionsClick shows this text in LabelEXE, while FormCreate and the failed-apply path put
// kSystemDefault there.
const QString kSystemDefaultCapital = QStringLiteral("System Default");

const QString kLaunchFailed = QStringLiteral(
    "Oops. Something is going wrong here.There is a serious problem with this PC executing the selected file.\r\n"
    "Please check the input path of your new browser. You might also have a security software blocking\r\n"
    "the process in the background with a selected infected browser. You might have no enough privilege \r\n"
    "to run your chosen browser.");

const QString kUsage = QStringLiteral(
    "The browser path is read only.\r\n"
    "It contains the path of any executable of your choice\r\n"
    "Even if it's main purpose is the selection of a browser. \r\n"
    "It affects the Navigate button on the main window of the software.\r\n"
    "E.g. if you selected the notepad, the Navigate button will launch the notepad with the selected URL as \r\n"
    "parameter.\r\n"
    "\r\n"
    "Therfor this path could contains any application able to manage URL as parameter. Other \r\n"
    "possible application will react or not to wrong parameter when launched by the navigate button with \r\n"
    "or without  catastrophic result.\r\n"
    "\r\n"
    "It is highly not recommended to not select a browser. If you do so, you do that at your own risk.\r\n"
    "\r\n"
    "To be sure you have selected a browser: empty the URL test input field and click the navigate button\r\n"
    "on this option window.\r\n");

// The size of the hidden per-type drive pictures; the status frame below shows one of them
// enlarged.
constexpr QSize kDrivePictureSize(33, 21);
constexpr QSize kImageStatusSize(48, 50);

// A picture button that also carries a caption.
QToolButton *makeCaptionButton(QWidget *parent, const QString &name, const QString &caption, const QString &icon,
                               const QString &hint)
{
    // Starts from a picture button and adds text beside the icon; the fixed 30 px height keeps the
    // button grid rows even while the width stretches.
    QToolButton *button = makePictureButton(parent, name, icon, hint, 30);
    button->setMinimumSize(0, 30);
    button->setMaximumSize(QWIDGETSIZE_MAX, 30);
    button->setIconSize(QSize(22, 22));
    button->setText(caption);
    button->setAccessibleName(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    // Read as the text it shows.
    return label;
}

// Draws the SVG resource centred in a transparent pixmap of the given size, scaled to fit without
// distortion; e.g. a 100×50 picture in 33×21 becomes 33×16.5, placed 2.25 px down.
QPixmap renderPicture(const QString &resource, const QSize &size)
{
    QSvgRenderer renderer(resource);
    const qreal ratio = 2.0; // sharp on high-density screens too
    // The backing store is twice the logical size; with the device pixel ratio set, the painter
    // still works in logical coordinates.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // Filled first because a new pixmap's contents are undefined.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2),
                                     fitted));
    return pixmap;
}

} // namespace

TForm3::TForm3(Services &services, Drives &drives, QWidget *mainWindow)
    : RelTest(services.browserChoice.RelTest), m_services(services), m_drives(drives), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("TForm3"));
    // Without a main window, no centring is set up.
    if (mainWindow)
        centreOnFirstShow(*this, mainWindow);
    setWindowTitle(QStringLiteral("Set Quorvane default internet browser"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/browserchoice.svg")));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    setFont(font);
    resize(410, 325);
    setMinimumWidth(410);
    setFixedHeight(325);
    setHint(this, QStringLiteral("|Choose the program that opens the URLs of the software"));

    GroupBox1 = new QGroupBox(QStringLiteral("Current browser"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setAccessibleName(GroupBox1->title());
    // LabelEXE and Edit1 start at the system default; FormCreate sets them again before the
    // preferences are read.
    LabelEXE = makeLabel(GroupBox1, QStringLiteral("LabelEXE"), kSystemDefault);
    QFont bold = LabelEXE->font();
    bold.setBold(true);
    LabelEXE->setFont(bold);
    ImageStatus = new QLabel(GroupBox1);
    ImageStatus->setObjectName(QStringLiteral("ImageStatus"));
    ImageStatus->setFixedSize(kImageStatusSize);
    ImageStatus->setAlignment(Qt::AlignCenter);
    setHint(ImageStatus, QStringLiteral("|Type of drive where is located the selected browser"));
    ImageStatus->setAccessibleName(QStringLiteral("Type of drive where is located the selected browser"));
    // Must run after GroupBox1 exists, since the pictures are its children, and before FormCreate,
    // which shows ImageHDD.
    buildDrivePictures();
    auto *current = new QHBoxLayout(GroupBox1);
    current->setContentsMargins(8, 2, 8, 2);
    current->addWidget(LabelEXE, 1);
    current->addWidget(ImageStatus);

    Label1 = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Browser path"));
    Edit1 = new QLineEdit(kSystemDefault, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Browser path"));
    // Read-only so the path changes only through the file dialog, the preferences and the reset,
    // each of which also sets the Rel fields.
    Edit1->setReadOnly(true);
    Label1->setBuddy(Edit1);
    cyBrowserPathOpen = makePictureButton(this, QStringLiteral("cyBrowserPathOpen"), QStringLiteral("open"),
        QStringLiteral("|Open a dialog window to modify the browser used for navigation by the software"), 30);
    cyAdvSpeedButton7 = makePictureButton(this, QStringLiteral("cyAdvSpeedButton7"), QStringLiteral("info"),
                                          QStringLiteral("|More usage information"), 20);

    Label2 = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("URL test"));
    Edit2 = new QLineEdit(kBuiltInTestURL, this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(QStringLiteral("URL test"));
    Label2->setBuddy(Edit2);
    cyAdvSpeedButton1 = makePictureButton(this, QStringLiteral("cyAdvSpeedButton1"), QStringLiteral("navigate"),
        QStringLiteral("|Test the selected browser with the URL test provided"), 30);

    CBRememberBrowser = new QCheckBox(QStringLiteral("Remember browser's choice"), this);
    CBRememberBrowser->setObjectName(QStringLiteral("CBRememberBrowser"));
    CBRememberBrowser->setAccessibleName(CBRememberBrowser->text());
    setHint(CBRememberBrowser,
            QStringLiteral("|Tick: use selected browser, untick: use system default. Both at next startup"));

    cySetBrowser = makeCaptionButton(this, QStringLiteral("cySetBrowser"), QStringLiteral("Set browser"),
        QStringLiteral("browserchoice"), QStringLiteral("|Set the browser use for navigation by the software. Act as 'Apply'"));
    cyDriveInfo = makeCaptionButton(this, QStringLiteral("cyDriveInfo"), QStringLiteral("Drive information"),
        QStringLiteral("drives"), QStringLiteral("|Show all visible drive type, letter, and space storage statistics"));
    cyReloadOptions = makeCaptionButton(this, QStringLiteral("cyReloadOptions"), QStringLiteral("Reload all saved options"),
        QStringLiteral("reload"), QStringLiteral("|Reload previously all saved options of the software on this page"));
    cyResetOptions = makeCaptionButton(this, QStringLiteral("cyResetOptions"), QStringLiteral("Reset to default"),
        QStringLiteral("resetoptions"), QStringLiteral("|Reset to factory default all the options of the software on this page"));
    cyClose = makePictureButton(this, QStringLiteral("cyClose"), QStringLiteral("close"),
                                QStringLiteral("|Close this option window"), 30);

    HintPanel = new QLabel(QStringLiteral("HintPanel"), this);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    HintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    HintPanel->setMinimumHeight(22);
    routeHints(this, HintPanel);

    auto *path = new QHBoxLayout;
    path->addWidget(Edit1, 1);
    path->addWidget(cyBrowserPathOpen);
    path->addWidget(cyAdvSpeedButton7, 0, Qt::AlignTop);
    auto *test = new QHBoxLayout;
    test->addWidget(Edit2, 1);
    test->addWidget(cyAdvSpeedButton1);
    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    buttons->addWidget(cySetBrowser, 0, 0);
    buttons->addWidget(cyDriveInfo, 0, 1);
    buttons->addWidget(cyReloadOptions, 1, 0);
    buttons->addWidget(cyResetOptions, 1, 1);
    buttons->addWidget(cyClose, 1, 2);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 6, 8, 4);
    body->setSpacing(3);
    body->addWidget(GroupBox1);
    body->addWidget(Label1);
    body->addLayout(path);
    body->addWidget(Label2);
    body->addLayout(test);
    body->addWidget(CBRememberBrowser);
    body->addStretch(1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    layout->addWidget(HintPanel);

    // Every window that opens a URL reads the chosen program from the shared choice.
    connect(Edit1, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_services.browserChoice.browserPath = text; });
    connect(cyBrowserPathOpen, &QToolButton::clicked, this, &TForm3::cyBrowserPathOpenClick);
    connect(cyAdvSpeedButton7, &QToolButton::clicked, this, &TForm3::cyAdvSpeedButton7Click);
    connect(cyAdvSpeedButton1, &QToolButton::clicked, this, &TForm3::cyAdvSpeedButton1Click);
    connect(cySetBrowser, &QToolButton::clicked, this, &TForm3::cySetBrowserClick);
    connect(cyDriveInfo, &QToolButton::clicked, this, &TForm3::cyDriveInfoClick);
    connect(cyReloadOptions, &QToolButton::clicked, this, &TForm3::cyReloadOptionsClick);
    connect(cyResetOptions, &QToolButton::clicked, this, &TForm3::cyResetOptionsClick);
    connect(cyClose, &QToolButton::clicked, this, &TForm3::cyCloseClick);
    closeOnEscape(this);

    // Runs last because it touches every control and the drive pictures.
    FormCreate();
}

TForm3::~TForm3() = default;

void TForm3::buildDrivePictures()
{
    // Each entry ties a member pointer, a drive type, an object name and an SVG resource; the same
    // label is stored both in its named member and in m_drivePictures under the drive type's
    // integer value, which ShowDriveType indexes.
    const struct {
        QLabel *TForm3::*picture;
        DriveType type;
        const char *name;
        const char *resource;
        const char *description;
    } pictures[] = {
        {&TForm3::ImageUNK, DriveType::Unknown, "ImageUNK", "drive_unknown", "Unknown drive"},
        {&TForm3::ImageNOR, DriveType::NoRoot, "ImageNOR", "drive_noroot", "No drive"},
        {&TForm3::ImageUSB, DriveType::Removable, "ImageUSB", "drive_removable", "Removable drive"},
        {&TForm3::ImageHDD, DriveType::Fixed, "ImageHDD", "drive_fixed", "Fixed drive"},
        {&TForm3::ImageREM, DriveType::Remote, "ImageREM", "drive_remote", "Remote drive"},
        {&TForm3::ImageOPT, DriveType::Optical, "ImageOPT", "drive_optical", "Optical drive"},
        {&TForm3::ImageRAM, DriveType::RamDisk, "ImageRAM", "drive_ram", "RAM disk"},
    };
    for (const auto &entry : pictures) {
        auto *label = new QLabel(GroupBox1);
        label->setObjectName(QString::fromLatin1(entry.name));
        label->setAccessibleName(QString::fromLatin1(entry.description));
        label->setFixedSize(kDrivePictureSize);
        // The resource path is kept on the label so showPicture can render the same SVG again at
        // the frame's size.
        label->setProperty("picture", QStringLiteral(":/icons/%1.svg").arg(QLatin1String(entry.resource)));
        label->setPixmap(renderPicture(label->property("picture").toString(), kDrivePictureSize));
        // These small labels stay hidden; only ImageStatus is seen, holding an enlarged copy.
        label->hide();
        this->*entry.picture = label;
        m_drivePictures[static_cast<int>(entry.type)] = label;
    }
}

void TForm3::showPicture(QLabel *picture)
{
    // Remembers which picture is shown; the frame gets a 44×46 rendering, which is 48×50 less 4 px
    // in each dimension.
    m_shownPicture = picture;
    // The picture fills the larger frame instead of sitting small in its middle.
    ImageStatus->setPixmap(renderPicture(picture->property("picture").toString(), kImageStatusSize - QSize(4, 4)));
    // The description is the small label's accessible name, e.g. "Fixed drive" for ImageHDD.
    ImageStatus->setAccessibleDescription(picture->accessibleName());
}

void TForm3::FormCreate()
{
    // Every field is put at the system default before ReadIniFile runs, so a missing preferences
    // file leaves exactly this state, with Reload disabled.
    RelPath = kSystemDefault;
    RelBrowser = kSystemDefault;
    RelTest = false;
    Edit1->setText(kSystemDefault);
    // Edit1 was created holding this text, so the shared choice is set directly instead of relying
    // on textChanged.
    m_services.browserChoice.browserPath = Edit1->text();
    LabelEXE->setText(kSystemDefault);
    CBRememberBrowser->setChecked(false);
    Edit2->setText(kBuiltInTestURL);
    // With RelTest false, this disables Set browser.
    EnableButton();
    // ImageHDD is the picture shown for the system default.
    showPicture(ImageHDD);
    ReadIniFile();
}

void TForm3::ReadIniFile()
{
    // Only a missing file stops here, disabling Reload since there is nothing to reload; any other
    // load result goes on to read the values.
    PreferencesFile ini(m_services.paths.preferencesFile());
    if (ini.load() == PreferencesFile::Status::Missing) {
        cyReloadOptions->setEnabled(false);
        return;
    }
    cyReloadOptions->setEnabled(true);
    const NavigationPreferences stored = NavigationPreferences::read(ini);
    CBRememberBrowser->setChecked(stored.rememberBrowser);
    LabelEXE->setText(stored.browserInUse);
    RelTest = stored.relTest;
    RelPath = stored.relPath;
    RelBrowser = stored.relBrowser;
    Edit2->setText(stored.testURL);
    if (RelTest) {
        // The same folder below the root of the volume that holds the program now.
        Edit1->setText(rerootedBrowserPath(m_drives.volumeRoot(m_services.paths.programFile()), RelPath, RelBrowser));
        // A program stored with its relative path can be applied, so Set browser is enabled.
        cySetBrowser->setEnabled(true);
    } else {
        // Without a stored program, RelPath is shown as it stands.
        Edit1->setText(RelPath);
    }
    // Without "Remember browser's choice" every start falls back to the system default.
    if (CBRememberBrowser->isChecked()) {
        cySetBrowser->setEnabled(true);
        // cySetBrowserClick checks that the rebuilt path still names a file; if it does not, it
        // warns and resets.
        cySetBrowserClick();
    } else {
        // The reset also clears RelTest, unticks the box and replaces the stored test URL with the
        // built-in one.
        cyResetOptionsClick();
    }
    // After a reset, Edit1 holds kSystemDefault and the HDD picture stays, so the drive type is
    // looked up only for a real path.
    if (Edit1->text() != kSystemDefault)
        ShowDriveType(Edit1->text());
}

// Set browser is usable only once a program has been picked or loaded.
void TForm3::EnableButton() { cySetBrowser->setEnabled(RelTest); }

void TForm3::ShowDriveType(const QString &path)
{
    const QString root = m_drives.volumeRoot(path);
    // A path with no volume root gets the NoRoot picture.
    const DriveType type = root.isEmpty() ? DriveType::NoRoot : m_drives.driveType(root);
    showPicture(m_drivePictures[static_cast<int>(type)]);
}

NavigationPreferences TForm3::navigationPreferences() const
{
    // Collects the state to store: the tick, LabelEXE's text as the browser in use, the three Rel
    // fields and the test URL.
    return {CBRememberBrowser->isChecked(), LabelEXE->text(), RelTest, RelPath, RelBrowser, Edit2->text()};
}

void TForm3::cyBrowserPathOpenClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Choose the browser");
    // Opens where the chosen program lies, else where browsers are installed.
    const QFileInfo current(Edit1->text());
    // The system default text is not an absolute path, so in that case the dialog opens in
    // /usr/bin.
    request.folder = current.isAbsolute() && current.isFile() ? current.absolutePath() : QStringLiteral("/usr/bin");
    request.filters = {QStringLiteral("Browser (programs)|*")};
    request.executablesOnly = true;
    const std::optional<FileChoice> choice = m_services.dialogs.openFile(request);
    // A cancelled dialog changes nothing.
    if (!choice)
        return;
    const QFileInfo chosen(choice->path);
    Edit1->setText(chosen.absoluteFilePath());
    // The folder as the volume sees it (a folder reached through a link lies elsewhere);
    // the file keeps the name it was picked by.
    QString folder = QFileInfo(chosen.absolutePath()).canonicalFilePath();
    // canonicalFilePath is empty when the folder cannot be resolved, so the unresolved path is
    // used instead.
    if (folder.isEmpty())
        folder = chosen.absolutePath();
    // ReadIniFile later puts RelPath and RelBrowser back under the volume root of wherever the
    // program file then lies.
    RelPath = relativeBrowserFolder(folder + u'/' + chosen.fileName(), m_drives.volumeRoot(folder));
    RelBrowser = chosen.fileName();
    // Marks a program as picked and enables Set browser; LabelEXE keeps the previous name until
    // Set browser is clicked.
    RelTest = true;
    EnableButton();
    ShowDriveType(Edit1->text());
}

void TForm3::cySetBrowserClick()
{
    // The choice is applied only if Edit1 names an existing file by absolute path; LabelEXE then
    // shows the file name from RelBrowser.
    const QFileInfo program(Edit1->text());
    if (program.isAbsolute() && program.isFile()) {
        RelTest = true;
        LabelEXE->setText(RelBrowser);
        return;
    }
    // Otherwise the choice is cleared, a warning names the missing file, and the whole page is
    // reset.
    RelTest = false;
    RelBrowser = kSystemDefault;
    RelPath = kSystemDefault;
    LabelEXE->setText(kSystemDefault);
    m_services.dialogs.message(MessageKind::Warning,
                               QStringLiteral("Quorvane - Browser Preferences\r\n") + program.fileName()
                                   + QStringLiteral(" does not exist in its path anymore.") + QStringLiteral("\r\n\r\n")
                                   + QStringLiteral("Possible cause:") + QStringLiteral("\r\n")
                                   + QStringLiteral("1. The file or its path has been deleted, renamed, corrupted.")
                                   + QStringLiteral("\r\n")
                                   + QStringLiteral("2. The file or its path has been moved to another folder.")
                                   + QStringLiteral("\r\n\r\n") + QStringLiteral("Default options loaded."),
                               MessageButtons::OK);
    cyResetOptionsClick();
}

void TForm3::cyResetOptionsClick()
{
    // Unlike FormCreate, this shows the capitalised label text and does not read the preferences
    // file.
    RelPath = kSystemDefault;
    RelBrowser = kSystemDefault;
    RelTest = false;
    Edit1->setText(kSystemDefault);
    Edit2->setText(kBuiltInTestURL);
    EnableButton();
    showPicture(ImageHDD);
    LabelEXE->setText(kSystemDefaultCapital);
    CBRememberBrowser->setChecked(false);
}

void TForm3::cyReloadOptionsClick() { ReadIniFile(); }

void TForm3::cyAdvSpeedButton1Click()
{
    // Stops when proceedIfOffline returns false; without a picked program, the URL goes to the
    // default handler, otherwise the program in Edit1 is started with the URL text as its
    // argument.
    if (!proceedIfOffline(m_services))
        return;
    if (!RelTest) {
        openWithDefaultHandler(m_services, Edit2->text());
        return;
    }
    // A false return from startProgram shows the launch error text.
    if (!m_services.launcher.startProgram(Edit1->text(), Edit2->text()))
        m_services.dialogs.message(MessageKind::Error, kLaunchFailed, MessageButtons::OK);
}

void TForm3::cyAdvSpeedButton7Click()
{
    m_services.dialogs.message(MessageKind::Warning, kUsage, MessageButtons::OK);
}

// The returned task is discarded; DriveUsage itself ignores repeat clicks while a measurement is
// running.
void TForm3::cyDriveInfoClick() { DriveUsage(); }

void TForm3::cyCloseClick() { close(); }

QCoro::Task<> TForm3::DriveUsage()
{
    // A second request while the volumes are still being asked is answered by the first.
    if (m_measuringDrives)
        co_return;
    // The flag stays set until the query returns, and it is never cleared if the window is
    // destroyed in the meantime.
    m_measuringDrives = true;
    // QPointer becomes null if this window is destroyed while the coroutine waits, so members are
    // not touched after co_await.
    QPointer<TForm3> self(this);
    const QList<Volume> volumes = m_drives.volumes();
    QStringList roots;
    for (const Volume &volume : volumes)
        roots.append(volume.root);
    // querySpaces gets the roots in volume order, and driveRows pairs its results back with the
    // same volumes.
    const QList<std::optional<DriveSpace>> spaces = co_await querySpaces(m_drives.spaceQuery(), roots, SpaceQueryLimit);
    if (!self)
        co_return;
    m_measuringDrives = false;
    const QList<DriveRow> rows = driveRows(volumes, spaces);
    // Without a drive information window, the rows are built but not shown; driveUsageShown is
    // emitted either way.
    if (Form4) {
        Form4->showDrives(rows, totalRow(rows));
        showWindow(Form4);
    }
    emit driveUsageShown();
}

} // namespace quorvane
