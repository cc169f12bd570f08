/*
 * Keeps a QButtonGroup of exclusive radio buttons in step with m_index. SetItems rebuilds the
 * buttons, arrange lays them out column by column in a grid, and choose checks a button from code.
 * A user's click reaches itemIndexChanged through the group's idToggled handler, while choose
 * emits that signal itself and only when asked to.
 */
#include "platform/ui/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(QWidget *parent) : QGroupBox(parent)
{
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    new QGridLayout(this);
    // idToggled fires for the button being unchecked as well as for the one being checked, so only
    // a check of a new index counts. Checks made by choose are blocked and never reach this
    // handler.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && id != m_index) {
            m_index = id;
            emit itemIndexChanged(id);
        }
    });
}

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : TRadioGroup(parent)
{
    setTitle(caption);
    SetItems(items);
}

void TRadioGroup::SetItems(const QStringList &items)
{
    m_items = items;
    rebuild();
}

void TRadioGroup::SetColumns(int columns)
{
    m_columns = qMax(1, columns);
    arrange();
}

void TRadioGroup::SetItemIndex(int index)
{
    choose(index, true);
}

QString TRadioGroup::ItemText() const
{
    return m_index >= 0 && m_index < m_items.size() ? m_items[m_index] : QString();
}

QRadioButton *TRadioGroup::Button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void TRadioGroup::rebuild()
{
    const int keep = m_index;
    for (QRadioButton *b : std::as_const(m_buttons)) {
        m_group->removeButton(b);
        delete b;
    }
    m_buttons.clear();
    // This is reset before choose runs so that the kept index is not taken for the current one and
    // skipped by choose's early return.
    m_index = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        auto *b = new QRadioButton(m_items[i], this);
        b->setObjectName(QStringLiteral("%1_%2").arg(objectName()).arg(i));
        m_group->addButton(b, i);
        m_buttons.append(b);
    }
    arrange();
    // With index 4 and three new items, 2 is chosen and the signal is emitted. With index 1 and
    // three items, 1 stays chosen without a signal. With no items, choose(-1) equals m_index and
    // does nothing.
    if (keep >= 0)
        choose(qMin(keep, int(m_items.size()) - 1), keep >= m_items.size());
}

void TRadioGroup::arrange()
{
    auto *grid = static_cast<QGridLayout *>(layout());
    for (QRadioButton *b : std::as_const(m_buttons))
        grid->removeWidget(b);
    const int count = int(m_buttons.size());
    // This rounds up. Seven items in three columns give three per column, laid out as 3, 3 and 1.
    // Four items in three columns give two per column, so only two columns are used.
    const int perColumn = qMax(1, (count + m_columns - 1) / m_columns);
    for (int i = 0; i < count; ++i)
        grid->addWidget(m_buttons[i], i % perColumn, i / perColumn);
}

void TRadioGroup::choose(int index, bool notify)
{
    if (index < 0 || index >= m_buttons.size())
        index = -1;
    if (index == m_index)
        return;
    // Out-of-range indexes were turned into -1 above, so any of them clears every button.
    if (index < 0) {
        // An exclusive group cannot uncheck its last button.
        m_group->setExclusive(false);
        for (QRadioButton *b : std::as_const(m_buttons))
            b->setChecked(false);
        m_group->setExclusive(true);
        m_index = -1;
    } else {
        // This keeps idToggled from reaching the constructor's handler, so the signal goes out
        // below only when notify asks for it.
        const QSignalBlocker block(m_group);
        m_buttons[index]->setChecked(true);
        m_index = index;
    }
    if (notify)
        emit itemIndexChanged(m_index);
}
