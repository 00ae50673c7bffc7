// The browser list's files and validation: save as, open, validation before saving and
// the ticked-URL validation with its report.
#include "ui/browser/WebMonitor.h"

#include "core/UrlListFile.h"
#include "core/UrlListDocument.h"
#include "core/UrlListModel.h"
#include "core/ValidationPass.h"
#include "platform/Dialogs.h"
#include "ui/main/Main.h"
#include "ui/widgets/PanelStatusBar.h"
#include "ui/widgets/PictureButton.h"
#include "ui/report/ValidateURLResult.h"

#include <QCheckBox>
#include <QPointer>
#include <QToolButton>

namespace quorvane {

namespace {

constexpr int kProgressPanel = 2;

const QString kAppendQuestion = QStringLiteral(
    "The Url list is not empty. Do you want to append the saved list to the present one?\r\n"
    "Yes    = append the saved list to the current list (no duplicate)\r\n"
    "No     = overwrite the current list with the selected saved list");

} // namespace

void TFormNav::connectListFiles()
{
    connect(cyAdvSpeedButton1, &QToolButton::clicked, this, &TFormNav::cyAdvSpeedButton1Click);
    connect(cyAdvSpeedButton2, &QToolButton::clicked, this, &TFormNav::cyAdvSpeedButton2Click);
    connect(cyValidateURL, &QToolButton::clicked, this, &TFormNav::cyValidateURLClick);
    // The tool bar and the list follow the operations running on the list.
    connect(m_document, &UrlListDocument::runningChanged, this, [this](int running) {
        Panel4->setEnabled(running == 0);
        Panel1->setEnabled(running == 0);
    });
    cyStopValidation = makePictureButton(SBMain, QStringLiteral("cyStopValidation"), QStringLiteral("stop"),
                                         kStopValidationHint, 20);
    SBMain->addPermanentWidget(cyStopValidation);
    cyStopValidation->hide();
    connect(cyStopValidation, &QToolButton::clicked, m_document, &UrlListDocument::stop);
    connect(m_document, &UrlListDocument::validatingChanged, cyStopValidation, &QWidget::setVisible);
    // One pass at a time fills the report: elsewhere, this one is not offered meanwhile.
    connect(&ReportUse::instance(), &ReportUse::changed, this, &TFormNav::CheckListBoxURLClickCheck);
}

bool TFormNav::refuseWhileBusy()
{
    if (!m_document->isBusy())
        return false;
    m_services.dialogs.message(MessageKind::Information, kListBusy, MessageButtons::OK);
    return true;
}

void TFormNav::showPassOutcome(int removed, bool stopped)
{
    const QString text = passOutcomeText(removed, stopped);
    if (!text.isEmpty())
        SBMain->setPanelText(kProgressPanel, text);
}

FileDialogRequest TFormNav::SaveListAsDlg() const
{
    FileDialogRequest request;
    request.title = QStringLiteral("Save the URL list as");
    request.fileName = QStringLiteral("Web List");
    request.filters = {QStringLiteral("Any file (*.*)|*.*"), QStringLiteral("HTML (*.html)|*.html"),
                       QStringLiteral("HTML - URL are plain text (*.HTML)|*.html"),
                       QStringLiteral("Text file (*.txt)|*.txt"), QStringLiteral("URL list (*.list)|*.list")};
    request.filterIndex = 5;
    request.defaultSuffix = QStringLiteral("list");
    return request;
}

FileDialogRequest TFormNav::OpenListDlg() const
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open a URL list");
    request.filters = {QStringLiteral("Any file (*.*)|*.*"), QStringLiteral("Text file (*.txt)|*.txt"),
                       QStringLiteral("URL list (*.list)|*.list")};
    request.filterIndex = 3;
    request.defaultSuffix = QStringLiteral("list");
    return request;
}

QCoro::Task<> TFormNav::cyAdvSpeedButton1Click()
{
    if (refuseWhileBusy())
        co_return;
    QPointer<TFormNav> self(this);
    // Validation and writing are one operation: nothing replaces the list between them.
    UrlListDocument::Operation saving = m_document->hold();
    co_await SaveURL();
    if (!self || SaveCancelled)
        co_return;
    const std::optional<FileChoice> choice = m_services.dialogs.saveFile(SaveListAsDlg());
    if (!choice)
        co_return;
    // Named values only in the awaited calls: temporaries inside a co_await expression
    // are fragile with the compiler in use.
    const FileChoice chosen = *choice;
    std::optional<ListFileError> error = co_await m_main.writeInChosenFormat(*m_document, chosen);
    if (self && error)
        m_main.reportListFileError(*error);
}

QCoro::Task<> TFormNav::cyAdvSpeedButton2Click()
{
    if (refuseWhileBusy())
        co_return;
    QPointer<TFormNav> self(this);
    Answer answer = Answer::No;
    if (!m_urlList->isEmpty())
        answer = m_services.dialogs.message(MessageKind::Information, kAppendQuestion, MessageButtons::YesNoAbort);
    if (answer != Answer::Yes && answer != Answer::No) {
        refreshListState();
        co_return;
    }
    const std::optional<FileChoice> choice = m_services.dialogs.openFile(OpenListDlg());
    const QStringList paths = choice ? QStringList{choice->path} : QStringList{};
    const auto into = answer == Answer::Yes ? UrlListDocument::Into::Append : UrlListDocument::Into::Replace;
    if (!paths.isEmpty()) {
        const UrlListDocument::ReadOutcome read = co_await m_document->read(paths, into);
        if (!self)
            co_return;
        // A failed read leaves the list as it was.
        if (read.error)
            m_main.reportListFileError(*read.error);
    } else if (into == UrlListDocument::Into::Append) {
        // Without a file the sort still runs and clears the ticks.
        const QStringList nothing;
        co_await m_document->put(nothing, into);
        if (!self)
            co_return;
    }
    refreshListState();
}

QCoro::Task<> TFormNav::SaveURL()
{
    SaveCancelled = false;
    const bool allURLs = m_main.CBOValidateURL->isChecked();
    if (!allURLs && !m_main.CBOValidateChecked->isChecked())
        co_return;
    if (!m_main.probe().IsInternetConnected()) {
        if (m_services.dialogs.message(MessageKind::Warning, kSaveUnvalidatedQuestion, MessageButtons::YesCancel) != Answer::Yes)
            SaveCancelled = true;
        co_return;
    }
    QPointer<TFormNav> self(this);
    QPointer<TForm1> main(&m_main);
    bool holdingOptions = false;
    // Runs before the first probe, while the pass knows how many items it takes.
    const std::function<void(ValidationPass &)> follow = [this, allURLs, &holdingOptions](ValidationPass &pass) {
        const int total = pass.count();
        if (total == 0)
            return;
        m_main.holdOptionsPage(true);
        holdingOptions = true;
        connect(&pass, &ValidationPass::probing, this, [this, &pass, total, allURLs](int k, const QString &text) {
            // All URLs: how many come after this one; ticked URLs: its place in the list.
            const int number = allURLs ? total - 1 - k : pass.startRow(k) + 1;
            SBMain->setPanelText(kProgressPanel, QStringLiteral("Validating  URL# %1 %2").arg(number).arg(text));
        });
    };
    const UrlListDocument::PassOutcome outcome = co_await m_document->validate(
        allURLs ? ValidationPass::Items::All : ValidationPass::Items::Ticked, ValidationPass::Rejected::Delete, follow);
    if (main && holdingOptions)
        main->holdOptionsPage(false);
    if (!self)
        co_return;
    if (outcome.count == 0) {
        m_services.dialogs.message(MessageKind::Information, kNoTickedURLToValidate, MessageButtons::OK);
        SaveCancelled = true;
        co_return;
    }
    showPassOutcome(outcome.removed, outcome.stopped);
    // A stopped pass leaves the list partly validated: it is not written as if it were.
    SaveCancelled = outcome.stopped;
    refreshListState();
    emit validationFinished();
}

QCoro::Task<> TFormNav::cyValidateURLClick()
{
    if (refuseWhileBusy())
        co_return;
    QPointer<TFormNav> self(this);
    QPointer<TForm2> report(m_main.Form2);
    // The option as it was when the pass began decides, for every URL and for the report.
    const bool deleteInvalid = m_main.CBDeleteInvalidURL->isChecked();
    const std::function<void(const QString &)> progress = [this](const QString &text) {
        SBMain->setPanelText(kProgressPanel, text);
    };
    // The Stop button shows whenever this list is validated.
    const std::optional<UrlListDocument::PassOutcome> outcome =
        co_await validateTickedURLs(m_services.dialogs, *m_document, report, deleteInvalid, progress, nullptr);
    if (!self || !outcome)
        co_return;
    SBMain->setPanelText(kProgressPanel, QString());
    showPassOutcome(outcome->removed, outcome->stopped);
    refreshListState();
    emit validationFinished();
    if (!deleteInvalid && report)
        report->showReport(TForm2::SyncToBrowserList);
}

} // namespace quorvane
