#include "clsLog.h"

#include "AppError.h"
#include "basCaptions.h"
#include "basModelRules.h"
#include "basShownText.h"
#include "basStrings.h"
#include "basTimeText.h"
#include "basAcoustics.h"
#include "clsOptions.h"

#include <cmath>

clsLog::clsLog(QObject *parent)
    : QObject(parent), objLogShared(std::make_shared<clsLogShared>())
{
    LogIntervals.Initialize(objLogShared);
    // Every new log starts with the program's default display options; the chart
    // settings keep a new object's defaults.
    objLogOptions.Copy(Options().objLogOptions(), false);
    // Connected first, so that whoever hears of new values finds the
    // calculator's own rows new too.
    connect(this, &clsLog::LogValuesChanged, this, [this] { FollowOwnDoseRows(DoseLogIntervals); });
}

clsLog::~clsLog() = default;

void clsLog::setMode(qint16 mode)
{
    objLogShared->setMode(mode);
    makeBandStores(objLogShared->LastBand());
}

void clsLog::makeBandStores(int last)
{
    mLast = last;
    const std::size_t bands = std::size_t(last + 1);
    mLnNumberA.fill(0);
    mLeqCumA.assign(bands, clsValue());
    mLminCumA.assign(bands, clsValue());
    mLmaxCumA.assign(bands, clsValue());
    mLnCumA.assign(bands * std::size_t(clsLogShared::NumberOfLns()), clsValue());
}

int clsLog::bandIndex(const BandKey &varKey) const
{
    if (mLast < 0)
        throw AppError(ErrSubscript);
    const int b = varKey.index(*objLogShared);
    if (b < 0 || b > mLast)
        throw AppError(ErrSubscript);
    return b;
}

clsValue &clsLog::band(std::vector<clsValue> &values, const BandKey &varKey)
{
    return values[std::size_t(bandIndex(varKey))];
}

const clsValue &clsLog::band(const std::vector<clsValue> &values, const BandKey &varKey) const
{
    return values[std::size_t(bandIndex(varKey))];
}

std::size_t clsLog::lnSlot(qint16 intNumber, const BandKey &varKey) const
{
    const int b = bandIndex(varKey);
    if (intNumber < 1 || intNumber > clsLogShared::NumberOfLns())
        throw AppError(ErrSubscript);
    return std::size_t((intNumber - 1) * (mLast + 1) + b);
}

clsValue &clsLog::LnCumA(qint16 intNumber, const BandKey &varKey)
{
    return mLnCumA[lnSlot(intNumber, varKey)];
}

const clsValue &clsLog::LnCumA(qint16 intNumber, const BandKey &varKey) const
{
    return mLnCumA[lnSlot(intNumber, varKey)];
}

clsValue clsLog::ShownLnCumA(qint16 intNumber, const BandKey &varKey) const
{
    // A band's Ln is shown in its band's weighting; the overall one is none in
    // another than measured.
    const int b = bandIndex(varKey);
    clsValue shown = shownWholeLogValue(LnCumA(intNumber, b), b != 0);
    if (b != 0 && IsFreqWeightAConverted() && LnNumberA(intNumber) != 0)
        shown.setCalcValue(ShownWeightingA().Band(b, shown.CalcValue()));
    return shown;
}

clsValue clsLog::shownWholeLogValue(const clsValue &value, bool fromBands) const
{
    clsValue shown = value;
    if (HasIntervalsLeftOut() || (!fromBands && IsFreqWeightAConverted()))
        shown.setValue(0);
    return shown;
}

qint16 clsLog::LnNumberA(qint16 intNumber) const
{
    if (mLast < 0 || intNumber < 1 || intNumber > clsLogShared::NumberOfLns())
        throw AppError(ErrSubscript);
    return mLnNumberA[std::size_t(intNumber - 1)];
}

void clsLog::setLnNumberA(qint16 intNumber, qint16 value)
{
    if (mLast < 0 || intNumber < 1 || intNumber > clsLogShared::NumberOfLns())
        throw AppError(ErrSubscript);
    mLnNumberA[std::size_t(intNumber - 1)] = value;
}

QString clsLog::LocationType() const
{
    if (IsBrevanDoseMeter() || IsBrevanMeter116X())
        return QString();
    return objLogShared->LocationType;
}

QString clsLog::TestLocationType() const
{
    if (!objLogShared->LocationType.isEmpty())
        return objLogShared->LocationType;
    if (IsBrevanDoseMeter())
        return NoiseAtWorkLocation();
    if (IsBrevanMeter116X())
        return EnvironmentLocation();
    return QString();
}

QString clsLog::ModeText() const
{
    switch (Mode()) {
    case 0: return LoadResStringEx(8007);
    case 1: return LoadResStringEx(8016);
    case 2: return LoadResStringEx(8017);
    default: return QString();
    }
}

QString clsLog::IsLnNumbersOnText() const { return IsLnNumbersOn ? gStrYes : gStrNo; }
QString clsLog::IsLoggingOverLoadedText() const { return IsLoggingOverLoaded ? gStrYes : gStrNo; }

QString clsLog::weightedText(const QString &weight, const QString &templ, const QString &plain)
{
    if (weight == QLatin1String("A") || weight == QLatin1String("C") || weight == QLatin1String("Z"))
        return QString(templ).replace(QLatin1Char('^'), weight);
    return plain;
}

// Leq, Lmin and Lmax are named in the weighting they are shown in; the peak,
// which no band gives, in the one it was measured in.
QString clsLog::LeqTextA() const { return weightedText(FreqWeightA(), gStrLeqTemplate, gStrLeq); }
QString clsLog::LminTextA() const { return weightedText(FreqWeightA(), gStrMinTemplate, gStrLmin); }
QString clsLog::LmaxTextA() const { return weightedText(FreqWeightA(), gStrMaxTemplate, gStrLmax); }
QString clsLog::PeakTextA() const { return weightedText(PeakFreqWeightA(), gStrPeakTemplate, gStrPeak); }

QString clsLog::LeqTextB() const
{
    return IsChannelBOn ? weightedText(mFreqWeightB, gStrLeqTemplate, gStrLeq) : QString();
}
QString clsLog::LminTextB() const
{
    return IsChannelBOn ? weightedText(mFreqWeightB, gStrMinTemplate, gStrLmin) : QString();
}
QString clsLog::LmaxTextB() const
{
    return IsChannelBOn ? weightedText(mFreqWeightB, gStrMaxTemplate, gStrLmax) : QString();
}
QString clsLog::PeakTextB() const
{
    return IsChannelBOn ? weightedText(mFreqWeightB, gStrPeakTemplate, gStrPeak) : QString();
}

QString clsLog::NormaliseFreqWeight(const QString &value)
{
    const QString v = value.toUpper();
    if (v == QLatin1String("A") || v == QLatin1String("C") || v == QLatin1String("Z"))
        return v;
    if (v == QLatin1String("LIN") || v == QLatin1String("LINEAR"))
        return QStringLiteral("Z");
    return QString();
}

QString clsLog::NormaliseTimeWeight(const QString &value)
{
    const QString v = value.toUpper();
    if (v == QLatin1String("FAST"))
        return QStringLiteral("Fast");
    if (v == QLatin1String("SLOW"))
        return QStringLiteral("Slow");
    if (v == QLatin1String("IMPULSE") || v == QLatin1String("IMP"))
        return QStringLiteral("Impulse");
    if (v == QLatin1String("10MS"))
        return QStringLiteral("10ms");
    return QString();
}

bool clsLog::IsTaveraMeter() const { return IsTaveraModel(InsName); }
bool clsLog::IsTaveraEMeter() const { return IsTaveraEModel(InsName); }
bool clsLog::IsTaveraSMeter() const { return IsTaveraSModel(InsName); }
bool clsLog::IsTaveraSEMeter() const { return IsTaveraSEModel(InsName); }
bool clsLog::IsBrevanMeter() const { return IsBrevanMeterModel(InsName); }
bool clsLog::IsBrevanMeter116X() const { return IsBrevanMeter116XModel(InsName); }

void clsLog::ClearBrevanChannelBExposure()
{
    if (!IsBrevanMeter())
        return;
    // The dose over the measured time is left: the recalculation gives it for
    // every meter, so a recalculated log saved and opened again keeps it.
    for (clsValue *v : {&LepdETCumB, &LepdMTCumB, &DoseETCumB, &DoseHourB})
        v->setCalcValue(0);
}
bool clsLog::IsBrevanDoseMeter() const { return IsBrevanDoseMeterModel(InsName); }
bool clsLog::IsOldDoseMeter() const { return IsOldDoseMeterModel(InsName); }

bool clsLog::KeepBrevanMachineValues() const
{
    if (!IsBrevanMeter() || IsZoomed || !LogIntervals.CutIntervals.isEmpty())
        return false;
    // A log never read knows no other rule than its own.
    return !mReading
        || (mReading->meterFigures && Criterion == mReading->meterCriterion && Exchange == mReading->meterExchange);
}

bool clsLog::MeterFiguresAside() const
{
    // Kept only with the exposure time the meter worked over, which marks them
    // in a file: a meter's figures without it would read back as a log's own.
    return IsBrevanMeter() && !IsZoomed && mReading && mReading->meterFigures
        && std::isfinite(mReading->meterExposureTime) && mReading->meterExposureTime > 0 && !keepsMeterDoseET();
}

bool clsLog::keepsMeterDoseET() const
{
    // Over the exposure time the meter reckoned it over, which is known once
    // the log has been read or downloaded.
    return KeepBrevanMachineValues() && mReading && objLogOptions.ExposureTime == mReading->meterExposureTime;
}

float clsLog::meterOrWorked(bool keep, float meters, float worked) const
{
    return keep && meters != 0 ? meters : worked;
}

float clsLog::meterDoseET() const { return mReading ? mReading->meterDoseET : mDoseETCumA.Value(); }
float clsLog::meterDoseHour() const { return mReading ? mReading->meterDoseHour : mDoseHourA.Value(); }
float clsLog::meterPa2h() const { return mReading ? mReading->meterPa2h : mPa2hCumA.Value(); }

std::shared_ptr<LogReading> clsLog::readingAsItStands() const
{
    auto reading = std::make_shared<LogReading>();
    reading->criterion = Criterion;
    reading->exchange = Exchange;
    reading->exposureTime = objLogOptions.ExposureTime;
    reading->cutIntervals = LogIntervals.CutIntervals;
    reading->intervalsToBeIncluded = LogIntervals.IntervalsToBeIncluded;
    // Without a record of the meter's own rule, the rule as read is the meter's,
    // and the figures the meter's own unless ranges were left out.
    reading->meterCriterion = Criterion;
    reading->meterExchange = Exchange;
    reading->meterExposureTime = objLogOptions.ExposureTime;
    reading->meterFigures = LogIntervals.CutIntervals.isEmpty();
    reading->meterDoses = true;
    reading->meterDoseET = mDoseETCumA.Value();
    reading->meterDoseHour = mDoseHourA.Value();
    reading->meterPa2h = mPa2hCumA.Value();
    return reading;
}

void clsLog::TakeReading()
{
    if (!mReading)
        takeReading(readingAsItStands());
}

void clsLog::takeReading(std::shared_ptr<LogReading> reading)
{
    for (std::size_t b = 0; b < mLeqCumA.size(); ++b) {
        reading->leqA.push_back(mLeqCumA[b].Value());
        reading->lminA.push_back(mLminCumA[b].Value());
        reading->lmaxA.push_back(mLmaxCumA[b].Value());
    }
    reading->peakA = mPeakCumA.Value();
    reading->lepdMTA = mLepdMTCumA.Value();
    reading->leqB = LeqCumB.Value();
    reading->lminB = LminCumB.Value();
    reading->lmaxB = LmaxCumB.Value();
    reading->peakB = PeakCumB.Value();
    MeterCriterion = reading->meterCriterion;
    MeterExchange = reading->meterExchange;
    mReading = std::move(reading);
}

bool clsLog::everyIntervalLeftOut() const
{
    // The intervals of a log read from a file count before they are in, as
    // they do for its durations.
    const qint32 count = IntervalsHeld();
    return count != 0 && HasIntervalsLeftOut() && LogIntervals.CutRanges().KeptCount(count) == 0;
}

QString clsLog::LeftOutStatusText() const
{
    if (!everyIntervalLeftOut())
        return {};
    return ReplaceIfPresent(LoadResStringEx(19140), QStringLiteral("^"), ShownName(Name));
}

bool clsLog::IsLeftOutStatusText(const QString &text)
{
    // The string's text around the place of the name.
    const QString pattern = LoadResStringEx(19140);
    const qsizetype name = pattern.indexOf(QLatin1Char('^'));
    if (name < 0)
        return text == pattern;
    const QString before = pattern.left(name);
    const QString after = pattern.mid(name + 1);
    return text.size() >= before.size() + after.size() && text.startsWith(before) && text.endsWith(after);
}

bool clsLog::choicesAreTheReadings() const
{
    return mReading && !IsZoomed && Criterion == mReading->criterion && Exchange == mReading->exchange
        && objLogOptions.ExposureTime == mReading->exposureTime && LogIntervals.CutIntervals == mReading->cutIntervals
        && LogIntervals.IntervalsToBeIncluded == mReading->intervalsToBeIncluded;
}

bool clsLog::lastsFiveMinutes() const
{
    if (IsZoomed)
        return IsParent5Mins;
    // A length that cannot be worked out (no end date, an hour above 23) is not
    // known to reach 5 minutes; it must not make the file that holds it unreadable.
    const std::optional<float> minutes = measuredTime("m");
    return minutes && *minutes >= 5.0f;
}

bool clsLog::IsLnCumulativeValid(qint16 channel, qint16 n) const
{
    if (channel != 1 || LnNumberA(n) == 0)
        return false;
    return lastsFiveMinutes();
}

bool clsLog::IsLnValid(qint16 channel, qint16 n) const
{
    if (channel != 1 || LnNumberA(n) == 0)
        return false;
    const QString location = TestLocationType().toUpper();
    if (!IsBrevanMeter() || (location != QLatin1String("ENV") && location != QLatin1String("ALL")))
        return false;
    return lastsFiveMinutes();
}

void clsLog::RecalcDoseTotals()
{
    ::RecalcDoseTotals(DoseLogIntervals, mDoseTotals);
}

void clsLog::CopyDoseLogSamples(bool blnReset)
{
    if (blnReset)
        DoseLogIntervals = ::CopyDoseLogSamples(KeepDoseLogIntervals);
    else
        KeepDoseLogIntervals = ::CopyDoseLogSamples(DoseLogIntervals);
}

void clsLog::TakeOwnRowValues(clsDoseLogSample &sample) const
{
    sample.SampleDate.Copy(StartDate, 0);
    sample.SampleTime.Copy(StartTime);
    TakeOwnRowFigures(sample);
}

void clsLog::TakeOwnRowFigures(clsDoseLogSample &sample) const
{
    sample.Criterion = Criterion;
    sample.Exchange = Exchange;
    sample.Leq.Copy(LeqCumA(0));
    sample.Leq.setValue(ExposureLeqA());
    try {
        sample.Duration.setTime(FormatHHMMSS(objLogOptions.ExposureTime));
    } catch (const AppError &) {
        // An exposure time that is no number of hours leaves the row's as it was.
    }
    const float hours = objLogOptions.ExposureTime;
    const float dose = ShownDoseETCumA().CalcValue();
    sample.DoseLeq = 0;
    if (dose > 0 && hours > 0) {
        const float doseLevel = LeqFromDose(double(dose), Criterion, Exchange, double(hours));
        // The same level to well within the dose's digits: the row keeps one.
        if (doseLevel != 0 && std::fabs(doseLevel - sample.Leq.Value()) > 0.0005f)
            sample.DoseLeq = doseLevel;
    } else if (sample.getDose().Value() != 0) {
        // Where the log shows no dose the row has none either, never one
        // worked out from its Leq.
        sample.DoseLeq = clsDoseLogSample::NoDoseLevel;
    }
}

void clsLog::FollowOwnDoseRows(DoseLogSamples &rows) const
{
    for (const auto &entry : rows) {
        if (!entry.item || !entry.item->OfLog)
            continue;
        clsDoseLogSample now;
        now.Copy(*entry.item);
        TakeOwnRowFigures(now);
        if (now.getLine(-1) != entry.item->getLine(-1))
            entry.item->Copy(now);
    }
}
