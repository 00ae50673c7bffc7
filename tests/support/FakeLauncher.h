#pragma once

#include "platform/Launcher.h"

#include <QList>
#include <QStringList>

namespace quorvane::test {

// Records every launch instead of starting anything.
class FakeLauncher : public Launcher {
public:
    QList<QUrl> opened;
    // Each start as the program followed by its one argument.
    QList<QStringList> started;
    bool succeed = true;

    bool openWithDefault(const QUrl &address) override
    {
        opened.append(address);
        return succeed;
    }
    bool startProgram(const QString &program, const QString &argument) override
    {
        started.append({program, argument});
        return succeed;
    }
};

} // namespace quorvane::test
