#pragma once

// One column of a data set: its definition (name, type, size), how it is
// shown (label, display format, edit mask, width, alignment, visibility),
// the checks applied when a record is written (required, read-only), and
// typed access to the value of the data set's active record.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace platform {

class DataSet;

enum class FieldType {
    String,   // text, cut to Size when Size > 0
    Integer,  // 32-bit integer
    AutoInc,  // integer numbered by the data set on post (1, 2, 3, ...)
    Float,    // double
    Currency, // double shown in the currency format unless a display format is set
    Date,     // QDate (a null QDate is "no date")
    DateTime, // QDateTime
    Memo,     // text without a size limit
    Boolean,
};

class Field {
public:
    Field(DataSet *dataSet, const QString &name, FieldType type, int size = 0);
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    DataSet *dataSet() const { return m_dataSet; }
    const QString &FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    int Index() const { return m_index; }
    bool IsNumeric() const;
    bool IsText() const { return m_type == FieldType::String || m_type == FieldType::Memo; }

    // Definition and presentation.
    int Size() const { return m_size; }
    void setSize(int size) { m_size = size; }
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    // The name used in messages: the display label, or the field name.
    QString DisplayName() const { return DisplayLabel(); }
    // Numbers: a FormatFloat mask (",0.00", "##,##0.00"); dates: a
    // FormatDateTime pattern ("dd/mm/yyyy"). Empty: the type's default text.
    const QString &DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    // Numbers only: the mask of the edit text (empty: the plain number).
    const QString &EditFormat() const { return m_editFormat; }
    void setEditFormat(const QString &format) { m_editFormat = format; }
    // Mask used by masked edit controls ("999.999.999-99;0;_"). A text
    // field's display text is the value laid into the mask.
    const QString &EditMask() const { return m_editMask; }
    void setEditMask(const QString &mask) { m_editMask = mask; }
    // Width in characters (grid columns); defaults by type.
    int DisplayWidth() const;
    void setDisplayWidth(int width) { m_displayWidth = width; }
    // Numbers right, everything else left, unless set.
    Qt::Alignment Alignment() const;
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; m_alignmentSet = true; }
    bool Visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool Required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // The value of the data set's active record: the record being edited or
    // inserted, the current row in browse mode, null when there is none.
    QVariant Value() const;
    bool IsNull() const { return !Value().isValid(); }
    QString AsString() const;
    double AsFloat() const;
    int AsInteger() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QDate AsDate() const;
    // Edit text (what an edit control shows while editing).
    QString Text() const;
    // Display text: through the display format, date formats or edit mask.
    QString DisplayText() const;

    // Writing needs the data set in edit or insert mode and a writable field.
    // An empty text is stored as null; texts are cut to Size.
    void setValue(const QVariant &value);
    void setAsString(const QString &text);
    void setAsFloat(double value);
    void setAsInteger(int value);
    void setAsBoolean(bool value);
    void setAsDateTime(const QDateTime &value);
    void setAsDate(const QDate &value);
    void setText(const QString &text) { setAsString(text); }
    void Clear() { setValue(QVariant()); }

    // Texts of any stored value of this field (used for rows other than the
    // active one, e.g. by the grid).
    QString displayTextOf(const QVariant &value) const;
    QString textOf(const QVariant &value) const;
    QString asStringOf(const QVariant &value) const;
    // Converts a value of any type to this field's stored form (null when
    // empty); raises the framework's conversion errors.
    QVariant normalize(const QVariant &value) const;

    // Called after the value changed (any state that writes the record).
    std::function<void(Field &)> OnChange;
    // Called before a new value is stored; may raise to refuse it.
    std::function<void(Field &, const QVariant &newValue)> OnValidate;

private:
    friend class DataSet;
    DataSet *m_dataSet;
    QString m_name;
    FieldType m_type;
    int m_size;
    int m_index = -1;
    QString m_displayLabel;
    QString m_displayFormat;
    QString m_editFormat;
    QString m_editMask;
    int m_displayWidth = -1;
    Qt::Alignment m_alignment;
    bool m_alignmentSet = false;
    bool m_visible = true;
    bool m_required = false;
    bool m_readOnly = false;
};

// Day number of the framework's date-time (days since 30/12/1899, time as
// the fraction) and back; a null date-time is 0.
double DateTimeToDouble(const QDateTime &value);
QDateTime DoubleToDateTime(double value);

} // namespace platform
