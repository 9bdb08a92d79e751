#include "BinaryProtocol.h"

#include "AppError.h"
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
    frame += char(parameters.size());
    frame += parameters;
    frame += '\x03';
    return frame;
}

// Sends a frame unframed by the link and waits for its reply of payloadSize
// bytes in its frame. `expected` and `bytes` are what the link is asked to wait
// for. A reply that does not come whole, or comes with wrong frame bytes, is
// asked for again; the last attempt's outcome counts.
BinaryStatus Exchange(const QByteArray &frame, qint32 payloadSize, qint32 expected, bool bytes, QByteArray &reply,
                      QString *problem)
{
    const quint8 command = quint8(frame.at(1));
    BinaryStatus status = BinaryStatus::Error;
    QString wrong;
    for (int attempt = 0; attempt < kBinaryAttempts; ++attempt) {
        reply = SendFixed(QByteArray(1, SerialRawMark) + frame, expected, bytes);
        if (gBlnAbort)
            return BinaryStatus::Aborted;
        // The link only returns early with "" (abort) or "ERROR" (a port that
        // failed, or a line that fell silent before the reply was whole).
        if (reply == SerialError || reply.size() < payloadSize + kFrameBytes) {
            status = BinaryStatus::Error;
            continue;
        }
        wrong = BinaryFrameProblem(reply, command, payloadSize);
        if (wrong.isEmpty())
            return BinaryStatus::Ok;
        status = BinaryStatus::Damaged;
    }
    if (status == BinaryStatus::Damaged && problem)
        *problem = wrong;
    return status;
}

QString Hex2(quint8 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// "byte 1 is FF where 02 was expected"
QString WrongByte(qsizetype position, quint8 found, quint8 expected)
{
    QString text = LoadResStringEx(19035);
    text = ReplaceIfPresent(text, QStringLiteral("^"), QString::number(position + 1));
    text = ReplaceIfPresent(text, QStringLiteral("*"), Hex2(found));
    return ReplaceIfPresent(text, QStringLiteral("#"), Hex2(expected));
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
    if (!std::isfinite(value))
        throw NumberFaultError(value);
    return SingleOf(RoundHalfAway(value, 2));
}

quint8 BinaryRecord::byteAt(qsizetype offset) const
{
    const qsizetype p = mStart + offset;
    return (p >= 0 && p < mBytes.size()) ? quint8(mBytes.at(p)) : 0;
}

qint32 BinaryRecord::longAt(qsizetype offset) const
{
    quint32 v = 0;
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

QString BinaryFrameProblem(const QByteArray &reply, quint8 command, qint32 payloadSize)
{
    const qsizetype end = kLeadingBytes + payloadSize;
    if (reply.size() <= end)
        return ReplaceIfPresent(ReplaceIfPresent(LoadResStringEx(19036), QStringLiteral("^"), QString::number(reply.size())),
                                QStringLiteral("*"), QString::number(end + 1));
    const struct {
        qsizetype at;
        quint8 expected;
    } fixed[] = {
        {0, 0x02},
        {1, command},
        {2, quint8(payloadSize & 0xFF)},
        {end, 0x03},
    };
    for (const auto &f : fixed)
        if (quint8(reply.at(f.at)) != f.expected)
            return WrongByte(f.at, quint8(reply.at(f.at)), f.expected);
    return QString();
}

BinaryStatus ReadLogCount(qint32 &count, QString *problem)
{
    count = 0;
    QByteArray reply;
    // Eight bytes: the link's byte-count switch halves the 16 asked for.
    const BinaryStatus status = Exchange(LogCountFrame(), 4, 16, true, reply, problem);
    if (status == BinaryStatus::Ok)
        count = BinaryRecord(reply, kLeadingBytes).longAt(0);
    return status;
}

QString LogCountProblem(qint32 count, qint32 minimumLogBytes)
{
    if (minimumLogBytes <= 0 || count <= kMaxLogMemoryBytes / minimumLogBytes)
        return QString();
    return ReplaceIfPresent(LoadResStringEx(19033), QStringLiteral("^"), QString::number(count));
}

BinaryStatus ReadLogEntry(qint32 index, qint32 entrySize, QByteArray &entry, QString *problem)
{
    entry.clear();
    QByteArray reply;
    const BinaryStatus status =
        Exchange(LogEntryFrame(index), entrySize, entrySize + qint32(kFrameBytes), false, reply, problem);
    if (status != BinaryStatus::Ok)
        return status;
    entry = reply.mid(kLeadingBytes, entrySize);
    entry.append(QByteArray(entrySize - entry.size(), '\0'));
    return status;
}

QString LogSizeProblem(qint32 headerSize, qint32 totalSize)
{
    if (totalSize < headerSize)
        return ReplaceIfPresent(ReplaceIfPresent(LoadResStringEx(19023), QStringLiteral("^"), QString::number(totalSize)),
                                QStringLiteral("*"), QString::number(headerSize));
    if (qint64(totalSize) - headerSize > kMaxLogMemoryBytes)
        return ReplaceIfPresent(LoadResStringEx(19024), QStringLiteral("^"), QString::number(totalSize));
    return QString();
}

BinaryStatus ReadLogMemory(qint32 index, qint32 headerSize, qint32 totalSize, QByteArray &data, QString *problem)
{
    data.clear();
    if (!LogSizeProblem(headerSize, totalSize).isEmpty())
        return BinaryStatus::Rejected;
    qint32 remaining = totalSize - headerSize;
    qint32 address = headerSize;
    while (remaining > 0) {
        const qint32 n = remaining > kMemoryReadChunk ? kMemoryReadChunk : remaining;
        QByteArray reply;
        const BinaryStatus status =
            Exchange(MemoryReadFrame(index, address), n, n + qint32(kFrameBytes), false, reply, problem);
        if (status != BinaryStatus::Ok) {
            data.clear();
            return status;
        }
        // Exactly the n bytes of the frame: what follows it is no part of the log.
        data += reply.mid(kLeadingBytes, n);
        address += n;
        remaining -= n;
    }
    return BinaryStatus::Ok;
}
