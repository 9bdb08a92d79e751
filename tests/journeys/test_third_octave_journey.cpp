// A third-octave survey: every tab of a log, a zoom into part of the day and
// back, a range left out with the interval wizard, the cumulative values and
// the intervals table following it, and the range kept through save and reopen.

#include "JourneyTesting.h"

#include "ChartControl.h"
#include "frmHPD.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using namespace journey;

namespace {

constexpr int kIntervals = 120;

class ThirdOctaveJourney : public JourneyTest {
protected:
    // The intervals table's rows that are marked as left out (from 1).
    static QList<int> markedRows(const QTableView *table, int headerRows)
    {
        QList<int> rows;
        const QAbstractItemModel *m = table->model();
        for (int r = headerRows; r < m->rowCount(); ++r)
            if (m->index(r, 1).data(Qt::BackgroundRole).isValid())
                rows.append(r - headerRows + 1);
        return rows;
    }
};

} // namespace

TEST_F(ThirdOctaveJourney, ZoomThenARangeLeftOutThatSavingAndReopeningKeeps)
{
    const QString path = writeDataFile(
        home.filePath(QStringLiteral("Documents/workshop spectrum.xml")),
        {surveyDataSet(QStringLiteral("Workshop"), QStringLiteral("TK216L"),
                       {surveyLog(clsLog::modeThirdOctave(), QStringLiteral("Lathe bay"), kIntervals)})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    auto file = gColFiles.item(1);
    openLog(w, logKey(*file));
    const std::shared_ptr<clsLog> log = w.mObjLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(visibleTabs(w), QStringList({"Full Log", "Intervals (Table)", "Intervals (Graph)", "Cumultv (Graph)",
                                           "Noise Rating", "Compare HPD", "Cumultv (Data)", "Exp Calc"}));

    // Every tab once; the comparison tab asks for a protector the first time.
    for (int t = 0; t < kExplorerTabCount; ++t) {
        SCOPED_TRACE(t);
        if (t == eTabCompareHPD)
            dlgtest::whenShown<frmHPD>([](frmHPD &d) { dlgtest::click(dlgtest::control<QPushButton>(d, "cmdCancel")); });
        clickTab(w, t);
        EXPECT_EQ(w.tabLog->Tab(), t);
        EXPECT_TRUE(w.IsTabDrawn(t));
    }
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();

    // Zoom into 09:00 to 09:29 on the Full Log, then back to the whole log.
    clickTab(w, eTabFullLog);
    zoom(main, w, 60, 89);
    EXPECT_EQ(w.lstZoom(0)->count(), kIntervals);
    EXPECT_NE(w.mObjDisplayLog(), log);
    EXPECT_EQ(w.lstInterval->count(), 30);
    EXPECT_EQ(w.lstInterval->text(0), QStringLiteral("09:00:00 (04/03)"));
    EXPECT_EQ(w.lstInterval->text(29), QStringLiteral("09:29:00 (04/03)"));
    EXPECT_EQ(w.chaTab(eTabFullLog)->RowCount(), 30);

    zoom(main, w);
    EXPECT_EQ(w.mObjDisplayLog(), log);
    EXPECT_EQ(w.lstInterval->count(), kIntervals);
    EXPECT_EQ(w.chaTab(eTabFullLog)->RowCount(), kIntervals);

    // Leave out 08:40 to 08:59 with the wizard.
    leaveOutWithWizard(main, 41, 60);
    EXPECT_EQ(log->LogIntervals.CutIntervals, QStringList{QStringLiteral("41~60")});
    EXPECT_FALSE(log->LogIntervals.IntervalsToBeIncluded);

    // The cumulative values and the intervals table follow.
    const QString leq = leqWithout(*log, 41, 60);
    clickTab(w, eTabCumulativeData);
    EXPECT_TRUE(w.lblLeq(0)->text().contains(leq)) << w.lblLeq(0)->text().toStdString() << " vs " << leq.toStdString();
    // The dose over the measured time leaves the range out too.
    const QString doseMT = w.lblDoseMTA(0)->text();
    clickTab(w, eTabIntervalsTable);
    QList<int> left;
    for (int i = 41; i <= 60; ++i)
        left.append(i);
    const int headerRows = w.grdTable->model()->rowCount() - kIntervals;
    EXPECT_EQ(markedRows(w.grdTable, headerRows), left);
    const QStringList table = tableRows(w.grdTable->model());

    // Save, close, open again: the range is still left out.
    main.mnuFile(6)->trigger();
    EXPECT_TRUE(script.fileDialogs.isEmpty()) << "a named file saves under its name";
    file = closeAndOpenAgain(main, w, file);
    ASSERT_NE(file, nullptr);
    openLog(w, logKey(*file));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Recalculate cumulative data?")}) << "asked by the zoom only";
    script.messages.clear();
    EXPECT_EQ(w.mObjLog()->LogIntervals.CutIntervals, QStringList{QStringLiteral("41~60")});
    clickTab(w, eTabIntervalsTable);
    EXPECT_EQ(markedRows(w.grdTable, headerRows), left);
    EXPECT_EQ(tableRows(w.grdTable->model()), table);
    clickTab(w, eTabCumulativeData);
    EXPECT_TRUE(w.lblLeq(0)->text().contains(leq)) << w.lblLeq(0)->text().toStdString();
    EXPECT_EQ(w.lblDoseMTA(0)->text(), doseMT);
    clickTab(w, eTabFullLog);
    EXPECT_EQ(w.chaTab(eTabFullLog)->RowCount(), kIntervals);
    const QString note = w.chaTab(eTabFullLog)->FootnoteText();
    EXPECT_TRUE(note.contains(QRegularExpression(QStringLiteral("Dose %\\(MT\\): +") + QRegularExpression::escape(doseMT)
                                                 + QStringLiteral(" %"))))
        << "the note and the panel agree: " << note.toStdString() << " vs " << doseMT.toStdString();
    // The compact panel below the tabs shows the same dose and LE as the note.
    EXPECT_EQ(w.lblDoseMTA(1)->text(), doseMT);
    const QString le = w.lblLE(2)->text();
    ASSERT_FALSE(le.isEmpty());
    EXPECT_TRUE(note.contains(QRegularExpression(QStringLiteral("LE: +") + QRegularExpression::escape(le)
                                                 + QStringLiteral(" dB"))))
        << note.toStdString() << " vs " << le.toStdString();
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// A user quicker than the loading: the log clicked at once says its intervals
// are on their way, and once they are in it is open as if clicked then, with
// every tab, its interval list and its Full Log chart.
TEST_F(ThirdOctaveJourney, ALogClickedWhileItsIntervalsLoadOpensWhenTheyAreIn)
{
    const QString other = writeDataFile(
        home.filePath(QStringLiteral("Documents/office.xml")),
        {surveyDataSet(QStringLiteral("Office"), QStringLiteral("TK216L"),
                       {surveyLog(clsLog::modeBroadband(), QStringLiteral("Reception"), 20, 55)})});
    const QString path = writeDataFile(
        home.filePath(QStringLiteral("Documents/workshop spectrum.xml")),
        {surveyDataSet(QStringLiteral("Workshop"), QStringLiteral("TK216L"),
                       {surveyLog(clsLog::modeThirdOctave(), QStringLiteral("Lathe bay"), kIntervals)})});
    mdiMain &main = start({other});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    EXPECT_EQ(w.lstInterval->count(), 20);

    script.fileNames = {path};
    main.mnuFile(1)->trigger();
    ASSERT_EQ(gColFiles.count(), 2);
    const QString key = logKey(*gColFiles.item(2));
    clickNode(w, key);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Log intervals are still loading and are not yet available")});
    ASSERT_TRUE(waitLoaded(main));
    EXPECT_EQ(OpenedLogKey(&w), key);
    EXPECT_EQ(visibleTabs(w), QStringList({"Full Log", "Intervals (Table)", "Intervals (Graph)", "Cumultv (Graph)",
                                           "Noise Rating", "Compare HPD", "Cumultv (Data)", "Exp Calc"}));
    EXPECT_EQ(w.lstInterval->count(), kIntervals);
    clickTab(w, eTabCumulativeData);
    clickTab(w, eTabFullLog);
    EXPECT_EQ(w.tabLog->Tab(), eTabFullLog);
    EXPECT_EQ(w.chaTab(eTabFullLog)->RowCount(), kIntervals);
    EXPECT_NE(&w.mObjOptions->objLogOptions(), &w.mObjLog()->objLogOptions) << "the window's options stay its own";
    EXPECT_EQ(prompts().size(), 1);
}
