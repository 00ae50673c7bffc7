#include "core/TextDecoding.h"

#include <QStringDecoder>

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

namespace {

// Tells whether it holds the start of an unfinished character.
class Utf8Checker : public QStringDecoder {
public:
    Utf8Checker() : QStringDecoder(QStringConverter::Utf8) {}
    bool pending() const { return state.remainingChars != 0; }
};

bool isAscii(QByteArrayView bytes)
{
    uchar any = 0;
    for (char b : bytes)
        any |= uchar(b);
    return any < 0x80;
}

// Whether the bytes are valid UTF-8; pieces of plain ASCII need no decoding.
bool isUtf8(QByteArrayView bytes)
{
    constexpr qsizetype kPiece = 64 * 1024;
    Utf8Checker checker;
    for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
        const QByteArrayView piece = bytes.sliced(at, std::min(kPiece, bytes.size() - at));
        if (!checker.pending() && isAscii(piece))
            continue;
        (void)checker.decode(piece);
        if (checker.hasError())
            return false;
    }
    return !checker.pending();
}

} // namespace

QByteArray textFileAsUtf8(const QByteArray &bytes)
{
    const ByteOrderMark mark = byteOrderMark(bytes);
    if (mark.encoding == QStringConverter::Utf8 && isUtf8(QByteArrayView(bytes).sliced(mark.length)))
        return mark.length == 0 ? bytes : bytes.sliced(mark.length);
    return decodeTextFile(bytes).toUtf8();
}

} // namespace quorvane
