// A choice given and given back, as a user gives it, leaves the log as it was:
// a criterion or exchange rate applied in the summary and applied back, a range
// left out with the interval wizard and cleared, the bands shown in another
// frequency weighting and back. What was measured is never written over
// meanwhile: an old dose meter's own rule and levels, a Brevan meter's own dose
// values, a log's overall values.

#include "JourneyTesting.h"
#include "ShownValues.h"

#include "basAcoustics.h"

#include <QComboBox>
#include <QLabel>
#include <QSaveFile>

#include <cmath>

using namespace journey;

namespace {

// An old dose meter's sound file: a TK156 data set holding "Dose log",
// criterion 85 and no exchange rate recorded (the meter counted its doses by
// the energy rule), four 10-minute intervals from 08:00 on 4 March 2024 whose
// doses are those of 100, 95, 90 and 95 dB: 100 × (1/6) / 8 × 10^((L - 85)/10)
// = 65.88, 20.83, 6.588 and 20.83 %.
QString writeDoseMeterFile(const QString &path)
{
    QStringList lines = {QStringLiteral("1"), QStringLiteral("Dosimeter,TK156,54321,4,a,b,c,d,e,1"),
                         QStringLiteral("Dose log"), QStringLiteral("1"),
                         QStringLiteral("x,08,00,00,04,03,2024,a,b,c,85,113.5,113.5,94.6,94.6,"
                                        "170.3,101.1,94.6,1.25,0,10"),
                         QStringLiteral("Left ear,4,0,Y,N")};
    for (const double level : {100.0, 95.0, 90.0, 95.0})
        lines << QString::number(100.0 / 6.0 / 8.0 * std::pow(10.0, (level - 85.0) / 10.0), 'f', 4)
                     + QStringLiteral(",0");
    QSaveFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    EXPECT_TRUE(file.commit());
    return path;
}

// A Brevan meter's log (TK216L) as its file holds it: an hour of one-minute
// intervals, each with the meter's own dose and Pa²h (5 % above what their
// levels give, as the meter counts them), and the meter's own Dose %(ET),
// dose per hour and Pa²h of the whole log, none of them the formulas' figures.
std::shared_ptr<clsInsData> brevanDataSet()
{
    auto log = surveyLog(clsLog::modeBroadband(), QStringLiteral("Line 2"), 60, 88.0);
    for (qint32 n = 1; n <= 60; ++n) {
        LogInterval &r = log->LogIntervals.Record(n);
        const float hours = 1.0f / 60.0f;
        r.DoseA = r.DoseAv = 1.05 * double(DoseFromLeq(float(r.mObjLeqA[0]), 85, 3, hours));
        r.Pa2hA = r.Pa2hAv = 1.05 * double(Pa2hFromLeq(float(r.mObjLeqA[0]), hours));
    }
    log->DoseETCumA().setValue(123.4f);
    log->DoseHourA().setValue(15.43f);
    log->Pa2hCumA().setValue(1.234f);
    return surveyDataSet(QStringLiteral("Line"), QStringLiteral("TK216L"), {log});
}

class GivenBackJourney : public JourneyTest {
protected:
    // The Brevan meter's own Dose %(ET), dose per hour and Pa²h as the
    // Cumulative (Data) tab shows them.
    static QStringList meterValues(frmExplorer &w)
    {
        clickTab(w, eTabCumulativeData);
        return QStringList{w.lblDoseETA(0)->text(), w.lblDoseHour(0)->text(), w.lblPA2hr(0)->text()};
    }
    // The doses of the window's log's intervals, in use.
    static QStringList intervalDoses(frmExplorer &w)
    {
        QStringList doses;
        const clsLog &log = *w.mObjLog();
        for (qint32 n = 1; n <= log.LogIntervals.Count(); ++n)
            doses << QString::number(log.LogIntervals.Record(n).DoseA, 'f', 3);
        return doses;
    }
    // What the intervals table shows of each interval's level: an old dose
    // meter's table shows its LEP,d over the interval (its second column),
    // which follows the level alone.
    static QStringList intervalLevels(frmExplorer &w)
    {
        clickTab(w, eTabIntervalsTable);
        QStringList levels;
        for (const QString &row : tableRows(w.grdTable->model()))
            if (const QStringList cells = row.split(QLatin1Char('|')); cells.size() > 2 && !cells[0].isEmpty())
                levels << cells[1];
        return levels;
    }
};

} // namespace

// The meter recorded no exchange rate: its rule is criterion 85 and the energy
// rule, kept as the file is read. Another criterion, or another criterion with
// an exchange rate of 3 dB, changes the doses the intervals' levels give, never
// the levels the meter's doses give; back to its own rule the log shows all it
// showed, and a save names the meter's own rule beside the user's.
TEST_F(GivenBackJourney, AnOldDoseMeterWithoutAnExchangeRateKeepsItsOwnRule)
{
    const QString path = writeDoseMeterFile(home.filePath(QStringLiteral("Documents/badge.hw4")));
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    ASSERT_NE(w.mObjLog(), nullptr);
    ASSERT_TRUE(w.mObjLog()->IsOldDoseMeter());
    ASSERT_EQ(w.mObjLog()->Exchange, 0);
    const QStringList before = everythingShown(w);
    const QStringList levels = intervalLevels(w);
    // 100, 95, 90 and 95 dB over 10 minutes: 16.8 dB less over a day.
    ASSERT_EQ(levels, (QStringList{"83.2", "78.2", "73.2", "78.2"}));
    clickTab(w, eTabCumulativeData);
    const QString leq = w.lblLeq(0)->text();

    applyRule(main, w, QStringLiteral("90"), QStringLiteral("0"));
    EXPECT_EQ(intervalLevels(w), levels) << "the meter's doses give the levels they gave";
    clickTab(w, eTabCumulativeData);
    EXPECT_EQ(w.lblLeq(0)->text(), leq);
    applyRule(main, w, QStringLiteral("85"), QStringLiteral("0"));
    EXPECT_EQ(everythingShown(w), before);

    applyRule(main, w, QStringLiteral("90"), QStringLiteral("3"));
    EXPECT_EQ(intervalLevels(w), levels);
    applyRule(main, w, QStringLiteral("85"), QStringLiteral("3"));
    EXPECT_EQ(intervalLevels(w), levels);
    clickTab(w, eTabCumulativeData);
    EXPECT_EQ(w.lblLeq(0)->text(), leq);
    // Saved as a data file: the meter's rule beside the log's.
    const QString saved = home.filePath(QStringLiteral("Documents/badge.xml"));
    script.fileNames = {saved};
    clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
    main.mnuFile(7)->trigger();
    const QByteArray text = readBytes(saved);
    EXPECT_TRUE(text.contains("<log name=\"Dose log\" meter-cri=\"85\" meter-ex=\"0\">")) << text.left(300).data();
}

// A range left out and cleared with the interval wizard: while it is left out
// the log shows values worked out for the time kept; cleared, the meter's own
// Dose %(ET), dose per hour, Pa²h and the intervals' doses show again, and a
// save writes the meter's values, not the cut log's. Another range left out and
// cleared changes nothing more.
TEST_F(GivenBackJourney, ABrevanMetersOwnValuesComeBackWhenTheRangeIsCleared)
{
    const std::shared_ptr<clsInsData> line = brevanDataSet();
    QStringList meterDoses;
    const clsLog &measured = *line->Locations.item(1);
    for (qint32 n = 1; n <= measured.LogIntervals.Count(); ++n)
        meterDoses << QString::number(measured.LogIntervals.Record(n).DoseAv, 'f', 3);
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/line.xml")), {line});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    ASSERT_TRUE(w.mObjLog()->IsBrevanMeter());
    ASSERT_EQ(meterValues(w), (QStringList{"123.4", "15.4", "1.2"}));

    leaveOutWithWizard(main, 20, 30);
    EXPECT_NE(meterValues(w), (QStringList{"123.4", "15.4", "1.2"})) << "the time kept's values";
    clearRangesWithWizard(main);
    EXPECT_EQ(meterValues(w), (QStringList{"123.4", "15.4", "1.2"}));
    EXPECT_EQ(intervalDoses(w), meterDoses);
    const QStringList cleared = everythingShown(w);

    main.mnuFile(6)->trigger();
    const QByteArray text = readBytes(path);
    EXPECT_TRUE(text.contains("<edose>123.4</edose>")) << text.left(600).data();
    EXPECT_TRUE(text.contains("<dh>15.43</dh>"));
    EXPECT_TRUE(text.contains("<pa2h>1.234</pa2h>"));

    leaveOutWithWizard(main, 40, 50);
    clearRangesWithWizard(main);
    EXPECT_EQ(everythingShown(w), cleared);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// A Brevan meter's log saved while it shows other values than its meter's own
// (a range left out, another criterion or exchange rate, another exposure
// time), opened again and given its own choices back, shows the meter's own
// values again, every interval's dose too: the file keeps them beside those it
// showed. Saved once more, it holds the meter's own values and nothing aside.
TEST_F(GivenBackJourney, ABrevanMetersOwnValuesOutliveASaveWhileTheLogShowsOthers)
{
    struct Case {
        const char *what;
        std::function<void(mdiMain &, frmExplorer &)> give, giveBack;
    };
    const auto exposureTime = [](mdiMain &main, const QString &hours) {
        answerExposureTime(hours);
        main.mnuView(7)->trigger();
        EXPECT_TRUE(waitLoaded(main));
    };
    const Case cases[] = {
        {"a range left out", [](mdiMain &main, frmExplorer &) { leaveOutWithWizard(main, 20, 30); },
         [](mdiMain &main, frmExplorer &) { clearRangesWithWizard(main); }},
        {"another criterion", [this](mdiMain &main, frmExplorer &w) { applyRule(main, w, "90"); },
         [this](mdiMain &main, frmExplorer &w) { applyRule(main, w, "85"); }},
        {"exchange rate 4", [this](mdiMain &main, frmExplorer &w) { applyRule(main, w, "85", "4"); },
         [this](mdiMain &main, frmExplorer &w) { applyRule(main, w, "85", "3"); }},
        {"exchange rate 5", [this](mdiMain &main, frmExplorer &w) { applyRule(main, w, "85", "5"); },
         [this](mdiMain &main, frmExplorer &w) { applyRule(main, w, "85", "3"); }},
        {"another exposure time",
         [&](mdiMain &main, frmExplorer &) { exposureTime(main, QStringLiteral("10:00:00")); },
         [&](mdiMain &main, frmExplorer &) { exposureTime(main, QStringLiteral("08:00:00")); }},
    };
    const std::shared_ptr<clsInsData> line = brevanDataSet();
    QStringList meterDoses;
    for (qint32 n = 1; n <= line->Locations.item(1)->LogIntervals.Count(); ++n)
        meterDoses << QString::number(line->Locations.item(1)->LogIntervals.Record(n).DoseAv, 'f', 3);
    const QString first = writeDataFile(home.filePath(QStringLiteral("Documents/line.xml")), {line});
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    for (const Case &c : cases) {
        for (const bool recalculatedOnOpen : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (recalculatedOnOpen ? ", recalculated on open" : ", not recalculated"));
            Options().RecalcOnOpen = recalculatedOnOpen;
            const QString path = home.filePath(QStringLiteral("Documents/meter.xml"));
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(first, path));
            script.fileNames = {path};
            main.mnuFile(1)->trigger();
            ASSERT_TRUE(waitLoaded(main));
            openLog(w, logKey(*gColFiles.item(1)));
            ASSERT_TRUE(w.mObjLog()->IsBrevanMeter());
            ASSERT_EQ(w.mObjLog()->objLogOptions.ExposureTime, 8.0f);
            ASSERT_EQ(meterValues(w), (QStringList{"123.4", "15.4", "1.2"}));
            const QStringList before = everythingShown(w);

            c.give(main, w);
            EXPECT_NE(meterValues(w), (QStringList{"123.4", "15.4", "1.2"})) << "the values shown are the meter's";
            main.mnuFile(6)->trigger();
            EXPECT_TRUE(readBytes(path).contains("meter-et=\"8\"")) << readBytes(path).left(400).data();
            const std::shared_ptr<clsFile> reopened = closeAndOpenAgain(main, w, gColFiles.item(1));
            ASSERT_NE(reopened, nullptr);
            openLog(w, logKey(*reopened));
            c.giveBack(main, w);
            EXPECT_EQ(meterValues(w), (QStringList{"123.4", "15.4", "1.2"}));
            EXPECT_EQ(intervalDoses(w), meterDoses);
            EXPECT_EQ(everythingShown(w), before);

            main.mnuFile(6)->trigger();
            const QByteArray text = readBytes(path);
            EXPECT_FALSE(text.contains("meter")) << "saved as the meter's own log, nothing aside";
            for (const char *value : {"<edose>123.4</edose>", "<dh>15.43</dh>", "<pa2h>1.234</pa2h>"})
                EXPECT_TRUE(text.contains(value)) << value;
            clickNode(w, FileNodeKey(reopened->FileId));
            main.mnuFile(3)->trigger();
            ASSERT_TRUE(gColFiles.isEmpty());
            EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
            script.messages.clear();
        }
    }
}
