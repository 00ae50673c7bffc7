#include "core/HistoryCsv.h"

#include "core/AtomicFile.h"
#include "core/RegularFile.h"
#include "core/TextDecoding.h"

#include <QDir>
#include <QStringEncoder>

namespace quorvane {

namespace {

// Characters 1 to 32 separate fields and are skipped around them.
inline bool isBlankChar(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

QString historyCsvField(const QString &cell)
{
    bool quote = false;
    for (QChar c : cell) {
        if (c == u',' || c == u'"' || isBlankChar(c)) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return cell;
    QString field = cell;
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

QString historyCsvLine(const HistoryRow &row)
{
    QString line;
    for (int c = 0; c < kHistoryColumns; ++c) {
        if (c > 0)
            line += u',';
        line += historyCsvField(row[size_t(c)]);
    }
    return line;
}

QByteArray encodeHistoryCsv(const std::vector<HistoryRow> &rows)
{
    QByteArray bytes;
    QString chunk;
    for (const HistoryRow &row : rows) {
        chunk += historyCsvLine(row);
        chunk += kLineEnd;
        if (chunk.size() > 64 * 1024) {
            bytes += chunk.toUtf8();
            chunk.clear();
        }
    }
    bytes += chunk.toUtf8();
    return bytes;
}

namespace {

// Calls `take` with each field of a line, by the reading rules.
template <typename Take>
void forEachField(QStringView line, Take take)
{
    const qsizetype n = line.size();
    qsizetype p = 0;
    // Past the blanks after a field and its comma; a comma that ends the line gives one
    // more, empty, field.
    auto toNextField = [&] {
        while (p < n && isBlankChar(line[p]))
            ++p;
        if (p < n && line[p] == u',') {
            if (p + 1 == n)
                take(QStringView());
            ++p;
            while (p < n && isBlankChar(line[p]))
                ++p;
        }
    };
    while (p < n && isBlankChar(line[p]))
        ++p;
    while (p < n) {
        if (line[p] == u'"') {
            // Quoted: to the closing quote, or the end of the line when there is none.
            ++p;
            // Most quoted fields hold no doubled quote: one copy then.
            const qsizetype close = line.indexOf(u'"', p);
            if (close >= 0 && (close + 1 >= n || line[close + 1] != u'"')) {
                take(line.mid(p, close - p));
                p = close + 1;
                toNextField();
                continue;
            }
            QString field;
            while (p < n) {
                const qsizetype from = p;
                while (p < n && line[p] != u'"')
                    ++p;
                field += line.mid(from, p - from);
                if (p >= n)
                    break;
                if (p + 1 < n && line[p + 1] == u'"') {
                    field += u'"';
                    p += 2;
                    continue;
                }
                ++p;
                break;
            }
            take(std::move(field));
        } else {
            const qsizetype from = p;
            while (p < n && line[p] != u',' && !isBlankChar(line[p]))
                ++p;
            take(line.mid(from, p - from));
        }
        toNextField();
    }
}

// The texts that fill most cells share one copy instead of one per cell.
QString shared(QStringView field)
{
    static const QString common[] = {QStringLiteral("Clipboard"), QStringLiteral("Browser"),
                                     QStringLiteral("Yes"),       QStringLiteral("No"),
                                     QStringLiteral("N/A"),       QStringLiteral("Unresolved."),
                                     QStringLiteral("No Internet")};
    if (field.size() <= 11) {
        for (const QString &text : common) {
            if (field == text)
                return text;
        }
    }
    return field.toString();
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

std::vector<HistoryRow> parseHistoryCsv(QStringView text)
{
    std::vector<HistoryRow> rows;
    rows.reserve(size_t(text.count(u'\n') + 1));
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n) {
        const qsizetype from = p;
        while (p < n && text[p] != u'\r' && text[p] != u'\n')
            ++p;
        HistoryRow &row = rows.emplace_back();
        int column = 0;
        forEachField(text.mid(from, p - from), [&](auto &&field) {
            if (column < kHistoryColumns) {
                if constexpr (std::is_same_v<std::decay_t<decltype(field)>, QString>)
                    row[size_t(column)] = std::move(field);
                else
                    row[size_t(column)] = shared(field);
            }
            ++column;
        });
        if (p < n && text[p] == u'\r')
            ++p;
        if (p < n && text[p] == u'\n')
            ++p;
    }
    return rows;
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
    const QString text = decodeTextFile(bytes);
    bytes = QByteArray();
    if (text.contains(QChar(0))) {
        result.error = refused
            + QStringLiteral("It holds NUL characters: it is not a text file, or it is "
                             "a UTF-16 file without a byte-order mark.");
        return result;
    }
    result.lines = parseHistoryCsv(text);
    result.ok = true;
    return result;
}

bool writeHistoryCsv(const QString &path, const std::vector<HistoryRow> &rows, QString *error)
{
    AtomicFile file(path);
    auto put = [&file](const QString &text) { return file.write(text.toUtf8()); };
    bool ok = file.open();
    if (ok) {
        QString chunk;
        for (const HistoryRow &row : rows) {
            chunk += historyCsvLine(row);
            chunk += kLineEnd;
            if (chunk.size() > 256 * 1024) {
                ok = put(chunk);
                chunk.clear();
                if (!ok)
                    break;
            }
        }
        ok = ok && put(chunk) && file.commit();
    }
    if (!ok && error)
        *error = file.error().text;
    return ok;
}

} // namespace quorvane
