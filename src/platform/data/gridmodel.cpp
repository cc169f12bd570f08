/*
 * Presents a DataSet as a Qt table model and keeps a QTableView and the data set's cursor in step.
 * The model hears of data-set changes through a DataLink on its own DataSource. refresh turns each
 * change into the smallest model signal that fits: one inserted or removed row for a record being
 * inserted or cancelled, a dataChanged when the count held, otherwise a reset. Columns are either
 * the list given to setColumns or, when that list is empty, one per visible field, with m_columns
 * then holding only overrides matched by field name. DataGridBinder moves the data set when the
 * view's current row changes and moves the view back onto the data set's row, with m_syncing and
 * changingRows keeping either side from answering its own moves.
 */
#include "platform/data/gridmodel.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

namespace platform {

// ---------------------------------------------------------------- model

DataGridModel::DataGridModel(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet), m_source(dataSet)
{
    // The link watches the data set through m_source, which wraps it; every notification below
    // reaches the model through this link.
    m_link.setDataSource(&m_source);
    // Opening or closing the data set may change everything, so layout=true makes refresh reset
    // the model.
    connect(&m_link, &DataLink::activeChanged, this, [this] { refresh(true); });
    // Passing layout=false lets refresh pick an inserted row, a removed row or a repaint before
    // falling back to a reset.
    connect(&m_link, &DataLink::dataSetChanged, this, [this] { refresh(false); });
    connect(&m_link, &DataLink::editingChanged, this, [this] { refresh(false); });
    // A scroll moves only the cursor and no row count changes, so the binder only has to follow
    // the new current row.
    connect(&m_link, &DataLink::dataSetScrolled, this, [this] { emit currentRowChanged(currentRow()); });
    connect(&m_link, &DataLink::recordChanged, this, &DataGridModel::recordChanged);
    // m_rows is the count the view was last told; refresh compares the data set against it to
    // choose which signal to send.
    m_rows = m_dataSet ? m_dataSet->viewRowCount() : 0;
    m_insertRow = m_dataSet ? m_dataSet->viewInsertRow() : -1;
}

void DataGridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // An empty list switches to automatic columns; overrides added later by setColumnTitle or
    // setMarkColumn are then kept in m_columns.
    m_autoColumns = columns.isEmpty();
    m_rows = m_dataSet ? m_dataSet->viewRowCount() : 0;
    m_insertRow = m_dataSet ? m_dataSet->viewInsertRow() : -1;
    endResetModel();
    // The reset clears the view's current index, so the binder is told where the cursor is.
    emit currentRowChanged(currentRow());
}

QList<GridColumn> DataGridModel::columns() const
{
    // In automatic mode the list is rebuilt from the fields on every call, and data() and flags()
    // call this once per cell.
    if (!m_autoColumns || !m_dataSet)
        return m_columns;
    QList<GridColumn> list;
    for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
        const Field *f = m_dataSet->Fields(i);
        if (!f->Visible())
            continue;
        GridColumn c;
        c.fieldName = f->FieldName();
        // The whole override replaces the column (width, alignment, read-only too), matched
        // without regard to case, and a later match wins. Invisible fields are skipped even when
        // an override names them.
        for (const GridColumn &set : m_columns) // marks and titles given to automatic columns
            if (set.fieldName.compare(c.fieldName, Qt::CaseInsensitive) == 0)
                c = set;
        list << c;
    }
    return list;
}

void DataGridModel::setColumnTitle(int column, const QString &title)
{
    // The new title is stored as an override: the column as shown now is copied, any entry with
    // exactly that name is dropped, and the copy is appended last so it is the winning match in
    // columns() even against an entry differing only in case.
    if (m_autoColumns) {
        const QList<GridColumn> all = columns();
        if (column < 0 || column >= all.size())
            return;
        GridColumn c = all.at(column);
        c.title = title;
        m_columns.erase(std::remove_if(m_columns.begin(), m_columns.end(),
                                       [&c](const GridColumn &g) { return g.fieldName == c.fieldName; }),
                        m_columns.end());
        m_columns << c;
    } else {
        if (column < 0 || column >= m_columns.size())
            return;
        m_columns[column].title = title;
    }
    // In both modes the column number is the position as shown, so the same number names the
    // header section.
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// Every column with that name gets the mark; an empty checkedValue turns it back into a text
// column, because data() treats only a non-empty value as a mark.
void DataGridModel::setMarkColumn(const QString &fieldName, const QString &checkedValue)
{
    bool found = false;
    for (GridColumn &c : m_columns) {
        if (c.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
            c.checkedValue = checkedValue;
            found = true;
        }
    }
    // With explicit columns an unknown field name is ignored; in automatic mode it becomes an
    // override that applies once that field is visible.
    if (!found && m_autoColumns) {
        GridColumn c;
        c.fieldName = fieldName;
        c.checkedValue = checkedValue;
        m_columns << c;
    }
    // Display text and check state both change for the column, so the whole grid is repainted;
    // header titles are left alone.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int DataGridModel::columnOfField(const QString &fieldName) const
{
    // Returns -1 when the field is not shown, for example an invisible field in automatic mode.
    const QList<GridColumn> all = columns();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field *DataGridModel::fieldAt(int column) const
{
    const QList<GridColumn> all = columns();
    // nullptr for a column out of range, no data set, or a column whose field the data set cannot
    // find.
    if (!m_dataSet || column < 0 || column >= all.size())
        return nullptr;
    return m_dataSet->FindField(all.at(column).fieldName);
}

int DataGridModel::currentRow() const
{
    return m_dataSet ? m_dataSet->viewCurrentRow() : -1;
}

void DataGridModel::setCurrentRow(int row)
{
    // No move for an inactive data set, a negative row or the row already current, so clicking the
    // current row never posts a pending edit.
    if (!m_dataSet || !m_dataSet->Active() || row < 0 || row == currentRow())
        return;
    // The target is taken as a bookmark before CheckBrowseMode, which may post or cancel and so
    // change which record a row number names.
    const Bookmark target = m_dataSet->viewBookmark(row);
    if (m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert)
        m_dataSet->CheckBrowseMode();
    // Without a bookmark the row is used as a record number, which counts from 1: grid row 0
    // becomes RecNo 1.
    if (!target.isNull())
        m_dataSet->GotoBookmark(target);
    else if (row < m_dataSet->RecordCount())
        m_dataSet->setRecNo(row + 1);
}

void DataGridModel::notifyCellClicked(int row, int column)
{
    const QList<GridColumn> all = columns();
    // A column out of range reports an empty field name.
    emit cellClicked(row, column, column >= 0 && column < all.size() ? all.at(column).fieldName : QString());
}

void DataGridModel::refresh(bool layout)
{
    // The same number of rows: only the texts changed (no reset, so an open
    // editor and the view's scroll position stay). A record being appended
    // or inserted comes in as one row, and leaves as one when cancelled, so
    // that a list typed row by row is never laid out anew; anything else
    // starts anew.
    const int rows = m_dataSet ? m_dataSet->viewRowCount() : 0;
    const int insertRow = m_dataSet ? m_dataSet->viewInsertRow() : -1;
    // Append begun: for example m_rows 10 and no insert row, then the data set reports 11 rows
    // with insertRow 10, so row 10 alone is inserted.
    if (!layout && insertRow >= 0 && m_insertRow < 0 && rows == m_rows + 1) {
        // While set, the binder ignores the current-index moves the view makes on its own during
        // the insert.
        m_changingRows = true;
        beginInsertRows(QModelIndex(), insertRow, insertRow);
        m_rows = rows;
        m_insertRow = insertRow;
        endInsertRows();
        m_changingRows = false;
    } else if (!layout && insertRow < 0 && m_insertRow >= 0 && m_insertRow < m_rows && rows == m_rows - 1) {
        m_changingRows = true;
        beginRemoveRows(QModelIndex(), m_insertRow, m_insertRow);
        m_rows = rows;
        m_insertRow = -1;
        endRemoveRows();
        m_changingRows = false;
    } else if (!layout && insertRow < 0 && m_insertRow < 0 && rows == m_rows + 1 && currentRow() >= 0
               && currentRow() < rows) {
        // One record added while the controls were off: the current one.
        m_changingRows = true;
        beginInsertRows(QModelIndex(), currentRow(), currentRow());
        m_rows = rows;
        endInsertRows();
        m_changingRows = false;
    } else if (rows == m_rows && !layout) {
        m_insertRow = insertRow;
        if (rows > 0)
            emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    } else {
        // A reset drops any open editor and the scroll position; the binder reapplies widths and
        // follows the cursor after it.
        beginResetModel();
        m_rows = rows;
        m_insertRow = insertRow;
        endResetModel();
    }
    // Sent on every refresh, even when the cursor stayed, so the view always ends on the data
    // set's row.
    emit currentRowChanged(currentRow());
}

void DataGridModel::recordChanged()
{
    const int row = currentRow();
    // A row the view does not yet have is skipped, since dataChanged may only name existing rows.
    if (row >= 0 && row < m_rows)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    // The cached count, not the data set's, so the view's count always matches the last insert,
    // remove or reset it was told of.
    return parent.isValid() ? 0 : m_rows;
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    // Also checked against the data set's own count, which may fall below m_rows before refresh
    // has run.
    if (!index.isValid() || !m_dataSet || index.row() >= m_dataSet->viewRowCount())
        return QVariant();
    const QList<GridColumn> all = columns();
    if (index.column() >= all.size())
        return QVariant();
    const GridColumn &column = all.at(index.column());
    Field *field = m_dataSet->FindField(column.fieldName);
    const QVariant value = field ? m_dataSet->viewValue(index.row(), field->Index()) : QVariant();
    // The hook runs before the field check, so it also sees cells whose field is missing (field
    // nullptr) and may answer any role.
    if (m_hook) {
        const QVariant custom = m_hook(index.row(), index.column(), field, value, role);
        if (custom.isValid())
            return custom;
    }
    if (!field)
        return QVariant();
    // A mark column shows no text, only a check: with checkedValue "S", a value whose text is "S"
    // is Checked and "N" is Unchecked.
    const bool mark = !column.checkedValue.isEmpty();
    switch (role) {
    case Qt::DisplayRole:
        return mark ? QVariant() : QVariant(field->displayTextOf(value));
    case Qt::EditRole:
        // The editor gets the field's edit text, while the cell shows the display text with its
        // display formats.
        return field->textOf(value);
    case Qt::TextAlignmentRole: {
        // The column's alignment wins over the field's; vertical centring is always added.
        const Qt::Alignment h = column.alignment ? column.alignment : field->Alignment();
        return QVariant::fromValue(Qt::Alignment(h | Qt::AlignVCenter));
    }
    case Qt::CheckStateRole:
        if (mark)
            return field->asStringOf(value) == column.checkedValue ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QList<GridColumn> all = columns();
    if (section < 0 || section >= all.size())
        return QVariant();
    const GridColumn &column = all.at(section);
    if (role == Qt::DisplayRole) {
        if (!column.title.isEmpty())
            return column.title;
        const Field *field = m_dataSet ? m_dataSet->FindField(column.fieldName) : nullptr;
        // Title, else the field's display label, else the raw field name when the data set has no
        // such field.
        return field ? field->DisplayLabel() : column.fieldName;
    }
    return QVariant();
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QList<GridColumn> all = columns();
    if (index.column() >= all.size())
        return f;
    const GridColumn &column = all.at(index.column());
    const Field *field = fieldAt(index.column());
    // Editable only when the grid, the column and the field all allow it, the field exists, and
    // the column is not a mark column.
    if (!m_readOnly && !column.readOnly && column.checkedValue.isEmpty() && field && !field->ReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable) || !m_dataSet)
        return false;
    Field *field = fieldAt(index.column());
    // Records whether this call opened the edit, so that only an edit it began is posted or
    // cancelled here.
    bool startedEdit = false;
    try {
        // Inside the try because moving the cursor may post a pending edit and raise.
        setCurrentRow(index.row());
        if (m_dataSet->State() == dsBrowse) {
            m_dataSet->Edit();
            startedEdit = true;
        }
        // Text from an editor goes through setText so the field parses it as typed; any other type
        // is set as a value.
        if (value.metaType().id() == QMetaType::QString)
            field->setText(value.toString());
        else
            field->setValue(value);
        // A record already in edit or insert is left open for the user to post when leaving the
        // row.
        if (startedEdit)
            m_dataSet->Post();
        return true;
    } catch (const std::exception &e) {
        // Only an edit this call started is cancelled, so a record being inserted keeps what was
        // typed before.
        if (startedEdit && m_dataSet && m_dataSet->State() == dsEdit)
            m_dataSet->Cancel();
        DataSet::HandleException(e);
        return false;
    }
}

// ---------------------------------------------------------------- row numbers

RowNumberHeader::RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    // as QTableView sets up its own vertical header
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize RowNumberHeader::sizeHint() const
{
    // Measured again only when the last row's number takes another digit.
    const int rows = count();
    // For example 99 rows have 2 digits; the hundredth row makes 3 and the width is measured
    // again, then reused up to 999 rows.
    const int digits = int(QString::number(rows).size());
    if (digits == m_hintDigits && m_hint.isValid())
        return m_hint;
    QSize hint(0, 0);
    // The widest number is the first or last row's, so only those two sections are measured.
    if (rows > 0)
        hint = sectionSizeFromContents(0).expandedTo(sectionSizeFromContents(rows - 1));
    m_hint = hint;
    // With no rows the digit count is -1, which never matches, so the first row added is measured.
    m_hintDigits = rows > 0 ? digits : -1;
    return hint;
}

bool RowNumberHeader::event(QEvent *e)
{
    // Another font or style changes the width of every number, so the cached hint is dropped.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        m_hintDigits = -1;
    return QHeaderView::event(e);
}

// ---------------------------------------------------------------- column titles

ColumnTitleHeader::ColumnTitleHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // as QTableView sets up its own horizontal header
    setSectionsClickable(true);
    setHighlightSections(true);
}

void ColumnTitleHeader::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                    const QList<int> &roles)
{
    // Only changed columns the header has are checked; one column sized to its contents passes the
    // whole range on to QHeaderView, otherwise the change is ignored.
    for (int column = topLeft.column(); column <= bottomRight.column() && column < count(); ++column) {
        if (sectionResizeMode(column) == QHeaderView::ResizeToContents) {
            QHeaderView::dataChanged(topLeft, bottomRight, roles);
            return;
        }
    }
}

// ---------------------------------------------------------------- binder

DataGridBinder *DataGridBinder::bind(QTableView *view, DataGridModel *model)
{
    // The binder is a child of the view, so it is deleted with the view.
    return new DataGridBinder(view, model);
}

DataGridBinder::DataGridBinder(QTableView *view, DataGridModel *model) : QObject(view), m_view(view), m_model(model)
{
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The triggers are read only here; a later setReadOnly leaves them, but flags() then still
    // refuses editing.
    view->setEditTriggers(model->readOnly() ? QAbstractItemView::NoEditTriggers
                                            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                  | QAbstractItemView::AnyKeyPressed);
    // The selection model exists only once the model is set, so this connection must follow
    // setModel.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { viewRowChanged(current.row()); });
    connect(model, &DataGridModel::currentRowChanged, this, &DataGridBinder::followCursor);
    // A reset may bring other columns and clears the current index, so widths and the current row
    // are set again.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        followCursor();
    });
    // The view puts the data set's row back after a row came or went.
    connect(model, &QAbstractItemModel::rowsInserted, this, &DataGridBinder::followCursor);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DataGridBinder::followCursor);
    // Only reports the click; moving the cursor was already done through currentRowChanged.
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            m_model->notifyCellClicked(index.row(), index.column());
    });
    applyWidths();
    followCursor();
}

void DataGridBinder::applyWidths()
{
    const QList<GridColumn> all = m_model->columns();
    // Widths are counted in digit widths of the view's font.
    const int charWidth = m_view->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < all.size(); ++i) {
        int width = all.at(i).width;
        if (width < 0) {
            const Field *field = m_model->fieldAt(i);
            // A column with no field and no explicit width keeps whatever width the view gives it.
            if (!field)
                continue;
            const QString title = m_model->headerData(i, Qt::Horizontal).toString();
            // For example DisplayWidth 10, title "N. Titulo" (9 characters) and a 7-pixel '0':
            // max(10, 9) * 7 + 8 = 78 pixels.
            width = qMax(field->DisplayWidth(), int(title.size())) * charWidth + 8;
        }
        m_view->setColumnWidth(i, width);
    }
}

void DataGridBinder::viewRowChanged(int row)
{
    // While a row comes or goes the view moves its current index by itself:
    // that is no choice of the user.
    if (m_syncing || m_model->changingRows() || row < 0 || row == m_model->currentRow())
        return;
    // A failed post of the pending edit is reported here instead of reaching the view's signal.
    try {
        m_model->setCurrentRow(row);
    } catch (const std::exception &e) {
        DataSet::HandleException(e);
    }
    if (m_model->currentRow() != row)
        followCursor(); // refused: the view goes back to the data set's row
}

void DataGridBinder::followCursor()
{
    const int row = m_model->currentRow();
    const QModelIndex current = m_view->currentIndex();
    // Nothing to do when the data set has no row, its row is beyond what the model has shown, or
    // the view is already on it.
    if (row < 0 || row >= m_model->rowCount() || (current.isValid() && current.row() == row))
        return;
    // Set so the currentRowChanged this causes in the selection model is not taken as a user move
    // back into setCurrentRow.
    m_syncing = true;
    const int column = current.isValid() ? current.column() : 0;
    // The current column is kept, clamped to the columns present: column 5 with 3 columns becomes
    // column 2.
    const QModelIndex target = m_model->index(row, qMax(0, qMin(column, m_model->columnCount() - 1)));
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    // With row selection the whole row is selected, not just the cell.
    if (m_view->selectionBehavior() == QAbstractItemView::SelectRows)
        flags |= QItemSelectionModel::Rows;
    m_view->selectionModel()->setCurrentIndex(target, flags);
    m_view->scrollTo(target);
    m_syncing = false;
}

} // namespace platform
