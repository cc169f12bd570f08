#pragma once

// Data-aware lookup controls: the user picks one row of a lookup data set
// (the lookup source) by its key while seeing one or more display columns.
//
//   TExLookupControl   the common base: links, key/display values, locate,
//                      incremental search, clearing;
//   TExDBLookupCombo   an edit-like box with a drop-down list;
//   TExDBLookupList    a list box of the lookup rows;
//   TExPopupDataList   the list the combo drops down.
//
// Unbound use (the entry windows): only a lookup source.
//
//     auto *edtCedente = new TExDBLookupCombo(form);
//     edtCedente->SetLookupSource(DataSource1);  // over Q_Cedentes
//     edtCedente->SetLookupField("CODIGO");
//     edtCedente->SetLookupDisplay("NOME");
//     ...
//     QVariant key = edtCedente->GetKeyValue();   // null when nothing chosen
//     edtCedente->SetKeyValue(12);                // a key not in the set empties it
//     edtCedente->ResetField();                   // empty, without changed()
//     QString name = edtCedente->GetDisplayText();
//
// Whenever a key is set or chosen, the lookup data set is positioned on its
// row, so the window can read the other columns of the chosen row there.
//
// Bound use: also SetDataSource/SetDataField; the key is then the value of
// that field of the other data set, written through the data link.
//
// Timing: the incremental search restarts after 2000 ms without a search
// keystroke, measured against one last-keystroke time shared by every
// lookup control (SetTickSource lets tests drive the clock). The list's
// auto-scroll while dragging outside it runs on a timer whose tick is the
// public AutoScrollTick().

#include "platform/data/datasource.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QScrollBar;
class TLocateObject;

enum TLookupListStyle { lsFixed, lsDelimited };
enum TDropDownAlign { daLeft, daRight, daCenter };
enum TBorderStyle { bsNone, bsSingle };

class TExLookupControl;

// Watches the lookup source on behalf of a lookup control.
class TLookupSourceLink : public platform::DataLink {
    Q_OBJECT
public:
    explicit TLookupSourceLink(TExLookupControl *control);

protected:
    void onActiveChanged(bool active) override;
    void onDataSetChanged() override;
    void onDataSetScrolled() override;
    void onRecordChanged(platform::Field *field) override;

private:
    TExLookupControl *m_control;
};

// Watches the bound field's data set on behalf of a lookup control.
class TDataSourceLink : public platform::FieldDataLink {
    Q_OBJECT
public:
    explicit TDataSourceLink(TExLookupControl *control);

protected:
    void onActiveChanged(bool active) override;
    void onDataSetChanged() override;

private:
    TExLookupControl *m_control;
};

class TExLookupControl : public QWidget {
    Q_OBJECT
public:
    explicit TExLookupControl(QWidget *parent = nullptr);
    ~TExLookupControl() override;

    // ---- the key
    // Null when the value equals EmptyValue, else the key as text.
    QVariant GetKeyValue() const;
    // SetValue of the variant's text (null is the empty text).
    void SetKeyValue(const QVariant &key);
    // The key as text.
    QString Value() const { return m_value; }
    // Sets the key: when it differs, bound and modifiable, it is written to
    // the field (and comes back through the link); otherwise it is taken
    // directly and changed() fires.
    void SetValue(const QString &value);
    // Empties the key (EmptyValue) without firing changed().
    void ResetField();
    // The display field's text of the current key's row.
    QString DisplayValue() const { return m_displayValue; }
    // Clears the choice as the user does (Esc, the empty row): the field,
    // the key and the display; clicked() fires.
    virtual void ClearToEmpty();

    // ---- sources
    platform::DataSource *LookupSource() const;
    void SetLookupSource(platform::DataSource *source);
    QString LookupField() const { return m_lookupField; }
    void SetLookupField(const QString &name);
    QString LookupDisplay() const { return m_lookupDisplay; }
    void SetLookupDisplay(const QString &names); // ';'-separated
    int LookupDisplayIndex() const { return m_lookupDisplayIndex; }
    void SetLookupDisplayIndex(int index);
    platform::DataSource *DataSource() const { return m_dataLink->dataSource(); }
    void SetDataSource(platform::DataSource *source);
    QString DataField() const { return m_dataLink->FieldName(); }
    void SetDataField(const QString &name);
    bool ReadOnly() const { return m_dataLink->ReadOnly(); }
    void SetReadOnly(bool readOnly);

    // ---- presentation and behaviour
    QString DisplayEmpty() const { return m_displayEmpty; }
    void SetDisplayEmpty(const QString &text);
    QString EmptyValue() const { return m_emptyValue; }
    // A key equal to the old empty value moves to the new one.
    void SetEmptyValue(const QString &value);
    QColor EmptyItemColor() const { return m_emptyItemColor; }
    void SetEmptyItemColor(const QColor &color);
    bool IgnoreCase() const { return m_ignoreCase; }
    void SetIgnoreCase(bool on) { m_ignoreCase = on; }
    bool IndexSwitch() const { return m_indexSwitch; }
    void SetIndexSwitch(bool on) { m_indexSwitch = on; }
    // Row height; never below the font's text height.
    int ItemHeight() const;
    virtual void SetItemHeight(int height);
    QChar FieldsDelimiter() const { return m_fieldsDelimiter; }
    void SetFieldsDelimiter(QChar delimiter);
    TLookupListStyle ListStyle() const { return m_listStyle; }
    void SetListStyle(TLookupListStyle style);

    // ---- state read by windows and tests
    // The lookup source is open and the key and display fields were found.
    bool ListActive() const { return m_listActive; }
    platform::Field *KeyField() const { return m_keyField; }
    platform::Field *DisplayField() const { return m_displayField; }
    const QList<platform::Field *> &ListFields() const { return m_listFields; }
    platform::DataSet *LookupDataSet() const;
    QString SearchText() const { return m_searchText; }
    bool IsPopup() const { return m_popup; }
    // Not read-only, the list active, and the bound field (if any) writable.
    bool CanModify() const;

    // A picture for a row: isEmpty for the empty row, else row is the row's
    // index in the lookup set's view (DataSet::viewValue reads its fields;
    // the combo asks for its chosen row, the lookup set's current one).
    // textMargin is where the text starts after it (default: picture width
    // plus 2).
    std::function<void(TExLookupControl &, bool isEmpty, int row, QPixmap &picture, int &textMargin)> OnGetImage;

    // The millisecond clock of the incremental search (tests install their
    // own); null restores the system clock.
    static void SetTickSource(std::function<qint64()> source);
    static qint64 LastSearchKeyTime() { return s_lastSearchKeyTime; }

signals:
    void changed(); // the key changed through SetValue or a selection
    void clicked(); // a row was selected (key, mouse or clearing)

protected:
    friend class TLookupSourceLink;
    friend class TDataSourceLink;
    friend class TExDBLookupCombo;

    // Reactions the combo and list refine.
    virtual void KeyValueChanged() {}
    virtual void DisplayValueChanged() {}
    virtual void UpdateListFields();
    virtual void ListLinkDataChanged() {}
    virtual void DisplayEmptyChanging(const QString & /*newText*/) {}
    virtual void FieldsDelimiterChanged() { update(); }
    // Shows the empty choice (the combo's text becomes DisplayEmpty).
    virtual void ShowEmpty() {}
    // OnGetImage for a row.
    QPixmap GetPicture(bool isEmpty, int row, int &textMargin);

    // Finds a row: by the key field (exact) or the display field, with
    // IgnoreCase; when found by the display field the key follows. The
    // display value is refreshed in any case.
    bool Locate(platform::Field *field, const QString &text, bool exact);
    bool LocateKey();
    bool LocateDisplay();
    // The chosen key, as the user picks it: written to the field (bound) or
    // taken (unbound), then clicked() fires.
    virtual void SelectKeyValue(const QString &value);
    // The incremental search of a key press (a character, Backspace, Tab, Esc).
    void ProcessSearchKey(QChar key);
    void SetSearchText(const QString &text) { m_searchText = text; }
    void RefreshDisplayValue();
    bool ValueIsEmpty() const { return m_value == m_emptyValue; }
    // The key field's text of the lookup set's current row.
    QString CurrentKeyText() const;
    // A field's display text in a given view row of the lookup set.
    QString FieldTextAt(platform::Field *field, int row) const;
    // The rows' text column layout (lsFixed): each list field as wide as its
    // display width in "M"s plus 4 pixels, the last taking the rest.
    void PaintColumns(QPainter &painter, const QRect &rect, const QStringList &texts, bool emptyRow) const;
    void PaintDelimited(QPainter &painter, const QRect &rect, const QStringList &texts) const;
    QString JoinedTexts(const QStringList &texts) const;
    QStringList RowTexts(int row) const;

    void SetPopupFlag(bool on) { m_popup = on; }
    bool HasFocusFlag() const { return m_focused; }
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    static qint64 Tick();

    QString m_value;
    QString m_displayValue;
    bool m_listActive = false;
    platform::Field *m_keyField = nullptr;
    platform::Field *m_displayField = nullptr;

private:
    void checkNotCircular() const;
    void checkNotLookupDefined() const;
    void dataLinkActiveChanged();
    void dataLinkRecordChanged();

    std::unique_ptr<TDataSourceLink> m_dataLink;
    std::unique_ptr<TLookupSourceLink> m_lookupLink;
    QString m_lookupField;
    QString m_lookupDisplay;
    int m_lookupDisplayIndex = 0;
    platform::Field *m_dataField = nullptr;
    platform::Field *m_masterField = nullptr;
    QList<platform::Field *> m_listFields;
    QString m_displayEmpty;
    QString m_searchText;
    QString m_emptyValue;
    QColor m_emptyItemColor;
    bool m_popup = false;
    bool m_focused = false;
    std::unique_ptr<TLocateObject> m_locate;
    bool m_indexSwitch = true;
    bool m_ignoreCase = true;
    int m_itemHeight = 0;
    QChar m_fieldsDelimiter = QLatin1Char(',');
    TLookupListStyle m_listStyle = lsFixed;

    static qint64 s_lastSearchKeyTime;
    static std::function<qint64()> s_tickSource;
};

class TExDBLookupList : public TExLookupControl {
    Q_OBJECT
public:
    explicit TExDBLookupList(QWidget *parent = nullptr);

    // Rows shown, the empty row included; the height follows.
    int RowCount() const { return m_rowCount; }
    void SetRowCount(int rows);
    void SetItemHeight(int height) override;
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    int BorderWidth() const; // one side

    // Data rows shown (the lookup rows in view, at most RowCount less the
    // empty row) and the view index of the first of them.
    int ShownCount() const;
    int TopRow() const { return m_topRow; }
    // Index among the shown rows of the lookup set's current row (-1: none).
    int RecordIndex() const;
    // The value of the vertical scroll bar: 0 at the start, 4 at the end,
    // 2 between; -1 when it is not shown.
    int ScrollPosition() const;
    QScrollBar *ScrollBar() const { return m_scrollBar; }

    // The auto-scroll while dragging above or below the list.
    bool AutoScrolling() const { return m_timer.isActive(); }
    int AutoScrollInterval() const { return m_timer.interval(); }
    void AutoScrollTick();

    QSize sizeHint() const override;

    // The mouse-up routine; the combo installs its own on its drop-down.
    std::function<void(TExDBLookupList &, QMouseEvent *)> OnMouseUp;

signals:
    void doubleClicked();

protected:
    friend class TExDBLookupCombo;
    void KeyValueChanged() override;
    void DisplayValueChanged() override;
    void UpdateListFields() override;
    void ListLinkDataChanged() override;
    void SelectKeyValue(const QString &value) override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

public:
    // What the mouse does, callable by the combo that hands a drag over.
    void ListMousePress(const QPoint &pos, bool doubleClick = false);
    void ListMouseMove(const QPoint &pos, Qt::MouseButtons buttons);
    void ListMouseRelease();
    void StopTracking();
    bool Tracking() const { return m_tracking; }
    // Keys of the list (navigation and search); true when used.
    bool ListKey(QKeyEvent *event);

private:
    bool hasEmptyRow() const { return !DisplayEmpty().isEmpty(); }
    int dataRowsCapacity() const;
    QRect clientArea() const;
    void adjustTop();
    void updateScrollBar();
    void moveAndSelect(int delta, bool toFirst, bool toLast);
    void selectRowAt(int y);
    void scrollAction(int action);
    void stopTimer();

    QScrollBar *m_scrollBar;
    QTimer m_timer;
    int m_rowCount = 7;
    int m_topRow = 0;
    bool m_tracking = false;
    bool m_inResize = false;
    int m_scrollDelta = 0;
    TBorderStyle m_borderStyle = bsSingle;
};

// The list a combo drops down: a pop-up window with a thin border that never
// takes the focus (the combo keeps it and hands it the keys).
class TExPopupDataList : public TExDBLookupList {
    Q_OBJECT
public:
    explicit TExPopupDataList(QWidget *combo);
};

// Where a drop-down list of the given size opens for a combo whose screen
// rectangle is `combo` on a screen area `screen`: below, or above when it
// would pass the bottom; shifted by the alignment; kept inside horizontally.
QPoint LookupListPosition(const QRect &combo, const QSize &list, const QRect &screen, TDropDownAlign align);

class TExDBLookupCombo : public TExLookupControl {
    Q_OBJECT
public:
    explicit TExDBLookupCombo(QWidget *parent = nullptr);
    ~TExDBLookupCombo() override;

    // The text shown (the display text of the chosen row, or DisplayEmpty).
    QString GetDisplayText() const { return m_text; }
    TExPopupDataList *DataList() const { return m_dataList; }
    bool ListVisible() const { return m_listVisible; }
    int ButtonWidth() const;

    int DropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(int rows) { m_dropDownCount = rows; }
    int DropDownWidth() const { return m_dropDownWidth; }
    void SetDropDownWidth(int width) { m_dropDownWidth = width; }
    TDropDownAlign DropDownAlign() const { return m_dropDownAlign; }
    void SetDropDownAlign(TDropDownAlign align) { m_dropDownAlign = align; }
    bool EscapeClear() const { return m_escapeClear; }
    void SetEscapeClear(bool on) { m_escapeClear = on; }
    bool DisplayAllFields() const { return m_displayAllFields; }
    void SetDisplayAllFields(bool on);

    // Opens the list (when closed and the combo can be modified).
    virtual void DropDown();
    // Closes the list; accept takes the list's row.
    void CloseUp(bool accept);
    void ClearToEmpty() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What the combo paints in its text area now (the list's search text or
    // row while the list is open).
    QString PaintedText() const;

signals:
    void dropDown();
    void closeUp();

protected:
    void KeyValueChanged() override;
    void DisplayValueChanged() override;
    void UpdateListFields() override;
    void DisplayEmptyChanging(const QString &newText) override;
    void FieldsDelimiterChanged() override;
    void ShowEmpty() override;
    void SelectKeyValue(const QString &value) override;

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setText(const QString &text);
    QString buildDisplayText();
    void listMouseUp(TExDBLookupList &list, QMouseEvent *event);
    QRect buttonRect() const;
    QRect textRect() const;
    void stopTracking();
    void setWatching(bool on);

    TExPopupDataList *m_dataList;
    QString m_text;
    QStringList m_columnTexts;
    int m_dropDownCount = 8;
    int m_dropDownWidth = 0;
    TDropDownAlign m_dropDownAlign = daLeft;
    bool m_escapeClear = true;
    bool m_displayAllFields = false;
    bool m_listVisible = false;
    bool m_tracking = false;
    bool m_buttonPressed = false;
    bool m_listTracking = false;
    bool m_watching = false;
    bool m_losingFocus = false;
};
