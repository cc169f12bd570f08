#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace platform {

// The one exception type of the system. Every failure travels as an Error
// carrying the message the user will read; the shared routines wrap it by
// building a new Error with lines appended.
class Error : public std::exception {
public:
    explicit Error(const QString &message) : m_message(message), m_utf8(message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace platform
