#include "registers/db_controls.h"

#include "core/utils.h"
#include "platform/data/field.h"

#include <QKeyEvent>

TDBEdit::TDBEdit(QWidget *parent) : TMaskEdit(parent), m_link(new platform::FieldDataLink(this))
{
    // The edit shows its field: emptying a window's entry controls leaves
    // it alone, enabling or disabling them includes it.
    static const bool registrado = [] {
        RegistraTipoCampo<TDBEdit>(std::function<void(TDBEdit *)>(), true);
        return true;
    }();
    Q_UNUSED(registrado);
    connect(m_link, &platform::FieldDataLink::fieldChanged, this, [this] { mostra(); });
    connect(m_link, &platform::FieldDataLink::writeData, this, [this] { grava(); });
    connect(m_link, &platform::DataLink::editingChanged, this, [this] { mostra(); });
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!m_mostrando)
            m_link->Modified();
    });
}

void TDBEdit::SetDataSource(platform::DataSource *source)
{
    m_link->setDataSource(source);
    mostra();
}

void TDBEdit::SetDataField(const QString &name)
{
    m_link->setFieldName(name);
    mostra();
}

void TDBEdit::RefreshField()
{
    m_link->Reset();
}

void TDBEdit::mostra()
{
    m_mostrando = true;
    platform::Field *field = m_link->field();
    if (!field) {
        SetEditMask(QString());
        SetText(QString());
        m_mostrando = false;
        return;
    }
    if (field->EditMask() != EditMask()) {
        // The text is shown anew below; the old one must not be carried.
        QLineEdit::clear();
        SetEditMask(field->EditMask());
    }
    if (!IsMasked())
        setMaxLength(field->IsText() && field->Size() > 0 ? field->Size() : 32767);
    // Numbers stand at the right, as in a column of amounts; they are
    // typed from the left.
    const bool editando = hasFocus() && m_link->CanModify();
    setAlignment(editando ? Qt::AlignLeft | Qt::AlignVCenter : field->Alignment() | Qt::AlignVCenter);
    // Showing the same text again (on entering, when the record goes into
    // edit) keeps the cursor and the selection where entering put them.
    const QString antes = EditText();
    const int cursor = cursorPosition();
    const bool tudo = hasSelectedText() && selectionStart() == 0 && selectionLength() >= displayText().size();
    if (editando)
        SetText(field->Text());
    else
        SetText(field->DisplayText());
    if (hasFocus() && EditText() == antes) {
        if (tudo)
            selectAll();
        else
            setCursorPosition(cursor);
    }
    setModified(false);
    m_mostrando = false;
}

void TDBEdit::grava()
{
    platform::Field *field = m_link->field();
    if (!field)
        return;
    QString value = Text();
    if (IsMasked() && !platform::MaskFormat(EditMask()).hasInput(EditText()))
        value.clear();
    if (m_charCase == ecUpperCase)
        value = value.toUpper();
    field->setText(value);
}

void TDBEdit::UpdateRecord()
{
    if (m_link->IsModified())
        grava(); // the field's change shows it again and clears the flag
}

void TDBEdit::ValidateEdit()
{
    TMaskEdit::ValidateEdit();
    UpdateRecord();
}

bool TDBEdit::comecaEdicao()
{
    if (!m_link->field())
        return false;
    return m_link->Editing() || m_link->Edit();
}

void TDBEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool altera = (!text.isEmpty() && text.at(0).isPrint()) || event->key() == Qt::Key_Backspace
                        || event->key() == Qt::Key_Delete || event->matches(QKeySequence::Paste)
                        || event->matches(QKeySequence::Cut);
    if (event->key() == Qt::Key_Escape && m_link->IsModified()) {
        m_link->Reset();
        selectAll();
        event->accept();
        return;
    }
    if (altera && !comecaEdicao()) {
        event->accept();
        return;
    }
    if (m_charCase == ecUpperCase && !text.isEmpty() && text != text.toUpper()) {
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), text.toUpper(), event->isAutoRepeat(),
                        ushort(event->count()));
        TMaskEdit::keyPressEvent(&upper);
        event->setAccepted(upper.isAccepted());
        return;
    }
    TMaskEdit::keyPressEvent(event);
}

void TDBEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty() && !comecaEdicao()) {
        event->accept();
        return;
    }
    TMaskEdit::inputMethodEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent *event)
{
    TMaskEdit::focusInEvent(event);
    if (!m_link->IsModified())
        mostra();
}

void TDBEdit::focusOutEvent(QFocusEvent *event)
{
    TMaskEdit::focusOutEvent(event);
    // A popup or a message box taking the focus is not leaving the edit.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (!m_link->IsModified())
        mostra();
}

// ---------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(QWidget *parent) : QCheckBox(parent), m_link(new platform::FieldDataLink(this))
{
    setTristate(false);
    connect(m_link, &platform::FieldDataLink::fieldChanged, this, [this] { mostra(); });
}

void TDBCheckBox::SetDataSource(platform::DataSource *source)
{
    m_link->setDataSource(source);
    mostra();
}

void TDBCheckBox::SetDataField(const QString &name)
{
    m_link->setFieldName(name);
    mostra();
}

void TDBCheckBox::mostra()
{
    m_mostrando = true;
    Qt::CheckState state = Qt::PartiallyChecked;
    if (platform::Field *field = m_link->field(); field && !field->IsNull()) {
        const QString text = field->Text();
        if (text.compare(ValueChecked, Qt::CaseInsensitive) == 0)
            state = Qt::Checked;
        else if (text.compare(ValueUnchecked, Qt::CaseInsensitive) == 0)
            state = Qt::Unchecked;
    } else if (!field) {
        state = Qt::Unchecked;
    }
    setCheckState(state);
    m_mostrando = false;
}

void TDBCheckBox::nextCheckState()
{
    // A click changes the record: the data set goes into edit mode first,
    // and the box stays as it is when it cannot.
    platform::Field *field = m_link->field();
    if (!field || !(m_link->Editing() || m_link->Edit()))
        return;
    const bool marcar = checkState() != Qt::Checked;
    field->setText(marcar ? ValueChecked : ValueUnchecked);
    mostra();
}
