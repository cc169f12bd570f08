// Purchase totals: the sums, the value-weighted average term, the ad valorem
// forms around 30 days, the fees and the ISS switches.

#include "core/utils.h"
#include "entry/calcula_totais.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each row is face, net and days, as the totals read them: "tres" sums to 3500 face and 3385 net,
// a difference of 115.
QList<TituloTotais> linhas(const QString &nome)
{
    if (nome == QLatin1String("vazia"))
        return {};
    if (nome == QLatin1String("tres")) // average term 115000 / 3500 = 32,857...
        return {{1000, 955, 45}, {2000, 1940, 30}, {500, 490, 20}};
    if (nome == QLatin1String("trinta")) // exactly 30 days
        return {{1000, 990, 20}, {1000, 960, 40}};
    if (nome == QLatin1String("trinta_e_meio")) // 30,5 days
        return {{1000, 990, 20}, {1000, 960, 41}};
    // An unknown name aborts the run; the return after it is never reached.
    qFatal("no such fixture");
    return {};
}

// In order: ad valorem 1 %, ISS 5 %, IOF adicional 0,38 %, IOF 0,0082 % a day, a service fee of
// 2,50 and an operation fee of 10,00, as the expected rows bear out: 0,38 % of 3500 is 13,30.
const TaxasProposta taxasCompletas{1, 5, 0.38, 0.0082, 2.5, 10};
const TaxasProposta soAdValorem{1, 0, 0, 0, 0, 0};

ConfiguracaoTotais config(const char *prorrata, const char *cobrancaIss, const char *issTotal)
{
    ConfiguracaoTotais c;
    c.PrazoMedioProrrata = QLatin1String(prorrata);
    c.CobrancaIss = QLatin1String(cobrancaIss);
    c.IssTotal = QLatin1String(issTotal);
    return c;
}

} // namespace

class TestCalculaTotais : public QObject {
    Q_OBJECT

private slots:
    void totais_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("completas"); // all six rates, else ad valorem 1 % alone
        QTest::addColumn<bool>("porTitulo");
        QTest::addColumn<QString>("prorrata");
        QTest::addColumn<QString>("cobrancaIss");
        QTest::addColumn<QString>("issTotal");
        // face, compra, diferencial, prazo, advalorem, iof ad, iof, serviço, iss, líquido final, quantidade
        QTest::addColumn<QStringList>("esperado");

        QTest::newRow("empty list, fee once") << "vazia" << true << false << "N" << "C" << "N"
            << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "2,50", "0,00", "0,00", "0"};
        // With no titles the service fee is still charged once, yet the final net stays 0,00; with
        // ISS_TOTAL "S" the ISS of 0,63 is 5 % of the 12,50 in fees.
        QTest::newRow("empty list, ISS on the fees") << "vazia" << true << false << "N" << "C" << "S"
            << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "2,50", "0,63", "0,00", "0"};
        // Traced: ad valorem 3500 × 1 % × 32,857 / 30 = 38,33; IOF 3500 × 0,0082 % × 32,857 =
        // 9,43; ISS 5 % of 38,33 = 1,92; fees 3 × 2,50 = 7,50; final 3385 − 38,33 − 13,30 − 9,43 −
        // 7,50 − 10,00 − 1,92 = 3304,52.
        QTest::newRow("three titles, fee per title") << "tres" << true << true << "N" << "C" << "N"
            << QStringList{"3.500,00", "3.385,00", "115,00", "32,86", "38,33", "13,30", "9,43", "7,50", "1,92",
                           "3.304,52", "3"};
        // A single service fee of 2,50 instead of 7,50 raises the final net by exactly 5,00.
        QTest::newRow("three titles, fee once") << "tres" << true << false << "N" << "C" << "N"
            << QStringList{"3.500,00", "3.385,00", "115,00", "32,86", "38,33", "13,30", "9,43", "2,50", "1,92",
                           "3.309,52", "3"};
        QTest::newRow("ISS_TOTAL S") << "tres" << true << true << "N" << "C" << "S"
            << QStringList{"3.500,00", "3.385,00", "115,00", "32,86", "38,33", "13,30", "9,43", "7,50", "3,46",
                           "3.302,98", "3"};
        // "N" zeroes the ISS even with ISS_TOTAL "S", and the final net gains the 1,92.
        QTest::newRow("Cobranca_ISS N") << "tres" << true << true << "N" << "N" << "S"
            << QStringList{"3.500,00", "3.385,00", "115,00", "32,86", "38,33", "13,30", "9,43", "7,50", "0,00",
                           "3.306,44", "3"};
        QTest::newRow("Cobranca_ISS other than N charges") << "tres" << true << true << "N" << "X" << "N"
            << QStringList{"3.500,00", "3.385,00", "115,00", "32,86", "38,33", "13,30", "9,43", "7,50", "1,92",
                           "3.304,52", "3"};
        // Compound ad valorem: 3500 + 35 + 35,35 / 30 x 2,857 = 3538,37, less the face.
        QTest::newRow("prorrata over 30 days") << "tres" << true << true << "S" << "C" << "N"
            << QStringList{"3.500,00", "3.385,00", "115,00", "32,86", "38,37", "13,30", "9,43", "7,50", "1,92",
                           "3.304,48", "3"};
        // A 30-day average charges the flat 1 % of 2000 = 20,00 with either prorrata value, so the
        // final net is 1950 − 20 = 1930.
        QTest::newRow("exactly 30 days is flat") << "trinta" << false << false << "N" << "C" << "N"
            << QStringList{"2.000,00", "1.950,00", "50,00", "30,00", "20,00", "0,00", "0,00", "0,00", "0,00",
                           "1.930,00", "2"};
        QTest::newRow("exactly 30 days is flat with prorrata") << "trinta" << false << false << "S" << "C" << "N"
            << QStringList{"2.000,00", "1.950,00", "50,00", "30,00", "20,00", "0,00", "0,00", "0,00", "0,00",
                           "1.930,00", "2"};
        // Flat pro rata: 20,00 × 30,5 / 30 = 20,33.
        QTest::newRow("30,5 days is pro rata") << "trinta_e_meio" << false << false << "N" << "C" << "N"
            << QStringList{"2.000,00", "1.950,00", "50,00", "30,50", "20,33", "0,00", "0,00", "0,00", "0,00",
                           "1.929,67", "2"};
        // Compound: 2000 + 20 + 20,20 / 30 × 0,5 ≈ 2020,337, so 20,34 over the face.
        QTest::newRow("30,5 days compound with prorrata") << "trinta_e_meio" << false << false << "S" << "C" << "N"
            << QStringList{"2.000,00", "1.950,00", "50,00", "30,50", "20,34", "0,00", "0,00", "0,00", "0,00",
                           "1.929,66", "2"};
    }

    void totais()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, completas);
        QFETCH(bool, porTitulo);
        QFETCH(QString, prorrata);
        QFETCH(QString, cobrancaIss);
        QFETCH(QString, issTotal);
        QFETCH(QStringList, esperado);

        // The expected strings are FormataTotal's output, so rounding and the thousands separator
        // are part of every check.
        const TotaisProposta t =
            CalculaTotais(linhas(fixture), completas ? taxasCompletas : soAdValorem, porTitulo,
                          config(prorrata.toLatin1(), cobrancaIss.toLatin1(), issTotal.toLatin1()));
        const QStringList obtido{FormataTotal(t.Face),         FormataTotal(t.Liquido),   FormataTotal(t.Diferencial),
                                 FormataTotal(t.PrazoMedio),   FormataTotal(t.AdValorem), FormataTotal(t.IOFAdicional),
                                 FormataTotal(t.IOF),          FormataTotal(t.TarifaServico), FormataTotal(t.ISS),
                                 FormataTotal(t.LiquidoFinal), QString::number(t.N)};
        QCOMPARE(obtido, esperado);
        // The operation fee is checked apart from the list: 10,00 with all rates, 0 with ad
        // valorem alone.
        QCOMPARE(t.TarifaOperacao, completas ? 10.0 : 0.0);
    }

    // The collection-mode case: with both switches "S" a term of 30 days or
    // less takes the compound form too, which for such a term is the flat
    // charge plus the face, so the charge is unchanged.
    void prazoMenor30CompostoNaCobranca()
    {
        ConfiguracaoTotais c = config("S", "C", "N");
        c.PrazoMedioMenor30Dias = QStringLiteral("S");
        // One title of 20 days: the charge is the full 1 % of 1000 = 10,00, not the pro rata 6,67.
        const TotaisProposta t = CalculaTotais({{1000, 990, 20}}, soAdValorem, false, c);
        QCOMPARE(FormataTotal(t.AdValorem), QStringLiteral("10,00"));
    }

    // The settings are read from the file at each run, with their defaults.
    void configuracaoLidaACadaVez()
    {
        // A new temporary directory holds no settings file yet, so the first read shows the
        // defaults.
        QTemporaryDir dir;
        DefineDiretorioSistema(dir.path());
        ConfiguracaoTotais c = ConfiguracaoTotais::LeCompra();
        QCOMPARE(c.PrazoMedioProrrata, QStringLiteral("N"));
        QCOMPARE(c.CobrancaIss, QStringLiteral("C"));
        QCOMPARE(c.IssTotal, QStringLiteral("N"));
        GravaParametro(QStringLiteral("Prazo_Medio_Prorrata"), QStringLiteral("S"));
        GravaParametro(QStringLiteral("Cobranca_ISS"), QStringLiteral("N"));
        GravaParametro(QStringLiteral("ISS_TOTAL"), QStringLiteral("S"));
        GravaParametro(QStringLiteral("Prazo_Medio_Menor_30_Dias"), QStringLiteral("S"));
        c = ConfiguracaoTotais::LeCompra();
        QCOMPARE(c.PrazoMedioProrrata, QStringLiteral("S"));
        QCOMPARE(c.CobrancaIss, QStringLiteral("N"));
        QCOMPARE(c.IssTotal, QStringLiteral("S"));
        QCOMPARE(c.PrazoMedioMenor30Dias, QStringLiteral("N")); // not a purchase setting
        // Clears the directory set above before `dir` removes its folder.
        DefineDiretorioSistema(QString());
    }
};

QTEST_GUILESS_MAIN(TestCalculaTotais)
#include "test_calcula_totais.moc"
