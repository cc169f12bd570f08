/*
 * Keeps rows in memory behind the platform DataSet and checks field types when the set opens. It
 * orders two rows by a list of key fields, exposes memo fields as UTF-8 byte streams, and provides
 * locate routines that put the cursor back when they miss. setKeyFieldNames can fill m_keyFields
 * only while the set is open, and both doOpen and doClose empty it. A TMemBlobStream pushes each
 * write into the edited record through guarda and storeEditValue, then sets the field once on
 * close. DataSetLocateThrough and TLocateObject::Locate both test the current row before they
 * search with controls disabled.
 */
#include "controls/ex_memory_data.h"

#include "platform/text/error.h"

#include <QCollator>
#include <QLocale>

using platform::DataSet;
using platform::Field;
using platform::FieldType;
using platform::LocateOptions;

namespace {

const char kNotEditing[] = "Dataset not in edit or insert mode";

// Both an invalid QVariant and a valid null one count as null, so CompareRecords orders either
// kind the same way.
bool Nulo(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Three-way comparison built on operator< alone: for 2 and 5 it gives -1, for 5 and 2 it gives 1,
// and it gives 0 when neither is less, so unordered values such as NaN doubles compare equal.
template <typename T>
int Ordem(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Memo texts live outside the fixed part of a row and take no part in
// comparisons.
bool TemLugarFixo(FieldType type)
{
    return type != FieldType::Memo;
}

} // namespace

// ---------------------------------------------------------------- TExMemoryData

TExMemoryData::TExMemoryData(QObject *parent) : DataSet(parent) {}

TExMemoryData::~TExMemoryData() = default;

// Each field must have one of the nine listed types. The first field of any other type raises with
// its display name, before m_keyFields is touched.
void TExMemoryData::doOpen()
{
    for (const Field *field : FieldList()) {
        switch (field->DataType()) {
        case FieldType::String:
        case FieldType::Integer:
        case FieldType::AutoInc:
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::Date:
        case FieldType::DateTime:
        case FieldType::Memo:
        case FieldType::Boolean:
            break;
        default:
            throw platform::Error(QStringLiteral("Field '%1' is of an unknown type").arg(field->DisplayName()));
        }
    }
    // Cleared here and in doClose, so a key list set during one open never carries over into the
    // next.
    m_keyFields.clear();
}

void TExMemoryData::doClose()
{
    m_keyFields.clear();
}

void TExMemoryData::setKeyFieldNames(const QString &names)
{
    if (!Active())
        throw platform::Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // An unknown name makes FieldsByNames raise before the assignment, so the previous key list
    // stays in place.
    m_keyFields = FieldsByNames(names);
}

bool TExMemoryData::GetIsIndexField(const Field *field) const
{
    // The lookup compares pointers, so a field of another set with the same name is not a key
    // field. The const_cast is needed only because the list holds non-const pointers.
    return m_keyFields.contains(const_cast<Field *>(field));
}

const DataSet::Row &TExMemoryData::rowAt(int index) const
{
    // Indexes the full row list in the order the rows were added, ignoring any filter. A closed
    // set, or an index outside 0..size-1, raises with that index in the message; index 3 of a
    // three-row set raises.
    if (!Active() || index < 0 || index >= int(rows().size()))
        throw platform::Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *rows()[size_t(index)];
}

int TExMemoryData::CompareRecords(int index1, int index2) const
{
    const Row &r1 = rowAt(index1);
    const Row &r2 = rowAt(index2);
    // sentido also flips the record-ID tie-break, so descending order reverses rows with equal
    // keys too.
    const int sentido = m_descending ? -1 : 1;
    for (const Field *field : m_keyFields) {
        if (!TemLugarFixo(field->DataType()))
            continue;
        const QVariant &a = r1.values.at(field->Index());
        const QVariant &b = r2.values.at(field->Index());
        // A null sorts before any value and two nulls are equal. With a null against 7, c is -1
        // before sentido is applied, and only a 0 lets the next key decide.
        int c = 0;
        if (!Nulo(a) && !Nulo(b))
            c = CompareFields(a, b, field->DataType(), m_caseInsensitive);
        else if (!Nulo(a))
            c = 1;
        else if (!Nulo(b))
            c = -1;
        if (c != 0)
            return c * sentido;
    }
    // Equal keys fall back to the record IDs, compared as plain numbers.
    return Ordem(r1.id, r2.id) * sentido;
}

std::unique_ptr<TMemBlobStream> TExMemoryData::CreateBlobStream(Field *field, QIODevice::OpenMode mode)
{
    // Only a field that belongs to this set is accepted; a null field raises with an empty name.
    if (!field || field->dataSet() != this)
        throw platform::Error(QStringLiteral("Field '%1' not found").arg(field ? field->FieldName() : QString()));
    return std::make_unique<TMemBlobStream>(field, mode);
}

int CompareFields(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive)
{
    switch (type) {
    case FieldType::String: {
        QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
        collator.setCaseSensitivity(caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        const int c = collator.compare(a.toString(), b.toString());
        // collator.compare can return any negative or positive number, so the result is narrowed
        // to -1, 0 or 1.
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FieldType::Integer:
    case FieldType::AutoInc:
        return Ordem(a.toInt(), b.toInt());
    case FieldType::Date:
        return Ordem(a.toDate(), b.toDate());
    case FieldType::Float:
    case FieldType::Currency:
        return Ordem(a.toDouble(), b.toDouble());
    case FieldType::DateTime:
        return Ordem(platform::DateTimeToDouble(a.toDateTime()), platform::DateTimeToDouble(b.toDateTime()));
    case FieldType::Boolean:
        // false converts to 0 and true to 1, so false sorts first.
        return Ordem(int(a.toBool()), int(b.toBool()));
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- TMemBlobStream

TMemBlobStream::TMemBlobStream(Field *field, OpenMode mode) : m_field(field)
{
    // Only memo fields get a stream; any other type raises before the set's state is read.
    if (field->DataType() != FieldType::Memo)
        throw platform::Error(QStringLiteral("Field '%1' is not a memo field").arg(field->DisplayName()));
    DataSet *ds = field->dataSet();
    const platform::DataSetState state = ds->State();
    const bool editando = state == platform::dsEdit || state == platform::dsInsert;
    // The active record: the one being edited, the row under a filter, or
    // the current row; without one the stream stays closed.
    const bool registro = editando || state == platform::dsFilter || (state == platform::dsBrowse && !ds->IsEmpty());
    // With no active record the buffer is never opened. isOpen() is then false, and close() and
    // the destructor do nothing.
    if (!registro)
        return;
    // The write checks come after the record check, so a write stream on an empty browsing set
    // stays closed instead of raising. In filter state a write raises kNotEditing.
    if (mode & WriteOnly) {
        if (field->ReadOnly())
            throw platform::Error(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
        if (!editando)
            throw platform::Error(QString::fromLatin1(kNotEditing));
    }
    // Write mode replaces the text: the value is emptied at once.
    if (mode & ReadOnly) {
        // ReadWrite includes ReadOnly, so it starts from the current text; only a pure WriteOnly
        // stream takes the else branch.
        m_text = field->AsString().toUtf8();
    } else {
        // m_text is still empty here, so guarda stores an empty text into the edited record at
        // once. m_modified then makes close() set the field even when nothing is written.
        m_modified = true;
        guarda();
    }
    setBuffer(&m_text);
    QBuffer::open(mode | Unbuffered);
}

void TMemBlobStream::guarda()
{
    // When the field's set is not a TExMemoryData, qobject_cast gives null and nothing is stored.
    if (auto *ds = qobject_cast<TExMemoryData *>(m_field->dataSet()))
        ds->storeEditValue(m_field, QString::fromUtf8(m_text));
}

TMemBlobStream::~TMemBlobStream()
{
    // close() can raise from setAsString. The exception goes to DataSet::HandleException so it
    // does not leave the destructor.
    try {
        close();
    } catch (const std::exception &error) {
        DataSet::HandleException(error);
    }
}

qint64 TMemBlobStream::writeData(const char *data, qint64 len)
{
    // Only a write that stores at least one byte marks the stream modified. guarda then pushes the
    // whole text so far, not just the new bytes.
    const qint64 escritos = QBuffer::writeData(data, len);
    if (escritos > 0) {
        m_modified = true;
        guarda();
    }
    return escritos;
}

void TMemBlobStream::close()
{
    if (!isOpen())
        return;
    // gravar is read before QBuffer::close, which resets openMode() to NotOpen.
    const bool gravar = m_modified && (openMode() & WriteOnly);
    QBuffer::close();
    const platform::DataSetState state = m_field->dataSet()->State();
    // If the record left edit or insert mode while the stream was open, the final setAsString is
    // skipped and the field gets no change event.
    if (gravar && (state == platform::dsEdit || state == platform::dsInsert))
        m_field->setAsString(QString::fromUtf8(m_text));
}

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
    // reserve is called only for a positive capacity on an open set; any other call does nothing.
    if (Active() && capacity > 0)
        rows().reserve(size_t(capacity));
}

qint32 TExMemoryData::RecordId() const
{
    // Only browse and edit states read currentRow. Insert, filter and all other states give 0,
    // even when a row is shown.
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
    // Called when the last row is deleted, so the record IDs restart just as they do after a
    // Close.
    resetRecordIds();
}

// ---------------------------------------------------------------- locate routines

bool DataSetLocateThrough(DataSet *dataSet, const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    // A null or closed set is a plain miss, not an error.
    if (!dataSet || !dataSet->Active())
        return false;
    // Runs before the search, so any pending edit or insert is dealt with before the cursor moves.
    dataSet->CheckBrowseMode();
    if (dataSet->IsEmpty())
        return false;
    dataSet->FieldsByNames(keyFields); // unknown names raise before anything moves
    // A match on the current row returns before DisableControls, so the cursor and the controls
    // are untouched.
    if (dataSet->CurrentRowMatches(keyFields, keyValues, options))
        return true;
    bool found = false;
    // Every DisableControls is paired with one EnableControls. The catch re-enables the controls
    // before rethrowing.
    dataSet->DisableControls();
    try {
        // The bookmark is taken before First(). When no row matches, the cursor returns to it only
        // if the set still finds it valid; otherwise the cursor stays past the last row.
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
    // An empty search value matches only a null field, whatever exact and caseSensitive say.
    if (value.isEmpty())
        return field->IsNull();
    QString text = field->AsString();
    // For a prefix search the field text is cut to the search length. 'Maria' searched with 'mar'
    // becomes 'Mar', which matches only without case sensitivity.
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
    // For fields other than text, case sensitivity is forced on both here and in the options
    // passed to DataSet::Locate.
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
        // An empty value is searched as a null QVariant without loPartialKey, which follows the
        // empty-value rule of matchesCurrent.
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
    // The returned object does not own dataSet; it only keeps the pointer.
    return std::make_unique<TLocateObject>(dataSet);
}
