// The extension and late-interest windows on their own: what they show,
// their checks in order, the amounts, the confirmation texts and the answer
// written into the window that waits for them.

#include "janela.h"

#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "core/chamador.h"
#include "movements/juros_mora.h"
#include "movements/prorrogacao.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modal.h"
#include "platform/ui/scripted_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using platform::ScriptedDialogs;

namespace {

// Dates are relative to the run's day because the dialogs compare against today's date.
QDate hoje(int dias = 0)
{
    return QDate::currentDate().addDays(dias);
}

// A caller that waits for the dialog and keeps what it answers.
class Chamadora : public platform::Form, public core::ChamadorBaixaTitulos {
public:
    Chamadora() { new QLineEdit(this); }
    // Each call is counted in respostas, so a test tells "never called" apart from "called
    // unconfirmed"; the flag is stored as 1 or 0.
    void RecebeMovimento(double fator, double valorCorrecao, const QDate &novoVencimento, bool confirmado) override
    {
        Fator = fator;
        ValorCorrecao = valorCorrecao;
        NovoVencimento = novoVencimento;
        Confirmado = confirmado ? 1 : 0;
        ++respostas;
    }
    // Opens the dialog for a title of 1.000,00 and waits; `acao` acts on it
    // once shown.
    template <class D>
    void Aguarda(D *dialogo, const QDate &vencimento, const QString &tag, const std::function<void(D *)> &acao)
    {
        // The tag decides whether an answer is written back: respostaAoChamador expects none for
        // TagOperacoes even when the user confirms.
        dialogo->SetCaller(this, tag);
        dialogo->NossoNumero = 123;
        dialogo->Vencimento = vencimento;
        dialogo->ValorTitulo = 1000;
        dialogo->Cedente = "ALFA COMERCIO LTDA";
        dialogo->Sacado = "JOSE DA SILVA";
        // Called after every field is set; it copies them into the labels, as mostraOTitulo
        // checks.
        dialogo->MostrarDados();
        // Installed before the wait and acting only on this dialog, so acao runs while
        // WaitForChild is still blocked.
        platform::ScopedShownHook hook([&](QWidget *shown) {
            if (shown == dialogo)
                acao(dialogo);
        });
        // Returns once the dialog has closed; respostaAoChamador sees Concluido at 0 inside acao
        // and at 1 after this returns.
        WaitForChild(dialogo);
    }

    // -1 marks that no answer came; respostaAoChamador checks Fator is still -1 when none is
    // expected.
    double Fator = -1;
    double ValorCorrecao = -1;
    QDate NovoVencimento;
    int Confirmado = 0;
    int respostas = 0;
};

} // namespace

class TestProrrogacao : public QObject {
    Q_OBJECT
private slots:
    void mostraOTitulo();
    void validacoesEmOrdem_data();
    void validacoesEmOrdem();
    void prorrogacaoSemDias();
    void enterLevaDaDataAoFatorEAoOk();
    void respostaAoChamador_data();
    void respostaAoChamador();
    void jurosValidacoes_data();
    void jurosValidacoes();
    void jurosConfirmados();
};

// The value 1234.5 is shown as "R$ 1.234,50", with a dot for thousands and a comma for decimals;
// the juros window has no date edit at all.
void TestProrrogacao::mostraOTitulo()
{
    T_frmProrrogacao d;
    d.NossoNumero = 4567;
    d.Vencimento = QDate(2013, 3, 5);
    d.ValorTitulo = 1234.5;
    d.Cedente = "ALFA COMERCIO LTDA";
    d.Sacado = "JOSE DA SILVA";
    d.MostrarDados();
    QCOMPARE(d.lblVencimento->text(), QString("05/03/2013"));
    QCOMPARE(d.lblNossoNumero->text(), QString("4567"));
    QCOMPARE(d.lblCedente->text(), QString("ALFA COMERCIO LTDA"));
    QCOMPARE(d.lblSacado->text(), QString("JOSE DA SILVA"));
    QCOMPARE(d.lblValorTitulo->text(), QString("R$ 1.234,50"));
    QCOMPARE(d.windowTitle(), QString("Prorrogacao"));
    QVERIFY(!d.systemButtons());
    QCOMPARE(d.SpeedButton1->text(), QString("&OK"));
    QCOMPARE(d.SpeedButton2->text(), QString("&Cancelar"));

    T_frmJurosMora j;
    QCOMPARE(j.windowTitle(), QString("Juros de Mora"));
    QVERIFY(!j.findChild<TDateEdit *>());
}

// Rows follow the order of the checks: empty date, date before today, date before the original due
// date, then the factor. The focus column names the edit that holds focus after the message.
void TestProrrogacao::validacoesEmOrdem_data()
{
    QTest::addColumn<QDate>("vencimento");
    QTest::addColumn<QDate>("novo");
    QTest::addColumn<QString>("fator");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("foco");

    QTest::newRow("data vazia") << hoje(5) << QDate() << "0" << "Nova data de vencimento não pode ser vazio!"
                                << "DateEdit1";
    // Yesterday is after a due date ten days ago, so only the check against today can reject it.
    QTest::newRow("ontem, mesmo depois do vencimento")
        << hoje(-10) << hoje(-1) << "0" << "Nova data de vencimento não pode menor que a data de Hoje!"
        << "DateEdit1";
    QTest::newRow("antes do vencimento") << hoje(10) << hoje(5) << "0"
                                         << "Nova data de vencimento não pode menor que a data original do Vencimento !"
                                         << "DateEdit1";
    // An empty factor counts as zero.
    QTest::newRow("fator zero") << hoje(5) << hoje(20) << "" << "Informe o Fator!" << "ExCalcEdit1";
    QTest::newRow("fator negativo") << hoje(5) << hoje(20) << "-2" << "Informe o Fator!" << "ExCalcEdit1";
}

void TestProrrogacao::validacoesEmOrdem()
{
    QFETCH(QDate, vencimento);
    QFETCH(QDate, novo);
    QFETCH(QString, fator);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    ScriptedDialogs dialogs;
    Chamadora chamadora;
    chamadora.show();
    bool aberta = false;
    chamadora.Aguarda<T_frmProrrogacao>(new T_frmProrrogacao, vencimento, core::TagBaixaTitulos,
                                        [&](T_frmProrrogacao *d) {
        digitaData(d->DateEdit1, novo);
        digita(d->ExCalcEdit1, fator);
        d->SpeedButton2->setFocus(); // the check does not depend on where the focus was
        dialogs.expect(mtCustom, mensagem);
        clica(d->SpeedButton1);
        // The failure is a plain message, not a question with buttons.
        QCOMPARE(dialogs.last().kind, platform::DialogKind::ShowMessage);
        // The dialog stays open after a failed check; Cancel then closes it.
        aberta = d->isVisible();
        QCOMPARE(d->focusWidget()->objectName(), foco);
        clica(d->SpeedButton2);
    });
    QVERIFY(aberta);
    // Cancelled after the failed check, so no answer reaches the caller.
    QCOMPARE(chamadora.respostas, 0);
    VERIFY_DIALOGS(dialogs);
}

void TestProrrogacao::prorrogacaoSemDias()
{
    // A new due date equal to today and to the current due date: 0 days.
    ScriptedDialogs dialogs;
    Chamadora chamadora;
    chamadora.show();
    chamadora.Aguarda<T_frmProrrogacao>(new T_frmProrrogacao, hoje(), core::TagBaixaTitulos,
                                        [&](T_frmProrrogacao *d) {
        digitaData(d->DateEdit1, hoje());
        digita(d->ExCalcEdit1, "2,5");
        // The confirmation joins its lines with newlines, formats the date with DateToStr and puts
        // a run of spaces before the day count.
        dialogs.expect(mtConfirmation,
                       "Confirma o Valor da Prorrogacao?\nValor Prorrogacao: R$ 0,00\nNovo Vencimento: "
                           + DateToStr(hoje()) + "         Dias: 0",
                       mrYes);
        clica(d->SpeedButton1);
    });
    // Confirmed with a correction of 0,00 even though the factor was 2,5: with 0 days nothing is
    // charged, and the factor is still handed back as typed.
    QCOMPARE(chamadora.Confirmado, 1);
    QCOMPARE(chamadora.ValorCorrecao, 0.0);
    QCOMPARE(chamadora.Fator, 2.5);
    QCOMPARE(chamadora.NovoVencimento, hoje());
    VERIFY_DIALOGS(dialogs);
}

// Enter walks the dialog as the keyboard user expects: from the new date to
// the factor, from the factor to "&OK", which Enter then presses.
void TestProrrogacao::enterLevaDaDataAoFatorEAoOk()
{
    ScriptedDialogs dialogs;
    Chamadora chamadora;
    chamadora.show();
    chamadora.Aguarda<T_frmProrrogacao>(new T_frmProrrogacao, hoje(), core::TagBaixaTitulos,
                                        [&](T_frmProrrogacao *d) {
        // Activated so the key events below reach the focused widget.
        QApplication::setActiveWindow(d->window());
        d->DateEdit1->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(d->DateEdit1, hoje().toString("ddMMyyyy"));
        // Each key goes to whatever holds focus now, so the test follows the focus as a keyboard
        // user would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d->ExCalcEdit1);
        QTest::keyClicks(QApplication::focusWidget(), "2,5");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d->SpeedButton1);
        dialogs.expect(mtConfirmation,
                       "Confirma o Valor da Prorrogacao?\nValor Prorrogacao: R$ 0,00\nNovo Vencimento: "
                           + DateToStr(hoje()) + "         Dias: 0",
                       mrYes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(chamadora.Confirmado, 1);
    QCOMPARE(chamadora.Fator, 2.5);
    VERIFY_DIALOGS(dialogs);
}

// Only "Sim" under TagBaixaTitulos gives one answer; "Não", "Cancelar" and a different caller tag
// give none.
void TestProrrogacao::respostaAoChamador_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("acao");
    QTest::addColumn<int>("respostas");

    QTest::newRow("sim") << core::TagBaixaTitulos << "Sim" << 1;
    QTest::newRow("nao") << core::TagBaixaTitulos << "Nao" << 0;
    QTest::newRow("cancelar") << core::TagBaixaTitulos << "Cancelar" << 0;
    QTest::newRow("outro chamador") << core::TagOperacoes << "Sim" << 0;
}

void TestProrrogacao::respostaAoChamador()
{
    QFETCH(QString, tag);
    QFETCH(QString, acao);
    QFETCH(int, respostas);

    ScriptedDialogs dialogs;
    Chamadora chamadora;
    chamadora.show();
    QPointer<T_frmProrrogacao> dialogo = new T_frmProrrogacao;
    // Due in 15 days, extended to 75: 75 − 15 = 60 days.
    const QDate novo = hoje(75);
    chamadora.Aguarda<T_frmProrrogacao>(dialogo, hoje(15), tag, [&](T_frmProrrogacao *d) {
        // While the dialog is open, the caller's wait is not yet marked done.
        QCOMPARE(chamadora.Concluido, (unsigned char)0);
        // The new due date is asked first, the factor below it, each edit
        // under the title's data.
        QCOMPARE(d->focusWidget(), d->DateEdit1);
        QCOMPARE(d->DateEdit1->x(), d->lblVencimento->x());
        QCOMPARE(d->ExCalcEdit1->x(), d->lblVencimento->x());
        if (acao == "Cancelar") {
            clica(d->SpeedButton2);
            return;
        }
        digitaData(d->DateEdit1, novo);
        digita(d->ExCalcEdit1, "3");
        // 60 days: two whole blocks at 3 %, compounded.
        dialogs.expect(mtConfirmation,
                       "Confirma o Valor da Prorrogacao?\nValor Prorrogacao: R$ 60,90\nNovo Vencimento: "
                           + DateToStr(novo) + "         Dias: 60",
                       acao == "Sim" ? mrYes : mrNo);
        clica(d->SpeedButton1);
    });
    // The wait is over and the window gone, however it closed.
    QCOMPARE(chamadora.Concluido, (unsigned char)1);
    // Flushing deferred deletes lets the QPointer show the dialog was destroyed, whichever button
    // closed it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialogo.isNull());
    QCOMPARE(chamadora.respostas, respostas);
    if (respostas) {
        QCOMPARE(chamadora.Confirmado, 1);
        // 1000 × 1.03 × 1.03 = 1060.90, so the correction is 60.90.
        QCOMPARE(chamadora.ValorCorrecao, 60.9);
        QCOMPARE(chamadora.Fator, 3.0);
        QCOMPARE(chamadora.NovoVencimento, novo);
    } else {
        QCOMPARE(chamadora.Confirmado, 0);
        QCOMPARE(chamadora.Fator, -1.0);
    }
    VERIFY_DIALOGS(dialogs);
}

// The factor is checked with the title ten days overdue; a title due today or later gets the
// class's own "not overdue" message.
void TestProrrogacao::jurosValidacoes_data()
{
    QTest::addColumn<QDate>("vencimento");
    QTest::addColumn<QString>("fator");
    QTest::addColumn<QString>("mensagem");

    QTest::newRow("fator zero") << hoje(-10) << "0" << "Informe o Fator!";
    QTest::newRow("fator negativo") << hoje(-10) << "-1" << "Informe o Fator!";
    // A title due today does not yet count as overdue.
    QTest::newRow("vence hoje") << hoje() << "3" << T_frmJurosMora::MensagemNaoVencido();
    QTest::newRow("ainda a vencer") << hoje(7) << "3" << T_frmJurosMora::MensagemNaoVencido();
}

void TestProrrogacao::jurosValidacoes()
{
    QFETCH(QDate, vencimento);
    QFETCH(QString, fator);
    QFETCH(QString, mensagem);

    ScriptedDialogs dialogs;
    Chamadora chamadora;
    chamadora.show();
    bool aberta = false;
    chamadora.Aguarda<T_frmJurosMora>(new T_frmJurosMora, vencimento, core::TagBaixaTitulos, [&](T_frmJurosMora *d) {
        digita(d->ExCalcEdit1, fator);
        dialogs.expect(mtCustom, mensagem);
        clica(d->SpeedButton1);
        aberta = d->isVisible();
        clica(d->SpeedButton2);
    });
    QVERIFY(aberta);
    QCOMPARE(chamadora.respostas, 0);
    VERIFY_DIALOGS(dialogs);
}

void TestProrrogacao::jurosConfirmados()
{
    ScriptedDialogs dialogs;
    Chamadora chamadora;
    chamadora.show();
    chamadora.Aguarda<T_frmJurosMora>(new T_frmJurosMora, hoje(-10), core::TagBaixaTitulos, [&](T_frmJurosMora *d) {
        digita(d->ExCalcEdit1, "1,5");
        // 10 days pro rata: 1000 * 1.5 % / 30 * 10.
        dialogs.expect(mtConfirmation, "Confirma o Pagamento de Juros?\nValor Juros: R$ 5,00 - Dias: 10", mrYes);
        clica(d->SpeedButton1);
    });
    QCOMPARE(chamadora.Confirmado, 1);
    QCOMPARE(chamadora.ValorCorrecao, 5.0);
    QCOMPARE(chamadora.Fator, 1.5);
    // The date handed back for late interest is today.
    QCOMPARE(chamadora.NovoVencimento, hoje());
    VERIFY_DIALOGS(dialogs);
}

// Builds platform::Application instead of using QTEST_MAIN and names it before running the tests.
int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    app.setApplicationName("Factoring");
    TestProrrogacao test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_prorrogacao.moc"
