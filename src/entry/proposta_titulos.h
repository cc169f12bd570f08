#pragma once

// TfPropostaTitulos: the plain titles entry. The operator records titles
// (cheques) with their bank, assignor, debtor and clearing place picked from
// the registers, without any discount calculation, and saves the list into
// MOVIMENTO_GERAL (F9).
//
// The main window opens it with AbrePropostaTitulos() when the titles entry
// is not the purchase entry; it is an MDI child that frees itself on close.
//
// The operation number of a save is drawn per assignor: the listed titles
// of each assignor are stored as one operation of that assignor, numbered
// after its last one. A list that mixes assignors thus makes one operation
// for each of them, all in one transaction; when another desk takes one of
// the numbers meanwhile the whole save repeats with the next one.

#include "controls/ex_memory_data.h"
#include "core/numeracao_operacoes.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/ui/form.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class TDateEdit;
class TExCalcEdit;
class TExLabel;

namespace platform {
class DataGridModel;
}

class TfPropostaTitulos : public platform::Form {
    Q_OBJECT
public:
    explicit TfPropostaTitulos(QWidget *parent = nullptr);
    ~TfPropostaTitulos() override;

    // ---- state -----------------------------------------------------------
    // 1 after a successful save from this window.
    unsigned char Gravado = 0;
    // The operations stored by the last save: assignor code -> operation
    // number.
    QMap<int, int> OperacoesGravadas;

    // ---- controls (objectName = member name) -----------------------------
    // The register lookups: the text shown is the register's name, the key
    // (itemData) its code (COD_BANCO for the bank).
    QComboBox *DBLBancos = nullptr;
    QComboBox *DBLCedentes = nullptr;
    QComboBox *DBLSacados = nullptr;
    QComboBox *DBLPracas = nullptr;
    TDateEdit *DtEntrada = nullptr;
    TDateEdit *DtVencimento = nullptr;
    QLineEdit *EdtTitulo = nullptr;
    TExCalcEdit *EdtValor = nullptr;
    QPushButton *btnGravar = nullptr;

    TExLabel *lbl_face = nullptr;
    TExLabel *lbl_qttitulos = nullptr;

    QPushButton *BitBtn1 = nullptr; // hidden "&Recalcular Proposta - F3"
    QPushButton *BitBtn2 = nullptr; // hidden "&Consultar Títulos - F4"
    QPushButton *BitBtn3 = nullptr; // "&Salvar Títulos - F9"
    QPushButton *BitBtn4 = nullptr; // "&Imprimir Proposta - F6" (does nothing)
    QPushButton *BitBtn5 = nullptr; // hidden "Imprimir &Protocolo - F7"
    QPushButton *BitBtn6 = nullptr; // hidden "&Imprimir"
    QPushButton *BitBtn7 = nullptr; // hidden "&Imprimir"
    QPushButton *BitBtn8 = nullptr; // "&Fechar"
    QStatusBar *StatusBar1 = nullptr;

    QTableView *DBGrid1 = nullptr;
    platform::DataGridModel *DS = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *MudarDataEntrada = nullptr; // "Mudar data de Entrada dos Titulos"
    QAction *MudarFloat = nullptr;       // hidden, does nothing
    QAction *MudarTaxa = nullptr;        // hidden, does nothing
    QAction *MudarValor = nullptr;       // hidden, does nothing
    QAction *ExcluirTitulo = nullptr;    // "Excluir Titulo Selecionado"
    QAction *ExcluirTodos = nullptr;     // "Exlcuir Todos Titulos"

    // The registers behind the lookups, read from the shared connection.
    platform::SqlClientDataSet CDS_Bancos;
    platform::SqlClientDataSet CDS_PRACAS;
    platform::SqlClientDataSet CDS_SACADOS;
    platform::SqlClientDataSet CDS_CEDENTES;

    // The title list: Banco, Entrada, Vencimento, Num_Titulo, Valor,
    // Cedente, Sacado, Cod_Sacado, Nome_Banco, Cod_Cedente, Cod_Praca.
    TExMemoryData CDS;

    // ---- behaviour -------------------------------------------------------
    // Reads the four registers again (F5); each lookup keeps its choice
    // while the register still holds it.
    void AbreTabelas();
    void AbreBancos();
    void AbrePracas();
    void AbreCedentes();
    void AbreSacados();

    // The checks of the typed title, in their fixed order.
    bool ValidaTitulo();
    // Adds the typed title to the list ("Gravar").
    void btnGravarClick();
    // Empties the title controls for the next title; the entry date is today.
    void LimpaTela();
    // Face value and number of titles of the list.
    void CalculaTotais();
    // Leaving the entry date with no date in it.
    void DtEntradaExit();

    // The popup menu.
    void MudarDataEntradaClick();
    void ExcluirTituloClick();
    void ExcluirTodosClick();

    // F9, "&Salvar Títulos - F9": asks "Deseja salvar títulos?" and saves.
    void BitBtn3Click();
    // Stores the list in one transaction; true when it was committed.
    bool SalvarTitulos();
    // The inserts, inside SalvarTitulos' transaction. False (after its
    // message) when no operation number could be drawn; nothing is inserted.
    bool GravaTitulos(QMap<int, int> &operacoes);

    // Closing with titles in the list asks "Deseja salvar títulos?".
    void FormCloseQuery(bool &canClose) override;

    // The key of a lookup's current entry; null when it shows none.
    static QVariant ChaveLookup(const QComboBox *combo);
    // Shows the entry of the key; a key the list does not hold (or a null
    // one) leaves the lookup empty.
    static void DefineChaveLookup(QComboBox *combo, const QVariant &key);

private:
    void criaLista();
    void criaControles();
    // Fills a lookup from its register: list field shown, key field kept.
    void abreLookup(platform::SqlClientDataSet &cds, QComboBox *combo, const QString &sql,
                    const QString &campoLista, const QString &campoChave);
    // The same from the register already read, with only the rows
    // `oferece` lets through (the current row), when given.
    void preencheLookup(platform::SqlClientDataSet &cds, QComboBox *combo, const QString &campoLista,
                        const QString &campoChave, const std::function<bool()> &oferece = {});
    bool erro(const QString &message, QWidget *focus);

    // What became of the saves of the list (a save left in doubt).
    GravacaoDaLista m_gravacao;
};

// Opens a new simple titles entry window as a child of the main window.
TfPropostaTitulos *AbrePropostaTitulos();
