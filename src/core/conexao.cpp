#include "core/conexao.h"

#include "core/firebird_win1252.h"
#include "core/transacao.h"
#include "core/utils.h"
#include "platform/data/dberror.h"
#include "platform/data/lost_connection.h"
#include "platform/text/error.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The connection is kept by name: holding a QSqlDatabase copy here would keep
// the driver alive after its owner removes the connection.
QString &nomeConexao()
{
    static QString name;
    return name;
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

// The character set this attachment speaks (the driver asks for UTF8; the
// Windows-1252 layer turns it into WIN1252).
QString conjuntoDaConexao(const QSqlDatabase &connection)
{
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("SELECT C.RDB$CHARACTER_SET_NAME FROM MON$ATTACHMENTS A JOIN RDB$CHARACTER_SETS C"
                                   " ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID"
                                   " WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
        || !query.next())
        throw platform::Error(MensagemBanco(query.lastError()));
    return query.value(0).toString().trimmed().toUpper();
}

void abre(QSqlDatabase &connection)
{
    if (connection.open())
        return;
    // A server that does not answer: said in words, the client's text after
    // (it names the host).
    if (platform::classifyDbError(connection.lastError()) == platform::DbFailure::ConnectionLost)
        throw platform::Error(QStringLiteral("O servidor do banco de dados não está respondendo: não foi possível "
                                             "conectar a ele.\n")
                              + platform::dbErrorText(connection.lastError()));
    const QString texto = MensagemBanco(connection.lastError());
    // The embedded engine of another program of this machine holds the file
    // alone (it runs in the Super mode): said first in words, the engine's
    // text after.
    if (texto.contains(QLatin1String("already opened with engine instance"), Qt::CaseInsensitive)
        || texto.contains(QLatin1String("incompatible with current"), Qt::CaseInsensitive))
        throw platform::Error(
            QStringLiteral("Outro programa desta máquina está com este banco de dados aberto de um modo que não "
                           "permite compartilhá-lo.\nFeche o outro programa e tente de novo, ou compartilhe o banco "
                           "de dados através do servidor Firebird, como o README explica em \"Several desks\".\n")
            + texto);
    throw platform::Error(texto);
}

// Opens the configured connection in the database's character set: UTF8,
// or WIN1252 for a database of an older installation (see Conecta).
void abreNoConjuntoDaBase(QSqlDatabase &connection)
{
    abre(connection); // Qt's driver speaks UTF8
    // Older installations kept their texts as Windows-1252 bytes, in a
    // database of character set NONE (the server hands them over
    // unconverted) or WIN1252: such a database is spoken to in WIN1252,
    // the texts converted on our side (core/firebird_win1252.h).
    const QString characterSet = conjuntoDaBase(connection);
    if (characterSet != QLatin1String("NONE") && characterSet != QLatin1String("WIN1252"))
        return;
    if (firebird::ConversaoWin1252Ativa()) {
        connection.close();
        const firebird::AberturaWin1252 win1252;
        abre(connection);
    }
    // Without the conversion its texts would be read as UTF-8 and
    // written back so: the database is refused instead.
    if (conjuntoDaConexao(connection) != QLatin1String("WIN1252")) {
        connection.close();
        throw platform::Error(
            QStringLiteral("O banco de dados %1 guarda os textos em Windows-1252 (conjunto de caracteres %2), "
                           "mas a conversão desses textos não está ativa neste programa: a conexão foi "
                           "recusada para que nenhum texto seja lido ou gravado com a codificação errada.")
                .arg(connection.databaseName(), characterSet));
    }
}

// ---------------------------------------------------------------- a lost connection opened again

// A try to connect again failed since the user's last key or click: the
// next try waits for the next action.
bool g_tentouNestaAcao = false;

// Each key pressed and each click is a new action of the user.
class AcaoDoUsuario : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            g_tentouNestaAcao = false;
        return false;
    }
};

// Whether the server takes a connection now: tried on a connection of its
// own, so that while it does not, Conexao stays as it is (open, its
// statements failing as a lost connection) rather than closed.
bool servidorResponde(const QSqlDatabase &conexao)
{
    const QString nome = conexao.connectionName() + QStringLiteral(" (sonda)");
    bool abriu = false;
    {
        QSqlDatabase sonda = QSqlDatabase::cloneDatabase(conexao, nome);
        const firebird::EsperaLimitada limite;
        abriu = sonda.open();
        sonda.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return abriu;
}

void reconecta(const QSqlDatabase &usada)
{
    static bool reconectando = false;
    if (reconectando || g_tentouNestaAcao || EmTransacao() || usada.connectionName() != nomeConexao())
        return;
    reconectando = true;
    struct Fim {
        ~Fim() { reconectando = false; }
    } fim;
    QSqlDatabase conexao = QSqlDatabase::database(nomeConexao(), false);
    if (!conexao.isValid() || !servidorResponde(conexao)) {
        g_tentouNestaAcao = true;
        return;
    }
    // Closing forgets what the lost attachment held: its transactions (the
    // server rolled them back), its prepared look-ups and the state of the
    // program's Firebird entry points.
    conexao.close();
    try {
        abreNoConjuntoDaBase(conexao);
    } catch (const std::exception &) {
        g_tentouNestaAcao = true;
        return;
    }
    platform::setConnectionLost(false);
}

void instalaReconexao()
{
    static bool instalada = false;
    if (instalada || !QCoreApplication::instance())
        return;
    instalada = true;
    platform::setReconnect(&reconecta);
    QCoreApplication::instance()->installEventFilter(new AcaoDoUsuario(QCoreApplication::instance()));
}
} // namespace

QSqlDatabase Conexao()
{
    QSqlDatabase conexao = QSqlDatabase::database(nomeConexao(), false);
    if (platform::connectionLost())
        platform::reconnectIfLost(conexao);
    return conexao;
}

void DefineConexao(const QSqlDatabase &connection)
{
    nomeConexao() = connection.connectionName();
    EsqueceTransacao();
    platform::setConnectionLost(false);
    g_tentouNestaAcao = false;
    instalaReconexao();
}

void FechaConexao()
{
    QSqlDatabase banco = QSqlDatabase::database(nomeConexao(), false);
    if (!banco.isValid() || !banco.isOpen())
        return;
    if (EmTransacao())
        CancelaTransacao();
    banco.close();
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
        abreNoConjuntoDaBase(connection);
        return true;
    } catch (...) {
        RelancaUtil(QStringLiteral("Conecta"));
    }
}
