#include "core/HistoryCsv.h"

#include "core/AtomicFile.h"
#include "core/RegularFile.h"
#include "core/TextDecoding.h"

#include <QDir>
#include <QStringEncoder>

namespace quorvane {

namespace {

// The line of a table row, with its line end, as UTF-8.
void appendCsvLine(QByteArray &out, const HistoryTable &table, int row)
{
    for (int c = 0; c < kHistoryColumns; ++c) {
        if (c > 0)
            out += ',';
        const QByteArrayView cell = table.utf8(row, c);
        // Bytes of characters above code 127 are all above 127: none of them quotes.
        const bool quote = std::any_of(cell.begin(), cell.end(), [](char b) {
            return b == ',' || b == '"' || (uchar(b) >= 1 && uchar(b) <= 32);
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

} // namespace

QByteArray encodeHistoryCsv(const HistoryTable &table)
{
    QByteArray bytes;
    for (int r = 0; r < table.rowCount(); ++r)
        appendCsvLine(bytes, table, r);
    return bytes;
}

namespace {

inline char16_t unit(QChar c) { return c.unicode(); }
inline char16_t unit(char c) { return uchar(c); }
inline bool isBlankUnit(char16_t c) { return c >= 1 && c <= 32; }

template <typename View>
qsizetype indexOfQuote(View line, qsizetype from)
{
    for (qsizetype i = from; i < line.size(); ++i) {
        if (unit(line[i]) == u'"')
            return i;
    }
    return -1;
}

// Calls `take` with each field of a line, by the reading rules: a view of the line, or
// an owned text when doubled quotes had to be undone. Works on UTF-16 and on UTF-8,
// whose multi-byte characters hold no byte the rules look at.
template <typename View, typename Take>
void forEachField(View line, Take take)
{
    using Owned = std::conditional_t<std::is_same_v<View, QStringView>, QString, QByteArray>;
    auto isBlankChar = [](auto c) { return isBlankUnit(unit(c)); };
    const qsizetype n = line.size();
    qsizetype p = 0;
    // Past the blanks after a field and its comma; a comma that ends the line gives one
    // more, empty, field.
    auto toNextField = [&] {
        while (p < n && isBlankChar(line[p]))
            ++p;
        if (p < n && unit(line[p]) == u',') {
            if (p + 1 == n)
                take(View());
            ++p;
            while (p < n && isBlankChar(line[p]))
                ++p;
        }
    };
    while (p < n && isBlankChar(line[p]))
        ++p;
    while (p < n) {
        if (unit(line[p]) == u'"') {
            // Quoted: to the closing quote, or the end of the line when there is none.
            ++p;
            // Most quoted fields hold no doubled quote: no copy then.
            const qsizetype close = indexOfQuote(line, p);
            if (close >= 0 && (close + 1 >= n || unit(line[close + 1]) != u'"')) {
                take(line.sliced(p, close - p));
                p = close + 1;
                toNextField();
                continue;
            }
            Owned field;
            while (p < n) {
                const qsizetype from = p;
                while (p < n && unit(line[p]) != u'"')
                    ++p;
                field += line.sliced(from, p - from);
                if (p >= n)
                    break;
                if (p + 1 < n && unit(line[p + 1]) == u'"') {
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
            while (p < n && unit(line[p]) != u',' && !isBlankChar(line[p]))
                ++p;
            take(line.sliced(from, p - from));
        }
        toNextField();
    }
}

} // namespace

QStringList splitHistoryCsvLine(QStringView line)
{
    QStringList fields;
    forEachField(line, [&](auto &&field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, QString>)
            fields.append(std::move(field));
        else
            fields.append(field.toString());
    });
    return fields;
}

HistoryTable parseHistoryCsv(QByteArrayView text)
{
    HistoryTable table;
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
    return table;
}

HistoryReadResult readHistoryCsv(const QString &path)
{
    HistoryReadResult result;
    const QString refused = QStringLiteral("Cannot load the capture history from: \r\n%1\r\n")
                                .arg(QDir::toNativeSeparators(path));
    QByteArray bytes;
    const RegularFileRead read = readRegularFile(path, kHistoryFileLimit, bytes);
    switch (read.outcome) {
    case RegularFileRead::Outcome::SystemError:
        result.error = QStringLiteral("Cannot open file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(path), qt_error_string(read.osError));
        return result;
    case RegularFileRead::Outcome::NotRegular:
        result.error = refused + QStringLiteral("It is not a regular file.");
        return result;
    case RegularFileRead::Outcome::TooLarge:
        result.error = refused + QStringLiteral("The file is larger than 1 GB.");
        return result;
    case RegularFileRead::Outcome::Read:
        break;
    }
    // Decoded once, and only when the file is not UTF-8 already.
    const QByteArray text = textFileAsUtf8(bytes);
    bytes = QByteArray();
    if (text.contains('\0')) {
        result.error = refused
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
        constexpr qsizetype kChunk = 1 << 20;
        QByteArray chunk;
        chunk.reserve(kChunk + 4096);
        for (int r = 0; r < table.rowCount() && ok; ++r) {
            appendCsvLine(chunk, table, r);
            if (chunk.size() > kChunk) {
                ok = put(chunk);
                chunk.clear();
            }
        }
        ok = ok && put(chunk) && file.commit();
    }
    if (!ok && error)
        *error = file.error().text;
    return ok;
}

} // namespace quorvane
