#pragma once

#include "platform/Launcher.h"

namespace quorvane {

// QDesktopServices for the default handler (xdg-open), QProcess for a chosen program.
class QtLauncher : public Launcher {
public:
    bool openWithDefault(const QUrl &address) override;
    bool startProgram(const QString &program, const QString &argument) override;
};

} // namespace quorvane
