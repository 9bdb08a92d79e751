// The program as a user meets it, each case against a baseline of the same run:
//
// - start-up until the first Explorer window shows (no splash wait), against a
//   bare QApplication showing an empty QMainWindow with a QMdiArea; both are
//   fresh processes of this program started in child mode on the same platform
//   (the display's when there is one, else offscreen; the label names it), timed
//   from the start of the process to the line it prints once its window is
//   exposed and painted ("xBare");
// - opening the 100,000-interval broadband file through the main window and
//   clicking its log in the Explorer window until the Full Log chart is drawn
//   with every interval, against pugixml's bare parse of the file ("xParse");
// - switching between the tabs of that log already drawn, one click on the tab
//   strip and the paint that follows, against the same parse ("xParse");
// - long logs (100,000 and 1,000,000 broadband intervals, 100,000 third-octave
//   ones), each run a fresh process of this program in child mode that opens the
//   file through the main window while a 10 ms timer runs on the main thread. The
//   longest gap between its ticks is the longest the window could not react:
//   "openStallMs" while the open command runs, "loadStallMs" from its return
//   until the log's intervals are loaded (and recalculated, when the options
//   recalculate on opening), and "stallMaxMs" over the whole case, every drawing
//   and recalculation included (the measuring's own waits for memory figures
//   left out). Each step's time is "...Ms", its longest stall "...StallMs".
//   BM_LongLogLoad then clicks the log ("draw": until its Full Log chart is
//   drawn), draws every tab but the protector comparison ("tabs"), saves the file
//   under a new name ("save") and closes it ("close"), and reports memory as the
//   kernel counts the resident size above what the started program held:
//   "peakMB" the high-water mark until loaded, "heldMB" once loaded, "chartHeldMB"
//   once the chart is drawn, "chartXHeld" the last over the one before.
//   BM_LongLogShownWhileLoading clicks the log at once, as a user who waits for
//   it, so that the log's change handlers redraw the window as its values come
//   in; "loadStallMs" runs there until the chart is drawn. BM_LongLogRecalc draws
//   the log, then applies a new criterion on the cumulative data tab ("recalc":
//   until that tab shows the recalculated values and the Full Log is drawn again),
//   then leaves a third of the intervals out as the interval wizard does ("cut":
//   until recalculated and drawn again).
//   BM_LongLogQuitWhileLoading quits while the intervals load ("quit": until the
//   main window has closed and the program's end has stopped the worker and
//   freed what it let go), BM_LongLogQuitWhileOpening 0.3 s into the open
//   (asking again once the window would take it, if it did not). Each case runs several processes: the means, and the
//   least and the most of the stalls ("...Min", "...Max"), say how much a busy
//   machine moved them.
//
// Settings and user data go to a temporary folder, never the user's own.

#include "BenchFiles.h"

#include "BackgroundRelease.h"
#include "WorkerThread.h"

#include "ChartControl.h"
#include "CorvexApplication.h"
#include "ExplorerTree.h"
#include "ExplorerViews.h"
#include "Main.h"
#include "NodeKeys.h"
#include "TabSet.h"
#include "basDialogs.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "frmExplorer.h"
#include "mdiMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QTabBar>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

const char kChildBare[] = "--start-bare";
const char kChildProgram[] = "--start-program";
const char kShownLine[] = "shown";

// Lets events run until `done` holds; false after a minute without it.
bool waitFor(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Child side: once the window is on screen and painted, says so and leaves at
// once (what the process does after is not part of its start-up).
[[noreturn]] void reportShown(QWidget &window)
{
    if (!QTest::qWaitForWindowExposed(&window))
        _exit(1);
    QCoreApplication::processEvents();
    std::fputs(kShownLine, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    _exit(0);
}

int runChild(int argc, char **argv, bool program)
{
    CorvexApplication app(argc, argv);
    if (!program) {
        QMainWindow window;
        window.setCentralWidget(new QMdiArea(&window));
        window.showMaximized();
        reportShown(window);
    }
    QGuiApplication::setDesktopFileName(QStringLiteral("corvexpro"));
    SetSplashWaitSeconds(0);
    Main({});
    reportShown(MainWindow());
}

// Parent side: one start of this program in child mode, timed until it reports
// its window shown.
void timeStart(benchmark::State &state, const char *mode, Stopwatch &watch)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    watch.start();
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    bool shown = false;
    while (!shown && child.waitForReadyRead(60000))
        shown = child.readAll().contains(kShownLine);
    watch.stop();
    child.waitForFinished(60000);
    if (!shown)
        state.SkipWithError("the child did not show its window");
}

double gBareSeconds = 0;

void BM_StartBareWindow(benchmark::State &state)
{
    Stopwatch watch;
    for (auto _ : state)
        timeStart(state, kChildBare, watch);
    state.SetLabel(QGuiApplication::platformName().toStdString());
    if (state.iterations() > 0)
        gBareSeconds = watch.seconds() / double(state.iterations());
}
BENCHMARK(BM_StartBareWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_StartProgram(benchmark::State &state)
{
    Stopwatch watch;
    for (auto _ : state)
        timeStart(state, kChildProgram, watch);
    if (gBareSeconds > 0 && state.iterations() > 0)
        state.counters["xBare"] = watch.seconds() / double(state.iterations()) / gBareSeconds;
    state.SetLabel(QGuiApplication::platformName().toStdString());
}
BENCHMARK(BM_StartProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

BENCHMARK_CAPTURE(BM_Parse, broadband, kBroadband)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// The program itself, started once in this process as the program starts.
mdiMain &program()
{
    static bool started = false;
    if (!started) {
        started = true;
        SetSplashWaitSeconds(0);
        Main({});
        if (!QTest::qWaitForWindowExposed(&MainWindow()))
            qWarning("The main window was not exposed");
    }
    return MainWindow();
}

std::shared_ptr<clsFile> openedFile(const QString &path)
{
    for (const auto &e : gColFiles)
        if (e.item->FileName == path)
            return e.item;
    return nullptr;
}

std::shared_ptr<clsLog> firstLog(const clsFile &file, qint16 mode = kBroadband.mode)
{
    return file.InstrumentDatas.item(1)->CollectionForMode(mode)->item(1);
}

QChar logTag(qint16 mode)
{
    return mode == 2 ? NodeTag::ThirdOctave : mode == 1 ? NodeTag::Octave : NodeTag::Broadband;
}

bool isLoaded(const clsLog &log)
{
    return !log.IntervalsToLoad && !log.IntervalsLoading && !log.IntervalsRecalculating;
}

// The log is opened in the window and its Full Log chart holds every interval,
// with its line (a chart may work a long line out off the main thread: until it
// is in, "linePending" says so).
bool isDrawn(frmExplorer &w, const std::shared_ptr<clsLog> &log)
{
    const ChartControl *chart = w.chaTab(eTabFullLog);
    return isLoaded(*log) && w.mObjLog() == log && w.tabLog->Tab() == eTabFullLog && w.IsTabDrawn(eTabFullLog)
           && chart->RowCount() == log->LogIntervals.Count() && !chart->property("linePending").toBool();
}

// Clicks the log's node in the Explorer window's tree, as a user does.
bool clickLog(frmExplorer &w, const clsFile &file, const clsLog &log, qint16 mode = kBroadband.mode)
{
    const auto set = file.InstrumentDatas.item(1);
    QTreeWidgetItem *node = w.tvwTreeView->FindNode(LogNodeKey(logTag(mode), log.LogId, set->InsDataId, file.FileId));
    if (!node)
        return false;
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    w.tvwTreeView->scrollToItem(node);
    QTest::mouseClick(w.tvwTreeView->viewport(), Qt::LeftButton, {}, w.tvwTreeView->visualItemRect(node).center());
    return true;
}

// Opens the file as a path given to the program, waits for its log to load (and
// be recalculated, as the options ask for on opening), and clicks the log in the
// Explorer window; returns once the Full Log chart holds every interval and the
// window has painted. A log clicked while it still loads is not opened: the
// program says so and the user clicks again later.
frmExplorer *openAndDraw(mdiMain &main, const QString &path)
{
    const qsizetype boxes = GetDialogScript()->messages.size();
    if (!main.OpenFile(path, true))
        return nullptr;
    const auto file = openedFile(QFileInfo(path).absoluteFilePath());
    frmExplorer *w = main.ActiveExplorer();
    if (!file || !w)
        return nullptr;
    const auto log = firstLog(*file);
    if (!waitFor([&] { return isLoaded(*log); }) || !clickLog(*w, *file, *log) || !waitFor([&] { return isDrawn(*w, log); }))
        return nullptr;
    QCoreApplication::processEvents();
    return GetDialogScript()->messages.size() == boxes ? w : nullptr;
}

void closeAll(mdiMain &main)
{
    while (gColFiles.count() > 0)
        main.CloseFile(gColFiles.item(1));
    QCoreApplication::processEvents();
}

void BM_OpenToFullLogDrawn(benchmark::State &state)
{
    mdiMain &main = program();
    const QString path = MakeBenchFile(kBroadband);
    Stopwatch watch;
    for (auto _ : state) {
        watch.start();
        frmExplorer *w = openAndDraw(main, path);
        watch.stop();
        if (!w) {
            state.SkipWithError("the Full Log chart was not drawn");
            break;
        }
        state.PauseTiming();
        closeAll(main);
        state.ResumeTiming();
    }
    closeAll(main);
    ReportAgainstParse(state, kBroadband, watch);
}
BENCHMARK(BM_OpenToFullLogDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

bool clickTab(frmExplorer &w, int t)
{
    QTabBar *bar = w.tabLog->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
    QCoreApplication::processEvents();
    return w.tabLog->Tab() == t;
}

// Clicks every tab the log shows but the protector comparison (which asks for a
// protector first), and answers those drawn without a box: the tabs a user
// switches between once each has been seen.
QList<int> drawEachTab(frmExplorer &w)
{
    QList<int> tabs;
    for (int t = 0; t < kExplorerTabCount; ++t) {
        if (t == eTabCompareHPD || !w.tabLog->TabVisible(t))
            continue;
        const qsizetype boxes = GetDialogScript()->messages.size();
        if (clickTab(w, t) && waitFor([&] { return w.IsTabDrawn(t); }) && GetDialogScript()->messages.size() == boxes)
            tabs << t;
        else
            qWarning("Tab %d is left out: %s", t, qPrintable(GetDialogScript()->messages.size() > boxes
                                                                 ? GetDialogScript()->messages.constLast().prompt
                                                                 : QStringLiteral("not drawn")));
    }
    return tabs;
}

void BM_SwitchDrawnTabs(benchmark::State &state)
{
    mdiMain &main = program();
    frmExplorer *w = openAndDraw(main, MakeBenchFile(kBroadband));
    const QList<int> tabs = w ? drawEachTab(*w) : QList<int>();
    if (tabs.size() < 2) {
        state.SkipWithError("no tabs to switch between");
        closeAll(main);
        return;
    }
    Stopwatch watch;
    qsizetype next = 0;
    for (auto _ : state) {
        watch.start();
        const bool switched = clickTab(*w, tabs.at(next));
        watch.stop();
        if (!switched) {
            state.SkipWithError("the tab did not switch");
            break;
        }
        next = (next + 1) % tabs.size();
    }
    state.counters["tabs"] = double(tabs.size());
    // The next log opened in the window shows its Full Log first.
    clickTab(*w, eTabFullLog);
    closeAll(main);
    ReportAgainstParse(state, kBroadband, watch);
}
BENCHMARK(BM_SwitchDrawnTabs)->Unit(benchmark::kMillisecond)->UseRealTime();

const char kChildLongLog[] = "--long-log";

// The longest gap between the ticks of a 10 ms timer on the main thread, per
// phase and over the whole case: how long at most the window could not react to
// anything. The measuring's own waits (memory read after the background releases)
// are left out.
class TickGaps {
public:
    TickGaps()
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this] { tick(); });
        mTimer.setTimerType(Qt::PreciseTimer);
        mClock.start();
        mTimer.start(10);
    }
    // The longest gap since the last call, the one running now included.
    double phase()
    {
        tick();
        const qint64 longest = mLongest;
        mLongest = 0;
        return double(longest) / 1e6;
    }
    // Forgets the time since the last tick (the measuring's own wait).
    void skip() { mLast = mClock.nsecsElapsed(); }
    // Counts a longest gap taken out of the running phase back into it.
    void carry(double ms) { mLongest = std::max(mLongest, qint64(ms * 1e6)); }
    // The longest gap of every phase so far.
    double overall() const { return double(mOverall) / 1e6; }

private:
    void tick()
    {
        const qint64 now = mClock.nsecsElapsed();
        mLongest = std::max(mLongest, now - mLast);
        mOverall = std::max(mOverall, mLongest);
        mLast = now;
    }
    QTimer mTimer;
    QElapsedTimer mClock;
    qint64 mLast = 0;
    qint64 mLongest = 0;
    qint64 mOverall = 0;
};

// What a long-log case does once the file is open.
enum class LongLogCase {
    Load,         // waits for the load, draws the Full Log and every tab, saves as, closes
    ShownWhileLoading,   // clicks the log at once and waits for its Full Log
    Recalc,       // as Load up to the Full Log, then a new criterion applied
    QuitWhileLoading,    // quits while the intervals load
    QuitWhileOpening,    // quits while the file is being opened (parsed)
};

const char *caseName(LongLogCase c)
{
    switch (c) {
    case LongLogCase::Load: return "load";
    case LongLogCase::ShownWhileLoading: return "shown";
    case LongLogCase::Recalc: return "recalc";
    case LongLogCase::QuitWhileLoading: return "quit";
    case LongLogCase::QuitWhileOpening: return "quit-opening";
    }
    return "";
}

// Clicks a tab and waits until it is drawn (the comparison tab is left out: it
// asks for a protector first).
bool drawTab(frmExplorer &w, int t)
{
    return clickTab(w, t) && waitFor([&] { return w.IsTabDrawn(t); });
}

// Child side of the long-log cases: starts the program, opens the file through
// the main window, does what the case does and prints its figures as
// "name=value" words.
int runLongLogChild(int argc, char **argv, const QString &path, qint16 mode, const QString &which)
{
    CorvexApplication app(argc, argv);
    DialogScript script;
    SetDialogScript(&script);
    mdiMain &main = program();
    QCoreApplication::processEvents();
    LongLogCase kind = LongLogCase::Load;
    for (LongLogCase c : {LongLogCase::Load, LongLogCase::ShownWhileLoading, LongLogCase::Recalc,
                          LongLogCase::QuitWhileLoading, LongLogCase::QuitWhileOpening})
        if (which == QLatin1String(caseName(c)))
            kind = c;
    const double before = ProcessStatusBytes("VmRSS");
    ResetPeakResidentSize();
    std::map<std::string, double> figures;
    // Lets what the last step left queued (releases of workers, documents and
    // records) run, outside the stall figures.
    TickGaps gaps;
    const auto settle = [&gaps] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        WaitForBackgroundReleases();
        gaps.skip();
    };
    QElapsedTimer clock;
    const auto timed = [&](const char *name, const std::function<bool()> &step) {
        gaps.phase();
        clock.restart();
        const bool done = step();
        QCoreApplication::processEvents();
        figures[std::string(name) + "Ms"] = double(clock.nsecsElapsed()) / 1e6;
        figures[std::string(name) + "StallMs"] = gaps.phase();
        return done;
    };

    if (kind == LongLogCase::QuitWhileOpening) {
        // The user quits 0.3 s into the open. A quit the window does not take then
        // is asked for again as soon as it would (the open has returned): "quitMs"
        // runs from the first request until the window has gone and the program's
        // end has stopped the worker and freed what it let go.
        QElapsedTimer since;
        QTimer::singleShot(300, &main, [&] {
            since.start();
            main.close();
        });
        main.OpenFile(path, true);
        if (!since.isValid())
            return 1;
        if (main.isVisible())
            main.close();
        if (!waitFor([&] { return !main.isVisible() && gColFiles.count() == 0; }))
            return 1;
        figures["closedMs"] = double(since.nsecsElapsed()) / 1e6;
        StopIntervalWorkerThread();
        WaitForBackgroundReleases();
        figures["quitMs"] = double(since.nsecsElapsed()) / 1e6;
        for (const auto &[name, value] : figures)
            std::printf("%s=%.3f ", name.c_str(), value);
        std::printf("\n");
        std::fflush(stdout);
        _exit(0);
    }

    clock.start();
    if (!main.OpenFile(path, true))
        return 1;
    figures["openStallMs"] = gaps.phase();
    figures["openMs"] = double(clock.nsecsElapsed()) / 1e6;
    auto file = openedFile(QFileInfo(path).absoluteFilePath());
    frmExplorer *w = main.ActiveExplorer();
    if (!file || !w)
        return 1;
    auto log = firstLog(*file, mode);
    const auto drawn = [&] { return isDrawn(*w, log); };

    switch (kind) {
    case LongLogCase::QuitWhileOpening:   // measured above
        return 1;
    case LongLogCase::ShownWhileLoading:
        // Clicked while it loads: the window opens it once its values are in.
        if (!clickLog(*w, *file, *log, mode) || !waitFor(drawn))
            return 1;
        // The drawing the chart queued is painted.
        QCoreApplication::processEvents();
        figures["loadStallMs"] = gaps.phase();
        break;
    case LongLogCase::QuitWhileLoading: {
        // The timer has started the load once the open returned; a user quits
        // while the records are being read.
        if (!waitFor([&] { return log->IntervalsLoading; }))
            return 1;
        QTest::qWait(200);
        // Only the program holds the file now, as when a user quits.
        log.reset();
        file.reset();
        gaps.phase();
        clock.restart();
        main.close();
        const bool closed = !main.isVisible() && gColFiles.count() == 0;
        figures["closedMs"] = double(clock.nsecsElapsed()) / 1e6;
        figures["quitStallMs"] = gaps.phase();
        // What the program's end does after the window has gone: the worker
        // stopped, what was let go freed.
        StopIntervalWorkerThread();
        figures["workerStoppedMs"] = double(clock.nsecsElapsed()) / 1e6;
        WaitForBackgroundReleases();
        figures["quitMs"] = double(clock.nsecsElapsed()) / 1e6;
        if (!closed)
            return 1;
        break;
    }
    case LongLogCase::Load:
    case LongLogCase::Recalc: {
        clock.restart();
        if (!waitFor([&] { return isLoaded(*log); }))
            return 1;
        figures["loadMs"] = double(clock.nsecsElapsed()) / 1e6;
        figures["loadStallMs"] = gaps.phase();
        settle();
        figures["peakMB"] = (ProcessStatusBytes("VmHWM") - before) / 1e6;
        figures["heldMB"] = (ProcessStatusBytes("VmRSS") - before) / 1e6;
        if (!timed("draw", [&] { return clickLog(*w, *file, *log, mode) && waitFor(drawn); }))
            return 1;
        settle();
        figures["chartHeldMB"] = (ProcessStatusBytes("VmRSS") - before) / 1e6;
        figures["chartXHeld"] = figures["chartHeldMB"] / figures["heldMB"];
        if (kind == LongLogCase::Recalc) {
            // A new criterion on the cumulative data tab, applied (the question
            // answered Yes), until the tab shows the new values; then the Full Log.
            if (!drawTab(*w, eTabCumulativeData))
                return 1;
            settle();
            const QString criterion = log->Criterion == 90 ? QStringLiteral("85") : QStringLiteral("90");
            // Chosen with the keys, as a user does.
            QComboBox *box = w->cboCriterion;
            const int index = box->findText(criterion);
            if (index < 0)
                return 1;
            box->setFocus();
            while (box->currentIndex() != index)
                QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
            if (!w->cmdApplyChanges->isEnabled())
                return 1;
            script.answers << AnswerYes;
            if (!timed("recalc", [&] {
                    QTest::mouseClick(w->cmdApplyChanges, Qt::LeftButton);
                    return waitFor([&] {
                        return log->Criterion == criterion.toShort() && !log->IntervalsRecalculating
                               && w->IsTabDrawn(eTabCumulativeData);
                    }) && drawTab(*w, eTabFullLog) && waitFor(drawn);
                }))
                return 1;
            // A range left out (what the interval wizard's Finish does to the log:
            // its cut ranges, then a full recalculation), until the Full Log is
            // drawn again without it.
            settle();
            if (!timed("cut", [&] {
                    log->LogIntervals.CutIntervals = {QStringLiteral("%1~%2").arg(log->LogIntervals.Count() / 3).arg(
                        log->LogIntervals.Count() / 2)};
                    log->LogIntervals.IntervalsToBeIncluded = false;
                    log->RecalcValues(4);
                    return waitFor([&] { return !log->IntervalsRecalculating; }) && waitFor(drawn);
                }))
                return 1;
            break;
        }
        // Each tab drawn, its longest stall reported by the tab's number.
        if (!timed("tabs", [&] {
                double longest = 0;
                for (int t = 0; t < kExplorerTabCount; ++t) {
                    if (t == eTabCompareHPD || !w->tabLog->TabVisible(t))
                        continue;
                    longest = std::max(longest, gaps.phase());
                    if (!drawTab(*w, t))
                        return false;
                    const double stall = gaps.phase();
                    figures["tab" + std::to_string(t) + "StallMs"] = stall;
                    longest = std::max(longest, stall);
                }
                gaps.carry(longest);
                return drawTab(*w, eTabFullLog) && waitFor(drawn);
            }))
            return 1;
        settle();
        QTemporaryDir saved;
        script.fileNames << saved.filePath(QStringLiteral("saved.xml"));
        if (!timed("save", [&] { return main.SaveFile(file, true); }))
            return 1;
        settle();
        if (!timed("close", [&] {
                main.CloseFile(file);
                return gColFiles.count() == 0;
            }))
            return 1;
        break;
    }
    }
    figures["stallMaxMs"] = gaps.overall();
    // The boxes a case meets: the log clicked while it loads says so; a new
    // criterion asks before it recalculates.
    const qsizetype expected = kind == LongLogCase::ShownWhileLoading || kind == LongLogCase::Recalc ? 1 : 0;
    if (script.messages.size() > expected) {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(script.messages.constLast().prompt));
        return 1;
    }
    for (const auto &[name, value] : figures)
        std::printf("%s=%.3f ", name.c_str(), value);
    std::printf("\n");
    std::fflush(stdout);
    // Closing the program is not measured (but where quitting is the case).
    _exit(0);
}

// Parent side: one child process per iteration; each figure's mean, and the
// least and the most of the stalls.
void BM_LongLog(benchmark::State &state, const BenchShape &shape, LongLogCase kind)
{
    const QString path = MakeBenchFile(shape);
    std::map<std::string, std::vector<double>> runs;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kChildLongLog), path, QString::number(shape.mode),
                     QLatin1String(caseName(kind))});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        for (const QByteArray &word : child.readAllStandardOutput().simplified().split(' ')) {
            const qsizetype eq = word.indexOf('=');
            if (eq > 0)
                runs[word.left(eq).toStdString()].push_back(word.mid(eq + 1).toDouble());
        }
    }
    for (const auto &[name, values] : runs) {
        if (values.empty())
            continue;
        double sum = 0;
        for (double v : values)
            sum += v;
        state.counters[name] = sum / double(values.size());
        if (name.find("Stall") != std::string::npos) {
            state.counters[name + "Min"] = *std::min_element(values.begin(), values.end());
            state.counters[name + "Max"] = *std::max_element(values.begin(), values.end());
        }
    }
}

#define LONG_LOG_CASES(label, shape, iterations)                                                                  \
    BENCHMARK_CAPTURE(BM_LongLog, LongLogLoad/label, shape, LongLogCase::Load)                                    \
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);                                   \
    BENCHMARK_CAPTURE(BM_LongLog, LongLogShownWhileLoading/label, shape, LongLogCase::ShownWhileLoading)          \
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);                                   \
    BENCHMARK_CAPTURE(BM_LongLog, LongLogRecalc/label, shape, LongLogCase::Recalc)                                \
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);                                   \
    BENCHMARK_CAPTURE(BM_LongLog, LongLogQuitWhileLoading/label, shape, LongLogCase::QuitWhileLoading)            \
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);                                   \
    BENCHMARK_CAPTURE(BM_LongLog, LongLogQuitWhileOpening/label, shape, LongLogCase::QuitWhileOpening)            \
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations)

LONG_LOG_CASES(100k, kBroadband, 5);
LONG_LOG_CASES(third_octave_100k, kThirdOctaveLong, 3);
LONG_LOG_CASES(1M, kBroadbandMillion, 3);

} // namespace

int main(int argc, char **argv)
{
    // The children inherit the platform and the folders from this process.
    if (argc > 1 && (qstrcmp(argv[1], kChildBare) == 0 || qstrcmp(argv[1], kChildProgram) == 0))
        return runChild(argc, argv, qstrcmp(argv[1], kChildProgram) == 0);

    // The desktop's own platform when there is a display (scripts/bench gives it
    // a virtual one), as the program meets its users; offscreen otherwise.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings and data of a user who has never run the program.
    QTemporaryDir home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(home.filePath(QString::fromLatin1(name))));

    if (argc > 4 && qstrcmp(argv[1], kChildLongLog) == 0)
        return runLongLogChild(argc, argv, QString::fromLocal8Bit(argv[2]), qint16(QByteArray(argv[3]).toShort()),
                               QString::fromLatin1(argv[4]));

    CorvexApplication app(argc, argv);
    // Boxes are answered, never waited for.
    DialogScript script;
    SetDialogScript(&script);
    return RunBenchmarks(argc, argv);
}
