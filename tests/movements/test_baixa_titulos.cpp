// The settlement window driven as a user drives it: the search, the marks,
// the four movements, the undo, the receipt, and the database afterwards.

#include "carteira.h"
#include "janela.h"
#include "paste_menu.h"

#include "controls/calc_edit.h"
#include "controls/currency_edit.h"
#include "controls/date_edit.h"
#include "core/utils.h"
#include "movements/baixa_titulos.h"
#include "movements/edit_operacao.h"
#include "movements/juros_mora.h"
#include "movements/prorrogacao.h"
#include "movements/titulo_atual.h"
#include "platform/data/dberror.h"
#include "platform/data/gridmodel.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/mdi.h"
#include "platform/ui/modal.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/recibo.h"

#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using platform::ScriptedDialogs;

namespace {

// One receipt the window asked for: who pays it and the amount.
struct Recibo {
    QString pagador;
    double valor = 0;
};

// The window under test, shown, with its receipts recorded.
class Janela {
public:
    Janela()
    {
        // The hook stands in for the real receipt window, so each settlement appends here instead
        // of opening a dialog. reciboAbertoAposBaixa leaves it unset to see the real one.
        w.ReciboHook = [this](const QString &pagador, double valor) { recibos << Recibo{pagador, valor}; };
        w.show();
        // Shown and active before any QTest input, so clicks and key presses reach the window as a
        // user's would.
        QApplication::setActiveWindow(&w);
    }
    T_frmBaixaTitulos w;
    QList<Recibo> recibos;

    // Chooses a kind in "Tipo de Baixa" with the keyboard.
    void tipo(int index)
    {
        // The combo needs focus for the arrow keys to reach it. Each key press moves one index, so
        // every intermediate kind passes through the window's own reaction to the change, which
        // can search or ask for the nosso número.
        w.ComboBox1->setFocus(Qt::MouseFocusReason);
        while (w.ComboBox1->currentIndex() < index)
            QTest::keyClick(w.ComboBox1, Qt::Key_Down);
        while (w.ComboBox1->currentIndex() > index)
            QTest::keyClick(w.ComboBox1, Qt::Key_Up);
    }
    // The nosso número of each listed title, in the list's order.
    QList<int> listados() const
    {
        QList<int> out;
        // Before the first search the dataset is closed and nothing is listed.
        if (!w.CDS->Active())
            return out;
        const int coluna = w.CDS->FieldByName("NOSSO_NUMERO")->Index();
        // Rows are read through the view, so the order is the one the grid shows.
        for (int row = 0; row < w.CDS->viewRowCount(); ++row)
            out << w.CDS->viewValue(row, coluna).toInt();
        return out;
    }
    // -1 when the title is not listed.
    int linhaDe(int nossoNumero) const { return int(listados().indexOf(nossoNumero)); }
    // BAIXA holds "S" for a marked row and "N" otherwise.
    QString marca(int nossoNumero) const
    {
        return w.CDS->viewValue(linhaDe(nossoNumero), w.CDS->FieldByName("BAIXA")->Index()).toString();
    }
    void marcaTitulo(int nossoNumero)
    {
        // A click on the BAIXA cell toggles the mark, as marcacao checks.
        clicaCelula(w.DBGrid1, linhaDe(nossoNumero), w.GridModel->columnOfField("BAIXA"));
    }
};

QString sqlBase()
{
    // The window's CommandText must equal this text character for character, spaces included. Only
    // STATUS 'A' titles are listed. The LEFT JOIN keeps titles whose debtor code matches no debtor
    // row.
    return "SELECT M.BAIXA,     M.NUM_TITULO,         M.NOSSO_NUMERO,       M.DATA_VENCIMENTO,    M.VALOR_TITULO,"
           "       M.SALDO,              C.NOME AS CEDENTE,    S.NOME AS SACADO,     M.DATA_ENTRADA,       "
           "M.DATA_PAGAMENTO,     M.DATA_DEVOLUCAO,     M.STATUS,             M.SEQUENCIAL       FROM MOVIMENTO_GERAL "
           "M  INNER JOIN CEDENTES C ON (M.CODIGO_CEDENTE = C.CODIGO)  LEFT JOIN SACADOS S ON (M.SACADOS = "
           "S.CODIGO)    WHERE 1 = 1  AND M.STATUS  = 'A'";
}

QDate dataDe(const QVariant &v)
{
    // A null value stays a null QDate, so it compares equal to QDate(). Any time part is dropped.
    return v.isNull() ? QDate() : v.toDateTime().date();
}

// A statement run by another desk, on its own connection, committed at once.
void outraEstacao(const QSqlDatabase &desk, const QString &sql)
{
    QSqlQuery q(desk);
    // On failure QVERIFY2 returns from this helper only. The calling test goes on, but it is
    // already marked failed.
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
}

// How the messages name the titles of Carteira::titulo.
QString nome(int nossoNumero)
{
    // "T-%1" is the NUM_TITULO that Carteira::titulo writes.
    return movements::NomeTitulo(nossoNumero, QStringLiteral("T-%1").arg(nossoNumero));
}

} // namespace

class TestBaixaTitulos : public QObject {
    Q_OBJECT
private slots:
    void init();
    void pesquisa_data();
    void pesquisa();
    void tipoExigeNossoNumero();
    void marcacao();
    void baixaTotal();
    void baixaTotalFalhaDesfazTudo();
    void baixaParcialEmDuasVezes();
    void baixaParcialRecusada_data();
    void baixaParcialRecusada();
    void baixaParcialColada_data();
    void baixaParcialColada();
    void dataDaBaixaVazia();
    void prorrogacao_data();
    void prorrogacao();
    void pagamentoDeJuros();
    void jurosDeTituloNaoVencido();
    void excluirBaixa_data();
    void excluirBaixa();
    void excluirBaixaDevolveSaldoEVencimento_data();
    void excluirBaixaDevolveSaldoEVencimento();
    void excluirBaixaDeTituloSemSaldo();
    void duasJanelasBaixamOMesmoTitulo();
    void pagamentosParciaisDeListasVelhas();
    void tituloMovidoPorOutraEstacao_data();
    void tituloMovidoPorOutraEstacao();
    void tituloAlteradoPorOutraJanela();
    void conflitoComOutraTransacao();
    void excluirBaixaDeTituloReabertoPorOutraEstacao();
    void abertaPelaJanelaPrincipal();
    void reciboAbertoAposBaixa();
};

void TestBaixaTitulos::init()
{
    // A shown-window hook left behind by an earlier test function would otherwise act on this
    // one's dialogs.
    platform::SetShownHook(nullptr);
}

void TestBaixaTitulos::pesquisa_data()
{
    QTest::addColumn<QDate>("de");
    QTest::addColumn<QDate>("ate");
    QTest::addColumn<QString>("nossoNumero");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QList<int>>("listados");

    // The period runs from +8 to +30 days. pesquisa seeds open titles due at +5 (title 5), +10
    // (1), +20 (2) and +40 (3), and a settled one at +15 (4). So only titles 1 and 2 fall inside,
    // and 4 is kept out by STATUS whatever the dates.
    const QDate de = hoje(8), ate = hoje(30);
    const QString periodo = "  AND M.DATA_VENCIMENTO >='" + DataSQL(de) + "'  AND M.DATA_VENCIMENTO <='"
                            + DataSQL(ate) + "'";
    QTest::newRow("as duas datas") << de << ate << "" << periodo << QList<int>{1, 2};
    // A single date adds no filter at all: every open title is listed, in due-date order +5, +10,
    // +20, +40.
    QTest::newRow("so a primeira data") << de << QDate() << "" << "" << QList<int>{5, 1, 2, 3};
    QTest::newRow("so a segunda data") << QDate() << ate << "" << "" << QList<int>{5, 1, 2, 3};
    // The nosso número filter compares the column with the typed text as a quoted string.
    QTest::newRow("nosso numero") << QDate() << QDate() << "2" << "  AND M.Nosso_Numero = '2'" << QList<int>{2};
    QTest::newRow("datas e nosso numero fora delas")
        << de << ate << "3" << periodo + "  AND M.Nosso_Numero = '3'" << QList<int>{};
    // Title 4 has STATUS 'L', so the base query excludes it even when asked for by number.
    QTest::newRow("titulo liquidado") << QDate() << QDate() << "4" << "  AND M.Nosso_Numero = '4'" << QList<int>{};
}

void TestBaixaTitulos::pesquisa()
{
    QFETCH(QDate, de);
    QFETCH(QDate, ate);
    QFETCH(QString, nossoNumero);
    QFETCH(QString, filtro);
    QFETCH(QList<int>, listados);

    Carteira c;
    c.titulo(1, hoje(10), 100);
    c.titulo(2, hoje(20), 200);
    c.titulo(3, hoje(40), 300);
    // Saldo 0 and status "L" make title 4 a settled title.
    c.titulo(4, hoje(15), 400, 1, 0, "L");
    c.titulo(5, hoje(5), 500, 2);
    ScriptedDialogs dialogs;
    Janela j;
    // A null date empties the edit, which is how the one-date and no-date rows are typed.
    digitaData(j.w.DateEdit1, de);
    digitaData(j.w.DateEdit2, ate);
    digita(j.w._EdtNosso_Numero, nossoNumero);
    // SpeedButton1 runs the search.
    clica(j.w.SpeedButton1);

    QCOMPARE(j.w.CDS->CommandText(), sqlBase() + filtro);
    QCOMPARE(j.listados(), listados);
    // The grid model and the dataset view must agree on the row count.
    QCOMPARE(j.w.GridModel->rowCount(), listados.size());
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::tipoExigeNossoNumero()
{
    Carteira c;
    c.titulo(1, hoje(10), 100);
    c.titulo(2, hoje(20), 200);
    ScriptedDialogs dialogs;
    Janela j;

    // Only digits and "." go into the nosso número.
    j.w._EdtNosso_Numero->setFocus();
    // The edit filters keystrokes: of "1a/-2 .x" only "1", "2" and "." get in.
    QTest::keyClicks(j.w._EdtNosso_Numero, "1a/-2 .x");
    QCOMPARE(j.w._EdtNosso_Numero->text(), QString("12."));
    digita(j.w._EdtNosso_Numero, "");

    // Another kind asks for it and does not search.
    dialogs.expect(mtInformation, "Informe o Nosso Numero do Título");
    // Choosing Baixa Parcial with the edit empty shows the message, leaves the dataset closed and
    // puts focus back on the nosso número edit.
    j.tipo(T_frmBaixaTitulos::BaixaParcialTipo);
    QVERIFY(!j.w.CDS->Active());
    QCOMPARE(j.w.focusWidget(), j.w._EdtNosso_Numero);

    // With it the change of kind searches that title.
    digita(j.w._EdtNosso_Numero, "2");
    // A change of kind with a number typed searches just that title.
    j.tipo(T_frmBaixaTitulos::ProrrogacaoTipo);
    QCOMPARE(j.listados(), QList<int>{2});

    // Going back to Baixa Total keeps the number filter.
    j.tipo(T_frmBaixaTitulos::BaixaTotalTipo);
    QCOMPARE(j.listados(), QList<int>{2});

    // "Baixa Total" without it lists every open title.
    digita(j.w._EdtNosso_Numero, "");
    clica(j.w.SpeedButton1);
    QCOMPARE(j.listados(), (QList<int>{1, 2}));

    // A nosso número that is no integer stops the search with the error.
    digita(j.w._EdtNosso_Numero, "1.2");
    dialogs.expect(mtError, "'1.2' is not a valid integer value");
    clica(j.w.SpeedButton1);
    QCOMPARE(j.listados(), (QList<int>{1, 2}));
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::marcacao()
{
    Carteira c;
    c.titulo(1, hoje(10), 100);
    c.titulo(2, hoje(20), 1250.5);
    c.titulo(3, hoje(30), 300);
    ScriptedDialogs dialogs;
    Janela j;
    clica(j.w.SpeedButton1);
    QCOMPARE(j.listados(), (QList<int>{1, 2, 3}));

    // BAIXA is the grid's first column.
    const int colunaBaixa = j.w.GridModel->columnOfField("BAIXA");
    QCOMPARE(colunaBaixa, 0);
    auto texto = [&](int row, const char *campo) {
        return j.w.GridModel->index(row, j.w.GridModel->columnOfField(campo)).data().toString();
    };
    // Amounts show with a dot for thousands and a comma for decimals: 1250.5 reads "1.250,50".
    QCOMPARE(texto(1, "SALDO"), QString("1.250,50"));
    QCOMPARE(texto(1, "VALOR_TITULO"), QString("1.250,50"));
    QCOMPARE(texto(1, "DATA_VENCIMENTO"), DateToStr(hoje(20)));
    QCOMPARE(texto(1, "CEDENTE"), Carteira::cedenteAlfa());
    QCOMPARE(j.w.GridModel->headerData(colunaBaixa, Qt::Horizontal).toString(), QString("Baixa"));
    // The described widths, widened only where a title would not read whole.
    QVERIFY(j.w.DBGrid1->columnWidth(colunaBaixa) >= 35);
    QCOMPARE(j.w.DBGrid1->columnWidth(j.w.GridModel->columnOfField("SACADO")), 240);
    QCOMPARE(j.w.DBGrid1->columnWidth(j.w.GridModel->columnOfField("CEDENTE")), 200);
    // Each header text, measured in bold, must be narrower than its column.
    QFont negrito = j.w.DBGrid1->horizontalHeader()->font();
    negrito.setBold(true);
    for (int col = 0; col < j.w.GridModel->columnCount(); ++col) {
        const QString titulo = j.w.GridModel->headerData(col, Qt::Horizontal).toString();
        QVERIFY2(QFontMetrics(negrito).horizontalAdvance(titulo) < j.w.DBGrid1->columnWidth(col), qPrintable(titulo));
    }
    j.marcaTitulo(2);
    QCOMPARE(j.marca(2), QString("S"));
    // The grid also exposes the mark as a check state. Title 2 is row 1.
    QCOMPARE(j.w.GridModel->index(1, colunaBaixa).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    j.marcaTitulo(3);
    // Marked titles 2 and 3 add up to 1250.5 + 300 = 1550.5.
    QCOMPARE(j.w.SomarSelecionados(), 1550.5);

    // A second click takes the mark off; other cells change nothing.
    j.marcaTitulo(3);
    QCOMPARE(j.marca(3), QString("N"));
    // A click on a cell of another column leaves the mark alone.
    clicaCelula(j.w.DBGrid1, j.linhaDe(1), j.w.GridModel->columnOfField("NUM_TITULO"));
    QCOMPARE(j.marca(1), QString("N"));
    QCOMPARE(j.w.SomarSelecionados(), 1250.5);

    // Marks live in the list only.
    QCOMPARE(c.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL WHERE BAIXA <> 'N'").toInt(), 0);
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::baixaTotal()
{
    Carteira c;
    c.titulo(1, hoje(10), 1000);
    c.titulo(2, hoje(12), 2000);
    // Title 3 has a balance of 400 on a face value of 1000, and belongs to assignor 2.
    c.titulo(3, hoje(14), 1000, 2, 400); // partly paid, another assignor
    c.titulo(4, hoje(16), 4000);
    c.titulo(5, hoje(18), 1234.56);
    // Titles saved without a debtor (none typed, or none registered) are
    // listed and settled all the same, with an empty debtor.
    c.db.exec("UPDATE MOVIMENTO_GERAL SET SACADOS = 0 WHERE NOSSO_NUMERO = 5");
    c.db.exec("UPDATE MOVIMENTO_GERAL SET SACADOS = 99 WHERE NOSSO_NUMERO = 4");
    ScriptedDialogs dialogs;
    Janela j;
    const QDate dataBaixa = hoje(-1);
    digitaData(j.w.DateEdit3, dataBaixa);
    clica(j.w.SpeedButton1);
    QCOMPARE(j.listados(), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(j.w.CDS->viewValue(j.linhaDe(5), j.w.CDS->FieldByName("SACADO")->Index()).toString(), QString());
    QCOMPARE(j.w.CDS->viewValue(j.linhaDe(1), j.w.CDS->FieldByName("SACADO")->Index()).toString(),
             QString("JOSE DA SILVA"));
    j.marcaTitulo(1);
    j.marcaTitulo(3);
    j.marcaTitulo(5);
    const QVariantMap antes2 = c.linha(2), antes4 = c.linha(4);

    // SpeedButton2 runs the movement of the chosen kind, here a total settlement of the marked
    // titles.
    clica(j.w.SpeedButton2);

    for (int n : {1, 3, 5}) {
        const QVariantMap l = c.linha(n);
        QCOMPARE(l["STATUS"].toString(), QString("L"));
        QCOMPARE(l["SALDO"].toDouble(), 0.0);
        QCOMPARE(dataDe(l["DATA_PAGAMENTO"]), dataBaixa);
        // The due dates were +10, +14 and +18, that is 8 + 2n for n = 1, 3, 5, and the settlement
        // leaves them unchanged.
        QCOMPARE(dataDe(l["DATA_VENCIMENTO"]), hoje(8 + 2 * n));
        QVERIFY(l["VENCIMENTO_ANTERIOR"].isNull());
        QVERIFY(l["DATA_DEVOLUCAO"].isNull());
        // Carteira::titulo filled these with 1.5, 1, 2.5 and 2, so reading 0 shows the settlement
        // reset them. The same holds for DEVOLVIDO, MOTIVO_DEVOLUCAO and DATA_DEVOLUCAO.
        for (const char *zero : {"CORRECAO_POR_PRORROGACAO", "FATOR_PRORROGACAO", "CORRECAO_JUROSMORA", "FATOR_JUROSMORA"})
            QCOMPARE(l[zero].toDouble(), 0.0);
        QCOMPARE(l["DEVOLVIDO"].toString(), QString("N"));
        QCOMPARE(l["MOTIVO_DEVOLUCAO"].toString(), QString(""));
        QCOMPARE(l["BAIXA"].toString(), QString("N"));
        QCOMPARE(dataDe(l["VENCIMENTO_ORIGINAL"]), hoje(8 + 2 * n));
    }
    // Unmarked titles are not written at all.
    QCOMPARE(c.linha(2), antes2);
    QCOMPARE(c.linha(4), antes4);

    // The receipt: the balances received, from the first settled title's assignor.
    QCOMPARE(j.recibos.size(), 1);
    QCOMPARE(j.recibos[0].pagador, Carteira::cedenteAlfa());
    // The receipt sums the balances, not the face values: 1000 + 400 + 1234.56 = 2634.56. It is
    // one receipt although title 3 has another assignor.
    QCOMPARE(j.recibos[0].valor, 2634.56);
    QCOMPARE(j.w.TotalBaixa, 2634.56);
    // The list was searched again.
    QCOMPARE(j.listados(), (QList<int>{2, 4}));
    // No transaction is left open after the movement.
    QVERIFY(!EmTransacao());
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::baixaTotalFalhaDesfazTudo()
{
    Carteira c;
    c.titulo(1, hoje(10), 1000);
    c.titulo(2, hoje(12), 2000);
    c.titulo(3, hoje(14), 3000);
    // The third title written is refused by the database.
    c.db.exec("CREATE EXCEPTION E_FALHA_TESTE 'Falha simulada na gravacao'");
    // The trigger raises the exception only for nosso número 3. Titles 1 and 2 are updated in the
    // same run before it.
    c.db.exec("CREATE TRIGGER MOVIMENTO_GERAL_FALHA FOR MOVIMENTO_GERAL ACTIVE BEFORE UPDATE POSITION 0 AS "
              "BEGIN IF (NEW.NOSSO_NUMERO = 3) THEN EXCEPTION E_FALHA_TESTE; END");
    ScriptedDialogs dialogs;
    Janela j;
    clica(j.w.SpeedButton1);
    for (int n : {1, 2, 3})
        j.marcaTitulo(n);
    const QVariantMap antes1 = c.linha(1), antes2 = c.linha(2), antes3 = c.linha(3);

    // The answer closes the error message that the refused write brings up.
    dialogs.answer(mrOk);
    clica(j.w.SpeedButton2);

    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().type, mtError);
    QVERIFY2(dialogs.last().text.contains("Falha simulada na gravacao"), qPrintable(dialogs.last().text));
    // Titles 1 and 2 were written before the failure, yet read back unchanged, so the whole
    // settlement was rolled back.
    QCOMPARE(c.linha(1), antes1);
    QCOMPARE(c.linha(2), antes2);
    QCOMPARE(c.linha(3), antes3);
    QVERIFY(!EmTransacao());
    QVERIFY(j.recibos.isEmpty());
    // The list stays as it was, marks included.
    QCOMPARE(j.listados(), (QList<int>{1, 2, 3}));
    QCOMPARE(j.marca(3), QString("S"));
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::baixaParcialEmDuasVezes()
{
    Carteira c;
    const QDate vencimento = hoje(10);
    c.titulo(10, vencimento, 1000);
    ScriptedDialogs dialogs;
    Janela j;
    const QDate dataBaixa = hoje();
    digita(j.w._EdtNosso_Numero, "10");
    j.tipo(T_frmBaixaTitulos::BaixaParcialTipo);
    QCOMPARE(j.listados(), QList<int>{10});
    const QVariantMap antes = c.linha(10);

    // More than the balance is refused.
    dialogs.expectInput("Valor - Sep. decimal (,)", QString("1000,01"));
    dialogs.expect(mtInformation, "Valor a Pagar não pode ser maior que o SALDO do Titulo!");
    clica(j.w.SpeedButton2);
    QCOMPARE(dialogs.records()[0].caption, QString("Baixa Parcial"));
    // The value box opens under the caption "Baixa Parcial" with "0,00" filled in.
    QCOMPARE(dialogs.records()[0].defaultValue, QString("0,00"));
    QCOMPARE(c.linha(10), antes);
    QVERIFY(j.recibos.isEmpty());

    dialogs.expectInput("Valor - Sep. decimal (,)", QString("300,00"));
    clica(j.w.SpeedButton2);
    QVariantMap l = c.linha(10);
    QCOMPARE(l["SALDO"].toDouble(), 700.0);
    QCOMPARE(l["STATUS"].toString(), QString("A"));
    QVERIFY(l["DATA_PAGAMENTO"].isNull());
    // A partial payment moves the due date to the payment date, which DateEdit3 holds as today by
    // default, and keeps the old one in VENCIMENTO_ANTERIOR.
    QCOMPARE(dataDe(l["DATA_VENCIMENTO"]), dataBaixa);
    QCOMPARE(dataDe(l["VENCIMENTO_ANTERIOR"]), vencimento);
    QCOMPARE(l["DEVOLVIDO"].toString(), QString("N"));
    QCOMPARE(l["CORRECAO_POR_PRORROGACAO"].toDouble(), 0.0);
    QCOMPARE(j.recibos.size(), 1);
    QCOMPARE(j.recibos[0].valor, 300.0);
    QCOMPARE(j.recibos[0].pagador, Carteira::cedenteAlfa());
    // Listed again with its new balance.
    QCOMPARE(j.w.CDS->FieldByName("SALDO")->AsFloat(), 700.0);

    // "700" with no decimal part is accepted. It takes the 700 left, so the title is settled with
    // today's payment date.
    dialogs.expectInput("Valor - Sep. decimal (,)", QString("700"));
    clica(j.w.SpeedButton2);
    l = c.linha(10);
    QCOMPARE(l["SALDO"].toDouble(), 0.0);
    QCOMPARE(l["STATUS"].toString(), QString("L"));
    QCOMPARE(dataDe(l["DATA_PAGAMENTO"]), dataBaixa);
    QCOMPARE(j.recibos.size(), 2);
    QCOMPARE(j.recibos[1].valor, 700.0);
    // The list is still filtered by nosso número 10, which is now settled, so it comes back empty.
    QVERIFY(j.listados().isEmpty());
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::baixaParcialRecusada_data()
{
    QTest::addColumn<QString>("nossoNumero"); // typed after the search
    QTest::addColumn<bool>("cancela");
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<int>("tipoMensagem");
    QTest::addColumn<QString>("mensagem");

    // -1 stands for no message: cancelling the box ends the movement silently.
    QTest::newRow("caixa cancelada") << "10" << true << "" << -1 << "";
    QTest::newRow("valor zero") << "10" << false << "0,00" << int(mtInformation)
                                << "Valor a Pagar deve ser maior que zero!";
    QTest::newRow("valor negativo") << "10" << false << "-5" << int(mtInformation)
                                    << "Valor a Pagar deve ser maior que zero!";
    // 0,004 is under a cent and is refused like zero.
    QTest::newRow("menos de um centavo") << "10" << false << "0,004" << int(mtInformation)
                                         << "Valor a Pagar deve ser maior que zero!";
    QTest::newRow("valor que nao e numero") << "10" << false << "abc" << int(mtError)
                                            << "'abc' is not a valid floating point value";
    // 11 is typed after the search that listed only 10, so the window asks for the number and
    // shows no value box.
    QTest::newRow("titulo nao listado") << "11" << false << "" << int(mtInformation)
                                        << "Informe o Nosso Numero do Título";
    QTest::newRow("sem nosso numero") << "" << false << "" << int(mtInformation)
                                      << "Informe o Nosso Numero do Título";
}

void TestBaixaTitulos::baixaParcialRecusada()
{
    QFETCH(QString, nossoNumero);
    QFETCH(bool, cancela);
    QFETCH(QString, resposta);
    QFETCH(int, tipoMensagem);
    QFETCH(QString, mensagem);

    Carteira c;
    c.titulo(10, hoje(10), 1000);
    c.titulo(11, hoje(11), 1000);
    ScriptedDialogs dialogs;
    Janela j;
    digita(j.w._EdtNosso_Numero, "10");
    j.tipo(T_frmBaixaTitulos::BaixaParcialTipo);
    digita(j.w._EdtNosso_Numero, nossoNumero);
    const QVariantMap antes10 = c.linha(10), antes11 = c.linha(11);

    // An empty resposta scripts no answer, because in those rows the value box never opens.
    if (cancela)
        dialogs.cancelInput();
    else if (!resposta.isEmpty())
        dialogs.answerInput(resposta);
    if (tipoMensagem >= 0)
        dialogs.expect(TMsgDlgType(tipoMensagem), mensagem);
    clica(j.w.SpeedButton2);

    QCOMPARE(c.linha(10), antes10);
    QCOMPARE(c.linha(11), antes11);
    QVERIFY(j.recibos.isEmpty());
    QVERIFY(!EmTransacao());
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::baixaParcialColada_data()
{
    QTest::addColumn<bool>("peloMenu"); // the box's context menu, else Ctrl+V
    QTest::newRow("Ctrl+V") << false;
    QTest::newRow("menu") << true;
}

void TestBaixaTitulos::baixaParcialColada()
{
    QFETCH(bool, peloMenu);
    // The amount is pasted into the real value box each time, through the shown-window hook,
    // rather than answered by the scripted dialogs.
    const struct {
        const char *colado;
        double pago; // 0: refused with the conversion error
    } casos[] = {
        // Read as every numeric edit reads a paste: a point that cannot
        // group thousands is the decimal comma.
        {"1000.00", 1000},
        {"10.50", 10.5},
        {"1.5", 1.5},
        {"1000.00\n", 1000}, // a spreadsheet's cell
        {"1.000", 1000},
        {"1.000,00", 1000},
        {"1.234.567,89", 1234567.89},
        {"250,75", 250.75},
        // Neither a thousands separator nor the only decimal one.
        {"1,000.50", 0},
        {"1.000.00", 0},
    };
    Carteira c;
    // Two million leaves enough balance for every accepted amount. The balance after all of them
    // is 761169.36.
    c.titulo(10, hoje(10), 2000000);
    ScriptedDialogs dialogs;
    Janela j;
    digita(j.w._EdtNosso_Numero, "10");
    j.tipo(T_frmBaixaTitulos::BaixaParcialTipo);

    // Each amount pasted into the real box over its "0,00", then "OK".
    QString colado;
    platform::ScopedShownHook hook([&](QWidget *caixa) {
        auto *edit = caixa->findChild<QLineEdit *>("Edit");
        QVERIFY(edit);
        QApplication::clipboard()->setText(colado);
        if (peloMenu)
            QVERIFY(PasteThroughContextMenu(edit));
        else
            QTest::keySequence(edit, QKeySequence::Paste);
        // The paste replaces the preset "0,00" before OK is clicked.
        clica(caixa->findChild<QPushButton *>("OK"));
    });
    double saldo = 2000000;
    for (const auto &caso : casos) {
        colado = caso.colado;
        // The box is really shown for this call, so the hook above can type into it.
        dialogs.showInput("Valor - Sep. decimal (,)");
        if (caso.pago == 0)
            dialogs.expect(mtError, QStringLiteral("'%1' is not a valid floating point value").arg(colado.trimmed()));
        const qsizetype recibos = j.recibos.size();
        clica(j.w.SpeedButton2);
        VERIFY_DIALOGS(dialogs);
        // round2 keeps the expected balance at cents, as it is stored.
        saldo = round2(saldo - caso.pago);
        QCOMPARE(c.linha(10)["SALDO"].toDouble(), saldo);
        QCOMPARE(j.recibos.size(), recibos + (caso.pago == 0 ? 0 : 1));
        if (caso.pago != 0)
            QCOMPARE(j.recibos.last().valor, caso.pago);
    }
}

void TestBaixaTitulos::dataDaBaixaVazia()
{
    Carteira c;
    c.titulo(1, hoje(10), 1000);
    ScriptedDialogs dialogs;
    Janela j;
    clica(j.w.SpeedButton1);
    j.marcaTitulo(1);
    // A null date empties the "data da baixa" edit.
    digitaData(j.w.DateEdit3, QDate());
    const QVariantMap antes = c.linha(1);

    dialogs.expect(mtInformation, "Informe a Data da Baixa!");
    clica(j.w.SpeedButton2);
    QCOMPARE(c.linha(1), antes);
    QVERIFY(j.recibos.isEmpty());
    // After the message, focus goes to the emptied date edit.
    QCOMPARE(j.w.focusWidget(), j.w.DateEdit3);
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::prorrogacao_data()
{
    QTest::addColumn<QString>("resposta");
    QTest::newRow("confirmada") << "Sim";
    // "Nao" declines the confirmation; "Cancelar" closes the extension window before any question.
    QTest::newRow("recusada na pergunta") << "Nao";
    QTest::newRow("cancelada") << "Cancelar";
}

void TestBaixaTitulos::prorrogacao()
{
    QFETCH(QString, resposta);
    Carteira c;
    // Title 20 is due at +5 and the new date is +50, so the extension runs 45 days.
    const QDate vencimento = hoje(5), novo = hoje(50);
    c.titulo(20, vencimento, 1000);
    c.titulo(21, hoje(6), 500);
    ScriptedDialogs dialogs;
    Janela j;
    digita(j.w._EdtNosso_Numero, "20");
    j.tipo(T_frmBaixaTitulos::ProrrogacaoTipo);
    const QVariantMap antes = c.linha(20), antes21 = c.linha(21);

    int mostradas = 0;
    platform::ScopedShownHook hook([&](QWidget *janela) {
        auto *d = qobject_cast<T_frmProrrogacao *>(janela);
        QVERIFY(d);
        ++mostradas;
        // Nothing is held open while the user answers.
        QVERIFY(!EmTransacao());
        QVERIFY(!j.w.isEnabled());
        QCOMPARE(d->windowTitle(), QString("Prorrogacao"));
        QCOMPARE(d->lblNossoNumero->text(), QString("20"));
        QCOMPARE(d->lblVencimento->text(), DateToStr(vencimento));
        QCOMPARE(d->lblValorTitulo->text(), QString("R$ 1.000,00"));
        QCOMPARE(d->lblCedente->text(), Carteira::cedenteAlfa());
        QCOMPARE(d->lblSacado->text(), QString("JOSE DA SILVA"));
        if (resposta == "Cancelar") {
            // SpeedButton2 closes the window without a question.
            clica(d->SpeedButton2);
            return;
        }
        digitaData(d->DateEdit1, novo);
        // ExCalcEdit1 takes the factor, 3 here, which is stored in FATOR_PRORROGACAO.
        digita(d->ExCalcEdit1, "3");
        dialogs.expect(mtConfirmation,
                       "Confirma o Valor da Prorrogacao?\nValor Prorrogacao: R$ 45,45\nNovo Vencimento: "
                           + DateToStr(novo) + "         Dias: 45",
                       resposta == "Sim" ? mrYes : mrNo);
        clica(d->SpeedButton1);
    });
    clica(j.w.SpeedButton2);

    QCOMPARE(mostradas, 1);
    QVERIFY(j.w.isEnabled());
    // Title 21 is never touched, whatever the answer.
    QCOMPARE(c.linha(21), antes21);
    if (resposta != "Sim") {
        QCOMPARE(c.linha(20), antes);
        QVERIFY(j.recibos.isEmpty());
        VERIFY_DIALOGS(dialogs);
        return;
    }
    const QVariantMap l = c.linha(20);
    QCOMPARE(dataDe(l["DATA_VENCIMENTO"]), novo);
    QCOMPARE(dataDe(l["VENCIMENTO_ANTERIOR"]), vencimento);
    QCOMPARE(l["CORRECAO_POR_PRORROGACAO"].toDouble(), 45.45);
    QCOMPARE(l["FATOR_PRORROGACAO"].toDouble(), 3.0);
    // The interest columns, filled with 2.5 and 2 by Carteira::titulo, are reset by the extension.
    QCOMPARE(l["CORRECAO_JUROSMORA"].toDouble(), 0.0);
    QCOMPARE(l["FATOR_JUROSMORA"].toDouble(), 0.0);
    QCOMPARE(l["SALDO"].toDouble(), 1000.0);
    QCOMPARE(l["STATUS"].toString(), QString("A"));
    QVERIFY(l["DATA_PAGAMENTO"].isNull());
    QVERIFY(l["DATA_DEVOLUCAO"].isNull());
    QCOMPARE(l["DEVOLVIDO"].toString(), QString("N"));
    QCOMPARE(j.recibos.size(), 1);
    // The receipt is for the extension's charge, not for the balance.
    QCOMPARE(j.recibos[0].valor, 45.45);
    QCOMPARE(j.recibos[0].pagador, Carteira::cedenteAlfa());
    // The window keeps the factor and the new due date that were chosen.
    QCOMPARE(j.w.Fator, 3.0);
    QCOMPARE(j.w.NovoVencimento, novo);
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::pagamentoDeJuros()
{
    Carteira c;
    const QDate vencimento = hoje(-45);
    // Due 45 days ago, with a balance of 800 and assignor 2, so the receipt names cedenteBeta.
    c.titulo(30, vencimento, 1000, 2, 800);
    ScriptedDialogs dialogs;
    Janela j;
    digita(j.w._EdtNosso_Numero, "30");
    j.tipo(T_frmBaixaTitulos::PagamentoJurosTipo);

    platform::ScopedShownHook hook([&](QWidget *janela) {
        auto *d = qobject_cast<T_frmJurosMora *>(janela);
        QVERIFY(d);
        QVERIFY(!EmTransacao());
        QCOMPARE(d->windowTitle(), QString("Juros de Mora"));
        digita(d->ExCalcEdit1, "3");
        // The days counted are the 45 the title is overdue.
        dialogs.expect(mtConfirmation, "Confirma o Pagamento de Juros?\nValor Juros: R$ 45,45 - Dias: 45", mrYes);
        clica(d->SpeedButton1);
    });
    clica(j.w.SpeedButton2);

    const QVariantMap l = c.linha(30);
    // Paying the interest moves the due date to today and keeps the old one in
    // VENCIMENTO_ANTERIOR. The extension columns are reset, and the balance stays at 800.
    QCOMPARE(dataDe(l["DATA_VENCIMENTO"]), hoje());
    QCOMPARE(dataDe(l["VENCIMENTO_ANTERIOR"]), vencimento);
    QCOMPARE(l["CORRECAO_JUROSMORA"].toDouble(), 45.45);
    QCOMPARE(l["FATOR_JUROSMORA"].toDouble(), 3.0);
    QCOMPARE(l["CORRECAO_POR_PRORROGACAO"].toDouble(), 0.0);
    QCOMPARE(l["FATOR_PRORROGACAO"].toDouble(), 0.0);
    QCOMPARE(l["SALDO"].toDouble(), 800.0);
    QCOMPARE(l["STATUS"].toString(), QString("A"));
    QCOMPARE(j.recibos.size(), 1);
    QCOMPARE(j.recibos[0].valor, 45.45);
    QCOMPARE(j.recibos[0].pagador, Carteira::cedenteBeta());
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::jurosDeTituloNaoVencido()
{
    Carteira c;
    // Due today, the title is not yet overdue.
    c.titulo(31, hoje(), 1000);
    ScriptedDialogs dialogs;
    Janela j;
    digita(j.w._EdtNosso_Numero, "31");
    j.tipo(T_frmBaixaTitulos::PagamentoJurosTipo);
    const QVariantMap antes = c.linha(31);

    int mostradas = 0;
    platform::ScopedShownHook hook([&](QWidget *) { ++mostradas; });
    dialogs.expect(mtInformation, T_frmJurosMora::MensagemNaoVencido());
    clica(j.w.SpeedButton2);
    // The interest window is never shown; the message comes before it.
    QCOMPARE(mostradas, 0);
    QCOMPARE(c.linha(31), antes);
    QVERIFY(j.recibos.isEmpty());
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::excluirBaixa_data()
{
    QTest::addColumn<bool>("cancela");
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<QString>("erro");

    QTest::newRow("titulo liquidado") << false << "40" << "";
    QTest::newRow("titulo aberto") << false << "77" << "Título Nosso Número: 77 já está com status Aberto";
    // Blanks count as nothing typed.
    QTest::newRow("nada informado") << false << "  " << "Nosso Número não informado";
    // Cancelling the box gives the same message as typing nothing.
    QTest::newRow("caixa cancelada") << true << "" << "Nosso Número não informado";
    QTest::newRow("nosso numero inexistente") << false << "999" << "Nosso Número não encontrado";
}

void TestBaixaTitulos::excluirBaixa()
{
    QFETCH(bool, cancela);
    QFETCH(QString, resposta);
    QFETCH(QString, erro);

    Carteira c;
    const QDate vencimento = hoje(-3);
    c.titulo(40, vencimento, 1500, 1, 0, "L");
    // Title 40 was settled yesterday and had been due at -20 before its last due-date change.
    c.db.exec("UPDATE MOVIMENTO_GERAL SET DATA_PAGAMENTO = " + QuotedStr(DataSQL(hoje(-1))) + ", VENCIMENTO_ANTERIOR = "
              + QuotedStr(DataSQL(hoje(-20))) + " WHERE NOSSO_NUMERO = 40");
    c.titulo(77, hoje(3), 700);
    const QVariantMap antes40 = c.linha(40), antes77 = c.linha(77);
    ScriptedDialogs dialogs;
    Janela j;

    if (cancela)
        dialogs.expectInput("Nosso No.", std::nullopt);
    else
        dialogs.expectInput("Nosso No.", resposta);
    if (!erro.isEmpty())
        dialogs.expect(mtError, erro);
    // SpeedButton4 undoes a settlement, asking for the nosso número first.
    clica(j.w.SpeedButton4);
    QCOMPARE(dialogs.records()[0].caption, QString("Informe o Nosso No"));
    QCOMPARE(dialogs.records()[0].defaultValue, QString(""));
    // Open title 77 stays as it was in every row.
    QCOMPARE(c.linha(77), antes77);

    if (!erro.isEmpty()) {
        QCOMPARE(c.linha(40), antes40);
    } else {
        const QVariantMap l = c.linha(40);
        // The balance comes back as the full face value of 1500.
        QCOMPARE(l["SALDO"].toDouble(), 1500.0);
        QVERIFY(l["DATA_PAGAMENTO"].isNull());
        QCOMPARE(l["STATUS"].toString(), QString("A"));
        // Settled by a partial payment, it is due again when it was before.
        QCOMPARE(dataDe(l["DATA_VENCIMENTO"]), hoje(-20));
        QVERIFY(l["VENCIMENTO_ANTERIOR"].isNull());
        // Everything else is written back as it was loaded.
        const QStringList mudadas{"SALDO", "DATA_PAGAMENTO", "STATUS", "DATA_VENCIMENTO", "VENCIMENTO_ANTERIOR"};
        // Every column outside "mudadas" must compare equal to the row before the undo.
        for (const QString &coluna : l.keys())
            if (!mudadas.contains(coluna))
                QCOMPARE(l[coluna], antes40[coluna]);
    }
    QVERIFY(j.recibos.isEmpty());
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::excluirBaixaDevolveSaldoEVencimento_data()
{
    QTest::addColumn<bool>("comColuna");
    QTest::addColumn<QString>("primeira");   // a partial payment before the settlement ("" none)
    QTest::addColumn<QString>("baixa");      // the settlement: a partial payment, or "total"
    QTest::addColumn<double>("saldoDevolvido");
    QTest::addColumn<int>("vencimentoDevolvido"); // 0 the title's own, 1 the first payment's date

    // 12.192,91 due in a month. A partial payment moves the due date to its
    // own date and keeps the one before; the undo of the settlement brings
    // back the balance and the due date the title had just before it.
    QTest::newRow("parcial que liquida") << true << "" << "12192,91" << 12192.91 << 0;
    QTest::newRow("baixa total") << true << "" << "total" << 12192.91 << 0;
    // 4.000,00 paid in part first: the undo brings back the 8.192,91 the
    // settlement took (the 4.000,00 stay paid), due on that first payment's
    // date, as the title stood when it was settled.
    QTest::newRow("parcial, depois baixa total do resto") << true << "4000,00" << "total" << 8192.91 << 1;
    QTest::newRow("duas parciais, a segunda liquida") << true << "4000,00" << "8192,91" << 8192.91 << 1;
    // A database without the balance's column (a user who may not bring it
    // up to date) settles and undoes as before: the whole face value comes
    // back; the due date as in any database.
    QTest::newRow("banco sem a coluna, parcial que liquida") << false << "" << "12192,91" << 12192.91 << 0;
    QTest::newRow("banco sem a coluna, baixa total do resto") << false << "4000,00" << "total" << 12192.91 << 1;
}

void TestBaixaTitulos::excluirBaixaDevolveSaldoEVencimento()
{
    QFETCH(bool, comColuna);
    QFETCH(QString, primeira);
    QFETCH(QString, baixa);
    QFETCH(double, saldoDevolvido);
    QFETCH(int, vencimentoDevolvido);

    Carteira c;
    // With the column dropped, the settlement has nowhere to record the balance it took.
    if (!comColuna)
        c.db.exec("ALTER TABLE MOVIMENTO_GERAL DROP SALDO_BAIXADO");
    // The first partial payment is dated -12 and the settlement -7. The title is due at +34.
    const QDate vencimento = hoje(34), dataPrimeira = hoje(-12), dataBaixa = hoje(-7);
    c.titulo(10, vencimento, 12192.91);
    ScriptedDialogs dialogs;
    Janela j;
    digita(j.w._EdtNosso_Numero, "10");
    j.tipo(T_frmBaixaTitulos::BaixaParcialTipo);
    double saldo = 12192.91;
    if (!primeira.isEmpty()) {
        // This payment takes 4000 of 12192.91, leaving 8192.91, and moves the due date to -12.
        digitaData(j.w.DateEdit3, dataPrimeira);
        dialogs.expectInput("Valor - Sep. decimal (,)", primeira);
        clica(j.w.SpeedButton2);
        saldo = 8192.91;
        QCOMPARE(c.linha(10)["SALDO"].toDouble(), saldo);
        QCOMPARE(dataDe(c.linha(10)["DATA_VENCIMENTO"]), dataPrimeira);
        if (comColuna)
            QVERIFY(c.linha(10)["SALDO_BAIXADO"].isNull()); // still open
    }

    digitaData(j.w.DateEdit3, dataBaixa);
    if (baixa == "total") {
        // A total settlement needs the kind changed and the title marked. A partial one only needs
        // the value box answered.
        j.tipo(T_frmBaixaTitulos::BaixaTotalTipo);
        j.marcaTitulo(10);
    } else {
        dialogs.expectInput("Valor - Sep. decimal (,)", baixa);
    }
    clica(j.w.SpeedButton2);
    QVariantMap l = c.linha(10);
    QCOMPARE(l["STATUS"].toString(), QString("L"));
    QCOMPARE(l["SALDO"].toDouble(), 0.0);
    QCOMPARE(dataDe(l["DATA_PAGAMENTO"]), dataBaixa);
    // The receipt is for the balance taken by the settlement: 12192.91, or 8192.91 after the first
    // payment.
    QCOMPARE(j.recibos.last().valor, saldo);
    if (comColuna)
        QCOMPARE(l["SALDO_BAIXADO"].toDouble(), saldo);
    else
        QVERIFY(!l.contains("SALDO_BAIXADO"));
    const QVariantMap baixado = l;

    dialogs.expectInput("Nosso No.", QString("10"));
    clica(j.w.SpeedButton4);
    l = c.linha(10);
    QCOMPARE(l["SALDO"].toDouble(), saldoDevolvido);
    QCOMPARE(l["STATUS"].toString(), QString("A"));
    QVERIFY(l["DATA_PAGAMENTO"].isNull());
    if (comColuna)
        QVERIFY(l["SALDO_BAIXADO"].isNull()); // open again: nothing to bring back
    // Index 0 means the title's own +34; 1 means the -12 that the first payment left.
    const QDate devolvido = vencimentoDevolvido == 0 ? vencimento : dataPrimeira;
    QCOMPARE(dataDe(l["DATA_VENCIMENTO"]), devolvido);
    QVERIFY(l["VENCIMENTO_ANTERIOR"].isNull());
    for (const char *coluna : {"VENCIMENTO_ORIGINAL", "VALOR_TITULO"})
        QCOMPARE(l[coluna], baixado[coluna]);

    // Due in a month again, it owes no late interest.
    if (devolvido > hoje()) {
        int mostradas = 0;
        platform::ScopedShownHook hook([&](QWidget *) { ++mostradas; });
        j.tipo(T_frmBaixaTitulos::PagamentoJurosTipo);
        dialogs.expect(mtInformation, T_frmJurosMora::MensagemNaoVencido());
        clica(j.w.SpeedButton2);
        QCOMPARE(mostradas, 0);
    }

    // Settled again, it keeps the balance taken this time.
    j.tipo(T_frmBaixaTitulos::BaixaTotalTipo);
    // The nosso número edit still holds 10, so the search lists only this title.
    clica(j.w.SpeedButton1);
    j.marcaTitulo(10);
    clica(j.w.SpeedButton2);
    QCOMPARE(j.recibos.last().valor, saldoDevolvido);
    if (comColuna)
        QCOMPARE(c.linha(10)["SALDO_BAIXADO"].toDouble(), saldoDevolvido);
    // The total settlement leaves the restored due date as it is.
    QCOMPARE(dataDe(c.linha(10)["DATA_VENCIMENTO"]), devolvido);
    QVERIFY(!EmTransacao());
    VERIFY_DIALOGS(dialogs);
}

// Two windows whose lists were loaded before either wrote: the title is
// settled once, and the second settlement is refused whole.
// A title whose balance was never stored (SALDO null, as older title
// editing left it) gets its face value back when its settlement is undone.
void TestBaixaTitulos::excluirBaixaDeTituloSemSaldo()
{
    Carteira c;
    c.titulo(11, hoje(10), 1000);
    // SALDO is null, so the settlement finds no stored balance.
    c.db.exec("UPDATE MOVIMENTO_GERAL SET SALDO = NULL WHERE NOSSO_NUMERO = 11");
    ScriptedDialogs dialogs;
    Janela j;
    j.tipo(T_frmBaixaTitulos::BaixaTotalTipo);
    digita(j.w._EdtNosso_Numero, "11");
    clica(j.w.SpeedButton1);
    j.marcaTitulo(11);
    clica(j.w.SpeedButton2);
    QCOMPARE(c.linha(11)["STATUS"].toString(), QString("L"));
    // With no balance to record, SALDO_BAIXADO stays null and the undo falls back to VALOR_TITULO.
    QVERIFY(c.linha(11)["SALDO_BAIXADO"].isNull());

    dialogs.expectInput("Nosso No.", QString("11"));
    clica(j.w.SpeedButton4);
    QCOMPARE(c.linha(11)["SALDO"].toDouble(), 1000.0);
    QCOMPARE(c.linha(11)["STATUS"].toString(), QString("A"));
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::duasJanelasBaixamOMesmoTitulo()
{
    Carteira c;
    c.titulo(601, hoje(10), 1000);
    c.titulo(602, hoje(12), 500);
    ScriptedDialogs dialogs;
    Janela a, b;
    // Both windows search and mark 601 before either writes, so both lists show it open.
    for (Janela *j : {&a, &b}) {
        clica(j->w.SpeedButton1);
        j->marcaTitulo(601);
    }
    // Window b also marks 602 and uses another date, so its refusal can be shown to write neither
    // title.
    b.marcaTitulo(602);
    digitaData(b.w.DateEdit3, hoje(-2));

    clica(a.w.SpeedButton2);
    QCOMPARE(a.recibos.size(), 1);
    const QVariantMap baixado = c.linha(601), antes602 = c.linha(602);
    QCOMPARE(baixado["STATUS"].toString(), QString("L"));

    // The message names 601, which window a settled first.
    dialogs.expect(mtError, movements::MensagemTituloBaixado(nome(601)));
    clica(b.w.SpeedButton2);
    QCOMPARE(c.linha(601), baixado);
    QCOMPARE(c.linha(602), antes602); // nothing of the refused settlement
    QVERIFY(b.recibos.isEmpty());
    QVERIFY(!EmTransacao());
    // The refused window's list stays as loaded.
    QCOMPARE(b.listados(), (QList<int>{601, 602}));
    VERIFY_DIALOGS(dialogs);
}

// Partial payments from lists that still show the first balance: each one
// comes off the balance as it stands, none is lost.
void TestBaixaTitulos::pagamentosParciaisDeListasVelhas()
{
    Carteira c;
    const QDate vencimento = hoje(10);
    c.titulo(700, vencimento, 100);
    ScriptedDialogs dialogs;
    Janela a, b, d;
    // All three windows list title 700 with the 100 balance before any payment.
    for (Janela *j : {&a, &b, &d}) {
        digita(j->w._EdtNosso_Numero, "700");
        j->tipo(T_frmBaixaTitulos::BaixaParcialTipo);
    }
    // Window b pays dated tomorrow. The others keep today, the edit's default.
    digitaData(b.w.DateEdit3, hoje(1));

    dialogs.expectInput("Valor - Sep. decimal (,)", QString("30"));
    clica(a.w.SpeedButton2);
    // 100 - 30 = 70, and the due date moves to today.
    QCOMPARE(c.linha(700)["SALDO"].toDouble(), 70.0);

    dialogs.expectInput("Valor - Sep. decimal (,)", QString("50"));
    clica(b.w.SpeedButton2);
    QVariantMap l = c.linha(700);
    // The 50 comes off the 70 that is stored, not off the 100 that b's list showed: 70 - 50 = 20.
    QCOMPARE(l["SALDO"].toDouble(), 20.0);
    QCOMPARE(l["STATUS"].toString(), QString("A"));
    QCOMPARE(dataDe(l["DATA_VENCIMENTO"]), hoje(1));
    // The due date the first payment left, not the one the list showed.
    QCOMPARE(dataDe(l["VENCIMENTO_ANTERIOR"]), hoje());
    QCOMPARE(b.recibos.size(), 1);
    QCOMPARE(b.recibos[0].valor, 50.0);
    // Window b's list is reloaded after its payment and shows the 20 left.
    QCOMPARE(b.w.CDS->FieldByName("SALDO")->AsFloat(), 20.0);

    // More than what is left now is refused, though the list shows 100.
    const QVariantMap antes = c.linha(700);
    dialogs.expectInput("Valor - Sep. decimal (,)", QString("30"));
    // Window d still shows 100. Its 30 is more than the 20 stored, so it is refused with a message
    // quoting 20.
    dialogs.expect(mtError, movements::MensagemSaldoInsuficiente(nome(700), 20));
    clica(d.w.SpeedButton2);
    QCOMPARE(c.linha(700), antes);
    QVERIFY(d.recibos.isEmpty());

    // What is left settles it.
    dialogs.expectInput("Valor - Sep. decimal (,)", QString("20"));
    clica(d.w.SpeedButton2);
    l = c.linha(700);
    QCOMPARE(l["SALDO"].toDouble(), 0.0);
    QCOMPARE(l["STATUS"].toString(), QString("L"));
    // The payment date is window d's date edit, which is today.
    QCOMPARE(dataDe(l["DATA_PAGAMENTO"]), hoje());
    QCOMPARE(d.recibos.size(), 1);
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::tituloMovidoPorOutraEstacao_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("alteracao"); // what the other desk does to title 800
    QTest::addColumn<QString>("mensagem");

    // "baixa" settles the title; "parcial" and "prorroga" change only its balance or its due date;
    // "exclui" deletes it. The expected messages follow from this: settled, altered, or deleted.
    const QString baixa = "UPDATE MOVIMENTO_GERAL SET STATUS = 'L', SALDO = 0, DATA_PAGAMENTO = CURRENT_DATE "
                          "WHERE NOSSO_NUMERO = 800";
    const QString parcial = "UPDATE MOVIMENTO_GERAL SET SALDO = 600 WHERE NOSSO_NUMERO = 800";
    const QString prorroga = "UPDATE MOVIMENTO_GERAL SET DATA_VENCIMENTO = DATA_VENCIMENTO + 30 "
                             "WHERE NOSSO_NUMERO = 800";
    const QString exclui = "DELETE FROM MOVIMENTO_GERAL WHERE NOSSO_NUMERO = 800";
    const QString baixado = movements::MensagemTituloBaixado(nome(800));
    const QString alterado = movements::MensagemTituloAlterado(nome(800));
    const QString excluido = movements::MensagemTituloExcluido(nome(800));
    const int total = T_frmBaixaTitulos::BaixaTotalTipo, parcialTipo = T_frmBaixaTitulos::BaixaParcialTipo,
              prorrogacao = T_frmBaixaTitulos::ProrrogacaoTipo, juros = T_frmBaixaTitulos::PagamentoJurosTipo;
    QTest::newRow("baixa total de titulo ja baixado") << total << baixa << baixado;
    QTest::newRow("baixa total de titulo pago em parte") << total << parcial << alterado;
    QTest::newRow("baixa total de titulo prorrogado") << total << prorroga << alterado;
    QTest::newRow("baixa total de titulo excluido") << total << exclui << excluido;
    QTest::newRow("baixa parcial de titulo ja baixado") << parcialTipo << baixa << baixado;
    QTest::newRow("prorrogacao de titulo ja baixado") << prorrogacao << baixa << baixado;
    QTest::newRow("prorrogacao de titulo pago em parte") << prorrogacao << parcial << alterado;
    QTest::newRow("prorrogacao de titulo prorrogado") << prorrogacao << prorroga << alterado;
    QTest::newRow("juros de titulo pago em parte") << juros << parcial << alterado;
    QTest::newRow("juros de titulo prorrogado") << juros << prorroga << alterado;
    QTest::newRow("juros de titulo ja baixado") << juros << baixa << baixado;
}

// The other desk writes title 800 while this window's user is answering
// (the value box, the marks, the confirmation of the extension or the
// interest): the movement is refused whole, named, with no receipt.
void TestBaixaTitulos::tituloMovidoPorOutraEstacao()
{
    QFETCH(int, tipo);
    QFETCH(QString, alteracao);
    QFETCH(QString, mensagem);

    Carteira c;
    // Overdue, so interest can be charged. Title 801 stands by to show that nothing else is
    // written.
    c.titulo(800, hoje(-10), 1000);
    c.titulo(801, hoje(-9), 300);
    // A connection of its own, with its own transactions, for the other desk.
    QSqlDatabase outra = c.db.anotherConnection();
    ScriptedDialogs dialogs;
    Janela j;
    digita(j.w._EdtNosso_Numero, "800");
    j.tipo(tipo);
    if (tipo == T_frmBaixaTitulos::BaixaTotalTipo) {
        // For a total settlement the number is cleared and all titles are searched, so 801 is
        // listed and marked alongside 800.
        digita(j.w._EdtNosso_Numero, "");
        clica(j.w.SpeedButton1);
        j.marcaTitulo(800);
        j.marcaTitulo(801);
    }
    QVERIFY(j.listados().contains(800));

    auto escreveOutra = [&] { outraEstacao(outra, alteracao); };
    platform::ScopedShownHook hook([&](QWidget *janela) {
        // The extension and the interest windows are both taken as T_frmMovimentoTitulo. Only the
        // extension also needs a new date.
        auto *d = qobject_cast<T_frmMovimentoTitulo *>(janela);
        QVERIFY(d);
        if (auto *p = qobject_cast<T_frmProrrogacao *>(d))
            digitaData(p->DateEdit1, hoje(20));
        digita(d->ExCalcEdit1, "3");
        clica(d->SpeedButton1);
    });
    // The other desk writes while the user is answering. For a partial payment that is during the
    // value box; for a total settlement it is between marking and clicking; otherwise it is during
    // the confirmation of the amount.
    if (tipo == T_frmBaixaTitulos::BaixaParcialTipo)
        dialogs.expectInput("Valor - Sep. decimal (,)", QString("400")).during(escreveOutra);
    else if (tipo == T_frmBaixaTitulos::BaixaTotalTipo)
        escreveOutra();
    else
        dialogs.answer(mrYes).during(escreveOutra); // the confirmation of the amount
    dialogs.expect(mtError, mensagem);
    const QVariantMap antes801 = c.linha(801);
    clica(j.w.SpeedButton2);

    // The title as the other desk left it, and nothing else written.
    const QString depois = alteracao.startsWith("DELETE") ? QString() : QString("T-800");
    QCOMPARE(c.linha(800).value("NUM_TITULO").toString(), depois);
    if (!depois.isEmpty()) {
        const QVariantMap l = c.linha(800);
        // These still hold the values Carteira::titulo put in, so this window wrote nothing to
        // 800.
        QCOMPARE(l["DEVOLVIDO"].toString(), QString("S")); // never reset by this window
        QCOMPARE(l["CORRECAO_POR_PRORROGACAO"].toDouble(), 1.5);
        QCOMPARE(l["CORRECAO_JUROSMORA"].toDouble(), 2.5);
    }
    QCOMPARE(c.linha(801), antes801);
    QVERIFY(j.recibos.isEmpty());
    QVERIFY(!EmTransacao());
    VERIFY_DIALOGS(dialogs);
}

// The title editor of this same desk moves a listed title's due date: the
// settlement is refused saying it may have been another window, not only
// another desk.
void TestBaixaTitulos::tituloAlteradoPorOutraJanela()
{
    Carteira c;
    c.titulo(900, hoje(10), 1000);
    c.titulo(901, hoje(11), 500);
    c.db.exec("UPDATE SACADOS SET CGC = '52998224725' WHERE CODIGO = 1");
    ScriptedDialogs dialogs;
    Janela j;
    clica(j.w.SpeedButton1);
    j.marcaTitulo(900);
    j.marcaTitulo(901);

    // A QPointer, so that freeing the editor on close shows as null.
    QPointer<T_frmEditOperacao> editor = new T_frmEditOperacao;
    editor->CodigoCedente = 1;
    editor->NomeCedente = Carteira::cedenteAlfa();
    editor->MostrarCabecalho();
    platform::ShowChildWindow(editor);
    const int coluna = editor->CDS->FieldByName("NUM_TITULO")->Index();
    int linha = 0;
    // This finds the editor's row for title 900 by its NUM_TITULO.
    while (editor->CDS->viewValue(linha, coluna).toString() != "T-900")
        ++linha;
    const QPoint celula = editor->DBGrid1->visualRect(editor->GridModel->index(linha, 0)).center();
    // A click selects the row, then a double click puts the editor into editing.
    QTest::mouseClick(editor->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, celula);
    QTest::mouseDClick(editor->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, celula);
    QVERIFY(editor->EmAlteracao());
    digitaData(editor->DTVencimento, hoje(25));
    clica(editor->_btnAltera);
    clica(editor->_btnFechar);
    // Closing frees the editor by deleteLater. The posted delete is run here so the check can see
    // it gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!editor);
    // The editor has written the new due date before the settlement is tried.
    QCOMPARE(dataDe(c.linha(900)["DATA_VENCIMENTO"]), hoje(25));
    const QVariantMap antes901 = c.linha(901);

    dialogs.expect(mtError, "O título 900 (nº T-900) foi alterado por outra janela ou estação depois da pesquisa.\n"
                            "Nada foi gravado. Pesquise novamente e repita a operação.");
    clica(j.w.SpeedButton2);
    // Title 900 is still open and 901, marked with it, is unchanged.
    QCOMPARE(c.linha(900)["STATUS"].toString(), QString("A"));
    QCOMPARE(c.linha(901), antes901);
    QVERIFY(j.recibos.isEmpty());
    VERIFY_DIALOGS(dialogs);
}

// A transaction of another desk commits title 602 while this window is
// writing 601 and 602 (an autonomous transaction started by a trigger on
// the write of 601 stands for it): the engine's conflict reaches the user
// as our message naming 602, and nothing is written.
void TestBaixaTitulos::conflitoComOutraTransacao()
{
    Carteira c;
    c.titulo(601, hoje(10), 1000);
    c.titulo(602, hoje(12), 500);
    // When this window writes 601, the trigger commits a change to 602 in a separate transaction.
    // The window's own write to 602 then conflicts with it.
    c.db.exec("CREATE TRIGGER OUTRA_ESTACAO FOR MOVIMENTO_GERAL ACTIVE BEFORE UPDATE POSITION 0 AS "
              "BEGIN IF (NEW.NOSSO_NUMERO = 601) THEN IN AUTONOMOUS TRANSACTION DO "
              "UPDATE MOVIMENTO_GERAL SET SALDO = 100 WHERE NOSSO_NUMERO = 602; END");
    ScriptedDialogs dialogs;
    Janela j;
    clica(j.w.SpeedButton1);
    j.marcaTitulo(601);
    j.marcaTitulo(602);
    const QVariantMap antes601 = c.linha(601);

    dialogs.expect(mtError, platform::conflictMessage(nome(602)));
    clica(j.w.SpeedButton2);
    // The user sees the window's message naming the title, not the engine's own text.
    QVERIFY2(!dialogs.last().text.contains("concurrent"), qPrintable(dialogs.last().text));
    QCOMPARE(c.linha(601), antes601);
    // Title 602 holds what the other transaction committed, while 601 was rolled back.
    QCOMPARE(c.linha(602)["SALDO"].toDouble(), 100.0); // the other desk's write
    QCOMPARE(c.linha(602)["STATUS"].toString(), QString("A"));
    QVERIFY(j.recibos.isEmpty());
    QVERIFY(!EmTransacao());
    VERIFY_DIALOGS(dialogs);
}

// The other desk reopens title 40 and takes a payment on it while this
// window asks for the nosso número: the undo reads the title as it is then,
// refuses naming it, and the payment stays.
void TestBaixaTitulos::excluirBaixaDeTituloReabertoPorOutraEstacao()
{
    Carteira c;
    c.titulo(40, hoje(-3), 1500, 1, 0, "L");
    QSqlDatabase outra = c.db.anotherConnection();
    ScriptedDialogs dialogs;
    Janela j;
    // The reopening is committed while the box asking for the number is open, so the undo sees it
    // as open.
    dialogs.expectInput("Nosso No.", QString("40")).during([&] {
        outraEstacao(outra, "UPDATE MOVIMENTO_GERAL SET STATUS = 'A', SALDO = 700 WHERE NOSSO_NUMERO = 40");
    });
    dialogs.expect(mtError, "Título Nosso Número: 40 já está com status Aberto");
    clica(j.w.SpeedButton4);
    // The payment the other desk took, leaving 700, is kept.
    QCOMPARE(c.linha(40)["SALDO"].toDouble(), 700.0);
    QVERIFY(!EmTransacao());
    VERIFY_DIALOGS(dialogs);
}

void TestBaixaTitulos::abertaPelaJanelaPrincipal()
{
    Carteira c;
    QMdiArea area;
    area.resize(1200, 700);
    area.show();
    // Windows opened by the program go into this area from here on. It is reset at the end because
    // the area is destroyed then.
    platform::SetMdiArea(&area);

    T_frmBaixaTitulos *primeira = movements::AbreBaixaTitulos();
    // A second call opens another window instead of reusing the first.
    T_frmBaixaTitulos *segunda = movements::AbreBaixaTitulos();
    QVERIFY(primeira != segunda);
    QCOMPARE(area.subWindowList().size(), 2);
    QCOMPARE(primeira->windowTitle(), QString("Baixa Títulos"));
    // A window opens with today as the settlement date, Baixa Total as the kind and focus on the
    // first period date.
    QCOMPARE(primeira->DateEdit3->Date(), QDate::currentDate());
    QCOMPARE(primeira->ComboBox1->currentText(), QString("Baixa Total"));
    QCOMPARE(primeira->focusWidget(), primeira->DateEdit1);
    QVERIFY(!primeira->systemButtons());

    // Its extension window opens in the same area, and answers this window.
    c.titulo(20, hoje(5), 1000);
    digita(primeira->_EdtNosso_Numero, "20");
    // The index is set directly rather than by keyboard.
    primeira->ComboBox1->setCurrentIndex(T_frmBaixaTitulos::ProrrogacaoTipo);
    QMdiArea *areaDoDialogo = nullptr;
    {
        platform::ScopedShownHook hook([&](QWidget *janela) {
            auto *d = qobject_cast<T_frmProrrogacao *>(janela);
            QVERIFY(d);
            QVERIFY(d->subWindow());
            areaDoDialogo = d->subWindow()->mdiArea();
            // Only the window that opened the extension is disabled; the other settlement window
            // stays usable.
            QVERIFY(!primeira->subWindow()->isEnabled());
            QVERIFY(segunda->subWindow()->isEnabled());
            clica(d->SpeedButton2);
        });
        clica(primeira->SpeedButton2);
    }
    // The extension window was a subwindow of the same MDI area.
    QCOMPARE(areaDoDialogo, &area);
    QVERIFY(primeira->subWindow()->isEnabled());

    // "&Sair" closes and frees it.
    QPointer<T_frmBaixaTitulos> guarda(primeira);
    clica(primeira->SpeedButton3);
    // The posted deferred delete is run, so the freed window shows as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guarda.isNull());
    QCOMPARE(area.subWindowList().size(), 1);
    platform::SetMdiArea(nullptr);
}

void TestBaixaTitulos::reciboAbertoAposBaixa()
{
    Carteira c;
    c.titulo(1, hoje(10), 1000.25);
    c.titulo(2, hoje(12), 234.32, 2);
    ScriptedDialogs dialogs;
    // ReciboHook is left unset here, so the settlement opens the real receipt window.
    T_frmBaixaTitulos w; // the receipt window itself, not a test hook
    w.show();
    QApplication::setActiveWindow(&w);
    clica(w.SpeedButton1);
    const int colunaBaixa = w.GridModel->columnOfField("BAIXA");
    // Rows 0 and 1 are titles 1 and 2, due at +10 and +12.
    clicaCelula(w.DBGrid1, 0, colunaBaixa);
    clicaCelula(w.DBGrid1, 1, colunaBaixa);

    QPointer<TfrmRecibo> recibo;
    int mostrados = 0;
    {
        platform::ScopedShownHook hook([&](QWidget *janela) {
            ++mostrados;
            recibo = qobject_cast<TfrmRecibo *>(janela);
            QVERIFY(recibo);
            QVERIFY(recibo->IsModal());
            QCOMPARE(recibo->Edit1->text(), Carteira::cedenteAlfa());
            // 1000.25 + 234.32 = 1234.57. The payer is the assignor of title 1, the first one
            // settled.
            QCOMPARE(recibo->edit2->Value(), 1234.57);
            QCOMPARE(recibo->Edit7->text(), QString("1.234,57"));
            QCOMPARE(recibo->Label12->text(), reports::ValorPorExtenso(1234.57));
            QCOMPARE(recibo->Edit10->text(), QString());
            QCOMPARE(recibo->Label6->text(), QString());
            QCOMPARE(recibo->Memo1->toPlainText(), QString());
            clica(recibo->Botao_Fechar);
        });
        clica(w.SpeedButton2);
    }
    QCOMPARE(mostrados, 1);
    // The receipt window is freed once it is closed.
    QVERIFY(recibo.isNull()); // freed once closed
    QCOMPARE(c.linha(1)["STATUS"].toString(), QString("L"));
    VERIFY_DIALOGS(dialogs);
}

int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    app.setApplicationName("Factoring");
    TestBaixaTitulos test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_baixa_titulos.moc"
