// Downloads from the meters that speak the binary protocol, end to end: the
// program finds the simulated meter on a pseudo-terminal, lists its logs, reads
// the chosen ones and files them in the data set, for each of the four profiles.

#include "BinaryTesting.h"

#include "AcquisitionBusy.h"
#include "BinaryProtocol.h"
#include "DownloadUi.h"
#include "DuringWait.h"
#include "FakeIntervalWorker.h"
#include "FakeShell.h"
#include "LinkTesting.h"
#include "SerialLink.h"
#include "WorkerThread.h"
#include "basCaptions.h"
#include "basSoftwareByFirm.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsOptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

using namespace bintest;

namespace {

constexpr int SilenceMs = 150;
constexpr int WaitMs = 20000;
// A reply this late outlasts the silence that ends a reply to a text command.
constexpr int LateMs = 2 * SilenceMs;

const QString kAborted = QStringLiteral("Download function aborted");
const QString kError = QStringLiteral("Error Downloading Data");

// The download's windows: records what the download shows and answers the
// options dialog with a chosen selection (all lines unless told).
class FakeDownloadUi : public DownloadUi {
public:
    void ShowProgress(bool) override { ++shows; }
    void HideProgress() override { ++hides; }
    void SetProgressText(const QString &text) override { texts.append(text); }
    void CloseProgress() override { ++closes; }
    AcquireResult RunAcquireDialog(const AcquireRequest &request) override
    {
        requests.append(request);
        AcquireResult result;
        result.gBlnCancel = cancel;
        if (selection) {
            result.selected = *selection;
        } else {
            for (int i = 0; i < request.entries.size(); ++i)
                result.selected.append(i);
        }
        return result;
    }

    std::optional<QList<int>> selection;
    bool cancel = false;
    QList<AcquireRequest> requests;
    QStringList texts;
    int shows = 0, hides = 0, closes = 0;
};

// Three logs as a meter holds them: two intervals on channel A; none at all;
// three on both channels with a third Ln, across midnight.
struct ThreeLogs {
    BinaryLogContent contents[3] = {
        LogContent(At(8, 0, 0, 1, 3, 2024), 2, 60),
        LogContent(At(9, 15, 30, 5, 6, 2021), 0),
        LogContent(At(23, 50, 0, 31, 12, 2019), 3, 600, true, 5),
    };
    QStringList stamps[3] = {
        {"01/03/2024 08:00:00", "01/03/2024 08:01:00"},
        {},
        {"31/12/2019 23:50:00", "01/01/2020 00:00:00", "01/01/2020 00:10:00"},
    };
    ThreeLogs() { contents[2].cumulative.overloadByte = 1; }
};

class BinaryDownloadTest : public ::testing::TestWithParam<BinaryProfile> {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick Group Ltd"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        InstallIntervalWorker();
        gBlnAbort = false;
        SetSilenceInterval(SilenceMs);
        Options().SerialPortNumber = 1;
        SetSerialPortTable({{1, meter.slavePath()}});
        SetDownloadUi(&ui);
    }
    void TearDown() override
    {
        waitForRecalculations();
        SetDownloadUi(nullptr);
        Comm().close();
        ResetSerialPortTable();
        SetSilenceInterval(1500);
        gBlnAbort = false;
        ResetBranding();
    }

    BinaryProfile profile() const { return GetParam(); }
    BinaryProfileSizes sizes() const { return SizesOf(profile()); }

    void addThreeLogs()
    {
        for (const BinaryLogContent &s : logs.contents)
            meter.addLog(s);
    }

    // Runs the download as the shell does and lets the recalculations finish.
    bool download()
    {
        const bool ok = data->DownloadData();
        waitForRecalculations();
        return ok;
    }

    void waitForRecalculations()
    {
        const QDeadlineTimer deadline(WaitMs);
        const auto busy = [this] {
            bool any = false;
            data->forEachLog([&any](const clsLog &log) { any = any || log.IsRecalculating(); });
            return any;
        };
        while (busy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(busy()) << "recalculation still running";
    }

    // The memory reads of a log of `dataBytes` after the header: 255 at a time.
    QList<QByteArray> memoryReads(qint32 index, qint32 dataBytes) const
    {
        QList<QByteArray> frames;
        for (qint32 a = 0; a < dataBytes; a += 255)
            frames.append(MemoryFrameBytes(index, sizes().header + a));
        return frames;
    }
    qint32 dataBytes(const BinaryLogContent &s) const
    {
        return qint32(s.intervals.size()) * sizes().interval + sizes().cumulative;
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const FakeShell::Message &m : shell.messages)
            texts.append(m.prompt);
        return texts;
    }

    QList<qint32> memoryIndexes() const
    {
        QList<qint32> indexes;
        for (const BinaryRequest &r : meter.requestsOf(4))
            if (!indexes.contains(r.index))
                indexes.append(r.index);
        return indexes;
    }

    // No request twice: each frame the download sends is one of its own.
    QList<QByteArray> repeatedRequests() const
    {
        QList<QByteArray> seen, repeated;
        for (const QByteArray &f : meter.requestFrames())
            (seen.contains(f) ? repeated : seen).append(f);
        return repeated;
    }

    BinaryInstrument meter{GetParam()};
    // However late a loaded machine lets the meter answer the identification
    // probe, it is awaited. The binary commands that follow have no silence to
    // outlast: from the first of them on, the short one holds.
    PatientSilence silence{[this] { return meter.line().owesReply() && meter.requestsOf(2).isEmpty(); }, SilenceMs};
    FakeShell shell;
    FakeDownloadUi ui;
    ThreeLogs logs;
    std::unique_ptr<clsInsData> data = std::make_unique<clsInsData>();
};

} // namespace

TEST_P(BinaryDownloadTest, EveryLogArrivesWithItsValuesThroughTheExpectedRequests)
{
    addThreeLogs();
    ASSERT_TRUE(download()) << messages().join(" | ").toStdString();
    EXPECT_TRUE(shell.messages.isEmpty());

    QList<QByteArray> expected = {ProbeOneFrame(), CountFrameBytes()};
    for (int i = 0; i < 3; ++i)
        expected.append(EntryFrameBytes(i));
    for (int i = 0; i < 3; ++i)
        expected += memoryReads(i, dataBytes(logs.contents[i]));
    EXPECT_EQ(meter.requestFrames(), expected);

    const bool tavera = CarriesOf(profile()).tavera;
    EXPECT_EQ(data->InsName(), tavera ? "Tavera S" : "TK216L");
    EXPECT_EQ(data->InsSerial, "421");
    EXPECT_EQ(data->NameX, data->InsName());
    ASSERT_EQ(ui.requests.size(), 1);
    EXPECT_EQ(ui.requests[0].mode, AcquireRequest::LogListOnly);
    EXPECT_EQ(ui.requests[0].insName, data->InsName());
    EXPECT_EQ(ui.requests[0].insSerial, "421");
    const QStringList lines = {LineOf(logs.contents[0].start), LineOf(logs.contents[1].start), LineOf(logs.contents[2].start)};
    EXPECT_EQ(ui.requests[0].entries, lines);
    for (const QString &line : lines)
        EXPECT_TRUE(ui.texts.contains(QStringLiteral("Downloading Log: ") + line)) << line.toStdString();
    EXPECT_TRUE(ui.texts.contains(QStringLiteral("Downloading list of logs...")));

    ASSERT_EQ(data->Locations.count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "log " << i + 1);
        const clsLog &log = *data->Locations.item(i + 1);
        EXPECT_EQ(log.InsName, data->InsName());
        EXPECT_EQ(log.FirmwareVersion, data->FirmwareVersion);
        EXPECT_TRUE(log.SaveDoseCalc);
        ExpectHeader(log, profile(), logs.contents[i]);
        ExpectRecords(log, profile(), logs.contents[i], logs.stamps[i]);
    }
}

TEST_P(BinaryDownloadTest, OnlyTheChosenLogsAreFetched)
{
    addThreeLogs();
    const struct {
        const char *name;
        bool windows;
        std::optional<QList<int>> selection;
        QList<qint32> fetched;
        qint32 count;   // the count the meter reports
    } cases[] = {
        {"the second line", true, QList<int>{1}, {1}, 3},
        {"first and last", true, QList<int>{2, 0}, {0, 2}, 3},
        {"none", true, QList<int>{}, {}, 3},
        {"no windows: all", false, std::nullopt, {0, 1, 2}, 3},
        {"no logs: an empty list", true, std::nullopt, {}, 0},
        {"a count below 1: an empty list", true, std::nullopt, {}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        meter.line().clearRecords();
        meter.setReportedLogCount(c.count);
        data = std::make_unique<clsInsData>();
        ui.requests.clear();
        ui.selection = c.selection;
        SetDownloadUi(c.windows ? &ui : nullptr);
        shell.messages.clear();
        // A meter that holds no log, or a list the user emptied, is a download
        // that went well: no box.
        EXPECT_TRUE(download());
        EXPECT_EQ(messages(), QStringList());
        EXPECT_EQ(memoryIndexes(), c.fetched);
        EXPECT_EQ(meter.requestsOf(3).size(), std::max(c.count, 0));
        if (c.windows) {
            ASSERT_EQ(ui.requests.size(), 1);
            EXPECT_EQ(ui.requests[0].entries.size(), std::max(c.count, 0));
        }
        ASSERT_EQ(data->Locations.count(), c.fetched.size());
        for (int i = 0; i < c.fetched.size(); ++i) {
            const clsLog &log = *data->Locations.item(i + 1);
            EXPECT_EQ(log.Name, LineOf(logs.contents[c.fetched[i]].start));
            ExpectRecords(log, profile(), logs.contents[c.fetched[i]], logs.stamps[c.fetched[i]]);
        }
        EXPECT_EQ(data->NameX, data->InsName());
    }
}

TEST_P(BinaryDownloadTest, AnEarlyEndKeepsTheLogsAlreadyDownloaded)
{
    // The second log is long enough for several reads.
    meter.addLog(logs.contents[0]);
    meter.addLog(LogContent(At(10, 0, 0, 2, 3, 2024), 6));
    meter.addLog(logs.contents[2]);
    const auto secondLogSilent = [](const BinaryRequest &r, const QByteArray &reply) {
        return r.command == 4 && r.index == 1 ? QByteArray() : reply;
    };
    const auto secondLogShort = [](const BinaryRequest &r, const QByteArray &reply) {
        return r.command == 4 && r.index == 1 ? reply.left(reply.size() - 2) : reply;
    };
    const auto secondEntrySilent = [](const BinaryRequest &r, const QByteArray &reply) {
        return r.command == 3 && r.index == 1 ? QByteArray() : reply;
    };
    // Late beyond the user's patience: the reply comes after the Cancel.
    const auto secondLogLate = [](const BinaryRequest &r) {
        return r.command == 4 && r.index == 1 ? std::optional<SimulatedInstrument::Faults>({.replyDelayMs = 5 * LateMs})
                                              : std::nullopt;
    };
    const auto secondLogRead = [](const BinaryRequest &r) { return r.command == 4 && r.index == 1; };
    const auto secondEntryRead = [](const BinaryRequest &r) { return r.command == 3 && r.index == 1; };
    // The user gives up on a reply long after the silence that ends a text reply.
    const auto cancelAfterWaiting = [this](std::function<bool(const BinaryRequest &)> which) {
        return std::function<bool()>([this, which] { return meter.waitedFor(which, 2 * LateMs); });
    };
    const auto cancel = [] { gBlnAbort = true; };
    // A failure after a log came whole keeps it (the download counts as done, and
    // the data set is named) and says where it stopped; a cancel keeps nothing.
    const QString stoppedAtSecond = kError + QStringLiteral("\r\n\r\nThe download stopped at the log 2 (10:00:00 "
                                                            "02/03/2024): the logs that came whole before it are "
                                                            "kept, those after it were not downloaded.");
    const struct {
        const char *name;
        BinaryInstrument::Tamper tamper;
        BinaryInstrument::FaultsFor faults;
        bool dialogCancelled;
        std::function<bool()> when;
        std::function<void()> action;
        QString message;
        QString title;   // "Download function aborted" only where the user stopped it
        int kept;
        QList<qint32> fetched;
        bool done;
    } cases[] = {
        {"options dialog cancelled", {}, {}, true, {}, {}, kAborted, kAborted, 0, {}, false},
        {"Cancel during a late reply to the second log", {}, secondLogLate, false, cancelAfterWaiting(secondLogRead),
         cancel, kAborted, kAborted, 1, {0, 1}, false},
        {"Cancel while the second log's reply is short", secondLogShort, {}, false, cancelAfterWaiting(secondLogRead),
         cancel, kAborted, kAborted, 1, {0, 1}, false},
        {"Cancel while the second list entry is awaited", secondEntrySilent, {}, false,
         cancelAfterWaiting(secondEntryRead), cancel, kAborted, kAborted, 0, {}, false},
        // Last: the line stays dead.
        {"line hung up while the second log is read", secondLogSilent, {}, false,
         [this, secondLogRead] { return meter.waitedFor(secondLogRead, 0); }, [this] { meter.line().hangUp(); },
         stoppedAtSecond, kError, 1, {0, 1}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        meter.line().clearRecords();
        meter.setTamper(c.tamper);
        meter.setFaultsFor(c.faults);
        ui.cancel = c.dialogCancelled;
        data = std::make_unique<clsInsData>();
        gBlnAbort = false;
        std::optional<DuringWait> during;
        if (c.when)
            during.emplace(c.when, c.action);

        EXPECT_EQ(download(), c.done);
        EXPECT_EQ(messages(), QStringList{c.message});
        if (!shell.messages.isEmpty()) {
            EXPECT_EQ(shell.messages[0].title, c.title);
        }
        shell.messages.clear();
        EXPECT_EQ(memoryIndexes(), c.fetched);
        EXPECT_EQ(repeatedRequests(), QList<QByteArray>());
        ASSERT_EQ(data->Locations.count(), c.kept);
        if (c.kept > 0)
            ExpectRecords(*data->Locations.item(1), profile(), logs.contents[0], logs.stamps[0]);
        EXPECT_EQ(data->NameX, c.done ? data->InsName() : QString());
        if (during) {
            EXPECT_TRUE(during->done());
        }
        // What the meter still sends goes out before the next download.
        ASSERT_TRUE(meter.line().waitUntilIdle(10000));
    }
}

TEST_P(BinaryDownloadTest, SurplusReplyBytesDoNotShiftTheRecords)
{
    addThreeLogs();
    // Two stray bytes after every reply.
    SimulatedInstrument::Faults faults;
    faults.extra = QByteArray("\xA5\x00", 2);
    meter.line().setFaults(faults);

    ASSERT_TRUE(download()) << messages().join(" | ").toStdString();
    ASSERT_EQ(data->Locations.count(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectRecords(*data->Locations.item(i + 1), profile(), logs.contents[i], logs.stamps[i]);
}

TEST_P(BinaryDownloadTest, ImplausibleLogSizesAreRefusedAndTheOtherLogsKept)
{
    BinaryLogContent belowHeader = logs.contents[0];
    belowHeader.reportedSize = sizes().header - 1;
    BinaryLogContent huge = logs.contents[2];
    huge.reportedSize = std::numeric_limits<qint32>::max();
    meter.addLog(belowHeader);
    meter.addLog(logs.contents[1]);
    meter.addLog(huge);

    // The download succeeds with the log that could be read...
    EXPECT_TRUE(download()) << messages().join(" | ").toStdString();
    EXPECT_EQ(memoryIndexes(), QList<qint32>{1});
    ASSERT_EQ(data->Locations.count(), 1);
    ExpectRecords(*data->Locations.item(1), profile(), logs.contents[1], logs.stamps[1]);
    EXPECT_EQ(data->NameX, data->InsName());
    // ...and one box, after the conversation has ended, names the others and why.
    EXPECT_EQ(ui.closes, 1);
    EXPECT_FALSE(Comm().isOpen());
    ASSERT_EQ(shell.messages.size(), 1);
    const FakeShell::Message &m = shell.messages[0];
    EXPECT_EQ(m.title, kError);
    EXPECT_EQ(m.style, MsgExclamation);
    EXPECT_TRUE(m.prompt.contains(QStringLiteral("Log 1 (%1)").arg(LineOf(belowHeader.start)))) << m.prompt.toStdString();
    EXPECT_TRUE(m.prompt.contains(QStringLiteral("Log 3 (%1)").arg(LineOf(huge.start)))) << m.prompt.toStdString();
    EXPECT_FALSE(m.prompt.contains(QStringLiteral("Log 2"))) << m.prompt.toStdString();
}

// A level the meter sends that no single can hold (NaN, infinity) leaves its log
// out, named with the reason, as a corrupt entry does; it is never read as 0.
TEST_P(BinaryDownloadTest, ALevelNoSingleCanHoldLeavesItsLogOutNamed)
{
    BinaryLogContent nanInterval = logs.contents[0];
    nanInterval.intervals[1].leqA = std::numeric_limits<double>::quiet_NaN();
    BinaryLogContent infiniteTotal = logs.contents[2];
    infiniteTotal.cumulative.lmaxA = -std::numeric_limits<double>::infinity();
    meter.addLog(nanInterval);
    meter.addLog(logs.contents[1]);
    meter.addLog(infiniteTotal);

    EXPECT_TRUE(download()) << messages().join(" | ").toStdString();
    ASSERT_EQ(data->Locations.count(), 1);
    ExpectRecords(*data->Locations.item(1), profile(), logs.contents[1], logs.stamps[1]);
    ASSERT_EQ(shell.messages.size(), 1);
    const QString prompt = shell.messages[0].prompt;
    const QString notDownloaded = QStringLiteral("Log %1 (%2) was not downloaded: 6: %3 (byte ");
    // What each value is (never "Overflow" for a NaN) and where it stood.
    EXPECT_TRUE(prompt.contains(notDownloaded.arg(1).arg(LineOf(nanInterval.start), QStringLiteral("Not a number"))))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(notDownloaded.arg(3).arg(LineOf(infiniteTotal.start), QStringLiteral("Infinite number"))))
        << prompt.toStdString();
    EXPECT_FALSE(prompt.contains(QStringLiteral("Overflow"))) << prompt.toStdString();
    EXPECT_FALSE(prompt.contains(QStringLiteral("Log 2"))) << prompt.toStdString();
}

// A start or end the meter sends out of range (minutes of 232, an hour of 45)
// was held as sent, written as nothing and read back as midnight. The log is
// left out when it is taken in, named with the field and what was sent; so is
// one with a date byte that holds no two digits (a day of 131). A date that
// forms none is no date (see below).
TEST_P(BinaryDownloadTest, ADateOrTimeOutOfRangeLeavesItsLogOutNamed)
{
    BinaryLogContent badStart = logs.contents[0];
    badStart.start.hour = 45;
    BinaryLogContent badEnd = logs.contents[2];
    badEnd.cumulative.end = badEnd.start;
    badEnd.cumulative.end.minute = 232;
    BinaryLogContent badCalibration = logs.contents[1];
    badCalibration.calib.second = 60;
    BinaryLogContent badDate = logs.contents[1];
    badDate.start.day = 131;
    meter.addLog(badStart);
    meter.addLog(logs.contents[1]);
    meter.addLog(badEnd);
    meter.addLog(badCalibration);
    meter.addLog(badDate);

    EXPECT_TRUE(download()) << messages().join(" | ").toStdString();
    ASSERT_EQ(data->Locations.count(), 1);
    ExpectRecords(*data->Locations.item(1), profile(), logs.contents[1], logs.stamps[1]);
    ASSERT_EQ(shell.messages.size(), 1);
    const QString prompt = shell.messages[0].prompt;
    const auto leftOut = [](int n, const DeviceTime &start, const char *field, const QString &sent) {
        return QStringLiteral("Log %1 (%2) was not downloaded: 13: its %3 \"%4\" is no date and time of day")
            .arg(n)
            .arg(LineOf(start), QLatin1String(field), sent);
    };
    EXPECT_TRUE(prompt.contains(leftOut(1, badStart.start, "Start Time/Date", LineOf(badStart.start)))) << prompt.toStdString();
    QString end = LineOf(badEnd.cumulative.end);
    EXPECT_TRUE(prompt.contains(leftOut(3, badEnd.start, "End Time/Date", end))) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(leftOut(4, badCalibration.start, "Last User Cal", LineOf(badCalibration.calib))))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(leftOut(5, badDate.start, "Start Time/Date", LineOf(badDate.start)))) << prompt.toStdString();
    EXPECT_FALSE(prompt.contains(QStringLiteral("Log 2"))) << prompt.toStdString();
}

// A meter never calibrated keeps zeros for its calibration date, and a date no
// calendar has (31/02/2024, or a day and month of 0 in 2024) is none the meter
// set: such a log was not downloaded at all. Each date is read as a date given
// to the program is read: no date (0/0/0, shown as none), its time as sent, the
// log and its values downloaded.
TEST_P(BinaryDownloadTest, ADateOfZerosOrOfNoCalendarIsNoDate)
{
    BinaryLogContent noCalibration = logs.contents[0];
    noCalibration.calib = At(7, 45, 30, 31, 2, 2024);
    BinaryLogContent noEnd = logs.contents[2];
    noEnd.cumulative.end = At(17, 5, 0, 0, 0, 2024);
    BinaryLogContent noFactory = logs.contents[1];
    noFactory.factory = At(0, 0, 0, 30, 2, 2023);
    BinaryLogContent neverSet = logs.contents[1];
    neverSet.calib = At(0, 0, 0, 0, 0, 2000);
    neverSet.factory = At(0, 0, 0, 0, 0, 2000);
    BinaryLogContent noStart = logs.contents[0];
    noStart.start = At(8, 0, 0, 31, 2, 2024);
    for (const BinaryLogContent *c : {&noCalibration, &noEnd, &noFactory, &neverSet, &noStart})
        meter.addLog(*c);

    EXPECT_TRUE(download()) << messages().join(" | ").toStdString();
    EXPECT_TRUE(shell.messages.isEmpty()) << messages().join(" | ").toStdString();
    ASSERT_EQ(data->Locations.count(), 5);
    const auto dmy = [](const clsDate &d) { return QStringLiteral("%1/%2/%3").arg(d.Day).arg(d.Month).arg(d.Year); };
    const clsLog &first = *data->Locations.item(1);
    EXPECT_EQ(dmy(first.CalibDate), QStringLiteral("0/0/0"));
    EXPECT_EQ(first.CalibTime.hh_mm_ss(), QStringLiteral("07:45:30"));
    EXPECT_EQ(first.CalibDate.FileText(), QString());
    EXPECT_EQ(Stamp(first.StartDate, first.StartTime), Stamp(noCalibration.start));
    const clsLog &second = *data->Locations.item(2);
    EXPECT_EQ(dmy(second.EndDate), QStringLiteral("0/0/0"));
    EXPECT_EQ(second.EndTime.hh_mm_ss(), QStringLiteral("17:05:00"));
    ExpectHeader(second, profile(), noEnd);
    EXPECT_EQ(dmy(data->Locations.item(3)->FactoryCalibDate), QStringLiteral("0/0/0"));
    EXPECT_EQ(dmy(data->Locations.item(4)->CalibDate), QStringLiteral("0/0/0"));
    EXPECT_EQ(dmy(data->Locations.item(4)->FactoryCalibDate), QStringLiteral("0/0/0"));
    // Without a start date the intervals have their times alone.
    const clsLog &fifth = *data->Locations.item(5);
    EXPECT_EQ(fifth.Name, LineOf(noStart.start));
    EXPECT_EQ(dmy(fifth.StartDate), QStringLiteral("0/0/0"));
    EXPECT_EQ(fifth.StartTime.hh_mm_ss(), QStringLiteral("08:00:00"));
    ExpectRecords(fifth, profile(), noStart, {QStringLiteral(" 08:00:00"), QStringLiteral(" 08:01:00")});
}

TEST_P(BinaryDownloadTest, AnImpossibleLogCountIsRefusedAtOnce)
{
    meter.addLog(logs.contents[0]);
    const qint32 count = qint32(kMaxLogMemoryBytes / (sizes().header + sizes().cumulative)) + 1;
    meter.setReportedLogCount(count);

    EXPECT_FALSE(download());
    EXPECT_EQ(messages(), QStringList{kError + QStringLiteral("\r\n\r\nThe instrument reports %1 logs, more than "
                                                             "its memory can hold.").arg(count)});
    EXPECT_TRUE(meter.requestsOf(3).isEmpty()) << "no list entry is asked for";
    EXPECT_TRUE(ui.requests.isEmpty());
    EXPECT_TRUE(data->Locations.isEmpty());
}

// A meter that answers late, pauses inside a reply or frames its replies with
// other bytes is read whole: each request goes out once, its reply is awaited
// however late, and the payload is taken by position.
TEST_P(BinaryDownloadTest, LateOrOtherwiseFramedRepliesBringEveryLogWhole)
{
    using Faults = SimulatedInstrument::Faults;
    const qint32 header = sizes().header;
    const auto only = [](std::function<bool(const BinaryRequest &)> which, Faults faults) {
        return BinaryInstrument::FaultsFor([which, faults](const BinaryRequest &r) {
            return which(r) ? std::optional<Faults>(faults) : std::nullopt;
        });
    };
    const struct {
        const char *name;
        BinaryInstrument::FaultsFor faults;
        BinaryInstrument::Tamper tamper;
    } cases[] = {
        {"one memory read late",
         only([header](const BinaryRequest &r) { return r.command == 4 && r.index == 2 && r.address == header; },
              {.replyDelayMs = LateMs}),
         {}},
        {"every reply late", only([](const BinaryRequest &r) { return r.command >= 2; }, {.replyDelayMs = LateMs}), {}},
        {"a pause inside one reply",
         only([header](const BinaryRequest &r) { return r.command == 4 && r.index == 0 && r.address == header; },
              {.gapAfter = 100, .gapMs = LateMs}),
         {}},
        {"other leading and trailing bytes", {},
         [](const BinaryRequest &, const QByteArray &reply) {
             return QByteArray("\xA5\x00\xFF", 3) + reply.mid(3, reply.size() - 4) + '\x55';
         }},
    };
    addThreeLogs();
    QList<QByteArray> expected = {ProbeOneFrame(), CountFrameBytes()};
    for (int i = 0; i < 3; ++i)
        expected.append(EntryFrameBytes(i));
    for (int i = 0; i < 3; ++i)
        expected += memoryReads(i, dataBytes(logs.contents[i]));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        meter.line().clearRecords();
        meter.setFaultsFor(c.faults);
        meter.setTamper(c.tamper);
        shell.messages.clear();
        data = std::make_unique<clsInsData>();

        EXPECT_TRUE(download());
        EXPECT_TRUE(shell.messages.isEmpty()) << messages().join(" | ").toStdString();
        EXPECT_EQ(meter.requestFrames(), expected);
        EXPECT_EQ(data->InsName(), CarriesOf(profile()).tavera ? "Tavera S" : "TK216L");
        EXPECT_EQ(data->Locations.count(), 3);
        for (int i = 0; i < std::min(3, data->Locations.count()); ++i) {
            SCOPED_TRACE(testing::Message() << "log " << i + 1);
            ExpectHeader(*data->Locations.item(i + 1), profile(), logs.contents[i]);
            ExpectRecords(*data->Locations.item(i + 1), profile(), logs.contents[i], logs.stamps[i]);
        }
        ASSERT_TRUE(meter.line().waitUntilIdle(5000));
    }
}

// Cancel while the download waits for a log's background recalculation ends the
// download there; the log that was not worked out is not kept.
TEST_P(BinaryDownloadTest, CancelDuringTheRecalculationWaitEndsTheDownload)
{
    addThreeLogs();
    FakeIntervalWorker::reset();
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());   // never answers
    DuringWait cancel([] { return !FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals).empty(); },
                      [] { gBlnAbort = true; });

    EXPECT_FALSE(data->DownloadData());

    EXPECT_TRUE(cancel.done());
    EXPECT_EQ(messages(), QStringList{kAborted});
    EXPECT_EQ(memoryIndexes(), QList<qint32>{0}) << "no further log is read";
    EXPECT_TRUE(data->Locations.isEmpty());
    EXPECT_FALSE(Comm().isOpen());
    data = std::make_unique<clsInsData>();
    SetIntervalWorkerFactory(nullptr);
    FakeIntervalWorker::reset();
    InstallIntervalWorker();
}

// While a download runs (letting events run), a second download, a clock setting
// or a file open is refused without touching the abort flag or the port, and the
// first download goes on to its end.
TEST_P(BinaryDownloadTest, ASecondDownloadOrAnOpenIsRefusedWhileOneRuns)
{
    addThreeLogs();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("other.xml"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><instruments></instruments>");
    }
    struct Seen {
        bool busy = false, secondDownload = true, opened = true, portOpen = false, abort = true;
    } seen;
    DuringWait during([this] { return !meter.requestsOf(4).isEmpty(); },
                      [&seen, &file] {
                          seen.busy = AcquisitionBusy();
                          clsInsData second;
                          seen.secondDownload = second.DownloadData();
                          second.SynchronizeClock();
                          clsFile other;
                          other.FileName = file;
                          seen.opened = other.FileOpen();
                          seen.portOpen = Comm().isOpen();
                          seen.abort = gBlnAbort;
                      });

    ASSERT_TRUE(download()) << messages().join(" | ").toStdString();

    EXPECT_TRUE(during.done());
    EXPECT_TRUE(seen.busy);
    EXPECT_FALSE(seen.secondDownload);
    EXPECT_FALSE(seen.opened);
    EXPECT_TRUE(seen.portOpen);
    EXPECT_FALSE(seen.abort);
    const QString busy = QStringLiteral("CorvexPro is busy downloading from an instrument or opening a file. Try "
                                        "again when it has finished.");
    EXPECT_EQ(messages(), (QStringList{busy, busy, busy}));
    ASSERT_EQ(data->Locations.count(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectRecords(*data->Locations.item(i + 1), profile(), logs.contents[i], logs.stamps[i]);
    EXPECT_FALSE(AcquisitionBusy());
    EXPECT_EQ(ui.closes, 1);
}

TEST_P(BinaryDownloadTest, MoreLogsThanSixteenBitsCanCount)
{
    meter.addLog(logs.contents[0]);
    // More than 16 bits count, fewer than the memory could hold.
    meter.setReportedLogCount(33000);
    // The list of 40000 entries takes a while: stop after a few of them.
    DuringWait cancel([this] { return meter.requestsOf(3).size() >= 5; }, [] { gBlnAbort = true; });

    EXPECT_FALSE(download());
    EXPECT_EQ(messages(), QStringList{kAborted});
    const QList<BinaryRequest> entries = meter.requestsOf(3);
    ASSERT_GE(entries.size(), 5);
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].index, i);
    EXPECT_TRUE(ui.requests.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Profiles, BinaryDownloadTest,
                         ::testing::Values(BinaryProfile::Tavera106, BinaryProfile::Tavera105,
                                           BinaryProfile::Brevan101, BinaryProfile::Brevan100),
                         [](const auto &info) { return std::string(ProfileName(info.param)); });

// ---------------------------------------------------------------------------
// The meter's identity, and the line before it is asked

namespace {

class BinaryIdentityTest : public BinaryDownloadTest {
protected:
    // The line's faults for one kind of request only.
    void faultsOf(int command, const SimulatedInstrument::Faults &faults)
    {
        meter.setFaultsFor([command, faults](const BinaryRequest &r) {
            return r.command == command ? std::optional<SimulatedInstrument::Faults>(faults) : std::nullopt;
        });
    }
    void expectThreeLogsWhole()
    {
        EXPECT_EQ(data->InsName(), CarriesOf(profile()).tavera ? "Tavera S" : "TK216L");
        EXPECT_EQ(data->InsSerial, "421");
        EXPECT_EQ(meter.requestsOf(1).size(), 1) << "the meter is asked who it is once";
        ASSERT_EQ(data->Locations.count(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "log " << i + 1);
            ExpectRecords(*data->Locations.item(i + 1), profile(), logs.contents[i], logs.stamps[i]);
        }
    }
};

} // namespace

// The identity's bytes at once, late, or one at a time with pauses of two thirds
// of the silence (over ten silences in all): each time the meter is found and its
// logs come whole. Only the silence ends the reply.
TEST_P(BinaryIdentityTest, AnIdentityThatComesSlowlyFindsTheMeter)
{
    const struct {
        const char *name;
        SimulatedInstrument::Faults faults;
    } cases[] = {
        {"at once", {}},
        {"late", {.replyDelayMs = LateMs}},
        {"a byte at a time", {.chunkSize = 1, .chunkPauseMs = 2 * SilenceMs / 3}},
    };
    addThreeLogs();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        meter.line().clearRecords();
        faultsOf(1, c.faults);
        shell.messages.clear();
        data = std::make_unique<clsInsData>();

        EXPECT_TRUE(download()) << messages().join(" | ").toStdString();

        EXPECT_TRUE(shell.messages.isEmpty()) << messages().join(" | ").toStdString();
        expectThreeLogsWhole();
        ASSERT_TRUE(meter.line().waitUntilIdle(5000));
    }
}

// The user cancels while a memory read comes slowly and starts again at once,
// while the meter is still sending the rest of that reply (much of it, or the
// last few pieces): the new download finds the meter, not those bytes, and
// brings its logs.
TEST_P(BinaryIdentityTest, ADownloadRightAfterOneCancelledDuringASlowReplyFindsTheMeter)
{
    addThreeLogs();
    // The first memory read, eight bytes at a time.
    const qsizetype replySize = 4 + std::min(255, dataBytes(logs.contents[0]));
    const qsizetype pieces = (replySize + 7) / 8;
    // The pieces of the memory read that have begun to go out.
    const auto piecesOut = [this] {
        double askedAt = -1;
        for (const SimulatedInstrument::Request &r : meter.line().requests())
            if (askedAt < 0 && ParseBinaryRequest(r.bytes).command == 4)
                askedAt = r.atMs;
        qsizetype out = 0;
        for (const SimulatedInstrument::Sent &piece : meter.line().sent())
            out += askedAt >= 0 && piece.startMs >= askedAt ? 1 : 0;
        return out;
    };
    const struct {
        const char *name;
        qsizetype cancelAt;   // pieces out
    } cases[] = {
        {"much of the reply still to come", 3},
        {"the last pieces still to come", pieces - 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        meter.line().clearRecords();
        faultsOf(4, {.chunkSize = 8, .chunkPauseMs = 2 * SilenceMs / 3});
        shell.messages.clear();
        gBlnAbort = false;
        data = std::make_unique<clsInsData>();
        {
            DuringWait cancel([&] { return piecesOut() >= c.cancelAt; }, [] { gBlnAbort = true; });
            EXPECT_FALSE(download());
            EXPECT_TRUE(cancel.done());
            EXPECT_EQ(messages(), QStringList{kAborted});
        }
        meter.setFaultsFor({});
        meter.line().clearRecords();
        shell.messages.clear();
        // The progress window of the new download clears the flag as it loads.
        gBlnAbort = false;
        data = std::make_unique<clsInsData>();

        EXPECT_TRUE(download()) << messages().join(" | ").toStdString();

        EXPECT_TRUE(shell.messages.isEmpty()) << messages().join(" | ").toStdString();
        expectThreeLogsWhole();
        ASSERT_TRUE(meter.line().waitUntilIdle(5000));
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, BinaryIdentityTest,
                         ::testing::Values(BinaryProfile::Tavera106, BinaryProfile::Brevan101),
                         [](const auto &info) { return std::string(ProfileName(info.param)); });
