#pragma once

// The data-set framework: rows held in memory behind a cursor, with the
// states, events, navigation, locate, ordering, filtering and bookmarks the
// windows rely on. DataSet itself is a complete in-memory data set with
// fields declared in code (addField, then Open); SqlClientDataSet fills it
// from a query and logs changes for ApplyUpdates; TExMemoryData (controls)
// is the in-memory set of the entry and receipt windows.
//
// Cursor contract: after Open the first row is current (Bof true). Next on
// the last row sets Eof and stays there, so
//     ds.First(); while (!ds.Eof()) { ...; ds.Next(); }
// visits every row once. RecNo is 1-based (0 when empty). Delete lands on
// the next row, or on the previous one when the last row was deleted.

#include "platform/data/field.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class DataSource;

enum DataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsFilter };

enum LocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

// Notifications a data set sends to its data sources and their links.
enum class DataEvent { ActiveChanged, DataSetChanged, Scrolled, RecordChanged, StateChanged, UpdateData };

// A position that can be returned to. A bookmark names one row of one
// filling of the data set: after the set is emptied (closed, or every row of
// a TExMemoryData deleted) older bookmarks are no longer valid.
struct Bookmark {
    quint64 generation = 0;
    qint32 id = 0;
    bool isNull() const { return generation == 0; }
    bool operator==(const Bookmark &other) const = default;
};

// Why the database refused a change of a SqlClientDataSet's row.
enum class UpdateErrorKind {
    Other,      // the database's own reason: the message tells it
    Stale,      // the row is no longer as it was loaded: another desk changed or removed it
    Busy,       // another desk's transaction held the row, or a record the write
                // holds, at that moment: written again in a new transaction it may pass
    Referenced, // a deletion refused because rows of other tables refer to the row
};

class DataSet : public QObject {
    Q_OBJECT
public:
    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // ---- fields
    // Declares a field (only while closed). Returns the field, owned here.
    Field *addField(const QString &name, FieldType type, int size = 0);
    int FieldCount() const { return int(m_fields.size()); }
    Field *Fields(int index) const { return m_fields.at(size_t(index)).get(); }
    QList<Field *> FieldList() const;
    // Name lookup ignores case; FieldByName raises "Field '%s' not found".
    Field *FindField(const QString &name) const;
    Field *FieldByName(const QString &name) const;
    // Resolves "A;B" into fields (FieldByName for each).
    QList<Field *> FieldsByNames(const QString &names) const;

    // ---- opening and state
    void Open();
    void Close();
    void setActive(bool active) { active ? Open() : Close(); }
    bool Active() const { return m_state != dsInactive; }
    DataSetState State() const { return m_state; }
    bool Modified() const { return m_modified; }

    // ---- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecNo() const;
    void setRecNo(int recNo); // 1..RecordCount; anything else does nothing
    // Rows seen through the filter (TExMemoryData counts every row).
    virtual int RecordCount() const;
    bool IsEmpty() const;

    // ---- editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a modified record, cancels an unmodified one (before any move).
    void CheckBrowseMode();
    // Asks the data-aware controls to write what they hold into the fields.
    void UpdateRecord();

    // ---- search, order, filter, bookmarks
    // keyFields "A;B"; keyValues one value, or a QVariantList for several.
    // The current row is tested first; a failed locate keeps the row.
    bool Locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options = {});
    // Whether the current row matches, by Locate's rules: text fields by
    // text (loPartialKey compares the field's text cut to the key's length,
    // loCaseInsensitive ignores case), numbers by value (a text key "5"
    // matches 5), other types by equal value; an empty key matches null.
    bool CurrentRowMatches(const QString &keyFields, const QVariant &keyValues, LocateOptions options = {}) const;
    // Stable ascending order on "A;B" (empty: the order rows were added in).
    void setIndexFieldNames(const QString &names);
    QString IndexFieldNames() const { return m_indexFieldNames; }
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool filtered);
    // accept starts true; clear it to hide the row.
    void setOnFilterRecord(std::function<void(DataSet &, bool &accept)> handler);
    Bookmark GetBookmark() const;
    bool BookmarkValid(const Bookmark &bookmark) const;
    // Moves to the bookmarked row; false (and no move) when it is gone.
    bool GotoBookmark(const Bookmark &bookmark);
    int CompareBookmarks(const Bookmark &a, const Bookmark &b) const;

    // ---- data-aware controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // ---- events (std::function so that a handler may raise to refuse)
    using Event = std::function<void(DataSet &)>;
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforeEdit, AfterEdit;
    Event BeforePost, AfterPost;
    Event BeforeCancel, AfterCancel;
    Event BeforeDelete, AfterDelete;
    Event BeforeScroll, AfterScroll;

    // Where failures that cannot be raised to a caller go (a failing filter
    // handler, an edit typed into a grid). The application installs its
    // error box; the default writes a warning.
    static void setExceptionHandler(std::function<void(const std::exception &)> handler);
    static void HandleException(const std::exception &error);

    // ---- rows as a view shows them (the record being inserted included)
    int viewRowCount() const;
    int viewCurrentRow() const; // -1 when no row
    int viewInsertRow() const { return m_state == dsInsert ? m_insertPos : -1; }
    QVariant viewValue(int row, int fieldIndex) const;
    Bookmark viewBookmark(int row) const;

    // Changes whenever the rows change: a row posted or deleted, the set
    // opened, closed or reloaded, reordered or filtered anew. Moving the
    // cursor and editing a record not yet posted leave it as it is.
    quint64 dataVersion() const { return m_dataVersion; }

signals:
    // Qt-side notifications besides the data sources (cheap to observe in tests).
    void stateChanged(platform::DataSetState state);

protected:
    enum class RowStatus { Unmodified, Inserted, Modified };
    struct Row {
        qint32 id = 0;
        QVector<QVariant> values;
        // Change log of SqlClientDataSet.
        QVector<QVariant> original;
        RowStatus status = RowStatus::Unmodified;
        qint64 seq = 0;       // order of loading
        qint64 changeSeq = 0; // order of the first change
        QString error;        // message of the last refused apply
        UpdateErrorKind refusal = UpdateErrorKind::Other; // why it was refused
    };

    // Fills the rows and, when none were declared, the fields. Runs inside Open.
    virtual void doOpen() {}
    virtual void doClose() {}
    virtual void checkCanInsert() {}
    virtual void checkCanModify() {}
    virtual void checkCanDelete() {}
    // After a record was stored: wasInsert tells a new row from an edit;
    // before holds the values the row had before the edit.
    virtual void rowPosted(Row &, bool /*wasInsert*/, const QVector<QVariant> & /*before*/) {}
    // After a row left the set through Delete.
    virtual void rowDeleted(std::unique_ptr<Row> /*row*/) {}
    // After the last row was deleted.
    virtual void lastRowDeleted() {}

    // For subclasses: building the stored rows.
    Row *appendLoadedRow(QVector<QVariant> values);
    std::vector<std::unique_ptr<Row>> &rows() { return m_rows; }
    const std::vector<std::unique_ptr<Row>> &rows() const { return m_rows; }
    Row *currentRow() const;
    // Record IDs restart (and older bookmarks turn invalid).
    void resetRecordIds();
    qint32 lastRecordId() const { return m_lastId; }
    struct FieldSpec {
        QString name;
        FieldType type;
        int size;
    };
    // Makes the field list the given one, reusing the Field objects of the
    // same names (so a window's pointers and settings survive a reopening).
    void defineFields(const QList<FieldSpec> &specs);
    Field *createField(const QString &name, FieldType type, int size);
    // After rows were added, removed or reordered outside the editing calls.
    void rowsReset(const Row *keepCurrent);
    void checkActive() const;
    void notify(DataEvent event, Field *field = nullptr);
    // Puts a value into the record being edited or inserted without
    // validation nor change event (a memo stream writing as it goes; the
    // stream sends the one change when it closes). Other states: nothing.
    void storeEditValue(Field *field, const QVariant &value);
    bool m_dynamicFields = false;

private:
    friend class Field;
    friend class DataSource;
    QVariant fieldValue(const Field *field) const;
    void setFieldValue(Field *field, const QVariant &value);
    void setState(DataSetState state);
    void rebuildView(const Row *keep);
    static bool sortByDay(QVector<Row *> &view, const QList<Field *> &fields);
    bool accepts(Row *row);
    void beginInsert(bool append);
    void checkRequiredFields();
    bool rowMatches(const Row *row, const QList<Field *> &fields, const QVariantList &values,
                    LocateOptions options) const;
    int viewIndexOf(const Row *row) const;
    Row *findRowById(qint32 id) const;
    void fire(const Event &event);
    void scrolled();

    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<std::unique_ptr<Row>> m_rows; // natural order
    QVector<Row *> m_view;                    // filtered and ordered
    QVector<QVariant> m_buffer;               // record in edit or insert
    const Row *m_filterRow = nullptr;         // row under the filter handler
    DataSetState m_state = dsInactive;
    int m_pos = -1;
    int m_insertPos = 0;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    qint32 m_lastId;
    qint64 m_nextSeq = 1;
    int m_autoInc = 1;
    quint64 m_generation = 1;
    bool m_filtered = false;
    std::function<void(DataSet &, bool &)> m_filterHandler;
    QString m_indexFieldNames;
    QList<Field *> m_indexFields;
    int m_disableCount = 0;
    quint64 m_dataVersion = 0;
    bool m_pendingChange = false;
    bool m_pendingState = false;
    bool m_pendingActive = false;
    QList<DataSource *> m_sources;
};

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::LocateOptions)
