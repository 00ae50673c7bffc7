#pragma once

#include "AtSpi.h"

#include <QProcess>
#include <QString>
#include <QTest>

namespace quorvane::test {

// The end-to-end tests run the real program on a real X display, on a machine that may
// be busy: every wait is for a state, and its limit is generous, since a passing test
// waits only as long as the state takes.
inline constexpr int kStateWait = 120000;

// Waits until a visible window of that exact title is shown.
inline bool windowShown(const QString &title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                             QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                             u'^' + title + u'$'});
    return search.waitForFinished(kStateWait) && search.exitCode() == 0;
}

// Presses the main window's browser button of the program `pid`, as a screen reader
// would, and waits for the browser window.
inline bool openTheBrowser(const AtSpi &a11y, qint64 pid)
{
    std::optional<AtSpi::Object> button;
    return QTest::qWaitFor(
               [&] {
                   return bool(button = a11y.find(
                                   pid, QStringLiteral("Integrated Web Browser, permits to grab all URL from one URL address")));
               },
               kStateWait)
        && a11y.press(*button) && windowShown(QStringLiteral("Quorvane integrated browser"));
}

} // namespace quorvane::test
