// The report selection window driven as a user drives it: its defaults,
// the code edits with their lookups and searches, the checks before a
// print, and which report each choice previews with which inputs.

#include "testdb.h"

#include "controls/combo_edit.h"
#include "controls/date_edit.h"
#include "core/chamador.h"
#include "core/utils.h"
#include "platform/report/report_preview.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/modal.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/scripted_dialogs.h"
#include "registers/bus_ced.h"
#include "registers/bus_sac.h"
#include "reports/consultas_titulos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using platform::PreviewRecorder;
using platform::ReportDocument;
using platform::ScriptedDialogs;

namespace {

// Thirty asterisks: abertura expects both description edits to show this before any code is typed.
const QString kAsteriscos(30, u'*');

// Per-test fixture: a fresh database with assignors 1 and 2 and debtors 1 and 2, made the global
// connection, and a temporary system directory. Declare it before Janela in each test, so the
// window is destroyed while the database is still open.
class Base {
public:
    Base()
    {
        DefineConexao(db.connection());
        DefineDiretorioSistema(dir.path());
        // Only codes 1 and 2 exist, so the codes 12, 20 and 9 typed by the tests miss their
        // lookups.
        for (const char *sql :
             {"INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
              "CODIGO_NATUREZA) VALUES (1, 'ALFA COMERCIO LTDA', 'N', 'N', 0, 1)",
              "INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
              "CODIGO_NATUREZA) VALUES (2, 'BETA INDUSTRIA SA', 'N', 'N', 0, 1)",
              "INSERT INTO SACADOS (CODIGO, NOME) VALUES (1, 'JOSE DA SILVA')",
              "INSERT INTO SACADOS (CODIGO, NOME) VALUES (2, 'MARIA LTDA')"})
            db.exec(sql);
    }
    // The destructor body runs before the members are destroyed, so the global connection and
    // directory are cleared while db and dir still exist.
    ~Base()
    {
        DefineDiretorioSistema(QString());
        QDir::setCurrent(QDir::tempPath());
        DefineConexao(QSqlDatabase());
    }
    // An open cheque of assignor 1 and debtor 1 unless told otherwise.
    void titulo(const QString &numero, const QDate &vencimento, int cedente = 1, int sacado = 1,
                const QString &extra = QString())
    {
        // Each cheque is entered on 03/01/2013 with value and balance 100 and status 'A'. `extra`
        // replaces the three columns DEVOLVIDO, DATA_DEVOLUCAO and SUB_TIP_TITULO together. For
        // example, D1 passes "'S', '03/10/2013', 'C'" to become a returned cheque with a return
        // date. Each single-argument arg() fills the lowest remaining placeholder, so %1 and %2
        // get the codes, then %3 to %5 the rest.
        db.exec(QStringLiteral("INSERT INTO MOVIMENTO_GERAL (CODIGO_CEDENTE, SACADOS, NUM_TITULO, DATA_ENTRADA, "
                               "DATA_VENCIMENTO, VALOR_TITULO, SALDO, STATUS, DEVOLVIDO, DATA_DEVOLUCAO, "
                               "SUB_TIP_TITULO, AREA) VALUES (%1, %2, '%3', '03/01/2013', %4, 100, 100, 'A', %5, "
                               "'1')")
                    .arg(cedente)
                    .arg(sacado)
                    .arg(numero, QuotedStr(DataSQL(vencimento)),
                         extra.isEmpty() ? QStringLiteral("'N', NULL, 'C'") : extra));
    }

    // Declared before dir, so dir is removed first and the connection closes last.
    TestDb db;
    QTemporaryDir dir;
};

// The window, shown and active as the user sees it.
struct Janela {
    // Opens the selection window and waits until its frame is active, because the key clicks and
    // focus checks need it. A failed wait only warns.
    Janela()
    {
        w = reports::AbreConsultasTitulos();
        QApplication::setActiveWindow(w->frame());
        if (!QTest::qWaitForWindowActive(w->frame()))
            qWarning("the selection window did not become active");
    }
    ~Janela()
    {
        // w is a QPointer, so if the window already closed itself this deletes null and does
        // nothing.
        delete w;
        // Windows closed meanwhile (the searches) go before the database.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A null QDate leaves that date empty, which is how validacao builds its missing-date rows.
    void periodo(const QDate &inicio, const QDate &fim)
    {
        w->DateEdit1->SetDate(inicio);
        w->DateEdit2->SetDate(fim);
    }
    // "&Imprimir", returning the previewed documents.
    QList<ReportDocument> imprime()
    {
        // The recorder collects only previews made while it lives, so the list is empty when a
        // check stops the print.
        PreviewRecorder previews;
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        return previews.documents();
    }
    // QPointer becomes null once the window is deleted, which sairFechaAJanela waits for.
    QPointer<T_frmConsultasTitulos> w;
};

// Answers the searches of the selection: confirms the row found by the
// name, or closes the search when the name is empty.
class RespondeBusca {
public:
    // Installed for as long as this object lives, the hook sees every shown window. It acts only
    // on searches called from this selection, records their class name, and then either searches
    // for the name and confirms, or closes with BitBtn2.
    explicit RespondeBusca(const QString &nome)
        : m_hook([nome, this](QWidget *window) {
              auto *busca = qobject_cast<TBusBase *>(window);
              if (!busca || busca->Chamador != core::TagConsultaTitulos)
                  return;
              janelas.append(window->metaObject()->className());
              if (nome.isEmpty()) {
                  busca->BitBtn2->click();
                  return;
              }
              busca->Edit1->setText(nome);
              busca->BtB1->click();
              busca->BtOk->click();
          })
    {
    }
    // Declared before m_hook, so the list is built before the hook that appends to it and outlives
    // it on destruction.
    QStringList janelas;

private:
    platform::ScopedShownHook m_hook;
};

// A click on a radio button's mark, where the user clicks.
void escolhe(TRadioGroup *grupo, int indice)
{
    // The click lands 5 pixels in from the left, at half the button's height; for a 20-pixel
    // button that is (5, 10).
    QRadioButton *botao = grupo->Button(indice);
    QTest::mouseClick(botao, Qt::LeftButton, Qt::NoModifier, QPoint(5, botao->height() / 2));
}

// A missing element yields "<ausente>", so a QCOMPARE failure shows it plainly instead of reading
// past an empty list.
QString texto(const ReportDocument &doc, const QString &nome)
{
    const QStringList textos = doc.textOf(nome);
    return textos.isEmpty() ? QStringLiteral("<ausente>") : textos.first();
}

} // namespace

class TestConsultasTitulos : public QObject {
    Q_OBJECT
private slots:
    // Clears any hook left behind, so one test's search answers never reach another test.
    void init() { platform::SetShownHook(nullptr); }
    void abertura();
    void tipoDeRelatorioHabilitaFiltros();
    void digitandoCodigos();
    void codigoQueNaoEhNumero();
    void busca_data();
    void busca();
    void validacao_data();
    void validacao();
    void imprimeTitulos_data();
    void imprimeTitulos();
    void totalizacaoIgnoraFiltros();
    void cadaImpressaoComEntradasNovas();
    void sairFechaAJanela();
};

void TestConsultasTitulos::abertura()
{
    Base base;
    Janela j;
    T_frmConsultasTitulos *w = j.w;
    QCOMPARE(w->windowTitle(), QString("Relatório de Títulos"));
    QCOMPARE(w->RadioGroup3->Caption(), QString("Tipo de Relatório"));
    QCOMPARE(w->RadioGroup3->Items(), (QStringList{"Títulos", "Totalizacao"}));
    QCOMPARE(w->RadioGroup3->Columns(), 2);
    QCOMPARE(w->RadioGroup3->ItemIndex(), 0);
    QCOMPARE(w->GroupBox2->title(), QString("Período de "));
    QVERIFY(w->DateEdit1->Date().isNull() && w->DateEdit2->Date().isNull());
    QCOMPARE(w->cbxOrdem->count(), 2);
    QCOMPARE(w->cbxOrdem->itemText(0), QString("Vencimento"));
    QCOMPARE(w->cbxOrdem->itemText(1), QString("Nosso Numero"));
    QCOMPARE(w->cbxOrdem->currentIndex(), 0);
    QCOMPARE(w->RadioGroup1->Caption(), QString("Situação"));
    QCOMPARE(w->RadioGroup1->Items(), (QStringList{"Abertos", "Liquidados"}));
    QCOMPARE(w->RadioGroup1->ItemIndex(), 0);
    QCOMPARE(w->CheckBox1->text(), QString("Devolvidos"));
    QVERIFY(!w->CheckBox1->isChecked());
    QCOMPARE(w->RadioGroup2->Caption(), QString("Pesquisar por"));
    QCOMPARE(w->RadioGroup2->Items(), (QStringList{"Data de Vencimento", "Data de Pagamento", "Data de Entrada"}));
    QCOMPARE(w->RadioGroup2->Columns(), 3);
    QCOMPARE(w->RadioGroup2->ItemIndex(), 0);
    QCOMPARE(w->_EdtDescCedente->text(), kAsteriscos);
    QCOMPARE(w->_EdtDescSacado->text(), kAsteriscos);
    QCOMPARE(w->SpeedButton1->text(), QString("&Imprimir"));
    QCOMPARE(w->SpeedButton2->text(), QString("&Sair"));
    QCOMPARE(w->CodigoCedente, 0);
    QCOMPARE(w->CodigoSacado, 0);

    // Enter moves on from the first date to the second.
    w->DateEdit1->setFocus();
    // Enter on the first date must move focus on rather than trigger anything else.
    QTest::keyClick(w->DateEdit1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->DateEdit2);
}

void TestConsultasTitulos::tipoDeRelatorioHabilitaFiltros()
{
    Base base;
    Janela j;
    QVERIFY(j.w->GroupBox1->isEnabled());
    // Totalizacao disables the GroupBox1 filters but keeps the period group enabled; choosing
    // Títulos again re-enables them.
    escolhe(j.w->RadioGroup3, 1);
    QVERIFY(!j.w->GroupBox1->isEnabled());
    QVERIFY(j.w->GroupBox2->isEnabled());
    escolhe(j.w->RadioGroup3, 0);
    QVERIFY(j.w->GroupBox1->isEnabled());
}

void TestConsultasTitulos::digitandoCodigos()
{
    Base base;
    Janela j;
    ScriptedDialogs dialogs;

    // "12": assignor 1, then 12, which does not exist; its name goes.
    j.w->_EdtCedente->setFocus();
    // The lookup runs on every keystroke: "1" finds ALFA and sets the code to 1.
    QTest::keyClick(j.w->_EdtCedente, Qt::Key_1);
    QCOMPARE(j.w->_EdtDescCedente->text(), QString("ALFA COMERCIO LTDA"));
    QCOMPARE(j.w->CodigoCedente, 1);
    // Typing "2" makes "12", which is not found: a box is shown, the code still becomes 12, and
    // the description is emptied.
    dialogs.expect(mtInformation, "Cedente não encontrado");
    QTest::keyClick(j.w->_EdtCedente, Qt::Key_2);
    QCOMPARE(j.w->CodigoCedente, 12);
    QCOMPARE(j.w->_EdtDescCedente->text(), QString());
    QTest::keyClick(j.w->_EdtCedente, Qt::Key_Backspace); // "1" again
    QCOMPARE(j.w->_EdtDescCedente->text(), QString("ALFA COMERCIO LTDA"));
    // An empty edit clears the description without any box.
    QTest::keyClick(j.w->_EdtCedente, Qt::Key_Backspace);
    QCOMPARE(j.w->_EdtDescCedente->text(), QString());

    j.w->_EdtSacado->setFocus();
    QTest::keyClick(j.w->_EdtSacado, Qt::Key_2);
    QCOMPARE(j.w->_EdtDescSacado->text(), QString("MARIA LTDA"));
    QCOMPARE(j.w->CodigoSacado, 2);
    dialogs.expect(mtInformation, "Sacado não encontrado");
    // "20" misses as well, giving the second expected box.
    QTest::keyClick(j.w->_EdtSacado, Qt::Key_0);
    QCOMPARE(j.w->_EdtDescSacado->text(), QString());
    VERIFY_DIALOGS(dialogs);
}

void TestConsultasTitulos::codigoQueNaoEhNumero()
{
    Base base;
    Janela j;
    ScriptedDialogs dialogs;
    // A non-number raises a conversion error box, yet the window must survive, still existing and
    // visible.
    dialogs.expect(mtError, "'x' is not a valid integer value");
    j.w->_EdtCedente->setFocus();
    QTest::keyClick(j.w->_EdtCedente, Qt::Key_X);
    VERIFY_DIALOGS(dialogs);
    QVERIFY(j.w);
    QVERIFY(j.w->isVisible());
}

void TestConsultasTitulos::busca_data()
{
    QTest::addColumn<bool>("sacado");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("mensagem");

    // An empty name means the search is closed with nothing chosen: the code and description end
    // empty and a not-found box follows.
    QTest::newRow("cedente escolhido") << false << "BETA" << "2" << "BETA INDUSTRIA SA" << "";
    QTest::newRow("cedente: busca fechada") << false << "" << "" << "" << "Cedente não encontrado";
    QTest::newRow("sacado escolhido") << true << "MARIA" << "2" << "MARIA LTDA" << "";
    QTest::newRow("sacado: busca fechada") << true << "" << "" << "" << "Sacado não encontrado";
}

void TestConsultasTitulos::busca()
{
    QFETCH(bool, sacado);
    QFETCH(QString, nome);
    QFETCH(QString, codigo);
    QFETCH(QString, descricao);
    QFETCH(QString, mensagem);

    Base base;
    Janela j;
    ScriptedDialogs dialogs;
    TComboEdit *edit = sacado ? j.w->_EdtSacado : j.w->_EdtCedente;
    QLineEdit *desc = sacado ? j.w->_EdtDescSacado : j.w->_EdtDescCedente;
    // An earlier choice, replaced (or dropped) by the search.
    edit->setText("1");
    RespondeBusca resposta(nome);
    if (!mensagem.isEmpty())
        dialogs.expect(mtInformation, mensagem);
    // The edit's button opens the search, and the hook answers it before the click returns.
    QTest::mouseClick(edit->Button(), Qt::LeftButton);

    // Exactly one search window, of the class matching the edit, must have opened.
    QCOMPARE(resposta.janelas, QStringList{sacado ? "TBus_Sac" : "TBus_Ced"});
    QCOMPARE(edit->text(), codigo);
    QCOMPARE(desc->text(), descricao);
    QCOMPARE(sacado ? j.w->CodigoSacado : j.w->CodigoCedente, codigo.isEmpty() ? 0 : codigo.toInt());
    // The selection must be enabled again once the search is gone.
    QVERIFY(j.w->isEnabled());
    VERIFY_DIALOGS(dialogs);
}

void TestConsultasTitulos::validacao_data()
{
    QTest::addColumn<QDate>("inicio");
    QTest::addColumn<QDate>("fim");
    QTest::addColumn<QString>("cedente");
    QTest::addColumn<QString>("sacado");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("foco");

    const QDate d1(2013, 3, 1), d2(2013, 3, 31);
    // The checks run in the order date 1, date 2, assignor, debtor. With both dates empty only
    // date 1 is reported. The last row uses existing assignor 1, so the debtor check is reached.
    QTest::newRow("sem data 1") << QDate() << d2 << "" << "" << "Data 1 não pode ser vazio." << "DateEdit1";
    QTest::newRow("sem data 2") << d1 << QDate() << "" << "" << "Data 2 não pode ser vazio." << "DateEdit2";
    QTest::newRow("sem datas: a primeira") << QDate() << QDate() << "" << "" << "Data 1 não pode ser vazio."
                                           << "DateEdit1";
    QTest::newRow("cedente inexistente") << d1 << d2 << "9" << "" << "Cedente não encontrado." << "_EdtCedente";
    QTest::newRow("sacado inexistente") << d1 << d2 << "1" << "9" << "Sacado não encontrado." << "_EdtSacado";
}

void TestConsultasTitulos::validacao()
{
    QFETCH(QDate, inicio);
    QFETCH(QDate, fim);
    QFETCH(QString, cedente);
    QFETCH(QString, sacado);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    Base base;
    Janela j;
    j.periodo(inicio, fim);
    {
        // Typing "9" opens a not-found box for each such code, so one Ok is queued per "9". The
        // scope ends before the print's boxes are scripted, so these boxes are not counted against
        // them.
        ScriptedDialogs typing; // the lookups of the typed codes that miss
        for (const QString &codigo : {cedente, sacado})
            if (codigo == "9")
                typing.answer(mrOk);
        j.w->_EdtCedente->setText(cedente);
        j.w->_EdtSacado->setText(sacado);
    }
    ScriptedDialogs dialogs;
    dialogs.expect(mtInformation, mensagem);
    const QList<ReportDocument> docs = j.imprime();
    VERIFY_DIALOGS(dialogs);
    QVERIFY(docs.isEmpty());
    // With no focus widget the name compares as empty.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), foco);
}

void TestConsultasTitulos::imprimeTitulos_data()
{
    QTest::addColumn<QString>("tipEntTitulos");
    QTest::addColumn<bool>("devolvidos");
    QTest::addColumn<int>("pesquisarPor");
    QTest::addColumn<int>("ordem");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("pesquisa");
    QTest::addColumn<QStringList>("titulos");

    // TIP_ENT_TITULOS "P" selects layout R. Any other value, or no parameter, selects R2. Order 0
    // sorts by due date, putting T2 (05/03) before T1 (20/03); order 1 gives T1, T2.
    QTest::newRow("P: primeiro layout") << "P" << false << 0 << 0 << "R" << "Pesquisa por Data de Vencimento"
                                        << QStringList{"T2", "T1"};
    QTest::newRow("outro valor: segundo layout, por nosso numero")
        << "1" << false << 0 << 1 << "R2" << "Pesquisa por Data de Vencimento" << QStringList{"T1", "T2"};
    QTest::newRow("sem a chave: segundo layout") << "" << false << 0 << 0 << "R2"
                                                 << "Pesquisa por Data de Vencimento" << QStringList{"T2", "T1"};
    // D1 falls due on 05/01/2013, outside the March period, so it is listed only through its
    // return date.
    QTest::newRow("devolvidos: pela data de devolucao") << "P" << true << 1 << 0 << "R"
                                                        << "Pesquisa por Data de Devolução" << QStringList{"D1"};
}

void TestConsultasTitulos::imprimeTitulos()
{
    QFETCH(QString, tipEntTitulos);
    QFETCH(bool, devolvidos);
    QFETCH(int, pesquisarPor);
    QFETCH(int, ordem);
    QFETCH(QString, layout);
    QFETCH(QString, pesquisa);
    QFETCH(QStringList, titulos);

    Base base;
    // The "sem a chave" row writes no parameter at all.
    if (!tipEntTitulos.isEmpty())
        GravaParametro("TIP_ENT_TITULOS", tipEntTitulos);
    base.titulo("T1", QDate(2013, 3, 20));
    base.titulo("T2", QDate(2013, 3, 5));
    base.titulo("D1", QDate(2013, 1, 5), 1, 1, "'S', '03/10/2013', 'C'");
    // X1 and X2 fall in the period but differ in assignor or debtor, so the filters must drop
    // them.
    base.titulo("X1", QDate(2013, 3, 6), 2, 1); // another assignor
    base.titulo("X2", QDate(2013, 3, 6), 1, 2); // another debtor

    Janela j;
    j.periodo(QDate(2013, 3, 1), QDate(2013, 3, 31));
    j.w->_EdtCedente->setText("1");
    j.w->_EdtSacado->setText("1");
    j.w->CheckBox1->setChecked(devolvidos);
    j.w->RadioGroup2->SetItemIndex(pesquisarPor);
    j.w->cbxOrdem->setCurrentIndex(ordem);
    ScriptedDialogs dialogs;
    const QList<ReportDocument> docs = j.imprime();
    VERIFY_DIALOGS(dialogs);

    QCOMPARE(docs.size(), 1);
    const ReportDocument &doc = docs.first();
    // The second layout alone closes with a grand count.
    QCOMPARE(doc.textOf("lblQtGeral").isEmpty(), layout == "R");
    QCOMPARE(doc.textOf("QRDBText4"), titulos);
    QCOMPARE(texto(doc, "lblPesquisaPor"), pesquisa);
    QCOMPARE(texto(doc, "lblTipoRelatorio"),
             devolvidos ? QString("Relatório de Titulos em aberto - Devolvidos")
                        : QString("Relatório de Titulos em aberto"));
    QCOMPARE(texto(doc, "lblPeriodo"), QString("Período de 01/03/2013 á 31/03/2013"));
    QCOMPARE(j.w->CodigoCedente, 1);
    QCOMPARE(j.w->CodigoSacado, 1);
}

// The assignor, Liquidados and Devolvidos choices are ignored by Totalizacao. X1, of assignor 2
// with no return, is still counted, while X2 is left out because it falls due in April.
// lblAcumulado is the running total: 100 after 06/03 and 200 after 20/03.
void TestConsultasTitulos::totalizacaoIgnoraFiltros()
{
    Base base;
    base.titulo("T1", QDate(2013, 3, 20));
    base.titulo("X1", QDate(2013, 3, 6), 2, 2);
    base.titulo("X2", QDate(2013, 4, 6), 2, 2);

    Janela j;
    j.periodo(QDate(2013, 3, 1), QDate(2013, 3, 31));
    j.w->_EdtCedente->setText("1");
    j.w->CheckBox1->setChecked(true);
    j.w->RadioGroup1->SetItemIndex(1);
    escolhe(j.w->RadioGroup3, 1);
    const QList<ReportDocument> docs = j.imprime();

    QCOMPARE(docs.size(), 1);
    const ReportDocument &doc = docs.first();
    QCOMPARE(texto(doc, "lblTipoRelatorio"), QString("Relatório de Totalizacao"));
    QCOMPARE(doc.textOf("QRDBText1"), (QStringList{"06/03/2013", "20/03/2013"}));
    QCOMPARE(doc.textOf("lblAcumulado"), (QStringList{"100,00", "200,00"}));
}

// Each print reads the edits again rather than reusing the previous inputs.
void TestConsultasTitulos::cadaImpressaoComEntradasNovas()
{
    Base base;
    base.titulo("T1", QDate(2013, 3, 20));
    base.titulo("X1", QDate(2013, 3, 6), 2, 2);

    Janela j;
    j.periodo(QDate(2013, 3, 1), QDate(2013, 3, 31));
    j.w->_EdtCedente->setText("1");
    QCOMPARE(j.imprime().first().textOf("QRDBText4"), QStringList{"T1"});
    QCOMPARE(j.w->CodigoCedente, 1);

    // Without the assignor the next print lists both, and the window's
    // code follows the report's.
    j.w->_EdtCedente->clear();
    QCOMPARE(j.w->_EdtDescCedente->text(), QString());
    QCOMPARE(j.imprime().first().textOf("QRDBText4"), (QStringList{"T1", "X1"}));
    QCOMPARE(j.w->CodigoCedente, 0);
}

void TestConsultasTitulos::sairFechaAJanela()
{
    Base base;
    Janela j;
    QTest::mouseClick(j.w->SpeedButton2, Qt::LeftButton);
    // The close may delete the window only later, so the check polls until the QPointer turns
    // null.
    QTRY_VERIFY(j.w.isNull());
}

int main(int argc, char *argv[])
{
    // The project's application object is built here instead of by a QTest main macro, and the
    // application name is set before the tests run.
    platform::Application app(argc, argv);
    app.setApplicationName("Factoring");
    TestConsultasTitulos test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_consultas_titulos.moc"
