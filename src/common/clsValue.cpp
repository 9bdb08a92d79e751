#include "clsValue.h"

#include "basNumbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// A value is kept as the decimal a data file holds, 7 significant digits (a
// value worked out too, AsFileHolds): it is shown as that decimal rounds, not
// as the binary number nearest to it, which may lie just below a half.
double heldDecimal(float v)
{
    if (v == 0 || !std::isfinite(v))
        return double(v);
    char text[32];
    const std::size_t length = GeneralNumberChars(double(v), 7, text);
    double decimal = 0;
    if (std::from_chars(text, text + length, decimal).ec != std::errc())
        return double(v);
    return decimal;
}

} // namespace

QString clsValue::Format(bool BlankZeros, bool UseOriginal, const QString &strFormat) const
{
    const float v = UseOriginal ? mValue : mCalcValue;
    QString pattern = strFormat;
    if (pattern.isEmpty())
        pattern = mCalcValue > 1000.0f ? QStringLiteral("####") : FormatString;
    if (BlankZeros && v == 0.0f)
        return QString();
    if (pattern.contains(QLatin1Char('%'))) {
        // The pattern's percent sign multiplies by 100: divide first so the digits
        // shown are the number of percent held.
        return FormatPattern(heldDecimal(v) / 100.0, pattern);
    }
    return FormatPattern(heldDecimal(v), pattern);
}

void clsValue::Copy(const clsValue &objValue)
{
    mValue = objValue.mValue;
    mCalcValue = objValue.mCalcValue;
    FormatString = objValue.FormatString;
}
