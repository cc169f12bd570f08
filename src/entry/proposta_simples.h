#pragma once

// TfPropostaSimples: the window in which the operator builds one purchase
// ("proposta"). The operator picks the assignor (F2 or a click on its
// label), types the titles one by one into the in-memory list CDS, sees
// each title's term and net value and the purchase totals, and saves the
// list as one operation (F5).
//
// The main window opens it with AbrePropostaSimples(); it is an MDI child
// that frees itself on close. The assignor search answers it through
// core::ChamadorEntradaTitulos.

#include "controls/ex_memory_data.h"
#include "core/chamador.h"
#include "core/numeracao_operacoes.h"
#include "entry/calcula_totais.h"
#include "entry/proposta_documentos.h"
#include "platform/ui/form.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTableView;
class TDateEdit;
class TExCalcEdit;
class TExLabel;
class TMaskEdit;
class TRadioGroup;

namespace platform {
class DataGridModel;
}

class TfPropostaSimples : public platform::Form, public core::ChamadorEntradaTitulos {
    Q_OBJECT
public:
    explicit TfPropostaSimples(QWidget *parent = nullptr);
    ~TfPropostaSimples() override;

    // ---- state -----------------------------------------------------------
    // The assignor chosen in the search; 0 = none. Cleared by a save.
    int CodigoCedente = 0;
    QString NomeCedente;
    QString CgcCedente;
    // The assignor of the proposal under way; kept after a save so that the
    // saved operation can be printed.
    int CedenteProposta = 0;
    // 1 once a purchase was saved from this window.
    unsigned char Gravado = 0;
    // The operation saved last from this window (0: none).
    int NumeroAditivo = 0;
    // The totals computed last; the documents read AdValorem, IOF and ISS.
    TotaisProposta Totais;
    // The documents of saved operations (F6) and their layouts.
    DocumentosProposta *Documentos = nullptr;

    // ---- controls (objectName = member name) -----------------------------
    QLabel *lbl_Cedente = nullptr;
    QLabel *lbl_cnpj = nullptr;
    QLabel *lbl_disponivel = nullptr;
    TExCalcEdit *EdtPAdv = nullptr;
    TExCalcEdit *EdtPIss = nullptr;
    TExCalcEdit *EdtPCpmf = nullptr;
    TExCalcEdit *EdtPIof = nullptr;
    TExCalcEdit *EdtSer = nullptr;
    TExCalcEdit *EdtOperacao = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *chkJuros = nullptr;
    QLabel *lbl_advlorem = nullptr;
    QLabel *lbl_iss = nullptr;
    QLabel *lbl_iof = nullptr;
    QLabel *lbl_cpmf = nullptr;
    QLabel *lbl_despesaservico = nullptr;
    QLabel *Label5 = nullptr;  // "Fator"
    QLabel *Label9 = nullptr;  // "AdValorem:"
    QLabel *Label11 = nullptr; // "IOF Ad:"
    QLabel *Label12 = nullptr; // "IOF:"

    TDateEdit *DTEntrada = nullptr;
    TDateEdit *DTVencimento = nullptr;
    TExCalcEdit *EdtFator = nullptr;
    TExCalcEdit *EdtFloat = nullptr;
    TExCalcEdit *EdtValor = nullptr;
    TMaskEdit *edt_cpf_cnpj = nullptr;
    QLineEdit *edt_NomeSacado = nullptr;
    QLineEdit *Edit1 = nullptr; // bank
    QLineEdit *Edit2 = nullptr; // agency
    QLineEdit *Edit3 = nullptr; // account
    QLineEdit *Edit4 = nullptr; // title number
    QLineEdit *Edit5 = nullptr; // clearing code
    TRadioGroup *RadioGroup1 = nullptr;
    QPushButton *BitBtn9 = nullptr;

    TExLabel *ExLabel1 = nullptr; // "Valor Face.:"
    TExLabel *ExLabel2 = nullptr; // "Valor Compra.:"
    TExLabel *ExLabel3 = nullptr; // "Diferencial.:"
    TExLabel *ExLabel4 = nullptr; // "Liquido Final.:"
    TExLabel *lbl_face = nullptr;
    TExLabel *lbl_compra = nullptr;
    TExLabel *lbl_diferencial = nullptr;
    TExLabel *lbl_liquido_final = nullptr;
    TExLabel *lbl_prazomedio = nullptr;
    TExLabel *lbl_qttitulos = nullptr;

    QPushButton *BitBtn1 = nullptr; // "&Recalcular Proposta - F3"
    QPushButton *BitBtn2 = nullptr; // hidden
    QPushButton *BitBtn3 = nullptr; // "&Salvar Proposta - F5"
    QPushButton *BitBtn4 = nullptr; // "&Imprimir Simulação - F8"
    QPushButton *BitBtn5 = nullptr; // hidden
    QPushButton *BitBtn6 = nullptr; // "&Imp. Proposta Salva- F6"
    QPushButton *BitBtn7 = nullptr; // hidden
    QPushButton *BitBtn8 = nullptr; // "&Fechar"

    QTableView *DBGrid1 = nullptr;
    platform::DataGridModel *DS = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *MudarDataEntrada = nullptr;     // "Mudar data de Entrada dos Titulos"
    QAction *MudarFloat = nullptr;           // "Mudar Float da Operação"
    QAction *MudarTaxa = nullptr;            // "Mudar Taxa da Operação"
    QAction *MudarValor = nullptr;           // "Mudar Valor dos Titulos"
    QAction *ExcluirTitulo = nullptr;        // "Excluir Titulo Selecionado"
    QAction *ExcluirTodos = nullptr;         // "Exlcuir Todos Titulos"
    QAction *FocoChequeTitulo = nullptr;     // "Foco No.Título para Cheques"

    // The in-memory title list (15 fields, see the constructor).
    TExMemoryData CDS;

    // ---- behaviour -------------------------------------------------------
    // Opens the assignor search and waits for it; a choice loads the
    // assignor, its rates, and empties the list.
    void SelecionaCedente();
    void MostraCedente();
    // The answer of the assignor search.
    void RecebeCedente(const core::CedenteEscolhido &cedente) override;

    // Entering the document edit shows the plain text typed.
    void edt_cpf_cnpjEnter();
    // Leaving it: the document check, then ValidaTitulo.
    void edt_cpf_cnpjExit();
    // Masks an 11-digit document as a CPF and a 14-digit one as a CNPJ and
    // checks it; false (after "CPF Inválido!" / "CNPJ Inválido!") when the
    // number is not valid.
    bool VerificaDocumento();
    // The checks of a title in their fixed order, then the debtor lookup.
    bool ValidaTitulo();
    // Adds the typed title to the list ("´Salvar na Lista").
    void BitBtn9Click();
    // Stores the debtor typed as new; nothing when the debtor was found.
    void GravaSacado();
    int ProximoCodigoSacado();

    // Recomputes the totals from the list and the rates and shows them.
    void CalculaTotais();
    // Empties the totals; with esquecerCedente also the assignor and rates.
    void LimpaProposta(bool esquecerCedente);

    void RadioGroup1Click();
    void chkJurosClick();

    // The popup menu.
    void MudarDataEntradaClick();
    void MudarFloatClick();
    void MudarTaxaClick();
    void MudarValorClick();
    void ExcluirTituloClick();
    void ExcluirTodosClick();
    void FocoChequeClick();

    // Saves the list as one operation of the assignor (F5).
    void SalvarProposta();
    // The inserts, inside SalvarProposta's transaction. Draws the operation
    // number into `numero` and registers the operation with its rates before
    // its titles (ReservaOperacao: a number another desk took repeats the
    // whole save); false (after its message) when no number could be drawn
    // and nothing was inserted.
    bool GravaOperacao(int &numero);

    // F6: the documents of a saved operation of the proposal's assignor,
    // chosen in TfrmConsultaAditivos.
    void BitBtn6Click();
    // F8: the proposal report of the unsaved list.
    void BitBtn4Click();
    // The rates the documents of an operation use: those stored with it,
    // else (an operation saved before they were stored, or a database
    // without the table of operations) those it was saved with from this
    // window, else those in the edits.
    TaxasDocumento TaxasImpressao(int aditivo) const;

    // Closing with titles in the list asks "Deseja salvar proposta?".
    void FormCloseQuery(bool &canClose) override;

private:
    // The sums the totals are worked out from, added up title by title in
    // list order as CalculaTotais adds them (so a title added at the end
    // costs the same whatever the length of the list); in step with CDS
    // while m_versaoTitulos is its dataVersion().
    struct SomaTitulos {
        double face = 0;
        double liquido = 0;
        double valorDias = 0; // face value times days, for the average term
        int n = 0;
        void soma(const TituloTotais &titulo);
    };
    SomaTitulos m_somaTitulos;
    quint64 m_versaoTitulos = ~quint64(0);
    void criaControles();
    void criaLista();
    void aplicaModoCobranca();
    // Focus for the next cheque or duplicata, by "FocoCheque" and the kind.
    void focaProximoTitulo();
    void habilitaCamposCheque(bool on);
    void nomeSacadoSomenteLeitura(bool readOnly);
    QString modoJuros() const;
    bool erro(const QString &message, QWidget *focus);
    // Rewrites every row's field and recomputes its term and net value.
    void alteraTodos(const std::function<void()> &escreve);

    TaxasDocumento taxasDigitadas() const;

    bool m_cedenteRecebido = false;
    // The rates of the operations saved from this window, by assignor and
    // number: the save empties the edits.
    QHash<QPair<int, int>, TaxasDocumento> m_taxasSalvas;
    // What became of the saves of the list (a save left in doubt).
    GravacaoDaLista m_gravacao;
    // The digits of the document looked up last, for which the name edit
    // holds the found debtor or the name typed for a new one.
    QString m_documentoConsultado;
};

// Opens a new purchase entry window as a child of the main window.
TfPropostaSimples *AbrePropostaSimples();
