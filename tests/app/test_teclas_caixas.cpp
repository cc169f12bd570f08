// A clerk types on while a box closes: the Enter that answers it and the
// keys that follow are all queued before the box is gone. Real boxes, real
// key events queued for the box; the keys after the answer must land, in
// order, in the control the window gives the focus to after the box.

#include "cedente_acme.h"
#include "core/chamador.h"
#include "core/utils.h"
#include "entry/entrada_simples.h"
#include "entry/proposta_simples.h"
#include "movements/baixa_titulos.h"
#include "platform/ui/key_handoff.h"
#include "platform/ui/mdi.h"
#include "platform/ui/modal.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/scripted_dialogs.h"
#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "controls/ex_db_lookup.h"
#include "platform/ui/mask_edit.h"
#include "testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers the real boxes from the keyboard. Each expected box, in turn, gets
// its keys queued at once ('\n' Enter, '\t' Tab, anything else typed as
// is): the key that answers it and whatever the clerk types on. Any other
// box is recorded and closed with Esc.
class TecladoNasCaixas {
public:
    TecladoNasCaixas()
        : m_hook([this](QWidget *box) { responde(box); })
    {
    }

    void espera(const QString &texto, const QString &teclas) { m_esperadas.push_back({texto, teclas}); }

    // Runs the events until every key held for the control after a box is
    // delivered (a bounded number of rounds: nothing here waits on time).
    static void entregaTeclas()
    {
        for (int i = 0; i < 200 && platform::PendingHandOffKeys() > 0; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QStringList problemas() const
    {
        QStringList lista = m_inesperadas;
        for (const auto &e : m_esperadas)
            lista << QStringLiteral("caixa não mostrada: ") + e.first;
        return lista;
    }

private:
    static void posta(QWidget *to, const QString &teclas)
    {
        for (QChar c : teclas) {
            const Qt::Key key = c == u'\n' ? Qt::Key_Return : c == u'\t' ? Qt::Key_Tab : Qt::Key(c.toUpper().unicode());
            const QString text = c == u'\t' ? QStringLiteral("\t") : c == u'\n' ? QStringLiteral("\r") : QString(c);
            QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
            QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        }
    }

    void responde(QWidget *box)
    {
        auto *mensagem = qobject_cast<QMessageBox *>(box);
        const QString texto = mensagem ? mensagem->text() : box->windowTitle();
        QWidget *to = box->focusWidget() ? box->focusWidget() : box;
        if (m_esperadas.isEmpty() || m_esperadas.first().first != texto) {
            m_inesperadas << QStringLiteral("caixa inesperada: ") + texto;
            QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            return;
        }
        posta(to, m_esperadas.takeFirst().second);
    }

    QList<std::pair<QString, QString>> m_esperadas;
    QStringList m_inesperadas;
    platform::ScopedShownHook m_hook;
};

} // namespace

class TestTeclasCaixas : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void compraSimAoIncluirEOProximoTitulo();
    void baixaOkNoNossoNumeroEOsDigitos();
    void cobrancaOkAoIncluirEOProximoTitulo();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<QMdiArea> m_mdi;
};

void TestTeclasCaixas::init()
{
    DefineDiretorioSistema(m_dir.path());
    m_db = std::make_unique<TestDb>();
    DefineConexao(m_db->connection());
    m_db->exec("INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
               "CODIGO_NATUREZA, FATOR, VLFLOAT, TIPOCALCULO) VALUES (7, 'ACME FOMENTO LTDA', '11222333000181', "
               "'N', 'N', 1, 1, 3, 1, '0')");
    m_db->exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (1, 'JOSE DA SILVA', '52998224725')");
    m_mdi = std::make_unique<QMdiArea>();
    m_mdi->resize(1400, 900);
    m_mdi->show();
    m_mdi->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_mdi.get()));
    platform::SetMdiArea(m_mdi.get());
}

void TestTeclasCaixas::cleanup()
{
    // A purchase with titles asks whether to save it.
    platform::ScriptedDialogs dialogs;
    dialogs.answer(mrNo);
    m_mdi->closeAllSubWindows();
    platform::SetMdiArea(nullptr);
    m_mdi.reset();
    m_db.reset();
}

// Purchase entry: Enter on "Salvar na Lista", Enter for "Sim", and the next
// title's clearing code, bank and branch typed at once.
void TestTeclasCaixas::compraSimAoIncluirEOProximoTitulo()
{
    TfPropostaSimples *compra = AbrePropostaSimples();
    compra->RecebeCedente(CedenteAcme());
    compra->RadioGroup1->SetItemIndex(0);
    compra->EdtFator->SetValue(3);
    compra->Edit5->setText("018");
    compra->Edit1->setText("237");
    compra->DTVencimento->SetDate(compra->DTEntrada->Date().addDays(30));
    compra->EdtValor->SetValue(1000);
    compra->edt_cpf_cnpj->SetText("52998224725");
    compra->edt_cpf_cnpjExit();

    TecladoNasCaixas teclado;
    teclado.espera("Deseja incluir o titulo.", "\n033\n077\n4321");
    compra->BitBtn9->setFocus();
    QTest::keyClick(compra->BitBtn9, Qt::Key_Return);
    TecladoNasCaixas::entregaTeclas();

    QCOMPARE(teclado.problemas().join(" | "), QString());
    QCOMPARE(compra->CDS.RecordCount(), 1);
    QCOMPARE(compra->Edit5->text(), QString("033"));
    QCOMPARE(compra->Edit1->text(), QString("077"));
    QCOMPARE(compra->Edit2->text(), QString("4321"));
    QCOMPARE(QApplication::focusWidget(), compra->Edit2);
}

// Settlement window: a partial settlement chosen with no nosso número asks
// for one; the digits typed right after OK go into the edit the window gives
// the focus to once the box is closed.
void TestTeclasCaixas::baixaOkNoNossoNumeroEOsDigitos()
{
    T_frmBaixaTitulos *baixa = movements::AbreBaixaTitulos();
    baixa->ComboBox1->setFocus();
    TecladoNasCaixas teclado;
    teclado.espera("Informe o Nosso Numero do Título", "\n123");
    QTest::keyClick(baixa->ComboBox1, Qt::Key_Down);
    TecladoNasCaixas::entregaTeclas();

    QCOMPARE(teclado.problemas().join(" | "), QString());
    QCOMPARE(baixa->ComboBox1->currentIndex(), int(T_frmBaixaTitulos::BaixaParcialTipo));
    QCOMPARE(baixa->_EdtNosso_Numero->text(), QString("123"));
    QCOMPARE(QApplication::focusWidget(), baixa->_EdtNosso_Numero);
}

// Collection-mode entry: leaving the document asks for the inclusion, which
// moves the focus to the kind combo while its box is shown; OK and the next
// title typed at once go from there, and the debtor's name edit, never
// entered by the clerk, is not left (it would check the value just reset).
void TestTeclasCaixas::cobrancaOkAoIncluirEOProximoTitulo()
{
    TfEntradaSimples *w = AbreEntradaSimples();
    w->EscolheCedente(7);
    w->edtCedente->setFocus();
    QTest::keyClick(w->edtCedente, Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), w->cbTipoTitulo);
    w->EdtFator->SetValue(3);
    w->EscolheTipoTitulo(2);
    const QDate hoje = QDate::currentDate();
    QTest::keyClick(w->cbTipoTitulo, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), hoje.addDays(31).toString("ddMMyyyy"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "1500");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
    QTest::keyClicks(w->edt_cpf_cnpj, "52998224725");

    TecladoNasCaixas teclado;
    teclado.espera("Deseja incluir o Título na Proposta?",
                   "\n\t" + hoje.addDays(60).toString("ddMMyyyy") + "\t2250\t");
    QTest::keyClick(w->edt_cpf_cnpj, Qt::Key_Tab);
    TecladoNasCaixas::entregaTeclas();

    QCOMPARE(teclado.problemas().join(" | "), QString());
    QCOMPARE(w->CDS.RecordCount(), 1);
    QCOMPARE(w->DTVencimento->Date(), hoje.addDays(60));
    QCOMPARE(w->EdtValor->Value(), 2250.0);
    QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
}

QTEST_MAIN(TestTeclasCaixas)
#include "test_teclas_caixas.moc"
