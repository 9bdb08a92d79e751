// The main window from start to end: start-up with files on the command line,
// what loading the window takes from the settings, its bars and panels, and what
// closing it asks and stores.

#include "ShellTesting.h"

#include "AcquisitionBusy.h"
#include "DropTesting.h"
#include "DownloadWindows.h"
#include "FakeIntervalWorker.h"
#include "OtherCopyLock.h"
#include "SaveLock.h"
#include "basHPD.h"
#include "OffMainThread.h"
#include "SessionEnd.h"
#include "SerialLink.h"
#include "SimulatedInstrument.h"
#include "Twips.h"
#include "WindowBounds.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QScreen>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <utility>
#include <vector>

using namespace shelltest;

namespace {

void store(const QString &section, const QString &key, const QString &value)
{
    const auto settings = OpenSettings();
    SaveSetting(*settings, section, key, value);
    FlushSettings(*settings);
}

QString stored(const QString &section, const QString &key)
{
    const auto settings = OpenSettings();
    return GetSetting(*settings, section, key, QStringLiteral("<none>"));
}

QStringList recentNames()
{
    QStringList names;
    for (const RecentFile &f : gColRecentFiles)
        names.append(f.Path());
    return names;
}

} // namespace

TEST_F(ShellTest, StartUpOpensTheNamedFilesAndShowsTheMainWindow)
{
    store(QStringLiteral("Preferences"), QStringLiteral("Company"), QStringLiteral("Brightwater Acoustics"));
    const QString good = writeDataFile(QStringLiteral("good.xml"));
    const QString missing = dir.filePath(QStringLiteral("no such file.xml"));

    Main({good, missing});

    mdiMain *main = LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->isMaximized());
    // A maximised Explorer window adds its own caption in brackets, as MDI frames do.
    EXPECT_EQ(main->windowTitle().section(QStringLiteral(" - ["), 0, 0), "CorvexPro");
    EXPECT_EQ(main->ExplorerWindows().size(), 1);
    EXPECT_EQ(main->DefaultExplorer(), main->ExplorerWindows().value(0));
    // The real services are in place.
    EXPECT_EQ(GetShellServices(), main);
    EXPECT_EQ(GetExplorerHost(), main);
    EXPECT_NE(dynamic_cast<DownloadWindows *>(GetDownloadUi()), nullptr);

    // The first file opened, the second was reported and skipped; paths from the
    // command line do not enter the recent files.
    ASSERT_EQ(gColFiles.count(), 1);
    EXPECT_EQ(openFile(1)->FileName, good);
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].prompt.contains(missing)) << script.messages[0].prompt.toStdString();
    EXPECT_EQ(script.messages[0].style, MsgCritical);
    EXPECT_TRUE(gColRecentFiles.isEmpty());
    // The one-shot timer fired once the start-up returned to the loop: it cleared
    // the status text the start-up put there.
    EXPECT_EQ(main->StatusPanel("Status")->text(), "Brightwater Acoustics");
    EXPECT_TRUE(waitUntil([&] { return !main->tmrTimer().isActive(); }));
    EXPECT_EQ(main->StatusPanel("Status")->text(), "");
}

// A settings file that does not read as this program writes it is told at the
// start, once the program can show its boxes, naming the file and its copy.
TEST_F(ShellTest, ADamagedSettingsFileIsToldAtTheStart)
{
    const QString path = OpenSettings()->fileName();
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Preferences]\nCompany=Startup M\xFCller\nnot a setting\n");
    }
    Main({});
    mdiMain *main = LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->StatusPanel("Status")->text(), QStringLiteral("Startup M\u00fcller"));
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].prompt.startsWith(QStringLiteral("The settings file %1 could not be read as it is: ")
                                                         .arg(path)))
        << qPrintable(script.messages[0].prompt);
    EXPECT_TRUE(script.messages[0].prompt.contains(path + QStringLiteral(".bak"))) << qPrintable(script.messages[0].prompt);
    QFile::remove(path + QStringLiteral(".bak"));
}

TEST_F(ShellTest, StartUpWithoutFilesShowsTheCompanyInTheStatusPanel)
{
    store(QStringLiteral("Preferences"), QStringLiteral("Company"), QStringLiteral("Brightwater Acoustics"));
    Main({});
    mdiMain *main = LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->StatusPanel("Status")->text(), "Brightwater Acoustics");
    EXPECT_FALSE(main->tmrTimer().isActive()) << "no file opened: the timer is not armed";
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(ShellTest, BothBarsAreShownAfterEveryStart)
{
    store(QStringLiteral("Preferences"), QStringLiteral("Toolbar"), QStringLiteral("False"));
    mdiMain &main = shownMain();
    EXPECT_TRUE(main.tbToolBar()->isVisible());
    EXPECT_TRUE(main.statusBar()->isVisible());
    EXPECT_TRUE(main.mnuView(0)->isChecked());
    EXPECT_TRUE(main.mnuView(1)->isChecked());
    EXPECT_EQ(main.mnuView(0)->text(), "&Toolbar");
    EXPECT_EQ(main.mnuView(1)->text(), "&Status Bar");

    // The View items hide and show the bars; the toolbar's state is stored.
    main.mnuView(0)->trigger();
    main.mnuView(1)->trigger();
    EXPECT_FALSE(main.tbToolBar()->isVisible());
    EXPECT_FALSE(main.statusBar()->isVisible());
    main.mnuView(1)->trigger();
    EXPECT_TRUE(main.statusBar()->isVisible());
    EXPECT_TRUE(main.close());
    EXPECT_EQ(stored("Preferences", "Toolbar"), "False");
    EXPECT_TRUE(shownMain().tbToolBar()->isVisible());
}

TEST_F(ShellTest, TheToolbarHasItsTwelveButtonsAndFollowsTheCommandStates)
{
    mdiMain &main = shownMain();
    QStringList keys;
    for (QAction *a : main.tbToolBar()->actions())
        keys.append(a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(keys.join(' '), "DOWNLOAD OPEN | SAVE | PRINT | CUT COPY PASTE | FIND | ZOOM INTERVALS | TIME | RESET");
    struct Tip {
        const char *key;
        const char *tip;
    };
    for (const Tip &t : {Tip{"DOWNLOAD", "Download"}, Tip{"OPEN", "Open"}, Tip{"SAVE", "Save"},
                         Tip{"PRINT", "Print Default Report"}, Tip{"FIND", "Find..."},
                         Tip{"INTERVALS", "Add/Remove Intervals..."}, Tip{"RESET", "Reset this Explorer instance"}}) {
        SCOPED_TRACE(t.key);
        EXPECT_EQ(main.ToolbarButton(t.key)->toolTip(), t.tip);
        EXPECT_FALSE(main.ToolbarButton(t.key)->icon().isNull());
    }
    QStringList enabled;
    for (QAction *a : main.tbToolBar()->actions())
        if (!a->isSeparator() && a->isEnabled())
            enabled.append(a->objectName());
    EXPECT_EQ(enabled, QStringList({"DOWNLOAD", "OPEN", "FIND", "RESET"})) << "no file open yet";
}

TEST_F(ShellTest, TheStatusBarHasItsSevenPanels)
{
    mdiMain &main = shownMain();
    QStringList keys;
    for (QLabel *panel : main.statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        keys.append(panel->objectName());
    EXPECT_EQ(keys, QStringList({"Status", "Process", "Error", "Date", "Time", "Caps", "Num"}));
    EXPECT_FALSE(main.StatusPanel("Date")->text().isEmpty());
    EXPECT_FALSE(main.StatusPanel("Time")->text().isEmpty());
    main.setStatusPanel(QStringLiteral("Error"), QStringLiteral("7: Out of memory"));
    EXPECT_EQ(main.StatusPanel("Error")->text(), "7: Out of memory");
    EXPECT_GE(main.StatusPanel("Status")->width(), TwipsToPixels(2000, &main));
}

TEST_F(ShellTest, TheStatusPanelsNeverOverlapAndTheClockFitsAtTheDefaultSize)
{
    mdiMain &main = shownMain();
    const QSize defaultSize(TwipsToPixels(6500, &main), TwipsToPixels(6500, &main));
    ASSERT_EQ(main.size(), defaultSize) << "the main window as a first start restores it";
    const char *keys[] = {"Status", "Process", "Error", "Date", "Time", "Caps", "Num"};
    main.setStatusPanel(QStringLiteral("Status"), QStringLiteral("Loading Completed"));

    struct Case {
        const char *what;
        int width;
    };
    const Case cases[] = {
        {"the default restored size", defaultSize.width()},
        {"the narrowest main window", TwipsToPixels(2200, &main)},
        {"a wide main window", 1600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        main.resize(c.width, defaultSize.height());
        QCoreApplication::sendPostedEvents();
        const QRect bar = main.statusBar()->rect();
        std::vector<QRect> shown;
        for (const char *key : keys) {
            const QLabel *panel = main.StatusPanel(QLatin1String(key));
            if (panel->width() == 0)
                continue;
            EXPECT_TRUE(bar.contains(panel->geometry())) << key;
            for (const QRect &other : shown)
                EXPECT_FALSE(panel->geometry().intersects(other))
                    << key << " at " << panel->x() << ", " << panel->width() << " wide, over a panel at " << other.x();
            shown.push_back(panel->geometry());
        }
    }

    // At the size a first start restores the window to, the date, the time and
    // the status text show whole.
    main.resize(defaultSize);
    QCoreApplication::sendPostedEvents();
    for (const char *key : {"Status", "Date", "Time"}) {
        const QLabel *panel = main.StatusPanel(QLatin1String(key));
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), panel->contentsRect().width()) << key;
    }
    // With room for all, each panel has its design width.
    main.resize(1600, defaultSize.height());
    QCoreApplication::sendPostedEvents();
    const int design[] = {2000, 1200, 1200, 1440, 1000, 700, 700};
    for (int i = 0; i < 7; ++i)
        EXPECT_GE(main.StatusPanel(QLatin1String(keys[i]))->width(), TwipsToPixels(design[i], &main)) << keys[i];
}

TEST_F(ShellTest, StoredBoundsAreReadTolerantlyAndPlacedOnAScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *name;
        QStringList values;   // left, top, width, height
        QRect expected;
    };
    const Case cases[] = {
        {"as stored", {"1500", "750", "6000", "4500"}, QRect(100, 50, 400, 300)},
        {"a text that is no number keeps the default", {"abc", "750", "", "4500"}, QRect(67, 50, 433, 300)},
        {"off every screen", {"-900000", "900000", "6000", "4500"},
         QRect(screen.left(), screen.bottom() - 299, 400, 300)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const char *keys[] = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};
        for (int i = 0; i < 4; ++i)
            store(QStringLiteral("Settings"), QLatin1String(keys[i]), c.values[i]);
        QPointer<mdiMain> main = new mdiMain;
        EXPECT_EQ(QRect(main->pos(), main->size()), c.expected);
        delete main;
    }
}

TEST(WindowPlacement, ARectangleEndsUpWhollyOnAScreen)
{
    const QList<QRect> screens = {QRect(0, 0, 1000, 800), QRect(1000, 0, 800, 600)};
    struct Case {
        const char *name;
        QRect wanted;
        QRect placed;
    };
    const Case cases[] = {
        {"inside", QRect(10, 20, 300, 200), QRect(10, 20, 300, 200)},
        {"on the second screen", QRect(1100, 50, 300, 200), QRect(1100, 50, 300, 200)},
        {"across the edge of the second", QRect(1700, 500, 300, 200), QRect(1500, 400, 300, 200)},
        {"larger than its screen", QRect(1100, 0, 2000, 2000), QRect(1000, 0, 800, 600)},
        {"on no screen", QRect(-5000, -5000, 300, 200), QRect(0, 0, 300, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceOnScreens(c.wanted, screens), c.placed);
    }
    EXPECT_EQ(PlaceOnScreens(QRect(5, 5, 10, 10), {}), QRect(5, 5, 10, 10));
}

TEST_F(ShellTest, ClosingStoresBoundsToolbarAndRecentFiles)
{
    mdiMain &main = shownMain();
    main.move(120, 90);
    main.resize(450, 330);
    for (const char *name : {"/data/a.xml", "/data/b.xml"})
        gColRecentFiles.append(RecentFile{QLatin1String(name), {}});
    store(QStringLiteral("Preferences"), QStringLiteral("LastFile3"), QStringLiteral("/data/old.xml"));
    EXPECT_TRUE(main.close());
    EXPECT_EQ(LoadedMainWindow(), nullptr) << "the window is gone";
    EXPECT_EQ(stored("Settings", "MainLeft"), "1800");
    EXPECT_EQ(stored("Settings", "MainTop"), "1350");
    EXPECT_EQ(stored("Settings", "MainWidth"), "6750");
    EXPECT_EQ(stored("Settings", "MainHeight"), "4950");
    EXPECT_EQ(stored("Preferences", "Toolbar"), "<none>") << "shown as at the start: not this copy's change";
    EXPECT_EQ(stored("Preferences", "LastFile1"), "/data/a.xml");
    EXPECT_EQ(stored("Preferences", "LastFile2"), "/data/b.xml");
    EXPECT_EQ(stored("Preferences", "LastFile3"), "") << "entries beyond the list are emptied";
    EXPECT_EQ(stored("Preferences", "LastFile4"), "");
}

// Two copies of the program: at its end a copy stores what it changed (the file
// it opened, a bound it moved) onto what the other copy stored meanwhile, and
// leaves alone what it did not change.
TEST_F(ShellTest, ClosingStoresWhatThisCopyChangedOntoWhatTheOtherStored)
{
    store(QStringLiteral("Preferences"), QStringLiteral("LastFile1"), QStringLiteral("/data/x.xml"));
    store(QStringLiteral("Preferences"), QStringLiteral("LastFile2"), QStringLiteral("/data/y.xml"));
    store(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QStringLiteral("1500"));
    store(QStringLiteral("Settings"), QStringLiteral("MainWidth"), QStringLiteral("9000"));
    store(QStringLiteral("Settings"), QStringLiteral("MainHeight"), QStringLiteral("7500"));
    Main({});
    mdiMain *main = LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    main->showNormal();
    ASSERT_TRUE(waitUntil([&] { return !main->isMaximized(); }));
    const QPoint placed = main->pos();
    main->move(placed.x(), placed.y() + 40);   // only the top moves
    const QString opened = writeDataFile(QStringLiteral("opened by this copy.xml"));
    script.fileNames = {opened};
    main->mnuFile(1)->trigger();
    ASSERT_EQ(recentNames(), (QStringList{opened, "/data/x.xml", "/data/y.xml"}));

    // The other copy's end: another file first, its own bounds and toolbar.
    store(QStringLiteral("Preferences"), QStringLiteral("LastFile1"), QStringLiteral("/data/other.xml"));
    store(QStringLiteral("Preferences"), QStringLiteral("LastFile2"), QStringLiteral("/data/x.xml"));
    store(QStringLiteral("Preferences"), QStringLiteral("LastFile3"), QStringLiteral("/data/y.xml"));
    store(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QStringLiteral("777"));
    store(QStringLiteral("Settings"), QStringLiteral("MainWidth"), QStringLiteral("8000"));
    store(QStringLiteral("Preferences"), QStringLiteral("Toolbar"), QStringLiteral("False"));

    EXPECT_TRUE(main->close());
    EXPECT_EQ(stored("Preferences", "LastFile1"), opened);
    EXPECT_EQ(stored("Preferences", "LastFile2"), "/data/other.xml");
    EXPECT_EQ(stored("Preferences", "LastFile3"), "/data/x.xml");
    EXPECT_EQ(stored("Preferences", "LastFile4"), "/data/y.xml");
    EXPECT_EQ(stored("Settings", "MainLeft"), "777");
    EXPECT_EQ(stored("Settings", "MainWidth"), "8000");
    EXPECT_EQ(stored("Settings", "MainHeight"), "7500");
    EXPECT_EQ(stored("Settings", "MainTop"), QString::number(PixelsToTwips(placed.y() + 40, main)));
    EXPECT_EQ(stored("Preferences", "Toolbar"), "False");
}

// Two copies quitting at the same moment: the other copy holds the settings
// file's lock and stores its own recent file under it while this one quits.
// This copy merges its recent files onto the list as the file holds it once it
// has the lock, so both new files are kept.
TEST_F(ShellTest, QuittingWithAnotherCopyKeepsBothNewRecentFiles)
{
    store(QStringLiteral("Preferences"), QStringLiteral("LastFile1"), QStringLiteral("/data/x.xml"));
    Main({});
    mdiMain *main = LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    const QString opened = writeDataFile(QStringLiteral("opened by this copy.xml"));
    script.fileNames = {opened};
    main->mnuFile(1)->trigger();
    ASSERT_EQ(recentNames(), (QStringList{opened, "/data/x.xml"}));

    const QString settings = OpenSettings()->fileName();
    OtherCopyLock other(settings, std::chrono::seconds(20));
    ASSERT_TRUE(other.taken());
    // The other copy's save, a moment into this copy's quit: its own file first.
    other.releaseAfter(std::chrono::milliseconds(1000), [settings] {
        QSaveFile file(settings);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("[Preferences]\nLastFile1=/data/other.xml\nLastFile2=/data/x.xml\n");
            file.commit();
        }
    });
    EXPECT_TRUE(main->close());
    EXPECT_EQ(stored("Preferences", "LastFile1"), opened);
    EXPECT_EQ(stored("Preferences", "LastFile2"), "/data/other.xml");
    EXPECT_EQ(stored("Preferences", "LastFile3"), "/data/x.xml");
}

// Quitting while another copy holds the locks of the settings file and of the
// protector database (stopped while it saves): the window says that it waits
// for that copy, and once the wait is up it says that the settings were not
// saved, naming the file, left as it was; the protectors' save then does not
// wait again, and says so too.
TEST_F(ShellTest, QuittingWhileAnotherCopyHoldsTheLocksWaitsOnceSayingSo)
{
    store(QStringLiteral("Preferences"), QStringLiteral("Company"), QStringLiteral("Before"));
    const QString settings = OpenSettings()->fileName();
    const QByteArray before = readBytes(settings);
    const QString database = UserHPDDatabasePath();
    const auto writeDatabase = [&](const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(database).absolutePath());
        QFile f(database);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    ASSERT_NO_FATAL_FAILURE(writeDatabase("Plug,0,20,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"));
    ASSERT_TRUE(LoadHPDDatabase(false));
    gColHPDs.item(1)->SNR = 31;   // due: the dialog could not write it
    mdiMain &main = shownMain();
    gColRecentFiles.append(RecentFile{QStringLiteral("/data/new.xml"), {}, QStringLiteral("/data/new.xml")});

    OtherCopyLock settingsHeld(settings, std::chrono::seconds(20)), databaseHeld(database, std::chrono::seconds(20));
    ASSERT_TRUE(settingsHeld.taken());
    ASSERT_TRUE(databaseHeld.taken());
    SetSaveLockWait(std::chrono::milliseconds(3000));
    // Each time the waiting window comes up, and what it says.
    QStringList shown;
    bool showing = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmOtherCopyWait") && w->isVisible())
                window = w;
        if (window && !showing)
            if (auto *text = window->findChild<QLabel *>(QStringLiteral("lblWaiting")))
                shown.append(text->text());
        showing = window != nullptr;
    });
    look.start(1);
    EXPECT_TRUE(main.close());
    look.stop();
    SetSaveLockWait({});

    EXPECT_TRUE(settingsHeld.held() && databaseHeld.held()) << "the quit waited until the other copy let go";
    EXPECT_EQ(shown, QStringList{QStringLiteral("Waiting for another copy of CorvexPro to finish saving %1...").arg(settings)});
    EXPECT_EQ(prompts(), (QStringList{
                             QStringLiteral("75: Another copy of CorvexPro is saving this file and has not finished: ")
                                 + settings
                                 + QStringLiteral("\r\n\r\nThe settings this copy of CorvexPro changed since it last "
                                                  "saved them are not stored."),
                             QStringLiteral("75: Another copy of CorvexPro is saving this file and has not finished: ") + database,
                         }));
    EXPECT_EQ(readBytes(settings), before);
    settingsHeld.release();
    databaseHeld.release();
    ASSERT_NO_FATAL_FAILURE(writeDatabase(QByteArray()));
    ASSERT_TRUE(LoadHPDDatabase(false));
    QFile::remove(database);
}

// A logout whose save waited a while for another copy, the logout going on:
// the quit that then ends the program waits only what is left of that one
// wait for the copy that holds the settings' lock, and says that the settings
// were not saved. The key that answers the logout's own question is no going
// on working; once the user has gone on working (the logout was stopped
// elsewhere), a quit waits its own time again.
TEST_F(ShellTest, ALogoutAndTheQuitThatEndsItWaitOnceForOtherCopies)
{
    constexpr std::chrono::milliseconds kWait{1200}, kFileHeld{1000};
    const struct {
        const char *what;
        bool userWentOn;
    } cases[] = {{"the quit that ends the session", false}, {"a quit after the user went on working", true}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        mdiMain &main = shownMain();
        const QString a = writeDataFile(QStringLiteral("logout %1.xml").arg(++n));
        ASSERT_TRUE(main.OpenFile(a, true));
        change(*openFile(1));
        script.messages.clear();
        SetSaveLockWait(kWait);

        OtherCopyLock fileHeld(a, std::chrono::seconds(20));
        ASSERT_TRUE(fileHeld.taken());
        fileHeld.releaseAfter(kFileHeld);
        ScriptedSessionEnd request(true);
        // The real box, answered as the user does: Enter on its default, Yes.
        QStringList asked;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked.append(box->text());
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        answer.start(5);
        SetDialogScript(nullptr);
        main.CommitSessionData(request);
        SetDialogScript(&script);
        answer.stop();
        EXPECT_EQ(asked, QStringList{QStringLiteral("Do you want to save the changes made to '%1'")
                                         .arg(QFileInfo(a).fileName())});
        EXPECT_EQ(request.cancelled, 0);
        EXPECT_TRUE(readBytes(a).contains("(edited)")) << "saved once the other copy let go";

        const QString settings = OpenSettings()->fileName();
        OtherCopyLock settingsHeld(settings, std::chrono::seconds(20));
        ASSERT_TRUE(settingsHeld.taken());
        if (c.userWentOn)
            QTest::mouseClick(main.mdiArea()->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        script.messages.clear();
        QElapsedTimer quitting;
        quitting.start();
        EXPECT_TRUE(main.close());
        const qint64 waited = quitting.elapsed();
        SetSaveLockWait({});
        EXPECT_EQ(prompts(), QStringList{QStringLiteral("75: Another copy of CorvexPro is saving this file and has not "
                                                        "finished: ")
                                         + settings
                                         + QStringLiteral("\r\n\r\nThe settings this copy of CorvexPro changed since "
                                                          "it last saved them are not stored.")});
        if (c.userWentOn)
            EXPECT_GE(waited, kWait.count() - 100) << "the quit did not wait its own time";
        else
            EXPECT_LT(waited, (kWait - kFileHeld).count() + 600) << "the quit waited afresh";
    }
}

// A quit that changed no setting (the window where it was, no file opened)
// takes no lock: another copy saving the settings meanwhile neither holds it up
// nor has it say anything, and the file stays as it was.
TEST_F(ShellTest, AQuitThatChangedNoSettingTakesNoLock)
{
    EXPECT_TRUE(shownMain().close());
    const QString settings = OpenSettings()->fileName();
    const QByteArray before = readBytes(settings);
    mdiMain &main = shownMain();
    OtherCopyLock held(settings, std::chrono::seconds(20));
    ASSERT_TRUE(held.taken());
    SetSaveLockWait(std::chrono::milliseconds(3000));
    EXPECT_TRUE(main.close());
    SetSaveLockWait({});
    EXPECT_TRUE(script.messages.isEmpty()) << qPrintable(prompts().join(QLatin1Char('\n')));
    EXPECT_EQ(readBytes(settings), before);
}

TEST_F(ShellTest, AMinimisedWindowKeepsTheBoundsStoredBefore)
{
    store(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QStringLiteral("1234"));
    mdiMain &main = shownMain();
    main.showMinimized();
    ASSERT_TRUE(waitUntil([&] { return main.isMinimized(); }));
    EXPECT_TRUE(main.close());
    EXPECT_EQ(stored("Settings", "MainLeft"), "1234");
    EXPECT_EQ(stored("Settings", "MainWidth"), "<none>");
}

TEST_F(ShellTest, TheRecentFilesListStopsAtItsFirstEmptyEntry)
{
    store(QStringLiteral("Preferences"), QStringLiteral("LastFile1"), QStringLiteral("/data/one.xml"));
    store(QStringLiteral("Preferences"), QStringLiteral("LastFile3"), QStringLiteral("/data/three.xml"));
    Main({});
    EXPECT_EQ(recentNames(), QStringList({"/data/one.xml"}));
    mdiMain *main = LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->mnuFile(10)->isVisible());
    EXPECT_TRUE(main->mnuFile(11)->isVisible());
    EXPECT_EQ(main->mnuFile(11)->text(), "&1 one.xml");
    EXPECT_FALSE(main->mnuFile(12)->isVisible());
    EXPECT_FALSE(main->mnuFile(14)->isVisible());
}

TEST_F(ShellTest, ANarrowedWindowWidensToTheSmallestUsefulWidth)
{
    store(QStringLiteral("Settings"), QStringLiteral("MainWidth"), QStringLiteral("1500"));
    mdiMain *main = new mdiMain;
    EXPECT_EQ(main->width(), 100) << "stored bounds apply as they are";
    main->show();
    main->resize(50, 300);
    EXPECT_GE(main->width(), TwipsToPixels(2200, main));
    delete main;
}

TEST_F(ShellTest, QuittingWithAChangedFileAsksFirst)
{
    const QString path = writeDataFile(QStringLiteral("a.xml"));
    mdiMain &main = shownMain();
    ASSERT_TRUE(main.OpenFile(path, true));
    change(*openFile(1));
    const QByteArray before = readBytes(path);

    // Cancel: the program keeps running with the file open.
    script.answers = {AnswerCancel};
    main.mnuFile(16)->trigger();
    ASSERT_EQ(LoadedMainWindow(), &main);
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(gColFiles.count(), 1);
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_EQ(script.messages[0].prompt, "Do you want to save the changes made to 'a.xml'");
    EXPECT_EQ(script.messages[0].style, 35);
    EXPECT_EQ(script.messages[0].title, kTitle);

    // No: the program ends without saving.
    script.answers = {AnswerNo};
    EXPECT_TRUE(main.close());
    EXPECT_EQ(LoadedMainWindow(), nullptr);
    EXPECT_TRUE(gColFiles.isEmpty());
    EXPECT_EQ(readBytes(path), before);
}

// Quitting while a log is recalculated for a new criterion: the save that the
// question starts waits for the recalculation's answer (the window answering
// meanwhile), so the file holds the new criterion with the values worked out for
// it, never beside those of the old one.
TEST_F(ShellTest, ASaveStartedByQuittingWaitsForTheRecalculation)
{
    const QString path = writeDataFile(
        QStringLiteral("a.xml"),
        {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"), {makeLog(0, QStringLiteral("Log 1"), 20)})});
    mdiMain &main = shownMain();
    ASSERT_TRUE(main.OpenFile(path, true));
    const std::shared_ptr<clsLog> log = openFile(1)->InstrumentDatas.item(1)->Locations.item(1);
    ASSERT_TRUE(waitUntil([&] { return !log->IntervalsToCome() && !log->IsLoadingIntervals(); }));
    ASSERT_EQ(log->LeqCumA(0).CalcValue(), 70.0f);

    // The new criterion is applied; the recalculation answers once events run.
    FakeIntervalWorker::reset();
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    const qint16 criterion = log->Criterion == 90 ? 85 : 90;
    log->Criterion = criterion;
    log->MarkEdited();
    log->RecalcValues(4);
    const std::vector<FakeIntervalWorker::Call> calls =
        FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
    ASSERT_EQ(calls.size(), 1u);
    CumulativeResults answer;
    answer.LeqCumA = {95};
    FakeIntervalWorker::answerRecalcLater(calls[0], 0, answer);

    ASSERT_TRUE(openFile(1)->IsChanged());
    script.answers = {AnswerYes};
    EXPECT_TRUE(main.close());
    InstallIntervalWorker();
    FakeIntervalWorker::reset();
    EXPECT_TRUE(gColFiles.isEmpty());
    ASSERT_EQ(script.messages.size(), 1) << qPrintable(prompts().join(QLatin1Char('\n')));

    clsFile saved;
    saved.FileName = path;
    ASSERT_TRUE(saved.FileOpen());
    const clsLog &back = *saved.InstrumentDatas.item(1)->Locations.item(1);
    EXPECT_EQ(back.Criterion, criterion);
    EXPECT_EQ(back.LeqCumA(0).CalcValue(), 95.0f) << "saved with the values of the old criterion";
    // As far as the seven digits a file keeps of a value (1007.937 of 1007.9369).
    for (const auto &[saved, held] : {std::pair{back.DoseETCumA().CalcValue(), log->DoseETCumA().CalcValue()},
                                      std::pair{back.DoseMTCumA().CalcValue(), log->DoseMTCumA().CalcValue()}})
        EXPECT_NEAR(saved, held, 1e-6f * held);
}

// Quitting while a file opens (a long log's file parses for seconds): the
// question about the changed file already open comes first; then the open stops
// and the program ends, without the file and without a word about it.
TEST_F(ShellTest, QuittingWhileAFileOpensStopsTheOpenAndEnds)
{
    const QString open = writeDataFile(QStringLiteral("a.xml"));
    const QString opening = writeDataFile(QStringLiteral("b.xml"));
    const QString dropped = writeDataFile(QStringLiteral("c.xml"));
    mdiMain &main = shownMain();
    ASSERT_TRUE(main.OpenFile(open, true));
    change(*openFile(1));

    // The second file's parse is held until the program is asked to quit, which
    // the user does while it opens.
    std::atomic<bool> held{false};
    SetOffMainThreadWorkHook([&held] {
        held = true;
        const QDeadlineTimer deadline(kWaitMs);
        while (!FileOpenStop().load() && !deadline.hasExpired())
            QThread::msleep(1);
    });
    // A file dropped meanwhile waits for the open; the program that ends does
    // not open it after.
    QWidget *tree = main.ActiveExplorer()->tvwTreeView->viewport();
    bool taken = false;
    QTimer::singleShot(0, &main, [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dropped)});
        taken = DropOn(tree, tree->rect().center(), data, Qt::CopyAction);
        main.close();
    });
    script.answers = {AnswerNo};
    const bool opened = main.OpenFile(opening, true);
    SetOffMainThreadWorkHook({});
    EXPECT_TRUE(held);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(opened) << "the open was not stopped";
    EXPECT_TRUE(waitUntil([] { return LoadedMainWindow() == nullptr; })) << "the program did not end";
    QTest::qWait(200);
    EXPECT_TRUE(gColFiles.isEmpty()) << "a file opened after the program ended";
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Do you want to save the changes made to 'a.xml'")});
}

// While a file opens the windows take no clicks or keys, but a box shown meanwhile
// takes them, in the popups it opens too (a combo's list is a window of its own).
TEST_F(ShellTest, ABoxShownWhileAFileOpensTakesInputInItsPopups)
{
    const QString opening = writeDataFile(QStringLiteral("b.xml"));
    mdiMain &main = shownMain();
    std::atomic<bool> answered{false};
    SetOffMainThreadWorkHook([&answered] {
        const QDeadlineTimer deadline(kWaitMs);
        while (!answered && !deadline.hasExpired())
            QThread::msleep(1);
    });
    int chosen = -1;
    QTimer::singleShot(0, &main, [&] {
        QDialog box(&main);
        auto *combo = new QComboBox(&box);
        combo->addItems({QStringLiteral("85"), QStringLiteral("90"), QStringLiteral("95")});
        QTimer::singleShot(0, &box, [&box, combo] {
            combo->showPopup();
            QAbstractItemView *list = combo->view();
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            box.accept();
        });
        box.exec();
        chosen = combo->currentIndex();
        answered = true;
    });
    EXPECT_TRUE(main.OpenFile(opening, true));
    SetOffMainThreadWorkHook({});
    EXPECT_TRUE(answered);
    EXPECT_EQ(chosen, 1) << "the keys in the box's list were dropped";
}

// Quitting while a log's intervals load: the question about the changed file
// first, then the load's work is let go (its jobs cancelled) and the program ends
// at once.
TEST_F(ShellTest, QuittingWhileALogLoadsStopsTheLoadAndEnds)
{
    const QString changed = writeDataFile(QStringLiteral("a.xml"));
    const QString loading = writeDataFile(
        QStringLiteral("b.xml"),
        {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"), {makeLog(0, QStringLiteral("Log 1"), 250)})});
    FakeIntervalWorker::reset();
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    mdiMain &main = shownMain();
    ASSERT_TRUE(main.OpenFile(changed, true));
    change(*openFile(1));
    ASSERT_TRUE(main.OpenFile(loading, true));
    const std::shared_ptr<clsLog> log = openFile(2)->InstrumentDatas.item(1)->Locations.item(1);
    ASSERT_TRUE(waitUntil([&] { return log->IsLoadingIntervals(); }));
    const std::vector<QPointer<FakeIntervalWorker>> workers = FakeIntervalWorker::created();
    ASSERT_FALSE(workers.empty());

    script.answers = {AnswerNo};
    EXPECT_TRUE(main.close());
    EXPECT_EQ(LoadedMainWindow(), nullptr);
    EXPECT_TRUE(gColFiles.isEmpty());
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Do you want to save the changes made to 'a.xml'")});
    EXPECT_FALSE(log->IsLoadingIntervals());
    for (const QPointer<FakeIntervalWorker> &worker : workers)
        EXPECT_TRUE(worker.isNull() || worker->cancelled()) << "a load job was left running";
    InstallIntervalWorker();
    FakeIntervalWorker::reset();
}

// A log's recalculation on open is part of the open: quitting, or closing its
// file, while it runs lets it go at once, without a question about a file the
// user did not change; a save the user asks for waits for it, so the file holds
// the values it works out.
TEST_F(ShellTest, TheRecalculationOnOpenIsLetGoByAQuitOrACloseButASaveWaitsForIt)
{
    enum class How { Quit, CloseTheFile, QuitSavingAChange };
    for (const How how : {How::Quit, How::CloseTheFile, How::QuitSavingAChange}) {
        SCOPED_TRACE(int(how));
        const QString path = writeDataFile(
            QStringLiteral("a.xml"),
            {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"), {makeLog(0, QStringLiteral("Log 1"), 20)})});
        const QByteArray before = readBytes(path);
        Options().RecalcOnOpen = true;
        FakeIntervalWorker::reset();
        SetIntervalWorkerFactory(FakeIntervalWorker::factory());
        mdiMain &main = shownMain();
        ASSERT_TRUE(main.OpenFile(path, true));
        const std::shared_ptr<clsLog> log = openFile(1)->InstrumentDatas.item(1)->Locations.item(1);
        ASSERT_TRUE(waitUntil([] { return !FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::LoadIntervals).empty(); }));
        for (const FakeIntervalWorker::Call &load : FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::LoadIntervals)) {
            LogInterval record;
            record.mObjLeqA.set(0, 70);
            record.mObjLeqAv.set(0, 70);
            load.worker->emitLoadResults(LogIntervalArray(std::size_t(load.iTo - load.iFr + 1), record), load.iFr,
                                         load.iTo);
        }
        const auto recalculations = [] { return FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals); };
        ASSERT_TRUE(waitUntil([&] { return recalculations().size() == 1; }));
        const QPointer<FakeIntervalWorker> worker = recalculations()[0].worker;
        ASSERT_TRUE(log->IsRecalculating());
        ASSERT_TRUE(log->OnlyTheOpensRecalculation());
        ASSERT_FALSE(openFile(1)->IsChanged());

        // The recalculation answers a while later, unless it is let go first.
        CumulativeResults answer;
        answer.LeqCumA = {95};
        FakeIntervalWorker::answerRecalcLater(recalculations()[0], 2000, answer);
        QElapsedTimer took;
        took.start();
        if (how == How::QuitSavingAChange) {
            change(*openFile(1));
            script.answers = {AnswerYes};
            EXPECT_TRUE(main.close());
        } else if (how == How::Quit) {
            EXPECT_TRUE(main.close());
        } else {
            selectNode(QStringLiteral("F1"));
            main.mnuFile(3)->trigger();
        }
        if (how != How::QuitSavingAChange) {
            EXPECT_LT(took.elapsed(), 1000) << "the close waited for the recalculation on open";
            EXPECT_TRUE(script.messages.isEmpty()) << qPrintable(prompts().join(QLatin1Char('\n')));
            EXPECT_TRUE(worker.isNull() || worker->cancelled()) << "the recalculation on open was left running";
            EXPECT_EQ(readBytes(path), before);
        }
        EXPECT_TRUE(gColFiles.isEmpty());
        InstallIntervalWorker();
        FakeIntervalWorker::reset();
        if (how == How::QuitSavingAChange) {
            EXPECT_EQ(prompts(), QStringList{QStringLiteral("Do you want to save the changes made to 'a.xml'")});
            clsFile saved;
            saved.FileName = path;
            ASSERT_TRUE(saved.FileOpen());
            EXPECT_EQ(saved.InstrumentDatas.item(1)->Locations.item(1)->LeqCumA(0).CalcValue(), 95.0f)
                << "saved before the recalculation on open had answered";
        }
        if (LoadedMainWindow())
            LoadedMainWindow()->close();
        script.messages.clear();
        script.answers.clear();
        QFile::remove(path);
    }
}

TEST_F(ShellTest, TheEndOfTheDesktopSessionAsksAboutChangedFilesAsQuittingDoes)
{
    mdiMain &main = shownMain();
    struct Case {
        const char *name;
        bool changed;       // a.xml has unsaved changes
        bool interaction;   // the session manager lets the program ask
        qint16 answer;      // to the question about a.xml (0: none expected)
        bool keptOpen;      // both files stay open, a.xml with its changes
        bool cancelled;     // the logout is asked to stop
        bool saved;         // a.xml on disk holds the changes
    } const cases[] = {
        {"Cancel keeps everything", true, true, AnswerCancel, true, true, false},
        {"Yes saves", true, true, AnswerYes, false, false, true},
        {"No drops the changes", true, true, AnswerNo, false, false, false},
        {"no question allowed", true, false, 0, true, true, false},
        {"nothing changed", false, true, 0, true, false, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString a = writeDataFile(QStringLiteral("a%1.xml").arg(n));
        const QString b = writeDataFile(QStringLiteral("b%1.xml").arg(n));
        ++n;
        ASSERT_TRUE(main.OpenFile(a, true));
        ASSERT_TRUE(main.OpenFile(b, true));
        if (c.changed)
            change(*openFile(1));
        const QByteArray aBefore = readBytes(a), bBefore = readBytes(b);
        selectNode(QStringLiteral("F1"));
        script.messages.clear();
        script.answers.clear();
        if (c.answer)
            script.answers = {c.answer};

        ScriptedSessionEnd request(c.interaction);
        main.CommitSessionData(request);

        EXPECT_EQ(prompts(), c.answer ? QStringList{QStringLiteral("Do you want to save the changes made to '")
                                                    + QFileInfo(a).fileName() + QLatin1Char('\'')}
                                      : QStringList{});
        EXPECT_EQ(request.interactionAsked, c.changed ? 1 : 0) << "the manager is asked only when needed";
        EXPECT_EQ(request.cancelled, c.cancelled ? 1 : 0);
        EXPECT_EQ(LoadedMainWindow(), &main) << "the program ends only when the session manager says";
        EXPECT_EQ(gColFiles.count(), c.keptOpen ? 2 : 0);
        if (c.keptOpen) {
            EXPECT_EQ(openFile(1)->IsChanged(), c.changed);
            EXPECT_EQ(SelectedNodeKey(main.ActiveExplorer()), "F1");
        } else {
            EXPECT_EQ(SelectedNodeKey(main.ActiveExplorer()), "") << "the closed files' nodes are forgotten";
        }
        EXPECT_EQ(readBytes(a).contains("(edited)"), c.saved);
        if (!c.saved) {
            EXPECT_EQ(readBytes(a), aBefore);
        }
        EXPECT_EQ(readBytes(b), bBefore);

        script.answers = {AnswerNo};
        main.CloseFile(nullptr);
        ASSERT_TRUE(gColFiles.isEmpty());
    }
}

// The session ends while a log of a file unchanged so far is recalculated (its
// answer comes late): the program waits for the answer before it looks for
// changed files, so the recalculated values are asked about, not lost unseen.
TEST_F(ShellTest, TheEndOfTheSessionWaitsForARecalculationBeforeLookingForChanges)
{
    const QString path = writeDataFile(
        QStringLiteral("a.xml"),
        {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"), {makeLog(0, QStringLiteral("Log 1"), 20)})});
    mdiMain &main = shownMain();
    ASSERT_TRUE(main.OpenFile(path, true));
    const std::shared_ptr<clsLog> log = openFile(1)->InstrumentDatas.item(1)->Locations.item(1);
    // Its intervals in and the recalculation the open asked for done.
    ASSERT_TRUE(waitUntil([&] { return !log->IntervalsToCome() && !log->IsLoadingIntervals() && !log->IsRecalculating(); }));
    ASSERT_FALSE(openFile(1)->IsChanged());

    FakeIntervalWorker::reset();
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    log->RecalcValues(4);
    const std::vector<FakeIntervalWorker::Call> calls =
        FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
    ASSERT_EQ(calls.size(), 1u);
    CumulativeResults answer;
    answer.PeakCumA = 123;
    FakeIntervalWorker::answerRecalcLater(calls[0], 200, answer);

    script.answers = {AnswerYes};
    ScriptedSessionEnd request(true);
    main.CommitSessionData(request);
    InstallIntervalWorker();
    FakeIntervalWorker::reset();
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Do you want to save the changes made to 'a.xml'")});
    EXPECT_EQ(request.cancelled, 0);
    EXPECT_TRUE(gColFiles.isEmpty());

    clsFile saved;
    saved.FileName = path;
    ASSERT_TRUE(saved.FileOpen());
    saved.CancelBackgroundWork();
    EXPECT_EQ(saved.InstrumentDatas.item(1)->Locations.item(1)->PeakCumA().CalcValue(), 123.0f);
}

TEST_F(ShellTest, ClickingTheEmptyClientAreaRefreshesTheToolbar)
{
    mdiMain &main = shownMain();
    main.ToolbarButton("OPEN")->setEnabled(false);
    QTest::mouseClick(main.mdiArea()->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(main.ToolbarButton("OPEN")->isEnabled());
}

TEST_F(ShellTest, ThePortTestOpensAndClosesThePort)
{
    mdiMain &main = shownMain();
    SimulatedInstrument line;
    SetSerialPortTable({{3, line.slavePath()}, {4, dir.filePath("absent")}});
    EXPECT_TRUE(main.IsComPortAvailable(3));
    EXPECT_FALSE(Comm().isOpen()) << "the port is closed again";
    EXPECT_EQ(Comm().portNumber(), 3);
    EXPECT_FALSE(main.IsComPortAvailable(4));
    EXPECT_FALSE(main.IsComPortAvailable(9));
    EXPECT_FALSE(Comm().isOpen());
    ResetSerialPortTable();
}
