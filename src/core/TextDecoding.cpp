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

} // namespace quorvane
