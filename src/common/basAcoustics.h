#pragma once
// The acoustic formulas that the log's cumulative values and the per-interval
// recalculation share. Levels in dB, times in hours unless named otherwise, every
// result a 32-bit float.
//
// A figure not worked out is held as 0 (none), and each formula here gives none
// for a level or a dose of none, and no dose under a criterion of 0 (none: a
// file that recorded no criterion): a caller never tests for it itself, and no
// figure of nothing (the LE or LEP,d of a level of 0 dB, the dose of a level
// against a criterion of 0 dB) is ever shown.

#include <QtGlobal>

// The exchange rate a dose is worked out under: the log's, where an exchange
// rate of 0 (an old dose meter that recorded none, which counted its doses by
// the energy rule) is the energy rule's 3 dB. The log's doses and its
// intervals' take one rule.
qint16 DoseExchangeRate(qint16 exchange);

// The exchange rate (DoseExchangeRate) over log10 of 2, as the dose formulas
// hold it (32-bit).
float ExchangeFactor(qint16 exchange);

// Whether a dose can be worked out under a criterion: a criterion of 0 is none.
bool DoseCriterion(qint16 criterion);

// Dose in percent of T hours at level L against a criterion and exchange rate:
// 12.5 % per hour at the criterion (100 % after 8 hours), doubling every exchange
// rate above it. None (0) for a level of none or under no criterion.
float DoseFromLeq(float leq, qint16 criterion, qint16 exchange, float hours);

// The level whose dose over T hours is the given dose, the inverse of
// DoseFromLeq: criterion + q·log10(D / (12.5·T)) with q the exchange rate over
// log10 2. 0 where there is none (no dose, no time).
float LeqFromDose(double dosePercent, qint16 criterion, qint16 exchange, double hours);

// A logging interval of so many seconds in hours, made from its whole hours and
// the minutes past them (HoursFromParts), as every interval's formulas take it.
float LoggingIntervalHours(qint32 seconds);

// The level of an interval of T hours whose dose an instrument counted in a
// criterion and exchange rate: under 3 dB the energy rule's factor 10, under
// 4 and 5 dB the rate's own (q = rate / log10 2), so that a meter's minute at
// 100 dB reads 100 dB again. 0 where there is none (no dose, no time, no
// criterion).
float LeqFromIntervalDose(double dosePercent, qint16 criterion, qint16 exchange, double hours);
// Its inverse: the dose the instrument counted for an interval at that level.
// 0 for a level of 0 (no level), no time or no criterion.
float IntervalDoseFromLeq(double leq, qint16 criterion, qint16 exchange, double hours);

// The daily exposure of T hours at level L: L + 10·log10(T/8), below 0 too
// (an exposure calculator's row); none for a level of none or no time.
float DailyExposureOfLeq(float leq, double hours);
// LEP,d of T hours at level L: the daily exposure, never below 0.
float LepdFromLeq(float leq, float hours);

// Sound exposure level of a duration in seconds: L + 10·log10(t); none for a
// level of none.
float SelFromLeq(float leq, double seconds);

// Sound exposure in Pa²h: 4E-10 × T × 10^(L/10); none for a level of none.
float Pa2hFromLeq(float leq, float hours);

// The exposure figures of one logging interval of `seconds` at a level, as a
// recalculation works out an interval's and a data file holds them (AsFileHolds):
// its dose under a criterion and exchange rate, LEP,d, LE and Pa²h over the
// interval. A level of 0 (no level) has none of them (all 0), nor has a figure
// no number holds.
struct IntervalExposure {
    float dose = 0, lepd = 0, sel = 0, pa2h = 0;
};
IntervalExposure ExposureOfIntervalLevel(float leq, qint16 criterion, qint16 exchange, qint32 seconds);

// Time-weighted average of a dose over 8 hours: X / ln 2 × ln(D / 100) + C, X
// the exchange rate (DoseExchangeRate); none for no dose (0 or less) or no
// criterion.
float TwaFromDose(float dosePercent, qint16 criterion, qint16 exchange);

// Clears the upper halves of the vector registers of the calling thread. A
// library routine that leaves them dirty makes every later scalar floating-point
// instruction pay a transition penalty (measured here: exp twenty times slower),
// so a long calculation calls this before it starts. Does nothing where the
// processor has no such registers.
void ClearUpperVectorState();

// 10^(L/10) and back: energies of levels and the level of an energy sum.
double LevelToEnergy(double level);
double EnergyToLevel(double energy);
