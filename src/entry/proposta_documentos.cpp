/*
 * Builds the print documents of a saved purchase operation: two borderôs, the aditivo contract,
 * the promissory note and a receipt window. All four reports read one read-only dataset, CDS2,
 * which holds the operation's titles joined to their assignor and debtor. The constructor lays out
 * the four reports once. Imprime reads which documents the settings switch on; Prepara then opens
 * the rows ordered by days, computes Totais through CalculaTotais and fills the header captions
 * before each chosen report is previewed. Report and band callbacks fill the computed labels at
 * print time and share the running sums SomaFace, SomaLiquido and SomaDesagio and the Cheques and
 * Duplicatas counters, which each borderô zeroes as it starts. LinhasSimulacao and
 * AcrescentaLinhas turn a simulation list into rows under the same column names and append them to
 * a dataset.
 */
#include "entry/proposta_documentos.h"

#include "core/parametros.h"
#include "core/utils.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/report/report.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "reports/recibo.h"
#include "controls/currency_edit.h"
#include "core/sacado.h"
#include "platform/data/dataset.h"

#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

using platform::BandType;
using platform::Report;
using platform::ReportAggregate;
using platform::ReportBand;
using platform::ReportLabel;
using platform::ReportSystemData;

namespace {

// The page is A4 with 10 mm margins: 190 mm of width.
constexpr qreal Largura = 190;
// MascaraSoma is the display mask for CDS2's money fields and the report sums. MascaraValor
// formats the values worked out in code: the per-row deságio and borderô 1's three summary totals.
const QString MascaraSoma = QStringLiteral("##,##0.00");
const QString MascaraValor = QStringLiteral(",0.00");

// Reads the current date on each call, so a caption set in a print callback shows the day of that
// print.
QString Hoje(const QString &formato)
{
    return FormatDateTime(formato, QDate::currentDate());
}

// "Liquido a Pagar.:R$ 1.234,56"
QString LiquidoAPagarTexto(double valor)
{
    // FloatToStrF in currency form with 18 digits and 2 decimals; the centred final line of both
    // borderôs.
    return QStringLiteral("Liquido a Pagar.:") + FloatToStrF(valor, TFloatFormat::ffCurrency, 18, 2);
}

// Every report shares this page: 10 mm margins on all sides and Arial 10, so the millimetre
// positions below are measured against Largura. The report is created with parent as its QObject
// owner.
Report *novoRelatorio(QObject *parent, const QString &name, const QString &title)
{
    auto *report = new Report(parent);
    report->setObjectName(name);
    report->setReportTitle(title);
    report->setMargins(QMarginsF(10, 10, 10, 10));
    report->setFont(QFont(QStringLiteral("Arial"), 10));
    return report;
}

// Returns the same label so it can wrap an addLabel call inline. pontos 0, the default, leaves the
// report's 10-point size.
ReportLabel *negrito(ReportLabel *label, qreal pontos = 0)
{
    label->setBold(true);
    if (pontos > 0)
        label->setPointSize(pontos);
    return label;
}

// Finds a report element by the object name it was created with. qobject_cast yields null when the
// element found is not a label, so a name passed here must match one given at creation exactly.
ReportLabel *rotulo(Report *report, const QString &name)
{
    return qobject_cast<ReportLabel *>(report->element(name));
}

// Used by borderô 2 to read the printed sums QRExpr5 and QRExpr6 once the detail rows are done.
ReportAggregate *agregado(Report *report, const QString &name)
{
    return qobject_cast<ReportAggregate *>(report->element(name));
}

// The page header the two borderôs share: caption, page number, rule.
ReportBand *cabecalho(Report *report, const QString &titulo, qreal altura)
{
    // Lays out a 120 mm caption at 14 pt on the left, the page number right-aligned in the 150–190
    // mm strip, and a rule at 8 mm. altura lets borderô 1 (30 mm) hold more header lines than
    // borderô 2 (24 mm).
    ReportBand *band = report->addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), altura);
    negrito(band->addLabel(QStringLiteral("QRLabel1"), {0, 0, 120, 0}, titulo), 14);
    band->addSystemData(QStringLiteral("QRSysData1"), {150, 1, 40, 0}, ReportSystemData::Kind::PageNumber,
                        QStringLiteral("Pag: "), Qt::AlignRight);
    band->addRule(QStringLiteral("QRShape1"), {0, 8, Largura, 8});
    return band;
}

// One printed column. titulo is read as UTF-8 so accented headings print; campo, nome and mascara
// are read as Latin-1. esquerda and largura are in millimetres from the left margin. The heading
// and the cell share one alignment.
struct Coluna {
    const char *titulo;
    const char *campo; // empty: a label set in code
    const char *nome;
    qreal esquerda;
    qreal largura;
    Qt::Alignment alinhamento;
    const char *mascara;
};

// Column titles over a rule, and the detail band's fields beneath them.
void colunas(Report *report, const QList<Coluna> &lista)
{
    // The detail band is named DetailBand1 here, and criaBordero1 and criaBordero2 look it up by
    // that name to attach their per-row callbacks. Renaming it means changing both places.
    ReportBand *titulos = report->addBand(BandType::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), 7);
    ReportBand *detalhe = report->addBand(BandType::Detail, QStringLiteral("DetailBand1"), 4.5);
    // n numbers the headings QRLabelCol1, QRLabelCol2… in list order. This keeps them apart from
    // the plain QRLabelN names used elsewhere in the same report.
    int n = 0;
    for (const Coluna &c : lista) {
        const QRectF titulo(c.esquerda, 1, c.largura, 0);
        ReportLabel *l = negrito(titulos->addLabel(QStringLiteral("QRLabelCol%1").arg(++n), titulo,
                                                   QString::fromUtf8(c.titulo), c.alinhamento));
        l->setPointSize(8);
        const QRectF celula(c.esquerda, 0.5, c.largura, 0);
        platform::ReportElement *e;
        // A non-empty campo binds the cell to that dataset field with its mask. An empty campo
        // makes a blank label whose caption a DetailBand1 callback sets for each row (qrDesagio,
        // qrDocumentoSacado).
        if (*c.campo)
            e = detalhe->addField(QString::fromLatin1(c.nome), celula, QString::fromLatin1(c.campo),
                                  QString::fromLatin1(c.mascara), c.alinhamento);
        else
            e = detalhe->addLabel(QString::fromLatin1(c.nome), celula, QString(), c.alinhamento);
        e->setPointSize(8);
    }
    // The rule sits 6 mm down, under the headings and inside the 7 mm header band.
    titulos->addRule(QStringLiteral("QRShape2"), {0, 6, Largura, 6});
}

} // namespace

// ---------------------------------------------------------------------------

DocumentosProposta::DocumentosProposta(QObject *parent) : QObject(parent)
{
    // CDS2 is the one dataset all four reports read. AllowedChanges::None keeps it read-only, and
    // the display format gives the five money fields the MascaraSoma mask wherever a field cell
    // shows them.
    CDS2 = new platform::SqlClientDataSet(this);
    CDS2->setObjectName(QStringLiteral("CDS2"));
    CDS2->setAllowedChanges(platform::AllowedChanges::None);
    for (const char *campo : {"VALOR_TITULO", "SALDO", "LIQUIDO", "FATOR", "COMPENSACAO"})
        CDS2->fieldSetting(QString::fromLatin1(campo)).setDisplayFormat(MascaraSoma);

    // Each cria… call stores its QuickRep pointer and the label pointers that Prepara and
    // ModoCobranca write to (lblCPF_CNPJ, QRLabel36, qrAditivo, QRLabel20/22/23, QrVlApagar). All
    // four calls must therefore finish before either of those methods runs.
    criaBordero1();
    criaBordero2();
    criaAditivo();
    criaPromissoria();
}

DocumentosProposta::~DocumentosProposta() = default;

QString DocumentosProposta::Cidade()
{
    // The city the receipt window uses. The contract's date line and the promissory note use the
    // same city.
    return TfrmRecibo::CidadePadrao();
}

double DocumentosProposta::TotalContrato() const
{
    // Net purchase value plus every charge. Example: Liquido 950, AdValorem 10, ISS 1, IOF 3, IOF
    // adicional 0.5, operation tariff 5 and service tariff 0 give 969.5, printed on the aditivo's
    // TOTAL line.
    return Totais.Liquido + Totais.AdValorem + Totais.ISS + Totais.IOF + Totais.IOFAdicional + Totais.TarifaOperacao
           + Totais.TarifaServico;
}

double DocumentosProposta::LiquidoAPagar() const
{
    // Face value less the differential and every charge. Example: Face 1000, Diferencial 50 and
    // the same charges as above give 1000 − 50 − 10 − 1 − 3 − 0.5 − 5 = 930.5. The receipt, the
    // note and the aditivo's last line all print this value.
    return Totais.Face - Totais.Diferencial - Totais.AdValorem - Totais.ISS - Totais.IOF - Totais.IOFAdicional
           - Totais.TarifaOperacao - Totais.TarifaServico;
}

// ---------------------------------------------------------------------------
// The operation's rows

QString DocumentosProposta::TextoAditivo(int cedente, int aditivo)
{
    // The pieces join into a single statement. WHERE 1 = 1 lets each filter below begin with AND,
    // whether or not the other filter was added. The INNER JOIN drops titles whose assignor row is
    // missing; the LEFT JOIN keeps titles that have no debtor, with SACADO null.
    static const char *const pecas[] = {
        " SELECT ", " C.NOME AS CEDENTE,", " C.ENDERECO,", " C.BAIRRO,", " C.CIDADE,", " C.ESTADO,", " C.CEP,",
        " C.CGC,", " S.NOME AS SACADO,", " M.NOSSO_NUMERO,", " M.DATA_ENTRADA,", " M.NO_BORDERO,", " M.NO_ADITIVO,",
        " M.NUM_TITULO,", " M.DATA_VENCIMENTO,", " M.VENCIMENTO_ORIGINAL,", " M.VALOR_TITULO,", " M.SALDO,",
        " M.FATOR,", " M.DIAS,", " M.LIQUIDO,", " M.STATUS,", " M.COMPENSACAO,", " M.COMP,", " M.COD_BANCO,",
        " M.COD_AGENCIA,", " M.CONTA,", " M.SUB_TIP_TITULO,", " M.SACADOS,", " M.CODIGO_CEDENTE,", " M.AREA,",
        " M.TIP_TITULOS,", " M.TIP_COBRANCA,", " M.TIP_LOCALIZACAO,", " M.BAIXA", " FROM MOVIMENTO_GERAL M",
        " INNER JOIN CEDENTES C ON (C.CODIGO = M.CODIGO_CEDENTE)", " LEFT JOIN SACADOS S ON (S.CODIGO = M.SACADOS)",
        " WHERE 1 = 1"};
    QString sql;
    for (const char *peca : pecas)
        sql += QLatin1String(peca);
    // A zero means no filter, so cedente 0 and aditivo 0 select every title. With 15 and 3, the
    // text ends with the two AND clauses comparing against QuotedStr of "15" and of "3", then "
    // ORDER BY Dias ".
    if (cedente != 0)
        sql += QStringLiteral("  AND M.CODIGO_CEDENTE =") + QuotedStr(IntToStr(cedente));
    if (aditivo != 0)
        sql += QStringLiteral("  AND M.NO_ADITIVO =") + QuotedStr(IntToStr(aditivo));
    sql += QStringLiteral(" ORDER BY Dias ");
    return sql;
}

void DocumentosProposta::AbreAditivo(int cedente, int aditivo)
{
    // The client-side index on DIAS keeps the rows in ascending term, matching the ORDER BY. The
    // cursor is left on the first title.
    AbreSQL(CDS2, TextoAditivo(cedente, aditivo));
    CDS2->setIndexFieldNames(QStringLiteral("DIAS"));
    CDS2->First();
}

void DocumentosProposta::SomaAditivo()
{
    // Takes the operation number from the row under the cursor, which is the first row right after
    // AbreAditivo. An empty dataset gives an empty number on the aditivo header and on the note.
    NumeroOperacao = CDS2->IsEmpty() ? QString() : CDS2->FieldByName(QStringLiteral("NO_ADITIVO"))->AsString();
    QList<TituloTotais> titulos;
    // Gathers the face value, net value and days of each title. The cursor then goes back to the
    // first row, so the reports reading CDS2 afterwards start at the top.
    for (CDS2->First(); !CDS2->Eof(); CDS2->Next())
        titulos.append({CDS2->FieldByName(QStringLiteral("VALOR_TITULO"))->AsFloat(),
                        CDS2->FieldByName(QStringLiteral("LIQUIDO"))->AsFloat(),
                        CDS2->FieldByName(QStringLiteral("DIAS"))->AsInteger()});
    CDS2->First();
    // Totais depends on the rows, on the taxes Prepara stored and on the purchase configuration,
    // which is read again on each call. The borderôs and the aditivo read Totais at print time.
    Totais = ::CalculaTotais(titulos, Taxas.Taxas, Taxas.PorTitulo, ConfiguracaoTotais::LeCompra());
}

QString DocumentosProposta::BuscaDocumentoSacado() const
{
    // Runs one query per call. Borderô 2 calls this for every detail row, so a list of N titles
    // makes N lookups.
    QSqlQuery query(Conexao());
    query.prepare(QStringLiteral("select * FROM Sacados where codigo = :codigo"));
    // The debtor code comes from CDS2's current row. When no debtor row matches, the result is
    // empty; otherwise CGC is returned, and CPF only when CGC is empty. A failed exec raises
    // platform::Error with the database's message.
    query.bindValue(QStringLiteral(":codigo"), CDS2->FieldByName(QStringLiteral("SACADOS"))->AsInteger());
    if (!query.exec())
        throw platform::Error(MensagemBanco(query.lastError()));
    if (!query.next())
        return QString();
    const QString cgc = query.value(QStringLiteral("CGC")).toString();
    return cgc.isEmpty() ? query.value(QStringLiteral("CPF")).toString() : cgc;
}

void DocumentosProposta::Prepara(int cedente, int aditivo, const TaxasDocumento &taxas)
{
    // Must run before any preview, since the reports read CDS2, Totais and the captions set here.
    AditivoImpressao = aditivo;
    Taxas = taxas;
    AbreAditivo(cedente, aditivo);
    // Every document of the operation prints its own totals, whichever of
    // them the settings ask for.
    SomaAditivo();
    // This CGC is the assignor's (C.CGC in the SELECT), taken from the first row where SomaAditivo
    // leaves the cursor. Both borderô headers show it.
    const QString cgc = CDS2->IsEmpty() ? QString() : CDS2->FieldByName(QStringLiteral("CGC"))->AsString();
    lblCPF_CNPJ->setCaption(cgc);
    QRLabel36->setCaption(cgc);
    qrAditivo->setCaption(NumeroOperacao);
}

QString DocumentosProposta::MensagemSemDocumentos()
{
    // The message names the settings file by its native path, so the user can find and edit the
    // keys it lists.
    return QStringLiteral("Nenhum documento está escolhido para a impressão da proposta salva.\n"
                          "Escolha os documentos no arquivo de configuração %1, seção [Parametros do Sistema], "
                          "com o valor 1 nas chaves:\n"
                          "IMP_ADITIVO (aditivo)\n"
                          "IMP_BORDERO1 (borderô)\n"
                          "IMP_BORDERO2 (borderô com o documento dos sacados)\n"
                          "IMP_RECIBO (recibo)\n"
                          "IMP_PROMOSSORIA (nota promissória)")
        .arg(QDir::toNativeSeparators(ArquivoParametros()));
}

namespace {

// A document is on only when its parameter reads exactly "1". "0", an empty text or any other text
// leaves it off.
bool Liga(const Parametro &p)
{
    return LeParametro(p) == QLatin1String("1");
}

} // namespace

bool DocumentosProposta::AlgumDocumentoEscolhido()
{
    // Uses the same five switches as Imprime and stops at the first one that is on.
    return Liga(parametros::IMP_ADITIVO) || Liga(parametros::IMP_BORDERO1) || Liga(parametros::IMP_BORDERO2)
           || Liga(parametros::IMP_RECIBO) || Liga(parametros::IMP_PROMOSSORIA);
}

void DocumentosProposta::Imprime(int cedente, int aditivo, const TaxasDocumento &taxas)
{
    // Each switch is read once here, so later previews follow the choices made at this moment.
    const bool imprimeAditivo = Liga(parametros::IMP_ADITIVO);
    const bool imprimeBordero1 = Liga(parametros::IMP_BORDERO1);
    const bool imprimeBordero2 = Liga(parametros::IMP_BORDERO2);
    const bool imprimeRecibo = Liga(parametros::IMP_RECIBO);
    const bool imprimePromissoria = Liga(parametros::IMP_PROMOSSORIA);
    // Nothing chosen: say where the documents are chosen rather than print nothing.
    if (!imprimeAditivo && !imprimeBordero1 && !imprimeBordero2 && !imprimeRecibo && !imprimePromissoria) {
        Informacao(MensagemSemDocumentos());
        return;
    }
    // Reached only when at least one document is chosen, so the nothing-chosen case never queries
    // the database.
    Prepara(cedente, aditivo, taxas);
    // The documents come in a fixed order: aditivo, borderô 1, borderô 2, receipt, then note. Each
    // is shown only if its switch is on.
    if (imprimeAditivo)
        QuickRep3->preview();
    if (imprimeBordero1)
        QuickRep1->preview();
    if (imprimeBordero2)
        QuickRep2->preview();
    if (imprimeRecibo)
        ImprimeRecibo();
    if (imprimePromissoria)
        QuickRep4->preview();
}

void DocumentosProposta::ImprimeRecibo()
{
    // Moves the cursor to the first row so CEDENTE is the assignor's name read from the first
    // title.
    CDS2->First();
    // The unique_ptr deletes the receipt window when this function returns, after ShowModal ends.
    const auto recibo = std::make_unique<TfrmRecibo>();
    recibo->Edit1->setText(Nomeempresa());
    recibo->Edit10->setText(CDS2->IsEmpty() ? QString() : CDS2->FieldByName(QStringLiteral("CEDENTE"))->AsString());
    // The amount is rounded to cents; the promissory note spells out the same rounded value in
    // words.
    recibo->edit2->SetValue(round2(LiquidoAPagar()));
    recibo->Label6->clear();
    recibo->ShowModal();
}

void DocumentosProposta::ModoCobranca()
{
    // These affect borderô 1's summary only. Built with primeiroRotulo 20, they are its first,
    // third and fourth legends (AdValorem, IOF, IOF Ad.). The values beneath keep their lbl… names
    // and whatever mostraEncargos writes there.
    QRLabel20->setCaption(QStringLiteral("Tx. Serviço.:"));
    QRLabel22->setCaption(QStringLiteral("Float 1"));
    QRLabel23->setCaption(QStringLiteral("Float 2"));
}

// ---------------------------------------------------------------------------
// Borderô summaries

void DocumentosProposta::resumoEncargos(ReportBand *band, qreal top, int primeiroRotulo, const QString &sufixo)
{
    // Seven legend-and-value pairs share the page width. Each value label is named by valores plus
    // sufixo, so mostraEncargos can find it again.
    static const char *const legendas[] = {"AdValorem", "ISS", "IOF", "IOF Ad.", "Tar. Oper.", "Direncial", "Total"};
    static const char *const valores[] = {"lblAdValorem", "lblISS", "lblIOF", "lblIOFAd",
                                          "lblTarOper", "lblDiferencial", "lblTotal"};
    // 190 / 7 ≈ 27.14 mm per pair, with each label 2 mm narrower to leave a gap. Legends sit at
    // top and values 5 mm below.
    constexpr qreal passo = Largura / 7;
    for (int i = 0; i < 7; ++i) {
        const qreal x = i * passo;
        // The legends are numbered QRLabel<primeiroRotulo> to +6: 20–26 on borderô 1 and 60–66 on
        // borderô 2. The rest of each report must avoid those numbers.
        ReportLabel *legenda = negrito(band->addLabel(QStringLiteral("QRLabel%1").arg(primeiroRotulo + i),
                                                      {x, top, passo - 2, 0}, QString::fromLatin1(legendas[i]),
                                                      Qt::AlignRight));
        legenda->setPointSize(9);
        band->addLabel(QString::fromLatin1(valores[i]) + sufixo, {x, top + 5, passo - 2, 0}, QStringLiteral("0,00"),
                       Qt::AlignRight);
    }
}

void DocumentosProposta::mostraEncargos(Report *report, const QString &sufixo, double diferencial)
{
    // The TarOper cell shows both tariffs added together; Total is the differential plus every
    // charge. Example: differential 50 with charges 10, 1, 3, 0.5 and 5 gives 69.5. Borderô 1
    // passes Totais.Diferencial; borderô 2 passes the differential from its printed sums.
    const TotaisProposta &t = Totais;
    auto poe = [&](const char *nome, double valor) {
        rotulo(report, QString::fromLatin1(nome) + sufixo)->setCaption(FormataTotal(valor));
    };
    poe("lblAdValorem", t.AdValorem);
    poe("lblISS", t.ISS);
    poe("lblIOF", t.IOF);
    poe("lblIOFAd", t.IOFAdicional);
    poe("lblTarOper", t.TarifaOperacao + t.TarifaServico);
    poe("lblDiferencial", diferencial);
    poe("lblTotal", diferencial + t.AdValorem + t.ISS + t.IOF + t.IOFAdicional + t.TarifaOperacao + t.TarifaServico);
}

// ---------------------------------------------------------------------------
// Borderô 1: the titles with their discount and purchase value.

void DocumentosProposta::criaBordero1()
{
    // The detail band prints one line per CDS2 row. The header's CEDENTE field shows the assignor
    // from the current row.
    Report *r = QuickRep1 = novoRelatorio(this, QStringLiteral("QuickRep1"), QStringLiteral("Borderô"));
    r->setDataSet(CDS2);

    ReportBand *topo = cabecalho(r, QStringLiteral("BORDERÔ"), 30);
    negrito(topo->addLabel(QStringLiteral("QRLabel2"), {0, 10, 60, 0}, QStringLiteral("CONTRATANTE")));
    topo->addLabel(QStringLiteral("QRLabel3"), {0, 16, 20, 0}, QStringLiteral("CEDENTE.:"));
    topo->addField(QStringLiteral("QRDBText1"), {20, 16, 100, 0}, QStringLiteral("CEDENTE"));
    topo->addLabel(QStringLiteral("QRLabel4"), {125, 16, 20, 0}, QStringLiteral("CPF/CNPJ:"));
    lblCPF_CNPJ = topo->addLabel(QStringLiteral("lblCPF_CNPJ"), {145, 16, 45, 0}, QStringLiteral("lblCPF_CNPJ"));
    topo->addLabel(QStringLiteral("QRLabel5"), {0, 22, 0, 0}, QStringLiteral("RELAÇÃO DE TÍTULOS NEGOCIÁDOS EM "));
    lblDataOperacao = negrito(topo->addLabel(QStringLiteral("lblDataOperacao"), {72, 22, 30, 0},
                                             QStringLiteral("00/00/0000")));
    // The date is read again every time the page header prints.
    topo->setBeforePrint([this](ReportBand *, bool &) { lblDataOperacao->setCaption(Hoje(QStringLiteral("dd/mm/yyyy"))); });

    const Qt::Alignment esq = Qt::AlignLeft, dir = Qt::AlignRight, centro = Qt::AlignHCenter;
    // Positions are in millimetres, and the last column ends at 183 + 7 = 190, the full Largura.
    colunas(r, {{"N. Numero", "NOSSO_NUMERO", "QRDBText2", 0, 15, esq, ""},
                {"Nº Título", "NUM_TITULO", "QRDBText3", 16, 18, esq, ""},
                {"Fator", "FATOR", "QRDBText4", 35, 10, dir, ""},
                {"Vencimento", "VENCIMENTO_ORIGINAL", "QRDBText5", 47, 17, esq, "dd/mm/yyyy"},
                {"Vr. Titulo", "VALOR_TITULO", "QRDBText6", 64, 21, dir, ""},
                {"Sacado", "SACADO", "QRDBText7", 87, 52, esq, ""},
                {"Dias", "DIAS", "QRDBText8", 139, 8, dir, ""},
                {"Deságio", "", "qrDesagio", 147, 16, dir, ""},
                {"Vl.Compra", "LIQUIDO", "QRDBText9", 163, 19, dir, ""},
                {"TP", "SUB_TIP_TITULO", "QRDBText10", 183, 7, centro, ""}});
    // Pointer to the blank qrDesagio cell, kept for the detail callback to fill on each row.
    auto *desagio = rotulo(r, QStringLiteral("qrDesagio"));
    r->band(QStringLiteral("DetailBand1"))->setBeforePrint([this, r, desagio](ReportBand *, bool &) {
        // For each row, deságio = face − net; face 1000 and net 950 print 50. The same values are
        // added to the running sums the summary shows.
        const double face = r->value(QStringLiteral("VALOR_TITULO")).toDouble();
        const double liquido = r->value(QStringLiteral("LIQUIDO")).toDouble();
        desagio->setCaption(FormatFloat(MascaraValor, face - liquido));
        SomaFace += face;
        SomaLiquido += liquido;
        SomaDesagio += face - liquido;
    });
    // Zeroes the sums and counters as the report starts, so a second preview of the same data
    // starts again from zero. Borderô 2 shares these members and zeroes them the same way.
    r->setBeforePrint([this] {
        SomaFace = SomaLiquido = SomaDesagio = 0;
        Cheques = Duplicatas = 0;
    });

    ReportBand *resumo = r->addBand(BandType::Summary, QStringLiteral("QRBand1"), 50);
    resumo->addRule(QStringLiteral("QRShape3"), {0, 0.5, Largura, 0.5});
    negrito(resumo->addLabel(QStringLiteral("QRLabel19"), {0, 2, 40, 0}, QStringLiteral("RESULTADO")));
    // The right edges line up with the columns above: 85 mm under Vr. Titulo, 163 mm under Deságio
    // and 182 mm under Vl.Compra.
    resumo->addLabel(QStringLiteral("lblSomaFace"), {58, 2, 27, 0}, QString(), Qt::AlignRight);
    resumo->addLabel(QStringLiteral("lblSomaDesagio"), {139, 2, 24, 0}, QString(), Qt::AlignRight);
    resumo->addLabel(QStringLiteral("lblSomaCompra"), {163, 2, 19, 0}, QString(), Qt::AlignRight);
    resumoEncargos(resumo, 10, 20, QString());
    // Kept so ModoCobranca can rename these three legends.
    QRLabel20 = rotulo(r, QStringLiteral("QRLabel20"));
    QRLabel22 = rotulo(r, QStringLiteral("QRLabel22"));
    QRLabel23 = rotulo(r, QStringLiteral("QRLabel23"));

    resumo->addLabel(QStringLiteral("QRLabel27"), {0, 23, 30, 0}, QStringLiteral("Valor de Face.:"));
    resumo->addSum(QStringLiteral("QRExpr1"), {30, 23, 30, 0}, QStringLiteral("VALOR_TITULO"), MascaraSoma, Qt::AlignRight);
    resumo->addLabel(QStringLiteral("QRLabel28"), {100, 23, 30, 0}, QStringLiteral("Qt. Titulos:"));
    resumo->addCount(QStringLiteral("QRExpr2"), {130, 23, 20, 0}, Qt::AlignRight);
    resumo->addLabel(QStringLiteral("QRLabel29"), {0, 28, 30, 0}, QStringLiteral("Prazo Médio.:"));
    // Gives the average term weighted by face value, as the sum of face × days over the sum of
    // face. Example: 1000 at 30 days and 3000 at 60 days give (30000 + 180000) / 4000 = 52.5.
    resumo->addRatio(QStringLiteral("QRExpr3"), {30, 28, 30, 0},
                     ReportAggregate::product(QStringLiteral("VALOR_TITULO"), QStringLiteral("DIAS")),
                     ReportAggregate::field(QStringLiteral("VALOR_TITULO")), MascaraSoma, Qt::AlignRight);
    resumo->addLabel(QStringLiteral("QRLabel30"), {100, 28, 30, 0}, QStringLiteral("Valor Liquido.:"));
    resumo->addSum(QStringLiteral("QRExpr4"), {130, 28, 20, 0}, QStringLiteral("LIQUIDO"), MascaraSoma, Qt::AlignRight);
    resumo->addRule(QStringLiteral("QRShape4"), {0, 35, Largura, 35});
    negrito(resumo->addLabel(QStringLiteral("lblLiquidoFinal"), {0, 38, Largura, 0}, QString(), Qt::AlignHCenter), 12);

    resumo->setBeforePrint([this, r](ReportBand *, bool &) {
        // The summary prints after the detail rows, so the sums cover every title printed.
        rotulo(r, QStringLiteral("lblSomaFace"))->setCaption(FormatFloat(MascaraValor, SomaFace));
        rotulo(r, QStringLiteral("lblSomaDesagio"))->setCaption(FormatFloat(MascaraValor, SomaDesagio));
        rotulo(r, QStringLiteral("lblSomaCompra"))->setCaption(FormatFloat(MascaraValor, SomaLiquido));
        mostraEncargos(r, QString(), Totais.Diferencial);
        const TotaisProposta &t = Totais;
        // SomaFace − SomaDesagio equals the sum of net values, so this line is the printed net
        // less the charges. Example: 4000 − 200 − 19.5 = 3780.5.
        rotulo(r, QStringLiteral("lblLiquidoFinal"))
            ->setCaption(LiquidoAPagarTexto(SomaFace - SomaDesagio - t.AdValorem - t.ISS - t.IOF - t.IOFAdicional
                                            - t.TarifaOperacao - t.TarifaServico));
    });
}

// ---------------------------------------------------------------------------
// Borderô 2: the titles with their net value and the debtor's document.

void DocumentosProposta::criaBordero2()
{
    Report *r = QuickRep2 = novoRelatorio(this, QStringLiteral("QuickRep2"), QStringLiteral("Borderô"));
    r->setDataSet(CDS2);

    ReportBand *topo = cabecalho(r, QStringLiteral("Ravaduz Odivozozi ri Dazudovar"), 24);
    // The company name is filled in each time the header prints.
    auto *empresa = negrito(topo->addLabel(QStringLiteral("QrNomeEmpresa2"), {0, 10, 120, 0}));
    topo->addLabel(QStringLiteral("QRLabel31"), {130, 10, 20, 0}, QStringLiteral("ADITIVO:"));
    qrAditivo = negrito(topo->addLabel(QStringLiteral("qrAditivo"), {150, 10, 40, 0}));
    topo->addLabel(QStringLiteral("QRLabel32"), {0, 16, 20, 0}, QStringLiteral("CEDENTE.:"));
    topo->addField(QStringLiteral("QRDBText11"), {20, 16, 100, 0}, QStringLiteral("CEDENTE"));
    topo->addLabel(QStringLiteral("QRLabel33"), {125, 16, 20, 0}, QStringLiteral("CPF/CNPJ:"));
    QRLabel36 = topo->addLabel(QStringLiteral("QRLabel36"), {145, 16, 45, 0});
    topo->setBeforePrint([empresa](ReportBand *, bool &) { empresa->setCaption(Nomeempresa()); });

    const Qt::Alignment esq = Qt::AlignLeft, dir = Qt::AlignRight, centro = Qt::AlignHCenter;
    // This report has no nosso número column. The debtor's document takes the last 34 mm, ending
    // at 190.
    colunas(r, {{"Nº Título", "NUM_TITULO", "QRDBText12", 0, 17, esq, ""},
                {"Fator", "FATOR", "QRDBText13", 17, 10, dir, ""},
                {"Vencimento", "VENCIMENTO_ORIGINAL", "QRDBText14", 29, 17, esq, "dd/mm/yyyy"},
                {"Vr. Titulo", "VALOR_TITULO", "QRDBText15", 46, 20, dir, ""},
                {"Sacado", "SACADO", "QRDBText16", 68, 52, esq, ""},
                {"Dias", "DIAS", "QRDBText17", 120, 8, dir, ""},
                {"Vl.Liquido", "LIQUIDO", "QRDBText18", 128, 20, dir, ""},
                {"TP", "SUB_TIP_TITULO", "QRDBText19", 149, 6, centro, ""},
                {"Cpf/Cnpj", "", "qrDocumentoSacado", 156, 34, esq, ""}});
    // Pointer to the blank document cell, filled for each row by the callback below.
    auto *documento = rotulo(r, QStringLiteral("qrDocumentoSacado"));
    r->band(QStringLiteral("DetailBand1"))->setBeforePrint([this, r, documento](ReportBand *, bool &) {
        // Only SUB_TIP_TITULO "C" counts as a cheque. Any other value, including an empty one,
        // counts as a duplicata.
        if (r->value(QStringLiteral("SUB_TIP_TITULO")).toString() == QLatin1String("C"))
            ++Cheques;
        else
            ++Duplicatas;
        documento->setCaption(BuscaDocumentoSacado());
    });
    r->setBeforePrint([this] {
        SomaFace = SomaLiquido = SomaDesagio = 0;
        Cheques = Duplicatas = 0;
    });

    ReportBand *resumo = r->addBand(BandType::Summary, QStringLiteral("QRBand1"), 50);
    resumo->addRule(QStringLiteral("QRShape3"), {0, 0.5, Largura, 0.5});
    negrito(resumo->addLabel(QStringLiteral("QRLabel59"), {0, 2, 40, 0}, QStringLiteral("RESULTADO")));
    // With suffix "2", the value labels are lblAdValorem2 and so on, and mostraEncargos finds them
    // through the same suffix.
    resumoEncargos(resumo, 10, 60, QStringLiteral("2"));
    resumo->addLabel(QStringLiteral("QRLabel67"), {0, 23, 30, 0}, QStringLiteral("Valor de Face.:"));
    resumo->addSum(QStringLiteral("QRExpr5"), {30, 23, 30, 0}, QStringLiteral("VALOR_TITULO"), MascaraSoma, Qt::AlignRight);
    resumo->addLabel(QStringLiteral("QRLabel68"), {100, 23, 25, 0}, QStringLiteral("Cheques:"));
    resumo->addLabel(QStringLiteral("qrCheques"), {125, 23, 15, 0}, QString(), Qt::AlignRight);
    resumo->addLabel(QStringLiteral("QRLabel69"), {0, 28, 30, 0}, QStringLiteral("Valor Liquido.:"));
    resumo->addSum(QStringLiteral("QRExpr6"), {30, 28, 30, 0}, QStringLiteral("LIQUIDO"), MascaraSoma, Qt::AlignRight);
    resumo->addLabel(QStringLiteral("QRLabel70"), {100, 28, 25, 0}, QStringLiteral("Duplicatas:"));
    resumo->addLabel(QStringLiteral("qrDuplicatas"), {125, 28, 15, 0}, QString(), Qt::AlignRight);
    resumo->addLabel(QStringLiteral("QRLabel71"), {0, 33, 30, 0}, QStringLiteral("Prazo Médio.:"));
    resumo->addRatio(QStringLiteral("QRExpr7"), {30, 33, 30, 0},
                     ReportAggregate::product(QStringLiteral("VALOR_TITULO"), QStringLiteral("DIAS")),
                     ReportAggregate::field(QStringLiteral("VALOR_TITULO")), MascaraSoma, Qt::AlignRight);
    resumo->addRule(QStringLiteral("QRShape4"), {0, 39, Largura, 39});
    negrito(resumo->addLabel(QStringLiteral("lblLiquidoFinal2"), {0, 41, Largura, 0}, QString(), Qt::AlignHCenter),
            12);

    resumo->setBeforePrint([this, r](ReportBand *, bool &) {
        // Reads the sums this report printed, not Totais. Example: face 4000 and net 3800 give a
        // differential of 200, and the final line is 4000 − 200 − charges.
        const double face = agregado(r, QStringLiteral("QRExpr5"))->value();
        const double diferencial = face - agregado(r, QStringLiteral("QRExpr6"))->value();
        mostraEncargos(r, QStringLiteral("2"), diferencial);
        // Shows the counts the detail callback gathered during this print.
        rotulo(r, QStringLiteral("qrCheques"))->setCaption(IntToStr(Cheques));
        rotulo(r, QStringLiteral("qrDuplicatas"))->setCaption(IntToStr(Duplicatas));
        const TotaisProposta &t = Totais;
        rotulo(r, QStringLiteral("lblLiquidoFinal2"))
            ->setCaption(LiquidoAPagarTexto(face - diferencial - t.AdValorem - t.ISS - t.IOF - t.IOFAdicional
                                            - t.TarifaOperacao - t.TarifaServico));
    });
}

// ---------------------------------------------------------------------------
// The aditivo contract.

void DocumentosProposta::criaAditivo()
{
    Report *r = QuickRep3 = novoRelatorio(this, QStringLiteral("QuickRep3"), QStringLiteral("Aditivo"));
    r->setDataSet(CDS2);

    ReportBand *topo = r->addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), 12);
    negrito(topo->addLabel(QStringLiteral("QRLabel1"), {0, 0, Largura, 0}, QStringLiteral("ADITIVO"), Qt::AlignHCenter),
            14);
    topo->addSystemData(QStringLiteral("QRSysData1"), {150, 1, 40, 0}, ReportSystemData::Kind::PageNumber,
                        QStringLiteral("Pag: "), Qt::AlignRight);
    topo->addRule(QStringLiteral("QRShape1"), {0, 9, Largura, 9});

    // The 240 mm title band holds the whole contract body; the contract has no detail band of its
    // own.
    ReportBand *corpo = r->addBand(BandType::Title, QStringLiteral("TitleBand1"), 240);
    negrito(corpo->addLabel(QStringLiteral("QRLabel2"), {0, 2, Largura, 0},
                            QStringLiteral("COMPRA DE CRÉDITOS, PAGAMENTO À VISTA."), Qt::AlignHCenter));
    corpo->addLabel(QStringLiteral("QRLabel3"), {0, 11, 30, 0}, QStringLiteral("CONTRATANTE :"));
    corpo->addField(QStringLiteral("QRDBText1"), {30, 11, 160, 0}, QStringLiteral("CEDENTE"))->setBold(true);
    corpo->addLabel(QStringLiteral("QRLabel4"), {0, 17, 30, 0}, QStringLiteral("CONTRATADA   :"));
    auto *empresa = corpo->addLabel(QStringLiteral("QrEmpresa"), {30, 17, 160, 0});
    // The braces mark NO_ADITIVO as a field for setExpandFields to fill in from the current row.
    auto *termo = corpo->addMemo(
        QStringLiteral("QRExpr1"), {0, 26, Largura, 0},
        {QStringLiteral("TERMO DE ADITIVO NO. {NO_ADITIVO}. AO CONTRATO DE FORMENTO MERCANTIL NO. NO_BORDERO,")});
    termo->setExpandFields(true);
    termo->setBold(true);

    // The clause keeps its own line layout: a fixed-pitch font.
    auto *clausula = corpo->addMemo(
        QStringLiteral("QRMemo1"), {8, 34, 182, 0},
        {QStringLiteral("     O Presente Termo Aditivo ao Contrato de Fomento Mercantil é  forma-"),
         QStringLiteral("lizado de acordo com as condições gerais estipuladas no CONTRATO firmado,"),
         QStringLiteral("as quais a CONTRATANTE e a CONTRATADA ratificam em sua plenitude."),
         QStringLiteral("     A CONTRATADA recebe neste ato, a documentação referente aos títulos"),
         QStringLiteral("relacionados  no  preâmbulo  deste instrumento,  responsabilizando-se  a"),
         QStringLiteral("CONTRATANTE por sua legitimidade, legalidade e veracidade  e  ainda pela"),
         QStringLiteral("prestação constante do(s) título(s), ora negociado(s), de acordo com  as"),
         QStringLiteral("cláusulas 4ª, 9ª, 10ª, 11ª e 12ª do contrato acima referido."),
         QStringLiteral("     Por este instrumento acertam a remuneração dos  serviços  prestados"),
         QStringLiteral("pela CONTRATADA à CONTRATANTE e o  preço  (diferencial)  na  compra  dos"),
         QStringLiteral("títulos de crédito, e dá como  recebido  o  valor  liquido  conforme  se"),
         QStringLiteral("demonstra a seguir:")});
    // A fixed-pitch font with no word wrap keeps these lines' breaks and double spaces as written.
    clausula->setFontFamily(QStringLiteral("Courier New"));
    clausula->setWordWrap(false);

    negrito(corpo->addLabel(QStringLiteral("QRLabel5"), {0, 92, Largura, 0},
                            QStringLiteral("TITULOS DISCRIMINADOS NO BORDERÔ ANEXO")));
    static const char *const linhas[][2] = {{"QUANTIDADE     :", "qrtitulos"},
                                            {"PRAZO MÉDIO    :", "qrPrzMedio"},
                                            {"VALOR DE FACE DOS TÍTULOS", "qrVlFace"},
                                            {"DIFERENCIAL NA COMPRA DOS TITULOS DE CRÉDITO", "QrVlDif"},
                                            {"VALOR DE COMPRA - E VENDA", "QrVlCompra"},
                                            {"(-) AD VALOREM", "QrVlAdv"},
                                            {"(-) OUTRAS DEDUÇÕES", "QrVloutras"},
                                            {"(-) IMPOSTO SOBRE SERVIÇO - ISS", "QrVlImp"},
                                            {"(-) DESPESAS COM IOF", "QrVlDespiof"},
                                            {"(-) DESPESAS COM IOF ADICIONAL", "QrvlIofAd"},
                                            {"(=) TOTAL", "QrVlTot"},
                                            {"LIQUIDO A PAGAR A CONTRATANTE", "QrVlApagar"}};
    // Rows start at 100 mm and step down 6 mm each. The legends become QRLabel6 to QRLabel17, so
    // the next fixed label is QRLabel18.
    qreal y = 100;
    int n = 6;
    for (const auto &linha : linhas) {
        auto *legenda = corpo->addLabel(QStringLiteral("QRLabel%1").arg(n++), {8, y, 120, 0}, QString::fromUtf8(linha[0]));
        auto *valor = corpo->addLabel(QString::fromLatin1(linha[1]), {130, y, 40, 0}, QStringLiteral("0,00"),
                                      Qt::AlignRight);
        // 100 + 10 × 6 = 160 mm, which only the last two rows reach: (=) TOTAL and LIQUIDO A
        // PAGAR.
        if (y >= 100 + 10 * 6) { // the closing lines stand out
            legenda->setBold(true);
            valor->setBold(true);
        }
        y += 6;
    }
    QrVlApagar = rotulo(r, QStringLiteral("QrVlApagar"));

    // The date in words sits at 180 mm. The signature rules at 204 mm have the company's name on
    // the left and the assignor's field on the right.
    auto *data = corpo->addLabel(QStringLiteral("QrDataExtenso"), {0, 180, Largura, 0}, QString(), Qt::AlignHCenter);
    corpo->addRule(QStringLiteral("QRShape2"), {5, 204, 90, 204});
    corpo->addRule(QStringLiteral("QRShape3"), {100, 204, 185, 204});
    corpo->addLabel(QStringLiteral("QRLabel18"), {5, 205, 85, 0}, QStringLiteral("Contratada"), Qt::AlignHCenter);
    auto *empresa2 = negrito(corpo->addLabel(QStringLiteral("QrEmpresa2"), {5, 210, 85, 0}, QString(), Qt::AlignHCenter));
    corpo->addLabel(QStringLiteral("QRLabel19"), {100, 205, 85, 0}, QStringLiteral("Contratante"), Qt::AlignHCenter);
    corpo->addField(QStringLiteral("QRDBText2"), {100, 210, 85, 0}, QStringLiteral("CEDENTE"), QString(), Qt::AlignHCenter)
        ->setBold(true);
    QrTit2 = corpo->addLabel(QStringLiteral("QrTit2"), {0, 225, Largura, 0}, QString(), Qt::AlignHCenter);

    // The totals are those of the operation read last: computed again as
    // the contract starts printing, from its rows.
    r->setBeforePrint([this] { SomaAditivo(); });
    // Runs after the report's SomaAditivo call, so it reads fresh Totais. QrVloutras is given no
    // caption here and keeps its 0,00.
    corpo->setBeforePrint([this, r, empresa, empresa2, data](ReportBand *, bool &) {
        const QString nome = Nomeempresa();
        empresa->setCaption(nome);
        empresa2->setCaption(nome);
        const TotaisProposta &t = Totais;
        auto poe = [r](const char *nome, const QString &texto) {
            rotulo(r, QString::fromLatin1(nome))->setCaption(texto);
        };
        // t.N is the number of titles CalculaTotais counted, and PrazoMedio is its average term.
        poe("qrtitulos", IntToStr(t.N));
        poe("qrPrzMedio", FormataTotal(t.PrazoMedio));
        poe("qrVlFace", FormataTotal(t.Face));
        poe("QrVlDif", FormataTotal(t.Diferencial));
        poe("QrVlCompra", FormataTotal(t.Liquido));
        poe("QrVlAdv", FormataTotal(t.AdValorem));
        poe("QrVlImp", FormataTotal(t.ISS));
        poe("QrVlDespiof", FormataTotal(t.IOF));
        poe("QrvlIofAd", FormataTotal(t.IOFAdicional));
        // TotalContrato and LiquidoAPagar; with the earlier example these print 969.5 and 930.5.
        poe("QrVlTot", FormataTotal(TotalContrato()));
        poe("QrVlApagar", FormataTotal(LiquidoAPagar()));
        data->setCaption(Cidade() + QStringLiteral(", ") + DataExtenso(QDate::currentDate()));
        QrTit2->setCaption(QStringLiteral("FIRMADO EM ") + Hoje(QStringLiteral("dd/mm/yyyy"))
                           + QStringLiteral(", DO QUAL PASSA A FAZER PARTE INTEGRANTE."));
    });
}

// ---------------------------------------------------------------------------
// The promissory note.

void DocumentosProposta::criaPromissoria()
{
    Report *r = QuickRep4 = novoRelatorio(this, QStringLiteral("QuickRep4"), QStringLiteral("Nota Promissória"));
    r->setDataSet(CDS2);

    // Stretch lets the band grow when the wrapped lines below need more room.
    ReportBand *nota = r->addBand(BandType::Title, QStringLiteral("TitleBand1"), 130);
    nota->setStretch(true);
    nota->addRule(QStringLiteral("QRShape1"), {0, 0, Largura, 0});
    negrito(nota->addLabel(QStringLiteral("QRLabel100"), {0, 3, 80, 0}, QStringLiteral("Nota Promissória")), 16);
    nota->addLabel(QStringLiteral("QRLabel101"), {100, 2, 30, 0}, QStringLiteral("Vencimento"));
    negrito(nota->addLabel(QStringLiteral("QRLabel110"), {100, 7, 30, 0}));
    nota->addLabel(QStringLiteral("QRLabel102"), {132, 2, 20, 0}, QStringLiteral("Número"));
    negrito(nota->addLabel(QStringLiteral("QRLabel111"), {132, 7, 20, 0}));
    nota->addLabel(QStringLiteral("QRLabel103"), {155, 2, 35, 0}, QStringLiteral("Valor"));
    negrito(nota->addLabel(QStringLiteral("QRLabel112"), {155, 7, 35, 0}, QString(), Qt::AlignRight));
    nota->addRule(QStringLiteral("QRShape2"), {0, 14, Largura, 14});

    // Word wrap is on for the due-date sentence and for the value in words, since either may run
    // past one line.
    auto *dia = nota->addLabel(QStringLiteral("QrDia"), {0, 18, Largura, 0});
    dia->setWordWrap(true);
    negrito(nota->addLabel(QStringLiteral("QrNomeEmpresa"), {0, 24, Largura, 0}));
    nota->addLabel(QStringLiteral("QRLabel104"), {0, 30, Largura, 0}); // the place of payment
    auto *extenso = negrito(nota->addLabel(QStringLiteral("QrValorExtenco"), {0, 36, Largura, 10}));
    extenso->setWordWrap(true);
    nota->addRule(QStringLiteral("QRShape3"), {0, 48, Largura, 48});

    nota->addLabel(QStringLiteral("QRLabel105"), {0, 52, 30, 0}, QStringLiteral("Nome emitente"));
    negrito(nota->addLabel(QStringLiteral("QrNomeemitente"), {30, 52, 160, 0}));
    nota->addLabel(QStringLiteral("QRLabel113"), {0, 58, 30, 0}, QStringLiteral("Cpf/Cnpj:"));
    nota->addLabel(QStringLiteral("QRLabel106"), {30, 58, 160, 0});
    nota->addLabel(QStringLiteral("QRLabel114"), {0, 64, 30, 0}, QStringLiteral("Endereço:"));
    nota->addLabel(QStringLiteral("QRLabel107"), {30, 64, 160, 0});
    nota->addLabel(QStringLiteral("QRLabel115"), {0, 70, 30, 0}, QStringLiteral("Bairro:"));
    nota->addLabel(QStringLiteral("QRLabel108"), {30, 70, 70, 0});
    nota->addLabel(QStringLiteral("QRLabel116"), {100, 70, 25, 0}, QStringLiteral("Cidade/UF:"));
    nota->addLabel(QStringLiteral("QRLabel109"), {125, 70, 65, 0});

    nota->addLabel(QStringLiteral("QrData"), {0, 82, Largura, 0});
    nota->addRule(QStringLiteral("QRShape4"), {0, 104, 90, 104}, platform::ReportRule::Style::Dotted);
    nota->addRule(QStringLiteral("QRShape5"), {100, 104, Largura, 104}, platform::ReportRule::Style::Dotted);
    nota->addLabel(QStringLiteral("QRLabel117"), {100, 105, 90, 0}, QStringLiteral("Assinatura do Emitente"),
                   Qt::AlignHCenter);
    nota->addRule(QStringLiteral("QRShape6"), {0, 112, Largura, 112});

    // The note falls due with the operation's longest title (the last by
    // term) and is worth the net amount paid to the assignor.
    r->setBeforePrint([this, r] {
        rotulo(r, QStringLiteral("QrNomeEmpresa"))->setCaption(Nomeempresa());
        auto poe = [r](const char *nome, const QString &texto) {
            rotulo(r, QString::fromLatin1(nome))->setCaption(texto);
        };
        // texto holds the six fields in loop order: 0 CGC, 1 ENDERECO, 2 BAIRRO, 3 CIDADE, 4
        // ESTADO, 5 CEDENTE. With no rows they stay empty and vencimento stays invalid.
        QString texto[6];
        QDate vencimento;
        if (!CDS2->IsEmpty()) {
            // After this call the cursor stays on the last row.
            CDS2->Last();
            vencimento = CDS2->FieldByName(QStringLiteral("VENCIMENTO_ORIGINAL"))->AsDate();
            int i = 0;
            for (const char *campo : {"CGC", "ENDERECO", "BAIRRO", "CIDADE", "ESTADO", "CEDENTE"})
                texto[i++] = CDS2->FieldByName(QString::fromLatin1(campo))->AsString();
        }
        const QDate hoje = QDate::currentDate();
        // With an invalid due date, the sentence begins directly with the comma.
        poe("QrDia", (vencimento.isValid() ? FormatDateTime(QStringLiteral("dd"), vencimento) + QStringLiteral(" de ")
                                                 + NomeMes(vencimento.month()) + QStringLiteral(" de ")
                                                 + FormatDateTime(QStringLiteral("yyyy"), vencimento)
                                           : QString())
                         + QStringLiteral(", pagarei por única via de esta NOTA PROMISSÓRIA à "));
        // The installation's city, read at each print.
        const QString cidade = Cidade();
        // The city read above is used in both the place of payment and the date line.
        poe("QRLabel104", QStringLiteral("ou à sua ordem, em ") + cidade + QStringLiteral(", a quantia de "));
        poe("QrData", cidade + QStringLiteral(",  ") + FormatDateTime(QStringLiteral("dd"), hoje)
                          + QStringLiteral(" de ") + NomeMes(hoje.month()) + QStringLiteral(" de ")
                          + FormatDateTime(QStringLiteral("yyyy"), hoje));
        // The value in words uses the amount rounded to cents.
        const double valor = round2(LiquidoAPagar());
        poe("QrValorExtenco", u'(' + reports::ValorPorExtenso(valor) + u')');
        poe("QRLabel106", texto[0]);
        poe("QRLabel107", texto[1]);
        poe("QRLabel108", texto[2]);
        // City and state joined as "city/UF".
        poe("QRLabel109", texto[3] + u'/' + texto[4]);
        poe("QRLabel110", vencimento.isValid() ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), vencimento) : QString());
        // The operation number that SomaAditivo read.
        poe("QRLabel111", NumeroOperacao);
        poe("QRLabel112", FormataTotal(LiquidoAPagar()));
        poe("QrNomeemitente", texto[5]);
    });
}

// ---------------------------------------------------------------------------
// The simulation

QList<QVariantMap> LinhasSimulacao(platform::DataSet &lista, const QString &cedente, const QString &cgc)
{
    // Turns each simulated title into a row keyed by the same 34 names TextoAditivo selects, so a
    // dataset laid out like CDS2 can take the rows.
    QList<QVariantMap> linhas;
    auto campo = [&lista](const char *nome) { return lista.FieldByName(QLatin1String(nome))->Value(); };
    for (lista.First(); !lista.Eof(); lista.Next()) {
        TSacado sacado;
        // Keeps digits only and the first 18 of them. The debtor is looked up only when some
        // digits remain, and an unfound debtor leaves SACADO empty.
        sacado.Cgc = SoNumeros(lista.FieldByName(QStringLiteral("Cpf_cnpj"))->AsString()).left(18);
        if (!sacado.Cgc.isEmpty())
            sacado.BuscaCgc();
        QVariantMap l;
        l[QStringLiteral("CEDENTE")] = cedente;
        for (const char *vazio : {"ENDERECO", "BAIRRO", "CIDADE", "ESTADO", "CEP", "SUB_TIP_TITULO"})
            l[QString::fromLatin1(vazio)] = QString();
        l[QStringLiteral("CGC")] = cgc;
        l[QStringLiteral("SACADO")] = sacado.Encontrado ? sacado.Nome : QString();
        // Codes and numbers are 0 because a simulated title has no stored operation, assignor or
        // debtor.
        for (const char *zero : {"NOSSO_NUMERO", "NO_BORDERO", "NO_ADITIVO", "SACADOS", "CODIGO_CEDENTE"})
            l[QString::fromLatin1(zero)] = 0;
        l[QStringLiteral("DATA_ENTRADA")] = campo("Dt_Entrada");
        l[QStringLiteral("NUM_TITULO")] = campo("Titulo");
        // The due date and the original due date come from the same field, as VALOR_TITULO and
        // SALDO both come from Valor.
        l[QStringLiteral("DATA_VENCIMENTO")] = campo("Dt_Vencimento");
        l[QStringLiteral("VENCIMENTO_ORIGINAL")] = campo("Dt_Vencimento");
        l[QStringLiteral("VALOR_TITULO")] = campo("Valor");
        l[QStringLiteral("SALDO")] = campo("Valor");
        l[QStringLiteral("FATOR")] = campo("Fator");
        l[QStringLiteral("DIAS")] = campo("Dias");
        l[QStringLiteral("LIQUIDO")] = campo("Liquido");
        l[QStringLiteral("STATUS")] = QStringLiteral("A");
        l[QStringLiteral("COMPENSACAO")] = campo("Float");
        l[QStringLiteral("COMP")] = campo("Comp");
        l[QStringLiteral("COD_BANCO")] = campo("Banco");
        l[QStringLiteral("COD_AGENCIA")] = campo("Agencia");
        l[QStringLiteral("CONTA")] = campo("Conta");
        // These fixed values match those the insert writes: 1 for the area and the type fields,
        // STATUS 'A' and BAIXA 'N'.
        for (const char *um : {"AREA", "TIP_TITULOS", "TIP_COBRANCA", "TIP_LOCALIZACAO"})
            l[QString::fromLatin1(um)] = 1;
        l[QStringLiteral("BAIXA")] = QStringLiteral("N");
        linhas.append(l);
    }
    return linhas;
}

void AcrescentaLinhas(platform::DataSet &destino, const QList<QVariantMap> &linhas)
{
    for (const QVariantMap &linha : linhas) {
        destino.Append();
        // If any field fails, Cancel drops the half-filled append and the exception passes on.
        // Rows posted before the failure stay in the dataset.
        try {
            for (auto it = linha.cbegin(); it != linha.cend(); ++it)
                destino.FieldByName(it.key())->setValue(it.value());
            destino.Post();
        } catch (...) {
            destino.Cancel();
            throw;
        }
    }
}
