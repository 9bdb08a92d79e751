// Whole and zoomed copies of a log.

#include "clsLog.h"

void clsLog::Copy(const clsLog &P, qint32 intStart, qint32 intEnd)
{
    const bool zoomed = intStart != 0;
    const int last = P.objLogShared->LastBand();

    objLogShared->Copy(*P.objLogShared);
    objLogOptions.Copy(P.objLogOptions, true);

    Name = P.Name;
    InsName = P.InsName;
    FirmwareVersion = P.FirmwareVersion;
    LogId = P.LogId;
    Selected = P.Selected;
    Criterion = P.Criterion;
    Exchange = P.Exchange;
    setTimeWeightA(P.TimeWeightA());
    setFreqWeightA(P.FreqWeightA());
    IsChannelBOn = P.IsChannelBOn;
    IsLnNumbersOn = P.IsLnNumbersOn;
    IsLoggingOverLoaded = P.IsLoggingOverLoaded;
    setTimeWeightB(P.TimeWeightB());
    setFreqWeightB(P.FreqWeightB());
    Interval = P.Interval;

    LogIntervals.Copy(P.LogIntervals, intStart, intEnd);

    for (const auto &entry : P.DoseLogIntervals) {
        auto sample = std::make_shared<clsDoseLogSample>();
        sample->Copy(*entry.item);
        DoseLogIntervals.add(sample);
    }
    SaveDoseCalc = P.SaveDoseCalc;

    Peaks.clear();
    for (const auto &entry : P.Peaks) {
        auto peak = std::make_shared<clsPeak>();
        peak->Copy(*entry.item);
        Peaks.add(peak);
    }

    Note = P.Note;
    FactoryCalibDate.Copy(P.FactoryCalibDate, 0);
    CalibDate.Copy(P.CalibDate, 0);
    CalibTime.Copy(P.CalibTime);
    Threshold = P.Threshold;
    Range = P.Range;

    // The families with a fixed location keep none of their own.
    setLocationType(P.LocationType());

    if (!zoomed) {
        StartDate.Copy(P.StartDate, 0);
        StartTime.Copy(P.StartTime);
        EndDate.Copy(P.EndDate, 0);
        EndTime.Copy(P.EndTime);
    } else {
        const clsLogInterval first = P.LogIntervals.Item(intStart);
        const clsLogInterval lastInterval = P.LogIntervals.Item(intEnd);
        StartDate.Copy(first.SampleDate, 0);
        StartTime.Copy(first.SampleTime);
        // The range ends when its last interval ends, one logging interval after
        // that interval's time stamp.
        const qint16 days = EndTime.Add(lastInterval.SampleTime, P.Interval, true);
        EndDate.Copy(lastInterval.SampleDate, days);
    }

    makeBandStores(last);
    for (int i = 0; i <= last; ++i) {
        if (zoomed) {
            mLeqCumA[std::size_t(i)].setValue(0);
            mLminCumA[std::size_t(i)].setValue(0);
            mLmaxCumA[std::size_t(i)].setValue(0);
        } else {
            mLeqCumA[std::size_t(i)].Copy(P.LeqCumA(i));
            mLminCumA[std::size_t(i)].Copy(P.LminCumA(i));
            mLmaxCumA[std::size_t(i)].Copy(P.LmaxCumA(i));
        }
        for (qint16 j = 1; j <= clsLogShared::NumberOfLns(); ++j) {
            if (i == 0)
                mLnNumberA[std::size_t(j - 1)] = P.mLnNumberA[std::size_t(j - 1)];
            if (zoomed)
                LnCumA(j, i).setValue(0);
            else
                LnCumA(j, i).Copy(P.LnCumA(j, i));
        }
    }

    clsValue *channelA[] = {&mPeakCumA, &mDoseETCumA, &mDoseMTCumA, &mLepdETCumA, &mLepdMTCumA,
                            &mSELCumA, &mLtm3CumA, &mLtm5CumA, &mDoseHourA, &mPa2hCumA};
    const clsValue *sourceA[] = {&P.mPeakCumA, &P.mDoseETCumA, &P.mDoseMTCumA, &P.mLepdETCumA, &P.mLepdMTCumA,
                                 &P.mSELCumA, &P.mLtm3CumA, &P.mLtm5CumA, &P.mDoseHourA, &P.mPa2hCumA};
    clsValue *channelB[] = {&LeqCumB, &LminCumB, &LmaxCumB, &PeakCumB, &DoseETCumB, &DoseMTCumB,
                            &LepdETCumB, &LepdMTCumB, &SELCumB, &DoseHourB, &Pa2hCumB};
    const clsValue *sourceB[] = {&P.LeqCumB, &P.LminCumB, &P.LmaxCumB, &P.PeakCumB, &P.DoseETCumB, &P.DoseMTCumB,
                                 &P.LepdETCumB, &P.LepdMTCumB, &P.SELCumB, &P.DoseHourB, &P.Pa2hCumB};
    for (std::size_t k = 0; k < std::size(channelA); ++k) {
        if (zoomed)
            channelA[k]->setValue(0);
        else
            channelA[k]->Copy(*sourceA[k]);
    }
    if (!zoomed) {
        LminCumDateA.Copy(P.LminCumDateA, 0);
        LminCumTimeA.Copy(P.LminCumTimeA);
        LmaxCumDateA.Copy(P.LmaxCumDateA, 0);
        LmaxCumTimeA.Copy(P.LmaxCumTimeA);
        PeakCumDateA.Copy(P.PeakCumDateA, 0);
        PeakCumTimeA.Copy(P.PeakCumTimeA);
    }
    for (std::size_t k = 0; k < std::size(channelB); ++k) {
        if (zoomed)
            channelB[k]->setValue(0);
        else
            channelB[k]->Copy(*sourceB[k]);
    }
}
