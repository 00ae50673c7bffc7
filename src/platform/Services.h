#pragma once

namespace quorvane {

class AppPaths;
class ClipboardWatcher;
class Connectivity;
class Dialogs;

// What the operating system provides, handed to every window.
struct Services {
    Dialogs &dialogs;
    Connectivity &connectivity;
    ClipboardWatcher &clipboard;
    const AppPaths &paths;
};

} // namespace quorvane
