#include "core/HistoryCsv.h"

#include "core/AtomicFile.h"
#include "core/Background.h"
#include "core/RegularFile.h"
#include "core/TextDecoding.h"

#include <QDir>
#include <QStringEncoder>

#include <cstring>
#include <memory>
#include <optional>

namespace quorvane {

namespace {

// Characters 1 to 32 separate fields and are skipped around them.
inline bool isBlank(char c) { return uchar(c) >= 1 && uchar(c) <= 32; }

// The line of a table row, with its line end, as UTF-8. A field is bare, or quoted when
// it holds a comma, a double quote or a character of code 1 to 32 (space included); an
// empty cell is nothing.
void appendCsvLine(QByteArray &out, const HistoryTable &table, int row)
{
    for (int c = 0; c < kHistoryColumns; ++c) {
        if (c > 0)
            out += ',';
        const QByteArrayView cell = table.utf8(row, c);
        // Bytes of characters above code 127 are all above 127: none of them quotes.
        const bool quote = std::any_of(cell.begin(), cell.end(), [](char b) {
            return b == ',' || b == '"' || isBlank(b);
        });
        if (!quote) {
            out += cell;
            continue;
        }
        out += '"';
        for (char b : cell) {
            if (b == '"')
                out += '"';
            out += b;
        }
        out += '"';
    }
    out += "\r\n";
}

// Calls `take` with each field of a line of UTF-8, by the reading rules: a view of the
// line, or an owned text when doubled quotes had to be undone. No byte of a multi-byte
// character is one the rules look at.
template <typename Take>
void forEachField(QByteArrayView line, Take take)
{
    const qsizetype n = line.size();
    qsizetype p = 0;
    // Past the blanks after a field and its comma; a comma that ends the line gives one
    // more, empty, field.
    auto toNextField = [&] {
        while (p < n && isBlank(line[p]))
            ++p;
        if (p < n && line[p] == ',') {
            if (p + 1 == n)
                take(QByteArrayView());
            ++p;
            while (p < n && isBlank(line[p]))
                ++p;
        }
    };
    while (p < n && isBlank(line[p]))
        ++p;
    while (p < n) {
        if (line[p] == '"') {
            // Quoted: to the closing quote, or the end of the line when there is none.
            ++p;
            // Most quoted fields hold no doubled quote: no copy then.
            const qsizetype close = line.indexOf('"', p);
            if (close >= 0 && (close + 1 >= n || line[close + 1] != '"')) {
                take(line.sliced(p, close - p));
                p = close + 1;
                toNextField();
                continue;
            }
            QByteArray field;
            while (p < n) {
                const qsizetype from = p;
                while (p < n && line[p] != '"')
                    ++p;
                field += line.sliced(from, p - from);
                if (p >= n)
                    break;
                if (p + 1 < n && line[p + 1] == '"') {
                    field += '"';
                    p += 2;
                    continue;
                }
                ++p;
                break;
            }
            take(std::move(field));
        } else {
            const qsizetype from = p;
            while (p < n && line[p] != ',' && !isBlank(line[p]))
                ++p;
            take(line.sliced(from, p - from));
        }
        toNextField();
    }
}

void parseLines(QByteArrayView text, HistoryTable &table)
{
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n) {
        const qsizetype from = p;
        while (p < n && text[p] != '\r' && text[p] != '\n')
            ++p;
        table.resize(table.rowCount() + 1);
        const int row = table.rowCount() - 1;
        int column = 0;
        forEachField(text.sliced(from, p - from), [&](auto &&field) {
            if (column < kHistoryColumns)
                table.setCellUtf8(row, column, field);
            ++column;
        });
        if (p < n && text[p] == '\r')
            ++p;
        if (p < n && text[p] == '\n')
            ++p;
    }
}

// A file's lines parsed while the rest of it is still being read: the file is read into
// pieces of whole lines, each parsed on a worker as soon as it is in, so that a file
// coming slowly from the disk is parsed by the time its last byte comes. Only a few
// pieces are held at once: the memory of a piece parsed takes the next one read, so that
// the file's bytes touch no new memory beyond those few. The pieces are parsed as UTF-8;
// should one be anything else (another encoding, NUL characters), the file must be read
// again the slow way, decoded first.
class LinesAsRead {
public:
    // Where the next bytes of the file go, and how many fit.
    std::pair<char *, qsizetype> room()
    {
        if (m_current.isNull())
            m_current = freeBuffer(0);
        // A piece without a line feed: a longer line, the piece grows.
        if (m_used == m_current.size())
            m_current.resize(m_current.size() * 2);
        return {m_current.data() + m_used, m_current.size() - m_used};
    }
    // `got` bytes came where room() said.
    void took(qsizetype got)
    {
        m_used += got;
        if (m_used < m_current.size())
            return;
        const auto [cut, rows] = cutOf(QByteArrayView(m_current.constData(), m_used));
        if (cut < 0)
            return;
        QByteArray next = freeBuffer(m_used - cut);
        std::memcpy(next.data(), m_current.constData() + cut, size_t(m_used - cut));
        dispatch(std::exchange(m_current, std::move(next)), cut);
        m_used -= cut;
        m_rowsCut += rows;
    }
    // The rows, or nothing when the text is not UTF-8 as it is.
    std::optional<HistoryTable> finish()
    {
        if (m_used > 0 || m_pieces.empty())
            dispatch(std::exchange(m_current, QByteArray()), m_used);
        bool text = true;
        for (const std::unique_ptr<Piece> &piece : m_pieces) {
            piece->job->wait();
            text = text && piece->text;
        }
        if (!text)
            return std::nullopt;
        while (m_released < m_pieces.size())
            release();
        return std::move(m_rows);
    }

private:
    static constexpr qsizetype kPieceBytes = 8 << 20;
    static constexpr qsizetype kLargestPiece = 64 << 20;
    // Pieces read or being parsed at a time, besides the one being read.
    static constexpr size_t kPiecesHeld = 3;
    struct Piece {
        QByteArray bytes;
        qsizetype length = 0;
        HistoryTable rows;
        // Valid UTF-8 without NUL characters.
        bool text = false;
        std::unique_ptr<BackgroundJob> job;
    };

    // Where to cut a full buffer, and the rows before the cut: after a line feed, so that
    // no line (and no CR LF) is cut, where the rows so far fill whole chunks of the table,
    // so that the pieces' rows join without a copy; after the last line feed when there is
    // no such place in a large buffer; nowhere (-1) yet, the buffer growing, otherwise.
    std::pair<qsizetype, qint64> cutOf(QByteArrayView bytes) const
    {
        constexpr qint64 kChunkRows = SharedChunks<int>::kChunkSize;
        qint64 rows = 0;
        std::pair<qsizetype, qint64> aligned{-1, 0};
        std::pair<qsizetype, qint64> last{-1, 0};
        qsizetype carriage = bytes.indexOf('\r');
        for (qsizetype feed = bytes.indexOf('\n'); feed >= 0; feed = bytes.indexOf('\n', feed + 1)) {
            // A CR ends a line of its own unless a LF follows it.
            for (; carriage >= 0 && carriage < feed; carriage = bytes.indexOf('\r', carriage + 1)) {
                if (carriage + 1 != feed)
                    ++rows;
            }
            ++rows;
            last = {feed + 1, rows};
            if ((m_rowsCut + rows) % kChunkRows == 0)
                aligned = last;
        }
        if (aligned.first >= 0)
            return aligned;
        return bytes.size() >= kLargestPiece ? last : std::pair<qsizetype, qint64>{-1, 0};
    }

    // A buffer for the next piece, room for `keep` bytes at least: the memory of the
    // oldest piece held once it is parsed (parsed here if no worker took it yet), when
    // enough are held.
    QByteArray freeBuffer(qsizetype keep)
    {
        QByteArray buffer;
        if (m_pieces.size() - m_released >= kPiecesHeld)
            buffer = release();
        const qsizetype size = std::max(kPieceBytes, 2 * keep);
        if (buffer.size() < size)
            buffer = QByteArray(size, Qt::Uninitialized);
        return buffer;
    }

    // Once the oldest piece held is parsed (here, if no worker took it yet), its rows go
    // after those of the pieces before, while later pieces are still being parsed; its
    // memory is handed back.
    QByteArray release()
    {
        Piece &oldest = *m_pieces[m_released++];
        oldest.job->wait();
        if (oldest.text) {
            if (m_released == 1)
                m_rows = std::move(oldest.rows);
            else
                m_rows.appendTable(std::move(oldest.rows));
        }
        oldest.rows = HistoryTable();
        return std::move(oldest.bytes);
    }

    void dispatch(QByteArray bytes, qsizetype length)
    {
        auto piece = std::make_unique<Piece>();
        piece->bytes = std::move(bytes);
        piece->length = length;
        // A UTF-8 byte-order mark is skipped; a UTF-16 one makes the file no UTF-8.
        const bool first = m_pieces.empty();
        piece->job = std::make_unique<BackgroundJob>([piece = piece.get(), first] {
            QByteArrayView text = QByteArrayView(piece->bytes).first(piece->length);
            const ByteOrderMark mark = first ? byteOrderMark(text) : ByteOrderMark{};
            text = text.sliced(mark.length);
            piece->text = mark.encoding == QStringConverter::Utf8 && !text.contains('\0') && isUtf8(text);
            if (piece->text)
                parseLines(text, piece->rows);
        });
        m_pieces.push_back(std::move(piece));
    }

    QByteArray m_current;
    qsizetype m_used = 0;
    // The rows of the pieces cut so far.
    qint64 m_rowsCut = 0;
    std::vector<std::unique_ptr<Piece>> m_pieces;
    // The pieces before this one gave their rows to `m_rows` and their memory to later
    // pieces.
    size_t m_released = 0;
    HistoryTable m_rows;
};

QString refusal(const QString &path)
{
    return QStringLiteral("Cannot load the capture history from: \r\n%1\r\n").arg(QDir::toNativeSeparators(path));
}

// Why a file was not read, for the user; empty when it was.
QString readFailure(const QString &path, const RegularFileRead &read)
{
    const QString refused = refusal(path);
    switch (read.outcome) {
    case RegularFileRead::Outcome::SystemError:
        return QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), qt_error_string(read.osError));
    case RegularFileRead::Outcome::NotRegular:
        return refused + QStringLiteral("It is not a regular file.");
    case RegularFileRead::Outcome::TooLarge:
        return refused + QStringLiteral("The file is larger than 1 GB.");
    case RegularFileRead::Outcome::Read:
        break;
    }
    return {};
}

} // namespace

HistoryTable parseHistoryCsv(QByteArrayView text)
{
    // A long file is parsed in two halves at once, split after a line feed so that no
    // line (and no CR LF) is cut.
    constexpr qsizetype kSplitAbove = 1 << 20;
    const qsizetype feed = text.size() > kSplitAbove ? text.indexOf('\n', text.size() / 2) : -1;
    HistoryTable table;
    if (feed < 0) {
        parseLines(text, table);
        return table;
    }
    HistoryTable second;
    runSplit([&] { parseLines(text.first(feed + 1), table); }, [&] { parseLines(text.sliced(feed + 1), second); });
    table.appendRows(second, 0, table.rowCount());
    return table;
}

HistoryReadResult readHistoryCsv(const QString &path)
{
    HistoryReadResult result;
    RegularFileReader file;
    LinesAsRead lines;
    if (file.open(path, kHistoryFileLimit)) {
        for (;;) {
            const auto [at, room] = lines.room();
            const qsizetype got = file.read(at, room);
            if (got == 0)
                break;
            lines.took(got);
        }
    }
    if (!file.result().ok()) {
        result.error = readFailure(path, file.result());
        return result;
    }
    if (std::optional<HistoryTable> rows = lines.finish()) {
        result.lines = std::move(*rows);
        result.ok = true;
        return result;
    }
    // Not UTF-8 as it is: read again whole and decoded once.
    QByteArray bytes;
    const RegularFileRead again = readRegularFile(path, kHistoryFileLimit, bytes);
    if (!again.ok()) {
        result.error = readFailure(path, again);
        return result;
    }
    const QByteArray text = textFileAsUtf8(bytes);
    bytes = QByteArray();
    if (text.contains('\0')) {
        result.error = refusal(path)
            + QStringLiteral("It holds NUL characters: it is not a text file, or it is "
                             "a UTF-16 file without a byte-order mark.");
        return result;
    }
    result.lines = parseHistoryCsv(text);
    result.ok = true;
    return result;
}

bool writeHistoryCsv(const QString &path, const HistoryTable &table, QString *error)
{
    AtomicFile file(path);
    auto put = [&file](const QByteArray &bytes) { return file.write(bytes); };
    bool ok = file.open();
    if (ok) {
        // Written in chunks that start small, so that a short history needs no megabyte,
        // and double with each write up to kChunk.
        constexpr qsizetype kChunk = 1 << 20;
        qsizetype limit = 64 * 1024;
        QByteArray chunk;
        chunk.reserve(limit + 4096);
        if (table.rowCount() > 0 && table.utf8(0, 0).startsWith(kUtf8Mark))
            chunk += kUtf8Mark;
        for (int r = 0; r < table.rowCount() && ok; ++r) {
            appendCsvLine(chunk, table, r);
            if (chunk.size() > limit) {
                ok = put(chunk);
                chunk.resize(0);
                limit = std::min(2 * limit, kChunk);
                chunk.reserve(limit + 4096);
            }
        }
        ok = ok && put(chunk) && file.commit();
    }
    if (!ok && error)
        *error = file.error().text;
    return ok;
}

} // namespace quorvane
