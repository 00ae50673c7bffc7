#pragma once

#include "core/PublicIP.h"

#include <QUrl>

namespace quorvane {

// Answers "is the machine online" (IsInternetConnected) and where the machine's public
// address is asked for.
class Connectivity {
public:
    virtual ~Connectivity() = default;
    virtual bool isInternetConnected() const = 0;
    virtual QUrl publicIPService() const { return kPublicIPService; }
};

} // namespace quorvane
