/*
 * Keeps an INI file as a list of lines, each holding its text and its own line end, so that save
 * writes every line it did not change back exactly as read. load splits the decoded text into
 * those lines. Each lookup scans them from the top, matching section and key names without letter
 * case. Writes change or insert single lines, and save joins them and writes the file at once. The
 * status set by load decides whether save may write at all.
 */
#include "core/PreferencesFile.h"

#include "core/AtomicFile.h"
#include "core/RegularFile.h"
#include "core/TextDecoding.h"

#include <QFileInfo>

#include <cerrno>

namespace quorvane {

namespace {

// Far beyond any preferences file; anything bigger is not one.
constexpr qint64 kLargestFile = 16 * 1024 * 1024;

// A section header: "[" then the name up to "]", or to the end of the line when a
// hand edit left the bracket out.
bool sectionOf(QStringView line, QStringView *name)
{
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return false;
    // For example "[ Navigation ]" gives "Navigation", and so does "[Navigation" with its bracket
    // left out.
    const qsizetype close = trimmed.indexOf(u']');
    *name = (close < 0 ? trimmed.sliced(1) : trimmed.sliced(1, close - 1)).trimmed();
    return true;
}

// A key line: a name, "=", a value; comments and lines without "=" are none.
bool keyOf(QStringView line, QStringView *key, QStringView *value = nullptr)
{
    const QStringView trimmed = line.trimmed();
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
        return false;
    const qsizetype equals = trimmed.indexOf(u'=');
    // A line with no "=" at all, or one starting with "=", has no name and is not a key.
    if (equals <= 0)
        return false;
    *key = trimmed.first(equals).trimmed();
    if (value)
        *value = trimmed.sliced(equals + 1).trimmed();
    return !key->isEmpty();
}

// Section and key names both match through this, so "navigation" finds a "[Navigation]" header.
bool sameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Values are single lines in this file.
QString oneLine(QString value)
{
    // A value holding a line break would otherwise become extra lines that load would read as
    // further keys or sections.
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

} // namespace

PreferencesFile::PreferencesFile(QString path) : m_path(std::move(path)) {}

PreferencesFile::Status PreferencesFile::load()
{
    // Cleared first, so a failed load keeps no lines from an earlier one.
    m_lines.clear();
    m_lineEnd = QStringLiteral("\r\n");
    QByteArray bytes;
    const RegularFileRead read = readRegularFile(m_path, kLargestFile, bytes);
    // A missing file is not an error: reads give their defaults and save may create it.
    if (read.outcome == RegularFileRead::Outcome::SystemError && read.osError == ENOENT)
        return m_status = Status::Missing;
    if (!read.ok())
        return m_status = Status::Unreadable;
    const QString text = decodeTextFile(bytes);
    // Decoded text holding a NUL character is taken as not being an INI text.
    if (text.contains(QChar(0)))
        return m_status = Status::Unreadable;

    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        // For example "a\r\nb\nc" splits into ("a", CR LF), ("b", LF) and ("c", no end); a lone CR
        // also ends a line.
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        qsizetype next = end;
        if (next < n && text[next] == u'\r')
            ++next;
        if (next < n && text[next] == u'\n')
            ++next;
        m_lines.append({text.sliced(start, end - start), text.sliced(end, next - end)});
        start = next;
    }
    // New lines end as the file's first line does.
    if (!m_lines.isEmpty() && !m_lines.first().end.isEmpty())
        m_lineEnd = m_lines.first().end;
    return m_status = Status::Loaded;
}

qsizetype PreferencesFile::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QStringView name;
        if (sectionOf(m_lines[i].text, &name) && sameName(name, section))
            return i;
    }
    return -1;
}

qsizetype PreferencesFile::findKey(const QString &section, const QString &key) const
{
    // Keys before the first section belong to none.
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QStringView name;
        if (sectionOf(m_lines[i].text, &name)) {
            // Each header resets the match, so a section given twice is searched in both parts,
            // the earlier part first.
            inSection = sameName(name, section);
            continue;
        }
        if (inSection && keyOf(m_lines[i].text, &name) && sameName(name, key))
            return i;
    }
    return -1;
}

bool PreferencesFile::contains(const QString &section, const QString &key) const
{
    return findKey(section, key) >= 0;
}

QString PreferencesFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    const qsizetype line = findKey(section, key);
    if (line < 0)
        return fallback;
    QStringView name, value;
    keyOf(m_lines[line].text, &name, &value);
    return value.toString();
}

int PreferencesFile::readInt(const QString &section, const QString &key, int fallback) const
{
    bool ok = false;
    // A missing key reads as an empty string, which fails toInt and gives the fallback, as "yes"
    // does; "2" reads as 2.
    const int value = readString(section, key, QString()).toInt(&ok, 10);
    return ok ? value : fallback;
}

bool PreferencesFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    // The fallback goes through readInt as 1 or 0, so any non-zero integer in the file reads as
    // true.
    return readInt(section, key, fallback ? 1 : 0) != 0;
}

void PreferencesFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString text = oneLine(value);
    const qsizetype existing = findKey(section, key);
    if (existing >= 0) {
        QStringView name, old;
        keyOf(m_lines[existing].text, &name, &old);
        // An unchanged value leaves the line as the user wrote it.
        if (old != text.trimmed())
            m_lines[existing].text = name.toString() + u'=' + text;
        return;
    }
    const Line line{key + u'=' + text, m_lineEnd};
    qsizetype header = findSection(section);
    if (header < 0) {
        // Gives the last line an end and a blank line after it, so the new header does not join
        // the last line or sit right below it.
        if (!m_lines.isEmpty()) {
            if (m_lines.last().end.isEmpty())
                m_lines.last().end = m_lineEnd;
            if (!m_lines.last().text.trimmed().isEmpty())
                m_lines.append({QString(), m_lineEnd});
        }
        m_lines.append({u'[' + section + u']', m_lineEnd});
        m_lines.append(line);
        return;
    }
    // After the section's last key, so that comments about the next section stay with it.
    qsizetype after = header;
    // If the section has no key yet, the new key goes straight after its header.
    for (qsizetype i = header + 1; i < m_lines.size(); ++i) {
        QStringView name;
        if (sectionOf(m_lines[i].text, &name))
            break;
        if (keyOf(m_lines[i].text, &name))
            after = i;
    }
    // Without an end here, the line and the new key would be joined into one line on save.
    if (m_lines[after].end.isEmpty())
        m_lines[after].end = m_lineEnd;
    m_lines.insert(after + 1, line);
}

void PreferencesFile::writeInt(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void PreferencesFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool PreferencesFile::save()
{
    // A file that load could not read is never overwritten.
    if (m_status == Status::Unreadable)
        return false;
    const QFileInfo info(m_path);
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Marked read-only: honoured even for a user whom the system would let write.
    if (info.exists() && !(info.permissions() & anyWrite))
        return false;

    QString text;
    for (const Line &line : std::as_const(m_lines))
        text += line.text + line.end;
    QByteArray bytes = text.toUtf8();
    if (needsUtf8Mark(text))
        bytes.prepend(kUtf8Mark);
    // A true result from writeFileAtomically is taken as failure.
    if (writeFileAtomically(m_path, bytes))
        return false;
    // A file that was missing before is Loaded once written.
    m_status = Status::Loaded;
    return true;
}

} // namespace quorvane
