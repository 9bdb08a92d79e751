// Hostile files in the user's hands: a path whose open would block, however it is
// opened, and a data file whose names and note run to a megabyte.

#include "JourneyTesting.h"
#include "FifoWatchdog.h"

#include "ChartControl.h"
#include "basReportTexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace journey;

namespace {

class HostileJourney : public JourneyTest {
protected:
    QString documents() const { return home.filePath(QStringLiteral("Documents")); }
};

const QString kNotRegular =
    QStringLiteral("CorvexPro opens only regular files: this is a folder, a device, a pipe or a socket.");

} // namespace

// A FIFO named on the command line, picked in File > Open, dropped on the tree or
// put where a recent file was is never opened: the message names it, and the
// File menu answers at once.
TEST_F(HostileJourney, APathWhoseOpenWouldBlockIsRefusedHoweverItIsOpened)
{
    const QString fifo = QDir(documents()).filePath(QStringLiteral("fifo.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A recent file that has become a FIFO since it was opened.
    const QString recentPath =
        writeDataFile(QDir(documents()).filePath(QStringLiteral("recent.xml")),
                      {surveyDataSet(QStringLiteral("North yard"), QStringLiteral("TK216L"),
                                     {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 5)})});
    FifoWatchdog watchdog(fifo);

    mdiMain &main = start({fifo});
    ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
    EXPECT_EQ(script.messages[0].prompt, QDir::toNativeSeparators(fifo) + QStringLiteral("\r\n\r\n") + kNotRegular);
    EXPECT_EQ(gColFiles.count(), 0);
    frmExplorer &w = explorer(main);

    // Opened once as the regular file it was, then closed: it stays a recent file.
    script.messages.clear();
    script.fileNames = {recentPath};
    main.mnuFile(1)->trigger();
    ASSERT_EQ(gColFiles.count(), 1) << prompts().join(" | ").toStdString();
    ASSERT_TRUE(waitLoaded(main));
    clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
    main.mnuFile(3)->trigger();
    ASSERT_TRUE(gColFiles.isEmpty());
    ASSERT_TRUE(QFile::remove(recentPath));
    ASSERT_EQ(::mkfifo(QFile::encodeName(recentPath).constData(), 0600), 0);
    FifoWatchdog recentWatchdog(recentPath);

    const std::vector<std::pair<const char *, std::function<QString()>>> ways = {
        {"File > Open",
         [&] {
             script.fileNames = {fifo};
             main.mnuFile(1)->trigger();
             return fifo;
         }},
        {"a recent file",
         [&] {
             QAction *recent = main.mnuFile(11);
             EXPECT_TRUE(recent->isVisible());
             recent->trigger();
             return recentPath;
         }},
    };
    for (const auto &[way, open] : ways) {
        SCOPED_TRACE(way);
        script.messages.clear();
        const QString path = open();
        ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
        EXPECT_EQ(script.messages[0].prompt, QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n") + kNotRegular);
        EXPECT_EQ(gColFiles.count(), 0);
        EXPECT_TRUE(main.mnuFile(1)->isEnabled());
        EXPECT_TRUE(main.ToolbarButton(QStringLiteral("OPEN"))->isEnabled());
    }
    // The tree takes only regular files from the desktop: a FIFO is not taken at all.
    script.messages.clear();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fifo)});
    EXPECT_FALSE(dropOnTree(w, w.tvwTreeView->viewport()->rect().center(), data));
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
    EXPECT_EQ(gColFiles.count(), 0);
    EXPECT_EQ(watchdog.releases() + recentWatchdog.releases(), 0) << "a FIFO was opened";
}

namespace {

constexpr qsizetype kHuge = 1000000;

// A text of `length` characters that says where it is cut.
QString longText(const QString &start, qsizetype length)
{
    QString text = start;
    while (text.size() < length)
        text += QStringLiteral(" and on");
    text.truncate(length);
    return text;
}

} // namespace

// Names and a note of a megabyte each (a damaged or hostile file) are shown cut to
// a line wherever they show: tree rows, chart titles, the note, the summary panel,
// the window's caption and the printed report's header. The saved file keeps
// them whole.
TEST_F(HostileJourney, NamesOfAMegabyteAreShownCutAndSavedWhole)
{
    const QString logName = longText(QStringLiteral("Press line"), kHuge);
    const QString dataSetName = longText(QStringLiteral("North yard"), kHuge);
    const QString serial = longText(QStringLiteral("20417"), kHuge);
    const QString note = longText(QStringLiteral("Readings by the press"), kHuge);
    auto log = surveyLog(clsLog::modeBroadband(), logName, 20);
    log->Note = note;
    log->Threshold = longText(QStringLiteral("80"), kHuge);
    log->Range = longText(QStringLiteral("High"), kHuge);
    auto set = surveyDataSet(dataSetName, QStringLiteral("TK216L"), {log});
    set->InsSerial = serial;
    const QString path = writeDataFile(QDir(documents()).filePath(QStringLiteral("long names.xml")), {set});

    mdiMain &main = start({path});
    ASSERT_EQ(gColFiles.count(), 1) << prompts().join(" | ").toStdString();
    ASSERT_TRUE(waitLoaded(main));
    frmExplorer &w = explorer(main);
    const std::shared_ptr<clsInsData> openedSet = gColFiles.item(1)->InstrumentDatas.item(1);
    const std::shared_ptr<clsLog> openedLog = openedSet->Locations.item(1);
    w.tvwTreeView->expandAll();
    const QStringList tree = treeTexts(w.tvwTreeView);
    ASSERT_GE(tree.size(), 4);
    for (const QString &row : tree)
        EXPECT_LE(row.size(), 500) << row.left(80).toStdString();
    EXPECT_TRUE(tree.join(QLatin1Char('\n')).contains(QStringLiteral("Press line and on")));

    // The row is wider than the pane: the user clicks where its name begins.
    QTreeWidgetItem *logNode = w.tvwTreeView->FindNode(logKey(*gColFiles.item(1)));
    ASSERT_NE(logNode, nullptr);
    w.tvwTreeView->scrollToItem(logNode);
    const QRect row = w.tvwTreeView->visualItemRect(logNode);
    QTest::mouseClick(w.tvwTreeView->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 30, row.center().y()));
    ASSERT_EQ(OpenedLogKey(&w), logKey(*gColFiles.item(1)));
    ASSERT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); }));
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").left(200).toStdString();
    ChartControl *chart = w.chaTab(eTabFullLog);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->Title().Text.startsWith(QStringLiteral("Press line")));
    EXPECT_LE(chart->Title().Text.size(), 500);
    w.gBlnShowNote = true;   // the note on the chart
    w.ToggleShowNote();
    EXPECT_TRUE(chart->FootnoteText().contains(QStringLiteral("Readings by the press")));
    EXPECT_LE(chart->FootnoteText().size(), 5000);
    for (int t : {int(eTabIntervalsGraph), int(eTabCumulativeGraph)}) {
        if (!w.tabLog->TabVisible(t))
            continue;
        clickTab(w, t);
        ChartControl *graph = w.chaTab(t);
        ASSERT_NE(graph, nullptr);
        EXPECT_LE(graph->Title().Text.size(), 500) << t;
    }
    clickTab(w, eTabCumulativeData);
    EXPECT_LE(w.lblInsName->text().size(), 500);
    EXPECT_LE(w.lblInsName->toolTip().size(), 500);
    w.lblThreshold.forEach([](QLabel *l) { EXPECT_LE(l->text().size(), 500); });
    w.lblRange.forEach([](QLabel *l) { EXPECT_LE(l->text().size(), 500); });
    EXPECT_LE(w.windowTitle().size(), 500);
    EXPECT_LE(ReportTitle(*openedLog).size(), 500);
    for (const ReportDetail &d : ReportDetails(*openedLog, *openedSet))
        EXPECT_LE(d.value.size(), 500) << d.caption.toStdString();

    // A rename begun and ended without typing leaves the names whole.
    const QString dataSetKey = DataSetNodeKey(openedSet->InsDataId, gColFiles.item(1)->FileId);
    for (const QString &key : {logKey(*gColFiles.item(1)), dataSetKey}) {
        SCOPED_TRACE(key.toStdString());
        QTreeWidgetItem *node = w.tvwTreeView->FindNode(key);
        ASSERT_NE(node, nullptr);
        w.tvwTreeView->setCurrentItem(node);
        w.tvwTreeView->setFocus();
        QTest::keyClick(w.tvwTreeView, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no rename began";
        EXPECT_LE(editor->text().size(), 500);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over from the event queue.
        EXPECT_TRUE(waitUntil([&w] { return !w.tvwTreeView->viewport()->findChild<QLineEdit *>(); }));
    }
    EXPECT_EQ(openedLog->Name, logName);
    EXPECT_EQ(openedSet->NameX, dataSetName);

    // Saved under another name, the file holds the names and the note whole.
    const QString copy = QDir(documents()).filePath(QStringLiteral("copy.xml"));
    script.fileNames = {copy};
    clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
    main.mnuFile(7)->trigger();
    ASSERT_TRUE(QFileInfo::exists(copy)) << prompts().join(" | ").left(200).toStdString();
    clsFile saved;
    saved.FileName = copy;
    ASSERT_TRUE(saved.FileOpen());
    const clsInsData &savedSet = *saved.InstrumentDatas.item(1);
    EXPECT_EQ(savedSet.NameX, dataSetName);
    EXPECT_EQ(savedSet.InsSerial, serial);
    EXPECT_EQ(savedSet.Locations.item(1)->Name, logName);
    EXPECT_EQ(savedSet.Locations.item(1)->Note, note);
    EXPECT_EQ(savedSet.Locations.item(1)->Threshold, openedLog->Threshold);
    EXPECT_EQ(savedSet.Locations.item(1)->Threshold.size(), kHuge);
}
