// The preview, set-up and progress windows of the matrix-printer engine, and
// the page picture they draw.

#include "sistema_falso.h"

#include "controls/ex_speed_button.h"
#include "matrixprint/kolvane.h"
#include "matrixprint/kv_desenho.h"
#include "matrixprint/kvprevi.h"
#include "matrixprint/kvprogr.h"
#include "matrixprint/kvsetup.h"
#include "platform/ui/modal.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/scripted_dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

// Every slot starts from the same state as in the file tests: no report open, a fresh temporary
// directory and the fake printing system registered.
class TestJanelas : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void previewNavegaEFecha();
    void teclasDaPreviaComFocoNoZoom();
    void zoomInicial_data();
    void zoomInicial();
    void botoesPelasOpcoes();
    void acessoDireto_data();
    void acessoDireto();
    void salvarPeloDialogo();

    void modeloPeloNome_data();
    void modeloPeloNome();
    void setupAplica();
    void setupCanceladoDescartaRelatorio();

    void progressoAnima();
    void progressoNomeLongo();
    void tamanhoDaFigura_data();
    void tamanhoDaFigura();
    void desenhoDeBoxETexto();
    void retanguloImpressao_data();
    void retanguloImpressao();
    void impressaoGrafica();

private:
    // Opens a 2-page report that previews on closing and runs `acao` on the
    // preview once it shows; the preview is closed afterwards.
    // Other windows shown meanwhile go to `outras`.
    void comPreview(TKolvane &kv, const std::function<void(TDFMPrevi *)> &acao,
                    const std::function<void(QWidget *)> &outras = {});
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SistemaFalso> m_sistema;
};

void TestJanelas::init()
{
    EncerraRelatorio();
    m_dir = std::make_unique<QTemporaryDir>();
    m_sistema = std::make_unique<SistemaFalso>();
}

void TestJanelas::cleanup()
{
    EncerraRelatorio();
    m_sistema.reset();
    m_dir.reset();
}

void TestJanelas::comPreview(TKolvane &kv, const std::function<void(TDFMPrevi *)> &acao,
                             const std::function<void(QWidget *)> &outras)
{
    // Turns the preview on, skips the port probe and points the port at a file. Fechar therefore
    // shows the preview, and any printing done from it lands in saida.prn.
    kv.OpcoesPreview.Preview = true;
    kv.TestarPorta = false;
    kv.PortaComunicacao = m_dir->filePath("saida.prn");
    bool mostrado = false;
    // The hook sees every window shown while it lives. Only the first preview runs acao; every
    // other window, including a second preview, goes to outras.
    platform::ScopedShownHook hook([&](QWidget *w) {
        auto *previa = qobject_cast<TDFMPrevi *>(w);
        if (!previa || mostrado) {
            if (outras)
                outras(w);
            return;
        }
        mostrado = true;
        acao(previa);
        // If acao left the preview open, Cancelar closes it so that Fechar can return.
        if (previa->isVisible())
            previa->CANCELAR->click();
    });
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "primeira", 0);
    kv.NovaPagina();
    kv.ImpF(1, 1, "segunda", 0);
    // The preview is shown from inside Fechar, so the hook has already run by the time Fechar
    // returns. A QVERIFY that fails inside acao only leaves that lambda.
    QVERIFY(kv.Fechar());
    QVERIFY(mostrado);
}

void TestJanelas::previewNavegaEFecha()
{
    TKolvane kv;
    bool avisado = false;
    kv.OnPreview = [&](TKolvane *) { avisado = true; };
    comPreview(kv, [](TDFMPrevi *p) {
        QVERIFY(TKolvane::PreviewAtivo());
        // The title shows the current page over the page count and is updated on each page turn.
        QCOMPARE(p->windowTitle(), QString("Kolvane Preview - Página 1/2"));
        QTest::keyClick(p, Qt::Key_PageDown);
        QCOMPARE(p->Pagina(), 2);
        QCOMPARE(p->windowTitle(), QString("Kolvane Preview - Página 2/2"));
        p->PROXIMA->click(); // no page beyond the last
        QCOMPARE(p->Pagina(), 2);
        // Home jumps to the first page, and ANTERIOR does nothing there.
        QTest::keyClick(p, Qt::Key_Home);
        QCOMPARE(p->Pagina(), 1);
        p->ANTERIOR->click();
        QCOMPARE(p->Pagina(), 1);
        p->ULTIMA->click();
        QCOMPARE(p->Pagina(), 2);
        // Printing from the preview keeps it open and the report with it.
        p->IMPRIMIR->click();
        QVERIFY(p->isVisible());
        QVERIFY(TKolvane::RelatorioAberto());
        QTest::keyClick(p, Qt::Key_Escape);
        QVERIFY(!p->isVisible());
    });
    // By this point OnPreview has run, the report has ended with an empty buffer, the preview flag
    // is cleared and the port file holds the printed report.
    QVERIFY(avisado);
    QVERIFY(!TKolvane::RelatorioAberto());
    QVERIFY(!TKolvane::PreviewAtivo());
    QVERIFY(TKolvane::Buffer().isEmpty());
    QVERIFY(LeArquivo(m_dir->filePath("saida.prn")).contains("segunda"));
}

// The preview opens with the focus in the zoom box: the page and scrolling
// keys still turn and scroll the page; the box takes only digits and Enter.
void TestJanelas::teclasDaPreviaComFocoNoZoom()
{
    TKolvane kv;
    comPreview(kv, [](TDFMPrevi *p) {
        // Activating the window lets key events reach the focus widget the same way a user's keys
        // would.
        QApplication::setActiveWindow(p->window());
        QVERIFY(QTest::qWaitForWindowActive(p->window()));
        p->ZoomVisor->setFocus(Qt::OtherFocusReason);
        // At 300% the page is larger than the viewport, so both scroll bars have room to move.
        p->DefineZoom(300);
        // The spin box may hand focus to its inner line edit, so either widget is accepted.
        QWidget *zoom = QApplication::focusWidget();
        QVERIFY(zoom && (zoom == p->ZoomVisor || p->ZoomVisor->isAncestorOf(zoom)));
        QTest::keyClick(zoom, Qt::Key_PageDown);
        QCOMPARE(p->Pagina(), 2);
        QTest::keyClick(zoom, Qt::Key_Home);
        QCOMPARE(p->Pagina(), 1);
        QTest::keyClick(zoom, Qt::Key_End);
        QCOMPARE(p->Pagina(), 2);
        QTest::keyClick(zoom, Qt::Key_PageUp);
        QCOMPARE(p->Pagina(), 1);
        QTest::keyClick(zoom, Qt::Key_Down);
        QTest::keyClick(zoom, Qt::Key_Right);
        // One arrow key scrolls 20 pixels along its axis; Up at 20 returns to 0.
        QCOMPARE(p->Scroller->verticalScrollBar()->value(), 20);
        QCOMPARE(p->Scroller->horizontalScrollBar()->value(), 20);
        QTest::keyClick(zoom, Qt::Key_Up);
        QCOMPARE(p->Scroller->verticalScrollBar()->value(), 0);
        // Scrolling and page keys leave the zoom at 300.
        QCOMPARE(p->Zoom(), 300);
        // Digits and Enter set the zoom; anything else is not taken.
        QTest::keyClick(zoom, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(zoom, "1x5-0");
        QTest::keyClick(zoom, Qt::Key_Return);
        QCOMPARE(p->Zoom(), 150);
        QCOMPARE(p->ZoomVisor->value(), 150);
    });
}

void TestJanelas::zoomInicial_data()
{
    QTest::addColumn<int>("preset");
    // A preset of 0 fits the whole page. The other rows show that 1000 and -2 fall back to 100,
    // while 10 is raised to 20.
    QTest::addColumn<int>("zoom"); // -1: the whole page
    QTest::newRow("pagina inteira") << 0 << -1;
    QTest::newRow("250") << 250 << 250;
    QTest::newRow("1000 vira 100") << 1000 << 100;
    QTest::newRow("-2 e 100") << -2 << 100;
    QTest::newRow("10 fica em 20") << 10 << 20;
}

void TestJanelas::zoomInicial()
{
    QFETCH(int, preset);
    QFETCH(int, zoom);
    TKolvane kv;
    kv.OpcoesPreview.PreviewZoom = preset;
    comPreview(kv, [zoom](TDFMPrevi *p) {
        int esperado = zoom;
        if (zoom < 0) {
            const QSize area = p->Scroller->viewport()->size();
            const QSize m = p->TamanhoMetafile();
            // Fitting the page uses the smaller of the two ratios after a 10-pixel margin, kept
            // between 20 and 400. For example, a 610 x 800 viewport and a 600 x 1000 page give
            // min(100, 79) = 79.
            esperado = std::clamp(std::min((area.width() - 10) * 100 / m.width(), (area.height() - 10) * 100 / m.height()),
                                  20, 400);
        }
        QCOMPARE(p->Zoom(), esperado);
        QCOMPARE(p->ZoomVisor->value(), esperado);
        const QSize m = p->TamanhoMetafile();
        // The drawing widget is the page scaled by the zoom plus 10 pixels each way; a page 600
        // pixels wide at 250 gives 1510.
        QCOMPARE(p->VISOR->size(), QSize(qRound(m.width() * esperado / 100.0) + 10,
                                         qRound(m.height() * esperado / 100.0) + 10));
    });
}

void TestJanelas::botoesPelasOpcoes()
{
    TKolvane kv;
    // Invisivel hides the save button, while Inativo leaves the print button shown but disabled.
    kv.OpcoesPreview.BotaoGravar = Invisivel;
    kv.OpcoesPreview.BotaoImprimir = Inativo;
    kv.OpcoesPreview.CaptionPreview = "Proposta";
    int dialogos = 0;
    auto contaDialogos = [&](QWidget *w) {
        if (auto *d = qobject_cast<QFileDialog *>(w)) {
            ++dialogos;
            d->reject();
        }
    };
    comPreview(kv, [&](TDFMPrevi *p) {
        QVERIFY(p->SALVAR->isHidden());
        QVERIFY(!p->IMPRIMIR->isEnabled());
        QVERIFY(!p->IMPRIMIR->isHidden());
        QVERIFY(p->ABRIR->isEnabled() && !p->ABRIR->isHidden());
        QCOMPARE(p->windowTitle(), QString("Proposta - Página 1/2"));
        // Ctrl+G and Ctrl+P do nothing for a hidden or disabled button: no file dialog opens, and
        // since the preview is then cancelled, nothing is printed.
        QTest::keyClick(p, Qt::Key_G, Qt::ControlModifier);
        QTest::keyClick(p, Qt::Key_P, Qt::ControlModifier);
    }, contaDialogos);
    QCOMPARE(dialogos, 0);
    QVERIFY(!QFile::exists(m_dir->filePath("saida.prn")));
}

void TestJanelas::acessoDireto_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<int>("pagina");
    QTest::addColumn<bool>("mensagem");
    // "0" and a page past the last leave the preview on page 1 without a message; only text that
    // is not a number shows one.
    QTest::newRow("2") << "2" << 2 << false;
    QTest::newRow("0") << "0" << 1 << false;
    QTest::newRow("alem do fim") << "3" << 1 << false;
    QTest::newRow("letras") << "dois" << 1 << true;
}

void TestJanelas::acessoDireto()
{
    QFETCH(QString, digitado);
    QFETCH(int, pagina);
    QFETCH(bool, mensagem);
    platform::ScriptedDialogs dialogs;
    dialogs.expectInput("Qual página deseja ver ?", digitado);
    if (mensagem)
        dialogs.expect(mtCustom, "Página inválida...");
    TKolvane kv;
    comPreview(kv, [&](TDFMPrevi *p) {
        QTest::keyClick(p, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(p->Pagina(), pagina);
    });
    VERIFY_DIALOGS(dialogs);
    // The page number is asked for in a dialog captioned "Acesso rápido".
    QCOMPARE(dialogs.records().first().caption, QString("Acesso rápido"));
}

void TestJanelas::salvarPeloDialogo()
{
    TKolvane kv;
    kv.TitulodoRelatorio = "relatorio";
    const QString pedido = m_dir->filePath("copia.doc");
    auto hookArquivo = [&](QWidget *w) {
        if (auto *d = qobject_cast<QFileDialog *>(w)) {
            QCOMPARE(d->windowTitle(), QString("Salvar relatório como..."));
            // The chosen text filter wins over the typed ".doc", so the report is saved as
            // copia.TXT.
            d->selectNameFilter("Arquivo Texto (*.TXT)");
            d->selectFile(pedido);
            QMetaObject::invokeMethod(d, "accept");
        }
    };
    comPreview(kv, [](TDFMPrevi *p) { p->SALVAR->click(); }, hookArquivo);
    // Page 1 is padded to 66 lines before page 2 starts.
    QCOMPARE(LeArquivo(m_dir->filePath("copia.TXT")),
             QByteArray("primeira\r\n") + QByteArray("\r\n").repeated(65) + "segunda\r\n");
}

void TestJanelas::modeloPeloNome_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("atual");
    QTest::addColumn<int>("modelo");
    // The model is chosen from words in the printer name. "EPSON LX-300 (HP)" shows Epson taking
    // precedence over HP, and a name containing none of the words keeps the current model.
    QTest::newRow("generic") << "Generic / Text Only" << int(HP) << int(Epson);
    QTest::newRow("generico") << "Genérico somente texto" << int(HP) << int(Epson);
    QTest::newRow("deskjet") << "DeskJet 840C" << int(Epson) << int(HP);
    QTest::newRow("epson e hp") << "EPSON LX-300 (HP)" << int(Rima) << int(Epson);
    QTest::newRow("emilia") << "Emilia PS" << int(Epson) << int(Rima);
    QTest::newRow("grafico") << "Gráfico da sala" << int(Epson) << int(Grafico);
    QTest::newRow("especial") << "Impressora especial" << int(Epson) << int(Personalizado);
    QTest::newRow("nenhuma palavra") << "Matricial" << int(Rima) << int(Rima);
}

void TestJanelas::modeloPeloNome()
{
    QFETCH(QString, nome);
    QFETCH(int, atual);
    QTEST(int(TDFMsetup::ModeloPeloNome(nome, TModelo(atual))), "modelo");
}

void TestJanelas::setupAplica()
{
    TKolvane kv;
    kv.CaptionSetup = "Configura";
    kv.ImpressoraPersonalizada.NomeImpressora = "Minha";
    platform::ScopedShownHook hook([](QWidget *w) {
        auto *s = qobject_cast<TDFMsetup *>(w);
        if (!s)
            return;
        QCOMPARE(s->windowTitle(), QString("Configura"));
        // The list holds five models, with the custom printer's name last.
        QCOMPARE(s->MODELOS->count(), 5);
        QCOMPARE(s->MODELOS->itemText(4), QString("Minha"));
        QCOMPARE(s->MODELOS->itemText(1), QString("Rima / Emilia"));
        // The first option (all pages) starts selected, and the start page field stays disabled
        // until the range option is chosen.
        QCOMPARE(s->SELPAG->ItemIndex(), 0);
        QVERIFY(!s->PAGINI->isEnabled());
        QVERIFY(s->CANCELAR->isVisible());
        s->IMPRESSORAS->setCurrentText("HP DeskJet 840C");
        // Choosing the DeskJet selects the HP model from its name.
        s->IMPRESSORASChange();
        QCOMPARE(s->MODELOS->currentIndex(), int(HP));
        s->SELPAG->SetItemIndex(1);
        QVERIFY(s->PAGINI->isEnabled());
        s->PAGINI->setText("0");
        // Leaving the field corrects page 0 to 1.
        s->PAGINIExit();
        QCOMPARE(s->PAGINI->text(), QString("1"));
        s->PAGFIM->setText("3");
        s->COPIAS->setValue(2);
        s->PREVIEW->setChecked(true);
        s->OK->click();
    });
    QVERIFY(kv.Abrir());
    QVERIFY(kv.Setup());
    QCOMPARE(kv.Impressora, HP);
    // The port comes from the fake's table for the chosen printer, and that printer also becomes
    // the system's current printer.
    QCOMPARE(kv.PortaComunicacao, QString("usb://HP/DeskJet"));
    QCOMPARE(m_sistema->atual, QString("HP DeskJet 840C"));
    // The page range and copy count are set on the open report, which stays open after OK.
    QCOMPARE(TKolvane::PrimeiraPagina(), 1);
    QCOMPARE(TKolvane::UltimaPagina(), 3);
    QCOMPARE(TKolvane::Copias(), 2);
    QVERIFY(kv.OpcoesPreview.Preview);
    QCOMPARE(TKolvane::Escapes().Inicializar, QByteArray("\x1b" "E")); // set up for the HP model
    QVERIFY(TKolvane::RelatorioAberto());
}

void TestJanelas::setupCanceladoDescartaRelatorio()
{
    TKolvane kv;
    // A start page other than 1 opens the window on the range option, already filled in with 2 and
    // 9999.
    kv.PaginaInicial = 2;
    bool cancelado = false;
    kv.OnCancel = [&](TKolvane *) { cancelado = true; };
    platform::ScopedShownHook hook([](QWidget *w) {
        if (auto *s = qobject_cast<TDFMsetup *>(w)) {
            QCOMPARE(s->SELPAG->ItemIndex(), 1);
            QCOMPARE(s->PAGINI->text(), QString("2"));
            QCOMPARE(s->PAGFIM->text(), QString("9999"));
            s->CANCELAR->click();
        }
    });
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "x", 0);
    // Cancelling returns false, calls OnCancel, aborts the report and empties its buffer.
    QVERIFY(!kv.Setup());
    QVERIFY(cancelado);
    QVERIFY(TKolvane::RelatorioAbortado());
    QVERIFY(TKolvane::Buffer().isEmpty());
}

void TestJanelas::progressoAnima()
{
    TDFMProgr p(nullptr, "Lendo", "arquivo.kvr");
    QCOMPARE(p.NOMEREL->text(), QString("arquivo.kvr"));
    // The timer fires every 500 ms. Each tick advances the frame, and the sixth tick takes it from
    // 5 back to 0.
    QCOMPARE(p.Timer1->interval(), 500);
    QCOMPARE(p.Quadro(), 0);
    for (int i = 1; i <= 5; ++i)
        p.Timer1Timer();
    QCOMPARE(p.Quadro(), 5);
    p.Timer1Timer();
    QCOMPARE(p.Quadro(), 0);
    // Inicia sets the bar's maximum to the item count, and each Avanca adds one.
    p.Inicia(3);
    p.Avanca();
    QCOMPARE(p.Progresso->value(), 1);
    QCOMPARE(p.Progresso->maximum(), 3);
}

void TestJanelas::progressoNomeLongo()
{
    // The path is too long for the label, so the label shows a shortened form that keeps the start
    // and the file name, while the tooltip keeps the full path.
    const QString nome = "/tmp/relatorios/" + QString(60, QChar('x')) + "/titulos em aberto.kvr";
    TDFMProgr p(nullptr, "Gravando", nome);
    const QString mostrado = p.NOMEREL->text();
    QVERIFY(p.NOMEREL->fontMetrics().horizontalAdvance(mostrado) <= p.NOMEREL->width());
    QVERIFY(mostrado.startsWith("/tmp/"));
    QVERIFY(mostrado.endsWith("aberto.kvr"));
    QCOMPARE(p.NOMEREL->toolTip(), nome);
}

void TestJanelas::tamanhoDaFigura_data()
{
    QTest::addColumn<bool>("remalina");
    QTest::addColumn<bool>("impressao");
    QTest::addColumn<QSize>("tamanho");
    QTest::addColumn<QPoint>("origem");
    // Cells are 8 x 16 pixels, so 80 columns by 66 lines make 640 x 1056. Remalina adds 70 pixels
    // of width, with the text starting at x = 36. Without it, a 15-pixel frame surrounds the page.
    // The printing picture has neither.
    QTest::newRow("remalina") << true << false << QSize(80 * 8 + 70, 66 * 16) << QPoint(36, 0);
    QTest::newRow("moldura") << false << false << QSize(80 * 8 + 30, 66 * 16 + 30) << QPoint(15, 15);
    QTest::newRow("impressao") << true << true << QSize(80 * 8, 66 * 16) << QPoint(0, 0);
}

void TestJanelas::tamanhoDaFigura()
{
    QFETCH(bool, remalina);
    QFETCH(bool, impressao);
    TKolvane kv;
    kv.OpcoesPreview.Remalina = remalina;
    const auto o = impressao ? matrixprint::OpcoesDesenho::ParaImpressao(kv)
                             : matrixprint::OpcoesDesenho::ParaPreview(kv);
    QTEST(o.Tamanho(), "tamanho");
    QTEST(o.OrigemTexto(), "origem");
}

void TestJanelas::desenhoDeBoxETexto()
{
    TKolvane kv;
    QVERIFY(kv.Abrir());
    kv.Linha(2, 3, 5);          // single horizontal line, cells of columns 3..5
    kv.ImpF(4, 1, "WWWW", 128); // 20 cpi: half-width cells
    const auto o = matrixprint::OpcoesDesenho::ParaImpressao(kv);
    QImage imagem(o.Tamanho(), QImage::Format_RGB32);
    {
        QPainter p(&imagem);
        QVERIFY(matrixprint::DesenhaPagina(p, o, 1));
    }
    auto escuro = [&](int x, int y) { return qGray(imagem.pixel(x, y)) < 128; };
    // The line lies at y = 7 of line 2, from column 3 to the end of column 5.
    QVERIFY(escuro(2 * 8 + 1, 16 + 7));
    QVERIFY(escuro(4 * 8 + 6, 16 + 7));
    // Nothing is drawn four pixels higher, nor in column 6 at x = 43.
    QVERIFY(!escuro(2 * 8 + 1, 16 + 3));
    QVERIFY(!escuro(5 * 8 + 3, 16 + 7));
    // Four letters at 20 cpi take 16 pixels: nothing beyond them.
    bool dentro = false;
    for (int x = 0; x < 16; ++x)
        for (int y = 48; y < 64; ++y)
            dentro = dentro || escuro(x, y);
    QVERIFY(dentro);
    for (int x = 17; x < 40; ++x)
        for (int y = 48; y < 64; ++y)
            QVERIFY2(!escuro(x, y), qPrintable(QString("%1,%2").arg(x).arg(y)));
}

void TestJanelas::retanguloImpressao_data()
{
    QTest::addColumn<int>("passo");
    QTest::addColumn<int>("lpp");
    QTest::addColumn<QRect>("retangulo");
    // A4 at 600 dpi with 100-pixel offsets: margins 118 + 100.
    QTest::newRow("80 colunas 10cpi") << 10 << int(Seis) << QRect(218, 218, 4800, 6600);
    // 17 cpi: 80 columns are 2824 pixels wide; 66 lines at 8 lpi are 4950.
    QTest::newRow("17cpi oito") << 17 << int(Oito) << QRect(218, 218, 2824, 4950);
}

// A 4960 x 7016 page minus 218 on each side leaves 4524 x 6580 to print in. At 10 cpi with Seis
// spacing, 80 columns take 4800 pixels and 66 lines take 6600.
void TestJanelas::retanguloImpressao()
{
    QFETCH(int, passo);
    QFETCH(int, lpp);
    matrixprint::CapacidadesDispositivo caps;
    caps.logPixelsX = caps.logPixelsY = 600;
    caps.physicalWidth = 4960;
    caps.physicalHeight = 7016;
    caps.physicalOffsetX = caps.physicalOffsetY = 100;
    const QRect r = matrixprint::RetanguloImpressao(caps, 66, 80, TLinha(lpp), passo);
    if (passo == 10) {
        // 4800 x 6600 does not fit 4524 x 6580: shrunk by 4800 / 4524.
        const double fator = 4800.0 / 4524.0;
        // Both sides shrink by the same factor, so the page keeps its shape: the width becomes
        // 4524 and the height about 6220. The 17 cpi page fits and is kept at its own size.
        QCOMPARE(r, QRect(218, 218, int(4800 / fator), int(6600 / fator)));
    } else {
        QTEST(r, "retangulo");
    }
}

void TestJanelas::impressaoGrafica()
{
    // The fake's graphic printer writes a PDF to this path, so the graphic model's output can be
    // read back.
    m_sistema->arquivoPdf = m_dir->filePath("grafico.pdf");
    TKolvane kv;
    kv.Impressora = Grafico;
    kv.TestarPorta = false;
    int depois = 0;
    kv.OnAfterPrint = [&](TKolvane *) { ++depois; };
    QVERIFY(kv.Abrir());
    kv.ImpF(1, 1, "Ação", 0);
    kv.Linha(2, 1, 10, 1, true);
    kv.NovaPagina();
    kv.ImpF(1, 1, "segunda", 0);
    QVERIFY(kv.Fechar());
    // OnAfterPrint runs once for the whole report.
    QCOMPARE(depois, 1);
    const QByteArray pdf = LeArquivo(m_dir->filePath("grafico.pdf"));
    QVERIFY(pdf.startsWith("%PDF"));
    // The three endings match page objects but not "/Type /Pages", so the count comes to the
    // report's two pages.
    QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);
}

QTEST_MAIN(TestJanelas)
#include "test_janelas.moc"
