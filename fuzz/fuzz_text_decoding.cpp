// Text decoding: a text decoded in pieces is the text decoded at once, and the UTF-8 that
// the readers parse is that text's UTF-8.
#include "core/TextDecoding.h"

#include "FuzzSupport.h"

using namespace quorvane;
using namespace quorvane::fuzz;

namespace {

QString decodeInPieces(QStringConverter::Encoding encoding, QByteArrayView bytes, qsizetype length, bool *error)
{
    PieceDecoder decoder(encoding);
    QString text;
    inPieces(bytes, length, [&](QByteArrayView piece) { text += decoder.decode(piece); });
    text += decoder.finish();
    *error = decoder.hasError();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = input(data, size);
    const ByteOrderMark mark = byteOrderMark(bytes);
    const QByteArrayView body = bytes.sliced(mark.length);
    bool error = false;
    const QString once = decodeInPieces(mark.encoding, body, qMax<qsizetype>(body.size(), 1), &error);
    for (const qsizetype length : pieceLengths(bytes)) {
        bool pieceError = false;
        requireSame(decodeInPieces(mark.encoding, body, length, &pieceError), once,
                    "decoded in pieces, a text is the text decoded at once");
        require(pieceError == error, "an error is found in pieces as at once");
    }
    // Nothing is dropped without a word: a text decoded without error encodes back to its bytes.
    if (!error) {
        QStringEncoder encoder(mark.encoding, QStringConverter::Flag::Stateless);
        requireSame(QByteArray(encoder.encode(once)), body.toByteArray(), "a text without errors is its bytes");
    }
    const QString text = decodeTextFile(bytes);
    // Without a mark, a text that is not UTF-8 is taken byte for character.
    requireSame(text, mark.length == 0 && error ? QString::fromLatin1(bytes) : once,
                "a whole file decodes as its pieces do");
    requireSame(textFileAsUtf8(bytes.toByteArray()), text.toUtf8(), "the UTF-8 of a file is that of its text");
    return 0;
}
