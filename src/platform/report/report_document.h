#pragma once

// The page model a report renders to: pages of positioned texts and lines,
// all measured in millimetres from the paper's top-left corner, each carrying
// the name of the element that printed it. It paints on any paint device:
// the preview, a printer, a PDF file or an image.

#include <QFont>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

class QImage;
class QPagedPaintDevice;
class QPainter;
class QPaintDevice;

namespace platform {

struct ReportTextItem {
    QString name;      // the element's name
    QString band;      // the band's name
    QStringList lines; // one entry per printed line
    QRectF rect;       // mm; the lines run down from its top
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    qreal lineHeight = 0; // mm

    QString text() const { return lines.join(u'\n'); }
};

struct ReportLineItem {
    QString name;
    QString band;
    QLineF line; // mm
    qreal width = 0.25; // mm
    Qt::PenStyle style = Qt::SolidLine;
};

struct ReportPage {
    int number = 0;
    QSizeF size; // mm
    QList<ReportTextItem> texts;
    QList<ReportLineItem> lines;

    // The first text printed by the named element on this page, or nullptr.
    const ReportTextItem *text(const QString &name) const;
    QList<ReportTextItem> textsNamed(const QString &name) const;
    const ReportLineItem *line(const QString &name) const;
    bool hasLine(const QString &name) const { return line(name) != nullptr; }
    // Texts of the page in reading order (top to bottom, left to right).
    QStringList allText() const;
};

struct ReportDocument {
    QString title;
    QList<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
    // Every text of the named element, page after page.
    QList<ReportTextItem> textsNamed(const QString &name) const;
    // The texts of those items.
    QStringList textOf(const QString &name) const;
};

// Pages one after the other: fills in the next page, false after the last.
// Painting from a stream holds one page at a time.
using ReportPageStream = std::function<bool(ReportPage &page)>;

// Paints one page at the device's resolution, millimetres from its top-left.
void PaintReportPage(const ReportPage &page, QPainter &painter, QPaintDevice *device);
// Sets a printer or PDF writer to the document's paper, without margins (a
// printer prints from the paper's corner).
void SetupReportDevice(const ReportDocument &document, QPagedPaintDevice *device);
void SetupReportDevice(const QString &title, const QSizeF &pageSize, QPagedPaintDevice *device);
// Paints every page on a set-up printer or PDF writer, a new sheet for each
// page after the first.
void PaintReport(const ReportDocument &document, QPagedPaintDevice *device);
void PaintReport(const ReportPageStream &pages, QPagedPaintDevice *device);
// Writes the document as a PDF file; raises platform::Error on failure.
void WriteReportPdf(const ReportDocument &document, const QString &fileName);
void WriteReportPdf(const QString &title, const QSizeF &pageSize, const ReportPageStream &pages,
                    const QString &fileName);
// One page as a white image at the given resolution.
QImage RenderReportPage(const ReportPage &page, int dotsPerInch);

} // namespace platform
