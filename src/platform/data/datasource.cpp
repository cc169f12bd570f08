/*
 * Relays a data set's notifications to data-aware controls. DataSet calls DataSource::dataEvent,
 * which turns each event into a Qt signal and then forwards it to every DataLink registered on the
 * source. Each link works out its active and editing flags in sync, from whether the source is
 * enabled and from the set's state, and calls its override points only when a flag changes. Other
 * events reach a link's overrides only while it is active. FieldDataLink redraws its control after
 * any record, position or activation change, and on update data has a control holding a typed
 * value write it. Sources and links take themselves off each other's lists when destroyed.
 */
#include "platform/data/datasource.h"

namespace platform {

// ---------------------------------------------------------------- DataSource

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(DataSet *dataSet, QObject *parent) : QObject(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->m_sources.removeAll(this);
    // Every link is detached before any of them is synced. A handler reached from one link's sync
    // therefore never finds another link still pointing at the dying source. Each link then sees
    // no source and drops to inactive.
    const auto links = m_links;
    for (DataLink *link : links)
        link->m_source = nullptr;
    for (DataLink *link : links)
        link->sync();
}

// The registration moves to the new set. Each link then resyncs and, when active, is told the
// whole set changed, so controls redraw from the new set at once.
void DataSource::setDataSet(DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->m_sources.removeAll(this);
    m_dataSet = dataSet;
    if (dataSet)
        dataSet->m_sources.append(this);
    emit stateChange();
    const auto links = m_links;
    for (DataLink *link : links) {
        link->sync();
        if (link->Active())
            link->onDataSetChanged();
    }
}

// A disabled source makes sync see every link as inactive, so controls react as if the set had
// closed. Enabling it again reactivates the links and refreshes them.
void DataSource::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    const auto links = m_links;
    for (DataLink *link : links) {
        link->sync();
        if (link->Active())
            link->onDataSetChanged();
    }
}

// Duplicates are ignored so that a link receives each event once.
void DataSource::addLink(DataLink *link)
{
    if (!m_links.contains(link))
        m_links.append(link);
}

void DataSource::removeLink(DataLink *link)
{
    m_links.removeAll(link);
}

void DataSource::dataEvent(DataEvent event, Field *field)
{
    // A disabled source drops events entirely: no signals and no links.
    if (!m_enabled)
        return;
    switch (event) {
    case DataEvent::DataSetChanged:
    case DataEvent::Scrolled:
        emit dataChange(nullptr);
        break;
    case DataEvent::RecordChanged:
        emit dataChange(field);
        break;
    case DataEvent::ActiveChanged:
    case DataEvent::StateChanged:
        emit stateChange();
        break;
    case DataEvent::UpdateData:
        emit updateData();
        break;
    }
    // The loop runs over a copy and rechecks membership, because a link's handler may remove
    // itself or another link. A removed link is skipped, and a link added during the loop is
    // reached only from the next event on.
    const auto links = m_links;
    for (DataLink *link : links)
        if (m_links.contains(link))
            link->dataEvent(event, field);
}

// ---------------------------------------------------------------- DataLink

DataLink::DataLink(QObject *parent) : QObject(parent) {}

DataLink::~DataLink()
{
    if (m_source)
        m_source->removeLink(this);
}

void DataLink::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        m_source->removeLink(this);
    m_source = source;
    if (source)
        source->addLink(this);
    // Syncing and then announcing a changed set makes a control show the new source's record
    // straight away.
    sync();
    if (m_active)
        onDataSetChanged();
}

DataSet *DataLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

bool DataLink::Active() const
{
    return m_active;
}

bool DataLink::Editing() const
{
    return m_editing;
}

// Example: source enabled, set open in dsInsert gives active and editing both true. Closing the
// set makes both false, firing onActiveChanged(false) and then onEditingChanged(false).
void DataLink::sync()
{
    DataSet *ds = dataSet();
    const bool active = m_source && m_source->Enabled() && ds && ds->Active();
    const bool editing = active && (ds->State() == dsEdit || ds->State() == dsInsert);
    if (active != m_active) {
        m_active = active;
        onActiveChanged(active);
    }
    if (editing != m_editing) {
        m_editing = editing;
        onEditingChanged(editing);
    }
}

// Also returns true when the set is already in dsEdit or dsInsert. A read-only link, or a source
// with AutoEdit off, leaves a browsing set alone and returns false.
bool DataLink::Edit()
{
    DataSet *ds = dataSet();
    if (!m_active || !ds)
        return false;
    if (ds->State() == dsBrowse && !m_readOnly && m_source->AutoEdit())
        ds->Edit();
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

void DataLink::dataEvent(DataEvent event, Field *field)
{
    switch (event) {
    case DataEvent::ActiveChanged:
    case DataEvent::StateChanged:
        sync();
        break;
    case DataEvent::DataSetChanged:
        if (m_active)
            onDataSetChanged();
        break;
    case DataEvent::Scrolled:
        if (m_active)
            onDataSetScrolled();
        break;
    case DataEvent::RecordChanged:
        if (m_active)
            onRecordChanged(field);
        break;
    case DataEvent::UpdateData:
        if (m_active)
            onUpdateData();
        break;
    }
}

// ---------------------------------------------------------------- FieldDataLink

void FieldDataLink::setFieldName(const QString &name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    Reset();
}

// The field is looked up by name on every call, so a reopening that redefines the fields is
// followed.
Field *FieldDataLink::field() const
{
    DataSet *ds = dataSet();
    return ds && !m_fieldName.isEmpty() ? ds->FindField(m_fieldName) : nullptr;
}

bool FieldDataLink::CanModify() const
{
    const Field *f = field();
    return Active() && !ReadOnly() && f && !f->ReadOnly();
}

void FieldDataLink::Reset()
{
    m_modified = false;
    emit fieldChanged();
}

void FieldDataLink::onActiveChanged(bool active)
{
    DataLink::onActiveChanged(active);
    Reset();
}

void FieldDataLink::onDataSetChanged()
{
    DataLink::onDataSetChanged();
    Reset();
}

void FieldDataLink::onDataSetScrolled()
{
    DataLink::onDataSetScrolled();
    Reset();
}

void FieldDataLink::onRecordChanged(Field *changed)
{
    DataLink::onRecordChanged(changed);
    // A null field means the whole record changed. A change to another field leaves this control's
    // shown value alone.
    if (!changed || changed == field())
        Reset();
}

void FieldDataLink::onEditingChanged(bool editing)
{
    DataLink::onEditingChanged(editing);
}

// Only a control that marked itself Modified is asked to write. The flag is cleared after the
// write so that the next post does not write the value again.
void FieldDataLink::onUpdateData()
{
    DataLink::onUpdateData();
    if (m_modified) {
        emit writeData();
        m_modified = false;
    }
}

} // namespace platform
