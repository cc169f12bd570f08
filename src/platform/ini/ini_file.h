#pragma once

// Settings file in the Windows INI format, read and written with the
// semantics the system's settings file was made for:
// - sections and keys are compared without regard to case, and the first
//   matching section, and in it the first matching key, wins;
// - keys are trimmed; a value is the text after the first "=" up to the end
//   of the line, read without the blanks around it and without one pair of
//   enclosing quotes, double or single (`Chave = S ` and `Chave="S"` both
//   read "S"); a value is written exactly as given;
// - a missing file, section or key gives the caller's default;
// - a write creates the file, the section or the key as needed and keeps
//   every other line of the file as it was (comments, other sections, line
//   endings); the new text is written whole to a temporary file that then
//   takes the file's place, or, in a folder that refuses the temporary file,
//   over the file itself, never leaving it half-written on a full disk;
// - the file is read as UTF-8 when it is valid UTF-8 and as Windows-1252
//   otherwise, and written back in the encoding it was read in (UTF-8 for a
//   new file).
// Nothing is cached: every call reads the file again, so a change made by
// hand shows at the next read.

#include <QString>

namespace platform {

class IniFile {
public:
    explicit IniFile(const QString &fileName);

    const QString &FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Raises platform::Error "Unable to write to <file>" when the file
    // cannot be written (or exists but cannot be read back first).
    void WriteString(const QString &section, const QString &key, const QString &value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;

private:
    QString m_fileName;
};

} // namespace platform
