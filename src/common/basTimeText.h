#pragma once
// The hours-and-minutes texts of the exposure-time dialogs and the exposure
// calculator: typed input is normalised to "hh:mm:ss", converted to hours for the
// calculation, and hours are shown again as "hh:mm:ss".

#include <QString>

// "h:m:s" as hours. Each part is rounded to a whole number. A text without two
// colons, or with a part that is not a number, raises error 13; a part beyond the
// 16-bit range raises error 6.
float ParseTimeString(const QString &text);

// Hours as "hh:mm:ss" (each part at least two digits), seconds rounded to the
// nearest (halves to even) and carried into minutes and hours, so the text never
// shows 60 seconds or 60 minutes. A value that is not finite raises error 6.
QString FormatHHMMSS(float hours);

// Typed text as "hh:mm:ss", or an empty text when it is not acceptable. Accepted
// forms: "h:mm", "h:mm:ss", "h:mm:s" and colon-free digits "hmm"/"hhmm"/"hmmss"/
// "hhmmss". Without a colon the digits are read as hours first.
//
// With `duration` (how long an exposure lasts) also: a bare "h"/"hh" (whole hours),
// more than six digits with leading zeros, and 24:00:00; "m:ss" (a single colon)
// is then read as minutes and seconds.
QString NormaliseTimeString(const QString &text, bool duration);
