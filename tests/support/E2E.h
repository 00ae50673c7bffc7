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

// Waits until a visible window of that exact title is shown. A search can fail when a
// window goes away while it looks: it is asked again.
inline bool windowShown(const QString &title)
{
    return QTest::qWaitFor(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                     QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                     u'^' + title + u'$'});
            return search.waitForFinished(kStateWait) && search.exitStatus() == QProcess::NormalExit
                && search.exitCode() == 0;
        },
        kStateWait);
}

// Presses the main window's browser button of the program `pid`, as a screen reader
// would, and waits for the browser window.
// A button that is not ready yet refuses the press: it is found and pressed again (a
// second press shows the same window).
inline bool openTheBrowser(const AtSpi &a11y, qint64 pid)
{
    return QTest::qWaitFor(
               [&] {
                   const auto button = a11y.find(
                       pid, QStringLiteral("Integrated Web Browser, permits to grab all URL from one URL address"));
                   return button && a11y.press(*button);
               },
               kStateWait)
        && windowShown(QStringLiteral("Quorvane integrated browser"));
}

} // namespace quorvane::test
