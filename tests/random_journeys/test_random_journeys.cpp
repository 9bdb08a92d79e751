// Seeded random journeys: the whole program started as the desktop starts it,
// with two data files in a folder of their own, driven by random steps drawn
// from what the program offers at each moment (menu, popup and toolbar commands
// the rule table enables, clicks on tree nodes and tabs, the zoom panel, nodes
// dragged between the trees and data files dropped on them, the dialogs
// answered with random but valid inputs). After every step:
//   - no exception reached the application's handler;
//   - the program answers (a zero timer fires);
//   - no file on disk changed, appeared or went except by a save of this step;
//   - every file a step saved reads back, in a separate read, with the data
//     sets, logs, interval counts, cut ranges and cumulative values the program
//     holds for it; and a copy of it opened as the program opens a file (its
//     intervals loaded, recalculated on open) shows every figure the program
//     showed of the logs saved: each value of each parameter, channel and band
//     of the whole log and of each interval;
//   - a step that edits nothing (a click, a view, a zoom, a dialog closed
//     without a change, a copy, a print, a save) leaves the data of every open
//     file as it was, its XML text byte for byte;
//   - a file, data set or log that no tree shows any more has gone from memory,
//     and no window holds it;
//   - every open file with a path is on disk under the name the program holds;
//   - every place on show that shows a cumulative value of a window's log shows
//     the same text for it;
//   - the values one log shows agree with each other: its Dose %(ET) is its
//     Dose %(MT) spread over the exposure time, its LEP,d(ET) its LEP,d(MT)
//     over the exposure time, and its TWA the average of its Dose %(ET) under
//     its criterion and exchange rate; the exposure calculator's row that Reset
//     makes of the log shows the log's Leq, LEP,d(ET) and Dose %(ET);
//   - a log whose choices (criterion, exchange rate, exposure time, the
//     weighting shown, the ranges left out) are again what they were at an
//     earlier step shows every figure it showed then, whatever was chosen in
//     between.
// The steps change the exposure time (its dialog, the settings and the log's
// display options), the criterion and exchange rate (the summary's lists), and
// reset the exposure calculator, besides everything else; now and then they
// give a log's earlier choice back (its criterion, exchange rate, exposure
// time or weighting before the last change, or no range left out again).
// The journeys open a file of every kind the program reads (see
// JourneyFixtures.h).
// A failing seed prints the seed and the numbered steps that led there.
//
// ctest runs a few fixed seeds; CORVEX_RANDOM_SEEDS ("1-50" or "4,9,12") and
// CORVEX_RANDOM_STEPS choose others (scripts/random-journeys);
// CORVEX_RANDOM_VALUE_STEPS=0 leaves the steps of new criteria, exchange rates
// and exposure times in the settings out, as seeds found before them walked;
// CORVEX_RANDOM_EVERY_KIND=0 (and VALUE_STEPS=0) starts with the two survey
// files only and gives no choice back, as seeds found before those walked.

#include "../journeys/JourneyTesting.h"
#include "../journeys/ShownValues.h"
#include "JourneyFixtures.h"
#include "LogFigures.h"

#include "BackgroundRelease.h"

#include "CommandRules.h"
#include "CorvexApplication.h"
#include "ScriptedPrinterChooser.h"
#include "ShellServices.h"
#include "basNodePaste.h"
#include "basTimeText.h"
#include "basOpenFiles.h"
#include "basHelp.h"
#include "basDownloadHPD.h"
#include "FlexGrid.h"
#include "NodeDrag.h"
#include "frmExpTime.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDialog>
#include <QDirIterator>
#include <QMimeData>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>

using namespace journey;

namespace {

// A seed and the steps it runs.
struct SeedRun {
    quint32 seed = 0;
    int steps = 0;
    // Whether steps give new criteria and exchange rates, new exposure times in
    // the settings and reset the exposure calculator: off, a seed found before
    // they were drawn walks as it did then.
    bool valueSteps = true;
    // Whether the journey opens a file of every kind and its steps give choices
    // back: off, a seed found before walks as it did then.
    bool everyKind = true;
};

void PrintTo(const SeedRun &run, std::ostream *os)
{
    *os << "seed" << run.seed << "_" << run.steps << "steps";
}

constexpr int kDefaultSteps = 300;

// The files of the data folder a step opens or drops: data files and the older
// formats the fixtures hold.
const QStringList kDataFiles = {QStringLiteral("*.xml"), QStringLiteral("*.hw2"), QStringLiteral("*.csv"),
                                QStringLiteral("*.log")};

// The seeds ctest runs and the steps of each: a few at the default length, and
// seeds that once found a fault, as far as the step that found it (20021 and
// 20013: a recalculation forced just before a close that saves; 22: the whole
// copy of a log with a range left out, whose values were of the time kept and
// its measured time of all its intervals).
constexpr SeedRun kFixedSeeds[] = {{1, kDefaultSteps},       {2, kDefaultSteps},       {3, kDefaultSteps},
                                   {20021, 29, false, false}, {20013, 375, false, false}, {22, 27, true, false}};

QList<SeedRun> seedsToRun()
{
    const int steps = qEnvironmentVariableIntValue("CORVEX_RANDOM_STEPS");
    const QString text = qEnvironmentVariable("CORVEX_RANDOM_SEEDS");
    QList<SeedRun> runs;
    if (text.isEmpty()) {
        for (const SeedRun &run : kFixedSeeds)
            runs.append({run.seed, steps > 0 ? steps : run.steps, run.valueSteps, run.everyKind});
        return runs;
    }
    const bool valueSteps = qEnvironmentVariable("CORVEX_RANDOM_VALUE_STEPS") != "0";
    const bool everyKind = valueSteps && qEnvironmentVariable("CORVEX_RANDOM_EVERY_KIND") != "0";
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.split(QLatin1Char('-'));
        const quint32 from = range.at(0).trimmed().toUInt();
        const quint32 to = range.size() > 1 ? range.at(1).trimmed().toUInt() : from;
        for (quint32 s = from; s <= to; ++s)
            runs.append({s, steps > 0 ? steps : kDefaultSteps, valueSteps, everyKind});
    }
    return runs;
}

// A file as the checks compare it: its data sets and logs in order, each log's
// interval count, cut ranges and cumulative values.
QStringList fileSummary(const clsFile &file, bool readBack)
{
    QStringList lines;
    for (const auto &set : file.InstrumentDatas) {
        lines.append(QStringLiteral("data set \"%1\"").arg(set.item->NameX));
        for (const auto &[tag, logs] : {std::pair{"broadband", &set.item->Locations},
                                        std::pair{"octave", &set.item->Octaves},
                                        std::pair{"third-octave", &set.item->ThirdOctaves}}) {
            for (const auto &entry : *logs) {
                const clsLog &log = *entry.item;
                // A log read back holds its interval elements until they are loaded.
                const qint32 intervals = readBack ? std::max(log.LogIntervals.Count(), log.IntervalNodeCount())
                                                  : log.LogIntervals.Count();
                lines.append(QStringLiteral("  %1 log \"%2\": %3 intervals, cut [%4], Leq %5, Lmax %6, Lmin %7, "
                                            "peak %8")
                                 .arg(QLatin1String(tag), log.Name)
                                 .arg(intervals)
                                 .arg(log.LogIntervals.CutIntervals.join(QLatin1Char(' ')),
                                      log.LeqCumA(0).Format(), log.LmaxCumA(0).Format(), log.LminCumA(0).Format(),
                                      log.PeakCumA().Format()));
            }
        }
    }
    return lines;
}

// Every file of a folder (and below it) with the hash of its bytes.
std::map<QString, QByteArray> hashFolder(const QString &folder)
{
    std::map<QString, QByteArray> hashes;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        hashes[path] = QCryptographicHash::hash(readBytes(path), QCryptographicHash::Sha1);
    }
    return hashes;
}

class RandomJourney : public JourneyTest {
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        // Help and web pages are recorded, never opened; the database download
        // never waits long.
        SetUrlOpener([](const QUrl &) { return true; });
        SetPdfReaderCheck([] { return true; });
        HPDDownloadSettings quick;
        quick.timeout = std::chrono::milliseconds(200);
        SetHPDDownloadSettings(quick);
    }

    void TearDown() override
    {
        stopWatching();
        JourneyTest::TearDown();
        SetUrlOpener({});
        SetPdfReaderCheck({});
        SetHPDDownloadSettings(HPDDownloadSettings());
    }

    // Runs one seed; answers "" or the failure with the steps that led to it.
    QString run(const SeedRun &seed);

    // --- randomness
    int pick(int n) { return n <= 1 ? 0 : int(rng() % quint32(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    template <typename T>
    const T &pickOf(const QList<T> &list) { return list.at(pick(int(list.size()))); }

    // --- the steps
    struct Action {
        QString name;
        std::function<void()> act;
        // The step may write files (a save, or a close that asks to save).
        bool saves = false;
        // How often it is drawn against the others: clicks on the tree and the
        // tabs and the commands on files, nodes and logs far more often than the
        // Window and Help menus.
        int weight = 10;
        // The step renames a node: a file's node renames its file on disk.
        bool renames = false;
        // The step may change what open files hold (a paste, a delete, a rename,
        // a recalculation, a weighting converted). Dialogs and popups the step
        // opens say so themselves when their answer changes something.
        bool edits = false;
    };
    static bool editsData(qint32 code, int item);
    QList<Action> actions(mdiMain &main);
    void addMenuActions(mdiMain &main, QList<Action> &list);
    static int weightOf(qint32 code, int item);
    void addTreeActions(mdiMain &main, frmExplorer &w, QList<Action> &list);
    void addTabActions(frmExplorer &w, QList<Action> &list);
    void addZoomActions(mdiMain &main, frmExplorer &w, QList<Action> &list);
    void addDragActions(mdiMain &main, frmExplorer &from, QList<Action> &list);
    void addValueActions(frmExplorer &w, QList<Action> &list);
    void addGiveBackActions(mdiMain &main, frmExplorer &w, QList<Action> &list);
    static void chooseInList(QComboBox *list, const QString &text);
    // The summary's criterion and exchange rate chosen in its lists and
    // applied, the question answered.
    void applyCriterion(frmExplorer &w, const QString &criterion, const QString &exchange, qint16 answer);
    void prepareMenuCommand(qint32 code, int item, QString &name, bool &saves);
    QString newSaveName();
    // What a step that gives a choice back types into the dialog it opens.
    QString exposureToGiveBack;
    bool rangesToClear = false;

    // --- modal windows and popup menus, answered as they show
    void startWatching();
    void stopWatching();
    void answerModal(QWidget *window);
    void answerPopup(QMenu *menu);
    void typeLabel();
    // The current step's line names what the command was given.
    void retitle(const QString &text)
    {
        journal.last() = journal.last().section(QLatin1Char(':'), 0, 0) + QStringLiteral(": ") + text;
        if (verbose)
            std::cerr << "      as " << text.toStdString() << std::endl;
    }
    void note(const QString &text)
    {
        journal.append(QStringLiteral("      ") + text);
        if (verbose)
            std::cerr << journal.last().toStdString() << std::endl;
    }

    // --- the checks
    QString checkAfterStep(const Action &action, const std::map<QString, QByteArray> &before,
                           const std::map<const clsFile *, std::pair<QString, QStringList>> &held);
    QString compareFolders(const Action &action, const std::map<QString, QByteArray> &before,
                           const std::map<QString, QByteArray> &after,
                           const std::map<const clsFile *, std::pair<QString, QStringList>> &held);
    // Nothing busy: no file command, no timer about to load, no log loading or
    // recalculating (the program's own rule: a zoomed copy a window shows
    // counts), and every log's intervals in.
    static bool settled(mdiMain &main);
    // The data of every open file as the program would save it.
    struct HeldData {
        std::weak_ptr<clsFile> file;
        QString xml;
    };
    using DataSnapshot = std::map<const clsFile *, HeldData>;
    static DataSnapshot snapshotData();
    QString checkDataUnchanged(const DataSnapshot &before, int since, int step);
    QString checkRemovedObjectsFreed(mdiMain &main);
    static QString checkOpenFilesOnDisk();
    QString checkOneTextPerValue(mdiMain &main);
    QString checkValuesAgree(mdiMain &main);
    static QString checkRowOfLog(const frmExplorer &w, const clsLog &log);

    // What a log's figures are worked out with that the user chooses: a log
    // shows one set of figures for each set of choices, however it came to them.
    struct Choices {
        qint16 criterion = 0;
        qint16 exchange = 0;
        float exposure = 0;
        QString weighting;   // the weighting shown, and the Leq caption that names it
        QString ranges;      // the ranges left out
        QString model;       // the log's instrument, whose rules it follows
        bool operator==(const Choices &) const = default;
        QString text() const;
    };
    static Choices choicesOf(const clsLog &log);
    // Each log of the open files: its choices when the checks last read it,
    // each choice as it was before its last change (what a step gives back),
    // and the figures it showed under each set of choices it has had.
    struct Reading {
        Choices choices;
        LogFigures figures;
        int step = 0;
    };
    struct LogHistory {
        std::weak_ptr<clsLog> log;
        std::optional<Choices> first, last;   // as the log was first read, and at the last check
        std::optional<qint16> criterionBefore, exchangeBefore;
        std::optional<float> exposureBefore;
        std::optional<QString> weightingBefore;
        bool rangesLeftOutBefore = false;
        bool fullyCalculated = false;
        std::vector<Reading> readings;
    };
    std::map<const clsLog *, LogHistory> histories;
    LogHistory *historyOf(const std::shared_ptr<clsLog> &log);
    // The history of the log the active window has opened (none: null).
    LogHistory *openedHistory();
    // Every log of the open files that has settled shows, under choices it had
    // before, the figures it showed then.
    QString checkChoicesGivenBack(int step);
    // What the program shows of each log of a file: the logs in the order a
    // data file holds them, and the figures of those whose values have settled
    // (intervals in, no recalculation running).
    struct ShownFile {
        QString fileName;
        std::vector<std::pair<QString, std::optional<LogFigures>>> logs;
        // The logs, for their histories: held weakly, as a closed file's are
        // gone by the time they are looked up, and a log made since may have
        // taken the address of one.
        std::vector<std::pair<const clsLog *, std::weak_ptr<clsLog>>> keys;
    };
    static std::vector<std::shared_ptr<clsLog>> logsOf(const clsFile &file);
    static ShownFile shownFileOf(const clsFile &file);
    // The files saved by the step, each opened again as a copy, as the program
    // opens a file (recalculation on open on), against what the program showed.
    QString checkSavedFilesReopened(const QStringList &saved, const std::map<const clsFile *, ShownFile> &closed);
    QStringList savedPaths;   // the files on disk the step wrote
    // The histories of the logs each file on disk was last saved with, and the
    // step that saved it: a log of the file opened again goes on with its
    // history, so that a choice given, saved, and given back after the file is
    // opened again is compared.
    struct SavedHistories {
        int step = 0;
        std::vector<std::optional<LogHistory>> logs;
    };
    std::map<QString, SavedHistories> savedHistories;
    // Each open file as the journey first saw it: the step and its logs. Only a
    // file opened after the save, its logs still those it was read with, takes
    // the histories saved by position: a log pasted, dropped or deleted since
    // moves the others.
    struct OpenedFile {
        std::weak_ptr<clsFile> file;
        int step = 0;
        // Held weakly, not by address: a log made after one of them has gone
        // may take its address, and must not pass for it.
        std::vector<std::weak_ptr<clsLog>> logs;
    };
    std::map<const clsFile *, OpenedFile> openedFiles;
    void noteOpenedFiles(int step);
    // How often the journey compared a log under choices given back, and a
    // saved file opened again (CORVEX_RANDOM_VERBOSE prints them).
    int givenBackCompared = 0;
    int reopenedCompared = 0;

    std::mt19937 rng;
    QString folder;          // the data files' folder
    QString printFolder;     // printed PDF files, outside it
    QStringList journal;     // the numbered steps so far
    ScriptedPrinterChooser chooser;
    QTimer *watcher = nullptr;
    QList<QPointer<QWidget>> answered;
    int saveNames = 0;
    QString goneTarget;   // the last name given in a folder that is not there
    // The step is a Save or Save As of the selected file.
    bool savingSelected = false;
    // Something the step did (an answer, a drop taken) may have changed data.
    bool stepEdits = false;
    // What a check made during the step found.
    QString stepFailure;
    // The steps of new criteria, exchange rates and exposure times are drawn.
    bool valueSteps = true;
    // The steps give choices back now and then.
    bool givesBack = true;
    // The data as they were when a run of steps that edit nothing began, and
    // the step it began with; compared once everything has settled.
    std::optional<DataSnapshot> unchangedData;
    int unchangedSince = 0;
    // Every file, data set and log a tree has shown, until it has gone.
    struct Tracked {
        QString what;
        std::weak_ptr<const void> object;
    };
    std::map<const void *, Tracked> tracked;
    const bool verbose = !qEnvironmentVariableIsEmpty("CORVEX_RANDOM_VERBOSE");
};

// ---------------------------------------------------------------------------
// Modal windows and popups.

void RandomJourney::startWatching()
{
    answered.clear();
    watcher = new QTimer;
    watcher->setInterval(5);
    QObject::connect(watcher, &QTimer::timeout, watcher, [this] {
        // The popup menus are the same objects each time they show: a window
        // counts as answered only while it stays shown.
        answered.removeIf([](const QPointer<QWidget> &w) { return !w || !w->isVisible(); });
        QWidget *target = QApplication::activePopupWidget();
        if (!target)
            target = QApplication::activeModalWidget();
        if (!target || !target->isVisible())
            return;
        for (const QPointer<QWidget> &w : std::as_const(answered))
            if (w == target)
                return;
        answered.append(target);
        // Answered from a timer of its own: this one may not fire again while a
        // window the answer opens runs its own loop.
        const QPointer<QWidget> window(target);
        QTimer::singleShot(0, target, [this, window] {
            if (!window)
                return;
            if (auto *menu = qobject_cast<QMenu *>(window.data()))
                answerPopup(menu);
            else
                answerModal(window);
            // The same window may show again before this timer looks next.
            answered.removeAll(window);
        });
    });
    watcher->start();
}

void RandomJourney::stopWatching()
{
    delete watcher;
    watcher = nullptr;
}

// The label editor a rename opened: a new name typed (now and then none, or
// the name left as it is), then Enter, or Escape now and then.
void RandomJourney::typeLabel()
{
    mdiMain *main = LoadedMainWindow();
    frmExplorer *w = main ? main->ActiveExplorer() : nullptr;
    if (!w)
        return;
    QLineEdit *editor = nullptr;
    for (QLineEdit *e : w->tvwTreeView->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    if (!editor)
        return;
    const int choice = pick(10);
    const bool escape = chance(15);
    if (choice < 2) {
        note(QStringLiteral("label kept as it is"));
    } else {
        const QString text = choice == 2 ? QString() : QStringLiteral("Renamed %1").arg(pick(1000));
        note(QStringLiteral("label typed: \"%1\"").arg(text));
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
    }
    QTest::keyClick(editor, escape ? Qt::Key_Escape : Qt::Key_Return);
    if (escape)
        note(QStringLiteral("Escape"));
}

void RandomJourney::answerPopup(QMenu *menu)
{
    QList<QAction *> items;
    for (QAction *a : menu->actions())
        if (a->isVisible() && a->isEnabled() && !a->isSeparator() && !a->menu())
            items.append(a);
    if (items.isEmpty() || chance(10)) {
        note(QStringLiteral("popup %1 closed with Escape").arg(menu->objectName()));
        QTest::keyClick(menu, Qt::Key_Escape);
        return;
    }
    QAction *item = pickOf(items);
    note(QStringLiteral("popup %1: %2").arg(menu->objectName(), item->objectName()));
    if (mdiMain *main = LoadedMainWindow())
        for (const qint32 code : {MenuCode::TreePopup, MenuCode::TabPopup})
            for (int i = 0; i < 30; ++i)
                if (main->MenuItem(code, i) == item && editsData(code, i))
                    stepEdits = true;
    // Chosen as the keyboard chooses it: the menu closes, then the item runs.
    menu->setActiveAction(item);
    QTest::keyClick(menu, Qt::Key_Return);
    if (item == LoadedMainWindow()->mnuTrVw(7))
        typeLabel();
}

void RandomJourney::answerModal(QWidget *window)
{
    const QString name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                        : window->objectName();
    const auto button = [window](const char *objectName) {
        return window->findChild<QAbstractButton *>(QLatin1String(objectName));
    };
    const auto clickButton = [&](const char *objectName) {
        QAbstractButton *b = button(objectName);
        if (b && b->isVisible() && b->isEnabled()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
        return false;
    };

    if (auto *wizard = qobject_cast<frmCutIntervals *>(window)) {
        // Leaves a random range out, or clears what is left out, or cancels; a
        // step that gives back no range left out clears.
        const int choice = std::exchange(rangesToClear, false) ? 1 : pick(4);
        if (choice == 0) {
            note(QStringLiteral("interval wizard: Cancel"));
            clickButton("cmdCancel");
        } else {
            stepEdits = true;
            if (auto *welcome = wizard->findChild<QWidget *>(QStringLiteral("welcomePage")); welcome && welcome->isVisible())
                clickButton("cmdFinish");
            if (choice == 1 && clickButton("cmdClear")) {
                note(QStringLiteral("interval wizard: Clear, Finish"));
            } else {
                auto *include = wizard->findChild<QRadioButton *>(QStringLiteral("optInclude_1"));
                if (include)
                    dlgtest::click(include);
                auto *from = wizard->findChild<QListView *>(QStringLiteral("lstIntervals_0"));
                auto *to = wizard->findChild<QListView *>(QStringLiteral("lstIntervals_1"));
                if (from && to && from->model()->rowCount() > 0 && to->model()->rowCount() > 0) {
                    const int rows = from->model()->rowCount();
                    int a = pick(rows), b = pick(to->model()->rowCount());
                    note(QStringLiteral("interval wizard: leave out rows %1 to %2, Finish").arg(a + 1).arg(b + 1));
                    for (const auto &[view, row] : {std::pair{from, a}, std::pair{to, b}}) {
                        const QModelIndex at = view->model()->index(row, 0);
                        view->scrollTo(at);
                        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
                    }
                } else {
                    note(QStringLiteral("interval wizard: Finish with no intervals listed"));
                }
            }
            clickButton("cmdFinish");
        }
    } else if (name == QLatin1String("frmExpTime")) {
        auto *box = window->findChild<QLineEdit *>(QStringLiteral("txtExposureTime"));
        // A step that gives an exposure time back types it and confirms it.
        const QString givenBack = std::exchange(exposureToGiveBack, QString());
        const QString hours = !givenBack.isEmpty()
            ? givenBack
            : QString::number(1 + pick(12)) + (chance(50) ? QStringLiteral(".5") : QString());
        if (box && (!givenBack.isEmpty() || chance(80))) {
            note(QStringLiteral("exposure time: %1 h, OK").arg(hours));
            stepEdits = true;
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, hours);
            clickButton("cmdOK");
        } else {
            note(QStringLiteral("exposure time: Cancel"));
            clickButton("cmdCancel");
        }
    } else if (name == QLatin1String("frmOptions")) {
        // The settings as they are, confirmed or not: OK applies them to the
        // window and its log as the user's own confirmation does. Now and then
        // a new exposure time is typed on the Logs tab first (the defaults'
        // time, and a Tavera log's own; or the log's, from its tabs' popup).
        const bool ok = chance(50);
        auto *box = window->findChild<QLineEdit *>(QStringLiteral("txtExposureTime"));
        auto *tabs = window->findChild<QTabWidget *>();
        int page = -1;
        for (int i = 0; tabs && box && i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(box) && tabs->isTabVisible(i) && tabs->isTabEnabled(i))
                page = i;
        if (valueSteps && ok && page >= 0 && box->isEnabled() && chance(40)) {
            const QString hours = QString::number(1 + pick(12)) + (chance(50) ? QStringLiteral(":30") : QString());
            note(QStringLiteral("settings: exposure time %1, OK").arg(hours));
            stepEdits = true;
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, hours);
        } else {
            note(QStringLiteral("settings: %1").arg(ok ? QStringLiteral("OK") : QStringLiteral("Cancel")));
        }
        clickButton(ok ? "cmdOK" : "cmdCancel");
    } else if (name == QLatin1String("frmFind")) {
        auto *text = window->findChild<QLineEdit *>(QStringLiteral("txtFindWhat"));
        const QStringList words = {QStringLiteral("shift"), QStringLiteral("Press"), QStringLiteral("xml"),
                                   QStringLiteral("Octave"), QStringLiteral("zz")};
        const QString word = pickOf(words);
        note(QStringLiteral("find: \"%1\", Find Next, Close").arg(word));
        if (text) {
            text->setFocus();
            QTest::keyClicks(text, word);
        }
        clickButton("cmdFind");
        clickButton("cmdClose");
    } else {
        note(QStringLiteral("%1: closed").arg(name));
        if (!clickButton("cmdCancel") && !clickButton("cmdOK") && !clickButton("cmdClose"))
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject();
    }
    // A window the answer could not close (an entry refused) is cancelled.
    QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
        if (window && window->isVisible())
            if (auto *dialog = qobject_cast<QDialog *>(window.data()))
                dialog->reject();
    });
}

// ---------------------------------------------------------------------------
// The steps the program offers now.

QString RandomJourney::newSaveName()
{
    // An existing file's name now and then (the Save dialog's overwrite), now and
    // then one in a folder that is not there (a save that fails), else a new one.
    const QStringList existing = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    if (!existing.isEmpty() && chance(30))
        return QDir(folder).filePath(pickOf(existing));
    if (chance(10))
        return goneTarget = QDir(folder).filePath(QStringLiteral("gone/saved %1.xml").arg(++saveNames));
    return QDir(folder).filePath(QStringLiteral("saved %1.xml").arg(++saveNames));
}

// What a menu command needs scripted before it runs (file names, answers to its
// questions), and whether it may write files.
void RandomJourney::prepareMenuCommand(qint32 code, int item, QString &name, bool &saves)
{
    namespace M = MenuCode;
    const auto answer = [this, &name](std::initializer_list<qint16> choices) {
        const QList<qint16> list(choices);
        const qint16 a = pickOf(list);
        script.answers = {a};
        name += QStringLiteral(" (answer %1)").arg(a);
    };
    const bool closing = (code == M::File && (item == 3 || item == 4)) || (code == M::TreePopup && item == 8);
    const bool saving = code == M::File && (item == 6 || item == 7);
    savingSelected = saving;
    if (closing) {
        // Save changes? Yes, No or Cancel, for each changed file.
        QList<qint16> answers;
        for (int i = 0; i < 3; ++i)
            answers.append(pickOf(QList<qint16>{AnswerYes, AnswerNo, AnswerCancel}));
        script.answers = answers;
        QStringList texts;
        for (qint16 a : answers)
            texts.append(QString::number(a));
        name += QStringLiteral(" (answers %1)").arg(texts.join(QLatin1Char(',')));
        saves = true;
    }
    if (saving || closing) {
        // A file never saved asks for its name.
        const QString target = newSaveName();
        script.fileNames = {target};
        name += QStringLiteral(" (name \"%1\")").arg(QDir(folder).relativeFilePath(target));
        saves = true;
    }
    if (code == M::File && item == 1) {
        const QStringList existing = QDir(folder).entryList(kDataFiles, QDir::Files, QDir::Name);
        if (!existing.isEmpty()) {
            const QString file = pickOf(existing);
            script.fileNames = {QDir(folder).filePath(file)};
            name += QStringLiteral(" (\"%1\")").arg(file);
        }
    }
    if ((code == M::TreePopup || code == M::TabPopup) && item == 6)
        answer({AnswerOk, AnswerCancel});   // delete the node?
    if (code == M::TabPopup && item == 20) {
        // Convert the frequency weighting: a letter the box takes. A log whose
        // bands are converted goes back to the weighting they were measured in
        // more often, so that what it gives back is checked.
        QStringList letters{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("Z")};
        if (mdiMain *main = LoadedMainWindow(); main && main->ActiveExplorer())
            if (const std::shared_ptr<clsLog> log = main->ActiveExplorer()->mObjLog();
                log && log->IsFreqWeightAConverted() && letters.contains(log->PeakFreqWeightA()))
                letters.append(log->PeakFreqWeightA());
        const QString letter = pickOf(letters);
        script.inputs = {letter};
        name += QStringLiteral(" (\"%1\")").arg(letter);
    }
    if (code == M::Print || (code == M::TabPopup && item == 8)) {
        // The print dialog: a PDF file now and then, else Cancel.
        if (chance(15)) {
            const QString pdf = QDir(printFolder).filePath(QStringLiteral("print %1.pdf").arg(journal.size()));
            chooser.answers = {{pdf, 1 + pick(2)}};
            name += QStringLiteral(" (to PDF)");
        } else {
            name += QStringLiteral(" (print dialog cancelled)");
        }
    }
}

// The menu commands that change what files hold whatever they are answered: a
// merge, a paste, a recalculation forced, a node or rows deleted, a rename, rows
// inserted, a weighting converted. The commands that open a dialog count as
// edits only when the dialog is answered with a change.
bool RandomJourney::editsData(qint32 code, int item)
{
    namespace M = MenuCode;
    switch (code) {
    case M::File: return item == 2;
    case M::Edit: return item == 3;
    case M::TreePopup: return item == 2 || item == 4 || item == 6 || item == 7;
    case M::TabPopup: return item == 0 || item == 1 || item == 6 || item == 17 || item == 20;
    default: return false;
    }
}

// How often a menu command is drawn: moving and copying nodes far more often
// than the rest (they change what files hold), the Tools, Window and Help menus
// least.
int RandomJourney::weightOf(qint32 code, int item)
{
    namespace M = MenuCode;
    if ((code == M::Edit && item == 3) || (code == M::TreePopup && item == 2))
        return 150;
    if ((code == M::Edit && (item == 0 || item == 1)) || (code == M::TreePopup && item <= 1))
        return 40;
    if (code == M::Tools || code == M::Window || code == M::Help)
        return 2;
    return 10;
}

void RandomJourney::addMenuActions(mdiMain &main, QList<Action> &list)
{
    namespace M = MenuCode;
    const CommandContext c = main.CurrentCommandContext();
    for (const qint32 code : {M::File, M::Print, M::Edit, M::View, M::Tools, M::Window, M::Help, M::TreePopup,
                              M::TabPopup}) {
        for (int item = 0; item < 30; ++item) {
            QAction *action = main.MenuItem(code, item);
            if (!action || action->isSeparator() || action->menu())
                continue;
            // Downloading needs an instrument; Exit ends the journey.
            if (code == M::File && (item == 0 || item == 2 || item == 16))
                continue;
            // Recent files: only entries the menu shows.
            if (code == M::File && item >= 11 && item <= 14 && !action->isVisible())
                continue;
            const bool always = code == M::Tools || code == M::Window || code == M::Help;
            const bool allowed = code == M::Print ? CommandAllowed(c, M::File, 9) && CommandAllowed(c, M::Print, item)
                                                  : CommandAllowed(c, code, item);
            if (!always && !allowed)
                continue;
            const QString name = action->objectName() + QStringLiteral(" \"")
                                 + action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'))
                                 + QLatin1Char('"');
            list.append({name, [this, &main, code, item, action, name] {
                             QString described = name;
                             bool saves = false;
                             prepareMenuCommand(code, item, described, saves);
                             retitle(described);
                             // The menu brings its items up to date as it opens.
                             if (code == M::TreePopup || code == M::TabPopup)
                                 main.EnableMenusAndButtons(code);
                             if (QMenu *menu = main.Menu(code))
                                 emit menu->aboutToShow();
                             action->trigger();
                             if (code == M::TreePopup && item == 7)
                                 typeLabel();
                         },
                            (code == M::File && (item == 3 || item == 4 || item == 6 || item == 7))
                                || (code == M::TreePopup && item == 8),
                            weightOf(code, item), code == M::TreePopup && item == 7, editsData(code, item)});
        }
    }
    // The toolbar's enabled buttons.
    main.EnableMenusAndButtons(M::Toolbar);
    for (QAction *button : main.tbToolBar()->actions()) {
        if (button->isSeparator() || !button->isEnabled() || button->objectName().isEmpty())
            continue;
        const QString key = button->objectName();
        // The toolbar's buttons run menu items: the same preparation.
        static const std::map<QString, std::pair<qint32, int>> kRuns = {
            {QStringLiteral("OPEN"), {M::File, 1}},  {QStringLiteral("SAVE"), {M::File, 6}},
            {QStringLiteral("PRINT"), {M::Print, 0}}, {QStringLiteral("CUT"), {M::Edit, 0}},
            {QStringLiteral("COPY"), {M::Edit, 1}},  {QStringLiteral("PASTE"), {M::Edit, 3}},
            {QStringLiteral("FIND"), {M::Edit, 5}},  {QStringLiteral("ZOOM"), {M::View, 5}},
            {QStringLiteral("INTERVALS"), {M::View, 6}}, {QStringLiteral("TIME"), {M::View, 7}},
            {QStringLiteral("RESET"), {M::Window, 1}},
        };
        const auto runs = kRuns.find(key);
        if (runs == kRuns.end())
            continue;   // the download
        const QString name = QStringLiteral("toolbar ") + key;
        list.append({name, [this, button, runs, name] {
                         QString described = name;
                         bool saves = false;
                         prepareMenuCommand(runs->second.first, runs->second.second, described, saves);
                         retitle(described);
                         button->trigger();
                     },
                     key == QLatin1String("SAVE"), 5, false, key == QLatin1String("PASTE")});
    }
    // The Window menu's list of windows.
    const QList<QMdiSubWindow *> children = main.mdiArea()->subWindowList();
    if (children.size() > 1) {
        const int n = pick(int(children.size()));
        const QPointer<QMdiSubWindow> child(children.at(n));
        list.append({QStringLiteral("Window menu: window %1").arg(n + 1), [&main, child] {
                         if (child)
                             main.mdiArea()->setActiveSubWindow(child);
                     }, false, 5});
        list.append({QStringLiteral("close the active Explorer window"), [&main] {
                         if (QMdiSubWindow *active = main.mdiArea()->activeSubWindow())
                             active->close();
                     }, false, 3});
    }
}

void RandomJourney::addTreeActions(mdiMain &main, frmExplorer &w, QList<Action> &list)
{
    QStringList keys;
    for (QTreeWidgetItemIterator it(w.tvwTreeView); *it; ++it)
        keys.append(ExplorerTree::Key(*it));
    if (keys.isEmpty())
        return;
    const QString key = pickOf(keys);
    const QString text = w.tvwTreeView->FindNode(key)->text(0);
    list.append({QStringLiteral("click node %1 \"%2\"").arg(key, text), [&w, key] { clickNode(w, key); }, false, 60});
    list.append({QStringLiteral("right-click node %1 \"%2\"").arg(key, text),
                 [&w, key] { clickNode(w, key, Qt::RightButton); }, false, 30, true});
    // While a copied or cut node waits, a node it may be pasted on is often clicked.
    QStringList targets;
    for (const QString &k : std::as_const(keys))
        if (IsValidPasteTarget(main.mStrCopiedNodeKey, k))
            targets.append(k);
    if (!targets.isEmpty()) {
        const QString target = pickOf(targets);
        list.append({QStringLiteral("click node %1 \"%2\" (where %3 may go)")
                         .arg(target, w.tvwTreeView->FindNode(target)->text(0), main.mStrCopiedNodeKey),
                     [&w, target] { clickNode(w, target); }, false, 60});
    }
    list.append({QStringLiteral("click the tree"), [&w] {
                     w.tvwTreeView->setFocus();
                     if (QTreeWidgetItem *n = w.tvwTreeView->currentItem())
                         QTest::mouseClick(w.tvwTreeView->viewport(), Qt::LeftButton, {},
                                           w.tvwTreeView->visualItemRect(n).center());
                 }, false, 10});
}

void RandomJourney::addTabActions(frmExplorer &w, QList<Action> &list)
{
    if (!w.tabLog->isVisible())
        return;
    QList<int> tabs;
    for (int t = 0; t < w.tabLog->count(); ++t)
        if (w.tabLog->TabVisible(t))
            tabs.append(t);
    if (tabs.isEmpty())
        return;
    const int tab = pickOf(tabs);
    const QString caption = w.tabLog->TabCaption(tab);
    list.append({QStringLiteral("click tab %1 \"%2\"").arg(tab).arg(caption), [&w, tab] { clickTab(w, tab); }, false, 40});
    list.append({QStringLiteral("right-click tab %1 \"%2\"").arg(tab).arg(caption), [&w, tab] {
                     QTabBar *bar = w.tabLog->tabBar();
                     QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(tab).center());
                 }, false, 20});
}

void RandomJourney::addZoomActions(mdiMain &main, frmExplorer &w, QList<Action> &list)
{
    if (!w.fraZoom->isVisible() || !w.cmdApplyZoom->isVisible() || !w.cmdApplyZoom->isEnabled())
        return;
    const int rows = w.lstZoom(0)->count();
    const bool whole = rows == 0 || chance(30);
    const int from = whole ? -1 : pick(rows);
    const int to = whole ? -1 : pick(w.lstZoom(1)->count());
    const qint16 answer = chance(80) ? AnswerYes : AnswerNo;
    const QString name = whole ? QStringLiteral("zoom: whole log, Apply (answer %1)").arg(answer)
                               : QStringLiteral("zoom: rows %1 to %2, Apply (answer %3)").arg(from + 1).arg(to + 1).arg(answer);
    list.append({name, [this, &w, from, to, answer] {
                     if (!w.optZoom(from < 0 ? 0 : 1)->isEnabled())
                         return;
                     dlgtest::click(w.optZoom(from < 0 ? 0 : 1));
                     if (from >= 0 && w.lstZoom(0)->isEnabled() && from < w.lstZoom(0)->count()
                         && to < w.lstZoom(1)->count()) {
                         clickLine(w.lstZoom(0), from);
                         clickLine(w.lstZoom(1), to);
                     }
                     script.answers = {answer};
                     if (w.cmdApplyZoom->isEnabled())
                         QTest::mouseClick(w.cmdApplyZoom, Qt::LeftButton);
                 }, false, 30});
    Q_UNUSED(main);
}

// A node dragged with Ctrl (a move) or Shift (a copy) and let go on a node of
// any Explorer window's tree, its own included, or on the exposure calculator's
// grid, or nowhere; now and then the data files themselves are dropped on a
// tree, as from the desktop's file manager.
void RandomJourney::addDragActions(mdiMain &main, frmExplorer &from, QList<Action> &list)
{
    const auto keysOf = [](frmExplorer &w) {
        QStringList keys;
        for (QTreeWidgetItemIterator it(w.tvwTreeView); *it; ++it)
            keys.append(ExplorerTree::Key(*it));
        return keys;
    };
    const QStringList sources = keysOf(from);
    const QList<frmExplorer *> windows = main.ExplorerWindows();
    if (sources.isEmpty() || windows.isEmpty())
        return;
    const QString source = pickOf(sources);
    const bool move = chance(50);
    frmExplorer *onto = windows.at(pick(int(windows.size())));
    const QStringList targets = keysOf(*onto);
    enum class Drop { OnNode, OnCalculator, Nowhere };
    const int where = pick(10);
    const Drop drop = where < 8 ? Drop::OnNode : where < 9 ? Drop::OnCalculator : Drop::Nowhere;
    // Mostly a node the dragged one may go on, as a user aims.
    QStringList valid;
    for (const QString &k : targets)
        if (IsValidPasteTarget(source, k))
            valid.append(k);
    const QString target = !valid.isEmpty() && chance(70) ? pickOf(valid) : targets.isEmpty() ? QString() : pickOf(targets);
    const int window = int(windows.indexOf(onto)) + 1;
    QString name = QStringLiteral("%1-drag node %2 \"%3\" ")
                       .arg(move ? QStringLiteral("Ctrl") : QStringLiteral("Shift"), source,
                            from.tvwTreeView->FindNode(source)->text(0));
    if (drop == Drop::OnNode)
        name += QStringLiteral("onto node %1 of window %2").arg(target).arg(window);
    else if (drop == Drop::OnCalculator)
        name += QStringLiteral("onto the exposure calculator of window %1").arg(window);
    else
        name += QStringLiteral("and let go outside the trees");
    const QPointer<frmExplorer> fromWindow(&from), ontoWindow(onto);
    list.append({name, [this, fromWindow, ontoWindow, source, target, move, drop] {
                     if (!fromWindow)
                         return;
                     QTreeWidget *tree = fromWindow->tvwTreeView;
                     QTreeWidgetItem *node = fromWindow->tvwTreeView->FindNode(source);
                     if (!node)
                         return;
                     tree->scrollToItem(node);
                     const QPoint at = tree->visualItemRect(node).center();
                     const Qt::KeyboardModifiers keys = move ? Qt::ControlModifier : Qt::ShiftModifier;
                     PressToDrag(tree->viewport(), keys, at);
                     // Opening the pressed node may have closed the target's window.
                     if (!ontoWindow || drop == Drop::Nowhere)
                         return;
                     QMimeData data;
                     SetNodeDragData(data, source);
                     QWidget *over = nullptr;
                     QPoint point;
                     if (drop == Drop::OnCalculator) {
                         if (!ontoWindow->grdDose->isVisible())
                             return;
                         over = ontoWindow->grdDose->viewport();
                         point = over->rect().center();
                     } else {
                         QTreeWidgetItem *onNode = ontoWindow->tvwTreeView->FindNode(target);
                         if (!onNode)
                             return;
                         ontoWindow->tvwTreeView->scrollToItem(onNode);
                         over = ontoWindow->tvwTreeView->viewport();
                         point = ontoWindow->tvwTreeView->visualItemRect(onNode).center();
                     }
                     if (DropOn(over, point, data, Qt::CopyAction | Qt::MoveAction)) {
                         note(QStringLiteral("the drop was taken"));
                         stepEdits = true;
                     }
                 }, false, 15});

    if (chance(10)) {
        const QPointer<frmExplorer> ontoWindow(onto);
        const QString dataFolder = folder;
        list.append({QStringLiteral("drop the data files on the tree of window %1").arg(window), [ontoWindow, dataFolder] {
                         if (!ontoWindow)
                             return;
                         QList<QUrl> urls;
                         for (const QFileInfo &file : QDir(dataFolder).entryInfoList(kDataFiles, QDir::Files))
                             urls.append(QUrl::fromLocalFile(file.absoluteFilePath()));
                         if (urls.isEmpty())
                             return;
                         QMimeData data;
                         data.setUrls(urls);
                         QWidget *over = ontoWindow->tvwTreeView->viewport();
                         DropOn(over, over->rect().center(), data, Qt::CopyAction);
                     }, false, 5});
    }
}

// Chooses an entry of a list with the keys, as a user steps through it.
void RandomJourney::chooseInList(QComboBox *list, const QString &text)
{
    const int target = list->findText(text);
    if (target < 0)
        return;
    list->setFocus();
    for (int guard = 0; list->currentIndex() != target && guard < 2 * list->count(); ++guard)
        QTest::keyClick(list, list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

void RandomJourney::applyCriterion(frmExplorer &w, const QString &criterion, const QString &exchange, qint16 answer)
{
    chooseInList(w.cboCriterion, criterion);
    chooseInList(w.cboExchRate, exchange);
    if (!w.cmdApplyChanges->isEnabled()) {
        note(QStringLiteral("nothing to apply"));
        return;
    }
    script.answers = {answer};
    stepEdits = true;
    QTest::mouseClick(w.cmdApplyChanges, Qt::LeftButton);
}

// The criterion and exchange rate of the log on show, chosen in the summary's
// lists and applied; the exposure calculator reset to a row of the whole log,
// which must show what the log shows.
void RandomJourney::addValueActions(frmExplorer &w, QList<Action> &list)
{
    const QPointer<frmExplorer> window(&w);
    if (w.cboCriterion->isVisible() && w.cboCriterion->isEnabled() && w.cmdApplyChanges->isVisible()) {
        const QString criterion = pickOf(QStringList{QStringLiteral("75"), QStringLiteral("80"), QStringLiteral("85"),
                                                     QStringLiteral("90")});
        const QString exchange = pickOf(QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
        const qint16 answer = chance(80) ? qint16(AnswerYes) : pickOf(QList<qint16>{AnswerNo, AnswerCancel});
        list.append({QStringLiteral("summary: criterion %1, exchange rate %2, Apply (answer %3)")
                         .arg(criterion, exchange)
                         .arg(answer),
                     [this, window, criterion, exchange, answer] {
                         if (window)
                             applyCriterion(*window, criterion, exchange, answer);
                     },
                     false, 20});
    }
    QPushButton *reset = w.cmdReset(0);
    if (reset && reset->isVisible() && reset->isEnabled()) {
        const qint16 answer = chance(80) ? AnswerYes : AnswerNo;
        list.append({QStringLiteral("exposure calculator: Reset (answer %1)").arg(answer), [this, window, answer] {
                         if (!window)
                             return;
                         const std::shared_ptr<clsLog> log = window->mObjLog();
                         // A log still busy shows its values of before: the row is
                         // made of those too, and both move on once it is done.
                         const bool settledLog = log && !log->IsRecalculating() && !log->IsLoadingIntervals()
                             && !log->IntervalsToCome() && !log->IntervalsIncomplete;
                         script.answers = {answer};
                         QTest::mouseClick(window->cmdReset(0), Qt::LeftButton);
                         if (answer != AnswerYes)
                             return;
                         stepEdits = true;
                         if (settledLog && stepFailure.isEmpty())
                             stepFailure = checkRowOfLog(*window, *log);
                     },
                     false, 10});
    }
}

// A choice of the opened log given back: its criterion and exchange rate, its
// exposure time or the weighting shown as they were before their last change,
// or no range left out again, each through the command a user gives it with.
void RandomJourney::addGiveBackActions(mdiMain &main, frmExplorer &w, QList<Action> &list)
{
    const LogHistory *h = openedHistory();
    if (!h || !h->last)
        return;
    const Choices &now = *h->last;
    const QPointer<frmExplorer> window(&w);
    // Drawn about as often as a choice is given, so that most choices given
    // are given back before the file is closed or opened again.
    constexpr int kGiveBackWeight = 60;
    const CommandContext c = main.CurrentCommandContext();
    namespace M = MenuCode;
    const auto menuCommand = [&main](qint32 code, int item) {
        if (code == M::TabPopup)
            main.EnableMenusAndButtons(code);
        if (QMenu *menu = main.Menu(code))
            emit menu->aboutToShow();
        if (QAction *action = main.MenuItem(code, item); action && action->isEnabled())
            action->trigger();
    };
    if ((h->criterionBefore && *h->criterionBefore != now.criterion)
        || (h->exchangeBefore && *h->exchangeBefore != now.exchange)) {
        const QString criterion = QString::number(h->criterionBefore.value_or(now.criterion));
        const QString exchange = QString::number(h->exchangeBefore.value_or(now.exchange));
        list.append({QStringLiteral("give back criterion %1 and exchange rate %2: Cumultv (Data), Apply (answer %3)")
                         .arg(criterion, exchange)
                         .arg(AnswerYes),
                     [this, window, criterion, exchange] {
                         if (!window)
                             return;
                         if (!window->cboCriterion->isVisible() && window->tabLog->TabVisible(eTabCumulativeData))
                             clickTab(*window, eTabCumulativeData);
                         if (!window->cboCriterion->isVisible() || !window->cboCriterion->isEnabled()
                             || !window->cmdApplyChanges->isVisible()) {
                             note(QStringLiteral("the criterion is not on show"));
                             return;
                         }
                         applyCriterion(*window, criterion, exchange, AnswerYes);
                     },
                     false, kGiveBackWeight});
    }
    if (h->exposureBefore && *h->exposureBefore != now.exposure && CommandAllowed(c, M::View, 7)) {
        QString hours;
        try {
            hours = FormatHHMMSS(*h->exposureBefore);
        } catch (const AppError &) {
        }
        if (!hours.isEmpty())
            list.append({QStringLiteral("give back exposure time %1: View, Change Exposure Time").arg(hours),
                         [this, hours, menuCommand] {
                             exposureToGiveBack = hours;
                             menuCommand(M::View, 7);
                             exposureToGiveBack.clear();
                         },
                         false, kGiveBackWeight});
    }
    if (h->weightingBefore && !now.weighting.startsWith(*h->weightingBefore + QLatin1Char(' '))
        && CommandAllowed(c, M::TabPopup, 20)) {
        const QString letter = *h->weightingBefore;
        list.append({QStringLiteral("give back weighting %1: Convert Frequency Weighting").arg(letter),
                     [this, letter, menuCommand] {
                         script.inputs = {letter};
                         stepEdits = true;
                         menuCommand(M::TabPopup, 20);
                     },
                     false, kGiveBackWeight});
    }
    if (!now.ranges.isEmpty() && !h->rangesLeftOutBefore && CommandAllowed(c, M::View, 6)) {
        list.append({QStringLiteral("give back no range left out: View, Add/Remove Intervals, Clear"),
                     [this, menuCommand] {
                         rangesToClear = true;
                         menuCommand(M::View, 6);
                         rangesToClear = false;
                     },
                     false, kGiveBackWeight});
    }
}

QList<RandomJourney::Action> RandomJourney::actions(mdiMain &main)
{
    QList<Action> list;
    addMenuActions(main, list);
    if (frmExplorer *w = main.ActiveExplorer()) {
        addTreeActions(main, *w, list);
        addTabActions(*w, list);
        addZoomActions(main, *w, list);
        addDragActions(main, *w, list);
        if (valueSteps)
            addValueActions(*w, list);
        if (givesBack)
            addGiveBackActions(main, *w, list);
    }
    list.append({QStringLiteral("wait until the logs have loaded"), [&main] { waitLoaded(main); }});
    return list;
}

// ---------------------------------------------------------------------------
// The checks.

QString RandomJourney::checkAfterStep(const Action &action, const std::map<QString, QByteArray> &before,
                                      const std::map<const clsFile *, std::pair<QString, QStringList>> &held)
{
    if (EventHandlerErrorCount() != 0)
        return QStringLiteral("an exception reached the application's handler: %1").arg(LastEventHandlerError());

    bool answered = false;
    QTimer::singleShot(0, [&answered] { answered = true; });
    if (!QTest::qWaitFor([&answered] { return answered; }, 10000))
        return QStringLiteral("the program did not answer: a zero timer did not fire within 10 s");
    if (QWidget *modal = QApplication::activeModalWidget())
        return QStringLiteral("a modal window stayed open: %1").arg(modal->objectName());

    // Whatever came of the step (a file that did not open, a save that failed, a
    // cancelled dialog), with no file command running and no log busy (the
    // program's own rule: a zoomed copy's pass counts) the user can download
    // and open from the toolbar (the menus bring their items up to date as they
    // open).
    if (mdiMain *main = LoadedMainWindow(); main && !main->FileCommandRunning() && main->NoLogsBusy()) {
        for (const char *key : {"DOWNLOAD", "OPEN"})
            if (!main->ToolbarButton(QLatin1String(key))->isEnabled())
                return QStringLiteral("the toolbar's %1 is off with no log busy").arg(QLatin1String(key));
    }

    std::map<QString, QByteArray> after = hashFolder(folder);
    if (action.renames) {
        // A renamed file goes from its old name and shows under the new one as it was.
        std::map<QString, QByteArray> kept = before;
        std::multiset<QByteArray> went, came;
        for (const auto &[path, hash] : before)
            if (!after.count(path)) {
                went.insert(hash);
                kept.erase(path);
            }
        for (auto it = after.begin(); it != after.end();) {
            if (before.count(it->first)) {
                ++it;
            } else {
                came.insert(it->second);
                it = after.erase(it);
            }
        }
        if (went != came)
            return QStringLiteral("a rename changed what the files hold");
        return compareFolders(action, kept, after, held);
    }
    return compareFolders(action, before, after, held);
}

QString RandomJourney::compareFolders(const Action &action, const std::map<QString, QByteArray> &before,
                                      const std::map<QString, QByteArray> &after,
                                      const std::map<const clsFile *, std::pair<QString, QStringList>> &held)
{
    QStringList changed;
    for (const auto &[path, hash] : before) {
        const auto now = after.find(path);
        if (now == after.end())
            return QStringLiteral("\"%1\" went from disk").arg(path);
        if (now->second != hash)
            changed.append(path);
    }
    for (const auto &[path, hash] : after)
        if (!before.count(path))
            changed.append(path);
    if (!changed.isEmpty() && !action.saves)
        return QStringLiteral("\"%1\" changed on disk without a save").arg(changed.join(QStringLiteral("\", \"")));
    savedPaths = changed;

    for (const QString &path : std::as_const(changed)) {
        // What the program holds for the file saved there: the open file of that
        // name, or the one that had it as the step closed it.
        QList<QStringList> expected;
        // (Two open files may carry the same name after a Save As over the
        // other's file; a file never saved takes its name as it closes.)
        for (const auto &f : gColFiles)
            if (f.item->FileName == path)
                expected.append(fileSummary(*f.item, false));
        for (const auto &[file, state] : held)
            if (state.first == path)
                expected.append(state.second);
        if (expected.isEmpty())
            for (const auto &[file, state] : held)
                expected.append(state.second);
        clsFile readBack;
        readBack.FileName = path;
        if (!readBack.FileOpen())
            return QStringLiteral("the saved file \"%1\" does not open again").arg(path);
        const QStringList read = fileSummary(readBack, true);
        readBack.CancelBackgroundWork();
        if (!expected.contains(read)) {
            QString text = QStringLiteral("the saved file \"%1\" reads back as\n    %2\n  but the program holds")
                               .arg(path, read.join(QStringLiteral("\n    ")));
            for (const QStringList &e : std::as_const(expected))
                text += QStringLiteral("\n    ") + e.join(QStringLiteral("\n    ")) + QStringLiteral("\n  or");
            return text;
        }
    }
    return QString();
}

bool RandomJourney::settled(mdiMain &main)
{
    if (main.FileCommandRunning() || main.tmrTimer().isActive() || !main.NoLogsBusy())
        return false;
    for (const auto &f : gColFiles)
        for (const auto &d : f.item->InstrumentDatas) {
            bool waiting = false;
            d.item->forEachLog([&waiting](const clsLog &log) {
                waiting = waiting || log.IntervalsToCome() || log.IntervalsIncomplete;
            });
            if (waiting)
                return false;
        }
    return true;
}

RandomJourney::DataSnapshot RandomJourney::snapshotData()
{
    DataSnapshot data;
    for (const auto &f : gColFiles)
        data[f.item.get()] = {f.item, f.item->BuildXmlText(true)};
    return data;
}

// The files open before and after a run of steps that edit nothing hold what
// they held before it.
QString RandomJourney::checkDataUnchanged(const DataSnapshot &before, int since, int step)
{
    for (const auto &[raw, held] : before) {
        const std::shared_ptr<clsFile> file = held.file.lock();
        if (!file || !file->IsInCollection())
            continue;
        const QString now = file->BuildXmlText(true);
        if (now == held.xml)
            continue;
        qsizetype at = 0;
        while (at < now.size() && at < held.xml.size() && now.at(at) == held.xml.at(at))
            ++at;
        const qsizetype from = std::max<qsizetype>(0, at - 60);
        return QStringLiteral("steps %1 to %2 edited nothing, but the data of \"%3\" changed at character %4:\n"
                              "    was ...%5...\n    now ...%6...")
            .arg(since)
            .arg(step)
            .arg(file->FileName)
            .arg(at)
            .arg(held.xml.mid(from, 160), now.mid(from, 160));
    }
    return QString();
}

// A file, data set or log that no tree shows has gone from memory (its last
// holder let go of it during the step), and no window holds a log of none.
QString RandomJourney::checkRemovedObjectsFreed(mdiMain &main)
{
    std::map<const void *, Tracked> shown;
    for (const auto &f : gColFiles) {
        const clsFile &file = *f.item;
        shown[&file] = {QStringLiteral("file \"%1\"").arg(file.FileName), f.item};
        for (const auto &d : file.InstrumentDatas) {
            shown[d.item.get()] = {QStringLiteral("data set \"%1\" of \"%2\"").arg(d.item->NameX, file.FileName), d.item};
            for (const LogCollection *logs : {&d.item->Locations, &d.item->Octaves, &d.item->ThirdOctaves})
                for (const auto &l : *logs)
                    shown[l.item.get()] = {QStringLiteral("log \"%1\" of \"%2\"").arg(l.item->Name, file.FileName),
                                           l.item};
        }
    }
    const QList<frmExplorer *> windows = main.ExplorerWindows();
    for (int i = 0; i < windows.size(); ++i) {
        const frmExplorer &w = *windows.at(i);
        if (w.mObjLog() && !shown.count(w.mObjLog().get()))
            return QStringLiteral("Explorer window %1 holds the log \"%2\", which no tree shows")
                .arg(i + 1)
                .arg(w.mObjLog()->Name);
        if (!w.mObjLog() && w.mObjDisplayLog())
            return QStringLiteral("Explorer window %1 shows the log \"%2\" with no log opened")
                .arg(i + 1)
                .arg(w.mObjDisplayLog()->Name);
    }
    QStringList held;
    for (auto it = tracked.begin(); it != tracked.end();) {
        if (shown.count(it->first) && !it->second.object.expired()) {
            ++it;
            continue;
        }
        if (!it->second.object.expired()) {
            // Given up during the step: what is handed to be freed later has gone
            // once the queued deletions and background releases are done.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            WaitForBackgroundReleases();
            const std::weak_ptr<const void> object = it->second.object;
            if (!QTest::qWaitFor([&object] { return object.expired(); }, 2000))
                held.append(QStringLiteral("%1 (%2 holders)").arg(it->second.what).arg(object.use_count()));
        }
        it = tracked.erase(it);
    }
    for (auto &[raw, entry] : shown)
        tracked.insert_or_assign(raw, entry);
    if (!held.isEmpty())
        return QStringLiteral("no tree shows these any more, yet they are still held: %1").arg(held.join(QStringLiteral(", ")));
    return QString();
}

// The program and the disk agree on every open file's name: a file with a
// path (not one just downloaded, which has none yet) is on disk under it.
QString RandomJourney::checkOpenFilesOnDisk()
{
    for (const auto &f : gColFiles) {
        const clsFile &file = *f.item;
        if (!file.JustAcquired() && !QFileInfo(file.FileName).isFile())
            return QStringLiteral("the open file \"%1\" is not on disk under that name").arg(file.FileName);
    }
    return QString();
}

// The places on show of each Explorer window (the cumulative data tab, the
// compact panels, the Full Log note) show one text for each value of its log.
QString RandomJourney::checkOneTextPerValue(mdiMain &main)
{
    const QList<frmExplorer *> windows = main.ExplorerWindows();
    for (int i = 0; i < windows.size(); ++i) {
        frmExplorer &w = *windows.at(i);
        if (!w.mObjDisplayLog() || !w.isVisible())
            continue;
        std::map<Key, std::pair<std::string, QString>> first;
        for (const auto &[place, values] : labelPlaces(w, *w.mObjDisplayLog(), true)) {
            for (const auto &[key, text] : values) {
                // A blank shows no value (a quantity the log's rules leave out).
                if (text.trimmed().isEmpty())
                    continue;
                const auto [seen, added] = first.try_emplace(key, place, text);
                if (!added && seen->second.second != text)
                    return QStringLiteral("Explorer window %1 shows %2 of \"%3\" as \"%4\" in %5 but \"%6\" in %7")
                        .arg(i + 1)
                        .arg(QString::fromStdString(keyName(key)), w.mObjDisplayLog()->Name, seen->second.second,
                             QString::fromStdString(seen->second.first), text, QString::fromStdString(place));
            }
        }
    }
    return QString();
}

namespace {

// A number as the program shows it, with half the step of its last digit: the
// most that rounding it for showing moved it.
struct ShownNumber {
    double value;
    double step;
};

std::optional<ShownNumber> shownNumber(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    t.replace(CurrentSeparators().decimal, QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(t.size() - point - 1);
    return ShownNumber{value, 0.5 * std::pow(10.0, -decimals)};
}

} // namespace

// The row that Reset has just made of a log shows the log's Leq, its exposure
// time, and its LEP,d and Dose % over that time: as its exposure figures take
// them, in A for a log shown in A whatever it was measured in.
QString RandomJourney::checkRowOfLog(const frmExplorer &w, const clsLog &log)
{
    const FlexGrid *grid = w.grdDose;
    if (grid->Rows() != 3)
        return QStringLiteral("Reset left %1 rows in the exposure calculator, not one").arg(grid->Rows() - 2);
    QString hours;
    try {
        hours = FormatHHMMSS(log.objLogOptions.ExposureTime);
    } catch (const AppError &) {
    }
    if (!hours.isEmpty() && grid->TextMatrix(1, 7) != hours)
        return QStringLiteral("the exposure calculator's row of \"%1\" lasts %2, the log's exposure time is %3")
            .arg(log.Name, grid->TextMatrix(1, 7), hours);
    const struct {
        int col;
        const char *what;
        float value;
    } cells[] = {{6, "Leq", log.ExposureLeqA()},
                 {8, "LEP,d", log.ShownLepdETCumA().CalcValue()},
                 {9, "Dose %", log.ShownDoseETCumA().CalcValue()}};
    for (const auto &c : cells) {
        if (c.value <= 0)
            continue;
        const std::optional<ShownNumber> shown = shownNumber(grid->TextMatrix(1, c.col));
        if (!shown || std::fabs(shown->value - double(c.value)) > shown->step + 1e-4 * double(c.value) + 1e-3)
            return QStringLiteral("the exposure calculator's row of \"%1\" shows %2 \"%3\" where the log holds %4")
                .arg(log.Name, QLatin1String(c.what), grid->TextMatrix(1, c.col))
                .arg(double(c.value), 0, 'f', 4);
    }
    return QString();
}

// The values one log shows agree with each other: what is reckoned over the
// exposure time is what is reckoned over the measured time, spread over the
// exposure time, and the TWA is the average level of the dose over the
// exposure time under the log's criterion and exchange rate. Each text may be
// off by the rounding of its last digit.
QString RandomJourney::checkValuesAgree(mdiMain &main)
{
    const QList<frmExplorer *> windows = main.ExplorerWindows();
    for (int i = 0; i < windows.size(); ++i) {
        frmExplorer &w = *windows.at(i);
        const std::shared_ptr<clsLog> shownLog = w.mObjDisplayLog();
        if (!shownLog || !w.isVisible())
            continue;
        const clsLog &log = *shownLog;
        const std::map<std::string, Shown> places = labelPlaces(w, log, true);
        const auto find = [&places](Key key) -> std::optional<ShownNumber> {
            for (const auto &[place, values] : places)
                if (const auto it = values.find(key); it != values.end())
                    if (const std::optional<ShownNumber> n = shownNumber(it->second))
                        return n;
            return std::nullopt;
        };
        const auto failed = [&](const QString &what) {
            return QStringLiteral("Explorer window %1, log \"%2\" (criterion %3, exchange rate %4, exposure time %5 h, "
                                  "%6 intervals, left out [%7]%8): %9")
                .arg(i + 1)
                .arg(log.Name)
                .arg(log.Criterion)
                .arg(log.Exchange)
                .arg(double(log.objLogOptions.ExposureTime))
                .arg(log.LogIntervals.Count())
                .arg(log.LogIntervals.CutIntervals.join(QLatin1Char(' ')))
                .arg(log.IsZoomed ? QStringLiteral(", zoomed") : QString())
                .arg(what);
        };
        double measured = 0;
        try {
            measured = double(log.getTime(QStringLiteral("h"), false, true));
        } catch (const AppError &) {
            continue;
        }
        const double exposure = double(log.objLogOptions.ExposureTime);
        if (measured > 0 && exposure > 0) {
            const double ratio = exposure / measured;
            for (int channel : {1, 2}) {
                // A Brevan meter's own dose over the exposure time is none of the
                // program's formulas (channel B has none).
                const bool instrumentDose = log.IsBrevanMeter() && (channel == 2 || log.KeepBrevanMachineValues());
                const std::optional<ShownNumber> doseET = find({channel, DoseET}), doseMT = find({channel, DoseMT});
                if (doseET && doseMT && !instrumentDose) {
                    const double expected = doseMT->value * ratio;
                    if (std::fabs(doseET->value - expected) > doseET->step + doseMT->step * ratio + 1e-4 * expected)
                        return failed(QStringLiteral("Dose %(ET) of channel %1 shows %2, Dose %(MT) %3 over %4 h measured")
                                          .arg(channel)
                                          .arg(doseET->value)
                                          .arg(doseMT->value)
                                          .arg(measured));
                }
                const std::optional<ShownNumber> lepdET = find({channel, LepdET}), lepdMT = find({channel, LepdMT});
                if (lepdET && lepdMT && lepdMT->value > 0) {
                    const double expected = lepdMT->value + 10.0 * std::log10(ratio);
                    if (expected > 1 && std::fabs(lepdET->value - expected) > lepdET->step + lepdMT->step + 1e-3)
                        return failed(QStringLiteral("LEP,d(ET) of channel %1 shows %2, LEP,d(MT) %3 over %4 h measured "
                                                     "(the log holds %5 and %6, Leq %7)")
                                          .arg(channel)
                                          .arg(lepdET->value)
                                          .arg(lepdMT->value)
                                          .arg(measured)
                                          .arg(double(channel == 1 ? log.LepdETCumA().CalcValue() : log.LepdETCumB.CalcValue()))
                                          .arg(double(channel == 1 ? log.LepdMTCumA().CalcValue() : log.LepdMTCumB.CalcValue()))
                                          .arg(double(channel == 1 ? log.LeqCumA(0).CalcValue() : log.LeqCumB.CalcValue())));
                }
            }
        }
        std::optional<ShownNumber> twa;
        w.lblTWA.forEach([&twa](QLabel *label) {
            if (!twa && label->isVisible())
                twa = shownNumber(label->text());
        });
        const QString weighting = log.MeasuredFreqWeightA();
        const int channel = weighting == QLatin1String("A") || weighting == QLatin1String("C") ? 1 : 2;
        const std::optional<ShownNumber> dose = find({channel, DoseET});
        if (twa && dose && dose->value > 2 * dose->step) {
            const double factor = double(log.Exchange) / std::log(2.0);
            const double expected = factor * std::log(dose->value / 100.0) + double(log.Criterion);
            const double slack = twa->step + factor * dose->step / (dose->value - dose->step) + 1e-3;
            if (std::fabs(twa->value - expected) > slack)
                return failed(QStringLiteral("TWA shows %1 beside Dose %(ET) %2, whose average is %3")
                                  .arg(twa->value)
                                  .arg(dose->value)
                                  .arg(expected, 0, 'f', 2));
        }
    }
    return QString();
}

QString RandomJourney::Choices::text() const
{
    return QStringLiteral("criterion %1, exchange rate %2, exposure time %3 h, weighting %4, left out [%5], %6")
        .arg(criterion)
        .arg(exchange)
        .arg(double(exposure))
        .arg(weighting, ranges, model);
}

RandomJourney::Choices RandomJourney::choicesOf(const clsLog &log)
{
    Choices c;
    c.criterion = log.Criterion;
    c.exchange = log.Exchange;
    c.exposure = log.objLogOptions.ExposureTime;
    c.weighting = log.FreqWeightA() + QLatin1Char(' ') + log.LeqTextA();
    c.ranges = log.LogIntervals.CutIntervals.join(QLatin1Char(' '));
    if (!c.ranges.isEmpty() && log.LogIntervals.IntervalsToBeIncluded)
        c.ranges += QStringLiteral(" (included)");
    c.model = log.InsName;
    return c;
}

RandomJourney::LogHistory *RandomJourney::historyOf(const std::shared_ptr<clsLog> &log)
{
    LogHistory &h = histories[log.get()];
    // Another log in the place of one that has gone starts a history of its own.
    if (h.log.lock() != log) {
        h = LogHistory();
        h.log = log;
    }
    return &h;
}

RandomJourney::LogHistory *RandomJourney::openedHistory()
{
    mdiMain *main = LoadedMainWindow();
    frmExplorer *w = main ? main->ActiveExplorer() : nullptr;
    const std::shared_ptr<clsLog> log = w ? w->mObjLog() : nullptr;
    const auto it = log ? histories.find(log.get()) : histories.end();
    return it != histories.end() && it->second.log.lock() == log ? &it->second : nullptr;
}

std::vector<std::shared_ptr<clsLog>> RandomJourney::logsOf(const clsFile &file)
{
    std::vector<std::shared_ptr<clsLog>> logs;
    for (const auto &set : file.InstrumentDatas)
        for (const LogCollection *c : {&set.item->Locations, &set.item->Octaves, &set.item->ThirdOctaves})
            for (const auto &entry : *c)
                logs.push_back(entry.item);
    return logs;
}

namespace {

// A log whose values are what they will stay: its intervals in, no recalculation running.
bool logSettled(const clsLog &log)
{
    return !log.IntervalsToCome() && !log.IsLoadingIntervals() && !log.IsRecalculating() && !log.IntervalsIncomplete;
}

// Whether a file holds the very logs it held when it was opened, in order.
bool sameLogs(const std::vector<std::weak_ptr<clsLog>> &opened, const std::vector<std::shared_ptr<clsLog>> &now)
{
    return std::equal(opened.begin(), opened.end(), now.begin(), now.end(),
                      [](const std::weak_ptr<clsLog> &was, const std::shared_ptr<clsLog> &is) { return was.lock() == is; });
}

} // namespace

void RandomJourney::noteOpenedFiles(int step)
{
    std::erase_if(openedFiles, [](const auto &entry) { return entry.second.file.expired(); });
    for (const auto &f : gColFiles) {
        OpenedFile &o = openedFiles[f.item.get()];
        if (o.file.lock() != f.item) {
            o = {f.item, step, {}};
            for (const std::shared_ptr<clsLog> &log : logsOf(*f.item))
                o.logs.push_back(log);
        }
    }
}

RandomJourney::ShownFile RandomJourney::shownFileOf(const clsFile &file)
{
    ShownFile shown{file.FileName, {}, {}};
    for (const std::shared_ptr<clsLog> &log : logsOf(file)) {
        shown.logs.emplace_back(log->Name, logSettled(*log) ? std::optional<LogFigures>(FiguresOf(*log)) : std::nullopt);
        shown.keys.emplace_back(log.get(), log);
    }
    return shown;
}

// Every log of the open files whose values have settled: what it showed under
// the same choices at an earlier step it shows now. A log whose values were
// the file's (not worked out on opening it) and are now worked out starts
// again from them.
QString RandomJourney::checkChoicesGivenBack(int step)
{
    std::erase_if(histories, [](const auto &entry) { return entry.second.log.expired(); });
    mdiMain *main = LoadedMainWindow();
    if (!main || !settled(*main))
        return QString();
    for (const auto &f : gColFiles) {
        const std::vector<std::shared_ptr<clsLog>> logs = logsOf(*f.item);
        const auto saved = savedHistories.find(f.item->FileName);
        const auto opened = openedFiles.find(f.item.get());
        const bool asSaved = saved != savedHistories.end() && opened != openedFiles.end()
            && opened->second.file.lock() == f.item && opened->second.step > saved->second.step
            && sameLogs(opened->second.logs, logs) && saved->second.logs.size() == logs.size();
        for (std::size_t i = 0; i < logs.size(); ++i) {
            const std::shared_ptr<clsLog> &log = logs[i];
            if (!logSettled(*log))
                continue;
            LogHistory &h = *historyOf(log);
            // A log of a file opened again goes on with the history it was saved with.
            if (!h.last && asSaved && saved->second.logs[i]) {
                h = *saved->second.logs[i];
                h.log = log;
            }
            const Choices now = choicesOf(*log);
            if (!h.first)
                h.first = now;
            if (h.last) {
                if (h.last->criterion != now.criterion)
                    h.criterionBefore = h.last->criterion;
                if (h.last->exchange != now.exchange)
                    h.exchangeBefore = h.last->exchange;
                if (h.last->exposure != now.exposure)
                    h.exposureBefore = h.last->exposure;
                if (h.last->weighting != now.weighting)
                    h.weightingBefore = h.last->weighting.section(QLatin1Char(' '), 0, 0);
                if (h.last->ranges != now.ranges)
                    h.rangesLeftOutBefore = !h.last->ranges.isEmpty();
            }
            h.last = now;
            if (!h.fullyCalculated && log->FullyCalculated)
                h.readings.clear();
            h.fullyCalculated = log->FullyCalculated;
            LogFigures figures = FiguresOf(*log);
            const auto earlier = std::find_if(h.readings.begin(), h.readings.end(),
                                              [&now](const Reading &r) { return r.choices == now; });
            if (earlier == h.readings.end()) {
                h.readings.push_back({now, std::move(figures), step});
                // The oldest choices are let go of on a long journey.
                if (h.readings.size() > 24)
                    h.readings.erase(h.readings.begin());
                continue;
            }
            // Choices given back since: the figures of before are compared.
            if (&*earlier != &h.readings.back()) {
                ++givenBackCompared;
                if (verbose)
                    std::cerr << "      \"" << log->Name.toStdString() << "\": choices of step " << earlier->step
                              << " given back, " << figures.numbers.size() << " figures compared" << std::endl;
                // The latest reading is the one under these choices.
                std::rotate(earlier, earlier + 1, h.readings.end());
            }
            const Reading &then = h.readings.back();
            const QString difference = FirstFigureDifference(*log, then.figures, figures);
            if (!difference.isEmpty())
                return QStringLiteral("\"%1\" of \"%2\" shows other figures than it showed after step %3 under the "
                                      "same choices (%4): %5")
                    .arg(log->Name, f.item->FileName)
                    .arg(then.step)
                    .arg(now.text(), difference);
        }
    }
    return QString();
}

QString RandomJourney::checkSavedFilesReopened(const QStringList &saved,
                                               const std::map<const clsFile *, ShownFile> &closed)
{
    for (const QString &path : saved) {
        // What the program shows of the file saved there once its logs have
        // settled: the open file of that name, or the one the step closed.
        std::vector<ShownFile> expected;
        for (const auto &f : gColFiles) {
            if (f.item->FileName != path)
                continue;
            const std::shared_ptr<clsFile> file = f.item;
            waitUntil([&file] {
                const std::vector<std::shared_ptr<clsLog>> logs = logsOf(*file);
                return !file->IsInCollection()
                    || std::all_of(logs.begin(), logs.end(), [](const auto &log) {
                           return log->IntervalsIncomplete || logSettled(*log);
                       });
            });
            if (file->IsInCollection())
                expected.push_back(shownFileOf(*file));
        }
        for (const auto &[raw, shown] : closed)
            if (shown.fileName == path)
                expected.push_back(shown);
        // (A file never saved takes its name as it closes.)
        if (expected.empty())
            for (const auto &[raw, shown] : closed)
                expected.push_back(shown);
        if (expected.empty())
            continue;

        // A copy, opened as the program opens a file: recalculated on open,
        // its intervals loaded, and whatever waits for them done.
        const QDir copies(home.filePath(QStringLiteral("reopened")));
        copies.mkpath(QStringLiteral("."));
        const QString copy = copies.filePath(QStringLiteral("%1 %2").arg(journal.size()).arg(QFileInfo(path).fileName()));
        QFile::remove(copy);
        if (!QFile::copy(path, copy))
            return QStringLiteral("the saved file \"%1\" could not be copied").arg(path);
        const bool recalcOnOpen = Options().RecalcOnOpen;
        Options().RecalcOnOpen = true;
        auto reopened = std::make_shared<clsFile>();
        reopened->FileName = copy;
        const bool opened = reopened->FileOpen();
        Options().RecalcOnOpen = recalcOnOpen;
        if (!opened)
            return QStringLiteral("a copy of the saved file \"%1\" does not open").arg(path);
        const std::vector<std::shared_ptr<clsLog>> logs = logsOf(*reopened);
        for (const std::shared_ptr<clsLog> &log : logs)
            if (log->IntervalsToCome() && !log->IsLoadingIntervals())
                log->CreateLoadThreads();
        const auto allSettled = [&logs] {
            return std::all_of(logs.begin(), logs.end(), [](const auto &log) { return logSettled(*log); });
        };
        // Settled twice, with the events between: a recalculation the loading
        // queues has started by then.
        const bool done = waitUntil([&allSettled] {
            if (!allSettled())
                return false;
            QCoreApplication::processEvents();
            return allSettled();
        });
        const auto stop = qScopeGuard([&reopened] { reopened->CancelBackgroundWork(); });
        if (!done)
            return QStringLiteral("a copy of the saved file \"%1\" did not settle: its logs still load or "
                                  "recalculate")
                .arg(path);
        QString firstDifference;
        bool same = false;
        for (const ShownFile &shown : expected) {
            QString difference;
            if (shown.logs.size() != logs.size()) {
                difference = QStringLiteral("it holds %1 logs, the program %2").arg(logs.size()).arg(shown.logs.size());
            } else {
                for (std::size_t i = 0; i < logs.size() && difference.isEmpty(); ++i) {
                    const auto &[name, figures] = shown.logs[i];
                    if (!figures)
                        continue;
                    const QString d = FirstFigureDifference(*logs[i], *figures, FiguresOf(*logs[i]));
                    if (!d.isEmpty())
                        difference = QStringLiteral("log \"%1\": %2").arg(name, d);
                }
            }
            if (difference.isEmpty()) {
                same = true;
                std::vector<std::optional<LogHistory>> kept;
                for (const auto &[address, key] : shown.keys) {
                    const auto h = histories.find(address);
                    // The history of this very log, gone or not.
                    const bool its = h != histories.end() && !h->second.log.owner_before(key)
                        && !key.owner_before(h->second.log);
                    kept.push_back(its ? std::optional<LogHistory>(h->second) : std::nullopt);
                }
                savedHistories[path] = {int(journal.size()), std::move(kept)};
                break;
            }
            if (firstDifference.isEmpty())
                firstDifference = difference;
        }
        ++reopenedCompared;
        if (verbose)
            std::cerr << "      a copy of \"" << path.toStdString() << "\" opened again and compared" << std::endl;
        if (!same)
            return QStringLiteral("a copy of the saved file \"%1\", opened again (recalculated on open), shows other "
                                  "figures than the program showed (\"is\" the copy, \"was\" the program): %2")
                .arg(path, firstDifference);
    }
    return QString();
}

QString RandomJourney::run(const SeedRun &run)
{
    const quint32 seed = run.seed;
    const int steps = run.steps;
    rng.seed(seed);
    valueSteps = run.valueSteps;
    givesBack = run.everyKind;
    journal.clear();
    saveNames = 0;
    unchangedData.reset();
    tracked.clear();
    histories.clear();
    savedHistories.clear();
    openedFiles.clear();
    givenBackCompared = reopenedCompared = 0;
    folder = home.filePath(QStringLiteral("Documents/data"));
    printFolder = home.filePath(QStringLiteral("prints"));
    QDir().mkpath(folder);
    QDir().mkpath(printFolder);

    // The files, all named on the command line.
    QStringList files;
    const std::vector<FixtureFile> fixtures = run.everyKind ? EveryKindOfFixture() : SurveyFixtures();
    for (const FixtureFile &fixture : fixtures) {
        const QString path = QDir(folder).filePath(fixture.name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(fixture.bytes) != fixture.bytes.size())
            return QStringLiteral("seed %1: the fixture \"%2\" could not be written").arg(seed).arg(path);
        files.append(path);
    }
    ResetEventHandlerErrors();
    startWatching();
    mdiMain &main = start(files);
    if (!waitLoaded(main))
        return QStringLiteral("seed %1: the files did not load").arg(seed);

    QString failure;
    int lastStep = 0;
    for (int step = 1; step <= steps && failure.isEmpty(); ++step) {
        lastStep = step;
        const QList<Action> offered = actions(main);
        int total = 0;
        for (const Action &a : offered)
            total += a.weight;
        int drawn = pick(total);
        qsizetype chosen = 0;
        while (drawn >= offered.at(chosen).weight)
            drawn -= offered.at(chosen++).weight;
        const Action action = offered.at(chosen);
        journal.append(QStringLiteral("%1: %2").arg(step, 4).arg(action.name));
        // CORVEX_RANDOM_VERBOSE shows each step as it starts.
        if (verbose)
            std::cerr << "seed " << seed << " " << journal.last().toStdString() << std::endl;
        script.answers.clear();
        script.inputs.clear();
        script.fileNames.clear();
        chooser.answers.clear();
        const std::map<QString, QByteArray> before = hashFolder(folder);
        // The files open as a step that may save begins, held through it.
        std::vector<std::shared_ptr<clsFile>> openBefore;
        if (action.saves)
            for (const auto &f : gColFiles)
                openBefore.push_back(f.item);
        savingSelected = false;
        stepEdits = action.edits;
        if (!unchangedData && settled(main)) {
            unchangedData = snapshotData();
            unchangedSince = step;
        }
        goneTarget.clear();
        savedPaths.clear();
        stepFailure.clear();
        script.messages.clear();
        script.fileDialogs.clear();
        std::shared_ptr<clsFile> selected =
            main.ActiveExplorer() ? FileOfNodeKey(SelectedNodeKey(main.ActiveExplorer())) : nullptr;
        action.act();
        if (!stepFailure.isEmpty())
            failure = stepFailure;
        // What the program held for each of them as the step ended: for a file the
        // step closed, what it held when it let the file go (its logs' work stopped
        // then), which is what a save on the way must have written. Taken after the
        // step, not before: a recalculation running as the step began answers
        // during it, before the save the step makes.
        std::map<const clsFile *, std::pair<QString, QStringList>> held;
        // And the figures of the logs of a file the step closed, as they were then.
        std::map<const clsFile *, ShownFile> closed;
        for (const auto &file : openBefore) {
            held[file.get()] = {file->FileName, fileSummary(*file, false)};
            if (!file->IsInCollection())
                closed[file.get()] = shownFileOf(*file);
        }
        openBefore.clear();
        // A save into a folder that is not there fails and says so, naming the file.
        if (!goneTarget.isEmpty() && !script.fileNames.contains(goneTarget)) {
            const QString shown = QDir::toNativeSeparators(goneTarget);
            const bool said = std::any_of(script.messages.cbegin(), script.messages.cend(),
                                          [&shown](const DialogScript::Message &m) { return m.prompt.contains(shown); });
            if (!said)
                failure = QStringLiteral("the save into \"%1\" failed without a message naming it").arg(shown);
        }
        // Most steps wait until the logs have loaded, as a user mostly does; the
        // others go on at once.
        if (chance(70))
            waitLoaded(main);
        if (failure.isEmpty())
            failure = checkAfterStep(action, before, held);
        if (failure.isEmpty() && !savedPaths.isEmpty())
            failure = checkSavedFilesReopened(savedPaths, closed);
        // A file saved, or found to need no saving, is on disk as the program holds it.
        // (Not a file of an older format, which a save never writes: its log may be
        // named after the file, which a rename changes.)
        if (failure.isEmpty() && savingSelected && selected && selected->IsInCollection() && !selected->IsChanged()
            && !selected->IsOlderFormat() && QFileInfo(selected->FileName).isAbsolute()) {
            clsFile readBack;
            readBack.FileName = selected->FileName;
            const bool read = readBack.FileOpen();
            const QStringList onDisk = read ? fileSummary(readBack, true) : QStringList();
            readBack.CancelBackgroundWork();
            const QStringList held = fileSummary(*selected, false);
            if (!read || onDisk != held)
                failure = QStringLiteral("\"%1\" counts as saved but reads back as\n    %2\n  while the program holds\n    %3")
                              .arg(selected->FileName, onDisk.join(QStringLiteral("\n    ")),
                                   held.join(QStringLiteral("\n    ")));
        }
        selected.reset();
        if (!LoadedMainWindow()) {
            failure = QStringLiteral("the main window went");
            break;
        }
        if (stepEdits) {
            unchangedData.reset();
        } else if (unchangedData && failure.isEmpty() && settled(main)) {
            failure = checkDataUnchanged(*unchangedData, unchangedSince, step);
            unchangedData.reset();
        }
        noteOpenedFiles(step);
        if (failure.isEmpty())
            failure = checkChoicesGivenBack(step);
        if (failure.isEmpty())
            failure = checkRemovedObjectsFreed(main);
        if (failure.isEmpty())
            failure = checkOpenFilesOnDisk();
        if (failure.isEmpty() && settled(main))
            failure = checkOneTextPerValue(main);
        if (failure.isEmpty() && settled(main))
            failure = checkValuesAgree(main);
    }
    stopWatching();
    if (verbose)
        std::cerr << "seed " << seed << ": " << givenBackCompared << " logs compared under choices given back, "
                  << reopenedCompared << " saved files opened again and compared" << std::endl;
    if (failure.isEmpty())
        return QString();
    return QStringLiteral("seed %1 failed after step %2: %3\nsteps:\n%4")
        .arg(seed)
        .arg(lastStep)
        .arg(failure, journal.join(QLatin1Char('\n')));
}

class RandomJourneys : public RandomJourney, public ::testing::WithParamInterface<SeedRun> {};

TEST_P(RandomJourneys, EveryStepKeepsTheProgramAnsweringAndItsFilesTrue)
{
    const QString failure = run(GetParam());
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomJourneys, ::testing::ValuesIn(seedsToRun()));

} // namespace
