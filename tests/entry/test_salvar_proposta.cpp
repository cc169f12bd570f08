// Saving the listed titles as one operation of the assignor: the rows
// stored, the operation numbers, the transaction, and closing the window
// with titles in the list.

#include "entry_fixture.h"

#include "controls/calc_edit.h"
#include "controls/ex_label.h"
#include "core/referencias.h"
#include "core/utils.h"
#include "entry/insercao_movimento.h"
#include "platform/text/format.h"
#include "entry/proposta_simples.h"
#include "platform/ui/radio_group.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Drives the assignor purchase window's save from the user's side: each test builds an Ambiente,
// then opens the window, picks the assignor and lists titles. Through the Ambiente, amb.db runs
// SQL and amb.dialogs is told beforehand which message boxes to expect or how to answer them. The
// save is started through F5, a button click or SalvarProposta, and the boxes are checked with
// VERIFY_DIALOGS before MOVIMENTO_GERAL and OPERACOES are read back. Gravado, NumeroAditivo and
// CDS on the window show whether the save went through and whether the list was kept. Colunas
// fixes the column order that the expected rows of tresTitulosNumaOperacao follow, sorted by
// SEQUENCIAL.
const char *const Colunas =
    "SELECT AREA, NO_BORDERO, TIP_TITULOS, TIP_COBRANCA, TIP_LOCALIZACAO, NO_ADITIVO, SACADOS, CODIGO_CEDENTE, "
    "DATA_ENTRADA, NUM_TITULO, DATA_VENCIMENTO, VENCIMENTO_ORIGINAL, VALOR_TITULO, SALDO, FATOR, DIAS, LIQUIDO, "
    "COMPENSACAO, COMP, COD_BANCO, COD_AGENCIA, CONTA, SUB_TIP_TITULO, STATUS, BAIXA "
    "FROM MOVIMENTO_GERAL ORDER BY SEQUENCIAL";

// Counts every row of MOVIMENTO_GERAL, seeded or imported ones included, so callers compare
// against what they inserted themselves.
int Linhas(const Ambiente &amb)
{
    return amb.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt();
}

// Gives the timestamp at 00:00 of a date, the form the expected rows use for date columns, which
// are compared as text with what the database returns.
QDateTime Meia_noite(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// Closes the window and lets a deleted window go.
void Fecha(TfPropostaSimples *w)
{
    // Clicking the button runs the same close path a user would, so the save question comes up
    // when titles are listed.
    w->BitBtn8->click();
    // Flushing deferred deletions now makes a QPointer to a window that deleted itself turn null
    // before the caller checks it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each slot builds its own Ambiente, so no test relies on rows another left; each slot ending in
// _data feeds rows to the slot of the same name.
class TestSalvarProposta : public QObject {
    Q_OBJECT

private slots:
    void tresTitulosNumaOperacao();
    void mesmoMomentoNumerosSeguidos();
    void valoresIguaisAosDaInsercaoEmTexto();
    void valorLidoComoOTexto();
    void falhaNumInsertNaoGravaNada();
    void geradorAtrasDosTitulosGravados_data();
    void geradorAtrasDosTitulosGravados();
    void numeroNoTopoDoInteiro();
    void registroPresoPorOutroPrograma_data();
    void registroPresoPorOutroPrograma();
    void numeroECedentePresosEsperamUmaVez();
    void emitenteAusenteDesfazTudo();
    void numeroComAspasGravadoComoDigitado();
    void nadaASalvar_data();
    void nadaASalvar();
    void transacaoJaAbertaAvisa();
    void numeroDeOperacaoInvalido();
    void fecharComTitulos_data();
    void fecharComTitulos();
};

// Saves two titles of kind C and one of kind D in one go and checks every stored column against a
// hand-built row; a second save for the same assignor must then take operation 2.
void TestSalvarProposta::tresTitulosNumaOperacao()
{
    Ambiente amb;
    // Adds debtor 2 so that a stored SACADOS can differ from 1; the second expected row carries
    // debtor 2.
    amb.db.exec(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (2, 'MARIA', '%1')").arg(CnpjNovo));
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(45), 1000.004, "529.982.247-25", "C", "123", 2.3456, 0, 18);
    ListaTitulo(w, Entrada.addDays(32), 500, "11.222.333/0001-81", "C", "124", 3, 2);
    ListaTitulo(w, Entrada.addDays(15), 2000, CpfJose, "D", "4455");
    w->RadioGroup1->SetItemIndex(1); // the kind shown at saving time does not matter
    w->CalculaTotais();

    // F5 triggers the save as a user would; no box is expected, so the save must finish without
    // one.
    Tecla(Qt::Key_F5);
    VERIFY_DIALOGS(amb.dialogs);

    const auto rows = amb.db.rows(Colunas);
    QCOMPARE(rows.size(), 3);
    const QDateTime entrada = Meia_noite(Entrada);
    // Rows in Colunas order, null meaning the column must be null. Row two: 32 calendar days plus
    // a float of 2 give DIAS 34, and the net is 500 - 500 × 3 / 100 / 30 × 34 = 483. Row one's net
    // comes from the unrounded inputs, 1000.004 - 1000.004 × 2.3456 / 100 / 30 × 45 ≈ 964.82,
    // while VALOR_TITULO and FATOR are stored rounded, as 1000.00 and 2.35. Row three: 2000 × 3 /
    // 100 / 30 × 15 = 30, so 1970.
    const QList<QVariantList> esperado{
        {"1", "1", 1, "1", "1", 1, 1, 7, entrada, "123", Meia_noite(Entrada.addDays(45)),
         Meia_noite(Entrada.addDays(45)), 1000.0, 1000.0, 2.35, 45, round2(1000.004 - 1000.004 * 2.3456 / 100 / 30 * 45),
         0.0, 18.0, "237", "1234", "998877", "C", "A", "N"},
        {"1", "1", 1, "1", "1", 1, 2, 7, entrada, "124", Meia_noite(Entrada.addDays(32)),
         Meia_noite(Entrada.addDays(32)), 500.0, 500.0, 3.0, 34, 483.0, 2.0, QVariant(), "237", "1234", "998877",
         "C", "A", "N"},
        {"1", "1", 2, "1", "1", 1, 1, 7, entrada, "4455", Meia_noite(Entrada.addDays(15)),
         Meia_noite(Entrada.addDays(15)), 2000.0, 2000.0, 3.0, 15, 1970.0, 0.0, QVariant(), "237", "1234",
         "998877", "D", "A", "N"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < esperado[r].size(); ++c) {
            const QVariant &got = rows[r][c];
            const QVariant &want = esperado[r][c];
            // Nulls must meet nulls. Doubles go through qFuzzyCompare after adding 1, since
            // qFuzzyCompare cannot compare against 0 (row one's COMPENSACAO is 0.0). Everything
            // else, dates and codes included, is compared by its string form.
            const bool same = want.isNull() ? got.isNull()
                              : want.typeId() == QMetaType::Double
                                  ? qFuzzyCompare(got.toDouble() + 1, want.toDouble() + 1)
                                  : got.toString() == want.toString();
            QVERIFY2(same, qPrintable(QStringLiteral("row %1 column %2: %3, expected %4")
                                          .arg(r)
                                          .arg(c)
                                          .arg(got.toString(), want.toString())));
        }

    // The window lets go of the list and the assignor, keeping the operation
    // for printing.
    QCOMPARE(w->CDS.RecordCount(), 0);
    // Gravado is 1 once a save went through; NumeroAditivo and CedenteProposta keep the saved
    // operation, while CodigoCedente drops to 0 so the next proposal needs an assignor picked
    // again.
    QCOMPARE(w->Gravado, 1);
    QCOMPARE(w->NumeroAditivo, 1);
    QCOMPARE(w->CedenteProposta, 7);
    QCOMPARE(w->CodigoCedente, 0);
    QVERIFY(w->lbl_Cedente->text().startsWith("Clique aqui"));
    // Every rate and cost field is back to zero, so the next operation starts without this one's
    // rates.
    for (TExCalcEdit *e : {w->EdtPAdv, w->EdtPIss, w->EdtPCpmf, w->EdtPIof, w->EdtSer, w->EdtOperacao})
        QCOMPARE(e->Value(), 0.0);
    // Totals are shown with a comma as the decimal separator, hence "0,00".
    for (TExLabel *l : {w->lbl_face, w->lbl_compra, w->lbl_diferencial, w->lbl_prazomedio, w->lbl_liquido_final})
        QCOMPARE(l->Caption(), QStringLiteral("0,00"));
    for (QLabel *l : {w->lbl_advlorem, w->lbl_iss, w->lbl_iof, w->lbl_cpmf})
        QCOMPARE(l->text(), QStringLiteral("0,00"));
    QCOMPARE(w->lbl_qttitulos->Caption(), QStringLiteral("0"));

    // The assignor's next operation.
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(20), 300, CpfJose, "C", "9");
    // BitBtn3 is another way into the same save; the new title gets operation 2 because operation
    // 1 of assignor 7 is now stored.
    w->BitBtn3->click();
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(amb.db.value("SELECT NO_ADITIVO FROM MOVIMENTO_GERAL WHERE NUM_TITULO = '9'").toInt(), 2);
    QCOMPARE(w->NumeroAditivo, 2);
}

// Two desks save for one assignor at the same moment: the other desk holds
// operation 1 when this one draws it; this save waits for it, is refused by
// the key, repeats by itself with 2 and says so.
void TestSalvarProposta::mesmoMomentoNumerosSeguidos()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
    ListaTitulo(w, Entrada.addDays(30), 500, CpfJose, "D", "2");
    // Checked here; the OPERACOES row for operation 2 below is expected with POR_TITULO "S", the
    // other desk's row with "N".
    w->CheckBox1->setChecked(true);
    amb.dialogs.expect(mtInformation, "Outra estação gravou ao mesmo tempo a operação nº 1 do cedente 7.\n"
                                      "Esta operação foi gravada com o número 2.");
    {
        // Another connection holds operation 1 of assignor 7 for this scope. viuEspera proves the
        // save actually blocked on it rather than just skipping a number. Its title OUTRA and its
        // rates of 9 are what is found stored afterwards.
        OutraEstacao outra(amb.db, 7, 1);
        w->SalvarProposta();
        QVERIFY(outra.viuEspera());
    }
    VERIFY_DIALOGS(amb.dialogs);
    // The retry must not leave the save's transaction open.
    QVERIFY(!EmTransacao());
    QCOMPARE(w->NumeroAditivo, 2);
    QCOMPARE(w->Gravado, 1);
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(amb.db.rows("SELECT NUM_TITULO, NO_ADITIVO FROM MOVIMENTO_GERAL ORDER BY NUM_TITULO"),
             (QList<QVariantList>{{"1", 2}, {"2", 2}, {"OUTRA", 1}}));
    // Each operation with its own rates.
    QCOMPARE(amb.db.rows("SELECT NO_ADITIVO, ADVALOREM, IOF, DESP_SER, POR_TITULO FROM OPERACOES "
                         "WHERE CODIGO_CEDENTE = 7 ORDER BY NO_ADITIVO"),
             (QList<QVariantList>{{1, 9.0, 9.0, 9.0, "N"}, {2, 1.0, 0.0041, 2.5, "S"}}));
}

// The save binds its values to one prepared statement; what it stores is,
// to the last bit, what the INSERT written as text stored: amounts in cents,
// the factor and float days to 2 decimals, the net value in cents, dates at
// midnight, empty texts as empty texts and a missing clearing code as null.
void TestSalvarProposta::valoresIguaisAosDaInsercaoEmTexto()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    // One title's inputs: value, factor, float days, clearing code (null for none) and title
    // number.
    struct Caso {
        double valor, fator, flutuacao;
        QVariant comp;
        QString numero;
    };
    // Cases on rounding edges: 1000.004 and 0.125 near half a cent, 0.1 + 0.2 not exactly 0.3, the
    // largest two-decimal amount tested, an empty number and a number holding a quote.
    const QList<Caso> casos{{1000.004, 2.3456, 0, 18, "1"},      {0.125, 3.005, 2.5, QVariant(), "2"},
                            {1234567.895, 1.115, 1.005, 7, "3"}, {0.1 + 0.2, 0.045, 3, 0, "4"},
                            {99999999.99, 12.3449, 0, 1, ""},    {19.99, 3, 4.995, QVariant(), "O'B"}};
    // Due dates fall 17, 24, 31, 38, 45 and 52 days after entry, since the step is added before
    // each use.
    int dias = 10;
    for (const Caso &c : casos)
        ListaTitulo(w, Entrada.addDays(dias += 7), c.valor, CpfJose, "C", c.numero, c.fator, c.flutuacao, c.comp);
    // A title with no due date; its stored date is checked at the end.
    ListaTitulo(w, QDate(), 50.5, CpfJose, "D", "sem data");
    // what the list holds, as the text form read it
    QList<QStringList> textos;
    // Builds, for each listed title, the quoted literals the text-form INSERT would write, read
    // from the window's own dataset so that both paths start from the same field values.
    for (w->CDS.First(); !w->CDS.Eof(); w->CDS.Next()) {
        auto campo = [w](const char *n) { return w->CDS.FieldByName(QLatin1String(n)); };
        const bool cheque = campo("Tipo")->AsString() == "C";
        const QString vencimento = DataSQL(campo("Dt_Vencimento")->AsDate());
        const QString valor = ValorSQL(round2(campo("Valor")->AsFloat()));
        // Kind C maps to TIP_TITULOS "1" and sub-kind "C", any other kind to "2" and "D". Both
        // due-date columns get the same date, and VALOR_TITULO and SALDO the same value. Days are
        // rounded to the nearest whole number, the other amounts to 2 decimals, and a null Comp is
        // written as a bare NULL.
        textos << QStringList{QuotedStr("1"), QuotedStr("1"), QuotedStr(cheque ? "1" : "2"), QuotedStr("1"),
                              QuotedStr("1"), QuotedStr("1"), QuotedStr("1"), QuotedStr("7"),
                              QuotedStr(DataSQL(campo("Dt_Entrada")->AsDate())), QuotedStr(campo("Titulo")->AsString()),
                              QuotedStr(vencimento), QuotedStr(vencimento), QuotedStr(valor), QuotedStr(valor),
                              QuotedStr(ValorSQL(round2(campo("Fator")->AsFloat()))),
                              QuotedStr(IntToStr(int(std::nearbyint(campo("Dias")->AsFloat())))),
                              QuotedStr(ValorSQL(round2(campo("Liquido")->AsFloat()))),
                              QuotedStr(ValorSQL(round2(campo("Float")->AsFloat()))),
                              campo("Comp")->IsNull() ? QStringLiteral("NULL") : QuotedStr(campo("Comp")->AsString()),
                              QuotedStr(campo("Banco")->AsString()), QuotedStr(campo("Agencia")->AsString()),
                              QuotedStr(campo("Conta")->AsString()), QuotedStr(cheque ? "C" : "D"), QuotedStr("A"),
                              QuotedStr("N")};
    }
    Tecla(Qt::Key_F5);
    VERIFY_DIALOGS(amb.dialogs);
    // One row per case plus the undated title.
    QCOMPARE(Linhas(amb), casos.size() + 1);
    // The text-form twins go in after the saved rows, so twin i sits n SEQUENCIAL values after
    // saved row i, which the join below relies on.
    for (const QStringList &valores : textos)
        amb.db.exec(TextoInsercaoMovimento(valores));

    // each saved row against its text-form twin: every column the same
    const int n = int(textos.size());
    // IS NOT DISTINCT FROM counts two nulls as equal, so pairs whose COMP is null in both rows
    // still match; a plain = would drop them.
    const QString iguais = QStringLiteral(
        "SELECT COUNT(*) FROM MOVIMENTO_GERAL A JOIN MOVIMENTO_GERAL B ON B.SEQUENCIAL = A.SEQUENCIAL + %1 "
        "WHERE A.AREA IS NOT DISTINCT FROM B.AREA AND A.NO_BORDERO IS NOT DISTINCT FROM B.NO_BORDERO "
        "AND A.TIP_TITULOS IS NOT DISTINCT FROM B.TIP_TITULOS AND A.TIP_COBRANCA IS NOT DISTINCT FROM B.TIP_COBRANCA "
        "AND A.TIP_LOCALIZACAO IS NOT DISTINCT FROM B.TIP_LOCALIZACAO AND A.NO_ADITIVO IS NOT DISTINCT FROM B.NO_ADITIVO "
        "AND A.SACADOS IS NOT DISTINCT FROM B.SACADOS AND A.CODIGO_CEDENTE IS NOT DISTINCT FROM B.CODIGO_CEDENTE "
        "AND A.DATA_ENTRADA IS NOT DISTINCT FROM B.DATA_ENTRADA AND A.NUM_TITULO IS NOT DISTINCT FROM B.NUM_TITULO "
        "AND A.DATA_VENCIMENTO IS NOT DISTINCT FROM B.DATA_VENCIMENTO "
        "AND A.VENCIMENTO_ORIGINAL IS NOT DISTINCT FROM B.VENCIMENTO_ORIGINAL "
        "AND A.VALOR_TITULO IS NOT DISTINCT FROM B.VALOR_TITULO AND A.SALDO IS NOT DISTINCT FROM B.SALDO "
        "AND A.FATOR IS NOT DISTINCT FROM B.FATOR AND A.DIAS IS NOT DISTINCT FROM B.DIAS "
        "AND A.LIQUIDO IS NOT DISTINCT FROM B.LIQUIDO AND A.COMPENSACAO IS NOT DISTINCT FROM B.COMPENSACAO "
        "AND A.COMP IS NOT DISTINCT FROM B.COMP AND A.COD_BANCO IS NOT DISTINCT FROM B.COD_BANCO "
        "AND A.COD_AGENCIA IS NOT DISTINCT FROM B.COD_AGENCIA AND A.CONTA IS NOT DISTINCT FROM B.CONTA "
        "AND A.SUB_TIP_TITULO IS NOT DISTINCT FROM B.SUB_TIP_TITULO AND A.STATUS IS NOT DISTINCT FROM B.STATUS "
        "AND A.BAIXA IS NOT DISTINCT FROM B.BAIXA").arg(n);
    QCOMPARE(amb.db.value(iguais).toInt(), n);
    // and what they hold, for the columns the save rounds
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL WHERE COMP IS NULL").toInt(), 2 * 3);
    // Case five's empty number must stay an empty string in both copies, not become null.
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL WHERE NUM_TITULO = '' AND NUM_TITULO IS NOT NULL")
                 .toInt(),
             2);
    // Title "2" twice: first as saved, then as text.
    const auto primeiro = amb.db.rows("SELECT VALOR_TITULO, FATOR, COMPENSACAO, DATA_VENCIMENTO FROM MOVIMENTO_GERAL "
                                      "WHERE NUM_TITULO = '2' ORDER BY SEQUENCIAL");
    QCOMPARE(primeiro.size(), 2);
    // 0.125 is exact in binary, so it lies exactly on the half cent and is stored as 0.13.
    QCOMPARE(primeiro[0][0].toDouble(), 0.13);
    QCOMPARE(primeiro[0][1].toDouble(), round2(3.005)); // 3.00499999... in binary
    QCOMPARE(primeiro[0][2].toDouble(), 2.5);
    // A missing date is stored as 30/12/1899 at midnight, day 0 of the Delphi/OLE date scale.
    QCOMPARE(amb.db.value("SELECT DATA_VENCIMENTO FROM MOVIMENTO_GERAL WHERE NUM_TITULO = 'sem data'").toDateTime(),
             QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

// A number is bound as the server read it from the text the statement's
// text form wrote (ValorSQL: 15 significant digits), to the last bit:
// amounts, rates, thirds, tiny and huge numbers, and random bit patterns.
void TestSalvarProposta::valorLidoComoOTexto()
{
    // Fixed edge values: both signed zeros, values with more than 15 significant digits, 2^53 + 1
    // (not representable), the smallest subnormal and the largest finite double.
    QList<double> valores{0.0, -0.0, 0.1 + 0.2, 1.0 / 3, 2.0 / 3 * 1e9, 1234567.895, 99999999.99, 0.125, -12.5,
                          1e-7, 1.0000000000000002, 123456789012345678.0, 9007199254740993.0, 5e-324, 1.7976931348623157e308};
    // The fixed seed 36 makes the 20000 rounds draw the same values on every run.
    QRandomGenerator bits(36);
    for (int i = 0; i < 20000; ++i) {
        const quint64 b = bits.generate64();
        double d;
        std::memcpy(&d, &b, sizeof d);
        // Random bit patterns can be NaN or infinite, which have no text form to compare, so only
        // finite ones are kept.
        if (std::isfinite(d))
            valores << d;
        // Each round also adds a whole-cent amount up to 999999.99 and a fraction up to 1000.
        valores << double(bits.bounded(100000000)) / 100 << bits.generateDouble() * 1000;
    }
    // Compares bit patterns with memcmp rather than ==, so 0.0 against -0.0, or any last-bit
    // difference, fails.
    for (const double v : valores) {
        const double texto = ValorSQL(v).toDouble();
        const double ligado = InsercaoMovimento::Valor(v).toDouble();
        QVERIFY2(std::memcmp(&texto, &ligado, sizeof texto) == 0,
                 qPrintable(QStringLiteral("%1: %2 against %3").arg(v, 0, 'g', 17).arg(ligado, 0, 'g', 17).arg(texto, 0, 'g', 17)));
    }
}

// A CHECK constraint refuses the middle one of three titles during the save; the whole save must
// roll back, the first title included.
void TestSalvarProposta::falhaNumInsertNaoGravaNada()
{
    Ambiente amb;
    amb.db.exec("ALTER TABLE MOVIMENTO_GERAL ADD CONSTRAINT CK_TITULO_TESTE CHECK (NUM_TITULO <> '666')");
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "666");
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "3");

    // The error box is answered with OK, and its text must name the constraint.
    amb.dialogs.answer(mrOk);
    Tecla(Qt::Key_F5);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(amb.dialogs.count(), 1);
    QCOMPARE(amb.dialogs.last().type, mtError);
    QVERIFY2(amb.dialogs.last().text.contains("CK_TITULO_TESTE"), qPrintable(amb.dialogs.last().text));

    // Nothing is stored, while the list, the assignor and the counters stay as before, so the user
    // can save again.
    QCOMPARE(Linhas(amb), 0);
    QCOMPARE(w->CDS.RecordCount(), 3);
    QCOMPARE(w->CodigoCedente, 7);
    QCOMPARE(w->Gravado, 0);
    QCOMPARE(w->NumeroAditivo, 0);
    QVERIFY(!EmTransacao());
}

void TestSalvarProposta::geradorAtrasDosTitulosGravados_data()
{
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<int>("importados");
    // More stored numbers than a save tries numbers: only moving the
    // generator past them lets the purchases through.
    QTest::newRow("25 nossos numeros") << "NOSSO_NUMERO" << 25;
    QTest::newRow("100 sequenciais") << "SEQUENCIAL" << 100;
}

// Titles imported with their numbers (1..N) while the generator behind
// that number stayed at 0: each of three purchases in a row is stored with
// no box, and the generator ends past the imported numbers.
void TestSalvarProposta::geradorAtrasDosTitulosGravados()
{
    QFETCH(QString, coluna);
    QFETCH(int, importados);
    Ambiente amb;
    // Rows get explicit values 1..N in the chosen column, under assignor 8 rather than the
    // window's 7.
    for (int n = 1; n <= importados; ++n)
        amb.db.exec(QStringLiteral("INSERT INTO MOVIMENTO_GERAL (%1, NUM_TITULO, CODIGO_CEDENTE, NO_ADITIVO) "
                                   "VALUES (%2, 'IMPORTADO', 8, 1)")
                        .arg(coluna)
                        .arg(n));
    const QString gerador = coluna == "SEQUENCIAL" ? "GEN_MOVIMENTO_SEQUENCIAL" : "GEN_MOVIMENTO_NOSSO_NUMERO";
    // Sets the generator back so its next values collide with the imported rows.
    amb.db.exec(QStringLiteral("SET GENERATOR %1 TO 0").arg(gerador));
    TfPropostaSimples *w = AbreJanela();
    // Three saves in a row; each must pass without any box and empty the list.
    for (int compra = 1; compra <= 3; ++compra) {
        EscolheCedente(w);
        ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", QStringLiteral("%1A").arg(compra));
        ListaTitulo(w, Entrada.addDays(45), 2000, CpfJose, "C", QStringLiteral("%1B").arg(compra));
        Tecla(Qt::Key_F5);
        VERIFY_DIALOGS(amb.dialogs);
        QCOMPARE(w->CDS.RecordCount(), 0);
    }
    // Only this test's titles lie above N; each save has its own operation, numbered 1, 2 and 3.
    QCOMPARE(amb.db.rows(QStringLiteral("SELECT NUM_TITULO, NO_ADITIVO FROM MOVIMENTO_GERAL WHERE %1 > %2 "
                                        "ORDER BY %1")
                             .arg(coluna)
                             .arg(importados)),
             (QList<QVariantList>{{"1A", 1}, {"1B", 1}, {"2A", 2}, {"2B", 2}, {"3A", 3}, {"3B", 3}}));
    // The generator ends at N + 6 or more, past the imports and the six new titles.
    QVERIFY(amb.db.value(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(gerador)).toLongLong()
            >= importados + 6);
}

// A title imported with the last number an INTEGER holds: the generator is
// not moved up there (no title could be numbered after it); the save is
// refused naming that title, and goes through once the title has another
// number.
void TestSalvarProposta::numeroNoTopoDoInteiro()
{
    Ambiente amb;
    // Numbers 1 and 2 collide with the generator's first values, and 2147483647 is the INTEGER
    // maximum; right(2) names the titles IMP-1, IMP-2 and IMP-47.
    for (const QString numero : {"1", "2", "2147483647"})
        amb.db.exec(QStringLiteral("INSERT INTO MOVIMENTO_GERAL (NOSSO_NUMERO, NUM_TITULO, CODIGO_CEDENTE, "
                                   "NO_ADITIVO) VALUES (%1, 'IMP-%2', 8, 1)")
                        .arg(numero, numero.right(2)));
    amb.db.exec("SET GENERATOR GEN_MOVIMENTO_NOSSO_NUMERO TO 0");
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
    ListaTitulo(w, Entrada.addDays(45), 2000, CpfJose, "C", "2");
    amb.dialogs.expect(
        mtError, "O banco de dados deu a um título um nosso número que já pertence a outro título gravado: o gerador "
                 "GEN_MOVIMENTO_NOSSO_NUMERO está atrás dos títulos gravados (por exemplo, depois de uma "
                 "importação), e não pode passar deles: o título 2147483647 (nº IMP-47) do cedente 8 tem o "
                 "nosso número 2147483647, o maior que o banco de dados aceita.\nNada foi gravado; os títulos "
                 "continuam na lista. Peça ao responsável pelo banco de dados que dê a esse título um número menor.");
    Tecla(Qt::Key_F5);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 2);
    QCOMPARE(w->Gravado, 0);
    QCOMPARE(Linhas(amb), 3);
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM OPERACOES").toInt(), 0);
    QVERIFY(!EmTransacao());
    // The generator stayed low: pushing it to the top would leave no number for any later title.
    QVERIFY(amb.db.value("SELECT GEN_ID(GEN_MOVIMENTO_NOSSO_NUMERO, 0) FROM RDB$DATABASE").toLongLong() < 100);

    // With the blocking title moved to 3, the generator can pass 1 to 3, and the two new titles
    // get numbers above 3.
    amb.db.exec("UPDATE MOVIMENTO_GERAL SET NOSSO_NUMERO = 3 WHERE NOSSO_NUMERO = 2147483647");
    Tecla(Qt::Key_F5);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL WHERE NOSSO_NUMERO > 3").toInt(), 2);
}

void TestSalvarProposta::registroPresoPorOutroPrograma_data()
{
    QTest::addColumn<QString>("segura");
    QTest::addColumn<QString>("mensagem");
    // Shared tail of both messages; its "2 segundos" is the record wait this test sets.
    const QString espera = " está preso por outra estação ou outro programa, que não o liberou em 2 segundos (uma "
                           "gravação em andamento ou interrompida, uma alteração não confirmada).\nNada foi gravado. "
                           "Tente de novo em instantes.";
    // An UPDATE that changes nothing is enough to hold the row until the other connection ends its
    // transaction.
    QTest::newRow("cedente") << "UPDATE CEDENTES SET NOME = NOME WHERE CODIGO = 7"
                             << "O cedente ACME FOMENTO LTDA (código 7)" + espera;
    // The second of the list's debtors, held in one statement with the first.
    QTest::newRow("emitente") << "UPDATE SACADOS SET NOME = NOME WHERE CODIGO = 2"
                              << "O emitente MARIA (código 2)" + espera;
}

// Another program (an isql session, a desk hung mid-save) keeps a change of
// a record the purchase refers to uncommitted: the save waits as long as
// a write waits (2 seconds here), then is refused naming the record;
// nothing is saved and the list stays. Once that program lets go, the same
// list is saved.
void TestSalvarProposta::registroPresoPorOutroPrograma()
{
    QFETCH(QString, segura);
    QFETCH(QString, mensagem);
    Ambiente amb;
    amb.db.exec(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (2, 'MARIA', '%1')").arg(CnpjNovo));
    // The current record wait is kept here and put back after the second save.
    const int espera = EsperaPorRegistro();
    DefineEsperaPorRegistro(2);
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
    // The second title uses the CNPJ of debtor MARIA added above, so holding SACADOS code 2 blocks
    // it.
    ListaTitulo(w, Entrada.addDays(30), 500, CnpjNovo, "D", "2");
    {
        // The statement runs on another connection and stays uncommitted until release(); the
        // lambda throws on failure, and error() must be empty before the lock is relied on.
        HeldDesk outro(amb.db, [segura](QSqlDatabase &banco) {
            QSqlQuery q(banco);
            if (!q.exec(segura))
                throw std::runtime_error(q.lastError().text().toStdString());
        });
        QVERIFY2(outro.error().isEmpty(), qPrintable(outro.error()));
        amb.dialogs.expect(mtError, mensagem);
        Tecla(Qt::Key_F5);
        VERIFY_DIALOGS(amb.dialogs);
        QCOMPARE(w->CDS.RecordCount(), 2);
        QCOMPARE(w->Gravado, 0);
        QCOMPARE(Linhas(amb), 0);
        QCOMPARE(amb.db.value("SELECT COUNT(*) FROM OPERACOES").toInt(), 0);
        QVERIFY(!EmTransacao());
        // Releasing inside the scope frees the record before the retry below.
        outro.release();
    }
    // The same list, saved once the record is free.
    Tecla(Qt::Key_F5);
    DefineEsperaPorRegistro(espera);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w->CDS.RecordCount(), 0);
    QCOMPARE(Linhas(amb), 2);
}

// A desk hung in the middle of a save holds an operation number of the
// assignor and the assignor itself: the next save waits for the number,
// takes the next one, and then waits for the assignor only what is left of
// one wait (2 seconds at least); it is refused naming the assignor, nothing
// stored.
void TestSalvarProposta::numeroECedentePresosEsperamUmaVez()
{
    Ambiente amb;
    amb.db.exec("INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA) "
            "VALUES (7, 'ACME FOMENTO LTDA', 'N', 'N', 1, 1)");
    const int espera = EsperaPorRegistro();
    DefineEsperaPorRegistro(3);
    // qScopeGuard puts the wait back even when a failed check leaves the slot early.
    const auto restaura = qScopeGuard([espera] { DefineEsperaPorRegistro(espera); });
    // The other desk inserts operation 1 of assignor 7 and holds the assignor row, both
    // uncommitted.
    HeldDesk outra(amb.db, [](QSqlDatabase &banco) {
        for (const char *sql : {"INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO) VALUES (7, 1)",
                                "UPDATE CEDENTES SET NOME = NOME WHERE CODIGO = 7"}) {
            QSqlQuery q(banco);
            if (!q.exec(sql))
                throw std::runtime_error(q.lastError().text().toStdString());
        }
    });
    QVERIFY2(outra.error().isEmpty(), qPrintable(outra.error()));

    // What each attempt's transaction waits for a record, and the numbers drawn.
    QList<int> esperas, numeros;
    amb.dialogs.expect(mtError, "O cedente ACME FOMENTO LTDA (código 7) está preso por outra estação ou outro programa, "
                                "que não o liberou em 3 segundos (uma gravação em andamento ou interrompida, uma "
                                "alteração não confirmada).\nNada foi gravado. Tente de novo em instantes.");
    // The body runs once per attempt. The first attempt has the 3-second wait, waits on the held
    // number 1 and draws nothing. The retry draws 2, but its transaction gets only what is left of
    // the wait, 2 seconds, and is refused on the assignor; so the call returns false.
    QVERIFY(!ExecutaGravacaoNumerada([&] {
        // Reads the lock timeout of the attempt's own transaction from the monitoring tables.
        esperas << PrimeiroValor("SELECT MON$LOCK_TIMEOUT FROM MON$TRANSACTIONS "
                                 "WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION")
                       .toInt();
        numeros << ReservaOperacao(7);
        // Noting assignor 7 as a reference of the save is the step that meets the held CEDENTES
        // row.
        ReferenciasDaGravacao::DaGravacao()->Anota(7, QVariant(), QVariant(), QVariant());
    }));
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(esperas, (QList<int>{3, 2}));
    QCOMPARE(numeros, QList<int>{2});
    outra.release();
    // With the other desk released, OPERACOES is empty: neither desk's operation stayed.
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM OPERACOES").toInt(), 0);
}

// A title whose CPF matches no debtor stops the whole save before anything is stored; the message
// names that title, its value and its due date.
void TestSalvarProposta::emitenteAusenteDesfazTudo()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
    ListaTitulo(w, Entrada.addDays(30), 250, "123.456.789-09", "D", "77");
    amb.dialogs.expect(mtError, "Emitente não encontrado para o título 77 de 250,00 com vencimento em "
                                "03/04/2013 (CPF/CNPJ: 123.456.789-09).\nA proposta não foi salva.");
    w->SalvarProposta();
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(Linhas(amb), 0);
    QCOMPARE(w->CDS.RecordCount(), 2);
    QCOMPARE(w->Gravado, 0);
}

// A quote inside the title number is stored as typed, since the save binds its values instead of
// writing them into the SQL text.
void TestSalvarProposta::numeroComAspasGravadoComoDigitado()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "12'34");
    w->SalvarProposta();
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(amb.db.value("SELECT NUM_TITULO FROM MOVIMENTO_GERAL").toString(), QStringLiteral("12'34"));
}

void TestSalvarProposta::nadaASalvar_data()
{
    QTest::addColumn<bool>("comCedente");
    QTest::addColumn<bool>("comTitulo");
    QTest::addColumn<QString>("mensagem");
    // An empty list is refused without any box; titles without an assignor get "Selecione o
    // Cedente.".
    QTest::newRow("empty list") << true << false << "";
    QTest::newRow("no assignor") << false << true << "Selecione o Cedente.";
}

void TestSalvarProposta::nadaASalvar()
{
    QFETCH(bool, comCedente);
    QFETCH(bool, comTitulo);
    QFETCH(QString, mensagem);

    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    if (comCedente)
        EscolheCedente(w);
    if (comTitulo)
        ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
    // An empty message means no box may appear at all.
    if (!mensagem.isEmpty())
        amb.dialogs.expect(mtError, mensagem);
    Tecla(Qt::Key_F5);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(Linhas(amb), 0);
    QCOMPARE(w->Gravado, 0);
    QCOMPARE(w->NumeroAditivo, 0);
    QCOMPARE(w->CDS.RecordCount(), comTitulo ? 1 : 0);
}

// A transaction already open on the connection stops the save with a warning, so the save does not
// run inside it.
void TestSalvarProposta::transacaoJaAbertaAvisa()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
    IniciaTransacao();
    amb.dialogs.expect(mtWarning,
                       "Existe outra transação em andamento no banco de dados.\nA proposta não foi salva.");
    w->SalvarProposta();
    VERIFY_DIALOGS(amb.dialogs);
    // Rolled back here so the checks below run outside it.
    CancelaTransacao();
    QCOMPARE(Linhas(amb), 0);
    QCOMPARE(w->CDS.RecordCount(), 1);
    QCOMPARE(w->Gravado, 0);
}

void TestSalvarProposta::numeroDeOperacaoInvalido()
{
    Ambiente amb;
    // With operation -5 already stored for assignor 7, the save cannot process an operation number
    // and refuses, keeping the list.
    amb.db.exec("INSERT INTO MOVIMENTO_GERAL (CODIGO_CEDENTE, NO_ADITIVO, NUM_TITULO) VALUES (7, -5, 'X')");
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
    amb.dialogs.expect(mtError, "Numero da Operacao não foi processado. Impossivel salvar operacao.");
    w->SalvarProposta();
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(Linhas(amb), 1);
    QCOMPARE(w->CDS.RecordCount(), 1);
    QCOMPARE(w->Gravado, 0);
    QVERIFY(!EmTransacao());
}

void TestSalvarProposta::fecharComTitulos_data()
{
    QTest::addColumn<bool>("salvoAntes");  // an operation was saved from the window first
    QTest::addColumn<int>("resposta");     // to "Deseja salvar proposta?"
    QTest::addColumn<bool>("salvoComSucesso");
    QTest::addColumn<bool>("fecha");
    QTest::addColumn<int>("linhas");

    // The last column is the number of MOVIMENTO_GERAL rows expected at the end; a failed save
    // keeps the window open.
    QTest::newRow("no: closes, nothing saved") << false << int(mrNo) << true << true << 0;
    QTest::newRow("yes: saves and closes") << false << int(mrYes) << true << true << 1;
    QTest::newRow("yes, save fails: stays") << false << int(mrYes) << false << false << 0;
    // The question comes up even after an earlier save from this window, and the row count
    // includes that earlier title.
    QTest::newRow("asked after an earlier save too") << true << int(mrYes) << true << true << 2;
}

void TestSalvarProposta::fecharComTitulos()
{
    QFETCH(bool, salvoAntes);
    QFETCH(int, resposta);
    QFETCH(bool, salvoComSucesso);
    QFETCH(bool, fecha);
    QFETCH(int, linhas);

    Ambiente amb;
    // QPointer turns null once the window is deleted, which is how the test sees that it closed.
    QPointer<TfPropostaSimples> w = AbreJanela();
    if (salvoAntes) {
        EscolheCedente(w);
        ListaTitulo(w, Entrada.addDays(45), 1000, CpfJose, "C", "1");
        w->SalvarProposta();
        QCOMPARE(w->Gravado, 1);
    }
    EscolheCedente(w);
    // On the failing row the title carries CpfNovo instead of CpfJose, and the save started by the
    // close fails on it.
    ListaTitulo(w, Entrada.addDays(45), 1000, salvoComSucesso ? CpfJose : CpfNovo, "C", "2");
    amb.dialogs.expect(mtConfirmation, "Deseja salvar proposta?", resposta);
    if (!salvoComSucesso)
        amb.dialogs.answer(mrOk); // the failure's box
    Fecha(w);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(w.isNull(), fecha);
    QCOMPARE(Linhas(amb), linhas);
    if (w)
        QCOMPARE(w->CDS.RecordCount(), 1);

    // An empty list closes without a question.
    if (w) {
        // With the list cleared no expectation is set, so the window must close without asking.
        w->ExcluirTodosClick();
        Fecha(w);
        VERIFY_DIALOGS(amb.dialogs);
        QVERIFY(w.isNull());
    }
}

// QTEST_MAIN creates the QApplication the widgets need and runs every slot in order.
QTEST_MAIN(TestSalvarProposta)
#include "test_salvar_proposta.moc"
