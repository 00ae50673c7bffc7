#pragma once

#include "core/FileError.h"
#include "core/TextDecoding.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace quorvane {

// Files bigger than this are not URL lists; refusing them keeps a stray drop or a wrong
// choice in the open dialog from filling the memory (about four million URLs fit).
inline constexpr qint64 kMaxListFileBytes = qint64(256) * 1024 * 1024;

// Why a list file could not be read or written.
using ListFileError = FileError;

struct ListReadResult {
    QStringList texts;
    std::optional<ListFileError> error;
    bool ok() const { return !error; }
};

// Turns the bytes of a list file into its texts, fed in pieces of any size. The text is
// decoded as every text file of the program is (TextDecoding.h): a byte-order mark
// decides and is skipped; without one the file is UTF-8, or byte for character when it
// is not valid UTF-8. Lines end at CR LF, a lone CR or a lone LF; the empty piece after
// a final line break is no text.
class ListTextReader {
public:
    void feed(QByteArrayView bytes);
    // The texts read; call once after the last piece.
    QStringList finish();
    // A NUL character was read: the data is not text.
    bool sawNul() const { return m_sawNul; }

private:
    void startDecoding(QByteArrayView head);
    // With a byte-order mark: decoded in pieces, then split into lines.
    void split(QStringView text);
    // Without one: split into lines first, each line decoded once it is whole, so that
    // the lines already read can be taken byte for character when a later one is not
    // UTF-8.
    void splitBytes(QByteArrayView bytes);
    void addLine(QByteArrayView line);

    QByteArray m_head;
    bool m_started = false;
    std::optional<PieceDecoder> m_decoder;
    QStringList m_texts;
    QString m_partial;
    QByteArray m_partialBytes;
    // Lines are whole: nothing is carried from one to the next. A U+FEFF that starts a
    // line is text, not a mark.
    QStringDecoder m_lineDecoder{QStringConverter::Utf8,
                                 QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};
    bool m_afterCR = false;
    bool m_sawNul = false;
    bool m_byteForCharacter = false;
};

// Reads every line of a list file as one text, in file order. Binary data (NUL
// characters), files over kMaxListFileBytes and anything but a regular file once links
// are followed (a pipe, a device) are refused.
ListReadResult readListFile(const QString &path);

// Writes each text followed by CR LF, UTF-8 without a byte-order mark (but for a first
// text that begins with U+FEFF: TextDecoding.h), atomically
// (AtomicFile): on failure the previous file stays whole.
std::optional<ListFileError> writeListFile(const QString &path, const QStringList &lines);

// The heading of an HTML list page: the file name without folder and without its last
// extension; a name without a dot is used whole.
QString htmlListTitle(const QString &fileName);

// "Creation stamp" text: the locale's short date, a space, its long time without the
// time zone (as the history's times).
QString creationStamp(const QDateTime &when, const QLocale &locale = QLocale::system());

enum class HtmlListVariant { Links, PlainText };

// The lines of an HTML list page; the title and every URL are HTML-escaped.
QStringList htmlListPage(const QStringList &urls, const QString &title, HtmlListVariant variant,
                         const QString &stamp);

} // namespace quorvane
