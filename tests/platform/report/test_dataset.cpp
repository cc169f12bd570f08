// Printing the rows of a data set of the data-set layer.

#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "platform/text/error.h"

#include <QtTest>

using namespace platform;

namespace {

// The fields of a borderô's data set, with the money display format the
// report windows set after opening it.
void Declare(DataSet &cds)
{
    cds.addField("CEDENTE", FieldType::String, 40);
    // The detail's txtValor has no mask of its own, so it prints with this display format: 1234.5
    // shows as "1.234,50", with dots between thousands and a comma before the decimals.
    cds.addField("VALOR_TITULO", FieldType::Float)->setDisplayFormat("##,##0.00");
    cds.addField("DIAS", FieldType::Integer);
    cds.addField("VENCIMENTO_ORIGINAL", FieldType::Date);
    cds.addField("Ref01", FieldType::Memo);
    // Open comes only after every field is declared, and AppendRow expects the set to be open with
    // all five columns.
    cds.Open();
}

// Each row is built between Append and Post, and all five fields are written every time. The memo
// text is always the same two CRLF-terminated lines.
void AppendRow(DataSet &cds, const QString &cedente, const QVariant &valor, int dias, const QDate &vencimento)
{
    cds.Append();
    cds.FieldByName("CEDENTE")->setAsString(cedente);
    // The value goes in as a QVariant so a caller can pass a null one. The second ALFA row does
    // this: it prints as empty text and adds nothing to the sum or the ratio.
    cds.FieldByName("VALOR_TITULO")->setValue(valor);
    cds.FieldByName("DIAS")->setAsInteger(dias);
    cds.FieldByName("VENCIMENTO_ORIGINAL")->setAsDate(vencimento);
    // The final CRLF adds no line, so the memo prints exactly two lines.
    cds.FieldByName("Ref01")->setAsString(QStringLiteral("linha um\r\nlinha dois\r\n"));
    cds.Post();
}

// A report grouped on CEDENTE, with a detail, a group footer and a summary. Every printing appends
// the DIAS value its footer hook sees to diasNoRodape.
struct GroupedReport {
    Report report;
    QList<int> diasNoRodape;
    GroupedReport()
    {
        // A new group opens whenever CEDENTE differs from the previous row.
        ReportBand *group = report.addBand(BandType::GroupHeader, "QRGroup1", 6);
        group->setGroupField("CEDENTE");
        group->addField("txtCedente", {0, 0, 60, 0}, "CEDENTE");
        ReportBand *detail = report.addBand(BandType::Detail, "DetailBand1", 10);
        detail->addField("txtValor", {60, 0, 30, 0}, "VALOR_TITULO", {}, Qt::AlignRight);
        detail->addField("txtVencimento", {100, 0, 25, 0}, "VENCIMENTO_ORIGINAL");
        detail->addFieldMemo("memRef", {130, 0, 60, 0}, "Ref01");
        ReportBand *footer = report.addBand(BandType::GroupFooter, "QRBand2", 6);
        // The footer is tied to this group, so it prints at each group break, before the next
        // header.
        group->setFooterBand(footer);
        footer->addField("txtCedenteRodape", {0, 0, 60, 0}, "CEDENTE");
        footer->addField("txtValorRodape", {100, 0, 30, 0}, "VALOR_TITULO", {}, Qt::AlignRight);
        // The lambda captures this, so a GroupedReport must stay at the address where it was
        // built.
        footer->setBeforePrint([this](ReportBand *, bool &) { diasNoRodape << report.value("DIAS").toInt(); });
        // The sum restarts after each footer: ALFA gives 1234.5 + null = 1.234,50, and BETA gives
        // 100,00.
        footer->addSum("lblSoma", {60, 0, 30, 0}, "VALOR_TITULO", "##,##0.00", Qt::AlignRight)
            ->setResetAfterPrint(true);
        ReportBand *summary = report.addBand(BandType::Summary, "QRBand1", 6);
        // The count has no reset, so it counts every row: 3 here, 0 on an empty set.
        summary->addCount("lblQuantidade", {0, 0, 20, 0});
        // This is the sum of VALOR_TITULO × DIAS over the sum of VALOR_TITULO, a value-weighted
        // average of DIAS. With no rows it prints 0,00.
        summary->addRatio("lblPrazoMedio", {60, 0, 30, 0}, ReportAggregate::product("VALOR_TITULO", "DIAS"),
                          ReportAggregate::field("VALOR_TITULO"), "##,##0.00", Qt::AlignRight);
    }
};

} // namespace

class TestDataSetSource : public QObject {
    Q_OBJECT

private slots:
    void printsTheRowsOfADataSet();
    void emptyDataSetPrintsTheSummary();
    void unknownFieldRaisesTheDataSetError();
};

void TestDataSetSource::printsTheRowsOfADataSet()
{
    DataSet cds;
    Declare(cds);
    AppendRow(cds, "ALFA", 1234.5, 10, QDate(2024, 7, 1));
    AppendRow(cds, "ALFA", QVariant(), 20, QDate(2024, 7, 2));
    AppendRow(cds, "BETA", 100.0, 40, QDate(2024, 8, 3));
    cds.Last(); // the report starts from the first row wherever the cursor is

    GroupedReport grouped;
    // The data set is only referenced; the report reads it through this pointer when it prints.
    grouped.report.setDataSet(&cds);
    QCOMPARE(grouped.report.dataSet(), &cds);
    // The recorder exists before preview runs, so it captures the one document that preview
    // produces.
    PreviewRecorder recorder;
    grouped.report.preview();
    QCOMPARE(recorder.count(), 1);
    const ReportDocument &doc = recorder.at(0);
    // Fields without a mask of their own print with the field's display format.
    QCOMPARE(doc.textOf("txtValor"), (QStringList{"1.234,50", "", "100,00"}));
    QCOMPARE(doc.textOf("txtVencimento"), (QStringList{"01/07/2024", "02/07/2024", "03/08/2024"}));
    QCOMPARE(doc.textsNamed("memRef").first().lines, (QStringList{"linha um", "linha dois"}));
    QCOMPARE(doc.textOf("txtCedente"), (QStringList{"ALFA", "BETA"}));
    QCOMPARE(doc.textOf("txtCedenteRodape"), (QStringList{"ALFA", "BETA"}));
    // A footer reads the last row of its group, texts as the data set shows them.
    QCOMPARE(doc.textOf("txtValorRodape"), (QStringList{"", "100,00"}));
    // 20 and 40 are the DIAS of the last ALFA row and the last BETA row. This shows the footer
    // hook runs while the cursor is still on its group's last row.
    QCOMPARE(grouped.diasNoRodape, (QList<int>{20, 40}));
    QCOMPARE(doc.textOf("lblSoma"), (QStringList{"1.234,50", "100,00"}));
    QCOMPARE(doc.textOf("lblQuantidade"), QStringList{"3"});
    // (1234,5 x 10 + 0 x 20 + 100 x 40) / 1334,5 = 12,2480...
    QCOMPARE(doc.textOf("lblPrazoMedio"), QStringList{"12,25"});
    // Printing walks the data set to its end, and the cursor is left there.
    QVERIFY(cds.Eof());
}

void TestDataSetSource::emptyDataSetPrintsTheSummary()
{
    DataSet cds;
    Declare(cds);
    GroupedReport grouped;
    grouped.report.setDataSet(&cds);
    // render builds the document directly, without a preview.
    const ReportDocument doc = grouped.report.render();
    // Even with no rows, one page is laid out, and it carries the summary.
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(doc.textOf("txtCedente").isEmpty());
    QVERIFY(doc.textOf("lblSoma").isEmpty());
    // With no rows, the count prints 0 and the ratio prints 0,00 instead of dividing by zero.
    QCOMPARE(doc.textOf("lblQuantidade"), QStringList{"0"});
    QCOMPARE(doc.textOf("lblPrazoMedio"), QStringList{"0,00"});

    // Setting a plain source drops the data set.
    MemoryReportSource rows;
    grouped.report.setSource(&rows);
    QCOMPARE(grouped.report.dataSet(), nullptr);
}

// The unknown field name raises only when render runs. addField accepts it.
void TestDataSetSource::unknownFieldRaisesTheDataSetError()
{
    DataSet cds;
    Declare(cds);
    AppendRow(cds, "ALFA", 1.0, 1, QDate(2024, 1, 1));
    Report report;
    report.addBand(BandType::Detail, "DetailBand1", 5)->addField("txtX", {0, 0, 10, 0}, "NAO_EXISTE");
    report.setDataSet(&cds);
    try {
        report.render();
        QFAIL("no error raised");
    } catch (const Error &error) {
        QCOMPARE(error.message(), QStringLiteral("Field 'NAO_EXISTE' not found"));
    }
}

QTEST_MAIN(TestDataSetSource)
#include "test_dataset.moc"
