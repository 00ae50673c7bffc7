#pragma once

#include <QString>

namespace quorvane {

// Every file location of the program. The program's folder is the executable's folder
// when it is writable and not an installed program's bin folder, else the per-user data
// folder; tests give a folder of their own.
class AppPaths {
public:
    explicit AppPaths(const QString &programFolder,
                      const QString &programName = QStringLiteral("quorvane"));
    static AppPaths forRunningProgram();

    // Ends with a path delimiter.
    QString programFolder() const { return m_folder; }
    QString defaultListFile() const { return m_folder + m_name + QStringLiteral(".list"); }
    QString preferencesFile() const { return m_folder + m_name + QStringLiteral(".ini"); }
    QString historyFile() const { return m_folder + QStringLiteral("Capture History.csv"); }
    // Held by the copy of the program that runs on this folder.
    QString lockFile() const { return m_folder + m_name + QStringLiteral(".lock"); }
    // The picture that the desktop launcher shows.
    QString iconFile() const { return m_folder + m_name + QStringLiteral(".svg"); }
    // The running program file, full path.
    QString programFile() const;
    // Where the desktop launcher goes; ends with a path delimiter. Tests get
    // "Desktop/" inside their program folder (not created).
    QString desktopFolder() const { return m_desktop; }

private:
    QString m_folder;
    QString m_name;
    QString m_desktop;
};

} // namespace quorvane
