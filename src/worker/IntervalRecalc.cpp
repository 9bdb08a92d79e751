// Recalculating interval records and the cumulative values over them.

#include "clsThread.h"

#include "AppError.h"
#include "CutRanges.h"
#include "basAcoustics.h"
#include "basNumbers.h"
#include "basShared.h"

#include <cmath>
#include <optional>

namespace {

// A level from a record, as the formulas take it.
float f32(double v) { return float(v); }

// A result beyond the range of a level is an overflow, as in every other calculation.
float checked(float v)
{
    if (!std::isfinite(v))
        throw AppError(ErrOverflow);
    return v;
}

struct Formulas {
    const RecalcRequest &job;

    // Each none for a level of none (basAcoustics).
    float sel(float leq) const { return checked(SelFromLeq(leq, double(job.iInterval))); }
    float lepd(float leq) const { return checked(LepdFromLeq(leq, LoggingIntervalHours(job.iInterval))); }
    float dose(float leq) const
    {
        return checked(DoseFromLeq(leq, job.iCriterion, job.iExchange, LoggingIntervalHours(job.iInterval)));
    }
    float pa2h(float leq) const { return checked(Pa2hFromLeq(leq, LoggingIntervalHours(job.iInterval))); }
    // The level whose dose over the interval is the given dose, in the job's
    // rule; 0 where it cannot be formed (see LeqFromIntervalDose).
    float leqFromDose(double dose) const
    {
        return LeqFromIntervalDose(dose, job.iCriterion, job.iExchange, double(LoggingIntervalHours(job.iInterval)));
    }

    // An old dose meter's own rule: the criterion and exchange rate it counted
    // its doses in (those of the job where none is given; an exchange rate of 0
    // is a meter's that recorded none, which counted by the energy rule).
    bool meterRuleGiven() const { return job.iMeterCriterion != 0 || job.iMeterExchange != 0; }
    qint16 meterCriterion() const { return meterRuleGiven() ? job.iMeterCriterion : job.iCriterion; }
    qint16 meterExchange() const { return meterRuleGiven() ? job.iMeterExchange : job.iExchange; }
    bool meterRuleIsTheJobs() const
    {
        return meterCriterion() == job.iCriterion && meterExchange() == job.iExchange;
    }
    // The level whose dose over the interval, as the meter counts it, is the
    // given dose; and the dose the meter counts for a level.
    float leqFromMeterDose(double dose) const
    {
        return LeqFromIntervalDose(dose, meterCriterion(), meterExchange(), double(LoggingIntervalHours(job.iInterval)));
    }
    float meterDose(double leq) const
    {
        return checked(IntervalDoseFromLeq(leq, meterCriterion(), meterExchange(), double(LoggingIntervalHours(job.iInterval))));
    }

    // One channel of an old dose meter's record. The meter gives each interval's
    // dose only, counted in its own criterion and exchange rate: the level is the
    // one whose dose that is, and it stays the interval's level whatever rule the
    // log is given afterwards. The dose in the log's rule comes from the level,
    // as any other log's does; under the meter's own rule it is the meter's
    // dose as read, exactly (or, where the records hold doses of another rule,
    // the one the meter counts for the level).
    void doseMeterChannel(double &leq, double &dose, double doseRead) const
    {
        if (job.bMeterDosesHeld)
            leq = leqFromMeterDose(doseRead);
        if (meterRuleIsTheJobs())
            dose = job.bMeterDosesHeld ? doseRead : double(meterDose(leq));
        else
            dose = double(this->dose(f32(leq)));
    }
};

// The overall value as the energy sum of the non-zero bands 1 to last.
template <typename Band>
double energySumOfBands(int last, Band band)
{
    float sum = 0;
    bool found = false;
    for (int j = 1; j <= last; ++j) {
        const float v = f32(band(j));
        if (v != 0) {
            sum = checked(float(double(sum) + LevelToEnergy(double(v))));
            found = true;
        }
    }
    return (sum != 0 && found) ? double(float(EnergyToLevel(double(sum)))) : 0.0;
}

// The doses of the intervals that count at their levels in A, each worked out
// from its bands as the log shows them, added up into their exchange-rate
// level: the level the doses shown in A are of, under an exchange rate other
// than 3 dB, where the dose of a varying level is not that of its energy
// average (nor the dose of the levels held moved by the whole log's A less its
// measured level, unless every interval had the same spectrum).
class DosesInA {
public:
    explicit DosesInA(const RecalcRequest &job) : mJob(job) {}

    void add(const LogInterval &r)
    {
        ++mCount;
        const float level = ShiftedEnergySum(mJob.shiftsToA, [&r](int b) { return f32(r.mObjLeqA[b]); });
        // An interval with a level but no bands, or none in at all, has no
        // level in A to work out: nor has the log, rather than an estimate.
        if (r.NotLoaded || (level == 0 && f32(r.mObjLeqA[0]) != 0))
            mWithoutBands = true;
        mDose += double(ExposureOfIntervalLevel(level, mJob.iCriterion, mJob.iExchange, mJob.iInterval).dose);
    }
    float level() const
    {
        if (mWithoutBands || mCount == 0)
            return 0;
        return LeqFromDose(mDose / double(mCount), mJob.iCriterion, mJob.iExchange,
                           double(LoggingIntervalHours(mJob.iInterval)));
    }

private:
    const RecalcRequest &mJob;
    double mDose = 0;
    qint32 mCount = 0;
    bool mWithoutBands = false;
};

} // namespace

void clsThread::RecalcInterval(LogInterval &r, const RecalcRequest &job, const clsLogShared &shared)
{
    const Formulas f{job};
    const qint16 mode = job.iCalcMode;
    if (mode == 1) {
        if (job.bIsDoseMeter) {
            double leq = r.mObjLeqA[0];
            f.doseMeterChannel(leq, r.DoseA, r.DoseAv);
            r.mObjLeqA.set(0, leq);
        } else {
            r.DoseA = f.dose(f32(r.mObjLeqA[0]));
        }
        return;
    }
    if (mode != 4)
        return;

    // Overall values from the bands: the ten Ln positions, then Leq, Lmin and Lmax.
    // A broadband record has no bands: its overall values are the measured ones
    // and stay, as they do for a log without intervals. Only those missing are
    // filled; the values measured stay (an energy sum of band minima or maxima
    // is no minimum or maximum of the whole, nor one of band Ln values an
    // overall Ln).
    const int last = shared.LastBand();
    if (last > 0) {
        for (int k = 1; k <= LnValues::Positions; ++k) {
            if (f32(r.mObjLnA(0, k)) != 0)
                continue;
            r.mObjLnA.set(0, k, energySumOfBands(last, [&r, k](int j) { return r.mObjLnA(j, k); }));
        }
        for (BandValues *values : {&r.mObjLeqA, &r.mObjLminA, &r.mObjLmaxA}) {
            if (f32((*values)[0]) != 0)
                continue;
            values->set(0, energySumOfBands(last, [values](int j) { return (*values)[j]; }));
        }
    }

    if (job.bIsDoseMeter) {
        // The doses and levels of both channels follow the meter's rule.
        double leq = r.mObjLeqA[0];
        f.doseMeterChannel(leq, r.DoseA, r.DoseAv);
        r.mObjLeqA.set(0, leq);
        if (job.bChannelBOn)
            f.doseMeterChannel(r.LeqB, r.DoseB, r.DoseBv);
    } else if (job.bKeepBrevanMachineValues && r.DoseAv != 0) {
        // The meter's own dose of the interval, as it gave it: never one worked
        // out while the log was another (a range left out, another rule).
        r.DoseA = r.DoseAv;
    } else if (r.mObjLeqA[0] != 0 || r.DoseA == 0) {
        r.DoseA = f.dose(f32(r.mObjLeqA[0]));
    } else {
        r.mObjLeqA.set(0, f.leqFromDose(r.DoseA));
    }
    r.SELA = f.sel(f32(r.mObjLeqA[0]));
    r.LepdA = f.lepd(f32(r.mObjLeqA[0]));
    r.Pa2hA = job.bKeepBrevanMachineValues && r.Pa2hAv != 0 ? r.Pa2hAv : double(f.pa2h(f32(r.mObjLeqA[0])));

    if (job.bChannelBOn) {
        if (!job.bIsDoseMeter) {
            if (job.bKeepBrevanMachineValues && r.DoseBv != 0)
                r.DoseB = r.DoseBv;
            else if (r.LeqB != 0 || r.DoseB == 0)
                r.DoseB = f.dose(f32(r.LeqB));
            else
                r.LeqB = f.leqFromDose(r.DoseB);
        }
        r.SELB = f.sel(f32(r.LeqB));
        r.LepdB = f.lepd(f32(r.LeqB));
        r.Pa2hB = job.bKeepBrevanMachineValues && r.Pa2hBv != 0 ? r.Pa2hBv : double(f.pa2h(f32(r.LeqB)));
    }
}

// The values a pass works out for an interval are kept as a data file holds
// them, so that what is worked out from them in turn is the same once the
// file is saved and opened again (a value read from a file is one already).
void clsThread::KeepAsFileHolds(LogInterval &r)
{
    const auto held = [](double v) { return double(AsFileHolds(float(v))); };
    for (BandValues *values : {&r.mObjLeqA, &r.mObjLminA, &r.mObjLmaxA})
        if (const double v = (*values)[0]; v != 0)
            values->set(0, held(v));
    for (int k = 1; k <= LnValues::Positions; ++k)
        if (const double v = r.mObjLnA(0, k); v != 0)
            r.mObjLnA.set(0, k, held(v));
    for (double *v : {&r.DoseA, &r.SELA, &r.LepdA, &r.Pa2hA, &r.LeqB, &r.DoseB, &r.SELB, &r.LepdB, &r.Pa2hB})
        *v = held(*v);
}

CumulativeResults clsThread::CaptureCumVars(const LogIntervalArray &records, const RecalcRequest &job,
                                            const clsLogShared &shared, const std::function<bool()> &stop)
{
    const int last = shared.LastBand();
    CumulativeResults out;
    out.LeqCumA.assign(std::size_t(last + 1), 0.0f);
    out.LminCumA.assign(std::size_t(last + 1), 0.0f);
    out.LmaxCumA.assign(std::size_t(last + 1), 0.0f);
    // Nothing cumulative to compute: the ranges are not even read.
    if (job.iCumulativeFrqs < 0)
        return out;
    const CutRangeSet cuts(job.colCutIntervals, job.bIntervalsToBeIncluded);
    std::vector<char> cut(records.size());
    for (std::size_t a = 0; a < records.size(); ++a)
        cut[a] = cuts.IsIntervalCut(qint32(a + 1));

    qint32 n = 0;
    std::optional<DosesInA> dosesInA;
    if (!job.shiftsToA.empty())
        dosesInA.emplace(job);
    float sumLepd = 0, sumDose = 0, maxPeak = 0, sumDoseB = 0, maxPeakB = 0;
    // The doses again, summed in double for the exchange-rate levels below (a
    // float sum of a long log's doses loses its last digits).
    double doseA = 0, doseB = 0;
    qint32 dosesB = 0;
    for (int pos = 0; pos <= job.iCumulativeFrqs; ++pos) {
        if (pos >= BandValues::MaxBands)
            throw AppError(ErrSubscript);
        float sumLeq = 0, min = 0, max = 0;
        bool found = false;
        float sumLeqB = 0, minB = 0, maxB = 0;
        qint32 countB = 0;
        bool foundB = false;
        for (std::size_t a = 0; a < records.size(); ++a) {
            if (stop && a % 4096 == 0 && stop())
                throw JobCancelled();
            if (cut[a])
                continue;
            const LogInterval &r = records[a];
            if (pos == 0) {
                ++n;
                if (f32(r.LepdA) != 0)
                    sumLepd = checked(float(double(sumLepd) + LevelToEnergy(double(f32(r.LepdA)))));
                sumDose = checked(float(double(sumDose) + double(f32(r.DoseA))));
                doseA += double(f32(r.DoseA));
                if (dosesInA)
                    dosesInA->add(r);
                if (f32(r.PeakA) != 0 && f32(r.PeakA) > maxPeak)
                    maxPeak = f32(r.PeakA);
            }
            const float leq = f32(r.mObjLeqA[pos]);
            if (leq != 0)
                sumLeq = checked(float(double(sumLeq) + LevelToEnergy(double(leq))));
            const float lmin = f32(r.mObjLminA[pos]);
            if (lmin != 0 && (!found || lmin < min)) {
                min = lmin;
                found = true;
            }
            const float lmax = f32(r.mObjLmaxA[pos]);
            if (lmax != 0 && lmax > max)
                max = lmax;
            if (job.bChannelBOn && pos == 0) {
                if (f32(r.LeqB) != 0) {
                    sumLeqB = checked(float(double(sumLeqB) + LevelToEnergy(double(f32(r.LeqB)))));
                    ++countB;
                    // Channel B's average is over the intervals that have its level,
                    // as its Leq is.
                    doseB += double(f32(r.DoseB));
                    ++dosesB;
                }
                if (f32(r.LminB) != 0 && (!foundB || f32(r.LminB) < minB)) {
                    minB = f32(r.LminB);
                    foundB = true;
                }
                if (f32(r.LmaxB) != 0 && f32(r.LmaxB) > maxB)
                    maxB = f32(r.LmaxB);
                if (f32(r.PeakB) != 0 && f32(r.PeakB) > maxPeakB)
                    maxPeakB = f32(r.PeakB);
                sumDoseB = checked(float(double(sumDoseB) + double(f32(r.DoseB))));
            }
        }
        // A band beyond the log's mode has no place in the results.
        if (pos > last)
            throw AppError(ErrSubscript);
        if (sumLeq != 0 && n != 0)
            out.LeqCumA[std::size_t(pos)] = float(EnergyToLevel(double(sumLeq) / double(n)));
        out.LminCumA[std::size_t(pos)] = min;
        out.LmaxCumA[std::size_t(pos)] = max;
        out.PeakCumA = maxPeak;
        if (sumLepd != 0)
            out.LepdCumA = float(EnergyToLevel(double(sumLepd)));
        out.DoseCumA = sumDose;
        if (pos == 0) {
            // Under an exchange rate other than 3 dB the dose of a varying level is
            // not the dose of its energy average: the level the dose formulas take
            // is the one whose dose over the intervals' time is the sum of theirs.
            const double hours = double(LoggingIntervalHours(job.iInterval));
            out.ExchangeLeqA = n > 0 ? LeqFromDose(doseA / double(n), job.iCriterion, job.iExchange, hours) : 0.0f;
            out.ExchangeLeqB =
                dosesB > 0 ? LeqFromDose(doseB / double(dosesB), job.iCriterion, job.iExchange, hours) : 0.0f;
            out.ExchangeLevelsWorkedOut = true;
            if (dosesInA) {
                out.ExchangeLeqAInA = dosesInA->level();
                out.ExchangeLevelInAWorkedOut = true;
            }
        }
        if (job.bChannelBOn && pos == 0) {
            if (sumLeqB != 0 && countB != 0)
                out.LeqCumB = float(EnergyToLevel(double(sumLeqB) / double(countB)));
            out.LminCumB = minB;
            out.LmaxCumB = maxB;
            out.PeakCumB = maxPeakB;
            out.DoseCumB = sumDoseB;
        }
    }
    return out;
}

CumulativeResults clsThread::ExchangeLevelInA(const RecordSnapshot &records, const RecalcRequest &job,
                                              const std::function<bool()> &stop)
{
    CumulativeResults out;
    if (job.shiftsToA.empty())
        return out;
    const CutRangeSet cuts(job.colCutIntervals, job.bIntervalsToBeIncluded);
    DosesInA doses(job);
    records.forEach([&](qint32 n, const LogInterval &r) {
        if (stop && n % 4096 == 0 && stop())
            throw JobCancelled();
        if (!cuts.IsIntervalCut(n))
            doses.add(r);
    });
    out.ExchangeLeqAInA = doses.level();
    out.ExchangeLevelInAWorkedOut = true;
    return out;
}

bool clsThread::runRecalculating(Job job)
{
    const RecalcRequest &request = job.recalc;
    if (request.bExchangeLevelInAOnly) {
        // The records are read where they are, shared with the log: nothing of
        // them is changed, nor handed back.
        const CumulativeResults levels =
            ExchangeLevelInA(request.PrevLogIntervals, request, [this] { return stopRequested(); });
        job.recalc.PrevLogIntervals = RecordSnapshot();
        emit ThreadRecalcResults(IntervalRecords(), levels);
        return true;
    }
    clsLogShared shared;
    shared.setMode(request.iMode);
    // The records are the log's own, shared: the job works on a copy of them,
    // made here rather than on the log's thread, and lets go of the log's.
    std::optional<LogIntervalArray> copied = job.recalc.PrevLogIntervals.copy([this] { return stopRequested(); });
    if (!copied)
        throw JobCancelled();
    LogIntervalArray records = std::move(*copied);
    job.recalc.PrevLogIntervals = RecordSnapshot();
    ClearUpperVectorState();
    if (request.iCalcMode == 1 || request.iCalcMode == 4) {
        for (LogInterval &r : records) {
            if (stopRequested())
                throw JobCancelled();
            try {
                RecalcInterval(r, request, shared);
                KeepAsFileHolds(r);
            } catch (const AppError &e) {
                fail(QStringLiteral("RecalcInterval"), e.number(), e.description());
                return false;
            }
        }
    }
    CumulativeResults cumulative;
    try {
        cumulative = CaptureCumVars(records, request, shared, [this] { return stopRequested(); });
    } catch (const AppError &e) {
        fail(QStringLiteral("CaptureCumVars"), e.number(), e.description());
        return false;
    }
    emit ThreadRecalcResults(std::move(records), cumulative);
    return true;
}
