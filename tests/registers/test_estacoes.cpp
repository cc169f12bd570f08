// The register windows at two desks on one database: a record another desk
// changed is never overwritten, and one debtor document makes one debtor.
// The second desk is another connection or this executable started again
// (OtherDesk), driving the real window.

#include "ambiente.h"

#include "core/utils.h"
#include "other_desk.h"
#include "platform/data/sqlclientdataset.h"
#include "registers/db_controls.h"
#include "registers/edit_bancos.h"
#include "registers/edit_cedente.h"
#include "registers/edit_feriado.h"
#include "registers/edit_pracas.h"
#include "registers/edit_sacado.h"

#include <QSqlQuery>
#include <QToolButton>

using platform::ScriptedDialogs;

namespace {

// Each register: its window, the record the test seeds, the edit and
// column the desks change.
struct Registro {
    const char *janela;
    const char *semente;
    const char *edit;
    const char *coluna;
    const char *tabela;
};
const Registro kRegistros[] = {
    {"Cedente",
     "INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA, "
     "ADVALOREM) VALUES (3, 'ACME', 'N', 'N', 1, 1, 1.5)",
     "DBEdit2", "NOME", "CEDENTES"},
    {"Sacado", "INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (3, 'JOSE', '11144477735')", "DBEdit2", "NOME",
     "SACADOS"},
    {"Feriado", "INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (3, 'NATAL', '2026-12-25')", "DBEdit2",
     "DESCRICAO", "FERIADOS"},
    {"Pracas", "INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (3, 'SANTOS')", "DBEdit2", "DESCRICAO", "PRACAS"},
    {"Bancos", "INSERT INTO BANCOS (CODIGO, NOME_BANCO, COD_BANCO) VALUES (3, 'BANCO UM', '001')", "DBEdit3",
     "NOME_BANCO", "BANCOS"},
};

const Registro &registro(const QString &janela)
{
    for (const Registro &r : kRegistros)
        if (janela == QLatin1String(r.janela))
            return r;
    qFatal("no register %s", qPrintable(janela));
}

// Edits record 3 of the window's register: its column becomes `texto`.
void altera(TEditCadastro *w, const Registro &r, const QString &texto)
{
    QVERIFY(w->ClientDataSet1->Locate("CODIGO", 3, {}));
    clica(w->_sbtnAlterar);
    substitui(w->findChild<TDBEdit *>(r.edit), texto);
}

QString mensagemAlterado(int codigo)
{
    return QStringLiteral("Não foi possível gravar o registro de código %1: outra estação alterou ou excluiu este "
                          "registro depois que esta janela o carregou.\nNada foi gravado; a alteração feita nesta "
                          "janela foi descartada.")
        .arg(codigo);
}

const QString kDocumento = QStringLiteral("52998224725");

// The second program. Role "salva JANELA": opens the register, edits record
// 3, says "pronta"; on "grava" saves, closes the window with "Sair" and
// tells every box. Role "sacado N": registers a debtor named N with
// kDocumento and does the same.
int Estacao(const QString &papel, const QString &banco)
{
    TestDb db(TestDb::Existing{banco});
    DefineConexao(db.connection());
    QTemporaryDir dir;
    DefineDiretorioSistema(dir.path());
    ScriptedDialogs caixas;
    QMainWindow principal;
    auto *area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    principal.resize(1000, 700);
    platform::SetMdiArea(area);
    principal.show();
    QApplication::setActiveWindow(&principal);

    const QStringList partes = papel.split(u' ');
    TEditCadastro *w = nullptr;
    if (partes.at(0) == QLatin1String("salva")) {
        w = abreCadastro(partes.at(1));
        altera(w, registro(partes.at(1)), QStringLiteral("DESK"));
    } else {
        auto *s = registers::AbreCadastroSacado();
        w = s;
        clica(s->_sbtnIncluir);
        digita(s->DBEdit9, kDocumento);
        substitui(s->DBEdit2, partes.at(1));
    }
    OtherDesk::tell(QStringLiteral("pronta"));
    if (OtherDesk::hear() != QLatin1String("grava"))
        return 1;
    // Every box answered No: nothing is reloaded, the window may close.
    for (int i = 0; i < 6; ++i)
        caixas.answer(mrNo);
    clica(w->_sbtnSalvar);
    clica(w->_sbtnSair);
    for (const QString &texto : caixas.texts())
        OtherDesk::tell(QStringLiteral("caixa ") + QString(texto).replace(u'\n', u' '));
    caixas.clear();
    OtherDesk::tell(QStringLiteral("fim"));
    platform::SetMdiArea(nullptr);
    DefineDiretorioSistema(QString());
    return 0;
}

} // namespace

class TestEstacoes : public QObject {
    Q_OBJECT

private slots:
    void alteradoEmOutraEstacao_data();
    void alteradoEmOutraEstacao();
    void salvoAoMesmoTempo();
    void mesmoDocumentoAoMesmoTempo();
    void baseComDocumentoRepetido();
};

void TestEstacoes::alteradoEmOutraEstacao_data()
{
    QTest::addColumn<QString>("janela");
    QTest::addColumn<bool>("recarrega");
    for (const Registro &r : kRegistros) {
        QTest::newRow(qPrintable(QString("%1 recarrega").arg(r.janela))) << QString(r.janela) << true;
        QTest::newRow(qPrintable(QString("%1 sem recarregar").arg(r.janela))) << QString(r.janela) << false;
    }
}

// The window loaded the record before another desk saved it: saving at
// this desk writes nothing, names the record, offers to load it as it is
// now; closing afterwards writes nothing either.
void TestEstacoes::alteradoEmOutraEstacao()
{
    QFETCH(QString, janela);
    QFETCH(bool, recarrega);
    const Registro &r = registro(janela);
    Ambiente amb;
    amb.db().exec(r.semente);
    ScriptedDialogs dialogs;
    TEditCadastro *w = abreCadastro(janela);
    QSqlQuery outra(amb.db().anotherConnection());
    QVERIFY(outra.exec(QString("UPDATE %1 SET %2 = 'OUTRA' WHERE CODIGO = 3").arg(r.tabela, r.coluna)));
    altera(w, r, "MINHA");
    dialogs.expect(mtConfirmation, mensagemAlterado(3) + "\n\nDeseja carregar o registro como está agora?",
                   recarrega ? mrYes : mrNo);
    clica(w->_sbtnSalvar);
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(w->ClientDataSet1->ChangeCount(), 0);
    QCOMPARE(w->ClientDataSet1->FieldByName("CODIGO")->AsInteger(), 3);
    // Reloaded: as the other desk left it; else as this window loaded it.
    const QString mostrado = w->ClientDataSet1->FieldByName(r.coluna)->AsString();
    if (recarrega)
        QCOMPARE(mostrado, QString("OUTRA"));
    else
        QVERIFY2(mostrado != "MINHA" && mostrado != "OUTRA", qPrintable(mostrado));
    clica(w->_sbtnSair);
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(amb.db().value(QString("SELECT %1 FROM %2 WHERE CODIGO = 3").arg(r.coluna, r.tabela)).toString(),
             QString("OUTRA"));
}

// Another desk saves the same record at the same moment (its transaction
// holds the record while this desk writes): the desk that comes second
// writes nothing, is told, and closing its window writes nothing later.
void TestEstacoes::salvoAoMesmoTempo()
{
    TestDb db;
    for (const Registro &r : kRegistros)
        db.exec(r.semente);
    for (const Registro &r : kRegistros) {
        OtherDesk desk(QStringLiteral("salva %1").arg(r.janela), db.databaseName());
        const QString pronta = desk.readLine();
        QVERIFY2(pronta == "pronta", qPrintable(pronta + '\n' + desk.errors()));
        QSqlDatabase outra = db.anotherConnection();
        QVERIFY(outra.transaction());
        QSqlQuery q(outra);
        QVERIFY(q.exec(QString("UPDATE %1 SET %2 = 'PRIMEIRA' WHERE CODIGO = 3").arg(r.tabela, r.coluna)));
        desk.writeLine("grava");
        QVERIFY(outra.commit());
        QStringList caixas;
        for (QString linha = desk.readLine(); linha != "fim"; linha = desk.readLine()) {
            QVERIFY2(linha.startsWith("caixa "), qPrintable(linha + '\n' + desk.errors()));
            caixas << linha.mid(6);
        }
        QCOMPARE(desk.finish(), 0);
        QCOMPARE(caixas.size(), 1);
        QVERIFY2(caixas.first().startsWith("Não foi possível gravar o registro de código 3: outra estação"),
                 qPrintable(caixas.first()));
        QCOMPARE(db.value(QString("SELECT %1 FROM %2 WHERE CODIGO = 3").arg(r.coluna, r.tabela)).toString(),
                 QString("PRIMEIRA"));
    }
}

// Two desks register a debtor with one document at the same moment: one
// debtor is stored, the other desk is told it exists.
void TestEstacoes::mesmoDocumentoAoMesmoTempo()
{
    TestDb db;
    OtherDesk a("sacado ANA", db.databaseName());
    OtherDesk b("sacado BIA", db.databaseName());
    for (OtherDesk *desk : {&a, &b}) {
        const QString linha = desk->readLine();
        QVERIFY2(linha == "pronta", qPrintable(linha + '\n' + desk->errors()));
    }
    a.writeLine("grava");
    b.writeLine("grava");
    QStringList recusas;
    for (OtherDesk *desk : {&a, &b}) {
        for (QString linha = desk->readLine(); linha != "fim"; linha = desk->readLine()) {
            QVERIFY2(linha.startsWith("caixa "), qPrintable(linha + '\n' + desk->errors()));
            recusas << linha.mid(6);
        }
        QCOMPARE(desk->finish(), 0);
    }
    QCOMPARE(db.value(QString("SELECT COUNT(*) FROM SACADOS WHERE CGC = '%1'").arg(kDocumento)).toInt(), 1);
    // The desk that came second: refused on saving (and again on closing,
    // answered No: its record is not kept).
    QVERIFY2(!recusas.isEmpty() && recusas.first().contains("Sacado já Cadastrado"), qPrintable(recusas.join('\n')));
    for (const QString &texto : recusas)
        QVERIFY2(!texto.contains("foi gravado com o código"), qPrintable(texto));
}

// A database that already holds two debtors with one document keeps
// working: the register opens, edits them and registers others.
void TestEstacoes::baseComDocumentoRepetido()
{
    Ambiente amb;
    amb.db().exec(QString("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (1, 'UM', '%1')").arg(kDocumento));
    amb.db().exec(QString("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (2, 'DOIS', '%1')").arg(kDocumento));
    ScriptedDialogs dialogs;
    auto *w = registers::AbreCadastroSacado();
    QVERIFY(w->ClientDataSet1->Locate("CODIGO", 2, {}));
    clica(w->_sbtnAlterar);
    substitui(w->DBEdit2, "DOIS B");
    clica(w->_sbtnSalvar);
    clica(w->_sbtnIncluir);
    digita(w->DBEdit9, "11144477735");
    substitui(w->DBEdit2, "TRES");
    clica(w->_sbtnSalvar);
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(amb.db().rows("SELECT CODIGO, NOME FROM SACADOS ORDER BY CODIGO"),
             (QList<QVariantList>{{1, "UM"}, {2, "DOIS B"}, {3, "TRES"}}));
    // The repeated document is still refused for a new debtor.
    clica(w->_sbtnIncluir);
    digita(w->DBEdit9, kDocumento);
    dialogs.expect(mtError, "Sacado UM já Cadastrado");
    tecla(Qt::Key_Tab);
    VERIFY_DIALOGS(dialogs);
}

DESKS_TEST_MAIN(TestEstacoes, Estacao)
#include "test_estacoes.moc"
