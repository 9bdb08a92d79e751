/*
 * Builds the byte images that the binary protocol's meters hold for a log, in each of four profile
 * layouts, and serves them from a simulated meter. BuildBinaryLog lays out a header of filler, the
 * interval records, one cumulative record and a list entry, using RecordWriter to place
 * little-endian fields at fixed offsets. BinaryInstrument keeps its settings and logs in a
 * mutex-guarded State. Setters fill that State from the test, while respond, installed on the
 * SimulatedInstrument together with the SplitBinary frame splitter, reads it to answer commands 1
 * to 4 and passes each reply through an optional tamper. The inspection methods parse the recorded
 * request bytes again with ParseBinaryRequest.
 */
#include "BinaryInstrument.h"

#include "FuzzSeeds.h"

#include <QtEndian>

#include <algorithm>

#include <cstring>
#include <mutex>

namespace {

// Writes little-endian fields into a record of fixed size.
class RecordWriter {
public:
    // The record starts as size bytes of fill, zero by default, so every offset a writer skips
    // stays at that value.
    explicit RecordWriter(qsizetype size, char fill = '\0') : mBytes(size, fill) {}

    // Only the low 8 bits are kept, e.g. 300 is stored as 44.
    void putByte(qsizetype at, int value) { mBytes[at] = char(quint8(value)); }
    void putLong(qsizetype at, qint32 value) { qToLittleEndian<qint32>(value, mBytes.data() + at); }
    void putDouble(qsizetype at, double value)
    {
        quint64 bits;
        // Copying the bits with memcpy reinterprets the double as a 64-bit integer without an
        // aliasing cast. The IEEE bytes then go out in little-endian order.
        std::memcpy(&bits, &value, sizeof bits);
        qToLittleEndian<quint64>(bits, mBytes.data() + at);
    }
    // DeviceTime::bytes always yields six bytes, so the replace leaves the record's size
    // unchanged.
    void putTime(qsizetype at, const DeviceTime &t) { mBytes.replace(at, 6, t.bytes()); }
    const QByteArray &bytes() const { return mBytes; }

private:
    QByteArray mBytes;
};

bool IsTavera(BinaryProfile p)
{
    return p == BinaryProfile::Tavera106 || p == BinaryProfile::Tavera105;
}

// ---------------------------------------------------------------------------
// Log-list entries

QByteArray TaveraEntry(const BinaryLogContent &s, qint32 size)
{
    // Size sits at 0 and bytes 4 to 19 stay zero. Region is at 52 in this 84-byte layout only.
    RecordWriter w(84);
    w.putLong(0, size);
    w.putLong(20, s.location);
    w.putLong(24, s.range);
    w.putLong(28, s.interval);
    w.putTime(32, s.start);
    w.putTime(38, s.calib);
    w.putTime(44, s.factory);
    w.putLong(52, s.region);
    w.putLong(56, s.criterion);
    w.putLong(60, s.exchange);
    w.putLong(64, s.threshold);
    w.putByte(68, s.timeWeightA);
    w.putByte(69, s.timeWeightB);
    w.putLong(72, s.freqWeightB);
    w.putLong(76, s.channelB);
    w.putLong(80, s.ln3);
    return w.bytes();
}

QByteArray TaveraEarlyEntry(const BinaryLogContent &s, qint32 size)
{
    // The same fields as the 84-byte entry but without region, so everything after the factory
    // time sits 4 bytes earlier.
    RecordWriter w(80);
    w.putLong(0, size);
    w.putLong(20, s.location);
    w.putLong(24, s.range);
    w.putLong(28, s.interval);
    w.putTime(32, s.start);
    w.putTime(38, s.calib);
    w.putTime(44, s.factory);
    w.putLong(52, s.criterion);
    w.putLong(56, s.exchange);
    w.putLong(60, s.threshold);
    w.putByte(64, s.timeWeightA);
    w.putByte(65, s.timeWeightB);
    w.putLong(68, s.freqWeightB);
    w.putLong(72, s.channelB);
    w.putLong(76, s.ln3);
    return w.bytes();
}

// The fields start at 16. The early layout writes timeWeightA as a full Long over bytes 60 to 63
// and omits timeWeightB and freqWeightB. The later layout writes two weight bytes and freqWeightB
// at 64. Region is not written in either.
QByteArray BrevanEntry(const BinaryLogContent &s, qint32 size, bool early)
{
    RecordWriter w(76);
    w.putLong(0, size);
    w.putLong(16, s.location);
    w.putLong(20, s.range);
    w.putLong(24, s.interval);
    w.putTime(28, s.start);
    w.putTime(34, s.calib);
    w.putTime(40, s.factory);
    w.putLong(48, s.criterion);
    w.putLong(52, s.exchange);
    w.putLong(56, s.threshold);
    if (early) {
        w.putLong(60, s.timeWeightA);
    } else {
        w.putByte(60, s.timeWeightA);
        w.putByte(61, s.timeWeightB);
        w.putLong(64, s.freqWeightB);
    }
    w.putLong(68, s.channelB);
    w.putLong(72, s.ln3);
    return w.bytes();
}

// ---------------------------------------------------------------------------
// Interval records

QByteArray TaveraInterval(const BinaryInterval &v)
{
    // Each overload flag becomes a byte of 0 or 1 at 96 and 97, and bytes 98 to 103 stay zero.
    RecordWriter w(104);
    w.putDouble(0, v.leqA);
    w.putDouble(8, v.leqB);
    w.putDouble(16, v.lmaxA);
    w.putDouble(24, v.lmaxB);
    w.putDouble(32, v.lminA);
    w.putDouble(40, v.lminB);
    w.putDouble(48, v.sel);
    w.putDouble(56, v.lepd);
    w.putDouble(64, v.ln1);
    w.putDouble(72, v.ln2);
    w.putDouble(80, v.ln3);
    w.putDouble(88, v.peakB);
    w.putByte(96, v.overA);
    w.putByte(97, v.overB);
    return w.bytes();
}

// The 88-byte record of the early Tavera and the later Brevan firmware, and the
// 112-byte early Brevan record, which has 24 unused bytes before the peak.
QByteArray ShortInterval(const BinaryInterval &v, bool brevanEarly)
{
    // Only the peak and the overload bytes move. With brevanEarly the peak is at 96, overA at 104,
    // overB at 105, and the size is 112. The short records carry no lmin values.
    const qsizetype gap = brevanEarly ? 24 : 0;
    RecordWriter w(88 + gap);
    w.putDouble(0, v.leqA);
    w.putDouble(8, v.leqB);
    w.putDouble(16, v.lmaxA);
    w.putDouble(24, v.lmaxB);
    w.putDouble(32, v.sel);
    w.putDouble(40, v.lepd);
    w.putDouble(48, v.ln1);
    w.putDouble(56, v.ln2);
    w.putDouble(64, v.ln3);
    w.putDouble(72 + gap, v.peakB);
    w.putByte(80 + gap, v.overA);
    w.putByte(81 + gap, v.overB);
    return w.bytes();
}

// ---------------------------------------------------------------------------
// Cumulative records

QByteArray TaveraCumulative(const BinaryCumulative &c)
{
    // Bytes 6 to 7 and 48 to 55 stay zero. The overload index is added to 152, e.g. overloadByte 1
    // sets byte 153, and at most one byte is set.
    RecordWriter w(160);
    w.putTime(0, c.end);
    w.putLong(8, c.measuredSecs);
    w.putLong(12, c.exposureSecs);
    w.putDouble(16, c.dose);
    w.putDouble(24, c.doseHour);
    w.putDouble(32, c.pa2h);
    w.putDouble(40, c.lavg);
    w.putDouble(56, c.leqA);
    w.putDouble(64, c.leqB);
    w.putDouble(72, c.lmaxA);
    w.putDouble(80, c.lmaxB);
    w.putDouble(88, c.lminA);
    w.putDouble(96, c.lminB);
    w.putDouble(104, c.sel);
    w.putDouble(112, c.lepd);
    w.putDouble(120, c.ln1);
    w.putDouble(128, c.ln2);
    w.putDouble(136, c.ln3);
    w.putDouble(144, c.peakB);
    if (c.overloadByte >= 0)
        w.putByte(152 + c.overloadByte, 1);
    return w.bytes();
}

// The 128-byte cumulative record of the early Tavera and the later Brevan
// meters; only the Tavera one carries the measured time.
QByteArray Cumulative128(const BinaryCumulative &c, bool withMeasured)
{
    // No lavg or lmin here, so levels begin at 40. Without withMeasured, bytes 8 to 11 stay zero.
    RecordWriter w(128);
    w.putTime(0, c.end);
    if (withMeasured)
        w.putLong(8, c.measuredSecs);
    w.putLong(12, c.exposureSecs);
    w.putDouble(16, c.dose);
    w.putDouble(24, c.doseHour);
    w.putDouble(32, c.pa2h);
    w.putDouble(40, c.leqA);
    w.putDouble(48, c.leqB);
    w.putDouble(56, c.lmaxA);
    w.putDouble(64, c.lmaxB);
    w.putDouble(72, c.sel);
    w.putDouble(80, c.lepd);
    w.putDouble(88, c.ln1);
    w.putDouble(96, c.ln2);
    w.putDouble(104, c.ln3);
    w.putDouble(112, c.peakB);
    if (c.overloadByte >= 0)
        w.putByte(120 + c.overloadByte, 1);
    return w.bytes();
}

QByteArray TaveraEarlyCumulative(const BinaryCumulative &c)
{
    return Cumulative128(c, true);
}

QByteArray BrevanCumulative(const BinaryCumulative &c)
{
    return Cumulative128(c, false);
}

QByteArray BrevanEarlyCumulative(const BinaryCumulative &c)
{
    // The levels come before the dose, measuredSecs is never written, and the overload index
    // counts from 120, covering bytes 120 to 127.
    RecordWriter w(128);
    w.putTime(0, c.end);
    w.putLong(12, c.exposureSecs);
    w.putDouble(16, c.leqA);
    w.putDouble(24, c.leqB);
    w.putDouble(32, c.lmaxA);
    w.putDouble(40, c.lmaxB);
    w.putDouble(48, c.sel);
    w.putDouble(56, c.lepd);
    w.putDouble(64, c.ln1);
    w.putDouble(72, c.ln2);
    w.putDouble(80, c.ln3);
    w.putDouble(88, c.dose);
    w.putDouble(96, c.pa2h);   // a field the program does not read
    w.putDouble(104, c.doseHour);
    w.putDouble(112, c.peakB);
    if (c.overloadByte >= 0)
        w.putByte(120 + c.overloadByte, 1);
    return w.bytes();
}

QByteArray Frame(int command, const QByteArray &parameters)
{
    // STX, the command, the parameter count, the parameters, ETX, e.g. EntryFrameBytes(3) gives 02
    // 03 04 03 00 00 00 03.
    QByteArray f;
    f += '\x02';
    f += char(command);
    f += char(parameters.size());
    f += parameters;
    f += '\x03';
    return f;
}

QByteArray Long(qint32 value)
{
    // Uninitialized is enough because qToLittleEndian overwrites all four bytes.
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(value, b.data());
    return b;
}

// Reply: three leading bytes (STX, the command, the payload length as far as a
// byte holds it), the payload, ETX.
QByteArray Reply(int command, const QByteArray &payload)
{
    QByteArray r;
    r += '\x02';
    r += char(command);
    // The length byte keeps the low 8 bits. Memory replies are capped at 255 bytes, so their
    // length byte is exact.
    r += char(quint8(payload.size() & 0xFF));
    r += payload;
    r += '\x03';
    return r;
}

// Binary frames are cut by their parameter count; probe 2 (02 05) is two bytes.
qsizetype SplitBinary(const QByteArray &pending)
{
    // Returns how many pending bytes form the next frame, or 0 to wait for more. Input not
    // starting with STX is handed on whole as one chunk. Otherwise the frame needs 4 plus its
    // parameter count, e.g. 02 04 08 needs 12 bytes.
    if (pending.isEmpty())
        return 0;
    if (pending.at(0) != '\x02')
        return pending.size();
    if (pending.size() >= 2 && pending.at(1) == '\x05')
        return 2;
    if (pending.size() < 3)
        return 0;
    const qsizetype need = 4 + quint8(pending.at(2));
    return pending.size() >= need ? need : 0;
}

} // namespace

// ---------------------------------------------------------------------------

const char *ProfileName(BinaryProfile profile)
{
    switch (profile) {
    case BinaryProfile::Tavera106: return "Tavera106";
    case BinaryProfile::Tavera105: return "Tavera105";
    case BinaryProfile::Brevan101: return "Brevan101";
    case BinaryProfile::Brevan100: return "Brevan100";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

BinaryProfileSizes SizesOf(BinaryProfile profile)
{
    switch (profile) {
    // Fields are in the struct's order: entry, header, interval, cumulative. These sizes match the
    // writers' record sizes, and the header size is the filler's length.
    case BinaryProfile::Tavera106: return {84, 80, 104, 160};
    case BinaryProfile::Tavera105: return {80, 76, 88, 128};
    case BinaryProfile::Brevan101: return {76, 72, 88, 128};
    case BinaryProfile::Brevan100: return {76, 72, 112, 128};
    }
    return {};
}

QByteArray DeviceTime::bytes() const
{
    QByteArray b(6, '\0');
    b[0] = char(quint8(second));
    b[1] = char(quint8(minute));
    b[2] = char(quint8(hour));
    b[3] = char(quint8(day));
    b[4] = char(quint8(month));
    // The year is stored as its offset from 2000 in one byte; every field is cut to its low 8
    // bits.
    b[5] = char(quint8(year - 2000));
    return b;
}

BinaryLogImage BuildBinaryLog(BinaryProfile profile, const BinaryLogContent &content)
{
    const BinaryProfileSizes sizes = SizesOf(profile);
    QByteArray memory(sizes.header, char(0xEE));
    // Intervals follow the header in content order with no count of their own, and then comes one
    // cumulative record.
    for (const BinaryInterval &v : content.intervals) {
        switch (profile) {
        case BinaryProfile::Tavera106: memory += TaveraInterval(v); break;
        case BinaryProfile::Tavera105:
        case BinaryProfile::Brevan101: memory += ShortInterval(v, false); break;
        case BinaryProfile::Brevan100: memory += ShortInterval(v, true); break;
        }
    }
    switch (profile) {
    case BinaryProfile::Tavera106: memory += TaveraCumulative(content.cumulative); break;
    case BinaryProfile::Tavera105: memory += TaveraEarlyCumulative(content.cumulative); break;
    case BinaryProfile::Brevan101: memory += BrevanCumulative(content.cumulative); break;
    case BinaryProfile::Brevan100: memory += BrevanEarlyCumulative(content.cumulative); break;
    }

    // By default the entry reports the whole memory length, header included. For example,
    // Tavera106 with two intervals gives 80 + 2*104 + 160 = 448.
    const qint32 size = content.reportedSize.value_or(qint32(memory.size()));
    BinaryLogImage image;
    image.memory = memory;
    switch (profile) {
    case BinaryProfile::Tavera106: image.entry = TaveraEntry(content, size); break;
    case BinaryProfile::Tavera105: image.entry = TaveraEarlyEntry(content, size); break;
    case BinaryProfile::Brevan101: image.entry = BrevanEntry(content, size, false); break;
    case BinaryProfile::Brevan100: image.entry = BrevanEntry(content, size, true); break;
    }
    // The replies' fuzz target takes the family (in the order of the profiles), the
    // entry and the memory after the header.
    KeepFuzzSeed("instrument_replies", char(profile) + image.entry + memory.mid(sizes.header));
    return image;
}

BinaryRequest ParseBinaryRequest(const QByteArray &frame)
{
    // A malformed frame leaves command at -1: it needs STX first, ETX last and a total length of
    // exactly 4 plus the count byte. The two-byte 02 05 probe therefore parses as -1.
    BinaryRequest r;
    if (frame.size() < 4 || frame.at(0) != '\x02' || frame.at(frame.size() - 1) != '\x03')
        return r;
    const int params = quint8(frame.at(2));
    if (frame.size() != 4 + params)
        return r;
    r.command = quint8(frame.at(1));
    // The index is read only when there are at least 4 parameter bytes, the address only with 8,
    // so other values keep their defaults of 0.
    if (params >= 4)
        r.index = qFromLittleEndian<qint32>(frame.constData() + 3);
    if (params >= 8)
        r.address = qFromLittleEndian<qint32>(frame.constData() + 7);
    return r;
}

// These helpers build the four expected request frames, carrying 0, 0, 4 and 8 parameter bytes.
QByteArray ProbeOneFrame() { return Frame(1, {}); }
QByteArray CountFrameBytes() { return Frame(2, {}); }
QByteArray EntryFrameBytes(qint32 index) { return Frame(3, Long(index)); }
QByteArray MemoryFrameBytes(qint32 index, qint32 address) { return Frame(4, Long(index) + Long(address)); }

// ---------------------------------------------------------------------------

struct BinaryInstrument::State {
    // Mutable so that const methods such as respond can lock it.
    mutable std::mutex mutex;
    qint32 firmware = 0;
    qint32 type = 0;
    qint32 serial = 421;
    QList<BinaryLogImage> logs;
    // When empty, the count reply is the number of logs held.
    std::optional<qint32> reportedCount;
    Tamper tamper;
};

BinaryInstrument::BinaryInstrument(BinaryProfile profile) : mProfile(profile), mState(std::make_shared<State>())
{
    switch (profile) {
    case BinaryProfile::Tavera106: mState->firmware = 106; break;
    case BinaryProfile::Tavera105: mState->firmware = 105; break;
    case BinaryProfile::Brevan101: mState->firmware = 101; break;
    case BinaryProfile::Brevan100: mState->firmware = 100; break;
    }
    mState->type = IsTavera(profile) ? 2 : 216;
    mLine.setSplitter(&SplitBinary);
    // The responder captures this, so it runs against the live object's State.
    mLine.setResponder([this](const QByteArray &request, const LineSettings &line) { return respond(request, line); });
}

BinaryInstrument::~BinaryInstrument() = default;

void BinaryInstrument::setTypeCode(qint32 type)
{
    std::lock_guard lock(mState->mutex);
    mState->type = type;
}

void BinaryInstrument::setSerial(qint32 serial)
{
    std::lock_guard lock(mState->mutex);
    mState->serial = serial;
}

int BinaryInstrument::addLog(const BinaryLogContent &content)
{
    // The new log's index is its position in the list, the size minus one after the append.
    addImage(BuildBinaryLog(mProfile, content));
    std::lock_guard lock(mState->mutex);
    return int(mState->logs.size()) - 1;
}

void BinaryInstrument::addImage(const BinaryLogImage &image)
{
    std::lock_guard lock(mState->mutex);
    mState->logs.append(image);
}

void BinaryInstrument::setReportedLogCount(qint32 count)
{
    std::lock_guard lock(mState->mutex);
    mState->reportedCount = count;
}

void BinaryInstrument::setTamper(Tamper tamper)
{
    std::lock_guard lock(mState->mutex);
    mState->tamper = std::move(tamper);
}

void BinaryInstrument::setFaultsFor(FaultsFor faultsFor)
{
    // An empty function clears the line's per-request faults. Otherwise the raw request is parsed
    // before it reaches the caller's function.
    if (!faultsFor) {
        mLine.setFaultsFor({});
        return;
    }
    mLine.setFaultsFor([faultsFor = std::move(faultsFor)](const QByteArray &request) {
        return faultsFor(ParseBinaryRequest(request));
    });
}

QList<QByteArray> BinaryInstrument::requestFrames() const
{
    QList<QByteArray> frames;
    for (const SimulatedInstrument::Request &r : mLine.requests())
        frames.append(r.bytes);
    return frames;
}

QList<BinaryRequest> BinaryInstrument::requestsOf(int command) const
{
    QList<BinaryRequest> out;
    for (const SimulatedInstrument::Request &r : mLine.requests()) {
        const BinaryRequest parsed = ParseBinaryRequest(r.bytes);
        if (parsed.command == command)
            out.append(parsed);
    }
    return out;
}

bool BinaryInstrument::waitedFor(const std::function<bool(const BinaryRequest &)> &which, double ms) const
{
    // Only the first matching request counts; its age is now minus its arrival time. Later matches
    // are ignored, and with no match the result is false.
    for (const SimulatedInstrument::Request &r : mLine.requests())
        if (which(ParseBinaryRequest(r.bytes)))
            return mLine.nowMs() - r.atMs >= ms;
    return false;
}

QByteArray BinaryInstrument::respond(const QByteArray &request, const LineSettings &line) const
{
    // At any other speed the meter hears only noise.
    if (line.baud != 19200)
        return QByteArray();
    // Parsed before locking. The lock is then held while the reply is built and the tamper runs,
    // so setters called meanwhile wait.
    const BinaryRequest r = ParseBinaryRequest(request);
    std::lock_guard lock(mState->mutex);
    const State &s = *mState;
    QByteArray reply;
    switch (r.command) {
    case 1:
        // The payload is 12 bytes: firmware, type code and serial, each a Long.
        reply = Reply(1, Long(s.firmware) + Long(s.type) + Long(s.serial));
        break;
    case 2:
        reply = Reply(2, Long(s.reportedCount.value_or(qint32(s.logs.size()))));
        break;
    case 3:
        // An index past the last log gets the last entry, e.g. with 2 logs index 5 gets entry 1. A
        // negative index, or no logs, leaves the reply empty.
        if (r.index >= 0 && !s.logs.isEmpty())
            reply = Reply(3, s.logs[std::min<qsizetype>(r.index, s.logs.size() - 1)].entry);
        break;
    case 4:
        if (r.index >= 0 && r.index < s.logs.size()) {
            // The next bytes of the image, as many as one reply carries.
            const QByteArray &memory = s.logs[r.index].memory;
            // The address is clamped to the image, and at most 255 bytes follow. For example, a
            // 600-byte image read at 510 gives 90 bytes, and an address at or past the end gives
            // an empty but framed reply.
            const qsizetype from = std::clamp<qsizetype>(r.address, 0, memory.size());
            reply = Reply(4, memory.mid(from, std::min<qsizetype>(255, memory.size() - from)));
        }
        break;
    // Unknown commands get an empty reply.
    default:
        break;
    }
    // The tamper sees only parsed frames, and it also sees empty replies, which it may replace.
    if (s.tamper && r.command >= 0)
        reply = s.tamper(r, reply);
    return reply;
}
