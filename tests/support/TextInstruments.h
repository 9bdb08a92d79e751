#pragma once
// Simulated instruments that speak framed text, for SimulatedInstrument:
//
// - MarletLogger: the machine-noise logger. Answers identification probe 2, the
//   list of logs (ended by the byte FE, with junk after it) and each log's
//   machine-log text.
// - GradwellMeter: the hand-held meters at 2400 baud. Answers probe "00", the
//   serial number, the log list, each log's cumulative data (noise-at-work and
//   environmental layouts) and intervals, and the octave logs.
// - OldNimbetMeter: the older hand-held meters. Answers probe "00", the serial
//   number, the list, cumulative data, interval doses and (the sound level meter
//   only) interval Leqs; the clock command is heard and not answered.
//
// Every meter reply is framed exactly as the program strips it: STX and four
// length digits in front, and one, two or three characters behind, depending on
// the command. The encoders below build the meters' hexadecimal fields, so tests
// state values in dB, percent, hours and days.
//
// Configure a simulator, then install() it on a SimulatedInstrument; the
// instrument answers from a copy of the configuration made at that moment.

#include "SimulatedInstrument.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

namespace textsim {

// ---------------------------------------------------------------------------
// Field encoders

// Four hexadecimal digits of a level or dose with tenths: (high × scale + low) / 10.
// firstHigh: the first two characters are the high part.
QByteArray ValueField(double value, int scale, bool firstHigh);
// An unsigned number as upper-case hexadecimal digits with leading zeros.
QByteArray HexDigits(quint32 value, int digits);
// Hours, minutes (and seconds) as two hexadecimal digits each.
QByteArray HexTime(int hours, int minutes, int seconds);
QByteArray HexTime4(int hours, int minutes);
// Day, month and two-digit year as two hexadecimal digits each.
QByteArray HexDate(int day, int month, int year2);

// A framed meter reply: STX, four hex digits of the payload's length, the
// payload, `blanks` blanks, and the last `suffix` characters of "00" ETX.
QByteArray MeterReply(const QByteArray &payload, int suffix, int blanks = 0);

// The command text of a framed request (STX, length, command, "00", ETX); empty
// when the request is not a frame.
QByteArray CommandOfFrame(const QByteArray &request);

inline const QString SlowLine = QStringLiteral("2400,n,8,2");
inline const QString FastLine = QStringLiteral("19200,n,8,2");

// ---------------------------------------------------------------------------
// Machine-log text

// A broadband log of the logger as machine-log text (lines ended by comma CR LF).
// Interval i (from 0) has Leq 60 + i/10 dB, so the intervals can be told apart.
struct MachineLogText {
    QByteArray insName = "MARLET ML1";
    QByteArray serial = "M-0042";
    int intervals = 3;
    int intervalSeconds = 60;
    bool stoplog = true;
    // Seconds after the last interval's end at which the run was stopped (a
    // run stopped within an interval, or a header whose end is later still).
    int stopLate = 0;
    // The run's start and its first interval's time stamp, in seconds from the
    // midnight that begins 01/03/2024 (a day on: the next day's).
    int startSeconds = 8 * 3600;
    int firstStamp = 8 * 3600;
    double leqCum = 71.5;

    QByteArray text() const;
    static double IntervalLeq(int i) { return 60.0 + (i % 300) / 10.0; }
};

class MarletLogger {
public:
    struct Log {
        QByteArray name;   // as the list gives it (bytes)
        QByteArray text;   // the reply to its command
    };

    QByteArray name = "MARLET ML1";
    QByteArray serial = "M-0042";
    QList<Log> logs;
    char listLead = '#';
    QByteArray listJunk = "\x01junk\rNOT-A-LOG\r";
    // Replaces the whole list reply when set.
    std::optional<QByteArray> listReply;

    static QByteArray ListCommand();                       // 02 04
    static QByteArray LogCommand(const QByteArray &name);  // 02 06, 03 and each byte, FF
    static QByteArray IdentityProbe();                     // 02 05

    // The reply to a request; empty for silence.
    QByteArray respond(const QByteArray &request, const LineSettings &line) const;
    // Responder and a splitter that knows the logger's unframed commands.
    void install(SimulatedInstrument &sim) const;
    static qsizetype Splitter(const QByteArray &pending);
};

// ---------------------------------------------------------------------------
// Gradwell meters

class GradwellMeter {
public:
    struct AtWorkInterval {
        int hour = 8, minute = 0;
        double dose = 0.5, leq = 80.0, lmax = 90.0;
        int lmaxH = 8, lmaxM = 0, lmaxS = 30;
        double peak = 110.0;
        int peakH = 8, peakM = 0, peakS = 40;
    };
    struct EnvironmentInterval {
        int hour = 8, minute = 0;
        double leq = 55.0, lmax = 65.0;
        int lmaxH = 8, lmaxM = 0, lmaxS = 10;
        double lmin = 40.0;
        int lminH = 8, lminM = 0, lminS = 20;
        double l10 = 58.0, l90 = 45.0;
    };
    struct Log {
        int index = 0;                 // on the meter; the program's Number is index + 1
        QByteArray location = "01";    // "01" noise at work, "02" environmental
        int listHour = 9, listMinute = 15;
        int listDay = 3, listMonth = 4, listYear = 24;
        // Cumulative data, common part.
        std::optional<quint32> countField;   // the count sent; the intervals' number when unset
        int startH = 8, startM = 0, startS = 0;
        int startDay = 2, startMonth = 4, startYear = 24;
        int endH = 9, endM = 0, endS = 0;
        int endDay = 2, endMonth = 4, endYear = 24;
        QByteArray freqCode = "00", timeCode = "01";
        char criterionCode = '1', exchangeCode = '0';
        // Noise-at-work block.
        double leq = 85.5, dose = 45.2, sel = 120.3, lmax = 101.7;
        int lmaxH = 8, lmaxM = 30, lmaxS = 5;
        int lmaxDay = 2, lmaxMonth = 4, lmaxYear = 24;
        double peak = 130.2;
        int peakH = 8, peakM = 40, peakS = 6;
        int peakDay = 2, peakMonth = 4, peakYear = 24;
        // Environmental block (leq, lmax and its time, sel shared with the above).
        double lmin = 35.5;
        int lminH = 8, lminM = 50, lminS = 7;
        int lminDay = 2, lminMonth = 4, lminYear = 24;
        double l10 = 60.1, l90 = 40.9;
        QList<AtWorkInterval> atWork;
        QList<EnvironmentInterval> environment;
    };
    struct OctaveLog {
        std::array<double, 10> leq = {50.1, 51.2, 52.3, 53.4, 54.5, 55.6, 56.7, 57.8, 58.9, 60.0};
        int startH = 10, startM = 11, startS = 12;
        int startDay = 5, startMonth = 6, startYear = 24;
        QByteArray typeCode = "01", freqCode = "02", timeCode = "00";
    };

    QByteArray model = "TK121";
    QByteArray serial = "GW-98765";
    QList<Log> logs;
    QList<OctaveLog> octaves;
    // Replies that replace the meter's own, by command text ("0200010000").
    QMap<QByteArray, QByteArray> replyFor;

    QByteArray listPayload() const;
    static QByteArray CumulativePayload(const Log &log);
    static QByteArray IntervalPayload(const Log &log);
    QByteArray octavePayload() const;
    static QByteArray OctaveEntry(const OctaveLog &octave);

    QByteArray respond(const QByteArray &request, const LineSettings &line) const;
    void install(SimulatedInstrument &sim) const;
};

// ---------------------------------------------------------------------------
// Old Nimbet meters

class OldNimbetMeter {
public:
    struct Log {
        qint16 number = 1;                 // sent back unchanged as the log index
        QList<double> doses;               // interval doses, percent
        QList<double> leqs;                // interval Leqs (sound level meter)
        std::optional<quint32> countField; // the count sent; the doses' number when unset
        double doseET = 55.5, lepdET = 87.4, doseMT = 33.3, lepdMT = 85.2;
        QByteArray overload = "00";
        int intervalMinutes = 1;
        double doseHour = 6.9, leq = 86.6;
        QByteArray pa2h = "12.50";         // five characters, "." as the point
        char criterion = 'Z';              // its code is the criterion level
        int startH = 23, startM = 58, startS = 0;
        int startDay = 31, startMonth = 12, startYear = 23;
    };

    QByteArray model = "TK154";
    QByteArray serial = "NB-2468";
    QList<Log> logs;
    QMap<QByteArray, QByteArray> replyFor;

    QByteArray listPayload() const;
    static QByteArray CumulativePayload(const Log &log);

    QByteArray respond(const QByteArray &request, const LineSettings &line) const;
    void install(SimulatedInstrument &sim) const;
};

} // namespace textsim
