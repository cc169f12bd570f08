// One debtor per document in every window. A database of an older
// installation holds some documents in more than one debtor (with and
// without the mask's punctuation, or in CPF instead of CGC): the purchase
// entry and its save, the collection entry's save, the simple titles entry's
// list, the title editor and the debtor search all take the same debtor.

#include "cedente_acme.h"
#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "controls/ex_db_lookup.h"
#include "core/utils.h"
#include "entry/entrada_simples.h"
#include "entry/proposta_simples.h"
#include "entry/proposta_titulos.h"
#include "movements/edit_operacao.h"
#include "platform/data/gridmodel.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/mdi.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/scripted_dialogs.h"
#include "registers/bus_sac.h"
#include "testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using platform::ScriptedDialogs;

namespace {

// The documents typed, and the debtor each one is.
struct Documento {
    const char *digitos;
    int devedor;
    const char *nome;
};
const Documento Documentos[] = {
    // Stored as the digits twice and once masked (the lowest code), and in
    // CPF: the first stored as the digits.
    {"10000791989", 8, "A DIGITOS"},
    // Only masked, twice: the lowest code.
    {"52998224725", 4, "B PRIMEIRO"},
    // Only in CPF, masked and as the digits: the one stored as the digits.
    {"39053344705", 11, "C DIGITOS"},
};

void cadastra(TestDb &db)
{
    db.exec("INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
            "CODIGO_NATUREZA, FATOR, VLFLOAT, TIPOCALCULO) VALUES (7, 'ACME FOMENTO LTDA', '11222333000181', "
            "'N', 'N', 1, 1, 3, 1, '0')");
    db.exec("INSERT INTO BANCOS (CODIGO, NOME_BANCO, COD_BANCO) VALUES (1, 'ITAU', '341')");
    db.exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (10, 'SAO PAULO')");
    const struct {
        int codigo;
        const char *nome, *cgc, *cpf;
    } sacados[] = {
        {3, "A PONTUADO", "100.007.919-89", nullptr}, {9, "A DIGITOS DEPOIS", "10000791989", nullptr},
        {8, "A DIGITOS", "10000791989", nullptr},     {5, "A NO CPF", nullptr, "10000791989"},
        {6, "B SEGUNDO", "529982247-25", nullptr},    {4, "B PRIMEIRO", "529.982.247-25", nullptr},
        {2, "C PONTUADO", nullptr, "390.533.447-05"}, {11, "C DIGITOS", "", "39053344705"},
        {1, "SEM DOCUMENTO", nullptr, nullptr},
    };
    const auto texto = [](const char *t) { return t ? QStringLiteral("'%1'").arg(QLatin1String(t)) : QStringLiteral("NULL"); };
    for (const auto &s : sacados)
        db.exec(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME, CGC, CPF) VALUES (%1, '%2', %3, %4)")
                    .arg(s.codigo)
                    .arg(QLatin1String(s.nome), texto(s.cgc), texto(s.cpf)));
}

// The debtors of the titles stored, in the order of their values.
QList<int> devedoresSalvos(TestDb &db, const QString &condicao)
{
    QList<int> devedores;
    for (const QVariantList &linha :
         db.rows("SELECT SACADOS FROM MOVIMENTO_GERAL WHERE " + condicao + " ORDER BY VALOR_TITULO"))
        devedores << linha.value(0).toInt();
    return devedores;
}

QList<int> esperados()
{
    QList<int> devedores;
    for (const Documento &d : Documentos)
        devedores << d.devedor;
    return devedores;
}

} // namespace

class TestDevedorDocumento : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void mesmoDevedorEmTodaJanela();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<QMdiArea> m_mdi;
};

void TestDevedorDocumento::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    DefineDiretorioSistema(m_dir->path());
    m_db = std::make_unique<TestDb>();
    DefineConexao(m_db->connection());
    cadastra(*m_db);
    m_mdi = std::make_unique<QMdiArea>();
    m_mdi->resize(1400, 900);
    m_mdi->show();
    QApplication::setActiveWindow(m_mdi.get());
    platform::SetMdiArea(m_mdi.get());
}

void TestDevedorDocumento::cleanup()
{
    m_mdi->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::SetMdiArea(nullptr);
    m_mdi.reset();
    m_db.reset();
    m_dir.reset();
}

void TestDevedorDocumento::mesmoDevedorEmTodaJanela()
{
    TestDb &db = *m_db;
    ScriptedDialogs dialogs;
    const QDate entrada = QDate::currentDate();

    // The purchase entry: each document shows its debtor's name as it is
    // left, and the save (its look-up of the whole list) stores that debtor.
    TfPropostaSimples *compra = AbrePropostaSimples();
    compra->RecebeCedente(CedenteAcme());
    double valor = 100;
    for (const Documento &d : Documentos) {
        compra->RadioGroup1->SetItemIndex(1);
        compra->DTEntrada->SetDate(entrada);
        compra->EdtFator->SetValue(3);
        compra->DTVencimento->SetDate(entrada.addDays(30));
        compra->EdtValor->SetValue(valor);
        valor += 100;
        compra->edt_cpf_cnpj->SetText(d.digitos);
        compra->edt_cpf_cnpjExit();
        QCOMPARE(compra->edt_NomeSacado->text(), QString(d.nome));
        QVERIFY(compra->edt_NomeSacado->isReadOnly());
        dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
        compra->BitBtn9Click();
        VERIFY_DIALOGS(dialogs);
    }
    compra->SalvarProposta();
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(devedoresSalvos(db, "NO_ADITIVO = 1"), esperados());
    QCOMPARE(db.value("SELECT COUNT(*) FROM SACADOS").toInt(), 9); // no debtor registered again

    // The title editor: a title added to that operation, by its document.
    QPointer<T_frmEditOperacao> editor = new T_frmEditOperacao;
    editor->Chamador = QStringLiteral("Operacoes");
    editor->NoAditivo = 1;
    editor->CodigoCedente = 7;
    editor->NomeCedente = QStringLiteral("ACME FOMENTO LTDA");
    editor->DataEntrada = entrada;
    editor->MostrarCabecalho();
    platform::ShowChildWindow(editor);
    valor = 1000;
    for (const Documento &d : Documentos) {
        editor->RadioGroup1->SetItemIndex(1);
        editor->Edit4->setText(QStringLiteral("E%1").arg(valor));
        editor->EdtFloat->SetValue(1);
        editor->EdtFator->SetValue(3);
        editor->DTVencimento->SetDate(entrada.addDays(30));
        editor->EdtValor->SetValue(valor);
        valor += 100;
        editor->edt_cpf_cnpj->SetText(d.digitos);
        dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
        editor->edt_cpf_cnpjExit();
        VERIFY_DIALOGS(dialogs);
    }
    editor->_btnFecharClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!editor);
    QCOMPARE(devedoresSalvos(db, "NUM_TITULO STARTING WITH 'E'"), esperados());

    // The collection entry: its save takes the debtor of each document.
    TfEntradaSimples *cobranca = AbreEntradaSimples();
    cobranca->EscolheCedente(7);
    cobranca->edtCedente->setFocus();
    QTest::keyClick(cobranca->edtCedente, Qt::Key_F2);
    valor = 5000;
    for (const Documento &d : Documentos) {
        cobranca->EdtFator->SetValue(3);
        cobranca->EdtFloat->SetValue(1);
        cobranca->EscolheTipoTitulo(2);
        cobranca->DTEntrada->SetDate(entrada);
        cobranca->DTVencimento->SetDate(entrada.addDays(30));
        cobranca->EdtValor->SetValue(valor);
        valor += 100;
        cobranca->edt_cpf_cnpj->SetText(d.digitos);
        dialogs.expect(mtConfirmation, "Deseja incluir o Título na Proposta?", mrOk);
        cobranca->edt_cpf_cnpjExit();
        VERIFY_DIALOGS(dialogs);
    }
    QCOMPARE(cobranca->CDS.RecordCount(), 3);
    cobranca->SalvarProposta();
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(devedoresSalvos(db, "VALOR_TITULO >= 5000"), esperados());

    // The simple titles entry offers one debtor per document: that one.
    TfPropostaTitulos *titulos = AbrePropostaTitulos();
    QStringList oferecidos;
    for (int i = 0; i < titulos->DBLSacados->count(); ++i)
        oferecidos << titulos->DBLSacados->itemText(i);
    QCOMPARE(oferecidos, (QStringList{"A DIGITOS", "B PRIMEIRO", "C DIGITOS", "SEM DOCUMENTO"}));
    valor = 9000;
    for (const Documento &d : Documentos) {
        TfPropostaTitulos::DefineChaveLookup(titulos->DBLBancos, QStringLiteral("341"));
        TfPropostaTitulos::DefineChaveLookup(titulos->DBLCedentes, 7);
        titulos->DBLSacados->setCurrentIndex(titulos->DBLSacados->findText(d.nome));
        TfPropostaTitulos::DefineChaveLookup(titulos->DBLPracas, 10);
        titulos->DtEntrada->SetDate(entrada);
        titulos->DtVencimento->SetDate(entrada.addDays(30));
        titulos->EdtTitulo->setText(QStringLiteral("T%1").arg(valor));
        titulos->EdtValor->SetValue(valor);
        valor += 100;
        dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
        titulos->btnGravar->click();
        VERIFY_DIALOGS(dialogs);
    }
    dialogs.expect(mtConfirmation, "Deseja salvar títulos?", mrYes);
    titulos->BitBtn3->click();
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(devedoresSalvos(db, "NUM_TITULO STARTING WITH 'T'"), esperados());

    // The debtor search by document lists that debtor alone.
    auto *busca = platform::OpenChildWindow<TBus_Sac>();
    const int nome = busca->GridModel->columnOfField("NOME");
    for (const Documento &d : Documentos) {
        busca->edt_cpf_cnpj->RemoveMask();
        busca->edt_cpf_cnpj->SetText(d.digitos);
        busca->BtB2->click();
        QCOMPARE(busca->GridModel->rowCount(), 1);
        QCOMPARE(busca->GridModel->index(0, nome).data().toString(), QString(d.nome));
    }
    VERIFY_DIALOGS(dialogs);
}

QTEST_MAIN(TestDevedorDocumento)
#include "test_devedor_documento.moc"
