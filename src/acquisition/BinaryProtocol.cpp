/*
 * Frames requests for the binary meters, sends each once over the serial link and takes the
 * replies apart by position. ReadLogCount, ReadLogEntry and ReadLogMemory are meant to be called
 * in that order, each through Exchange: the count bounds how many entries are asked for, and an
 * entry's sizes bound the memory read. LogCountProblem and LogSizeProblem vet the instrument's
 * figures before anything is sent. BinaryRecord reads little-endian fields from a reply without
 * bounds failures, and FormatDeviceDateTime and Round2 turn raw bytes and doubles into the log's
 * text and levels.
 */
#include "BinaryProtocol.h"

#include "AppError.h"
#include "MarkedText.h"
#include "basStrings.h"

#include "SerialLink.h"
#include "basNumbers.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr qsizetype kLeadingBytes = 3;
constexpr qsizetype kFrameBytes = 4;   // three leading, one trailing

QByteArray Frame(char command, const QByteArray &parameters)
{
    QByteArray frame;
    frame.reserve(parameters.size() + 4);
    frame += '\x02';
    frame += command;
    // The parameter count is a single byte; the longest parameters built here are the 8 bytes of
    // MemoryReadFrame.
    frame += char(parameters.size());
    frame += parameters;
    frame += '\x03';
    return frame;
}

// Sends a frame unframed by the link, once, and waits for its reply of
// `expected` (with `bytes`, as the link counts it) however late it comes.
BinaryStatus Exchange(const QByteArray &frame, qint32 expected, bool bytes, QByteArray &reply)
{
    reply = SendFixed(QByteArray(1, SerialRawMark) + frame, expected, bytes);
    // Abort is checked first, so a stopped download reports Aborted even when some reply arrived.
    if (gBlnAbort)
        return BinaryStatus::Aborted;
    // The link returns before the reply is whole only with "" (abort) or "ERROR"
    // (the port failed).
    return reply == SerialError || reply.isEmpty() ? BinaryStatus::Error : BinaryStatus::Ok;
}

QString TwoDigits(quint8 value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QByteArray LongToBytes(qint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}

QString FormatDeviceDateTime(const QByteArray &bytes, qsizetype offset)
{
    const BinaryRecord r(bytes, offset);
    // The bytes run seconds, minutes, hours, day, month, year: 05 1E 0E 03 07 18 gives "14:30:05
    // 03/07/2024". A byte above 99 gives three digits, since TwoDigits only pads.
    const QString text = TwoDigits(r.byteAt(2)) + QLatin1Char(':') + TwoDigits(r.byteAt(1)) + QLatin1Char(':')
        + TwoDigits(r.byteAt(0)) + QLatin1Char(' ') + TwoDigits(r.byteAt(3)) + QLatin1Char('/')
        + TwoDigits(r.byteAt(4)) + QStringLiteral("/20") + TwoDigits(r.byteAt(5));
    // A slot the instrument never filled is no date in the year 2000.
    if (text == QLatin1String("00:00:00 00/00/2000"))
        return QStringLiteral("00:00:00 00/00/0000");
    return text;
}

float Round2(double value)
{
    // RoundHalfAway never sees a NaN or infinity; NumberFaultError reports the value itself.
    if (!std::isfinite(value))
        throw NumberFaultError(value);
    return SingleOf(RoundHalfAway(value, 2));
}

quint8 BinaryRecord::byteAt(qsizetype offset) const
{
    const qsizetype p = mStart + offset;
    // Negative positions read as 0 too, so a record whose start lies before its bytes still yields
    // zeros.
    return (p >= 0 && p < mBytes.size()) ? quint8(mBytes.at(p)) : 0;
}

qint32 BinaryRecord::longAt(qsizetype offset) const
{
    quint32 v = 0;
    // Bytes are taken from the highest offset down, so 01 00 00 00 gives 1 and FF FF FF FF becomes
    // -1 through the cast.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | byteAt(offset + i);
    return qint32(v);
}

double BinaryRecord::doubleAt(qsizetype offset) const
{
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | byteAt(offset + i);
    double d;
    // memcpy reinterprets the 64 assembled bits as an IEEE double without breaking aliasing rules.
    std::memcpy(&d, &v, sizeof d);
    return d;
}

QString BinaryRecord::dateTimeAt(qsizetype offset) const
{
    return FormatDeviceDateTime(mBytes, mStart + offset);
}

QByteArray LogCountFrame()
{
    return Frame('\x02', QByteArray());
}

QByteArray LogEntryFrame(qint32 index)
{
    return Frame('\x03', LongToBytes(index));
}

QByteArray MemoryReadFrame(qint32 index, qint32 address)
{
    return Frame('\x04', LongToBytes(index) + LongToBytes(address));
}

BinaryStatus ReadLogCount(qint32 &count)
{
    count = 0;
    QByteArray reply;
    // Eight bytes: the link's byte-count switch halves the 16 asked for.
    const BinaryStatus status = Exchange(LogCountFrame(), 16, true, reply);
    if (status == BinaryStatus::Ok)
        count = BinaryRecord(reply, kLeadingBytes).longAt(0);
    return status;
}

QString LogCountProblem(qint32 count, qint32 minimumLogBytes)
{
    // Dividing avoids overflowing count times size: with 100-byte logs the limit is 8388608 / 100
    // = 83886 logs, so 83887 draws the message. A count of 0 or less passes.
    if (minimumLogBytes <= 0 || count <= kMaxLogMemoryBytes / minimumLogBytes)
        return QString();
    return ReplaceIfPresent(LoadResStringEx(19033), QStringLiteral("^"), QString::number(count));
}

BinaryStatus ReadLogEntry(qint32 index, qint32 entrySize, QByteArray &entry)
{
    entry.clear();
    QByteArray reply;
    const BinaryStatus status = Exchange(LogEntryFrame(index), entrySize + qint32(kFrameBytes), false, reply);
    if (status != BinaryStatus::Ok)
        return status;
    // Padding after mid makes a short reply still give exactly entrySize bytes, with zeros for
    // what did not come.
    entry = reply.mid(kLeadingBytes, entrySize);
    entry.append(QByteArray(entrySize - entry.size(), '\0'));
    return status;
}

QString LogSizeProblem(qint32 headerSize, qint32 totalSize)
{
    if (totalSize < headerSize)
        return FillMarks(LoadResStringEx(19023), QString::number(totalSize), QString::number(headerSize));
    // The subtraction is done in 64 bits, so a negative header size cannot overflow it.
    if (qint64(totalSize) - headerSize > kMaxLogMemoryBytes)
        return ReplaceIfPresent(LoadResStringEx(19024), QStringLiteral("^"), QString::number(totalSize));
    return QString();
}

BinaryStatus ReadLogMemory(qint32 index, qint32 headerSize, qint32 totalSize, QByteArray &data)
{
    data.clear();
    // The check comes before any send, which is what makes Rejected mean nothing went out.
    if (!LogSizeProblem(headerSize, totalSize).isEmpty())
        return BinaryStatus::Rejected;
    qint32 remaining = totalSize - headerSize;
    qint32 address = headerSize;
    while (remaining > 0) {
        // For a total of 600 and a header of 40, the 560 bytes come as 255 from address 40, 255
        // from 295, then 50 from 550.
        const qint32 n = remaining > kMemoryReadChunk ? kMemoryReadChunk : remaining;
        QByteArray reply;
        const BinaryStatus status = Exchange(MemoryReadFrame(index, address), n + qint32(kFrameBytes), false, reply);
        if (status != BinaryStatus::Ok) {
            // A failed chunk discards what came before, so the caller never gets a partial block.
            data.clear();
            return status;
        }
        // Exactly the n bytes asked for, by position: what follows them is no
        // part of the log.
        data += reply.mid(kLeadingBytes, n);
        address += n;
        remaining -= n;
    }
    return BinaryStatus::Ok;
}
