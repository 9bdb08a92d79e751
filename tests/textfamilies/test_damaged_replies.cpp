// A hand-held meter's framed reply one character longer or shorter than its
// frame says, or without its end byte, in every framed exchange of both lines of
// meters: it is asked for again, then refused, and nothing of it is read as
// values. A stray character shifts every field after it, and the frames carry
// no checksum: their length is what tells.

#include "TextFamilyTesting.h"

#include "clsLogInterval.h"

using namespace texttest;
using textsim::GradwellMeter;
using textsim::OldNimbetMeter;

namespace {

// Two noise-at-work logs of two intervals each, and two octave logs.
GradwellMeter gradwellMeter()
{
    GradwellMeter meter;
    meter.model = "TK121";
    for (int i = 0; i < 2; ++i) {
        GradwellMeter::Log log;
        log.index = i;
        log.leq = 80.0 + i;
        GradwellMeter::AtWorkInterval second;
        second.minute = 1;
        second.leq = 82.3;
        log.atWork = {GradwellMeter::AtWorkInterval(), second};
        meter.logs.append(log);
    }
    meter.octaves = {GradwellMeter::OctaveLog(), GradwellMeter::OctaveLog()};
    return meter;
}

// The sound level meter (the one line member that sends interval levels): two
// logs of three intervals.
OldNimbetMeter nimbetMeter()
{
    OldNimbetMeter meter;
    meter.model = "TK111";
    for (qint16 number : {1, 2}) {
        OldNimbetMeter::Log log;
        log.number = number;
        log.doses = {12.5, 25.0, 1.0};
        log.leqs = {71.1, 72.2, 73.3};
        log.leq = 70.0 + number;
        meter.logs.append(log);
    }
    return meter;
}

struct Exchange {
    const char *name;
    bool gradwell;
    QByteArray command;
    QList<qint16> kept;   // the logs that come whole before the damaged reply
};

void PrintTo(const Exchange &e, std::ostream *os) { *os << e.name; }

const Exchange kExchanges[] = {
    {"GradwellSerial", true, "03", {}},
    {"GradwellList", true, "01", {}},
    // Every log's cumulative data comes before the first log's intervals.
    {"GradwellCumulative", true, "02000100", {}},
    {"GradwellIntervals", true, "02000101", {1}},
    {"GradwellOctaveCount", true, "05", {1, 2}},
    {"GradwellOctaves", true, "06", {1, 2}},
    {"NimbetSerial", false, "03", {}},
    {"NimbetList", false, "01", {}},
    {"NimbetCumulative", false, "02000200", {}},
    {"NimbetDoses", false, "02000201", {1}},
    {"NimbetLevels", false, "02000203", {1}},
};

class DamagedReply : public TextFamilyTest, public ::testing::WithParamInterface<Exchange> {};

} // namespace

TEST_P(DamagedReply, IsAskedForAgainThenRefusedAndNothingOfItIsKept)
{
    const Exchange &e = GetParam();
    LineSettings slow;
    slow.baud = 2400;
    slow.stopBits = 2;
    const GradwellMeter gradwell = gradwellMeter();
    const OldNimbetMeter nimbet = nimbetMeter();
    const QByteArray request = FrameCommand(e.command);
    const QByteArray own = e.gradwell ? gradwell.respond(request, slow) : nimbet.respond(request, slow);
    ASSERT_TRUE(own.startsWith('\x02') && own.endsWith('\x03')) << e.command.toStdString();
    // Where the text of the reply is cut or added to: in its middle.
    const qsizetype middle = 5 + own.mid(1, 4).toInt(nullptr, 16) / 2;

    const struct {
        const char *name;
        QByteArray reply;
        const char *problem;
    } damages[] = {
        {"a character more", QByteArray(own).insert(middle, '0'), "it holds more than its length of"},
        {"a character less", QByteArray(own).remove(middle, 1), "characters is more than it holds"},
        {"without its end byte", own.chopped(1), "it does not end with ETX"},
    };
    for (const auto &d : damages) {
        SCOPED_TRACE(d.name);
        clsInsData fresh;
        shell.messages.clear();
        sim.clearRecords();
        if (e.gradwell) {
            GradwellMeter meter = gradwell;
            meter.replyFor.insert(e.command, d.reply);
            meter.install(sim);
            ui.select({0, 1}, true);
        } else {
            OldNimbetMeter meter = nimbet;
            meter.replyFor.insert(e.command, d.reply);
            meter.install(sim);
            ui.select({0, 1});
        }

        EXPECT_EQ(fresh.DownloadData(), !e.kept.isEmpty());

        EXPECT_EQ(meterCommands().count(e.command), 3) << "asked for again, then refused";
        ASSERT_EQ(shell.messages.size(), 1) << messages().join(QLatin1Char('\n')).toStdString();
        const QString prompt = shell.messages[0].prompt;
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("Error Downloading Data\r\n\r\nThe instrument's reply to command "
                                                     "\"%1\" was damaged 3 times running (")
                                          .arg(QLatin1String(e.command))))
            << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QLatin1String(d.problem))) << prompt.toStdString();

        // The logs kept are the meter's own, whole; nothing came of the damaged reply.
        QList<qint16> kept;
        for (const auto &entry : fresh.Locations) {
            const clsLog &log = *entry.item;
            kept.append(log.Number);
            EXPECT_FLOAT_EQ(log.LeqCumA(0).Value(), float(e.gradwell ? 79.0 + log.Number : 70.0 + log.Number));
            ASSERT_EQ(log.LogIntervals.Count(), e.gradwell ? 2 : 3);
            EXPECT_FLOAT_EQ(log.LogIntervals.Item(2).LeqA(0).Value(), e.gradwell ? 82.3f : 72.2f);
        }
        EXPECT_EQ(kept, e.kept);
        EXPECT_TRUE(fresh.Octaves.isEmpty());
        if (!e.kept.isEmpty()) {
            EXPECT_TRUE(prompt.contains(QLatin1String("The download stopped at "))) << prompt.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFramedExchange, DamagedReply, ::testing::ValuesIn(kExchanges),
                         [](const auto &info) { return std::string(info.param.name); });
