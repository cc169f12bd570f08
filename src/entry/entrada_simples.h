#pragma once

// TfEntradaSimples: the titles entry of the collection mode ("cbSisCobranca"
// "S"). The operator picks the assignor in the window's own combo and takes
// it with F2 (which loads its rates), types the titles with a title kind,
// may type per-title bank expenses in the grid, sees each title's term and
// net value and the totals, saves the list as one operation (F5) and prints
// the proposal (F6) and the collection statement (F8) on the matrix printer.
//
// The main window opens it with AbreEntradaSimples(); each call opens a new
// MDI child that frees itself on close.

#include "controls/ex_memory_data.h"
#include "core/numeracao_operacoes.h"
#include "entry/calcula_totais.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/ui/form.h"

#include <QString>
#include <QVariant>
#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class TDateEdit;
class TExDBLookupCombo;
class TExCalcEdit;
class TExLabel;
class TMaskEdit;

namespace platform {
class DataGridModel;
class DataSource;
} // namespace platform

class TfEntradaSimples : public platform::Form {
    Q_OBJECT
public:
    explicit TfEntradaSimples(QWidget *parent = nullptr);
    ~TfEntradaSimples() override;

    // ---- state -----------------------------------------------------------
    // The assignor taken with F2; 0 = none.
    int CodigoCedente = 0;
    // The assignor's name as the combo shows it, taken by the prints.
    QString NomeCedente;
    // 1 once a save has run to its end in this window.
    unsigned char Gravado = 0;
    // The operation number the last save stored.
    int NumeroAditivo = 0;
    // The title kind (1 cheque, 2 duplicata, 3 other) of the row being saved.
    int TipoTitulo = 0;
    // Bank expenses of the cheque rows and of the other rows, summed by each
    // print; zeroed when the assignor is forgotten.
    double SomaDespCh = 0;
    double SomaDespDp = 0;
    // The totals computed last.
    TotaisProposta Totais;

    // ---- data sets ---------------------------------------------------------
    // The assignors offered by edtCedente (positioned on the chosen one).
    platform::SqlClientDataSet Q_Cedentes;
    // The title kinds offered by cbTipoTitulo.
    platform::SqlClientDataSet Titulos;
    // The title list.
    TExMemoryData CDS;
    platform::DataSource *DataSource1 = nullptr; // over Q_Cedentes
    platform::DataSource *dsTitulos = nullptr;   // over Titulos

    // ---- controls (objectName = member name) -----------------------------
    QGroupBox *GroupBox1 = nullptr; // "[ Dados do Cedente ]"
    QGroupBox *GroupBox2 = nullptr; // "[ Dados da Operação ]"
    QGroupBox *GroupBox3 = nullptr; // "[ Titulos ]"
    TExDBLookupCombo *edtCedente = nullptr;
    QLineEdit *edtCodCed = nullptr;
    QLabel *lbl_cnpj = nullptr;
    QLabel *lbl_datarenovacao = nullptr;
    QLabel *lbl_disponivel = nullptr;

    TExCalcEdit *EdtPAdv = nullptr;
    TExCalcEdit *EdtPIss = nullptr;
    TExCalcEdit *EdtPIof = nullptr;
    TExCalcEdit *EdtPCpmf = nullptr;
    TExCalcEdit *EdtOperacao = nullptr;
    TExCalcEdit *EdtSer = nullptr;
    QCheckBox *cbPorTitulo = nullptr;
    QCheckBox *chkJuros = nullptr;
    QLabel *lbl_advlorem = nullptr;
    QLabel *lbl_iss = nullptr;
    QLabel *lbl_iof = nullptr;
    QLabel *lbl_cpmf = nullptr;
    QLabel *lbl_despesaservico = nullptr;

    TExCalcEdit *EdtFloat = nullptr;
    TExCalcEdit *EdtFator = nullptr;
    TDateEdit *DTEntrada = nullptr;
    TExDBLookupCombo *cbTipoTitulo = nullptr;
    TDateEdit *DTVencimento = nullptr;
    TExCalcEdit *EdtValor = nullptr;
    TMaskEdit *edt_cpf_cnpj = nullptr;
    QLineEdit *edt_NomeSacado = nullptr;

    TExLabel *lbl_qttitulos = nullptr;
    TExLabel *lbl_prazomedio = nullptr;
    TExLabel *lbl_face = nullptr;
    TExLabel *lbl_compra = nullptr;
    TExLabel *lbl_diferencial = nullptr;
    TExLabel *lbl_liquido_final = nullptr;

    QPushButton *BitBtn1 = nullptr;    // "&Recalcular Proposta - F3"
    QPushButton *BitBtn3 = nullptr;    // "&Salvar Proposta - F5"
    QPushButton *BitBtn4 = nullptr;    // "&Imprimir Proposta - F6"
    QPushButton *BitBtn6 = nullptr;    // "&Imprimir Cobrança - F8"
    QPushButton *btnAlterar = nullptr; // "Alterar Proposta" (does nothing)
    QPushButton *BitBtn8 = nullptr;    // "&Fechar"

    QTableView *DBGrid1 = nullptr;
    platform::DataGridModel *DS = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *MudarDataEntrada = nullptr; // "Mudar data de Entrada dos Titulos"
    QAction *MudarFloat = nullptr;       // "Mudar Float da Operação"
    QAction *MudarTaxa = nullptr;        // "Mudar Taxa da Operação"
    QAction *MudarValor = nullptr;       // "Mudar Valor do Titulo"
    QAction *ExcluirTitulo = nullptr;    // "Excluir Titulo Selecionado"
    QAction *AlterarVencimento = nullptr; // "Alterar Vencimento"
    QAction *ExcluirTodos = nullptr;     // "Exlcuir Todos Titulos"

    // ---- the lookups ---------------------------------------------------------
    // The key of the row chosen in a lookup combo (as text); null when none.
    QVariant ChaveCedente() const;
    QVariant ChaveTipoTitulo() const;
    // Chooses a row by its key (a key not offered empties the combo).
    void EscolheCedente(const QVariant &codigo);
    void EscolheTipoTitulo(const QVariant &codigo);
    // Closes and reopens the title kinds (the combo's drop-down does it).
    void RecarregaTitulos();

    // ---- behaviour -------------------------------------------------------
    // F2: takes the assignor chosen in edtCedente (the one its open list
    // shows, as Enter would take it); with none, "Selecione o Cedente.".
    void SelecionaCedente();
    // Shows the chosen assignor's document, renewal date and rates.
    void MostraCedente();
    // White controls with an assignor, grey without.
    void AtualizaCores();

    // Entering the document edit: its mask goes, the text stays.
    void edt_cpf_cnpjEnter();
    // Leaving the document edit: the document check, then the title.
    void edt_cpf_cnpjExit();
    void edt_cpf_cnpjChange();
    void edt_NomeSacadoExit();
    // Masks the typed document by its kind (11 digits a CPF, 14 a CNPJ) and
    // checks it; an invalid one is told ("CPF Inválido!", "CNPJ Inválido!"),
    // the edit takes the focus back and the result is false: no title is
    // listed with it. Empty and other lengths pass.
    bool DocumentoAceito();
    // The checks of a title in their fixed order.
    bool ValidaTitulo();
    // Asks and adds the typed title to the list.
    void IncluiTitulo();

    void CalculaTotais();
    // Takes the text of the grid cell being typed into into its row.
    void PostaGrade();
    // Empties the totals; with esquecerCedente also the assignor and rates.
    void LimpaTela(bool esquecerCedente);

    // The popup menu.
    void MudarDataEntradaClick();
    void MudarFloatClick();
    void MudarTaxaClick();
    void MudarValorClick();
    void ExcluirTituloClick();
    void AlterarVencimentoClick();
    void ExcluirTodosClick();

    // F5: saves the list as one operation, in one transaction. True when it
    // was committed.
    bool SalvarProposta();
    // The inserts, inside SalvarProposta's transaction: the operation is
    // registered with its rates before its titles (ReservaOperacao: a number
    // another desk took repeats the whole save); false (after its message)
    // when no operation number could be drawn.
    bool GravaProposta();

    // F6 and F8: the matrix prints of the list.
    void BitBtn4Click();
    void BitBtn6Click();

    void FormCloseQuery(bool &canClose) override;

private:
    void criaDados();
    void criaControles();
    bool erro(const QString &message, QWidget *focus);
    QString modoJuros() const;
    // Writes one field of the current row, then recomputes its term and net.
    void alteraLinha(const std::function<void()> &escreve);
    void imprime(bool cobranca);

    // What became of the saves of the list (a save left in doubt).
    GravacaoDaLista m_gravacao;
};

// Opens a new collection-mode entry window as a child of the main window.
TfEntradaSimples *AbreEntradaSimples();
