#pragma once

// TCustomComboEdit: a line edit with a button at its right edge and an
// optional popup (TPopupWindow) dropped below or above it. It is the base of
// the date, calculator and currency edits and of TComboEdit (a code field
// whose button opens a search window).
//
// Using it:
//   - connect buttonClicked() (or override ButtonClick) for a plain button;
//   - connect changed() for every text change; it does not fire while a popup
//     shows, and fires once after an accepted popup value is put in;
//   - Alt+Down (ClickKey) clicks the button; a ReadOnly edit ignores both;
//   - with no popup open, Enter and Esc pass on to the window (its default
//     and cancel buttons).
//
// Subclassing (date, calculator, currency edits):
//   - SetPopup(new TMyPopup(this)) in the constructor: the edit owns the popup
//     and becomes its close-up callback;
//   - override the popup protocol as needed: SetPopupValue / GetPopupValue,
//     AcceptPopup (may refuse or change the value), AcceptValue (puts the
//     value in), PopupChange (text changes while the popup shows),
//     ShowPopup / HidePopup, GetReadOnly;
//   - override Change() to filter text-change reactions (call the base to
//     let changed() fire);
//   - SetGlyphKind(gkDefault) together with GetDefaultBitmap() and
//     SetDefaultGlyphCount() for a built-in glyph; SetButtonWidth(0) hides
//     the button (the currency edit shows none);
//   - override TextToPaint() to paint a formatted text of your own while
//     the edit is not being typed into.

#include "controls/ex_speed_button.h"
#include "controls/popup_window.h"

#include <QKeyCombination>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>
#include <optional>

enum TPopupAlign { epaRight, epaLeft };
enum TGlyphKind { gkCustom, gkDefault, gkDropDown, gkEllipsis };

// Screen position of a popup of the given size dropped from an edit whose
// screen rectangle is `edit`, on a screen whose usable area is `screen`:
// below the edit, above it when it would run past the bottom; right edges
// lined up (epaRight, unless that runs past the screen's left edge) or left
// edges lined up (epaLeft, unless that runs past the right edge); finally
// kept inside the screen horizontally.
QPoint PopupPosition(const QRect &edit, const QSize &popup, const QRect &screen, TPopupAlign align);

class TCustomComboEdit;

// The button of a combo edit.
class TEditButton : public TExSpeedButton {
    Q_OBJECT
public:
    TEditButton(TCustomComboEdit *editor, QWidget *parent);
    // Set by a press that closed the popup: the click that follows it does
    // nothing, so the same click does not open the popup again.
    bool NoAction() const { return m_noAction; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TCustomComboEdit *m_editor;
    bool m_noAction = false;
};

class TCustomComboEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCustomComboEdit(QWidget *parent = nullptr);
    ~TCustomComboEdit() override;

    // ---- button
    TEditButton *Button() const { return m_button; }
    QWidget *ButtonContainer() const { return m_container; }
    int ButtonWidth() const { return m_buttonWidth; }
    // The button shows for widths of 2 and more.
    void SetButtonWidth(int width);
    bool ButtonShown() const { return m_buttonWidth >= 2; }
    QString ButtonHint() const;
    void SetButtonHint(const QString &hint);
    QPixmap Glyph() const { return m_customGlyph; }
    void SetGlyph(const QPixmap &glyph); // GlyphKind becomes gkCustom
    int NumGlyphs() const;
    void SetNumGlyphs(int value);
    TGlyphKind GlyphKind() const { return m_glyphKind; }
    void SetGlyphKind(TGlyphKind kind);
    QKeyCombination ClickKey() const { return m_clickKey; }
    void SetClickKey(QKeyCombination key) { m_clickKey = key; }

    // ---- editing rules
    // The combo edit's own read-only flag: the button and ClickKey do
    // nothing, the text cannot be changed. (QLineEdit::isReadOnly() is the
    // inner state: ReadOnly or not DirectInput, or a popup that disabled
    // typing.)
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    // Typing into the edit allowed (default true); without it the value
    // comes only from the popup.
    bool DirectInput() const { return m_directInput; }
    void SetDirectInput(bool value);
    // Select the whole text when the edit is entered by keyboard or code.
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool value) { m_autoSelect = value; }
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment); // horizontal part only

    // ---- popup
    TPopupWindow *Popup() const { return m_popup; }
    bool PopupVisible() const { return m_popupVisible; }
    TPopupAlign PopupAlign() const { return m_popupAlign; }
    void SetPopupAlign(TPopupAlign align) { m_popupAlign = align; }

    // A click of the button as the user makes it (also ClickKey): nothing
    // when ReadOnly, else ButtonClick().
    void EditButtonClick();
    // Opens the popup (when there is one, it is hidden and GetReadOnly is
    // false); with disableEdit typing is blocked while it shows.
    virtual void PopupDropDown(bool disableEdit);
    // Closes the popup; accept puts its value in (AcceptPopup, AcceptValue).
    // This is the popup's close-up callback.
    void PopupCloseUp(TPopupWindow *sender, bool accept);

    // ---- painting helpers for descendants
    // The area the text is drawn in (the edit less its button).
    QRect EditTextRect() const;
    // Left and top margin of the text inside the edit.
    QPoint EditorTextMargins() const;
    // Paints text in the text area with an alignment (left while the popup
    // shows), in the disabled colour when the edit is disabled.
    void PaintComboEdit(QPainter &painter, const QString &text, Qt::Alignment alignment);

signals:
    void buttonClicked(); // fired first on every button click
    void changed();       // the text changed (not while the popup shows)

protected:
    // Installs the popup; the edit owns it and is its close-up callback.
    // A previous popup is deleted.
    void SetPopup(TPopupWindow *popup);
    int DefaultGlyphCount() const { return m_defaultGlyphCount; }
    void SetDefaultGlyphCount(int count);
    void UpdateGlyph(); // rebuilds the button glyph from GlyphKind
    // Inner read-only := ReadOnly or not DirectInput.
    void UpdateEditReadOnly();
    // The popup-visible flag := whether the popup is on screen. During an
    // accepting close-up the flag stays set until the value is in (so the
    // text change it causes goes to PopupChange); an AcceptValue override
    // calls this before firing the change itself, as the base one does.
    void UpdatePopupVisible() { m_popupVisible = m_popup && m_popup->isVisible(); }

    // ---- overridable behaviour
    // buttonClicked(), then: popup showing -> accept it; else open it.
    virtual void ButtonClick();
    // The bitmap for gkDefault (none in the base).
    virtual QPixmap GetDefaultBitmap() const { return QPixmap(); }
    virtual void ShowPopup(const QPoint &origin);
    virtual void HidePopup();
    // May the popup's value be taken (it may be changed); true in the base.
    virtual bool AcceptPopup(QVariant &value);
    // Puts an accepted value in: when the text differs, Text := value,
    // marked modified, and changed() fires.
    virtual void AcceptValue(const QVariant &value);
    virtual void SetPopupValue(const QVariant &value);
    virtual QVariant GetPopupValue() const;
    // Reaction to a text change while the popup shows; nothing in the base.
    virtual void PopupChange() {}
    virtual bool GetReadOnly() const { return m_readOnly; }
    virtual bool EditCanModify() const { return !m_readOnly; }
    // The reaction to every text change: PopupChange() while the popup
    // shows, else changed().
    virtual void Change();
    // A text to paint instead of the edit's own (e.g. a formatted value
    // while not focused); nullopt lets the edit paint itself.
    virtual std::optional<QString> TextToPaint() const { return std::nullopt; }
    // Paste and cut (keys and context menu), offered only when DirectInput
    // and not GetReadOnly.
    virtual void PasteFromClipboard() { paste(); }
    virtual void CutToClipboard() { cut(); }

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateButtonGeometry();
    bool isClickKey(const QKeyEvent *event) const;
    bool canFocus() const;
    void setWatching(bool on);

    QWidget *m_container;
    TEditButton *m_button;
    QPointer<TPopupWindow> m_popup;
    int m_buttonWidth = 21;
    QPixmap m_customGlyph;
    int m_customNumGlyphs = 1;
    TGlyphKind m_glyphKind = gkCustom;
    int m_defaultGlyphCount = 1;
    QKeyCombination m_clickKey{Qt::AltModifier, Qt::Key_Down};
    bool m_readOnly = false;
    bool m_directInput = true;
    bool m_autoSelect = true;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    TPopupAlign m_popupAlign = epaRight;
    bool m_popupVisible = false;
    bool m_losingFocus = false;
    bool m_watching = false;
};

// The published combo edit: a code field with a button (OnButtonClick).
class TComboEdit : public TCustomComboEdit {
    Q_OBJECT
public:
    explicit TComboEdit(QWidget *parent = nullptr);

    // A two-state search glyph (normal, disabled), 16 by 16 each, for the
    // code fields whose button opens a search window.
    static QPixmap SearchGlyph();
};
