#pragma once

// The title reports of the report selection (T_frmConsultasTitulos): titles
// of MOVIMENTO_GERAL filtered by situation, a date range of one kind, the
// returned flag and, optionally, an assignor and a debtor.
//
// T_frmRelatorioTitulosR (setting TIP_ENT_TITULOS "P") lists them in due
// date order, grouped by assignor with a count and sums per group;
// T_frmRelatorioTitulosR2 (relatorio_titulos_r2.h) adds bank, place and the
// debtor's document and closes with a grand total.
//
// A report lives for one preview: the opener creates it, sets the inputs,
// runs MontarSQL (which builds the query and opens CDS), previews it and
// frees it. Values typed by the user reach the query only as quoted literals.

#include "reports/relatorio_comum.h"

#include <QDate>
#include <QRectF>
#include <QString>

#include <span>

// What both title reports share: inputs, conditions, header and the list.
class TRelatorioTitulosBase : public platform::Report {
    Q_OBJECT
public:
    ~TRelatorioTitulosBase() override;

    // ---- inputs
    int CodigoCedente = 0; // condition only when greater than 0
    int CodigoSacado = 0;  // condition only when greater than 0
    int Situacao = 0;      // 0 open (STATUS "A"), 1 settled (STATUS "L")
    int PesquisarPor = 0;  // 0 due date, 1 payment, 2 entry, 3 return date
    QDate DataInicial;     // both ends included
    QDate DataFinal;
    bool Devolvidos = false; // only returned titles (DEVOLVIDO "S")
    int Ordem = 0;           // 0 by due date, 1 by nosso número (second layout only)

    // Builds the statement, opens CDS and sets the display formats.
    virtual void MontarSQL() = 0;
    // The statement for the current inputs.
    virtual QString TextoSQL() const = 0;

    void _bndCabecalhoBeforePrint(platform::ReportBand *band, bool &printBand);

    platform::SqlClientDataSet *CDS = nullptr;
    platform::ReportBand *_bndCabecalho = nullptr;
    platform::ReportLabel *lblPesquisaPor = nullptr;
    platform::ReportLabel *lblTipoRelatorio = nullptr;
    platform::ReportLabel *lblPeriodo = nullptr;

    platform::ReportBand *ColumnHeaderBand1 = nullptr;
    platform::ReportBand *GroupHeaderBand1 = nullptr; // on CEDENTE
    platform::ReportBand *DetailBand1 = nullptr;
    platform::ReportLabel *lblSacado = nullptr;
    platform::ReportLabel *lblPraca = nullptr; // second layout only

protected:
    explicit TRelatorioTitulosBase(QObject *parent);
    // The conditions of the inputs, in the order the statement takes them.
    QString Condicoes() const;
    // The debtor's name, cut to its column, from the current row.
    void CortaSacado(platform::ReportLabel *label);

    // The list's type size: nine columns across 190 mm.
    static constexpr qreal kPontosLista = 8;
    // One column of the list: its heading and the field printed under it.
    struct Coluna {
        const char *titulo;
        const char *campo;
        QRectF caixa;
        Qt::Alignment tituloAlinhado;
        Qt::Alignment campoAlinhado;
    };
    // Builds ColumnHeaderBand1 with the headings, GroupHeaderBand1 on
    // CEDENTE and DetailBand1 with the fields, all in the list's smaller
    // type. SACADO and PRACA print through lblSacado and lblPraca, so that
    // the detail hook can cut them to their column.
    void MontaColunas(std::span<const Coluna> colunas);
};

class T_frmRelatorioTitulosR : public TRelatorioTitulosBase {
    Q_OBJECT
public:
    explicit T_frmRelatorioTitulosR(QObject *parent = nullptr);

    void MontarSQL() override;
    QString TextoSQL() const override;

    platform::ReportBand *GroupFooterBand1 = nullptr;
    platform::ReportAggregate *QRExpr1 = nullptr; // count
    platform::ReportAggregate *QRExpr2 = nullptr; // SUM(VALOR_TITULO)
    platform::ReportAggregate *QRExpr3 = nullptr; // SUM(SALDO)
};
