// The operations list driven as a user drives it: the search and its
// filters, the assignor search, editing an operation's titles and the
// borderô with the rates typed in the window.

#include "janela.h"
#include "platform/report/report_preview.h"
#include "testdb.h"

#include "controls/calc_edit.h"
#include "controls/combo_edit.h"
#include "controls/date_edit.h"
#include "core/utils.h"
#include "movements/edit_operacao.h"
#include "movements/operacoes.h"
#include "platform/data/gridmodel.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/format.h"
#include "platform/ui/mdi.h"
#include "platform/ui/modal.h"
#include "platform/ui/scripted_dialogs.h"
#include "registers/bus_ced.h"

#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using platform::ScriptedDialogs;

namespace {

// Monday 4 March 2013.
const QDate Entrada(2013, 3, 4);

// Three operations of two assignors on a fresh database made the process
// connection, with a settings file of its own, and the main window's area.
class Base {
public:
    // Seeds four open titles, so each operation's listed value is the sum of its titles: assignor
    // 1's operation 1 is A1 1000 + A2 234.5 = 1234.5, shown as "1.234,50"; its operation 2 is B1
    // 700 alone; assignor 2's operation 1 is C1 900. The directory and connection are set before
    // any insert, and the area is set up last.
    Base()
    {
        DefineDiretorioSistema(dir.path());
        DefineConexao(db.connection());
        // QString::fromLatin1 turns the narrow literal into the text given to arg(); both
        // assignors get the same flag and limit columns and differ only in code and name.
        for (const auto &[codigo, nome] : {std::pair{1, "ALFA COMERCIO LTDA"}, std::pair{2, "BETA INDUSTRIA S/A"}})
            db.exec(QStringLiteral("INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, "
                                   "LIMITE_OPERACIONAL, CODIGO_NATUREZA) VALUES (%1, '%2', 'N', 'N', 0, 1)")
                        .arg(codigo)
                        .arg(QString::fromLatin1(nome)));
        // The single drawee, code 1, is the one every title below points to through SACADOS = 1.
        db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (1, 'JOSE DA SILVA', '52998224725')");
        titulo(1, 1, Entrada, 1000, "A1");
        titulo(1, 1, Entrada, 234.5, "A2");
        // B1 enters a day after the others, on 5 March, so a search filtered on 4 March leaves
        // operation 2 out.
        titulo(1, 2, Entrada.addDays(1), 700, "B1");
        titulo(2, 1, Entrada, 900, "C1");

        // The area is shown with a size so grid rows get a visual rectangle that selecionaLinha
        // can click, and it is made the active window before windows open in it.
        mdi = std::make_unique<QMdiArea>();
        mdi->resize(1200, 800);
        mdi->show();
        QApplication::setActiveWindow(mdi.get());
        // Registered as the area that the list opens into; modoCobranca checks that the list's sub
        // window belongs to this area.
        platform::SetMdiArea(mdi.get());
    }
    // Undoes the constructor in reverse order: the area is unregistered before it is destroyed,
    // and the connection and directory are reset to empty last, after the windows inside the area
    // are gone.
    ~Base()
    {
        platform::SetMdiArea(nullptr);
        mdi.reset();
        DefineConexao(QSqlDatabase());
        DefineDiretorioSistema(QString());
    }

    // Inserts one open title (STATUS 'A', BAIXA 'N') whose balance equals its value, due 30 days
    // after entry; %5 fills both the current and the original due date. Dates pass through DataSQL
    // and the value through ValorSQL.
    void titulo(int cedente, int aditivo, const QDate &entrada, double valor, const QString &numero)
    {
        db.exec(QStringLiteral("INSERT INTO MOVIMENTO_GERAL (NO_ADITIVO, SACADOS, CODIGO_CEDENTE, DATA_ENTRADA, "
                               "NUM_TITULO, DATA_VENCIMENTO, VENCIMENTO_ORIGINAL, VALOR_TITULO, SALDO, STATUS, "
                               "BAIXA) VALUES (%1, 1, %2, '%3', '%4', '%5', '%5', %6, %6, 'A', 'N')")
                    .arg(aditivo)
                    .arg(cedente)
                    .arg(DataSQL(entrada), numero, DataSQL(entrada.addDays(30)))
                    .arg(ValorSQL(valor)));
    }

    // The list as the main window opens it.
    T_frmOperacoes *abre()
    {
        // The area is made active again right after the window opens, as the constructor does.
        T_frmOperacoes *w = movements::AbreOperacoes();
        QApplication::setActiveWindow(mdi.get());
        // Each borderô the list would print lands in borderos, so tests read the rates from it;
        // imprimirPreviewBordero clears the hook and gets the report preview instead.
        w->BorderoHook = [this](const T_frmOperacoes::DadosBordero &d) { borderos << d; };
        return w;
    }

    QTemporaryDir dir;
    TestDb db;
    std::unique_ptr<QMdiArea> mdi;
    QList<T_frmOperacoes::DadosBordero> borderos;
};

// Each listed line as "assignor|operation|date|value", in the list's order.
QStringList linhas(T_frmOperacoes *w)
{
    // Reads every cell through the model's display data, so values come back formatted as the grid
    // shows them, for example "1.234,50" and "04/03/2013".
    QStringList out;
    for (int row = 0; row < w->GridModel->rowCount(); ++row) {
        QStringList celulas;
        for (int col = 0; col < w->GridModel->columnCount(); ++col)
            celulas << w->GridModel->index(row, col).data().toString();
        out << celulas.join('|');
    }
    return out;
}

// Clicks the centre of the row's first cell through the view, as a user does, so the window reacts
// to the click as it would on screen.
void selecionaLinha(T_frmOperacoes *w, int row)
{
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      w->DBGrid1->visualRect(w->GridModel->index(row, 0)).center());
}

// The command text up to the filters, compared character for character, spaces included; pesquisa
// expects each filter between this and GroupBy.
const QString Select = " SELECT     C.NOME AS CEDENTE,    M.CODIGO_CEDENTE,    M.DATA_ENTRADA,    M.NO_ADITIVO,    "
                       "SUM(M.VALOR_TITULO) AS VALOR FROM MOVIMENTO_GERAL M INNER JOIN CEDENTES C ON (C.CODIGO = "
                       "M.CODIGO_CEDENTE) WHERE 1 = 1 ";
// Grouping by name, operation number, assignor code and entry date makes one line per operation,
// with VALOR the sum of its titles.
const QString GroupBy = " GROUP BY C.NOME, M.NO_ADITIVO, M.CODIGO_CEDENTE, M.DATA_ENTRADA";

} // namespace

class TestOperacoes : public QObject {
    Q_OBJECT
private slots:
    void init();
    void pesquisa_data();
    void pesquisa();
    void semLinhaParaAlterar();
    void semLinhaParaImprimir();
    void imprimir();
    void imprimirPreviewBordero();
    void alterarEsperaOEditor();
    void buscaDoCedente();
    void buscaDoCedenteSemEscolha();
    void modoCobranca();
};

// Runs before each test, so no shown hook left from an earlier test acts on the windows this one
// opens.
void TestOperacoes::init()
{
    platform::SetShownHook(nullptr);
}

// Each row gives what is typed (date, assignor code), the exact filter text expected and the lines
// expected after sorting. The filter writes the date month first: 4 March 2013 becomes
// '03/04/2013'.
void TestOperacoes::pesquisa_data()
{
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("cedente");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QStringList>("listadas");

    const QString a1 = "ALFA COMERCIO LTDA|1|04/03/2013|1.234,50";
    const QString a2 = "ALFA COMERCIO LTDA|2|05/03/2013|700,00";
    const QString b1 = "BETA INDUSTRIA S/A|1|04/03/2013|900,00";
    QTest::newRow("sem filtro") << QDate() << "" << "" << QStringList{a1, a2, b1};
    QTest::newRow("data") << Entrada << "" << "  AND M.DATA_ENTRADA ='03/04/2013'" << QStringList{a1, b1};
    QTest::newRow("cedente") << QDate() << "1" << "  AND M.CODIGO_CEDENTE ='1'" << QStringList{a1, a2};
    // Assignor 2 has nothing on 5 March: both filters are built and the list comes back empty.
    QTest::newRow("data e cedente") << Entrada.addDays(1) << "2"
                                    << "  AND M.DATA_ENTRADA ='03/05/2013'  AND M.CODIGO_CEDENTE ='2'"
                                    << QStringList{};
    // What is typed goes in as a quoted text, never as SQL.
    QTest::newRow("cedente com aspas") << QDate() << "1' OR '1'='1" << "  AND M.CODIGO_CEDENTE ='1'' OR ''1''=''1'"
                                       << QStringList{};
}

void TestOperacoes::pesquisa()
{
    QFETCH(QDate, data);
    QFETCH(QString, cedente);
    QFETCH(QString, filtro);
    QFETCH(QStringList, listadas);

    Base b;
    ScriptedDialogs dialogs;
    T_frmOperacoes *w = b.abre();
    // A null date leaves the date edit untouched, so no date filter is expected.
    if (!data.isNull())
        digita(w->DateEdit1, data.toString("ddMMyyyy"));
    digita(w->_EdtCedente, cedente);
    if (cedente.contains('\''))
        dialogs.answer(mrOk); // the server refuses the text as a code
    clica(w->SpeedButton1);

    // Compared exactly, so any change in the spacing of a filter fails this check.
    QCOMPARE(w->CDS->CommandText(), Select + filtro + GroupBy);
    QStringList lidas = linhas(w);
    // Sorted because the expected lists are given sorted, not in the order the server returns
    // rows.
    lidas.sort();
    QCOMPARE(lidas, listadas);
    // The grid shows four columns, assignor, operation, date and value, as the expected lines
    // show; the assignor code from the query is not among them.
    QCOMPARE(w->GridModel->headerData(0, Qt::Horizontal).toString(), QString("Cedente"));
    QCOMPARE(w->GridModel->headerData(1, Qt::Horizontal).toString(), QString("Operação"));
    QCOMPARE(w->DBGrid1->columnWidth(0), 350);
    VERIFY_DIALOGS(dialogs);
}

// The first click comes before any search, with nothing listed yet.
void TestOperacoes::semLinhaParaAlterar()
{
    Base b;
    ScriptedDialogs dialogs;
    T_frmOperacoes *w = b.abre();
    dialogs.expect(mtCustom, "Não existe nenhum registro para ser alterado.");
    clica(w->SpeedButton2);
    // A search that finds nothing leaves nothing to alter either (the
    // editor would otherwise load every title of every operation).
    digita(w->DateEdit1, "01012000");
    // 1 January 2000 matches no title, so the data set opens empty; Active is checked to tell this
    // case from the closed one above.
    clica(w->SpeedButton1);
    QVERIFY(w->CDS->Active());
    dialogs.expect(mtCustom, "Não existe nenhum registro para ser alterado.");
    clica(w->SpeedButton2);
    QVERIFY(!platform::LatestInstance<T_frmEditOperacao>::get());
    QVERIFY(w->isEnabled());
    VERIFY_DIALOGS(dialogs);
}

// Before a search the framework's closed-dataset error comes up; after an empty search the
// window's own message does. No borderô reaches the hook in either case.
void TestOperacoes::semLinhaParaImprimir()
{
    Base b;
    ScriptedDialogs dialogs;
    T_frmOperacoes *w = b.abre();
    dialogs.expect(mtError, "Cannot perform this operation on a closed dataset");
    clica(w->SpeedButton4);
    digita(w->DateEdit1, "01012000");
    clica(w->SpeedButton1);
    dialogs.expect(mtError, "Não existe nenhum registro para ser impresso.");
    clica(w->SpeedButton4);
    QVERIFY(b.borderos.isEmpty());
    VERIFY_DIALOGS(dialogs);
}

void TestOperacoes::imprimir()
{
    Base b;
    ScriptedDialogs dialogs;
    T_frmOperacoes *w = b.abre();
    digita(w->_EdtCedente, "1");
    clica(w->SpeedButton1);
    // The row is found by its text because the server's row order is not fixed.
    const int linha = int(linhas(w).indexOf("ALFA COMERCIO LTDA|2|05/03/2013|700,00"));
    selecionaLinha(w, linha);
    // Rates are typed with a decimal comma, as a user types them: "1,5" must arrive as 1.5.
    digita(w->EdtPAdv, "1,5");
    digita(w->EdtPIss, "5");
    digita(w->EdtPCpmf, "0,38");
    digita(w->EdtPIof, "0,0041");
    digita(w->EdtOperacao, "10");
    digita(w->EdtSer, "2,5");
    clica(w->CheckBox1);
    clica(w->SpeedButton4);

    QCOMPARE(b.borderos.size(), 1);
    const T_frmOperacoes::DadosBordero &d = b.borderos.first();
    // The borderô is for the clicked row, operation 2 entered 5 March, not for the list's first
    // line.
    QCOMPARE(d.NoAditivo, 2);
    QCOMPARE(d.CodigoCedente, 1);
    QCOMPARE(d.DataEntrada, Entrada.addDays(1));
    QCOMPARE(d.TaxaAdValorem, 1.5);
    QCOMPARE(d.TaxaISS, 5.0);
    QCOMPARE(d.TaxaIOFAdicional, 0.38);
    QCOMPARE(d.TaxaIOF, 0.0041);
    QCOMPARE(d.TarifaOperacao, 10.0);
    QCOMPARE(d.ValorServico, 2.5);
    QVERIFY(d.ServicoPorTitulo);
    VERIFY_DIALOGS(dialogs);
}

void TestOperacoes::imprimirPreviewBordero()
{
    Base b;
    ScriptedDialogs dialogs;
    T_frmOperacoes *w = b.abre();
    w->BorderoHook = nullptr;
    digita(w->_EdtCedente, "1");
    clica(w->SpeedButton1);
    selecionaLinha(w, int(linhas(w).indexOf("ALFA COMERCIO LTDA|2|05/03/2013|700,00")));
    // Created after the search, so it counts only what the print click shows.
    platform::PreviewRecorder previews;
    clica(w->SpeedButton4);
    QCOMPARE(previews.count(), 1);
    // Operation 2 has one title, B1, so the report counts 1 and shows its number.
    QCOMPARE(previews.at(0).textOf("lblQuantidade"), QStringList{"1"});
    QVERIFY(previews.at(0).pages.first().allText().contains("B1"));
    VERIFY_DIALOGS(dialogs);
}

void TestOperacoes::alterarEsperaOEditor()
{
    Base b;
    ScriptedDialogs dialogs;
    T_frmOperacoes *w = b.abre();
    clica(w->SpeedButton1);
    selecionaLinha(w, int(linhas(w).indexOf("ALFA COMERCIO LTDA|1|04/03/2013|1.234,50")));

    // The editor opens on the selected operation while the list waits,
    // disabled; the user deletes a title there and closes it.
    QPointer<T_frmEditOperacao> editor;
    bool listaDesabilitada = false;
    // The hook runs when each window is shown, while the click on SpeedButton2 below is still
    // waiting, so everything in it happens with the editor open.
    platform::ScopedShownHook hook([&](QWidget *window) {
        editor = qobject_cast<T_frmEditOperacao *>(window);
        if (!editor)
            return;
        // Disabling may be applied to the list, its top window or its sub window; any one of them
        // counts.
        listaDesabilitada = !w->isEnabled() || !w->window()->isEnabled()
                            || (w->subWindow() && !w->subWindow()->isEnabled());
        QCOMPARE(editor->Chamador, QString("Operacoes"));
        QCOMPARE(editor->NoAditivo, 1);
        QCOMPARE(editor->CodigoCedente, 1);
        QCOMPARE(editor->DataEntrada, Entrada);
        QCOMPARE(editor->lblCedente->text(), QString("ALFA COMERCIO LTDA"));
        // Operation 1 of assignor 1 holds A1 and A2.
        QCOMPARE(editor->CDS->RecordCount(), 2);
        QVERIFY(editor->CDS->Locate("NUM_TITULO", "A2"));
        dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
        clica(editor->_btnExcluir);
        clica(editor->_btnFechar);
    });
    clica(w->SpeedButton2);

    QVERIFY(listaDesabilitada);
    // Closing only schedules the editor's deletion; flushing deferred deletes lets the QPointer
    // become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!editor);
    QVERIFY(w->isEnabled() && (!w->subWindow() || w->subWindow()->isEnabled()));
    QCOMPARE(w->Concluido, 1);
    // Searched again: the operation's total without the deleted title.
    QVERIFY(linhas(w).contains("ALFA COMERCIO LTDA|1|04/03/2013|1.000,00"));
    // Four seeded titles minus the one deleted.
    QCOMPARE(b.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 3);
    VERIFY_DIALOGS(dialogs);
}

// The search is typed in lower case, "beta", and still gives assignor 2; the rate edits stay at
// zero after the choice.
void TestOperacoes::buscaDoCedente()
{
    Base b;
    ScriptedDialogs dialogs;
    T_frmOperacoes *w = b.abre();
    platform::ScopedShownHook hook([](QWidget *window) {
        auto *busca = qobject_cast<TBus_Ced *>(window);
        if (!busca)
            return;
        QCOMPARE(busca->Chamador, QString("Oper"));
        busca->Edit1->setText("beta");
        busca->BtB1->click();
        busca->BtOk->click();
    });
    // Opens the assignor search and returns only after it closes, so the checks below see its
    // result.
    w->_EdtCedente->EditButtonClick();

    QCOMPARE(w->CodigoCedente, 2);
    QCOMPARE(w->_EdtCedente->text(), QString("2"));
    QCOMPARE(w->_EdtDescCedente->text(), QString("BETA INDUSTRIA S/A"));
    // The rates are typed for the borderô, not taken from the assignor.
    QCOMPARE(w->EdtPAdv->Value(), 0.0);
    // With assignor 2 chosen, the search lists only its operation 1, 900.
    clica(w->SpeedButton1);
    QCOMPARE(linhas(w), QStringList{"BETA INDUSTRIA S/A|1|04/03/2013|900,00"});
    VERIFY_DIALOGS(dialogs);
}

// An assignor already chosen is cleared when the search closes through BitBtn2 without a choice:
// code 0, both edits empty, and an information message.
void TestOperacoes::buscaDoCedenteSemEscolha()
{
    Base b;
    ScriptedDialogs dialogs;
    T_frmOperacoes *w = b.abre();
    w->_EdtCedente->setText("1");
    w->_EdtDescCedente->setText("ALFA COMERCIO LTDA");
    w->CodigoCedente = 1;
    platform::ScopedShownHook hook([](QWidget *window) {
        if (auto *busca = qobject_cast<TBus_Ced *>(window))
            busca->BitBtn2->click();
    });
    dialogs.expect(mtInformation, "Cedente não encontrado");
    w->_EdtCedente->EditButtonClick();
    QCOMPARE(w->CodigoCedente, 0);
    QVERIFY(w->_EdtCedente->text().isEmpty());
    QVERIFY(w->_EdtDescCedente->text().isEmpty());
    VERIFY_DIALOGS(dialogs);
}

// The labels belong to the window opened: one opened with default settings shows the rate names,
// one opened after cbSisCobranca is saved as "S" shows the other texts.
void TestOperacoes::modoCobranca()
{
    Base b;
    {
        T_frmOperacoes *w = b.abre();
        QCOMPARE(w->Label9->text(), QString("AdValorem:"));
        QCOMPARE(w->Label12->text(), QString("IOF:"));
        QCOMPARE(w->Label11->text(), QString("IOF Ad:"));
        // LatestInstance gives the window just opened.
        QCOMPARE(platform::LatestInstance<T_frmOperacoes>::get(), w);
        QVERIFY(w->subWindow() && w->subWindow()->mdiArea() == b.mdi.get());
    }
    GravaParametro(QStringLiteral("cbSisCobranca"), QStringLiteral("S"));
    T_frmOperacoes *w = b.abre();
    QCOMPARE(w->Label9->text(), QString("Tx. Serviço.:"));
    QCOMPARE(w->Label12->text(), QString("Float 1"));
    QCOMPARE(w->Label11->text(), QString("Float 2"));
    QPointer<T_frmOperacoes> janela = w;
    // SpeedButton3 closes the window; its deletion is deferred, so posted deletes are flushed
    // before the QPointer is checked.
    clica(w->SpeedButton3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!janela);
}

QTEST_MAIN(TestOperacoes)
#include "test_operacoes.moc"
