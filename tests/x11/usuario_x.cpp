/*
 * Drives a real X server as a user would, from a thread with its own X connection, while the
 * program's thread keeps running its events inside executa. The script runs in run(). It sends
 * keys and clicks through XTest and reads focus, titles and the keymap by round trips. It waits on
 * the window manager through a frame-extents request answered on a fresh probe window, and on the
 * program through a numbered client message that a native event filter on the program's thread
 * records. Pauses hand the program's thread over through two semaphores, and OutroPrograma starts
 * this executable again as a second client that reports over its standard output.
 */
#include "usuario_x.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>
#include <QAbstractNativeEventFilter>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xtest.h>

namespace {

// The program's own X connection.
xcb_connection_t *conexaoDoPrograma()
{
    // Null when the application does not run on the X11 platform.
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Owns a reply that xcb allocated with malloc and frees it when the scope ends; the bool test
// catches replies that came back null on error, so callers check it before using ->.
template <class Reply>
struct Livre {
    Reply *r;
    ~Livre() { free(r); }
    Reply *operator->() const { return r; }
    explicit operator bool() const { return r != nullptr; }
};

} // namespace

UsuarioX::UsuarioX(Roteiro roteiro) : m_roteiro(std::move(roteiro)) {}

UsuarioX::~UsuarioX()
{
    // Joins the user's thread before its connection is closed, since run() may still be using m_x;
    // m_x stays null when run() never started.
    wait();
    if (m_x)
        xcb_disconnect(m_x);
}

namespace {
// Counts the user's messages as the program's thread handles them.
class Marcas : public QAbstractNativeEventFilter {
public:
    // Installed on construction and removed on destruction, so marks are counted only while
    // executa's event loop runs.
    Marcas(xcb_atom_t marca, std::atomic<uint32_t> &vistas) : m_marca(marca), m_vistas(vistas)
    {
        qApp->installNativeEventFilter(this);
    }
    ~Marcas() override { qApp->removeNativeEventFilter(this); }

    // Reading response_type is valid for every xcb event, so the cast is only relied on further
    // once the event is known to be a client message.
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        auto *evento = static_cast<xcb_client_message_event_t *>(message);
        // The mask drops the high bit that X sets on events delivered by SendEvent, which is how
        // the marks arrive; client messages with other atoms go on to Qt.
        if ((evento->response_type & 0x7f) != XCB_CLIENT_MESSAGE || evento->type != m_marca)
            return false;
        // Stores the number carried by the latest mark, and returning true keeps it from Qt.
        // Events are handled in order, so once this equals the last number sent, every earlier
        // event was handled too.
        m_vistas = evento->data.data32[0];
        return true;
    }

private:
    xcb_atom_t m_marca;
    std::atomic<uint32_t> &m_vistas;
};
} // namespace

QStringList UsuarioX::executa()
{
    // A window of the program's own, never shown, that the user's messages
    // go to.
    QWindow marcador;
    // create() makes the native window without showing it, so winId names a real X window owned by
    // the program's connection.
    marcador.create();
    m_marcador = xcb_window_t(marcador.winId());
    xcb_connection_t *programa = conexaoDoPrograma();
    const char nome[] = "FACTORING_TESTE_MARCA";
    // Interned on the program's connection before the thread starts; atoms are shared server-wide,
    // so the user's connection sends marks with the same atom. On failure m_marca is XCB_NONE.
    Livre<xcb_intern_atom_reply_t> marca{
        xcb_intern_atom_reply(programa, xcb_intern_atom(programa, false, sizeof nome - 1, nome), nullptr)};
    m_marca = marca ? marca->atom : XCB_NONE;
    Marcas marcas(m_marca, m_marcasVistas);
    QEventLoop laco;
    // Queued, so the quit is posted to the program's thread and handled once laco runs, even when
    // the script ends before exec() begins.
    connect(this, &QThread::finished, &laco, &QEventLoop::quit, Qt::QueuedConnection);
    start();
    laco.exec();
    // Ensures run() has fully returned before m_falhas is read.
    wait();
    return m_falhas;
}

void UsuarioX::run()
{
    // A connection separate from the program's, so its requests and fake input come from another
    // client.
    m_x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_x)) {
        m_falhas << QStringLiteral("sem conexão com o servidor X");
        return;
    }
    // Only the first screen's root is used.
    m_raiz = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
    // A failed check throws FalhaX and ends the script; its text becomes one entry of m_falhas.
    try {
        m_roteiro(*this);
    } catch (const std::exception &e) {
        m_falhas << QString::fromUtf8(e.what());
    }
    // Every key still pressed is released, and the boxes left open are
    // closed, so that the program's thread leaves their event loops.
    for (xcb_keycode_t codigo : std::as_const(m_apertadas))
        xcb_test_fake_input(m_x, XCB_KEY_RELEASE, codigo, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Without the flush, the releases would stay in xcb's buffer while the boxes are closed.
    xcb_flush(m_x);
    // Blocks until the program's thread, still inside laco or a box's nested loop, has run this.
    naInterface([] {
        // Closes the topmost modal widget again and again, at most ten times, so nested boxes
        // close from the top down.
        for (int i = 0; i < 10; ++i) {
            QWidget *caixa = QApplication::activeModalWidget();
            if (!caixa)
                break;
            caixa->close();
        }
    });
}

void UsuarioX::verifica(bool condicao, const QString &oque)
{
    if (!condicao)
        throw FalhaX(oque.toStdString());
}

void UsuarioX::espera(const QString &oque, const std::function<bool()> &condicao, int ms)
{
    // The condition is looked at before the deadline, so one that holds on the last look still
    // passes; on timeout the script fails with "não aconteceu: " before `oque`.
    QDeadlineTimer prazo(ms);
    while (!condicao()) {
        if (prazo.hasExpired())
            throw FalhaX(("não aconteceu: " + oque).toStdString());
        QThread::msleep(2); // between two looks; what is waited for is the condition
    }
}

std::unique_ptr<UsuarioX::Pausa> UsuarioX::pausaPrograma()
{
    // Queued, so para() runs once the program's thread next reaches its event loop; esperaParada
    // blocks here until it does.
    QMetaObject::invokeMethod(qApp, [this] { para(); }, Qt::QueuedConnection);
    return esperaParada();
}

void UsuarioX::para()
{
    // Runs on the program's thread: the release tells the user's thread it stopped, then the
    // acquire blocks it until a Pausa is destroyed.
    m_parado.release();
    m_continua.acquire();
}

std::unique_ptr<UsuarioX::Pausa> UsuarioX::esperaParada()
{
    // Fails the script if the program's thread does not reach para() within 15 s.
    verifica(m_parado.tryAcquire(1, 15000), QStringLiteral("o programa parar"));
    return std::make_unique<Pausa>(m_continua);
}

// ---- keys

xcb_keycode_t UsuarioX::codigo(uint32_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(m_x);
    const int primeiro = setup->min_keycode;
    const int quantos = setup->max_keycode - setup->min_keycode + 1;
    // One request for every keycode in the server's range; the reply holds keysyms_per_keycode
    // symbols per keycode, row after row.
    const auto pedido = xcb_get_keyboard_mapping(m_x, setup->min_keycode, uint8_t(quantos));
    Livre<xcb_get_keyboard_mapping_reply_t> mapa{xcb_get_keyboard_mapping_reply(m_x, pedido, nullptr)};
    verifica(bool(mapa), QStringLiteral("o mapa do teclado"));
    const xcb_keysym_t *simbolos = xcb_get_keyboard_mapping_keysyms(mapa.r);
    const int porTecla = mapa->keysyms_per_keycode;
    // The key that gives the symbol unshifted.
    for (int i = 0; i < quantos; ++i)
        if (simbolos[i * porTecla] == keysym)
            return xcb_keycode_t(primeiro + i);
    throw FalhaX(QStringLiteral("nenhuma tecla dá o símbolo %1").arg(keysym, 0, 16).toStdString());
}

void UsuarioX::entrada(uint8_t tipo, uint32_t keysym)
{
    // Tracks pressed keys so run() can release any left down; the input is queued until a flush
    // such as envia().
    const xcb_keycode_t c = codigo(keysym);
    if (tipo == XCB_KEY_PRESS)
        m_apertadas.insert(c);
    else
        m_apertadas.remove(c);
    xcb_test_fake_input(m_x, tipo, c, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void UsuarioX::aperta(uint32_t keysym)
{
    entrada(XCB_KEY_PRESS, keysym);
}

void UsuarioX::solta(uint32_t keysym)
{
    entrada(XCB_KEY_RELEASE, keysym);
}

void UsuarioX::tecla(uint32_t keysym)
{
    aperta(keysym);
    solta(keysym);
}

void UsuarioX::digita(const QString &texto)
{
    for (QChar c : texto)
        tecla(c.unicode()); // Latin-1 characters are their own key symbols
}

void UsuarioX::clica(int x, int y)
{
    // Motion relative to m_raiz puts the pointer at absolute (x, y); button 1 is the left one. The
    // flush inside sonda also sends these three events, which is why the click goes out at once.
    xcb_test_fake_input(m_x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_raiz, int16_t(x), int16_t(y), 0);
    xcb_test_fake_input(m_x, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_x, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // The window manager holds a click on a window until it has seen it
    // (to give that window the focus, to raise it), while the keys typed
    // meanwhile go on: keys typed right after it would reach the program
    // first. A hand on the mouse is slower than that.
    sincronizaGerenciador();
}

void UsuarioX::ativa(xcb_window_t janela)
{
    xcb_client_message_event_t evento{};
    evento.response_type = XCB_CLIENT_MESSAGE;
    evento.format = 32;
    evento.window = janela;
    evento.type = atomo("_NET_ACTIVE_WINDOW");
    evento.data.data32[0] = 2; // from a pager or task bar: the user's choice
    evento.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with the redirect mask so the window manager, which redirects there,
    // receives it; queued until envia().
    xcb_send_event(m_x, false, m_raiz,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&evento));
}

void UsuarioX::envia()
{
    xcb_flush(m_x);
}

// ---- the X server

xcb_atom_t UsuarioX::atomo(const char *nome)
{
    // A round trip per call; since only_if_exists is false, the server creates the atom when
    // needed. XCB_NONE on error.
    Livre<xcb_intern_atom_reply_t> r{
        xcb_intern_atom_reply(m_x, xcb_intern_atom(m_x, false, uint16_t(strlen(nome)), nome), nullptr)};
    return r ? r->atom : XCB_NONE;
}

xcb_window_t UsuarioX::foco()
{
    // The reply comes only after the server handled every earlier request of this connection,
    // queued fake input included.
    Livre<xcb_get_input_focus_reply_t> r{xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr)};
    return r ? r->focus : XCB_NONE;
}

bool UsuarioX::mesmoPrograma(xcb_window_t a, xcb_window_t b) const
{
    // The bits outside resource_id_mask are the client's base, shared by every id one client
    // allocates: with mask 0x001fffff, ids 0x01200005 and 0x01200a31 share base 0x01200000.
    const uint32_t cliente = ~xcb_get_setup(m_x)->resource_id_mask;
    return a != XCB_NONE && b != XCB_NONE && (a & cliente) == (b & cliente);
}

QString UsuarioX::titulo(xcb_window_t janela)
{
    // _NET_WM_NAME first, then WM_NAME; at most 256 32-bit units, 1024 bytes, are read, and both
    // are decoded as UTF-8.
    for (const char *nome : {"_NET_WM_NAME", "WM_NAME"}) {
        Livre<xcb_get_property_reply_t> p{xcb_get_property_reply(
            m_x, xcb_get_property(m_x, false, janela, atomo(nome), XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr)};
        if (p && xcb_get_property_value_length(p.r) > 0)
            return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(p.r)),
                                     xcb_get_property_value_length(p.r));
    }
    return {};
}

xcb_window_t UsuarioX::janela(const QString &nome)
{
    xcb_window_t achada = XCB_NONE;
    espera(QStringLiteral("a janela \"%1\"").arg(nome), [&] {
        // Each look reads the managed windows from _NET_CLIENT_LIST on the root, at most 1024 of
        // them, and compares every title; the first match is kept.
        Livre<xcb_get_property_reply_t> lista{xcb_get_property_reply(
            m_x, xcb_get_property(m_x, false, m_raiz, atomo("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr)};
        if (!lista)
            return false;
        const auto *janelas = static_cast<const xcb_window_t *>(xcb_get_property_value(lista.r));
        const int quantas = xcb_get_property_value_length(lista.r) / int(sizeof(xcb_window_t));
        for (int i = 0; i < quantas; ++i) {
            if (titulo(janelas[i]) == nome) {
                achada = janelas[i];
                return true;
            }
        }
        return false;
    });
    return achada;
}

void UsuarioX::esperaGerenciador()
{
    // A window manager that follows the desktop conventions names its own
    // window on the root once it is ready, and that window names itself.
    const xcb_atom_t verificacao = atomo("_NET_SUPPORTING_WM_CHECK");
    // The single window id in the check property, or XCB_NONE when the property is missing or
    // holds another size.
    auto janelaDe = [&](xcb_window_t onde) {
        Livre<xcb_get_property_reply_t> p{xcb_get_property_reply(
            m_x, xcb_get_property(m_x, false, onde, verificacao, XCB_ATOM_WINDOW, 0, 1), nullptr)};
        return p && xcb_get_property_value_length(p.r) == int(sizeof(xcb_window_t))
                   ? *static_cast<const xcb_window_t *>(xcb_get_property_value(p.r))
                   : xcb_window_t(XCB_NONE);
    };
    // And it takes the requests sent to the root (it redirects them).
    auto redireciona = [&] {
        Livre<xcb_get_window_attributes_reply_t> a{
            xcb_get_window_attributes_reply(m_x, xcb_get_window_attributes(m_x, m_raiz), nullptr)};
        return a && (a->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    };
    espera(QStringLiteral("um gerenciador de janelas"), [&] {
        const xcb_window_t dele = janelaDe(m_raiz);
        // The manager's window must name itself; a root property naming a window that is gone
        // reads as XCB_NONE there and does not count.
        return dele != XCB_NONE && janelaDe(dele) == dele && redireciona();
    }, 60000);
    // One still starting leaves such requests unanswered: it is asked until
    // it answers.
    espera(QStringLiteral("o gerenciador de janelas responder"), [&] { return sonda(250); }, 60000);
}

bool UsuarioX::sonda(int ms)
{
    // The window manager answers a request for frame sizes by setting them on
    // the window asked about, and it handles its requests in order. A window
    // of its own for each request: no answer to an earlier one is taken for
    // this one's.
    const xcb_atom_t extensoes = atomo("_NET_FRAME_EXTENTS");
    // Only one probe exists at a time, so an answer to an older request names a destroyed window
    // and never matches.
    if (m_sonda != XCB_NONE)
        xcb_destroy_window(m_x, m_sonda);
    m_sonda = xcb_generate_id(m_x);
    const uint32_t eventos = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // PROPERTY_CHANGE is selected so this connection gets a PropertyNotify when the manager sets
    // the frame extents; the window is never mapped.
    xcb_create_window(m_x, XCB_COPY_FROM_PARENT, m_sonda, m_raiz, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventos);
    xcb_client_message_event_t pedido{};
    pedido.response_type = XCB_CLIENT_MESSAGE;
    pedido.format = 32;
    pedido.window = m_sonda;
    pedido.type = atomo("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(m_x, false, m_raiz, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&pedido));
    xcb_flush(m_x);
    QDeadlineTimer prazo(ms);
    for (;;) {
        // Drains every queued event, dropping all but the answer.
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_x)) {
            const auto *p = reinterpret_cast<xcb_property_notify_event_t *>(e);
            const bool resposta = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p->window == m_sonda
                                  && p->atom == extensoes && p->state == XCB_PROPERTY_NEW_VALUE;
            free(e);
            if (resposta)
                return true;
        }
        if (prazo.hasExpired())
            return false;
        QThread::msleep(2); // between two looks at the events come
    }
}

void UsuarioX::sincronizaGerenciador()
{
    // Up to 15 s for the manager to answer.
    verifica(sonda(15000), QStringLiteral("o gerenciador de janelas não respondeu"));
}

int UsuarioX::teclasAbaixo()
{
    Livre<xcb_query_keymap_reply_t> r{xcb_query_keymap_reply(m_x, xcb_query_keymap(m_x), nullptr)};
    int n = 0;
    // keys is a bitmap with one bit per keycode, so the set bits are the keys held down.
    for (uint8_t byte : r->keys)
        n += __builtin_popcount(byte);
    return n;
}

uint16_t UsuarioX::modificadores()
{
    Livre<xcb_query_pointer_reply_t> r{xcb_query_pointer_reply(m_x, xcb_query_pointer(m_x, m_raiz), nullptr)};
    // The low byte keeps Shift, Lock, Control and Mod1 to Mod5 and drops the button bits above.
    return r ? r->mask & 0xff : 0;
}

void UsuarioX::sincronizaPrograma()
{
    xcb_client_message_event_t mensagem{};
    mensagem.response_type = XCB_CLIENT_MESSAGE;
    mensagem.format = 32;
    mensagem.window = m_marcador;
    mensagem.type = m_marca;
    // Numbers rise by one per call: the third call sends 3 and waits until the filter stored 3.
    mensagem.data.data32[0] = ++m_marcasEnviadas;
    // With no event named, the server sends it to the window's own client.
    xcb_send_event(m_x, false, m_marcador, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&mensagem));
    xcb_flush(m_x);
    // m_marcasVistas is atomic because the filter writes it on the program's thread.
    espera(QStringLiteral("o programa ler os eventos"), [&] { return m_marcasVistas == m_marcasEnviadas; });
}

// ---- the other program

OutroPrograma::OutroPrograma(UsuarioX &usuario) : m_usuario(usuario)
{
    // The child's standard error goes to this process's own; its standard output stays readable by
    // le.
    m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_processo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--outro")});
    m_usuario.verifica(m_processo.waitForStarted(15000), QStringLiteral("o outro programa começar"));
    // Waits until the window manager lists the child's window, so the constructor returns with it
    // managed.
    m_janela = m_usuario.janela(QString::fromLatin1(kTitulo));
}

OutroPrograma::~OutroPrograma()
{
    m_processo.terminate();
    // Terminated politely first, killed if it has not exited within 15 s.
    if (!m_processo.waitForFinished(15000))
        m_processo.kill();
}

void OutroPrograma::le(const std::function<bool()> &ate, const QString &oque)
{
    QDeadlineTimer prazo(15000);
    while (!ate()) {
        // Blocks only when no whole line is buffered, and at most for what remains of the 15 s
        // deadline.
        if (!m_processo.canReadLine() && !m_processo.waitForReadyRead(int(prazo.remainingTime())))
            throw FalhaX(("o outro programa não disse: " + oque).toStdString());
        while (m_processo.canReadLine()) {
            // chopped(1) drops the newline; only the latest foco and texto values are kept, and
            // the condition is checked after each batch.
            const QString linha = QString::fromUtf8(m_processo.readLine()).chopped(1);
            if (linha.startsWith(QLatin1String("foco ")))
                m_foco = linha.endsWith(u'1');
            else if (linha.startsWith(QLatin1String("texto ")))
                m_texto = linha.mid(6);
        }
    }
}

void OutroPrograma::esperaFoco(bool foco)
{
    le([&] { return m_foco == foco; }, foco ? QStringLiteral("tenho o foco") : QStringLiteral("perdi o foco"));
}

void OutroPrograma::esperaTexto(const QString &texto)
{
    // The message is built before waiting, so it quotes m_texto as it was then.
    le([&] { return m_texto == texto; }, QStringLiteral("tenho \"%1\" (tinha \"%2\")").arg(texto, m_texto));
}

int OutroPrograma::main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget janela;
    janela.setWindowTitle(QString::fromLatin1(kTitulo));
    auto *edit = new QLineEdit(&janela);
    (new QHBoxLayout(&janela))->addWidget(edit);
    // Flushed after each line so the parent's readLine sees it at once instead of after stdio
    // buffering.
    auto diz = [](const QString &linha) {
        std::fputs(qPrintable(linha + u'\n'), stdout);
        std::fflush(stdout);
    };
    // A null window means the application lost the focus.
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, [&](QWindow *w) {
        diz(w ? QStringLiteral("foco 1") : QStringLiteral("foco 0"));
    });
    QObject::connect(edit, &QLineEdit::textChanged, [&](const QString &t) { diz(QStringLiteral("texto ") + t); });
    janela.resize(300, 60);
    janela.show();
    return app.exec();
}
