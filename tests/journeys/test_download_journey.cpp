// A user downloads from an instrument on the serial line into a new file, looks
// at a log on every tab it offers, saves the file, closes it and opens it again
// from the recent files: what the windows show then is what they showed before.

#include "JourneyTesting.h"

#include "BinaryInstrument.h"
#include "LinkTesting.h"
#include "SimulatedInstrument.h"
#include "TextInstruments.h"
#include "DuringWait.h"
#include "frmAcquire.h"
#include "frmProgress.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <optional>

using namespace journey;

namespace {

// Answers the download options dialog with OK (every log chosen) whenever it is up.
class AcquireAnswerer : public QObject {
public:
    AcquireAnswerer()
    {
        connect(&mPoll, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<frmAcquire *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            ++answered;
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        mPoll.start(10);
    }
    int answered = 0;

private:
    QTimer mPoll;
};

// An instrument on a pseudo-terminal, holding the logs the journey downloads.
struct Instrument {
    virtual ~Instrument() = default;
    virtual QString path() const = 0;
    virtual const SimulatedInstrument &line() const = 0;
};

BinaryLogContent binaryLog(int hour, int intervals)
{
    BinaryLogContent s;
    s.start = {hour, 0, 0, 1, 3, 2024};
    s.calib = {7, 45, 30, 1, 3, 2024};
    s.factory = {11, 12, 13, 15, 6, 2023};
    s.interval = 60;
    for (int i = 0; i < intervals; ++i) {
        BinaryInterval v;
        v.leqA = 80 + i * 0.7;
        v.lmaxA = 95 + i * 0.3;
        v.lminA = 60 + i * 0.5;
        s.intervals.append(v);
    }
    s.cumulative.end = {hour, intervals, 0, 1, 3, 2024};
    s.cumulative.measuredSecs = intervals * 60;
    s.cumulative.leqA = 82.5;
    s.cumulative.lmaxA = 97.1;
    s.cumulative.lminA = 60.0;
    return s;
}

struct BinaryMeter : Instrument {
    BinaryMeter()
    {
        meter.addLog(binaryLog(8, 5));
        meter.addLog(binaryLog(10, 3));
    }
    QString path() const override { return meter.slavePath(); }
    const SimulatedInstrument &line() const override { return meter.line(); }
    BinaryInstrument meter{BinaryProfile::Tavera106};
};

struct TextLogger : Instrument {
    TextLogger()
    {
        textsim::MachineLogText first;
        first.intervals = 6;
        textsim::MachineLogText second;
        second.intervals = 2;
        second.leqCum = 64.5;
        textsim::MarletLogger logger;
        logger.logs = {{"RUN 1", first.text()}, {"RUN 2", second.text()}};
        logger.install(sim);
    }
    QString path() const override { return sim.slavePath(); }
    const SimulatedInstrument &line() const override { return sim; }
    SimulatedInstrument sim;
};

struct Family {
    const char *name;
    std::function<std::unique_ptr<Instrument>()> make;
    QStringList tree;   // the new file's tree after the download
    QStringList tabs;   // the tabs of its first log
};

class DownloadJourney : public JourneyTest, public ::testing::WithParamInterface<Family> {
protected:
    // What the user reads on the tabs of the opened log: the intervals table's
    // cells and every label the window shows on the cumulative data tab.
    static QStringList shownValues(frmExplorer &w)
    {
        QStringList values;
        if (w.tabLog->TabVisible(eTabIntervalsTable)) {
            clickTab(w, eTabIntervalsTable);
            values += tableRows(w.grdTable->model());
        }
        clickTab(w, eTabCumulativeData);
        for (QLabel *label : w.findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                values.append(label->objectName() + QLatin1Char('=') + label->text());
        return values;
    }
};

} // namespace

TEST_P(DownloadJourney, DownloadedLogsSurviveSaveCloseAndReopenFromTheRecentFiles)
{
    const Family &family = GetParam();
    const std::unique_ptr<Instrument> instrument = family.make();
    mdiMain &main = start();
    Options().SerialPortNumber = 1;
    SetSerialPortTable({{1, instrument->path()}});
    // However late a loaded machine lets the instrument start a reply, it is awaited.
    PatientSilence patient(instrument->line(), SilenceInterval());

    {
        AcquireAnswerer user;
        QTest::mouseClick(main.tbToolBar()->widgetForAction(main.ToolbarButton(QStringLiteral("DOWNLOAD"))),
                          Qt::LeftButton);
        EXPECT_EQ(user.answered, 1);
    }
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
    ASSERT_EQ(gColFiles.count(), 1);
    ASSERT_TRUE(waitLoaded(main));
    frmExplorer &w = explorer(main);
    w.tvwTreeView->expandAll();
    EXPECT_EQ(treeTexts(w.tvwTreeView), family.tree);

    // The first log on every tab it offers.
    const auto file = gColFiles.item(1);
    openLog(w, logKey(*file));
    EXPECT_EQ(visibleTabs(w), family.tabs);
    for (int t = 0; t < kExplorerTabCount; ++t) {
        if (!w.tabLog->TabVisible(t))
            continue;
        SCOPED_TRACE(t);
        clickTab(w, t);
        EXPECT_EQ(w.tabLog->Tab(), t);
        EXPECT_TRUE(w.IsTabDrawn(t));
    }
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
    const QStringList downloaded = shownValues(w);
    ASSERT_FALSE(downloaded.isEmpty());

    // Close the new file: it was never saved, so the program asks, and Yes asks
    // for its name. The saved file is XML, and the recent files offer it.
    const QString path = home.filePath(QStringLiteral("Documents/site visit.xml"));
    script.answers = {AnswerYes};
    script.fileNames = {path};
    clickNode(w, FileNodeKey(file->FileId));
    main.mnuFile(3)->trigger();
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Do you want to save the changes made to 'Untitled'")});
    ASSERT_EQ(script.fileDialogs.size(), 1);
    EXPECT_TRUE(script.fileDialogs[0].save);
    EXPECT_EQ(script.fileDialogs[0].fileName, QStringLiteral("Untitled"));
    EXPECT_TRUE(readBytes(path).startsWith("<?xml")) << readBytes(path).left(80).toStdString();
    EXPECT_TRUE(gColFiles.isEmpty());
    EXPECT_EQ(w.tvwTreeView->topLevelItemCount(), 0);
    QAction *recent = main.mnuFile(11);
    ASSERT_TRUE(recent->isVisible());
    EXPECT_EQ(recent->text(), QStringLiteral("&1 site visit.xml"));
    script.messages.clear();

    recent->trigger();
    ASSERT_EQ(gColFiles.count(), 1);
    ASSERT_TRUE(waitLoaded(main));
    const auto reopened = gColFiles.item(1);
    EXPECT_EQ(reopened->FileName, path);
    w.tvwTreeView->expandAll();
    QStringList tree = family.tree;
    tree[0] = QStringLiteral("site visit.xml");
    EXPECT_EQ(treeTexts(w.tvwTreeView), tree);
    openLog(w, logKey(*reopened));
    EXPECT_EQ(visibleTabs(w), family.tabs);
    EXPECT_EQ(shownValues(w), downloaded);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Families, DownloadJourney,
    ::testing::Values(
        Family{"BinaryMeter", [] { return std::make_unique<BinaryMeter>(); },
               {"Untitled", "  Tavera S [421]", "    Broadband", "      08:00:00 01/03/2024", "      10:00:00 01/03/2024"},
               {"Full Log", "Intervals (Table)", "Intervals (Graph)", "Cumultv (Graph)", "Cumultv (Data)", "Exp Calc"}},
        Family{"TextLogger", [] { return std::make_unique<TextLogger>(); },
               {"Untitled", "  MARLET ML1 [M-0042]", "    Broadband", "      RUN 1", "      RUN 2"},
               {"Full Log", "Intervals (Table)", "Intervals (Graph)", "Cumultv (Graph)", "Cumultv (Data)", "Exp Calc"}}),
    [](const ::testing::TestParamInfo<Family> &info) { return std::string(info.param.name); });

// A binary meter is waited for as long as it takes while the progress window
// shows the wait: a reply later than the silence that ends a text reply is
// taken whole, a meter that holds no log ends the download without a box, and
// the progress window's Cancel ends a wait for a late reply, adding nothing.
TEST_F(JourneyTest, ABinaryMeterIsWaitedForUntilItAnswersOrTheUserCancels)
{
    mdiMain &main = start();
    Options().SerialPortNumber = 1;
    const QStringList twoLogs = {"Untitled", "  Tavera S [421]", "    Broadband", "      08:00:00 01/03/2024",
                                 "      10:00:00 01/03/2024"};
    const struct {
        const char *what;
        int logs;
        int silenceMs;   // the link's silence for text replies meanwhile
        int lateMs;      // how late the first memory read of the last log is answered
        bool cancel;     // the user clicks Cancel on the progress window during that wait
        QStringList tree;   // the new file's lines in the tree; none when nothing was added
        QStringList messages;
    } cases[] = {
        {"one memory read 1.7 s late, under the real silence of 1.5 s", 2, 1500, 1700, false, twoLogs, {}},
        {"a meter that holds no log", 0, 150, 0, false, {"Untitled", "  Tavera S [421]"}, {}},
        {"Cancel during a late reply", 2, 150, 60000, true, {}, {"Download function aborted"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        BinaryInstrument meter(BinaryProfile::Tavera106);
        QList<BinaryLogContent> sent;
        for (int i = 0; i < c.logs; ++i)
            sent.append(binaryLog(8 + 2 * i, 5 - 2 * i));
        for (const BinaryLogContent &log : sent)
            meter.addLog(log);
        const auto lateRead = [last = c.logs - 1](const BinaryRequest &r) {
            return r.command == 4 && r.index == last && r.address == 80;
        };
        meter.setFaultsFor([lateRead, late = c.lateMs](const BinaryRequest &r) {
            return lateRead(r) ? std::optional<SimulatedInstrument::Faults>({.replyDelayMs = late}) : std::nullopt;
        });
        SetSerialPortTable({{1, meter.slavePath()}});
        // However late a loaded machine lets the meter answer the identification
        // probe, it is awaited; the binary commands after it outlast no silence.
        PatientSilence patient([&meter] { return meter.line().owesReply() && meter.requestsOf(2).isEmpty(); },
                               c.silenceMs);
        std::optional<DuringWait> user;
        if (c.cancel) {
            user.emplace(
                [&meter, &c, lateRead] {
                    for (const SimulatedInstrument::Request &r : meter.line().requests())
                        if (lateRead(ParseBinaryRequest(r.bytes)))
                            return meter.line().nowMs() - r.atMs > 3 * c.silenceMs;
                    return false;
                },
                [] { QTest::mouseClick(frmProgress::Loaded()->cmdCancel(), Qt::LeftButton); });
        }
        frmExplorer &w = explorer(main);
        w.tvwTreeView->expandAll();
        const QStringList before = treeTexts(w.tvwTreeView);
        const int files = gColFiles.count();
        script.messages.clear();
        {
            AcquireAnswerer chooser;
            QTest::mouseClick(main.tbToolBar()->widgetForAction(main.ToolbarButton(QStringLiteral("DOWNLOAD"))),
                              Qt::LeftButton);
            EXPECT_EQ(chooser.answered, 1);
        }
        if (user) {
            EXPECT_TRUE(user->done());
        }
        EXPECT_EQ(prompts(), c.messages);
        EXPECT_EQ(frmProgress::Loaded(), nullptr);
        EXPECT_EQ(gColFiles.count(), files + (c.tree.isEmpty() ? 0 : 1));
        ASSERT_TRUE(waitLoaded(main));
        w.tvwTreeView->expandAll();
        EXPECT_EQ(treeTexts(w.tvwTreeView).mid(before.size()), c.tree);
        if (!c.tree.isEmpty() && gColFiles.count() == files + 1) {
            // Every level is the one the meter sent.
            const auto &downloaded = gColFiles.item(gColFiles.count())->InstrumentDatas.item(1)->Locations;
            ASSERT_EQ(downloaded.count(), sent.size());
            for (int i = 0; i < sent.size(); ++i) {
                const clsLog &log = *downloaded.item(i + 1);
                ASSERT_EQ(log.LogIntervals.Count(), sent[i].intervals.size());
                for (int k = 0; k < sent[i].intervals.size(); ++k) {
                    EXPECT_FLOAT_EQ(log.LogIntervals.Item(k + 1).LeqA(0).Value(), float(sent[i].intervals[k].leqA));
                    EXPECT_FLOAT_EQ(log.LogIntervals.Item(k + 1).LmaxA(0).Value(), float(sent[i].intervals[k].lmaxA));
                }
                EXPECT_FLOAT_EQ(log.LeqCumA(0).Value(), float(sent[i].cumulative.leqA));
            }
        }
        // Each request went out once.
        const QList<QByteArray> frames = meter.requestFrames();
        EXPECT_EQ(QSet<QByteArray>(frames.begin(), frames.end()).size(), frames.size());
    }
}

// A download that brings no log (the only one chosen could not be read) adds
// nothing, neither a new file nor a data set to the file chosen, and says so,
// naming the log left out, in a box titled as a download that failed: the user
// stopped nothing.
TEST_F(JourneyTest, ADownloadThatBringsNoLogAddsNothingAndSaysSo)
{
    SimulatedInstrument sim;
    textsim::MarletLogger logger;
    logger.logs = {{"BROKEN", "NOT A LOGGER,\r\nS1,\r\n"}};
    logger.install(sim);
    const QString path =
        writeDataFile(home.filePath(QStringLiteral("Documents/site.xml")),
                      {surveyDataSet(QStringLiteral("Line"), QStringLiteral("TK221"),
                                     {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press"), 5)})});
    mdiMain &main = start({path});
    ASSERT_TRUE(waitLoaded(main));
    Options().SerialPortNumber = 1;
    SetSerialPortTable({{1, sim.slavePath()}});
    PatientSilence patient(sim, SilenceInterval());
    frmExplorer &w = explorer(main);
    const auto file = gColFiles.item(1);
    ASSERT_FALSE(file->IsChanged());
    w.tvwTreeView->expandAll();
    const QStringList tree = treeTexts(w.tvwTreeView);

    const struct {
        const char *what;
        std::function<void()> download;
    } paths[] = {
        {"into a new file (the toolbar)",
         [&] {
             QTest::mouseClick(main.tbToolBar()->widgetForAction(main.ToolbarButton(QStringLiteral("DOWNLOAD"))),
                               Qt::LeftButton);
         }},
        {"into the file selected (File menu)",
         [&] {
             clickNode(w, FileNodeKey(file->FileId));
             main.EnableMenusAndButtons(-1);
             main.mnuFile(2)->trigger();
         }},
    };
    for (const auto &p : paths) {
        SCOPED_TRACE(p.what);
        script.messages.clear();
        {
            AcquireAnswerer user;
            p.download();
            EXPECT_EQ(user.answered, 1);
        }
        ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
        const DialogScript::Message &m = script.messages[0];
        EXPECT_EQ(m.title, QStringLiteral("Error Downloading Data"));
        EXPECT_TRUE(m.prompt.startsWith(QStringLiteral("No log was downloaded: nothing was added.\r\n\r\n")))
            << m.prompt.toStdString();
        EXPECT_TRUE(m.prompt.contains(QStringLiteral("\"BROKEN\""))) << m.prompt.toStdString();
        EXPECT_EQ(gColFiles.count(), 1) << "no Untitled file";
        EXPECT_EQ(file->InstrumentDatas.count(), 1) << "no empty data set";
        EXPECT_FALSE(file->IsChanged());
        w.tvwTreeView->expandAll();
        EXPECT_EQ(treeTexts(w.tvwTreeView), tree);
    }
}
