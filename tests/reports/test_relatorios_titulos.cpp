// The title reports in both layouts and the open-balance totals, read from
// the page model: the statement each input builds, which titles come out,
// their grouping, order and sums, and the header captions.

#include "testdb.h"

#include "core/utils.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/report/report_document.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "reports/relatorio_titulos_r.h"
#include "reports/relatorio_titulos_r2.h"
#include "reports/relatorio_totalizacao.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using platform::ReportDocument;
using platform::ReportPage;

namespace {

// A title as the tests store it; unset dates stay null.
struct Titulo {
    // Assignor code; the default 1 is the first assignor that Base inserts, and 2 is the only
    // other one.
    int cedente = 1;
    // Debtor code, written to SACADOS as a bare number; 0 matches no debtor row, which is how the
    // tests save a title without a debtor.
    int sacado = 1;
    QString numero;
    QDate vencimento;
    double valor = 0;
    // titulo() stores the face value for any negative balance, not only -1.
    double saldo = -1; // -1: the face value
    // Stored in STATUS; 'A' is what the open-title filter selects, and "L" makes a title settled.
    QString status = "A";
    // Inside the March 2013 range every test uses, so a search by entry date finds the title
    // unless this is changed.
    QDate entrada = QDate(2013, 3, 1);
    // Null dates go to the database as NULL through Base::data().
    QDate pagamento;
    QDate devolucao;
    // Stored in DEVOLVIDO; only "S" passes the returned-titles filter.
    QString devolvido = "N";
    // Stored in SUB_TIP_TITULO; the totals report sums 'C' as cheques and 'D' or 'P' as
    // duplicatas.
    QString tipo = "C";
    // 0 is written as NULL; 1 is the only place Base inserts (CAMPINAS).
    int praca = 0;
    // Empty is written as a NULL COD_BANCO, any other text as a quoted string.
    QString banco;
};

// Per-test fixture that owns a scratch database and a temporary system directory, installs both
// globally while it lives, and seeds the rows every report test joins against. Reports declared
// after it are destroyed before it, because locals unwind in reverse order.
class Base {
public:
    // Seeds two assignors, one debtor with only a CPF and one with only a CGC, and a single place;
    // the CGC-else-CPF and place checks in segundoLayout rely on exactly these rows.
    Base()
    {
        DefineConexao(db.connection());
        DefineDiretorioSistema(dir.path());
        cedente(1, "ALFA COMERCIO LTDA");
        cedente(2, "BETA INDUSTRIA SA");
        db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC, CPF) VALUES (1, 'JOSE DA SILVA', NULL, '12345678901')");
        db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC, CPF) VALUES (2, 'MARIA LTDA', '11222333000181', NULL)");
        db.exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, 'CAMPINAS')");
    }
    // Undoes the constructor's global settings before the members go: the body runs first, then
    // dir is removed, then db.
    ~Base()
    {
        DefineDiretorioSistema(QString());
        // Moves the working directory out to the system temp path before the temporary directory
        // is deleted.
        QDir::setCurrent(QDir::tempPath());
        DefineConexao(QSqlDatabase());
    }
    // Inserts an assignor with fixed flags: SIMPLES and NECESSITA_LIBERACAO 'N', zero operating
    // limit, nature code 1.
    void cedente(int codigo, const QString &nome)
    {
        db.exec(QStringLiteral("INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, "
                               "LIMITE_OPERACIONAL, CODIGO_NATUREZA) VALUES (%1, '%2', 'N', 'N', 0, 1)")
                    .arg(codigo)
                    .arg(nome));
    }
    // A null date becomes the SQL keyword NULL; any other date is formatted by DataSQL and quoted.
    static QString data(const QDate &d) { return d.isNull() ? QStringLiteral("NULL") : QuotedStr(DataSQL(d)); }
    // Inserts one MOVIMENTO_GERAL row with AREA always '1'. The chained arg() calls fill the
    // placeholders lowest first: the five-string call fills %3 to %7, and both %5 occurrences get
    // the due date, so VENCIMENTO_ORIGINAL always equals DATA_VENCIMENTO. Then %8 and %9 take face
    // value and balance, %10 to %12 the status, returned flag and type, %13 the place and %14 the
    // bank.
    void titulo(const Titulo &t)
    {
        db.exec(QStringLiteral("INSERT INTO MOVIMENTO_GERAL (CODIGO_CEDENTE, SACADOS, NUM_TITULO, DATA_ENTRADA, "
                               "DATA_VENCIMENTO, VENCIMENTO_ORIGINAL, DATA_PAGAMENTO, DATA_DEVOLUCAO, VALOR_TITULO, "
                               "SALDO, STATUS, DEVOLVIDO, SUB_TIP_TITULO, AREA, PRACAS, COD_BANCO) VALUES "
                               "(%1, %2, '%3', %4, %5, %5, %6, %7, %8, %9, '%10', '%11', '%12', '1', %13, %14)")
                    .arg(t.cedente)
                    .arg(t.sacado)
                    .arg(t.numero, data(t.entrada), data(t.vencimento), data(t.pagamento), data(t.devolucao))
                    .arg(ValorSQL(t.valor), ValorSQL(t.saldo < 0 ? t.valor : t.saldo))
                    .arg(t.status, t.devolvido, t.tipo)
                    .arg(t.praca ? QString::number(t.praca) : QStringLiteral("NULL"))
                    .arg(t.banco.isEmpty() ? QStringLiteral("NULL") : QuotedStr(t.banco)));
    }

    // Its connection is the one handed to DefineConexao, so the reports query the same rows the
    // tests insert.
    TestDb db;
    // Lives as long as the fixture and is set as the system directory.
    QTemporaryDir dir;
};

// An open title of debtor 1, entered on 1 March 2013, with the given assignor, number, due date
// and face value; callers change the remaining fields on the returned copy.
Titulo titulo(int cedente, const QString &numero, const QDate &vencimento, double valor)
{
    Titulo t;
    t.cedente = cedente;
    t.numero = numero;
    t.vencimento = vencimento;
    t.valor = valor;
    return t;
}

// Every test passes 1 to 31 March 2013.
void periodo(TRelatorioTitulosBase &rel, const QDate &inicio, const QDate &fim)
{
    rel.DataInicial = inicio;
    rel.DataFinal = fim;
}

} // namespace

class TestRelatoriosTitulos : public QObject {
    Q_OBJECT
private slots:
    void condicoes_data();
    void condicoes();
    void textoSQLCompleto();
    void cabecalho_data();
    void cabecalho();
    void agrupadoPorCedenteNaOrdemDoVencimento();
    void devolvidosPelaDataDeDevolucao();
    void segundoLayout_data();
    void segundoLayout();
    void totalizacao();
    void pdf();
};

// Situacao 0 selects STATUS 'A', 1 selects 'L', and any other value adds no status filter.
// PesquisarPor 0 to 3 picks the date column: due, payment, entry or return date. Devolvidos adds
// DEVOLVIDO = 'S'; nonzero assignor and debtor codes add equality filters written as quoted
// strings. Each expected string is the text between "WHERE 1 = 1" and the ORDER BY.
void TestRelatoriosTitulos::condicoes_data()
{
    QTest::addColumn<int>("situacao");
    QTest::addColumn<int>("pesquisarPor");
    QTest::addColumn<bool>("devolvidos");
    QTest::addColumn<int>("cedente");
    QTest::addColumn<int>("sacado");
    QTest::addColumn<QString>("condicoes");

    // The statement writes dates month first, so 1 March 2013 appears as '03/01/2013'.
    const QString vencimento = "  AND M.DATA_VENCIMENTO >='03/01/2013'  AND M.DATA_VENCIMENTO <='03/31/2013'";
    QTest::newRow("abertos por vencimento") << 0 << 0 << false << 0 << 0 << "  AND M.STATUS  = 'A'" + vencimento;
    QTest::newRow("liquidados por pagamento")
        << 1 << 1 << false << 0 << 0
        << "  AND M.STATUS  = 'L'  AND M.DATA_PAGAMENTO >='03/01/2013'  AND M.DATA_PAGAMENTO <='03/31/2013'";
    QTest::newRow("por entrada") << 0 << 2 << false << 0 << 0
                                 << "  AND M.STATUS  = 'A'  AND M.DATA_ENTRADA >='03/01/2013'"
                                    "  AND M.DATA_ENTRADA <='03/31/2013'";
    QTest::newRow("devolvidos")
        << 0 << 3 << true << 0 << 0
        << "  AND M.STATUS  = 'A'  AND M.DATA_DEVOLUCAO >='03/01/2013'  AND M.DATA_DEVOLUCAO <='03/31/2013'"
           "  AND M.DEVOLVIDO  = 'S'";
    QTest::newRow("cedente e sacado") << 0 << 0 << false << 5 << 7
                                      << "  AND M.STATUS  = 'A'" + vencimento
                                             + "  AND M.CODIGO_CEDENTE  = '5'  AND M.SACADOS  = '7'";
    // With Situacao 2 only the date range is left.
    QTest::newRow("outra situacao: sem status") << 2 << 0 << false << 0 << 0 << vencimento;
}

void TestRelatoriosTitulos::condicoes()
{
    QFETCH(int, situacao);
    QFETCH(int, pesquisarPor);
    QFETCH(bool, devolvidos);
    QFETCH(int, cedente);
    QFETCH(int, sacado);
    QFETCH(QString, condicoes);

    // Needed because MontarSQL runs the statement against the database.
    Base base;
    T_frmRelatorioTitulosR r1;
    T_frmRelatorioTitulosR2 r2;
    // Both layouts must build exactly the same conditions from the same inputs.
    for (TRelatorioTitulosBase *rel : std::initializer_list<TRelatorioTitulosBase *>{&r1, &r2}) {
        rel->Situacao = situacao;
        rel->PesquisarPor = pesquisarPor;
        rel->Devolvidos = devolvidos;
        rel->CodigoCedente = cedente;
        rel->CodigoSacado = sacado;
        periodo(*rel, QDate(2013, 3, 1), QDate(2013, 3, 31));
        rel->MontarSQL(); // the statement runs
        // The running statement is the text TextoSQL returns, with nothing added or changed.
        const QString sql = rel->CDS->CommandText();
        QCOMPARE(sql, rel->TextoSQL());
        // 14 is the length of "   WHERE 1 = 1" (three blanks and eleven characters), so inicio
        // points just past it.
        const int inicio = sql.indexOf("   WHERE 1 = 1") + 14;
        // The first layout writes "ORDER BY" and the second "Order by"; lastIndexOf finds the
        // final clause.
        const int fim = sql.lastIndexOf(rel == &r1 ? "  ORDER BY" : "  Order by");
        QCOMPARE(sql.mid(inicio, fim - inicio), condicoes);
    }
}

// TextoSQL only builds text, so these checks use no Base and no database.
void TestRelatoriosTitulos::textoSQLCompleto()
{
    T_frmRelatorioTitulosR r1;
    periodo(r1, QDate(2013, 3, 1), QDate(2013, 3, 31));
    QCOMPARE(r1.TextoSQL(),
             QString("SELECT C.NOME AS CEDENTE,     S.NOME AS SACADO,     M.DATA_ENTRADA,       M.NOSSO_NUMERO,"
                     "       M.NUM_TITULO,         M.VALOR_TITULO,       M.DATA_VENCIMENTO,    M.SALDO,"
                     "              M.DATA_PAGAMENTO,     M.DATA_DEVOLUCAO   FROM MOVIMENTO_GERAL M "
                     " INNER JOIN CEDENTES C ON (M.CODIGO_CEDENTE = C.CODIGO) "
                     " LEFT JOIN SACADOS S ON (M.SACADOS = S.CODIGO)    WHERE 1 = 1  AND M.STATUS  = 'A'"
                     "  AND M.DATA_VENCIMENTO >='03/01/2013'  AND M.DATA_VENCIMENTO <='03/31/2013'"
                     "  ORDER BY M.DATA_VENCIMENTO, C.NOME, M.NOSSO_NUMERO "));

    T_frmRelatorioTitulosR2 r2;
    periodo(r2, QDate(2013, 3, 1), QDate(2013, 3, 31));
    const QString campos[] = {" C.NOME AS CEDENTE,", "    S.NOME AS SACADO,", "    M.DATA_ENTRADA,",
                              "    M.NOSSO_NUMERO,", "    M.NUM_TITULO,", "    M.VALOR_TITULO,",
                              "    M.DATA_VENCIMENTO,", "    M.SALDO,", "    M.DATA_PAGAMENTO,",
                              "    M.DATA_DEVOLUCAO,", "    M.COD_BANCO,", "    COALESCE(S.CGC, S.CPF) AS CGC_CPF,",
                              "    P.DESCRICAO AS PRACA", " FROM MOVIMENTO_GERAL M"};
    // Each piece padded with blanks to 48 characters.
    QString esperado = "SELECT";
    // leftJustified pads but never cuts, and the longest piece (the COALESCE one, 39 characters)
    // fits in 48.
    for (const QString &campo : campos)
        esperado += campo.leftJustified(48);
    esperado += " INNER JOIN CEDENTES C ON (M.CODIGO_CEDENTE = C.CODIGO) "
                " LEFT JOIN SACADOS S ON (M.SACADOS = S.CODIGO) "
                " LEFT JOIN PRACAS P ON (M.PRACAS = P.CODIGO)    "
                "   WHERE 1 = 1  AND M.STATUS  = 'A'"
                "  AND M.DATA_VENCIMENTO >='03/01/2013'  AND M.DATA_VENCIMENTO <='03/31/2013'"
                "  Order by M.DATA_VENCIMENTO";
    QCOMPARE(r2.TextoSQL(), esperado);

    // Groups open titles per due date, status and area, with correlated subselects for the cheque
    // and duplicata sums of the same group; it uses alias G instead of M.
    T_frmRelatorioTotalizacao tot;
    tot.DataInicial = QDate(2013, 3, 1);
    tot.DataFinal = QDate(2013, 3, 31);
    QCOMPARE(tot.TextoSQL(),
             QString("SELECT  G.DATA_VENCIMENTO, G.STATUS, G.AREA, SUM(G.SALDO) as SALDO, "
                     "  (SELECT SUM(G1.SALDO) FROM MOVIMENTO_GERAL G1 where G1.SUB_TIP_TITULO = 'C'        "
                     "AND G1.AREA = G.AREA AND G1.DATA_VENCIMENTO = G.DATA_VENCIMENTO AND G1.STATUS = G.STATUS)"
                     " As Cheque, "
                     "  (SELECT SUM(G1.SALDO) FROM MOVIMENTO_GERAL G1 where G1.SUB_TIP_TITULO in ('D','P') "
                     "AND G1.AREA = G.AREA AND G1.DATA_VENCIMENTO = G.DATA_VENCIMENTO AND G1.STATUS = G.STATUS)"
                     " As Duplicata"
                     " FROM MOVIMENTO_GERAL G                         "
                     "   WHERE 1 = 1  AND G.STATUS  = 'A'"
                     "  AND G.DATA_VENCIMENTO >='03/01/2013'  AND G.DATA_VENCIMENTO <='03/31/2013'"
                     "   Group By G.Data_Vencimento, G.STATUS, G.AREA "
                     "   Order By G.Data_Vencimento, G.STATUS, G.AREA "));
}

// The caption pairs combine situation, returned flag and search column independently of one
// another.
void TestRelatoriosTitulos::cabecalho_data()
{
    QTest::addColumn<int>("situacao");
    QTest::addColumn<bool>("devolvidos");
    QTest::addColumn<int>("pesquisarPor");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("pesquisa");

    QTest::newRow("abertos") << 0 << false << 0 << "Relatório de Titulos em aberto"
                             << "Pesquisa por Data de Vencimento";
    QTest::newRow("abertos devolvidos") << 0 << true << 3 << "Relatório de Titulos em aberto - Devolvidos"
                                        << "Pesquisa por Data de Devolução";
    QTest::newRow("liquidados") << 1 << false << 1 << "Relatório de Titulos em liquidados"
                                << "Pesquisa por Data de Pagamento";
    QTest::newRow("liquidados devolvidos") << 1 << true << 2 << "Relatório de Titulos em liquidados - Devolvidos"
                                           << "Pesquisa por Data de Entrada";
}

void TestRelatoriosTitulos::cabecalho()
{
    QFETCH(int, situacao);
    QFETCH(bool, devolvidos);
    QFETCH(int, pesquisarPor);
    QFETCH(QString, tipo);
    QFETCH(QString, pesquisa);

    Base base;
    T_frmRelatorioTitulosR r1;
    T_frmRelatorioTitulosR2 r2;
    for (TRelatorioTitulosBase *rel : std::initializer_list<TRelatorioTitulosBase *>{&r1, &r2}) {
        rel->Situacao = situacao;
        rel->Devolvidos = devolvidos;
        rel->PesquisarPor = pesquisarPor;
        periodo(*rel, QDate(2013, 3, 1), QDate(2013, 3, 31));
        // Pins the print time so the date caption can be compared; its format is day first with
        // seconds.
        rel->setPrintDateTime(QDateTime(QDate(2013, 4, 2), QTime(9, 30)));
        rel->MontarSQL();
        const ReportPage page = rel->render().pages.first();
        QCOMPARE(page.text("QRLabel1")->text(), QString("Ravaduz Odivozozi ri Dazudovar"));
        QCOMPARE(page.text("QRSysData1")->text(), QString("Pag.: 1"));
        QCOMPARE(page.text("QRSysData2")->text(), QString("02/04/2013 09:30:00"));
        QCOMPARE(page.text("lblTipoRelatorio")->text(), tipo);
        QCOMPARE(page.text("lblPesquisaPor")->text(), pesquisa);
        // Unlike the SQL, the period caption is written day first.
        QCOMPARE(page.text("lblPeriodo")->text(), QString("Período de 01/03/2013 á 31/03/2013"));
    }
}

// Sorting by due date, then assignor name, gives 5th: A1, B1; 10th: A2; 20th: B2, B3, so four
// groups, ALFA, BETA, ALFA, BETA, with counts 1, 1, 1 and 2.
void TestRelatoriosTitulos::agrupadoPorCedenteNaOrdemDoVencimento()
{
    Base base;
    base.titulo(titulo(2, "B1", QDate(2013, 3, 5), 300));
    base.titulo(titulo(1, "A1", QDate(2013, 3, 5), 100));
    base.titulo(titulo(1, "A2", QDate(2013, 3, 10), 200));
    // A title saved without a debtor is listed, counted and summed.
    Titulo semSacado = titulo(2, "B2", QDate(2013, 3, 20), 400);
    semSacado.sacado = 0;
    base.titulo(semSacado);
    Titulo parcial = titulo(2, "B3", QDate(2013, 3, 20), 1000);
    parcial.saldo = 250.5;
    base.titulo(parcial);
    // Out: settled, before and after the range.
    Titulo liquidado = titulo(1, "X1", QDate(2013, 3, 10), 999);
    liquidado.status = "L";
    base.titulo(liquidado);
    base.titulo(titulo(1, "X2", QDate(2013, 2, 28), 999));
    base.titulo(titulo(1, "X3", QDate(2013, 4, 1), 999));

    T_frmRelatorioTitulosR rel;
    periodo(rel, QDate(2013, 3, 1), QDate(2013, 3, 31));
    rel.MontarSQL();
    const ReportDocument doc = rel.render();

    // Due date, then assignor name: the same assignor opens a new group
    // whenever another one comes between.
    QCOMPARE(doc.textOf("QRDBText4"), (QStringList{"A1", "B1", "A2", "B2", "B3"}));
    QCOMPARE(doc.textOf("QRDBText1"),
             (QStringList{"ALFA COMERCIO LTDA", "BETA INDUSTRIA SA", "ALFA COMERCIO LTDA", "BETA INDUSTRIA SA"}));
    QCOMPARE(doc.textOf("QRExpr1"), (QStringList{"1", "1", "1", "2"}));
    // The last group's face value is 400 + 1000 = 1.400,00, while its balance sum below is 400 +
    // 250,50 = 650,50.
    QCOMPARE(doc.textOf("QRExpr2"), (QStringList{"100,00", "300,00", "200,00", "1.400,00"}));
    QCOMPARE(doc.textOf("QRExpr3"), (QStringList{"100,00", "300,00", "200,00", "650,50"}));
    QCOMPARE(doc.textOf("QRDBText5"),
             (QStringList{"05/03/2013", "05/03/2013", "10/03/2013", "20/03/2013", "20/03/2013"}));
    // The last row is B3, whose stored balance is the partial 250,50.
    QCOMPARE(doc.textOf("QRDBText7").last(), QString("250,50"));
    QCOMPARE(doc.textOf("lblSacado").first(), QString("JOSE DA SILVA"));
    // Row 3 is B2, whose debtor code 0 matches no debtor, so its name prints empty.
    QCOMPARE(doc.textOf("lblSacado").at(3), QString());
}

// D1 falls due in January but is returned in March, D2 is returned in February, and N1 falls due
// in March without being returned; only D1 has a return date in the range and is flagged "S".
void TestRelatoriosTitulos::devolvidosPelaDataDeDevolucao()
{
    Base base;
    Titulo devolvido = titulo(1, "D1", QDate(2013, 1, 10), 100);
    devolvido.devolvido = "S";
    devolvido.devolucao = QDate(2013, 3, 15);
    base.titulo(devolvido);
    // Returned outside the range, and due inside it without being returned.
    Titulo antes = devolvido;
    antes.numero = "D2";
    antes.devolucao = QDate(2013, 2, 15);
    base.titulo(antes);
    base.titulo(titulo(1, "N1", QDate(2013, 3, 15), 100));

    T_frmRelatorioTitulosR r1;
    T_frmRelatorioTitulosR2 r2;
    for (TRelatorioTitulosBase *rel : std::initializer_list<TRelatorioTitulosBase *>{&r1, &r2}) {
        rel->Devolvidos = true;
        rel->PesquisarPor = 3;
        periodo(*rel, QDate(2013, 3, 1), QDate(2013, 3, 31));
        rel->MontarSQL();
        QCOMPARE(rel->CDS->RecordCount(), 1);
        QCOMPARE(rel->CDS->FieldByName("NUM_TITULO")->AsString(), QString("D1"));
    }
    // In the first layout QRDBText9 prints the return date; in the second it prints the debtor's
    // CGC or CPF.
    QCOMPARE(r1.render().textOf("QRDBText9"), QStringList{"15/03/2013"});
}

void TestRelatoriosTitulos::segundoLayout_data()
{
    QTest::addColumn<int>("ordem");
    QTest::addColumn<QStringList>("numeros");

    // Within each assignor: by due date, or by nosso número (the order typed in).
    QTest::newRow("por vencimento") << 0 << QStringList{"A2", "A1", "B1"};
    // By due date the ALFA titles come A2 (5th) before A1 (20th); BETA's B1 comes after both in
    // either order.
    QTest::newRow("por nosso numero") << 1 << QStringList{"A1", "A2", "B1"};
}

void TestRelatoriosTitulos::segundoLayout()
{
    QFETCH(int, ordem);
    QFETCH(QStringList, numeros);

    Base base;
    Titulo a1 = titulo(1, "A1", QDate(2013, 3, 20), 1000.25);
    a1.praca = 1;
    a1.banco = "237";
    base.titulo(a1);
    Titulo b1 = titulo(2, "B1", QDate(2013, 3, 2), 500);
    b1.sacado = 2;
    base.titulo(b1);
    // Saved without a debtor: listed, counted and summed, no document.
    Titulo a2 = titulo(1, "A2", QDate(2013, 3, 5), 250);
    a2.sacado = 0;
    base.titulo(a2);

    // This layout groups by assignor alone, so every title of an assignor falls in one group
    // whatever its due date.
    T_frmRelatorioTitulosR2 rel;
    rel.Ordem = ordem;
    periodo(rel, QDate(2013, 3, 1), QDate(2013, 3, 31));
    rel.MontarSQL();
    const ReportDocument doc = rel.render();

    QCOMPARE(doc.textOf("QRDBText4"), numeros);
    // One group per assignor, whatever the due dates.
    QCOMPARE(doc.textOf("QRDBText1"), (QStringList{"ALFA COMERCIO LTDA", "BETA INDUSTRIA SA"}));
    QCOMPARE(doc.textOf("QRExpr1"), (QStringList{"2", "1"}));
    // ALFA sums A1 and A2, 1000,25 + 250 = 1.250,25.
    QCOMPARE(doc.textOf("QRExpr2"), (QStringList{"1.250,25", "500,00"}));
    // The count prints with two decimals, like the total.
    QCOMPARE(doc.textOf("lblQtGeral"), QStringList{"3,00"});
    // 1000,25 + 500 + 250 = 1.750,25 over all three titles.
    QCOMPARE(doc.textOf("lblTotalGeral"), QStringList{"1.750,25"});

    // Place (empty without one), bank and the debtor's CGC, else its CPF.
    const int a1Linha = int(numeros.indexOf("A1"));
    QCOMPARE(doc.textOf("lblPraca").at(a1Linha), QString("CAMPINAS"));
    QCOMPARE(doc.textOf("QRDBText8").at(a1Linha), QString("237"));
    // Debtor 1 has no CGC, so its CPF prints.
    QCOMPARE(doc.textOf("QRDBText9").at(a1Linha), QString("12345678901"));
    QCOMPARE(doc.textOf("lblPraca").at(numeros.indexOf("A2")), QString());
    QCOMPARE(doc.textOf("QRDBText9").at(numeros.indexOf("A2")), QString());
    QCOMPARE(doc.textOf("lblSacado").at(numeros.indexOf("A2")), QString());
    // The last row is B1, whose debtor 2 has only a CGC.
    QCOMPARE(doc.textOf("QRDBText9").last(), QString("11222333000181"));

    // A second printing of the same report counts from zero again.
    QCOMPARE(rel.render().textOf("lblQtGeral"), QStringList{"3,00"});
}

// In range and open: on the 5th, cheques C1 and C2 (100 + 50,50 = 150,50); on the 6th, duplicata
// D1 (700); on the 7th, C3 with a 400 balance. The settled C4 and the April C5 stay out. The
// running total adds only the cheque sums: 150,50, 150,50, 550,50.
void TestRelatoriosTitulos::totalizacao()
{
    Base base;
    base.titulo(titulo(1, "C1", QDate(2013, 3, 5), 100));
    base.titulo(titulo(2, "C2", QDate(2013, 3, 5), 50.5));
    Titulo duplicata = titulo(1, "D1", QDate(2013, 3, 6), 700);
    duplicata.tipo = "D";
    base.titulo(duplicata);
    Titulo parcial = titulo(1, "C3", QDate(2013, 3, 7), 1000);
    parcial.saldo = 400;
    base.titulo(parcial);
    // Out: settled, outside the range.
    Titulo liquidado = titulo(1, "C4", QDate(2013, 3, 7), 999);
    liquidado.status = "L";
    base.titulo(liquidado);
    base.titulo(titulo(1, "C5", QDate(2013, 4, 7), 999));

    T_frmRelatorioTotalizacao rel;
    rel.DataInicial = QDate(2013, 3, 1);
    rel.DataFinal = QDate(2013, 3, 31);
    rel.MontarSQL();
    const ReportDocument doc = rel.render();
    const ReportPage &page = doc.pages.first();

    QCOMPARE(page.text("lblTipoRelatorio")->text(), QString("Relatório de Totalizacao"));
    QCOMPARE(page.text("lblPesquisaPor")->text(), QString("Pesquisa por Data de Vencimento"));
    QCOMPARE(page.text("lblPeriodo")->text(), QString("Período de 01/03/2013 á 31/03/2013"));
    QCOMPARE(doc.textOf("QRDBText1"), (QStringList{"05/03/2013", "06/03/2013", "07/03/2013"}));
    // The day of the duplicata alone shows no cheque and keeps the total.
    QCOMPARE(doc.textOf("QRDBText2"), (QStringList{"150,50", "", "400,00"}));
    QCOMPARE(doc.textOf("lblAcumulado"), (QStringList{"150,50", "150,50", "550,50"}));
    // The summary's count and sum are not printed.
    QVERIFY(doc.textOf("QRLabel5").isEmpty());
    QVERIFY(doc.textOf("QRExpr2").isEmpty());

    // A second render ends on the same total, so the running sum restarts with each printing.
    QCOMPARE(rel.render().textOf("lblAcumulado").last(), QString("550,50"));
}

// Nine titles alternate assignors 1 and 2 and cycle debtors 1 to 3, with no place on even i. They
// fall due every three days from 2 to 26 March, each paid a day later, with values of 1234,56
// times (i + 1). Debtor 3 gets a 40-character name.
void TestRelatoriosTitulos::pdf()
{
    Base base;
    base.db.exec("INSERT INTO SACADOS (CODIGO, NOME, CPF) VALUES (3, "
                 "'MARIA APARECIDA DOS SANTOS FERREIRA DA S', '98765432100')");
    for (int i = 0; i < 9; ++i) {
        Titulo t = titulo(1 + i % 2, QString::number(5000 + i), QDate(2013, 3, 2 + 3 * i), 1234.56 * (i + 1));
        t.sacado = 1 + i % 3;
        t.praca = i % 2;
        t.banco = "341";
        t.pagamento = QDate(2013, 3, 3 + 3 * i);
        base.titulo(t);
    }

    // TITULOS_PDF keeps the files (its name, with "2" before the extension
    // for the second layout) for a look at the printed reports.
    QTemporaryDir dir;
    // When unset, the files go to the temporary directory and are removed with it.
    QString arquivo = qEnvironmentVariable("TITULOS_PDF");
    if (arquivo.isEmpty())
        arquivo = dir.filePath("titulos.pdf");
    T_frmRelatorioTitulosR r1;
    T_frmRelatorioTitulosR2 r2;
    for (TRelatorioTitulosBase *rel : std::initializer_list<TRelatorioTitulosBase *>{&r1, &r2}) {
        periodo(*rel, QDate(2013, 3, 1), QDate(2013, 3, 31));
        rel->MontarSQL();
        // The second layout's file gets "2" inserted before the ".pdf" extension.
        const QString nome = rel == &r1 ? arquivo : QString(arquivo).replace(".pdf", "2.pdf");
        rel->exportPdf(nome);
        QFile pdf(nome);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Only the PDF header is checked, not the pages.
        QVERIFY(pdf.readAll().startsWith("%PDF"));
    }
}

// A custom main instead of QTEST_MAIN, so the platform application object exists and carries its
// name before any test runs.
int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    app.setApplicationName("Factoring");
    TestRelatoriosTitulos test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_relatorios_titulos.moc"
