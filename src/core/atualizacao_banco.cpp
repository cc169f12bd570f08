/*
 * Brings the connected database to the schema the program needs and, when it cannot, returns a
 * Portuguese warning of what stays undone. AtualizaBanco first tests all requirements in one
 * query; only when one fails does it run the embedded upgrade script in transactions cut at each
 * COMMIT, then tests each requirement again to build the warning. A process-wide callback, when
 * set, receives each statement before it runs. The Tem* functions answer single schema questions
 * and raise platform::Error when their query fails.
 */
#include "core/atualizacao_banco.h"

#include "core/conexao.h"
#include "core/utils.h"
#include "atualiza_banco_sql.h"
#include "platform/data/dberror.h"
#include "platform/text/error.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Names are compared exactly as passed. A failed query raises, whereas vale below reads a failure
// as false.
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
    // E.g. entry 2 has depende 0, so its text is listed only when table OPERACOES exists.
    int depende = -1;
};

// Returns a condition, not a query: the name is written in as a quoted literal, and vale adds the
// SELECT in front.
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

QString existeProcedimento(const char *procedimento)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = '%1')")
        .arg(QLatin1String(procedimento));
}

// A step of the upgrade marked done in ATUALIZACOES (in the transaction
// that did it).
QString etapaConcluida(const char *etapa)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM ATUALIZACOES WHERE ETAPA = '%1')").arg(QLatin1String(etapa));
}

const QList<Requisito> &requisitosDoBanco()
{
    // depende refers to positions in this list, so inserting an entry shifts those references. An
    // empty falta, as for IX_SACADOS_CPF_DIGITOS, still counts toward being up to date but adds no
    // warning line.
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
        {existeProcedimento("SEGURA_REGISTROS"),
         QStringLiteral("as gravações de títulos prendem cedentes, emitentes, praças e bancos com as permissões do "
                        "próprio usuário: quem só pode ler esses cadastros não grava títulos")},
    };
    return requisitos;
}

// Whether a condition on the database holds; false also when it cannot be
// read (a table it reads is missing).
bool vale(const QSqlDatabase &banco, const QString &condicao)
{
    QSqlQuery query(banco);
    query.setForwardOnly(true);
    // RDB$DATABASE has a single row, so a row comes back exactly when the condition holds; an exec
    // error, such as ATUALIZACOES missing, gives false instead of raising.
    return query.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE ") + condicao) && query.next();
}

// Up to date: every requirement met, checked in one statement.
bool bancoAtualizado(const QSqlDatabase &banco)
{
    QStringList condicoes;
    for (const Requisito &r : requisitosDoBanco())
        condicoes << r.condicao;
    // If any joined condition cannot be read, the whole check is false and the upgrade runs.
    return vale(banco, condicoes.join(QStringLiteral(" AND ")));
}

// What the requirements not met leave undone; empty when every one is met.
QStringList faltasDoBanco(const QSqlDatabase &banco, bool &atualizado)
{
    const QList<Requisito> &requisitos = requisitosDoBanco();
    // Each condition is queried on its own, so one unreadable condition does not hide the others.
    QList<bool> valem;
    for (const Requisito &r : requisitos)
        valem << vale(banco, r.condicao);
    atualizado = !valem.contains(false);
    QStringList faltas;
    for (qsizetype i = 0; i < requisitos.size(); ++i) {
        const Requisito &r = requisitos.at(i);
        // E.g. with OPERACOES missing, entry 0's text is listed but entry 2's is not, since it
        // follows from entry 0.
        if (!valem.at(i) && !r.falta.isEmpty() && (r.depende < 0 || valem.at(r.depende)))
            faltas << r.falta;
    }
    return faltas;
}

std::function<void(const QString &)> &acompanhamentoAtualizacao()
{
    // Empty until DefineAcompanhamentoAtualizacao sets it; shared by the whole process.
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
    // Comments go first, matched lazily across lines, so a "^" or "SET TERM" inside one is not
    // taken as a terminator or a directive.
    texto.remove(comentario);
    QStringList linhas;
    for (const QString &linha : texto.split(u'\n'))
        if (!linha.trimmed().startsWith(QLatin1String("SET TERM"), Qt::CaseInsensitive))
            linhas << linha;
    // Splitting on "^" also leaves the text after the last terminator; pieces that are blank once
    // trimmed are dropped.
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
    // A transaction opens lazily at the first statement after a COMMIT, so a leading or repeated
    // COMMIT opens nothing.
    bool aberta = false;
    for (const QString &comando : comandosAtualizacao()) {
        if (acompanhamentoAtualizacao())
            acompanhamentoAtualizacao()(comando);
        // COMMIT is never sent as SQL; it commits the open transaction through the driver.
        if (comando.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0) {
            if (aberta && !banco.commit()) {
                const QSqlError erro = banco.lastError();
                banco.rollback();
                return erro;
            }
            aberta = false;
            continue;
        }
        // When transaction() fails there is nothing to roll back, so its error is returned
        // directly.
        if (!aberta && !(aberta = banco.transaction()))
            return banco.lastError();
        QSqlQuery query(banco);
        if (!query.exec(comando)) {
            const QSqlError erro = query.lastError();
            banco.rollback();
            return erro;
        }
    }
    // Statements after the last COMMIT are committed here, so a script that does not end in COMMIT
    // still keeps its work.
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
    // A failure is kept, not thrown: transactions committed earlier stay, and the state is read
    // again below.
    const std::optional<QSqlError> falha = executaAtualizacao(banco);
    // Another desk may have brought it up to date at the same moment.
    bool atualizado = false;
    // Done even after a failure, so a failure that still left every requirement met produces no
    // warning.
    const QStringList faltas = faltasDoBanco(banco, atualizado);
    if (atualizado)
        return QString();

    // A permission failure names the missing right, and its closing line asks for the upgrade
    // script at once instead of promising a retry.
    const bool semPermissao = falha && platform::classifyDbError(*falha) == platform::DbFailure::NoPermission;
    QString aviso = QStringLiteral("Este banco de dados ainda não está atualizado para o trabalho de várias estações");
    if (semPermissao)
        aviso += QStringLiteral(", e este usuário não tem permissão para atualizá-lo (falta a permissão de %1).")
                     .arg(platform::describeRight(platform::missingRight(*falha)));
    else if (falha)
        aviso += QStringLiteral(": a atualização feita ao conectar falhou.\nMotivo: ") + MensagemBanco(*falha);
    else
        aviso += u'.';
    // Each unmet requirement adds a line "- <text>."; with none, the "Enquanto isso:" header is
    // left out.
    if (!faltas.isEmpty()) {
        aviso += QStringLiteral("\nEnquanto isso:");
        for (const QString &falta : faltas)
            aviso += QStringLiteral("\n- ") + falta + u'.';
    }
    aviso += semPermissao ? QStringLiteral("\nPeça ao responsável pelo banco de dados que rode scripts/upgrade-db.sh.")
                          : QStringLiteral("\nO programa tenta de novo na próxima vez que for aberto; se o problema "
                                           "continuar, peça ao responsável pelo banco de dados que rode "
                                           "scripts/upgrade-db.sh.");
    // Non-empty only when the database is still not up to date.
    return aviso;
}

void DefineAcompanhamentoAtualizacao(std::function<void(const QString &)> acompanha)
{
    acompanhamentoAtualizacao() = std::move(acompanha);
}

bool TemSaldoBaixado()
{
    return temColuna(Conexao(), kTabelaTitulos, kColunaSaldoBaixado);
}

bool TemTabela(const QString &tabela)
{
    return temTabela(Conexao(), tabela);
}

bool TemTabelaOperacoes()
{
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'OPERACOES'")))
        throw platform::Error(MensagemBanco(query.lastError()));
    return query.next() && query.value(0).toInt() > 0;
}
