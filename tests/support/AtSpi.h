#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QString>
#include <optional>

namespace quorvane::test {

// The controls of a running program as a screen reader reaches them: through the
// desktop's accessibility bus. The program needs QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
class AtSpi {
public:
    struct Object {
        QString service;
        QDBusObjectPath path;
    };

    AtSpi();
    bool isConnected() const { return m_bus.isConnected(); }
    // The first object, depth first, of the program with process id `pid` whose
    // accessible name is `name`.
    std::optional<Object> find(qint64 pid, const QString &name) const;
    // The first object named `name` under `within`, itself included.
    std::optional<Object> find(const Object &within, const QString &name) const { return findUnder(within, name, 30); }
    // Runs the object's first action (a button's press). Each call waits for the program's
    // answer as long as a busy machine may take.
    bool press(const Object &object) const;

private:
    QList<Object> children(const Object &object) const;
    QString name(const Object &object) const;
    std::optional<Object> findUnder(const Object &object, const QString &name, int depth) const;

    QDBusConnection m_bus;
};

} // namespace quorvane::test
