#pragma once

#include "core/NavigationPreferences.h"
#include "platform/Services.h"

#include <QCoroTask>
#include <QWidget>
#include <array>
#include <chrono>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace quorvane {

class Drives;
class TForm4;

// The browser choice window: which program opens URLs, the chosen one or the system's
// default handler. The choice is kept in services.browserChoice for every window that
// opens a URL; the main window writes it to the preferences file.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    // Runs the window's creation sequence, which reads the choice from the preferences
    // file. `mainWindow` is the window it opens centred on.
    TForm3(Services &services, Drives &drives, QWidget *mainWindow = nullptr);
    ~TForm3() override;

    // --- The choice ---
    // True: URLs open with the program Edit1 names; false: with the default handler.
    // The same value as services.browserChoice.RelTest.
    bool &RelTest;
    // The chosen program's folder below the root of its volume, ending in "/" (empty in
    // the root), and its file name; both "System default" without a chosen program.
    QString RelPath = kSystemDefault;
    QString RelBrowser = kSystemDefault;
    // The drive information window that DriveUsage fills; set by the entry.
    TForm4 *Form4 = nullptr;
    // How long DriveUsage waits for the volumes to tell their space.
    std::chrono::milliseconds SpaceQueryLimit = std::chrono::seconds(3);

    void ReadIniFile();
    // cySetBrowser is enabled exactly when a program of the user's choice is in use.
    void EnableButton();
    // Shows in ImageStatus the picture of the kind of drive that holds `path`.
    void ShowDriveType(const QString &path);
    // Lists every volume with its space in the drive information window, then shows it.
    QCoro::Task<> DriveUsage();
    // The choice as the preferences file keeps it.
    NavigationPreferences navigationPreferences() const;
    // The one of the seven drive pictures that ImageStatus shows.
    QLabel *shownDrivePicture() const { return m_shownPicture; }

    void cyBrowserPathOpenClick();
    void cySetBrowserClick();
    void cyResetOptionsClick();
    void cyReloadOptionsClick();
    // Opens the test URL with the current choice, "Set browser" pressed or not.
    void cyAdvSpeedButton1Click();
    void cyAdvSpeedButton7Click();
    void cyDriveInfoClick();
    void cyCloseClick();

    // --- Controls, by design name ---
    QGroupBox *GroupBox1;
    QLabel *LabelEXE, *ImageStatus;
    QLabel *ImageUNK, *ImageNOR, *ImageUSB, *ImageHDD, *ImageREM, *ImageOPT, *ImageRAM;
    QLabel *Label1, *Label2;
    QLineEdit *Edit1, *Edit2;
    QCheckBox *CBRememberBrowser;
    QToolButton *cyBrowserPathOpen, *cyAdvSpeedButton7, *cyAdvSpeedButton1, *cySetBrowser, *cyDriveInfo,
        *cyReloadOptions, *cyResetOptions, *cyClose;
    QLabel *HintPanel;

signals:
    // DriveUsage has filled the drive information window.
    void driveUsageShown();

protected:

private:
    void FormCreate();
    void buildDrivePictures();
    void showPicture(QLabel *picture);

    Services &m_services;
    Drives &m_drives;
    QWidget *m_mainWindow;
    // Indexed by DriveType.
    std::array<QLabel *, 7> m_drivePictures{};
    QLabel *m_shownPicture = nullptr;
    bool m_measuringDrives = false;
};

} // namespace quorvane
