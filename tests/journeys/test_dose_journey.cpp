// A log's dose, TWA and LEP,d through the steps that change what they are
// reckoned over or under: the exposure time through each of its dialogs and the
// exposure calculator, ranges left out with the wizard, the log's own
// recalculation, and an old dose meter's file as read, given another exchange
// rate, saved and read again.

#include "JourneyTesting.h"
#include "DoseCalcView.h"
#include "ShownValues.h"

#include "FakeIntervalWorker.h"
#include "WorkerThread.h"
#include "basAcoustics.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <utility>

using namespace journey;

namespace {

// One hour at 100 dB, then one at 70 dB, in one-minute intervals from 08:00 on
// 4 March 2024: criterion 90, exchange rate 5, weighted A, a working day of 8
// hours. With `dosesOnly` the intervals hold what an old dose meter gives: each
// minute's dose, counted in that criterion and exchange rate, and no level
// (12.5 % an hour at 90 dB, doubling every 5 dB: 12.5 / 60 × 2^(10/5) = 0.8333 %
// for a minute at 100 dB, 12.5 / 60 × 2^(-20/5) = 0.01302 % at 70 dB); its
// cumulative values are those an older version saved, the LEP,d over the 2
// hours measured (90.97 dB) under the name of the LEP,d over the exposure time.
std::shared_ptr<clsLog> loudThenQuiet(const QString &name, bool dosesOnly = false)
{
    auto log = std::make_shared<clsLog>();
    log->setMode(clsLog::modeBroadband());
    log->Name = name;
    log->Interval = 60;
    log->setFreqWeightA(QStringLiteral("A"));
    log->setTimeWeightA(QStringLiteral("Slow"));
    log->Criterion = 90;
    log->Exchange = 5;
    log->objLogOptions.ExposureTime = 8;
    log->StartDate.setDate(QStringLiteral("04/03/2024"));
    log->StartTime.setTime(QStringLiteral("08:00:00"));
    log->EndDate.setDate(QStringLiteral("04/03/2024"));
    log->EndTime.setTime(QStringLiteral("10:00:00"));
    const double day = double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 4)));
    log->LogIntervals.setArraySize(120);
    for (int i = 1; i <= 120; ++i) {
        LogInterval &r = log->LogIntervals.Record(i);
        r.mLngInterval = 60;
        r.SampleDate = day;
        r.SampleTime = 8 * 3600 + (i - 1) * 60;
        const double level = i <= 60 ? 100 : 70;
        if (dosesOnly) {
            r.DoseA = r.DoseAv = 12.5 / 60 * std::pow(2.0, (level - 90) / 5);
        } else {
            r.mObjLeqA.set(0, level);
            r.mObjLeqAv.set(0, level);
        }
    }
    log->LeqCumA(0).setValue(96.994f);
    log->LepdETCumA().setValue(dosesOnly ? 90.973f : 96.994f);
    log->LepdMTCumA().setValue(90.973f);
    log->DoseMTCumA().setValue(50.781f);
    log->DoseETCumA().setValue(203.125f);
    log->FullyCalculated = true;
    return log;
}

class DoseJourney : public JourneyTest {
protected:
    // The text the log's panels show for a value of channel A.
    static QString shown(const ControlArray<QLabel> &labels)
    {
        QString text;
        labels.forEach([&text](QLabel *label) {
            if (text.isEmpty() && label->isVisible())
                text = label->text();
        });
        return text;
    }
};

// A log opened from its file, not fully calculated (as an earlier version could
// save it); the worker is then the tests' own, so that the log's full recalculation (Force Recalc) is out while the
// user goes on. 40 one-minute intervals: two thirds of an hour.
class DoseWhileRecalculating : public DoseJourney {
protected:
    void TearDown() override
    {
        InstallIntervalWorker();
        FakeIntervalWorker::reset();
        DoseJourney::TearDown();
    }

    void openWithRecalculationOut()
    {
        path = writeDataFile(home.filePath(QStringLiteral("Documents/press shop.xml")),
                             {surveyDataSet(QStringLiteral("Day shift"), QStringLiteral("TK216L"),
                                            {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 40, 86)})});
        mdiMain &m = start({path});
        main = &m;
        w = &explorer(m);
        ASSERT_TRUE(waitLoaded(m));
        file = gColFiles.item(1);
        openLog(*w, logKey(*file, 1));
        log = w->mObjLog();
        ASSERT_TRUE(waitUntil([this] { return !log->IsRecalculating(); }));
        // As a log an earlier version saved before a full recalculation.
        log->FullyCalculated = false;
        file->FileSave();
        ASSERT_FALSE(file->IsChanged());
        script.messages.clear();

        FakeIntervalWorker::reset();
        SetIntervalWorkerFactory(FakeIntervalWorker::factory());
        clickTab(*w, eTabCumulativeData);
        main->EnableMenusAndButtons(MenuCode::TabPopup);
        main->mnuTabC(17)->trigger();
        const std::vector<FakeIntervalWorker::Call> calls = FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
        ASSERT_EQ(calls.size(), 1u);
        pass = calls[0];
        ASSERT_EQ(pass.recalc.iCalcMode, 4);
        ASSERT_TRUE(log->IsRecalculating());
        script.messages.clear();
    }

    // The saved file's text.
    QString savedText() const { return QString::fromUtf8(readBytes(path)); }

    QString path;
    mdiMain *main = nullptr;
    frmExplorer *w = nullptr;
    std::shared_ptr<clsFile> file;
    std::shared_ptr<clsLog> log;
    FakeIntervalWorker::Call pass;
};

} // namespace

// Every value reckoned over the exposure time follows it, whichever way it is
// changed. By hand, for 1 h at 100 dB and 1 h at 70 dB, criterion 90, 5 dB (TWA
// = 5 / ln 2 × ln(D / 100) + 90):
//   8 h: Dose %(ET) = 12.5 × (2^(10/5) + 2^(-20/5)) × 8 / 2 = 203.13 %, TWA 95.11 dB;
//   4 h: Dose %(ET) = 50.78 × 4 / 2 = 101.56 %, TWA 90 + 7.213 × ln 1.0156 = 90.11 dB;
//   4 h with the last half hour left out (1 h at 100, 30 min at 70, 1.5 h kept):
//        Dose %(ET) = 12.5 × (4 + 0.5 / 16) × 4 / 1.5 = 134.38 %, TWA 92.13 dB.
// TWA shows on a Tavera meter's panels; every other log holds it for its
// copied and printed values.
TEST_F(DoseJourney, TheTwaFollowsTheExposureTimeOnEveryPath)
{
    const QString path = writeDataFile(
        home.filePath(QStringLiteral("Documents/twa.xml")),
        {surveyDataSet(QStringLiteral("Survey"), QStringLiteral("TK 123"), {loudThenQuiet(QStringLiteral("Press"))}),
         surveyDataSet(QStringLiteral("Check"), QStringLiteral("Tavera S"), {loudThenQuiet(QStringLiteral("Canteen"))})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));

    struct Path {
        const char *what;
        bool taveraOnly;   // the path gives only a Tavera log a new time
        std::function<void()> toFourHours;
    };
    const Path paths[] = {
        {"View > Change Exposure Time", false, [&] { changeExposureTime(main, QStringLiteral("04:00:00")); }},
        {"the log's Display Options", false,
         [&] {
             clickTab(w, eTabCumulativeData);
             answerSettingsExposureTime(QStringLiteral("04:00:00"));
             main.mnuTabC(22)->trigger();
         }},
        {"Change Exposure Time on the exposure calculator's row", false,
         [&] {
             clickTab(w, eTabExpCalc);
             // The row's number clicked: its row is selected, no cell edited.
             FlexGrid *grid = w.grdDose;
             const QModelIndex first = grid->model()->index(0, 0);
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
             ASSERT_EQ(grid->RowSel(), 1);
             changeExposureTime(main, QStringLiteral("04:00:00"));
             EXPECT_EQ(grid->TextMatrix(1, 7), QStringLiteral("04:00:00"));
             EXPECT_EQ(grid->TextMatrix(1, 9), QStringLiteral("101.6")) << "the row's dose over its new time";
         }},
        {"Tools > Settings", true,
         [&] {
             answerSettingsExposureTime(QStringLiteral("04:00:00"));
             main.mnuTools(0)->trigger();
         }},
    };

    for (int position : {1, 2}) {
        const auto file = gColFiles.item(1);
        openLog(w, logKey(*file, 1, position));
        clsLog &log = *w.mObjLog();
        const bool tavera = log.IsTaveraMeter();
        SCOPED_TRACE(tavera ? "Tavera" : "TK 123");
        clickTab(w, eTabCumulativeData);
        EXPECT_NEAR(log.DoseETCumA().CalcValue(), 203.13f, 0.01f);
        EXPECT_NEAR(log.TWACumA().CalcValue(), 95.11f, 0.01f);
        if (tavera) {
            EXPECT_EQ(shown(w.lblTWA), QStringLiteral("95.1"));
        }

        for (const Path &p : paths) {
            if (p.taveraOnly && !tavera)
                continue;
            SCOPED_TRACE(p.what);
            p.toFourHours();
            ASSERT_TRUE(waitLoaded(main));
            EXPECT_FLOAT_EQ(log.objLogOptions.ExposureTime, 4.0f);
            EXPECT_NEAR(log.DoseETCumA().CalcValue(), 101.56f, 0.01f);
            EXPECT_NEAR(log.TWACumA().CalcValue(), 90.11f, 0.01f);
            clickTab(w, eTabCumulativeData);
            EXPECT_EQ(shown(w.lblDoseETA), QStringLiteral("101.6"));
            if (tavera) {
                EXPECT_EQ(shown(w.lblTWA), QStringLiteral("90.1"));
            }
            changeExposureTime(main, QStringLiteral("08:00:00"));
            EXPECT_NEAR(log.TWACumA().CalcValue(), 95.11f, 0.01f);
        }

        // Four hours, then the last half hour left out with the wizard, then the
        // log's own full recalculation.
        changeExposureTime(main, QStringLiteral("04:00:00"));
        leaveOutWithWizard(main, 91, 120);
        for (const char *step : {"the wizard", "the full recalculation"}) {
            SCOPED_TRACE(step);
            EXPECT_NEAR(log.DoseETCumA().CalcValue(), 134.38f, 0.01f);
            EXPECT_NEAR(log.TWACumA().CalcValue(), 92.13f, 0.01f);
            clickTab(w, eTabCumulativeData);
            if (tavera) {
                EXPECT_EQ(shown(w.lblTWA), QStringLiteral("92.1"));
            }
            main.mnuTabC(17)->trigger();
            ASSERT_TRUE(waitLoaded(main));
        }
    }
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// An old dose meter gives its intervals' doses, counted in its own criterion and
// exchange rate: its levels are worked out in that rule and stay the same
// whatever rule the log is given afterwards, and its LEP,d over the exposure
// time is its level's over that time, however the log was opened. By hand, for
// the doses of 1 h at 100 dB and 1 h at 70 dB (5 dB), criterion 90:
//   levels 100 and 70 dB, Leq 10 lg((10^10 + 10^7) / 2) = 96.99 dB;
//   LEP,d(ET) over 8 h = 96.99 dB (not the 90.97 dB of the 2 hours measured);
//   Dose %(ET) = 203.13 % under 5 dB; under 3 dB, from the levels' Leq,
//   100 × 2^(6.99/3) = 503.28 %, and a minute at 100 dB is 12.5 / 60 × 2^(10/3)
//   = 2.0999 % (a level of 96.0 dB, were the levels to follow the exchange rate).
TEST_F(DoseJourney, AnOldDoseMetersLevelsAndExposureAreItsOwnHoweverItIsOpened)
{
    const std::shared_ptr<clsLog> fitter = loudThenQuiet(QStringLiteral("Fitter"), true);
    const std::shared_ptr<clsInsData> badge = surveyDataSet(QStringLiteral("Badge"), QStringLiteral("TK154"), {fitter});
    // The values it shows, as the program saves a log.
    fitter->SetPlottableValues();
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/dose meter.xml")), {badge});
    mdiMain &main = start();
    frmExplorer &w = explorer(main);

    // The panels, and the first and last minute's level and the first's dose
    // once a recalculation has worked them out (a file holds them as it was saved:
    // this one, the doses alone).
    const auto expectShown = [&](const char *step, const char *doseET, double loudDose = 0) {
        SCOPED_TRACE(step);
        clsLog &log = *w.mObjLog();
        clickTab(w, eTabCumulativeData);
        EXPECT_EQ(shown(w.lblLeqA), QStringLiteral("97.0"));
        EXPECT_EQ(shown(w.lblLepdETA), QStringLiteral("97.0"));
        EXPECT_EQ(shown(w.lblLepdMTA), QStringLiteral("91.0"));
        EXPECT_EQ(shown(w.lblDoseETA), QLatin1String(doseET));
        if (loudDose != 0) {
            EXPECT_NEAR(log.LogIntervals.Record(1).mObjLeqA[0], 100.0, 0.001);
            EXPECT_NEAR(log.LogIntervals.Record(120).mObjLeqA[0], 70.0, 0.001);
            EXPECT_NEAR(log.LogIntervals.Record(1).DoseA, loudDose, 1e-4);
        }
    };
    const auto open = [&] {
        script.fileNames = {path};
        main.mnuFile(1)->trigger();
        ASSERT_TRUE(waitLoaded(main));
        openLog(w, logKey(*gColFiles.item(1)));
        ASSERT_TRUE(w.mObjLog()->IsOldDoseMeter());
    };
    const auto close = [&] {
        clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
        main.mnuFile(3)->trigger();
        ASSERT_TRUE(gColFiles.isEmpty());
    };

    // As an older version saved it, opened without a recalculation (Tools >
    // Settings can leave it out), then with one.
    Options().RecalcOnOpen = false;
    open();
    expectShown("opened without recalculation", "203.1");
    close();
    Options().RecalcOnOpen = true;
    open();
    expectShown("opened", "203.1");

    // Exchange rate 3 chosen in the summary and applied.
    const auto applyExchange = [&](const QString &rate) {
        clickTab(w, eTabCumulativeData);
        QComboBox *list = w.cboExchRate;
        list->setFocus();
        for (int guard = 0; list->currentText() != rate && guard < 6; ++guard)
            QTest::keyClick(list, list->currentText().toInt() < rate.toInt() ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(list->currentText(), rate);
        script.answers = {AnswerYes};
        QTest::mouseClick(w.cmdApplyChanges, Qt::LeftButton);
        ASSERT_TRUE(waitLoaded(main));
        ASSERT_EQ(QString::number(w.mObjLog()->Exchange), rate);
        ASSERT_EQ(script.messages.size(), 1) << "the question whether to recalculate";
        script.messages.clear();
    };
    applyExchange(QStringLiteral("3"));
    expectShown("3 dB", "503.3", 2.0999);

    // Saved under 3 dB, closed and opened again: the meter's own rule travels
    // with the log; then its own 5 dB again gives its own doses.
    main.mnuFile(6)->trigger();
    close();
    open();
    expectShown("saved under 3 dB and opened again", "503.3", 2.0999);
    applyExchange(QStringLiteral("5"));
    expectShown("5 dB again", "203.1", 0.8333);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// A new exposure time given while the log's full recalculation runs (the
// toolbar's clock is offered meanwhile) is no part of that recalculation: its
// answer is taken as the full recalculation it is (the log fully calculated,
// and saved so), and the new time is applied to the values it brings (here an
// overall Leq 2 dB above the file's): Dose %(ET) is Dose %(MT) spread over 10
// of the 2/3 hour measured, LEP,d(ET) the Leq over 10 hours.
TEST_F(DoseWhileRecalculating, ANewExposureTimeIsAppliedAfterTheRecalculation)
{
    openWithRecalculationOut();
    ASSERT_TRUE(main->ToolbarButton(QStringLiteral("TIME"))->isEnabled());
    answerExposureTime(QStringLiteral("10:00:00"));
    QTest::mouseClick(main->tbToolBar()->widgetForAction(main->ToolbarButton(QStringLiteral("TIME"))), Qt::LeftButton);
    ASSERT_FLOAT_EQ(log->objLogOptions.ExposureTime, 10.0f);
    ASSERT_TRUE(log->IsRecalculating());

    const float leq = log->LeqCumA(0).CalcValue() + 2;
    CumulativeResults answer;
    answer.LeqCumA = {leq};
    pass.worker->emitRecalcResults(pass.recalc.PrevLogIntervals.copy(), answer);
    ASSERT_TRUE(waitLoaded(*main));

    EXPECT_TRUE(log->FullyCalculated);
    const float measured = 40.0f / 60.0f;
    const float doseMT = DoseFromLeq(leq, 85, 3, measured);
    EXPECT_NEAR(log->LeqCumA(0).CalcValue(), leq, 1e-4f);
    EXPECT_NEAR(log->DoseMTCumA().CalcValue(), doseMT, 1e-3f * doseMT);
    EXPECT_NEAR(log->DoseETCumA().CalcValue(), doseMT * 10.0f / measured, 1e-3f * doseMT);
    EXPECT_NEAR(log->LepdETCumA().CalcValue(), LepdFromLeq(leq, 10.0f), 0.005f);
    EXPECT_NEAR(log->TWACumA().CalcValue(), TwaFromDose(doseMT * 10.0f / measured, 85, 3), 0.005f);
    clickTab(*w, eTabCumulativeData);
    EXPECT_EQ(shown(w->lblDoseETA), QString::number(double(doseMT) * 10.0 / double(measured), 'f', 1));

    clickNode(*w, FileNodeKey(file->FileId));
    main->mnuFile(6)->trigger();
    EXPECT_FALSE(file->IsChanged());
    EXPECT_TRUE(savedText().contains(QStringLiteral("<calc>-1</calc>"))) << "saved as not fully calculated";
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// A full recalculation that runs out of memory worked nothing out: the log is
// not fully calculated by it, so its file does not read as changed for it, and
// a save does not mark it calculated (opened without recalculation on open, it
// would never be recalculated). One that finds levels whose energy no number
// holds has found all it ever will (it fails the same every time): the log
// counts as calculated as far as it can be, and is saved so.
struct FailedRecalculation {
    const char *what;
    qint32 error;
    const char *description;
    bool calculated;
};

class RecalculationFailing : public DoseWhileRecalculating,
                             public ::testing::WithParamInterface<FailedRecalculation> {};

TEST_P(RecalculationFailing, OnlyARecalculationThatAnsweredMarksTheLogCalculated)
{
    const FailedRecalculation &c = GetParam();
    openWithRecalculationOut();
    pass.worker->emitError(c.error, QLatin1String(c.description));
    ASSERT_TRUE(waitLoaded(*main));

    EXPECT_EQ(log->FullyCalculated, c.calculated);
    EXPECT_EQ(file->IsChanged(), c.calculated) << "whether the failed recalculation changed the file";
    clickNode(*w, FileNodeKey(file->FileId));
    main->mnuFile(6)->trigger();
    EXPECT_EQ(savedText().contains(QStringLiteral("<calc>-1</calc>")), c.calculated);
}

INSTANTIATE_TEST_SUITE_P(Errors, RecalculationFailing,
                         ::testing::Values(FailedRecalculation{"OutOfMemory", 7, "runRecalculating: Out of memory", false},
                                           FailedRecalculation{"Overflow", 6, "RecalcInterval: Overflow", true}),
                         [](const ::testing::TestParamInfo<FailedRecalculation> &info) {
                             return std::string(info.param.what);
                         });

// A zoom asked while the log's full recalculation runs is made of what that
// recalculation brings: made before it, the zoomed copy would keep the
// intervals' doses of before, and nothing would bring it up to date. The
// recalculation here answers once Apply is pressed.
TEST_F(DoseWhileRecalculating, AZoomIsMadeOfTheValuesTheRecalculationBrings)
{
    openWithRecalculationOut();
    LogIntervalArray recalculated = pass.recalc.PrevLogIntervals.copy();
    for (LogInterval &r : recalculated)
        r.DoseA = r.DoseA * 2 + 1;
    bool answered = false;
    QObject::connect(w->cmdApplyZoom, &QPushButton::pressed, w, [&] {
        if (!std::exchange(answered, true))
            QTimer::singleShot(0, pass.worker, [worker = pass.worker, recalculated] {
                worker->emitRecalcResults(recalculated, CumulativeResults());
            });
    });
    // The zoomed copy's own recalculation gives its records back as they are.
    std::size_t copiesAnswered = 1;
    QTimer copies;
    QObject::connect(&copies, &QTimer::timeout, [&] {
        const auto calls = FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
        for (; copiesAnswered < calls.size(); ++copiesAnswered)
            if (calls[copiesAnswered].worker)
                calls[copiesAnswered].worker->emitRecalcResults(calls[copiesAnswered].recalc.PrevLogIntervals.copy(),
                                                                CumulativeResults());
    });
    copies.start(20);

    clickTab(*w, eTabFullLog);
    zoom(*main, *w, 1, 4);
    ASSERT_TRUE(answered);
    const std::shared_ptr<clsLog> copy = w->mObjDisplayLog();
    ASSERT_TRUE(copy->IsZoomed);
    ASSERT_EQ(copy->LogIntervals.Count(), 4);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        // (A copy's records pass through the interval's values, which hold a dose as a float.)
        EXPECT_EQ(float(copy->LogIntervals.RecordIfPresent(i)->DoseA), float(recalculated[std::size_t(i)].DoseA))
            << "the copy holds the interval's dose of before the recalculation";
    }
    EXPECT_TRUE(log->FullyCalculated);
}

// A Tavera log takes a new exposure time from its Display Options or Tools >
// Settings at once, whatever the window shows (here a zoomed copy of it) and
// however the log was opened (here without a recalculation, its values as its
// file holds them): every value reckoned over the exposure time is of the new
// one. The log: 20 minutes, worked out for an exposure time of 6 hours; the
// new time "1:30" is one and a half minutes.
TEST_F(DoseJourney, ATaveraLogsNewExposureTimeReachesItsValuesWhileAZoomIsShown)
{
    const auto canteen = surveyLog(clsLog::modeBroadband(), QStringLiteral("Canteen"), 20, 80);
    const float leq = canteen->LeqCumA(0).CalcValue();
    const float measured = 20.0f / 60.0f;
    const float doseMT = DoseFromLeq(leq, 85, 3, measured);
    canteen->objLogOptions.ExposureTime = 6;
    canteen->DoseMTCumA().setValue(doseMT);
    canteen->DoseETCumA().setValue(doseMT * 18);
    canteen->LepdMTCumA().setValue(LepdFromLeq(leq, measured));
    canteen->LepdETCumA().setValue(LepdFromLeq(leq, 6));
    canteen->FullyCalculated = true;
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/canteen.xml")),
                                       {surveyDataSet(QStringLiteral("Canteen check"), QStringLiteral("Tavera S"),
                                                      {canteen})});

    const struct {
        const char *what;
        std::function<void(mdiMain &)> give;
    } paths[] = {
        {"the log's Display Options", [](mdiMain &main) { main.mnuTabC(22)->trigger(); }},
        {"Tools > Settings", [](mdiMain &main) { main.mnuTools(0)->trigger(); }},
    };
    Options().RecalcOnOpen = false;
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    for (const auto &p : paths) {
        SCOPED_TRACE(p.what);
        script.fileNames = {path};
        main.mnuFile(1)->trigger();
        ASSERT_TRUE(waitLoaded(main));
        openLog(w, logKey(*gColFiles.item(1)));
        const std::shared_ptr<clsLog> log = w.mObjLog();
        ASSERT_TRUE(log->IsTaveraMeter());
        ASSERT_FALSE(log->IsRecalculating());
        // Rows 2 to 5 zoomed from the Full Log.
        clickTab(w, eTabFullLog);
        zoom(main, w, 1, 4);
        ASSERT_TRUE(w.mObjDisplayLog()->IsZoomed);
        ASSERT_TRUE(script.answers.isEmpty());

        answerSettingsExposureTime(QStringLiteral("1:30"));
        p.give(main);
        ASSERT_TRUE(waitLoaded(main));
        EXPECT_FLOAT_EQ(log->objLogOptions.ExposureTime, 0.025f);
        // The whole log again.
        zoom(main, w);
        script.answers.clear();
        ASSERT_EQ(w.mObjDisplayLog(), log);

        const float doseET = doseMT * 0.025f / measured;
        EXPECT_NEAR(log->DoseETCumA().CalcValue(), doseET, 1e-4f * doseMT);
        EXPECT_NEAR(log->LepdETCumA().CalcValue(), LepdFromLeq(leq, 0.025f), 0.005f);
        EXPECT_NEAR(log->TWACumA().CalcValue(), TwaFromDose(doseET, 85, 3), 0.005f);
        clickTab(w, eTabCumulativeData);
        EXPECT_EQ(shown(w.lblTWA), QString::number(double(TwaFromDose(doseET, 85, 3)), 'f', 1));

        clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
        script.answers = {AnswerNo};
        main.mnuFile(3)->trigger();
        ASSERT_TRUE(gColFiles.isEmpty());
    }
}

// A zoomed copy given another rule shows every figure of that rule, and keeps
// it: the rule applied in the summary to the zoom alone stays through what the
// log announces afterwards without being given a rule (Force Recalc, a
// calibration date, a new exposure time, which the zoom takes). Rows 2 to 5 of
// the log are four minutes at 100 dB: by hand,
//   Dose %(MT) = 12.5 × (4/60) × 2^((100 − C)/Q): 6.667 % at 85/5, 3.333 % at
//   90/5, 4.714 % at 90/4; Dose %(ET) = Dose %(MT) × ET / (4/60);
//   TWA = Q / log10(2) × log10(Dose %(ET) / 100) + C. A Tavera meter shows its TWA.
TEST_F(DoseJourney, AZoomGivenARuleOfItsOwnKeepsIt)
{
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const float fourMinutes = 4.0f / 60.0f;

    // The zoom's figures against those of its rule and exposure time.
    const auto expectZoomOf = [&](const char *step, qint16 criterion, qint16 exchange, float exposureTime) {
        SCOPED_TRACE(step);
        const std::shared_ptr<clsLog> zoomed = w.mObjDisplayLog();
        ASSERT_TRUE(zoomed->IsZoomed);
        // (No file holds the zoom: the wait for the files' logs does not wait for it.)
        ASSERT_TRUE(waitUntil([&zoomed] { return !zoomed->IsRecalculating(); }));
        ASSERT_EQ(zoomed->Criterion, criterion);
        ASSERT_EQ(zoomed->Exchange, exchange);
        const float doseMT = DoseFromLeq(100, criterion, exchange, fourMinutes);
        const float doseET = doseMT * exposureTime / fourMinutes;
        EXPECT_NEAR(zoomed->DoseMTCumA().CalcValue(), doseMT, 1e-3f * doseMT);
        EXPECT_NEAR(zoomed->DoseETCumA().CalcValue(), doseET, 1e-3f * doseET);
        const float twa = TwaFromDose(doseET, criterion, exchange);
        EXPECT_NEAR(zoomed->TWACumA().CalcValue(), twa, 0.01f);
        for (int i = 1; i <= zoomed->LogIntervals.Count(); ++i)
            EXPECT_NEAR(zoomed->LogIntervals.Record(i).DoseA, doseMT / 4, 1e-3 * doseMT) << "interval " << i;
        clickTab(w, eTabCumulativeData);
        EXPECT_EQ(w.lblCriterion(1)->text(), QString::number(criterion));
        EXPECT_EQ(w.lblExchRate(1)->text(), QString::number(exchange));
        EXPECT_EQ(shown(w.lblDoseMTA), QString::number(double(doseMT), 'f', 1));
        EXPECT_EQ(shown(w.lblDoseETA), QString::number(double(doseET), 'f', 1));
        if (zoomed->IsTaveraMeter()) {
            EXPECT_EQ(shown(w.lblTWA), QString::number(double(twa), 'f', 1));
        }
    };

    // The log's rule, the one applied to the zoom alone, and the log's place in
    // the file (1: a TK 123, 2: a Tavera).
    struct Case {
        qint16 logCriterion, logExchange, zoomCriterion, zoomExchange;
        int position;
    };
    const Case cases[] = {{90, 5, 85, 5, 1}, {90, 5, 85, 5, 2}, {85, 5, 90, 4, 1}, {90, 4, 90, 5, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("the log's rule %1/%2, the zoom's %3/%4")
                         .arg(c.logCriterion)
                         .arg(c.logExchange)
                         .arg(c.zoomCriterion)
                         .arg(c.zoomExchange)
                         .toStdString());
        const auto ofRule = [&c](const QString &name) {
            auto log = loudThenQuiet(name);
            log->Criterion = c.logCriterion;
            log->Exchange = c.logExchange;
            return log;
        };
        const QString path = writeDataFile(
            home.filePath(QStringLiteral("Documents/rule.xml")),
            {surveyDataSet(QStringLiteral("Survey"), QStringLiteral("TK 123"), {ofRule(QStringLiteral("Press"))}),
             surveyDataSet(QStringLiteral("Check"), QStringLiteral("Tavera S"), {ofRule(QStringLiteral("Canteen"))})});
        script.fileNames = {path};
        main.mnuFile(1)->trigger();
        ASSERT_TRUE(waitLoaded(main));
        openLog(w, logKey(*gColFiles.item(1), 1, c.position));
        const std::shared_ptr<clsLog> log = w.mObjLog();
        SCOPED_TRACE(log->IsTaveraMeter() ? "Tavera" : "TK 123");
        clickTab(w, eTabFullLog);
        zoom(main, w, 1, 4);
        expectZoomOf("zoomed", c.logCriterion, c.logExchange, 8);

        // The other rule applied to the zoomed range alone.
        clickTab(w, eTabCumulativeData);
        chooseWithKeys(w.cboCriterion, QString::number(c.zoomCriterion));
        chooseWithKeys(w.cboExchRate, QString::number(c.zoomExchange));
        script.answers = {AnswerNo};
        QTest::mouseClick(w.cmdApplyChanges, Qt::LeftButton);
        ASSERT_TRUE(waitLoaded(main));
        expectZoomOf("the other rule applied to the zoom", c.zoomCriterion, c.zoomExchange, 8);

        // The log worked out afresh: the zoom is too, under its own rule.
        main.EnableMenusAndButtons(MenuCode::TabPopup);
        main.mnuTabC(17)->trigger();
        ASSERT_TRUE(waitLoaded(main));
        expectZoomOf("Force Recalc", c.zoomCriterion, c.zoomExchange, 8);

        // A calibration date applied goes to the log and the zoom alike, and
        // nothing else with it.
        clickTab(w, eTabCumulativeData);
        // The dialogs of the case before may leave no window active.
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        w.txtUserCal->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w.txtUserCal->hasFocus());
        w.txtUserCal->selectAll();
        QTest::keyClicks(w.txtUserCal, QStringLiteral("3/4/2024"));
        QTest::keyClick(w.txtUserCal, Qt::Key_Tab);
        ASSERT_TRUE(w.cmdApplyChanges->isEnabled());
        QTest::mouseClick(w.cmdApplyChanges, Qt::LeftButton);
        ASSERT_TRUE(waitLoaded(main));
        EXPECT_EQ(log->CalibDate.FileText(), QStringLiteral("03/04/2024"));
        EXPECT_EQ(w.mObjDisplayLog()->CalibDate.FileText(), QStringLiteral("03/04/2024"));
        expectZoomOf("a calibration date applied", c.zoomCriterion, c.zoomExchange, 8);

        // The log given a new exposure time: the zoom takes it under its own rule.
        changeExposureTime(main, QStringLiteral("04:00:00"));
        ASSERT_TRUE(waitLoaded(main));
        expectZoomOf("a new exposure time", c.zoomCriterion, c.zoomExchange, 4);
        EXPECT_EQ(log->Criterion, c.logCriterion) << "the log keeps its own rule throughout";
        EXPECT_EQ(log->Exchange, c.logExchange);

        zoom(main, w);
        clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
        script.answers = {AnswerNo};
        main.mnuFile(3)->trigger();
        ASSERT_TRUE(gColFiles.isEmpty());
        script.answers.clear();
        script.messages.clear();
    }
}

// A rule applied on the Cumultv (Data) tab is worked out by a pass on the
// worker: until the pass answers the log counts as busy (File > Open and the
// toolbar's Open are off, as every command that waits for an idle log), whether
// the rule went to the log and its zoom (Yes) or to the zoomed range alone
// (No); once it has answered they are on again.
TEST_F(DoseJourney, ARulesPassMakesTheLogBusyWhetherItIsTheLogsOrItsZooms)
{
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    script.fileNames = {writeDataFile(home.filePath(QStringLiteral("Documents/busy.xml")),
                                      {surveyDataSet(QStringLiteral("Survey"), QStringLiteral("TK 123"),
                                                     {loudThenQuiet(QStringLiteral("Press"))})})};
    main.mnuFile(1)->trigger();
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    QAction *openButton = main.ToolbarButton(QStringLiteral("OPEN"));
    ASSERT_NE(openButton, nullptr);
    struct Case {
        const char *what;
        qint16 answer;
        const char *criterion;
    };
    const Case cases[] = {{"the zoomed range alone", AnswerNo, "85"}, {"the log and its zoom", AnswerYes, "80"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clickTab(w, eTabFullLog);
        zoom(main, w, 1, 4);
        const std::shared_ptr<clsLog> zoomed = w.mObjDisplayLog();
        ASSERT_TRUE(zoomed->IsZoomed);
        ASSERT_TRUE(waitUntil([&zoomed] { return !zoomed->IsRecalculating(); }));
        ASSERT_TRUE(waitUntil([openButton] { return openButton->isEnabled(); }));

        clickTab(w, eTabCumulativeData);
        chooseWithKeys(w.cboCriterion, QString::fromLatin1(c.criterion));
        script.answers = {c.answer};
        QTest::mouseClick(w.cmdApplyChanges, Qt::LeftButton);
        ASSERT_TRUE(zoomed->IsRecalculating()) << "the zoom's pass has not answered yet";
        EXPECT_FALSE(openButton->isEnabled());
        main.EnableMenusAndButtons(MenuCode::File);
        EXPECT_FALSE(main.mnuFile(1)->isEnabled());

        EXPECT_TRUE(waitUntil([&zoomed] { return !zoomed->IsRecalculating(); }));
        ASSERT_TRUE(waitLoaded(main));
        EXPECT_TRUE(waitUntil([openButton] { return openButton->isEnabled(); })) << "the pass has answered";
        main.EnableMenusAndButtons(MenuCode::File);
        EXPECT_TRUE(main.mnuFile(1)->isEnabled());
        EXPECT_EQ(zoomed->Criterion, QString::fromLatin1(c.criterion).toShort());
        script.answers.clear();
        script.messages.clear();
    }
}

// An old dose meter that records no exchange rate counted its doses by the
// energy rule: the log's doses are those of the same rule, the sum of its
// intervals' doses, however the file is opened and once saved and opened
// again. Its file: a TK156 "Shift" of five ten-minute intervals from 08:00,
// criterion 85, whose doses add up to 20.0 + 30.0 + 25.5 + 23.6 + 20.0 =
// 119.1 % over the 50 minutes measured: 142.9 % an hour, 1143 % over 8 hours.
TEST_F(DoseJourney, AnOldDoseMeterWithoutAnExchangeRateShowsTheSumOfItsIntervalsDoses)
{
    QStringList lines = {QStringLiteral("1"), QStringLiteral("Dosimeter,TK156,54321,4,a,b,c,d,e,1"),
                         QStringLiteral("Shift"), QStringLiteral("1"),
                         QStringLiteral("x,08,00,00,04,03,2024,a,b,c,85,1143.4,119.1,100.9,93.1,142.9,"
                                        "108.2,100.9,4.1,0,10"),
                         QStringLiteral("Left ear,5,0,Y,N")};
    for (const double dose : {20.0, 30.0, 25.5, 23.6, 20.0})
        lines << QString::number(dose, 'f', 1) + QLatin1Char(',')
                     + QString::number(85.0 + 10.0 * std::log10(dose * 8.0 / (100.0 / 6.0)), 'f', 1);
    const QString path = home.filePath(QStringLiteral("Documents/shift.hw2"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    file.close();

    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const auto open = [&](const QString &which) {
        script.fileNames = {which};
        main.mnuFile(1)->trigger();
        ASSERT_TRUE(waitLoaded(main));
        openLog(w, logKey(*gColFiles.item(1)));
        ASSERT_EQ(w.mObjLog()->Exchange, 0);
    };
    const auto close = [&] {
        clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
        main.mnuFile(3)->trigger();
        ASSERT_TRUE(gColFiles.isEmpty());
    };
    // The summary's doses, and that of the row an exposure calculator makes of
    // the log (dragged onto another log's calculator).
    const auto doses = [&] {
        const QString row =
            QString::number(double(DoseCalcView::LogAsDoseSample(*w.mObjLog(), clsLog())->getDose().Value()), 'f', 0);
        clickTab(w, eTabCumulativeData);
        return QStringList{shown(w.lblDoseMTA), shown(w.lblDoseETA), w.lblDoseHour(0)->text(), row};
    };
    const QStringList sum{"119.1", "1143", "142.9", "1143"};

    for (const bool recalculated : {true, false}) {
        SCOPED_TRACE(recalculated ? "opened with a recalculation" : "opened without");
        Options().RecalcOnOpen = recalculated;
        open(path);
        EXPECT_EQ(doses(), sum);
        close();
    }

    // Worked out afresh, saved as a data file, and opened again both ways.
    Options().RecalcOnOpen = true;
    open(path);
    clickTab(w, eTabCumulativeData);
    main.mnuTabC(17)->trigger();
    ASSERT_TRUE(waitLoaded(main));
    EXPECT_EQ(doses(), sum);
    const QStringList before = everythingShown(w);
    const QString saved = home.filePath(QStringLiteral("Documents/shift.xml"));
    script.fileNames = {saved};
    clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
    main.mnuFile(6)->trigger();
    ASSERT_TRUE(QFileInfo::exists(saved));
    // Saved as a data file, the old format's file is told it will not open in
    // older programs.
    ASSERT_EQ(script.messages.size(), 1);
    script.messages.clear();
    close();
    for (const bool recalculated : {true, false}) {
        SCOPED_TRACE(recalculated ? "saved, opened with a recalculation" : "saved, opened without");
        Options().RecalcOnOpen = recalculated;
        open(saved);
        EXPECT_EQ(doses(), sum);
        EXPECT_EQ(everythingShown(w), before);
        close();
    }
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}
