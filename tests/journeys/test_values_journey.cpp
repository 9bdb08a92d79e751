// One log, one set of values: through the steps a user takes with a log
// (opening it, zooming in and out, leaving a range out with the wizard, a new
// exposure time, a new criterion applied, saving, closing and opening again),
// every place that shows a cumulative value of the log shown (the Full Log
// note, the compact panels, the cumulative data tab, the copied values and the
// printed cumulative report) shows the same text for it, and that text is what
// the log's intervals give when worked out afresh.

#include "JourneyTesting.h"
#include "ShownValues.h"

#include "ChartControl.h"
#include "PdfText.h"
#include "ScriptedPrinterChooser.h"
#include "WorkerThread.h"
#include "basCaptions.h"
#include "basShared.h"
#include "basStrings.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

#include <map>
#include <set>

using namespace journey;

namespace {

constexpr int kIntervals = 120;

// With the decimal separator the program reads numbers and shows them with.
QString oneDecimal(double v)
{
    return QString::number(v, 'f', 1).replace(QLatin1Char('.'), CurrentSeparators().decimal);
}

// The cumulative values of a log as its intervals give them, worked out here
// from the interval records: the intervals left out are out of every value and
// of the measured time.
Shown afresh(const clsLog &log)
{
    const CutRangeSet cut = CutRangeSet::Lenient(log.LogIntervals.CutIntervals, log.LogIntervals.IntervalsToBeIncluded);
    Shown values;
    for (int channel : {1, 2}) {
        if (channel == 2 && !log.IsChannelBOn)
            continue;
        double energy = 0, lmax = -1e9, lmin = 1e9, peak = -1e9;
        int n = 0;
        for (int i = 1; i <= log.LogIntervals.Count(); ++i) {
            if (cut.IsIntervalCut(i))
                continue;
            const LogInterval &r = log.LogIntervals.Record(i);
            const bool a = channel == 1;
            energy += std::pow(10.0, (a ? r.mObjLeqA[0] : r.LeqB) / 10.0);
            lmax = std::max(lmax, a ? r.mObjLmaxA[0] : r.LmaxB);
            lmin = std::min(lmin, a ? r.mObjLminA[0] : r.LminB);
            peak = std::max(peak, a ? r.PeakA : r.PeakB);
            ++n;
        }
        const double leq = 10.0 * std::log10(energy / n);
        const double seconds = double(n) * log.Interval;
        const double hours = seconds / 3600.0;
        const double exposure = log.objLogOptions.ExposureTime;
        // The dose doubles with every exchange rate above the criterion; 100 % is
        // eight hours at the criterion.
        const auto dose = [&](double h) { return 12.5 * h * std::pow(2.0, (leq - log.Criterion) / log.Exchange); };
        values[{channel, Leq}] = oneDecimal(leq);
        values[{channel, Lmax}] = oneDecimal(lmax);
        values[{channel, Lmin}] = oneDecimal(lmin);
        values[{channel, Peak}] = oneDecimal(peak);
        values[{channel, LE}] = oneDecimal(leq + 10.0 * std::log10(seconds));
        values[{channel, LepdET}] = oneDecimal(leq + 10.0 * std::log10(exposure / 8.0));
        values[{channel, LepdMT}] = oneDecimal(leq + 10.0 * std::log10(hours / 8.0));
        values[{channel, DoseET}] = oneDecimal(dose(exposure));
        values[{channel, DoseMT}] = oneDecimal(dose(hours));
    }
    return values;
}

// A log read from a data file as the program writes it: its cumulative values
// those of its intervals. Channel B, C-weighted, runs a little above channel A.
std::shared_ptr<clsLog> workedOut(std::shared_ptr<clsLog> log, bool channelB)
{
    if (channelB) {
        log->IsChannelBOn = true;
        log->setFreqWeightB(QStringLiteral("C"));
        log->setTimeWeightB(QStringLiteral("Fast"));
        for (int i = 1; i <= log->LogIntervals.Count(); ++i) {
            LogInterval &r = log->LogIntervals.Record(i);
            r.LeqB = r.LeqBv = r.mObjLeqA[0] + 2.5 + 0.1 * (i % 7);
            r.LmaxB = r.LmaxBv = r.mObjLmaxA[0] + 2.0;
            r.LminB = r.LminBv = r.mObjLminA[0] + 3.0;
            r.PeakB = r.PeakBv = r.PeakA + 1.0;
        }
    }
    InstallIntervalWorker();
    log->RecalcValues(4);
    WaitForRecalculation(*log, kWaitMs);
    return log;
}

struct LogCase {
    const char *what;
    qint16 mode;
    bool channelB;
    // The user's locale: every place shows its decimal separator.
    QLocale::Language language = QLocale::English;
    QLocale::Country country = QLocale::UnitedKingdom;
};

class ValuesJourney : public JourneyTest, public ::testing::WithParamInterface<LogCase> {
protected:
    void SetUp() override
    {
        if (!PdfToolsAvailable())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        QLocale::setDefault(QLocale(GetParam().language, GetParam().country));
        JourneyTest::SetUp();
    }

    void TearDown() override
    {
        JourneyTest::TearDown();
        QLocale::setDefault(QLocale::c());
        GetLocaleSeparators();
    }

    // Every place, by name, with what it shows of the log shown.
    std::map<std::string, Shown> places(mdiMain &main, frmExplorer &w)
    {
        std::map<std::string, Shown> all;
        const clsLog &log = *w.mObjDisplayLog();

        // The cumulative data tab and the compact panels below the tabs.
        clickTab(w, eTabCumulativeData);
        all = labelPlaces(w, log, false);
        all.erase("Full Log note");

        // Edit > Copy on the cumulative data: cells "label: value", channel B's
        // after its heading.
        QGuiApplication::clipboard()->clear();
        main.mnuEdit(1)->trigger();
        all["Copy Values"] = copiedValues(log, QGuiApplication::clipboard()->text());

        // The Full Log note.
        clickTab(w, eTabFullLog);
        all["Full Log note"] = noteValues(log, w.chaTab(eTabFullLog)->FootnoteText());

        // File > Print > Cumulative Report.
        const QString pdf = home.filePath(QStringLiteral("cumulative %1.pdf").arg(++prints));
        chooser.answers.append({pdf, 1});
        main.mnuPrint(2)->trigger();
        const PdfText report = ReadPdfText(pdf);
        EXPECT_TRUE(report.ok) << qPrintable(pdf);
        QStringList lines;
        for (int p = 1; p <= report.pages; ++p)
            lines.append(report.lineTexts(p));
        all["printed report"] = reportValues(log, lines);
        return all;
    }

    static Shown copiedValues(const clsLog &log, const QString &text)
    {
        Shown shown;
        int channel = 1;
        for (const QString &row : text.split(QStringLiteral("\r\n"))) {
            if (row.startsWith(LoadResStringEx(4525)))
                channel = 2;
            const std::map<QString, Quantity> labels = quantityLabels(log, channel);
            for (const QString &cell : row.split(QLatin1Char('\t'))) {
                const qsizetype colon = cell.indexOf(QLatin1Char(':'));
                if (colon < 0)
                    continue;
                const auto found = labels.find(cell.left(colon));
                if (found != labels.end())
                    shown[{channel, found->second}] = cell.mid(colon + 1).trimmed();
            }
        }
        return shown;
    }

    // The report's rows: the caption, then channel A's value and channel B's.
    static Shown reportValues(const clsLog &log, const QStringList &lines)
    {
        const std::pair<QString, Quantity> rows[] = {
            {log.LeqTextA() + QLatin1Char('/') + log.LeqTextB(), Leq},
            {log.PeakTextA() + QLatin1Char('/') + log.PeakTextB(), Peak},
            {log.LminTextA() + QLatin1Char('/') + log.LminTextB(), Lmin},
            {log.LmaxTextA() + QLatin1Char('/') + log.LmaxTextB(), Lmax},
            {gStrLE, LE},
            {gStrLepdET, LepdET},
            {gStrDoseET, DoseET},
        };
        static const QRegularExpression value(QStringLiteral("(\\S+) (?:dB|%)"));
        Shown shown;
        for (const auto &[caption, quantity] : rows) {
            for (const QString &line : lines) {
                if (!line.startsWith(caption + QLatin1Char(' ')))
                    continue;
                int channel = 1;
                for (const QRegularExpressionMatch &m : value.globalMatch(line.mid(caption.size())))
                    shown[{channel++, quantity}] = m.captured(1);
                break;
            }
        }
        return shown;
    }

    // After a step: every place shows what the intervals give, and so each
    // quantity has one text.
    void expectOneSetOfValues(mdiMain &main, frmExplorer &w, const char *step)
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(waitLoaded(main));
        const Shown expected = afresh(*w.mObjDisplayLog());
        const std::map<std::string, Shown> shown = places(main, w);
        std::set<Key> seen;
        for (const auto &[place, values] : shown) {
            for (const auto &[key, text] : values) {
                const auto e = expected.find(key);
                ASSERT_NE(e, expected.end()) << place << ": " << keyName(key);
                EXPECT_EQ(text, e->second) << place << ", " << keyName(key);
                seen.insert(key);
            }
        }
        for (const auto &[key, text] : expected)
            EXPECT_TRUE(seen.count(key)) << keyName(key) << " is shown nowhere";
        EXPECT_GE(shown.at("printed report").size(), 7u);
        EXPECT_GE(shown.at("Full Log note").size(), 6u);
        EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
    }

    // After a step that leaves no figure worked out (a zoom not recalculated,
    // every interval left out): every place shows none, never a 0.0.
    void expectNoValues(mdiMain &main, frmExplorer &w, const char *step)
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(waitLoaded(main));
        ASSERT_TRUE(waitUntil([&w] { return !w.mObjDisplayLog()->IsRecalculating(); }));
        for (const auto &[place, values] : places(main, w))
            for (const auto &[key, text] : values)
                EXPECT_EQ(text, QString()) << place << ", " << keyName(key);
        EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
    }

    ScriptedPrinterChooser chooser;
    int prints = 0;
};

} // namespace

TEST_P(ValuesJourney, EveryPlaceShowsTheValuesTheIntervalsGive)
{
    const LogCase &c = GetParam();
    const QString path = writeDataFile(
        home.filePath(QStringLiteral("Documents/survey.xml")),
        {surveyDataSet(QStringLiteral("Survey"), QStringLiteral("TK 123"),
                       {workedOut(surveyLog(c.mode, QStringLiteral("Workshop"), kIntervals, 84), c.channelB)})});
    mdiMain &main = start({path});
    ASSERT_EQ(CurrentSeparators().decimal, QLocale().decimalPoint().at(0)) << "the program reads the user's locale";
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    ASSERT_NE(w.mObjLog(), nullptr);
    expectOneSetOfValues(main, w, "opened");

    // Zoom into 09:00 to 09:29, then back to the whole log.
    zoom(main, w, 60, 89);
    ASSERT_NE(w.mObjDisplayLog(), w.mObjLog());
    script.messages.clear();
    expectOneSetOfValues(main, w, "zoomed in");

    // The same range zoomed without its recalculation: nothing is worked out.
    zoom(main, w, 60, 89, false);
    ASSERT_NE(w.mObjDisplayLog(), w.mObjLog());
    script.messages.clear();
    expectNoValues(main, w, "zoomed in, not recalculated");
    // A new exposure time spreads no dose of a level not worked out.
    changeExposureTime(main, QStringLiteral("04:00:00"));
    expectNoValues(main, w, "zoomed in, not recalculated, a new exposure time");

    zoom(main, w);
    ASSERT_EQ(w.mObjDisplayLog(), w.mObjLog());
    script.messages.clear();
    expectOneSetOfValues(main, w, "zoomed out");

    // Every interval left out with the wizard: no time kept, no figure.
    leaveOutWithWizard(main, 1, kIntervals);
    expectNoValues(main, w, "every interval left out");

    // 08:40 to 08:59 left out with the wizard.
    leaveOutWithWizard(main, 41, 60);
    ASSERT_EQ(w.mObjLog()->LogIntervals.CutIntervals, QStringList{QStringLiteral("41~60")});
    expectOneSetOfValues(main, w, "a range left out");

    // A shift of six hours (View > Change Exposure Time).
    answerExposureTime(QStringLiteral("06:00:00"));
    main.mnuView(7)->trigger();
    ASSERT_FLOAT_EQ(w.mObjLog()->objLogOptions.ExposureTime, 6.0f);
    expectOneSetOfValues(main, w, "a new exposure time");

    // Criterion 90 dB applied on the cumulative data tab.
    ASSERT_NO_FATAL_FAILURE(applyRule(main, w, QStringLiteral("90")));
    expectOneSetOfValues(main, w, "a new criterion applied");

    // Saved, closed and opened again.
    main.mnuFile(6)->trigger();
    expectOneSetOfValues(main, w, "saved");
    const auto file = closeAndOpenAgain(main, w, gColFiles.item(1));
    ASSERT_NE(file, nullptr);
    openLog(w, logKey(*file));
    EXPECT_EQ(w.mObjLog()->LogIntervals.CutIntervals, QStringList{QStringLiteral("41~60")});
    EXPECT_EQ(w.mObjLog()->Criterion, 90);
    EXPECT_FLOAT_EQ(w.mObjLog()->objLogOptions.ExposureTime, 6.0f);
    expectOneSetOfValues(main, w, "closed and opened again");
}

INSTANTIATE_TEST_SUITE_P(Logs, ValuesJourney,
                         ::testing::Values(LogCase{"broadband, channel B", clsLog::modeBroadband(), true},
                                           LogCase{"third octave", clsLog::modeThirdOctave(), false},
                                           LogCase{"broadband, channel B, German", clsLog::modeBroadband(), true,
                                                   QLocale::German, QLocale::Germany}),
                         [](const ::testing::TestParamInfo<LogCase> &info) {
                             std::string name = info.param.channelB ? "BroadbandWithChannelB" : "ThirdOctave";
                             if (info.param.language == QLocale::German)
                                 name += "InGerman";
                             return name;
                         });
