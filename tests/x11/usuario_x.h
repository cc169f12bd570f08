#pragma once

// The user at a real X server, for the tests that type through it.
//
// A thread of its own with an X connection of its own: it types with the
// XTest extension (the X server takes the keys as from a keyboard, so they
// reach the program the way a clerk's do, queued at full speed), picks
// another program's window as a task bar does, asks the X server where the
// focus is, and looks at the program's widgets through the program's own
// thread. It waits for what it expects, each wait with a deadline; nothing
// it checks depends on how long anything took.
//
// The program's thread meanwhile runs its events (UsuarioX::executa), boxes
// and their event loops included, as it does for a clerk.

#include <QProcess>
#include <QSemaphore>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QMetaObject>
#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <xcb/xcb.h>

namespace tecla {
// X key symbols.
constexpr uint32_t Return = 0xff0d;
constexpr uint32_t Tab = 0xff09;
constexpr uint32_t Escape = 0xff1b;
constexpr uint32_t Down = 0xff54;
constexpr uint32_t ShiftL = 0xffe1;
constexpr uint32_t ControlL = 0xffe3;
constexpr uint32_t AltL = 0xffe9;
} // namespace tecla

// A check of the script that failed (the script stops there).
struct FalhaX : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class UsuarioX : public QThread {
public:
    using Roteiro = std::function<void(UsuarioX &)>;
    explicit UsuarioX(Roteiro roteiro);
    ~UsuarioX() override;

    // In the program's thread: runs its events until the script ended, then
    // closes the boxes it left open. Returns what went wrong (empty: nothing).
    QStringList executa();

    // ---- keys: queued by each call, sent together by envia()
    void aperta(uint32_t keysym);
    void solta(uint32_t keysym);
    void tecla(uint32_t keysym); // pressed and released
    // Digits, lowercase letters and blanks, each pressed and released.
    void digita(const QString &texto);
    // The pointer moved to (x, y) of the screen and the left button
    // clicked there (sent at once, and the window manager is waited for).
    void clica(int x, int y);
    // Asks the window manager to activate `janela`, as a task bar does
    // when the user picks a window there.
    void ativa(xcb_window_t janela);
    void envia();

    // ---- the X server
    // The window with the X focus (a round trip: everything sent before is done).
    xcb_window_t foco();
    // Both windows were made by one program (one X client).
    bool mesmoPrograma(xcb_window_t a, xcb_window_t b) const;
    // The window the window manager manages with that title (waits for it).
    xcb_window_t janela(const QString &titulo);
    // Waits until a window manager runs (it holds its selection).
    void esperaGerenciador();
    // Waits until the window manager handled every request sent to it before.
    void sincronizaGerenciador();
    // The keys the X server holds down, and its modifier state.
    int teclasAbaixo();
    uint16_t modificadores();
    // Waits until the program's thread handled every event the X server
    // made for it before now (a message sent to a window of the program's
    // own comes after them all).
    void sincronizaPrograma();

    // ---- the program
    // Runs `f` in the program's thread and returns its result.
    template <class F>
    auto naInterface(F f) -> decltype(f())
    {
        using R = decltype(f());
        if constexpr (std::is_void_v<R>) {
            QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
        } else {
            std::optional<R> r;
            QMetaObject::invokeMethod(qApp, [&] { r = f(); }, Qt::BlockingQueuedConnection);
            return *r;
        }
    }
    // The program's thread stops running its events until the returned
    // pause ends (all it was sent meanwhile waits, as for a busy program).
    class Pausa {
    public:
        explicit Pausa(QSemaphore &continua) : m_continua(continua) {}
        ~Pausa() { m_continua.release(); }

    private:
        QSemaphore &m_continua;
    };
    std::unique_ptr<Pausa> pausaPrograma();
    // The same pause, begun by the program's thread itself (from a hook):
    // para() there blocks until the pause that esperaParada() returns here ends.
    void para();
    std::unique_ptr<Pausa> esperaParada();

    // ---- checks
    // Waits, with a deadline, until `condicao` holds (asked again and again);
    // fails the script with `oque` when it does not.
    void espera(const QString &oque, const std::function<bool()> &condicao, int ms = 15000);
    void verifica(bool condicao, const QString &oque);

private:
    void run() override;
    xcb_keycode_t codigo(uint32_t keysym);
    void entrada(uint8_t tipo, uint32_t keysym);
    // Asks the window manager for something it answers; whether it did
    // within `ms`.
    bool sonda(int ms);
    xcb_atom_t atomo(const char *nome);
    QString titulo(xcb_window_t janela);

    Roteiro m_roteiro;
    QStringList m_falhas;
    xcb_connection_t *m_x = nullptr;
    xcb_window_t m_raiz = XCB_NONE;
    xcb_window_t m_sonda = XCB_NONE; // asks the window manager for its frame sizes
    QSet<xcb_keycode_t> m_apertadas;  // pressed and not released
    QSemaphore m_parado;
    QSemaphore m_continua;
    xcb_window_t m_marcador = XCB_NONE; // the program's window the messages go to
    xcb_atom_t m_marca = XCB_NONE;
    std::atomic<uint32_t> m_marcasVistas = 0;
    uint32_t m_marcasEnviadas = 0;
};

// Another program at the same X server: this test executable started again
// with "--outro", a window titled "Outro Programa" with one line edit. It says
// on its standard output whether it has the focus ("foco 1", "foco 0") and
// what its edit holds ("texto ..."). Used in the user's thread.
class OutroPrograma {
public:
    static constexpr const char *kTitulo = "Outro Programa";

    explicit OutroPrograma(UsuarioX &usuario);
    ~OutroPrograma();

    xcb_window_t janela() const { return m_janela; }
    // Waits until it says it has (or has not) the focus.
    void esperaFoco(bool foco);
    // Waits until its edit holds `texto`.
    void esperaTexto(const QString &texto);
    bool temFoco() const { return m_foco; }
    QString texto() const { return m_texto; }

    // Its main, in the process started with "--outro".
    static int main(int argc, char **argv);

private:
    void le(const std::function<bool()> &ate, const QString &oque);

    UsuarioX &m_usuario;
    QProcess m_processo;
    xcb_window_t m_janela = XCB_NONE;
    bool m_foco = false;
    QString m_texto;
};
