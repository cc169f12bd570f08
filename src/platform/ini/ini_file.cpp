#include "platform/ini/ini_file.h"

#include "platform/text/error.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>
#include <vector>

namespace platform {

namespace {

// Characters of Windows-1252 at 0x80-0x9F; the five bytes the code page
// leaves undefined map to the control characters of the same number, as
// Windows does, so that they survive a read and a write.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeCp1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += (b >= 0x80 && b <= 0x9F) ? QChar(Cp1252High[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

QByteArray encodeCp1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        char byte = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            byte = char(u);
        } else {
            for (int i = 0; i < 32; ++i) {
                if (Cp1252High[i] == u) {
                    byte = char(0x80 + i);
                    break;
                }
            }
        }
        out += byte;
    }
    return out;
}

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
            text = decodeCp1252(bytes);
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

// A line break inside a section, key or value would split it into lines of
// their own and change what the file says: such breaks are written as blanks.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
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
    return text.mid(text.indexOf(u'=') + 1);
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
        bytes = encodeCp1252(text);
        break;
    }

    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(writeError);
}

} // namespace platform
