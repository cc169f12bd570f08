#include "core/utils.h"

#include "core/firebird_win1252.h"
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

QString &diretorioDefinido()
{
    static QString folder;
    return folder;
}

// The connection is kept by name: holding a QSqlDatabase copy here would keep
// the driver alive after its owner removes the connection.
QString &nomeConexao()
{
    static QString name;
    return name;
}

bool &flagTransacao()
{
    static bool active = false;
    return active;
}

QString leSecao(const QString &section, const QString &key, const QString &defaultValue)
{
    platform::IniFile ini(ArquivoParametros());
    return ini.ReadString(section, key, defaultValue);
}

// A server database is written "host:path" (or "host/port:path"); a local
// one is a plain path, possibly with a drive letter.
bool bancoLocal(const QString &database)
{
    const int colon = database.indexOf(u':');
    return colon < 0 || colon == 1;
}

// The database's own character set; one that declares none is NONE.
QString conjuntoDaBase(const QSqlDatabase &connection)
{
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE")) || !query.next())
        throw platform::Error(MensagemBanco(query.lastError()));
    const QString name = query.value(0).toString().trimmed().toUpper();
    return name.isEmpty() ? QStringLiteral("NONE") : name;
}

void abre(QSqlDatabase &connection)
{
    if (!connection.open())
        throw platform::Error(MensagemBanco(connection.lastError()));
}

// The first column of the first row of a query on Conexao, null when there is no row.
QVariant primeiroValor(const QString &sql)
{
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    SelectSQL(query, sql);
    return query.next() ? query.value(0) : QVariant();
}

QString textoOperacao(int codigoCedente)
{
    return QStringLiteral("SELECT MAX(NO_Aditivo) Aditivo From Movimento_Geral where Codigo_Cedente =")
           + QuotedStr(IntToStr(codigoCedente));
}

} // namespace

// ---------------------------------------------------------------------------
// Settings

QString DiretorioSistema()
{
    QString folder = diretorioDefinido();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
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
// Connection

QSqlDatabase Conexao()
{
    return QSqlDatabase::database(nomeConexao(), false);
}

void DefineConexao(const QSqlDatabase &connection)
{
    nomeConexao() = connection.connectionName();
    flagTransacao() = false;
}

bool Conecta(QSqlDatabase connection, const QString &database, const QString &user, const QString &password)
{
    try {
        DefineConexao(connection);
        if (connection.isOpen())
            connection.close();
        connection.setDatabaseName(database);
        connection.setHostName(QString());
        connection.setPort(-1);
        connection.setUserName(user.isEmpty() && bancoLocal(database) ? QStringLiteral("SYSDBA") : user);
        connection.setPassword(password);
        connection.setConnectOptions(QString());
        abre(connection); // Qt's driver speaks UTF8
        // Older installations kept their texts as Windows-1252 bytes, in a
        // database of character set NONE (the server hands them over
        // unconverted) or WIN1252: such a database is spoken to in WIN1252,
        // the texts converted on our side (core/firebird_win1252.h).
        const QString characterSet = conjuntoDaBase(connection);
        if ((characterSet == QLatin1String("NONE") || characterSet == QLatin1String("WIN1252"))
            && firebird::ConversaoWin1252Ativa()) {
            connection.close();
            const firebird::AberturaWin1252 win1252;
            abre(connection);
        }
        return true;
    } catch (...) {
        RelancaUtil(QStringLiteral("Conecta"));
    }
}

// ---------------------------------------------------------------------------
// Failures

QString MensagemBanco(const QSqlError &error)
{
    if (platform::classifyDbError(error) == platform::DbFailure::Conflict)
        return platform::conflictMessage(QString());
    return platform::dbErrorText(error);
}

QString MensagemExcecao(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const platform::Error *>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

QString MensagemExcecao(std::exception_ptr e)
{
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
    const QString text = DateToStr(date); // dd/mm/yyyy
    return text.mid(3, 2) + u'/' + text.mid(0, 2) + u'/' + text.mid(6, 4);
}

QString ValorSQL(double value)
{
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
    return result.isEmpty() ? QStringLiteral("0") : result;
}

double round2(double value)
{
    return StrToFloat(LimpaValor(FloatToStrF(value, TFloatFormat::ffNumber, 18, 2)));
}

int ProximaOperacao(int codigoCedente)
{
    try {
        return primeiroValor(textoOperacao(codigoCedente)).toInt() + 1;
    } catch (...) {
        RelancaUtil(QStringLiteral("ProximaOperacao"));
    }
}

int UltimaOperacao(int codigoCedente)
{
    try {
        return primeiroValor(textoOperacao(codigoCedente)).toInt();
    } catch (...) {
        RelancaUtil(QStringLiteral("UltimaOperacao"));
    }
}

QString Nomeempresa()
{
    try {
        return primeiroValor(QStringLiteral("SELECT razao_social Aditivo From Empresa")).toString();
    } catch (...) {
        RelancaUtil(QStringLiteral("Nomeempresa"));
    }
}

// ---------------------------------------------------------------------------
// Transactions

bool EmTransacao()
{
    return flagTransacao();
}

void IniciaTransacao()
{
    if (flagTransacao())
        throw platform::Error(QStringLiteral("Transaction already active"));
    QSqlDatabase db = Conexao();
    if (!db.transaction())
        throw platform::Error(MensagemBanco(db.lastError()));
    flagTransacao() = true;
}

void ConfirmaTransacao()
{
    QSqlDatabase db = Conexao();
    flagTransacao() = false;
    if (!db.commit())
        throw platform::Error(MensagemBanco(db.lastError()));
}

void CancelaTransacao()
{
    if (!flagTransacao())
        return;
    flagTransacao() = false;
    Conexao().rollback();
}

bool ExecutaEmTransacao(const std::function<void()> &work)
{
    if (EmTransacao())
        return false;
    try {
        IniciaTransacao();
        work();
        ConfirmaTransacao();
        return true;
    } catch (...) {
        const QString message = MensagemExcecao(std::current_exception());
        CancelaTransacao();
        MessageDlg(message, mtError, mbOK, 0);
        return false;
    }
}
