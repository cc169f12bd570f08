// The financial calculations: term in days over weekends and holidays, net
// value, ad valorem, IOF, additional IOF and ISS.

#include "core/calculos.h"
#include "core/utils.h"
#include "platform/text/error.h"
#include "testdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Datas = QList<QDate>;

// Each test function gets a fresh temporary system folder from init(). The data-driven tests pair
// a _data function that lists the rows with a body that fetches each row and compares one result.
class TestCalculos : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void calculaDias_data();
    void calculaDias();
    void feriadoComHoraNaoConta();
    void falhaDaConsultaDeFeriados();
    void calculaLiquido_data();
    void calculaLiquido();
    void calculaAdValorem_data();
    void calculaAdValorem();
    void formaCalculoNaoMudaNada();
    void impostos_data();
    void impostos();

private:
    void grava(const QByteArray &linhas);
    // init() recreates it for each function and row, so a Brimtal.ini written by grava never
    // carries over into the next case.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCalculos::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Settings such as D0_Compensacao and Forma_Calculo exist only when grava writes them here;
    // with no file, every setting is absent.
    DefineDiretorioSistema(m_dir->path());
}

void TestCalculos::cleanup()
{
    // Clears the connection and the folder before deleting the directory, so no later test uses a
    // database or a folder that is gone.
    DefineConexao(QSqlDatabase());
    DefineDiretorioSistema(QString());
    m_dir.reset();
}

void TestCalculos::grava(const QByteArray &linhas)
{
    // Truncate replaces the whole file each time; the section header comes first, ending in \r\n
    // like the lines given.
    QFile f(m_dir->filePath("Brimtal.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Parametros do Sistema]\r\n" + linhas);
}

void TestCalculos::calculaDias_data()
{
    QTest::addColumn<QDate>("entrada");
    QTest::addColumn<QDate>("vencimento");
    QTest::addColumn<int>("flutuacao");
    QTest::addColumn<Datas>("feriados");
    QTest::addColumn<QByteArray>("d0");
    QTest::addColumn<int>("dias");
    // Monday 4 to Friday 8 March is 4 days; one float day moves Friday to Monday 11, which gives
    // 7.
    const QDate seg(2013, 3, 4); // Monday 4 March 2013
    const Datas nenhum;
    QTest::newRow("sexta F0") << seg << QDate(2013, 3, 8) << 0 << nenhum << QByteArray() << 4;
    QTest::newRow("sexta F1 vai a segunda") << seg << QDate(2013, 3, 8) << 1 << nenhum << QByteArray() << 7;
    // A Saturday due date moves to Monday 11 even with no float days (7), and one float day takes
    // it on to Tuesday 12 (8).
    QTest::newRow("sabado F0 vai a segunda") << seg << QDate(2013, 3, 9) << 0 << nenhum << QByteArray() << 7;
    QTest::newRow("sabado F1 vai a terca") << seg << QDate(2013, 3, 9) << 1 << nenhum << QByteArray() << 8;
    QTest::newRow("domingo F0") << seg << QDate(2013, 3, 10) << 0 << nenhum << QByteArray() << 7;
    // With no float a holiday due date keeps its own day (2 days). With float days it first moves
    // to the next working day: in feriado segunda F4, Monday 11 moves to Tuesday 12, then four
    // working days end on Monday 18, 14 days after the 4th.
    QTest::newRow("feriado quarta F0") << seg << QDate(2013, 3, 6) << 0 << Datas{QDate(2013, 3, 6)}
                                       << QByteArray() << 2;
    QTest::newRow("feriado quinta F1") << seg << QDate(2013, 3, 7) << 1 << Datas{QDate(2013, 3, 7)}
                                       << QByteArray() << 7;
    QTest::newRow("feriado segunda F4") << seg << QDate(2013, 3, 11) << 4 << Datas{QDate(2013, 3, 11)}
                                        << QByteArray() << 14;
    QTest::newRow("feriado no sabado F0") << seg << QDate(2013, 3, 9) << 0 << Datas{QDate(2013, 3, 9)}
                                          << QByteArray() << 7;
    // Friday 8 plus one float day lands on Monday 11, a holiday, and so on Tuesday 12: 8 days.
    QTest::newRow("feriado na flutuacao") << seg << QDate(2013, 3, 8) << 1 << Datas{QDate(2013, 3, 11)}
                                          << QByteArray() << 8;
    QTest::newRow("feriado de outro dia") << seg << QDate(2013, 3, 6) << 0 << Datas{QDate(2013, 3, 5)}
                                          << QByteArray() << 2;
    // With D0_Compensacao=S, Saturday with two float days ends on Monday 11 (7 days). A lowercase
    // s gives 5, the bare count to Saturday, and N gives the same 7 as no setting.
    QTest::newRow("D0 S sabado F2") << seg << QDate(2013, 3, 9) << 2 << nenhum
                                    << QByteArray("D0_Compensacao=S") << 7;
    QTest::newRow("D0 s minusculo sem extensao") << seg << QDate(2013, 3, 9) << 0 << nenhum
                                                 << QByteArray("D0_Compensacao=s") << 5;
    QTest::newRow("D0 N explicito") << seg << QDate(2013, 3, 9) << 0 << nenhum << QByteArray("D0_Compensacao=N")
                                    << 7;
    // a float long enough to look at more than a month of days
    QTest::newRow("flutuacao longa, feriados no fim") << seg << QDate(2013, 3, 8) << 25
                                                     << Datas{QDate(2013, 3, 8), QDate(2013, 4, 10), QDate(2013, 4, 15)}
                                                     << QByteArray() << 44;
    // The count is not clamped: a due date two days before the entry gives -2.
    QTest::newRow("entrada depois do vencimento") << QDate(2013, 3, 10) << QDate(2013, 3, 8) << 0 << nenhum
                                                  << QByteArray() << -2;
}

void TestCalculos::calculaDias()
{
    QFETCH(QDate, entrada);
    QFETCH(QDate, vencimento);
    QFETCH(int, flutuacao);
    QFETCH(Datas, feriados);
    QFETCH(QByteArray, d0);
    QFETCH(int, dias);
    TestDb db;
    DefineConexao(db.connection());
    int codigo = 0;
    // Codes count up from 1, so each holiday row gets its own key, and dates go in as yyyy-MM-dd
    // text.
    for (const QDate &f : feriados)
        db.exec(QStringLiteral("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (%1, 'FERIADO', '%2')")
                    .arg(++codigo)
                    .arg(f.toString("yyyy-MM-dd")));
    // Only rows with a D0 value write Brimtal.ini; the others leave the folder without one.
    if (!d0.isEmpty())
        grava(d0 + "\r\n");
    QCOMPARE(CalculaDias(flutuacao, entrada, vencimento), dias);
}

void TestCalculos::feriadoComHoraNaoConta()
{
    TestDb db;
    DefineConexao(db.connection());
    db.exec("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (1, 'TARDE', '2013-03-06 12:00:00')");
    // Not a holiday: Wednesday 6 March with one float day ends on Thursday.
    QCOMPARE(CalculaDias(1, QDate(2013, 3, 4), QDate(2013, 3, 6)), 3);
}

void TestCalculos::falhaDaConsultaDeFeriados()
{
    TestDb db;
    DefineConexao(db.connection());
    db.exec("DROP TABLE FERIADOS");
    try {
        CalculaDias(0, QDate(2013, 3, 4), QDate(2013, 3, 8));
        QFAIL("no error raised");
    } catch (const platform::Error &e) {
        // The text ends with the unit and routine where the query failed, and only one routine is
        // named in it.
        QVERIFY2(e.message().endsWith("\nUnidade: UTIL\nRotina: SelectSQL"), qPrintable(e.message()));
        QCOMPARE(e.message().count("Rotina: "), 1);
    }
    // Without the extension the table is never read.
    grava("D0_Compensacao=S\r\n");
    QCOMPARE(CalculaDias(0, QDate(2013, 3, 4), QDate(2013, 3, 8)), 4);
}

void TestCalculos::calculaLiquido_data()
{
    QTest::addColumn<int>("dias");
    QTest::addColumn<QString>("modo");
    QTest::addColumn<double>("fator");
    QTest::addColumn<double>("valor");
    QTest::addColumn<double>("liquido");
    // Simple: 1000 - 45 * (3 / 100 * 1000 / 30) = 955. Compound 45: 30 for the first 30-day block
    // plus 15/30 of 3 % of 1030, which is 15.45, so 1000 - 45.45 = 954.55.
    QTest::newRow("simples 45") << 45 << "S" << 3.0 << 1000.0 << 955.0;
    QTest::newRow("composto 45") << 45 << "E" << 3.0 << 1000.0 << 954.55;
    QTest::newRow("composto 30") << 30 << "E" << 3.0 << 1000.0 << 970.0;
    QTest::newRow("composto 0") << 0 << "E" << 3.0 << 1000.0 << 1000.0;
    // Negative days leave the compound value as it is, but simple adds the discount back: 1000 + 5
    // = 1005.
    QTest::newRow("composto negativo") << -5 << "E" << 3.0 << 1000.0 << 1000.0;
    QTest::newRow("simples negativo") << -5 << "S" << 3.0 << 1000.0 << 1005.0;
    // At 2.5 % the blocks take 308.64, 316.36 and 324.27 from a growing value, and 10 days pro
    // rata on 13294.94 take 110.79, so 12345.67 - 1060.06 = 11285.61.
    QTest::newRow("composto 100 dias") << 100 << "E" << 2.5 << 12345.67 << 11285.61;
    // Even with nothing to discount, the compound form rounds the value to cents.
    QTest::newRow("composto arredonda valor") << 0 << "E" << 3.0 << 1000.005 << 1000.01;
    // A mode other than E is computed as simple.
    QTest::newRow("outro modo e simples") << 45 << "X" << 3.0 << 1000.0 << 955.0;
}

void TestCalculos::calculaLiquido()
{
    QFETCH(int, dias);
    QFETCH(QString, modo);
    QFETCH(double, fator);
    QFETCH(double, valor);
    QFETCH(double, liquido);
    QCOMPARE(CalculaLiquido(dias, modo, fator, valor), liquido);
}

void TestCalculos::calculaAdValorem_data()
{
    QTest::addColumn<bool>("composto");
    QTest::addColumn<double>("taxa");
    QTest::addColumn<double>("valor");
    QTest::addColumn<double>("prazo");
    QTest::addColumn<double>("resultado");
    QTest::newRow("30 dias fixo") << false << 1.0 << 10000.0 << 30.0 << 100.0;
    QTest::newRow("30.5 dias pro rata") << false << 1.0 << 10000.0 << 30.5 << 10000.0 / 100 * (1.0 * 30.5 / 30);
    QTest::newRow("45 dias") << false << 1.0 << 10000.0 << 45.0 << 150.0;
    // A zero term is still charged as one whole 30-day month, the same 100 as at 30 days.
    QTest::newRow("prazo 0") << false << 1.0 << 10000.0 << 0.0 << 100.0;
    // With the flag: the value plus the charge, compounded per 30-day block.
    QTest::newRow("composto 30 dias") << true << 2.0 << 1000.0 << 30.0 << 1020.0;
    QTest::newRow("composto 45 dias") << true << 1.0 << 10000.0 << 45.0 << 10150.5;
    // 1000 becomes 1020 and then 1040.4 over two blocks, plus 15 days at 1 % of that, 10.404,
    // which gives 1050.804 and rounds to 1050.8.
    QTest::newRow("composto 75 dias arredonda") << true << 2.0 << 1000.0 << 75.0 << 1050.8;
    QTest::newRow("composto 60 dias") << true << 2.0 << 1000.0 << 60.0 << 1040.4;
}

void TestCalculos::calculaAdValorem()
{
    QFETCH(bool, composto);
    QFETCH(double, taxa);
    QFETCH(double, valor);
    QFETCH(double, prazo);
    QFETCH(double, resultado);
    QCOMPARE(CalculaAdValorem(composto, taxa, valor, prazo), resultado);
}

void TestCalculos::formaCalculoNaoMudaNada()
{
    // Each Forma_Calculo value leaves both the simple and the compound results unchanged.
    for (const QByteArray &forma : {QByteArray("C"), QByteArray("A"), QByteArray("E"), QByteArray("S")}) {
        grava("Forma_Calculo=" + forma + "\r\n");
        QCOMPARE(CalculaAdValorem(false, 1.0, 10000.0, 45.0), 150.0);
        QCOMPARE(CalculaAdValorem(true, 1.0, 10000.0, 45.0), 10150.5);
    }
}

void TestCalculos::impostos_data()
{
    QTest::addColumn<double>("obtido");
    QTest::addColumn<double>("esperado");
    // Face total 10000, net total 9000, ad valorem 100, term 45 days.
    QTest::newRow("IOF F") << CalculaIOF("F", 0.0041, 9000, 10000, 100, 45) << 18.45;
    QTest::newRow("IOF N") << CalculaIOF("N", 0.0041, 9000, 10000, 100, 45) << 16.61;
    QTest::newRow("IOF S") << CalculaIOF("S", 0.0041, 9000, 10000, 100, 45) << 16.42;
    QTest::newRow("IOF outra base") << CalculaIOF("X", 0.0041, 9000, 10000, 100, 45) << 0.0;
    QTest::newRow("IOF adicional F") << CalculaIOFAdicional("F", 0.38, 9000, 10000, 100) << 38.0;
    QTest::newRow("IOF adicional N") << CalculaIOFAdicional("N", 0.38, 9000, 10000, 100) << 34.2;
    QTest::newRow("IOF adicional S") << CalculaIOFAdicional("S", 0.38, 9000, 10000, 100) << 33.82;
    // The base letter is case-sensitive: lowercase f matches no base and gives 0.
    QTest::newRow("IOF adicional outra base") << CalculaIOFAdicional("f", 0.38, 9000, 10000, 100) << 0.0;
    // F / 100 * r: 11.5 / 100 * 3 is just above 0.345, 11.5 * 3 / 100 just below.
    QTest::newRow("IOF adicional ordem") << CalculaIOFAdicional("F", 3, 0, 11.5, 0) << 0.35;
    // S charges the rate on all three amounts: (100 + 10 + 40) * 5 % = 7.5. N charges it on the
    // first amount only: 100 * 5 % = 5.
    QTest::newRow("ISS total") << CalculaISS("S", 5, 100, 10, 40) << 7.5;
    QTest::newRow("ISS ad valorem") << CalculaISS("N", 5, 100, 10, 40) << 5.0;
    QTest::newRow("ISS total arredonda") << CalculaISS("S", 2, 123.45, 6.78, 9.9) << 2.8;
    QTest::newRow("ISS ad valorem arredonda") << CalculaISS("N", 2, 123.45, 6.78, 9.9) << 2.47;
    // A / 100 * r gives 0.22 where (A + I + f) * r / 100 gives 0.23.
    QTest::newRow("ISS ordem ad valorem") << CalculaISS("N", 5, 4.5, 0, 0) << 0.22;
    QTest::newRow("ISS ordem total") << CalculaISS("S", 5, 4.5, 0, 0) << 0.23;
}

// The calls run in impostos_data when its rows are built, so this body only compares stored
// numbers.
void TestCalculos::impostos()
{
    QFETCH(double, obtido);
    QFETCH(double, esperado);
    QCOMPARE(obtido, esperado);
}

QTEST_MAIN(TestCalculos)
#include "test_calculos.moc"
