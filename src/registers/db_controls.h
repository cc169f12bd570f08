#pragma once

// The data-aware controls of the register windows: an edit bound to one
// field of a data set (TDBEdit) and a check box that stores one of two
// texts (TDBCheckBox, "1"/"0" for compound interest).
//
// TDBEdit shows the field's display text (display format, edit mask) and,
// while it has the focus in a record that can be changed, its edit text.
// Typing puts the data set in edit mode (when its data source allows it);
// what was typed goes into the field when the focus leaves the edit for
// another control of the window, and whenever the record is posted. The
// field's edit mask is the edit's mask; after the window changes the
// field's mask it calls RefreshField().

#include "platform/data/datasource.h"
#include "platform/ui/mask_edit.h"

#include <QCheckBox>

class TDBEdit : public TMaskEdit {
    Q_OBJECT
public:
    enum TEditCharCase { ecNormal, ecUpperCase };

    explicit TDBEdit(QWidget *parent = nullptr);

    platform::DataSource *DataSource() const { return m_link->dataSource(); }
    void SetDataSource(platform::DataSource *source);
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString &name);
    platform::Field *Field() const { return m_link->field(); }

    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase charCase) { m_charCase = charCase; }

    // Shows the field again (its value and its edit mask).
    void RefreshField();
    // Writes what was typed into the field now (when anything was typed).
    // A value the field refuses is raised; the edit keeps it.
    void UpdateRecord();

    // Leaving the edit: the mask's check, then the typed value goes into
    // the field.
    void ValidateEdit() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void mostra();
    void grava();
    bool comecaEdicao();

    platform::FieldDataLink *m_link;
    TEditCharCase m_charCase = ecNormal;
    bool m_mostrando = false;
};

class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);

    void SetDataSource(platform::DataSource *source);
    void SetDataField(const QString &name);
    platform::Field *Field() const { return m_link->field(); }
    // Texts stored for ticked and cleared (default "True" / "False"). A field
    // that holds neither (or is null) shows the box greyed.
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");

protected:
    void nextCheckState() override;

private:
    void mostra();
    platform::FieldDataLink *m_link;
    bool m_mostrando = false;
};
