// A log's element in XML data files: the writer (generic and compact layouts)
// and the reader.

#include "clsLog.h"

#include "AppError.h"
#include "InputField.h"
#include "IntervalElement.h"
#include "MarkedText.h"
#include "OffMainThread.h"
#include "basNumbers.h"
#include "basShownText.h"
#include "basStrings.h"
#include "basTimeText.h"
#include "basXML.h"

#include <cmath>
#include <functional>
#include <tuple>
#include <utility>

namespace {

QString date(const clsDate &d) { return d.FileText(); }

// A whole number in an attribute of the log element; nothing when it is absent
// or no number, "6: Overflow" beyond 16 bits.
std::optional<qint16> meterRule(pugi::xml_node node, const char *attribute)
{
    double value = 0;
    if (!node.attribute(attribute)
        || !ParseFileNumber(GetAttrString(node, QString(), QLatin1String(attribute)), &value))
        return std::nullopt;
    return RoundToInt16(value);
}

// The exposure time a Brevan meter worked its own values over, which a log
// saved while it showed others writes beside them: none unless it is a
// positive number a float holds.
std::optional<float> meterExposureTime(pugi::xml_node node)
{
    double hours = 0;
    if (!node.attribute("meter-et") || !ParseFileNumber(GetAttrString(node, QString(), QStringLiteral("meter-et")), &hours))
        return std::nullopt;
    const float held = float(hours);
    return std::isfinite(held) && held > 0 ? std::optional<float>(held) : std::nullopt;
}

// A value written also when it is 0 (the compact layout's fixed fields); one
// that is no number (an overflowed dose) is left out, as the generic layout
// leaves it out, so the log can still be saved.
QString number(const QString &name, float value)
{
    if (!std::isfinite(value))
        return QString();
    return SetTagString(name, NumberText(double(value), 7));
}

// The firmware attribute as a data set writes it (none for 0).
QString instrumentFirmware(float version)
{
    return SetAttrSingleExact(QStringLiteral("instrument-firmware"), version);
}

// A level as a reader gets it back from the file: written with seven digits,
// none for 0 or a value that is no number.
float levelAsRead(float value)
{
    if (value == 0 || !std::isfinite(value))
        return 0;
    double read = 0;
    if (!ParseFileNumber(NumberText(double(value), 7), &read))
        return 0;
    return float(read);
}

} // namespace

bool clsLog::UsesCompactLayout() const
{
    return IsTaveraMeter() && FirmwareVersion > 1.05f;
}

void clsLog::writeBands(clsStringBuffer &buffer, const QString &container, std::vector<clsValue> &values, int last)
{
    QString body;
    for (int b = 0; b <= last; ++b)
        body += SetTagSingle(clsLogInterval::BandElementName(*objLogShared, qint16(b)), band(values, b).CalcValue());
    if (!body.isEmpty())
        buffer.append(QLatin1Char('<') + container + QLatin1Char('>') + body + QStringLiteral("</") + container
                      + QLatin1Char('>'));
}

void clsLog::writeCutRanges(clsStringBuffer &buffer) const
{
    if (LogIntervals.CutIntervals.isEmpty())
        return;
    buffer.append(QStringLiteral("<cutintvls incl=\"")
                  + (LogIntervals.IntervalsToBeIncluded ? QStringLiteral("true") : QStringLiteral("false"))
                  + QStringLiteral("\">"));
    for (const QString &range : LogIntervals.CutIntervals)
        buffer.append(QStringLiteral("<cutintvl>") + XmlElementText(XmlEscape(range)) + QStringLiteral("</cutintvl>"));
    buffer.append(QStringLiteral("</cutintvls>"));
}

void clsLog::writeHeader(clsStringBuffer &buffer, bool compact)
{
    buffer.append(SetTagInteger(QStringLiteral("md"), Mode()));
    buffer.append(SetTagBoolean(QStringLiteral("calc"), FullyCalculated));
    buffer.append(SetTagSingle(QStringLiteral("sl"), objLogOptions.ExposureTime));
    buffer.append(SetTagInteger(QStringLiteral("cri"), Criterion));
    buffer.append(SetTagInteger(QStringLiteral("ex"), Exchange));
    if (Mode() == modeBroadband())
        buffer.append(SetTagString(QStringLiteral("lcn"), LocationType()));
    buffer.append(SetTagString(QStringLiteral("note"), Note));
    buffer.append(SetTagString(QStringLiteral("fdt"), date(FactoryCalibDate)));
    buffer.append(SetTagString(QStringLiteral("cdt"), date(CalibDate)));
    buffer.append(SetTagString(QStringLiteral("ctm"), CalibTime.hh_mm_ss()));
    buffer.append(SetTagString(QStringLiteral("sdt"), date(StartDate)));
    buffer.append(SetTagString(QStringLiteral("stm"), StartTime.hh_mm_ss()));
    buffer.append(SetTagString(QStringLiteral("edt"), date(EndDate)));
    buffer.append(SetTagString(QStringLiteral("etm"), EndTime.hh_mm_ss()));
    if (MeasurementTimeFromInstrument != 0)
        buffer.append(SetTagString(QStringLiteral("mti"), QString::number(MeasurementTimeFromInstrument)));
    buffer.append(SetTagBoolean(QStringLiteral("ol"), IsLoggingOverLoaded));
    buffer.append(SetTagLong(QStringLiteral("interval"), Interval));
    // The meter's region: written whenever the log has one, so a log in the
    // generic layout that read one keeps it through a save. Without a region
    // (every log but a hand-held meter's) the element is absent as before.
    buffer.append(SetTagString(QStringLiteral("region"), Region));
    buffer.append(SetTagString(QStringLiteral("th"), Threshold));
    buffer.append(SetTagString(QStringLiteral("rng"), Range));
}

void clsLog::writeChannelA(clsStringBuffer &buffer, bool compact)
{
    const int last = objLogShared->LastBand();
    buffer.append(QStringLiteral("<ca>"));
    buffer.append(SetTagString(QStringLiteral("tw"), mTimeWeightA));
    buffer.append(SetTagString(QStringLiteral("fw"), mFreqWeightA));
    // The values are written as measured, in the weighting measured; the
    // weighting the bands are shown in is named only while it is another, so
    // the file of a log never shown otherwise is as it always was.
    if (IsFreqWeightAConverted())
        buffer.append(SetTagString(QStringLiteral("sfw"), mShownFreqWeightA));
    if (compact) {
        // Only the overall levels, their containers always present.
        buffer.append(QStringLiteral("<leq>") + SetTagSingle(QStringLiteral("f"), LeqCumA(0).CalcValue())
                      + QStringLiteral("</leq>"));
        buffer.append(QStringLiteral("<lmin>") + SetTagSingle(QStringLiteral("f"), LminCumA(0).CalcValue())
                      + QStringLiteral("</lmin>"));
        buffer.append(QStringLiteral("<lmax>") + SetTagSingle(QStringLiteral("f"), LmaxCumA(0).CalcValue())
                      + QStringLiteral("</lmax>"));
        buffer.append(number(QStringLiteral("lavg"), mObjLAvgCumA.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("le"), mSELCumA.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("lex"), mLepdETCumA.CalcValue()));
        // "dose" means the dose over the measured time in both layouts, so a file
        // read back keeps its values.
        buffer.append(number(QStringLiteral("dose"), mDoseMTCumA.CalcValue()));
        buffer.append(number(QStringLiteral("dh"), mDoseHourA.CalcValue()));
        buffer.append(number(QStringLiteral("pa2h"), mPa2hCumA.CalcValue()));
    } else {
        writeBands(buffer, QStringLiteral("leq"), mLeqCumA, last);
        writeBands(buffer, QStringLiteral("lmin"), mLminCumA, last);
        writeBands(buffer, QStringLiteral("lmax"), mLmaxCumA, last);
        // A hand-held meter's average level, which the reader takes in either
        // layout: a log in this layout that holds one (an older firmware's log
        // read from a file, or pasted from a newer one's) keeps it through a
        // save. Left out when there is none, so the files of other logs are as
        // they were.
        buffer.append(SetTagSingle(QStringLiteral("lavg"), mObjLAvgCumA.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("peak"), mPeakCumA.CalcValue()));
        buffer.append(SetTagString(QStringLiteral("lmindt"), date(LminCumDateA)));
        buffer.append(SetTagString(QStringLiteral("lmintm"), LminCumTimeA.hh_mm_ss()));
        buffer.append(SetTagString(QStringLiteral("lmaxdt"), date(LmaxCumDateA)));
        buffer.append(SetTagString(QStringLiteral("lmaxtm"), LmaxCumTimeA.hh_mm_ss()));
        buffer.append(SetTagString(QStringLiteral("peakdt"), date(PeakCumDateA)));
        buffer.append(SetTagString(QStringLiteral("peaktm"), PeakCumTimeA.hh_mm_ss()));
        buffer.append(SetTagSingle(QStringLiteral("dose"), mDoseMTCumA.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("edose"), mDoseETCumA.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("lex"), mLepdETCumA.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("mlex"), mLepdMTCumA.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("le"), mSELCumA.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("ltm3"), mLtm3CumA.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("ltm5"), mLtm5CumA.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("dh"), mDoseHourA.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("pa2h"), mPa2hCumA.CalcValue()));
        // A Brevan meter's own figures where the log shows others (0 included:
        // the meter gave none, and one worked out is not to pass for its own).
        if (MeterFiguresAside()) {
            for (const auto &[name, meters, shown] :
                 {std::tuple{QStringLiteral("meteredose"), mReading->meterDoseET, &mDoseETCumA},
                  std::tuple{QStringLiteral("meterdh"), mReading->meterDoseHour, &mDoseHourA},
                  std::tuple{QStringLiteral("meterpa2h"), mReading->meterPa2h, &mPa2hCumA}})
                if (NumberText(double(meters), 7) != NumberText(double(shown->CalcValue()), 7))
                    buffer.append(number(name, meters));
        }
    }
    if (IsLnNumbersOn) {
        for (qint16 n = 1; n <= clsLogShared::NumberOfLns(); ++n) {
            const qint16 percentile = mLnNumberA[std::size_t(n - 1)];
            if (percentile == 0)
                continue;
            QString body;
            for (int b = 0; b <= last; ++b)
                body += SetTagSingle(clsLogInterval::BandElementName(*objLogShared, qint16(b)),
                                     LnCumA(n, b).CalcValue());
            // A position in use keeps its number even when every value is 0 (a
            // short log, a meter that sent none), so the file opens with it again.
            const QString name = QStringLiteral("ln") + QString::number(n);
            buffer.append(QLatin1Char('<') + name + QStringLiteral(" no=\"") + QString::number(percentile)
                          + QStringLiteral("\">") + body + QStringLiteral("</") + name + QLatin1Char('>'));
        }
    }
    buffer.append(QStringLiteral("</ca>"));
}

void clsLog::writeChannelB(clsStringBuffer &buffer, bool compact)
{
    buffer.append(QStringLiteral("<cb>"));
    buffer.append(SetTagString(QStringLiteral("tw"), mTimeWeightB));
    buffer.append(SetTagString(QStringLiteral("fw"), mFreqWeightB));
    buffer.append(SetTagSingle(QStringLiteral("leq"), LeqCumB.CalcValue()));
    buffer.append(SetTagSingle(QStringLiteral("lmin"), LminCumB.CalcValue()));
    buffer.append(SetTagSingle(QStringLiteral("lmax"), LmaxCumB.CalcValue()));
    buffer.append(SetTagSingle(QStringLiteral("peak"), PeakCumB.CalcValue()));
    if (!compact) {
        buffer.append(SetTagSingle(QStringLiteral("dose"), DoseMTCumB.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("edose"), DoseETCumB.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("lex"), LepdETCumB.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("plex"), LepdMTCumB.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("le"), SELCumB.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("dh"), DoseHourB.CalcValue()));
        buffer.append(SetTagSingle(QStringLiteral("pa2h"), Pa2hCumB.CalcValue()));
    }
    buffer.append(QStringLiteral("</cb>"));
}

QString clsLog::SetTagData(bool blnIncludeIntervals, const LogInstrument *dataSet)
{
    clsStringBuffer buffer;
    WriteTagData(blnIncludeIntervals, buffer, dataSet);
    return buffer.getString();
}

void clsLog::WriteTagData(bool blnIncludeIntervals, clsStringBuffer &buffer, const LogInstrument *dataSet)
{
    const bool compact = UsesCompactLayout();
    QString attributes = SetAttrString(QStringLiteral("name"), Name);
    // The layout and the model's rules follow the log's own instrument, which
    // the reader would otherwise take from the data set: a log of another
    // firmware (or model) pasted into it names its own, compared as the file
    // holds them. The logs a data set was read or downloaded with hold its own,
    // and their elements stay as they were.
    if (dataSet) {
        if (const QString model = XmlEscape(InsName); model != XmlEscape(dataSet->insName))
            attributes += QStringLiteral(" instrument-name=\"") + model + QLatin1Char('"');
        const QString firmware = instrumentFirmware(FirmwareVersion);
        if (firmware != instrumentFirmware(dataSet->firmwareVersion))
            attributes += firmware.isEmpty() ? QStringLiteral(" instrument-firmware=\"0\"") : firmware;
    }
    // A log given another criterion or exchange rate than its instrument's own
    // keeps the instrument's with it: an old dose meter's interval levels were
    // worked out in them, a Brevan meter's own values hold only in them. Without
    // the record, the log's own are the instrument's.
    if ((IsOldDoseMeter() || IsBrevanMeter()) && mReading
        && (mReading->meterCriterion != Criterion || mReading->meterExchange != Exchange))
        attributes += SetAttrString(QStringLiteral("meter-cri"), QString::number(mReading->meterCriterion))
                      + SetAttrString(QStringLiteral("meter-ex"), QString::number(mReading->meterExchange));
    // The exposure time a Brevan meter worked its own figures over, written while
    // the log shows others: it also tells that the meter's own figures are in the
    // file (where they differ, beside those shown).
    if (MeterFiguresAside())
        attributes += SetAttrSingleExact(QStringLiteral("meter-et"), mReading->meterExposureTime);
    buffer.append(QStringLiteral("<log") + attributes + QLatin1Char('>'));
    writeHeader(buffer, compact);
    writeChannelA(buffer, compact);
    if (IsChannelBOn)
        writeChannelB(buffer, compact);

    if (blnIncludeIntervals) {
        const qint32 count = LogIntervals.Count();
        if (count != 0) {
            buffer.append(QStringLiteral("<intvls>"));
            // Written from a snapshot of the records, which a buffer that defers
            // its work writes on another thread (a long log takes seconds).
            buffer.appendWork([records = LogIntervals.Share(), shared = *objLogShared, channelB = IsChannelBOn,
                               aside = MeterFiguresAside()](clsStringBuffer &out) {
                records.forEach([&](qint32, const LogInterval &record) {
                    AppendIntervalElement(out, record, shared, channelB, aside);
                });
            });
            buffer.append(QStringLiteral("</intvls>"));
            writeCutRanges(buffer);
        }
        if (!Peaks.isEmpty()) {
            buffer.append(QStringLiteral("<peak-intvls>"));
            for (const auto &entry : Peaks)
                buffer.append(entry.item->SetTagData());
            buffer.append(QStringLiteral("</peak-intvls>"));
        }
    } else {
        // The ranges left out are part of the log, though they change no value
        // held.
        writeCutRanges(buffer);
    }
    if (SaveDoseCalc && !DoseLogIntervals.isEmpty()) {
        buffer.append(QStringLiteral("<dl-intvls>"));
        UnmarkedLogsRow unmarked(Criterion, Exchange, levelAsRead(LeqCumA(0).CalcValue()),
                                 levelAsRead(objLogOptions.ExposureTime));
        for (const auto &entry : DoseLogIntervals) {
            const clsDoseLogSample &row = *entry.item;
            // The writer marks a row only where the reader would take it wrongly.
            const float rowLeq = levelAsRead(row.Leq.Value());
            const bool reads = unmarked.Reads(row, rowLeq);
            if (row.OfLog == reads)
                unmarked.Take(row, rowLeq);
            buffer.append(row.SetTagData(reads));
        }
        buffer.append(QStringLiteral("</dl-intvls>"));
    }
    buffer.append(objLogOptions.SetTagData());
    buffer.append(QStringLiteral("</log>"));
}

// The log's own fields are its direct children (and those of ca and cb), never
// like-named fields of the lists nested in it. Each read notes the field, so an
// error can name it.
class LogFieldReader {
public:
    static constexpr XmlScope kOwn = XmlScope::Children;

    // A field given twice is refused: taking the first would keep half of it.
    QString text(pugi::xml_node n, const char *name) { return GetTagString(n, once(n, name), kOwn); }
    qint16 integer(pugi::xml_node n, const char *name) { return GetTagInteger(n, once(n, name), kOwn); }
    qint32 long32(pugi::xml_node n, const char *name) { return GetTagLong(n, once(n, name), kOwn); }
    float level(pugi::xml_node n, const char *name) { return level(n, QLatin1String(name)); }
    bool flag(pugi::xml_node n, const char *name) { return GetTagBoolean(n, once(n, name), kOwn); }
    float level(pugi::xml_node n, const QString &name) { return GetTagSingle(n, once(n, name), kOwn); }
    // A clock's reading: a time of day, hours 0 to 23 (a duration may have more).
    void clock(pugi::xml_node n, const char *name, clsTime &time) { TimeField(text(n, name), time, TimeKind::TimeOfDay); }
    // The one element of a name that holds others (none when absent); plainOnly as
    // for RefuseRepeatedElement.
    pugi::xml_node block(pugi::xml_node n, const char *name, bool plainOnly = true)
    {
        once(n, QLatin1String(name), plainOnly);
        return n.child(name);
    }
    // The element whose fields are read next ("ca", "ca/leq"; empty: the log's own).
    void within(const QString &element) { mElement = element; }
    // Marks the part of the element read next by other means.
    void reading(const QString &name) { mField = name; }
    const QString &field() const { return mField; }

private:
    QString at(const QString &name)
    {
        mField = mElement.isEmpty() ? name : mElement + QLatin1Char('/') + name;
        return name;
    }
    QString at(const char *name) { return at(QString(QLatin1String(name))); }
    QString once(pugi::xml_node n, const QString &name, bool plainOnly = true)
    {
        at(name);
        RefuseRepeatedElement(n, name.toUtf8().constData(), plainOnly);
        return name;
    }
    QString once(pugi::xml_node n, const char *name) { return once(n, QString(QLatin1String(name))); }

    QString mElement;
    QString mField;
};

AppError clsLog::FieldError(const AppError &error, const QString &logName, const QString &field)
{
    const QString where = FillMarks(LoadResStringEx(19009), ShownName(logName), field);
    const QString what = error.number() == ErrRepeated ? LoadResStringEx(19121) : error.description();
    return AppError(error.number(), what + QLatin1Char(' ') + where);
}

bool clsLog::GetData(pugi::xml_node node, const XmlDocumentPtr &document)
{
    LogFieldReader r;
    try {
        readElement(node, document, r);
    } catch (const AppError &e) {
        throw FieldError(e, Name, r.field());
    }
    return true;
}

void clsLog::readElement(pugi::xml_node node, const XmlDocumentPtr &document, LogFieldReader &r)
{
    r.reading(QStringLiteral("name"));
    Name = GetAttrString(node, QString(), QStringLiteral("name"));
    // A log of another model or firmware than its data set's names its own.
    if (const pugi::xml_attribute model = node.attribute("instrument-name"))
        InsName = QString::fromUtf8(model.value());
    r.reading(QStringLiteral("instrument-firmware"));
    if (node.attribute("instrument-firmware"))
        FirmwareVersion = GetAttrSingle(node, QString(), QStringLiteral("instrument-firmware"));
    // A Brevan log saved while it showed other values than its meter's own keeps
    // the meter's beside them, marked by the exposure time the meter worked over;
    // without the mark none of them is taken.
    r.reading(QStringLiteral("meter-et"));
    const std::optional<float> meterHours = IsBrevanMeter() ? meterExposureTime(node) : std::nullopt;
    setMode(r.integer(node, "md"));
    if (Mode() == modeBroadband())
        setLocationType(r.text(node, "lcn"));
    FullyCalculated = r.flag(node, "calc");
    objLogOptions.ExposureTime = r.level(node, "sl");
    Criterion = r.integer(node, "cri");
    Exchange = r.integer(node, "ex");
    Note = r.text(node, "note");
    FactoryCalibDate.setDateOrNone(r.text(node, "fdt"));
    CalibDate.setDateOrNone(r.text(node, "cdt"));
    r.clock(node, "ctm", CalibTime);
    StartDate.setDateOrNone(r.text(node, "sdt"));
    r.clock(node, "stm", StartTime);
    EndDate.setDateOrNone(r.text(node, "edt"));
    r.clock(node, "etm", EndTime);
    MeasurementTimeFromInstrument = r.long32(node, "mti");
    IsLoggingOverLoaded = r.flag(node, "ol");
    Interval = r.long32(node, "interval");
    IsChannelBOn = false;
    IsLnNumbersOn = false;
    Region = r.text(node, "region");
    Threshold = r.text(node, "th");
    Range = r.text(node, "rng");

    const int last = objLogShared->LastBand();
    std::array<std::optional<float>, 3> meterOwn;   // a Brevan meter's dose (ET), dose per hour, Pa²h
    if (const pugi::xml_node ca = r.block(node, "ca")) {
        r.within(QStringLiteral("ca"));
        setTimeWeightA(r.text(ca, "tw"));
        setFreqWeightA(r.text(ca, "fw"));
        // The weighting the bands are shown in, where it is another than
        // measured. A file of an earlier version that converted the bands in
        // place names the weighting measured as "mfw", its bands in "fw", and
        // may keep the overall values measured beside them: the log takes them
        // back into the weighting measured as it reads them (below, and its
        // intervals as they load), and is shown in the one they were saved in.
        mShownFreqWeightA.clear();
        mBandsToTakeBack.clear();
        QString bandsIn;   // the weighting a file of an earlier version holds the bands in
        std::array<std::optional<float>, 3> kept;
        if (ca.child("mfw")) {
            const QString measured = NormaliseFreqWeight(r.text(ca, "mfw"));
            if (measured != mFreqWeightA) {
                bandsIn = mFreqWeightA;
                mFreqWeightA = measured;
                const char *names[] = {"mleq", "mlmin", "mlmax"};
                for (std::size_t k = 0; k < kept.size(); ++k)
                    if (ca.child(names[k]))
                        kept[k] = r.level(ca, names[k]);
                // Its dose and exposure were worked out from the converted
                // bands' level (by a version that kept no level measured, or
                // in A): they are worked out again from what was measured.
                if ((!kept[0] && !kept[1] && !kept[2]) || bandsIn == QLatin1String("A"))
                    FullyCalculated = false;
            }
        }
        const QString shown = ca.child("sfw") ? NormaliseFreqWeight(r.text(ca, "sfw")) : bandsIn;
        if (const pugi::xml_node lavg = r.block(ca, "lavg"))
            mObjLAvgCumA.setValue(r.level(ca, "lavg"));
        const std::pair<const char *, std::vector<clsValue> *> levels[] = {
            {"leq", &mLeqCumA}, {"lmin", &mLminCumA}, {"lmax", &mLmaxCumA}};
        for (const auto &[name, values] : levels) {
            r.within(QStringLiteral("ca"));
            if (const pugi::xml_node container = r.block(ca, name)) {
                r.within(QStringLiteral("ca/") + QLatin1String(name));
                for (int b = 0; b <= last; ++b)
                    band(*values, b).setValue(
                        r.level(container, clsLogInterval::BandElementName(*objLogShared, qint16(b))));
            }
        }
        r.within(QStringLiteral("ca"));
        mPeakCumA.setValue(r.level(ca, "peak"));
        LminCumDateA.setDateOrNone(r.text(ca, "lmindt"));
        r.clock(ca, "lmintm", LminCumTimeA);
        LmaxCumDateA.setDateOrNone(r.text(ca, "lmaxdt"));
        r.clock(ca, "lmaxtm", LmaxCumTimeA);
        PeakCumDateA.setDateOrNone(r.text(ca, "peakdt"));
        r.clock(ca, "peaktm", PeakCumTimeA);
        mDoseMTCumA.setValue(r.level(ca, "dose"));
        mDoseETCumA.setValue(r.level(ca, "edose"));
        mLepdETCumA.setValue(r.level(ca, "lex"));
        mLepdMTCumA.setValue(r.level(ca, "mlex"));
        mSELCumA.setValue(r.level(ca, "le"));
        mLtm3CumA.setValue(r.level(ca, "ltm3"));
        mLtm5CumA.setValue(r.level(ca, "ltm5"));
        mDoseHourA.setValue(r.level(ca, "dh"));
        mPa2hCumA.setValue(r.level(ca, "pa2h"));
        // A Brevan meter's own figures, kept beside those the log showed when
        // saved where they differ: they go with the log's reading.
        const char *meterNames[] = {"meteredose", "meterdh", "meterpa2h"};
        for (std::size_t k = 0; k < meterOwn.size(); ++k)
            if (meterHours && ca.child(meterNames[k]))
                meterOwn[k] = r.level(ca, meterNames[k]);
        for (qint16 n = 1; n <= clsLogShared::NumberOfLns(); ++n) {
            const QByteArray name = "ln" + QByteArray::number(n);
            r.within(QStringLiteral("ca"));
            const pugi::xml_node ln = r.block(ca, name.constData(), false);
            if (!ln)
                continue;
            r.within(QStringLiteral("ca/") + QLatin1String(name));
            r.reading(QStringLiteral("ca/") + QLatin1String(name) + QStringLiteral("/no"));
            double percentile = 0;
            const qint16 no = ParseFileNumber(GetAttrString(ln, QString(), QStringLiteral("no")), &percentile)
                ? RoundToInt16(percentile) : qint16(0);
            mLnNumberA[std::size_t(n - 1)] = no;
            if (no == 0)
                continue;
            for (int b = 0; b <= last; ++b)
                LnCumA(n, b).setValue(r.level(ln, clsLogInterval::BandElementName(*objLogShared, qint16(b))));
            IsLnNumbersOn = true;
        }
        r.within(QString());
        if (!bandsIn.isEmpty())
            takeBandsBack(bandsIn, kept);
        if (shown != mFreqWeightA)
            mShownFreqWeightA = shown;
    }

    if (const pugi::xml_node cb = r.block(node, "cb")) {
        r.within(QStringLiteral("cb"));
        IsChannelBOn = true;
        setTimeWeightB(r.text(cb, "tw"));
        setFreqWeightB(r.text(cb, "fw"));
        LeqCumB.setValue(r.level(cb, "leq"));
        LminCumB.setValue(r.level(cb, "lmin"));
        LmaxCumB.setValue(r.level(cb, "lmax"));
        PeakCumB.setValue(r.level(cb, "peak"));
        DoseMTCumB.setValue(r.level(cb, "dose"));
        DoseETCumB.setValue(r.level(cb, "edose"));
        LepdETCumB.setValue(r.level(cb, "lex"));
        LepdMTCumB.setValue(r.level(cb, "plex"));
        SELCumB.setValue(r.level(cb, "le"));
        DoseHourB.setValue(r.level(cb, "dh"));
        Pa2hCumB.setValue(r.level(cb, "pa2h"));
        r.within(QString());
    }

    // The lists are read from every block that holds them, in order: a file with
    // two blocks of intervals has the intervals of both (and a save writes them
    // as one).
    r.reading(QStringLiteral("dl-intvls"));
    UnmarkedLogsRow unmarked(Criterion, Exchange, LeqCumA(0).CalcValue(), objLogOptions.ExposureTime);
    for (pugi::xml_node list = node.child("dl-intvls"); list; list = list.next_sibling("dl-intvls")) {
        for (pugi::xml_node item : list.children("dl-intvl")) {
            SaveDoseCalc = true;
            auto sample = std::make_shared<clsDoseLogSample>();
            if (!sample->GetData(item))
                sample->OfLog = unmarked.Take(*sample, sample->Leq.Value());
            DoseLogIntervals.add(sample);
        }
    }
    r.reading(QStringLiteral("peak-intvls"));
    for (pugi::xml_node list = node.child("peak-intvls"); list; list = list.next_sibling("peak-intvls")) {
        for (pugi::xml_node item : list.children("peak-intvl")) {
            auto peak = std::make_shared<clsPeak>();
            peak->GetData(item);
            Peaks.add(peak);
        }
    }
    r.reading(QStringLiteral("cutintvls"));
    bool cutsRead = false;
    for (pugi::xml_node cuts = node.child("cutintvls"); cuts; cuts = cuts.next_sibling("cutintvls")) {
        const QString incl = GetAttrString(cuts, QString(), QStringLiteral("incl"));
        double v = 0;
        const bool included = ParseFileNumber(incl, &v) ? v != 0 : incl.toUpper() == QLatin1String("TRUE");
        // Ranges are kept or left out as one: blocks that disagree cannot be both.
        if (cutsRead && included != LogIntervals.IntervalsToBeIncluded)
            throw AppError(ErrRepeated);
        LogIntervals.IntervalsToBeIncluded = included;
        cutsRead = true;
        for (pugi::xml_node item : cuts.children("cutintvl"))
            LogIntervals.CutIntervals.append(XmlUnescape(GetNodeText(item, QStringLiteral("cutintvl"))));
    }
    r.reading(QStringLiteral("disp"));
    if (const pugi::xml_node disp = r.block(node, "disp"))
        objLogOptions.GetData(disp, mLnNumberA);

    r.reading(QStringLiteral("intvls"));
    if (node.child("intvls")) {
        // A long log has a million of them, scattered through a document of
        // gigabytes: gathering them takes a noticeable moment, so the window
        // keeps painting meanwhile.
        mObjIntervalNodes = IntervalNodeList{
            document, RunOffMainThread(std::function<std::vector<pugi::xml_node>()>([node] {
                std::vector<pugi::xml_node> nodes;
                for (pugi::xml_node intvls = node.child("intvls"); intvls; intvls = intvls.next_sibling("intvls"))
                    for (pugi::xml_node item : intvls.children("intvl"))
                        nodes.push_back(item);
                return nodes;
            }))};
        mLngIntervalNodeCount = qint32(mObjIntervalNodes.nodes.size());
        computeLoadRanges();
    }

    // The log's reading. The meter's own rule, where the file records one (an
    // exchange rate of 0 for a meter that recorded none); else the log's as read.
    r.reading(QStringLiteral("meter-cri"));
    const std::optional<qint16> meterCriterion = meterRule(node, "meter-cri");
    r.reading(QStringLiteral("meter-ex"));
    const std::optional<qint16> meterExchange = meterRule(node, "meter-ex");
    std::shared_ptr<LogReading> reading = readingAsItStands();
    if (meterCriterion && meterExchange && *meterCriterion != 0) {
        reading->meterCriterion = *meterCriterion;
        reading->meterExchange = *meterExchange;
        // The intervals were saved with doses in the log's rule, their levels in
        // the meter's; and a Brevan meter's figures as saved are worked-out ones.
        reading->meterDoses = reading->meterCriterion == Criterion && reading->meterExchange == Exchange;
        reading->meterFigures = reading->meterDoses && LogIntervals.CutIntervals.isEmpty();
    }
    // A Brevan meter's own figures are those the file holds of them, worked
    // over the exposure time it names; where none is named, those it shows.
    reading->meterDoseET = meterOwn[0].value_or(reading->meterDoseET);
    reading->meterDoseHour = meterOwn[1].value_or(reading->meterDoseHour);
    reading->meterPa2h = meterOwn[2].value_or(reading->meterPa2h);
    if (meterHours) {
        reading->meterExposureTime = *meterHours;
        reading->meterFigures = true;
    }
    takeReading(std::move(reading));

    ClearBrevanChannelBExposure();
}

void clsLog::computeLoadRanges()
{
    mColLoadRanges.clear();
    const qint32 count = mLngIntervalNodeCount;
    // An empty interval list leaves nothing to load.
    if (count == 0)
        return;
    mIntervalsLoad = IntervalsLoad::ToLoad;
    qint32 chunk = Mode() == modeThirdOctave() ? 30 : Mode() == modeFullOctave() ? 55 : 100;
    const qint32 seventh = qint32(std::nearbyint(double(count) / 7.0));
    if (seventh > chunk)
        chunk = seventh;
    qint32 first = 1;
    while (true) {
        const qint32 last = mColLoadRanges.size() == 6 ? count : std::min(first + chunk - 1, count);
        mColLoadRanges.append(QString::number(first) + QLatin1Char('-') + QString::number(last));
        if (last == count)
            break;
        first = last + 1;
    }
}
