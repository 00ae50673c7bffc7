#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// Measures the longest time the event loop went without running a 5 ms timer.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_clock.start();
        m_timer.start();
    }
    double longestMs() const { return double(m_longest); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};
