#pragma once
// A date the user types: day, month and year, in that order whatever the
// locale's own order, separated by "/" or by the locale's date separator; a
// year of one or two digits is completed as stored dates complete it
// (0-29 → 2000-2029, 30-99 → 1930-1999).

#include "clsDate.h"

#include <QString>
#include <optional>

// The date of a typed text, or none when the text is no date (also when empty).
// Blanks around the text and its parts are allowed; every part must be digits.
std::optional<clsDate> ReadTypedDate(const QString &text);
