#pragma once
// The small binary protocol of the hand-held meters that keep their logs as
// memory blocks: a log-count command, a log-list-entry command and a
// memory-read command, each a short frame answered by a reply of known length,
// and the helpers that take numbers, device dates and levels out of the replies.
//
// Request frame: 02, command, number of parameter bytes, the parameters (32-bit
// little-endian integers), 03. Reply: three leading bytes, the payload, one
// trailing byte. Each request goes out once and its reply is awaited until it has
// its length, however late; the frame bytes are not examined (meters differ in
// what they put there), the payload is taken by position. Damage shows in the
// values, which the record readers refuse.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The outcome of an exchange.
enum class BinaryStatus {
    Ok,
    Error,      // the port failed ("ERROR")
    Aborted,    // the user stopped the download (gBlnAbort)
    Rejected,   // the instrument's own figures make the request implausible; nothing was sent
};

// The most memory a meter of these families could hold for its logs (they hold
// far less). A log size or a number of logs beyond it is a corrupt figure, not a
// reason to read for hours into an ever-growing buffer.
inline constexpr qint64 kMaxLogMemoryBytes = 8 * 1024 * 1024;

// Largest payload of one memory read.
inline constexpr qint32 kMemoryReadChunk = 255;

// The four bytes of a 32-bit integer, least significant first (1 -> 01 00 00 00).
QByteArray LongToBytes(qint32 value);

// "hh:mm:ss dd/mm/20yy" from the six bytes seconds, minutes, hours, day, month,
// year - 2000 that start at `offset` (bytes beyond the end count as 0). Each byte
// has at least two digits; six zero bytes give "00:00:00 00/00/0000".
QString FormatDeviceDateTime(const QByteArray &bytes, qsizetype offset = 0);

// A level rounded to two decimals (halves away from zero, judged on its decimal
// text, whatever the locale) as a single. A value that is not finite, or too
// large for a single, raises error 6 saying what it is (NumberFaultError): no
// level can hold it.
float Round2(double value);

// Fields of a record by byte offset; a position beyond the end reads as 0.
class BinaryRecord {
public:
    explicit BinaryRecord(const QByteArray &bytes, qsizetype start = 0) : mBytes(bytes), mStart(start) {}

    quint8 byteAt(qsizetype offset) const;
    qint32 longAt(qsizetype offset) const;
    double doubleAt(qsizetype offset) const;
    QString dateTimeAt(qsizetype offset) const;
    // Where the record starts in its bytes.
    qsizetype start() const { return mStart; }

private:
    const QByteArray &mBytes;
    qsizetype mStart;
};

// Request frames.
QByteArray LogCountFrame();
QByteArray LogEntryFrame(qint32 index);
QByteArray MemoryReadFrame(qint32 index, qint32 address);

// The number of stored logs (32-bit; 0 or less means none).
BinaryStatus ReadLogCount(qint32 &count);

// Why an instrument cannot hold `count` logs of at least minimumLogBytes each;
// empty when it can.
QString LogCountProblem(qint32 count, qint32 minimumLogBytes);

// The list entry of a log (index from 0): exactly entrySize bytes.
BinaryStatus ReadLogEntry(qint32 index, qint32 entrySize, QByteArray &entry);

// Why a log of totalSize bytes with a header of headerSize cannot be read; empty
// when it can.
QString LogSizeProblem(qint32 headerSize, qint32 totalSize);

// The bytes of a log's memory block after its header: totalSize - headerSize
// bytes, fetched in reads of at most 255 bytes from address headerSize on. Each
// reply contributes exactly the bytes asked for, whatever it carries beyond them.
// Rejected (nothing sent) when LogSizeProblem finds fault with the sizes.
BinaryStatus ReadLogMemory(qint32 index, qint32 headerSize, qint32 totalSize, QByteArray &data);
