#include "core/WebAddress.h"

#include <QRegularExpression>

namespace quorvane {

namespace {

bool isWebScheme(const QString &scheme) { return scheme == u"http" || scheme == u"https"; }

// A message shows this much of a long item.
constexpr qsizetype kShownLength = 300;

} // namespace

QString schemeOf(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral(R"(^([A-Za-z][A-Za-z0-9+.\-]*):(?!\d+(?:[/?#]|$)))"));
    const QRegularExpressionMatch match = scheme.match(text.trimmed());
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

QUrl webAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'-'))
        return {};
    const QString scheme = schemeOf(trimmed);
    if (!scheme.isEmpty() && !isWebScheme(scheme))
        return {};
    const QUrl url(scheme.isEmpty() ? QStringLiteral("http://") + trimmed : trimmed, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty() || !isWebScheme(url.scheme()))
        return {};
    // Without a scheme, one word is a word, not a host name.
    const QString host = url.host();
    if (scheme.isEmpty() && !host.contains(u'.') && !host.contains(u':') && host != u"localhost")
        return {};
    return url;
}

bool isMailAddress(const QString &text) { return text.trimmed().left(7).compare(u"mailto:", Qt::CaseInsensitive) == 0; }

QString notAWebAddress(const QString &text)
{
    const QString shown = text.size() > kShownLength ? text.left(kShownLength) + QStringLiteral("...") : text;
    return shown + QStringLiteral(" is not a web address and cannot be opened.");
}

} // namespace quorvane
