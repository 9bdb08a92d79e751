#pragma once
// The records of the meters that speak the binary protocol, and how they become
// a broadband log: the list entry gives the log's header, the memory block after
// the header holds the interval records and, at its very end, one cumulative
// record. All numbers are little-endian; levels are doubles rounded to two
// decimals on the way in (Round2).

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class clsLog;

// Record layouts by instrument family and firmware generation.
enum class BinaryFamily {
    Tavera,        // Tavera meters, firmware above 1.05
    TaveraEarly,   // Tavera meters, firmware 1.05 and lower
    Brevan,        // Brevan meters, firmware above 1.00
    BrevanEarly,   // Brevan meters, firmware 1.00 and lower
};

struct BinaryLayout {
    qint32 entrySize;        // bytes of a log-list entry
    qint32 headerSize;       // bytes of the log header at the start of its memory (never read)
    qint32 intervalSize;     // bytes of one interval record
    qint32 cumulativeSize;   // bytes of the cumulative record at the end
};

const BinaryLayout &LayoutOf(BinaryFamily family);
BinaryFamily BrevanFamilyFor(float firmwareVersion);

// The total size of the log's memory block, as its list entry gives it.
qint32 BinaryLogSize(const QByteArray &entry);
// The log's start as "hh:mm:ss dd/mm/yyyy": its line in the log list and its name.
QString BinaryLogName(BinaryFamily family, const QByteArray &entry);

// Fills the header of a new log (whose InsName is already set) from its list
// entry: dates, criterion, exchange rate, broadband mode, channel B, weightings,
// threshold, range, region, location and logging interval. A criterion,
// exchange rate or third Ln percentile beyond 16 bits raises error 6; a start or
// calibration time that is no time of day, or a date or time byte of more than
// two digits, error 13. A date that forms none is no date.
void ApplyBinaryLogEntry(clsLog &log, BinaryFamily family, const QByteArray &entry);

// Adds the interval records of `data` (the memory block after the header) to the
// log, dated from the start on by the logging interval, and stores the values of
// the cumulative record that follows them; bytes beyond the data read as 0. An
// end time that is no time of day, or an end date or time byte of more than two
// digits, raises error 13; an end date that forms none is no date.
void ApplyBinaryLogMemory(clsLog &log, BinaryFamily family, const QByteArray &entry, const QByteArray &data);
