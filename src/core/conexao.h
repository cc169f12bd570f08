#pragma once

// The process-wide database connection every data set and statement uses.

#include <QSqlDatabase>
#include <QString>

// The one connection every data set uses (invalid until Conecta or DefineConexao).
//
// A connection whose server stopped answering (platform/data/
// lost_connection.h) is opened again here, at the program's next action
// that uses it once the server answers, in the database's character set as
// Conecta opens it: never while a save's transaction is open (EmTransacao,
// or a data set writing), and at most one try per action of the user (a
// key or a click) while the server still does not answer, each try waiting
// no more than a few seconds for it. The connection stays the same object:
// the data sets holding it, and the windows' lists, are kept. Until it is
// opened again its statements fail as a lost connection.
QSqlDatabase Conexao();
// Installs an already configured and open connection as Conexao (tests use
// it for their TestDb connection). Clears the transaction flag and any lost
// connection noted before.
void DefineConexao(const QSqlDatabase &connection);
// Gives the database back at the end: rolls back what is open and closes
// Conexao, without connecting again.
void FechaConexao();
// Makes `connection` the process-wide Conexao, configures it with the
// database ("path" for the embedded engine, "host:path" for a server), the
// user and the password, and opens it. An empty user connects to a local
// database as "SYSDBA": the embedded engine would otherwise take the
// operating-system login as the user, which holds no rights on the tables.
// The connection character set follows the database's: UTF8 for the
// databases this system creates, WIN1252 for one of character set NONE or
// WIN1252 (older installations), whose texts are converted on our side;
// when that conversion is not active in the process, such a database is
// refused (closed again) with a message. Returns true; a failure is raised wrapped ("Rotina: Conecta").
bool Conecta(QSqlDatabase connection, const QString &database, const QString &user, const QString &password);
