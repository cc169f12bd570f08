#include "entry/insercao_movimento.h"

#include <span>

namespace {

// " INSERT INTO MOVIMENTO_GERAL ( <columns> ) VALUES ( <values> )", each
// column text already padded as the statement lays it out.
QString TextoInsercao(std::span<const char *const> colunas, const QStringList &valores, const QString &fecho)
{
    QString sql = QStringLiteral(" INSERT INTO MOVIMENTO_GERAL ( ");
    for (const char *coluna : colunas)
        sql += QLatin1String(coluna);
    sql += QStringLiteral("  )                    ") + QStringLiteral("  VALUES               ")
           + QStringLiteral("  (                    ");
    for (int i = 0; i < valores.size(); ++i)
        sql += valores[i] + (i + 1 < valores.size() ? QStringLiteral(", ") : QStringLiteral(" "));
    sql += fecho;
    return sql;
}

} // namespace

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
    return TextoInsercao(colunas, valores, QStringLiteral("  )               "));
}

QString TextoInsercaoComPraca(const QStringList &valores)
{
    static const char *const colunas[] = {
        "    AREA,            ", "    NO_BORDERO,      ", "    TIP_TITULOS,     ", "    TIP_COBRANCA,    ",
        "    TIP_LOCALIZACAO, ", "    NO_ADITIVO,      ", "    SACADOS,         ", "    CODIGO_CEDENTE,  ",
        "    DATA_ENTRADA,    ", "    NUM_TITULO,      ", "    DATA_VENCIMENTO, ", "    VENCIMENTO_ORIGINAL, ",
        "    VALOR_TITULO,    ", "    SALDO,           ", "    COD_BANCO,       ", "    SUB_TIP_TITULO,  ",
        "    STATUS,          ", "    PRACAS,          ", "    BAIXA            "};
    return TextoInsercao(colunas, valores, QStringLiteral("  )                    "));
}
