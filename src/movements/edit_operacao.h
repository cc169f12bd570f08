#pragma once

// T_frmEditOperacao ("Incluir/Alterar/Excluir Títulos"): adds, alters and
// deletes the titles (MOVIMENTO_GERAL rows) of one operation. Every change
// stays pending in CDS until "Fechar" writes them all, in one go: when the
// database refuses any of them nothing is written, the refusal is shown,
// the changes stay pending and the window stays open unless the user
// chooses to close without them. "Cancelar Tudo" discards them.
//
// Two modes:
// - entry (at start): leaving the document edit adds the typed title after
//   its checks and a confirmation; "Excluir" deletes the selected title;
// - alteration (a double click on a title loads it into the edits): the
//   grid, "Excluir" and "Fechar" are disabled until "Alterar" stores the
//   edits into the title or "Cancelar" gives up.
//
// The caller sets Chamador, NoAditivo, CodigoCedente, NomeCedente and
// DataEntrada, calls MostrarCabecalho and waits for the window.

#include "platform/ui/form.h"

#include <QDate>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TDateEdit;
class TExCalcEdit;
class TMaskEdit;
class TRadioGroup;

namespace platform {
class Field;
class SqlClientDataSet;
class DataGridModel;
struct UpdateError;
} // namespace platform

class T_frmEditOperacao : public platform::Form {
    Q_OBJECT
public:
    explicit T_frmEditOperacao(QWidget *parent = nullptr);
    ~T_frmEditOperacao() override;

    // ---- inputs, set by the caller
    int NoAditivo = 0;
    QString NomeCedente;
    QDate DataEntrada;
    int CodigoCedente = 0;

    // ---- handlers
    // Shows the operation in the header and loads its titles.
    void MostrarCabecalho();
    // Loads the titles of the operation (NoAditivo 0: every title of the
    // assignor) into CDS.
    void CarregarTitulos();
    QString SqlTitulos() const;
    void edt_cpf_cnpjEnter();
    void edt_cpf_cnpjExit();
    void RadioGroup1Click();
    void DBGrid1DblClick();
    void _btnAlteraClick();
    void _btnCancelarClick();
    void _btnExcluirClick();
    void _btnCancelarTudoClick();
    void _btnFecharClick();

    // Whether a double click put a title in the edits for "Alterar".
    bool EmAlteracao() const;

    // Writes every pending change, all or none; raises the messages of the
    // changes the database refused, which stay pending. A title another
    // desk changed or removed since it was loaded refuses its change, named.
    void AplicaAlteracoes();
    // Closing writes the pending changes; when the database refuses any of
    // them the refusal is shown with the question whether to close anyway,
    // losing them (No keeps the window open with every change pending).
    void FormCloseQuery(bool &canClose) override;
    void FormShow() override;

    // ---- controls
    QLabel *lblCedente = nullptr;
    QLabel *lblDataOperacao = nullptr;
    QLabel *lblOperacao = nullptr;
    QLineEdit *Edit5 = nullptr; // "Comp"
    QLineEdit *Edit1 = nullptr; // "Banco"
    QLineEdit *Edit2 = nullptr; // "Agência"
    QLineEdit *Edit3 = nullptr; // "Conta"
    QLineEdit *Edit4 = nullptr; // "No Título"
    TExCalcEdit *EdtFloat = nullptr;
    TExCalcEdit *EdtFator = nullptr;
    TDateEdit *DTEntrada = nullptr;
    TDateEdit *DTVencimento = nullptr;
    TExCalcEdit *EdtValor = nullptr;
    TMaskEdit *edt_cpf_cnpj = nullptr;
    QLineEdit *edt_NomeSacado = nullptr;
    TRadioGroup *RadioGroup1 = nullptr; // "Tipo de Titulo"
    QTableView *DBGrid1 = nullptr;
    QPushButton *_btnExcluir = nullptr;
    QPushButton *_btnFechar = nullptr;
    QPushButton *_btnAltera = nullptr;
    QPushButton *_btnCancelar = nullptr;
    QPushButton *_btnCancelarTudo = nullptr;

    platform::SqlClientDataSet *CDS = nullptr;
    platform::DataGridModel *GridModel = nullptr;

private:
    // The message shown for a change the database refused.
    static QString MensagemRecusa(const platform::UpdateError &erro);
    // The checks of a title typed in the edits; each failure is shown,
    // focuses its control and returns false.
    bool ValidarCampos();
    // The value and the due date checks of ValidarCampos alone (the due
    // date never before the entry date).
    bool ValidarValorVencimento();
    // Checks the document's digits (a failure only warns).
    void VerificaDocumento();
    // Adds the typed title to CDS (leaving the document edit).
    void IncluirTitulo();
    // Entry mode (true) or alteration mode.
    void ModoInclusao(bool inclusao);
    // Empties the entry controls; the entry date is the operation's.
    void LimparCampos();
    // The term and the money of a title: what its days (DIAS) and net
    // value (LIQUIDO) are worked out from.
    struct Prazo {
        QDate entrada;
        QDate vencimento;
        double flutuacao = 0;
        double fator = 0;
        double valor = 0;
    };
    // As the edits hold them.
    Prazo PrazoDigitado() const;
    // Writes what the edits hold into CDS's row being inserted or edited:
    // the debtor, the number and the bank details, and the term and money.
    // A new title (no `carregado`) takes all of the latter, with its days
    // and net value worked out from them; an altered one only those that
    // differ from what the double click loaded, and its days and net value
    // are worked out again only when one of them changed.
    void EscreveDigitados(int sacado, const Prazo *carregado = nullptr);
    // "Alterar" of a corrected face value: what the title still owes moves
    // by the same amount (the balance of an open title, the balance a
    // settled title's undo brings back); what was paid stays paid. False,
    // with the reason shown, when the value would fall below what was paid.
    bool CorrigeSaldo(double novoValor, platform::Field *&devido, double &novoDevido);
    // The term and money the double click put in the edits.
    Prazo m_prazoCarregado;
    // The debtor the double click loaded (SACADOS), and whether it showed
    // no document: none registered (0), or one registered without one.
    int m_sacadoCarregado = 0;
    bool m_sacadoSemDocumento = false;
    // Cheque fields enabled only for cheques.
    void HabilitaCamposCheque(bool cheque);
};
