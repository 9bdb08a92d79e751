#pragma once
// The cells of the exposure calculator's grid: the columns, which cells may be
// edited and how long an entry may be, how an entry is checked and written as
// the cell shows it, and how a cell's text goes into its row's sample.
//
// Grid row 0 is the heading, rows 1 to n the samples, the last row the totals.

#include "clsDoseLogSample.h"

#include <QString>
#include <QtGlobal>
#include <array>

struct DoseGridColumn {
    QString heading;
    qint32 width;       // twips, the share of the grid's width the column takes
    qint16 maxLength;   // longest entry; 0 for a column that is not edited
};

// The 11 columns: No., Criterion, Exch Rate, Date, Time, Note, Leq, Exp Time,
// LEP,d, Dose %, Inc.
std::array<DoseGridColumn, 11> DoseGridColumns();

// The longest entry the cell at (row, col) takes; 0 when it cannot be edited:
// the heading, the totals row (and anything below it), and the number and the
// two computed columns.
qint16 GetDoseCellMaxLength(qint32 row, qint32 col, qint32 gridRows);

// An entry checked for its column, and the text the cell then shows.
struct DoseCellEntry {
    bool valid = false;
    QString text;
};

// Checks a typed entry (blanks around it dropped):
// - criterion 75, 80, 85 or 90 and exchange rate 3, 4 or 5, read as the number
//   the entry starts with and shown as that number ("85x" is 85);
// - a date read day, month, year (with "/" or the locale's separator, a two-digit
//   year completed as dates are), shown "dd/mm/yyyy";
// - a time of day, and an exposure time that may also be 24:00:00, as "hh:mm:ss";
// - any note;
// - a Leq that is a number a level can hold (a 32-bit float), shown "##0.0";
// - "Y" or "N" (its first letter, either case) for the included mark.
// Anything else, and any entry in a column that is not edited, is invalid.
DoseCellEntry NormaliseDoseCellEntry(qint32 col, const QString &entry);

// Stores a cell's text into the field of the sample its column names. A text the
// field cannot take leaves the field as it was. A row whose criterion, exchange
// rate, Leq or duration is typed is no longer its log's own row (OfLog).
void SetDoseSampleFromRow(clsDoseLogSample &sample, qint32 col, const QString &text);

// Whether a change of the column changes the row's LEP,d and dose and the totals
// (criterion, exchange rate, Leq, exposure time, included mark).
bool DoseColumnChangesTotals(qint32 col);
