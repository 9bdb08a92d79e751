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
//   - a whole number (WholeField16, WholeField32): a count, a criterion, a code
//     the format numbers;
//   - a code (CodeField, MarkField, TruthField): one of the words the format
//     names for the field (a code it numbers is a whole number);
//   - a time ("h:mm" or "h:mm:ss", TimeField) or a date ("d/m/y", DateField), or
//     their hexadecimal forms in a meter's reply (HexTimeField, HexDateField);
//   - a text, taken as it stands (FieldText gives it without its blanks).
//
// Whatever the kind, the field is read whole: blanks around it (spaces, tabs,
// line ends, and the no-break space a Windows text may hold) are no part of it,
// and the rest must be all of its kind. A field left blank reads as the field's
// default (0 for a number, none for a code, a time or a date). Anything else is
// refused, never read as its first digits, rounded or compared as a text: error
// 13 (Type mismatch) for a text not of the field's kind ("6O", "85 dB", a
// fraction where a whole number stands, a code the format does not name, an
// hour of 24), error 6 saying what the number is for one no field can hold
// (NumberFaultError: beyond the field, infinity, NaN, "1.#INF"). The format's
// reader adds the line or field to the message.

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

// A code: the position in `codes` of the word the field holds, compared as it is
// written (letter case too); -1 for a blank field. Any other text is error 13.
int CodeField(const QString &text, std::initializer_list<const char *> codes);
// A mark: whether the field holds the word a format writes for yes ("Y"), as
// it is written; a format that reads any other text as no declares its field so.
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

// Whether a date field may hold the zeros the older formats write for a date
// never set ("00/00/0000", read as 0/0/0).
enum class UnsetDate : quint8 { Refused, Read };
// A date "d/m/y": three whole numbers separated by "/" or, failing that, by
// `otherSeparator` (the date separator of the computer that wrote the file),
// which form a calendar date (a year of two digits as written). False, the date
// left as it is, for a blank field.
bool DateField(const QString &text, clsDate &date, UnsetDate unset = UnsetDate::Refused,
               const QString &otherSeparator = QString());

// Hexadecimal digits, the meters' numbers, in either case; blank: 0. Error 6
// beyond 32 bits.
quint32 HexField(const QString &text);
// A meter's time: hours and minutes as two hexadecimal digits each, then, in a
// field of six, the seconds; a time of day. A blank field is midnight.
void HexTimeField(const QString &text, clsTime &time);
// A meter's date: day, month and the year's last two digits, two hexadecimal
// digits each, forming a calendar date; zeros (a date never set) and a blank
// field are no date (1 January 1900).
void HexDateField(const QString &text, clsDate &date);
