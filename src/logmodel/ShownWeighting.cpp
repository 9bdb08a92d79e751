/*
 * Fills a ShownWeighting's per-band shifts from the band labels of the log's mode.
 */
#include "ShownWeighting.h"

#include "clsLog.h"
#include "clsLogShared.h"

ShownWeighting::ShownWeighting(const QString &measured, const QString &shown, const clsLogShared &shared)
{
    const int last = shared.LastBand();
    // Leaving mShifts empty makes Converts() false, so every level shown is the one held.
    if (shown == measured || last <= 0)
        return;
    mLast = last;
    mShifts.resize(std::size_t(last) + 1);
    for (int b = 1; b <= last; ++b) {
        const QString label = shared.eStr(qint16(b));
        mShifts[std::size_t(b)] = {FreqWeightToZ(measured, label), -FreqWeightToZ(shown, label)};
    }
}
