#pragma once
// Every figure a log shows, read as the views read it: each cumulative value of
// each display parameter, channel and band (what the cumulative tabs, the
// charts and the copied values show), each value of each interval (the
// intervals table and charts), each interval's start, and the texts the
// cumulative tab shows beside them (the weighting, the log's length, start and
// end, interval count and ranges left out). Two readings of a log are compared
// figure by figure: a difference names the first figure that differs.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class clsLog;

struct LogFigures {
    // The numbers in the order the reading walks them; none where the views
    // show no value (an interval not loaded, a band the log has not).
    std::vector<std::optional<double>> numbers;
    QStringList texts;
    bool empty() const { return numbers.empty() && texts.isEmpty(); }
};

// Reads every figure of a log; its intervals are read from the records it holds.
LogFigures FiguresOf(clsLog &log);

// "" when the two readings agree, else the first figures that differ, named
// ("interval 3's channel A LEP,d(ET)"), with both numbers, and how many more. Two numbers agree when they
// differ by no more than one part in 10,000 (a figure worked out again from
// the same values may differ in its last binary digits; the program shows at
// most four significant decimals of a level). `log` names the figures: it is
// the log of `now`.
QString FirstFigureDifference(clsLog &log, const LogFigures &was, const LogFigures &now);
