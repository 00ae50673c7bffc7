#pragma once

#include <QProcess>
#include <QString>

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

} // namespace quorvane::test
