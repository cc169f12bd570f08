// The matrix-printer report object: the page buffer, the report calls and
// their errors, the printer models, and the byte stream sent to a port, a
// file or the spooler.

#include "sistema_falso.h"

#include "matrixprint/kolvane.h"
#include "matrixprint/kvprogr.h"
#include "platform/ui/scripted_dialogs.h"

#include "controls/ex_speed_button.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Escape strings of the default model (Epson, 66 lines, Seis), matching the "epson 66 seis" row of
// modelos_data; the stream tests build their expected bytes from them.
const QByteArray Reset = Bytes({27, 80, 18, 20, 27, 53, 27, 70, 27, 45, 48});
const QByteArray Normal10 = Bytes({18, 27, 80});
// Every stream starts with this header: the model's line spacing, its page length, then Reset and
// Normal10.
const QByteArray Cabecalho = Bytes({27, 50}) + Bytes({27, 67, 66}) + Reset + Normal10;
const QByteArray Salto = Bytes({12});
const QByteArray Inicializar = Bytes({27, 64});

// Returns the first visible top-level TDFMProgr, or nullptr when none is shown.
// cancelarNoProgresso uses it to reach the progress window while bytes are being written, and to
// check that the window is gone after Fechar.
TDFMProgr *janelaProgresso()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<TDFMProgr *>(w); p && p->isVisible())
            return p;
    }
    return nullptr;
}

} // namespace

// Qt test class. Each private slot is one test, and each slot ending in _data supplies the rows
// that the slot of the same name reads with QFETCH or QTEST.
class TestKolvane : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void posicaoInvalida();
    void posicaoAcimaDe999();
    void itensOrdenadosEDuplicados();
    void atributoGravado_data();
    void atributoGravado();
    void impDColuna_data();
    void impDColuna();
    void linhaDeBox_data();
    void linhaDeBox();
    void errosNumerados();
    void errosSemOnErroVaoParaCaixa();
    void segundoAbrirReiniciaPagina();
    void eventosDePagina();
    void fecharDepoisDeAbortar();

    void modelos_data();
    void modelos();
    void estiloPadraoEFatores();
    void codigosParaTexto_data();
    void codigosParaTexto();
    void trataAcentos_data();
    void trataAcentos();
    void traduzBox();

    void fluxoDaPagina_data();
    void fluxoDaPagina();
    void spoolerComLfCr();
    void copiasEIntervalo();
    void relatorioVazioNaoImprime9999Paginas();
    void onBeforePrintCancela();
    void testeDaPorta();
    void testeDaPortaAbortado();
    void erroDeAbertura();
    void erroNoSpooler();
    void cancelarNoProgresso_data();
    void cancelarNoProgresso();
    void portas_data();
    void portas();
    void portaPadraoAoAbrir();

private:
    QByteArray imprime(const std::function<void(TKolvane &)> &monta, TKolvane *kv = nullptr);
    // Gives each test a fresh temporary directory, so that output files such as saida.prn never
    // carry over from one test to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Fake system layer that records writes, spooler jobs and port status reads. It is rebuilt in
    // init, so its counters and lists start empty for every test.
    std::unique_ptr<SistemaFalso> m_sistema;
};

void TestKolvane::init()
{
    // Report state is static and shared by every TKolvane (Buffer, PaginaAtual, RelatorioAberto,
    // Escapes), so it is ended here before each test builds new objects.
    EncerraRelatorio();
    m_dir = std::make_unique<QTemporaryDir>();
    m_sistema = std::make_unique<SistemaFalso>();
}

void TestKolvane::cleanup()
{
    // The report is ended before the fake system and the directory are released, so no later test
    // sees an open or aborted report.
    EncerraRelatorio();
    m_sistema.reset();
    m_dir.reset();
}

// Opens a report with the object's settings (Epson, 66 lines, 10 cpi, no
// port test, written to a file), lets `monta` fill it, closes it and returns
// what reached the file.
QByteArray TestKolvane::imprime(const std::function<void(TKolvane &)> &monta, TKolvane *dado)
{
    TKolvane proprio;
    // A caller-supplied object keeps its own settings (copies, page range, events). Without one, a
    // default object is used.
    TKolvane &kv = dado ? *dado : proprio;
    // With the port test off, writing to a plain file path reads no port status and shows no
    // status dialog.
    kv.TestarPorta = false;
    kv.PortaComunicacao = m_dir->filePath("saida.prn");
    // The sentinel text tells a failed open apart from an empty result, which onBeforePrintCancela
    // expects when printing is cancelled.
    if (!kv.Abrir())
        return "not opened";
    monta(kv);
    kv.Fechar();
    return LeArquivo(kv.PortaComunicacao);
}

void TestKolvane::posicaoInvalida()
{
    platform::ScriptedDialogs dialogs;
    const QString msg = "KOLVANE: Posição de Impressão inválida, Linha/Coluna devem ser > 0";
    dialogs.expect(mtCustom, msg).expect(mtCustom, msg);
    TKolvane kv;
    bool erroRelatado = false;
    // The position message goes to a dialog even when OnErro is set; only the numbered errors use
    // OnErro, so this flag must stay false.
    kv.OnErro = [&](TKolvane *, const QString &) { erroRelatado = true; };
    QVERIFY(!kv.ImpF(0, 5, "x", 0)); // no report open: still the position message
    QVERIFY(kv.Abrir());
    QVERIFY(!kv.ImpF(3, 0, "x", 0));
    // Empty text passes the position check and returns true, but adds no item to the buffer.
    QVERIFY(kv.ImpF(3, 1, "", 0)); // empty text: accepted, nothing added
    QVERIFY(TKolvane::Buffer().isEmpty());
    QVERIFY(!erroRelatado);
    VERIFY_DIALOGS(dialogs);
}

// Line and column are kept in three digits: from 1000 on they are refused
// with the position message rather than stored as another place.
void TestKolvane::posicaoAcimaDe999()
{
    platform::ScriptedDialogs dialogs;
    const QString msg = "KOLVANE: Posição de Impressão inválida, Linha/Coluna devem ser > 0";
    // Four refusals follow: two from ImpF, one from ImpD and one from Linha.
    for (int i = 0; i < 4; ++i)
        dialogs.expect(mtCustom, msg);
    TKolvane kv;
    QVERIFY(kv.Abrir());
    QVERIFY(!kv.ImpF(1000, 1, "linha", 0));
    QVERIFY(!kv.ImpF(1, 1000, "coluna", 0));
    // ImpD is refused here because of its final column of 1010.
    QVERIFY(!kv.ImpD(5, 1010, "fim", 0));
    kv.Linha(1000, 1, 5);
    QVERIFY(TKolvane::Buffer().isEmpty());
    VERIFY_DIALOGS(dialogs);
    QVERIFY(kv.ImpF(999, 999, "ultima", 0));
    QCOMPARE(TKolvane::Buffer(), QStringList{"0001999999016Tultima"});
}

void TestKolvane::itensOrdenadosEDuplicados()
{
    TKolvane kv;
    QVERIFY(kv.Abrir());
    kv.ImpF(10, 1, "dez", 0);
    kv.ImpF(2, 40, "dois b", 0);
    kv.ImpF(2, 3, "dois a", 0);
    kv.ImpF(2, 3, "dois a", 0);
    kv.NovaPagina();
    kv.ImpF(1, 1, "pagina 2", 0);
    QCOMPARE(TKolvane::Buffer(), QStringList({"0001002003016Tdois a", "0001002003016Tdois a",
                                              "0001002040016Tdois b", "0001010001016Tdez",
                                              "0002001001016Tpagina 2"}));
    // Starts at page 1; one NovaPagina gives a total of two pages.
    QCOMPARE(TKolvane::TotalPaginas(), 2);
}

void TestKolvane::atributoGravado_data()
{
    QTest::addColumn<int>("tamanho");
    QTest::addColumn<int>("estilo");
    QTest::addColumn<int>("fonte");
    QTest::addColumn<QString>("gravado");
    // Fonte 0 takes the report's default attribute. That is why 12 cpi bold stores 034 both with
    // fonte 0 and with fonte 33. A given value can also be stored changed, as when 66 becomes 065.
    QTest::newRow("padrao 10cpi") << int(S10cpp) << 0 << 0 << "016";
    QTest::newRow("12cpi negrito, 33") << int(S12cpp) << int(Snegrito) << 33 << "034";
    QTest::newRow("padrao 12cpi negrito") << int(S12cpp) << int(Snegrito) << 0 << "034";
    QTest::newRow("italico 17cpi") << int(S10cpp) << 0 << 66 << "065";
    QTest::newRow("sublinhado expandido") << int(S05cpp) << int(Ssublinhado | Sitalico) << 0 << "013";
    QTest::newRow("negrito italico") << int(S20cpp) << 0 << 131 << "131";
}

void TestKolvane::atributoGravado()
{
    QFETCH(int, tamanho);
    QFETCH(int, estilo);
    QFETCH(int, fonte);
    TKolvane kv;
    kv.FonteTamanhoPadrao = TSize(tamanho);
    kv.FonteEstiloPadrao = estilo;
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "x", fonte);
    QFETCH(QString, gravado);
    // The attribute is read from characters 10 to 12 of the first item.
    QCOMPARE(TKolvane::Buffer().first().mid(10, 3), gravado);
}

void TestKolvane::impDColuna_data()
{
    QTest::addColumn<int>("tamanho");
    QTest::addColumn<int>("final");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("fonte");
    QTest::addColumn<int>("coluna");
    // ImpD right-aligns: the start column is the final column minus the text width, so 41 - 10 =
    // 31.
    QTest::newRow("10 letras, fonte 0") << int(S10cpp) << 41 << "0123456789" << 0 << 31;
    // At a 10 cpi base, 20 cpi text of ten letters gives the 4,51 in the row's name. That width is
    // taken as 5, so the column is 41 - 5 = 36.
    QTest::newRow("20cpi em base 10: 4,51 -> 5") << int(S10cpp) << 41 << "0123456789" << 128 << 36;
    // With one letter, 41 - 1 = 40, so the last letter sits just before the final column.
    QTest::newRow("uma letra") << int(S10cpp) << 41 << "x" << 0 << 40;
    // Fonte 8 doubles the width, so four letters take 8 columns: 41 - 8 = 33.
    QTest::newRow("expandido") << int(S10cpp) << 41 << "abcd" << 8 << 33;
    // Base 12: 20 cpi is 0.6; 10 x 6000 - 4900 = 55100 -> 6.
    QTest::newRow("20cpi em base 12") << int(S12cpp) << 41 << "0123456789" << 128 << 35;
    // Base 5 takes the factors of base 10.
    QTest::newRow("20cpi em base 5") << int(S05cpp) << 41 << "0123456789" << 128 << 36;
    // 17 cpi at base 10: f = 5848; 4 x 5848 - 4900 = 18492 -> 2.
    QTest::newRow("17cpi") << int(S10cpp) << 50 << "abcd" << 65 << 48;
    // Fonte 16 keeps one column per letter: 10 - 3 = 7.
    QTest::newRow("tres letras 10cpi") << int(S10cpp) << 10 << "abc" << 16 << 7;
    // Here 3 - 8 would be negative, so the column is held at 1.
    QTest::newRow("nunca abaixo de 1") << int(S10cpp) << 3 << "abcdefgh" << 0 << 1;
}

void TestKolvane::impDColuna()
{
    QFETCH(int, tamanho);
    QFETCH(int, final);
    QFETCH(QString, texto);
    QFETCH(int, fonte);
    QFETCH(int, coluna);
    TKolvane kv;
    kv.FonteTamanhoPadrao = TSize(tamanho);
    QVERIFY(kv.Abrir());
    QVERIFY(kv.ImpD(5, final, texto, fonte));
    // The column is read from characters 7 to 9 of the item.
    QCOMPARE(TKolvane::Buffer().first().mid(7, 3).toInt(), coluna);
}

void TestKolvane::linhaDeBox_data()
{
    QTest::addColumn<int>("ini");
    QTest::addColumn<int>("fim");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("duplo");
    QTest::addColumn<QString>("item");
    // Box items store attribute 000 and type B. The text spans columns ini to fim, so 1 to 50
    // gives 50 letters: two corners and 48 fill letters.
    QTest::newRow("topo duplo 1-50") << 1 << 50 << 1 << true << "0001003001000BA" + QString(48, '=') + "B";
    // Tipo 0 is fill only. Tipo 1 adds corner letters A/B (double) or a/b (single), tipo 2 adds
    // D/C or d/c, and tipo 3 adds [ ] or < >. Duplo chooses "=" over "-".
    QTest::newRow("simples") << 2 << 6 << 0 << false << "0001003002000B-----";
    QTest::newRow("base simples") << 2 << 6 << 2 << false << "0001003002000Bd---c";
    QTest::newRow("meio duplo") << 2 << 6 << 3 << true << "0001003002000B[===]";
    QTest::newRow("meio simples") << 2 << 6 << 3 << false << "0001003002000B<--->";
    QTest::newRow("base dupla") << 2 << 6 << 2 << true << "0001003002000BD===C";
    QTest::newRow("topo simples") << 2 << 6 << 1 << false << "0001003002000Ba---b";
    // With only two columns, there is no room for fill between the corners.
    QTest::newRow("sem preenchimento") << 4 << 5 << 0 << true << "0001003004000B==";
    QTest::newRow("tipo desconhecido") << 1 << 5 << 4 << false << "";
}

void TestKolvane::linhaDeBox()
{
    QFETCH(int, ini);
    QFETCH(int, fim);
    QFETCH(int, tipo);
    QFETCH(bool, duplo);
    QFETCH(QString, item);
    TKolvane kv;
    QVERIFY(kv.Abrir());
    kv.Linha(3, ini, fim, tipo, duplo);
    // An unknown tipo adds no item at all.
    QCOMPARE(TKolvane::Buffer(), item.isEmpty() ? QStringList() : QStringList{item});
}

void TestKolvane::errosNumerados()
{
    // From the closed state (not aborted): a report printed and closed.
    imprime([](TKolvane &) {});
    TKolvane kv;
    QStringList erros;
    kv.OnErro = [&](TKolvane *sender, const QString &m) {
        QCOMPARE(sender, &kv);
        erros << m;
    };
    // Every call on a closed report fails and passes its own numbered message, with the object as
    // sender, to OnErro. ImpF and ImpD share error #06.
    QVERIFY(!kv.ImpF(1, 1, "x", 0));
    QVERIFY(!kv.ImpD(1, 10, "x", 0));
    QCOMPARE(kv.NovaPagina(), -1);
    QVERIFY(!kv.Setup());
    QVERIFY(!kv.Fechar());
    QVERIFY(!kv.Abortar());
    QVERIFY(kv.Abrir());
    // Abrir on a report that is already open fails with #01, so reopening needs Fechar or Abortar
    // first.
    QVERIFY(!kv.Abrir());
    QCOMPARE(erros, QStringList({"Erro #06 - (IMP/IMPF) Relatório não foi aberto...",
                                 "Erro #06 - (IMP/IMPF) Relatório não foi aberto...",
                                 "Erro #04 - (NOVA PAGINA) Relatório não foi aberto...",
                                 "Erro #05 - (SETUP) Relatório não foi aberto...",
                                 "Erro #02 - (FECHAR) Relatório não foi aberto...",
                                 "Erro #08 - (ABORTAR) Relatório não foi aberto...",
                                 "Erro #01 - (ABRIR) Relatório já foi aberto..."}));
}

void TestKolvane::errosSemOnErroVaoParaCaixa()
{
    platform::ScriptedDialogs dialogs;
    // With no OnErro handler, the numbered error is shown as a dialog.
    dialogs.expect(mtCustom, "Erro #04 - (NOVA PAGINA) Relatório não foi aberto...");
    TKolvane kv;
    QCOMPARE(kv.NovaPagina(), -1);
    VERIFY_DIALOGS(dialogs);
}

void TestKolvane::segundoAbrirReiniciaPagina()
{
    TKolvane a;
    TKolvane b;
    b.OnErro = [](TKolvane *, const QString &) {};
    b.NumeroPaginaInicial = 7;
    QVERIFY(a.Abrir());
    a.NovaPagina();
    a.NovaPagina();
    // Starts at page 1; two NovaPagina calls move it to page 3.
    QCOMPARE(TKolvane::PaginaAtual(), 3);
    QVERIFY(!b.Abrir()); // one report at a time, whatever the object
    // The refused Abrir still resets the shared page counter to b's NumeroPaginaInicial, while a's
    // report stays open.
    QCOMPARE(TKolvane::PaginaAtual(), 7);
    QVERIFY(TKolvane::RelatorioAberto());
}

void TestKolvane::eventosDePagina()
{
    TKolvane kv;
    kv.NumeroPaginaInicial = 4;
    kv.OpcoesPreview.Preview = false;
    kv.TestarPorta = false;
    kv.PortaComunicacao = m_dir->filePath("x.prn");
    QStringList eventos;
    kv.OnNewPage = [&](TKolvane *, int p) { eventos << QString("nova %1").arg(p); };
    kv.OnBeforeNewPage = [&](TKolvane *, int p) { eventos << QString("antes %1").arg(p); };
    kv.OnBeforePrint = [&](TKolvane *, bool &) { eventos << "imprime"; };
    kv.OnAfterPrint = [&](TKolvane *) { eventos << "impresso"; };
    QVERIFY(kv.Abrir());
    QCOMPARE(kv.NovaPagina(), 5);
    QVERIFY(kv.Fechar());
    // Abrir raises OnNewPage and then OnBeforeNewPage for the start page. NovaPagina raises the
    // same pair and returns the new number. Fechar raises OnBeforePrint and then OnAfterPrint.
    QCOMPARE(eventos, QStringList({"nova 4", "antes 4", "nova 5", "antes 5", "imprime", "impresso"}));
    QVERIFY(!TKolvane::RelatorioAberto());
    // Fechar clears the shared buffer and closes the report.
    QVERIFY(TKolvane::Buffer().isEmpty());
}

void TestKolvane::fecharDepoisDeAbortar()
{
    TKolvane kv;
    int cancelados = 0;
    kv.OnCancel = [&](TKolvane *) { ++cancelados; };
    kv.OnErro = [](TKolvane *, const QString &) {};
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "x", 0);
    // Abortar leaves the report marked aborted rather than open.
    QVERIFY(kv.Abortar());
    QVERIFY(TKolvane::RelatorioAbortado());
    QVERIFY(!TKolvane::RelatorioAberto());
    // Fechar on an aborted report returns true and prints nothing.
    QVERIFY(kv.Fechar()); // nothing done: no print, no error
    QCOMPARE(m_sistema->escritas.size(), 0);
    QVERIFY(!kv.Abortar()); // no report open: error #08, still OnCancel
    // OnCancel runs for both Abortar calls, including the one that fails with #08.
    QCOMPARE(cancelados, 2);
}

void TestKolvane::modelos_data()
{
    QTest::addColumn<int>("modelo");
    QTest::addColumn<int>("linhas");
    QTest::addColumn<int>("lpp");
    QTest::addColumn<QByteArray>("espacamento");
    QTest::addColumn<QByteArray>("pagina");
    QTest::addColumn<QByteArray>("reset");
    QTest::addColumn<QByteArray>("normal10");
    QTest::addColumn<QByteArray>("salto");
    QTest::addColumn<QByteArray>("inicializar");
    // Each row lists the model, the lines per page and the line spacing, then the six escape
    // strings ConfiguraModelo must produce.
    QTest::newRow("epson 66 seis") << int(Epson) << 66 << int(Seis) << Bytes({27, 50}) << Bytes({27, 67, 66}) << Reset
                                   << Normal10 << Salto << Inicializar;
    // Compared with 66 lines at Seis, only the spacing and the page length change.
    QTest::newRow("epson oito") << int(Epson) << 88 << int(Oito) << Bytes({27, 48}) << Bytes({27, 67, 88}) << Reset
                                << Normal10 << Salto << Inicializar;
    // Rima keeps Epson's spacing, page, eject and init strings but has its own Reset and Normal10.
    QTest::newRow("rima") << int(Rima) << 66 << int(Seis) << Bytes({27, 50}) << Bytes({27, 67, 66})
                          << Bytes({30, 48, 27, 53, 27, 70, 27, 45, 48}) << Bytes({30, 48}) << Salto << Inicializar;
    QTest::newRow("hp 72") << int(HP) << 72 << int(Seis) << Bytes({27, 38, 108, 54, 68})
                           << Bytes({27, 38, 108, 55, 50, 80})
                           << Bytes({27, 40, 115, 48, 66, 27, 40, 115, 48, 83, 27, 38, 100, 64, 27, 40, 115, 49, 48, 72,
                                     27, 40, 49, 50, 85, 27, 38, 108, 48, 76})
                           << Bytes({27, 40, 115, 49, 48, 72}) << Bytes({27, 38, 108, 48, 72}) << Bytes({27, 69});
    QTest::newRow("hp 6 oito") << int(HP) << 6 << int(Oito) << Bytes({27, 38, 108, 56, 68})
                               << Bytes({27, 38, 108, 54, 80})
                               << Bytes({27, 40, 115, 48, 66, 27, 40, 115, 48, 83, 27, 38, 100, 64, 27, 40, 115, 49, 48,
                                         72, 27, 40, 49, 50, 85, 27, 38, 108, 48, 76})
                               << Bytes({27, 40, 115, 49, 48, 72}) << Bytes({27, 38, 108, 48, 72}) << Bytes({27, 69});
    // The custom model's page length is sent as written, whatever the lines.
    QTest::newRow("personalizado") << int(Personalizado) << 40 << int(Seis) << Bytes({27, 50}) << Bytes({27, 67, 66})
                                   << Reset << Normal10 << Salto << Inicializar;
    // The Grafico model leaves every escape string empty.
    QTest::newRow("grafico") << int(Grafico) << 66 << int(Seis) << QByteArray() << QByteArray() << QByteArray()
                             << QByteArray() << QByteArray() << QByteArray();
}

void TestKolvane::modelos()
{
    QFETCH(int, modelo);
    QFETCH(int, linhas);
    QFETCH(int, lpp);
    TKolvane kv;
    // ConfiguraModelo fills the static table that Escapes() returns, which the other TKolvane
    // calls share.
    kv.ConfiguraModelo(TModelo(modelo), linhas, TLinha(lpp));
    const TabelaEscape &t = TKolvane::Escapes();
    QTEST(t.Espacamento, "espacamento");
    QTEST(t.TamanhoPagina, "pagina");
    QTEST(t.Reset, "reset");
    QTEST(t.Normal10, "normal10");
    QTEST(t.SaltoPagina, "salto");
    QTEST(t.Inicializar, "inicializar");
}

void TestKolvane::estiloPadraoEFatores()
{
    TKolvane kv;
    kv.FonteTamanhoPadrao = S17cpp;
    kv.FonteEstiloPadrao = Snegrito | Sitalico | Ssublinhado;
    kv.ConfiguraModelo(Epson, 66, Seis);
    const TabelaEscape &t = TKolvane::Escapes();
    // Italic, bold, underline, then the pitch.
    QCOMPARE(t.EstiloPadrao, Bytes({27, 52, 27, 69, 27, 45, 49, 27, 80, 27, 15}));
    // The default attribute and its stored form are both derived from FonteTamanhoPadrao and
    // FonteEstiloPadrao.
    QCOMPARE(t.AtributoPadrao, 64 + 7);
    QCOMPARE(t.AtributoPadraoGravado, 64 + 7);
    QCOMPARE(t.PassoBase, 17);
    // At a 17 cpi base, PassoBase is 17 and the factor at index 1 is 1.71.
    QCOMPARE(t.Fatores[1], 1.71);

    kv.FonteEstiloPadrao = Snegrito;
    kv.FonteTamanhoPadrao = S12cpp;
    kv.ConfiguraModelo(HP, 66, Seis);
    // On HP, the Expandido string depends on the base pitch: 12 cpi and 17 cpi give different
    // bytes.
    QCOMPARE(TKolvane::Escapes().Expandido, Bytes({27, 40, 115, 54, 72}));
    QCOMPARE(TKolvane::Escapes().EstiloPadrao, Bytes({27, 40, 115, 51, 66, 27, 40, 115, 49, 50, 72}));
    QCOMPARE(TKolvane::Escapes().AtributoPadraoGravado, 34);
    kv.FonteTamanhoPadrao = S17cpp;
    kv.ConfiguraModelo(HP, 66, Seis);
    QCOMPARE(TKolvane::Escapes().Expandido, Bytes({27, 40, 115, 56, 46, 51, 51, 72}));

    // Codes of the custom model are text lists of decimal numbers that CodigosParaTexto turns into
    // bytes.
    kv.ImpressoraPersonalizada.Negrito = "1 2 3";
    kv.ImpressoraPersonalizada.Comprimir12 = "";
    kv.FonteTamanhoPadrao = S12cpp;
    kv.ConfiguraModelo(Personalizado, 66, Oito);
    QCOMPARE(TKolvane::Escapes().Negrito, Bytes({1, 2, 3}));
    QCOMPARE(TKolvane::Escapes().Espacamento, Bytes({27, 48}));
    // With Comprimir12 empty, the 12 cpi default style is just the bold bytes.
    QCOMPARE(TKolvane::Escapes().EstiloPadrao, Bytes({1, 2, 3}));
}

void TestKolvane::codigosParaTexto_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("dois") << "27 64" << Bytes({27, 64});
    // Tokens that are not numbers are skipped.
    QTest::newRow("letra no meio") << "27 x 64" << Bytes({27, 64});
    // Repeated blanks add no byte.
    QTest::newRow("dois brancos") << "27  64" << Bytes({27, 64});
    QTest::newRow("vazio") << "" << QByteArray();
    // Both ends of the byte range are kept.
    QTest::newRow("zero") << "0 255" << Bytes({0, 255});
}

void TestKolvane::codigosParaTexto()
{
    QFETCH(QString, texto);
    QTEST(TKolvane::CodigosParaTexto(texto), "bytes");
}

void TestKolvane::trataAcentos_data()
{
    QTest::addColumn<int>("modelo");
    QTest::addColumn<int>("acento");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("bytes");
    // Without accents, each letter loses its mark, "nº" becomes "no", and "½" and "§" each become
    // a space.
    QTest::newRow("sem acento") << int(Epson) << int(SemAcento) << "Ação nº 1½ § ÁÉÍÓÚÇÑü"
                                << QByteArray("Acao no 1    AEIOUCNu");
    // Rima strips accents even when Transliterate is asked for.
    QTest::newRow("rima sempre tira") << int(Rima) << int(Transliterate) << "Emília" << QByteArray("Emilia");
    // The printer's own table (code page 850).
    QTest::newRow("epson oem") << int(Epson) << int(Transliterate) << "Ação é ª º Ã"
                               << QByteArray("A\x87\xC6o \x82 \xA6 \xA7 \xC7");
    // Characters missing from the table, such as "€", become "?".
    QTest::newRow("hp oem") << int(HP) << int(Transliterate) << "Õõ€" << QByteArray("\xE5\xE4?");
    // The Grafico model keeps the text's Latin-1 bytes unchanged.
    QTest::newRow("grafico intacto") << int(Grafico) << int(Transliterate) << "Ação" << QByteArray("A\xE7\xE3o");
}

void TestKolvane::trataAcentos()
{
    QFETCH(int, modelo);
    QFETCH(int, acento);
    QFETCH(QString, texto);
    TKolvane kv;
    kv.Impressora = TModelo(modelo);
    kv.Acentuacao = TAcento(acento);
    QTEST(kv.TrataAcentos(texto), "bytes");
}

void TestKolvane::traduzBox()
{
    // Each box letter written by Linha maps to one printer byte; characters outside the set, such
    // as "x", pass through unchanged.
    QCOMPARE(TKolvane::TraduzBox("=-IiAaBbCcDdTtVv[<]>#+x"),
             Bytes({205, 196, 186, 179, 201, 218, 187, 191, 188, 217, 200, 192, 203, 194, 202, 193, 204, 195, 185,
                    180, 206, 197, 'x'}));
}

void TestKolvane::fluxoDaPagina_data()
{
    QTest::addColumn<int>("caso");
    QTest::addColumn<QByteArray>("esperado");
    // The last item on line 10: 9 line ends, no line end after it, the eject.
    QTest::newRow("linha 10") << 0 << Cabecalho + QByteArray("\r\n").repeated(9) + "X" + Salto + Inicializar;
    // Back from column 12 to column 5 with 7 backspaces.
    QTest::newRow("retrocesso") << 1 << Cabecalho + "ABCDEFGHIJK" + QByteArray(7, '\b') + "Z" + Salto + Inicializar;
    // 20 cpi on a 10 cpi report: the head goes back over the text; the
    // next item counts from the item's start column.
    QTest::newRow("20cpi") << 2
                           << Cabecalho + Bytes({27, 77, 27, 15}) + "ABCDEF" + QByteArray(6, '\b') + Reset + Normal10
                                  + QByteArray(9, ' ') + "Z" + Salto + Inicializar;
    // Bold at the report's pitch: the column moves on.
    QTest::newRow("negrito") << 3
                             << Cabecalho + Normal10 + Bytes({27, 69}) + "AB" + Reset + Normal10 + " Z" + Salto
                                    + Inicializar;
    // Box letters in the printer's box bytes, then back to the default.
    QTest::newRow("box") << 4
                         << Cabecalho + "\r\n" + Bytes({218, 196, 191}) + Reset + Normal10 + "\r\n" + "A\x87\xC6o"
                                + Salto + Inicializar;
    QTest::newRow("duas paginas") << 5 << Cabecalho + "um" + Salto + "\r\n" + "  dois" + Salto + Inicializar;
}

void TestKolvane::fluxoDaPagina()
{
    QFETCH(int, caso);
    // Each case fills one page through the helper, and the whole stream written to the file is
    // compared.
    const QByteArray saida = imprime([caso](TKolvane &kv) {
        switch (caso) {
        case 0: kv.ImpF(10, 1, "X", 0); break;
        case 1:
            kv.ImpF(1, 1, "ABCDEFGHIJK", 0);
            kv.ImpF(1, 5, "Z", 0);
            break;
        case 2:
            kv.ImpF(1, 1, "ABCDEF", 128);
            kv.ImpF(1, 10, "Z", 0);
            break;
        case 3:
            kv.ImpF(1, 1, "AB", 17);
            kv.ImpF(1, 4, "Z", 0);
            break;
        case 4:
            kv.Linha(2, 1, 3, 1, false);
            kv.ImpF(3, 1, "Ação", 0);
            break;
        case 5:
            kv.ImpF(1, 1, "um", 0);
            kv.NovaPagina();
            kv.ImpF(2, 3, "dois", 0);
            break;
        }
    });
    QTEST(saida, "esperado");
}

void TestKolvane::spoolerComLfCr()
{
    TKolvane kv;
    kv.UsaGerenciadorImpr = true;
    kv.TitulodoRelatorio = "Proposta";
    QVERIFY(kv.Abrir());
    // Abrir turns TestarPorta off when the spooler is used.
    QCOMPARE(kv.TestarPorta, false); // the spooler needs no port test
    kv.ImpF(2, 1, "A", 0);
    QVERIFY(kv.Fechar());
    QCOMPARE(m_sistema->jobs.size(), 1);
    const auto &job = m_sistema->jobs.first();
    QCOMPARE(job.impressora, QString("Epson LX-300"));
    QCOMPARE(job.documento, QString("Proposta"));
    // The job is sent as raw data, not as a file path.
    QVERIFY(job.arquivo.isEmpty());
    QVERIFY(job.fechado);
    // Spooler streams end a line with "\n\r", while file streams use "\r\n".
    QCOMPARE(job.dados, Cabecalho + "\n\rA" + Salto + Inicializar);
    // Every piece is its own write.
    QCOMPARE(m_sistema->escritas, QList<QByteArray>({Cabecalho, "\n\r", "A", Salto, Inicializar}));
}

void TestKolvane::copiasEIntervalo()
{
    TKolvane kv;
    kv.PaginaInicial = 2;
    kv.PaginaFinal = 3;
    kv.NumerodeCopias = 2;
    auto monta = [](TKolvane &k) {
        for (int p = 1; p <= 5; ++p) {
            if (p > 1)
                k.NovaPagina();
            k.ImpF(1, 1, QString("P%1").arg(p), 0);
        }
    };
    // Only pages 2 and 3 are printed, each followed by Salto. Each copy repeats the range, while
    // Cabecalho and Inicializar appear once per stream.
    QCOMPARE(imprime(monta, &kv), Cabecalho + "P2" + Salto + "P3" + Salto + "P2" + Salto + "P3" + Salto + Inicializar);
    // A last page above the count is lowered to it.
    TKolvane outro;
    outro.PaginaInicial = 4;
    outro.PaginaFinal = 9;
    // PaginaFinal 9 is lowered to the total of 5 pages.
    QCOMPARE(imprime(monta, &outro), Cabecalho + "P4" + Salto + "P5" + Salto + Inicializar);
}

void TestKolvane::relatorioVazioNaoImprime9999Paginas()
{
    // Two counted pages, both empty, give exactly two ejects and nothing more.
    QCOMPARE(imprime([](TKolvane &kv) { kv.NovaPagina(); }), Cabecalho + Salto + Salto + Inicializar);
}

void TestKolvane::onBeforePrintCancela()
{
    TKolvane kv;
    bool depois = false;
    kv.OnBeforePrint = [](TKolvane *, bool &continuar) {
        QVERIFY(continuar);
        // Setting continuar to false stops printing: nothing is written and OnAfterPrint is not
        // raised.
        continuar = false;
    };
    kv.OnAfterPrint = [&](TKolvane *) { depois = true; };
    const QByteArray saida = imprime([](TKolvane &k) { k.ImpF(1, 1, "x", 0); }, &kv);
    QVERIFY(saida.isEmpty());
    QVERIFY(m_sistema->escritas.isEmpty());
    QVERIFY(!depois);

    // Writing the stream to a file raises neither event.
    TKolvane arquivo;
    int eventos = 0;
    arquivo.OnBeforePrint = [&](TKolvane *, bool &) { ++eventos; };
    arquivo.OnAfterPrint = [&](TKolvane *) { ++eventos; };
    arquivo.TestarPorta = false;
    arquivo.PortaComunicacao = m_dir->filePath("a.prn"); // as SalvaPRN sets it
    QVERIFY(arquivo.Abrir());
    arquivo.ImpF(1, 1, "x", 0);
    // Imprimir with a path writes the current stream straight to that file.
    arquivo.Imprimir(m_dir->filePath("a.prn"));
    QCOMPARE(eventos, 0);
    QCOMPARE(LeArquivo(m_dir->filePath("a.prn")), Cabecalho + "x" + Salto + Inicializar);
}

void TestKolvane::testeDaPorta()
{
    platform::ScriptedDialogs dialogs;
    dialogs.expect(mtConfirmation, "Impressora Sem Papel", mrRetry);
    m_sistema->arquivoDaPorta = m_dir->filePath("lpt1");
    // The first status read returns 56, which shows the paper-out dialog. After Retry, the reads
    // fall back to 144, which the port reports as ok.
    m_sistema->status = {56};
    m_sistema->statusPadrao = 144;
    TKolvane kv;
    kv.PortaComunicacao = "LPT1";
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "x", 0);
    QVERIFY(kv.Fechar());
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(dialogs.last().buttons, mbAbort | mbRetry);
    QCOMPARE(LeArquivo(m_dir->filePath("lpt1")), Cabecalho + "x" + Salto + Inicializar);
    QCOMPARE(kv.StatusPorta(), QString("Impressora Ok"));

    // A port that is not LPT1-4 is not tested.
    m_sistema->leiturasStatus = 0;
    // COM1 passes without a single status read.
    QVERIFY(kv.TestaPorta("COM1"));
    QCOMPARE(m_sistema->leiturasStatus, 0);
    // An unknown status is read 11 times, then fails.
    m_sistema->statusPadrao = 7;
    // Lower case is accepted. An unrecognized status is read again up to 11 times and then fails.
    QVERIFY(!kv.TestaPorta("lpt2"));
    QCOMPARE(m_sistema->leiturasStatus, 11);
    QCOMPARE(kv.StatusPorta(), QString("Impressora com Erro desconhecido"));
}

void TestKolvane::testeDaPortaAbortado()
{
    platform::ScriptedDialogs dialogs;
    dialogs.expect(mtConfirmation, "Impressora Desligada", mrAbort);
    m_sistema->arquivoDaPorta = m_dir->filePath("lpt1");
    // Status 32 gives the printer-off message.
    m_sistema->status = {32};
    TKolvane kv;
    bool cancelado = false;
    kv.OnCancel = [&](TKolvane *) { cancelado = true; };
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "x", 0);
    // Answering Abort cancels the report: OnCancel runs, nothing is written, and Fechar still
    // returns true.
    QVERIFY(kv.Fechar());
    VERIFY_DIALOGS(dialogs);
    QVERIFY(cancelado);
    QVERIFY(TKolvane::RelatorioAbortado());
    QVERIFY(!TKolvane::RelatorioAberto());
    QVERIFY(m_sistema->escritas.isEmpty());
}

void TestKolvane::erroDeAbertura()
{
    TKolvane kv;
    QStringList erros;
    kv.OnErro = [&](TKolvane *, const QString &m) { erros << m; };
    kv.TestarPorta = false;
    const QString porta = m_dir->filePath("nao/existe.prn");
    kv.PortaComunicacao = porta;
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "x", 0);
    QVERIFY(kv.Fechar());
    // Failing to open the output file does not fail Fechar. It reports #03 with the I/O code and
    // the port path.
    QCOMPARE(erros, QStringList{"Erro #03 - I/O 3 " + porta});
}

void TestKolvane::erroNoSpooler()
{
    platform::ScriptedDialogs dialogs;
    dialogs.expect(mtCustom, "Error 1801");
    // The job fails with code 1801. The error is shown as a dialog, no job is recorded, and Fechar
    // still returns true.
    m_sistema->erroJob = 1801;
    TKolvane kv;
    kv.UsaGerenciadorImpr = true;
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "x", 0);
    QVERIFY(kv.Fechar());
    VERIFY_DIALOGS(dialogs);
    QVERIFY(m_sistema->jobs.isEmpty());
}

void TestKolvane::cancelarNoProgresso_data()
{
    QTest::addColumn<int>("resposta");
    QTest::addColumn<QByteArray>("esperado");
    // Yes stops after the current piece; the trailer is still sent.
    QTest::newRow("sim") << int(mrYes) << Cabecalho + "a" + "\n\r" + "b" + Inicializar;
    QTest::newRow("nao") << int(mrNo)
                         << Cabecalho + "a" + "\n\r" + "b" + "\n\r" + "c" + "\n\r" + "d" + Salto + Inicializar;
}

void TestKolvane::cancelarNoProgresso()
{
    QFETCH(int, resposta);
    platform::ScriptedDialogs dialogs;
    dialogs.expect(mtConfirmation, "Deseja realmente Cancelar ?", resposta);
    TKolvane kv;
    kv.UsaGerenciadorImpr = true;
    kv.TitulodoRelatorio = "Cobrança";
    int cancelados = 0;
    kv.OnCancel = [&](TKolvane *) { ++cancelados; };
    QString rotulo;
    m_sistema->aoEscrever = [&](int escrita) {
        // Writes are counted from 1: Cabecalho, "a", then "\n\r" is write 3.
        if (escrita == 3) { // "\n\r" before "b"
            TDFMProgr *p = janelaProgresso();
            QVERIFY(p);
            // The progress window shows "Imprimindo" as its title and the report title in NOMEREL.
            rotulo = p->windowTitle() + "|" + p->NOMEREL->text();
            // Clicking this button asks for confirmation before anything is cancelled.
            p->SpeedButton1->click();
        }
    };
    QVERIFY(kv.Abrir());
    for (int l = 1; l <= 4; ++l)
        kv.ImpF(l, 1, QString(QChar('a' + l - 1)), 0);
    QVERIFY(kv.Fechar());
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(rotulo, QString("Imprimindo|Cobrança"));
    QTEST(m_sistema->jobs.first().dados, "esperado");
    // OnCancel runs only when the cancel is confirmed.
    QCOMPARE(cancelados, resposta == mrYes ? 1 : 0);
    // Fechar closes the progress window in both cases.
    QVERIFY(!janelaProgresso());
}

void TestKolvane::portas_data()
{
    QTest::addColumn<QString>("porta");
    QTest::addColumn<QString>("caminho");
    // LPTn maps to /dev/lp(n-1), a trailing colon and letter case are ignored, and PRN is treated
    // as LPT1.
    QTest::newRow("lpt1") << "LPT1" << "/dev/lp0";
    QTest::newRow("lpt4 com dois pontos") << "lpt4:" << "/dev/lp3";
    QTest::newRow("prn") << "PRN" << "/dev/lp0";
    // COMn maps to /dev/ttyS(n-1).
    QTest::newRow("com2") << "COM2" << "/dev/ttyS1";
    QTest::newRow("arquivo") << "/tmp/saida.prn" << "/tmp/saida.prn";
    // Anything else, including LPT5, is used as a file path unchanged.
    QTest::newRow("lpt5 e arquivo") << "LPT5" << "LPT5";
}

void TestKolvane::portas()
{
    QFETCH(QString, porta);
    QTEST(matrixprint::CaminhoDaPorta(porta), "caminho");
}

void TestKolvane::portaPadraoAoAbrir()
{
    TKolvane kv;
    kv.PortaComunicacao.clear();
    // An empty port is filled from the current default printer when the report opens.
    QVERIFY(kv.Abrir());
    QCOMPARE(kv.PortaComunicacao, QString("LPT1")); // "LPT1:" cut to 4 characters
    // Only one report can be open at a time, so this one must end before the next Abrir.
    kv.Abortar();
    m_sistema->atual = "HP DeskJet 840C";
    kv.PortaComunicacao.clear();
    QVERIFY(kv.Abrir());
    // A printer on another connection gives its own port path.
    QCOMPARE(kv.PortaComunicacao, QString("usb://HP/DeskJet"));
}

// QTEST_MAIN creates the QApplication that the dialogs and topLevelWidgets need, then runs every
// slot.
QTEST_MAIN(TestKolvane)
#include "test_kolvane.moc"
