#pragma once

#include <QApplication>

namespace quorvane {

class Dialogs;

// The application: an error that escapes an event handler is shown in an error box and
// the program keeps running, as a desktop program's default error report does.
class ReportingApplication : public QApplication {
    Q_OBJECT
public:
    ReportingApplication(int &argc, char **argv);
    // Where the box is shown; until then the error goes to standard error.
    void setDialogs(Dialogs *dialogs) { m_dialogs = dialogs; }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    void report(const QString &text);
    Dialogs *m_dialogs = nullptr;
};

} // namespace quorvane
