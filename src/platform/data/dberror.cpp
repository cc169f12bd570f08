/*
 * Sorts errors from the Qt SQL driver into kinds the program reacts to, and turns them into
 * Portuguese messages for the user. classifyDbError joins the database's and the driver's texts
 * and passes them, with the native code, to classifyDbText. That function tests in a fixed order:
 * lost connection first (also recorded through setConnectionLost), then duplicate key, foreign
 * key, lock timeout, conflict and missing permission. missingRight and duplicateKeyName pull names
 * out of the same joined text by pattern. userMessage picks a message by kind and otherwise falls
 * back to the database's own text.
 */
#include "platform/data/dberror.h"

#include "platform/data/lost_connection.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>

namespace platform {

namespace {

// Firebird's SQL codes (the QIBASE driver reports them as the native code).
constexpr int kSqlCodeDeadlock = -913;     // update conflict, deadlock
// Code -901 alone is not taken as a lock conflict: only together with the text "lock conflict"
// does it count as one.
constexpr int kSqlCodeLockConflict = -901; // also other runtime failures: text decides
constexpr int kSqlCodeDuplicate = -803;    // PRIMARY or UNIQUE KEY violation
constexpr int kSqlCodeNoPermission = -551; // no permission for ... access to ...
constexpr int kSqlCodeForeignKey = -530;   // FOREIGN KEY violation

// The search ignores case, so the drivers' differing capitalization still matches.
bool contains(const QString &text, const char *needle)
{
    return text.contains(QLatin1String(needle), Qt::CaseInsensitive);
}

} // namespace

DbFailure classifyDbError(const QSqlError &error)
{
    // Both texts are searched because a phrase may appear in either. A native code that is not a
    // number gives 0, which matches none of the codes.
    return classifyDbText(error.databaseText() + u' ' + error.driverText(), error.nativeErrorCode().toInt());
}

DbFailure classifyDbText(const QString &text, int code)
{
    // The client's messages of a connection gone (isc_net_read_err,
    // isc_net_write_err, isc_network_error, isc_lost_db_connection,
    // isc_att_shutdown, a database shut down): the engine gives them all
    // the SQL code -902, which other failures share.
    if (contains(text, "Error writing data to the connection") || contains(text, "Error reading data from the connection")
        || contains(text, "Unable to complete network request to host") || contains(text, "Connection lost to database")
        || contains(text, "Failed to establish a connection") || contains(text, "connection shutdown")
        || (contains(text, "database") && contains(text, " shutdown"))) {
        // The lost connection is recorded in shared state, so userMessage can report it later even
        // for an error that carries no failure.
        setConnectionLost(true);
        return DbFailure::ConnectionLost;
    }
    // Text is checked as well as the code, since an error may reach here with only the message.
    if (code == kSqlCodeDuplicate || contains(text, "violation of PRIMARY or UNIQUE KEY")
        || contains(text, "attempt to store duplicate value"))
        return DbFailure::DuplicateKey;
    if (code == kSqlCodeForeignKey || contains(text, "violation of FOREIGN KEY"))
        return DbFailure::Referenced;
    // Before the conflicts: the engine lists the conflict that made it wait
    // after this code.
    if (contains(text, "lock time-out on wait transaction"))
        return DbFailure::LockTimeout;
    // Example: code -901 with the text "lock time-out on wait transaction" followed by "update
    // conflicts with concurrent update" gives LockTimeout, since that test runs first. Code -901
    // with unrelated text falls past this test to Other.
    if (code == kSqlCodeDeadlock || contains(text, "update conflicts with concurrent update")
        || contains(text, "deadlock")
        || (code == kSqlCodeLockConflict && contains(text, "lock conflict"))
        || contains(text, "lock conflict on no wait transaction"))
        return DbFailure::Conflict;
    if (code == kSqlCodeNoPermission || contains(text, "no permission for")
        || contains(text, "There is no privilege for this operation"))
        return DbFailure::NoPermission;
    return DbFailure::Other;
}

// For the sample text, the groups capture "USAGE", "GENERATOR" and the generator's name. The first
// two are upper-cased to match describeRight's keys, and the name is kept as written. The third
// group skips an optional opening quote and stops at whitespace or a quote. With no match, a
// default MissingRight is returned.
MissingRight missingRight(const QSqlError &error)
{
    // "no permission for USAGE access to GENERATOR GEN_MOVIMENTO_SEQUENCIAL"
    static const QRegularExpression pattern(
        QStringLiteral("no permission for (\\w+) access to (\\w+) \"?([^\\s\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(error.databaseText() + u' ' + error.driverText());
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toUpper(), match.captured(2).toUpper(), match.captured(3)};
}

// Returns the quoted name after "KEY constraint" or "unique index", or an empty string when
// neither appears.
QString duplicateKeyName(const QSqlError &error)
{
    // "violation of PRIMARY or UNIQUE KEY constraint "PK_X" on table "T"",
    // "attempt to store duplicate value (...) in unique index "IX_X""
    static const QRegularExpression pattern(
        QStringLiteral("(?:KEY constraint|unique index) \"([^\"]+)\""), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(error.databaseText() + u' ' + error.driverText());
    return match.hasMatch() ? match.captured(1) : QString();
}

// Example: right USAGE, type GENERATOR, name GEN_X gives "uso (USAGE) do gerador GEN_X". An
// unknown right is shown as it stands, with no parentheses. An unknown object type becomes "em"
// followed by the type in lower case.
QString describeRight(const MissingRight &right)
{
    // No parsed right: a fixed text about the right to create tables and indexes.
    if (right.right.isEmpty())
        return QStringLiteral("criar tabelas e índices no banco de dados");
    static const QHash<QString, QString> rights{
        {QStringLiteral("SELECT"), QStringLiteral("leitura")},
        {QStringLiteral("INSERT"), QStringLiteral("inclusão")},
        {QStringLiteral("UPDATE"), QStringLiteral("alteração")},
        {QStringLiteral("DELETE"), QStringLiteral("exclusão")},
        {QStringLiteral("USAGE"), QStringLiteral("uso")},
        {QStringLiteral("EXECUTE"), QStringLiteral("execução")},
        {QStringLiteral("REFERENCES"), QStringLiteral("referência")},
    };
    static const QHash<QString, QString> objects{
        {QStringLiteral("TABLE"), QStringLiteral("na tabela")},
        {QStringLiteral("VIEW"), QStringLiteral("na visão")},
        {QStringLiteral("GENERATOR"), QStringLiteral("do gerador")},
        {QStringLiteral("SEQUENCE"), QStringLiteral("do gerador")},
        {QStringLiteral("PROCEDURE"), QStringLiteral("do procedimento")},
        {QStringLiteral("FUNCTION"), QStringLiteral("da função")},
        {QStringLiteral("PACKAGE"), QStringLiteral("do pacote")},
        {QStringLiteral("COLUMN"), QStringLiteral("na coluna")},
        {QStringLiteral("DATABASE"), QStringLiteral("no banco de dados")},
    };
    const QString word = rights.value(right.right);
    const QString what = word.isEmpty() ? right.right : word + QStringLiteral(" (") + right.right + u')';
    const QString where = objects.value(right.objectType, QStringLiteral("em ") + right.objectType.toLower());
    return what + u' ' + where + u' ' + right.objectName;
}

// The database's own text is preferred. When it is blank, Qt's combined error text is used.
QString dbErrorText(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}

QString conflictMessage(const QString &what)
{
    // With no subject given, the message speaks of the data in general.
    const QString subject = what.isEmpty() ? QStringLiteral("os dados") : what;
    return QStringLiteral("Não foi possível gravar %1: outra estação alterou os mesmos dados "
                          "ao mesmo tempo.\nNada foi gravado. Pesquise novamente e repita a operação.")
        .arg(subject);
}

QString lockTimeoutMessage()
{
    return QStringLiteral("Outra estação ou outro programa está com estes dados presos (uma gravação em andamento ou "
                          "interrompida) e não os liberou a tempo.\nNada foi gravado. Tente de novo em instantes.");
}

// Each kind of lost work adds one line on what became of the write. Every variant ends with the
// note that the program reconnects on the next action.
QString lostConnectionMessage(LostWork work)
{
    QString text = QStringLiteral("O servidor do banco de dados não está respondendo: a conexão com ele foi perdida.");
    switch (work) {
    case LostWork::Reading:
        break;
    case LostWork::NotSaved:
        text += QStringLiteral("\nNada foi gravado.");
        break;
    case LostWork::Unknown:
        text += QStringLiteral("\nA gravação ficou sem resposta na confirmação. Ao gravar de novo, o programa pergunta "
                               "antes ao banco de dados se ela foi concluída: nada é gravado duas vezes.");
        break;
    case LostWork::Unconfirmed:
        text += QStringLiteral("\nA gravação ficou sem resposta na confirmação e pode ter sido concluída: quando o "
                               "servidor voltar a responder, pesquise antes de gravar de novo.");
        break;
    }
    return text + QStringLiteral("\nO programa se conecta de novo por si na próxima ação, assim que o servidor "
                                 "responder.");
}

QString userMessage(const QSqlError &error)
{
    // A statement refused on a connection left closed by a lost server (the
    // driver gives no error then).
    if (error.type() == QSqlError::NoError && connectionLost())
        return lostConnectionMessage();
    switch (classifyDbError(error)) {
    case DbFailure::Conflict:
        return conflictMessage(QString());
    case DbFailure::LockTimeout:
        return lockTimeoutMessage();
    case DbFailure::ConnectionLost:
        return lostConnectionMessage();
    case DbFailure::NoPermission:
        return QStringLiteral("Este usuário do banco de dados não tem permissão de %1.\n"
                              "Peça ao responsável pelo banco de dados que lhe dê essa permissão.")
            .arg(describeRight(missingRight(error)));
    // These kinds have no message of their own and show the database's text.
    case DbFailure::DuplicateKey:
    case DbFailure::Referenced:
    case DbFailure::Other:
        break;
    }
    const QString text = dbErrorText(error);
    // A read-only database is recognized only by its text, and only among the kinds that reach
    // this point.
    if (contains(text, "attempted update on read-only database"))
        return QStringLiteral("O banco de dados está no modo somente leitura: nada pode ser gravado nele.");
    return text;
}

} // namespace platform
