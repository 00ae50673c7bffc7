#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorvane {

// Turns SIGTERM, SIGINT and SIGHUP (what a desktop session or a terminal sends when it
// ends) into a Qt signal, so the program can close its windows and save on the way out.
// One instance per process.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

signals:
    void received();

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace quorvane
