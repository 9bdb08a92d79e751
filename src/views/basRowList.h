#pragma once
// The row lists and counts typed into the exposure calculator's row commands.

#include <QString>
#include <QtGlobal>
#include <vector>

// Reads a list of row numbers such as "1:10,15" (ranges a:b, numbers separated
// by ","; blanks anywhere ignored) against rowCount rows. Answers the rows in
// ascending order without repetitions, or nothing when the list is not valid: a
// character other than digits, ":", "," and blanks; a separator at the start or
// the end or after another; two ":" in one range; a range that runs backwards;
// a number outside 1 to rowCount, however many digits it has.
std::vector<qint32> ParseRowList(const QString &text, qint32 rowCount);

// The number of rows to insert: a whole number from 1 to 100 written in at most
// three characters; 0 when the answer is no such number.
qint32 ParseInsertRowCount(const QString &answer);
