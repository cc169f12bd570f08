#pragma once

// The masked edit, taking the framework's mask strings, e.g.
// "999.999.999-99;1;_", "99.999.999/9999-99;1;_", "!99/99/0000;1;_" or
// "999.999.999-99;0;_". A mask has up to three sections separated by ";":
//
//   1. the positions: '0' required digit, '9' optional digit, '#' optional
//      digit or sign, 'L'/'l' letter (required/optional), 'A'/'a' letter or
//      digit, 'C'/'c' any character; '>' upper-cases and '<' lower-cases
//      what follows, "<>" ends the conversion; '\' makes the next character
//      a literal; '!' keeps trailing blanks and drops leading ones in the
//      value without literals; '_' is a literal blank; ':' and '/' are the
//      time and date separators; anything else is a literal;
//   2. "1" (default): Text keeps the literals; "0": Text holds only the
//      characters typed;
//   3. the character shown in positions not yet filled (default '_').
//
// Text() shows unfilled positions as blanks, so an empty CPF edit reads
// "   .   .   -  ", while EditText() is what the user sees ("___.___.___-__").

#include "platform/ui/form.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <vector>

namespace platform {

// A mask string taken apart.
class MaskFormat {
public:
    MaskFormat() = default;
    explicit MaskFormat(const QString &mask);

    bool isEmpty() const { return m_positions.empty(); }
    const QString &mask() const { return m_mask; }
    bool saveLiterals() const { return m_saveLiterals; }
    QChar blank() const { return m_blank; }
    int length() const { return int(m_positions.size()); }
    bool isLiteral(int pos) const { return m_positions[size_t(pos)].literal; }
    bool isRequired(int pos) const { return m_positions[size_t(pos)].required; }
    // Whether `c` may stand in input position `pos`.
    bool accepts(int pos, QChar c) const;

    // The same mask in Qt's input-mask notation (required positions are
    // checked here, on exit, so Qt sees them all as optional).
    QString qtInputMask() const;
    // The edit text for a value: the value's characters go into the input
    // positions in turn; a value character equal to the literal of a literal
    // position is taken as that literal; a blank, the blank character or a
    // character a position refuses leaves the position unfilled.
    QString editText(const QString &value) const;
    // The value of an edit text: unfilled positions as blanks, with the
    // literals (section 2 "1") or without them and without the leading
    // ('!') or trailing blanks (section 2 "0").
    QString text(const QString &editText) const;
    // Whether an edit text has any position filled.
    bool hasInput(const QString &editText) const;
    // The first required position left unfilled, or -1.
    int firstMissing(const QString &editText) const;

private:
    enum class Kind { Literal, Digit, DigitOrSign, Letter, LetterOrDigit, Any };
    enum class Case { None, Upper, Lower };
    struct Position {
        bool literal = false;
        QChar character; // the literal
        Kind kind = Kind::Literal;
        bool required = false;
        Case caseMode = Case::None;
    };
    QChar converted(int pos, QChar c) const;

    QString m_mask;
    std::vector<Position> m_positions;
    bool m_saveLiterals = true;
    bool m_reverse = false;
    QChar m_blank = QLatin1Char('_');
};

// Laying a line edit's text out (shaping it) is a good part of every
// keystroke. While `edit` shows only digits, signs, blanks and the
// separators of the usual masks, it asks Qt to skip shaping
// (QFont::PreferNoShaping), provided that its font lays every pair of those
// characters out exactly alike either way: nothing on the screen changes.
// A text with any other character is shaped as usual. Call once, when the
// edit is made.
void PlainDigitShaping(QLineEdit *edit);
// The font to measure `text` with: `font` asking to skip shaping when the
// text holds only those characters and the font lays them out alike either
// way (the same sizes, measured faster); `font` itself otherwise.
QFont FontToMeasureDigits(const QFont &font, const QString &text);

// The value formatted by a mask, as the masked edit's Text would give it.
QString FormatMaskText(const QString &mask, const QString &value);

// A clerk types without waiting for the focus to settle: keys may reach a
// masked edit before it has been told that it has the focus, or after the
// text was put in anew with the cursor at its end. A character typed into
// such an edit goes where entering it would have put it: to the first
// position when the edit shows no input yet (`hasInput` false), over the
// whole text when the edit has not yet taken the focus.
void PrepareMaskedTyping(QLineEdit *edit, const QKeyEvent *event, bool hasInput);
// The same for an edit without a mask: the first character typed before the
// edit was told of its focus types over its whole text, as entering by Tab
// or Enter would have selected it (a document left from the title before).
void PrepareTypingBeforeFocus(QLineEdit *edit, const QKeyEvent *event);
// The edit was told of its focus (called from its focus-in handler).
void MaskedEditFocused(QLineEdit *edit);

// Inserts a plain character typed into a line edit as QLineEdit would:
// true when it did (the event is accepted), false for any other key, which
// the edit must handle itself. QLineEdit compares every key with some
// thirty standard shortcuts before it inserts a character, each comparison
// building the platform's list of bindings; none of them is a plain
// character. (The caret's blink restarts as the key is released.)
bool InsertTypedCharacter(QLineEdit *edit, QKeyEvent *event);

// A character typed into a line edit keeps it from the window's shortcuts,
// and Enter is left to them (QLineEdit's own answers, without its look
// through every standard key, none of which is either). Returns false,
// leaving the event alone, for any other key; call from event() on
// QEvent::ShortcutOverride and return true when it does.
bool TypingShortcutOverride(QLineEdit *edit, QKeyEvent *event);

// The characters an edit takes, typed or pasted; an empty function takes
// every character.
using CharacterFilter = std::function<bool(QChar)>;

// What of `text`, put into `edit` at its cursor (over its selection),
// typing it would have put in: only the characters `accepts` takes; and,
// under a mask (`mask` neither null nor empty), nothing at all when none of
// them fits an input position from the cursor on. An empty result must
// change nothing: letters pasted over a selected date leave it as it was
// (a line edit under a mask would clear the selection and put in nothing).
QString InsertableText(const QLineEdit *edit, const MaskFormat *mask, const CharacterFilter &accepts,
                       const QString &text);
// Puts `insertable(text)` in at the cursor, over the selection; nothing
// when that is empty.
void InsertPasted(QLineEdit *edit, const QString &text, const std::function<QString(const QString &)> &insertable);
// The ways other than the paste key that text goes into a line edit: the
// context menu's "Paste", the middle button's paste of the selection, and a
// drop from elsewhere; each puts in only `insertable(text)`. Call from the
// edit's event(): true when it dealt with `event`.
bool FilterPastedText(QLineEdit *edit, QEvent *event, const std::function<QString(const QString &)> &insertable);
// Whether `event` is one FilterPastedText deals with (a cheap test first).
inline bool IsPasteEvent(const QEvent *event)
{
    return event->type() == QEvent::ContextMenu || event->type() == QEvent::MouseButtonRelease
           || event->type() == QEvent::Drop;
}

// A plain line edit that types as the edits of this framework do: a
// character goes in directly (InsertTypedCharacter) and is kept from the
// window's shortcuts. For the edits a window types many values into; it
// behaves as QLineEdit.
class LineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LineEdit(QWidget *parent = nullptr) : QLineEdit(parent) { PlainDigitShaping(this); }

    // Only these characters go in, typed or pasted (a paste keeps those it
    // holds and drops the rest); others typed are dropped without a word.
    void SetAcceptedCharacters(CharacterFilter accepts) { m_accepts = std::move(accepts); }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    CharacterFilter m_accepts;
};

} // namespace platform

class TMaskEdit : public QLineEdit, public platform::ExitValidator {
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget *parent = nullptr);

    QString EditMask() const { return m_format.mask(); }
    // Changes the mask at any time; the text is kept (an edit whose
    // positions are all unfilled becomes empty when the mask is removed).
    void SetEditMask(const QString &mask);
    void RemoveMask() { SetEditMask(QString()); }
    bool IsMasked() const { return !m_format.isEmpty(); }

    // The value (see above); without a mask, the plain text.
    QString Text() const;
    void SetText(const QString &value);
    // What the edit shows, blank characters included.
    QString EditText() const;
    void SetEditText(const QString &editText);

    // QLineEdit's own text() leaves out unfilled positions; these follow
    // the framework.
    QString text() const { return Text(); }
    void setText(const QString &value) { SetText(value); }

    bool Modified() const { return isModified(); }

    // Only these characters go in, typed or pasted, as in LineEdit. Under
    // a mask, a character goes in only where the mask takes it; a paste
    // with nothing the mask takes leaves the text (and the selection) as
    // it was.
    void SetAcceptedCharacters(platform::CharacterFilter accepts) { m_accepts = std::move(accepts); }
    // Puts in what typing `text` here would have put in (the paste key,
    // the context menu, the middle button and drops come here).
    void PasteText(const QString &text);

    // On leaving: a changed text with a required position unfilled raises
    // "Invalid input value.  Use escape key to abandon changes" with the
    // cursor on that position.
    void ValidateEdit() override;

protected:
    bool event(QEvent *event) override;
    // Esc gives a changed text back as it was.
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    // A click into an empty masked edit leaves the cursor at its first
    // position, wherever it fell: typing fills the edit from the start.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void remember();
    QString insertable(const QString &text) const;

    platform::MaskFormat m_format;
    QString m_savedEditText;
    platform::CharacterFilter m_accepts;
};
