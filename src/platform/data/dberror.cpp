#include "platform/data/dberror.h"

#include <QSqlError>

namespace platform {

namespace {

// Firebird's SQL codes (the QIBASE driver reports them as the native code).
constexpr int kSqlCodeDeadlock = -913;     // update conflict, deadlock
constexpr int kSqlCodeLockConflict = -901; // also other runtime failures: text decides
constexpr int kSqlCodeDuplicate = -803;    // PRIMARY or UNIQUE KEY violation
constexpr int kSqlCodeForeignKey = -530;   // FOREIGN KEY violation

bool contains(const QString &text, const char *needle)
{
    return text.contains(QLatin1String(needle), Qt::CaseInsensitive);
}

} // namespace

DbFailure classifyDbError(const QSqlError &error)
{
    const QString text = error.databaseText() + u' ' + error.driverText();
    const int code = error.nativeErrorCode().toInt();
    if (code == kSqlCodeDuplicate || contains(text, "violation of PRIMARY or UNIQUE KEY"))
        return DbFailure::DuplicateKey;
    if (code == kSqlCodeForeignKey || contains(text, "violation of FOREIGN KEY"))
        return DbFailure::Referenced;
    if (code == kSqlCodeDeadlock || contains(text, "update conflicts with concurrent update")
        || contains(text, "deadlock")
        || (code == kSqlCodeLockConflict && contains(text, "lock conflict"))
        || contains(text, "lock conflict on no wait transaction"))
        return DbFailure::Conflict;
    return DbFailure::Other;
}

QString dbErrorText(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}

QString conflictMessage(const QString &what)
{
    const QString subject = what.isEmpty() ? QStringLiteral("os dados") : what;
    return QStringLiteral("Não foi possível gravar %1: outra estação alterou os mesmos dados "
                          "ao mesmo tempo.\nNada foi gravado. Pesquise novamente e repita a operação.")
        .arg(subject);
}

} // namespace platform
