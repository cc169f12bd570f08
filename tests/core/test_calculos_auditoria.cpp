// Money to the cent: the cases where the rounding to cents, the order of the
// products and the 30-day blocks decide the last cent, worked out by hand in
// exact decimal arithmetic; and the day count across the turn of the year,
// leap years and holidays in the float days.

#include "core/calcula_totais.h"
#include "core/calculos.h"
#include "core/utils.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <QTest>

using Datas = QList<QDate>;

class TestCalculosAuditoria : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void arredondamento_data();
    void arredondamento();
    void centavoDecidido_data();
    void centavoDecidido();
    void compraComJurosCompostos();
    void prazoEnormeTermina();
    void calculaDias_data();
    void calculaDias();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCalculosAuditoria::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    DefineDiretorioSistema(m_dir->path());
}

void TestCalculosAuditoria::cleanup()
{
    DefineConexao(QSqlDatabase());
    DefineDiretorioSistema(QString());
    m_dir.reset();
}

void TestCalculosAuditoria::arredondamento_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<double>("centavos");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("sql");
    // The double nearest 2.675 lies below the half cent, and so do those of
    // 1.015 and 9999999.995 when read to 18 significant digits.
    QTest::newRow("2,675 abaixo do meio") << 2.675 << 2.67 << "2,67" << "2.67";
    QTest::newRow("1,015 abaixo do meio") << 1.015 << 1.01 << "1,01" << "1.01";
    QTest::newRow("-1,015 abaixo do meio") << -1.015 << -1.01 << "-1,01" << "-1.01";
    QTest::newRow("9.999.999,995") << 9999999.995 << 9999999.99 << "9.999.999,99" << "9999999.99";
    QTest::newRow("-9.999.999,995") << -9999999.995 << -9999999.99 << "-9.999.999,99" << "-9999999.99";
    // 1000000.005 is stored as 1000000.00499999999883...: its 18 significant
    // digits round up to the half, which then goes away from zero.
    QTest::newRow("1.000.000,005 sobe") << 1000000.005 << 1000000.01 << "1.000.000,01" << "1000000.01";
    QTest::newRow("maior valor") << 9999999.99 << 9999999.99 << "9.999.999,99" << "9999999.99";
    QTest::newRow("quase zero negativo") << -0.004 << 0.0 << "0,00" << "0";
    QTest::newRow("meio centavo exato") << 0.375 << 0.38 << "0,38" << "0.38";
    QTest::newRow("meio centavo exato negativo") << -0.375 << -0.38 << "-0,38" << "-0.38";
}

void TestCalculosAuditoria::arredondamento()
{
    QFETCH(double, valor);
    QFETCH(double, centavos);
    QFETCH(QString, texto);
    QCOMPARE(round2(valor), centavos);
    QCOMPARE(FloatToStrF(valor, TFloatFormat::ffNumber, 18, 2), texto);
    QFETCH(QString, sql);
    QCOMPARE(ValorSQL(round2(valor)), sql);
}

void TestCalculosAuditoria::centavoDecidido_data()
{
    QTest::addColumn<double>("obtido");
    QTest::addColumn<double>("esperado");
    // Each of these lands on a half cent in exact arithmetic; the products
    // in the order of the formula keep it there, another order does not.
    // IOF: 53700 / 100 * 0.0041 * 50 = 110.085; 53700 * 0.0041 * 50 / 100
    // falls below it (110.08).
    QTest::newRow("IOF face 53.700 50 dias") << CalculaIOF("F", 0.0041, 0, 53700, 0, 50) << 110.09;
    // Pro rata ad valorem v / 100 * (r * t / 30): 2.781 * 5 = 13.905;
    // v * r * t / 3000 gives 13.90.
    QTest::newRow("ad valorem pro rata 120 dias") << round2(CalculaAdValorem(false, 1.25, 278.1, 120)) << 13.91;
    // 964.41 * (1.72 * 125 / 30) = 6911.605; v / 100 * r * t / 30 gives 6911.60.
    QTest::newRow("ad valorem pro rata 125 dias") << round2(CalculaAdValorem(false, 1.72, 96441, 125)) << 6911.61;
    // Simple net value (stored rounded): Vf - D * (T / 100 * Vf / 30).
    QTest::newRow("liquido simples 152 dias") << round2(CalculaLiquido(152, "S", 2.9, 318.75)) << 271.92;
    QTest::newRow("liquido simples 40 dias") << round2(CalculaLiquido(40, "S", 7.5, 367.85)) << 331.06;
    // Compound ad valorem: 152 + 3.80 + 3.895 = 159.695 kept as a running
    // total rounds to 159.70; adding the interest to the value only at the
    // end gives 159.69.
    QTest::newRow("ad valorem composto total corrente") << CalculaAdValorem(true, 2.5, 152, 60) << 159.7;

    // The 30-day blocks at the largest amount: the block of exactly 30 days
    // is whole, 31 days add one day pro rata of the second block.
    const double v = 9999999.99;
    QTest::newRow("E 29 dias") << CalculaLiquido(29, "E", 3.5, v) << 9661666.66;
    QTest::newRow("E 30 dias") << CalculaLiquido(30, "E", 3.5, v) << 9649999.99;
    QTest::newRow("E 31 dias") << CalculaLiquido(31, "E", 3.5, v) << 9637924.99;
    QTest::newRow("E 60 dias") << CalculaLiquido(60, "E", 3.5, v) << 9287749.99;
    QTest::newRow("E 61 dias") << CalculaLiquido(61, "E", 3.5, v) << 9275252.37;
    QTest::newRow("E 366 dias") << CalculaLiquido(366, "E", 3.5, v) << 4783538.62;
    QTest::newRow("S 31 dias") << round2(CalculaLiquido(31, "S", 3.5, v)) << 9638333.32;
    // Compound ad valorem: 30 days is the flat form plus the value, not
    // rounded; from 30.01 days the blocks, rounded.
    QTest::newRow("AV composto 30 dias") << CalculaAdValorem(true, 1.5, v, 30) << v / 100 * 1.5 + v;
    QTest::newRow("AV composto 30,01 dias") << CalculaAdValorem(true, 1.5, v, 30.01) << 10150050.74;
    QTest::newRow("AV composto 31 dias") << CalculaAdValorem(true, 1.5, v, 31) << 10155074.99;
    QTest::newRow("AV composto 45,5 dias") << CalculaAdValorem(true, 1.5, v, 45.5) << 10228662.49;
    QTest::newRow("AV simples 31 dias") << round2(CalculaAdValorem(false, 1.5, v, 31)) << 155000.0;
    // Nothing to discount: zero days, a zero factor, a zero value.
    QTest::newRow("E fator zero") << CalculaLiquido(90, "E", 0, 1234.56) << 1234.56;
    QTest::newRow("E valor zero") << CalculaLiquido(90, "E", 3, 0) << 0.0;
    QTest::newRow("AV composto taxa zero") << CalculaAdValorem(true, 0, 1234.56, 90) << 1234.56;
}

void TestCalculosAuditoria::centavoDecidido()
{
    QFETCH(double, obtido);
    QFETCH(double, esperado);
    QCOMPARE(obtido, esperado);
}

void TestCalculosAuditoria::compraComJurosCompostos()
{
    // Three titles: 1.000,00 for 45 days, 2.500,50 for 60 days and
    // 333,33 for 15 days, factor 3 compounded. Average term
    // (45000 + 150030 + 4999.95) / 3833.83 = 52.17...; ad valorem 1 %
    // compounded per 30 days under "Prazo_Medio_Prorrata" "S".
    const QList<TituloTotais> titulos{{1000.0, CalculaLiquido(45, "E", 3, 1000.0), 45},
                                      {2500.5, CalculaLiquido(60, "E", 3, 2500.5), 60},
                                      {333.33, CalculaLiquido(15, "E", 3, 333.33), 15}};
    QCOMPARE(titulos.at(0).Liquido, 954.55);
    QCOMPARE(titulos.at(1).Liquido, 2348.22);
    QCOMPARE(titulos.at(2).Liquido, 328.33);
    TaxasProposta taxas;
    taxas.AdValorem = 1;
    taxas.Iss = 5;
    taxas.IofAdicional = 0.38;
    taxas.Iof = 0.0041;
    taxas.Servico = 2.35;
    taxas.Operacao = 12.5;
    ConfiguracaoTotais configuracao;
    configuracao.PrazoMedioProrrata = QStringLiteral("S");
    configuracao.IssTotal = QStringLiteral("S");
    const TotaisProposta t = CalculaTotais(titulos, taxas, true, configuracao);
    QCOMPARE(FormataTotal(t.Face), QStringLiteral("3.833,83"));
    QCOMPARE(FormataTotal(t.Liquido), QStringLiteral("3.631,10"));
    QCOMPARE(FormataTotal(t.PrazoMedio), QStringLiteral("52,17"));
    QCOMPARE(FormataTotal(t.AdValorem), QStringLiteral("66,96"));
    QCOMPARE(FormataTotal(t.IOFAdicional), QStringLiteral("14,57"));
    QCOMPARE(FormataTotal(t.IOF), QStringLiteral("8,20"));
    QCOMPARE(FormataTotal(t.TarifaServico), QStringLiteral("7,05"));
    QCOMPARE(FormataTotal(t.ISS), QStringLiteral("5,05"));
    QCOMPARE(FormataTotal(t.Diferencial), QStringLiteral("202,73"));
    QCOMPARE(FormataTotal(t.LiquidoFinal), QStringLiteral("3.516,77"));
}

void TestCalculosAuditoria::prazoEnormeTermina()
{
    // Titles of opposite signs whose face total is nearly zero blow the
    // average term up to some 10^17 days; counting it down by 30 no longer
    // changes it. The compound ad valorem must still come back.
    const QList<TituloTotais> titulos{{0.1, 0.1, 100}, {0.2, 0.2, 100}, {-0.3, -0.3, 10}};
    ConfiguracaoTotais configuracao;
    configuracao.PrazoMedioProrrata = QStringLiteral("S");
    const TotaisProposta t = CalculaTotais(titulos, TaxasProposta(), false, configuracao);
    QVERIFY(t.PrazoMedio > 1e17);
    QCOMPARE(t.AdValorem, 0.0);
    // With a rate the charge overflows: a failure, not a frozen window.
    QVERIFY_THROWS_EXCEPTION(platform::Error, CalculaAdValorem(true, 1, 100, 1e18));
}

void TestCalculosAuditoria::calculaDias_data()
{
    QTest::addColumn<QDate>("entrada");
    QTest::addColumn<QDate>("vencimento");
    QTest::addColumn<int>("flutuacao");
    QTest::addColumn<Datas>("feriados");
    QTest::addColumn<int>("dias");
    const Datas nenhum;
    // Friday 20 December 2013 to Tuesday 31 December, two float days over
    // New Year's Day: Thursday 2 and Friday 3 January.
    QTest::newRow("virada do ano") << QDate(2013, 12, 20) << QDate(2013, 12, 31) << 2
                                   << Datas{QDate(2014, 1, 1)} << 14;
    // Christmas Day inside the float day: Tuesday 24 -> Thursday 26.
    QTest::newRow("natal na flutuacao") << QDate(2013, 12, 20) << QDate(2013, 12, 24) << 1
                                        << Datas{QDate(2013, 12, 25)} << 6;
    QTest::newRow("fevereiro bissexto") << QDate(2012, 2, 27) << QDate(2012, 3, 1) << 0 << nenhum << 3;
    QTest::newRow("fevereiro comum") << QDate(2013, 2, 27) << QDate(2013, 3, 1) << 0 << nenhum << 2;
    QTest::newRow("29 de fevereiro a 1 ano") << QDate(2012, 2, 29) << QDate(2013, 2, 28) << 0 << nenhum << 365;
    // A holiday on Friday with one float day: the term reaches Tuesday.
    QTest::newRow("feriado sexta F1") << QDate(2013, 3, 4) << QDate(2013, 3, 8) << 1 << Datas{QDate(2013, 3, 8)}
                                      << 8;
    // A Saturday due date followed by two holidays, two float days: the
    // title clears on Wednesday 13 and the term reaches Friday 15.
    QTest::newRow("sabado e dois feriados F2")
        << QDate(2013, 3, 4) << QDate(2013, 3, 9) << 2 << Datas{QDate(2013, 3, 11), QDate(2013, 3, 12)} << 11;
}

void TestCalculosAuditoria::calculaDias()
{
    QFETCH(QDate, entrada);
    QFETCH(QDate, vencimento);
    QFETCH(int, flutuacao);
    QFETCH(Datas, feriados);
    QFETCH(int, dias);
    TestDb db;
    DefineConexao(db.connection());
    int codigo = 0;
    for (const QDate &f : feriados)
        db.exec(QStringLiteral("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (%1, 'FERIADO', '%2')")
                    .arg(++codigo)
                    .arg(f.toString("yyyy-MM-dd")));
    QCOMPARE(CalculaDias(flutuacao, entrada, vencimento), dias);
}

QTEST_MAIN(TestCalculosAuditoria)
#include "test_calculos_auditoria.moc"
