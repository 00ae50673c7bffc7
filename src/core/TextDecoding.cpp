#include "core/TextDecoding.h"

#include <QStringDecoder>

#include <utility>

namespace quorvane {

ByteOrderMark byteOrderMark(QByteArrayView head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return {QStringConverter::Utf8, 3};
    if (head.startsWith("\xFF\xFE"))
        return {QStringConverter::Utf16LE, 2};
    if (head.startsWith("\xFE\xFF"))
        return {QStringConverter::Utf16BE, 2};
    return {};
}

QString decodeTextFile(QByteArrayView bytes)
{
    const ByteOrderMark mark = byteOrderMark(bytes);
    QStringDecoder decoder(mark.encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes.sliced(mark.length));
    if (mark.length == 0 && decoder.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

PieceDecoder::PieceDecoder(QStringConverter::Encoding encoding)
    : m_encoding(encoding),
      m_decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)
{
}

// Qt's own decoder state drops the character after a cut inside an invalid sequence, so
// each call decodes whole characters only and holds the cut one back itself.
qsizetype PieceDecoder::unfinished(QByteArrayView bytes) const
{
    const qsizetype size = bytes.size();
    if (m_encoding == QStringConverter::Utf8) {
        for (qsizetype k = 1; k <= std::min<qsizetype>(3, size); ++k) {
            const uchar b = uchar(bytes[size - k]);
            if ((b & 0xC0) == 0x80)
                continue;
            if (b < 0xC0)
                return 0;
            const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            return length > k ? k : 0;
        }
        return 0;
    }
    // UTF-16: an odd byte, and a high surrogate whose low half may follow.
    const qsizetype odd = size % 2;
    if (size - odd < 2)
        return odd;
    const uchar first = uchar(bytes[size - odd - 2]);
    const uchar second = uchar(bytes[size - odd - 1]);
    const uchar high = m_encoding == QStringConverter::Utf16BE ? first : second;
    return (high & 0xFC) == 0xD8 ? odd + 2 : odd;
}

QString PieceDecoder::run(QByteArrayView bytes)
{
    QString text = m_decoder.decode(bytes);
    m_error = m_error || m_decoder.hasError();
    return text;
}

QString PieceDecoder::decode(QByteArrayView piece)
{
    QByteArray joined;
    if (!m_held.isEmpty()) {
        joined = m_held;
        joined.append(piece);
        piece = joined;
    }
    const qsizetype keep = unfinished(piece);
    QString text = run(piece.first(piece.size() - keep));
    m_held = piece.last(keep).toByteArray();
    return text;
}

QString PieceDecoder::finish()
{
    const QByteArray rest = std::exchange(m_held, QByteArray());
    return rest.isEmpty() ? QString() : run(rest);
}

namespace {

bool isAscii(QByteArrayView bytes)
{
    uchar any = 0;
    for (char b : bytes)
        any |= uchar(b);
    return any < 0x80;
}

} // namespace

// Pieces of plain ASCII need no decoding.
bool isUtf8(QByteArrayView bytes)
{
    constexpr qsizetype kPiece = 64 * 1024;
    PieceDecoder checker(QStringConverter::Utf8);
    for (qsizetype at = 0; at < bytes.size() && !checker.hasError(); at += kPiece) {
        const QByteArrayView piece = bytes.sliced(at, std::min(kPiece, bytes.size() - at));
        if (checker.idle() && isAscii(piece))
            continue;
        checker.decode(piece);
    }
    checker.finish();
    return !checker.hasError();
}

QByteArray textFileAsUtf8(const QByteArray &bytes)
{
    const ByteOrderMark mark = byteOrderMark(bytes);
    if (mark.encoding == QStringConverter::Utf8 && isUtf8(QByteArrayView(bytes).sliced(mark.length)))
        return mark.length == 0 ? bytes : bytes.sliced(mark.length);
    return decodeTextFile(bytes).toUtf8();
}

} // namespace quorvane
