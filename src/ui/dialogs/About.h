#pragma once

#include "core/MakerSite.h"
#include "platform/Services.h"

#include <QLocale>
#include <QWidget>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QTimer;
class QToolButton;

namespace quorvane {

class SystemInfo;
class TForm6;

// The About box: name, version, edition, the memory the program uses, the licence, and
// the ways to reach the author, the home page and the update window.
class TAboutBox : public QWidget {
    Q_OBJECT
public:
    TAboutBox(Services &services, SystemInfo &system, const MakerSite &site = kMakerSite, QWidget *parent = nullptr);
    ~TAboutBox() override;

    static inline const QString VersionPrefix = QStringLiteral("Version ");
    static inline const QString Edition = QStringLiteral("64bits Edition");
    static inline const QString MemoryAtCreation = QStringLiteral("Total memory used: ");
    static inline const QString MemoryOnTick = QStringLiteral("Total software memory used: ");

    // `prefix`, the figure in kilobytes with the locale's separators and at most one
    // decimal digit, then " KB".
    static QString memoryLine(const QString &prefix, std::optional<quint64> bytes,
                              const QLocale &locale = QLocale());

    // The update window, shown by cyAdvSpeedButton2; set by the entry once it exists.
    TForm6 *Form6 = nullptr;

    void Timer1Timer();
    void cyEmailAuthorClick();
    void cyAdvSpeedButton1Click();
    void cyAdvSpeedButton2Click();
    void cyCloseClick();

    // --- Controls, by design name ---
    QWidget *Panel1;
    QLabel *ProgramIcon, *ProductName, *Version, *Label1, *Label2, *Image1, *Copyright;
    QPlainTextEdit *Memo1;
    QToolButton *cyEmailAuthor, *cyAdvSpeedButton1, *cyAdvSpeedButton2, *cyClose;
    QLabel *HintPanel;
    QTimer *Timer1;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void FormCreate();

    Services &m_services;
    SystemInfo &m_system;
    const MakerSite m_site;
};

} // namespace quorvane
