// The preferences file: saved unchanged it keeps every line as it was; every value
// written reads back as written, and a file the program saved reads back as it was.
#include "core/MainPreferences.h"
#include "core/NavigationPreferences.h"
#include "core/PreferencesFile.h"
#include "core/TextDecoding.h"

#include "FuzzSupport.h"

#include <climits>

using namespace quorvane;
using namespace quorvane::fuzz;

namespace {

// Passed unchanged to every read, so values read from the input and from each saved copy come from
// the same fallbacks and can be compared.
const WindowPlacement kPlacement{10, 20, 300, 400};
const WindowPlacement kBrowserPlacement{50, 60, 700, 800};

// Defaulted equality compares both groups member by member, so one comparison covers every value
// read.
struct Values {
    MainPreferences main;
    NavigationPreferences navigation;
    bool operator==(const Values &) const = default;
};

// A fresh PreferencesFile on the path, so the check sees what the saved bytes give rather than the
// state held in the caller's file object.
Values readValues(const QString &path)
{
    PreferencesFile ini(path);
    require(ini.load() == PreferencesFile::Status::Loaded, "a file the program saved is read back");
    return {MainPreferences::read(ini, kPlacement, kBrowserPlacement), NavigationPreferences::read(ini)};
}

// XOR with 1 flips the lowest bit, so each field differs from before: top 10 becomes 11, and 11
// becomes 10.
WindowPlacement other(const WindowPlacement &p) { return {p.top ^ 1, p.left ^ 1, p.width ^ 1, p.height ^ 1}; }

// Every value changed, so that each key is written anew.
Values changed(const Values &v)
{
    Values c = v;
    MainPreferences &m = c.main;
    for (bool *flag : {&m.monitorClipboard, &m.validateWhenSaving, &m.validateCheckedWhenSaving, &m.deleteInvalid,
                       &m.validateClipboard, &m.saveOptionsOnExit, &m.loadDefaultList, &m.minimiseToTray,
                       &m.showBalloon, &m.startMinimised, &m.exitToTray, &m.saveHistoryOnExit,
                       &m.loadHistoryAtStart, &c.navigation.rememberBrowser, &c.navigation.relTest})
        *flag = !*flag;
    // For example 0 becomes 1 and 3 becomes 2, always a different choice.
    m.doubleClickChoice ^= 1;
    m.themeChoice ^= 1;
    m.placement = other(m.placement);
    m.browserPlacement = other(m.browserPlacement);
    // Appending a character makes each text differ from before, the empty one too.
    for (QString *text : {&m.homePage, &c.navigation.browserInUse, &c.navigation.relPath, &c.navigation.relBrowser,
                          &c.navigation.testURL})
        text->append(u'x');
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = scratchFile("Quorvane.ini");
    const QByteArrayView bytes = input(data, size);
    writeFile(path, bytes);
    PreferencesFile ini(path);
    // A file the loader refuses gives nothing to save or compare.
    if (ini.load() != PreferencesFile::Status::Loaded)
        return 0;
    const Values values{MainPreferences::read(ini, kPlacement, kBrowserPlacement), NavigationPreferences::read(ini)};

    require(ini.save(), "a file read is saved");
    const QString text = decodeTextFile(bytes);
    // Expected: the input decoded as a text file, written back as UTF-8 with the UTF-8 mark only
    // when needsUtf8Mark asks for one.
    requireSame(readFile(path), (needsUtf8Mark(text) ? kUtf8Mark.toByteArray() : QByteArray()) + text.toUtf8(),
                "saved unchanged, every line stays as it was");
    require(readValues(path) == values, "saved unchanged, every value reads back as it was");

    // The same values written over the file's own change nothing a reader sees.
    values.main.write(ini);
    values.navigation.write(ini);
    require(ini.save(), "a file written over is saved");
    require(readValues(path) == values, "values written over themselves read back as they were");

    // Written over the same object, which still holds the input's other lines.
    const Values next = changed(values);
    next.main.write(ini);
    next.navigation.write(ini);
    require(ini.save(), "a file with new values is saved");
    // Kept to compare with a second save made from a fresh load of this output.
    const QByteArray saved = readFile(path);
    require(readValues(path) == next, "every value written reads back as written");
    PreferencesFile reread(path);
    require(reread.load() == PreferencesFile::Status::Loaded && reread.save(), "a saved file is saved again");
    requireSame(readFile(path), saved, "a file the program saved is saved again as the same bytes");
    return 0;
}
