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
// A memo field is read and written as a stream too (CreateBlobStream), and
// two rows compare by a list of key fields (CompareRecords):
//
//     CDS.setKeyFieldNames("Nome;Valor");   // while open
//     CDS.CompareRecords(0, 1);             // -1, 0 or 1
//
// With it come the record-locate routines used by the lookup controls:
// DataSetLocateThrough (several fields) and TLocateObject (one field, exact
// or by prefix).

#include "platform/data/dataset.h"

#include <QBuffer>
#include <memory>

class TMemBlobStream;

class TExMemoryData : public platform::DataSet {
    Q_OBJECT
public:
    explicit TExMemoryData(QObject *parent = nullptr);
    ~TExMemoryData() override;

    // Every row, whatever the filter.
    int RecordCount() const override;
    // Room reserved for rows (0 while closed).
    int Capacity() const;
    void setCapacity(int capacity);
    // The current row's record ID (0 when there is no current row).
    qint32 RecordId() const;
    // Closes and reopens: every row goes, the IDs restart.
    void EmptyTable();

    // ---- memo fields as streams
    // A stream over the text of a memo field of the active record (the one
    // being edited or inserted, else the current row). Reading needs no
    // particular state; writing needs edit or insert mode and a writable
    // field ("Dataset not in edit or insert mode", "Field '%s' cannot be
    // modified"). Without an active record the stream is not open.
    std::unique_ptr<TMemBlobStream> CreateBlobStream(platform::Field *field, QIODevice::OpenMode mode);

    // ---- comparing rows
    // The key fields of CompareRecords, ";"-separated; set while open (the
    // list is emptied when the set opens or closes). Empty: rows compare by
    // record ID alone.
    void setKeyFieldNames(const QString &names);
    QList<platform::Field *> KeyFields() const { return m_keyFields; }
    // Whether the field is one of the key fields.
    bool GetIsIndexField(const platform::Field *field) const;
    bool CaseInsensitiveSort() const { return m_caseInsensitive; }
    void setCaseInsensitiveSort(bool on) { m_caseInsensitive = on; }
    bool DescendingSort() const { return m_descending; }
    void setDescendingSort(bool on) { m_descending = on; }
    // The order of two rows given by their index in the record list (the
    // order they were added in): key field by key field, a null before a
    // value, memo fields not compared; equal keys by record ID. Descending
    // turns every result round. -1, 0 or 1.
    int CompareRecords(int index1, int index2) const;

protected:
    // Refuses a field of a type the set cannot hold ("Field '%s' is of an
    // unknown type") and empties the key-field list.
    void doOpen() override;
    void doClose() override;
    void lastRowDeleted() override;

private:
    friend class TMemBlobStream;
    const Row &rowAt(int index) const;
    QList<platform::Field *> m_keyFields;
    bool m_caseInsensitive = false;
    bool m_descending = false;
};

// -1, 0 or 1 for two values of a field type, neither of them null: texts
// by the Brazilian collation (with or without case), numbers, dates and
// flags (false first) by value; memo texts and other types compare equal.
int CompareFields(const QVariant &a, const QVariant &b, platform::FieldType type, bool caseInsensitive);

// A stream over the text of a memo field of one record, as UTF-8 bytes.
// Read mode copies the text when the stream is made; write mode empties the
// field's value at once; read-write starts from the text. Each write goes
// into the record being edited as it is made; when the stream closes (or is
// destroyed) the field gets its one change event, as long as the record is
// still being edited.
class TMemBlobStream : public QBuffer {
    Q_OBJECT
public:
    TMemBlobStream(platform::Field *field, OpenMode mode);
    ~TMemBlobStream() override;
    platform::Field *field() const { return m_field; }
    bool Modified() const { return m_modified; }
    void close() override;

protected:
    qint64 writeData(const char *data, qint64 len) override;

private:
    // The text so far into the record being edited, without change event.
    void guarda();
    platform::Field *m_field;
    QByteArray m_text;
    bool m_modified = false;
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
