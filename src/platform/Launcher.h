#pragma once

#include <QString>
#include <QUrl>

namespace quorvane {

// Starts what opens an address. Nothing else in the program starts processes.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Opens a web address, a mail address or a file with the system's default handler.
    // False when no handler could be started.
    virtual bool openWithDefault(const QUrl &address) = 0;
    // Starts the program with the text as its one argument (none for an empty text),
    // never through a shell, so no text of a URL can become a command. False when it
    // could not be started.
    virtual bool startProgram(const QString &program, const QString &argument) = 0;
};

// The program that opens URLs, as the browser choice window keeps it.
struct BrowserChoice {
    // True when a program of the user's choice is in use, false for the system default.
    bool RelTest = false;
    // Full path of the chosen program; meaningful only when RelTest is true.
    QString browserPath;
};

} // namespace quorvane
