#pragma once

// The search windows of the registers (assignors, debtors, holidays,
// clearing places, banks) share this base: a criteria panel, a read-only
// grid over the rows found, "&Ok" and "&Fechar".
//
// A search window answers the window that opened it. The opener hands
// itself over with the caller tag (Form::SetCaller) and waits for the
// search to close (Form::WaitForChild); "&Ok" writes the current row's
// result through the interface of core/chamador.h that matches the tag and
// closes the window. However the window closes, the caller is released; a
// tag the window does not know writes nothing.
//
// Other windows open a search through the Busca* functions of each
// member's header (registers::BuscaCedente, ...), which create the window,
// wait for it and tell whether a row was confirmed.

#include "platform/data/gridmodel.h"
#include "platform/ui/form.h"
#include "platform/ui/mdi.h"
#include "registers/janela.h"

#include <QPointer>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace platform {
class SqlClientDataSet;
} // namespace platform

class TBusBase : public platform::Form {
    Q_OBJECT
public:
    ~TBusBase() override;

    // ---- components
    QLabel *Label1 = nullptr;     // "Critérios:"
    QLabel *Label2 = nullptr;     // first criterion
    QLineEdit *Edit1 = nullptr;
    QToolButton *BtB1 = nullptr;  // search by the first criterion
    QLabel *Label3 = nullptr;     // second criterion (null when there is none)
    QTableView *DBGrid1 = nullptr;
    QPushButton *BtOk = nullptr;    // "&Ok"
    QPushButton *BitBtn2 = nullptr; // "&Fechar"
    // The rows found: the query, its provider (no changes allowed) and the
    // client data set the grid shows, in one object.
    platform::SqlClientDataSet *CDS = nullptr;
    platform::DataSource *DataSource1 = nullptr;
    platform::DataGridModel *GridModel = nullptr;

    // ---- handlers
    // Binds the data set to Conexao and opens it on the initial text, which
    // selects no row.
    void AbrirTabelas();
    // Search by the first criterion.
    void BtB1Click();
    // Writes the current row's result into the caller for the tag, then
    // closes the window.
    void BtOkClick();
    void BitBtn2Click();
    // Double click on the grid: "&Ok" when there is a row.
    void DBGrid1DblClick();
    // Leaving the first criterion puts its text in upper case.
    void Edit1Exit();

    // The statement of the search being shown.
    QString TextoPesquisa() const;
    // True once "&Ok" answered the caller.
    bool Confirmado() const { return m_confirmado; }

signals:
    void confirmou();

protected:
    explicit TBusBase(QWidget *parent = nullptr);

    // The statement of a search by the first criterion, for its text.
    virtual QString SqlPrimeiroCriterio(const QString &texto) const = 0;
    // Writes the current row's result into the caller named by Chamador.
    virtual void Responde() = 0;

    // Runs a search (wrapping a failure as the shared database routines
    // do) and sets "&Ok" and the focus by the number of rows found.
    void Pesquisa(const QString &sql);
    // The current row's code ("Codigo").
    int CodigoAtual() const;

    // Builders for the members.
    void DefineTitulo(const QString &caption);
    void DefinePrimeiroCriterio(const QString &label);
    // Adds the second criterion's label, control and (optional) button to
    // its row; returns the button when one is made.
    QToolButton *DefineSegundoCriterio(const QString &label, QWidget *control, const QString &buttonName);
    void DefineColunas(const QList<platform::GridColumn> &columns);
    // The statement that opens the grid empty.
    void DefineTextoInicial(const QString &sql);

    // Whether a search that finds rows moves the focus to the grid.
    bool m_focaGrade = true;

private:
    QToolButton *BotaoBusca(const QString &name);
    QHBoxLayout *m_linha2 = nullptr;
    bool m_confirmado = false;
};

// The quoted "%text%" pattern of a LIKE search (inner quotes doubled). The
// user's "%" and "_" keep their LIKE meaning.
QString PadraoBusca(const QString &texto);

// The grid columns of the assignor and debtor searches.
QList<platform::GridColumn> ColunasPessoa();

namespace registers {

// Opens a search window of class T for `caller` under `tag` (the window
// becomes the latest instance of its class) and waits until it closes.
// True when the user confirmed a row, i.e. the caller received its answer.
bool AguardaBusca(platform::Form *caller, TBusBase *busca, const QString &tag);

template <class T>
bool AbreBusca(platform::Form *caller, const QString &tag)
{
    T *busca = platform::OpenChildWindow<T>();
    Centraliza(busca);
    return AguardaBusca(caller, busca, tag);
}

} // namespace registers
