/*
 * Converts report text between Unicode and the one-byte pages a matrix printer takes. The ANSI
 * direction goes straight to the platform's Windows-1252 encoder and decoder. The OEM direction
 * uses the 128-entry high half of code page 850: ParaOem looks up each character above 0x7F in a
 * reverse map, built once from that table plus a few substitutes, and CaractereOem indexes the
 * table directly. Both OEM functions pass 0x00-0x7F through unchanged.
 */
#include "matrixprint/kv_codepage.h"

#include "platform/text/windows1252.h"

#include <QHash>

namespace matrixprint {

namespace {

// Code page 850 at 0x80-0xFF.
constexpr char16_t Cp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Built on the first call and kept for the program's life; a function-local static is initialised
// once, even with concurrent callers.
const QHash<char16_t, char> &oemReverso()
{
    static const QHash<char16_t, char> map = [] {
        QHash<char16_t, char> m;
        // Entry i is the character of byte 0x80 + i, so index 16 maps back to byte 0x90; should
        // two bytes share a character, the later byte wins.
        for (int i = 0; i < 128; ++i)
            m.insert(Cp850High[i], char(0x80 + i));
        // Windows characters without a place in the OEM page: their nearest.
        m.insert(0x201A, ',');  // single low quote
        m.insert(0x201E, '"');  // double low quote
        m.insert(0x2026, '.');  // ellipsis
        m.insert(0x02C6, '^');
        m.insert(0x2039, '<');
        m.insert(0x203A, '>');
        m.insert(0x2018, '\'');
        m.insert(0x2019, '\'');
        m.insert(0x201C, '"');
        m.insert(0x201D, '"');
        m.insert(0x2013, '-');
        m.insert(0x2014, '-');
        m.insert(0x02DC, '~');
        m.insert(0x0160, 'S');
        m.insert(0x0161, 's');
        m.insert(0x017D, 'Z');
        m.insert(0x017E, 'z');
        m.insert(0x0152, 'O');
        m.insert(0x0153, 'o');
        m.insert(0x0178, 'Y');
        return m;
    }();
    return map;
}

} // namespace

QByteArray ParaAnsi(const QString &text)
{
    return platform::EncodeWindows1252(text);
}

QString DeAnsi(const QByteArray &bytes)
{
    return platform::DecodeWindows1252(bytes);
}

QByteArray ParaOem(const QString &text)
{
    const auto &map = oemReverso();
    QByteArray out;
    // One byte is appended per UTF-16 unit, so this reservation is exact; a character outside the
    // BMP is two units and becomes two '?'.
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else
            out += map.value(u, '?');
    }
    return out;
}

QChar CaractereOem(unsigned char byte)
{
    // Higher bytes index the table at byte - 0x80, so byte 0xB0 reads entry 48.
    return byte < 0x80 ? QChar(char16_t(byte)) : QChar(Cp850High[byte - 0x80]);
}

} // namespace matrixprint
