// Downloads of the instrument families that speak framed text: the machine-noise
// logger, which hands over each log as machine-log text, and the two lines of
// hand-held meters, whose replies carry every number as hexadecimal characters.
//
// A download stops at once when the link fails ("ERROR") or the user stops it
// (gBlnAbort). What it has put into the data set by then stays there.

#include "clsInsData.h"

#include "AppError.h"
#include "DownloadUi.h"
#include "MarkedText.h"
#include "SerialLink.h"
#include "ShellServices.h"
#include "TextProtocol.h"
#include "basAcoustics.h"
#include "basNumbers.h"
#include "basOldFormats.h"
#include "basShared.h"
#include "basStrings.h"
#include "clsFile.h"
#include "clsLogInterval.h"
#include "clsOptions.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr qint32 IdErrorDownloading = 19012;   // "Error Downloading Data"
constexpr int Tries = 3;

// The most a reply can hold, counted in the bytes that came, however slowly they
// come; an instrument that sends more is flooding the line, and the download
// stops. A hand-held meter's reply is framed: STX and four length digits before
// its text, ETX and a few characters (two digits, padding blanks) after it. Its
// text is one record of a few dozen fields (a serial number, a log's cumulative
// data, a count), or a list of entries of one size: as many as a count the meter
// gave before (four hexadecimal digits at most) or as it can number (the log
// list). The logger's list of logs and a log's machine-log text have no frame:
// their bounds are far beyond what a logger holds (thousands of names; hours of
// a log's text at the logger's line speed).
constexpr qint64 kMeterFrameMaxBytes = 5 + 64;
constexpr qint64 kMeterRecordMaxBytes = kMeterFrameMaxBytes + 256;
constexpr qint64 kMeterCountMax = 0xFFFF;

// A meter's reply of `entries` entries of `entrySize` characters.
qint64 MeterListMaxBytes(qint64 entries, qint64 entrySize)
{
    return kMeterFrameMaxBytes + std::min(entries, kMeterCountMax) * entrySize;
}

// How the meters end their replies after the text: ETX alone (a log's cumulative
// data, its intervals, doses and levels), a digit and ETX (the serial number), two
// digits and ETX (the list of logs), or blanks, a digit and ETX (the octave logs
// and their number).
constexpr TextFrame kRecordFrame{1};
constexpr TextFrame kSerialFrame{2};
constexpr TextFrame kListFrame{3};
constexpr TextFrame kOctaveFrame{2, true};

constexpr qint64 kLoggerListMaxBytes = 64 * 1024;
constexpr qint64 kLoggerLogMaxBytes = 64 * 1024 * 1024;


// Raw commands (sent as they are, without the frame) start with this byte.

QString listProgressText() { return LoadResStringEx(19020); }

QString cumulativeProgressText() { return LoadResStringEx(19025); }
QString intervalProgressText() { return LoadResStringEx(19026); }
QString octaveProgressText() { return LoadResStringEx(19027); }
QString broadbandText() { return LoadResStringEx(19028); }
QString octaveText() { return LoadResStringEx(19029); }

// The choices of the download options dialog, or every log when the program
// shows no dialog.
struct DialogChoice {
    bool cancelled = false;
    QList<bool> selected;   // per entry
    bool octaves = false;
    qint16 exchange = 3;
};

DialogChoice AskUser(const AcquireRequest &request)
{
    DialogChoice choice;
    choice.selected = QList<bool>(request.entries.size(), true);
    // The dialog ticks the octave box exactly when the meter can deliver octaves.
    choice.octaves = request.octaves;
    DownloadUi *ui = GetDownloadUi();
    if (!ui)
        return choice;
    ui->HideProgress();
    const AcquireResult result = ui->RunAcquireDialog(request);
    if (result.gBlnCancel) {
        choice.cancelled = true;
        return choice;
    }
    choice.selected.fill(false);
    for (int index : result.selected)
        if (index >= 0 && index < choice.selected.size())
            choice.selected[index] = true;
    choice.octaves = result.octaves;
    choice.exchange = result.gIntExchange;
    ui->ShowProgress(true);
    return choice;
}

// The dialog's entries are read by position, so logs the user did not choose
// leave the collection before anything is fetched.
void RemoveUnselected(LogCollection &logs, const QList<bool> &selected)
{
    for (int i = int(selected.size()) - 1; i >= 0; --i)
        if (!selected[i] && i < logs.count())
            logs.remove(i + 1);
}

// Asks which logs to fetch and drops the others; false when the download stops
// (the user cancelled, or an abort came in while the dialog was open).
bool ChooseLogs(const AcquireRequest &request, LogCollection &logs, DialogChoice &choice)
{
    choice = AskUser(request);
    if (choice.cancelled)
        gBlnAbort = true;
    if (gBlnAbort)
        return false;
    RemoveUnselected(logs, choice.selected);
    return true;
}

QString StatusOf(const AppError &e)
{
    return LoadResStringEx(IdErrorDownloading) + QStringLiteral("\r\n\r\n") + e.text();
}

// Sends a command, keeping its reply; false when the download must stop.
class Conversation {
public:
    // A command (the logger's raw ones, or a meter's frame): the reply as it
    // comes, of at most maxBytes bytes; `request` names the command in the
    // message of an instrument that sends more.
    bool send(const QByteArray &command, qint64 maxBytes, const QString &request)
    {
        mLast = SendCommand(command, false, Tries, maxBytes);
        if (mLast == SerialTooLong) {
            mFailure = LoadResStringEx(IdErrorDownloading) + QStringLiteral("\r\n\r\n")
                + FillMarks(LoadResStringEx(19091), QString::number(maxBytes), request);
            return false;
        }
        return mLast != SerialError && !gBlnAbort;
    }
    // A framed command of the hand-held meters. A reply whose frame is damaged (a
    // text longer or shorter than its length, a frame without its end) is asked
    // for again; after Tries damaged replies the download stops and says why.
    bool sendFramed(const QByteArray &command, qint64 maxBytes, const TextFrame &frame)
    {
        const QString request =
            ReplaceIfPresent(LoadResStringEx(19040), QStringLiteral("^"), InstrumentText(command));
        mCommand = command;
        mFrame = frame;
        QString problem;
        for (int attempt = 0; attempt < Tries; ++attempt) {
            if (!send(command, maxBytes, request))
                return false;
            problem = TextFrameProblem(mLast, frame);
            if (problem.isEmpty())
                return true;
        }
        mFailure = LoadResStringEx(IdErrorDownloading) + QStringLiteral("\r\n\r\n")
            + FillMarks(LoadResStringEx(19034), QString::number(Tries), request, problem);
        return false;
    }
    const QByteArray &last() const { return mLast; }
    // The text of the framed reply sendFramed took.
    ReplyPayload payload() const { return ReplyPayload::OfFrame(mCommand, mLast, mFrame); }
    QString status() const
    {
        if (!mFailure.isEmpty())
            return mFailure;
        return mLast == SerialError ? QString::fromLatin1(SerialError) : QString();
    }

private:
    QByteArray mLast;
    QString mFailure;
    QByteArray mCommand;
    TextFrame mFrame;
};

// The logs of a hand-held meter's download wait in the data set from its list
// on, and are filled pass by pass. A download that stops keeps only the logs that
// came whole (as the families that add each log once it is whole do); the others
// leave the data set when the download ends without having finished.
class WholeLogs {
public:
    explicit WholeLogs(LogCollection &logs) : mLogs(logs) {}
    ~WholeLogs()
    {
        if (mFinished)
            return;
        for (int i = mLogs.count(); i >= 1; --i)
            if (!mWhole.contains(mLogs.item(i).get()))
                mLogs.remove(i);
    }
    WholeLogs(const WholeLogs &) = delete;
    WholeLogs &operator=(const WholeLogs &) = delete;

    void add(const clsLog &log) { mWhole.insert(&log); }
    // The download ran to its end: every log it holds came whole.
    void finished() { mFinished = true; }

private:
    LogCollection &mLogs;
    std::unordered_set<const clsLog *> mWhole;
    bool mFinished = false;
};

// What the user is told of a download that stopped while it fetched this log.
QString StoppedAtLog(const QString &name)
{
    return ReplaceIfPresent(LoadResStringEx(19051), QStringLiteral("^"), name);
}

// ---------------------------------------------------------------------------
// Logger

// The logger's list reply: a leading character, then every name ended by CR;
// the list ends at the first byte FE. A list without it is not whole: `whole`
// says whether it came.
QList<QByteArray> LoggerLogNames(const QByteArray &reply, bool &whole)
{
    QByteArray list = reply.mid(1);
    const qsizetype end = list.indexOf(char(0xFE));
    whole = end >= 0;
    if (whole)
        list.truncate(end);
    QList<QByteArray> names;
    qsizetype from = 0;
    for (qsizetype cr = list.indexOf('\r'); cr >= 0; cr = list.indexOf('\r', from)) {
        names.append(list.mid(from, cr - from));
        from = cr + 1;
    }
    return names;
}

// 03 marks each character of the name and FF ends the command: a name holding
// either byte cannot be asked for.
bool LoggerCanCarry(const QByteArray &name)
{
    return !name.contains('\x03') && !name.contains(char(0xFF));
}

QByteArray LoggerLogCommand(const QByteArray &name)
{
    QByteArray command;
    command.reserve(3 + 2 * name.size() + 1);
    command += SerialRawMark;
    command += "\x02\x06";
    for (char c : name) {
        command += '\x03';
        command += c;
    }
    command += char(0xFF);
    return command;
}

// The logger's identity as its log texts give it: control characters and the
// upper half of the character set become blanks.
QString Printable(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        if (c.unicode() < 32 || c.unicode() > 165)
            c = QLatin1Char(' ');
    return result;
}

// Whether a log's machine-log text holds the closing block the logger writes
// when a log ends (a line "stoplog"). A log still recording has none, and
// neither has a text cut short at the end of an interval block.
bool HasStopLogBlock(const QString &text)
{
    return text.contains(QLatin1String("\nstoplog,")) || text.contains(QLatin1String("\rstoplog,"));
}

// A name in a message: control characters shown by their code.
QString Quoted(const QString &name)
{
    QString shown;
    for (QChar c : name)
        shown += c.unicode() < 32 ? QStringLiteral("<%1>").arg(c.unicode()) : QString(c);
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// ---------------------------------------------------------------------------
// Hand-held meters

// The meters' weighting codes "00", "01", "02"; another code leaves the
// weighting as a new log has it.
void SetWeightings(clsLog &log, const ReplyPayload &p, qsizetype from)
{
    static const char *const kFreq[] = {"A", "Z", "C"};
    static const char *const kTime[] = {"Slow", "Fast", "Impulse"};
    const int freq = p.code(from, 2, {"00", "01", "02"});
    if (freq >= 0)
        log.setFreqWeightA(QLatin1String(kFreq[freq]));
    const int time = p.code(from + 2, 2, {"00", "01", "02"});
    if (time >= 0)
        log.setTimeWeightA(QLatin1String(kTime[time]));
}

std::shared_ptr<clsLog> NewBroadbandLog(qint16 number)
{
    auto log = std::make_shared<clsLog>();
    log->setMode(clsLog::modeBroadband());
    log->SaveDoseCalc = true;
    log->Number = number;
    log->Name = broadbandText() + QLatin1Char(' ') + QString::number(number);
    return log;
}

// The number of samples as the header keeps it (a 32-bit count).
qint32 HeaderCount(quint32 count)
{
    return qint32(std::min<quint32>(count, quint32(std::numeric_limits<qint32>::max())));
}

// What follows a log's intervals: its options, its recalculation, its charts.
void CompleteDownloadedLog(clsLog &log)
{
    log.objLogOptions.Copy(Options().objLogOptions(), true);
    log.RecalcValues(4, clsLog::RecalcReason::Open);
    WaitForLogRecalculation(log);
    log.SetPlottableValues();
}

using Counts = std::unordered_map<const clsLog *, quint32>;

// Characters 1 to 40 of the meter's cumulative data.
void ReadGradwellCommon(const ReplyPayload &p, clsLog &log, Counts &counts)
{
    const quint32 count = p.unsignedHex(7, 4);
    counts[&log] = count;
    log.SampleCount = HeaderCount(count);
    p.time(11, 6, log.StartTime);
    p.date(17, log.StartDate);
    p.time(23, 6, log.EndTime);
    p.date(29, log.EndDate);
    SetWeightings(log, p, 35);
    // The rule's codes: criterion 90 or 85 dB, exchange rate 3 or 5 dB.
    const int criterion = p.code(39, 1, {"0", "1"});
    if (criterion >= 0)
        log.Criterion = criterion == 0 ? 90 : 85;
    const int exchange = p.code(40, 1, {"0", "1"});
    if (exchange >= 0)
        log.Exchange = exchange == 0 ? 3 : 5;
}

void ReadGradwellAtWork(const ReplyPayload &p, clsLog &log)
{
    log.LeqCumA(0).setValue(p.value(41, 100, true));
    log.DoseETCumA().setValue(p.value(45, 100, true));
    log.SELCumA().setValue(p.value(49, 100, false));
    log.LmaxCumA(0).setValue(p.value(53, 256, true));
    p.time(57, 6, log.LmaxCumTimeA);
    p.date(63, log.LmaxCumDateA);
    log.PeakCumA().setValue(p.value(69, 256, true));
    p.time(73, 6, log.PeakCumTimeA);
    p.date(79, log.PeakCumDateA);
}

void ReadGradwellEnvironment(const ReplyPayload &p, clsLog &log)
{
    log.IsLnNumbersOn = true;
    log.setLnNumberA(1, 10);
    log.setLnNumberA(2, 90);
    log.LeqCumA(0).setValue(p.value(41, 100, true));
    log.LmaxCumA(0).setValue(p.value(45, 256, true));
    p.time(49, 6, log.LmaxCumTimeA);
    p.date(55, log.LmaxCumDateA);
    // Below 20 dB the meter's Lmin field means nothing.
    const float leq = log.LeqCumA(0).Value();
    log.LminCumA(0).setValue(leq < 20.0f ? leq : p.value(61, 256, true));
    p.time(65, 6, log.LminCumTimeA);
    p.date(71, log.LminCumDateA);
    log.LnCumA(1, 0).setValue(p.value(77, 256, true));
    log.LnCumA(2, 0).setValue(p.value(85, 256, true));
    log.SELCumA().setValue(p.value(99, 100, false));
}

void ReadGradwellAtWorkInterval(const ReplyPayload &e, clsLogInterval &it)
{
    e.time(1, 4, it.SampleTime);
    it.DoseA.setValue(e.value(5, 256, true));
    it.LeqA(0).setValue(e.value(9, 100, true));
    it.LmaxA(0).setValue(e.value(13, 256, true));
    e.time(17, 6, it.LmaxTimeA);
    it.PeakA.setValue(e.value(23, 256, true));
    e.time(27, 6, it.PeakTimeA);
}

void ReadGradwellEnvironmentInterval(const ReplyPayload &e, clsLogInterval &it)
{
    e.time(1, 4, it.SampleTime);
    it.LeqA(0).setValue(e.value(5, 100, true));
    it.LmaxA(0).setValue(e.value(9, 256, true));
    e.time(13, 6, it.LmaxTimeA);
    const float lmin = e.value(19, 256, true);
    const float lmax = it.LmaxA(0).Value();
    it.LminA(0).setValue(lmax < 20.0f ? lmax : lmin);
    e.time(23, 6, it.LminTimeA);
    it.LnA(1, 0).setValue(e.value(29, 256, true));
    it.LnA(2, 0).setValue(e.value(37, 256, true));
}

std::shared_ptr<clsLog> ReadGradwellOctaveLog(const ReplyPayload &e, qint16 number)
{
    auto log = std::make_shared<clsLog>();
    log->setMode(clsLog::modeFullOctave());
    log->SaveDoseCalc = true;
    log->Number = number;
    log->Name = octaveText() + QLatin1Char(' ') + QString::number(number);
    for (int b = 0; b < 10; ++b)
        log->LeqCumA(kStoredOctaveBands[b]).setValue(e.value(1 + 4 * b, 256, true));
    e.time(41, 6, log->StartTime);
    log->EndTime.Copy(log->StartTime);
    e.date(47, log->StartDate);
    log->EndDate.Copy(log->StartDate, 0);
    switch (e.code(53, 2, {"00", "01", "02"})) {
    case 0: log->setOctaveType(clsLog::AutoOctave()); break;
    case 1: log->setOctaveType(clsLog::ManualOctave()); break;
    case 2: log->setOctaveType(clsLog::LeqOctave()); break;
    default: break;
    }
    SetWeightings(*log, e, 55);
    return log;
}

bool StartsWithModel(const QString &name, std::initializer_list<const char *> models)
{
    const QString model = name.left(5);
    return std::any_of(models.begin(), models.end(), [&](const char *m) { return model == QLatin1String(m); });
}

} // namespace

// ---------------------------------------------------------------------------

QString clsInsData::DownloadMarletLogs()
{
    Conversation link;
    // Logs left out are told about when the download has ended.
    QStringList &notes = mDownloadNotes;
    const auto finish = [&] { return link.status(); };

    ShowDownloadProgress(listProgressText());
    if (!link.send(QByteArray(1, SerialRawMark) + QByteArrayLiteral("\x02\x04"), kLoggerListMaxBytes,
                   LoadResStringEx(19092)))
        return finish();
    bool wholeList = false;
    const QList<QByteArray> names = LoggerLogNames(link.last(), wholeList);
    // The dialog offers what came; the user learns first that it may not be all.
    if (!wholeList)
        ShowMessage(ReplaceIfPresent(LoadResStringEx(19053), QStringLiteral("^"), QString::number(names.size())),
                    MsgExclamation, LoadResStringEx(IdErrorDownloading));

    AcquireRequest request;
    request.mode = AcquireRequest::LogListOnly;
    request.insName = mStrInsName;
    request.insSerial = InsSerial;
    for (const QByteArray &name : names)
        request.entries.append(InstrumentText(name));
    const DialogChoice choice = AskUser(request);
    if (choice.cancelled) {
        gBlnAbort = true;
        return finish();
    }
    if (gBlnAbort)
        return finish();

    bool identityTaken = false;
    for (int i = 0; i < names.size(); ++i) {
        if (!choice.selected[i])
            continue;
        const QString entry = request.entries[i];
        ShowDownloadProgress(ReplaceIfPresent(LoadResStringEx(19021), QStringLiteral("*"), entry));
        mLogInHand = StoppedAtLog(Quoted(entry));
        if (!LoggerCanCarry(names[i])) {
            notes.append(ReplaceIfPresent(LoadResStringEx(19030), QStringLiteral("^"), Quoted(entry)));
            continue;
        }
        if (!link.send(LoggerLogCommand(names[i]), kLoggerLogMaxBytes,
                       ReplaceIfPresent(LoadResStringEx(19093), QStringLiteral("^"), Quoted(entry))))
            return finish();

        clsFile file;
        QString message;
        const QString text = InstrumentText(link.last());
        const bool read = file.FileOpenLog(message, text);
        // Cancelled while the log was being worked out: it is not complete.
        if (gBlnAbort)
            return finish();
        if (!read || file.InstrumentDatas.isEmpty()) {
            notes.append(FillMarks(LoadResStringEx(19031), Quoted(entry), message));
            continue;
        }
        const std::shared_ptr<clsInsData> replyData = file.InstrumentDatas.item(1);
        if (!identityTaken) {
            // The name as the logger sent it: its control characters become
            // blanks here, where the data set's own name would have dropped them.
            setInsName(Printable(replyData->NameX));
            InsSerial = Printable(replyData->InsSerial);
            identityTaken = true;
        }
        for (auto [from, to] : {std::pair{&replyData->Locations, &Locations},
                                std::pair{&replyData->Octaves, &Octaves},
                                std::pair{&replyData->ThirdOctaves, &ThirdOctaves}}) {
            if (from->count() != 1)
                continue;
            const std::shared_ptr<clsLog> log = from->item(1);
            log->SaveDoseCalc = true;
            log->Name = entry;
            to->add(log);
            if (!HasStopLogBlock(text))
                notes.append(FillMarks(LoadResStringEx(19054), Quoted(entry), QString::number(log->LogIntervals.Count())));
            break;
        }
        mLogInHand.clear();
    }
    NameX = mStrInsName;
    return finish();
}

QString clsInsData::DownloadGradwellLogs()
{
    Conversation link;
    WholeLogs whole(Locations);
    try {
        const bool octaveCapable = StartsWithModel(mStrInsName, {"TK121", "TK123", "TK221"});

        if (!link.sendFramed(QByteArrayLiteral("03"), kMeterRecordMaxBytes, kSerialFrame))
            return link.status();
        InsSerial = link.payload().wholeText();

        ShowDownloadProgress(listProgressText());
        // The list numbers its logs with two hexadecimal digits.
        if (!link.sendFramed(QByteArrayLiteral("01"), MeterListMaxBytes(256, 18), kListFrame))
            return link.status();
        const ReplyPayload list = link.payload();
        const qint32 logCount = EntryCount(list.size(), 18);
        for (qint32 i = 0; i < logCount; ++i) {
            const ReplyPayload e = list.entry(i, 18);
            auto log = NewBroadbandLog(qint16(e.unsignedHex(1, 2) + 1));
            const int location = e.code(3, 2, {"01", "02"});
            if (location == 0)
                log->setLocationType(clsLog::NoiseAtWorkLocation());
            else if (location == 1)
                log->setLocationType(clsLog::EnvironmentLocation());
            // The list's time and date are for the dialog, and stay the log's
            // time and date of Lmax where its cumulative data give none. They
            // are read as the meter's every time and date is (a part out of
            // range 0, no date where they form none), so that a save writes
            // no time or date a data file cannot hold.
            e.time(5, 4, log->LmaxCumTimeA);
            e.date(13, log->LmaxCumDateA);
            Locations.add(log);
        }

        AcquireRequest request;
        request.mode = AcquireRequest::Gradwell;
        request.octaves = octaveCapable;
        request.insName = mStrInsName;
        request.insSerial = InsSerial;
        for (const auto &entry : Locations) {
            const clsLog &log = *entry.item;
            request.entries.append(broadbandText() + QLatin1Char(' ') + QString::number(log.Number) + QLatin1Char('\t')
                                   + log.LmaxCumDateA.Format() + QLatin1Char('\t') + QStringLiteral("   ")
                                   + log.LmaxCumTimeA.hh_mm_ss() + QLatin1Char('\t') + log.LocationType());
        }
        DialogChoice choice;
        if (!ChooseLogs(request, Locations, choice))
            return QString();

        // Every log's cumulative data first, then every log's intervals.
        Counts counts;
        for (const auto &entry : Locations) {
            clsLog &log = *entry.item;
            ShowDownloadProgress(cumulativeProgressText() + QLatin1Char(' ') + QString::number(log.Number)
                                 + QLatin1Char('.'));
            mLogInHand = StoppedAtLog(Quoted(log.Name));
            const QByteArray command = "02" + HexIndex(log.Number - 1) + "00";
            if (!link.sendFramed(command, kMeterRecordMaxBytes, kRecordFrame))
                return link.status();
            const ReplyPayload cumulative = link.payload();
            ReadGradwellCommon(cumulative, log, counts);
            log.setMode(clsLog::modeBroadband());
            const QString location = log.TestLocationType();
            if (location == clsLog::NoiseAtWorkLocation())
                ReadGradwellAtWork(cumulative, log);
            else if (location == clsLog::EnvironmentLocation())
                ReadGradwellEnvironment(cumulative, log);
            // A log without intervals is whole with its cumulative data.
            if (counts[&log] == 0)
                whole.add(log);
        }

        for (const auto &entry : Locations) {
            clsLog &log = *entry.item;
            const quint32 count = counts[&log];
            if (count == 0)
                continue;
            ShowDownloadProgress(intervalProgressText() + QLatin1Char(' ') + QString::number(log.Number)
                                 + QLatin1Char('.'));
            mLogInHand = StoppedAtLog(Quoted(log.Name));
            const QByteArray command = "02" + HexIndex(log.Number - 1) + "01";
            if (!link.sendFramed(command, MeterListMaxBytes(count, 42), kRecordFrame))
                return link.status();
            const ReplyPayload intervals = link.payload();
            const QString location = log.TestLocationType();
            const bool atWork = location == clsLog::NoiseAtWorkLocation();
            const bool environment = location == clsLog::EnvironmentLocation();
            const qsizetype entrySize = atWork ? 34 : 42;
            // The last entry may lack its unread tail, never a value.
            if (atWork || environment)
                intervals.requireSize(qsizetype(count - 1) * entrySize + (atWork ? 32 : 40),
                                      QStringLiteral("interval data for %1 intervals").arg(count));
            for (quint32 j = 0; j < count; ++j) {
                clsLogInterval interval;
                interval.Initialize(log.objLogShared);
                if (atWork)
                    ReadGradwellAtWorkInterval(intervals.entry(j, entrySize), interval);
                else if (environment)
                    ReadGradwellEnvironmentInterval(intervals.entry(j, entrySize), interval);
                log.LogIntervals.Add(interval);
            }
            log.SetInterval();
            log.SetSampleDates();
            CompleteDownloadedLog(log);
            if (gBlnAbort)
                return link.status();
            whole.add(log);
        }

        ShowDownloadProgress(octaveProgressText());
        if (choice.octaves) {
            mLogInHand = LoadResStringEx(19052);
            if (!link.sendFramed(QByteArrayLiteral("05"), kMeterRecordMaxBytes, kOctaveFrame))
                return link.status();
            const ReplyPayload countPayload = link.payload();
            if (countPayload.size() > 8)
                throw AppError(ErrOverflow, QStringLiteral("The number of octave logs \"%1\" is too large")
                                                .arg(countPayload.wholeText()));
            const quint32 octaveCount = countPayload.unsignedHex(1, countPayload.size());
            if (octaveCount >= 1) {
                if (!link.sendFramed(QByteArrayLiteral("06"), MeterListMaxBytes(octaveCount, 82), kOctaveFrame))
                    return link.status();
                const ReplyPayload octaves = link.payload();
                octaves.requireSize(qsizetype(octaveCount - 1) * 82 + 58,
                                    QStringLiteral("data for %1 octave logs").arg(octaveCount));
                for (quint32 k = 0; k < octaveCount; ++k)
                    Octaves.add(ReadGradwellOctaveLog(octaves.entry(k, 82), qint16(std::min<quint32>(k + 1, 32767))));
            }
        }
        mLogInHand.clear();
        whole.finished();
        NameX = mStrInsName;
        return link.status();
    } catch (...) {
        return StatusOf(CurrentAppError());
    }
}

QString clsInsData::DownloadOldNimbetLogs()
{
    Conversation link;
    WholeLogs whole(Locations);
    try {
        if (!link.sendFramed(QByteArrayLiteral("03"), kMeterRecordMaxBytes, kSerialFrame))
            return link.status();
        InsSerial = link.payload().wholeText();

        ShowDownloadProgress(listProgressText());
        // The list numbers its logs with four hexadecimal digits.
        if (!link.sendFramed(QByteArrayLiteral("01"), MeterListMaxBytes(kMeterCountMax, 13), kListFrame))
            return link.status();
        const ReplyPayload list = link.payload();
        const qint32 logCount = EntryCount(list.size(), 13);
        for (qint32 i = 0; i < logCount; ++i)
            Locations.add(NewBroadbandLog(list.entry(i, 13).signedHex16(1)));

        AcquireRequest request;
        request.mode = AcquireRequest::OldNimbet;
        request.insName = mStrInsName;
        request.insSerial = InsSerial;
        for (const auto &entry : Locations)
            request.entries.append(broadbandText() + QLatin1Char(' ') + QString::number(entry.item->Number)
                                   + QLatin1Char('\t'));
        DialogChoice choice;
        if (!ChooseLogs(request, Locations, choice))
            return QString();

        Counts counts;
        for (const auto &entry : Locations) {
            clsLog &log = *entry.item;
            // The dose meters' recalculation rules look at the model.
            log.InsName = mStrInsName;
            ShowDownloadProgress(intervalProgressText() + QLatin1Char(' ') + QString::number(log.Number)
                                 + QLatin1Char('.'));
            mLogInHand = StoppedAtLog(Quoted(log.Name));
            const QByteArray command = "02" + HexIndex(log.Number) + "00";
            if (!link.sendFramed(command, kMeterRecordMaxBytes, kRecordFrame))
                return link.status();
            const ReplyPayload p = link.payload();
            const quint32 count = p.unsignedHex(1, 4);
            log.SampleCount = HeaderCount(count);
            // A log of no intervals is kept with its cumulative figures, as the
            // other families keep theirs.
            counts[&log] = count;
            log.SaveDoseCalc = true;
            log.DoseETCumA().setValue(p.value(5, 256, true));
            log.LepdETCumA().setValue(p.value(9, 256, true));
            log.DoseMTCumA().setValue(p.value(13, 256, true));
            log.LepdMTCumA().setValue(p.value(17, 256, true));
            log.IsLoggingOverLoaded = p.leadingNumber(27, 2) > 0;
            log.Interval = qint32(p.unsignedHex(29, 2)) * 60;
            log.DoseHourA().setValue(p.value(31, 256, true));
            log.LeqCumA(0).setValue(p.value(47, 256, true));
            log.Pa2hCumA().setValue(p.decimal(51, 5));
            log.Criterion = qint16(p.characterCode(56));
            log.Exchange = choice.exchange;
            p.time(57, 6, log.StartTime);
            p.date(63, log.StartDate);
            log.setFreqWeightA(QStringLiteral("A"));
        }

        const bool soundLevelMeter = StartsWithModel(mStrInsName, {"TK111"});
        for (const auto &entry : Locations) {
            clsLog &log = *entry.item;
            const quint32 count = counts[&log];
            const QByteArray index = HexIndex(log.Number);
            ShowDownloadProgress(intervalProgressText() + QLatin1Char(' ') + QString::number(log.Number)
                                 + QLatin1Char('.'));
            mLogInHand = StoppedAtLog(Quoted(log.Name));
            if (count > 0) {
                const QByteArray command = "02" + index + "01";
                if (!link.sendFramed(command, MeterListMaxBytes(count, 4), kRecordFrame))
                    return link.status();
                const ReplyPayload doses = link.payload();
                doses.requireSize(qsizetype(count) * 4, QStringLiteral("interval doses for %1 intervals").arg(count));
                for (quint32 j = 0; j < count; ++j) {
                    clsLogInterval interval;
                    interval.Initialize(log.objLogShared);
                    interval.DoseA.setValue(doses.value(1 + 4 * qsizetype(j), 256, true));
                    log.LogIntervals.Add(interval);
                }
            }
            const qint32 stored = log.LogIntervals.Count();

            if (soundLevelMeter && stored > 0) {
                const QByteArray command = "02" + index + "03";
                if (!link.sendFramed(command, MeterListMaxBytes(stored, 4), kRecordFrame))
                    return link.status();
                const ReplyPayload leqs = link.payload();
                leqs.requireSize(qsizetype(stored) * 4, QStringLiteral("interval levels for %1 intervals").arg(stored));
                for (qint32 j = 1; j <= stored; ++j) {
                    clsLogInterval interval = log.LogIntervals.Item(j);
                    interval.LeqA(0).setValue(leqs.value(1 + 4 * qsizetype(j - 1), 256, true));
                    log.LogIntervals.Commit(interval, j);
                }
            } else if (!soundLevelMeter) {
                // The level whose dose over the interval, in the criterion and
                // exchange rate the meter counted in, is the dose it gave: the
                // recalculation's formula, and kept as a file holds it, as the
                // recalculation keeps it, so the level read is the level shown.
                const float hours = LoggingIntervalHours(log.Interval);
                for (qint32 j = 1; j <= stored; ++j) {
                    clsLogInterval interval = log.LogIntervals.Item(j);
                    interval.LeqA(0).setValue(AsFileHolds(
                        LeqFromIntervalDose(interval.DoseA.Value(), log.Criterion, log.Exchange, double(hours))));
                    log.LogIntervals.Commit(interval, j);
                }
            }

            // The meter sends no times: each interval follows the one before.
            qint32 crossings = 0;
            clsTime previous;
            for (qint32 j = 1; j <= stored; ++j) {
                clsLogInterval interval = log.LogIntervals.Item(j);
                if (j == 1) {
                    interval.SampleTime.Copy(log.StartTime);
                } else {
                    crossings += interval.SampleTime.Add(previous, log.Interval, true);
                }
                interval.SampleDate.Copy(log.StartDate, qint16(std::min<qint32>(crossings, 32767)));
                previous.Copy(interval.SampleTime);
                log.LogIntervals.Commit(interval, j);
            }
            // The log ends as its last interval does, one logging interval after
            // that interval's start.
            if (stored > 0) {
                crossings += log.EndTime.Add(previous, log.Interval, true);
                log.EndDate.Copy(log.StartDate, qint16(std::min<qint32>(crossings, 32767)));
            }
            CompleteDownloadedLog(log);
            if (gBlnAbort)
                return link.status();
            whole.add(log);
        }
        mLogInHand.clear();
        whole.finished();
        NameX = mStrInsName;
        return link.status();
    } catch (...) {
        return StatusOf(CurrentAppError());
    }
}
