#pragma once

#include "platform/SystemInfo.h"

namespace quorvane {

// The running program's file, /proc/self/statm, and the host name resolved with
// getaddrinfo on a thread of its own.
class LinuxSystemInfo : public SystemInfo {
public:
    QString programVersion() const override;
    std::optional<quint64> residentMemory() const override;
    QCoro::Task<QString> lanAddress() override;
};

} // namespace quorvane
