#pragma once
// The correction factors a protector comparison can apply, their texts and
// codes, and the remembered choice (setting "Correction" of "Preferences").
// Codes: 0 none, 1 two standard deviations, 2 the 4 dB correction, 3 one
// standard deviation.

#include <QString>
#include <QStringList>
#include <QtGlobal>

// "None", "2 std devs", "4dB", "1 std dev" for codes 0 to 3; "None" for any other code.
QString CorrectionTextFromCode(qint32 code);
// The code of one of the four texts (exact); any other text gives 2 under the
// UK rule (HSE) and 0 under the others.
qint32 CorrectionCodeFromText(const QString &text, qint16 hpdCalc);
// The texts offered, in their order: "1 std dev" and "2 std devs" for an octave
// log, "None", and "4dB" under the UK rule.
QStringList CorrectionFactorTexts(bool isOctaveLog, qint16 hpdCalc);

// The last choice; 1 when none is stored or the stored text is no whole 0 to 3.
qint32 ReadCorrectionSetting();
// Stores the choice as its digit; raises error 75 when the settings cannot be written.
void SaveCorrectionSetting(qint32 code);
