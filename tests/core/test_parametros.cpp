// The settings file beside the executable: its place, the keys and their
// defaults, exact switch values, the two keys the program writes, no caching.

#include "core/parametros.h"
#include "core/utils.h"
#include "platform/text/error.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// This registration lets a QTest data column carry a pointer to a Parametro.
Q_DECLARE_METATYPE(const Parametro *)

class TestParametros : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void arquivoNaPastaDoSistema();
    void pastaInexistenteLevantaErro();
    void padroesSemArquivo_data();
    void padroesSemArquivo();
    void chaveDocumentadaENoArquivoNovo_data() { padroesSemArquivo_data(); }
    void chaveDocumentadaENoArquivoNovo();
    void valoresLidosComoNoWindows_data();
    void valoresLidosComoNoWindows();
    void semSecaoInicioDadosVazios();
    void nadaGuardadoEntreLeituras();
    void gravaCriaArquivoESecao();
    void alternaFocoCheque_data();
    void alternaFocoCheque();
    void duasAlternanciasDeTipEntTitulos();

private:
    // Writing raw bytes lets each test control the section names, the CRLF line endings and the
    // quoting exactly.
    void escreve(const QByteArray &conteudo);
    QString arquivo() const { return m_dir->filePath("Brimtal.ini"); }
    // The temporary folder is rebuilt in init and removed in cleanup, so each test starts without
    // Brimtal.ini.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestParametros::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // DefineDiretorioSistema also makes this folder the current directory, as
    // arquivoNaPastaDoSistema checks.
    DefineDiretorioSistema(m_dir->path());
}

void TestParametros::cleanup()
{
    DefineDiretorioSistema(QString());
    // The current directory is moved away first, so the temporary folder being removed is no
    // longer the process's working directory.
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

void TestParametros::escreve(const QByteArray &conteudo)
{
    QFile f(arquivo());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

void TestParametros::arquivoNaPastaDoSistema()
{
    QCOMPARE(DiretorioSistema(), m_dir->path());
    // canonicalPath is used because the temporary path may pass through a symbolic link that
    // currentPath resolves.
    QCOMPARE(QDir::currentPath(), QDir(m_dir->path()).canonicalPath());
    QCOMPARE(ArquivoParametros(), m_dir->path() + "/Brimtal.ini");
    // A trailing slash is dropped from the stored folder.
    DefineDiretorioSistema(m_dir->path() + "/");
    QCOMPARE(DiretorioSistema(), m_dir->path());
    DefineDiretorioSistema(QString());
    // An empty folder falls back to the executable's folder.
    QCOMPARE(DiretorioSistema(), QCoreApplication::applicationDirPath());
}

void TestParametros::pastaInexistenteLevantaErro()
{
    DefineDiretorioSistema(m_dir->path() + "/nao-existe");
    // A missing folder raises an error for both reading and writing instead of returning the
    // default.
    QVERIFY_THROWS_EXCEPTION(platform::Error, LeParametro("cbSisCobranca", "N"));
    QVERIFY_THROWS_EXCEPTION(platform::Error, GravaParametro("FocoCheque", "S"));
}

void TestParametros::padroesSemArquivo_data()
{
    QTest::addColumn<const Parametro *>("parametro");
    QTest::addColumn<bool>("inicio");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("padrao");
    using namespace parametros;
    // Each row is named after its key and default, for example "TIP_ENT_TITULOS P".
    auto row = [](const Parametro &p, bool inicio, const char *chave, const char *padrao) {
        QTest::addRow("%s %s", chave, padrao) << &p << inicio << chave << padrao;
    };
    // The three keys with inicio set are read by LeInicio from the [Inicio] section. All the
    // others are read by LeParametro.
    row(Base_Dados, true, "Base_Dados", "");
    row(USER_NAME, true, "USER_NAME", "");
    row(PASSWORD, true, "PASSWORD", "");
    row(cbSisCobranca, false, "cbSisCobranca", "N");
    // Three Parametro entries share the key TIP_ENT_TITULOS but differ in their defaults: "P", ""
    // and "1".
    row(TIP_ENT_TITULOS, false, "TIP_ENT_TITULOS", "P");
    row(TIP_ENT_TITULOS_Relatorios, false, "TIP_ENT_TITULOS", "");
    row(TIP_ENT_TITULOS_Alterna, false, "TIP_ENT_TITULOS", "1");
    row(D0_Compensacao, false, "D0_Compensacao", "N");
    row(Forma_Calculo, false, "Forma_Calculo", "N");
    row(Prazo_Medio_Prorrata, false, "Prazo_Medio_Prorrata", "N");
    row(Prazo_Medio_Menor_30_Dias, false, "Prazo_Medio_Menor_30_Dias", "N");
    row(Cobranca_ISS, false, "Cobranca_ISS", "C");
    row(ISS_TOTAL, false, "ISS_TOTAL", "N");
    row(Proposta_Float, false, "Proposta_Float", "N");
    row(Aplicar_Fator_Proposta, false, "Aplicar_Fator_Proposta", "N");
    row(FocoCheque, false, "FocoCheque", "N");
    row(IMP_ADITIVO, false, "IMP_ADITIVO", "0");
    row(IMP_BORDERO1, false, "IMP_BORDERO1", "0");
    row(IMP_BORDERO2, false, "IMP_BORDERO2", "0");
    row(IMP_RECIBO, false, "IMP_RECIBO", "0");
    row(IMP_PROMOSSORIA, false, "IMP_PROMOSSORIA", "0");
    row(Nome_rel_cc, false, "Nome_rel_cc", "N");
    row(cbImpostos, false, "cbImpostos", "N");
    row(cb2viaProposta, false, "cb2viaProposta", "N");
    row(Despesas_Embutidas, false, "Despesas_Embutidas", "N");
    row(cbPrazoMedio, false, "cbPrazoMedio", "N");
    row(Mostrar_Ass_Proposta, false, "Mostrar_Ass_Proposta", "N");
    row(Zoom, false, "Zoom", "");
    row(Linhas, false, "Linhas", "");
    row(Envio, false, "Envio", "S");
    row(Metodo, false, "Metodo", "S");
    row(Gerenciador, false, "Gerenciador", "S");
    row(Porta, false, "Porta", "S");
    row(Impressora, false, "Impressora", "");
    row(Cidade, false, "Cidade", "São Paulo");
}

void TestParametros::padroesSemArquivo()
{
    QFETCH(const Parametro *, parametro);
    QFETCH(bool, inicio);
    QFETCH(QString, chave);
    QFETCH(QString, padrao);
    QCOMPARE(QString(parametro->chave), chave);
    // With no file present, every reader returns its own default.
    QCOMPARE(inicio ? LeInicio(*parametro) : LeParametro(*parametro), padrao);
    QVERIFY(!QFile::exists(arquivo())); // reading never creates the file
}

// Every key the program reads is named in the README's "Settings" (with
// the reader's default where it gives one) and written by the script that
// makes the file of a new installation.
void TestParametros::chaveDocumentadaENoArquivoNovo()
{
    QFETCH(bool, inicio);
    QFETCH(QString, chave);
    QFETCH(QString, padrao);
    QFile readme(QStringLiteral(FACTORING_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(readme.readAll());
    const qsizetype inicioSecao = texto.indexOf("\n## Settings\n");
    QVERIFY(inicioSecao >= 0);
    // If no later "## " heading exists, indexOf returns -1, the length turns negative, and mid
    // returns the rest of the README.
    const QString secao = texto.mid(inicioSecao, texto.indexOf("\n## ", inicioSecao + 1) - inicioSecao);
    // The lookarounds make the key match only as a whole word, not as part of a longer name.
    QVERIFY2(secao.contains(QRegularExpression("(?<!\\w)" + chave + "(?!\\w)")),
             qPrintable(chave + " is not in the README's Settings"));
    const QRegularExpression documentado('`' + chave + "` \\(default `([^`]*)`\\)");
    // TIP_ENT_TITULOS is exempt because its three readers use three different defaults, so one
    // documented default cannot match them all.
    if (const auto m = documentado.match(secao); m.hasMatch() && chave != "TIP_ENT_TITULOS")
        QCOMPARE(m.captured(1), padrao);

    QProcess script;
    // The script receives the settings file to create and the database path to put in it.
    script.start("bash", {QStringLiteral(FACTORING_SOURCE_DIR "/scripts/create-settings.sh"), arquivo(), "/dados/f.fdb"});
    QVERIFY(script.waitForFinished(60000));
    QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
    // The sentinel tells a missing key apart from one present with an empty value, such as
    // Base_Dados.
    const QString nenhum = QStringLiteral("<ausente>");
    const QString lido = inicio ? LeInicio(chave, nenhum) : LeParametro(chave, nenhum);
    QVERIFY2(lido != nenhum, qPrintable(chave + " is not in the created file"));
}

void TestParametros::valoresLidosComoNoWindows_data()
{
    QTest::addColumn<QByteArray>("linha");
    QTest::addColumn<bool>("modoCobranca");
    // Only an exact uppercase S turns the mode on. Surrounding blanks and a matching pair of
    // quotes are stripped, but lowercase s, an unpaired quote, "Sim" and an empty value are not
    // read as S.
    QTest::newRow("S") << QByteArray("cbSisCobranca=S") << true;
    QTest::newRow("s minusculo") << QByteArray("cbSisCobranca=s") << false;
    QTest::newRow("S com brancos") << QByteArray("cbSisCobranca = S ") << true;
    QTest::newRow("S entre aspas") << QByteArray("cbSisCobranca=\"S\"") << true;
    QTest::newRow("S entre apostrofos") << QByteArray("cbSisCobranca='S'") << true;
    QTest::newRow("aspa sem par") << QByteArray("cbSisCobranca=\"S") << false;
    QTest::newRow("Sim") << QByteArray("cbSisCobranca=Sim") << false;
    QTest::newRow("vazio") << QByteArray("cbSisCobranca=") << false;
}

void TestParametros::valoresLidosComoNoWindows()
{
    QFETCH(QByteArray, linha);
    QFETCH(bool, modoCobranca);
    // Each file is written with CRLF line endings, as a Windows editor saves it.
    escreve("[Parametros do Sistema]\r\n" + linha + "\r\n");
    QCOMPARE(LeParametro(parametros::cbSisCobranca) == QLatin1String("S"), modoCobranca);
}

void TestParametros::semSecaoInicioDadosVazios()
{
    // Keys placed in the wrong section are ignored, so LeInicio still returns its empty defaults.
    escreve("[Parametros do Sistema]\r\nBase_Dados=/outro.fdb\r\nUSER_NAME=x\r\n");
    QCOMPARE(LeInicio(parametros::Base_Dados), QString());
    QCOMPARE(LeInicio(parametros::USER_NAME), QString());
    QCOMPARE(LeInicio(parametros::PASSWORD), QString());
    escreve("[Inicio]\r\nBase_Dados=\"servidor:/dados/fomento.fdb\"\r\nUSER_NAME=OPERADOR\r\nPASSWORD=abc\r\n");
    QCOMPARE(LeInicio(parametros::Base_Dados), QString("servidor:/dados/fomento.fdb"));
    QCOMPARE(LeInicio("USER_NAME", "x"), QString("OPERADOR"));
    QCOMPARE(LeInicio(parametros::PASSWORD), QString("abc"));
    QCOMPARE(LeParametro("Base_Dados", "nenhum"), QString("nenhum")); // other section
}

void TestParametros::nadaGuardadoEntreLeituras()
{
    escreve("[Parametros do Sistema]\r\nD0_Compensacao=N\r\n");
    QCOMPARE(LeParametro(parametros::D0_Compensacao), QString("N"));
    escreve("[Parametros do Sistema]\r\nD0_Compensacao=S\r\n");
    QCOMPARE(LeParametro(parametros::D0_Compensacao), QString("S"));
    QFile::remove(arquivo());
    QCOMPARE(LeParametro(parametros::D0_Compensacao), QString("N"));
}

void TestParametros::gravaCriaArquivoESecao()
{
    // The first write creates both the file and the [Parametros do Sistema] section.
    GravaParametro("IMP_RECIBO", "1");
    QVERIFY(QFile::exists(arquivo()));
    QCOMPARE(LeParametro(parametros::IMP_RECIBO), QString("1"));

    // The file starts with only [Inicio]. Writing adds the other section without touching
    // Base_Dados, and a second write replaces the first value instead of adding a line.
    escreve("[Inicio]\r\nBase_Dados=/dados/f.fdb\r\n");
    GravaParametro("IMP_ADITIVO", "1");
    GravaParametro("IMP_ADITIVO", "0");
    QCOMPARE(LeParametro(parametros::IMP_ADITIVO), QString("0"));
    QCOMPARE(LeInicio(parametros::Base_Dados), QString("/dados/f.fdb"));
    QCOMPARE(LeInicio("IMP_ADITIVO", "ausente"), QString("ausente"));
}

void TestParametros::alternaFocoCheque_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QString>("gravado");
    // In these rows, a missing key or exact "N" is written back as "S", and any other value,
    // lowercase n included, is written as "N".
    QTest::newRow("ausente") << QByteArray() << "S";
    QTest::newRow("N") << QByteArray("[Parametros do Sistema]\r\nFocoCheque=N\r\n") << "S";
    QTest::newRow("S") << QByteArray("[Parametros do Sistema]\r\nFocoCheque=S\r\n") << "N";
    QTest::newRow("n minusculo") << QByteArray("[Parametros do Sistema]\r\nFocoCheque=n\r\n") << "N";
}

void TestParametros::alternaFocoCheque()
{
    QFETCH(QByteArray, conteudo);
    QFETCH(QString, gravado);
    if (!conteudo.isEmpty())
        escreve(conteudo);
    QCOMPARE(AlternaFocoCheque(), gravado);
    QCOMPARE(LeParametro("FocoCheque", "?"), gravado);
}

void TestParametros::duasAlternanciasDeTipEntTitulos()
{
    // The titles entry reads the key with "P", the toggle with "1": the first
    // toggle on a missing key writes "P" and changes nothing visible.
    QCOMPARE(LeParametro(parametros::TIP_ENT_TITULOS), QString("P"));
    // The toggle reads the missing key with default "1" and writes "P".
    QCOMPARE(AlternaTipoEntradaTitulos(), QString("P"));
    QCOMPARE(LeParametro(parametros::TIP_ENT_TITULOS), QString("P"));
    // The second toggle turns "P" into "1".
    QCOMPARE(AlternaTipoEntradaTitulos(), QString("1"));
    QCOMPARE(LeParametro("TIP_ENT_TITULOS", "?"), QString("1"));
    // The reports reader has an empty default but now finds "1" in the file, so it does not see
    // "P".
    QCOMPARE(LeParametro(parametros::TIP_ENT_TITULOS_Relatorios) == QLatin1String("P"), false);
}

QTEST_MAIN(TestParametros)
#include "test_parametros.moc"
