// The old hand-held meters' download end to end: the sound level meter reads
// its interval levels from the meter, the dose meters work them out from the
// interval doses. Also the clock command.

#include "TextFamilyTesting.h"

#include "clsLogInterval.h"

#include <QDateTime>
#include <QLocale>

using namespace texttest;
using textsim::OldNimbetMeter;

namespace {

QString Hms(const clsTime &t)
{
    return t.hh_mm_ss();
}

class OldNimbetDownloadTest : public TextFamilyTest {
protected:
    static OldNimbetMeter::Log logOf(qint16 number, QList<double> doses, int minutes = 1)
    {
        OldNimbetMeter::Log log;
        log.number = number;
        log.doses = doses;
        log.intervalMinutes = minutes;
        return log;
    }

    QList<float> leqsOf(const clsLog &log) const
    {
        QList<float> result;
        for (qint32 j = 1; j <= log.LogIntervals.Count(); ++j)
            result.append(log.LogIntervals.Item(j).LeqA(0).Value());
        return result;
    }

    QStringList timesOf(const clsLog &log) const
    {
        QStringList result;
        for (qint32 j = 1; j <= log.LogIntervals.Count(); ++j) {
            const clsLogInterval it = log.LogIntervals.Item(j);
            result.append(it.SampleDate.FileText() + QLatin1Char(' ') + Hms(it.SampleTime));
        }
        return result;
    }
};

} // namespace

TEST_F(OldNimbetDownloadTest, DoseMeterDownload)
{
    // Pa²h is read with "." whatever the computer's locale says.
    LocaleGuard locale{QLocale(QLocale::German, QLocale::Germany)};

    OldNimbetMeter meter;
    OldNimbetMeter::Log nearMidnight = logOf(5, {12.5, 0.0, 25.0});
    nearMidnight.overload = "01";
    OldNimbetMeter::Log twoDays = logOf(0x0102, QList<double>(9, 50.0), 240);
    twoDays.startH = 20;
    twoDays.startM = 0;
    twoDays.startDay = 1;
    twoDays.startMonth = 3;
    twoDays.startYear = 24;
    twoDays.criterion = 'U';
    twoDays.overload = "AB";
    twoDays.pa2h = " 0.75";
    meter.logs = {nearMidnight, twoDays};
    meter.install(sim);
    ui.select({0, 1}, false, 5);

    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(meterCommands(), (QList<QByteArray>{"03", "01", "02000500", "02010200", "02000501", "02010201"}))
        << "a dose meter is never asked for interval levels";
    EXPECT_EQ(data.InsSerial, QStringLiteral("NB-2468"));
    EXPECT_EQ(data.NameX, QStringLiteral("TK154"));
    ASSERT_EQ(ui.requests.size(), 1);
    EXPECT_EQ(ui.requests[0].mode, AcquireRequest::OldNimbet);
    EXPECT_EQ(ui.requests[0].entries, (QStringList{"Broadband 5\t", "Broadband 258\t"}));

    ASSERT_EQ(data.Locations.count(), 2);
    clsLog &first = *data.Locations.item(1);
    EXPECT_EQ(first.Number, 5);
    EXPECT_EQ(first.Name, QStringLiteral("Broadband 5"));
    EXPECT_EQ(first.InsName, QStringLiteral("TK154"));
    EXPECT_EQ(first.FreqWeightA(), QStringLiteral("A"));
    EXPECT_EQ(first.Exchange, 5) << "the exchange rate chosen in the dialog";
    EXPECT_EQ(first.Criterion, 90) << "the character Z";
    EXPECT_EQ(first.Interval, 60);
    EXPECT_TRUE(first.IsLoggingOverLoaded);
    EXPECT_TRUE(first.SaveDoseCalc);
    EXPECT_FLOAT_EQ(first.DoseETCumA().Value(), 55.5f);
    EXPECT_FLOAT_EQ(first.LepdETCumA().Value(), 87.4f);
    EXPECT_FLOAT_EQ(first.DoseMTCumA().Value(), 33.3f);
    EXPECT_FLOAT_EQ(first.LepdMTCumA().Value(), 85.2f);
    EXPECT_FLOAT_EQ(first.DoseHourA().Value(), 6.9f);
    EXPECT_FLOAT_EQ(first.LeqCumA(0).Value(), 86.6f);
    EXPECT_FLOAT_EQ(first.Pa2hCumA().Value(), 12.5f);
    EXPECT_TRUE(first.LocationType().isEmpty());
    // Dose 12.5 % over one minute is the criterion level; dose 0 gives 0; the
    // exchange rate 5 halves the factor.
    const QList<float> leqs = leqsOf(first);
    ASSERT_EQ(leqs.size(), 3);
    EXPECT_FLOAT_EQ(leqs[0], 90.0f);
    EXPECT_FLOAT_EQ(leqs[1], 0.0f);
    EXPECT_NEAR(leqs[2], 91.50515f, 1e-4);
    EXPECT_FLOAT_EQ(first.LogIntervals.Item(3).DoseA.Value(), 25.0f);
    EXPECT_EQ(timesOf(first), (QStringList{"31/12/2023 23:58:00", "31/12/2023 23:59:00", "01/01/2024 00:00:00"}));
    // The log ends as its last interval does.
    EXPECT_EQ(first.EndDate.FileText(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(Hms(first.EndTime), QStringLiteral("00:01:00"));

    clsLog &second = *data.Locations.item(2);
    EXPECT_EQ(second.Number, 258);
    EXPECT_EQ(second.Criterion, 85) << "the character U";
    EXPECT_FALSE(second.IsLoggingOverLoaded) << "letters read as 0";
    EXPECT_FLOAT_EQ(second.Pa2hCumA().Value(), 0.75f);
    EXPECT_EQ(second.Interval, 4 * 3600);
    EXPECT_NEAR(leqsOf(second).value(0), 76.10924f, 1e-4);
    // Two midnights: counted for this log alone, from its own start.
    EXPECT_EQ(timesOf(second),
              (QStringList{"01/03/2024 20:00:00", "02/03/2024 00:00:00", "02/03/2024 04:00:00", "02/03/2024 08:00:00",
                           "02/03/2024 12:00:00", "02/03/2024 16:00:00", "02/03/2024 20:00:00",
                           "03/03/2024 00:00:00", "03/03/2024 04:00:00"}));
    EXPECT_EQ(second.EndDate.FileText(), QStringLiteral("03/03/2024"));
    EXPECT_EQ(Hms(second.EndTime), QStringLiteral("08:00:00"));

    EXPECT_EQ(ui.texts.mid(1), (QStringList{"Downloading list of logs...", "Downloading interval data for broadband log 5.",
                                            "Downloading interval data for broadband log 258.",
                                            "Downloading interval data for broadband log 5.",
                                            "Downloading interval data for broadband log 258."}));
}

TEST_F(OldNimbetDownloadTest, DoseMeterLogWithoutLoggingIntervalDoesNotStopTheDownload)
{
    OldNimbetMeter meter;
    meter.model = "TK156";
    meter.logs = {logOf(1, {10.0, 20.0}, 0), logOf(2, {25.0})};
    meter.install(sim);

    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

    ASSERT_EQ(data.Locations.count(), 2);
    EXPECT_EQ(leqsOf(*data.Locations.item(1)), (QList<float>{0.0f, 0.0f})) << "no interval, no level";
    EXPECT_EQ(data.Locations.item(1)->LogIntervals.Item(2).DoseA.Value(), 20.0f);
    // Exchange rate 3: factor 10.
    EXPECT_NEAR(leqsOf(*data.Locations.item(2)).value(0), 93.0103f, 1e-4);
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(OldNimbetDownloadTest, SoundLevelMeterReadsIntervalLevels)
{
    OldNimbetMeter meter;
    meter.model = "TK111";
    OldNimbetMeter::Log measured = logOf(-1, {12.5, 25.0});
    measured.leqs = {71.1, 72.2};
    meter.logs = {logOf(7, {1.0}), logOf(0x0100, {}), measured};
    ASSERT_EQ(meter.listPayload().size(), 39);
    meter.install(sim);
    ui.select({1, 2});

    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

    // The log numbers go back unchanged as indexes; the empty log gets no
    // interval command, the one not chosen nothing at all.
    EXPECT_EQ(meterCommands(), (QList<QByteArray>{"03", "01", "02010000", "02FFFF00", "02FFFF01", "02FFFF03"}));
    ASSERT_EQ(data.Locations.count(), 1) << "a log without intervals leaves the data set";
    clsLog &log = *data.Locations.item(1);
    EXPECT_EQ(log.Number, -1);
    EXPECT_EQ(leqsOf(log), (QList<float>{71.1f, 72.2f})) << "the meter's levels, not worked out from the doses";
    EXPECT_FLOAT_EQ(log.LogIntervals.Item(2).DoseA.Value(), 25.0f);
}

TEST_F(OldNimbetDownloadTest, SilenceAndLinkFailure)
{
    const struct {
        const char *name;
        bool hangUp;
        bool result;
        int intervalsOfSecond;
        QStringList titles;
    } cases[] = {
        {"three silent tries, then Retry", false, true, 1, {kRetryTitle}},
        {"the line goes dead", true, false, 0, {kReportTitle}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clsInsData fresh;
        shell.messages.clear();
        shell.requestsAtMessage.clear();
        shell.answers = {AnswerRetry};
        sim.clearRecords();
        sim.setFaults({});
        OldNimbetMeter meter;
        meter.logs = {logOf(1, {10.0, 10.0}), logOf(2, {10.0})};
        meter.install(sim);
        ui.onProgress = [this, hangUp = c.hangUp, count = 0](const QString &text) mutable {
            // The second time log 2 shows: its intervals are next.
            if (text != QLatin1String("Downloading interval data for broadband log 2.") || ++count != 2)
                return;
            SimulatedInstrument::Faults f;
            if (hangUp)
                f.hangUpAfter = 0;
            else
                f.answerFromTry = 4;
            sim.setFaults(f);
        };

        EXPECT_EQ(fresh.DownloadData(), c.result);

        QStringList titles;
        for (const auto &m : shell.messages)
            titles.append(m.title);
        EXPECT_EQ(titles, c.titles);
        if (!c.hangUp) {
            EXPECT_EQ(shell.requestsAtMessage.value(0), 3 + 5 + 3) << "three probes, five commands, three tries";
        }
        ASSERT_EQ(fresh.Locations.count(), 2);
        EXPECT_EQ(fresh.Locations.item(1)->LogIntervals.Count(), 2) << "the first log is kept";
        EXPECT_EQ(fresh.Locations.item(2)->LogIntervals.Count(), c.intervalsOfSecond);
    }
}

TEST_F(OldNimbetDownloadTest, ClockIsSetWithoutWaitingForAReply)
{
    OldNimbetMeter meter;
    meter.install(sim);

    const QDateTime before = QDateTime::currentDateTime();
    data.SynchronizeClock();
    const QDateTime after = QDateTime::currentDateTime();

    ASSERT_TRUE(sim.waitForRequests(4, 5000));
    const QByteArray frame = sim.requests().last().bytes;
    ASSERT_EQ(frame.size(), 22);
    EXPECT_TRUE(frame.startsWith("\x02" "000E04")) << frame.toStdString();
    EXPECT_TRUE(frame.endsWith("00\x03"));
    QStringList possible;
    for (QDateTime t = before.addMSecs(-before.time().msec()); t <= after; t = t.addSecs(1))
        possible.append(t.toString(QStringLiteral("HHmmssddMMyy")));
    EXPECT_TRUE(possible.contains(QString::fromLatin1(frame.mid(7, 12)))) << frame.mid(7, 12).toStdString();
    EXPECT_TRUE(shell.messages.isEmpty());
    EXPECT_FALSE(Comm().isOpen());
}
