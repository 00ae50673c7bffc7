// URL list files: read in pieces of any size a file gives the texts it gives at once, and
// the texts written read back as the same texts.
#include "core/UrlListFile.h"

#include "FuzzSupport.h"

using namespace quorvane;
using namespace quorvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = input(data, size);
    ListTextReader whole;
    whole.feed(bytes);
    const QStringList texts = whole.finish();
    // Whether the whole input held a NUL decides what every piece size below, and the file read,
    // must agree with.
    const bool nul = whole.sawNul();
    for (const qsizetype length : pieceLengths(bytes)) {
        ListTextReader reader;
        inPieces(bytes, length, [&](QByteArrayView piece) { reader.feed(piece); });
        const QStringList pieceTexts = reader.finish();
        require(reader.sawNul() == nul, "a NUL is seen in pieces as at once");
        // With a NUL only the flag is compared, not the texts.
        if (!nul)
            requireSame(pieceTexts, texts, "read in pieces, a list gives the texts it gives at once");
    }

    // Made once per process and reused for each input; every write truncates the file first.
    static const QString given = scratchFile("given.list");
    static const QString written = scratchFile("written.list");
    writeFile(given, bytes);
    const ListReadResult read = readListFile(given);
    // The read succeeds exactly when no NUL was seen.
    require(read.ok() != nul, "a list is refused when it holds a NUL, and only then");
    if (nul)
        return 0;
    requireSame(read.texts, texts, "the file gives the texts its bytes give");
    // A false result from writeListFile counts as written here.
    require(!writeListFile(written, read.texts), "the texts read are written");
    const ListReadResult again = readListFile(written);
    require(again.ok(), "a list the program wrote is read back");
    requireSame(again.texts, read.texts, "the texts written read back as they were");
    return 0;
}
