// The matrix-printed proposal and collection statement: the calls the
// layout makes on the report object (recorded by a stand-in), for the page
// header, the rows and their shares of deductions and bank expenses, the
// totals, the second copy, page breaks, and the window's F6 / F8.

#include "entry_fixture.h"

#include "controls/calc_edit.h"
#include "controls/ex_label.h"
#include "core/utils.h"
#include "platform/text/error.h"
#include "entry/entrada_simples.h"
#include "platform/data/gridmodel.h"
#include "entry/proposta_matricial.h"

#include <QTableView>
#include <QApplication>
#include <QRegularExpression>
#include <algorithm>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Expected company name text. It is the first call of every page header (F 2 3 1) and appears
// under the right-hand signature line when signatures are shown. With Nome_rel_cc set, it appears
// only under the signature.
const QString Empresa = QStringLiteral("EMPRESA DE FOMENTO MERCANTIL");
const QDateTime Agora(QDate(2013, 3, 4), QTime(10, 20, 30));

// Records every call as a line of text.
class Gravadora : public ImpressoraMatricial {
public:
    // One entry per call, in call order. F and D entries read "kind line column attribute text", L
    // entries read "L line from to", and Abrir, NovaPagina and Fechar are bare words. The helpers
    // below rely on the second space-separated token being the line.
    QStringList itens;
    // Returned as the page length. Tests change it (20, 40, 72, 88) to see how the layout fits its
    // blocks; every recorded line must stay below it.
    int linhas = 66;

    bool Abrir() override
    {
        itens << QStringLiteral("Abrir");
        return true;
    }
    bool ImpF(int linha, int coluna, const QString &texto, int atributo) override
    {
        // The text goes last so that spaces inside it never shift the line and column tokens that
        // the helpers split out.
        itens << QStringLiteral("F %1 %2 %3 %4").arg(linha).arg(coluna).arg(atributo).arg(texto);
        return true;
    }
    bool ImpD(int linha, int colunaFinal, const QString &texto, int atributo) override
    {
        // The second number is the column argument exactly as passed, so expected strings use the
        // layout's own end column, such as 79 for Cpf/Cnpj.
        itens << QStringLiteral("D %1 %2 %3 %4").arg(linha).arg(colunaFinal).arg(atributo).arg(texto);
        return true;
    }
    void Linha(int linha, int colunaIni, int colunaFim) override
    {
        itens << QStringLiteral("L %1 %2 %3").arg(linha).arg(colunaIni).arg(colunaFim);
    }
    int NovaPagina() override
    {
        // Only leaves a marker; paginas() splits the record at each one.
        itens << QStringLiteral("NovaPagina");
        return 0;
    }
    bool Fechar() override
    {
        itens << QStringLiteral("Fechar");
        return true;
    }
    // The layout reads the page size from here, so setting linhas is enough to simulate a shorter
    // or longer form.
    int TamanhoQteLinhas() const override { return linhas; }

    // The calls on one line.
    QStringList naLinha(int linha) const
    {
        QStringList out;
        for (const QString &i : itens) {
            const QStringList partes = i.split(QLatin1Char(' '));
            if (partes.size() > 1 && partes[1] == QString::number(linha))
                out << i;
        }
        return out;
    }
    // The calls page by page.
    QList<QStringList> paginas() const
    {
        // Starts with one empty page, so calls before the first marker land on page 1. N markers
        // give N+1 pages, and the markers themselves are not kept.
        QList<QStringList> out{{}};
        for (const QString &i : itens) {
            if (i == QLatin1String("NovaPagina"))
                out << QStringList();
            else
                out.last() << i;
        }
        return out;
    }
    int contem(const QString &texto) const
    {
        // Counts entries that contain the text, not occurrences within an entry. Tests use it for
        // copies ("Qtde Títulos: "), headers and page breaks.
        int n = 0;
        for (const QString &i : itens)
            n += i.contains(texto) ? 1 : 0;
        return n;
    }
};

// A recorder handed over to the window, which frees it after the print:
// its calls stay in `destino`.
class GravadoraDaJanela : public Gravadora {
public:
    explicit GravadoraDaJanela(QStringList *destino) : m_destino(destino) {}
    // The window frees its recorder after printing. Copying on destruction keeps the calls, and
    // each print replaces what the previous one left in destino, so destino must outlive every
    // print.
    ~GravadoraDaJanela() override { *m_destino = itens; }

private:
    QStringList *m_destino;
};

QString V(double valor)
{
    // Expected amount text built with the same FormataValor call, so the tests never spell out its
    // padding.
    return FormataValor(10, valor);
}

TituloMatricial Titulo(double valor, const QString &tipo, double liquido = -1)
{
    TituloMatricial t;
    t.Entrada = Entrada;
    t.Vencimento = Entrada.addDays(44);
    t.Valor = valor;
    // A negative liquido, the default, means 95.5% of the face value, e.g. 100 → 95.5. Any other
    // value, zero included, is kept as given.
    t.Liquido = liquido < 0 ? valor * 0.955 : liquido;
    // Printed as the Fator column value (V(3)) when Aplicar_Fator_Proposta is on.
    t.Fator = 3;
    t.CpfCnpj = QStringLiteral("529.982.247-25");
    t.Nome = QStringLiteral("JOSE DA SILVA");
    t.Tipo = tipo;
    return t;
}

// Deductions D of 80,00 from the ad valorem label alone.
PropostaMatricial Proposta(const QList<TituloMatricial> &titulos, double deducoes = 80)
{
    PropostaMatricial p;
    p.Titulos = titulos;
    p.NomeCedente = QStringLiteral("ACME FOMENTO LTDA");
    // The ISS and IOF labels are zeroed on the next line, so the ad valorem label alone makes the
    // deductions that are split among the titles.
    p.AdValorem = FormataValor(0, deducoes).trimmed();
    p.Iss = p.Iof = p.IofAdicional = QStringLiteral("0,00");
    // Printed as "Prazo Médio: 45,00" on the totals line when cbPrazoMedio is on.
    p.PrazoMedio = QStringLiteral("45,00");
    return p;
}

} // namespace

// A title of 1.000,00 due in 44 days, as the collection window lists it.
void ListaTituloCobranca(platform::DataSet &cds, const QString &tipo, double despCh, double despDp)
{
    // Appends and posts a full row, so the window's actions see a finished record rather than one
    // still being edited.
    cds.Append();
    cds.FieldByName("DT_Entrada")->setValue(Entrada);
    cds.FieldByName("Dt_Vencimento")->setValue(Entrada.addDays(44));
    cds.FieldByName("Valor")->setAsFloat(1000);
    cds.FieldByName("Liquido")->setAsFloat(955);
    cds.FieldByName("Dias")->setAsInteger(45);
    cds.FieldByName("Tipo")->setAsString(tipo);
    cds.FieldByName("DespCh")->setAsFloat(despCh);
    cds.FieldByName("DespDp")->setAsFloat(despDp);
    cds.Post();
}

class TestPropostaMatricial : public QObject {
    Q_OBJECT

private slots:
    void propostaDeUmTitulo();
    void parcelaEDespesasNaProposta_data();
    void parcelaEDespesasNaProposta();
    void cobrancaComDespesasBancarias();
    void segundaVia_data();
    void segundaVia();
    void novaPagina();
    void blocosInteirosNaPagina_data();
    void blocosInteirosNaPagina();
    void totaisNaPaginaSeguinte();
    void segundaViaEmPaginaCurta();
    void listaVazia();
    void prazoMedioAssinaturasENome();
    void janelaImprime();
    void celulaDigitadaEntraAntesDaAcao_data();
    void celulaDigitadaEntraAntesDaAcao();
};

void TestPropostaMatricial::propostaDeUmTitulo()
{
    // One title carries the whole share of the deductions.
    Ambiente amb;
    Gravadora kv;
    PropostaMatricial p = Proposta({Titulo(1000, QStringLiteral("D"), 955)});
    // D: the four labels and the operation fee.
    p.AdValorem = QStringLiteral("40,00");
    p.Iss = QStringLiteral("2,00");
    p.Iof = QStringLiteral("3,69");
    p.IofAdicional = QStringLiteral("15,20");
    // The operation fee counts toward D along with the four labels.
    p.Operacao = 10;
    const DespesasMatricial d = ImprimeMatricial(kv, p, FormaMatricial::Proposta, Agora);
    // No cheque expenses were given, so the returned sum stays 0.
    QCOMPARE(d.SomaDespCh, 0.0);

    // 40 + 2 + 3,69 + 15,20 + 10 = 70,89, all charged to the single title. Vlr.Comp and Vlr.Liq
    // both show 955 − 70,89 = 884,11.
    const double parcela = 70.89;
    const QStringList esperado{
        "Abrir",
        "F 2 3 1 " + Empresa,
        "D 2 77 64 04/03/2013  -  10:20:30 - Pag: 001",
        "F 3 3 17 Sistema de Cobrança",
        "F 4 3 64 Proposta de Títulos     ->   Cedente: ACME FOMENTO LTDA",
        "L 5 2 79",
        "F 6 3 129 Dt. Entrada",
        "F 6 9 129 Vencimento",
        "F 6 15 129 TP",
        "D 6 23 129 Vlr.Titulo",
        "D 6 36 129 Vlr.Comp",
        "D 6 50 129 Vlr.Liq",
        "F 6 58 129 Sacado",
        "D 6 79 129 Cpf/Cnpj",
        "L 7 2 79",
        "F 8 3 129 04/03/2013",
        "F 8 9 129 17/04/2013",
        "F 8 15 129 D",
        "D 8 23 129 " + V(1000),
        "D 8 36 129 " + V(955 - parcela),
        "D 8 50 129 " + V(955 - parcela),
        "F 8 58 129 JOSE DA SILVA",
        "D 8 79 129 529.982.247-25",
        "L 9 2 79",
        "D 10 23 129 " + V(1000),
        "D 10 36 129 " + V(955 - parcela),
        "D 10 50 129 " + V(955 - parcela),
        "D 10 79 65 Qtde Títulos: 1",
        "L 11 2 79",
        "Fechar"};
    QCOMPARE(kv.itens, esperado);
}

void TestPropostaMatricial::parcelaEDespesasNaProposta_data()
{
    QTest::addColumn<QString>("embutidas");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<double>("despesa"); // typed on each of the first two rows
    QTest::addColumn<QString>("parcela"); // "Desp/Imp" of the first row
    QTest::addColumn<QString>("liq");     // "Vlr.Comp" of the first row (wide: the net value)
    QTest::addColumn<QString>("trf");     // "Trf.Serv" of the first row; empty: none

    // Four titles of 1.000,00 with D = 80,00: a share of 20,00 each.
    QTest::newRow("sem despesas") << "N" << "D" << 0.0 << V(20) << V(955) << "";
    // The two cheques' 5,00 is added to the share: 20 + 5 = 25 in Desp/Imp, and the net column
    // keeps 955.
    QTest::newRow("cheques, despesas na parcela") << "N" << "C" << 5.0 << V(25) << V(955) << "";
    // With Despesas_Embutidas the share stays 20 and the 5,00 comes off the net instead: 955 − 5 =
    // 950.
    QTest::newRow("cheques, despesas embutidas") << "S" << "C" << 5.0 << V(20) << V(950) << "";
    // Two duplicatas at 6,00 make 12,00, spread over the four non-cheque titles as 3,00 each in a
    // Trf.Serv column that only this case prints.
    QTest::newRow("duplicatas, tarifa por titulo") << "N" << "D" << 6.0 << V(20) << V(955) << V(3);
}

void TestPropostaMatricial::parcelaEDespesasNaProposta()
{
    QFETCH(QString, embutidas);
    QFETCH(QString, tipo);
    QFETCH(double, despesa);
    QFETCH(QString, parcela);
    QFETCH(QString, liq);
    QFETCH(QString, trf);

    Ambiente amb;
    // cbImpostos is set in every row, so the Desp/Imp column at 44 is checked on the first row.
    GravaParametro(QStringLiteral("cbImpostos"), QStringLiteral("S"));
    GravaParametro(QStringLiteral("Despesas_Embutidas"), embutidas);
    QList<TituloMatricial> titulos;
    for (int i = 0; i < 4; ++i) {
        TituloMatricial t = Titulo(1000, i < 2 ? tipo : QStringLiteral("D"), 955);
        if (i < 2) {
            t.DespCh = tipo == QLatin1String("C") ? despesa : 0;
            t.DespDp = tipo == QLatin1String("D") ? despesa : 0;
        }
        titulos << t;
    }
    Gravadora kv;
    const DespesasMatricial d = ImprimeMatricial(kv, Proposta(titulos), FormaMatricial::Proposta, Agora);
    // The returned sums are the typed expenses of the two rows of that kind, so the window can
    // keep them after the print.
    QCOMPARE(d.SomaDespCh, tipo == QLatin1String("C") ? 2 * despesa : 0.0);
    QCOMPARE(d.SomaDespDp, tipo == QLatin1String("D") ? 2 * despesa : 0.0);

    const QStringList linha = kv.naLinha(8);
    QVERIFY2(linha.contains("D 8 44 129 " + parcela), qPrintable(linha.join('\n')));
    QVERIFY2(linha.contains("D 8 36 129 " + liq), qPrintable(linha.join('\n')));
    // Column 50 carries the tariff only when one is expected. Otherwise nothing starting "D 8 50
    // 129 " followed by an empty text may appear.
    QCOMPARE(linha.contains("D 8 50 129 " + trf), !trf.isEmpty());
    // The Trf.Serv label appears exactly once, in the column header, or not at all.
    QCOMPARE(kv.contem(QStringLiteral("Trf.Serv")), trf.isEmpty() ? 0 : 1);
}

void TestPropostaMatricial::cobrancaComDespesasBancarias()
{
    Ambiente amb;
    // Face values 1000, 1000 and 2000 split D = 80 in proportion: 20, 20 and 40.
    QList<TituloMatricial> titulos{Titulo(1000, QStringLiteral("D"), 955), Titulo(1000, QStringLiteral("C"), 955),
                                   Titulo(2000, QStringLiteral("P"), 1910)};
    titulos[0].DespDp = 6;
    titulos[1].DespCh = 4;
    Gravadora kv;
    const DespesasMatricial d = ImprimeMatricial(kv, Proposta(titulos), FormaMatricial::Cobranca, Agora);
    QCOMPARE(d.SomaDespCh, 4.0);
    QCOMPARE(d.SomaDespDp, 6.0);

    // The collection form changes the title and moves the columns: Tacob 28, Desp.Banc 36, net 42,
    // Cpf/Cnpj 68 in the labels and 71 on the rows.
    QVERIFY(kv.itens.contains("F 4 3 64 Proposta de Cobrança de Títulos     ->   Cedente: ACME FOMENTO LTDA"));
    QVERIFY(kv.itens.contains("D 6 28 129 Tacob"));
    QVERIFY(kv.itens.contains("D 6 36 129 Desp.Banc"));
    QVERIFY(kv.itens.contains("D 6 68 129 Cpf/Cnpj"));
    // The duplicata: its share 20,00 and its bank expense come off; the
    // duplicata expenses are shared by the two titles that are no cheques.
    QCOMPARE(kv.naLinha(8).filter(" 36 ").value(0), "D 8 36 129 " + V(3));
    // 955 − 20 − 3 = 932 for the duplicata.
    QVERIFY(kv.naLinha(8).contains("D 8 42 129 " + V(955 - 20 - 3)));
    QVERIFY(kv.naLinha(8).contains("D 8 71 129 529.982.247-25"));
    // The cheque: its expense is already in its share, taken off once.
    QVERIFY(kv.naLinha(9).contains("D 9 36 129 " + V(4)));
    // 955 − 24 = 931: the share of 20 plus the cheque's 4, counted once.
    QVERIFY(kv.naLinha(9).contains("D 9 42 129 " + V(955 - 24)));
    // The third kind shows no bank expense.
    QCOMPARE(kv.naLinha(10).filter(" 36 ").size(), 0);
    // 1910 − 40 = 1870.
    QVERIFY(kv.naLinha(10).contains("D 10 42 129 " + V(1910 - 40)));
    // Totals: the expenses together, the net sum.
    QVERIFY(kv.naLinha(12).contains("D 12 36 129 " + V(7)));
    // 932 + 931 + 1870 = 3733, the sum of the printed net values.
    QVERIFY(kv.naLinha(12).contains("D 12 42 129 " + V(932 + 931 + 1870)));
}

void TestPropostaMatricial::segundaVia_data()
{
    QTest::addColumn<bool>("cobranca");
    QTest::addColumn<int>("titulos");
    QTest::addColumn<int>("copias");
    QTest::addColumn<int>("separador"); // line of the cut line; 0: none

    QTest::newRow("proposta, 5 titulos") << false << 5 << 2 << 31;
    QTest::newRow("cobranca, 5 titulos") << true << 5 << 2 << 34;
    // Two copies but no cut line.
    QTest::newRow("22 titulos: duas vias sem separador") << false << 22 << 2 << 0;
    // From 23 titles on, the second copy is dropped.
    QTest::newRow("23 titulos: uma via") << false << 23 << 1 << 0;
}

void TestPropostaMatricial::segundaVia()
{
    QFETCH(bool, cobranca);
    QFETCH(int, titulos);
    QFETCH(int, copias);
    QFETCH(int, separador);

    Ambiente amb;
    GravaParametro(QStringLiteral("cb2viaProposta"), QStringLiteral("S"));
    QList<TituloMatricial> lista;
    for (int i = 0; i < titulos; ++i)
        lista << Titulo(100, QStringLiteral("D"));
    Gravadora kv;
    ImprimeMatricial(kv, Proposta(lista), cobranca ? FormaMatricial::Cobranca : FormaMatricial::Proposta, Agora);
    QCOMPARE(kv.contem(QStringLiteral("Qtde Títulos: ")), copias);
    // However many copies are printed, the report is opened and closed once.
    QCOMPARE(kv.contem(QStringLiteral("Abrir")), 1);
    QCOMPARE(kv.contem(QStringLiteral("Fechar")), 1);
    // The cut line is 77 dashes at column 3 with attribute 0, looked for on the expected line.
    const QString traco = QStringLiteral("F %1 3 0 ").arg(separador) + Replica(QStringLiteral("-"), 77);
    QCOMPARE(kv.itens.contains(traco), separador != 0);
    if (separador) {
        // Both copies on page 1, the second header two lines below the cut.
        QCOMPARE(kv.contem(QStringLiteral("Pag: 001")), 2);
        // The second copy's header repeats page 001, with its "Sistema de Cobrança" line three
        // lines below the cut.
        QVERIFY(kv.itens.contains(QStringLiteral("F %1 3 17 Sistema de Cobrança").arg(separador + 3)));
    }
}

void TestPropostaMatricial::novaPagina()
{
    Ambiente amb;
    QList<TituloMatricial> lista;
    for (int i = 0; i < 60; ++i)
        lista << Titulo(100 + i, QStringLiteral("D"));
    Gravadora kv;
    ImprimeMatricial(kv, Proposta(lista), FormaMatricial::Proposta, Agora);
    // Rows on lines 8 to 65, then a new page whose first row is on line 9.
    QCOMPARE(kv.contem(QStringLiteral("NovaPagina")), 1);
    const int nova = int(kv.itens.indexOf(QStringLiteral("NovaPagina")));
    QCOMPARE(kv.itens[nova - 1], QStringLiteral("D 65 79 129 529.982.247-25"));
    // nova + 1 is the company line of the new header, so nova + 2 is its date and page line, now
    // 002.
    QCOMPARE(kv.itens[nova + 2], QStringLiteral("D 2 77 64 04/03/2013  -  10:20:30 - Pag: 002"));
    // The 59th title, 158, opens page 2.
    QVERIFY(kv.itens.mid(nova).contains("D 9 23 129 " + V(158)));
}

namespace {

// The line of a recorded call (0 for Abrir, Fechar).
int LinhaDe(const QString &item)
{
    const QStringList partes = item.split(QLatin1Char(' '));
    // Bare entries, and any non-numeric token, give 0.
    return partes.size() > 1 ? partes[1].toInt() : 0;
}

bool TemNaLinha(const QStringList &pagina, const QString &inicio)
{
    // Matches by prefix, so "F t 3 65 ACME" finds the full assignor name.
    return std::any_of(pagina.begin(), pagina.end(), [&](const QString &i) { return i.startsWith(inicio); });
}

} // namespace

void TestPropostaMatricial::blocosInteirosNaPagina_data()
{
    QTest::addColumn<bool>("cobranca");
    QTest::addColumn<int>("titulos");
    QTest::addColumn<int>("linhas");
    QTest::addColumn<bool>("assinaturas");
    QTest::addColumn<bool>("duasVias");

    QTest::newRow("58 titulos") << false << 58 << 66 << false << false;
    // Rows 8–63 would need the closing rule on 64, totals on 65 and a rule on 66, past a 66-line
    // page. The block must move whole.
    QTest::newRow("56 titulos") << false << 56 << 66 << false << false;
    // 54 rows put the totals on 63, but the signature rule at t + 5 would fall on 68.
    QTest::newRow("54 titulos com assinaturas") << false << 54 << 66 << true << false;
    QTest::newRow("cobranca, 58 titulos com assinaturas") << true << 58 << 66 << true << false;
    // Sweeps the range where the second copy stops fitting on the first page.
    for (int n = 18; n <= 22; ++n)
        QTest::addRow("duas vias, %d titulos com assinaturas", n) << false << n << 66 << true << true;
    QTest::newRow("cobranca, duas vias, 22 titulos") << true << 22 << 66 << false << true;
    QTest::newRow("20 linhas, duas vias, 3 titulos") << false << 3 << 20 << false << true;
    QTest::newRow("cobranca, 20 linhas, duas vias") << true << 3 << 20 << true << true;
    QTest::newRow("40 linhas, duas vias, 12 titulos") << false << 12 << 40 << true << true;
    QTest::newRow("72 linhas, duas vias, 22 titulos") << true << 22 << 72 << true << true;
    // With no titles, each copy still prints its header and zero totals.
    QTest::newRow("30 linhas, lista vazia, duas vias") << false << 0 << 30 << true << true;
}

// Whatever the page length, nothing is printed past the page end, the
// totals stay between their rules with the signatures under them, and a
// page header always has something below it.
void TestPropostaMatricial::blocosInteirosNaPagina()
{
    QFETCH(bool, cobranca);
    QFETCH(int, titulos);
    QFETCH(int, linhas);
    QFETCH(bool, assinaturas);
    QFETCH(bool, duasVias);

    Ambiente amb;
    GravaParametro(QStringLiteral("Mostrar_Ass_Proposta"), assinaturas ? QStringLiteral("S") : QStringLiteral("N"));
    GravaParametro(QStringLiteral("cb2viaProposta"), duasVias ? QStringLiteral("S") : QStringLiteral("N"));
    QList<TituloMatricial> lista;
    for (int i = 0; i < titulos; ++i)
        lista << Titulo(100 + i, QStringLiteral("D"));
    Gravadora kv;
    kv.linhas = linhas;
    ImprimeMatricial(kv, Proposta(lista), cobranca ? FormaMatricial::Cobranca : FormaMatricial::Proposta, Agora);

    int totais = 0;
    for (const QStringList &pagina : kv.paginas()) {
        for (const QString &item : pagina) {
            // Every call on every page must fall within the page length.
            QVERIFY2(LinhaDe(item) < linhas, qPrintable(item));
            if (item.contains(QStringLiteral("Qtde Títulos: "))) {
                ++totais;
                const int t = LinhaDe(item);
                // The rules just above and below the totals must sit on the same page as the
                // totals.
                QVERIFY2(TemNaLinha(pagina, QStringLiteral("L %1 2 79").arg(t - 1)), qPrintable(item));
                QVERIFY2(TemNaLinha(pagina, QStringLiteral("L %1 2 79").arg(t + 1)), qPrintable(item));
                if (assinaturas) {
                    // The signature rule sits at t + 5, with the assignor name under it at t + 6,
                    // on the same page.
                    QVERIFY2(TemNaLinha(pagina, QStringLiteral("L %1 2 30").arg(t + 5)), qPrintable(item));
                    QVERIFY2(TemNaLinha(pagina, QStringLiteral("F %1 3 65 ACME").arg(t + 6)), qPrintable(item));
                }
            }
            if (item.endsWith(QStringLiteral("Sistema de Cobrança"))) {
                // The labels sit 3 lines below the "Sistema" line and their rule 4 below.
                // Something must be printed beyond that rule, so a header is never left alone at a
                // page end.
                const int rotulos = LinhaDe(item) + 3;
                QVERIFY2(std::any_of(pagina.begin(), pagina.end(),
                                     [&](const QString &i) { return LinhaDe(i) > rotulos + 1; }),
                         "a page header with nothing below it");
            }
        }
    }
    // Two copies mean two totals blocks, except from 23 titles on, where only one copy is printed.
    QCOMPARE(totais, duasVias && titulos < 23 ? 2 : 1);
}

void TestPropostaMatricial::totaisNaPaginaSeguinte()
{
    Ambiente amb;
    QList<TituloMatricial> lista;
    for (int i = 0; i < 58; ++i)
        lista << Titulo(100, QStringLiteral("D"));
    Gravadora kv;
    ImprimeMatricial(kv, Proposta(lista), FormaMatricial::Proposta, Agora);
    // The rows fill lines 8 to 65; the totals go to the next page, below
    // its header, as a row would.
    const QList<QStringList> paginas = kv.paginas();
    QCOMPARE(paginas.size(), 2);
    QVERIFY(paginas[0].contains("D 65 23 129 " + V(100)));
    QVERIFY(paginas[1].contains(QStringLiteral("D 2 77 64 04/03/2013  -  10:20:30 - Pag: 002")));
    // On the new page the totals are framed by rules on 9 and 11, like a first row.
    QCOMPARE(paginas[1].filter(QRegularExpression(QStringLiteral("^L (9|11) 2 79$"))).size(), 2);
    QVERIFY(paginas[1].contains(QStringLiteral("D 10 79 65 Qtde Títulos: 58")));
    // 58 × 100 = 5800.
    QVERIFY(paginas[1].contains("D 10 23 129 " + V(5800)));
}

void TestPropostaMatricial::segundaViaEmPaginaCurta()
{
    Ambiente amb;
    GravaParametro(QStringLiteral("cb2viaProposta"), QStringLiteral("S"));
    QList<TituloMatricial> lista;
    for (int i = 0; i < 3; ++i)
        lista << Titulo(100, QStringLiteral("D"));
    Gravadora kv;
    kv.linhas = 20;
    // Three rows on 8–10, a rule on 11, totals on 12 and a rule on 13 end the first copy.
    ImprimeMatricial(kv, Proposta(lista), FormaMatricial::Proposta, Agora);
    // The first copy ends on line 13: no room for the second one, which
    // starts a page of its own, numbered as its first.
    const QList<QStringList> paginas = kv.paginas();
    QCOMPARE(paginas.size(), 2);
    // The copies sit on separate pages, so no cut line is printed.
    QCOMPARE(kv.contem(Replica(QStringLiteral("-"), 77)), 0);
    QVERIFY(paginas[1].contains(QStringLiteral("D 2 77 64 04/03/2013  -  10:20:30 - Pag: 001")));
    QVERIFY(paginas[1].contains(QStringLiteral("F 3 3 17 Sistema de Cobrança")));
    QVERIFY(paginas[1].contains(QStringLiteral("D 12 79 65 Qtde Títulos: 3")));

    // A longer page keeps the cut line at the same height of the page.
    Gravadora longa;
    longa.linhas = 88;
    ImprimeMatricial(longa, Proposta(lista), FormaMatricial::Proposta, Agora);
    QVERIFY(longa.itens.contains("F 41 3 0 " + Replica(QStringLiteral("-"), 77)));
    QVERIFY(longa.itens.contains(QStringLiteral("F 44 3 17 Sistema de Cobrança")));
    QCOMPARE(longa.contem(QStringLiteral("NovaPagina")), 0);
}

void TestPropostaMatricial::listaVazia()
{
    Ambiente amb;
    Gravadora kv;
    ImprimeMatricial(kv, Proposta({}), FormaMatricial::Proposta, Agora);
    QCOMPARE(kv.naLinha(8), QStringList{"L 8 2 79"});
    // The totals sit on 9 with zero values and a count of 0.
    QCOMPARE(kv.naLinha(9), (QStringList{"D 9 23 129 " + V(0), "D 9 36 129 " + V(0), "D 9 50 129 " + V(0),
                                         "D 9 79 65 Qtde Títulos: 0"}));
    QCOMPARE(kv.itens.last(), QStringLiteral("Fechar"));
}

void TestPropostaMatricial::prazoMedioAssinaturasENome()
{
    Ambiente amb;
    GravaParametro(QStringLiteral("cbPrazoMedio"), QStringLiteral("S"));
    GravaParametro(QStringLiteral("Mostrar_Ass_Proposta"), QStringLiteral("S"));
    GravaParametro(QStringLiteral("Nome_rel_cc"), QStringLiteral("S"));
    GravaParametro(QStringLiteral("Aplicar_Fator_Proposta"), QStringLiteral("S"));
    TituloMatricial t = Titulo(1000, QStringLiteral("D"));
    // The 30-character name is printed cut to its first 24 characters.
    t.Nome = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    // A null due date prints nothing at column 9.
    t.Vencimento = QDate();
    Gravadora kv;
    ImprimeMatricial(kv, Proposta({t}), FormaMatricial::Proposta, Agora);

    // With Nome_rel_cc the header leaves out the company name.
    QCOMPARE(kv.contem(Empresa), 1); // only under the signature line
    QVERIFY(kv.itens.contains(QStringLiteral("D 6 28 129 Fator")));
    QVERIFY(kv.itens.contains("D 8 28 129 " + V(3)));
    QVERIFY(kv.itens.contains(QStringLiteral("F 8 58 129 ABCDEFGHIJKLMNOPQRSTUVWX")));
    QCOMPARE(kv.naLinha(8).filter(QStringLiteral("F 8 9 ")).size(), 0); // no due date
    QVERIFY(kv.itens.contains(QStringLiteral("F 10 3 65 Prazo Médio: 45,00")));
    QVERIFY(kv.itens.contains(QStringLiteral("D 10 79 65 Qtde Títulos: 1")));
    const QStringList assinaturas{"L 15 2 30", "L 15 45 79", "F 16 3 65 ACME FOMENTO LTDA", "F 16 45 64 " + Empresa};
    // The totals on 10 put the signature rules on 15 and the names on 16. These are the four calls
    // before the final Fechar.
    QCOMPARE(kv.itens.mid(kv.itens.size() - 5, 4), assinaturas);
}

void TestPropostaMatricial::janelaImprime()
{
    Ambiente amb;
    amb.db.exec(QStringLiteral(
        "INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
        "CODIGO_NATUREZA, ADVALOREM, DESP_OPE, VLFLOAT) VALUES (7, 'ACME FOMENTO LTDA', '1', 'N', 'N', 1, 1, 1, 10, 1)"));
    QStringList impressos;
    int impressoes = 0;
    // Each print asks this factory for a recorder. The count shows how many prints ran, and
    // impressos holds the latest one.
    DefineImpressoraMatricial([&](QObject *) {
        ++impressoes;
        return std::make_unique<GravadoraDaJanela>(&impressos);
    });
    TfEntradaSimples *w = AbreEntradaSimples();
    w->EscolheCedente(7);
    // F2 goes to the widget with focus, or to the window when nothing has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(w),
                    Qt::Key_F2);
    auto &cds = w->CDS;
    ListaTituloCobranca(cds, QStringLiteral("C"), 3, 0);
    ListaTituloCobranca(cds, QStringLiteral("D"), 0, 7);

    // F6: the totals are brought up to date before the print reads them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QCOMPARE(impressoes, 1);
    // The ad valorem label is checked after F6, once the totals have been updated.
    QCOMPARE(w->lbl_advlorem->text(), QStringLiteral("30,00"));
    QCOMPARE(w->NomeCedente, QStringLiteral("ACME FOMENTO LTDA"));
    QCOMPARE(w->SomaDespCh, 3.0);
    QCOMPARE(w->SomaDespDp, 7.0);
    QVERIFY(impressos.contains(
        QStringLiteral("F 4 3 64 Proposta de Títulos     ->   Cedente: ACME FOMENTO LTDA")));
    // D: ad valorem 30,00 and the operation fee 10,00, half for each title;
    // the cheque also carries the cheque expenses, the duplicata's net value
    // loses the duplicata expenses.
    QVERIFY(impressos.contains("D 8 36 129 " + V(955 - 20 - 3)));
    // The duplicata's Vlr.Liq is 955 − 20 − 7 = 928.
    QVERIFY(impressos.contains("D 9 50 129 " + V(955 - 20 - 7)));
    QCOMPARE(impressos.last(), QStringLiteral("Fechar"));

    // F8: the collection statement.
    w->BitBtn6->click();
    QCOMPARE(impressoes, 2);
    // impressos holds only this print, so the statement title is counted once.
    QCOMPARE(impressos.filter(QStringLiteral("Proposta de Cobrança de Títulos")).size(), 1);

    // A set-up that fails: its message, nothing printed.
    DefineImpressoraMatricial([&](QObject *) -> std::unique_ptr<ImpressoraMatricial> {
        throw platform::Error(QStringLiteral("'' is not a valid integer value"));
    });
    amb.dialogs.expect(mtError, QStringLiteral("'' is not a valid integer value"));
    w->BitBtn4->click();
    VERIFY_DIALOGS(amb.dialogs);
    // An empty factory falls back to the window's own report object.
    DefineImpressoraMatricial({});

    // The real report object is set up from the settings file: without a
    // "Zoom" the set-up fails and nothing is printed.
    amb.dialogs.expect(mtError, QStringLiteral("'' is not a valid integer value"));
    w->BitBtn4->click();
    VERIFY_DIALOGS(amb.dialogs);
}

// Defines only main. The slots below still belong to the class through its declaration and the moc
// include.
QTEST_MAIN(TestPropostaMatricial)
// A value typed into a grid cell and not yet left goes into its row before
// F3, F6 or F8 walk the list.
void TestPropostaMatricial::celulaDigitadaEntraAntesDaAcao_data()
{
    QTest::addColumn<int>("tecla");
    QTest::addColumn<bool>("imprime");
    QTest::newRow("F3") << int(Qt::Key_F3) << false;
    // F6 and F8 also print, so their totals and output can be checked.
    QTest::newRow("F6") << int(Qt::Key_F6) << true;
    // F8 prints the collection statement.
    QTest::newRow("F8") << int(Qt::Key_F8) << true;
}

void TestPropostaMatricial::celulaDigitadaEntraAntesDaAcao()
{
    QFETCH(int, tecla);
    QFETCH(bool, imprime);
    Ambiente amb;
    amb.db.exec(QStringLiteral(
        "INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
        "CODIGO_NATUREZA, ADVALOREM, DESP_OPE, VLFLOAT) VALUES (7, 'ACME FOMENTO LTDA', '1', 'N', 'N', 1, 1, 1, 10, 1)"));
    QStringList impressos;
    DefineImpressoraMatricial([&](QObject *) { return std::make_unique<GravadoraDaJanela>(&impressos); });
    TfEntradaSimples *w = AbreEntradaSimples();
    w->EscolheCedente(7);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(w),
                    Qt::Key_F2);
    auto &cds = w->CDS;
    ListaTituloCobranca(cds, QStringLiteral("C"), 0, 0);

    // Targets the DespCh cell of the only row.
    const QModelIndex celula = w->DS->index(0, w->DS->columnOfField(QStringLiteral("DespCh")));
    w->DBGrid1->setFocus(Qt::MouseFocusReason);
    w->DBGrid1->setCurrentIndex(celula);
    w->DBGrid1->edit(celula);
    QWidget *editor = QApplication::focusWidget();
    // Ensures the keys go to the cell editor inside the grid. Otherwise the typed value would
    // never reach the cell and the check would prove nothing.
    QVERIFY(editor && w->DBGrid1->viewport()->isAncestorOf(editor));
    // Selects the current text, so "8,25" replaces it instead of being appended.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("8,25"));
    // The action key is pressed while the editor still has focus, before the cell has been left.
    QTest::keyClick(editor, Qt::Key(tecla));
    // The comma-decimal text must arrive in the record as 8,25 before the action walks the list.
    QCOMPARE(cds.FieldByName("DespCh")->AsFloat(), 8.25);
    QCOMPARE(w->DS->data(celula).toString(), QStringLiteral("8,25"));
    if (imprime) {
        // The totals read by the print already include the typed value.
        QCOMPARE(w->SomaDespCh, 8.25);
        if (tecla == Qt::Key_F8) // the statement lists the expenses
            QVERIFY(!impressos.filter(QStringLiteral("8,25")).isEmpty());
    }
}

#include "test_proposta_matricial.moc"
