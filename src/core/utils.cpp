/*
 * Reads and writes the settings file in the system folder, turns database errors and exceptions
 * into user messages, and runs SQL text on Conexao. Each settings call finds the folder again
 * through DiretorioSistema, which also makes it the current directory, and opens the ini file
 * anew. The database helpers raise platform::Error. SelectSQL and Nomeempresa rethrow through
 * RelancaUtil, so each appends its own routine name to whatever message reaches it, and a failure
 * inside Nomeempresa carries both names.
 */
#include "core/utils.h"

#include "platform/data/dberror.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/ini/ini_file.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString SecaoParametros = QStringLiteral("Parametros do Sistema");
const QString SecaoInicio = QStringLiteral("Inicio");

// A function-local static holds the folder set by DefineDiretorioSistema; empty means the
// executable's folder.
QString &diretorioDefinido()
{
    static QString folder;
    return folder;
}

// A new IniFile is opened on each call, so a value written by GravaParametro is seen by the next
// read.
QString leSecao(const QString &section, const QString &key, const QString &defaultValue)
{
    platform::IniFile ini(ArquivoParametros());
    return ini.ReadString(section, key, defaultValue);
}
} // namespace

// ---------------------------------------------------------------------------
// Settings

QString DiretorioSistema()
{
    QString folder = diretorioDefinido();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    // Trailing separators are dropped, but a lone "/" is kept (size > 1), so "C:\Sistema\\"
    // becomes "C:\Sistema".
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    // Every call changes the process's current directory, including the indirect calls made
    // through ArquivoParametros.
    if (!QDir::setCurrent(folder))
        throw platform::Error(QStringLiteral("I/O error 3"));
    return folder;
}

void DefineDiretorioSistema(const QString &folder)
{
    diretorioDefinido() = folder;
}

QString ArquivoParametros()
{
    return DiretorioSistema() + QStringLiteral("/Brimtal.ini");
}

QString LeParametro(const QString &key, const QString &defaultValue)
{
    return leSecao(SecaoParametros, key, defaultValue);
}

QString LeInicio(const QString &key, const QString &defaultValue)
{
    return leSecao(SecaoInicio, key, defaultValue);
}

void GravaParametro(const QString &key, const QString &value)
{
    platform::IniFile ini(ArquivoParametros());
    ini.WriteString(SecaoParametros, key, value);
}

// ---------------------------------------------------------------------------
// Failures

QString MensagemBanco(const QSqlError &error)
{
    // A connection lost in the middle of a save: the server dropped its
    // transaction, nothing of it was written.
    if (EmTransacao() && platform::classifyDbError(error) == platform::DbFailure::ConnectionLost)
        return platform::lostConnectionMessage(platform::LostWork::NotSaved);
    return platform::userMessage(error);
}

QString MensagemExcecao(const std::exception &e)
{
    // A platform::Error gives message() rather than what(), so its text is taken as it was built.
    if (const auto *error = dynamic_cast<const platform::Error *>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

QString MensagemExcecao(std::exception_ptr e)
{
    // A null pointer and an exception not derived from std::exception both end at "Unknown
    // exception".
    try {
        if (e)
            std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return MensagemExcecao(ex);
    } catch (...) {
    }
    return QStringLiteral("Unknown exception");
}

void RelancaUtil(const QString &rotina)
{
    // std::current_exception is null outside a catch block, so a call made there raises "Unknown
    // exception" plus the routine.
    throw platform::Error(MensagemExcecao(std::current_exception()) + QStringLiteral("\nUnidade: UTIL\nRotina: ")
                          + rotina);
}

QString MensagemErro(const QString &mensagem, const QString &modulo, const QString &rotina)
{
    return mensagem + QStringLiteral("\nModulo: ") + modulo + QStringLiteral("\nRotina: ") + rotina;
}

QString MensagemErro(const std::exception &e, const QString &modulo, const QString &rotina)
{
    return MensagemErro(MensagemExcecao(e), modulo, rotina);
}

void Informacao(const QString &text)
{
    MessageDlg(text, mtInformation, mbOK, 0);
}

// ---------------------------------------------------------------------------
// SQL text helpers

bool SelectSQL(QSqlQuery &query, const QString &sql)
{
    // The catch also takes the error thrown two lines below, so a failed exec reaches the caller
    // with "Rotina: SelectSQL" appended.
    try {
        if (query.isActive())
            query.finish();
        if (!query.exec(sql))
            throw platform::Error(MensagemBanco(query.lastError()));
        return true;
    } catch (...) {
        RelancaUtil(QStringLiteral("SelectSQL"));
    }
}

// Failures are raised with MensagemBanco's text alone, with no Unidade/Rotina suffix.
void ExecutaSQL(const QString &sql)
{
    QSqlQuery query(Conexao());
    if (!query.exec(sql))
        throw platform::Error(MensagemBanco(query.lastError()));
}

void AbreSQL(platform::SqlClientDataSet *dataSet, const QString &sql)
{
    dataSet->Close();
    dataSet->setConnection(Conexao());
    dataSet->setCommandText(sql);
    dataSet->Open();
}

QString DataSQL(const QDate &date)
{
    // The slicing assumes DateToStr gives dd/mm/yyyy: "05/03/2013" becomes "03/05/2013".
    const QString text = DateToStr(date); // dd/mm/yyyy
    return text.mid(3, 2) + u'/' + text.mid(0, 2) + u'/' + text.mid(6, 4);
}

QString ValorSQL(double value)
{
    // FloatToStr writes a comma as the decimal point, so 1234,5 becomes "1234.5".
    return FloatToStr(value).replace(u',', u'.');
}

QString LimpaValor(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c != u'.' && c != u'R' && c != u'$' && c != u'(' && c != u')')
            result.append(c);
    }
    // Blanks around the number (as between "R$" and the amount) go as well.
    result = result.trimmed();
    // For example, "R$ 1.234,56" loses "R", "$" and the dot, then is trimmed to "1234,56".
    return result.isEmpty() ? QStringLiteral("0") : result;
}

double round2(double value)
{
    // The two-decimal number format adds thousands dots that StrToFloat cannot read; LimpaValor
    // strips them, so 1234.567 goes "1.234,57" → "1234,57" → 1234.57.
    return StrToFloat(LimpaValor(FloatToStrF(value, TFloatFormat::ffNumber, 18, 2)));
}

QVariant PrimeiroValor(const QString &sql)
{
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    SelectSQL(query, sql);
    // With no row, next() is false and a null QVariant is returned.
    return query.next() ? query.value(0) : QVariant();
}

QString Nomeempresa()
{
    try {
        // Any failure, SelectSQL's already wrapped one included, gets a second "Rotina:
        // Nomeempresa" pair.
        return PrimeiroValor(QStringLiteral("SELECT razao_social Aditivo From Empresa")).toString();
    } catch (...) {
        RelancaUtil(QStringLiteral("Nomeempresa"));
    }
}
