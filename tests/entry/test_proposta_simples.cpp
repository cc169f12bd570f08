// The purchase entry window driven as the operator drives it: choosing the
// assignor, typing titles, the document and title checks, the list, its
// totals and the popup menu's mass changes.

#include "dead_keys.h"
#include "entry_fixture.h"

#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "controls/ex_label.h"
#include "core/utils.h"
#include "entry/proposta_simples.h"
#include "platform/data/gridmodel.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/radio_group.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QMdiArea>
#include <QTableView>
#include <QClipboard>
#include <QtTest>

namespace {

// Mask that the document edit reports through EditMask() once it holds a valid 11-digit CPF, and
// again when the edit is left a second time.
const QString CPF = QStringLiteral("999.999.999-99;1;_");
// Mask reported for a 14-digit CNPJ. For a document of any other length the edit reports an empty
// mask, as the "12 digits: neither" row shows.
const QString CNPJ = QStringLiteral("99.999.999/9999-99;1;_");

// Reads one cell of the list through its model. The field name is turned into a column with
// columnOfField, so the tests survive column reordering. The cell comes back as the list displays
// it, for example "955,00" or "04/03/2013", not as the raw stored value.
QString celula(TfPropostaSimples *w, int row, const char *field)
{
    return w->DS->data(w->DS->index(row, w->DS->columnOfField(QLatin1String(field)))).toString();
}

// Collects one field from every model row, top to bottom. A single QCOMPARE can then check a whole
// column in list order.
QStringList coluna(TfPropostaSimples *w, const char *field)
{
    QStringList out;
    for (int r = 0; r < w->DS->rowCount(); ++r)
        out << celula(w, r, field);
    return out;
}

// Face, purchase, difference, average term, count, final net.
QStringList totais(TfPropostaSimples *w)
{
    // Keeps the order given in the comment above. Every expected totals list in this file is
    // written in that same order.
    return {w->lbl_face->Caption(),     w->lbl_compra->Caption(),   w->lbl_diferencial->Caption(),
            w->lbl_prazomedio->Caption(), w->lbl_qttitulos->Caption(), w->lbl_liquido_final->Caption()};
}

// Leaves the document edit for the next control, as Tab does.
void SaiDoDocumento(TfPropostaSimples *w, const QString &texto)
{
    // Goes through Digita, so the document reaches the edit as typed text. Tab then fires the same
    // leave-the-edit check that Enter and a click elsewhere would fire.
    Digita(w->edt_cpf_cnpj, texto);
    Tecla(Qt::Key_Tab);
    // The window pointer is unused here. It is kept so this helper is called like the other
    // helpers, which take the window.
    Q_UNUSED(w);
}

// A duplicata typed from its number to its confirmation: number, due date,
// value and document, each ended by Enter, Enter on the debtor's name, and
// Yes on "Deseja incluir o titulo.".
void IncluiDuplicata(Ambiente &amb, TfPropostaSimples *w, const QString &numero, const QDate &vencimento,
                     const QString &valor, const QString &documento)
{
    // Requires the duplicata type to be chosen already, so that Edit4 is the title number. Each
    // Enter moves the focus to the next field.
    QTest::keyClicks(w->Edit4, numero);
    Tecla(Qt::Key_Return);
    DigitaData(w->DTVencimento, vencimento);
    Tecla(Qt::Key_Return);
    QTest::keyClicks(w->EdtValor, valor);
    Tecla(Qt::Key_Return);
    QTest::keyClicks(w->edt_cpf_cnpj, documento);
    Tecla(Qt::Key_Return);
    // This Enter leaves the debtor's name. The next Enter is pressed on the include button, where
    // the focus then rests.
    Tecla(Qt::Key_Return);
    // The expectation is registered before the Enter that raises the box. The dialog stub can then
    // answer it with Yes while the box is shown.
    amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    Tecla(Qt::Key_Return);
}

} // namespace

// QtTest runs these private slots in the order they are declared. Each one builds its own Ambiente
// and window, so no state carries over between slots. A slot ending in _data supplies the rows for
// the slot of the same name without the suffix, and that slot runs once per row.
class TestPropostaSimples : public QObject {
    Q_OBJECT

private slots:
    void compraDigitadaComoOOperadorFaz();
    void listaMostraTodasAsColunasInteiras();
    void documentoMascaradoPelosDigitos_data();
    void documentoMascaradoPelosDigitos();
    void cpfMascaradoDeixadoDeNovoNaoAvisa();
    void validaTituloNaOrdem_data();
    void validaTituloNaOrdem();
    void jurosCompostoOuSimples_data();
    void jurosCompostoOuSimples();
    void depoisDeIncluirOTitulo_data();
    void depoisDeIncluirOTitulo();
    void salvarNaListaVerificaComoASaidaDoDocumento_data();
    void salvarNaListaVerificaComoASaidaDoDocumento();
    void coladoComoDigitado();
    void documentoVazioNaoEConsultado();
    void nomeDoEmitenteAte40Maiusculas();
    void inclusaoRecusadaNaoGravaNemEsqueceONome();
    void sacadoCadastradoEmOutraEstacaoNaoSeRepete_data();
    void sacadoCadastradoEmOutraEstacaoNaoSeRepete();
    void emitenteGravadoComPontuacao();
    void alteracoesEmMassaUsamOModoEADataDeCadaLinha_data();
    void alteracoesEmMassaUsamOModoEADataDeCadaLinha();
    void alteracoesEmMassaRecusamZero_data();
    void alteracoesEmMassaRecusamZero();
    void excluirTodosMantemOCedente();
    void buscaFechadaSemEscolhaNaoMudaNada();
    void novoCedenteEsvaziaALista();
    void cliqueNoRotuloAbreABusca();
    void camposDoChequeAceitamSoDigitosEPonto();
    void letrasCompostas_data();
    void letrasCompostas();
    void focoNoTituloParaCheques();
    void modoCobrancaRenomeia();
    void documentoEntradoPorEnterDepoisDeUmErro();
};

void TestPropostaSimples::compraDigitadaComoOOperadorFaz()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();

    // F2: the search answers with the assignor and its rates.
    Tecla(Qt::Key_F2);
    QCOMPARE(amb.buscasAbertas, 1);
    QCOMPARE(w->lbl_Cedente->text(), QStringLiteral("ACME FOMENTO LTDA"));
    QCOMPARE(w->lbl_cnpj->text(), QStringLiteral("CNPJ: 11.222.333/0001-81"));
    QCOMPARE(w->EdtFator->Value(), 3.0);
    QCOMPARE(w->EdtPAdv->Value(), 1.0);
    QCOMPARE(w->DTEntrada->Date(), QDate::currentDate());
    QCOMPARE(w->edt_cpf_cnpj->Text(), QStringLiteral("11111111111"));
    QCOMPARE(w->chkJuros->text(), QStringLiteral("Juros Simples"));
    // Once an assignor is chosen, the focus lands on the clearing-code edit, the first field of a
    // cheque.
    QCOMPARE(QApplication::focusWidget(), w->Edit5);
    // CedenteProposta follows the chosen assignor's code. novoCedenteEsvaziaALista checks this
    // too, with code 8.
    QCOMPARE(w->CedenteProposta, 7);

    DigitaData(w->DTEntrada, Entrada);

    // A cheque of a debtor already stored; Enter walks the controls.
    Digita(w->Edit5, "018");
    Tecla(Qt::Key_Return);
    // Each text goes into whichever widget holds the focus, so this block tests the order Enter
    // walks. "237" is shown later under Banco and "123" under Titulo. The two texts in between
    // fill the remaining cheque fields.
    QTest::keyClicks(QApplication::focusWidget(), "237");
    Tecla(Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "1234");
    Tecla(Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "56789");
    Tecla(Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "123");
    Tecla(Qt::Key_Return);
    // After the title number, Enter skips the type group and the dates and lands on the due date.
    QCOMPARE(QApplication::focusWidget(), w->DTVencimento);
    DigitaData(w->DTVencimento, Entrada.addDays(45));
    Tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->EdtValor);
    QTest::keyClicks(w->EdtValor, "1000");
    Tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
    QTest::keyClicks(w->edt_cpf_cnpj, CpfJose);
    Tecla(Qt::Key_Return);
    // An existing debtor is found by the document. Its name is filled in and the name edit becomes
    // read-only, so the operator cannot rename it here.
    QCOMPARE(w->edt_NomeSacado->text(), NomeJose);
    QVERIFY(w->edt_NomeSacado->isReadOnly());
    Tecla(Qt::Key_Return);
    // Enter on the read-only name passes straight on to BitBtn9, the include button. Enter on that
    // button asks the confirmation expected next.
    QCOMPARE(QApplication::focusWidget(), w->BitBtn9);
    amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    Tecla(Qt::Key_Return);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 1);
    // After an inclusion the focus goes back to the clearing code. This is the "FocoCheque = N"
    // behaviour tested in depoisDeIncluirOTitulo.
    QCOMPARE(QApplication::focusWidget(), w->Edit5);

    // A cheque of a new debtor: the name is asked for and stored.
    QTest::keyClicks(w->Edit5, "018");
    Tecla(Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "001");
    Tecla(Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "0001");
    Tecla(Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "1111");
    Tecla(Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "124");
    Tecla(Qt::Key_Return);
    DigitaData(w->DTVencimento, Entrada.addDays(30));
    Tecla(Qt::Key_Return);
    QTest::keyClicks(w->EdtValor, "500");
    Tecla(Qt::Key_Return);
    QTest::keyClicks(w->edt_cpf_cnpj, CnpjNovo);
    Tecla(Qt::Key_Return);
    // No debtor has this CNPJ, so the name edit stays editable and takes the focus, waiting for a
    // name.
    QCOMPARE(QApplication::focusWidget(), w->edt_NomeSacado);
    QVERIFY(!w->edt_NomeSacado->isReadOnly());
    // Typed in lower case and stored in upper case. The SACADOS row checked below is created by
    // the inclusion, with code 2.
    QTest::keyClicks(w->edt_NomeSacado, "maria comercio");
    Tecla(Qt::Key_Return);
    amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    Tecla(Qt::Key_Return);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(amb.db.rows("SELECT CODIGO, NOME, CGC FROM SACADOS WHERE CODIGO = 2"),
             (QList<QVariantList>{{2, "MARIA COMERCIO", CnpjNovo}}));

    // A duplicata: the cheque fields go off and the number takes the focus.
    Clica(w->RadioGroup1->Button(1));
    QCOMPARE(QApplication::focusWidget(), w->Edit4);
    QVERIFY(!w->Edit5->isEnabled() && !w->Edit1->isEnabled() && !w->Edit2->isEnabled() && !w->Edit3->isEnabled());
    IncluiDuplicata(amb, w, "4455", Entrada.addDays(15), "2000", CpfJose);
    VERIFY_DIALOGS(amb.dialogs);

    QCOMPARE(w->DS->rowCount(), 3);
    // Documents are listed with punctuation even though they were typed as bare digits.
    QCOMPARE(coluna(w, "Cpf_cnpj"), (QStringList{"529.982.247-25", "11.222.333/0001-81", "529.982.247-25"}));
    QCOMPARE(coluna(w, "Nome"), (QStringList{NomeJose, "MARIA COMERCIO", NomeJose}));
    QCOMPARE(coluna(w, "Dias"), (QStringList{"45", "30", "15"}));
    QCOMPARE(coluna(w, "Liquido"), (QStringList{"955,00", "485,00", "1.970,00"}));
    QCOMPARE(coluna(w, "Tipo"), (QStringList{"C", "C", "D"}));
    QCOMPARE(coluna(w, "Titulo"), (QStringList{"123", "124", "4455"}));
    // A duplicata has no bank or clearing code, so both cells are empty.
    QCOMPARE(coluna(w, "Banco"), (QStringList{"237", "001", ""}));
    QCOMPARE(coluna(w, "Comp"), (QStringList{"18", "18", ""}));
    QCOMPARE(coluna(w, "Dt_Entrada"), (QStringList{"04/03/2013", "04/03/2013", "04/03/2013"}));
    // The expected figures agree with simple discount at 3% per 30 days. 1000 over 45 days gives
    // 955, 500 over 30 days gives 485, and 2000 over 15 days gives 1970, for 3410 out of a face of
    // 3500 (difference 90). The term is weighted by value: (1000·45 + 500·30 + 2000·15) / 3500 =
    // 25,71.
    QCOMPARE(totais(w), (QStringList{"3.500,00", "3.410,00", "90,00", "25,71", "3", "3.343,76"}));
    // 35,00 is 1% of the 3.500,00 face, which matches the ad valorem rate of 1.0 that came with
    // the assignor.
    QCOMPARE(w->lbl_advlorem->text(), QStringLiteral("35,00"));
    QCOMPARE(w->lbl_iss->text(), QStringLiteral("1,75"));
    QCOMPARE(w->lbl_iof->text(), QStringLiteral("3,69"));
    QCOMPARE(w->lbl_cpmf->text(), QStringLiteral("13,30"));
    QCOMPARE(w->lbl_despesaservico->text(), QStringLiteral("2,50"));

    // The second title goes.
    const QRect linha2 = w->DBGrid1->visualRect(w->DS->index(1, 0));
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, linha2.center());
    w->ExcluirTitulo->trigger();
    QCOMPARE(coluna(w, "Valor"), (QStringList{"1.000,00", "2.000,00"}));
    QCOMPARE(totais(w), (QStringList{"3.000,00", "2.925,00", "75,00", "25,00", "2", "2.866,52"}));

    // Two float days for every title.
    Digita(w->EdtFloat, "2");
    // MudarFloat writes the float edit's value into every row and adds it to each row's days: 45 +
    // 2 = 47 and 15 + 2 = 17. The net of each row follows, for example 1000 − 3%·47/30·1000 = 953.
    w->MudarFloat->trigger();
    QCOMPARE(coluna(w, "Float"), (QStringList{"2", "2"}));
    QCOMPARE(coluna(w, "Dias"), (QStringList{"47", "17"}));
    QCOMPARE(coluna(w, "Liquido"), (QStringList{"953,00", "1.966,00"}));
    QCOMPARE(w->lbl_compra->Caption(), QStringLiteral("2.919,00"));
    VERIFY_DIALOGS(amb.dialogs);
}

void TestPropostaSimples::documentoMascaradoPelosDigitos_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensagem"); // empty: none

    // Each row gives the digits typed, the mask and the text expected after leaving the edit, and
    // the message box expected (empty means no box). The valid documents come from the fixture.
    QTest::newRow("11 digits: CPF") << CpfJose << CPF << "529.982.247-25" << "";
    QTest::newRow("14 digits: CNPJ") << CnpjNovo << CNPJ << "11.222.333/0001-81" << "";
    QTest::newRow("12 digits: neither") << "123456789012" << "" << "123456789012" << "";
    // The check digits of these documents do not match. The mask is still applied, but a message
    // is shown.
    QTest::newRow("invalid CPF") << "52998224700" << CPF << "529.982.247-00" << "CPF Inválido!";
    QTest::newRow("invalid CNPJ") << "11222333000100" << CNPJ << "11.222.333/0001-00" << "CNPJ Inválido!";
}

void TestPropostaSimples::documentoMascaradoPelosDigitos()
{
    QFETCH(QString, digitado);
    QFETCH(QString, mascara);
    QFETCH(QString, texto);
    QFETCH(QString, mensagem);

    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    // An empty document is passed here, so the title's other fields are valid. The only check that
    // can fail is the document check.
    PreencheTitulo(w, Entrada.addDays(10), 100, QString());
    // A message is expected only on the rows that fail. On the other rows VERIFY_DIALOGS also
    // proves that no box was shown.
    if (!mensagem.isEmpty())
        amb.dialogs.expect(mtCustom, mensagem);
    SaiDoDocumento(w, digitado);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->edt_cpf_cnpj->EditMask(), mascara);
    QCOMPARE(w->edt_cpf_cnpj->Text(), texto);
    if (!mensagem.isEmpty()) {
        // The check stops there: the focus is back for correction and no
        // debtor is asked for.
        QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
        QVERIFY(w->edt_NomeSacado->isReadOnly());
    }
}

void TestPropostaSimples::cpfMascaradoDeixadoDeNovoNaoAvisa()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    PreencheTitulo(w, Entrada.addDays(10), 100, QString());
    SaiDoDocumento(w, CpfJose);
    QCOMPARE(w->edt_cpf_cnpj->Text(), QStringLiteral("529.982.247-25"));

    // Back in: the mask goes, the text shows as it was; out again: no box.
    w->edt_cpf_cnpj->setFocus(Qt::MouseFocusReason);
    QVERIFY(!w->edt_cpf_cnpj->IsMasked());
    QCOMPARE(w->edt_cpf_cnpj->Text(), QStringLiteral("529.982.247-25"));
    // Leaving the edit again re-applies the CPF mask to the already punctuated text. No "CPF
    // Inválido!" box appears, and the debtor lookup still finds the name.
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->edt_cpf_cnpj->EditMask(), CPF);
    QCOMPARE(w->edt_NomeSacado->text(), NomeJose);
}

void TestPropostaSimples::validaTituloNaOrdem_data()
{
    QTest::addColumn<bool>("comCedente");
    QTest::addColumn<double>("fator");
    QTest::addColumn<bool>("entradaVazia");
    QTest::addColumn<double>("valor");
    QTest::addColumn<int>("prazo"); // days from entry to due; -1000: no due date
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("foco"); // empty: where Tab took it

    // The rows show the order in which the checks run: assignor, factor, entry date, value, due
    // date. For example, "no factor, no value" leaves the value at zero too, yet only the factor
    // message appears.
    QTest::newRow("no assignor") << false << 3.0 << false << 100.0 << 10 << "Selecione o Cedente." << "";
    QTest::newRow("no factor, no value") << true << 0.0 << false << 0.0 << 10 << "Fator não pode ser vazio."
                                         << "EdtFator";
    // The value is also zero in this row, so the entry date must be checked before the value.
    QTest::newRow("no entry date") << true << 3.0 << true << 0.0 << 10 << "Data de Entrada não pode ser vazio."
                                   << "DTEntrada";
    // The due date is also missing in this row, so the value must be checked before the due date.
    QTest::newRow("no value") << true << 3.0 << false << 0.0 << -1000 << "Valor não pode ser vazio."
                              << "EdtValor";
    QTest::newRow("negative value") << true << 3.0 << false << -100.0 << 10 << "Valor não pode ser negativo."
                                    << "EdtValor";
    QTest::newRow("no due date") << true << 3.0 << false << 100.0 << -1000
                                 << "Data de Vencimento não pode ser vazio." << "DTVencimento";
    QTest::newRow("due before entry") << true << 3.0 << false << 100.0 << -1
                                      << "Data de Vencimento não pode ser meno que a data da entrada."
                                      << "DTVencimento";
    // A due date equal to the entry date is accepted. Only an earlier due date is refused.
    QTest::newRow("same day passes") << true << 3.0 << false << 100.0 << 0 << "" << "";
}

void TestPropostaSimples::validaTituloNaOrdem()
{
    QFETCH(bool, comCedente);
    QFETCH(double, fator);
    QFETCH(bool, entradaVazia);
    QFETCH(double, valor);
    QFETCH(int, prazo);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    if (comCedente)
        EscolheCedente(w);
    // The entry date is set even when an assignor was chosen, so every row starts from the same
    // date. The clear below makes it empty only for its own row.
    w->DTEntrada->SetDate(Entrada);
    w->EdtFator->SetValue(fator);
    if (entradaVazia)
        w->DTEntrada->clear();
    PreencheTitulo(w, prazo == -1000 ? QDate() : Entrada.addDays(prazo), valor, QString());
    if (!mensagem.isEmpty())
        amb.dialogs.expect(mtError, mensagem);
    SaiDoDocumento(w, CpfJose);
    VERIFY_DIALOGS(amb.dialogs);
    // When no focus is named, the focus ends on the name edit, where Tab would take it. This holds
    // for the "no assignor" row too, because that message does not move the focus.
    if (foco.isEmpty())
        QCOMPARE(QApplication::focusWidget(), w->edt_NomeSacado); // Tab's target
    else
        QCOMPARE(QApplication::focusWidget()->objectName(), foco);
    // The debtor is looked up only when every check passed.
    QCOMPARE(w->edt_NomeSacado->text(), mensagem.isEmpty() ? NomeJose : QString());
}

void TestPropostaSimples::jurosCompostoOuSimples_data()
{
    QTest::addColumn<bool>("composto");
    QTest::addColumn<QString>("liquido");
    QTest::addColumn<QString>("legenda");
    QTest::newRow("compound") << true << "954,55" << "Juros Composto";
    QTest::newRow("simple") << false << "955,00" << "Juros Simples";
}

void TestPropostaSimples::jurosCompostoOuSimples()
{
    QFETCH(bool, composto);
    QFETCH(QString, liquido);
    QFETCH(QString, legenda);

    Ambiente amb;
    // TipoCalculo "1" in the search answer makes the chosen assignor use compound interest. The
    // check box arrives checked and its caption follows.
    if (composto)
        amb.resposta->TipoCalculo = QStringLiteral("1");
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    QCOMPARE(w->chkJuros->isChecked(), composto);
    QCOMPARE(w->chkJuros->text(), legenda);
    // Each click toggles both the state and the caption. After two clicks the box is back to the
    // assignor's mode before the title is included.
    Clica(w->chkJuros);
    QCOMPARE(w->chkJuros->text(), composto ? QStringLiteral("Juros Simples") : QStringLiteral("Juros Composto"));
    Clica(w->chkJuros);
    QCOMPARE(w->chkJuros->text(), legenda);

    PreencheTitulo(w, Entrada.addDays(45), 1000, CpfJose);
    amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    Clica(w->BitBtn9);
    VERIFY_DIALOGS(amb.dialogs);
    // The mode changes the net of the same 1000 due in 45 days at factor 3: 955,00 with simple
    // interest, 954,55 with compound.
    QCOMPARE(coluna(w, "Liquido"), QStringList{liquido});
}

void TestPropostaSimples::depoisDeIncluirOTitulo_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("focoCheque");
    QTest::addColumn<QString>("foco");
    // The FocoCheque parameter decides where the focus goes after a cheque is included. "N" sends
    // it to the clearing code (Edit5) and "S" to the title number (Edit4). A duplicata always goes
    // to the number.
    QTest::newRow("cheque, clearing code first") << 0 << "N" << "Edit5";
    QTest::newRow("cheque, number first") << 0 << "S" << "Edit4";
    QTest::newRow("duplicata") << 1 << "N" << "Edit4";
}

void TestPropostaSimples::depoisDeIncluirOTitulo()
{
    QFETCH(int, tipo);
    QFETCH(QString, focoCheque);
    QFETCH(QString, foco);

    Ambiente amb;
    // The parameter is written before the window opens. The window takes it into account when a
    // title is included.
    GravaParametro(QStringLiteral("FocoCheque"), focoCheque);
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    w->RadioGroup1->SetItemIndex(tipo);
    w->EdtFloat->SetValue(1);
    PreencheTitulo(w, Entrada.addDays(20), 750, CpfJose, "77");
    // Only a cheque gets its four cheque fields filled. This makes the clearing after inclusion
    // visible below.
    if (tipo == 0)
        for (QLineEdit *e : {w->Edit1, w->Edit2, w->Edit3, w->Edit5})
            e->setText("9");
    amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    Clica(w->BitBtn9);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 1);
    QCOMPARE(coluna(w, "Tipo"), QStringList{tipo == 0 ? "C" : "D"});

    // After inclusion the value, due date, name and all cheque and number fields are cleared.
    QCOMPARE(w->EdtValor->Value(), 0.0);
    QVERIFY(!w->DTVencimento->TextStored());
    for (QLineEdit *e : {w->edt_NomeSacado, w->Edit1, w->Edit2, w->Edit3, w->Edit4, w->Edit5})
        QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
    // The document is kept, unmasked and punctuated, ready to be typed over. The entry date,
    // factor, float and type are also kept for the next title.
    QVERIFY(!w->edt_cpf_cnpj->IsMasked());
    QCOMPARE(w->edt_cpf_cnpj->Text(), QStringLiteral("529.982.247-25"));
    QCOMPARE(w->DTEntrada->Date(), Entrada);
    QCOMPARE(w->EdtFator->Value(), 3.0);
    QCOMPARE(w->EdtFloat->Value(), 1.0);
    QCOMPARE(w->RadioGroup1->ItemIndex(), tipo);
    QVERIFY(w->edt_NomeSacado->isReadOnly());
    QCOMPARE(QApplication::focusWidget()->objectName(), foco);
}

void TestPropostaSimples::salvarNaListaVerificaComoASaidaDoDocumento_data()
{
    QTest::addColumn<bool>("comCedente");
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("no assignor") << false << 100.0 << CpfJose << "Selecione o Cedente.";
    QTest::newRow("no value") << true << 0.0 << CpfJose << "Valor não pode ser vazio.";
    QTest::newRow("invalid CNPJ") << true << 100.0 << "11222333000100" << "CNPJ Inválido!";
}

void TestPropostaSimples::salvarNaListaVerificaComoASaidaDoDocumento()
{
    QFETCH(bool, comCedente);
    QFETCH(double, valor);
    QFETCH(QString, documento);
    QFETCH(QString, mensagem);

    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    if (comCedente)
        EscolheCedente(w);
    w->DTEntrada->SetDate(Entrada);
    w->EdtFator->SetValue(3);
    PreencheTitulo(w, Entrada.addDays(10), valor, documento);
    // Even a name typed for a new debtor does not get an invalid document stored.
    w->edt_NomeSacado->setReadOnly(false);
    w->edt_NomeSacado->setText("QUALQUER");
    // The CNPJ check reports with a custom box, while the field checks report with error boxes.
    // The types match those in the leave-the-document tests.
    amb.dialogs.expect(mensagem == "CNPJ Inválido!" ? mtCustom : mtError, mensagem);
    Clica(w->BitBtn9);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 0);
    // SACADOS still holds only the one debtor the fixture starts with.
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM SACADOS").toInt(), 1);
}

void TestPropostaSimples::documentoVazioNaoEConsultado()
{
    Ambiente amb;
    // This debtor has an empty document. An empty document that reached the lookup would therefore
    // find it and show its name.
    amb.db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (5, 'SEM DOCUMENTO', '')");
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    PreencheTitulo(w, Entrada.addDays(10), 100, QString());
    SaiDoDocumento(w, QString());
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->edt_NomeSacado->text(), QString());
    // The name stays empty and read-only, which shows that the lookup was skipped for an empty
    // document.
    QVERIFY(w->edt_NomeSacado->isReadOnly());

    // On inclusion the missing document is refused with its own message, and the focus goes back
    // to the document.
    amb.dialogs.expect(mtError, "Informar o CPF/CNPJ do Emitente.");
    Clica(w->BitBtn9);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
}

void TestPropostaSimples::nomeDoEmitenteAte40Maiusculas()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    PreencheTitulo(w, Entrada.addDays(10), 100, QString());
    SaiDoDocumento(w, CpfNovo);
    QCOMPARE(QApplication::focusWidget(), w->edt_NomeSacado);
    // Forty-five lower-case letters go in. The edit holds forty, upper-cased, and exactly those
    // forty are stored.
    QTest::keyClicks(w->edt_NomeSacado, QString(45, QLatin1Char('a')));
    QCOMPARE(w->edt_NomeSacado->text(), QString(40, QLatin1Char('A')));

    amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    Clica(w->BitBtn9);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(amb.db.value("SELECT NOME FROM SACADOS WHERE CGC = '12345678909'").toString(),
             QString(40, QLatin1Char('A')));
}

void TestPropostaSimples::inclusaoRecusadaNaoGravaNemEsqueceONome()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    PreencheTitulo(w, Entrada.addDays(10), 100, QString());
    SaiDoDocumento(w, CpfNovo);
    QTest::keyClicks(w->edt_NomeSacado, "NOVO EMITENTE");

    // If the confirmation is answered No, nothing is listed and no debtor is stored. The name edit
    // goes back to read-only, but it keeps the typed name.
    amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrNo);
    Clica(w->BitBtn9);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM SACADOS").toInt(), 1);
    QVERIFY(w->edt_NomeSacado->isReadOnly());

    // Confirmed the second time: the name typed before is the new debtor's.
    amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    Clica(w->BitBtn9);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(coluna(w, "Nome"), QStringList{"NOVO EMITENTE"});
    QCOMPARE(amb.db.value("SELECT NOME FROM SACADOS WHERE CGC = '12345678909'").toString(),
             QStringLiteral("NOVO EMITENTE"));
}

void TestPropostaSimples::sacadoCadastradoEmOutraEstacaoNaoSeRepete_data()
{
    QTest::addColumn<QString>("gravado");
    // Both rows store the same CPF, once as bare digits and once punctuated. The window must
    // recognise either form as the same debtor.
    QTest::newRow("so digitos") << CpfNovo;
    // The other desk runs a program that stores the document masked.
    QTest::newRow("com pontuacao") << QStringLiteral("123.456.789-09");
}

// The new debtor's document registered at another desk while its name was
// typed here: the inclusion stores no second debtor, and the window shows the
// one stored, for the title to be confirmed again with it.
void TestPropostaSimples::sacadoCadastradoEmOutraEstacaoNaoSeRepete()
{
    QFETCH(QString, gravado);
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    PreencheTitulo(w, Entrada.addDays(10), 100, QString());
    SaiDoDocumento(w, CpfNovo);
    QTest::keyClicks(w->edt_NomeSacado, "NOVO EMITENTE");

    // A second database connection stands in for another desk. Its insert is committed outside the
    // window's connection while the name is being typed.
    QSqlQuery outra(amb.db.anotherConnection());
    QVERIFY2(outra.exec(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (50, 'DA OUTRA MESA', '%1')")
                            .arg(gravado)),
             qPrintable(outra.lastError().text()));

    amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    // After Yes, storing the new debtor is refused with this error. The window does not go on to
    // list the title.
    amb.dialogs.expect(mtError, "Sacado já Cadastrado");
    Clica(w->BitBtn9);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 0);
    // Two debtors exist: the fixture's debtor and the other desk's. No third debtor was added.
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM SACADOS").toInt(), 2);
    // The window now shows the other desk's debtor, read-only, as if its document had just been
    // looked up.
    QCOMPARE(w->edt_NomeSacado->text(), QStringLiteral("DA OUTRA MESA"));
    QVERIFY(w->edt_NomeSacado->isReadOnly());

    amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    // The second confirmation lists the title with the existing debtor and does not insert another
    // SACADOS row.
    Clica(w->BitBtn9);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(coluna(w, "Nome"), QStringList{"DA OUTRA MESA"});
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM SACADOS").toInt(), 2);
}

// A debtor an older installation stored with its document masked is the
// debtor of the digits typed: shown, listed and saved with its code; no
// second debtor is stored.
void TestPropostaSimples::emitenteGravadoComPontuacao()
{
    Ambiente amb;
    // The stored document has punctuation, but the document is typed below as bare digits.
    amb.db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (9, 'ANTIGO PONTUADO', '100.007.919-89')");
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    Clica(w->RadioGroup1->Button(1));
    IncluiDuplicata(amb, w, "77", Entrada.addDays(30), "250", "10000791989");
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(coluna(w, "Nome"), QStringList{"ANTIGO PONTUADO"});
    // F5 saves the list. The query after it shows that each saved title lands in MOVIMENTO_GERAL
    // with the debtor's code in the SACADOS column.
    Tecla(Qt::Key_F5);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(amb.db.rows("SELECT NUM_TITULO, SACADOS FROM MOVIMENTO_GERAL"), (QList<QVariantList>{{"77", 9}}));
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM SACADOS").toInt(), 2);

    // The same document stored twice, with and without punctuation: the
    // window and the save both take the one stored as the digits.
    amb.db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (12, 'NOVO SO DIGITOS', '10000791989')");
    EscolheCedente(w);
    Clica(w->RadioGroup1->Button(1));
    IncluiDuplicata(amb, w, "78", Entrada.addDays(30), "300", "10000791989");
    VERIFY_DIALOGS(amb.dialogs);
    // When both forms exist, the bare-digits debtor (code 12) is the one shown, and it is also the
    // one saved.
    QCOMPARE(coluna(w, "Nome"), QStringList{"NOVO SO DIGITOS"});
    Tecla(Qt::Key_F5);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(amb.db.value("SELECT SACADOS FROM MOVIMENTO_GERAL WHERE NUM_TITULO = '78'").toInt(), 12);
}

void TestPropostaSimples::alteracoesEmMassaUsamOModoEADataDeCadaLinha_data()
{
    QTest::addColumn<bool>("composto");
    QTest::addColumn<QStringList>("liquidos");
    // Rows of 1000 due in 45 days, entered on 04/03 and 14/03 (45 and 35 days).
    QTest::newRow("compound") << true << QStringList{"954,55", "964,85"};
    QTest::newRow("simple") << false << QStringList{"955,00", "965,00"};
}

void TestPropostaSimples::alteracoesEmMassaUsamOModoEADataDeCadaLinha()
{
    QFETCH(bool, composto);
    QFETCH(QStringList, liquidos);

    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    // ListaTitulo puts rows straight into the list without the inclusion dialog.
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1", 2);
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "2", 2);
    // This edits the current record, which the Dias column below shows to be the second row. That
    // row gets an entry date ten days later.
    w->CDS.Edit();
    w->CDS.FieldByName("Dt_Entrada")->setAsDateTime(QDateTime(Entrada.addDays(10), QTime(0, 0)));
    w->CDS.Post();
    // The mode is switched after the rows are listed. MudarTaxa must use the check box at the time
    // it is triggered.
    w->chkJuros->setChecked(composto);

    w->MudarTaxa->trigger(); // factor 3 from the edit
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(coluna(w, "Fator"), (QStringList{"3", "3"}));
    QCOMPARE(coluna(w, "Dias"), (QStringList{"45", "35"}));
    QCOMPARE(coluna(w, "Liquido"), liquidos);

    // The value of every title, then one entry date for all.
    w->EdtValor->SetValue(2000);
    // MudarValor copies the value edit into every row, and the face total is recalculated: 2 ×
    // 2000 = 4000.
    w->MudarValor->trigger();
    QCOMPARE(coluna(w, "Valor"), (QStringList{"2.000,00", "2.000,00"}));
    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("4.000,00"));
    w->DTEntrada->SetDate(Entrada.addDays(15));
    // MudarDataEntrada puts the entry date 19/03 on every row. Each row's days then become 30, and
    // 2000 − 3%·2000 = 1940.
    w->MudarDataEntrada->trigger();
    QCOMPARE(coluna(w, "Dt_Entrada"), (QStringList{"19/03/2013", "19/03/2013"}));
    QCOMPARE(coluna(w, "Dias"), (QStringList{"30", "30"}));
    QCOMPARE(coluna(w, "Liquido"), (QStringList{"1.940,00", "1.940,00"}));
}

void TestPropostaSimples::alteracoesEmMassaRecusamZero_data()
{
    QTest::addColumn<QString>("acao");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("foco");
    // Each row names a popup action by its objectName, the message a zero value should raise, and
    // the edit that should get the focus back.
    QTest::newRow("factor") << "MudarTaxa" << "Fator não pode ser vazio." << "EdtFator";
    QTest::newRow("value") << "MudarValor" << "Valor não pode ser vazio." << "EdtValor";
}

void TestPropostaSimples::alteracoesEmMassaRecusamZero()
{
    QFETCH(QString, acao);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
    // Both edits are set to zero. Each action must check only its own field.
    w->EdtFator->SetValue(0);
    w->EdtValor->SetValue(0);
    amb.dialogs.expect(mtError, mensagem);
    w->findChild<QAction *>(acao)->trigger();
    VERIFY_DIALOGS(amb.dialogs);
    // The refused action leaves the listed factor and value unchanged.
    QCOMPARE(coluna(w, "Fator"), QStringList{"3"});
    QCOMPARE(coluna(w, "Valor"), QStringList{"1.000,00"});
    QCOMPARE(QApplication::focusWidget()->objectName(), foco);
}

void TestPropostaSimples::excluirTodosMantemOCedente()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
    ListaTitulo(w, Entrada.addDays(30), 500, CpfJose, "D", "2");
    // Totals are calculated explicitly because ListaTitulo bypasses inclusion. The count of 2
    // shows that the totals were filled before the deletion.
    w->CalculaTotais();
    QCOMPARE(w->lbl_qttitulos->Caption(), QStringLiteral("2"));
    w->ExcluirTodos->trigger();
    QCOMPARE(w->CDS.RecordCount(), 0);
    // Deleting all titles resets every total to zero. The assignor, its code and its rates stay.
    QCOMPARE(totais(w), (QStringList{"0,00", "0,00", "0,00", "0,00", "0", "0,00"}));
    QCOMPARE(w->lbl_advlorem->text(), QStringLiteral("0,00"));
    QCOMPARE(w->CodigoCedente, 7);
    QCOMPARE(w->lbl_Cedente->text(), QStringLiteral("ACME FOMENTO LTDA"));
    QCOMPARE(w->EdtPAdv->Value(), 1.0);
}

void TestPropostaSimples::buscaFechadaSemEscolhaNaoMudaNada()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    // Resetting the answer makes the search close without a choice.
    amb.resposta.reset();
    Tecla(Qt::Key_F2); // a fresh window stays as it is
    QCOMPARE(amb.buscasAbertas, 1);
    QCOMPARE(w->CodigoCedente, 0);
    QVERIFY(w->lbl_Cedente->text().startsWith("Clique aqui"));

    amb.resposta = CedenteAcme();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
    w->CalculaTotais();
    w->EdtPAdv->SetValue(2); // a rate changed by hand

    amb.resposta.reset();
    Tecla(Qt::Key_F2);
    // The count is 3: the first F2, the search that EscolheCedente goes through, and this F2.
    QCOMPARE(amb.buscasAbertas, 3);
    QCOMPARE(w->CDS.RecordCount(), 1);
    QCOMPARE(w->CodigoCedente, 7);
    // A search closed without a choice leaves the list, the assignor and a rate changed by hand as
    // they were, and it leaves the window enabled.
    QCOMPARE(w->EdtPAdv->Value(), 2.0);
    QCOMPARE(w->DTEntrada->Date(), Entrada);
    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("1.000,00"));
    QVERIFY(w->isEnabled());
}

void TestPropostaSimples::novoCedenteEsvaziaALista()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
    w->CalculaTotais();
    // A proposal addendum number is set so the test can check that choosing a different assignor
    // resets it.
    w->NumeroAditivo = 4;

    core::CedenteEscolhido outro = CedenteAcme();
    outro.Codigo = 8;
    outro.Nome = QStringLiteral("BETA LTDA");
    outro.Fator = 4.5;
    outro.TipoCalculo = QStringLiteral("1");
    // Code 8 differs from the current assignor's code 7. The window then empties the list and its
    // totals, and it takes the new factor and compound mode.
    amb.resposta = outro;
    Tecla(Qt::Key_F2);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("0,00"));
    QCOMPARE(w->CodigoCedente, 8);
    QCOMPARE(w->CedenteProposta, 8);
    QCOMPARE(w->NumeroAditivo, 0);
    QCOMPARE(w->lbl_Cedente->text(), QStringLiteral("BETA LTDA"));
    QCOMPARE(w->EdtFator->Value(), 4.5);
    QVERIFY(w->chkJuros->isChecked());
    QCOMPARE(w->chkJuros->text(), QStringLiteral("Juros Composto"));
}

void TestPropostaSimples::cliqueNoRotuloAbreABusca()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    // A click on the assignor label opens the same search as F2 and applies its answer.
    Clica(w->lbl_Cedente);
    QCOMPARE(amb.buscasAbertas, 1);
    QCOMPARE(w->CodigoCedente, 7);
    QCOMPARE(w->lbl_Cedente->text(), QStringLiteral("ACME FOMENTO LTDA"));
}

void TestPropostaSimples::camposDoChequeAceitamSoDigitosEPonto()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    for (QLineEdit *e : {w->Edit1, w->Edit2, w->Edit3, w->Edit4, w->Edit5}) {
        // Letters, "-" and "/" are refused, so only "1.2" remains. Backspace then removes the "2".
        Digita(e, "1a-/.2");
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QStringLiteral("1.")); // "1.2" typed, then backspace
    }
}

void TestPropostaSimples::letrasCompostas_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("digitado"); // accents by dead keys, over the whole text
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<QString>("lido"); // what the window reads

    // Each row names an edit, the text typed with dead keys, what the edit shows, and what the
    // window reads from it.
    QTest::newRow("nome do novo emitente em maiusculas")
        << "edt_NomeSacado" << "joão ação" << "JOÃO AÇÃO" << "JOÃO AÇÃO";
    QTest::newRow("banco so com digitos") << "Edit1" << "2ã3é" << "23" << "23";
    QTest::newRow("documento sem letras") << "edt_cpf_cnpj" << "529ã98é2" << "529982" << "529982";
    QTest::newRow("valor sem letras") << "EdtValor" << "1ã5ô" << "15" << "15";
    QTest::newRow("vencimento sem letras") << "DTVencimento" << "1ã5042013" << "15/04/2013" << "15/04/2013";
    // A lone composed letter over the selected date is refused. The due date that PreencheTitulo
    // set, 14/03 (Entrada + 10), stays.
    QTest::newRow("vencimento selecionado fica") << "DTVencimento" << "ã" << "14/03/2013" << "14/03/2013";
}

// A letter composed with a dead key ("~" then "a") is taken as the same
// letter typed on a key: in capitals in the debtor's name, refused by the
// edits of digits, amounts and dates (which then keep what they showed).
void TestPropostaSimples::letrasCompostas()
{
    QFETCH(QString, edit);
    QFETCH(QString, digitado);
    QFETCH(QString, mostrado);
    QFETCH(QString, lido);
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    PreencheTitulo(w, Entrada.addDays(10), 100, QString());
    const bool nome = edit == QLatin1String("edt_NomeSacado");
    // The name edit only accepts text for a new debtor. So the new CPF is entered first, which
    // makes the name edit editable.
    if (nome)
        SaiDoDocumento(w, CpfNovo);
    auto *e = w->findChild<QLineEdit *>(edit);
    QVERIFY(e);
    // The edit is emptied first, so the dead-key text is the whole content.
    Digita(e, QString());
    TypeWithDeadKeys(e, digitado);
    // Each kind of edit is read through its own accessor. The date and amount edits are also read
    // back as a date and as a number.
    if (auto *data = qobject_cast<TDateEdit *>(e)) {
        QCOMPARE(data->Text(), mostrado);
        QCOMPARE(data->Date().toString(QStringLiteral("dd/MM/yyyy")), lido);
    } else if (auto *valor = qobject_cast<TExCalcEdit *>(e)) {
        QCOMPARE(valor->text(), mostrado);
        QCOMPARE(valor->Value(), lido.toDouble());
    } else if (auto *documento = qobject_cast<TMaskEdit *>(e)) {
        QCOMPARE(documento->Text(), mostrado);
    } else {
        QCOMPARE(e->text(), mostrado);
    }
    // For the name, the test also includes the title, to check that the upper-case composed
    // letters are what SACADOS stores.
    if (nome) {
        amb.dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
        Clica(w->BitBtn9);
        VERIFY_DIALOGS(amb.dialogs);
        QCOMPARE(amb.db.value("SELECT NOME FROM SACADOS WHERE CGC = '12345678909'").toString(), lido);
    }
}

// A paste keeps what typing would have: the digits (and ".") of the cheque
// fields, as many as each holds; a document pasted with its label finds its
// debtor.
void TestPropostaSimples::coladoComoDigitado()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    // Ctrl+V over a selection replaces the whole content. This matches what typing over selected
    // text would do.
    const auto cola = [](QLineEdit *e, const QString &texto) {
        QGuiApplication::clipboard()->setText(texto);
        e->setFocus(Qt::MouseFocusReason);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    };
    // Each field as typing the same text would leave it.
    const QString texto = QStringLiteral("Nº 0a1b8-2/37 12345.6789012");
    QStringList colados;
    // Each field is pasted into over "999", then typed into over "999", and the two results must
    // match. Paste and typing therefore share one filter.
    for (QLineEdit *e : {w->Edit5, w->Edit1, w->Edit2, w->Edit3, w->Edit4}) {
        e->setText("999");
        cola(e, texto);
        colados << e->text();
        e->setText("999");
        e->setFocus(Qt::MouseFocusReason);
        e->selectAll();
        QTest::keyClicks(e, texto);
        QCOMPARE(colados.last(), e->text());
    }
    // Only digits and "." survive, up to each field's length. The result is "018" for the first
    // two fields, "0182" for the third and "0182371234" for the last two, so the dot of the pasted
    // text is never reached.
    QCOMPARE(colados, (QStringList{"018", "018", "0182", "0182371234", "0182371234"}));
    // A dot within the length is kept.
    cola(w->Edit4, "45.5");
    QCOMPARE(w->Edit4->text(), QString("45.5"));
    // Letters pasted over a number leave it.
    cola(w->Edit4, "abc");
    QCOMPARE(w->Edit4->text(), QString("45.5"));
    QCOMPARE(w->Edit5->text(), QString("018"));

    EscolheCedente(w);
    PreencheTitulo(w, Entrada.addDays(10), 100, QString());
    // The "CPF: " label is dropped on paste, leaving the punctuated document. On leaving the edit
    // it is masked and its debtor is found.
    cola(w->edt_cpf_cnpj, "CPF: " + QString("529.982.247-25"));
    QCOMPARE(w->edt_cpf_cnpj->Text(), QString("529.982.247-25"));
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->edt_cpf_cnpj->EditMask(), CPF);
    QCOMPARE(w->edt_NomeSacado->text(), NomeJose);
}

void TestPropostaSimples::focoNoTituloParaCheques()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    // Emitting aboutToShow makes the action's check mark follow the stored FocoCheque parameter,
    // which defaults to "N".
    emit w->PopupMenu1->aboutToShow();
    QVERIFY(!w->FocoChequeTitulo->isChecked());
    // Each trigger toggles the action and writes "S" or "N" to the parameter.
    w->FocoChequeTitulo->trigger();
    QCOMPARE(LeParametro("FocoCheque", "N"), QStringLiteral("S"));
    QVERIFY(w->FocoChequeTitulo->isChecked());
    w->FocoChequeTitulo->trigger();
    QCOMPARE(LeParametro("FocoCheque", "N"), QStringLiteral("N"));
    QVERIFY(!w->FocoChequeTitulo->isChecked());
    // A value written outside the window is shown the next time the menu is about to be shown.
    GravaParametro("FocoCheque", "S");
    emit w->PopupMenu1->aboutToShow();
    QVERIFY(w->FocoChequeTitulo->isChecked());
}

void TestPropostaSimples::modoCobrancaRenomeia()
{

    Ambiente amb;
    // The parameter is written before the window opens. In this mode the window renames its labels
    // and the list's fifth column header, and hides BitBtn4.
    GravaParametro("cbSisCobranca", "S");
    TfPropostaSimples *w = AbreJanela();
    QCOMPARE(w->Label5->text(), QStringLiteral("Tacob"));
    QCOMPARE(w->Label12->text(), QStringLiteral("Float 1"));
    QCOMPARE(w->Label11->text(), QStringLiteral("Float 2"));
    QCOMPARE(w->Label9->text(), QStringLiteral("Tx. Serviço.:"));
    QCOMPARE(w->ExLabel1->Caption(), QStringLiteral("Total.:"));
    QCOMPARE(w->ExLabel2->Caption(), QStringLiteral("Deduções.:"));
    QCOMPARE(w->ExLabel3->Caption(), QStringLiteral("Rec.Serviço.:"));
    QCOMPARE(w->ExLabel4->Caption(), QStringLiteral("Valor Final.:"));
    QCOMPARE(w->DS->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Tacob"));
    QVERIFY(w->BitBtn4->isHidden());
}

// In a work area wide enough for the list, every column is in view without
// scrolling, and the widest texts of the short columns (dates, money,
// documents, codes) show whole.
void TestPropostaSimples::listaMostraTodasAsColunasInteiras()
{
    Ambiente amb;
    // The work area is made wide enough for the whole list, so a total width over the viewport is
    // a sizing fault of the list rather than of the screen.
    amb.mdi->resize(1600, 900);
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    // One row is filled with the widest values of each column, so the width of every cell can be
    // measured.
    ListaTitulo(w, Entrada.addDays(60), 9999999.99, "99.999.999/9999-99", "D", "9999999999", 3.5, 999, 999);
    // Posted events such as resizes are delivered first, so the column widths have settled before
    // they are read.
    QCoreApplication::sendPostedEvents();
    QTableView *grade = w->DBGrid1;
    int total = 0;
    for (int c = 0; c < w->DS->columnCount(); ++c)
        total += grade->columnWidth(c);
    QVERIFY2(total <= grade->viewport()->width(), qPrintable(QString("%1 > %2").arg(total).arg(grade->viewport()->width())));
    for (int c = 0; c < w->DS->columnCount(); ++c) {
        // The name column is skipped because its text may be cut to fit.
        if (w->DS->columns().at(c).fieldName == QLatin1String("Nome"))
            continue;
        const QString texto = w->DS->data(w->DS->index(0, c)).toString();
        // Six pixels are allowed for the cell padding on top of the text's advance.
        QVERIFY2(grade->fontMetrics().horizontalAdvance(texto) + 6 <= grade->columnWidth(c), qPrintable(texto));
    }
    // The document edit must fit the longest masked CNPJ.
    QVERIFY(w->edt_cpf_cnpj->fontMetrics().horizontalAdvance("99.999.999/9999-99") < w->edt_cpf_cnpj->width());
}

QTEST_MAIN(TestPropostaSimples)
#include "test_proposta_simples.moc"

// After a title is added the edit keeps its document; the next document is
// typed over it, also when the way in passed through a failed check that
// left the old document masked.
void TestPropostaSimples::documentoEntradoPorEnterDepoisDeUmErro()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    // A duplicata is used, so after inclusion the focus returns to the title number (Edit4).
    Clica(w->RadioGroup1->Button(1));
    IncluiDuplicata(amb, w, "1", Entrada.addDays(30), "1000", CpfJose);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(QApplication::focusWidget(), w->Edit4);

    // The next title: Valor left at 0, Enter on the document.
    QTest::keyClicks(QApplication::focusWidget(), "2");
    Tecla(Qt::Key_Return);
    // The due date is typed as digits into whichever edit has the focus after the number, which is
    // the due date edit.
    QTest::keyClicks(QApplication::focusWidget(), Entrada.addDays(40).toString("ddMMyyyy"));
    Tecla(Qt::Key_Return);
    // This Enter leaves the value at 0 and moves to the document, which still holds the previous
    // title's CPF.
    Tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
    amb.dialogs.expect(mtError, "Valor não pode ser vazio.");
    // Enter on the document runs the title checks. The zero value fails and the focus goes to the
    // value edit.
    Tecla(Qt::Key_Return);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(QApplication::focusWidget(), w->EdtValor);
    QTest::keyClicks(w->EdtValor, "1100");
    Tecla(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
    // The new digits replace the old CPF entirely. Re-entering the edit by Enter after the failed
    // check selected its whole text.
    QTest::keyClicks(w->edt_cpf_cnpj, "11444777000161");
    QCOMPARE(w->edt_cpf_cnpj->Text(), QStringLiteral("11444777000161"));
    Tecla(Qt::Key_Return);
    // Leaving by Enter masks the new CNPJ. No debtor has this CNPJ, so the name edit opens for
    // typing.
    QCOMPARE(w->edt_cpf_cnpj->Text(), QStringLiteral("11.444.777/0001-61"));
    QCOMPARE(QApplication::focusWidget(), w->edt_NomeSacado);
    QVERIFY(!w->edt_NomeSacado->isReadOnly());
    VERIFY_DIALOGS(amb.dialogs);

    // Entered by a click, the cursor stays where it fell: nothing is typed over.
    Clica(w->EdtValor);
    // Entering the edit by a mouse click leaves no selection, so the next keys are inserted at the
    // cursor.
    Clica(w->edt_cpf_cnpj);
    QVERIFY(!w->edt_cpf_cnpj->hasSelectedText());
}
