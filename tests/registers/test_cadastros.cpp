// The register windows driven as a user drives them, the database checked
// afterwards.

#include "ambiente.h"
#include "dead_keys.h"

#include "core/utils.h"
#include "platform/data/dberror.h"
#include "platform/data/gridmodel.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/ui/application.h"
#include "platform/ui/modal.h"
#include "registers/bus_base.h"
#include "registers/db_controls.h"
#include "registers/edit_bancos.h"
#include "registers/edit_cedente.h"
#include "registers/edit_feriado.h"
#include "registers/edit_pracas.h"
#include "registers/edit_sacado.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>

using platform::ScriptedDialogs;

namespace {

// qFatal ends the whole run, not only the current test, when a data row names an edit that does
// not exist.
TDBEdit *campo(TEditCadastro *w, const QString &name)
{
    auto *e = w->findChild<TDBEdit *>(name);
    if (!e)
        qFatal("no edit %s", qPrintable(name));
    return e;
}

// The rows of a query as "a|b|c" texts (dates as dd/mm/yyyy, null empty).
QStringList tabela(TestDb &db, const QString &sql)
{
    QStringList out;
    for (const QVariantList &row : db.rows(sql)) {
        QStringList cells;
        for (const QVariant &v : row) {
            // Dates are cut to the day, so a time part, even a fraction of a millisecond, never
            // shows. Numbers go through QVariant::toString, which gives decimals with a dot, as in
            // "1.5".
            if (v.isNull())
                cells << QString();
            else if (v.metaType().id() == QMetaType::QDateTime)
                cells << v.toDateTime().toString("dd/MM/yyyy");
            else
                cells << v.toString();
        }
        out << cells.join('|');
    }
    return out;
}

// Each entry is "objectName=text", split at the first '=', so the text may contain more '=' signs.
// An entry without '=' gets indexOf -1, and both left(-1) and mid(0) return the whole entry.
void preencheCampos(TEditCadastro *w, const QStringList &valores)
{
    for (const QString &par : valores) {
        const int eq = par.indexOf('=');
        substitui(campo(w, par.left(eq)), par.mid(eq + 1));
    }
}

// Closing the window through its own button; true when it closed.
bool fecha(TEditCadastro *w)
{
    // The QPointer follows the frame whether the button deletes it or only hides it.
    QPointer<QWidget> frame = w->frame();
    clica(w->_sbtnSair);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return frame.isNull() || !frame->isVisible();
}

void confirmaBusca(const QString &texto)
{
    // Set up before the search opens: the hook answers it once shown.
    platform::SetShownHook([texto](QWidget *w) {
        auto *busca = qobject_cast<TBusBase *>(w);
        QVERIFY(busca);
        substitui(busca->Edit1, texto);
        clica(busca->BtB1);
        clica(busca->BtOk);
    });
}

} // namespace

class TestCadastros : public QObject {
    Q_OBJECT
private slots:
    // QTest calls cleanup after every test function and data row, so a hook left by confirmaBusca
    // never answers a later test's search.
    void cleanup() { platform::SetShownHook(nullptr); }
    void cicloCompleto_data();
    void cicloCompleto();
    void botoesECampos();
    void proximoCodigo();
    void codigoAntesDeGravarPorQualquerCaminho();
    void codigoTomadoEntreJanelas();
    void codigoTomadoPorOutraEstacao();
    void recusaNaoPrendeAJanela();
    void registroRemovidoPorOutraEstacao();
    void dataGravadaAlemDoMilissegundo_data();
    void dataGravadaAlemDoMilissegundo();
    void colunaPreenchidaPeloBanco_data();
    void colunaPreenchidaPeloBanco();
    void dataDigitadaLogoAposEnter_data();
    void dataDigitadaLogoAposEnter();
    void feriadoSemData();
    void cliqueNumaDataVazia();
    void falhaDoProximoCodigoParaOSalvar();
    void buscaSemEscolhaMantemRegistro();
    void cedenteObrigatoriosVazios();
    void cedenteTaxasEJuros();
    void cedenteDocumento_data();
    void cedenteDocumento();
    void cedenteModoCobranca_data();
    void cedenteModoCobranca();
    void sacadoDuplicado_data();
    void sacadoDuplicado();
    void sacadoConferenciaDoDocumento_data();
    void sacadoConferenciaDoDocumento();
    void camposLegiveis_data();
    void camposLegiveis();
    void letrasCompostas_data();
    void letrasCompostas();
};

// For each register the row gives the window title, a query over the touched columns, two records
// to type, the search text that finds the first one, one change, and the rows expected after
// saving and after the change. The expected rows encode the window's rules: names in capitals,
// decimals typed with a comma stored with a dot, and eight date digits stored day, month, year.
void TestCadastros::cicloCompleto_data()
{
    QTest::addColumn<QString>("janela");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("consulta");
    QTest::addColumn<QStringList>("primeiro");
    QTest::addColumn<QStringList>("segundo");
    QTest::addColumn<QString>("busca");
    QTest::addColumn<QStringList>("alteracao");
    QTest::addColumn<QStringList>("gravados");
    QTest::addColumn<QStringList>("alterados");

    QTest::newRow("cedente")
        << "Cedente" << "Cadastro de Cedente"
        << "select CODIGO, NOME, CGC, CIDADE, ADVALOREM, IOF, FATOR, TIPOCALCULO, SIMPLES, NECESSITA_LIBERACAO, "
           "LIMITE_OPERACIONAL, CODIGO_NATUREZA from CEDENTES order by CODIGO"
        << QStringList{"DBEdit2=alfa ltda", "DBEdit9=11222333000181", "DBEdit5=santos", "DBEdit10=1,5",
                       "DBEdit13=0,0041", "DBEdit17=3,25"}
        << QStringList{"DBEdit2=beta sa", "DBEdit9=12345678909"} << "alfa" << QStringList{"DBEdit5=campinas"}
        << QStringList{"1|ALFA LTDA|11222333000181|SANTOS|1.5|0.0041|3.25||N|N|1|1",
                       "2|BETA SA|12345678909||||||N|N|1|1"}
        << QStringList{"1|ALFA LTDA|11222333000181|CAMPINAS|1.5|0.0041|3.25||N|N|1|1",
                       "2|BETA SA|12345678909||||||N|N|1|1"};
    QTest::newRow("sacado")
        << "Sacado" << "Cadastro de Emitente" << "select CODIGO, NOME, CGC, ESTADO from SACADOS order by CODIGO"
        << QStringList{"DBEdit9=12345678909", "DBEdit2=jose da silva", "DBEdit6=sp"}
        << QStringList{"DBEdit9=11222333000181", "DBEdit2=maria"} << "silva" << QStringList{"DBEdit6=rj"}
        << QStringList{"1|JOSE DA SILVA|12345678909|SP", "2|MARIA|11222333000181|"}
        << QStringList{"1|JOSE DA SILVA|12345678909|RJ", "2|MARIA|11222333000181|"};
    QTest::newRow("feriado")
        << "Feriado" << "Cadastro de Feriados" << "select CODIGO, DESCRICAO, DATA from FERIADOS order by CODIGO"
        << QStringList{"DBEdit2=Natal", "DBEdit3=25122013"} << QStringList{"DBEdit2=Ano Novo", "DBEdit3=01012014"}
        << "Natal" << QStringList{"DBEdit3=25122014"}
        << QStringList{"1|Natal|25/12/2013", "2|Ano Novo|01/01/2014"}
        << QStringList{"1|Natal|25/12/2014", "2|Ano Novo|01/01/2014"};
    QTest::newRow("pracas") << "Pracas" << "Cadastro de Praças" << "select CODIGO, DESCRICAO from PRACAS order by CODIGO"
                            << QStringList{"DBEdit2=Santos"} << QStringList{"DBEdit2=Campinas"} << "San"
                            << QStringList{"DBEdit2=Santos SP"} << QStringList{"1|Santos", "2|Campinas"}
                            << QStringList{"1|Santos SP", "2|Campinas"};
    QTest::newRow("bancos") << "Bancos" << "Cadastro de Bancos"
                            << "select CODIGO, COD_BANCO, NOME_BANCO from BANCOS order by CODIGO"
                            << QStringList{"DBEdit2=341", "DBEdit3=Itau"}
                            << QStringList{"DBEdit2=001", "DBEdit3=Banco do Brasil"} << "Itau"
                            << QStringList{"DBEdit3=Itau Unibanco"} << QStringList{"1|341|Itau", "2|001|Banco do Brasil"}
                            << QStringList{"1|341|Itau Unibanco", "2|001|Banco do Brasil"};
}

void TestCadastros::cicloCompleto()
{
    QFETCH(QString, janela);
    QFETCH(QString, titulo);
    QFETCH(QString, consulta);
    QFETCH(QStringList, primeiro);
    QFETCH(QStringList, segundo);
    QFETCH(QString, busca);
    QFETCH(QStringList, alteracao);
    QFETCH(QStringList, gravados);
    QFETCH(QStringList, alterados);
    Ambiente amb;
    ScriptedDialogs dialogs;
    TEditCadastro *w = abreCadastro(janela);
    QCOMPARE(w->windowTitle(), titulo);

    // Two new records, each saved.
    for (const QStringList &valores : {primeiro, segundo}) {
        clica(w->_sbtnIncluir);
        preencheCampos(w, valores);
        clica(w->_sbtnSalvar);
        QVERIFY(!w->_sbtnSalvar->isEnabled());
    }
    QCOMPARE(tabela(amb.db(), consulta), gravados);
    // After the second save the window stays on that record, code 2.
    QCOMPARE(campo(w, "DBEdit1")->text(), QString("2"));

    // Found again through the search window, then changed.
    confirmaBusca(busca);
    clica(w->SpeedButton1);
    // The search's answer moves the window to the record found, code 1.
    QCOMPARE(campo(w, "DBEdit1")->text(), QString("1"));
    clica(w->_sbtnAlterar);
    preencheCampos(w, alteracao);
    clica(w->_sbtnSalvar);
    QCOMPARE(tabela(amb.db(), consulta), alterados);

    // Deleted: written when the window closes.
    dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
    clica(w->_sbtnExcluir);
    // The table is unchanged until the window closes; mid(1) then drops the row that was current
    // when Excluir was pressed, code 1.
    QCOMPARE(tabela(amb.db(), consulta), alterados);
    QVERIFY(fecha(w));
    QCOMPARE(tabela(amb.db(), consulta), alterados.mid(1));
    VERIFY_DIALOGS(dialogs);
}

void TestCadastros::botoesECampos()
{
    Ambiente amb;
    ScriptedDialogs dialogs;
    amb.db().exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, 'Santos')");
    amb.db().exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (2, 'Campinas')");
    auto *w = registers::AbreCadastroPracas();
    // One digit per button in the order listed: previous, next, include, change, delete, cancel,
    // save, search, leave.
    auto estado = [w] {
        QString s;
        for (QToolButton *b : {w->_sbtnAnterior, w->_sbtnProximo, w->_sbtnIncluir, w->_sbtnAlterar, w->_sbtnExcluir,
                               w->_sbtnCancelar, w->_sbtnSalvar, w->SpeedButton1, w->_sbtnSair})
            s += b->isEnabled() ? '1' : '0';
        return s;
    };
    QCOMPARE(w->_sbtnProximo->text(), QString("Próximo"));
    // On the first record previous, cancel and save are off and the rest on, and both edits are
    // read-only.
    QCOMPARE(estado(), QString("011110011"));
    QVERIFY(!w->DBEdit1->isEnabled());
    QVERIFY(!w->DBEdit2->isEnabled());
    QCOMPARE(w->DBEdit2->text(), QString("Santos"));
    clica(w->_sbtnProximo);
    QCOMPARE(w->DBEdit2->text(), QString("Campinas"));
    clica(w->_sbtnProximo); // past the last record
    // Next on the last record only changes the buttons: previous comes on and next goes off, and
    // the record shown stays the same.
    QCOMPARE(estado(), QString("101110011"));

    clica(w->_sbtnAlterar);
    // In edit mode include, change and delete go off while cancel and save come on. The code edit
    // stays locked, and the description opens and takes the focus.
    QCOMPARE(estado(), QString("101011111"));
    QVERIFY(!w->DBEdit1->isEnabled());
    QVERIFY(w->DBEdit2->isEnabled());
    QCOMPARE(foco(), w->DBEdit2);
    substitui(w->DBEdit2, "Outra");
    clica(w->_sbtnCancelar);
    QCOMPARE(w->DBEdit2->text(), QString("Campinas"));
    QVERIFY(!w->DBEdit2->isEnabled());
    // After Cancel both arrows read 1 again, although the move past the end had turned next off.
    QCOMPARE(estado(), QString("111110011"));
    QVERIFY(fecha(w));
    // The cancelled text never reached the table.
    QCOMPARE(amb.db().value("select DESCRICAO from PRACAS where CODIGO = 2").toString(), QString("Campinas"));

    // An empty register: only inserting, searching and leaving apply;
    // Enter moves from field to field.
    auto *ced = registers::AbreCadastroCedente();
    for (QToolButton *b : {ced->_sbtnAlterar, ced->_sbtnExcluir, ced->_sbtnCancelar, ced->_sbtnSalvar})
        QVERIFY(!b->isEnabled());
    clica(ced->_sbtnIncluir);
    QCOMPARE(foco(), ced->DBEdit2);
    // Include fills in the code at once, 1 on an empty table, before anything is saved.
    QCOMPARE(ced->DBEdit1->text(), QString("1"));
    // Each Return moves to the next edit in the window's own order: DBEdit2, then DBEdit9, then
    // DBEdit8.
    tecla(Qt::Key_Return);
    QCOMPARE(foco(), ced->DBEdit9);
    tecla(Qt::Key_Return);
    QCOMPARE(foco(), ced->DBEdit8);
    clica(ced->_sbtnCancelar);
    QVERIFY(fecha(ced));
    // Cancel discarded the new record, so closing writes no row.
    QCOMPARE(amb.db().value("select count(*) from CEDENTES").toInt(), 0);
    VERIFY_DIALOGS(dialogs);
}

// ProximoCodigo gives one more than the highest code, not the first gap. An empty table gives 1.
// With codes 1, 2 and 5, the result is 6 even after 1 is deleted.
void TestCadastros::proximoCodigo()
{
    Ambiente amb;
    ScriptedDialogs dialogs;
    auto *vazia = registers::AbreCadastroBancos();
    QCOMPARE(vazia->ProximoCodigo(), 1);
    QVERIFY(fecha(vazia));

    for (int codigo : {1, 2, 5})
        amb.db().exec(QString("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (%1, 'P%1')").arg(codigo));
    auto *w = registers::AbreCadastroPracas();
    QCOMPARE(w->DBEdit1->text(), QString("1"));
    dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
    clica(w->_sbtnExcluir);
    // The deletion is still pending here, and the answer is 6 either way, since it follows the
    // highest code, 5.
    QCOMPARE(w->ProximoCodigo(), 6);
    QVERIFY(fecha(w));
    QCOMPARE(tabela(amb.db(), "select CODIGO from PRACAS order by CODIGO"), (QStringList{"2", "5"}));

    w = registers::AbreCadastroPracas();
    clica(w->_sbtnIncluir);
    digita(w->DBEdit2, "Nova");
    clica(w->_sbtnSalvar);
    // Saved from a fresh window, the new record takes 6 although code 1 is free.
    QCOMPARE(tabela(amb.db(), "select CODIGO, DESCRICAO from PRACAS order by CODIGO"),
             (QStringList{"2|P2", "5|P5", "6|Nova"}));
    VERIFY_DIALOGS(dialogs);
}

// A new record gets its code however it is stored, by Next or by closing, not only by Save.
void TestCadastros::codigoAntesDeGravarPorQualquerCaminho()
{
    Ambiente amb;
    ScriptedDialogs dialogs;
    auto *w = registers::AbreCadastroFeriado();
    clica(w->_sbtnIncluir);
    digita(w->DBEdit2, "Natal");
    digita(w->DBEdit3, "25122013");
    clica(w->_sbtnProximo); // stores the record: it gets its code
    QCOMPARE(w->DBEdit1->text(), QString("1"));
    QCOMPARE(amb.db().value("select count(*) from FERIADOS").toInt(), 0);
    clica(w->_sbtnIncluir);
    digita(w->DBEdit2, "Ano Novo");
    digita(w->DBEdit3, "01012014");
    QVERIFY(fecha(w)); // closing stores and writes both
    // The two records held by the window are written with codes 1 and 2, without a clash.
    QCOMPARE(tabela(amb.db(), "select CODIGO, DESCRICAO, DATA from FERIADOS order by CODIGO"),
             (QStringList{"1|Natal|25/12/2013", "2|Ano Novo|01/01/2014"}));
    VERIFY_DIALOGS(dialogs);
}

// A clerk types on without a pause: the digits typed right after the Enter
// that brought the focus to the date go into it, for a new holiday and for
// one being changed (the text shown again when the record goes into edit).
void TestCadastros::dataDigitadaLogoAposEnter_data()
{
    QTest::addColumn<bool>("alterando");
    // One row inserts a new holiday; the other changes one already in the table.
    QTest::newRow("novo") << false;
    QTest::newRow("alterando") << true;
}

void TestCadastros::dataDigitadaLogoAposEnter()
{
    QFETCH(bool, alterando);
    Ambiente amb;
    ScriptedDialogs dialogs;
    if (alterando)
        amb.db().exec("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (1, 'NATAL', '12/24/2026')");
    auto *w = registers::AbreCadastroFeriado();
    clica(alterando ? w->_sbtnAlterar : w->_sbtnIncluir);
    QCOMPARE(foco(), w->DBEdit2);
    // When changing, the description already has its text, so only a new record types one.
    if (!alterando)
        QTest::keyClicks(foco(), "NATAL");
    QTest::keyClick(foco(), Qt::Key_Return);
    QCOMPARE(foco(), w->DBEdit3);
    // The digits go to whatever has the focus, right after the Enter and with no click, so not one
    // may be lost while the focus arrives.
    QTest::keyClicks(foco(), "25122026");
    QTest::keyClick(foco(), Qt::Key_Return);
    clica(w->_sbtnSalvar);
    QCOMPARE(tabela(amb.db(), "select CODIGO, DESCRICAO, DATA from FERIADOS"), QStringList{"1|NATAL|25/12/2026"});
    VERIFY_DIALOGS(dialogs);
}

// A holiday is never stored without its date, whatever stores it.
void TestCadastros::feriadoSemData()
{
    Ambiente amb;
    ScriptedDialogs dialogs;
    auto *w = registers::AbreCadastroFeriado();
    clica(w->_sbtnIncluir);
    digita(w->DBEdit2, "NATAL");
    digita(w->DBEdit3, "ab"); // letters: the mask takes none
    // The answer is queued before the click because the message box opens, and must be answered,
    // while the click is running.
    dialogs.answer(mrOk);
    clica(w->_sbtnSalvar);
    QCOMPARE(dialogs.last().text, QString("Informe a data do feriado."));
    // After the message the focus goes back to the date.
    QCOMPARE(foco(), w->DBEdit3);
    // Closing writes nothing either: the user is asked, and "No" keeps the
    // window open with what was typed.
    dialogs.answer(mrNo);
    // After No the frame is still visible, so fecha returns false.
    QVERIFY(!fecha(w));
    QVERIFY(dialogs.last().text.startsWith("Informe a data do feriado.\n\nFechar a janela mesmo assim?"));
    QCOMPARE(amb.db().value("select count(*) from FERIADOS").toInt(), 0);
    digita(w->DBEdit3, "25122026");
    clica(w->_sbtnSalvar);
    QCOMPARE(tabela(amb.db(), "select DESCRICAO, DATA from FERIADOS"), QStringList{"NATAL|25/12/2026"});
    QVERIFY(fecha(w));
    VERIFY_DIALOGS(dialogs);
}

// A click anywhere in the empty date puts the typing at its first digit:
// the date typed is the date stored.
void TestCadastros::cliqueNumaDataVazia()
{
    Ambiente amb;
    ScriptedDialogs dialogs;
    auto *w = registers::AbreCadastroFeriado();
    clica(w->_sbtnIncluir);
    digita(w->DBEdit2, "TIRADENTES");
    QCOMPARE(w->DBEdit3->EditText(), QString("__/__/____"));
    // On the second character, as a hurried clerk does.
    QLineEdit *data = w->DBEdit3;
    data->setCursorPosition(1);
    // The click point is the centre of the cursor after the first character plus two pixels. The
    // cursor is moved to the end beforehand, so the click alone decides where the typing starts.
    const QPoint segundo(data->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() + 2, data->height() / 2);
    data->setCursorPosition(data->displayText().size());
    QTest::mouseClick(data, Qt::LeftButton, Qt::NoModifier, segundo);
    QCOMPARE(foco(), w->DBEdit3);
    QTest::keyClicks(foco(), "21042027");
    // Eight digits fill day, month and year in order, so the typing must have begun at the first
    // digit despite the click point.
    QCOMPARE(w->DBEdit3->EditText(), QString("21/04/2027"));
    clica(w->_sbtnSalvar);
    QCOMPARE(tabela(amb.db(), "select DESCRICAO, DATA from FERIADOS"), QStringList{"TIRADENTES|21/04/2027"});
    VERIFY_DIALOGS(dialogs);
}

void TestCadastros::codigoTomadoEntreJanelas()
{
    Ambiente amb;
    ScriptedDialogs dialogs;
    amb.db().exec("INSERT INTO BANCOS (CODIGO, NOME_BANCO, COD_BANCO) VALUES (1, 'Banco do Brasil', '001')");
    // Two windows each give a new bank code 2; the second to write it takes 3.
    auto *primeira = registers::AbreCadastroBancos();
    clica(primeira->_sbtnIncluir);
    digita(primeira->DBEdit2, "341");
    digita(primeira->DBEdit3, "Itau");
    // Next keeps the new bank, code 2, in the window only; the window now shows record 1.
    clica(primeira->_sbtnProximo);
    QCOMPARE(primeira->DBEdit1->text(), QString("1"));

    auto *segunda = registers::AbreCadastroBancos();
    clica(segunda->_sbtnIncluir);
    digita(segunda->DBEdit2, "237");
    digita(segunda->DBEdit3, "Bradesco");
    // The second window saves at once and writes code 2 first.
    clica(segunda->_sbtnSalvar);
    QCOMPARE(tabela(amb.db(), "select CODIGO, COD_BANCO from BANCOS order by CODIGO"),
             (QStringList{"1|001", "2|237"}));

    // On closing, the first window finds code 2 taken, writes its record as 3 (one past the
    // highest) and reports this in an information message.
    dialogs.expect(mtInformation, "O código 2 foi usado por outra estação ao mesmo tempo.\n"
                                  "O registro foi gravado com o código 3.");
    QVERIFY(fecha(primeira));
    QCOMPARE(tabela(amb.db(), "select CODIGO, COD_BANCO, NOME_BANCO from BANCOS order by CODIGO"),
             (QStringList{"1|001|Banco do Brasil", "2|237|Bradesco", "3|341|Itau"}));
    VERIFY_DIALOGS(dialogs);
}

// The same clash on Save, caused through a second database connection. The window writes with the
// next code, shows that code and keeps no pending change.
void TestCadastros::codigoTomadoPorOutraEstacao()
{
    Ambiente amb;
    ScriptedDialogs dialogs;
    auto *w = registers::AbreCadastroCedente();
    clica(w->_sbtnIncluir);
    QCOMPARE(w->DBEdit1->text(), QString("1")); // the code shown while typing
    digita(w->DBEdit2, "acme");

    // Another desk stores its assignor 1 in the meantime.
    QSqlQuery outra(amb.db().anotherConnection());
    QVERIFY(outra.exec("INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
                       "CODIGO_NATUREZA) VALUES (1, 'OUTRA MESA', 'N', 'N', 1, 1)"));

    dialogs.expect(mtInformation, "O código 1 foi usado por outra estação ao mesmo tempo.\n"
                                  "O registro foi gravado com o código 2.");
    clica(w->_sbtnSalvar);
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(w->DBEdit1->text(), QString("2"));
    // After the renumbered write nothing is left pending.
    QCOMPARE(w->ClientDataSet1->ChangeCount(), 0);
    QCOMPARE(tabela(amb.db(), "select CODIGO, NOME from CEDENTES order by CODIGO"),
             (QStringList{"1|OUTRA MESA", "2|ACME"}));
    QVERIFY(fecha(w));
    VERIFY_DIALOGS(dialogs);
}

// The database refuses the insert through a CHECK constraint. The window must report it and keep
// the change pending, one change. On closing it lets the user either stay with the text or leave
// without it.
void TestCadastros::recusaNaoPrendeAJanela()
{
    Ambiente amb;
    ScriptedDialogs dialogs;
    // UPPER makes the constraint refuse the word in any case, so the lower-case text typed is
    // refused whatever the window does with its case.
    amb.db().exec("ALTER TABLE PRACAS ADD CONSTRAINT CK_PRACA_TESTE CHECK (UPPER(DESCRICAO) <> 'PROIBIDA')");
    auto *w = registers::AbreCadastroPracas();
    clica(w->_sbtnIncluir);
    digita(w->DBEdit2, "proibida");
    dialogs.answer(mrOk);
    clica(w->_sbtnSalvar);
    QCOMPARE(dialogs.last().type, mtError);
    QVERIFY2(dialogs.last().text.startsWith("Não foi possível gravar o registro de código 1.\n"),
             qPrintable(dialogs.last().text));
    QCOMPARE(w->ClientDataSet1->ChangeCount(), 1);

    // Closing asks; No keeps the window and the typed record.
    dialogs.answer(mrNo);
    QVERIFY(!fecha(w));
    QCOMPARE(dialogs.last().type, mtConfirmation);
    QVERIFY(dialogs.last().text.endsWith(
        "\n\nFechar a janela mesmo assim? As alterações não gravadas serão perdidas."));
    // Compared in capitals so the check holds in whatever case the edit shows the text.
    QCOMPARE(w->DBEdit2->text().toUpper(), QString("PROIBIDA"));
    // Yes closes without it.
    dialogs.answer(mrYes);
    QVERIFY(fecha(w));
    QCOMPARE(amb.db().value("select count(*) from PRACAS").toInt(), 0);
    VERIFY_DIALOGS(dialogs);
}

// The record being edited is deleted through another connection, so Save finds no row to change.
// After Yes the window drops the change and reloads, finding the table empty.
void TestCadastros::registroRemovidoPorOutraEstacao()
{
    Ambiente amb;
    ScriptedDialogs dialogs;
    amb.db().exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (4, 'SANTOS')");
    auto *w = registers::AbreCadastroPracas();
    clica(w->_sbtnAlterar);
    substitui(w->DBEdit2, "GUARUJA");
    QSqlQuery outra(amb.db().anotherConnection());
    QVERIFY(outra.exec("DELETE FROM PRACAS WHERE CODIGO = 4"));
    // The change is dropped; loading the record as it is now finds it gone.
    dialogs.expect(mtConfirmation,
                   "Não foi possível gravar o registro de código 4: outra estação alterou ou excluiu este registro "
                   "depois que esta janela o carregou.\nNada foi gravado; a alteração feita nesta janela foi "
                   "descartada.\n\nDeseja carregar o registro como está agora?",
                   mrYes);
    clica(w->_sbtnSalvar);
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(w->ClientDataSet1->ChangeCount(), 0);
    // After the reload the dataset has no pending change and no record.
    QVERIFY(w->ClientDataSet1->IsEmpty());
    QVERIFY(fecha(w));
    QCOMPARE(amb.db().value("select count(*) from PRACAS").toInt(), 0);
    VERIFY_DIALOGS(dialogs);
}

// A holiday stored by another tool a tenth of a millisecond past midnight
// (the window reads its date to the millisecond) is changed and deleted as
// any other; a change of another desk the window can see is still refused.
void TestCadastros::dataGravadaAlemDoMilissegundo_data()
{
    QTest::addColumn<QString>("acao");
    QTest::addColumn<QString>("outraEstacao"); // what another desk writes first
    QTest::addColumn<QStringList>("depois");
    QTest::newRow("altera") << "altera" << QString() << QStringList{"1|PROCLAMACAO DA REPUBLICA|15/11/2031"};
    QTest::newRow("exclui") << "exclui" << QString() << QStringList{};
    // A time of 1.1 milliseconds reads as 1 millisecond, unlike the stored 0.1, which reads as 0.
    // The window can see this change, so the save is refused, and after No the description stays
    // as the other desk left it.
    QTest::newRow("outra estacao, um milissegundo depois")
        << "altera" << "UPDATE FERIADOS SET DATA = '2031-11-15 00:00:00.0011' WHERE CODIGO = 1"
        << QStringList{"1|PROCLAMACAO|15/11/2031"};
}

void TestCadastros::dataGravadaAlemDoMilissegundo()
{
    QFETCH(QString, acao);
    QFETCH(QString, outraEstacao);
    QFETCH(QStringList, depois);
    Ambiente amb;
    ScriptedDialogs dialogs;
    amb.db().exec("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (1, 'PROCLAMACAO', "
                  "'2031-11-15 00:00:00.0001')");
    auto *w = registers::AbreCadastroFeriado();
    if (!outraEstacao.isEmpty())
        QVERIFY(QSqlQuery(amb.db().anotherConnection()).exec(outraEstacao));
    if (acao == "altera") {
        clica(w->_sbtnAlterar);
        substitui(w->DBEdit2, "PROCLAMACAO DA REPUBLICA");
        if (!outraEstacao.isEmpty())
            dialogs.expect(mtConfirmation,
                           "Não foi possível gravar o registro de código 1: outra estação alterou ou excluiu este "
                           "registro depois que esta janela o carregou.\nNada foi gravado; a alteração feita nesta "
                           "janela foi descartada.\n\nDeseja carregar o registro como está agora?",
                           mrNo);
        clica(w->_sbtnSalvar);
        VERIFY_DIALOGS(dialogs);
        // Nothing stays pending in either case: the change was either written or discarded.
        QCOMPARE(w->ClientDataSet1->ChangeCount(), 0);
        // A second change of the record saved, as a user goes on.
        if (outraEstacao.isEmpty()) {
            clica(w->_sbtnAlterar);
            // Retyping the date stores it at midnight; tabela shows the same day either way.
            substitui(w->DBEdit3, "15112031");
            clica(w->_sbtnSalvar);
        }
    } else {
        dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
        clica(w->_sbtnExcluir);
    }
    // In the "exclui" row this close writes the pending deletion.
    QVERIFY(fecha(w));
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(tabela(amb.db(), "select CODIGO, DESCRICAO, DATA from FERIADOS"), depois);
}

// A column the database fills when a record is stored (a default, a
// trigger): the window holds what was stored, and the record saved is
// changed again at once, twice, without any desk's conflict.
void TestCadastros::colunaPreenchidaPeloBanco_data()
{
    QTest::addColumn<QString>("janela");
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QStringList>("digitados");
    QTest::addColumn<QString>("edit"); // shows what the database stored
    // mostrados holds one text for the insert and one per change, so it has alteracoes.size() + 1
    // entries: three for two changes.
    QTest::addColumn<QStringList>("mostrados"); // after the insert and after each change
    QTest::addColumn<QStringList>("alteracoes");
    QTest::addColumn<QString>("consulta");
    QTest::addColumn<QStringList>("gravados");
    // A default fills COD_BANCO, which nothing typed, and the edit shows it after every save.
    QTest::newRow("padrao") << "Bancos" << "ALTER TABLE BANCOS ALTER COD_BANCO SET DEFAULT '999'"
                            << QStringList{"DBEdit3=Banco Novo"} << "DBEdit2" << QStringList{"999", "999", "999"}
                            << QStringList{"DBEdit3=Banco Novo SA", "DBEdit3=Banco Novo S/A"}
                            << "select CODIGO, COD_BANCO, NOME_BANCO from BANCOS"
                            << QStringList{"1|999|Banco Novo S/A"};
    // The trigger puts the description in capitals on insert and update. The edit must show the
    // capitals the database stored, not the mixed case typed.
    QTest::newRow("gatilho") << "Pracas"
                             << "CREATE TRIGGER PRACAS_TESTE FOR PRACAS BEFORE INSERT OR UPDATE AS BEGIN "
                                "NEW.DESCRICAO = UPPER(NEW.DESCRICAO); END"
                             << QStringList{"DBEdit2=Santos"} << "DBEdit2"
                             << QStringList{"SANTOS", "SANTOS PORTO", "PORTO DE SANTOS"}
                             << QStringList{"DBEdit2=Santos Porto", "DBEdit2=Porto de Santos"}
                             << "select CODIGO, DESCRICAO from PRACAS" << QStringList{"1|PORTO DE SANTOS"};
}

void TestCadastros::colunaPreenchidaPeloBanco()
{
    QFETCH(QString, janela);
    QFETCH(QString, ddl);
    QFETCH(QStringList, digitados);
    QFETCH(QString, edit);
    QFETCH(QStringList, mostrados);
    QFETCH(QStringList, alteracoes);
    QFETCH(QString, consulta);
    QFETCH(QStringList, gravados);
    Ambiente amb;
    ScriptedDialogs dialogs;
    amb.db().exec(ddl);
    TEditCadastro *w = abreCadastro(janela);
    clica(w->_sbtnIncluir);
    preencheCampos(w, digitados);
    clica(w->_sbtnSalvar);
    // value() returns an empty string past the end, so a short mostrados list fails the compare
    // instead of reading out of range.
    QCOMPARE(campo(w, edit)->text(), mostrados.value(0));
    for (int i = 0; i < alteracoes.size(); ++i) {
        clica(w->_sbtnAlterar);
        preencheCampos(w, {alteracoes.at(i)});
        clica(w->_sbtnSalvar);
        VERIFY_DIALOGS(dialogs);
        QCOMPARE(campo(w, edit)->text(), mostrados.value(i + 1));
    }
    QCOMPARE(w->ClientDataSet1->ChangeCount(), 0);
    QVERIFY(fecha(w));
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(tabela(amb.db(), consulta), gravados);
}

// An empty QSqlDatabase as the process connection makes the numbering query fail. Save must show
// one error, stay in insert mode with Save enabled, and write nothing. With the connection
// restored, the same record saves with code 1.
void TestCadastros::falhaDoProximoCodigoParaOSalvar()
{
    Ambiente amb;
    ScriptedDialogs dialogs;
    auto *w = registers::AbreCadastroPracas();
    clica(w->_sbtnIncluir);
    digita(w->DBEdit2, "Santos");
    // The numbering query cannot run: the save stops with its message.
    DefineConexao(QSqlDatabase());
    dialogs.answer(mrOk);
    clica(w->_sbtnSalvar);
    // Only one dialog: the failure stops the save before any other message.
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().type, mtError);
    QCOMPARE(w->ClientDataSet1->State(), platform::dsInsert);
    QVERIFY(w->_sbtnSalvar->isEnabled());
    QCOMPARE(amb.db().value("select count(*) from PRACAS").toInt(), 0);

    DefineConexao(amb.db().connection());
    clica(w->_sbtnSalvar);
    QCOMPARE(tabela(amb.db(), "select CODIGO, DESCRICAO from PRACAS"), QStringList{"1|Santos"});
    VERIFY_DIALOGS(dialogs);
}

// Closing the search with BitBtn2, without choosing, resets CodigoBusca from the stale 1 to 0. The
// window stays on record 2 instead of jumping to 1.
void TestCadastros::buscaSemEscolhaMantemRegistro()
{
    Ambiente amb;
    ScriptedDialogs dialogs;
    amb.db().exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, 'Santos')");
    amb.db().exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (2, 'Campinas')");
    auto *w = registers::AbreCadastroPracas();
    clica(w->_sbtnProximo);
    w->CodigoBusca = 1; // left from an earlier search
    platform::SetShownHook([](QWidget *shown) {
        auto *busca = qobject_cast<TBusBase *>(shown);
        QVERIFY(busca);
        substitui(busca->Edit1, "Santos");
        clica(busca->BtB1);
        clica(busca->BitBtn2);
    });
    clica(w->SpeedButton1);
    QCOMPARE(w->CodigoBusca, 0);
    QCOMPARE(w->DBEdit1->text(), QString("2"));
    QVERIFY(w->frame()->isEnabled());
    VERIFY_DIALOGS(dialogs);
}

// Include fills four required columns with defaults. Even after the test clears them, Save writes
// N, N, 1 and 1, and the name goes in capitals.
void TestCadastros::cedenteObrigatoriosVazios()
{
    Ambiente amb;
    ScriptedDialogs dialogs;
    auto *w = registers::AbreCadastroCedente();
    clica(w->_sbtnIncluir);
    digita(w->DBEdit2, "gama");
    auto &cds = *w->ClientDataSet1;
    QCOMPARE(cds.FieldByName("LIMITE_OPERACIONAL")->AsInteger(), 1);
    QCOMPARE(cds.FieldByName("CODIGO_NATUREZA")->AsInteger(), 1);
    QCOMPARE(cds.FieldByName("NECESSITA_LIBERACAO")->AsString(), QString("N"));
    // Clear empties the fields directly, without touching the edits, so only the save path can
    // fill them again.
    for (const char *f : {"LIMITE_OPERACIONAL", "CODIGO_NATUREZA", "NECESSITA_LIBERACAO", "SIMPLES"})
        cds.FieldByName(f)->Clear();
    clica(w->_sbtnSalvar);
    QCOMPARE(tabela(amb.db(), "select CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
                              "CODIGO_NATUREZA from CEDENTES"),
             QStringList{"1|GAMA|N|N|1|1"});

    // A new assignor stored by moving to another record can be written too.
    clica(w->_sbtnIncluir);
    digita(w->DBEdit2, "delta");
    // Previous stores the new record in the window without Save; closing writes it with the same
    // defaults.
    clica(w->_sbtnAnterior);
    QVERIFY(fecha(w));
    QCOMPARE(tabela(amb.db(), "select CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
                              "CODIGO_NATUREZA from CEDENTES order by CODIGO"),
             (QStringList{"1|GAMA|N|N|1|1", "2|DELTA|N|N|1|1"}));
    VERIFY_DIALOGS(dialogs);
}

void TestCadastros::cedenteTaxasEJuros()
{
    Ambiente amb;
    ScriptedDialogs dialogs;
    amb.db().exec("INSERT INTO CEDENTES (CODIGO, NOME, CGC, ADVALOREM, ISS, IOF, IOF_AD, DESP_OPE, DESP_SER, "
                  "VLFLOAT, FATOR, TIPOCALCULO, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA) "
                  "VALUES (1, 'ALFA', '12345678909', 1.5, 2, 0.0041, 0.38, 1234.5, 5, 2, 3.25, '1', 'S', 'N', 1, 1)");
    auto *w = registers::AbreCadastroCedente();
    QStringList taxas;
    for (TDBEdit *e : {w->DBEdit10, w->DBEdit11, w->DBEdit12, w->DBEdit13, w->DBEdit14, w->DBEdit15, w->DBEdit16,
                       w->DBEdit17})
        taxas << e->text();
    // Rates show with a decimal comma, at least two decimals and thousands grouped with a dot, and
    // extra decimals are kept. 1234.5 shows as "1.234,50" and 0.0041 as "0,0041".
    QCOMPARE(taxas, (QStringList{"1,50", "2,00", "1.234,50", "0,0041", "0,38", "5,00", "2,00", "3,25"}));
    QCOMPARE(w->DBEdit9->EditText(), QString("123.456.789-09"));
    // TIPOCALCULO '1' shows as a checked box.
    QVERIFY(w->DBCheckBox1->isChecked());

    // Rates are typed as numbers; the compound-interest box stores "1"/"0";
    // names go in upper case.
    clica(w->_sbtnAlterar);
    clica(w->DBCheckBox1);
    QVERIFY(!w->DBCheckBox1->isChecked());
    substitui(w->DBEdit17, "2,75");
    substitui(w->DBEdit2, "alfa e filhos");
    QCOMPARE(w->DBEdit2->text(), QString("ALFA E FILHOS"));
    clica(w->_sbtnSalvar);
    QCOMPARE(w->DBEdit17->text(), QString("2,75"));
    QCOMPARE(tabela(amb.db(), "select NOME, FATOR, TIPOCALCULO, SIMPLES from CEDENTES"),
             QStringList{"ALFA E FILHOS|2.75|0|S"});
    clica(w->_sbtnAlterar);
    clica(w->DBCheckBox1);
    clica(w->_sbtnSalvar);
    // Checking the box again stores '1'.
    QCOMPARE(amb.db().value("select TIPOCALCULO from CEDENTES").toString(), QString("1"));
    VERIFY_DIALOGS(dialogs);
}

// When a message is expected, mostrado is not compared, because the focus stays in the document
// edit. gravado shows that the document is stored as digits, even when it was typed with
// punctuation or failed its check.
void TestCadastros::cedenteDocumento_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<QString>("gravado");
    QTest::newRow("cpf") << "12345678909" << "" << "123.456.789-09" << "12345678909";
    QTest::newRow("cpf invalido") << "12345678900" << "CPF Inválido!" << "" << "12345678900";
    QTest::newRow("cnpj") << "11222333000181" << "" << "11.222.333/0001-81" << "11222333000181";
    QTest::newRow("cnpj invalido") << "11222333000182" << "CNPJ Inválido!" << "" << "11222333000182";
    // Thirteen digits already get the fourteen-digit check and its message.
    QTest::newRow("13 digitos conferidos como cnpj") << "1122233300018" << "CNPJ Inválido!" << "" << "1122233300018";
    QTest::newRow("cpf digitado com pontuacao") << "123.456.789-09" << "" << "123.456.789-09" << "12345678909";
}

void TestCadastros::cedenteDocumento()
{
    QFETCH(QString, digitado);
    QFETCH(QString, mensagem);
    QFETCH(QString, mostrado);
    QFETCH(QString, gravado);
    Ambiente amb;
    ScriptedDialogs dialogs;
    auto *w = registers::AbreCadastroCedente();
    clica(w->_sbtnIncluir);
    digita(w->DBEdit2, "alfa");
    digita(w->DBEdit9, digitado);
    if (!mensagem.isEmpty())
        dialogs.expect(mtCustom, mensagem);
    // Clicking DBEdit8 takes the focus from DBEdit9, and leaving it runs the document check.
    clica(w->DBEdit8);
    VERIFY_DIALOGS(dialogs);
    if (mensagem.isEmpty()) {
        QCOMPARE(foco(), w->DBEdit8);
        QCOMPARE(w->DBEdit9->EditText(), mostrado);
    } else {
        // After a failed check the focus is put back in the document edit.
        QCOMPARE(foco(), w->DBEdit9);
    }
    // A failed check does not keep the record from being saved.
    clica(w->_sbtnSalvar);
    QCOMPARE(amb.db().value("select CGC from CEDENTES").toString(), gravado);
    VERIFY_DIALOGS(dialogs);
}

// With cbSisCobranca 'S', five of the eight rate labels change. ISS, DESP.OPERACIONAL and
// DESP.SERVIÇO read the same in both modes.
void TestCadastros::cedenteModoCobranca_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QStringList>("rotulos");
    QTest::newRow("compra") << "N"
                            << QStringList{"ADVALOREM", "ISS", "DESP.OPERACIONAL", "IOF", "IOF.ADICIONAL",
                                           "DESP.SERVIÇO", "FLOAT", "FATOR"};
    QTest::newRow("cobranca") << "S"
                              << QStringList{"Tx.Serviço", "ISS", "DESP.OPERACIONAL", "Float 1 (%)", "Float 2 (%)",
                                             "DESP.SERVIÇO", "Tx Cobrança(%)", "TaCob"};
}

void TestCadastros::cedenteModoCobranca()
{
    QFETCH(QString, modo);
    QFETCH(QStringList, rotulos);
    Ambiente amb;
    // The parameter is written before the window opens, so its labels must reflect it from the
    // start.
    amb.parametro("cbSisCobranca", modo);
    auto *w = registers::AbreCadastroCedente();
    QStringList lidos;
    for (TDBEdit *e : {w->DBEdit10, w->DBEdit11, w->DBEdit12, w->DBEdit13, w->DBEdit14, w->DBEdit15, w->DBEdit16,
                       w->DBEdit17}) {
        // Labels are matched by buddy, so each edit adds the text of every label that points at
        // it, in the edits' order. A missing or extra buddy changes the list.
        const QList<QLabel *> labels = w->findChildren<QLabel *>();
        for (QLabel *l : labels)
            if (l->buddy() == e)
                lidos << l->text();
    }
    QCOMPARE(lidos, rotulos);
}

// fulano is the document of the debtor already stored and ciclano that of the one inserted later.
// The punctuated row shows the duplicate check compares digits, not the stored text.
void TestCadastros::sacadoDuplicado_data()
{
    QTest::addColumn<QString>("fulano");
    QTest::addColumn<QString>("ciclano");
    QTest::newRow("so digitos") << "12345678909" << "11222333000181";
    // An older installation stored the documents masked.
    QTest::newRow("com pontuacao") << "123.456.789-09" << "11.222.333/0001-81";
}

void TestCadastros::sacadoDuplicado()
{
    QFETCH(QString, fulano);
    QFETCH(QString, ciclano);
    Ambiente amb;
    ScriptedDialogs dialogs;
    amb.db().exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (1, 'FULANO', '" + fulano + "')");
    auto *w = registers::AbreCadastroSacado();
    clica(w->_sbtnIncluir);
    QCOMPARE(foco(), w->DBEdit9);
    // The same digits as the stored debtor: leaving the edit names that debtor in the error.
    digita(w->DBEdit9, "12345678909");
    dialogs.expect(mtError, "Sacado FULANO já Cadastrado");
    clica(w->DBEdit2);
    QCOMPARE(foco(), w->DBEdit9);
    // Saving leaves the edit first: the same refusal stops the save.
    dialogs.expect(mtError, "Sacado FULANO já Cadastrado");
    clica(w->_sbtnSalvar);
    // The refused save stays in insert mode.
    QCOMPARE(w->ClientDataSet1->State(), platform::dsInsert);
    VERIFY_DIALOGS(dialogs);

    // A document registered meanwhile by someone else is refused on save.
    substitui(w->DBEdit9, "11222333000181");
    digita(w->DBEdit2, "beltrano");
    QCOMPARE(foco(), w->DBEdit2);
    // Inserted after the document was left and checked, so only the check made at save time can
    // catch it; that message carries no name.
    amb.db().exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (2, 'CICLANO', '" + ciclano + "')");
    dialogs.expect(mtError, "Sacado já Cadastrado");
    clica(w->_sbtnSalvar);
    QCOMPARE(w->ClientDataSet1->State(), platform::dsInsert);
    // ... and when the window closes: the user may stay, nothing is written.
    dialogs.expect(mtConfirmation,
                   "Sacado já Cadastrado\n\nFechar a janela mesmo assim? As alterações não gravadas serão perdidas.",
                   mrNo);
    QVERIFY(!fecha(w));
    QCOMPARE(tabela(amb.db(), "select CODIGO, NOME, CGC from SACADOS order by CODIGO"),
             (QStringList{"1|FULANO|" + fulano, "2|CICLANO|" + ciclano}));
    // Cancel drops the new record, so the close that follows asks nothing.
    clica(w->_sbtnCancelar);
    QVERIFY(fecha(w));
    VERIFY_DIALOGS(dialogs);
}

// TIP_ENT_TITULOS 'P' checks the digits when the document edit is left. Another value, or no
// parameter, accepts an invalid document and masks it. A four-digit text is neither checked nor
// masked.
void TestCadastros::sacadoConferenciaDoDocumento_data()
{
    QTest::addColumn<QString>("tipoEntrada");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("mostrado");
    QTest::newRow("proposta cpf invalido") << "P" << "12345678900" << "CPF Inválido!" << "";
    QTest::newRow("proposta cnpj invalido") << "P" << "11222333000182" << "CNPJ Inválido!" << "";
    QTest::newRow("proposta cpf valido") << "P" << "12345678909" << "" << "123.456.789-09";
    QTest::newRow("outra entrada aceita cpf invalido") << "1" << "12345678900" << "" << "123.456.789-00";
    QTest::newRow("sem parametro aceita cnpj invalido") << "" << "11222333000182" << "" << "11.222.333/0001-82";
    QTest::newRow("outro tamanho sem mascara") << "P" << "1234" << "" << "1234";
}

void TestCadastros::sacadoConferenciaDoDocumento()
{
    QFETCH(QString, tipoEntrada);
    QFETCH(QString, digitado);
    QFETCH(QString, mensagem);
    QFETCH(QString, mostrado);
    Ambiente amb;
    if (!tipoEntrada.isEmpty())
        amb.parametro("TIP_ENT_TITULOS", tipoEntrada);
    ScriptedDialogs dialogs;
    auto *w = registers::AbreCadastroSacado();
    clica(w->_sbtnIncluir);
    digita(w->DBEdit9, digitado);
    if (!mensagem.isEmpty())
        dialogs.expect(mtError, mensagem);
    clica(w->DBEdit2);
    VERIFY_DIALOGS(dialogs);
    if (mensagem.isEmpty()) {
        QCOMPARE(foco(), w->DBEdit2);
        QCOMPARE(w->DBEdit9->EditText(), mostrado);
        digita(w->DBEdit2, "fulano");
        clica(w->_sbtnSalvar);
        // The stored document is the digits as typed, without the mask.
        QCOMPARE(amb.db().value("select CGC from SACADOS").toString(), digitado);
    } else {
        QCOMPARE(foco(), w->DBEdit9);
    }
    VERIFY_DIALOGS(dialogs);
}

void TestCadastros::camposLegiveis_data()
{
    QTest::addColumn<QString>("janela");
    QTest::newRow("cedente") << "Cedente";
    QTest::newRow("sacado") << "Sacado";
    QTest::newRow("feriado") << "Feriado";
    QTest::newRow("pracas") << "Pracas";
    QTest::newRow("bancos") << "Bancos";
}

// Labels and edits do not cover one another, every edit shows a value as
// long as its field holds whole, and numbers stand at the right.
void TestCadastros::camposLegiveis()
{
    QFETCH(QString, janela);
    Ambiente amb;
    // Names and addresses as long as their fields hold, in capitals.
    const QString nome = QStringLiteral("COMÉRCIO DE AÇÚCAR E ÁLCOOL SÃO JOÃO LTD");
    const QString trinta = QStringLiteral("JARDIM PAULISTANO DE SÃO BENTO");
    const QString endereco = QStringLiteral("AVENIDA BRIGADEIRO FARIA LIMA 3477 CJ 12");
    amb.db().exec("INSERT INTO CEDENTES (CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, CGC, DESP_OPE, SIMPLES, "
                  "NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA) VALUES (1, '" + nome + "', '" + endereco
                  + "', '" + trinta + "', '" + trinta + "', '11222333000181', 1234567.89, 'N', 'N', 1, 1)");
    amb.db().exec("INSERT INTO SACADOS (CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, CGC) VALUES (1, '" + nome + "', '"
                  + endereco + "', '" + trinta + "', '" + trinta + "', '11222333000181')");
    amb.db().exec("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (1, '" + nome + "', '2013-12-25')");
    amb.db().exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, '" + nome + "')");
    amb.db().exec("INSERT INTO BANCOS (CODIGO, NOME_BANCO, COD_BANCO) VALUES (1, '" + nome + "', '341')");
    TEditCadastro *w = abreCadastro(janela);
    // Sizes and font metrics are read only once the window is exposed on screen.
    QVERIFY(QTest::qWaitForWindowExposed(w->frame()));

    QList<QWidget *> campos;
    // Only visible labels, edits and check boxes are compared, each pair once, with i < j.
    for (QWidget *c : w->findChildren<QWidget *>())
        if ((qobject_cast<QLabel *>(c) || qobject_cast<TDBEdit *>(c) || qobject_cast<TDBCheckBox *>(c))
            && c->isVisible())
            campos << c;
    for (int i = 0; i < campos.size(); ++i)
        for (int j = i + 1; j < campos.size(); ++j)
            QVERIFY2(!campos[i]->geometry().intersects(campos[j]->geometry()),
                     qPrintable(campos[i]->objectName() + " covers " + campos[j]->objectName()));

    for (TDBEdit *e : w->findChildren<TDBEdit *>()) {
        const int livre = e->width() - 10; // less the frame and the margins
        QVERIFY2(e->fontMetrics().horizontalAdvance(e->text()) <= livre,
                 qPrintable(e->objectName() + " cuts \"" + e->text() + "\""));
        const bool numero = e->Field()->IsNumeric();
        // Only the horizontal alignment bits are compared: numeric fields must be right-aligned
        // and every other field left-aligned.
        QCOMPARE(e->alignment() & Qt::AlignHorizontal_Mask, numero ? Qt::AlignRight : Qt::AlignLeft);
    }
}

void TestCadastros::letrasCompostas_data()
{
    QTest::addColumn<QString>("janela");
    QTest::addColumn<QStringList>("antes"); // typed first, plain keys
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("digitado"); // accents by dead keys
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<QString>("consulta");
    QTest::addColumn<QString>("gravado");

    QTest::newRow("nome do cedente em maiusculas")
        << "Cedente" << QStringList{} << "DBEdit2" << "cão são joão" << "CÃO SÃO JOÃO"
        << "select NOME from CEDENTES" << "CÃO SÃO JOÃO";
    QTest::newRow("endereco do cedente") << "Cedente" << QStringList{} << "DBEdit3" << "praça da sé, 1º"
                                         << "PRAÇA DA SÉ, 1º" << "select ENDERECO from CEDENTES"
                                         << "PRAÇA DA SÉ, 1º";
    QTest::newRow("nome do sacado em maiusculas")
        << "Sacado" << QStringList{"DBEdit9=12345678909"} << "DBEdit2" << "antônio güell à vista"
        << "ANTÔNIO GÜELL À VISTA" << "select NOME from SACADOS" << "ANTÔNIO GÜELL À VISTA";
    // Thirty-nine plain letters leave room for one more character. The "ã" becomes the fortieth,
    // as "Ã", and the "é" is cut, both on screen and in the table.
    const QString trintaENove(39, u'A');
    QTest::newRow("nome no limite do campo")
        << "Cedente" << QStringList{} << "DBEdit2" << trintaENove + "ãé" << trintaENove + "Ã"
        << "select NOME from CEDENTES" << trintaENove + "Ã";
    QTest::newRow("descricao do feriado como digitada")
        << "Feriado" << QStringList{"DBEdit3=25122013"} << "DBEdit2" << "Paixão" << "Paixão"
        << "select DESCRICAO from FERIADOS" << "Paixão";
    // In the date the composed letters are refused, while the digits around them fill the mask.
    QTest::newRow("data do feriado recusa a letra")
        << "Feriado" << QStringList{"DBEdit2=Natal"} << "DBEdit3" << "25ã12é2013" << "25/12/2013"
        << "select DATA from FERIADOS" << "25/12/2013";
}

// A letter composed with a dead key ("~" then "a") is taken as the same
// letter typed on a key: in capitals where the edit types capitals, as
// typed elsewhere, refused where a letter is, cut at the field's size.
void TestCadastros::letrasCompostas()
{
    QFETCH(QString, janela);
    QFETCH(QStringList, antes);
    QFETCH(QString, edit);
    QFETCH(QString, digitado);
    QFETCH(QString, mostrado);
    QFETCH(QString, consulta);
    QFETCH(QString, gravado);
    Ambiente amb;
    ScriptedDialogs dialogs;
    TEditCadastro *w = abreCadastro(janela);
    clica(w->_sbtnIncluir);
    preencheCampos(w, antes);
    TDBEdit *e = campo(w, edit);
    // digita with an empty text only gives the edit the focus, so the dead-key sequence reaches
    // it.
    digita(e, QString());
    TypeWithDeadKeys(e, digitado);
    QCOMPARE(e->EditText(), mostrado);
    clica(w->_sbtnSalvar);
    QCOMPARE(tabela(amb.db(), consulta), QStringList{gravado});
    // Checked again after Save, to confirm the saved record shows the same text.
    QCOMPARE(e->EditText(), mostrado);
    VERIFY_DIALOGS(dialogs);
}

int main(int argc, char *argv[])
{
    // The application object must exist before any widget is made; qExec then runs the private
    // slots in the order they are declared.
    platform::Application app(argc, argv);
    TestCadastros test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_cadastros.moc"
