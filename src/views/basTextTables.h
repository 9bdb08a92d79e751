#pragma once
// Views turned into plain-text tables for the clipboard and the printer: every
// cell left-aligned and filled with blanks to its column's width (the longest
// cell of the column plus 2), cells joined by TAB, every row ended by CR LF.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <vector>

class clsLog;

struct TextTable {
    QString text;
    qint32 cols = 0;
    qint32 rows = 0;
};

// Lays out rows of cells; a row with fewer than `cols` cells has empty ones after
// them, and cells beyond `cols` are left out.
TextTable PadTextTable(const std::vector<QStringList> &rows, qint32 cols);

// The cumulative summary of a log in 4 columns: channel A's values, its Ln
// values (up to four a row), channel B's values when the log has channel B and
// `channelBShown` (the panel's channel-B switch), then the log's settings. A
// value the log cannot show on its cumulative chart is its label and a colon.
TextTable GetSummaryTable(const clsLog &log, bool channelBShown);

// An interval left out of the calculation by the cut ranges, as the interval
// report prints it and the intervals table's copy lists it: the mark after its
// time ("*"), and the footnote that tells what the mark means.
QString LeftOutIntervalMark();
QString LeftOutIntervalFootnote();

// The exposure calculator's grid in 11 columns, whatever the grid holds beyond
// them: table row r is grid row r - 1 (the heading first), as cellText reads it.
TextTable GetDoseGridTable(qint32 gridRows, const std::function<QString(qint32 row, qint32 col)> &cellText);
