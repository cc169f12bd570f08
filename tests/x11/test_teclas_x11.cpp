// Keys typed at full speed through a real X server, around the boxes of the
// settlement window: the program's main window and its windows shown by the
// X server under a window manager, the keys typed with XTest as a keyboard
// types them, queued before the program reads any, and another program's
// window beside it. Run by scripts/ci-x11.sh (Xvfb and openbox), which
// names the display in FACTORING_X11_DISPLAY; without it the test is
// skipped.

#include "usuario_x.h"

#include "app/principal.h"
#include "core/utils.h"
#include "controls/date_edit.h"
#include "movements/baixa_titulos.h"
#include "platform/ui/application.h"
#include "platform/ui/key_handoff.h"
#include "platform/ui/modal.h"
#include "testdb.h"

#include <QAbstractNativeEventFilter>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <cstdio>

namespace {

const QString kInformeNossoNumero = QStringLiteral("Informe o Nosso Numero do Título");

// The settlement window open in the program's main window, as the clerk
// opens it from the tool bar.
class Programa {
public:
    Programa()
    {
        DefineDiretorioSistema(m_dir.path());
        QFile ini(m_dir.filePath(QStringLiteral("Brimtal.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Inicio]\r\nBase_Dados=" + m_db.path().toUtf8() + "\r\nUSER_NAME=SYSDBA\r\nPASSWORD=\r\n");
        ini.close();
        m_principal = std::make_unique<T_frmPrincipal>();
        m_ok = m_principal->FormCreate();
        m_principal->showMaximized();
        m_principal->BaixaTitulos->trigger();
        if (QMdiSubWindow *sub = m_principal->mdiArea()->activeSubWindow())
            m_baixa = qobject_cast<T_frmBaixaTitulos *>(sub->widget());
    }
    ~Programa()
    {
        m_principal.reset();
        Conexao().close();
    }

    bool ok() const { return m_ok && m_baixa; }
    T_frmPrincipal *principal() const { return m_principal.get(); }
    T_frmBaixaTitulos *baixa() const { return m_baixa; }

private:
    QTemporaryDir m_dir;
    TestDb m_db;
    std::unique_ptr<T_frmPrincipal> m_principal;
    QPointer<T_frmBaixaTitulos> m_baixa;
    bool m_ok = false;
};

// The other program shown and then the program's main window given the
// focus as the user gives it (from a task bar), the kind combo of the
// settlement window focused.
void Prepara(UsuarioX &u, OutroPrograma &outro, const Programa &programa)
{
    u.ativa(outro.janela());
    u.envia();
    outro.esperaFoco(true);
    const auto principal = u.naInterface([&] { return xcb_window_t(programa.principal()->winId()); });
    u.ativa(principal);
    u.envia();
    u.espera(QStringLiteral("a janela principal ativa"), [&] {
        return u.mesmoPrograma(u.foco(), principal)
               && u.naInterface([&] { return QApplication::activeWindow() == programa.principal(); });
    });
    outro.esperaFoco(false);
    u.naInterface([&] { programa.baixa()->ComboBox1->setFocus(Qt::OtherFocusReason); });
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

// `parte` is `todo` with some characters left out, the rest in order.
bool EmOrdem(const QString &parte, const QString &todo)
{
    qsizetype i = 0;
    for (QChar c : parte) {
        i = todo.indexOf(c, i);
        if (i < 0)
            return false;
        ++i;
    }
    return true;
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

} // namespace

class TestTeclasX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void caixaEJanelaAbaixo();
    void teclaRepetidaParaAoSoltar();
    void trocaDePrograma_data();
    void trocaDePrograma();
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
    QVERIFY(programa.ok());
    QStringList caixas;
    platform::ScopedShownHook gancho([&](QWidget *w) {
        if (auto *m = qobject_cast<QMessageBox *>(w))
            caixas << m->text();
    });
    T_frmBaixaTitulos *baixa = programa.baixa();
    QString nossoNumero, vencimento, foco;
    int abaixo = -1;
    uint16_t modificadores = 0xffff;
    Qt::KeyboardModifiers modificadoresQt;
    UsuarioX usuario([&](UsuarioX &u) {
        OutroPrograma outro(u);
        Prepara(u, outro, programa);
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
    QCOMPARE(caixas, QStringList{kInformeNossoNumero});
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
    QVERIFY(programa.ok());
    T_frmBaixaTitulos *baixa = programa.baixa();
    QString aoSoltar, depois;
    int abaixo = -1;
    UsuarioX usuario([&](UsuarioX &u) {
        OutroPrograma outro(u);
        Prepara(u, outro, programa);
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
    // The box has the focus, but the program was busy: it had shown the box
    // and not yet read that the box took the focus from the window below,
    // nor any key.
    CaixaRecemAberta,
    // The box on screen; the program was busy and read none of the keys.
    AntesDeLerAsTeclas,
    // The box on screen; the program hands the keys on meanwhile.
    EnquantoEntrega,
};
Q_DECLARE_METATYPE(Momento)

void TestTeclasX11::trocaDePrograma_data()
{
    QTest::addColumn<Momento>("momento");
    QTest::newRow("a caixa recém-aberta") << Momento::CaixaRecemAberta;
    QTest::newRow("antes de o programa ler as teclas") << Momento::AntesDeLerAsTeclas;
    QTest::newRow("enquanto o programa entrega as teclas") << Momento::EnquantoEntrega;
}

// With the box on screen, Enter 1 2 3 and at once the user picks another
// program's window: the focus stays there, what is typed next reaches that
// program, and the program never takes the focus back. The keys typed before
// the switch and not yet delivered are dropped.
void TestTeclasX11::trocaDePrograma()
{
    QFETCH(Momento, momento);
    Programa programa;
    QVERIFY(programa.ok());
    T_frmBaixaTitulos *baixa = programa.baixa();
    QString nossoNumero, outroTexto;
    bool focoNoOutro = false;
    bool outroComFoco = false;
    std::atomic<xcb_window_t> caixa = XCB_NONE;
    UsuarioX usuario([&](UsuarioX &u) {
        OutroPrograma outro(u);
        Prepara(u, outro, programa);
        std::unique_ptr<UsuarioX::Pausa> pausa;
        if (momento == Momento::CaixaRecemAberta) {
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
        u.tecla(tecla::Return);
        u.digita(QStringLiteral("123"));
        u.ativa(outro.janela());
        u.envia();
        outro.esperaFoco(true);
        pausa.reset();
        Assenta(u);
        // Whatever the program asked of the window manager is done by now.
        u.sincronizaPrograma();
        u.sincronizaGerenciador();
        u.digita(QStringLiteral("789"));
        u.envia();
        outro.esperaTexto(QStringLiteral("789"));
        Assenta(u);
        u.sincronizaGerenciador();
        focoNoOutro = u.mesmoPrograma(u.foco(), outro.janela());
        outroComFoco = outro.temFoco();
        outroTexto = outro.texto();
        nossoNumero = u.naInterface([&] { return baixa->_EdtNosso_Numero->text(); });
    });
    ParaNoFocoPerdido parada(momento == Momento::CaixaRecemAberta ? &usuario : nullptr,
                             xcb_window_t(programa.principal()->winId()), caixa);
    QCOMPARE(usuario.executa().join('\n'), QString());
    QVERIFY(focoNoOutro);
    QVERIFY(outroComFoco);
    QCOMPARE(outroTexto, QString("789"));
    if (momento == Momento::EnquantoEntrega) {
        // Those the program had delivered stay, in order; the rest were
        // dropped. Which ones depends on where the X server sent each key
        // while the box closed: to the box (held), or already to the window
        // below.
        QVERIFY2(EmOrdem(nossoNumero, QStringLiteral("123")), qPrintable(nossoNumero));
    } else {
        QCOMPARE(nossoNumero, QString()); // all dropped, the box's Enter too
    }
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
