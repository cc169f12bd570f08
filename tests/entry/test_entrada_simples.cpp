// The collection-mode entry window driven as the operator drives it: taking
// the assignor with F2, typing titles with a kind, the checks, the list and
// its popup menu, the totals, saving the list as one operation and closing.

#include "dead_keys.h"
#include "entry_fixture.h"

#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "controls/ex_db_lookup.h"
#include "controls/ex_label.h"
#include "core/utils.h"
#include "entry/entrada_simples.h"
#include "entry/proposta_simples.h"
#include "entry/proposta_titulos.h"
#include "platform/data/gridmodel.h"
#include "platform/ui/mask_edit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Palette colours the tests compare against: the window paints its data edits Cinza while they are
// not yet open for input, and Branco once an assignor has been taken.
const QColor Cinza(0xC0, 0xC0, 0xC0);
const QColor Branco(0xFF, 0xFF, 0xFF);

// Two assignors; ACME (7) floats one day and has a renewal date.
void CadastraCedentes(Ambiente &amb)
{
    // After F2, tituloDigitadoComoOOperadorFaz expects these values to appear: ADVALOREM 1 in
    // EdtPAdv, ISS 5 in EdtPIss, IOF_AD 0.38 in EdtPCpmf, IOF 0.0041 in EdtPIof, DESP_OPE 10 in
    // EdtOperacao and VLFLOAT 1 in EdtFloat. FATOR 3, DESP_SER 2.5 and TIPOCALCULO are stored here
    // too, but the same test expects the window to leave those controls at zero and unchecked.
    amb.db.exec(QStringLiteral(
        "INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
        "CODIGO_NATUREZA, ADVALOREM, ISS, IOF_AD, IOF, DESP_OPE, DESP_SER, VLFLOAT, FATOR, TIPOCALCULO, "
        "DATA_RENOVACAO) VALUES (7, 'ACME FOMENTO LTDA', '11.222.333/0001-81', 'N', 'N', 1, 1, 1, 5, 0.38, "
        "0.0041, 10, 2.5, 1, 3, '1', '2013-12-31')"));
    // BETA has ADVALOREM 2 and no DATA_RENOVACAO. When it replaces ACME,
    // cedenteSemEscolhaEOutroCedente expects EdtPAdv to become 2 and the renewal label to be
    // emptied.
    amb.db.exec(QStringLiteral(
        "INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
        "CODIGO_NATUREZA, ADVALOREM, VLFLOAT) VALUES (8, 'BETA COMERCIO', '22', 'N', 'N', 1, 1, 2, 0)"));
}

// The assignors must exist before the window opens, because its assignor list is read then
// (tituloDigitadoComoOOperadorFaz counts 2). A test that needs more assignors inserts them before
// calling this.
TfEntradaSimples *Abre(Ambiente &amb)
{
    // Registers the two assignors above every time, so a test that calls this must not register
    // them again itself.
    CadastraCedentes(amb);
    return AbreEntradaSimples();
}

// Sends a key the way a keyboard would, to whichever widget has focus. When nothing has focus, it
// falls back to the window itself, so F2 and F5 still reach its shortcuts.
void F(TfEntradaSimples *w, Qt::Key key)
{
    QWidget *alvo = QApplication::focusWidget();
    QTest::keyClick(alvo ? alvo : static_cast<QWidget *>(w), key);
}

// Picks the assignor in the combo and takes it with F2; fixes the entry date.
void TomaCedente(TfEntradaSimples *w, int codigo)
{
    // Choosing in the combo only selects the assignor; the F2 that follows is what takes it and
    // loads its rates.
    w->EscolheCedente(codigo);
    F(w, Qt::Key_F2);
    // The entry date is set after F2 because F2 sets the entry date edit back to today's date, as
    // tituloDigitadoComoOOperadorFaz checks.
    w->DTEntrada->SetDate(Entrada);
}

// A complete title in the controls: factor 3, float 1, duplicata.
void PreencheTitulo(TfEntradaSimples *w, const QDate &vencimento, double valor)
{
    // A factor has to be set here because F2 leaves it at 0, and ValidaTitulo refuses a zero
    // factor unless Aplicar_Fator_Proposta=S.
    w->EdtFator->SetValue(3);
    w->EdtFloat->SetValue(1);
    // Kind key 2 is the one the combo shows as DUPLICATA (see tiposRelidosAoAbrirALista), which is
    // listed as "D".
    w->EscolheTipoTitulo(2);
    w->DTVencimento->SetDate(vencimento);
    w->EdtValor->SetValue(valor);
}

// A row as the window lists it (plain day count plus the float; simple
// interest).
void Lista(TfEntradaSimples *w, const QDate &vencimento, double valor, const QString &tipo,
           const QString &documento = QString(), double fator = 3, double flutuacao = 1)
{
    // The term is the calendar days from the fixed entry date plus the float. For example,
    // Entrada+44 with float 1 gives 45 days.
    const int dias = int(Entrada.daysTo(vencimento) + flutuacao);
    // Appends straight to the list, so it skips ValidaTitulo and the inclusion question: no dialog
    // is expected from it.
    auto &cds = w->CDS;
    cds.Append();
    cds.FieldByName("DT_Entrada")->setValue(Entrada);
    cds.FieldByName("Dt_Vencimento")->setValue(vencimento);
    cds.FieldByName("Valor")->setAsFloat(valor);
    // Simple interest: the factor is a percentage per 30 days. For example, 1000 -
    // 1000×3/100/30×45 = 1000 - 45 = 955.
    cds.FieldByName("Liquido")->setAsFloat(valor - valor * fator / 100 / 30 * dias);
    cds.FieldByName("Fator")->setAsFloat(fator);
    cds.FieldByName("Dias")->setAsInteger(dias);
    cds.FieldByName("Comp")->setAsFloat(flutuacao);
    cds.FieldByName("CPF_CNPJ")->setAsString(documento);
    cds.FieldByName("Nome")->setAsString(QStringLiteral("SACADO"));
    cds.FieldByName("Tipo")->setAsString(tipo);
    cds.FieldByName("DespCh")->setAsFloat(0);
    cds.FieldByName("DespDp")->setAsFloat(0);
    cds.Post();
}

// CDS record numbers start at 1. The call also moves the list's current record, so read rows only
// after an action on the current row has run.
QVariant Campo(TfEntradaSimples *w, int linha, const char *campo)
{
    w->CDS.setRecNo(linha + 1);
    return w->CDS.FieldByName(QLatin1String(campo))->Value();
}

// Returns the totals in screen order: title count, average term, face, purchase, differential,
// final net, then ad valorem, ISS, IOF, CPMF and service fee. The first six are read through
// Caption() and the last five through text().
QStringList Totais(TfEntradaSimples *w)
{
    return {w->lbl_qttitulos->Caption(), w->lbl_prazomedio->Caption(), w->lbl_face->Caption(),
            w->lbl_compra->Caption(),    w->lbl_diferencial->Caption(), w->lbl_liquido_final->Caption(),
            w->lbl_advlorem->text(),     w->lbl_iss->text(),            w->lbl_iof->text(),
            w->lbl_cpmf->text(),         w->lbl_despesaservico->text()};
}

} // namespace

// Each test opens its own window in a fresh Ambiente. Each _data slot feeds rows to the test of
// the same name.
class TestEntradaSimples : public QObject {
    Q_OBJECT

private slots:
    void tituloDigitadoComoOOperadorFaz();
    void validaTituloNaOrdem_data();
    void validaTituloNaOrdem();
    void documentoNaSaidaDoCampo_data();
    void documentoNaSaidaDoCampo();
    void documentoDeOutroTipoNoTituloSeguinte();
    void cpfMascaradoContinuaCpf();
    void liquidoDoTitulo_data();
    void liquidoDoTitulo();
    void inclusaoCanceladaNaoListaNada();
    void cedenteSemEscolhaEOutroCedente();
    void nomeDigitadoNoCedenteEF2_data();
    void nomeDigitadoNoCedenteEF2();
    void totaisDaProposta();
    void menuMudaSoALinhaAtual_data();
    void menuMudaSoALinhaAtual();
    void excluirTitulos();
    void despesasDigitadasNaGrade();
    void tiposRelidosAoAbrirALista();
    void salvarGravaUmaOperacao();
    void salvarComErroMantemTudo();
    void mesmoMomentoNumerosSeguidos();
    void fechar_data();
    void fechar();
    void janelasCabemNaAreaComAFonteEmUso_data();
    void janelasCabemNaAreaComAFonteEmUso();
};

// Walks one title from an empty window to a listed row, the way the operator drives it, checking
// colours, focus and computed fields at each step.
void TestEntradaSimples::tituloDigitadoComoOOperadorFaz()
{
    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);

    // Opened: no assignor, the data groups disabled and grey.
    QVERIFY(!w->GroupBox2->isEnabled());
    QVERIFY(!w->GroupBox3->isEnabled());
    QCOMPARE(w->EdtValor->palette().color(QPalette::Base), Cinza);
    QVERIFY(w->edtCedente->ListActive());
    QCOMPARE(w->Q_Cedentes.RecordCount(), 2);
    // A null key means nothing is chosen in the assignor combo.
    QVERIFY(w->ChaveCedente().isNull());
    // Both dates start with today's date, shown.
    QCOMPARE(w->DTVencimento->Text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(w->DTEntrada->Text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));

    // F2 takes the assignor: its rates, but not its factor, service fee or
    // kind of interest.
    w->EscolheCedente(7);
    F(w, Qt::Key_F2);
    QCOMPARE(w->CodigoCedente, 7);
    QVERIFY(w->GroupBox2->isEnabled());
    QVERIFY(w->GroupBox3->isEnabled());
    QCOMPARE(w->lbl_cnpj->text(), QStringLiteral("CNPJ: 11.222.333/0001-81"));
    QCOMPARE(w->lbl_datarenovacao->text(), QStringLiteral("31/12/2013"));
    QCOMPARE(w->EdtPAdv->Value(), 1.0);
    QCOMPARE(w->EdtPIss->Value(), 5.0);
    QCOMPARE(w->EdtPCpmf->Value(), 0.38);
    QCOMPARE(w->EdtPIof->Value(), 0.0041);
    QCOMPARE(w->EdtOperacao->Value(), 10.0);
    QCOMPARE(w->EdtFloat->Value(), 1.0);
    QCOMPARE(w->EdtFator->Value(), 0.0);
    QCOMPARE(w->EdtSer->Value(), 0.0);
    QVERIFY(!w->chkJuros->isChecked());
    QCOMPARE(w->DTEntrada->Date(), QDate::currentDate());
    // After F2, focus goes to the kind combo, the first field of a title.
    QCOMPARE(QApplication::focusWidget(), w->cbTipoTitulo);
    QCOMPARE(w->EdtValor->palette().color(QPalette::Base), Branco);
    QCOMPARE(w->chkJuros->palette().color(QPalette::Window), Branco);

    // A duplicata of 1.000,00 due in 44 days, a CPF typed as digits.
    DigitaData(w->DTEntrada, Entrada);
    Digita(w->EdtFator, QStringLiteral("3"));
    w->EscolheTipoTitulo(2);
    DigitaData(w->DTVencimento, Entrada.addDays(44));
    Digita(w->EdtValor, QStringLiteral("1000"));
    Digita(w->edt_cpf_cnpj, CpfJose);
    amb.dialogs.expect(mtConfirmation, QStringLiteral("Deseja incluir o Título na Proposta?"), mrOk);
    // Tabbing out of the document edit is what validates the title and asks whether to include it;
    // the scripted dialogs answer Ok.
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(amb.dialogs.last().caption, QStringLiteral("Confirmação"));
    QCOMPARE(amb.dialogs.last().buttons, mbOK | mbCancel);

    QCOMPARE(w->CDS.RecordCount(), 1);
    QCOMPARE(Campo(w, 0, "CPF_CNPJ").toString(), QStringLiteral("529.982.247-25"));
    QCOMPARE(Campo(w, 0, "Tipo").toString(), QStringLiteral("D"));
    QCOMPARE(Campo(w, 0, "DT_Entrada").toDate(), Entrada);
    // 44 days to the due date plus float 1 gives 45 days. With factor 3 the net is 1000 - 45 =
    // 955.
    QCOMPARE(Campo(w, 0, "Dias").toInt(), 45);
    QCOMPARE(Campo(w, 0, "Liquido").toDouble(), 955.0);
    QCOMPARE(Campo(w, 0, "Comp").toDouble(), 1.0);
    QCOMPARE(Campo(w, 0, "DespCh").toDouble(), 0.0);
    // Inclusion empties only the value. The due date and the other fields stay for the next title,
    // and focus goes back to the kind combo.
    QCOMPARE(w->EdtValor->Value(), 0.0);
    QCOMPARE(w->DTVencimento->Date(), Entrada.addDays(44)); // the rest stays
    QCOMPARE(QApplication::focusWidget(), w->cbTipoTitulo);
    QCOMPARE(w->lbl_qttitulos->Caption(), QStringLiteral("1"));
    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("1.000,00"));

    // Leaving the name next: the value was emptied by the inclusion.
    w->edt_NomeSacado->setFocus();
    // Leaving the name edit validates again, finds the value that inclusion emptied, and sends
    // focus to the value edit; nothing more is listed.
    amb.dialogs.expect(mtError, QStringLiteral("Valor não pode ser vazio."));
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(QApplication::focusWidget(), w->EdtValor);
    QCOMPARE(w->edt_NomeSacado->palette().color(QPalette::Base), Cinza);
    QCOMPARE(w->CDS.RecordCount(), 1);
}

// ajuste is a space-separated list of tokens; a token with '=' is a parameter written before
// anything else. An empty mensagem means ValidaTitulo accepts; an empty foco means focus must not
// move. The "fator e valor zero" row fixes the order of the checks: factor before value.
void TestEntradaSimples::validaTituloNaOrdem_data()
{
    QTest::addColumn<QString>("ajuste");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("foco");

    QTest::newRow("sem cedente") << "semCedente" << "Selecione o Cedente." << "";
    QTest::newRow("float zero") << "float0" << "Float não pode ser vazio." << "EdtFloat";
    QTest::newRow("float zero permitido") << "float0 Proposta_Float=S" << "" << "";
    QTest::newRow("fator zero") << "fator0" << "Fator não pode ser vazio." << "EdtFator";
    QTest::newRow("fator zero permitido") << "fator0 Aplicar_Fator_Proposta=S" << "" << "";
    QTest::newRow("fator e valor zero: o fator primeiro") << "fator0 valor0" << "Fator não pode ser vazio."
                                                          << "EdtFator";
    QTest::newRow("entrada vazia") << "entrada0" << "Data de Entrada não pode ser vazio." << "DTEntrada";
    QTest::newRow("valor zero") << "valor0" << "Valor não pode ser vazio." << "EdtValor";
    QTest::newRow("vencimento vazio") << "vencimento0" << "Data de Vencimento não pode ser vazio."
                                      << "DTVencimento";
    QTest::newRow("vencimento antes da entrada")
        << "vencimentoAntes" << "Data de Vencimento não pode ser menor que a data da entrada." << "DTVencimento";
    QTest::newRow("vencimento na entrada") << "vencimentoIgual" << "" << "";
    QTest::newRow("tipo nao conferido") << "semTipo" << "" << "";
}

void TestEntradaSimples::validaTituloNaOrdem()
{
    QFETCH(QString, ajuste);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);
    // Parameters are written before the assignor is taken and the title is filled, so the window
    // reads them through the whole case.
    const QStringList partes = ajuste.split(QLatin1Char(' '));
    for (const QString &p : partes) {
        if (p.contains(QLatin1Char('=')))
            GravaParametro(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1));
    }
    // Without an assignor, only "Selecione o Cedente." may be shown, and focus stays where it was.
    if (!partes.contains(QStringLiteral("semCedente")))
        TomaCedente(w, 7);
    PreencheTitulo(w, Entrada.addDays(30), 500);
    if (partes.contains(QStringLiteral("float0")))
        w->EdtFloat->SetValue(0);
    if (partes.contains(QStringLiteral("fator0")))
        w->EdtFator->SetValue(0);
    if (partes.contains(QStringLiteral("valor0")))
        w->EdtValor->SetValue(0);
    // Emptied by the operator (setting date 0 would show today).
    if (partes.contains(QStringLiteral("entrada0")))
        w->DTEntrada->SetText(QString());
    if (partes.contains(QStringLiteral("vencimento0")))
        w->DTVencimento->SetText(QString());
    if (partes.contains(QStringLiteral("vencimentoAntes")))
        w->DTVencimento->SetDate(Entrada.addDays(-1));
    if (partes.contains(QStringLiteral("vencimentoIgual")))
        w->DTVencimento->SetDate(Entrada);
    if (partes.contains(QStringLiteral("semTipo")))
        w->EscolheTipoTitulo(QVariant());
    // Focus is put on a known widget so that a case that must not move focus can be told apart
    // from one that moves it.
    w->cbTipoTitulo->setFocus();
    QWidget *focoAntes = QApplication::focusWidget();

    if (!mensagem.isEmpty())
        amb.dialogs.expect(mtError, mensagem);
    // ValidaTitulo returns true exactly when no message is expected. Each refusal shows one error
    // with an OK button only.
    QCOMPARE(w->ValidaTitulo(), mensagem.isEmpty());
    VERIFY_DIALOGS(amb.dialogs);
    if (!mensagem.isEmpty())
        QCOMPARE(amb.dialogs.last().buttons, mbOK);
    // A non-empty foco is the object name of the widget that must receive focus.
    QCOMPARE(QApplication::focusWidget(), foco.isEmpty() ? focoAntes : w->findChild<QWidget *>(foco));
}

// digitado holds raw digits. With 11 digits the entry is checked as a CPF, with 14 as a CNPJ; any
// other length, or empty, is listed as typed. listado is either the stored CPF_CNPJ or, for a
// refused document, the text the edit shows afterwards.
void TestEntradaSimples::documentoNaSaidaDoCampo_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<QString>("listado"); // empty aviso: the document listed

    QTest::newRow("cpf") << CpfJose << "" << "529.982.247-25";
    QTest::newRow("cnpj") << CnpjNovo << "" << "11.222.333/0001-81";
    QTest::newRow("cpf invalido") << "52998224700" << "CPF Inválido!" << "529.982.247-00";
    QTest::newRow("cnpj invalido") << "11222333000100" << "CNPJ Inválido!" << "11.222.333/0001-00";
    QTest::newRow("outro tamanho") << "123456" << "" << "123456";
    QTest::newRow("vazio") << "" << "" << "";
}

void TestEntradaSimples::documentoNaSaidaDoCampo()
{
    QFETCH(QString, digitado);
    QFETCH(QString, aviso);
    QFETCH(QString, listado);

    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);
    // The guard turns null once the window has been deleted, which is what proves that "&Fechar"
    // closed it.
    QPointer<TfEntradaSimples> janela(w);
    TomaCedente(w, 7);
    PreencheTitulo(w, Entrada.addDays(30), 500);
    w->edt_cpf_cnpj->setFocus();
    // The digits are typed into the edit; the Tab below is what leaves it and triggers the check.
    QTest::keyClicks(w->edt_cpf_cnpj, digitado);

    if (aviso.isEmpty()) {
        amb.dialogs.expect(mtConfirmation, QStringLiteral("Deseja incluir o Título na Proposta?"), mrOk);
        Tecla(Qt::Key_Tab);
        VERIFY_DIALOGS(amb.dialogs);
        QCOMPARE(w->CDS.RecordCount(), 1);
        QCOMPARE(Campo(w, 0, "CPF_CNPJ").toString(), listado);
        return;
    }
    // An invalid document is told and lists nothing: the focus is back in
    // the edit, the document shown without a mask and all selected, to be
    // typed again whole.
    amb.dialogs.expect(mtCustom, aviso);
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
    QVERIFY(!w->edt_cpf_cnpj->IsMasked());
    QCOMPARE(w->edt_cpf_cnpj->Text(), listado);
    QCOMPARE(w->edt_cpf_cnpj->selectedText(), listado);
    // The edit is not left for another (the name) with it.
    amb.dialogs.expect(mtCustom, aviso);
    // Clicking another edit does not get around the check: the same notice appears again and focus
    // stays in the document edit.
    Clica(w->edt_NomeSacado);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
    // "&Fechar" is never stopped by it.
    Clica(w->BitBtn8);
    // The window is deleted through deferred deletion, so posted deletes must be run before the
    // guard can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!janela);
    VERIFY_DIALOGS(amb.dialogs);
}

// A clerk types title after title: the next title's document is typed whole
// whatever kind the one before was, also after a refused one.
void TestEntradaSimples::documentoDeOutroTipoNoTituloSeguinte()
{
    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);
    TomaCedente(w, 7);
    PreencheTitulo(w, Entrada.addDays(30), 500);
    // The first title of the sequence is an 11-digit CPF, listed below with CPF punctuation.
    Digita(w->edt_cpf_cnpj, QStringLiteral("39053344705"));
    amb.dialogs.expect(mtConfirmation, QStringLiteral("Deseja incluir o Título na Proposta?"), mrOk);
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(Campo(w, 0, "CPF_CNPJ").toString(), QStringLiteral("390.533.447-05"));

    // The next title from the kind combo on, by the keyboard; the CPF stays
    // in the edit, and a CNPJ typed over it is taken whole.
    QCOMPARE(QApplication::focusWidget(), w->cbTipoTitulo);
    // The keyboard order checked here: kind combo, then due date, then value, then document.
    Tecla(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->DTVencimento);
    Tecla(Qt::Key_Tab);
    // The second Tab lands in the value edit, which inclusion emptied, and 700 is typed into it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("700"));
    Tecla(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
    QCOMPARE(w->edt_cpf_cnpj->Text(), QStringLiteral("390.533.447-05"));
    // No selectAll here: the test relies on the window letting the typed CNPJ replace the CPF
    // shown in the edit.
    QTest::keyClicks(w->edt_cpf_cnpj, QStringLiteral("11444777000161"));
    amb.dialogs.expect(mtConfirmation, QStringLiteral("Deseja incluir o Título na Proposta?"), mrOk);
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 2);
    QCOMPARE(Campo(w, 1, "CPF_CNPJ").toString(), QStringLiteral("11.444.777/0001-61"));
    QCOMPARE(Campo(w, 1, "Valor").toDouble(), 700.0);

    // A CPF after the CNPJ; first mistyped, refused, then typed again.
    w->EdtValor->SetValue(800);
    w->EdtValor->setFocus();
    Tecla(Qt::Key_Tab);
    QTest::keyClicks(w->edt_cpf_cnpj, QStringLiteral("39053344700"));
    amb.dialogs.expect(mtCustom, QStringLiteral("CPF Inválido!"));
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 2);
    // After the refusal, the edit's text is selected (see documentoNaSaidaDoCampo), so these
    // digits replace the mistyped ones.
    QTest::keyClicks(w->edt_cpf_cnpj, QStringLiteral("39053344705"));
    amb.dialogs.expect(mtConfirmation, QStringLiteral("Deseja incluir o Título na Proposta?"), mrOk);
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 3);
    QCOMPARE(Campo(w, 2, "CPF_CNPJ").toString(), QStringLiteral("390.533.447-05"));
}

void TestEntradaSimples::cpfMascaradoContinuaCpf()
{
    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);
    TomaCedente(w, 7);
    PreencheTitulo(w, Entrada.addDays(30), 500);
    w->edt_cpf_cnpj->setFocus();
    QTest::keyClicks(w->edt_cpf_cnpj, CpfJose);
    amb.dialogs.expect(mtConfirmation, QStringLiteral("Deseja incluir o Título na Proposta?"), mrOk);
    // The dialogs of this first inclusion and of the next one are both checked by the single
    // VERIFY_DIALOGS further on.
    Tecla(Qt::Key_Tab);

    // The next title of the same debtor: the CPF stays masked (14
    // characters) and is still checked as a CPF.
    w->EdtValor->SetValue(700);
    // Leaving the edit with its 14-character punctuated CPF must still pass as a CPF and be
    // included.
    w->edt_cpf_cnpj->setFocus();
    amb.dialogs.expect(mtConfirmation, QStringLiteral("Deseja incluir o Título na Proposta?"), mrOk);
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 2);
    QCOMPARE(Campo(w, 1, "CPF_CNPJ").toString(), QStringLiteral("529.982.247-25"));

    // The document stays for the next title, without its mask, so a CNPJ
    // can be typed after emptying it.
    QCOMPARE(w->edt_cpf_cnpj->Text(), QStringLiteral("529.982.247-25"));
    QVERIFY(!w->edt_cpf_cnpj->IsMasked());
    w->edt_cpf_cnpj->setFocus();
    // Once emptied, the edit applies no mask, so the CNPJ digits stay exactly as typed.
    w->edt_cpf_cnpj->selectAll();
    QTest::keyClick(w->edt_cpf_cnpj, Qt::Key_Backspace);
    QVERIFY(!w->edt_cpf_cnpj->IsMasked());
    QTest::keyClicks(w->edt_cpf_cnpj, CnpjNovo);
    QCOMPARE(w->edt_cpf_cnpj->Text(), CnpjNovo);
}

// Each row gives the factor, whether compound interest is ticked, the Aplicar_Fator_Proposta
// value, and the net expected for 1000 due in 44 days with float 1 (45 days). A zero factor passes
// only with the parameter S, and then the net equals the face value.
void TestEntradaSimples::liquidoDoTitulo_data()
{
    QTest::addColumn<double>("fator");
    QTest::addColumn<bool>("composto");
    QTest::addColumn<QString>("aplicarFator");
    QTest::addColumn<double>("liquido");

    QTest::newRow("simples") << 3.0 << false << "N" << 955.0;
    QTest::newRow("composto") << 3.0 << true << "N" << 954.55;
    QTest::newRow("fator zero aceito") << 0.0 << false << "S" << 1000.0;
}

void TestEntradaSimples::liquidoDoTitulo()
{
    QFETCH(double, fator);
    QFETCH(bool, composto);
    QFETCH(QString, aplicarFator);
    QFETCH(double, liquido);

    Ambiente amb;
    // The parameter is written before the window opens and before the title is validated.
    GravaParametro(QStringLiteral("Aplicar_Fator_Proposta"), aplicarFator);
    TfEntradaSimples *w = Abre(amb);
    TomaCedente(w, 7);
    PreencheTitulo(w, Entrada.addDays(44), 1000);
    w->EdtFator->SetValue(fator);
    w->chkJuros->setChecked(composto);
    // The check box keeps the caption "Juros Simples" whether it is ticked or not.
    QCOMPARE(w->chkJuros->text(), QStringLiteral("Juros Simples"));
    amb.dialogs.expect(mtConfirmation, QStringLiteral("Deseja incluir o Título na Proposta?"), mrOk);
    // Tabbing out of the name edit is a second way to reach the inclusion question, besides the
    // document edit.
    w->edt_NomeSacado->setFocus();
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(Campo(w, 0, "Dias").toInt(), 45);
    QCOMPARE(Campo(w, 0, "Liquido").toDouble(), liquido);
}

void TestEntradaSimples::inclusaoCanceladaNaoListaNada()
{
    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);
    TomaCedente(w, 7);
    PreencheTitulo(w, Entrada.addDays(44), 1000);
    // The face label is filled with junk first, so that the "0,00" checked below can only come
    // from a fresh totals run after the cancel.
    w->lbl_face->SetCaption(QStringLiteral("x"));
    w->edt_NomeSacado->setFocus();
    amb.dialogs.expect(mtConfirmation, QStringLiteral("Deseja incluir o Título na Proposta?"), mrCancel);
    Tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(w->EdtValor->Value(), 1000.0);
    QCOMPARE(QApplication::focusWidget(), w->cbTipoTitulo);
    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("0,00")); // the totals ran
}

// Covers F2 with nothing chosen, and a change of assignor while titles are already listed.
void TestEntradaSimples::cedenteSemEscolhaEOutroCedente()
{
    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);

    // F2 with no assignor in the combo: told so, nothing changes.
    amb.dialogs.expect(mtError, QStringLiteral("Selecione o Cedente."));
    // CodigoCedente stays 0 and the title group stays disabled.
    F(w, Qt::Key_F2);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CodigoCedente, 0);
    QVERIFY(!w->GroupBox3->isEnabled());

    // Another assignor keeps the titles already listed.
    TomaCedente(w, 7);
    Lista(w, Entrada.addDays(30), 500, QStringLiteral("D"));
    // The second assignor's rates replace the first one's (ad valorem 2, no renewal date), and the
    // listed title stays.
    TomaCedente(w, 8);
    QCOMPARE(w->CodigoCedente, 8);
    QCOMPARE(w->EdtPAdv->Value(), 2.0);
    QCOMPARE(w->lbl_datarenovacao->text(), QString());
    QCOMPARE(w->CDS.RecordCount(), 1);
}

void TestEntradaSimples::nomeDigitadoNoCedenteEF2_data()
{
    // Accented letters are typed as dead key plus letter, as on a Brazilian keyboard.
    QTest::addColumn<QString>("digitado"); // accents by dead keys
    QTest::addColumn<int>("cedente");       // 0: none found
    QTest::newRow("achado") << "bet" << 8;
    QTest::newRow("com acento") << "sã" << 10;
    QTest::newRow("nenhum") << "xyz" << 0;
}

// A name typed into the assignor combo and F2 before Enter: the assignor
// the open list found is taken, as Enter then F2 would take it; none found
// is told in Portuguese and changes nothing.
void TestEntradaSimples::nomeDigitadoNoCedenteEF2()
{
    QFETCH(QString, digitado);
    QFETCH(int, cedente);
    Ambiente amb;
    // Assignors 9 and 10 are added to the two from CadastraCedentes. Their distinct ADVALOREM
    // values (3 and 4) show which one F2 took; row "com acento" expects 10.
    amb.db.exec(QStringLiteral("INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, "
                               "LIMITE_OPERACIONAL, CODIGO_NATUREZA, ADVALOREM) VALUES (9, 'SANTOS LTDA', 'N', "
                               "'N', 1, 1, 3)"));
    amb.db.exec(QStringLiteral("INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, "
                               "LIMITE_OPERACIONAL, CODIGO_NATUREZA, ADVALOREM) VALUES (10, 'SÃO JOÃO FOMENTO', "
                               "'N', 'N', 1, 1, 4)"));
    TfEntradaSimples *w = Abre(amb);
    w->edtCedente->setFocus(Qt::TabFocusReason);
    TypeWithDeadKeys(w->edtCedente, digitado);
    // Typing alone must open the combo's list; the F2 below is pressed while that list is still
    // open.
    QVERIFY(w->edtCedente->ListVisible());
    if (cedente == 0)
        amb.dialogs.expect(mtError, QStringLiteral("Selecione o Cedente."));
    F(w, Qt::Key_F2);
    VERIFY_DIALOGS(amb.dialogs);
    // F2 closes the list whatever was found. With a match, the found assignor is taken and its
    // rates are loaded; with none, focus stays in the combo.
    QVERIFY(!w->edtCedente->ListVisible());
    QCOMPARE(w->CodigoCedente, cedente);
    QCOMPARE(w->GroupBox3->isEnabled(), cedente != 0);
    if (cedente == 0) {
        QVERIFY(w->ChaveCedente().isNull());
        QCOMPARE(QApplication::focusWidget(), w->edtCedente);
        return;
    }
    QCOMPARE(w->ChaveCedente().toInt(), cedente);
    QCOMPARE(w->EdtPAdv->Value(), cedente == 8 ? 2.0 : 4.0);
    QCOMPARE(QApplication::focusWidget(), w->cbTipoTitulo);
}

// Two titles: 1000 over 45 days (net 955) and 3000 over 15 days (net 2955). Face 4000 and purchase
// 3910 give a differential of 90. The average term is weighted by face: (1000×45 + 3000×15)/4000 =
// 22,50.
void TestEntradaSimples::totaisDaProposta()
{
    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);
    TomaCedente(w, 7);
    Lista(w, Entrada.addDays(44), 1000, QStringLiteral("D")); // 45 days, net 955
    Lista(w, Entrada.addDays(14), 3000, QStringLiteral("C")); // 15 days, net 2955
    w->EdtSer->SetValue(2.5);

    // "Por Título" charges the service fee once per title.
    w->cbPorTitulo->click();
    // Ad valorem 1% of 4000 = 40. ISS 5% of 40 = 2. IOF 0,0041% per day: 1000×0,000041×45 +
    // 3000×0,000041×15 = 3,69. CPMF 0,38% of 4000 = 15,20. Service 2,50 × 2 titles = 5. Final net:
    // 3910 - 40 - 2 - 3,69 - 15,20 - 5 - 10 (operation) = 3834,11.
    QCOMPARE(Totais(w), (QStringList{"2", "22,50", "4.000,00", "3.910,00", "90,00", "3.834,11", "40,00", "2,00",
                                     "3,69", "15,20", "5,00"}));

    // Leaving a rate edit recomputes.
    w->EdtOperacao->setFocus();
    w->EdtOperacao->SetValue(0);
    w->EdtPAdv->setFocus();
    QCOMPARE(w->lbl_liquido_final->Caption(), QStringLiteral("3.844,11"));
}

// Each row changes one field of the middle title. Factor 2: 1000 - 1000×2/100/30×45 = 970. Float
// 6: 44 + 6 = 50 days, net 950. Value 2000: 2000 - 90 = 1910. Due date +59: 60 days, net 940.
// Entry +14: 30 + 1 = 31 days, net 969.
void TestEntradaSimples::menuMudaSoALinhaAtual_data()
{
    QTest::addColumn<QString>("acao");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QVariant>("novo");
    QTest::addColumn<int>("dias");
    QTest::addColumn<double>("liquido");

    // The second row: 1.000,00 due Entrada + 44, float 1, factor 3.
    QTest::newRow("taxa") << "MudarTaxa" << "Fator" << QVariant(2.0) << 45 << 970.0;
    QTest::newRow("float") << "MudarFloat" << "Comp" << QVariant(6.0) << 50 << 950.0;
    QTest::newRow("valor") << "MudarValor" << "Valor" << QVariant(2000.0) << 45 << 1910.0;
    QTest::newRow("vencimento") << "AlterarVencimento" << "Dt_Vencimento" << QVariant(Entrada.addDays(59)) << 60
                                << 940.0;
    QTest::newRow("entrada") << "MudarDataEntrada" << "DT_Entrada" << QVariant(Entrada.addDays(14)) << 31
                             << 969.0;
}

void TestEntradaSimples::menuMudaSoALinhaAtual()
{
    QFETCH(QString, acao);
    QFETCH(QString, campo);
    QFETCH(QVariant, novo);
    QFETCH(int, dias);
    QFETCH(double, liquido);

    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);
    TomaCedente(w, 7);
    for (int i = 0; i < 3; ++i)
        Lista(w, Entrada.addDays(44), 1000, QStringLiteral("D"));
    // The controls hold the new values; the entry date edit differs from
    // the rows' own date, which the term of a row is counted from.
    w->DTEntrada->SetDate(campo == QLatin1String("DT_Entrada") ? novo.toDate() : Entrada.addDays(-10));
    w->EdtFator->SetValue(campo == QLatin1String("Fator") ? novo.toDouble() : 3);
    w->EdtFloat->SetValue(campo == QLatin1String("Comp") ? novo.toDouble() : 1);
    // The controls not under test hold the old factor and float, a zero value and no due date, so
    // an action that took one of them would change a checked field.
    w->EdtValor->SetValue(campo == QLatin1String("Valor") ? novo.toDouble() : 0);
    w->DTVencimento->SetDate(campo == QLatin1String("Dt_Vencimento") ? novo.toDate() : QDate());

    // The middle row is made current; rows 0 and 2 must keep 45 days, 955 and factor 3.
    w->DS->setCurrentRow(1);
    w->findChild<QAction *>(acao)->trigger();
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(Campo(w, 1, qPrintable(campo)), novo);
    QCOMPARE(Campo(w, 1, "Dias").toInt(), dias);
    QCOMPARE(Campo(w, 1, "Liquido").toDouble(), liquido);
    for (int linha : {0, 2}) {
        QCOMPARE(Campo(w, linha, "Dias").toInt(), 45);
        QCOMPARE(Campo(w, linha, "Liquido").toDouble(), 955.0);
        QCOMPARE(Campo(w, linha, "Fator").toDouble(), 3.0);
    }
    // Face total: 3 × 1000, or 1000 + 2000 + 1000 when the value action ran.
    QCOMPARE(w->lbl_face->Caption(), campo == QLatin1String("Valor") ? QStringLiteral("4.000,00")
                                                                     : QStringLiteral("3.000,00"));
}

void TestEntradaSimples::excluirTitulos()
{
    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);
    TomaCedente(w, 7);
    Lista(w, Entrada.addDays(44), 1000, QStringLiteral("D"));
    Lista(w, Entrada.addDays(44), 2000, QStringLiteral("C"));
    Lista(w, Entrada.addDays(44), 4000, QStringLiteral("D"));

    // Removing the 2000 row leaves 1000 + 4000 = 5000.
    w->DS->setCurrentRow(1);
    w->ExcluirTitulo->trigger();
    QCOMPARE(w->CDS.RecordCount(), 2);
    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("5.000,00"));

    w->ExcluirTodos->trigger();
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("0,00"));
    QCOMPARE(w->lbl_qttitulos->Caption(), QStringLiteral("0"));
    // Removing every title keeps the assignor and its rates; only the list and the totals are
    // emptied.
    QCOMPARE(w->CodigoCedente, 7); // the assignor stays
    QCOMPARE(w->EdtPAdv->Value(), 1.0);

    // On an empty list the menu changes nothing and adds no row.
    for (QAction *a : {w->MudarTaxa, w->MudarValor, w->AlterarVencimento, w->ExcluirTitulo})
        a->trigger();
    QCOMPARE(w->CDS.RecordCount(), 0);
    VERIFY_DIALOGS(amb.dialogs);
}

void TestEntradaSimples::despesasDigitadasNaGrade()
{
    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);
    TomaCedente(w, 7);
    Lista(w, Entrada.addDays(44), 1000, QStringLiteral("C"));
    // The grid's column headers, in order, as the operator sees them.
    const QStringList titulos{"Entrada", "Vencimento", "Valor", "Liquido", "Tacob", "Dias", "Comp", "Cpf/Cnpj",
                              "Nome", "Tipo", "Fator 1", "Fator 2", "Desp.Ch", "Desp.Dp"};
    for (int c = 0; c < titulos.size(); ++c)
        QCOMPARE(w->DS->headerData(c, Qt::Horizontal).toString(), titulos[c]);

    // The bank expenses are typed in the grid; the value, dates, factor and
    // float only change through the menu, which recomputes the row.
    const QModelIndex despCh = w->DS->index(0, w->DS->columnOfField(QStringLiteral("DespCh")));
    // Only the bank expense columns take typed edits; setData must succeed and reach the list.
    QVERIFY(w->DS->flags(despCh) & Qt::ItemIsEditable);
    QVERIFY(w->DS->setData(despCh, 4.5));
    QCOMPARE(Campo(w, 0, "DespCh").toDouble(), 4.5);
    for (const char *campo : {"Valor", "Liquido", "Dias", "DT_Entrada", "Dt_Vencimento", "Fator", "Comp"})
        QVERIFY(!(w->DS->flags(w->DS->index(0, w->DS->columnOfField(QLatin1String(campo)))) & Qt::ItemIsEditable));
}

// The kinds of title are read again when the combo's list is opened, so a kind added meanwhile
// shows up without losing the current choice.
void TestEntradaSimples::tiposRelidosAoAbrirALista()
{
    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);
    TomaCedente(w, 7);
    // Three kinds are listed when the assignor is taken.
    QCOMPARE(w->Titulos.RecordCount(), 3);
    w->EscolheTipoTitulo(2);
    amb.db.exec(QStringLiteral("INSERT INTO TITULOS (CODIGO, DESCRICAO, TIPO) VALUES (4, 'BOLETO', 'B')"));
    // Opening and closing the list without choosing is what re-reads TITULOS: 3 kinds become 4,
    // and the choice stays on key 2.
    w->cbTipoTitulo->DropDown();
    w->cbTipoTitulo->CloseUp(false);
    QCOMPARE(w->Titulos.RecordCount(), 4);
    QCOMPARE(w->ChaveTipoTitulo().toInt(), 2);
    QCOMPARE(w->cbTipoTitulo->GetDisplayText(), QStringLiteral("DUPLICATA"));

    // A kind other than cheque or duplicata is listed with its own letter.
    w->EscolheTipoTitulo(4);
    PreencheTitulo(w, Entrada.addDays(30), 100);
    w->EscolheTipoTitulo(4);
    // Answers Ok to the inclusion question that IncluiTitulo asks.
    amb.dialogs.answer(mrOk);
    w->IncluiTitulo();
    // A kind other than cheque or duplicata is listed with the TIPO letter from its TITULOS row.
    QCOMPARE(Campo(w, 0, "Tipo").toString(), QStringLiteral("B"));
}

// Saves seven titles as one operation and checks every column written. The debtors are matched by
// document through different stored forms.
void TestEntradaSimples::salvarGravaUmaOperacao()
{
    Ambiente amb;
    // Debtors found by the document's digits in CGC, as the register stores
    // them (the fixture's JOSE), or in CPF or CGC whatever punctuation older
    // data holds there; one stored without a document must not be taken for
    // titles without one.
    amb.db.exec(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME, CPF) VALUES (2, 'CPF', '390.533.447-05')"));
    amb.db.exec(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (3, 'CGC', '11.222.333/0001-81')"));
    amb.db.exec(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME, CPF, CGC) VALUES (4, 'SEM', '', '')"));
    amb.db.exec("INSERT INTO SACADOS (CODIGO, NOME, CPF) VALUES (5, 'CPF SEM MASCARA', '11144477735')");
    amb.db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (6, 'OUTRA MASCARA', '100.007.919/89')");
    TfEntradaSimples *w = Abre(amb);
    TomaCedente(w, 7);
    // In VALOR_TITULO order, the titles are expected to match debtors 1, 3, none ('123456'), none
    // (empty), 2, 6 (other punctuation) and 5 (stored unpunctuated).
    Lista(w, QDate(2013, 4, 17), 1000.005, QStringLiteral("C"), QStringLiteral("529.982.247-25"));
    Lista(w, QDate(2013, 4, 17), 2000, QStringLiteral("D"), QStringLiteral("11.222.333/0001-81"));
    Lista(w, QDate(2013, 4, 17), 3000, QStringLiteral("P"), QStringLiteral("123456"));
    Lista(w, QDate(2013, 4, 17), 4000, QStringLiteral("D"));
    Lista(w, QDate(2013, 4, 17), 4500, QStringLiteral("D"), QStringLiteral("390.533.447-05"));
    Lista(w, QDate(2013, 4, 17), 5000, QStringLiteral("D"), QStringLiteral("100.007.919-89"));
    Lista(w, QDate(2013, 4, 17), 5500, QStringLiteral("D"), QStringLiteral("111.444.777-35"));

    // F5 saves with no box at all: the dialogs script expects nothing.
    F(w, Qt::Key_F5);
    VERIFY_DIALOGS(amb.dialogs);

    const QStringList colunas{"AREA", "NO_BORDERO", "TIP_TITULOS", "TIP_COBRANCA", "TIP_LOCALIZACAO",
                              "NO_ADITIVO", "SACADOS", "CODIGO_CEDENTE", "DATA_ENTRADA", "NUM_TITULO",
                              "DATA_VENCIMENTO", "VENCIMENTO_ORIGINAL", "VALOR_TITULO", "SALDO", "FATOR", "DIAS",
                              "LIQUIDO", "COMPENSACAO", "COMP", "COD_BANCO", "SUB_TIP_TITULO", "STATUS", "BAIXA"};
    QList<QVariantMap> rows;
    for (const QVariantList &valores : amb.db.rows(QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", "))
                                                   + QStringLiteral(" FROM MOVIMENTO_GERAL ORDER BY VALOR_TITULO"))) {
        QVariantMap r;
        for (int c = 0; c < colunas.size(); ++c)
            r.insert(colunas[c], valores.value(c));
        rows << r;
    }
    QCOMPARE(rows.size(), 7);
    // Debtor codes expected per row in value order; 0 where no debtor matched.
    const QList<int> sacados{1, 3, 0, 0, 2, 6, 5};
    const QStringList tipos{"C", "D", "P", "D", "D", "D", "D"};
    for (int i = 0; i < rows.size(); ++i) {
        const auto &r = rows[i];
        QCOMPARE(r.value("AREA").toString(), QStringLiteral("1"));
        QCOMPARE(r.value("NO_BORDERO").toString(), QStringLiteral("1"));
        QCOMPARE(r.value("TIP_COBRANCA").toString(), QStringLiteral("1"));
        QCOMPARE(r.value("NO_ADITIVO").toInt(), 1);
        QCOMPARE(r.value("CODIGO_CEDENTE").toInt(), 7);
        QCOMPARE(r.value("SACADOS").toInt(), sacados[i]);
        QCOMPARE(r.value("SUB_TIP_TITULO").toString(), tipos[i]);
        // TIP_TITULOS is the 1-based position of the letter in "CDP": C→1, D→2, P→3.
        QCOMPARE(r.value("TIP_TITULOS").toInt(), QStringLiteral("CDP").indexOf(tipos[i]) + 1);
        QCOMPARE(r.value("DATA_ENTRADA").toDate(), Entrada);
        QCOMPARE(r.value("DATA_VENCIMENTO").toDate(), QDate(2013, 4, 17));
        QCOMPARE(r.value("VENCIMENTO_ORIGINAL").toDate(), QDate(2013, 4, 17));
        // A new title's balance equals its face value.
        QCOMPARE(r.value("SALDO"), r.value("VALOR_TITULO"));
        QCOMPARE(r.value("DIAS").toInt(), 45);
        QCOMPARE(r.value("FATOR").toDouble(), 3.0);
        QCOMPARE(r.value("COMPENSACAO").toDouble(), 1.0);
        QCOMPARE(r.value("COMP").toDouble(), 1.0);
        // Lista sets no title number, so NUM_TITULO is saved empty.
        QCOMPARE(r.value("NUM_TITULO").toString(), QString());
        QCOMPARE(r.value("COD_BANCO").toString(), QString());
        QCOMPARE(r.value("STATUS").toString(), QStringLiteral("A"));
        QCOMPARE(r.value("BAIXA").toString(), QStringLiteral("N"));
    }
    // 1000,005 is stored as 1000,01. Its net, 1000,005 - 1000,005×0,045 = 955,004775, is stored as
    // 955,00.
    QCOMPARE(rows[0].value("VALOR_TITULO").toDouble(), 1000.01); // rounded to cents
    QCOMPARE(rows[0].value("LIQUIDO").toDouble(), 955.0); // 955,004775 rounded to cents

    // Saved: the list and the assignor go, the controls turn grey, the
    // groups stay enabled.
    QCOMPARE(w->Gravado, 1);
    QCOMPARE(w->NumeroAditivo, 1);
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(w->CodigoCedente, 0);
    QVERIFY(w->ChaveCedente().isNull());
    QCOMPARE(w->EdtPAdv->Value(), 0.0);
    QCOMPARE(w->lbl_cnpj->text(), QString());
    QCOMPARE(w->lbl_face->Caption(), QStringLiteral("0,00"));
    QCOMPARE(w->EdtValor->palette().color(QPalette::Base), Cinza);
    QVERIFY(w->GroupBox3->isEnabled());

    // The next operation of the assignor gets the next number.
    TomaCedente(w, 7);
    Lista(w, QDate(2013, 4, 17), 500, QStringLiteral("D"));
    w->BitBtn3->click();
    QCOMPARE(w->NumeroAditivo, 2);
    QCOMPARE(amb.db.value(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO_GERAL WHERE NO_ADITIVO = 2")).toInt(), 1);
}

// A check constraint refuses the 6000 title, so the whole save must fail: the 1000 title is not
// saved either, and the window keeps its list and its assignor.
void TestEntradaSimples::salvarComErroMantemTudo()
{
    Ambiente amb;
    amb.db.exec(QStringLiteral(
        "ALTER TABLE MOVIMENTO_GERAL ADD CONSTRAINT CK_TESTE_VALOR CHECK (VALOR_TITULO < 5000)"));
    TfEntradaSimples *w = Abre(amb);
    TomaCedente(w, 7);
    Lista(w, QDate(2013, 4, 17), 1000, QStringLiteral("D"));
    Lista(w, QDate(2013, 4, 17), 6000, QStringLiteral("D"));

    // Ok is the scripted answer to any box that asks; the last box must be the error that names
    // the constraint.
    amb.dialogs.answer(mrOk);
    QVERIFY(!w->SalvarProposta());
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(amb.dialogs.last().type, mtError);
    QVERIFY(amb.dialogs.last().text.contains(QStringLiteral("CK_TESTE_VALOR")));
    QCOMPARE(amb.db.value(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO_GERAL")).toInt(), 0);
    QCOMPARE(w->CDS.RecordCount(), 2);
    QCOMPARE(w->CodigoCedente, 7);
    QCOMPARE(w->Gravado, 0);
    QCOMPARE(w->NumeroAditivo, 0);
}

// Another desk saves the assignor's operation 1 at the same moment: this
// save repeats by itself as operation 2, with the rates it was computed with.
void TestEntradaSimples::mesmoMomentoNumerosSeguidos()
{
    // OutraEstacao saves operation 1 of assignor 7 while this save runs. This save must then store
    // itself as number 2 and say so in one information box.
    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);
    TomaCedente(w, 7);
    // Ticked before saving, so that POR_TITULO 'S' in OPERACOES shows the repeated save kept the
    // window's settings.
    w->cbPorTitulo->setChecked(true);
    Lista(w, QDate(2013, 4, 17), 1000, QStringLiteral("D"));
    amb.dialogs.expect(mtInformation, "Outra estação gravou ao mesmo tempo a operação nº 1 do cedente 7.\n"
                                      "Esta operação foi gravada com o número 2.");
    {
        // The other desk's scope ends before the dialogs are checked; viuEspera confirms that this
        // save ran into the other's save.
        OutraEstacao outra(amb.db, 7, 1);
        QVERIFY(w->SalvarProposta());
        QVERIFY(outra.viuEspera());
    }
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->NumeroAditivo, 2);
    // The other desk's row is the one with NUM_TITULO "OUTRA". This window's title has no number
    // and is stored under operation 2.
    QCOMPARE(amb.db.rows("SELECT NUM_TITULO, NO_ADITIVO FROM MOVIMENTO_GERAL ORDER BY NO_ADITIVO"),
             (QList<QVariantList>{{"OUTRA", 1}, {"", 2}}));
    QCOMPARE(amb.db.rows("SELECT ADVALOREM, ISS, IOF, IOF_AD, DESP_OPE, POR_TITULO FROM OPERACOES "
                         "WHERE CODIGO_CEDENTE = 7 AND NO_ADITIVO = 2"),
             (QList<QVariantList>{{1.0, 5.0, 0.0041, 0.38, 10.0, "S"}}));
}

// Rows: whether to save once first, how many titles to list afterwards, the answer to "Deseja
// salvar proposta?" (mrNone for no question), and the rows expected in MOVIMENTO_GERAL at the end.
void TestEntradaSimples::fechar_data()
{
    QTest::addColumn<bool>("salvaAntes");
    QTest::addColumn<int>("titulos");
    QTest::addColumn<int>("resposta"); // mrNone: no question
    QTest::addColumn<int>("gravados");

    QTest::newRow("lista vazia") << false << 0 << int(mrNone) << 0;
    QTest::newRow("cancelar") << false << 2 << int(mrCancel) << 0;
    QTest::newRow("ok salva") << false << 2 << int(mrOk) << 2;
    // Titles listed after an earlier save are still asked for.
    QTest::newRow("depois de salvar") << true << 1 << int(mrOk) << 2;
}

void TestEntradaSimples::fechar()
{
    QFETCH(bool, salvaAntes);
    QFETCH(int, titulos);
    QFETCH(int, resposta);
    QFETCH(int, gravados);

    Ambiente amb;
    TfEntradaSimples *w = Abre(amb);
    TomaCedente(w, 7);
    // The earlier save clears the assignor, so it is taken again before more titles are listed;
    // that row expects 1 + 1 = 2 saved.
    if (salvaAntes) {
        Lista(w, QDate(2013, 4, 17), 100, QStringLiteral("D"));
        QVERIFY(w->SalvarProposta());
        TomaCedente(w, 7);
    }
    for (int i = 0; i < titulos; ++i)
        Lista(w, QDate(2013, 4, 17), 1000, QStringLiteral("D"));

    // The window closes exactly once in every row, even when the answer is Cancel; Cancel then
    // leaves nothing saved.
    QSignalSpy fechada(w, &platform::Form::closed);
    if (resposta != mrNone)
        amb.dialogs.expect(mtConfirmation, QStringLiteral("Deseja salvar proposta?"), resposta);
    w->BitBtn8->click();
    VERIFY_DIALOGS(amb.dialogs);
    if (resposta != mrNone)
        QCOMPARE(amb.dialogs.last().buttons, mbOK | mbCancel);
    QCOMPARE(fechada.count(), 1);
    QCOMPARE(amb.db.value(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO_GERAL")).toInt(), gravados);
}

// The entry windows are laid out from the font in use (the desktop's, not
// the program's own): each fits a work area 1280 pixels wide with its
// totals and its "Fechar" in view, opens centred, and its grid's date
// columns show whole dates.
void TestEntradaSimples::janelasCabemNaAreaComAFonteEmUso_data()
{
    // Each window is checked at the font the tests start with and at 10 points.
    QTest::addColumn<QString>("janela");
    QTest::addColumn<int>("pontos"); // 0: the font the tests start with
    for (const char *janela : {"TfEntradaSimples", "TfPropostaSimples", "TfPropostaTitulos"}) {
        QTest::newRow(QByteArray(janela).append(" padrao").constData()) << QString(janela) << 0;
        QTest::newRow(QByteArray(janela).append(" 10").constData()) << QString(janela) << 10;
    }
}

void TestEntradaSimples::janelasCabemNaAreaComAFonteEmUso()
{
    QFETCH(QString, janela);
    QFETCH(int, pontos);
    const QFont original = QApplication::font();
    // The destructor puts the application font back even when a QVERIFY returns early, so later
    // rows start from the same font.
    struct Restaura {
        QFont f;
        ~Restaura() { QApplication::setFont(f); }
    } restaura{original};
    if (pontos > 0) {
        QFont f = original;
        f.setPointSize(pontos);
        QApplication::setFont(f);
    }
    Ambiente amb;
    // 1280 pixels is the work-area width each window must fit.
    amb.mdi->resize(1280, 900);
    // Only the assignors are registered here, because the window is opened by one of three
    // functions chosen below.
    CadastraCedentes(amb);
    platform::Form *w = nullptr;
    if (janela == "TfEntradaSimples")
        w = AbreEntradaSimples();
    else if (janela == "TfPropostaSimples")
        w = AbrePropostaSimples();
    else
        w = AbrePropostaTitulos();
    QMdiSubWindow *sub = w->subWindow();
    QVERIFY(sub);
    // The viewport's rectangle is the area the MDI sub-windows are placed in.
    const QRect area = amb.mdi->viewport()->rect();
    QVERIFY(area.contains(sub->geometry()));
    // A tolerance of 1 pixel allows for an odd difference in width when centring.
    QVERIFY(qAbs(sub->geometry().center().x() - area.center().x()) <= 1); // centred
    // Every button and total label lies inside the window as shown.
    for (QWidget *c : w->findChildren<QWidget *>()) {
        // Only push buttons and TExLabel totals that are visible in the window are checked.
        if (!c->isVisibleTo(w) || !(qobject_cast<QPushButton *>(c) || qobject_cast<TExLabel *>(c)))
            continue;
        // The child's rectangle in window coordinates, to compare with the window's own rectangle.
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        QVERIFY2(w->rect().contains(r), qPrintable(c->objectName()));
    }
    auto *grade = w->findChild<QTableView *>(QStringLiteral("DBGrid1"));
    QVERIFY(grade);
    // The width of a sample date in the grid's font; each date column must be wider than that plus
    // 4 pixels.
    const int data = grade->fontMetrics().horizontalAdvance(QStringLiteral("04/03/2013"));
    for (int c = 0; c < grade->model()->columnCount(); ++c) {
        const QString titulo = grade->model()->headerData(c, Qt::Horizontal).toString();
        if (titulo == "Entrada" || titulo == "Vencimento")
            QVERIFY2(grade->columnWidth(c) > data + 4, qPrintable(titulo));
    }
    // The window is closed before the destructor above restores the font.
    w->Close();
}

// The usual Qt Test entry point for these tests.
QTEST_MAIN(TestEntradaSimples)
#include "test_entrada_simples.moc"
