#pragma once

#include <QString>
#include <QStringList>

namespace quorvane {

// The program's INI file, kept the way hand-edited INI files expect: every line the
// program does not write (comments, a user's own sections and keys, lines it cannot
// make sense of) stays exactly as it was, in its place; an existing key is replaced in
// its own line, a new key goes after the last key of its section and a new section to
// the end of the file; keys are written key=value. Section and key names match without
// letter case; of a key given twice, the first counts, as private-profile readers do.
class PreferencesFile {
public:
    enum class Status {
        Missing,     // no file: every read gives its default
        Loaded,
        Unreadable,  // exists but cannot be read, or is not an INI text; never overwritten
    };

    explicit PreferencesFile(QString path);

    // Reads the file as it is on disk now, forgetting unsaved changes.
    Status load();
    Status status() const { return m_status; }
    QString path() const { return m_path; }

    bool contains(const QString &section, const QString &key) const;
    // True for any non-zero integer; a missing key or a value that is not an integer
    // gives the default.
    bool readBool(const QString &section, const QString &key, bool fallback) const;
    int readInt(const QString &section, const QString &key, int fallback) const;
    QString readString(const QString &section, const QString &key, const QString &fallback) const;

    // Booleans are written "1" or "0".
    void writeBool(const QString &section, const QString &key, bool value);
    void writeInt(const QString &section, const QString &key, int value);
    void writeString(const QString &section, const QString &key, const QString &value);

    // Writes the whole file at once, UTF-8: either the new file is complete on disk or
    // the old one is left as it was. Fails for a file marked
    // read-only and for one that load() found unreadable.
    bool save();

private:
    struct Line {
        QString text;
        // The line's own end as read (CR LF, LF, CR, or none for a last line without).
        QString end;
    };
    // How the lines the program adds end: as the file's lines do, CR LF for a new file.
    QString m_lineEnd = QStringLiteral("\r\n");
    // The line holding `key` in `section`, or -1.
    qsizetype findKey(const QString &section, const QString &key) const;
    // The header line of `section`, or -1.
    qsizetype findSection(const QString &section) const;

    QString m_path;
    QList<Line> m_lines;
    Status m_status = Status::Missing;
};

} // namespace quorvane
