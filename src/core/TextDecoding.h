#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

namespace quorvane {

// What a byte-order mark at the start of a text file says: its encoding and the mark's
// length; UTF-8 and no mark when there is none.
struct ByteOrderMark {
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype length = 0;
};
ByteOrderMark byteOrderMark(QByteArrayView head);

// A whole text file: a UTF-8 or UTF-16 byte-order mark decides and is skipped; without
// one the text is UTF-8, and a file that is not valid UTF-8 (from an older 8-bit
// program) is taken byte for character, so no byte is lost.
QString decodeTextFile(QByteArrayView bytes);
// The same text as UTF-8: the bytes themselves (without a mark) when they are UTF-8
// already, so that a large file is not converted twice.
QByteArray textFileAsUtf8(const QByteArray &bytes);

} // namespace quorvane
