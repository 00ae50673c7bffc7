/*
 * Checks the two centring helpers. centreOnFirstShow centres a window on its owner, or on the
 * primary screen's available area when it has none, at the first showing only, and leaves the
 * window where it is if the owner is gone by then. centreOn places a window in a given area but
 * keeps its top-left corner inside the area when the window is larger.
 */
#include "ui/widgets/Centring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <memory>

#include "TestMain.h"

namespace test_centring {

using namespace quorvane;

class TestCentring : public QObject {
    Q_OBJECT

    static QRect desktop() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    // Centred once; where the user puts the window afterwards stays across showings.
    void theFirstShowingCentresOnTheDesktop()
    {
        QWidget window;
        window.resize(300, 200);
        window.move(5, 5);
        centreOnFirstShow(window);
        window.show();
        // The centres of the frames are compared, so the title bar counts.
        QCOMPARE(window.frameGeometry().center(), desktop().center());
        window.move(20, 30);
        window.hide();
        window.show();
        QCOMPARE(window.pos(), QPoint(20, 30));
    }

    void theFirstShowingCentresOnTheOwnerWhileItIsThere()
    {
        auto owner = std::make_unique<QWidget>();
        owner->setGeometry(100, 100, 600, 400);
        QWidget window;
        window.resize(200, 100);
        window.move(5, 5);
        centreOnFirstShow(window, owner.get());
        window.show();
        QCOMPARE(window.frameGeometry().center(), owner->frameGeometry().center());

        QWidget orphan;
        orphan.move(5, 5);
        centreOnFirstShow(orphan, owner.get());
        // The owner is destroyed before the first showing, so the window keeps its own position.
        owner.reset();
        orphan.show();
        QCOMPARE(orphan.pos(), QPoint(5, 5));
    }

    // A window larger than the area keeps its title bar on the desktop.
    void aLargeWindowKeepsItsTopLeftOnTheDesktop()
    {
        QWidget window;
        window.resize(desktop().width() + 200, desktop().height() + 100);
        centreOn(window, desktop());
        QCOMPARE(window.pos(), desktop().topLeft());
        // Even in a 40 × 30 area, the larger window goes to the area's top-left.
        centreOn(window, QRect(desktop().topLeft(), QSize(40, 30)));
        QCOMPARE(window.pos(), desktop().topLeft());
    }
};

QUORVANE_TEST_MAIN(TestCentring)

} // namespace test_centring

#include "test_centring.moc"
