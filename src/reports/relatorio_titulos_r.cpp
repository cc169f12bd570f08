/*
 * Builds the title reports. The base class builds what both layouts share: the constructor
 * prepares the read-only data set and the page header and hooks the header's captions. Condicoes
 * turns the inputs into AND clauses that follow each statement's "WHERE 1 = 1". MontaColunas lays
 * out the headings, the group header on CEDENTE and the detail fields from a table of columns.
 * T_frmRelatorioTitulosR adds its nine-column table, a group footer with a count and two sums, and
 * the statement that MontarSQL opens. The inputs must be set before MontarSQL, and the header hook
 * reads them again when it prints.
 */
#include "reports/relatorio_titulos_r.h"

#include "core/utils.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/format.h"

using platform::BandType;
using platform::ReportBand;
using platform::ReportLabel;
using reports::kMascaraValor;
using reports::Negrito;

// ------------------------------------------------------------------ base

TRelatorioTitulosBase::TRelatorioTitulosBase(QObject *parent) : platform::Report(parent)
{
    CDS = reports::PreparaConsulta(this);

    const reports::CabecalhoConsulta cab = reports::CriaCabecalhoConsulta(this);
    _bndCabecalho = cab.banda;
    lblPesquisaPor = cab.lblPesquisaPor;
    lblTipoRelatorio = cab.lblTipoRelatorio;
    lblPeriodo = cab.lblPeriodo;
    // The hook reads the inputs each time the header prints, so its captions follow the inputs in
    // place at printing.
    _bndCabecalho->setBeforePrint([this](ReportBand *band, bool &print) { _bndCabecalhoBeforePrint(band, print); });
}

TRelatorioTitulosBase::~TRelatorioTitulosBase() = default;

QString TRelatorioTitulosBase::Condicoes() const
{
    QString sql;
    // A Situacao other than 0 or 1 adds no status condition, so open and settled titles are both
    // listed.
    if (Situacao == 0)
        sql += QStringLiteral("  AND M.STATUS  = ") + QuotedStr(QStringLiteral("A"));
    else if (Situacao == 1)
        sql += QStringLiteral("  AND M.STATUS  = ") + QuotedStr(QStringLiteral("L"));

    QString coluna;
    // PesquisarPor chooses which date the range applies to; outside 0 to 3 no date condition is
    // added at all.
    switch (PesquisarPor) {
    case 0: coluna = QStringLiteral("M.DATA_VENCIMENTO"); break;
    case 1: coluna = QStringLiteral("M.DATA_PAGAMENTO"); break;
    case 2: coluna = QStringLiteral("M.DATA_ENTRADA"); break;
    case 3: coluna = QStringLiteral("M.DATA_DEVOLUCAO"); break;
    default: break;
    }
    // Both ends are included: for 01/03/2013 to 31/03/2013 the clause is column >= the first date
    // AND column <= the last, each written by DataSQL and quoted.
    if (!coluna.isEmpty())
        sql += QStringLiteral("  AND ") + coluna + QStringLiteral(" >=") + QuotedStr(DataSQL(DataInicial))
               + QStringLiteral("  AND ") + coluna + QStringLiteral(" <=") + QuotedStr(DataSQL(DataFinal));

    if (Devolvidos)
        sql += QStringLiteral("  AND M.DEVOLVIDO  = ") + QuotedStr(QStringLiteral("S"));
    // The codes are quoted like text: CodigoCedente 15 adds AND M.CODIGO_CEDENTE = '15'; 0 or less
    // adds nothing.
    if (CodigoCedente > 0)
        sql += QStringLiteral("  AND M.CODIGO_CEDENTE  = ") + QuotedStr(IntToStr(CodigoCedente));
    if (CodigoSacado > 0)
        sql += QStringLiteral("  AND M.SACADOS  = ") + QuotedStr(IntToStr(CodigoSacado));
    return sql;
}

void TRelatorioTitulosBase::CortaSacado(ReportLabel *label)
{
    // displayText gives the current row's SACADO as formatted, and the width comes from the
    // label's own box.
    label->setCaption(reports::CortaNaLargura(displayText(QStringLiteral("SACADO")), label->font(),
                                              label->geometry().width()));
}

void TRelatorioTitulosBase::MontaColunas(std::span<const Coluna> colunas)
{
    // Headings are numbered from QRLabel2 because n starts at 1 and is incremented first; nine
    // columns use QRLabel2 to QRLabel10, clear of QRLabel20 and QRLabel21.
    ColumnHeaderBand1 = addBand(BandType::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), 6);
    int n = 1;
    for (const Coluna &c : colunas) {
        auto *titulo = Negrito(ColumnHeaderBand1->addLabel(QStringLiteral("QRLabel%1").arg(++n), c.caixa,
                                                           QString::fromUtf8(c.titulo), c.tituloAlinhado));
        titulo->setPointSize(kPontosLista);
    }
    ColumnHeaderBand1->addRule(QStringLiteral("QRShape2"), {0, 5.5, 190, 5.5});

    GroupHeaderBand1 = addBand(BandType::GroupHeader, QStringLiteral("GroupHeaderBand1"), 6);
    // A new group, with its header and footer, begins whenever CEDENTE differs from the previous
    // row.
    GroupHeaderBand1->setGroupField(QStringLiteral("CEDENTE"));
    Negrito(GroupHeaderBand1->addLabel(QStringLiteral("QRLabel20"), {0, 1, 0, 0}, QStringLiteral("Cedente.:")));
    GroupHeaderBand1->addField(QStringLiteral("QRDBText1"), {20, 1, 170, 0}, QStringLiteral("CEDENTE"));

    DetailBand1 = addBand(BandType::Detail, QStringLiteral("DetailBand1"), 4.5);
    // n restarts at 1 so each detail field shares its heading's number, from QRDBText2; QRDBText1
    // is the group header's field.
    n = 1;
    for (const Coluna &c : colunas) {
        ++n;
        const QLatin1String campo(c.campo);
        // Texts that may outgrow their column are cut to it.
        if (campo == QLatin1String("SACADO") || campo == QLatin1String("PRACA")) {
            const bool sacado = campo == QLatin1String("SACADO");
            // These labels are bound to no field; they show only what a detail hook sets as their
            // caption.
            auto *label = DetailBand1->addLabel(sacado ? QStringLiteral("lblSacado") : QStringLiteral("lblPraca"),
                                                c.caixa);
            label->setPointSize(kPontosLista);
            (sacado ? lblSacado : lblPraca) = label;
            continue;
        }
        auto *texto = DetailBand1->addField(QStringLiteral("QRDBText%1").arg(n), c.caixa, QString(campo), {},
                                            c.campoAlinhado);
        texto->setPointSize(kPontosLista);
    }
}

void TRelatorioTitulosBase::_bndCabecalhoBeforePrint(ReportBand *, bool &)
{
    // Any other PesquisarPor leaves the caption as it was, which is "lblPesquisaPor" on the first
    // page.
    switch (PesquisarPor) {
    case 0: lblPesquisaPor->setCaption(QStringLiteral("Pesquisa por Data de Vencimento")); break;
    case 1: lblPesquisaPor->setCaption(QStringLiteral("Pesquisa por Data de Pagamento")); break;
    case 2: lblPesquisaPor->setCaption(QStringLiteral("Pesquisa por Data de Entrada")); break;
    case 3: lblPesquisaPor->setCaption(QStringLiteral("Pesquisa por Data de Devolução")); break;
    default: break;
    }
    // With Situacao outside 0 and 1, lblTipoRelatorio likewise keeps its placeholder.
    if (Situacao == 0)
        lblTipoRelatorio->setCaption(Devolvidos ? QStringLiteral("Relatório de Titulos em aberto - Devolvidos")
                                                : QStringLiteral("Relatório de Titulos em aberto"));
    else if (Situacao == 1)
        lblTipoRelatorio->setCaption(Devolvidos ? QStringLiteral("Relatório de Titulos em liquidados - Devolvidos")
                                                : QStringLiteral("Relatório de Titulos em liquidados"));
    lblPeriodo->setCaption(reports::TextoPeriodo(DataInicial, DataFinal));
}

// ------------------------------------------------------------------ first layout

T_frmRelatorioTitulosR::T_frmRelatorioTitulosR(QObject *parent) : TRelatorioTitulosBase(parent)
{
    setObjectName(QStringLiteral("frmRelatorioTitulosR"));
    setReportTitle(QStringLiteral("Relatório de Títulos"));

    // Nine columns across 190 mm: the list prints in a smaller type.
    static const Coluna colunas[] = {
        {"Dt. Entrada", "DATA_ENTRADA", {0, 0.5, 16, 0}, Qt::AlignLeft, Qt::AlignLeft},
        {"N. Numero", "NOSSO_NUMERO", {17, 0.5, 14, 0}, Qt::AlignHCenter, Qt::AlignHCenter},
        {"N. Título", "NUM_TITULO", {32, 0.5, 16, 0}, Qt::AlignHCenter, Qt::AlignHCenter},
        {"Vencimento", "DATA_VENCIMENTO", {50, 0.5, 16, 0}, Qt::AlignLeft, Qt::AlignLeft},
        {"Valor Titulo", "VALOR_TITULO", {67, 0.5, 20, 0}, Qt::AlignRight, Qt::AlignRight},
        {"Saldo", "SALDO", {88, 0.5, 20, 0}, Qt::AlignRight, Qt::AlignRight},
        {"Dt. Pgto", "DATA_PAGAMENTO", {111, 0.5, 16, 0}, Qt::AlignLeft, Qt::AlignLeft},
        {"Dt. Dev.", "DATA_DEVOLUCAO", {128, 0.5, 16, 0}, Qt::AlignLeft, Qt::AlignLeft},
        {"Sacado", "SACADO", {145, 0.5, 45, 0}, Qt::AlignLeft, Qt::AlignLeft},
    };
    MontaColunas(colunas);
    // In this layout the detail hook only cuts the debtor's name; no running totals are kept.
    DetailBand1->setBeforePrint([this](ReportBand *, bool &) { CortaSacado(lblSacado); });

    GroupFooterBand1 = addBand(BandType::GroupFooter, QStringLiteral("GroupFooterBand1"), 8);
    GroupHeaderBand1->setFooterBand(GroupFooterBand1);
    ReportBand *rod = GroupFooterBand1;
    // The rule from 67 to 108 spans the Valor Titulo (67–87) and Saldo (88–108) columns above the
    // sums.
    rod->addRule(QStringLiteral("QRShape3"), {67, 0.5, 108, 0.5});
    Negrito(rod->addLabel(QStringLiteral("QRLabel21"), {0, 1.5, 0, 0}, QStringLiteral("Qt. Titulos.:")));
    QRExpr1 = rod->addCount(QStringLiteral("QRExpr1"), {24, 1.5, 15, 0});
    // Right-aligned boxes 62 + 25 = 87 and 83 + 25 = 108 end at the right edges of their columns,
    // so each sum lines up under its figures.
    QRExpr2 = rod->addSum(QStringLiteral("QRExpr2"), {62, 1.5, 25, 0}, QStringLiteral("VALOR_TITULO"), kMascaraValor,
                          Qt::AlignRight);
    QRExpr3 = rod->addSum(QStringLiteral("QRExpr3"), {83, 1.5, 25, 0}, QStringLiteral("SALDO"), kMascaraValor,
                          Qt::AlignRight);
    for (platform::ReportAggregate *expr : {QRExpr1, QRExpr2, QRExpr3}) {
        expr->setBold(true);
        // Resetting after each footer print makes each group's count and sums start from zero.
        expr->setResetAfterPrint(true);
    }
    // The two sums stand under columns only 21 mm apart: in the list's type
    // a total in the millions keeps clear of its neighbour.
    QRExpr2->setPointSize(kPontosLista);
    QRExpr3->setPointSize(kPontosLista);
}

QString T_frmRelatorioTitulosR::TextoSQL() const
{
    // The aliases CEDENTE and SACADO are the names the group header and lblSacado's hook read.
    QString sql = QStringLiteral("SELECT") + QStringLiteral(" C.NOME AS CEDENTE, ")
                  + QStringLiteral("    S.NOME AS SACADO, ") + QStringLiteral("    M.DATA_ENTRADA,   ")
                  + QStringLiteral("    M.NOSSO_NUMERO,   ") + QStringLiteral("    M.NUM_TITULO,     ")
                  + QStringLiteral("    M.VALOR_TITULO,   ") + QStringLiteral("    M.DATA_VENCIMENTO,")
                  + QStringLiteral("    M.SALDO,          ") + QStringLiteral("    M.DATA_PAGAMENTO, ")
                  + QStringLiteral("    M.DATA_DEVOLUCAO  ") + QStringLiteral(" FROM MOVIMENTO_GERAL M ")
                  + QStringLiteral(" INNER JOIN CEDENTES C ON (M.CODIGO_CEDENTE = C.CODIGO) ")
                  + QStringLiteral(" LEFT JOIN SACADOS S ON (M.SACADOS = S.CODIGO) ")
                  + QStringLiteral("   WHERE 1 = 1");
    sql += Condicoes();
    // Rows come by due date, then assignor name, then nosso número.
    sql += QStringLiteral("  ORDER BY M.DATA_VENCIMENTO, C.NOME, M.NOSSO_NUMERO ");
    return sql;
}

void T_frmRelatorioTitulosR::MontarSQL()
{
    // No index: the rows keep the statement's order.
    CDS->setIndexFieldNames(QString());
    // AbreSQL runs the statement into CDS; the display formats are set only after the fields
    // exist.
    AbreSQL(CDS, TextoSQL());
    for (const char *campo : {"VALOR_TITULO", "SALDO"})
        CDS->fieldSetting(QString::fromLatin1(campo)).setDisplayFormat(kMascaraValor);
    // The formats are recorded per field and take effect together here.
    CDS->applyFieldSettings();
}
