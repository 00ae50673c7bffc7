#include "core/UrlListFile.h"

#include "core/TextDecoding.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace quorvane {

namespace {

constexpr qsizetype kChunkBytes = 1 << 20;

// Qt keeps the system's error number only in its message; it is still in errno right
// after the failed call. A few failures Qt detects without a system call leave errno
// at 0, so they get the number the system would have given.
int systemErrorOf(const QFileDevice &file, int captured)
{
    if (captured != 0)
        return captured;
    switch (file.error()) {
    case QFileDevice::PermissionsError: return EACCES;
    case QFileDevice::ResourceError: return ENOSPC;
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
    case QFileDevice::FatalError:
    case QFileDevice::AbortError:
    case QFileDevice::TimeOutError:
    case QFileDevice::RenameError:
    case QFileDevice::RemoveError:
    case QFileDevice::CopyError:
    case QFileDevice::PositionError:
    case QFileDevice::ResizeError:
    case QFileDevice::UnspecifiedError: return EIO;
    case QFileDevice::OpenError: return ENOENT;
    case QFileDevice::NoError: break;
    }
    return EIO;
}

ListFileError systemError(int code) { return {code, qt_error_string(code)}; }

ListFileError refused(const QString &path, const QString &why)
{
    return {0, QStringLiteral("\"%1\" %2 It was not read as a URL list.")
                   .arg(QDir::toNativeSeparators(path), why)};
}

} // namespace

void ListTextReader::feed(QByteArrayView bytes)
{
    if (m_decoder) {
        split(QString(m_decoder->decode(bytes)));
        return;
    }
    // The byte-order mark decides the encoding, so wait until it can be seen whole.
    m_head.append(bytes);
    if (m_head.size() >= 3) {
        startDecoding(m_head);
        m_head = QByteArray();
    }
}

void ListTextReader::startDecoding(QByteArrayView head)
{
    const ByteOrderMark mark = byteOrderMark(head);
    // Only the first mark is a mark; a second one is text.
    m_decoder.emplace(mark.encoding, QStringConverter::Flag::ConvertInitialBom);
    split(QString(m_decoder->decode(head.sliced(mark.length))));
}

void ListTextReader::split(QStringView text)
{
    if (text.contains(QChar(0)))
        m_sawNul = true;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (m_afterCR) {
            m_afterCR = false;
            if (c == u'\n') {
                start = i + 1;
                continue;
            }
        }
        if (c != u'\r' && c != u'\n')
            continue;
        if (m_partial.isEmpty()) {
            m_texts.append(text.sliced(start, i - start).toString());
        } else {
            m_partial.append(text.sliced(start, i - start));
            m_texts.append(std::move(m_partial));
            m_partial = QString();
        }
        start = i + 1;
        m_afterCR = c == u'\r';
    }
    m_partial.append(text.sliced(start));
}

QStringList ListTextReader::finish()
{
    if (!m_decoder)
        startDecoding(m_head);
    if (m_decoder->pending())
        m_partial.append(QChar::ReplacementCharacter);
    if (!m_partial.isEmpty())
        m_texts.append(std::move(m_partial));
    m_partial = QString();
    return std::move(m_texts);
}

ListReadResult readListFile(const QString &path)
{
    ListReadResult result;
    const QFileInfo info(path);
    if (info.isDir()) {
        result.error = systemError(EISDIR);
        return result;
    }
    // Opening a pipe would wait for a writer; a device never ends.
    if (info.exists() && !info.isFile()) {
        result.error = refused(path, QStringLiteral("is not a regular file."));
        return result;
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = systemError(systemErrorOf(file, errno));
        return result;
    }
    const QString tooLarge = QStringLiteral("is larger than %1 MB.").arg(kMaxListFileBytes >> 20);
    if (file.size() > kMaxListFileBytes) {
        result.error = refused(path, tooLarge);
        return result;
    }
    ListTextReader reader;
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        errno = 0;
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0) {
            result.error = systemError(systemErrorOf(file, errno));
            return result;
        }
        if (got == 0)
            break;
        // The size may grow while reading, or not be known at all (a pipe).
        total += got;
        if (total > kMaxListFileBytes) {
            result.error = refused(path, tooLarge);
            return result;
        }
        reader.feed(QByteArrayView(chunk.constData(), got));
        if (reader.sawNul()) {
            result.error = refused(path, QStringLiteral("is not a text file: it holds NUL characters."));
            return result;
        }
    }
    result.texts = reader.finish();
    if (reader.sawNul())
        result.error = refused(path, QStringLiteral("is not a text file: it holds NUL characters."));
    return result;
}

std::optional<ListFileError> writeListFile(const QString &path, const QStringList &lines)
{
    // QSaveFile refuses a folder without a system call; name it as the system would.
    if (QFileInfo(path).isDir())
        return systemError(EISDIR);
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return systemError(systemErrorOf(file, errno));
    // Each line is encoded straight into one reused buffer.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray buffer(kChunkBytes, Qt::Uninitialized);
    qsizetype used = 0;
    auto flush = [&]() {
        errno = 0;
        const bool ok = file.write(buffer.constData(), used) == used;
        used = 0;
        return ok;
    };
    for (const QString &line : lines) {
        const qsizetype need = encoder.requiredSpace(line.size()) + 2;
        if (used + need > buffer.size()) {
            if (used > 0 && !flush())
                return systemError(systemErrorOf(file, errno));
            if (need > buffer.size())
                buffer.resize(need);
        }
        char *out = encoder.appendToBuffer(buffer.data() + used, line);
        *out++ = '\r';
        *out++ = '\n';
        used = out - buffer.constData();
    }
    if (used > 0 && !flush())
        return systemError(systemErrorOf(file, errno));
    errno = 0;
    if (!file.commit())
        return systemError(systemErrorOf(file, errno));
    return std::nullopt;
}

QString htmlListTitle(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString creationStamp(const QDateTime &when, const QLocale &locale)
{
    return locale.toString(when.date(), QLocale::ShortFormat) + u' '
        + locale.toString(when.time(), QLocale::LongFormat);
}

QStringList htmlListPage(const QStringList &urls, const QString &title, HtmlListVariant variant,
                         const QString &stamp)
{
    QStringList lines;
    lines.reserve(urls.size() + 7);
    lines << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html>") << QStringLiteral("<body>")
          << QStringLiteral("<h1>") + title.toHtmlEscaped() + QStringLiteral("</h1>")
          << QStringLiteral("<h5>Creation stamp: ") + stamp + QStringLiteral("</h5>");
    for (const QString &url : urls) {
        const QString text = url.toHtmlEscaped();
        if (variant == HtmlListVariant::Links)
            lines << QStringLiteral("<p><a href=\"") + text + QStringLiteral("\">") + text
                    + QStringLiteral("</a></p>");
        else
            lines << QStringLiteral("<p>") + text + QStringLiteral("</p>");
    }
    lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

} // namespace quorvane
