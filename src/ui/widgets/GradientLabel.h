#pragma once

#include <QLabel>

class QTimer;

namespace quorvane {

// A caption painted with a colour gradient that sweeps across it while animated: a sign
// that work goes on.
class GradientLabel : public QLabel {
    Q_OBJECT
public:
    explicit GradientLabel(const QString &text, QWidget *parent = nullptr);

    void start();
    void stop();
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    qreal m_phase = 0;
};

} // namespace quorvane
