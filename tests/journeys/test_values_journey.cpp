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
#include "CommandRules.h"
#include "frmHPD.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTime>
#include <QTreeWidget>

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

// The places a log's cumulative values go, read as the user reads them.
class PlacesJourney : public JourneyTest {
protected:
    // Starts in the user's locale: every place shows its decimal separator.
    void SetUpIn(QLocale::Language language, QLocale::Country country)
    {
        if (!PdfToolsAvailable())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        QLocale::setDefault(QLocale(language, country));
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
        copied = QGuiApplication::clipboard()->text();
        all["Copy Values"] = copiedValues(log, copied);

        // The Full Log note (a log without intervals has no Full Log).
        if (w.tabLog->TabVisible(eTabFullLog)) {
            clickTab(w, eTabFullLog);
            all["Full Log note"] = noteValues(log, w.chaTab(eTabFullLog)->FootnoteText());
        }

        // File > Print > Cumulative Report.
        const QString pdf = home.filePath(QStringLiteral("cumulative %1.pdf").arg(++prints));
        chooser.answers.append({pdf, 1});
        main.mnuPrint(2)->trigger();
        const PdfText report = ReadPdfText(pdf);
        EXPECT_TRUE(report.ok) << qPrintable(pdf);
        reportLines.clear();
        for (int p = 1; p <= report.pages; ++p)
            reportLines.append(report.lineTexts(p));
        all["printed report"] = reportValues(log, reportLines);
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

    ScriptedPrinterChooser chooser;
    int prints = 0;
    // The cumulative data as Edit > Copy put it on the clipboard, and the
    // printed report's lines, the last time the places were read.
    QString copied;
    QStringList reportLines;
};

class ValuesJourney : public PlacesJourney, public ::testing::WithParamInterface<LogCase> {
protected:
    void SetUp() override { SetUpIn(GetParam().language, GetParam().country); }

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

// A figure the log has none of (held as 0: not worked out, no level, no dose
// of its intervals' level, no criterion) states none in every place a log's
// figure goes: the summary and the panels, the Full Log note, the copied
// values of the summary and of the Cumultv (Graph), the printed report, the
// exposure calculator's row made from the log (whose Leq shows "0.0", as a
// row's level does) and its totals, the protector comparison and the noise
// rating. Never a number worked out of nothing: the LEP,d, LE, Pa²h or dose of
// a level of 0 dB, a bar at 0 dB, the dose of a level against a criterion of
// 0 dB.
namespace {

// What the log has none of: every figure, or its doses (and the dose per
// hour and TWA that follow them) beside its levels.
enum class NoneOf { Everything, Doses };

struct NoneCase {
    const char *name;
    enum Step { ZoomNotRecalculated, EveryIntervalLeftOut, IntervalWithoutBandsInA, NoIntervals, NoCriterion } step;
    NoneOf none;
    const char *exposure = "";   // the exposure time the zoom is given
    qint16 exchange = 3;
    const char *meter = "TK 123";
};

void PrintTo(const NoneCase &c, std::ostream *os)
{
    *os << c.name;
}

class NoneJourney : public PlacesJourney, public ::testing::WithParamInterface<NoneCase> {
protected:
    void SetUp() override
    {
        SetUpIn(QLocale::English, QLocale::UnitedKingdom);
        if (!IsSkipped())
            writeProtectorDatabase(clsOptions::eHPDModeEUHSE);
    }

    // The log of the case, as a file holds it, its levels, exposures and
    // doses drawn on the Cumultv (Graph).
    static std::shared_ptr<clsLog> caseLog(const NoneCase &c)
    {
        std::shared_ptr<clsLog> log = caseLogAlone(c);
        using P = clsLogOptions;
        for (qint16 channel : {1, 2})
            for (qint16 k : {P::eLeq, P::eLmax, P::eLe_Sel, P::eLepdET, P::eDoseET, P::eDoseMT, P::ePa2Hr})
                log->objLogOptions.setStoredPlotted(channel, 1, k, true);
        return log;
    }

    static std::shared_ptr<clsLog> caseLogAlone(const NoneCase &c)
    {
        switch (c.step) {
        case NoneCase::ZoomNotRecalculated:
            return workedOut(surveyLog(clsLog::modeBroadband(), QStringLiteral("Workshop"), kIntervals, 84), true);
        case NoneCase::EveryIntervalLeftOut:
            return workedOut(surveyLog(clsLog::modeFullOctave(), QStringLiteral("Pump room"), 60, 84), true);
        case NoneCase::IntervalWithoutBandsInA: {
            // Measured in C, its second interval holding a level but no bands.
            auto log = surveyLog(clsLog::modeThirdOctave(), QStringLiteral("Compressor house"), 30, 92);
            log->setFreqWeightA(QStringLiteral("C"));
            log->Criterion = 90;
            log->Exchange = c.exchange;
            for (int i = 1; i <= log->LogIntervals.Count(); ++i) {
                LogInterval &r = log->LogIntervals.Record(i);
                r.mIntCriterion = 90;
                r.mIntExchange = c.exchange;
            }
            LogInterval &r = log->LogIntervals.Record(2);
            for (int b = 1; b <= log->LastBand(); ++b)
                for (auto [values, asRead] : {std::pair{&r.mObjLeqA, &r.mObjLeqAv}, std::pair{&r.mObjLminA, &r.mObjLminAv},
                                              std::pair{&r.mObjLmaxA, &r.mObjLmaxAv}}) {
                    values->set(b, 0);
                    asRead->set(b, 0);
                }
            return workedOut(log, false);
        }
        case NoneCase::NoIntervals: {
            // Eight hours from its header, no level measured.
            auto log = surveyLog(clsLog::modeBroadband(), QStringLiteral("Empty"), 0);
            log->EndTime.setTime(QStringLiteral("16:00:00"));
            return log;
        }
        case NoneCase::NoCriterion: {
            // As an older file records it: neither criterion nor exchange rate.
            auto log = surveyLog(clsLog::modeBroadband(), QStringLiteral("Old survey"), 60, 84);
            log->Criterion = 0;
            log->Exchange = 0;
            for (int i = 1; i <= log->LogIntervals.Count(); ++i) {
                LogInterval &r = log->LogIntervals.Record(i);
                r.mIntCriterion = 0;
                r.mIntExchange = 0;
            }
            return workedOut(log, true);
        }
        }
        return nullptr;
    }

    // The figures of a chart as Edit > Copy Values puts them, row by row: the
    // row's label and what follows it ("" for no point). Rows without a label
    // are the padding of a short bar chart, except where the chart's bars are
    // its columns (`unlabelled`).
    static std::map<std::string, QString> copiedChart(mdiMain &main, frmExplorer &w, int tab, bool unlabelled = false)
    {
        // The tab clicked, the Edit menu opened (its items as they now apply).
        clickTab(w, tab);
        main.EnableMenusAndButtons(MenuCode::Edit);
        EXPECT_TRUE(main.mnuEdit(2)->isEnabled()) << "Copy Values on tab " << tab;
        QGuiApplication::clipboard()->clear();
        main.mnuEdit(2)->trigger();
        std::map<std::string, QString> rows;
        int n = 0;
        for (const QString &line : QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"))) {
            if (line.trimmed().isEmpty())
                continue;
            const QString label = line.section(QLatin1Char('\t'), 0, 0).trimmed();
            if (!label.isEmpty() || unlabelled)
                rows[QString::number(++n).rightJustified(2, QLatin1Char('0')).toStdString() + " " + label.toStdString()] =
                    line.section(QLatin1Char('\t'), 1).trimmed();
        }
        return rows;
    }

    // Every place and what it shows of each figure of the log.
    std::map<std::string, std::map<std::string, QString>> everyPlace(mdiMain &main, frmExplorer &w)
    {
        std::map<std::string, std::map<std::string, QString>> all;
        const clsLog &log = *w.mObjDisplayLog();
        const bool zoomed = w.mObjDisplayLog() != w.mObjLog();
        for (const auto &[place, values] : places(main, w))
            for (const auto &[key, text] : values)
                all[place][keyName(key)] = text;
        // A figure whose caption the note or the report shows without a
        // number is one they state none of.
        const QString note = w.tabLog->TabVisible(eTabFullLog) ? w.chaTab(eTabFullLog)->FootnoteText() : QString();
        for (const auto &[label, quantity] : quantityLabels(log, 1, log.PeakTextA()))
            if (note.contains(label + QLatin1Char(':')))
                all["Full Log note"].try_emplace(keyName({1, quantity}), QString());
        for (const QString &line : reportLines)
            for (const auto &[label, quantity] : quantityLabels(log, 1))
                if (line.startsWith(label + QLatin1Char(' ')) || line == label)
                    all["printed report"].try_emplace(keyName({1, quantity}), QString());

        // The summary's figures besides: dose per hour, Pa²h, TWA and TWA8.
        clickTab(w, eTabCumulativeData);
        all["Cumultv (Data)"]["A Dose/h"] = w.lblDoseHour(0)->text();
        all["Cumultv (Data)"]["A Pa2h"] = w.lblPA2hr(0)->text();
        all["Cumultv (Data)"]["TWA"] = w.lblTWA(0)->text();
        all["Cumultv (Data)"]["TWA8"] = w.lblTWA8(0)->text();
        if (log.IsChannelBOn) {
            all["Cumultv (Data)"]["B Dose/h"] = w.lblDoseHour(1)->text();
            all["Cumultv (Data)"]["B Pa2h"] = w.lblPA2hr(1)->text();
        }
        // ... as copied ("label: value" cells, channel B's after its heading)
        // and printed (a caption, then channel A's value and channel B's).
        int channel = 1;
        for (const QString &row : copied.split(QStringLiteral("\r\n"))) {
            if (row.startsWith(LoadResStringEx(4525)))
                channel = 2;
            for (const QString &cell : row.split(QLatin1Char('\t'))) {
                const QString label = cell.section(QLatin1Char(':'), 0, 0);
                const std::string prefix = channel == 1 ? "A " : "B ";
                const QString value = cell.section(QLatin1Char(':'), 1).trimmed();
                if (label == LoadResStringEx(9510))
                    all["Copy Values"][prefix + "Dose/h"] = value;
                else if (label == gStrPa2Hr)
                    all["Copy Values"][prefix + "Pa2h"] = value;
                else if (label == QLatin1String("TWA"))
                    all["Copy Values"]["TWA"] = value;
            }
        }
        static const QRegularExpression number(QStringLiteral("[-+]?\\d+(?:[.,]\\d+)?(?:E[-+]\\d+)?"));
        for (const auto &[caption, figure] : {std::pair{gStrDosePerHour, "Dose/h"}, std::pair{gStrPa2Hr, "Pa2h"}})
            for (const QString &line : reportLines)
                if (line.startsWith(caption + QLatin1Char(' ')) || line == caption) {
                    int c = 0;
                    for (const QRegularExpressionMatch &m : number.globalMatch(line.mid(caption.size())))
                        all["printed report"][(++c == 1 ? "A " : "B ") + std::string(figure)] = m.captured();
                    all["printed report"].try_emplace(std::string("A ") + figure, QString());
                }

        // The Cumultv (Graph)'s bars in dB and in %, as copied.
        clickTab(w, eTabCumulativeGraph);
        for (int unit : {2, 3}) {
            dlgtest::click(w.optDisplayBy(unit));
            for (const auto &[row, text] : copiedChart(main, w, eTabCumulativeGraph))
                all[unit == 2 ? "Cumultv (Graph) dB" : "Cumultv (Graph) %"][row] = text;
        }
        dlgtest::click(w.optDisplayBy(2));

        // The calculator and the protector comparison show the log opened,
        // not a zoomed copy of it; the noise rating an octave log's.
        if (zoomed)
            return all;
        clickTab(w, eTabExpCalc);
        const FlexGrid *grid = w.grdDose;
        const int total = grid->Rows() - 1;
        all["calculator"] = {{"Leq", grid->TextMatrix(1, 6)},         {"LEP,d", grid->TextMatrix(1, 8)},
                             {"Dose", grid->TextMatrix(1, 9)},        {"total LEP,d", grid->TextMatrix(total, 8)},
                             {"total Dose", grid->TextMatrix(total, 9)}};

        if (w.tabLog->TabVisible(eTabNoiseRating)) {
            clickTab(w, eTabNoiseRating);
            const QString note = w.chaTab(eTabNoiseRating)->FootnoteText();
            all["Noise Rating"]["level"] = note.section(QLatin1Char('='), 1).section(QStringLiteral("    "), 0, 0).trimmed();
            // The measured spectrum, the last series, as drawn.
            const ChartControl &chart = *w.chaTab(eTabNoiseRating);
            const int measured = chart.ColumnCount();
            for (int r = 1; r <= chart.RowCount(); ++r)
                all["Noise Rating"][chart.RowLabelAt(r).toStdString() + " Hz"] =
                    chart.IsNull(r, measured) ? QString() : QString::number(chart.Value(r, measured));
        }

        // (A protector is chosen while the log has a level to protect from.)
        if (w.mObjHP) {
            clickTab(w, eTabCompareHPD);
            // The results frame's figures of the log (beside the protector's
            // ratings), the log's levels the chart's titles name and the
            // protected level, and the bars.
            std::map<std::string, QString> &hpd = all["Compare HPD"];
            static const QRegularExpression figure(QStringLiteral("^(L[ACZ]eq|Dose|TWA8)$"));
            for (int i = 0; i <= 4; ++i)
                if (w.lblHPD(i)->isVisible() && figure.match(w.lblHPD(i)->text()).hasMatch())
                    hpd[w.lblHPD(i)->text().toStdString()] = w.lblHPDRes(i)->text();
            const ChartControl &chart = *w.chaTab(eTabCompareHPD);
            static const QRegularExpression named(QStringLiteral("(L[ACZ]eq|Dose\\(MT\\)|APL)[:=] *(\\d[\\d.]*)?"));
            for (const QString &text : {chart.Axis(0).Title, chart.FootnoteText()})
                for (const QRegularExpressionMatch &m : named.globalMatch(text))
                    hpd[m.captured(1).toStdString() + " named"] = m.captured(2);
            for (const auto &[row, text] : copiedChart(main, w, eTabCompareHPD, true))
                hpd["bar " + row] = text.trimmed();
        }
        return all;
    }

    // A protector chosen on the Compare HPD tab: the octave plug for an
    // octave log, the earmuff of HML ratings for a broadband one.
    static void chooseProtector(frmExplorer &w)
    {
        const QString protector =
            w.mObjLog()->IsOctaveLog() ? QStringLiteral("Foam plug 33") : QStringLiteral("Muff H30");
        dlgtest::whenShown<frmHPD>([&protector](frmHPD &d) {
            auto *list = dlgtest::control<QTreeWidget>(d, QStringLiteral("lvwHPD"));
            const auto found = list->findItems(protector, Qt::MatchExactly, 0);
            ASSERT_EQ(found.size(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
            dlgtest::click(dlgtest::control<QPushButton>(d, QStringLiteral("cmdOK")));
        });
        clickTab(w, eTabCompareHPD);
        ASSERT_NE(w.mObjHP, nullptr);
        clickTab(w, eTabCumulativeData);
    }

    // Whether a figure of a place is one the case has none of.
    static bool isNone(NoneOf none, const std::string &place, const std::string &figure)
    {
        if (none == NoneOf::Everything)
            return !(place == "calculator" && figure == "Leq");
        const QString f = QString::fromStdString(figure);
        return f.contains(QLatin1String("Dose")) || f.contains(QLatin1String("TWA"));
    }
};

} // namespace

TEST_P(NoneJourney, EveryPlaceStatesNone)
{
    const NoneCase &c = GetParam();
    const QString path = writeDataFile(
        home.filePath(QStringLiteral("Documents/none.xml")),
        {surveyDataSet(QStringLiteral("Survey"), QString::fromLatin1(c.meter), {caseLog(c)})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    ASSERT_NE(w.mObjLog(), nullptr);
    // The protector comparison of the log opened (not of a zoomed copy), while
    // it has a level.
    if (c.step != NoneCase::ZoomNotRecalculated && c.step != NoneCase::NoIntervals)
        ASSERT_NO_FATAL_FAILURE(chooseProtector(w));
    switch (c.step) {
    case NoneCase::ZoomNotRecalculated:
        // Zoomed into 09:00 to 09:29 without its recalculation, then given an
        // exposure time with the exposure-time dialog.
        zoom(main, w, 60, 89, false);
        ASSERT_NE(w.mObjDisplayLog(), w.mObjLog());
        changeExposureTime(main, QString::fromLatin1(c.exposure));
        ASSERT_TRUE(waitLoaded(main));
        ASSERT_FLOAT_EQ(w.mObjDisplayLog()->objLogOptions.ExposureTime,
                        float(QTime::fromString(QString::fromLatin1(c.exposure)).hour()));
        break;
    case NoneCase::EveryIntervalLeftOut:
        leaveOutWithWizard(main, 1, 60);
        break;
    case NoneCase::IntervalWithoutBandsInA:
        convertWeighting(main, w, QStringLiteral("A"));
        break;
    case NoneCase::NoIntervals:
    case NoneCase::NoCriterion:
        break;
    }
    ASSERT_TRUE(waitUntil([&w] { return !w.mObjDisplayLog()->IsRecalculating(); }));
    // (The zoom asks whether to recalculate.)
    script.messages.clear();

    const auto shown = everyPlace(main, w);
    int none = 0;
    for (const auto &[place, figures] : shown) {
        EXPECT_FALSE(figures.empty()) << place << " shows no figure";
        for (const auto &[figure, text] : figures) {
            if (isNone(c.none, place, figure)) {
                ++none;
                EXPECT_EQ(text, QString()) << place << ", " << figure;
            }
        }
    }
    EXPECT_GE(none, 12) << "figures of none read";
    if (c.none == NoneOf::Doses) {
        // The levels are there.
        EXPECT_FALSE(shown.at("Cumultv (Data)").at("A Leq").isEmpty());
        EXPECT_FALSE(shown.at("calculator").at("LEP,d").isEmpty());
    } else if (shown.count("calculator")) {
        EXPECT_EQ(shown.at("calculator").at("Leq"), QStringLiteral("0.0")) << "a row's level of none";
    }
    // Nothing else is said than that a chart has nothing to draw (a log
    // without intervals, doses none of which is plotted).
    QStringList said = prompts();
    said.removeAll(QStringLiteral("Sorry, there is no available data to display."));
    EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoneJourney,
    ::testing::Values(
        NoneCase{"ZoomNotRecalculatedAt2Hours", NoneCase::ZoomNotRecalculated, NoneOf::Everything, "02:00:00"},
        NoneCase{"ZoomNotRecalculatedAt8Hours", NoneCase::ZoomNotRecalculated, NoneOf::Everything, "08:00:00"},
        NoneCase{"ZoomNotRecalculatedAt10Hours", NoneCase::ZoomNotRecalculated, NoneOf::Everything, "10:00:00"},
        // A Tavera meter states its Pa²h over the exposure time.
        NoneCase{"TaveraZoomNotRecalculatedAt10Hours", NoneCase::ZoomNotRecalculated, NoneOf::Everything,
                 "10:00:00", 3, "Tavera S"},
        NoneCase{"ZoomNotRecalculatedAt12Hours", NoneCase::ZoomNotRecalculated, NoneOf::Everything, "12:00:00"},
        NoneCase{"EveryIntervalLeftOut", NoneCase::EveryIntervalLeftOut, NoneOf::Everything},
        NoneCase{"IntervalWithoutBandsInAUnder4", NoneCase::IntervalWithoutBandsInA, NoneOf::Doses, "", 4},
        NoneCase{"IntervalWithoutBandsInAUnder5", NoneCase::IntervalWithoutBandsInA, NoneOf::Doses, "", 5},
        NoneCase{"NoIntervals", NoneCase::NoIntervals, NoneOf::Everything},
        NoneCase{"NoCriterion", NoneCase::NoCriterion, NoneOf::Doses}),
    [](const ::testing::TestParamInfo<NoneCase> &info) { return std::string(info.param.name); });
