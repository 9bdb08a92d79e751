/*
 * Fills the caption globals from the string table by their resource numbers and sets the two
 * highlight colours when LoadCaptionGlobals runs. Until it runs, each caption is an empty string
 * and each colour is 0.
 */
#include "basCaptions.h"

#include "basStrings.h"

QString gStrLeq, gStrLmin, gStrLmax, gStrPeak;
QString gStrLepd, gStrLepdET, gStrLepdMT;
QString gStrDose, gStrDoseET, gStrDoseMT, gStrDosePerHour;
QString gStrLtm3, gStrLtm5, gStrLE, gStrPa2Hr, gStrOverload;
QString gStrLeqTemplate, gStrMinTemplate, gStrMaxTemplate, gStrPeakTemplate;
QString gStrYes, gStrNo, gStrY, gStrN;
QString gStrExpTime, gStrExpTimeLabel, gStrExposureTime, gStrExchRate, gStrDoseHr;
qint32 gLngColourLightRed = 0;
qint32 gLngColourLightBlue = 0;

namespace {
// Packs a colour as 0x00BBGGRR, with red in the low byte: rgb(255, 100, 100) gives 0x006464FF and
// rgb(185, 228, 255) gives 0x00FFE4B9.
constexpr qint32 rgb(int r, int g, int b)
{
    return qint32(r | (g << 8) | (b << 16));
}
} // namespace

void LoadCaptionGlobals()
{
    gStrLeq = LoadResStringEx(9515);
    gStrLmin = LoadResStringEx(9516);
    gStrLmax = LoadResStringEx(9517);
    gStrPeak = LoadResStringEx(9500);
    gStrLepd = LoadResStringEx(9501);
    // The ET and MT variants are built from the loaded caption rather than loaded separately, so a
    // caption "L" gives "L(ET)" and "L(MT)".
    gStrLepdET = gStrLepd + QStringLiteral("(ET)");
    gStrLepdMT = gStrLepd + QStringLiteral("(MT)");
    gStrDose = LoadResStringEx(9506);
    gStrDoseET = gStrDose + QStringLiteral("(ET)");
    gStrDoseMT = gStrDose + QStringLiteral("(MT)");
    gStrDosePerHour = LoadResStringEx(9509);
    gStrLtm3 = LoadResStringEx(9511);
    gStrLtm5 = LoadResStringEx(9512);
    gStrLE = LoadResStringEx(9505);
    gStrPa2Hr = LoadResStringEx(9514);
    gStrOverload = LoadResStringEx(4537);
    gStrLeqTemplate = LoadResStringEx(9518);
    gStrMinTemplate = LoadResStringEx(9519);
    gStrMaxTemplate = LoadResStringEx(9520);
    gStrPeakTemplate = LoadResStringEx(9521);
    gStrYes = LoadResStringEx(9013);
    gStrNo = LoadResStringEx(9014);
    gStrY = LoadResStringEx(4557);
    gStrN = LoadResStringEx(4558);
    gStrExpTime = LoadResStringEx(5071);
    gStrExpTimeLabel = LoadResStringEx(4556);
    gStrExposureTime = LoadResStringEx(5066);
    gStrExchRate = LoadResStringEx(9504);
    gStrDoseHr = LoadResStringEx(9510);
    gLngColourLightRed = rgb(255, 100, 100);
    gLngColourLightBlue = rgb(185, 228, 255);
}
