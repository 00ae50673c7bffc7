#include "core/UpdatePage.h"

#include "core/TextDecoding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace quorvane {

namespace {
// A version member longer than this is not a version.
constexpr qsizetype kLongestVersionMember = 64;
}

UpdatePageText updatePageText(const QByteArray &body)
{
    const QJsonDocument json = QJsonDocument::fromJson(body);
    const QJsonValue version = json.isObject() ? json.object().value(QStringLiteral("version")) : QJsonValue();
    if (version.isString())
        return {version.toString(), true};
    return {decodeTextFile(body), false};
}

QString publishedVersion(const UpdatePageText &page)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = page.text.split(lineBreak);
    QString versionLine;
    bool marked = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] == kVersionMarker) {
            marked = true;
            versionLine = lines.value(i + 1);
        }
    }
    if (!marked) {
        const QString member = page.text.trimmed();
        return page.isVersionMember && member.size() <= kLongestVersionMember && !member.contains(lineBreak)
                   ? member
                   : QString();
    }
    return versionLine.size() < 10 ? QString() : versionLine.mid(3, 7);
}

} // namespace quorvane
