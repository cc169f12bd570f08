#pragma once

// What kind of failure a database error stands for. Several desks write to
// one database: a write that met another desk's transaction (update
// conflict, deadlock, lock conflict) or a unique key that refused a row is
// told apart from every other failure here, in one place, so callers can
// retry by themselves where that is safe and show a clear message otherwise.

#include "platform/text/error.h"

#include <QString>

class QSqlError;

namespace platform {

enum class DbFailure {
    Other,        // any other failure: the engine's text is the message
    Conflict,     // another transaction changed or locked the same rows
    DuplicateKey, // a primary or unique key refused the row
    Referenced,   // rows of other tables refer to the row (or to a row that is missing)
};

DbFailure classifyDbError(const QSqlError &error);

// The engine's text of an error (the driver's text when the engine gave none).
QString dbErrorText(const QSqlError &error);

// A database failure that keeps its kind. The message is what the user reads.
class DbError : public Error {
public:
    DbError(const QString &message, DbFailure kind) : Error(message), m_kind(kind) {}
    DbFailure kind() const noexcept { return m_kind; }

private:
    DbFailure m_kind;
};

// The message shown for a conflict with another desk; `what` names what
// could not be written ("o título 601", "a operação"), may be empty.
QString conflictMessage(const QString &what);

} // namespace platform
