#pragma once
// Shared fixture of the journeys: each test starts the whole program as the
// desktop entry does (Main with the splash wait off) in a home folder of its own
// (settings, user data and documents), answers every box from the main window's
// script, drives the real windows with the mouse and keys, and keeps a picture
// of the main window as it was when the journey ended.

#include "DialogTesting.h"
#include "DropTesting.h"
#include "ExplorerAccess.h"
#include "FlexGrid.h"
#include "Main.h"
#include "NodeKeys.h"
#include "SerialLink.h"
#include "TabSet.h"
#include "basDialogs.h"
#include "basHPD.h"
#include "basOpenFiles.h"
#include "basRecentFiles.h"
#include "basRegistry.h"
#include "basSoftwareByFirm.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "LogInterval.h"
#include "clsLogInterval.h"
#include "clsOptions.h"
#include "frmCutIntervals.h"
#include "frmExpTime.h"
#include "frmExplorer.h"
#include "frmOptions.h"
#include "mdiMain.h"
#include "ExplorerTree.h"
#include "ChartControl.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include "IntervalList.h"
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <QDate>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QMimeData>

#include <qcustomplot.h>

#include <cmath>
#include <array>
#include <functional>
#include <optional>
#include <vector>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace journey {

constexpr int kWaitMs = 30000;

inline bool waitUntil(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every text of a tree, depth first, indented two blanks per level.
inline QStringList treeTexts(const QTreeWidget *tree)
{
    QStringList texts;
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *item, int depth) {
        texts.append(QString(depth * 2, QLatin1Char(' ')) + item->text(0));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return texts;
}

// The captions of the tabs a window shows, in order.
inline QStringList visibleTabs(const frmExplorer &w)
{
    QStringList tabs;
    for (int t = 0; t < w.tabLog->count(); ++t)
        if (w.tabLog->TabVisible(t))
            tabs.append(w.tabLog->TabCaption(t));
    return tabs;
}

// The rows of a table view as the user reads them: the cells' texts joined by "|".
inline QStringList tableRows(const QAbstractItemModel *model)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells.append(model->index(r, c).data().toString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

inline QStringList gridRows(const FlexGrid *grid)
{
    QStringList rows;
    for (int r = 0; r < grid->Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->Cols(); ++c)
            cells.append(grid->TextMatrix(r, c));
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

inline QStringList listLines(const IntervalList *list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines.append(list->text(i));
    return lines;
}

// Clicks a line of a list where the user sees it.
inline void clickLine(IntervalList *list, int row)
{
    const QModelIndex item = list->model()->index(row, 0);
    ASSERT_TRUE(item.isValid()) << row;
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
}

// Clicks a tab of the log's tab strip.
inline void clickTab(frmExplorer &w, int tab)
{
    QTabBar *bar = w.tabLog->tabBar();
    ASSERT_TRUE(w.tabLog->TabVisible(tab)) << tab;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
}

// Clicks a cell of the Exp Calc tab's grid where the user sees it.
inline void clickDoseCell(frmExplorer &w, int r, int c)
{
    FlexGrid *g = w.grdDose;
    const QModelIndex at = g->model()->index(r - g->FixedRows(), c);
    g->scrollTo(at);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
}

// Types into a cell of the Exp Calc tab's grid as a user does: a click on it,
// the keys, Enter.
inline void typeIntoDoseCell(frmExplorer &w, int r, int c, const QString &text)
{
    clickDoseCell(w, r, c);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && w.isAncestorOf(editor) && editor != w.grdDose) << "the cell opens its editor";
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The energy mean of the whole-band Leq of a log's intervals outside [from, to]
// (1-based, inclusive), to one decimal.
inline QString leqWithout(const clsLog &log, int from, int to)
{
    double energy = 0;
    int n = 0;
    for (int i = 1; i <= log.LogIntervals.Count(); ++i) {
        if (i >= from && i <= to)
            continue;
        energy += std::pow(10.0, log.LogIntervals.Record(i).mObjLeqA[0] / 10.0);
        ++n;
    }
    return QString::number(10.0 * std::log10(energy / n), 'f', 1);
}

// A log as a survey gives it: `intervals` one-minute intervals from 08:00 on
// 4 March 2024 of a workshop whose level wanders around `level` dB with a
// machine run in the middle, each band of an octave log following a spectrum
// that peaks near 800 Hz; its cumulative values are the intervals' own.
inline std::shared_ptr<clsLog> surveyLog(qint16 mode, const QString &name, int intervals, double level = 78.0)
{
    auto log = std::make_shared<clsLog>();
    log->setMode(mode);
    log->Name = name;
    log->Interval = 60;
    log->setFreqWeightA(QStringLiteral("A"));
    log->setTimeWeightA(QStringLiteral("Fast"));
    log->Criterion = 85;
    log->Exchange = 3;
    log->StartDate.setDate(QStringLiteral("04/03/2024"));
    log->StartTime.setTime(QStringLiteral("08:00:00"));
    log->EndDate.setDate(QStringLiteral("04/03/2024"));
    log->EndTime.setTimeFromSeconds(8 * 3600 + intervals * 60);
    const int last = log->LastBand();
    // Band b's share of the whole, in dB, and the sum of the shares.
    std::vector<double> share(std::size_t(last + 1), 0.0);
    double shares = 0;
    for (int b = 1; b <= last; ++b) {
        const double from = last == 11 ? 7.0 : 19.0;
        share[std::size_t(b)] = -0.06 * (b - from) * (b - from) * (last == 11 ? 9.0 : 1.0);
        shares += std::pow(10.0, share[std::size_t(b)] / 10.0);
    }
    const double norm = last > 0 ? 10.0 * std::log10(shares) : 0.0;
    quint32 seed = 12345;
    const auto noise = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 16) & 0x7fff) / 32767.0 - 0.5;
    };
    const double day = double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 4)));
    log->LogIntervals.setArraySize(intervals);
    std::vector<double> energy(std::size_t(last + 1), 0.0), lmax(std::size_t(last + 1), -1e9),
        lmin(std::size_t(last + 1), 1e9);
    for (int i = 1; i <= intervals; ++i) {
        const bool machine = i > intervals / 3 && i <= intervals / 3 + intervals / 4;
        const double leq = level + 3.0 * std::sin(i / 9.0) + 1.5 * std::sin(i / 2.3) + 2.0 * noise()
            + (machine ? 6.5 : 0.0);
        const double max = leq + 8.0 + 4.0 * (noise() + 0.5);
        const double min = leq - 9.0 - 3.0 * (noise() + 0.5);
        LogInterval &r = log->LogIntervals.Record(i);
        r.mLngInterval = 60;
        r.mIntCriterion = log->Criterion;
        r.mIntExchange = log->Exchange;
        r.SampleDate = day;
        r.SampleTime = 8 * 3600 + (i - 1) * 60;
        for (int b = 0; b <= last; ++b) {
            const double shift = b == 0 ? 0.0 : share[std::size_t(b)] - norm + noise();
            const double v[3] = {std::round((leq + shift) * 10) / 10, std::round((min + shift) * 10) / 10,
                                 std::round((max + shift) * 10) / 10};
            r.mObjLeqA.set(b, v[0]);
            r.mObjLeqAv.set(b, v[0]);
            r.mObjLminA.set(b, v[1]);
            r.mObjLminAv.set(b, v[1]);
            r.mObjLmaxA.set(b, v[2]);
            r.mObjLmaxAv.set(b, v[2]);
            energy[std::size_t(b)] += std::pow(10.0, v[0] / 10.0);
            lmin[std::size_t(b)] = std::min(lmin[std::size_t(b)], v[1]);
            lmax[std::size_t(b)] = std::max(lmax[std::size_t(b)], v[2]);
        }
        r.PeakA = r.PeakAv = std::round(max + 14.0);
    }
    // The whole log's values are its intervals', as a recalculation gives them:
    // a log opened and recalculated shows what it was written with.
    double peak = 0;
    for (int i = 1; i <= intervals; ++i)
        peak = std::max(peak, double(log->LogIntervals.Record(i).PeakA));
    for (int b = 0; b <= last && intervals > 0; ++b) {
        const auto k = std::size_t(b);
        log->LeqCumA(b).setValue(float(10.0 * std::log10(energy[k] / intervals)));
        log->LminCumA(b).setValue(float(lmin[k]));
        log->LmaxCumA(b).setValue(float(lmax[k]));
    }
    if (intervals > 0)
        log->PeakCumA().setValue(float(peak));
    return log;
}

inline std::shared_ptr<clsInsData> surveyDataSet(const QString &name, const QString &insName,
                                                 std::initializer_list<std::shared_ptr<clsLog>> logs)
{
    auto set = std::make_shared<clsInsData>();
    set->NameX = name;
    set->setInsName(insName);
    set->InsSerial = QStringLiteral("20417");
    set->InsType = 3;
    for (const auto &log : logs) {
        log->InsName = set->InsName();
        set->AddLog(log);
    }
    return set;
}

// Writes a data file holding these data sets; answers its path.
inline QString writeDataFile(const QString &path, std::initializer_list<std::shared_ptr<clsInsData>> sets)
{
    clsFile file;
    file.FileName = path;
    for (const auto &set : sets)
        file.InstrumentDatas.add(set);
    file.FileSave();
    return path;
}

// A drag from the desktop or a node drag let go over the tree at `at`, as the
// pointer of a real drag delivers it. True when the tree took the drop.
inline bool dropOnTree(frmExplorer &w, const QPoint &at, const QMimeData &data)
{
    return DropOn(w.tvwTreeView->viewport(), at, data, Qt::CopyAction);
}

// One protector line of the database: name, type, eight octave means and
// spreads, the HML, SNR, eight US means and spreads and NRR, each rating with its
// "given" flag in front.
inline QString protectorDatabaseLine(const QString &name, int type, const std::vector<double> &means, double sd,
                      std::optional<std::array<double, 3>> hml, std::optional<double> snr,
                      const std::vector<double> &usMeans, std::optional<double> nrr)
{
    QStringList f{name, QString::number(type)};
    for (int b = 0; b < 8; ++b)
        f << QString::number(b < int(means.size()) ? means[std::size_t(b)] : 0.0) << QString::number(means.empty() ? 0 : sd);
    f << (hml ? QStringLiteral("1") : QStringLiteral("0"));
    for (int i = 0; i < 3; ++i)
        f << QString::number(hml ? (*hml)[std::size_t(i)] : 0.0);
    f << (snr ? QStringLiteral("1") : QStringLiteral("0")) << QString::number(snr.value_or(0));
    for (int b = 0; b < 8; ++b)
        f << QString::number(b < int(usMeans.size()) ? usMeans[std::size_t(b)] : 0.0)
          << QString::number(usMeans.empty() ? 0 : sd);
    f << (nrr ? QStringLiteral("1") : QStringLiteral("0")) << QString::number(nrr.value_or(0));
    return f.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// The protector database and the protector rules (clsOptions::HPDCalc) of a
// user's earlier session: "Foam plug 33" of octave attenuations from 15 dB at
// 63 Hz to 38 dB at 8 kHz, spread 3 dB, the US set alike; "Muff H30" of H, M
// and L 30, 25 and 20 dB; "Band plug S29" of SNR 29 dB; "Flanged plug N29" of
// NRR 29 dB.
inline void writeProtectorDatabase(qint16 rules)
{
    const std::vector<double> means = {15, 18, 22, 28, 32, 35, 40, 38};   // 63 Hz to 8 kHz
    InitFirm();
    QDir().mkpath(QFileInfo(UserHPDDatabasePath()).absolutePath());
    QSaveFile db(UserHPDDatabasePath());
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.write(QString(protectorDatabaseLine(QStringLiteral("Foam plug 33"), 0, means, 3, {}, {}, means, {})
                     + protectorDatabaseLine(QStringLiteral("Muff H30"), 1, {}, 0, std::array<double, 3>{30, 25, 20},
                                             {}, {}, {})
                     + protectorDatabaseLine(QStringLiteral("Band plug S29"), 0, {}, 0, {}, 29.0, {}, {})
                     + protectorDatabaseLine(QStringLiteral("Flanged plug N29"), 0, {}, 0, {}, {}, {}, 29.0))
                 .toLatin1());
    ASSERT_TRUE(db.commit());
    clsOptions options;
    options.HPDCalc = rules;
    options.SaveToRegistry();
    ResetBranding();
}

class JourneyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // A home of this test's own: settings, user data and documents.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            savedEnvironment.append({name, qgetenv(name)});
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
        QSettings::setPath(OpenSettings()->format(), QSettings::UserScope, home.filePath(QStringLiteral("config")));
        QDir(home.path()).mkpath(QStringLiteral("Documents"));

        gColFiles.clear();
        gColRecentFiles.clear();
        gObjOptions.reset();
        SetDialogScript(&script);
        SetSplashWaitSeconds(0);
        SetSilenceInterval(150);
    }

    void TearDown() override
    {
        if (mdiMain *main = LoadedMainWindow()) {
            keepShot(*main);
            EXPECT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); })) << "a log is still busy";
            delete main;
        }
        SetDialogScript(nullptr);
        Comm().close();
        ResetSerialPortTable();
        SetSilenceInterval(1500);
        gColFiles.clear();
        gColRecentFiles.clear();
        gObjOptions.reset();
        ResetBranding();
        for (const auto &[name, value] : savedEnvironment)
            qputenv(name, value);
    }

    // Starts the program with these files named on its command line; answers the
    // main window, shown with its first Explorer window.
    mdiMain &start(const QStringList &arguments = {})
    {
        Main(arguments);
        mdiMain *main = LoadedMainWindow();
        EXPECT_NE(main, nullptr);
        // A desktop of 1280 × 800 (the offscreen screen is smaller).
        main->showNormal();
        main->resize(1280, 800);
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
        return *main;
    }

    // Waits until opened files have loaded their intervals: the loading starts
    // on the main window's timer, after the open itself.
    static bool waitLoaded(mdiMain &main)
    {
        return waitUntil([&main] { return !main.tmrTimer().isActive() && NoLogsBusy(gColFiles); });
    }

    static frmExplorer &explorer(mdiMain &main)
    {
        frmExplorer *e = main.ActiveExplorer();
        EXPECT_NE(e, nullptr);
        return *e;
    }

    // Clicks a node of the window's tree with the mouse, its parents expanded.
    static void clickNode(frmExplorer &w, const QString &nodeKey, Qt::MouseButton button = Qt::LeftButton)
    {
        QTreeWidgetItem *n = w.tvwTreeView->FindNode(nodeKey);
        ASSERT_NE(n, nullptr) << qPrintable(nodeKey);
        for (QTreeWidgetItem *p = n->parent(); p; p = p->parent())
            p->setExpanded(true);
        w.tvwTreeView->scrollToItem(n);
        w.tvwTreeView->setFocus();
        QTest::mouseClick(w.tvwTreeView->viewport(), button, {}, w.tvwTreeView->visualItemRect(n).center());
    }

    // The node key of the log at a position (from 1) of a file's first data set.
    static QString logKey(const clsFile &file, int position = 1, int dataSet = 1)
    {
        const auto set = file.InstrumentDatas.item(dataSet);
        for (const auto &[tag, logs] : {std::pair{NodeTag::Broadband, &set->Locations},
                                        std::pair{NodeTag::Octave, &set->Octaves},
                                        std::pair{NodeTag::ThirdOctave, &set->ThirdOctaves}}) {
            if (position <= logs->count())
                return LogNodeKey(tag, logs->item(position)->LogId, set->InsDataId, file.FileId);
            position -= logs->count();
        }
        return QString();
    }

    // Opens a log with a click on its node and waits until its values are there.
    void openLog(frmExplorer &w, const QString &nodeKey)
    {
        clickNode(w, nodeKey);
        EXPECT_EQ(OpenedLogKey(&w), nodeKey);
        EXPECT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); }));
    }

    // Chooses the ranges of the opened log with the interval wizard of the View
    // menu, as a user picks them in its lists, one range a page: the ranges the
    // log had are cleared first, then these (1-based, inclusive) are the only
    // intervals kept (`kept`) or left out. No range clears them all.
    static void chooseRangesWithWizard(mdiMain &main, bool kept, const std::vector<std::pair<int, int>> &ranges)
    {
        dlgtest::whenShown<frmCutIntervals>([kept, ranges](frmCutIntervals &wizard) {
            using dlgtest::click;
            using dlgtest::control;
            if (control<QWidget>(wizard, QStringLiteral("welcomePage"))->isVisible())
                click(control<QAbstractButton>(wizard, QStringLiteral("cmdFinish")));
            // Clear drops the page's range and shows the next one on it.
            while (!wizard.Ranges().isEmpty())
                click(control<QAbstractButton>(wizard, QStringLiteral("cmdClear")));
            if (!ranges.empty())
                click(control<QAbstractButton>(wizard, kept ? QStringLiteral("optInclude_0") : QStringLiteral("optInclude_1")));
            for (std::size_t page = 0; page < ranges.size(); ++page) {
                if (page > 0)
                    click(control<QAbstractButton>(wizard, QStringLiteral("cmdNav_1")));
                const auto [from, to] = ranges[page];
                for (const auto &[list, row] : {std::pair{0, from - 1}, std::pair{1, to - 1}}) {
                    auto *view = control<QListView>(wizard, QStringLiteral("lstIntervals_%1").arg(list));
                    const QModelIndex at = view->model()->index(row, 0);
                    view->scrollTo(at);
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
                }
            }
            click(control<QAbstractButton>(wizard, QStringLiteral("cmdFinish")));
        });
        main.mnuView(6)->trigger();
        EXPECT_TRUE(waitLoaded(main));
    }

    // Leaves the intervals from `from` to `to` (1-based) of the opened log out
    // with the interval wizard, the only range.
    static void leaveOutWithWizard(mdiMain &main, int from, int to) { chooseRangesWithWizard(main, false, {{from, to}}); }

    // Leaves out or keeps every interval again with the wizard.
    static void clearRangesWithWizard(mdiMain &main) { chooseRangesWithWizard(main, false, {}); }

    // View > Zoom: the range from row `from` to row `to` of the zoom lists (from
    // 0), or the whole log again when `from` is negative; the recalculation's
    // question answered Yes (or No, when not to `recalculate`).
    void zoom(mdiMain &main, frmExplorer &w, int from = -1, int to = -1, bool recalculate = true)
    {
        main.mnuView(5)->trigger();
        ASSERT_TRUE(w.fraZoom->isVisible());
        dlgtest::click(w.optZoom(from < 0 ? 0 : 1));
        if (from >= 0) {
            clickLine(w.lstZoom(0), from);
            clickLine(w.lstZoom(1), to);
        }
        script.answers = {recalculate ? AnswerYes : AnswerNo};
        QTest::mouseClick(w.cmdApplyZoom, Qt::LeftButton);
        ASSERT_TRUE(waitLoaded(main));
    }

    // The exposure-time dialog answered with `hours`, OK, once it shows.
    static void answerExposureTime(const QString &hours)
    {
        dlgtest::whenShown<frmExpTime>([hours](frmExpTime &d) {
            dlgtest::typeInto(dlgtest::control<QLineEdit>(d, QStringLiteral("txtExposureTime")), hours);
            dlgtest::click(dlgtest::control<QPushButton>(d, QStringLiteral("cmdOK")));
        });
    }

    // View > Change Exposure Time, the time typed, OK.
    static void changeExposureTime(mdiMain &main, const QString &hours)
    {
        answerExposureTime(hours);
        main.mnuView(7)->trigger();
    }

    // The settings dialog (Tools > Settings, or a log's Display Options)
    // answered with a new exposure time typed on its Logs page, OK, once it shows.
    static void answerSettingsExposureTime(const QString &hours)
    {
        dlgtest::whenShown<frmOptions>([hours](frmOptions &d) {
            auto *tabs = dlgtest::control<QTabWidget>(d, QStringLiteral("tabSettings"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
            dlgtest::typeInto(dlgtest::control<QLineEdit>(d, QStringLiteral("txtExposureTime")), hours);
            dlgtest::click(dlgtest::control<QPushButton>(d, QStringLiteral("cmdOK")));
        });
    }

    // Chooses a value in a list with the keyboard, as a user picks it.
    static void chooseWithKeys(QComboBox *list, const QString &value)
    {
        list->setFocus();
        const int at = list->findText(value);
        ASSERT_GE(at, 0) << qPrintable(value);
        for (int step = 0; list->currentIndex() != at && step < list->count(); ++step)
            QTest::keyClick(list, list->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(list->currentText(), value);
    }

    // The criterion (and the exchange rate, when one is given) chosen in the
    // Cumulative (Data) tab's summary and applied, Yes to the recalculation,
    // which is the only question asked.
    void applyRule(mdiMain &main, frmExplorer &w, const QString &criterion, const QString &exchange = QString())
    {
        clickTab(w, eTabCumulativeData);
        chooseWithKeys(w.cboCriterion, criterion);
        if (!exchange.isEmpty())
            chooseWithKeys(w.cboExchRate, exchange);
        script.answers = {AnswerYes};
        QTest::mouseClick(w.cmdApplyChanges, Qt::LeftButton);
        ASSERT_TRUE(waitLoaded(main));
        ASSERT_EQ(QString::number(w.mObjLog()->Criterion), criterion);
        if (!exchange.isEmpty()) {
            ASSERT_EQ(QString::number(w.mObjLog()->Exchange), exchange);
        }
        ASSERT_EQ(prompts(), QStringList{QStringLiteral("Proceed with calculation?")});
        script.messages.clear();
    }

    // Closes the file of the window's tree (its node clicked, File > Close) and
    // opens it again with File > Open; answers it, its intervals loaded.
    std::shared_ptr<clsFile> closeAndOpenAgain(mdiMain &main, frmExplorer &w, const std::shared_ptr<clsFile> &file)
    {
        const QString path = file->FileName;
        clickNode(w, FileNodeKey(file->FileId));
        main.mnuFile(3)->trigger();
        EXPECT_TRUE(gColFiles.isEmpty());
        script.fileNames = {path};
        main.mnuFile(1)->trigger();
        EXPECT_EQ(gColFiles.count(), 1);
        EXPECT_TRUE(waitLoaded(main));
        return gColFiles.isEmpty() ? nullptr : gColFiles.item(1);
    }

#ifdef SAMPLE_TOOL
    // Runs the sample tool (corvexpro-sample) as a user tries the program: its
    // file in the documents folder; answers the path of the file it wrote. (Only
    // the targets built after the tool know where it is.)
    QString writeSample(const QString &name = QStringLiteral("sample.xml"))
    {
        const QString path = home.filePath(QStringLiteral("Documents/") + name);
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(SAMPLE_TOOL), {path});
        EXPECT_TRUE(tool.waitForFinished(120000)) << "the sample tool did not end";
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
        return path;
    }
#endif

    // Popup > Convert Frequency Weighting on the Noise Rating tab's chart, the
    // weighting typed into the box it asks with; waits for the recalculation
    // that follows.
    void convertWeighting(mdiMain &main, frmExplorer &w, const QString &weighting)
    {
        clickTab(w, eTabNoiseRating);
        script.inputs = {weighting};
        bool chosen = false;
        choosePopupItem(QStringLiteral("Convert Frequency Weighting"), &chosen);
        QCustomPlot *plot = w.chaTab(eTabNoiseRating)->plot();
        QTest::mouseClick(plot, Qt::RightButton, {}, plot->rect().center());
        ASSERT_TRUE(chosen) << "the popup offers the conversion";
        ASSERT_TRUE(waitLoaded(main));
        ASSERT_EQ(w.mObjLog()->FreqWeightA(), weighting);
    }

    // The next popup answered from its own event loop with a click on the item of
    // this caption; `chosen` tells whether it offered one (enabled), else it is
    // closed.
    static void choosePopupItem(const QString &caption, bool *chosen)
    {
        QTimer::singleShot(0, [caption, chosen] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                if (a->isVisible() && a->isEnabled() && a->text().remove(QLatin1Char('&')) == caption) {
                    *chosen = true;
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            menu->close();
        });
    }

    // The items of a menu of the menu bar as a user reads them.
    static QStringList menuItems(const QMenu *menu)
    {
        QStringList items;
        for (QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                items.append(a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')));
        return items;
    }

    // The cell of the cumulative data's copied table that starts with the label
    // (Edit > Copy on the tab), its padding trimmed.
    static QString copiedCell(mdiMain &main, const QString &label)
    {
        QGuiApplication::clipboard()->clear();
        main.mnuEdit(1)->trigger();
        const QString copy = QGuiApplication::clipboard()->text();
        for (const QString &cell : copy.split(QRegularExpression(QStringLiteral("[\t\r\n]"))))
            if (cell.startsWith(label))
                return cell.trimmed();
        return QStringLiteral("(none)");
    }

    QStringList prompts() const
    {
        QStringList texts;
        for (const DialogScript::Message &m : script.messages)
            texts.append(m.prompt);
        return texts;
    }

    // Keeps a picture of the main window in the journeys' shots folder.
    static void keepShot(QWidget &main)
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One folder per platform: the journeys also run on a virtual display.
        const QDir shots(QStringLiteral(JOURNEY_SHOTS_DIR "/") + QGuiApplication::platformName());
        QDir().mkpath(shots.path());
        QString name = QString::fromLatin1(info->name()) + QStringLiteral(".png");
        name.replace(QLatin1Char('/'), QLatin1Char('-'));
        // Charts replot on the next turn of the event loop, as on screen.
        QCoreApplication::processEvents();
        main.grab().save(shots.filePath(name));
    }

    QTemporaryDir home;
    DialogScript script;
    QList<std::pair<const char *, QByteArray>> savedEnvironment;
};

} // namespace journey
