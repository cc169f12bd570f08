/*
 * Lists open balances per due date with a running total of their cheques, as a report of bands fed
 * by one SQL query. The constructor lays out the bands and hooks their print callbacks. MontarSQL
 * opens the query built by TextoSQL from DataInicial and DataFinal, so both dates must be set
 * before it runs. While printing, the header band fills its captions from the same dates, and each
 * detail row adds its cheque balance to Acumulado and shows the sum so far. Acumulado is zeroed by
 * MontarSQL and again whenever a printing starts.
 */
#include "reports/relatorio_totalizacao.h"

#include "core/utils.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/format.h"
#include "reports/relatorio_comum.h"

using platform::BandType;
using platform::ReportBand;
using platform::ReportLabel;

using reports::kMascaraValor;
using reports::Negrito;

T_frmRelatorioTotalizacao::T_frmRelatorioTotalizacao(QObject *parent) : platform::Report(parent)
{
    setObjectName(QStringLiteral("frmRelatorioTotalizacao"));
    setReportTitle(QStringLiteral("Relatório de Totalizacao"));
    CDS = reports::PreparaConsulta(this);

    const reports::CabecalhoConsulta cab = reports::CriaCabecalhoConsulta(this);
    _bndCabecalho = cab.banda;
    lblPesquisaPor = cab.lblPesquisaPor;
    lblTipoRelatorio = cab.lblTipoRelatorio;
    lblPeriodo = cab.lblPeriodo;
    // The captions are filled at print time, so later changes to the dates show up in the header.
    _bndCabecalho->setBeforePrint([this](ReportBand *band, bool &print) { _bndCabecalhoBeforePrint(band, print); });

    ColumnHeaderBand1 = addBand(BandType::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), 7);
    Negrito(ColumnHeaderBand1->addLabel(QStringLiteral("QRLabel2"), {0, 0.5, 25, 0}, QStringLiteral("Data")));
    Negrito(ColumnHeaderBand1->addLabel(QStringLiteral("QRLabel3"), {30, 0.5, 30, 0}, QStringLiteral("Cheque"),
                                        Qt::AlignRight));
    Negrito(ColumnHeaderBand1->addLabel(QStringLiteral("QRLabel4"), {65, 0.5, 35, 0}, QStringLiteral("Acumulado"),
                                        Qt::AlignRight));
    ColumnHeaderBand1->addRule(QStringLiteral("QRShape2"), {0, 6, 100, 6});

    DetailBand1 = addBand(BandType::Detail, QStringLiteral("DetailBand1"), 5);
    DetailBand1->addField(QStringLiteral("QRDBText1"), {0, 0.5, 25, 0}, QStringLiteral("DATA_VENCIMENTO"));
    DetailBand1->addField(QStringLiteral("QRDBText2"), {30, 0.5, 30, 0}, QStringLiteral("CHEQUE"), {}, Qt::AlignRight);
    // The caption starts empty and is set for each row by DetailBand1BeforePrint.
    lblAcumulado = DetailBand1->addLabel(QStringLiteral("lblAcumulado"), {65, 0.5, 35, 0}, QString(), Qt::AlignRight);
    DetailBand1->setBeforePrint([this](ReportBand *band, bool &print) { DetailBand1BeforePrint(band, print); });

    // Kept from the layout but not printed.
    SummaryBand1 = addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 6);
    SummaryBand1->addLabel(QStringLiteral("QRLabel5"), {0, 1, 0, 0}, QStringLiteral("Qt. Registros.:"))->setEnabled(false);
    SummaryBand1->addCount(QStringLiteral("QRExpr1"), {28, 1, 15, 0})->setEnabled(false);
    SummaryBand1->addSum(QStringLiteral("QRExpr2"), {30, 1, 30, 0}, QStringLiteral("CHEQUE"), kMascaraValor,
                         Qt::AlignRight)
        ->setEnabled(false);

    // Every printing starts the running total again.
    setBeforePrint([this] { Acumulado = 0; });
}

T_frmRelatorioTotalizacao::~T_frmRelatorioTotalizacao() = default;

QString T_frmRelatorioTotalizacao::TextoSQL() const
{
    // Each row is one due date, status and area. Cheque and Duplicata are correlated subselects
    // over that same key, so each is the group's own sum, or NULL when the group has none of that
    // kind.
    QString sql = QStringLiteral("SELECT")
                  + QStringLiteral("  G.DATA_VENCIMENTO, G.STATUS, G.AREA, SUM(G.SALDO) as SALDO, ")
                  + QStringLiteral("  (SELECT SUM(G1.SALDO) FROM MOVIMENTO_GERAL G1 where G1.SUB_TIP_TITULO = 'C'"
                                   "        AND G1.AREA = G.AREA AND G1.DATA_VENCIMENTO = G.DATA_VENCIMENTO AND"
                                   " G1.STATUS = G.STATUS) As Cheque, ")
                  + QStringLiteral("  (SELECT SUM(G1.SALDO) FROM MOVIMENTO_GERAL G1 where G1.SUB_TIP_TITULO in"
                                   " ('D','P') AND G1.AREA = G.AREA AND G1.DATA_VENCIMENTO = G.DATA_VENCIMENTO AND"
                                   " G1.STATUS = G.STATUS) As Duplicata")
                  + QStringLiteral(" FROM MOVIMENTO_GERAL G                         ")
                  + QStringLiteral("   WHERE 1 = 1");
    // Only status A is read, so each due date yields one row per area.
    sql += QStringLiteral("  AND G.STATUS  = ") + QuotedStr(QStringLiteral("A"));
    // Both limits are inclusive, so a title due on DataFinal is listed.
    sql += QStringLiteral("  AND G.DATA_VENCIMENTO >=") + QuotedStr(DataSQL(DataInicial))
           + QStringLiteral("  AND G.DATA_VENCIMENTO <=") + QuotedStr(DataSQL(DataFinal));
    sql += QStringLiteral("   Group By G.Data_Vencimento, G.STATUS, G.AREA ");
    sql += QStringLiteral("   Order By G.Data_Vencimento, G.STATUS, G.AREA ");
    return sql;
}

void T_frmRelatorioTotalizacao::MontarSQL()
{
    // The query is opened with no index; afterwards the rows are indexed by due date alone.
    CDS->setIndexFieldNames(QString());
    AbreSQL(CDS, TextoSQL());
    CDS->setIndexFieldNames(QStringLiteral("DATA_VENCIMENTO"));
    // QRDBText2 prints the CHEQUE field with this value mask.
    CDS->fieldSetting(QStringLiteral("CHEQUE")).setDisplayFormat(kMascaraValor);
    CDS->applyFieldSettings();
    // For example, rows whose cheques are 100, NULL and 250 print running totals of 100, 100 and
    // 350.
    Acumulado = 0;
}

void T_frmRelatorioTotalizacao::_bndCabecalhoBeforePrint(ReportBand *, bool &)
{
    lblPesquisaPor->setCaption(QStringLiteral("Pesquisa por Data de Vencimento"));
    lblTipoRelatorio->setCaption(QStringLiteral("Relatório de Totalizacao"));
    lblPeriodo->setCaption(reports::TextoPeriodo(DataInicial, DataFinal));
}

void T_frmRelatorioTotalizacao::DetailBand1BeforePrint(ReportBand *, bool &)
{
    // A day without cheques leaves the total as it was.
    Acumulado += value(QStringLiteral("CHEQUE")).toDouble();
    lblAcumulado->setCaption(reports::Numero(Acumulado));
}
