/*
 * Sets up the environment each entry-window test runs in, and the helpers that drive the window as
 * an operator would. Ambiente points the system directory at a temporary folder and writes a
 * setting there. It installs the test database as the process connection, stores debtor 1, shows
 * an active MDI area and registers it. It then hooks every shown window so the assignor search
 * opened from title entry is answered with `resposta`. The free functions send keys, type, click
 * and append list rows, and OutraEstacao holds a second desk's uncommitted inserts into OPERACOES
 * and MOVIMENTO_GERAL.
 */
#include "entry_fixture.h"

#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "core/utils.h"
#include "entry/proposta_simples.h"
#include "platform/ui/form.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/mdi.h"
#include "registers/bus_ced.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <stdexcept>

core::CedenteEscolhido CedenteAcme()
{
    core::CedenteEscolhido c;
    c.Codigo = 7;
    c.Nome = QStringLiteral("ACME FOMENTO LTDA");
    c.Cgc = QStringLiteral("11.222.333/0001-81");
    c.AdValorem = 1;
    c.Iss = 5;
    c.IofAdicional = 0.38;
    c.Iof = 0.0041;
    c.DespOperacao = 10;
    c.DespServico = 2.5;
    c.Float = 0;
    c.Fator = 3;
    c.TipoCalculo = QStringLiteral("0");
    return c;
}

// One arg call with two strings fills %2 and %3; every other call fills the lowest marker left, so
// the order of the arg calls must follow the column list. SIMPLES, NECESSITA_LIBERACAO,
// LIMITE_OPERACIONAL and CODIGO_NATUREZA take fixed values.
void GravaCedente(const TestDb &db, const core::CedenteEscolhido &c)
{
    db.exec(QStringLiteral("INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, "
                           "LIMITE_OPERACIONAL, CODIGO_NATUREZA, ADVALOREM, ISS, IOF_AD, IOF, DESP_OPE, DESP_SER, "
                           "VLFLOAT, FATOR, TIPOCALCULO) VALUES (%1, '%2', '%3', 'N', 'N', 0, 1, %4, %5, %6, %7, "
                           "%8, %9, %10, %11, '%12')")
                .arg(c.Codigo)
                .arg(c.Nome, c.Cgc)
                .arg(c.AdValorem)
                .arg(c.Iss)
                .arg(c.IofAdicional)
                .arg(c.Iof)
                .arg(c.DespOperacao)
                .arg(c.DespServico)
                .arg(c.Float)
                .arg(c.Fator)
                .arg(c.TipoCalculo));
}

Ambiente::Ambiente()
{
    // The directory is set first so that GravaParametro below writes into the temporary folder's
    // settings file.
    DefineDiretorioSistema(dir.path());
    // The term is the plain count of days unless a test says otherwise.
    GravaParametro(QStringLiteral("D0_Compensacao"), QStringLiteral("S"));
    DefineConexao(db.connection());
    // Debtor 1, with CpfJose as its document, is what titles stored with SACADOS = 1 resolve to.
    db.exec(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (1, '%1', '%2')").arg(NomeJose, CpfJose));

    mdi = std::make_unique<QMdiArea>();
    mdi->resize(1200, 900);
    mdi->show();
    // The window must be active for QTest key events sent to QApplication::focusWidget to land; a
    // failed activation is only reported as a warning.
    QApplication::setActiveWindow(mdi.get());
    if (!QTest::qWaitForWindowActive(mdi.get()))
        qWarning("the main window did not become active");
    platform::SetMdiArea(mdi.get());

    // The assignor search is answered as the operator does: the assignor
    // the test chose is stored, searched by name and confirmed; with no
    // answer the search is closed with "&Fechar".
    m_hook = std::make_unique<platform::ScopedShownHook>([this](QWidget *window) {
        auto *busca = qobject_cast<TBus_Ced *>(window);
        if (!busca || busca->Chamador != core::TagEntradaTitulos)
            return;
        ++buscasAbertas;
        if (!resposta) {
            busca->BitBtn2->click();
            return;
        }
        const core::CedenteEscolhido &c = *resposta;
        // Deleting first lets the same code be stored again when a test opens the search twice or
        // changes `resposta` between searches.
        db.exec(QStringLiteral("DELETE FROM CEDENTES WHERE CODIGO = %1").arg(c.Codigo));
        GravaCedente(db, c);
        busca->Edit1->setText(c.Nome);
        busca->BtB1->click();
        // QVERIFY here only returns from the lambda: the failure is recorded and BtOk is not
        // clicked.
        QVERIFY(busca->BtOk->isEnabled());
        busca->BtOk->click();
    });
}

Ambiente::~Ambiente()
{
    // The hook captures `this` and db, so it goes first; windows shown during teardown reach no
    // responder.
    m_hook.reset();
    // The windows left open go before the database does.
    platform::SetMdiArea(nullptr);
    mdi.reset();
    DefineDiretorioSistema(QString());
}

TfPropostaSimples *AbreJanela()
{
    return AbrePropostaSimples();
}

void Tecla(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // On failure QVERIFY returns from Tecla, so with no focused widget no key is sent.
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

void Digita(QWidget *control, const QString &text)
{
    control->setFocus(Qt::MouseFocusReason);
    // Selecting all makes the typed text replace the old content; other widgets get the keys
    // wherever their cursor stands.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    QTest::keyClicks(control, text);
}

void DigitaData(QWidget *dateEdit, const QDate &date)
{
    // The cast assumes a TDateEdit. Clearing the date and putting the cursor at 0 makes the eight
    // digits fill the field from its start: 4 March 2013 goes in as "04032013".
    auto *edit = static_cast<TDateEdit *>(dateEdit);
    edit->setFocus(Qt::MouseFocusReason);
    edit->SetDate(QDate());
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, date.toString(QStringLiteral("ddMMyyyy")));
}

void Clica(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void EscolheCedente(TfPropostaSimples *w)
{
    // F2 goes to whatever holds the focus, or to the window when nothing does; Ambiente's hook
    // answers the search it opens.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(w),
                    Qt::Key_F2);
    // Fixing the date keeps day counts tied to Entrada rather than to the day the test runs.
    w->DTEntrada->SetDate(Entrada);
}

void PreencheTitulo(TfPropostaSimples *w, const QDate &vencimento, double valor, const QString &documento,
                    const QString &numero)
{
    w->DTVencimento->SetDate(vencimento);
    w->EdtValor->SetValue(valor);
    // Removing the mask first lets a bare digit string such as CpfJose go in unchanged.
    w->edt_cpf_cnpj->RemoveMask();
    w->edt_cpf_cnpj->SetText(documento);
    w->Edit4->setText(numero);
}

void ListaTitulo(TfPropostaSimples *w, const QDate &vencimento, double valor, const QString &documento,
                 const QString &tipo, const QString &numero, double fator, double flutuacao, const QVariant &comp)
{
    auto &cds = w->CDS;
    // Days are the calendar gap plus the float, truncated to int. A title of 1000 due 30 days
    // after Entrada at factor 3 and float 0 gives 30 days and a net of 1000 − 1000 × 3 / 100 / 30
    // × 30 = 970; with float 2 it gives 32 days and 968.
    const int dias = int(Entrada.daysTo(vencimento) + flutuacao);
    cds.Append();
    cds.FieldByName("Dt_Entrada")->setAsDateTime(QDateTime(Entrada, QTime(0, 0)));
    cds.FieldByName("Dt_Vencimento")->setAsDateTime(QDateTime(vencimento, QTime(0, 0)));
    cds.FieldByName("Valor")->setAsFloat(valor);
    cds.FieldByName("Liquido")->setAsFloat(valor - valor * fator / 100 / 30 * dias);
    cds.FieldByName("Fator")->setAsFloat(fator);
    cds.FieldByName("Float")->setAsFloat(flutuacao);
    cds.FieldByName("Cpf_cnpj")->setAsString(documento);
    cds.FieldByName("Nome")->setAsString(QStringLiteral("EMITENTE"));
    cds.FieldByName("Banco")->setAsString(QStringLiteral("237"));
    cds.FieldByName("Agencia")->setAsString(QStringLiteral("1234"));
    cds.FieldByName("Conta")->setAsString(QStringLiteral("998877"));
    cds.FieldByName("Titulo")->setAsString(numero);
    cds.FieldByName("Tipo")->setAsString(tipo);
    cds.FieldByName("Dias")->setAsFloat(dias);
    cds.FieldByName("Comp")->setValue(comp);
    cds.Post();
}

// ---------------------------------------------------------------------------
// Another desk at the same moment

OutraEstacao::OutraEstacao(TestDb &db, int cedente, int numero)
    // This desk's insert of the same operation waits on its rows.
    : m(std::make_unique<HeldDesk>(db, QStringLiteral("INSERT INTO OPERACOES"), [cedente, numero](QSqlDatabase &banco) {
          // Both inserts run inside the other desk's held transaction, for the assignor and
          // operation number this desk will save, with every rate 9 and title number 'OUTRA'.
          for (const QString &sql :
               {QStringLiteral("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO, ADVALOREM, ISS, IOF, IOF_AD, "
                               "DESP_OPE, DESP_SER, POR_TITULO) VALUES (%1, %2, 9, 9, 9, 9, 9, 9, 'N')"),
                QStringLiteral("INSERT INTO MOVIMENTO_GERAL (CODIGO_CEDENTE, NO_ADITIVO, NUM_TITULO, VALOR_TITULO, "
                               "SALDO, STATUS) VALUES (%1, %2, 'OUTRA', 1, 1, 'A')")}) {
              QSqlQuery q(banco);
              if (!q.exec(sql.arg(cedente).arg(numero)))
                  throw std::runtime_error((sql + QLatin1Char('\n') + q.lastError().text()).toStdString());
          }
      }))
{
}

OutraEstacao::~OutraEstacao()
{
    // An error from the other desk becomes a warning, not a test failure; HeldDesk itself is
    // destroyed after this body runs.
    if (!m->error().isEmpty())
        qWarning("%s", qPrintable(m->error()));
}

bool OutraEstacao::viuEspera() const
{
    return m->sawWait();
}
