#pragma once
// Caption texts loaded once at start-up from the string table and used by
// charts, legends, tables and reports. Nothing changes them afterwards.

#include <QString>

extern QString gStrLeq, gStrLmin, gStrLmax, gStrPeak;
extern QString gStrLepd, gStrLepdET, gStrLepdMT;
extern QString gStrDose, gStrDoseET, gStrDoseMT, gStrDosePerHour;
extern QString gStrLtm3, gStrLtm5, gStrLE, gStrPa2Hr, gStrOverload;
// "^" marks the place of the frequency-weighting letter.
extern QString gStrLeqTemplate, gStrMinTemplate, gStrMaxTemplate, gStrPeakTemplate;
extern QString gStrYes, gStrNo, gStrY, gStrN;
extern QString gStrExpTime, gStrExpTimeLabel, gStrExposureTime, gStrExchRate, gStrDoseHr;

// Highlight colours as 0x00BBGGRR: excluded intervals, and the computed columns of
// the exposure calculator.
extern qint32 gLngColourLightRed, gLngColourLightBlue;

// Fills the captions from the string table (after InitFirm) and sets the colours.
void LoadCaptionGlobals();
