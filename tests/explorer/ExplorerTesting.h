#pragma once
// Shared fixture of the Explorer window tests: branding, a recording shell and a
// fake main window (the Explorer host), open files built in code or written to
// a temporary folder and opened as the main window opens them, views that
// record their fills, and helpers that drive the tree with the mouse and keys.

#include "ExplorerHost.h"
#include "ExplorerViews.h"
#include "FakeIntervalWorker.h"
#include "FakeShell.h"
#include "NodeKeys.h"
#include "ProtectorDialog.h"
#include "TabSet.h"
#include "basCaptions.h"
#include "basHPD.h"
#include "basSoftwareByFirm.h"
#include "clsFile.h"
#include "clsHP.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsOptions.h"
#include "frmExplorer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QWindow>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Readable texts in the failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace explorertest {

// The main window as the Explorer windows see it.
class FakeHost : public ExplorerHost {
public:
    bool OpenFile(const QString &path, bool isLast) override
    {
        opened.append({path, isLast});
        return false;
    }
    void RebuildExplorerTrees() override
    {
        ++rebuilds;
        for (frmExplorer *w : windows)
            w->RebuildTree();
    }
    bool IsStartPageActionAvailable(StartPageAction action) const override
    {
        return !unavailable.contains(int(action));
    }
    void RunStartPageAction(StartPageAction action) override { actions.append(int(action)); }
    QPoint MainWindowOriginTwips() const override { return QPoint(1200, 900); }
    void TreeViewPopUpMenu(const QPoint &globalPos) override
    {
        ++treePopups;
        treePopupAt = globalPos;
    }
    void TabControlPopUpMenu() override
    {
        ++tabPopups;
        if (onTabPopup)
            onTabPopup();
    }
    void AssignUniqueIDs() override { ++numberings; }
    bool StoreEntriesBeingTyped(bool tell) override
    {
        for (frmExplorer *w : windows)
            if (!w->StoreEntryBeingTyped(tell))
                return false;
        return true;
    }

    QList<frmExplorer *> windows;
    QList<QPair<QString, bool>> opened;
    QList<int> unavailable;   // StartPageAction values
    QList<int> actions;
    int rebuilds = 0;
    int tabPopups = 0;
    std::function<void()> onTabPopup;   // runs while the popup menu is open
    int treePopups = 0;
    QPoint treePopupAt;   // where the last tree popup was asked for
    int numberings = 0;
};

// A protector dialog that answers from a script and records its calls.
class FakeProtectorDialog : public ProtectorDialog {
public:
    FakeProtectorDialog() { SetProtectorDialog(this); }
    ~FakeProtectorDialog() override { SetProtectorDialog(nullptr); }
    ProtectorChoice ShowHPDComparisonScreen(qint32 lngLeft, qint32 lngTop, clsOptions &,
                                            const std::shared_ptr<clsLog> &objLog) override
    {
        positions.append(QPoint(lngLeft, lngTop));
        logs.push_back(objLog);
        return answers.isEmpty() ? ProtectorChoice() : answers.takeFirst();
    }
    QList<ProtectorChoice> answers;
    QList<QPoint> positions;
    std::vector<std::shared_ptr<clsLog>> logs;
};

// A tab's content that only counts how often it was drawn.
class CountingView : public TabView {
public:
    explicit CountingView(int *counter) : mCounter(counter) {}
    void Fill() override { ++*mCounter; }

private:
    int *mCounter;
};

inline std::shared_ptr<clsLog> newLog(qint16 mode, const QString &name, int intervals = 0)
{
    auto log = std::make_shared<clsLog>();
    log->setMode(mode);
    log->Name = name;
    log->setFreqWeightA(QStringLiteral("A"));
    log->setTimeWeightA(QStringLiteral("Fast"));
    log->StartDate.setDate(QStringLiteral("01/03/2024"));
    log->StartTime.setTime(QStringLiteral("08:00:00"));
    for (int b = 0; b <= log->LastBand(); ++b) {
        log->LeqCumA(b).setValue(70.0f + float(b));
        log->LminCumA(b).setValue(50.0f);
        log->LmaxCumA(b).setValue(90.0f);
    }
    log->LogIntervals.setArraySize(intervals);
    return log;
}

inline std::shared_ptr<clsInsData> newDataSet(const QString &name, const QString &serial,
                                              std::initializer_list<std::shared_ptr<clsLog>> logs = {})
{
    auto d = std::make_shared<clsInsData>();
    d->NameX = name;
    d->InsSerial = serial;
    d->setInsName(QStringLiteral("TK 123"));
    d->InsType = 3;
    for (const auto &log : logs) {
        log->InsName = d->InsName();
        d->AddLog(log);
    }
    return d;
}

// Numbers a file's data sets and logs from the given ids and keys its
// collections by them, as the main window does when a file joins the open files.
inline void numberFile(clsFile &file, qint16 fileId, qint16 &nextDataSetId, qint16 &nextLogId)
{
    file.FileId = fileId;
    std::vector<std::shared_ptr<clsInsData>> dataSets;
    for (const auto &e : file.InstrumentDatas)
        dataSets.push_back(e.item);
    file.InstrumentDatas.clear();
    for (const auto &d : dataSets) {
        d->InsDataId = nextDataSetId++;
        file.InstrumentDatas.add(d, QString::number(d->InsDataId) + QLatin1Char('~'));
        for (LogCollection *logs : {&d->Locations, &d->Octaves, &d->ThirdOctaves}) {
            std::vector<std::shared_ptr<clsLog>> items;
            for (const auto &e : *logs)
                items.push_back(e.item);
            logs->clear();
            for (const auto &log : items) {
                log->LogId = nextLogId++;
                logs->add(log, QString::number(log->LogId) + QLatin1Char('~'));
            }
        }
    }
}

class ExplorerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        gColFiles.clear();
        gColHPDs.clear();
        FakeIntervalWorker::reset();
        SetIntervalWorkerFactory(FakeIntervalWorker::factory());
        mRecalcOnOpen = Options().RecalcOnOpen;
        mFilesOnTree = Options().FilesOnTreeView;
        mPanel = Options().DefaultCumulativePanel;
        mPersist = Options().PersistSelectedHP;
        Options().RecalcOnOpen = false;
        gBlnHPDAsked = false;
        SetExplorerHost(&host);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        windows.clear();
        host.windows.clear();
        SetExplorerHost(nullptr);
        gColFiles.clear();
        gColHPDs.clear();
        SetIntervalWorkerFactory(nullptr);
        FakeIntervalWorker::reset();
        Options().RecalcOnOpen = mRecalcOnOpen;
        Options().FilesOnTreeView = mFilesOnTree;
        Options().DefaultCumulativePanel = mPanel;
        Options().PersistSelectedHP = mPersist;
        ResetBranding();
    }

    // A new Explorer window, shown (offscreen) so that it can be clicked.
    frmExplorer &newWindow()
    {
        windows.push_back(std::make_unique<frmExplorer>());
        frmExplorer &w = *windows.back();
        host.windows.append(&w);
        w.resize(1200, 800);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }

    // A file held in memory only, numbered and added to the open files.
    std::shared_ptr<clsFile> addFile(const QString &fileName, std::initializer_list<std::shared_ptr<clsInsData>> sets)
    {
        auto file = std::make_shared<clsFile>();
        file->FileName = fileName;
        for (const auto &d : sets)
            file->InstrumentDatas.add(d);
        join(file);
        return file;
    }

    // Opens a file from disk as the main window does; false when it cannot be read.
    std::shared_ptr<clsFile> openFile(const QString &path)
    {
        auto file = std::make_shared<clsFile>();
        file->FileName = path;
        if (!file->FileOpen())
            return nullptr;
        join(file);
        return file;
    }

    void join(const std::shared_ptr<clsFile> &file)
    {
        numberFile(*file, mNextFileId++, mNextDataSetId, mNextLogId);
        gColFiles.add(file, QString::number(file->FileId) + QLatin1Char('~'));
    }

    // Writes an XML data file of the given data sets.
    QString writeXml(const QString &name, std::initializer_list<std::shared_ptr<clsInsData>> sets)
    {
        clsFile f;
        f.FileName = dir.filePath(name);
        for (const auto &d : sets)
            f.InstrumentDatas.add(d);
        f.FileSave();
        return f.FileName;
    }

    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return p;
    }

    static QByteArray readBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The texts of the tree's nodes, each indented by its depth, in tree order.
    static QStringList treeTexts(const frmExplorer &w)
    {
        QStringList out;
        for (QTreeWidgetItem *n : w.tvwTreeView->Nodes()) {
            int depth = 0;
            for (QTreeWidgetItem *p = n->parent(); p; p = p->parent())
                ++depth;
            out << QString(depth * 2, QLatin1Char(' ')) + n->text(0);
        }
        return out;
    }
    static QStringList treeKeys(const frmExplorer &w)
    {
        QStringList out;
        for (QTreeWidgetItem *n : w.tvwTreeView->Nodes())
            out << ExplorerTree::Key(n);
        return out;
    }

    static QTreeWidgetItem *node(const frmExplorer &w, const QString &key)
    {
        QTreeWidgetItem *n = w.tvwTreeView->FindNode(key);
        EXPECT_NE(n, nullptr) << qPrintable(key);
        return n;
    }

    // Clicks a node with the mouse, opening its parents first as a user would.
    static void click(frmExplorer &w, const QString &key)
    {
        QTreeWidgetItem *n = node(w, key);
        if (!n)
            return;
        for (QTreeWidgetItem *p = n->parent(); p; p = p->parent())
            p->setExpanded(true);
        w.tvwTreeView->scrollToItem(n);
        const QPoint at = w.tvwTreeView->visualItemRect(n).center();
        QTest::mouseClick(w.tvwTreeView->viewport(), Qt::LeftButton, {}, at);
    }

    // Moves the pointer over a point of a widget, through the window as a real
    // pointer does (the widget under it gets the move).
    static void pointAt(QWidget *target, QPoint local)
    {
        QWidget *top = target->window();
        QTest::mouseMove(top->windowHandle(), target->mapTo(top, local));
    }

    // The captions of the tabs that show.
    static QStringList visibleTabs(const frmExplorer &w)
    {
        QStringList out;
        for (int i = 0; i < w.tabLog->count(); ++i)
            if (w.tabLog->TabVisible(i))
                out << w.tabLog->TabCaption(i);
        return out;
    }

    // Puts a counting view on every tab; fills[t] counts the fills of tab t.
    void countFills(frmExplorer &w)
    {
        for (int t = 0; t < kExplorerTabCount; ++t)
            w.SetTabView(t, std::make_unique<CountingView>(&fills[std::size_t(t)]));
    }

    FakeShell shell;
    FakeHost host;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<frmExplorer>> windows;
    std::array<int, kExplorerTabCount> fills{};

private:
    bool mRecalcOnOpen = true;
    qint16 mFilesOnTree = 0;
    qint16 mPanel = 0;
    bool mPersist = true;
    qint16 mNextFileId = 1;
    qint16 mNextDataSetId = 1;
    qint16 mNextLogId = 1;
};

} // namespace explorertest
