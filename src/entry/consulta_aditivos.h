#pragma once

// TfrmConsultaAditivos ("Impressão de Aditivos"): the chooser of a saved
// operation (aditivo) whose documents the purchase entry window prints. It
// lists the assignor's operations, one line per operation number and entry
// date with the sum of the face values and the number of titles; with an
// operation number in AditivoFiltro only that operation.
//
//     TfrmConsultaAditivos chooser;
//     chooser.CedenteFiltro = IntToStr(cedente);
//     chooser.NomeFiltro = nome;
//     chooser.AditivoFiltro = numero ? IntToStr(numero) : QString();
//     if (chooser.ShowModal() == mrOk) imprime(chooser.AditivoEscolhido());

#include "platform/ui/form.h"

#include <QString>

class QLabel;
class QPushButton;
class QTableView;

namespace platform {
class DataGridModel;
class SqlClientDataSet;
} // namespace platform

class TfrmConsultaAditivos : public platform::Form {
    Q_OBJECT
public:
    explicit TfrmConsultaAditivos(QWidget *parent = nullptr);
    ~TfrmConsultaAditivos() override;

    // ---- filters, set by the opener before showing
    QString CedenteFiltro; // assignor code
    QString NomeFiltro;    // assignor name, shown in Label1
    QString AditivoFiltro; // operation number; empty: every operation

    // Lists the operations of the filters (on showing).
    void FormShow() override;
    // The query the list shows, built from the filters. The codes are
    // written as numbers: a filter that is not one raises.
    QString MontaSQL() const;
    // NO_ADITIVO of the current line; 0 when the list is empty.
    int AditivoEscolhido() const;

    QLabel *Label1 = nullptr;
    QTableView *DBGrid1 = nullptr;
    platform::DataGridModel *DataSource1 = nullptr;
    platform::SqlClientDataSet *ClientDataSet1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // "Ok"
    QPushButton *BitBtn2 = nullptr; // "Cancela"
};
