// A log is what was read plus what the user chose: what it shows is worked out
// from the two, whatever order things happened in, and its file is changed only
// by what the user does. Each journey drives the windows as a user does: File >
// Open, Save and Close, the tree's Copy and Paste, the Cumulative (Data) tab's
// Apply, the interval wizard, the exposure-time dialog, the weighting shown.

#include "JourneyTesting.h"

#include "FakeIntervalWorker.h"
#include "WorkerThread.h"
#include "basAcoustics.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace journey;

namespace {

// The first text a row of summary labels shows (the one on show).
QString shown(const ControlArray<QLabel> &labels)
{
    QString text;
    labels.forEach([&text](QLabel *label) {
        if (text.isEmpty() && label->isVisible())
            text = label->text();
    });
    return text;
}

// A hand-held meter's log whose file holds figures its intervals do not give
// (an earlier version's, or the meter's own): six minutes around 60 dB, saved
// with LAeq 70.0, Lmax 90.0 and counted as worked out from its intervals.
std::shared_ptr<clsLog> handheld()
{
    auto log = surveyLog(clsLog::modeBroadband(), QStringLiteral("Handheld"), 6, 60.0);
    log->LeqCumA(0).setValue(70.0f);
    log->LmaxCumA(0).setValue(90.0f);
    log->FullyCalculated = true;
    return log;
}

class ReadingJourney : public JourneyTest {
protected:
    void TearDown() override
    {
        InstallIntervalWorker();
        FakeIntervalWorker::reset();
        JourneyTest::TearDown();
    }

    // File > Open of a file, the recalculation on open as given.
    std::shared_ptr<clsFile> openFile(mdiMain &main, const QString &path, bool recalcOnOpen, bool loaded = true)
    {
        Options().RecalcOnOpen = recalcOnOpen;
        script.fileNames = {path};
        main.mnuFile(1)->trigger();
        EXPECT_FALSE(gColFiles.isEmpty());
        if (loaded)
            EXPECT_TRUE(waitLoaded(main));
        return gColFiles.isEmpty() ? nullptr : gColFiles.item(gColFiles.count());
    }

    // A data file of one log (a data set "Site" of a TK221), opened with File >
    // Open, the recalculation on open as given, and its log opened.
    std::shared_ptr<clsFile> openOneLog(mdiMain &main, frmExplorer &w, std::shared_ptr<clsLog> log, bool recalcOnOpen)
    {
        const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/one.xml")),
                                           {surveyDataSet(QStringLiteral("Site"), QStringLiteral("TK221"), {std::move(log)})});
        const auto file = openFile(main, path, recalcOnOpen);
        if (file)
            openLog(w, logKey(*file, 1));
        return file;
    }

    // LAeq, Lmin, Lmax, Peak, LEP,d(ET), LEP,d(MT), Dose %(ET), Dose %(MT), LE
    // and TWA as the Cumulative (Data) tab shows them.
    static QStringList figures(frmExplorer &w)
    {
        clickTab(w, eTabCumulativeData);
        return {shown(w.lblLeqA),    shown(w.lblLminA),   shown(w.lblLmaxA),   shown(w.lblPeakA),
                shown(w.lblLepdETA), shown(w.lblLepdMTA), shown(w.lblDoseETA), shown(w.lblDoseMTA),
                w.lblLE(0)->text(),  shown(w.lblTWA)};
    }

    // Whether closing the file asks about saving it (No is answered).
    bool closingAsks(mdiMain &main, frmExplorer &w, const std::shared_ptr<clsFile> &file)
    {
        script.messages.clear();
        script.answers = {AnswerNo};
        clickNode(w, FileNodeKey(file->FileId));
        main.mnuFile(3)->trigger();
        for (const DialogScript::Message &m : script.messages)
            if (m.prompt.startsWith(QStringLiteral("Do you want to save")))
                return true;
        return false;
    }

    // A file of two logs whose intervals come in when the test says: the first,
    // "Other" (criterion 90, `otherRows` calculator rows), loaded and opened on
    // `tab`; the second, "Handheld", waiting for its six intervals.
    std::shared_ptr<clsFile> openOtherWhileHandheldWaits(mdiMain &main, frmExplorer &w, int tab, int otherRows = 0)
    {
        auto other = surveyLog(clsLog::modeBroadband(), QStringLiteral("Other"), 20);
        other->Criterion = 90;
        other->FullyCalculated = true;
        for (int r = 1; r <= otherRows; ++r) {
            auto row = std::make_shared<clsDoseLogSample>();
            row->Criterion = 90;
            row->Exchange = 3;
            row->Leq.setValue(float(80 + r));
            row->Duration.setTime(QStringLiteral("02:00:00"));
            row->Note = QStringLiteral("other %1").arg(r);
            row->IsIncluded = true;
            other->DoseLogIntervals.add(row);
        }
        other->SaveDoseCalc = otherRows > 0;
        auto log = handheld();
        mHandheldRecords = log->LogIntervals.GetData();
        const LogIntervalArray otherRecords = other->LogIntervals.GetData();
        const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/handheld.xml")),
                                           {surveyDataSet(QStringLiteral("Site"), QStringLiteral("TK221"), {other, log})});
        FakeIntervalWorker::reset();
        SetIntervalWorkerFactory(FakeIntervalWorker::factory());
        const auto file = openFile(main, path, false, false);
        if (!waitUntil([&main] { return !main.tmrTimer().isActive(); }) || !loadOf(20).worker || !loadOf(6).worker) {
            ADD_FAILURE() << "the file's loads did not start";
            return nullptr;
        }
        loadOf(20).worker->emitLoadResults(otherRecords, 1, 20);
        clickNode(w, logKey(*file, 1));
        clickTab(w, tab);
        return file;
    }

    // Handheld's intervals come in, and the loads that follow run as usual.
    bool handheldLoaded(mdiMain &main)
    {
        InstallIntervalWorker();
        loadOf(6).worker->emitLoadResults(mHandheldRecords, 1, 6);
        return waitLoaded(main);
    }

    static FakeIntervalWorker::Call loadOf(qint32 count)
    {
        for (const FakeIntervalWorker::Call &c : FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::LoadIntervals))
            if (c.iTo == count)
                return c;
        return FakeIntervalWorker::Call();
    }

    LogIntervalArray mHandheldRecords;
};

} // namespace

// A rule given and given back while the log's intervals are still to come (the
// log clicked while they load, the summary's Apply) shows the figures the file
// holds once they are in, as the same two Applies do after the load: never
// figures worked out in their place.
TEST_F(ReadingJourney, ARuleGivenAndGivenBackWhileTheIntervalsLoadShowsTheFiguresRead)
{
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const auto file = openOtherWhileHandheldWaits(main, w, eTabCumulativeData);
    ASSERT_TRUE(file);

    // The log clicked while its intervals load: the window says it opens it
    // once they are in; the summary shows it meanwhile, not the log shown
    // before, and its rule goes to it.
    ASSERT_EQ(w.cboCriterion->currentText(), QStringLiteral("90"));
    clickNode(w, logKey(*file, 2));
    ASSERT_EQ(w.mObjLog()->Name, QStringLiteral("Handheld"));
    EXPECT_EQ(w.cboCriterion->currentText(), QStringLiteral("85"));
    EXPECT_EQ(shown(w.lblLeqA), QStringLiteral("70.0"));
    for (const char *criterion : {"80", "85"}) {
        chooseWithKeys(w.cboCriterion, QLatin1String(criterion));
        script.answers = {AnswerYes};
        QTest::mouseClick(w.cmdApplyChanges, Qt::LeftButton);
        ASSERT_EQ(w.mObjLog()->Criterion, QString::fromLatin1(criterion).toShort());
    }
    ASSERT_TRUE(handheldLoaded(main));
    ASSERT_EQ(w.mObjLog()->Name, QStringLiteral("Handheld"));
    const QStringList whileLoading = figures(w);
    EXPECT_EQ(whileLoading.value(0), QStringLiteral("70.0")) << "the figures read were worked out afresh";
    EXPECT_EQ(whileLoading.value(2), QStringLiteral("90.0"));

    // The same two Applies once the intervals are in.
    script.messages.clear();
    applyRule(main, w, QStringLiteral("80"));
    EXPECT_NE(figures(w).value(0), QStringLiteral("70.0"));
    applyRule(main, w, QStringLiteral("85"));
    EXPECT_EQ(figures(w), whileLoading);
}

// The calculator of a log clicked while its intervals load is that log's: it
// shows that log's row and whether its rows are saved, and what is typed into
// it goes to that log, never to the rows of the log shown before.
TEST_F(ReadingJourney, TheCalculatorOfALogClickedWhileItsIntervalsLoadIsItsOwn)
{
    constexpr int kNote = 5;
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const auto file = openOtherWhileHandheldWaits(main, w, eTabExpCalc, 2);
    ASSERT_TRUE(file);
    const std::shared_ptr<clsLog> other = w.mObjLog();
    ASSERT_EQ(w.grdDose->Rows(), 4) << "Other's two rows and the totals";
    ASSERT_TRUE(w.chkSave->isChecked());

    clickNode(w, logKey(*file, 2));
    const std::shared_ptr<clsLog> log = w.mObjLog();
    ASSERT_EQ(log->Name, QStringLiteral("Handheld"));
    EXPECT_EQ(w.grdDose->Rows(), 3) << "the log's own row and the totals";
    EXPECT_EQ(w.grdDose->TextMatrix(1, kNote), QString());
    EXPECT_FALSE(w.chkSave->isChecked());
    typeIntoDoseCell(w, 1, kNote, QStringLiteral("typed"));
    ASSERT_EQ(other->DoseLogIntervals.count(), 2);
    EXPECT_EQ(other->DoseLogIntervals.item(1)->Note, QStringLiteral("other 1"));
    ASSERT_EQ(log->DoseLogIntervals.count(), 1);
    EXPECT_EQ(log->DoseLogIntervals.item(1)->Note, QStringLiteral("typed"));

    ASSERT_TRUE(handheldLoaded(main));
    clickTab(w, eTabExpCalc);
    EXPECT_EQ(w.grdDose->TextMatrix(1, kNote), QStringLiteral("typed"));
}

// Force Recalc of a log that shows the figures it was read with works them out
// afresh from its intervals, and they stay worked out: a rule given and given
// back does not bring the figures read back.
TEST_F(ReadingJourney, ForceRecalcWorksTheFiguresReadOutAfresh)
{
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const auto file = openOneLog(main, w, handheld(), false);
    ASSERT_TRUE(file);
    ASSERT_EQ(figures(w).value(0), QStringLiteral("70.0"));

    clickTab(w, eTabCumulativeData);
    main.EnableMenusAndButtons(MenuCode::TabPopup);
    main.mnuTabC(17)->trigger();
    ASSERT_TRUE(waitLoaded(main));
    const QStringList worked = figures(w);
    EXPECT_NE(worked.value(0), QStringLiteral("70.0")) << "Force Recalc showed the figures read";
    applyRule(main, w, QStringLiteral("80"));
    applyRule(main, w, QStringLiteral("85"));
    EXPECT_EQ(figures(w), worked);
}

// A copy of a log pasted into its data set shows what its source shows, and so
// does it after a save and a reopen without a recalculation on open: it counts
// as worked out from its intervals as its source does.
TEST_F(ReadingJourney, APastedCopyShowsItsSourcesFiguresAfterASaveAndAReopen)
{
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/handheld.xml")),
                                       {surveyDataSet(QStringLiteral("Site"), QStringLiteral("Tavera SE"), {handheld()})});
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    auto file = openFile(main, path, false);
    openLog(w, logKey(*file, 1));
    const QStringList source = figures(w);
    ASSERT_EQ(source.value(0), QStringLiteral("70.0"));

    clickNode(w, logKey(*file, 1));
    main.mnuEdit(1)->trigger();
    clickNode(w, DataSetNodeKey(file->InstrumentDatas.item(1)->InsDataId, file->FileId));
    main.mnuEdit(3)->trigger();
    ASSERT_TRUE(waitLoaded(main));
    ASSERT_EQ(file->InstrumentDatas.item(1)->LogCount(), 2);
    openLog(w, logKey(*file, 2));
    EXPECT_EQ(figures(w), source);

    clickNode(w, FileNodeKey(file->FileId));
    main.mnuFile(6)->trigger();
    file = closeAndOpenAgain(main, w, file);
    ASSERT_TRUE(file);
    for (int position : {1, 2}) {
        SCOPED_TRACE(position == 1 ? "the source" : "the copy");
        openLog(w, logKey(*file, position));
        EXPECT_EQ(figures(w), source);
    }
}

// A file opened and left as it was is not changed by what its open works out:
// not by the chart flags its load derives (a line stored as drawn that the log
// cannot draw), nor by the recalculation on open of two logs that are the
// same (a pasted duplicate). Closing it asks nothing.
TEST_F(ReadingJourney, AFileOpenedAndLeftAsItWasIsNotChanged)
{
    auto drawn = handheld();
    drawn->objLogOptions.setStoredPlotted(1, 1, clsLogOptions::eLtm3, true);
    auto twin = handheld();
    const struct {
        const char *what;
        std::shared_ptr<clsInsData> set;
        bool recalcOnOpen;
    } cases[] = {
        {"a line stored as drawn that the load takes off",
         surveyDataSet(QStringLiteral("Site"), QStringLiteral("TK221"), {drawn}), false},
        {"two logs the same, recalculated on open",
         surveyDataSet(QStringLiteral("Site"), QStringLiteral("TK221"), {handheld(), twin}), true},
    };
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/left.xml")), {c.set});
        const QByteArray before = readBytes(path);
        const auto file = openFile(main, path, c.recalcOnOpen);
        ASSERT_TRUE(file);
        openLog(w, logKey(*file, 1));
        EXPECT_FALSE(closingAsks(main, w, file));
        EXPECT_TRUE(gColFiles.isEmpty());
        EXPECT_EQ(readBytes(path), before);
    }
}

// Every interval of a log left out leaves no figure worked out over them, and
// the user is told; the same ranges show the same figures whatever was left out
// before.
TEST_F(ReadingJourney, EveryIntervalLeftOutShowsNoFigureWhateverCameBefore)
{
    const QString path =
        writeDataFile(home.filePath(QStringLiteral("Documents/run.xml")),
                      {surveyDataSet(QStringLiteral("Run"), QStringLiteral("TK221"),
                                     {surveyLog(clsLog::modeBroadband(), QStringLiteral("Run"), 6, 60.0)})});
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const auto file = openFile(main, path, true);
    openLog(w, logKey(*file, 1));
    QList<QStringList> shownAfter;
    for (const bool firstTheLastThree : {false, true}) {
        SCOPED_TRACE(firstTheLastThree ? "after 4 to 6 left out" : "after nothing left out");
        clearRangesWithWizard(main);
        if (firstTheLastThree)
            leaveOutWithWizard(main, 4, 6);
        main.StatusPanel(QStringLiteral("Error"))->clear();
        leaveOutWithWizard(main, 1, 6);
        const QStringList now = figures(w);
        for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
            EXPECT_EQ(now.value(k), QString()) << "figure " << k << " worked out over no time";
        EXPECT_TRUE(main.StatusPanel(QStringLiteral("Error"))->text().contains(QStringLiteral("left out")))
            << qPrintable(main.StatusPanel(QStringLiteral("Error"))->text());
        shownAfter << now;
    }
    EXPECT_EQ(shownAfter.value(0), shownAfter.value(1));
}

// The status line tells that every interval of the log is left out while it is
// and while that log is the one shown: not once the ranges are cleared, nor
// while another log is open; a worker's error there is left alone.
TEST_F(ReadingJourney, TheStatusLineTellsOfEveryIntervalLeftOutOnlyWhileItIsSo)
{
    const QString path = writeDataFile(
        home.filePath(QStringLiteral("Documents/two.xml")),
        {surveyDataSet(QStringLiteral("Run"), QStringLiteral("TK221"),
                       {surveyLog(clsLog::modeBroadband(), QStringLiteral("Run"), 6, 60.0),
                        surveyLog(clsLog::modeBroadband(), QStringLiteral("Walk"), 6, 70.0)})});
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const auto file = openFile(main, path, true);
    QLabel *error = main.StatusPanel(QStringLiteral("Error"));
    const QString told = QStringLiteral("Every interval of the log \"Run\" is left out: no value is worked out over them.");
    openLog(w, logKey(*file, 1));
    leaveOutWithWizard(main, 1, 6);
    ASSERT_EQ(error->text(), told);

    openLog(w, logKey(*file, 2));
    EXPECT_EQ(error->text(), QString()) << "another log is open";
    openLog(w, logKey(*file, 1));
    EXPECT_EQ(error->text(), told) << "the log is open again";
    clearRangesWithWizard(main);
    EXPECT_EQ(error->text(), QString()) << "the ranges are cleared";

    main.setStatusPanel(QStringLiteral("Error"), QStringLiteral("  1: A worker's error  "));
    openLog(w, logKey(*file, 2));
    EXPECT_EQ(error->text(), QStringLiteral("  1: A worker's error  "));
}

// A file opened with a log of every interval left out says nothing of it while
// no window shows that log: not on the start page, nor while another log stays
// shown, whether the open recalculates or not; shown, the log is told of.
TEST_F(ReadingJourney, TheStatusLineNamesNoLogThatIsNotShown)
{
    auto boiler = surveyLog(clsLog::modeBroadband(), QStringLiteral("Boiler room"), 6, 60.0);
    boiler->LogIntervals.CutIntervals = {QStringLiteral("1~6")};
    const QString leftOut = writeDataFile(home.filePath(QStringLiteral("Documents/boiler.xml")),
                                          {surveyDataSet(QStringLiteral("Plant"), QStringLiteral("TK221"), {boiler})});
    const QString other =
        writeDataFile(home.filePath(QStringLiteral("Documents/walk.xml")),
                      {surveyDataSet(QStringLiteral("Run"), QStringLiteral("TK221"),
                                     {surveyLog(clsLog::modeBroadband(), QStringLiteral("Walk"), 6, 70.0)})});
    const QString told =
        QStringLiteral("Every interval of the log \"Boiler room\" is left out: no value is worked out over them.");
    struct Case {
        const char *what;
        bool anotherShown;
        bool recalcOnOpen;
    };
    const Case cases[] = {
        {"on the start page", false, false},
        {"on the start page, recalculated on open", false, true},
        {"while another log is shown", true, false},
        {"while another log is shown, recalculated on open", true, true},
    };
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    QLabel *error = main.StatusPanel(QStringLiteral("Error"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.anotherShown) {
            const auto walk = openFile(main, other, false);
            ASSERT_TRUE(walk);
            openLog(w, logKey(*walk, 1));
        }
        const auto file = openFile(main, leftOut, c.recalcOnOpen);
        ASSERT_TRUE(file);
        EXPECT_EQ(error->text(), QString());
        openLog(w, logKey(*file, 1));
        EXPECT_EQ(error->text(), told) << "the log is shown";
        main.mnuFile(4)->trigger();   // Close All
        ASSERT_TRUE(waitUntil([] { return gColFiles.isEmpty(); }));
        EXPECT_EQ(error->text(), QString()) << "no log is shown";
    }

    // Two Explorer windows: the line tells of the log the active one shows,
    // whatever the other lets go of meanwhile.
    const auto walk = openFile(main, other, false);
    const auto boilerFile = openFile(main, leftOut, false);
    ASSERT_TRUE(walk && boilerFile);
    openLog(w, logKey(*walk, 1));
    main.RunMenuCommand(MenuCode::Window, 0);   // New Window
    frmExplorer *second = main.ActiveExplorer();
    ASSERT_TRUE(second && second != &w);
    openLog(*second, logKey(*boilerFile, 1));
    EXPECT_EQ(error->text(), told);
    // The walk's file closed from the active window: the other window lets go
    // of the walk, the active one still shows the boiler room.
    clickNode(*second, FileNodeKey(walk->FileId));
    ASSERT_EQ(OpenedLogKey(second), logKey(*boilerFile, 1));
    main.RunMenuCommand(MenuCode::File, 3);   // Close
    ASSERT_TRUE(waitUntil([] { return gColFiles.count() == 1; }));
    EXPECT_EQ(OpenedLogKey(&w), QString());
    EXPECT_EQ(error->text(), told) << "the window not active let go of its log";
    main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w.parentWidget()));
    EXPECT_EQ(error->text(), QString()) << "the window made active shows no log";
}

// A value worked out to just above a display half is shown as the decimal it
// is kept as rounds: LAeq 70.0 over an exposure time of 01:05:30 gives LEP,d
// 70 + 10 lg(1.091667 / 8) = 61.350001 dB, kept as 61.35, shown 61.4.
TEST_F(ReadingJourney, AValueKeptAsAFilesDecimalIsShownAsThatDecimalRounds)
{
    auto log = surveyLog(clsLog::modeBroadband(), QStringLiteral("Press"), 20);
    log->LeqCumA(0).setValue(70.0f);
    log->LepdETCumA().setValue(70.0f);
    log->FullyCalculated = true;
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const auto file = openOneLog(main, w, log, false);
    ASSERT_TRUE(file);
    ASSERT_EQ(figures(w).value(0), QStringLiteral("70.0"));
    answerExposureTime(QStringLiteral("01:05:30"));
    main.mnuView(7)->trigger();
    ASSERT_TRUE(waitLoaded(main));
    EXPECT_EQ(figures(w).value(4), QStringLiteral("61.4"));
}

// A log measured in C and shown in A shows the doses and daily exposures of
// its level shown in A, beside that level, as its own log in A would; shown in
// C again, those of its level measured. An octave log's overall Lmin and Lmax
// are none in another weighting than measured (no sum of the bands' minima or
// maxima is the whole's), and come back with the weighting measured.
TEST_F(ReadingJourney, ALogShownInAnotherWeightingShowsWhatHoldsInIt)
{
    auto log = surveyLog(clsLog::modeFullOctave(), QStringLiteral("Pump room"), 30, 80.0);
    log->setFreqWeightA(QStringLiteral("C"));
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const auto file = openOneLog(main, w, log, true);
    ASSERT_TRUE(file);
    const QStringList measured = figures(w);
    ASSERT_NE(measured.value(1), QString());
    ASSERT_NE(measured.value(2), QString());

    convertWeighting(main, w, QStringLiteral("A"));
    clsLog &opened = *w.mObjLog();
    const QStringList inA = figures(w);
    const float leqA = opened.ShownLeqCumA(0).CalcValue();
    ASSERT_EQ(inA.value(0), QString::number(double(leqA), 'f', 1));
    ASSERT_GT(opened.LeqCumA(0).CalcValue() - leqA, 0.2f) << "the A level is below the C level here";
    const float hours = 0.5f;   // 30 one-minute intervals
    const float et = opened.objLogOptions.ExposureTime;
    const auto text = [](double v) { return QString::number(v, 'f', 1); };
    EXPECT_EQ(inA.value(4), text(LepdFromLeq(leqA, et))) << "LEP,d(ET) of the level shown";
    EXPECT_EQ(inA.value(5), text(LepdFromLeq(leqA, hours))) << "LEP,d(MT) of the level shown";
    const float doseMT = DoseFromLeq(leqA, opened.Criterion, opened.Exchange, hours);
    EXPECT_NEAR(inA.value(7).toDouble(), doseMT, 0.06 + 0.002 * doseMT) << "Dose %(MT) of the level shown";
    EXPECT_NEAR(inA.value(6).toDouble(), doseMT * et / hours, 0.06 + 0.002 * doseMT * et / hours);
    EXPECT_EQ(inA.value(1), QString()) << "no overall Lmin in another weighting";
    EXPECT_EQ(inA.value(2), QString()) << "no overall Lmax in another weighting";

    convertWeighting(main, w, QStringLiteral("C"));
    EXPECT_EQ(figures(w), measured);
}

// A new exposure time given to a log whose intervals still load (the log
// clicked meanwhile, its file recalculated on open) is worked out at once: a
// close then asks about the file as soon as it is chosen, letting the open's
// recalculation go with the load, as it does for a file left as it was. It
// never waits for the load of a long log.
TEST_F(ReadingJourney, ACloseAfterANewExposureTimeWhileTheIntervalsLoadWaitsForNoLoad)
{
    auto log = handheld();
    const LogIntervalArray records = log->LogIntervals.GetData();
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/handheld.xml")),
                                       {surveyDataSet(QStringLiteral("Site"), QStringLiteral("TK221"), {log})});
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    FakeIntervalWorker::reset();
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    const auto file = openFile(main, path, true, false);
    ASSERT_TRUE(waitUntil([&main] { return !main.tmrTimer().isActive(); }));
    ASSERT_EQ(FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::LoadIntervals).size(), 1u);
    clickNode(w, logKey(*file, 1));
    answerExposureTime(QStringLiteral("4"));
    main.EnableMenusAndButtons(MenuCode::View);
    main.mnuView(7)->trigger();
    ASSERT_EQ(w.mObjLog()->objLogOptions.ExposureTime, 4.0f);
    ASSERT_TRUE(file->IsChanged());

    // Should the close wait for the load, the intervals come in after two
    // seconds (and the recalculation runs for real), so that it ends.
    bool waited = false;
    QTimer late;
    late.setSingleShot(true);
    QObject::connect(&late, &QTimer::timeout, [&] {
        waited = !gColFiles.isEmpty();
        InstallIntervalWorker();
        for (const QPointer<FakeIntervalWorker> &worker : FakeIntervalWorker::created())
            if (worker && !worker->cancelled())
                worker->emitLoadResults(records, 1, 6);
    });
    late.start(2000);
    EXPECT_TRUE(closingAsks(main, w, file));
    late.stop();
    EXPECT_FALSE(waited) << "the close waited for the intervals to load";
    EXPECT_TRUE(gColFiles.isEmpty());
}

// Force Recalc changes the file from the moment it is asked, not only once its
// pass answers: a close that gives up waiting for a long pass still asks (one
// that fails changes nothing: see the dose journeys).
TEST_F(ReadingJourney, ForceRecalcIsAChangeFromTheMomentItIsAsked)
{
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const auto file = openOneLog(main, w, handheld(), false);
    ASSERT_TRUE(file);
    ASSERT_FALSE(file->IsChanged());

    FakeIntervalWorker::reset();
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    clickTab(w, eTabCumulativeData);
    main.EnableMenusAndButtons(MenuCode::TabPopup);
    main.mnuTabC(17)->trigger();
    const std::vector<FakeIntervalWorker::Call> passes = FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_TRUE(file->IsChanged()) << "the pass has not answered yet";
    FakeIntervalWorker::answerRecalcLater(passes.front(), 0, CumulativeResults());
    ASSERT_TRUE(waitLoaded(main));
    EXPECT_TRUE(file->IsChanged());
}

// Force Recalc of a log without intervals works its figures out afresh at
// once (here the dose its file holds, which its level does not give): they are
// the user's change of the file, which a close asks about and Yes saves, as it
// does for a log whose intervals answer.
TEST_F(ReadingJourney, ForceRecalcOfALogWithoutIntervalsIsAChangeToSave)
{
    auto log = surveyLog(clsLog::modeBroadband(), QStringLiteral("Summary"), 0);
    log->EndTime.setTime(QStringLiteral("10:00:00"));
    log->LeqCumA(0).setValue(88.0f);
    log->DoseMTCumA().setValue(10.0f);
    log->FullyCalculated = true;
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const auto file = openOneLog(main, w, log, false);
    ASSERT_TRUE(file);
    ASSERT_EQ(w.mObjLog()->LogIntervals.Count(), 0);
    ASSERT_EQ(figures(w).value(7), QStringLiteral("10.0")) << "the dose the file holds";
    ASSERT_FALSE(file->IsChanged());

    clickTab(w, eTabCumulativeData);
    main.EnableMenusAndButtons(MenuCode::TabPopup);
    main.mnuTabC(17)->trigger();
    ASSERT_TRUE(waitLoaded(main));
    const QStringList worked = figures(w);
    ASSERT_NE(worked.value(7), QStringLiteral("10.0")) << "Force Recalc worked no dose out";

    const QString path = file->FileName;
    script.messages.clear();
    script.answers = {AnswerYes};
    clickNode(w, FileNodeKey(file->FileId));
    main.mnuFile(3)->trigger();
    EXPECT_EQ(prompts().value(0).left(19), QStringLiteral("Do you want to save"));
    ASSERT_TRUE(gColFiles.isEmpty());
    const auto again = openFile(main, path, false);
    ASSERT_TRUE(again);
    openLog(w, logKey(*again, 1));
    EXPECT_EQ(figures(w), worked);
}
