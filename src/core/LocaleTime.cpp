/*
 * Takes the locale's long time format and drops each unquoted 't', its time zone pattern, keeping
 * quoted literal text.
 */
#include "core/LocaleTime.h"

namespace quorvane {

QString longTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    // Collapses the spaces left behind: "HH:mm:ss t" gives "HH:mm:ss".
    return result.simplified();
}

} // namespace quorvane
