#pragma once

#include <QString>

namespace quorvane {

struct Services;

// Opens a URL exactly as stored, with the chosen browser or the system's default
// handler: asks first when offline, and offers the default handler when the chosen
// browser's file or folder has gone. Launch failures are silent.
void OpenURL(Services &services, const QString &url);

} // namespace quorvane
