// Keys and clicks at full speed through a real X server, around the boxes
// of the settlement window, the purchase entry and the debtors' register:
// the program's main window and its windows shown by the X server under a
// window manager, the keys typed with XTest as a keyboard types them, queued
// before the program reads any, and another program's window beside it, which
// the user picks in the middle of a run. Run by scripts/ci-x11.sh (Xvfb and
// openbox), which names the display in FACTORING_X11_DISPLAY; without it the
// test is skipped.

#include "usuario_x.h"

#include "../app/cedente_acme.h"

#include "app/principal.h"
#include "controls/calc_edit.h"
#include "controls/currency_edit.h"
#include "controls/date_edit.h"
#include "core/chamador.h"
#include "core/utils.h"
#include "entry/proposta_simples.h"
#include "movements/baixa_titulos.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/ui/application.h"
#include "platform/ui/key_handoff.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/modal.h"
#include "platform/ui/radio_group.h"
#include "registers/db_controls.h"
#include "registers/edit_sacado.h"
#include "reports/recibo.h"
#include "testdb.h"

#include <QAbstractNativeEventFilter>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <cstdio>

namespace {

const QString kInformeNossoNumero = QStringLiteral("Informe o Nosso Numero do Título");
const QString kIncluirTitulo = QStringLiteral("Deseja incluir o titulo.");

// The program's main window, as the clerk starts it, over a database with
// an assignor, a debtor and an open title (nosso número 9, R$ 1.000,00).
class Programa {
public:
    Programa()
    {
        DefineDiretorioSistema(m_dir.path());
        QFile ini(m_dir.filePath(QStringLiteral("Brimtal.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Inicio]\r\nBase_Dados=" + m_db.path().toUtf8()
                      + "\r\nUSER_NAME=SYSDBA\r\nPASSWORD=\r\n[Parametros do Sistema]\r\nTIP_ENT_TITULOS=P\r\n");
        ini.close();
        m_db.exec("INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
                  "CODIGO_NATUREZA, FATOR, VLFLOAT, TIPOCALCULO) VALUES (7, 'ACME FOMENTO LTDA', "
                  "'11222333000181', 'N', 'N', 1, 1, 3, 1, '0')");
        m_db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (1, 'JOSE DA SILVA', '52998224725')");
        m_db.exec("INSERT INTO MOVIMENTO_GERAL (SEQUENCIAL, NOSSO_NUMERO, SACADOS, CODIGO_CEDENTE, DATA_ENTRADA, "
                  "NUM_TITULO, DATA_VENCIMENTO, VALOR_TITULO, SALDO, STATUS, BAIXA, SUB_TIP_TITULO, TIP_TITULOS) "
                  "VALUES (9, 9, 1, 7, '2026-01-01', '123', '2026-12-01', 1000, 1000, 'A', 'N', 'D', 2)");
        m_principal = std::make_unique<T_frmPrincipal>();
        m_ok = m_principal->FormCreate();
        m_principal->showMaximized();
    }
    ~Programa()
    {
        m_principal.reset();
        Conexao().close();
    }

    // Opens a window as the clerk does from the menu or the tool bar.
    template <class Janela>
    Janela *abre(QAction *acao)
    {
        acao->trigger();
        QMdiSubWindow *sub = m_principal->mdiArea()->activeSubWindow();
        return m_ok && sub ? qobject_cast<Janela *>(sub->widget()) : nullptr;
    }

    T_frmPrincipal *principal() const { return m_principal.get(); }
    const TestDb &db() const { return m_db; }

private:
    QTemporaryDir m_dir;
    TestDb m_db;
    std::unique_ptr<T_frmPrincipal> m_principal;
    bool m_ok = false;
};

xcb_window_t JanelaPrincipal(UsuarioX &u, const Programa &programa)
{
    return u.naInterface([&] { return xcb_window_t(programa.principal()->winId()); });
}

// The other program shown and then the program's main window given the
// focus as the user gives it (from a task bar), `foco` focused there.
void Prepara(UsuarioX &u, OutroPrograma &outro, const Programa &programa, QWidget *foco)
{
    u.ativa(outro.janela());
    u.envia();
    outro.esperaFoco(true);
    const xcb_window_t principal = JanelaPrincipal(u, programa);
    u.ativa(principal);
    u.envia();
    u.espera(QStringLiteral("a janela principal ativa"), [&] {
        return u.mesmoPrograma(u.foco(), principal)
               && u.naInterface([&] { return QApplication::activeWindow() == programa.principal(); });
    });
    outro.esperaFoco(false);
    u.naInterface([&] { foco->setFocus(Qt::OtherFocusReason); });
}

// The user comes back to the program, picking its main window in the task
// bar (the window manager gives the focus to the box in front of it, if any).
void Volta(UsuarioX &u, OutroPrograma &outro, const Programa &programa)
{
    const xcb_window_t principal = JanelaPrincipal(u, programa);
    u.ativa(principal);
    u.envia();
    u.espera(QStringLiteral("o programa com o foco"), [&] {
        return u.mesmoPrograma(u.foco(), principal)
               && u.naInterface([&] { return QApplication::activeWindow() != nullptr; });
    });
    outro.esperaFoco(false);
}

// "Baixa Parcial" chosen with no nosso número: its box on screen, with the
// focus, and everything the program asked of the X server and the window
// manager done.
void AbreCaixa(UsuarioX &u)
{
    u.tecla(tecla::Down);
    u.envia();
    u.espera(QStringLiteral("a caixa com o foco"), [&] {
        const auto caixa = u.naInterface([] {
            auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return m && m->text() == kInformeNossoNumero && QApplication::activeWindow() == m
                       ? xcb_window_t(m->winId())
                       : xcb_window_t(XCB_NONE);
        });
        return caixa != XCB_NONE && u.foco() == caixa;
    });
    u.sincronizaPrograma();
    u.sincronizaGerenciador();
}

// Until the program read every event the X server made for it before now,
// and whatever it and the window manager asked of each other meanwhile is
// done (a box it showed is on screen as the window manager left it).
void Sincroniza(UsuarioX &u)
{
    for (int i = 0; i < 2; ++i) {
        u.sincronizaPrograma();
        u.sincronizaGerenciador();
    }
}

// Until the program delivered every key it holds (and read whatever the X
// server had made for it before).
void Assenta(UsuarioX &u)
{
    u.sincronizaPrograma();
    u.espera(QStringLiteral("as teclas entregues"), [&] {
        return u.naInterface([] {
            QCoreApplication::processEvents();
            return platform::PendingHandOffKeys() == 0;
        });
    });
}

// A run typed while the program reads nothing, and the other program's
// window picked at once; "789" typed there then must reach it alone. Once
// the program did all it could, the user comes back to it, and its keys
// are delivered. Returns whether the focus stayed on the other program
// until then.
bool TrocaEVolta(UsuarioX &u, OutroPrograma &outro, const Programa &programa, const std::function<void()> &run)
{
    {
        const auto pausa = u.pausaPrograma();
        run();
        u.ativa(outro.janela());
        u.envia();
        outro.esperaFoco(true);
    }
    Sincroniza(u);
    u.digita(QStringLiteral("789"));
    u.envia();
    outro.esperaTexto(QStringLiteral("789"));
    Sincroniza(u);
    const bool ficou = u.mesmoPrograma(u.foco(), outro.janela());
    Volta(u, outro, programa);
    Assenta(u);
    return ficou;
}

// Alt pressed with a letter, as the clerk presses a button's accelerator.
void Alt(UsuarioX &u, char16_t letra)
{
    u.aperta(tecla::AltL);
    u.tecla(letra);
    u.solta(tecla::AltL);
}

// Ctrl+A: everything in the edit selected.
void SelecionaTudo(UsuarioX &u)
{
    u.aperta(tecla::ControlL);
    u.tecla(u'a');
    u.solta(tecla::ControlL);
}

// The centre of a widget on the screen.
QPoint Centro(UsuarioX &u, QWidget *w)
{
    return u.naInterface([w] { return w->mapToGlobal(w->rect().center()); });
}

// Types `texto`, '\n' for Enter.
void Digita(UsuarioX &u, const QString &texto)
{
    for (QChar c : texto) {
        if (c == u'\n')
            u.tecla(tecla::Return);
        else
            u.digita(QString(c));
    }
}

// Stops the program's thread (through the user) when it reads that its main
// window lost the focus while a box is open: the box shown, and the program
// busy before it took note that the box has the focus. Once.
class ParaNoFocoPerdido : public QAbstractNativeEventFilter {
public:
    ParaNoFocoPerdido(UsuarioX *usuario, xcb_window_t principal, std::atomic<xcb_window_t> &caixa)
        : m_usuario(usuario), m_principal(principal), m_caixa(caixa)
    {
        qApp->installNativeEventFilter(this);
    }
    ~ParaNoFocoPerdido() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        auto *evento = static_cast<xcb_generic_event_t *>(message);
        if (!m_usuario || (evento->response_type & 0x7f) != XCB_FOCUS_OUT)
            return false;
        auto *foco = reinterpret_cast<xcb_focus_out_event_t *>(evento);
        QWindow *caixa = QGuiApplication::modalWindow();
        if (foco->event != m_principal || foco->detail == XCB_NOTIFY_DETAIL_POINTER || !caixa)
            return false;
        m_caixa = xcb_window_t(caixa->winId());
        std::exchange(m_usuario, nullptr)->para();
        return false;
    }

private:
    UsuarioX *m_usuario;
    xcb_window_t m_principal;
    std::atomic<xcb_window_t> &m_caixa;
};

// Stops the program's thread (through the user) when a message box gets an
// Enter, before the box handles it. Once.
class ParaNoEnter : public QObject {
public:
    explicit ParaNoEnter(UsuarioX *usuario) : m_usuario(usuario) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_usuario && event->type() == QEvent::KeyPress && watched->isWidgetType()
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
            && qobject_cast<QMessageBox *>(static_cast<QWidget *>(watched)->window()))
            std::exchange(m_usuario, nullptr)->para();
        return false;
    }

private:
    UsuarioX *m_usuario;
};

// The texts of the message boxes shown, in order (and what else a test
// does with the windows shown).
class Caixas {
public:
    explicit Caixas(std::function<void(QWidget *)> tambem = {})
        : m_gancho([this, tambem](QWidget *w) {
              if (auto *m = qobject_cast<QMessageBox *>(w))
                  vistas << m->text();
              if (tambem)
                  tambem(w);
          })
    {
    }
    QStringList vistas;

private:
    platform::ScopedShownHook m_gancho;
};

// Records the keys typed with Alt that reach a widget of another window
// than the main window (the window a button pressed by its accelerator
// opened).
class AltForaDaPrincipal : public QObject {
public:
    explicit AltForaDaPrincipal(QWidget *principal) : m_principal(principal) { qApp->installEventFilter(this); }
    QStringList vistas;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto *key = static_cast<QKeyEvent *>(event);
            QWidget *janela = static_cast<QWidget *>(watched)->window();
            if ((key->modifiers() & Qt::AltModifier) && key->key() != Qt::Key_Alt && janela != m_principal)
                vistas << QStringLiteral("Alt+%1 em \"%2\"").arg(QKeySequence(key->key()).toString(),
                                                                janela->windowTitle());
        }
        return false;
    }

private:
    QWidget *m_principal;
};

// The purchase entry with its assignor chosen, ready for the first title.
TfPropostaSimples *AbreCompra(Programa &programa)
{
    auto *compra = programa.abre<TfPropostaSimples>(programa.principal()->ActionTitulos);
    if (!compra)
        return nullptr;
    compra->RecebeCedente(CedenteAcme());
    compra->EdtFator->SetValue(3);
    return compra;
}

// A title typed from the focus the entry gives after the last one: for a
// cheque its clearing code, bank, branch and account first; the debtor's
// document (empty: the one typed before, kept), the name found, "Salvar na
// Lista" and "Sim" in its box.
QString Titulo(bool cheque, const QString &numero, const QDate &vencimento, const QString &valor,
               const QString &documento)
{
    QString t;
    if (cheque)
        t += QStringLiteral("018\n237\n1234\n567890\n");
    t += numero + u'\n' + vencimento.toString(QStringLiteral("ddMMyyyy")) + u'\n' + valor + u'\n' + documento;
    return t + QStringLiteral("\n\n\n\n");
}

// The list of a purchase as typed: kind, clearing code, bank, title
// number, due date and face value of each row.
QStringList Lista(TfPropostaSimples *compra)
{
    QStringList linhas;
    TExMemoryData &cds = compra->CDS;
    cds.First();
    while (!cds.Eof()) {
        auto campo = [&](const char *nome) { return cds.FieldByName(QString::fromLatin1(nome))->AsString(); };
        linhas << QStringList{campo("Tipo"), campo("Comp"), campo("Banco"), campo("Titulo"),
                              cds.FieldByName(QStringLiteral("Dt_Vencimento"))->AsDateTime().date().toString(Qt::ISODate),
                              campo("Valor")}
                      .join(u' ');
        cds.Next();
    }
    return linhas;
}

} // namespace

class TestTeclasX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void caixaEJanelaAbaixo();
    void teclaRepetidaParaAoSoltar();
    void trocaDePrograma_data();
    void trocaDePrograma();
    void altEfetuaBaixa_data();
    void altEfetuaBaixa();
    void altFechaCompra();
    void cliqueDepoisDasTeclas();
    void cliqueNoTipoDoTitulo();
    void compraComTrocaNoMeio();
    void cadastroComTrocaNoMeio();
};

void TestTeclasX11::initTestCase()
{
    // The window manager is up before anything is shown.
    UsuarioX gerenciador([](UsuarioX &u) { u.esperaGerenciador(); });
    QCOMPARE(gerenciador.executa().join('\n'), QString());
}

// One run typed at once: the key that opens the box, Enter for its OK, the
// nosso número, Shift+Tab back to the due-date edit and a date there. Every
// key lands where it was typed for, in order, and no key or modifier stays
// down, at the X server or for the program.
void TestTeclasX11::caixaEJanelaAbaixo()
{
    Programa programa;
    T_frmBaixaTitulos *baixa = programa.abre<T_frmBaixaTitulos>(programa.principal()->BaixaTitulos);
    QVERIFY(baixa);
    Caixas caixas;
    QString nossoNumero, vencimento, foco;
    int abaixo = -1;
    uint16_t modificadores = 0xffff;
    Qt::KeyboardModifiers modificadoresQt;
    UsuarioX usuario([&](UsuarioX &u) {
        OutroPrograma outro(u);
        Prepara(u, outro, programa, baixa->ComboBox1);
        u.tecla(tecla::Down);
        u.tecla(tecla::Return);
        u.digita(QStringLiteral("456"));
        u.aperta(tecla::ShiftL);
        u.tecla(tecla::Tab);
        u.solta(tecla::ShiftL);
        u.digita(QStringLiteral("31122026"));
        u.envia();
        u.espera(QStringLiteral("a data digitada"), [&] {
            return u.naInterface([&] { return baixa->DateEdit2->text() == QLatin1String("31/12/2026"); });
        });
        Assenta(u);
        u.naInterface([&] {
            nossoNumero = baixa->_EdtNosso_Numero->text();
            vencimento = baixa->DateEdit2->text();
            foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            modificadoresQt = QGuiApplication::queryKeyboardModifiers();
        });
        abaixo = u.teclasAbaixo();
        modificadores = u.modificadores();
    });
    QCOMPARE(usuario.executa().join('\n'), QString());
    QCOMPARE(caixas.vistas, QStringList{kInformeNossoNumero});
    QCOMPARE(baixa->ComboBox1->currentIndex(), int(T_frmBaixaTitulos::BaixaParcialTipo));
    QCOMPARE(nossoNumero, QString("456"));
    QCOMPARE(vencimento, QString("31/12/2026"));
    QCOMPARE(foco, baixa->DateEdit2->objectName());
    QCOMPARE(abaixo, 0);
    QCOMPARE(modificadores, uint16_t(0));
    QCOMPARE(modificadoresQt, Qt::NoModifier);
}

// A digit held down right after the Enter that answers the box repeats in
// the nosso número, and stops when it is released: once the X server has
// taken the release, nothing more arrives and no key is down.
void TestTeclasX11::teclaRepetidaParaAoSoltar()
{
    Programa programa;
    T_frmBaixaTitulos *baixa = programa.abre<T_frmBaixaTitulos>(programa.principal()->BaixaTitulos);
    QVERIFY(baixa);
    QString aoSoltar, depois;
    int abaixo = -1;
    UsuarioX usuario([&](UsuarioX &u) {
        OutroPrograma outro(u);
        Prepara(u, outro, programa, baixa->ComboBox1);
        u.tecla(tecla::Down);
        u.tecla(tecla::Return);
        u.aperta(u'7');
        u.envia();
        u.espera(QStringLiteral("a tecla repetir"), [&] {
            return u.naInterface([&] { return baixa->_EdtNosso_Numero->text().size() >= 4; });
        });
        u.solta(u'7');
        u.envia();
        u.foco(); // the release taken: the server repeats the key no more
        Assenta(u);
        aoSoltar = u.naInterface([&] { return baixa->_EdtNosso_Numero->text(); });
        Assenta(u);
        depois = u.naInterface([&] { return baixa->_EdtNosso_Numero->text(); });
        abaixo = u.teclasAbaixo();
    });
    QCOMPARE(usuario.executa().join('\n'), QString());
    QCOMPARE(depois, aoSoltar);
    QCOMPARE(aoSoltar, QString(aoSoltar.size(), u'7'));
    QCOMPARE(abaixo, 0);
}

// When the user picks another program's window, against what the program
// has done by then.
enum class Momento {
    // The program was busy: it had read none of the keys, not even the one
    // that opens the box, which it shows after the switch.
    CaixaDepoisDaTroca,
    // The box has the focus, but the program was busy: it had shown the box
    // and not yet read that the box took the focus from the window below,
    // nor any key.
    CaixaRecemAberta,
    // The box on screen; the program was busy and read none of the keys.
    AntesDeLerAsTeclas,
    // The box on screen; the program hands the keys on meanwhile.
    EnquantoEntrega,
    // The box on screen; the program was busy handing the box its Enter
    // (pressed, not yet released): the keys after it reached the box (the X
    // server still had it shown, with the focus) and were read once the box
    // had closed.
    AoEntregarOEnter,
};
Q_DECLARE_METATYPE(Momento)

void TestTeclasX11::trocaDePrograma_data()
{
    QTest::addColumn<Momento>("momento");
    QTest::newRow("a caixa aberta depois da troca") << Momento::CaixaDepoisDaTroca;
    QTest::newRow("a caixa recém-aberta") << Momento::CaixaRecemAberta;
    QTest::newRow("antes de o programa ler as teclas") << Momento::AntesDeLerAsTeclas;
    QTest::newRow("enquanto o programa entrega as teclas") << Momento::EnquantoEntrega;
    QTest::newRow("enquanto a caixa recebe o Enter") << Momento::AoEntregarOEnter;
}

// Enter 1 2 3 typed for the box, and at once the user picks another
// program's window: the focus stays there (a box the program shows by then
// does not take it), and what is typed next reaches that program alone.
// When the user comes back, every key typed before the switch reaches the
// program, in order, where it was typed for (the box's Enter, then the
// nosso número), before what is typed then.
void TestTeclasX11::trocaDePrograma()
{
    QFETCH(Momento, momento);
    Programa programa;
    T_frmBaixaTitulos *baixa = programa.abre<T_frmBaixaTitulos>(programa.principal()->BaixaTitulos);
    QVERIFY(baixa);
    Caixas caixas;
    QString nossoNumero, antesDaVolta, outroTexto;
    bool focoNoOutro = false;
    bool outroComFoco = false;
    std::atomic<xcb_window_t> caixa = XCB_NONE;
    UsuarioX usuario([&](UsuarioX &u) {
        OutroPrograma outro(u);
        Prepara(u, outro, programa, baixa->ComboBox1);
        std::unique_ptr<UsuarioX::Pausa> pausa;
        if (momento == Momento::CaixaDepoisDaTroca) {
            pausa = u.pausaPrograma();
            u.tecla(tecla::Down);
        } else if (momento == Momento::CaixaRecemAberta) {
            // The program stops as it reads that the box took the focus.
            u.tecla(tecla::Down);
            u.envia();
            pausa = u.esperaParada();
            u.espera(QStringLiteral("a caixa com o foco"), [&] { return u.foco() == caixa; });
            u.sincronizaGerenciador(); // what the program asked before it stopped is done
        } else {
            AbreCaixa(u);
            if (momento == Momento::AntesDeLerAsTeclas)
                pausa = u.pausaPrograma();
        }
        if (momento == Momento::AoEntregarOEnter) {
            // The program stops as the box gets its Enter, still held down.
            u.aperta(tecla::Return);
            u.envia();
            pausa = u.esperaParada();
            u.solta(tecla::Return);
        } else {
            u.tecla(tecla::Return);
        }
        u.digita(QStringLiteral("123"));
        u.ativa(outro.janela());
        u.envia();
        outro.esperaFoco(true);
        pausa.reset();
        // The box shown (and on the screen, unless its Enter was delivered
        // before the switch).
        u.espera(QStringLiteral("a caixa mostrada"), [&] {
            return u.naInterface([&] {
                QWidget *m = QApplication::activeModalWidget();
                return !caixas.vistas.isEmpty() && (!m || (m->windowHandle() && m->windowHandle()->isExposed()));
            });
        });
        // Whatever the program and the window manager asked of each other
        // is done by now.
        Sincroniza(u);
        u.digita(QStringLiteral("789"));
        u.envia();
        outro.esperaTexto(QStringLiteral("789"));
        Sincroniza(u);
        focoNoOutro = u.mesmoPrograma(u.foco(), outro.janela());
        outroComFoco = outro.temFoco();
        antesDaVolta = u.naInterface([&] { return baixa->_EdtNosso_Numero->text(); });
        Volta(u, outro, programa);
        Assenta(u);
        u.digita(QStringLiteral("45"));
        u.envia();
        Assenta(u);
        outroTexto = outro.texto();
        nossoNumero = u.naInterface([&] { return baixa->_EdtNosso_Numero->text(); });
    });
    ParaNoFocoPerdido parada(momento == Momento::CaixaRecemAberta ? &usuario : nullptr,
                             xcb_window_t(programa.principal()->winId()), caixa);
    ParaNoEnter paradaNoEnter(momento == Momento::AoEntregarOEnter ? &usuario : nullptr);
    QCOMPARE(usuario.executa().join('\n'), QString());
    QVERIFY(focoNoOutro);
    QVERIFY(outroComFoco);
    QCOMPARE(outroTexto, QString("789"));
    QCOMPARE(caixas.vistas, QStringList{kInformeNossoNumero});
    // Those delivered before the switch were the first ones, in order.
    QVERIFY2(QStringLiteral("123").startsWith(antesDaVolta), qPrintable(antesDaVolta));
    QCOMPARE(nossoNumero, QString("12345"));
}

// Alt+E presses "&Efetuar Baixa": with "Baixa Parcial" its box asks the
// value, and the value typed on at once replaces its "0,00" whole; with
// "Baixa Total" the title marked is settled. Then the receipt, a window of
// its own. No Alt+E reaches the box or the receipt.
void TestTeclasX11::altEfetuaBaixa_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<double>("saldo");
    QTest::newRow("Baixa Parcial: a caixa do valor") << int(T_frmBaixaTitulos::BaixaParcialTipo) << "100\n" << 900.0;
    QTest::newRow("Baixa Total: o recibo") << int(T_frmBaixaTitulos::BaixaTotalTipo) << "" << 0.0;
}

void TestTeclasX11::altEfetuaBaixa()
{
    QFETCH(int, tipo);
    QFETCH(QString, digitado);
    QFETCH(double, saldo);
    Programa programa;
    T_frmBaixaTitulos *baixa = programa.abre<T_frmBaixaTitulos>(programa.principal()->BaixaTitulos);
    QVERIFY(baixa);
    baixa->_EdtNosso_Numero->setText(QStringLiteral("9"));
    baixa->ComboBox1->setCurrentIndex(tipo);
    baixa->SpeedButton1Click();
    QCOMPARE(baixa->CDS->RecordCount(), 1);
    baixa->DBGrid1CellClick(0, QStringLiteral("BAIXA"));
    AltForaDaPrincipal alt(programa.principal());
    bool recibo = false;
    Caixas caixas([&](QWidget *w) {
        if (auto *r = qobject_cast<TfrmRecibo *>(w)) {
            recibo = true;
            r->Botao_Fechar->click();
        }
    });
    UsuarioX usuario([&](UsuarioX &u) {
        OutroPrograma outro(u);
        Prepara(u, outro, programa, baixa->ComboBox1);
        Alt(u, u'e');
        Digita(u, digitado);
        u.envia();
        u.espera(QStringLiteral("o recibo"), [&] { return u.naInterface([&] { return recibo; }); });
        Assenta(u);
    });
    QCOMPARE(usuario.executa().join('\n'), QString());
    QCOMPARE(alt.vistas, QStringList());
    QCOMPARE(caixas.vistas, QStringList());
    QCOMPARE(programa.db().value("SELECT SALDO FROM MOVIMENTO_GERAL WHERE NOSSO_NUMERO = 9").toDouble(), saldo);
}

// Alt+F presses "&Fechar" of a purchase with a title listed, which asks
// whether to save it: no Alt+F reaches that box, and Esc after it answers
// "Não": the window closes and nothing is saved.
void TestTeclasX11::altFechaCompra()
{
    Programa programa;
    TfPropostaSimples *compra = AbreCompra(programa);
    QVERIFY(compra);
    AltForaDaPrincipal alt(programa.principal());
    Caixas caixas([](QWidget *w) {
        if (auto *m = qobject_cast<QMessageBox *>(w); m && m->text() == kIncluirTitulo)
            m->findChild<QPushButton *>(QStringLiteral("Sim"))->click();
    });
    compra->DTVencimento->SetDate(compra->DTEntrada->Date().addDays(30));
    compra->EdtValor->SetValue(1000);
    compra->edt_cpf_cnpj->setText(QStringLiteral("52998224725"));
    compra->edt_cpf_cnpjExit();
    compra->BitBtn9Click();
    QCOMPARE(compra->CDS.RecordCount(), 1);
    QPointer<TfPropostaSimples> janela(compra);
    UsuarioX usuario([&](UsuarioX &u) {
        OutroPrograma outro(u);
        Prepara(u, outro, programa, compra->Edit4);
        Alt(u, u'f');
        u.tecla(tecla::Escape);
        u.envia();
        u.espera(QStringLiteral("a janela fechada"), [&] { return u.naInterface([&] { return janela.isNull(); }); });
        Assenta(u);
    });
    QCOMPARE(usuario.executa().join('\n'), QString());
    QCOMPARE(alt.vistas, QStringList());
    QCOMPARE(caixas.vistas, (QStringList{kIncluirTitulo, QStringLiteral("Deseja salvar proposta?")}));
    QCOMPARE(programa.db().value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 1);
}

// A click given after keys the program has not delivered yet takes effect
// after them: Down opens the box, Enter answers it, "12" goes into the
// nosso número, then the click on the due date, and the date typed after it
// goes there.
void TestTeclasX11::cliqueDepoisDasTeclas()
{
    Programa programa;
    T_frmBaixaTitulos *baixa = programa.abre<T_frmBaixaTitulos>(programa.principal()->BaixaTitulos);
    QVERIFY(baixa);
    Caixas caixas;
    QString nossoNumero, vencimento, foco;
    UsuarioX usuario([&](UsuarioX &u) {
        OutroPrograma outro(u);
        Prepara(u, outro, programa, baixa->ComboBox1);
        const QPoint data = Centro(u, baixa->DateEdit2);
        {
            // All of it queued before the program reads any.
            const auto pausa = u.pausaPrograma();
            u.tecla(tecla::Down);
            Digita(u, QStringLiteral("\n12"));
            u.clica(data.x(), data.y());
            u.digita(QStringLiteral("31122026"));
            u.envia();
            u.foco(); // the X server took it all
        }
        u.espera(QStringLiteral("a data digitada"), [&] {
            return u.naInterface([&] { return baixa->DateEdit2->text() != QLatin1String("  /  /    "); });
        });
        Assenta(u);
        u.naInterface([&] {
            nossoNumero = baixa->_EdtNosso_Numero->text();
            vencimento = baixa->DateEdit2->text();
            foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        });
    });
    QCOMPARE(usuario.executa().join('\n'), QString());
    QCOMPARE(caixas.vistas, QStringList{kInformeNossoNumero});
    QCOMPARE(nossoNumero, QString("12"));
    QCOMPARE(vencimento, QString("31/12/2026"));
    QCOMPARE(foco, baixa->DateEdit2->objectName());
}

// The purchase entry typed in one burst: a cheque to its last Enter (the
// "Sim" of its box), a click on "Duplicata", and a duplicata. The click
// takes effect between the two: the cheque is listed as a cheque, the
// duplicata as a duplicata with its own number.
void TestTeclasX11::cliqueNoTipoDoTitulo()
{
    Programa programa;
    TfPropostaSimples *compra = AbreCompra(programa);
    QVERIFY(compra);
    Caixas caixas;
    const QDate vencimento = compra->DTEntrada->Date().addDays(30);
    QStringList lista;
    UsuarioX usuario([&](UsuarioX &u) {
        OutroPrograma outro(u);
        Prepara(u, outro, programa, compra->Edit5);
        const QPoint duplicata = Centro(u, compra->RadioGroup1->Button(1));
        {
            const auto pausa = u.pausaPrograma();
            Digita(u, Titulo(true, QStringLiteral("4321"), vencimento, QStringLiteral("1000"),
                             QStringLiteral("52998224725")));
            u.clica(duplicata.x(), duplicata.y());
            Digita(u, Titulo(false, QStringLiteral("777"), vencimento.addDays(1), QStringLiteral("500"), {}));
            u.envia();
            u.foco();
        }
        u.espera(QStringLiteral("dois títulos na lista"),
                 [&] { return u.naInterface([&] { return compra->CDS.RecordCount() == 2; }); });
        Assenta(u);
        lista = u.naInterface([&] { return Lista(compra); });
    });
    QCOMPARE(usuario.executa().join('\n'), QString());
    QCOMPARE(caixas.vistas, (QStringList{kIncluirTitulo, kIncluirTitulo}));
    QCOMPARE(lista, (QStringList{QStringLiteral("C 18 237 4321 %1 1000").arg(vencimento.toString(Qt::ISODate)),
                                 QStringLiteral("D   777 %1 500").arg(vencimento.addDays(1).toString(Qt::ISODate))}));
}

// A purchase typed in one burst, and the user picks another program's
// window right after the first title's last Enter and the start of the
// second: the first title's box is shown without taking the focus, nothing
// typed for the other program reaches this one, and once the user is back
// the keys go on where they were typed for, and the second title is
// finished from where it stood.
void TestTeclasX11::compraComTrocaNoMeio()
{
    Programa programa;
    TfPropostaSimples *compra = AbreCompra(programa);
    QVERIFY(compra);
    Caixas caixas;
    const QDate vencimento = compra->DTEntrada->Date().addDays(30);
    QStringList lista;
    QString outroTexto;
    bool focoNoOutro = false;
    UsuarioX usuario([&](UsuarioX &u) {
        OutroPrograma outro(u);
        Prepara(u, outro, programa, compra->Edit5);
        const QString segundo = Titulo(true, QStringLiteral("4322"), vencimento, QStringLiteral("2000"), {});
        focoNoOutro = TrocaEVolta(u, outro, programa, [&] {
            Digita(u, Titulo(true, QStringLiteral("4321"), vencimento, QStringLiteral("1000"),
                             QStringLiteral("52998224725")));
            Digita(u, segundo.left(12));
        });
        Digita(u, segundo.mid(12));
        u.envia();
        u.espera(QStringLiteral("dois títulos na lista"),
                 [&] { return u.naInterface([&] { return compra->CDS.RecordCount() == 2; }); });
        Assenta(u);
        lista = u.naInterface([&] { return Lista(compra); });
        outroTexto = outro.texto();
    });
    QCOMPARE(usuario.executa().join('\n'), QString());
    QVERIFY(focoNoOutro);
    QCOMPARE(outroTexto, QString("789"));
    QCOMPARE(caixas.vistas, (QStringList{kIncluirTitulo, kIncluirTitulo}));
    QCOMPARE(lista, (QStringList{QStringLiteral("C 18 237 4321 %1 1000").arg(vencimento.toString(Qt::ISODate)),
                                 QStringLiteral("C 18 237 4322 %1 2000").arg(vencimento.toString(Qt::ISODate))}));
}

// The debtors' register typed in one burst: a wrong CPF and Enter (its box),
// Enter for OK, Ctrl+A and the right CPF, the name and the start of the
// address, and the user picks another program's window at once. Back in the
// program, every key is where it was typed for, and the rest goes on.
void TestTeclasX11::cadastroComTrocaNoMeio()
{
    Programa programa;
    auto *cadastro = programa.abre<T_frmEditSacado>(programa.principal()->ActionSacado);
    QVERIFY(cadastro);
    cadastro->_sbtnIncluirClick();
    Caixas caixas;
    QStringList campos;
    QString outroTexto;
    bool focoNoOutro = false;
    UsuarioX usuario([&](UsuarioX &u) {
        OutroPrograma outro(u);
        Prepara(u, outro, programa, cadastro->DBEdit9);
        focoNoOutro = TrocaEVolta(u, outro, programa, [&] {
            Digita(u, QStringLiteral("12345678900\n\n"));
            SelecionaTudo(u);
            Digita(u, QStringLiteral("11144477735\nnome da silva\nrua a"));
        });
        Digita(u, QStringLiteral(" 10\ncentro"));
        u.envia();
        u.espera(QStringLiteral("o bairro"), [&] {
            return u.naInterface([&] { return cadastro->DBEdit4->text() == QLatin1String("CENTRO"); });
        });
        Assenta(u);
        campos = u.naInterface([&] {
            return QStringList{cadastro->DBEdit9->text(), cadastro->DBEdit2->text(), cadastro->DBEdit3->text(),
                               cadastro->DBEdit4->text()};
        });
        outroTexto = outro.texto();
    });
    QCOMPARE(usuario.executa().join('\n'), QString());
    QVERIFY(focoNoOutro);
    QCOMPARE(outroTexto, QString("789"));
    QCOMPARE(caixas.vistas, QStringList{QStringLiteral("CPF Inválido!")});
    QCOMPARE(campos, (QStringList{"11144477735", "NOME DA SILVA", "RUA A 10", "CENTRO"}));
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--outro") == 0)
        return OutroPrograma::main(argc, argv);
    const QByteArray tela = qgetenv("FACTORING_X11_DISPLAY");
    if (tela.isEmpty()) {
        std::fputs("Needs an X server with a window manager, named in FACTORING_X11_DISPLAY "
                   "(scripts/ci-x11.sh starts one): skipped.\n",
                   stderr);
        return 77;
    }
    qputenv("DISPLAY", tela);
    qputenv("QT_QPA_PLATFORM", "xcb");
    platform::Application app(argc, argv);
    TestTeclasX11 teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}

#include "test_teclas_x11.moc"
