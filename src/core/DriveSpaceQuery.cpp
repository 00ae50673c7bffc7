#include "core/DriveSpaceQuery.h"

#include <QCoroSignal>
#include <QObject>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvane {

namespace {

// Collects the answers on the thread that asked.
class SpaceAnswers : public QObject {
    Q_OBJECT
public:
    explicit SpaceAnswers(int count) : results(count), m_pending(count) {}

    void answer(int index, const std::optional<DriveSpace> &space)
    {
        results[index] = space;
        if (--m_pending == 0)
            emit allAnswered();
    }

    QList<std::optional<DriveSpace>> results;

signals:
    void allAnswered();

private:
    int m_pending;
};

// Where a query thread posts its answer; emptied when the asker no longer waits, so a
// late answer reaches nothing.
struct Mailbox {
    std::mutex mutex;
    SpaceAnswers *answers = nullptr;
};

} // namespace

QCoro::Task<QList<std::optional<DriveSpace>>> querySpaces(SpaceQuery query, QStringList roots,
                                                          std::chrono::milliseconds limit)
{
    SpaceAnswers answers(int(roots.size()));
    auto mailbox = std::make_shared<Mailbox>();
    mailbox->answers = &answers;
    int asked = 0;
    for (int i = 0; i < roots.size(); ++i) {
        if (roots[i].isEmpty())
            continue;
        ++asked;
        // Detached, not a background pool job: asking a dead network mount for its space
        // can hang for ever; the answer is waited for only `limit` long.
        std::thread([query, root = roots[i], i, mailbox] {
            const std::optional<DriveSpace> space = query(root);
            const std::lock_guard lock(mailbox->mutex);
            if (SpaceAnswers *target = mailbox->answers)
                QMetaObject::invokeMethod(target, [target, i, space] { target->answer(i, space); },
                                          Qt::QueuedConnection);
        }).detach();
    }
    // Roots with nothing to ask are answered at once, as unreadable.
    for (int i = 0; i < roots.size(); ++i) {
        if (roots[i].isEmpty())
            answers.answer(i, std::nullopt);
    }
    if (asked > 0)
        co_await qCoro(&answers, &SpaceAnswers::allAnswered, limit);
    {
        const std::lock_guard lock(mailbox->mutex);
        mailbox->answers = nullptr;
    }
    co_return answers.results;
}

} // namespace quorvane

#include "DriveSpaceQuery.moc"
