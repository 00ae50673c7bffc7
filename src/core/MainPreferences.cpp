/*
 * Reads and writes the main window's preferences through one table that pairs each field with its
 * section and key. read and write both walk that table in order and use std::visit on the field's
 * member pointer to pick the typed call, so a new preference needs only a new entry. A placement
 * takes a whole section, written as four int keys. read starts from factory values and the passed
 * bounds, so every missing key keeps the value it would replace.
 */
#include "core/MainPreferences.h"

#include "core/PreferencesFile.h"

#include <type_traits>
#include <variant>
#include <vector>

namespace quorvane {

namespace {

// Named once because the table and readBrowserPlacement must read the same section.
const QString kBrowserPlacement = QStringLiteral("WB Placement");
// The four keys of every placement section, in written order.
const QString kTop = QStringLiteral("Top");
const QString kLeft = QStringLiteral("Left");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

using Field = std::variant<bool MainPreferences::*, int MainPreferences::*, QString MainPreferences::*,
                           WindowPlacement MainPreferences::*>;

struct Key {
    QString section;
    // Empty for a placement, which takes its four keys.
    QString key;
    // A member pointer whose type picks the read or write call and the value's fallback.
    Field field;
};

// Every key, in the order a save writes them (a new key goes to the end of its section,
// a new section to the end of the file).
const std::vector<Key> &keys()
{
    using P = MainPreferences;
    // Built on the first call and kept for the rest of the run.
    static const std::vector<Key> table{
        {QStringLiteral("Clipboard"), QStringLiteral("Monitor Clipboard for URL"), &P::monitorClipboard},
        {QStringLiteral("Clipboard"), QStringLiteral("Clipboard capture URL and Valid List"), &P::doubleClickChoice},
        {QStringLiteral("On line"), QStringLiteral("Validate URL when saving"), &P::validateWhenSaving},
        {QStringLiteral("On line"), QStringLiteral("Validate checked URL list when saving"), &P::validateCheckedWhenSaving},
        {QStringLiteral("On line"), QStringLiteral("Delete invalid URL instead of report"), &P::deleteInvalid},
        {QStringLiteral("On line"), QStringLiteral("Validate Clipboard URL"), &P::validateClipboard},
        {QStringLiteral("Options settings"), QStringLiteral("Save options on exiting the software"), &P::saveOptionsOnExit},
        {QStringLiteral("Skin theme"), QStringLiteral("Skin theme choice"), &P::themeChoice},
        {QStringLiteral("Startup"), QStringLiteral("Load default URL list"), &P::loadDefaultList},
        {QStringLiteral("Placement"), {}, &P::placement},
        {QStringLiteral("Window Minimize"), QStringLiteral("System Tray"), &P::minimiseToTray},
        {QStringLiteral("Context Menu Pop"), QStringLiteral("Show captured URL in a balloon"), &P::showBalloon},
        {QStringLiteral("Context Menu Pop"), QStringLiteral("Start application minimised"), &P::startMinimised},
        {QStringLiteral("Context Menu Pop"), QStringLiteral("Exit application to tray"), &P::exitToTray},
        {kBrowserPlacement, {}, &P::browserPlacement},
        {QStringLiteral("WB Navigation"), QStringLiteral("Home page"), &P::homePage},
        {QStringLiteral("Captured History"), QStringLiteral("Save on exiting the software"), &P::saveHistoryOnExit},
        {QStringLiteral("Captured History"), QStringLiteral("Load at startup"), &P::loadHistoryAtStart},
    };
    return table;
}

// Each key falls back on its own: a section missing only Width keeps the fallback's width and
// reads the other three.
WindowPlacement readPlacement(const PreferencesFile &ini, const QString &section, const WindowPlacement &fallback)
{
    return {ini.readInt(section, kTop, fallback.top), ini.readInt(section, kLeft, fallback.left),
            ini.readInt(section, kWidth, fallback.width), ini.readInt(section, kHeight, fallback.height)};
}

} // namespace

MainPreferences MainPreferences::read(const PreferencesFile &ini, const WindowPlacement &placement,
                                      const WindowPlacement &browserPlacement)
{
    MainPreferences result;
    // Set before the loop because the placement entries read these as fallbacks; the other fields
    // start at their factory values.
    result.placement = placement;
    result.browserPlacement = browserPlacement;
    // Each key falls back on the value it replaces.
    for (const Key &key : keys()) {
        std::visit([&](auto field) {
            // A reference into result, so the current value is the fallback and the read result
            // replaces it.
            auto &value = result.*field;
            using Value = std::remove_cvref_t<decltype(value)>;
            // if constexpr compiles one branch per variant alternative; the last one can only be
            // WindowPlacement.
            if constexpr (std::is_same_v<Value, bool>)
                value = ini.readBool(key.section, key.key, value);
            else if constexpr (std::is_same_v<Value, int>)
                value = ini.readInt(key.section, key.key, value);
            else if constexpr (std::is_same_v<Value, QString>)
                value = ini.readString(key.section, key.key, value);
            else
                value = readPlacement(ini, key.section, value);
        }, key.field);
    }
    return result;
}

// Reads only the browser window's section, with each missing key falling back on `fallback`.
WindowPlacement MainPreferences::readBrowserPlacement(const PreferencesFile &ini, const WindowPlacement &fallback)
{
    return readPlacement(ini, kBrowserPlacement, fallback);
}

void MainPreferences::write(PreferencesFile &ini) const
{
    for (const Key &key : keys()) {
        std::visit([&](auto field) {
            const auto &value = this->*field;
            using Value = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, bool>) {
                ini.writeBool(key.section, key.key, value);
            } else if constexpr (std::is_same_v<Value, int>) {
                ini.writeInt(key.section, key.key, value);
            } else if constexpr (std::is_same_v<Value, QString>) {
                ini.writeString(key.section, key.key, value);
            } else {
                // A placement entry's empty key is unused: the section gets Top, Left, Width and
                // Height.
                ini.writeInt(key.section, kTop, value.top);
                ini.writeInt(key.section, kLeft, value.left);
                ini.writeInt(key.section, kWidth, value.width);
                ini.writeInt(key.section, kHeight, value.height);
            }
        }, key.field);
    }
}

} // namespace quorvane
