/*
 * The program's main window: it builds one action per command, mirrors each action into menu items
 * and tool-bar buttons, opens the database connection, and sends each command to the function that
 * opens its child window in the MDI area. The expected order is the constructor, then FormCreate
 * (main returns 1 when it fails), then InstalaSinais, then showing. Closing asks for confirmation
 * and then closes the child windows front first. SIGTERM and SIGINT reach the main loop through a
 * self-pipe and end the program unattended through EncerraPorSinal.
 */
#include "app/principal.h"

#include "core/parametros.h"
#include "entry/entrada_simples.h"
#include "entry/proposta_simples.h"
#include "entry/proposta_titulos.h"
#include "movements/baixa_titulos.h"
#include "movements/operacoes.h"
#include "registers/edit_bancos.h"
#include "reports/consultas_titulos.h"
#include "reports/recibo.h"
#include "registers/edit_cedente.h"
#include "registers/edit_feriado.h"
#include "registers/edit_pracas.h"
#include "registers/edit_sacado.h"
#include "core/utils.h"
#include "platform/text/error.h"
#include "platform/data/dataset.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mdi.h"

#include <QAction>
#include <QDialog>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The one main window: set by the constructor, cleared by the destructor only while it still
// points to that window, and returned by instance().
T_frmPrincipal *g_instance = nullptr;

// The self-pipe of the signal handler: the handler writes the signal's
// number, the main loop reads it.
int g_pipeSinais[2] = {-1, -1};

// Runs as a signal handler, so it only writes one byte to the pipe and restores errno, so the
// interrupted code finds its own errno unchanged; the byte's value is never read back.
extern "C" void AoSinal(int sinal)
{
    const int salvo = errno;
    const unsigned char byte = static_cast<unsigned char>(sinal);
    if (g_pipeSinais[1] >= 0) {
        // The write end is non-blocking, so a full pipe drops the byte instead of stalling the
        // handler. Any byte already waiting triggers the same shutdown, so nothing is lost.
        [[maybe_unused]] const auto escrito = ::write(g_pipeSinais[1], &byte, 1);
    }
    errno = salvo;
}

// A menu item or tool-bar entry that stands for an action: same handler,
// same enabled and visible state, its own caption.
QAction *Espelho(QAction *base, const QString &caption, const QString &name, QObject *parent)
{
    // Changes reach the mirror in one direction only: the base's enabled and visible changes are
    // copied, and a trigger of the mirror fires the base, so the handler runs through the base's
    // own connection.
    auto *item = new QAction(base->icon(), caption, parent);
    item->setObjectName(name);
    item->setEnabled(base->isEnabled());
    item->setVisible(base->isVisible());
    QObject::connect(base, &QAction::enabledChanged, item, &QAction::setEnabled);
    // A lambda is needed because visibleChanged carries no argument to pass on.
    QObject::connect(base, &QAction::visibleChanged, item, [item, base] { item->setVisible(base->isVisible()); });
    QObject::connect(item, &QAction::triggered, base, &QAction::trigger);
    return item;
}
} // namespace

T_frmPrincipal::T_frmPrincipal(QWidget *parent) : QMainWindow(parent)
{
    g_instance = this;
    setObjectName(QStringLiteral("_frmPrincipal"));
    setWindowTitle(QStringLiteral("Ravaduz Odivozozi ri Dazudovar Versão: 3.0"));
    resize(696, 480);

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("ClientArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A double-click on the empty MDI background reaches eventFilter and switches the title-entry
    // type.
    m_mdi->viewport()->installEventFilter(this);
    setCentralWidget(m_mdi);
    // The destructor clears this registration only if it still names this area.
    platform::SetMdiArea(m_mdi);
    // Failures inside grids and data-set handlers reach the same error box
    // as every other failure nobody caught.
    platform::DataSet::setExceptionHandler([](const std::exception &e) { platform::ShowException(e); });

    // The actions must exist before the menus and the tool bar mirror them, and the menu bar must
    // be filled before its accelerators are ranked below the child windows'.
    CriaAcoes();
    CriaMenus();
    CriaBarraFerramentas();
    // Alt+letter is the window in front's first; the main menu has the
    // letters it leaves.
    platform::ChildWindowAcceleratorsFirst(menuBar(), m_mdi);
}

T_frmPrincipal::~T_frmPrincipal()
{
    if (platform::MdiArea() == m_mdi)
        platform::SetMdiArea(nullptr);
    if (g_instance == this)
        g_instance = nullptr;
}

T_frmPrincipal *T_frmPrincipal::instance()
{
    return g_instance;
}

void T_frmPrincipal::CriaAcoes()
{
    // A null handler leaves the action unconnected, so the caller wires it itself (FileExit1
    // below).
    auto make = [this](const QString &name, const QString &caption, QStyle::StandardPixmap icon,
                       void (T_frmPrincipal::*handler)()) {
        auto *a = new QAction(style()->standardIcon(icon), caption, this);
        a->setObjectName(name);
        if (handler)
            connect(a, &QAction::triggered, this, handler);
        return a;
    };
    ActionCedente = make("ActionCedente", "Cedente", QStyle::SP_DirHomeIcon, &T_frmPrincipal::ActionCedenteExecute);
    ActionSacado = make("ActionSacado", "Sacado", QStyle::SP_FileDialogContentsView, &T_frmPrincipal::ActionSacadoExecute);
    ActionFeriado = make("ActionFeriado", "Feriado", QStyle::SP_FileDialogInfoView, &T_frmPrincipal::ActionFeriadoExecute);
    ActionTitulos = make("ActionTitulos", "Títulos", QStyle::SP_FileDialogNewFolder, &T_frmPrincipal::ActionTitulosExecute);
    BaixaTitulos = make("BaixaTitulos", "Baixa de Titulos", QStyle::SP_DialogApplyButton, &T_frmPrincipal::BaixaTitulosExecute);
    Operacoes = make("Operacoes", "Operações", QStyle::SP_FileDialogDetailedView, &T_frmPrincipal::OperacoesExecute);
    RelatorioTitulos = make("RelatorioTitulos", "Relatório Títulos", QStyle::SP_FileIcon, &T_frmPrincipal::RelatorioTitulosExecute);
    FileExit1 = make("FileExit1", "&Sair", QStyle::SP_DialogCloseButton, nullptr);
    FileExit1->setToolTip(QStringLiteral("Exit"));
    FileExit1->setStatusTip(QStringLiteral("Sair da Aplicacao"));
    // Exit goes through close(), so closeEvent's confirmation and the closing of child windows
    // apply to it too.
    connect(FileExit1, &QAction::triggered, this, &QWidget::close);
}

void T_frmPrincipal::CriaMenus()
{
    QMenu *cadastros = menuBar()->addMenu(QStringLiteral("&Cadastros"));
    cadastros->setObjectName(QStringLiteral("Cadastros1"));
    Cedente1 = Espelho(ActionCedente, ActionCedente->text(), "Cedente1", this);
    Sacado1 = Espelho(ActionSacado, QStringLiteral("Emitente"), "Sacado1", this);
    Feriado1 = Espelho(ActionFeriado, ActionFeriado->text(), "Feriado1", this);
    Pracas1 = new QAction(QStringLiteral("Praças"), this);
    Pracas1->setObjectName(QStringLiteral("Pracas1"));
    connect(Pracas1, &QAction::triggered, this, &T_frmPrincipal::Pracas1Click);
    Bancos1 = new QAction(QStringLiteral("Bancos"), this);
    Bancos1->setObjectName(QStringLiteral("Bancos1"));
    connect(Bancos1, &QAction::triggered, this, &T_frmPrincipal::Bancos1Click);
    cadastros->addAction(Cedente1);
    cadastros->addAction(Sacado1);
    cadastros->addSeparator();
    cadastros->addAction(Feriado1);
    cadastros->addAction(Pracas1);
    cadastros->addAction(Bancos1);

    QMenu *movimentos = menuBar()->addMenu(QStringLiteral("&Movimentos"));
    movimentos->setObjectName(QStringLiteral("Movimentos1"));
    EntradadeTitulos1 = Espelho(ActionTitulos, QStringLiteral("Entradade de Títulos"), "EntradadeTitulos1", this);
    BaixadeTitulos1 = Espelho(BaixaTitulos, BaixaTitulos->text(), "BaixadeTitulos1", this);
    ProrrogacaodeTitulos1 = new QAction(QStringLiteral("&Prorrogacao de Titulos"), this);
    ProrrogacaodeTitulos1->setObjectName(QStringLiteral("ProrrogacaodeTitulos1"));
    // Hidden and connected to nothing.
    ProrrogacaodeTitulos1->setVisible(false);
    Operacoes1 = Espelho(Operacoes, Operacoes->text(), "Operacoes1", this);
    movimentos->addAction(EntradadeTitulos1);
    movimentos->addAction(BaixadeTitulos1);
    movimentos->addAction(ProrrogacaodeTitulos1);
    movimentos->addSeparator();
    movimentos->addAction(Operacoes1);

    QMenu *relatorio = menuBar()->addMenu(QStringLiteral("&Relatório"));
    relatorio->setObjectName(QStringLiteral("Relatorio1"));
    itulos1 = Espelho(RelatorioTitulos, RelatorioTitulos->text(), "itulos1", this);
    Operacoes2 = Espelho(Operacoes, Operacoes->text(), "Operacoes2", this);
    Operacoes2->setVisible(false);
    // Operacoes2 keeps following Operacoes' enabled state and still triggers it, but this
    // disconnect removes the visibility link, so it stays hidden even if Operacoes is shown.
    disconnect(Operacoes, &QAction::visibleChanged, Operacoes2, nullptr);
    Recibo1 = new QAction(QStringLiteral("Recibo"), this);
    Recibo1->setObjectName(QStringLiteral("Recibo1"));
    connect(Recibo1, &QAction::triggered, this, &T_frmPrincipal::Recibo1Click);
    relatorio->addAction(itulos1);
    relatorio->addSeparator();
    relatorio->addAction(Operacoes2);
    relatorio->addAction(Recibo1);

    Sair1 = Espelho(FileExit1, FileExit1->text(), "Sair1", this);
    // Placed directly on the menu bar as a top-level item, next to the menus.
    Sair1->setIcon(QIcon()); // the menu bar shows its caption
    menuBar()->addAction(Sair1);
}

QToolButton *T_frmPrincipal::BotaoBarra(QAction *action, const QString &caption, const QString &name)
{
    // Each button gets its own mirrored action, so it follows the base action's enabled and
    // visible state and fires it.
    QAction *item = Espelho(action, caption, name + QStringLiteral("Action"), this);
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setDefaultAction(item);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // Like the speed buttons it stands for, it never takes the keyboard
    // focus: Space or Enter typed for the window in front never presses it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(75, 48);
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
    ToolBar1->addWidget(button);
    return button;
}

void T_frmPrincipal::CriaBarraFerramentas()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(24, 24));
    BotaoBarra(ActionSacado, QStringLiteral("Emitente"), "ToolButton1");
    BotaoBarra(ActionCedente, ActionCedente->text(), "ToolButton2");
    BotaoBarra(ActionTitulos, QStringLiteral("Títulos"), "ToolButton3");
    BotaoBarra(BaixaTitulos, QStringLiteral("Baixas"), "ToolButton4");
    // "Prorrogacao": a button with no action, kept hidden.
    auto *prorrogacao = new QToolButton(ToolBar1);
    prorrogacao->setObjectName(QStringLiteral("ToolButton5"));
    prorrogacao->setText(QStringLiteral("Prorrogacao"));
    // In a tool bar a widget is hidden through the action that addWidget returns; hiding the
    // button itself would not stick.
    ToolBar1->addWidget(prorrogacao)->setVisible(false);
    BotaoBarra(RelatorioTitulos, QStringLiteral("Relatório"), "ToolButton6");
    ToolBar1->addSeparator();
    BotaoBarra(FileExit1, FileExit1->text(), "ToolButton7");
}

bool T_frmPrincipal::FormCreate()
{
    try {
        // Any exception raised here, including one from opening the connection or updating the
        // database, ends in one message and a false result.
        const QString database = LeInicio(parametros::Base_Dados);
        const QString user = LeInicio(parametros::USER_NAME);
        const QString password = LeInicio(parametros::PASSWORD);
        // A connection named "Conexao" that already exists is reused; it is closed first so that
        // Conecta always starts from a closed connection.
        QSqlDatabase connection = QSqlDatabase::contains(QStringLiteral("Conexao"))
                                      ? QSqlDatabase::database(QStringLiteral("Conexao"), false)
                                      : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("Conexao"));
        connection.close();
        Conecta(connection, database, user, password);
        // A database of an older installation is brought up to date; a
        // user without the right to is told once what that leaves unguarded.
        const QString aviso = AtualizaBanco();
        if (!aviso.isEmpty())
            MessageDlg(aviso, mtWarning, mbOK);
        return true;
    } catch (const std::exception &e) {
        ShowMessage(MensagemErro(e, QStringLiteral("_frmPrincipal"), QStringLiteral("Inicializa Sistema")));
    }
    return false;
}

T_frmPrincipal::EntradaTitulos T_frmPrincipal::EscolheEntradaTitulos()
{
    // The cbSisCobranca setting comes first: with "S" the result is Cobranca whatever
    // TIP_ENT_TITULOS holds. Otherwise only "P" gives PropostaSimples, and any other value, empty
    // included, gives PropostaTitulos.
    if (LeParametro(parametros::cbSisCobranca) == QLatin1String("S"))
        return EntradaTitulos::Cobranca;
    if (LeParametro(parametros::TIP_ENT_TITULOS) == QLatin1String("P"))
        return EntradaTitulos::PropostaSimples;
    return EntradaTitulos::PropostaTitulos;
}

void T_frmPrincipal::FormShow()
{
    // The same test as EscolheEntradaTitulos, so the caption "Proposta" appears exactly when the
    // command opens the cobrança entry.
    if (LeParametro(parametros::cbSisCobranca) == QLatin1String("S")) {
        setWindowTitle(QStringLiteral("Sistema de Cobrança "));
        EntradadeTitulos1->setText(QStringLiteral("Proposta"));
    } else {
        setWindowTitle(QStringLiteral("Ravaduz Odivozozi ri Dazudovar Versão: 3.0"));
        EntradadeTitulos1->setText(QStringLiteral("Entradade de Títulos"));
    }
}

void T_frmPrincipal::FormDblClick()
{
    AlternaTipoEntradaTitulos();
}

bool T_frmPrincipal::FormCloseQuery()
{
    return MessageDlg(QStringLiteral("Deseja realmente sair do sistema?"), mtConfirmation, mbYes | mbNo) == mrYes;
}

void T_frmPrincipal::closeEvent(QCloseEvent *event)
{
    // m_semPergunta, set only during EncerraPorSinal, skips the question.
    if (!m_semPergunta && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    // The child windows close as if closed one by one: a register writes
    // its pending changes, a window may refuse and keep the program open.
    if (!FechaJanelas()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool T_frmPrincipal::FechaJanelas()
{
    // Repeats passes until no child window is visible, because closing one window may show
    // another. If a whole pass closes nothing, some window refused and the result is false.
    // Example: three windows where the middle one refuses: the first pass closes two, the second
    // pass closes none, so the result is false.
    for (;;) {
        // The window in front first: a child that answers its caller closes
        // before the caller that waits for it.
        QList<QPointer<QMdiSubWindow>> janelas;
        const QList<QMdiSubWindow *> lista = m_mdi->subWindowList(QMdiArea::StackingOrder);
        for (auto it = lista.rbegin(); it != lista.rend(); ++it)
            if ((*it)->isVisible())
                janelas << *it;
        if (janelas.isEmpty())
            return true;
        bool fechou = false;
        for (const QPointer<QMdiSubWindow> &janela : janelas) {
            if (!janela || !janela->isVisible())
                continue;
            if (janela->close())
                fechou = true;
        }
        if (!fechou)
            return false;
    }
}

void T_frmPrincipal::EncerraPorSinal()
{
    // A second signal while shutdown is under way does nothing; the flag is never reset.
    if (m_encerrando)
        return;
    m_encerrando = true;
    // Nobody is at the screen: no box waits for an answer (its text goes to
    // standard error) and no window may keep the program open.
    platform::SetUnattended(true);
    // Menus and pop-ups left open close; modal windows and boxes close front
    // first (a box is answered as Esc answers it), which ends their loops.
    for (int guarda = 0; guarda < 64; ++guarda) {
        QWidget *aberta = QApplication::activePopupWidget();
        if (!aberta)
            aberta = QApplication::activeModalWidget();
        if (!aberta)
            break;
        if (auto *caixa = qobject_cast<QMessageBox *>(aberta))
            platform::ReportUnattended(QStringLiteral("Fechada sem resposta: ") + caixa->text());
        if (auto *dialogo = qobject_cast<QDialog *>(aberta))
            dialogo->reject();
        else
            aberta->close();
        if (aberta->isVisible())
            aberta->hide();
    }
    // The child windows close through their own closing (a register writes
    // what can still be written); closing the main window ends the message
    // loop and the program then gives the database back (main).
    m_semPergunta = true;
    // Closes without the question; if a child window refuses, the window stays visible and the
    // program is ended through the event loop anyway.
    close();
    m_semPergunta = false;
    if (isVisible()) {
        platform::ReportUnattended(QStringLiteral("Encerrado sem fechar todas as janelas."));
        QCoreApplication::exit(0);
    }
}

void T_frmPrincipal::InstalaSinais()
{
    // The pipe is created only once. If pipe() fails, no handler is installed and the signals keep
    // their default action.
    if (g_pipeSinais[0] < 0) {
        if (::pipe(g_pipeSinais) != 0)
            return;
        // Close-on-exec keeps started processes from inheriting the pipe. Non-blocking lets the
        // read loop stop when the pipe is empty and keeps the handler's write from blocking.
        for (int fd : g_pipeSinais) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
    }
    auto *aviso = new QSocketNotifier(g_pipeSinais[0], QSocketNotifier::Read, this);
    connect(aviso, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        bool recebeu = false;
        // Draining every pending byte turns several quick signals into a single EncerraPorSinal
        // call.
        while (::read(g_pipeSinais[0], &byte, 1) == 1)
            recebeu = true;
        if (recebeu)
            EncerraPorSinal();
    });
    // Installed after the database engine, which puts handlers of its own.
    struct sigaction acao {};
    acao.sa_handler = AoSinal;
    sigemptyset(&acao.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    acao.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &acao, nullptr);
    ::sigaction(SIGINT, &acao, nullptr);
}

void T_frmPrincipal::FechaBanco()
{
    // Static; main calls it after the event loop returns, once no window is left using the
    // connection.
    FechaConexao();
}

void T_frmPrincipal::keyPressEvent(QKeyEvent *event)
{
    // Enter moves the focus to the next control as Tab does; every other key gets the default
    // handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void T_frmPrincipal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs only on the first show, not again when the window is restored or shown later.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool T_frmPrincipal::eventFilter(QObject *watched, QEvent *event)
{
    // The double-click is consumed so the MDI area does not act on it as well.
    if (watched == m_mdi->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        FormDblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void T_frmPrincipal::ActionCedenteExecute()
{
    registers::AbreCadastroCedente();
}

void T_frmPrincipal::ActionSacadoExecute()
{
    registers::AbreCadastroSacado();
}

void T_frmPrincipal::ActionFeriadoExecute()
{
    registers::AbreCadastroFeriado();
}

void T_frmPrincipal::Pracas1Click()
{
    registers::AbreCadastroPracas();
}

void T_frmPrincipal::Bancos1Click()
{
    registers::AbreCadastroBancos();
}

void T_frmPrincipal::ActionTitulosExecute()
{
    // The parameters are read on each use, so a changed setting takes effect at the next command.
    switch (EscolheEntradaTitulos()) {
    case EntradaTitulos::PropostaSimples:
        AbrePropostaSimples();
        break;
    case EntradaTitulos::PropostaTitulos:
        AbrePropostaTitulos();
        break;
    case EntradaTitulos::Cobranca:
        AbreEntradaSimples();
        break;
    }
}

void T_frmPrincipal::BaixaTitulosExecute()
{
    movements::AbreBaixaTitulos();
}

void T_frmPrincipal::OperacoesExecute()
{
    movements::AbreOperacoes();
}
void T_frmPrincipal::RelatorioTitulosExecute()
{
    reports::AbreConsultasTitulos();
}
void T_frmPrincipal::Recibo1Click()
{
    reports::AbreReciboMenu();
}
