#include "entry/insercao_movimento.h"

#include "core/utils.h"
#include "platform/text/error.h"

#include <QSqlError>

#include <charconv>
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

// The columns of each insert, as the statement lays them out.
const char *const kColunasCompra[] = {
    "    AREA,            ", "    NO_BORDERO,      ", "    TIP_TITULOS,     ", "    TIP_COBRANCA,    ",
    "    TIP_LOCALIZACAO, ", "    NO_ADITIVO,      ", "    SACADOS,         ", "    CODIGO_CEDENTE,  ",
    "    DATA_ENTRADA,    ", "    NUM_TITULO,      ", "    DATA_VENCIMENTO, ", "    VENCIMENTO_ORIGINAL, ",
    "    VALOR_TITULO,    ", "    SALDO,           ", "    FATOR,           ", "    DIAS,            ",
    "    LIQUIDO,         ", "    COMPENSACAO,     ", "    COMP,            ", "    COD_BANCO,       ",
    "    COD_AGENCIA,     ", "    CONTA,           ", "    SUB_TIP_TITULO,  ", "    STATUS,          ",
    "    BAIXA            "};
const char *const kColunasComPraca[] = {
    "    AREA,            ", "    NO_BORDERO,      ", "    TIP_TITULOS,     ", "    TIP_COBRANCA,    ",
    "    TIP_LOCALIZACAO, ", "    NO_ADITIVO,      ", "    SACADOS,         ", "    CODIGO_CEDENTE,  ",
    "    DATA_ENTRADA,    ", "    NUM_TITULO,      ", "    DATA_VENCIMENTO, ", "    VENCIMENTO_ORIGINAL, ",
    "    VALOR_TITULO,    ", "    SALDO,           ", "    COD_BANCO,       ", "    SUB_TIP_TITULO,  ",
    "    STATUS,          ", "    PRACAS,          ", "    BAIXA            "};

} // namespace

QString TextoInsercaoMovimento(const QStringList &valores)
{
    return TextoInsercao(kColunasCompra, valores, QStringLiteral("  )               "));
}

QString TextoInsercaoComPraca(const QStringList &valores)
{
    return TextoInsercao(kColunasComPraca, valores, QStringLiteral("  )                    "));
}

InsercaoMovimento::InsercaoMovimento(Colunas colunas) : m_query(Conexao())
{
    const bool compra = colunas == Colunas::Compra;
    QStringList valores(compra ? 25 : 19, QStringLiteral("?"));
    // the values every title has: AREA, NO_BORDERO, TIP_COBRANCA,
    // TIP_LOCALIZACAO, STATUS and BAIXA
    for (int i : {0, 1, 3, 4})
        valores[i] = QStringLiteral("'1'");
    valores[compra ? 23 : 16] = QStringLiteral("'A'");
    valores[compra ? 24 : 18] = QStringLiteral("'N'");
    m_colunas = int(valores.count(QStringLiteral("?")));
    // Where each record a title refers to is among the bound values.
    const std::span<const char *const> nomes = compra ? std::span<const char *const>(kColunasCompra)
                                                      : std::span<const char *const>(kColunasComPraca);
    int vinculado = 0;
    for (int i = 0; i < valores.size(); ++i) {
        if (valores.at(i) != QLatin1String("?"))
            continue;
        const QString nome = QString::fromLatin1(nomes[i]).remove(u',').trimmed();
        if (nome == QLatin1String("CODIGO_CEDENTE"))
            m_cedente = vinculado;
        else if (nome == QLatin1String("SACADOS"))
            m_sacado = vinculado;
        else if (nome == QLatin1String("PRACAS"))
            m_praca = vinculado;
        else if (nome == QLatin1String("COD_BANCO"))
            m_banco = vinculado;
        ++vinculado;
    }
    const QString sql = compra ? TextoInsercaoMovimento(valores) : TextoInsercaoComPraca(valores);
    if (!m_query.prepare(sql))
        throw platform::Error(MensagemBanco(m_query.lastError()));
}

void InsercaoMovimento::grava(const QVariantList &valores)
{
    if (valores.size() != m_colunas)
        throw platform::Error(QStringLiteral("%1 valores para %2 colunas").arg(valores.size()).arg(m_colunas));
    const auto valor = [&valores](int i) { return i < 0 ? QVariant() : valores.at(i); };
    // Held before the save commits: all at once by the save frame, else
    // right away.
    if (ReferenciasDaGravacao *daGravacao = ReferenciasDaGravacao::DaGravacao())
        daGravacao->Anota(valor(m_cedente), valor(m_sacado), valor(m_praca), valor(m_banco));
    else
        m_referencias.Reserva(valor(m_cedente), valor(m_sacado), valor(m_praca), valor(m_banco));
    for (const QVariant &valor : valores)
        m_query.addBindValue(valor);
    if (!m_query.exec())
        FalhaInsercaoTitulo(m_query.lastError());
}

QVariant InsercaoMovimento::Texto(const QString &texto)
{
    // A null QString would be bound as NULL; the text form wrote ''.
    return texto.isNull() ? QVariant(QStringLiteral("")) : QVariant(texto);
}

QVariant InsercaoMovimento::Data(const QDate &data)
{
    // The titles of a list share a few dates: the last one is kept (a
    // local date-time costs a look at the time zone each time it is made).
    static QDate ultima;
    static QVariant valor;
    const QDate dia = data.isNull() ? QDate(1899, 12, 30) : data;
    if (dia != ultima || !valor.isValid()) {
        ultima = dia;
        valor = QDateTime(dia, QTime(0, 0));
    }
    return valor;
}

QVariant InsercaoMovimento::Valor(double valor)
{
    // The number the server read from the text ValorSQL wrote: the value to
    // 15 significant digits. A value whose shortest exact text has no more
    // digits than that (any amount in cents, a rate of a few decimals) reads
    // back as itself, so the text is only written for the others.
    char texto[32];
    const auto fim = std::to_chars(texto, texto + sizeof texto, valor);
    if (valor != 0 && fim.ec == std::errc()) {
        int digitos = 0;
        bool inicio = true;
        for (const char *c = texto; c != fim.ptr && *c != 'e'; ++c) {
            if (*c < '0' || *c > '9' || (inicio && *c == '0'))
                continue;
            inicio = false;
            ++digitos;
        }
        if (digitos <= 15)
            return valor;
    }
    return ValorSQL(valor).toDouble();
}
