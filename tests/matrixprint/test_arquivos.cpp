// Files of the matrix-printer engine: the saved report (.KVR) written and
// read back, the printer stream (.PRN) and the plain text (.TXT).

#include "sistema_falso.h"

#include "matrixprint/kolvane.h"
#include "platform/ui/scripted_dialogs.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Expected bytes for the printer stream are built from these pieces. Cabecalho is the opening
// sequence of every stream in these tests, Salto follows each page and Inicializar closes the
// stream.
const QByteArray Reset = Bytes({27, 80, 18, 20, 27, 53, 27, 70, 27, 45, 48});
const QByteArray Normal10 = Bytes({18, 27, 80});
const QByteArray Cabecalho = Bytes({27, 50}) + Bytes({27, 67, 66}) + Reset + Normal10;
const QByteArray Salto = Bytes({12});
const QByteArray Inicializar = Bytes({27, 64});
// These are the first two lines every saved report must carry. Changing even one character makes
// loading refuse the file (see assinaturaInvalida).
const QByteArray Assinatura = "<< KOLVANE - RELATORIO GRAVADO >>";
const QByteArray Aviso = "<< ESTE  ARQUIVO N\xC3O DEVE SER EDITADO >>";

// Puts a CRLF after each line, the last one included, which matches how the engine writes its
// files. For example, {"a", "b"} gives "a\r\nb\r\n", and an empty list gives an empty array.
QByteArray linhas(const QList<QByteArray> &lista)
{
    QByteArray r;
    for (const QByteArray &l : lista)
        r += l + "\r\n";
    return r;
}

} // namespace

// Each slot runs with a fresh temporary directory and a fresh fake printing system, so file names
// can repeat across tests without clashing.
class TestArquivos : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void salvaKVR();
    void carregaKVRDeVolta();
    void assinaturaInvalida();
    void controleDiferente();
    void itemDanificado_data();
    void itemDanificado();
    void itemDeCodigosNaImpressao();
    void nomeTrocadoOuVazio();
    void erroDeAbertura();

    void txtPaginas_data();
    void txtPaginas();
    void txtSobreposicaoBoxEAcentos();

    void prnTodasAsPaginasUmaCopia();
    void prnPeloSpooler();
    void prnGraficoRecusado();

private:
    QString arquivo(const QString &nome) const { return m_dir->filePath(nome); }
    void escreve(const QString &nome, const QByteArray &conteudo);
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SistemaFalso> m_sistema;
};

void TestArquivos::init()
{
    // Creating the fake registers it as the engine's printing system, so nothing in a test reaches
    // a real printer or spooler.
    EncerraRelatorio();
    m_dir = std::make_unique<QTemporaryDir>();
    m_sistema = std::make_unique<SistemaFalso>();
}

void TestArquivos::cleanup()
{
    // The report is ended while the fake is still registered. Destroying the fake then unregisters
    // it, and dropping the directory removes every file the test wrote.
    EncerraRelatorio();
    m_sistema.reset();
    m_dir.reset();
}

void TestArquivos::escreve(const QString &nome, const QByteArray &conteudo)
{
    QFile f(arquivo(nome));
    // A failed open stops only this helper; the test library still marks the calling test as
    // failed.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

void TestArquivos::salvaKVR()
{
    // The saved file has a header (signature, warning, item count, title, lines, columns, line
    // spacing, font size, style letters) followed by one item per line: a 4-digit page, 3-digit
    // line, 3-digit column and 3-digit attribute, then a type letter and the content.
    TKolvane kv;
    kv.TitulodoRelatorio = "Proposta Ação";
    kv.TamanhoQteLPP = Oito;
    kv.FonteTamanhoPadrao = S12cpp;
    kv.FonteEstiloPadrao = Snegrito | Ssublinhado;
    QList<int> antesDaPagina;
    kv.OnBeforeNewPage = [&](TKolvane *, int p) { antesDaPagina << p; };
    QVERIFY(kv.Abrir());
    // This item's attribute field reads 038 under the bold, underlined 12 cpi defaults, while
    // plain writes under the file defaults elsewhere read 016.
    kv.ImpF(2, 3, "Olá", 0);
    // Becomes a box item of type B whose content has one '-' for each of columns 1 to 4.
    kv.Linha(3, 1, 4);
    kv.NovaPagina();
    kv.ImpF(1, 1, "x", 65);
    kv.SalvaKVR(arquivo("r.kvr"));
    kv.SalvaKVR(arquivo("r.kvr")); // the pending page was closed once
    // The event reports page 1 and page 2 only; neither save adds a third call.
    QCOMPARE(antesDaPagina, QList<int>({1, 2}));
    // Text is written one byte per character, so each accented letter takes a single byte. The
    // explicit 65 given for "x" is stored as 066.
    QCOMPARE(LeArquivo(arquivo("r.kvr")),
             linhas({Assinatura, Aviso, "000003", "Proposta A\xE7\xE3o", "000066", "000080", "8", "F12", "NS",
                     "0001002003038TOl\xE1", "0001003001000B----", "0002001001066Tx"}));
}

void TestArquivos::carregaKVRDeVolta()
{
    {
        TKolvane kv;
        kv.TitulodoRelatorio = "Cobrança";
        kv.TamanhoQteLinhas = 33;
        kv.TamanhoQteColunas = 136;
        kv.TamanhoQteLPP = Oito;
        kv.FonteTamanhoPadrao = S17cpp;
        kv.FonteEstiloPadrao = Sitalico;
        QVERIFY(kv.Abrir());
        kv.ImpF(5, 2, "b", 0);
        kv.ImpF(1, 1, "a", 129);
        kv.NovaPagina();
        kv.Linha(2, 1, 3, 1, true);
        kv.SalvaKVR(arquivo("r.kvr"));
        kv.Abortar();
    }
    const QStringList gravado{"0001001001130Ta", "0001005002065Tb", "0002002001000BA=B"};
    TKolvane outro;
    outro.Impressora = HP;
    outro.PortaComunicacao = "LPT3";
    QVERIFY(outro.Abrir());
    // Loading replaces the whole buffer, so this item does not survive.
    outro.ImpF(9, 9, "descartado", 0);
    outro.CarregaKVR(arquivo("r.kvr"));
    // Buffer() is static: it reads the one report open in the process, not a copy held by an
    // object.
    QCOMPARE(TKolvane::Buffer(), gravado);
    QCOMPARE(outro.TitulodoRelatorio, QString("Cobrança"));
    QCOMPARE(outro.TamanhoQteLinhas, 33);
    QCOMPARE(outro.TamanhoQteColunas, 136);
    QCOMPARE(outro.TamanhoQteLPP, Oito);
    QCOMPARE(outro.FonteTamanhoPadrao, S17cpp);
    QCOMPARE(outro.FonteEstiloPadrao, int(Sitalico));
    // Model and port are not in the file.
    QCOMPARE(outro.Impressora, HP);
    QCOMPARE(outro.PortaComunicacao, QString("LPT3"));
    // The model was set up again with what was read.
    QCOMPARE(TKolvane::Escapes().TamanhoPagina, QByteArray("\x1b&l33P"));
    QCOMPARE(TKolvane::Escapes().PassoBase, 17);
}

// Only the last character of the signature differs. The load is refused, the page already written
// stays, and the title, which was never set, stays empty.
void TestArquivos::assinaturaInvalida()
{
    TKolvane kv;
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "fica", 0);
    escreve("r.kvr", linhas({"<< KOLVANE - RELATORIO GRAVADO >!", Aviso, "000001", "T", "000066", "000080", "6",
                             "F10", "", "0001001001016Tnovo"}));
    platform::ScriptedDialogs dialogs;
    dialogs.expect(mtCustom, "Formato do arquivo é inválido...");
    kv.CarregaKVR(arquivo("r.kvr"));
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(TKolvane::Buffer(), QStringList{"0001001001016Tfica"});
    QCOMPARE(kv.TitulodoRelatorio, QString());

    // A control line that is not a number is refused the same way.
    escreve("r.kvr", linhas({Assinatura, Aviso, "000001", "T", "sessenta", "000080", "6", "F10", ""}));
    dialogs.expect(mtCustom, "Formato do arquivo é inválido...");
    kv.CarregaKVR(arquivo("r.kvr"));
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(TKolvane::Buffer(), QStringList{"0001001001016Tfica"});
}

void TestArquivos::controleDiferente()
{
    // The count line says 10 but only nine items follow. The mismatch only produces a warning, and
    // all nine items are still loaded.
    QList<QByteArray> conteudo{Assinatura, Aviso, "000010", "T", "000066", "000080", "6", "F10", ""};
    for (int i = 1; i <= 9; ++i)
        conteudo << QByteArray("0001") + QByteArray::number(i).rightJustified(3, '0') + "001016Tlinha";
    escreve("r.kvr", linhas(conteudo));
    TKolvane kv;
    QVERIFY(kv.Abrir());
    platform::ScriptedDialogs dialogs;
    dialogs.expect(mtCustom, "KolVane: Erro no controle, relatório pode causar erro");
    kv.CarregaKVR(arquivo("r.kvr"));
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(TKolvane::Buffer().size(), 9);
}

void TestArquivos::itemDanificado_data()
{
    // Each row is one bad item placed between two good ones. The four-digit line shifts every
    // later field by one place.
    QTest::addColumn<QByteArray>("item");
    QTest::newRow("letras") << QByteArray("ZZ");
    QTest::newRow("sem tipo") << QByteArray("0001001001016");
    QTest::newRow("tipo desconhecido") << QByteArray("0001001001016Xtexto");
    QTest::newRow("letra na linha") << QByteArray("00010A1001016Ttexto");
    QTest::newRow("linha de quatro digitos") << QByteArray("00011000001016Ttexto");
}

// One damaged item among good ones: the file is refused as a whole and the
// open report stays as it was (its pages, its title and its page length).
void TestArquivos::itemDanificado()
{
    QFETCH(QByteArray, item);
    escreve("r.kvr", linhas({Assinatura, Aviso, "000003", "Danificado", "000033", "000080", "6", "F10", "",
                             "0001001001016Tum", item, "0001002001016Tdois"}));
    TKolvane kv;
    kv.TitulodoRelatorio = "Proposta";
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "fica", 0);
    platform::ScriptedDialogs dialogs;
    dialogs.expect(mtCustom, "Formato do arquivo é inválido...");
    kv.CarregaKVR(arquivo("r.kvr"));
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(TKolvane::Buffer(), QStringList{"0001001001016Tfica"});
    QCOMPARE(TKolvane::TotalPaginas(), 1);
    QCOMPARE(kv.TitulodoRelatorio, QString("Proposta"));
    // The file's 33 lines and its title are not applied, even though the header itself was valid.
    QCOMPARE(kv.TamanhoQteLinhas, 66);
}

void TestArquivos::itemDeCodigosNaImpressao()
{
    // Decimal code items come only from files; they are sent as bytes and
    // do not move the head.
    escreve("c.kvr", linhas({Assinatura, Aviso, "000002", "T", "000066", "000080", "6", "F10", "",
                             "0001001001016C27 64", "0001001001016TA"}));
    TKolvane kv;
    // The port status is not probed. The fake accepts a file path in the test directory as the
    // port; a name that the engine maps to another path is refused with code 5.
    kv.TestarPorta = false;
    kv.PortaComunicacao = arquivo("saida.prn");
    QVERIFY(kv.Abrir());
    kv.CarregaKVR(arquivo("c.kvr"));
    QVERIFY(kv.Fechar());
    QCOMPARE(LeArquivo(arquivo("saida.prn")), Cabecalho + Bytes({27, 64}) + "A" + Salto + Inicializar);
}

void TestArquivos::nomeTrocadoOuVazio()
{
    TKolvane kv;
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "a", 0);
    // OnSave receives the requested path by reference, and whatever the handler leaves there is
    // the file actually written.
    kv.OnSave = [this](TKolvane *, QString &nome) {
        QCOMPARE(nome, arquivo("pedido.txt"));
        nome = arquivo("trocado.txt");
    };
    kv.SalvaTXT(arquivo("pedido.txt"));
    QVERIFY(!QFile::exists(arquivo("pedido.txt")));
    // Only the lines used on the last page are written, so a one-item report produces a single
    // line.
    QCOMPARE(LeArquivo(arquivo("trocado.txt")), QByteArray("a\r\n"));

    // An empty name cancels the save or load: no file is created and the open report is kept.
    kv.OnSave = [](TKolvane *, QString &nome) { nome.clear(); };
    kv.SalvaKVR(arquivo("nada.kvr"));
    kv.SalvaPRN(arquivo("nada.prn"));
    QVERIFY(!QFile::exists(arquivo("nada.kvr")));
    QVERIFY(!QFile::exists(arquivo("nada.prn")));
    kv.OnLoad = [](TKolvane *, QString &nome) { nome.clear(); };
    kv.CarregaKVR(arquivo("nada.kvr")); // silently nothing
    QCOMPARE(TKolvane::Buffer(), QStringList{"0001001001016Ta"});
}

void TestArquivos::erroDeAbertura()
{
    TKolvane kv;
    QVERIFY(kv.Abrir());
    // The subfolder does not exist, so the file can be neither created nor opened.
    const QString nome = arquivo("nao/existe.kvr");
    platform::ScriptedDialogs dialogs;
    const QString msg = "Erro na abertura do arquivo...\n\nArquivo: " + nome;
    // The expectations are consumed in order, one message for each of the three calls below.
    dialogs.expect(mtCustom, msg).expect(mtCustom, msg).expect(mtCustom, msg);
    kv.SalvaKVR(nome);
    kv.SalvaTXT(nome);
    kv.CarregaKVR(nome);
    VERIFY_DIALOGS(dialogs);
}

void TestArquivos::txtPaginas_data()
{
    QTest::addColumn<int>("caso");
    QTest::addColumn<QByteArray>("esperado");
    QByteArray dois = "a\r\n" + QByteArray("\r\n").repeated(38) + "b\r\n" + QByteArray("\r\n").repeated(26)
                      + "\r\n\r\n c\r\n";
    QTest::newRow("66 linhas, fim na 40") << 0 << dois;
    // The empty page between the two adds no lines: "a" plus 65 empty lines fills page 1, and "b"
    // follows immediately.
    QTest::newRow("pagina vazia no meio") << 1 << "a\r\n" + QByteArray("\r\n").repeated(65) + "b\r\n";
    // An empty first page is still written as 66 empty lines before page 2.
    QTest::newRow("comeca na pagina 2") << 2 << QByteArray("\r\n").repeated(66) + "x\r\n";
}

void TestArquivos::txtPaginas()
{
    QFETCH(int, caso);
    TKolvane kv;
    QVERIFY(kv.Abrir());
    switch (caso) {
    case 0:
        kv.ImpF(40, 1, "b", 0);
        kv.ImpF(1, 1, "a", 0);
        kv.NovaPagina();
        kv.ImpF(3, 2, "c", 0);
        break;
    case 1:
        kv.ImpF(1, 1, "a", 0);
        kv.NovaPagina();
        kv.NovaPagina();
        kv.ImpF(1, 1, "b", 0);
        break;
    case 2:
        kv.NovaPagina();
        kv.ImpF(1, 1, "x", 0);
        break;
    }
    kv.SalvaTXT(arquivo("r.txt"));
    QTEST(LeArquivo(arquivo("r.txt")), "esperado");
}

void TestArquivos::txtSobreposicaoBoxEAcentos()
{
    TKolvane kv;
    kv.Acentuacao = SemAcento;
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "ABCDEFGH", 0);
    kv.ImpF(1, 4, "xy", 128); // overwrites from column 4: no escape codes
    kv.Linha(2, 3, 5);
    kv.ImpF(3, 2, "Ação", 0);
    kv.SalvaTXT(arquivo("r.txt"));
    // The later write replaces everything from column 4 on, so nothing of "DEFGH" survives. The
    // box line becomes one byte for each of columns 3 to 5, and SemAcento drops the accents.
    QCOMPARE(LeArquivo(arquivo("r.txt")), QByteArray("ABCxy\r\n  \xC4\xC4\xC4\r\n Acao\r\n"));
    // Transliterated: the printer's code page.
    kv.Acentuacao = Transliterate;
    // Only the accent mode changes between the two saves; the same buffer is written again over
    // the same file.
    kv.SalvaTXT(arquivo("r.txt"));
    QVERIFY(LeArquivo(arquivo("r.txt")).endsWith(" A\x87\xC6o\r\n"));
}

// A PRN file holds every page once, whatever the page range and copy count. Those settings, the
// port and the open report are all left as they were.
void TestArquivos::prnTodasAsPaginasUmaCopia()
{
    TKolvane kv;
    kv.PaginaInicial = 2;
    kv.NumerodeCopias = 3;
    kv.PortaComunicacao = "LPT2";
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "um", 0);
    kv.NovaPagina();
    kv.ImpF(1, 1, "dois", 0);
    kv.SalvaPRN(arquivo("r.prn"));
    QCOMPARE(LeArquivo(arquivo("r.prn")), Cabecalho + "um" + Salto + "dois" + Salto + Inicializar);
    QCOMPARE(kv.PortaComunicacao, QString("LPT2"));
    QCOMPARE(TKolvane::PrimeiraPagina(), 2);
    QCOMPARE(TKolvane::UltimaPagina(), 9999);
    QCOMPARE(TKolvane::Copias(), 3);
    QVERIFY(TKolvane::RelatorioAberto());
}

void TestArquivos::prnPeloSpooler()
{
    TKolvane kv;
    // With the spooler option, the stream goes to a print job named after the title, with the file
    // path as the job's output, instead of to a port. The fake only records the job.
    kv.UsaGerenciadorImpr = true;
    kv.TitulodoRelatorio = "Titulos";
    QVERIFY(kv.Abrir());
    kv.ImpF(2, 1, "a", 0);
    kv.SalvaPRN(arquivo("r.prn"));
    QCOMPARE(m_sistema->jobs.size(), 1);
    QCOMPARE(m_sistema->jobs.first().arquivo, arquivo("r.prn"));
    QCOMPARE(m_sistema->jobs.first().documento, QString("Titulos"));
    QCOMPARE(m_sistema->jobs.first().dados, Cabecalho + "\n\ra" + Salto + Inicializar);
}

void TestArquivos::prnGraficoRecusado()
{
    // The graphic model refuses a PRN before the save event runs, so neither the event nor the
    // file happens.
    TKolvane kv;
    kv.Impressora = Grafico;
    int salvos = 0;
    kv.OnSave = [&](TKolvane *, QString &) { ++salvos; };
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "a", 0);
    platform::ScriptedDialogs dialogs;
    dialogs.expect(mtCustom, "Desculpe, mas o modo gráfico não esta disponível...");
    kv.SalvaPRN(arquivo("r.prn"));
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(salvos, 0);
    QVERIFY(!QFile::exists(arquivo("r.prn")));
}

QTEST_MAIN(TestArquivos)
#include "test_arquivos.moc"
