#include "core/utils.h"

#include "core/firebird_win1252.h"
#include "core/referencias.h"
#include "atualiza_banco_sql.h"
#include "platform/data/dberror.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/ini/ini_file.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QRegularExpression>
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

// The assignor's largest operation number: of its titles and, where the
// table exists, of its registered operations (an operation may have lost
// its titles, but its number stays taken).
int maiorOperacao(int codigoCedente)
{
    int maior = primeiroValor(textoOperacao(codigoCedente)).toInt();
    if (TemTabelaOperacoes()) {
        const QVariant registrada = primeiroValor(
            QStringLiteral("SELECT MAX(NO_ADITIVO) FROM OPERACOES WHERE CODIGO_CEDENTE =") + QuotedStr(IntToStr(codigoCedente)));
        if (!registrada.isNull())
            maior = qMax(maior, registrada.toInt());
    }
    return maior;
}

// The numbers of the save under way (ExecutaGravacaoNumerada), by assignor:
// the one first drawn, the ones refused, and those of the current attempt.
struct Numeracao {
    QMap<int, int> primeiro;
    QMap<int, int> recusado;
    QMap<int, int> gravado;
};

Numeracao *&numeracaoAtual()
{
    static Numeracao *atual = nullptr;
    return atual;
}

// How many times a save is repeated when other desks keep taking its number.
constexpr int kTentativasNumeracao = 10;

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
        if (characterSet == QLatin1String("NONE") || characterSet == QLatin1String("WIN1252")) {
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
                        .arg(database, characterSet));
            }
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
    return platform::userMessage(error);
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
        return maiorOperacao(codigoCedente) + 1;
    } catch (...) {
        RelancaUtil(QStringLiteral("ProximaOperacao"));
    }
}

int UltimaOperacao(int codigoCedente)
{
    try {
        return maiorOperacao(codigoCedente);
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
// Operations stored by several desks

namespace {

bool temTabela(const QSqlDatabase &banco, const QString &tabela)
{
    QSqlQuery query(banco);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"));
    query.addBindValue(tabela);
    if (!query.exec())
        throw platform::Error(MensagemBanco(query.lastError()));
    return query.next() && query.value(0).toInt() > 0;
}

bool temColuna(const QSqlDatabase &banco, const QString &tabela, const QString &coluna)
{
    QSqlQuery query(banco);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS "
                                 "WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?"));
    query.addBindValue(tabela);
    query.addBindValue(coluna);
    if (!query.exec())
        throw platform::Error(MensagemBanco(query.lastError()));
    return query.next() && query.value(0).toInt() > 0;
}

const QString kTabelaTitulos = QStringLiteral("MOVIMENTO_GERAL");
const QString kColunaSaldoBaixado = QStringLiteral("SALDO_BAIXADO");

// What a database up to date has: each a condition on the database (true
// when met), made by a step of db/upgrade.sql, with what its absence leaves
// undone (for the warning; may be empty), said only when the requirement it
// follows from (by position; -1: none) is met. Checking a new requirement at
// start is one more line here.
struct Requisito {
    QString condicao;
    QString falta;
    int depende = -1;
};

QString existeTabela(const char *tabela)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1')")
        .arg(QLatin1String(tabela));
}

QString existeColuna(const char *tabela, const char *coluna)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' "
                          "AND RDB$FIELD_NAME = '%2')")
        .arg(QLatin1String(tabela), QLatin1String(coluna));
}

QString existeIndice(const char *indice)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = '%1')").arg(QLatin1String(indice));
}

// A step of the upgrade marked done in ATUALIZACOES (in the transaction
// that did it).
QString etapaConcluida(const char *etapa)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM ATUALIZACOES WHERE ETAPA = '%1')").arg(QLatin1String(etapa));
}

const QList<Requisito> &requisitosDoBanco()
{
    static const QList<Requisito> requisitos{
        {existeTabela("OPERACOES"), QStringLiteral("os números de operação não são protegidos entre estações: duas "
                                                   "estações podem gravar duas operações com o mesmo número")},
        {existeTabela("GUARDA_DOCUMENTOS"),
         QStringLiteral("duas estações podem cadastrar o mesmo CPF/CNPJ duas vezes")},
        {etapaConcluida("OPERACOES REGISTRADAS"),
         QStringLiteral("as operações gravadas antes desta atualização não estão todas registradas em OPERACOES: o "
                        "número de uma delas que perder todos os títulos pode ser dado a outra operação"),
         0},
        {existeIndice("IX_SACADOS_CGC_DIGITOS"),
         QStringLiteral("a busca de emitentes pelo CPF/CNPJ lê a tabela de emitentes inteira, mais devagar")},
        {existeIndice("IX_SACADOS_CPF_DIGITOS"), QString()},
        {existeColuna("MOVIMENTO_GERAL", "SALDO_BAIXADO"),
         QStringLiteral("desfazer uma baixa devolve ao título o valor de face inteiro, não o saldo que a baixa levou")},
    };
    return requisitos;
}

// Whether a condition on the database holds; false also when it cannot be
// read (a table it reads is missing).
bool vale(const QSqlDatabase &banco, const QString &condicao)
{
    QSqlQuery query(banco);
    query.setForwardOnly(true);
    return query.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE ") + condicao) && query.next();
}

// Up to date: every requirement met, checked in one statement.
bool bancoAtualizado(const QSqlDatabase &banco)
{
    QStringList condicoes;
    for (const Requisito &r : requisitosDoBanco())
        condicoes << r.condicao;
    return vale(banco, condicoes.join(QStringLiteral(" AND ")));
}

// What the requirements not met leave undone; empty when every one is met.
QStringList faltasDoBanco(const QSqlDatabase &banco, bool &atualizado)
{
    const QList<Requisito> &requisitos = requisitosDoBanco();
    QList<bool> valem;
    for (const Requisito &r : requisitos)
        valem << vale(banco, r.condicao);
    atualizado = !valem.contains(false);
    QStringList faltas;
    for (qsizetype i = 0; i < requisitos.size(); ++i) {
        const Requisito &r = requisitos.at(i);
        if (!valem.at(i) && !r.falta.isEmpty() && (r.depende < 0 || valem.at(r.depende)))
            faltas << r.falta;
    }
    return faltas;
}

std::function<void(const QString &)> &acompanhamentoAtualizacao()
{
    static std::function<void(const QString &)> acompanha;
    return acompanha;
}

// The statements of db/upgrade.sql: comments and the terminator lines of
// isql left out, each statement ended by "^".
QStringList comandosAtualizacao()
{
    QString texto = QString::fromUtf8(kAtualizaBancoSql);
    static const QRegularExpression comentario(QStringLiteral("/\\*.*?\\*/"),
                                               QRegularExpression::DotMatchesEverythingOption);
    texto.remove(comentario);
    QStringList linhas;
    for (const QString &linha : texto.split(u'\n'))
        if (!linha.trimmed().startsWith(QLatin1String("SET TERM"), Qt::CaseInsensitive))
            linhas << linha;
    QStringList comandos;
    for (const QString &comando : linhas.join(u'\n').split(u'^'))
        if (!comando.trimmed().isEmpty())
            comandos << comando.trimmed();
    return comandos;
}

// Runs db/upgrade.sql, each COMMIT ending a transaction. Stops at the first
// failure (its transaction rolled back) and returns it.
std::optional<QSqlError> executaAtualizacao(QSqlDatabase &banco)
{
    bool aberta = false;
    for (const QString &comando : comandosAtualizacao()) {
        if (acompanhamentoAtualizacao())
            acompanhamentoAtualizacao()(comando);
        if (comando.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0) {
            if (aberta && !banco.commit()) {
                const QSqlError erro = banco.lastError();
                banco.rollback();
                return erro;
            }
            aberta = false;
            continue;
        }
        if (!aberta && !(aberta = banco.transaction()))
            return banco.lastError();
        QSqlQuery query(banco);
        if (!query.exec(comando)) {
            const QSqlError erro = query.lastError();
            banco.rollback();
            return erro;
        }
    }
    if (aberta && !banco.commit()) {
        const QSqlError erro = banco.lastError();
        banco.rollback();
        return erro;
    }
    return std::nullopt;
}

} // namespace

QString AtualizaBanco()
{
    QSqlDatabase banco = Conexao();
    if (bancoAtualizado(banco))
        return QString();
    const std::optional<QSqlError> falha = executaAtualizacao(banco);
    // Another desk may have brought it up to date at the same moment.
    bool atualizado = false;
    const QStringList faltas = faltasDoBanco(banco, atualizado);
    if (atualizado)
        return QString();

    const bool semPermissao = falha && platform::classifyDbError(*falha) == platform::DbFailure::NoPermission;
    QString aviso = QStringLiteral("Este banco de dados ainda não está atualizado para o trabalho de várias estações");
    if (semPermissao)
        aviso += QStringLiteral(", e este usuário não tem permissão para atualizá-lo (falta a permissão de %1).")
                     .arg(platform::describeRight(platform::missingRight(*falha)));
    else if (falha)
        aviso += QStringLiteral(": a atualização feita ao conectar falhou.\nMotivo: ") + MensagemBanco(*falha);
    else
        aviso += u'.';
    if (!faltas.isEmpty()) {
        aviso += QStringLiteral("\nEnquanto isso:");
        for (const QString &falta : faltas)
            aviso += QStringLiteral("\n- ") + falta + u'.';
    }
    aviso += semPermissao ? QStringLiteral("\nPeça ao responsável pelo banco de dados que rode scripts/upgrade-db.sh.")
                          : QStringLiteral("\nO programa tenta de novo na próxima vez que for aberto; se o problema "
                                           "continuar, peça ao responsável pelo banco de dados que rode "
                                           "scripts/upgrade-db.sh.");
    return aviso;
}

void DefineAcompanhamentoAtualizacao(std::function<void(const QString &)> acompanha)
{
    acompanhamentoAtualizacao() = std::move(acompanha);
}

void ReservaDocumentoSacado(const QString &documento)
{
    // A document is the same whatever punctuation it was typed or stored
    // with: it is held and looked up by its digits.
    const QString digitos = SoNumeros(documento);
    if (digitos.isEmpty())
        return;
    QSqlDatabase banco = Conexao();
    if (temTabela(banco, QStringLiteral("GUARDA_DOCUMENTOS"))) {
        QSqlQuery guarda(banco);
        guarda.prepare(QStringLiteral("UPDATE OR INSERT INTO GUARDA_DOCUMENTOS (CGC) VALUES (?) MATCHING (CGC)"));
        guarda.addBindValue(digitos);
        if (!guarda.exec()) {
            const platform::DbFailure tipo = platform::classifyDbError(guarda.lastError());
            if (tipo != platform::DbFailure::Conflict && tipo != platform::DbFailure::DuplicateKey)
                throw platform::Error(MensagemBanco(guarda.lastError()));
            // Another desk registered (or is registering) this document.
            throw platform::DbError(platform::conflictMessage(QStringLiteral("o CPF/CNPJ %1").arg(documento)),
                                    platform::DbFailure::Conflict);
        }
    }
    QSqlQuery existe(banco);
    existe.setForwardOnly(true);
    existe.prepare(QStringLiteral("SELECT FIRST 1 CODIGO FROM SACADOS WHERE %1 = ?")
                       .arg(DocumentoEmDigitosSQL(QStringLiteral("CGC"))));
    existe.addBindValue(digitos);
    if (!existe.exec())
        throw platform::Error(MensagemBanco(existe.lastError()));
    if (existe.next())
        throw platform::Error(QStringLiteral("Sacado já Cadastrado"));
}

bool TemSaldoBaixado()
{
    return temColuna(Conexao(), kTabelaTitulos, kColunaSaldoBaixado);
}

bool TemTabelaOperacoes()
{
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'OPERACOES'")))
        throw platform::Error(MensagemBanco(query.lastError()));
    return query.next() && query.value(0).toInt() > 0;
}

int ReservaOperacao(int codigoCedente, const TaxasOperacao *taxas)
{
    Numeracao *numeracao = numeracaoAtual();
    int numero = ProximaOperacao(codigoCedente);
    // A number refused in an earlier attempt of this save is never drawn again.
    if (numeracao && numeracao->recusado.contains(codigoCedente))
        numero = qMax(numero, numeracao->recusado.value(codigoCedente) + 1);
    if (numero < 1)
        return numero;
    if (numeracao && !numeracao->primeiro.contains(codigoCedente))
        numeracao->primeiro.insert(codigoCedente, numero);
    if (TemTabelaOperacoes()) {
        QSqlQuery query(Conexao());
        query.prepare(QStringLiteral("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO, ADVALOREM, ISS, IOF, IOF_AD, "
                                     "DESP_OPE, DESP_SER, POR_TITULO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QVariant nulo(QMetaType(QMetaType::Double));
        auto taxa = [&](double valor) { return taxas ? QVariant(valor) : nulo; };
        query.addBindValue(codigoCedente);
        query.addBindValue(numero);
        query.addBindValue(taxa(taxas ? taxas->Taxas.AdValorem : 0));
        query.addBindValue(taxa(taxas ? taxas->Taxas.Iss : 0));
        query.addBindValue(taxa(taxas ? taxas->Taxas.Iof : 0));
        query.addBindValue(taxa(taxas ? taxas->Taxas.IofAdicional : 0));
        query.addBindValue(taxa(taxas ? taxas->Taxas.Operacao : 0));
        query.addBindValue(taxa(taxas ? taxas->Taxas.Servico : 0));
        query.addBindValue(taxas ? QVariant(taxas->PorTitulo ? QStringLiteral("S") : QStringLiteral("N"))
                                 : QVariant(QMetaType(QMetaType::QString)));
        if (!query.exec()) {
            const platform::DbFailure tipo = platform::classifyDbError(query.lastError());
            if (tipo != platform::DbFailure::Conflict && tipo != platform::DbFailure::DuplicateKey)
                throw platform::Error(MensagemBanco(query.lastError()));
            // The key refused the number, or waited for the desk holding it:
            // another desk stored this operation number.
            if (numeracao)
                numeracao->recusado.insert(codigoCedente, numero);
            throw OperacaoOcupada(
                platform::conflictMessage(
                    QStringLiteral("a operação nº %1 do cedente %2").arg(numero).arg(codigoCedente)),
                codigoCedente, numero);
        }
    }
    if (numeracao)
        numeracao->gravado.insert(codigoCedente, numero);
    return numero;
}

void FalhaInsercaoTitulo(const QSqlError &error)
{
    if (platform::classifyDbError(error) == platform::DbFailure::DuplicateKey) {
        // The keys the trigger of MOVIMENTO_GERAL fills from its generators.
        static const struct {
            const char *chave, *gerador, *coluna, *nome;
        } chaves[] = {
            {"IX_MOVIMENTO_NOSSO_NUMERO", "GEN_MOVIMENTO_NOSSO_NUMERO", "NOSSO_NUMERO", "nosso número"},
            {"PK_MOVIMENTO_GERAL", "GEN_MOVIMENTO_SEQUENCIAL", "SEQUENCIAL", "número sequencial"},
        };
        const QString chave = platform::duplicateKeyName(error);
        for (const auto &c : chaves)
            if (chave.compare(QLatin1String(c.chave), Qt::CaseInsensitive) == 0)
                throw NumeroDoTituloOcupado(
                    QStringLiteral("O banco de dados deu a um título um %1 que já pertence a outro título gravado: "
                                   "o gerador %2 está atrás dos títulos gravados (por exemplo, depois de uma "
                                   "importação).\nNada foi gravado; os títulos continuam na lista.")
                        .arg(QLatin1String(c.nome), QLatin1String(c.gerador)),
                    QLatin1String(c.gerador), QLatin1String(c.coluna));
    }
    throw platform::Error(MensagemBanco(error));
}

namespace {

// Moves the generator past the largest number its column holds (never
// back: another desk may have moved it further meanwhile). A statement of
// its own: a generator does not follow transactions.
void avancaGerador(const NumeroDoTituloOcupado &ocupado)
{
    QSqlQuery query(Conexao());
    if (!query.exec(QStringLiteral("SELECT GEN_ID(%1, MAXVALUE(0, (SELECT COALESCE(MAX(%2), 0) FROM MOVIMENTO_GERAL) "
                                   "- GEN_ID(%1, 0))) FROM RDB$DATABASE")
                        .arg(ocupado.Gerador, ocupado.Coluna)))
        throw platform::Error(ocupado.message() + QStringLiteral("\nO gerador não pôde ser avançado: ")
                              + MensagemBanco(query.lastError()));
}

} // namespace

std::optional<TaxasOperacao> TaxasDaOperacao(int codigoCedente, int numero)
{
    if (!TemTabelaOperacoes())
        return std::nullopt;
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT ADVALOREM, ISS, IOF, IOF_AD, DESP_OPE, DESP_SER, POR_TITULO FROM OPERACOES "
                                 "WHERE CODIGO_CEDENTE = ? AND NO_ADITIVO = ?"));
    query.addBindValue(codigoCedente);
    query.addBindValue(numero);
    if (!query.exec())
        throw platform::Error(MensagemBanco(query.lastError()));
    // An operation registered without its rates (by the upgrade of an old
    // database, or by a window that has none) has its flag empty.
    if (!query.next() || query.value(6).isNull())
        return std::nullopt;
    TaxasOperacao taxas;
    taxas.Taxas.AdValorem = query.value(0).toDouble();
    taxas.Taxas.Iss = query.value(1).toDouble();
    taxas.Taxas.Iof = query.value(2).toDouble();
    taxas.Taxas.IofAdicional = query.value(3).toDouble();
    taxas.Taxas.Operacao = query.value(4).toDouble();
    taxas.Taxas.Servico = query.value(5).toDouble();
    taxas.PorTitulo = query.value(6).toString() == QLatin1String("S");
    return taxas;
}

bool ExecutaGravacaoNumerada(const std::function<void()> &work)
{
    if (EmTransacao())
        return false;
    Numeracao numeracao;
    struct Atual {
        Numeracao *antes;
        explicit Atual(Numeracao *n) : antes(numeracaoAtual()) { numeracaoAtual() = n; }
        ~Atual() { numeracaoAtual() = antes; }
    } atual(&numeracao);

    for (int tentativa = 1;; ++tentativa) {
        numeracao.gravado.clear();
        // What the titles of this attempt refer to, held before it commits.
        ReferenciasDaGravacao referencias;
        const ReferenciasDaGravacao::DaGravacaoEmCurso emCurso(referencias);
        try {
            IniciaTransacao();
            work();
            referencias.Conclui();
            ConfirmaTransacao();
            break;
        } catch (const GravacaoARepetir &e) {
            // Nothing of this attempt stays; the next one draws anew and sees
            // what the other desk did.
            const QString message = e.message();
            CancelaTransacao();
            if (tentativa < kTentativasNumeracao)
                continue;
            MessageDlg(message, mtError, mbOK, 0);
            return false;
        } catch (const NumeroDoTituloOcupado &e) {
            CancelaTransacao();
            QString message = e.message();
            try {
                avancaGerador(e);
                if (tentativa < kTentativasNumeracao)
                    continue;
            } catch (const platform::Error &falha) {
                message = falha.message();
            }
            MessageDlg(message, mtError, mbOK, 0);
            return false;
        } catch (...) {
            QString message = MensagemExcecao(std::current_exception());
            CancelaTransacao();
            // A conflict met while writing the operation's titles names it.
            if (message == platform::conflictMessage(QString()) && !numeracao.gravado.isEmpty()) {
                QStringList operacoes;
                for (auto it = numeracao.gravado.cbegin(); it != numeracao.gravado.cend(); ++it)
                    operacoes << QStringLiteral("nº %1 do cedente %2").arg(it.value()).arg(it.key());
                message = platform::conflictMessage(QStringLiteral("a operação ")
                                                    + operacoes.join(QStringLiteral(", ")));
            }
            MessageDlg(message, mtError, mbOK, 0);
            return false;
        }
    }

    QStringList avisos;
    for (auto it = numeracao.gravado.cbegin(); it != numeracao.gravado.cend(); ++it) {
        const int primeiro = numeracao.primeiro.value(it.key());
        if (primeiro != it.value())
            avisos << QStringLiteral("Outra estação gravou ao mesmo tempo a operação nº %1 do cedente %2.\n"
                                     "Esta operação foi gravada com o número %3.")
                          .arg(primeiro)
                          .arg(it.key())
                          .arg(it.value());
    }
    if (!avisos.isEmpty())
        Informacao(avisos.join(QStringLiteral("\n\n")));
    return true;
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
