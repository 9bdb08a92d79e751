// The old hand-held meters' download end to end: the sound level meter reads
// its interval levels from the meter, the dose meters work them out from the
// interval doses. Also the clock command.

#include "TextFamilyTesting.h"

#include "TextProtocol.h"
#include "clsLogInterval.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <tuple>

using namespace texttest;
using textsim::OldNimbetMeter;

namespace {

QString Hms(const clsTime &t)
{
    return t.hh_mm_ss();
}

// Worked out by hand: the level whose dose over T hours is D, 100 % being 8 hours
// at the criterion, each exchange rate above it doubling the dose (under 3 dB the
// energy rule, 10·log10).
double LevelOfDose(double dosePercent, int criterion, int exchange, double hours)
{
    const double doublings = std::log2(dosePercent / 100.0 * 8.0 / hours);
    return criterion + (exchange == 3 ? 10.0 * std::log10(2.0) : double(exchange)) * doublings;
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
    twoDays.overload = "00";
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
    // The level whose dose over the minute, at 90 dB and 5 dB, is the dose the
    // meter gave (ADoseMetersIntervalLevelIsTheOneItsDoseGives); dose 0 gives 0.
    const QList<float> leqs = leqsOf(first);
    ASSERT_EQ(leqs.size(), 3);
    EXPECT_NEAR(leqs[0], LevelOfDose(12.5, 90, 5, 1.0 / 60), 1e-4);
    EXPECT_FLOAT_EQ(leqs[1], 0.0f);
    EXPECT_NEAR(leqs[2], LevelOfDose(25.0, 90, 5, 1.0 / 60), 1e-4);
    EXPECT_FLOAT_EQ(first.LogIntervals.Item(3).DoseA.Value(), 25.0f);
    EXPECT_EQ(timesOf(first), (QStringList{"31/12/2023 23:58:00", "31/12/2023 23:59:00", "01/01/2024 00:00:00"}));
    // The log ends as its last interval does.
    EXPECT_EQ(first.EndDate.FileText(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(Hms(first.EndTime), QStringLiteral("00:01:00"));

    clsLog &second = *data.Locations.item(2);
    EXPECT_EQ(second.Number, 258);
    EXPECT_EQ(second.Criterion, 85) << "the character U";
    EXPECT_FALSE(second.IsLoggingOverLoaded);
    EXPECT_FLOAT_EQ(second.Pa2hCumA().Value(), 0.75f);
    EXPECT_EQ(second.Interval, 4 * 3600);
    EXPECT_NEAR(leqsOf(second).value(0), 85.0f, 1e-4) << "50 % in 4 hours is the criterion level";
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
    // Exchange rate 3: the energy rule's factor 10.
    EXPECT_NEAR(leqsOf(*data.Locations.item(2)).value(0), LevelOfDose(25.0, 90, 3, 1.0 / 60), 1e-4);
    EXPECT_TRUE(shell.messages.isEmpty());
}

// The fields of a log's cumulative reply against the damages a reply brings. The
// overload flag counts by its numeric value (letters as 0), the start by the
// meters' time and date fields (a part out of range as 0, a date that is none
// as no date): each is read so, and the log kept. They stopped the download. A
// decimal that is damaged or no level is refused, naming where it stood, and
// the log is not kept.
TEST_F(OldNimbetDownloadTest, EachFieldOfTheLogIsReadAsTheMetersFieldsReadOrRefused)
{
    const auto refused = [](const char *problem) {
        return kErrorTitle + QStringLiteral(": Error Downloading Data\r\n\r\n") + QString::fromUtf8(problem)
            + QStringLiteral(" (reply to command \"02000100\")");
    };
    const struct {
        const char *what;
        std::function<void(OldNimbetMeter::Log &)> change;
        bool overloaded;     // when the log is kept
        const char *start;   // when the log is kept: its start time and date
        QString refusal;     // empty: the log is kept
    } cases[] = {
        {"as sent", [](OldNimbetMeter::Log &) {}, false, "23:58:00 31/12/2023", {}},
        {"an overload flag of 01", [](OldNimbetMeter::Log &l) { l.overload = "01"; }, true, "23:58:00 31/12/2023", {}},
        {"an overload flag with a blank before its digit", [](OldNimbetMeter::Log &l) { l.overload = " 1"; }, true,
         "23:58:00 31/12/2023", {}},
        {"an overload flag with a no-break space after its digit",
         [](OldNimbetMeter::Log &l) { l.overload = "1\xA0"; }, true, "23:58:00 31/12/2023", {}},
        {"an overload flag with a letter after its digit", [](OldNimbetMeter::Log &l) { l.overload = "6O"; }, true,
         "23:58:00 31/12/2023", {}},
        {"an overload flag of letters", [](OldNimbetMeter::Log &l) { l.overload = "AB"; }, false,
         "23:58:00 31/12/2023", {}},
        {"an overload flag with a fraction", [](OldNimbetMeter::Log &l) { l.overload = ".5"; }, true,
         "23:58:00 31/12/2023", {}},
        {"a start at hour 24", [](OldNimbetMeter::Log &l) { l.startH = 24; }, false, "00:58:00 31/12/2023", {}},
        {"a start at minute 60", [](OldNimbetMeter::Log &l) { l.startM = 60; }, false, "23:00:00 31/12/2023", {}},
        {"a start on day 32", [](OldNimbetMeter::Log &l) { l.startDay = 32; }, false, "23:58:00 ", {}},
        {"a start in month 13", [](OldNimbetMeter::Log &l) { l.startMonth = 13; }, false, "23:58:00 ", {}},
        {"an erased start", [](OldNimbetMeter::Log &l) {
             l.startH = l.startM = l.startS = 255;
             l.startDay = l.startMonth = l.startYear = 255;
         }, false, "00:00:00 ", {}},
        {"a Pa2h of infinity", [](OldNimbetMeter::Log &l) { l.pa2h = "  inf"; }, false, nullptr,
         refused("6: Infinite number: \"  inf\" at character 51 cannot be a level")},
        {"a Pa2h with a letter after its digits", [](OldNimbetMeter::Log &l) { l.pa2h = "12.5x"; }, false, nullptr,
         refused("13: Type mismatch: \"12.5x\" at character 51 is not a decimal number")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        clsInsData fresh;
        OldNimbetMeter meter;
        OldNimbetMeter::Log log = logOf(1, {12.5});
        log.startH = 23;
        log.startM = 58;
        c.change(log);
        meter.logs = {log};
        meter.install(sim);
        ui.select({0}, false, 3);

        EXPECT_EQ(fresh.DownloadData(), c.refusal.isEmpty());
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(messages(), QStringList{c.refusal});
            EXPECT_EQ(fresh.LogCount(), 0);
            continue;
        }
        EXPECT_TRUE(shell.messages.isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(fresh.Locations.count(), 1);
        const clsLog &kept = *fresh.Locations.item(1);
        EXPECT_EQ(kept.IsLoggingOverLoaded, c.overloaded);
        EXPECT_EQ(kept.StartTime.hh_mm_ss() + QLatin1Char(' ') + kept.StartDate.Format(), QString::fromLatin1(c.start));
    }
}

// An old dose meter gives each interval's dose only. Its level is the one whose
// dose over the interval, in the criterion and exchange rate the meter counted
// in, is that dose: the download and the recalculation work it out alike, so
// the level kept as read is the level shown.
TEST_F(OldNimbetDownloadTest, ADoseMetersIntervalLevelIsTheOneItsDoseGives)
{
    for (qint16 exchange : {3, 4, 5}) {
        SCOPED_TRACE(exchange);
        clsInsData fresh;
        OldNimbetMeter meter;
        OldNimbetMeter::Log log = logOf(1, {12.5, 100.0, 0.5});
        OldNimbetMeter::Log longer = logOf(2, {50.0, 3.0}, 90);
        longer.criterion = 'U';
        meter.logs = {log, longer};
        meter.install(sim);
        ui.select({0, 1}, false, exchange);

        ASSERT_TRUE(fresh.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

        const struct {
            int criterion;
            double hours;
            QList<double> doses;
        } expected[] = {{90, 1.0 / 60, {12.5, 100.0, 0.5}}, {85, 1.5, {50.0, 3.0}}};
        ASSERT_EQ(fresh.Locations.count(), 2);
        for (int i = 0; i < 2; ++i) {
            clsLog &downloaded = *fresh.Locations.item(i + 1);
            WaitForLogRecalculation(downloaded);
            ASSERT_FALSE(downloaded.IsRecalculating());
            for (qint32 j = 1; j <= downloaded.LogIntervals.Count(); ++j) {
                const clsValue leq = downloaded.LogIntervals.Item(j).LeqA(0);
                const double dose = expected[i].doses[j - 1];
                EXPECT_NEAR(leq.Value(), LevelOfDose(dose, expected[i].criterion, exchange, expected[i].hours), 1e-3)
                    << "log " << i + 1 << " interval " << j;
                EXPECT_EQ(leq.Value(), leq.CalcValue()) << "log " << i + 1 << " interval " << j;
            }
        }
        if (exchange == 3) {
            EXPECT_NEAR(fresh.Locations.item(1)->LogIntervals.Item(1).LeqA(0).Value(), 107.8f, 0.05f)
                << "12.5 % in one minute at 90 dB";
        }
    }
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
    ASSERT_EQ(data.Locations.count(), 2) << messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shell.messages.isEmpty());
    // A log without intervals is kept with the figures the meter gave for it,
    // and shows its Leq (the rest is worked out from it, as for any log).
    clsLog &empty = *data.Locations.item(1);
    EXPECT_EQ(empty.Number, 0x0100);
    EXPECT_EQ(empty.LogIntervals.Count(), 0);
    WaitForLogRecalculation(empty);
    for (const auto &[what, value, meterValue] :
         {std::tuple{"Leq", empty.LeqCumA(0), 86.6f}, std::tuple{"dose (ET)", empty.DoseETCumA(), 55.5f},
          std::tuple{"LEP,d (ET)", empty.LepdETCumA(), 87.4f}, std::tuple{"Pa2h", empty.Pa2hCumA(), 12.5f}})
        EXPECT_FLOAT_EQ(value.Value(), meterValue) << what;
    EXPECT_FLOAT_EQ(empty.LeqCumA(0).CalcValue(), 86.6f);
    clsLog &log = *data.Locations.item(2);
    EXPECT_EQ(log.Number, -1);
    EXPECT_EQ(leqsOf(log), (QList<float>{71.1f, 72.2f})) << "the meter's levels, not worked out from the doses";
    EXPECT_FLOAT_EQ(log.LogIntervals.Item(2).DoseA.Value(), 25.0f);
}

TEST_F(OldNimbetDownloadTest, SilenceAndLinkFailure)
{
    const struct {
        const char *name;
        bool hangUp;
        QStringList messages;
        QList<int> intervals;   // of each log kept
    } cases[] = {
        {"three silent tries, then Retry", false,
         {kErrorTitle + QStringLiteral(": CorvexPro is not receiving a response from the instrument.  Try again?")},
         {2, 1}},
        // The first log came whole: it is kept, and the user learns where the download stopped.
        {"the line goes dead", true,
         {kErrorTitle + QStringLiteral(": Error Downloading Data\r\n\r\nThe download stopped at the log \"Broadband "
                                        "2\": the logs that came whole before it are kept, those after it were not "
                                        "downloaded.")},
         {2}},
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

        EXPECT_TRUE(fresh.DownloadData());

        EXPECT_EQ(messages(), c.messages);
        if (!c.hangUp) {
            EXPECT_EQ(shell.requestsAtMessage.value(0), 3 + 5 + 3) << "three probes, five commands, three tries";
        }
        QList<int> intervals;
        for (const auto &entry : fresh.Locations)
            intervals.append(entry.item->LogIntervals.Count());
        EXPECT_EQ(intervals, c.intervals);
        EXPECT_EQ(fresh.NameX, QStringLiteral("TK154"));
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
