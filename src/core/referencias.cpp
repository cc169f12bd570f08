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
    bool feminino;
};

const Descricao &descricao(CadastroReferido cadastro)
{
    static const Descricao descricoes[] = {
        {"CEDENTES", "CODIGO_CEDENTE", "CODIGO", "NOME", "cedente", false},
        {"SACADOS", "SACADOS", "CODIGO", "NOME", "emitente", false},
        {"PRACAS", "PRACAS", "CODIGO", "DESCRICAO", "praça", true},
        {"BANCOS", "COD_BANCO", "COD_BANCO", "NOME_BANCO", "banco", false},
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

QSqlQuery executa(const QSqlDatabase &banco, const QString &sql, const QVariantList &valores)
{
    QSqlQuery query(banco);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw platform::Error(MensagemBanco(query.lastError()));
    for (const QVariant &v : valores)
        query.addBindValue(v);
    if (!query.exec()) {
        if (platform::classifyDbError(query.lastError()) == platform::DbFailure::Conflict)
            throw platform::DbError(MensagemBanco(query.lastError()), platform::DbFailure::Conflict);
        throw platform::Error(MensagemBanco(query.lastError()));
    }
    return query;
}

// Holds the rows of the register the key finds (a bank: every bank with the
// number) until the transaction ends; how many it holds.
int segura(const QSqlDatabase &banco, CadastroReferido cadastro, const QVariant &chave)
{
    const Descricao &d = descricao(cadastro);
    QSqlQuery query = executa(banco,
                              QStringLiteral("SELECT CODIGO FROM %1 WHERE %2 = ? WITH LOCK")
                                  .arg(QLatin1String(d.tabela), QLatin1String(d.chave)),
                              {chave});
    int linhas = 0;
    // a row is held as it is fetched
    while (query.next())
        ++linhas;
    if (query.lastError().isValid()) {
        if (platform::classifyDbError(query.lastError()) == platform::DbFailure::Conflict)
            throw platform::DbError(MensagemBanco(query.lastError()), platform::DbFailure::Conflict);
        throw platform::Error(MensagemBanco(query.lastError()));
    }
    return linhas;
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
    segura(banco, cadastro, chave);
    const int titulos = conta(banco, cadastro, registro);
    if (titulos > 0)
        throw platform::DbError(MensagemRegistroEmUso(cadastro, registro, titulos), platform::DbFailure::Referenced);
}

ReferenciasDaGravacao::ReferenciasDaGravacao() : m_banco(Conexao()) {}

ReferenciasDaGravacao::ReferenciasDaGravacao(const QSqlDatabase &banco) : m_banco(banco) {}

void ReferenciasDaGravacao::Reserva(const QVariant &cedente, const QVariant &sacado, const QVariant &praca,
                                    const QVariant &banco)
{
    reserva(CadastroReferido::Cedente, cedente);
    reserva(CadastroReferido::Sacado, sacado);
    reserva(CadastroReferido::Praca, praca);
    reserva(CadastroReferido::Banco, banco);
}

void ReferenciasDaGravacao::reserva(CadastroReferido cadastro, const QVariant &chave)
{
    if (semRegistro(cadastro, chave))
        return;
    const Descricao &d = descricao(cadastro);
    const QString marca = QLatin1String(d.tabela) + u'|' + texto(chave);
    if (m_reservados.contains(marca))
        return;
    int linhas = 0;
    try {
        linhas = segura(m_banco, cadastro, cadastro == CadastroReferido::Banco ? QVariant(texto(chave)) : chave);
    } catch (const platform::DbError &e) {
        if (e.kind() != platform::DbFailure::Conflict)
            throw;
        throw RegistroOcupado(platform::conflictMessage(QStringLiteral("os títulos d") + referido(cadastro, chave)));
    }
    // A number no bank keeps refers to no record; a code does.
    if (linhas == 0 && cadastro != CadastroReferido::Banco) {
        const bool f = d.feminino;
        throw platform::Error(QStringLiteral("%1 não está %2; outra estação pode %3 excluído.\nNada foi gravado.")
                                  .arg(capitaliza(referido(cadastro, chave)),
                                       f ? QStringLiteral("cadastrada") : QStringLiteral("cadastrado"),
                                       f ? QStringLiteral("tê-la") : QStringLiteral("tê-lo")));
    }
    m_reservados.insert(marca);
}
