/*
 * Applies a fixed table of plottable overrides to a log's display options for one instrument
 * family. chooseRuleSet picks one of three rule sets from the location text and the instrument
 * name. SetPlottedParameters then walks every parameter key, taking channel A's cell from that
 * set's column and channel B's single cell, and apply writes each outcome to both charts.
 * ViewOptions copies the log's own options and applies the table only to that family's logs.
 */
#include "basPlotRules.h"

#include "basModelRules.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <array>

namespace {

// What the table does to one cell.
enum class Cell : quint8 {
    Kept,        // left as the log model set it
    On,
    Off,
    Default,     // the application's default for the same cell
    OnCumulative // True on the cumulative chart, kept on the interval chart
};

enum RuleSet { NoiseAtWork = 0, Environmental = 1, Remaining = 2 };

struct Rule {
    std::array<Cell, 3> channelA;   // by rule set
    Cell channelB;                  // the same in every set
};

using P = clsLogOptions;
using C = Cell;

// One row per parameter, eLeq (1) to eTWA (26).
constexpr std::array<Rule, 26> kRules{{
    {{C::Default, C::Default, C::Default}, C::Default},        // eLeq
    {{C::On, C::On, C::On}, C::On},                             // eLmin
    {{C::Default, C::Default, C::Default}, C::Default},        // eLmax
    {{C::Off, C::Off, C::Off}, C::Default},                    // ePeak
    {{C::Default, C::Off, C::Kept}, C::Off},                   // eLepdET
    {{C::Default, C::Off, C::Kept}, C::Off},                   // eLepdMT
    {{C::Default, C::Off, C::Kept}, C::Off},                   // eDoseET
    {{C::Default, C::Off, C::Kept}, C::Off},                   // eDoseMT
    {{C::Default, C::Off, C::Kept}, C::Off},                   // eDoseHour
    {{C::Off, C::Off, C::Off}, C::Off},                        // eLtm3
    {{C::Off, C::Off, C::Off}, C::Off},                        // eLtm5
    {{C::Off, C::Default, C::Kept}, C::Off},                   // eLe_Sel
    {{C::Default, C::Off, C::Kept}, C::Off},                   // ePa2Hr
    {{C::Kept, C::Kept, C::Kept}, C::Kept},                    // eOverload
    {{C::Off, C::Default, C::Default}, C::Off},                // eLn1
    {{C::Off, C::Default, C::Default}, C::Off},                // eLn2
    {{C::Off, C::Default, C::Default}, C::Off},                // eLn3
    {{C::Off, C::Off, C::Off}, C::Off},                        // eLn4
    {{C::Off, C::Off, C::Off}, C::Off},                        // eLn5
    {{C::Off, C::Off, C::Off}, C::Off},                        // eLn6
    {{C::Off, C::Off, C::Off}, C::Off},                        // eLn7
    {{C::Off, C::Off, C::Off}, C::Off},                        // eLn8
    {{C::Off, C::Off, C::Off}, C::Off},                        // eLn9
    {{C::Off, C::Off, C::Off}, C::Off},                        // eLn10
    {{C::OnCumulative, C::OnCumulative, C::OnCumulative}, C::Kept},   // eLAvg
    {{C::OnCumulative, C::OnCumulative, C::OnCumulative}, C::Kept},   // eTWA
}};

RuleSet chooseRuleSet(const QString &insName, const QString &locationType)
{
    // The noise-at-work test comes first, so an S model logged as "Environmental" still gets the
    // noise-at-work set; both text comparisons are exact and case-sensitive.
    if (locationType == QLatin1String("Noise At Work") || IsTaveraSModel(insName))
        return NoiseAtWork;
    if (locationType == QLatin1String("Environmental") || IsTaveraEModel(insName))
        return Environmental;
    return Remaining;
}

void apply(clsLogOptions &options, const clsLogOptions &defaults, Cell cell, qint16 chn, qint16 key)
{
    // Each cell is applied to charts 1 and 2 alike, except OnCumulative, which sets chart 1 only
    // and leaves chart 2 as it was.
    for (qint16 chart = 1; chart <= 2; ++chart) {
        switch (cell) {
        case Cell::Kept:
            break;
        case Cell::On:
            options.setPlottable(chn, chart, key, true);
            break;
        case Cell::Off:
            options.setPlottable(chn, chart, key, false);
            break;
        case Cell::Default:
            // Default copies the flag for the same channel, chart and key from the defaults copy,
            // instead of a fixed true or false.
            options.setPlottable(chn, chart, key, defaults.Plottable(chn, chart, key));
            break;
        case Cell::OnCumulative:
            if (chart == 1)
                options.setPlottable(chn, chart, key, true);
            break;
        }
    }
}

} // namespace

clsLogOptions &SetPlottedParameters(clsLogOptions &options, const QString &strInsName,
                                    const QString &strLocationType)
{
    // Takes one copy of the application's default log options per call, so every Default cell
    // reads the same values and the application's own object is never written.
    const clsLogOptions defaults = Options().objLogOptions();
    const RuleSet set = chooseRuleSet(strInsName, strLocationType);
    // Keys count from 1 while kRules counts from 0, hence key - 1; the table's 26 rows bound how
    // many parameters this loop can serve.
    for (qint16 key = 1; key <= P::ParameterCount(); ++key) {
        const Rule &rule = kRules[std::size_t(key - 1)];
        // Channel 1 reads its cell from the chosen set's column, while channel 2 uses its single
        // cell in every set. Example: eLepdET is Default, Off or Kept on channel 1, by set, and
        // Off on channel 2.
        apply(options, defaults, rule.channelA[std::size_t(set)], 1, key);
        apply(options, defaults, rule.channelB, 2, key);
    }
    return options;
}

clsLogOptions ViewOptions(const clsLog &log)
{
    clsLogOptions options = log.objLogOptions;
    // Views of other instruments read the log's flags unchanged; either way a copy is returned, so
    // the log's own options are never altered.
    if (IsTaveraModel(log.InsName))
        SetPlottedParameters(options, log.InsName, log.LocationType());
    return options;
}
