/*
 * Builds what the simulated text instruments send and hear. The encoders turn values into the
 * meters' hexadecimal fields, MeterReply frames a payload, and CommandOfFrame takes the command
 * back out of a framed request. Each simulator's respond first checks the line settings, then
 * matches the request and returns a reply, or an empty array for silence. install copies the
 * configuration into a responder lambda and sets the splitter: the logger's own splitter for its
 * unframed commands, nullptr for the meters.
 */
#include "TextInstruments.h"

#include "FuzzSeeds.h"

#include <QDate>

#include <cmath>

namespace textsim {

namespace {

QByteArray Two(int value)
{
    // Only the low byte is kept, so out-of-range values wrap: -1 gives "FF" and 256 gives "00".
    return HexDigits(quint32(value) & 0xFF, 2);
}

QByteArray Line(const QByteArray &value)
{
    return value + ",\r\n";
}

QByteArray Num(double value)
{
    // One decimal in fixed notation, e.g. 60.1 gives "60.1" and 0.0 gives "0.0";
    // QByteArray::number does not follow the locale.
    return QByteArray::number(value, 'f', 1);
}

QByteArray ClockText(int seconds)
{
    // Wraps the time to one day, so a stamp past midnight reads as the next day's clock: 90000
    // gives "01:00:00".
    seconds %= 24 * 3600;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

} // namespace

// ---------------------------------------------------------------------------
// Encoders

QByteArray ValueField(double value, int scale, bool firstHigh)
{
    // Works in rounded tenths. With scale 100, 85.5 gives 855, high 8 and low 55, so "0837". With
    // scale 256, 101.7 gives 1017, high 3 and low 249, so "03F9".
    const int tenths = int(std::lround(value * 10.0));
    const int high = tenths / scale;
    const int low = tenths % scale;
    // firstHigh false puts the low part first, as the meters' SEL fields use.
    return firstHigh ? Two(high) + Two(low) : Two(low) + Two(high);
}

QByteArray HexDigits(quint32 value, int digits)
{
    // Pads to the width, and right() keeps only the lowest digits of a wider number: 0x12345 with
    // 4 digits gives "2345".
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0').right(digits);
}

QByteArray HexTime(int hours, int minutes, int seconds)
{
    return Two(hours) + Two(minutes) + Two(seconds);
}

QByteArray HexTime4(int hours, int minutes)
{
    return Two(hours) + Two(minutes);
}

QByteArray HexDate(int day, int month, int year2)
{
    return Two(day) + Two(month) + Two(year2);
}

QByteArray MeterReply(const QByteArray &payload, int suffix, int blanks)
{
    // The length counts only the payload, not the blanks. suffix 3 gives "00" ETX, 2 gives "0" ETX
    // and 1 gives ETX alone. Payload "ABC" with suffix 1 gives STX "0003" "ABC" ETX.
    const QByteArray reply = "\x02" + HexDigits(quint32(payload.size()), 4) + payload + QByteArray(blanks, ' ')
        + QByteArray("00\x03").right(suffix);
    // Selectors 4 to 7 of the replies' fuzz target: a text reply, read in every frame.
    KeepFuzzSeed("instrument_replies", char(4) + reply);
    return reply;
}

QByteArray CommandOfFrame(const QByteArray &request)
{
    // Eight bytes is the smallest frame: STX, four length digits, "00" and ETX around an empty
    // command.
    if (request.size() < 8 || request.at(0) != '\x02' || !request.endsWith("00\x03"))
        return QByteArray();
    bool ok = false;
    const qsizetype length = request.mid(1, 4).toLongLong(&ok, 16);
    // The size must match exactly. STX "0002" "00" "00" ETX has length 2 and size 10, so the
    // command is "00". A zero-length command comes back empty, the same as a non-frame.
    if (!ok || request.size() != length + 8)
        return QByteArray();
    return request.mid(5, length);
}

// ---------------------------------------------------------------------------
// Machine-log text

QByteArray MachineLogText::text() const
{
    QByteArray t;
    for (const QByteArray &v : {insName, serial, QByteArray("01/01/2023"), QByteArray("15/02/2024"),
                                QByteArray("09:30:00"), QByteArray("85"), QByteArray("3"), QByteArray("SLM"),
                                QByteArray("Fast"), QByteArray("A"), QByteArray("OFF")})
        t += Line(v);
    // The interval as tens, units and a unit (0 seconds, 1 minutes).
    const bool minutes = intervalSeconds % 60 == 0 && intervalSeconds >= 60;
    // Whole minutes of at least 60 seconds are given in minutes. 120 s gives lines "0", "2" and
    // "1". 90 s stays in seconds, giving "9", "0" and "0".
    const int n = minutes ? intervalSeconds / 60 : intervalSeconds;
    t += Line(QByteArray::number(n / 10)) + Line(QByteArray::number(n % 10)) + Line(minutes ? "1" : "0");
    // The date of a time in seconds from the first day's midnight.
    const auto dateOf = [](int seconds) {
        // Adds whole days to 01/03/2024, so 90000 seconds falls on 02/03/2024.
        return QDate(2024, 3, 1).addDays(seconds / (24 * 3600)).toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
    };
    t += Line("OFF") + Line(dateOf(startSeconds)) + Line(ClockText(startSeconds));
    for (int i = 0; i < intervals; ++i) {
        const double leq = IntervalLeq(i);
        // With the defaults, the stamps are 08:00:00, 08:01:00 and 08:02:00, with Leq 60.0, 60.1
        // and 60.2.
        t += Line(ClockText(firstStamp + i * intervalSeconds));
        for (double v : {leq, leq - 10, leq + 10, leq + 30, 0.5, 0.0, 80.0, 0.0, 100.0, 88.0, 89.0})
            t += Line(Num(v));
    }
    if (stoplog) {
        // With the defaults, end is 28800 + 3 × 60 + 0 = 28980, which reads as 08:03:00.
        const int end = firstStamp + intervals * intervalSeconds + stopLate;
        t += Line("stoplog") + Line("0") + Line(dateOf(end)) + Line(ClockText(end));
        for (double v : {leqCum, leqCum - 20, leqCum + 20, leqCum + 40, 12.0, 12.0, 80.0, 80.0, 100.0, 88.0, 89.0})
            t += Line(Num(v));
    }
    return t;
}

// ---------------------------------------------------------------------------
// Logger

QByteArray MarletLogger::ListCommand()
{
    return QByteArray("\x02\x04", 2);
}

QByteArray MarletLogger::IdentityProbe()
{
    return QByteArray("\x02\x05", 2);
}

QByteArray MarletLogger::LogCommand(const QByteArray &name)
{
    QByteArray command("\x02\x06", 2);
    // Each name byte is preceded by 03, so "AB" becomes 02 06 03 'A' 03 'B' FF.
    for (char c : name) {
        command += '\x03';
        command += c;
    }
    command += char(0xFF);
    return command;
}

qsizetype MarletLogger::Splitter(const QByteArray &pending)
{
    // Anything shorter than two bytes or not led by 02 is left to the default splitter.
    if (pending.size() < 2 || pending.at(0) != '\x02')
        return SimulatedInstrument::defaultSplitter(pending);
    switch (pending.at(1)) {
    case '\x04':
    case '\x05':
        return 2;
    case '\x01':   // the binary meters' probe: 02 01 00 03
        // Returns 0 until all four bytes of the probe have arrived.
        return pending.size() >= 4 ? 4 : 0;
    case '\x06': {
        const qsizetype end = pending.indexOf(char(0xFF), 2);
        // A log command runs up to and including the first FF after its two-byte head, and 0 is
        // returned until that FF arrives.
        return end >= 0 ? end + 1 : 0;
    }
    default:
        return SimulatedInstrument::defaultSplitter(pending);
    }
}

QByteArray MarletLogger::respond(const QByteArray &request, const LineSettings &line) const
{
    // At any line setting but FastLine, the logger stays silent.
    if (line.text() != FastLine)
        return QByteArray();
    if (request == IdentityProbe())
        return "\x06" + name + '\r' + serial + '\r';
    if (request == ListCommand()) {
        if (listReply)
            return *listReply;
        // Two logs "A" and "B" with the defaults give "#A" CR "B" CR, then FE and the junk.
        QByteArray reply(1, listLead);
        for (const Log &log : logs)
            reply += log.name + '\r';
        return reply + char(0xFE) + listJunk;
    }
    if (request.startsWith(QByteArray("\x02\x06", 2)) && request.endsWith(char(0xFF))) {
        // Pairs of 03 and one character of the name; anything else is not understood.
        QByteArray asked;
        // Reads 03-and-byte pairs from index 2, stopping before the final FF. For 02 06 03 'A' FF
        // this gives "A".
        for (qsizetype i = 2; i + 1 < request.size(); i += 2) {
            if (request.at(i) != '\x03')
                return QByteArray();
            asked += request.at(i + 1);
        }
        // Rejects a request whose bytes between the head and FF do not pair up. 02 06 03 FF would
        // otherwise take FF as a name byte.
        if ((request.size() - 3) % 2 != 0)
            return QByteArray();
        // The first log with the asked name answers. An unknown name falls through to silence.
        for (const Log &log : logs)
            if (log.name == asked)
                return log.text;
    }
    return QByteArray();
}

void MarletLogger::install(SimulatedInstrument &sim) const
{
    // The lambda holds this copy, so changes made after install do not reach the instrument.
    const MarletLogger copy = *this;
    sim.setSplitter(&MarletLogger::Splitter);
    sim.setResponder([copy](const QByteArray &request, const LineSettings &line) { return copy.respond(request, line); });
}

// ---------------------------------------------------------------------------
// Gradwell meters

QByteArray GradwellMeter::listPayload() const
{
    QByteArray p;
    // Each entry has the index as two hex digits, the location, the list time, "0000" and the list
    // date.
    for (const Log &log : logs)
        p += Two(log.index) + log.location + Two(log.listHour) + Two(log.listMinute) + "0000" + Two(log.listDay)
            + Two(log.listMonth) + Two(log.listYear);
    return p;
}

QByteArray GradwellMeter::CumulativePayload(const Log &l)
{
    const bool environment = l.location == "02";
    // A set countField is sent as it is, which lets a count disagree with the intervals actually
    // sent.
    const quint32 count = l.countField.value_or(quint32(environment ? l.environment.size() : l.atWork.size()));
    QByteArray p = "000000" + HexDigits(count, 4) + HexTime(l.startH, l.startM, l.startS)
        + HexDate(l.startDay, l.startMonth, l.startYear) + HexTime(l.endH, l.endM, l.endS)
        + HexDate(l.endDay, l.endMonth, l.endYear) + l.freqCode + l.timeCode + l.criterionCode + l.exchangeCode;
    // Location "02" selects the environmental layout, and any other location selects the
    // noise-at-work layout.
    if (environment) {
        p += ValueField(l.leq, 100, true) + ValueField(l.lmax, 256, true) + HexTime(l.lmaxH, l.lmaxM, l.lmaxS)
            + HexDate(l.lmaxDay, l.lmaxMonth, l.lmaxYear) + ValueField(l.lmin, 256, true)
            + HexTime(l.lminH, l.lminM, l.lminS) + HexDate(l.lminDay, l.lminMonth, l.lminYear)
            + ValueField(l.l10, 256, true) + "0000" + ValueField(l.l90, 256, true) + QByteArray(10, '0')
            + ValueField(l.sel, 100, false);
    } else {
        p += ValueField(l.leq, 100, true) + ValueField(l.dose, 100, true) + ValueField(l.sel, 100, false)
            + ValueField(l.lmax, 256, true) + HexTime(l.lmaxH, l.lmaxM, l.lmaxS)
            + HexDate(l.lmaxDay, l.lmaxMonth, l.lmaxYear) + ValueField(l.peak, 256, true)
            + HexTime(l.peakH, l.peakM, l.peakS) + HexDate(l.peakDay, l.peakMonth, l.peakYear);
    }
    return p;
}

QByteArray GradwellMeter::IntervalPayload(const Log &l)
{
    QByteArray p;
    if (l.location == "02") {
        // Only the list matching the location is sent, so atWork entries of an environmental log
        // are ignored, and the other way round.
        for (const EnvironmentInterval &i : l.environment)
            p += HexTime4(i.hour, i.minute) + ValueField(i.leq, 100, true) + ValueField(i.lmax, 256, true)
                + HexTime(i.lmaxH, i.lmaxM, i.lmaxS) + ValueField(i.lmin, 256, true)
                + HexTime(i.lminH, i.lminM, i.lminS) + ValueField(i.l10, 256, true) + "0000"
                + ValueField(i.l90, 256, true) + "00";
    } else {
        for (const AtWorkInterval &i : l.atWork)
            p += HexTime4(i.hour, i.minute) + ValueField(i.dose, 256, true) + ValueField(i.leq, 100, true)
                + ValueField(i.lmax, 256, true) + HexTime(i.lmaxH, i.lmaxM, i.lmaxS) + ValueField(i.peak, 256, true)
                + HexTime(i.peakH, i.peakM, i.peakS) + "00";
    }
    return p;
}

QByteArray GradwellMeter::OctaveEntry(const OctaveLog &o)
{
    QByteArray p;
    // Ten levels at scale 256, then the start time and date, the three codes and 24 zeros.
    for (double v : o.leq)
        p += ValueField(v, 256, true);
    return p + HexTime(o.startH, o.startM, o.startS) + HexDate(o.startDay, o.startMonth, o.startYear) + o.typeCode
        + o.freqCode + o.timeCode + QByteArray(24, '0');
}

QByteArray GradwellMeter::octavePayload() const
{
    QByteArray p;
    for (const OctaveLog &o : octaves)
        p += OctaveEntry(o);
    return p;
}

QByteArray GradwellMeter::respond(const QByteArray &request, const LineSettings &line) const
{
    // At another speed the meter hears nothing.
    if (line.text() != SlowLine)
        return QByteArray();
    const QByteArray command = CommandOfFrame(request);
    // Non-frames and empty commands get silence.
    if (command.isEmpty())
        return QByteArray();
    // Overrides are checked before any built-in command, so even the probe can be replaced.
    if (replyFor.contains(command))
        return replyFor.value(command);
    if (command == "00")
        return MeterReply("0001" + model, 3, 2);
    if (command == "03")
        return MeterReply(serial, 2);
    if (command == "01")
        return MeterReply(listPayload(), 3);
    // The octave count is bare upper-case hex with no padding, e.g. 12 logs give "C".
    if (command == "05")
        return MeterReply(QByteArray::number(octaves.size(), 16).toUpper(), 2, 3);
    if (command == "06")
        return MeterReply(octavePayload(), 2, 2);
    // "02", four hex digits of the index, then "00" for cumulative data or "01" for intervals:
    // "02000A01" asks for log 10's intervals.
    if (command.size() == 8 && command.startsWith("02")) {
        bool ok = false;
        const int index = command.mid(2, 4).toInt(&ok, 16);
        for (const Log &log : logs) {
            // When the index is not hex, no log matches and the meter stays silent.
            if (!ok || log.index != index)
                continue;
            if (command.endsWith("00"))
                return MeterReply(CumulativePayload(log), 1);
            if (command.endsWith("01"))
                return MeterReply(IntervalPayload(log), 1);
        }
    }
    return QByteArray();
}

void GradwellMeter::install(SimulatedInstrument &sim) const
{
    const GradwellMeter copy = *this;
    sim.setSplitter(nullptr);
    sim.setResponder([copy](const QByteArray &request, const LineSettings &line) { return copy.respond(request, line); });
}

// ---------------------------------------------------------------------------
// Old Nimbet meters

QByteArray OldNimbetMeter::listPayload() const
{
    QByteArray p;
    for (const Log &log : logs)
        p += HexDigits(quint16(log.number), 4) + QByteArray(9, '0');
    return p;
}

QByteArray OldNimbetMeter::CumulativePayload(const Log &l)
{
    const quint32 count = l.countField.value_or(quint32(l.doses.size()));
    return HexDigits(count, 4) + ValueField(l.doseET, 256, true) + ValueField(l.lepdET, 256, true)
        + ValueField(l.doseMT, 256, true) + ValueField(l.lepdMT, 256, true) + QByteArray(6, '0') + l.overload
        + HexDigits(quint32(l.intervalMinutes), 2) + ValueField(l.doseHour, 256, true) + QByteArray(12, '0')
        + ValueField(l.leq, 256, true) + l.pa2h + l.criterion + HexTime(l.startH, l.startM, l.startS)
        + HexDate(l.startDay, l.startMonth, l.startYear);
}

QByteArray OldNimbetMeter::respond(const QByteArray &request, const LineSettings &line) const
{
    if (line.text() != SlowLine)
        return QByteArray();
    const QByteArray command = CommandOfFrame(request);
    if (command.isEmpty())
        return QByteArray();
    if (replyFor.contains(command))
        return replyFor.value(command);
    if (command == "00")
        return MeterReply("0002" + model, 3, 1);
    if (command == "03")
        return MeterReply(serial, 2);
    if (command == "01")
        return MeterReply(listPayload(), 3);
    // "04" and the time set the clock; the meter does not answer.
    if (command.size() == 8 && command.startsWith("02")) {
        for (const Log &log : logs) {
            // Compares the text with HexDigits' upper-case form, so a request for "000a" matches
            // no log.
            if (command.mid(2, 4) != HexDigits(quint16(log.number), 4))
                continue;
            if (command.endsWith("00"))
                return MeterReply(CumulativePayload(log), 1);
            if (command.endsWith("01")) {
                QByteArray p;
                // Each interval dose is one scale-256 field.
                for (double d : log.doses)
                    p += ValueField(d, 256, true);
                return MeterReply(p, 1);
            }
            // Only the sound level meter measures interval levels.
            if (command.endsWith("03") && model.startsWith("TK111")) {
                QByteArray p;
                for (double v : log.leqs)
                    p += ValueField(v, 256, true);
                return MeterReply(p, 1);
            }
        }
    }
    return QByteArray();
}

void OldNimbetMeter::install(SimulatedInstrument &sim) const
{
    const OldNimbetMeter copy = *this;
    sim.setSplitter(nullptr);
    sim.setResponder([copy](const QByteArray &request, const LineSettings &line) { return copy.respond(request, line); });
}

} // namespace textsim
