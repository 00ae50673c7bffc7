#pragma once

#include <QStatusBar>
#include <QVector>

class QLabel;

namespace quorvane {

// A status bar of fixed panels; label panels are drawn raised.
class PanelStatusBar : public QStatusBar {
    Q_OBJECT
public:
    struct Panel {
        int width;
        QString text;
        bool raised = false;
    };
    explicit PanelStatusBar(const QVector<Panel> &panels, QWidget *parent = nullptr);

    int panelCount() const { return int(m_panels.size()); }
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);

private:
    void fitPanel(int index);
    QVector<QLabel *> m_panels;
    QVector<int> m_widths;
};

} // namespace quorvane
