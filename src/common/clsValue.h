#pragma once
// One displayed number: the value as read from a file or an instrument, the value
// in use after recalculation, and the rule that turns it into text.

#include <QString>

class clsValue {
public:
    // Pattern used by Format when the caller gives none.
    QString FormatString = QStringLiteral("##0.0");

    float Value() const { return mValue; }
    // Setting the value as read also sets the value in use.
    void setValue(float v) { mValue = v; mCalcValue = v; }

    float CalcValue() const { return mCalcValue; }
    void setCalcValue(float v) { mCalcValue = v; }

    // The display text. Values above 1000 drop their decimals unless the caller
    // gives a pattern; percent patterns show the number of percent as it stands.
    QString Format(bool BlankZeros = false, bool UseOriginal = false, const QString &strFormat = QString()) const;

    // Takes both numbers as they stand (the value in use may differ from the value read).
    void Copy(const clsValue &objValue);

private:
    float mValue = 0;
    float mCalcValue = 0;
};
