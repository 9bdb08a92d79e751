// One log open in two Explorer windows, the second showing all of it or a zoomed
// range: what one window applies to the log stays when the other applies
// something else, and what the user chose in a window and has not applied yet
// stays there when the other window changes the log.

#include "JourneyTesting.h"

#include "basAcoustics.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace journey;

namespace {

class TwoWindowsJourney : public JourneyTest {
protected:
    // A calibration date typed into the box and left with Tab.
    static void typeDate(frmExplorer &w, const QString &text)
    {
        w.txtUserCal->setFocus(Qt::TabFocusReason);
        w.txtUserCal->selectAll();
        QTest::keyClicks(w.txtUserCal, text);
        QTest::keyClick(w.txtUserCal, Qt::Key_Tab);
    }

    // Apply, and Yes to the question (the opened log's recalculation too);
    // waits for every window's log on show, zoomed copies too.
    void apply(mdiMain &main, frmExplorer &w)
    {
        script.answers = {AnswerYes};
        QTest::mouseClick(w.cmdApplyChanges, Qt::LeftButton);
        ASSERT_TRUE(waitLoaded(main));
        ASSERT_TRUE(waitUntil([&main] {
            for (frmExplorer *window : main.ExplorerWindows())
                if (window->mObjDisplayLog() && window->mObjDisplayLog()->IsRecalculating())
                    return false;
            return true;
        }));
    }

    // Makes a window the active one, as a click on its title does.
    static void activate(mdiMain &main, frmExplorer &w)
    {
        for (QMdiSubWindow *child : main.mdiArea()->subWindowList())
            if (child->widget() == &w)
                main.mdiArea()->setActiveSubWindow(child);
        ASSERT_EQ(main.ActiveExplorer(), &w);
    }

    // The file's first log opened in the active window and in a new second one,
    // which is the active one then.
    std::pair<frmExplorer *, frmExplorer *> openInTwoWindows(mdiMain &main, const clsFile &file)
    {
        frmExplorer &first = explorer(main);
        openLog(first, logKey(file));
        main.mnuWindow(0)->trigger();
        frmExplorer &second = explorer(main);
        EXPECT_NE(&first, &second);
        openLog(second, logKey(file));
        return {&first, &second};
    }

    // The window's Cumulative (Data) tab, its window active.
    static void showData(mdiMain &main, frmExplorer &w)
    {
        activate(main, w);
        clickTab(w, eTabCumulativeData);
    }
};

} // namespace

TEST_F(TwoWindowsJourney, WhatEachWindowAppliesStaysInTheLog)
{
    for (const bool zoomed : {false, true}) {
        SCOPED_TRACE(zoomed ? "the second window zoomed" : "the second window showing the whole log");
        auto press = surveyLog(clsLog::modeBroadband(), QStringLiteral("Press line"), 30, 88);
        press->Criterion = 90;
        const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/press-%1.xml").arg(zoomed)),
                                           {surveyDataSet(QStringLiteral("Line"), QStringLiteral("TK221"), {press})});
        mdiMain &main = zoomed ? *LoadedMainWindow() : start({path});
        if (zoomed) {
            script.fileNames = {path};
            main.mnuFile(1)->trigger();
        }
        ASSERT_TRUE(waitLoaded(main));
        const auto file = gColFiles.item(gColFiles.count());
        const std::shared_ptr<clsLog> log = file->InstrumentDatas.item(1)->Locations.item(1);
        const auto [firstWindow, secondWindow] = openInTwoWindows(main, *file);
        frmExplorer &first = *firstWindow;
        frmExplorer &second = *secondWindow;
        if (zoomed) {
            zoom(main, second, 1, 4);
            ASSERT_NE(second.mObjDisplayLog(), log) << "the second window shows a zoomed copy";
        }

        // In the first, criterion 85; the second shows it.
        showData(main, first);
        chooseWithKeys(first.cboCriterion, QStringLiteral("85"));
        apply(main, first);
        ASSERT_EQ(log->Criterion, 85);
        showData(main, second);
        EXPECT_EQ(second.lblCriterion(1)->text(), QStringLiteral("85"));
        EXPECT_EQ(second.cboCriterion->currentText(), QStringLiteral("85"));
        EXPECT_EQ(second.mObjDisplayLog()->Criterion, 85);

        // In the second, only the exchange rate: the criterion stays 85.
        chooseWithKeys(second.cboExchRate, QStringLiteral("5"));
        apply(main, second);
        EXPECT_EQ(log->Criterion, 85);
        EXPECT_EQ(log->Exchange, 5);

        // A calibration date given in the first stays when the second applies a
        // criterion, and is saved.
        showData(main, first);
        typeDate(first, QStringLiteral("3/4/2024"));
        apply(main, first);
        ASSERT_EQ(log->CalibDate.FileText(), QStringLiteral("03/04/2024"));
        showData(main, second);
        EXPECT_EQ(second.txtUserCal->text(), QStringLiteral("03/04/2024"));
        chooseWithKeys(second.cboCriterion, QStringLiteral("80"));
        apply(main, second);
        EXPECT_EQ(log->Criterion, 80);
        EXPECT_EQ(log->Exchange, 5);
        EXPECT_EQ(log->CalibDate.FileText(), QStringLiteral("03/04/2024"));

        // A date typed and an exchange rate chosen in the first, not applied,
        // stay there while the second applies a criterion; applied then, the log
        // has all three.
        showData(main, first);
        typeDate(first, QStringLiteral("9/4/2024"));
        chooseWithKeys(first.cboExchRate, QStringLiteral("3"));
        ASSERT_TRUE(first.cmdApplyChanges->isEnabled());
        showData(main, second);
        chooseWithKeys(second.cboCriterion, QStringLiteral("90"));
        apply(main, second);
        ASSERT_EQ(log->Criterion, 90);
        EXPECT_EQ(first.txtUserCal->text(), QStringLiteral("09/04/2024")) << "the date typed";
        EXPECT_EQ(first.cboExchRate->currentText(), QStringLiteral("3")) << "the exchange rate chosen";
        EXPECT_EQ(first.cboCriterion->currentText(), QStringLiteral("90")) << "the criterion applied in the other";
        EXPECT_TRUE(first.cmdApplyChanges->isEnabled());
        showData(main, first);
        apply(main, first);
        EXPECT_EQ(log->Criterion, 90);
        EXPECT_EQ(log->Exchange, 3);
        EXPECT_EQ(log->CalibDate.FileText(), QStringLiteral("09/04/2024"));

        // Saved and read back: the log as both windows left it.
        activate(main, first);
        clickNode(first, FileNodeKey(file->FileId));
        main.mnuFile(6)->trigger();
        ASSERT_FALSE(file->IsChanged());
        const QByteArray saved = readBytes(path);
        EXPECT_TRUE(saved.contains("<cri>90</cri>")) << "criterion";
        EXPECT_TRUE(saved.contains("<ex>3</ex>")) << "exchange rate";
        EXPECT_TRUE(saved.contains("<cdt>09&#47;04&#47;2024</cdt>")) << "calibration date";

        // The windows go, for the next case to start afresh.
        for (frmExplorer *w : main.ExplorerWindows())
            if (w != &first)
                w->parentWidget()->close();
        script.messages.clear();
    }
}

// A zoom in the second window given an exchange rate of its own keeps it while
// the first gives the log what the zoom was not given (a calibration date) and
// takes what the log is given (a criterion) beside it, worked out afresh: every
// interval's dose is that of the zoom's criterion and exchange rate.
TEST_F(TwoWindowsJourney, AZoomTakesWhatTheLogIsGivenAndKeepsWhatWasGivenToItAlone)
{
    auto press = surveyLog(clsLog::modeBroadband(), QStringLiteral("Press line"), 30, 88);
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/press.xml")),
                                       {surveyDataSet(QStringLiteral("Line"), QStringLiteral("TK221"), {press})});
    mdiMain &main = start({path});
    ASSERT_TRUE(waitLoaded(main));
    const auto file = gColFiles.item(1);
    const std::shared_ptr<clsLog> log = file->InstrumentDatas.item(1)->Locations.item(1);
    const auto [firstWindow, secondWindow] = openInTwoWindows(main, *file);
    frmExplorer &first = *firstWindow;
    frmExplorer &second = *secondWindow;
    zoom(main, second, 1, 4);
    const std::shared_ptr<clsLog> zoomed = second.mObjDisplayLog();
    ASSERT_NE(zoomed, log);

    // The zoomed range alone at exchange rate 5.
    showData(main, second);
    chooseWithKeys(second.cboExchRate, QStringLiteral("5"));
    script.answers = {AnswerNo};
    QTest::mouseClick(second.cmdApplyChanges, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&zoomed] { return !zoomed->IsRecalculating(); }));
    ASSERT_EQ(zoomed->Exchange, 5);
    ASSERT_EQ(log->Exchange, 3);

    // The zoom's rule and its intervals' doses, worked out under it.
    const auto expectZoomOf = [&](const char *step, qint16 criterion, qint16 exchange, const QString &date) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(waitUntil([&] { return !zoomed->IsRecalculating() && !log->IsRecalculating(); }));
        ASSERT_EQ(second.mObjDisplayLog(), zoomed);
        EXPECT_EQ(zoomed->Criterion, criterion);
        EXPECT_EQ(zoomed->Exchange, exchange);
        EXPECT_EQ(zoomed->CalibDate.FileText(), date);
        for (int i = 1; i <= zoomed->LogIntervals.Count(); ++i) {
            const LogInterval &r = zoomed->LogIntervals.Record(i);
            const double dose = IntervalDoseFromLeq(r.mObjLeqA[0], criterion, exchange, 1.0 / 60.0);
            EXPECT_NEAR(r.DoseA, dose, 1e-3 * dose) << "interval " << i;
        }
        showData(main, second);
        EXPECT_EQ(second.lblCriterion(1)->text(), QString::number(criterion));
        EXPECT_EQ(second.lblExchRate(1)->text(), QString::number(exchange));
    };
    expectZoomOf("the zoom's own exchange rate", 85, 5, QString());

    // The first window gives the log a date: the zoom takes it, and keeps its rule.
    showData(main, first);
    typeDate(first, QStringLiteral("3/4/2024"));
    apply(main, first);
    ASSERT_EQ(log->CalibDate.FileText(), QStringLiteral("03/04/2024"));
    expectZoomOf("a date given to the log", 85, 5, QStringLiteral("03/04/2024"));

    // And a criterion: the zoom takes it beside its own exchange rate.
    showData(main, first);
    chooseWithKeys(first.cboCriterion, QStringLiteral("90"));
    apply(main, first);
    ASSERT_EQ(log->Criterion, 90);
    ASSERT_EQ(log->Exchange, 3);
    expectZoomOf("a criterion given to the log", 90, 5, QStringLiteral("03/04/2024"));

    // Force Recalc in the first window gives the zoom nothing.
    activate(main, first);
    main.EnableMenusAndButtons(MenuCode::TabPopup);
    main.mnuTabC(17)->trigger();
    ASSERT_TRUE(waitLoaded(main));
    expectZoomOf("the log worked out afresh", 90, 5, QStringLiteral("03/04/2024"));
}
