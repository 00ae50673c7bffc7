#pragma once

#include "core/FileError.h"
#include "core/UrlListFile.h"
#include "core/ValidationPass.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvane {

class UrlListModel;
class UrlProbe;

// One URL list with its file work and its validation passes, shared by every window
// that shows a list: the captured list, each browser list. Files are read, sorted,
// built and written on worker threads from a copy of the list; the list itself
// changes only on the GUI thread, and passes hold their items by identity.
//
// The operations running on the list are counted. A window enables its list commands
// only while none runs, and refuses a command that would replace, write or validate the
// list meanwhile; additions from outside (captures, harvests, drops) are never refused:
// they wait until a read or a sort has put its list in place, and otherwise land at once.
class UrlListDocument : public QObject {
    Q_OBJECT
public:
    explicit UrlListDocument(UrlProbe &probe, QObject *parent = nullptr);
    ~UrlListDocument() override;

    UrlListModel &list() { return *m_list; }
    UrlProbe &probe() { return m_probe; }

    // --- Operations running on the list ---
    // Counts an operation from its making to its end (or destruction).
    class Operation {
    public:
        Operation() = default;
        Operation(Operation &&other) noexcept;
        Operation &operator=(Operation &&other) noexcept;
        Operation(const Operation &) = delete;
        Operation &operator=(const Operation &) = delete;
        ~Operation() { end(); }
        void end();

    private:
        friend class UrlListDocument;
        Operation(UrlListDocument *document, bool replaces);
        QPointer<UrlListDocument> m_document;
        bool m_replaces = false;
    };
    // Holds the list for a command made of several steps (a save validates, then asks
    // for a file, then writes), so that nothing starts between them.
    [[nodiscard]] Operation hold() { return Operation(this, false); }
    int running() const { return m_running; }
    bool isBusy() const { return m_running > 0; }
    // Waits until no read or sort is about to put a new list in place: a change made
    // meanwhile would be lost under it.
    QCoro::Task<> settled();
    // Changes of the list so far: work on a copy compares it to know whether it is stale.
    quint64 version() const { return m_version; }

    // --- Files ---
    enum class Into { Replace, Append };
    struct ReadOutcome {
        // Some file was read (a list of only skipped files reads none).
        bool anyRead = false;
        std::optional<FileError> error;
        QString failedPath;
    };
    // The fewest lines a file must hold for its texts to be taken; 0 skips it unread.
    using LinesNeeded = std::function<qsizetype(const QString &path)>;
    // Reads files in order: Replace puts the texts of the file in place as they are
    // (unsorted, duplicates kept); Append adds every file's texts and sorts the list
    // (SortURLList). A failed read stops there and leaves the list as it was.
    QCoro::Task<ReadOutcome> read(QStringList paths, Into into, LinesNeeded linesNeeded = {});
    // Writes the list as it is now as a plain list.
    QCoro::Task<std::optional<FileError>> write(QString path);
    // Writes the list as it is now as an HTML page.
    QCoro::Task<std::optional<FileError>> writeHtml(QString path, QString title, HtmlListVariant variant);
    // Puts texts into the list, sorted without duplicates: in place of it, or added.
    QCoro::Task<> put(QStringList texts, Into into);
    // Sorts the list (SortURLList) unless it is known sorted.
    QCoro::Task<> sort();

    // --- Validation ---
    struct PassOutcome {
        int count = 0;
        int removed = 0;
        bool stopped = false;
    };
    // Probes the list's items (all or the ticked ones) and deletes the rejected ones when
    // asked. `follow` sees the pass before it starts: its count and its signals.
    QCoro::Task<PassOutcome> validate(ValidationPass::Items items, ValidationPass::Rejected rejected,
                                      std::function<void(ValidationPass &)> follow = {});
    bool isValidating() const { return m_pass != nullptr; }
    // Ends the running pass: its results so far stay, the rest is left unvalidated.
    void stop();

    // The report window shows one pass at a time, whichever list it came from: a
    // ticked-URL pass holds it from its start to its end.
    static bool reportInUse();
    // Holds the report for this document; false when another pass holds it.
    bool takeReport();
    void releaseReport();

signals:
    void runningChanged(int running);
    void validatingChanged(bool validating);
    // Nothing that would put a new list in place runs any more.
    void settledNow();

private:
    void begin(bool replaces);
    void finish(bool replaces);
    // Puts in place a list sorted off the GUI thread from the list at `version`; appends
    // and sorts again when the list changed since.
    void adoptSorted(UrlListReordering &sorted, quint64 version);
    // Puts in place the items of a replacement made off the GUI thread.
    void adoptReplacement(UrlListReordering &replacement, const QString &sortedBy);

    UrlProbe &m_probe;
    UrlListModel *m_list;
    quint64 m_version = 0;
    int m_running = 0;
    int m_replacing = 0;
    ValidationPass *m_pass = nullptr;
};

// Tells when the report passes from one holder to none and back, for the windows that
// disable their validation buttons meanwhile.
class ReportUse : public QObject {
    Q_OBJECT
public:
    static ReportUse &instance();
signals:
    void changed(bool inUse);
};

} // namespace quorvane
