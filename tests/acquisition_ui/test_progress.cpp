// The progress window, offscreen: what loading, Cancel, the close box and the
// program's unload do to the abort flag, and Cancel reaching a download that is
// waiting on the serial link (a simulated instrument on a pseudo-terminal).

#include "frmProgress.h"

#include "AppIcon.h"
#include "DuringWait.h"
#include "FakeShell.h"
#include "SerialLink.h"
#include "SimulatedInstrument.h"
#include "basSoftwareByFirm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

// The download windows with the progress half only.
class ProgressOnlyWindows : public ProgressWindowUi {
public:
    AcquireResult RunAcquireDialog(const AcquireRequest &) override { return {}; }
};

class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick Group Ltd"), QStringLiteral("CorvexPro"));
        InitAppIcon();
        gBlnAbort = false;
    }
    void TearDown() override
    {
        frmProgress::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gBlnAbort = false;
        ResetBranding();
    }

    // Checks the window is gone: unloaded at once, deleted once events run.
    static void expectUnloaded(QPointer<frmProgress> &window, const char *name)
    {
        EXPECT_EQ(frmProgress::Loaded(), nullptr) << name;
        ASSERT_FALSE(window.isNull()) << name << ": deleted under a running handler";
        EXPECT_FALSE(window->isVisible()) << name;
        EXPECT_FALSE(window->Timer1().isActive()) << name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << name;
    }

    ProgressOnlyWindows windows;
    FakeShell shell;
};

} // namespace

TEST_F(ProgressWindowTest, LoadingTakesTheCaptionsAndIconClearsTheFlagAndBlocksTheProgram)
{
    gBlnAbort = true;   // left set by the last download
    windows.ShowProgress(false);
    frmProgress *w = frmProgress::Loaded();
    ASSERT_NE(w, nullptr);

    EXPECT_FALSE(gBlnAbort);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Downloading In Progress"));
    EXPECT_EQ(w->lblProgress()->text(), QStringLiteral("Downloading In Progress"));
    EXPECT_EQ(w->cmdCancel()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(w->windowIcon().isNull());
    EXPECT_EQ(w->ProgressBar1()->minimum(), 0);
    EXPECT_EQ(w->ProgressBar1()->maximum(), 100);
    EXPECT_TRUE(w->Timer1().isActive());
    EXPECT_EQ(w->Timer1().interval(), 10);
    EXPECT_TRUE(w->isVisible());
    // No menu command of the main window can start while it is up.
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), w);
}

TEST_F(ProgressWindowTest, BarCyclesOnItsTimer)
{
    windows.ShowProgress(false);
    QProgressBar *bar = frmProgress::Loaded()->ProgressBar1();
    QList<int> values;
    QObject::connect(bar, &QProgressBar::valueChanged, [&values](int v) { values.append(v); });
    bar->setValue(97);
    values.clear();
    // 98, 99, 100, then back to 0 and on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return values.size() >= 5; }, 5000));
    EXPECT_EQ(values.mid(0, 5), (QList<int>{98, 99, 100, 0, 1}));
}

TEST_F(ProgressWindowTest, CancelAndClosingStopTheDownloadButTheProgramsUnloadDoesNot)
{
    const struct {
        const char *name;
        bool flagBefore;
        std::function<void(frmProgress *)> act;
        bool flagAfter;
    } cases[] = {
        {"Cancel button", false, [](frmProgress *w) { QTest::mouseClick(w->cmdCancel(), Qt::LeftButton); }, true},
        {"close box", false, [](frmProgress *w) { w->close(); }, true},
        {"Escape key", false, [](frmProgress *w) { QTest::keyClick(w, Qt::Key_Escape); }, true},
        {"unloaded by the program", false, [this](frmProgress *) { windows.CloseProgress(); }, false},
        {"unloaded by the program after a Cancel to the retry question", true,
         [this](frmProgress *) { windows.CloseProgress(); }, true},
    };
    for (const auto &c : cases) {
        windows.ShowProgress(true);
        QPointer<frmProgress> w = frmProgress::Loaded();
        ASSERT_FALSE(w.isNull()) << c.name;
        gBlnAbort = c.flagBefore;
        c.act(w);
        EXPECT_EQ(gBlnAbort, c.flagAfter) << c.name;
        expectUnloaded(w, c.name);
    }
}

TEST_F(ProgressWindowTest, OnlyLoadingClearsTheFlag)
{
    windows.ShowProgress(false);
    frmProgress *w = frmProgress::Loaded();

    // A download hides the window for a dialog of its own and shows it again:
    // the same window, and a flag set meanwhile stays set.
    windows.HideProgress();
    EXPECT_EQ(frmProgress::Loaded(), w);
    EXPECT_FALSE(w->isVisible());
    gBlnAbort = true;
    windows.SetProgressText(QStringLiteral("Downloading log 2"));
    windows.ShowProgress(false);
    EXPECT_EQ(frmProgress::Loaded(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(gBlnAbort);
    EXPECT_EQ(w->lblProgress()->text(), QStringLiteral("Downloading log 2"));

    // Setting a text after the user cancelled does not bring the window back.
    QTest::mouseClick(w->cmdCancel(), Qt::LeftButton);
    windows.SetProgressText(QStringLiteral("Downloading log 3"));
    EXPECT_EQ(frmProgress::Loaded(), nullptr);
    EXPECT_TRUE(gBlnAbort);
}

TEST_F(ProgressWindowTest, TextSetBeforeLoadingIsShownCentred)
{
    windows.SetProgressText(QStringLiteral("Identifying Instrument..."));
    EXPECT_EQ(frmProgress::Loaded(), nullptr);
    windows.ShowProgress(true);
    frmProgress *w = frmProgress::Loaded();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lblProgress()->text(), QStringLiteral("Identifying Instrument..."));
    const QRect screen = w->screen()->geometry();
    EXPECT_NEAR(w->x(), screen.x() + (screen.width() - w->width()) / 2, 1);
    EXPECT_NEAR(w->y(), screen.y() + (screen.height() - w->height()) / 2, 1);

    // The next download starts from the design's text.
    windows.CloseProgress();
    windows.ShowProgress(false);
    EXPECT_EQ(frmProgress::Loaded()->lblProgress()->text(), QStringLiteral("Downloading In Progress"));
}

TEST_F(ProgressWindowTest, CancelReachesADownloadWaitingOnTheInstrument)
{
    SimulatedInstrument sim;   // never answers
    SetSerialPortTable({{1, sim.slavePath()}});
    Comm().close();
    Comm().setPortNumber(1);
    Comm().setSettings(QStringLiteral("19200,n,8,2"));
    Comm().open();

    // A command of unknown reply waits for a silence: a long one, so that only the
    // Cancel can end it early. A reply of known length has no time limit: the
    // user clicks only after a wait longer than the silence, which must not end it.
    // Nor has a line that never falls silent, though it sends far fewer bytes
    // than the reply may hold: the user clicks after ten silences of it.
    const struct {
        const char *name;
        std::function<QByteArray()> send;
        int silenceMs;
        int clickAfterMs;
        QByteArray chatter = {};
    } cases[] = {
        {"SendCommand", [] { return SendCommand("00", false, 3); }, 10000, 0},
        {"SendFixed", [] { return SendFixed("00", 16, true); }, 100, 600},
        {"SendCommand on a line that never falls silent", [] { return SendCommand("00", false, 3, 195); }, 300, 3000,
         "7"},
    };
    for (const auto &c : cases) {
        sim.clearRecords();
        sim.chatter(c.chatter, 20);
        SetSilenceInterval(c.silenceMs);
        windows.ShowProgress(true);
        QPointer<frmProgress> w = frmProgress::Loaded();
        int ticks = 0;
        QObject::connect(w->ProgressBar1(), &QProgressBar::valueChanged, [&ticks] { ++ticks; });
        QElapsedTimer clock;
        clock.start();
        // The user clicks Cancel once the bar has moved a little during the wait.
        DuringWait user([&] { return sim.requestCount() > 0 && ticks >= 3 && clock.elapsed() >= c.clickAfterMs; },
                        [&] { QTest::mouseClick(w->cmdCancel(), Qt::LeftButton); });
        EXPECT_EQ(c.send().toStdString(), "") << c.name;
        sim.chatter({}, 0);
        EXPECT_TRUE(user.done()) << c.name;
        if (c.clickAfterMs == 0) {
            EXPECT_LT(clock.elapsed(), SilenceInterval()) << c.name << ": returned before the silence could end";
        }
        EXPECT_TRUE(gBlnAbort) << c.name;
        EXPECT_TRUE(Comm().isOpen()) << c.name;
        expectUnloaded(w, c.name);
    }
    EXPECT_TRUE(shell.messages.isEmpty());

    Comm().close();
    ResetSerialPortTable();
    SetSilenceInterval(1500);
}
