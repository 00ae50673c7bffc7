#pragma once

#include <QLocale>
#include <QString>

namespace quorvane {

// The locale's long time format without its time zone: the one format of every time
// the program writes (history records, creation stamps of HTML lists).
QString longTimeFormat(const QLocale &locale);

} // namespace quorvane
