#include "controls/ex_memory_data.h"

using platform::DataSet;
using platform::Field;
using platform::LocateOptions;

// ---------------------------------------------------------------- TExMemoryData

TExMemoryData::TExMemoryData(QObject *parent) : DataSet(parent) {}

int TExMemoryData::RecordCount() const
{
    return Active() ? int(rows().size()) : 0;
}

int TExMemoryData::Capacity() const
{
    return Active() ? int(rows().capacity()) : 0;
}

void TExMemoryData::setCapacity(int capacity)
{
    if (Active() && capacity > 0)
        rows().reserve(size_t(capacity));
}

qint32 TExMemoryData::RecordId() const
{
    const Row *row = Active() && (State() == platform::dsBrowse || State() == platform::dsEdit) ? currentRow() : nullptr;
    return row ? row->id : 0;
}

void TExMemoryData::EmptyTable()
{
    Close();
    Open();
}

void TExMemoryData::lastRowDeleted()
{
    resetRecordIds();
}

// ---------------------------------------------------------------- locate routines

bool DataSetLocateThrough(DataSet *dataSet, const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    if (!dataSet || !dataSet->Active())
        return false;
    dataSet->CheckBrowseMode();
    if (dataSet->IsEmpty())
        return false;
    dataSet->FieldsByNames(keyFields); // unknown names raise before anything moves
    if (dataSet->CurrentRowMatches(keyFields, keyValues, options))
        return true;
    bool found = false;
    dataSet->DisableControls();
    try {
        const platform::Bookmark kept = dataSet->GetBookmark();
        dataSet->First();
        while (!dataSet->Eof()) {
            if (dataSet->CurrentRowMatches(keyFields, keyValues, options)) {
                found = true;
                break;
            }
            dataSet->Next();
        }
        if (!found && dataSet->BookmarkValid(kept))
            dataSet->GotoBookmark(kept);
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
    return found;
}

bool TLocateObject::matchesCurrent(const Field *field, const QString &value, bool exact, bool caseSensitive) const
{
    if (value.isEmpty())
        return field->IsNull();
    QString text = field->AsString();
    if (!exact)
        text.truncate(value.size());
    return text.compare(value, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

bool TLocateObject::Locate(const QString &keyField, const QString &keyValue, bool exact, bool caseSensitive)
{
    if (!m_dataSet || !m_dataSet->Active())
        return false;
    m_dataSet->CheckBrowseMode();
    const Field *field = m_dataSet->FieldByName(keyField);
    if (!field->IsText())
        caseSensitive = true;
    if (m_dataSet->IsEmpty())
        return false;
    if (matchesCurrent(field, keyValue, exact, caseSensitive))
        return true;
    bool found = false;
    m_dataSet->DisableControls();
    try {
        const platform::Bookmark kept = m_dataSet->GetBookmark();
        LocateOptions options;
        if (!caseSensitive)
            options |= platform::loCaseInsensitive;
        if (!exact && !keyValue.isEmpty())
            options |= platform::loPartialKey;
        found = m_dataSet->Locate(keyField, keyValue.isEmpty() ? QVariant() : QVariant(keyValue), options);
        if (!found && m_dataSet->BookmarkValid(kept))
            m_dataSet->GotoBookmark(kept);
    } catch (...) {
        m_dataSet->EnableControls();
        throw;
    }
    m_dataSet->EnableControls();
    return found;
}

std::unique_ptr<TLocateObject> CreateLocate(DataSet *dataSet)
{
    return std::make_unique<TLocateObject>(dataSet);
}
