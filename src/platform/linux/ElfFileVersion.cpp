// GetFileVersion for ELF program files: the version note, found through the section
// headers. Every offset and size comes from the file and is checked against it.
#include "platform/FileVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <optional>

namespace quorvane {

namespace {

// Bounds on what is read, far above what a real program file has.
constexpr quint64 kLargestSectionTable = 1 << 20;
// Section type 7 is SHT_NOTE in the ELF standard; the 64 KiB bound stops a huge note section from
// being read whole.
constexpr quint64 kLargestNoteSection = 64 * 1024;
constexpr quint32 kSectionTypeNote = 7;

class ElfReader {
public:
    explicit ElfReader(QFile &file) : m_file(file) {}

    // Reads up to 64 bytes, enough for either header size, and accepts only class 1 or 2 and
    // encoding 1 or 2. A 32-bit file needs 52 bytes, a 64-bit one 64.
    bool readHeader()
    {
        m_header = readAt(0, 64);
        if (m_header.size() < 52 || !m_header.startsWith("\x7f" "ELF"))
            return false;
        m_is64 = m_header[4] == 2;
        m_bigEndian = m_header[5] == 2;
        return (m_header[4] == 1 || m_is64) && (m_header[5] == 1 || m_bigEndian)
               && m_header.size() >= (m_is64 ? 64 : 52);
    }

    QString versionNote()
    {
        // ELF header fields: e_shoff at 0x28 or 0x20, e_shentsize at 0x3a or 0x2e, e_shnum at 0x3c
        // or 0x30. Both 16-bit values together bound the table to 65535 × 65535 bytes before the 1
        // MiB check.
        const quint64 tableOffset = m_is64 ? u64(m_header, 0x28) : u32(m_header, 0x20);
        const quint32 entrySize = u16(m_header, m_is64 ? 0x3a : 0x2e);
        const quint32 count = u16(m_header, m_is64 ? 0x3c : 0x30);
        // An entry shorter than the standard size (0x28 or 0x40) would let the field reads below
        // run past it.
        if (entrySize < (m_is64 ? 0x40u : 0x28u) || quint64(entrySize) * count > kLargestSectionTable)
            return {};
        const QByteArray table = readAt(tableOffset, quint64(entrySize) * count);
        // readAt gives an empty table when the table lies beyond the file's end, so this stops at
        // once rather than reading past the bytes that were read.
        for (quint32 i = 0; i < count && qint64(i + 1) * entrySize <= table.size(); ++i) {
            const QByteArray entry = table.mid(qsizetype(i) * entrySize, entrySize);
            if (u32(entry, 4) != kSectionTypeNote)
                continue;
            // sh_offset, sh_size and sh_addralign of the section entry.
            const quint64 offset = m_is64 ? u64(entry, 0x18) : u32(entry, 0x10);
            const quint64 size = m_is64 ? u64(entry, 0x20) : u32(entry, 0x14);
            const quint64 align = m_is64 ? u64(entry, 0x30) : u32(entry, 0x20);
            if (size > kLargestNoteSection)
                continue;
            // Notes aligned to 8 are padded to 8; any other alignment, including 0, is treated as
            // 4.
            if (std::optional<QString> version = findNote(readAt(offset, size), align == 8 ? 8 : 4))
                return *version;
        }
        return {};
    }

private:
    std::optional<QString> findNote(const QByteArray &notes, quint64 align) const
    {
        // Rounds up to the alignment: with align 4, an owner of 9 bytes takes 12, so the
        // description starts 24 bytes after the note's start.
        const auto padded = [align](quint64 n) { return (n + align - 1) / align * align; };
        quint64 at = 0;
        while (at + 12 <= quint64(notes.size())) {
            const quint64 ownerSize = u32(notes, at);
            const quint64 descSize = u32(notes, at + 4);
            const quint32 type = u32(notes, at + 8);
            const quint64 ownerAt = at + 12;
            const quint64 descAt = ownerAt + padded(ownerSize);
            // A note that claims more than the section holds ends the search in this section only;
            // the caller moves on to the next note section.
            if (descAt + descSize > quint64(notes.size()))
                return std::nullopt;
            const QByteArray owner = notes.mid(qsizetype(ownerAt), qsizetype(ownerSize));
            // sizeof includes the terminating NUL, so the owner must be the 9 bytes of the name
            // and its NUL, not a longer or unterminated name.
            if (type == kVersionNoteType && owner == QByteArray(kVersionNoteOwner, sizeof(kVersionNoteOwner)))
                return trimmed(notes.mid(qsizetype(descAt), qsizetype(descSize)));
            at = descAt + padded(descSize);
        }
        return std::nullopt;
    }

    static QString trimmed(const QByteArray &text)
    {
        qsizetype begin = 0;
        qsizetype end = text.size();
        // Treats every byte up to space (0x20) and DEL (0x7f) as trimmable; bytes above 0x7f are
        // kept for UTF-8.
        const auto blankOrControl = [](char c) { return quint8(c) <= 0x20 || c == 0x7f; };
        while (begin < end && blankOrControl(text[begin]))
            ++begin;
        while (end > begin && blankOrControl(text[end - 1]))
            --end;
        return QString::fromUtf8(text.mid(begin, end - begin));
    }

    QByteArray readAt(quint64 offset, quint64 size)
    {
        // Comparing size against the room left after offset, rather than adding them, keeps an
        // offset near 2^64 from wrapping around.
        if (offset > quint64(m_file.size()) || size > quint64(m_file.size()) - offset || !m_file.seek(qint64(offset)))
            return {};
        return m_file.read(qint64(size));
    }

    // No bounds check here: callers read only inside the header's checked 52 or 64 bytes, an entry
    // of at least the standard size, or a note whose 12-byte head is known to fit.
    quint16 u16(const QByteArray &bytes, quint64 at) const
    {
        const uchar *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
        return m_bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    }
    quint32 u32(const QByteArray &bytes, quint64 at) const
    {
        const uchar *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
        return m_bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
    quint64 u64(const QByteArray &bytes, quint64 at) const
    {
        const uchar *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
        return m_bigEndian ? qFromBigEndian<quint64>(p) : qFromLittleEndian<quint64>(p);
    }

    QFile &m_file;
    QByteArray m_header;
    bool m_is64 = false;
    bool m_bigEndian = false;
};

} // namespace

QString GetFileVersion(const QString &path)
{
    // A pipe or a device would block or never end; only a regular file is read.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    ElfReader reader(file);
    // versionNote relies on readHeader having set the class and byte order first.
    return reader.readHeader() ? reader.versionNote() : QString();
}

} // namespace quorvane
