/*
 * Builds square auto-raise tool buttons that load an SVG from the resources under :/icons/ and
 * carry a hint. PictureToolbar puts a horizontal layout on a panel and adds such buttons, other
 * controls and stretches, left to right in call order.
 */
#include "ui/widgets/PictureButton.h"

#include "ui/widgets/Hints.h"

#include <QHBoxLayout>
#include <QIcon>

namespace quorvane {

QToolButton *makePictureButton(QWidget *parent, const QString &objectName, const QString &icon,
                               const QString &hint, int size)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
    // The icon keeps a 4-pixel border on each side: a 40-pixel button gets a 32-pixel icon.
    button->setIconSize(QSize(size - 8, size - 8));
    button->setFixedSize(size, size);
    button->setAutoRaise(true);
    setHint(button, hint);
    // setHint already gave the long hint as the accessible description; it becomes the accessible
    // name as well.
    button->setAccessibleName(longHint(hint));
    return button;
}

PictureToolbar::PictureToolbar(QWidget *panel, int buttonSize)
    : m_panel(panel), m_layout(new QHBoxLayout(panel)), m_buttonSize(buttonSize)
{
    m_layout->setContentsMargins(4, 2, 4, 2);
    m_layout->setSpacing(2);
}

// The new button is written through the reference, so the caller's own pointer member is set in
// the same call.
void PictureToolbar::add(QToolButton *&button, const char *name, const char *icon, const QString &hint)
{
    button = makePictureButton(m_panel, QString::fromLatin1(name), QString::fromLatin1(icon), hint,
                               m_buttonSize);
    m_layout->addWidget(button);
}

void PictureToolbar::addWidget(QWidget *control) { m_layout->addWidget(control); }

void PictureToolbar::addStretch() { m_layout->addStretch(1); }

} // namespace quorvane
