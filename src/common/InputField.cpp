/*
 * Turns a field's text into a value of its kind, or throws AppError error 13 through refuse, or
 * NumberFaultError error 6. Each reader works on the text trimmed by FieldText, except CodeField,
 * MarkField and LeadingHexField. The whole-number readers take NumberField's value through
 * wholeNumber's range check. HexField and LeadingHexField share leadingHex and differ only in
 * whether characters after the digits are refused.
 */
#include "InputField.h"

#include "AppError.h"
#include "clsDate.h"
#include "clsTime.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void refuse()
{
    throw AppError(ErrTypeMismatch);
}

// A whole number within [least, most]: a number that has no fraction; error 6
// beyond the range.
qint64 wholeNumber(double value, qint64 least, qint64 most)
{
    // A fraction is error 13 before the range is looked at. For example, 85.5 is refused and 85.0
    // gives 85, while 40000 in a 16-bit field passes here and fails below.
    if (value != std::floor(value))
        refuse();
    // Infinity is whole by floor and is stopped here as error 6.
    if (!(value >= double(least) && value <= double(most)))
        throw NumberFaultError(NumberFault::TooLarge);
    return qint64(value);
}

// The value of a hexadecimal digit, either case; -1 for any other character.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The value of the hexadecimal digits a text begins with, and how many they are.
// Error 6 beyond 32 bits.
quint32 leadingHex(const QString &text, qsizetype &digits)
{
    quint32 value = 0;
    for (digits = 0; digits < text.size(); ++digits) {
        const int digit = hexDigit(text.at(digits));
        if (digit < 0)
            break;
        // This is checked before multiplying, because above 0x0FFFFFFF one more digit would pass
        // 32 bits. So "FFFFFFFF" reads and "FFFFFFFF0" throws; leading zeros keep the value 0 and
        // never trigger it.
        if (value > std::numeric_limits<quint32>::max() / 16)
            throw NumberFaultError(NumberFault::TooLarge);
        value = value * 16 + quint32(digit);
    }
    return value;
}

} // namespace

QString FieldText(const QString &text)
{
    // QChar::isSpace: blanks, tabs, line ends and the no-break space.
    return text.trimmed();
}

bool IsBlankField(const QString &text)
{
    return FieldText(text).isEmpty();
}

double NumberField(const QString &text, DecimalComma comma)
{
    const QString number = FieldText(text);
    double value = 0;
    // When the parse fails, a blank text still gives 0 and any other text gives error 13.
    if (ParseFileNumber(number, &value, comma == DecimalComma::Read ? QLatin1Char(',') : QLatin1Char('.')))
        return value;
    if (!number.isEmpty())
        refuse();
    return 0;
}

float LevelField(const QString &text, DecimalComma comma)
{
    return SingleOf(NumberField(text, comma));
}

qint16 WholeField16(const QString &text, DecimalComma comma)
{
    return qint16(wholeNumber(NumberField(text, comma), std::numeric_limits<qint16>::min(),
                              std::numeric_limits<qint16>::max()));
}

qint32 WholeField32(const QString &text, DecimalComma comma)
{
    return qint32(wholeNumber(NumberField(text, comma), std::numeric_limits<qint32>::min(),
                              std::numeric_limits<qint32>::max()));
}

int CodeField(const QString &text, std::initializer_list<const char *> codes)
{
    int index = 0;
    // The raw text is compared untrimmed, so " Y" matches no code; the index counts the words
    // passed over.
    for (const char *named : codes) {
        if (text == QLatin1String(named))
            return index;
        ++index;
    }
    return -1;
}

bool MarkField(const QString &text, const char *mark)
{
    return text == QLatin1String(mark);
}

bool TruthField(const QString &text, DecimalComma comma)
{
    const QString value = FieldText(text);
    // The words are compared after trimming, in any case. Any other text goes to NumberField, so a
    // blank field is false and "2" is true.
    if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return NumberField(value, comma) != 0;
}

bool TimeField(const QString &text, clsTime &time, TimeKind kind)
{
    const QString field = FieldText(text);
    if (field.isEmpty())
        return false;
    const QStringList parts = field.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        refuse();
    clsTime read;
    // The parts are read before the blank check because WholeField32 reads a blank part as 0, so
    // "08:" would otherwise pass as 8:00.
    read.Hours = WholeField32(parts.at(0));
    read.Mins = WholeField32(parts.at(1));
    read.Secs = parts.size() == 3 ? WholeField32(parts.at(2)) : 0;
    // A part left blank is no time ("08:", ":30").
    for (const QString &part : parts)
        if (IsBlankField(part))
            refuse();
    if (kind == TimeKind::TimeOfDay)
        read.CheckTimeOfDay();
    else
        read.CheckFileTime();
    // The time is copied only once every check has passed, so a refused text leaves the caller's
    // time unchanged.
    time.Copy(read);
    return true;
}

bool DateField(const QString &text, clsDate &date, const QString &otherSeparator)
{
    const QString field = FieldText(text);
    if (field.isEmpty())
        return false;
    QStringList parts = field.split(QLatin1Char('/'));
    // The other separator is tried only when there is no "/": "1/2-2024" splits into two parts and
    // returns false.
    if (parts.size() == 1 && !otherSeparator.isEmpty())
        parts = field.split(otherSeparator);
    if (parts.size() != 3)
        return false;
    qint16 numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        double value = 0;
        // The first part that fails to parse returns false before the date is touched.
        if (!ParseFileNumber(FieldText(parts.at(i)), &value, QLatin1Char('.')))
            return false;
        numbers[i] = RoundToInt16(value);
    }
    date.setDayMonthYear(numbers[0], numbers[1], numbers[2]);
    return true;
}

quint32 HexField(const QString &text)
{
    const QString field = FieldText(text);
    qsizetype digits = 0;
    const quint32 value = leadingHex(field, digits);
    // Characters after the digits are refused ("1G" is error 13); a blank field has neither digits
    // nor a rest, so it gives 0.
    if (digits < field.size())
        refuse();
    return value;
}

double LeadingNumberField(const QString &text)
{
    return ValLeading(text);
}

quint32 LeadingHexField(const QString &text)
{
    qsizetype digits = 0;
    // The digits are read as in HexField, but their count is ignored, so "1G" gives 1.
    return leadingHex(text, digits);
}
