/*
 * Keeps the rows of a query in memory, logs the user's inserts, edits and deletes against them,
 * and writes that log back to one table. doOpen runs the SQL with named parameters, builds or
 * matches the fields, and loads each row with a copy of its values as the original. rowPosted and
 * rowDeleted mark rows and give each a change sequence. ApplyUpdates replays the changes in that
 * sequence as INSERT, UPDATE or DELETE statements, each under its own savepoint, inside one
 * transaction of its own or a savepoint in the caller's. Rows take their stored values only once
 * the writes are committed; a commit that got no answer is recorded as in doubt and settled by
 * resolveInDoubt before the next apply writes anything, while CancelUpdates and the Drop methods
 * return rows to their loaded values.
 */
#include "platform/data/sqlclientdataset.h"

#include "platform/data/dberror.h"
#include "platform/data/lost_connection.h"

#include "platform/text/error.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <algorithm>
#include <optional>
#include <utility>

namespace platform {

namespace {

// The connection reads text columns in UTF-8, and the driver reports their
// length in bytes: four per character.
constexpr int kBytesPerChar = 4;
// Firebird's type code of CHAR columns (VARCHAR is 448).
constexpr int kSqlFixedText = 452;

// Counts blanks at the end only, stopping at the first other character: "AB  " gives 2, and an
// all-blank string gives its whole size, so trimming it leaves an empty text.
int trailingBlanks(const QString &s)
{
    int n = 0;
    while (n < s.size() && s.at(s.size() - 1 - n) == u' ')
        ++n;
    return n;
}

// Both an invalid QVariant and a valid one holding null count as null everywhere in this file, so
// the two forms never compare or bind differently.
bool isNullValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// A conflict with another desk, a right the user lacks... read as our
// message, never the engine's text.
QString errorText(const QSqlError &error)
{
    return userMessage(error);
}

// How a failure of the database refuses a row.
UpdateErrorKind refusalKind(DbFailure failure)
{
    // Only Conflict and Referenced have kinds of their own; every other failure maps to Other,
    // which neither DropConflicts nor DropReferenced removes.
    switch (failure) {
    case DbFailure::Conflict:
        return UpdateErrorKind::Busy;
    case DbFailure::Referenced:
        return UpdateErrorKind::Referenced;
    default:
        return UpdateErrorKind::Other;
    }
}

// Any metatype not listed, text included, becomes String; byte arrays become Memo and a QTime
// column is widened to DateTime.
FieldType typeOfColumn(const QSqlField &column)
{
    switch (column.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Memo;
    case QMetaType::Bool:
        return FieldType::Boolean;
    default:
        return FieldType::String;
    }
}

// Used only to type a null that is bound: Integer and AutoInc share int, Float and Currency share
// double, and every other field type, Memo included, is bound as a QString null.
QMetaType metaTypeOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QMetaType::fromType<int>();
    case FieldType::Float:
    case FieldType::Currency:
        return QMetaType::fromType<double>();
    case FieldType::Date:
        return QMetaType::fromType<QDate>();
    case FieldType::DateTime:
        return QMetaType::fromType<QDateTime>();
    case FieldType::Boolean:
        return QMetaType::fromType<bool>();
    default:
        return QMetaType::fromType<QString>();
    }
}

// A value bound to a statement: nulls typed after the field.
QVariant bindable(const Field *field, const QVariant &value)
{
    // An invalid QVariant carries no type; giving it the field's metatype lets the driver bind a
    // null of a matching kind.
    if (isNullValue(value))
        return QVariant(metaTypeOf(field->DataType()));
    return value;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // Null equals only null: null against 0 or an empty text is false, while null against an
    // invalid QVariant is true.
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an == bn;
    return a == b;
}

// Names of the ":NAME" placeholders of a statement, outside quoted texts.
QStringList placeholders(const QString &sql)
{
    // One pass that remembers the opening quote, so a ':' inside 'a:b' or "x:y" is skipped. A name
    // starts with a letter or underscore and runs over letters, digits and underscores; each is
    // listed once, in first-seen order and with its case kept. For "WHERE A = :id AND B = :id OR C
    // = ':x'" the result is just [id].
    QStringList names;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (c == u':' && i + 1 < sql.size() && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')) {
            int j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!names.contains(name))
                names << name;
            // Resumes right after the name: the loop's ++i moves on to index j.
            i = j - 1;
        }
    }
    return names;
}

} // namespace

// Only settings that were given are applied; an unset optional leaves the field's current value
// alone, so settings layer over what defineFields or the code already set.
void FieldSetting::applyTo(Field &field) const
{
    if (displayLabel)
        field.setDisplayLabel(*displayLabel);
    if (displayFormat)
        field.setDisplayFormat(*displayFormat);
    if (editFormat)
        field.setEditFormat(*editFormat);
    if (editMask)
        field.setEditMask(*editMask);
    if (size)
        field.setSize(*size);
    if (displayWidth)
        field.setDisplayWidth(*displayWidth);
    if (alignment)
        field.setAlignment(*alignment);
    if (visible)
        field.setVisible(*visible);
    if (required)
        field.setRequired(*required);
    if (readOnly)
        field.setReadOnly(*readOnly);
}

SqlClientDataSet::SqlClientDataSet(QObject *parent) : DataSet(parent) {}

// Once set, connection() returns this one even if it is invalid; until then the default connection
// from QSqlDatabase::database() is looked up on each call.
void SqlClientDataSet::setConnection(const QSqlDatabase &connection)
{
    m_connection = connection;
    m_connectionSet = true;
}

QSqlDatabase SqlClientDataSet::connection() const
{
    return m_connectionSet ? m_connection : QSqlDatabase::database();
}

void SqlClientDataSet::setParam(const QString &name, const QVariant &value)
{
    // Keys are upper-cased and lose one leading ':', so "id", "ID" and ":Id" name the same
    // parameter; doOpen looks names up the same way.
    QString key = name.toUpper();
    if (key.startsWith(u':'))
        key.remove(0, 1);
    m_params.insert(key, value);
}

void SqlClientDataSet::addUpdateCheck(const std::function<void(UpdateStatus, const QVariantMap &)> &check)
{
    m_updateChecks << check;
}

QVariant SqlClientDataSet::Param(const QString &name) const
{
    // Same key rule as setParam; a name never set yields an invalid QVariant.
    QString key = name.toUpper();
    if (key.startsWith(u':'))
        key.remove(0, 1);
    return m_params.value(key);
}

FieldSetting &SqlClientDataSet::fieldSetting(const QString &name)
{
    // Creates an empty setting on first use, keyed by the trimmed, upper-cased name that updatable
    // also looks up.
    return m_settings[name.trimmed().toUpper()];
}

void SqlClientDataSet::applyFieldSettings()
{
    // Settings whose name matches no field are kept but skipped.
    for (auto it = m_settings.cbegin(); it != m_settings.cend(); ++it)
        if (Field *f = FindField(it.key()))
            it.value().applyTo(*f);
}

// ---------------------------------------------------------------- open

void SqlClientDataSet::doOpen()
{
    // reconnectIfLost runs first; if the connection is still closed while a loss is noted, the
    // failure is raised as a lost connection rather than as the generic closed-connection error.
    QSqlDatabase db = connection();
    reconnectIfLost(db);
    if (db.isValid() && !db.isOpen() && connectionLost())
        throw DbError(lostConnectionMessage(), DbFailure::ConnectionLost);
    if (!db.isValid() || !db.isOpen())
        throw Error(QStringLiteral("Database connection is not open"));
    QSqlQuery query(db);
    // Forward-only, since the rows are read once into memory and never revisited through the
    // query.
    query.setForwardOnly(true);
    if (!query.prepare(m_sql))
        throw Error(errorText(query.lastError()));
    // Each ":NAME" is bound by name from m_params under its upper-cased key; a placeholder with no
    // parameter set gets an invalid QVariant.
    for (const QString &name : placeholders(m_sql))
        query.bindValue(u':' + name, m_params.value(name.toUpper()));
    if (!query.exec())
        throw Error(errorText(query.lastError()));

    const QSqlRecord record = query.record();
    // Fields declared in code stay as declared (each must come from the
    // query); otherwise they are made from the query's columns.
    QVector<int> columnOf;
    // m_dynamicFields makes every open rebuild the fields from the columns, even when fields
    // already exist.
    const bool declared = !m_dynamicFields && FieldCount() > 0;
    if (declared) {
        for (int i = 0; i < FieldCount(); ++i) {
            // Declared fields are matched to columns by name; columnOf maps each field index to
            // its column index, so the declared order need not follow the select list.
            const int column = record.indexOf(Fields(i)->FieldName());
            if (column < 0)
                throw Error(QStringLiteral("Field '%1' not found").arg(Fields(i)->FieldName()));
            columnOf << column;
        }
    } else {
        QList<FieldSpec> specs;
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField column = record.field(i);
            const FieldType type = typeOfColumn(column);
            int size = 0;
            if (type == FieldType::String && column.length() > 0)
                size = column.length() % kBytesPerChar == 0 ? column.length() / kBytesPerChar : column.length();
            specs << FieldSpec{column.name(), type, size};
            columnOf << i;
        }
        defineFields(specs);
    }
    m_origins.clear();
    m_fixedChar.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        // The table each column came from; updatable and storedColumns compare it with m_table to
        // decide what is written and read back.
        m_origins << record.field(columnOf.at(i)).tableName();
        // CHAR columns come padded with blanks to their byte length
        m_fixedChar << ((record.field(columnOf.at(i)).typeID() & ~1) == kSqlFixedText);
    }
    // Settings are applied once the fields exist and before any row loads, so every row is loaded
    // through the configured fields.
    applyFieldSettings();

    const int count = FieldCount();
    while (query.next()) {
        QVector<QVariant> values(count);
        for (int i = 0; i < count; ++i)
            values[i] = loadedValue(i, query.value(columnOf.at(i)));
        // original starts equal to the loaded values: the change log compares against it, the
        // WHERE of updates and deletes matches on it, and CancelUpdates restores it.
        Row *row = appendLoadedRow(values);
        row->original = row->values;
    }
}

// Texts, whether a QString or a UTF-8 byte array, lose trailing blanks only when their column is
// CHAR, and an empty result becomes null, which is why matchClause lets a null text match null or
// ''. Other values go through the field's normalize; if that raises, the raw value is kept.
QVariant SqlClientDataSet::loadedValue(int field, const QVariant &raw) const
{
    if (isNullValue(raw))
        return QVariant();
    const Field *f = Fields(field);
    if (f->IsText()) {
        // fetched texts are kept whole, whatever the field's size
        const QString s = raw.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(raw.toByteArray())
                                                                       : raw.toString();
        // For example a CHAR value "AB   " becomes "AB", while a VARCHAR "AB " keeps its blank.
        const QString kept = m_fixedChar.value(field) ? s.left(int(s.size()) - trailingBlanks(s)) : s;
        return kept.isEmpty() ? QVariant() : QVariant(kept);
    }
    try {
        return f->normalize(raw);
    } catch (const Error &) {
        return raw;
    }
}

void SqlClientDataSet::doClose()
{
    // Pending deletes and in-doubt records are dropped on close, so a closed set forgets them and
    // nothing of them is written later.
    m_deleted.clear();
    m_inDoubt.clear();
}

// ---------------------------------------------------------------- change log

void SqlClientDataSet::clearRefusal(Row &row)
{
    row.error.clear();
    // Other is the neutral kind here; a row without error text is not listed by UpdateErrors.
    row.refusal = UpdateErrorKind::Other;
}

void SqlClientDataSet::checkCanInsert()
{
    // All allows every change; any other level forbids inserts and deletes, and only None also
    // forbids modifying.
    if (m_allowed != AllowedChanges::All)
        throw Error(QStringLiteral("Inserts not allowed"));
}

void SqlClientDataSet::checkCanModify()
{
    if (m_allowed == AllowedChanges::None)
        throw Error(QStringLiteral("Modifications not allowed"));
}

void SqlClientDataSet::checkCanDelete()
{
    if (m_allowed != AllowedChanges::All)
        throw Error(QStringLiteral("Deletes not allowed"));
}

void SqlClientDataSet::rowPosted(Row &row, bool wasInsert, const QVector<QVariant> &)
{
    // An insert gets a fresh sequence, and so does the first edit of a loaded row; a later edit of
    // a row already Modified or Inserted keeps its sequence, so the apply order follows when each
    // row first changed.
    if (wasInsert) {
        row.status = RowStatus::Inserted;
        row.changeSeq = ++m_changeSeq;
    } else if (row.status == RowStatus::Unmodified) {
        row.status = RowStatus::Modified;
        row.changeSeq = ++m_changeSeq;
    }
}

void SqlClientDataSet::rowDeleted(std::unique_ptr<Row> row)
{
    // A deleted loaded or modified row moves to m_deleted with a new sequence, so its DELETE comes
    // after earlier changes; its original values make the WHERE.
    if (row->status == RowStatus::Inserted)
        return; // never written: nothing to undo
    row->changeSeq = ++m_changeSeq;
    clearRefusal(*row);
    m_deleted.push_back(std::move(row));
}

int SqlClientDataSet::ChangeCount() const
{
    // Inserted and modified rows in the set plus the deleted ones; a modified row that was then
    // deleted counts once, in m_deleted.
    int count = int(m_deleted.size());
    for (const auto &row : rows())
        if (row->status != RowStatus::Unmodified)
            ++count;
    return count;
}

UpdateStatus SqlClientDataSet::RowUpdateStatus() const
{
    // A row being inserted reports as inserted before it is posted; outside browse and edit no
    // current row is consulted.
    const Row *row = State() == dsBrowse || State() == dsEdit ? currentRow() : nullptr;
    if (State() == dsInsert)
        return usInserted;
    if (!row)
        return usUnmodified;
    switch (row->status) {
    case RowStatus::Inserted:
        return usInserted;
    case RowStatus::Modified:
        return usModified;
    case RowStatus::Unmodified:
        break;
    }
    return usUnmodified;
}

QString SqlClientDataSet::RowUpdateError() const
{
    const Row *row = State() == dsBrowse || State() == dsEdit ? currentRow() : nullptr;
    return row ? row->error : QString();
}

void SqlClientDataSet::CancelUpdates()
{
    if (!Active())
        return;
    // Cancel ends an edit or insert in progress first, so its buffer is not kept.
    Cancel();
    // Whatever a commit that got no answer did, nothing is written again.
    m_inDoubt.clear();
    const Row *keep = currentRow();
    auto &all = rows();
    // An inserted current row is about to be removed, so rowsReset gets null instead of it.
    if (keep && keep->status == RowStatus::Inserted)
        keep = nullptr;
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const std::unique_ptr<Row> &r) { return r->status == RowStatus::Inserted; }),
              all.end());
    // Deleted rows rejoin the set, and the stable sort on seq, their load position, puts them back
    // where they were.
    for (auto &row : m_deleted)
        all.push_back(std::move(row));
    m_deleted.clear();
    for (auto &row : all) {
        row->values = row->original;
        row->status = RowStatus::Unmodified;
        clearRefusal(*row);
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const std::unique_ptr<Row> &a, const std::unique_ptr<Row> &b) { return a->seq < b->seq; });
    rowsReset(keep);
}

QVariantMap SqlClientDataSet::rowMap(const QVector<QVariant> &values) const
{
    QVariantMap map;
    for (int i = 0; i < FieldCount(); ++i)
        map.insert(Fields(i)->FieldName(), values.value(i));
    return map;
}

QList<UpdateError> SqlClientDataSet::UpdateErrors() const
{
    QList<UpdateError> errors;
    for (const auto &row : rows()) {
        if (row->error.isEmpty())
            continue;
        // Only rows with error text are listed: a row in the set as inserted or modified with its
        // current values, a deleted one with its original values.
        errors << UpdateError{row->status == RowStatus::Inserted ? usInserted : usModified, rowMap(row->values),
                              row->error, row->refusal};
    }
    for (const auto &row : m_deleted)
        if (!row->error.isEmpty())
            errors << UpdateError{usDeleted, rowMap(row->original), row->error, row->refusal};
    return errors;
}

// ---------------------------------------------------------------- apply

bool SqlClientDataSet::updatable(const Field *field) const
{
    // An explicit inUpdate setting wins; otherwise a field is written when its origin is m_table
    // or empty.
    const auto it = m_settings.constFind(field->FieldName().toUpper());
    if (it != m_settings.cend() && it->inUpdate)
        return *it->inUpdate;
    const QString origin = m_origins.value(field->Index());
    return origin.isEmpty() || origin.compare(m_table, Qt::CaseInsensitive) == 0;
}

QList<Field *> SqlClientDataSet::storedColumns(bool memos) const
{
    QList<Field *> columns;
    for (int i = 0; i < FieldCount(); ++i) {
        Field *f = Fields(i);
        // Unlike updatable, a column with an empty origin is left out, so only columns of m_table
        // are selected or returned; memos join only when asked, as RefreshRecord does.
        if ((memos || f->DataType() != FieldType::Memo) && m_origins.value(i).compare(m_table, Qt::CaseInsensitive) == 0)
            columns << f;
    }
    return columns;
}

QString SqlClientDataSet::matchClause(const QList<Field *> &fields, const QVector<QVariant> &values,
                                      QVariantList &binds) const
{
    QStringList terms;
    for (const Field *f : fields) {
        const QVariant v = values.value(f->Index());
        const int type = isNullValue(v) ? QMetaType::UnknownType : v.metaType().id();
        if (isNullValue(v) && f->IsText()) {
            // an empty text is loaded as null: either is what was loaded
            terms << QStringLiteral("(%1 IS NULL OR %1 = '')").arg(f->FieldName());
        } else if (isNullValue(v)) {
            terms << f->FieldName() + QStringLiteral(" IS NULL");
        } else if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
            // at the precision it was read: the engine keeps a tenth of a
            // millisecond that a date and time read to the millisecond (or a
            // date read to the day) does not show
            const QDateTime from = type == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            // A value read as 10:00:00.123 matches stored values from 10:00:00.1230 up to, but not
            // including, 10:00:00.124; a date matches its whole day up to the next midnight.
            const QDateTime to = type == QMetaType::QDate ? from.addDays(1) : from.addMSecs(1);
            terms << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(f->FieldName());
            binds << from << to;
        } else {
            terms << f->FieldName() + QStringLiteral(" = ?");
            binds << bindable(f, v);
        }
    }
    return terms.join(QStringLiteral(" AND "));
}

QString SqlClientDataSet::whereClause(const Row &row, QVariantList &binds) const
{
    // With UpdateMode::WhereAll, or with no key fields, every other written non-memo field joins
    // the match, so the statement finds no row once another desk changed any of them; otherwise
    // only the key fields' original values are matched.
    QList<Field *> keys = FieldsByNames(m_keyFields);
    if (keys.isEmpty() || m_updateMode == UpdateMode::WhereAll) {
        // no key, or only while the row is as loaded: every original value
        // the row had
        for (int i = 0; i < FieldCount(); ++i) {
            Field *f = Fields(i);
            if (updatable(f) && f->DataType() != FieldType::Memo && !keys.contains(f))
                keys << f;
        }
    }
    return matchClause(keys, row.original, binds);
}

std::optional<QVector<QVariant>> SqlClientDataSet::readStored(QSqlDatabase &db, const QVector<QVariant> &values,
                                                              bool memos) const
{
    // Matches the key fields on the values passed in, not on the row's original, and returns
    // nullopt when no row matches; columns it does not read keep the values passed in. Raises when
    // the set has no key, no stored column or no table.
    const QList<Field *> keys = FieldsByNames(m_keyFields);
    const QList<Field *> columns = storedColumns(memos);
    if (keys.isEmpty() || columns.isEmpty() || m_table.isEmpty())
        throw Error(QStringLiteral("Unable to read the record back: no key fields"));
    QStringList names;
    for (const Field *f : columns)
        names << f->FieldName();
    QVariantList binds;
    const QString where = matchClause(keys, values, binds);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(names.join(QStringLiteral(", ")), m_table, where)))
        throw Error(errorText(query.lastError()));
    for (const QVariant &v : binds)
        query.addBindValue(v);
    if (!query.exec())
        throw Error(errorText(query.lastError()));
    if (!query.next())
        return std::nullopt;
    QVector<QVariant> stored = values;
    for (int c = 0; c < columns.size(); ++c)
        stored[columns.at(c)->Index()] = loadedValue(columns.at(c)->Index(), query.value(c));
    return stored;
}

bool SqlClientDataSet::applyOne(QSqlDatabase &db, const Change &change, Refusal &refusal, QVector<QVariant> &stored)
{
    // Returns true when the change was written or needs no statement, with `stored` holding what
    // the database keeps for an insert or update; returns false with `refusal` filled when the row
    // is refused. A lost connection raises instead, since the whole transaction is gone with it.
    refusal = Refusal();
    Row &row = *change.row;
    QString sql;
    QVariantList binds;
    const QList<Field *> readBack = storedColumns(false);
    switch (change.kind) {
    case usInserted: {
        QStringList columns, marks;
        for (int i = 0; i < FieldCount(); ++i) {
            const Field *f = Fields(i);
            // Null values are left out so column defaults apply; a row whose values are all null,
            // or none updatable, uses DEFAULT VALUES.
            if (!updatable(f) || isNullValue(row.values.value(i)))
                continue;
            columns << f->FieldName();
            marks << QStringLiteral("?");
            binds << row.values.value(i);
        }
        sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // what the database filled in (keys from generators, defaults,
        // triggers) is read back, so the row can be changed again
        QStringList names;
        for (const Field *f : readBack)
            names << f->FieldName();
        // RETURNING lists the columns in storedColumns order, which the read back after the insert
        // relies on.
        if (!names.isEmpty())
            sql += QStringLiteral(" RETURNING ") + names.join(QStringLiteral(", "));
        break;
    }
    case usModified: {
        QStringList sets;
        for (int i = 0; i < FieldCount(); ++i) {
            const Field *f = Fields(i);
            // Only fields whose value differs from the original are set, so other columns keep
            // whatever another desk wrote.
            if (!updatable(f) || sameValue(row.values.value(i), row.original.value(i)))
                continue;
            sets << f->FieldName() + QStringLiteral(" = ?");
            binds << bindable(f, row.values.value(i));
        }
        if (sets.isEmpty())
            return true; // changed back to what it was
        // whereClause appends its binds after the SET values, matching the order of the '?' marks
        // in the text.
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_table, sets.join(QStringLiteral(", ")), whereClause(row, binds));
        break;
    }
    case usDeleted:
        sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, whereClause(row, binds));
        break;
    case usUnmodified:
        return true;
    }

    QSqlQuery savepoint(db);
    // Each row runs under its own savepoint, so a refused row is rolled back alone while the rest
    // of the transaction stays.
    if (!savepoint.exec(QStringLiteral("SAVEPOINT APPLY_ROW"))) {
        if (classifyDbError(savepoint.lastError()) == DbFailure::ConnectionLost)
            raiseApplyFailure(savepoint.lastError());
        refusal.message = errorText(savepoint.lastError());
        refusal.kind = refusalKind(classifyDbError(savepoint.lastError()));
        return false;
    }
    const auto undo = [&db] { QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO SAVEPOINT APPLY_ROW")); };
    // Checks and BeforeUpdateRecord run after the savepoint, so whatever they write is undone with
    // the row when they raise; they get the original values for a delete and the current values
    // otherwise.
    if (BeforeUpdateRecord || !m_updateChecks.isEmpty()) {
        try {
            const QVariantMap values = rowMap(change.kind == usDeleted ? row.original : row.values);
            for (const auto &check : std::as_const(m_updateChecks))
                check(change.kind, values);
            if (BeforeUpdateRecord)
                BeforeUpdateRecord(change.kind, values);
        } catch (const Error &e) {
            const auto *lost = dynamic_cast<const DbError *>(&e);
            // A lost connection seen by a check aborts the whole apply instead of refusing one
            // row.
            if (connectionLost() || (lost && lost->kind() == DbFailure::ConnectionLost))
                throw DbError(lostConnectionMessage(LostWork::NotSaved), DbFailure::ConnectionLost);
            undo();
            refusal.message = e.message();
            const auto *dbError = dynamic_cast<const DbError *>(&e);
            refusal.kind = dbError ? refusalKind(dbError->kind()) : UpdateErrorKind::Other;
            return false;
        }
    }
    QSqlQuery query(db);
    if (!query.prepare(sql)) {
        if (classifyDbError(query.lastError()) == DbFailure::ConnectionLost)
            raiseApplyFailure(query.lastError());
        refusal.message = errorText(query.lastError());
        return false;
    }
    for (const QVariant &v : binds)
        query.addBindValue(v);
    if (!query.exec()) {
        if (classifyDbError(query.lastError()) == DbFailure::ConnectionLost)
            raiseApplyFailure(query.lastError());
        refusal.message = errorText(query.lastError());
        refusal.kind = refusalKind(classifyDbError(query.lastError()));
        undo();
        return false;
    }
    // For an insert, the single row from RETURNING supplies the stored values; without one the
    // posted values stand.
    if (change.kind == usInserted) {
        stored = row.values;
        if (!readBack.isEmpty() && query.next()) {
            for (int c = 0; c < readBack.size(); ++c)
                stored[readBack.at(c)->Index()] = loadedValue(readBack.at(c)->Index(), query.value(c));
        }
        return true;
    }
    // Exactly one row must be hit: 0 means the WHERE no longer matched, because the row was
    // changed or removed elsewhere, and counts as Stale; more than one means the match was not
    // unique. Both roll back the row's savepoint.
    const int affected = query.numRowsAffected();
    if (affected == 1) {
        if (change.kind == usModified) {
            // as stored: a trigger may have changed what was written
            try {
                // Read back by the new values, so a key changed by this update is found under its
                // new value; a failed or empty read keeps the posted values.
                stored = readStored(db, row.values, false).value_or(row.values);
            } catch (const Error &) {
                stored = row.values;
            }
        }
        return true;
    }
    undo();
    refusal.message = affected == 0 ? QStringLiteral("Record not found or changed by another user")
                                    : QStringLiteral("Too many records affected by the change (%1)").arg(affected);
    refusal.kind = affected == 0 ? UpdateErrorKind::Stale : UpdateErrorKind::Other;
    return false;
}

QSqlError SqlClientDataSet::commitTransaction(QSqlDatabase &db)
{
    return db.commit() ? QSqlError() : db.lastError();
}

void SqlClientDataSet::raiseApplyFailure(const QSqlError &error) const
{
    // Always throws: a lost connection becomes a DbError saying the work was not saved, anything
    // else a plain Error with our message.
    if (classifyDbError(error) == DbFailure::ConnectionLost)
        throw DbError(lostConnectionMessage(LostWork::NotSaved), DbFailure::ConnectionLost);
    throw Error(errorText(error));
}

void SqlClientDataSet::resolveInDoubt(QSqlDatabase &db)
{
    // Runs before a new apply writes anything. When the witness shows the commit was made, each
    // in-doubt row is brought to its stored state; otherwise the records are dropped and the rows'
    // pending changes are applied again like any others.
    if (m_inDoubt.isEmpty())
        return;
    // One change tells for the whole transaction: a row it inserted (its
    // key drawn by the database), else one it changed, else one it deleted.
    const auto witness = [this](UpdateStatus change) {
        return std::find_if(m_inDoubt.cbegin(), m_inDoubt.cend(),
                            [change](const InDoubt &d) { return d.change == change; });
    };
    auto it = witness(usInserted);
    if (it == m_inDoubt.cend())
        it = witness(usModified);
    if (it == m_inDoubt.cend())
        it = m_inDoubt.cbegin();
    // Raises while the server still does not answer: the doubt stays.
    const std::optional<QVector<QVariant>> now = readStored(db, it->stored, false);
    // Counted as committed when a deleted witness is gone, or when an inserted or modified one is
    // found with every stored column equal to what was written.
    bool committed = it->change == usDeleted ? !now.has_value() : now.has_value();
    if (committed && it->change != usDeleted) {
        for (const Field *f : storedColumns(false))
            committed = committed && sameValue(now->value(f->Index()), it->stored.value(f->Index()));
    }
    // m_inDoubt is emptied only after readStored returned; if it raised, the records stay for the
    // next attempt.
    const QList<InDoubt> inDoubt = std::exchange(m_inDoubt, {});
    if (!committed)
        return; // nothing of it was written: the changes are written as any others
    auto &all = rows();
    for (const InDoubt &d : inDoubt) {
        if (d.change == usDeleted) {
            m_deleted.erase(std::remove_if(m_deleted.begin(), m_deleted.end(),
                                           [&d](const std::unique_ptr<Row> &r) { return r->id == d.row; }),
                            m_deleted.end());
            continue;
        }
        const auto found =
            std::find_if(all.begin(), all.end(), [&d](const std::unique_ptr<Row> &r) { return r->id == d.row; });
        if (found == all.end())
            continue;
        Row &row = **found;
        // What the user changed again since stays a change; the rest is as
        // the database stored it.
        for (int i = 0; i < row.values.size(); ++i)
            if (sameValue(row.values.at(i), d.before.value(i)))
                row.values[i] = d.stored.value(i);
        row.original = d.stored;
        row.status = RowStatus::Unmodified;
        for (int i = 0; i < row.values.size() && row.status == RowStatus::Unmodified; ++i)
            if (!sameValue(row.values.at(i), row.original.value(i)))
                row.status = RowStatus::Modified;
        clearRefusal(row);
    }
    notify(DataEvent::DataSetChanged);
}

// Returns the number of refused rows. With maxErrors below zero it never stops; otherwise, once
// refusals exceed maxErrors, it stops and undoes everything this call wrote, so maxErrors 0 stops
// at the first refusal with nothing written.
int SqlClientDataSet::ApplyUpdates(int maxErrors)
{
    checkActive();
    CheckBrowseMode();
    QSqlDatabase db = connection();
    // When inTransaction is set and returns true, the writes join the caller's transaction under a
    // savepoint, and the reconnect and in-doubt steps are skipped.
    const bool joined = inTransaction && inTransaction();
    if (!joined) {
        reconnectIfLost(db);
        try {
            resolveInDoubt(db);
        } catch (const Error &) {
            if (!connectionLost())
                throw;
            // Still no answer: the doubt stays, nothing is written.
            throw DbError(lostConnectionMessage(LostWork::Unknown), DbFailure::ConnectionLost);
        }
    }
    QList<Change> changes;
    for (const auto &row : rows()) {
        if (row->status == RowStatus::Inserted)
            changes << Change{usInserted, row.get()};
        else if (row->status == RowStatus::Modified)
            changes << Change{usModified, row.get()};
    }
    for (const auto &row : m_deleted)
        changes << Change{usDeleted, row.get()};
    if (changes.isEmpty())
        return 0;
    if (m_table.isEmpty())
        throw Error(QStringLiteral("Unable to resolve records.  Table name not found."));
    // Statements follow the order in which rows first changed, so a row deleted and then inserted
    // again with the same key is deleted first.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change &a, const Change &b) { return a.row->changeSeq < b.row->changeSeq; });

    // No reconnection under this call's own transaction.
    std::optional<WriteInProgress> writing;
    // WriteInProgress lives only while a transaction of this call's own is open, so
    // reconnectIfLost elsewhere does not reopen the connection under it.
    if (joined) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SAVEPOINT APPLY_UPDATES")))
            raiseApplyFailure(q.lastError());
    } else {
        writing.emplace();
        if (!db.transaction())
            raiseApplyFailure(db.lastError());
    }

    // The rows written, as the database stored them: they take these values
    // only once the writes are committed.
    QHash<Row *, QVector<QVariant>> applied;
    QHash<Row *, Refusal> refused;
    bool stopped = false;
    try {
        for (const Change &change : changes) {
            Refusal refusal;
            QVector<QVariant> stored;
            if (applyOne(db, change, refusal, stored)) {
                // applied holds the stored values only; rows are not touched until the commit
                // succeeds, so a failed commit leaves the log as it was.
                applied.insert(change.row, stored);
                continue;
            }
            refused.insert(change.row, refusal);
            if (maxErrors >= 0 && refused.size() > maxErrors) {
                stopped = true;
                break;
            }
        }
    } catch (...) {
        // Any exception, a lost connection or a check's error, undoes all this call wrote and
        // leaves every change pending.
        if (joined)
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO SAVEPOINT APPLY_UPDATES"));
        else
            db.rollback();
        throw;
    }

    if (stopped) {
        // nothing half-applied: undo what this call wrote; all stays pending
        if (joined)
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO SAVEPOINT APPLY_UPDATES"));
        else
            db.rollback();
        applied.clear();
    } else if (joined) {
        // Only released, not committed: the caller's own commit decides whether the writes stay.
        QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT APPLY_UPDATES"));
    } else if (const QSqlError failure = commitTransaction(db); failure.isValid()) {
        if (classifyDbError(failure) == DbFailure::ConnectionLost) {
            // The commit got no answer: it may have been made. The next
            // apply asks the database before it writes anything again.
            for (auto it = applied.cbegin(); it != applied.cend(); ++it) {
                // Each applied row is recorded with its values as posted (the original for a
                // delete) and as stored; an empty stored vector, as for a delete, falls back to
                // the posted values.
                const Change &change = *std::find_if(changes.cbegin(), changes.cend(),
                                                     [row = it.key()](const Change &c) { return c.row == row; });
                const QVector<QVariant> &before = change.kind == usDeleted ? it.key()->original : it.key()->values;
                m_inDoubt << InDoubt{it.key()->id, change.kind, before, it.value().isEmpty() ? before : it.value()};
            }
            throw DbError(lostConnectionMessage(LostWork::Unknown), DbFailure::ConnectionLost);
        }
        // The message is taken before the rollback so it describes the commit's failure.
        const QString message = errorText(failure);
        db.rollback();
        throw Error(message);
    }

    // Only after a good commit or release do written rows take their stored values and become
    // Unmodified, and written deletes leave m_deleted; refused rows keep their changes with the
    // error text and kind.
    for (auto it = applied.cbegin(); it != applied.cend(); ++it) {
        Row *row = it.key();
        if (!it.value().isEmpty())
            row->values = it.value();
        row->original = row->values;
        row->status = RowStatus::Unmodified;
        clearRefusal(*row);
    }
    m_deleted.erase(std::remove_if(m_deleted.begin(), m_deleted.end(),
                                   [&applied](const std::unique_ptr<Row> &r) { return applied.contains(r.get()); }),
                    m_deleted.end());
    for (auto it = refused.cbegin(); it != refused.cend(); ++it) {
        Row *row = it.key();
        row->error = it.value().message;
        row->refusal = it.value().kind;
    }
    notify(DataEvent::DataSetChanged);
    return int(refused.size());
}

QList<UpdateError> SqlClientDataSet::DropConflicts()
{
    // Stale and Busy refusals are dropped here; Referenced ones only by DropReferenced.
    return dropRefused(
        [](const Row &row) { return row.refusal == UpdateErrorKind::Stale || row.refusal == UpdateErrorKind::Busy; });
}

QList<UpdateError> SqlClientDataSet::DropReferenced()
{
    return dropRefused([](const Row &row) { return row.refusal == UpdateErrorKind::Referenced; });
}

// Reverts refused modified rows to their original values and returns refused deletes to the set at
// their load position; refused inserts stay. Returns what was dropped, with the current values for
// edits and the original ones for deletes.
QList<UpdateError> SqlClientDataSet::dropRefused(bool (*refused)(const Row &))
{
    QList<UpdateError> dropped;
    if (!Active())
        return dropped;
    Cancel();
    const Row *keep = currentRow();
    auto &all = rows();
    for (auto &row : all) {
        if (!refused(*row) || row->status != RowStatus::Modified)
            continue;
        dropped << UpdateError{usModified, rowMap(row->values), row->error, row->refusal};
        row->values = row->original;
        row->status = RowStatus::Unmodified;
        clearRefusal(*row);
    }
    for (auto it = m_deleted.begin(); it != m_deleted.end();) {
        Row *row = it->get();
        if (!refused(*row)) {
            ++it;
            continue;
        }
        dropped << UpdateError{usDeleted, rowMap(row->original), row->error, row->refusal};
        row->values = row->original;
        row->status = RowStatus::Unmodified;
        clearRefusal(*row);
        all.push_back(std::move(*it));
        it = m_deleted.erase(it);
    }
    if (dropped.isEmpty())
        return dropped;
    std::stable_sort(all.begin(), all.end(),
                     [](const std::unique_ptr<Row> &a, const std::unique_ptr<Row> &b) { return a->seq < b->seq; });
    rowsReset(keep);
    return dropped;
}

bool SqlClientDataSet::RefreshRecord()
{
    // Only a row without pending changes is refreshed; it is read by its original key values,
    // memos included, and both its values and its original take what is stored.
    checkActive();
    CheckBrowseMode();
    Row *row = currentRow();
    if (!row)
        return false;
    if (row->status != RowStatus::Unmodified)
        throw Error(QStringLiteral("Record has pending changes"));
    if (FieldsByNames(m_keyFields).isEmpty() || m_table.isEmpty())
        throw Error(QStringLiteral("Unable to refresh the record: no key fields"));
    QSqlDatabase db = connection();
    reconnectIfLost(db);
    const std::optional<QVector<QVariant>> stored = readStored(db, row->original, true);
    auto &all = rows();
    if (!stored) {
        // removed by another desk: it leaves the set
        const auto it = std::find_if(all.begin(), all.end(), [row](const std::unique_ptr<Row> &r) { return r.get() == row; });
        // The row after the removed one becomes current, or the one before it when it was last, or
        // none when the set is left empty.
        const Row *next = nullptr;
        if (it != all.end()) {
            if (it + 1 != all.end())
                next = (it + 1)->get();
            else if (it != all.begin())
                next = (it - 1)->get();
            all.erase(it);
        }
        rowsReset(next);
        return false;
    }
    row->values = *stored;
    row->original = row->values;
    clearRefusal(*row);
    rowsReset(row);
    return true;
}

} // namespace platform
