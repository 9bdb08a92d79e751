// Download and merge from the main window, end to end: a simulated meter answers
// on a pseudo-terminal, the program's own progress window and download options
// dialog come up, and the user's part in the dialog is played by clicking it.

#include "ShellTesting.h"

#include "BinaryInstrument.h"
#include "DownloadWindows.h"
#include "SerialLink.h"
#include "StartPage.h"
#include "frmAcquire.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

using namespace shelltest;

namespace {

constexpr int kSilenceMs = 150;

BinaryInterval interval(int i)
{
    BinaryInterval v;
    v.leqA = 80 + i;
    v.lmaxA = 95 + i;
    v.lminA = 60 + i;
    return v;
}

BinaryLogContent logStartingAt(int hour, int intervals)
{
    BinaryLogContent s;
    s.start = {hour, 0, 0, 1, 3, 2024};
    s.calib = {7, 45, 30, 1, 3, 2024};
    s.factory = {11, 12, 13, 15, 6, 2023};
    s.interval = 60;
    for (int i = 0; i < intervals; ++i)
        s.intervals.append(interval(i));
    s.cumulative.end = {hour, intervals, 0, 1, 3, 2024};
    s.cumulative.measuredSecs = intervals * 60;
    s.cumulative.leqA = 82.5;
    return s;
}

// Answers the download options dialog whenever it is up: OK (every log is
// chosen when it opens) or Cancel.
class AcquireAnswerer : public QObject {
public:
    explicit AcquireAnswerer(bool ok, std::function<void()> whileUp = {}) : mOk(ok)
    {
        connect(&mPoll, &QTimer::timeout, this, [this, whileUp] {
            auto *dialog = qobject_cast<frmAcquire *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            ++answered;
            if (whileUp)
                whileUp();
            QTest::mouseClick(dialog->findChild<QPushButton *>(mOk ? "cmdOK" : "cmdCancel"), Qt::LeftButton);
        });
        mPoll.start(10);
    }
    int answered = 0;

private:
    bool mOk;
    QTimer mPoll;
};

class DownloadCommandsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        gBlnAbort = false;
        SetSilenceInterval(kSilenceMs);
        Comm().close();
        Options().SerialPortNumber = 1;
        SetSerialPortTable({{1, meter.slavePath()}});
        SetDownloadUi(&windows);
        meter.addLog(logStartingAt(8, 3));
        meter.addLog(logStartingAt(9, 2));
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        SetDownloadUi(nullptr);
        Comm().close();
        ResetSerialPortTable();
        SetSilenceInterval(1500);
        gBlnAbort = false;
    }

    static QStringList logNamesAndIds(const clsInsData &d)
    {
        QStringList texts;
        for (const auto &e : d.Locations)
            texts.append(e.item->Name + QLatin1Char('#') + QString::number(e.item->LogId) + QLatin1Char(':') + e.key);
        return texts;
    }

    BinaryInstrument meter{BinaryProfile::Tavera106};
    DownloadWindows windows;
};

} // namespace

TEST_F(DownloadCommandsTest, ADownloadGoesIntoAnUntitledFileAndASecondOneMergesIntoIt)
{
    mdiMain &main = shownMain();
    {
        AcquireAnswerer user(true);
        clickToolbar(main, QStringLiteral("DOWNLOAD"));
        EXPECT_EQ(user.answered, 1);
    }
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
    ASSERT_EQ(gColFiles.count(), 1);
    const auto file = openFile(1);
    EXPECT_EQ(file->FileName, "Untitled");
    EXPECT_EQ(file->FileId, 1);
    ASSERT_EQ(file->InstrumentDatas.count(), 1);
    const clsInsData &data = *file->InstrumentDatas.item(1);
    EXPECT_EQ(data.NameX, "Tavera S");
    EXPECT_EQ(logNamesAndIds(data),
              QStringList({"08:00:00 01/03/2024#1:1~", "09:00:00 01/03/2024#2:2~"}));
    EXPECT_TRUE(gColRecentFiles.isEmpty()) << "a download is untitled until saved";
    EXPECT_FALSE(main.tmrTimer().isActive()) << "nothing waits to be loaded";
    ASSERT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); }));

    // Merge into the selected file: the logs join the data set of the same name.
    selectNode(QStringLiteral("F1"));
    {
        AcquireAnswerer user(true);
        main.mnuFile(2)->trigger();
        EXPECT_EQ(user.answered, 1);
    }
    ASSERT_EQ(gColFiles.count(), 1);
    ASSERT_EQ(file->InstrumentDatas.count(), 1);
    EXPECT_EQ(logNamesAndIds(data), QStringList({"08:00:00 01/03/2024#1:1~", "09:00:00 01/03/2024#2:2~",
                                                 "08:00:00 01/03/2024#3:3~", "09:00:00 01/03/2024#4:4~"}));
    ASSERT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); }));

    // Saving asks for a name, starting from "Untitled".
    main.mnuFile(6)->trigger();
    ASSERT_EQ(script.fileDialogs.size(), 1);
    EXPECT_EQ(script.fileDialogs[0].fileName, "Untitled");
    EXPECT_EQ(file->FileName, "Untitled");
    const QString path = dir.filePath(QStringLiteral("meter.xml"));
    script.fileNames = {path};
    main.mnuFile(6)->trigger();
    EXPECT_EQ(file->FileName, path);
    EXPECT_EQ(readBytes(path).count("<stm>09:00:00</stm>"), 2) << "both downloads of the second log are saved";
}

TEST_F(DownloadCommandsTest, ADownloadTheUserCancelsChangesNothing)
{
    mdiMain &main = shownMain();
    {
        AcquireAnswerer user(false);
        main.mnuFile(0)->trigger();
        EXPECT_EQ(user.answered, 1);
    }
    EXPECT_TRUE(gColFiles.isEmpty());
    EXPECT_FALSE(Comm().isOpen());
}

// A download that fails or is cancelled leaves the file commands as usable as
// before it: Open and Download in the toolbar and on the start page.
TEST_F(DownloadCommandsTest, AFailedOrCancelledDownloadLeavesTheFileCommandsUsable)
{
    mdiMain &main = shownMain();
    StartPage *page = main.ActiveExplorer()->picDefault;
    const std::vector<std::pair<const char *, std::function<void()>>> downloads = {
        {"no instrument at the port",
         [&] {
             SetSerialPortTable({{1, dir.filePath(QStringLiteral("no such port"))}});
             clickToolbar(main, QStringLiteral("DOWNLOAD"));
             SetSerialPortTable({{1, meter.slavePath()}});
         }},
        {"cancelled by the user",
         [&] {
             AcquireAnswerer user(false);
             clickToolbar(main, QStringLiteral("DOWNLOAD"));
             EXPECT_EQ(user.answered, 1);
         }},
    };
    for (const auto &[what, download] : downloads) {
        SCOPED_TRACE(what);
        script.messages.clear();
        download();
        EXPECT_TRUE(gColFiles.isEmpty());
        EXPECT_FALSE(main.FileCommandRunning());
        for (const char *key : {"OPEN", "DOWNLOAD"})
            EXPECT_TRUE(main.ToolbarButton(QLatin1String(key))->isEnabled()) << key;
        EXPECT_TRUE(page->twin(0)->Tag.isEmpty()) << "DOWNLOAD";
        EXPECT_TRUE(page->twin(1)->Tag.isEmpty()) << "OPEN FILE";
    }
}

TEST_F(DownloadCommandsTest, WhileADownloadRunsNoOtherFileCommandStartsAndTheProgramStays)
{
    mdiMain &main = shownMain();
    const QString path = writeDataFile(QStringLiteral("a.xml"));
    bool closed = true, opened = true;
    QStringList enabled;
    {
        AcquireAnswerer user(true, [&] {
            EXPECT_TRUE(main.FileCommandRunning());
            closed = main.close();
            opened = main.OpenFile(path, true);
            main.DownloadData(nullptr);
            main.CloseFile(nullptr);
            main.EnableMenusAndButtons(0);
            // Download and Open stay offered (they refuse to start, as above).
            for (int i : {4, 16})
                if (main.mnuFile(i)->isEnabled())
                    enabled.append(QString::number(i));
        });
        main.mnuFile(0)->trigger();
        EXPECT_EQ(user.answered, 1) << "one download, no second one inside it";
    }
    EXPECT_FALSE(closed);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(enabled.isEmpty()) << enabled.join(' ').toStdString();
    EXPECT_FALSE(main.FileCommandRunning());
    EXPECT_EQ(LoadedMainWindow(), &main);
    ASSERT_EQ(gColFiles.count(), 1);
    EXPECT_EQ(openFile(1)->FileName, "Untitled");
}
