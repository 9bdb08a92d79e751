#pragma once
// Shared fixture and builders of the shell tests: the maker's branding, fresh
// options and settings, no open or recent files, every box answered from a
// script, the real background worker, a temporary folder for data files, and data
// files built in code.

#include "AcquisitionTesting.h"
#include "AppIcon.h"
#include "ExplorerAccess.h"
#include "Main.h"
#include "SessionEnd.h"
#include "QtPrinters.h"
#include "WorkerThread.h"
#include "basCaptions.h"
#include "basDialogs.h"
#include "basOpenFiles.h"
#include "basRecentFiles.h"
#include "basRegistry.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsOptions.h"
#include "mdiMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <initializer_list>
#include <memory>

namespace shelltest {

constexpr int kWaitMs = 20000;

inline const QString kTitle = QStringLiteral("CorvexPro");

// Lets events run until the condition holds (or the time is up).
inline bool waitUntil(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

// Logs built in memory, as the data-file tests build them.
using acqtest::makeLog;

inline std::shared_ptr<clsInsData> makeDataSet(const QString &name, const QString &serial,
                                               std::initializer_list<std::shared_ptr<clsLog>> logs = {})
{
    auto dataSet = std::make_shared<clsInsData>();
    dataSet->NameX = name;
    dataSet->setInsName(QStringLiteral("TK216L"));
    dataSet->InsSerial = serial;
    for (const auto &log : logs) {
        log->InsName = dataSet->InsName();
        dataSet->AddLog(log);
    }
    return dataSet;
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The open file at a 1-based position.
inline std::shared_ptr<clsFile> openFile(int position)
{
    return gColFiles.item(position);
}

// Qt makes its session manager for itself only, so the handler the main window
// connects to QGuiApplication::commitDataRequest is called with this stand-in.
class ScriptedSessionEnd : public SessionEndRequest {
public:
    explicit ScriptedSessionEnd(bool interaction) : mInteraction(interaction) {}
    bool allowsInteraction() override
    {
        ++interactionAsked;
        return mInteraction;
    }
    void cancel() override { ++cancelled; }
    int interactionAsked = 0;
    int cancelled = 0;

private:
    bool mInteraction;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick Group Ltd"), kTitle);
        InitAppIcon();
        LoadCaptionGlobals();
        gObjOptions = std::make_unique<clsOptions>();
        Options().RecalcOnOpen = false;
        QFile::remove(OpenSettings()->fileName());
        ForgetUnsavedSettings();
        gColFiles.clear();
        gColRecentFiles.clear();
        SetDialogScript(&script);
        SetSplashWaitSeconds(0);
        InstallIntervalWorker();
        ASSERT_TRUE(dir.isValid());
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); })) << "a log is still busy";
        if (mdiMain *main = LoadedMainWindow())
            delete main;
        SetDialogScript(nullptr);
        gColFiles.clear();
        gColRecentFiles.clear();
        gObjOptions.reset();
        ForgetUnsavedSettings();
        ResetBranding();
    }

    // The main window, shown, with one Explorer window.
    mdiMain &shownMain()
    {
        mdiMain &main = MainWindow();
        if (main.ExplorerWindows().isEmpty())
            main.NewExplorerWindow();
        main.show();
        return main;
    }

    // Selects a node in the active Explorer window, as a click in its tree does.
    void selectNode(const QString &key)
    {
        frmExplorer *explorer = MainWindow().ActiveExplorer();
        ASSERT_NE(explorer, nullptr);
        SetSelectedNodeKey(explorer, key);
    }

    // A data file written in the temporary folder; answers its path.
    QString writeDataFile(const QString &name, std::initializer_list<std::shared_ptr<clsInsData>> dataSets)
    {
        clsFile file;
        file.FileName = dir.filePath(name);
        for (const auto &d : dataSets)
            file.InstrumentDatas.add(d);
        file.FileSave();
        return file.FileName;
    }
    // A data file with one data set of one broadband log.
    QString writeDataFile(const QString &name, const QString &logName = QStringLiteral("Log 1"))
    {
        return writeDataFile(name, {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                                {makeLog(0, logName)})});
    }

    // Changes a file in memory: its first log takes another name.
    // An edit of the file, as the rename of its first log makes it.
    static void change(clsFile &file)
    {
        clsLog &log = *file.InstrumentDatas.item(1)->Locations.item(1);
        log.Name += QStringLiteral(" (edited)");
        log.MarkEdited();
    }

    QStringList prompts() const
    {
        QStringList texts;
        for (const DialogScript::Message &m : script.messages)
            texts.append(m.prompt);
        return texts;
    }

    // Clicks a toolbar button as the user does.
    static void clickToolbar(mdiMain &main, const QString &key)
    {
        QWidget *button = main.tbToolBar()->widgetForAction(main.ToolbarButton(key));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    DialogScript script;
    QTemporaryDir dir;
};

} // namespace shelltest
