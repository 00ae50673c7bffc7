#pragma once

#include <QString>

namespace quorvane {

class PreferencesFile;

// The browser test address when the preferences file names none.
inline const QString kBuiltInTestURL = QStringLiteral("https://duckduckgo.com/");
inline const QString kSystemDefault = QStringLiteral("System default");

// The "Navigation" section of the preferences file: the browser choice as the browser
// choice window keeps it. Read by that window, written by the main window's save.
struct NavigationPreferences {
    bool rememberBrowser = false;
    QString browserInUse = kSystemDefault;
    bool relTest = false;
    QString relPath = kSystemDefault;
    QString relBrowser = kSystemDefault;
    QString testURL = kBuiltInTestURL;

    bool operator==(const NavigationPreferences &) const = default;

    // Missing keys give the values above.
    static NavigationPreferences read(const PreferencesFile &ini);
    // In the file's order of keys.
    void write(PreferencesFile &ini) const;
};

} // namespace quorvane
