#pragma once

// What the entry window tests share: a fresh database installed as the
// process connection, a settings file of their own, the scripted dialog
// responder, a debtor, and the operator's part in the assignor search.

#include "core/chamador.h"
#include "platform/ui/modal.h"
#include "platform/ui/scripted_dialogs.h"
#include "held_desk.h"
#include "testdb.h"

#include <QDate>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class QMdiArea;
class QWidget;
class TfPropostaSimples;

// Assignor 7 as the search returns it: factor 3, float 0, simple interest.
core::CedenteEscolhido CedenteAcme();

// Stores the assignor in CEDENTES with its rates.
void GravaCedente(const TestDb &db, const core::CedenteEscolhido &c);

// The debtor stored in the fixture's database.
inline const QString CpfJose = QStringLiteral("52998224725");
inline const QString NomeJose = QStringLiteral("JOSE DA SILVA");
// Valid documents of no stored debtor.
inline const QString CnpjNovo = QStringLiteral("11222333000181");
inline const QString CpfNovo = QStringLiteral("12345678909");

// Monday 4 March 2013.
inline const QDate Entrada(2013, 3, 4);

class Ambiente {
public:
    Ambiente();
    ~Ambiente();

    // The assignor chosen in the search (stored in CEDENTES when the search
    // opens); nothing: the search is closed without a choice.
    std::optional<core::CedenteEscolhido> resposta = CedenteAcme();
    int buscasAbertas = 0;

    QTemporaryDir dir;
    TestDb db;
    platform::ScriptedDialogs dialogs;
    // The main window's MDI area, where the windows open.
    std::unique_ptr<QMdiArea> mdi;

private:
    std::unique_ptr<platform::ScopedShownHook> m_hook;
};

// Opens the window as the main window does, shown and active.
TfPropostaSimples *AbreJanela();

// A key as the keyboard sends it: to the control that has the focus.
void Tecla(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Gives the control the focus as a click would, then types the text.
void Digita(QWidget *control, const QString &text);
// Types a date over the whole date edit.
void DigitaData(QWidget *dateEdit, const QDate &date);
void Clica(QWidget *widget);

// Chooses the assignor through F2 and the stand-in search; fixes the entry
// date at Entrada.
void EscolheCedente(TfPropostaSimples *w);

// Fills the title controls directly (for tests about what follows).
void PreencheTitulo(TfPropostaSimples *w, const QDate &vencimento, double valor, const QString &documento,
                    const QString &numero = QString());

// Appends a row to the list as the window would have listed it.
void ListaTitulo(TfPropostaSimples *w, const QDate &vencimento, double valor, const QString &documento,
                 const QString &tipo, const QString &numero, double fator = 3, double flutuacao = 0,
                 const QVariant &comp = QVariant());

// Another desk saving operation `numero` of assignor `cedente` at the same
// moment as this one. On construction its transaction (on a connection of
// its own, in a thread of its own) has registered the operation and one
// title, "OUTRA ESTACAO", and stays open; it commits as soon as this desk's
// save is seen waiting for it (bounded: after a minute it commits anyway).
// The destructor waits for it.
class OutraEstacao {
public:
    OutraEstacao(TestDb &db, int cedente, int numero);
    ~OutraEstacao();
    OutraEstacao(const OutraEstacao &) = delete;
    OutraEstacao &operator=(const OutraEstacao &) = delete;

    // Whether it saw this desk waiting before it committed.
    bool viuEspera() const;

private:
    std::unique_ptr<HeldDesk> m;
};
