#include "platform/linux/QtLauncher.h"

#include <QDesktopServices>
#include <QProcess>

namespace quorvane {

bool QtLauncher::openWithDefault(const QUrl &address)
{
    return QDesktopServices::openUrl(address);
}

bool QtLauncher::startProgram(const QString &program, const QString &argument)
{
    return QProcess::startDetached(program, argument.isEmpty() ? QStringList() : QStringList{argument});
}

} // namespace quorvane
