/*
 * Builds the pieces the title reports share. Numero formats an amount through FloatToStrF;
 * PreparaConsulta sets a report's page layout and attaches a new read-only data set to it;
 * CriaCabecalhoConsulta adds the page header band, whose three labels the report's own hook fills
 * at print time. TextoPeriodo and CortaNaLargura produce captions for those labels and for detail
 * fields.
 */
#include "reports/relatorio_comum.h"

#include "platform/data/sqlclientdataset.h"
#include "platform/text/format.h"


using platform::BandType;
using platform::ReportBand;

namespace reports {

QString Numero(double valor)
{
    // ffNumber with 2 digits gives grouped thousands and two decimals, so 1234.5 prints as
    // "1.234,50".
    return FloatToStrF(valor, TFloatFormat::ffNumber, 18, 2);
}

platform::SqlClientDataSet *PreparaConsulta(platform::Report *report)
{
    report->setMargins(QMarginsF(10, 10, 10, 10));
    report->setFont(QFont(QStringLiteral("Arial"), 10));
    report->setFirstPageHeader(true);
    report->setLastPageFooter(true);

    // The data set is parented to the report and becomes its data set; AllowedChanges::None keeps
    // the rows read-only.
    auto *cds = new platform::SqlClientDataSet(report);
    cds->setObjectName(QStringLiteral("CDS"));
    cds->setAllowedChanges(platform::AllowedChanges::None);
    report->setDataSet(cds);
    return cds;
}

CabecalhoConsulta CriaCabecalhoConsulta(platform::Report *report)
{
    CabecalhoConsulta c;
    // The band is 27 high, and the rule at 25 closes it just above its lower edge.
    c.banda = report->addBand(BandType::PageHeader, QStringLiteral("_bndCabecalho"), 27);
    ReportBand *b = c.banda;
    auto *titulo = Negrito(b->addLabel(QStringLiteral("QRLabel1"), {0, 0, 130, 0},
                                       QStringLiteral("Ravaduz Odivozozi ri Dazudovar")));
    titulo->setPointSize(12);
    // Page number (150 + 40) and date and time (140 + 50) both end at 190, the right edge of the
    // 190 mm between the 10 mm margins.
    b->addSystemData(QStringLiteral("QRSysData1"), {150, 0.5, 40, 0}, platform::ReportSystemData::Kind::PageNumber,
                     QStringLiteral("Pag.: "), Qt::AlignRight);
    b->addSystemData(QStringLiteral("QRSysData2"), {140, 5.5, 50, 0}, platform::ReportSystemData::Kind::DateTime, {},
                     Qt::AlignRight);
    // The placeholder captions stay only until the report's header hook replaces them.
    c.lblTipoRelatorio = Negrito(b->addLabel(QStringLiteral("lblTipoRelatorio"), {0, 8, 130, 0},
                                             QStringLiteral("lblTipoRelatorio")));
    c.lblPesquisaPor = b->addLabel(QStringLiteral("lblPesquisaPor"), {0, 13.5, 130, 0},
                                   QStringLiteral("lblPesquisaPor"));
    c.lblPeriodo = b->addLabel(QStringLiteral("lblPeriodo"), {0, 18.5, 130, 0}, QStringLiteral("lblPeriodo"));
    b->addRule(QStringLiteral("QRShape1"), {0, 25, 190, 25});
    return c;
}

QString TextoPeriodo(const QDate &inicio, const QDate &fim)
{
    return QStringLiteral("Período de ") + DateToStr(inicio) + QStringLiteral(" á ") + DateToStr(fim);
}

QString CortaNaLargura(const QString &text, const QFont &font, qreal widthMm)
{
    // Measured as the report lays text out (and with its kept measurements).
    const qreal largura = widthMm * platform::ReportMeasureDpi / 25.4;
    // ReportFitText keeps text only while the predicate accepts its advance, so the result never
    // measures wider than largura.
    return platform::ReportFitText(text, font, [largura](qreal avanco) { return avanco <= largura; });
}

} // namespace reports
