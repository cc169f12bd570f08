/*
 * Keeps a table's rows in memory and moves a cursor over them. m_rows owns every row in storage
 * order, m_view lists the rows the filter accepts in the chosen order, and m_pos indexes m_view.
 * In edit or insert state, values go to m_buffer, and Post copies them into a row while Cancel
 * drops them. Each change is sent to the attached DataSources, except between DisableControls and
 * EnableControls, when events are only remembered. Bookmarks pair the generation, which rises on
 * each Open and Close, with a row id, so a bookmark from an earlier opening is refused.
 */
#include "platform/data/dataset.h"

#include "platform/data/datasource.h"
#include "platform/text/error.h"
#include "platform/text/format.h"

#include <QtGlobal>
#include <algorithm>
#include <limits>

namespace platform {

namespace {

// Thrown by setFieldValue and UpdateRecord when there is no edit buffer to write or read.
const char kNotEditing[] = "Dataset not in edit or insert mode";

// A function-local static shared by every DataSet: setExceptionHandler replaces it for all of them
// at once.
std::function<void(const std::exception &)> &exceptionHandler()
{
    static std::function<void(const std::exception &)> handler;
    return handler;
}

// A value counts as null when it holds nothing at all or holds a null of its type.
bool isNullValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Order of two stored values of one field: nulls first. Values stored as
// the field's own type are compared in place, without copies (sorting a
// long list compares each row many times).
int compareValues(const QVariant &a, const QVariant &b, FieldType type)
{
    // Nulls sort first: two nulls are equal, and a null against any value gives -1 (or 1 when the
    // null is on the right).
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: {
        // When both sides are stored as QString they are compared in place. Mixed storage falls
        // back to toString copies below.
        if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
            const int c = QString::compare(*static_cast<const QString *>(a.constData()),
                                           *static_cast<const QString *>(b.constData()), Qt::CaseSensitive);
            // QString::compare returns any sign and size, so the result is folded to -1, 0 or 1.
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        const int c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FieldType::Date: {
        if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
            const QDate &x = *static_cast<const QDate *>(a.constData());
            const QDate &y = *static_cast<const QDate *>(b.constData());
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::DateTime: {
        if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
            const QDateTime &x = *static_cast<const QDateTime *>(a.constData());
            const QDateTime &y = *static_cast<const QDateTime *>(b.constData());
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // False sorts before true: false against true gives 0 - 1 = -1.
    case FieldType::Boolean:
        return int(a.toBool()) - int(b.toBool());
    // Every other type, numbers and AutoInc included, is compared as double.
    default: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

} // namespace

// Row ids are taken by pre-increment, so the first row after a reset gets the minimum qint32 value
// plus one.
DataSet::DataSet(QObject *parent) : QObject(parent), m_lastId(std::numeric_limits<qint32>::min()) {}

DataSet::~DataSet()
{
    // The state is set to inactive before the sources hear ActiveChanged, so they see a closed
    // set. Their back pointer is cleared so none of them reaches this object after it is
    // destroyed.
    m_state = dsInactive;
    // The loop walks a copy of m_sources, so a change to the list made during dataEvent does not
    // disturb it.
    const auto sources = m_sources;
    for (DataSource *source : sources) {
        source->dataEvent(DataEvent::ActiveChanged, nullptr);
        source->m_dataSet = nullptr;
    }
    m_sources.clear();
}

// ---------------------------------------------------------------- fields

Field *DataSet::createField(const QString &name, FieldType type, int size)
{
    // FindField trims and ignores case, so "nome" and " NOME" both clash with an existing NOME.
    if (FindField(name))
        throw Error(QStringLiteral("Duplicate field name '%1'").arg(name));
    m_fields.push_back(std::make_unique<Field>(this, name, type, size));
    Field *f = m_fields.back().get();
    // The field's index is its position in m_fields. Row values and m_buffer are indexed by it.
    f->m_index = int(m_fields.size()) - 1;
    return f;
}

Field *DataSet::addField(const QString &name, FieldType type, int size)
{
    // Fields can be added only while the set is closed.
    if (Active())
        throw Error(QStringLiteral("Cannot perform this operation on an open dataset"));
    // The first field added by hand after defineFields discards all the dynamic definitions, so
    // the two kinds never mix.
    if (m_dynamicFields) {
        m_fields.clear();
        m_dynamicFields = false;
    }
    return createField(name, type, size);
}

// An existing Field with the same name is moved out and retyped rather than recreated, so pointers
// to it stay valid. Fields not named in specs are destroyed when m_fields is replaced.
void DataSet::defineFields(const QList<FieldSpec> &specs)
{
    std::vector<std::unique_ptr<Field>> fields;
    for (FieldSpec definition : specs) {
        // a repeated column name gets a suffix (NOME, NOME_1, ...)
        const QString base = definition.name;
        // Repeated names get numbered. Specs NOME, NOME, NOME become NOME, NOME_1, NOME_2: for the
        // third one, NOME and then NOME_1 are taken, so the loop stops at NOME_2.
        for (int n = 1; std::any_of(fields.begin(), fields.end(), [&definition](const std::unique_ptr<Field> &f) {
                 return f->FieldName().compare(definition.name, Qt::CaseInsensitive) == 0;
             });
             ++n)
            definition.name = base + QStringLiteral("_%1").arg(n);
        auto it = std::find_if(m_fields.begin(), m_fields.end(), [&definition](const std::unique_ptr<Field> &f) {
            // Earlier iterations may have moved fields out of m_fields and left null entries,
            // hence the null check.
            return f && f->FieldName().compare(definition.name, Qt::CaseInsensitive) == 0;
        });
        std::unique_ptr<Field> field;
        if (it != m_fields.end()) {
            field = std::move(*it);
            field->m_name = definition.name;
            field->m_type = definition.type;
            field->m_size = definition.size;
        } else {
            field = std::make_unique<Field>(this, definition.name, definition.type, definition.size);
        }
        field->m_index = int(fields.size());
        fields.push_back(std::move(field));
    }
    m_fields = std::move(fields);
    // The order fields may point to Field objects just destroyed. Open resolves them again from
    // m_indexFieldNames.
    m_indexFields.clear();
    m_dynamicFields = true;
}

QList<Field *> DataSet::FieldList() const
{
    QList<Field *> list;
    for (const auto &f : m_fields)
        list << f.get();
    return list;
}

Field *DataSet::FindField(const QString &name) const
{
    // The lookup trims the name and ignores case, and returns the first field that matches.
    const QString wanted = name.trimmed();
    for (const auto &f : m_fields)
        if (f->FieldName().compare(wanted, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field *DataSet::FieldByName(const QString &name) const
{
    Field *f = FindField(name);
    if (!f)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

QList<Field *> DataSet::FieldsByNames(const QString &names) const
{
    QList<Field *> list;
    // Names are separated by ';', and blank parts are skipped, so "A; ;B" gives fields A and B. An
    // unknown name throws through FieldByName.
    for (const QString &name : names.split(u';', Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            list << FieldByName(name.trimmed());
    return list;
}

// The value read depends on the state: the buffer while editing or inserting, the row under test
// while a filter runs, the current row while browsing, and an invalid QVariant when closed or when
// the index is out of range.
QVariant DataSet::fieldValue(const Field *field) const
{
    const int i = field->Index();
    switch (m_state) {
    case dsEdit:
    case dsInsert:
        return m_buffer.value(i);
    case dsFilter:
        return m_filterRow ? m_filterRow->values.value(i) : QVariant();
    case dsBrowse: {
        const Row *row = currentRow();
        return row ? row->values.value(i) : QVariant();
    }
    case dsInactive:
        break;
    }
    return QVariant();
}

void DataSet::setFieldValue(Field *field, const QVariant &value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw Error(QString::fromLatin1(kNotEditing));
    if (field->ReadOnly())
        throw Error(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
    // The steps run in order: normalize, then OnValidate, which can throw to refuse the value and
    // leave the buffer untouched, then store, mark modified, run OnChange and notify.
    const QVariant v = field->normalize(value);
    if (field->OnValidate)
        field->OnValidate(*field, v);
    m_buffer[field->Index()] = v;
    m_modified = true;
    if (field->OnChange)
        field->OnChange(*field);
    notify(DataEvent::RecordChanged, field);
}

// Unlike setFieldValue, this skips the read-only check, both handlers, m_modified and
// notification. Outside edit and insert it does nothing and does not throw.
void DataSet::storeEditValue(Field *field, const QVariant &value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    m_buffer[field->Index()] = field->normalize(value);
}

// ---------------------------------------------------------------- events

void DataSet::fire(const Event &event)
{
    if (event)
        event(*this);
}

void DataSet::setExceptionHandler(std::function<void(const std::exception &)> handler)
{
    exceptionHandler() = std::move(handler);
}

void DataSet::HandleException(const std::exception &error)
{
    // With no handler set, the message goes to qWarning.
    if (exceptionHandler())
        exceptionHandler()(error);
    else
        qWarning("%s", error.what());
}

void DataSet::notify(DataEvent event, Field *field)
{
    // While controls are disabled, nothing is sent. Activity and state changes are remembered as
    // flags, UpdateData is dropped, and every other event folds into m_pendingChange.
    if (m_disableCount > 0) {
        switch (event) {
        case DataEvent::ActiveChanged:
            m_pendingActive = true;
            break;
        case DataEvent::StateChanged:
            m_pendingState = true;
            break;
        case DataEvent::UpdateData:
            return;
        default:
            m_pendingChange = true;
            break;
        }
        return;
    }
    // The loop walks a copy of m_sources for the same reason as the destructor.
    const auto sources = m_sources;
    for (DataSource *source : sources)
        source->dataEvent(event, field);
}

void DataSet::scrolled()
{
    notify(DataEvent::Scrolled);
}

void DataSet::DisableControls()
{
    ++m_disableCount;
}

void DataSet::EnableControls()
{
    // An EnableControls without a matching DisableControls is ignored. Only the outermost call
    // replays events.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    const bool active = m_pendingActive, state = m_pendingState;
    m_pendingActive = m_pendingState = m_pendingChange = false;
    if (active)
        notify(DataEvent::ActiveChanged);
    if (state)
        notify(DataEvent::StateChanged);
    // DataSetChanged is sent whenever the set is open, whether or not a change was held while
    // controls were disabled.
    if (Active())
        notify(DataEvent::DataSetChanged);
}

void DataSet::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    // dsFilter is the temporary switch made by accepts, and no signal is emitted for it. (accepts
    // also sets m_state directly.)
    if (state != dsFilter)
        emit stateChanged(state);
}

void DataSet::checkActive() const
{
    if (!Active())
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// ---------------------------------------------------------------- open / close

void DataSet::resetRecordIds()
{
    // The new generation makes every bookmark taken before it invalid, even though row ids restart
    // from the same value.
    m_lastId = std::numeric_limits<qint32>::min();
    ++m_generation;
}

DataSet::Row *DataSet::appendLoadedRow(QVector<QVariant> values)
{
    auto row = std::make_unique<Row>();
    row->id = ++m_lastId;
    row->seq = m_nextSeq++;
    row->values = std::move(values);
    // A loaded row is padded with invalid values, or cut, to the field count, so every field index
    // can be read.
    row->values.resize(FieldCount());
    m_rows.push_back(std::move(row));
    return m_rows.back().get();
}

// Opening an open set does nothing.
void DataSet::Open()
{
    if (Active())
        return;
    fire(BeforeOpen);
    m_rows.clear();
    m_view.clear();
    m_buffer.clear();
    m_autoInc = 1;
    resetRecordIds();
    try {
        // The load runs first so dynamic fields exist before the order names are resolved. An
        // unknown order name throws here and fails the Open.
        doOpen();
        m_indexFields = FieldsByNames(m_indexFieldNames);
    } catch (...) {
        // On failure the partial rows are dropped, the state stays inactive, and the exception
        // goes to the caller.
        m_rows.clear();
        m_indexFields.clear();
        throw;
    }
    m_modified = false;
    setState(dsBrowse);
    rebuildView(nullptr);
    ++m_dataVersion;
    m_pos = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    notify(DataEvent::ActiveChanged);
    // AfterScroll fires only when there is a first row to land on.
    fire(AfterOpen);
    if (!m_view.isEmpty())
        fire(AfterScroll);
}

void DataSet::Close()
{
    if (!Active())
        return;
    fire(BeforeClose);
    // A pending edit is dropped, not posted.
    m_buffer.clear();
    m_modified = false;
    doClose();
    m_rows.clear();
    m_view.clear();
    m_indexFields.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    m_autoInc = 1;
    resetRecordIds();
    setState(dsInactive);
    ++m_dataVersion;
    notify(DataEvent::ActiveChanged);
    fire(AfterClose);
}

// ---------------------------------------------------------------- view

bool DataSet::accepts(Row *row)
{
    if (!m_filtered || !m_filterHandler)
        return true;
    const DataSetState saved = m_state;
    const Row *savedRow = m_filterRow;
    // Switching to dsFilter with m_filterRow set makes field reads inside the handler return the
    // row under test.
    m_state = dsFilter;
    m_filterRow = row;
    bool accept = true;
    try {
        m_filterHandler(*this, accept);
    } catch (const std::exception &e) {
        m_state = saved;
        m_filterRow = savedRow;
        // A std::exception from the handler restores the state, goes to HandleException, and
        // leaves accept as it stood when the throw happened: true unless the handler had already
        // cleared it.
        HandleException(e);
    }
    m_state = saved;
    m_filterRow = savedRow;
    return accept;
}

void DataSet::rebuildView(const Row *keep)
{
    const int oldPos = m_pos;
    m_view.clear();
    m_view.reserve(int(m_rows.size()));
    // The view starts as the accepted rows in storage order, then is sorted.
    for (const auto &row : m_rows)
        if (accepts(row.get()))
            m_view.push_back(row.get());
    if (!m_indexFields.isEmpty() && !sortByDay(m_view, m_indexFields)) {
        const QList<Field *> fields = m_indexFields;
        // stable_sort compares field by field, so rows with equal keys keep their storage order.
        std::stable_sort(m_view.begin(), m_view.end(), [&fields](const Row *a, const Row *b) {
            for (const Field *f : fields) {
                static const QVariant none;
                const int i = f->Index();
                // A row shorter than the field index is read as null.
                const QVariant &x = i < a->values.size() ? a->values.at(i) : none;
                const QVariant &y = i < b->values.size() ? b->values.at(i) : none;
                const int c = compareValues(x, y, f->DataType());
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }
    // The kept row stays current at its new index. Without it, or if it was filtered out, the old
    // position is clamped: oldPos 7 with 5 rows gives 4, and oldPos -1 gives 0.
    int pos = keep ? viewIndexOf(keep) : -1;
    if (pos < 0)
        pos = qMin(qMax(oldPos, 0), int(m_view.size()) - 1);
    m_pos = m_view.isEmpty() ? -1 : pos;
}

// A list ordered on one date or date-time field (a due date) is sorted on
// numbers read once from each row: the day, and for a date-time its local
// time of day, in the order two stamps of one time zone compare. Nulls come
// first, as in every order. Any other value leaves the sort to compareValues.
bool DataSet::sortByDay(QVector<Row *> &view, const QList<Field *> &fields)
{
    // Only a single Date or DateTime order field takes this path.
    if (fields.size() != 1)
        return false;
    const Field *field = fields.first();
    const FieldType type = field->DataType();
    if (type != FieldType::Date && type != FieldType::DateTime)
        return false;
    const int index = field->Index();
    std::vector<std::pair<qint64, Row *>> keyed;
    keyed.reserve(size_t(view.size()));
    for (Row *row : std::as_const(view)) {
        static const QVariant none;
        const QVariant &v = index < row->values.size() ? row->values.at(index) : none;
        // Null values keep the lowest key, so they sort first.
        qint64 key = std::numeric_limits<qint64>::min();
        if (isNullValue(v)) {
            // nulls first
        } else if (type == FieldType::Date && v.typeId() == QMetaType::QDate
                   && static_cast<const QDate *>(v.constData())->isValid()) {
            key = static_cast<const QDate *>(v.constData())->toJulianDay();
        } else if (type == FieldType::DateTime && v.typeId() == QMetaType::QDateTime) {
            const QDateTime &stamp = *static_cast<const QDateTime *>(v.constData());
            // A stamp that is invalid or not in local time gives up the fast path. m_view is
            // written only after all keys are built, so it is still untouched.
            if (!stamp.isValid() || stamp.timeSpec() != Qt::LocalTime)
                return false;
            // The key is milliseconds since Julian day 0: day 2460000 at 12:00 gives 2460000 ×
            // 86400000 + 43200000, well inside qint64.
            key = stamp.date().toJulianDay() * qint64(86400000) + stamp.time().msecsSinceStartOfDay();
        } else {
            // A value stored as another type, such as text in a date field, also falls back to
            // compareValues.
            return false;
        }
        keyed.emplace_back(key, row);
    }
    // The sort is stable, so rows on the same day keep their storage order, as on the general
    // path.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < view.size(); ++i)
        view[i] = keyed[size_t(i)].second;
    return true;
}

void DataSet::rowsReset(const Row *keepCurrent)
{
    // Used when the rows or the order change outside Post and Delete. The given row stays current
    // when it is still visible.
    ++m_dataVersion;
    rebuildView(keepCurrent);
    m_bof = m_eof = m_view.isEmpty();
    notify(DataEvent::DataSetChanged);
}

int DataSet::viewIndexOf(const Row *row) const
{
    for (int i = 0; i < m_view.size(); ++i)
        if (m_view.at(i) == row)
            return i;
    return -1;
}

DataSet::Row *DataSet::currentRow() const
{
    return m_pos >= 0 && m_pos < m_view.size() ? m_view.at(m_pos) : nullptr;
}

DataSet::Row *DataSet::findRowById(qint32 id) const
{
    for (const auto &row : m_rows)
        if (row->id == id)
            return row.get();
    return nullptr;
}

int DataSet::viewRowCount() const
{
    if (!Active())
        return 0;
    // While inserting, the line being typed counts as one extra row at m_insertPos.
    return int(m_view.size()) + (m_state == dsInsert ? 1 : 0);
}

int DataSet::viewCurrentRow() const
{
    if (!Active())
        return -1;
    if (m_state == dsInsert)
        return m_insertPos;
    return m_pos;
}

QVariant DataSet::viewValue(int row, int fieldIndex) const
{
    if (!Active() || row < 0 || fieldIndex < 0 || fieldIndex >= FieldCount())
        return QVariant();
    if (m_state == dsInsert) {
        if (row == m_insertPos)
            return m_buffer.value(fieldIndex);
        // Rows below the insert line shift by one. With m_insertPos 2, display row 3 reads view
        // row 2.
        if (row > m_insertPos)
            --row;
    } else if (m_state == dsEdit && row == m_pos) {
        return m_buffer.value(fieldIndex);
    }
    if (row >= m_view.size())
        return QVariant();
    return m_view.at(row)->values.value(fieldIndex);
}

Bookmark DataSet::viewBookmark(int row) const
{
    if (!Active() || row < 0)
        return {};
    if (m_state == dsInsert) {
        // The insert line is not stored yet, so it has no bookmark.
        if (row == m_insertPos)
            return {};
        if (row > m_insertPos)
            --row;
    }
    if (row >= m_view.size())
        return {};
    return {m_generation, m_view.at(row)->id};
}

// ---------------------------------------------------------------- navigation

void DataSet::First()
{
    checkActive();
    // CheckBrowseMode posts or cancels a pending edit before any move.
    CheckBrowseMode();
    fire(BeforeScroll);
    m_pos = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    scrolled();
    fire(AfterScroll);
}

void DataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    // On an empty view this leaves m_pos at -1, with both m_bof and m_eof true.
    m_pos = int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.isEmpty();
    scrolled();
    fire(AfterScroll);
}

void DataSet::Next()
{
    MoveBy(1);
}

void DataSet::Prior()
{
    MoveBy(-1);
}

int DataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    int moved = 0;
    fire(BeforeScroll);
    // No move happens when already at the edge in that direction, but BeforeScroll has fired
    // anyway. With 5 rows at position 3, MoveBy(4) clamps 7 to 4, sets m_eof and returns 1.
    if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
        m_bof = m_eof = false;
        int target = m_pos + distance;
        if (target > int(m_view.size()) - 1) {
            target = int(m_view.size()) - 1;
            m_eof = true;
        }
        if (target < 0) {
            target = 0;
            m_bof = true;
        }
        moved = target - m_pos;
        m_pos = target;
        scrolled();
        fire(AfterScroll);
    }
    return moved;
}

int DataSet::RecNo() const
{
    if (!Active())
        return 0;
    // RecNo counts from 1 and is 0 when closed. While inserting it gives the insert line's place.
    if (m_state == dsInsert)
        return m_insertPos + 1;
    return m_pos + 1;
}

void DataSet::setRecNo(int recNo)
{
    checkActive();
    if (recNo < 1 || recNo > m_view.size())
        return;
    CheckBrowseMode();
    // The range is checked again because posting in CheckBrowseMode can rebuild the view and
    // change its size.
    if (recNo < 1 || recNo > m_view.size() || recNo - 1 == m_pos)
        return;
    fire(BeforeScroll);
    m_pos = recNo - 1;
    m_bof = m_eof = false;
    scrolled();
    fire(AfterScroll);
}

int DataSet::RecordCount() const
{
    return Active() ? int(m_view.size()) : 0;
}

bool DataSet::IsEmpty() const
{
    // A set inserting its first row is not empty, though it stores no row.
    return m_view.isEmpty() && m_state != dsInsert;
}

// ---------------------------------------------------------------- editing

void DataSet::UpdateRecord()
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw Error(QString::fromLatin1(kNotEditing));
    // UpdateData goes to the attached sources before the buffer is used. While controls are
    // disabled it is dropped.
    notify(DataEvent::UpdateData);
}

void DataSet::CheckBrowseMode()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert) {
        UpdateRecord();
        // After UpdateRecord, the buffer is posted if anything changed, otherwise cancelled.
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void DataSet::beginInsert(bool append)
{
    checkActive();
    CheckBrowseMode();
    checkCanInsert();
    fire(BeforeInsert);
    fire(BeforeScroll);
    // Insert places the new line at the current row (0 when empty), and Append places it after the
    // last row.
    m_insertPos = append ? int(m_view.size()) : qMax(m_pos, 0);
    m_buffer = QVector<QVariant>(FieldCount());
    setState(dsInsert);
    m_modified = false;
    try {
        fire(OnNewRecord);
    } catch (...) {
        // If OnNewRecord throws, the set returns to browse without the buffer and the exception
        // goes to the caller.
        m_buffer.clear();
        setState(dsBrowse);
        notify(DataEvent::StateChanged);
        notify(DataEvent::DataSetChanged);
        throw;
    }
    // m_modified is cleared after OnNewRecord, so defaults set there alone make CheckBrowseMode
    // cancel rather than post.
    m_modified = false;
    m_bof = m_eof = false;
    notify(DataEvent::StateChanged);
    notify(DataEvent::DataSetChanged);
    fire(AfterInsert);
    fire(AfterScroll);
}

void DataSet::Append()
{
    beginInsert(true);
}

void DataSet::Insert()
{
    beginInsert(false);
}

void DataSet::Edit()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    // Edit on an empty view starts an insert instead.
    if (m_view.isEmpty()) {
        Insert();
        return;
    }
    checkCanModify();
    fire(BeforeEdit);
    m_buffer = currentRow()->values;
    // The buffer is a copy of the current row, padded to the field count.
    m_buffer.resize(FieldCount());
    setState(dsEdit);
    m_modified = false;
    notify(DataEvent::StateChanged);
    fire(AfterEdit);
}

void DataSet::checkRequiredFields()
{
    for (const auto &f : m_fields) {
        // Read-only and AutoInc fields are not required here. AutoInc fields are filled by Post.
        if (f->Required() && !f->ReadOnly() && f->DataType() != FieldType::AutoInc
            && isNullValue(m_buffer.value(f->Index())))
            throw Error(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
    }
}

void DataSet::Post()
{
    checkActive();
    UpdateRecord();
    fire(BeforePost);
    // BeforePost may itself post or cancel, so the state is checked again.
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    checkRequiredFields();
    Row *row = nullptr;
    if (m_state == dsInsert) {
        auto fresh = std::make_unique<Row>();
        fresh->id = ++m_lastId;
        fresh->seq = m_nextSeq++;
        fresh->values = m_buffer;
        bool anyAutoInc = false;
        for (const auto &f : m_fields) {
            if (f->DataType() == FieldType::AutoInc) {
                // Every AutoInc field of the row gets the same counter value, and the counter
                // advances once per posted row.
                fresh->values[f->Index()] = m_autoInc;
                anyAutoInc = true;
            }
        }
        if (anyAutoInc)
            ++m_autoInc;
        row = fresh.get();
        auto where = m_rows.end();
        // The new row is stored just before the row it was typed above, or at the end when
        // appended, so an unordered view shows it where it was typed.
        if (m_insertPos < m_view.size()) {
            const Row *before = m_view.at(m_insertPos);
            where = std::find_if(m_rows.begin(), m_rows.end(),
                                 [before](const std::unique_ptr<Row> &r) { return r.get() == before; });
        }
        m_rows.insert(where, std::move(fresh));
        rowPosted(*row, true, {});
    } else {
        row = currentRow();
        const QVector<QVariant> before = row->values;
        row->values = m_buffer;
        // rowPosted receives the old values for an edit, and an empty list for an insert.
        rowPosted(*row, false, before);
    }
    const bool wasInsert = m_state == dsInsert;
    const int oldPos = wasInsert ? m_insertPos : m_pos;
    m_buffer.clear();
    m_modified = false;
    setState(dsBrowse);
    m_pos = oldPos;
    // Without a filter or an order the view keeps its rows where they are:
    // an edited row stays in place and a row appended at the end goes last,
    // with no walk over the whole list (a list typed title by title).
    const bool plainView = !(m_filtered && m_filterHandler) && m_indexFields.isEmpty();
    // An unfiltered, unordered edit keeps the row in place, and an append at the end goes last.
    // Every other case rebuilds the view around the posted row.
    if (plainView && !wasInsert && currentRow() == row) {
        // nothing moves
    } else if (plainView && wasInsert && oldPos == m_view.size() && m_rows.back().get() == row) {
        m_view.push_back(row);
        m_pos = int(m_view.size()) - 1;
    } else {
        rebuildView(row);
    }
    ++m_dataVersion;
    m_bof = m_eof = m_view.isEmpty();
    notify(DataEvent::StateChanged);
    notify(DataEvent::DataSetChanged);
    fire(AfterPost);
}

void DataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    const bool wasInsert = m_state == dsInsert;
    fire(BeforeCancel);
    if (wasInsert)
        fire(BeforeScroll);
    m_buffer.clear();
    m_modified = false;
    setState(dsBrowse);
    // The insert line never entered m_view, so the cursor only needs clamping back into it.
    if (m_pos >= m_view.size())
        m_pos = int(m_view.size()) - 1;
    m_bof = m_eof = m_view.isEmpty();
    notify(DataEvent::StateChanged);
    notify(DataEvent::DataSetChanged);
    fire(AfterCancel);
    if (wasInsert)
        fire(AfterScroll);
}

void DataSet::Delete()
{
    checkActive();
    // Deleting the line being inserted just cancels it.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_view.isEmpty())
        throw Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkCanDelete();
    fire(BeforeDelete);
    fire(BeforeScroll);
    const bool wasEditing = m_state == dsEdit;
    // A pending edit of the row being deleted is dropped without posting.
    if (wasEditing) {
        m_buffer.clear();
        m_modified = false;
        setState(dsBrowse);
    }
    Row *row = currentRow();
    auto it = std::find_if(m_rows.begin(), m_rows.end(), [row](const std::unique_ptr<Row> &r) { return r.get() == row; });
    std::unique_ptr<Row> removed = std::move(*it);
    m_rows.erase(it);
    m_view.removeAt(m_pos);
    // The cursor keeps its index, so the next row becomes current, or the new last row when the
    // last one was deleted.
    if (m_pos >= m_view.size())
        m_pos = int(m_view.size()) - 1;
    m_bof = m_eof = m_view.isEmpty();
    // lastRowDeleted depends on storage, not the view: rows hidden by the filter keep it from
    // firing.
    const bool emptied = m_rows.empty();
    ++m_dataVersion;
    rowDeleted(std::move(removed));
    if (emptied)
        lastRowDeleted();
    if (wasEditing)
        notify(DataEvent::StateChanged);
    notify(DataEvent::DataSetChanged);
    fire(AfterDelete);
    fire(AfterScroll);
}

// ---------------------------------------------------------------- locate

bool DataSet::rowMatches(const Row *row, const QList<Field *> &fields, const QVariantList &values,
                         LocateOptions options) const
{
    for (int i = 0; i < fields.size(); ++i) {
        const Field *f = fields.at(i);
        const QVariant fv = row->values.value(f->Index());
        const QVariant kv = values.value(i);
        // Text fields compare a null as an empty string. With loPartialKey the field is cut to the
        // key's length, so key "Sil" matches "Silva", but a field shorter than the key never
        // matches.
        if (f->IsText()) {
            QString fieldText = isNullValue(fv) ? QString() : fv.toString();
            const QString key = isNullValue(kv) ? QString() : kv.toString();
            if (options.testFlag(loPartialKey))
                fieldText.truncate(key.size());
            const Qt::CaseSensitivity cs = options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (fieldText.compare(key, cs) != 0)
                return false;
            continue;
        }
        // For other fields an empty-string key counts as null, and a null key matches only a null
        // value.
        const bool keyNull = isNullValue(kv) || (kv.metaType().id() == QMetaType::QString && kv.toString().isEmpty());
        if (keyNull || isNullValue(fv)) {
            if (keyNull != isNullValue(fv))
                return false;
            continue;
        }
        if (f->IsNumeric()) {
            double key = 0;
            if (kv.metaType().id() == QMetaType::QString) {
                // A numeric key given as text is parsed with TryStrToFloat. A parse failure is a
                // mismatch, and equality is exact on doubles.
                if (!TryStrToFloat(kv.toString().trimmed(), key))
                    return false;
            } else {
                bool ok = false;
                key = kv.toDouble(&ok);
                if (!ok)
                    return false;
            }
            if (fv.toDouble() != key)
                return false;
            continue;
        }
        QVariant key;
        try {
            // Other keys are converted to the field's type first. A conversion error is a
            // mismatch, not a throw.
            key = f->normalize(kv);
        } catch (const Error &) {
            return false;
        }
        if (compareValues(fv, key, f->DataType()) != 0)
            return false;
    }
    return true;
}

namespace {
QVariantList keyList(int fieldCount, const QVariant &keyValues)
{
    // A single field takes one value unless a list is given. Several fields expect a list in field
    // order, such as "A;B" with {1, "x"}.
    if (fieldCount > 1 || keyValues.metaType().id() == QMetaType::QVariantList)
        return keyValues.toList();
    return QVariantList{keyValues};
}
} // namespace

bool DataSet::CurrentRowMatches(const QString &keyFields, const QVariant &keyValues, LocateOptions options) const
{
    const QList<Field *> fields = FieldsByNames(keyFields);
    const Row *row = Active() ? currentRow() : nullptr;
    // The current row is tested without moving or firing events. The result is false when the set
    // is closed or empty, or when no field is named.
    return row && !fields.isEmpty() && rowMatches(row, fields, keyList(int(fields.size()), keyValues), options);
}

bool DataSet::Locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const QList<Field *> fields = FieldsByNames(keyFields);
    const QVariantList values = keyList(int(fields.size()), keyValues);
    fire(BeforeScroll);
    bool found = false;
    if (!m_view.isEmpty() && !fields.isEmpty()) {
        const Row *current = currentRow();
        // A matching current row is kept even if an earlier row also matches. Otherwise the first
        // match in view order becomes current.
        if (current && rowMatches(current, fields, values, options)) {
            found = true;
        } else {
            for (int i = 0; i < m_view.size(); ++i) {
                if (rowMatches(m_view.at(i), fields, values, options)) {
                    m_pos = i;
                    found = true;
                    break;
                }
            }
        }
    }
    // BeforeScroll has fired even when nothing is found. AfterScroll fires only on a find.
    if (found) {
        m_bof = m_eof = false;
        notify(DataEvent::DataSetChanged);
        fire(AfterScroll);
    }
    return found;
}

// ---------------------------------------------------------------- order, filter

void DataSet::setIndexFieldNames(const QString &names)
{
    // While closed, the names are only stored, and Open resolves them.
    if (!Active()) {
        m_indexFieldNames = names;
        return;
    }
    CheckBrowseMode();
    // The names are resolved before they are stored, so an unknown name throws and leaves the old
    // order in place.
    const QList<Field *> fields = FieldsByNames(names);
    m_indexFieldNames = names;
    m_indexFields = fields;
    rowsReset(currentRow());
}

void DataSet::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    if (Active())
        CheckBrowseMode();
    m_filtered = filtered;
    ++m_dataVersion;
    if (Active()) {
        rebuildView(currentRow());
        // First moves to the first row, so the row kept by rebuildView is not what stays current.
        First();
        notify(DataEvent::DataSetChanged);
    }
}

void DataSet::setOnFilterRecord(std::function<void(DataSet &, bool &)> handler)
{
    if (Active())
        CheckBrowseMode();
    // Replacing the handler rebuilds the view only while filtering is on.
    m_filterHandler = std::move(handler);
    ++m_dataVersion;
    if (Active() && m_filtered) {
        rebuildView(currentRow());
        First();
        notify(DataEvent::DataSetChanged);
    }
}

// ---------------------------------------------------------------- bookmarks

Bookmark DataSet::GetBookmark() const
{
    const Row *row = Active() ? currentRow() : nullptr;
    if (!row)
        return {};
    return {m_generation, row->id};
}

bool DataSet::BookmarkValid(const Bookmark &bookmark) const
{
    // A valid bookmark needs the same generation and its row still stored. A row hidden by the
    // filter is valid here, but GotoBookmark returns false for it.
    return Active() && !bookmark.isNull() && bookmark.generation == m_generation && findRowById(bookmark.id);
}

bool DataSet::GotoBookmark(const Bookmark &bookmark)
{
    checkActive();
    CheckBrowseMode();
    if (!BookmarkValid(bookmark))
        return false;
    const int index = viewIndexOf(findRowById(bookmark.id));
    if (index < 0)
        return false;
    fire(BeforeScroll);
    m_pos = index;
    m_bof = m_eof = false;
    scrolled();
    fire(AfterScroll);
    return true;
}

int DataSet::CompareBookmarks(const Bookmark &a, const Bookmark &b) const
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Only ids are compared, and generation is ignored, so the order is the order rows were loaded
    // or posted, not view order. Null bookmarks sort first.
    return a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
}

} // namespace platform
