#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace quorvane {

// What the update window and the About box ask of the system about the running program
// and the machine.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // The version the running program file carries (GetFileVersion of it), or empty.
    virtual QString programVersion() const = 0;
    // The process's resident memory in bytes; nothing when it cannot be read.
    virtual std::optional<quint64> residentMemory() const = 0;
    // The machine's first IPv4 address by its host name, in dotted decimal; empty when
    // the name does not resolve. The lookup never holds up the caller's thread.
    virtual QCoro::Task<QString> lanAddress() = 0;
};

} // namespace quorvane
