#pragma once

#include "core/SharedChunks.h"

#include <QByteArrayView>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace quorvane {

inline constexpr int kHistoryColumns = 7;
enum HistoryColumn { ColDate, ColTime, ColURL, ColOrigin, ColValidate, ColDomain, ColIP };

// One row of the capture history: seven plain texts.
using HistoryRow = std::array<QString, kHistoryColumns>;

// The cells of the capture history, stored compactly for tables of millions of rows:
// every text once as UTF-8 in large shared blocks, each row seven numbers naming its
// texts, and a short text of the repeated columns (date, time, origin, validation flag,
// domain, IP) stored once however many rows hold it.
//
// A copy is a snapshot that costs next to nothing to make: it shares the rows and the
// stored texts, may be read on another thread while the original goes on changing, and
// a change to either copies only the chunk of rows it falls in.
class HistoryTable {
public:
    HistoryTable() = default;
    HistoryTable(const HistoryTable &other);
    HistoryTable &operator=(const HistoryTable &other);
    HistoryTable(HistoryTable &&) noexcept = default;
    HistoryTable &operator=(HistoryTable &&) noexcept = default;
    explicit HistoryTable(const std::vector<HistoryRow> &rows);

    int rowCount() const { return int(m_rows.size()); }
    QByteArrayView utf8(int row, int column) const { return text(m_rows.at(row)[size_t(column)]); }
    QString cell(int row, int column) const;
    HistoryRow row(int row) const;
    // Every cell of the row is empty.
    bool isBlankRow(int row) const;

    void setCell(int row, int column, const QString &text) { setCellUtf8(row, column, text.toUtf8()); }
    void setCellUtf8(int row, int column, QByteArrayView text);
    void setRow(int row, const HistoryRow &cells);
    // Fewer rows drop those beyond; more rows come empty.
    void resize(int rows);
    void appendRow(const HistoryRow &cells);
    void removeRows(int first, int count);
    // Keeps the rows at `rows`, in that order.
    void keepRows(const std::vector<int> &rows);
    // Rows [first, last) in the order [middle, last) then [first, middle).
    void rotateRows(int first, int middle, int last);
    // For taking in rows rearranged elsewhere from `snapshot`, a copy of this table to
    // which, since, rows were only added and cells changed: the rows before the
    // snapshot's last one whose cells changed since. `position[r]` is where snapshot
    // row r went, or -1 when a change to it forbids the rearrangement: nothing then.
    std::optional<std::vector<int>> rowsChangedSince(const HistoryTable &snapshot,
                                                     const std::vector<int> &position) const;
    // Takes the rows of `arranged`, made by keepRows from `snapshot` with its last row
    // last: the rows `changed` (from rowsChangedSince) go where `position` says, and
    // the rows from the snapshot's last one on follow as they are now.
    void takeArranged(HistoryTable &arranged, const HistoryTable &snapshot, const std::vector<int> &position,
                      const std::vector<int> &changed);
    // The rows of `other` from `fromRow` on, after these rows; `atRow` rows of this
    // table are kept and the rest dropped. Stored texts are shared, not copied.
    void appendRows(const HistoryTable &other, int fromRow, int atRow);
    // All rows of `other` after these, its storage moved in rather than copied when these
    // rows fill whole chunks.
    void appendTable(HistoryTable &&other);

private:
    using TextId = quint32;
    using Cells = std::array<TextId, kHistoryColumns>;
    struct TextPlace {
        quint32 block;
        quint32 offset;
        quint32 size;
    };
    // A text of the index with the low bits of its hash, which spare most comparisons of
    // texts that only share a slot's neighbourhood.
    struct Slot {
        TextId id;
        quint32 hash;
    };
    // Slots (id 0 = free), open addressing; a copy starts without one, since only the
    // table that stores new texts needs it.
    struct Index {
        std::vector<Slot> cells;
        size_t used = 0;
        // The text each column stored last: a column often repeats it row after row.
        std::array<TextId, kHistoryColumns> last{};
        Index() = default;
        Index(const Index &) {}
        Index &operator=(const Index &) { return *this = Index(); }
        Index(Index &&) noexcept = default;
        Index &operator=(Index &&) noexcept = default;
    };

    QByteArrayView text(TextId id) const
    {
        if (id == 0)
            return {};
        const TextPlace &place = m_places.at(id - 1);
        return {m_blocks[place.block].get() + place.offset, qsizetype(place.size)};
    }
    TextId store(QByteArrayView text, int column);
    TextId append(QByteArrayView text);
    Slot *findSlot(QByteArrayView text, size_t hash);
    void growIndex();

    SharedChunks<Cells> m_rows;
    // Where text id i + 1 is stored; id 0 is the empty text.
    SharedChunks<TextPlace> m_places;
    std::vector<std::shared_ptr<char[]>> m_blocks;
    // The block new texts go to, -1 for none: a snapshot never writes into a block it
    // shares.
    int m_tail = -1;
    quint32 m_tailUsed = 0;
    quint32 m_tailSize = 0;
    Index m_index;
};

} // namespace quorvane
