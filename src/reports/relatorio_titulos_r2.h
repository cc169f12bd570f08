#pragma once

// The second layout of the title report (setting TIP_ENT_TITULOS other than
// "P"): the titles with place (praça), bank and the debtor's document,
// grouped by assignor and sorted within it by the chosen order, each group
// closed by its count and sum, the report by a grand total and count.
// Inputs and use as in relatorio_titulos_r.h.

#include "reports/relatorio_titulos_r.h"

class T_frmRelatorioTitulosR2 : public TRelatorioTitulosBase {
    Q_OBJECT
public:
    explicit T_frmRelatorioTitulosR2(QObject *parent = nullptr);

    void MontarSQL() override;
    QString TextoSQL() const override;

    void DetailBand1BeforePrint(platform::ReportBand *band, bool &printBand);
    void SummaryBand1BeforePrint(platform::ReportBand *band, bool &printBand);

    // The running sums of the detail band: total of VALOR_TITULO and rows.
    double TotalGeral = 0;
    int QtGeral = 0;

    platform::ReportBand *GroupFooterBand1 = nullptr;
    platform::ReportBand *SummaryBand1 = nullptr;
    platform::ReportAggregate *QRExpr1 = nullptr; // count
    platform::ReportAggregate *QRExpr2 = nullptr; // SUM(VALOR_TITULO)
    platform::ReportLabel *lblQtGeral = nullptr;
    platform::ReportLabel *lblTotalGeral = nullptr;

private:
    void ZeraTotais();
};
