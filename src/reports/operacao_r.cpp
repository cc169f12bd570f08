/*
 * Builds the statement for an operation's titles and prints them in two layouts: the BORDERO, with
 * the assignor's full address, and the PROPOSTA, with a shorter header. T_frmOperacaoBase owns the
 * dataset CDS and the bands; MontarSQL reads CodigoCedente, NoAditivo and DataEntrada and opens
 * CDS. While printing, the page header formats the assignor's document through the subclass's
 * TextoCgc. The summary band feeds the aggregates and the rate members to CalculaEncargos to fill
 * the charge captions and the net to pay.
 */
#include "reports/operacao_r.h"

#include "core/calcula_totais.h"
#include "core/utils.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/format.h"
#include "reports/relatorio_comum.h"

#include <QRegularExpression>

using platform::BandType;
using platform::ReportAggregate;
using platform::ReportBand;
using platform::ReportLabel;
using reports::kMascaraValor;
using reports::Negrito;
using reports::Numero;

namespace {

// The statement's column list; the design-time statement selects the same
// columns with no row, so that CDS has its fields before the first search.
const char *const kColunas[] = {
    " C.NOME AS CEDENTE,", " C.ENDERECO,",    " C.BAIRRO,",         " C.CIDADE,",
    " C.ESTADO,",          " C.CEP,",         " C.CGC,",            " S.NOME AS SACADO,",
    " M.NOSSO_NUMERO,",    " M.DATA_ENTRADA,"," M.NO_BORDERO,",     " M.NO_ADITIVO,",
    " M.NUM_TITULO,",      " M.DATA_VENCIMENTO,", " M.VENCIMENTO_ORIGINAL,", " M.VALOR_TITULO,",
    " M.SALDO,",           " M.FATOR,",       " M.DIAS,",           " M.LIQUIDO,",
    " M.STATUS,",          " M.COMPENSACAO,", " M.COMP,",           " M.COD_BANCO,",
    " M.COD_AGENCIA,",     " M.CONTA,",       " M.SUB_TIP_TITULO,", " M.SACADOS,",
    " M.CODIGO_CEDENTE,",  " M.AREA,",        " M.TIP_TITULOS,",    " M.TIP_COBRANCA,",
    " M.TIP_LOCALIZACAO,", " M.BAIXA"};

// The inner join drops titles whose assignor code has no CEDENTES row; the left join keeps titles
// without a debtor, with SACADO null.
QString SelectFrom()
{
    QString sql = QStringLiteral(" SELECT ");
    // Each entry carries its own leading space and trailing comma, and the last has no comma, so
    // plain concatenation yields the column list.
    for (const char *coluna : kColunas)
        sql += QString::fromLatin1(coluna);
    sql += QStringLiteral(" FROM MOVIMENTO_GERAL M");
    sql += QStringLiteral(" INNER JOIN CEDENTES C ON (C.CODIGO = M.CODIGO_CEDENTE)");
    sql += QStringLiteral(" LEFT JOIN SACADOS S ON (S.CODIGO = M.SACADOS)");
    return sql;
}

} // namespace

// ------------------------------------------------------------------ base

T_frmOperacaoBase::T_frmOperacaoBase(Modelo modelo, QObject *parent) : platform::Report(parent)
{
    // Margins in millimetres, matching the 190 mm width used by the bands below.
    setMargins(QMarginsF(10, 10, 10, 10));
    setFont(QFont(QStringLiteral("Arial"), 10));
    setFirstPageHeader(true);
    setLastPageFooter(true);
    // The report prints even when the statement returns no rows.
    setPrintIfEmpty(true);

    CDS = new platform::SqlClientDataSet(this);
    CDS->setObjectName(QStringLiteral("CDS"));
    CDS->setCommandText(SelectFrom() + QStringLiteral(" WHERE SEQUENCIAL = -1"));
    // Applied at every opening.
    for (const char *campo : {"VALOR_TITULO", "SALDO", "LIQUIDO", "FATOR", "COMPENSACAO"})
        CDS->fieldSetting(QString::fromLatin1(campo)).setDisplayFormat(kMascaraValor);
    // CDS becomes the report's data source; the detail band prints one line per row.
    setDataSet(CDS);

    CriaRelatorio(modelo);
}

T_frmOperacaoBase::~T_frmOperacaoBase() = default;

// A4 portrait inside 10 mm margins: 190 mm of width.
void T_frmOperacaoBase::CriaRelatorio(Modelo modelo)
{
    // Any model other than Bordero gets the PROPOSTA title and the shorter header.
    const bool bordero = modelo == Modelo::Bordero;
    setReportTitle(bordero ? QStringLiteral("BORDERO") : QStringLiteral("PROPOSTA"));

    // ---- page header
    PageHeaderBand1 = addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), bordero ? 46 : 31);
    ReportBand *cab = PageHeaderBand1;
    auto *titulo = Negrito(cab->addLabel(QStringLiteral("QRLabel1"), {0, 0, 190, 0}, reportTitle(), Qt::AlignHCenter));
    titulo->setPointSize(14);
    cab->addSystemData(QStringLiteral("QRSysData1"), {150, 1, 40, 0}, platform::ReportSystemData::Kind::PageNumber,
                       QStringLiteral("Pag.: "), Qt::AlignRight);
    cab->addRule(QStringLiteral("QRShape1"), {0, 8, 190, 8});
    Negrito(cab->addLabel(QStringLiteral("QRLabel2"), {0, 10, 0, 0}, QStringLiteral("CONTRATANTE")));
    cab->addLabel(QStringLiteral("QRLabel3"), {0, 15.5, 0, 0}, QStringLiteral("CEDENTE.:"));
    cab->addField(QStringLiteral("QRDBText1"), {24, 15.5, 106, 0}, QStringLiteral("CEDENTE"));
    cab->addLabel(QStringLiteral("QRLabel4"), {133, 15.5, 0, 0}, QStringLiteral("CPF/CNPJ:"));
    lblCPF_CNPJ = cab->addLabel(QStringLiteral("lblCPF_CNPJ"), {152, 15.5, 38, 0}, QStringLiteral("lblCPF_CNPJ"));
    // Position of the title line: 22 without the address lines, 37 below them in the BORDERO.
    qreal linha = 22;
    if (bordero) {
        cab->addLabel(QStringLiteral("QRLabel5"), {0, 20.5, 0, 0}, QStringLiteral("ENDEREÇO.:"));
        cab->addField(QStringLiteral("QRDBText2"), {24, 20.5, 106, 0}, QStringLiteral("ENDERECO"));
        cab->addLabel(QStringLiteral("QRLabel6"), {133, 20.5, 0, 0}, QStringLiteral("BAIRRO.:"));
        cab->addField(QStringLiteral("QRDBText3"), {152, 20.5, 38, 0}, QStringLiteral("BAIRRO"));
        cab->addLabel(QStringLiteral("QRLabel7"), {0, 25.5, 0, 0}, QStringLiteral("CIDADE.:"));
        cab->addField(QStringLiteral("QRDBText4"), {24, 25.5, 68, 0}, QStringLiteral("CIDADE"));
        cab->addLabel(QStringLiteral("QRLabel8"), {95, 25.5, 0, 0}, QStringLiteral("ESTADO.:"));
        cab->addField(QStringLiteral("QRDBText5"), {112, 25.5, 10, 0}, QStringLiteral("ESTADO"));
        cab->addLabel(QStringLiteral("QRLabel9"), {133, 25.5, 0, 0}, QStringLiteral("CEP.:"));
        cab->addField(QStringLiteral("QRDBText6"), {152, 25.5, 38, 0}, QStringLiteral("CEP"));
        cab->addLabel(QStringLiteral("QRLabel10"), {0, 30.5, 0, 0}, QStringLiteral("OPERAÇÃO Nº.:"));
        linha = 37;
    }
    Negrito(cab->addLabel(QStringLiteral("QRLabel11"), {0, linha, 0, 0},
                          QStringLiteral("RELAÇÃO DE TÍTULOS NEGOCIÁDOS EM ")));
    lblDataOperacao = Negrito(cab->addLabel(QStringLiteral("lblDataOperacao"), {74, linha, 30, 0},
                                            QStringLiteral("00/00/0000")));
    // Runs before the page header prints, to set the document and date captions.
    cab->setBeforePrint([this](ReportBand *band, bool &print) { PageHeaderBand1BeforePrint(band, print); });

    // ---- column header
    ColumnHeaderBand1 = addBand(BandType::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), 7);
    ReportBand *col = ColumnHeaderBand1;
    Negrito(col->addLabel(QStringLiteral("QRLabel12"), {0, 0.5, 22, 0}, QStringLiteral("N. NUMERO")));
    Negrito(col->addLabel(QStringLiteral("QRLabel13"), {24, 0.5, 19, 0}, QStringLiteral("Nº TÍTULO")));
    Negrito(col->addLabel(QStringLiteral("QRLabel14"), {44, 0.5, 14, 0}, QStringLiteral("FATOR")));
    Negrito(col->addLabel(QStringLiteral("QRLabel15"), {59, 0.5, 23, 0}, QStringLiteral("VENCIMENTO")));
    Negrito(col->addLabel(QStringLiteral("QRLabel16"), {82, 0.5, 24, 0}, QStringLiteral("Vr. Titulo"), Qt::AlignRight));
    Negrito(col->addLabel(QStringLiteral("QRLabel17"), {109, 0.5, 81, 0}, QStringLiteral("SACADO")));
    col->addRule(QStringLiteral("QRShape2"), {0, 6, 190, 6});

    // ---- detail
    DetailBand1 = addBand(BandType::Detail, QStringLiteral("DetailBand1"), 5);
    ReportBand *det = DetailBand1;
    det->addField(QStringLiteral("QRDBText7"), {0, 0.5, 22, 0}, QStringLiteral("NOSSO_NUMERO"));
    det->addField(QStringLiteral("QRDBText8"), {24, 0.5, 19, 0}, QStringLiteral("NUM_TITULO"));
    det->addField(QStringLiteral("QRDBText9"), {44, 0.5, 14, 0}, QStringLiteral("FATOR"));
    // The due date printed is the original one, the same column the statement orders by.
    det->addField(QStringLiteral("QRDBText10"), {59, 0.5, 23, 0}, QStringLiteral("VENCIMENTO_ORIGINAL"));
    det->addField(QStringLiteral("QRDBText11"), {82, 0.5, 24, 0}, QStringLiteral("VALOR_TITULO"), {}, Qt::AlignRight);
    det->addField(QStringLiteral("QRDBText12"), {109, 0.5, 81, 0}, QStringLiteral("SACADO"));

    // ---- summary
    QRBand1 = addBand(BandType::Summary, QStringLiteral("QRBand1"), 44);
    ReportBand *sum = QRBand1;
    sum->addRule(QStringLiteral("QRShape3"), {0, 1, 190, 1});
    Negrito(sum->addLabel(QStringLiteral("QRLabel18"), {0, 3, 0, 0}, QStringLiteral("RESULTADO")));
    sum->addLabel(QStringLiteral("QRLabel19"), {0, 9, 0, 0}, QStringLiteral("Qt. Titulos:"));
    // Counts the detail rows printed.
    lblQuantidade = sum->addCount(QStringLiteral("lblQuantidade"), {28, 9, 25, 0}, Qt::AlignRight);
    sum->addLabel(QStringLiteral("QRLabel20"), {0, 14, 0, 0}, QStringLiteral("Prazo Médio.:"));
    // Weighted average term: the sum of VALOR_TITULO × DIAS over the sum of VALOR_TITULO. For
    // example, 1000 at 30 days and 3000 at 60 days give 210000 / 4000 = 52.5.
    lblPrazoMedio = sum->addRatio(QStringLiteral("lblPrazoMedio"), {28, 14, 25, 0},
                                  ReportAggregate::product(QStringLiteral("VALOR_TITULO"), QStringLiteral("DIAS")),
                                  ReportAggregate::field(QStringLiteral("VALOR_TITULO")), kMascaraValor,
                                  Qt::AlignRight);
    sum->addLabel(QStringLiteral("QRLabel21"), {98, 9, 0, 0}, QStringLiteral("Valor de Face.:"));
    // Face value and net are plain sums of VALOR_TITULO and LIQUIDO.
    lblValorFace = sum->addSum(QStringLiteral("lblValorFace"), {126, 9, 30, 0}, QStringLiteral("VALOR_TITULO"),
                               kMascaraValor, Qt::AlignRight);
    sum->addLabel(QStringLiteral("QRLabel22"), {98, 14, 0, 0}, QStringLiteral("Valor Liquido.:"));
    lblLiquido = sum->addSum(QStringLiteral("lblLiquido"), {126, 14, 30, 0}, QStringLiteral("LIQUIDO"),
                             kMascaraValor, Qt::AlignRight);
    // Reset after printing, so a later run of the same report starts its totals from zero.
    for (ReportAggregate *expr : {lblQuantidade, lblPrazoMedio, lblValorFace, lblLiquido})
        expr->setResetAfterPrint(true);

    // The charges: seven right-aligned captions with their values beneath.
    const QStringList titulos{QStringLiteral("AdValorem"), QStringLiteral("ISS"),       QStringLiteral("IOF"),
                              QStringLiteral("IOF Ad."),   QStringLiteral("Tar. Oper."), QStringLiteral("Direncial"),
                              QStringLiteral("Total")};
    const QStringList valores{QStringLiteral("lblAdValorem"), QStringLiteral("lblISS"),
                              QStringLiteral("lblIOF"),       QStringLiteral("lblIOFAd"),
                              QStringLiteral("lblTarOper"),   QStringLiteral("lblDiferencial"),
                              QStringLiteral("lblTotal")};
    QList<ReportLabel *> rotulos;
    for (int i = 0; i < titulos.size(); ++i) {
        // Columns sit 27 apart and are 26 wide: the seventh starts at 162 and ends at 188, inside
        // the 190 width.
        const qreal x = i * 27;
        // Captions are named QRLabel23 to QRLabel29.
        Negrito(sum->addLabel(QStringLiteral("QRLabel%1").arg(23 + i), {x, 21, 26, 0}, titulos.at(i), Qt::AlignRight));
        // Each value starts as "0,00" until the summary fills it.
        rotulos.append(sum->addLabel(valores.at(i), {x, 26, 26, 0}, QStringLiteral("0,00"), Qt::AlignRight));
    }
    // The order of the two lists fixes which label each member points to.
    lblAdValorem = rotulos.at(0);
    lblISS = rotulos.at(1);
    lblIOF = rotulos.at(2);
    lblIOFAd = rotulos.at(3);
    lblTarOper = rotulos.at(4);
    lblDiferencial = rotulos.at(5);
    lblTotal = rotulos.at(6);
    sum->addRule(QStringLiteral("QRShape4"), {0, 32, 190, 32});
    // Placeholder caption until the summary's before-print handler replaces it.
    lblLiquidoFinal = Negrito(sum->addLabel(QStringLiteral("lblLiquidoFinal"), {0, 35, 190, 0},
                                            QStringLiteral("Liquido a Pagar -> R$ 000000,00")));
    lblLiquidoFinal->setPointSize(14);
    // Fills the charge and net captions just before the summary prints, when the aggregates hold
    // the totals of the rows.
    sum->setBeforePrint([this](ReportBand *band, bool &print) { QRBand1BeforePrint(band, print); });
}

void T_frmOperacaoBase::Executar()
{
    MontarSQL();
}

QString T_frmOperacaoBase::TextoSQL() const
{
    // "1 = 1" lets every condition start with AND. Each value is quoted, numbers too; for example,
    // assignor 7 and operation 15 add M.CODIGO_CEDENTE ='7' and M.NO_ADITIVO ='15' after the
    // entry-date condition.
    QString sql = SelectFrom() + QStringLiteral(" WHERE 1 = 1");
    // The operation number governs the date condition as well.
    if (NoAditivo != 0)
        sql += QStringLiteral("  AND M.DATA_ENTRADA =") + QuotedStr(DataSQL(DataEntrada));
    // A zero assignor code adds no filter, so the titles of all assignors are listed.
    if (CodigoCedente != 0)
        sql += QStringLiteral("  AND M.CODIGO_CEDENTE =") + QuotedStr(IntToStr(CodigoCedente));
    if (NoAditivo != 0)
        sql += QStringLiteral("  AND M.NO_ADITIVO =") + QuotedStr(IntToStr(NoAditivo));
    sql += QStringLiteral(" ORDER BY M.VENCIMENTO_ORIGINAL");
    return sql;
}

void T_frmOperacaoBase::MontarSQL()
{
    const QString sql = TextoSQL();
    AbreSQL(CDS, sql);
    // After opening, the rows are indexed on CEDENTE, the assignor's name.
    CDS->setIndexFieldNames(QStringLiteral("CEDENTE"));
}

void T_frmOperacaoBase::PageHeaderBand1BeforePrint(ReportBand *, bool &)
{
    // Reads CGC from the current row; TextoCgc decides whether it keeps its punctuation.
    const QString gravado = value(QStringLiteral("CGC")).toString();
    const QString cgc = TextoCgc(gravado);
    // Eleven characters format as a CPF and fourteen as a CNPJ. In the bordero, a stored
    // 18-character formatted CNPJ falls to the last branch and prints as stored.
    if (cgc.size() == 11) {
        lblCPF_CNPJ->setCaption(FormataCpfCnpj(QStringLiteral("CPF"), cgc));
    } else if (cgc.size() == 14) {
        lblCPF_CNPJ->setCaption(FormataCpfCnpj(QStringLiteral("CNPJ"), cgc));
    } else {
        // A document of another length prints as stored (nothing for an
        // operation without rows), never the caption of the design. The
        // proposal's opener puts the entry window's "CNPJ: " before it.
        static const QRegularExpression rotulo(QStringLiteral("^\\s*(CNPJ|CPF)\\s*:\\s*"));
        // The prefix is removed from the text as read, not from TextoCgc's result; for example,
        // "CNPJ: " followed by a formatted CNPJ loses only the "CNPJ: ".
        lblCPF_CNPJ->setCaption(QString(gravado).remove(rotulo).trimmed());
    }
    lblDataOperacao->setCaption(DateToStr(DataEntrada));
}

void T_frmOperacaoBase::QRBand1BeforePrint(ReportBand *, bool &)
{
    // The four aggregates give the count, face value, net and weighted term of the rows.
    const int q = int(lblQuantidade->value());
    const double f = lblValorFace->value();
    const double l = lblLiquido->value();
    const double p = lblPrazoMedio->value();

    TaxasProposta taxas;
    taxas.AdValorem = TaxaAdValorem;
    taxas.Iss = TaxaISS;
    taxas.IofAdicional = TaxaIOFAdicional;
    taxas.Iof = TaxaIOF;
    taxas.Servico = ValorServico;
    taxas.Operacao = TarifaOperacao;
    // The member rates and the flag ServicoPorTitulo pass straight into CalculaEncargos together
    // with the four aggregates.
    const TotaisProposta t =
        CalculaEncargos(f, l, q, p, taxas, ServicoPorTitulo, ConfiguracaoTotais::LeCompra());

    // The sums use the unrounded values; only the captions round.
    const double d = t.Diferencial;
    // The "Tar. Oper." column shows the operation and service fees together.
    const double fees = t.TarifaOperacao + t.TarifaServico;
    lblTarOper->setCaption(Numero(fees));
    lblAdValorem->setCaption(Numero(t.AdValorem));
    lblISS->setCaption(Numero(t.ISS));
    lblIOF->setCaption(Numero(t.IOF));
    lblIOFAd->setCaption(Numero(t.IOFAdicional));
    lblDiferencial->setCaption(Numero(d));
    // The total adds every charge, the differential included; for example, 10 + 2 + 3 + 1 + 4 + 3
    // + 2 gives 25.
    lblTotal->setCaption(Numero(d + t.AdValorem + t.ISS + t.IOF + t.IOFAdicional + t.TarifaOperacao + t.TarifaServico));

    // The net to pay: the net total less the charges.
    const double liquido = f - d - t.AdValorem - t.ISS - t.IOF - t.IOFAdicional - t.TarifaOperacao - t.TarifaServico;
    lblLiquidoFinal->setCaption(QStringLiteral("Liquido a Pagar.:") +
                                FloatToStrF(liquido, TFloatFormat::ffCurrency, 18, 2));
    // Centred across the full 190 width of the label.
    lblLiquidoFinal->setAlignment(Qt::AlignHCenter);
}

// ------------------------------------------------------------------ twins

T_frmOperacaoR::T_frmOperacaoR(QObject *parent) : T_frmOperacaoBase(Modelo::Bordero, parent)
{
    // Bordero layout; its TextoCgc returns the stored document unchanged.
    setObjectName(QStringLiteral("frmOperacaoR"));
}

QString T_frmOperacaoR::TextoCgc(const QString &cgc) const
{
    return cgc;
}

T_frmOperacaoRP::T_frmOperacaoRP(QObject *parent) : T_frmOperacaoBase(Modelo::Proposta, parent)
{
    // Proposal layout, with the shorter header.
    setObjectName(QStringLiteral("frmOperacaoRP"));
    // The opener appends the assignor's document as the entry window shows
    // it ("CNPJ: " and the 14 digits): a field of the column's 18 characters
    // would cut it short and the header would no longer recognise it.
    CDS->fieldSetting(QStringLiteral("CGC")).setSize(40);
}

QString T_frmOperacaoRP::TextoCgc(const QString &cgc) const
{
    // Keeps only the digits, so "CNPJ: " plus a formatted CNPJ becomes 14 digits and takes the
    // CNPJ branch.
    return SoNumeros(cgc);
}
