#pragma once
// The level that reaches the ear of a worker wearing a hearing protector during
// a measured log, by the rating method the log allows for the protector.

#include <QtGlobal>

class clsHP;
class clsLog;
class clsOptions;

// Correction codes: 0 none; 1 octave attenuation less two standard deviations;
// 2 four decibels added (octave, HML and SNR methods); 3 octave attenuation less
// one standard deviation. Answers -1 where the level cannot be computed.
float APL_PAR_ENL(const clsHP &objHP, const clsLog &objLog, const clsOptions &objOptions, qint32 iCorrectionFactor);
