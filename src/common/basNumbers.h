#pragma once
// Number texts: reading numbers from files and typed input, the rounding rules
// of stored values, and display patterns such as "##0.0" and "##0.0 %".
//
// Files always carry "." as the decimal point; what the user sees uses the
// locale's decimal separator (gStrDecimalSep).

#include "AppError.h"

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <string_view>

// True when the text is one number: blanks around it, an optional sign, digits with
// at most one decimal point ("." or the locale's separator) and an optional exponent.
bool ParseNumber(const QString &text, double *value);
// The same for ASCII text (a field of a parsed XML document).
bool ParseNumber(std::string_view text, double *value);
// The same with the locale's separator given (for code that must not read the
// global one: the background worker).
bool ParseNumber(const QString &text, double *value, QChar decimalSeparator);
bool ParseNumber(std::string_view text, double *value, QChar decimalSeparator);
bool IsNumeric(const QString &text);

// What a number no field can hold is. Every reader refuses such a number with
// error 6 (ErrOverflow, which callers test), its text saying which: "Not a
// number" (NaN), "Infinite number", or "Number too large" for a finite number
// beyond the field ("1e400", or 4e38 for a level, which is a Single).
enum class NumberFault : quint8 { NotANumber, Infinite, TooLarge };
// Error 6 for a fault, or for a value a field cannot hold: NaN, infinite, else
// too large.
AppError NumberFaultError(NumberFault fault);
AppError NumberFaultError(double value);

// A number field of a file, read by ParseNumber's rules: true with the value
// for a number, false for a text that is no number (the field's default then
// applies). A text that spells a number no field can hold raises error 6
// (NumberFaultError) instead: infinity or NaN in any letter case and with any
// sign ("inf", "-Infinity", "NaN"), or a decimal number beyond the range of a
// double ("1e400"). A number too close to 0 for a double is no number, as before.
bool ParseFileNumber(const QString &text, double *value);
bool ParseFileNumber(std::string_view text, double *value);
bool ParseFileNumber(const QString &text, double *value, QChar decimalSeparator);
bool ParseFileNumber(std::string_view text, double *value, QChar decimalSeparator);

// The leading number of a text ("3.75 dB" gives 3.75; no number gives 0, nor
// does one too close to 0 for a double). Blanks anywhere are skipped and only "."
// is a decimal point. A number beyond a double raises error 6 (too large).
double ValLeading(const QString &text);
// A number as a 32-bit float; error 6 (NumberFaultError) when it is not finite
// or beyond the largest float.
float SingleOf(double value);

// Rounding to whole numbers, halves to even, with the range of the target type:
// a value outside it raises error 6 saying what it is (NumberFaultError).
qint16 RoundToInt16(double value);
qint32 RoundToInt32(double value);

// Rounds to a number of decimals, halves away from zero, judged on the value's
// decimal text (15 significant digits), so 0.15 rounds to 0.2 although its binary
// value lies just below.
double RoundHalfAway(double value, int decimals);

// The shortest text of a number with at most `digits` significant digits, in
// exponent form for very small and very large magnitudes ("1E-05", "1.234568E+07"),
// always with "." as the decimal point.
QString NumberText(double value, int digits = 15);
// The same characters written to `out` (room for 32), for a finite value; answers
// their count. Writers of large files call this for every level.
std::size_t GeneralNumberChars(double value, int digits, char *out);
// The same with the locale's decimal separator, for display.
QString LocaleNumberText(double value, int digits = 15);
// A level as a data file holds it: written with the 7 significant digits the
// files keep and read back. A value the program works out is kept so, and what
// is worked out from it in turn is then the same after a save and a reopen.
float AsFileHolds(float value);

// Formats a number with a display pattern: "0" a digit always shown, "#" a digit
// shown only when significant, "." the decimal point (shown as the locale's
// separator), "%" multiplies by 100 and is shown where it stands; anything else is
// shown as it stands. Rounds halves away from zero.
QString FormatPattern(double value, const QString &pattern);
