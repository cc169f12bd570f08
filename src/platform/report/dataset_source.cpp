/*
 * Presents a DataSet as a ReportSource. The cursor calls first, next and eof go straight to the
 * data set, and value, isNull and displayText read the current record's fields by name. keepRow
 * instead hands out a DataSetRow that remembers a row index and reads that row's values later,
 * after the cursor has moved on.
 */
#include "platform/report/dataset_source.h"

#include "platform/data/dataset.h"

namespace platform {

namespace {

// One row of a data set by its place in the data set's order.
class DataSetRow : public ReportRow {
public:
    // Holds only a pointer to the data set, so the data set must outlive every row handed out for
    // it.
    DataSetRow(const DataSet *dataSet, int row) : m_dataSet(dataSet), m_row(row) {}
    QVariant value(const QString &fieldName) const override
    {
        // Reads through viewValue by row index and field index rather than from the current
        // record, so the row still reads correctly after the cursor has moved.
        return m_dataSet->viewValue(m_row, m_dataSet->FieldByName(fieldName)->Index());
    }
    // A field counts as null when viewValue gives an invalid QVariant.
    bool isNull(const QString &fieldName) const override { return !value(fieldName).isValid(); }
    QString displayText(const QString &fieldName) const override
    {
        const Field *field = m_dataSet->FieldByName(fieldName);
        // The stored value is formatted by the field itself, so its display format applies just as
        // it does for the current record.
        return field->displayTextOf(m_dataSet->viewValue(m_row, field->Index()));
    }

private:
    const DataSet *m_dataSet;
    int m_row;
};

} // namespace

std::unique_ptr<ReportRow> DataSetReportSource::keepRow() const
{
    const int row = m_dataSet->viewCurrentRow();
    // A row index is kept only while browsing with a current row. In any other state the base
    // class decides what is kept.
    if (row < 0 || m_dataSet->State() != dsBrowse)
        return ReportSource::keepRow(); // no stored row to point at: a copy
    return std::make_unique<DataSetRow>(m_dataSet, row);
}

void DataSetReportSource::first()
{
    m_dataSet->First();
}

void DataSetReportSource::next()
{
    m_dataSet->Next();
}

bool DataSetReportSource::eof() const
{
    return m_dataSet->Eof();
}

QStringList DataSetReportSource::fieldNames() const
{
    QStringList names;
    for (const Field *field : m_dataSet->FieldList())
        names.append(field->FieldName());
    return names;
}

QVariant DataSetReportSource::value(const QString &fieldName) const
{
    return m_dataSet->FieldByName(fieldName)->Value();
}

bool DataSetReportSource::isNull(const QString &fieldName) const
{
    return m_dataSet->FieldByName(fieldName)->IsNull();
}

QString DataSetReportSource::displayText(const QString &fieldName) const
{
    return m_dataSet->FieldByName(fieldName)->DisplayText();
}

} // namespace platform
