// An instrument that floods the line during a download: the reply it floods ends
// the download with a message that the instrument sent more than expected, naming
// the request and how much its reply can hold, and the port is closed; nothing
// waits for the user to give up.

#include "TextFamilyTesting.h"

#include "DuringWait.h"

using namespace texttest;

TEST_F(TextFamilyTest, AnInstrumentThatFloodsTheLineEndsTheDownloadSayingSo)
{
    const struct {
        const char *name;
        std::function<void(SimulatedInstrument &)> install;
        QString floodsAt;   // the step whose command the instrument floods
        QString request;
        qint64 limit;
    } cases[] = {
        {"a hand-held meter floods its list of logs (at most 256 entries)",
         [](SimulatedInstrument &sim) {
             textsim::GradwellMeter meter;
             meter.model = "TK120";
             meter.logs = {textsim::GradwellMeter::Log()};
             meter.install(sim);
         },
         QStringLiteral("Downloading list of logs..."), QStringLiteral("command \"01\""), 5 + 64 + 256 * 18},
        {"an older hand-held meter floods a log's cumulative data",
         [](SimulatedInstrument &sim) {
             textsim::OldNimbetMeter meter;
             meter.logs = {textsim::OldNimbetMeter::Log()};
             meter.logs[0].doses = {10.0};
             meter.install(sim);
         },
         QStringLiteral("Downloading interval data for broadband log 1."), QStringLiteral("command \"02000100\""),
         5 + 64 + 256},
        {"the logger floods its list of logs",
         [](SimulatedInstrument &sim) {
             textsim::MarletLogger logger;
             logger.logs = {{"A7", textsim::MachineLogText().text()}};
             logger.install(sim);
         },
         QStringLiteral("Downloading list of logs..."), QStringLiteral("the request for the list of logs"), 64 * 1024},
    };
    const QByteArray flood(4096, '7');
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clsInsData fresh;
        shell.messages.clear();
        sim.clearRecords();
        c.install(sim);
        // Identified, the instrument starts to flood the line at that step.
        ui.onProgress = [this, &flood, &c](const QString &text) {
            if (text == c.floodsAt)
                sim.chatter(flood, 0);
        };
        // Far past any bound, a user would give up: the download must have ended before.
        const qint64 giveUpAfter = std::max<qint64>(16 * c.limit, 1 << 20) / flood.size();
        DuringWait user([this, giveUpAfter] { return sim.sent().size() > giveUpAfter; }, [] { gBlnAbort = true; });

        EXPECT_FALSE(fresh.DownloadData());
        sim.chatter({}, 0);
        ui.onProgress = nullptr;

        EXPECT_FALSE(user.done()) << "the flood went on until the user gave up";
        EXPECT_EQ(messages(),
                  QStringList{kErrorTitle
                              + QStringLiteral(": Error Downloading Data\r\n\r\nThe instrument sent more than expected: a "
                                               "reply to %1 holds at most %2 characters. The download was stopped.")
                                    .arg(c.request)
                                    .arg(c.limit)});
        EXPECT_FALSE(Comm().isOpen());
        // What the flood still had on its way is thrown away before the next case.
        Comm().open();
        for (int i = 0; i < 1000 && !sim.waitUntilIdle(5); ++i)
            Comm().discardWaiting();
        Comm().close();
    }
}
