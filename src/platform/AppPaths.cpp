#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvane {

AppPaths::AppPaths(const QString &programFolder, const QString &programName)
    : m_folder(QDir::cleanPath(programFolder) + u'/'), m_name(programName),
      m_desktop(m_folder + QStringLiteral("Desktop/"))
{
}

QString AppPaths::programFile() const { return QCoreApplication::applicationFilePath(); }

AppPaths AppPaths::forRunningProgram()
{
    const QString exeFolder = QCoreApplication::applicationDirPath();
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // An installed program's bin folder holds programs, not a user's files, even where
    // the user may write it (a prefix in the home folder, or root).
    const bool ownFolder = QFileInfo(exeFolder).isWritable() && QFileInfo(exeFolder).fileName() != u"bin";
    if (!ownFolder)
        QDir().mkpath(dataFolder);
    AppPaths paths(ownFolder ? exeFolder : dataFolder, name);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    paths.m_desktop = desktop.isEmpty() ? QString() : QDir::cleanPath(desktop) + u'/';
    return paths;
}

} // namespace quorvane
