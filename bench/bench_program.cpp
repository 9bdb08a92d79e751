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
//   strip and the paint that follows, against the same parse ("xParse").
//
// Settings and user data go to a temporary folder, never the user's own.

#include "BenchFiles.h"

#include "ChartControl.h"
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
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

#include <cstdio>
#include <cstdlib>
#include <functional>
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
    QApplication app(argc, argv);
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

std::shared_ptr<clsLog> firstLog(const clsFile &file)
{
    return file.InstrumentDatas.item(1)->CollectionForMode(kBroadband.mode)->item(1);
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
    if (!waitFor([&] { return !log->IntervalsToLoad && !log->IntervalsLoading && !log->IntervalsRecalculating; }))
        return nullptr;
    const auto set = file->InstrumentDatas.item(1);
    QTreeWidgetItem *node = w->tvwTreeView->FindNode(LogNodeKey(NodeTag::Broadband, log->LogId, set->InsDataId, file->FileId));
    if (!node)
        return nullptr;
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    w->tvwTreeView->scrollToItem(node);
    QTest::mouseClick(w->tvwTreeView->viewport(), Qt::LeftButton, {}, w->tvwTreeView->visualItemRect(node).center());
    const bool drawn = waitFor([&] {
        return w->mObjLog() == log && w->tabLog->Tab() == eTabFullLog && w->IsTabDrawn(eTabFullLog) &&
               w->chaTab(eTabFullLog)->RowCount() == kBroadband.intervals;
    });
    QCoreApplication::processEvents();
    return drawn && GetDialogScript()->messages.size() == boxes ? w : nullptr;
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

    QApplication app(argc, argv);
    // Boxes are answered, never waited for.
    DialogScript script;
    SetDialogScript(&script);
    return RunBenchmarks(argc, argv);
}
