/*
 * Reads and writes URL list files, one text per line. ListTextReader takes a file in pieces: after
 * three bytes it knows whether a byte-order mark is there; with one it decodes through a
 * PieceDecoder and splits characters, without one it splits raw bytes and decodes each line as
 * UTF-8, falling back to byte for character for the whole file at the first line that is not valid
 * UTF-8. CR, LF and CRLF each end a line, even when a CRLF is cut between pieces. readListFile
 * drives the reader and turns refusals into errors; writeListFile writes UTF-8 lines ending in
 * CRLF through an AtomicFile, and htmlListPage builds a page as lines for it.
 */
#include "core/UrlListFile.h"

#include "core/AtomicFile.h"
#include "core/LocaleTime.h"
#include "core/RegularFile.h"
#include "core/TextDecoding.h"

#include <QDir>
#include <QFileInfo>

namespace quorvane {

namespace {

constexpr qsizetype kChunkBytes = 1 << 20;
constexpr qsizetype kFirstChunkBytes = 64 * 1024;

// The error has code 0 and a message naming the path with native separators.
ListFileError refused(const QString &path, const QString &why)
{
    return {0, QStringLiteral("\"%1\" %2 It was not read as a URL list.")
                   .arg(QDir::toNativeSeparators(path), why)};
}

} // namespace

void ListTextReader::feed(QByteArrayView bytes)
{
    if (m_started) {
        if (m_decoder)
            split(m_decoder->decode(bytes));
        else
            splitBytes(bytes);
        return;
    }
    // The byte-order mark decides the encoding, so wait until it can be seen whole.
    m_head.append(bytes);
    // Fewer than three bytes stay in m_head; finish() starts with what is there, so a two-byte
    // file "\xFF\xFE" still counts as a UTF-16LE mark.
    if (m_head.size() >= 3) {
        startDecoding(m_head);
        m_head = QByteArray();
    }
}

void ListTextReader::startDecoding(QByteArrayView head)
{
    m_started = true;
    const ByteOrderMark mark = byteOrderMark(head);
    // Without a mark the head is plain data and is split like any later bytes.
    if (mark.length == 0) {
        splitBytes(head);
        return;
    }
    // Only the first mark is a mark; a second one is text.
    m_decoder.emplace(mark.encoding);
    split(m_decoder->decode(head.sliced(mark.length)));
}

void ListTextReader::split(QStringView text)
{
    if (text.contains(QChar(0)))
        m_sawNul = true;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        // m_afterCR outlives the piece: a piece ending in CR and the next beginning with LF give
        // one break, not an empty line.
        if (m_afterCR) {
            m_afterCR = false;
            if (c == u'\n') {
                start = i + 1;
                continue;
            }
        }
        if (c != u'\r' && c != u'\n')
            continue;
        // m_partial holds a line begun in an earlier piece.
        if (m_partial.isEmpty()) {
            m_texts.append(text.sliced(start, i - start).toString());
        } else {
            m_partial.append(text.sliced(start, i - start));
            m_texts.append(std::move(m_partial));
            m_partial = QString();
        }
        start = i + 1;
        // For "a\n\nb" the texts are "a" and "", and "b" waits in m_partial until finish().
        m_afterCR = c == u'\r';
    }
    m_partial.append(text.sliced(start));
}

void ListTextReader::splitBytes(QByteArrayView bytes)
{
    if (bytes.contains('\0'))
        m_sawNul = true;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (m_afterCR) {
            m_afterCR = false;
            if (c == '\n') {
                start = i + 1;
                continue;
            }
        }
        if (c != '\r' && c != '\n')
            continue;
        if (m_partialBytes.isEmpty()) {
            addLine(bytes.sliced(start, i - start));
        } else {
            m_partialBytes.append(bytes.sliced(start, i - start));
            addLine(m_partialBytes);
            m_partialBytes.clear();
        }
        start = i + 1;
        m_afterCR = c == '\r';
    }
    m_partialBytes.append(bytes.sliced(start));
}

void ListTextReader::addLine(QByteArrayView line)
{
    if (m_byteForCharacter) {
        m_texts.append(QString::fromLatin1(line));
        return;
    }
    QString text = m_lineDecoder.decode(line);
    if (!m_lineDecoder.hasError()) {
        m_texts.append(std::move(text));
        return;
    }
    // Not UTF-8 after all: the whole file is taken byte for character. The lines read so
    // far were valid UTF-8, so encoding them again gives back their bytes.
    m_byteForCharacter = true;
    for (QString &earlier : m_texts)
        earlier = QString::fromLatin1(earlier.toUtf8());
    m_texts.append(QString::fromLatin1(line));
}

QStringList ListTextReader::finish()
{
    // A file shorter than three bytes has not been started yet.
    if (!m_started)
        startDecoding(m_head);
    if (m_decoder) {
        split(m_decoder->finish());
        // A last line without a break is kept; an empty remainder is dropped, so a final line
        // break adds no empty text.
        if (!m_partial.isEmpty())
            m_texts.append(std::move(m_partial));
        m_partial = QString();
    } else if (!m_partialBytes.isEmpty()) {
        addLine(m_partialBytes);
        m_partialBytes.clear();
    }
    // The list is moved out: finish() gives the texts once.
    return std::move(m_texts);
}

ListReadResult readListFile(const QString &path)
{
    ListReadResult result;
    ListTextReader reader;
    // The callback goes on being called after a NUL, but the reader sees nothing more.
    const RegularFileRead read = readRegularFile(path, kMaxListFileBytes, [&reader](QByteArrayView piece) {
        // After a NUL the rest is not looked at.
        if (!reader.sawNul())
            reader.feed(piece);
    });
    switch (read.outcome) {
    case RegularFileRead::Outcome::SystemError:
        result.error = systemError(read.osError);
        return result;
    case RegularFileRead::Outcome::NotRegular:
        result.error = refused(path, QStringLiteral("is not a regular file."));
        return result;
    case RegularFileRead::Outcome::TooLarge:
        result.error = refused(path, QStringLiteral("is larger than %1 MB.").arg(kMaxListFileBytes >> 20));
        return result;
    case RegularFileRead::Outcome::Read:
        break;
    }
    if (reader.sawNul()) {
        result.error = refused(path, QStringLiteral("is not a text file: it holds NUL characters."));
        return result;
    }
    result.texts = reader.finish();
    // Room for the captures that follow a load, made here: growing a list of a million
    // texts later would copy it on the GUI thread.
    result.texts.reserve(result.texts.size() + result.texts.size() / 8);
    // Checked again because finish() may split bytes only now: a two-byte file "a\0" reaches
    // splitBytes here for the first time.
    if (reader.sawNul())
        result.error = refused(path, QStringLiteral("is not a text file: it holds NUL characters."));
    return result;
}

std::optional<ListFileError> writeListFile(const QString &path, const QStringList &lines)
{
    AtomicFile file(path);
    if (!file.open())
        return file.error();
    // Each line is encoded straight into one reused buffer. It starts small, so that a
    // short list needs no megabyte, and doubles with each flush up to kChunkBytes.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray buffer(kFirstChunkBytes, Qt::Uninitialized);
    qsizetype used = 0;
    // The mark goes first only when the first line begins with U+FEFF.
    if (!lines.isEmpty() && needsUtf8Mark(lines.first())) {
        std::copy(kUtf8Mark.begin(), kUtf8Mark.end(), buffer.begin());
        used = kUtf8Mark.size();
    }
    auto flush = [&]() {
        const bool ok = file.write(QByteArrayView(buffer.constData(), used));
        used = 0;
        // Growth after each flush: 64 KiB, 128, 256, 512, then 1 MiB, where it stays.
        if (buffer.size() < kChunkBytes)
            buffer.resize(std::min(2 * buffer.size(), kChunkBytes));
        return ok;
    };
    for (const QString &line : lines) {
        // The encoder's worst case for the line plus two bytes for CRLF.
        const qsizetype need = encoder.requiredSpace(line.size()) + 2;
        if (used + need > buffer.size()) {
            if (used > 0 && !flush())
                return file.error();
            // A single line larger than the buffer grows it to fit that line.
            if (need > buffer.size())
                buffer.resize(need);
        }
        char *out = encoder.appendToBuffer(buffer.data() + used, line);
        *out++ = '\r';
        *out++ = '\n';
        used = out - buffer.constData();
    }
    // commit() comes only after the last flush; any failure returns the file's error instead.
    if ((used > 0 && !flush()) || !file.commit())
        return file.error();
    return std::nullopt;
}

QString htmlListTitle(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // "list.v2.txt" gives "list.v2"; a name without a dot stays whole, and ".txt" gives an empty
    // title.
    return dot < 0 ? name : name.left(dot);
}

QString creationStamp(const QDateTime &when, const QLocale &locale)
{
    return locale.toString(when.date(), QLocale::ShortFormat) + u' '
        + locale.toString(when.time(), longTimeFormat(locale));
}

QStringList htmlListPage(const QStringList &urls, const QString &title, HtmlListVariant variant,
                         const QString &stamp)
{
    QStringList lines;
    lines.reserve(urls.size() + 7);
    // The title is escaped; the stamp goes in as given.
    lines << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html>") << QStringLiteral("<body>")
          << QStringLiteral("<h1>") + title.toHtmlEscaped() + QStringLiteral("</h1>")
          << QStringLiteral("<h5>Creation stamp: ") + stamp + QStringLiteral("</h5>");
    for (const QString &url : urls) {
        const QString text = url.toHtmlEscaped();
        // Links puts the same escaped URL in the href and as the link text.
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
