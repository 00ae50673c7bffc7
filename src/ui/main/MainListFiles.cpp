// The list file commands of the main window: new, save, save as, load, reload, dropped
// files and the exit button.
#include "ui/main/Main.h"

#include "core/SortURLList.h"
#include "core/UrlListFile.h"
#include "core/UrlListDocument.h"
#include "core/UrlListModel.h"
#include "ui/report/ValidateURLResult.h"
#include "platform/AppPaths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QPlainTextEdit>
#include <QToolButton>

namespace quorvane {

namespace {

const QString kNewListQuestion =
    QStringLiteral("The URL list has not been saved yet. Do you still want to create a new list?");
const QString kSaveEmptyQuestion = QStringLiteral("The URL list is empty. Do you want to save this empty list?");
// The question stops mid-sentence on purpose: cyLoadListClick ends it with "selected saved list"
// and cyReloadListClick with "saved list", so one text serves both commands.
const QString kAppendQuestion = QStringLiteral(
    "The Url list is not empty. Do you want to append the saved list to the present one?\r\n"
    "Yes    = append the saved list to the current list (no duplicate)\r\n"
    "No     = overwrite the current list with the ");
const QString kExitQuestion = QStringLiteral("The URL list has not been saved yet. Save this list and exit?");
const QString kExitSaveFailed = QStringLiteral("The URL list has not been saved. Exiting software aborted.");

// The suffix is compared in upper case only, so the caller must upper-case it first, as
// AcceptFiles does: "notes.Txt" gives "TXT" and is accepted, while a raw "Txt" would not be.
bool isDroppableList(const QString &suffix)
{
    return suffix == u"TXT" || suffix == u"LIST" || suffix == u"HTML" || suffix == u"HTM";
}

// The save dialog's filters 2 and 3 are the HTML lists.
bool isHtmlChoice(const FileChoice &choice)
{
    // Filter indexes count from 1, in the order of SaveListAsDlg's filters: 2 writes HTML links
    // and 3 writes HTML with plain-text URLs. Indexes 1, 4 and 5 (any file, text, URL list) all
    // write plain text.
    return choice.filterIndex == 2 || choice.filterIndex == 3;
}

} // namespace

// The coroutine commands are called from lambdas because a clicked slot cannot take a task. Each
// command runs on by itself once started, and nothing awaits it.
void TForm1::connectListFiles()
{
    connect(cyNewList, &QToolButton::clicked, this, &TForm1::cyNewListClick);
    connect(cySaveList, &QToolButton::clicked, this, [this] { cySaveListClick(); });
    connect(cySaveListAs, &QToolButton::clicked, this, [this] { cySaveListAsClick(); });
    connect(cyLoadList, &QToolButton::clicked, this, [this] { cyLoadListClick(); });
    connect(cyReloadList, &QToolButton::clicked, this, [this] { cyReloadListClick(); });
    connect(cyAdvSpeedButton1, &QToolButton::clicked, this, [this] { cyAdvSpeedButton1Click(); });
    // The toolbar follows the operations running on the list: while one runs, the
    // commands that would replace, write or validate it are not offered.
    connect(m_document, &UrlListDocument::runningChanged, this, [this](int running) {
        // runningChanged carries the number of running operations. The toolbar is enabled only at
        // zero, and listIdle fires each time the count falls back to zero.
        Panel1->setEnabled(running == 0);
        if (running == 0)
            emit listIdle();
    });
    // Nothing can be dropped before the window is first shown, after the start-up.
    setAcceptDrops(true);
    // A file dropped on the last-capture field is a list to load, not text to insert.
    Memo1->setAcceptDrops(false);
}

// The dialog opens in the program folder, on the default list's file name, with filter 5 (URL
// list) selected, counting from 1 as isHtmlChoice does.
FileDialogRequest TForm1::SaveListAsDlg() const
{
    FileDialogRequest request;
    request.title = QStringLiteral("Save the URL list as");
    request.folder = m_services.paths.programFolder();
    request.fileName = QFileInfo(DefaultListFile).fileName();
    request.filters = {QStringLiteral("Any file (*.*)|*.*"), QStringLiteral("HTML (*.html)|*.html"),
                       QStringLiteral("HTML - URL are plain text (*.HTML)|*.html"),
                       QStringLiteral("Text file (*.txt)|*.txt"), QStringLiteral("URL list (*.list)|*.list")};
    request.filterIndex = 5;
    return request;
}

FileDialogRequest TForm1::OpenListDlg() const
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open a URL list");
    request.folder = m_services.paths.programFolder();
    request.fileName = QFileInfo(DefaultListFile).fileName();
    request.filters = {QStringLiteral("Any file (*.*)|*.*"), QStringLiteral("HTML file (*.html)|*.html"),
                       QStringLiteral("Text file (*.txt)|*.txt"), QStringLiteral("URL list (*.list)|*.list")};
    // Filter 4 is the last of the four, the URL list.
    request.filterIndex = 4;
    return request;
}

void TForm1::RaiseLastError(int osError)
{
    m_services.dialogs.message(MessageKind::Error, QStringLiteral("OS Error Code: ") + QString::number(osError),
                               MessageButtons::OK);
}

void TForm1::reportListFileError(const FileError &error)
{
    // A file refused for its content has no system error to number; say why instead.
    if (error.osError != 0)
        RaiseLastError(error.osError);
    else
        m_services.dialogs.message(MessageKind::Error, error.text, MessageButtons::OK);
}

// A true result means the command was refused and its message already shown; every caller returns
// at once without touching the list.
bool TForm1::refuseWhileBusy()
{
    if (!m_document->isBusy())
        return false;
    m_services.dialogs.message(MessageKind::Information, kListBusy, MessageButtons::OK);
    return true;
}

// The QPointer guard matters because the read is awaited: if the window is destroyed meanwhile,
// the coroutine returns false without reaching any widget.
QCoro::Task<bool> TForm1::loadListFile(QString path, bool append)
{
    QPointer<TForm1> self(this);
    // Named values only in the awaited calls: temporaries inside a co_await expression
    // are fragile with the compiler in use.
    const QStringList paths{path};
    const auto into = append ? UrlListDocument::Into::Append : UrlListDocument::Into::Replace;
    const UrlListDocument::ReadOutcome read = co_await m_document->read(paths, into);
    if (!self)
        co_return false;
    if (read.error) {
        reportListFileError(*read.error);
        co_return false;
    }
    // A sort leaves no selection.
    if (append)
        CheckListBoxURL->selectionModel()->clear();
    co_return true;
}

// Only a successful read marks the list unmodified and "Open". Reading DefaultListFile
// successfully also clears m_defaultListRefused, so the exit button may save over that file again.
QCoro::Task<> TForm1::replaceFromFile(QString path)
{
    QPointer<TForm1> self(this);
    const bool loaded = co_await loadListFile(path, false);
    if (!self || !loaded)
        co_return;
    if (path == DefaultListFile)
        m_defaultListRefused = false;
    ListModified = false;
    setListState(QStringLiteral("Open"));
}

// The document version is taken before the write and compared after it. For example, version 7
// before and 8 after (a capture landed during the write) leaves ListModified true and the state
// unchanged, because the file lacks that capture.
QCoro::Task<bool> TForm1::saveToDefaultList()
{
    QPointer<TForm1> self(this);
    const quint64 version = m_document->version();
    const std::optional<ListFileError> error = co_await m_document->write(DefaultListFile);
    if (!self)
        co_return false;
    if (error) {
        reportListFileError(*error);
        co_return false;
    }
    // Any successful write clears the refusal, even when the version moved, since the file on disk
    // is now this program's own.
    m_defaultListRefused = false;
    if (QFileInfo::exists(DefaultListFile)) {
        cyReloadList->setEnabled(true);
        // A change made while the file was written is not in it.
        if (version == m_document->version()) {
            ListModified = false;
            setListState(QStringLiteral("Save"));
        }
    }
    co_return true;
}

// Declining the question keeps the list as it is; the button refresh still runs so the toolbar
// matches the list.
void TForm1::cyNewListClick()
{
    if (refuseWhileBusy())
        return;
    if (ListModified
        && m_services.dialogs.message(MessageKind::Information, kNewListQuestion, MessageButtons::YesNo)
            != Answer::Yes) {
        CheckListBoxURLClickCheck();
        return;
    }
    m_urlList->clear();
    ListModified = false;
    setListState(QStringLiteral("New"));
    CheckListBoxURLClickCheck();
}

// `saving` is held until the coroutine ends, so the list cannot be replaced or written by another
// command during the validation and the write.
QCoro::Task<> TForm1::cySaveListClick()
{
    if (refuseWhileBusy())
        co_return;
    QPointer<TForm1> self(this);
    // Validation and writing are one operation: nothing replaces the list between them.
    UrlListDocument::Operation saving = m_document->hold();
    // An empty list is confirmed first. A modified empty list over an existing default file asks
    // before overwriting it, and a missing file asks whether to create it. Declining either
    // question ends the save, and an existing file with an unmodified list asks nothing.
    if (m_urlList->isEmpty()) {
        const bool exists = QFileInfo::exists(DefaultListFile);
        if (exists && ListModified) {
            const QString question = QDir::toNativeSeparators(DefaultListFile)
                + QStringLiteral(" exist.\r\nOverwrite this list with this empty one?");
            if (m_services.dialogs.message(MessageKind::Information, question, MessageButtons::YesNo) != Answer::Yes)
                co_return;
            const bool saved = co_await saveToDefaultList();
            if (!self)
                co_return;
            // A failed overwrite keeps the list marked modified and shows "Error", so leaving
            // still treats it as unsaved.
            if (!saved) {
                ListModified = true;
                setListState(QStringLiteral("Error"));
            }
        } else if (!exists) {
            if (m_services.dialogs.message(MessageKind::Confirmation, kSaveEmptyQuestion, MessageButtons::YesNo)
                != Answer::Yes)
                co_return;
            co_await saveToDefaultList();
            if (!self)
                co_return;
        }
    }
    // SaveURL may set SaveCancelled (a stopped or refused validation), and then nothing is
    // written.
    co_await SaveURL();
    if (!self || SaveCancelled)
        co_return;
    co_await saveToDefaultList();
}

// HTMLListTitle is set as a side effect, for the rest of the program. The local copy is what the
// awaited call receives, keeping a named value inside the co_await.
QCoro::Task<std::optional<ListFileError>> TForm1::writeInChosenFormat(UrlListDocument &document, FileChoice choice)
{
    std::optional<ListFileError> error;
    if (isHtmlChoice(choice)) {
        HTMLListTitle = htmlListTitle(choice.path);
        const QString title = HTMLListTitle;
        const HtmlListVariant variant = choice.filterIndex == 2 ? HtmlListVariant::Links : HtmlListVariant::PlainText;
        error = co_await document.writeHtml(choice.path, title, variant);
    } else {
        error = co_await document.write(choice.path);
    }
    co_return error;
}

// Save-as validates first, like save, but leaves ListModified and the list state unchanged.
QCoro::Task<> TForm1::cySaveListAsClick()
{
    if (refuseWhileBusy())
        co_return;
    QPointer<TForm1> self(this);
    UrlListDocument::Operation saving = m_document->hold();
    co_await SaveURL();
    if (!self || SaveCancelled)
        co_return;
    const std::optional<FileChoice> choice = m_services.dialogs.saveFile(SaveListAsDlg());
    if (!choice)
        co_return;
    const bool html = isHtmlChoice(*choice);
    // Named values only in the awaited calls: temporaries inside a co_await expression
    // are fragile with the compiler in use.
    const FileChoice chosen = *choice;
    std::optional<ListFileError> error = co_await writeInChosenFormat(*m_document, chosen);
    if (!self)
        co_return;
    // The reload button checks DefaultListFile, not the chosen path, and only after a successful
    // text-format save.
    if (!error && !html && QFileInfo::exists(DefaultListFile))
        cyReloadList->setEnabled(true);
    if (error)
        reportListFileError(*error);
}

// An empty list asks nothing, and the answer stays No, so the dialog opens and its file replaces
// the list. Yes appends, No replaces, and any other answer opens no dialog.
QCoro::Task<> TForm1::cyLoadListClick()
{
    if (refuseWhileBusy())
        co_return;
    QPointer<TForm1> self(this);
    Answer answer = Answer::No;
    if (!m_urlList->isEmpty())
        answer = m_services.dialogs.message(MessageKind::Information,
                                            kAppendQuestion + QStringLiteral("selected saved list"),
                                            MessageButtons::YesNoAbort);
    // Awaited calls take named values: temporaries inside a co_await expression are
    // fragile with the compiler in use.
    std::optional<FileChoice> choice;
    if (answer == Answer::Yes || answer == Answer::No)
        choice = m_services.dialogs.openFile(OpenListDlg());
    const QString path = choice ? choice->path : QString();
    if (choice && answer == Answer::Yes) {
        const bool loaded = co_await loadListFile(path, true);
        // An appended file leaves the list modified, since the combined list matches no file on
        // disk.
        if (loaded && self) {
            ListModified = true;
            setListState(QStringLiteral("Append"));
        }
    } else if (choice) {
        co_await replaceFromFile(path);
    }
    if (self)
        CheckListBoxURLClickCheck();
}

// There are three cases. A modified list that is not empty asks whether to append or replace. A
// modified empty list does nothing but refresh the buttons. An unmodified list replaces itself
// from the file, or warns and shows "Error" when the file is gone.
QCoro::Task<> TForm1::cyReloadListClick()
{
    if (refuseWhileBusy())
        co_return;
    QPointer<TForm1> self(this);
    const auto warnMissing = [this] {
        m_services.dialogs.message(MessageKind::Warning,
                                   QFileInfo(DefaultListFile).fileName()
                                       + QStringLiteral(" does not exists anymore. Reloading saved list is not possible."),
                                   MessageButtons::Abort);
        cyReloadList->setEnabled(false);
    };
    if (ListModified && !m_urlList->isEmpty()) {
        const Answer answer = m_services.dialogs.message(
            MessageKind::Information, kAppendQuestion + QStringLiteral("saved list"), MessageButtons::YesNoAbort);
        if (answer == Answer::Yes) {
            // A missing file is a read failure here, reported with its system error.
            const bool loaded = co_await loadListFile(DefaultListFile, true);
            if (loaded && self)
                setListState(QStringLiteral("Append"));
        } else if (answer == Answer::No) {
            if (!QFileInfo::exists(DefaultListFile))
                warnMissing();
            else
                co_await replaceFromFile(DefaultListFile);
        }
    } else if (!ListModified) {
        if (!QFileInfo::exists(DefaultListFile)) {
            warnMissing();
            ListModified = false;
            setListState(QStringLiteral("Error"));
        } else {
            co_await replaceFromFile(DefaultListFile);
        }
    }
    if (self)
        CheckListBoxURLClickCheck();
}

// For example, "page.htm" needs 4 lines, "links.HTML" and "urls.txt" need 1, and "photo.png" gives
// 0.
QCoro::Task<> TForm1::AcceptFiles(QStringList paths)
{
    QPointer<TForm1> self(this);
    // The files are read, and the list sorted with their texts, off the GUI thread; one
    // sort after all the files gives the list that a sort after each one would. A page
    // of three lines or fewer holds no URL.
    const UrlListDocument::LinesNeeded linesNeeded = [](const QString &path) -> qsizetype {
        const QString suffix = QFileInfo(path).suffix().toUpper();
        return !isDroppableList(suffix) ? 0 : suffix == u"HTM" ? 4 : 1;
    };
    const UrlListDocument::ReadOutcome read =
        co_await m_document->read(paths, UrlListDocument::Into::Append, linesNeeded);
    if (!self)
        co_return;
    // The selection is cleared only when at least one file was read, so a drop of only failing
    // files keeps it.
    if (read.anyRead) {
        CheckListBoxURL->selectionModel()->clear();
        CheckListBoxURLClickCheck();
    }
    if (const std::optional<ListFileError> &error = read.error) {
        // A system error names the file that failed, while a content refusal shows only its
        // reason.
        const QString text = error->osError != 0
            ? QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(read.failedPath), error->text)
            : error->text;
        m_services.dialogs.message(MessageKind::Error, text, MessageButtons::OK);
    }
}

// The drag is accepted when at least one of its URLs is a local file; the others are filtered out
// on the drop.
void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

// Paths keep the drop order, which AcceptFiles keeps when appending. The queued call receives its
// own copy of the list, made before the drop event ends.
void TForm1::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // Release the drop first: a message box inside it would hold the dragging program.
    QMetaObject::invokeMethod(this, [this, paths] { AcceptFiles(paths); }, Qt::QueuedConnection);
}

// The minimise option comes before the busy check, so the window can always go to the tray. Only
// an unmodified list closes without a question.
QCoro::Task<> TForm1::cyAdvSpeedButton1Click()
{
    QPointer<TForm1> self(this);
    if (ExitToTray->isChecked() && CBMinimize->isChecked()) {
        showMinimized();
        co_return;
    }
    if (refuseWhileBusy())
        co_return;
    if (!ListModified) {
        close();
        co_return;
    }
    const Answer answer = m_services.dialogs.message(MessageKind::Information, kExitQuestion, MessageButtons::YesNoAbort);
    if (answer != Answer::Yes && answer != Answer::No)
        co_return;
    // Yes must not write over a default list that start-up refused to read, so the exit stops here
    // and the window stays open.
    if (answer == Answer::Yes && m_defaultListRefused) {
        // The file that start-up could not read may still be the user's.
        m_services.dialogs.message(MessageKind::Error,
                                   QDir::toNativeSeparators(DefaultListFile)
                                       + QStringLiteral(" could not be read at start-up and is kept as it is.\r\n")
                                       + kExitSaveFailed,
                                   MessageButtons::OK);
        co_return;
    }
    if (answer == Answer::Yes) {
        // This writes directly, without SaveURL's validation, and a failure keeps the window open.
        const std::optional<ListFileError> error = co_await m_document->write(DefaultListFile);
        if (!self)
            co_return;
        if (error) {
            m_services.dialogs.message(MessageKind::Error, kExitSaveFailed, MessageButtons::OK);
            co_return;
        }
    }
    if (CBSave->isChecked())
        cySaveOptionsClick();
    // ExitConfirmed is set after the options are saved here, so FormClose does not save them a
    // second time. It also stops closeEvent from asking the unsaved-list question again.
    ExitConfirmed = true;
    close();
}

} // namespace quorvane
