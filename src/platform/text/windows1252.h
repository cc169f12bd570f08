#pragma once

// Windows-1252, the code page of the original system's files (settings file,
// saved matrix reports). The five bytes the page leaves undefined stand for
// the control characters of the same number, so they survive a write and a
// read. Characters the page cannot hold are written as "?".

#include <QByteArray>
#include <QString>

namespace platform {

QString DecodeWindows1252(const QByteArray &bytes);
QByteArray EncodeWindows1252(const QString &text);

} // namespace platform
