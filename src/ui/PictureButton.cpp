/*
 * Creates a flat, square tool button of a fixed size, with its icon loaded from the program's
 * resources by name and drawn 8 pixels smaller, so 32 for the default 40.
 */
#include "ui/PictureButton.h"

#include "ui/Hints.h"

#include <QIcon>

namespace quorvane {

QToolButton *makePictureButton(QWidget *parent, const QString &objectName, const QString &icon,
                               const QString &hint, int size)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
    button->setIconSize(QSize(size - 8, size - 8));
    button->setFixedSize(size, size);
    button->setAutoRaise(true);
    setHint(button, hint);
    button->setAccessibleName(longHint(hint));
    return button;
}

} // namespace quorvane
