#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QDeadlineTimer;
class QLocalServer;
class QLockFile;

namespace quorvane {

// One running copy of the program per program folder: two copies would both watch the
// clipboard and overwrite each other's list and history. The first copy holds a lock
// in the folder and listens for later starts; a later start asks it to show its window
// and ends. A lock left by a copy that is no longer running is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Run,        // this is the copy that runs
        HandedOver, // the running copy was told and shows its window
        NoAnswer,   // a running copy holds the folder but could not be told
    };

    // `lockFile` lies in the program folder.
    explicit SingleInstance(const QString &lockFile, QObject *parent = nullptr);
    ~SingleInstance() override;

    Outcome claim();
    // Where the running copy listens: per user, named after the lock file.
    QString serverName() const { return m_serverName; }

signals:
    // A later start asked this copy to show itself.
    void showRequested();

private:
    bool listen();
    bool handOver(const QDeadlineTimer &patience) const;

    std::unique_ptr<QLockFile> m_lock;
    QString m_serverName;
    QLocalServer *m_server = nullptr;
};

} // namespace quorvane
