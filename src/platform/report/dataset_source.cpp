#include "platform/report/dataset_source.h"

#include "platform/data/dataset.h"

namespace platform {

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
