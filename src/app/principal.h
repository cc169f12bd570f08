#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSqlDatabase>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;

// The main window: frame of the multiple-document interface. Creating it
// opens the process-wide database connection; its menus, tool bar and
// actions open every other window of the system.
class T_frmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit T_frmPrincipal(QWidget *parent = nullptr);
    ~T_frmPrincipal() override;

    static T_frmPrincipal *instance();

    // Reads the database login and opens the connection. On failure shows
    // the five-line message and returns false: the program then ends.
    bool FormCreate();
    void FormShow();
    void FormDblClick();
    bool FormCloseQuery();

    // Closes every child window through its own closing (which writes a
    // register's pending changes and may refuse). True when none is left.
    bool FechaJanelas();
    // Ends the program as "Sair" does, without the question (SIGTERM,
    // SIGINT), whatever is open: menus and pop-ups close, modal windows and
    // boxes close as Esc closes them, the child windows close through their
    // own closing and no box waits for an answer; what could not be saved is
    // said on standard error (platform::SetUnattended).
    void EncerraPorSinal();
    // SIGTERM and SIGINT end the program through EncerraPorSinal. The
    // handler only writes to a pipe; the main loop does the rest.
    void InstalaSinais();
    // Gives the database back: rolls back what is open and closes Conexao.
    static void FechaBanco();

    QMdiArea *mdiArea() const { return m_mdi; }

    // Actions (named as the components of the original window).
    QAction *ActionCedente = nullptr;
    QAction *ActionSacado = nullptr;
    QAction *ActionFeriado = nullptr;
    QAction *ActionTitulos = nullptr;
    QAction *BaixaTitulos = nullptr;
    QAction *Operacoes = nullptr;
    QAction *RelatorioTitulos = nullptr;
    QAction *FileExit1 = nullptr;

    // Menu items that carry their own caption or handler.
    QAction *Cedente1 = nullptr;
    QAction *Sacado1 = nullptr;
    QAction *Feriado1 = nullptr;
    QAction *Pracas1 = nullptr;
    QAction *Bancos1 = nullptr;
    QAction *EntradadeTitulos1 = nullptr;
    QAction *BaixadeTitulos1 = nullptr;
    QAction *ProrrogacaodeTitulos1 = nullptr;
    QAction *Operacoes1 = nullptr;
    QAction *itulos1 = nullptr;
    QAction *Operacoes2 = nullptr;
    QAction *Recibo1 = nullptr;
    QAction *Sair1 = nullptr;

    QToolBar *ToolBar1 = nullptr;

    // Which titles entry window the titles action opens now.
    enum class EntradaTitulos { Cobranca, PropostaSimples, PropostaTitulos };
    static EntradaTitulos EscolheEntradaTitulos();

    void ActionCedenteExecute();
    void ActionSacadoExecute();
    void ActionFeriadoExecute();
    void Pracas1Click();
    void Bancos1Click();
    void ActionTitulosExecute();
    void BaixaTitulosExecute();
    void OperacoesExecute();
    void RelatorioTitulosExecute();
    void Recibo1Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CriaAcoes();
    void CriaMenus();
    void CriaBarraFerramentas();
    QToolButton *BotaoBarra(QAction *action, const QString &caption, const QString &name);

    QMdiArea *m_mdi = nullptr;
    bool m_shown = false;
    bool m_semPergunta = false;
    bool m_encerrando = false;
    QString m_captionTitulos;
};
