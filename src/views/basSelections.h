#pragma once
// What the display-by choice and the interval lists of the Explorer window mean,
// read from their texts and selections: the band or parameter chosen for the
// charts and tables, the text of one interval in the lists, and whether a zoom
// range may be applied.

#include "LogInterval.h"
#include "RecordSnapshot.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <limits>
#include <vector>

class clsDate;
class clsLog;
class clsTime;

// The display-by choice: a parameter caption (display by parameter) or a band
// label (display by frequency); both empty for "Default".
struct DisplayBySelection {
    QString param;
    QString freq;
};

// The suffix that follows a band label in the display-by list ("1k Hz (CHA)").
QString DisplayByBandSuffix();

// Reads the display-by combo box: nothing unless it is enabled and its text is
// neither empty nor "Default". By frequency the band label is the text before
// " Hz (CHA)"; a text that names no band of `bandsOf` (no such ending, or no band
// of the log's mode; without a log, no such ending) chooses the overall values
// (an empty label). By parameter the text is the parameter caption.
DisplayBySelection GetDisplayBySelection(bool comboEnabled, const QString &comboText, bool byFrequency,
                                         bool byParameter, const clsLog *bandsOf = nullptr);

// The band the summary panel shows for channel A: by frequency, the first band
// of the log whose entry the combo text is; 0 (overall) in every other case.
qint16 DisplayBandIndex(const clsLog &log, bool byFrequency, const QString &comboText);

// One line of the interval and zoom lists: the start time "hh:mm:ss", " (", the
// date "dd/mm" and ")", as "09:15:00 (05/03)".
QString IntervalListLine(const clsTime &sampleTime, const clsDate &sampleDate);
QString IntervalListLine(const LogInterval &record);
// The lines of every interval of a log, in order (a date is written once for all
// the intervals of that day: a long log has 100,000 lines).
QStringList IntervalListLines(const clsLog &log);

// The same lines as taken from a log at one moment, kept compactly (a start time
// per interval, one text per run of intervals of the same date) and made one at
// a time when asked for: the lists of a log of a million intervals hold a few
// megabytes rather than a text per line.
class IntervalLines {
public:
    IntervalLines() = default;
    explicit IntervalLines(const clsLog &log);
    // From a snapshot of a log's records: reads nothing else, so any thread may
    // take the lines of a long log while the window goes on.
    explicit IntervalLines(const RecordSnapshot &records);
    qint32 count() const { return qint32(mSeconds.size()); }
    // Line `row` (from 0), as IntervalListLines gives it; "" outside the lines.
    QString line(qint32 row) const;
    // The first row whose line is `text`, or -1.
    qint32 indexOf(const QString &text) const;

private:
    // The start of an interval not loaded, whose line is empty.
    static constexpr qint32 kNotLoaded = std::numeric_limits<qint32>::min();
    struct Day {
        qint32 first;   // the day's first row
        QString text;   // " (dd/mm)"
    };
    std::vector<qint32> mSeconds;
    std::vector<Day> mDays;
};

// Whether the zoom panel's range can be applied: always for "All"; for "Time"
// when both lists have a selected line (0-based; -1 for none) and the first is
// not after the last (one interval is a range).
bool IsZoomRangeValid(bool allChosen, qint32 fromLine, qint32 toLine);
