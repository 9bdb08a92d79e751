// Reading a log from the old tag-text format of project files.

#include "clsLog.h"

#include "AppError.h"
#include "InputField.h"
#include "basNumbers.h"
#include "basShared.h"

namespace {

// Reads the old format's values out of a text, each element removed as it is read.
class TagReader {
public:
    // `field` is kept up to date with the key being read, for the error of a
    // value that cannot be read.
    TagReader(QString &text, QString &field) : mText(text), mField(field) {}

    QString text(const QString &key) { return GetTagValue(at(key), mText); }
    QString block(const QString &key) { return GetTagValue(at(key), mText, true); }
    // Every block of a key the text holds whole, in order.
    QStringList blocks(const QString &key) { return TakeTagValues(at(key), mText); }
    // A clock's reading: a time of day, hours 0 to 23 (a duration may have more).
    void clock(const QString &key, clsTime &time) { TimeField(text(key), time, TimeKind::TimeOfDay); }

    // Numbers, with the decimal comma a Windows program in a comma locale wrote.
    double number(const QString &key) { return GetTagNumber(at(key), mText); }
    qint16 integer(const QString &key) { return WholeField16(text(key), DecimalComma::Read); }
    qint32 long32(const QString &key) { return WholeField32(text(key), DecimalComma::Read); }
    float level(const QString &key) { return SingleOf(number(key)); }
    // A flag that is missing or empty is off; any other text must be a truth
    // value or a number.
    bool flag(const QString &key) { return TruthField(text(key), DecimalComma::Read); }

private:
    const QString &at(const QString &key)
    {
        mField = key;
        return key;
    }

    QString &mText;
    QString &mField;
};

} // namespace

void clsLog::GetTagData(QString &strData)
{
    QString field;
    try {
        readTagText(strData, field);
    } catch (const AppError &e) {
        throw FieldError(e, Name, field);
    }
}

void clsLog::readTagText(QString &strData, QString &field)
{
    // The interval blocks use some of the log's own keys ("PA2HA", "PA2HB"):
    // take them out first, so the log reads only its own.
    // Every block is taken out, an empty one too (the text shrinks as long as
    // there are complete blocks).
    // A start tag without its end tag stays in the text.
    const QStringList intervals = TakeTagValues(QStringLiteral("LOGSAMPLE"), strData);

    TagReader r(strData, field);
    Name = r.text(QStringLiteral("NAME"));
    setMode(r.integer(QStringLiteral("MODE")));
    if (Mode() == modeBroadband())
        setLocationType(r.text(QStringLiteral("LocationType")));
    objLogOptions.ExposureTime = r.level(QStringLiteral("SHIFTLENGTH"));
    Criterion = r.integer(QStringLiteral("CRITERION"));
    Exchange = r.integer(QStringLiteral("EXCHANGE"));
    Note = r.text(QStringLiteral("LOGNOTE"));
    FactoryCalibDate.setDateOrNone(r.text(QStringLiteral("FACTORYDATE")));
    CalibDate.setDateOrNone(r.text(QStringLiteral("CALIBDATE")));
    r.clock(QStringLiteral("CALIBTIME"), CalibTime);
    StartDate.setDateOrNone(r.text(QStringLiteral("STARTDATE")));
    r.clock(QStringLiteral("STARTTIME"), StartTime);
    EndDate.setDateOrNone(r.text(QStringLiteral("ENDDATE")));
    r.clock(QStringLiteral("ENDTIME"), EndTime);
    IsChannelBOn = r.flag(QStringLiteral("ISCHANNELBON"));
    IsLnNumbersOn = r.flag(QStringLiteral("ISLNNUMBERSON"));
    IsLoggingOverLoaded = r.flag(QStringLiteral("ISLOGOVERLOADED"));
    Interval = r.long32(QStringLiteral("INTERVAL"));
    setTimeWeightA(r.text(QStringLiteral("TIMEWEIGHTA")));
    setFreqWeightA(r.text(QStringLiteral("FREQWEIGHTA")));

    const int last = objLogShared->LastBand();
    auto label = [this](int b) { return eStr(qint16(b)).toUpper(); };
    for (int b = 0; b <= last; ++b) {
        LeqCumA(b).setValue(r.level(QStringLiteral("LEQCUMA") + label(b)));
        LminCumA(b).setValue(r.level(QStringLiteral("LMINCUMA") + label(b)));
        LmaxCumA(b).setValue(r.level(QStringLiteral("LMAXCUMA") + label(b)));
    }
    mPeakCumA.setValue(r.level(QStringLiteral("PEAKCUMA")));
    LminCumDateA.setDateOrNone(r.text(QStringLiteral("LMINCUMDATEA")));
    r.clock(QStringLiteral("LMINCUMTIMEA"), LminCumTimeA);
    LmaxCumDateA.setDateOrNone(r.text(QStringLiteral("LMAXCUMDATEA")));
    r.clock(QStringLiteral("LMAXCUMTIMEA"), LmaxCumTimeA);
    PeakCumDateA.setDateOrNone(r.text(QStringLiteral("PEAKCUMDATEA")));
    r.clock(QStringLiteral("PEAKCUMTIMEA"), PeakCumTimeA);
    mDoseMTCumA.setValue(r.level(QStringLiteral("DOSECUMA")));
    mLepdETCumA.setValue(r.level(QStringLiteral("LEXCUMA")));
    mSELCumA.setValue(r.level(QStringLiteral("LECUMA")));
    mLtm3CumA.setValue(r.level(QStringLiteral("LTM3CUMA")));
    mLtm5CumA.setValue(r.level(QStringLiteral("LTM5CUMA")));
    mDoseHourA.setValue(r.level(QStringLiteral("DOSEHOURA")));
    mPa2hCumA.setValue(r.level(QStringLiteral("PA2HA")));
    if (IsLnNumbersOn) {
        for (qint16 n = 1; n <= clsLogShared::NumberOfLns(); ++n) {
            mLnNumberA[std::size_t(n - 1)] = r.integer(QStringLiteral("LNNUMBERA"));
            for (int b = 0; b <= last; ++b)
                LnCumA(n, b).setValue(r.level(QStringLiteral("LNCUMA") + label(b) + QLatin1Char('_')
                                              + QString::number(n)));
        }
    }
    if (IsChannelBOn) {
        setTimeWeightB(r.text(QStringLiteral("TIMEWEIGHTB")));
        setFreqWeightB(r.text(QStringLiteral("FREQWEIGHTB")));
        LeqCumB.setValue(r.level(QStringLiteral("LEQCUMB")));
        LminCumB.setValue(r.level(QStringLiteral("LMINCUMB")));
        LmaxCumB.setValue(r.level(QStringLiteral("LMAXCUMB")));
        PeakCumB.setValue(r.level(QStringLiteral("PEAKCUMB")));
        DoseMTCumB.setValue(r.level(QStringLiteral("DOSECUMB")));
        LepdETCumB.setValue(r.level(QStringLiteral("LEXCUMB")));
        LepdMTCumB.setValue(r.level(QStringLiteral("PLEXCUMB")));
        SELCumB.setValue(r.level(QStringLiteral("LECUMB")));
        DoseHourB.setValue(r.level(QStringLiteral("DOSEHOURB")));
        Pa2hCumB.setValue(r.level(QStringLiteral("PA2HB")));
    }

    // The intervals are read in the background: keep the first block and the
    // text of the others.
    // An empty first block means the log has no intervals.
    QString moreIntervals;
    for (qsizetype i = 1; i < intervals.size(); ++i)
        moreIntervals += QStringLiteral("<LOGSAMPLE>") + intervals.at(i) + QStringLiteral("</LOGSAMPLE>");
    if (!intervals.isEmpty() && !intervals.first().isEmpty()) {
        mIntervalsLoad = IntervalsLoad::ToLoad;
        mLngIntervalNodeCount = qint32(intervals.size());
        mColLoadRanges = QStringList{QStringLiteral("0-0")};
        mStrFirstInterval = intervals.first();
        mStrMoreIntervals = moreIntervals;
    }

    // An empty block holds no row: it is passed over, the rows after it read.
    for (QString &sample : r.blocks(QStringLiteral("DOSELOGSAMPLE"))) {
        if (sample.isEmpty())
            continue;
        SaveDoseCalc = true;
        auto row = std::make_shared<clsDoseLogSample>();
        row->GetTagData(sample);
        DoseLogIntervals.add(row);
    }
    for (QString &sample : r.blocks(QStringLiteral("PEAKSAMPLE"))) {
        if (sample.isEmpty())
            continue;
        auto peak = std::make_shared<clsPeak>();
        peak->GetTagData(sample);
        Peaks.add(peak);
    }
    // The display container holds entries closed by "</>": read it whole.
    QString display = r.block(QStringLiteral("DISPLAY"));
    if (display.isEmpty())
        display = r.text(QStringLiteral("DISPLAY"));   // a container closed by "</>" only
    if (!display.isEmpty())
        objLogOptions.GetTagData(display);

    // The old format marks no calculator row as the log's own: the row that is
    // the log's, as read, follows the log's exposure time as in any file.
    UnmarkedLogsRow unmarked(Criterion, Exchange, LeqCumA(0).CalcValue(), objLogOptions.ExposureTime);
    for (const auto &entry : DoseLogIntervals)
        entry.item->OfLog = unmarked.Take(*entry.item, entry.item->Leq.Value());
    // The old format records no meter's own rule: the log's as read is the meter's.
    TakeReading();
    ClearBrevanChannelBExposure();
    // What was not read stays in the text, the further interval blocks among it.
    strData += moreIntervals;
}
