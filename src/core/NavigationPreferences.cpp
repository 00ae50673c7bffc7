/*
 * Maps each field of NavigationPreferences to one key of the "Navigation" section of a
 * PreferencesFile, reading through its typed readers and writing through its typed writers.
 * PreferencesFile matches section and key names without letter case. On write it replaces an
 * existing line in place and places a new key after the section's last key.
 */
#include "core/NavigationPreferences.h"

#include "core/PreferencesFile.h"

namespace quorvane {

namespace {

const QString kNavigation = QStringLiteral("Navigation");
const QString kRememberBrowser = QStringLiteral("Remember browser choice");
const QString kBrowserInUse = QStringLiteral("Browser in use EXE name");
const QString kRelativeTest = QStringLiteral("Relative Test");
const QString kRelativePath = QStringLiteral("Relative Browser Path");
const QString kRelativeBrowser = QStringLiteral("Relative Browser EXE name");
const QString kTestURL = QStringLiteral("Test URL");

} // namespace

NavigationPreferences NavigationPreferences::read(const PreferencesFile &ini)
{
    // A default-constructed object supplies every fallback, so the defaults are set only by the
    // struct's member initializers; a missing key, or a boolean that is not an integer, keeps that
    // default.
    const NavigationPreferences defaults;
    NavigationPreferences result;
    result.rememberBrowser = ini.readBool(kNavigation, kRememberBrowser, defaults.rememberBrowser);
    result.browserInUse = ini.readString(kNavigation, kBrowserInUse, defaults.browserInUse);
    result.relTest = ini.readBool(kNavigation, kRelativeTest, defaults.relTest);
    result.relPath = ini.readString(kNavigation, kRelativePath, defaults.relPath);
    result.relBrowser = ini.readString(kNavigation, kRelativeBrowser, defaults.relBrowser);
    result.testURL = ini.readString(kNavigation, kTestURL, defaults.testURL);
    return result;
}

// Changes only the lines held in memory; nothing reaches the disk until the caller's
// PreferencesFile::save.
void NavigationPreferences::write(PreferencesFile &ini) const
{
    ini.writeBool(kNavigation, kRememberBrowser, rememberBrowser);
    ini.writeString(kNavigation, kBrowserInUse, browserInUse);
    ini.writeBool(kNavigation, kRelativeTest, relTest);
    ini.writeString(kNavigation, kRelativePath, relPath);
    ini.writeString(kNavigation, kRelativeBrowser, relBrowser);
    ini.writeString(kNavigation, kTestURL, testURL);
}

} // namespace quorvane
