#include "core/PreferencesFile.h"

#include "core/TextDecoding.h"

#include <SimpleIni.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quorvane {

namespace {

// Far beyond any preferences file; anything bigger is not one.
constexpr qint64 kLargestFile = 16 * 1024 * 1024;

const UChar *u(const QString &text) { return reinterpret_cast<const UChar *>(text.utf16()); }

bool isCommentOrBlank(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

// Values are single lines in this file.
QString oneLine(QString value)
{
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

} // namespace

struct PreferencesFile::Ini {
    CSimpleIniW data{true, false, false};
    Ini() { data.SetSpaces(false); }
};

PreferencesFile::PreferencesFile(QString path) : m_path(std::move(path)), m_ini(std::make_unique<Ini>()) {}

PreferencesFile::~PreferencesFile() = default;

PreferencesFile::Status PreferencesFile::load()
{
    m_ini = std::make_unique<Ini>();
    m_trailingComments.clear();

    QFile file(m_path);
    if (!file.exists())
        return m_status = Status::Missing;
    if (file.size() > kLargestFile || !file.open(QIODevice::ReadOnly))
        return m_status = Status::Unreadable;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return m_status = Status::Unreadable;
    const QString text = decodeTextFile(bytes);
    if (text.contains(QChar(0)))
        return m_status = Status::Unreadable;

    QStringList lines = text.split(QStringLiteral("\n"));
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    qsizetype lastContent = lines.size() - 1;
    while (lastContent >= 0 && isCommentOrBlank(lines[lastContent]))
        --lastContent;
    if (lastContent >= 0) {
        qsizetype firstComment = lastContent + 1;
        while (firstComment < lines.size() && lines[firstComment].trimmed().isEmpty())
            ++firstComment;
        if (firstComment < lines.size()) {
            QStringList tail = lines.mid(lastContent + 1);
            while (!tail.isEmpty() && tail.last().trimmed().isEmpty())
                tail.removeLast();
            m_trailingComments = tail.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
            lines.resize(lastContent + 1);
        }
    }
    const QByteArray utf8 = lines.join(QStringLiteral("\n")).toUtf8();
    if (m_ini->data.LoadData(utf8.constData(), size_t(utf8.size())) < 0) {
        m_ini = std::make_unique<Ini>();
        m_trailingComments.clear();
        return m_status = Status::Unreadable;
    }
    return m_status = Status::Loaded;
}

bool PreferencesFile::contains(const QString &section, const QString &key) const
{
    return m_ini->data.GetValue(u(section), u(key)) != nullptr;
}

QString PreferencesFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    const UChar *value = m_ini->data.GetValue(u(section), u(key));
    return value ? QString::fromUtf16(value) : fallback;
}

int PreferencesFile::readInt(const QString &section, const QString &key, int fallback) const
{
    bool ok = false;
    const int value = readString(section, key, QString()).trimmed().toInt(&ok, 10);
    return ok ? value : fallback;
}

bool PreferencesFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    return readInt(section, key, fallback ? 1 : 0) != 0;
}

void PreferencesFile::writeString(const QString &section, const QString &key, const QString &value)
{
    m_ini->data.SetValue(u(section), u(key), u(oneLine(value)));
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
    if (m_status == Status::Unreadable)
        return false;
    const QFileInfo info(m_path);
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Marked read-only: honoured even for a user whom the system would let write.
    if (info.exists() && !(info.permissions() & anyWrite))
        return false;

    std::string saved;
    if (m_ini->data.Save(saved, false) < 0)
        return false;
    QByteArray bytes = QByteArray::fromStdString(saved);
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    // One blank line between sections is enough.
    while (bytes.contains("\r\n\r\n\r\n"))
        bytes.replace("\r\n\r\n\r\n", "\r\n\r\n");
    bytes += m_trailingComments;

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    m_status = Status::Loaded;
    return true;
}

} // namespace quorvane
