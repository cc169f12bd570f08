#pragma once

// The calculator: an engine with a display text, a pending operator and a
// saved operand, plus its grid of keys. It drops down under the calculator
// edit (calculator_popup.h) and can also stand alone.
//
// Keys reach the engine as characters, as the keyboard types them:
//   '0'..'9'  digits            ',' '.'  decimal separator
//   '_'       change sign       'Q'      square root       'R'  1/x
//   '+' '-' '*' '/'  operators  '%'      percent           '='  result
//   '\r'      Enter (result)    '\b'     Backspace         'C'  clear
//   '\x1b'    Esc (clear, through the C key)
//   '\x03'    Ctrl+C (copy the display)   '\x16'  Ctrl+V (paste a number)

#include "controls/ex_speed_button.h"

#include <QChar>
#include <QFrame>
#include <QList>
#include <QString>

class QKeyEvent;

namespace calc {
inline constexpr QChar Enter = QChar(13);
inline constexpr QChar Backspace = QChar(8);
inline constexpr QChar Escape = QChar(27);
inline constexpr QChar CtrlC = QChar(3);
inline constexpr QChar CtrlV = QChar(22);

// The calculator character of a key press, or a null QChar when the key
// means nothing to the calculator. The keypad's decimal key always gives the
// decimal separator, whatever the keyboard layout.
QChar KeyChar(const QKeyEvent *event);
} // namespace calc

// One key of the calculator. Kind 1..22 as in KeyString(); Tag() = kind - 1.
class TCalcButton : public TExSpeedButton {
    Q_OBJECT
public:
    TCalcButton(int kind, QWidget *parent);
    int Kind() const { return m_kind; }
    int Tag() const { return m_kind - 1; }

    // The 22 key characters in kind order: "0123456789_./*-+Q%R=", Backspace, "C".
    static QString KeyString();

private:
    int m_kind;
};

class TCalculatorPanel : public QFrame {
    Q_OBJECT
public:
    enum State { csFirst = 0, csValid = 1, csError = 2 };

    explicit TCalculatorPanel(QWidget *parent = nullptr);

    // What the calculator shows: "0" when new, "Error" after a failed
    // operation, otherwise the number as typed or computed.
    QString DisplayText() const { return m_text; }
    State Status() const { return m_status; }
    QChar PendingOperator() const { return m_operator; }
    double Operand() const { return m_operand; }

    int Precision() const { return m_precision; }
    void SetPrecision(int precision); // significant digits shown; at least 2
    bool BeepOnError() const { return m_beepOnError; }
    void SetBeepOnError(bool beep) { m_beepOnError = beep; }

    // Shows x with Precision() significant digits.
    void SetDisplay(double x);
    // The number shown; 0 while "Error" shows.
    double GetDisplay() const;
    // In the new-number state starts a new number: entering, display "0".
    void CheckFirst();
    // New number, display 0, nothing pending.
    void Clear();
    // Error state, display "Error", beep.
    void Error();

    // The engine: one key character (see the top of this header).
    void CalcKey(QChar key);
    // Keyboard entry: clicks the key for the character when there is one,
    // else hands the character straight to CalcKey.
    void CalcKeyPress(QChar key);
    // The key that a character stands for, or none.
    TCalcButton *FindButton(QChar key) const;
    // A click on a key: CalcKey with the key's character.
    void BtnClick(TCalcButton *button);

    void CopyDisplay();
    void PasteDisplay();

    const QList<TCalcButton *> &Buttons() const { return m_buttons; }

signals:
    // After every change of DisplayText().
    void displayChanged();
    // After '=', '%' or Enter.
    void result();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setText(const QString &text);
    void operatorKey(QChar key);
    void beep() const;

    QString m_text = QStringLiteral("0");
    State m_status = csFirst;
    QChar m_operator = u'=';
    double m_operand = 0;
    int m_precision = 15;
    bool m_beepOnError = true;
    // The display holds a computed or pasted number that the next operator
    // takes as its right operand even though it was not typed.
    bool m_suppliedOperand = false;
    QList<TCalcButton *> m_buttons;
};

// The calculator placed inside the drop-down: it never takes the focus from
// the edit, while its keys still take mouse clicks.
class TLocCalculator : public TCalculatorPanel {
    Q_OBJECT
public:
    explicit TLocCalculator(QWidget *parent = nullptr);
};

// The bold message font the calculator is drawn with.
QFont CalculatorFont();
