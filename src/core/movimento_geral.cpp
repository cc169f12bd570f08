/*
 * Reads one MOVIMENTO_GERAL row by NOSSO_NUMERO into TMovimentoGeral's fields and writes them back
 * through one UPDATE built as text. BuscaNossoNumero selects twenty columns and hands the query to
 * CarregaCampos, which loads them by position. sqlGrava builds the SET list that both writes
 * share; they differ only in the WHERE key they append. Each failure is raised again as
 * platform::Error with MensagemExcecao of the caught exception.
 */
#include "core/movimento_geral.h"

#include "core/utils.h"
#include "core/valores_linha.h"
#include "platform/text/error.h"
#include "platform/text/format.h"

#include <QSqlRecord>

namespace {

// A date as a quoted literal, or the word null for date 0.
QString valorData(const QDate &date)
{
    // A date becomes a quoted literal; a null QDate becomes an unquoted null, which clears the
    // column instead of writing a date.
    return IIF(date.isNull(), QStringLiteral("null"), QuotedStr(DataSQL(date)));
}

// Amounts and factors are written rounded to cents.
QString valorNumero(double value)
{
    // The value goes through round2 before ValorSQL formats it, so the statement carries the
    // number already rounded to cents.
    return QuotedStr(ValorSQL(round2(value)));
}

} // namespace

void TMovimentoGeral::BuscaNossoNumero()
{
    try {
        QSqlQuery query(Conexao());
        query.setForwardOnly(true);
        // The column order here is the order CarregaCampos reads by position: a column added or
        // moved must be mirrored there. The key is spliced into the text as a quoted literal.
        SelectSQL(query,
                  QStringLiteral("SELECT SEQUENCIAL, CODIGO_CEDENTE, SACADOS, DATA_ENTRADA, NOSSO_NUMERO, NUM_TITULO, "
                                 "DATA_VENCIMENTO, DATA_PAGAMENTO, DATA_DEVOLUCAO, VENCIMENTO_ANTERIOR, "
                                 "VENCIMENTO_ORIGINAL, CORRECAO_POR_PRORROGACAO, CORRECAO_JUROSMORA, "
                                 "FATOR_PRORROGACAO, FATOR_JUROSMORA, DEVOLVIDO, MOTIVO_DEVOLUCAO, VALOR_TITULO, "
                                 "SALDO, STATUS FROM MOVIMENTO_GERAL WHERE NOSSO_NUMERO = ")
                      + QuotedStr(IntToStr(NossoNumero)));
        CarregaCampos(query);
    } catch (...) {
        // Any exception, of whatever type, reaches the caller as platform::Error with the text
        // MensagemExcecao takes from it.
        throw platform::Error(MensagemExcecao(std::current_exception()));
    }
}

void TMovimentoGeral::CarregaCampos(QSqlQuery &query)
{
    using namespace core_linha;
    const bool found = primeiraLinha(query);
    // When there is no row, every index gives a null QVariant, so each field is overwritten with
    // the converters' empty value instead of keeping what an earlier search loaded.
    auto col = [&](int i) { return found ? query.value(i) : QVariant(); };
    Sequencial = inteiro(col(0));
    CodigoCedente = inteiro(col(1));
    Sacados = inteiro(col(2));
    DataEntrada = data(col(3));
    NossoNumero = inteiro(col(4));
    NumTitulo = texto(col(5), 10);
    DataVencimento = data(col(6));
    DataPagamento = data(col(7));
    DataDevolucao = data(col(8));
    VencimentoAnterior = data(col(9));
    VencimentoOriginal = data(col(10));
    CorrecaoPorProrrogacao = numero(col(11));
    CorrecaoJurosMora = numero(col(12));
    FatorProrrogacao = numero(col(13));
    FatorJurosMora = numero(col(14));
    Devolvido = texto(col(15), 1);
    MotivoDevolucao = texto(col(16), 3);
    ValorTitulo = numero(col(17));
    Saldo = numero(col(18));
    // This is read separately because the value loaded into Saldo cannot tell a null SALDO from
    // zero.
    SaldoVazio = col(18).isNull();
    Status = texto(col(19));
    Encontrado = found;
    // Column 20 exists only when the caller's select adds a 21st column. BuscaNossoNumero selects
    // twenty, so SaldoBaixado ends as nullopt there.
    const QVariant saldoBaixado = query.record().count() > 20 ? col(20) : QVariant();
    SaldoBaixado = saldoBaixado.isNull() ? std::nullopt : std::optional<double>(numero(saldoBaixado));
}

QString TMovimentoGeral::sqlGrava() const
{
    // The statement ends without a WHERE clause. SqlGravaSequencial and SqlGravaNossoNumero append
    // one; without it the UPDATE would change every row.
    return QStringLiteral("UPDATE MOVIMENTO_GERAL SET") + QString(20, u' ')
           + QStringLiteral(" DATA_VENCIMENTO = ") + valorData(DataVencimento) + QStringLiteral(", ")
           + QStringLiteral(" DATA_PAGAMENTO = ") + valorData(DataPagamento) + QStringLiteral(", ")
           + QStringLiteral(" DATA_DEVOLUCAO = ") + valorData(DataDevolucao) + QStringLiteral(", ")
           + QStringLiteral(" VENCIMENTO_ANTERIOR = ") + valorData(VencimentoAnterior) + QStringLiteral(", ")
           + QStringLiteral(" CORRECAO_POR_PRORROGACAO = ") + valorNumero(CorrecaoPorProrrogacao) + QStringLiteral(", ")
           + QStringLiteral(" CORRECAO_JUROSMORA = ") + valorNumero(CorrecaoJurosMora) + QStringLiteral(", ")
           + QStringLiteral(" FATOR_PRORROGACAO = ") + valorNumero(FatorProrrogacao) + QStringLiteral(", ")
           + QStringLiteral(" FATOR_JUROSMORA  = ") + valorNumero(FatorJurosMora) + QStringLiteral(", ")
           + QStringLiteral(" SALDO  = ") + valorNumero(Saldo) + QStringLiteral(", ")
           + QStringLiteral(" STATUS = ") + QuotedStr(Status) + QStringLiteral(", ")
           + QStringLiteral(" DEVOLVIDO = ") + QuotedStr(Devolvido) + QStringLiteral(", ")
           + QStringLiteral(" MOTIVO_DEVOLUCAO = ") + QuotedStr(MotivoDevolucao)
           + (GravaSaldoBaixado ? QStringLiteral(",  SALDO_BAIXADO = ")
                                      + (SaldoBaixado ? valorNumero(*SaldoBaixado) : QStringLiteral("null"))
                                : QString())
           + QStringLiteral(" ");
}

QString TMovimentoGeral::SqlGravaSequencial() const
{
    // The key is written as a quoted integer literal: Sequencial 42 gives WHERE SEQUENCIAL = '42'.
    return sqlGrava() + QStringLiteral(" WHERE SEQUENCIAL = ") + QuotedStr(IntToStr(Sequencial));
}

QString TMovimentoGeral::SqlGravaNossoNumero() const
{
    return sqlGrava() + QStringLiteral(" WHERE NOSSO_NUMERO = ") + QuotedStr(IntToStr(NossoNumero));
}

bool TMovimentoGeral::grava(const QString &sql)
{
    try {
        // The write never returns false. Any failure of ExecutaSQL leaves through the catch below
        // as platform::Error.
        ExecutaSQL(sql);
        return true;
    } catch (...) {
        throw platform::Error(MensagemExcecao(std::current_exception()));
    }
}

bool TMovimentoGeral::GravaSequencial()
{
    return grava(SqlGravaSequencial());
}

bool TMovimentoGeral::GravaNossoNumero()
{
    return grava(SqlGravaNossoNumero());
}
