#pragma once
// The text form of a dump: one record per input, one line per field.
//
//     @@ <label>
//     <field>\t<value>
//     ...
//     @@.
//
// Field names are paths ("ds1.log2.iv3.LeqA"); values are escaped so that a
// record is always whole lines: a backslash, a tab, line ends and other
// control characters are written as \\, \t, \n, \r and \xNN. Numbers are
// written in their shortest form that reads back as the same number ("71.3"
// for the float 71.3f), with "." whatever the locale, so that any two numbers
// that differ print differently and the same number prints the same on every
// machine.

#include <QString>
#include <QStringList>

#include <cstdio>

namespace readerdump {

QString Escaped(const QString &text);
QString FloatText(float value);
// A double that holds a float's value exactly is printed as that float.
QString DoubleText(double value);

class Record {
public:
    explicit Record(std::FILE *out) : mOut(out) {}
    void begin(const QString &label);
    void field(const QString &name, const QString &value);
    void field(const QString &name, float value) { field(name, FloatText(value)); }
    void field(const QString &name, double value) { field(name, DoubleText(value)); }
    void field(const QString &name, bool value) { field(name, value ? QStringLiteral("True") : QStringLiteral("False")); }
    void field(const QString &name, qint64 value) { field(name, QString::number(value)); }
    void field(const QString &name, int value) { field(name, QString::number(value)); }
    void field(const QString &name, qint16 value) { field(name, QString::number(value)); }
    void field(const QString &name, const char *value) { field(name, QString::fromUtf8(value)); }
    void end();

private:
    void put(const QString &line);
    std::FILE *mOut;
};

} // namespace readerdump
