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
    // Decoded as pieces are: a character cut by the end of the file is one replacement
    // character here too, not dropped.
    PieceDecoder decoder(mark.encoding);
    QString text = decoder.decode(bytes.sliced(mark.length));
    text += decoder.finish();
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
    if (m_encoding != QStringConverter::Utf8)
        replaceLoneSurrogates(text);
    return text;
}

// Qt's UTF-16 decoder passes a lone surrogate through, and UTF-8 has no form for one: it
// becomes a replacement character, as a broken UTF-8 sequence does, so that the text
// written again reads back the same. A pair is never cut here: unfinished() holds back
// a high surrogate at the end of a piece.
void PieceDecoder::replaceLoneSurrogates(QString &text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (!text[i].isSurrogate())
            continue;
        if (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        text[i] = QChar::ReplacementCharacter;
        m_error = true;
    }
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
    if (m_encoding == QStringConverter::Utf8 || rest.size() % 2 == 0)
        return rest.isEmpty() ? QString() : run(rest);
    // A byte left over from UTF-16 is a character cut by the end, which Qt's decoder
    // drops without a word.
    QString text = run(QByteArrayView(rest).first(rest.size() - 1));
    m_error = true;
    return text + QChar(QChar::ReplacementCharacter);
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
