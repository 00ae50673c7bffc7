/*
 * Checks QtDialogs::message against a real QMessageBox, telling the title-bar close apart from
 * Escape and the No button. answerBox starts a 10 ms timer and then blocks in message(); the box's
 * own modal event loop delivers the timer, so the lambda finds the box and acts on it while
 * message() is still waiting. Each data row pairs a button set and an action with the Answer
 * expected, sent through QTest as ints.
 */
#include "platform/linux/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

#include "TestMain.h"

namespace test_qtdialogs {

using namespace quorvane;

namespace {

// Does `act` to the box once it is up, and gives the box's answer.
Answer answerBox(MessageButtons buttons, const std::function<void(QWidget *)> &act)
{
    QtDialogs dialogs;
    QTimer poll;
    // The captures are by reference, which holds because message() does not return until the box
    // is gone.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            // The timer stops before acting, so a box is acted on only once even if more ticks
            // arrive while it closes.
            poll.stop();
            act(box);
        }
    });
    poll.start(10);
    return dialogs.message(MessageKind::Information, QStringLiteral("Continue?"), buttons);
}

} // namespace

class TestQtDialogs : public QObject {
    Q_OBJECT
private slots:
    // Closing a box is not answering No: a search goes on when its question is closed.
    void theCloseBoxIsToldApartFromNo_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        const int yesNo = int(MessageButtons::YesNo);
        QTest::newRow("close box") << yesNo << "close" << int(Answer::Closed);
        // Escape on Yes/No reads as No, while on Yes/No/Abort it reads as Abort, as the row below
        // checks.
        QTest::newRow("escape") << yesNo << "escape" << int(Answer::No);
        QTest::newRow("no") << yesNo << "no" << int(Answer::No);
        QTest::newRow("yes") << yesNo << "yes" << int(Answer::Yes);
        QTest::newRow("close box, three-way") << int(MessageButtons::YesNoAbort) << "close" << int(Answer::Closed);
        QTest::newRow("escape, three-way") << int(MessageButtons::YesNoAbort) << "escape" << int(Answer::Abort);
    }
    void theCloseBoxIsToldApartFromNo()
    {
        QFETCH(int, buttons);
        QFETCH(QString, action);
        QFETCH(int, answer);
        // The action is captured by value; the widget is cast to QMessageBox because
        // activeModalWidget gives a plain QWidget.
        const Answer given = answerBox(MessageButtons(buttons), [action](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (action == u"close")
                box->close();
            else if (action == u"escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(action == u"yes" ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        // Both sides are compared as ints, as the data table stores them.
        QCOMPARE(int(given), answer);
    }
};

QUORVANE_TEST_MAIN(TestQtDialogs)

} // namespace test_qtdialogs

#include "test_qtdialogs.moc"
