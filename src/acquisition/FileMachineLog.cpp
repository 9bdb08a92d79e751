// Reading machine-log text, from a file or from a logger's download reply: one
// value per line, each line ended by a comma. A header, any number of interval
// blocks of a fixed number of lines, and optionally a "stoplog" block with the
// cumulative values; nothing after that is read.
//
// Every line is found by its place, so the text is checked as it is read: each
// block begins with a time of day (a line added or lost in the block before
// brings some other line there), every line the format puts a number on holds
// one (or nothing), and a text that ends inside its header, a block or the
// stoplog block is cut short. Each is refused, naming the line at fault.

#include "clsFile.h"

#include "AppError.h"
#include "FileHead.h"
#include "TextProtocol.h"
#include "basMachineLog.h"
#include "basModelRules.h"
#include "InputField.h"
#include "basNumbers.h"
#include "basOldFormats.h"
#include "clsOptions.h"


#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace {

qint32 gRecalcWaitMs = 120000;

// Steps through the lines of the text. The text's line ends are all LF by now; a
// line ends at a comma followed by LF or, where none is left, at a comma alone
// (the last line may have lost its line end).
class LineCursor {
public:
    explicit LineCursor(const QString &text) : mText(text) {}

    // The end of the line that starts at `from`: the position of its comma and the
    // length of the separator, or -1 when no line ends after `from`.
    std::pair<qsizetype, qsizetype> lineEnd(qsizetype from)
    {
        if (from < mNoSeparatorFrom) {
            const qsizetype p = mText.indexOf(QLatin1String(",\n"), from);
            if (p >= 0)
                return {p, 2};
            mNoSeparatorFrom = from;   // no later search can find one either
        }
        const qsizetype p = mText.indexOf(QLatin1Char(','), from);
        return {p, p >= 0 ? 1 : 0};
    }

    // The next line; empty, with atEnd set, once the text is used up.
    QString next()
    {
        if (mAtEnd)
            return QString();
        if (mLastSeparator >= 0)
            mPos = mLastSeparator + mSeparatorLength;
        const auto [p, length] = lineEnd(mPos);
        if (p < 0) {
            mRestFrom = mPos;
            mPos = mText.size();
            mAtEnd = true;
            return QString();
        }
        mLastSeparator = p;
        mSeparatorLength = length;
        return mText.mid(mPos, p - mPos);
    }

    // The next line of a part the text holds whole (the header, the stoplog
    // block): a text that ends before it is cut short, error 62.
    QString required()
    {
        QString line = next();
        if (mAtEnd) {
            setFailedLine(endLine());
            throw InputPastEndError();
        }
        return line;
    }
    // Lines the format puts a number in: a text there that is no number is some
    // other line, come there because one was added or lost before it, or a
    // damaged number.
    float level() { return LevelField(required()); }
    double number() { return NumberField(required()); }
    qint16 whole16() { return WholeField16(required()); }
    // A line the format puts a word on, compared exactly as written: its
    // position among the words named, -1 for any other text.
    int code(std::initializer_list<const char *> codes) { return CodeField(required(), codes); }
    // On exactly when the line is "ON"; any other text is off.
    bool on() { return MarkField(required(), "ON"); }
    QString text() { return FieldText(required()); }

    bool atEnd() const { return mAtEnd; }
    // Once at the end: whether what followed the last line end is blanks only,
    // not a line the text lost its end with.
    bool restIsBlank() const
    {
        for (qsizetype i = mRestFrom; i < mText.size(); ++i)
            if (!mText.at(i).isSpace())
                return false;
        return true;
    }
    // The line on which the text ends (its last line that holds anything).
    qint32 endLine()
    {
        qsizetype end = mText.size();
        while (end > 0 && mText.at(end - 1).isSpace())
            --end;
        return lineAt(end);
    }
    qsizetype position() const { return mPos; }
    // The 1-based line of the text at a position (the text's line ends are LF).
    qint32 lineAt(qsizetype position)
    {
        position = std::min(position, mText.size());
        if (position < mCountedTo) {
            mCountedTo = 0;
            mCountedLines = 0;
        }
        for (; mCountedTo < position; ++mCountedTo)
            if (mText.at(mCountedTo) == QLatin1Char('\n'))
                ++mCountedLines;
        return qint32(std::min<qsizetype>(mCountedLines + 1, std::numeric_limits<qint32>::max()));
    }
    // The line whose value could not be read: the one read last, unless a block
    // reader named another.
    qint32 failedLine() { return mFailedLine > 0 ? mFailedLine : lineAt(mPos); }
    void setFailedLine(qint32 line) { mFailedLine = line; }
    // Continues after a block whose end was found outside next().
    void continueAfter(qsizetype separator, qsizetype length)
    {
        mLastSeparator = separator;
        mSeparatorLength = length;
    }

private:
    const QString &mText;
    qsizetype mPos = 0;
    qsizetype mLastSeparator = -1;
    qsizetype mSeparatorLength = 0;
    qsizetype mNoSeparatorFrom = std::numeric_limits<qsizetype>::max();
    bool mAtEnd = false;
    qsizetype mRestFrom = 0;
    qsizetype mCountedTo = 0;
    qsizetype mCountedLines = 0;
    qint32 mFailedLine = 0;
};

// All line ends as LF, whichever system wrote the text.
QString withLfLineEnds(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// Lines of one interval block: time; Leq, Lmin and Lmax overall and per band;
// Peak; the broadband single values; channel B.
qint32 linesPerBlock(const clsLog &log)
{
    const qint32 bands = log.LastBand() + 1;
    qint32 lines = 1 + 3 * bands + 1;
    if (log.Mode() == clsLog::modeBroadband())
        lines += 7;
    if (log.IsChannelBOn)
        lines += 4;
    return lines;
}

// A time of day: hours 0 to 23. An empty line is no time written.
void readClock(const QString &line, clsTime &time)
{
    TimeField(line, time, TimeKind::TimeOfDay);
}

void readBandList(LineCursor &in, clsLog &log, clsValue &(clsLog::*store)(const BandKey &))
{
    (log.*store)(0).setValue(in.level());
    for (int b = log.LastBand(); b >= 1; --b)
        (log.*store)(b).setValue(in.level());
}

void readHeader(LineCursor &in, clsLog &log)
{
    log.FactoryCalibDate.setDateOrNone(in.required());
    log.CalibDate.setDateOrNone(in.required());
    readClock(in.required(), log.CalibTime);
    log.Criterion = MeterCriterion(in.whole16());
    log.Exchange = in.whole16();

    // The mode decides the lines of every block: a text that is none of its
    // words as written is no log of this format.
    switch (in.code({"SLM", "FULL", "THIRD"})) {
    case 0: log.setMode(clsLog::modeBroadband()); break;
    case 1: log.setMode(clsLog::modeFullOctave()); break;
    case 2: log.setMode(clsLog::modeThirdOctave()); break;
    default: throw AppError(ErrInvalidMode);
    }

    log.setTimeWeightA(in.text());
    log.setFreqWeightA(in.text());
    log.IsChannelBOn = in.on();
    if (log.IsChannelBOn) {
        log.setTimeWeightB(in.text());
        log.setFreqWeightB(in.text());
    }

    // The logging interval: n is the whole number of tens × 10, then of n plus
    // the units (halves to even); the unit "0" gives seconds, "1" minutes, "2"
    // hours, and any other text leaves the interval alone. Ten hours and more
    // do not fit in 16 bits.
    const qint32 tens = RoundToInt32(in.number() * 10.0);
    const qint32 n = RoundToInt32(double(tens) + in.number());
    const int unit = in.code({"0", "1", "2"});
    if (unit >= 0) {
        const qint64 seconds = qint64(n) * (unit == 0 ? 1 : unit == 1 ? 60 : 3600);
        if (seconds > std::numeric_limits<qint32>::max() || seconds < std::numeric_limits<qint32>::min())
            throw NumberFaultError(NumberFault::TooLarge);
        log.Interval = qint32(seconds);
    }

    log.IsLnNumbersOn = in.on();
    if (log.IsLnNumbersOn) {
        for (qint16 slot = 1; slot <= 7; ++slot)
            log.setLnNumberA(slot, in.whole16());
    }
    log.StartDate.setDateOrNone(in.required());
    readClock(in.required(), log.StartTime);
}

void readStopLog(LineCursor &in, clsLog &log)
{
    // Overloaded exactly when the line is "1".
    log.IsLoggingOverLoaded = MarkField(in.required(), "1");
    log.EndDate.setDateOrNone(in.required());
    readClock(in.required(), log.EndTime);
    readBandList(in, log, &clsLog::LeqCumA);
    readBandList(in, log, &clsLog::LminCumA);
    readBandList(in, log, &clsLog::LmaxCumA);
    log.PeakCumA().setValue(in.level());
    if (log.Mode() == clsLog::modeBroadband()) {
        log.DoseETCumA().setValue(in.level());
        log.DoseMTCumA().setValue(in.level());
        log.LepdETCumA().setValue(in.level());
        log.LepdMTCumA().setValue(in.level());
        log.SELCumA().setValue(in.level());
        log.Ltm3CumA().setValue(in.level());
        log.Ltm5CumA().setValue(in.level());
    }
    if (log.IsLnNumbersOn) {
        for (qint16 slot = 1; slot <= 7; ++slot) {
            log.LnCumA(slot, 0).setValue(in.level());
            for (int b = log.LastBand(); b >= 1; --b)
                log.LnCumA(slot, b).setValue(in.level());
        }
    }
    if (log.IsChannelBOn) {
        log.LeqCumB.setValue(in.level());
        log.LminCumB.setValue(in.level());
        log.LmaxCumB.setValue(in.level());
        log.PeakCumB.setValue(in.level());
    }
}

// Interval blocks until the text ends or the stoplog block has been read. A text
// that ends inside a block is cut short: error 62, on the line it ends on.
void readBlocks(const QString &text, LineCursor &in, clsLog &log)
{
    const qint32 lines = linesPerBlock(log);
    const auto cutShort = [&in] {
        in.setFailedLine(in.endLine());
        throw InputPastEndError();
    };
    while (!in.atEnd()) {
        QString line = in.next();
        if (in.atEnd()) {
            if (!in.restIsBlank())
                cutShort();
            break;
        }
        qsizetype start = in.position();
        // Empty lines before a block are passed over.
        qsizetype skipped = 0;
        while (skipped < line.size() && line.at(skipped) == QLatin1Char('\n'))
            ++skipped;
        if (skipped > 0) {
            line.remove(0, skipped);
            start += skipped;
        }
        if (line == QLatin1String("stoplog")) {
            readStopLog(in, log);
            break;
        }
        // A block begins with its time: a line that is none is a line the
        // format does not put here (one too many at the end), not the start of
        // a block cut short. Nor is a blank one, which would be read as
        // midnight and date this interval and every later one a day late.
        try {
            clsTime time;
            if (!TimeField(line, time, TimeKind::TimeOfDay))
                throw AppError(ErrTypeMismatch);
        } catch (const AppError &) {
            in.setFailedLine(in.lineAt(start));
            throw;
        }

        // The block is cut at its known number of lines, so the interval reader
        // sees exactly one block, however long its lines are.
        auto [end, length] = in.lineEnd(start);
        for (qint32 i = 2; i <= lines && end >= 0; ++i)
            std::tie(end, length) = in.lineEnd(end + length);
        if (end < 0)
            cutShort();
        clsLogInterval interval;
        interval.Initialize(log.objLogShared);
        qint32 failedField = 0;
        try {
            interval.read(text.mid(start, end + length - start), QStringLiteral("\n"), log.IsChannelBOn, false,
                          &failedField);
        } catch (const AppError &) {
            // Each field of the block is a line of its own.
            in.setFailedLine(in.lineAt(start) + std::max(failedField, 1) - 1);
            throw;
        }
        log.LogIntervals.Add(interval);
        in.continueAfter(end, length);
    }
}


} // namespace

qint32 MachineLogRecalcWaitMs()
{
    return gRecalcWaitMs;
}

void SetMachineLogRecalcWaitMs(qint32 ms)
{
    gRecalcWaitMs = ms;
}

clsFile::ReaderResult clsFile::readMachineLog(const QString &strDataStream)
{
    return readTrapped(true, [this, &strDataStream](ReaderResult &r) {
        const QString text = withLfLineEnds(strDataStream);
        LineCursor in(text);

        auto dataSet = std::make_shared<clsInsData>();
        dataSet->NameX = in.next();
        dataSet->setInsName(dataSet->NameX);
        if (!dataSet->IsMarlet())
            throw AppError(ErrInvalidMode);
        dataSet->InsType = 0;

        auto log = dataSet->newLog();
        log->SaveDoseCalc = true;
        // A download has no file name yet: its caller names the log.
        const QString shortName = ShortenedFileName();
        if (shortName.right(4).toUpper() == QLatin1String(".LOG"))
            log->Name = shortName.left(shortName.size() - 4);
        else
            log->Name = FileName;

        try {
            dataSet->InsSerial = in.required();
            readHeader(in, *log);
            readBlocks(text, in, *log);
        } catch (const AppError &e) {
            // A value no field can hold, a time that is none, a line that
            // is not the one the format puts there, or a text cut short: where, in
            // which log, in a text that may run to many thousands of lines.
            if (!IsValueError(e) && e.number() != ErrInputPastEnd)
                throw;
            throw LineValueError(e, log->Name, in.failedLine());
        }

        log->SetSampleDates();
        log->RecalcValues(4, clsLog::RecalcReason::Open);
        WaitForLogRecalculation(*log);
        log->ClearBrevanChannelBExposure();
        log->SetPlottableValues();
        dataSet->AddLog(log);
        r.dataSets.push_back(dataSet);
        return true;
    });
}

bool clsFile::MayBeMachineLogFile(const FileHead &head)
{
    // The first item names the logger; it runs to the first comma that ends a
    // line (CR, LF or both), or, in a text without one, to the first comma. A
    // first line that runs on past the head is no logger's name.
    QByteArrayView bytes = head.bytes;
    if (StartsWithUtf8Mark(bytes))
        bytes = bytes.sliced(3);
    qsizetype end = -1;
    for (qsizetype comma = bytes.indexOf(','); comma >= 0 && comma + 1 < bytes.size();
         comma = bytes.indexOf(',', comma + 1)) {
        if (bytes.at(comma + 1) == '\r' || bytes.at(comma + 1) == '\n') {
            end = comma;
            break;
        }
    }
    if (end < 0) {
        if (!head.whole)
            return false;
        end = bytes.indexOf(',');
        if (end < 0)
            return false;
    }
    return IsMarletModel(DecodeOldFormatText(bytes.first(end)));
}

clsFile::ReaderResult clsFile::OpenMachineLogFile()
{
    QString text;
    const ReaderResult read = readTrapped(true, [this, &text](ReaderResult &r) {
        QByteArray bytes;
        if (!readFileBytes(r, bytes))
            return false;
        text = DecodeOldFormatText(bytes);
        return true;
    });
    if (!read.ok)
        return read;
    ReaderResult result = readMachineLog(text);
    result.read = read.read;
    return result;
}

bool clsFile::FileOpenLog(QString &strMsg, const QString &strDataStream)
{
    return acceptMachineLog(readMachineLog(strDataStream), strMsg);
}

bool clsFile::FileOpenLogFile(QString &strMsg)
{
    return acceptMachineLog(OpenMachineLogFile(), strMsg);
}

bool clsFile::acceptMachineLog(ReaderResult result, QString &strMsg)
{
    if (!result.ok) {
        strMsg = result.error;
        return false;
    }
    for (const auto &dataSet : result.dataSets)
        InstrumentDatas.add(dataSet);
    mBlnOldStyle = true;
    mBlnOlderFormat = true;
    return true;
}
