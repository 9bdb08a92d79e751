// Values a meter works out over the whole log that the program cannot work out
// again for part of it (its Ln values, Ltm 3 and Ltm 5, a hand-held meter's
// LAvg): while a range is left out they show nowhere beside the values of the
// time kept, as a zoomed copy shows none; the file keeps them, and once no range
// is left out they show again.

#include "JourneyTesting.h"
#include "TwoHoursLog.h"

#include "ChartControl.h"
#include "PdfText.h"
#include "ScriptedPrinterChooser.h"

#include "IntervalTableModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>

using namespace journey;

namespace {


class LeftOutJourney : public JourneyTest {
protected:
    void SetUp() override
    {
        if (!PdfToolsAvailable())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        JourneyTest::SetUp();
    }

    // The texts of a label array, in index order.
    static QStringList texts(const ControlArray<QLabel> &labels, std::initializer_list<int> indexes)
    {
        QStringList t;
        for (int i : indexes)
            t << (labels(i) ? labels(i)->text() : QStringLiteral("(none)"));
        return t;
    }

    // What the places of the window show of the whole log's values: the
    // cumulative data tab's labels, its copied table, the printed cumulative
    // report and the Full Log chart's L10 line (the points it draws).
    struct Shown {
        QStringList panel;      // (L10), (L90), Ltm 3, Ltm 5
        QStringList copied;     // the copied cells of L10, L90, Ltm 3 and Ltm 5
        QStringList printed;    // the report's L10 and L90 rows
        int l10Points = 0;      // points of the Full Log's L10 line
        double l10 = 0;         // where it is drawn
        QString leq;            // LAeq on the tab, for the time kept
    };

    Shown shown(mdiMain &main, frmExplorer &w)
    {
        Shown s;
        clickTab(w, eTabCumulativeData);
        s.panel = texts(w.lblLn, {0, 1}) + texts(w.lblLtm3, {0}) + texts(w.lblLtm5, {0});
        s.leq = w.lblLeq(0)->text();

        for (const char *label : {"L10:", "L90:", "Ltm 3:", "Ltm 5:"})
            s.copied << copiedCell(main, QLatin1String(label));

        const QString pdf = home.filePath(QStringLiteral("cumulative %1.pdf").arg(++prints));
        chooser.answers.append({pdf, 1});
        main.mnuPrint(2)->trigger();
        const PdfText report = ReadPdfText(pdf);
        EXPECT_TRUE(report.ok) << qPrintable(pdf);
        // The rows of the cumulative table (the chart above it has a legend).
        for (int p = 1; p <= report.pages; ++p) {
            bool table = false;
            for (const QString &line : report.lineTexts(p)) {
                table = table || line.startsWith(QLatin1String("Cumulative Data"));
                const QString first = line.section(QLatin1Char(' '), 0, 0);
                if (table && (first == QLatin1String("L10") || first == QLatin1String("L90")))
                    s.printed << line.simplified();
            }
        }

        clickTab(w, eTabFullLog);
        const ChartControl &chart = *w.chaTab(eTabFullLog);
        for (int c = 1; c <= chart.ColumnCount(); ++c) {
            if (!chart.ColumnLabelAt(c).startsWith(QLatin1String("L10")))
                continue;
            for (int r = 1; r <= chart.RowCount(); ++r)
                if (!chart.IsNull(r, c)) {
                    ++s.l10Points;
                    s.l10 = chart.Value(r, c);
                }
        }
        return s;
    }

    // The figures of the Cumulative (Data) tab, each named.
    static QStringList figures(frmExplorer &w)
    {
        clickTab(w, eTabCumulativeData);
        const std::pair<const char *, QLabel *> labels[] = {
            {"LAeq", w.lblLeq(0)},          {"LAmax", w.lblLmax(0)},           {"LAmin", w.lblLmin(0)},
            {"Peak", w.lblPeak(0)},         {"LE", w.lblLE(0)},                {"LEP,d(ET)", w.lblLepdETA(0)},
            {"LEP,d(MT)", w.lblLepdMTA(0)}, {"Dose %(ET)", w.lblDoseETA(0)},  {"Dose %(MT)", w.lblDoseMTA(0)},
            {"Dose/h", w.lblDoseHour(0)},   {"Pa2h", w.lblPA2hr(0)},           {"TWA", w.lblTWA(0)}};
        QStringList named;
        for (const auto &[name, label] : labels)
            named << QLatin1String(name) + QLatin1Char(' ') + label->text();
        return named;
    }

    // The times of the rows the Intervals (Table) tab marks as left out.
    static QStringList markedRows(frmExplorer &w)
    {
        clickTab(w, eTabIntervalsTable);
        const QAbstractItemModel *model = w.grdTable->model();
        QStringList times;
        for (int r = 1; r < model->rowCount(); ++r)
            if (model->index(r, 0).data(IntervalTableModel::FlaggedRole).toBool())
                times << model->index(r, 0).data().toString().section(QLatin1Char(' '), 1);
        return times;
    }

    // File > Print > Default Report: the lines of its cumulative table (below
    // its heading, which names the start), and the times of the interval rows it
    // stars as left out.
    struct Printed {
        QStringList figures;
        QStringList starred;
    };
    Printed printed(mdiMain &main)
    {
        const QString pdf = home.filePath(QStringLiteral("report %1.pdf").arg(++prints));
        chooser.answers.append({pdf, 1});
        main.mnuPrint(0)->trigger();
        const PdfText report = ReadPdfText(pdf);
        EXPECT_TRUE(report.ok) << qPrintable(pdf);
        Printed p;
        for (int page = 1; page <= report.pages; ++page) {
            bool table = false;
            for (const QString &line : report.lineTexts(page)) {
                if (line.startsWith(QLatin1String("Cumulative Data"))) {
                    table = true;
                    continue;
                }
                static const QRegularExpression starred(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d)\\* "));
                if (const QRegularExpressionMatch m = starred.match(line); m.hasMatch())
                    p.starred << m.captured(1);
                else if (table)
                    p.figures << line.simplified();
            }
        }
        return p;
    }

    ScriptedPrinterChooser chooser;
    int prints = 0;
};

} // namespace

TEST_F(LeftOutJourney, PercentileLevelsOfTheWholeLogShowOnlyWhileNoRangeIsLeftOut)
{
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/two hours.xml")),
                                       {surveyDataSet(QStringLiteral("Press shop"), QStringLiteral("TK221"),
                                                      {twoHours(QStringLiteral("Press"))})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    ASSERT_NE(w.mObjLog(), nullptr);

    const QStringList panel{"(L10) 100.5", "(L90) 70.5", "103.0", "104.0"};
    const QStringList copied{"L10: 100.5", "L90: 70.5", "Ltm 3: 103.0", "Ltm 5: 104.0"};
    const QStringList printed{"L10 100.5 dB", "L90 70.5 dB"};
    Shown s = shown(main, w);
    EXPECT_EQ(s.leq, QStringLiteral("97.0"));
    EXPECT_EQ(s.panel, panel);
    EXPECT_EQ(s.copied, copied);
    EXPECT_EQ(s.printed, printed);
    EXPECT_EQ(s.l10Points, 120);
    EXPECT_DOUBLE_EQ(s.l10, 100.5);

    // The first hour left out: 70.0 dB for the hour kept, and no percentile
    // level of both hours beside it anywhere (a zoomed copy of the hour shows
    // none either).
    leaveOutWithWizard(main, 1, 60);
    const QStringList blankPanel{"(L10) ", "(L90) ", "", ""};
    const QStringList blankCopied{"L10:", "L90:", "Ltm 3:", "Ltm 5:"};
    const QStringList blankPrinted{"L10", "L90"};
    s = shown(main, w);
    EXPECT_EQ(s.leq, QStringLiteral("70.0"));
    EXPECT_EQ(s.panel, blankPanel);
    EXPECT_EQ(s.copied, blankCopied);
    EXPECT_EQ(s.printed, blankPrinted);
    EXPECT_EQ(s.l10Points, 0);

    // A save keeps the meter's values: the file holds them, and the log read
    // back shows them no more than before while the range is left out.
    main.mnuFile(6)->trigger();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    for (const char *element : {"<ln1 no=\"10\"><f>100.5</f></ln1>", "<ln2 no=\"90\"><f>70.5</f></ln2>", "<ltm3>103</ltm3>",
                                "<ltm5>104</ltm5>"})
        EXPECT_TRUE(text.contains(QLatin1String(element))) << element;
    const auto file = closeAndOpenAgain(main, w, gColFiles.item(1));
    ASSERT_NE(file, nullptr);
    openLog(w, logKey(*file));
    ASSERT_EQ(w.mObjLog()->LogIntervals.CutIntervals, QStringList{QStringLiteral("1~60")});
    s = shown(main, w);
    EXPECT_EQ(s.leq, QStringLiteral("70.0"));
    EXPECT_EQ(s.panel, blankPanel);
    EXPECT_EQ(s.copied, blankCopied);
    EXPECT_EQ(s.l10Points, 0);

    // No range left out any more: the whole log's values are back as they were.
    clearRangesWithWizard(main);
    ASSERT_TRUE(w.mObjLog()->LogIntervals.CutIntervals.isEmpty());
    s = shown(main, w);
    EXPECT_EQ(s.leq, QStringLiteral("97.0"));
    EXPECT_EQ(s.panel, panel);
    EXPECT_EQ(s.copied, copied);
    EXPECT_EQ(s.printed, printed);
    EXPECT_EQ(s.l10Points, 120);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// A hand-held meter's LAvg (its own average over the whole log, above its
// threshold) follows the same rule.
TEST_F(LeftOutJourney, AHandHeldMetersAverageShowsOnlyWhileNoRangeIsLeftOut)
{
    auto log = twoHours(QStringLiteral("Shift"));
    auto meter = surveyDataSet(QStringLiteral("Shift"), QStringLiteral("Tavera SE"), {log});
    // The firmware whose layout keeps LAvg in the file.
    meter->FirmwareVersion = log->FirmwareVersion = 1.5f;
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/shift.xml")), {meter});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    ASSERT_NE(w.mObjLog(), nullptr);
    clickTab(w, eTabCumulativeData);
    EXPECT_EQ(w.lblLAvg(0)->text(), QStringLiteral("95.0"));
    EXPECT_EQ(copiedCell(main, QStringLiteral("LAvg:")), QStringLiteral("LAvg: 95.0"));

    leaveOutWithWizard(main, 1, 60);
    clickTab(w, eTabCumulativeData);
    EXPECT_EQ(w.lblLeq(0)->text(), QStringLiteral("70.0"));
    EXPECT_EQ(w.lblLAvg(0)->text(), QString());
    EXPECT_EQ(copiedCell(main, QStringLiteral("LAvg:")), QStringLiteral("LAvg:"));

    main.mnuFile(6)->trigger();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(QLatin1String("<lavg>95</lavg>")));

    clearRangesWithWizard(main);
    clickTab(w, eTabCumulativeData);
    EXPECT_EQ(w.lblLAvg(0)->text(), QStringLiteral("95.0"));
}

// A zoom leaves out what the user left out of the log: the ranges that fall
// inside it, under its own numbering. Its figures are the log's over the same
// range with the same choices (the log with the rest of it left out as well),
// its table marks the same intervals, and its printed report says the same.
// Forty one-minute intervals of a Tavera meter (which shows its TWA) from
// 08:00; the zoom is of intervals 11 to 30 (08:10 to 08:29).
TEST_F(LeftOutJourney, AZoomLeavesOutWhatTheLogLeavesOut)
{
    using Ranges = std::vector<std::pair<int, int>>;
    struct Case {
        const char *what;
        bool kept;         // the ranges are the only intervals kept
        Ranges ranges;
        Ranges sameRange;  // the log's ranges that leave out the same and the rest of it
        bool sameKept;
    } cases[] = {
        {"a range left out inside the zoom", false, {{15, 20}}, {{1, 10}, {15, 20}, {31, 40}}, false},
        {"one across its start", false, {{5, 14}}, {{1, 14}, {31, 40}}, false},
        {"one across its end", false, {{25, 35}}, {{1, 10}, {25, 40}}, false},
        {"one covering it", false, {{5, 35}}, {{1, 40}}, false},
        {"none inside it", false, {{1, 5}, {36, 40}}, {{1, 10}, {31, 40}}, false},
        {"the only range kept, inside it", true, {{15, 24}}, {{15, 24}}, true},
        {"ranges kept across both ends", true, {{5, 14}, {25, 35}}, {{11, 14}, {25, 30}}, true},
        {"the only range kept, outside it", true, {{1, 5}}, {{1, 40}}, false},
    };
    const auto log = surveyLog(clsLog::modeBroadband(), QStringLiteral("Pump room"), 40, 84);
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/pump room.xml")),
                                       {surveyDataSet(QStringLiteral("Plant room"), QStringLiteral("Tavera SE"), {log})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    ASSERT_NE(w.mObjLog(), nullptr);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto minute = [](int interval) { return QStringLiteral("08:%1:00").arg(interval - 1, 2, 10, QLatin1Char('0')); };
        chooseRangesWithWizard(main, c.kept, c.ranges);
        QStringList marked;
        for (int i = 11; i <= 30; ++i)
            if (w.mObjLog()->LogIntervals.IsExcluded(i))
                marked << minute(i);
        const bool everyIntervalLeftOut = marked.size() == 20;

        clickTab(w, eTabFullLog);
        zoom(main, w, 10, 29);
        EXPECT_EQ(prompts(), QStringList{QStringLiteral("Recalculate cumulative data?")});
        script.messages.clear();
        const std::shared_ptr<clsLog> zoomed = w.mObjDisplayLog();
        ASSERT_TRUE(zoomed->IsZoomed);
        ASSERT_EQ(zoomed->LogIntervals.Count(), 20);
        ASSERT_TRUE(waitUntil([&zoomed] { return !zoomed->IsRecalculating(); }));
        const QStringList zoomFigures = figures(w);
        EXPECT_EQ(markedRows(w), marked);
        const Printed zoomPrinted = printed(main);
        EXPECT_EQ(zoomPrinted.starred, marked);
        if (everyIntervalLeftOut) {
            EXPECT_EQ(zoomFigures, (QStringList{"LAeq ", "LAmax ", "LAmin ", "Peak ", "LE ", "LEP,d(ET) ", "LEP,d(MT) ",
                                                "Dose %(ET) ", "Dose %(MT) ", "Dose/h ", "Pa2h ", "TWA "}))
                << "no figure of no time";
        }

        // The whole log again, with the rest of it left out as well.
        zoom(main, w);
        script.answers.clear();
        script.messages.clear();
        chooseRangesWithWizard(main, c.sameKept, c.sameRange);
        EXPECT_EQ(zoomFigures, figures(w));
        EXPECT_EQ(zoomPrinted.figures, printed(main).figures);
    }
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}
