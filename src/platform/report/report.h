#pragma once

// The banded A4 report every printed document of the system is built on.
//
// A Report holds bands (page header, title, column header, group headers and
// footers keyed on a field, detail, child bands chained to a band, summary,
// page footer); each band holds elements placed in millimetres from the
// band's top-left corner (the band's left is the page's left margin). A band's
// BeforePrint hook runs each time the band is about to print: it may change
// captions, hide elements or suppress the band. Rendering walks the report's
// source and lays the bands out into a page model (report_document.h), which
// the preview, a printer or a PDF file paints.
//
// Bands and elements are QObjects named after the components they stand for,
// so report->findChild<ReportLabel *>("lblTotal") finds an element.

#include "platform/report/report_document.h"
#include "platform/report/report_source.h"

#include <QDateTime>
#include <QFont>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace platform {

class DataSet;
class Report;
class ReportBand;
class ReportEngine;
class ReportPager;

enum class BandType {
    PageHeader,   // top of every page
    Title,        // once, on the first page after the page header
    ColumnHeader, // every page, after the page header (and the title)
    GroupHeader,  // when its group field changes, and before the first row
    Detail,       // once per row
    GroupFooter,  // after the last row of a group (set with setFooterBand)
    Child,        // right after its parent band, when the parent printed
    Summary,      // after the last row (also when there are no rows)
    PageFooter    // bottom of every page
};

// ---------------------------------------------------------------- elements

class ReportElement : public QObject {
    Q_OBJECT
public:
    ReportBand *band() const;
    Report *report() const;

    // Millimetres from the band's top-left. A width of 0 takes the printed
    // text's width; a height of 0 takes its lines' height.
    void setGeometry(qreal left, qreal top, qreal width, qreal height);
    void setGeometry(const QRectF &rect) { m_geometry = rect; }
    QRectF geometry() const { return m_geometry; }

    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    Qt::Alignment alignment() const { return m_alignment; }

    // Font attributes not set here follow the report's font.
    void setFont(const QFont &font) { m_font = font; m_resolvedValid = false; }
    void setFontFamily(const QString &family) { m_font.setFamily(family); m_resolvedValid = false; }
    void setPointSize(qreal points) { m_font.setPointSizeF(points); m_resolvedValid = false; }
    void setBold(bool bold) { m_font.setBold(bold); m_resolvedValid = false; }
    void setItalic(bool italic) { m_font.setItalic(italic); m_resolvedValid = false; }
    void setUnderline(bool underline) { m_font.setUnderline(underline); m_resolvedValid = false; }
    QFont font() const; // resolved against the report's font

    // A disabled element does not print.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Decides, for the page the element lands on, whether it prints there.
    using PrintCondition = std::function<bool(int pageNumber)>;
    void setPrintCondition(PrintCondition condition) { m_printCondition = std::move(condition); }
    bool printsOnPage(int pageNumber) const { return !m_printCondition || m_printCondition(pageNumber); }

protected:
    ReportElement(ReportBand *band, const QString &name);

private:
    QRectF m_geometry;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QFont m_font;
    bool m_enabled = true;
    PrintCondition m_printCondition;
    // The resolved font, kept until the element's or the report's font changes.
    mutable QFont m_resolved;
    mutable bool m_resolvedValid = false;
    mutable quint64 m_resolvedFor = 0;
};

// Static text, or text set in code (typically from a BeforePrint hook).
class ReportLabel : public ReportElement {
    Q_OBJECT
public:
    ReportLabel(ReportBand *band, const QString &name, const QString &caption = QString());
    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const { return m_caption; }
    // With word wrap the caption breaks into lines within the element's width.
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }
    bool wordWrap() const { return m_wordWrap; }

private:
    QString m_caption;
    bool m_wordWrap = false;
};

// Fixed lines, word-wrapped within the element's width. With expanded
// fields, every "{FIELD}" slot prints the current row's text of that field.
class ReportMemo : public ReportElement {
    Q_OBJECT
public:
    ReportMemo(ReportBand *band, const QString &name, const QStringList &lines = {});
    void setLines(const QStringList &lines) { m_lines = lines; }
    QStringList lines() const { return m_lines; }
    void setExpandFields(bool expand) { m_expandFields = expand; }
    bool expandFields() const { return m_expandFields; }
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }
    bool wordWrap() const { return m_wordWrap; }

private:
    QStringList m_lines;
    bool m_expandFields = false;
    bool m_wordWrap = true;
};

// One field of the current row. Numbers print through the mask with
// FormatFloat, dates with FormatDateTime; without a mask the row's display
// text prints. A null field prints empty.
class ReportFieldText : public ReportElement {
    Q_OBJECT
public:
    ReportFieldText(ReportBand *band, const QString &name, const QString &fieldName, const QString &mask = {});
    void setFieldName(const QString &fieldName) { m_fieldName = fieldName; }
    QString fieldName() const { return m_fieldName; }
    void setMask(const QString &mask) { m_mask = mask; }
    QString mask() const { return m_mask; }

private:
    QString m_fieldName;
    QString m_mask;
};

// A text field printed over several lines (its own line breaks, then word wrap).
class ReportFieldMemo : public ReportElement {
    Q_OBJECT
public:
    ReportFieldMemo(ReportBand *band, const QString &name, const QString &fieldName);
    void setFieldName(const QString &fieldName) { m_fieldName = fieldName; }
    QString fieldName() const { return m_fieldName; }
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }
    bool wordWrap() const { return m_wordWrap; }

private:
    QString m_fieldName;
    bool m_wordWrap = true;
};

// A value aggregated over the rows printed so far: COUNT of rows, SUM of a
// term, or the ratio of two sums (0 while the divisor's sum is 0). Every row
// adds to every aggregate of the report as its detail band comes up; with
// reset after print, the aggregate starts again once its band has printed
// (a group footer's sums thus cover one group).
class ReportAggregate : public ReportElement {
    Q_OBJECT
public:
    using Term = std::function<double(const ReportRow &row)>;
    // A field's value as a number; null counts as 0.
    static Term field(const QString &fieldName);
    // The product of two fields, e.g. SUM(VALOR_TITULO * DIAS).
    static Term product(const QString &firstField, const QString &secondField);

    enum class Kind { Count, Sum, Ratio };

    ReportAggregate(ReportBand *band, const QString &name);
    void setCount();
    void setSum(const QString &fieldName) { setSum(field(fieldName)); }
    void setSum(Term term);
    void setRatio(Term numerator, Term denominator);
    Kind kind() const { return m_kind; }

    void setMask(const QString &mask) { m_mask = mask; }
    QString mask() const { return m_mask; }
    void setResetAfterPrint(bool reset) { m_resetAfterPrint = reset; }
    bool resetAfterPrint() const { return m_resetAfterPrint; }

    double value() const; // readable from hooks
    QString text() const; // the value as it prints
    void reset();
    void accumulate(const ReportRow &row);

private:
    Kind m_kind = Kind::Count;
    Term m_numerator;
    Term m_denominator;
    QString m_mask;
    bool m_resetAfterPrint = false;
    qint64 m_count = 0;
    double m_sum = 0;
    double m_divisor = 0;
};

// The print date and time, or the page number, after an optional text.
class ReportSystemData : public ReportElement {
    Q_OBJECT
public:
    enum class Kind { DateTime, Date, Time, PageNumber };
    ReportSystemData(ReportBand *band, const QString &name, Kind kind, const QString &text = {});
    void setKind(Kind kind) { m_kind = kind; }
    Kind kind() const { return m_kind; }
    void setText(const QString &text) { m_text = text; }
    QString text() const { return m_text; }

private:
    Kind m_kind;
    QString m_text;
};

// A straight line, solid or dotted, between two points of the band (mm).
class ReportRule : public ReportElement {
    Q_OBJECT
public:
    enum class Style { Solid, Dotted };
    ReportRule(ReportBand *band, const QString &name, const QLineF &line, Style style = Style::Solid);
    void setLine(const QLineF &line) { m_line = line; }
    QLineF line() const { return m_line; }
    void setStyle(Style style) { m_style = style; }
    Style style() const { return m_style; }
    void setWidth(qreal millimetres) { m_width = millimetres; }
    qreal width() const { return m_width; }

private:
    QLineF m_line;
    Style m_style;
    qreal m_width = 0.25;
};

// ------------------------------------------------------------------- bands

class ReportBand : public QObject {
    Q_OBJECT
public:
    BandType type() const { return m_type; }
    Report *report() const { return m_report; }

    void setHeight(qreal millimetres) { m_height = millimetres; }
    qreal height() const { return m_height; }
    // A stretching band grows to fit its memos and word-wrapped labels; a
    // band too tall for a page continues on the next one.
    void setStretch(bool stretch) { m_stretch = stretch; }
    bool stretch() const { return m_stretch; }
    // A disabled band does not print (nor do its child bands).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Runs each time the band is about to print; clearing printBand
    // suppresses this printing (and the band's child bands).
    using BeforePrintHook = std::function<void(ReportBand *band, bool &printBand)>;
    void setBeforePrint(BeforePrintHook hook) { m_beforePrint = std::move(hook); }

    // Group headers: the field whose change starts a new group, and the
    // footer band that closes each group.
    void setGroupField(const QString &fieldName) { m_groupField = fieldName; }
    QString groupField() const { return m_groupField; }
    void setFooterBand(ReportBand *footer);
    ReportBand *footerBand() const { return m_footer; }

    // Child bands print right after this band, in the order added.
    ReportBand *addChildBand(const QString &name, qreal height);
    ReportBand *parentBand() const { return m_parent; }
    QList<ReportBand *> childBands() const { return m_children; }

    QList<ReportElement *> elements() const;

    // Element factories; rect is left, top, width, height in mm (see setGeometry).
    ReportLabel *addLabel(const QString &name, const QRectF &rect, const QString &caption = {},
                          Qt::Alignment alignment = Qt::AlignLeft);
    ReportMemo *addMemo(const QString &name, const QRectF &rect, const QStringList &lines = {});
    ReportFieldText *addField(const QString &name, const QRectF &rect, const QString &fieldName,
                              const QString &mask = {}, Qt::Alignment alignment = Qt::AlignLeft);
    ReportFieldMemo *addFieldMemo(const QString &name, const QRectF &rect, const QString &fieldName);
    ReportAggregate *addCount(const QString &name, const QRectF &rect, Qt::Alignment alignment = Qt::AlignLeft);
    ReportAggregate *addSum(const QString &name, const QRectF &rect, const QString &fieldName,
                            const QString &mask = {}, Qt::Alignment alignment = Qt::AlignLeft);
    ReportAggregate *addRatio(const QString &name, const QRectF &rect, ReportAggregate::Term numerator,
                              ReportAggregate::Term denominator, const QString &mask = {},
                              Qt::Alignment alignment = Qt::AlignLeft);
    ReportSystemData *addSystemData(const QString &name, const QRectF &rect, ReportSystemData::Kind kind,
                                    const QString &text = {}, Qt::Alignment alignment = Qt::AlignLeft);
    ReportRule *addRule(const QString &name, const QLineF &line, ReportRule::Style style = ReportRule::Style::Solid);

private:
    friend class Report;
    friend class ReportEngine;
    ReportBand(Report *report, BandType type, const QString &name, qreal height);

    Report *m_report;
    BandType m_type;
    qreal m_height;
    bool m_stretch = false;
    bool m_enabled = true;
    BeforePrintHook m_beforePrint;
    QString m_groupField;
    ReportBand *m_footer = nullptr;
    ReportBand *m_parent = nullptr;
    QList<ReportBand *> m_children;
};

// ------------------------------------------------------------------ report

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // A4, portrait unless set otherwise.
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    QSizeF pageSize() const; // mm
    void setMargins(const QMarginsF &millimetres) { m_margins = millimetres; }
    QMarginsF margins() const { return m_margins; }
    // The default font of every element (Arial 10 unless set).
    void setFont(const QFont &font) { m_font = font; ++m_fontGeneration; }
    QFont font() const { return m_font; }
    quint64 fontGeneration() const { return m_fontGeneration; }
    // With no rows, print the headers and the summary anyway (the default).
    void setPrintIfEmpty(bool print) { m_printIfEmpty = print; }
    bool printIfEmpty() const { return m_printIfEmpty; }
    void setFirstPageHeader(bool print) { m_firstPageHeader = print; }
    bool firstPageHeader() const { return m_firstPageHeader; }
    void setLastPageFooter(bool print) { m_lastPageFooter = print; }
    bool lastPageFooter() const { return m_lastPageFooter; }
    // The document's name in the preview, the print queue and the PDF.
    void setReportTitle(const QString &title) { m_title = title; }
    QString reportTitle() const;

    // Page header, title, column header, detail, summary and page footer
    // are one of a kind; group headers and footers may be several.
    ReportBand *addBand(BandType type, const QString &name, qreal height);
    QList<ReportBand *> bands() const { return m_bands; }
    ReportBand *band(const QString &name) const;
    ReportElement *element(const QString &name) const;

    // The rows to print; the report does not own them.
    void setSource(ReportSource *source);
    ReportSource *source() const { return m_source; }
    // Prints the rows of a data set (through a DataSetReportSource the
    // report keeps): fields print with their display formats.
    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const;
    // The row being printed, for hooks: the current row, except in a group
    // footer, where it is the last row of the group that ended.
    const ReportRow &row() const;
    QVariant value(const QString &fieldName) const { return row().value(fieldName); }
    QString displayText(const QString &fieldName) const { return row().displayText(fieldName); }

    // Runs as each printing starts, before the first band.
    void setBeforePrint(std::function<void()> hook) { m_beforePrint = std::move(hook); }
    // The page being laid out (during printing), or the last page count.
    int pageNumber() const { return m_pageNumber; }
    // The stamp system-data elements print; the time of printing when unset.
    void setPrintDateTime(const QDateTime &stamp) { m_printDateTime = stamp; }

    // Lays the report out into pages, all of them held in the document
    // (tests and short documents; see ReportPager for long ones).
    ReportDocument render();
    // Shows the report in the modal preview, from which the user prints; the
    // preview lays out the pages as they are shown (see report_preview.h for
    // how tests capture it).
    void preview(QWidget *parent = nullptr);
    // Prints on the given printer, page by page as they are laid out.
    void print(QPrinter *printer);
    // Writes a PDF file, page by page as they are laid out.
    void exportPdf(const QString &fileName);

private:
    friend class ReportBand;
    friend class ReportEngine;
    friend class ReportPager;
    ReportBand *uniqueBand(BandType type) const;

    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{10, 10, 10, 10};
    QFont m_font;
    quint64 m_fontGeneration = 1;
    bool m_printIfEmpty = true;
    bool m_firstPageHeader = true;
    bool m_lastPageFooter = true;
    QString m_title;
    QList<ReportBand *> m_bands;
    ReportSource *m_source = nullptr;
    std::unique_ptr<ReportSource> m_ownedSource;
    const ReportRow *m_row = nullptr;
    std::function<void()> m_beforePrint;
    int m_pageNumber = 0;
    QDateTime m_printDateTime;
    ReportPager *m_pager = nullptr; // the printing under way
};

// One printing of a report, laid out page after page as the pages are asked
// for, so that a long report is painted without holding all its pages. The
// pages are the ones render() gives, in the same order. A report runs one
// printing at a time: a new pager ends the one under way, which then has no
// further pages.
class ReportPager {
public:
    // stamp: the time system-data elements print (the report's own stamp
    // when it has one, else this one, else now).
    explicit ReportPager(Report &report, const QDateTime &stamp = {});
    ~ReportPager();
    ReportPager(const ReportPager &) = delete;
    ReportPager &operator=(const ReportPager &) = delete;

    // The next page; false after the last one.
    bool nextPage(ReportPage &page);
    bool atEnd() const;
    // False once another printing of the report (or its end) stopped this one.
    bool isRunning() const { return m_engine != nullptr; }
    // Pages handed out so far.
    int pagesDone() const { return m_pagesDone; }
    QString title() const { return m_title; }
    QSizeF pageSize() const { return m_pageSize; }
    QDateTime stamp() const;

private:
    friend class Report;
    void detach();
    Report *m_report;
    std::unique_ptr<ReportEngine> m_engine;
    QString m_title;
    QSizeF m_pageSize;
    int m_pagesDone = 0;
};

// Text as reports measure it: the advance of the text in the font at a fine
// resolution (ReportMeasureDpi dots per inch), free of screen hinting.
// Measurements are kept per font and text, so repeated texts cost nothing.
inline constexpr int ReportMeasureDpi = 1200;
qreal ReportTextAdvance(const QFont &font, const QString &text);
// The text cut at its end until fits(advance of what is left) holds, or
// until nothing is left; as many characters as fit are kept.
QString ReportFitText(const QString &text, const QFont &font, const std::function<bool(qreal advance)> &fits);

// Fonts a report names but this system lacks print in metric-compatible
// ones: Arial as Liberation Sans, Courier New as Liberation Mono, Times New
// Roman as Liberation Serif. Called by the report on first use.
void InstallReportFontSubstitutions();

} // namespace platform
