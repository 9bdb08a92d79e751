#pragma once
// A simulated meter of the families that speak the binary protocol (Tavera and
// Brevan, two firmware generations each), on a pseudo-terminal.
//
// It answers identification probe 1 (at 19200 baud only) with its firmware, type
// code and serial number, and the log-count, log-list-entry and memory-read
// commands from log images built from values: a test states the values and
// expects them back. Every request is recorded by the underlying
// SimulatedInstrument (line()).
//
//     BinaryInstrument meter(BinaryProfile::Tavera106);
//     meter.addLog(content);
//     SetSerialPortTable({{1, meter.slavePath()}});
//     clsInsData data; data.DownloadData();
//     meter.requestFrames()   // 02 01 00 03, 02 02 00 03, 02 03 04 ...

#include "SimulatedInstrument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

enum class BinaryProfile { Tavera106, Tavera105, Brevan101, Brevan100 };

// Name of a profile for test output ("Tavera106").
const char *ProfileName(BinaryProfile profile);

// Sizes of a profile's records.
struct BinaryProfileSizes {
    qint32 entry, header, interval, cumulative;
};
BinaryProfileSizes SizesOf(BinaryProfile profile);

// A date and time as the meter stores it: six bytes.
struct DeviceTime {
    int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 2000;
    // The six bytes: seconds, minutes, hours, day, month, year - 2000.
    QByteArray bytes() const;
};

struct BinaryInterval {
    double leqA = 0, leqB = 0, lmaxA = 0, lmaxB = 0, lminA = 0, lminB = 0;
    double sel = 0, lepd = 0, ln1 = 0, ln2 = 0, ln3 = 0, peakB = 0;
    bool overA = false, overB = false;
};

struct BinaryCumulative {
    DeviceTime end;
    qint32 measuredSecs = 0, exposureSecs = 0;
    double dose = 0, doseHour = 0, pa2h = 0, lavg = 0;
    double leqA = 0, leqB = 0, lmaxA = 0, lmaxB = 0, lminA = 0, lminB = 0;
    double sel = 0, lepd = 0, ln1 = 0, ln2 = 0, ln3 = 0, peakB = 0;
    // The overload bytes: the index (from 0) of one of them to set, -1 none. The
    // early Brevan record has eight, the others two (0 channel A, 1 channel B).
    int overloadByte = -1;
};

struct BinaryLogContent {
    DeviceTime start, calib, factory;
    qint32 location = 0, range = 0, interval = 60, region = 0;
    qint32 criterion = 85, exchange = 3, threshold = 80;
    // Time weighting codes: bytes, except on the early Brevan (one Long for A).
    qint32 timeWeightA = 0, timeWeightB = 0, freqWeightB = 0;
    qint32 channelB = 0, ln3 = 0;
    QList<BinaryInterval> intervals;
    BinaryCumulative cumulative;
    // The size the entry reports, when it is to differ from the image's.
    std::optional<qint32> reportedSize;
};

// One stored log: its list entry and its memory block (header, intervals, cumulative).
struct BinaryLogImage {
    QByteArray entry;
    QByteArray memory;
};

// Builds the entry and memory image of a log in a profile's layout. Header bytes
// are filled with 0xEE, so a reader that takes them for records reads nonsense.
BinaryLogImage BuildBinaryLog(BinaryProfile profile, const BinaryLogContent &content);

// A request of the binary protocol as the meter understands it.
struct BinaryRequest {
    int command = -1;      // 1 probe, 2 log count, 3 log entry, 4 memory read; -1 not a frame
    qint32 index = 0;      // entry and memory read
    qint32 address = 0;    // memory read
};
BinaryRequest ParseBinaryRequest(const QByteArray &frame);

// Frames the program is expected to send.
QByteArray ProbeOneFrame();
QByteArray CountFrameBytes();
QByteArray EntryFrameBytes(qint32 index);
QByteArray MemoryFrameBytes(qint32 index, qint32 address);

class BinaryInstrument {
public:
    // Default type codes: Tavera 2 ("Tavera S"), Brevan 216 ("TK216L").
    explicit BinaryInstrument(BinaryProfile profile);
    ~BinaryInstrument();

    BinaryProfile profile() const { return mProfile; }
    QString slavePath() const { return mLine.slavePath(); }
    SimulatedInstrument &line() { return mLine; }
    const SimulatedInstrument &line() const { return mLine; }

    // Set before the program talks to the meter.
    void setTypeCode(qint32 type);
    void setSerial(qint32 serial);
    int addLog(const BinaryLogContent &content);   // answers its index
    void addImage(const BinaryLogImage &image);
    // The count the meter reports, when it is to differ from the logs it holds.
    // Entries beyond those it holds are answered with a copy of the last one.
    void setReportedLogCount(qint32 count);

    // Changes a reply before it goes out (empty: silence). Runs on the meter's
    // thread: it must not touch the harness.
    using Tamper = std::function<QByteArray(const BinaryRequest &request, const QByteArray &reply)>;
    void setTamper(Tamper tamper);

    // The line's faults for one request (a reply late to one memory read);
    // nullopt keeps the line's own. Runs on the meter's thread, like the tamper.
    using FaultsFor = std::function<std::optional<SimulatedInstrument::Faults>(const BinaryRequest &request)>;
    void setFaultsFor(FaultsFor faultsFor);

    // The bytes of every request received, in order.
    QList<QByteArray> requestFrames() const;
    // The parsed requests of one command.
    QList<BinaryRequest> requestsOf(int command) const;
    // Whether the first request like `which` has waited at least ms for its
    // reply (false before one came).
    bool waitedFor(const std::function<bool(const BinaryRequest &)> &which, double ms) const;

private:
    struct State;
    QByteArray respond(const QByteArray &request, const LineSettings &line) const;

    BinaryProfile mProfile;
    std::shared_ptr<State> mState;
    SimulatedInstrument mLine;
};
