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

// Text files are written as UTF-8 without a byte-order mark, except a text that begins
// with U+FEFF: read back, that character would be taken for the mark and dropped, so the
// mark goes first.
inline constexpr QByteArrayView kUtf8Mark = "\xEF\xBB\xBF";
inline bool needsUtf8Mark(QStringView text) { return text.startsWith(QChar(0xFEFF)); }

// Decodes a text that comes in pieces exactly as decoding it at once would: a character
// cut by the end of a piece waits for the next piece, so none is lost or changed at the
// cut. U+FEFF is kept wherever it comes; the caller skips a byte-order mark.
class PieceDecoder {
public:
    explicit PieceDecoder(QStringConverter::Encoding encoding);
    QString decode(QByteArrayView piece);
    // After the last piece: a character left unfinished.
    QString finish();
    bool hasError() const { return m_error; }
    // Nothing is held back from the pieces decoded so far.
    bool idle() const { return m_held.isEmpty(); }

private:
    // How many bytes at the end may belong to a character that continues further.
    qsizetype unfinished(QByteArrayView bytes) const;
    QString run(QByteArrayView bytes);
    void replaceLoneSurrogates(QString &text);

    QStringConverter::Encoding m_encoding;
    QStringDecoder m_decoder;
    QByteArray m_held;
    bool m_error = false;
};

// Whether the bytes are valid UTF-8.
bool isUtf8(QByteArrayView bytes);

// The same text as UTF-8: the bytes themselves (without a mark) when they are UTF-8
// already, so that a large file is not converted twice.
QByteArray textFileAsUtf8(const QByteArray &bytes);

} // namespace quorvane
