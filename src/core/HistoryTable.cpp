/*
 * Keeps each cell as an id naming a UTF-8 text: ids count from 1 in the order texts are stored,
 * and each maps through m_places to a block, an offset and a size, with 0 for the empty text.
 * store looks up short texts of every column but the URL in an open-addressing index, or hands
 * them to append, which fills the tail block. Copies share rows, places and blocks but start with
 * no tail and no index. appendRows and appendTable take in another table's texts by shifting its
 * block numbers and ids past these.
 */
#include "core/HistoryTable.h"

#include <QHashFunctions>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace quorvane {

namespace {

// Texts are packed into 1 MiB blocks; a longer text gets a block of its own size.
constexpr quint32 kBlockSize = 1 << 20;
// Longer texts are rarely repeated: not worth looking up.
constexpr qsizetype kSharedTextLimit = 64;

bool sharesTexts(int column) { return column != ColURL; }

} // namespace

// Tail and index stay at their defaults, so the copy's first new text opens a block of its own and
// its index starts empty.
HistoryTable::HistoryTable(const HistoryTable &other)
    : m_rows(other.m_rows), m_places(other.m_places), m_blocks(other.m_blocks)
{
}

HistoryTable &HistoryTable::operator=(const HistoryTable &other)
{
    if (this != &other)
        *this = HistoryTable(other);
    return *this;
}

HistoryTable::HistoryTable(const std::vector<HistoryRow> &rows)
{
    m_rows.reserve(qsizetype(rows.size()));
    for (const HistoryRow &row : rows)
        appendRow(row);
}

// The snapshot's last row is not compared, since takeArranged takes it and all later rows as they
// are now. Rows compare by text id, valid in both tables because texts are only ever added. An
// empty snapshot gives an empty list.
std::optional<std::vector<int>> HistoryTable::rowsChangedSince(const HistoryTable &snapshot,
                                                              const std::vector<int> &position) const
{
    const int last = snapshot.rowCount() - 1;
    std::vector<int> changed;
    if (rowCount() < snapshot.rowCount())
        return std::nullopt;
    for (int r = 0; r < last; ++r) {
        // Rows of a chunk both still share are the same.
        if (m_rows.sharesChunkOf(snapshot.m_rows, r)) {
            // Jumps to the chunk's last row so that ++r starts the next chunk; with a chunk size
            // of 256, r = 300 becomes 511.
            r = int((r / m_rows.kChunkSize + 1) * m_rows.kChunkSize) - 1;
            continue;
        }
        if (m_rows.at(r) == snapshot.m_rows.at(r))
            continue;
        if (position[size_t(r)] < 0)
            return std::nullopt;
        changed.push_back(r);
    }
    return changed;
}

void HistoryTable::takeArranged(HistoryTable &arranged, const HistoryTable &snapshot, const std::vector<int> &position,
                                const std::vector<int> &changed)
{
    // The text ids of the arranged rows are those of the snapshot, which this table
    // keeps: texts are only ever added.
    const int last = snapshot.rowCount() - 1;
    SharedChunks<Cells> rows = std::move(arranged.m_rows);
    // keepRows put the snapshot's last row last; it goes here because appendFrom adds it back as
    // it is now, with every row after it.
    rows.removeLast();
    for (int r : changed)
        rows.set(position[size_t(r)], m_rows.at(r));
    rows.appendFrom(m_rows, last);
    arranged.m_rows = std::exchange(m_rows, std::move(rows));
}

HistoryRow HistoryTable::row(int row) const
{
    HistoryRow cells;
    for (int c = 0; c < kHistoryColumns; ++c)
        cells[size_t(c)] = cell(row, c);
    return cells;
}

// store never stores an empty text, so all-zero ids mean every cell is empty; rows added by resize
// start that way.
bool HistoryTable::isBlankRow(int row) const
{
    const Cells &cells = m_rows.at(row);
    return std::all_of(cells.begin(), cells.end(), [](TextId id) { return id == 0; });
}

QString HistoryTable::cell(int row, int column) const
{
    // A U+FEFF that starts a cell is text, not a byte-order mark.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(utf8(row, column));
}

void HistoryTable::setCellUtf8(int row, int column, QByteArrayView text)
{
    const TextId id = store(text, column);
    m_rows.write(row)[size_t(column)] = id;
}

void HistoryTable::setRow(int row, const HistoryRow &cells)
{
    for (int c = 0; c < kHistoryColumns; ++c)
        setCell(row, c, cells[size_t(c)]);
}

void HistoryTable::resize(int rows) { m_rows.resize(rows); }

void HistoryTable::appendRow(const HistoryRow &cells)
{
    m_rows.append({});
    setRow(rowCount() - 1, cells);
}

void HistoryTable::removeRows(int first, int count)
{
    m_rows.remove(first, count);
}

void HistoryTable::keepRows(const std::vector<int> &rows) { m_rows = m_rows.gathered(rows); }

void HistoryTable::rotateRows(int first, int middle, int last)
{
    m_rows.rotate(first, middle, last);
}

// other's blocks are shared by pointer, and its ids move by this table's place count: with 10
// places and 2 blocks here, other's id 3 in its block 0 becomes id 13 in block 2; id 0 stays 0.
void HistoryTable::appendRows(const HistoryTable &other, int fromRow, int atRow)
{
    const auto blockShift = quint32(m_blocks.size());
    const auto idShift = TextId(m_places.size());
    m_blocks.insert(m_blocks.end(), other.m_blocks.begin(), other.m_blocks.end());
    m_places.reserve(m_places.size() + other.m_places.size());
    for (qsizetype i = 0; i < other.m_places.size(); ++i) {
        TextPlace place = other.m_places.at(i);
        place.block += blockShift;
        m_places.append(place);
    }
    m_rows.resize(atRow);
    m_rows.reserve(atRow + other.m_rows.size() - fromRow);
    for (qsizetype r = fromRow; r < other.m_rows.size(); ++r) {
        Cells cells = other.m_rows.at(r);
        for (TextId &id : cells)
            id = id == 0 ? 0 : id + idShift;
        m_rows.append(cells);
    }
}

// Moved chunks keep the rows in order only when these rows end on a chunk boundary; otherwise the
// rows are copied.
void HistoryTable::appendTable(HistoryTable &&other)
{
    if (m_rows.size() % m_rows.kChunkSize != 0) {
        appendRows(other, 0, rowCount());
        return;
    }
    // The ids of `other` shift by whole chunks of places, so that its places move in.
    m_places.resize((m_places.size() + m_places.kChunkSize - 1) / m_places.kChunkSize * m_places.kChunkSize);
    const auto blockShift = quint32(m_blocks.size());
    const auto idShift = TextId(m_places.size());
    for (qsizetype i = 0; i < other.m_places.size(); ++i)
        other.m_places.write(i).block += blockShift;
    for (qsizetype r = 0; r < other.m_rows.size(); ++r) {
        for (TextId &id : other.m_rows.write(r))
            id = id == 0 ? 0 : id + idShift;
    }
    m_places.appendChunks(std::move(other.m_places));
    m_rows.appendChunks(std::move(other.m_rows));
    m_blocks.insert(m_blocks.end(), other.m_blocks.begin(), other.m_blocks.end());
    other = HistoryTable();
}

HistoryTable::TextId HistoryTable::store(QByteArrayView text, int column)
{
    if (text.isEmpty())
        return 0;
    // URL cells and texts over 64 bytes skip the index and are always appended.
    if (!sharesTexts(column) || text.size() > kSharedTextLimit)
        return append(text);
    TextId &last = m_index.last[size_t(column)];
    if (last != 0 && this->text(last) == text)
        return last;
    // Keeps the index at most half full, so findSlot always meets a free slot; the first call
    // grows an empty index to 64 slots.
    if ((m_index.used + 1) * 2 > m_index.cells.size())
        growIndex();
    const size_t hash = qHash(text);
    Slot *slot = findSlot(text, hash);
    if (slot->id == 0) {
        *slot = {append(text), quint32(hash)};
        ++m_index.used;
    }
    return last = slot->id;
}

HistoryTable::Slot *HistoryTable::findSlot(QByteArrayView text, size_t hash)
{
    // Linear probing; the mask needs a power-of-two size, which growIndex keeps. Stored hash bits
    // are compared first, so texts are compared only on a likely match.
    const size_t mask = m_index.cells.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = m_index.cells[i];
        if (slot.id == 0 || (slot.hash == quint32(hash) && this->text(slot.id) == text))
            return &slot;
    }
}

void HistoryTable::growIndex()
{
    // Each entry is reinserted with its stored 32 hash bits, which pick the same start slot as the
    // full hash for any index under 2^32 slots.
    std::vector<Slot> old = std::move(m_index.cells);
    m_index.cells.assign(std::max<size_t>(64, old.size() * 2), Slot{0, 0});
    for (const Slot &slot : old) {
        if (slot.id != 0)
            *findSlot(text(slot.id), slot.hash) = slot;
    }
}

HistoryTable::TextId HistoryTable::append(QByteArrayView text)
{
    const auto size = quint32(text.size());
    if (m_tail < 0 || m_tailSize - m_tailUsed < size) {
        // A long text gets a block of its own; the tail block stays for short ones.
        const quint32 blockSize = std::max(size, kBlockSize);
        m_blocks.emplace_back(new char[blockSize]);
        // A text over a quarter block takes the new block alone and the tail stays for short
        // texts: a 300 KiB text gets a 1 MiB block, a 2 MiB text a 2 MiB block.
        if (size * 4 > kBlockSize && m_tail >= 0) {
            std::memcpy(m_blocks.back().get(), text.data(), size);
            m_places.append({quint32(m_blocks.size() - 1), 0, size});
            return TextId(m_places.size());
        }
        m_tail = int(m_blocks.size() - 1);
        m_tailUsed = 0;
        m_tailSize = blockSize;
    }
    std::memcpy(m_blocks[size_t(m_tail)].get() + m_tailUsed, text.data(), size);
    m_places.append({quint32(m_tail), m_tailUsed, size});
    m_tailUsed += size;
    return TextId(m_places.size());
}

} // namespace quorvane
