// The borderô and the proposal of an operation, read from the page model:
// the query their inputs build, the header, the titles in due-date order
// and the charges summary with the settings that change it.

#include "testdb.h"

#include "core/utils.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/report/report_document.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "reports/operacao_r.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using platform::ReportDocument;
using platform::ReportPage;

namespace {

// Tests the borderô and proposal reports of a factoring operation against a fresh test database,
// reading the texts of the rendered page model. Each test builds a Base first, which makes its
// database and settings folder process-wide for its lifetime. The borderô reads rows seeded
// through Base's insert helpers. The proposal gets its titles appended by anexa straight into the
// report's open data set after Executar. Data-driven cases cover the generated SQL, CPF/CNPJ
// formatting and how rates and saved settings change the charges summary. The last case checks
// that an exported PDF holds a single page.
struct Titulo {
    // Face value, written to VALOR_TITULO; the summary's face total and ad valorem are built from
    // it.
    double valor;
    // Net value; the "Direncial" line is the face total minus the sum of these, so a case with
    // liquido equal to valor shows 0,00 there.
    double liquido;
    // Term in days: anexa puts the due date at kEntrada plus dias and names the title "T" followed
    // by dias.
    int dias;
};

// Shared entry date; the generated query carries it as '03/04/2013', while the page prints it as
// "04/03/2013".
const QDate kEntrada(2013, 3, 4);

// A fresh database made the process-wide connection, with a settings folder
// of its own (every setting at its default until written).
class Base {
public:
    // Members are constructed before this body, so the database and the temporary folder already
    // exist when they are made process-wide.
    Base()
    {
        DefineConexao(db.connection());
        DefineDiretorioSistema(dir.path());
    }
    // The body runs before the members are destroyed, so the connection and settings folder are
    // cleared while db and dir still exist.
    ~Base()
    {
        DefineDiretorioSistema(QString());
        QDir::setCurrent(QDir::tempPath());
        DefineConexao(QSqlDatabase());
    }

    // Every assignor gets the same address, which is what the borderô header checks expect; only
    // the code, name and cgc vary.
    void cedente(int codigo, const QString &nome, const QString &cgc)
    {
        db.exec(QStringLiteral("INSERT INTO CEDENTES (CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, CGC, "
                               "SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA) VALUES "
                               "(%1, '%2', 'RUA DAS FLORES, 100', 'CENTRO', 'CAMPINAS', 'SP', '13010-000', '%3', "
                               "'N', 'N', 0, 1)")
                    .arg(codigo)
                    .arg(nome, cgc));
    }
    void sacado(int codigo, const QString &nome)
    {
        db.exec(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME) VALUES (%1, '%2')").arg(codigo).arg(nome));
    }
    // The due date fills both DATA_VENCIMENTO and VENCIMENTO_ORIGINAL (%6 twice), and the face
    // value fills both VALOR_TITULO and SALDO (%7 twice). The three-argument arg fills %4 to %6,
    // and the last three calls fill %7 to %9 in order. sacado defaults to debtor 1; passing 0
    // stores a title without a debtor.
    void titulo(int cedente, int aditivo, const QDate &entrada, const QString &numero, const QDate &vencimento,
                double valor, double liquido, int dias, int sacado = 1)
    {
        db.exec(QStringLiteral("INSERT INTO MOVIMENTO_GERAL (NO_ADITIVO, CODIGO_CEDENTE, SACADOS, DATA_ENTRADA, "
                               "NUM_TITULO, DATA_VENCIMENTO, VENCIMENTO_ORIGINAL, VALOR_TITULO, SALDO, FATOR, DIAS, "
                               "LIQUIDO, STATUS, COMPENSACAO) VALUES (%1, %2, %3, '%4', '%5', '%6', '%6', %7, %7, "
                               "3, %8, %9, 'A', 0)")
                    .arg(aditivo)
                    .arg(cedente)
                    .arg(sacado)
                    .arg(DataSQL(entrada), numero, DataSQL(vencimento))
                    .arg(ValorSQL(valor))
                    .arg(dias)
                    .arg(ValorSQL(liquido)));
    }

    // Declared before dir, so dir is removed first and the database last.
    TestDb db;
    QTemporaryDir dir;
};

// Rates used unless a case says otherwise.
void taxasPadrao(T_frmOperacaoBase &rel)
{
    // Percent per period; with ad valorem at 1,5 and a 30-day average term, a face of 3.000 gives
    // 45,00.
    rel.TaxaAdValorem = 1.5;
    rel.TaxaISS = 2;
    // Per-day rate applied to face times days: 3.000 x 30 x 0,0041 / 100 = 3,69.
    rel.TaxaIOF = 0.0041;
    // Applied once to the face: 3.000 x 0,38 / 100 = 11,40.
    rel.TaxaIOFAdicional = 0.38;
    rel.TarifaOperacao = 10;
    rel.ValorServico = 2.5;
    // With false the service value counts once (10 + 2,50 = 12,50 in Tar. Oper.); with true it
    // counts per title (10 + 7 x 2,50 = 27,50).
    rel.ServicoPorTitulo = false;
}

// What the purchase entry appends for each simulated title.
void anexa(T_frmOperacaoBase &rel, const Titulo &t, const QString &cedente = QStringLiteral("ALFA COMERCIO LTDA"),
           const QString &cgc = QStringLiteral("CNPJ: 11222333000181"))
{
    // The report must already have run Executar so that CDS is open; each call adds and posts one
    // row.
    platform::DataSet *cds = rel.CDS;
    cds->Append();
    cds->FieldByName("CEDENTE")->setAsString(cedente);
    cds->FieldByName("CGC")->setAsString(cgc);
    // The debtor name carries the face value so rows can be told apart.
    cds->FieldByName("SACADO")->setAsString(QStringLiteral("SACADO ") + FloatToStr(t.valor));
    cds->FieldByName("NOSSO_NUMERO")->setAsInteger(0);
    cds->FieldByName("NUM_TITULO")->setAsString(QStringLiteral("T") + IntToStr(t.dias));
    cds->FieldByName("VENCIMENTO_ORIGINAL")->setAsDateTime(QDateTime(kEntrada.addDays(t.dias), QTime()));
    cds->FieldByName("VALOR_TITULO")->setAsFloat(t.valor);
    cds->FieldByName("FATOR")->setAsFloat(3);
    cds->FieldByName("DIAS")->setAsInteger(t.dias);
    cds->FieldByName("LIQUIDO")->setAsFloat(t.liquido);
    cds->Post();
}

// A missing item yields "<ausente>" rather than a null dereference, so the comparison fails with a
// readable value.
QString texto(const ReportPage &page, const QString &name)
{
    const platform::ReportTextItem *item = page.text(name);
    return item ? item->text() : QStringLiteral("<ausente>");
}

} // namespace

// Needed so QList<Titulo> can be a QTest data column.
Q_DECLARE_METATYPE(QList<Titulo>)

class TestOperacaoR : public QObject {
    Q_OBJECT
private slots:
    void textoSQL_data();
    void textoSQL();
    void bordero();
    void resumo_data();
    void resumo();
    void cpfCnpj_data();
    void cpfCnpj();
    void propostaComTitulosAnexados();
    void vazioImprimeUmaPagina();
    void pdf();
};

// A zero aditivo or cedente leaves out its filter; a zero aditivo drops both the date and the
// operation-number conditions.
void TestOperacaoR::textoSQL_data()
{
    QTest::addColumn<int>("aditivo");
    QTest::addColumn<int>("cedente");
    QTest::addColumn<QString>("condicoes");

    QTest::newRow("operacao e cedente") << 12 << 3
                                        << "  AND M.DATA_ENTRADA ='03/04/2013'  AND M.CODIGO_CEDENTE ='3'"
                                           "  AND M.NO_ADITIVO ='12'";
    QTest::newRow("sem operacao: nem data nem numero") << 0 << 3 << "  AND M.CODIGO_CEDENTE ='3'";
    QTest::newRow("sem cedente") << 12 << 0 << "  AND M.DATA_ENTRADA ='03/04/2013'  AND M.NO_ADITIVO ='12'";
    QTest::newRow("nenhum filtro") << 0 << 0 << "";
}

void TestOperacaoR::textoSQL()
{
    QFETCH(int, aditivo);
    QFETCH(int, cedente);
    QFETCH(QString, condicoes);

    const QString select =
        " SELECT  C.NOME AS CEDENTE, C.ENDERECO, C.BAIRRO, C.CIDADE, C.ESTADO, C.CEP, C.CGC, S.NOME AS SACADO,"
        " M.NOSSO_NUMERO, M.DATA_ENTRADA, M.NO_BORDERO, M.NO_ADITIVO, M.NUM_TITULO, M.DATA_VENCIMENTO,"
        " M.VENCIMENTO_ORIGINAL, M.VALOR_TITULO, M.SALDO, M.FATOR, M.DIAS, M.LIQUIDO, M.STATUS, M.COMPENSACAO,"
        " M.COMP, M.COD_BANCO, M.COD_AGENCIA, M.CONTA, M.SUB_TIP_TITULO, M.SACADOS, M.CODIGO_CEDENTE, M.AREA,"
        " M.TIP_TITULOS, M.TIP_COBRANCA, M.TIP_LOCALIZACAO, M.BAIXA"
        " FROM MOVIMENTO_GERAL M INNER JOIN CEDENTES C ON (C.CODIGO = M.CODIGO_CEDENTE)"
        " LEFT JOIN SACADOS S ON (S.CODIGO = M.SACADOS) WHERE 1 = 1";

    Base base;
    // Both report classes must build the same query from the same inputs; unique_ptr frees each
    // one before the next iteration.
    for (T_frmOperacaoBase *rel : std::initializer_list<T_frmOperacaoBase *>{new T_frmOperacaoR, new T_frmOperacaoRP}) {
        std::unique_ptr<T_frmOperacaoBase> dono(rel);
        rel->NoAditivo = aditivo;
        rel->CodigoCedente = cedente;
        rel->DataEntrada = kEntrada;
        rel->Executar();
        // The comparison is exact, including the double spaces before each AND and the ORDER BY
        // after the conditions.
        QCOMPARE(rel->CDS->CommandText(), select + condicoes + " ORDER BY M.VENCIMENTO_ORIGINAL");
        QVERIFY(rel->CDS->Active());
        // Besides the SQL order, the data set is indexed by assignor name.
        QCOMPARE(rel->CDS->IndexFieldNames(), QString("CEDENTE"));
    }
}

void TestOperacaoR::bordero()
{
    Base base;
    base.cedente(3, "ALFA COMERCIO LTDA", "11222333000181");
    base.cedente(4, "BETA LTDA", "12345678901");
    base.sacado(1, "JOSE DA SILVA");
    base.sacado(2, "MARIA SOUZA");
    // Operation 7 of assignor 3, typed out of due-date order.
    base.titulo(3, 7, kEntrada, "200", QDate(2013, 4, 18), 2000, 1900, 45, 2);
    // Only this title and the ones saved just above and below share operation 7, assignor 3 and
    // kEntrada, so the page must list exactly three.
    base.titulo(3, 7, kEntrada, "100", QDate(2013, 4, 3), 1000, 970, 30);
    // Saved without a debtor (the collection mode stores SACADOS 0): still
    // part of the operation, with an empty debtor.
    base.titulo(3, 7, kEntrada, "300", QDate(2013, 3, 24), 500, 490, 20, 0);
    // Not in it: another operation, another date, another assignor.
    base.titulo(3, 8, kEntrada, "400", QDate(2013, 4, 3), 999, 900, 30);
    // Same operation and assignor but entered a day later, so the date filter must drop it.
    base.titulo(3, 7, kEntrada.addDays(1), "500", QDate(2013, 4, 3), 999, 900, 30);
    // Assignor 4's CGC has 11 digits; it would show as a CPF mask if this row leaked into the
    // header.
    base.titulo(4, 7, kEntrada, "600", QDate(2013, 4, 3), 999, 900, 30);

    T_frmOperacaoR rel;
    rel.NoAditivo = 7;
    rel.CodigoCedente = 3;
    rel.DataEntrada = kEntrada;
    taxasPadrao(rel);
    // Overrides after taxasPadrao: ad valorem 1 and ISS 5 give ISS 43,33 x 5 / 100 = 2,17, so ISS
    // is charged on ad valorem alone when no setting says otherwise.
    rel.TaxaAdValorem = 1;
    rel.TaxaISS = 5;
    rel.Executar();
    const ReportDocument doc = rel.render();

    // Three titles fit one page; the header and summary are read from it.
    QCOMPARE(doc.pageCount(), 1);
    const ReportPage &page = doc.pages.first();
    QCOMPARE(doc.title, QString("BORDERO"));
    QCOMPARE(texto(page, "QRLabel1"), QString("BORDERO"));
    QCOMPARE(texto(page, "QRSysData1"), QString("Pag.: 1"));
    QCOMPARE(texto(page, "QRDBText1"), QString("ALFA COMERCIO LTDA"));
    QCOMPARE(texto(page, "lblCPF_CNPJ"), QString("11.222.333/0001-81"));
    QCOMPARE(texto(page, "QRLabel5"), QString("ENDEREÇO.:"));
    QCOMPARE(texto(page, "QRDBText2"), QString("RUA DAS FLORES, 100"));
    QCOMPARE(texto(page, "QRDBText3"), QString("CENTRO"));
    QCOMPARE(texto(page, "QRDBText4"), QString("CAMPINAS"));
    QCOMPARE(texto(page, "QRDBText5"), QString("SP"));
    QCOMPARE(texto(page, "QRDBText6"), QString("13010-000"));
    QCOMPARE(texto(page, "QRLabel10"), QString("OPERAÇÃO Nº.:"));
    QCOMPARE(texto(page, "QRLabel11"), QString("RELAÇÃO DE TÍTULOS NEGOCIÁDOS EM "));
    QCOMPARE(texto(page, "lblDataOperacao"), QString("04/03/2013"));

    // The titles by original due date, amounts through "##,##0.00".
    QCOMPARE(doc.textOf("QRDBText8"), (QStringList{"300", "100", "200"}));
    QCOMPARE(doc.textOf("QRDBText10"), (QStringList{"24/03/2013", "03/04/2013", "18/04/2013"}));
    QCOMPARE(doc.textOf("QRDBText11"), (QStringList{"500,00", "1.000,00", "2.000,00"}));
    QCOMPARE(doc.textOf("QRDBText9"), (QStringList{"3,00", "3,00", "3,00"}));
    // The title with SACADOS 0 has no matching debtor row, so the left join leaves its name empty.
    QCOMPARE(doc.textOf("QRDBText12"), (QStringList{"", "JOSE DA SILVA", "MARIA SOUZA"}));

    // Face 3.500, net 3.360, average term (500x20 + 1000x30 + 2000x45) / 3500
    // = 37,14 days: the pro rata ad valorem 35 x 37,142857 / 30 = 43,33.
    QCOMPARE(texto(page, "lblQuantidade"), QString("3"));
    QCOMPARE(texto(page, "lblValorFace"), QString("3.500,00"));
    QCOMPARE(texto(page, "lblLiquido"), QString("3.360,00"));
    QCOMPARE(texto(page, "lblPrazoMedio"), QString("37,14"));
    QCOMPARE(texto(page, "lblAdValorem"), QString("43,33"));
    // IOF below is face times days at 0,0041 % a day: (500x20 + 1000x30 + 2000x45) x 0,000041 =
    // 5,33. IOF Ad. is 3.500 x 0,38 % = 13,30.
    QCOMPARE(texto(page, "lblISS"), QString("2,17"));
    QCOMPARE(texto(page, "lblIOF"), QString("5,33"));
    QCOMPARE(texto(page, "lblIOFAd"), QString("13,30"));
    QCOMPARE(texto(page, "lblTarOper"), QString("12,50"));
    // Face 3.500 minus net 3.360.
    QCOMPARE(texto(page, "lblDiferencial"), QString("140,00"));
    // The total is 43,33 + 2,17 + 5,33 + 13,30 + 12,50 + 140,00, and the final line is 3.500 minus
    // that total, 3.283,37.
    QCOMPARE(texto(page, "lblTotal"), QString("216,63"));
    QCOMPARE(texto(page, "lblLiquidoFinal"), QString("Liquido a Pagar.:R$ 3.283,37"));
    QCOMPARE(page.text("lblLiquidoFinal")->alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The legends are checked only for presence anywhere on the page, spelled as printed.
    for (const char *legenda : {"AdValorem", "ISS", "IOF", "IOF Ad.", "Tar. Oper.", "Direncial", "Total"})
        QVERIFY2(page.allText().contains(legenda), legenda);
}

void TestOperacaoR::resumo_data()
{
    QTest::addColumn<QList<Titulo>>("titulos");
    QTest::addColumn<double>("adValorem");
    QTest::addColumn<QStringList>("parametros"); // key=value pairs
    QTest::addColumn<bool>("porTitulo");
    // AdValorem, ISS, IOF, IOF Ad., Tar. Oper., Direncial, Total, final line.
    QTest::addColumn<QStringList>("esperado");

    // Two titles of exactly 30 days, face 3.000 and net 2.910, shared by the ISS cases.
    const QList<Titulo> trinta{{1000, 970, 30}, {2000, 1940, 30}};
    // Face 3.000 at exactly 30 days: the flat ad valorem 3.000 / 100 x 1,5.
    QTest::newRow("prazo medio de 30 dias: ad valorem simples")
        << trinta << 1.5 << QStringList() << false
        << QStringList{"45,00", "0,90", "3,69", "11,40", "12,50", "90,00", "163,49", "Liquido a Pagar.:R$ 2.836,51"};
    // (9999 x 30 + 1 x 130) / 10000 = 30,01 days: 10.000 / 100 x 1 x 30,01 / 30.
    QTest::newRow("prazo medio de 30,01 dias: pro rata")
        << QList<Titulo>{{9999, 9999, 30}, {1, 1, 130}} << 1.0 << QStringList() << false
        << QStringList{"100,03", "2,00", "12,30", "38,00", "12,50", "0,00", "164,83", "Liquido a Pagar.:R$ 9.835,17"};
    // With Cobranca_ISS=N the ISS is zero even though ISS_TOTAL=S is also set, so the first
    // setting decides.
    QTest::newRow("Cobranca_ISS N: sem ISS")
        << trinta << 1.5 << QStringList{"Cobranca_ISS=N", "ISS_TOTAL=S"} << false
        << QStringList{"45,00", "0,00", "3,69", "11,40", "12,50", "90,00", "162,59", "Liquido a Pagar.:R$ 2.837,41"};
    // (45 + 11,40 + 10 + 2,50) x 2 / 100 = 1,378.
    QTest::newRow("ISS_TOTAL S: ISS sobre ad valorem, IOF adicional e tarifas")
        << trinta << 1.5 << QStringList{"ISS_TOTAL=S"} << false
        << QStringList{"45,00", "1,38", "3,69", "11,40", "12,50", "90,00", "163,97", "Liquido a Pagar.:R$ 2.836,03"};
    // 7 titles of 100 over 10 days: the average term is below 30, yet ad valorem stays flat at 700
    // / 100 x 1,5 = 10,50. IOF is 700 x 10 x 0,000041 = 0,29 and the difference is 700 - 686 =
    // 14,00.
    QTest::newRow("servico por titulo: 7 x 2,50 dentro de Tar. Oper.")
        << QList<Titulo>(7, Titulo{100, 98, 10}) << 1.5 << QStringList() << true
        << QStringList{"10,50", "0,21", "0,29", "2,66", "27,50", "14,00", "55,16", "Liquido a Pagar.:R$ 644,84"};
    // 90 days at 1 %: pro rata 30,00; compounded per 30 days 10 + 10,10 + 10,201.
    const QList<Titulo> noventa{{1000, 1000, 90}};
    // With N the 90-day term is charged pro rata, 1.000 / 100 x 1 x 90 / 30 = 30,00, and ISS is
    // 0,60.
    QTest::newRow("Prazo_Medio_Prorrata N acima de 30 dias")
        << noventa << 1.0 << QStringList{"Prazo_Medio_Prorrata=N"} << false
        << QStringList{"30,00", "0,60", "3,69", "3,80", "12,50", "0,00", "50,59", "Liquido a Pagar.:R$ 949,41"};
    // With S each 30-day period compounds on the last, 30,301 in all, and ISS rises to 0,606,
    // printed 0,61.
    QTest::newRow("Prazo_Medio_Prorrata S acima de 30 dias: composto")
        << noventa << 1.0 << QStringList{"Prazo_Medio_Prorrata=S"} << false
        << QStringList{"30,30", "0,61", "3,69", "3,80", "12,50", "0,00", "50,90", "Liquido a Pagar.:R$ 949,10"};
}

void TestOperacaoR::resumo()
{
    QFETCH(QList<Titulo>, titulos);
    QFETCH(double, adValorem);
    QFETCH(QStringList, parametros);
    QFETCH(bool, porTitulo);
    QFETCH(QStringList, esperado);

    Base base;
    // Settings are written after Base exists, into its own folder; section(1) keeps everything
    // after the first '=' as the value.
    for (const QString &par : parametros)
        GravaParametro(par.section('=', 0, 0), par.section('=', 1));

    T_frmOperacaoRP rel;
    rel.NoAditivo = 1;
    rel.CodigoCedente = 3;
    rel.DataEntrada = kEntrada;
    taxasPadrao(rel);
    rel.TaxaAdValorem = adValorem;
    rel.ServicoPorTitulo = porTitulo;
    // Executar opens the data set first; the simulated titles are then appended as the purchase
    // entry does.
    rel.Executar();
    for (const Titulo &t : titulos)
        anexa(rel, t);
    // The summary is read from the last page.
    const ReportPage page = rel.render().pages.last();

    const QStringList nomes{"lblAdValorem", "lblISS", "lblIOF", "lblIOFAd", "lblTarOper",
                            "lblDiferencial", "lblTotal", "lblLiquidoFinal"};
    QStringList obtido;
    for (const QString &nome : nomes)
        obtido.append(texto(page, nome));
    QCOMPARE(obtido, esperado);
    QCOMPARE(texto(page, "lblQuantidade"), IntToStr(titulos.size()));
}

void TestOperacaoR::cpfCnpj_data()
{
    QTest::addColumn<bool>("proposta");
    QTest::addColumn<QString>("cgc");
    QTest::addColumn<QString>("esperado");

    // 11 digits print with the CPF mask and 14 with the CNPJ mask; any other length, or an already
    // punctuated value, prints unchanged.
    QTest::newRow("borderô: CPF de 11 digitos") << false << "12345678901" << "123.456.789-01";
    QTest::newRow("borderô: CNPJ de 14 digitos") << false << "11222333000181" << "11.222.333/0001-81";
    // Any other length prints the document as stored.
    QTest::newRow("borderô: 12 digitos como gravado") << false << "112223330001" << "112223330001";
    QTest::newRow("borderô: 13 digitos como gravado") << false << "1122233300018" << "1122233300018";
    QTest::newRow("borderô: pontuado como gravado") << false << "11.222.333/0001-81" << "11.222.333/0001-81";
    // The entry window's caption, appended as its opener does.
    QTest::newRow("proposta: legenda da entrada") << true << "CNPJ: 11222333000181" << "11.222.333/0001-81";
    QTest::newRow("proposta: so os digitos contam") << true << "CNPJ: 11.222.333/0001-81" << "11.222.333/0001-81";
    QTest::newRow("proposta: CPF pontuado") << true << "CNPJ: 123.456.789-01" << "123.456.789-01";
    QTest::newRow("proposta: 12 digitos como gravado") << true << "CNPJ: 112223330001" << "112223330001";
    QTest::newRow("proposta: 13 digitos pontuados") << true << "CNPJ: 11.222.333/0001-8" << "11.222.333/0001-8";
    QTest::newRow("proposta: sem documento") << true << "CNPJ: " << "";
}

void TestOperacaoR::cpfCnpj()
{
    QFETCH(bool, proposta);
    QFETCH(QString, cgc);
    QFETCH(QString, esperado);

    Base base;
    std::unique_ptr<T_frmOperacaoBase> rel;
    // The proposal reads the document from the appended row, the borderô from the assignor saved
    // in the database.
    if (proposta)
        rel = std::make_unique<T_frmOperacaoRP>();
    else
        rel = std::make_unique<T_frmOperacaoR>();
    rel->NoAditivo = 7;
    rel->CodigoCedente = 3;
    rel->DataEntrada = kEntrada;
    // The proposal's row can only be appended once Executar has opened the data set.
    if (proposta) {
        rel->Executar();
        anexa(*rel, {100, 90, 30}, "ALFA", cgc);
    } else {
        base.cedente(3, "ALFA", cgc);
        base.sacado(1, "JOSE");
        // One matching title is enough for the header to pick up the assignor.
        base.titulo(3, 7, kEntrada, "1", kEntrada.addDays(30), 100, 90, 30);
        rel->Executar();
    }
    QCOMPARE(texto(rel->render().pages.first(), "lblCPF_CNPJ"), esperado);
}

void TestOperacaoR::propostaComTitulosAnexados()
{
    Base base;
    base.cedente(3, "ALFA COMERCIO LTDA", "11222333000181");
    base.sacado(1, "JOSE DA SILVA");
    // Saved operations of the assignor stay out of the simulation of the next one.
    base.titulo(3, 1, kEntrada, "900", kEntrada.addDays(30), 5000, 4000, 30);

    T_frmOperacaoRP rel;
    // The saved title belongs to operation 1; the zero count after Executar shows that it does not
    // enter the simulation of the number used here.
    rel.NoAditivo = ProximaOperacao(3);
    rel.CodigoCedente = 3;
    rel.DataEntrada = kEntrada;
    taxasPadrao(rel);
    rel.Executar();
    QCOMPARE(rel.CDS->RecordCount(), 0);
    // Two 30-day titles matching the first resumo row, so the final line must match that row's
    // 2.836,51.
    anexa(rel, {1000, 970, 30});
    anexa(rel, {2000, 1940, 30});
    const ReportDocument doc = rel.render();

    const ReportPage &page = doc.pages.first();
    QCOMPARE(doc.title, QString("PROPOSTA"));
    QCOMPARE(texto(page, "QRLabel1"), QString("PROPOSTA"));
    QCOMPARE(texto(page, "QRDBText1"), QString("ALFA COMERCIO LTDA"));
    QCOMPARE(texto(page, "lblCPF_CNPJ"), QString("11.222.333/0001-81"));
    QCOMPARE(texto(page, "lblDataOperacao"), QString("04/03/2013"));
    // No address in the proposal.
    for (const char *nome : {"QRLabel5", "QRDBText2", "QRLabel10"})
        QVERIFY2(!page.text(nome), nome);
    QCOMPARE(doc.textOf("QRDBText11"), (QStringList{"1.000,00", "2.000,00"}));
    QCOMPARE(texto(page, "lblValorFace"), QString("3.000,00"));
    QCOMPARE(texto(page, "lblPrazoMedio"), QString("30,00"));
    QCOMPARE(texto(page, "lblLiquidoFinal"), QString("Liquido a Pagar.:R$ 2.836,51"));
}

// With no titles the borderô still prints one page, with zero counts and sums.
void TestOperacaoR::vazioImprimeUmaPagina()
{
    Base base;
    T_frmOperacaoR rel;
    rel.NoAditivo = 7;
    rel.CodigoCedente = 3;
    rel.DataEntrada = kEntrada;
    rel.Executar();
    const ReportDocument doc = rel.render();
    QCOMPARE(doc.pageCount(), 1);
    const ReportPage &page = doc.pages.first();
    QCOMPARE(texto(page, "QRLabel1"), QString("BORDERO"));
    // Without an assignor row the document label is empty, not missing.
    QCOMPARE(texto(page, "lblCPF_CNPJ"), QString()); // no assignor, no document
    QCOMPARE(texto(page, "lblQuantidade"), QString("0"));
    QCOMPARE(texto(page, "lblValorFace"), QString("0,00"));
    QCOMPARE(texto(page, "lblPrazoMedio"), QString("0,00"));
    QCOMPARE(texto(page, "lblLiquidoFinal"), QString("Liquido a Pagar.:R$ 0,00"));

    // A second print of the same report starts its sums again.
    QCOMPARE(texto(rel.render().pages.first(), "lblQuantidade"), QString("0"));
}

// Twelve titles with due dates 20 + 3i days and debtors alternating between 1 and 2; the long
// second name exercises the column width.
void TestOperacaoR::pdf()
{
    Base base;
    base.cedente(3, "ALFA COMERCIO LTDA", "11222333000181");
    base.sacado(1, "JOSE DA SILVA");
    base.sacado(2, "MARIA APARECIDA DOS SANTOS FERREIRA");
    for (int i = 0; i < 12; ++i)
        base.titulo(3, 7, kEntrada, QString::number(1000 + i), kEntrada.addDays(20 + 3 * i), 1234.56 * (i + 1),
                    1200 * (i + 1), 20 + 3 * i, 1 + i % 2);
    T_frmOperacaoR rel;
    rel.NoAditivo = 7;
    rel.CodigoCedente = 3;
    rel.DataEntrada = kEntrada;
    taxasPadrao(rel);
    rel.Executar();

    // BORDERO_PDF keeps the file for a look at the printed borderô.
    QTemporaryDir dir;
    // When the variable is empty, the file goes into the temporary folder and is removed with it.
    QString arquivo = qEnvironmentVariable("BORDERO_PDF");
    if (arquivo.isEmpty())
        arquivo = dir.filePath("bordero.pdf");
    rel.exportPdf(arquivo);
    QFile pdf(arquivo);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // The lookahead skips "/Pages" and longer names, so only page objects are counted: twelve
    // titles must fit one page.
    QCOMPARE(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page(?![s\\w])")), 1);
}

int main(int argc, char *argv[])
{
    // The application object must exist before any widget or report is built.
    platform::Application app(argc, argv);
    app.setApplicationName("Factoring");
    TestOperacaoR test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_operacao_r.moc"
