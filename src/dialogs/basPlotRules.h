#pragma once
// Which display parameters a log of the Tavera family may show. What such an
// instrument measures depends on its variant (S, E or SE) and on whether the log
// was taken as noise at work or as environmental noise, which the log model's own
// plottable rules cannot tell; the views apply this table just before they read
// the flags, and the Settings dialog offers a log's parameters by it.

#include "clsLogOptions.h"

#include <QString>

class clsLog;

// Overrides the plottable flags of `options` (a log's own display options) by
// the family's table and answers the same object. Cells the table takes from the
// defaults read a copy of the application's default log options as they are in
// memory: the settings are not read again, so a drawing never changes the
// application's options. The stored plotted flags are not touched.
//
// The rule set: noise at work when the location text is exactly "Noise At Work"
// or the instrument is an S model; otherwise environmental when the text is
// exactly "Environmental" or the instrument is an E model; otherwise the rest.
clsLogOptions &SetPlottedParameters(clsLogOptions &options, const QString &strInsName,
                                    const QString &strLocationType);

// The display options every view of `log` reads its flags from (charts, tables,
// summary panels, the display-by list, copied and printed values): a copy of the
// log's own, with the family's table applied for a Tavera log. A view never
// changes the log's flags.
clsLogOptions ViewOptions(const clsLog &log);
