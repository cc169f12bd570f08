// Document numbers, amounts and dates in words, padding, and the helpers
// that empty or enable a window's entry controls.

#include "controls/calc_edit.h"
#include "controls/combo_edit.h"
#include "controls/currency_edit.h"
#include "controls/date_edit.h"
#include "platform/ui/mask_edit.h"
#include "core/utils.h"
#include "platform/text/error.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

// Each data-driven slot reads its rows through a matching _data slot, and QTest runs the slots in
// the order they are declared here.
class TestTextos : public QObject {
    Q_OBJECT
private slots:
    void cpfCnpj_data();
    void cpfCnpj();
    void naoDigitoLevantaErroDeInteiro_data();
    void naoDigitoLevantaErroDeInteiro();
    void digitosCnpj_data();
    void digitosCnpj();
    void formataCpfCnpj_data();
    void formataCpfCnpj();
    void mascaras();
    void valorExtenso_data();
    void valorExtenso();
    void datasEMeses();
    void formataValorEReplica_data();
    void formataValorEReplica();
    void iif();
    void limpaCampos();
    void habilitaCampos();
    void tipoRegistradoDepoisPrevalece();
};

void TestTextos::cpfCnpj_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("digitos");
    QTest::addColumn<bool>("valido");
    // The row expects a CPF of eleven equal digits to pass, so the validator is only expected to
    // check the digits, not to reject repeated numbers.
    QTest::newRow("CPF todos iguais que passam") << "CPF" << "11111111111" << true;
    QTest::newRow("CPF valido") << "CPF" << "12345678909" << true;
    QTest::newRow("CPF primeiro digito errado") << "CPF" << "12345678919" << false;
    QTest::newRow("CPF segundo digito errado") << "CPF" << "12345678908" << false;
    // First check digit 10 or 11 becomes 0; second with remainder 0 or 1 is 0.
    QTest::newRow("CPF com digitos zero") << "CPF" << "10000003700" << true;
    QTest::newRow("CPF outro valido") << "CPF" << "52998224725" << true;
    // The 10- and 12-digit rows, and the empty one, are refused by length alone: no integer
    // conversion error is expected for them.
    QTest::newRow("CPF 10 digitos") << "CPF" << "1234567890" << false;
    QTest::newRow("CPF 12 digitos") << "CPF" << "123456789091" << false;
    QTest::newRow("CPF vazio") << "CPF" << "" << false;
    QTest::newRow("CNPJ valido") << "CNPJ" << "11222333000181" << true;
    QTest::newRow("CNPJ ultimo digito trocado") << "CNPJ" << "11222333000182" << false;
    QTest::newRow("CNPJ penultimo digito trocado") << "CNPJ" << "11222333000191" << false;
    QTest::newRow("CNPJ com digitos zero") << "CNPJ" << "10000000000900" << true;
    QTest::newRow("CNPJ 13 digitos") << "CNPJ" << "1122233300018" << false;
    // The masked text has 18 characters rather than 14, so it is refused as false by length.
    // Compare the naoDigito rows, where a string of the right length with a non-digit raises an
    // error instead.
    QTest::newRow("CNPJ com mascara tem outro tamanho") << "CNPJ" << "11.222.333/0001-81" << false;
}

void TestTextos::cpfCnpj()
{
    QFETCH(QString, tipo);
    QFETCH(QString, digitos);
    QFETCH(bool, valido);
    // ValidaCPF and ValidaCNPJ return false for a wrong length or wrong check digits, and raise an
    // error only for a non-digit.
    QCOMPARE(tipo == "CPF" ? ValidaCPF(digitos) : ValidaCNPJ(digitos), valido);
}

void TestTextos::naoDigitoLevantaErroDeInteiro_data()
{
    QTest::addColumn<int>("rotina");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensagem");
    // "123.4567890" has exactly 11 characters, so it passes the length test and fails when '.' is
    // converted to a digit. The 14-character CNPJ and the 12-character stem do the same with 'X'
    // and 'A'.
    QTest::newRow("CPF") << 0 << "123.4567890" << "'.' is not a valid integer value";
    QTest::newRow("CNPJ") << 1 << "1122233300018X" << "'X' is not a valid integer value";
    QTest::newRow("digitos CNPJ") << 2 << "11222333000A" << "'A' is not a valid integer value";
}

void TestTextos::naoDigitoLevantaErroDeInteiro()
{
    QFETCH(int, rotina);
    QFETCH(QString, texto);
    QFETCH(QString, mensagem);
    try {
        if (rotina == 0)
            ValidaCPF(texto);
        else if (rotina == 1)
            ValidaCNPJ(texto);
        else
            CalculaDigitosCnpj(texto);
        // QFAIL returns from the slot rather than throwing, so reaching it means the routine
        // completed without raising.
        QFAIL("no error raised");
    } catch (const platform::Error &e) {
        // The expected text is the integer conversion's message naming the first offending
        // character.
        QCOMPARE(e.message(), mensagem);
    }
}

void TestTextos::digitosCnpj_data()
{
    QTest::addColumn<QString>("doze");
    QTest::addColumn<QString>("completo");
    QTest::newRow("exemplo") << "112223330001" << "11222333000181";
    // The stem "000000000001" covers the case named in the row: the first check digit comes out 9
    // and the second comes out 1.
    QTest::newRow("segundo digito pelo resto 10") << "000000000001" << "00000000000191";
    QTest::newRow("digitos zero") << "100000000009" << "10000000000900";
    // A stem of 11 or 13 digits gives an empty string, not a partial number.
    QTest::newRow("11 digitos") << "11222333000" << "";
    QTest::newRow("13 digitos") << "1122233300018" << "";
}

void TestTextos::digitosCnpj()
{
    QFETCH(QString, doze);
    QFETCH(QString, completo);
    QCOMPARE(CalculaDigitosCnpj(doze), completo);
    // Each nonempty result is fed back to ValidaCNPJ, so the calculator and the validator must
    // agree on every row.
    if (!completo.isEmpty())
        QVERIFY(ValidaCNPJ(completo));
}

void TestTextos::formataCpfCnpj_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("digitos");
    QTest::addColumn<QString>("formatado");
    QTest::newRow("CPF") << "CPF" << "12345678909" << "123.456.789-09";
    QTest::newRow("CNPJ") << "CNPJ" << "11222333000181" << "11.222.333/0001-81";
    // The type is compared case-sensitively. Any value other than "CPF" or "CNPJ" gives an empty
    // string, even for valid digits.
    QTest::newRow("tipo minusculo") << "cpf" << "12345678909" << "";
    QTest::newRow("outro tipo") << "RG" << "12345678909" << "";
    // The digits fill fixed positions and the separators are always written. With "12345" that
    // gives "123.45.-", and an empty CNPJ gives "../-".
    QTest::newRow("CPF curto mantem separadores") << "CPF" << "12345" << "123.45.-";
    QTest::newRow("CNPJ vazio") << "CNPJ" << "" << "../-";
    // Digits past the CPF's eleven are dropped: "1234567890999" formats from "12345678909".
    QTest::newRow("CPF longo corta") << "CPF" << "1234567890999" << "123.456.789-09";
}

void TestTextos::formataCpfCnpj()
{
    QFETCH(QString, tipo);
    QFETCH(QString, digitos);
    QFETCH(QString, formatado);
    QCOMPARE(FormataCpfCnpj(tipo, digitos), formatado);
}

void TestTextos::mascaras()
{
    QCOMPARE(RemoveMascara("123.456.789-09"), QString("12345678909"));
    QCOMPARE(RemoveMascara("11.222.333/0001-81"), QString("11222333000181"));
    // RemoveMascara strips only '.', '/' and '-'. Parentheses and spaces remain, as this row
    // shows.
    QCOMPARE(RemoveMascara("(11) 222"), QString("(11) 222"));
    // SoNumeros keeps only '0'..'9', so 'X' is dropped along with the punctuation.
    QCOMPARE(SoNumeros("12.345/0001-X9"), QString("1234500019"));
    QCOMPARE(SoNumeros(""), QString());
    QVERIFY(EhDigito(u'0'));
    QVERIFY(EhDigito(u'9'));
    QVERIFY(!EhDigito(u'a'));
    QVERIFY(!EhDigito(QChar(0x0663))); // an Arabic-Indic three is not "0".."9"
}

void TestTextos::valorExtenso_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("extenso");
    QTest::newRow("1") << "1" << "um real";
    // The rows fix the exact casing of the result: "cem" for 100, but "Cento" for 101 and 110.
    QTest::newRow("100") << "100" << "cem reais";
    QTest::newRow("101") << "101" << "Cento e um reais";
    QTest::newRow("110") << "110" << "Cento e dez reais";
    QTest::newRow("1000") << "1000" << "um mil reais";
    QTest::newRow("1001") << "1001" << "um mil e um reais";
    QTest::newRow("1234,56") << "1234,56"
                             << "um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos";
    // The decimal comma is read as a fraction of a real, so "0,5" means fifty centavos, not five.
    QTest::newRow("0,5") << "0,5" << "cinquenta centavos";
    QTest::newRow("0,01") << "0,01" << "um centavo";
    QTest::newRow("21,3") << "21,3" << "vinte e um reais e trinta centavos";
    QTest::newRow("1500000") << "1500000" << "um milhão e quinhentos mil reais";
    // Exact millions and billions take "de reais"; any lower group that is not zero drops the
    // "de", as in 1500000.
    QTest::newRow("2000000") << "2000000" << "dois milhões de reais";
    QTest::newRow("1000000,5") << "1000000,5" << "um milhão de reais e cinquenta centavos";
    QTest::newRow("0") << "0" << "";
    // Fractions below one centavo are cut, not rounded, so 0,001 leaves zero and gives an empty
    // string, as 0 does.
    QTest::newRow("0,001 corta em centavos") << "0,001" << "";
    QTest::newRow("19,19") << "19,19" << "dezenove reais e dezenove centavos";
    QTest::newRow("999") << "999" << "novecentos e noventa e nove reais";
    QTest::newRow("1000,01") << "1000,01" << "um mil reais e um centavo";
    QTest::newRow("3000000000") << "3000000000" << "três bilhões de reais";
    QTest::newRow("maior valor") << "999999999999999,99"
                                 << "novecentos e noventa e nove trilhões, novecentos e noventa e nove bilhões, "
                                    "novecentos e noventa e nove milhões, novecentos e noventa e nove mil, "
                                    "novecentos e noventa e nove reais e noventa e nove centavos";
    // 999999999999999,99 is the largest value accepted; 10^15 and anything wider gives an empty
    // string.
    QTest::newRow("10^15") << "1000000000000000" << "";
    QTest::newRow("negativo") << "-5" << "";
    // Only a bare number with a decimal comma is accepted. A thousands separator, a sign or an
    // exponent gives an empty string rather than an error.
    QTest::newRow("com separador de milhar") << "1.234,5" << "";
    QTest::newRow("notacao exponencial") << "1E20" << "";
    QTest::newRow("vazio") << "" << "";
}

void TestTextos::valorExtenso()
{
    QFETCH(QString, valor);
    QFETCH(QString, extenso);
    QCOMPARE(ValorExtenso(valor), extenso);
}

void TestTextos::datasEMeses()
{
    QCOMPARE(DataExtenso(QDate(2013, 3, 5)), QString("05 de Março de 2013"));
    QCOMPARE(DataExtenso(QDate(2013, 12, 31)), QString("31 de Dezembro de 2013"));
    // A null QDate is written as 30 December 1899, the date these routines treat as day zero.
    QCOMPARE(DataExtenso(QDate()), QString("30 de Dezembro de 1899"));
    // NomeMes spells March without the cedilla, unlike DataExtenso. Months outside 1..12 give an
    // empty string.
    QCOMPARE(NomeMes(3), QString("Marco"));
    QCOMPARE(NomeMes(1), QString("Janeiro"));
    QCOMPARE(NomeMes(12), QString("Dezembro"));
    QCOMPARE(NomeMes(0), QString());
    QCOMPARE(NomeMes(13), QString());
}

void TestTextos::formataValorEReplica_data()
{
    QTest::addColumn<QString>("obtido");
    QTest::addColumn<QString>("esperado");
    // FormataValor pads on the left to the given width and never cuts: width 4 still returns the
    // full "1.234,50".
    QTest::newRow("FormataValor alinha") << FormataValor(10, 1234.5) << "  1.234,50";
    QTest::newRow("FormataValor mais longo inteiro") << FormataValor(4, 1234.5) << "1.234,50";
    QTest::newRow("FormataValor zero") << FormataValor(6, 0) << "  0,00";
    // The value is shown with two decimals, so 1234567.891 becomes "1.234.567,89" in a
    // 14-character field.
    QTest::newRow("FormataValor milhoes") << FormataValor(14, 1234567.891) << "  1.234.567,89";
    QTest::newRow("Replica 77") << Replica("-", 77) << QString(77, u'-');
    QTest::newRow("Replica texto") << Replica("ab", 3) << "ababab";
    QTest::newRow("Replica 0") << Replica("ab", 0) << "";
    // A count of zero or less repeats nothing and gives an empty string.
    QTest::newRow("Replica negativo") << Replica("ab", -2) << "";
}

void TestTextos::formataValorEReplica()
{
    QFETCH(QString, obtido);
    QFETCH(QString, esperado);
    QCOMPARE(obtido, esperado);
}

void TestTextos::iif()
{
    const QDate semData;
    QCOMPARE(IIF(semData.isNull(), QStringLiteral("null"), QStringLiteral("'x'")), QString("null"));
    // The result takes the type of the two branches, here int.
    QCOMPARE(IIF(false, 1, 2), 2);
}

namespace {
// A window with the standard entry controls, one of them inside a group box.
struct Janela {
    // w must stay the first member, because every initializer below uses &w as a parent. Every
    // control is a child of w or of grupo, so destroying w frees them all.
    QWidget w;
    QLineEdit *edit = new QLineEdit("texto", &w);
    QLineEdit *mascaraQt = new QLineEdit(&w);
    TMaskEdit *mascara = new TMaskEdit(&w);
    QSpinBox *spin = new QSpinBox(&w);
    QComboBox *combo = new QComboBox(&w);
    QPlainTextEdit *memo = new QPlainTextEdit("linha 1\nlinha 2", &w);
    QGroupBox *grupo = new QGroupBox(&w);
    // memoRico and interno sit inside grupo, so the helpers must descend into nested children to
    // reach them.
    QTextEdit *memoRico = new QTextEdit("rico", grupo);
    QLineEdit *interno = new QLineEdit("interno", grupo);
    QComboBox *editavel = new QComboBox(&w);
    TComboEdit *codigo = new TComboEdit(&w);
    TCustomComboEdit *outroComBotao = new TCustomComboEdit(&w);
    TCurrencyEdit *moeda = new TCurrencyEdit(&w);
    TExCalcEdit *calculadora = new TExCalcEdit(&w);
    TDateEdit *data = new TDateEdit(&w);

    Janela()
    {
        // The input mask makes text() drop its blank characters, so after clearing this edit reads
        // "//", not an empty string.
        mascaraQt->setInputMask("99/99/9999;_");
        mascaraQt->setText("05032013");
        // TMaskEdit is checked through platform::MaskFormat rather than its text, because its
        // empty text still carries the mask's literals.
        mascara->SetEditMask("999.999.999-99;1;_");
        mascara->SetText("12345678909");
        spin->setRange(0, 100);
        spin->setValue(7);
        combo->addItems({"A", "B"});
        combo->setCurrentIndex(1);
        editavel->setEditable(true);
        editavel->addItems({"x", "y"});
        editavel->setCurrentIndex(1);
        codigo->setText("15");
        outroComBotao->setText("3,50");
        moeda->SetValue(1234.5);
        calculadora->SetValue(2.75);
        data->SetDate(QDate(2013, 3, 5));
    }
};
} // namespace

void TestTextos::limpaCampos()
{
    Janela j;
    LimpaCampos(&j.w);
    QCOMPARE(j.edit->text(), QString());
    // The separators of the date mask stay after clearing; only the typed digits go.
    QCOMPARE(j.mascaraQt->text(), QString("//"));
    QVERIFY(!platform::MaskFormat(j.mascara->EditMask()).hasInput(j.mascara->EditText()));
    QCOMPARE(j.spin->value(), 0);
    // Both the plain and the editable combo are cleared to no selection (-1), not to their first
    // item.
    QCOMPARE(j.combo->currentIndex(), -1);
    QCOMPARE(j.memo->toPlainText(), QString());
    QCOMPARE(j.memoRico->toPlainText(), QString());
    QCOMPARE(j.interno->text(), QString());
    QCOMPARE(j.editavel->currentIndex(), -1);
    QCOMPARE(j.codigo->text(), QString());
    // TCustomComboEdit and TExCalcEdit are the controls this window expects both helpers to leave
    // alone. The calculator keeps 2.75 and the button combo keeps "3,50".
    QCOMPARE(j.outroComBotao->text(), QString("3,50")); // not a listed kind
    QCOMPARE(j.moeda->Value(), 0.0);
    QCOMPARE(j.calculadora->Value(), 2.75);
    // A cleared TDateEdit holds a null date, not the 1899 day zero.
    QVERIFY(j.data->Date().isNull());
}

void TestTextos::habilitaCampos()
{
    Janela j;
    HabilitaCampos(&j.w, false);
    // The list holds every control that limpaCampos clears, and each one must be disabled. The
    // class name is printed when one of them is still enabled.
    for (QWidget *c : std::initializer_list<QWidget *>{j.edit, j.mascaraQt, j.mascara, j.spin, j.combo, j.memo,
                                                       j.memoRico, j.interno, j.editavel, j.codigo, j.moeda, j.data})
        QVERIFY2(!c->isEnabled(), qPrintable(c->metaObject()->className()));
    QVERIFY(j.outroComBotao->isEnabled());
    QVERIFY(j.calculadora->isEnabled());
    // HabilitaCampos disables the controls inside grupo one by one and leaves grupo itself, and
    // the window, enabled.
    QVERIFY(j.grupo->isEnabled()); // containers are not entry controls
    QVERIFY(j.w.isEnabled());
    // Enabling again reaches the same controls, including the one nested in grupo.
    HabilitaCampos(&j.w, true);
    QVERIFY(j.edit->isEnabled());
    QVERIFY(j.memoRico->isEnabled());
}

namespace {
// A control derived from QLineEdit that keeps its value and its enabled state.
class EditCalculadora : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
};
} // namespace

// This slot is declared last, so it runs after limpaCampos and habilitaCampos, and a registration
// it leaves behind cannot change their results.
void TestTextos::tipoRegistradoDepoisPrevalece()
{
    // After this registration, EditCalculadora is skipped by both helpers even though it derives
    // from QLineEdit. A plain QLineEdit in the same window is still cleared and disabled.
    RegistraTipoCampo<EditCalculadora>(nullptr, false);
    QWidget w;
    auto *calc = new EditCalculadora("12,50", &w);
    auto *edit = new QLineEdit("x", &w);
    LimpaCampos(&w);
    HabilitaCampos(&w, false);
    QCOMPARE(calc->text(), QString("12,50"));
    QVERIFY(calc->isEnabled());
    QCOMPARE(edit->text(), QString());
    QVERIFY(!edit->isEnabled());
}

QTEST_MAIN(TestTextos)
#include "test_textos.moc"
