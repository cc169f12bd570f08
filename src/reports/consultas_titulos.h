#pragma once

// T_frmConsultasTitulos ("Relatório de Títulos"): where the user chooses and
// launches the title reports. "Títulos" lists titles by situation, a date
// range of one kind, the returned flag and, optionally, an assignor and a
// debtor, in the layout the setting TIP_ENT_TITULOS picks
// (T_frmRelatorioTitulosR for "P", else T_frmRelatorioTitulosR2);
// "Totalizacao" gives the open balances per due date
// (T_frmRelatorioTotalizacao), for which only the dates count.
//
// The window is a child of the main window, freed when closed; the main
// window opens it through reports::AbreConsultasTitulos(). The code edits'
// buttons open the assignor and debtor searches ("Consulta de Titulos"),
// which answer through DefineCodigoCedente / DefineCodigoSacado.

#include "core/chamador.h"
#include "platform/ui/form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TComboEdit;
class TDateEdit;
class TRadioGroup;

class T_frmConsultasTitulos : public platform::Form,
                              public core::ChamadorCodigoCedente,
                              public core::ChamadorCodigoSacado {
    Q_OBJECT
public:
    explicit T_frmConsultasTitulos(QWidget *parent = nullptr);
    ~T_frmConsultasTitulos() override;

    // ---- results of the searches (and the codes of the last print)
    int CodigoCedente = 0;
    int CodigoSacado = 0;
    void DefineCodigoCedente(int codigo) override { CodigoCedente = codigo; }
    void DefineCodigoSacado(int codigo) override { CodigoSacado = codigo; }

    // ---- handlers
    // The filters of the title reports are enabled for "Títulos" only.
    void RadioGroup3Click();
    void _EdtCedenteButtonClick();
    void _EdtCedenteChange();
    void _EdtSacadoButtonClick();
    void _EdtSacadoChange();
    // "&Imprimir": checks the choices and previews the chosen report.
    void SpeedButton1Click();
    void SpeedButton2Click();
    // Shows the first problem found and puts the focus on its control.
    bool ValidarConsulta();
    void ImprimirTitulos();
    void ImprimirTotalizacao();

    // ---- controls
    TRadioGroup *RadioGroup3 = nullptr; // "Tipo de Relatório"
    QGroupBox *GroupBox2 = nullptr;     // "Período de "
    TDateEdit *DateEdit1 = nullptr;
    TDateEdit *DateEdit2 = nullptr;
    QComboBox *cbxOrdem = nullptr;      // "Ordenado por"
    QGroupBox *GroupBox1 = nullptr;     // the filters of "Títulos"
    TRadioGroup *RadioGroup1 = nullptr; // "Situação"
    QCheckBox *CheckBox1 = nullptr;     // "Devolvidos"
    TRadioGroup *RadioGroup2 = nullptr; // "Pesquisar por"
    TComboEdit *_EdtCedente = nullptr;
    QLineEdit *_EdtDescCedente = nullptr;
    TComboEdit *_EdtSacado = nullptr;
    QLineEdit *_EdtDescSacado = nullptr;
    QPushButton *SpeedButton1 = nullptr; // "&Imprimir"
    QPushButton *SpeedButton2 = nullptr; // "&Sair"

private:
    void CriaControles();
};

namespace reports {
// The main window's "Relatório Títulos": a new selection window.
T_frmConsultasTitulos *AbreConsultasTitulos();
} // namespace reports
