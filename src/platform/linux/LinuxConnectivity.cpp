/*
 * Tells whether the machine is online. The constructor asks Qt once to load a network-information
 * backend that can report reachability, and the result decides which path every later call takes.
 * A definite backend answer wins; otherwise the answer comes from the network interfaces.
 */
#include "platform/linux/LinuxConnectivity.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace quorvane {

LinuxConnectivity::LinuxConnectivity()
    : m_hasBackend(QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
{
}

bool LinuxConnectivity::isInternetConnected() const
{
    if (m_hasBackend) {
        const auto reachability = QNetworkInformation::instance()->reachability();
        // Unknown falls through to the interface check; Local, Site and Online all count as
        // connected.
        if (reachability != QNetworkInformation::Reachability::Unknown)
            return reachability != QNetworkInformation::Reachability::Disconnected;
    }
    const auto interfaces = QNetworkInterface::allInterfaces();
    // Any one interface suffices; up and running without an address, as an unconfigured link, does
    // not count.
    return std::any_of(interfaces.begin(), interfaces.end(), [](const QNetworkInterface &i) {
        const auto flags = i.flags();
        return flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack) && !i.addressEntries().isEmpty();
    });
}

} // namespace quorvane
