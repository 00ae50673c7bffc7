#include "core/UpdatePage.h"

#include "core/TextDecoding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace quorvane {

namespace {
// A version member longer than this is not a version.
constexpr qsizetype kLongestVersionMember = 64;

// A label would show a version only up to a NUL, and a line break or other control
// character has no place in one: such a text is not a version.
bool isVersionText(QStringView text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}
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
        return page.isVersionMember && member.size() <= kLongestVersionMember && isVersionText(member)
                   ? member
                   : QString();
    }
    const QString version = versionLine.mid(3, 7);
    return versionLine.size() < 10 || !isVersionText(version) ? QString() : version;
}

} // namespace quorvane
