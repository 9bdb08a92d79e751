#pragma once
// Old comma files the tests make more than one of.

#include <QString>
#include <QStringList>

#include <utility>

// An old hand-held dose meter's comma file: its header, one item a line (item n
// on line n, "-" where it holds nothing read), with the criterion and start date
// given, then its interval rows (time, peak time, dose, Leq, peak).
inline QStringList DoseMeterCommaLines(const QStringList &rows, const QString &criterion = QStringLiteral("85"),
                                       const QString &startDate = QStringLiteral("01/03/2024"))
{
    QStringList lines(37, QStringLiteral("-"));
    const std::pair<int, QString> header[] = {
        {1, QStringLiteral("TK154 54321")},
        {6, QStringLiteral("Criterion: ") + criterion},
        {8, QStringLiteral("Exchange: 3")},
        {11, QStringLiteral("\"LEP,d:83.9\"")},
        {13, QStringLiteral("Dose 79.0%")},
        {14, QStringLiteral("Pa2h: 2.50")},
        {15, QStringLiteral("LEPd=83.9")},
        {16, QStringLiteral("Start: 08:30    ") + startDate},
        {17, QStringLiteral("Left hand side")},
        {18, QStringLiteral("Leq=85.3")},
        {19, QStringLiteral("Measured time dose:12.5%")},
        {20, QStringLiteral("Measured time LEPd:82.0")},
        {21, QStringLiteral("Dose per hour rate:5.5%")},
        {23, QStringLiteral("N")},
        {25, QStringLiteral("Fitter")},
    };
    for (const auto &[number, text] : header)
        lines[number - 1] = text;
    return lines + rows;
}
