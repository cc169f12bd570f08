#pragma once

// The borderô of a saved operation (T_frmOperacaoR, "BORDERO") and the
// proposal of a purchase not yet saved (T_frmOperacaoRP, "PROPOSTA"): the
// titles of one operation, then the charges summary and the net amount to
// pay the assignor. The two are twins over one base: same inputs, same
// query, same summary; the proposal's header leaves out the assignor's
// address and reads the assignor's document by its digits alone.
//
// A report lives for one print. The opener creates it, sets the ten inputs,
// runs Executar (which builds the query and opens CDS), previews it (the
// user prints from the preview) and frees it:
//
//     T_frmOperacaoR rel;
//     rel.NoAditivo = 12; rel.CodigoCedente = 3; rel.DataEntrada = data;
//     rel.TaxaAdValorem = ...; ... rel.ServicoPorTitulo = porTitulo;
//     rel.Executar();
//     rel.preview(this);
//
// The proposal's opener appends its simulated titles to CDS after Executar
// (CDS->Append(), the fields by name, CDS->Post()) and before the preview;
// the rows print in the order of CDS's index (the assignor's name).

#include "platform/report/report.h"

#include <QDate>
#include <QString>

namespace platform {
class SqlClientDataSet;
} // namespace platform

class T_frmOperacaoBase : public platform::Report {
    Q_OBJECT
public:
    ~T_frmOperacaoBase() override;

    // ---- inputs, set before Executar
    int NoAditivo = 0;          // operation number; 0: no condition on the operation nor its date
    QDate DataEntrada;          // entry date of the operation, printed in the header
    int CodigoCedente = 0;      // assignor; 0: no condition
    double TaxaAdValorem = 0;   // percent
    double TaxaISS = 0;         // percent
    double TaxaIOF = 0;         // percent per day of the average term
    double TaxaIOFAdicional = 0;// percent
    double TarifaOperacao = 0;  // fixed operation fee
    double ValorServico = 0;    // service amount
    bool ServicoPorTitulo = false; // true: ValorServico once per title

    // Builds the query and opens CDS.
    void Executar();
    void MontarSQL();
    // The statement MontarSQL runs for the current inputs.
    QString TextoSQL() const;

    // ---- band hooks
    void PageHeaderBand1BeforePrint(platform::ReportBand *band, bool &printBand);
    void QRBand1BeforePrint(platform::ReportBand *band, bool &printBand);

    // ---- data: the query, its provider and the client data set in one
    platform::SqlClientDataSet *CDS = nullptr;

    // ---- bands
    platform::ReportBand *PageHeaderBand1 = nullptr;
    platform::ReportBand *ColumnHeaderBand1 = nullptr;
    platform::ReportBand *DetailBand1 = nullptr;
    platform::ReportBand *QRBand1 = nullptr; // summary

    // ---- elements set in code
    platform::ReportLabel *lblCPF_CNPJ = nullptr;
    platform::ReportLabel *lblDataOperacao = nullptr;
    platform::ReportAggregate *lblQuantidade = nullptr; // COUNT
    platform::ReportAggregate *lblValorFace = nullptr;  // SUM(VALOR_TITULO)
    platform::ReportAggregate *lblLiquido = nullptr;    // SUM(LIQUIDO)
    platform::ReportAggregate *lblPrazoMedio = nullptr; // SUM(VALOR_TITULO * DIAS) / SUM(VALOR_TITULO)
    platform::ReportLabel *lblAdValorem = nullptr;
    platform::ReportLabel *lblISS = nullptr;
    platform::ReportLabel *lblIOF = nullptr;
    platform::ReportLabel *lblIOFAd = nullptr;
    platform::ReportLabel *lblTarOper = nullptr;
    platform::ReportLabel *lblDiferencial = nullptr;
    platform::ReportLabel *lblTotal = nullptr;
    platform::ReportLabel *lblLiquidoFinal = nullptr;

protected:
    enum class Modelo { Bordero, Proposta };
    T_frmOperacaoBase(Modelo modelo, QObject *parent);

    // The document text of the current row as the header reads it.
    virtual QString TextoCgc(const QString &cgc) const = 0;

private:
    void CriaRelatorio(Modelo modelo);
};

class T_frmOperacaoR : public T_frmOperacaoBase {
    Q_OBJECT
public:
    explicit T_frmOperacaoR(QObject *parent = nullptr);

protected:
    QString TextoCgc(const QString &cgc) const override;
};

class T_frmOperacaoRP : public T_frmOperacaoBase {
    Q_OBJECT
public:
    explicit T_frmOperacaoRP(QObject *parent = nullptr);

protected:
    // Only the digits count, so a document stored with punctuation (or
    // after a caption, "CNPJ: ...") is still recognised.
    QString TextoCgc(const QString &cgc) const override;
};
