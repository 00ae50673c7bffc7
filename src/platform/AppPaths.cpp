#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvane {

AppPaths::AppPaths(const QString &programFolder, const QString &programName)
    : m_folder(QDir::cleanPath(programFolder) + u'/'), m_name(programName)
{
}

AppPaths AppPaths::forRunningProgram()
{
    const QString exeFolder = QCoreApplication::applicationDirPath();
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (QFileInfo(exeFolder).isWritable())
        return AppPaths(exeFolder, name);
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataFolder);
    return AppPaths(dataFolder, name);
}

} // namespace quorvane
