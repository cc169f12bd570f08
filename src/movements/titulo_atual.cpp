#include "movements/titulo_atual.h"

#include "core/utils.h"
#include "platform/data/dberror.h"
#include "platform/text/error.h"
#include "platform/text/format.h"

#include <QSqlError>
#include <QSqlQuery>

namespace movements {

namespace {

const QString kPesquiseNovamente = QStringLiteral("\nNada foi gravado. Pesquise novamente e repita a operação.");

// "o título ..." at the start of a sentence.
QString inicioDeFrase(const QString &titulo)
{
    return titulo.isEmpty() ? titulo : titulo.at(0).toUpper() + titulo.mid(1);
}

// A database failure while writing the title: a conflict with another
// desk names the title; anything else as the user is told any database
// failure (a missing right named in Portuguese).
[[noreturn]] void falhaBanco(const QSqlError &error, const QString &titulo)
{
    const platform::DbFailure kind = platform::classifyDbError(error);
    if (kind == platform::DbFailure::Conflict)
        throw platform::DbError(platform::conflictMessage(titulo), kind);
    throw platform::DbError(platform::userMessage(error), kind);
}

} // namespace

qint64 Centavos(double valor)
{
    return qRound64(round2(valor) * 100.0);
}

QString NomeTitulo(int nossoNumero, const QString &numTitulo)
{
    QString nome = QStringLiteral("o título ") + IntToStr(nossoNumero);
    if (!numTitulo.trimmed().isEmpty())
        nome += QStringLiteral(" (nº ") + numTitulo.trimmed() + u')';
    return nome;
}

QString MensagemTituloAlterado(const QString &titulo)
{
    return inicioDeFrase(titulo) + QStringLiteral(" foi alterado por outra janela ou estação depois da pesquisa.")
           + kPesquiseNovamente;
}

QString MensagemTituloBaixado(const QString &titulo)
{
    return inicioDeFrase(titulo) + QStringLiteral(" já foi baixado por outra janela ou estação depois da pesquisa.")
           + kPesquiseNovamente;
}

QString MensagemTituloExcluido(const QString &titulo)
{
    return inicioDeFrase(titulo) + QStringLiteral(" não existe mais: foi excluído por outra janela ou estação.")
           + kPesquiseNovamente;
}

QString MensagemSaldoInsuficiente(const QString &titulo, double saldo)
{
    return inicioDeFrase(titulo) + QStringLiteral(" tem agora saldo de ")
           + FormatFloat(QStringLiteral("##,##0.00"), saldo)
           + QStringLiteral(", menor que o valor a pagar: outra janela ou estação o alterou depois da pesquisa.")
           + kPesquiseNovamente;
}

TMovimentoGeral LeTituloTravado(const QString &chave, int valor, const QString &titulo, bool saldoBaixado)
{
    // The columns TMovimentoGeral loads, in its order. WITH LOCK holds the
    // row for this transaction: another desk's write waits for it, and a
    // write committed by another desk after this transaction began is a
    // conflict.
    const QString sql =
        QStringLiteral("SELECT SEQUENCIAL, CODIGO_CEDENTE, SACADOS, DATA_ENTRADA, NOSSO_NUMERO, NUM_TITULO, "
                       "DATA_VENCIMENTO, DATA_PAGAMENTO, DATA_DEVOLUCAO, VENCIMENTO_ANTERIOR, VENCIMENTO_ORIGINAL, "
                       "CORRECAO_POR_PRORROGACAO, CORRECAO_JUROSMORA, FATOR_PRORROGACAO, FATOR_JUROSMORA, "
                       "DEVOLVIDO, MOTIVO_DEVOLUCAO, VALOR_TITULO, SALDO, STATUS")
        + (saldoBaixado ? QStringLiteral(", SALDO_BAIXADO") : QString()) + QStringLiteral(" FROM MOVIMENTO_GERAL WHERE ")
        + chave + QStringLiteral(" = ? WITH LOCK");
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        falhaBanco(query.lastError(), titulo);
    query.addBindValue(valor);
    if (!query.exec())
        falhaBanco(query.lastError(), titulo);
    // The lock is taken as the row is fetched: a conflict shows here.
    if (!query.next() && query.lastError().isValid())
        falhaBanco(query.lastError(), titulo);
    TMovimentoGeral atual;
    atual.CarregaCampos(query);
    atual.GravaSaldoBaixado = saldoBaixado;
    return atual;
}

void GravaTitulo(const QString &sql, const QString &titulo)
{
    QSqlQuery query(Conexao());
    if (!query.exec(sql))
        falhaBanco(query.lastError(), titulo);
    if (query.numRowsAffected() == 0)
        throw platform::Error(MensagemTituloExcluido(titulo));
}

} // namespace movements
