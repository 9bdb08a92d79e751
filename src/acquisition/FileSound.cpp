// Reading sound files (".hw2" of the Gradwell meter line, ".hw4" of the old
// Nimbet hand-held meters): any number of data sets, each naming its instrument,
// whose family decides what its log records hold.

#include "clsFile.h"

#include "AppError.h"
#include "CommaItemReader.h"
#include "FileHead.h"
#include "basNumbers.h"
#include "basOldFormats.h"
#include "clsOptions.h"

#include <limits>

namespace {

class SoundFileReader {
public:
    explicit SoundFileReader(const QString &text) : mIn(text) {}

    // Reads every data set; those holding at least one log go to `dataSets`.
    void read(DataSets &dataSets);

private:
    // A field the format puts a number in holds one: anything else there is some
    // other field, come there because a line was added or lost before it. One
    // that holds its number shows the fields in their places: an empty line
    // passed before it lost none of them, and is not the line at fault of a
    // later field.
    template <typename T>
    T placed(T value)
    {
        mIn.forgetEmptyLines();
        return value;
    }
    qint16 whole16() { return placed(WholeField16(mIn.item())); }
    qint32 whole32() { return placed(WholeField32(mIn.item())); }
    qint32 count() { return placed(WholeField32(mIn.item())); }
    float level() { return placed(LevelField(mIn.item())); }
    double number() { return placed(NumberField(mIn.item())); }
    // A chart flag: exactly "Y" plots, any other text does not.
    bool flag() { return MarkField(mIn.item(), "Y"); }
    // A text line as it stands (a name), or without its blanks (a weighting, a note).
    QString line() { return mIn.line(); }
    QString text() { return FieldText(mIn.line()); }
    void skipItems(int n)
    {
        for (int i = 0; i < n; ++i)
            mIn.item();
    }
    // A date: three whole numbers that form no date (the zeros of a date the
    // meter never set, 31/02/2024) are no date. A time of day the file holds is
    // refused when it is none (a save would leave it out).
    void readDate(clsDate &date)
    {
        const qint16 day = whole16();
        const qint16 month = whole16();
        const qint16 year = whole16();
        date.setDayMonthYear(day, month, year);
    }
    void readTime(clsTime &time)
    {
        time.Hours = whole32();
        time.Mins = whole32();
        time.Secs = whole32();
        time.CheckTimeOfDay();
    }
    // A plot flag of channel A, for both charts as the file records it; whether the
    // place can be shown is settled when the log's plottable flags are set.
    static void storePlotFlag(clsLog &log, qint16 parameter, bool plotted)
    {
        log.objLogOptions.setStoredPlotted(1, 1, parameter, plotted);
        log.objLogOptions.setStoredPlotted(1, 2, parameter, plotted);
    }
    std::shared_ptr<clsLog> newLog(const clsInsData &dataSet, qint16 mode) const;

    void readDataSet(DataSets &dataSets);
    void readGradwellBody(clsLog &log);
    void readGradwellInterval(clsLog &log, bool environment);
    void readOldNimbetBody(clsLog &log);
    void readOctaveLog(clsLog &log);

    CommaItemReader mIn;
    // The log being read, for an error that names it.
    std::shared_ptr<const clsLog> mReading;
};

std::shared_ptr<clsLog> SoundFileReader::newLog(const clsInsData &dataSet, qint16 mode) const
{
    auto log = dataSet.newLog();
    log->SaveDoseCalc = true;
    log->setMode(mode);
    return log;
}

void SoundFileReader::read(DataSets &dataSets)
{
    qint32 dataSetCount = 0;
    try {
        dataSetCount = count();
        // A file without data sets holds nothing after its count: one that does
        // is some other text that begins with a negative number.
        if (dataSetCount == 0 || (dataSetCount < 0 && !mIn.restIsBlank()))
            throw AppError(ErrInvalidMode);
        for (qint32 i = 1; i <= dataSetCount; ++i)
            readDataSet(dataSets);
    } catch (const AppError &e) {
        // A value no field can hold, a time that is none, a field that is
        // not the one the format puts there, or the end of a file cut short:
        // where, in which log.
        if (!IsValueError(e) && e.number() != ErrInputPastEnd)
            throw;
        // A line of items left empty moves every later item: the first that no
        // longer fits is refused, and the empty line before it is the one at
        // fault, when no field read since it fitted its place.
        const qint32 empty = IsValueError(e) ? mIn.lastEmptyLine() : 0;
        throw LineValueError(e, mReading ? mReading->Name : QString(), empty > 0 ? empty : mIn.lineOfLast());
    }
    // The counts account for every record: what follows the last one means that
    // a count or a record is not what the file holds.
    if (dataSetCount > 0 && !mIn.restIsBlank()) {
        QString item;
        mIn.next(item);
        throw LineValueError(AppError(ErrTypeMismatch), QString(), mIn.lineOfLast());
    }
}

void SoundFileReader::readDataSet(DataSets &dataSets)
{
    // An empty line before this record is no fault of it.
    mIn.forgetEmptyLines();
    auto dataSet = std::make_shared<clsInsData>();
    dataSet->NameX = mIn.item();
    dataSet->setInsName(mIn.item());
    dataSet->InsSerial = mIn.item();
    dataSet->InsType = whole16();
    if (!dataSet->IsValidInstrument())
        throw AppError(ErrInvalidMode);
    skipItems(5);

    const qint32 broadbandCount = count();
    for (qint32 i = 1; i <= broadbandCount; ++i) {
        auto log = newLog(*dataSet, clsLog::modeBroadband());
        mReading = log;
        mIn.forgetEmptyLines();
        log->Name = line();
        log->Number = whole16();
        if (dataSet->IsGradwell())
            readGradwellBody(*log);
        else if (dataSet->IsOldNimbet())
            readOldNimbetBody(*log);
        // The chart flags the file stores are held as a data file's are once
        // its log has loaded: a value the log lacks is not plotted.
        log->SetPlottableValues();
        dataSet->Locations.add(log);
        mReading.reset();
    }
    if (dataSet->IsGradwell()) {
        const qint32 octaveCount = count();
        for (qint32 i = 1; i <= octaveCount; ++i) {
            auto log = newLog(*dataSet, clsLog::modeFullOctave());
            mReading = log;
            mIn.forgetEmptyLines();
            readOctaveLog(*log);
            log->SetPlottableValues();
            dataSet->Octaves.add(log);
            mReading.reset();
        }
    }
    if (dataSet->LogCount() > 0)
        dataSets.push_back(dataSet);
}

void SoundFileReader::readGradwellBody(clsLog &log)
{
    readDate(log.StartDate);
    readTime(log.StartTime);
    readDate(log.EndDate);
    readTime(log.EndTime);
    log.Criterion = MeterCriterion(whole16());
    log.Exchange = whole16();
    log.setFreqWeightA(text());
    log.setTimeWeightA(text());
    // The location decides what the rest of the record means: a line that is
    // neither word as written ("Env" too) is no record of this format.
    const int location = CodeField(mIn.line(), {"IND", "ENV"});
    if (location < 0)
        throw AppError(ErrInvalidMode);
    const bool environment = location == 1;
    log.setLocationType(environment ? clsLog::EnvironmentLocation() : clsLog::NoiseAtWorkLocation());
    log.LeqCumA(0).setValue(level());
    log.LmaxCumA(0).setValue(level());
    if (environment) {
        log.IsLnNumbersOn = true;
        log.setLnNumberA(1, 10);
        log.setLnNumberA(2, 90);
    } else {
        log.IsLnNumbersOn = false;
    }

    if (environment) {
        log.LminCumA(0).setValue(level());
        log.LnCumA(1, 0).setValue(level());
        mIn.item();
        log.LnCumA(2, 0).setValue(level());
    } else {
        log.DoseETCumA().setValue(level());
        log.PeakCumA().setValue(level());
        skipItems(2);
    }
    log.SELCumA().setValue(level());
    readDate(log.LmaxCumDateA);
    readTime(log.LmaxCumTimeA);
    if (environment) {
        readDate(log.LminCumDateA);
        readTime(log.LminCumTimeA);
    } else {
        readDate(log.PeakCumDateA);
        readTime(log.PeakCumTimeA);
    }
    log.Note = text();
    const qint32 intervalCount = count();

    storePlotFlag(log, clsLogOptions::eLeq, flag());
    storePlotFlag(log, clsLogOptions::eLmax, flag());
    storePlotFlag(log, clsLogOptions::eLmin, flag());
    storePlotFlag(log, clsLogOptions::ePeak, flag());
    storePlotFlag(log, clsLogOptions::eDoseET, flag());
    storePlotFlag(log, clsLogOptions::eLn1, flag());
    flag();   // the instrument's overload flag is never plotted from here
    storePlotFlag(log, clsLogOptions::eOverload, false);
    storePlotFlag(log, clsLogOptions::eLn2, flag());

    for (qint32 i = 1; i <= intervalCount; ++i)
        readGradwellInterval(log, environment);
    log.SetInterval();
    log.SetSampleDates();
}

void SoundFileReader::readGradwellInterval(clsLog &log, bool environment)
{
    clsLogInterval interval;
    interval.Initialize(log.objLogShared);
    interval.SampleTime.Hours = whole32();
    interval.SampleTime.Mins = whole32();
    interval.SampleTime.CheckTimeOfDay();
    if (environment) {
        readTime(interval.LminTimeA);
        readTime(interval.LmaxTimeA);
        mIn.item();
        interval.LmaxA(0).setValue(level());
        interval.LeqA(0).setValue(level());
        interval.LminA(0).setValue(level());
        interval.LnA(1, 0).setValue(level());
        mIn.item();
        interval.LnA(2, 0).setValue(level());
    } else {
        readTime(interval.LmaxTimeA);
        readTime(interval.PeakTimeA);
        mIn.item();
        interval.DoseA.setValue(level());
        interval.LeqA(0).setValue(level());
        interval.LmaxA(0).setValue(level());
        interval.PeakA.setValue(level());
        skipItems(2);
    }
    log.LogIntervals.Add(interval);
}

void SoundFileReader::readOldNimbetBody(clsLog &log)
{
    mIn.item();
    readTime(log.StartTime);
    readDate(log.StartDate);
    skipItems(3);
    log.Criterion = MeterCriterion(whole16());
    log.DoseETCumA().setValue(level());
    log.DoseMTCumA().setValue(level());
    log.LepdETCumA().setValue(level());
    log.LepdMTCumA().setValue(level());
    log.DoseHourA().setValue(level());
    log.LmaxCumA(0).setValue(level());
    log.LeqCumA(0).setValue(level());
    log.Pa2hCumA().setValue(level());
    // Overloaded when the item's numeric value, as far as it forms one, is above 0.
    log.IsLoggingOverLoaded = LeadingNumberField(mIn.item()) > 0;
    // The file gives the logging interval in minutes.
    log.Interval = RoundToInt32(number() * 60.0);

    // The exchange rate and the note may each be missing: a positive number is an
    // exchange rate (or, after one, the interval count); anything else is the note,
    // one that begins with digits ("3rd floor") or spells what no number can be
    // ("Nan", "Infinity") too. Each is read as the field it is, its blanks aside.
    const auto positive = [](const QString &item) {
        try {
            return NumberField(item) > 0;
        } catch (const AppError &) {
            return false;
        }
    };
    qint32 intervalCount = 0;
    const QString a = mIn.item();
    if (positive(a)) {
        log.Exchange = placed(WholeField16(a));
        const QString b = mIn.item();
        if (positive(b)) {
            log.Note.clear();
            intervalCount = placed(WholeField32(b));
        } else {
            log.Note = b;
            intervalCount = count();
        }
    } else {
        log.Exchange = 0;
        log.Note = a;
        intervalCount = count();
    }
    const qint32 peakCount = count();
    storePlotFlag(log, clsLogOptions::eDoseET, flag());
    storePlotFlag(log, clsLogOptions::eLeq, flag());

    // The intervals carry no times: they follow from the start and the interval.
    qint32 days = 0;
    clsTime previous;
    for (qint32 k = 1; k <= intervalCount; ++k) {
        clsLogInterval interval;
        interval.Initialize(log.objLogShared);
        interval.DoseA.setValue(level());
        interval.LeqA(0).setValue(level());
        if (k == 1) {
            interval.SampleDate.Copy(log.StartDate, 0);
            interval.SampleTime.Copy(log.StartTime);
        } else {
            days += interval.SampleTime.Add(previous, log.Interval, true);
            if (days > std::numeric_limits<qint16>::max())
                throw AppError(ErrOverflow);
            interval.SampleDate.Copy(log.StartDate, qint16(days));
        }
        previous.Copy(interval.SampleTime);
        log.LogIntervals.Add(interval);
    }
    // The log ends as its last interval does, one logging interval after that
    // interval's start.
    if (intervalCount >= 1) {
        days += log.EndTime.Add(previous, log.Interval, true);
        if (days > std::numeric_limits<qint16>::max())
            throw AppError(ErrOverflow);
        log.EndDate.Copy(log.StartDate, qint16(days));
    }

    for (qint32 i = 1; i <= peakCount; ++i) {
        auto peak = std::make_shared<clsPeak>();
        readTime(peak->PeakTime);
        peak->SampleDuration = level();
        log.Peaks.add(peak);
    }
}

void SoundFileReader::readOctaveLog(clsLog &log)
{
    log.Name = line();
    readDate(log.StartDate);
    readTime(log.StartTime);
    log.EndDate.Copy(log.StartDate, 0);
    log.EndTime.Copy(log.StartTime);
    log.setFreqWeightA(text());
    log.setTimeWeightA(text());
    log.setOctaveType(line());
    for (const char *band : kStoredOctaveBands)
        log.LeqCumA(QString::fromLatin1(band)).setValue(level());
    log.Note = text();
}

} // namespace

bool clsFile::MayBeSoundFile(const FileHead &head)
{
    // The file starts with the number of its data sets; the first data set with
    // its name and its instrument's model, one the format knows.
    CommaItemReader in(DecodeOldFormatText(WholeLinesOf(head)));
    QString count;
    if (!in.next(count))
        return false;
    // A count that is damaged ("1x", "1.5") or one no field can hold is the
    // reader's to name, when the file goes on as a sound file does; an item that
    // does not begin as a number is no count.
    qint32 dataSets = 1;
    try {
        dataSets = WholeField32(count);
    } catch (const AppError &e) {
        if (e.number() != ErrTypeMismatch)
            return true;
        if (!FieldText(count).front().isDigit())
            return false;
    }
    if (dataSets == 0)
        return false;
    // A negative count is a file without data sets, which holds nothing after
    // it: it opens empty.
    if (dataSets < 0)
        return head.whole && in.restIsBlank();
    QString name;
    QString model;
    if (!in.next(name) || !in.next(model))
        return head.whole;   // the reader says where the file ends
    clsInsData dataSet;
    dataSet.setInsName(model);
    return dataSet.IsValidInstrument();
}

clsFile::ReaderResult clsFile::OpenSoundFile()
{
    return readTrapped(true, [this](ReaderResult &r) {
        QByteArray bytes;
        if (!readFileBytes(r, bytes))
            return false;
        SoundFileReader reader(DecodeOldFormatText(bytes));
        bytes.clear();
        reader.read(r.dataSets);
        return true;
    });
}
