#pragma once

// A data set filled from a query, with its rows held locally: what the
// windows built from a query, a provider and a client data set. Open runs
// the command text (named parameters ":NAME") on the connection and fetches
// every row. Local changes (when allowed) are logged and written back by
// ApplyUpdates as bound INSERT / UPDATE / DELETE statements on one table,
// keyed by the configured key fields.
//
//     SqlClientDataSet cds;
//     cds.setCommandText("select CODIGO, NOME from PRACAS where CODIGO > :MIN");
//     cds.setParam("MIN", 0);
//     cds.fieldSetting("NOME").setDisplayLabel("Descrição").setSize(40);
//     cds.setUpdateTable("PRACAS");
//     cds.setKeyFields("CODIGO");
//     cds.Open();
//     ... Edit / Append / Delete ...
//     if (cds.ApplyUpdates(-1) > 0) ... cds.UpdateErrors() ...

#include "platform/data/dataset.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <optional>

namespace platform {

// What a window may change locally (the original provider's options).
enum class AllowedChanges { None, EditOnly, All };

// Settings a window gives a field by name; they are applied after every
// Open, since the fields are made anew from each query.
struct FieldSetting {
    std::optional<QString> displayLabel, displayFormat, editFormat, editMask;
    std::optional<int> size, displayWidth;
    std::optional<Qt::Alignment> alignment;
    std::optional<bool> visible, required, readOnly;
    // Whether ApplyUpdates writes the column (default: columns of the
    // update table and computed columns are written, joined ones are not).
    std::optional<bool> inUpdate;

    FieldSetting &setDisplayLabel(const QString &v) { displayLabel = v; return *this; }
    FieldSetting &setDisplayFormat(const QString &v) { displayFormat = v; return *this; }
    FieldSetting &setEditFormat(const QString &v) { editFormat = v; return *this; }
    FieldSetting &setEditMask(const QString &v) { editMask = v; return *this; }
    FieldSetting &setSize(int v) { size = v; return *this; }
    FieldSetting &setDisplayWidth(int v) { displayWidth = v; return *this; }
    FieldSetting &setAlignment(Qt::Alignment v) { alignment = v; return *this; }
    FieldSetting &setVisible(bool v) { visible = v; return *this; }
    FieldSetting &setRequired(bool v) { required = v; return *this; }
    FieldSetting &setReadOnly(bool v) { readOnly = v; return *this; }
    FieldSetting &setInUpdate(bool v) { inUpdate = v; return *this; }
    void applyTo(Field &field) const;
};

enum UpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// How ApplyUpdates finds the row it changes or deletes (the provider's
// update mode).
//
// A row is found by a column as the set read it: a date and time to the
// millisecond it was read with (the engine keeps tenths of a millisecond), a
// date to its day, an empty text as empty or null, any other value as it is.
enum class UpdateMode {
    WhereKeyOnly, // by the key fields: the last desk to write wins
    WhereAll,     // by the key fields and every other column as it was
                  // loaded: a row another desk changed since is refused
};

// A change the database refused, kept pending with its message.
struct UpdateError {
    UpdateStatus change = usUnmodified; // what was refused: an insert, an edit, a deletion
    QVariantMap values;                 // the row's values (original ones for a deletion)
    QString message;
    UpdateErrorKind kind = UpdateErrorKind::Other;
    // Another desk changed or removed the row since it was loaded, or was
    // writing it at the same moment.
    bool conflict() const { return kind == UpdateErrorKind::Stale || kind == UpdateErrorKind::Busy; }
};

class SqlClientDataSet : public DataSet {
    Q_OBJECT
public:
    explicit SqlClientDataSet(QObject *parent = nullptr);

    // The connection (default: Qt's default connection, taken at Open).
    void setConnection(const QSqlDatabase &connection);
    QSqlDatabase connection() const;

    void setCommandText(const QString &sql) { m_sql = sql; }
    QString CommandText() const { return m_sql; }
    // Parameter values by name, without the colon; names ignore case.
    void setParam(const QString &name, const QVariant &value);
    QVariant Param(const QString &name) const;
    void clearParams() { m_params.clear(); }

    void setAllowedChanges(AllowedChanges allowed) { m_allowed = allowed; }
    AllowedChanges allowedChanges() const { return m_allowed; }

    // Settings of a field by name (kept across reopenings; applied at once
    // when the set is open).
    FieldSetting &fieldSetting(const QString &name);
    void applyFieldSettings();

    // ---- pending changes
    void setUpdateTable(const QString &table) { m_table = table; }
    QString UpdateTable() const { return m_table; }
    // "A;B"; empty: rows are found by all their original column values.
    void setKeyFields(const QString &names) { m_keyFields = names; }
    QString KeyFields() const { return m_keyFields; }
    void setUpdateMode(UpdateMode mode) { m_updateMode = mode; }
    UpdateMode updateMode() const { return m_updateMode; }
    // Runs inside ApplyUpdates' transaction before each row is written, with
    // the row's values; raising refuses the row with the failure's message
    // (a DbError of kind Conflict makes the refusal UpdateErrorKind::Busy,
    // one of kind Referenced UpdateErrorKind::Referenced).
    std::function<void(UpdateStatus kind, const QVariantMap &values)> BeforeUpdateRecord;
    // A check of the set's owner that runs where BeforeUpdateRecord does,
    // ahead of it and whatever it is set to, before or after the check was
    // added (a window's own handler never replaces it). Checks run in the
    // order added; raising refuses the row as BeforeUpdateRecord does.
    void addUpdateCheck(const std::function<void(UpdateStatus kind, const QVariantMap &values)> &check);
    // Tells whether the caller already has a transaction open on the
    // connection (Qt cannot tell); ApplyUpdates then joins it.
    std::function<bool()> inTransaction;

    int ChangeCount() const;
    UpdateStatus RowUpdateStatus() const; // of the current row
    QString RowUpdateError() const;       // message of the current row's refused change
    // Discards every pending change: rows come back as they were fetched.
    void CancelUpdates();
    // Writes the pending changes, posting the current record first. Each
    // statement must affect exactly one row. maxErrors -1: write all it can;
    // n >= 0: when more than n rows are refused, stop and undo everything
    // written by this call. Returns the number of refused rows; they stay
    // pending with their messages (UpdateErrors).
    // A row written is read back as the database stored it (the columns of
    // the update table the set reads, memos aside): what the database
    // filled in (keys, defaults, triggers) is what the row then holds.
    // A lost connection (platform/data/lost_connection.h) raises a DbError
    // of kind ConnectionLost and every change stays pending: nothing was
    // written. When it was lost while the commit waited for its answer, the
    // next ApplyUpdates first asks the database whether that commit was
    // made (by a row it wrote: one it inserted, else one it changed, else
    // one it deleted) and, if so, takes those changes as written: nothing
    // is written twice.
    int ApplyUpdates(int maxErrors);
    QList<UpdateError> UpdateErrors() const;
    // Drops every pending change to a loaded row that was refused as a
    // conflict (UpdateError::conflict()): an edited row comes back as it was
    // loaded, a deleted one comes back. Such a change is never written
    // afterwards. Returns the dropped changes.
    QList<UpdateError> DropConflicts();
    // Drops every pending deletion refused because other rows refer to the
    // row (UpdateErrorKind::Referenced): the row comes back as it was loaded.
    QList<UpdateError> DropReferenced();
    // Reads the current row again from the update table, by its key fields,
    // as the database holds it now; the row must have no pending change.
    // False when the database no longer holds it: the row leaves the set.
    bool RefreshRecord();

protected:
    // Commits ApplyUpdates' own transaction; an invalid error when it was
    // committed.
    virtual QSqlError commitTransaction(QSqlDatabase &db);
    void doOpen() override;
    void doClose() override;
    void checkCanInsert() override;
    void checkCanModify() override;
    void checkCanDelete() override;
    void rowPosted(Row &row, bool wasInsert, const QVector<QVariant> &before) override;
    void rowDeleted(std::unique_ptr<Row> row) override;

private:
    struct Change {
        UpdateStatus kind;
        Row *row;
    };
    // How a row was refused.
    struct Refusal {
        QString message;
        UpdateErrorKind kind = UpdateErrorKind::Other;
    };
    // Writes one change; `stored` gets the row as the database stored it.
    bool applyOne(QSqlDatabase &db, const Change &change, Refusal &refusal, QVector<QVariant> &stored);
    QVariant loadedValue(int field, const QVariant &raw) const;
    bool updatable(const Field *field) const;
    // The columns of the update table the set reads (memos when asked).
    QList<Field *> storedColumns(bool memos) const;
    // "A = ? AND ...": the row found by the fields as `values` hold them.
    QString matchClause(const QList<Field *> &fields, const QVector<QVariant> &values, QVariantList &binds) const;
    QString whereClause(const Row &row, QVariantList &binds) const;
    // `values` with the stored columns of the row the key fields find by
    // them (nothing when the database holds none); raises on failure.
    std::optional<QVector<QVariant>> readStored(QSqlDatabase &db, const QVector<QVariant> &values, bool memos) const;
    QList<UpdateError> dropRefused(bool (*refused)(const Row &));
    // A change written by a transaction whose commit got no answer.
    struct InDoubt {
        qint32 row;               // Row::id
        UpdateStatus change;
        QVector<QVariant> before; // the row's values when it was written (a deletion: as loaded)
        QVector<QVariant> stored; // as the database stored it
    };
    // Asks the database whether the changes in doubt were committed; takes
    // them as written when they were.
    void resolveInDoubt(QSqlDatabase &db);
    // Raises a failure of the database that stops ApplyUpdates.
    [[noreturn]] void raiseApplyFailure(const QSqlError &error) const;
    // A row without a refused change.
    static void clearRefusal(Row &row);
    QVariantMap rowMap(const QVector<QVariant> &values) const;

    QSqlDatabase m_connection;
    bool m_connectionSet = false;
    QString m_sql;
    QHash<QString, QVariant> m_params; // upper-case names
    AllowedChanges m_allowed = AllowedChanges::All;
    QHash<QString, FieldSetting> m_settings; // upper-case names
    QString m_table;
    QString m_keyFields;
    UpdateMode m_updateMode = UpdateMode::WhereKeyOnly;
    QStringList m_origins;
    QVector<bool> m_fixedChar; // CHAR columns, by field index // table of each field's column, by field index
    std::vector<std::unique_ptr<Row>> m_deleted;
    QList<std::function<void(UpdateStatus, const QVariantMap &)>> m_updateChecks;
    QList<InDoubt> m_inDoubt;
    qint64 m_changeSeq = 0;
};

} // namespace platform
