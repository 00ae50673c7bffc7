#pragma once

#include <QString>

namespace quorvane {

struct Services;

// Opens a URL exactly as stored, with the chosen browser or the system's default
// handler: asks first when offline, and offers the default handler when the chosen
// browser's file or folder has gone. Launch failures are silent.
void OpenURL(Services &services, const QString &url);

// Offline, asks "Internet is not connected. Proceed anyway?"; true to go on.
bool proceedIfOffline(Services &services);

// Hands a web address to the system's default handler. A text without a scheme gets
// "http://" in front, as a probe gives it; a text that is then not an http or https
// address (file:, a program's own scheme) is not handed on, so that no item of a list
// can open a local file or start a program through the handler.
void openWithDefaultHandler(Services &services, const QString &url);

} // namespace quorvane
