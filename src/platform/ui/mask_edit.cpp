#include "platform/ui/mask_edit.h"

#include "platform/text/error.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QTextLayout>

#include <algorithm>

namespace platform {

namespace {
// Characters that Qt's input masks read as commands.
const QString kQtMaskSpecials = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};");
} // namespace

MaskFormat::MaskFormat(const QString &mask) : m_mask(mask)
{
    // Section 1 ends at the first ';' not escaped by '\'.
    int end = 0;
    while (end < mask.size() && mask[end] != QLatin1Char(';')) {
        if (mask[end] == QLatin1Char('\\'))
            ++end;
        ++end;
    }
    const QString positions = mask.left(end);
    if (end < mask.size()) {
        const QString rest = mask.mid(end + 1);
        const int second = rest.indexOf(QLatin1Char(';'));
        const QString save = second < 0 ? rest : rest.left(second);
        m_saveLiterals = !save.startsWith(QLatin1Char('0'));
        if (second >= 0 && second + 1 < rest.size())
            m_blank = rest[second + 1];
    }

    Case caseMode = Case::None;
    for (int i = 0; i < positions.size(); ++i) {
        const QChar c = positions[i];
        Position p;
        p.caseMode = caseMode;
        switch (c.unicode()) {
        case '!': m_reverse = true; continue;
        case '>': caseMode = Case::Upper; continue;
        case '<':
            if (i + 1 < positions.size() && positions[i + 1] == QLatin1Char('>')) {
                caseMode = Case::None;
                ++i;
            } else {
                caseMode = Case::Lower;
            }
            continue;
        case '\\':
            if (i + 1 >= positions.size())
                continue;
            p.literal = true;
            p.character = positions[++i];
            break;
        case '0': p.kind = Kind::Digit; p.required = true; break;
        case '9': p.kind = Kind::Digit; break;
        case '#': p.kind = Kind::DigitOrSign; break;
        case 'L': p.kind = Kind::Letter; p.required = true; break;
        case 'l': p.kind = Kind::Letter; break;
        case 'A': p.kind = Kind::LetterOrDigit; p.required = true; break;
        case 'a': p.kind = Kind::LetterOrDigit; break;
        case 'C': p.kind = Kind::Any; p.required = true; break;
        case 'c': p.kind = Kind::Any; break;
        case '_': p.literal = true; p.character = QLatin1Char(' '); break;
        default: p.literal = true; p.character = c; break;
        }
        m_positions.push_back(p);
    }
}

bool MaskFormat::accepts(int pos, QChar c) const
{
    const Position &p = m_positions[size_t(pos)];
    switch (p.kind) {
    case Kind::Literal: return c == p.character;
    case Kind::Digit: return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    case Kind::DigitOrSign:
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-');
    case Kind::Letter: return c.isLetter();
    case Kind::LetterOrDigit: return c.isLetterOrNumber();
    case Kind::Any: return c.isPrint() && c != m_blank && c != QLatin1Char(' ');
    }
    return false;
}

QChar MaskFormat::converted(int pos, QChar c) const
{
    switch (m_positions[size_t(pos)].caseMode) {
    case Case::Upper: return c.toUpper();
    case Case::Lower: return c.toLower();
    case Case::None: break;
    }
    return c;
}

QString MaskFormat::qtInputMask() const
{
    if (isEmpty())
        return QString();
    QString qt;
    Case current = Case::None;
    for (const Position &p : m_positions) {
        if (p.caseMode != current) {
            qt += p.caseMode == Case::Upper ? QLatin1Char('>') : p.caseMode == Case::Lower ? QLatin1Char('<')
                                                                                           : QLatin1Char('!');
            current = p.caseMode;
        }
        switch (p.kind) {
        case Kind::Literal:
            if (kQtMaskSpecials.contains(p.character))
                qt += QLatin1Char('\\');
            qt += p.character;
            break;
        case Kind::Digit: qt += QLatin1Char('0'); break;
        case Kind::DigitOrSign: qt += QLatin1Char('#'); break;
        case Kind::Letter: qt += QLatin1Char('a'); break;
        case Kind::LetterOrDigit: qt += QLatin1Char('n'); break;
        case Kind::Any: qt += QLatin1Char('x'); break;
        }
    }
    qt += QLatin1Char(';');
    qt += m_blank;
    return qt;
}

QString MaskFormat::editText(const QString &value) const
{
    QString source = value;
    if (m_reverse && !m_saveLiterals) {
        // Without literals a '!' mask takes a short value at its right end.
        int inputs = 0;
        for (const Position &p : m_positions)
            inputs += p.literal ? 0 : 1;
        if (source.size() < inputs)
            source = QString(inputs - source.size(), QLatin1Char(' ')) + source;
    }
    QString result;
    result.reserve(length());
    int j = 0;
    for (int pos = 0; pos < length(); ++pos) {
        const Position &p = m_positions[size_t(pos)];
        if (p.literal) {
            if (j < source.size() && source[j] == p.character)
                ++j;
            result += p.character;
            continue;
        }
        if (j < source.size()) {
            const QChar c = converted(pos, source[j++]);
            result += accepts(pos, c) ? c : m_blank;
        } else {
            result += m_blank;
        }
    }
    return result;
}

QString MaskFormat::text(const QString &editText) const
{
    QString result;
    for (int pos = 0; pos < length(); ++pos) {
        const Position &p = m_positions[size_t(pos)];
        const QChar c = pos < editText.size() ? editText[pos] : m_blank;
        if (p.literal) {
            if (m_saveLiterals)
                result += p.character;
            continue;
        }
        result += c == m_blank ? QLatin1Char(' ') : c;
    }
    if (!m_saveLiterals) {
        if (m_reverse) {
            int start = 0;
            while (start < result.size() && result[start] == QLatin1Char(' '))
                ++start;
            result = result.mid(start);
        } else {
            int end = result.size();
            while (end > 0 && result[end - 1] == QLatin1Char(' '))
                --end;
            result.truncate(end);
        }
    }
    return result;
}

bool MaskFormat::hasInput(const QString &editText) const
{
    for (int pos = 0; pos < length() && pos < editText.size(); ++pos)
        if (!isLiteral(pos) && editText[pos] != m_blank && editText[pos] != QLatin1Char(' '))
            return true;
    return false;
}

int MaskFormat::firstMissing(const QString &editText) const
{
    for (int pos = 0; pos < length(); ++pos) {
        if (isLiteral(pos) || !isRequired(pos))
            continue;
        if (pos >= editText.size() || editText[pos] == m_blank || editText[pos] == QLatin1Char(' '))
            return pos;
    }
    return -1;
}

namespace {

// What a digit edit shows: digits, signs, blanks and the separators of the
// usual masks.
const QString &digitCharacters()
{
    static const QString chars = QStringLiteral("0123456789.,-+/:()_ ");
    return chars;
}

bool isDigitCharacter(QChar c)
{
    return digitCharacters().contains(c);
}

// Every pair of those characters side by side.
QString digitPairs()
{
    QString pairs;
    for (QChar a : digitCharacters())
        for (QChar b : digitCharacters())
            pairs.append(a).append(b);
    return pairs;
}

// The glyphs of `text` in `font` and where they stand, as a line edit lays
// them out.
std::pair<QList<quint32>, QList<QPointF>> glyphsOf(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::pair<QList<quint32>, QList<QPointF>> glyphs;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        glyphs.first += run.glyphIndexes();
        glyphs.second += run.positions();
    }
    return glyphs;
}

QFont withShaping(QFont font, bool shaped)
{
    font.setStyleStrategy(QFont::StyleStrategy(shaped ? font.styleStrategy() & ~QFont::PreferNoShaping
                                                      : font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

// Whether `font` lays the digit characters out alike with and without shaping.
bool digitsAlikeUnshaped(const QFont &font)
{
    // The same font asked again and again (the labels of a window): the
    // last answer, without building the font's key.
    // (Kept for the life of the program: a font must not be destroyed
    // after the application object that loaded it.)
    static QFont *const last = new QFont;
    static bool lastAlike = false;
    static bool lastKnown = false;
    if (lastKnown && font == *last)
        return lastAlike;
    static QHash<QString, bool> known;
    const QFont shaped = withShaping(font, true);
    const QString key = shaped.key();
    const auto it = known.constFind(key);
    bool alike;
    if (it != known.constEnd()) {
        alike = *it;
    } else {
        static const QString pairs = digitPairs();
        alike = glyphsOf(pairs, shaped) == glyphsOf(pairs, withShaping(font, false));
        known.insert(key, alike);
    }
    *last = font;
    lastAlike = alike;
    lastKnown = true;
    return alike;
}

// Follows an edit's text and font, asking for shaping only when needed.
class DigitShaping : public QObject {
public:
    explicit DigitShaping(QLineEdit *edit) : QObject(edit), m_edit(edit)
    {
        setObjectName(QStringLiteral("platformDigitShaping"));
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, &DigitShaping::apply);
        apply();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit && event->type() == QEvent::FontChange && !m_applying) {
            m_alike = -1;   // another font: check it again
            m_ours = false; // and whatever was asked of it stays asked
            apply();
        }
        return false;
    }

private:
    void apply()
    {
        const QString shown = m_edit->displayText();
        if (shown.isEmpty())
            return; // nothing to lay out
        const bool digits = std::all_of(shown.begin(), shown.end(), isDigitCharacter);
        const bool skipping = m_edit->font().styleStrategy() & QFont::PreferNoShaping;
        if (m_alike < 0 && digits)
            m_alike = digitsAlikeUnshaped(m_edit->font()) ? 1 : 0;
        const bool skip = digits && m_alike == 1;
        if (skip == skipping)
            return;
        m_applying = true;
        if (!m_edit->testAttribute(Qt::WA_SetFont) || m_ours) {
            // Nothing asked of the edit's font but this: it keeps following
            // its window's font.
            QFont strategy;
            if (skip)
                strategy.setStyleStrategy(withShaping(m_edit->font(), false).styleStrategy());
            m_edit->setFont(strategy);
            m_ours = skip;
        } else {
            m_edit->setFont(withShaping(m_edit->font(), !skip)); // the window's own font, shaping aside
        }
        m_applying = false;
    }

    QLineEdit *m_edit;
    int m_alike = -1;    // whether the edit's font lays digits out alike unshaped; -1 unknown
    bool m_ours = false; // the edit's font asks for nothing but what this set
    bool m_applying = false;
};

} // namespace

QFont FontToMeasureDigits(const QFont &font, const QString &text)
{
    if (text.isEmpty() || (font.styleStrategy() & QFont::PreferNoShaping)
        || !std::all_of(text.begin(), text.end(), isDigitCharacter) || !digitsAlikeUnshaped(font))
        return font;
    return withShaping(font, false);
}

void PlainDigitShaping(QLineEdit *edit)
{
    if (!edit->findChild<DigitShaping *>(QStringLiteral("platformDigitShaping"), Qt::FindDirectChildrenOnly))
        new DigitShaping(edit);
}

QString FormatMaskText(const QString &mask, const QString &value)
{
    const MaskFormat format(mask);
    if (format.isEmpty())
        return value;
    return format.text(format.editText(value));
}

namespace {
// The edits that keys reach before they have been told of their focus,
// once the first of those keys has been placed (compared, never used).
QSet<const QLineEdit *> &typedBeforeFocus()
{
    static QSet<const QLineEdit *> edits;
    return edits;
}

void focusTold(const QLineEdit *edit)
{
    if (!typedBeforeFocus().isEmpty())
        typedBeforeFocus().remove(edit);
}
} // namespace

namespace {

// A printable character without command modifiers, typed into an editable edit.
bool isTypedCharacter(const QLineEdit *edit, const QKeyEvent *event)
{
    if (edit->isReadOnly())
        return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString typed = event->text();
    return !typed.isEmpty() && typed.at(0).isPrint();
}

// The first key that reaches the edit before it has been told of its focus:
// true once, until the edit is told.
bool firstKeyBeforeFocus(QLineEdit *edit)
{
    if (typedBeforeFocus().contains(edit))
        return false;
    typedBeforeFocus().insert(edit);
    QObject::connect(edit, &QObject::destroyed, [edit] { typedBeforeFocus().remove(edit); });
    return true;
}

} // namespace

void PrepareMaskedTyping(QLineEdit *edit, const QKeyEvent *event, bool hasInput)
{
    if (edit->inputMask().isEmpty() || !isTypedCharacter(edit, event))
        return;
    if (edit->hasFocus()) {
        focusTold(edit);
        // An empty edit's cursor left at its end (where putting a text in
        // leaves it) takes nothing: typing starts at the first position.
        if (!hasInput && !edit->hasSelectedText() && edit->cursorPosition() >= edit->displayText().size())
            edit->setCursorPosition(0);
        return;
    }
    // The first key before the focus is told does what entering would do.
    if (!firstKeyBeforeFocus(edit))
        return;
    if (hasInput)
        edit->selectAll();
    else
        edit->setCursorPosition(0);
}

void PrepareTypingBeforeFocus(QLineEdit *edit, const QKeyEvent *event)
{
    if (!isTypedCharacter(edit, event))
        return;
    if (edit->hasFocus()) {
        focusTold(edit);
        return;
    }
    // Entering by Tab or Enter selects the whole text, to be typed over.
    if (firstKeyBeforeFocus(edit) && !edit->text().isEmpty())
        edit->selectAll();
}

bool TypingShortcutOverride(QLineEdit *edit, QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Enter is none of QLineEdit's standard keys: it leaves it to the window.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier))
        return true;
    if ((modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier && modifiers != Qt::KeypadModifier)
        || event->key() >= Qt::Key_Escape)
        return false;
    if (!edit->isReadOnly())
        event->accept();
    return true;
}

bool InsertTypedCharacter(QLineEdit *edit, QKeyEvent *event)
{
    if (event->type() != QEvent::KeyPress || event->key() >= Qt::Key_Escape || !isTypedCharacter(edit, event)
        || edit->echoMode() != QLineEdit::Normal || edit->completer())
        return false;
    edit->insert(event->text());
    event->accept();
    return true;
}

void MaskedEditFocused(QLineEdit *edit)
{
    focusTold(edit);
}

QString InsertableText(const QLineEdit *edit, const MaskFormat *mask, const CharacterFilter &accepts,
                       const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (!accepts || accepts(c))
            kept += c;
    if (kept.isEmpty() || !mask || mask->isEmpty())
        return kept;
    // The mask places each character in the next position that takes it
    // and skips the others; what matters here is whether any goes in.
    const int from = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    for (int pos = std::max(0, from); pos < mask->length(); ++pos) {
        if (mask->isLiteral(pos))
            continue;
        for (const QChar c : kept)
            if (mask->accepts(pos, c))
                return kept;
    }
    return QString();
}

void InsertPasted(QLineEdit *edit, const QString &text, const std::function<QString(const QString &)> &insertable)
{
    if (edit->isReadOnly())
        return;
    const QString kept = insertable(text);
    if (!kept.isEmpty())
        edit->insert(kept);
}

bool FilterPastedText(QLineEdit *edit, QEvent *event, const std::function<QString(const QString &)> &insertable)
{
    switch (event->type()) {
    case QEvent::ContextMenu: {
        // The standard menu, its "Paste" going through the same filter. The
        // line edit's actions carry no names: they are known by their texts.
        QMenu *menu = edit->createStandardContextMenu();
        for (QAction *action : menu->actions()) {
            if (action->text().section(u'\t', 0, 0) != QLineEdit::tr("&Paste"))
                continue;
            action->disconnect();
            QObject::connect(action, &QAction::triggered, edit, [edit, insertable] {
                InsertPasted(edit, QGuiApplication::clipboard()->text(), insertable);
            });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // The middle button pastes the selection of other programs.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton || edit->isReadOnly()
            || !QGuiApplication::clipboard()->supportsSelection())
            return false;
        edit->deselect();
        InsertPasted(edit, QGuiApplication::clipboard()->text(QClipboard::Selection), insertable);
        event->accept();
        return true;
    }
    case QEvent::Drop: {
        // A text dragged within the edit is already its own.
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->source() == edit || edit->isReadOnly() || !drop->mimeData()->hasText())
            return false;
        edit->setCursorPosition(edit->cursorPositionAt(drop->position().toPoint()));
        InsertPasted(edit, drop->mimeData()->text(), insertable);
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

bool LineEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && TypingShortcutOverride(this, static_cast<QKeyEvent *>(event)))
        return true;
    if (m_accepts && IsPasteEvent(event)
        && FilterPastedText(this, event, [this](const QString &text) {
               return InsertableText(this, nullptr, m_accepts, text);
           }))
        return true;
    return QLineEdit::event(event);
}

void LineEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_accepts) {
        if (event->matches(QKeySequence::Paste)) {
            InsertPasted(this, QGuiApplication::clipboard()->text(),
                         [this](const QString &text) { return InsertableText(this, nullptr, m_accepts, text); });
            event->accept();
            return;
        }
        if (isTypedCharacter(this, event) && InsertableText(this, nullptr, m_accepts, event->text()).isEmpty()) {
            event->accept(); // dropped without a word
            return;
        }
    }
    if (!InsertTypedCharacter(this, event))
        QLineEdit::keyPressEvent(event);
}

} // namespace platform

TMaskEdit::TMaskEdit(QWidget *parent) : QLineEdit(parent)
{
    platform::PlainDigitShaping(this);
}

void TMaskEdit::SetEditMask(const QString &mask)
{
    if (mask == m_format.mask()) {
        // The same mask: the text stays as it is, taken as the edit's own.
        setModified(false);
        remember();
        return;
    }
    QString carried;
    if (IsMasked()) {
        // What the user sees, unfilled positions as blanks and literals kept.
        const QString shown = EditText();
        if (m_format.hasInput(shown)) {
            for (int pos = 0; pos < m_format.length() && pos < shown.size(); ++pos)
                carried += shown[pos] == m_format.blank() ? QLatin1Char(' ') : shown[pos];
        }
    } else {
        carried = QLineEdit::text();
    }
    m_format = platform::MaskFormat(mask);
    QLineEdit::setInputMask(m_format.qtInputMask());
    SetText(carried);
}

QString TMaskEdit::Text() const
{
    if (!IsMasked())
        return QLineEdit::text();
    return m_format.text(EditText());
}

void TMaskEdit::SetText(const QString &value)
{
    if (IsMasked())
        QLineEdit::setText(m_format.editText(value));
    else
        QLineEdit::setText(value);
    remember();
}

QString TMaskEdit::EditText() const
{
    return IsMasked() ? QLineEdit::displayText() : QLineEdit::text();
}

void TMaskEdit::SetEditText(const QString &editText)
{
    SetText(editText);
}

void TMaskEdit::ValidateEdit()
{
    if (!IsMasked() || !isModified())
        return;
    const int missing = m_format.firstMissing(EditText());
    if (missing < 0)
        return;
    setCursorPosition(missing);
    throw platform::Error(QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
}

QString TMaskEdit::insertable(const QString &text) const
{
    return platform::InsertableText(this, IsMasked() ? &m_format : nullptr, m_accepts, text);
}

void TMaskEdit::PasteText(const QString &text)
{
    platform::InsertPasted(this, text, [this](const QString &t) { return insertable(t); });
}

bool TMaskEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride
        && platform::TypingShortcutOverride(this, static_cast<QKeyEvent *>(event)))
        return true;
    if (platform::IsPasteEvent(event)
        && platform::FilterPastedText(this, event, [this](const QString &t) { return insertable(t); }))
        return true;
    return QLineEdit::event(event);
}

void TMaskEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && IsMasked() && isModified()) {
        QLineEdit::setText(m_savedEditText);
        setModified(false);
        selectAll();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteText(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    if (IsMasked())
        platform::PrepareMaskedTyping(this, event, m_format.hasInput(EditText()));
    else
        platform::PrepareTypingBeforeFocus(this, event);
    // A character the edit does not take changes nothing (under a mask the
    // line edit would clear the selection and put nothing in).
    if (platform::isTypedCharacter(this, event) && insertable(event->text()).isEmpty()) {
        event->accept();
        return;
    }
    if (!platform::InsertTypedCharacter(this, event))
        QLineEdit::keyPressEvent(event);
}

void TMaskEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && IsMasked() && !hasSelectedText() && !m_format.hasInput(EditText()))
        setCursorPosition(0);
}

void TMaskEdit::focusInEvent(QFocusEvent *event)
{
    platform::MaskedEditFocused(this);
    if (!isModified())
        remember();
    QLineEdit::focusInEvent(event);
}

void TMaskEdit::remember()
{
    m_savedEditText = EditText();
}
