// Whole and zoomed copies of a log: what is taken over, what is reset, what
// stays the copy's own, and that the copy shares nothing with its source.

#include "LogTestAccess.h"
#include <gtest/gtest.h>

#include "AppError.h"
#include "QtPrinters.h"
#include "basCaptions.h"
#include "basSoftwareByFirm.h"
#include "clsDoseLogSample.h"
#include "clsLog.h"
#include "clsLogInterval.h"
#include "clsPeak.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <vector>

namespace {

void expectPair(const clsValue &v, float asRead, float inUse, const QString &what)
{
    EXPECT_EQ(v.Value(), asRead) << qPrintable(what);
    EXPECT_EQ(v.CalcValue(), inUse) << qPrintable(what);
}

QString dateText(const clsDate &d)
{
    return QStringLiteral("%1/%2/%3").arg(d.Day).arg(d.Month).arg(d.Year);
}

// The single values of both channels that a copy carries, by name.
using ValueOf = clsValue &(*)(clsLog &);
struct NamedValue { const char *name; ValueOf get; };
const NamedValue kCopiedValues[] = {
    {"PeakCumA", [](clsLog &l) -> clsValue & { return l.PeakCumA(); }},
    {"DoseETCumA", [](clsLog &l) -> clsValue & { return l.DoseETCumA(); }},
    {"DoseMTCumA", [](clsLog &l) -> clsValue & { return l.DoseMTCumA(); }},
    {"LepdETCumA", [](clsLog &l) -> clsValue & { return l.LepdETCumA(); }},
    {"LepdMTCumA", [](clsLog &l) -> clsValue & { return l.LepdMTCumA(); }},
    {"SELCumA", [](clsLog &l) -> clsValue & { return l.SELCumA(); }},
    {"Ltm3CumA", [](clsLog &l) -> clsValue & { return l.Ltm3CumA(); }},
    {"Ltm5CumA", [](clsLog &l) -> clsValue & { return l.Ltm5CumA(); }},
    {"DoseHourA", [](clsLog &l) -> clsValue & { return l.DoseHourA(); }},
    {"Pa2hCumA", [](clsLog &l) -> clsValue & { return l.Pa2hCumA(); }},
    {"LeqCumB", [](clsLog &l) -> clsValue & { return l.LeqCumB; }},
    {"LminCumB", [](clsLog &l) -> clsValue & { return l.LminCumB; }},
    {"LmaxCumB", [](clsLog &l) -> clsValue & { return l.LmaxCumB; }},
    {"PeakCumB", [](clsLog &l) -> clsValue & { return l.PeakCumB; }},
    {"DoseETCumB", [](clsLog &l) -> clsValue & { return l.DoseETCumB; }},
    {"DoseMTCumB", [](clsLog &l) -> clsValue & { return l.DoseMTCumB; }},
    {"LepdETCumB", [](clsLog &l) -> clsValue & { return l.LepdETCumB; }},
    {"LepdMTCumB", [](clsLog &l) -> clsValue & { return l.LepdMTCumB; }},
    {"SELCumB", [](clsLog &l) -> clsValue & { return l.SELCumB; }},
    {"DoseHourB", [](clsLog &l) -> clsValue & { return l.DoseHourB; }},
    {"Pa2hCumB", [](clsLog &l) -> clsValue & { return l.Pa2hCumB; }},
};

std::shared_ptr<clsDoseLogSample> doseRow(const char *note)
{
    auto row = std::make_shared<clsDoseLogSample>();
    row->Note = QLatin1String(note);
    return row;
}

std::shared_ptr<clsPeak> peak(float duration)
{
    auto p = std::make_shared<clsPeak>();
    p->SampleDuration = duration;
    return p;
}

QStringList notesOf(const DoseLogSamples &rows)
{
    QStringList notes;
    for (const auto &entry : rows)
        notes << entry.item->Note;
    return notes;
}

std::vector<float> durationsOf(const PeakSamples &peaks)
{
    std::vector<float> durations;
    for (const auto &entry : peaks)
        durations.push_back(entry.item->SampleDuration);
    return durations;
}

// A third-octave log with something in every field a copy looks at: ten
// one-minute intervals from 10:00:00 on 1 March 2024, two dose-log rows, two
// peaks, and cumulative values whose value in use differs from the value read.
class LogCopyTest : public ::testing::Test {
protected:
    clsLog source;
    clsLog target;

    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        fillSource();
    }
    void TearDown() override { ResetBranding(); }

    void fillSource()
    {
        clsLog &s = source;
        s.setMode(clsLog::modeThirdOctave());
        s.setOctaveType(clsLog::ManualOctave());
        s.setLocationType(clsLog::EnvironmentLocation());

        s.objLogOptions.ExposureTime = 6;
        s.objLogOptions.ChartStyle = clsLogOptions::eChartAs3D;
        s.objLogOptions.ChartLineWidth = 35;
        s.objLogOptions.ChartNoteFont.Name = QStringLiteral("Mono");
        s.objLogOptions.ChartNoteFont.Size = 11;
        s.objLogOptions.setPlottable(1, 1, clsLogOptions::eLeq, false);
        s.objLogOptions.setIsPlotted(2, 1, clsLogOptions::eDoseHour, false);

        s.Name = QStringLiteral("Boiler room");
        s.InsName = QStringLiteral("TK116");
        s.FirmwareVersion = 1.5f;
        s.LogId = 7;
        s.Selected = true;
        s.Criterion = 85;
        s.Exchange = 5;
        s.setTimeWeightA(QStringLiteral("Slow"));
        s.setFreqWeightA(QStringLiteral("A"));
        s.IsChannelBOn = true;
        s.IsLnNumbersOn = true;
        s.IsLoggingOverLoaded = true;
        s.setTimeWeightB(QStringLiteral("Fast"));
        s.setFreqWeightB(QStringLiteral("C"));
        s.Interval = 60;

        for (int i = 1; i <= 10; ++i) {
            clsLogInterval item;
            item.Initialize(s.objLogShared);
            item.mLngInterval = 60;
            item.mIntCriterion = 85;
            item.SampleDate.setDate(QStringLiteral("01/03/2024"));
            item.SampleTime.setTimeFromSeconds(10 * 3600 + 60 * (i - 1));
            item.LeqA(0).setValue(80.0f + float(i));
            item.LeqA(0).setCalcValue(81.0f + float(i));
            item.LeqA(QStringLiteral("1k")).setValue(70.0f + float(i));
            item.LnA(3, 33).setValue(60.0f + float(i));
            item.LeqB.setValue(50.0f + float(i));
            item.PeakTimeA.setTimeFromSeconds(10 * 3600 + 60 * (i - 1) + 30);
            item.OverloadedA = i == 4;
            s.LogIntervals.Add(item);
        }
        s.LogIntervals.CutIntervals << QStringLiteral("2~3");
        s.LogIntervals.IntervalsToBeIncluded = true;

        s.DoseLogIntervals.add(doseRow("source 1"), QStringLiteral("k1"));
        s.DoseLogIntervals.add(doseRow("source 2"), QStringLiteral("k2"));
        s.KeepDoseLogIntervals.add(doseRow("kept by the source"));
        s.SaveDoseCalc = true;
        s.Peaks.add(peak(1.5f), QStringLiteral("p1"));
        s.Peaks.add(peak(2.5f));

        s.Note = QStringLiteral("Measured at the north wall");
        s.FactoryCalibDate.setDate(QStringLiteral("02/01/2023"));
        s.CalibDate.setDate(QStringLiteral("03/02/2024"));
        s.CalibTime.setTime(QStringLiteral("09:15:00"));
        s.Threshold = QStringLiteral("80");
        s.Range = QStringLiteral("30-130");
        s.StartDate.setDate(QStringLiteral("01/03/2024"));
        s.StartTime.setTime(QStringLiteral("10:00:00"));
        s.EndDate.setDate(QStringLiteral("01/03/2024"));
        s.EndTime.setTime(QStringLiteral("10:10:00"));

        // The meter's region: every copy takes it.
        s.Region = QStringLiteral("EU");
        // Not part of a copy.
        s.SampleCount = 55;
        s.Number = 4;
        s.IsErraticIntervals = true;
        s.IsZoomed = true;
        s.IsParent5Mins = true;
        LogTestAccess::SetRecalculation(s, clsLog::Recalculation::Running);
        s.FullyCalculated = true;
        s.MarkEdited();
        // A whole copy takes these; a zoomed copy keeps its own (a new log's: none
        // until it is recalculated).
        s.MeasurementTimeFromInstrument = 3600;
        s.LAvgCumA().setValue(66);
        s.LAvgCumA().setCalcValue(66.5f);
        s.TWACumA().setValue(77);
        s.TWACumA().setCalcValue(77.5f);

        for (int b = 0; b <= 33; ++b) {
            s.LeqCumA(b).setValue(float(100 + b));
            s.LeqCumA(b).setCalcValue(100.25f + float(b));
            s.LminCumA(b).setValue(float(200 + b));
            s.LminCumA(b).setCalcValue(200.25f + float(b));
            s.LmaxCumA(b).setValue(float(300 + b));
            s.LmaxCumA(b).setCalcValue(300.25f + float(b));
            for (qint16 n = 1; n <= 10; ++n) {
                s.LnCumA(n, b).setValue(float(1000 + 40 * n + b));
                s.LnCumA(n, b).setCalcValue(1000.5f + float(40 * n + b));
            }
        }
        s.LeqCumA(QStringLiteral("1k")).FormatString = QStringLiteral("0.00");
        for (qint16 n = 1; n <= 10; ++n)
            s.setLnNumberA(n, qint16(5 * n));
        float k = 10;
        for (const NamedValue &v : kCopiedValues) {
            v.get(s).setValue(k);
            v.get(s).setCalcValue(k + 0.5f);
            k += 1;
        }
        s.LminCumDateA.setDate(QStringLiteral("01/03/2024"));
        s.LminCumTimeA.setTime(QStringLiteral("10:01:02"));
        s.LmaxCumDateA.setDate(QStringLiteral("01/03/2024"));
        s.LmaxCumTimeA.setTime(QStringLiteral("10:03:04"));
        s.PeakCumDateA.setDate(QStringLiteral("01/03/2024"));
        s.PeakCumTimeA.setTime(QStringLiteral("10:05:06"));
    }
};

class LogCopyWhole : public LogCopyTest {};
class LogCopyZoomed : public LogCopyTest {};

// The header, settings and display options that every copy takes.
void expectHeaderOf(const clsLog &t, const clsLog &s)
{
    EXPECT_EQ(t.Mode(), s.Mode());
    EXPECT_EQ(t.OctaveType(), QStringLiteral("Manual"));
    EXPECT_EQ(t.LocationType(), QStringLiteral("ENV"));
    EXPECT_EQ(t.Name, s.Name);
    EXPECT_EQ(t.InsName, s.InsName);
    EXPECT_EQ(t.FirmwareVersion, 1.5f);
    EXPECT_EQ(t.LogId, 7);
    EXPECT_TRUE(t.Selected);
    EXPECT_EQ(t.Criterion, 85);
    EXPECT_EQ(t.Exchange, 5);
    EXPECT_EQ(t.TimeWeightA(), QStringLiteral("Slow"));
    EXPECT_EQ(t.FreqWeightA(), QStringLiteral("A"));
    EXPECT_EQ(t.TimeWeightB(), QStringLiteral("Fast"));
    EXPECT_EQ(t.FreqWeightB(), QStringLiteral("C"));
    EXPECT_TRUE(t.IsChannelBOn);
    EXPECT_TRUE(t.IsLnNumbersOn);
    EXPECT_TRUE(t.IsLoggingOverLoaded);
    EXPECT_EQ(t.Interval, 60);
    EXPECT_TRUE(t.SaveDoseCalc);
    EXPECT_EQ(t.Note, s.Note);
    EXPECT_EQ(dateText(t.FactoryCalibDate), QStringLiteral("2/1/2023"));
    EXPECT_EQ(dateText(t.CalibDate), QStringLiteral("3/2/2024"));
    EXPECT_EQ(t.CalibTime.hh_mm_ss(), QStringLiteral("09:15:00"));
    EXPECT_EQ(t.Threshold, QStringLiteral("80"));
    EXPECT_EQ(t.Range, QStringLiteral("30-130"));
    for (qint16 n = 1; n <= 10; ++n)
        EXPECT_EQ(t.LnNumberA(n), 5 * n) << "Ln number " << n;

    // Display options with the chart settings.
    const clsLogOptions &o = t.objLogOptions;
    EXPECT_EQ(o.ExposureTime, 6.0f);
    EXPECT_EQ(o.ChartStyle, clsLogOptions::eChartAs3D);
    EXPECT_EQ(o.ChartLineWidth, 35);
    EXPECT_EQ(o.ChartNoteFont.Name, QStringLiteral("Mono"));
    EXPECT_EQ(o.ChartNoteFont.Size, 11.0f);
    EXPECT_FALSE(o.Plottable(1, 1, clsLogOptions::eLeq));
    EXPECT_FALSE(o.IsPlotted(2, 1, clsLogOptions::eDoseHour));
    EXPECT_TRUE(o.IsPlotted(1, 1, clsLogOptions::eDoseHour));

    // The exposure calculator's rows as read, which its "File" button restores.
    EXPECT_EQ(notesOf(t.KeepDoseLogIntervals), QStringList{QStringLiteral("kept by the source")});

    EXPECT_EQ(t.Region, QStringLiteral("EU"));

    // What a copy never takes: the target keeps its own (here a new log's).
    EXPECT_EQ(t.SampleCount, 0);
    EXPECT_EQ(t.Number, 0);
    for (bool flag : {t.IsErraticIntervals, t.IntervalsToCome(), t.IsLoadingIntervals(), t.IsZoomed, t.IsParent5Mins,
                      t.IsRecalculating(), t.IntervalsIncomplete, t.IsEdited()})
        EXPECT_FALSE(flag);
}

} // namespace

// ---------------------------------------------------------------------------
// Whole copy

TEST_F(LogCopyWhole, HeaderSettingsAndOptions)
{
    target.LAvgCumA().setValue(33);
    target.TWACumA().setValue(44);
    target.Copy(source, 0, 0);
    expectHeaderOf(target, source);
    EXPECT_EQ(dateText(target.StartDate), QStringLiteral("1/3/2024"));
    EXPECT_EQ(target.StartTime.hh_mm_ss(), QStringLiteral("10:00:00"));
    EXPECT_EQ(dateText(target.EndDate), QStringLiteral("1/3/2024"));
    EXPECT_EQ(target.EndTime.hh_mm_ss(), QStringLiteral("10:10:00"));
    // A whole copy is the source as it shows, its LAvg and TWA too (a pasted
    // log's file keeps the LAvg; its TWA shows without a recalculation).
    expectPair(target.LAvgCumA(), 66, 66.5f, QStringLiteral("LAvgCumA"));
    expectPair(target.TWACumA(), 77, 77.5f, QStringLiteral("TWACumA"));
    EXPECT_EQ(target.MeasurementTimeFromInstrument, 3600) << "the time its values over the measured time are of";
    // Whether its figures count as worked out from its intervals: as its
    // source's, so that its file opened again shows what it shows.
    EXPECT_TRUE(target.FullyCalculated);
}

TEST_F(LogCopyWhole, EveryValueWithBothNumbers)
{
    target.Copy(source, 0, 0);
    ASSERT_EQ(target.LastBand(), 33);
    EXPECT_EQ(target.e(QStringLiteral("Last")), 33);
    expectPair(target.LeqCumA(QStringLiteral("1k")), 120, 120.25f, QStringLiteral("LeqCumA(1k)"));
    EXPECT_EQ(target.LeqCumA(QStringLiteral("1k")).FormatString, QStringLiteral("0.00"));
    for (int b = 0; b <= 33; ++b) {
        const QString band = QStringLiteral(" band %1").arg(b);
        expectPair(target.LeqCumA(b), float(100 + b), 100.25f + float(b), QStringLiteral("Leq") + band);
        expectPair(target.LminCumA(b), float(200 + b), 200.25f + float(b), QStringLiteral("Lmin") + band);
        expectPair(target.LmaxCumA(b), float(300 + b), 300.25f + float(b), QStringLiteral("Lmax") + band);
        for (qint16 n = 1; n <= 10; ++n)
            expectPair(target.LnCumA(n, b), float(1000 + 40 * n + b), 1000.5f + float(40 * n + b),
                       QStringLiteral("Ln%1").arg(n) + band);
    }
    float k = 10;
    for (const NamedValue &v : kCopiedValues) {
        expectPair(v.get(target), k, k + 0.5f, QLatin1String(v.name));
        k += 1;
    }
    const struct { const clsDate *date; const clsTime *time; const char *dateText, *timeText; } extremes[] = {
        {&target.LminCumDateA, &target.LminCumTimeA, "1/3/2024", "10:01:02"},
        {&target.LmaxCumDateA, &target.LmaxCumTimeA, "1/3/2024", "10:03:04"},
        {&target.PeakCumDateA, &target.PeakCumTimeA, "1/3/2024", "10:05:06"},
    };
    for (const auto &e : extremes) {
        EXPECT_EQ(dateText(*e.date), QLatin1String(e.dateText));
        EXPECT_EQ(e.time->hh_mm_ss(), QLatin1String(e.timeText));
    }
}

// A whole copy writes the same log element as its source: every field a file
// keeps is taken (the copy goes through one list of fields, so a field added to
// a log and to its element but not to that list shows here).
TEST_F(LogCopyWhole, WritesTheSameElementAsItsSource)
{
    // Kept by the source only, by design: the calculated state. The cut ranges,
    // the meter's region and its LAvg go with the copy.
    source.FullyCalculated = false;
    // A stored choice to show what cannot be shown is not carried (the display
    // options' own rule).
    source.objLogOptions.setPlottable(1, 1, clsLogOptions::eLeq, true);
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact layout" : "generic layout");
        if (compact) {
            source.InsName = QStringLiteral("Tavera E");
            source.FirmwareVersion = 1.5f;
        }
        clsLog copy;
        copy.Copy(source, 0, 0);
        EXPECT_EQ(copy.SetTagData(true).toStdString(), source.SetTagData(true).toStdString());
    }
}

// Every interval is copied; the copies work with the target's own settings. The
// target takes the source's ranges left out with the values worked out with them
// (the source leaves out 2 to 3 and keeps them).
TEST_F(LogCopyWhole, IntervalsAreTheTargetsOwn)
{
    target.LogIntervals.CutIntervals << QStringLiteral("5~6");
    source.LogIntervals.IntervalsToBeIncluded = false;
    target.Copy(source, 0, 0);
    ASSERT_EQ(target.LogIntervals.Count(), 10);
    for (qint32 i = 1; i <= 10; ++i)
        EXPECT_TRUE(target.LogIntervals.Record(i) == source.LogIntervals.Record(i)) << i;
    EXPECT_NE(target.objLogShared, source.objLogShared);
    const clsLogInterval item = target.LogIntervals.Item(4);
    EXPECT_EQ(item.objLogShared, target.objLogShared);
    EXPECT_EQ(item.LeqA(QStringLiteral("1k")).Value(), 74.0f);
    EXPECT_TRUE(item.OverloadedA);

    EXPECT_EQ(target.LogIntervals.CutIntervals, QStringList{QStringLiteral("2~3")});
    EXPECT_FALSE(target.LogIntervals.IntervalsToBeIncluded);
    EXPECT_TRUE(target.LogIntervals.Item(2).isExcluded);
    EXPECT_FALSE(target.LogIntervals.Item(5).isExcluded);
    EXPECT_FLOAT_EQ(target.getTime(QStringLiteral("m"), false, true), source.getTime(QStringLiteral("m"), false, true))
        << "the time its values were worked out over";
}

// The target's own dose-log rows, and the rows it keeps for the "File" button,
// stay in front of the copied ones; its peaks are replaced by the source's.
TEST_F(LogCopyWhole, DoseRowsAreAppendedPeaksReplaced)
{
    target.DoseLogIntervals.add(doseRow("target 1"), QStringLiteral("k1"));
    target.DoseLogIntervals.add(doseRow("target 2"));
    target.Peaks.add(peak(9.0f), QStringLiteral("p1"));
    target.KeepDoseLogIntervals.add(doseRow("kept by the target"));

    target.Copy(source, 0, 0);
    EXPECT_EQ(notesOf(target.DoseLogIntervals),
              (QStringList{QStringLiteral("target 1"), QStringLiteral("target 2"), QStringLiteral("source 1"),
                           QStringLiteral("source 2")}));
    EXPECT_EQ(durationsOf(target.Peaks), (std::vector<float>{1.5f, 2.5f}));
    EXPECT_EQ(notesOf(target.KeepDoseLogIntervals),
              (QStringList{QStringLiteral("kept by the target"), QStringLiteral("kept by the source")}));
    // The source still has its own.
    EXPECT_EQ(notesOf(source.DoseLogIntervals), (QStringList{QStringLiteral("source 1"), QStringLiteral("source 2")}));
    EXPECT_EQ(durationsOf(source.Peaks), (std::vector<float>{1.5f, 2.5f}));
}

// The copy shares nothing with its source: changes on either side stay there.
TEST_F(LogCopyWhole, CopyIsDeep)
{
    target.Copy(source, 0, 0);

    // Change everything in the target.
    target.LeqCumA(20).setValue(1);
    target.LnCumA(4, 33).setValue(2);
    target.setLnNumberA(1, 99);
    for (const NamedValue &v : kCopiedValues)
        v.get(target).setValue(-1);
    target.StartDate.Day = 9;
    target.StartTime.Hours = 3;
    target.EndTime.Mins = 59;
    target.CalibDate.Year = 2000;
    target.CalibTime.Secs = 7;
    target.FactoryCalibDate.Month = 12;
    target.LminCumTimeA.Hours = 1;
    target.PeakCumDateA.Day = 28;
    target.setLocationType(QStringLiteral("IND"));
    target.setOctaveType(QStringLiteral("Leq"));
    target.objLogOptions.ChartNoteFont.Name = QStringLiteral("Other");
    target.objLogOptions.setIsPlotted(1, 1, clsLogOptions::eLmax, false);
    clsLogInterval item = target.LogIntervals.Item(1);
    item.LeqA(0).setValue(1);
    item.SampleTime.Hours = 1;
    target.LogIntervals.Commit(item, 1);
    target.LogIntervals.Add(item);
    target.LogIntervals.CutIntervals << QStringLiteral("1~1");
    target.Peaks.item(1)->SampleDuration = 99;
    target.Peaks.add(peak(3));
    target.DoseLogIntervals.item(1)->Note = QStringLiteral("changed");
    target.DoseLogIntervals.add(doseRow("new"));
    target.KeepDoseLogIntervals.item(1)->Note = QStringLiteral("changed");
    target.setMode(clsLog::modeBroadband());

    // The source is as it was.
    EXPECT_EQ(source.Mode(), clsLog::modeThirdOctave());
    EXPECT_EQ(source.LocationType(), QStringLiteral("ENV"));
    EXPECT_EQ(source.OctaveType(), QStringLiteral("Manual"));
    expectPair(source.LeqCumA(20), 120, 120.25f, QStringLiteral("source LeqCumA(20)"));
    expectPair(source.LnCumA(4, 33), 1193, 1193.5f, QStringLiteral("source LnCumA(4, 33)"));
    EXPECT_EQ(source.LnNumberA(1), 5);
    float k = 10;
    for (const NamedValue &v : kCopiedValues) {
        expectPair(v.get(source), k, k + 0.5f, QStringLiteral("source ") + QLatin1String(v.name));
        k += 1;
    }
    EXPECT_EQ(dateText(source.StartDate), QStringLiteral("1/3/2024"));
    EXPECT_EQ(source.StartTime.hh_mm_ss(), QStringLiteral("10:00:00"));
    EXPECT_EQ(source.EndTime.hh_mm_ss(), QStringLiteral("10:10:00"));
    EXPECT_EQ(dateText(source.CalibDate), QStringLiteral("3/2/2024"));
    EXPECT_EQ(source.CalibTime.hh_mm_ss(), QStringLiteral("09:15:00"));
    EXPECT_EQ(dateText(source.FactoryCalibDate), QStringLiteral("2/1/2023"));
    EXPECT_EQ(source.LminCumTimeA.hh_mm_ss(), QStringLiteral("10:01:02"));
    EXPECT_EQ(dateText(source.PeakCumDateA), QStringLiteral("1/3/2024"));
    EXPECT_EQ(source.objLogOptions.ChartNoteFont.Name, QStringLiteral("Mono"));
    EXPECT_TRUE(source.objLogOptions.IsPlotted(1, 1, clsLogOptions::eLmax));
    ASSERT_EQ(source.LogIntervals.Count(), 10);
    EXPECT_EQ(source.LogIntervals.Item(1).LeqA(0).Value(), 81.0f);
    EXPECT_EQ(source.LogIntervals.Item(1).SampleTime.hh_mm_ss(), QStringLiteral("10:00:00"));
    EXPECT_EQ(source.LogIntervals.CutIntervals, QStringList{QStringLiteral("2~3")});
    EXPECT_EQ(durationsOf(source.Peaks), (std::vector<float>{1.5f, 2.5f}));
    EXPECT_EQ(notesOf(source.DoseLogIntervals), (QStringList{QStringLiteral("source 1"), QStringLiteral("source 2")}));
    EXPECT_EQ(notesOf(source.KeepDoseLogIntervals), QStringList{QStringLiteral("kept by the source")});

    // And the other way round.
    clsLog second;
    second.Copy(source, 0, 0);
    source.LeqCumA(0).setValue(5);
    source.PeakCumB.setValue(5);
    source.EndDate.Day = 20;
    source.Peaks.item(2)->SampleDuration = 8;
    source.DoseLogIntervals.item(2)->Note = QStringLiteral("later");
    clsLogInterval first = source.LogIntervals.Item(2);
    first.LeqB.setValue(5);
    source.LogIntervals.Commit(first, 2);
    expectPair(second.LeqCumA(0), 100, 100.25f, QStringLiteral("copy LeqCumA(0)"));
    EXPECT_EQ(second.PeakCumB.Value(), 23.0f);
    EXPECT_EQ(second.EndDate.Day, 1);
    EXPECT_EQ(durationsOf(second.Peaks), (std::vector<float>{1.5f, 2.5f}));
    EXPECT_EQ(notesOf(second.DoseLogIntervals), (QStringList{QStringLiteral("source 1"), QStringLiteral("source 2")}));
    EXPECT_EQ(second.LogIntervals.Item(2).LeqB.Value(), 52.0f);
}

// The band stores are made for the source's mode, whatever the target held.
TEST_F(LogCopyWhole, BandStoresFollowTheSource)
{
    struct Case { qint16 mode; int last; } cases[] = {
        {clsLog::modeFullOctave(), 11}, {clsLog::modeBroadband(), 0},
    };
    for (const Case &c : cases) {
        clsLog from;
        from.setMode(c.mode);
        from.LeqCumA(QStringLiteral("Last")).setValue(61);
        from.setLnNumberA(10, 95);
        clsLog to;
        to.setMode(clsLog::modeThirdOctave());
        to.LeqCumA(33).setValue(1);
        to.Copy(from, 0, 0);
        EXPECT_EQ(to.Mode(), c.mode);
        EXPECT_EQ(to.LastBand(), c.last);
        EXPECT_EQ(to.LeqCumA(c.last).Value(), 61.0f) << c.mode;
        EXPECT_EQ(to.LnNumberA(10), 95);
        EXPECT_THROW(to.LeqCumA(c.last + 1), AppError) << c.mode;
    }
}

// The families with a fixed location keep none of their own in a copy, so the
// copy's location in force is the family's.
TEST_F(LogCopyWhole, FamiliesWithAFixedLocationKeepNoneOfTheirOwn)
{
    struct Case { const char *insName, *stored, *copied, *inForce; } cases[] = {
        {"TK257L", "IND", "", "IND"},
        {"TK257L", "ENV", "", "IND"},
        {"TK116X", "ENV", "", "ENV"},
        {"TK116X", "IND", "", "ENV"},
        {"TK116", "IND", "IND", "IND"},
        {"TK120", "ENV", "ENV", "ENV"},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        clsLog from;
        from.setMode(clsLog::modeBroadband());
        from.InsName = QLatin1String(c.insName);
        from.setLocationType(QLatin1String(c.stored));
        clsLog to;
        to.Copy(from, 0, 0);
        EXPECT_EQ(to.objLogShared->LocationType, QLatin1String(c.copied)) << c.insName << " " << c.stored;
        EXPECT_EQ(to.TestLocationType(), QLatin1String(c.inForce)) << c.insName << " " << c.stored;
        EXPECT_EQ(from.objLogShared->LocationType, QLatin1String(c.stored));
    }
}

// ---------------------------------------------------------------------------
// Zoomed copy

TEST_F(LogCopyZoomed, RangeOfIntervalsNumberedFromOne)
{
    target.Copy(source, 3, 5);
    ASSERT_EQ(target.LogIntervals.Count(), 3);
    for (qint32 i = 1; i <= 3; ++i)
        EXPECT_TRUE(target.LogIntervals.Record(i) == source.LogIntervals.Record(i + 2)) << i;
    EXPECT_EQ(target.LogIntervals.Item(1).SampleTime.hh_mm_ss(), QStringLiteral("10:02:00"));
    EXPECT_EQ(target.LogIntervals.Item(2).LeqA(0).Value(), 84.0f);
    EXPECT_TRUE(target.LogIntervals.Item(2).OverloadedA);
    EXPECT_EQ(target.LogIntervals.Item(1).objLogShared, target.objLogShared);
    // The source keeps only its intervals 2 and 3: the copy, only its first.
    EXPECT_EQ(target.LogIntervals.CutIntervals, QStringList{QStringLiteral("1~1")});
    EXPECT_TRUE(target.LogIntervals.IntervalsToBeIncluded);
    EXPECT_FALSE(target.LogIntervals.Item(1).isExcluded);
    EXPECT_TRUE(target.LogIntervals.Item(2).isExcluded);

    // From the start of the range to the end of its last interval.
    EXPECT_EQ(dateText(target.StartDate), QStringLiteral("1/3/2024"));
    EXPECT_EQ(target.StartTime.hh_mm_ss(), QStringLiteral("10:02:00"));
    EXPECT_EQ(dateText(target.EndDate), QStringLiteral("1/3/2024"));
    EXPECT_EQ(target.EndTime.hh_mm_ss(), QStringLiteral("10:05:00"));
    EXPECT_EQ(target.getTime(QStringLiteral("s"), true, false), 180.0f);
}

// Three one-minute intervals from 10:00:00 last three minutes, whichever way
// the length is asked for.
TEST_F(LogCopyZoomed, LengthOfTheRange)
{
    target.Copy(source, 1, 3);
    EXPECT_EQ(target.StartTime.hh_mm_ss(), QStringLiteral("10:00:00"));
    EXPECT_EQ(target.EndTime.hh_mm_ss(), QStringLiteral("10:03:00"));
    bool checked = true;
    EXPECT_EQ(target.getTime(QStringLiteral("s"), true, true, &checked), 180.0f);
    EXPECT_FALSE(checked);
    // The instrument's measured time is the source's alone: the copy's length
    // comes from its own intervals.
    EXPECT_EQ(target.MeasurementTimeFromInstrument, 0);
    EXPECT_EQ(target.getTime(QStringLiteral("m"), false, false), 3.0f);
    EXPECT_EQ(target.LogLengthText(), QStringLiteral("3 mins"));

    // A single interval lasts one logging interval.
    clsLog single;
    single.Copy(source, 10, 10);
    EXPECT_EQ(single.StartTime.hh_mm_ss(), QStringLiteral("10:09:00"));
    EXPECT_EQ(single.EndTime.hh_mm_ss(), QStringLiteral("10:10:00"));
    EXPECT_EQ(single.getTime(QStringLiteral("s"), true, false), 60.0f);
}

// A range ending just before midnight ends on the next day.
TEST_F(LogCopyZoomed, EndOfTheRangeOverMidnight)
{
    clsLog late;
    late.setMode(clsLog::modeBroadband());
    late.Interval = 60;
    for (const char *t : {"23:57:30", "23:58:30", "23:59:30"}) {
        clsLogInterval item;
        item.Initialize(late.objLogShared);
        item.SampleDate.setDate(QStringLiteral("01/03/2024"));
        item.SampleTime.setTime(QLatin1String(t));
        late.LogIntervals.Add(item);
    }
    struct Case { qint32 first, last; const char *start; float seconds; } cases[] = {
        {2, 3, "23:58:30", 120}, {3, 3, "23:59:30", 60}, {1, 3, "23:57:30", 180},
    };
    for (const Case &c : cases) {
        clsLog zoom;
        zoom.Copy(late, c.first, c.last);
        EXPECT_EQ(dateText(zoom.StartDate), QStringLiteral("1/3/2024")) << c.first;
        EXPECT_EQ(zoom.StartTime.hh_mm_ss(), QLatin1String(c.start)) << c.first;
        EXPECT_EQ(dateText(zoom.EndDate), QStringLiteral("2/3/2024")) << c.first;
        EXPECT_EQ(zoom.EndTime.hh_mm_ss(), QStringLiteral("00:00:30")) << c.first;
        EXPECT_EQ(zoom.getTime(QStringLiteral("s"), true, false), c.seconds) << c.first;
    }
}

// A zoomed copy carries the header, the intervals and the Ln numbers, but no
// cumulative value until it is recalculated.
TEST_F(LogCopyZoomed, CumulativeValuesAreZeroHeaderKept)
{
    target.Copy(source, 3, 5);
    expectHeaderOf(target, source);
    EXPECT_FALSE(target.FullyCalculated) << "nothing is worked out for it yet";
    ASSERT_EQ(target.LastBand(), 33);
    for (int b = 0; b <= 33; ++b) {
        const QString band = QStringLiteral(" band %1").arg(b);
        expectPair(target.LeqCumA(b), 0, 0, QStringLiteral("Leq") + band);
        expectPair(target.LminCumA(b), 0, 0, QStringLiteral("Lmin") + band);
        expectPair(target.LmaxCumA(b), 0, 0, QStringLiteral("Lmax") + band);
        for (qint16 n = 1; n <= 10; ++n)
            expectPair(target.LnCumA(n, b), 0, 0, QStringLiteral("Ln%1").arg(n) + band);
    }
    for (const NamedValue &v : kCopiedValues)
        expectPair(v.get(target), 0, 0, QLatin1String(v.name));
    expectPair(target.LAvgCumA(), 0, 0, QStringLiteral("LAvgCumA"));
    expectPair(target.TWACumA(), 0, 0, QStringLiteral("TWACumA"));
    // The dates and times of the extremes are not taken.
    for (const clsDate *d : {&target.LminCumDateA, &target.LmaxCumDateA, &target.PeakCumDateA})
        EXPECT_EQ(dateText(*d), QStringLiteral("1/1/1900"));
    for (const clsTime *t : {&target.LminCumTimeA, &target.LmaxCumTimeA, &target.PeakCumTimeA})
        EXPECT_EQ(t->getTimeAsSeconds(), 0);
    // Rows and peaks come along as in a whole copy.
    EXPECT_EQ(notesOf(target.DoseLogIntervals), (QStringList{QStringLiteral("source 1"), QStringLiteral("source 2")}));
    EXPECT_EQ(durationsOf(target.Peaks), (std::vector<float>{1.5f, 2.5f}));
}

// A zoomed copy leaves out what its source leaves out of the same intervals,
// under its own numbering: of the source's intervals 11 to 30, its 1 to 20.
TEST_F(LogCopyZoomed, RangesLeftOutFallOnTheCopysIntervals)
{
    clsLog log;
    log.setMode(clsLog::modeBroadband());
    log.Interval = 60;
    for (int i = 0; i < 40; ++i) {
        clsLogInterval item;
        item.Initialize(log.objLogShared);
        item.SampleTime.setTimeFromSeconds(8 * 3600 + i * 60);
        log.LogIntervals.Add(item);
    }
    struct Case {
        const char *what;
        bool kept;             // the ranges are the only intervals kept
        QStringList ranges;
        QStringList copied;    // the copy's ranges
        bool copiedKept;
        qint32 keptInCopy;     // of its 20 intervals
    } cases[] = {
        {"left out inside", false, {"15~20"}, {"5~10"}, false, 14},
        {"left out across the start", false, {"5~14"}, {"1~4"}, false, 16},
        {"left out across the end", false, {"25~35"}, {"15~20"}, false, 14},
        {"left out covering the range", false, {"5~35"}, {"1~20"}, false, 0},
        {"left out elsewhere", false, {"1~5", "36~40"}, {}, false, 20},
        {"several, one of them inside", false, {"1~5", "12~12", "31~31"}, {"2~2"}, false, 19},
        {"kept inside", true, {"15~24"}, {"5~14"}, true, 10},
        {"kept across both ends", true, {"5~14", "25~35"}, {"1~4", "15~20"}, true, 10},
        {"kept covering the range", true, {"1~40"}, {"1~20"}, true, 20},
        {"kept elsewhere: every interval left out", true, {"1~5"}, {"1~20"}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.LogIntervals.CutIntervals = c.ranges;
        log.LogIntervals.IntervalsToBeIncluded = c.kept;
        clsLog zoom;
        zoom.Copy(log, 11, 30);
        EXPECT_EQ(zoom.LogIntervals.CutIntervals, c.copied);
        EXPECT_EQ(zoom.LogIntervals.IntervalsToBeIncluded, c.copiedKept);
        EXPECT_EQ(zoom.LogIntervals.CutRanges().KeptCount(20), c.keptInCopy);
        for (qint32 n = 1; n <= 20; ++n)
            EXPECT_EQ(zoom.LogIntervals.IsExcluded(n), log.LogIntervals.IsExcluded(n + 10)) << n;
        EXPECT_EQ(zoom.getTime(QStringLiteral("s"), false, true), 60.0f * float(c.keptInCopy));
    }
}

TEST_F(LogCopyZoomed, CopyIsDeep)
{
    target.Copy(source, 3, 5);
    clsLogInterval item = target.LogIntervals.Item(1);
    item.LeqA(0).setValue(1);
    item.LnA(3, 33).setValue(1);
    target.LogIntervals.Commit(item, 1);
    target.LogIntervals.Add(item);
    target.Peaks.item(1)->SampleDuration = 99;
    target.DoseLogIntervals.item(2)->Note = QStringLiteral("changed");
    target.StartTime.Hours = 1;
    target.setLnNumberA(2, 1);

    EXPECT_EQ(source.LogIntervals.Count(), 10);
    EXPECT_EQ(source.LogIntervals.Item(3).LeqA(0).Value(), 83.0f);
    EXPECT_EQ(source.LogIntervals.Item(3).LnA(3, 33).Value(), 63.0f);
    EXPECT_EQ(durationsOf(source.Peaks), (std::vector<float>{1.5f, 2.5f}));
    EXPECT_EQ(notesOf(source.DoseLogIntervals), (QStringList{QStringLiteral("source 1"), QStringLiteral("source 2")}));
    EXPECT_EQ(source.StartTime.hh_mm_ss(), QStringLiteral("10:00:00"));
    EXPECT_EQ(source.LnNumberA(2), 10);
    expectPair(source.LeqCumA(0), 100, 100.25f, QStringLiteral("source LeqCumA(0)"));
}

// An interval number beyond the source's store fails, and the error reaches the caller.
TEST_F(LogCopyZoomed, IntervalOutsideTheStoreFails)
{
    const qint32 beyond = source.LogIntervals.Capacity() + 1;
    try {
        target.Copy(source, 3, beyond);
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrSubscript);
    }
}
