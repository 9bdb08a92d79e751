#pragma once
// The one reader of a field of outside input. Every field of an older file
// format (the comma files, the sound files, machine-log text, the project files'
// tag text) and of an instrument's reply is read here, and nowhere else.
//
// A format declares each of its fields: where it stands, which its own reader
// finds (an item number, a line, a label, a tag, a character position), and
// what it holds:
//   - a number (NumberField, LevelField), with or without a decimal comma for
//     the point (DecimalComma);
//   - a whole number (WholeField16, WholeField32): a count, a criterion;
//   - a code (CodeField, MarkField): one of the words the format names, compared
//     exactly as written; a truth value (TruthField);
//   - a time ("h:mm" or "h:mm:ss", TimeField) or a date ("d/m/y", DateField);
//   - a text, taken as it stands (FieldText gives it without its blanks).
//
// A number, whole number, time or date is read whole: blanks around it (spaces,
// tabs, line ends, and the no-break space a Windows text may hold) are no part
// of it, and the rest must be all of its kind. A field left blank reads as the
// field's default (0 for a number, none for a time or a date). A date is read as
// a date given to the program is read (DateField): three numbers that form no
// date are no date, any other text leaves it as it was. Anything else is
// refused, never read as its first digits or rounded: error 13 (Type mismatch)
// for a text not of the field's kind ("6O", "85 dB", a fraction where a whole
// number stands, an hour of 24 in a clock time), error 6 saying what the number
// is for one no field can hold (NumberFaultError: beyond the field, infinity,
// NaN, "1.#INF"). The format's reader adds the line or field to the message.
//
// Some formats say themselves how any text of a field reads, and there the
// field is read so, never refused: a flag or type code by its numeric value as
// far as the text forms one (LeadingNumberField), a meter's time and date by
// the hexadecimal digits each part begins with (LeadingHexField, through
// clsTime::AcquireTime and clsDate::CalcDate), a code by an exact compare that
// leaves the value unset for any other text (CodeField).

#include "basNumbers.h"

#include <QString>
#include <QtGlobal>

#include <initializer_list>

class clsDate;
class clsTime;

// Whether a format's writers may have put a decimal comma where the format
// writes a point: text written by a program on a computer whose locale writes
// numbers so ("7,5"). Where none did, a comma in a number is no part of it.
enum class DecimalComma : quint8 { Refused, Read };

// The text of a field without the blanks around it.
QString FieldText(const QString &text);
// Whether a field holds nothing but blanks.
bool IsBlankField(const QString &text);

// A number: a sign, digits with at most one decimal point (with
// DecimalComma::Read a comma may stand for it, when the number holds no point)
// and an exponent ("1E-05", "2.5e+3"). Blank: 0. A number no field can hold is
// error 6 saying what it is: beyond a double, infinity or NaN as C libraries
// write them ("inf", "-nan") or as Windows programs did ("1.#INF", "-1.#IND").
double NumberField(const QString &text, DecimalComma comma = DecimalComma::Refused);
// A level: a number as a 32-bit float; error 6 beyond a float.
float LevelField(const QString &text, DecimalComma comma = DecimalComma::Refused);
// A whole number: a number whose value is whole ("85", "85.0"); one with a
// fraction is error 13, one beyond the type error 6. Blank: 0.
qint16 WholeField16(const QString &text, DecimalComma comma = DecimalComma::Refused);
qint32 WholeField32(const QString &text, DecimalComma comma = DecimalComma::Refused);

// A code: the position in `codes` of the word the field holds, compared
// exactly as it is written (letter case and blanks too); -1 for any other text,
// a blank one too. The format decides what another text means.
int CodeField(const QString &text, std::initializer_list<const char *> codes);
// A mark: whether the field is exactly the word a format writes for yes ("Y");
// any other text is no.
bool MarkField(const QString &text, const char *mark);
// A truth value: "True" or "False" in any letter case, or a number, true when
// it is not 0; false for a blank field. Any other text is error 13.
bool TruthField(const QString &text, DecimalComma comma = DecimalComma::Refused);
// What a time field holds: a clock's reading (hours 0 to 23) or a duration
// (any hours).
enum class TimeKind : quint8 { TimeOfDay, Duration };
// A time "h:mm" or "h:mm:ss": each part a whole number, minutes and seconds 0 to
// 59, hours not negative (and below 24 for a time of day). False, the time left
// as it is, for a blank field.
bool TimeField(const QString &text, clsTime &time, TimeKind kind);

// A date "d/m/y" read as clsDate's setDate reads it: three numbers separated by
// "/" or, when the text holds none, by `otherSeparator` (the date separator of
// the computer that wrote the file), each rounded to a whole number; blanks
// around the field and around each part are no part of it. Three numbers that
// form no date, the zeros of a date never set ("00/00/0000") or a day no month
// has ("31/02/2024"), are no date, 0/0/0. False, the date left as it is, for a
// blank field and for a text that is not three numbers ("x", "2024-01-01",
// "01//2024"). A number no part of a date can hold is error 6, the date left
// as it is.
bool DateField(const QString &text, clsDate &date, const QString &otherSeparator = QString());

// Hexadecimal digits, the meters' numbers, in either case; blank: 0. Error 6
// beyond 32 bits.
quint32 HexField(const QString &text);

// The numeric value of a text as far as it forms one: the decimal number it
// begins with ("." the point, blanks skipped), 0 when it begins with none
// ("6O" is 6, "-", "No" and "Y" are 0). Error 6 beyond a double.
double LeadingNumberField(const QString &text);
// The value of the hexadecimal digits a text begins with, either case; reading
// stops at the first other character, so a text without any is 0 ("1G" is 1).
quint32 LeadingHexField(const QString &text);
