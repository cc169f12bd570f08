#pragma once

// A group box of radio buttons chosen by index, as the framework's radio
// group: a caption, the items, the number of columns (items fill each column
// top to bottom before the next) and ItemIndex (-1 when none is chosen).

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr);
    TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    QString Caption() const { return title(); }
    void SetCaption(const QString &caption) { setTitle(caption); }

    QStringList Items() const { return m_items; }
    // Rebuilds the buttons; ItemIndex is kept when still in range, else the
    // last item is chosen (-1 for no items).
    void SetItems(const QStringList &items);

    int Columns() const { return m_columns; }
    void SetColumns(int columns); // at least 1

    int ItemIndex() const { return m_index; }
    void SetItemIndex(int index); // out of range: none chosen
    // The text of the chosen item, empty when none.
    QString ItemText() const;

    QRadioButton *Button(int index) const;

signals:
    // ItemIndex changed, by the user or in code (the framework's OnClick).
    void itemIndexChanged(int index);

private:
    void rebuild();
    void arrange();
    void choose(int index, bool notify);

    QStringList m_items;
    int m_columns = 1;
    int m_index = -1;
    QButtonGroup *m_group = nullptr;
    QList<QRadioButton *> m_buttons;
};
