#pragma once

#include "core/HistoryModel.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace quorvane {

// The history file: one line per table row, seven comma-separated fields, CR LF after
// every line, UTF-8 without a byte-order mark (but for a first cell that begins with
// U+FEFF: TextDecoding.h).

struct HistoryReadResult {
    bool ok = false;
    // Why the file was not read, for the user.
    QString error;
    // One row per line, the first line first.
    HistoryTable lines;
};

// The rows of a file's text, given as UTF-8; lines end at CR LF, LF or CR.
HistoryTable parseHistoryCsv(QByteArrayView text);
// Reads and parses a file. Refuses what is no text (NUL characters) and files too large
// to hold in memory.
HistoryReadResult readHistoryCsv(const QString &path);
// Files above this are refused.
inline constexpr qint64 kHistoryFileLimit = qint64(1) << 30;

// Writes every row to `path` atomically: a failure leaves the file as it was.
// Returns false on failure and sets `error` to the system's reason.
bool writeHistoryCsv(const QString &path, const HistoryTable &table, QString *error = nullptr);

} // namespace quorvane
