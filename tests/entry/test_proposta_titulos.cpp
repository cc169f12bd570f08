// The simple titles entry: titles picked from the registers, listed with
// their totals, and saved as operations of their assignors.

#include "entry_fixture.h"

#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "controls/ex_label.h"
#include "core/utils.h"
#include "entry/proposta_titulos.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

const QDate Vence(2013, 4, 15);

// Two banks, two clearing places, two assignors and a second debtor beside
// the fixture's JOSE DA SILVA (code 1).
void Cadastros(Ambiente &amb)
{
    // The bank lookup is keyed by COD_BANCO, not CODIGO: the tests pass "341" or "237" as its key,
    // and the title's Banco field later holds that code. Its list shows the names sorted, so
    // BRADESCO comes before ITAU.
    amb.db.exec("INSERT INTO BANCOS (CODIGO, NOME_BANCO, COD_BANCO) VALUES (1, 'ITAU', '341')");
    amb.db.exec("INSERT INTO BANCOS (CODIGO, NOME_BANCO, COD_BANCO) VALUES (2, 'BRADESCO', '237')");
    amb.db.exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (10, 'SAO PAULO')");
    amb.db.exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (11, 'CAMPINAS')");
    // Assignors 7 and 8 are the cedente keys used throughout; each gets the same flags so that
    // only their codes and names differ.
    for (const auto &[codigo, nome] : {std::pair{7, "ACME FOMENTO LTDA"}, std::pair{8, "BETA COMERCIO"}})
        amb.db.exec(QStringLiteral("INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, "
                                   "LIMITE_OPERACIONAL, CODIGO_NATUREZA) VALUES (%1, '%2', 'N', 'N', 1, 1)")
                        .arg(codigo)
                        .arg(QLatin1String(nome)));
    // Debtor 2 joins JOSE DA SILVA (code 1). Deleting it after a title has been listed is how
    // falhaDesfazTudo and fechar make a save fail.
    amb.db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (2, 'MARIA SOUZA', '11222333000181')");
}

// The registers are filled before the window opens because its lookups load once at opening; rows
// added later appear only after F5, as f5RecarregaCadastros shows.
TfPropostaTitulos *Abre(Ambiente &amb)
{
    Cadastros(amb);
    return AbrePropostaTitulos();
}

QStringList Itens(const QComboBox *combo)
{
    // Texts are gathered in the combo's own order, so comparing with a literal list checks the
    // sort order as well as the contents.
    QStringList itens;
    for (int i = 0; i < combo->count(); ++i)
        itens << combo->itemText(i);
    return itens;
}

// Fills the title controls directly (for tests about what follows).
void Preenche(TfPropostaTitulos *w, const QString &banco, int cedente, int sacado, int praca, const QDate &vencimento,
              const QString &numero, double valor)
{
    // Keys are set straight on the lookups, without focus or keystrokes, so that tests about
    // validation, saving or the list do not depend on keyboard handling.
    TfPropostaTitulos::DefineChaveLookup(w->DBLBancos, banco);
    TfPropostaTitulos::DefineChaveLookup(w->DBLCedentes, cedente);
    TfPropostaTitulos::DefineChaveLookup(w->DBLSacados, sacado);
    TfPropostaTitulos::DefineChaveLookup(w->DBLPracas, praca);
    // The shared Entrada date is used as the entry date of every title filled here.
    w->DtEntrada->SetDate(Entrada);
    w->DtVencimento->SetDate(vencimento);
    w->EdtTitulo->setText(numero);
    w->EdtValor->SetValue(valor);
}

// Adds a title as the operator confirms it.
void Inclui(Ambiente &amb, TfPropostaTitulos *w, const QString &banco, int cedente, int sacado, int praca,
            const QDate &vencimento, const QString &numero, double valor)
{
    Preenche(w, banco, cedente, sacado, praca, vencimento, numero, valor);
    // The expectation is queued before the click because the confirmation box is raised while the
    // click is still being handled.
    amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    w->btnGravar->click();
}

int Linhas(const Ambiente &amb)
{
    // The count covers every row in MOVIMENTO_GERAL, seeded ones included;
    // numeroDeOperacaoInvalido expects 1 because its seeded row is the only one.
    return amb.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt();
}

void Fecha(TfPropostaTitulos *w)
{
    // If the close deletes the window with deleteLater, flushing DeferredDelete here makes that
    // happen now, so a QPointer to it reads null straight after.
    w->BitBtn8->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Picks the lookup's entry by typing its first letters, as the operator does.
void Escolhe(QComboBox *combo, const QString &letras)
{
    // Tab-reason focus puts the keystrokes into the combo, whose keyboard search then selects the
    // first entry starting with the typed letters.
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(combo, letras);
}

} // namespace

// QtTest runs each private slot as a test; a slot named with _data supplies the rows for the slot
// of the same name.
class TestPropostaTitulos : public QObject {
    Q_OBJECT

private slots:
    void abertura();
    void incluiPeloTeclado();
    void validacao_data();
    void validacao();
    void inclusaoRecusada();
    void dataDeEntradaVaziaAoSair();
    void f5RecarregaCadastros();
    void menuDaLista();
    void salvaUmaOperacaoPorCedente();
    void mesmoMomentoNumerosSeguidos();
    void salvarPerguntaAntes();
    void falhaDesfazTudo_data();
    void falhaDesfazTudo();
    void transacaoJaAberta();
    void numeroDeOperacaoInvalido();
    void fechar_data();
    void fechar();
};

void TestPropostaTitulos::abertura()
{
    Ambiente amb;
    TfPropostaTitulos *w = Abre(amb);
    QCOMPARE(w->windowTitle(), QStringLiteral("Entrada de Títulos"));
    // Each lookup lists its register's names alphabetically, whatever the insertion order.
    QCOMPARE(Itens(w->DBLBancos), QStringList({"BRADESCO", "ITAU"}));
    QCOMPARE(Itens(w->DBLCedentes), QStringList({"ACME FOMENTO LTDA", "BETA COMERCIO"}));
    QCOMPARE(Itens(w->DBLSacados), QStringList({"JOSE DA SILVA", "MARIA SOUZA"}));
    QCOMPARE(Itens(w->DBLPracas), QStringList({"CAMPINAS", "SAO PAULO"}));
    // Nothing is preselected: every lookup starts at index -1.
    for (QComboBox *c : {w->DBLBancos, w->DBLCedentes, w->DBLSacados, w->DBLPracas})
        QCOMPARE(c->currentIndex(), -1);
    // The entry date defaults to today, while the due date starts with no text at all.
    QCOMPARE(w->DtEntrada->Date(), QDate::currentDate());
    QVERIFY(!w->DtVencimento->TextStored());
    QCOMPARE(QApplication::focusWidget(), w->DBLBancos);

    // The buttons on show, the status line and the list's columns.
    QVERIFY(w->BitBtn3->isVisible() && w->BitBtn4->isVisible() && w->BitBtn8->isVisible());
    // Only the save, print and close buttons are shown; the other five stay hidden.
    for (QPushButton *b : {w->BitBtn1, w->BitBtn2, w->BitBtn5, w->BitBtn6, w->BitBtn7})
        QVERIFY(!b->isVisible());
    QVERIFY(w->StatusBar1->findChild<QLabel *>()->text() == "Para atualizar os cadastros pressione a tecla F5");
    QStringList titulos;
    for (int c = 0; c < w->DBGrid1->model()->columnCount(); ++c)
        titulos << w->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titulos, QStringList({"Banco", "Entrada", "Vencimento", "No Título", "Valor", "Cedente", "Sacado",
                                   "Nome Banco"}));
    // The totals use a decimal comma, so an empty list shows "0,00" and a count of "0".
    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("0,00"));
    QCOMPARE(w->lbl_qttitulos->Caption(), QStringLiteral("0"));
    VERIFY_DIALOGS(amb.dialogs);
}

void TestPropostaTitulos::incluiPeloTeclado()
{
    Ambiente amb;
    TfPropostaTitulos *w = Abre(amb);

    // Each lookup is picked by its first letters; Enter goes on to the next
    // control.
    Escolhe(w->DBLBancos, "IT");
    // Enter moves to the next control in order, so after the bank the focus lands on the assignor
    // lookup.
    Tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->DBLCedentes);
    // Focus is already on the assignor lookup here, so the letters go to it directly; "B" picks
    // BETA COMERCIO, code 8.
    QTest::keyClicks(w->DBLCedentes, "B");
    Tecla(Qt::Key_Return);
    QTest::keyClicks(w->DBLSacados, "M");
    Tecla(Qt::Key_Return);
    // "S" picks SAO PAULO, whose key 10 is stored in Cod_Praca.
    QTest::keyClicks(w->DBLPracas, "S");
    Tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->DtEntrada);
    DigitaData(w->DtEntrada, Entrada);
    DigitaData(w->DtVencimento, Vence);
    Digita(w->EdtTitulo, "000123");
    // The value is typed with a decimal comma. It is stored as the double 1234.56 and shown in the
    // grid's value column as "1.234,56".
    Digita(w->EdtValor, "1234,56");
    amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    Clica(w->btnGravar);
    VERIFY_DIALOGS(amb.dialogs);

    // Confirming adds exactly one record to the in-memory list; nothing is written to the database
    // yet.
    QCOMPARE(w->CDS.RecordCount(), 1);
    w->CDS.First();
    auto campo = [w](const char *nome) { return w->CDS.FieldByName(nome)->Value(); };
    // Banco holds the bank's COD_BANCO, "341"; its name goes into Nome_Banco.
    QCOMPARE(campo("Banco").toString(), QStringLiteral("341"));
    QCOMPARE(campo("Nome_Banco").toString(), QStringLiteral("ITAU"));
    QCOMPARE(campo("Cod_Cedente").toInt(), 8);
    QCOMPARE(campo("Cedente").toString(), QStringLiteral("BETA COMERCIO"));
    QCOMPARE(campo("Cod_Sacado").toInt(), 2);
    QCOMPARE(campo("Sacado").toString(), QStringLiteral("MARIA SOUZA"));
    QCOMPARE(campo("Cod_Praca").toInt(), 10);
    QCOMPARE(w->CDS.FieldByName("Entrada")->AsDate(), Entrada);
    QCOMPARE(w->CDS.FieldByName("Vencimento")->AsDate(), Vence);
    QCOMPARE(campo("Num_Titulo").toString(), QStringLiteral("000123"));
    QCOMPARE(campo("Valor").toDouble(), 1234.56);
    QCOMPARE(w->DBGrid1->model()->index(0, 4).data().toString(), QStringLiteral("1.234,56"));

    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("1.234,56"));
    QCOMPARE(w->lbl_qttitulos->Caption(), QStringLiteral("1"));

    // The next title is picked completely again.
    for (QComboBox *c : {w->DBLBancos, w->DBLCedentes, w->DBLSacados, w->DBLPracas})
        QCOMPARE(c->currentIndex(), -1);
    QCOMPARE(w->DtEntrada->Date(), QDate::currentDate());
    QVERIFY(!w->DtVencimento->TextStored());
    QCOMPARE(w->EdtValor->Value(), 0.0);
    QVERIFY(w->EdtTitulo->text().isEmpty());
}

void TestPropostaTitulos::validacao_data()
{
    // falta names the fields to spoil, joined with '+'. mensagem is the expected error text, or
    // empty when the title should pass. foco is the objectName of the control that should take the
    // focus.
    QTest::addColumn<QString>("falta");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("foco");

    QTest::newRow("bank") << "banco" << "Campo Banco não ser vazio." << "DBLBancos";
    QTest::newRow("place") << "praca" << "Campo Praça não ser vazio." << "DBLPracas";
    QTest::newRow("assignor") << "cedente" << "Campo Cedente não ser vazio." << "DBLCedentes";
    QTest::newRow("debtor") << "sacado" << "Campo Sacado não ser vazio." << "DBLSacados";
    QTest::newRow("entry date") << "entrada" << "Data de Entrada não pode ser vazio." << "DtEntrada";
    QTest::newRow("due date") << "vencimento" << "Data de Vencimento não pode ser vazio." << "DtVencimento";
    QTest::newRow("title number") << "titulo" << "Campo Título não ser vazio." << "EdtTitulo";
    QTest::newRow("value") << "valor" << "Valor não pode ser vazio." << "EdtValor";
    QTest::newRow("due before entry") << "ordem" << "Data de Vencimento não pode ser meno que a data da entrada."
                                      << "DtVencimento";
    // The due date text is set directly, so it is the date control that rejects a day that does
    // not exist.
    QTest::newRow("impossible due date") << "invalida" << "''31/02/2013'' is not a valid date" << "DtVencimento";
    // A due date equal to the entry date is not "before" it, so the title is accepted.
    QTest::newRow("same day passes") << "mesmodia" << "" << "";
    // The first failing check speaks: a title without bank and value asks
    // for the bank.
    QTest::newRow("first check first") << "banco+valor" << "Campo Banco não ser vazio." << "DBLBancos";
}

void TestPropostaTitulos::validacao()
{
    QFETCH(QString, falta);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    Ambiente amb;
    TfPropostaTitulos *w = Abre(amb);
    // Every row starts from one complete, valid title (bank 237, assignor 7, debtor 1, place 11,
    // number "55", value 100) and then spoils only the fields its flags name.
    Preenche(w, "237", 7, 1, 11, Vence, "55", 100);
    // Splitting on '+' lets one row spoil several fields; "banco+valor" clears both the bank and
    // the value.
    const QStringList faltas = falta.split('+');
    if (faltas.contains("banco"))
        TfPropostaTitulos::DefineChaveLookup(w->DBLBancos, QVariant());
    if (faltas.contains("praca"))
        TfPropostaTitulos::DefineChaveLookup(w->DBLPracas, QVariant());
    if (faltas.contains("cedente"))
        TfPropostaTitulos::DefineChaveLookup(w->DBLCedentes, QVariant());
    if (faltas.contains("sacado"))
        TfPropostaTitulos::DefineChaveLookup(w->DBLSacados, QVariant());
    if (faltas.contains("entrada"))
        w->DtEntrada->SetDate(QDate());
    if (faltas.contains("vencimento"))
        w->DtVencimento->SetDate(QDate());
    if (faltas.contains("titulo"))
        w->EdtTitulo->clear();
    if (faltas.contains("valor"))
        w->EdtValor->SetValue(0);
    // One day before the entry date gives the "due before entry" case.
    if (faltas.contains("ordem"))
        w->DtVencimento->SetDate(Entrada.addDays(-1));
    if (faltas.contains("invalida"))
        w->DtVencimento->SetText("31/02/2013");
    if (faltas.contains("mesmodia"))
        w->DtVencimento->SetDate(Entrada);

    // An empty message means the checks must pass and reach the inclusion question; this path
    // answers Yes and expects one record.
    if (mensagem.isEmpty())
        amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    else
        amb.dialogs.expect(mtError, mensagem);
    w->btnGravar->click();
    VERIFY_DIALOGS(amb.dialogs);
    // A failed check adds nothing to the list.
    QCOMPARE(w->CDS.RecordCount(), mensagem.isEmpty() ? 1 : 0);
    if (!mensagem.isEmpty()) {
        // The focus goes to the control of the first failing check, as named in foco.
        QCOMPARE(QApplication::focusWidget()->objectName(), foco);
        // Everything typed stays for correction.
        QCOMPARE(w->EdtTitulo->text(), faltas.contains("titulo") ? QString() : QStringLiteral("55"));
        QCOMPARE(w->DBLCedentes->currentText(),
                 faltas.contains("cedente") ? QString() : QStringLiteral("ACME FOMENTO LTDA"));
    }
}

void TestPropostaTitulos::inclusaoRecusada()
{
    Ambiente amb;
    TfPropostaTitulos *w = Abre(amb);
    Preenche(w, "341", 7, 1, 10, Vence, "9", 50);
    // Answering No keeps every control as it was, so the operator can change the title and confirm
    // again.
    amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrNo);
    w->btnGravar->click();
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(w->DBLBancos->currentText(), QStringLiteral("ITAU"));
    QCOMPARE(w->EdtTitulo->text(), QStringLiteral("9"));
    QCOMPARE(w->EdtValor->Value(), 50.0);
}

void TestPropostaTitulos::dataDeEntradaVaziaAoSair()
{
    Ambiente amb;
    TfPropostaTitulos *w = Abre(amb);
    // The focus starts in the entry date so that the Tab below is an attempt to leave it empty.
    w->DtEntrada->setFocus(Qt::TabFocusReason);
    w->DtEntrada->SetDate(QDate());
    // Leaving the control empty raises an mtCustom box, not the mtError used by the save button's
    // check, and the focus stays in the control.
    amb.dialogs.expect(mtCustom, "Data de Entrada não pode ser vazio.");
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(QApplication::focusWidget(), w->DtEntrada);

    // With a date the focus moves on without a word.
    DigitaData(w->DtEntrada, Entrada);
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(QApplication::focusWidget(), w->DtVencimento);
}

void TestPropostaTitulos::f5RecarregaCadastros()
{
    Ambiente amb;
    TfPropostaTitulos *w = Abre(amb);
    // A bank and a place are chosen first, to see which choice survives a reload.
    TfPropostaTitulos::DefineChaveLookup(w->DBLBancos, "341");
    TfPropostaTitulos::DefineChaveLookup(w->DBLPracas, 11);
    amb.db.exec("INSERT INTO BANCOS (CODIGO, NOME_BANCO, COD_BANCO) VALUES (3, 'CAIXA', '104')");
    amb.db.exec("INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
                "CODIGO_NATUREZA) VALUES (9, 'ALFA', 'N', 'N', 1, 1)");
    amb.db.exec("INSERT INTO SACADOS (CODIGO, NOME) VALUES (3, 'ANA')");
    // Place 11 (CAMPINAS) leaves the register while it is the selected place.
    amb.db.exec("DELETE FROM PRACAS WHERE CODIGO = 11");
    // The new bank is not listed yet: the lookups do not refresh by themselves.
    QVERIFY(!Itens(w->DBLBancos).contains("CAIXA"));

    // F5 is pressed while the focus is in a lookup and reloads all four registers.
    w->DBLSacados->setFocus();
    Tecla(Qt::Key_F5);
    QCOMPARE(Itens(w->DBLBancos), QStringList({"BRADESCO", "CAIXA", "ITAU"}));
    QCOMPARE(Itens(w->DBLCedentes), QStringList({"ACME FOMENTO LTDA", "ALFA", "BETA COMERCIO"}));
    QCOMPARE(Itens(w->DBLSacados), QStringList({"ANA", "JOSE DA SILVA", "MARIA SOUZA"}));
    QCOMPARE(Itens(w->DBLPracas), QStringList({"SAO PAULO"}));
    // A choice still in the register stays; one that left it is gone.
    QCOMPARE(w->DBLBancos->currentText(), QStringLiteral("ITAU"));
    QCOMPARE(w->DBLPracas->currentIndex(), -1);

    // The new entries can be picked and listed.
    Inclui(amb, w, "104", 9, 3, 10, Vence, "1", 10);
    VERIFY_DIALOGS(amb.dialogs);
    w->CDS.First();
    QCOMPARE(w->CDS.FieldByName("Nome_Banco")->AsString(), QStringLiteral("CAIXA"));
    QCOMPARE(w->CDS.FieldByName("Sacado")->AsString(), QStringLiteral("ANA"));
}

void TestPropostaTitulos::menuDaLista()
{
    Ambiente amb;
    TfPropostaTitulos *w = Abre(amb);
    Inclui(amb, w, "341", 7, 1, 10, Vence, "1", 100.10);
    Inclui(amb, w, "237", 7, 2, 11, Vence.addDays(5), "2", 200.20);
    Inclui(amb, w, "237", 8, 2, 11, Vence.addDays(9), "3", 1000);
    VERIFY_DIALOGS(amb.dialogs);
    // 100.10 + 200.20 + 1000 = 1300.30, shown as "1.300,30".
    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("1.300,30"));
    QCOMPARE(w->lbl_qttitulos->Caption(), QStringLiteral("3"));

    QStringList itens;
    // Only visible actions are listed, and separators appear as "-", so the comparison checks both
    // the menu's order and the texts exactly as written.
    for (QAction *a : w->PopupMenu1->actions())
        if (a->isVisible())
            itens << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(itens, QStringList({"Mudar data de Entrada dos Titulos", "Excluir Titulo Selecionado", "-",
                                 "Exlcuir Todos Titulos"}));

    // Every title takes the entry date shown.
    w->DtEntrada->SetDate(Entrada.addDays(1));
    w->MudarDataEntrada->trigger();
    for (w->CDS.First(); !w->CDS.Eof(); w->CDS.Next())
        QCOMPARE(w->CDS.FieldByName("Entrada")->AsDate(), Entrada.addDays(1));
    // ...but never an empty one.
    w->DtEntrada->SetDate(QDate());
    amb.dialogs.expect(mtError, "Data de Entrada não pode ser vazio.");
    w->MudarDataEntrada->trigger();
    VERIFY_DIALOGS(amb.dialogs);
    w->CDS.First();
    QCOMPARE(w->CDS.FieldByName("Entrada")->AsDate(), Entrada.addDays(1));

    // The selected title goes.
    w->DBGrid1->selectRow(1);
    w->ExcluirTitulo->trigger();
    QCOMPARE(w->CDS.RecordCount(), 2);
    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("1.100,10"));
    QCOMPARE(w->lbl_qttitulos->Caption(), QStringLiteral("2"));

    // All of them go, and the controls are cleared.
    Preenche(w, "341", 7, 1, 10, Vence, "4", 10);
    w->ExcluirTodos->trigger();
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("0,00"));
    QCOMPARE(w->lbl_qttitulos->Caption(), QStringLiteral("0"));
    QCOMPARE(w->DBLBancos->currentIndex(), -1);
    QVERIFY(w->EdtTitulo->text().isEmpty());
    // With the list empty, deleting the selected title raises no box.
    w->ExcluirTitulo->trigger(); // nothing left to delete
    VERIFY_DIALOGS(amb.dialogs);
}

void TestPropostaTitulos::salvaUmaOperacaoPorCedente()
{
    Ambiente amb;
    // Assignor 7 already has operations up to 4; assignor 8 has none.
    amb.db.exec("INSERT INTO MOVIMENTO_GERAL (CODIGO_CEDENTE, NO_ADITIVO, NUM_TITULO) VALUES (7, 4, 'OLD')");
    TfPropostaTitulos *w = Abre(amb);
    // The quote in "12'34" must reach the database unchanged. The value 1000.005 is expected back
    // as 1000.01.
    Inclui(amb, w, "341", 7, 1, 10, Vence, "12'34", 1000.005);
    Inclui(amb, w, "237", 8, 2, 11, Vence.addDays(1), "77", 250.5);
    // A third title of assignor 7, due on the entry date, joins the same operation 5 instead of
    // opening another one.
    Inclui(amb, w, "237", 7, 2, 11, Entrada, "78", 10);

    amb.dialogs.expect(mtConfirmation, "Deseja salvar títulos?", mrYes);
    w->DBLBancos->setFocus();
    // F9 saves just as BitBtn3 does, after the same question.
    Tecla(Qt::Key_F9);
    VERIFY_DIALOGS(amb.dialogs);

    // The first 19 columns are compared with the expected values; the seven after BAIXA (FATOR to
    // CONTA) must stay null. The seeded row is left out, and ordering by SEQUENCIAL returns the
    // titles in the order they were listed.
    const auto rows = amb.db.rows(
        "SELECT AREA, NO_BORDERO, TIP_TITULOS, TIP_COBRANCA, TIP_LOCALIZACAO, NO_ADITIVO, SACADOS, CODIGO_CEDENTE, "
        "DATA_ENTRADA, NUM_TITULO, DATA_VENCIMENTO, VENCIMENTO_ORIGINAL, VALOR_TITULO, SALDO, COD_BANCO, "
        "SUB_TIP_TITULO, STATUS, PRACAS, BAIXA, FATOR, DIAS, LIQUIDO, COMPENSACAO, COMP, COD_AGENCIA, CONTA "
        "FROM MOVIMENTO_GERAL WHERE NUM_TITULO <> 'OLD' ORDER BY SEQUENCIAL");
    // Dates come back as date-times at midnight, so the expected values are built the same way
    // before being compared as strings.
    const QDateTime entrada(Entrada, QTime(0, 0));
    auto dia = [](const QDate &d) { return QDateTime(d, QTime(0, 0)); };
    const QList<QVariantList> esperado{
        {"1", "1", 1, "1", "1", 5, 1, 7, entrada, "12'34", dia(Vence), dia(Vence), 1000.01, 1000.01, "341", "C", "A",
         10, "N"},
        {"1", "1", 1, "1", "1", 1, 2, 8, entrada, "77", dia(Vence.addDays(1)), dia(Vence.addDays(1)), 250.5, 250.5,
         "237", "C", "A", 11, "N"},
        {"1", "1", 1, "1", "1", 5, 2, 7, entrada, "78", entrada, entrada, 10.0, 10.0, "237", "C", "A", 11, "N"},
    };
    QCOMPARE(rows.size(), 3);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < esperado[r].size(); ++c) {
            const QVariant &got = rows[r][c];
            const QVariant &want = esperado[r][c];
            // Doubles are compared with a tolerance; everything else is compared through its
            // string form, so an integer 1 matches "1" whatever the column type.
            const bool same = want.typeId() == QMetaType::Double ? qFuzzyCompare(got.toDouble(), want.toDouble())
                                                                 : got.toString() == want.toString();
            QVERIFY2(same, qPrintable(QStringLiteral("row %1 column %2: %3, expected %4")
                                          .arg(r)
                                          .arg(c)
                                          .arg(got.toString(), want.toString())));
        }
        // Nothing of a purchase's calculation is written.
        for (int c = esperado[r].size(); c < rows[r].size(); ++c)
            QVERIFY2(rows[r][c].isNull(), qPrintable(QString::number(c)));
    }

    // OperacoesGravadas maps each assignor to the number of its saved operation. After a save,
    // Gravado is 1, the list is empty and no transaction is left open.
    QCOMPARE(w->OperacoesGravadas, (QMap<int, int>{{7, 5}, {8, 1}}));
    QCOMPARE(w->Gravado, 1);
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("0,00"));
    QCOMPARE(w->lbl_qttitulos->Caption(), QStringLiteral("0"));
    QVERIFY(!EmTransacao());

    // The next save of assignor 7 is its operation 6.
    Inclui(amb, w, "341", 7, 1, 10, Vence, "90", 1);
    amb.dialogs.expect(mtConfirmation, "Deseja salvar títulos?", mrYes);
    w->BitBtn3->click();
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(amb.db.value("SELECT NO_ADITIVO FROM MOVIMENTO_GERAL WHERE NUM_TITULO = '90'").toInt(), 6);
}

// Another desk saves assignor 8's operation 1 at the same moment: the
// whole save repeats by itself, assignor 7 keeps its number, 8 takes 2.
void TestPropostaTitulos::mesmoMomentoNumerosSeguidos()
{
    Ambiente amb;
    TfPropostaTitulos *w = Abre(amb);
    Inclui(amb, w, "341", 7, 1, 10, Vence, "70", 100);
    Inclui(amb, w, "237", 8, 2, 11, Vence, "80", 200);
    amb.dialogs.expect(mtInformation, "Outra estação gravou ao mesmo tempo a operação nº 1 do cedente 8.\n"
                                      "Esta operação foi gravada com o número 2.");
    {
        // OutraEstacao is built for assignor 8's operation 1, and its scope ends before the
        // dialogs are checked. viuEspera reports whether it saw this save waiting on it.
        OutraEstacao outra(amb.db, 8, 1);
        QVERIFY(w->SalvarTitulos());
        QVERIFY(outra.viuEspera());
    }
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->OperacoesGravadas, (QMap<int, int>{{7, 1}, {8, 2}}));
    // Ordering by number gives "70", "80" and then the other desk's "OUTRA", which keeps 8/1 while
    // this save's title moves to 8/2.
    QCOMPARE(amb.db.rows("SELECT NUM_TITULO, CODIGO_CEDENTE, NO_ADITIVO FROM MOVIMENTO_GERAL ORDER BY NUM_TITULO"),
             (QList<QVariantList>{{"70", 7, 1}, {"80", 8, 2}, {"OUTRA", 8, 1}}));
    // This window has no rates: its operations are registered without them.
    QCOMPARE(amb.db.rows("SELECT CODIGO_CEDENTE, NO_ADITIVO, COALESCE(POR_TITULO, '-') FROM OPERACOES "
                         "WHERE ADVALOREM IS NULL OR POR_TITULO = 'N' ORDER BY CODIGO_CEDENTE, NO_ADITIVO"),
             (QList<QVariantList>{{7, 1, "-"}, {8, 1, "N"}, {8, 2, "-"}}));
}

void TestPropostaTitulos::salvarPerguntaAntes()
{
    Ambiente amb;
    TfPropostaTitulos *w = Abre(amb);
    // An empty list has nothing to save: no question.
    w->BitBtn3->click();
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(amb.dialogs.count(), 0);

    Inclui(amb, w, "341", 7, 1, 10, Vence, "1", 10);
    // Answering No writes nothing, keeps the list and leaves Gravado at 0.
    amb.dialogs.expect(mtConfirmation, "Deseja salvar títulos?", mrNo);
    w->BitBtn3->click();
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(Linhas(amb), 0);
    QCOMPARE(w->CDS.RecordCount(), 1);
    QCOMPARE(w->Gravado, 0);

    // The print button and the keys of the hidden buttons do nothing.
    w->BitBtn4->click();
    // F3, F4, F6 and F7 belong to the hidden buttons; pressing them must leave the list and the
    // dialogs untouched.
    for (Qt::Key k : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F6, Qt::Key_F7})
        Tecla(k);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 1);
}

void TestPropostaTitulos::falhaDesfazTudo_data()
{
    QTest::addColumn<QString>("causa");
    QTest::addColumn<QString>("mensagem");
    // The first cause deletes debtor 2 after its title was listed. The second adds a check
    // constraint that refuses title "2". Only the text's presence in the error box is checked, so
    // the constraint case just looks for its name.
    QTest::newRow("debtor left the register")
        << "sacado"
        << "Emitente não encontrado para o título 2 de 20,00 com vencimento em 16/04/2013 (Emitente: MARIA SOUZA)."
           "\nOs títulos não foram salvos.";
    QTest::newRow("insert refused") << "insert" << "CK_TITULO_TESTE";
}

void TestPropostaTitulos::falhaDesfazTudo()
{
    QFETCH(QString, causa);
    QFETCH(QString, mensagem);

    Ambiente amb;
    TfPropostaTitulos *w = Abre(amb);
    // The first title is valid and only the second fails, so a count of 0 shows that the valid one
    // was rolled back too.
    Inclui(amb, w, "341", 7, 1, 10, Vence, "1", 10);
    Inclui(amb, w, "341", 8, 2, 10, Vence.addDays(1), "2", 20);
    if (causa == "sacado")
        amb.db.exec("DELETE FROM SACADOS WHERE CODIGO = 2");
    else
        amb.db.exec("ALTER TABLE MOVIMENTO_GERAL ADD CONSTRAINT CK_TITULO_TESTE CHECK (NUM_TITULO <> '2')");

    amb.dialogs.expect(mtConfirmation, "Deseja salvar títulos?", mrYes);
    // The answer for the error box is queued without fixing its text, which is checked below
    // through last().
    amb.dialogs.answer(mrOk);
    w->BitBtn3->click();
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(amb.dialogs.last().type, mtError);
    QVERIFY2(amb.dialogs.last().text.contains(mensagem), qPrintable(amb.dialogs.last().text));

    QCOMPARE(Linhas(amb), 0);
    // The list stays so the save can be tried again; Gravado stays 0 and no transaction remains.
    QCOMPARE(w->CDS.RecordCount(), 2);
    QCOMPARE(w->Gravado, 0);
    QVERIFY(!EmTransacao());
}

void TestPropostaTitulos::transacaoJaAberta()
{
    Ambiente amb;
    TfPropostaTitulos *w = Abre(amb);
    Inclui(amb, w, "341", 7, 1, 10, Vence, "1", 10);
    // A transaction opened before the save makes it refuse with a warning; the test's own
    // transaction is then cancelled before the rows are counted.
    IniciaTransacao();
    amb.dialogs.expect(mtConfirmation, "Deseja salvar títulos?", mrYes);
    amb.dialogs.expect(mtWarning, "Existe outra transação em andamento no banco de dados.\nA proposta não foi salva.");
    w->BitBtn3->click();
    VERIFY_DIALOGS(amb.dialogs);
    CancelaTransacao();
    QCOMPARE(Linhas(amb), 0);
    QCOMPARE(w->CDS.RecordCount(), 1);
    QCOMPARE(w->Gravado, 0);
}

// Assignor 8's stored numbers run below 1, so its operation number cannot
// be drawn after assignor 7's was registered: the box says so once the save
// is rolled back, holding nothing while it waits for the operator (another
// desk registers assignor 7's operation 1 meanwhile without waiting).
void TestPropostaTitulos::numeroDeOperacaoInvalido()
{
    Ambiente amb;
    // The seeded NO_ADITIVO of -5 is what puts assignor 8's numbers below 1.
    amb.db.exec("INSERT INTO MOVIMENTO_GERAL (CODIGO_CEDENTE, NO_ADITIVO, NUM_TITULO) VALUES (8, -5, 'X')");
    // A second connection is needed so that an insert from another desk can run while the error
    // box waits.
    QSqlDatabase outra = amb.db.anotherConnection();
    TfPropostaTitulos *w = Abre(amb);
    Inclui(amb, w, "341", 7, 1, 10, Vence, "1", 10);
    Inclui(amb, w, "237", 8, 2, 11, Vence, "2", 20);
    amb.dialogs.expect(mtConfirmation, "Deseja salvar títulos?", mrYes);
    // During the error box, no transaction is open, and the other connection can register 7/1
    // without waiting on this save.
    amb.dialogs.expect(mtError, "Numero da Operacao não foi processado. Impossivel salvar operacao.").during([&] {
        QVERIFY(!EmTransacao());
        QSqlQuery registra(outra);
        QVERIFY2(registra.exec("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO) VALUES (7, 1)"),
                 qPrintable(registra.lastError().text()));
    });
    w->BitBtn3->click();
    VERIFY_DIALOGS(amb.dialogs);
    // Only the seeded row remains in MOVIMENTO_GERAL, and OPERACOES holds just the other
    // connection's 7/1.
    QCOMPARE(Linhas(amb), 1);
    QCOMPARE(amb.db.rows("SELECT CODIGO_CEDENTE, NO_ADITIVO FROM OPERACOES"), (QList<QVariantList>{{7, 1}}));
    QCOMPARE(w->CDS.RecordCount(), 2);
    QCOMPARE(w->Gravado, 0);
}

void TestPropostaTitulos::fechar_data()
{
    QTest::addColumn<bool>("salvoAntes"); // a save was made from the window first
    QTest::addColumn<int>("resposta");    // to "Deseja salvar títulos?"
    QTest::addColumn<bool>("falha");      // the save fails
    // fecha tells whether the window is expected to be gone; linhas is the expected row count in
    // MOVIMENTO_GERAL afterwards.
    QTest::addColumn<bool>("fecha");
    QTest::addColumn<int>("linhas");

    QTest::newRow("no: closes, nothing saved") << false << int(mrNo) << false << true << 0;
    QTest::newRow("yes: saves and closes") << false << int(mrYes) << false << true << 1;
    QTest::newRow("yes, save fails: stays") << false << int(mrYes) << true << false << 0;
    // A save made earlier from the window does not skip the question: the second title is still
    // asked about, and 1 + 1 rows are expected.
    QTest::newRow("asked after an earlier save too") << true << int(mrYes) << false << true << 2;
}

void TestPropostaTitulos::fechar()
{
    QFETCH(bool, salvoAntes);
    QFETCH(int, resposta);
    QFETCH(bool, falha);
    QFETCH(bool, fecha);
    QFETCH(int, linhas);

    Ambiente amb;
    // QPointer becomes null once the window is deleted, which is how the closing is observed.
    QPointer<TfPropostaTitulos> w = Abre(amb);
    if (salvoAntes) {
        Inclui(amb, w, "341", 7, 1, 10, Vence, "1", 10);
        QVERIFY(w->SalvarTitulos());
    }
    // This title's debtor is 2, so deleting that debtor makes the save fail as in falhaDesfazTudo.
    Inclui(amb, w, "341", 7, 2, 10, Vence, "2", 10);
    if (falha)
        amb.db.exec("DELETE FROM SACADOS WHERE CODIGO = 2");
    amb.dialogs.expect(mtConfirmation, "Deseja salvar títulos?", resposta);
    if (falha)
        amb.dialogs.answer(mrOk); // the failure's box
    Fecha(w);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w.isNull(), fecha);
    QCOMPARE(Linhas(amb), linhas);

    // An empty list closes without a question.
    if (w) {
        // The window that stayed still holds its one title. Emptying the list lets the next close
        // go through without any question.
        QCOMPARE(w->CDS.RecordCount(), 1);
        w->ExcluirTodosClick();
        Fecha(w);
        VERIFY_DIALOGS(amb.dialogs);
        QVERIFY(w.isNull());
    }
}

QTEST_MAIN(TestPropostaTitulos)
#include "test_proposta_titulos.moc"
