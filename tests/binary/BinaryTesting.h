#pragma once
// Shared builders and checks of the binary-protocol tests: logs whose every level
// is distinct (so a field read from the wrong offset shows), and the values a log
// must carry after download, by profile.

#include "BinaryInstrument.h"
#include "QtPrinters.h"
#include "clsLog.h"
#include "clsLogInterval.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

// Bytes in failure messages: printable as they are, others in hex.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"';
    for (qsizetype i = 0; i < std::min<qsizetype>(bytes.size(), 48); ++i) {
        const uchar c = uchar(bytes.at(i));
        if (c >= 0x20 && c < 0x7F)
            *os << char(c);
        else
            *os << "\\x" << QByteArray::number(c, 16).rightJustified(2, '0').constData();
    }
    *os << '"';
    if (bytes.size() > 48)
        *os << "... (" << bytes.size() << " bytes)";
}

inline void PrintTo(BinaryProfile profile, std::ostream *os)
{
    *os << ProfileName(profile);
}

namespace bintest {

inline QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// A level whose third decimal rounds the second up: Level(n) = (20 + n).456,
// stored as Rounded(n) = (20 + n).46.
inline double Level(int n)
{
    return 20 + n + 0.456;
}
inline float Rounded(int n)
{
    return float(std::strtod((std::to_string(20 + n) + ".46").c_str(), nullptr));
}

inline DeviceTime At(int hour, int minute, int second, int day, int month, int year)
{
    return DeviceTime{hour, minute, second, day, month, year};
}

// "dd/mm/yyyy hh:mm:ss"
inline QString Stamp(const DeviceTime &t)
{
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
}
inline QString Stamp(const clsDate &date, const clsTime &time)
{
    return date.FileText() + QLatin1Char(' ') + time.hh_mm_ss();
}
// The log's name and list line: "hh:mm:ss dd/mm/yyyy".
inline QString LineOf(const DeviceTime &t)
{
    return QString::asprintf("%02d:%02d:%02d %02d/%02d/%04d", t.hour, t.minute, t.second, t.day, t.month, t.year);
}

// Levels of interval i (from 0): fields 1 to 12 of block 20 * (i + 1).
inline BinaryInterval IntervalValues(int i, bool overA = false, bool overB = false)
{
    const int b = 20 * (i + 1);
    BinaryInterval v;
    v.leqA = Level(b + 1);
    v.leqB = Level(b + 2);
    v.lmaxA = Level(b + 3);
    v.lmaxB = Level(b + 4);
    v.lminA = Level(b + 5);
    v.lminB = Level(b + 6);
    v.sel = Level(b + 7);
    v.lepd = Level(b + 8);
    v.ln1 = Level(b + 9);
    v.ln2 = Level(b + 10);
    v.ln3 = Level(b + 11);
    v.peakB = Level(b + 12);
    v.overA = overA;
    v.overB = overB;
    return v;
}

// Cumulative levels: fields 1 to 17 of block 300.
inline BinaryCumulative CumulativeValues(const DeviceTime &end)
{
    BinaryCumulative c;
    c.end = end;
    c.measuredSecs = 3725;
    c.exposureSecs = 27000;   // 7.5 h
    c.dose = Level(301);
    c.doseHour = Level(302);
    c.pa2h = Level(303);
    c.lavg = Level(304);
    c.leqA = Level(305);
    c.leqB = Level(306);
    c.lmaxA = Level(307);
    c.lmaxB = Level(308);
    c.lminA = Level(309);
    c.lminB = Level(310);
    c.sel = Level(311);
    c.lepd = Level(312);
    c.ln1 = Level(313);
    c.ln2 = Level(314);
    c.ln3 = Level(315);
    c.peakB = Level(316);
    return c;
}

// A log with n intervals of `interval` seconds from `start`, every code chosen so
// that each family maps it to a known text: range 1, location 0, region 1,
// threshold 75, time weightings Slow (A) and Impulse (B), channel B weighting Z.
inline BinaryLogContent LogContent(const DeviceTime &start, int n, qint32 interval = 60, bool channelB = false,
                             qint32 ln3 = 0)
{
    BinaryLogContent s;
    s.start = start;
    s.calib = At(7, 45, 30, 2, 3, 2024);
    s.factory = At(11, 12, 13, 15, 6, 2023);
    s.location = 0;
    s.range = 1;
    s.interval = interval;
    s.region = 1;
    s.criterion = 85;
    s.exchange = 3;
    s.threshold = 75;
    s.timeWeightA = 1;
    s.timeWeightB = 2;
    s.freqWeightB = 1;
    s.channelB = channelB ? 1 : 0;
    s.ln3 = ln3;
    for (int i = 0; i < n; ++i)
        s.intervals.append(IntervalValues(i, i == 1, i == 2));
    s.cumulative = CumulativeValues(At(17, 0, 0, 1, 3, 2024));
    return s;
}

// What each profile's records carry beyond the common fields.
struct Carries {
    bool lmin, lavg, pa2h, measuredTime, twa, region;
    bool tavera;
};
inline Carries CarriesOf(BinaryProfile p)
{
    switch (p) {
    case BinaryProfile::Tavera106: return {true, true, true, true, true, true, true};
    case BinaryProfile::Tavera105: return {false, false, true, true, false, false, true};
    case BinaryProfile::Brevan101: return {false, false, true, false, false, false, false};
    case BinaryProfile::Brevan100: return {false, false, false, false, false, false, false};
    }
    return {};
}

// The header a log built from LogContent must have (a Brevan meter named TK216L).
inline void ExpectHeader(const clsLog &log, BinaryProfile p, const BinaryLogContent &s)
{
    const Carries has = CarriesOf(p);
    EXPECT_EQ(log.Name, LineOf(s.start));
    EXPECT_EQ(Stamp(log.StartDate, log.StartTime), Stamp(s.start));
    EXPECT_EQ(Stamp(log.CalibDate, log.CalibTime), Stamp(s.calib));
    EXPECT_EQ(log.FactoryCalibDate.FileText(), Stamp(s.factory).left(10));
    EXPECT_EQ(log.Criterion, s.criterion);
    EXPECT_EQ(log.Exchange, s.exchange);
    EXPECT_EQ(log.Mode(), clsLog::modeBroadband());
    EXPECT_EQ(log.IsChannelBOn, s.channelB != 0);
    EXPECT_EQ(log.TimeWeightA(), "Slow");
    EXPECT_EQ(log.FreqWeightA(), "A");
    if (s.channelB == 0) {
        EXPECT_EQ(log.TimeWeightB(), "");
        EXPECT_EQ(log.FreqWeightB(), "");
    } else if (p == BinaryProfile::Brevan100) {
        // The early Brevan firmware measures channel B as channel A.
        EXPECT_EQ(log.TimeWeightB(), "Slow");
        EXPECT_EQ(log.FreqWeightB(), "A");
    } else {
        EXPECT_EQ(log.TimeWeightB(), "Impulse");
        EXPECT_EQ(log.FreqWeightB(), "Z");
    }
    EXPECT_EQ(log.Threshold, "75");
    EXPECT_EQ(log.Range, has.tavera ? "Medium" : "50-120");
    EXPECT_EQ(log.Region, has.region ? "OSHA" : "");
    EXPECT_EQ(log.objLogShared->LocationType, has.tavera ? "Noise At Work" : "IND");
    EXPECT_EQ(log.Interval, s.interval);
}

// The intervals and cumulative values a log built from LogContent must carry;
// stamps are the expected "dd/mm/yyyy hh:mm:ss" of each interval.
inline void ExpectRecords(const clsLog &log, BinaryProfile p, const BinaryLogContent &s, const QStringList &stamps)
{
    const Carries has = CarriesOf(p);
    const bool b = s.channelB != 0;
    const bool ln3 = s.ln3 != 0;
    ASSERT_EQ(log.LogIntervals.Count(), s.intervals.size());
    ASSERT_EQ(stamps.size(), s.intervals.size());
    for (int i = 0; i < s.intervals.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "interval " << i + 1);
        const clsLogInterval item = log.LogIntervals.Item(i + 1);
        const int k = 20 * (i + 1);
        EXPECT_EQ(Stamp(item.SampleDate, item.SampleTime), stamps[i]);
        EXPECT_EQ(item.LeqA(0).Value(), Rounded(k + 1));
        EXPECT_EQ(item.LmaxA(0).Value(), Rounded(k + 3));
        EXPECT_EQ(item.LminA(0).Value(), has.lmin ? Rounded(k + 5) : 0.0f);
        EXPECT_EQ(item.SELA.Value(), Rounded(k + 7));
        EXPECT_EQ(item.LepdA.Value(), Rounded(k + 8));
        EXPECT_EQ(item.LnA(1, 0).Value(), Rounded(k + 9));
        EXPECT_EQ(item.LnA(2, 0).Value(), Rounded(k + 10));
        EXPECT_EQ(item.LnA(3, 0).Value(), ln3 ? Rounded(k + 11) : 0.0f);
        EXPECT_EQ(item.OverloadedA, s.intervals[i].overA);
        EXPECT_EQ(item.LeqB.Value(), b ? Rounded(k + 2) : 0.0f);
        EXPECT_EQ(item.LmaxB.Value(), b ? Rounded(k + 4) : 0.0f);
        EXPECT_EQ(item.LminB.Value(), b && has.lmin ? Rounded(k + 6) : 0.0f);
        EXPECT_EQ(item.PeakB.Value(), b ? Rounded(k + 12) : 0.0f);
        EXPECT_EQ(item.OverloadedB, b && s.intervals[i].overB);
        // Channel A has no peak in these records.
        EXPECT_EQ(item.PeakA.Value(), 0.0f);
    }

    const BinaryCumulative &c = s.cumulative;
    EXPECT_EQ(Stamp(log.EndDate, log.EndTime), Stamp(c.end));
    EXPECT_EQ(log.MeasurementTimeFromInstrument, has.measuredTime ? c.measuredSecs : 0);
    EXPECT_EQ(log.DoseETCumA().Value(), Rounded(301));
    EXPECT_EQ(log.DoseHourA().Value(), Rounded(302));
    EXPECT_EQ(log.Pa2hCumA().Value(), has.pa2h ? Rounded(303) : 0.0f);
    EXPECT_EQ(log.LAvgCumA().Value(), has.lavg ? Rounded(304) : 0.0f);
    EXPECT_EQ(log.LeqCumA(0).Value(), Rounded(305));
    EXPECT_EQ(log.LmaxCumA(0).Value(), Rounded(307));
    EXPECT_EQ(log.LminCumA(0).Value(), has.lmin ? Rounded(309) : 0.0f);
    EXPECT_EQ(log.SELCumA().Value(), Rounded(311));
    EXPECT_EQ(log.LepdETCumA().Value(), Rounded(312));
    EXPECT_TRUE(log.IsLnNumbersOn);
    EXPECT_EQ(log.LnNumberA(1), 10);
    EXPECT_EQ(log.LnNumberA(2), 90);
    EXPECT_EQ(log.LnNumberA(3), s.ln3);
    EXPECT_EQ(log.LnCumA(1, 0).Value(), Rounded(313));
    EXPECT_EQ(log.LnCumA(2, 0).Value(), Rounded(314));
    EXPECT_EQ(log.LnCumA(3, 0).Value(), ln3 ? Rounded(315) : 0.0f);
    EXPECT_EQ(log.LeqCumB.Value(), b ? Rounded(306) : 0.0f);
    EXPECT_EQ(log.LmaxCumB.Value(), b ? Rounded(308) : 0.0f);
    EXPECT_EQ(log.LminCumB.Value(), b && has.lmin ? Rounded(310) : 0.0f);
    EXPECT_EQ(log.PeakCumB.Value(), b ? Rounded(316) : 0.0f);
    EXPECT_EQ(log.IsLoggingOverLoaded, c.overloadByte >= 0);
    // The TWA of the dose read: criterion + exchange x log2(dose / 100).
    if (has.twa)
        EXPECT_NEAR(log.TWACumA().Value(), s.criterion + s.exchange * std::log2(Rounded(301) / 100.0), 0.01);
    else
        EXPECT_EQ(log.TWACumA().Value(), 0.0f);
    // Logged at work with 27000 s of exposure: 7.5 h.
    EXPECT_FLOAT_EQ(log.objLogOptions.ExposureTime, 7.5f);
}

} // namespace bintest
