#pragma once

// A data set of the data-set layer as the rows of a report: the report walks
// it with First/Next/Eof and reads its fields by name, so masks set on the
// fields (display formats) print as the data set shows them.

#include "platform/report/report_source.h"

namespace platform {

class DataSet;

class DataSetReportSource : public ReportSource {
public:
    explicit DataSetReportSource(DataSet *dataSet) : m_dataSet(dataSet) {}
    DataSet *dataSet() const { return m_dataSet; }

    void first() override;
    void next() override;
    bool eof() const override;
    QStringList fieldNames() const override;
    QVariant value(const QString &fieldName) const override;
    bool isNull(const QString &fieldName) const override;
    // The field's display text (its display format, date format or edit mask).
    QString displayText(const QString &fieldName) const override;
    // The row's place in the data set: its fields are read from there (and
    // their texts made) only when asked for.
    std::unique_ptr<ReportRow> keepRow() const override;

private:
    DataSet *m_dataSet;
};

} // namespace platform
