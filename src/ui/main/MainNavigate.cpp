// Opening the captured URLs, the double-click option and its hints, and the windows of
// the browser choice.
#include "ui/main/Main.h"

#include "core/UrlListModel.h"
#include "platform/Dialogs.h"
#include "ui/widgets/Hints.h"
#include "ui/widgets/OpenURL.h"
#include "ui/dialogs/SetBrowser.h"
#include "ui/widgets/ShowWindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QListView>
#include <QToolButton>

namespace quorvane {

namespace {

// The values are the button ids in RGURLListButtons. Only id 1 (ShowURL) picks the message dialog;
// any other checked id, including -1 when no button is checked, launches the URL.
enum DoubleClick { LaunchURL = 0, ShowURL = 1 };

// RGURLListClick picks one hint from each pair. The captured hint goes straight onto
// CheckListBoxURL, and the valid hint is sent through validListHintChanged to whatever shows the
// valid list.
const QString kCapturedLaunchHint =
    QStringLiteral("|Captured URL list. Double click an item to navigate to this URL with the default browser");
const QString kCapturedShowHint =
    QStringLiteral("|Captured URL list. Double click an item to display the URL in full via message dialog");
const QString kValidLaunchHint =
    QStringLiteral("|Valid URL list. Double click an item to navigate to this URL with the default browser");
const QString kValidShowHint =
    QStringLiteral("|Valid URL list. Double click an item to display the URL in full via message dialog");

} // namespace

void TForm1::connectNavigate()
{
    connect(cyNavigateURL, &QToolButton::clicked, this, &TForm1::cyNavigateURLClick);
    connect(CheckListBoxURL, &QListView::doubleClicked, this, &TForm1::CheckListBoxURLDblClick);
    // Also when a reset or a reload moves the choice, as a click does.
    connect(RGURLListButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // idToggled fires twice per change: once for the button losing its check and once for the
        // one gaining it. Filtering on checked runs RGURLListClick once per change.
        if (checked)
            RGURLListClick();
    });
    connect(cyAdvSpeedButton5, &QToolButton::clicked, this, &TForm1::cyAdvSpeedButton5Click);
    connect(Alldriveinformation1, &QAction::triggered, this, &TForm1::Alldriveinformation1Click);
}

void TForm1::cyNavigateURLClick()
{
    // Only the first selected index is opened, so with nothing selected the button does nothing.
    const QModelIndexList selected = CheckListBoxURL->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        OpenURL(m_services, m_urlList->text(selected.first().row()));
}

void TForm1::CheckListBoxURLDblClick()
{
    const QModelIndexList selected = CheckListBoxURL->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // ShowURL shows the full text in a dialog. Otherwise cyNavigateURLClick is reused, and it
    // reads the selection again.
    if (RGURLListButtons->checkedId() == ShowURL)
        m_services.dialogs.message(MessageKind::Information, m_urlList->text(selected.first().row()),
                                   MessageButtons::OK);
    else
        cyNavigateURLClick();
}

void TForm1::RGURLListClick()
{
    // The stored choice given at the first showing leaves the design hints as they are.
    if (RestoringOptions)
        return;
    // For example, with ShowURL checked the captured list gets kCapturedShowHint and the valid
    // list gets kValidShowHint.
    const bool show = RGURLListButtons->checkedId() == ShowURL;
    setHint(CheckListBoxURL, show ? kCapturedShowHint : kCapturedLaunchHint);
    emit validListHintChanged(show ? kValidShowHint : kValidLaunchHint);
}

void TForm1::cyAdvSpeedButton5Click()
{
    // With no Form3, the button does nothing.
    if (Form3)
        showWindow(Form3);
}

void TForm1::Alldriveinformation1Click()
{
    // The drive information comes from Form3's own handler, so the menu item and that window's
    // button do the same thing.
    if (Form3)
        Form3->cyDriveInfoClick();
}

} // namespace quorvane
