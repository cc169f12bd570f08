#pragma once

// TCustomNumEdit: the edit through which the windows type and show amounts,
// rates and counts. It holds a number (Value), lets through only the
// characters that keep the text a number with at most DecimalPlaces
// decimals (a pasted or dropped number is read by the rule of
// platform/text/amount_text.h, "1000.00" as 1000,00, and one with more
// decimals is rounded to them, as its display rounds it), clamps to a range
// and, when it is not being typed into, shows the number formatted by
// DisplayFormat (",0.00##" shows 1234.5 as "1.234,50").
//
// Using it:
//   - read and set the number through Value() / SetValue(); reading re-reads
//     the typed text and never raises (a text that is no number reads
//     MinValue());
//   - connect changed() (every text change) and exited() (the focus left to
//     another control of the window and the text held a valid number);
//   - while focused the text is the plain number ("1234,5", no grouping,
//     trailing zeros dropped, empty for 0 with ZeroEmpty); Text() returns
//     it as it stands, also with the grouping the user typed.
// Numbers use the fixed Brazilian settings: "," decimal, "." thousands.

#include "controls/combo_edit.h"
#include "platform/ui/form.h"

#include <optional>

// A typed number made readable: blanks trimmed, thousand separators removed,
// the other separator read as the decimal one; "" reads "0" and "-" "-0".
QString TextToValText(const QString &text);
// Thousand separators put into the integer part of a plain number text
// (when `thousands`); sign, decimals and exponent kept.
QString FormatFloatStr(const QString &text, bool thousands);
// A text of digits, signs, exponent and decimal separator that converts
// to a number; the value converted. A lone separator ("," or "-,") reads 0.
bool IsValidFloatText(const QString &text, double &value);

class TCustomNumEdit : public TCustomComboEdit, public platform::ExitValidator {
    Q_OBJECT
public:
    explicit TCustomNumEdit(QWidget *parent = nullptr);
    ~TCustomNumEdit() override;

    // Re-reads the text first; a text that is no number reads MinValue().
    double Value() const;
    void SetValue(double value);
    // The edit's text as it stands.
    QString Text() const { return text(); }
    // Parses the text into Value (clamped) and rebuilds the text from it;
    // a text that is no number raises platform::Error.
    void SetText(const QString &text);

    // Equal bounds (the default 0 and 0) mean no range. With MinValue above
    // MaxValue only the bound that is not 0 applies.
    double MinValue() const { return m_minValue; }
    void SetMinValue(double value);
    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double value);
    // Decimals allowed while typing and kept in the text; default 2.
    int DecimalPlaces() const { return m_decimalPlaces; }
    void SetDecimalPlaces(int value);
    // FormatFloat mask of the text shown when not focused; empty shows
    // FloatToStr. Default DefaultDisplayFormat().
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);
    virtual QString DefaultDisplayFormat() const;
    // Alignment of the formatted text shown when not focused; default right.
    Qt::Alignment Alignment() const { return m_displayAlignment; }
    void SetAlignment(Qt::Alignment alignment);
    bool BeepOnError() const { return m_beepOnError; }
    void SetBeepOnError(bool value);
    // Leaving the control with a number out of range raises the range error
    // instead of clamping silently.
    bool CheckOnExit() const { return m_checkOnExit; }
    void SetCheckOnExit(bool value) { m_checkOnExit = value; }
    // The text is empty when Value is 0; default true.
    bool ZeroEmpty() const { return m_zeroEmpty; }
    void SetZeroEmpty(bool value);
    // Thousand separators inserted while typing; default false.
    bool FormatOnEditing() const { return m_formatOnEditing; }
    void SetFormatOnEditing(bool value);

    // Empties the text: Value 0 (clamped).
    void Clear();
    // Restores the text of the stored value, all selected (Esc).
    void Reset();
    // The value clamped to the range; with raiseOnError a value out of range
    // raises "Value must be between ... and ...".
    double CheckValue(double value, bool raiseOnError) const;
    // May this character be typed now (at the caret, over the selection)?
    bool IsValidChar(QChar key) const;
    // The formatted text shown when not focused.
    QString GetDisplayText() const;
    // What the edit shows now: its own text while focused, the popup's text
    // while a popup shows, else GetDisplayText().
    QString ShownText() const;
    // Between entering the control and leaving it.
    bool Focused() const { return m_focused; }

    // Leaving is checked as the focus goes (focus-out); a failed check is
    // reported by the edit itself and stops the window's exit handlers.
    void ValidateEdit() override {}
    bool ExitRefused() const override { return m_exitRefused; }

signals:
    // The focus left to another control of the window with a valid number
    // in the text (the window's exit handler).
    void exited();

protected:
    // Rebuilds the text from the stored value (edit format "0.##").
    void DataChanged();
    // Stored value := the text's number, clamped; raises on a text that is
    // no number.
    void ReadValueFromText() const;
    // The range check of leaving the control (with CheckOnExit).
    void CheckRangeOnExit() const;
    // Inserts thousand separators into the typed text (FormatOnEditing).
    void ReformatEditText();
    // Passes precision and error beep to the popup, when there is one.
    virtual void UpdatePopup() {}
    // A key for the popup while it shows; nothing in the base.
    virtual void PopupKeyPress(QChar key) { Q_UNUSED(key); }
    // The text of a number as the edit keeps it while focused.
    QString EditText(double value) const;

    void Change() override;
    QPixmap GetDefaultBitmap() const override;
    void PasteFromClipboard() override;

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void beep() const;
    bool showsOwnText() const;
    void exitControl();
    // The text with `fragment` put over the selection (or at `position`).
    QString textWith(const QString &fragment, int position = -1) const;
    bool acceptsText(const QString &candidate) const;
    // A pasted or dropped text as it goes in (platform/text/amount_text.h:
    // "1000.00" goes in as "1000,00"), at `position` or over the selection;
    // nothing when it is refused.
    std::optional<QString> pastedFragment(const QString &pasted, int position = -1) const;
    // Inserts a pasted fragment when the result stays a number; false when
    // it was refused (beep, the text kept).
    bool insertChecked(const QString &pasted);
    // The text of a number with more decimals than DecimalPlaces (pasted
    // or dropped) rounded to them; a null text when it has no more.
    QString roundedText(const QString &candidate) const;

    mutable double m_value = 0;
    double m_minValue = 0;
    double m_maxValue = 0;
    int m_decimalPlaces = 2;
    QString m_displayFormat;
    Qt::Alignment m_displayAlignment = Qt::AlignRight;
    bool m_beepOnError = true;
    bool m_checkOnExit = false;
    bool m_zeroEmpty = true;
    bool m_formatOnEditing = false;
    bool m_formatting = false;
    bool m_focused = false;
    bool m_exiting = false;
    bool m_exitRefused = false;
};
