// The receipt window driven as a user drives it (keys, clicks, the modal
// showing through its openers) and the A4 receipt it previews, read from
// the page model.

#include "testdb.h"

#include "controls/currency_edit.h"
#include "controls/ex_memory_data.h"
#include "core/utils.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/modal.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/recibo.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QtTest>

using platform::PreviewRecorder;
using platform::ReportDocument;
using platform::ReportPage;
using platform::ReportTextItem;

namespace {

// Tests the receipt window TfrmRecibo by driving it with simulated keys, clicks and clipboard
// pastes, and by reading the A4 receipt it previews. Janela shows and activates one window and
// captures exactly one preview per print through PreviewRecorder. Windows opened modally through
// AbreRecibo, AbreReciboMenu or ShowModal are checked inside a ScopedShownHook callback that runs
// once the window is shown, and each callback ends by clicking Fechar. init clears any shown hook
// before each test. Cases cover defaults, focus order, amounts in words, the two identical copies,
// the date line, the page split and PDF export.
const QString kExtenso1234 =
    QStringLiteral("um mil, duzentos e trinta e quatro reais e cinquenta e sete centavos");

// The window, shown and active, as the user sees it.
struct Janela {
    // A failing QVERIFY here records the failure and returns from the constructor early.
    Janela()
    {
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    TfrmRecibo w;

    // Prints and returns the previewed document.
    ReportDocument imprime()
    {
        // The recorder captures previews only while it lives, so it must exist before the click.
        PreviewRecorder previews;
        QTest::mouseClick(w.Botao_Imprimir, Qt::LeftButton);
        // qFatal rather than QVERIFY, because QVERIFY's bare return cannot be used in a function
        // that returns a value.
        if (previews.count() != 1)
            qFatal("expected one preview, got %d", previews.count());
        return previews.last();
    }
};

QString nomeDoFoco()
{
    QWidget *foco = QApplication::focusWidget();
    // An editable combo box focuses its line edit.
    if (foco && qobject_cast<QComboBox *>(foco->parentWidget()))
        foco = foco->parentWidget();
    // Returns an empty name when nothing has focus.
    return foco ? foco->objectName() : QString();
}

// The texts of the elements of one copy, relative to the copy's title.
QMap<QString, QString> textosDaVia(const ReportPage &page, const ReportTextItem &titulo, qreal alturaDaVia)
{
    // Keys combine the item name with its offset below the copy's title and its left edge, both in
    // tenths rounded by qRound. An item 12,34 below the title at left 20 becomes
    // "QRLabel7@123,200", so two copies compare equal only when the same texts sit at the same
    // places.
    QMap<QString, QString> textos;
    for (const ReportTextItem &item : page.texts) {
        const qreal dy = item.rect.top() - titulo.rect.top();
        // Only items from the title down to just before the next copy's title belong to this copy.
        if (dy >= 0 && dy < alturaDaVia)
            textos.insert(item.name + QStringLiteral("@") + QString::number(qRound(dy * 10)) + u','
                              + QString::number(qRound(item.rect.left() * 10)),
                          item.text());
    }
    return textos;
}

} // namespace

class TestRecibo : public QObject {
    Q_OBJECT
private slots:
    void init();
    void abertura();
    void ordemDeTabulacaoEEnter();
    void enterNoMemoAbreLinha();
    void valor_data();
    void valor();
    void valorDigitado();
    void valorColado_data();
    void valorColado();
    void duasViasIguais();
    void linhaDaData();
    void corteForaDaPagina2();
    void abertoPeloMenu();
    void referenciaQuebradaNaCaixa();
    void pdf();
};

void TestRecibo::init()
{
    // Clears any hook so a hook left from a previous test cannot see this test's windows.
    platform::SetShownHook(nullptr);
}

void TestRecibo::abertura()
{
    TfrmRecibo w;
    const QDate hoje = QDate::currentDate();
    QCOMPARE(w.windowTitle(), QString("Emissão de Recibos"));
    QCOMPARE(w.edrPgto->text(), QString("Recebemos de:"));
    QCOMPARE(w.Label6->text(), QString("Referente ao"));
    QCOMPARE(w.Memo1->toPlainText().split('\n'), TfrmRecibo::ReferenciaPadrao());
    QCOMPARE(w.Memo1->toPlainText().split('\n').first(),
             QString("valor correspondente ao líquido da operação de Factoring realizada com a referida"));
    QCOMPARE(w.Label7->text(),
             QString("Razão pelo qual firmamos o presente Recibo em duas Vias de igual teor e forma."));
    QCOMPARE(w.Edit4->text(), TfrmRecibo::CidadePadrao());
    QCOMPARE(w.Edit5->text(), hoje.toString("dd"));
    QCOMPARE(w.Edit6->text(), hoje.toString("yyyy"));
    QCOMPARE(w.ComboBox1->currentText(), FormatDateTime("mmmm", hoje));
    QCOMPARE(w.ComboBox1->count(), 12);
    QCOMPARE(w.ComboBox1->itemText(2), QString("Março"));
    QCOMPARE(w.ComboBox1->itemText(4), QString("Maio "));
    QCOMPARE(w.edit2->DisplayFormat(), QString(" ,0.00;- ,0.00"));
    QCOMPARE(w.Botao_Imprimir->text(), QString("&Imprimir"));
    QCOMPARE(w.Botao_Fechar->text(), QString("&Fechar"));

    // Hidden controls: the unused edit and the two-copies box (always on).
    w.show();
    QVERIFY(!w.Edit7->isEnabled());
    QVERIFY(w.Edit11->isHidden() && !w.Edit11->isEnabled() && w.Edit11->text().isEmpty());
    QVERIFY(w.cb2Vias->isHidden() && !w.cb2Vias->isEnabled() && w.cb2Vias->isChecked());
    // The coupon is not offered: neither its button nor its accelerator.
    QVERIFY(w.btnCupom->isHidden() && !w.btnCupom->isEnabled());
    QCOMPARE(w.btnCupom->text(), QString("&Cupom"));
    QStringList abertas;
    {
        // Records any window shown while in scope and closes it at once; the coupon accelerator
        // and a click on its hidden button must open none.
        platform::ScopedShownHook hook([&abertas](QWidget *janela) {
            abertas << janela->objectName();
            janela->close();
        });
        QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier);
        QTest::mouseClick(w.btnCupom, Qt::LeftButton);
    }
    QCOMPARE(abertas, QStringList());
    QCOMPARE(w.cb2Vias->text(), QString("Impressão 2 vias"));
}

void TestRecibo::ordemDeTabulacaoEEnter()
{
    Janela j;
    QCOMPARE(nomeDoFoco(), QString("edit2"));
    const QStringList ordem{"edit2", "Edit1", "Memo1", "Edit4", "Edit5", "ComboBox1", "Edit6", "Edit10",
                            "Botao_Imprimir", "Botao_Fechar"};
    for (int i = 1; i < ordem.size(); ++i) {
        // Each key goes to whichever widget holds focus at that moment, since focus moves on every
        // Tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(nomeDoFoco(), ordem.at(i));
    }

    // Enter moves on like Tab in every edit and in the month; the last edit
    // hands the focus to "&Imprimir" without printing or closing.
    PreviewRecorder previews;
    j.w.edit2->setFocus();
    // Enter in Memo1 opens a line instead of moving on, so the walk restarts from Edit4.
    for (const char *nome : {"Edit1", "Memo1"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(nomeDoFoco(), QString(nome));
    }
    j.w.Edit4->setFocus();
    for (const char *nome : {"Edit5", "ComboBox1", "Edit6", "Edit10", "Botao_Imprimir"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(nomeDoFoco(), QString(nome));
    }
    QCOMPARE(previews.count(), 0);
    QVERIFY(j.w.isVisible());
    QCOMPARE(j.w.ComboBox1->count(), 12); // Enter adds nothing to the month list
}

void TestRecibo::enterNoMemoAbreLinha()
{
    Janela j;
    j.w.Memo1->clear();
    j.w.Memo1->setFocus();
    QTest::keyClicks(j.w.Memo1, "primeira");
    QTest::keyClick(j.w.Memo1, Qt::Key_Return);
    QTest::keyClicks(j.w.Memo1, "segunda");
    QCOMPARE(nomeDoFoco(), QString("Memo1"));
    QCOMPARE(j.w.Memo1->toPlainText(), QString("primeira\nsegunda"));

    // Each line goes to the receipt ended by CR LF.
    j.w.FillRecibo();
    // The last line also ends with CR LF.
    QCOMPARE(j.w.Recibo->FieldByName("Ref01")->AsString(), QString("primeira\r\nsegunda\r\n"));
}

void TestRecibo::valor_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("figura");
    QTest::addColumn<QString>("extenso");
    QTest::addColumn<QString>("linhaImpressa");

    QTest::newRow("centavos arredondados") << 1234.5678 << "1.234,57" << kExtenso1234
                                           << "(1.234,57) " + kExtenso1234;
    // Zero and negative amounts have no words; the printed line then holds only the figure in
    // parentheses, with no trailing space.
    QTest::newRow("zero") << 0.0 << "0,00" << "" << "(0,00)";
    QTest::newRow("negativo: so a figura") << -1234.5 << "-1.234,50" << "" << "(-1.234,50)";
    QTest::newRow("milhao") << 1000000.5 << "1.000.000,50" << "um milhão de reais e cinquenta centavos"
                            << "(1.000.000,50) um milhão de reais e cinquenta centavos";
}

void TestRecibo::valor()
{
    QFETCH(double, valor);
    QFETCH(QString, figura);
    QFETCH(QString, extenso);
    QFETCH(QString, linhaImpressa);

    // An amount set by the opener shows in figures and in words as soon as
    // the window is shown, before the user touches the amount.
    bool mostrado = false;
    ReportDocument documento;
    // Runs while AbreRecibo shows the window; the preview is captured inside, and Fechar lets
    // AbreRecibo return.
    platform::ScopedShownHook hook([&](QWidget *janela) {
        auto *w = qobject_cast<TfrmRecibo *>(janela);
        QVERIFY(w);
        mostrado = true;
        QCOMPARE(w->Edit7->text(), figura);
        QCOMPARE(w->Label12->text(), extenso);
        QCOMPARE(w->Edit1->text(), QString("ALFA COMERCIO LTDA"));
        PreviewRecorder previews;
        QTest::mouseClick(w->Botao_Imprimir, Qt::LeftButton);
        QCOMPARE(previews.count(), 1);
        documento = previews.last();
        QTest::mouseClick(w->Botao_Fechar, Qt::LeftButton);
    });
    reports::AbreRecibo("ALFA COMERCIO LTDA", valor);
    QVERIFY(mostrado);

    // textOf returns one text per copy, hence two equal entries.
    QCOMPARE(documento.textOf("QRLabel7"), QStringList(2, figura));
    QCOMPARE(documento.textOf("QRLabel9"), QStringList(2, linhaImpressa));
}

void TestRecibo::valorDigitado()
{
    Janela j;
    j.w.edit2->setFocus();
    QTest::keyClicks(j.w.edit2, "21,3");
    // Typing alone does not update the figure; it is filled when focus leaves the amount.
    QCOMPARE(j.w.Edit7->text(), QString("0,00")); // filled on leaving
    QTest::keyClick(j.w.edit2, Qt::Key_Tab);
    QCOMPARE(j.w.Edit7->text(), QString("21,30"));
    QCOMPARE(j.w.Label12->text(), QString("vinte e um reais e trinta centavos"));
}

void TestRecibo::valorColado_data()
{
    QTest::addColumn<QString>("colado");
    QTest::addColumn<QString>("texto");   // the edit's text after the paste
    QTest::addColumn<QString>("figura");
    QTest::addColumn<QString>("extenso");

    // More decimals than typing allows are rounded to cents, as the figure
    // shows them, and the words name those cents.
    QTest::newRow("quatro casas") << "1.234,5678" << "1234,57" << "1.234,57" << kExtenso1234;
    QTest::newRow("arredonda para o real") << "1,999" << "2" << "2,00" << "dois reais";
    QTest::newRow("meio centavo") << "0,005" << "0,01" << "0,01" << "um centavo";
    QTest::newRow("centavos, como colado") << "12,5" << "12,5" << "12,50" << "doze reais e cinquenta centavos";
}

void TestRecibo::valorColado()
{
    QFETCH(QString, colado);
    QFETCH(QString, texto);
    QFETCH(QString, figura);
    QFETCH(QString, extenso);

    Janela j;
    QCOMPARE(nomeDoFoco(), QString("edit2"));
    // Selecting all makes the paste replace the current amount.
    j.w.edit2->selectAll();
    QApplication::clipboard()->setText(colado);
    QTest::keySequence(j.w.edit2, QKeySequence::Paste);
    QCOMPARE(j.w.edit2->Text(), texto);
    // Enter commits the pasted amount and moves focus on to Edit1.
    QTest::keyClick(j.w.edit2, Qt::Key_Return);
    QCOMPARE(nomeDoFoco(), QString("Edit1"));
    QCOMPARE(j.w.Edit7->text(), figura);
    QCOMPARE(j.w.Label12->text(), extenso);

    const ReportDocument doc = j.imprime();
    QCOMPARE(doc.textOf("QRLabel7"), QStringList(2, figura));
    QCOMPARE(doc.textOf("QRLabel9"), QStringList(2, "(" + figura + ") " + extenso));
    // Positioned on the first row so Valor is read from a known record.
    j.w.Recibo->First();
    QCOMPARE(FormatFloat(",0.00", j.w.Recibo->FieldByName("Valor")->AsFloat()), figura);
    // Wherever an amount is put into words, the words name the figure's cents.
    QCOMPARE(reports::ValorPorExtenso(StrToFloat(colado.remove('.'))), extenso);
}

void TestRecibo::duasViasIguais()
{
    Janela j;
    // The last argument is the company name printed at the foot of each copy.
    reports::PreparaRecibo(&j.w, "BETA INDUSTRIA S/A", 1234.5678, "FOMENTO LTDA");
    j.w.Memo1->setPlainText("desconto do aditivo 12\nconforme bordero");
    j.w.Label6->setText("Referente ao");

    // A first print leaves nothing behind for the next one.
    j.imprime();
    const ReportDocument doc = j.imprime();

    // Two equal rows in the data set.
    QCOMPARE(j.w.Recibo->RecordCount(), 2);
    j.w.Recibo->First();
    for (int via = 0; via < 2; ++via, j.w.Recibo->Next()) {
        QCOMPARE(j.w.Recibo->FieldByName("Recibo")->AsInteger(), 1);
        QCOMPARE(j.w.Recibo->FieldByName("Valor")->AsFloat(), 1234.57);
        QCOMPARE(j.w.Recibo->FieldByName("Favorecido")->AsString(), QString("BETA INDUSTRIA S/A"));
        QCOMPARE(j.w.Recibo->FieldByName("Ref01")->AsString(),
                 QString("desconto do aditivo 12\r\nconforme bordero\r\n"));
        QCOMPARE(j.w.Recibo->FieldByName("Ref02")->AsString(), j.w.Label7->text());
        QCOMPARE(j.w.Recibo->FieldByName("Ref03")->AsString(), QString("Referente ao"));
    }

    // One A4 page with two identical copies, each with its cut line.
    QCOMPARE(doc.pageCount(), 1);
    const ReportPage &page = doc.pages.first();
    QCOMPARE(page.size, QSizeF(210, 297));
    const QList<ReportTextItem> titulos = page.textsNamed("qrRecibo");
    QCOMPARE(titulos.size(), 2);
    QCOMPARE(titulos.at(0).text(), QString("R E C I B O"));
    const qreal altura = titulos.at(1).rect.top() - titulos.at(0).rect.top();
    // Half of the 297-high page is 148,5, so a spacing below 148 means both copies fit on the
    // page.
    QVERIFY2(altura > 100 && altura < 148, qPrintable(QString::number(altura)));
    const auto primeira = textosDaVia(page, titulos.at(0), altura);
    QCOMPARE(textosDaVia(page, titulos.at(1), altura), primeira);

    const QStringList esperado{"R E C I B O",
                               "R$",
                               "1.234,57",
                               "Recebemos de ",
                               "BETA INDUSTRIA S/A",
                               "a importância de",
                               "R$",
                               "(1.234,57) " + kExtenso1234,
                               "Referente ao",
                               "desconto do aditivo 12\nconforme bordero",
                               j.w.Label7->text(),
                               j.w.LinhaData(),
                               "FOMENTO LTDA"};
    // allText lists the first copy's texts, then the second's, in the same order.
    QCOMPARE(page.allText().mid(0, esperado.size()), esperado);
    QCOMPARE(page.allText().mid(esperado.size()), esperado);
    int cortes = 0;
    for (const auto &linha : page.lines)
        cortes += linha.name == "QRShape1" && linha.style == Qt::DotLine;
    QCOMPARE(cortes, 2);
}

void TestRecibo::linhaDaData()
{
    Janela j;
    const QDate hoje = QDate::currentDate();
    QCOMPARE(j.w.LinhaData(), TfrmRecibo::CidadePadrao() + ", " + hoje.toString("dd") + " de "
                                  + FormatDateTime("mmmm", hoje) + " de " + hoje.toString("yyyy"));

    j.w.Edit4->setText("Curitiba");
    j.w.Edit5->setText("05");
    // Index 2 is "Março", as abertura checks.
    j.w.ComboBox1->setCurrentIndex(2);
    j.w.Edit6->setText("2025");
    QCOMPARE(j.w.LinhaData(), QString("Curitiba, 05 de Março de 2025"));
    QCOMPARE(j.imprime().textOf("QRLabel13"), QStringList(2, "Curitiba, 05 de Março de 2025"));

    // A month typed into the combo prints as typed.
    j.w.ComboBox1->setEditText("marco");
    QCOMPARE(j.w.LinhaData(), QString("Curitiba, 05 de marco de 2025"));
}

void TestRecibo::corteForaDaPagina2()
{
    Janela j;
    reports::PreparaRecibo(&j.w, "ALFA", 10, "FOMENTO");
    QStringList linhas;
    // Forty lines make the reference tall enough to push the second copy onto a new page.
    for (int i = 1; i <= 40; ++i)
        linhas << QStringLiteral("linha %1 da referência").arg(i);
    j.w.Memo1->setPlainText(linhas.join('\n'));

    const ReportDocument doc = j.imprime();
    QCOMPARE(doc.pageCount(), 2);
    // The second copy goes whole to page 2, where no cut line prints.
    QCOMPARE(doc.pages.at(0).textsNamed("qrRecibo").size(), 1);
    QCOMPARE(doc.pages.at(1).textsNamed("qrRecibo").size(), 1);
    QCOMPARE(doc.pages.at(1).textsNamed("QRLabel14").size(), 1);
    QVERIFY(doc.pages.at(0).hasLine("QRShape1"));
    QVERIFY(!doc.pages.at(1).hasLine("QRShape1"));
    QVERIFY(doc.pages.at(1).hasLine("QRShape2")); // the signature line does print
}

void TestRecibo::abertoPeloMenu()
{
    // A database of its own: the opener reads the company name from EMPRESA.
    TestDb db;
    DefineConexao(db.connection());
    db.exec("UPDATE EMPRESA SET RAZAO_SOCIAL = 'FOMENTO MERCANTIL TESTE LTDA'");

    // QPointer becomes null when the window is deleted, which shows the window is freed after
    // closing.
    QPointer<TfrmRecibo> aberto;
    platform::ScopedShownHook hook([&](QWidget *janela) {
        aberto = qobject_cast<TfrmRecibo *>(janela);
        QVERIFY(aberto);
        QVERIFY(aberto->IsModal());
        QCOMPARE(aberto->Edit1->text(), QString("FOMENTO MERCANTIL TESTE LTDA"));
        QCOMPARE(aberto->edit2->Value(), 0.0);
        QCOMPARE(aberto->Edit7->text(), QString("0,00"));
        QCOMPARE(aberto->Label12->text(), QString());
        QCOMPARE(aberto->Edit10->text(), QString());
        QCOMPARE(aberto->Label6->text(), QString());
        QCOMPARE(aberto->Memo1->toPlainText(), QString());
        QTest::mouseClick(aberto->Botao_Fechar, Qt::LeftButton);
    });
    reports::AbreReciboMenu();
    // Freed once closed.
    QVERIFY(aberto.isNull());
    // The connection is cleared before db leaves scope and is destroyed.
    DefineConexao(QSqlDatabase());
}

// Shown as the purchase documents show it (the reference kept), the
// reference wraps inside its box: nothing runs past the right edge, and
// the receipt still prints the memo's own four lines.
void TestRecibo::referenciaQuebradaNaCaixa()
{
    // unique_ptr frees the window once the test ends.
    auto recibo = std::make_unique<TfrmRecibo>();
    recibo->Edit1->setText("EMPRESA DE FOMENTO MERCANTIL");
    recibo->edit2->SetValue(3328.14);
    recibo->Label6->clear();
    bool visto = false;
    platform::ScopedShownHook hook([&](QWidget *janela) {
        auto *r = qobject_cast<TfrmRecibo *>(janela);
        QVERIFY(r);
        visto = true;
        QPlainTextEdit *memo = r->Memo1;
        // A horizontal maximum of 0 means no line is wider than the viewport.
        QCOMPARE(memo->horizontalScrollBar()->maximum(), 0);
        // Each of the four lines fits the box, wrapped where it must.
        const int largura = memo->viewport()->width();
        QTextBlock bloco = memo->document()->firstBlock();
        int blocos = 0;
        // Each text block is one logical line of the memo, however many visual lines it wraps
        // into.
        for (; bloco.isValid(); bloco = bloco.next(), ++blocos) {
            const QTextLayout *layout = bloco.layout();
            for (int i = 0; i < layout->lineCount(); ++i)
                QVERIFY2(layout->lineAt(i).naturalTextWidth() <= largura, qPrintable(bloco.text()));
        }
        QCOMPARE(blocos, 4);
        // A box narrower than the longest line wraps it.
        r->resize(420, r->height());
        // Lets the resize reach the layout before the wrap is checked.
        QCoreApplication::processEvents();
        QCOMPARE(memo->horizontalScrollBar()->maximum(), 0);
        QVERIFY(memo->document()->firstBlock().layout()->lineCount() > 1);
        // The stored reference joins the four logical lines with CR LF; visual wraps add no
        // breaks.
        r->FillRecibo();
        QCOMPARE(r->Recibo->FieldByName("Ref01")->AsString(),
                 TfrmRecibo::ReferenciaPadrao().join("\r\n") + "\r\n");
        QTest::mouseClick(r->Botao_Fechar, Qt::LeftButton);
    });
    recibo->ShowModal();
    QVERIFY(visto);
}

void TestRecibo::pdf()
{
    Janela j;
    reports::PreparaRecibo(&j.w, "ALFA COMERCIO LTDA", 1234.5678, "FOMENTO MERCANTIL TESTE LTDA");
    j.w.Memo1->setPlainText(TfrmRecibo::ReferenciaPadrao().join('\n'));
    j.w.Label6->setText("Referente ao");
    const ReportDocument doc = j.imprime();

    // RECIBO_PDF keeps the file for a look at the printed receipt.
    QTemporaryDir dir;
    QString arquivo = qEnvironmentVariable("RECIBO_PDF");
    if (arquivo.isEmpty())
        arquivo = dir.filePath("recibo.pdf");
    // Written from the captured document rather than by printing again.
    platform::WriteReportPdf(doc, arquivo);
    QFile pdf(arquivo);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // The lookahead skips "/Pages", so only page objects are counted: both copies must fit a
    // single page.
    QCOMPARE(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page(?![s\\w])")), 1);
}

int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    app.setApplicationName("Factoring");
    TestRecibo test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_recibo.moc"
