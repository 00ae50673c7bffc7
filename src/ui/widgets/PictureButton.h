#pragma once

#include <QToolButton>

class QHBoxLayout;

namespace quorvane {

// A tool button that shows one of the program's pictures and carries its design name
// as objectName and its long hint as accessible name.
QToolButton *makePictureButton(QWidget *parent, const QString &objectName, const QString &icon,
                               const QString &hint, int size = 40);

// A row of picture buttons on a panel, left to right.
class PictureToolbar {
public:
    explicit PictureToolbar(QWidget *panel, int buttonSize = 40);
    // Adds a button and stores it in `button`.
    void add(QToolButton *&button, const char *name, const char *icon, const QString &hint);
    // Another control between the buttons.
    void addWidget(QWidget *control);
    // Buttons added after this sit at the right edge.
    void addStretch();

private:
    QWidget *m_panel;
    QHBoxLayout *m_layout;
    int m_buttonSize;
};

} // namespace quorvane
