// The connection, the SQL text helpers, rounding to cents, operation
// numbers, the company name, the wrapping of failures and transactions.

#include "core/utils.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "platform/ui/scripted_dialogs.h"
#include "testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Exercises the core utilities through Qt Test slots: the SQL literal formatters DataSQL, ValorSQL
// and LimpaValor, round2, operation numbering over MOVIMENTO_GERAL and OPERACOES, the company
// name, the error wrapping that appends "Unidade/Rotina" trails, opening a connection with
// Conecta, and the transaction helpers. init and cleanup run around every test. init points the
// system directory at a fresh temporary directory. cleanup cancels any open transaction and clears
// the global connection and the directory, so one test's state does not reach the next. Most
// database tests build a TestDb, install its connection with DefineConexao and check results
// through db.value queries, while dialog paths are scripted with ScriptedDialogs answers and read
// back through count and last.
class TestConexao : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dataSQL_data();
    void dataSQL();
    void valorSQL_data();
    void valorSQL();
    void limpaValor_data();
    void limpaValor();
    void round2_data();
    void round2();
    void operacoesSemLinhas();
    void operacoesDoCedente();
    void operacaoRegistradaComAsTaxas_data();
    void operacaoRegistradaComAsTaxas();
    void gravacaoNumeradaQueFalha();
    void nomeEmpresa();
    void falhaDentroDeProximaOperacao();
    void falhasEmbrulhadas_data();
    void falhasEmbrulhadas();
    void selectSQLReabreConsulta();
    void conectaCaminhoVazioFalha();
    void conectaAbreBancoLocalSemUsuario();
    void senhaNuncaNaMensagem();
    void mensagemErro();
    void transacaoConfirmada();
    void transacaoCancelada();
    void falhaNaTransacaoDesfazEMostraMensagem();
    void informacao();

private:
    // Created anew for each test so every test gets its own system directory; cleanup resets it
    // only after the global path has been cleared.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConexao::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    DefineDiretorioSistema(m_dir->path());
}

void TestConexao::cleanup()
{
    // Runs first so that a test which left a transaction open, for example after a failed check
    // inside a lambda, does not carry it into the next test; transacaoCancelada shows that
    // cancelling with nothing active has no effect.
    CancelaTransacao();
    // Clears the global connection so a later test cannot reach the database of an earlier one.
    DefineConexao(QSqlDatabase());
    DefineDiretorioSistema(QString());
    m_dir.reset();
}

// DataSQL writes month/day/year with zero padding, so 5 March becomes 03/05; a null QDate maps to
// 12/30/1899 rather than failing or giving an empty string.
void TestConexao::dataSQL_data()
{
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("texto");
    QTest::newRow("31/12/2013") << QDate(2013, 12, 31) << "12/31/2013";
    QTest::newRow("05/03/2013") << QDate(2013, 3, 5) << "03/05/2013";
    QTest::newRow("data zero") << QDate() << "12/30/1899";
    QTest::newRow("ano 2000") << QDate(2000, 1, 2) << "01/02/2000";
}

void TestConexao::dataSQL()
{
    QFETCH(QDate, data);
    QFETCH(QString, texto);
    QCOMPARE(DataSQL(data), texto);
}

// ValorSQL uses a dot as decimal separator, no grouping and the shortest form: 0 has no decimals,
// 1234.5 keeps one, and 0.1 does not print the digits of its binary value.
void TestConexao::valorSQL_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("texto");
    QTest::newRow("0") << 0.0 << "0";
    QTest::newRow("-2.5") << -2.5 << "-2.5";
    QTest::newRow("1234.5") << 1234.5 << "1234.5";
    QTest::newRow("0.1") << 0.1 << "0.1";
    QTest::newRow("12.35") << 12.35 << "12.35";
    QTest::newRow("sem agrupamento") << 1234567.89 << "1234567.89";
}

void TestConexao::valorSQL()
{
    QFETCH(double, valor);
    QFETCH(QString, texto);
    QCOMPARE(ValorSQL(valor), texto);
}

// LimpaValor strips the currency symbol, the parentheses and the dot group separators, and keeps
// the comma decimal and a leading minus. Parentheses are not read as a sign, so "R$ (1.234,56)"
// gives "1234,56". Text with no digits left yields "0".
void TestConexao::limpaValor_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("limpo");
    QTest::newRow("moeda entre parenteses") << "R$ (1.234,56)" << "1234,56";
    QTest::newRow("negativo agrupado") << "-1.234,56" << "-1234,56";
    QTest::newRow("vazio") << "" << "0";
    QTest::newRow("so simbolos") << "R$()" << "0";
    QTest::newRow("milhoes") << "1.234.567,89" << "1234567,89";
}

void TestConexao::limpaValor()
{
    QFETCH(QString, texto);
    QFETCH(QString, limpo);
    QCOMPARE(LimpaValor(texto), limpo);
}

// round2 rounds half away from zero at the second decimal for halves held exactly (0.125 to 0.13,
// -0.125 to -0.13). It works on the stored double: 1.005 and 2.675 are held slightly below their
// text and round down to 1.0 and 2.67, while a value just above 954.55 comes back as 954.55.
void TestConexao::round2_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<double>("arredondado");
    QTest::newRow("0.125") << 0.125 << 0.13;
    QTest::newRow("-0.125") << -0.125 << -0.13;
    QTest::newRow("1234567.891") << 1234567.891 << 1234567.89;
    QTest::newRow("1.005") << 1.005 << 1.0;
    QTest::newRow("2.675") << 2.675 << 2.67;
    QTest::newRow("954.55") << 954.5500000000001 << 954.55;
    QTest::newRow("0") << 0.0 << 0.0;
    QTest::newRow("2.3456") << 2.3456 << 2.35;
}

void TestConexao::round2()
{
    QFETCH(double, valor);
    QFETCH(double, arredondado);
    QCOMPARE(::round2(valor), arredondado);
}

void TestConexao::operacoesSemLinhas()
{
    TestDb db;
    DefineConexao(db.connection());
    // With no rows for the cedente, the next number is 1 and the last is 0.
    QCOMPARE(ProximaOperacao(5), 1);
    QCOMPARE(UltimaOperacao(5), 0);
}

void TestConexao::operacoesDoCedente()
{
    TestDb db;
    DefineConexao(db.connection());
    // Three rows for cedente 5, out of order, and one for cedente 6. The next number is the
    // maximum plus one for each cedente (7+1 = 8, 40+1 = 41), and cedente 7, which has no rows,
    // starts at 1.
    for (const auto &[cedente, aditivo] : {std::pair{5, 3}, {5, 7}, {5, 2}, {6, 40}})
        db.exec(QStringLiteral("INSERT INTO MOVIMENTO_GERAL (CODIGO_CEDENTE, NO_ADITIVO) VALUES (%1, %2)")
                    .arg(cedente)
                    .arg(aditivo));
    QCOMPARE(ProximaOperacao(5), 8);
    QCOMPARE(UltimaOperacao(5), 7);
    QCOMPARE(ProximaOperacao(6), 41);
    QCOMPARE(ProximaOperacao(7), 1);
    // A registered operation keeps its number taken, titles or not.
    db.exec("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO) VALUES (5, 9)");
    // The maximum is taken over both tables. OPERACOES holds 9 for cedente 5, above the 7 in
    // MOVIMENTO_GERAL, so the next number is 10, while cedente 6 is unaffected.
    QCOMPARE(ProximaOperacao(5), 10);
    QCOMPARE(UltimaOperacao(5), 9);
    QCOMPARE(ProximaOperacao(6), 41);
}

void TestConexao::operacaoRegistradaComAsTaxas_data()
{
    QTest::addColumn<bool>("tabela");
    // Runs the same checks with and without the OPERACOES table, which TemTabelaOperacoes detects,
    // so databases lacking it still number and save.
    QTest::newRow("with the table of operations") << true;
    QTest::newRow("old database without it") << false;
}

void TestConexao::operacaoRegistradaComAsTaxas()
{
    QFETCH(bool, tabela);
    TestDb db;
    DefineConexao(db.connection());
    if (!tabela)
        db.exec("DROP TABLE OPERACOES");
    QCOMPARE(TemTabelaOperacoes(), tabela);
    TaxasOperacao taxas;
    // The six rates are in the order the fields are checked below: AdValorem, Iss, IofAdicional,
    // Iof, Servico, Operacao.
    taxas.Taxas = {1.5, 5, 0.38, 0.0041, 2.5, 10};
    taxas.PorTitulo = true;
    int primeira = 0, segunda = 0;
    // ReservaOperacao is called inside ExecutaGravacaoNumerada. Each cedente is numbered on its
    // own, so both reservations get 1. The second call passes no rates.
    QVERIFY(ExecutaGravacaoNumerada([&] {
        primeira = ReservaOperacao(5, &taxas);
        segunda = ReservaOperacao(6);
    }));
    QCOMPARE(primeira, 1);
    QCOMPARE(segunda, 1);
    const std::optional<TaxasOperacao> lidas = TaxasDaOperacao(5, 1);
    // Without the table the rates have nowhere to be kept, so nothing is read back.
    QCOMPARE(lidas.has_value(), tabela);
    if (lidas) {
        QCOMPARE(lidas->Taxas.AdValorem, 1.5);
        QCOMPARE(lidas->Taxas.Iss, 5.0);
        QCOMPARE(lidas->Taxas.IofAdicional, 0.38);
        QCOMPARE(lidas->Taxas.Iof, 0.0041);
        QCOMPARE(lidas->Taxas.Servico, 2.5);
        QCOMPARE(lidas->Taxas.Operacao, 10.0);
        QVERIFY(lidas->PorTitulo);
    }
    QVERIFY(!TaxasDaOperacao(6, 1)); // registered without rates
    QVERIFY(!TaxasDaOperacao(5, 2));
    // The table numbers the next save even before any title is stored.
    QCOMPARE(ProximaOperacao(5), tabela ? 2 : 1);
}

void TestConexao::gravacaoNumeradaQueFalha()
{
    TestDb db;
    DefineConexao(db.connection());
    platform::ScriptedDialogs dialogs;
    // Other desks keep taking every number drawn: the save gives up after a
    // bounded number of attempts, with the conflict message, nothing written.
    int tentativas = 0;
    dialogs.answer(mrOk);
    QVERIFY(!ExecutaGravacaoNumerada([&] {
        ++tentativas;
        ExecutaSQL("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, 'X')");
        throw OperacaoOcupada(platform::conflictMessage("a operação nº 1 do cedente 5"), 5, 1);
    }));
    // The work is run again each time it throws OperacaoOcupada, ten runs in all before giving up.
    // The PRACAS insert of every run is undone, as the zero count below shows.
    QCOMPARE(tentativas, 10);
    // A single error dialog is shown for all ten attempts, with the conflict message as its text.
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().type, mtError);
    QCOMPARE(dialogs.last().text, platform::conflictMessage("a operação nº 1 do cedente 5"));
    QVERIFY(!EmTransacao());
    QCOMPARE(db.value("SELECT COUNT(*) FROM PRACAS").toInt(), 0);

    // A conflict while the titles are written is not repeated; its message
    // names the operation.
    dialogs.expect(mtError, platform::conflictMessage("a operação nº 1 do cedente 5"));
    QVERIFY(!ExecutaGravacaoNumerada([&] {
        ReservaOperacao(5);
        // This conflict carries an empty description. ExecutaGravacaoNumerada reports it with the
        // operation reserved in this run, number 1 of cedente 5, and the reservation itself is
        // rolled back.
        throw platform::Error(platform::conflictMessage(QString()));
    }));
    QCOMPARE(db.value("SELECT COUNT(*) FROM OPERACOES").toInt(), 0);
    VERIFY_DIALOGS(dialogs);
}

void TestConexao::nomeEmpresa()
{
    TestDb db;
    DefineConexao(db.connection());
    // Nomeempresa reads the name from EMPRESA and returns an empty string, rather than raising,
    // once the table has no row.
    QCOMPARE(Nomeempresa(), QString("EMPRESA DE FOMENTO MERCANTIL"));
    db.exec("DELETE FROM EMPRESA");
    QCOMPARE(Nomeempresa(), QString());
}

void TestConexao::falhaDentroDeProximaOperacao()
{
    TestDb db;
    DefineConexao(db.connection());
    // With MOVIMENTO_GERAL gone, the query fails. The message starts with the database error
    // naming the table and then gains one Unidade/Rotina pair per wrapping level, innermost first.
    // The count of two pairs and the missing leading newline show that each level appends once and
    // that the database text is kept.
    db.exec("DROP TABLE MOVIMENTO_GERAL");
    try {
        ProximaOperacao(5);
        QFAIL("no error raised");
    } catch (const platform::Error &e) {
        const QString m = e.message();
        QVERIFY2(m.contains("MOVIMENTO_GERAL", Qt::CaseInsensitive), qPrintable(m));
        QVERIFY2(m.endsWith("\nUnidade: UTIL\nRotina: SelectSQL\nUnidade: UTIL\nRotina: ProximaOperacao"),
                 qPrintable(m));
        QCOMPARE(m.count("Unidade: UTIL"), 2);
        QVERIFY(!m.startsWith('\n'));
    }
}

void TestConexao::falhasEmbrulhadas_data()
{
    // rotina picks the failing call. Values 0 and 1 reach SelectSQL inside another routine and end
    // with two pairs, and 2 calls SelectSQL directly and ends with one.
    QTest::addColumn<int>("rotina");
    QTest::addColumn<QString>("fim");
    const QString select = "\nUnidade: UTIL\nRotina: SelectSQL\nUnidade: UTIL\nRotina: ";
    QTest::newRow("UltimaOperacao") << 0 << select + "UltimaOperacao";
    QTest::newRow("Nomeempresa") << 1 << select + "Nomeempresa";
    QTest::newRow("SelectSQL") << 2 << QString("\nUnidade: UTIL\nRotina: SelectSQL");
}

void TestConexao::falhasEmbrulhadas()
{
    QFETCH(int, rotina);
    QFETCH(QString, fim);
    TestDb db;
    DefineConexao(db.connection());
    db.exec("DROP TABLE MOVIMENTO_GERAL");
    db.exec("DROP TABLE EMPRESA");
    try {
        if (rotina == 0) {
            UltimaOperacao(1);
        } else if (rotina == 1) {
            Nomeempresa();
        } else {
            QSqlQuery q(Conexao());
            SelectSQL(q, "SELECT * FROM NAO_EXISTE");
        }
        QFAIL("no error raised");
    } catch (const platform::Error &e) {
        QVERIFY2(e.message().endsWith(fim), qPrintable(e.message()));
        // Text must come before the trail, so the database's own message is not dropped.
        QVERIFY(e.message().size() > fim.size());
    }
}

void TestConexao::selectSQLReabreConsulta()
{
    TestDb db;
    DefineConexao(db.connection());
    QSqlQuery q(Conexao());
    // SelectSQL can reuse a query that still holds an active result: the second call replaces the
    // first result set, and the test database holds three titles.
    QVERIFY(SelectSQL(q, "SELECT RAZAO_SOCIAL FROM EMPRESA"));
    QVERIFY(q.next());
    QVERIFY(SelectSQL(q, "SELECT COUNT(*) FROM TITULOS"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3);
}

void TestConexao::conectaCaminhoVazioFalha()
{
    const QString nome = "conecta-vazio";
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", nome);
        try {
            // An empty path throws with a single Conecta trail, yet the passed connection is still
            // installed as the global one, left closed.
            Conecta(c, QString(), QString(), QString());
            QFAIL("no error raised");
        } catch (const platform::Error &e) {
            QVERIFY2(e.message().endsWith("\nUnidade: UTIL\nRotina: Conecta"), qPrintable(e.message()));
            QVERIFY(e.message().size() > QString("\nUnidade: UTIL\nRotina: Conecta").size());
        }
        QCOMPARE(Conexao().connectionName(), nome);
        QVERIFY(!Conexao().isOpen());
    }
    // The global copy is cleared, and the local one has gone out of scope with its block, before
    // removeDatabase, since Qt warns when a named connection is removed while a QSqlDatabase copy
    // is still in use.
    DefineConexao(QSqlDatabase());
    QSqlDatabase::removeDatabase(nome);
}

void TestConexao::conectaAbreBancoLocalSemUsuario()
{
    TestDb db;
    const QString nome = "conecta-local";
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", nome);
        // An empty user name opens the local file as SYSDBA, the Firebird owner account, so the
        // tables can be read.
        QVERIFY(Conecta(c, db.path(), QString(), QString()));
        QVERIFY(Conexao().isOpen());
        QCOMPARE(Conexao().connectionName(), nome);
        // The owner's rights: the tables can be read.
        QCOMPARE(ProximaOperacao(1), 1);
        QSqlQuery q(Conexao());
        QVERIFY(q.exec("SELECT CURRENT_USER FROM RDB$DATABASE") && q.next());
        QCOMPARE(q.value(0).toString(), QString("SYSDBA"));
        // Conecta again closes and reopens the same connection.
        QVERIFY(Conecta(c, db.path(), "SYSDBA", QString()));
        QVERIFY(Conexao().isOpen());
        // Closed before the block ends, so no open copy remains when the name is removed below.
        c.close();
    }
    DefineConexao(QSqlDatabase());
    QSqlDatabase::removeDatabase(nome);
}

void TestConexao::senhaNuncaNaMensagem()
{
    const QString nome = "conecta-senha";
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", nome);
        try {
            // A failed connection's message names the database path but must not contain the
            // password.
            Conecta(c, m_dir->filePath("nao-existe.fdb"), "OPERADOR", "segredo-123");
            QFAIL("no error raised");
        } catch (const platform::Error &e) {
            QVERIFY2(!e.message().contains("segredo-123"), qPrintable(e.message()));
            QVERIFY(e.message().contains("nao-existe.fdb"));
        }
    }
    DefineConexao(QSqlDatabase());
    QSqlDatabase::removeDatabase(nome);
}

void TestConexao::mensagemErro()
{
    // MensagemErro appends "Modulo" and "Rotina" lines to the text of either an Error or a plain
    // string, unlike the "Unidade" lines of the wrapping.
    QCOMPARE(MensagemErro(platform::Error("falhou"), "_frmPrincipal", "Inicializa Sistema"),
             QString("falhou\nModulo: _frmPrincipal\nRotina: Inicializa Sistema"));
    QCOMPARE(MensagemErro(QString("x"), "m", "r"), QString("x\nModulo: m\nRotina: r"));
}

void TestConexao::transacaoConfirmada()
{
    TestDb db;
    DefineConexao(db.connection());
    QVERIFY(!EmTransacao());
    bool rodou = false;
    // The work runs inside a transaction that is committed when the work returns, leaving no
    // transaction open.
    QVERIFY(ExecutaEmTransacao([&] {
        rodou = true;
        QVERIFY(EmTransacao());
        ExecutaSQL("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, 'CENTRO')");
        ExecutaSQL("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (2, 'SUL')");
    }));
    QVERIFY(rodou);
    QVERIFY(!EmTransacao());
    QCOMPARE(db.value("SELECT COUNT(*) FROM PRACAS").toInt(), 2);

    // Nothing happens while a transaction is already active.
    IniciaTransacao();
    rodou = false;
    // With a transaction already open, the work is not run and false is returned. The open
    // transaction survives, and IniciaTransacao throws rather than nesting.
    QVERIFY(!ExecutaEmTransacao([&] { rodou = true; }));
    QVERIFY(!rodou);
    QVERIFY(EmTransacao());
    QVERIFY_THROWS_EXCEPTION(platform::Error, IniciaTransacao());
    ExecutaSQL("DELETE FROM PRACAS WHERE CODIGO = 2");
    // Commits the transaction opened by hand, which keeps the delete.
    ConfirmaTransacao();
    QVERIFY(!EmTransacao());
    QCOMPARE(db.value("SELECT COUNT(*) FROM PRACAS").toInt(), 1);
}

void TestConexao::transacaoCancelada()
{
    TestDb db;
    DefineConexao(db.connection());
    IniciaTransacao();
    ExecutaSQL("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, 'CENTRO')");
    // Cancelling rolls back the uncommitted insert.
    CancelaTransacao();
    QVERIFY(!EmTransacao());
    QCOMPARE(db.value("SELECT COUNT(*) FROM PRACAS").toInt(), 0);
    CancelaTransacao(); // nothing active: no effect
    QVERIFY(!EmTransacao());
}

void TestConexao::falhaNaTransacaoDesfazEMostraMensagem()
{
    TestDb db;
    DefineConexao(db.connection());
    db.exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, 'CENTRO')");
    platform::ScriptedDialogs dialogs;
    dialogs.answer(mrOk);
    // The second insert repeats key 1 and breaks PK_PRACAS, so the whole work, including the valid
    // insert of 2, is rolled back and one row remains. The dialog shows the database's message
    // with an OK button only.
    QVERIFY(!ExecutaEmTransacao([] {
        ExecutaSQL("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (2, 'SUL')");
        ExecutaSQL("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, 'REPETIDA')");
    }));
    VERIFY_DIALOGS(dialogs);
    QVERIFY(!EmTransacao());
    QCOMPARE(db.value("SELECT COUNT(*) FROM PRACAS").toInt(), 1);
    // The database's own message, nothing added.
    QCOMPARE(dialogs.last().type, mtError);
    QCOMPARE(dialogs.last().buttons, TMsgDlgButtons(mbOK));
    QVERIFY2(dialogs.last().text.contains("PK_PRACAS"), qPrintable(dialogs.last().text));
    QVERIFY(!dialogs.last().text.contains("Rotina:"));

    // Any failure of the work: its message.
    dialogs.expect(mtError, "Cedente sem fator", mrOk);
    QVERIFY(!ExecutaEmTransacao([] {
        ExecutaSQL("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (3, 'NORTE')");
        throw platform::Error("Cedente sem fator");
    }));
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(db.value("SELECT COUNT(*) FROM PRACAS").toInt(), 1);

    // A later save runs normally.
    QVERIFY(ExecutaEmTransacao([] { ExecutaSQL("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (3, 'NORTE')"); }));
    QCOMPARE(db.value("SELECT COUNT(*) FROM PRACAS").toInt(), 2);
}

void TestConexao::informacao()
{
    platform::ScriptedDialogs dialogs;
    dialogs.expect(mtInformation, "Operação concluída", mrOk);
    // Informacao shows an information dialog with an OK button only.
    Informacao("Operação concluída");
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(dialogs.last().buttons, TMsgDlgButtons(mbOK));
}

QTEST_MAIN(TestConexao)
#include "test_conexao.moc"
