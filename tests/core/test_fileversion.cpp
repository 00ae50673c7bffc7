/*
 * These tests cover GetFileVersion. It gives back the version text held in a note of the built
 * program, and an empty string for any file without a readable note. Each data row names a kind of
 * file. The fixture builds that file on demand in the test's temporary folder: a copy with the
 * version bytes changed, a copy with the note section removed, a truncated copy, plain text, a
 * sparse huge file, a folder, or a path that does not exist. A fixture that cannot be made stops
 * the whole run through qFatal rather than failing one row.
 */
#include "platform/FileVersion.h"

#include "TestFiles.h"
#include "TestMain.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace test_fileversion {

using namespace quorvane;
using namespace quorvane::test;

class TestFileVersion : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;

    // Any earlier copy is removed first, because QFile::copy does not overwrite an existing file.
    QString copyOfProgram(const QString &name)
    {
        const QString copy = m_folder.filePath(name);
        QFile::remove(copy);
        if (!QFile::copy(QStringLiteral(QUORVANE_EXECUTABLE), copy))
            qFatal("cannot copy the program");
        return copy;
    }

    // The file a row names, made in the test's folder.
    QString fixture(const QString &kind)
    {
        if (kind == u"built program")
            return QStringLiteral(QUORVANE_EXECUTABLE);
        if (kind == u"version changed") {
            // The note: owner size 9, description size 8, type 1 (little-endian), then
            // the owner and the description, both padded to four bytes.
            const QByteArray note = QByteArray("\x09\0\0\0\x08\0\0\0\x01\0\0\0Quorvane\0\0\0\0", 24)
                                    + QByteArray(QUORVANE_VERSION);
            const QString copy = copyOfProgram(kind);
            QByteArray bytes = fileBytes(copy);
            // indexOf takes the first match of the header, the owner and the built version.
            const qsizetype at = bytes.indexOf(note);
            // The notes come first in the file; debug information may repeat the bytes.
            if (at < 0)
                qFatal("the version note is not in the program");
            bytes.replace(at + 24, 7, "9.8.7.6");
            if (!writeBytes(copy, bytes))
                qFatal("cannot write the changed copy");
            return copy;
        }
        if (kind == u"version note removed") {
            const QString copy = copyOfProgram(kind);
            // objcopy is looked up on the PATH. If it is missing or fails, the whole run stops.
            const QString objcopy = QStandardPaths::findExecutable(QStringLiteral("objcopy"));
            if (objcopy.isEmpty() || QProcess::execute(objcopy, {QStringLiteral("--remove-section=.note.quorvane.version"), copy}) != 0)
                qFatal("objcopy could not remove the note");
            return copy;
        }
        if (kind == u"cut short") {
            // The headers promise sections that are not there.
            const QString copy = m_folder.filePath(kind);
            // Only the first 4096 bytes of the program are kept.
            if (!writeBytes(copy, fileBytes(QStringLiteral(QUORVANE_EXECUTABLE)).left(4096)))
                qFatal("cannot write the short copy");
            return copy;
        }
        if (kind == u"text file") {
            const QString path = m_folder.filePath(kind);
            // The text starts like a name and a version, but it is not a program, so the reader
            // must give nothing.
            if (!writeBytes(path, "Quorvane 1.0.0.0\r\n"))
                qFatal("cannot write the text file");
            return path;
        }
        if (kind == u"huge file") {
            // Sparse: eight gigabytes that take no room and would take long to read.
            const QString path = m_folder.filePath(kind);
            QFile file(path);
            // Only the four-byte ELF magic is written, and resize then grows the file to 8 GiB (8
            // << 30). The file looks like a program at its start, and the reader must give up on
            // it without reading it through.
            if (!file.open(QIODevice::WriteOnly) || file.write("\x7f" "ELF") != 4 || !file.resize(8LL << 30))
                qFatal("cannot make the huge file");
            return path;
        }
        if (kind == u"folder")
            return m_folder.path();
        // Any other kind, "missing file" among them, names a path that is never created.
        return m_folder.filePath(QStringLiteral("missing"));
    }

private slots:
    // Only the built program and the changed copy have a version. Every other kind must give an
    // empty string, not an error or a guess.
    void readsTheVersionNoteOrNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("built program") << "built program" << QStringLiteral(QUORVANE_VERSION);
        QTest::newRow("version changed") << "version changed" << QStringLiteral("9.8.7.6");
        QTest::newRow("version note removed") << "version note removed" << QString();
        QTest::newRow("cut short") << "cut short" << QString();
        QTest::newRow("text file") << "text file" << QString();
        QTest::newRow("huge file") << "huge file" << QString();
        QTest::newRow("folder") << "folder" << QString();
        QTest::newRow("missing file") << "missing file" << QString();
    }
    void readsTheVersionNoteOrNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QCOMPARE(GetFileVersion(fixture(kind)), expected);
    }

};

QUORVANE_TEST_GUILESS_MAIN(TestFileVersion)

} // namespace test_fileversion

#include "test_fileversion.moc"
