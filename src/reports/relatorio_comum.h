#pragma once

// Pieces the printed reports share: the money mask and number text of their
// sums, bold labels, and the page header, layout and data set of the title
// reports of the report selection (titles and totalization).

#include "platform/report/report.h"

#include <QDate>
#include <QFont>
#include <QString>

namespace platform {
class SqlClientDataSet;
} // namespace platform

namespace reports {

// The mask of money fields and sums: "1.234,56".
inline const QString kMascaraValor = QStringLiteral("##,##0.00");

// An amount as the summary captions show it: "1.234,56".
QString Numero(double valor);

// The label set in bold; returns it for chaining.
inline platform::ReportLabel *Negrito(platform::ReportLabel *label)
{
    label->setBold(true);
    return label;
}

// A4 inside 10 mm margins in Arial 10, the page header on the first page and
// the footer on the last; returns the report's read-only data set "CDS".
platform::SqlClientDataSet *PreparaConsulta(platform::Report *report);

// The page header the three reports of the selection share: the caption,
// "Pag.:" with the page number, the date and time of printing and the three
// labels filled in its hook.
struct CabecalhoConsulta {
    platform::ReportBand *banda = nullptr;
    platform::ReportLabel *lblPesquisaPor = nullptr;
    platform::ReportLabel *lblTipoRelatorio = nullptr;
    platform::ReportLabel *lblPeriodo = nullptr;
};
CabecalhoConsulta CriaCabecalhoConsulta(platform::Report *report);
// "Período de 01/03/2013 á 31/03/2013".
QString TextoPeriodo(const QDate &inicio, const QDate &fim);
// The text cut to what fits in the width (mm) in the font, as a field
// clipped to its box prints it.
QString CortaNaLargura(const QString &text, const QFont &font, qreal widthMm);

} // namespace reports
