#pragma once

#include <QToolButton>

namespace quorvane {

// A tool button that shows one of the program's pictures and carries its design name
// as objectName and its long hint as accessible name.
QToolButton *makePictureButton(QWidget *parent, const QString &objectName, const QString &icon,
                               const QString &hint, int size = 40);

} // namespace quorvane
