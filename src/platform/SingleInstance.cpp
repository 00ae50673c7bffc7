#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <chrono>
#include <thread>

namespace quorvane {

namespace {

constexpr QByteArrayView kShow = "show\n";
constexpr QByteArrayView kShown = "shown\n";
// The running copy takes the lock just before it listens, and may be busy starting up.
constexpr int kPatienceMs = 10000;
constexpr std::chrono::milliseconds kBetweenTries{100};

QString serverNameFor(const QString &lockFile)
{
    // The same folder reached by another path is the same folder.
    const QFileInfo info(lockFile);
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = info.absolutePath();
    const QByteArray hash =
        QCryptographicHash::hash((folder + u'/' + info.fileName()).toUtf8(), QCryptographicHash::Sha1).toHex();
    // A folder of the user's own: no other user can listen under the name first.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QStringLiteral("/quorvane-") + QString::fromLatin1(hash.left(24)) + QStringLiteral(".socket");
}

} // namespace

SingleInstance::SingleInstance(const QString &lockFile, QObject *parent)
    : QObject(parent), m_lock(std::make_unique<QLockFile>(lockFile)), m_serverName(serverNameFor(lockFile))
{
    // Only a lock whose copy is gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Outcome SingleInstance::claim()
{
    const QDeadlineTimer patience(kPatienceMs);
    while (!patience.hasExpired()) {
        if (m_lock->tryLock(0)) {
            // Should listening fail, later starts find the lock and end all the same.
            listen();
            return Outcome::Run;
        }
        // A folder that cannot hold a lock (read-only) holds no files to share either.
        if (m_lock->error() != QLockFile::LockFailedError)
            return Outcome::Run;
        if (handOver(patience))
            return Outcome::HandedOver;
        std::this_thread::sleep_for(kBetweenTries);
    }
    return Outcome::NoAnswer;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // What a copy that crashed left behind.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine(64) == kShow) {
                    socket->write(kShown.data(), kShown.size());
                    socket->flush();
                    emit showRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::handOver(const QDeadlineTimer &patience) const
{
    // Before any window exists: waiting here stalls nothing the user sees.
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(int(patience.remainingTime())))
        return false;
    socket.write(kShow.data(), kShow.size());
    if (!socket.waitForBytesWritten(int(patience.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(patience.remainingTime())))
            return false;
    }
    return socket.readLine(64) == kShown;
}

} // namespace quorvane
