#pragma once

// TDFMsetup: the set-up dialog of an open matrix report: printer, model,
// page range, preview on closing and copies.

#include "matrixprint/kolvane.h"
#include "platform/ui/form.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TRadioGroup;

class TDFMsetup : public platform::Form {
    Q_OBJECT
public:
    explicit TDFMsetup(TKolvane *kolvane);

    // Fills the dialog from the report (custom model name, model, range,
    // preview, copies, caption).
    void Prepara();
    // Shows it modally; OK applies the choices, Cancel aborts the report.
    bool Executa();

    // The model a printer's name suggests; `atual` when none.
    static TModelo ModeloPeloNome(const QString &nome, TModelo atual);
    static QStringList NomesModelos(); // the four fixed names

    void IMPRESSORASChange();
    void SELPAGClick();
    void PAGINIExit();
    void OKClick();
    void CANCELARClick();
    void FormShow() override;

    QLabel *Titulo = nullptr;
    QComboBox *IMPRESSORAS = nullptr;
    QComboBox *MODELOS = nullptr;
    TRadioGroup *SELPAG = nullptr;
    QLineEdit *PAGINI = nullptr;
    QLineEdit *PAGFIM = nullptr;
    QSpinBox *COPIAS = nullptr;
    QCheckBox *PREVIEW = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *CANCELAR = nullptr;

private:
    QPointer<TKolvane> m_kolvane;
};
