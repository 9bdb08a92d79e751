// One log open in two Explorer windows, the second showing all of it or a zoomed
// range: what one window applies to the log stays when the other applies
// something else, and what the user chose in a window and has not applied yet
// stays there when the other window changes the log.

#include "JourneyTesting.h"

#include <QComboBox>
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
        frmExplorer &first = explorer(main);
        openLog(first, logKey(*file));
        main.mnuWindow(0)->trigger();
        frmExplorer &second = explorer(main);
        ASSERT_NE(&first, &second);
        openLog(second, logKey(*file));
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
