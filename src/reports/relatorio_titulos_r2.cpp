/*
 * Builds the second title layout on the shared base: bank, place and the debtor's CPF or CNPJ
 * replace the payment, return and balance columns, and a summary band closes with a grand total.
 * The grand count and total are running values: zeroed by MontarSQL and by the report's
 * before-print hook, increased in the detail hook for each printed row, and written by the summary
 * hook. The statement is ordered by due date, and MontarSQL then indexes CDS on CEDENTE first, so
 * each assignor's rows stay together for the group.
 */
#include "reports/relatorio_titulos_r2.h"

#include "core/utils.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/format.h"

using platform::BandType;
using platform::ReportBand;
using platform::ReportLabel;

using reports::kMascaraValor;
using reports::Negrito;
using reports::Numero;

T_frmRelatorioTitulosR2::T_frmRelatorioTitulosR2(QObject *parent) : TRelatorioTitulosBase(parent)
{
    setObjectName(QStringLiteral("frmRelatorioTitulosR2"));
    setReportTitle(QStringLiteral("Relatório de Títulos"));

    // Nine columns across 190 mm: the list prints in a smaller type.
    static const Coluna colunas[] = {
        {"Dt. Entrada", "DATA_ENTRADA", {0, 0.5, 16, 0}, Qt::AlignLeft, Qt::AlignLeft},
        {"N. Numero", "NOSSO_NUMERO", {17, 0.5, 14, 0}, Qt::AlignHCenter, Qt::AlignHCenter},
        {"N. Título", "NUM_TITULO", {32, 0.5, 16, 0}, Qt::AlignHCenter, Qt::AlignHCenter},
        {"Praça", "PRACA", {49, 0.5, 25, 0}, Qt::AlignLeft, Qt::AlignLeft},
        {"Vencimento", "DATA_VENCIMENTO", {75, 0.5, 16, 0}, Qt::AlignLeft, Qt::AlignLeft},
        {"Valor Titulo", "VALOR_TITULO", {91, 0.5, 20, 0}, Qt::AlignRight, Qt::AlignRight},
        {"Banco", "COD_BANCO", {112, 0.5, 10, 0}, Qt::AlignRight, Qt::AlignHCenter},
        {"CPF/CNPJ", "CGC_CPF", {124, 0.5, 24, 0}, Qt::AlignRight, Qt::AlignLeft},
        {"Sacado", "SACADO", {150, 0.5, 40, 0}, Qt::AlignLeft, Qt::AlignLeft},
    };
    // Praça takes 49 to 74 mm and is cut to that width by the detail hook, like Sacado from 150 to
    // 190.
    MontaColunas(colunas);
    // The detail hook both adds the row to the grand total and cuts the place and debtor to their
    // columns.
    DetailBand1->setBeforePrint([this](ReportBand *band, bool &print) { DetailBand1BeforePrint(band, print); });

    GroupFooterBand1 = addBand(BandType::GroupFooter, QStringLiteral("GroupFooterBand1"), 8);
    GroupHeaderBand1->setFooterBand(GroupFooterBand1);
    // The rule from 91 to 111 covers the Valor Titulo column (91 + 20).
    GroupFooterBand1->addRule(QStringLiteral("QRShape3"), {91, 0.5, 111, 0.5});
    Negrito(GroupFooterBand1->addLabel(QStringLiteral("QRLabel21"), {0, 1.5, 0, 0}, QStringLiteral("Qt. Titulos.:")));
    QRExpr1 = GroupFooterBand1->addCount(QStringLiteral("QRExpr1"), {24, 1.5, 15, 0});
    // The box 86 + 25 = 111 ends at the right edge of Valor Titulo, so the group sum aligns with
    // the figures above it.
    QRExpr2 = GroupFooterBand1->addSum(QStringLiteral("QRExpr2"), {86, 1.5, 25, 0}, QStringLiteral("VALOR_TITULO"),
                                       kMascaraValor, Qt::AlignRight);
    for (platform::ReportAggregate *expr : {QRExpr1, QRExpr2}) {
        expr->setBold(true);
        // Reset after each footer, so the group count and sum cover one assignor only.
        expr->setResetAfterPrint(true);
    }

    // The summary band prints once after the last row; its two values come from the running
    // totals, not from aggregates.
    SummaryBand1 = addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 10);
    SummaryBand1->addRule(QStringLiteral("QRShape4"), {0, 1, 190, 1});
    Negrito(SummaryBand1->addLabel(QStringLiteral("QRLabel22"), {60, 3, 0, 0}, QStringLiteral("Total Geral")));
    // "0,00" and "0" show only until the summary hook writes the totals.
    lblTotalGeral = Negrito(SummaryBand1->addLabel(QStringLiteral("lblTotalGeral"), {81, 3, 30, 0},
                                                   QStringLiteral("0,00"), Qt::AlignRight));
    Negrito(SummaryBand1->addLabel(QStringLiteral("QRLabel23"), {0, 3, 0, 0}, QStringLiteral("Qt. Titulos.:")));
    lblQtGeral = Negrito(SummaryBand1->addLabel(QStringLiteral("lblQtGeral"), {24, 3, 25, 0}, QStringLiteral("0")));
    SummaryBand1->setBeforePrint([this](ReportBand *band, bool &print) { SummaryBand1BeforePrint(band, print); });

    // Every printing starts the running sums again.
    setBeforePrint([this] { ZeraTotais(); });
}

void T_frmRelatorioTitulosR2::ZeraTotais()
{
    TotalGeral = 0;
    QtGeral = 0;
}

QString T_frmRelatorioTitulosR2::TextoSQL() const
{
    // The pieces join in order into one statement; COALESCE prints the debtor's CGC, or the CPF
    // when CGC is null.
    static const char *const pecas[] = {
        "SELECT",
        " C.NOME AS CEDENTE,                             ",
        "    S.NOME AS SACADO,                           ",
        "    M.DATA_ENTRADA,                             ",
        "    M.NOSSO_NUMERO,                             ",
        "    M.NUM_TITULO,                               ",
        "    M.VALOR_TITULO,                             ",
        "    M.DATA_VENCIMENTO,                          ",
        "    M.SALDO,                                    ",
        "    M.DATA_PAGAMENTO,                           ",
        "    M.DATA_DEVOLUCAO,                           ",
        "    M.COD_BANCO,                                ",
        "    COALESCE(S.CGC, S.CPF) AS CGC_CPF,          ",
        "    P.DESCRICAO AS PRACA                        ",
        " FROM MOVIMENTO_GERAL M                         ",
        " INNER JOIN CEDENTES C ON (M.CODIGO_CEDENTE = C.CODIGO) ",
        " LEFT JOIN SACADOS S ON (M.SACADOS = S.CODIGO) ",
        " LEFT JOIN PRACAS P ON (M.PRACAS = P.CODIGO)    ",
        "   WHERE 1 = 1",
    };
    QString sql;
    for (const char *peca : pecas)
        sql += QString::fromLatin1(peca);
    sql += Condicoes();
    // This order is replaced once MontarSQL sets the index below.
    sql += QStringLiteral("  Order by M.DATA_VENCIMENTO");
    return sql;
}

void T_frmRelatorioTitulosR2::MontarSQL()
{
    CDS->setIndexFieldNames(QString());
    AbreSQL(CDS, TextoSQL());
    // Ordem 0 sorts each assignor's titles by due date; any other value sorts them by nosso
    // número.
    CDS->setIndexFieldNames(Ordem != 0 ? QStringLiteral("CEDENTE;NOSSO_NUMERO")
                                       : QStringLiteral("CEDENTE;DATA_VENCIMENTO"));
    for (const char *campo : {"VALOR_TITULO", "SALDO"})
        CDS->fieldSetting(QString::fromLatin1(campo)).setDisplayFormat(kMascaraValor);
    CDS->applyFieldSettings();
    // Opening a new result starts the grand count and total from zero.
    ZeraTotais();
}

void T_frmRelatorioTitulosR2::DetailBand1BeforePrint(ReportBand *, bool &)
{
    // Each detail print adds one title and its VALOR_TITULO to the grand figures.
    TotalGeral += value(QStringLiteral("VALOR_TITULO")).toDouble();
    QtGeral += 1;
    CortaSacado(lblSacado);
    // The place is cut to its 25 mm column the same way CortaSacado cuts the debtor.
    lblPraca->setCaption(reports::CortaNaLargura(displayText(QStringLiteral("PRACA")), lblPraca->font(),
                                                 lblPraca->geometry().width()));
}

void T_frmRelatorioTitulosR2::SummaryBand1BeforePrint(ReportBand *, bool &)
{
    // The count prints in the number format too: 12 shows as "12,00".
    lblQtGeral->setCaption(Numero(QtGeral));
    // With 3 titles of 100.00 and 250.50, the summary shows "3,00" and "350,50".
    lblTotalGeral->setCaption(Numero(TotalGeral));
}
