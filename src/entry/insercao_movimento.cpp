#include "entry/insercao_movimento.h"

QString TextoInsercaoMovimento(const QStringList &valores)
{
    static const char *const colunas[] = {
        "    AREA,            ", "    NO_BORDERO,      ", "    TIP_TITULOS,     ", "    TIP_COBRANCA,    ",
        "    TIP_LOCALIZACAO, ", "    NO_ADITIVO,      ", "    SACADOS,         ", "    CODIGO_CEDENTE,  ",
        "    DATA_ENTRADA,    ", "    NUM_TITULO,      ", "    DATA_VENCIMENTO, ", "    VENCIMENTO_ORIGINAL, ",
        "    VALOR_TITULO,    ", "    SALDO,           ", "    FATOR,           ", "    DIAS,            ",
        "    LIQUIDO,         ", "    COMPENSACAO,     ", "    COMP,            ", "    COD_BANCO,       ",
        "    COD_AGENCIA,     ", "    CONTA,           ", "    SUB_TIP_TITULO,  ", "    STATUS,          ",
        "    BAIXA            "};
    QString sql = QStringLiteral(" INSERT INTO MOVIMENTO_GERAL ( ");
    for (const char *coluna : colunas)
        sql += QLatin1String(coluna);
    sql += QStringLiteral("  )                    ") + QStringLiteral("  VALUES               ")
           + QStringLiteral("  (                    ");
    for (int i = 0; i < valores.size(); ++i)
        sql += valores[i] + (i + 1 < valores.size() ? QStringLiteral(", ") : QStringLiteral(" "));
    sql += QStringLiteral("  )               ");
    return sql;
}
