// The browser list's files and validation: save as, open, validation before saving and
// the ticked-URL validation with its report.
#include "ui/browser/WebMonitor.h"

#include "core/SortURLList.h"
#include "core/UrlListFile.h"
#include "core/UrlListModel.h"
#include "core/ValidationPass.h"
#include "platform/Dialogs.h"
#include "ui/main/Main.h"
#include "ui/widgets/PanelStatusBar.h"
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

void TFormNav::URLSaveToHTML(const QString &fileName, int filterIndex)
{
    m_main.HTMLListTitle = htmlListTitle(fileName);
    Memo2 = htmlListPage(m_urlList->texts(), m_main.HTMLListTitle,
                         filterIndex == 2 ? HtmlListVariant::Links : HtmlListVariant::PlainText,
                         creationStamp(QDateTime::currentDateTime()));
}

QCoro::Task<> TFormNav::cyAdvSpeedButton1Click()
{
    QPointer<TFormNav> self(this);
    co_await SaveURL();
    if (!self || SaveCancelled)
        co_return;
    const std::optional<FileChoice> choice = m_services.dialogs.saveFile(SaveListAsDlg());
    if (!choice)
        co_return;
    // The chosen filter decides the format, whatever the name's extension says.
    std::optional<ListFileError> error;
    if (choice->filterIndex == 2 || choice->filterIndex == 3) {
        URLSaveToHTML(choice->path, choice->filterIndex);
        error = writeListFile(choice->path, Memo2);
    } else {
        error = writeListFile(choice->path, m_urlList->texts());
    }
    if (error)
        m_main.reportListFileError(*error);
}

void TFormNav::cyAdvSpeedButton2Click()
{
    Answer answer = Answer::No;
    if (!m_urlList->isEmpty())
        answer = m_services.dialogs.message(MessageKind::Information, kAppendQuestion, MessageButtons::YesNoAbort);
    if (answer == Answer::Yes) {
        Memo2.clear();
        bool read = true;
        if (const std::optional<FileChoice> choice = m_services.dialogs.openFile(OpenListDlg())) {
            ListReadResult file = readListFile(choice->path);
            if (file.ok()) {
                Memo2 = file.texts;
            } else {
                m_main.reportListFileError(*file.error);
                read = false;
            }
        }
        // Without a file the sort still runs and clears the ticks; a failed read leaves
        // the list as it was.
        if (read) {
            m_urlList->append(Memo2);
            SortURLList(*m_urlList);
        }
    } else if (answer == Answer::No) {
        if (const std::optional<FileChoice> choice = m_services.dialogs.openFile(OpenListDlg())) {
            const ListReadResult file = readListFile(choice->path);
            if (file.ok())
                m_urlList->replaceAll(file.texts);
            else
                m_main.reportListFileError(*file.error);
        }
    }
    refreshListState();
}

QCoro::Task<> TFormNav::SaveURL()
{
    SaveCancelled = false;
    if (m_validating) {
        SaveCancelled = true;
        co_return;
    }
    const bool allURLs = m_main.CBOValidateURL->isChecked();
    if (!allURLs && !m_main.CBOValidateChecked->isChecked())
        co_return;
    if (!m_main.probe().IsInternetConnected()) {
        if (m_services.dialogs.message(MessageKind::Warning, kSaveUnvalidatedQuestion, MessageButtons::YesCancel) != Answer::Yes)
            SaveCancelled = true;
        co_return;
    }
    ValidationPass pass(m_main.probe(), *m_urlList, allURLs ? ValidationPass::Items::All : ValidationPass::Items::Ticked,
                        ValidationPass::Rejected::Delete);
    const int total = pass.count();
    if (total == 0) {
        m_services.dialogs.message(MessageKind::Information, kNoTickedURLToValidate, MessageButtons::OK);
        SaveCancelled = true;
        co_return;
    }
    QPointer<TFormNav> self(this);
    QPointer<TForm1> main(&m_main);
    m_main.holdOptionsPage(true);
    setValidating(true);
    connect(&pass, &ValidationPass::probing, this, [this, &pass, total, allURLs](int k, const QString &text) {
        // All URLs: how many come after this one; ticked URLs: its place in the list.
        const int number = allURLs ? total - 1 - k : pass.startRow(k) + 1;
        SBMain->setPanelText(kProgressPanel, QStringLiteral("Validating  URL# %1 %2").arg(number).arg(text));
    });
    co_await pass.run();
    if (main)
        main->holdOptionsPage(false);
    if (!self)
        co_return;
    // Read by the caller right after this pass, whatever a refused save set meanwhile.
    SaveCancelled = false;
    setValidating(false);
    refreshListState();
}

QCoro::Task<> TFormNav::cyValidateURLClick()
{
    if (m_validating)
        co_return;
    if (!m_main.probe().IsInternetConnected()) {
        m_services.dialogs.message(MessageKind::Information, kCannotValidateOffline, MessageButtons::Abort);
        co_return;
    }
    TForm2 *report = m_main.Form2;
    if (report)
        report->clearReport();
    QPointer<TFormNav> self(this);
    Panel4->setEnabled(false);
    Panel1->setEnabled(false);
    setValidating(true);
    // The option as it was when the pass began decides, for every URL and for the report.
    const bool deleteInvalid = m_main.CBDeleteInvalidURL->isChecked();
    ValidationPass pass(m_main.probe(), *m_urlList, ValidationPass::Items::Ticked,
                        deleteInvalid ? ValidationPass::Rejected::Delete : ValidationPass::Rejected::Keep);
    const int total = pass.count();
    connect(&pass, &ValidationPass::probing, this, [this, total](int k) {
        SBMain->setPanelText(kProgressPanel, QStringLiteral("Validating URL %1 of %2").arg(k + 1).arg(total));
    });
    QPointer<TForm2> reportWindow(report);
    connect(&pass, &ValidationPass::judged, this, [reportWindow](int, const QString &text, bool accepted) {
        if (reportWindow)
            reportWindow->addResult(text, accepted);
    });
    co_await pass.run();
    if (!self)
        co_return;
    SBMain->setPanelText(kProgressPanel, QString());
    Panel1->setEnabled(true);
    Panel4->setEnabled(true);
    refreshListState();
    setValidating(false);
    if (!deleteInvalid && reportWindow)
        reportWindow->showReport(TForm2::SyncToBrowserList);
}

void TFormNav::setValidating(bool validating)
{
    // One pass at a time on this list: the commands that start one wait for its end.
    m_validating = validating;
    cyAdvSpeedButton1->setEnabled(!validating);
    if (!validating)
        emit validationFinished();
}

} // namespace quorvane
