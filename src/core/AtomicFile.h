#pragma once

#include "core/FileError.h"

#include <QByteArrayView>
#include <QSaveFile>
#include <optional>

namespace quorvane {

// The one way the program writes a file: the new content goes to a file of its own
// next to the old one and replaces it only once every byte has reached the disk. A
// short write (a full disk, a size limit), a failed flush or a failed replace leaves
// the old file whole. No GUI: any thread may use it, one object per thread.
class AtomicFile {
public:
    explicit AtomicFile(const QString &path);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    bool open();
    // Fails unless every byte was written; after a failure nothing more is written.
    bool write(QByteArrayView bytes);
    // Puts the new file in place. False after any failure, which leaves the old file.
    bool commit();
    // Why the last step failed.
    const FileError &error() const { return m_error; }

private:
    bool fail(int captured);

    QString m_path;
    QSaveFile m_file;
    FileError m_error;
    bool m_failed = false;
};

// Writes `bytes` as the whole new content of `path` through AtomicFile.
std::optional<FileError> writeFileAtomically(const QString &path, QByteArrayView bytes);

} // namespace quorvane
