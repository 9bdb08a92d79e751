// Download and merge from the main window, end to end: a simulated meter answers
// on a pseudo-terminal, the program's own progress window and download options
// dialog come up, and the user's part in the dialog is played by clicking it.

#include "ShellTesting.h"

#include "BinaryInstrument.h"
#include "DownloadWindows.h"
#include "LinkTesting.h"
#include "SerialLink.h"
#include "TextInstruments.h"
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

    // Downloads from a simulated instrument with the toolbar's Download, the
    // options dialog answered OK (every log chosen).
    void downloadWithTheToolbar(SimulatedInstrument &sim)
    {
        SetSerialPortTable({{1, sim.slavePath()}});
        PatientSilence patient(sim, kSilenceMs);
        mdiMain &main = shownMain();
        AcquireAnswerer user(true);
        clickToolbar(main, QStringLiteral("DOWNLOAD"));
        EXPECT_EQ(user.answered, 1);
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

// File > Merge from a second meter of the same model: its logs make a data set
// of their own, under its own serial, which the saved file keeps.
TEST_F(DownloadCommandsTest, AMergeFromAnotherMeterOfTheSameModelKeepsItsSerial)
{
    mdiMain &main = shownMain();
    {
        AcquireAnswerer user(true);
        main.mnuFile(0)->trigger();
        EXPECT_EQ(user.answered, 1);
    }
    ASSERT_EQ(gColFiles.count(), 1);
    const auto file = openFile(1);
    ASSERT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); }));

    meter.setSerial(999);
    selectNode(QStringLiteral("F1"));
    {
        AcquireAnswerer user(true);
        main.mnuFile(2)->trigger();
        EXPECT_EQ(user.answered, 1);
    }
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
    ASSERT_EQ(gColFiles.count(), 1);
    QStringList dataSets;
    for (const auto &d : file->InstrumentDatas)
        dataSets.append(d.item->NameX + QLatin1Char(' ') + d.item->InsSerial + QLatin1Char(':')
                        + logNamesAndIds(*d.item).join(QLatin1Char(',')));
    EXPECT_EQ(dataSets, QStringList({"Tavera S 421:08:00:00 01/03/2024#1:1~,09:00:00 01/03/2024#2:2~",
                                     "Tavera S 999:08:00:00 01/03/2024#3:3~,09:00:00 01/03/2024#4:4~"}));
    ASSERT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); }));

    // A second download from either meter joins its own data set.
    meter.setSerial(421);
    selectNode(QStringLiteral("F1"));
    {
        AcquireAnswerer user(true);
        main.mnuFile(2)->trigger();
        EXPECT_EQ(user.answered, 1);
    }
    ASSERT_EQ(file->InstrumentDatas.count(), 2);
    EXPECT_EQ(file->InstrumentDatas.item(1)->Locations.count(), 4);
    ASSERT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); }));

    const QString path = dir.filePath(QStringLiteral("two meters.xml"));
    script.fileNames = {path};
    main.mnuFile(6)->trigger();
    ASSERT_EQ(file->FileName, path);
    const QByteArray saved = readBytes(path);
    EXPECT_EQ(saved.count("instrument-serial=\"421\""), 1);
    EXPECT_EQ(saved.count("instrument-serial=\"999\""), 1);
}

// A download that fails part-way (the line fails while the third log's memory
// is read) keeps the logs that came whole, and the user learns at which log it
// stopped.
TEST_F(DownloadCommandsTest, ADownloadThatFailsPartWayKeepsTheLogsThatCameWhole)
{
    meter.addLog(logStartingAt(10, 2));
    meter.setFaultsFor([](const BinaryRequest &request) {
        return request.command == 4 && request.index == 2
            ? std::optional<SimulatedInstrument::Faults>({.hangUpAfter = 10})
            : std::nullopt;
    });
    mdiMain &main = shownMain();
    {
        AcquireAnswerer user(true);
        clickToolbar(main, QStringLiteral("DOWNLOAD"));
        EXPECT_EQ(user.answered, 1);
    }
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Error Downloading Data\r\n\r\nThe download stopped at the log 3 "
                                                    "(10:00:00 01/03/2024): the logs that came whole before it are "
                                                    "kept, those after it were not downloaded.")});
    ASSERT_EQ(gColFiles.count(), 1);
    const auto file = openFile(1);
    ASSERT_EQ(file->InstrumentDatas.count(), 1);
    const clsInsData &data = *file->InstrumentDatas.item(1);
    EXPECT_EQ(data.NameX, "Tavera S");
    EXPECT_EQ(logNamesAndIds(data), QStringList({"08:00:00 01/03/2024#1:1~", "09:00:00 01/03/2024#2:2~"}));
    EXPECT_EQ(data.Locations.item(2)->LogIntervals.Count(), 2);
    EXPECT_FALSE(Comm().isOpen());
}

// A hand-held meter's reply with one stray character: every field after it
// would move (an Leq of 812.8 dB, a dose of 0). It is asked for again and then
// refused, and nothing of it is filed.
TEST_F(DownloadCommandsTest, AMetersReplyWithAStrayCharacterIsRefused)
{
    textsim::GradwellMeter gradwell;
    gradwell.model = "TK120";
    textsim::GradwellMeter::Log log;
    textsim::GradwellMeter::AtWorkInterval second;
    second.minute = 1;
    second.leq = 82.3;
    log.atWork = {textsim::GradwellMeter::AtWorkInterval(), second};
    gradwell.logs = {log};
    // The meter's own frame, with a "0" after the first interval's time.
    gradwell.replyFor.insert("02000001",
                             textsim::MeterReply(textsim::GradwellMeter::IntervalPayload(log), 1).insert(5 + 4, '0'));
    SimulatedInstrument sim;
    gradwell.install(sim);
    downloadWithTheToolbar(sim);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Error Downloading Data\r\n\r\nThe instrument's reply to command "
                                                    "\"02000001\" was damaged 3 times running (it holds more than its "
                                                    "length of 68 characters).")});
    EXPECT_TRUE(gColFiles.isEmpty());
    int asked = 0;
    for (const SimulatedInstrument::Request &r : sim.requests())
        asked += textsim::CommandOfFrame(r.bytes) == "02000001" ? 1 : 0;
    EXPECT_EQ(asked, 3);
}

// A logger's interval Leq of "6O.1" (a letter O) downloaded as 6 dB without a
// word. The log that holds it is left out and the user is told which and on
// what line; the logs that came whole are kept.
TEST_F(DownloadCommandsTest, ALoggersLogWithANumberThatOnlyBeginsLikeOneIsLeftOutNamingItsLine)
{
    textsim::MarletLogger logger;
    const QByteArray whole = textsim::MachineLogText().text();
    QByteArray damaged = whole;
    ASSERT_EQ(damaged.count("\r\n60.1,"), 1);
    damaged.replace("\r\n60.1,", "\r\n6O.1,");
    logger.logs = {{"FIRST", whole}, {"DAMAGED", damaged}, {"LAST", whole}};
    SimulatedInstrument sim;
    logger.install(sim);
    downloadWithTheToolbar(sim);
    ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
    EXPECT_TRUE(script.messages[0].prompt.contains(
        QStringLiteral("The logger's reply for the log \"DAMAGED\" could not be read (13: Type mismatch (line 31)); "
                       "the log was left out.")))
        << prompts().join(" | ").toStdString();
    ASSERT_EQ(gColFiles.count(), 1);
    const auto file = openFile(1);
    ASSERT_EQ(file->InstrumentDatas.count(), 1);
    const clsInsData &data = *file->InstrumentDatas.item(1);
    QStringList logs;
    for (const auto &e : data.Locations)
        logs << e.item->Name + QLatin1Char(':') + QString::number(e.item->LogIntervals.Count());
    EXPECT_EQ(logs, QStringList({"FIRST:3", "LAST:3"}));
    EXPECT_FLOAT_EQ(data.Locations.item(1)->LogIntervals.Item(2).LeqA(0).Value(), 60.1f);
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
