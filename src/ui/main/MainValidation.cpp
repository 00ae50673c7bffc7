// Batch validation of the captured list: the ticked-URL validation with its report, the
// validation before a save, and the options that steer them.
#include "ui/main/Main.h"

#include "core/UrlListModel.h"
#include "core/ValidationPass.h"
#include "ui/widgets/GradientLabel.h"
#include "ui/widgets/PanelStatusBar.h"
#include "ui/report/ValidateURLResult.h"
#include "ui/widgets/Hints.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>

namespace quorvane {

namespace {

// This is the status bar panel that shows "Validating URL k of n" during the ticked-URL pass; it
// is emptied when the pass ends.
constexpr int kProgressPanel = 4;


// The label is created with a parent, so the parent widget owns and deletes it.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    // Read as the text it shows, which changes during a pass.
    return label;
}

} // namespace

void TForm1::connectValidation()
{
    // Image1 spans grid rows 0 to 3 and columns 0 to 2. The text labels are placed in cells inside
    // that span, so they sit over the picture, which is aligned to the right.
    Image1 = makeLabel(PanelValidate, QStringLiteral("Image1"), QString());
    Image1->setAccessibleName(QStringLiteral("Validation"));
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/validate.svg")).pixmap(128, 128));
    Image1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelPleaseWait = new GradientLabel(QStringLiteral("Validating URL Please wait..."), PanelValidate);
    LabelPleaseWait->setObjectName(QStringLiteral("LabelPleaseWait"));
    LabelPleaseWait->setAccessibleName(LabelPleaseWait->text());
    QFont bold = LabelPleaseWait->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    LabelPleaseWait->setFont(bold);
    Label2 = makeLabel(PanelValidate, QStringLiteral("Label2"), QStringLiteral("Validating URL:"));
    LabelURLInValidation = makeLabel(PanelValidate, QStringLiteral("LabelURLInValidation"), QString());
    LabelURLInValidation->setTextFormat(Qt::PlainText);
    LabelURLInValidation->setMinimumWidth(1);
    LabelURLLeftToValidate =
        makeLabel(PanelValidate, QStringLiteral("LabelURLLeftToValidate"), QStringLiteral("URL left to validate:"));
    LabelURLCount = makeLabel(PanelValidate, QStringLiteral("LabelURLCount"), QStringLiteral("0"));
    PBValid = new QProgressBar(PanelValidate);
    PBValid->setObjectName(QStringLiteral("PBValid"));
    PBValid->setAccessibleName(QStringLiteral("Validation progress"));
    PBValid->setFixedHeight(36);
    PBValid->setTextVisible(false);

    // Row 3 holds nothing of its own and takes the stretch, which pushes the progress bar down to
    // row 4 at the bottom of the panel.
    auto *grid = new QGridLayout(PanelValidate);
    grid->setContentsMargins(12, 12, 12, 0);
    grid->addWidget(Image1, 0, 0, 4, 3);
    grid->addWidget(LabelPleaseWait, 0, 0, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(LabelURLInValidation, 1, 1);
    grid->addWidget(LabelURLLeftToValidate, 2, 0);
    grid->addWidget(LabelURLCount, 2, 1);
    grid->addWidget(PBValid, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    // At the smallest window size the panel takes nearly all the room of the list below
    // it while it shows.
    CheckListBoxURL->setMinimumHeight(1);

    // toggled fires on setChecked from code as well as on clicks, so loading or resetting options
    // also runs the exclusion and the hint update.
    connect(cyValidateCheckedURL, &QToolButton::clicked, this, &TForm1::cyValidateCheckedURLClick);
    connect(CBOValidateURL, &QCheckBox::toggled, this, &TForm1::CBOValidateURLClick);
    connect(CBOValidateChecked, &QCheckBox::toggled, this, &TForm1::CBOValidateCheckedClick);
    connect(CBDeleteInvalidURL, &QCheckBox::toggled, this, &TForm1::CBDeleteInvalidURLClick);
}

void TForm1::CBOValidateURLClick()
{
    // Ticking one save option unticks the other. Both may be unticked, and then SaveURL validates
    // nothing.
    if (CBOValidateURL->isChecked())
        CBOValidateChecked->setChecked(false);
}

void TForm1::CBOValidateCheckedClick()
{
    if (CBOValidateChecked->isChecked())
        CBOValidateURL->setChecked(false);
}

void TForm1::CBDeleteInvalidURLClick()
{
    // The button's hint follows the delete option. The accessible name is built from the "hint"
    // property that setHint stores, so this line must come after setHint.
    setHint(cyValidateCheckedURL, CBDeleteInvalidURL->isChecked() ? kValidateDeleteHint : kValidateReportHint);
    cyValidateCheckedURL->setAccessibleName(longHint(cyValidateCheckedURL->property("hint").toString()));
}

void TForm1::holdOptionsPage(bool hold)
{
    // Holds are counted so they can nest. For example, two holds and one release leave the count
    // at 1, and the page stays disabled until the count is back to 0.
    m_optionsHolds += hold ? 1 : -1;
    TabSheetOptions->setEnabled(m_optionsHolds == 0);
}

void TForm1::setValidating(bool validating)
{
    // One pass at a time on the list: the commands that start one wait for its end.
    m_validating = validating;
    // The list cannot be saved while a pass may still be removing items from it.
    cySaveList->setEnabled(!validating);
    cySaveListAs->setEnabled(!validating);
    // validationFinished is emitted only at the end of a pass, for anything waiting to start its
    // own pass.
    if (!validating)
        emit validationFinished();
}

QCoro::Task<> TForm1::cyValidateCheckedURLClick()
{
    // A click while any pass is running is ignored.
    if (m_validating)
        co_return;
    if (!m_probe.IsInternetConnected()) {
        // When offline, the user is told and nothing has been disabled yet, so there is nothing to
        // undo.
        m_services.dialogs.message(MessageKind::Information, kCannotValidateOffline, MessageButtons::Abort);
        co_return;
    }
    // The window may be destroyed during the co_await. The QPointer becomes null in that case, and
    // the code returns without touching members.
    QPointer<TForm1> self(this);
    Panel1->setEnabled(false);
    setValidating(true);
    // The previous report is cleared before the first result of this pass arrives.
    if (Form2)
        Form2->clearReport();
    // The option as it was when the pass began decides, for every URL and for the report.
    const bool deleteInvalid = CBDeleteInvalidURL->isChecked();
    ValidationPass pass(m_probe, *m_urlList, ValidationPass::Items::Ticked,
                        deleteInvalid ? ValidationPass::Rejected::Delete : ValidationPass::Rejected::Keep);
    const int total = pass.count();
    // k counts from zero. For example, k = 0 with 5 ticked URLs shows "Validating URL 1 of 5".
    connect(&pass, &ValidationPass::probing, this, [this, total](int k) {
        SBMain->setPanelText(kProgressPanel, QStringLiteral("Validating URL %1 of %2").arg(k + 1).arg(total));
    });
    // Each judged URL goes into Form2's report with its verdict, if that window exists.
    connect(&pass, &ValidationPass::judged, this, [this](int, const QString &text, bool accepted) {
        if (Form2)
            Form2->addResult(text, accepted);
    });
    // The event loop keeps running while the pass runs, which is why the guards and the disabled
    // controls above are needed.
    co_await pass.run();
    if (!self)
        co_return;
    SBMain->setPanelText(kProgressPanel, QString());
    Panel1->setEnabled(true);
    // This runs only after the pass, when the list is in its final state.
    CheckListBoxURLClickCheck();
    setValidating(false);
    // The report is shown only when invalid URLs were kept; with deletion on, the pass ends
    // without showing it.
    if (!deleteInvalid && Form2)
        Form2->showReport(TForm2::SyncToCapturedList);
}

QCoro::Task<> TForm1::SaveURL()
{
    // This is reset on entry so the caller reads only this call's outcome.
    SaveCancelled = false;
    // A pass already running on the list: this save waits for nothing and writes nothing.
    if (m_validating) {
        // While another pass runs, the save is refused instead of validating at the same time.
        SaveCancelled = true;
        co_return;
    }
    const bool allURLs = CBOValidateURL->isChecked();
    // With neither option ticked, this returns with SaveCancelled false, so the caller saves
    // without validating.
    if (!allURLs && !CBOValidateChecked->isChecked())
        co_return;
    if (!m_probe.IsInternetConnected()) {
        // When offline, "Yes" keeps SaveCancelled false and the list is saved unvalidated; any
        // other answer cancels the save.
        if (m_services.dialogs.message(MessageKind::Warning, kSaveUnvalidatedQuestion, MessageButtons::YesCancel) != Answer::Yes)
            SaveCancelled = true;
        co_return;
    }
    PanelValidate->show();
    LabelPleaseWait->start();
    LabelURLCount->setText(QStringLiteral("0"));
    LabelURLInValidation->clear();
    ValidationPass pass(m_probe, *m_urlList, allURLs ? ValidationPass::Items::All : ValidationPass::Items::Ticked,
                        ValidationPass::Rejected::Delete);
    const int total = pass.count();
    // With no URL to validate, the panel is hidden again and the save is cancelled. The same
    // message appears in all-URLs mode when the list is empty.
    if (total == 0) {
        PanelValidate->hide();
        LabelPleaseWait->stop();
        m_services.dialogs.message(MessageKind::Information, kNoTickedURLToValidate, MessageButtons::OK);
        SaveCancelled = true;
        co_return;
    }
    QPointer<TForm1> self(this);
    // The bar starts at 1, and each judged URL adds 1, capped at the maximum. For example, with 3
    // URLs it goes 1, 2, 3, 3.
    PBValid->setMaximum(total);
    PBValid->setValue(1);
    // The options are locked for the whole pass, so the validation choices cannot change partway
    // through.
    holdOptionsPage(true);
    setValidating(true);
    if (allURLs) {
        LabelURLCount->show();
        LabelURLLeftToValidate->setText(QStringLiteral("URL left to validate:"));
    } else {
        LabelURLLeftToValidate->setText(QStringLiteral("Validating checked URL."));
        LabelURLCount->hide();
    }
    // The count shows the URLs left after the current one. For example, with 5 URLs, k = 0 shows
    // 4.
    connect(&pass, &ValidationPass::probing, this, [this, total, allURLs](int k, const QString &text) {
        // While a URL is probed: how many come after it.
        if (allURLs)
            LabelURLCount->setText(QString::number(total - 1 - k));
        LabelURLInValidation->setText(text);
    });
    connect(&pass, &ValidationPass::judged, this,
            [this] { PBValid->setValue(std::min(PBValid->value() + 1, PBValid->maximum())); });
    co_await pass.run();
    // If the window was destroyed during the pass, the hold and the validating flag are left as
    // they are.
    if (!self)
        co_return;
    // Read by the caller right after this pass, whatever a refused save set meanwhile.
    SaveCancelled = false;
    holdOptionsPage(false);
    PanelValidate->hide();
    LabelPleaseWait->stop();
    CheckListBoxURLClickCheck();
    setValidating(false);
}

} // namespace quorvane
