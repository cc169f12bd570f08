// The row objects: debtor and assignor lookups, title lookup and the two
// UPDATE statements of a title.

#include "core/cedente.h"
#include "core/movimento_geral.h"
#include "core/sacado.h"
#include "core/utils.h"
#include "platform/text/error.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QProcess>
#include <QTest>

class TestLinhas : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void sacadoPorCodigo();
    void buscaQueNadaEncontra();
    void cgcComparadoPelosDigitos();
    void documentoPeloIndiceDosDigitos();
    void textosCortadosNaLargura();
    void cedentePorCodigo();
    void movimentoPorNossoNumero();
    void sqlDeGravacao();
    void gravaSequencialSoComSaldoEStatus();
    void gravaNossoNumeroCompleto();
    void fatorGravadoComDuasCasas();
    void chaveQueNadaEncontra();
    void falhaRelancadaSemRotinas();
};

namespace {
// The multi-argument arg(nome, cgc) fills %2 and %3 in one pass, so text inside nome is never
// scanned for further placeholders. The address columns get fixed values that sacadoPorCodigo
// compares field by field.
void insereSacado(const TestDb &db, int codigo, const QString &nome, const QString &cgc)
{
    db.exec(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME, CGC, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, TELEFONE) "
                           "VALUES (%1, '%2', '%3', 'RUA A, 10', 'CENTRO', 'CAMPINAS', 'SP', '13010-000', "
                           "'(19) 3232-0000')")
                .arg(codigo)
                .arg(nome, cgc));
}

// A title with every column filled; returns its NOSSO_NUMERO.
int insereTitulo(const TestDb &db)
{
    // SEQUENCIAL and NOSSO_NUMERO are not listed, so the database supplies them. Each date differs
    // from the others, so a field read from the wrong column fails its comparison in
    // movimentoPorNossoNumero.
    db.exec("INSERT INTO MOVIMENTO_GERAL (CODIGO_CEDENTE, SACADOS, DATA_ENTRADA, NUM_TITULO, DATA_VENCIMENTO, "
            "VENCIMENTO_ORIGINAL, VENCIMENTO_ANTERIOR, DATA_PAGAMENTO, DATA_DEVOLUCAO, VALOR_TITULO, SALDO, "
            "CORRECAO_POR_PRORROGACAO, CORRECAO_JUROSMORA, FATOR_PRORROGACAO, FATOR_JUROSMORA, DEVOLVIDO, "
            "MOTIVO_DEVOLUCAO, STATUS) VALUES (7, 9, '2013-03-04', '000123', '2013-04-05', '2013-04-03', "
            "'2013-04-04', '2013-04-10', '2013-04-11', 1500.5, 700.25, 12.5, 3.75, 2.5, 1.25, 'S', '11', 'L')");
    // MAX picks this title only while it holds the highest NOSSO_NUMERO in the table.
    return db.value("SELECT MAX(NOSSO_NUMERO) FROM MOVIMENTO_GERAL").toInt();
}
} // namespace

// Qt Test calls this after every test function.
void TestLinhas::cleanup()
{
    // Resetting the shared connection to an invalid QSqlDatabase keeps the next test from using a
    // connection whose TestDb has already been destroyed.
    DefineConexao(QSqlDatabase());
}

void TestLinhas::sacadoPorCodigo()
{
    TestDb db;
    DefineConexao(db.connection());
    insereSacado(db, 3, "JOSE DA SILVA", "12345678909");
    TSacado s;
    s.Codigo = 3;
    // BuscaCodigo looks the debtor up by Codigo, fills the fields and sets Encontrado.
    s.BuscaCodigo();
    QVERIFY(s.Encontrado);
    QCOMPARE(s.Codigo, 3);
    QCOMPARE(s.Nome, QString("JOSE DA SILVA"));
    QCOMPARE(s.Cgc, QString("12345678909"));
    QCOMPARE(s.Endereco, QString("RUA A, 10"));
    QCOMPARE(s.Bairro, QString("CENTRO"));
    QCOMPARE(s.Cidade, QString("CAMPINAS"));
    QCOMPARE(s.Estado, QString("SP"));
    QCOMPARE(s.Cep, QString("13010-000"));
    QCOMPARE(s.Telefone, QString("(19) 3232-0000"));
}

void TestLinhas::buscaQueNadaEncontra()
{
    TestDb db;
    DefineConexao(db.connection());
    insereSacado(db, 3, "JOSE DA SILVA", "12345678909");
    TSacado s;
    s.Codigo = 3;
    s.BuscaCodigo();
    QVERIFY(s.Encontrado);
    // A later lookup that finds nothing empties every field.
    s.Codigo = 99;
    s.BuscaCodigo();
    QVERIFY(!s.Encontrado);
    QCOMPARE(s.Nome, QString());
    QCOMPARE(s.Cgc, QString());
    // The key itself is cleared to 0 as well, not left at the 99 that was searched for.
    QCOMPARE(s.Codigo, 0);
    TCedente c;
    c.Codigo = 99;
    // A fresh TCedente shows the same empty result when its lookup misses.
    c.BuscaCodigo();
    QVERIFY(!c.Encontrado);
    QCOMPARE(c.Nome, QString());
}

// A document is the same whatever punctuation it was typed or stored with
// (an older installation stored it masked).
void TestLinhas::cgcComparadoPelosDigitos()
{
    TestDb db;
    DefineConexao(db.connection());
    insereSacado(db, 1, "COM MASCARA", "11.222.333/0001-81");
    insereSacado(db, 2, "SO DIGITOS", "12345678909");
    insereSacado(db, 3, "COM BRANCOS", " 100.007.919 - 89 ");
    // Each case pairs a typed document with the Codigo expected, where 0 means no match. Masked,
    // bare and space-padded forms all reach the same row by their digits, while 11222333000182
    // differs from row 1 only in its last digit and finds nothing.
    const struct {
        const char *cgc;
        int codigo;
    } casos[] = {{"11222333000181", 1}, {"11.222.333/0001-81", 1}, {"12345678909", 2},
                 {"123.456.789-09", 2}, {"10000791989", 3},        {"11222333000182", 0},
                 // A quote in the typed document stays inside the literal.
                 {"1' OR '1'='1", 0}};
    for (const auto &caso : casos) {
        TSacado s;
        s.Cgc = caso.cgc;
        s.BuscaCgc();
        // The typed document is the failure message, so the failing case is named.
        QVERIFY2(s.Encontrado == (caso.codigo != 0), caso.cgc);
        QCOMPARE(s.Codigo, caso.codigo);
    }
    // A fresh search shows that the fields are filled from the stored row, not from the value that
    // was typed.
    TSacado s;
    s.Cgc = "11222333000181";
    s.BuscaCgc();
    QCOMPARE(s.Nome, QString("COM MASCARA"));
    QCOMPARE(s.Cgc, QString("11.222.333/0001-81")); // as stored
}

// The look-ups by a document's digits go straight to the debtor: the
// engine's plan uses the indexes db/schema.sql makes on the digits.
void TestLinhas::documentoPeloIndiceDosDigitos()
{
    // isql reads the plan from db.path() on this machine, so the check only runs when TestDb has
    // no server.
    if (!TestDb::server().isEmpty())
        QSKIP("the plan is read by isql on this machine's file");
    TestDb db;
    // The test's own attachment is closed before isql attaches to the same file.
    db.connection().close();
    QProcess isql;
    isql.start("isql-fb", {"-q", db.path()});
    QVERIFY(isql.waitForStarted());
    // With PLANONLY on, isql prints each statement's plan without running it. The WHERE clause
    // uses the same DocumentoEmDigitosSQL expression the lookups use, so the plan reflects their
    // real filter.
    for (const char *coluna : {"CGC", "CPF"})
        isql.write(QStringLiteral("SET PLANONLY ON;\nSELECT CODIGO FROM SACADOS WHERE %1 = '10000791989';\n")
                       .arg(DocumentoEmDigitosSQL(coluna))
                       .toUtf8());
    // Closing stdin gives isql the end of its input, which lets it exit so waitForFinished can
    // return.
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(60000));
    const QString planos = QString::fromUtf8(isql.readAll());
    // The index names must match the ones the schema builds on the digit expressions of CGC and
    // CPF.
    QVERIFY2(planos.contains("PLAN (SACADOS INDEX (IX_SACADOS_CGC_DIGITOS))"), qPrintable(planos));
    QVERIFY2(planos.contains("PLAN (SACADOS INDEX (IX_SACADOS_CPF_DIGITOS))"), qPrintable(planos));
}

void TestLinhas::textosCortadosNaLargura()
{
    TestDb db;
    DefineConexao(db.connection());
    // A database whose columns are wider than the fields.
    db.exec("ALTER TABLE SACADOS ALTER NOME TYPE VARCHAR(60)");
    db.exec("ALTER TABLE SACADOS ALTER ESTADO TYPE VARCHAR(10)");
    // This builds a 50-character name, ten letters repeated five times. It fits the widened column
    // of 60, but the field keeps only the first 40, just as ESTADO 'SAO PAULO' comes back as "SA".
    const QString nome50 = QString("ABCDEFGHIJ").repeated(5);
    db.exec(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME, ESTADO) VALUES (1, '%1', 'SAO PAULO')").arg(nome50));
    TSacado s;
    s.Codigo = 1;
    s.BuscaCodigo();
    QCOMPARE(s.Nome, nome50.left(40));
    QCOMPARE(s.Estado, QString("SA"));
}

void TestLinhas::cedentePorCodigo()
{
    TestDb db;
    DefineConexao(db.connection());
    db.exec("INSERT INTO CEDENTES (CODIGO, NOME, CGC, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, TELEFONE, SIMPLES, "
            "NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA) VALUES (4, 'COMERCIO LTDA', '11222333000181', "
            "'AV B', 'JARDIM', 'SANTOS', 'SP', '11000-000', '1333', 'N', 'N', 1, 1)");
    TCedente c;
    c.Codigo = 4;
    c.BuscaCodigo();
    QVERIFY(c.Encontrado);
    QCOMPARE(c.Nome, QString("COMERCIO LTDA"));
    QCOMPARE(c.Cgc, QString("11222333000181"));
    QCOMPARE(c.Cidade, QString("SANTOS"));
    QCOMPARE(c.Telefone, QString("1333"));
}

void TestLinhas::movimentoPorNossoNumero()
{
    TestDb db;
    DefineConexao(db.connection());
    const int nosso = insereTitulo(db);
    TMovimentoGeral m;
    m.NossoNumero = nosso;
    m.BuscaNossoNumero();
    QVERIFY(m.Encontrado);
    // The table holds only this title, so the unfiltered SELECT returns its SEQUENCIAL.
    QCOMPARE(m.Sequencial, db.value("SELECT SEQUENCIAL FROM MOVIMENTO_GERAL").toInt());
    QCOMPARE(m.NossoNumero, nosso);
    QCOMPARE(m.CodigoCedente, 7);
    QCOMPARE(m.Sacados, 9);
    QCOMPARE(m.DataEntrada, QDate(2013, 3, 4));
    QCOMPARE(m.NumTitulo, QString("000123"));
    QCOMPARE(m.DataVencimento, QDate(2013, 4, 5));
    QCOMPARE(m.VencimentoOriginal, QDate(2013, 4, 3));
    QCOMPARE(m.VencimentoAnterior, QDate(2013, 4, 4));
    QCOMPARE(m.DataPagamento, QDate(2013, 4, 10));
    QCOMPARE(m.DataDevolucao, QDate(2013, 4, 11));
    QCOMPARE(m.ValorTitulo, 1500.5);
    QCOMPARE(m.Saldo, 700.25);
    QCOMPARE(m.CorrecaoPorProrrogacao, 12.5);
    QCOMPARE(m.CorrecaoJurosMora, 3.75);
    QCOMPARE(m.FatorProrrogacao, 2.5);
    QCOMPARE(m.FatorJurosMora, 1.25);
    QCOMPARE(m.Devolvido, QString("S"));
    QCOMPARE(m.MotivoDevolucao, QString("11"));
    QCOMPARE(m.Status, QString("L"));

    // Null columns read as date 0, 0 and empty texts.
    db.exec("INSERT INTO MOVIMENTO_GERAL (CODIGO_CEDENTE) VALUES (7)");
    m.NossoNumero = db.value("SELECT MAX(NOSSO_NUMERO) FROM MOVIMENTO_GERAL").toInt();
    m.BuscaNossoNumero();
    QVERIFY(m.Encontrado);
    QVERIFY(m.DataVencimento.isNull());
    QVERIFY(m.DataPagamento.isNull());
    // A null SALDO reads as 0.0 and a null STATUS as an empty string.
    QCOMPARE(m.Saldo, 0.0);
    QCOMPARE(m.Status, QString());

    // The key is absent from the table, so every field is cleared: Sequencial becomes 0 and dates
    // become null.
    m.NossoNumero = 999999;
    m.BuscaNossoNumero();
    QVERIFY(!m.Encontrado);
    QCOMPARE(m.Sequencial, 0);
    QVERIFY(m.DataEntrada.isNull());
}

// No database is opened here, because both methods only build text.
void TestLinhas::sqlDeGravacao()
{
    TMovimentoGeral m;
    m.Sequencial = 12;
    m.NossoNumero = 34;
    m.DataVencimento = QDate(2013, 3, 5);
    m.CorrecaoPorProrrogacao = 12.5;
    m.Saldo = 100;
    m.Status = "A";
    m.Devolvido = "N";
    m.MotivoDevolucao = "O'B";
    // Dates are written as MM/dd/yyyy in quotes, so 5 March 2013 becomes '03/05/2013'. Null dates
    // become null, numbers are quoted, and the apostrophe in O'B is doubled. The 20 spaces and the
    // double spaces are part of the exact text.
    const QString corpo = "UPDATE MOVIMENTO_GERAL SET" + QString(20, u' ')
                          + " DATA_VENCIMENTO = '03/05/2013',  DATA_PAGAMENTO = null,  DATA_DEVOLUCAO = null, "
                          " VENCIMENTO_ANTERIOR = null,  CORRECAO_POR_PRORROGACAO = '12.5', "
                          " CORRECAO_JUROSMORA = '0',  FATOR_PRORROGACAO = '0',  FATOR_JUROSMORA  = '0', "
                          " SALDO  = '100',  STATUS = 'A',  DEVOLVIDO = 'N',  MOTIVO_DEVOLUCAO = 'O''B' ";
    // Both statements share one body and differ only in the key of the WHERE clause, which is
    // quoted too.
    QCOMPARE(m.SqlGravaSequencial(), corpo + " WHERE SEQUENCIAL = '12'");
    QCOMPARE(m.SqlGravaNossoNumero(), corpo + " WHERE NOSSO_NUMERO = '34'");
}

void TestLinhas::gravaSequencialSoComSaldoEStatus()
{
    TestDb db;
    DefineConexao(db.connection());
    const int nosso = insereTitulo(db);
    TMovimentoGeral m;
    m.Sequencial = db.value("SELECT SEQUENCIAL FROM MOVIMENTO_GERAL").toInt();
    m.Status = "A";
    m.Saldo = 100;
    // Fields never set on a fresh object are still written: null dates, '0' numbers and '' texts.
    // Every listed column is overwritten, not only SALDO and STATUS.
    QVERIFY(m.SqlGravaSequencial().contains(" DATA_VENCIMENTO = null,  DATA_PAGAMENTO = null,  DATA_DEVOLUCAO = null, "
                                            " VENCIMENTO_ANTERIOR = null,  CORRECAO_POR_PRORROGACAO = '0', "
                                            " CORRECAO_JUROSMORA = '0',  FATOR_PRORROGACAO = '0', "
                                            " FATOR_JUROSMORA  = '0',  SALDO  = '100',  STATUS = 'A', "
                                            " DEVOLVIDO = '',  MOTIVO_DEVOLUCAO = '' "));
    QVERIFY(m.GravaSequencial());
    const auto linha = db.rows("SELECT DATA_VENCIMENTO, DATA_PAGAMENTO, DATA_DEVOLUCAO, VENCIMENTO_ANTERIOR, "
                               "CORRECAO_POR_PRORROGACAO, CORRECAO_JUROSMORA, FATOR_PRORROGACAO, FATOR_JUROSMORA, "
                               "SALDO, STATUS, DEVOLVIDO, MOTIVO_DEVOLUCAO, DATA_ENTRADA, NUM_TITULO, "
                               "VENCIMENTO_ORIGINAL, VALOR_TITULO, NOSSO_NUMERO FROM MOVIMENTO_GERAL")
                           .value(0);
    // There are 12 written columns followed by 5 that the UPDATE does not name.
    QCOMPARE(linha.size(), 17);
    // The four date columns that held values from insereTitulo are now null.
    for (int i = 0; i < 4; ++i)
        QVERIFY2(linha[i].isNull(), qPrintable(QString::number(i)));
    for (int i = 4; i < 8; ++i)
        QCOMPARE(linha[i].toDouble(), 0.0);
    QCOMPARE(linha[8].toDouble(), 100.0);
    QCOMPARE(linha[9].toString(), QString("A"));
    // The '' written to DEVOLVIDO and MOTIVO_DEVOLUCAO reads back as an empty string.
    QCOMPARE(linha[10].toString(), QString());
    QCOMPARE(linha[11].toString(), QString());
    // Never written: entry date, title number, original due date, face value, keys.
    QCOMPARE(linha[12].toDateTime().date(), QDate(2013, 3, 4));
    QCOMPARE(linha[13].toString(), QString("000123"));
    QCOMPARE(linha[14].toDateTime().date(), QDate(2013, 4, 3));
    QCOMPARE(linha[15].toDouble(), 1500.5);
    QCOMPARE(linha[16].toInt(), nosso);
}

void TestLinhas::gravaNossoNumeroCompleto()
{
    TestDb db;
    DefineConexao(db.connection());
    const int nosso = insereTitulo(db);
    // A second title with CODIGO_CEDENTE 8 acts as a control row for the WHERE clause.
    db.exec("INSERT INTO MOVIMENTO_GERAL (CODIGO_CEDENTE, SALDO, STATUS) VALUES (8, 50, 'A')");
    TMovimentoGeral m;
    m.NossoNumero = nosso;
    // Loading first carries the untouched fields, such as DataDevolucao and CorrecaoJurosMora,
    // into the write unchanged.
    m.BuscaNossoNumero();
    // This moves the old due date, 2013-04-05, into VencimentoAnterior before the new date
    // replaces it.
    m.VencimentoAnterior = m.DataVencimento;
    m.DataVencimento = QDate(2013, 5, 6);
    m.DataPagamento = QDate();
    // This value is written with two decimals, so 10.126 is stored and read back as 10.13.
    m.CorrecaoPorProrrogacao = 10.126;
    m.FatorProrrogacao = 3;
    m.Saldo = 1500.5;
    m.Status = "A";
    m.Devolvido = "N";
    m.MotivoDevolucao = "";
    QVERIFY(m.GravaNossoNumero());

    TMovimentoGeral lido;
    lido.NossoNumero = nosso;
    lido.BuscaNossoNumero();
    QCOMPARE(lido.DataVencimento, QDate(2013, 5, 6));
    QCOMPARE(lido.VencimentoAnterior, QDate(2013, 4, 5));
    QVERIFY(lido.DataPagamento.isNull());
    QCOMPARE(lido.DataDevolucao, QDate(2013, 4, 11));
    QCOMPARE(lido.CorrecaoPorProrrogacao, 10.13);
    QCOMPARE(lido.CorrecaoJurosMora, 3.75);
    QCOMPARE(lido.FatorProrrogacao, 3.0);
    QCOMPARE(lido.Saldo, 1500.5);
    QCOMPARE(lido.Status, QString("A"));
    QCOMPARE(lido.Devolvido, QString("N"));
    QCOMPARE(lido.MotivoDevolucao, QString());
    // The other title is untouched.
    QCOMPARE(db.value("SELECT SALDO FROM MOVIMENTO_GERAL WHERE CODIGO_CEDENTE = 8").toDouble(), 50.0);
}

void TestLinhas::fatorGravadoComDuasCasas()
{
    TestDb db;
    DefineConexao(db.connection());
    insereTitulo(db);
    TMovimentoGeral m;
    m.Sequencial = db.value("SELECT SEQUENCIAL FROM MOVIMENTO_GERAL").toInt();
    // The value is formatted with two decimals, so 2.3456 becomes '2.35'.
    m.FatorJurosMora = 2.3456;
    QVERIFY(m.SqlGravaSequencial().contains(" FATOR_JUROSMORA  = '2.35', "));
    QVERIFY(m.GravaSequencial());
    QCOMPARE(db.value("SELECT FATOR_JUROSMORA FROM MOVIMENTO_GERAL").toDouble(), 2.35);
}

void TestLinhas::chaveQueNadaEncontra()
{
    TestDb db;
    DefineConexao(db.connection());
    insereTitulo(db);
    TMovimentoGeral m;
    // Neither key exists, so both UPDATEs succeed while matching no row, and the title keeps its
    // SALDO and STATUS.
    m.Sequencial = 999999;
    m.NossoNumero = 999999;
    m.Saldo = 1;
    QVERIFY(m.GravaSequencial());
    QVERIFY(m.GravaNossoNumero());
    QCOMPARE(db.value("SELECT SALDO FROM MOVIMENTO_GERAL").toDouble(), 700.25);
    QCOMPARE(db.value("SELECT STATUS FROM MOVIMENTO_GERAL").toString(), QString("L"));
}

void TestLinhas::falhaRelancadaSemRotinas()
{
    TestDb db;
    DefineConexao(db.connection());
    insereTitulo(db);
    TMovimentoGeral m;
    m.Sequencial = db.value("SELECT SEQUENCIAL FROM MOVIMENTO_GERAL").toInt();
    m.Status = "AB"; // wider than the column
    try {
        // The engine rejects the two-character status, and the error reaches the caller as
        // platform::Error.
        m.GravaSequencial();
        QFAIL("no error raised");
    } catch (const platform::Error &e) {
        QVERIFY(!e.message().contains("Rotina: "));
        QVERIFY(!e.message().isEmpty());
    }
    // A lookup keeps the wrapping of the query it ran, and adds nothing.
    db.exec("DROP PROCEDURE SEGURA_REGISTROS");
    // Without SACADOS the query that BuscaCodigo runs fails on the server.
    db.exec("DROP TABLE SACADOS");
    TSacado s;
    try {
        s.BuscaCodigo();
        QFAIL("no error raised");
    } catch (const platform::Error &e) {
        // The text ends with exactly one unit and routine pair, added where the query ran.
        QVERIFY2(e.message().endsWith("\nUnidade: UTIL\nRotina: SelectSQL"), qPrintable(e.message()));
        QCOMPARE(e.message().count("Rotina: "), 1);
    }
}

QTEST_MAIN(TestLinhas)
#include "test_linhas.moc"
