/*
 * Data-aware lookup controls: TExLookupControl holds a key (m_value) naming a record of the lookup
 * data set and, with a data source bound, writes it to that source's field and reads it back
 * through the data link. Both links report to the control, and key changes end in KeyValueChanged,
 * which TExDBLookupList and TExDBLookupCombo override to locate the key's row and refresh what
 * they show. The list paints rows of the lookup view from m_topRow, with an optional empty row
 * first, and scrolls by moving the data set's current record. The combo copies its settings into a
 * TExPopupDataList on each drop-down and takes the list's key when it closes accepted.
 */
#include "controls/ex_db_lookup.h"

#include "controls/ex_memory_data.h"
#include "platform/text/error.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QWheelEvent>

using platform::DataSet;
using platform::Field;

namespace {

// Raised by SetLookupSource, SetDataSource and checkNotCircular when the bound source and the
// lookup source share a data set.
const char *const kCircular = "Circular datalinks are not allowed";

// Milliseconds after which the incremental search of a list starts again.
constexpr qint64 kSearchRestartMs = 2000;
// Characters the incremental search collects at most.
constexpr int kMaxSearchLength = 32;

// A key counts as typed text when its first character is printable and neither Ctrl nor Alt is
// held; Shift is allowed, so capitals reach the search.
bool isTextKey(const QKeyEvent *event)
{
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).unicode() >= 32
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

// ================================================================ links

TLookupSourceLink::TLookupSourceLink(TExLookupControl *control) : m_control(control) {}

void TLookupSourceLink::onActiveChanged(bool active)
{
    // The base link updates its own state first, so the control sees the new active flag; an
    // activation change rebuilds the list fields, while data, scroll and record changes below only
    // lay the rows out again.
    DataLink::onActiveChanged(active);
    m_control->UpdateListFields();
}

void TLookupSourceLink::onDataSetChanged()
{
    DataLink::onDataSetChanged();
    m_control->ListLinkDataChanged();
}

void TLookupSourceLink::onDataSetScrolled()
{
    DataLink::onDataSetScrolled();
    m_control->ListLinkDataChanged();
}

void TLookupSourceLink::onRecordChanged(Field *field)
{
    DataLink::onRecordChanged(field);
    m_control->ListLinkDataChanged();
}

TDataSourceLink::TDataSourceLink(TExLookupControl *control) : m_control(control) {}

void TDataSourceLink::onActiveChanged(bool active)
{
    // The bound field is found again before the value is re-read.
    m_control->dataLinkActiveChanged();
    FieldDataLink::onActiveChanged(active);
}

void TDataSourceLink::onDataSetChanged()
{
    // A data set swapped under the source needs the same order: the field is found first, then the
    // base link re-reads.
    m_control->dataLinkActiveChanged();
    FieldDataLink::onDataSetChanged();
}

// ================================================================ TExLookupControl

qint64 TExLookupControl::s_lastSearchKeyTime = 0;
// The tick source and s_lastSearchKeyTime are static, so all lookup controls share one clock and
// one time of the last search key: a key typed in another control less than two seconds before
// counts as no pause.
std::function<qint64()> TExLookupControl::s_tickSource;

void TExLookupControl::SetTickSource(std::function<qint64()> source)
{
    s_tickSource = std::move(source);
}

qint64 TExLookupControl::Tick()
{
    // A set source, as in tests, wins; otherwise one process-wide timer starts on the first call,
    // so ticks are milliseconds since then.
    if (s_tickSource)
        return s_tickSource();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The locate helper starts without a data set; UpdateListFields hands it the lookup set.
TExLookupControl::TExLookupControl(QWidget *parent)
    : QWidget(parent)
    , m_dataLink(std::make_unique<TDataSourceLink>(this))
    , m_lookupLink(std::make_unique<TLookupSourceLink>(this))
    , m_locate(CreateLocate(nullptr))
{
    setFocusPolicy(Qt::StrongFocus);
    // Takes the letters composed with dead keys ("~" then "a"), which the
    // input method delivers; they reach the search as typed keys
    // (platform/ui/composed_text.h).
    setAttribute(Qt::WA_InputMethodEnabled, true);
    m_emptyItemColor = palette().color(QPalette::Base);
    // A field change reported by the data link re-reads the key from the field, which is how keys
    // written in SetValue and SelectKeyValue come back into m_value.
    connect(m_dataLink.get(), &platform::FieldDataLink::fieldChanged, this, [this] { dataLinkRecordChanged(); });
}

TExLookupControl::~TExLookupControl()
{
    // The links go first so that no notification reaches a half-destroyed
    // control.
    m_lookupLink.reset();
    m_dataLink.reset();
}

// ---------------------------------------------------------------- key

QVariant TExLookupControl::GetKeyValue() const
{
    // An empty key reads as an invalid QVariant, any other key as its string.
    if (ValueIsEmpty())
        return QVariant();
    return QVariant(m_value);
}

void TExLookupControl::SetKeyValue(const QVariant &key)
{
    // Invalid and null variants become the empty string, not EmptyValue.
    SetValue(key.isValid() && !key.isNull() ? key.toString() : QString());
}

void TExLookupControl::SetValue(const QString &value)
{
    if (value == m_value)
        return;
    // With a writable bound field the key is written there and m_value is left to the fieldChanged
    // round trip; changed is emitted only if that round trip changed it.
    if (DataSource() && CanModify() && m_dataLink->Edit()) {
        // The field takes the key and the link brings it back.
        const QString before = m_value;
        if (value.isEmpty())
            m_masterField->Clear();
        else
            m_masterField->setAsString(value);
        if (m_value != before)
            emit changed();
        return;
    }
    // Otherwise the control holds the key itself; KeyValueChanged lets the subclass locate and
    // show it before changed goes out.
    m_value = value;
    KeyValueChanged();
    emit changed();
}

void TExLookupControl::ResetField()
{
    // Back to EmptyValue without touching the bound field and without emitting changed.
    if (m_value == m_emptyValue)
        return;
    m_value = m_emptyValue;
    KeyValueChanged();
}

void TExLookupControl::ClearToEmpty()
{
    // A bound control that cannot modify ignores the clear entirely.
    if (DataSource() && !CanModify())
        return;
    if (DataSource() && m_masterField && m_dataLink->Edit()) {
        // An empty EmptyValue clears the field instead of writing an empty string into it.
        if (m_emptyValue.isEmpty())
            m_masterField->Clear();
        else
            m_masterField->setAsString(m_emptyValue);
    }
    // m_value is set directly with no KeyValueChanged; ShowEmpty lets the subclass show
    // DisplayEmpty, and clicked, not changed, is emitted.
    m_value = m_emptyValue;
    m_displayValue.clear();
    ShowEmpty();
    update();
    emit clicked();
}

// ---------------------------------------------------------------- sources

platform::DataSource *TExLookupControl::LookupSource() const
{
    return m_lookupLink->dataSource();
}

DataSet *TExLookupControl::LookupDataSet() const
{
    return m_lookupLink->dataSet();
}

static bool sameData(platform::DataSource *a, platform::DataSource *b)
{
    // Null sources never count as the same; two distinct sources over one data set do.
    if (!a || !b)
        return false;
    return a == b || (a->dataSet() && a->dataSet() == b->dataSet());
}

static bool activeSource(platform::DataSource *source)
{
    // Only open, enabled sources are checked here, so a pairing made while one is closed is
    // checked again by checkNotCircular when the links report activation.
    return source && source->Enabled() && source->dataSet() && source->dataSet()->Active();
}

void TExLookupControl::checkNotCircular() const
{
    // Both links must be active; this runs from dataLinkActiveChanged and UpdateListFields, so the
    // error can come out of a link notification.
    if (m_lookupLink->Active() && m_dataLink->Active() && sameData(DataSource(), LookupSource()))
        throw platform::Error(kCircular);
}

void TExLookupControl::SetLookupSource(platform::DataSource *source)
{
    // The check comes before any change, so a refused source leaves the old one in place.
    if (activeSource(source) && activeSource(DataSource()) && sameData(source, DataSource()))
        throw platform::Error(kCircular);
    if (source == LookupSource())
        return;
    const bool wasActive = m_lookupLink->Active();
    m_lookupLink->setDataSource(source);
    // An activation change already rebuilt the fields; a switch between two
    // open sources did not.
    if (wasActive == m_lookupLink->Active())
        UpdateListFields();
}

void TExLookupControl::SetLookupField(const QString &name)
{
    if (name == m_lookupField)
        return;
    m_lookupField = name;
    // Each of the three list settings rebuilds the fields at once, so the order they are set in
    // does not matter.
    UpdateListFields();
}

void TExLookupControl::SetLookupDisplay(const QString &names)
{
    if (names == m_lookupDisplay)
        return;
    m_lookupDisplay = names;
    UpdateListFields();
}

void TExLookupControl::SetLookupDisplayIndex(int index)
{
    if (index == m_lookupDisplayIndex)
        return;
    m_lookupDisplayIndex = index;
    UpdateListFields();
}

void TExLookupControl::SetDataSource(platform::DataSource *source)
{
    if (activeSource(source) && activeSource(LookupSource()) && sameData(source, LookupSource()))
        throw platform::Error(kCircular);
    m_dataLink->setDataSource(source);
    // Without a source the field pointers are dropped here and the control repaints.
    if (!source) {
        m_dataField = m_masterField = nullptr;
        update();
    }
}

void TExLookupControl::SetDataField(const QString &name)
{
    if (name == m_dataLink->FieldName())
        return;
    // The field is found and its value read at once, without waiting for a link notification.
    m_dataLink->setFieldName(name);
    dataLinkActiveChanged();
    dataLinkRecordChanged();
}

void TExLookupControl::SetReadOnly(bool readOnly)
{
    m_dataLink->setReadOnly(readOnly);
}

void TExLookupControl::dataLinkActiveChanged()
{
    checkNotCircular();
    // May throw the circular error first. The pointers follow the link's field while it is active
    // and are null otherwise; m_masterField is the one SetValue, SelectKeyValue and ClearToEmpty
    // write.
    m_dataField = m_dataLink->Active() ? m_dataLink->field() : nullptr;
    m_masterField = m_dataField;
}

void TExLookupControl::dataLinkRecordChanged()
{
    // An unbound control keeps its own key.
    if (!DataSource())
        return;
    // An inactive link or a missing field reads as EmptyValue; KeyValueChanged runs even when the
    // value is unchanged, so the display is located again every time.
    const QString value = m_masterField && m_dataLink->Active() ? m_masterField->AsString() : m_emptyValue;
    m_value = value;
    KeyValueChanged();
}

bool TExLookupControl::CanModify() const
{
    // m_listActive is set only by UpdateListFields with an active lookup link and a lookup field
    // name, so nothing can be chosen before the list is configured.
    if (!m_listActive || ReadOnly())
        return false;
    // Unbound controls need nothing more.
    if (!DataSource())
        return true;
    return m_masterField && m_dataLink->Active() && !m_masterField->ReadOnly();
}

// ---------------------------------------------------------------- presentation

void TExLookupControl::SetDisplayEmpty(const QString &text)
{
    if (text == m_displayEmpty)
        return;
    // The hook runs while m_displayEmpty still holds the old text, so a subclass can tell whether
    // it is showing that text.
    DisplayEmptyChanging(text);
    m_displayEmpty = text;
    update();
}

void TExLookupControl::SetEmptyValue(const QString &value)
{
    if (value == m_emptyValue)
        return;
    // A control holding the old empty value moves to the new one and so stays empty; nothing is
    // located, written or emitted.
    if (m_value == m_emptyValue)
        m_value = value;
    m_emptyValue = value;
}

void TExLookupControl::SetEmptyItemColor(const QColor &color)
{
    m_emptyItemColor = color;
    update();
}

int TExLookupControl::ItemHeight() const
{
    // m_itemHeight acts as a minimum: any value below the font's line height, zero included,
    // yields the font height.
    return std::max(m_itemHeight, fontMetrics().height());
}

void TExLookupControl::SetItemHeight(int height)
{
    m_itemHeight = height;
    update();
}

void TExLookupControl::SetFieldsDelimiter(QChar delimiter)
{
    if (delimiter == m_fieldsDelimiter)
        return;
    m_fieldsDelimiter = delimiter;
    // Only the delimited style shows the delimiter, so only it needs a repaint;
    // FieldsDelimiterChanged lets the combo rebuild its joined text.
    if (m_listStyle == lsDelimited)
        update();
    FieldsDelimiterChanged();
}

void TExLookupControl::SetListStyle(TLookupListStyle style)
{
    m_listStyle = style;
    update();
}

QPixmap TExLookupControl::GetPicture(bool isEmpty, int row, int &textMargin)
{
    QPixmap picture;
    textMargin = 0;
    if (OnGetImage) {
        OnGetImage(*this, isEmpty, row, picture, textMargin);
        // The handler may leave the margin unset; a picture then gets its width plus two pixels,
        // so a 16-pixel image puts the text at 18. Without a handler there is no picture and no
        // margin.
        if (!picture.isNull() && textMargin <= 0)
            textMargin = picture.width() + 2;
    }
    return picture;
}

// ---------------------------------------------------------------- fields and locate

void TExLookupControl::UpdateListFields()
{
    // Everything is reset first, so an inactive link or an empty lookup field name leaves the list
    // inactive with no fields.
    m_listActive = false;
    m_keyField = nullptr;
    m_displayField = nullptr;
    m_listFields.clear();
    DataSet *ds = LookupDataSet();
    if (m_lookupLink->Active() && !m_lookupField.isEmpty()) {
        checkNotCircular();
        m_keyField = ds->FieldByName(m_lookupField);
        // Names are split on ';' and trimmed, blank ones skipped; with none, the key field alone
        // is shown. For "Name; Code" and index 1 the columns are Name and Code and the display
        // field is Code; an index outside the list picks the first.
        const QStringList names = m_lookupDisplay.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QList<Field *> fields;
        for (const QString &name : names)
            if (!name.trimmed().isEmpty())
                fields << ds->FieldByName(name.trimmed());
        if (fields.isEmpty())
            fields << m_keyField;
        m_listFields = fields;
        m_displayField = m_lookupDisplayIndex >= 0 && m_lookupDisplayIndex < m_listFields.size()
                             ? m_listFields.at(m_lookupDisplayIndex)
                             : m_listFields.first();
        m_listActive = true;
    }
    // The locate helper follows the lookup data set even when the list stays inactive.
    m_locate->setDataSet(ds);
}

QString TExLookupControl::CurrentKeyText() const
{
    DataSet *ds = LookupDataSet();
    // No key field, a closed set or an empty set yields the empty string.
    if (!m_keyField || !ds || !ds->Active() || ds->IsEmpty())
        return QString();
    return m_keyField->AsString();
}

QString TExLookupControl::FieldTextAt(Field *field, int row) const
{
    DataSet *ds = LookupDataSet();
    if (!field || !ds)
        return QString();
    // The value comes straight from the view row, so painting does not move the current record.
    return field->displayTextOf(ds->viewValue(row, field->Index()));
}

QStringList TExLookupControl::RowTexts(int row) const
{
    QStringList texts;
    for (Field *field : m_listFields)
        texts << FieldTextAt(field, row);
    return texts;
}

void TExLookupControl::RefreshDisplayValue()
{
    DataSet *ds = LookupDataSet();
    // The text is taken from the current record, so it matches the key only after a locate has put
    // the record there.
    if (!ValueIsEmpty() && m_displayField && ds && ds->Active() && !ds->IsEmpty())
        m_displayValue = m_displayField->DisplayText();
    else
        m_displayValue.clear();
}

bool TExLookupControl::Locate(Field *field, const QString &text, bool exact)
{
    m_locate->setIndexSwitch(m_indexSwitch);
    bool found = false;
    // The empty value is never searched for; exact is false only for the incremental search, and
    // m_ignoreCase decides whether case counts.
    if (text != m_emptyValue && field && m_locate->DataSet()) {
        found = m_locate->Locate(field->FieldName(), text, exact, !m_ignoreCase);
        // A row found by its display text supplies the key directly, without KeyValueChanged or a
        // field write.
        if (found && field == m_displayField)
            m_value = CurrentKeyText();
    }
    // The display text is refreshed from whatever record is current, found or not.
    RefreshDisplayValue();
    return found;
}

bool TExLookupControl::LocateKey()
{
    // An empty key has no row to find; only the display text is cleared.
    if (ValueIsEmpty()) {
        RefreshDisplayValue();
        return false;
    }
    return Locate(m_keyField, m_value, true);
}

bool TExLookupControl::LocateDisplay()
{
    return Locate(m_displayField, m_displayValue, true);
}

void TExLookupControl::SelectKeyValue(const QString &value)
{
    // Bound: the key is written only when the control may modify and editing starts, and the
    // link's fieldChanged then sets m_value; otherwise nothing is written. Unbound: the key is set
    // here.
    if (DataSource()) {
        if (CanModify() && m_dataLink->Edit()) {
            if (value.isEmpty())
                m_masterField->Clear();
            else
                m_masterField->setAsString(value);
        }
    } else {
        m_value = value;
        KeyValueChanged();
    }
    // Display text, repaint and clicked follow in every case; changed is left to the combo's
    // override.
    RefreshDisplayValue();
    update();
    emit clicked();
}

void TExLookupControl::ProcessSearchKey(QChar key)
{
    if (!m_displayField)
        return;
    const char16_t code = key.unicode();
    // Tab and Esc end the search; other control characters are ignored, except backspace (8).
    if (code == u'\t' || code == 27) {
        m_searchText.clear();
        return;
    }
    if (code != 8 && code < 32)
        return;
    // Searching also selects a row, so it needs the right to modify.
    if (!CanModify())
        return;
    const qint64 now = Tick();
    // A pause starts the search again; the drop-down list of a combo keeps
    // its letters until it closes.
    if (!m_popup && now - s_lastSearchKeyTime > kSearchRestartMs)
        m_searchText.clear();
    s_lastSearchKeyTime = now;
    QString candidate;
    // Backspace drops the last letter; a new letter is appended while there are fewer than 32.
    if (code == 8)
        candidate = m_searchText.left(std::max(0, int(m_searchText.size()) - 1));
    else if (m_searchText.size() < kMaxSearchLength)
        candidate = m_searchText + key;
    DataSet *ds = LookupDataSet();
    if (!candidate.isEmpty()) {
        // If a row is found for "ab" and its display text is "Abacus", its key is selected and the
        // search text becomes "Ab", as many letters of the row as were typed. With no row found
        // the search text stays as it was, dropping the letter.
        if (Locate(m_displayField, candidate, false)) {
            SelectKeyValue(CurrentKeyText());
            m_searchText = m_displayField->DisplayText().left(candidate.size());
        }
    } else if (ds && ds->Active() && !ds->IsEmpty()) {
        // An emptied search, as after backspace on its one letter, goes back to the first row and
        // selects it.
        ds->First();
        SelectKeyValue(CurrentKeyText());
        m_searchText.clear();
    }
}

// ---------------------------------------------------------------- row painting

QString TExLookupControl::JoinedTexts(const QStringList &texts) const
{
    // The delimiter is followed by a space: with ';' the texts "Acme" and "42" give "Acme; 42".
    return texts.join(QString(m_fieldsDelimiter) + QLatin1Char(' '));
}

void TExLookupControl::PaintColumns(QPainter &painter, const QRect &rect, const QStringList &texts, bool emptyRow) const
{
    const int m = painter.fontMetrics().horizontalAdvance(QLatin1Char('M'));
    const QColor listColor = palette().color(QPalette::Base);
    // Column lines use the button colour, or the dark colour when the list background already has
    // the button colour, so they stay visible.
    const QColor lineColor = listColor == palette().color(QPalette::Button) ? palette().color(QPalette::Dark)
                                                                              : palette().color(QPalette::Button);
    int x = rect.left();
    const int count = int(m_listFields.size());
    for (int i = 0; i < count; ++i) {
        Field *field = m_listFields.at(i);
        const bool last = i == count - 1;
        // A column is DisplayWidth letters M wide plus four pixels: 10 characters at 8 pixels give
        // 84; the last column takes whatever remains.
        int width = field->DisplayWidth() * m + 4;
        if (last)
            width = rect.right() - x + 1;
        const QRect column(x, rect.top(), width, rect.height());
        // The empty row shows DisplayEmpty in the first column only.
        const QString text = emptyRow ? (i == 0 ? m_displayEmpty : QString()) : texts.value(i);
        const Qt::Alignment align = field->Alignment();
        QRect textRect = column.adjusted(2, 0, 0, 0);
        Qt::Alignment flags = Qt::AlignLeft;
        // Left text is inset 2 pixels, right text 3 pixels from the column's end; centred text
        // uses the whole column.
        if (align & Qt::AlignRight) {
            textRect = column.adjusted(0, 0, -3, 0);
            flags = Qt::AlignRight;
        } else if (align & Qt::AlignHCenter) {
            textRect = column;
            flags = Qt::AlignHCenter;
        }
        painter.save();
        // Clipping keeps long text inside its own column.
        painter.setClipRect(column.intersected(rect));
        painter.drawText(textRect, int(flags | Qt::AlignVCenter) | Qt::TextSingleLine, text);
        painter.restore();
        if (!last) {
            painter.save();
            painter.setPen(lineColor);
            painter.drawLine(column.right(), rect.top(), column.right(), rect.bottom());
            painter.restore();
        }
        x += width;
        // Columns that would start past the right edge are not drawn.
        if (x > rect.right())
            break;
    }
}

void TExLookupControl::PaintDelimited(QPainter &painter, const QRect &rect, const QStringList &texts) const
{
    // The joined texts go on one line, inset two pixels.
    painter.drawText(rect.adjusted(2, 0, 0, 0), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                     JoinedTexts(texts));
}

void TExLookupControl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_focused = true;
    update();
}

void TExLookupControl::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_focused = false;
    update();
}

// ================================================================ TExDBLookupList

TExDBLookupList::TExDBLookupList(QWidget *parent) : TExLookupControl(parent), m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    // The bar shows no row count: updateScrollBar uses it as a five-position indicator, it stays
    // hidden until the rows overflow, and it takes no focus so the list keeps it.
    m_scrollBar->setRange(0, 0);
    m_scrollBar->setPageStep(1);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->hide();
    // Bar actions move the data set's current record through scrollAction.
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, [this](int action) { scrollAction(action); });
    // The repeating timer drives the auto-scroll while a drag is outside the rows.
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, [this] { AutoScrollTick(); });
    setAutoFillBackground(false);
    resize(121, height());
    // Gives the list seven rows and the height they need.
    SetRowCount(7);
}

QSize TExDBLookupList::sizeHint() const
{
    // Whole rows plus the border on both sides.
    return QSize(121, m_rowCount * ItemHeight() + 2 * BorderWidth());
}

int TExDBLookupList::BorderWidth() const
{
    // A popup draws a one-pixel rectangle, bsSingle a two-pixel sunken frame, other styles none.
    if (IsPopup())
        return 1;
    return m_borderStyle == bsSingle ? 2 : 0;
}

void TExDBLookupList::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    // The border width changes the height the rows need.
    SetRowCount(m_rowCount);
}

void TExDBLookupList::SetRowCount(int rows)
{
    m_rowCount = std::max(0, rows);
    // m_inResize keeps resizeEvent from recomputing the row count from the height being set here.
    m_inResize = true;
    resize(width(), m_rowCount * ItemHeight() + 2 * BorderWidth());
    m_inResize = false;
    adjustTop();
    updateScrollBar();
    update();
}

void TExDBLookupList::SetItemHeight(int height)
{
    TExLookupControl::SetItemHeight(height);
    SetRowCount(m_rowCount);
}

void TExDBLookupList::resizeEvent(QResizeEvent *event)
{
    TExLookupControl::resizeEvent(event);
    if (!m_inResize) {
        // The height holds whole rows only.
        const int border = 2 * BorderWidth();
        // With 16-pixel rows and a 2-pixel border on each side, a height of 120 gives (120 - 4) /
        // 16 = 7 rows and is snapped to 116.
        const int rows = std::max(0, (height() - border) / ItemHeight());
        m_rowCount = rows;
        const int exact = rows * ItemHeight() + border;
        if (exact != height()) {
            m_inResize = true;
            resize(width(), exact);
            m_inResize = false;
        }
        adjustTop();
    }
    // The bar is placed again after every resize.
    updateScrollBar();
}

QRect TExDBLookupList::clientArea() const
{
    const int b = BorderWidth();
    QRect area = rect().adjusted(b, b, -b, -b);
    // A visible bar takes its width from the right of the rows.
    if (m_scrollBar->isVisibleTo(this))
        area.setRight(area.right() - m_scrollBar->width());
    return area;
}

int TExDBLookupList::dataRowsCapacity() const
{
    // The empty row uses up one of the rows.
    return std::max(0, m_rowCount - (hasEmptyRow() ? 1 : 0));
}

int TExDBLookupList::ShownCount() const
{
    DataSet *ds = LookupDataSet();
    if (!m_listActive || !ds || !ds->Active())
        return 0;
    // The view rows from m_topRow that fit: with 20 rows, top 15 and room for 6, 5 are shown.
    return std::clamp(ds->viewRowCount() - m_topRow, 0, dataRowsCapacity());
}

int TExDBLookupList::RecordIndex() const
{
    DataSet *ds = LookupDataSet();
    if (!m_listActive || !ds || !ds->Active())
        return -1;
    const int index = ds->viewCurrentRow() - m_topRow;
    // The current record's place among the shown rows, or -1 when it lies outside them.
    return index >= 0 && index < ShownCount() ? index : -1;
}

void TExDBLookupList::adjustTop()
{
    DataSet *ds = LookupDataSet();
    if (!m_listActive || !ds || !ds->Active()) {
        m_topRow = 0;
        return;
    }
    const int count = ds->viewRowCount();
    const int capacity = dataRowsCapacity();
    const int current = ds->viewCurrentRow();
    // The window moves only as far as needed to show the current record: room for 6, top 0 and
    // current 8 give top 3.
    if (current >= 0 && capacity > 0) {
        if (current < m_topRow)
            m_topRow = current;
        else if (current >= m_topRow + capacity)
            m_topRow = current - capacity + 1;
    }
    // The top is then clamped so the window never runs past the end: 10 rows with room for 6 allow
    // tops 0 to 4.
    m_topRow = std::clamp(m_topRow, 0, std::max(0, count - capacity));
}

int TExDBLookupList::ScrollPosition() const
{
    const int capacity = dataRowsCapacity();
    const int shown = ShownCount();
    // -1 hides the bar while the rows do not fill the room; otherwise 0 at the top, 4 once the
    // last row is shown, 2 in between.
    if (capacity == 0 || shown < capacity)
        return -1;
    if (m_topRow == 0)
        return 0;
    DataSet *ds = LookupDataSet();
    if (m_topRow + shown >= ds->viewRowCount())
        return 4;
    return 2;
}

void TExDBLookupList::updateScrollBar()
{
    const int position = ScrollPosition();
    const int b = BorderWidth();
    const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The bar sits inside the border at the right, from top to bottom.
    m_scrollBar->setGeometry(width() - b - w, b, w, std::max(0, height() - 2 * b));
    if (position < 0) {
        m_scrollBar->setRange(0, 0);
        m_scrollBar->hide();
    } else {
        m_scrollBar->setRange(0, 4);
        m_scrollBar->setValue(position);
        m_scrollBar->show();
    }
}

void TExDBLookupList::scrollAction(int action)
{
    DataSet *ds = LookupDataSet();
    // Any scroll ends the incremental search.
    SetSearchText(QString());
    if (!m_listActive || !ds || !ds->Active() || ds->IsEmpty())
        return;
    const int n = ShownCount();
    // A current record outside the window counts as being on the first shown row.
    const int i = std::max(0, RecordIndex());
    // The moves act on the current record, which adjustTop then follows; key and highlight stay.
    // With 6 shown and the current on row 2: a line down moves by 6 - 2 = 4, just below the
    // window, so it advances one row; a page down moves by 12 - 2 - 2 = 8, ten rows past the top,
    // so it advances five, one less than a page. Up mirrors these.
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        ds->MoveBy(-i - 1);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        ds->MoveBy(n - i);
        break;
    case QAbstractSlider::SliderPageStepSub:
        ds->MoveBy(-i - n + 1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        ds->MoveBy(2 * n - i - 2);
        break;
    case QAbstractSlider::SliderToMinimum:
        ds->First();
        break;
    case QAbstractSlider::SliderToMaximum:
        ds->Last();
        break;
    case QAbstractSlider::SliderMove:
        // Dragging the thumb: positions 0 and 4 go to the ends, 1 and 3 act as page up and down,
        // the middle does nothing.
        switch (m_scrollBar->sliderPosition()) {
        case 0: ds->First(); break;
        case 1: ds->MoveBy(-i - n + 1); break;
        case 3: ds->MoveBy(2 * n - i - 2); break;
        case 4: ds->Last(); break;
        default: break;
        }
        break;
    default:
        break;
    }
    adjustTop();
    updateScrollBar();
    // The bar shows where the rows are, not where the thumb was dropped.
    m_scrollBar->setSliderPosition(std::max(0, ScrollPosition()));
    update();
}

void TExDBLookupList::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    // One line per wheel event whatever its size; a negative delta moves down.
    scrollAction(delta < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
    event->accept();
}

void TExDBLookupList::KeyValueChanged()
{
    // Locating the key puts the current record on its row, so adjustTop can bring the selected row
    // into view.
    if (m_listActive && !ValueIsEmpty())
        LocateKey();
    else
        RefreshDisplayValue();
    adjustTop();
    updateScrollBar();
    update();
}

void TExDBLookupList::DisplayValueChanged()
{
    // Only an active list can search by display text.
    if (m_listActive)
        LocateDisplay();
    update();
}

void TExDBLookupList::UpdateListFields()
{
    TExLookupControl::UpdateListFields();
    // New fields mean the key's row must be found again.
    KeyValueChanged();
}

void TExDBLookupList::ListLinkDataChanged()
{
    // Data changes only need the window and the bar brought up to date.
    adjustTop();
    updateScrollBar();
    update();
}

void TExDBLookupList::SelectKeyValue(const QString &value)
{
    TExLookupControl::SelectKeyValue(value);
    // A selection can move the current record, so the window follows it.
    adjustTop();
    updateScrollBar();
}

// ---------------------------------------------------------------- keys

void TExDBLookupList::moveAndSelect(int delta, bool toFirst, bool toLast)
{
    if (!CanModify())
        return;
    SetSearchText(QString());
    DataSet *ds = LookupDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // The current record is first put back on the selected key's row, since scrolling may have
    // moved it away; onKey tells whether such a row exists.
    const bool onKey = LocateKey();
    if (toFirst) {
        ds->First();
    } else if (toLast) {
        ds->Last();
    } else if (!onKey) {
        // No row chosen: moving up keeps the empty row, anything else starts
        // at the first row.
        if (delta < 0 && hasEmptyRow()) {
            // With an empty row and no key row, moving up only clears a non-empty value and stays
            // there.
            if (!ValueIsEmpty())
                ClearToEmpty();
            return;
        }
        ds->First();
    } else if (delta < 0 && ds->viewCurrentRow() == 0 && hasEmptyRow()) {
        // Moving up from the first view row lands on the empty row and clears the value.
        ClearToEmpty();
        return;
    } else {
        ds->MoveBy(delta);
    }
    // Whatever record is current now becomes the key; for Home and End the first or last row.
    SelectKeyValue(CurrentKeyText());
}

bool TExDBLookupList::ListKey(QKeyEvent *event)
{
    // A page is one row less than the data rows: 7 rows with an empty row give 5.
    const int page = std::max(1, m_rowCount - 1 - (hasEmptyRow() ? 1 : 0));
    switch (event->key()) {
    case Qt::Key_PageUp: moveAndSelect(-page, false, false); return true;
    case Qt::Key_PageDown: moveAndSelect(page, false, false); return true;
    case Qt::Key_Home: moveAndSelect(0, true, false); return true;
    case Qt::Key_End: moveAndSelect(0, false, true); return true;
    case Qt::Key_Left:
    case Qt::Key_Up: moveAndSelect(-1, false, false); return true;
    case Qt::Key_Right:
    case Qt::Key_Down: moveAndSelect(1, false, false); return true;
    // Backspace shortens the search; Tab and Esc reset it but return false so the key goes on to
    // the window.
    case Qt::Key_Backspace: ProcessSearchKey(QChar(8)); update(); return true;
    case Qt::Key_Tab: ProcessSearchKey(QChar(9)); return false;
    case Qt::Key_Escape: ProcessSearchKey(QChar(27)); return false;
    default: break;
    }
    // Typed text goes to the incremental search.
    if (isTextKey(event)) {
        ProcessSearchKey(event->text().at(0));
        update();
        return true;
    }
    return false;
}

void TExDBLookupList::keyPressEvent(QKeyEvent *event)
{
    // Keys the list does not use go to the base class.
    if (ListKey(event))
        event->accept();
    else
        TExLookupControl::keyPressEvent(event);
}

bool TExDBLookupList::event(QEvent *event)
{
    // Losing the focus or being hidden ends a drag and its auto-scroll.
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide)
        StopTracking();
    return TExLookupControl::event(event);
}

// ---------------------------------------------------------------- mouse

void TExDBLookupList::selectRowAt(int y)
{
    const QRect area = clientArea();
    if (area.height() <= 0)
        return;
    // The point is clamped into the rows, so a drag above or below them selects the edge row.
    y = std::clamp(y - area.top(), 0, area.height() - 1);
    int row = y / ItemHeight();
    if (hasEmptyRow()) {
        // The empty row clears the value instead of selecting a record.
        if (row == 0) {
            if (!ValueIsEmpty())
                ClearToEmpty();
            return;
        }
        --row;
    }
    DataSet *ds = LookupDataSet();
    if (!ds || !ds->Active() || row >= ShownCount())
        return;
    const int target = m_topRow + row;
    // The key is read from the view row first; the current record then moves there by a relative
    // step.
    const QString key = m_keyField ? m_keyField->asStringOf(ds->viewValue(target, m_keyField->Index())) : QString();
    if (ds->viewCurrentRow() != target)
        ds->MoveBy(target - ds->viewCurrentRow());
    // Pressing the row already selected selects nothing new.
    if (key != Value() || ValueIsEmpty())
        SelectKeyValue(key);
}

void TExDBLookupList::ListMousePress(const QPoint &pos, bool doubleClick)
{
    SetSearchText(QString());
    // A standalone list must hold the focus to act and drops the press when it cannot get it; the
    // popup never takes the focus.
    if (!IsPopup()) {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        if (!hasFocus())
            return;
    }
    if (!CanModify())
        return;
    if (doubleClick) {
        const int index = RecordIndex();
        // A double click counts only on the current record's row: with 16-pixel rows, the area at
        // 2 and y = 40, (40 - 2) / 16 = 2, less the empty row gives row 1.
        const int row = (pos.y() - clientArea().top()) / ItemHeight() - (hasEmptyRow() ? 1 : 0);
        if (index >= 0 && row == index)
            emit doubleClicked();
        return;
    }
    // Tracking lasts until the release, a focus loss or hiding.
    m_tracking = true;
    selectRowAt(pos.y());
}

void TExDBLookupList::ListMouseMove(const QPoint &pos, Qt::MouseButtons buttons)
{
    if (!m_tracking || !(buttons & Qt::LeftButton))
        return;
    selectRowAt(pos.y());
    const QRect area = clientArea();
    int distance = 0;
    // Outside the rows the timer steps one record per tick towards the pointer.
    if (pos.y() < area.top()) {
        distance = area.top() - pos.y();
        m_scrollDelta = -1;
    } else if (pos.y() > area.bottom()) {
        distance = pos.y() - area.bottom();
        m_scrollDelta = 1;
    }
    if (distance == 0) {
        stopTimer();
        return;
    }
    // The farther outside, the faster it scrolls.
    const int interval = std::max(0, 200 - 15 * distance);
    // Ten pixels outside gives 200 - 150 = 50 ms; from 14 pixels on the interval is 0. The timer
    // restarts only when the interval changes, so steady moves do not reset it.
    if (!m_timer.isActive() || m_timer.interval() != interval)
        m_timer.start(interval);
}

void TExDBLookupList::AutoScrollTick()
{
    DataSet *ds = LookupDataSet();
    if (!m_tracking || !ds || !ds->Active() || ds->IsEmpty() || !CanModify())
        return;
    // Each tick steps from the selected key's row; without one, downwards starts at the first row
    // and upwards does nothing.
    if (!LocateKey()) {
        if (m_scrollDelta < 0)
            return;
        ds->First();
    } else {
        ds->MoveBy(m_scrollDelta);
    }
    const QString key = CurrentKeyText();
    // The key is selected only when the step reached a different row.
    if (key != Value())
        SelectKeyValue(key);
}

void TExDBLookupList::stopTimer()
{
    m_timer.stop();
}

void TExDBLookupList::StopTracking()
{
    stopTimer();
    m_tracking = false;
}

void TExDBLookupList::ListMouseRelease()
{
    StopTracking();
}

void TExDBLookupList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        ListMousePress(event->position().toPoint());
        event->accept();
        return;
    }
    TExLookupControl::mousePressEvent(event);
}

void TExDBLookupList::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        ListMousePress(event->position().toPoint(), true);
        event->accept();
        return;
    }
    TExLookupControl::mouseDoubleClickEvent(event);
}

void TExDBLookupList::mouseMoveEvent(QMouseEvent *event)
{
    ListMouseMove(event->position().toPoint(), event->buttons());
    // Moves go to the base class as well.
    TExLookupControl::mouseMoveEvent(event);
}

void TExDBLookupList::mouseReleaseEvent(QMouseEvent *event)
{
    ListMouseRelease();
    // An OnMouseUp handler takes the release in place of the base class; the combo uses it to
    // close the drop-down.
    if (OnMouseUp)
        OnMouseUp(*this, event);
    else
        TExLookupControl::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- painting

void TExDBLookupList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    // The list fills its whole rectangle itself, since its background is not auto-filled.
    painter.fillRect(rect(), pal.color(QPalette::Base));
    if (IsPopup()) {
        painter.setPen(pal.color(QPalette::WindowText));
        // A popup gets a one-pixel line in the window text colour; bsSingle gets a styled sunken
        // frame.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    } else if (m_borderStyle == bsSingle) {
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.lineWidth = 2;
        frame.frameShape = QFrame::StyledPanel;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    }
    const QRect area = clientArea();
    // Rows are clipped to the area left by the border and the bar.
    painter.setClipRect(area);
    const int h = ItemHeight();
    // The popup never has the focus, yet shows the focus rectangle, being the combo's list.
    const bool showFocus = hasFocus() || IsPopup();
    DataSet *ds = LookupDataSet();
    const int shown = ShownCount();
    for (int r = 0; r < m_rowCount; ++r) {
        const QRect rowRect(area.left(), area.top() + r * h, area.width(), h);
        bool emptyRow = false;
        int viewRow = -1;
        if (hasEmptyRow() && r == 0) {
            emptyRow = true;
        } else {
            const int index = r - (hasEmptyRow() ? 1 : 0);
            // Drawing stops at the first row without data; the background already covers the rest.
            if (index >= shown)
                break;
            viewRow = m_topRow + index;
        }
        bool selected;
        QColor back;
        if (emptyRow) {
            selected = ValueIsEmpty();
            back = EmptyItemColor();
        } else {
            const QString key = m_keyField && ds ? m_keyField->asStringOf(ds->viewValue(viewRow, m_keyField->Index()))
                                                 : QString();
            // A row is selected by its key matching the value, not by being the current record, so
            // scrolling leaves the highlight in place.
            selected = !ValueIsEmpty() && key == Value();
            back = pal.color(QPalette::Base);
        }
        painter.fillRect(rowRect, selected ? pal.color(QPalette::Highlight) : back);
        painter.setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        int margin = 0;
        // The empty row asks for its picture with row -1.
        const QPixmap picture = GetPicture(emptyRow, viewRow, margin);
        QRect textRect = rowRect;
        if (!picture.isNull()) {
            painter.drawPixmap(rowRect.left() + 2, rowRect.top() + (h - picture.height()) / 2, picture);
            // The text starts after the picture's margin.
            textRect.setLeft(textRect.left() + margin);
        }
        const QStringList texts = emptyRow ? QStringList() : RowTexts(viewRow);
        // Fixed style draws columns; delimited style draws the texts, or DisplayEmpty for the
        // empty row, joined on one line.
        if (ListStyle() == lsFixed)
            PaintColumns(painter, textRect, texts, emptyRow);
        else
            PaintDelimited(painter, textRect, emptyRow ? QStringList{DisplayEmpty()} : texts);
        if (selected && showFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rowRect;
            focus.backgroundColor = pal.color(QPalette::Highlight);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
}

// ================================================================ TExPopupDataList

TExPopupDataList::TExPopupDataList(QWidget *combo) : TExDBLookupList(combo)
{
    // The popup flag makes BorderWidth 1 and changes the painting and the focus handling of the
    // press.
    SetPopupFlag(true);
    // A window of its own above the others that never takes the focus: the
    // combo keeps it and hands the list its keys.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Resizes the rows for the popup's one-pixel border.
    SetRowCount(RowCount());
    hide();
}

// ================================================================ TExDBLookupCombo

QPoint LookupListPosition(const QRect &combo, const QSize &list, const QRect &screen, TDropDownAlign align)
{
    // Below the combo, or above it when the list would pass the screen's bottom; the vertical
    // position is not clamped further. A rectangle's right is left + width - 1, hence the + 1 in
    // the tests.
    int y = combo.top() + combo.height();
    if (y + list.height() > screen.bottom() + 1)
        y = combo.top() - list.height();
    int x = combo.left();
    // Right alignment lines up right edges, centre alignment centres, then the list is pushed back
    // inside the screen sideways. A 145-pixel combo at x 700 with a 300-pixel list on an 800-pixel
    // screen: left alignment gives 700, past the edge, so 500; right alignment gives 700 - 155 =
    // 545.
    if (align == daRight)
        x -= list.width() - combo.width();
    else if (align == daCenter)
        x -= (list.width() - combo.width()) / 2;
    if (x + list.width() > screen.right() + 1)
        x = screen.right() + 1 - list.width();
    if (x < screen.left())
        x = screen.left();
    return QPoint(x, y);
}

TExDBLookupCombo::TExDBLookupCombo(QWidget *parent) : TExLookupControl(parent), m_dataList(new TExPopupDataList(this))
{
    resize(145, 21);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The combo searches without regard to case by default.
    SetIgnoreCase(true);
    // A release over the list closes the drop-down through listMouseUp.
    m_dataList->OnMouseUp = [this](TExDBLookupList &list, QMouseEvent *event) { listMouseUp(list, event); };
    // The combo shows the list's row and search letters while it is open.
    connect(m_dataList, &TExLookupControl::clicked, this, qOverload<>(&QWidget::update));
}

TExDBLookupCombo::~TExDBLookupCombo()
{
    // The application-wide event filter must not outlive the combo.
    setWatching(false);
}

QSize TExDBLookupCombo::sizeHint() const
{
    // An edit's height: the text, its margins and the sunken frame.
    return QSize(145, std::max(21, fontMetrics().height() + 8));
}

QSize TExDBLookupCombo::minimumSizeHint() const
{
    // Wide enough for the button and a little text.
    return QSize(ButtonWidth() + 10, sizeHint().height());
}

int TExDBLookupCombo::ButtonWidth() const
{
    // The button is as wide as a scroll bar.
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TExDBLookupCombo::SetDisplayAllFields(bool on)
{
    if (on == m_displayAllFields)
        return;
    m_displayAllFields = on;
    // The shown text is rebuilt for the new setting.
    KeyValueChanged();
}

void TExDBLookupCombo::setText(const QString &text)
{
    m_text = text;
    update();
}

QString TExDBLookupCombo::buildDisplayText()
{
    m_columnTexts.clear();
    // No display field means no text; the texts come from the lookup set's current record, so this
    // runs only after a successful locate.
    if (!m_displayField)
        return QString();
    if (!m_displayAllFields)
        return m_displayField->DisplayText();
    // With all fields the column texts are kept for PaintColumns and also joined, e.g. "Acme; 42".
    for (Field *field : ListFields())
        m_columnTexts << field->DisplayText();
    return JoinedTexts(m_columnTexts);
}

void TExDBLookupCombo::KeyValueChanged()
{
    // A found key shows its row's text; a key the set lacks becomes EmptyValue without a write to
    // the bound field or a changed signal.
    if (m_listActive && LocateKey()) {
        setText(buildDisplayText());
    } else if (m_listActive) {
        // A key the lookup set does not hold empties the combo.
        m_value = EmptyValue();
        m_columnTexts.clear();
        setText(DisplayEmpty());
    } else {
        // Without an active list nothing is shown.
        m_columnTexts.clear();
        setText(QString());
    }
    RefreshDisplayValue();
    update();
}

void TExDBLookupCombo::DisplayValueChanged()
{
    if (m_listActive && LocateDisplay())
        setText(buildDisplayText());
    update();
}

void TExDBLookupCombo::UpdateListFields()
{
    TExLookupControl::UpdateListFields();
    KeyValueChanged();
}

void TExDBLookupCombo::DisplayEmptyChanging(const QString &newText)
{
    // m_displayEmpty still holds the old text here, so only a combo showing that old text for an
    // empty value takes the new one.
    if (m_text == DisplayEmpty() && ValueIsEmpty())
        setText(newText);
}

void TExDBLookupCombo::FieldsDelimiterChanged()
{
    // Only the joined all-fields text contains the delimiter.
    if (m_displayAllFields)
        KeyValueChanged();
    update();
}

void TExDBLookupCombo::ShowEmpty()
{
    m_columnTexts.clear();
    setText(DisplayEmpty());
}

void TExDBLookupCombo::SelectKeyValue(const QString &value)
{
    // changed is emitted when the selection, the bound field's round trip included, changed the
    // key.
    const QString before = m_value;
    TExLookupControl::SelectKeyValue(value);
    if (m_value != before)
        emit changed();
}

void TExDBLookupCombo::ClearToEmpty()
{
    // An open list is closed without taking its row before the value is cleared.
    if (m_listVisible)
        CloseUp(false);
    TExLookupControl::ClearToEmpty();
}

QString TExDBLookupCombo::PaintedText() const
{
    // Closed, the combo shows its own text; open, it shows the list's search letters first, then
    // DisplayEmpty for an empty list value, then the display text of the lookup set's current
    // record.
    if (!m_listVisible)
        return m_text;
    if (!m_dataList->SearchText().isEmpty())
        return m_dataList->SearchText();
    if (m_dataList->Value() == m_dataList->EmptyValue())
        return DisplayEmpty();
    Field *field = m_dataList->DisplayField();
    DataSet *ds = m_dataList->LookupDataSet();
    if (!field || !ds || !ds->Active() || ds->IsEmpty())
        return QString();
    return field->DisplayText();
}

// ---------------------------------------------------------------- drop-down

void TExDBLookupCombo::DropDown()
{
    // A read-only combo or one without an active list never opens.
    if (m_listVisible || !CanModify())
        return;
    // The signal goes out before the settings are copied, so a handler can still change them.
    emit dropDown();
    TExPopupDataList *list = m_dataList;
    list->setPalette(palette());
    list->setFont(font());
    list->SetItemHeight(ItemHeight());
    list->SetReadOnly(ReadOnly());
    list->SetEmptyValue(EmptyValue());
    list->SetDisplayEmpty(DisplayEmpty());
    list->SetEmptyItemColor(EmptyItemColor());
    // Settings are copied on every drop-down; the row count is kept between 1 and 50.
    list->SetRowCount(std::clamp(m_dropDownCount, 1, 50));
    list->SetLookupField(LookupField());
    list->SetListStyle(ListStyle());
    list->SetFieldsDelimiter(FieldsDelimiter());
    list->SetIgnoreCase(IgnoreCase());
    list->SetIndexSwitch(IndexSwitch());
    list->OnGetImage = OnGetImage;
    // The list gets the combo's display fields as a ';'-separated list of names plus the combo's
    // display index.
    QString display;
    for (Field *field : ListFields())
        display += field->FieldName() + QLatin1Char(';');
    list->SetLookupDisplay(display);
    list->SetLookupDisplayIndex(int(ListFields().indexOf(DisplayField())));
    // The source comes last: each setter rebuilds the list fields, and this one activates them
    // with everything else in place.
    list->SetLookupSource(LookupSource());
    // The list starts on the combo's row.
    list->m_value = m_value;
    // KeyValueChanged locates the key just copied into the list, so its current record sits on the
    // combo's row.
    list->KeyValueChanged();

    int width = this->width();
    // Without a screen an 800-by-600 area is assumed.
    const QRect screenRect = screen() ? screen()->geometry() : QRect(0, 0, 800, 600);
    // A positive DropDownWidth is used as is; a negative one asks for the fields' natural width,
    // so widths 10 and 20 with an 8-pixel M and a 16-pixel bar give 256, never less than the combo
    // nor more than the screen; zero keeps the combo's width.
    if (m_dropDownWidth > 0) {
        width = m_dropDownWidth;
    } else if (m_dropDownWidth < 0) {
        const int m = list->fontMetrics().horizontalAdvance(QLatin1Char('M'));
        int natural = 0;
        for (Field *field : ListFields())
            natural += field->DisplayWidth() * m;
        natural += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        width = std::max(width, std::min(natural, screenRect.width()));
    }
    list->resize(width, list->height());
    const QPoint origin = LookupListPosition(QRect(mapToGlobal(QPoint(0, 0)), size()), list->size(), screenRect,
                                             m_dropDownAlign);
    list->move(origin);
    list->show();
    m_listVisible = true;
    // While open, the combo watches all application events to close on outside presses and window
    // changes.
    setWatching(true);
    update();
}

void TExDBLookupCombo::CloseUp(bool accept)
{
    if (!m_listVisible)
        return;
    // All tracking, the combo's and the list's, ends before the list hides.
    stopTracking();
    m_listTracking = false;
    m_dataList->StopTracking();
    // The list's key is taken before the list is detached from the lookup source.
    const QString listValue = m_dataList->Value();
    m_dataList->hide();
    m_listVisible = false;
    setWatching(false);
    // The detached list stops following the lookup set until the next drop-down.
    m_dataList->SetLookupSource(nullptr);
    update();
    SetSearchText(QString());
    m_dataList->SetSearchText(QString());
    // Only an accepted close with a different key changes the value.
    if (accept && CanModify() && listValue != m_value)
        SelectKeyValue(listValue);
    else if (m_listActive && !ValueIsEmpty())
        // Browsing the list moved the lookup set; it goes back to the row of
        // the key the combo keeps, where the window reads the chosen row.
        LocateKey();
    // The focus returns to the combo unless the close came from losing the focus or hiding.
    if (!m_losingFocus && focusPolicy() != Qt::NoFocus && isEnabled() && isVisible())
        setFocus(Qt::OtherFocusReason);
    emit closeUp();
}

void TExDBLookupCombo::listMouseUp(TExDBLookupList &list, QMouseEvent *event)
{
    // A release inside the list accepts its row; outside it cancels.
    if (event->button() == Qt::LeftButton)
        CloseUp(list.rect().contains(event->position().toPoint()));
}

void TExDBLookupCombo::setWatching(bool on)
{
    // The filter is installed or removed once, however often this is called.
    if (on == m_watching)
        return;
    m_watching = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TExDBLookupCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (m_listVisible) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress: {
            // A press on another control is its cancel mode: the list closes.
            auto *widget = qobject_cast<QWidget *>(watched);
            // Presses on the combo, the list or their children are left alone.
            if (widget && widget != this && !isAncestorOf(widget) && widget != m_dataList
                && !m_dataList->isAncestorOf(widget))
                CloseUp(false);
            break;
        }
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            // A move, resize, hide or deactivation of the combo's window would leave the list
            // misplaced, so it closes.
            if (watched == window())
                CloseUp(false);
            break;
        default:
            break;
        }
    }
    // The filter never consumes an event.
    return TExLookupControl::eventFilter(watched, event);
}

// ---------------------------------------------------------------- keys

bool TExDBLookupCombo::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool escape = key->key() == Qt::Key_Escape;
        const bool clears = escape && m_escapeClear && !ValueIsEmpty() && CanModify();
        // Keep the keys the combo uses from the window's shortcuts.
        if ((m_listVisible && (enter || escape)) || clears) {
            // Enter and Esc are claimed only while the list is open, Esc also when it would clear
            // a value; the accepted override delivers them to keyPressEvent.
            event->accept();
            return true;
        }
    }
    return TExLookupControl::event(event);
}

void TExDBLookupCombo::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // Alt with Up or Down opens the list, or closes it taking the list's row.
        if (alt) {
            if (m_listVisible)
                CloseUp(true);
            else
                DropDown();
            event->accept();
            return;
        }
        // With the list closed, Up and Down step the lookup set from the key's row, or go to the
        // first row when the key has none, and select the result.
        if (!m_listVisible) {
            DataSet *ds = LookupDataSet();
            if (!ReadOnly() && m_listActive && ds && !ds->IsEmpty()) {
                if (LocateKey())
                    ds->MoveBy(key == Qt::Key_Up ? -1 : 1);
                else
                    ds->First();
                SelectKeyValue(CurrentKeyText());
            }
            event->accept();
            return;
        }
    }
    if (m_listVisible) {
        // While open, Enter accepts, Esc cancels, and every other key goes to the list, so arrows
        // and letters act on its rows.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            CloseUp(key != Qt::Key_Escape);
            event->accept();
            return;
        }
        m_dataList->ListKey(event);
        update();
        event->accept();
        return;
    }
    // A typed letter opens the list and starts its search with that letter.
    if (isTextKey(event)) {
        DropDown();
        if (m_listVisible)
            m_dataList->ListKey(event);
        update();
        event->accept();
        return;
    }
    // Esc with EscapeClear set empties a non-empty value the combo may change.
    if (key == Qt::Key_Escape && m_escapeClear && !ValueIsEmpty() && CanModify()) {
        ClearToEmpty();
        event->accept();
        return;
    }
    // Enter, Esc and the rest go on to the window (default and cancel
    // buttons, Enter as Tab).
    event->ignore();
}

// ---------------------------------------------------------------- mouse

QRect TExDBLookupCombo::textRect() const
{
    // The text area lies inside the two-pixel frame, left of the button, inset one more pixel.
    const int frame = 2;
    QRect area = rect().adjusted(frame, frame, -frame, -frame);
    area.setRight(area.right() - ButtonWidth());
    return area.adjusted(1, 1, -1, -1);
}

QRect TExDBLookupCombo::buttonRect() const
{
    const int frame = 2;
    QRect area = rect().adjusted(frame, frame, -frame, -frame);
    // The button fills the frame's height at the right, ButtonWidth wide.
    area.setLeft(area.right() - ButtonWidth() + 1);
    return area;
}

void TExDBLookupCombo::stopTracking()
{
    // Repaints only when something was tracked, so the button comes back up.
    if (m_tracking || m_buttonPressed) {
        m_tracking = false;
        m_buttonPressed = false;
        update();
    }
}

void TExDBLookupCombo::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        TExLookupControl::mousePressEvent(event);
        return;
    }
    event->accept();
    // A press takes the focus first; when an active window refuses it, the press is dropped, while
    // in an inactive window it carries on.
    if (!hasFocus() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    if (!hasFocus() && window()->isActiveWindow())
        return; // the focus was refused
    if (m_listVisible) {
        // A press while open closes the list without taking a row.
        CloseUp(false);
        return;
    }
    if (CanModify()) {
        m_tracking = true;
        // A press anywhere opens the list; m_buttonPressed only records whether it was on the
        // button, to draw it sunken.
        m_buttonPressed = buttonRect().contains(event->position().toPoint());
        DropDown();
        update();
    }
}

void TExDBLookupCombo::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    // During a press the button follows whether the pointer is over it.
    if (m_tracking) {
        const bool over = buttonRect().contains(event->position().toPoint());
        if (over != m_buttonPressed) {
            m_buttonPressed = over;
            update();
        }
        // The combo keeps the mouse it took with the press, so points are mapped from global
        // coordinates into the list.
        if (m_listVisible && m_dataList->geometry().contains(global)) {
            // Dragged into the list: the list carries on as if pressed there.
            stopTracking();
            m_listTracking = true;
            m_dataList->ListMousePress(m_dataList->mapFromGlobal(global));
            update();
        }
    } else if (m_listTracking && m_listVisible) {
        // After the hand-over, moves go on to the list for row selection and auto-scroll.
        m_dataList->ListMouseMove(m_dataList->mapFromGlobal(global), event->buttons());
        update();
    }
    TExLookupControl::mouseMoveEvent(event);
}

void TExDBLookupCombo::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing after the hand-over closes the list, accepting when the pointer is inside it.
    if (m_listTracking && event->button() == Qt::LeftButton) {
        m_listTracking = false;
        m_dataList->ListMouseRelease();
        const QPoint inList = m_dataList->mapFromGlobal(event->globalPosition().toPoint());
        CloseUp(m_dataList->rect().contains(inList));
        return;
    }
    // Otherwise only the button comes up; the list stays open after a simple click.
    stopTracking();
    TExLookupControl::mouseReleaseEvent(event);
}

void TExDBLookupCombo::focusOutEvent(QFocusEvent *event)
{
    TExLookupControl::focusOutEvent(event);
    if (m_listVisible) {
        // m_losingFocus keeps CloseUp from taking the focus back.
        m_losingFocus = true;
        CloseUp(false);
        m_losingFocus = false;
    }
}

void TExDBLookupCombo::hideEvent(QHideEvent *event)
{
    // Hiding always closes the list, without taking the focus.
    m_losingFocus = true;
    CloseUp(false);
    m_losingFocus = false;
    TExLookupControl::hideEvent(event);
}

// ---------------------------------------------------------------- painting

void TExDBLookupCombo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = 2;
    frame.state |= QStyle::State_Sunken;
    painter.fillRect(rect(), pal.color(QPalette::Base));
    // Background and a sunken line-edit panel under the text and the button.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);

    const QRect area = textRect();
    if (area.width() > 4) {
        // The text area is highlighted while focused and closed, like an edit with its text
        // selected.
        const bool highlighted = hasFocus() && !m_listVisible;
        if (highlighted)
            painter.fillRect(area, pal.color(QPalette::Highlight));
        QColor pen = highlighted ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        if (!isEnabled())
            pen = pal.color(QPalette::Disabled, QPalette::Text);
        painter.setPen(pen);
        painter.save();
        painter.setClipRect(area);
        QRect textArea = area;
        int margin = 0;
        DataSet *ds = LookupDataSet();
        // The picture is asked for the lookup set's current view row, or -1 when the set is
        // closed.
        const QPixmap picture =
            GetPicture(ValueIsEmpty(), ds && ds->Active() ? ds->viewCurrentRow() : -1, margin);
        if (!picture.isNull()) {
            painter.drawPixmap(area.left() + 2, area.top() + (area.height() - picture.height()) / 2, picture);
            textArea.setLeft(textArea.left() + margin);
        }
        // Closed with all fields in fixed style, the stored column texts are drawn as columns;
        // anything else is one aligned text.
        if (!m_listVisible && m_displayAllFields && ListStyle() == lsFixed && !m_columnTexts.isEmpty()) {
            PaintColumns(painter, textArea, m_columnTexts, false);
        } else {
            const Qt::Alignment align = m_displayField ? m_displayField->Alignment() : Qt::AlignLeft;
            QRect r = textArea.adjusted(2, 0, 0, 0);
            Qt::Alignment flags = Qt::AlignLeft;
            if (align & Qt::AlignRight) {
                // Right-aligned text keeps six pixels from the button.
                r = textArea.adjusted(0, 0, -6, 0);
                flags = Qt::AlignRight;
            } else if (align & Qt::AlignHCenter) {
                r = textArea;
                flags = Qt::AlignHCenter;
            }
            painter.drawText(r, int(flags | Qt::AlignVCenter) | Qt::TextSingleLine, PaintedText());
        }
        painter.restore();
    }

    // The drop-down button at the right.
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = buttonRect();
    button.state &= ~QStyle::State_HasFocus;
    // The button looks pressed while the mouse holds it or the list is open, its arrow shifted one
    // pixel.
    button.state |= (m_buttonPressed || m_listVisible) ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = button.rect.adjusted(3, 3, -3, -3);
    if (m_buttonPressed || m_listVisible)
        arrow.rect.translate(1, 1);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}
