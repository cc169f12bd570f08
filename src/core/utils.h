#pragma once

// Shared routines of the system: the settings file, the SQL text helpers,
// document numbers (CPF/CNPJ), amounts and dates in words, and the helpers
// that empty or enable the entry controls of a window. The connection
// (conexao.h), the transactions (transacao.h), the upgrade of older
// databases (atualizacao_banco.h), the operation numbers
// (numeracao_operacoes.h), the numbers of the titles' generators
// (gerador_titulos.h) and the hold on a debtor's document
// (guarda_documento.h) live in files of their own; this header includes
// them, so a window includes it alone.
//
// Failures are platform::Error. The database routines (SelectSQL, Conecta,
// ProximaOperacao, UltimaOperacao, Nomeempresa) wrap any failure they catch
// by appending "\nUnidade: UTIL\nRotina: <routine>" to its message, so a
// failure that passes through several of them carries one pair per routine.

#include "core/atualizacao_banco.h"
#include "core/conexao.h"
#include "core/gerador_titulos.h"
#include "core/guarda_documento.h"
#include "core/numeracao_operacoes.h"
#include "core/transacao.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>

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
// Failures.

// The text of a database error as the server gave it (the driver's text
// when the server gave none); a conflict with another desk's transaction, a
// right the user lacks (named), a lost connection (inside a save: and that
// nothing was written) and a read-only database give our Portuguese message
// instead (platform::userMessage, platform/data/dberror.h).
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

// The first column of the first row of a statement on Conexao, null when it
// gives no row; a failure is raised wrapped ("Rotina: SelectSQL").
QVariant PrimeiroValor(const QString &sql);

// The company name: RAZAO_SOCIAL of the first EMPRESA row, empty when there is none.
QString Nomeempresa();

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
