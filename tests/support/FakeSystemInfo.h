/*
 * Stands in for SystemInfo in tests: each answer comes from a public field the test may set, and
 * each lanAddress call adds one to lookups.
 */
#pragma once

#include "platform/SystemInfo.h"

namespace quorvane::test {

// Answers what a test sets; counts the address lookups.
class FakeSystemInfo : public SystemInfo {
public:
    QString version = QStringLiteral("1.0.0.0");
    std::optional<quint64> memory = 12345678;
    QString address = QStringLiteral("192.168.1.20");
    int lookups = 0;

    QString programVersion() const override { return version; }
    std::optional<quint64> residentMemory() const override { return memory; }
    QCoro::Task<QString> lanAddress() override
    {
        ++lookups;
        co_return address;
    }
};

} // namespace quorvane::test
