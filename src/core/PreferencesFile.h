#pragma once

#include <QString>
#include <memory>

namespace quorvane {

// The program's INI file, kept the way hand-edited INI files expect: sections and keys
// stay in the order the file has them, a new key goes to the end of its section and a
// new section to the end of the file; keys are written key=value; sections and comments
// that a user added survive a save. Section and key names match without letter case.
class PreferencesFile {
public:
    enum class Status {
        Missing,     // no file: every read gives its default
        Loaded,
        Unreadable,  // exists but cannot be read, or is not an INI text; never overwritten
    };

    explicit PreferencesFile(QString path);
    ~PreferencesFile();
    PreferencesFile(const PreferencesFile &) = delete;
    PreferencesFile &operator=(const PreferencesFile &) = delete;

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

    // Writes the whole file at once, UTF-8 with CR LF line ends: either the new file is
    // complete on disk or the old one is left as it was. Fails for a file marked
    // read-only and for one that load() found unreadable.
    bool save();

private:
    struct Ini;
    QString m_path;
    std::unique_ptr<Ini> m_ini;
    Status m_status = Status::Missing;
    // Comment lines after the last key; the INI parser has nothing to attach them to.
    QByteArray m_trailingComments;
};

} // namespace quorvane
