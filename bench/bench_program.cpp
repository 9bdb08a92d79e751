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
//   ones; 10,000 broadband ones for the load case only, to show which steps cost
//   the same whatever the log's length), each run a fresh process of this program
//   in child mode that opens the file through the main window while a 10 ms timer
//   runs on the main thread. The longest gap between its ticks is the longest the
//   window could not react: "openStallMs" while the open command runs,
//   "loadStallMs" from its return until the log's intervals are loaded (and
//   recalculated, when the options recalculate on opening), and "stallMaxMs" over
//   the whole case, every drawing and recalculation included (the measuring's own
//   waits for memory figures left out). Beside each, "...StallCpuMs" and
//   "stallCpuMaxMs": the most CPU time the main thread itself used within one gap
//   (its CPU clock read at each tick), which a busy machine cannot lengthen, so
//   that a stall of the program's own is told from one of waiting for a CPU.
//   Each step's time is "...Ms".
//   BM_LongLogLoad then folds the tree up to the file and unfolds it again by
//   its expand marks down to the log ("expand"), clicks the log ("draw": until
//   its Full Log chart is drawn), draws every tab ("tabs", each "tab<n>...": the
//   protector comparison with the protector chosen in its dialog), opens Tools >
//   Settings ("settingsShown" until it shows) and closes it with OK
//   ("settings"), saves the file under a new name ("save"; "writeMs" writing as
//   many bytes and flushing them to the same disk, "saveXWrite" the save over
//   that) and closes it ("close"), and reports memory as the kernel counts the
//   resident size above what the started program held: "peakMB" the high-water
//   mark until loaded, "heldMB" once loaded, "chartHeldMB" once the chart is
//   drawn, "chartXHeld" the last over the one before.
//   BM_LongLogShownWhileLoading clicks the log at once, as a user who waits for
//   it, so that the log's change handlers redraw the window as its values come
//   in; "loadStallMs" runs there until the chart is drawn. BM_LongLogRecalc draws
//   the log, then applies a new criterion on the cumulative data tab ("recalc":
//   until that tab shows the recalculated values and the Full Log is drawn again),
//   then leaves a third of the intervals out as the interval wizard does ("cut":
//   until recalculated and drawn again). BM_LongLogOpenByDialog opens the file
//   through File > Open and its dialog, and waits for the load.
//   BM_LongLogQuitWhileLoading quits while the intervals load ("quit": until the
//   main window has closed), BM_LongLogQuitWhileOpening 0.1 s into the open
//   (asking again once the window would take it, if it did not; "quitWhileOpening"
//   the share of runs that asked before the open had returned); there the
//   program then ends as it does (the application goes, its end stops the worker)
//   and "quitMs" runs from the request to quit until the parent sees the process
//   end. BM_LongLogCloseWhileLoading closes the file while its intervals load
//   ("close") and goes on for a second ("afterClose": what the close let go is
//   freed meanwhile; "releasedAfterMs" until it has been). Each case runs several
//   processes: the means, and the least and the most of the stalls and quitting
//   times ("...Min", "...Max"), say how much a busy machine moved them.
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
#include "basHPD.h"
#include "basSoftwareByFirm.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "frmExplorer.h"
#include "frmHPD.h"
#include "frmOptions.h"
#include "mdiMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTreeWidget>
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
#include <ctime>
#include <map>
#include <unistd.h>
#include <utility>

namespace {

const char kChildBare[] = "--start-bare";
const char kChildProgram[] = "--start-program";
const char kShownLine[] = "shown";

// Lets events run until `done` holds; false after three minutes without it. The
// main thread sleeps between events (as the program's own event loop does),
// woken at least every 5 ms to look again: a busy wait would count as the main
// thread's own time and take a CPU from the threads it waits for.
bool waitFor(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(180000);
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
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
    return !log.IntervalsToCome() && !log.IsLoadingIntervals() && !log.IsRecalculating();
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

// Opening a long log with the recalculation on open asks first whether to
// recalculate it (it takes a while): the bench answers Yes, so its figures are
// those of the log recalculated on open, and the question is no unexpected box.
// Held around an open.
class RecalculationOnOpenAnswered {
public:
    RecalculationOnOpenAnswered() { GetDialogScript()->answers.append(AnswerYes); }
    ~RecalculationOnOpenAnswered()
    {
        DialogScript &script = *GetDialogScript();
        const qsizetype asked = script.messages.removeIf([](const DialogScript::Message &m) {
            return m.prompt.startsWith(QLatin1String("Recalculating this log may take"));
        });
        // An open stopped before it asked leaves the answer to no other box.
        if (asked == 0 && !script.answers.isEmpty() && script.answers.constLast() == AnswerYes)
            script.answers.removeLast();
    }
    RecalculationOnOpenAnswered(const RecalculationOnOpenAnswered &) = delete;
    RecalculationOnOpenAnswered &operator=(const RecalculationOnOpenAnswered &) = delete;
};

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
    {
        const RecalculationOnOpenAnswered yes;
        if (!main.OpenFile(path, true))
            return nullptr;
    }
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

// The calling thread's own CPU time: what it ran, not what it waited for (a
// CPU, the disk, a lock).
qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The machine's monotonic clock, one for every process: a moment a child notes
// can be set against its parent's.
qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A stall: the longest gap between ticks (wall clock), and the most CPU time the
// main thread itself used within one gap. A busy machine lengthens the first
// (the thread waits for a CPU) but not the second.
struct Stall {
    double wallMs = 0;
    double cpuMs = 0;
};

// The gaps between the ticks of a 10 ms timer on the main thread, per phase and
// over the whole case: how long at most the window could not react to anything,
// and how much of the main thread's own work a gap held. The thread's CPU clock
// is read at each tick. The measuring's own waits (memory read after the
// background releases) are left out.
class TickGaps {
public:
    TickGaps()
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this] { tick(); });
        mTimer.setTimerType(Qt::PreciseTimer);
        mClock.start();
        mLastCpu = threadCpuNs();
        mTimer.start(10);
    }
    // The longest gap since the last call and the most CPU time of one gap, the
    // gap running now included.
    Stall phase()
    {
        tick();
        const Stall stall{double(mLongest) / 1e6, double(mLongestCpu) / 1e6};
        mLongest = 0;
        mLongestCpu = 0;
        return stall;
    }
    // Forgets the time since the last tick (the measuring's own wait).
    void skip()
    {
        mLast = mClock.nsecsElapsed();
        mLastCpu = threadCpuNs();
    }
    // Counts a stall taken out of the running phase back into it.
    void carry(const Stall &stall)
    {
        mLongest = std::max(mLongest, qint64(stall.wallMs * 1e6));
        mLongestCpu = std::max(mLongestCpu, qint64(stall.cpuMs * 1e6));
    }
    // The stalls of every phase so far.
    Stall overall() const { return {double(mOverall) / 1e6, double(mOverallCpu) / 1e6}; }

private:
    void tick()
    {
        const qint64 now = mClock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        mLongest = std::max(mLongest, now - mLast);
        mLongestCpu = std::max(mLongestCpu, cpu - mLastCpu);
        mOverall = std::max(mOverall, mLongest);
        mOverallCpu = std::max(mOverallCpu, mLongestCpu);
        mLast = now;
        mLastCpu = cpu;
    }
    QTimer mTimer;
    QElapsedTimer mClock;
    qint64 mLast = 0;
    qint64 mLastCpu = 0;
    qint64 mLongest = 0;
    qint64 mLongestCpu = 0;
    qint64 mOverall = 0;
    qint64 mOverallCpu = 0;
};

// What a long-log case does once the file is open.
enum class LongLogCase {
    Load,                // waits for the load, expands the tree, draws the Full Log and every tab, opens
                         // the settings, saves as, closes
    ShownWhileLoading,   // clicks the log at once and waits for its Full Log
    Recalc,              // as Load up to the Full Log, then a new criterion applied and a range left out
    OpenByDialog,        // opens the file through File > Open and its dialog, waits for the load
    QuitWhileLoading,    // quits while the intervals load
    QuitWhileOpening,    // quits while the file is being opened (parsed)
    CloseWhileLoading,   // closes the file while its intervals load, and goes on
};

constexpr LongLogCase kLongLogCases[] = {LongLogCase::Load,
                                         LongLogCase::ShownWhileLoading,
                                         LongLogCase::Recalc,
                                         LongLogCase::OpenByDialog,
                                         LongLogCase::QuitWhileLoading,
                                         LongLogCase::QuitWhileOpening,
                                         LongLogCase::CloseWhileLoading};

const char *caseName(LongLogCase c)
{
    switch (c) {
    case LongLogCase::Load: return "load";
    case LongLogCase::ShownWhileLoading: return "shown";
    case LongLogCase::Recalc: return "recalc";
    case LongLogCase::OpenByDialog: return "open-dialog";
    case LongLogCase::QuitWhileLoading: return "quit";
    case LongLogCase::QuitWhileOpening: return "quit-opening";
    case LongLogCase::CloseWhileLoading: return "close-loading";
    }
    return "";
}

// Clicks a tab and waits until it is drawn.
bool drawTab(frmExplorer &w, int t)
{
    return clickTab(w, t) && waitFor([&] { return w.IsTabDrawn(t); });
}

// Answers the first modal window of type T that shows while it lives: `act`
// runs on it and closes it (a window it leaves open is cancelled).
template <typename T>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(T &)> act) : mAct(std::move(act))
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            QPointer<T> window = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return;
            mTimer.stop();
            mShown = true;
            mAct(*window);
            if (window && window->isVisible())
                window->reject();
        });
        mTimer.start(5);
    }
    bool shown() const { return mShown; }

private:
    QTimer mTimer;
    std::function<void(T &)> mAct;
    bool mShown = false;
};

// The protector the comparison tab asks for: octave bands, HML, SNR and NRR
// all given, so that every log and every rule can be compared with it.
void writeProtectorDatabase()
{
    InitFirm();
    QStringList fields{QStringLiteral("Bench plug"), QStringLiteral("0")};
    const int means[] = {15, 18, 22, 28, 32, 35, 40, 38};   // 63 Hz to 8 kHz
    for (int m : means)
        fields << QString::number(m) << QStringLiteral("3");
    fields << QStringLiteral("1") << QStringLiteral("30") << QStringLiteral("25") << QStringLiteral("20");
    fields << QStringLiteral("1") << QStringLiteral("29");
    for (int m : means)
        fields << QString::number(m) << QStringLiteral("3");
    fields << QStringLiteral("1") << QStringLiteral("29");
    QDir().mkpath(QFileInfo(UserHPDDatabasePath()).absolutePath());
    QSaveFile db(UserHPDDatabasePath());
    if (!db.open(QIODevice::WriteOnly))
        qFatal("The protector database cannot be written");
    db.write((fields.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toLatin1());
    if (!db.commit())
        qFatal("The protector database cannot be written");
}

// Clicks the expand mark of a tree node, where a user clicks it.
bool clickExpandMark(QTreeWidget &tree, QTreeWidgetItem *node)
{
    tree.scrollToItem(node);
    const QRect rect = tree.visualItemRect(node);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() - tree.indentation() / 2, rect.center().y()));
    QCoreApplication::processEvents();
    return node->isExpanded();
}

// Writes `bytes` to a new file in `folder` a megabyte at a time and flushes
// them to the disk: what a save of that size cannot be quicker than. Answers
// the milliseconds taken (-1 when it failed).
double writeAndFlush(const QString &folder, qint64 bytes)
{
    const QString path = QDir(folder).filePath(QStringLiteral("written.bin"));
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    const QByteArray block(1 << 20, 'x');
    for (qint64 left = bytes; left > 0; left -= block.size())
        if (file.write(block.constData(), std::min<qint64>(left, block.size())) < 0)
            return -1;
    file.flush();
    if (fdatasync(file.handle()) != 0)
        return -1;
    file.close();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    QFile::remove(path);
    return ms;
}

// The figures of a child: name=value words on one line.
void printFigures(const std::map<std::string, double> &figures)
{
    for (const auto &[name, value] : figures)
        std::printf("%s=%.3f ", name.c_str(), value);
    std::printf("\n");
    std::fflush(stdout);
}

// Child side of the long-log cases: starts the program, opens the file through
// the main window, does what the case does and prints its figures as
// "name=value" words.
int runLongLogChild(int argc, char **argv, const QString &path, qint16 mode, const QString &which)
{
    CorvexApplication app(argc, argv);
    // Kept until the process ends: the program's end may still ask.
    auto *script = new DialogScript;
    SetDialogScript(script);
    writeProtectorDatabase();
    mdiMain &main = program();
    QCoreApplication::processEvents();
    LongLogCase kind = LongLogCase::Load;
    for (LongLogCase c : kLongLogCases)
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
    const auto record = [&figures](const std::string &name, const Stall &stall) {
        figures[name + "StallMs"] = stall.wallMs;
        figures[name + "StallCpuMs"] = stall.cpuMs;
    };
    QElapsedTimer clock;
    // The longest stall between the steps (the program's own work the last step
    // left queued, run as the next begins).
    Stall between;
    const auto timed = [&](const char *name, const std::function<bool()> &step) {
        const Stall gap = gaps.phase();
        between = {std::max(between.wallMs, gap.wallMs), std::max(between.cpuMs, gap.cpuMs)};
        record("between", between);
        clock.restart();
        const bool done = step();
        QCoreApplication::processEvents();
        figures[std::string(name) + "Ms"] = double(clock.nsecsElapsed()) / 1e6;
        record(name, gaps.phase());
        return done;
    };
    // The program ends as it does when its window has closed: the application
    // goes, its end stops the worker, and the process ends. The parent takes
    // "quitMs" from the request to the end of the process.
    const auto endProgram = [&](qint64 requested) {
        const Stall overall = gaps.overall();
        figures["stallMaxMs"] = overall.wallMs;
        figures["stallCpuMaxMs"] = overall.cpuMs;
        figures["quitRequestedNs"] = double(requested);
        printFigures(figures);
        return 0;
    };

    if (kind == LongLogCase::QuitWhileOpening) {
        // The user quits 0.1 s into the open. A quit the window does not take then
        // is asked for again as soon as it would (the open has returned).
        qint64 requested = 0;
        QTimer::singleShot(100, &main, [&] {
            record("open", gaps.phase());
            requested = monotonicNs();
            clock.start();
            main.close();
        });
        {
            const RecalculationOnOpenAnswered yes;
            main.OpenFile(path, true);
        }
        // "quitWhileOpening": 1 when the request came before the open returned.
        figures["quitWhileOpening"] = requested != 0 ? 1 : 0;
        if (!waitFor([&] { return requested != 0; }))
            return 1;
        if (main.isVisible())
            main.close();
        if (!waitFor([&] { return !main.isVisible() && gColFiles.count() == 0; }))
            return 1;
        figures["closedMs"] = double(clock.nsecsElapsed()) / 1e6;
        record("quit", gaps.phase());
        return endProgram(requested);
    }

    if (kind == LongLogCase::OpenByDialog) {
        script->fileNames << path;
        const RecalculationOnOpenAnswered yes;
        clock.start();
        main.mnuFile(1)->trigger();
        QCoreApplication::processEvents();
        figures["openMs"] = double(clock.nsecsElapsed()) / 1e6;
        record("open", gaps.phase());
    } else {
        const RecalculationOnOpenAnswered yes;
        clock.start();
        if (!main.OpenFile(path, true))
            return 1;
        record("open", gaps.phase());
        figures["openMs"] = double(clock.nsecsElapsed()) / 1e6;
    }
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
        record("load", gaps.phase());
        break;
    case LongLogCase::OpenByDialog:
        clock.restart();
        if (!waitFor([&] { return isLoaded(*log); }))
            return 1;
        figures["loadMs"] = double(clock.nsecsElapsed()) / 1e6;
        record("load", gaps.phase());
        break;
    case LongLogCase::QuitWhileLoading: {
        // The timer has started the load once the open returned; a user quits
        // while the records are being read.
        if (!waitFor([&] { return log->IsLoadingIntervals(); }))
            return 1;
        QTest::qWait(200);
        // Only the program holds the file now, as when a user quits.
        log.reset();
        file.reset();
        gaps.phase();
        const qint64 requested = monotonicNs();
        clock.restart();
        main.close();
        const bool closed = !main.isVisible() && gColFiles.count() == 0;
        QCoreApplication::processEvents();
        figures["closedMs"] = double(clock.nsecsElapsed()) / 1e6;
        record("quit", gaps.phase());
        if (!closed)
            return 1;
        return endProgram(requested);
    }
    case LongLogCase::CloseWhileLoading: {
        // The file is closed while its records are being read; the user goes on
        // working for a second (what the close let go is freed meanwhile).
        if (!waitFor([&] { return log->IsLoadingIntervals(); }))
            return 1;
        QTest::qWait(200);
        log.reset();
        if (!timed("close", [&] {
                main.CloseFile(std::exchange(file, nullptr));
                return gColFiles.count() == 0;
            }))
            return 1;
        const QDeadlineTimer aSecond(1000);
        waitFor([&] { return aSecond.hasExpired(); });
        record("afterClose", gaps.phase());
        clock.restart();
        WaitForBackgroundReleases();
        figures["releasedAfterMs"] = double(clock.nsecsElapsed()) / 1e6 + 1000;
        gaps.skip();
        break;
    }
    case LongLogCase::Load:
    case LongLogCase::Recalc: {
        clock.restart();
        if (!waitFor([&] { return isLoaded(*log); }))
            return 1;
        figures["loadMs"] = double(clock.nsecsElapsed()) / 1e6;
        record("load", gaps.phase());
        settle();
        figures["peakMB"] = (ProcessStatusBytes("VmHWM") - before) / 1e6;
        figures["heldMB"] = (ProcessStatusBytes("VmRSS") - before) / 1e6;
        gaps.skip();
        if (kind == LongLogCase::Load) {
            // The tree folded up to the file, then unfolded by hand down to the
            // log, one expand mark after another.
            const auto set = file->InstrumentDatas.item(1);
            QTreeWidgetItem *node =
                w->tvwTreeView->FindNode(LogNodeKey(logTag(mode), log->LogId, set->InsDataId, file->FileId));
            QList<QTreeWidgetItem *> path;
            for (QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent())
                path.prepend(p);
            if (path.isEmpty())
                return 1;
            for (qsizetype i = path.size() - 1; i >= 0; --i)
                path.at(i)->setExpanded(false);
            gaps.skip();
            settle();
            if (!timed("expand", [&] {
                    for (QTreeWidgetItem *p : path)
                        if (!clickExpandMark(*w->tvwTreeView, p))
                            return false;
                    return true;
                }))
                return 1;
            settle();
        }
        if (!timed("draw", [&] { return clickLog(*w, *file, *log, mode) && waitFor(drawn); }))
            return 1;
        settle();
        figures["chartHeldMB"] = (ProcessStatusBytes("VmRSS") - before) / 1e6;
        figures["chartXHeld"] = figures["chartHeldMB"] / figures["heldMB"];
        gaps.skip();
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
            script->answers << AnswerYes;
            if (!timed("recalc", [&] {
                    QTest::mouseClick(w->cmdApplyChanges, Qt::LeftButton);
                    return waitFor([&] {
                        return log->Criterion == criterion.toShort() && !log->IsRecalculating()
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
                    return waitFor([&] { return !log->IsRecalculating(); }) && waitFor(drawn);
                }))
                return 1;
            break;
        }
        // Each tab drawn, its stalls reported by the tab's number. The comparison
        // tab asks for its protector first: the one of the database is chosen.
        if (!timed("tabs", [&] {
                Stall longest;
                for (int t = 0; t < kExplorerTabCount; ++t) {
                    if (!w->tabLog->TabVisible(t))
                        continue;
                    const Stall between = gaps.phase();
                    longest = {std::max(longest.wallMs, between.wallMs), std::max(longest.cpuMs, between.cpuMs)};
                    ModalAnswer<frmHPD> protector([](frmHPD &d) {
                        auto *list = d.findChild<QTreeWidget *>(QStringLiteral("lvwHPD"));
                        if (!list || list->topLevelItemCount() == 0)
                            return;
                        QTreeWidgetItem *first = list->topLevelItem(0);
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(first).center());
                        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
                    });
                    if (!drawTab(*w, t))
                        return false;
                    const Stall stall = gaps.phase();
                    record("tab" + std::to_string(t), stall);
                    longest = {std::max(longest.wallMs, stall.wallMs), std::max(longest.cpuMs, stall.cpuMs)};
                }
                gaps.carry(longest);
                return drawTab(*w, eTabFullLog) && waitFor(drawn);
            }))
            return 1;
        settle();
        // Tools > Settings opened, and closed with OK without a change.
        if (!timed("settings", [&] {
                ModalAnswer<frmOptions> ok([&](frmOptions &d) {
                    record("settingsShown", gaps.phase());
                    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
                });
                main.mnuTools(0)->trigger();
                return ok.shown();
            }))
            return 1;
        settle();
        QTemporaryDir saved;
        const QString savedPath = saved.filePath(QStringLiteral("saved.xml"));
        script->fileNames << savedPath;
        if (!timed("save", [&] { return main.SaveFile(file, true); }))
            return 1;
        // What writing as many bytes and flushing them takes on the same disk.
        const qint64 bytes = QFileInfo(savedPath).size();
        figures["saveMB"] = double(bytes) / 1e6;
        figures["writeMs"] = writeAndFlush(saved.path(), bytes);
        figures["saveXWrite"] = figures["saveMs"] / figures["writeMs"];
        gaps.skip();
        settle();
        if (!timed("close", [&] {
                main.CloseFile(file);
                return gColFiles.count() == 0;
            }))
            return 1;
        break;
    }
    }
    const Stall overall = gaps.overall();
    figures["stallMaxMs"] = overall.wallMs;
    figures["stallCpuMaxMs"] = overall.cpuMs;
    // The boxes a case meets: the log clicked while it loads says so; a new
    // criterion asks before it recalculates.
    const qsizetype expected = kind == LongLogCase::ShownWhileLoading || kind == LongLogCase::Recalc ? 1 : 0;
    if (script->messages.size() > expected) {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(script->messages.constLast().prompt));
        return 1;
    }
    printFigures(figures);
    // Closing the program is not measured (but where quitting is the case).
    _exit(0);
}

// Parent side: one child process per iteration; each figure's mean, and the
// least and the most of the stalls and of the quitting times. "quitMs" runs from
// the child's request to quit until the parent sees the child's process end.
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
        const bool finished = child.waitForFinished(-1);
        const qint64 ended = monotonicNs();
        if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        for (const QByteArray &word : child.readAllStandardOutput().simplified().split(' ')) {
            const qsizetype eq = word.indexOf('=');
            if (eq <= 0)
                continue;
            const std::string name = word.left(eq).toStdString();
            const double value = word.mid(eq + 1).toDouble();
            if (name == "quitRequestedNs")
                runs["quitMs"].push_back(double(ended - qint64(value)) / 1e6);
            else
                runs[name].push_back(value);
        }
    }
    for (const auto &[name, values] : runs) {
        if (values.empty())
            continue;
        double sum = 0;
        for (double v : values)
            sum += v;
        state.counters[name] = sum / double(values.size());
        if (name.find("Stall") != std::string::npos || name.rfind("stall", 0) == 0 || name == "quitMs"
            || name == "closedMs") {
            state.counters[name + "Min"] = *std::min_element(values.begin(), values.end());
            state.counters[name + "Max"] = *std::max_element(values.begin(), values.end());
        }
    }
}

#define LONG_LOG_CASE(name, label, shape, kind, iterations)                                                       \
    BENCHMARK_CAPTURE(BM_LongLog, name/label, shape, kind)                                                        \
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations)

#define LONG_LOG_CASES(label, shape, iterations)                                                                  \
    LONG_LOG_CASE(LongLogLoad, label, shape, LongLogCase::Load, iterations);                                      \
    LONG_LOG_CASE(LongLogShownWhileLoading, label, shape, LongLogCase::ShownWhileLoading, iterations);            \
    LONG_LOG_CASE(LongLogRecalc, label, shape, LongLogCase::Recalc, iterations);                                  \
    LONG_LOG_CASE(LongLogOpenByDialog, label, shape, LongLogCase::OpenByDialog, iterations);                      \
    LONG_LOG_CASE(LongLogQuitWhileLoading, label, shape, LongLogCase::QuitWhileLoading, iterations);              \
    LONG_LOG_CASE(LongLogQuitWhileOpening, label, shape, LongLogCase::QuitWhileOpening, iterations);              \
    LONG_LOG_CASE(LongLogCloseWhileLoading, label, shape, LongLogCase::CloseWhileLoading, iterations)

LONG_LOG_CASES(100k, kBroadband, 3);
LONG_LOG_CASES(third_octave_100k, kThirdOctaveLong, 3);
LONG_LOG_CASES(1M, kBroadbandMillion, 3);
// The steps whose cost does not grow with the log, at a tenth of the smallest.
LONG_LOG_CASE(LongLogLoad, 10k, kBroadbandTenThousand, LongLogCase::Load, 3);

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
