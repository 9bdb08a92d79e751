#pragma once
// A log both the journeys of ranges left out and those of values kept through
// copies and saves start from.

#include "JourneyTesting.h"

#include <tuple>

namespace journey {

// Two hours of one-minute intervals from 08:00 on 4 March 2024: the first hour
// at 100 dB (Lmin 96, Lmax 104), the second at 70 dB (Lmin 66, Lmax 74). The
// meter gave the whole log's L10 100.5 dB and L90 70.5 dB (Ln places 1 and 2),
// Ltm 3 103.0 dB and Ltm 5 104.0 dB, and (a hand-held meter) LAvg 95.0 dB.
//
// By hand: the whole log's LAeq is 10 lg((10^10 + 10^7) / 2) = 96.99 dB; with
// the first hour left out it is the second hour's 70.0 dB, and the meter's
// percentile levels, taken over both hours, say nothing of that hour alone.
inline std::shared_ptr<clsLog> twoHours(const QString &name)
{
    auto log = surveyLog(clsLog::modeBroadband(), name, 120);
    for (int i = 1; i <= 120; ++i) {
        LogInterval &r = log->LogIntervals.Record(i);
        const double leq = i <= 60 ? 100.0 : 70.0;
        for (auto [values, asRead, level] : {std::tuple{&r.mObjLeqA, &r.mObjLeqAv, leq},
                                             std::tuple{&r.mObjLminA, &r.mObjLminAv, leq - 4.0},
                                             std::tuple{&r.mObjLmaxA, &r.mObjLmaxAv, leq + 4.0}}) {
            values->set(0, level);
            asRead->set(0, level);
        }
        r.PeakA = r.PeakAv = leq + 18.0;
    }
    log->LeqCumA(0).setValue(96.99f);
    log->LminCumA(0).setValue(66.0f);
    log->LmaxCumA(0).setValue(104.0f);
    log->PeakCumA().setValue(118.0f);
    log->IsLnNumbersOn = true;
    log->setLnNumberA(1, 10);
    log->setLnNumberA(2, 90);
    log->LnCumA(1, 0).setValue(100.5f);
    log->LnCumA(2, 0).setValue(70.5f);
    log->Ltm3CumA().setValue(103.0f);
    log->Ltm5CumA().setValue(104.0f);
    log->LAvgCumA().setValue(95.0f);
    return log;
}

} // namespace journey
