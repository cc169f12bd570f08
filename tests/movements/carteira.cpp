/*
 * Seeds the database the settlement tests run on. The constructor makes this TestDb the
 * process-wide connection and inserts assignors 1 and 2 and debtors 1 and 2. titulo inserts one
 * title and reads back its SEQUENCIAL, and linha reads a title's row back. The destructor clears
 * the process-wide connection, so any window must be destroyed first; the tests declare the
 * Carteira before the window for this reason.
 */
#include "carteira.h"

#include "core/utils.h"
#include "platform/text/format.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
QString data(const QDate &date)
{
    return QuotedStr(DataSQL(date));
}
} // namespace

Carteira::Carteira()
{
    // This runs before the inserts so that window code, which queries through the process-wide
    // connection, sees this database.
    DefineConexao(db.connection());
    db.exec("INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA) "
            "VALUES (1, '" + cedenteAlfa() + "', 'N', 'N', 0, 1)");
    db.exec("INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA) "
            "VALUES (2, '" + cedenteBeta() + "', 'N', 'N', 0, 1)");
    db.exec("INSERT INTO SACADOS (CODIGO, NOME) VALUES (1, 'JOSE DA SILVA')");
    db.exec("INSERT INTO SACADOS (CODIGO, NOME) VALUES (2, 'MARIA SOUZA')");
}

Carteira::~Carteira()
{
    DefineConexao(QSqlDatabase());
}

int Carteira::titulo(int nossoNumero, const QDate &vencimento, double valor, int cedente, double saldo,
                     const QString &status)
{
    // SACADOS takes the assignor's code, so assignor 1's titles have debtor 1. The due date also
    // fills VENCIMENTO_ORIGINAL (%6 is used twice), DATA_ENTRADA is 30 days before it and
    // DATA_DEVOLUCAO 2 days after. A negative saldo stores the face value, and 0 stores 0.
    db.exec(QStringLiteral("INSERT INTO MOVIMENTO_GERAL (NOSSO_NUMERO, CODIGO_CEDENTE, SACADOS, DATA_ENTRADA, "
                           "NUM_TITULO, DATA_VENCIMENTO, VENCIMENTO_ORIGINAL, DATA_DEVOLUCAO, VALOR_TITULO, SALDO, "
                           "CORRECAO_POR_PRORROGACAO, CORRECAO_JUROSMORA, FATOR_PRORROGACAO, FATOR_JUROSMORA, "
                           "DEVOLVIDO, MOTIVO_DEVOLUCAO, STATUS, BAIXA) VALUES (%1, %2, %3, %4, '%5', %6, %6, %7, "
                           "%8, %9, 1.5, 2.5, 1, 2, 'S', '11', %10, 'N')")
                .arg(nossoNumero)
                .arg(cedente)
                .arg(cedente)
                .arg(data(vencimento.addDays(-30)))
                .arg(QStringLiteral("T-%1").arg(nossoNumero))
                .arg(data(vencimento))
                .arg(data(vencimento.addDays(2)))
                .arg(ValorSQL(valor))
                .arg(ValorSQL(saldo < 0 ? valor : saldo))
                .arg(QuotedStr(status)));
    return db.value(QStringLiteral("SELECT SEQUENCIAL FROM MOVIMENTO_GERAL WHERE NOSSO_NUMERO = %1").arg(nossoNumero))
        .toInt();
}

QVariantMap Carteira::linha(int nossoNumero) const
{
    QVariantMap out;
    QSqlQuery q(db.connection());
    q.exec(QStringLiteral("SELECT * FROM MOVIMENTO_GERAL WHERE NOSSO_NUMERO = %1").arg(nossoNumero));
    // With no row the map stays empty, so a deleted title reads back with no columns.
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out.insert(q.record().fieldName(i), q.value(i));
    return out;
}
