// An error that escapes an event handler is shown, and the program goes on.
#include "ui/widgets/ErrorReport.h"

#include "FakeDialogs.h"
#include "TestMain.h"

#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace test_error_report {

using namespace quorvane;
using namespace quorvane::test;

class TestErrorReport : public QObject {
    Q_OBJECT
private slots:
    void anEscapedErrorIsShownAndTheProgramGoesOn()
    {
        FakeDialogs dialogs;
        static_cast<ReportingApplication *>(qApp)->setDialogs(&dialogs);
        QTimer::singleShot(0, [] { throw std::runtime_error("Disk not ready."); });
        QTRY_COMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].kind, MessageKind::Error);
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("Disk not ready."));
        QCOMPARE(dialogs.messages[0].buttons, MessageButtons::OK);

        bool stillRunning = false;
        QTimer::singleShot(0, [&stillRunning] { stillRunning = true; });
        QTRY_VERIFY(stillRunning);
        static_cast<ReportingApplication *>(qApp)->setDialogs(nullptr);
    }
};

// The program's own application class is what reports the escaped error.
QUORVANE_TEST_MAIN_WITH(TestErrorReport, ReportingApplication)

} // namespace test_error_report

#include "test_error_report.moc"
