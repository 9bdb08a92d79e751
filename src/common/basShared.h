#pragma once
// Small services that the program and the background worker share: the
// locale's separators, the reader of the old tag-text format and logarithms
// that answer 0 where none can be formed.

#include <QString>
#include <QStringList>

// The locale's decimal and date separators (one character each); empty until
// GetLocaleSeparators has run.
extern QString gStrDecimalSep;
extern QString gStrDateSep;

// Reads both separators from the current default locale.
void GetLocaleSeparators();

// The separators by which typed numbers and dates are read, as one value that is
// handed to code that must not read the globals (the background worker's jobs).
struct LocaleSeparators {
    QChar decimal = QLatin1Char('.');
    QString date = QStringLiteral("/");
};
// The separators in force on the main thread: those read at start-up, or the
// locale's own while they have not been read (in tools and tests).
LocaleSeparators CurrentSeparators();

// Reads the element <tagName>value</> (or value closed by </tagName>, whichever
// end comes first) out of the buffer and removes the whole element from it. A
// missing element gives an empty value and leaves the buffer as it was. With
// `longEndOnly` the short end tag is not looked for (containers). The value is
// the field's text as it stands: a reader reads it by its kind (InputField).
QString GetTagValue(const QString &tagName, QString &buffer, bool longEndOnly = false);
// Every element of a tag, ended by its full end tag, taken out of the buffer in
// order, in one pass: what calling GetTagValue(tag, buffer, true) until no
// element is left gives, without moving the rest of a long text once per element.
// A start tag without its end tag, and what follows it, stay in the buffer.
QStringList TakeTagValues(const QString &tagName, QString &buffer);
// The number an element holds, its whole text read as a number field with a
// decimal comma taken for the point (NumberField): 0 for an element that is
// missing or blank, error 13 for any other text that is no number (one with
// more after its digits included), error 6 for infinity, NaN or a number beyond
// a double. The element is taken out of the buffer as GetTagValue does.
double GetTagNumber(const QString &tagName, QString &buffer);

// Logarithms that give 0 for 0 and for anything they cannot form.
double LogBase(double x, double base);
double Log10(double x);
