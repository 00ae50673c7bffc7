/*
 * Runs the file, sort and validation work on one URL list model. Each command holds an Operation,
 * which counts it in m_running, and also in m_replacing when it may put a new list in place;
 * settledNow is emitted when the last replacing one ends. read, put and sort first await
 * settled(), so none starts while another replacing operation runs. Work off the GUI thread gets a
 * copy of the list and the value of m_version at that moment, which adoptSorted uses to tell
 * whether the copy went stale. A static pointer records which document holds the report, and
 * ReportUse announces each take and release.
 */
#include "core/UrlListDocument.h"

#include "core/Background.h"
#include "core/SortURLList.h"
#include "core/UrlListModel.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDateTime>
#include <QFileInfo>

#include <memory>

namespace quorvane {

namespace {

// A QPointer, so it reads null once the holding document is destroyed, and the report counts as
// free again.
QPointer<UrlListDocument> s_reportHolder;

// What a background read gives back to the GUI thread.
struct Loaded {
    // The list's new items: the file's in place of the list's, or added to them and sorted.
    UrlListReordering items;
    // Replacing: the texts are in the order SortURLList gives, without duplicates.
    bool sorted = false;
    UrlListDocument::ReadOutcome outcome;
};

} // namespace

// Counted at once through begin(), so the operation counts from the line that makes it; end()
// undoes this exactly once.
UrlListDocument::Operation::Operation(UrlListDocument *document, bool replaces)
    : m_document(document), m_replaces(replaces)
{
    document->begin(replaces);
}

// The moved-from Operation keeps no document, so only this one will call finish().
UrlListDocument::Operation::Operation(Operation &&other) noexcept
    : m_document(std::exchange(other.m_document, nullptr)), m_replaces(other.m_replaces)
{
}

UrlListDocument::Operation &UrlListDocument::Operation::operator=(Operation &&other) noexcept
{
    if (this != &other) {
        // Ends the operation this one held before taking the other's, so no count is left behind.
        end();
        m_document = std::exchange(other.m_document, nullptr);
        m_replaces = other.m_replaces;
    }
    return *this;
}

void UrlListDocument::Operation::end()
{
    // m_document is cleared first, so a second end() or the destructor does nothing; a document
    // already destroyed is not touched.
    if (UrlListDocument *document = std::exchange(m_document, nullptr))
        document->finish(m_replaces);
}

UrlListDocument::UrlListDocument(UrlProbe &probe, QObject *parent)
    : QObject(parent), m_probe(probe), m_list(new UrlListModel(this))
{
    // Only these four structural signals bump m_version; a dataChanged (a tick, an edit of a row)
    // leaves it as it is.
    const auto changed = [this] { ++m_version; };
    connect(m_list, &QAbstractItemModel::modelReset, this, changed);
    connect(m_list, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m_list, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_list, &QAbstractItemModel::layoutChanged, this, changed);
}

// releaseReport does nothing unless this document is the holder.
UrlListDocument::~UrlListDocument() { releaseReport(); }

void UrlListDocument::begin(bool replaces)
{
    // m_replacing counts only operations that may put a new list in place; settled() waits on it
    // alone.
    m_replacing += replaces ? 1 : 0;
    ++m_running;
    emit runningChanged(m_running);
}

void UrlListDocument::finish(bool replaces)
{
    m_replacing -= replaces ? 1 : 0;
    --m_running;
    emit runningChanged(m_running);
    // A non-replacing operation never emits settledNow, nor does a replacing one while another
    // still runs.
    if (replaces && m_replacing == 0)
        emit settledNow();
}

QCoro::Task<> UrlListDocument::settled()
{
    QPointer<UrlListDocument> self(this);
    // A loop, since another waiter may start a replacing operation between the signal and this
    // resumption; self is checked before m_replacing is read.
    while (self && m_replacing > 0)
        co_await qCoro(this, &UrlListDocument::settledNow);
}

void UrlListDocument::adoptSorted(UrlListReordering &sorted, quint64 version)
{
    // The sort was made on a copy: it holds only while the list is as it was then. Its
    // items keep their identities, and only a swap is left to the GUI thread.
    if (version == m_version && m_list->adopt(sorted)) {
        m_list->setSortedBy(collationName(collationLocale()));
    } else {
        // Reached when the list changed since the copy or adopt() refused it: the copy's appended
        // texts go onto the current list and it is sorted here on the GUI thread.
        m_list->append(sorted.appended());
        SortURLList(*m_list);
    }
}

void UrlListDocument::adoptReplacement(UrlListReordering &replacement, const QString &sortedBy)
{
    // Its items were made off the GUI thread with the identities that come next; made
    // anew here only if the list gave some meanwhile.
    if (!m_list->adopt(replacement))
        m_list->replaceAll(replacement.texts());
    // An empty sortedBy leaves the list not known sorted, so a later sort() does the work.
    m_list->setSortedBy(sortedBy);
}

QCoro::Task<UrlListDocument::ReadOutcome> UrlListDocument::read(QStringList paths, Into into,
                                                                LinesNeeded linesNeeded)
{
    QPointer<UrlListDocument> self(this);
    co_await settled();
    if (!self)
        co_return {};
    // Counted as replacing even when appending, so put, read and sort wait until this list is in
    // place.
    Operation operation(this, true);
    const bool append = into == Into::Append;
    // Taken before the thread starts, so any change made while it works makes adoptSorted fall
    // back.
    const quint64 version = m_version;
    // Shared, so that awaiting the result does not copy a million items.
    QFuture<std::shared_ptr<Loaded>> reading = runInThread(
        [paths, append, linesNeeded, locale = collationLocale(),
         current = append ? UrlListReordering(*m_list) : UrlListReordering::replacing(*m_list)]() mutable {
            auto loaded = std::make_shared<Loaded>();
            ReadOutcome &outcome = loaded->outcome;
            for (const QString &path : paths) {
                // Without LinesNeeded each file needs one line; a need of 0 or less skips the file
                // unread.
                const qsizetype needed = linesNeeded ? linesNeeded(path) : 1;
                if (needed <= 0)
                    continue;
                ListReadResult file = readListFile(path);
                // The first failure ends the loop; later paths are not read.
                if (!file.ok()) {
                    outcome.error = file.error;
                    outcome.failedPath = path;
                    break;
                }
                outcome.anyRead = true;
                // Replace takes the first file that reads; the remaining paths are ignored.
                if (!append) {
                    // Checked here off the GUI thread, so a list loaded from a sorted file is
                    // marked sorted and the next sort() returns at once.
                    loaded->sorted = isSortedURLList(file.texts, locale);
                    current.replaceWith(std::move(file.texts));
                    loaded->items = std::move(current);
                    break;
                }
                // A file with fewer lines than needed counts as read but adds nothing: with a need
                // of 1, an empty file adds no texts.
                if (file.texts.size() >= needed)
                    current.append(file.texts);
            }
            if (append && outcome.anyRead) {
                current.keepInOrder(sortedURLOrder(current.texts(), locale));
                loaded->items = std::move(current);
            }
            return loaded;
        });
    const std::shared_ptr<Loaded> loaded = co_await reading;
    if (!self)
        co_return {};
    // In Replace mode a failed read leaves the list untouched.
    if (!append && loaded->outcome.anyRead && !loaded->outcome.error)
        adoptReplacement(loaded->items, loaded->sorted ? collationName(collationLocale()) : QString());
    else if (append && loaded->outcome.anyRead)
        adoptSorted(loaded->items, version);
    co_return loaded->outcome;
}

QCoro::Task<std::optional<FileError>> UrlListDocument::write(QString path)
{
    // Not replacing: it does not wait for settled(), and the texts are copied when the call is
    // made.
    Operation operation(this, false);
    // The file gets the list as it is now; the GUI thread goes on meanwhile.
    QFuture<std::optional<FileError>> writing =
        runInThread([path, lines = m_list->texts()] { return writeListFile(path, lines); });
    co_return co_await writing;
}

QCoro::Task<std::optional<FileError>> UrlListDocument::writeHtml(QString path, QString title, HtmlListVariant variant)
{
    Operation operation(this, false);
    // A page of a million URLs takes a while to build: off the GUI thread too.
    QFuture<std::optional<FileError>> writing =
        runInThread([path, title, variant, urls = m_list->texts(),
                     stamp = creationStamp(QDateTime::currentDateTime())] {
            return writeListFile(path, htmlListPage(urls, title, variant, stamp));
        });
    co_return co_await writing;
}

QCoro::Task<> UrlListDocument::put(QStringList texts, Into into)
{
    QPointer<UrlListDocument> self(this);
    co_await settled();
    if (!self)
        co_return;
    Operation operation(this, true);
    const quint64 version = m_version;
    QFuture<std::shared_ptr<UrlListReordering>> sorting =
        runInThread([texts = std::move(texts), locale = collationLocale(),
                     sorted = std::make_shared<UrlListReordering>(into == Into::Append
                                                                      ? UrlListReordering(*m_list)
                                                                      : UrlListReordering::replacing(*m_list))] {
            sorted->append(texts);
            sorted->keepInOrder(sortedURLOrder(sorted->texts(), locale));
            return sorted;
        });
    const std::shared_ptr<UrlListReordering> sorted = co_await sorting;
    if (!self)
        co_return;
    if (into == Into::Append) {
        adoptSorted(*sorted, version);
    } else {
        // A replacement made here is always sorted, so it carries the collation name.
        adoptReplacement(*sorted, collationName(collationLocale()));
    }
}

QCoro::Task<> UrlListDocument::sort()
{
    QPointer<UrlListDocument> self(this);
    co_await settled();
    // Returns before counting anything when the list is already sorted by the current collation.
    if (!self || m_list->sortedBy() == collationName(collationLocale()))
        co_return;
    Operation operation(this, true);
    const quint64 version = m_version;
    QFuture<std::shared_ptr<UrlListReordering>> sorting =
        runInThread([sorted = std::make_shared<UrlListReordering>(*m_list), locale = collationLocale()] {
            sorted->keepInOrder(sortedURLOrder(sorted->texts(), locale));
            return sorted;
        });
    const std::shared_ptr<UrlListReordering> sorted = co_await sorting;
    // If the document is gone the result is dropped; the Operation's QPointer is null then, so
    // nothing is uncounted.
    if (self)
        adoptSorted(*sorted, version);
}

QCoro::Task<UrlListDocument::PassOutcome> UrlListDocument::validate(ValidationPass::Items items,
                                                                    ValidationPass::Rejected rejected,
                                                                    std::function<void(ValidationPass &)> follow)
{
    QPointer<UrlListDocument> self(this);
    // Validation does not await settled(), and its Operation does not replace.
    Operation operation(this, false);
    ValidationPass pass(m_probe, *m_list, items, rejected);
    if (follow)
        follow(pass);
    PassOutcome outcome;
    outcome.count = pass.count();
    // An empty pass returns without emitting validatingChanged.
    if (outcome.count == 0)
        co_return outcome;
    // m_pass points at this coroutine's local pass, which lives until after run() ends; stop()
    // reaches it through here.
    m_pass = &pass;
    emit validatingChanged(true);
    co_await pass.run();
    if (!self)
        co_return outcome;
    m_pass = nullptr;
    outcome.removed = pass.deletedCount();
    outcome.stopped = pass.stopped();
    emit validatingChanged(false);
    co_return outcome;
}

void UrlListDocument::stop()
{
    if (m_pass)
        m_pass->stop();
}

bool UrlListDocument::reportInUse() { return !s_reportHolder.isNull(); }

bool UrlListDocument::takeReport()
{
    // A second take by the holder returns true without emitting again.
    if (s_reportHolder)
        return s_reportHolder == this;
    s_reportHolder = this;
    emit ReportUse::instance().changed(true);
    return true;
}

void UrlListDocument::releaseReport()
{
    if (s_reportHolder != this)
        return;
    s_reportHolder = nullptr;
    emit ReportUse::instance().changed(false);
}

ReportUse &ReportUse::instance()
{
    // Made on first use and shared by every document.
    static ReportUse use;
    return use;
}

} // namespace quorvane
