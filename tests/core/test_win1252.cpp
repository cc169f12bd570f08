// Databases of older installations, whose texts are Windows-1252 bytes
// (character set NONE or WIN1252): reads, writes, the engine's messages and
// the characters such a database cannot hold. Embedded, and through the
// test server when FACTORING_TEST_SERVER is set (scripts/ci-server.sh).

#include "banco_antigo.h"
#include "core/consulta.h"
#include "core/utils.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "platform/text/windows1252.h"
#include "platform/ui/scripted_dialogs.h"
#include "testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

class TestWin1252 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bancoAntigoEmWindows1252_data();
    void bancoAntigoEmWindows1252();
    void mensagensDoBancoComAcentos_data();
    void mensagensDoBancoComAcentos();
    void caractereForaDoWindows1252Recusado_data();
    void caractereForaDoWindows1252Recusado();
    void bancoUtf8GuardaQualquerCaractere();

private:
    // Conecta on a new old database of the row's character set.
    bool conecta(const QByteArray &conjunto);
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BancoAntigo> m_banco;
};

namespace {
const QString Nome = "conecta-antigo";
const QString Referencia = "conecta-antigo-bytes";

void conjuntos()
{
    QTest::addColumn<QByteArray>("conjunto");
    QTest::newRow("NONE") << QByteArray("NONE");
    QTest::newRow("WIN1252") << QByteArray("WIN1252");
}

// The message of the failure `work` raises ("" when none).
QString falha(const std::function<void()> &work)
{
    try {
        work();
    } catch (const platform::Error &e) {
        return e.message();
    }
    return QString();
}
} // namespace

void TestWin1252::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    DefineDiretorioSistema(m_dir->path());
}

void TestWin1252::cleanup()
{
    DefineConexao(QSqlDatabase());
    {
        QSqlDatabase c = QSqlDatabase::database(Nome, false);
        if (c.isOpen())
            c.close();
    }
    QSqlDatabase::removeDatabase(Nome);
    QSqlDatabase::removeDatabase(Referencia);
    m_banco.reset();
}

bool TestWin1252::conecta(const QByteArray &conjunto)
{
    m_banco = std::make_unique<BancoAntigo>(conjunto);
    if (!m_banco->valid())
        return false;
    return Conecta(QSqlDatabase::addDatabase("QIBASE", Nome), m_banco->databaseName(), "SYSDBA",
                   m_banco->password());
}

void TestWin1252::bancoAntigoEmWindows1252_data()
{
    conjuntos();
}

// The texts read and write back with their accents, through the data
// layer, literals in the statement text, bound parameters and text blobs.
void TestWin1252::bancoAntigoEmWindows1252()
{
    QFETCH(QByteArray, conjunto);
    QVERIFY(conecta(conjunto));
    {
        platform::SqlClientDataSet cds;
        cds.setUpdateTable("SACADOS");
        cds.setKeyFields("CODIGO");
        AbreSQL(&cds, "SELECT * FROM SACADOS");
        QCOMPARE(cds.FieldByName("NOME")->AsString(), QString("JOSÉ DA CONCEIÇÃO"));
        QCOMPARE(cds.FieldByName("ESTADO")->AsString(), QString("SÃO PAULO"));
        QCOMPARE(cds.FieldByName("OBS")->AsString(), QString("Observação"));
        QSqlQuery achado(Conexao());
        SelectSQL(achado, "SELECT CODIGO FROM SACADOS WHERE NOME = " + QuotedStr("JOSÉ DA CONCEIÇÃO"));
        QVERIFY(achado.next());
        QCOMPARE(achado.value(0).toInt(), 1);
        // The entry's prepared look-ups read and bind the same texts.
        const auto nomeConsultado = ConsultaLinha("SELECT NOME FROM SACADOS WHERE CODIGO = ?", {1});
        QVERIFY(nomeConsultado.has_value());
        QCOMPARE(nomeConsultado->value(0).toString(), QString("JOSÉ DA CONCEIÇÃO"));
        const auto codigoConsultado = ConsultaLinha("SELECT CODIGO FROM SACADOS WHERE NOME = ?",
                                                    {QString("JOSÉ DA CONCEIÇÃO")});
        QVERIFY(codigoConsultado.has_value());
        QCOMPARE(codigoConsultado->value(0).toInt(), 1);

        // Saved back by a window, by a statement text and by bound values:
        // a name as long as the column, all accents, the page's 0x80-0x9F
        // characters and a plain "?".
        cds.Edit();
        cds.FieldByName("NOME")->setAsString("JOÃO DA CONCEIÇÃO");
        cds.FieldByName("ESTADO")->setAsString("MARANHÃO");
        cds.Post();
        QCOMPARE(cds.ApplyUpdates(-1), 0);
        ExecutaSQL("INSERT INTO SACADOS (CODIGO, NOME, ESTADO) VALUES (2, " + QuotedStr(QString(40, u'Ç')) + ", 'PARÁ')");
        QSqlQuery insere(Conexao());
        QVERIFY(insere.prepare("INSERT INTO SACADOS (CODIGO, NOME, ESTADO, OBS) VALUES (?, ?, ?, ?)"));
        insere.addBindValue(3);
        insere.addBindValue(QString(40, u'Ã'));
        insere.addBindValue(QString("CEARÁ"));
        insere.addBindValue(QString("Títulos de março"));
        QVERIFY2(insere.exec(), qPrintable(insere.lastError().text()));
        insere.addBindValue(4);
        insere.addBindValue(QString("€ ‚ƒ„…†‡ˆ‰Š‹Œ Ž ‘’“”•–—˜™š›œ žŸ?"));
        insere.addBindValue(QString("?"));
        insere.addBindValue(QString("Œuvre ‰ €"));
        QVERIFY2(insere.exec(), qPrintable(insere.lastError().text()));

        AbreSQL(&cds, "SELECT * FROM SACADOS ORDER BY CODIGO");
        QStringList lidos;
        for (cds.First(); !cds.Eof(); cds.Next())
            lidos << cds.FieldByName("NOME")->AsString() + "|" + cds.FieldByName("ESTADO")->AsString() + "|"
                         + cds.FieldByName("OBS")->AsString();
        QCOMPARE(lidos, (QStringList{"JOÃO DA CONCEIÇÃO|MARANHÃO|Observação", QString(40, u'Ç') + "|PARÁ|",
                                     QString(40, u'Ã') + "|CEARÁ|Títulos de março",
                                     "€ ‚ƒ„…†‡ˆ‰Š‹Œ Ž ‘’“”•–—˜™š›œ žŸ?|?|Œuvre ‰ €"}));
        cds.Close();
    }
    Conexao().close();

    // On disk: Windows-1252 bytes, as the older installation reads them.
    QSqlDatabase bytes = m_banco->referencia(Referencia);
    QVERIFY2(bytes.open(), qPrintable(bytes.lastError().text()));
    QCOMPARE(bytesGravados(bytes, "NOME", 1), platform::EncodeWindows1252("JOÃO DA CONCEIÇÃO"));
    QCOMPARE(bytesGravados(bytes, "ESTADO", 1), platform::EncodeWindows1252("MARANHÃO    "));
    QCOMPARE(bytesGravados(bytes, "NOME", 2), QByteArray(40, '\xC7'));
    QCOMPARE(bytesGravados(bytes, "OBS", 3), platform::EncodeWindows1252("Títulos de março"));
    QCOMPARE(bytesGravados(bytes, "NOME", 4), QByteArray("\x80 \x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C \x8E "
                                                         "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C \x9E\x9F?"));
    bytes.close();
}

void TestWin1252::mensagensDoBancoComAcentos_data()
{
    conjuntos();
}

// The engine quotes the offending value in its message: it reaches the
// user with its accents, from a query, a statement and a save that fails.
void TestWin1252::mensagensDoBancoComAcentos()
{
    QFETCH(QByteArray, conjunto);
    QVERIFY(conecta(conjunto));
    const QString consulta = falha([] {
        QSqlQuery q(Conexao());
        SelectSQL(q, "SELECT CAST('Conceição' AS INTEGER) FROM RDB$DATABASE");
        if (!q.next())
            throw platform::Error(MensagemBanco(q.lastError()));
    });
    QVERIFY2(consulta.contains("\"Conceição\""), qPrintable(consulta));
    QVERIFY2(!consulta.contains(QChar::ReplacementCharacter), qPrintable(consulta));

    const QString comando = falha([] { ExecutaSQL("UPDATE SACADOS SET CODIGO = 'Conceição' WHERE CODIGO = 1"); });
    QVERIFY2(comando.contains("\"Conceição\""), qPrintable(comando));

    // A window's save: the database's own message in the error box.
    platform::ScriptedDialogs dialogs;
    dialogs.answer(mrOk);
    QVERIFY(!ExecutaEmTransacao([] { ExecutaSQL("UPDATE SACADOS SET CODIGO = 'São Tomé' WHERE CODIGO = 1"); }));
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(dialogs.last().type, mtError);
    QVERIFY2(dialogs.last().text.contains("\"São Tomé\""), qPrintable(dialogs.last().text));
}

void TestWin1252::caractereForaDoWindows1252Recusado_data()
{
    QTest::addColumn<QByteArray>("conjunto");
    QTest::addColumn<QString>("como");
    for (const QByteArray &conjunto : {QByteArray("NONE"), QByteArray("WIN1252")}) {
        for (const char *como : {"literal", "parametro", "blob", "janela", "pesquisa"})
            QTest::addRow("%s %s", conjunto.constData(), como) << conjunto << QString(como);
    }
}

// "Łódź 中": a character the page lacks is refused with a message naming
// it, and nothing is written (never "?" in its place).
void TestWin1252::caractereForaDoWindows1252Recusado()
{
    QFETCH(QByteArray, conjunto);
    QFETCH(QString, como);
    QVERIFY(conecta(conjunto));
    const QString texto = "Łódź 中";
    QString mensagem;
    if (como == "literal") {
        // A save in a transaction: the error box.
        platform::ScriptedDialogs dialogs;
        dialogs.answer(mrOk);
        QVERIFY(!ExecutaEmTransacao([&] {
            ExecutaSQL("INSERT INTO SACADOS (CODIGO, NOME) VALUES (3, 'PARA')");
            ExecutaSQL("INSERT INTO SACADOS (CODIGO, NOME) VALUES (2, " + QuotedStr(texto) + ")");
        }));
        VERIFY_DIALOGS(dialogs);
        QCOMPARE(dialogs.last().type, mtError);
        mensagem = dialogs.last().text;
    } else if (como == "parametro" || como == "blob") {
        QSqlQuery q(Conexao());
        QVERIFY(q.prepare(como == "blob" ? "UPDATE SACADOS SET OBS = ? WHERE CODIGO = ?"
                                         : "UPDATE SACADOS SET NOME = ? WHERE CODIGO = ?"));
        q.addBindValue(texto);
        q.addBindValue(1);
        QVERIFY(!q.exec());
        mensagem = MensagemBanco(q.lastError());
    } else if (como == "janela") {
        // A register's save through the data layer: the row is refused.
        platform::SqlClientDataSet cds;
        cds.setUpdateTable("SACADOS");
        cds.setKeyFields("CODIGO");
        AbreSQL(&cds, "SELECT * FROM SACADOS");
        cds.Edit();
        cds.FieldByName("ESTADO")->setAsString("MAZOWIECKIE");
        cds.FieldByName("NOME")->setAsString(texto);
        cds.Post();
        QCOMPARE(cds.ApplyUpdates(-1), 1);
        mensagem = cds.UpdateErrors().value(0).message;
    } else {
        // A search for it finds nothing to find: it is refused too.
        mensagem = falha([&] {
            QSqlQuery q(Conexao());
            SelectSQL(q, "SELECT CODIGO FROM SACADOS WHERE NOME LIKE " + QuotedStr("%" + texto + "%"));
        });
    }
    QVERIFY2(mensagem.startsWith("O caractere 'Ł' não existe no conjunto de caracteres deste banco de dados "
                                 "(Windows-1252) e não pode ser gravado nem pesquisado nele."),
             qPrintable(como + ": " + mensagem));

    // Nothing written: the row as isql left it, no second row.
    Conexao().close();
    QSqlDatabase bytes = m_banco->referencia(Referencia);
    QVERIFY2(bytes.open(), qPrintable(bytes.lastError().text()));
    QCOMPARE(bytesGravados(bytes, "NOME", 1), QByteArray("JOS\xC9 DA CONCEI\xC7\xC3O"));
    QCOMPARE(bytesGravados(bytes, "ESTADO", 1), QByteArray("S\xC3O PAULO   "));
    QCOMPARE(bytesGravados(bytes, "OBS", 1), QByteArray("Observa\xE7\xE3o"));
    QSqlQuery linhas(bytes);
    QVERIFY(linhas.exec("SELECT COUNT(*) FROM SACADOS") && linhas.next());
    QCOMPARE(linhas.value(0).toInt(), 1);
    bytes.close();
}

// A database of this system (UTF8) holds every character, the same
// process having Windows-1252 connections or not.
void TestWin1252::bancoUtf8GuardaQualquerCaractere()
{
    QVERIFY(conecta("NONE"));
    TestDb db;
    DefineConexao(db.connection());
    ExecutaSQL("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, " + QuotedStr("Łódź 中") + ")");
    QCOMPARE(db.value("SELECT DESCRICAO FROM PRACAS WHERE CODIGO = 1").toString(), QString("Łódź 中"));
}

QTEST_MAIN(TestWin1252)
#include "test_win1252.moc"
