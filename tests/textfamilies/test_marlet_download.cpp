// The machine-noise logger's download end to end: identification by probe 2, the
// list of logs, the dialog's choice, each chosen log fetched as machine-log text.

#include "TextFamilyTesting.h"

#include "clsLogInterval.h"

using namespace texttest;
using textsim::MachineLogText;
using textsim::MarletLogger;

namespace {

class MarletDownloadTest : public TextFamilyTest {
protected:
    QList<QByteArray> loggerCommands() const { return commandsAfter(MarletLogger::IdentityProbe()); }

    QStringList logNames() const
    {
        QStringList names;
        for (const auto &entry : data.Locations)
            names.append(entry.item->Name);
        return names;
    }

    // A logger holding simple, readable logs of these names.
    static MarletLogger loggerWith(const QList<QByteArray> &names)
    {
        MarletLogger logger;
        for (const QByteArray &name : names)
            logger.logs.append({name, MachineLogText().text()});
        return logger;
    }

    // The position of the first request with these bytes (-1 when none).
    int firstRequest(const QByteArray &bytes) const
    {
        const auto requests = sim.requests();
        for (int i = 0; i < requests.size(); ++i)
            if (requests[i].bytes == bytes)
                return i;
        return -1;
    }
};

} // namespace

TEST_F(MarletDownloadTest, FetchesEveryLogAsMachineLogText)
{
    MachineLogText first;
    first.insName = "\tMARLET\x01ML2 ";
    first.serial = "S\x02N-7";
    MachineLogText big;
    big.insName = "MARLET OTHER";
    big.intervals = 300;
    MachineLogText last;
    last.intervals = 2;
    last.leqCum = 64.5;
    ASSERT_GT(big.text().size(), 16000) << "the long log must outgrow the link's receive chunk";

    MarletLogger logger;
    logger.logs = {{"A7", first.text()}, {"RUN 2", big.text()}, {"Z", last.text()}};
    logger.install(sim);
    // Replies come in pieces, with pauses shorter than the silence that ends them.
    SimulatedInstrument::Faults pieces;
    pieces.chunkSize = 4000;
    pieces.chunkPauseMs = SilenceMs / 4;
    sim.setFaults(pieces);

    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(loggerCommands(), (QList<QByteArray>{QByteArray::fromHex("0204"), QByteArray::fromHex("020603410337FF"),
                                                   MarletLogger::LogCommand("RUN 2"), MarletLogger::LogCommand("Z")}));
    for (const auto &r : sim.requests())
        EXPECT_EQ(r.line.text(), textsim::FastLine);

    ASSERT_EQ(ui.requests.size(), 1);
    const AcquireRequest &request = ui.requests[0];
    EXPECT_EQ(request.mode, AcquireRequest::LogListOnly);
    EXPECT_EQ(request.insName, QStringLiteral("MARLET ML1"));
    EXPECT_EQ(request.insSerial, QStringLiteral("M-0042"));
    EXPECT_EQ(request.entries, (QStringList{"A7", "RUN 2", "Z"})) << "the junk after FE is no log";
    EXPECT_FALSE(ui.progressShownAtDialog[0]) << "the progress window hides while the dialog is up";

    // The identity comes from the first log read, once, made printable.
    EXPECT_EQ(data.InsName(), QStringLiteral("MARLET ML2"));
    EXPECT_EQ(data.InsSerial, QStringLiteral("S N-7"));
    EXPECT_EQ(data.NameX, QStringLiteral("MARLET ML2"));

    EXPECT_EQ(logNames(), (QStringList{"A7", "RUN 2", "Z"})) << "logs are named by their list entry";
    const struct {
        int intervals;
        float leqCum;
    } expected[] = {{3, 71.5f}, {300, 71.5f}, {2, 64.5f}};
    for (int i = 0; i < 3; ++i) {
        clsLog &log = *data.Locations.item(i + 1);
        EXPECT_TRUE(log.SaveDoseCalc);
        EXPECT_EQ(log.LogIntervals.Count(), expected[i].intervals) << log.Name.toStdString();
        EXPECT_FLOAT_EQ(log.LeqCumA(0).Value(), expected[i].leqCum) << log.Name.toStdString();
        const qint32 n = log.LogIntervals.Count();
        EXPECT_FLOAT_EQ(log.LogIntervals.Item(n).LeqA(0).Value(), float(MachineLogText::IntervalLeq(n - 1)))
            << "last interval of " << log.Name.toStdString();
    }
    EXPECT_TRUE(data.Octaves.isEmpty());
    EXPECT_TRUE(shell.messages.isEmpty());

    EXPECT_EQ(ui.texts.mid(1), (QStringList{"Downloading list of logs...", "Downloading Log: A7",
                                            "Downloading Log: RUN 2", "Downloading Log: Z"}));
}

// No interval lies before its log's start: a run started just before midnight
// whose intervals are stamped from midnight has them the next day, as its end;
// one stamped within a logging interval before the start is the interval the
// run started in; a crossing between intervals moves the ones after it on.
TEST_F(MarletDownloadTest, IntervalsAreDatedFromTheLogsStart)
{
    struct Case {
        const char *what;   // and the log's name
        int startSeconds, firstStamp;
        QStringList dates;
    };
    const int midnight = 24 * 3600;
    const Case cases[] = {
        {"FROM MIDNIGHT", midnight - 30, midnight, {"02/03/2024", "02/03/2024", "02/03/2024"}},
        {"WITHIN FIRST", 8 * 3600 + 30, 8 * 3600, {"01/03/2024", "01/03/2024", "01/03/2024"}},
        {"OVER MIDNIGHT", midnight - 120, midnight - 120, {"01/03/2024", "01/03/2024", "02/03/2024"}},
    };
    MarletLogger logger;
    for (const Case &c : cases) {
        MachineLogText text;
        text.startSeconds = c.startSeconds;
        text.firstStamp = c.firstStamp;
        logger.logs.append({c.what, text.text()});
    }
    logger.install(sim);

    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

    ASSERT_EQ(data.Locations.count(), int(std::size(cases)));
    for (int k = 0; k < int(std::size(cases)); ++k) {
        SCOPED_TRACE(cases[k].what);
        const clsLog &log = *data.Locations.item(k + 1);
        QStringList dates;
        for (int i = 1; i <= log.LogIntervals.Count(); ++i)
            dates.append(log.LogIntervals.Item(i).SampleDate.FileText());
        EXPECT_EQ(dates, cases[k].dates);
    }
}

TEST_F(MarletDownloadTest, LeavesOutWhatWasNotChosenOrCannotBeFetched)
{
    MarletLogger logger = loggerWith({"L1", "L\x03X", "L3", "L4", QByteArray("L\xFFY"), "L6"});
    logger.logs[2].text = "NOT A LOGGER,\r\nS1,\r\n";
    logger.install(sim);
    ui.select({0, 1, 2, 4, 5});   // not L4

    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(loggerCommands(), (QList<QByteArray>{MarletLogger::ListCommand(), MarletLogger::LogCommand("L1"),
                                                   MarletLogger::LogCommand("L3"), MarletLogger::LogCommand("L6")}))
        << "no broken frame for names holding 03 or FF, nothing for the log not chosen";
    EXPECT_EQ(logNames(), (QStringList{"L1", "L6"}));

    // One box tells what was left out and why.
    ASSERT_EQ(shell.messages.size(), 1) << messages().join(QLatin1Char('\n')).toStdString();
    const QString prompt = shell.messages[0].prompt;
    EXPECT_EQ(shell.messages[0].style, MsgExclamation);
    for (const QString &name : {QStringLiteral("\"L<3>X\""), QStringLiteral("\"L3\""), QStringLiteral("\"L\u00FFY\"")})
        EXPECT_TRUE(prompt.contains(name)) << name.toStdString() << " in " << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("File not compatible with CorvexPro"))) << prompt.toStdString();
    EXPECT_FALSE(prompt.contains(QLatin1String("L4")));
}

TEST_F(MarletDownloadTest, ListRepliesBecomeDialogEntries)
{
    // A list that is whole ends with FE: one without it may have been cut short,
    // and the user is told before choosing from it.
    const QString notWhole = kErrorTitle + QStringLiteral(": The logger's list of logs came without its end mark: it "
                                                          "may have been cut short by a pause on the line, and the "
                                                          "logger may hold more logs than the 2 it lists. Download "
                                                          "again to see them all.");
    const struct {
        const char *name;
        QByteArray reply;
        QStringList entries;
        QStringList messages;
    } cases[] = {
        {"no FE: the whole reply after its first character", QByteArray("#A\rB\r"), {"A", "B"}, {notWhole}},
        {"no CR before FE", QByteArray("#ABC\xFE" "D\r"), {}, {}},
        {"CR LF lines: the LF starts the next name", QByteArray("#A\r\nB\r\n\xFE"), {"A", "\nB"}, {}},
        {"a last name without its CR; an empty name", QByteArray("#A\r\rB\xFE" "C\r"), {"A", ""}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clsInsData fresh;
        sim.clearRecords();
        ui.requests.clear();
        shell.messages.clear();
        MarletLogger logger;
        logger.listReply = c.reply;
        logger.install(sim);
        ui.select({});

        // None chosen: a download of no log, which ends without a box of its own.
        EXPECT_TRUE(fresh.DownloadData());
        ASSERT_EQ(ui.requests.size(), 1);
        EXPECT_EQ(ui.requests[0].entries, c.entries);
        EXPECT_EQ(commandsAfter(MarletLogger::IdentityProbe()), QList<QByteArray>{MarletLogger::ListCommand()});
        EXPECT_EQ(fresh.LogCount(), 0);
        EXPECT_EQ(messages(), c.messages);
    }
}

// A log the logger ended has its closing block (stoplog) with the logger's
// overall values. One without it was still recording, or its text was cut short
// by a pause on the line: it is kept with the intervals that came, and the user
// is told which logs came so.
TEST_F(MarletDownloadTest, LogsWithoutTheirClosingBlockAreNamed)
{
    MachineLogText ended;
    ended.intervals = 10;
    MachineLogText running = ended;
    running.stoplog = false;
    // A reply that ends (or falls silent) at the end of interval block 5: the
    // header's 17 lines, then 12 a block.
    QByteArray cut = ended.text();
    qsizetype at = 0;
    for (int line = 0; line < 17 + 5 * 12; ++line)
        at = cut.indexOf('\n', at) + 1;
    ASSERT_TRUE(cut.mid(at).startsWith("08:05:00,")) << cut.mid(at, 20).toStdString();
    cut.truncate(at);

    // Names that hold a message's marks are told as they are.
    MarletLogger logger;
    logger.logs = {{"ENDED", ended.text()}, {"RUN*NING", running.text()}, {"CUT^2", cut}, {"ENDED 2", ended.text()}};
    logger.install(sim);

    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(logNames(), (QStringList{"ENDED", "RUN*NING", "CUT^2", "ENDED 2"}));
    QList<int> intervals;
    for (const auto &entry : data.Locations)
        intervals.append(entry.item->LogIntervals.Count());
    EXPECT_EQ(intervals, (QList<int>{10, 10, 5, 10}));
    EXPECT_EQ(messages(),
              QStringList{kErrorTitle + QStringLiteral(": The log \"RUN*NING\" came without its closing block: the logger "
                                                       "was still recording it, or a pause on the line cut its text "
                                                       "short. It is kept with the 10 intervals that came, without the "
                                                       "logger's overall values.\r\nThe log \"CUT^2\" came without its "
                                                       "closing block: the logger was still recording it, or a pause on "
                                                       "the line cut its text short. It is kept with the 5 intervals "
                                                       "that came, without the logger's overall values.")});
}

TEST_F(MarletDownloadTest, RetryQuestionAfterThreeSilentTries)
{
    const struct {
        qint16 answer;
        bool result;
        QStringList logs;
        int triesOfB;
    } cases[] = {
        {AnswerRetry, true, {"A", "B", "C"}, 4},
        {AnswerCancel, false, {"A"}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer == AnswerRetry ? "Retry" : "Cancel");
        data.Locations.clear();
        shell.messages.clear();
        shell.requestsAtMessage.clear();
        shell.answers = {c.answer};
        sim.clearRecords();
        sim.setFaults({});
        loggerWith({"A", "B", "C"}).install(sim);
        // B's first three tries get no answer.
        ui.onProgress = [this](const QString &text) {
            if (text == QLatin1String("Downloading Log: B")) {
                SimulatedInstrument::Faults silent;
                silent.answerFromTry = 4;
                sim.setFaults(silent);
            }
        };

        EXPECT_EQ(data.DownloadData(), c.result);

        const QByteArray b = MarletLogger::LogCommand("B");
        EXPECT_EQ(loggerCommands().count(b), c.triesOfB);
        ASSERT_GE(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages[0].prompt,
                  QStringLiteral("CorvexPro is not receiving a response from the instrument.  Try again?"));
        EXPECT_EQ(shell.messages[0].style, MsgRetryCancel | MsgExclamation);
        EXPECT_EQ(shell.messages[0].title, kErrorTitle);
        EXPECT_EQ(shell.requestsAtMessage[0], firstRequest(b) + 3) << "asked after the third silent try";
        EXPECT_EQ(logNames(), c.logs);
        if (!c.result) {
            EXPECT_EQ(shell.messages.last().prompt, kAborted);
            EXPECT_TRUE(gBlnAbort);
        }
    }
}

TEST_F(MarletDownloadTest, LinkFailurePartWayKeepsTheLogsAlreadyReadAndNamesTheOneItStoppedAt)
{
    loggerWith({"A", "B", "C", "D", "E"}).install(sim);
    ui.onProgress = [this](const QString &text) {
        if (text == QLatin1String("Downloading Log: C")) {
            SimulatedInstrument::Faults hangUp;
            hangUp.hangUpAfter = 0;
            sim.setFaults(hangUp);
        }
    };

    EXPECT_TRUE(data.DownloadData());

    EXPECT_EQ(loggerCommands(), (QList<QByteArray>{MarletLogger::ListCommand(), MarletLogger::LogCommand("A"),
                                                   MarletLogger::LogCommand("B"), MarletLogger::LogCommand("C")}));
    EXPECT_EQ(logNames(), (QStringList{"A", "B"}));
    EXPECT_EQ(data.Locations.item(2)->LogIntervals.Count(), 3);
    EXPECT_EQ(data.NameX, QStringLiteral("MARLET ML1"));
    EXPECT_EQ(messages(), QStringList{kErrorTitle + QStringLiteral(": Error Downloading Data\r\n\r\nThe download "
                                                                    "stopped at the log \"C\": the logs that came "
                                                                    "whole before it are kept, those after it were not "
                                                                    "downloaded.")});
    EXPECT_FALSE(Comm().isOpen());
}

TEST_F(MarletDownloadTest, CancelInTheDialogFetchesNothing)
{
    loggerWith({"A", "B"}).install(sim);
    ui.cancel();

    EXPECT_FALSE(data.DownloadData());

    EXPECT_TRUE(gBlnAbort);
    EXPECT_EQ(loggerCommands(), QList<QByteArray>{MarletLogger::ListCommand()});
    EXPECT_EQ(data.LogCount(), 0);
    EXPECT_EQ(messages(), QStringList{kAborted + QStringLiteral(": ") + kAborted});
}
