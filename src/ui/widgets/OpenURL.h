#pragma once

#include <QString>

namespace quorvane {

struct Services;

// Opens a URL exactly as stored, with the chosen browser or the system's default
// handler: asks first when offline, and offers the default handler when the chosen
// browser's file or folder has gone. Launch failures are silent. A mail address goes to
// the mail program; a text that is no web address is refused with a message.
void OpenURL(Services &services, const QString &url);

// Shows "... is not a web address and cannot be opened." and answers true for a text that
// is neither a web address nor a mail address.
bool refuseUnlessOpenable(Services &services, const QString &url);

// Offline, asks "Internet is not connected. Proceed anyway?"; true to go on.
bool proceedIfOffline(Services &services);

// Hands a web address (a text without a scheme gets "http://" in front) or a mail address
// as it is to the system's default handler. Any other text (file:, a program's own
// scheme, plain words) is not handed on, so that no item of a list can open a local file
// or start a program through the handler.
void openWithDefaultHandler(Services &services, const QString &url);

} // namespace quorvane
