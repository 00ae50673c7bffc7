// The list file commands of the main window: new, save, save as, load, reload, dropped
// files and the exit button.
#include "ui/main/Main.h"

#include "core/Background.h"
#include "core/SortURLList.h"
#include "core/UrlListFile.h"
#include "core/UrlListModel.h"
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
const QString kAppendQuestion = QStringLiteral(
    "The Url list is not empty. Do you want to append the saved list to the present one?\r\n"
    "Yes    = append the saved list to the current list (no duplicate)\r\n"
    "No     = overwrite the current list with the ");
const QString kExitQuestion = QStringLiteral("The URL list has not been saved yet. Save this list and exit?");
const QString kExitSaveFailed = QStringLiteral("The URL list has not been saved. Exiting software aborted.");

bool isDroppableList(const QString &suffix)
{
    return suffix == u"TXT" || suffix == u"LIST" || suffix == u"HTML" || suffix == u"HTM";
}

// What a background read of list files gives back to the window.
struct LoadedList {
    // Replacing: the file's texts, the new list.
    QStringList texts;
    // Replacing: the texts are in the order SortURLList gives, without duplicates.
    bool sorted = false;
    // Appending: the list with the texts appended, sorted.
    UrlListReordering appended;
    // Some file was read (a drop of only other files reads none).
    bool anyRead = false;
    std::optional<ListFileError> error;
    QString failedPath;
};

} // namespace

// Holds the list's commands while a file is read and sorted in the background.
class TForm1::ListLoad {
public:
    explicit ListLoad(TForm1 *form) : m_form(form)
    {
        if (m_form->m_listLoads++ == 0)
            m_form->Panel1->setEnabled(false);
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~ListLoad() { end(); }
    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        QApplication::restoreOverrideCursor();
        if (m_form && --m_form->m_listLoads == 0) {
            m_form->Panel1->setEnabled(true);
            emit m_form->listIdle();
        }
    }

private:
    QPointer<TForm1> m_form;
    bool m_ended = false;
};

QCoro::Task<> TForm1::listReady()
{
    QPointer<TForm1> self(this);
    while (self && listBusy())
        co_await qCoro(this, &TForm1::listIdle);
}

void TForm1::appendSorted(UrlListReordering &sorted, quint64 version)
{
    // The sort was done on a copy: it holds only while the list is as it was then. Its
    // items keep their identities, and only a swap is left to the GUI thread.
    if (version == m_listVersion && m_urlList->adopt(sorted)) {
        m_urlList->setSortedBy(collationName(collationLocale()));
    } else {
        m_urlList->append(sorted.appended());
        SortURLList(*m_urlList);
    }
    // A sort leaves no selection.
    CheckListBoxURL->selectionModel()->clear();
}

void TForm1::connectListFiles()
{
    connect(cyNewList, &QToolButton::clicked, this, &TForm1::cyNewListClick);
    connect(cySaveList, &QToolButton::clicked, this, [this] { cySaveListClick(); });
    connect(cySaveListAs, &QToolButton::clicked, this, [this] { cySaveListAsClick(); });
    connect(cyLoadList, &QToolButton::clicked, this, [this] { cyLoadListClick(); });
    connect(cyReloadList, &QToolButton::clicked, this, [this] { cyReloadListClick(); });
    connect(cyAdvSpeedButton1, &QToolButton::clicked, this, [this] { cyAdvSpeedButton1Click(); });
    // Saves compare this to know whether the list changed while they wrote it.
    connect(m_urlList, &QAbstractItemModel::modelReset, this, [this] { ++m_listVersion; });
    connect(m_urlList, &QAbstractItemModel::rowsInserted, this, [this] { ++m_listVersion; });
    connect(m_urlList, &QAbstractItemModel::rowsRemoved, this, [this] { ++m_listVersion; });
    // Nothing can be dropped before the window is first shown, after the start-up.
    setAcceptDrops(true);
    // A file dropped on the last-capture field is a list to load, not text to insert.
    Memo1->setAcceptDrops(false);
}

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

QCoro::Task<> TForm1::URLSaveToHTML(QString fileName, int filterIndex)
{
    HTMLListTitle.clear();
    HTMLListTitle = htmlListTitle(fileName);
    if (filterIndex != 2 && filterIndex != 3)
        co_return;
    QPointer<TForm1> self(this);
    // A page of a million URLs takes a while to build: off the GUI thread, from the list
    // as it is now.
    QFuture<QStringList> building = runInThread(
        [urls = m_urlList->texts(), title = HTMLListTitle,
         variant = filterIndex == 2 ? HtmlListVariant::Links : HtmlListVariant::PlainText,
         stamp = creationStamp(QDateTime::currentDateTime())] { return htmlListPage(urls, title, variant, stamp); });
    QStringList page = co_await building;
    if (self)
        Memo2 = std::move(page);
}

QCoro::Task<bool> TForm1::loadListFile(QString path, bool append)
{
    QPointer<TForm1> self(this);
    co_await listReady();
    if (!self)
        co_return false;
    ListLoad load(this);
    // Appending sorts the list with the file's texts; the list's commands wait meanwhile.
    const quint64 version = m_listVersion;
    QFuture<std::shared_ptr<LoadedList>> reading =
        runInThread([path, append, locale = collationLocale(),
                     current = append ? UrlListReordering(*m_urlList) : UrlListReordering()]() mutable {
            auto loaded = std::make_shared<LoadedList>();
            ListReadResult read = readListFile(path);
            if (!read.ok()) {
                loaded->error = read.error;
                return loaded;
            }
            loaded->anyRead = true;
            if (append) {
                current.append(read.texts);
                current.keepInOrder(sortedURLOrder(current.texts(), locale));
                loaded->appended = std::move(current);
            } else {
                loaded->sorted = isSortedURLList(read.texts, locale);
                loaded->texts = std::move(read.texts);
            }
            return loaded;
        });
    const std::shared_ptr<LoadedList> loaded = co_await reading;
    if (!self)
        co_return false;
    load.end();
    if (loaded->error) {
        reportListFileError(*loaded->error);
        co_return false;
    }
    if (append)
        appendSorted(loaded->appended, version);
    else
        m_urlList->replaceAll(std::move(loaded->texts),
                              loaded->sorted ? collationName(collationLocale()) : QString());
    co_return true;
}

QCoro::Task<> TForm1::sortListInBackground()
{
    QPointer<TForm1> self(this);
    co_await listReady();
    if (!self || m_urlList->sortedBy() == collationName(collationLocale()))
        co_return;
    ListLoad load(this);
    const quint64 version = m_listVersion;
    // Shared, so that awaiting the result does not copy a million items.
    QFuture<std::shared_ptr<UrlListReordering>> sorting =
        runInThread([sorted = std::make_shared<UrlListReordering>(*m_urlList), locale = collationLocale()] {
            sorted->keepInOrder(sortedURLOrder(sorted->texts(), locale));
            return sorted;
        });
    const std::shared_ptr<UrlListReordering> sorted = co_await sorting;
    if (!self)
        co_return;
    load.end();
    appendSorted(*sorted, version);
}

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

QCoro::Task<std::optional<FileError>> TForm1::writeListInBackground(QString path, QStringList lines)
{
    // The file gets the list as it is now; the GUI thread goes on meanwhile.
    QFuture<std::optional<FileError>> writing =
        runInThread([path, lines = std::move(lines)] { return writeListFile(path, lines); });
    co_return co_await writing;
}

QCoro::Task<bool> TForm1::saveToDefaultList()
{
    QPointer<TForm1> self(this);
    const quint64 version = m_listVersion;
    const QStringList lines = m_urlList->texts();
    const std::optional<ListFileError> error = co_await writeListInBackground(DefaultListFile, lines);
    if (!self)
        co_return false;
    if (error) {
        reportListFileError(*error);
        co_return false;
    }
    m_defaultListRefused = false;
    if (QFileInfo::exists(DefaultListFile)) {
        cyReloadList->setEnabled(true);
        // A change made while the file was written is not in it.
        if (version == m_listVersion) {
            ListModified = false;
            setListState(QStringLiteral("Save"));
        }
    }
    co_return true;
}

void TForm1::cyNewListClick()
{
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

QCoro::Task<> TForm1::cySaveListClick()
{
    QPointer<TForm1> self(this);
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
    co_await SaveURL();
    if (!self || SaveCancelled)
        co_return;
    co_await saveToDefaultList();
}

QCoro::Task<> TForm1::cySaveListAsClick()
{
    QPointer<TForm1> self(this);
    co_await SaveURL();
    if (!self || SaveCancelled)
        co_return;
    const std::optional<FileChoice> choice = m_services.dialogs.saveFile(SaveListAsDlg());
    if (!choice)
        co_return;
    // The chosen filter decides the format, whatever the name's extension says.
    const bool html = choice->filterIndex == 2 || choice->filterIndex == 3;
    // Named values only in the awaited calls: temporaries inside a co_await expression
    // are fragile with the compiler in use.
    const QString path = choice->path;
    const int filterIndex = choice->filterIndex;
    if (html) {
        co_await URLSaveToHTML(path, filterIndex);
        if (!self)
            co_return;
    }
    const QStringList lines = html ? Memo2 : m_urlList->texts();
    const std::optional<ListFileError> error = co_await writeListInBackground(path, lines);
    if (!self)
        co_return;
    if (!error && !html && QFileInfo::exists(DefaultListFile))
        cyReloadList->setEnabled(true);
    if (error)
        reportListFileError(*error);
}

QCoro::Task<> TForm1::cyLoadListClick()
{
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

QCoro::Task<> TForm1::cyReloadListClick()
{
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

QCoro::Task<> TForm1::AcceptFiles(QStringList paths)
{
    QPointer<TForm1> self(this);
    co_await listReady();
    if (!self)
        co_return;
    ListLoad load(this);
    const quint64 version = m_listVersion;
    // The files are read, and the list sorted with their texts, off the GUI thread; one
    // sort after all the files gives the list that a sort after each one would.
    QFuture<std::shared_ptr<LoadedList>> reading =
        runInThread([paths, locale = collationLocale(), current = UrlListReordering(*m_urlList)]() mutable {
            auto loaded = std::make_shared<LoadedList>();
            for (const QString &path : paths) {
                const QString suffix = QFileInfo(path).suffix().toUpper();
                if (!isDroppableList(suffix))
                    continue;
                ListReadResult read = readListFile(path);
                if (!read.ok()) {
                    // The rest of the drop is not read.
                    loaded->error = read.error;
                    loaded->failedPath = path;
                    break;
                }
                // A page of three lines or fewer holds no URL.
                if (read.texts.size() >= (suffix == u"HTM" ? 4 : 1))
                    current.append(read.texts);
                loaded->anyRead = true;
            }
            if (loaded->anyRead) {
                current.keepInOrder(sortedURLOrder(current.texts(), locale));
                loaded->appended = std::move(current);
            }
            return loaded;
        });
    const std::shared_ptr<LoadedList> loaded = co_await reading;
    if (!self)
        co_return;
    load.end();
    if (loaded->anyRead) {
        appendSorted(loaded->appended, version);
        CheckListBoxURLClickCheck();
    }
    if (const std::optional<ListFileError> &error = loaded->error) {
        const QString text = error->osError != 0
            ? QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(loaded->failedPath), error->text)
            : error->text;
        m_services.dialogs.message(MessageKind::Error, text, MessageButtons::OK);
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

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

QCoro::Task<> TForm1::cyAdvSpeedButton1Click()
{
    QPointer<TForm1> self(this);
    if (ExitToTray->isChecked() && CBMinimize->isChecked()) {
        showMinimized();
        co_return;
    }
    if (!ListModified) {
        close();
        co_return;
    }
    const Answer answer = m_services.dialogs.message(MessageKind::Information, kExitQuestion, MessageButtons::YesNoAbort);
    if (answer != Answer::Yes && answer != Answer::No)
        co_return;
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
        const QStringList lines = m_urlList->texts();
        const std::optional<ListFileError> error = co_await writeListInBackground(DefaultListFile, lines);
        if (!self)
            co_return;
        if (error) {
            m_services.dialogs.message(MessageKind::Error, kExitSaveFailed, MessageButtons::OK);
            co_return;
        }
    }
    if (CBSave->isChecked())
        cySaveOptionsClick();
    ExitConfirmed = true;
    close();
}

} // namespace quorvane
