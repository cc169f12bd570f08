#pragma once

// TExMemoryData: a data set whose rows live in memory only (the purchase
// title list of the entry window, the two copies of a receipt). Fields are
// declared in code before Open; rows exist from Open until Close, so
// closing and reopening empties it. Every row gets a record ID; the IDs
// restart (Low(Integer) + 1) whenever the set is emptied, by Close or by
// deleting its last row, and bookmarks taken before are then invalid.
//
//     TExMemoryData CDS;
//     CDS.addField("Dt_Entrada", FieldType::DateTime)->setDisplayFormat("dd/mm/yyyy");
//     CDS.addField("Valor", FieldType::Float)->setDisplayFormat(",0.00");
//     CDS.addField("Nome", FieldType::String, 50);
//     CDS.addField("Ref01", FieldType::Memo);
//     CDS.Open();
//
// With it come the record-locate routines used by the lookup controls:
// DataSetLocateThrough (several fields) and TLocateObject (one field, exact
// or by prefix).

#include "platform/data/dataset.h"

#include <memory>

class TExMemoryData : public platform::DataSet {
    Q_OBJECT
public:
    explicit TExMemoryData(QObject *parent = nullptr);

    // Every row, whatever the filter.
    int RecordCount() const override;
    // Room reserved for rows (0 while closed).
    int Capacity() const;
    void setCapacity(int capacity);
    // The current row's record ID (0 when there is no current row).
    qint32 RecordId() const;
    // Closes and reopens: every row goes, the IDs restart.
    void EmptyTable();

protected:
    void lastRowDeleted() override;
};

// Locates a row by several fields (";"-separated) without scroll events of
// its own: the current row is tested first (a match leaves the cursor
// where it is); otherwise the rows are scanned from the first with the
// controls disabled, and when none matches the cursor goes back to where
// it was. Matching follows DataSet::CurrentRowMatches.
bool DataSetLocateThrough(platform::DataSet *dataSet, const QString &keyFields, const QVariant &keyValues,
                          platform::LocateOptions options);

// One-field locate of the lookup controls: exact or by prefix, with or
// without case (fields other than text always compare with case). The
// current row is tested first; an empty value locates a null field; when
// nothing matches the cursor returns to where it was.
class TLocateObject {
public:
    explicit TLocateObject(platform::DataSet *dataSet = nullptr) : m_dataSet(dataSet) {}
    virtual ~TLocateObject() = default;
    platform::DataSet *DataSet() const { return m_dataSet; }
    void setDataSet(platform::DataSet *dataSet) { m_dataSet = dataSet; }
    bool IndexSwitch() const { return m_indexSwitch; }
    void setIndexSwitch(bool on) { m_indexSwitch = on; }
    bool Locate(const QString &keyField, const QString &keyValue, bool exact, bool caseSensitive);

private:
    bool matchesCurrent(const platform::Field *field, const QString &value, bool exact, bool caseSensitive) const;
    platform::DataSet *m_dataSet;
    bool m_indexSwitch = true;
};

std::unique_ptr<TLocateObject> CreateLocate(platform::DataSet *dataSet);
