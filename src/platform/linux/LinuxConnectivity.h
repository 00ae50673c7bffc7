#pragma once

#include "core/Connectivity.h"

namespace quorvane {

// Online when the system's network information says so; where no backend loads, when
// some non-loopback interface is up, running and has an address.
class LinuxConnectivity : public Connectivity {
public:
    LinuxConnectivity();
    bool isInternetConnected() const override;

private:
    bool m_hasBackend = false;
};

} // namespace quorvane
