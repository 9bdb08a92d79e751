#include "clsValue.h"

#include "basNumbers.h"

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
        const float fraction = v / 100.0f;
        return FormatPattern(double(fraction), pattern);
    }
    return FormatPattern(double(v), pattern);
}

void clsValue::Copy(const clsValue &objValue)
{
    mValue = objValue.mValue;
    mCalcValue = objValue.mCalcValue;
    FormatString = objValue.FormatString;
}
