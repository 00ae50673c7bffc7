#pragma once

#include <QPalette>
#include <QStringList>

namespace quorvane {

// The six skins of the program, by index: "Antartica", "Classic Interface", "Dark Knight",
// "Dark Water", "Night Erruption", "Under the stars". Each is the Fusion style with a
// palette of its own, applied to the whole application so that every window follows.
const QStringList &themeNames();
int themeCount();

// The palette of a theme; an invalid index gives the application's current palette.
QPalette themePalette(int index);

// Applies a theme to every window; an index outside the table applies nothing and
// answers false.
bool applyTheme(int index);

// The index of the theme applied last, -1 before the first.
int currentTheme();

// WCAG contrast ratio of two colours (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);

} // namespace quorvane
