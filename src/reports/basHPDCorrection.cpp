/*
 * Maps correction factors between their codes and the texts a list shows, builds the list offered
 * for a log under a calculation rule, and reads and stores the remembered code through the
 * settings helpers. Each read or save opens its own settings object, so the functions need no call
 * order.
 */
#include "basHPDCorrection.h"

#include "basRegistry.h"
#include "clsOptions.h"

namespace {

const QString kSection = QStringLiteral("Preferences");
const QString kKey = QStringLiteral("Correction");
constexpr qint32 kDefaultCode = 1;

struct Factor {
    const char *text;
    qint32 code;
};
const Factor kFactors[] = {{"None", 0}, {"2 std devs", 1}, {"4dB", 2}, {"1 std dev", 3}};

} // namespace

QString CorrectionTextFromCode(qint32 code)
{
    for (const Factor &f : kFactors)
        if (f.code == code)
            return QString::fromLatin1(f.text);
    return QStringLiteral("None");
}

qint32 CorrectionCodeFromText(const QString &text, qint16 hpdCalc)
{
    for (const Factor &f : kFactors)
        if (text == QLatin1String(f.text))
            return f.code;
    // An unknown text falls back by rule, e.g. "3dB" gives 2 (the 4 dB correction) under the HSE
    // mode and 0 under any other.
    return hpdCalc == clsOptions::eHPDModeEUHSE ? 2 : 0;
}

QStringList CorrectionFactorTexts(bool isOctaveLog, qint16 hpdCalc)
{
    QStringList texts;
    if (isOctaveLog)
        texts << CorrectionTextFromCode(3) << CorrectionTextFromCode(1);
    texts << CorrectionTextFromCode(0);
    if (hpdCalc == clsOptions::eHPDModeEUHSE)
        texts << CorrectionTextFromCode(2);
    return texts;
}

qint32 ReadCorrectionSetting()
{
    auto settings = OpenSettings();
    const QString text = GetSetting(*settings, kSection, kKey, QString::number(kDefaultCode)).trimmed();
    bool ok = false;
    const int code = text.toInt(&ok);
    // The text is trimmed first, so " 2 " reads as 2; a text such as "5" or "1.5" is reported
    // through WarnUnreadableSetting and replaced by the default 1, and nothing is written back.
    if (!ok || code < 0 || code > 3) {
        WarnUnreadableSetting(kKey, text);
        return kDefaultCode;
    }
    return code;
}

void SaveCorrectionSetting(qint32 code)
{
    auto settings = OpenSettings();
    SaveSetting(*settings, kSection, kKey, QString::number(code));
    FlushSettings(*settings);
}
