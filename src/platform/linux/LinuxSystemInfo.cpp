#include "platform/linux/LinuxSystemInfo.h"

#include "platform/FileVersion.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QPromise>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace quorvane {

namespace {

// The host name's first IPv4 address that is not a loopback one. Debian and others map
// the host name to 127.0.1.1, which is no LAN address: then the first address of an
// interface that is up and not a loopback one.
QString lookUpLanAddress()
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) == 0) {
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        if (getaddrinfo(name, nullptr, &hints, &found) == 0) {
            std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> release(found, &freeaddrinfo);
            for (const addrinfo *each = found; each; each = each->ai_next) {
                const QHostAddress address(each->ai_addr);
                if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                    return address.toString();
            }
        }
    }
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
    }
    return {};
}

} // namespace

QString LinuxSystemInfo::programVersion() const
{
    return GetFileVersion(QCoreApplication::applicationFilePath());
}

std::optional<quint64> LinuxSystemInfo::residentMemory() const
{
    // "size resident shared text lib data dt", in pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> fields = statm.readLine(256).split(' ');
    bool ok = false;
    const quint64 pages = fields.value(1).toULongLong(&ok);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!ok || pageSize <= 0)
        return std::nullopt;
    return pages * quint64(pageSize);
}

QCoro::Task<QString> LinuxSystemInfo::lanAddress()
{
    // Detached, not a background pool job: a lookup can hang for ever on a dead name
    // server, and a thread of its own never holds up the window or the program's end.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    std::thread([promise] {
        promise->addResult(lookUpLanAddress());
        promise->finish();
    }).detach();
    co_return co_await future;
}

} // namespace quorvane
