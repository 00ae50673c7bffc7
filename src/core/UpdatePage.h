#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane {

// The line that precedes the published version on the update page.
inline const QString kVersionMarker = QStringLiteral("<p>***version***</p>");

// What the update page answered: the member "version" of a JSON object, or else the
// whole body as text.
struct UpdatePageText {
    QString text;
    bool isVersionMember = false;
};
UpdatePageText updatePageText(const QByteArray &body);

// The published version: characters 4 to 10 of the line after the last line that is
// exactly the marker. Empty when there is no marker, nothing after the last one, a line
// shorter than ten characters, or a version holding a control character (a NUL among
// them). A JSON "version" member without a marker line is the version itself.
QString publishedVersion(const UpdatePageText &page);

} // namespace quorvane
