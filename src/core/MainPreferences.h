#pragma once

#include <QString>

namespace quorvane {

class PreferencesFile;

// The integrated browser's home page when the preferences file names none.
inline const QString kBuiltInHomePage = QStringLiteral("https://duckduckgo.com/");

// A window's bounds, as its section of the preferences file keeps them.
struct WindowPlacement {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowPlacement &) const = default;
};

// The main window's sections of the preferences file. The values below are the factory
// values: what a missing key reads as and what the options page's reset gives.
struct MainPreferences {
    bool monitorClipboard = true;
    int doubleClickChoice = 0;
    bool validateWhenSaving = false;
    bool validateCheckedWhenSaving = false;
    bool deleteInvalid = false;
    bool validateClipboard = true;
    bool saveOptionsOnExit = false;
    int themeChoice = 0;
    bool loadDefaultList = true;
    // No factory value: a window stays where it is.
    WindowPlacement placement;
    bool minimiseToTray = false;
    bool showBalloon = true;
    bool startMinimised = false;
    bool exitToTray = false;
    // Written by the main window, read by the integrated browser window.
    WindowPlacement browserPlacement;
    QString homePage = kBuiltInHomePage;
    bool saveHistoryOnExit = false;
    bool loadHistoryAtStart = false;

    bool operator==(const MainPreferences &) const = default;

    // Missing keys give the values above; a missing placement key gives its value in the
    // bounds passed.
    static MainPreferences read(const PreferencesFile &ini, const WindowPlacement &placement,
                                const WindowPlacement &browserPlacement);
    static WindowPlacement readBrowserPlacement(const PreferencesFile &ini, const WindowPlacement &fallback);
    // In the file's order of keys.
    void write(PreferencesFile &ini) const;
};

} // namespace quorvane
