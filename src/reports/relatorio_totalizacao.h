#pragma once

// Open balances per due date (T_frmRelatorioTotalizacao): for each due date
// of the range, the balance of its open cheques and the running total of
// the cheques so far. The opener sets DataInicial and DataFinal, runs
// MontarSQL, previews and frees the report.

#include "platform/report/report.h"

#include <QDate>
#include <QString>

namespace platform {
class SqlClientDataSet;
} // namespace platform

class T_frmRelatorioTotalizacao : public platform::Report {
    Q_OBJECT
public:
    explicit T_frmRelatorioTotalizacao(QObject *parent = nullptr);
    ~T_frmRelatorioTotalizacao() override;

    QDate DataInicial; // both ends included
    QDate DataFinal;

    void MontarSQL();
    QString TextoSQL() const;

    void _bndCabecalhoBeforePrint(platform::ReportBand *band, bool &printBand);
    void DetailBand1BeforePrint(platform::ReportBand *band, bool &printBand);

    // The cheques accumulated so far.
    double Acumulado = 0;

    platform::SqlClientDataSet *CDS = nullptr;
    platform::ReportBand *_bndCabecalho = nullptr;
    platform::ReportBand *ColumnHeaderBand1 = nullptr;
    platform::ReportBand *DetailBand1 = nullptr;
    platform::ReportBand *SummaryBand1 = nullptr;
    platform::ReportLabel *lblPesquisaPor = nullptr;
    platform::ReportLabel *lblTipoRelatorio = nullptr;
    platform::ReportLabel *lblPeriodo = nullptr;
    platform::ReportLabel *lblAcumulado = nullptr;
};
