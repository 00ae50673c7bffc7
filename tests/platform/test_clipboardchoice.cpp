// Which watcher each desktop gets, and the platform Qt starts on for it.
#include "platform/linux/ClipboardChoice.h"

#include <QTest>

#include "TestMain.h"

namespace test_clipboardchoice {

using namespace quorvane;

// Each row is a Desktop of four flags, checked against the two choice functions.
class TestClipboardChoice : public QObject {
    Q_OBJECT
private slots:
    void choosesByDesktop_data()
    {
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<bool>("dataControl");
        QTest::addColumn<bool>("x11");
        QTest::addColumn<bool>("platformChosen");
        // The platform Qt is started on, and the one it then runs on.
        QTest::addColumn<QByteArray>("startOn");
        QTest::addColumn<QString>("runsOn");
        QTest::addColumn<ClipboardAccess>("access");

        const QString wayland = QStringLiteral("wayland");
        const QString xcb = QStringLiteral("xcb");
        // sway, Hyprland, KDE Plasma: also when Qt draws through XWayland.
        QTest::newRow("data-control") << true << true << true << false << QByteArray() << wayland
                                      << ClipboardAccess::DataControl;
        QTest::newRow("data-control, Qt on XWayland")
            << true << true << true << true << QByteArray() << xcb << ClipboardAccess::DataControl;
        // GNOME: X11 sees what reaches the X clipboard.
        QTest::newRow("no data-control, XWayland") << true << false << true << false << QByteArrayLiteral("xcb")
                                                   << xcb << ClipboardAccess::X11;
        // Once a platform has been chosen it is not overridden; running on wayland without
        // data-control, the clipboard is read only while active.
        QTest::newRow("no data-control, platform chosen") << true << false << true << true << QByteArray()
                                                          << wayland << ClipboardAccess::WhileActive;
        QTest::newRow("no data-control, no XWayland") << true << false << false << false << QByteArray()
                                                      << wayland << ClipboardAccess::WhileActive;
        QTest::newRow("X11 session") << false << false << true << false << QByteArray() << xcb
                                     << ClipboardAccess::X11;
    }
    void choosesByDesktop()
    {
        QFETCH(bool, wayland);
        QFETCH(bool, dataControl);
        QFETCH(bool, x11);
        QFETCH(bool, platformChosen);
        QFETCH(QByteArray, startOn);
        QFETCH(QString, runsOn);
        QFETCH(ClipboardAccess, access);
        // Aggregate initialisation in field order: wayland, dataControl, x11, platformChosen.
        const Desktop desktop{wayland, dataControl, x11, platformChosen};
        QCOMPARE(qtPlatformFor(desktop), startOn);
        QCOMPARE(clipboardAccessFor(desktop, runsOn), access);
    }
};

// No QApplication is created; both functions are checked on plain values.
QUORVANE_TEST_APPLESS_MAIN(TestClipboardChoice)

} // namespace test_clipboardchoice

#include "test_clipboardchoice.moc"
