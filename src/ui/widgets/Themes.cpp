#include "ui/widgets/Themes.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>
#include <array>
#include <cmath>

namespace quorvane {

namespace {

struct ThemeColours {
    const char *window, *windowText, *base, *alternateBase, *text, *button, *buttonText,
        *highlight, *highlightedText, *toolTipBase, *toolTipText, *link, *disabledText;
    // The outline of check boxes and radio buttons, and the frame of keyboard focus:
    // at least 3:1 against the window and the fields they are drawn on.
    const char *indicatorOutline, *focusFrame;
};

// Every text colour keeps a contrast of at least 4.5:1 on the backgrounds it is drawn on;
// disabled text stays visibly fainter.
constexpr std::array<ThemeColours, 6> kThemes{{
    // Antartica: ice blue.
    {"#e4eef6", "#0e2a42", "#ffffff", "#eef5fb", "#0c2236", "#d3e3f0", "#0e2a42",
     "#2a6496", "#ffffff", "#f4f9fd", "#0e2a42", "#1a5a96", "#7b8fa0", "#5a7287", "#1f5f99"},
    // Classic Interface: the grey of the old desktops.
    {"#d4d0c8", "#000000", "#ffffff", "#f2f1ee", "#000000", "#d4d0c8", "#000000",
     "#0a246a", "#ffffff", "#ffffe1", "#000000", "#0000cc", "#808080", "#6e6a62", "#0a246a"},
    // Dark Knight: charcoal. On the dark themes, fields and boxes are lighter than the
    // window so that the frames Fusion draws a shade darker than the window stay visible.
    {"#2d2d30", "#e8e8e8", "#3c3c42", "#44444b", "#f0f0f0", "#46464d", "#f0f0f0",
     "#2f65b5", "#ffffff", "#46464d", "#f0f0f0", "#8cc0ff", "#85858c", "#a0a0a8", "#79aef5"},
    // Dark Water: graphite with aqua.
    {"#32383f", "#e6ebef", "#434b54", "#4a535d", "#eef2f5", "#4f5862", "#f2f5f7",
     "#52c0e4", "#0a1a22", "#434b54", "#eef2f5", "#8ad8f3", "#8e99a3", "#a3adb7", "#52c0e4"},
    // Night Erruption: graphite with ruby.
    {"#322b2c", "#f1e7e7", "#463c3e", "#4e4345", "#f6eeee", "#54484a", "#f6eeee",
     "#b01e3a", "#ffffff", "#463c3e", "#f6eeee", "#ff9caa", "#9a8c8e", "#b3a2a4", "#ff8a9c"},
    // Under the stars: night blue with cyan.
    {"#0d1726", "#d6f1fc", "#1a2a40", "#20324c", "#def4fd", "#22354f", "#e0f6ff",
     "#00b4d0", "#00161d", "#22354f", "#e0f6ff", "#6fe1f7", "#74889c", "#7f9bb8", "#00b4d0"},
}};

int g_current = -1;

// Fusion with the theme's own outline for the parts of a control that show its state:
// Fusion derives them from the window colour, which leaves them nearly invisible on the
// dark themes.
class ThemeStyle : public QProxyStyle {
public:
    ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (g_current < 0)
            return;
        const ThemeColours &theme = kThemes[std::size_t(g_current)];
        const bool keyboardFocus = (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
        const QColor pen(QString::fromLatin1(keyboardFocus ? theme.focusFrame : theme.indicatorOutline));
        // Drawn over Fusion's own line, in the same place.
        switch (element) {
        case PE_IndicatorCheckBox:
            stroke(painter, pen, [&](QPainter &p) { p.drawRect(option->rect.adjusted(0, 0, -1, -1)); });
            break;
        case PE_IndicatorRadioButton:
            // Fusion's ring falls between pixels, which halves the contrast of a thin line:
            // this one is wide enough to cover them.
            stroke(painter, QPen(pen, 2), [&](QPainter &p) {
                const int width = option->rect.width();
                const qreal radius = (width + (width + 1) % 2) / 2.0 - 1.5;
                p.drawEllipse(QPointF(option->rect.center() + QPoint(1, 1)), radius, radius);
            });
            break;
        case PE_FrameFocusRect:
            if (option->state & State_KeyboardFocusChange)
                stroke(painter, QColor(QString::fromLatin1(theme.focusFrame)),
                       [&](QPainter &p) { p.drawRoundedRect(option->rect.adjusted(0, 0, -1, -1), 1, 1); });
            break;
        default:
            break;
        }
    }

private:
    template <typename Draw>
    static void stroke(QPainter *painter, const QPen &pen, Draw draw)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->translate(0.5, 0.5);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        draw(*painter);
        painter->restore();
    }
};

QPalette makePalette(const ThemeColours &c)
{
    const QColor button(QString::fromLatin1(c.button));
    const QColor window(QString::fromLatin1(c.window));
    // Derives the bevel shades (light, mid, dark, shadow) from the button colour.
    QPalette p(button, window);
    auto set = [&p](QPalette::ColorRole role, const char *colour) {
        p.setColor(role, QColor(QString::fromLatin1(colour)));
    };
    set(QPalette::Window, c.window);
    set(QPalette::WindowText, c.windowText);
    set(QPalette::Base, c.base);
    set(QPalette::AlternateBase, c.alternateBase);
    set(QPalette::Text, c.text);
    set(QPalette::Button, c.button);
    set(QPalette::ButtonText, c.buttonText);
    set(QPalette::Highlight, c.highlight);
    set(QPalette::HighlightedText, c.highlightedText);
    set(QPalette::ToolTipBase, c.toolTipBase);
    set(QPalette::ToolTipText, c.toolTipText);
    set(QPalette::Link, c.link);
    set(QPalette::LinkVisited, c.link);
    set(QPalette::BrightText, c.highlightedText);
    set(QPalette::PlaceholderText, c.disabledText);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(QString::fromLatin1(c.disabledText)));
    p.setColor(QPalette::Disabled, QPalette::Highlight, p.color(QPalette::Mid));
    return p;
}

double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

const QStringList &themeNames()
{
    static const QStringList names{QStringLiteral("Antartica"),       QStringLiteral("Classic Interface"),
                                   QStringLiteral("Dark Knight"),     QStringLiteral("Dark Water"),
                                   QStringLiteral("Night Erruption"), QStringLiteral("Under the stars")};
    return names;
}

int themeCount() { return int(kThemes.size()); }

QPalette themePalette(int index)
{
    if (index < 0 || index >= themeCount())
        return QApplication::palette();
    return makePalette(kThemes[std::size_t(index)]);
}

bool applyTheme(int index)
{
    if (index < 0 || index >= themeCount())
        return false;
    if (!dynamic_cast<ThemeStyle *>(QApplication::style()))
        QApplication::setStyle(new ThemeStyle);
    const QPalette palette = themePalette(index);
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
    g_current = index;
    return true;
}

int currentTheme() { return g_current; }

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace quorvane
