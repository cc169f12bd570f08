#pragma once

// A table model over any DataSet, for the windows' grids. Cells show each
// field's display text (display formats, date formats, edit masks); the
// record being inserted shows as a row of its own. DataGridBinder ties a
// QTableView to the model so that the view's current row and the data
// set's cursor follow each other, column widths are applied, and clicks are
// reported as cellClicked.
//
//     auto *model = new DataGridModel(cds, this);
//     model->setColumns({{"BAIXA", "Baixa", 35}, {"NUM_TITULO", "N. Titulo", 70}});
//     model->setMarkColumn("BAIXA", "S");           // a check for "S"
//     DataGridBinder::bind(DBGrid1, model);
//     connect(model, &DataGridModel::cellClicked, ...);

#include "platform/data/datasource.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>

class QTableView;

namespace platform {

struct GridColumn {
    QString fieldName;
    QString title = {};     // empty: the field's display label
    int width = -1;         // pixels; -1: from the field's display width
    Qt::Alignment alignment = {}; // empty: the field's alignment
    bool readOnly = false;
    // A mark column shows a check instead of text: checked when the field's
    // text equals checkedValue ("S").
    QString checkedValue = {};
};

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataGridModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_dataSet; }
    // Empty: one column per visible field, in field order.
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const;
    void setColumnTitle(int column, const QString &title);
    void setMarkColumn(const QString &fieldName, const QString &checkedValue);
    int columnOfField(const QString &fieldName) const;
    Field *fieldAt(int column) const;
    // The whole grid read-only (no cell can be edited).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }

    // Custom cell data (drawing a mark, colours): return an invalid QVariant
    // to keep the default for that role.
    using CellHook = std::function<QVariant(int row, int column, Field *field, const QVariant &value, int role)>;
    void setCellHook(CellHook hook) { m_hook = std::move(hook); }

    // The data set's current row as the grid shows it (-1: none).
    int currentRow() const;
    // Moves the data set's cursor to a row of the grid (posting a pending
    // edit first, as leaving a row does). May raise.
    void setCurrentRow(int row);
    // True while a row is being inserted or removed (the view's own moves
    // of its current index are then not the user's).
    bool changingRows() const { return m_changingRows; }
    // Reported by the binder after a click moved the cursor.
    void notifyCellClicked(int row, int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Writes through Edit / Post (in browse mode) or into the record being
    // edited or inserted. A refused value goes to DataSet::HandleException.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);
    void cellClicked(int row, int column, const QString &fieldName);

private:
    void refresh(bool layout);
    void recordChanged();
    QPointer<DataSet> m_dataSet;
    DataSource m_source;
    DataLink m_link;
    QList<GridColumn> m_columns;
    bool m_autoColumns = true;
    bool m_readOnly = false;
    int m_rows = 0;
    int m_insertRow = -1; // the record being inserted, as the view has it
    bool m_changingRows = false;
    CellHook m_hook;
};

// The vertical header of a grid that numbers its rows. It is as wide as its
// widest number (the last row's), measured again only when that number
// takes another digit: Qt's own header measures up to 200 rows again after
// every row added, which a list typed row by row pays on each row.
//
//     grid->setVerticalHeader(new RowNumberHeader(grid));
class RowNumberHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit RowNumberHeader(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;

private:
    mutable QSize m_hint;
    mutable int m_hintDigits = -1;
};

// The column titles of a grid. A plain header measures its titles again
// after any cell of the model changed, though cells never change them:
// this one measures them again only when the titles, the columns, the font
// or the style change, or for a column sized to its cells.
//     grid->setHorizontalHeader(new ColumnTitleHeader(grid));
class ColumnTitleHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ColumnTitleHeader(QWidget *parent = nullptr);

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
};

class DataGridBinder : public QObject {
    Q_OBJECT
public:
    // Sets the model on the view and keeps both in step; owned by the view.
    static DataGridBinder *bind(QTableView *view, DataGridModel *model);
    // Applies the columns' widths (done after every reset of the model).
    void applyWidths();

private:
    DataGridBinder(QTableView *view, DataGridModel *model);
    void viewRowChanged(int row);
    void followCursor();
    QTableView *m_view;
    DataGridModel *m_model;
    bool m_syncing = false;
};

} // namespace platform
