// Laying reports out into pages: the page frame, groups, summaries, stretching
// memos, page conditions, hooks and the texts of the elements.

#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "platform/text/error.h"
#include "platform/text/format.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

using namespace platform;

namespace {

// Rows numbered from 1. Row 3, for example, holds NUM 3, NOME "Sacado 3" and VALOR 30.0. A count
// of 0 gives an empty list.
QList<QVariantMap> NumberedRows(int count)
{
    QList<QVariantMap> rows;
    for (int i = 1; i <= count; ++i)
        rows.append(QVariantMap{{"NUM", i}, {"NOME", QStringLiteral("Sacado %1").arg(i)}, {"VALOR", i * 10.0}});
    return rows;
}

// A report with the frame every list report has: page header with the page
// number, title, column header, 10 mm details, summary, page footer.
struct ListReport {
    Report report;
    // The band pointers are kept so tests can add elements or hooks to a band after construction.
    ReportBand *pageHeader;
    ReportBand *title;
    ReportBand *columnHeader;
    ReportBand *detail;
    ReportBand *summary;
    ReportBand *pageFooter;

    ListReport()
    {
        report.setObjectName("ListReport");
        // The band heights (15, 10, 8, 10, 10 and 7 mm) feed the page arithmetic in the tests.
        // Labels with zero width are as long as their text.
        pageHeader = report.addBand(BandType::PageHeader, "PageHeaderBand1", 15);
        pageHeader->addLabel("lblCabecalho", {0, 0, 0, 0}, "BORDERO")->setBold(true);
        // The number is printed after the given prefix: on page 2 this reads "Pag.:2".
        pageHeader->addSystemData("lblPagina", {160, 0, 30, 0}, ReportSystemData::Kind::PageNumber, "Pag.:");
        // Rule coordinates are band-relative. With 10 mm margins, y 14 lands at 24 on the page and
        // x runs from 10 to 200.
        pageHeader->addRule("linCabecalho", {0, 14, 190, 14});
        title = report.addBand(BandType::Title, "TitleBand1", 10);
        title->addLabel("lblTitulo", {0, 0, 0, 0}, "RELAÇÃO DE TÍTULOS");
        columnHeader = report.addBand(BandType::ColumnHeader, "ColumnHeaderBand1", 8);
        columnHeader->addLabel("lblColNome", {0, 0, 0, 0}, "SACADO");
        detail = report.addBand(BandType::Detail, "DetailBand1", 10);
        detail->addField("txtNome", {0, 0, 80, 0}, "NOME");
        summary = report.addBand(BandType::Summary, "SummaryBand1", 10);
        summary->addCount("lblQuantidade", {0, 0, 30, 0});
        pageFooter = report.addBand(BandType::PageFooter, "PageFooterBand1", 7);
        pageFooter->addLabel("lblRodape", {0, 0, 0, 0}, "rodapé");
    }
};

// Everything a page holds, in order, as comparable text.
QStringList PageDump(const ReportPage &page)
{
    // The first entry holds the page number and size. Then come all texts, then all lines, each in
    // page order, so two dumps compare equal only when position, font, alignment and line height
    // match too.
    QStringList out{QStringLiteral("page %1 %2x%3").arg(page.number).arg(page.size.width()).arg(page.size.height())};
    for (const ReportTextItem &t : page.texts)
        out << QStringLiteral("%1|%2|%3|%4,%5,%6,%7|%8|%9|%10")
                   .arg(t.name, t.band, t.lines.join(u'/'))
                   .arg(t.rect.x())
                   .arg(t.rect.y())
                   .arg(t.rect.width())
                   .arg(t.rect.height())
                   .arg(t.font.toString())
                   .arg(int(t.alignment))
                   .arg(t.lineHeight);
    for (const ReportLineItem &l : page.lines)
        out << QStringLiteral("%1|%2|%3,%4,%5,%6|%7|%8")
                   .arg(l.name, l.band)
                   .arg(l.line.x1())
                   .arg(l.line.y1())
                   .arg(l.line.x2())
                   .arg(l.line.y2())
                   .arg(l.width)
                   .arg(int(l.style));
    return out;
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT

private slots:
    void pageFrameRepeatsOnEveryPage();
    void groupBreakPrintsFooterAndResetsSums();
    void fixedWidthFieldIsCutAtItsEdge();
    void summaryPrintsOnEmptyDataSet();
    void emptyDataSetWithoutPrintIfEmptyHasNoPages();
    void stretchingMemoGrowsItsBand();
    void fixedMemoShowsTheLinesThatFit();
    void memoTallerThanAPageContinuesOnTheNext();
    void printConditionFollowsThePageTheBandLandsOn();
    void hooksSetCaptionsHideElementsAndSuppressBands();
    void startHookAndAggregatesReadableFromHooks();
    // QtTest runs fieldTexts once for each row this data function adds.
    void fieldTexts_data();
    void fieldTexts();
    void memoTemplateFillsFieldSlots();
    void wordWrapKeepsIndentationAndBreaksLongWords();
    void unknownFieldRaises();
    void missingFontsFallBackToMetricCompatibleOnes_data();
    void missingFontsFallBackToMetricCompatibleOnes();
    void pagesLaidOutOnDemandEqualTheEagerOnes();
    void fittedTextIsTheLongestPrefixThatFits();
};

void TestEngine::pageFrameRepeatsOnEveryPage()
{
    ListReport list;
    MemoryReportSource source(NumberedRows(60));
    list.report.setSource(&source);
    const ReportDocument doc = list.report.render();

    // Body: 297 - 2 x 10 margins - 7 footer = 270 mm. Page 1 holds the page
    // header, the title and the column header (33 mm): 23 rows; later pages
    // lose only the title (23 mm): 24 rows. 60 rows: 23 + 24 + 13.
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(doc.title, QStringLiteral("ListReport"));
    // These counts follow the 23 + 24 + 13 split worked out above.
    const QList<int> rowsPerPage{23, 24, 13};
    int row = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const ReportPage &page = doc.pages.at(p);
        QCOMPARE(page.number, p + 1);
        QCOMPARE(page.size, QSizeF(210, 297));
        QVERIFY(page.text("lblCabecalho"));
        QCOMPARE(page.text("lblCabecalho")->rect.top(), 10.0);
        QCOMPARE(page.text("lblCabecalho")->rect.left(), 10.0);
        QVERIFY(page.text("lblCabecalho")->font.bold());
        QCOMPARE(page.text("lblPagina")->text(), QStringLiteral("Pag.:%1").arg(p + 1));
        QVERIFY(page.hasLine("linCabecalho"));
        QCOMPARE(page.line("linCabecalho")->line, QLineF(10, 24, 200, 24));
        QCOMPARE(page.textsNamed("lblTitulo").size(), p == 0 ? 1 : 0);
        // The column header sits below the 10 mm margin plus the 15 mm page header, plus the 10 mm
        // title on page 1 only: 35 there, 25 elsewhere.
        const qreal columnTop = p == 0 ? 35 : 25;
        QCOMPARE(page.text("lblColNome")->rect.top(), columnTop);
        const QList<ReportTextItem> details = page.textsNamed("txtNome");
        QCOMPARE(details.size(), rowsPerPage.at(p));
        for (int i = 0; i < details.size(); ++i) {
            QCOMPARE(details.at(i).text(), QStringLiteral("Sacado %1").arg(++row));
            // Rows start under the 8 mm column header, 10 mm apart. On page 2 the third row (i =
            // 2) starts at 25 + 8 + 20 = 53.
            QCOMPARE(details.at(i).rect.top(), columnTop + 8 + 10 * i);
            // Every detail ends by 280, where the page footer starts. The small tolerance covers
            // floating-point sums.
            QVERIFY(details.at(i).rect.top() + 10 <= 280 + 1e-9);
        }
        // The page footer sits at 297 − 10 margin − 7 height = 280 on every page.
        QCOMPARE(page.text("lblRodape")->rect.top(), 280.0);
    }
    // The summary prints once, on the last page only, with the total count.
    QCOMPARE(doc.pages.last().text("lblQuantidade")->text(), QStringLiteral("60"));
    QCOMPARE(doc.textOf("lblQuantidade").size(), 1);
    // After render, pageNumber holds the last page laid out.
    QCOMPARE(list.report.pageNumber(), 3);

    // Without a first-page header or a last-page footer.
    list.report.setFirstPageHeader(false);
    list.report.setLastPageFooter(false);
    const ReportDocument other = list.report.render();
    QVERIFY(!other.pages.first().text("lblCabecalho"));
    QVERIFY(other.pages.at(1).text("lblCabecalho"));
    QVERIFY(other.pages.first().text("lblRodape"));
    QVERIFY(!other.pages.last().text("lblRodape"));
}

void TestEngine::fixedWidthFieldIsCutAtItsEdge()
{
    Report report;
    ReportBand *detail = report.addBand(BandType::Detail, "DetailBand1", 5);
    // With a 20 mm width, the 41-character name must be cut to a non-empty prefix.
    detail->addField("txtSacado", {0, 0, 20, 0}, "SACADO");
    detail->addField("txtDias", {21, 0, 10, 0}, "DIAS");
    detail->addField("txtLivre", {40, 0, 0, 0}, "SACADO"); // no width: as long as its text
    const QString nome = "DISTRIBUIDORA DE BEBIDAS LITORAL SUL LTDA";
    MemoryReportSource source({{{"SACADO", nome}, {"DIAS", 45}}});
    report.setSource(&source);
    const ReportDocument doc = report.render();
    const ReportTextItem cut = *doc.pages.first().text("txtSacado");
    QVERIFY(nome.startsWith(cut.text()) && cut.text().size() < nome.size() && !cut.text().isEmpty());
    // The design x of 0 plus the 10 mm left margin puts the column's right edge at 30.
    QVERIFY(cut.rect.right() <= 20 + 10 + 0.01); // inside its column (left margin 10 mm)
    QCOMPARE(doc.pages.first().text("txtDias")->text(), QString("45"));
    // With zero width, the field prints its whole text, uncut.
    QCOMPARE(doc.pages.first().text("txtLivre")->text(), nome);
}

void TestEngine::groupBreakPrintsFooterAndResetsSums()
{
    Report report;
    ReportBand *header = report.addBand(BandType::GroupHeader, "QRGroup1", 6);
    header->setGroupField("Cedente"); // field names compare without case
    header->addLabel("lblCedente", {0, 0, 0, 0}, "Cedente.:");
    header->addField("txtCedente", {20, 0, 60, 0}, "CEDENTE");
    ReportBand *detail = report.addBand(BandType::Detail, "DetailBand1", 5);
    detail->addField("txtValor", {100, 0, 30, 0}, "VALOR", "##,##0.00", Qt::AlignRight);
    ReportBand *footer = report.addBand(BandType::GroupFooter, "GroupFooterBand1", 6);
    header->setFooterBand(footer);
    footer->addField("txtCedenteRodape", {0, 0, 60, 0}, "CEDENTE");
    // Both footer aggregates reset after each footer, so each group counts and sums only its own
    // rows.
    footer->addCount("lblQtde", {60, 0, 20, 0})->setResetAfterPrint(true);
    footer->addSum("lblSoma", {100, 0, 30, 0}, "VALOR", "##,##0.00", Qt::AlignRight)->setResetAfterPrint(true);
    QStringList footerRows;
    // The hook runs while the current row is still the group's last one.
    footer->setBeforePrint([&](ReportBand *, bool &) { footerRows.append(report.value("CEDENTE").toString()); });
    ReportBand *summary = report.addBand(BandType::Summary, "SummaryBand1", 6);
    // The summary's sum never resets: 10 + 1000.5 + 7.25 + 2 = 1.019,75.
    summary->addSum("lblTotal", {100, 0, 30, 0}, "VALOR", "##,##0.00", Qt::AlignRight);
    summary->addCount("lblQtTotal", {60, 0, 20, 0});

    // A assignor that comes back after another opens a group of its own.
    MemoryReportSource source({{{"CEDENTE", "ALFA"}, {"VALOR", 10.0}},
                               {{"CEDENTE", "ALFA"}, {"VALOR", 1000.5}},
                               {{"CEDENTE", "BETA"}, {"VALOR", 7.25}},
                               {{"CEDENTE", "ALFA"}, {"VALOR", 2.0}}});
    report.setSource(&source);
    const ReportDocument doc = report.render();
    QCOMPARE(doc.pageCount(), 1);
    // In the summary, lblQtTotal's "4" comes before lblTotal's sum, though lblQtTotal was added
    // after; it stands further left, at x 60 against 100.
    QCOMPARE(doc.pages.first().allText(),
             (QStringList{"Cedente.:", "ALFA", "10,00", "1.000,50", "ALFA", "2", "1.010,50",
                          "Cedente.:", "BETA", "7,25", "BETA", "1", "7,25",
                          "Cedente.:", "ALFA", "2,00", "ALFA", "1", "2,00",
                          "4", "1.019,75"}));
    // Footers read the group that ended, not the row that started the next.
    QCOMPARE(footerRows, (QStringList{"ALFA", "BETA", "ALFA"}));
    const QList<ReportTextItem> sums = doc.textsNamed("lblSoma");
    QCOMPARE(sums.first().alignment, Qt::AlignRight);
    // x is 100 + 10 margin = 110. y is 10 margin + 6 header + 5 + 5 for the two ALFA details = 26.
    // The height is one line, since the design height is 0.
    QCOMPARE(sums.first().rect, QRectF(110, 10 + 6 + 5 + 5, 30, sums.first().lineHeight));
}

void TestEngine::summaryPrintsOnEmptyDataSet()
{
    ListReport list;
    auto *face = list.summary->addSum("lblValorFace", {40, 0, 30, 0}, "VALOR", "##,##0.00");
    list.summary->addRatio("lblPrazoMedio", {80, 0, 30, 0}, ReportAggregate::product("VALOR", "NUM"),
                           ReportAggregate::field("VALOR"), "##,##0.00");
    // A field in the page header, with no current row, prints an empty text instead of raising.
    list.pageHeader->addField("txtNomeCabecalho", {60, 0, 60, 0}, "NOME");
    double faceSeen = -1;
    // The hook runs before the summary prints, so the sum it reads is already final: 0 here.
    list.summary->setBeforePrint([&](ReportBand *, bool &) { faceSeen = face->value(); });
    // No rows, but the column names are given, so NUM, NOME and VALOR are known fields.
    MemoryReportSource source({}, {"NUM", "NOME", "VALOR"});
    list.report.setSource(&source);

    const ReportDocument doc = list.report.render();
    QCOMPARE(doc.pageCount(), 1);
    const ReportPage &page = doc.pages.first();
    QVERIFY(page.text("lblCabecalho"));
    QVERIFY(page.text("lblColNome"));
    QVERIFY(page.textsNamed("txtNome").isEmpty());
    QCOMPARE(page.text("txtNomeCabecalho")->text(), QString());
    QCOMPARE(page.text("lblQuantidade")->text(), QStringLiteral("0"));
    QCOMPARE(page.text("lblValorFace")->text(), QStringLiteral("0,00"));
    // The row count is 0, so the ratio's denominator, the sum of VALOR, is 0.
    QCOMPARE(page.text("lblPrazoMedio")->text(), QStringLiteral("0,00")); // no division by zero
    QCOMPARE(faceSeen, 0.0);
    // The summary follows the column header directly.
    QCOMPARE(page.text("lblQuantidade")->rect.top(), 10.0 + 15 + 10 + 8);

    // No source at all prints the same frame.
    list.report.setSource(nullptr);
    QCOMPARE(list.report.render().pages.first().text("lblQuantidade")->text(), QStringLiteral("0"));
}

void TestEngine::emptyDataSetWithoutPrintIfEmptyHasNoPages()
{
    ListReport list;
    MemoryReportSource source({}, {"NOME"});
    list.report.setSource(&source);
    list.report.setPrintIfEmpty(false);
    // With setPrintIfEmpty(false), an empty source lays out no pages at all.
    QCOMPARE(list.report.render().pageCount(), 0);

    PreviewRecorder recorder;
    // preview still hands a document to the recorder, once, even though it has no pages.
    list.report.preview();
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.at(0).pageCount(), 0);
}

void TestEngine::stretchingMemoGrowsItsBand()
{
    Report report;
    ReportBand *detail = report.addBand(BandType::Detail, "DetailBand1", 20);
    // A stretching band grows to fit its tallest memo instead of keeping its design height.
    detail->setStretch(true);
    detail->addLabel("qrRecibo", {0, 0, 0, 0}, "R E C I B O");
    // The memo starts 10 mm into the band, with a design height of 5 mm.
    auto *memo = detail->addFieldMemo("QRDBRichText1", {0, 10, 60, 5}, "Ref01");
    // The child band prints right after its parent. The child's own child, 5 mm high, follows it,
    // so every row takes the detail, then 10 mm, then 5 mm.
    ReportBand *child = detail->addChildBand("ChildBand1", 10);
    child->addLabel("QRLabel16", {0, 0, 0, 0}, "fim");
    ReportBand *spacer = child->addChildBand("ChildBand2", 5);
    Q_UNUSED(spacer);

    const QString longText = QStringLiteral("valor correspondente ao líquido da operação de Factoring realizada "
                                            "com a referida empresa, na forma do CONTRATO DE FORMENTO MERCANTIL "
                                            "que celebramos e do aditivo firmado, nesta data.");
    // Both values end with a CRLF that adds no line.
    MemoryReportSource source({{{"Ref01", longText + "\r\nsegunda linha\r\n"}}, {{"Ref01", "curto\r\n"}}});
    report.setSource(&source);
    const ReportDocument doc = report.render();
    QCOMPARE(doc.pageCount(), 1);
    const QList<ReportTextItem> memos = doc.textsNamed("QRDBRichText1");
    QCOMPARE(memos.size(), 2);

    const ReportTextItem &first = memos.at(0);
    QVERIFY2(first.lines.size() >= 4, qPrintable(first.text()));
    QCOMPARE(first.lines.last(), QStringLiteral("segunda linha")); // the final line break adds no line
    QCOMPARE(first.lines.mid(0, first.lines.size() - 1).join(u' '), longText);
    // A memo that outgrows its design height is as tall as its lines.
    QCOMPARE(first.rect.height(), first.lines.size() * first.lineHeight);
    QVERIFY(first.lineHeight > 3 && first.lineHeight < 5); // Arial 10: about 4 mm

    // The child band follows the grown band; the short memo keeps the design height.
    const qreal grown = 10 + first.lines.size() * first.lineHeight;
    const QList<ReportTextItem> ends = doc.textsNamed("QRLabel16");
    QCOMPARE(ends.at(0).rect.top(), 10 + grown);
    // The second row starts after the margin, the grown band, the 10 mm child and the 5 mm spacer.
    const qreal secondTop = 10 + grown + 10 + 5;
    QCOMPARE(doc.textsNamed("qrRecibo").at(1).rect.top(), secondTop);
    QCOMPARE(memos.at(1).lines, QStringList{"curto"});
    // A one-line memo fits inside the 20 mm design, so the child band follows at 20.
    QCOMPARE(ends.at(1).rect.top(), secondTop + 20);
    Q_UNUSED(memo);
}

void TestEngine::fixedMemoShowsTheLinesThatFit()
{
    Report report;
    ReportBand *detail = report.addBand(BandType::Detail, "DetailBand1", 20);
    // Two lines of Arial 10 fit in 9 mm; the band keeps its height.
    detail->addMemo("QRMemo1", {0, 0, 100, 9}, {"um", "dois", "tres"});
    ReportBand *after = report.addBand(BandType::Summary, "SummaryBand1", 5);
    after->addLabel("lblFim", {0, 0, 0, 0}, "fim");
    MemoryReportSource source({{{"X", 1}}});
    report.setSource(&source);
    const ReportDocument doc = report.render();
    QCOMPARE(doc.pages.first().text("QRMemo1")->lines, (QStringList{"um", "dois"}));
    // The band kept its 20 mm, so the summary sits at 10 margin + 20 = 30.
    QCOMPARE(doc.pages.first().text("lblFim")->rect.top(), 30.0);
}

void TestEngine::memoTallerThanAPageContinuesOnTheNext()
{
    ListReport list;
    // The ListReport detail now stretches with the memo added to it.
    list.detail->setStretch(true);
    list.detail->addFieldMemo("memTexto", {90, 0, 60, 0}, "TEXTO");
    QStringList lines;
    for (int i = 1; i <= 100; ++i)
        lines.append(QStringLiteral("linha %1").arg(i));
    MemoryReportSource source({{{"NOME", "primeiro"}, {"TEXTO", "curto"}},
                               {{"NOME", "segundo"}, {"TEXTO", lines.join("\r\n")}},
                               {{"NOME", "terceiro"}, {"TEXTO", "fim"}}});
    list.report.setSource(&source);
    const ReportDocument doc = list.report.render();
    QCOMPARE(doc.pageCount(), 2);

    // The band did not fit under the first row, but a page cannot hold it
    // either: it starts on page 1 right away and its lines run on to page 2.
    const QList<ReportTextItem> pieces = doc.textsNamed("memTexto");
    // There are four pieces: row 1, row 2 split across two pages, and row 3.
    QCOMPARE(pieces.size(), 4);
    QCOMPARE(pieces.at(1).lines.first(), QStringLiteral("linha 1"));
    // Page 1 holds the header, title and column header (10 + 15 + 10 + 8), and then row 1's 10 mm.
    QCOMPARE(pieces.at(1).rect.top(), 10.0 + 15 + 10 + 8 + 10);
    QStringList joined = pieces.at(1).lines + pieces.at(2).lines;
    QCOMPARE(joined, lines);
    QVERIFY(pieces.at(1).rect.bottom() <= 280 + 1e-9);
    QCOMPARE(doc.pages.at(1).text("memTexto")->rect.top(), 10.0 + 15 + 8); // after page and column header
    QVERIFY(doc.pages.at(1).text("lblCabecalho"));
    QCOMPARE(pieces.at(3).text(), QStringLiteral("fim"));
    QCOMPARE(doc.pages.at(1).textsNamed("txtNome").last().text(), QStringLiteral("terceiro"));
    // The third row starts right where the continued memo ends on page 2.
    QCOMPARE(doc.pages.at(1).textsNamed("txtNome").last().rect.top(), pieces.at(2).rect.bottom());
}

void TestEngine::printConditionFollowsThePageTheBandLandsOn()
{
    // The receipt layout: each row is a copy with a dotted cut line that is
    // not printed on page 2.
    Report report;
    // Each copy takes 100 mm of detail plus the 30 mm child. The page has no footer, so the body
    // runs from 10 to 287 mm.
    ReportBand *detail = report.addBand(BandType::Detail, "DetailBand1", 100);
    detail->addField("qrVia", {0, 0, 0, 0}, "VIA");
    ReportBand *child = detail->addChildBand("ChildBand1", 30);
    // The rule is band-relative: y 29 lies at the bottom of the 30 mm child.
    ReportRule *cut = child->addRule("QRShape1", {0, 29, 190, 29}, ReportRule::Style::Dotted);
    QList<int> hookPages;
    // The hook records the page number at the moment the child band's hook runs.
    child->setBeforePrint([&](ReportBand *, bool &) { hookPages.append(report.pageNumber()); });
    // The condition is asked with the number of the page the rule is placed on. Only page 2 leaves
    // the rule out.
    cut->setPrintCondition([](int page) { return page != 2; });

    // 130 mm per copy, 277 mm per page: two copies a page; the third copy's
    // child band comes up while page 2 is being filled.
    MemoryReportSource source(
        {{{"VIA", "1"}}, {{"VIA", "2"}}, {{"VIA", "3"}}, {{"VIA", "4"}}, {{"VIA", "5"}}});
    report.setSource(&source);
    const ReportDocument doc = report.render();
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(doc.pages.at(0).lines.size(), 2);
    QCOMPARE(doc.pages.at(1).lines.size(), 0);
    // Five copies, two per page, leave one copy, with its rule, on page 3.
    QCOMPARE(doc.pages.at(2).lines.size(), 1);
    const ReportLineItem &line = doc.pages.at(0).lines.first();
    QCOMPARE(line.style, Qt::DotLine);
    // The rule's y is 10 margin + 100 detail + 29.
    QCOMPARE(line.line, QLineF(10, 10 + 100 + 29, 200, 10 + 100 + 29));
    // Copies 1 and 2 are on page 1, copies 3 and 4 on page 2, and copy 5 on page 3.
    QCOMPARE(hookPages, (QList<int>{1, 1, 2, 2, 3}));

    // A band that moves to a new page is judged by that page: with 140 mm
    // copies, the second copy's child falls to page 2 after its hook ran on page 1.
    detail->setHeight(110);
    hookPages.clear();
    const ReportDocument moved = report.render();
    QCOMPARE(hookPages.mid(0, 2), (QList<int>{1, 1}));
    QCOMPARE(moved.pages.at(0).lines.size(), 1);
    QCOMPARE(moved.pages.at(1).textsNamed("qrVia").size(), 1);
    // Page 2 holds copy 2's child and copy 3. Copy 4's detail would end at 290, so it moves on,
    // and no rule prints on page 2.
    QCOMPARE(moved.pages.at(1).lines.size(), 0);
}

void TestEngine::hooksSetCaptionsHideElementsAndSuppressBands()
{
    Report report;
    ReportBand *header = report.addBand(BandType::PageHeader, "PageHeaderBand1", 10);
    auto *cpf = header->addLabel("lblCPF_CNPJ", {0, 0, 0, 0}, "lblCPF_CNPJ");
    header->setBeforePrint([&](ReportBand *, bool &) {
        const QString cgc = report.value("CGC").toString();
        // Only an 11-character value changes the caption. Any other length leaves the caption as
        // it was.
        if (cgc.size() == 11)
            cpf->setCaption(QStringLiteral("CPF ") + cgc);
    });
    ReportBand *detail = report.addBand(BandType::Detail, "DetailBand1", 8);
    detail->addField("txtTitulo", {0, 0, 30, 0}, "TITULO");
    auto *note = detail->addLabel("lblObs", {40, 0, 50, 0});
    auto *total = detail->addLabel("lblLiquidoFinal", {100, 0, 60, 0});
    detail->setBeforePrint([&](ReportBand *, bool &printBand) {
        const QString titulo = report.value("TITULO").toString();
        // Setting printBand to false skips this row's band and its child.
        printBand = titulo != "oculto";
        // The hook sets enabled on every row, so lblObs is hidden only on the row that asks for
        // it.
        note->setEnabled(titulo != "sem obs");
        note->setCaption(QStringLiteral("obs ") + titulo);
        total->setCaption(QStringLiteral("Liquido a Pagar.:R$ 1.234,56"));
        total->setAlignment(Qt::AlignHCenter);
    });
    ReportBand *child = detail->addChildBand("ChildBand1", 5);
    child->addField("txtFilho", {0, 0, 30, 0}, "TITULO");

    MemoryReportSource source({{{"TITULO", "A1"}, {"CGC", "12345678901"}},
                               {{"TITULO", "oculto"}, {"CGC", "1"}},
                               {{"TITULO", "sem obs"}, {"CGC", "2"}}});
    report.setSource(&source);
    const ReportPage page = report.render().pages.first();
    QCOMPARE(page.text("lblCPF_CNPJ")->text(), QStringLiteral("CPF 12345678901"));
    QCOMPARE(page.textsNamed("txtTitulo").size(), 2);
    QCOMPARE(page.textsNamed("txtFilho").size(), 2); // the suppressed band's child is suppressed too
    QCOMPARE(page.textsNamed("lblObs").size(), 1);
    QCOMPARE(page.text("lblObs")->text(), QStringLiteral("obs A1"));
    QCOMPARE(page.text("lblLiquidoFinal")->alignment, Qt::AlignHCenter);
    // The second printed row starts at 10 margin + 10 page header + 8 detail + 5 child = 33,
    // because the suppressed row takes no space.
    QCOMPARE(page.textsNamed("txtTitulo").at(1).rect.top(), 10.0 + 10 + 8 + 5);

    // A caption set by a hook stays for the next printing, as on a window.
    MemoryReportSource other({{{"TITULO", "B"}, {"CGC", "123"}}});
    report.setSource(&other);
    // The CGC "123" is not 11 characters, so the caption set during the previous render stays.
    QCOMPARE(report.render().pages.first().text("lblCPF_CNPJ")->text(), QStringLiteral("CPF 12345678901"));
    // Elements and bands can be found by their object names through the report.
    QCOMPARE(report.findChild<ReportLabel *>("lblObs"), note);
    QCOMPARE(report.element("lblLiquidoFinal"), total);
    QCOMPARE(report.band("ChildBand1"), child);
}

void TestEngine::startHookAndAggregatesReadableFromHooks()
{
    // The borderô summary: counts and sums of the band, read in its hook.
    Report report;
    ReportBand *detail = report.addBand(BandType::Detail, "DetailBand1", 5);
    // A detail-band sum runs row by row: 1,50, then 1,50 again (the null adds nothing), then 3,50.
    detail->addSum("lblAcumulado", {0, 0, 30, 0}, "VALOR", "##,##0.00");
    ReportBand *summary = report.addBand(BandType::Summary, "QRBand1", 20);
    auto *quantidade = summary->addCount("lblQuantidade", {0, 0, 20, 0});
    auto *face = summary->addSum("lblValorFace", {20, 0, 30, 0}, "VALOR_TITULO", "##,##0.00");
    auto *prazo = summary->addRatio("lblPrazoMedio", {60, 0, 30, 0},
                                    ReportAggregate::product("VALOR_TITULO", "DIAS"),
                                    ReportAggregate::field("VALOR_TITULO"), "##,##0.00");
    auto *result = summary->addLabel("lblTotal", {100, 0, 40, 0});
    summary->setBeforePrint([&](ReportBand *, bool &) {
        // The hook reads the aggregates' numeric values, not their formatted texts: count 3, sum
        // 1000, ratio 33.
        result->setCaption(QStringLiteral("%1|%2|%3").arg(quantidade->value()).arg(face->value()).arg(prazo->value()));
    });
    QStringList startSeen;
    // The report-level hook runs once before printing starts, with the source already set.
    report.setBeforePrint([&] {
        // The start hook may walk the rows; printing starts from the first anyway.
        for (report.source()->first(); !report.source()->eof(); report.source()->next())
            startSeen.append(report.source()->value("VALOR_TITULO").toString());
    });

    MemoryReportSource source({{{"VALOR_TITULO", 100.0}, {"DIAS", 30}, {"VALOR", 1.5}},
                               {{"VALOR_TITULO", 300.0}, {"DIAS", 10}, {"VALOR", QVariant()}},
                               {{"VALOR_TITULO", 600.0}, {"DIAS", 45}, {"VALOR", 2.0}}});
    report.setSource(&source);
    const ReportDocument doc = report.render();
    QCOMPARE(startSeen, (QStringList{"100", "300", "600"}));
    QCOMPARE(doc.textOf("lblAcumulado"), (QStringList{"1,50", "1,50", "3,50"}));
    // (100 x 30 + 300 x 10 + 600 x 45) / 1000 = 33
    QCOMPARE(doc.pages.first().text("lblTotal")->text(), QStringLiteral("3|1000|33"));
    QCOMPARE(doc.pages.first().text("lblPrazoMedio")->text(), QStringLiteral("33,00"));
    QCOMPARE(doc.pages.first().text("lblValorFace")->text(), QStringLiteral("1.000,00"));

    // A new printing starts every aggregate again.
    QCOMPARE(report.render().pages.first().text("lblTotal")->text(), QStringLiteral("3|1000|33"));
}

void TestEngine::fieldTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");

    QTest::newRow("money mask") << QVariant(1234567.5) << "##,##0.00" << "1.234.567,50";
    QTest::newRow("small amount") << QVariant(0.5) << "##,##0.00" << "0,50";
    // A mask with no leading # still rounds to two decimals: −12.345 prints as -12,35.
    QTest::newRow("negative") << QVariant(-12.345) << ",0.00" << "-12,35";
    QTest::newRow("integer with mask") << QVariant(7) << "##,##0.00" << "7,00";
    // A null value prints empty, whatever the mask.
    QTest::newRow("null with mask") << QVariant() << "##,##0.00" << "";
    QTest::newRow("null without mask") << QVariant() << "" << "";
    // A text value is printed as it is; the mask applies only to numbers and dates.
    QTest::newRow("text ignores mask") << QVariant("ABC") << "##,##0.00" << "ABC";
    QTest::newRow("text") << QVariant("Fulano de Tal") << "" << "Fulano de Tal";
    QTest::newRow("integer") << QVariant(42) << "" << "42";
    // With no mask, a float prints with a comma decimal and no thousands grouping.
    QTest::newRow("float") << QVariant(1234.5) << "" << "1234,5";
    QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "" << "05/03/2024";
    // A timestamp whose time is midnight prints as a plain date.
    QTest::newRow("timestamp at midnight") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << ""
                                           << "05/03/2024";
    QTest::newRow("date mask") << QVariant(QDate(2024, 3, 5)) << "dd/mm/yy" << "05/03/24";
}

void TestEngine::fieldTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    Report report;
    report.addBand(BandType::Detail, "DetailBand1", 5)->addField("txtCampo", {0, 0, 40, 0}, "CAMPO", mask);
    // Passing the column list keeps CAMPO a known field even when its value is null.
    MemoryReportSource source({{{"CAMPO", value}}}, {"CAMPO"});
    report.setSource(&source);
    QCOMPARE(report.render().pages.first().text("txtCampo")->text(), expected);
}

void TestEngine::memoTemplateFillsFieldSlots()
{
    Report report;
    ReportBand *title = report.addBand(BandType::Title, "TitleBand1", 10);
    auto *memo = title->addMemo(
        "QRExprMemo1", {0, 0, 180, 0},
        {"TERMO DE ADITIVO NO. {NO_ADITIVO}. AO CONTRATO DE FORMENTO MERCANTIL NO. NO_BORDERO,", "{ CEDENTE }/{DATA}"});
    // With expansion on, each {NAME} is replaced by the field's formatted value, and spaces inside
    // the braces are ignored. NO_BORDERO, with no braces, stays literal.
    memo->setExpandFields(true);
    // This memo has no expansion, so its braces print literally.
    auto *plain = title->addMemo("QRMemo2", {0, 20, 180, 0}, {"{NO_ADITIVO} literal"});
    MemoryReportSource source({{{"NO_ADITIVO", 15}, {"CEDENTE", "Fulano"}, {"DATA", QDate(2024, 1, 2)}}});
    report.setSource(&source);
    const ReportPage page = report.render().pages.first();
    QCOMPARE(page.text("QRExprMemo1")->lines,
             (QStringList{"TERMO DE ADITIVO NO. 15. AO CONTRATO DE FORMENTO MERCANTIL NO. NO_BORDERO,",
                          "Fulano/02/01/2024"}));
    QCOMPARE(page.text("QRMemo2")->text(), QStringLiteral("{NO_ADITIVO} literal"));
    Q_UNUSED(plain);
}

void TestEngine::wordWrapKeepsIndentationAndBreaksLongWords()
{
    Report report;
    ReportBand *title = report.addBand(BandType::Title, "TitleBand1", 10);
    title->setStretch(true);
    // The memo holds a line indented with spaces, an empty line, and a 36-letter word too long for
    // 40 mm.
    title->addMemo("memClausula", {0, 0, 40, 0},
                   {"     O Presente Termo Aditivo ao Contrato", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ"});
    // The runs of several spaces between words must not leave spaces at either end of a wrapped
    // line.
    auto *label = title->addLabel("lblLongo", {0, 60, 40, 0}, "palavras  que   não cabem numa linha só");
    label->setWordWrap(true);
    // Without word wrap, the label stays one line even though it is wider than 20 mm.
    title->addLabel("lblSemQuebra", {0, 90, 20, 0}, "um texto longo que não quebra");
    const ReportPage page = report.render().pages.first();

    const ReportTextItem *memo = page.text("memClausula");
    QVERIFY(memo->lines.size() >= 4);
    QVERIFY(memo->lines.first().startsWith("     O Presente"));
    const int blank = int(memo->lines.indexOf(QString()));
    QVERIFY(blank > 0);
    QCOMPARE(memo->lines.mid(blank + 1).join(QString()), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ"));
    QVERIFY(memo->lines.size() > blank + 2); // the long word was broken
    const QFont font = memo->font;
    for (const QString &line : memo->lines) {
        QVERIFY2(!line.endsWith(u' '), qPrintable(line));
        // The advance in device units times 25.4 over the font's DPI gives millimetres. 42 allows
        // 2 mm beyond the 40 mm width.
        QVERIFY2(QFontMetricsF(font).horizontalAdvance(line) * 25.4 / QFontMetricsF(font).fontDpi() <= 42,
                 qPrintable(line));
    }
    const ReportTextItem *wrapped = page.text("lblLongo");
    QVERIFY(wrapped->lines.size() > 1);
    for (const QString &line : wrapped->lines)
        QVERIFY2(!line.startsWith(u' ') && !line.endsWith(u' '), qPrintable(line));
    QCOMPARE(page.text("lblSemQuebra")->lines.size(), 1);
}

void TestEngine::unknownFieldRaises()
{
    Report report;
    report.addBand(BandType::Detail, "DetailBand1", 5)->addField("txtX", {0, 0, 10, 0}, "NAO_EXISTE");
    MemoryReportSource source({{{"CAMPO", 1}}});
    report.setSource(&source);
    try {
        report.render();
        QFAIL("no error raised");
    } catch (const Error &error) {
        QCOMPARE(error.message(), QStringLiteral("Field 'NAO_EXISTE' not found"));
    }
}

void TestEngine::missingFontsFallBackToMetricCompatibleOnes_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("printed");
    QTest::newRow("Arial") << "Arial" << "Liberation Sans";
    QTest::newRow("Courier New") << "Courier New" << "Liberation Mono";
    QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif";
}

void TestEngine::missingFontsFallBackToMetricCompatibleOnes()
{
    QFETCH(QString, family);
    QFETCH(QString, printed);
    // The substitutions are installed before any QFontInfo asks which family resolves.
    InstallReportFontSubstitutions();
    // An installed family resolves to itself, so there is nothing to check.
    if (QFontDatabase::hasFamily(family))
        QSKIP("the font is installed here");
    QCOMPARE(QFontInfo(QFont(family, 10)).family(), printed);

    // The report's default font, and an element's own family, print that way.
    Report report;
    ReportBand *title = report.addBand(BandType::Title, "TitleBand1", 10);
    title->addLabel("lblPadrao", {0, 0, 0, 0}, "x");
    title->addLabel("lblFamilia", {0, 5, 0, 0}, "x")->setFontFamily(family);
    const ReportPage page = report.render().pages.first();
    QCOMPARE(QFontInfo(page.text("lblPadrao")->font).family(), QStringLiteral("Liberation Sans"));
    // The element keeps the family it asked for, and QFontInfo shows the family actually used.
    QCOMPARE(page.text("lblFamilia")->font.family(), family);
    QCOMPARE(QFontInfo(page.text("lblFamilia")->font).family(), printed);
}

void TestEngine::pagesLaidOutOnDemandEqualTheEagerOnes()
{
    // Groups whose footers sum and reset, a running total kept by a hook,
    // page numbers, a stretching memo and a summary: 3,000 rows, 120 pages.
    ListReport list;
    list.report.setPrintDateTime(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
    ReportBand *group = list.report.addBand(BandType::GroupHeader, "GroupHeaderBand1", 6);
    group->setGroupField("CEDENTE");
    group->addField("txtCedente", {0, 0, 80, 0}, "CEDENTE");
    ReportBand *footer = list.report.addBand(BandType::GroupFooter, "GroupFooterBand1", 6);
    group->setFooterBand(footer);
    footer->addSum("lblSoma", {100, 0, 30, 0}, "VALOR", "##,##0.00", Qt::AlignRight)->setResetAfterPrint(true);
    list.detail->setStretch(true);
    list.detail->addFieldMemo("memObs", {90, 0, 40, 0}, "OBS");
    auto *running = list.detail->addLabel("lblAcumulado", {140, 0, 40, 0}, "", Qt::AlignRight);
    double acumulado = 0;
    // The start hook zeroes the running total, so every layout run, whether eager, pager or
    // re-run, prints the same captions.
    list.report.setBeforePrint([&] { acumulado = 0; });
    list.detail->setBeforePrint([&](ReportBand *, bool &) {
        acumulado += list.report.value("VALOR").toDouble();
        running->setCaption(FloatToStrF(acumulado, TFloatFormat::ffNumber, 18, 2));
    });
    QList<QVariantMap> rows;
    for (int i = 1; i <= 3000; ++i)
        rows.append({{"NUM", i},
                     {"NOME", QStringLiteral("Sacado %1").arg(i)},
                     {"CEDENTE", QStringLiteral("CEDENTE %1").arg(i / 37)},
                     {"VALOR", i * 1.25},
                     {"OBS", i % 97 == 0 ? QStringLiteral("observação longa que ocupa mais de uma linha do memo") : ""}});
    MemoryReportSource source(rows);
    list.report.setSource(&source);

    const ReportDocument eager = list.report.render();
    // More pages than ReportPages keeps at once, so some pages must be let go and laid out again.
    QVERIFY(eager.pageCount() > ReportPages::MaxKeptPages);
    QList<QStringList> expected;
    for (const ReportPage &page : eager.pages)
        expected << PageDump(page);

    // Page after page from a pager.
    {
        ReportPager pager(list.report);
        QCOMPARE(pager.title(), eager.title);
        ReportPage page;
        int n = 0;
        // nextPage fills the given page and returns false once no page is left.
        while (pager.nextPage(page)) {
            QCOMPARE(PageDump(page), expected.at(n));
            ++n;
        }
        QCOMPARE(n, eager.pageCount());
        QVERIFY(pager.atEnd());
    }

    // Asked for out of order: only what is needed is laid out, pages let go
    // are laid out again, and every page is the eager one.
    ReportPages pages(list.report);
    QCOMPARE(PageDump(*pages.page(2)), expected.at(2));
    // Asking for index 2 lays out pages only up to it, so three pages are known.
    QCOMPARE(pages.knownPageCount(), 3);
    QVERIFY(!pages.isComplete());
    const int last = eager.pageCount() - 1;
    QCOMPARE(PageDump(*pages.page(last)), expected.at(last));
    // An index past the last page returns null, and the layout is then complete.
    QVERIFY(!pages.page(last + 1));
    QVERIFY(pages.isComplete());
    QCOMPARE(pages.knownPageCount(), eager.pageCount());
    // Reaching the last page took one continuous layout run.
    QCOMPARE(pages.layoutRuns(), 1);
    QCOMPARE(PageDump(*pages.page(1)), expected.at(1)); // let go meanwhile: laid out again
    QCOMPARE(pages.layoutRuns(), 2);
    QCOMPARE(PageDump(*pages.page(last - 1)), expected.at(last - 1));
    const ReportDocument all = pages.document();
    QCOMPARE(all.pageCount(), eager.pageCount());
    for (int i = 0; i < all.pageCount(); ++i)
        QCOMPARE(PageDump(all.pages.at(i)), expected.at(i));

    // Another printing of the report in between stops a pager: the pages
    // are laid out anew from the first.
    ReportPages other(list.report);
    QCOMPARE(PageDump(*other.page(0)), expected.at(0));
    // This render in between is the other printing that stops the pager above.
    QCOMPARE(list.report.render().pageCount(), eager.pageCount());
    QCOMPARE(PageDump(*other.page(5)), expected.at(5));
    // Page 5 needed a second run, started again from the first page.
    QCOMPARE(other.layoutRuns(), 2);
}

void TestEngine::fittedTextIsTheLongestPrefixThatFits()
{
    // Cutting a character at a time from the end until the rest fits is what
    // the fitted text must equal, whatever the text and the width.
    const QStringList texts{"DISTRIBUIDORA DE BEBIDAS LITORAL SUL LTDA", "AV. VERÃO & TÊXTEIS ÁVILA",
                            "1.234.567,89", "31/12/2024", "WWWWWWWWWWWWWWWWWWWW", "iiiiiiiiiiiiii", "Tô", "", "x"};
    QFont font("Arial", 8);
    // Every property counts as explicitly set.
    font.setResolveMask(QFont::AllPropertiesResolved);
    QFont bold = font;
    bold.setBold(true);
    for (const QFont &f : {font, bold}) {
        for (const QString &text : texts) {
            // 81 widths, from 0 to 60 mm in steps of 0.75 mm.
            for (qreal width = 0; width <= 60; width += 0.75) {
                // Millimetres become measuring units: 25.4 mm equals ReportMeasureDpi units.
                const qreal limit = width * ReportMeasureDpi / 25.4;
                QString chopped = text;
                // Chopping stops at the empty string, which is the result when not even one
                // character fits, as at width 0.
                while (!chopped.isEmpty() && ReportTextAdvance(f, chopped) > limit)
                    chopped.chop(1);
                const QString fitted = ReportFitText(text, f, [limit](qreal advance) { return advance <= limit; });
                QCOMPARE(fitted, chopped);
            }
        }
    }
}

QTEST_MAIN(TestEngine)
#include "test_engine.moc"
