/*
 * Gives one column of a data set typed reads, writes and texts of the active record's value. The
 * value is fetched from and stored through the DataSet (fieldValue, setFieldValue). Each typed
 * read converts the stored QVariant by the field's type. normalize converts any incoming value to
 * the type's stored form, with empty text and invalid dates becoming null. Three texts are derived
 * from a value: asStringOf gives the plain form, textOf applies the edit format and displayTextOf
 * applies the display format or edit mask. Dates convert to and from numbers as day numbers
 * counted from 30/12/1899.
 */
#include "platform/data/field.h"

#include "platform/data/dataset.h"
#include "platform/text/error.h"
#include "platform/text/format.h"

#include <cmath>

namespace platform {

namespace {

// Day 0 of the day numbers used by DateTimeToDouble and DoubleToDateTime.
const QDate kDayZero(1899, 12, 30);

bool isNullValue(const QVariant &value)
{
    // An invalid QVariant and a valid one holding null both count as null.
    return !value.isValid() || value.isNull();
}

// Rounds halves to even, as the framework's Round does when a float is read
// as an integer.
int roundToInt(double value)
{
    // Uses the default round-to-nearest mode: 2.5 gives 2, 3.5 gives 4.
    return int(std::nearbyint(value));
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Lays a value into an edit mask for display ("999.999.999-99;0;_"). When
// the mask stores its literals ("...;1;_") the value already carries them.
QString formatMaskText(const QString &mask, const QString &value)
{
    const QStringList sections = mask.split(u';');
    const QString body = sections.value(0);
    // The mask's sections are body, save-literals flag and blank character. Only a second section
    // of exactly "0" means the value lacks literals; a one-section mask counts as saving them.
    const bool saveLiterals = sections.size() < 2 || sections.at(1) != QStringLiteral("0");
    if (saveLiterals || value.isEmpty())
        return value;
    const QChar blank = sections.size() > 2 && !sections.at(2).isEmpty() ? sections.at(2).at(0) : QChar(u'_');
    QString out;
    int next = 0;
    int caseMode = 0; // 1 upper, -1 lower
    // Here "!" is skipped, ">" sets upper case, "<" sets lower case and "<>" restores as-is. A
    // backslash makes the next character literal. "09#LlAaCc" take the next value character and
    // any other character is a literal. For example, "999.999.999-99;0;_" with "1234" gives
    // "123.4__.___-__".
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'!')
            continue;
        if (c == u'>') {
            caseMode = 1;
            continue;
        }
        if (c == u'<') {
            if (i + 1 < body.size() && body.at(i + 1) == u'>') {
                caseMode = 0;
                ++i;
            } else {
                caseMode = -1;
            }
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < body.size())
                out += body.at(++i);
            continue;
        }
        if (QStringLiteral("09#LlAaCc").contains(c)) {
            QChar v = next < value.size() ? value.at(next++) : blank;
            if (caseMode > 0)
                v = v.toUpper();
            else if (caseMode < 0)
                v = v.toLower();
            out += v;
        } else {
            out += c;
        }
    }
    if (next < value.size())
        out += value.mid(next);
    return out;
}

bool textToBool(const QString &text, bool &value)
{
    if (text.isEmpty())
        return false;
    // Only the first character counts, in any case: "yes", "True" and "n" are accepted; "1" and "
    // T" are refused.
    const QChar c = text.at(0).toUpper();
    if (c == u'T' || c == u'Y') {
        value = true;
        return true;
    }
    if (c == u'F' || c == u'N') {
        value = false;
        return true;
    }
    return false;
}

} // namespace

double DateTimeToDouble(const QDateTime &value)
{
    if (!value.isValid())
        return 0;
    const double days = double(kDayZero.daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // The time fraction keeps its direction away from zero before day 0. 31/12/1899 18:00 gives 1
    // + 0.75 = 1.75, while 29/12/1899 06:00 gives -1 - 0.25 = -1.25. 30/12/1899 00:00 gives 0,
    // which reads back as null.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DoubleToDateTime(double value)
{
    if (value == 0)
        return QDateTime();
    // The inverse: -1.25 splits into day -1 and fraction 0.25, giving 29/12/1899 06:00. The
    // fraction is rounded to whole milliseconds.
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    const QDate date = kDayZero.addDays(qint64(whole));
    const int msecs = int(std::llround(fraction * 86400000.0));
    return QDateTime(date, QTime(0, 0)).addMSecs(msecs);
}

Field::Field(DataSet *dataSet, const QString &name, FieldType type, int size)
    : m_dataSet(dataSet), m_name(name), m_type(type), m_size(size)
{
}

bool Field::IsNumeric() const
{
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}

int Field::DisplayWidth() const
{
    // A width of -1, the default, means unset. A String of Size 0 falls back to 20.
    if (m_displayWidth >= 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
        return m_size > 0 ? m_size : 20;
    case FieldType::Integer:
    case FieldType::AutoInc:
        return 11;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Date:
        return 10;
    case FieldType::DateTime:
        return 18;
    case FieldType::Memo:
        return 10;
    case FieldType::Boolean:
        return 5;
    }
    return 10;
}

Qt::Alignment Field::Alignment() const
{
    if (m_alignmentSet)
        return m_alignment;
    return IsNumeric() ? Qt::AlignRight : Qt::AlignLeft;
}

QVariant Field::Value() const
{
    // Without a data set the value is invalid, so IsNull is true and each typed read gives its
    // empty result.
    return m_dataSet ? m_dataSet->fieldValue(this) : QVariant();
}

QString Field::AsString() const
{
    return asStringOf(Value());
}

double Field::AsFloat() const
{
    const QVariant v = Value();
    if (isNullValue(v))
        return 0;
    switch (m_type) {
    case FieldType::Date:
        // A date reads as its day number, e.g. 31/12/1899 gives 1.0.
        return DateTimeToDouble(QDateTime(v.toDate(), QTime(0, 0)));
    case FieldType::DateTime:
        return DateTimeToDouble(v.toDateTime());
    case FieldType::String:
    case FieldType::Memo:
        return StrToFloat(v.toString());
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    default:
        return v.toDouble();
    }
}

int Field::AsInteger() const
{
    const QVariant v = Value();
    if (isNullValue(v))
        return 0;
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return v.toInt();
    case FieldType::String:
    case FieldType::Memo:
        return StrToInt(v.toString());
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    default:
        // Float, Currency, Date and DateTime are rounded from AsFloat, halves to even: 2.5 gives
        // 2, and a date-time of 1.75 gives 2.
        return roundToInt(AsFloat());
    }
}

bool Field::AsBoolean() const
{
    const QVariant v = Value();
    if (isNullValue(v))
        return false;
    // Text goes through the first-letter rule and any other text raises. Numbers and dates are
    // true when their AsFloat is non-zero.
    if (IsText()) {
        bool b = false;
        if (!textToBool(v.toString(), b))
            throw Error(QStringLiteral("'%1' is not a valid boolean value").arg(v.toString()));
        return b;
    }
    if (m_type == FieldType::Boolean)
        return v.toBool();
    return AsFloat() != 0;
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    if (isNullValue(v))
        return QDateTime();
    switch (m_type) {
    case FieldType::Date:
        return QDateTime(v.toDate(), QTime(0, 0));
    case FieldType::DateTime:
        return v.toDateTime();
    case FieldType::String:
    case FieldType::Memo:
        return StrToDateTime(v.toString());
    default:
        // Integer, Float and Currency values read as day numbers: 1 gives 31/12/1899 00:00, and 0
        // gives null.
        return DoubleToDateTime(AsFloat());
    }
}

QDate Field::AsDate() const
{
    return AsDateTime().date();
}

QString Field::Text() const
{
    return textOf(Value());
}

QString Field::DisplayText() const
{
    return displayTextOf(Value());
}

QString Field::asStringOf(const QVariant &v) const
{
    if (isNullValue(v))
        return QString();
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo:
        return v.toString();
    case FieldType::Integer:
    case FieldType::AutoInc:
        return IntToStr(v.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        return FloatToStr(v.toDouble());
    case FieldType::Date:
        return DateToStr(v.toDate());
    case FieldType::DateTime:
        return DateTimeToStr(v.toDateTime());
    case FieldType::Boolean:
        return boolText(v.toBool());
    }
    return v.toString();
}

QString Field::textOf(const QVariant &v) const
{
    if (isNullValue(v))
        return QString();
    // Only numeric fields use the edit format; other types get the plain string.
    if (IsNumeric() && !m_editFormat.isEmpty())
        return FormatFloat(m_editFormat, v.toDouble());
    return asStringOf(v);
}

QString Field::displayTextOf(const QVariant &v) const
{
    if (isNullValue(v))
        return QString();
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        // An Integer with a display format goes through the float mask.
        return m_displayFormat.isEmpty() ? IntToStr(v.toLongLong()) : FormatFloat(m_displayFormat, v.toDouble());
    case FieldType::Float:
        return m_displayFormat.isEmpty() ? FloatToStr(v.toDouble()) : FormatFloat(m_displayFormat, v.toDouble());
    case FieldType::Currency:
        // Without a display format, Currency uses the currency format with 15 digits and
        // CurrencyDecimals places.
        return m_displayFormat.isEmpty() ? FloatToStrF(v.toDouble(), TFloatFormat::ffCurrency, 15, CurrencyDecimals)
                                         : FormatFloat(m_displayFormat, v.toDouble());
    case FieldType::Date:
        return m_displayFormat.isEmpty() ? DateToStr(v.toDate()) : FormatDateTime(m_displayFormat, v.toDate());
    case FieldType::DateTime:
        return m_displayFormat.isEmpty() ? DateTimeToStr(v.toDateTime())
                                         : FormatDateTime(m_displayFormat, v.toDateTime());
    case FieldType::String:
        // Only String fields are laid into the edit mask; Memo text is shown as stored.
        return m_editMask.isEmpty() ? v.toString() : formatMaskText(m_editMask, v.toString());
    case FieldType::Memo:
        return v.toString();
    case FieldType::Boolean:
        return boolText(v.toBool());
    }
    return v.toString();
}

QVariant Field::normalize(const QVariant &value) const
{
    if (isNullValue(value))
        return QVariant();
    const int typeId = value.metaType().id();
    // Only QString, QByteArray and QChar count as text, and a QByteArray is decoded as UTF-8.
    const bool isText = typeId == QMetaType::QString || typeId == QMetaType::QByteArray || typeId == QMetaType::QChar;
    // Only a text value is read as text: turning every number and date of
    // a fetch into text would cost more than the fetch itself.
    const QString text = !isText ? QString()
                         : typeId == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                           : value.toString();
    const bool isDate = typeId == QMetaType::QDate;
    const bool isDateTime = typeId == QMetaType::QDateTime;

    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo: {
        QString s;
        if (isText)
            s = text;
        else if (typeId == QMetaType::Double || typeId == QMetaType::Float)
            s = FloatToStr(value.toDouble());
        else if (isDate)
            s = DateToStr(value.toDate());
        else if (isDateTime)
            s = DateTimeToStr(value.toDateTime());
        else if (typeId == QMetaType::Bool)
            s = boolText(value.toBool());
        else
            s = value.toString();
        // A String of Size 5 given "ABCDEFG" stores "ABCDE". Memo and Size 0 are never cut.
        if (m_type == FieldType::String && m_size > 0 && s.size() > m_size)
            s.truncate(m_size);
        // Empty text, including text cut from a non-text value, is stored as null.
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (isText) {
            // Blank or all-space text is null rather than a conversion error.
            if (text.trimmed().isEmpty())
                return QVariant();
            return QVariant(StrToInt(text));
        }
        if (isDate || isDateTime)
            return QVariant(roundToInt(DateTimeToDouble(isDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                               : value.toDateTime())));
        if (typeId == QMetaType::Double || typeId == QMetaType::Float)
            return QVariant(roundToInt(value.toDouble()));
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        // A value with no integer reading raises the framework's conversion message.
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
        return QVariant(int(n));
    }
    case FieldType::Float:
    case FieldType::Currency: {
        if (isText) {
            if (text.trimmed().isEmpty())
                return QVariant();
            return QVariant(StrToFloat(text));
        }
        if (isDate)
            return QVariant(DateTimeToDouble(QDateTime(value.toDate(), QTime(0, 0))));
        if (isDateTime)
            return QVariant(DateTimeToDouble(value.toDateTime()));
        bool ok = false;
        const double d = value.toDouble(&ok);
        // A value with no floating point reading raises the framework's conversion message.
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
        return QVariant(d);
    }
    case FieldType::Date: {
        QDate d;
        if (isDate)
            d = value.toDate();
        else if (isDateTime)
            d = value.toDateTime().date();
        else if (isText)
            d = text.trimmed().isEmpty() ? QDate() : StrToDate(text);
        else
            d = DoubleToDateTime(value.toDouble()).date();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (isDateTime)
            dt = value.toDateTime();
        else if (isDate)
            dt = value.toDate().isValid() ? QDateTime(value.toDate(), QTime(0, 0)) : QDateTime();
        else if (isText)
            dt = text.trimmed().isEmpty() ? QDateTime() : StrToDateTime(text);
        else
            dt = DoubleToDateTime(value.toDouble());
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Boolean: {
        if (isText) {
            // Only truly empty text is null; text of spaces reaches textToBool and raises.
            if (text.isEmpty())
                return QVariant();
            bool b = false;
            if (!textToBool(text, b))
                throw Error(QStringLiteral("'%1' is not a valid boolean value").arg(text));
            return QVariant(b);
        }
        // Non-text values, numbers included, are stored through QVariant's own toBool.
        return QVariant(value.toBool());
    }
    }
    return value;
}

void Field::setValue(const QVariant &value)
{
    // Without a data set the write is dropped without a message.
    if (!m_dataSet)
        return;
    m_dataSet->setFieldValue(this, value);
}

void Field::setAsString(const QString &text)
{
    setValue(QVariant(text));
}

void Field::setAsFloat(double value)
{
    setValue(QVariant(value));
}

void Field::setAsInteger(int value)
{
    setValue(QVariant(value));
}

void Field::setAsBoolean(bool value)
{
    setValue(QVariant(value));
}

void Field::setAsDateTime(const QDateTime &value)
{
    // An invalid date-time is stored as null instead of as an invalid value.
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

void Field::setAsDate(const QDate &value)
{
    // A null or invalid date is stored as null.
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

} // namespace platform
