/*
 * Opens each input with the program's readers and writes what they produced as named fields of a
 * Record, so that dumps from two builds can be compared field by field. DumpInput reads the
 * input's bytes, either the whole file or an offset/length slice, and routes them by kind.
 * "replies" go to a binary-log or text-reply path chosen by the first byte, "taglog" bytes are
 * wrapped into an instrument-data document, and other kinds are written to a temporary file and
 * opened with clsFile. The dump functions nest (dumpFile, dumpDataSet, dumpLog, then intervals,
 * peaks and dose rows), each adding a prefix to the field names so that every field of a record is
 * unique.
 */
#include "DumpReading.h"

#include "AppError.h"
#include "BinaryLogRecords.h"
#include "BinaryProtocol.h"
#include "FuzzSupport.h"
#include "TextProtocol.h"
#include "clsDoseLogSample.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsLogOptions.h"
#include "clsPeak.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <ctime>
#include <exception>
#include <optional>

namespace readerdump {

namespace {

// Day, month and year without zero padding, separated by '/'.
QString dateText(const clsDate &d)
{
    return QStringLiteral("%1/%2/%3").arg(d.Day).arg(d.Month).arg(d.Year);
}

QString timeText(const clsTime &t)
{
    // Hours, minutes and seconds without zero padding, separated by ':'.
    return QStringLiteral("%1:%2:%3").arg(t.Hours).arg(t.Mins).arg(t.Secs);
}

// A value as read and the value in use.
QString valueText(const clsValue &v)
{
    return FloatText(v.Value()) + QLatin1Char(' ') + FloatText(v.CalcValue());
}

// A date value (days since 30/12/1899) with its calendar date.
QString dateValueText(double value)
{
    // The raw number is kept next to the converted date, so a change in either shows in the dump.
    return DoubleText(value) + QStringLiteral(" (") + dateText(clsDate::FromDateValue(value)) + QLatin1Char(')');
}

QString bandName(const clsLog &log, int band)
{
    // Band 0 is named "all"; any other band takes the log's own name for it from eStr.
    return band == 0 ? QStringLiteral("all") : log.eStr(qint16(band));
}

// Band values of an interval record as "band=value" items, every band of the
// log's mode (a band the record does not hold reads 0).
template <typename Get>
QString bandsText(const clsLog &log, Get get)
{
    // Covers bands 0 through LastBand inclusive, so there are LastBand+1 "name=value" items; in
    // this form the comparer's differingItems shows only the bands that changed.
    QStringList items;
    for (int b = 0; b <= log.LastBand(); ++b)
        items.append(bandName(log, b) + QLatin1Char('=') + DoubleText(get(b)));
    return items.join(QLatin1Char(' '));
}

// Indexed by parameter key from 1; entry 0 is unused, so the table names keys 1 to 26.
const char *const kParameterNames[] = {"",      "Leq",  "Lmin", "Lmax", "Peak", "LepdET", "LepdMT", "DoseET", "DoseMT",
                                       "DoseHour", "Ltm3", "Ltm5", "LE",   "Pa2h", "Overload", "Ln1", "Ln2", "Ln3",
                                       "Ln4",   "Ln5",  "Ln6",  "Ln7",  "Ln8",  "Ln9",  "Ln10",   "LAvg", "TWA"};

void dumpOptions(const clsLogOptions &o, const QString &p, Record &r)
{
    // Every field name carries the caller's prefix p, such as "ds1.Locations1.options.".
    r.field(p + QStringLiteral("ExposureTime"), o.ExposureTime);
    r.field(p + QStringLiteral("ChartStyle"), o.ChartStyle);
    r.field(p + QStringLiteral("ChartLineWidth"), o.ChartLineWidth);
    const std::pair<const char *, const clsFont *> fonts[] = {{"ChartNoteFont", &o.ChartNoteFont},
                                                             {"ChartLegendFont", &o.ChartLegendFont},
                                                             {"ChartAxisTitleFont", &o.ChartAxisTitleFont},
                                                             {"ChartTitleFont", &o.ChartTitleFont}};
    // Each font becomes one field holding its name and its size.
    for (const auto &[name, font] : fonts)
        r.field(p + QLatin1String(name), font->Name + QLatin1Char(' ') + FloatText(font->Size));
    // One line per channel and chart: each parameter's plottable and stored
    // plotted flag.
    for (qint16 chn = 1; chn <= 2; ++chn) {
        for (qint16 chart = 1; chart <= 2; ++chart) {
            QStringList items;
            // Each item is the parameter name, '=', then 'p' or '-' for plottable and 's' or '-'
            // for stored plotted, for example "Leq=p-".
            for (qint16 key = 1; key <= clsLogOptions::ParameterCount(); ++key)
                items.append(QLatin1String(kParameterNames[key]) + QLatin1Char('=')
                             + (o.Plottable(chn, chart, key) ? QLatin1Char('p') : QLatin1Char('-'))
                             + (o.StoredPlotted(chn, chart, key) ? QLatin1Char('s') : QLatin1Char('-')));
            r.field(p + QStringLiteral("show.%1-%2").arg(chn == 1 ? 'A' : 'B').arg(chart == 1 ? 'C' : 'I'),
                    items.join(QLatin1Char(' ')));
        }
    }
}

void dumpReading(const LogReading &g, const QString &p, Record &r)
{
    r.field(p + QStringLiteral("criterion"), g.criterion);
    r.field(p + QStringLiteral("exchange"), g.exchange);
    r.field(p + QStringLiteral("exposureTime"), g.exposureTime);
    r.field(p + QStringLiteral("cutIntervals"), g.cutIntervals.join(QLatin1Char(' ')));
    r.field(p + QStringLiteral("intervalsToBeIncluded"), g.intervalsToBeIncluded);
    r.field(p + QStringLiteral("meterCriterion"), g.meterCriterion);
    r.field(p + QStringLiteral("meterExchange"), g.meterExchange);
    r.field(p + QStringLiteral("meterExposureTime"), g.meterExposureTime);
    r.field(p + QStringLiteral("meterFigures"), g.meterFigures);
    r.field(p + QStringLiteral("meterDoses"), g.meterDoses);
    r.field(p + QStringLiteral("meterDoseET"), g.meterDoseET);
    r.field(p + QStringLiteral("meterDoseHour"), g.meterDoseHour);
    r.field(p + QStringLiteral("meterPa2h"), g.meterPa2h);
    // These lists hold bare numbers with no '=', so when they differ the comparer shows them
    // whole.
    const auto list = [](const std::vector<float> &values) {
        QStringList items;
        for (float v : values)
            items.append(FloatText(v));
        return items.join(QLatin1Char(' '));
    };
    r.field(p + QStringLiteral("leqA"), list(g.leqA));
    r.field(p + QStringLiteral("lminA"), list(g.lminA));
    r.field(p + QStringLiteral("lmaxA"), list(g.lmaxA));
    r.field(p + QStringLiteral("peakA"), g.peakA);
    r.field(p + QStringLiteral("lepdMTA"), g.lepdMTA);
    r.field(p + QStringLiteral("leqB"), g.leqB);
    r.field(p + QStringLiteral("lminB"), g.lminB);
    r.field(p + QStringLiteral("lmaxB"), g.lmaxB);
    r.field(p + QStringLiteral("peakB"), g.peakB);
}

void dumpInterval(const clsLog &log, const LogInterval &v, bool excluded, const QString &p, Record &r)
{
    // An interval that was not loaded gets only this field and none of its values.
    if (v.NotLoaded) {
        r.field(p + QStringLiteral("NotLoaded"), true);
        return;
    }
    r.field(p + QStringLiteral("excluded"), excluded);
    r.field(p + QStringLiteral("Interval"), qint64(v.mLngInterval));
    r.field(p + QStringLiteral("Criterion"), v.mIntCriterion);
    r.field(p + QStringLiteral("Exchange"), v.mIntExchange);
    r.field(p + QStringLiteral("SampleDate"), dateValueText(v.SampleDate));
    r.field(p + QStringLiteral("SampleTime"), qint64(v.SampleTime));
    const std::pair<const char *, const BandValues *> bands[] = {
        {"LeqA", &v.mObjLeqA},   {"LeqAv", &v.mObjLeqAv}, {"LminA", &v.mObjLminA},
        {"LminAv", &v.mObjLminAv}, {"LmaxA", &v.mObjLmaxA}, {"LmaxAv", &v.mObjLmaxAv}};
    for (const auto &[name, values] : bands)
        r.field(p + QLatin1String(name), bandsText(log, [values](int b) { return (*values)[b]; }));
    // Ln values are written once per position from 1 to LnValues::Positions, for both the A and Av
    // sets.
    for (int position = 1; position <= LnValues::Positions; ++position) {
        r.field(p + QStringLiteral("LnA%1").arg(position), bandsText(log, [&](int b) { return v.mObjLnA(b, position); }));
        r.field(p + QStringLiteral("LnAv%1").arg(position), bandsText(log, [&](int b) { return v.mObjLnAv(b, position); }));
    }
    r.field(p + QStringLiteral("LminTimeA"), qint64(v.LminTimeA));
    r.field(p + QStringLiteral("LmaxTimeA"), qint64(v.LmaxTimeA));
    r.field(p + QStringLiteral("PeakTimeA"), qint64(v.PeakTimeA));
    const std::pair<const char *, std::pair<double, double>> pairs[] = {
        {"PeakA", {v.PeakA, v.PeakAv}}, {"DoseA", {v.DoseA, v.DoseAv}}, {"LepdA", {v.LepdA, v.LepdAv}},
        {"SELA", {v.SELA, v.SELAv}},     {"Ltm3A", {v.Ltm3A, v.Ltm3Av}}, {"Ltm5A", {v.Ltm5A, v.Ltm5Av}},
        {"Pa2hA", {v.Pa2hA, v.Pa2hAv}}, {"LeqB", {v.LeqB, v.LeqBv}},   {"LminB", {v.LminB, v.LminBv}},
        {"LmaxB", {v.LmaxB, v.LmaxBv}}, {"PeakB", {v.PeakB, v.PeakBv}}, {"SELB", {v.SELB, v.SELBv}},
        {"LepdB", {v.LepdB, v.LepdBv}}, {"DoseB", {v.DoseB, v.DoseBv}}, {"Pa2hB", {v.Pa2hB, v.Pa2hBv}}};
    // Each pair is written as its two numbers in one field, separated by a space.
    for (const auto &[name, values] : pairs)
        r.field(p + QLatin1String(name), DoubleText(values.first) + QLatin1Char(' ') + DoubleText(values.second));
    r.field(p + QStringLiteral("OverloadedA"), v.OverloadedA);
    r.field(p + QStringLiteral("OverloadedB"), v.OverloadedB);
}

void dumpDoseRows(const DoseLogSamples &rows, const QString &p, Record &r)
{
    // The count comes first, then each row under a 1-based prefix such as "dose.3."; a null entry
    // writes only "empty" but still uses its number, so the rows after it keep their positions.
    r.field(p + QStringLiteral("count"), rows.count());
    int n = 0;
    for (const auto &entry : rows) {
        const QString q = p + QStringLiteral("%1.").arg(++n);
        if (!entry.item) {
            r.field(q + QStringLiteral("empty"), true);
            continue;
        }
        const clsDoseLogSample &s = *entry.item;
        r.field(q + QStringLiteral("key"), entry.key);
        r.field(q + QStringLiteral("Criterion"), s.Criterion);
        r.field(q + QStringLiteral("Exchange"), s.Exchange);
        r.field(q + QStringLiteral("SampleDate"), dateText(s.SampleDate));
        r.field(q + QStringLiteral("SampleTime"), timeText(s.SampleTime));
        r.field(q + QStringLiteral("Note"), s.Note);
        r.field(q + QStringLiteral("Leq"), valueText(s.Leq));
        r.field(q + QStringLiteral("DoseLeq"), s.DoseLeq);
        r.field(q + QStringLiteral("Duration"), timeText(s.Duration));
        r.field(q + QStringLiteral("OfLog"), s.OfLog);
        r.field(q + QStringLiteral("IsIncluded"), s.IsIncluded);
    }
}

void dumpLog(const clsLog &log, const QString &p, Record &r)
{
    r.field(p + QStringLiteral("Name"), log.Name);
    r.field(p + QStringLiteral("Mode"), log.Mode());
    r.field(p + QStringLiteral("LocationType"), log.LocationType());
    r.field(p + QStringLiteral("OctaveType"), log.OctaveType());
    r.field(p + QStringLiteral("Note"), log.Note);
    r.field(p + QStringLiteral("InsName"), log.InsName);
    r.field(p + QStringLiteral("FirmwareVersion"), log.FirmwareVersion);
    r.field(p + QStringLiteral("Threshold"), log.Threshold);
    r.field(p + QStringLiteral("Range"), log.Range);
    r.field(p + QStringLiteral("Region"), log.Region);
    r.field(p + QStringLiteral("SampleCount"), qint64(log.SampleCount));
    r.field(p + QStringLiteral("Number"), log.Number);
    r.field(p + QStringLiteral("LogId"), log.LogId);
    r.field(p + QStringLiteral("Selected"), log.Selected);
    r.field(p + QStringLiteral("IsZoomed"), log.IsZoomed);
    r.field(p + QStringLiteral("IsParent5Mins"), log.IsParent5Mins);
    r.field(p + QStringLiteral("FullyCalculated"), log.FullyCalculated);
    r.field(p + QStringLiteral("SaveDoseCalc"), log.SaveDoseCalc);
    r.field(p + QStringLiteral("IsEdited"), log.IsEdited());
    r.field(p + QStringLiteral("Criterion"), log.Criterion);
    r.field(p + QStringLiteral("Exchange"), log.Exchange);
    r.field(p + QStringLiteral("MeterCriterion"), log.MeterCriterion);
    r.field(p + QStringLiteral("MeterExchange"), log.MeterExchange);
    r.field(p + QStringLiteral("IsChannelBOn"), log.IsChannelBOn);
    r.field(p + QStringLiteral("IsLnNumbersOn"), log.IsLnNumbersOn);
    r.field(p + QStringLiteral("IsLoggingOverLoaded"), log.IsLoggingOverLoaded);
    r.field(p + QStringLiteral("Interval"), qint64(log.Interval));
    r.field(p + QStringLiteral("IsErraticIntervals"), log.IsErraticIntervals);
    r.field(p + QStringLiteral("FactoryCalibDate"), dateText(log.FactoryCalibDate));
    r.field(p + QStringLiteral("CalibDate"), dateText(log.CalibDate));
    r.field(p + QStringLiteral("CalibTime"), timeText(log.CalibTime));
    r.field(p + QStringLiteral("StartDate"), dateText(log.StartDate));
    r.field(p + QStringLiteral("StartTime"), timeText(log.StartTime));
    r.field(p + QStringLiteral("EndDate"), dateText(log.EndDate));
    r.field(p + QStringLiteral("EndTime"), timeText(log.EndTime));
    r.field(p + QStringLiteral("MeasurementTimeFromInstrument"), qint64(log.MeasurementTimeFromInstrument));
    r.field(p + QStringLiteral("LminCumA.when"), dateText(log.LminCumDateA) + QLatin1Char(' ') + timeText(log.LminCumTimeA));
    r.field(p + QStringLiteral("LmaxCumA.when"), dateText(log.LmaxCumDateA) + QLatin1Char(' ') + timeText(log.LmaxCumTimeA));
    r.field(p + QStringLiteral("PeakCumA.when"), dateText(log.PeakCumDateA) + QLatin1Char(' ') + timeText(log.PeakCumTimeA));
    r.field(p + QStringLiteral("FreqWeightA"), log.FreqWeightA());
    r.field(p + QStringLiteral("MeasuredFreqWeightA"), log.MeasuredFreqWeightA());
    r.field(p + QStringLiteral("TimeWeightA"), log.TimeWeightA());
    r.field(p + QStringLiteral("FreqWeightB"), log.FreqWeightB());
    r.field(p + QStringLiteral("TimeWeightB"), log.TimeWeightB());
    {
        QStringList numbers;
        // Ln numbers 1 to 10 go into one space-separated field.
        for (qint16 n = 1; n <= 10; ++n)
            numbers.append(QString::number(log.LnNumberA(n)));
        r.field(p + QStringLiteral("LnNumberA"), numbers.join(QLatin1Char(' ')));
    }

    // Cumulative values: channel A per band, its single values, channel B.
    r.field(p + QStringLiteral("LastBand"), log.LastBand());
    // One set of cumulative fields per band 0 to LastBand, each name suffixed with the band in
    // brackets, such as "LeqCumA[all]".
    for (int b = 0; b <= log.LastBand(); ++b) {
        const QString band = QLatin1Char('[') + bandName(log, b) + QLatin1Char(']');
        r.field(p + QStringLiteral("LeqCumA") + band, valueText(log.LeqCumA(b)));
        r.field(p + QStringLiteral("LminCumA") + band, valueText(log.LminCumA(b)));
        r.field(p + QStringLiteral("LmaxCumA") + band, valueText(log.LmaxCumA(b)));
        QStringList ln;
        for (qint16 n = 1; n <= 10; ++n)
            ln.append(QString::number(n) + QLatin1Char('=') + valueText(log.LnCumA(n, b)).replace(QLatin1Char(' '), QLatin1Char('/')));
        r.field(p + QStringLiteral("LnCumA") + band, ln.join(QLatin1Char(' ')));
    }
    const std::pair<const char *, const clsValue *> singles[] = {
        {"PeakCumA", &log.PeakCumA()},     {"DoseETCumA", &log.DoseETCumA()}, {"DoseMTCumA", &log.DoseMTCumA()},
        {"DoseHourA", &log.DoseHourA()},   {"LepdETCumA", &log.LepdETCumA()}, {"LepdMTCumA", &log.LepdMTCumA()},
        {"SELCumA", &log.SELCumA()},       {"Pa2hCumA", &log.Pa2hCumA()},     {"LAvgCumA", &log.LAvgCumA()},
        {"TWACumA", &log.TWACumA()},       {"Ltm3CumA", &log.Ltm3CumA()},     {"Ltm5CumA", &log.Ltm5CumA()},
        {"LeqCumB", &log.LeqCumB},         {"LminCumB", &log.LminCumB},       {"LmaxCumB", &log.LmaxCumB},
        {"PeakCumB", &log.PeakCumB},       {"DoseETCumB", &log.DoseETCumB},   {"DoseMTCumB", &log.DoseMTCumB},
        {"LepdETCumB", &log.LepdETCumB},   {"LepdMTCumB", &log.LepdMTCumB},   {"SELCumB", &log.SELCumB},
        {"DoseHourB", &log.DoseHourB},     {"Pa2hCumB", &log.Pa2hCumB}};
    for (const auto &[name, value] : singles)
        r.field(p + QLatin1String(name), valueText(*value));

    dumpOptions(log.objLogOptions, p + QStringLiteral("options."), r);
    r.field(p + QStringLiteral("HasReading"), log.HasReading());
    // Reading fields are written only when Reading() returns non-null; HasReading is recorded
    // either way.
    if (const LogReading *reading = log.Reading())
        dumpReading(*reading, p + QStringLiteral("reading."), r);

    // The intervals, as loaded.
    r.field(p + QStringLiteral("IntervalsIncomplete"), log.IntervalsIncomplete);
    r.field(p + QStringLiteral("IntervalsToCome"), log.IntervalsToCome());
    {
        QStringList ranges;
        // Each failed range is written as "first-last", all of them in one field.
        for (const auto &[first, last] : log.FailedLoadRanges())
            ranges.append(QStringLiteral("%1-%2").arg(first).arg(last));
        r.field(p + QStringLiteral("FailedLoadRanges"), ranges.join(QLatin1Char(' ')));
    }
    r.field(p + QStringLiteral("CutIntervals"), log.LogIntervals.CutIntervals.join(QLatin1Char(' ')));
    r.field(p + QStringLiteral("IntervalsToBeIncluded"), log.LogIntervals.IntervalsToBeIncluded);
    const qint32 count = log.LogIntervals.Count();
    r.field(p + QStringLiteral("IntervalCount"), qint64(count));
    // Intervals are numbered from 1, each under its own prefix such as "iv1.".
    for (qint32 i = 1; i <= count; ++i)
        dumpInterval(log, log.LogIntervals.Record(i), log.LogIntervals.IsExcluded(i), p + QStringLiteral("iv%1.").arg(i), r);

    // Peak samples and the exposure calculator's rows.
    r.field(p + QStringLiteral("PeakCount"), log.Peaks.count());
    int n = 0;
    // Peaks are numbered from 1; a null entry writes nothing but still uses its number.
    for (const auto &entry : log.Peaks) {
        const QString q = p + QStringLiteral("peak%1.").arg(++n);
        if (!entry.item)
            continue;
        r.field(q + QStringLiteral("PeakTime"), timeText(entry.item->PeakTime));
        r.field(q + QStringLiteral("SampleDuration"), entry.item->SampleDuration);
    }
    dumpDoseRows(log.DoseLogIntervals, p + QStringLiteral("dose."), r);
    dumpDoseRows(log.KeepDoseLogIntervals, p + QStringLiteral("keptDose."), r);
}

void dumpDataSet(const clsInsData &d, const QString &p, Record &r)
{
    r.field(p + QStringLiteral("NameX"), d.NameX);
    r.field(p + QStringLiteral("InsName"), d.InsName());
    r.field(p + QStringLiteral("InsSerial"), d.InsSerial);
    r.field(p + QStringLiteral("InsType"), d.InsType);
    r.field(p + QStringLiteral("FirmwareVersion"), d.FirmwareVersion);
    r.field(p + QStringLiteral("IsTaveraS"), d.IsTaveraS);
    r.field(p + QStringLiteral("IsTaveraE"), d.IsTaveraE);
    r.field(p + QStringLiteral("IsTaveraSE"), d.IsTaveraSE);
    r.field(p + QStringLiteral("LastSuccessful"), qint64(d.LastSuccessful));
    r.field(p + QStringLiteral("InsDataId"), d.InsDataId);
    const std::pair<const char *, const LogCollection *> collections[] = {
        {"Locations", &d.Locations}, {"Octaves", &d.Octaves}, {"ThirdOctaves", &d.ThirdOctaves}};
    for (const auto &[name, logs] : collections) {
        r.field(p + QLatin1String(name), logs->count());
        int n = 0;
        for (const auto &entry : *logs) {
            // The prefix combines the collection name and a 1-based position, such as
            // "Locations2."; the key is written even when the item is null.
            const QString q = p + QLatin1String(name) + QString::number(++n) + QLatin1Char('.');
            r.field(q + QStringLiteral("key"), entry.key);
            if (entry.item)
                dumpLog(*entry.item, q, r);
        }
    }
}

// What the user was shown, with the name of the temporary copy the input was
// opened from replaced by "<file>".
QString shown(QString text, const QString &path)
{
    // The full path is replaced first, then any remaining bare file name, then the temporary
    // location TempPath gives for an empty name, so the text does not depend on where the copy was
    // written.
    text.replace(path, QStringLiteral("<file>"));
    text.replace(QFileInfo(path).fileName(), QStringLiteral("<file>"));
    text.replace(fuzz::TempPath(QString()), QStringLiteral("<tmp>/"));
    return text;
}

void dumpMessages(const QString &path, Record &r)
{
    int n = 0;
    // Messages are numbered from 1 in the order TakeMessages returns them; the "message" prefix is
    // what the comparer keeps when a side crashed.
    for (const QString &message : fuzz::TakeMessages())
        r.field(QStringLiteral("message%1").arg(++n), shown(message, path));
}

void dumpFile(const QByteArray &bytes, const QString &extension, Record &r)
{
    // Every kind other than "replies" is opened from a temporary copy whose name ends in the given
    // extension.
    const QString path = fuzz::WriteFile(QStringLiteral("readerdump-input") + extension, bytes);
    // Takes any messages already pending, so the record holds only those raised while opening this
    // input.
    fuzz::TakeMessages();
    clsFile file;
    file.FileName = path;
    bool opened = false;
    QString thrown;
    // An AppError or std::exception from FileOpen is recorded as "thrown", and the input counts as
    // refused.
    try {
        opened = file.FileOpen();
    } catch (const AppError &e) {
        thrown = e.text();
    } catch (const std::exception &e) {
        thrown = QStringLiteral("std::exception: ") + QString::fromLocal8Bit(e.what());
    }
    r.field(QStringLiteral("outcome"), opened ? "opened" : "refused");
    if (!thrown.isEmpty())
        r.field(QStringLiteral("thrown"), shown(thrown, path));
    // The main window loads the intervals of what it opened.
    if (opened)
        r.field(QStringLiteral("intervalsLoaded"), fuzz::Settle(file));
    // Messages are collected after the open and the interval load, so they include whatever either
    // step raised.
    dumpMessages(path, r);
    r.field(QStringLiteral("IsOldStyle"), file.IsOldStyle());
    r.field(QStringLiteral("IsOlderFormat"), file.IsOlderFormat());
    r.field(QStringLiteral("IsChanged"), file.IsChanged());
    r.field(QStringLiteral("dataSets"), file.InstrumentDatas.count());
    int n = 0;
    for (const auto &entry : file.InstrumentDatas) {
        const QString p = QStringLiteral("ds%1.").arg(++n);
        r.field(p + QStringLiteral("key"), entry.key);
        if (entry.item)
            dumpDataSet(*entry.item, p, r);
    }
    // Background work is cancelled only after every field has been read from the file.
    file.CancelBackgroundWork();
}

struct FamilyIdentity {
    BinaryFamily family;
    const char *name;
    const char *insName;
    float firmware;
};
// Entries 0 to 3 are chosen by the first byte of a "replies" input; each sets the instrument name
// and firmware on the new data set before the entry is applied.
const FamilyIdentity kFamilies[] = {
    {BinaryFamily::Tavera, "Tavera", "Tavera S", 1.06f},
    {BinaryFamily::TaveraEarly, "TaveraEarly", "Tavera S", 1.05f},
    {BinaryFamily::Brevan, "Brevan", "TK216L", 1.01f},
    {BinaryFamily::BrevanEarly, "BrevanEarly", "TK216L", 1.00f},
};

// A binary log through the download's steps after the read: the list entry,
// the size check, then the memory. Printed as read (a download recalculates
// afterwards, which reads nothing more).
void dumpBinaryLog(const FamilyIdentity &identity, const QByteArray &bytes, Record &r)
{
    r.field(QStringLiteral("family"), identity.name);
    const BinaryLayout &layout = LayoutOf(identity.family);
    // The first entrySize bytes are the list entry and the bytes after it are the log memory.
    const QByteArray entry = bytes.left(layout.entrySize);
    if (entry.size() < layout.entrySize) {
        r.field(QStringLiteral("outcome"), "refused");
        r.field(QStringLiteral("refusal"), "entry short");
        return;
    }
    auto dataSet = std::make_shared<clsInsData>();
    dataSet->setInsName(QLatin1String(identity.insName));
    dataSet->FirmwareVersion = identity.firmware;
    dataSet->NameX = dataSet->InsName();
    std::shared_ptr<clsLog> log = dataSet->newLog();
    log->SaveDoseCalc = true;
    const auto refused = [&r](const QString &step, const QString &why) {
        r.field(QStringLiteral("outcome"), "refused");
        r.field(QStringLiteral("refusal"), step + QStringLiteral(": ") + why);
    };
    // Naming the log and applying the entry may throw AppError, which is recorded as an "entry"
    // refusal.
    try {
        log->Name = BinaryLogName(identity.family, entry);
        ApplyBinaryLogEntry(*log, identity.family, entry);
    } catch (const AppError &e) {
        refused(QStringLiteral("entry"), e.text());
        return;
    }
    const qint32 total = BinaryLogSize(entry);
    // A non-empty answer from LogSizeProblem ends the input as refused at the "size" step, before
    // any memory is read.
    const QString sizeProblem = LogSizeProblem(layout.headerSize, total);
    if (!sizeProblem.isEmpty()) {
        refused(QStringLiteral("size"), sizeProblem);
        return;
    }
    // Example: headerSize 64 and total 1088 give wanted 1024; with only 1000 bytes after the entry
    // the refusal reads "short: 1000 of 1024 bytes".
    const qsizetype wanted = qsizetype(total) - layout.headerSize;
    QByteArray memory = bytes.mid(layout.entrySize);
    if (memory.size() < wanted) {
        refused(QStringLiteral("memory"), QStringLiteral("short: %1 of %2 bytes").arg(memory.size()).arg(wanted));
        return;
    }
    // Bytes beyond the wanted length are dropped, so trailing data never reaches the reader.
    memory.truncate(wanted);
    try {
        ApplyBinaryLogMemory(*log, identity.family, entry, memory);
    } catch (const AppError &e) {
        refused(QStringLiteral("memory"), e.text());
        return;
    }
    // The log joins the data set only after its memory has been applied, and the set is dumped as
    // the only one, under "ds1.".
    dataSet->Locations.add(log);
    r.field(QStringLiteral("outcome"), "opened");
    dumpDataSet(*dataSet, QStringLiteral("ds1."), r);
}

// A text reply in each frame the meters use: its text, or why it is refused.
void dumpTextReply(const QByteArray &bytes, Record &r)
{
    // The outcome is always "opened"; each frame's failure is recorded as its own fields instead.
    r.field(QStringLiteral("outcome"), "opened");
    // Five frames: trailers 1, 2 and 3, then 2 and 3 padded.
    const TextFrame frames[] = {TextFrame{1}, TextFrame{2}, TextFrame{3}, TextFrame{2, true}, TextFrame{3, true}};
    for (const TextFrame &frame : frames) {
        // Gives prefixes such as "frame1." or "frame3padded.".
        const QString p = QStringLiteral("frame%1%2.").arg(frame.trailer).arg(frame.padded ? "padded" : "");
        // The problem field is written for every frame, and then either a text or a refusal
        // follows.
        r.field(p + QStringLiteral("problem"), TextFrameProblem(bytes, frame));
        try {
            const ReplyPayload payload = ReplyPayload::OfFrame(QByteArray("FZ"), bytes, frame);
            r.field(p + QStringLiteral("text"), InstrumentText(payload.bytes()));
        } catch (const AppError &e) {
            r.field(p + QStringLiteral("refusal"), e.text());
        }
    }
}

void dumpReplies(const QByteArray &bytes, Record &r)
{
    if (bytes.isEmpty()) {
        r.field(QStringLiteral("outcome"), "refused");
        r.field(QStringLiteral("refusal"), "empty input");
        return;
    }
    const QByteArray rest = bytes.mid(1);
    // Example: a first byte of 10 gives 10 % 8 = 2, so kFamilies[2], "Brevan"; 5 or 13 gives a
    // text reply. The selector byte itself is not passed on.
    const int selector = static_cast<unsigned char>(bytes.at(0)) % 8;
    if (selector < 4)
        dumpBinaryLog(kFamilies[selector], rest, r);
    else
        dumpTextReply(rest, r);
}

} // namespace

// Sets the C.UTF-8 locale variables, clears LANGUAGE and sets TZ to UTC, so the output does not
// depend on the machine's settings; tzset makes the C runtime read the new TZ before
// fuzz::Initialize runs.
void InitializeReading()
{
    // Nothing of the machine's own: the C locale and UTC, whatever the caller has.
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LANGUAGE");
    qputenv("TZ", "UTC");
    tzset();
    fuzz::Initialize();
}

bool IsReadableKind(const QString &kind)
{
    // Accepts the same kinds DumpInput sends somewhere: extensions with a leading '.', "taglog"
    // and "replies".
    return kind.startsWith(QLatin1Char('.')) || kind == QLatin1String("taglog") || kind == QLatin1String("replies");
}

void DumpInput(const Input &input, Record &r)
{
    // Every path below closes the record with end(), the unreadable ones included.
    r.begin(input.label);
    r.field(QStringLiteral("kind"), input.kind);
    QFile source(input.path);
    if (!source.open(QIODevice::ReadOnly)) {
        r.field(QStringLiteral("outcome"), "unreadable");
        r.end();
        return;
    }
    QByteArray bytes;
    // A negative length means the whole file; otherwise the slice starts at offset.
    if (input.length < 0) {
        bytes = source.readAll();
    } else if (source.seek(input.offset)) {
        bytes = source.read(input.length);
    }
    // A failed seek or a short read leaves fewer bytes than asked for, and the input is reported
    // as unreadable.
    if (input.length >= 0 && bytes.size() != input.length) {
        r.field(QStringLiteral("outcome"), "unreadable");
        r.end();
        return;
    }
    // "taglog" bytes are placed inside a fixed instrument-data document and opened as ".hwp"; any
    // other kind serves as the file's extension.
    if (input.kind == QLatin1String("replies"))
        dumpReplies(bytes, r);
    else if (input.kind == QLatin1String("taglog"))
        dumpFile(QByteArray("<INSDATA><NAME>Site</><INSNAME>TK257</><INSSERIAL>S1</><INSTYPE>3</><LOG>") + bytes
                     + "</LOG></INSDATA>",
                 QStringLiteral(".hwp"), r);
    else
        dumpFile(bytes, input.kind, r);
    // Every field for the input has been written by this point, whichever path it took.
    r.end();
}

} // namespace readerdump
