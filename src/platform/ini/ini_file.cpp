#include "platform/ini/ini_file.h"

#include "platform/text/error.h"
#include "platform/text/windows1252.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <vector>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace platform {

namespace {

enum class Encoding { Utf8, Utf8WithBom, Windows1252 };

const QByteArray Utf8Bom("\xEF\xBB\xBF");

struct Line {
    QString text;
    QString end; // "\r\n", "\n" or "" for a last line without a line break
};

struct Content {
    std::vector<Line> lines;
    Encoding encoding = Encoding::Utf8;
    QString newLine = QStringLiteral("\n");
};

// The section a header line opens; nothing for any other line.
std::optional<QString> sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool isKeyLine(const QString &line, const QString &key)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq >= 0 && !sectionOf(line)
           && line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0;
}

enum class LoadResult { Loaded, Missing, Unreadable };

LoadResult load(const QString &fileName, Content &content)
{
    QFile file(fileName);
    if (!file.exists())
        return LoadResult::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return LoadResult::Unreadable;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return LoadResult::Unreadable;

    QString text;
    if (bytes.startsWith(Utf8Bom)) {
        content.encoding = Encoding::Utf8WithBom;
        bytes.remove(0, Utf8Bom.size());
        text = QString::fromUtf8(bytes);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            content.encoding = Encoding::Windows1252;
            text = DecodeWindows1252(bytes);
        } else {
            content.encoding = Encoding::Utf8;
        }
    }
    if (text.contains(u"\r\n"))
        content.newLine = QStringLiteral("\r\n");

    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf(u'\n', start);
        if (lf < 0) {
            content.lines.push_back({text.mid(start), QString()});
            break;
        }
        const bool crlf = lf > start && text[lf - 1] == u'\r';
        const qsizetype textEnd = crlf ? lf - 1 : lf;
        content.lines.push_back({text.mid(start, textEnd - start),
                                 crlf ? QStringLiteral("\r\n") : QStringLiteral("\n")});
        start = lf + 1;
    }
    return LoadResult::Loaded;
}

// Index of the first header of `section`, or -1.
int findSection(const Content &content, const QString &section)
{
    const QString wanted = section.trimmed();
    for (size_t i = 0; i < content.lines.size(); ++i) {
        const std::optional<QString> name = sectionOf(content.lines[i].text);
        if (name && name->compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// One past the last line of the section whose header is at `header`.
int sectionEnd(const Content &content, int header)
{
    int i = header + 1;
    while (i < int(content.lines.size()) && !sectionOf(content.lines[size_t(i)].text))
        ++i;
    return i;
}

int findKey(const Content &content, int header, const QString &key)
{
    const int end = sectionEnd(content, header);
    for (int i = header + 1; i < end; ++i)
        if (isKeyLine(content.lines[size_t(i)].text, key))
            return i;
    return -1;
}

// A value as Windows reads it: without the blanks around it and without one
// pair of enclosing quotes, double or single (`cbSisCobranca = S` is "S",
// `Base_Dados="/dados/f.fdb"` is /dados/f.fdb).
QString valueOf(const QString &raw)
{
    QString value = raw.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// A line break inside a section, key or value would split it into lines of
// their own and change what the file says: such breaks are written as blanks.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// What was written reached the disk (delayed failures show here).
bool synced(QFileDevice &file)
{
#if defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#else
    return file.flush();
#endif
}

// Rewrites an existing file in place, for a folder that refuses the
// temporary file of an atomic write. A full disk never leaves the file
// half-written: the room the new text needs beyond the old one is taken
// first, at the end of the file, and given back when refused; only then is
// the old text overwritten (which needs no new room) and the file cut to
// the new size.
bool writeInPlace(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const qint64 oldSize = old.size();
    const qint64 newSize = bytes.size();
    if (newSize > oldSize) {
        const qint64 extra = newSize - oldSize;
        if (!file.seek(oldSize) || file.write(bytes.constData() + oldSize, extra) != extra || !synced(file)) {
            file.resize(oldSize);
            return false;
        }
    }
    const qint64 common = std::min(oldSize, newSize);
    if (!file.seek(0) || file.write(bytes.constData(), common) != common
        || (newSize < oldSize && !file.resize(newSize)) || !synced(file)) {
        // Puts the old text back as far as the disk allows.
        file.seek(0);
        file.write(old);
        file.resize(oldSize);
        return false;
    }
    return true;
}

} // namespace

IniFile::IniFile(const QString &fileName) : m_fileName(fileName) {}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    Content content;
    if (load(m_fileName, content) != LoadResult::Loaded)
        return defaultValue;
    const int header = findSection(content, section);
    if (header < 0)
        return defaultValue;
    const int line = findKey(content, header, key);
    if (line < 0)
        return defaultValue;
    const QString &text = content.lines[size_t(line)].text;
    return valueOf(text.mid(text.indexOf(u'=') + 1));
}

bool IniFile::SectionExists(const QString &section) const
{
    Content content;
    return load(m_fileName, content) == LoadResult::Loaded && findSection(content, section) >= 0;
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    Content content;
    if (load(m_fileName, content) != LoadResult::Loaded)
        return false;
    const int header = findSection(content, section);
    return header >= 0 && findKey(content, header, key) >= 0;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString writeError = QStringLiteral("Unable to write to %1").arg(m_fileName);
    Content content;
    // A file that exists but cannot be read is not rewritten: its other
    // lines would be lost.
    if (load(m_fileName, content) == LoadResult::Unreadable)
        throw Error(writeError);

    const QString cleanSection = oneLine(section).trimmed();
    const QString cleanKey = oneLine(key).trimmed();
    const QString cleanValue = oneLine(value);
    auto &lines = content.lines;
    auto closeLastLine = [&](int index) {
        if (index >= 0 && index < int(lines.size()) && lines[size_t(index)].end.isEmpty())
            lines[size_t(index)].end = content.newLine;
    };

    const int header = findSection(content, cleanSection);
    if (header < 0) {
        closeLastLine(int(lines.size()) - 1);
        lines.push_back({u'[' + cleanSection + u']', content.newLine});
        lines.push_back({cleanKey + u'=' + cleanValue, content.newLine});
    } else if (const int line = findKey(content, header, cleanKey); line >= 0) {
        // Keeps the key as the file writes it (case, blanks) and its line end.
        QString &text = lines[size_t(line)].text;
        text = text.left(text.indexOf(u'=') + 1) + cleanValue;
    } else {
        // After the section's last non-blank line, before the blank lines
        // that separate it from the next section.
        int at = sectionEnd(content, header);
        while (at - 1 > header && lines[size_t(at - 1)].text.trimmed().isEmpty())
            --at;
        closeLastLine(at - 1);
        lines.insert(lines.begin() + at, Line{cleanKey + u'=' + cleanValue, content.newLine});
    }

    QString text;
    for (const Line &line : lines)
        text += line.text + line.end;
    QByteArray bytes;
    switch (content.encoding) {
    case Encoding::Utf8:
        bytes = text.toUtf8();
        break;
    case Encoding::Utf8WithBom:
        bytes = Utf8Bom + text.toUtf8();
        break;
    case Encoding::Windows1252:
        bytes = EncodeWindows1252(text);
        break;
    }

    // Written whole in a temporary file beside it, then put in its place.
    // Unbuffered, so that a short write (a full disk) shows in the count
    // written: a buffered one is reported as done.
    QSaveFile file(m_fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (file.write(bytes) != bytes.size() || !synced(file)) {
            file.cancelWriting();
            throw Error(writeError);
        }
        if (!file.commit())
            throw Error(writeError);
        return;
    }
    // A folder the users may not write in holding a settings file made
    // writable for them: the file is rewritten in place.
    if (!QFile::exists(m_fileName) || !writeInPlace(m_fileName, bytes))
        throw Error(writeError);
}

} // namespace platform
