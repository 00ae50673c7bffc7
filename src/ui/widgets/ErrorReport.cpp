/*
 * Wraps QApplication::notify in a try block, so an exception that escapes an event handler is
 * reported and the event counts as unhandled. The report goes to Dialogs once setDialogs has set
 * it, or to standard error before that.
 */
#include "ui/widgets/ErrorReport.h"

#include "platform/Dialogs.h"

#include <cstdio>
#include <exception>

namespace quorvane {

ReportingApplication::ReportingApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        report(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        report(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

void ReportingApplication::report(const QString &text)
{
    if (m_dialogs)
        m_dialogs->message(MessageKind::Error, text, MessageButtons::OK);
    else
        std::fprintf(stderr, "Error: %s\n", qPrintable(text));
}

} // namespace quorvane
