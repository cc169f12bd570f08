#include "core/referencias.h"

#include "core/utils.h"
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
    return nome + QStringLiteral(" (código %1)").arg(texto(coluna(registro, "CODIGO")));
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
// holds what it reads or holds, platform::Error otherwise.
[[noreturn]] void falha(const QSqlError &erro)
{
    if (platform::classifyDbError(erro) == platform::DbFailure::Conflict)
        throw platform::DbError(MensagemBanco(erro), platform::DbFailure::Conflict);
    throw platform::Error(MensagemBanco(erro));
}

// How many keys one statement holds at a time: the smallest of these that
// takes them all, else the largest, as many times as needed (a statement
// of many keys costs more to prepare than a save of a few titles takes).
constexpr int kLotes[] = {1, 10, 100};

// The statement that holds the rows of the register `chaves` keys find (a
// bank: every bank with the number) until the transaction ends.
QString textoSegura(CadastroReferido cadastro, int chaves)
{
    const Descricao &d = descricao(cadastro);
    return QStringLiteral("SELECT %2 FROM %1 WHERE %2 IN (%3) WITH LOCK")
        .arg(QLatin1String(d.tabela), QLatin1String(d.chave), QStringList(chaves, QStringLiteral("?")).join(u','));
}

// Runs the prepared statement of textoSegura for `chaves` (the last one
// repeated up to the statement's count); the keys of the rows it holds.
QSet<QString> segura(QSqlQuery &query, const QVariantList &chaves, int lote)
{
    for (int i = 0; i < lote; ++i)
        query.addBindValue(chaves.at(qMin(i, int(chaves.size()) - 1)));
    QSet<QString> achadas;
    if (query.exec()) {
        // a row is held as it is fetched
        while (query.next())
            achadas.insert(texto(query.value(0)));
    }
    const QSqlError erro = query.lastError();
    query.finish();
    if (erro.isValid())
        falha(erro);
    return achadas;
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

void VerificaExclusao(CadastroReferido cadastro, const QVariantMap &registro)
{
    VerificaExclusao(cadastro, registro, Conexao());
}

void VerificaExclusao(CadastroReferido cadastro, const QVariantMap &registro, const QSqlDatabase &banco)
{
    const QVariant chave = coluna(registro, descricao(cadastro).chave);
    if (semRegistro(cadastro, chave))
        return;
    QSqlQuery query = prepara(banco, textoSegura(cadastro, 1));
    segura(query, {chave}, 1);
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
        const Descricao &d = descricao(cadastro);
        for (qsizetype inicio = 0; inicio < p.chaves.size();) {
            int tamanho = kLotes[0];
            for (int n : kLotes) {
                tamanho = n;
                if (n >= p.chaves.size() - inicio)
                    break;
            }
            const QVariantList lote = p.chaves.mid(inicio, tamanho);
            inicio += lote.size();
            if (!p.segura.contains(tamanho))
                p.segura.insert(tamanho, prepara(m_banco, textoSegura(cadastro, tamanho)));
            QSet<QString> achadas;
            try {
                achadas = segura(p.segura[tamanho], lote, tamanho);
            } catch (const platform::DbError &e) {
                if (e.kind() != platform::DbFailure::Conflict)
                    throw;
                const QString quais = lote.size() == 1 ? QStringLiteral("d") + referido(cadastro, lote.first())
                                                       : QStringLiteral("d") + (d.feminino ? QStringLiteral("as ")
                                                                                            : QStringLiteral("os "))
                                                             + QString::fromUtf8(d.plural);
                throw RegistroOcupado(platform::conflictMessage(QStringLiteral("os títulos ") + quais));
            }
            // A number no bank keeps refers to no record; a code does.
            if (cadastro == CadastroReferido::Banco)
                continue;
            for (const QVariant &chave : lote) {
                if (achadas.contains(texto(chave)))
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
