/*
 * Looks up texts and lines by element name and paints pages onto any device, converting
 * millimetres to device dots. PaintReportPage draws a page's lines first and then its texts, one
 * printed line at a time. Printers and PDF files take the same path: SetupReportDevice sets a
 * margin-free layout from the first page's size, and then PaintPages pulls pages one by one from a
 * ReportPageStream, starting a new sheet before each page after the first. PagesOf turns a whole
 * ReportDocument into such a stream that refers to the document, so the document must outlive it.
 * RenderReportPage reuses the same painting on a white image.
 */
#include "platform/report/report_document.h"

#include "platform/text/error.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace platform {

// Linear search. The pointer points into texts, so it is valid only while that list is unchanged.
const ReportTextItem *ReportPage::text(const QString &name) const
{
    for (const ReportTextItem &item : texts) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

// Matches are copied in the order they were added; the list is empty when nothing matches.
QList<ReportTextItem> ReportPage::textsNamed(const QString &name) const
{
    QList<ReportTextItem> found;
    for (const ReportTextItem &item : texts) {
        if (item.name == name)
            found.append(item);
    }
    return found;
}

const ReportLineItem *ReportPage::line(const QString &name) const
{
    for (const ReportLineItem &item : lines) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

QStringList ReportPage::allText() const
{
    QList<const ReportTextItem *> ordered;
    for (const ReportTextItem &item : texts)
        ordered.append(&item);
    // Texts whose tops lie within half a millimetre share a printed line.
    std::stable_sort(ordered.begin(), ordered.end(), [](const ReportTextItem *a, const ReportTextItem *b) {
        // Example: tops of 10.0 and 10.3 differ by 0.3 mm, so their left edges decide the order;
        // tops of 10.0 and 11.0 sort by top. stable_sort keeps the order of addition for items
        // that tie on both.
        if (std::abs(a->rect.top() - b->rect.top()) > 0.5)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList result;
    for (const ReportTextItem *item : ordered)
        result.append(item->text());
    return result;
}

QList<ReportTextItem> ReportDocument::textsNamed(const QString &name) const
{
    QList<ReportTextItem> found;
    // Pages are visited in order, so matches follow page order and then each page's own order.
    for (const ReportPage &page : pages)
        found.append(page.textsNamed(name));
    return found;
}

QStringList ReportDocument::textOf(const QString &name) const
{
    QStringList result;
    for (const ReportTextItem &item : textsNamed(name))
        result.append(item.text());
    return result;
}

void PaintReportPage(const ReportPage &page, QPainter &painter, QPaintDevice *device)
{
    // Dots per millimetre. A 600 dpi PDF writer gives about 23.6, so a 0.25 mm rule is about 5.9
    // dots wide.
    const qreal dotsX = device->logicalDpiX() / 25.4;
    const qreal dotsY = device->logicalDpiY() / 25.4;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    for (const ReportLineItem &item : page.lines) {
        // The pen is at least one dot wide, so hairlines stay visible at low resolutions; the
        // width uses the horizontal scale only.
        QPen pen(Qt::black, std::max<qreal>(1.0, item.width * dotsX));
        pen.setStyle(item.style);
        // Flat caps end each stroke exactly at its endpoints instead of extending past them.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(item.line.x1() * dotsX, item.line.y1() * dotsY),
                         QPointF(item.line.x2() * dotsX, item.line.y2() * dotsY));
    }

    painter.setPen(Qt::black);
    // Most texts of a page share a few fonts: the painter's font is set
    // only when it changes.
    QFont lastFont;
    bool fontSet = false;
    for (const ReportTextItem &item : page.texts) {
        // Only the horizontal alignment is kept; each line is placed at the top of its own strip,
        // unclipped and on a single line.
        const int flags = int(item.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextDontClip
                          | Qt::TextSingleLine;
        for (int i = 0; i < item.lines.size(); ++i) {
            if (item.lines.at(i).isEmpty())
                continue; // an empty line leaves no ink
            if (!fontSet || !(item.font == lastFont)) {
                // The font's point size is physical: the painter scales it
                // by the device's resolution, so only positions need
                // converting. Every attribute counts as set, so that the
                // painter does not fill any in from the device's default.
                QFont font(item.font, device);
                font.setResolveMask(QFont::AllPropertiesResolved);
                painter.setFont(font);
                lastFont = item.font;
                fontSet = true;
            }
            // Line i sits i line heights below the item's top. For example, a top of 20 mm, a line
            // height of 5 mm and i = 2 give 30 mm, which is then scaled by dotsY.
            const QRectF lineRect(item.rect.left() * dotsX, (item.rect.top() + i * item.lineHeight) * dotsY,
                                  item.rect.width() * dotsX, item.lineHeight * dotsY);
            painter.drawText(lineRect, flags, item.lines.at(i));
        }
    }
    // restore undoes the render hints, pen and font changed above.
    painter.restore();
}

// The size is stored in portrait form with an orientation flag, so 297×210 mm becomes 210×297 in
// landscape.
static QPageLayout LayoutFor(QSizeF size)
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    if (size.width() > size.height()) {
        size.transpose();
        orientation = QPageLayout::Landscape;
    }
    return QPageLayout(QPageSize(size, QPageSize::Millimeter), orientation, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Each page is painted and let go before the next is asked for.
static void PaintPages(const ReportPageStream &pages, QPagedPaintDevice *device, QPainter &painter)
{
    ReportPage page;
    // The stream refills the same page object each time, so only one page is held at once.
    for (bool first = true; pages(page); first = false) {
        if (!first)
            device->newPage();
        PaintReportPage(page, painter, device);
    }
}

static ReportPageStream PagesOf(const ReportDocument &document)
{
    // The lambda keeps its own position in next and refers to document by reference.
    return [&document, next = qsizetype(0)](ReportPage &page) mutable {
        if (next >= document.pages.size())
            return false;
        page = document.pages.at(next++);
        return true;
    };
}

static QSizeF PageSizeOf(const ReportDocument &document)
{
    // With no pages, the device falls back to A4 portrait, 210×297 mm.
    return document.pages.isEmpty() ? QSizeF(210, 297) : document.pages.first().size;
}

void SetupReportDevice(const ReportDocument &document, QPagedPaintDevice *device)
{
    SetupReportDevice(document.title, PageSizeOf(document), device);
}

void SetupReportDevice(const QString &title, const QSizeF &pageSize, QPagedPaintDevice *device)
{
    device->setPageLayout(LayoutFor(pageSize));
    // Devices other than QPrinter, such as the PDF writer, get only the layout.
    if (auto *printer = dynamic_cast<QPrinter *>(device)) {
        // Positions are measured from the paper's corner, not the printable
        // area (set after the layout, which would undo it).
        printer->setFullPage(true);
        // A document name already set on the printer is kept.
        if (printer->docName().isEmpty())
            printer->setDocName(title);
    }
}

void PaintReport(const ReportDocument &document, QPagedPaintDevice *device)
{
    PaintReport(PagesOf(document), device);
}

void PaintReport(const ReportPageStream &pages, QPagedPaintDevice *device)
{
    QPainter painter;
    if (!painter.begin(device))
        throw Error(QStringLiteral("Printer selected is not valid"));
    PaintPages(pages, device, painter);
    painter.end();
}

void WriteReportPdf(const ReportDocument &document, const QString &fileName)
{
    WriteReportPdf(document.title, PageSizeOf(document), PagesOf(document), fileName);
}

void WriteReportPdf(const QString &title, const QSizeF &pageSize, const ReportPageStream &pages,
                    const QString &fileName)
{
    QPdfWriter writer(fileName);
    // PaintReportPage takes its scale from the device's resolution, so this fixes the dots per
    // millimetre of the file.
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Factoring"));
    // Called after the title is set; on a QPdfWriter only the page layout changes.
    SetupReportDevice(title, pageSize, &writer);
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
    PaintPages(pages, &writer, painter);
    painter.end();
}

QImage RenderReportPage(const ReportPage &page, int dotsPerInch)
{
    const qreal dots = dotsPerInch / 25.4;
    // Pixel size from millimetres. Example: an A4 page at 96 dpi gives round(210×96/25.4) = 794 by
    // round(297×96/25.4) = 1123 pixels.
    QImage image(qRound(page.size.width() * dots), qRound(page.size.height() * dots), QImage::Format_RGB32);
    // The image's stored resolution matches its pixel size, so PaintReportPage, which reads the
    // device's logical DPI, scales positions to fit. For example, 96 dpi gives 3780 dots per
    // metre.
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // An RGB32 image is created without set contents, so it is filled white before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintReportPage(page, painter, &image);
    painter.end();
    return image;
}

} // namespace platform
