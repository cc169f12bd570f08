#pragma once

// Shared routines of the system: the settings file, the one database
// connection, the SQL text helpers, operation numbers, transactions,
// document numbers (CPF/CNPJ), amounts and dates in words, and the helpers
// that empty or enable the entry controls of a window.
//
// Failures are platform::Error. The database routines (SelectSQL, Conecta,
// ProximaOperacao, UltimaOperacao, Nomeempresa) wrap any failure they catch
// by appending "\nUnidade: UTIL\nRotina: <routine>" to its message, so a
// failure that passes through several of them carries one pair per routine.

#include "core/calcula_totais.h"
#include "platform/data/dberror.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QObject;
class QSqlError;
class QSqlQuery;
class QWidget;

namespace platform {
class SqlClientDataSet;
} // namespace platform

// ---------------------------------------------------------------------------
// Settings file "Brimtal.ini" beside the executable. Every read and write
// opens the file, does one thing and closes it: nothing is cached.

// The executable's folder without a trailing separator; makes it the
// process's current directory (raises platform::Error when it cannot).
QString DiretorioSistema();
// Tests point the system folder elsewhere; an empty text restores the
// executable's folder.
void DefineDiretorioSistema(const QString &folder);
// Full path of the settings file.
QString ArquivoParametros();

// Section "Parametros do Sistema"; a missing file, section or key yields the default.
QString LeParametro(const QString &key, const QString &defaultValue);
// Section "Inicio" (database login).
QString LeInicio(const QString &key, const QString &defaultValue);
// Writes into "Parametros do Sistema", creating file, section or key as needed.
void GravaParametro(const QString &key, const QString &value);

// ---------------------------------------------------------------------------
// The process-wide connection.

// The one connection every data set uses (invalid until Conecta or DefineConexao).
QSqlDatabase Conexao();
// Installs an already configured and open connection as Conexao (tests use
// it for their TestDb connection). Clears the transaction flag.
void DefineConexao(const QSqlDatabase &connection);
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

// ---------------------------------------------------------------------------
// Failures.

// The text of a database error as the server gave it (the driver's text
// when the server gave none); a conflict with another desk's transaction, a
// right the user lacks (named) and a read-only database give our Portuguese
// message instead (platform::userMessage, platform/data/dberror.h).
QString MensagemBanco(const QSqlError &error);
// The message of any exception (platform::Error's own text, what() of others).
QString MensagemExcecao(const std::exception &e);
QString MensagemExcecao(std::exception_ptr e);
// For use inside a catch block: raises platform::Error with the caught
// message followed by "\nUnidade: UTIL\nRotina: " and the routine.
[[noreturn]] void RelancaUtil(const QString &rotina);
// The message, "\nModulo: " and the module, "\nRotina: " and the routine
// (the start-up failure text).
QString MensagemErro(const QString &mensagem, const QString &modulo, const QString &rotina);
QString MensagemErro(const std::exception &e, const QString &modulo, const QString &rotina);
// An information box with the OK button alone.
void Informacao(const QString &text);

// ---------------------------------------------------------------------------
// SQL text helpers.

// Closes the query if active, runs the text on it and leaves it before its
// first row. The query must have been made on Conexao(). Returns true; a
// failure is raised wrapped ("Rotina: SelectSQL").
bool SelectSQL(QSqlQuery &query, const QString &sql);
// Runs one statement that returns no rows on Conexao(); a failure raises
// platform::Error with the server's message, unwrapped.
void ExecutaSQL(const QString &sql);
// Closes the data set, binds it to Conexao(), gives it the statement and
// opens it again.
void AbreSQL(platform::SqlClientDataSet *dataSet, const QString &sql);

// A date as month/day/four-digit year; a null date (date 0) gives "12/30/1899".
QString DataSQL(const QDate &date);
// The shortest decimal text of the number with "." as the decimal point.
QString ValorSQL(double value);
// The text without ".", "R", "$", "(", ")" and surrounding blanks; "0"
// when nothing is left.
QString LimpaValor(const QString &text);
// Rounds to cents, halves away from zero (formats with two decimals and
// reads the text back).
double round2(double value);

// One more than the assignor's largest operation (aditivo) number, 1 when it
// has none. The numbers of its titles count, and so do those registered in
// the table of operations (OPERACOES) where the database has it.
int ProximaOperacao(int codigoCedente);
// The assignor's largest operation number, 0 when it has none.
int UltimaOperacao(int codigoCedente);

// ---------------------------------------------------------------------------
// Operations stored by several desks.
//
// Where the database has the table OPERACOES, every save registers its
// operation there, in the transaction that stores its titles and before them: the table's
// key (assignor, number) refuses a number another desk stored meanwhile, and
// the save is then repeated with the next number. A database without the
// table (made before it existed) numbers as before, without that guard.

// Whether the database has the table of operations.
bool TemTabelaOperacoes();

// Whether the titles (MOVIMENTO_GERAL) have the column SALDO_BAIXADO, the
// balance a settlement took, which undoing it brings back. A database made
// before it and not yet brought up to date (its user may not change it)
// has not: settlements are then written without it and their undo gives
// the title back its whole face value.
bool TemSaldoBaixado();

// Brings a database made by an older installation up to date with what
// several desks rely on (OPERACOES, GUARDA_DOCUMENTOS, the operations stored
// before them registered, the indexes on the debtors' documents, the column
// MOVIMENTO_GERAL.SALDO_BAIXADO), as scripts/upgrade-db.sh does and with the
// same statements (db/upgrade.sql), in transactions of its own. Whether the database is up to date is read in
// one statement; an upgrade stopped at any moment (the program killed) is
// finished by the next start, which runs every step again: each step
// changes nothing once done. Returns an empty text when the database is up
// to date, else the warning the start-up shows once: why it could not be
// brought up to date (a right the user lacks, named, or the database's
// reason) and what that leaves unguarded.
QString AtualizaBanco();
// For tests: called with each statement of the upgrade before it runs, so
// that a test can stop the program at a chosen point of the upgrade.
void DefineAcompanhamentoAtualizacao(std::function<void(const QString &comando)> acompanha);

// Inside the transaction that registers a debtor: holds the document until
// that transaction ends (a second desk registering it waits) and raises
// "Sacado já Cadastrado" when a debtor with it is stored. The document is
// held and looked up by its digits, whatever punctuation it was typed or
// stored with. A desk holding the document meanwhile raises a
// platform::DbError of kind Conflict: the register is written again in a
// new transaction. A document without digits holds nothing; a database
// without GUARDA_DOCUMENTOS only looks the document up.
void ReservaDocumentoSacado(const QString &documento);

// The rates an operation was computed with, as its documents use them.
struct TaxasOperacao {
    TaxasProposta Taxas;
    bool PorTitulo = false; // "Por Título": the service fee once per title
};

// Another desk did, while a save ran, what the save must see before it
// writes (took its operation number, held a record its titles refer to):
// the save's transaction must be rolled back and repeated.
class GravacaoARepetir : public platform::DbError {
public:
    using platform::DbError::DbError;
};

// The number drawn for an operation was stored by another desk in the
// meantime.
class OperacaoOcupada : public GravacaoARepetir {
public:
    OperacaoOcupada(const QString &message, int cedente, int numero)
        : GravacaoARepetir(message, platform::DbFailure::DuplicateKey), Cedente(cedente), Numero(numero)
    {
    }
    int Cedente;
    int Numero;
};

// A key the database gives a title on insert (SEQUENCIAL, NOSSO_NUMERO)
// refused the number its generator drew: the generator is behind the titles
// stored (after an import, say). The save's transaction must be rolled back;
// ExecutaGravacaoNumerada then moves the generator past the largest number
// stored and repeats the save by itself.
class NumeroDoTituloOcupado : public platform::DbError {
public:
    NumeroDoTituloOcupado(const QString &message, const QString &gerador, const QString &coluna)
        : platform::DbError(message, platform::DbFailure::DuplicateKey), Gerador(gerador), Coluna(coluna)
    {
    }
    QString Gerador;
    QString Coluna;
};
// The failure of an insert into MOVIMENTO_GERAL raised as the save should
// see it: NumeroDoTituloOcupado for a generated key refused, else
// platform::Error with MensagemBanco of the error.
[[noreturn]] void FalhaInsercaoTitulo(const QSqlError &error);

// Inside a save's transaction: draws the assignor's next operation number
// and registers the operation with its rates (none: NULL). Returns the
// number; one below 1 is returned as drawn and nothing is registered.
// Raises OperacaoOcupada when another desk holds or stored the number.
int ReservaOperacao(int codigoCedente, const TaxasOperacao *taxas = nullptr);
// The rates registered with an operation; nothing for an operation saved
// without them (before the table existed) or a database without the table.
std::optional<TaxasOperacao> TaxasDaOperacao(int codigoCedente, int numero);

// The save frame of the windows that store numbered operations: as
// ExecutaEmTransacao, but when another desk took a number drawn by
// ReservaOperacao the whole work is rolled back and run again in a fresh
// transaction, by itself, with the next number; so is it when another desk
// held a record its titles refer to (GravacaoARepetir). Once committed, the
// user is told when an operation was stored under another number than the
// one first drawn for it. A title number refused because its generator is
// behind the stored titles (NumeroDoTituloOcupado) moves that generator past
// them and runs the work again, silently.
bool ExecutaGravacaoNumerada(const std::function<void()> &work);

// The company name: RAZAO_SOCIAL of the first EMPRESA row, empty when there is none.
QString Nomeempresa();

// ---------------------------------------------------------------------------
// Transactions on Conexao. Qt cannot tell whether a transaction is active,
// so the system keeps its own flag.

bool EmTransacao();
// Starts a transaction; raises platform::Error when one is already active
// or the server refuses.
void IniciaTransacao();
// Commits; the flag is cleared whether or not the commit succeeds (the
// transaction is gone either way). Raises platform::Error on failure.
void ConfirmaTransacao();
// Rolls back when a transaction is active; never raises.
void CancelaTransacao();
// The save frame of the entry windows: does nothing and returns false when
// a transaction is already active; otherwise starts one, runs the work and
// commits. On any failure rolls back, shows the failure's own message in an
// error box and returns false. Returns true when the work was committed.
bool ExecutaEmTransacao(const std::function<void()> &work);

// ---------------------------------------------------------------------------
// Document numbers and texts.

bool EhDigito(QChar c);
QString SoNumeros(const QString &text);
// Removes ".", "-" and "/".
QString RemoveMascara(const QString &text);
// The SQL expression that reads a document column of SACADOS (CGC, CPF) as
// its digits: the punctuation of the CPF and CNPJ masks (".", "-", "/") and
// blanks taken out, so that "100.007.919-89" stored by an older installation
// reads "10000791989". db/schema.sql indexes both columns by exactly this
// expression (IX_SACADOS_CGC_DIGITOS, IX_SACADOS_CPF_DIGITOS): a look-up
// written "<expression> = ?" with the SoNumeros of the typed document goes
// straight to the debtor.
QString DocumentoEmDigitosSQL(const QString &coluna);
// Check digits of a CPF (11 digits) / CNPJ (14 digits). A text of another
// length is false; a non-digit raises "'%s' is not a valid integer value".
bool ValidaCPF(const QString &digits);
bool ValidaCNPJ(const QString &digits);
// The 12 digits followed by the two CNPJ check digits; empty for another length.
QString CalculaDigitosCnpj(const QString &twelveDigits);
// "CPF" -> 999.999.999-99, "CNPJ" -> 99.999.999/9999-99, other types -> empty.
QString FormataCpfCnpj(const QString &tipo, const QString &digits);
// An amount written as FloatToStr does ("1234,5") in words, reais and
// centavos. Zero, a negative amount, an amount of 10^15 or more and a text
// that is not such an amount give an empty text.
QString ValorExtenso(const QString &amount);
// "05 de Março de 2013"; a null date is 30/12/1899.
QString DataExtenso(const QDate &date);
// "Janeiro" .. "Dezembro" (March as "Marco"); empty outside 1..12.
QString NomeMes(int month);
QString Replica(const QString &text, int count);
// FormatFloat("###,###,##0.00") padded with blanks on the left to the width.
QString FormataValor(int width, double value);

template <typename T>
T IIF(bool condition, const T &a, const T &b)
{
    return condition ? a : b;
}
inline QString IIF(bool condition, const char *a, const char *b)
{
    return QString::fromUtf8(condition ? a : b);
}

// ---------------------------------------------------------------------------
// Entry controls of a window.

// Empties every entry control inside `owner`: line edits, masked edits and
// code edits (TComboEdit) get an empty text, spin boxes and currency edits
// 0, date edits date 0, combo boxes no selection, memos no lines. Controls
// of other kinds, the calculator edit among them, keep their values.
void LimpaCampos(QObject *owner);
// Sets Enabled on every entry control of the kinds above inside `owner`
// (not on the calculator edit).
void HabilitaCampos(QObject *owner, bool enabled);

// Teaches the two helpers a control class. `clear` empties it (null: the
// control keeps its value); `takesEnabled` says whether HabilitaCampos
// switches it. A class registered later wins over one registered before,
// so a control derived from QLineEdit that must keep its value is
// registered after QLineEdit with a null `clear`. The helpers never look
// inside a registered control.
void RegistraTipoCampo(const std::function<bool(const QWidget *)> &matches,
                       const std::function<void(QWidget *)> &clear, bool takesEnabled);

template <typename W>
void RegistraTipoCampo(const std::function<void(W *)> &clear, bool takesEnabled)
{
    RegistraTipoCampo([](const QWidget *w) { return dynamic_cast<const W *>(w) != nullptr; },
                      clear ? std::function<void(QWidget *)>([clear](QWidget *w) { clear(static_cast<W *>(w)); })
                            : std::function<void(QWidget *)>(),
                      takesEnabled);
}
