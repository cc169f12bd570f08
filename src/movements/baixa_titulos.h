#pragma once

// T_frmBaixaTitulos ("Baixa Títulos"): follows open titles to their end.
// The user lists the open titles of a due-date range (and/or one nosso
// número), marks titles in the "Baixa" column and applies one of four
// movements: "Baixa Total" (every marked title settled), "Baixa Parcial"
// (part of one title's balance paid), "Prorrogação" (one title's due date
// extended, through T_frmProrrogacao) and "Pagamento de Juros" (late
// interest paid on one title, through T_frmJurosMora). "Excluir Baixa"
// reopens a settled title by its nosso número, owing again the balance its
// settlement took (kept in SALDO_BAIXADO where the database has the
// column; otherwise, and for titles settled before, its face value) and
// due again when it was before that settlement (a partial payment that
// settled it keeps the due date before it in VENCIMENTO_ANTERIOR).
//
// A movement first collects everything it needs from the user (marks,
// value paid, the extension or interest window); only then does it start a
// transaction, write every title through TMovimentoGeral and commit, with
// no user interaction in between. Inside the transaction each title is read
// again and locked: the list on screen may be stale (another desk may have
// settled, paid or extended the title since the search), so a title that
// is no longer what the list showed refuses the whole movement with a
// message naming it, and a partial payment is taken from the balance the
// database holds. A refusal or failure rolls every title back and is
// raised; no receipt opens. After a movement was written the list is
// searched again and the receipt opens with the amount received.
//
// Opened from the main window with movements::AbreBaixaTitulos().

#include "core/chamador.h"
#include "core/movimento_geral.h"
#include "platform/ui/form.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TDateEdit;
class T_frmMovimentoTitulo;

namespace platform {
class SqlClientDataSet;
class DataGridModel;
} // namespace platform

class T_frmBaixaTitulos : public platform::Form, public core::ChamadorBaixaTitulos {
    Q_OBJECT
public:
    // The kinds of movement, in the order of ComboBox1.
    enum TipoBaixa { BaixaTotalTipo = 0, BaixaParcialTipo = 1, ProrrogacaoTipo = 2, PagamentoJurosTipo = 3 };

    explicit T_frmBaixaTitulos(QWidget *parent = nullptr);
    ~T_frmBaixaTitulos() override;

    // ---- answers of the extension and late-interest windows
    double Fator = 0;
    double ValorCorrecao = 0;
    QDate NovoVencimento;
    unsigned char Confirmado = 0;
    void RecebeMovimento(double fator, double valorCorrecao, const QDate &novoVencimento,
                         bool confirmado) override;

    // The amount of the last receipt.
    double TotalBaixa = 0;

    // ---- handlers
    void SpeedButton1Click(); // "Busca"
    void ComboBox1Change();   // the kind changed: search again
    void SpeedButton2Click(); // "&Efetuar Baixa"
    void SpeedButton3Click(); // "&Sair"
    void SpeedButton4Click(); // "Excluir Baixa"
    // A click on a cell of the list: a BAIXA cell switches its row's mark.
    void DBGrid1CellClick(int row, const QString &fieldName);

    // Lists the open titles of the due-date range (both dates set) and of
    // the nosso número (n > 0), ordered by due date.
    void PesquisarTitulos(int nossoNumero);
    // The text of that search.
    QString SqlPesquisa(int nossoNumero) const;
    // The balance of every marked title.
    double SomarSelecionados();

    // Shows the receipt (TfrmRecibo, modal) of what was received from
    // `pagador`: the amount is TotalBaixa, signer and reference empty.
    void EmitirRecibo(const QString &pagador);
    // Tests may replace the receipt window with this: it receives the payer
    // and the amount the receipt would show.
    std::function<void(const QString &pagador, double valor)> ReciboHook;

    // ---- controls
    TDateEdit *DateEdit3 = nullptr;    // "Data da Baixa"
    TDateEdit *DateEdit1 = nullptr;    // due-date range, from
    TDateEdit *DateEdit2 = nullptr;    // due-date range, to
    QLineEdit *_EdtNosso_Numero = nullptr;
    QComboBox *ComboBox1 = nullptr;    // "Tipo de Baixa"
    QPushButton *SpeedButton1 = nullptr; // "Busca"
    QPushButton *SpeedButton4 = nullptr; // "Excluir Baixa"
    QTableView *DBGrid1 = nullptr;
    QPushButton *SpeedButton2 = nullptr; // "&Efetuar Baixa"
    QPushButton *SpeedButton3 = nullptr; // "&Sair"

    platform::SqlClientDataSet *CDS = nullptr;
    platform::DataGridModel *GridModel = nullptr;

    void FormShow() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A title of the list, as read before a movement.
    struct Titulo {
        int sequencial = 0;
        int nossoNumero = 0;
        QString numTitulo;
        QDate vencimento;
        double valorTitulo = 0;
        double saldo = 0;
        QString cedente;
        QString sacado;
    };
    // One title of a movement: as the list showed it, and what is written.
    struct Escrita {
        Titulo lista;
        TMovimentoGeral novo;
    };
    // What a movement writes, and what its receipt shows.
    struct Movimento {
        QList<Escrita> titulos;
        double valorRecebido = 0;
        QString pagador;
        // A partial payment: taken from the balance as the database holds it
        // when the movement is written, not from the list's copy.
        bool parcial = false;
        double valorPago = 0;
    };

    Titulo tituloAtual() const;
    // The listed title whose nosso número is the edit's; otherwise
    // "Informe o Nosso Numero do Título" and false.
    bool LocalizaTitulo(Titulo &titulo);
    // A row object filled with the columns every movement writes alike.
    static TMovimentoGeral NovoMovimento(const Titulo &titulo);
    bool DataBaixaInformada();

    // Each collects its movement; false when there is nothing to write.
    bool BaixaTotal(Movimento &movimento);
    bool BaixaParcial(Movimento &movimento);
    bool BaixaProrrogacao(Movimento &movimento);
    bool BaixaPagamentoJuros(Movimento &movimento);
    // Shows the extension or interest window for the title and waits for
    // it; true when the user confirmed.
    bool AguardaDialogo(T_frmMovimentoTitulo *dialogo, const Titulo &titulo);
    // The title, still open with its balance, moved to NovoVencimento with
    // the confirmed correction and factor in the given columns (extension
    // or late interest); the correction is what the settlement receives.
    void RegistraNovoVencimento(const Titulo &titulo, Movimento &movimento, double TMovimentoGeral::*correcao,
                                double TMovimentoGeral::*fator);
    // One transaction: every title read again and written, or none. A
    // commit that got no answer is asked of the database at once: made, it
    // counts as written (the user told); not made, or while the server does
    // not answer, it raises, and in the latter case the doubt is kept.
    void GravaMovimento(Movimento &movimento);
    // A movement whose commit got no answer while the server did not answer
    // either: the next one asks the database first whether it was made, so
    // that it is never written twice (a partial payment would be).
    struct MovimentoEmDuvida {
        qint64 transacao = 0;
        int sequencial = 0; // a title it wrote
        QString tipo;       // "Baixa Parcial"...
        double valorRecebido = 0;
        QString pagador;
    };
    std::optional<MovimentoEmDuvida> m_duvida;
    // Settles the doubt before another movement: true to go on with it;
    // false when the movement in doubt was made (the list searched again
    // and its receipt shown, as after any movement). Raises while the
    // server does not answer.
    bool ResolveDuvida();
    // The title as the database holds it (`banco`, read and locked in the
    // transaction) against the list's copy: raises the refusal naming it
    // when another desk settled or changed it. A partial payment is worked
    // out here, from the balance and due date the database holds.
    static void ConfereTitulo(Escrita &escrita, const TMovimentoGeral &banco, const Movimento &movimento);
    // Runs `escrita` in a transaction of its own; any failure rolls back
    // and is raised again with its message (a commit that got no answer as
    // ConfirmacaoSemResposta).
    static void EmTransacaoDeEscrita(const std::function<void()> &escrita);
    // The transaction of GravaMovimento; `transacao` its number.
    static void gravaMovimento(Movimento &movimento, qint64 &transacao);
    void AbreRecibo(const QString &pagador, double valor);
};

namespace movements {
// Opens a new settlement window as a child of the main window.
T_frmBaixaTitulos *AbreBaixaTitulos();
} // namespace movements
