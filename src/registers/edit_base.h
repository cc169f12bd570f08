#pragma once

// The base of the register windows (assignors, debtors, holidays, clearing
// places, banks): a record-at-a-time form over an editable client data set.
//
// - The bottom panel's buttons run the data set's actions and are enabled
//   only when they apply: "Anterior"/"Próximo" when there is a record to
//   move to, "Alterar" on a record being browsed, "Excluir" on a record,
//   "Cancelar"/"Salvar" while a record is inserted or edited.
// - The entry controls are disabled while no record is being inserted or
//   edited; inserting or editing enables them (the code stays disabled)
//   and focuses the member's first field.
// - Changes stay pending in the data set until "Salvar" or closing the
//   window writes them. Changes the database refuses are shown and stay
//   pending; closing then asks whether to close without them.
// - A record is written only while the database holds it as the window
//   loaded it. A change to a record another desk changed meanwhile is
//   dropped (never written later, whatever closes the window), the user is
//   told which record, and may load it as it is now.
// - A record stored titles refer to (an assignor, a debtor, a clearing
//   place, a bank: core/referencias.h) is not deleted: "Excluir" says how
//   many titles refer to it. The check is made again inside the
//   transaction that deletes it, which a desk saving titles for the record
//   at that moment waits for (or which waits for that desk, and then
//   counts its titles): a deletion refused then leaves the record in the
//   window, and the user is told.
// - A new record gets its code (MAX(CODIGO)+1, the codes pending in the
//   window counted too) before it is posted, whatever posts it.
// - "Busca" opens the register's search window and moves to the code the
//   user confirmed there.
//
// The window answers its search window through ChamadorCodigoBusca.

#include "core/chamador.h"
#include "platform/ui/form.h"
#include "platform/ui/mdi.h"
#include "registers/janela.h"

#include <QList>
#include <QMap>
#include <QString>

class QGridLayout;
class QLabel;
class QToolButton;
class TDBEdit;
class TDBCheckBox;

namespace platform {
struct UpdateError;
class DataLink;
class DataSource;
class SqlClientDataSet;
} // namespace platform

class TEditCadastro : public platform::Form, public core::ChamadorCodigoBusca {
    Q_OBJECT
public:
    ~TEditCadastro() override;

    // ---- components
    // The query, its provider and the client data set, in one object.
    platform::SqlClientDataSet *ClientDataSet1 = nullptr;
    platform::DataSource *DataSource1 = nullptr;
    TDBEdit *DBEdit1 = nullptr; // CODIGO
    QToolButton *_sbtnAnterior = nullptr;
    QToolButton *_sbtnProximo = nullptr;
    QToolButton *_sbtnIncluir = nullptr;
    QToolButton *_sbtnAlterar = nullptr;
    QToolButton *_sbtnExcluir = nullptr;
    QToolButton *_sbtnCancelar = nullptr;
    QToolButton *_sbtnSalvar = nullptr;
    QToolButton *SpeedButton1 = nullptr; // "Busca"
    QToolButton *_sbtnSair = nullptr;

    // ---- the answer of the search window
    int CodigoBusca = 0;
    void DefineCodigoBusca(int codigo) override { CodigoBusca = codigo; }

    // ---- handlers
    // Binds the data set to Conexao and opens it.
    void AbrirTabelas();
    // One more than the largest code of the register (the table's and the
    // codes pending in this window); 1 for an empty register. A failure is
    // raised with the database's message.
    int ProximoCodigo();
    // Moves to the record whose code is CodigoBusca.
    void LocalizarCodigo();
    void _sbtnAnteriorClick();
    void _sbtnProximoClick();
    void _sbtnIncluirClick();
    void _sbtnAlterarClick();
    // Refuses a record stored titles refer to; else asks "Deseja realmente
    // excluir o registro." first.
    void _sbtnExcluirClick();
    void _sbtnCancelarClick();
    virtual void _sbtnSalvarClick();
    void SpeedButton1Click();
    void _sbtnSairClick();

    // Closing writes the pending changes; when the database refuses any of
    // them the user chooses between staying and closing without them.
    void FormCloseQuery(bool &canClose) override;

protected:
    TEditCadastro(const QString &name, const QString &caption, QWidget *parent = nullptr);

    // Called at the end of a member's constructor: opens the data set and
    // disables the entry controls.
    void Inicializa();

    // The member's statements.
    void DefineTabela(const QString &select, const QString &table, const QString &sqlMax);
    // An edit bound to a field, with its label, at a row and column pair
    // of the fields' grid.
    TDBEdit *NovoCampo(const QString &name, const QString &field, const QString &label, int row, int column,
                       int span = 1);
    TDBCheckBox *NovaCaixa(const QString &name, const QString &field, const QString &caption, int row, int column);
    QLabel *Rotulo(const QString &field) const;
    QGridLayout *Campos() const { return m_campos; }

    // Writes every pending change (posting the current record first); a new
    // record whose code was stored meanwhile by another window or desk gets
    // the next free code, is written again and the user is told the code.
    // Raises the messages of the changes the database refused, each naming
    // its record.
    void AplicaAlteracoes();

    // Opens the member's search window and waits for it.
    virtual void AbreBusca() = 0;
    // The control focused after insert and after edit.
    virtual QWidget *CampoFoco() const = 0;
    // Values of a new record.
    virtual void NovoRegistro() {}
    // After moving to another record.
    virtual void AposRolar() {}
    // Before a record is stored, whatever stores it. The base gives a new
    // record its code.
    virtual void AntesDeGravar();

private:
    // Whether the register already stores the code.
    bool CodigoGravado(int codigo) const;
    // Gives every refused new record whose code is now stored the next free
    // code; true when one was given.
    bool RenumeraCodigosTomados(QMap<int, QString> &avisos);
    // Tells of the changes dropped because another desk changed their
    // records and offers to load those records as they are now.
    void AvisaDescartadas(const QList<platform::UpdateError> &descartadas);
    QString MensagemRecusa(const platform::UpdateError &erro) const;
    void AtualizaBotoes();
    void AjustaLarguras();
    void AposEditar();
    QToolButton *Botao(const QString &name, const QString &caption, int icon);

    QGridLayout *m_campos = nullptr;
    platform::DataLink *m_estado = nullptr;
    QString m_sqlMax;
    bool m_fechando = false;   // inside FormCloseQuery
    bool m_recarregou = false; // the user chose to load a record another desk changed
};

namespace registers {

// Opens a new register window of class T as a child window of the main
// window (it becomes the latest instance of its class), centred.
template <class T>
T *AbreCadastro()
{
    T *window = platform::OpenChildWindow<T>();
    Centraliza(window);
    return window;
}

} // namespace registers
