#pragma once

// Code pages of the matrix-printer output. The report texts are Unicode in
// the program; a printer gets one byte a character:
// - the Windows ANSI page (Windows-1252), in which the texts of the system
//   were written and in which the saved-report file is kept;
// - the printers' own character table, code page 850 (the OEM page of
//   Brazilian DOS and Windows, also Latin-1 complete), used when accents are
//   transliterated for a text printer.
// Characters a page cannot hold become "?".

#include <QByteArray>
#include <QString>

namespace matrixprint {

QByteArray ParaAnsi(const QString &text);
QString DeAnsi(const QByteArray &bytes);
// ANSI text to the printer's OEM page (what CharToOemBuff did on Windows).
QByteArray ParaOem(const QString &text);
// The character of an OEM byte (0x80..0xFF).
QChar CaractereOem(unsigned char byte);

} // namespace matrixprint
