/*
 * Reaches a running program's controls over the AT-SPI accessibility bus, whose address the
 * session bus hands out. find lists the registry's applications, keeps the one whose bus name
 * belongs to the given process id, and searches it depth first by accessible name up to 30 levels.
 * press then calls the object's action 0. Every call blocks for at most kStateWait and turns a
 * failed reply into an empty result instead of an error.
 */
#include "AtSpi.h"
#include "E2E.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace quorvane::test {

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

// When the session bus cannot give the address, a connection with a name that was never opened is
// returned, so isConnected() is false and later calls fail.
QDBusConnection accessibilityBus()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask);
    if (!address.isValid())
        return QDBusConnection(QStringLiteral("no accessibility bus"));
    return QDBusConnection::connectToBus(address.value(), QStringLiteral("quorvane-test-a11y"));
}

} // namespace

AtSpi::AtSpi() : m_bus(accessibilityBus()) {}

QList<AtSpi::Object> AtSpi::children(const Object &object) const
{
    // GetChildren replies with an array of (bus name, object path) structures, read below in that
    // order.
    const QDBusMessage reply = m_bus.call(
        QDBusMessage::createMethodCall(object.service, object.path.path(), kAccessible, QStringLiteral("GetChildren")),
        QDBus::Block, kStateWait);
    QList<Object> result;
    // An error reply or a reply without arguments gives no children, so the search just moves on.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return result;
    const QDBusArgument list = reply.arguments().front().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Object child;
        list.beginStructure();
        list >> child.service >> child.path;
        list.endStructure();
        result.append(child);
    }
    list.endArray();
    return result;
}

QString AtSpi::name(const Object &object) const
{
    QDBusMessage get = QDBusMessage::createMethodCall(object.service, object.path.path(),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kAccessible << QStringLiteral("Name");
    const QDBusReply<QDBusVariant> reply = m_bus.call(get, QDBus::Block, kStateWait);
    // An invalid reply gives an empty name rather than failing the search.
    return reply.isValid() ? reply.value().variant().toString() : QString();
}

std::optional<AtSpi::Object> AtSpi::findUnder(const Object &object, const QString &wanted, int depth) const
{
    // The object itself is checked before its children; depth counts levels still allowed, so
    // depth 0 checks only the object.
    if (name(object) == wanted)
        return object;
    if (depth == 0)
        return std::nullopt;
    for (const Object &child : children(object)) {
        if (auto found = findUnder(child, wanted, depth - 1))
            return found;
    }
    return std::nullopt;
}

std::optional<AtSpi::Object> AtSpi::find(qint64 pid, const QString &wanted) const
{
    const Object desktop{QStringLiteral("org.a11y.atspi.Registry"),
                         QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    for (const Object &application : children(desktop)) {
        // The bus daemon tells which process owns the application's bus name; applications it
        // cannot answer for are skipped.
        const QDBusReply<uint> owner = m_bus.interface()->servicePid(application.service);
        if (!owner.isValid() || qint64(owner.value()) != pid)
            continue;
        if (auto found = findUnder(application, wanted, 30))
            return found;
    }
    return std::nullopt;
}

bool AtSpi::press(const Object &object) const
{
    QDBusMessage action = QDBusMessage::createMethodCall(object.service, object.path.path(),
                                                         QStringLiteral("org.a11y.atspi.Action"),
                                                         QStringLiteral("DoAction"));
    // 0 is the action index: the first action the object offers.
    action << 0;
    const QDBusReply<bool> reply = m_bus.call(action, QDBus::Block, kStateWait);
    // False both when the call fails and when the program refuses the action.
    return reply.isValid() && reply.value();
}

} // namespace quorvane::test
