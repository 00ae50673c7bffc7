#include "platform/ClipboardWatcher.h"

#include <algorithm>

namespace quorvane {

namespace {

const QString kPasswordHint = QStringLiteral("x-kde-passwordManagerHint");
// A file manager's copied or cut files.
const QString kCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
const QString kUriList = QStringLiteral("text/uri-list");

bool isFileAddress(const QByteArray &text) { return text.size() >= 5 && qstrnicmp(text.constData(), "file:", 5) == 0; }

// Every address in a text/uri-list is a local file's (comment lines aside).
bool listsOnlyFiles(const QByteArray &list)
{
    bool any = false;
    for (const QByteArray &line : list.split('\n')) {
        const QByteArray uri = line.trimmed();
        if (uri.isEmpty() || uri.startsWith('#'))
            continue;
        if (!isFileAddress(uri))
            return false;
        any = true;
    }
    return any;
}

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
    // The owner did not answer (a busy program, an ask that timed out): nothing was read,
    // so this copy is not done with; the next notice reads it again.
    if (formats.isEmpty())
        return {};
    ClipboardContent content;
    if (formats.contains(kPasswordHint)) {
        // A marker that cannot be read counts as secret.
        const QByteArray hint = offer.data(kPasswordHint).trimmed();
        content.secret = hint.isEmpty() || hint == "secret";
    }
    // A secret copy is not even read.
    if (!content.secret && offersPlainText(formats) && !formats.contains(kCopiedFiles)) {
        QString text = offer.text();
        // Copied local files, however offered: a file's name never goes out as a probe.
        const bool files = text.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)
            || (formats.contains(kUriList) && listsOnlyFiles(offer.data(kUriList)));
        if (!files) {
            content.text = std::move(text);
            content.hasText = true;
        }
    }
    const quint64 after = offer.ownership();
    if (before != after)
        return {false, {}, false, before};
    content.ownership = before;
    return content;
}

} // namespace quorvane
