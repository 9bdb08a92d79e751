#pragma once
// One measurement log of an instrument: its header (name, note, instrument,
// dates, criterion, exchange rate, weightings, mode, logging interval), the
// cumulative values of channel A per band and of the optional channel B, its
// intervals, exposure-calculator rows and peak samples, and its own display
// options. It announces changed values with LogValuesChanged.

#include "AppError.h"
#include "IntervalWorker.h"
#include "KeyedCollection.h"
#include "LogCaptionSource.h"
#include "clsDate.h"
#include "clsDoseLogSample.h"
#include "clsLogIntervals.h"
#include "clsHP.h"
#include "clsLogOptions.h"
#include "clsOptions.h"
#include "LogReading.h"
#include "ShownWeighting.h"
#include "clsLogShared.h"
#include "clsStringBuffer.h"
#include "clsPeak.h"
#include "clsTime.h"
#include "clsValue.h"

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using PeakSamples = KeyedCollection<std::shared_ptr<clsPeak>>;

class clsLog;

// What a band level measured in a weighting ("A" or "C") takes to be
// unweighted (Z), at a band label ("12.5" to "20k"); 0 for any other weighting
// or label. A band shown in another weighting takes it out of the weighting
// measured and, negated, into the one shown; the log keeps its own values.
float FreqWeightToZ(const QString &weighting, const QString &band);

class LogFieldReader;

// The instrument a data set gives every log it reads from a data file before the
// log's element is read: its model name and firmware version.
struct LogInstrument {
    QString insName;
    float firmwareVersion = 0;
};

// Lets events run until the log's background recalculation has answered (with
// values or with an error), until timeoutMs have passed, or until giveUp (when
// given) says so; after that the log simply finishes in the background, as every
// log opened from a file does. `flags` chooses the events (ExcludeUserInputEvents:
// the windows paint, the user's input waits).
void WaitForRecalculation(clsLog &log, int timeoutMs, const std::function<bool()> &giveUp = {},
                          QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
// The same for several logs within one time limit, the user's input held back
// (the windows paint meanwhile); answers whether none of them is being
// recalculated any more.
bool WaitForRecalculations(const std::vector<std::shared_ptr<clsLog>> &logs, int timeoutMs);

class clsLog : public QObject, public LogCaptionSource {
    Q_OBJECT

public:
    explicit clsLog(QObject *parent = nullptr);
    ~clsLog() override;

    // What the log is: a zoomed copy of part of another, and whether that
    // other lasted at least 5 minutes.
    bool IsZoomed = false;
    bool IsParent5Mins = false;

    // The intervals of a log read from a file come in after the open, in the
    // background: still to load (until the load starts), loading, or in.
    enum class IntervalsLoad { In, ToLoad, Loading };
    IntervalsLoad IntervalsLoadState() const { return mIntervalsLoad; }
    // Whether intervals are still to come in (to load or loading).
    bool IntervalsToCome() const { return mIntervalsLoad != IntervalsLoad::In; }
    bool IsLoadingIntervals() const { return mIntervalsLoad == IntervalsLoad::Loading; }

    // The log's recalculation: idle, waiting for its intervals to come in, or
    // running in the background.
    enum class Recalculation { Idle, WaitingForIntervals, Running };
    // Whether the log's values may still change by a recalculation asked for.
    bool IsRecalculating() const { return mRecalc != Recalculation::Idle; }
    // Whether the only recalculation the log waits for is the open's, still
    // waiting for the intervals: part of the open, so a close or quit, which
    // abandons the load, need not wait for it, nor a wait for the log. A new
    // exposure time asked meanwhile, worked out at once, leaves it the open's.
    bool WaitsOnlyForTheOpensRecalculation() const;
    // Whether the only recalculation the log waits for is the open's, waiting
    // for the intervals or running: a close or quit lets it go with the rest of
    // the open's work (a save waits for it).
    bool OnlyTheOpensRecalculation() const;

    // Whether the log's figures count as worked out from its intervals, as a
    // file holds it ("calc").
    bool FullyCalculated = false;
    bool SaveDoseCalc = false;

    // Whether the user changed the log since its file was opened or saved: a
    // command that edited it, or a recalculation the user asked for that has
    // answered. A load, the open's recalculation and what they derive never
    // change a file.
    bool IsEdited() const { return mEdited; }
    void MarkEdited() { mEdited = true; }
    // The log's file was saved (or the log was just read).
    void MarkSaved() { mEdited = false; }

    QString InsName;
    float FirmwareVersion = 0;
    QString Threshold;
    QString Range;
    QString Region;
    DoseLogSamples DoseLogIntervals;
    DoseLogSamples KeepDoseLogIntervals;
    std::shared_ptr<clsLogShared> objLogShared;
    clsLogOptions objLogOptions;
    QString Name;
    qint32 SampleCount = 0;   // as the instrument reports it (a count: 32-bit)
    qint16 Number = 0;
    qint16 LogId = 0;
    bool Selected = false;
    qint16 Criterion = 90;
    qint16 Exchange = 3;
    // The instrument's own criterion and exchange rate, as its reading holds
    // them (0 until the log is read): an old dose meter counted its interval
    // doses in them, and a Brevan meter's own figures hold only in them. A rule
    // the user gives the log later never changes them.
    qint16 MeterCriterion = 0;
    qint16 MeterExchange = 0;
    // Takes the log's reading from what it holds now (a log read or downloaded;
    // a log made otherwise, at its first recalculation): its rule, exposure time
    // and ranges, and, where no record of its meter's own rule came with it, its
    // rule as the meter's. Once taken, it is kept: nothing taken later is.
    void TakeReading();
    // Whether the log has its reading (it was read, downloaded or recalculated).
    bool HasReading() const { return mReading != nullptr; }
    const LogReading *Reading() const { return mReading.get(); }
    // A log opened without a recalculation: the figures it shows now are those
    // read, shown again whenever its choices are those of its reading, until the
    // user has them worked out afresh.
    void KeepFiguresRead();
    bool IsChannelBOn = false;
    bool IsLnNumbersOn = false;
    bool IsLoggingOverLoaded = false;
    qint32 Interval = 0;             // logging interval, seconds
    bool IsErraticIntervals = false;
    clsLogIntervals LogIntervals;
    PeakSamples Peaks;
    QString Note;
    clsDate FactoryCalibDate;
    clsDate CalibDate;
    clsTime CalibTime;
    clsDate StartDate;
    clsTime StartTime;
    clsDate EndDate;
    clsTime EndTime;
    qint32 MeasurementTimeFromInstrument = 0;   // seconds; 0 = none reported
    clsDate LminCumDateA;
    clsTime LminCumTimeA;
    clsDate LmaxCumDateA;
    clsTime LmaxCumTimeA;
    clsDate PeakCumDateA;
    clsTime PeakCumTimeA;
    clsValue LeqCumB;
    clsValue LminCumB;
    clsValue LmaxCumB;
    clsValue PeakCumB;
    clsValue mObjLAvgCumA;
    clsValue mObjTWACumA;
    clsValue DoseETCumB;
    clsValue DoseMTCumB;
    clsValue LepdETCumB;
    clsValue LepdMTCumB;
    clsValue SELCumB;
    clsValue DoseHourB;
    clsValue Pa2hCumB;

    // Bands and mode.
    qint16 e(const QString &Frq) const { return objLogShared->e(Frq); }
    QString eStr(qint16 index) const { return objLogShared->eStr(index); }
    qint16 Mode() const { return objLogShared->Mode(); }
    // Sets the mode and empties every band value, Ln number and Ln value of channel A
    // (even when the mode stays the same). An invalid mode changes nothing.
    void setMode(qint16 mode);
    static constexpr qint16 modeBroadband() { return clsLogShared::modeBroadband(); }
    static constexpr qint16 modeFullOctave() { return clsLogShared::modeFullOctave(); }
    static constexpr qint16 modeThirdOctave() { return clsLogShared::modeThirdOctave(); }
    bool IsOctaveLog() const { return Mode() == modeFullOctave() || Mode() == modeThirdOctave(); }

    // Location: empty for the dose-meter and 116X families, which have a fixed one.
    QString LocationType() const;
    void setLocationType(const QString &value) { objLogShared->LocationType = value; }
    // The location in force, with the family default where none is stored.
    QString TestLocationType() const;
    static QString EnvironmentLocation() { return clsLogShared::EnvironmentLocation(); }
    static QString NoiseAtWorkLocation() { return clsLogShared::NoiseAtWorkLocation(); }
    QString OctaveType() const { return objLogShared->OctaveType; }
    void setOctaveType(const QString &value) { objLogShared->OctaveType = value; }
    static QString AutoOctave() { return clsLogShared::AutoOctave(); }
    static QString ManualOctave() { return clsLogShared::ManualOctave(); }
    static QString LeqOctave() { return clsLogShared::LeqOctave(); }

    // Texts for tables and reports.
    QString ModeText() const;
    QString IsLnNumbersOnText() const;
    QString IsLoggingOverLoadedText() const;
    QString LeqTextA() const override;
    QString LeqTextB() const override;
    QString LminTextA() const override;
    QString LminTextB() const override;
    QString LmaxTextA() const override;
    QString LmaxTextB() const override;
    QString PeakTextA() const override;
    QString PeakTextB() const override;

    // Ln percentile numbers (position 1 to 10; 0 = position not used).
    qint16 LnNumberA(qint16 intNumber) const override;
    void setLnNumberA(qint16 intNumber, qint16 value);
    bool HasChannelB() const override { return IsChannelBOn; }

    // Cumulative values of channel A per band; a band outside the mode, or any
    // band before the mode has been set, raises error 9.
    clsValue &LeqCumA(const BandKey &varKey) { return band(mLeqCumA, varKey); }
    const clsValue &LeqCumA(const BandKey &varKey) const { return band(mLeqCumA, varKey); }
    clsValue &LminCumA(const BandKey &varKey) { return band(mLminCumA, varKey); }
    const clsValue &LminCumA(const BandKey &varKey) const { return band(mLminCumA, varKey); }
    clsValue &LmaxCumA(const BandKey &varKey) { return band(mLmaxCumA, varKey); }
    const clsValue &LmaxCumA(const BandKey &varKey) const { return band(mLmaxCumA, varKey); }
    clsValue &LnCumA(qint16 intNumber, const BandKey &varKey);
    const clsValue &LnCumA(qint16 intNumber, const BandKey &varKey) const;
    // The last band of the band stores (-1 before the mode has been set).
    int LastBand() const { return mLast; }

    // Single cumulative values of channel A.
    clsValue &PeakCumA() { return mPeakCumA; }
    clsValue &DoseETCumA() { return mDoseETCumA; }
    clsValue &DoseMTCumA() { return mDoseMTCumA; }
    clsValue &DoseHourA() { return mDoseHourA; }
    clsValue &LepdETCumA() { return mLepdETCumA; }
    clsValue &LepdMTCumA() { return mLepdMTCumA; }
    clsValue &SELCumA() { return mSELCumA; }
    clsValue &Pa2hCumA() { return mPa2hCumA; }
    clsValue &LAvgCumA() { return mObjLAvgCumA; }
    clsValue &TWACumA() { return mObjTWACumA; }
    clsValue &Ltm3CumA() { return mLtm3CumA; }
    clsValue &Ltm5CumA() { return mLtm5CumA; }
    const clsValue &PeakCumA() const { return mPeakCumA; }
    const clsValue &DoseETCumA() const { return mDoseETCumA; }
    const clsValue &DoseMTCumA() const { return mDoseMTCumA; }
    const clsValue &DoseHourA() const { return mDoseHourA; }
    const clsValue &LepdETCumA() const { return mLepdETCumA; }
    const clsValue &LepdMTCumA() const { return mLepdMTCumA; }
    const clsValue &SELCumA() const { return mSELCumA; }
    const clsValue &Pa2hCumA() const { return mPa2hCumA; }
    const clsValue &LAvgCumA() const { return mObjLAvgCumA; }
    const clsValue &TWACumA() const { return mObjTWACumA; }
    const clsValue &Ltm3CumA() const { return mLtm3CumA; }
    const clsValue &Ltm5CumA() const { return mLtm5CumA; }

    // Weightings, stored normalised: "A", "C", "Z" (also from "LIN"/"LINEAR"), and
    // "Fast", "Slow", "Impulse", "10ms"; anything else is stored empty.
    //
    // Channel A's values are held as measured, in the weighting they were
    // measured in (MeasuredFreqWeightA, which setFreqWeightA sets). Its bands
    // may be shown in another (ShowFreqWeightA): FreqWeightA is the weighting
    // shown, and the Shown... accessors give the levels in it. Showing them so
    // changes nothing the log holds.
    QString FreqWeightA() const { return mShownFreqWeightA.isEmpty() ? mFreqWeightA : mShownFreqWeightA; }
    void setFreqWeightA(const QString &value) { mFreqWeightA = NormaliseFreqWeight(value); }
    QString MeasuredFreqWeightA() const { return mFreqWeightA; }
    QString TimeWeightA() const { return mTimeWeightA; }
    void setTimeWeightA(const QString &value) { mTimeWeightA = NormaliseTimeWeight(value); }
    QString FreqWeightB() const { return mFreqWeightB; }
    void setFreqWeightB(const QString &value) { mFreqWeightB = NormaliseFreqWeight(value); }
    QString TimeWeightB() const { return mTimeWeightB; }
    void setTimeWeightB(const QString &value) { mTimeWeightB = NormaliseTimeWeight(value); }
    static QString NormaliseFreqWeight(const QString &value);
    static QString NormaliseTimeWeight(const QString &value);
    // Shows channel A's bands in another frequency weighting ("A", "C", "Z", or
    // a text NormaliseFreqWeight reads as one; anything else changes nothing):
    // a way of showing them, which the views redraw for; nothing held changes,
    // and the weighting measured shows them as measured again. A broadband log
    // has no bands to show otherwise: it says so and stays as it is. Answers
    // whether the weighting shown changed.
    bool ShowFreqWeightA(const QString &weighting);
    // Whether channel A's bands are shown in another weighting than measured.
    bool IsFreqWeightAConverted() const { return !mShownFreqWeightA.isEmpty(); }
    // How channel A's levels held are shown (for views that read many records).
    ShownWeighting ShownWeightingA() const;
    // The weighting channel A's peak was measured in. A peak is made of no bands:
    // it is shown in the weighting, and under the name, it was measured in
    // (empty, a plain "Peak", for a log measured in none the program knows).
    QString PeakFreqWeightA() const { return MeasuredFreqWeightA(); }
    // Channel A's Leq in a band (1 to LastBand) held as measured, re-expressed
    // in `weighting`: out of the weighting measured, then into `weighting`, the
    // steps a band shown in another weighting takes.
    float LeqCumAIn(int band, const QString &weighting) const;
    // Channel A's cumulative Leq, Lmin and Lmax at a band as shown: a band in
    // the weighting shown; while that is another than measured, the overall Leq
    // the energy sum of the bands shown, and no overall Lmin or Lmax (no sum of
    // the bands' minima or maxima is the whole's). The levels held, measured,
    // are LeqCumA and its siblings: a protector's figures are always worked out
    // from those.
    clsValue ShownLeqCumA(const BandKey &varKey) const { return shownLevel(mLeqCumA, varKey, true); }
    clsValue ShownLminCumA(const BandKey &varKey) const { return shownLevel(mLminCumA, varKey, false); }
    clsValue ShownLmaxCumA(const BandKey &varKey) const { return shownLevel(mLmaxCumA, varKey, false); }
    // Channel A's doses and exposures as shown. A dose and a daily exposure are
    // A-weighted: while the bands of a log measured in another weighting are
    // shown in A, they are worked out from the level shown in A, as the log's
    // would be; shown in any other way, they are the log's own (its meter's,
    // where it shows them), which are of the level measured.
    clsValue ShownDoseETCumA() const { return shownExposure(mDoseETCumA, &Exposure::doseET); }
    clsValue ShownDoseMTCumA() const { return shownExposure(mDoseMTCumA, &Exposure::doseMT); }
    clsValue ShownDoseHourA() const { return shownExposure(mDoseHourA, &Exposure::doseHour); }
    clsValue ShownLepdETCumA() const { return shownExposure(mLepdETCumA, &Exposure::lepdET); }
    clsValue ShownLepdMTCumA() const { return shownExposure(mLepdMTCumA, &Exposure::lepdMT); }
    clsValue ShownSELCumA() const { return shownExposure(mSELCumA, &Exposure::sel); }
    clsValue ShownPa2hCumA() const { return shownExposure(mPa2hCumA, &Exposure::pa2h); }
    clsValue ShownTWACumA() const { return shownExposure(mObjTWACumA, &Exposure::twa); }
    float ShownTWA8CumA() const;
    // The level the doses and exposures shown are of, and the level the doses
    // shown are worked out from (see DoseLevel).
    float ExposureLeqA() const;
    float ShownDoseLevelA() const;
    // Whether the doses and exposures shown are worked out from the level shown
    // in A (a log measured in another weighting, its bands shown in A).
    bool ExposureFromShownA() const;

    // Instrument families.
    bool IsTaveraMeter() const;
    bool IsTaveraEMeter() const;
    bool IsTaveraSMeter() const;
    bool IsTaveraSEMeter() const;
    bool IsBrevanMeter() const;
    bool IsBrevanMeter116X() const;
    bool IsBrevanDoseMeter() const;
    bool IsOldDoseMeter() const;
    // A Brevan meter's own Pa²h, dose over the exposure time and dose per hour,
    // the log's and its intervals' (those of its reading, which a recalculation
    // never writes over), are shown while the log is the one the instrument
    // measured: not a zoomed copy, no range left out, the instrument's own
    // criterion and exchange rate (and for the dose over the exposure time, its
    // exposure time), and figures read that are its own (not those a file saved
    // while the log was another). Otherwise they are worked out as any log's.
    bool KeepBrevanMachineValues() const;
    // Whether a Brevan meter's log shows figures other than its meter's own (a
    // range left out, another rule or exposure time) while its reading holds the
    // meter's: its file then keeps the meter's own beside those shown, and the
    // exposure time they were worked over, so the log read back gives them back
    // with its own choices.
    bool MeterFiguresAside() const;
    // These meters carry no channel-B exposure values but the dose over the
    // measured time: whatever a file put there is cleared.
    void ClearBrevanChannelBExposure();

    // Whether a cumulative Ln may be shown: channel A, a position in use, and a log
    // of at least 5 minutes (for a zoomed copy: whether its source was).
    bool IsLnCumulativeValid(qint16 channel, qint16 n) const;
    // The same, for the plottable rules: only for the family that measures Ln at
    // environmental locations.
    bool IsLnValid(qint16 channel, qint16 n) const;

    // Whether the cut ranges leave any of the log's intervals out of its values
    // (counted from the ranges; the intervals of a file still to load count).
    bool HasIntervalsLeftOut() const;
    // What the status line says of the log while the ranges leave every
    // interval of it out (no figure is worked out over them), "" while they do
    // not; and whether a text is what it says of some log.
    QString LeftOutStatusText() const;
    static bool IsLeftOutStatusText(const QString &text);
    // The values the instrument worked out over the whole log that the program
    // cannot work out again for part of it, nor from bands in another weighting:
    // the cumulative Ln values, Ltm 3, Ltm 5 and LAvg. Every place that shows
    // them reads them here. While ranges leave intervals out they read as none
    // (0, shown blank), as in a zoomed copy, never beside the values of the time
    // kept; so do those made of no bands (all but an Ln's band values) while the
    // bands are shown in another weighting than measured, and an Ln's band
    // values are shown in it. The log keeps them as they are (a save writes
    // them): they show again once no range leaves an interval out and the bands
    // are shown in the weighting they were measured in.
    clsValue ShownLnCumA(qint16 intNumber, const BandKey &varKey) const;
    clsValue ShownLtm3CumA() const { return shownWholeLogValue(mLtm3CumA, false); }
    clsValue ShownLtm5CumA() const { return shownWholeLogValue(mLtm5CumA, false); }
    clsValue ShownLAvgCumA() const { return shownWholeLogValue(mObjLAvgCumA, false); }

    // How many intervals the log has: those in its store, or, while a log read
    // from a file still has them to load, how many its file holds.
    qint32 IntervalsHeld() const;
    // Seconds from the header's start to its end.
    qint64 headerSeconds() const;
    // Whether a measured time of 0 means none is known, rather than one of 0.
    bool noMeasuredTime(float measured) const;
    // Durations. The unit is "s", "m" or "h" (any case). The cut intervals are
    // left out only when asked and when the length comes from the intervals.
    // checkedExcluded, when given, tells whether the cut intervals were left out.
    float getTime(const QString &strInterval, bool bForceLogLengthTest, bool bCheckForExcluded,
                  bool *checkedExcluded = nullptr) const;
    static float getTimeFromSeconds(const QString &strInterval, qint32 &lngSecs);
    // The log's length from its start to its end (the forced length of getTime)
    // with the ranges left out taken out, in the unit: the time an 8-hour average
    // spreads the dose of the time kept over. Errors of the dates reach the caller.
    float LogLengthKept(const QString &strInterval) const;
    // Works out the logging interval from the interval times (files and downloads
    // that do not store it) and repairs times recorded to the minute only.
    void SetInterval();
    // Gives each interval its calendar date from the start date and the times.
    void SetSampleDates();
    QString IntervalText() const;
    QString LogLengthText() const;

    // Makes this (new) log a copy of another: whole (0, 0) or of the intervals
    // intStart to intEnd (a zoomed copy without cumulative values, numbered
    // from 1, with the source's ranges left out as they fall on them). A copy of a
    // log whose intervals are not all in is never complete: a whole copy takes
    // over the intervals still to be loaded (started like any
    // other log's loading), a zoomed one, or a copy of a log that failed to load
    // some, is marked IntervalsIncomplete.
    void Copy(const clsLog &objPrevLog, qint32 intStart, qint32 intEnd);

    // Exposure calculator.
    void RecalcDoseTotals();
    const clsValue &getTotalLeqDLS() const { return mDoseTotals.TotalLeq; }
    const clsTime &getTotalDurnDLS() const { return mDoseTotals.TotalDuration; }
    const clsValue &getTotalLexDLS() const { return mDoseTotals.TotalLex; }
    const clsValue &getTotalDoseDLS() const { return mDoseTotals.TotalDose; }
    // False: take a snapshot of the rows; True: restore the rows from it.
    void CopyDoseLogSamples(bool blnReset);
    // Gives the calculator's row made from this log the log's values as it is
    // now (the figures it shows, with the ranges left out, a new criterion
    // recalculated), not those the file or the instrument gave: its energy Leq,
    // so that its LEP,d is the log's, and beside it the level whose dose over the
    // exposure time is the log's Dose %(ET) (under an exchange rate other than
    // 3 dB the sum of its intervals' doses, not that of their energy average),
    // so that the row carries the log's dose. Its level is the one its dose and
    // LEP,d are of: A-weighted, as the log shows them (the level measured, or,
    // for a log measured in another weighting shown in A, the level shown).
    // Where the log shows no dose the row has none either. The row's note and
    // mark of inclusion stay.
    // The row made takes the log's start as its date and time too.
    void TakeOwnRowValues(clsDoseLogSample &row) const;
    // The log's own rows among `rows` (OfLog) show the log as it is now. A row
    // that shows the log already keeps its values to the last digit, so that a
    // file is not changed by following. The log's calculator rows follow it
    // whenever its values change, so that what a save writes never waits for
    // the calculator to be shown, and showing it edits nothing. They follow it
    // in its figures only: the log's start, which no command changes, was the
    // row's date and time when it was made, and a date or time typed into the
    // row since stays.
    void FollowOwnDoseRows(DoseLogSamples &rows) const;

    // Recalculation. Modes: 0 exposure-time values only; 1 interval doses (with
    // intervals only); 2 cumulative values from the values as they are; 4 the
    // missing values (file open, download, edits). The weighting channel A is
    // shown in is no part of any: nothing held is in it. A log with intervals
    // hands them to a background worker and finishes when it answers.
    //
    // What a request means is decided when it is made. It says where it comes
    // from: the open (of a file or a download); a choice the user gave the log
    // (its rule, exposure time, ranges left out: a log that shows the figures
    // it was read with and is given its reading's choices again shows them
    // again, rather than figures worked out afresh in their place); or the
    // user's wish to have the figures worked out afresh (Force Recalc: the
    // figures read are not shown again). Asked while the intervals are still to
    // come in (the store holds nothing where ranges are to come), a request
    // other than mode 0 waits, in order, until the last range is in, and runs
    // then (none runs when a range failed); a request asked while a pass runs
    // takes its place. Mode 0 works at once, and again on the values of the
    // passes still to answer. A result worked out from records that have
    // changed since is not taken: the pass is made again from the records as
    // they are. The log is idle again only once nothing it was asked is left.
    enum class RecalcReason { Open, Choice, Recalculate };
    void RecalcValues(qint32 iCalcMode, RecalcReason reason = RecalcReason::Choice);
    // Derives the single-number values, refreshes the plottable flags (mode 4)
    // and announces the new values.
    void CompleteRecalcProcess();
    // An old dose meter read without a recalculation: its LEP,d over the exposure
    // time is its level's over that time (files of older versions hold the
    // measured time's under that name). Nothing else changes; no other log.
    void TakeDoseMeterLepdFromLevel();
    void AmendedDisplayValues() { emit LogValuesChanged(); }
    // The exposure calculator's rows (DoseLogIntervals, SaveDoseCalc) were
    // changed by a command: every calculator showing them shows them anew.
    void AmendedDoseRows() { emit DoseRowsChanged(); }
    // Whether a full recalculation has enough intervals to take a while.
    bool Warn() const;
    // TWA of channel A, and the same normalised to 8 hours (0 where no dose).
    float CalcTWACumA() const;
    float TWA8CumA() const;
    // The level a channel's dose is worked out from. Under an exchange rate of
    // 3 dB, and for a log without intervals, its overall Leq. Under another rate
    // the dose of a varying level is no dose of its energy average: a log with
    // intervals takes the average of the intervals that count in that exchange
    // rate, so that its dose is the sum of theirs (until a recalculation has
    // worked it out, the level that gives the dose it holds over the measured time).
    float DoseLevel(bool bChannelA) const;

    // Sets the plottable flags of the display options from what the log holds.
    void SetPlottableValues();

    // What the hearing-protector comparison needs of the log. A protector is
    // compared with what was measured, never with a weighting the bands are
    // only shown in: HML and SNR take channel A's weighting and overall Leq as
    // measured; NRR works from a channel's dose, which is the measured level's.
    // Channel B is never shown otherwise.
    bool IsHMLCalculateable() const;
    bool IsSNRCalculateable() const;
    bool IsNRRCalculateable() const;
    QString HPDCalcMethodToUse(const clsOptions &objOptions, const clsHP &objHP) const;
    float HMLCMinusA() const;
    float LeqFreqWA() const;
    float LeqFreqWC() const;
    QString FreqW_NRR() const;
    float DoseET_NRR() const;
    float DoseMT_NRR() const;
    float Leq_NRR() const;

    // The log's element of a data file. With blnIncludeIntervals the intervals,
    // their cut ranges and the peak samples are written too. Hand-held meters
    // with firmware above 1.05 get the compact layout. `dataSet` is the
    // instrument the reader will give the log (its data set's): a log of another
    // model or firmware (one pasted into a data set of the same serial) names
    // its own in the element's attributes `instrument-name` and
    // `instrument-firmware`, so it reads back as the log it was, in the layout
    // it was written in. Without it the element is read as the log's own.
    QString SetTagData(bool blnIncludeIntervals, const LogInstrument *dataSet = nullptr);
    // The same text appended to a buffer (which may stream it to a file).
    void WriteTagData(bool blnIncludeIntervals, clsStringBuffer &buffer, const LogInstrument *dataSet = nullptr);
    // Reads a log element (either layout) into this new log, which holds the
    // instrument of its data set unless the element names its own. The intervals are
    // not read here: their elements are kept, with the document, for the
    // background loading, divided into at most seven ranges.
    bool GetData(pugi::xml_node objLogNode, const XmlDocumentPtr &document = nullptr);
    // Reads an old tag-text LOG block (removing what it reads from strData).
    void GetTagData(QString &strData);
    // Whether this log is written in the compact layout.
    bool UsesCompactLayout() const;
    // Works out what a log read in the compact layout does not hold of what a
    // recalculation works out (channel A's dose over the exposure time and LEP,d
    // over the measured time, channel B's values from its levels), from what it
    // holds, without recalculating it.
    void WorkOutWhatTheCompactLayoutLeavesOut();
    // Works out what no file holds of what a recalculation works out (the TWA,
    // from the dose over the exposure time), for a log opened without one.
    void WorkOutWhatNoFileHolds();
    // Channel B's LEP,d, LE, Pa²h and doses from its levels, as a recalculation
    // works them out (a Brevan meter gives none over the exposure time).
    void WorkOutChannelBFromItsLevels();
    // A reader's error with the log and the field it was reading named in its
    // description ("6: Number too large (log "Site A", field "sdt")").
    static AppError FieldError(const AppError &error, const QString &logName, const QString &field);

    // Starts the background loading of the intervals: one worker per range.
    // Throws when the loading cannot start; when memory ran out for the
    // intervals, the log stays without them, marked incomplete. Memory that runs
    // out later, while a worker reads a range, ends the whole load the same way
    // and is handed to onRefused (the caller names the file to the user). A range
    // holding a record that cannot be read (a number no field can hold, a time
    // that is none, a field given twice) is not loaded: its intervals stay
    // not loaded (shown as missing), the log is marked incomplete, and once the
    // load has ended onRefused is handed one error naming the log, the first such
    // interval and its field, and the intervals missing. Other
    // failures of a range only mark the log incomplete.
    using LoadRefusedHandler = std::function<void(const AppError &)>;
    void CreateLoadThreads(LoadRefusedHandler onRefused = {});
    // The intervals of the last load that could not be loaded, as ranges of
    // interval numbers (the whole log, 1 to 0, for an old-format log).
    const std::vector<std::pair<qint32, qint32>> &FailedLoadRanges() const { return mFailedLoadRanges; }
    // Abandons the log's background work (the file is being closed): the load and
    // recalculation jobs, queued or running, are cancelled and stop at their next
    // record, their results never arrive, and recalculations waiting for the load
    // are dropped. Intervals not loaded stay to be loaded.
    void CancelBackgroundWork();
    // A range of intervals could not be loaded: the log holds records not loaded
    // in its place and must not be saved over the file it came from, nor its
    // intervals be recalculated.
    bool IntervalsIncomplete = false;
    // The status-bar text of a worker's error.
    static QString ThreadErrorText(qint32 iErrNo, const QString &sDescription, qint16 iLine);

    // What the background loading takes over (read by the loader and by tests);
    // let go of once every range is in.
    const QStringList &LoadRanges() const { return mColLoadRanges; }
    const IntervalNodeList &IntervalNodes() const { return mObjIntervalNodes; }
    qint32 IntervalNodeCount() const { return mLngIntervalNodeCount; }
    const QString &FirstOldInterval() const { return mStrFirstInterval; }
    const QString &MoreOldIntervals() const { return mStrMoreIntervals; }

signals:
    void LogValuesChanged();
    void DoseRowsChanged();

private:
    // TakeOwnRowValues but the date and time: the figures a row of the log follows.
    void TakeOwnRowFigures(clsDoseLogSample &row) const;
    // The formulas of the cumulative values; each keeps a non-zero value already
    // held unless the pass is forced.
    float CalcDose(bool bChannelA, bool bExposureTime) const;
    float CalcDoseHour(bool bChannelA) const;
    float CalcLeqFromLepd(bool bChannelA) const;
    float CalcLepd(bool bChannelA, bool bExposureTime) const;
    float CalcPa2h(bool bChannelA) const;
    float CalcSEL(bool bChannelA) const;
    qint16 CumulativeFrqsToRecalc() const;
    void startBackgroundRecalc();
    // The single-number values of channel A (and of channel B when asked) from
    // its levels, as the end of a recalculation works them out.
    void workOutSingleValues(bool channelB);
    // The measured time with the cut intervals left out (0 when every interval
    // is left out), or nothing when it is not known: no intervals, no time from
    // the instrument and a header that starts as it ends, intervals without a
    // logging interval, a start or end that is no time of day, a length beyond
    // 32 bits.
    std::optional<float> measuredTime(const char *unit) const;
    // Whether the log lasts at least 5 minutes (for a zoomed copy: its source).
    bool lastsFiveMinutes() const;

    // Intervals still to be loaded in the background: the interval elements of a
    // data file (with their document) or the old-format interval text, and the
    // ranges of interval numbers for the load workers ("first-last"; "0-0" for
    // old text).
    IntervalNodeList mObjIntervalNodes;
    qint32 mLngIntervalNodeCount = 0;   // how many intervals they are (elements or old-format blocks)
    QStringList mColLoadRanges;
    QString mStrFirstInterval;
    QString mStrMoreIntervals;
    void computeLoadRanges();
    void readElement(pugi::xml_node node, const XmlDocumentPtr &document, LogFieldReader &reader);
    void readTagText(QString &strData, QString &field);
    void writeCutRanges(clsStringBuffer &buffer) const;
    void writeHeader(clsStringBuffer &buffer, bool compact);
    void writeChannelA(clsStringBuffer &buffer, bool compact);
    void writeChannelB(clsStringBuffer &buffer, bool compact);
    void writeBands(clsStringBuffer &buffer, const QString &container, std::vector<clsValue> &values, int last);

    // The log's reading, and the figures read while they may be shown again.
    std::shared_ptr<const LogReading> mReading;
    std::shared_ptr<const LogFiguresRead> mFiguresRead;
    // The reading of the log as it stands: its rule, exposure time, ranges and
    // figures, counted as its meter's own.
    std::shared_ptr<LogReading> readingAsItStands() const;
    void takeReading(std::shared_ptr<LogReading> reading);
    // Whether the ranges leave every interval the log holds out (counted as its
    // durations are, the intervals of a file still to load too): no figure is
    // worked out then.
    bool everyIntervalLeftOut() const;
    // Whether the log's choices are those of its reading (a zoomed copy's never are).
    bool choicesAreTheReadings() const;
    // Shows the figures read again: what a request made with the reading's
    // choices means while the log shows others. Work still to come is dropped.
    void giveBackFiguresRead();
    // The intervals read, kept with the figures read once they are all in.
    void keepRecordsRead();
    bool mEdited = false;

    IntervalsLoad mIntervalsLoad = IntervalsLoad::In;

    // One request of a recalculation, as it was decided when it was made: its
    // mode, whether it replaces values the log holds (forced), and whether it
    // is the open's; or a pass that works out only the exchange-rate level of
    // the intervals' A levels (levelsInA), which changes nothing a file holds
    // and counts as the open's.
    struct RecalcAsk {
        qint32 mode = 0;
        bool force = false;
        bool open = false;
        bool levelsInA = false;
    };
    // The recalculation's one state, the requests still to run in order
    // (waiting for the intervals, or for the pass running), and the request
    // whose values are being worked out (the running pass's, or the last).
    Recalculation mRecalc = Recalculation::Idle;
    std::deque<RecalcAsk> mAsked;
    RecalcAsk mWorking;
    // Decides what a request means and puts it where it goes: the one place
    // requests are merged.
    void ask(const RecalcAsk &request);
    // Runs the next request asked, or makes the log idle when none is left.
    void runNextAsked();
    // Works a request out: a pass over the intervals, or at once without them.
    void workOut(const RecalcAsk &request);
    // Whether the last request was forced: a request of a mode that does not
    // say is as forced as the one before it. Each request carries its own
    // force from then on.
    bool mBlnForce = false;
    // Starts the pass of a request (the log has its intervals).
    void startBackgroundRecalc(const RecalcAsk &request);
    // Asks for the exchange-rate level of the intervals' A levels where the
    // doses shown need it and it is not worked out for the log's exchange rate,
    // unless a pass asked for or running works it out anyway (every pass does).
    void askForExchangeLevelInA();
    // What takes channel A's bands into A for the doses shown in A, where they
    // are worked out over the intervals' A levels (a log measured in another
    // weighting, with bands, under an exchange rate other than 3 dB); none else.
    BandShifts shiftsForDosesInA() const;
    // The values reckoned over the exposure time worked out from those the log
    // holds (what mode 0 does), without announcing them.
    void WorkOutExposureTimeValues();
    // The values of a pass that has answered (or of a log without intervals),
    // and what follows from them; the announcement is left to the caller.
    void completeRecalcProcess();
    // Every interval left out: no figure is worked out over them.
    void clearFiguresOfTheTimeKept();
    IntervalWorkerPtr RecalcThread;   // the running background recalculation
    quint64 mRecalcJob = 0;           // its number: only its answers are taken
    quint64 mRecalcGeneration = 0;    // the store's generation its records were taken from
    std::vector<IntervalWorkerPtr> mLoadThreads;   // one per load range
    quint64 mLoadJob = 0;                          // the load's number: only its answers are taken
    qint32 mIntLoadThreadsDone = 0;
    // The workers the load waits for: one per range, and the two a range is read
    // again in around a record that could not be read.
    qint32 mIntLoadThreadsExpected = 0;
    LocaleSeparators mLoadSeparators;   // the load's, for a range read again in parts
    // Starts a worker on the elements' records iFr to iTo, answering as worker k.
    void StartLoadWorker(std::size_t k, qint32 iFr, qint32 iTo);
    // The intervals cannot be held: no load of them is tried again.
    void giveUpIntervals();
    // Memory ran out while a worker read a range: every worker of the load is let
    // go, the log stays without its intervals, and the load's caller is told.
    void refuseIntervals(const AppError &error);
    LoadRefusedHandler mOnLoadRefused;
    // The first record of the load that could not be read, and every range the
    // load had to leave out for one: told to the user once the load has ended.
    struct RecordFailure {
        qint64 number = 0;
        QString description;
        qint32 record = 0;
        QString field;
    };
    std::optional<RecordFailure> mRecordFailure;
    std::vector<std::pair<qint32, qint32>> mFailedLoadRanges;
    void RecordNotRead(const RecordFailure &failure, qint32 iFr, qint32 iTo);
    // The error handed to onRefused for the records of the load that could not be read.
    AppError LoadFailureError() const;
    void StoreLoadedIntervals(const IntervalRecords &records, qint32 iFr, qint32 iTo);
    void ShowThreadError(qint32 iErrNo, const QString &sDescription, qint16 iLine);
    void LoadThreadFinished();
    void RecalcThreadResults(const IntervalRecords &records, const CumulativeResults &cumulative);
    void RecalcThreadError(qint32 iErrNo, const QString &sDescription, qint16 iLine);
    void takeOverRecalculation(const IntervalRecords &records, const CumulativeResults &cumulative);
    // The exchange-rate level of the intervals' A levels a pass worked out, if any.
    void takeExchangeLevelInA(const CumulativeResults &cumulative);

    template <typename Visitor>
    static void forEachCopiedField(Visitor &&visit);

    int bandIndex(const BandKey &varKey) const;
    clsValue &band(std::vector<clsValue> &values, const BandKey &varKey);
    const clsValue &band(const std::vector<clsValue> &values, const BandKey &varKey) const;
    std::size_t lnSlot(qint16 intNumber, const BandKey &varKey) const;
    void makeBandStores(int last);
    static QString weightedText(const QString &weight, const QString &templ, const QString &plain);
    clsValue shownWholeLogValue(const clsValue &value, bool fromBands) const;
    static QString FormatHoursMinsSecs(qint32 hours, qint32 minutes, qint32 seconds);

    int mLast = -1;   // band stores exist once the mode has been set
    std::vector<clsValue> mLeqCumA, mLminCumA, mLmaxCumA;
    std::vector<clsValue> mLnCumA;   // position-major: (position - 1) * (last + 1) + band
    std::array<qint16, 10> mLnNumberA{};

    clsValue mPeakCumA, mDoseETCumA, mDoseMTCumA, mDoseHourA, mLepdETCumA, mLepdMTCumA;
    clsValue mSELCumA, mPa2hCumA, mLtm3CumA, mLtm5CumA;
    // Whether the log's dose over the exposure time is a Brevan meter's own.
    bool keepsMeterDoseET() const;
    // A Brevan meter's own figure (its reading's; for a log never read, its
    // value as read) where the log shows its meter's own and the meter gave
    // one, else the value worked out.
    float meterOrWorked(bool keep, float meters, float worked) const;
    float meterDoseET() const;
    float meterDoseHour() const;
    float meterPa2h() const;
    // The exchange-rate average levels of the intervals that count, as the last
    // recalculation worked them out (0: the intervals hold no dose), and the
    // exchange rate the levels held are in (0: not worked out since the log was
    // read); channel A's in A too (see ExchangeLevelsA).
    ExchangeLevelsA mExchangeLeqA;
    // Whether the log's doses are of the energy rule (3 dB, or no exchange rate
    // recorded): one level, the Leq, gives them.
    bool energyRule() const;
    float mExchangeLeqB = 0;
    qint16 mExchangeLeqRate = 0;
    // The weightings channel A was measured in and is shown in (empty: the one
    // measured; written as "sfw" then), and those of channel B.
    QString mFreqWeightA, mShownFreqWeightA, mTimeWeightA, mFreqWeightB, mTimeWeightB;
    // Channel A's bands of a file an earlier version wrote with them converted
    // to another weighting: what takes its intervals' bands back into the
    // weighting measured as they load (none for any other file).
    BandShifts mBandsToTakeBack;
    // Takes channel A's cumulative bands of such a file back into the
    // weighting measured, and its overall values measured that the file kept
    // (`kept`: Leq, Lmin, Lmax; none kept gives the energy sums of the bands
    // taken back where the file has an overall value).
    void takeBandsBack(const QString &convertedTo, const std::array<std::optional<float>, 3> &kept);
    // A level as shown: a band in the weighting shown; the overall Leq the sum of
    // the bands shown (`summed`), an overall Lmin or Lmax none.
    clsValue shownLevel(const std::vector<clsValue> &values, const BandKey &varKey, bool summed) const;
    // The doses and exposures of the level shown in A.
    struct Exposure {
        float doseET = 0, doseMT = 0, doseHour = 0, lepdET = 0, lepdMT = 0, sel = 0, pa2h = 0, twa = 0;
    };
    Exposure exposureOfShownA() const;
    clsValue shownExposure(const clsValue &held, float Exposure::*figure) const;
    DoseLogTotals mDoseTotals;

    friend struct LogTestAccess;
};
