// The title editor driven as a user drives it: typing a title and leaving
// the document edit, altering, deleting, discarding, and the database after
// "Fechar".

#include "held_desk.h"
#include "janela.h"
#include "testdb.h"

#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "core/referencias.h"
#include "core/utils.h"
#include "movements/edit_operacao.h"
#include "movements/titulo_atual.h"
#include "platform/data/dberror.h"
#include "platform/data/gridmodel.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/format.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/mdi.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/scripted_dialogs.h"

#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using platform::ScriptedDialogs;

namespace {

const QString CpfJose = QStringLiteral("52998224725");
const QString CnpjMaria = QStringLiteral("11222333000181");
const QString CpfSemCadastro = QStringLiteral("12345678909");
// Monday 4 March 2013.
const QDate Entrada(2013, 3, 4);

// Two assignors, three debtors and four titles in three operations, on a
// fresh database made the process connection, with a settings file of its
// own in which the term is the plain count of days.
class Base {
public:
    Base()
    {
        DefineDiretorioSistema(dir.path());
        GravaParametro(QStringLiteral("D0_Compensacao"), QStringLiteral("S"));
        DefineConexao(db.connection());
        for (const auto &[codigo, nome] : {std::pair{1, "ALFA COMERCIO LTDA"}, std::pair{2, "BETA INDUSTRIA S/A"}})
            db.exec(QStringLiteral("INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, "
                                   "LIMITE_OPERACIONAL, CODIGO_NATUREZA) VALUES (%1, '%2', 'N', 'N', 0, 1)")
                        .arg(codigo)
                        .arg(QString::fromLatin1(nome)));
        db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (1, 'JOSE DA SILVA', '" + CpfJose + "')");
        db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (2, 'MARIA SOUZA', '" + CnpjMaria + "')");
        titulo(1, 1, Entrada, QDate(2013, 3, 8), 1000, "A1");
        titulo(1, 1, Entrada, QDate(2013, 4, 3), 500, "A2", 2);
        titulo(1, 2, Entrada.addDays(1), QDate(2013, 4, 5), 700, "B1");
        titulo(2, 1, Entrada, QDate(2013, 3, 20), 900, "C1");

        mdi = std::make_unique<QMdiArea>();
        mdi->resize(1200, 800);
        mdi->show();
        QApplication::setActiveWindow(mdi.get());
        platform::SetMdiArea(mdi.get());
    }
    ~Base()
    {
        platform::SetMdiArea(nullptr);
        mdi.reset();
        DefineConexao(QSqlDatabase());
        DefineDiretorioSistema(QString());
    }

    // A title as a saved purchase stores it (balance = value). Returns SEQUENCIAL.
    int titulo(int cedente, int aditivo, const QDate &entrada, const QDate &vencimento, double valor,
               const QString &numero, int sacado = 1)
    {
        db.exec(QStringLiteral("INSERT INTO MOVIMENTO_GERAL (AREA, NO_BORDERO, NO_ADITIVO, TIP_TITULOS, "
                               "TIP_COBRANCA, TIP_LOCALIZACAO, SACADOS, CODIGO_CEDENTE, DATA_ENTRADA, NUM_TITULO, "
                               "DATA_VENCIMENTO, VENCIMENTO_ORIGINAL, VALOR_TITULO, SALDO, FATOR, DIAS, LIQUIDO, "
                               "COMPENSACAO, SUB_TIP_TITULO, STATUS, BAIXA) VALUES ('1', '1', %1, 2, '1', '1', "
                               "%2, %3, '%4', '%5', '%6', '%6', %7, %7, 3, 10, %7, 0, 'D', 'A', 'N')")
                    .arg(aditivo)
                    .arg(sacado)
                    .arg(cedente)
                    .arg(DataSQL(entrada), numero, DataSQL(vencimento))
                    .arg(ValorSQL(valor)));
        return db.value("SELECT MAX(SEQUENCIAL) FROM MOVIMENTO_GERAL").toInt();
    }

    // The stored title of a number, column by column.
    QVariantMap linha(const QString &numero) const
    {
        QVariantMap out;
        QSqlQuery q(db.connection());
        q.exec("SELECT * FROM MOVIMENTO_GERAL WHERE NUM_TITULO = '" + numero + "'");
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out.insert(q.record().fieldName(i), q.value(i));
        return out;
    }
    int contagem() const { return db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(); }

    // The editor as the operations list opens it, shown and active.
    T_frmEditOperacao *abre(int aditivo = 1, int cedente = 1, const QDate &entrada = Entrada)
    {
        auto *w = new T_frmEditOperacao;
        w->Chamador = QStringLiteral("Operacoes");
        w->NoAditivo = aditivo;
        w->CodigoCedente = cedente;
        w->NomeCedente = QStringLiteral("ALFA COMERCIO LTDA");
        w->DataEntrada = entrada;
        w->MostrarCabecalho();
        platform::ShowChildWindow(w);
        QApplication::setActiveWindow(mdi.get());
        return w;
    }

    QTemporaryDir dir;
    TestDb db;
    std::unique_ptr<QMdiArea> mdi;
};

// A title as the user types it.
struct Titulo {
    QString comp, banco, agencia, conta, numero;
    QString flutuacao = "1";
    QString fator = "3";
    QDate vencimento = QDate(2013, 4, 3);
    QString valor = "1000";
    QString documento = CpfJose;
};

void digitaData(TDateEdit *edit, const QDate &date)
{
    edit->setFocus(Qt::MouseFocusReason);
    edit->SetDate(QDate());
    edit->setCursorPosition(0);
    if (!date.isNull())
        QTest::keyClicks(edit, date.toString(QStringLiteral("ddMMyyyy")));
}

// Types the title field by field in the typing order, ending in the
// document edit (the cheque fields only while they are enabled).
void preenche(T_frmEditOperacao *w, const Titulo &t)
{
    const QList<std::pair<QLineEdit *, QString>> campos = {
        {w->Edit5, t.comp}, {w->Edit1, t.banco}, {w->Edit2, t.agencia}, {w->Edit3, t.conta}, {w->Edit4, t.numero},
        {w->EdtFloat, t.flutuacao}, {w->EdtFator, t.fator}};
    for (const auto &[edit, texto] : campos)
        if (edit->isEnabled())
            digita(edit, texto);
    digitaData(w->DTVencimento, t.vencimento);
    digita(w->EdtValor, t.valor);
    digita(w->edt_cpf_cnpj, t.documento);
}

// "Fechar", and the window is gone.
void fecha(QPointer<T_frmEditOperacao> &w)
{
    clica(w->_btnFechar);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
}

// Leaves the document edit with Tab, which adds the title.
void sai(T_frmEditOperacao *w)
{
    QTest::keyClick(w->edt_cpf_cnpj, Qt::Key_Tab);
}

// The number of each title of the editor's list, in its order.
QStringList numeros(T_frmEditOperacao *w)
{
    QStringList out;
    const int coluna = w->CDS->FieldByName("NUM_TITULO")->Index();
    for (int row = 0; row < w->CDS->viewRowCount(); ++row)
        out << w->CDS->viewValue(row, coluna).toString();
    return out;
}

QPoint centroDe(T_frmEditOperacao *w, const QString &numero)
{
    const int row = int(numeros(w).indexOf(numero));
    return w->DBGrid1->visualRect(w->GridModel->index(row, 0)).center();
}

// A click on the title's line in the list.
void seleciona(T_frmEditOperacao *w, const QString &numero)
{
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, centroDe(w, numero));
    QCOMPARE(w->CDS->FieldByName("NUM_TITULO")->AsString(), numero);
}

void duploClique(T_frmEditOperacao *w, const QString &numero)
{
    seleciona(w, numero);
    QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, centroDe(w, numero));
}

// The refusal as closing shows it, with the question whether to close
// anyway (answered No here: the window stays with every change pending).
QString recusaAoFechar(const QString &recusa)
{
    return recusa + QStringLiteral("\n\nFechar a janela mesmo assim? As alterações não gravadas serão perdidas.");
}

QDate dataDe(const QVariant &v)
{
    return v.isNull() ? QDate() : v.toDateTime().date();
}

} // namespace

class TestEditOperacao : public QObject {
    Q_OBJECT
private slots:
    void carregaTitulos_data();
    void carregaTitulos();
    void incluiCheque();
    void incluiDuplicata();
    void emitenteGravadoComPontuacao();
    void tituloRecusado_data();
    void tituloRecusado();
    void naoConfirmado();
    void floatOpcional();
    void sempreSePodeSair_data();
    void sempreSePodeSair();
    void campoCheioPassaAdiante();
    void alteracao();
    void cancelarAlteracao();
    void alteracaoComVencimentoAntesDaEntrada();
    void tituloSemSacado_data();
    void tituloSemSacado();
    void correcaoMudaSoOQueToca_data();
    void correcaoMudaSoOQueToca();
    void valorAbaixoDoPagoRecusado_data();
    void valorAbaixoDoPagoRecusado();
    void excluir();
    void cancelarTudo();
    void cancelarTudoDuranteAlteracao();
    void gravacaoRecusadaNaoGravaNada();
    void tituloMovidoPorOutraEstacao_data();
    void tituloMovidoPorOutraEstacao();
    void conflitoComOutraTransacao();
    void outraMesaSeguraOTitulo_data();
    void outraMesaSeguraOTitulo();
};

void TestEditOperacao::carregaTitulos_data()
{
    QTest::addColumn<int>("aditivo");
    QTest::addColumn<int>("cedente");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QStringList>("titulos");

    QTest::newRow("operacao") << 1 << 1
                              << "  AND M.DATA_ENTRADA ='03/04/2013'  AND M.CODIGO_CEDENTE ='1'  AND M.NO_ADITIVO ='1'"
                              << QStringList{"A1", "A2"};
    QTest::newRow("sem operacao: todo o cedente") << 0 << 1 << "  AND M.CODIGO_CEDENTE ='1'"
                                                  << QStringList{"A1", "A2", "B1"};
}

void TestEditOperacao::carregaTitulos()
{
    QFETCH(int, aditivo);
    QFETCH(int, cedente);
    QFETCH(QString, filtro);
    QFETCH(QStringList, titulos);

    Base b;
    ScriptedDialogs dialogs;
    T_frmEditOperacao *w = b.abre(aditivo, cedente);

    QVERIFY(w->CDS->CommandText().endsWith(" FROM MOVIMENTO_GERAL M WHERE 1 = 1" + filtro));
    QVERIFY(w->CDS->CommandText().startsWith(" SELECT  M.DATA_ENTRADA, M.NO_BORDERO, M.NO_ADITIVO,"));
    QStringList lidos = numeros(w);
    lidos.sort();
    QCOMPARE(lidos, titulos);
    QCOMPARE(w->lblCedente->text(), QString("ALFA COMERCIO LTDA"));
    QCOMPARE(w->lblDataOperacao->text(), QString("04/03/2013"));
    QCOMPARE(w->lblOperacao->text(), QString::number(aditivo));
    QCOMPARE(w->DTEntrada->Date(), Entrada);
    QVERIFY(!w->DTEntrada->isEnabled());
    QCOMPARE(w->GridModel->headerData(2, Qt::Horizontal).toString(), QString("Valor"));
    QCOMPARE(w->GridModel->index(0, 2).data().toString(), QString("1.000,00"));
    QVERIFY(w->_btnExcluir->isEnabled() && w->_btnFechar->isEnabled());
    QVERIFY(!w->_btnAltera->isEnabled() && !w->_btnCancelar->isEnabled());
    QCOMPARE(w->focusWidget(), w->Edit5);
    VERIFY_DIALOGS(dialogs);
}

void TestEditOperacao::incluiCheque()
{
    Base b;
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    Titulo t;
    t.comp = "018";
    t.banco = "341";
    t.agencia = "0123";
    t.conta = "45678-9";
    t.numero = "CH1";
    preenche(w, t);
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    sai(w);
    VERIFY_DIALOGS(dialogs);

    // In the list, pending; the edits emptied for the next title, the
    // calculator edits and the operation's entry date kept.
    QCOMPARE(numeros(w).size(), 3);
    QCOMPARE(w->CDS->ChangeCount(), 1);
    QCOMPARE(b.contagem(), 4);
    QVERIFY(w->Edit4->text().isEmpty() && w->edt_cpf_cnpj->Text().isEmpty() && w->edt_NomeSacado->text().isEmpty());
    QVERIFY(w->DTVencimento->Date().isNull());
    QCOMPARE(w->DTEntrada->Date(), Entrada);
    QCOMPARE(w->EdtValor->Value(), 1000.0);

    // A second title goes in the same way (the entry date is still there).
    Titulo t2;
    t2.numero = "CH2";
    t2.valor = "250,5";
    t2.documento = CnpjMaria;
    preenche(w, t2);
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    sai(w);
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(w->CDS->ChangeCount(), 2);

    fecha(w);
    QCOMPARE(b.contagem(), 6);
    const QVariantMap r = b.linha("CH1");
    // 30 days to the due date and one float day; compound interest at 3 %.
    const QVariantMap esperado{
        {"AREA", "1"}, {"NO_BORDERO", "1"}, {"TIP_COBRANCA", "1"}, {"TIP_LOCALIZACAO", "1"}, {"TIP_TITULOS", 1},
        {"NO_ADITIVO", 1}, {"SACADOS", 1}, {"CODIGO_CEDENTE", 1}, {"FATOR", 3.0}, {"COMPENSACAO", 1.0},
        {"VALOR_TITULO", 1000.0}, {"SALDO", 1000.0}, {"DIAS", 31}, {"LIQUIDO", 968.97}, {"COMP", 18.0},
        {"COD_BANCO", "341"}, {"COD_AGENCIA", "0123"}, {"CONTA", "45678-9"}, {"BAIXA", "N"}, {"STATUS", "A"},
        {"SUB_TIP_TITULO", "C"}};
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
        QCOMPARE(r.value(it.key()), it.value());
    QCOMPARE(dataDe(r["DATA_ENTRADA"]), Entrada);
    QCOMPARE(dataDe(r["DATA_VENCIMENTO"]), QDate(2013, 4, 3));
    QCOMPARE(dataDe(r["VENCIMENTO_ORIGINAL"]), QDate(2013, 4, 3));
    QVERIFY(r["NOSSO_NUMERO"].toInt() > 0);
    const QVariantMap r2 = b.linha("CH2");
    QCOMPARE(r2["SACADOS"].toInt(), 2);
    QCOMPARE(r2["SALDO"].toDouble(), 250.5);
}

void TestEditOperacao::incluiDuplicata()
{
    Base b;
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    clica(w->RadioGroup1->Button(1));
    for (QLineEdit *e : {w->Edit5, w->Edit1, w->Edit2, w->Edit3})
        QVERIFY(!e->isEnabled());
    QCOMPARE(w->focusWidget(), w->Edit4);
    // "Cheque" gives the fields back.
    clica(w->RadioGroup1->Button(0));
    QVERIFY(w->Edit1->isEnabled());
    QCOMPARE(w->focusWidget(), w->Edit5);
    clica(w->RadioGroup1->Button(1));

    Titulo t;
    t.numero = "DP1";
    preenche(w, t);
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    sai(w);
    fecha(w);
    const QVariantMap r = b.linha("DP1");
    QCOMPARE(r["TIP_TITULOS"].toInt(), 2);
    QCOMPARE(r["SUB_TIP_TITULO"].toString(), QString("D"));
    VERIFY_DIALOGS(dialogs);
}

// A debtor an older installation stored with its document masked is the
// debtor of the digits typed, when a title is added and when one is altered.
void TestEditOperacao::emitenteGravadoComPontuacao()
{
    Base b;
    b.db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (3, 'ANTIGO PONTUADO', '100.007.919-89')");
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    clica(w->RadioGroup1->Button(1));
    Titulo t;
    t.numero = "DP1";
    t.documento = "10000791989";
    preenche(w, t);
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    sai(w);
    VERIFY_DIALOGS(dialogs);

    duploClique(w, "A2");
    digita(w->edt_cpf_cnpj, "10000791989");
    clica(w->_btnAltera);
    VERIFY_DIALOGS(dialogs);
    fecha(w);
    QCOMPARE(b.linha("DP1")["SACADOS"].toInt(), 3);
    QCOMPARE(b.linha("A2")["SACADOS"].toInt(), 3);
}

void TestEditOperacao::tituloRecusado_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<QString>("foco");

    QTest::newRow("float vazio") << "flutuacao" << "" << QStringList{"Float não pode ser vazio."} << "EdtFloat";
    QTest::newRow("fator zero") << "fator" << "0" << QStringList{"Fator não pode ser vazio."} << "EdtFator";
    QTest::newRow("valor vazio") << "valor" << "" << QStringList{"Valor não pode ser vazio."} << "EdtValor";
    QTest::newRow("vencimento vazio") << "vencimento" << "" << QStringList{"Data de Vencimento não pode ser vazio."}
                                      << "DTVencimento";
    QTest::newRow("vencimento antes da entrada")
        << "vencimento" << "03032013" << QStringList{"Data de Vencimento não pode ser meno que a data da entrada."}
        << "DTVencimento";
    QTest::newRow("sacado sem cadastro") << "documento" << CpfSemCadastro << QStringList{"Sacado não encontrado"}
                                         << "edt_cpf_cnpj";
    QTest::newRow("cpf invalido so avisa") << "documento" << "12345678900"
                                           << QStringList{"CPF Inválido!", "Sacado não encontrado"} << "edt_cpf_cnpj";
    QTest::newRow("cnpj invalido so avisa") << "documento" << "11222333000180"
                                            << QStringList{"CNPJ Inválido!", "Sacado não encontrado"}
                                            << "edt_cpf_cnpj";
}

void TestEditOperacao::tituloRecusado()
{
    QFETCH(QString, campo);
    QFETCH(QString, texto);
    QFETCH(QStringList, mensagens);
    QFETCH(QString, foco);

    Base b;
    ScriptedDialogs dialogs;
    T_frmEditOperacao *w = b.abre();
    Titulo t;
    t.numero = "X1";
    if (campo == "flutuacao")
        t.flutuacao = texto;
    else if (campo == "fator")
        t.fator = texto;
    else if (campo == "valor")
        t.valor = texto;
    else if (campo == "vencimento")
        t.vencimento = texto.isEmpty() ? QDate() : QDate::fromString(texto, "ddMMyyyy");
    else
        t.documento = texto;
    preenche(w, t);
    for (int i = 0; i < mensagens.size(); ++i)
        dialogs.answer(mrOk);
    sai(w);

    QCOMPARE(dialogs.texts(), mensagens);
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(QApplication::focusWidget()->objectName(), foco);
    QCOMPARE(w->CDS->ChangeCount(), 0);
    QCOMPARE(numeros(w).size(), 2);
    if (foco == "edt_cpf_cnpj")
        QCOMPARE(dialogs.last().type, mtInformation);
    else
        QCOMPARE(dialogs.last().type, mtError);
}

void TestEditOperacao::naoConfirmado()
{
    Base b;
    ScriptedDialogs dialogs;
    T_frmEditOperacao *w = b.abre();
    Titulo t;
    t.numero = "N1";
    preenche(w, t);
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrNo);
    sai(w);
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(w->CDS->ChangeCount(), 0);
    // The debtor found is shown; nothing typed is lost.
    QCOMPARE(w->edt_NomeSacado->text(), QString("JOSE DA SILVA"));
    QCOMPARE(w->Edit4->text(), QString("N1"));
}

void TestEditOperacao::floatOpcional()
{
    Base b;
    GravaParametro(QStringLiteral("Proposta_Float"), QStringLiteral("S"));
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    Titulo t;
    t.numero = "F0";
    t.flutuacao = "0";
    preenche(w, t);
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    sai(w);
    VERIFY_DIALOGS(dialogs);
    fecha(w);
    QCOMPARE(b.linha("F0")["DIAS"].toInt(), 30);
    QCOMPARE(b.linha("F0")["LIQUIDO"].toDouble(), 970.0);
}

void TestEditOperacao::sempreSePodeSair_data()
{
    QTest::addColumn<QString>("documento");
    QTest::newRow("sacado sem cadastro") << CpfSemCadastro;
    QTest::newRow("sem documento") << QString();
}

// A debtor that is not found keeps the focus in the document edit for
// typing, but never stops the kind of title, "Cancelar Tudo" or "Fechar".
void TestEditOperacao::sempreSePodeSair()
{
    QFETCH(QString, documento);

    Base b;
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    seleciona(w, "A2");
    dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
    clica(w->_btnExcluir);
    Titulo t;
    t.numero = "S1";
    t.documento = documento;
    preenche(w, t);
    dialogs.expect(mtInformation, "Sacado não encontrado");
    sai(w);
    QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
    // Another edit, by the mouse: still refused.
    dialogs.expect(mtInformation, "Sacado não encontrado");
    clica(w->EdtValor);
    QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
    VERIFY_DIALOGS(dialogs);

    // The kind of title is chosen, and takes the focus where it puts it.
    QRadioButton *duplicata = w->RadioGroup1->Button(1);
    clica(duplicata);
    QCOMPARE(w->RadioGroup1->ItemIndex(), 1);
    QVERIFY(!w->Edit5->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w->Edit4);

    // "Cancelar Tudo" from the document edit discards the deletion.
    clica(w->edt_cpf_cnpj);
    QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
    clica(w->_btnCancelarTudo);
    QVERIFY(w);
    QCOMPARE(w->CDS->ChangeCount(), 0);
    QCOMPARE(numeros(w).size(), 2);
    VERIFY_DIALOGS(dialogs);

    // "Fechar" from the document edit writes what is pending and closes;
    // the title typed there was never added.
    seleciona(w, "A2");
    dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
    clica(w->_btnExcluir);
    clica(w->edt_cpf_cnpj);
    QCOMPARE(QApplication::focusWidget(), w->edt_cpf_cnpj);
    fecha(w);
    VERIFY_DIALOGS(dialogs);
    QVERIFY(b.linha("A2").isEmpty());
    QVERIFY(b.linha("S1").isEmpty());
    QCOMPARE(b.contagem(), 3);
}

void TestEditOperacao::campoCheioPassaAdiante()
{
    Base b;
    ScriptedDialogs dialogs;
    T_frmEditOperacao *w = b.abre();
    w->Edit5->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(w->Edit5, "01");
    QCOMPARE(QApplication::focusWidget(), w->Edit5);
    QTest::keyClicks(w->Edit5, "8");
    QCOMPARE(QApplication::focusWidget(), w->Edit1);
    QTest::keyClicks(w->Edit1, "341");
    QCOMPARE(QApplication::focusWidget(), w->Edit2);
    QTest::keyClicks(w->Edit2, "0123");
    QCOMPARE(QApplication::focusWidget(), w->Edit3);
    QTest::keyClicks(w->Edit3, "1234567890");
    QCOMPARE(QApplication::focusWidget(), w->Edit4);
    QTest::keyClicks(w->Edit4, "9999999999");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->EdtFloat));
    VERIFY_DIALOGS(dialogs);
}

void TestEditOperacao::alteracao()
{
    Base b;
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    duploClique(w, "A2");

    // The title in the edits, the list locked until "Alterar" or "Cancelar".
    QVERIFY(w->EmAlteracao());
    QVERIFY(!w->DBGrid1->isEnabled() && !w->_btnExcluir->isEnabled() && !w->_btnFechar->isEnabled());
    QVERIFY(w->_btnAltera->isEnabled() && w->_btnCancelar->isEnabled());
    QCOMPARE(w->EdtValor->Value(), 500.0);
    QCOMPARE(w->EdtFator->Value(), 3.0);
    QCOMPARE(w->DTVencimento->Date(), QDate(2013, 4, 3));
    QCOMPARE(w->Edit4->text(), QString("A2"));
    QCOMPARE(w->edt_cpf_cnpj->Text(), CnpjMaria);
    QCOMPARE(w->edt_NomeSacado->text(), QString("MARIA SOUZA"));

    // Leaving the document edit adds nothing while altering.
    digita(w->EdtValor, "600");
    digitaData(w->DTVencimento, QDate(2013, 4, 13));
    digita(w->edt_cpf_cnpj, CpfJose);
    sai(w);
    QCOMPARE(dialogs.count(), 0);
    clica(w->_btnAltera);
    VERIFY_DIALOGS(dialogs);
    QVERIFY(!w->EmAlteracao());
    QVERIFY(w->DBGrid1->isEnabled() && w->_btnFechar->isEnabled());
    QVERIFY(w->Edit4->text().isEmpty());
    QCOMPARE(numeros(w).size(), 2);
    QCOMPARE(b.linha("A2")["VALOR_TITULO"].toDouble(), 500.0); // still pending

    fecha(w);
    const QVariantMap r = b.linha("A2");
    QCOMPARE(r["VALOR_TITULO"].toDouble(), 600.0);
    QCOMPARE(r["SALDO"].toDouble(), 600.0); // nothing paid yet: the balance follows
    QCOMPARE(r["SACADOS"].toInt(), 1);
    QCOMPARE(dataDe(r["DATA_VENCIMENTO"]), QDate(2013, 4, 13));
    QCOMPARE(dataDe(r["VENCIMENTO_ORIGINAL"]), QDate(2013, 4, 3));
    QCOMPARE(r["DIAS"].toInt(), 40);
    QCOMPARE(r["SUB_TIP_TITULO"].toString(), QString("D"));
    QCOMPARE(b.linha("A1")["VALOR_TITULO"].toDouble(), 1000.0);
}

void TestEditOperacao::cancelarAlteracao()
{
    Base b;
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    // An unregistered debtor or an empty due date is not written.
    b.db.exec("UPDATE MOVIMENTO_GERAL SET SALDO = 200 WHERE NUM_TITULO = 'A1'");
    w->CarregarTitulos();
    duploClique(w, "A1");
    digita(w->edt_cpf_cnpj, CpfSemCadastro);
    dialogs.expect(mtInformation, "Sacado não encontrado");
    clica(w->_btnAltera);
    QVERIFY(w->EmAlteracao());
    digita(w->edt_cpf_cnpj, CpfJose);
    digitaData(w->DTVencimento, QDate());
    dialogs.expect(mtError, "Data de Vencimento não pode ser vazio.");
    clica(w->_btnAltera);
    QVERIFY(w->EmAlteracao());
    VERIFY_DIALOGS(dialogs);

    clica(w->_btnCancelar);
    QVERIFY(!w->EmAlteracao());
    QVERIFY(w->DBGrid1->isEnabled() && w->_btnExcluir->isEnabled());
    QVERIFY(w->Edit4->text().isEmpty());
    QCOMPARE(w->CDS->ChangeCount(), 0);

    duploClique(w, "A1");
    digita(w->EdtValor, "1500");
    clica(w->_btnAltera);
    fecha(w);
    QCOMPARE(b.linha("A1")["VALOR_TITULO"].toDouble(), 1500.0);
    QCOMPARE(b.linha("A1")["SALDO"].toDouble(), 700.0); // 800,00 paid stay paid
    VERIFY_DIALOGS(dialogs);
}

// A due date before the entry date is refused by "Alterar" as it is when a
// title is added, and nothing is written.
void TestEditOperacao::alteracaoComVencimentoAntesDaEntrada()
{
    Base b;
    const QVariantMap antes = b.linha("A2");
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    duploClique(w, "A2");
    digitaData(w->DTVencimento, Entrada.addDays(-1));
    dialogs.expect(mtError, "Data de Vencimento não pode ser meno que a data da entrada.");
    clica(w->_btnAltera);
    VERIFY_DIALOGS(dialogs);
    QVERIFY(w->EmAlteracao());
    QCOMPARE(QApplication::focusWidget(), w->DTVencimento);
    QCOMPARE(w->CDS->ChangeCount(), 0);

    clica(w->_btnCancelar);
    fecha(w);
    QCOMPARE(b.linha("A2"), antes);
    VERIFY_DIALOGS(dialogs);
}

void TestEditOperacao::tituloSemSacado_data()
{
    QTest::addColumn<int>("antes");         // SACADOS stored before
    QTest::addColumn<QString>("documento"); // typed after the double click
    QTest::addColumn<int>("sacado");        // SACADOS stored after
    QTest::newRow("corrigido sem sacado") << 0 << QString() << 0;
    QTest::newRow("sacado escolhido") << 0 << CpfJose << 1;
    // Debtor 3 is registered without a document.
    QTest::newRow("sacado sem documento") << 3 << QString() << 3;
}

// A title stored without a registered debtor (the collection mode stores
// none) is corrected like any other: it stays without one unless a
// debtor's document is typed.
void TestEditOperacao::tituloSemSacado()
{
    QFETCH(int, antes);
    QFETCH(QString, documento);
    QFETCH(int, sacado);

    Base b;
    b.db.exec("INSERT INTO SACADOS (CODIGO, NOME) VALUES (3, 'SEM DOCUMENTO')");
    b.db.exec(QString("UPDATE MOVIMENTO_GERAL SET SACADOS = %1 WHERE NUM_TITULO = 'A2'").arg(antes));
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    duploClique(w, "A2");
    QCOMPARE(w->edt_cpf_cnpj->Text(), QString());
    QCOMPARE(w->edt_NomeSacado->text(), antes == 3 ? QString("SEM DOCUMENTO") : QString());
    digita(w->EdtValor, "600");
    if (!documento.isEmpty())
        digita(w->edt_cpf_cnpj, documento);
    clica(w->_btnAltera);
    VERIFY_DIALOGS(dialogs);
    QVERIFY(!w->EmAlteracao());
    fecha(w);
    const QVariantMap r = b.linha("A2");
    QCOMPARE(r["SACADOS"].toInt(), sacado);
    QCOMPARE(r["VALOR_TITULO"].toDouble(), 600.0);
    QCOMPARE(r["SALDO"].toDouble(), 600.0);
    VERIFY_DIALOGS(dialogs);
}

namespace {

// Title A2 made a title of 1.000,00 at factor 3 for 45 days, bought with
// simple interest (net 955,00), then `antes` (SQL assignments) over it.
void tituloDe1000(Base &b, const QString &antes)
{
    b.db.exec("UPDATE MOVIMENTO_GERAL SET VALOR_TITULO = 1000, SALDO = 1000, FATOR = 3, COMPENSACAO = 0, "
              "DATA_VENCIMENTO = '2013-04-18', DIAS = 45, LIQUIDO = 955 WHERE NUM_TITULO = 'A2'");
    if (!antes.isEmpty())
        b.db.exec("UPDATE MOVIMENTO_GERAL SET " + antes + " WHERE NUM_TITULO = 'A2'");
}

} // namespace

void TestEditOperacao::correcaoMudaSoOQueToca_data()
{
    QTest::addColumn<QString>("campo");       // the edit changed after the double click
    QTest::addColumn<QString>("texto");       // what is typed into it
    QTest::addColumn<QString>("antes");       // the title as stored before
    QTest::addColumn<QVariantMap>("depois");  // columns as stored after "Alterar", "Fechar"

    const QVariantMap mantidos{{"DIAS", 45}, {"LIQUIDO", 955.0}, {"SALDO", 1000.0}, {"VALOR_TITULO", 1000.0},
                               {"DATA_VENCIMENTO", QDate(2013, 4, 18)}, {"FATOR", 3.0}};
    auto com = [&mantidos](const QVariantMap &mudados) {
        QVariantMap m = mantidos;
        m.insert(mudados);
        return m;
    };
    // A partial settlement took 400,00 and moved the due date 10 days.
    const QString parcial = "SALDO = 600, DATA_VENCIMENTO = '2013-04-28'";

    // Neither the days nor the net value are fed by the number, the
    // cheque's bank or the debtor: they stay as bought.
    QTest::newRow("numero") << "Edit4" << "B9" << "" << com({{"NUM_TITULO", "B9"}});
    QTest::newRow("numero apos parcial") << "Edit4" << "B9" << parcial
                                         << com({{"NUM_TITULO", "B9"}, {"SALDO", 600.0},
                                                 {"DATA_VENCIMENTO", QDate(2013, 4, 28)}});
    QTest::newRow("numero, fator com mais casas que a edicao")
        << "Edit4" << "B9" << "FATOR = 3.00005" << com({{"NUM_TITULO", "B9"}, {"FATOR", 3.00005}});
    QTest::newRow("banco do cheque") << "Edit1" << "237" << "" << com({{"COD_BANCO", "237"}});
    QTest::newRow("sacado") << "edt_cpf_cnpj" << CpfJose << "" << com({{"SACADOS", 1}});

    // What feeds them is worked out again, compounded as for a new title;
    // the balance moves by the value's difference.
    QTest::newRow("valor") << "EdtValor" << "1200" << ""
                           << com({{"VALOR_TITULO", 1200.0}, {"SALDO", 1200.0}, {"LIQUIDO", 1145.46}});
    QTest::newRow("valor com 400 pagos") << "EdtValor" << "1200" << "SALDO = 600"
                                         << com({{"VALOR_TITULO", 1200.0}, {"SALDO", 800.0}, {"LIQUIDO", 1145.46}});
    QTest::newRow("valor apos parcial") << "EdtValor" << "1200" << parcial
                                        << com({{"VALOR_TITULO", 1200.0}, {"SALDO", 800.0}, {"DIAS", 55},
                                                {"LIQUIDO", 1133.10}, {"DATA_VENCIMENTO", QDate(2013, 4, 28)}});
    QTest::newRow("vencimento") << "DTVencimento" << "23042013" << ""
                                << com({{"DIAS", 50}, {"LIQUIDO", 949.40}, {"DATA_VENCIMENTO", QDate(2013, 4, 23)}});
    QTest::newRow("fator") << "EdtFator" << "2" << "" << com({{"FATOR", 2.0}, {"LIQUIDO", 969.80}});
    QTest::newRow("float") << "EdtFloat" << "2" << "" << com({{"COMPENSACAO", 2.0}, {"DIAS", 47}, {"LIQUIDO", 952.49}});

    // A settled title owes nothing; the balance its undo brings back, where
    // it was kept, moves with the value.
    QTest::newRow("valor de titulo liquidado")
        << "EdtValor" << "1200" << "SALDO = 0, STATUS = 'L'"
        << com({{"VALOR_TITULO", 1200.0}, {"SALDO", 0.0}, {"LIQUIDO", 1145.46}, {"SALDO_BAIXADO", QVariant()}});
    QTest::newRow("valor de titulo liquidado com saldo baixado")
        << "EdtValor" << "1200" << "SALDO = 0, STATUS = 'L', SALDO_BAIXADO = 600"
        << com({{"VALOR_TITULO", 1200.0}, {"SALDO", 0.0}, {"LIQUIDO", 1145.46}, {"SALDO_BAIXADO", 800.0}});
}

void TestEditOperacao::correcaoMudaSoOQueToca()
{
    QFETCH(QString, campo);
    QFETCH(QString, texto);
    QFETCH(QString, antes);
    QFETCH(QVariantMap, depois);

    Base b;
    tituloDe1000(b, antes);
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    duploClique(w, "A2");
    if (campo == "DTVencimento")
        digitaData(w->DTVencimento, QDate::fromString(texto, "ddMMyyyy"));
    else
        digita(w->findChild<QLineEdit *>(campo), texto);
    clica(w->_btnAltera);
    QVERIFY(!w->EmAlteracao());
    fecha(w);
    VERIFY_DIALOGS(dialogs);

    const QVariantMap r = b.linha(depois.value("NUM_TITULO", "A2").toString());
    QVERIFY(!r.isEmpty());
    for (auto it = depois.cbegin(); it != depois.cend(); ++it) {
        const QVariant &gravado = r.value(it.key());
        if (it.value().isNull())
            QVERIFY2(gravado.isNull(), qPrintable(it.key()));
        else if (it.value().typeId() == QMetaType::QDate)
            QCOMPARE(dataDe(gravado), it.value().toDate());
        else if (it.value().typeId() == QMetaType::Double)
            QVERIFY2(qFuzzyCompare(gravado.toDouble(), it.value().toDouble()),
                     qPrintable(it.key() + ": " + gravado.toString()));
        else
            QCOMPARE(gravado.toString(), it.value().toString());
    }
}

void TestEditOperacao::valorAbaixoDoPagoRecusado_data()
{
    QTest::addColumn<QString>("antes");
    QTest::newRow("aberto com 400 pagos") << "SALDO = 600";
    QTest::newRow("liquidado depois de 400 pagos") << "SALDO = 0, STATUS = 'L', SALDO_BAIXADO = 600";
}

// A value below what was already paid would leave a balance below zero:
// refused, saying why, and nothing is written.
void TestEditOperacao::valorAbaixoDoPagoRecusado()
{
    QFETCH(QString, antes);
    Base b;
    tituloDe1000(b, antes);
    const QVariantMap gravado = b.linha("A2");
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    duploClique(w, "A2");
    digita(w->EdtValor, "300");
    digita(w->Edit4, "B9");
    dialogs.expect(mtError, "Valor não pode ser menor que o já pago deste título (400,00): o saldo ficaria "
                            "negativo (-100,00).");
    clica(w->_btnAltera);
    VERIFY_DIALOGS(dialogs);
    QVERIFY(w->EmAlteracao());
    QCOMPARE(w->CDS->ChangeCount(), 0);

    // 400,00, all that was paid, is accepted: nothing left to pay.
    digita(w->EdtValor, "400");
    clica(w->_btnAltera);
    QVERIFY(!w->EmAlteracao());
    fecha(w);
    const QVariantMap r = b.linha("B9");
    QCOMPARE(r["VALOR_TITULO"].toDouble(), 400.0);
    QCOMPARE(r["SALDO"].toDouble(), 0.0);
    QCOMPARE(r["STATUS"].toString(), gravado["STATUS"].toString());
    VERIFY_DIALOGS(dialogs);
}

void TestEditOperacao::excluir()
{
    Base b;
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    seleciona(w, "A2");
    dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrNo);
    clica(w->_btnExcluir);
    QCOMPARE(numeros(w).size(), 2);
    dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
    clica(w->_btnExcluir);
    QCOMPARE(numeros(w), QStringList{"A1"});
    QCOMPARE(b.contagem(), 4);
    fecha(w);
    QCOMPARE(b.contagem(), 3);
    QVERIFY(b.linha("A2").isEmpty());
    VERIFY_DIALOGS(dialogs);
}

void TestEditOperacao::cancelarTudo()
{
    Base b;
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    Titulo t;
    t.numero = "CT1";
    preenche(w, t);
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    sai(w);
    seleciona(w, "A2");
    dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
    clica(w->_btnExcluir);
    QCOMPARE(numeros(w).size(), 2);
    duploClique(w, "A1");
    digita(w->EdtValor, "5");
    clica(w->_btnAltera);
    QVERIFY(w->CDS->ChangeCount() > 0);

    clica(w->_btnCancelarTudo);
    QVERIFY(w);
    QCOMPARE(w->CDS->ChangeCount(), 0);
    QStringList lidos = numeros(w);
    lidos.sort();
    QCOMPARE(lidos, (QStringList{"A1", "A2"}));
    fecha(w);
    QCOMPARE(b.contagem(), 4);
    QCOMPARE(b.linha("A1")["VALOR_TITULO"].toDouble(), 1000.0);
    VERIFY_DIALOGS(dialogs);
}

void TestEditOperacao::cancelarTudoDuranteAlteracao()
{
    // A title added here and then opened for alteration vanishes with
    // "Cancelar Tudo": the alteration ends with it, so "Alterar" cannot
    // write its edits into another title.
    Base b;
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    Titulo t;
    t.numero = "NV1";
    preenche(w, t);
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    sai(w);
    duploClique(w, "NV1");
    QVERIFY(w->EmAlteracao());
    clica(w->_btnCancelarTudo);
    QVERIFY(!w->EmAlteracao());
    QVERIFY(!w->_btnAltera->isEnabled());
    QVERIFY(w->_btnFechar->isEnabled() && w->DBGrid1->isEnabled());
    QCOMPARE(w->CDS->ChangeCount(), 0);
    VERIFY_DIALOGS(dialogs);
}

void TestEditOperacao::gravacaoRecusadaNaoGravaNada()
{
    Base b;
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    Titulo t;
    t.numero = "R1";
    preenche(w, t);
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    sai(w);
    duploClique(w, "A2");
    digita(w->EdtValor, "650");
    clica(w->_btnAltera);
    // Someone else removes the title meanwhile.
    const int nossoNumero = b.linha("A2")["NOSSO_NUMERO"].toInt();
    b.db.exec("DELETE FROM MOVIMENTO_GERAL WHERE NUM_TITULO = 'A2'");
    const QString Excluido = QString("O título %1 (nº A2) não existe mais: foi excluído por outra janela ou "
                                     "estação.\nNada foi gravado. Pesquise novamente e repita a operação.")
                                 .arg(nossoNumero);

    dialogs.expect(mtConfirmation, recusaAoFechar(Excluido), mrNo);
    clica(w->_btnFechar);
    VERIFY_DIALOGS(dialogs);
    // Nothing written, nothing lost, the window open on the refused title.
    QVERIFY(w);
    QVERIFY(b.linha("R1").isEmpty());
    QCOMPARE(b.contagem(), 3);
    QCOMPARE(w->CDS->ChangeCount(), 2);
    QCOMPARE(w->CDS->FieldByName("NUM_TITULO")->AsString(), QString("A2"));

    // Given up, the rest is written.
    dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
    clica(w->_btnExcluir);
    dialogs.expect(mtConfirmation, recusaAoFechar(Excluido), mrNo);
    clica(w->_btnFechar);
    QVERIFY(w);
    clica(w->_btnCancelarTudo);
    preenche(w, t);
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    sai(w);
    fecha(w);
    QCOMPARE(b.linha("R1")["VALOR_TITULO"].toDouble(), 1000.0);
    VERIFY_DIALOGS(dialogs);
}

void TestEditOperacao::tituloMovidoPorOutraEstacao_data()
{
    QTest::addColumn<QString>("alteracao"); // what the other desk does to A2
    QTest::addColumn<bool>("exclui");       // this window deletes A2 (else alters its value)

    const QString baixa = "UPDATE MOVIMENTO_GERAL SET STATUS = 'L', SALDO = 0 WHERE NUM_TITULO = 'A2'";
    const QString parcial = "UPDATE MOVIMENTO_GERAL SET SALDO = 200 WHERE NUM_TITULO = 'A2'";
    const QString prorroga = "UPDATE MOVIMENTO_GERAL SET DATA_VENCIMENTO = '05/03/2013' WHERE NUM_TITULO = 'A2'";
    const QString edita = "UPDATE MOVIMENTO_GERAL SET VALOR_TITULO = 550, SALDO = 550 WHERE NUM_TITULO = 'A2'";
    QTest::newRow("alterar titulo baixado") << baixa << false;
    QTest::newRow("alterar titulo pago em parte") << parcial << false;
    QTest::newRow("alterar titulo prorrogado") << prorroga << false;
    QTest::newRow("alterar titulo alterado no outro editor") << edita << false;
    QTest::newRow("excluir titulo baixado") << baixa << true;
    QTest::newRow("excluir titulo pago em parte") << parcial << true;
}

// The other desk settles, pays, extends or edits A2 after this editor
// loaded it: "Fechar" refuses, names A2, writes nothing (not even the
// other pending changes) and keeps everything pending.
void TestEditOperacao::tituloMovidoPorOutraEstacao()
{
    QFETCH(QString, alteracao);
    QFETCH(bool, exclui);

    Base b;
    QSqlDatabase outra = b.db.anotherConnection();
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    duploClique(w, "A1");
    digita(w->EdtValor, "1100");
    clica(w->_btnAltera);
    if (exclui) {
        seleciona(w, "A2");
        dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
        clica(w->_btnExcluir);
    } else {
        duploClique(w, "A2");
        digita(w->EdtValor, "650");
        clica(w->_btnAltera);
    }
    QSqlQuery q(outra);
    QVERIFY2(q.exec(alteracao), qPrintable(q.lastError().text()));
    const QVariantMap antesA1 = b.linha("A1"), antesA2 = b.linha("A2");

    dialogs.expect(mtConfirmation,
                   recusaAoFechar(movements::MensagemTituloAlterado(
                       movements::NomeTitulo(antesA2["NOSSO_NUMERO"].toInt(), QStringLiteral("A2")))),
                   mrNo);
    clica(w->_btnFechar);
    VERIFY_DIALOGS(dialogs);
    QVERIFY(w);
    QCOMPARE(b.linha("A1"), antesA1);
    QCOMPARE(b.linha("A2"), antesA2);
    QCOMPARE(w->CDS->ChangeCount(), 2);

    // Given up, the rest is written.
    clica(w->_btnCancelarTudo);
    duploClique(w, "A1");
    digita(w->EdtValor, "1100");
    clica(w->_btnAltera);
    fecha(w);
    QCOMPARE(b.linha("A1")["VALOR_TITULO"].toDouble(), 1100.0);
    QCOMPARE(b.linha("A2"), antesA2);
}

// A transaction of another desk commits a change of A1 while this editor is
// writing A2 and A1 (an autonomous transaction started by a trigger on the
// write of A2 stands for it): the engine's conflict makes the editor write
// again in a new transaction, which sees that A1 changed; the user is told
// A1 by name, and nothing is written.
void TestEditOperacao::conflitoComOutraTransacao()
{
    Base b;
    b.db.exec("CREATE TRIGGER OUTRA_ESTACAO FOR MOVIMENTO_GERAL ACTIVE BEFORE UPDATE POSITION 0 AS "
              "BEGIN IF (NEW.NUM_TITULO = 'A2') THEN IN AUTONOMOUS TRANSACTION DO "
              "UPDATE MOVIMENTO_GERAL SET FATOR = 4 WHERE NUM_TITULO = 'A1'; END");
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    duploClique(w, "A2");
    digita(w->EdtValor, "650");
    clica(w->_btnAltera);
    duploClique(w, "A1");
    digita(w->EdtValor, "1100");
    clica(w->_btnAltera);
    const QVariantMap antesA2 = b.linha("A2");

    dialogs.expect(mtConfirmation,
                   recusaAoFechar(movements::MensagemTituloAlterado(
                       movements::NomeTitulo(b.linha("A1")["NOSSO_NUMERO"].toInt(), QStringLiteral("A1")))),
                   mrNo);
    clica(w->_btnFechar);
    VERIFY_DIALOGS(dialogs);
    QVERIFY(w);
    QCOMPARE(b.linha("A2"), antesA2);
    QCOMPARE(b.linha("A1")["VALOR_TITULO"].toDouble(), 1000.0);
    QCOMPARE(b.linha("A1")["FATOR"].toDouble(), 4.0); // the other desk's write
    QCOMPARE(w->CDS->ChangeCount(), 2);

    // Closed anyway: the window goes and the refused changes with it.
    dialogs.answer(mrYes);
    fecha(w);
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(dialogs.last().type, mtConfirmation);
    QVERIFY(dialogs.last().text.endsWith(QStringLiteral("As alterações não gravadas serão perdidas.")));
    QCOMPARE(b.linha("A2"), antesA2);
    QCOMPARE(b.linha("A1")["VALOR_TITULO"].toDouble(), 1000.0);
}

void TestEditOperacao::outraMesaSeguraOTitulo_data()
{
    QTest::addColumn<QString>("espera");     // the statement of this editor that waits for the other desk
    QTest::addColumn<QString>("outraMesa");  // what the other desk writes (empty: it holds the assignor)
    QTest::addColumn<bool>("gravado");
    // A purchase for the same assignor holds the assignor until it commits.
    QTest::newRow("compra do mesmo cedente") << "SEGURA_REGISTROS" << QString() << true;
    QTest::newRow("cidade do cedente alterada")
        << "SEGURA_REGISTROS" << "UPDATE CEDENTES SET CIDADE = 'SANTOS' WHERE CODIGO = 1" << true;
    QTest::newRow("o mesmo título pago em parte")
        << "UPDATE MOVIMENTO_GERAL" << "UPDATE MOVIMENTO_GERAL SET SALDO = 200 WHERE NUM_TITULO = 'A1'" << false;
}

// Another desk holds the title's assignor (a purchase being saved, an edit
// of the assignor) or the title itself while "Fechar" writes a correction:
// the editor waits for that desk. A desk that only held the assignor, or
// changed the assignor, changed nothing of the title: the correction is
// written. A desk that changed the title makes the editor refuse it by name.
void TestEditOperacao::outraMesaSeguraOTitulo()
{
    QFETCH(QString, espera);
    QFETCH(QString, outraMesa);
    QFETCH(bool, gravado);
    Base b;
    ScriptedDialogs dialogs;
    QPointer<T_frmEditOperacao> w = b.abre();
    duploClique(w, "A1");
    digita(w->EdtValor, "1100");
    clica(w->_btnAltera);
    const QVariantMap antes = b.linha("A1");
    {
        HeldDesk outra(b.db, espera, [&outraMesa](QSqlDatabase &banco) {
            if (outraMesa.isEmpty()) {
                ReferenciasDaGravacao(banco).Reserva(1, 1, QVariant(), QVariant());
                return;
            }
            QSqlQuery q(banco);
            if (!q.exec(outraMesa))
                throw std::runtime_error(q.lastError().text().toStdString());
        });
        QVERIFY2(outra.error().isEmpty(), qPrintable(outra.error()));
        if (!gravado)
            dialogs.expect(mtConfirmation,
                           recusaAoFechar(movements::MensagemTituloAlterado(
                               movements::NomeTitulo(antes["NOSSO_NUMERO"].toInt(), QStringLiteral("A1")))),
                           mrNo);
        clica(w->_btnFechar);
        QVERIFY(outra.sawWait());
    }
    VERIFY_DIALOGS(dialogs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(w.isNull(), gravado);
    QCOMPARE(b.linha("A1")["VALOR_TITULO"].toDouble(), gravado ? 1100.0 : 1000.0);
    QCOMPARE(b.linha("A1")["SALDO"].toDouble(), gravado ? 1100.0 : 200.0);
}

QTEST_MAIN(TestEditOperacao)
#include "test_edit_operacao.moc"
