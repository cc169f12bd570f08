#include "core/referencias.h"

#include "core/transacao.h"
#include "core/utils.h"
#include "platform/data/lookup.h"
#include "platform/text/error.h"
#include "platform/text/format.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// What each register is to a title, and how its record is named.
struct Descricao {
    const char *tabela;
    const char *colunaTitulo; // the column of MOVIMENTO_GERAL that refers to it
    const char *chave;        // the record's column it refers to
    const char *nome;         // the column that names the record
    const char *substantivo;
    const char *plural;
    bool feminino;
};

const Descricao &descricao(CadastroReferido cadastro)
{
    static const Descricao descricoes[] = {
        {"CEDENTES", "CODIGO_CEDENTE", "CODIGO", "NOME", "cedente", "cedentes", false},
        {"SACADOS", "SACADOS", "CODIGO", "NOME", "emitente", "emitentes", false},
        {"PRACAS", "PRACAS", "CODIGO", "DESCRICAO", "praça", "praças", true},
        {"BANCOS", "COD_BANCO", "COD_BANCO", "NOME_BANCO", "banco", "bancos", false},
    };
    return descricoes[int(cadastro)];
}

// A column of the record, whatever case the window's query gave its name.
QVariant coluna(const QVariantMap &registro, const char *nome)
{
    for (auto it = registro.cbegin(); it != registro.cend(); ++it)
        if (it.key().compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return it.value();
    return QVariant();
}

QString texto(const QVariant &valor)
{
    return valor.isValid() && !valor.isNull() ? valor.toString().trimmed() : QString();
}

// A code that names no record: null or 0.
bool semRegistro(CadastroReferido cadastro, const QVariant &chave)
{
    if (cadastro == CadastroReferido::Banco)
        return texto(chave).isEmpty();
    return texto(chave).isEmpty() || chave.toLongLong() == 0;
}

QString capitaliza(const QString &s)
{
    return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1);
}

// "o cedente ACME (código 7)", "o banco ITAU, número 341 (código 3)".
QString nomeRegistro(CadastroReferido cadastro, const QVariantMap &registro)
{
    const Descricao &d = descricao(cadastro);
    QString nome = (d.feminino ? QStringLiteral("a ") : QStringLiteral("o ")) + QString::fromUtf8(d.substantivo);
    const QString proprio = texto(coluna(registro, d.nome));
    if (!proprio.isEmpty())
        nome += u' ' + proprio;
    const QString numero = texto(coluna(registro, "COD_BANCO"));
    if (cadastro == CadastroReferido::Banco && !numero.isEmpty())
        nome += QStringLiteral(", número ") + numero;
    const QString codigo = texto(coluna(registro, "CODIGO"));
    return codigo.isEmpty() ? nome : nome + QStringLiteral(" (código %1)").arg(codigo);
}

// Another desk or program held the record longer than a write waits.
QString mensagemRegistroPreso(CadastroReferido cadastro, const QVariantMap &registro)
{
    return MensagemRegistroPreso(capitaliza(nomeRegistro(cadastro, registro)), descricao(cadastro).feminino);
}

// "o cedente de código 7", "o banco de número 341".
QString referido(CadastroReferido cadastro, const QVariant &chave)
{
    const Descricao &d = descricao(cadastro);
    return QStringLiteral("%1 %2 de %3 %4")
        .arg(d.feminino ? QStringLiteral("a") : QStringLiteral("o"), QString::fromUtf8(d.substantivo),
             cadastro == CadastroReferido::Banco ? QStringLiteral("número") : QStringLiteral("código"), texto(chave));
}

// A failure of a statement: a DbError of kind Conflict when another desk
// holds what it reads or holds (LockTimeout when it held it longer than a
// write waits), platform::Error otherwise.
[[noreturn]] void falha(const QSqlError &erro)
{
    const platform::DbFailure tipo = platform::classifyDbError(erro);
    if (tipo == platform::DbFailure::Conflict || tipo == platform::DbFailure::LockTimeout)
        throw platform::DbError(MensagemBanco(erro), tipo);
    throw platform::Error(MensagemBanco(erro));
}

// The statement that holds the records of the register that `chaves` keys
// find (a bank: every bank with the number) until the transaction ends and
// gives the keys of the records not stored.
//
// Where the database has the procedure SEGURA_REGISTROS, it holds them,
// with the rights it was granted: a user who may only read the register
// holds its records all the same. It takes the register's table and the
// keys as one text (codes separated by commas; bank numbers three
// characters each) and, when another transaction holds a record, names it
// in the context variable REGISTRO_PRESO of the transaction before failing.
//
// A database without the procedure (not yet brought up to date) holds them
// with a statement of its own, which needs the right to change the register.
//
// How many keys one statement of its own holds at a time: the smallest of
// these that takes them all, else the largest, as many times as needed (a
// statement of many keys costs more to prepare than a save of a few titles
// takes). The procedure takes many more in its one text (up to 8,000
// characters: 12 a code at most).
constexpr int kLotes[] = {1, 10, 100};
constexpr int kChavesPorTexto = 600;
constexpr int kBancosPorTexto = 1000;
constexpr int kLarguraBanco = 3; // BANCOS.COD_BANCO

QString textoSegura(CadastroReferido cadastro, int chaves)
{
    const Descricao &d = descricao(cadastro);
    return QStringLiteral("SELECT %2 FROM %1 WHERE %2 IN (%3) WITH LOCK")
        .arg(QLatin1String(d.tabela), QLatin1String(d.chave), QStringList(chaves, QStringLiteral("?")).join(u','));
}

const QString kTextoProcedimento = QStringLiteral("SELECT AUSENTE FROM SEGURA_REGISTROS(?, ?)");

// The keys as the procedure takes them.
QString listaDeChaves(CadastroReferido cadastro, const QVariantList &chaves)
{
    QString lista;
    for (const QVariant &chave : chaves) {
        if (cadastro == CadastroReferido::Banco) {
            lista += texto(chave).left(kLarguraBanco).leftJustified(kLarguraBanco, u' ');
        } else {
            if (!lista.isEmpty())
                lista += u',';
            lista += QString::number(chave.toLongLong());
        }
    }
    return lista;
}

// Runs the statement for `chaves`: the procedure's (`lote` 0), or the
// statement of its own that takes `lote` keys (the last one repeated up to
// that count). The keys of the records not stored.
QSet<QString> segura(QSqlQuery &query, CadastroReferido cadastro, const QVariantList &chaves, int lote)
{
    const bool procedimento = lote == 0;
    if (procedimento) {
        query.addBindValue(QLatin1String(descricao(cadastro).tabela));
        query.addBindValue(listaDeChaves(cadastro, chaves));
    } else {
        for (int i = 0; i < lote; ++i)
            query.addBindValue(chaves.at(qMin(i, int(chaves.size()) - 1)));
    }
    QSet<QString> lidas;
    if (query.exec()) {
        // a row is held as it is fetched
        while (query.next())
            lidas.insert(texto(query.value(0)));
    }
    const QSqlError erro = query.lastError();
    query.finish();
    if (erro.isValid())
        falha(erro);
    if (procedimento)
        return lidas;
    QSet<QString> ausentes;
    for (const QVariant &chave : chaves)
        if (!lidas.contains(texto(chave)))
            ausentes.insert(texto(chave));
    return ausentes;
}

// Whether the database has the procedure that holds the registers' records.
bool temProcedimento(const QSqlDatabase &banco)
{
    QSqlQuery query(banco);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'SEGURA_REGISTROS'"))
        || !query.next())
        throw platform::Error(MensagemBanco(query.lastError()));
    return query.value(0).toInt() > 0;
}

// The key of the record another transaction held when a procedure failed
// (empty: none named), read in the transaction it failed in.
QString chavePresa(const QSqlDatabase &banco)
{
    QSqlQuery query(banco);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT RDB$GET_CONTEXT('USER_TRANSACTION', 'REGISTRO_PRESO') FROM RDB$DATABASE"))
        && query.next())
        return texto(query.value(0));
    return QString();
}

// The record of the key as the register keeps it now (its name, for the
// message), read without waiting for whoever holds it; only its key when
// it is not found.
QVariantMap registroDaChave(const QSqlDatabase &banco, CadastroReferido cadastro, const QString &chave)
{
    const Descricao &d = descricao(cadastro);
    QVariantMap registro;
    registro.insert(QLatin1String(d.chave), chave);
    try {
        const std::optional<QVariantList> linha = platform::lookupFirstRow(
            banco,
            QStringLiteral("SELECT FIRST 1 CODIGO, %1 FROM %2 WHERE %3 = ?")
                .arg(QLatin1String(d.nome), QLatin1String(d.tabela), QLatin1String(d.chave)),
            {cadastro == CadastroReferido::Banco ? QVariant(chave) : QVariant(chave.toLongLong())});
        if (linha) {
            registro.insert(QStringLiteral("CODIGO"), linha->value(0));
            registro.insert(QLatin1String(d.nome), linha->value(1));
        }
    } catch (const platform::Error &) {
        // named by its key alone
    }
    return registro;
}

QSqlQuery prepara(const QSqlDatabase &banco, const QString &sql)
{
    QSqlQuery query(banco);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw platform::Error(MensagemBanco(query.lastError()));
    return query;
}

// Runs a statement that reads (falha on failure).
QSqlQuery executa(const QSqlDatabase &banco, const QString &sql, const QVariantList &valores)
{
    QSqlQuery query = prepara(banco, sql);
    for (const QVariant &v : valores)
        query.addBindValue(v);
    if (!query.exec())
        falha(query.lastError());
    return query;
}

int conta(const QSqlDatabase &banco, CadastroReferido cadastro, const QVariantMap &registro)
{
    const Descricao &d = descricao(cadastro);
    const QVariant chave = coluna(registro, d.chave);
    if (semRegistro(cadastro, chave))
        return 0;
    QString sql = QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO_GERAL WHERE %1 = ?").arg(QLatin1String(d.colunaTitulo));
    QVariantList valores{chave};
    if (cadastro == CadastroReferido::Banco) {
        // another bank with the same number keeps the titles' bank
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM BANCOS WHERE COD_BANCO = ? AND CODIGO <> ?)");
        valores << chave << coluna(registro, "CODIGO");
    }
    QSqlQuery query = executa(banco, sql, valores);
    return query.next() ? query.value(0).toInt() : 0;
}

} // namespace

std::optional<CadastroReferido> CadastroDaTabela(const QString &tabela)
{
    for (CadastroReferido c : {CadastroReferido::Cedente, CadastroReferido::Sacado, CadastroReferido::Praca,
                               CadastroReferido::Banco})
        if (tabela.compare(QLatin1String(descricao(c).tabela), Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

int TitulosQueReferem(CadastroReferido cadastro, const QVariantMap &registro)
{
    return conta(Conexao(), cadastro, registro);
}

QString MensagemRegistroEmUso(CadastroReferido cadastro, const QVariantMap &registro, int titulos)
{
    const bool feminino = descricao(cadastro).feminino;
    const QString quantos = titulos == 1 ? QStringLiteral("1 título se refere")
                                         : FormatFloat(QStringLiteral(",0"), titulos) + QStringLiteral(" títulos se referem");
    return QStringLiteral("%1 não pode ser %2: %3 a %4.\nNada foi excluído.")
        .arg(capitaliza(nomeRegistro(cadastro, registro)), feminino ? QStringLiteral("excluída") : QStringLiteral("excluído"),
             quantos, feminino ? QStringLiteral("ela") : QStringLiteral("ele"));
}

QString MensagemRegistroPreso(const QString &registro, bool feminino)
{
    return QStringLiteral("%1 está %2 por outra estação ou outro programa, que não %3 liberou em %4 segundos (uma "
                          "gravação em andamento ou interrompida, uma alteração não confirmada).\nNada foi gravado. "
                          "Tente de novo em instantes.")
        .arg(registro, feminino ? QStringLiteral("presa") : QStringLiteral("preso"),
             feminino ? QStringLiteral("a") : QStringLiteral("o"))
        .arg(EsperaPorRegistro());
}

void VerificaExclusao(CadastroReferido cadastro, const QVariantMap &registro)
{
    VerificaExclusao(cadastro, registro, Conexao());
}

void VerificaExclusao(CadastroReferido cadastro, const QVariantMap &registro, const QSqlDatabase &banco)
{
    const QVariant chave = coluna(registro, descricao(cadastro).chave);
    if (semRegistro(cadastro, chave))
        return;
    const bool procedimento = temProcedimento(banco);
    QSqlQuery query = prepara(banco, procedimento ? kTextoProcedimento : textoSegura(cadastro, 1));
    try {
        segura(query, cadastro, {chave}, procedimento ? 0 : 1);
    } catch (const platform::DbError &e) {
        if (e.kind() != platform::DbFailure::LockTimeout)
            throw;
        throw platform::DbError(mensagemRegistroPreso(cadastro, registro), platform::DbFailure::LockTimeout);
    }
    const int titulos = conta(banco, cadastro, registro);
    if (titulos > 0)
        throw platform::DbError(MensagemRegistroEmUso(cadastro, registro, titulos), platform::DbFailure::Referenced);
}

namespace {

ReferenciasDaGravacao *&daGravacao()
{
    static ReferenciasDaGravacao *atual = nullptr;
    return atual;
}

} // namespace

ReferenciasDaGravacao::ReferenciasDaGravacao() : m_banco(Conexao()) {}

ReferenciasDaGravacao::ReferenciasDaGravacao(const QSqlDatabase &banco) : m_banco(banco) {}

ReferenciasDaGravacao *ReferenciasDaGravacao::DaGravacao()
{
    return daGravacao();
}

ReferenciasDaGravacao::DaGravacaoEmCurso::DaGravacaoEmCurso(ReferenciasDaGravacao &referencias)
    : m_anterior(daGravacao())
{
    daGravacao() = &referencias;
}

ReferenciasDaGravacao::DaGravacaoEmCurso::~DaGravacaoEmCurso()
{
    daGravacao() = m_anterior;
}

void ReferenciasDaGravacao::Anota(const QVariant &cedente, const QVariant &sacado, const QVariant &praca,
                                  const QVariant &banco)
{
    anota(CadastroReferido::Cedente, cedente);
    anota(CadastroReferido::Sacado, sacado);
    anota(CadastroReferido::Praca, praca);
    anota(CadastroReferido::Banco, banco);
}

void ReferenciasDaGravacao::Reserva(const QVariant &cedente, const QVariant &sacado, const QVariant &praca,
                                    const QVariant &banco)
{
    Anota(cedente, sacado, praca, banco);
    Conclui();
}

void ReferenciasDaGravacao::anota(CadastroReferido cadastro, const QVariant &chave)
{
    if (semRegistro(cadastro, chave))
        return;
    const QString marca = texto(chave);
    Pendentes &p = m_pendentes[int(cadastro)];
    if (p.vistas.contains(marca))
        return;
    p.vistas.insert(marca);
    p.chaves << (cadastro == CadastroReferido::Banco ? QVariant(marca) : QVariant(chave.toLongLong()));
}

void ReferenciasDaGravacao::Conclui()
{
    for (CadastroReferido cadastro : {CadastroReferido::Cedente, CadastroReferido::Sacado, CadastroReferido::Praca,
                                      CadastroReferido::Banco}) {
        Pendentes &p = m_pendentes[int(cadastro)];
        if (p.chaves.isEmpty())
            continue;
        if (!m_procedimentos)
            m_procedimentos = temProcedimento(m_banco);
        const Descricao &d = descricao(cadastro);
        for (qsizetype inicio = 0; inicio < p.chaves.size();) {
            int tamanho;
            if (*m_procedimentos) {
                tamanho = cadastro == CadastroReferido::Banco ? kBancosPorTexto : kChavesPorTexto;
            } else {
                tamanho = kLotes[0];
                for (int n : kLotes) {
                    tamanho = n;
                    if (n >= p.chaves.size() - inicio)
                        break;
                }
            }
            const QVariantList lote = p.chaves.mid(inicio, tamanho);
            inicio += lote.size();
            // the statement, by how many keys it takes (0: the procedure)
            const int chaves = *m_procedimentos ? 0 : tamanho;
            if (!p.segura.contains(chaves))
                p.segura.insert(chaves,
                                prepara(m_banco, chaves == 0 ? kTextoProcedimento : textoSegura(cadastro, tamanho)));
            QSet<QString> ausentes;
            try {
                ausentes = segura(p.segura[chaves], cadastro, lote, chaves);
            } catch (const platform::DbError &e) {
                if (e.kind() != platform::DbFailure::Conflict && e.kind() != platform::DbFailure::LockTimeout)
                    throw;
                // The record another transaction held: named by the
                // procedure, or the only one of the statement.
                QString presa = *m_procedimentos ? chavePresa(m_banco) : QString();
                if (presa.isEmpty() && lote.size() == 1)
                    presa = texto(lote.first());
                if (e.kind() == platform::DbFailure::LockTimeout) {
                    if (presa.isEmpty())
                        throw platform::DbError(platform::lockTimeoutMessage(), platform::DbFailure::LockTimeout);
                    throw RegistroPreso(mensagemRegistroPreso(cadastro, registroDaChave(m_banco, cadastro, presa)));
                }
                const QString quais = !presa.isEmpty()
                                          ? QStringLiteral("d") + referido(cadastro, presa)
                                          : QStringLiteral("d") + (d.feminino ? QStringLiteral("as ")
                                                                              : QStringLiteral("os "))
                                                + QString::fromUtf8(d.plural);
                throw RegistroOcupado(platform::conflictMessage(QStringLiteral("os títulos ") + quais));
            }
            // A number no bank keeps refers to no record; a code does.
            if (cadastro == CadastroReferido::Banco)
                continue;
            for (const QVariant &chave : lote) {
                if (!ausentes.contains(texto(chave)))
                    continue;
                const bool f = d.feminino;
                throw platform::Error(QStringLiteral("%1 não está %2; outra estação pode %3 excluído.\nNada foi gravado.")
                                          .arg(capitaliza(referido(cadastro, chave)),
                                               f ? QStringLiteral("cadastrada") : QStringLiteral("cadastrado"),
                                               f ? QStringLiteral("tê-la") : QStringLiteral("tê-lo")));
            }
        }
        p.chaves.clear();
    }
}
