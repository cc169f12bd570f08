#pragma once

// T_frmOperacoes ("Operações"): the saved operations (aditivos), one line
// per assignor, entry date and operation number with the sum of its
// titles' face values, filtered by entry date and assignor code. From the
// list the user edits the titles of the selected operation
// (T_frmEditOperacao, waited for) or previews its borderô with the rates
// typed in "Dados da Operação".
//
// The assignor search (TBus_Ced under the tag "Oper") answers through
// ChamadorCodigoCedente.
//
// Opened from the main window with movements::AbreOperacoes().

#include "core/chamador.h"
#include "platform/ui/form.h"

#include <QDate>
#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TComboEdit;
class TDateEdit;
class TExCalcEdit;

namespace platform {
class SqlClientDataSet;
class DataGridModel;
} // namespace platform

class T_frmOperacoes : public platform::Form, public core::ChamadorCodigoCedente {
    Q_OBJECT
public:
    explicit T_frmOperacoes(QWidget *parent = nullptr);
    ~T_frmOperacoes() override;

    // ---- the answer of the assignor search
    int CodigoCedente = 0;
    void DefineCodigoCedente(int codigo) override { CodigoCedente = codigo; }

    // What the borderô of the selected operation is printed with.
    struct DadosBordero {
        int NoAditivo = 0;
        int CodigoCedente = 0;
        QDate DataEntrada;
        double TaxaAdValorem = 0;
        double TaxaISS = 0;
        double TaxaIOF = 0;
        double TaxaIOFAdicional = 0;
        double TarifaOperacao = 0;
        double ValorServico = 0;
        bool ServicoPorTitulo = false;
    };

    // ---- handlers
    void SpeedButton1Click();      // "Busca"
    void _EdtCedenteButtonClick(); // the assignor search
    void SpeedButton2Click();      // "&Alterar": the titles of the selected operation
    void SpeedButton4Click();      // "Imprimir": the borderô
    void SpeedButton3Click();      // "&Sair"

    // Lists the operations of the filters.
    void PesquisarOperacoes();
    // The text of that search.
    QString SqlPesquisa() const;
    // The selected line and the rates of "Dados da Operação".
    DadosBordero BorderoSelecionado() const;
    // Previews the borderô (T_frmOperacaoR). Tests may replace the report
    // with BorderoHook, which receives what the report would be given.
    void ImprimeBordero(const DadosBordero &dados);
    std::function<void(const DadosBordero &)> BorderoHook;

    // ---- controls
    TDateEdit *DateEdit1 = nullptr;      // "Data Operação"
    TComboEdit *_EdtCedente = nullptr;   // "Cedente (opc)"
    QLineEdit *_EdtDescCedente = nullptr;
    QPushButton *SpeedButton1 = nullptr; // "Busca"
    QTableView *DBGrid1 = nullptr;
    QLabel *Label9 = nullptr;            // "AdValorem:"
    QLabel *Label11 = nullptr;           // "IOF Ad:"
    QLabel *Label12 = nullptr;           // "IOF:"
    TExCalcEdit *EdtPAdv = nullptr;
    TExCalcEdit *EdtPIss = nullptr;
    TExCalcEdit *EdtPCpmf = nullptr;
    TExCalcEdit *EdtPIof = nullptr;
    TExCalcEdit *EdtOperacao = nullptr;
    TExCalcEdit *EdtSer = nullptr;
    QCheckBox *CheckBox1 = nullptr;      // "Por Título"
    QPushButton *SpeedButton2 = nullptr; // "&Alterar"
    QPushButton *SpeedButton4 = nullptr; // "Imprimir"
    QPushButton *SpeedButton3 = nullptr; // "&Sair"

    platform::SqlClientDataSet *CDS = nullptr;
    platform::DataGridModel *GridModel = nullptr;

    void FormShow() override;

private:
    // Whether the list holds a line to act on.
    bool TemLinha() const;
};

namespace movements {
// Opens a new operations list as a child of the main window.
T_frmOperacoes *AbreOperacoes();
} // namespace movements
