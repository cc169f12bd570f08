/*
 * Lays banded reports out into pages measured in millimetres and feeds them to rendering, preview,
 * printing and PDF export. A Report owns its bands as QObject children, and each band owns its
 * elements. A ReportPager binds one ReportEngine to the report at a time; the engine walks the
 * source rows, detects group breaks, accumulates aggregates and places each band's layout onto the
 * current ReportPage. Pages are produced lazily: each nextPage call steps through rows until a
 * page is complete. Text is measured on a fixed-resolution image, and the metrics and text
 * advances of each font are cached for the life of the process.
 */
#include "platform/report/report.h"

#include "platform/report/dataset_source.h"
#include "platform/report/report_preview.h"
#include "platform/text/error.h"
#include "platform/text/format.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <cmath>
#include <iterator>
#include <limits>

namespace platform {

namespace {

// Tolerance for every fit and overflow test, so that rounding in font metrics never pushes a text
// or band that just fits over its limit.
constexpr qreal Epsilon = 0.001; // mm

// Text is measured at a fine resolution so that widths do not suffer from
// screen hinting; the result is converted to millimetres.
constexpr int MeasureDpi = ReportMeasureDpi;

// A 1×1 image serves as the paint device for font metrics; its dots per metre are the dpi divided
// by 0.0254, the metres in an inch. It is built once, on first use.
const QImage &MeasureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(MeasureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// The metrics of one font on the measuring device, with the advances of the
// texts measured in it so far. Building metrics looks the font up in the font
// database and shaping a text is the dear part of laying a cell out: a long
// report repeats fonts always and texts (dates, names, amounts) often.
struct FontMeasure {
    // Every entry of the character table starts at -1, meaning not measured yet. The line height
    // is converted from device pixels to millimetres as pixels × 25.4 / dpi.
    explicit FontMeasure(const QFont &font) : metrics(font, &MeasureDevice())
    {
        std::fill(std::begin(charAdvances), std::end(charAdvances), qreal(-1));
        lineHeightMm = metrics.lineSpacing() * 25.4 / MeasureDpi;
    }
    // Returns device pixels, not millimetres, and caches them per text. When the cache reaches
    // MaxTexts it is emptied whole rather than trimmed one entry at a time.
    qreal advance(const QString &text)
    {
        if (auto it = advances.constFind(text); it != advances.cend())
            return *it;
        if (advances.size() >= MaxTexts)
            advances.clear(); // bounded: a new round of texts starts afresh
        const qreal width = metrics.horizontalAdvance(text);
        advances.insert(text, width);
        return width;
    }
    // A width no shaping of the text exceeds: its characters' own advances,
    // with a tenth to spare for kerning. A text whose bound fits needs no
    // shaping to be known to fit.
    qreal upperBound(const QString &text)
    {
        qreal sum = 0;
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            // A character beyond the table (code 0x250 and up, surrogates included) makes the
            // bound infinite, so no fit is proved and the caller shapes the text.
            if (code >= std::size(charAdvances))
                return std::numeric_limits<qreal>::infinity();
            qreal &advance = charAdvances[code];
            if (advance < 0)
                advance = std::max<qreal>(0, metrics.horizontalAdvance(c));
            sum += advance;
        }
        // For example, three characters of 10 px each give a bound of 33 px.
        return sum * 1.1;
    }
    static constexpr qsizetype MaxTexts = 10000;
    QFontMetricsF metrics;
    qreal charAdvances[0x250] = {}; // Latin letters, digits and signs; -1 not measured yet
    qreal lineHeightMm = 0;
    QHash<QString, qreal> advances;
};

// Keeps one FontMeasure per distinct font for the process lifetime. The hash holds shared
// pointers, so the returned reference stays valid when later inserts rehash the table.
FontMeasure &MeasureOf(const QFont &font)
{
    static QHash<QFont, std::shared_ptr<FontMeasure>> measures;
    auto it = measures.find(font);
    if (it == measures.end())
        it = measures.insert(font, std::make_shared<FontMeasure>(font));
    return **it;
}

qreal TextWidthMm(const QFont &font, const QString &text)
{
    // Converts pixels to millimetres: an advance of exactly MeasureDpi pixels is 25.4 mm.
    return MeasureOf(font).advance(text) * 25.4 / MeasureDpi;
}

qreal LineHeightMm(const QFont &font)
{
    return MeasureOf(font).lineHeightMm;
}

// The lines of a text: its own line breaks (a trailing one ends the last line
// rather than adding an empty one), each broken at blanks to fit the width
// when wrapping; a word wider than the width is broken between letters.
QStringList WrapText(const QString &text, const QFont &font, qreal width, bool wrap)
{
    QString normal = text;
    // "\r\n" is replaced first so that it becomes one break. A lone "\r" is then also treated as a
    // break.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList paragraphs = normal.split(u'\n');
    // "a\nb\n" gives ["a", "b"]. "\n" gives [""], and an empty text stays [""], a single empty
    // line.
    if (paragraphs.size() > 1 && paragraphs.last().isEmpty())
        paragraphs.removeLast();
    // Without wrapping, or when there is no width to wrap to, only the text's own breaks split it.
    if (!wrap || width <= 0)
        return paragraphs;

    QStringList lines;
    for (const QString &paragraph : paragraphs) {
        // The whole paragraph fits, so it is kept as one line without being split into words.
        if (TextWidthMm(font, paragraph) <= width + Epsilon) {
            lines.append(paragraph);
            continue;
        }
        // Splitting at single blanks keeps runs of blanks as empty words.
        const QStringList words = paragraph.split(u' ');
        // current is the line being built and started says whether it holds a word yet. afterBreak
        // marks that a break has just happened, so empty words (extra blanks) at the start of the
        // next line are dropped.
        QString current;
        bool started = false;
        bool afterBreak = false;
        // Appends the built line without its trailing blanks and resets the state for a new line.
        auto flush = [&] {
            qsizetype end = current.size();
            while (end > 0 && current.at(end - 1) == u' ')
                --end;
            lines.append(current.left(end));
            current.clear();
            started = false;
            afterBreak = true;
        };
        for (const QString &word : words) {
            if (!started) {
                if (afterBreak && word.isEmpty())
                    continue; // blanks at a break are not carried over
                current = word;
                started = true;
            } else if (const QString candidate = current + u' ' + word;
                       TextWidthMm(font, candidate) <= width + Epsilon) {
                // The word fits after a blank, so it joins the current line.
                current = candidate;
            } else {
                // The word does not fit, so the current line is closed and the word starts the
                // next one; an empty word there is dropped.
                flush();
                if (word.isEmpty())
                    continue;
                current = word;
                started = true;
            }
            // A word that alone exceeds the width is broken between letters.
            while (current.size() > 1 && TextWidthMm(font, current) > width + Epsilon) {
                // fit is at least 1, so even a letter wider than the width is taken and each pass
                // makes progress. For example, "abcdef" where four letters fit gives "abcd", and
                // "ef" carries on.
                qsizetype fit = 1;
                while (fit < current.size() && TextWidthMm(font, current.left(fit + 1)) <= width + Epsilon)
                    ++fit;
                const QString rest = current.mid(fit);
                current = current.left(fit);
                flush();
                current = rest;
                started = true;
            }
        }
        // Closes the paragraph's last line when it holds anything.
        if (started)
            flush();
    }
    return lines;
}

// Replaces each "{name}" with the row's display text for the trimmed name, so "Total: { Valor }"
// becomes "Total: " plus the display text of Valor. Braces cannot nest: in "{a{b}}" only "{b}" is
// a slot. Unmatched braces stay as written.
QString ExpandFieldSlots(const QString &line, const ReportRow &row)
{
    static const QRegularExpression slot(QStringLiteral("\\{([^{}]*)\\}"));
    QString result;
    qsizetype last = 0;
    auto it = slot.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += line.mid(last, match.capturedStart() - last);
        result += row.displayText(match.captured(1).trimmed());
        last = match.capturedEnd();
    }
    result += line.mid(last);
    return result;
}

// Only these value types count as numbers. A string of digits does not, so a mask on such a field
// falls back to display text in textOf.
bool IsNumeric(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// value gives an invalid QVariant for every field name. This row stands in whenever no source row
// is available.
class EmptyRow : public ReportRow {
public:
    QVariant value(const QString &) const override { return QVariant(); }
};

// One shared static instance, so pointers to it never dangle.
const EmptyRow &NoRow()
{
    static const EmptyRow row;
    return row;
}

} // namespace

// ---------------------------------------------------------------- elements

ReportElement::ReportElement(ReportBand *band, const QString &name) : QObject(band)
{
    // The name becomes the objectName, which Report::element and the page items use to identify
    // the element.
    setObjectName(name);
}

ReportBand *ReportElement::band() const
{
    // The constructor always makes the band the parent, which is what makes this static_cast
    // valid.
    return static_cast<ReportBand *>(parent());
}

Report *ReportElement::report() const
{
    return band()->report();
}

void ReportElement::setGeometry(qreal left, qreal top, qreal width, qreal height)
{
    m_geometry = QRectF(left, top, width, height);
}

// The element's own font properties are resolved against the report's font. The result is cached
// until the report's fontGeneration changes, and marking every property resolved keeps a printer
// or screen from filling in its own defaults.
QFont ReportElement::font() const
{
    const Report *owner = report();
    if (!m_resolvedValid || m_resolvedFor != owner->fontGeneration()) {
        m_resolved = m_font.resolve(owner->font());
        m_resolved.setResolveMask(QFont::AllPropertiesResolved); // complete: nothing left to a device's default
        m_resolvedValid = true;
        m_resolvedFor = owner->fontGeneration();
    }
    return m_resolved;
}

ReportLabel::ReportLabel(ReportBand *band, const QString &name, const QString &caption)
    : ReportElement(band, name), m_caption(caption)
{
}

ReportMemo::ReportMemo(ReportBand *band, const QString &name, const QStringList &lines)
    : ReportElement(band, name), m_lines(lines)
{
}

ReportFieldText::ReportFieldText(ReportBand *band, const QString &name, const QString &fieldName,
                                 const QString &mask)
    : ReportElement(band, name), m_fieldName(fieldName), m_mask(mask)
{
}

ReportFieldMemo::ReportFieldMemo(ReportBand *band, const QString &name, const QString &fieldName)
    : ReportElement(band, name), m_fieldName(fieldName)
{
}

ReportAggregate::ReportAggregate(ReportBand *band, const QString &name) : ReportElement(band, name) {}

// A null value adds 0, so empty fields do not break a sum.
ReportAggregate::Term ReportAggregate::field(const QString &fieldName)
{
    return [fieldName](const ReportRow &row) {
        const QVariant value = row.value(fieldName);
        return value.isNull() ? 0.0 : value.toDouble();
    };
}

ReportAggregate::Term ReportAggregate::product(const QString &firstField, const QString &secondField)
{
    // Per row, the first field times the second: a quantity of 3 and a price of 2.5 add 7.5.
    return [first = field(firstField), second = field(secondField)](const ReportRow &row) {
        return first(row) * second(row);
    };
}

// Counting needs no term: accumulate then only counts the rows.
void ReportAggregate::setCount()
{
    m_kind = Kind::Count;
    m_numerator = nullptr;
    m_denominator = nullptr;
}

void ReportAggregate::setSum(Term term)
{
    m_kind = Kind::Sum;
    m_numerator = std::move(term);
    m_denominator = nullptr;
}

void ReportAggregate::setRatio(Term numerator, Term denominator)
{
    m_kind = Kind::Ratio;
    m_numerator = std::move(numerator);
    m_denominator = std::move(denominator);
}

// A ratio is the sum of the numerators over the sum of the denominators, not the mean of per-row
// ratios. For example, rows (10, 2) and (20, 3) give 30 / 5 = 6. A zero divisor gives 0.
double ReportAggregate::value() const
{
    switch (m_kind) {
    case Kind::Count:
        return double(m_count);
    case Kind::Sum:
        return m_sum;
    case Kind::Ratio:
        return m_divisor == 0 ? 0.0 : m_sum / m_divisor;
    }
    return 0;
}

// A mask formats every kind of aggregate. Without a mask a count prints as an integer and the
// other kinds as floating-point text.
QString ReportAggregate::text() const
{
    if (!m_mask.isEmpty())
        return FormatFloat(m_mask, value());
    if (m_kind == Kind::Count)
        return IntToStr(m_count);
    return FloatToStr(value());
}

void ReportAggregate::reset()
{
    m_count = 0;
    m_sum = 0;
    m_divisor = 0;
}

void ReportAggregate::accumulate(const ReportRow &row)
{
    // Every row is counted whatever the kind. The terms are called only when set.
    ++m_count;
    if (m_numerator)
        m_sum += m_numerator(row);
    if (m_denominator)
        m_divisor += m_denominator(row);
}

ReportSystemData::ReportSystemData(ReportBand *band, const QString &name, Kind kind, const QString &text)
    : ReportElement(band, name), m_kind(kind), m_text(text)
{
}

ReportRule::ReportRule(ReportBand *band, const QString &name, const QLineF &line, Style style)
    : ReportElement(band, name), m_line(line), m_style(style)
{
}

// ------------------------------------------------------------------- bands

ReportBand::ReportBand(Report *report, BandType type, const QString &name, qreal height)
    : QObject(report), m_report(report), m_type(type), m_height(height)
{
    setObjectName(name);
}

void ReportBand::setFooterBand(ReportBand *footer)
{
    // Only a group footer, or null to clear the link, is accepted.
    if (footer && footer->type() != BandType::GroupFooter)
        throw Error(QStringLiteral("Band '%1' is not a group footer").arg(footer->objectName()));
    m_footer = footer;
}

ReportBand *ReportBand::addChildBand(const QString &name, qreal height)
{
    // The child is a QObject child of the report, not of this band. It is listed both here and in
    // the report's bands, and it prints right after its parent, only when the parent prints.
    auto *child = new ReportBand(m_report, BandType::Child, name, height);
    child->m_parent = this;
    m_children.append(child);
    m_report->m_bands.append(child);
    return child;
}

QList<ReportElement *> ReportBand::elements() const
{
    // Elements are direct children of their band. Child bands are children of the report, so they
    // never appear here.
    return findChildren<ReportElement *>(QString(), Qt::FindDirectChildrenOnly);
}

ReportLabel *ReportBand::addLabel(const QString &name, const QRectF &rect, const QString &caption,
                                  Qt::Alignment alignment)
{
    auto *label = new ReportLabel(this, name, caption);
    label->setGeometry(rect);
    label->setAlignment(alignment);
    return label;
}

ReportMemo *ReportBand::addMemo(const QString &name, const QRectF &rect, const QStringList &lines)
{
    auto *memo = new ReportMemo(this, name, lines);
    memo->setGeometry(rect);
    return memo;
}

ReportFieldText *ReportBand::addField(const QString &name, const QRectF &rect, const QString &fieldName,
                                      const QString &mask, Qt::Alignment alignment)
{
    auto *text = new ReportFieldText(this, name, fieldName, mask);
    text->setGeometry(rect);
    text->setAlignment(alignment);
    return text;
}

ReportFieldMemo *ReportBand::addFieldMemo(const QString &name, const QRectF &rect, const QString &fieldName)
{
    auto *memo = new ReportFieldMemo(this, name, fieldName);
    memo->setGeometry(rect);
    return memo;
}

ReportAggregate *ReportBand::addCount(const QString &name, const QRectF &rect, Qt::Alignment alignment)
{
    auto *aggregate = new ReportAggregate(this, name);
    aggregate->setGeometry(rect);
    aggregate->setAlignment(alignment);
    return aggregate;
}

ReportAggregate *ReportBand::addSum(const QString &name, const QRectF &rect, const QString &fieldName,
                                    const QString &mask, Qt::Alignment alignment)
{
    // Built as a count first, so that geometry and alignment are set in one place, then switched
    // to a sum.
    ReportAggregate *aggregate = addCount(name, rect, alignment);
    aggregate->setSum(fieldName);
    aggregate->setMask(mask);
    return aggregate;
}

ReportAggregate *ReportBand::addRatio(const QString &name, const QRectF &rect, ReportAggregate::Term numerator,
                                      ReportAggregate::Term denominator, const QString &mask,
                                      Qt::Alignment alignment)
{
    ReportAggregate *aggregate = addCount(name, rect, alignment);
    aggregate->setRatio(std::move(numerator), std::move(denominator));
    aggregate->setMask(mask);
    return aggregate;
}

ReportSystemData *ReportBand::addSystemData(const QString &name, const QRectF &rect, ReportSystemData::Kind kind,
                                            const QString &text, Qt::Alignment alignment)
{
    auto *data = new ReportSystemData(this, name, kind, text);
    data->setGeometry(rect);
    data->setAlignment(alignment);
    return data;
}

ReportRule *ReportBand::addRule(const QString &name, const QLineF &line, ReportRule::Style style)
{
    // A rule has no rectangle: its line's coordinates are relative to the band.
    return new ReportRule(this, name, line, style);
}

// ------------------------------------------------------------------ engine

// Lays one printing of a report out into pages. The rows are walked one at
// a time as pages are asked for; a page is handed out once the next one has
// begun (or the report has ended), complete with its footer.
class ReportEngine {
public:
    ReportEngine(Report &report, const QDateTime &stamp) : m_report(report), m_stamp(stamp) {}
    // Runs the start hook and begins the first page.
    void start();
    // The next finished page; false after the last one.
    bool nextPage(ReportPage &page);
    // True only when the rows are done and every finished page has been handed out.
    bool atEnd() const { return m_finished && m_ready.isEmpty(); }
    QDateTime stamp() const { return m_stamp; }

private:
    // One element as laid out for one printing, in band coordinates: either a line, or a rectangle
    // holding the text already broken into lines.
    struct Item {
        ReportElement *element = nullptr;
        bool isLine = false;
        QRectF rect; // band-relative mm
        QStringList lines;
        qreal lineHeight = 0;
        QFont font;
        bool pageNumber = false; // text completed with the page it lands on
        QLineF line;

        // For a line, top and bottom are the smaller and larger y, so slanted and upward lines
        // split and move correctly.
        qreal top() const { return isLine ? std::min(line.y1(), line.y2()) : rect.top(); }
        qreal bottom() const { return isLine ? std::max(line.y1(), line.y2()) : rect.bottom(); }
        void moveTop(qreal top)
        {
            if (isLine)
                line.translate(0, top - this->top());
            else
                rect.moveTop(top);
        }
    };
    // A band ready to place: its height after stretching, plus its enabled items.
    struct Layout {
        ReportBand *band = nullptr;
        qreal height = 0;
        QList<Item> items;
    };

    void startPage();
    void endPage(bool last);
    void newPage();
    void printBand(ReportBand *band);
    Layout layout(ReportBand *band);
    QString textOf(ReportElement *element) const;
    void place(const Layout &layout);
    void placeSplit(const Layout &layout);
    void output(const Item &item, ReportBand *band, qreal dy);
    void printFooters(int fromLevel);
    void step();
    void printRow();
    void finish();
    const QList<ReportElement *> &elementsOf(ReportBand *band);

    Report &m_report;
    QList<ReportAggregate *> m_aggregates;
    QList<ReportBand *> m_groups;
    // Each band's element list is looked up once per printing and reused for every row.
    QHash<ReportBand *, QList<ReportElement *>> m_elements;
    QDateTime m_stamp;
    ReportPage m_current;          // the page being laid out
    bool m_pageOpen = false;
    QList<ReportPage> m_ready;     // finished pages not yet handed out
    // Always points to the page being laid out, which is m_current.
    ReportPage *m_page = &m_current;
    bool m_finished = false;
    ReportSource *m_source = nullptr;
    // Rows are kept after printing only when some group has a footer to print them with.
    bool m_keepCopy = false;
    std::unique_ptr<ReportRow> m_lastRow; // the row the group that ends ended on
    // The group field values of the current run of rows, one per group level.
    QList<QVariant> m_keys;
    bool m_firstRow = true;
    qreal m_y = 0;
    qreal m_bodyTop = 0;
    qreal m_bodyBottom = 0;
    bool m_inPageFrame = false; // placing page header, title, column header or footer
    bool m_pageHasBody = false;
    // The row that texts are read from. It is the source itself, except while group footers print,
    // when it is the last row of the group that ended.
    const ReportRow *m_row = &NoRow();
};

void ReportEngine::start()
{
    // Font substitutions must be installed before the first font is measured.
    InstallReportFontSubstitutions();
    // The stamp is fixed once, so every page shows the same date and time.
    if (!m_stamp.isValid())
        m_stamp = QDateTime::currentDateTime();
    // Every aggregate in the report, in any band, starts the printing from zero.
    m_aggregates = m_report.findChildren<ReportAggregate *>();
    for (ReportAggregate *aggregate : m_aggregates)
        aggregate->reset();
    // Group headers in band order set the nesting: the first one found is the outermost level,
    // level 0.
    for (ReportBand *band : m_report.m_bands) {
        if (band->type() == BandType::GroupHeader)
            m_groups.append(band);
    }

    m_source = m_report.m_source;
    ReportSource *source = m_source;
    m_report.m_pageNumber = 0;
    // The source itself acts as the current row, so reads follow its cursor.
    m_report.m_row = source ? static_cast<const ReportRow *>(source) : &NoRow();
    m_row = m_report.m_row;
    // The source is positioned on its first row before the hook runs, so the hook sees that row.
    if (source)
        source->first();
    if (m_report.m_beforePrint)
        m_report.m_beforePrint();
    if (source)
        source->first(); // the start hook may have moved it
    const bool empty = !source || source->eof();
    // With no rows and printIfEmpty off, no page is ever produced, and nextPage fails at once.
    if (empty && !m_report.m_printIfEmpty) {
        m_finished = true;
        return;
    }

    startPage();

    for (ReportBand *group : m_groups)
        m_keepCopy = m_keepCopy || group->footerBand();
    // One key slot per group level. The first row fills them all.
    m_keys = QList<QVariant>(m_groups.size());
    m_firstRow = true;
}

bool ReportEngine::nextPage(ReportPage &page)
{
    // Rows are processed until some page is finished or the report ends.
    while (m_ready.isEmpty() && !m_finished)
        step();
    if (m_ready.isEmpty())
        return false;
    page = m_ready.takeFirst();
    return true;
}

void ReportEngine::step()
{
    if (m_source && !m_source->eof())
        printRow();
    else
        finish();
}

void ReportEngine::printRow()
{
    ReportSource *source = m_source;
    // The first row breaks at level 0 so that every group header prints. On later rows the
    // outermost level whose key changed breaks, along with all the levels inside it. With groups
    // (Region, City), a row that changes only City gives level 1: the City footer prints, then the
    // City header, while Region's bands are left alone.
    int breakLevel = m_firstRow ? 0 : -1;
    for (int i = 0; !m_firstRow && i < m_groups.size(); ++i) {
        if (source->value(m_groups.at(i)->groupField()) != m_keys.at(i)) {
            breakLevel = i;
            break;
        }
    }
    if (breakLevel >= 0) {
        if (!m_firstRow) {
            // Footers are printed with the last row of the group that ended, then the source
            // becomes the row again for the new headers.
            m_row = m_lastRow.get();
            m_report.m_row = m_row;
            printFooters(breakLevel);
            m_row = source;
            m_report.m_row = m_row;
        }
        for (int i = breakLevel; i < m_groups.size(); ++i) {
            m_keys[i] = source->value(m_groups.at(i)->groupField());
            printBand(m_groups.at(i));
        }
    }
    // Aggregates take in the row before the detail band prints, so a running total on the detail
    // already includes that row.
    for (ReportAggregate *aggregate : m_aggregates)
        aggregate->accumulate(*source);
    printBand(m_report.uniqueBand(BandType::Detail));
    // Kept after the detail prints and before the cursor moves, so that it is the group's last row
    // if the next row breaks.
    if (m_keepCopy)
        m_lastRow = source->keepRow();
    m_firstRow = false;
    source->next();
}

void ReportEngine::finish()
{
    // The footers close every open group, but only when at least one row was printed.
    if (!m_firstRow)
        printFooters(0);
    // The summary prints after the last group footers, then the final page is closed and queued.
    printBand(m_report.uniqueBand(BandType::Summary));
    endPage(true);
    m_ready.append(std::move(m_current));
    m_pageOpen = false;
    m_finished = true;
}

const QList<ReportElement *> &ReportEngine::elementsOf(ReportBand *band)
{
    auto it = m_elements.find(band);
    if (it == m_elements.end())
        it = m_elements.insert(band, band->elements());
    return *it;
}

void ReportEngine::printFooters(int fromLevel)
{
    // Innermost first: from the deepest level down to fromLevel.
    for (int i = int(m_groups.size()) - 1; i >= fromLevel; --i)
        printBand(m_groups.at(i)->footerBand());
}

void ReportEngine::startPage()
{
    // The page before is complete by now, because newPage ends it with its footer before calling
    // this.
    if (m_pageOpen)
        m_ready.append(std::move(m_current)); // finished: its footer is on it
    m_current = ReportPage();
    m_current.number = ++m_report.m_pageNumber;
    m_current.size = m_report.pageSize();
    m_pageOpen = true;
    const ReportPage &page = m_current;

    const QMarginsF margins = m_report.margins();
    m_y = margins.top();
    m_bodyBottom = page.size.height() - margins.bottom();
    // The body stops above the page footer's height whenever an enabled page footer exists.
    if (ReportBand *footer = m_report.uniqueBand(BandType::PageFooter); footer && footer->isEnabled())
        m_bodyBottom -= footer->height();
    m_pageHasBody = false;

    m_inPageFrame = true;
    // The page header prints on page 1 only when firstPageHeader is set. The title prints only on
    // page 1, and the column header on every page.
    if (page.number > 1 || m_report.firstPageHeader())
        printBand(m_report.uniqueBand(BandType::PageHeader));
    if (page.number == 1)
        printBand(m_report.uniqueBand(BandType::Title));
    printBand(m_report.uniqueBand(BandType::ColumnHeader));
    m_inPageFrame = false;
    // Row bands start below whatever the page frame took.
    m_bodyTop = m_y;
}

void ReportEngine::endPage(bool last)
{
    ReportBand *footer = m_report.uniqueBand(BandType::PageFooter);
    // Without a page footer there is nothing to do. On the last page the footer prints only when
    // lastPageFooter is set.
    if (!footer || (last && !m_report.lastPageFooter()))
        return;
    m_inPageFrame = true;
    // The footer always sits right above the bottom margin, however full the body is.
    m_y = m_page->size.height() - m_report.margins().bottom() - footer->height();
    printBand(footer);
    m_inPageFrame = false;
}

void ReportEngine::newPage()
{
    endPage(false);
    startPage();
}

void ReportEngine::printBand(ReportBand *band)
{
    if (!band)
        return;
    // The hook may clear print to skip the band for this time.
    bool print = band->isEnabled();
    if (print && band->m_beforePrint)
        band->m_beforePrint(band, print);
    if (print)
        place(layout(band));
    // Aggregates set to reset after printing are reset even when the band was skipped.
    for (ReportAggregate *aggregate : m_aggregates) {
        if (aggregate->band() == band && aggregate->resetAfterPrint())
            aggregate->reset();
    }
    // Child bands print only after their parent actually printed.
    if (print) {
        for (ReportBand *child : band->m_children)
            printBand(child);
    }
}

QString ReportEngine::textOf(ReportElement *element) const
{
    const ReportRow &row = *m_row;
    if (auto *label = qobject_cast<ReportLabel *>(element))
        return label->caption();
    if (auto *memo = qobject_cast<ReportMemo *>(element)) {
        QStringList lines = memo->lines();
        if (memo->expandFields()) {
            for (QString &line : lines)
                line = ExpandFieldSlots(line, row);
        }
        return lines.join(u'\n');
    }
    if (auto *field = qobject_cast<ReportFieldText *>(element)) {
        // A null field prints empty, whatever its mask.
        if (row.isNull(field->fieldName()))
            return QString();
        if (field->mask().isEmpty())
            return row.displayText(field->fieldName());
        // The mask is applied according to the value's type: date masks for dates and date-times,
        // number masks for numbers. Any other type prints its display text and ignores the mask.
        const QVariant value = row.value(field->fieldName());
        if (value.typeId() == QMetaType::QDate)
            return FormatDateTime(field->mask(), value.toDate());
        if (value.typeId() == QMetaType::QDateTime)
            return FormatDateTime(field->mask(), value.toDateTime());
        if (IsNumeric(value))
            return FormatFloat(field->mask(), value.toDouble());
        return row.displayText(field->fieldName());
    }
    if (auto *memo = qobject_cast<ReportFieldMemo *>(element))
        return row.value(memo->fieldName()).toString();
    if (auto *aggregate = qobject_cast<ReportAggregate *>(element))
        return aggregate->text();
    if (auto *data = qobject_cast<ReportSystemData *>(element)) {
        switch (data->kind()) {
        case ReportSystemData::Kind::DateTime:
            return data->text() + DateTimeToStr(m_stamp);
        case ReportSystemData::Kind::Date:
            return data->text() + DateToStr(m_stamp.date());
        case ReportSystemData::Kind::Time:
            return data->text() + FormatDateTime(QStringLiteral("hh:nn:ss"), m_stamp);
        case ReportSystemData::Kind::PageNumber:
            return data->text(); // the number is added where the band lands
        }
    }
    return QString();
}

ReportEngine::Layout ReportEngine::layout(ReportBand *band)
{
    Layout result;
    result.band = band;
    // Layout starts from the band's design height; a stretching band grows to its lowest item.
    result.height = band->height();
    for (ReportElement *element : elementsOf(band)) {
        if (!element->isEnabled())
            continue;
        Item item;
        item.element = element;
        if (auto *rule = qobject_cast<ReportRule *>(element)) {
            item.isLine = true;
            item.line = rule->line();
        } else {
            item.font = element->font();
            item.lineHeight = LineHeightMm(item.font);
            item.rect = element->geometry();
            bool multiLine = false;
            bool wrap = false;
            if (auto *label = qobject_cast<ReportLabel *>(element)) {
                // A label becomes multi-line only when it wraps. Memos are always multi-line, and
                // their wrap setting only says whether lines are broken to the width.
                multiLine = label->wordWrap();
                wrap = label->wordWrap();
            } else if (auto *memo = qobject_cast<ReportMemo *>(element)) {
                multiLine = true;
                wrap = memo->wordWrap();
            } else if (auto *memo = qobject_cast<ReportFieldMemo *>(element)) {
                multiLine = true;
                wrap = memo->wordWrap();
            }
            auto *data = qobject_cast<ReportSystemData *>(element);
            item.pageNumber = data && data->kind() == ReportSystemData::Kind::PageNumber;
            const QString text = textOf(element);
            if (multiLine) {
                // Width 0 or less means no wrapping, and the text keeps only its own line breaks.
                item.lines = WrapText(text, item.font, item.rect.width(), wrap);
                if (item.lines.isEmpty())
                    item.lines.append(QString());
                // A fixed height in a band that does not stretch keeps the lines that fit, and at
                // least one. For example, 10 mm at 4.5 mm a line gives floor(2.22 + 0.001) = 2
                // lines.
                if (item.rect.height() > 0 && !band->stretch()) {
                    // A fixed-height memo shows the lines that fit in it.
                    const int fit = std::max(1, int(std::floor(item.rect.height() / item.lineHeight + Epsilon)));
                    if (item.lines.size() > fit)
                        item.lines = item.lines.mid(0, fit);
                } else {
                    // Otherwise the item grows to hold all of its lines.
                    item.rect.setHeight(std::max(item.rect.height(), item.lines.size() * item.lineHeight));
                }
            } else {
                QString line = text;
                // A data field of fixed width is cut at its edge, as on the
                // printed form: a long name never runs over the next column.
                if (qobject_cast<ReportFieldText *>(element) && item.rect.width() > 0) {
                    const qreal limit = item.rect.width() + Epsilon;
                    // The fit test turns pixel advances into millimetres and compares them with
                    // the field's width plus the tolerance.
                    line = ReportFitText(line, item.font,
                                         [limit](qreal advance) { return advance * 25.4 / MeasureDpi <= limit; });
                }
                item.lines = QStringList{line};
                // With no height given, a single line gets one line height.
                if (item.rect.height() <= 0)
                    item.rect.setHeight(item.lineHeight);
            }
            // With no width given, the item is as wide as its widest line. A page number also
            // reserves the width of four digits, since the number is appended only in output.
            if (item.rect.width() <= 0) {
                qreal width = 0;
                for (const QString &line : item.lines)
                    width = std::max(width, TextWidthMm(item.font, line));
                if (item.pageNumber)
                    width += TextWidthMm(item.font, QStringLiteral("9999"));
                item.rect.setWidth(width);
            }
            // A stretching band grows to its lowest item.
            if (band->stretch())
                result.height = std::max(result.height, item.rect.bottom());
        }
        result.items.append(item);
    }
    return result;
}

void ReportEngine::place(const Layout &layout)
{
    // Page frame bands never trigger a page break, since they have their own place on the page.
    const bool frame = m_inPageFrame || layout.band->type() == BandType::PageFooter;
    // For example, a 40 mm band with 30 mm left on a page that already has rows moves to the next
    // page. A 300 mm band on a 250 mm body is instead split where it stands.
    if (!frame && m_y + layout.height > m_bodyBottom + Epsilon) {
        // A band no page can hold is split from where it stands; any other
        // band goes whole to the next page.
        if (m_pageHasBody && layout.height <= m_bodyBottom - m_bodyTop + Epsilon)
            newPage();
        if (m_y + layout.height > m_bodyBottom + Epsilon) {
            placeSplit(layout);
            return;
        }
    }
    for (const Item &item : layout.items)
        output(item, layout.band, m_y);
    m_y += layout.height;
    if (!frame)
        m_pageHasBody = true;
}

// A band taller than the page: what fits goes on this page, memo lines
// continue at the top of the next page's body, and so on.
void ReportEngine::placeSplit(const Layout &layout)
{
    // offset is the band coordinate printed at m_y, and cut is the band coordinate that falls on
    // the body bottom. dy turns band coordinates into page coordinates.
    QList<Item> pending = layout.items;
    qreal offset = 0; // the band coordinate printed at m_y
    for (;;) {
        // For example, with m_y = 200, a body bottom of 280 and offset = 0, cut is 80 and dy is
        // 200. If the next page's body starts at 30, then offset = 80 gives cut 330 and dy = -50,
        // so band coordinate 80 prints at 30.
        const qreal cut = offset + (m_bodyBottom - m_y);
        const qreal dy = m_y - offset;
        const bool fresh = !m_pageHasBody;
        QList<Item> rest;
        for (Item item : pending) {
            // Items wholly above the cut print now and items wholly below it wait. A straddling
            // text of several lines is split by whole lines; any other straddling item moves to
            // the next page, unless the page is fresh and the item starts at the top of its part.
            if (item.bottom() <= cut + Epsilon) {
                output(item, layout.band, dy);
                m_pageHasBody = true;
            } else if (item.top() >= cut - Epsilon) {
                rest.append(item);
            } else if (!item.isLine && item.lines.size() > 1) {
                int fit = int(std::floor((cut - item.top()) / item.lineHeight + Epsilon));
                // Forcing one line on a fresh page when the item starts at the top keeps the loop
                // from asking for new pages forever.
                if (fit < 1 && fresh && item.top() <= offset + Epsilon)
                    fit = 1; // not even one line fits an empty page: print it anyway
                if (fit >= 1) {
                    Item head = item;
                    head.lines = item.lines.mid(0, fit);
                    head.rect.setHeight(fit * item.lineHeight);
                    output(head, layout.band, dy);
                    m_pageHasBody = true;
                    item.lines = item.lines.mid(fit);
                    item.rect.setHeight(item.lines.size() * item.lineHeight);
                    if (item.lines.isEmpty())
                        continue;
                }
                // The remaining lines move to start at the cut, the top of the next page's body.
                item.moveTop(std::max(cut, item.top()));
                rest.append(item);
            } else if (fresh && item.top() <= offset + Epsilon) {
                output(item, layout.band, dy); // taller than a page: printed anyway
                m_pageHasBody = true;
            } else {
                item.moveTop(cut);
                rest.append(item);
            }
        }
        if (rest.isEmpty()) {
            // Once all items are out, m_y passes the rest of the band, and also the lowest item,
            // which forced lines can push below the band's height.
            m_y += std::max<qreal>(0, layout.height - offset);
            qreal lowest = 0;
            for (const Item &item : pending)
                lowest = std::max(lowest, item.bottom());
            m_y = std::max(m_y, dy + lowest);
            return;
        }
        pending = rest;
        // Pending items move to a fresh page. Its body top lines up with band coordinate cut.
        newPage();
        offset = cut;
    }
}

void ReportEngine::output(const Item &item, ReportBand *band, qreal dy)
{
    const int pageNumber = m_page->number;
    // An element may be limited to some pages; it is skipped on the others.
    if (!item.element->printsOnPage(pageNumber))
        return;
    // The left margin and dy turn band-relative coordinates into page coordinates.
    const qreal dx = m_report.margins().left();
    if (item.isLine) {
        auto *rule = static_cast<ReportRule *>(item.element);
        ReportLineItem line;
        line.name = rule->objectName();
        line.band = band->objectName();
        line.line = item.line.translated(dx, dy);
        line.width = rule->width();
        line.style = rule->style() == ReportRule::Style::Dotted ? Qt::DotLine : Qt::SolidLine;
        m_page->lines.append(line);
        return;
    }
    ReportTextItem text;
    text.name = item.element->objectName();
    text.band = band->objectName();
    text.lines = item.lines;
    // The page number is appended to the last line only here, where the page the band landed on is
    // known.
    if (item.pageNumber)
        text.lines.last() += IntToStr(pageNumber);
    text.rect = item.rect.translated(dx, dy);
    text.font = item.font;
    text.alignment = item.element->alignment();
    text.lineHeight = item.lineHeight;
    m_page->texts.append(text);
}

// ------------------------------------------------------------------ report

Report::Report(QObject *parent) : QObject(parent), m_font(QStringLiteral("Arial"), 10) {}

QSizeF Report::pageSize() const
{
    // A4 in millimetres, with the sides swapped for landscape.
    return m_orientation == QPageLayout::Landscape ? QSizeF(297, 210) : QSizeF(210, 297);
}

QString Report::reportTitle() const
{
    // Falls back to the objectName when no title is set.
    return m_title.isEmpty() ? objectName() : m_title;
}

ReportBand *Report::addBand(BandType type, const QString &name, qreal height)
{
    // Child bands come only from addChildBand. Each other kind is allowed once per report, except
    // group headers and footers.
    if (type == BandType::Child)
        throw Error(QStringLiteral("Child band '%1' needs a parent band (use addChildBand)").arg(name));
    if (type != BandType::GroupHeader && type != BandType::GroupFooter && uniqueBand(type))
        throw Error(QStringLiteral("Report '%1' already has a band of the kind of '%2'").arg(objectName(), name));
    auto *band = new ReportBand(this, type, name, height);
    m_bands.append(band);
    return band;
}

ReportBand *Report::uniqueBand(BandType type) const
{
    // Returns the first band of the kind in the order the bands were added.
    for (ReportBand *band : m_bands) {
        if (band->type() == type)
            return band;
    }
    return nullptr;
}

ReportBand *Report::band(const QString &name) const
{
    for (ReportBand *band : m_bands) {
        if (band->objectName() == name)
            return band;
    }
    return nullptr;
}

ReportElement *Report::element(const QString &name) const
{
    // findChild searches recursively, which it must, since elements are grandchildren of the
    // report (report, band, element).
    return findChild<ReportElement *>(name);
}

void Report::setSource(ReportSource *source)
{
    // The owned adapter is dropped unless it is the source being set again. Any other source is
    // not owned.
    if (source != m_ownedSource.get())
        m_ownedSource.reset();
    m_source = source;
}

void Report::setDataSet(DataSet *dataSet)
{
    // The report owns the adapter it makes for a data set. A null data set clears the source.
    m_ownedSource.reset(dataSet ? new DataSetReportSource(dataSet) : nullptr);
    m_source = m_ownedSource.get();
}

DataSet *Report::dataSet() const
{
    auto *adapter = dynamic_cast<DataSetReportSource *>(m_source);
    return adapter ? adapter->dataSet() : nullptr;
}

const ReportRow &Report::row() const
{
    // During a printing the engine's current row; otherwise the source itself, or an empty row.
    if (m_row)
        return *m_row;
    if (m_source)
        return *m_source;
    return NoRow();
}

Report::~Report()
{
    // A pager still bound to the report lets go of it, so it never reaches a destroyed report.
    if (m_pager)
        m_pager->detach();
}

ReportDocument Report::render()
{
    ReportPager pager(*this);
    ReportDocument document;
    document.title = pager.title();
    ReportPage page;
    // render pulls every page at once, while print and exportPdf pull them one by one.
    while (pager.nextPage(page))
        document.pages.append(std::move(page));
    return document;
}

void Report::preview(QWidget *parent)
{
    PreviewReport(*this, parent);
}

void Report::print(QPrinter *printer)
{
    ReportPager pager(*this);
    SetupReportDevice(pager.title(), pager.pageSize(), printer);
    PaintReport([&pager](ReportPage &page) { return pager.nextPage(page); }, printer);
}

void Report::exportPdf(const QString &fileName)
{
    ReportPager pager(*this);
    WriteReportPdf(pager.title(), pager.pageSize(), [&pager](ReportPage &page) { return pager.nextPage(page); },
                   fileName);
}

// ------------------------------------------------------------------ pager

ReportPager::ReportPager(Report &report, const QDateTime &stamp) : m_report(&report)
{
    // Only one pager per report: a new pager detaches the previous one, whose engine is dropped,
    // so that pager yields no more pages.
    if (report.m_pager)
        report.m_pager->detach();
    report.m_pager = this;
    m_title = report.reportTitle();
    m_pageSize = report.pageSize();
    // A print date and time set on the report overrides the stamp passed in.
    const QDateTime fixed = report.m_printDateTime.isValid() ? report.m_printDateTime : stamp;
    m_engine = std::make_unique<ReportEngine>(report, fixed);
    // A throwing start hook leaves no pager bound to the report: the constructor failed, so the
    // destructor will not run to detach it.
    try {
        m_engine->start();
    } catch (...) {
        detach();
        throw;
    }
}

ReportPager::~ReportPager()
{
    detach();
}

void ReportPager::detach()
{
    if (!m_report)
        return;
    // The report's fields are cleared only if this pager is still the one bound to it.
    if (m_report->m_pager == this) {
        m_report->m_pager = nullptr;
        m_report->m_row = nullptr;
    }
    m_report = nullptr;
    m_engine.reset();
}

bool ReportPager::nextPage(ReportPage &page)
{
    if (!m_engine)
        return false;
    if (!m_engine->nextPage(page))
        return false;
    // Counts only the pages actually handed out.
    ++m_pagesDone;
    return true;
}

bool ReportPager::atEnd() const
{
    return !m_engine || m_engine->atEnd();
}

QDateTime ReportPager::stamp() const
{
    return m_engine ? m_engine->stamp() : QDateTime();
}

// ------------------------------------------------------------------ measuring

qreal ReportTextAdvance(const QFont &font, const QString &text)
{
    // In device pixels at MeasureDpi, not millimetres.
    return MeasureOf(font).advance(text);
}

QString ReportFitText(const QString &text, const QFont &font, const std::function<bool(qreal)> &fits)
{
    FontMeasure &measure = MeasureOf(font);
    // The cheap character bound accepts most texts without shaping them. Only then is the whole
    // text shaped.
    if (text.isEmpty() || fits(measure.upperBound(text)) || fits(measure.advance(text)))
        return text;
    // Longer prefixes are never narrower, so the longest one that fits is
    // found by halving; the empty text always fits.
    qsizetype fitting = 0;
    qsizetype tooWide = text.size();
    // Keeps the invariant that the prefix of length fitting fits and the one of length tooWide
    // does not; the loop ends when they are one apart.
    while (tooWide - fitting > 1) {
        const qsizetype middle = (fitting + tooWide) / 2;
        if (fits(measure.advance(text.left(middle))))
            fitting = middle;
        else
            tooWide = middle;
    }
    return text.left(fitting);
}

void InstallReportFontSubstitutions()
{
    // Runs once per process.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const struct {
        const char *family;
        const char *replacement;
    } pairs[] = {{"Arial", "Liberation Sans"},
                 {"Courier New", "Liberation Mono"},
                 {"Times New Roman", "Liberation Serif"}};
    for (const auto &pair : pairs) {
        const QString family = QString::fromLatin1(pair.family);
        // A substitute is set only for a family the system lacks, using the Liberation family of
        // the same kind.
        if (!QFontDatabase::hasFamily(family))
            QFont::insertSubstitution(family, QString::fromLatin1(pair.replacement));
    }
}

} // namespace platform
