#include "platform/ClipboardWatcher.h"

#include <algorithm>

namespace quorvane {

namespace {

const QString kPasswordHint = QStringLiteral("x-kde-passwordManagerHint");
// A file manager's copied or cut files.
const QString kCopiedFiles = QStringLiteral("x-special/gnome-copied-files");

bool offersPlainText(const QStringList &formats)
{
    return std::any_of(formats.begin(), formats.end(), [](const QString &format) {
        return format == u"text/plain" || format.startsWith(u"text/plain;");
    });
}

} // namespace

ClipboardContent readClipboard(const ClipboardOffer &offer)
{
    const quint64 before = offer.ownership();
    const QStringList formats = offer.formats();
    ClipboardContent content;
    if (formats.contains(kPasswordHint)) {
        // A marker that cannot be read counts as secret.
        const QByteArray hint = offer.data(kPasswordHint).trimmed();
        content.secret = hint.isEmpty() || hint == "secret";
    }
    // A secret copy is not even read.
    if (!content.secret && offersPlainText(formats) && !formats.contains(kCopiedFiles)) {
        content.text = offer.text();
        content.hasText = true;
    }
    const quint64 after = offer.ownership();
    if (before != after)
        return {false, {}, false, before};
    content.ownership = before;
    return content;
}

} // namespace quorvane
