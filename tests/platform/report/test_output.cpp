// Painting the page model: PDF file, printer, image, and the modal preview
// with its capture in tests.

#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "platform/text/error.h"
#include "platform/ui/modal.h"

#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace platform;

namespace {

// A borderô-like list: page header with the page number, column header,
// money columns, a summary with sums and a dotted cut line.
struct SampleReport {
    // Report and source live in one struct because the constructor ends by handing the report the
    // source's address, so the two stay alive together.
    Report report;
    MemoryReportSource source;

    // rows sets how many data rows the source gets: the tests rely on 100 rows giving 3 pages, 80
    // giving 2, 2 giving 1, and 400 giving at least 8.
    explicit SampleReport(int rows)
    {
        report.setObjectName("T_frmOperacaoR");
        // A fixed print time makes the DateTime system data deterministic, so pdfHoldsEveryPage
        // can expect "17/05/2024 14:30:05".
        report.setPrintDateTime(QDateTime(QDate(2024, 5, 17), QTime(14, 30, 5)));
        // Rectangles and band heights are in millimetres, as inkIn in pageImageHasInkWhereTextIs
        // converts them; the rule drawn at 22 mm fits inside this 24 mm band.
        ReportBand *header = report.addBand(BandType::PageHeader, "PageHeaderBand1", 24);
        auto *title = header->addLabel("QRLabel1", {0, 0, 0, 0}, "BORDERO");
        title->setBold(true);
        title->setPointSize(14);
        // The "Pag.:" prefix is what PdfPageNumbers searches for on each PDF page, so changing it
        // breaks the print-range checks.
        header->addSystemData("QRSysData1", {150, 0, 40, 0}, ReportSystemData::Kind::PageNumber, "Pag.:",
                              Qt::AlignRight);
        header->addSystemData("QRSysData2", {150, 6, 40, 0}, ReportSystemData::Kind::DateTime, {}, Qt::AlignRight);
        header->addLabel("QRLabel2", {0, 10, 0, 0}, "CEDENTE.:")->setBold(true);
        header->addField("QRDBText1", {22, 10, 100, 0}, "CEDENTE");
        header->addLabel("QRLabel3", {0, 16, 0, 0}, "RELAÇÃO DE TÍTULOS NEGOCIÁDOS EM 17/05/2024")->setBold(true);
        header->addRule("QRShape1", {0, 22, 190, 22});

        ReportBand *columns = report.addBand(BandType::ColumnHeader, "ColumnHeaderBand1", 7);
        // The value column is not in this list because it needs right alignment; it is added just
        // after with the same rectangle as its detail field.
        const QList<std::pair<QString, QRectF>> captions{{"N. NUMERO", {0, 0, 25, 0}},
                                                         {"Nº TÍTULO", {27, 0, 25, 0}},
                                                         {"FATOR", {54, 0, 20, 0}},
                                                         {"VENCIMENTO", {76, 0, 25, 0}},
                                                         {"SACADO", {135, 0, 55, 0}}};
        for (int i = 0; i < captions.size(); ++i)
            columns->addLabel(QStringLiteral("lblCol%1").arg(i), captions.at(i).second, captions.at(i).first)
                ->setBold(true);
        columns->addLabel("lblColValor", {103, 0, 30, 0}, "Vr. Titulo", Qt::AlignRight)->setBold(true);
        columns->addRule("QRShape2", {0, 6, 190, 6});

        ReportBand *detail = report.addBand(BandType::Detail, "DetailBand1", 5);
        detail->addField("QRDBText2", {0, 0, 25, 0}, "NOSSO_NUMERO");
        detail->addField("QRDBText3", {27, 0, 25, 0}, "NUM_TITULO");
        // Numeric fields take a format mask, so FATOR 3.5 is printed with two decimals.
        detail->addField("QRDBText4", {54, 0, 20, 0}, "FATOR", "##,##0.00");
        detail->addField("QRDBText5", {76, 0, 25, 0}, "VENCIMENTO_ORIGINAL");
        // Right-aligned in its 103 to 133 mm column; pageImageHasInkWhereTextIs checks that ink
        // ends at the column's right edge and not past it.
        detail->addField("QRDBText6", {103, 0, 30, 0}, "VALOR_TITULO", "##,##0.00", Qt::AlignRight);
        detail->addField("QRDBText7", {135, 0, 55, 0}, "SACADO");

        ReportBand *summary = report.addBand(BandType::Summary, "QRBand1", 32);
        summary->addRule("QRShape3", {0, 1, 190, 1});
        summary->addLabel("QRLabel20", {0, 3, 0, 0}, "RESULTADO")->setBold(true);
        summary->addLabel("QRLabel21", {0, 9, 0, 0}, "Qt. Titulos:");
        // The count covers the rows the source holds: with 80 rows, the recorder test reads "80".
        summary->addCount("lblQuantidade", {30, 9, 20, 0}, Qt::AlignRight);
        summary->addLabel("QRLabel22", {60, 9, 0, 0}, "Valor de Face.:");
        summary->addSum("lblValorFace", {90, 9, 30, 0}, "VALOR_TITULO", "##,##0.00", Qt::AlignRight);
        summary->addLabel("QRLabel23", {125, 9, 0, 0}, "Prazo Médio.:");
        // The ratio divides an aggregate of VALOR_TITULO times DIAS by one of VALOR_TITULO, both
        // taken over the rows printed.
        summary->addRatio("lblPrazoMedio", {155, 9, 35, 0}, ReportAggregate::product("VALOR_TITULO", "DIAS"),
                          ReportAggregate::field("VALOR_TITULO"), "##,##0.00", Qt::AlignRight);
        // beforePrint rewrites this caption, so the PDF check for "Liquido a Pagar.:R$ 1.234,56"
        // passes only if the hook ran before the band printed.
        auto *net = summary->addLabel("lblLiquidoFinal", {0, 17, 190, 0}, "Liquido a Pagar -> R$ 000000,00");
        net->setBold(true);
        net->setPointSize(12);
        // Runs before the summary band prints; it changes both the caption and the alignment,
        // which shows that a hook can alter a label's layout as well as its text.
        summary->setBeforePrint([this, net](ReportBand *, bool &) {
            net->setCaption(QStringLiteral("Liquido a Pagar.:R$ 1.234,56"));
            net->setAlignment(Qt::AlignHCenter);
        });
        // The closing rule is dotted, unlike the solid header and column rules.
        summary->addRule("QRShape4", {0, 30, 190, 30}, ReportRule::Style::Dotted);

        // Row i gets NOSSO_NUMERO 1000 + i, DIAS 15 + i and VALOR_TITULO 1000 + i × 37.25 (row 2:
        // 1074.50); SACADO carries i, so the last of 100 rows prints "Sacado Número 100 S.A.".
        for (int i = 1; i <= rows; ++i) {
            source.append({{"CEDENTE", "Comércio de Tecidos Ávila Ltda"},
                           {"NOSSO_NUMERO", 1000 + i},
                           {"NUM_TITULO", QStringLiteral("%1/1").arg(4500 + i)},
                           {"FATOR", 3.5},
                           {"VENCIMENTO_ORIGINAL", QDate(2024, 6, 1).addDays(i)},
                           {"VALOR_TITULO", 1000.0 + i * 37.25},
                           {"DIAS", 15 + i},
                           {"SACADO", QStringLiteral("Sacado Número %1 S.A.").arg(i)}});
        }
        // The source is moved to its first row before the report gets it.
        source.first();
        report.setSource(&source);
    }
};

// Returns an empty array when the file can't be opened, so a missing PDF fails the "%PDF" check
// and counts zero pages in PdfPageCount.
QByteArray ReadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Page count of a PDF: pdfinfo when installed, else its page objects.
int PdfPageCount(const QString &fileName)
{
    // pdfinfo is preferred because it reports the count itself; the fallback scans the raw bytes.
    if (!QStandardPaths::findExecutable("pdfinfo").isEmpty()) {
        QProcess process;
        process.start("pdfinfo", {fileName});
        // Waits at most 30 seconds; if pdfinfo hangs, the output is still read and matched.
        process.waitForFinished(30000);
        const QRegularExpressionMatch match =
            QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption)
                .match(QString::fromLatin1(process.readAllStandardOutput()));
        // Gives -1 when no "Pages:" line appears, a value no test expects, so the comparison
        // fails.
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    // Latin-1 maps every byte to one character, so binary streams in the PDF can't disturb the
    // search.
    const QString text = QString::fromLatin1(ReadFile(fileName));
    // The lookahead skips "/Type /Pages", the page-tree node: with 3 pages only the three "/Type
    // /Page" objects count.
    return int(text.count(QRegularExpression("/Type\\s*/Page(?![s\\w])")));
}

QString PdfText(const QString &fileName)
{
    QProcess process;
    // "-layout" keeps line layout and "-" sends the text to standard output; pdftotext separates
    // pages with form feeds. If pdftotext can't start, the output is empty.
    process.start("pdftotext", {"-layout", fileName, "-"});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page numbers printed on each page of a PDF, in order.
QList<int> PdfPageNumbers(const QString &fileName)
{
    QList<int> numbers;
    // SkipEmptyParts drops the empty piece after the last form feed, so there is one entry per
    // page; a page without "Pag.:" gives -1.
    const QStringList pages = PdfText(fileName).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    for (const QString &page : pages) {
        const QRegularExpressionMatch match = QRegularExpression("Pag\\.:(\\d+)").match(page);
        numbers << (match.hasMatch() ? match.captured(1).toInt() : -1);
    }
    return numbers;
}

// Clicks the preview's tool bar button of that caption.
void ClickToolButton(ReportPreview *preview, const QString &caption)
{
    // The tool bar is found by its object name; QVERIFY and QFAIL in this helper return from the
    // helper only, but the failure is still recorded for the calling test.
    auto *bar = preview->findChild<QToolBar *>("tbPreview");
    QVERIFY(bar);
    for (QAction *action : bar->actions()) {
        if (action->text() == caption) {
            // Clicks the button widget for the action rather than triggering the action, so the
            // click goes through the same widget a user would press.
            QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable("no button " + caption));
}

} // namespace

// QtTest runs the private slots in declaration order and calls previewPrintsWhatTheDialogChose
// once per row of its _data slot.
class TestOutput : public QObject {
    Q_OBJECT

private slots:
    void pdfHoldsEveryPage();
    void pdfToAnUnwritablePlaceRaises();
    void printerPrintsEveryPageOnA4();
    void pageImageHasInkWhereTextIs();
    void recorderCapturesPreviewsInOrder();
    void previewShowsTheFirstPageBeforeLayingOutTheRest();
    void previewOpensThroughTheModalHook();
    void previewPrintsWhatTheDialogChose_data();
    void previewPrintsWhatTheDialogChose();
    void previewKeysZoomAndTurnPages();
};

void TestOutput::pdfHoldsEveryPage()
{
    // 100 rows must lay out on exactly 3 pages; the later text checks rely on "Pag.:3" existing.
    SampleReport sample(100);
    const ReportDocument doc = sample.report.render();
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(doc.pages.first().text("QRSysData2")->text(), QStringLiteral("17/05/2024 14:30:05"));

    QTemporaryDir dir;
    const QString fileName = dir.filePath("bordero.pdf");
    // The file is written into a QTemporaryDir, which deletes it when the test returns.
    sample.report.exportPdf(fileName);
    const QByteArray bytes = ReadFile(fileName);
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(PdfPageCount(fileName), 3);
    // QSKIP ends the test as skipped at this point; the page-count checks above it have already
    // run.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    const QString text = PdfText(fileName);
    QVERIFY(text.contains("BORDERO"));
    QVERIFY(text.contains("RELAÇÃO DE TÍTULOS NEGOCIÁDOS EM 17/05/2024"));
    QVERIFY(text.contains("Pag.:3"));
    QVERIFY(text.contains("Liquido a Pagar.:R$ 1.234,56"));
    QVERIFY(text.contains("Sacado Número 100 S.A."));

    // The texts print in the font they were measured in: Arial, or its
    // metric-compatible stand-in, never the device's default font.
    QProcess fonts;
    fonts.start("pdffonts", {fileName});
    fonts.waitForFinished(30000);
    const QString fontList = QString::fromLatin1(fonts.readAllStandardOutput());
    const QString expected = QFontDatabase::hasFamily("Arial") ? "Arial" : "LiberationSans";
    QVERIFY2(fontList.contains(expected), qPrintable(fontList));
    QVERIFY2(!fontList.contains("DejaVu"), qPrintable(fontList));
}

void TestOutput::pdfToAnUnwritablePlaceRaises()
{
    SampleReport sample(1);
    // The folder at the root does not exist, so creating the file must fail.
    const QString fileName = QStringLiteral("/nonexistent-folder/relatorio.pdf");
    try {
        sample.report.exportPdf(fileName);
        // Reached only if exportPdf returns normally instead of throwing.
        QFAIL("no error raised");
    } catch (const Error &error) {
        // The message quotes the file name in double quotes.
        QCOMPARE(error.message(), QStringLiteral("Cannot create file \"%1\"").arg(fileName));
    }
}

void TestOutput::printerPrintsEveryPageOnA4()
{
    SampleReport sample(60);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("impressora.pdf"));
    sample.report.print(&printer);
    // These checks run after print returns, so they verify the full-page A4 portrait setup and the
    // document name (the report's object name) that print applied to the printer.
    QVERIFY(printer.fullPage());
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
    QCOMPARE(printer.docName(), QStringLiteral("T_frmOperacaoR"));
    // The printer output must have as many pages as a separate render of the same report.
    QCOMPARE(PdfPageCount(dir.filePath("impressora.pdf")), sample.report.render().pageCount());
    // pageNumber is read after print returns; for these 60 rows it must be 2.
    QCOMPARE(sample.report.pageNumber(), 2);
}

void TestOutput::pageImageHasInkWhereTextIs()
{
    SampleReport sample(3);
    const ReportPage page = sample.report.render().pages.first();
    // At 72 dpi an A4 page of 210 × 297 mm becomes 595 × 842 pixels (210 / 25.4 × 72 ≈ 595.3, 297
    // / 25.4 × 72 ≈ 841.9).
    const QImage image = RenderReportPage(page, 72);
    QCOMPARE(image.size(), QSize(595, 842));
    auto inkIn = [&](const QRectF &mm) {
        // About 2.835 pixels per millimetre at 72 dpi.
        const qreal dots = 72 / 25.4;
        // toAlignedRect rounds outward, so even a thin strip covers at least one pixel row: 31.5
        // to 32.5 mm becomes rows 89 to 92; intersected keeps the area inside the image.
        const QRect area = QRectF(mm.left() * dots, mm.top() * dots, mm.width() * dots, mm.height() * dots)
                               .toAlignedRect()
                               .intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // Any pixel darker than mid-grey counts as ink.
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
            }
        }
        return false;
    };
    QVERIFY(inkIn(page.text("QRLabel1")->rect));
    QVERIFY(inkIn(page.text("lblLiquidoFinal")->rect));
    QVERIFY(!inkIn({0, 0, 210, 9}));          // top margin
    QVERIFY(!inkIn({0, 0, 9, 297}));          // left margin
    // The strip from 31.5 to 32.5 mm straddles the rule's position, so small rounding in the
    // rule's placement still passes.
    QVERIFY(inkIn({20, 31.5, 150, 1}));       // the page header's rule, 10 + 22 mm down
    // The right-aligned value ends at its column's right edge.
    const ReportTextItem *value = page.text("QRDBText6");
    // The last 2 mm of the value's column must hold ink.
    QVERIFY(inkIn({value->rect.right() - 2, value->rect.top(), 2, value->lineHeight}));
    // Skipping the first 0.5 mm past the right edge allows for antialiasing; the next 1.5 mm must
    // be blank.
    QVERIFY(!inkIn({value->rect.right() + 0.5, value->rect.top(), 1.5, value->lineHeight}));
}

void TestOutput::recorderCapturesPreviewsInOrder()
{
    SampleReport first(2);
    SampleReport second(80);
    second.report.setReportTitle("Relatório de Títulos");
    // Building a recorder makes it current, and preview() calls are then captured by it instead of
    // opening a window, as the counts below show.
    PreviewRecorder recorder;
    QCOMPARE(PreviewRecorder::current(), &recorder);
    first.report.preview();
    {
        // A nested recorder takes over while it exists; once it is destroyed the outer one is
        // current again, so the next preview lands in the outer recorder.
        PreviewRecorder inner;
        second.report.preview();
        QCOMPARE(inner.count(), 1);
        QCOMPARE(inner.last().title, QStringLiteral("Relatório de Títulos"));
    }
    second.report.preview();
    QCOMPARE(recorder.count(), 2);
    QCOMPARE(recorder.at(0).title, QStringLiteral("T_frmOperacaoR"));
    // 2 rows fit on 1 page, and 80 rows take 2.
    QCOMPARE(recorder.at(0).pageCount(), 1);
    QCOMPARE(recorder.at(1).title, QStringLiteral("Relatório de Títulos"));
    QCOMPARE(recorder.at(1).pageCount(), 2);
    QCOMPARE(recorder.at(1).textOf("lblQuantidade"), QStringList{"80"});
    // takeFirst removes the capture it returns, leaving one.
    QCOMPARE(recorder.takeFirst().title, QStringLiteral("T_frmOperacaoR"));
    QCOMPARE(recorder.count(), 1);
}

void TestOutput::previewOpensThroughTheModalHook()
{
    // No recorder may be left from an earlier test, or preview() would be captured and the shown
    // hook would never run.
    QVERIFY(!PreviewRecorder::current());
    SampleReport sample(80);
    QTemporaryDir dir;
    QList<ReportDocument> shown;
    // The hook receives each window as it is shown; it ends by rejecting the modal preview so that
    // preview() can return. A failing QVERIFY inside it returns only from the lambda.
    const ScopedShownHook hook([&](QWidget *window) {
        auto *preview = qobject_cast<ReportPreview *>(window);
        QVERIFY(preview);
        QCOMPARE(preview->objectName(), QStringLiteral("ReportPreview"));
        QVERIFY(preview->printer()->fullPage());
        QCOMPARE(preview->printer()->pageLayout().pageSize().id(), QPageSize::A4);
        shown.append(preview->document());
        // Pages are numbered from 1.
        QCOMPARE(preview->currentPage(), 1);
        // What the preview's print button sends to the chosen printer.
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("preview.pdf"));
        // The printer is set up for the document before paint, as the preview's print button would
        // do.
        SetupReportDevice(preview->document(), &printer);
        preview->paint(&printer);
        preview->reject();
    });
    sample.report.preview();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().pageCount(), 2);
    // The 80 rows span two pages, each printing its own number.
    QCOMPARE(shown.first().textOf("QRSysData1"), (QStringList{"Pag.:1", "Pag.:2"}));
    QCOMPARE(PdfPageCount(dir.filePath("preview.pdf")), 2);
}

void TestOutput::previewShowsTheFirstPageBeforeLayingOutTheRest()
{
    // 400 rows give at least 8 pages, enough to tell lazy layout from eager.
    SampleReport sample(400);
    // An eager render, used to compare against the pages the preview lays out lazily.
    const ReportDocument eager = sample.report.render();
    const int total = eager.pageCount();
    QVERIFY(total >= 8);
    bool checked = false;
    const ScopedShownHook hook([&](QWidget *window) {
        auto *preview = qobject_cast<ReportPreview *>(window);
        QVERIFY(preview);
        // Shown with its first page, the rest not laid out yet.
        ReportPages &pages = preview->pages();
        QCOMPARE(pages.knownPageCount(), 1);
        QVERIFY(!pages.isComplete());
        QCOMPARE(preview->currentPage(), 1);
        auto *view = preview->findChild<QLabel *>("lblPagina");
        QVERIFY(view && !view->pixmap().isNull());
        // The trailing ellipsis marks the total as not yet known; once counting ends it gives way
        // to the real total.
        QCOMPARE(preview->findChild<QLabel *>("lblPaginas")->text(), QStringLiteral(" / 1… "));

        // Going forward lays out only up to the page asked for.
        preview->setCurrentPage(3);
        QCOMPARE(pages.knownPageCount(), 3);
        // The page keys turn the pages from the page box too, which has
        // the focus when the preview opens.
        auto *box = preview->findChild<QSpinBox *>("spnPagina");
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_PageDown);
        QCOMPARE(preview->currentPage(), 4);
        QCOMPARE(pages.knownPageCount(), 4);
        QTest::keyClick(box, Qt::Key_PageUp);
        QCOMPARE(preview->currentPage(), 3);
        QTest::keyClick(preview, Qt::Key_PageDown);
        QCOMPARE(preview->currentPage(), 4);
        QVERIFY(!pages.isComplete());

        // Between the user's actions the rest is counted, a few pages a turn.
        int before = pages.knownPageCount();
        QCoreApplication::processEvents();
        QVERIFY(pages.knownPageCount() > before);
        // At most 1000 turns, so a layout that never completes fails the check below instead of
        // hanging.
        for (int turn = 0; turn < 1000 && !pages.isComplete(); ++turn)
            QCoreApplication::processEvents();
        QVERIFY(pages.isComplete());
        QCOMPARE(pages.knownPageCount(), total);
        QCOMPARE(preview->findChild<QLabel *>("lblPaginas")->text(), QStringLiteral(" / %1 ").arg(total));
        QCOMPARE(preview->currentPage(), 4);

        // Past the last page stays on the last.
        preview->setCurrentPage(total + 5);
        QCOMPARE(preview->currentPage(), total);
        const ReportDocument shown = preview->document();
        QCOMPARE(shown.pageCount(), total);
        // Lazily laid-out pages must hold the same text as the eager render, page by page.
        for (int i = 0; i < total; ++i)
            QCOMPARE(shown.pages.at(i).allText(), eager.pages.at(i).allText());
        checked = true;
        preview->reject();
    });
    sample.report.preview();
    QVERIFY(checked);
}

// The preview's print button, the print dialog answered as a user would
// (printer to a PDF file, pages, copies), and what comes out of the printer.
void TestOutput::previewPrintsWhatTheDialogChose_data()
{
    QTest::addColumn<QString>("pages");    // "all", "range" or "current"
    QTest::addColumn<int>("from");         // for "range"; 0 or less counts from the last page
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QList<int>>("printed"); // page numbers; 0 or less counts from the last page
    // For "all" the printed list is not read; every page from 1 to total is expected.
    QTest::newRow("all") << "all" << 0 << 0 << 1 << false << false << QList<int>{1, 2, -1, 0};
    QTest::newRow("the last two") << "range" << -1 << 0 << 1 << false << false << QList<int>{-1, 0};
    // Collated copies repeat the whole range (2, 3, 2, 3); uncollated ones repeat each page (2, 2,
    // 3, 3).
    QTest::newRow("2 to 3, two copies collated") << "range" << 2 << 3 << 2 << true << false << QList<int>{2, 3, 2, 3};
    QTest::newRow("2 to 3, two copies") << "range" << 2 << 3 << 2 << false << false << QList<int>{2, 2, 3, 3};
    // Page 3 is the page the preview shows when printing starts.
    QTest::newRow("the page shown") << "current" << 0 << 0 << 1 << false << false << QList<int>{3};
    QTest::newRow("2 to 4, last page first") << "range" << 2 << 4 << 1 << false << true << QList<int>{4, 3, 2};
    QTest::newRow("the page shown, three copies") << "current" << 0 << 0 << 3 << true << false << QList<int>{3, 3, 3};
}

void TestOutput::previewPrintsWhatTheDialogChose()
{
    QFETCH(QString, pages);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, reverse);
    QFETCH(QList<int>, printed);
    SampleReport sample(400);
    const int total = sample.report.render().pageCount();
    QVERIFY(total >= 8);
    // Turns relative numbers into pages: with 8 pages, -1 gives 7 and 0 gives 8.
    const auto page = [total](int n) { return n > 0 ? n : total + n; };
    QTemporaryDir dir;
    const QString pdf = dir.filePath("impresso.pdf");
    int dialogs = 0;
    bool previewed = false;
    const ScopedShownHook hook([&](QWidget *window) {
        // The hook sees both windows: the print dialog opens from the print button while the
        // preview's own call of the hook is still running.
        if (auto *dialog = qobject_cast<QPrintDialog *>(window)) {
            ++dialogs;
            // The guard accepts the dialog on every way out, including an early return from a
            // failed check, so the print always proceeds and the modal dialog closes.
            const auto answer = qScopeGuard([dialog] { dialog->accept(); });
            // Every page is offered, and the page shown.
            auto *fromBox = dialog->findChild<QSpinBox *>("from");
            auto *toBox = dialog->findChild<QSpinBox *>("to");
            QVERIFY(fromBox && toBox);
            QCOMPARE(toBox->maximum(), total);
            auto *current = dialog->findChild<QRadioButton *>("printCurrentPage");
            QVERIFY(current && current->isEnabled());
            if (pages == "range") {
                dialog->findChild<QRadioButton *>("printRange")->setChecked(true);
                fromBox->setValue(page(from));
                toBox->setValue(page(to));
            } else if (pages == "current") {
                current->setChecked(true);
            } else {
                dialog->findChild<QRadioButton *>("printAll")->setChecked(true);
            }
            dialog->findChild<QSpinBox *>("copies")->setValue(copies);
            dialog->findChild<QCheckBox *>("collate")->setChecked(collate);
            dialog->findChild<QCheckBox *>("reverse")->setChecked(reverse);
            return;
        }
        auto *preview = qobject_cast<ReportPreview *>(window);
        QVERIFY(preview);
        // Rejects the preview on every way out, so preview() returns even if a check fails.
        const auto close = qScopeGuard([preview] { preview->reject(); });
        // The output goes to a PDF file, so the pages chosen in the dialog can be read back.
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        preview->setCurrentPage(3);
        ClickToolButton(preview, QStringLiteral("Imprimir"));
        previewed = true;
    });
    sample.report.preview();
    QVERIFY(previewed);
    // The print button must open exactly one dialog.
    QCOMPARE(dialogs, 1);
    QList<int> expected;
    if (pages == "all") {
        for (int n = 1; n <= total; ++n)
            expected << n;
    } else {
        for (int n : printed)
            expected << page(n);
    }
    QCOMPARE(PdfPageCount(pdf), int(expected.size()));
    // The numbers read back from the PDF, in print order, prove the range, copies, collation and
    // order the dialog chose.
    QCOMPARE(PdfPageNumbers(pdf), expected);
}

// From the keyboard: Ctrl++ and Ctrl+- zoom as the tool bar's buttons do,
// with the focus in the page box or elsewhere; End and Home in the page box
// go to the last and the first page.
void TestOutput::previewKeysZoomAndTurnPages()
{
    SampleReport sample(400);
    const int total = sample.report.render().pageCount();
    bool checked = false;
    const ScopedShownHook hook([&](QWidget *window) {
        auto *preview = qobject_cast<ReportPreview *>(window);
        QVERIFY(preview);
        const auto close = qScopeGuard([preview] { preview->reject(); });
        auto *box = preview->findChild<QSpinBox *>("spnPagina");
        auto *view = preview->findChild<QLabel *>("lblPagina");
        QVERIFY(box && view);
        // The zoom and view width right after opening are the reference that the key presses must
        // return to.
        const qreal fitted = preview->zoomFactor();
        const int width = view->width();

        ClickToolButton(preview, QStringLiteral("Ampliar (Ctrl++)"));
        const qreal byButton = preview->zoomFactor();
        QVERIFY(byButton > fitted);
        ClickToolButton(preview, QStringLiteral("Reduzir (Ctrl+-)"));
        // Reducing after enlarging must return exactly to the fitted zoom; QCOMPARE on qreal
        // allows only a tiny tolerance.
        QCOMPARE(preview->zoomFactor(), fitted);

        QTest::keyClick(box, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(preview->zoomFactor(), byButton);
        QVERIFY(view->width() > width);
        QTest::keyClick(box, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(preview->zoomFactor(), fitted);
        QTest::keyClick(box, Qt::Key_Equal, Qt::ControlModifier); // the "+" key without Shift
        QCOMPARE(preview->zoomFactor(), byButton);
        // The keypad minus must zoom out as the main-keyboard one does.
        QTest::keyClick(box, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(preview->zoomFactor(), fitted);
        auto *scroll = preview->findChild<QWidget *>("scrPagina");
        // Sent to the scroll area, so zoom works when the page box lacks the focus; Shift is how
        // "+" is typed on many layouts.
        QTest::keyClick(scroll, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(preview->zoomFactor(), byButton);
        QCOMPARE(preview->currentPage(), 1);

        QTest::keyClick(box, Qt::Key_End);
        QCOMPARE(preview->currentPage(), total);
        QCOMPARE(box->value(), total);
        QTest::keyClick(box, Qt::Key_Home);
        QCOMPARE(preview->currentPage(), 1);
        // Digits and Enter still pick a page.
        box->selectAll();
        QTest::keyClicks(box, "5");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(preview->currentPage(), 5);
        checked = true;
    });
    sample.report.preview();
    QVERIFY(checked);
}

// Creates the application object and runs every test slot; the moc include is needed because the
// class with Q_OBJECT is declared in this file.
QTEST_MAIN(TestOutput)
#include "test_output.moc"
