#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace quorvane {

// A long array kept in chunks that copies share: a copy costs a pointer per chunk, and
// the first change to a shared chunk copies that chunk alone, so that a change on the
// GUI thread while a worker reads a copy never copies the whole array. A copy may be read
// on another thread while the original changes.
template <typename T>
class SharedChunks {
public:
    static constexpr qsizetype kChunkSize = 4096;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const T &at(qsizetype i) const { return (*m_chunks[size_t(i / kChunkSize)])[size_t(i % kChunkSize)]; }
    const T &operator[](qsizetype i) const { return at(i); }
    // The item for writing: its chunk is copied first while a copy of the array shares it.
    T &write(qsizetype i)
    {
        std::shared_ptr<Chunk> &chunk = m_chunks[size_t(i / kChunkSize)];
        if (chunk.use_count() > 1)
            chunk = std::make_shared<Chunk>(*chunk);
        return (*chunk)[size_t(i % kChunkSize)];
    }
    void set(qsizetype i, const T &value) { write(i) = value; }

    void append(const T &value)
    {
        // Items beyond the size are never read: a new chunk is left as it comes.
        if (m_size % kChunkSize == 0 && size_t(m_size / kChunkSize) == m_chunks.size())
            m_chunks.push_back(std::make_shared_for_overwrite<Chunk>());
        ++m_size;
        write(m_size - 1) = value;
    }
    // Fewer items drop those beyond; more come as T{}.
    void resize(qsizetype size)
    {
        size = std::max<qsizetype>(size, 0);
        if (size < m_size) {
            m_size = size;
            m_chunks.resize(size_t((size + kChunkSize - 1) / kChunkSize));
            return;
        }
        while (m_size < size)
            append(T{});
    }
    void reserve(qsizetype size) { m_chunks.reserve(size_t((size + kChunkSize - 1) / kChunkSize)); }
    // Removes `count` items from `first` on; the later ones move up.
    void remove(qsizetype first, qsizetype count)
    {
        for (qsizetype i = first; i + count < m_size; ++i)
            set(i, at(i + count));
        resize(m_size - count);
    }
    void removeLast() { resize(m_size - 1); }
    // Items [first, last) in the order [middle, last) then [first, middle).
    void rotate(qsizetype first, qsizetype middle, qsizetype last)
    {
        std::vector<T> items;
        items.reserve(size_t(last - first));
        for (qsizetype i = middle; i < last; ++i)
            items.push_back(at(i));
        for (qsizetype i = first; i < middle; ++i)
            items.push_back(at(i));
        for (size_t k = 0; k < items.size(); ++k)
            set(first + qsizetype(k), items[k]);
    }
    // `count` items, item k being `itemOf(k)`, made chunk by chunk.
    template <typename ItemOf>
    static SharedChunks made(qsizetype count, ItemOf itemOf)
    {
        SharedChunks result;
        result.m_size = std::max<qsizetype>(count, 0);
        result.m_chunks.reserve(size_t((result.m_size + kChunkSize - 1) / kChunkSize));
        for (qsizetype first = 0; first < result.m_size; first += kChunkSize) {
            auto chunk = std::make_shared_for_overwrite<Chunk>();
            const qsizetype last = std::min(result.m_size, first + kChunkSize);
            for (qsizetype k = first; k < last; ++k)
                (*chunk)[size_t(k - first)] = itemOf(k);
            result.m_chunks.push_back(std::move(chunk));
        }
        return result;
    }
    // The items at `indexes`, in that order.
    SharedChunks gathered(const std::vector<int> &indexes) const
    {
        return made(qsizetype(indexes.size()), [&](qsizetype k) { return at(indexes[size_t(k)]); });
    }
    // The items of `other` after these, its chunks moved in as they are: these must fill
    // whole chunks.
    void appendChunks(SharedChunks &&other)
    {
        Q_ASSERT(m_size % kChunkSize == 0 && m_chunks.size() == size_t(m_size / kChunkSize));
        m_chunks.insert(m_chunks.end(), std::make_move_iterator(other.m_chunks.begin()),
                        std::make_move_iterator(other.m_chunks.end()));
        m_size += std::exchange(other.m_size, 0);
        other.m_chunks.clear();
    }
    // Items [first, end) of `other` after these.
    void appendFrom(const SharedChunks &other, qsizetype first)
    {
        for (qsizetype i = first; i < other.size(); ++i)
            append(other.at(i));
    }
    // Whether item i is stored in the same place as item i of `other`: then it is the
    // same in both, since changing it would have copied its chunk first.
    bool sharesChunkOf(const SharedChunks &other, qsizetype i) const
    {
        const size_t chunk = size_t(i / kChunkSize);
        return chunk < m_chunks.size() && chunk < other.m_chunks.size() && m_chunks[chunk] == other.m_chunks[chunk];
    }

    // Whether the first `count` items equal those of `other`.
    bool startsWith(const SharedChunks &other, qsizetype count) const
    {
        if (m_size < count || other.m_size < count)
            return false;
        for (qsizetype i = 0; i < count; ++i) {
            if (sharesChunkOf(other, i))
                i = (i / kChunkSize + 1) * kChunkSize - 1;
            else if (!(at(i) == other.at(i)))
                return false;
        }
        return true;
    }

private:
    using Chunk = std::array<T, size_t(kChunkSize)>;
    std::vector<std::shared_ptr<Chunk>> m_chunks;
    qsizetype m_size = 0;
};

} // namespace quorvane
