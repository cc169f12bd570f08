// The matrix-printer settings read from the settings file before a print.

#include "core/configura_impressora.h"
#include "core/parametros.h"
#include "core/utils.h"
#include "matrixprint/kolvane.h"
#include "platform/text/error.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Checks ConfiguraImpressora, which reads the "Parametros do Sistema" section of Brimtal.ini under
// the system directory and applies it to a TKolvane printer object. Each test writes the file
// through escreve with CRLF line ends, calls ConfiguraImpressora on a new object and checks what
// changed. Zoom and Linhas are parsed as integers. Four S/N keys switch preview, transliteration,
// spooler and port testing, and Impressora picks a model by its exact name. Lines per inch, font
// size and columns are set over whatever the object held, and other properties stay as they were.
// The last test runs the script that writes the settings for a new installation and reads its
// result.
class TestConfiguraImpressora : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void soZoomELinhas();
    void chavesLidas_data();
    void chavesLidas();
    void modeloPeloNome_data();
    void modeloPeloNome();
    void inteiroInvalido_data();
    void inteiroInvalido();
    void demaisPropriedadesIntactas();
    void arquivoDeUmaInstalacaoNova();

private:
    void escreve(const QByteArray &linhas);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConfiguraImpressora::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    DefineDiretorioSistema(m_dir->path());
}

void TestConfiguraImpressora::cleanup()
{
    DefineDiretorioSistema(QString());
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

// Overwrites the settings file with the section header followed by the given lines, so each test
// supplies only keys.
void TestConfiguraImpressora::escreve(const QByteArray &linhas)
{
    QFile f(m_dir->filePath("Brimtal.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Parametros do Sistema]\r\n" + linhas);
}

void TestConfiguraImpressora::soZoomELinhas()
{
    // Zoom 0 is taken as is. The lines per inch, font size and column count set beforehand are
    // overwritten with Seis, S10cpp and 80.
    escreve("Zoom=0\r\nLinhas=72\r\n");
    TKolvane kv;
    kv.TamanhoQteLPP = Oito;
    kv.FonteTamanhoPadrao = S17cpp;
    kv.TamanhoQteColunas = 50;
    ConfiguraImpressora(&kv);
    QCOMPARE(kv.OpcoesPreview.PreviewZoom, 0);
    QCOMPARE(kv.TamanhoQteLinhas, 72);
    // With the four S/N keys absent, the switches come out on, unlike an empty value, which
    // switches off as chavesLidas shows.
    QCOMPARE(kv.OpcoesPreview.Preview, true);
    QCOMPARE(kv.Acentuacao, Transliterate);
    QCOMPARE(kv.UsaGerenciadorImpr, true);
    QCOMPARE(kv.TestarPorta, true);
    QCOMPARE(kv.Impressora, Epson);
    QCOMPARE(kv.TamanhoQteLPP, Seis);
    QCOMPARE(kv.FonteTamanhoPadrao, S10cpp);
    QCOMPARE(kv.TamanhoQteColunas, 80);
}

void TestConfiguraImpressora::chavesLidas_data()
{
    QTest::addColumn<QByteArray>("linhas");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("translitera");
    QTest::addColumn<bool>("spooler");
    QTest::addColumn<bool>("testaPorta");
    QTest::newRow("tudo N") << QByteArray("Envio=N\r\nMetodo=N\r\nGerenciador=N\r\nPorta=N\r\n") << false << false
                            << false << false;
    QTest::newRow("tudo S") << QByteArray("Envio=S\r\nMetodo=S\r\nGerenciador=S\r\nPorta=S\r\n") << true << true
                            << true << true;
    // Only "S" switches on (blanks around it and quotes are no part of the value).
    QTest::newRow("minusculas") << QByteArray("Envio=s\r\nMetodo=Sim\r\nGerenciador=\r\nPorta=X\r\n") << false << false
                                << false << false;
    QTest::newRow("S entre brancos e aspas") << QByteArray("Envio= S \r\nMetodo=\"S\"\r\nGerenciador=N\r\nPorta='S'\r\n")
                                             << true << true << false << true;
}

void TestConfiguraImpressora::chavesLidas()
{
    QFETCH(QByteArray, linhas);
    escreve("Zoom=100\r\nLinhas=66\r\n" + linhas);
    TKolvane kv;
    ConfiguraImpressora(&kv);
    QTEST(kv.OpcoesPreview.Preview, "preview");
    QFETCH(bool, translitera);
    // Metodo drives Acentuacao: S gives Transliterate, and anything else gives SemAcento.
    QCOMPARE(kv.Acentuacao, translitera ? Transliterate : SemAcento);
    QTEST(kv.UsaGerenciadorImpr, "spooler");
    QTEST(kv.TestarPorta, "testaPorta");
}

void TestConfiguraImpressora::modeloPeloNome_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("antes");
    QTest::addColumn<int>("depois");
    // Each row starts from a model other than the expected one, so a match shows as a change. The
    // name must match the full text, accent included.
    QTest::newRow("epson") << "Linha Epson 9 e 24 agulhas/Jato/Laser" << int(HP) << int(Epson);
    QTest::newRow("rima") << "Rima / Emília" << int(Epson) << int(Rima);
    // The set-up dialog's spelling, without the accent, selects nothing.
    QTest::newRow("rima sem acento") << "Rima / Emilia" << int(Epson) << int(Epson);
    QTest::newRow("hp") << "Linha HP Deskjet/Laser" << int(Epson) << int(HP);
    QTest::newRow("grafico") << "Gráfico - Compatível com Windows" << int(Epson) << int(Grafico);
    QTest::newRow("personalizado") << "Modelo Personalizado - (Epson)" << int(Epson) << int(Personalizado);
    // An unknown name leaves the model as it was.
    QTest::newRow("outro") << "Matricial" << int(Rima) << int(Rima);
}

void TestConfiguraImpressora::modeloPeloNome()
{
    QFETCH(QString, valor);
    QFETCH(int, antes);
    escreve("Zoom=100\r\nLinhas=66\r\nImpressora=" + valor.toUtf8() + "\r\n");
    TKolvane kv;
    kv.Impressora = TModelo(antes);
    ConfiguraImpressora(&kv);
    QTEST(int(kv.Impressora), "depois");
}

void TestConfiguraImpressora::inteiroInvalido_data()
{
    QTest::addColumn<QByteArray>("linhas");
    QTest::addColumn<QString>("mensagem");
    // An absent integer key reads as empty text and raises the same message as non-numeric text,
    // quoting the value.
    QTest::newRow("sem Linhas") << QByteArray("Zoom=100\r\n") << "'' is not a valid integer value";
    QTest::newRow("sem Zoom") << QByteArray("Linhas=66\r\n") << "'' is not a valid integer value";
    QTest::newRow("Linhas texto") << QByteArray("Zoom=100\r\nLinhas=abc\r\n") << "'abc' is not a valid integer value";
}

void TestConfiguraImpressora::inteiroInvalido()
{
    QFETCH(QByteArray, linhas);
    QFETCH(QString, mensagem);
    escreve(linhas + "Envio=N\r\nImpressora=Linha HP Deskjet/Laser\r\n");
    TKolvane kv;
    kv.OpcoesPreview.Preview = true;
    try {
        ConfiguraImpressora(&kv);
        QFAIL("no error raised");
    } catch (const platform::Error &e) {
        QCOMPARE(e.message(), mensagem);
    }
    // The later settings were not applied.
    QCOMPARE(kv.OpcoesPreview.Preview, true);
    // Preview stays true against Envio=N, and the model stays Epson against the HP name, so
    // reading stops at the bad integer.
    QCOMPARE(kv.Impressora, Epson);
}

void TestConfiguraImpressora::demaisPropriedadesIntactas()
{
    // Properties that ConfiguraImpressora does not set, namely port, copies, last page, font
    // style, custom printer codes and preview caption, keep the values given before the call.
    escreve("Zoom=100\r\nLinhas=66\r\n");
    TKolvane kv;
    kv.PortaComunicacao = "LPT2";
    kv.NumerodeCopias = 3;
    kv.PaginaFinal = 7;
    kv.FonteEstiloPadrao = Snegrito;
    kv.ImpressoraPersonalizada.Negrito = "1 2";
    kv.OpcoesPreview.CaptionPreview = "X";
    ConfiguraImpressora(&kv);
    QCOMPARE(kv.PortaComunicacao, QString("LPT2"));
    QCOMPARE(kv.NumerodeCopias, 3);
    QCOMPARE(kv.PaginaFinal, 7);
    QCOMPARE(kv.FonteEstiloPadrao, int(Snegrito));
    QCOMPARE(kv.ImpressoraPersonalizada.Negrito, QString("1 2"));
    QCOMPARE(kv.OpcoesPreview.CaptionPreview, QString("X"));
}

// The settings file scripts/run.sh writes for a new installation prints
// at once: the matrix printer is set up and F6 prints the usual documents.
void TestConfiguraImpressora::arquivoDeUmaInstalacaoNova()
{
    QProcess script;
    // The script takes the settings file path and the database path as arguments, and
    // FACTORING_SOURCE_DIR locates it in the source tree.
    script.start("bash", {QStringLiteral(FACTORING_SOURCE_DIR "/scripts/create-settings.sh"),
                          m_dir->filePath("Brimtal.ini"), "/dados/factoring.fdb"});
    // Waits at most 60 seconds; on a non-zero exit the script's stderr becomes the failure text.
    QVERIFY(script.waitForFinished(60000));
    QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());

    TKolvane kv;
    ConfiguraImpressora(&kv);
    QCOMPARE(kv.OpcoesPreview.PreviewZoom, 100);
    QCOMPARE(kv.TamanhoQteLinhas, 66);
    QVERIFY(kv.OpcoesPreview.Preview);
    QCOMPARE(kv.Acentuacao, Transliterate);
    QVERIFY(kv.UsaGerenciadorImpr);
    QCOMPARE(kv.Impressora, Epson);

    // Besides the printer keys, the script writes start-up values, read with LeInicio, and system
    // parameters, read with LeParametro.
    QCOMPARE(LeInicio(parametros::Base_Dados), QString("/dados/factoring.fdb"));
    QCOMPARE(LeInicio(parametros::USER_NAME), QString("SYSDBA"));
    QCOMPARE(LeParametro(parametros::cbSisCobranca), QString("N"));
    QCOMPARE(LeParametro(parametros::TIP_ENT_TITULOS), QString("P"));
    QCOMPARE(LeParametro(parametros::Cidade), QString("São Paulo"));
    QStringList documentos;
    // Collects the print-flag keys whose value is "1". The expected list leaves out IMP_BORDERO2,
    // which the new file does not switch on.
    for (const Parametro *p : {&parametros::IMP_ADITIVO, &parametros::IMP_BORDERO1, &parametros::IMP_BORDERO2,
                               &parametros::IMP_RECIBO, &parametros::IMP_PROMOSSORIA})
        if (LeParametro(*p) == QLatin1String("1"))
            documentos << p->chave;
    QCOMPARE(documentos, (QStringList{"IMP_ADITIVO", "IMP_BORDERO1", "IMP_RECIBO", "IMP_PROMOSSORIA"}));
}

QTEST_MAIN(TestConfiguraImpressora)
#include "test_configura_impressora.moc"
