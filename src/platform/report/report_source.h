#pragma once

// The rows a report prints. The report engine walks a source from its first
// row to its end and reads the current row's fields by name; any data set can
// feed a report through a small adapter of this interface.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace platform {

// The current row's fields, as report elements and hooks read them.
class ReportRow {
public:
    virtual ~ReportRow() = default;
    virtual QVariant value(const QString &fieldName) const = 0;
    virtual bool isNull(const QString &fieldName) const;
    // The text a data-bound element prints when it has no mask of its own.
    virtual QString displayText(const QString &fieldName) const;
};

// A forward walk over rows. Field names compare without regard to case.
// After next() passes the last row, eof() is true and the source stays on
// that last row (so a summary still reads the last row's fields); an empty
// source reads every field as null.
class ReportSource : public ReportRow {
public:
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Every field of a row; the engine keeps a copy of the row a group ended on.
    virtual QStringList fieldNames() const = 0;
    // The current row as it reads now, still readable after the walk moved
    // on: the engine keeps the last row of each group for its footer. The
    // default copies every field's value and text.
    virtual std::unique_ptr<ReportRow> keepRow() const;
};

// The default text of a value: dates dd/mm/yyyy (a time part only when there
// is one), numbers in the fixed Brazilian format, null as empty text.
QString ReportValueText(const QVariant &value);

// Rows held in memory, one QVariantMap per row. The fields are the ones given,
// or else every key that appears in a row. An unknown field name raises
// platform::Error "Field 'NAME' not found".
class MemoryReportSource : public ReportSource {
public:
    explicit MemoryReportSource(const QList<QVariantMap> &rows = {}, const QStringList &fields = {});

    void setRows(const QList<QVariantMap> &rows);
    void append(const QVariantMap &row);
    int rowCount() const { return int(m_rows.size()); }

    void first() override;
    void next() override;
    bool eof() const override;
    QStringList fieldNames() const override;
    QVariant value(const QString &fieldName) const override;

private:
    QString resolve(const QString &fieldName) const;

    QList<QVariantMap> m_rows;
    QStringList m_fields;
    bool m_fixedFields = false;
    int m_index = 0;
    bool m_eof = true;
};

} // namespace platform
