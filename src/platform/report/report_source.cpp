/*
 * Supplies the row side of report sources: default null and text checks that go through value(), a
 * snapshot row for group footers, the default text of a value by its type, and a source over rows
 * held in memory. RowCopy reads every field of the source once, at construction, so it keeps
 * answering after the walk moves on. MemoryReportSource keeps a cursor (m_index, m_eof) that
 * first() resets and next() advances. Its value() first resolves the name against the field list,
 * ignoring case, and then looks it up in the current row.
 */
#include "platform/report/report_source.h"

#include "platform/text/error.h"
#include "platform/text/format.h"

#include <QHash>

namespace platform {

bool ReportRow::isNull(const QString &fieldName) const
{
    return value(fieldName).isNull();
}

QString ReportRow::displayText(const QString &fieldName) const
{
    return ReportValueText(value(fieldName));
}

namespace {

// A copy of every field of one row.
class RowCopy : public ReportRow {
public:
    // Keys are stored upper-cased, and field() upper-cases the name it is asked for, so lookups
    // ignore case. Each field's text and null flag come from the source now, not from the copied
    // value later.
    explicit RowCopy(const ReportSource &source)
    {
        for (const QString &name : source.fieldNames())
            m_fields.insert(name.toUpper(), Field{source.value(name), source.displayText(name), source.isNull(name)});
    }
    QVariant value(const QString &fieldName) const override { return field(fieldName).value; }
    bool isNull(const QString &fieldName) const override { return field(fieldName).null; }
    QString displayText(const QString &fieldName) const override { return field(fieldName).text; }

private:
    struct Field {
        QVariant value;
        QString text;
        bool null = true;
    };
    const Field &field(const QString &fieldName) const
    {
        auto it = m_fields.constFind(fieldName.toUpper());
        // An unknown name raises the same message the memory source raises.
        if (it == m_fields.cend())
            throw Error(QStringLiteral("Field '%1' not found").arg(fieldName));
        return *it;
    }
    QHash<QString, Field> m_fields;
};

} // namespace

std::unique_ptr<ReportRow> ReportSource::keepRow() const
{
    return std::make_unique<RowCopy>(*this);
}

QString ReportValueText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return DateToStr(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        // A stamp at exactly 00:00 counts as having no time part and prints as the date alone.
        return stamp.time() == QTime(0, 0) ? DateToStr(stamp.date()) : DateTimeToStr(stamp);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return IntToStr(value.toLongLong());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// A non-empty field list fixes the fields. An empty one lets setRows and append collect every key
// they meet.
MemoryReportSource::MemoryReportSource(const QList<QVariantMap> &rows, const QStringList &fields)
    : m_fields(fields), m_fixedFields(!fields.isEmpty())
{
    setRows(rows);
}

void MemoryReportSource::setRows(const QList<QVariantMap> &rows)
{
    m_rows.clear();
    // Fixed fields are kept; otherwise the list is rebuilt from the new rows alone.
    if (!m_fixedFields)
        m_fields.clear();
    for (const QVariantMap &row : rows)
        append(row);
    // Rewinds the cursor, so the source starts each walk on its first row (or at eof when empty).
    first();
}

void MemoryReportSource::append(const QVariantMap &row)
{
    m_rows.append(row);
    if (m_fixedFields)
        return;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        // A key that differs only in case from a known field is not added again; the first
        // spelling met is the one kept.
        if (!m_fields.contains(it.key(), Qt::CaseInsensitive))
            m_fields.append(it.key());
    }
}

void MemoryReportSource::first()
{
    m_index = 0;
    m_eof = m_rows.isEmpty();
}

void MemoryReportSource::next()
{
    if (m_eof)
        return;
    // The index only moves while another row follows. On the last row it stays put, so value()
    // still reads that row after eof.
    if (m_index + 1 < m_rows.size())
        ++m_index;
    else
        m_eof = true; // stays on the last row
}

bool MemoryReportSource::eof() const
{
    return m_eof;
}

QStringList MemoryReportSource::fieldNames() const
{
    return m_fields;
}

QString MemoryReportSource::resolve(const QString &fieldName) const
{
    // Returns the spelling stored in the list, so the exact-case lookup in value() hits whenever
    // the row uses that spelling.
    for (const QString &field : m_fields) {
        if (field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return field;
    }
    throw Error(QStringLiteral("Field '%1' not found").arg(fieldName));
}

QVariant MemoryReportSource::value(const QString &fieldName) const
{
    // Unknown names throw here even when there are no rows at all.
    const QString field = resolve(fieldName);
    if (m_rows.isEmpty())
        return QVariant();
    const QVariantMap &row = m_rows.at(m_index);
    auto it = row.constFind(field);
    if (it != row.cend())
        return *it;
    // A row whose key differs in case from the stored spelling is still found by this scan. A
    // field the row lacks reads as null.
    for (it = row.cbegin(); it != row.cend(); ++it) {
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return *it;
    }
    return QVariant();
}

} // namespace platform
