/*
 * Turns the binary records that Tavera and Brevan instruments send for one log into clsLog fields.
 * Each family has a table of byte offsets for its list entry, for the repeated interval records
 * and for the cumulative record that closes the memory block, read through BinaryRecord.
 * ApplyBinaryLogEntry fills the log's settings from the entry first. ApplyBinaryLogMemory then
 * reads the intervals and the totals, relying on the start date, time, interval, channel B state
 * and third Ln that the entry set. An unreadable level or date throws AppError naming its position
 * or caption, and whatever was set before it stays in the log.
 */
#include "BinaryLogRecords.h"

#include "AppError.h"
#include "BinaryProtocol.h"
#include "InputField.h"
#include "MarkedText.h"
#include "basNumbers.h"
#include "basStrings.h"
#include "clsLog.h"
#include "clsLogInterval.h"

#include <limits>

namespace {

constexpr int None = -1;   // the layout has no such field

// These are byte offsets in the list entry. The codes, interval, threshold, channelB and ln3 are
// read as Longs; the start, calibration and factory slots are read as date-time text.
struct EntryFields {
    int location, range, interval, start, calib, factory, region;
    int criterion, exchange, threshold;
    int timeWeightA, timeWeightB;   // bytes (timeWeightB None: channel B follows channel A)
    bool timeWeightALong;           // channel A's code is a whole Long
    int freqWeightB;                // Long (None: channel B follows channel A)
    // Any nonzero channelB Long turns channel B on. ln3 is the third Ln percentile, and 0 means
    // the log has none.
    int channelB, ln3;
};

// These are offsets inside one interval record; a None field is never read.
struct IntervalFields {
    int leqA, leqB, lmaxA, lmaxB, lminA, lminB, sel, lepd, ln1, ln2, ln3, peakB, overA, overB;
};

// These are offsets inside the cumulative record that ends the memory block.
struct CumulativeFields {
    int end, measured, exposure, dose, doseHour, pa2h, lavg;
    int leqA, leqB, lmaxA, lmaxB, lminA, lminB, sel, lepd, ln1, ln2, ln3, peakB;
    int overFrom, overCount;   // the overload bytes: any of them set marks the log
    bool twa;                  // TWA computed from the dose read
};

struct Family {
    BinaryLayout layout;
    EntryFields entry;
    IntervalFields interval;
    CumulativeFields cumulative;
    // tavera selects the Tavera code tables, makes a threshold of -1 mean Off, and makes the
    // exposure time always be kept.
    bool tavera;
};

// clang-format off
const Family kTavera{
    {84, 80, 104, 160},
    {20, 24, 28, 32, 38, 44, 52, 56, 60, 64, 68, 69, false, 72, 76, 80},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 97},
    {0, 8, 12, 16, 24, 32, 40, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128, 136, 144, 152, 2, true},
    true,
};
// Each table lists its layout, then its offsets in the order of the struct fields. Here None drops
// the region code, the minimum levels and the cumulative average level.
const Family kTaveraEarly{
    {80, 76, 88, 128},
    {20, 24, 28, 32, 38, 44, None, 52, 56, 60, 64, 65, false, 68, 72, 76},
    {0, 8, 16, 24, None, None, 32, 40, 48, 56, 64, 72, 80, 81},
    {0, 8, 12, 16, 24, 32, None, 40, 48, 56, 64, None, None, 72, 80, 88, 96, 104, 112, 120, 2, false},
    true,
};
// Brevan also lacks the measured time and Pa2h, so MeasurementTimeFromInstrument and Pa2hCumA are
// left as they were.
const Family kBrevan{
    {76, 72, 88, 128},
    {16, 20, 24, 28, 34, 40, None, 48, 52, 56, 60, 61, false, 64, 68, 72},
    {0, 8, 16, 24, None, None, 32, 40, 48, 56, 64, 72, 80, 81},
    {0, None, 12, 16, 24, 32, None, 40, 48, 56, 64, None, None, 72, 80, 88, 96, 104, 112, 120, 2, false},
    false,
};
// Because timeWeightB and freqWeightB are None, channel B copies channel A's weightings, and
// channel A's time weighting is read as a whole Long.
const Family kBrevanEarly{
    {76, 72, 112, 128},
    {16, 20, 24, 28, 34, 40, None, 48, 52, 56, 60, None, true, None, 68, 72},
    {0, 8, 16, 24, None, None, 32, 40, 48, 56, 64, 96, 104, 105},
    {0, None, 12, 88, 104, None, None, 16, 24, 32, 40, None, None, 48, 56, 64, 72, 80, 112, 120, 8, false},
    false,
};
// clang-format on

const Family &FamilyOf(BinaryFamily family)
{
    switch (family) {
    case BinaryFamily::Tavera: return kTavera;
    case BinaryFamily::TaveraEarly: return kTaveraEarly;
    case BinaryFamily::Brevan: return kBrevan;
    case BinaryFamily::BrevanEarly: return kBrevanEarly;
    }
    // This is reached only for a value outside the four families, which then fall back to the
    // Tavera tables.
    return kTavera;
}

// The log model keeps these numbers in 16 bits.
qint16 Checked16(qint32 value)
{
    return RoundToInt16(value);
}

// A date and time as the instrument keeps them ("hh:mm:ss dd/mm/yyyy"), for the
// field of the caption given. The time must be a time of day: one that is none
// would be left out of a save and come back as midnight. Error 13, naming the
// field and what was sent, refuses the log when it is taken in. The date is
// read as the meters' dates are: a slot never filled (zeros) or a day no
// calendar has (31/02/2024) is no date, and the log is taken without it.
void SetDateTime(const QString &text, clsDate &date, clsTime *time, qint32 captionId)
{
    const auto refuse = [&text, captionId] {
        throw AppError(ErrTypeMismatch, FillMarks(LoadResStringEx(19073), text, LoadResStringEx(captionId)));
    };
    // Each field is two digits: a byte of 100 or more makes the text longer.
    if (text.size() != 19)
        refuse();
    // Both parts are parsed into locals and copied out only once both succeed, so a refused text
    // leaves the log's date and time unchanged.
    clsTime sent;
    clsDate day;
    try {
        if (time)
            TimeField(text.left(8), sent, TimeKind::TimeOfDay);
        DateField(text.right(10), day);
    } catch (const AppError &) {
        refuse();
    }
    date = day;
    if (time)
        time->Copy(sent);
}

// Codes the other codes leave the field as a new log has it.
QString TimeWeightText(qint32 code)
{
    // Any other code gives empty text, which the callers treat as "leave the weighting unchanged".
    switch (code) {
    case 0: return QStringLiteral("Fast");
    case 1: return QStringLiteral("Slow");
    case 2: return QStringLiteral("Impulse");
    default: return QString();
    }
}

QString FreqWeightText(qint32 code)
{
    // Unlike the time weighting, an unknown code here still yields A.
    switch (code) {
    case 0: return QStringLiteral("C");
    case 1: return QStringLiteral("Z");
    default: return QStringLiteral("A");
    }
}

void ApplyTaveraCodes(clsLog &log, const Family &f, const BinaryRecord &e)
{
    // An unknown range, region or location code keeps the log's current value.
    switch (e.longAt(f.entry.range)) {
    case 0: log.Range = QStringLiteral("Low"); break;
    case 1: log.Range = QStringLiteral("Medium"); break;
    case 2: log.Range = QStringLiteral("High"); break;
    default: break;
    }
    if (f.entry.region != None) {
        switch (e.longAt(f.entry.region)) {
        case 0: log.Region = QStringLiteral("EU"); break;
        case 1: log.Region = QStringLiteral("OSHA"); break;
        case 2: log.Region = QStringLiteral("CUSTOM"); break;
        default: break;
        }
    }
    switch (e.longAt(f.entry.location)) {
    case 0: log.setLocationType(QStringLiteral("Noise At Work")); break;
    case 1:
        log.setLocationType(QStringLiteral("Environmental"));
        // This clears the threshold that ApplyBinaryLogEntry set just before, so an environmental
        // log ends with none.
        log.Threshold.clear();
        break;
    case 2: log.setLocationType(QStringLiteral("All Parameters")); break;
    case 3: log.setLocationType(QString()); break;
    default: break;
    }
}

void ApplyBrevanCodes(clsLog &log, const Family &f, const BinaryRecord &e)
{
    const qint32 range = e.longAt(f.entry.range);
    // The 116X test comes before the dose-meter test, both for the range here and for the location
    // below.
    if (log.IsBrevanMeter116X()) {
        switch (range) {
        case 0: log.Range = QStringLiteral("20-90"); break;
        case 1: log.Range = QStringLiteral("40-110"); break;
        case 2: log.Range = QStringLiteral("60-130"); break;
        default: break;
        }
    } else if (log.IsBrevanDoseMeter()) {
        log.Range = QStringLiteral("70-140");   // the dose meter has one range
    } else {
        switch (range) {
        case 0:
            log.Range = log.InsName.left(5) == QLatin1String("TK216") ? QStringLiteral("35-100") : QStringLiteral("30-100");
            break;
        case 1: log.Range = QStringLiteral("50-120"); break;
        case 2: log.Range = QStringLiteral("70-140"); break;
        default: break;
        }
    }

    // The dose meter always measures at work, the 116X always the environment.
    if (log.IsBrevanDoseMeter()) {
        log.setLocationType(clsLog::NoiseAtWorkLocation());
    } else if (log.IsBrevanMeter116X()) {
        log.setLocationType(clsLog::EnvironmentLocation());
    } else {
        switch (e.longAt(f.entry.location)) {
        case 0: log.setLocationType(clsLog::NoiseAtWorkLocation()); break;
        case 1:
            log.setLocationType(clsLog::EnvironmentLocation());
            log.Threshold.clear();
            break;
        case 2: log.setLocationType(QStringLiteral("All")); break;
        case 3: log.setLocationType(QString()); break;
        default: break;
        }
    }
}

void SetLevel(clsValue &value, const BinaryRecord &r, int offset)
{
    try {
        // If reading or setting throws AppError, the error keeps its number and gains the 1-based
        // byte position. For example, a record starting at 200 with an offset of 16 gives position
        // 217.
        value.setValue(Round2(r.doubleAt(offset)));
    } catch (const AppError &e) {
        // What the value is and where it stood: the log is left out, and the
        // user is told why.
        throw AppError(e.number(), e.description() + QLatin1Char(' ')
                                       + ReplaceIfPresent(LoadResStringEx(19072), QStringLiteral("^"),
                                                          QString::number(r.start() + offset + 1)));
    }
}

bool AnyByteSet(const BinaryRecord &r, int from, int count)
{
    // This checks bytes from..from+count-1; with a count of 0 it answers false.
    for (int i = 0; i < count; ++i)
        if (r.byteAt(from + i) != 0)
            return true;
    return false;
}

void ReadInterval(clsLogInterval &item, const clsLog &log, const IntervalFields &f, const BinaryRecord &r, bool ln3)
{
    SetLevel(item.LeqA(0), r, f.leqA);
    SetLevel(item.LmaxA(0), r, f.lmaxA);
    if (f.lminA != None)
        SetLevel(item.LminA(0), r, f.lminA);
    SetLevel(item.SELA, r, f.sel);
    SetLevel(item.LepdA, r, f.lepd);
    SetLevel(item.LnA(1, 0), r, f.ln1);
    SetLevel(item.LnA(2, 0), r, f.ln2);
    // This is true only when the entry's third Ln is nonzero.
    if (ln3)
        SetLevel(item.LnA(3, 0), r, f.ln3);
    item.OverloadedA = r.byteAt(f.overA) != 0;
    // For a log without channel B, the B fields keep their initial values, even though the same
    // item is filled for every interval.
    if (log.IsChannelBOn) {
        SetLevel(item.LeqB, r, f.leqB);
        SetLevel(item.LmaxB, r, f.lmaxB);
        if (f.lminB != None)
            SetLevel(item.LminB, r, f.lminB);
        SetLevel(item.PeakB, r, f.peakB);
        item.OverloadedB = r.byteAt(f.overB) != 0;
    }
}

void ReadCumulative(clsLog &log, const Family &family, const BinaryRecord &r, qint16 ln3)
{
    const CumulativeFields &f = family.cumulative;
    // This only ever sets the flag, so a clear overload area never unmarks an overloaded log.
    if (AnyByteSet(r, f.overFrom, f.overCount))
        log.IsLoggingOverLoaded = true;
    SetDateTime(r.dateTimeAt(f.end), log.EndDate, &log.EndTime, 4536);
    if (f.measured != None)
        log.MeasurementTimeFromInstrument = r.longAt(f.measured);
    SetLevel(log.LeqCumA(0), r, f.leqA);
    SetLevel(log.LmaxCumA(0), r, f.lmaxA);
    if (f.lminA != None)
        SetLevel(log.LminCumA(0), r, f.lminA);
    if (f.lavg != None)
        SetLevel(log.LAvgCumA(), r, f.lavg);
    SetLevel(log.DoseETCumA(), r, f.dose);
    SetLevel(log.DoseHourA(), r, f.doseHour);
    if (f.pa2h != None)
        SetLevel(log.Pa2hCumA(), r, f.pa2h);
    SetLevel(log.LepdETCumA(), r, f.lepd);
    SetLevel(log.SELCumA(), r, f.sel);
    // This runs after the dose is set, because the TWA is calculated from it.
    if (f.twa)
        log.TWACumA().setValue(log.CalcTWACumA());

    log.IsLnNumbersOn = true;
    // The first two percentiles are fixed at 10 and 90. The third comes from the entry, and 0
    // leaves its level unread.
    log.setLnNumberA(1, 10);
    log.setLnNumberA(2, 90);
    log.setLnNumberA(3, ln3);
    SetLevel(log.LnCumA(1, 0), r, f.ln1);
    SetLevel(log.LnCumA(2, 0), r, f.ln2);
    if (ln3 != 0)
        SetLevel(log.LnCumA(3, 0), r, f.ln3);

    if (log.IsChannelBOn) {
        SetLevel(log.LeqCumB, r, f.leqB);
        SetLevel(log.LmaxCumB, r, f.lmaxB);
        if (f.lminB != None)
            SetLevel(log.LminCumB, r, f.lminB);
        SetLevel(log.PeakCumB, r, f.peakB);
    }

    // This is read for every family, but whether it is used depends on the family and the
    // location.
    qint32 exposure = r.longAt(f.exposure);
    // A Tavera log always states its exposure time; a Brevan log only at work,
    // and only when it measured one.
    bool setExposure = family.tavera;
    if (!family.tavera) {
        const QString location = log.TestLocationType();
        // For a Brevan log, an exposure of 0, or a location code other than IND or All, leaves the
        // log's exposure option unchanged.
        setExposure = exposure != 0 && (location == QLatin1String("IND") || location == QLatin1String("All"));
    }
    if (setExposure)
        log.objLogOptions.ExposureTime = clsLog::getTimeFromSeconds(QStringLiteral("h"), exposure);
}

} // namespace

const BinaryLayout &LayoutOf(BinaryFamily family)
{
    return FamilyOf(family).layout;
}

BinaryFamily BrevanFamilyFor(float firmwareVersion)
{
    // Only firmware above 1.0 uses the later layout: 1.01 gives Brevan, while 1.00 or below gives
    // BrevanEarly.
    return firmwareVersion > 1.0f ? BinaryFamily::Brevan : BinaryFamily::BrevanEarly;
}

qint32 BinaryLogSize(const QByteArray &entry)
{
    // The first Long of the entry is the log's size; the caller takes the memory to read as this
    // size minus the header size.
    return BinaryRecord(entry).longAt(0);
}

QString BinaryLogName(BinaryFamily family, const QByteArray &entry)
{
    // The log is named by its start date-time text as sent, without checking that text.
    return BinaryRecord(entry).dateTimeAt(FamilyOf(family).entry.start);
}

void ApplyBinaryLogEntry(clsLog &log, BinaryFamily family, const QByteArray &entry)
{
    const Family &f = FamilyOf(family);
    const EntryFields &x = f.entry;
    const BinaryRecord e(entry);

    // The fields are checked in turn, so a refused calibration date leaves the start date already
    // set.
    SetDateTime(e.dateTimeAt(x.start), log.StartDate, &log.StartTime, 4535);
    SetDateTime(e.dateTimeAt(x.calib), log.CalibDate, &log.CalibTime, 4538);
    SetDateTime(e.dateTimeAt(x.factory), log.FactoryCalibDate, nullptr, 4540);
    log.Criterion = Checked16(e.longAt(x.criterion));
    log.Exchange = Checked16(e.longAt(x.exchange));
    log.setMode(clsLog::modeBroadband());
    log.IsChannelBOn = e.longAt(x.channelB) != 0;

    const QString timeA = TimeWeightText(x.timeWeightALong ? e.longAt(x.timeWeightA) : e.byteAt(x.timeWeightA));
    if (!timeA.isEmpty())
        log.setTimeWeightA(timeA);
    log.setFreqWeightA(QStringLiteral("A"));
    if (log.IsChannelBOn) {
        // This must follow the setting of channel A, whose weightings it copies.
        if (x.timeWeightB == None) {
            log.setTimeWeightB(log.TimeWeightA());
            log.setFreqWeightB(log.FreqWeightA());
        } else {
            const QString timeB = TimeWeightText(e.byteAt(x.timeWeightB));
            if (!timeB.isEmpty())
                log.setTimeWeightB(timeB);
            log.setFreqWeightB(FreqWeightText(e.longAt(x.freqWeightB)));
        }
    }

    const qint32 threshold = e.longAt(x.threshold);
    // 0 means Off for both families, and -1 also means Off for Tavera, so a Brevan -1 becomes the
    // text "-1".
    const bool off = threshold == 0 || (f.tavera && threshold == -1);
    log.Threshold = off ? QStringLiteral("Off") : QString::number(threshold);

    // This runs after the threshold is set, so that an environmental location can clear it.
    if (f.tavera)
        ApplyTaveraCodes(log, f, e);
    else
        ApplyBrevanCodes(log, f, e);
    // The spacing between sample times that ApplyBinaryLogMemory adds for each interval.
    log.Interval = e.longAt(x.interval);
}

void ApplyBinaryLogMemory(clsLog &log, BinaryFamily family, const QByteArray &entry, const QByteArray &data)
{
    const Family &f = FamilyOf(family);
    const qint16 ln3 = Checked16(BinaryRecord(entry).longAt(f.entry.ln3));

    clsLogInterval item;
    // A single item, set up with the log's shared data, is refilled for each interval and handed
    // to LogIntervals.Add.
    item.Initialize(log.objLogShared);
    qint32 days = 0;
    qint64 position = 0;
    qint64 remaining = data.size();
    // The test is strictly greater, so the last bytes, no more than one cumulative record, are
    // kept for the totals. For example, 350 bytes with 100-byte intervals and a 150-byte total
    // give intervals at 0 and 100 and the totals at 200.
    while (remaining > f.layout.cumulativeSize) {
        if (log.LogIntervals.Count() == 0) {
            item.SampleDate.Copy(log.StartDate, 0);
            item.SampleTime.Copy(log.StartTime);
        } else {
            // Add returns the days carried past midnight. These accumulate, so each sample date is
            // the start date plus every day carried so far.
            days += item.SampleTime.Add(item.SampleTime, log.Interval, true);
            item.SampleDate.Copy(log.StartDate, Checked16(days));
        }
        ReadInterval(item, log, f.interval, BinaryRecord(data, position), ln3 != 0);
        log.LogIntervals.Add(item);
        position += f.layout.intervalSize;
        remaining -= f.layout.intervalSize;
    }
    // The totals are read where the intervals stopped, or from the start of the block when there
    // are no intervals.
    ReadCumulative(log, f, BinaryRecord(data, position), ln3);
}
