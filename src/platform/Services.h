#pragma once

namespace quorvane {

class AppPaths;
class ClipboardWatcher;
class Connectivity;
class Dialogs;
class Launcher;
struct BrowserChoice;

// What the operating system provides, handed to every window.
struct Services {
    Dialogs &dialogs;
    Connectivity &connectivity;
    ClipboardWatcher &clipboard;
    const AppPaths &paths;
    Launcher &launcher;
    // Kept by the browser choice window, read by every window that opens a URL.
    BrowserChoice &browserChoice;
};

} // namespace quorvane
