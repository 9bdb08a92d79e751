#pragma once
// Band levels moved from one frequency weighting into another, and the overall
// level of a set of bands. What the log and the background worker both use:
// the log to show its bands in a weighting other than the one they were
// measured in, the worker to take back into the weighting measured the bands of
// a file that an earlier version of the program wrote converted.

#include "basAcoustics.h"

#include <array>
#include <vector>

// Per band (index 1 to the last band; index 0, the overall value, unused), what
// a band level takes to leave one weighting (into Z) and then to enter the
// other, each step a 32-bit sum as a level is held. Empty: nothing to move.
using BandShifts = std::vector<std::array<float, 2>>;

// A band level moved by its shift. A level of 0 is no level: it stays 0.
inline float ShiftedBand(float level, const std::array<float, 2> &shift)
{
    for (const float delta : shift)
        if (level != 0)
            level += delta;
    return level;
}

// The energy sum of the levels of bands 1 to last that are not 0, as a 32-bit
// level; 0 when there is none. `level(b)` gives band b's level.
template <typename Level>
float EnergySumOfBands(int last, Level level)
{
    float sum = 0;
    bool found = false;
    for (int b = 1; b <= last; ++b) {
        const float v = level(b);
        if (v != 0) {
            sum = float(double(sum) + LevelToEnergy(double(v)));
            found = true;
        }
    }
    return (sum != 0 && found) ? float(EnergyToLevel(double(sum))) : 0.0f;
}

// The energy sum of bands 1 to the last band of `shifts`, each moved by its
// shift (see EnergySumOfBands): the overall level of bands shown in another
// weighting. `level(b)` gives band b's level as held.
template <typename Level>
float ShiftedEnergySum(const BandShifts &shifts, Level level)
{
    const int last = int(shifts.size()) - 1;
    return EnergySumOfBands(last, [&shifts, &level](int b) { return ShiftedBand(level(b), shifts[std::size_t(b)]); });
}
