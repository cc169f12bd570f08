#pragma once

// DataSource and DataLink: how data-aware controls follow a data set.
// A DataSource sits between one data set and any number of links; each
// control owns a DataLink (or FieldDataLink) on the source and is told of
// activation, scrolling, state and field changes, and is asked to write
// what it holds before a record is posted (updateData).

#include "platform/data/dataset.h"

#include <QObject>
#include <QPointer>

namespace platform {

class DataLink;

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(DataSet *dataSet, QObject *parent = nullptr);
    ~DataSource() override;

    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet);
    DataSetState State() const { return m_dataSet ? m_dataSet->State() : dsInactive; }
    // A disabled source tells its links nothing (they see an inactive set).
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Data-aware controls put the data set in edit mode when the user types.
    bool AutoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }

signals:
    // Field null: the whole record or the position changed.
    void dataChange(platform::Field *field);
    void stateChange();
    void updateData();

private:
    friend class DataSet;
    friend class DataLink;
    void dataEvent(DataEvent event, Field *field);
    void addLink(DataLink *link);
    void removeLink(DataLink *link);
    QPointer<DataSet> m_dataSet;
    QList<DataLink *> m_links;
    bool m_enabled = true;
    bool m_autoEdit = true;
};

class DataLink : public QObject {
    Q_OBJECT
public:
    explicit DataLink(QObject *parent = nullptr);
    ~DataLink() override;

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    DataSet *dataSet() const;
    bool Active() const;
    bool Editing() const;
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Puts the data set in edit mode when the source allows (AutoEdit) and
    // the link is not read-only; true when the set is then editing.
    bool Edit();

signals:
    void activeChanged(bool active);
    void dataSetChanged();
    void dataSetScrolled();
    void recordChanged(platform::Field *field);
    void editingChanged(bool editing);
    void updateDataRequested();

protected:
    // Override points; the defaults emit the signals above.
    virtual void onActiveChanged(bool active) { emit activeChanged(active); }
    virtual void onDataSetChanged() { emit dataSetChanged(); }
    virtual void onDataSetScrolled() { emit dataSetScrolled(); }
    virtual void onRecordChanged(Field *field) { emit recordChanged(field); }
    virtual void onEditingChanged(bool editing) { emit editingChanged(editing); }
    // Write the control's value into its field (may raise to stop the post).
    virtual void onUpdateData() { emit updateDataRequested(); }

private:
    friend class DataSource;
    void dataEvent(DataEvent event, Field *field);
    void sync();
    QPointer<DataSource> m_source;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
};

// A link bound to one field by name, as an edit control uses it.
class FieldDataLink : public DataLink {
    Q_OBJECT
public:
    explicit FieldDataLink(QObject *parent = nullptr) : DataLink(parent) {}
    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // The bound field, or null (closed set, unknown name).
    Field *field() const;
    bool CanModify() const;

    // The control says it holds a typed value not yet written (Modified),
    // and updateData() then asks it to write it.
    void Modified() { m_modified = true; }
    bool IsModified() const { return m_modified; }
    void Reset(); // the field's value is shown again (fieldChanged)

signals:
    // Show the field's current value again.
    void fieldChanged();
    // Write the shown value into the field now.
    void writeData();

protected:
    void onActiveChanged(bool active) override;
    void onDataSetChanged() override;
    void onDataSetScrolled() override;
    void onRecordChanged(Field *field) override;
    void onEditingChanged(bool editing) override;
    void onUpdateData() override;

private:
    QString m_fieldName;
    bool m_modified = false;
};

} // namespace platform
