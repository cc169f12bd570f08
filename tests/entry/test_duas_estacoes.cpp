// Two programs on one database, each saving a purchase of the same assignor
// at the same moment: both purchases are stored, each under its own
// operation number. The second program is this executable started again
// (OtherDesk); it drives the purchase entry window as the operator does and
// saves with F5. And another program that keeps the assignor held: the
// purchase waits a bounded time, then is refused naming it.

#include "entry_fixture.h"

#include "core/utils.h"
#include "entry/proposta_simples.h"
#include "other_desk.h"
#include "platform/ui/mdi.h"
#include "registers/bus_ced.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QMdiArea>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <poll.h>

namespace {

// Another program that changed the assignor and left the change
// uncommitted (an isql session, a report tool): says "segurando", and rolls
// back when told "solta" (or, should nobody tell it, after a minute), then
// says "soltou".
int SeguraCedente(const QString &banco)
{
    TestDb db(TestDb::Existing{banco});
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    if (!q.exec(QStringLiteral("UPDATE CEDENTES SET NOME = NOME WHERE CODIGO = 7"))) {
        OtherDesk::tell(QStringLiteral("falhou ") + q.lastError().text());
        return 1;
    }
    OtherDesk::tell(QStringLiteral("segurando"));
    pollfd entrada{0, POLLIN, 0};
    if (::poll(&entrada, 1, 60000) > 0)
        OtherDesk::hear();
    c.rollback();
    OtherDesk::tell(QStringLiteral("soltou"));
    return 0;
}

// The second program: opens the entry window on the database, chooses the
// assignor in the search, lists one title numbered after its role, says
// "pronta", and on "grava" saves with F5; then tells the operation number
// and every message box it met.
int Estacao(const QString &papel, const QString &banco)
{
    if (papel == QLatin1String("segura"))
        return SeguraCedente(banco);
    QTemporaryDir dir;
    DefineDiretorioSistema(dir.path());
    GravaParametro(QStringLiteral("D0_Compensacao"), QStringLiteral("S"));
    TestDb db(TestDb::Existing{banco});
    DefineConexao(db.connection());
    platform::ScriptedDialogs caixas;

    QMdiArea mdi;
    mdi.resize(1200, 900);
    mdi.show();
    QApplication::setActiveWindow(&mdi);
    QTest::qWaitForWindowActive(&mdi);
    platform::SetMdiArea(&mdi);
    platform::ScopedShownHook busca([](QWidget *window) {
        if (auto *b = qobject_cast<TBus_Ced *>(window)) {
            b->Edit1->setText(CedenteAcme().Nome);
            b->BtB1->click();
            b->BtOk->click();
        }
    });

    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    if (w->CodigoCedente != CedenteAcme().Codigo) {
        OtherDesk::tell(QStringLiteral("sem cedente"));
        return 1;
    }
    ListaTitulo(w, Entrada.addDays(30), papel == QLatin1String("A") ? 1000 : 2000, CpfJose, QStringLiteral("D"),
                papel);
    w->CalculaTotais();
    OtherDesk::tell(QStringLiteral("pronta"));
    if (OtherDesk::hear() != QLatin1String("grava"))
        return 1;
    Tecla(Qt::Key_F5);
    // The desk that lost the number it drew is told the one it got: the
    // only box a save may show here; the test checks its text.
    for (const QString &texto : caixas.texts())
        OtherDesk::tell(QStringLiteral("caixa ") + QString(texto).replace(u'\n', u' '));
    caixas.clear();
    OtherDesk::tell(QStringLiteral("aditivo %1").arg(w->NumeroAditivo));
    platform::SetMdiArea(nullptr);
    DefineDiretorioSistema(QString());
    return 0;
}

} // namespace

class TestDuasEstacoes : public QObject {
    Q_OBJECT

private slots:
    void mesmoCedenteAoMesmoTempo();
    void cedentePresoPorOutroPrograma();
};

void TestDuasEstacoes::mesmoCedenteAoMesmoTempo()
{
    TestDb db;
    db.exec(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (1, '%1', '%2')").arg(NomeJose, CpfJose));
    GravaCedente(db, CedenteAcme());

    OtherDesk a(QStringLiteral("A"), db.databaseName());
    OtherDesk b(QStringLiteral("B"), db.databaseName());
    // Both wait with the title listed; then both save at once.
    for (OtherDesk *desk : {&a, &b}) {
        const QString linha = desk->readLine();
        QVERIFY2(linha == QLatin1String("pronta"), qPrintable(linha + u'\n' + desk->errors()));
    }
    a.writeLine(QStringLiteral("grava"));
    b.writeLine(QStringLiteral("grava"));

    QMap<QString, int> disseram;
    QStringList avisos;
    for (auto [papel, desk] : {std::pair{QStringLiteral("A"), &a}, std::pair{QStringLiteral("B"), &b}}) {
        QString linha = desk->readLine();
        QString aviso;
        while (linha.startsWith(QLatin1String("caixa "))) {
            QVERIFY2(aviso.isEmpty(), qPrintable(linha));
            aviso = linha.mid(6);
            linha = desk->readLine();
        }
        QVERIFY2(linha.startsWith(QLatin1String("aditivo ")), qPrintable(linha + u'\n' + desk->errors()));
        disseram[papel] = linha.mid(8).toInt();
        if (!aviso.isEmpty()) {
            QVERIFY2(aviso.endsWith(QStringLiteral("Esta operação foi gravada com o número %1.").arg(disseram[papel])),
                     qPrintable(aviso));
            avisos << aviso;
        }
        QVERIFY2(desk->finish() == 0, qPrintable(desk->errors()));
    }
    // At most the desk that came second was told of the change.
    QVERIFY(avisos.size() <= 1);

    const auto linhas = db.rows(QStringLiteral("SELECT NUM_TITULO, NO_ADITIVO FROM MOVIMENTO_GERAL "
                                               "WHERE CODIGO_CEDENTE = 7 ORDER BY NUM_TITULO"));
    QCOMPARE(linhas.size(), 2);
    QCOMPARE(linhas[0][0].toString(), QString("A"));
    QCOMPARE(linhas[1][0].toString(), QString("B"));
    QCOMPARE(linhas[0][1].toInt(), disseram["A"]);
    QCOMPARE(linhas[1][1].toInt(), disseram["B"]);
    QVERIFY2(disseram["A"] != disseram["B"], "the two purchases were stored under one operation number");
    QCOMPARE(QSet<int>({disseram["A"], disseram["B"]}), QSet<int>({1, 2}));
}

// Another program keeps the assignor held for as long as it runs: the save
// waits as long as a write waits (2 seconds here), then is refused naming
// the assignor, nothing saved and the list kept; once the other program lets
// go, the same list is saved.
void TestDuasEstacoes::cedentePresoPorOutroPrograma()
{
    Ambiente amb;
    const int espera = EsperaPorRegistro();
    DefineEsperaPorRegistro(2);
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(30), 1000, CpfJose, QStringLiteral("D"), QStringLiteral("1"));
    OtherDesk outro(QStringLiteral("segura"), amb.db.databaseName());
    const QString linha = outro.readLine();
    QVERIFY2(linha == QLatin1String("segurando"), qPrintable(linha + u'\n' + outro.errors()));
    amb.dialogs.expect(mtError, "O cedente ACME FOMENTO LTDA (código 7) está preso por outra estação ou outro "
                                "programa, que não o liberou em 2 segundos (uma gravação em andamento ou "
                                "interrompida, uma alteração não confirmada).\nNada foi gravado. Tente de novo em "
                                "instantes.");
    Tecla(Qt::Key_F5);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 1);
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 0);
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM OPERACOES").toInt(), 0);

    outro.writeLine(QStringLiteral("solta"));
    QCOMPARE(outro.readLine(), QStringLiteral("soltou"));
    QCOMPARE(outro.finish(), 0);
    Tecla(Qt::Key_F5);
    DefineEsperaPorRegistro(espera);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL WHERE CODIGO_CEDENTE = 7").toInt(), 1);
}

DESKS_TEST_MAIN(TestDuasEstacoes, Estacao)
#include "test_duas_estacoes.moc"
