// Hostile files in the user's hands: a path whose open would block, however it is
// opened, and a data file whose names and note run to a megabyte.

#include "JourneyTesting.h"
#include "FifoWatchdog.h"

#include "ChartControl.h"
#include "basReportTexts.h"

#include <QElapsedTimer>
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

namespace {

QByteArray repeated(const QByteArray &text, int times)
{
    QByteArray bytes;
    for (int i = 0; i < times; ++i)
        bytes += text;
    return bytes;
}

QString damagedAt(int line, int column)
{
    return QStringLiteral("The file is damaged at line %1, column %2: it holds a NUL character (zero bytes) there, "
                          "which no data file holds.")
        .arg(line)
        .arg(column);
}

const QString kNotCompatible = QStringLiteral("File not compatible with CorvexPro");

} // namespace

// Files as the user picks them in File > Open, each read as it is. A data file
// whose root stands past the first 256 KB (a long comment before it) and one
// whose document type holds a "]" in a literal or a comment were refused as not
// compatible: they open. Another program's file named as an old project file
// (text, a PDF, a table) and an XML document of 10,000 nested roots opened without
// a word as empty data files: they are refused, naming the file; a blank project
// file still opens empty. A data file cut short and padded with zeros to 2 GB
// took a minute and 4 GB of memory before it was refused: it is refused within
// seconds, saying where the zeros begin. After each, Open is offered again.
TEST_F(HostileJourney, EveryFileIsReadAsItIs)
{
    const QString docs = documents();
    const QString source = writeDataFile(
        QDir(docs).filePath(QStringLiteral("survey.xml")),
        {surveyDataSet(QStringLiteral("North yard"), QStringLiteral("TK216L"),
                       {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 600)})});
    const QByteArray data = readBytes(source);
    ASSERT_TRUE(QFile::remove(source));
    const qsizetype declarationEnd = data.indexOf("?>") + 2;
    const auto beforeRoot = [&](const QByteArray &prolog) {
        return data.left(declarationEnd) + prolog + data.mid(declarationEnd);
    };
    const qsizetype cut = data.size() * 3 / 4;
    ASSERT_GT(cut, 4096);
    const struct {
        const char *what;
        const char *name;
        QByteArray bytes;
        qint64 size;      // the file's size, past the bytes a hole of zeros (0: the bytes alone)
        QString reason;   // empty: the file opens
        int dataSets;
    } cases[] = {
        {"a comment of 300 KB before the root", "long comment.xml",
         beforeRoot("\r\n<!-- " + QByteArray(300 << 10, 'c') + " -->\r\n"), 0, QString(), 1},
        {"a \"]\" in a literal of the document type", "literal.xml",
         beforeRoot("<!DOCTYPE instruments [<!ENTITY note \"a]b\">]>"), 0, QString(), 1},
        {"a \"]\" in a comment of the document type", "comment.xml",
         beforeRoot("<!DOCTYPE instruments [<!-- x] -->]>"), 0, QString(), 1},
        {"lines of text named as a project file", "hello.hwp", repeated("hello world\r\n", 100), 0, kNotCompatible,
         0},
        {"a PDF named as a project file", "report.hwp",
         "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\ntrailer\n"
         "<< /Root 1 0 R >>\n%%EOF\n",
         0, kNotCompatible, 0},
        {"a table named as a project file", "table.hwp", "time,level\r\n08:00:00,85.1\r\n08:01:00,86.3\r\n", 0,
         kNotCompatible, 0},
        {"a blank project file", "blank.hwp", "\r\n\r\n", 0, QString(), 0},
        {"10,000 nested roots", "nested.xml",
         "<?xml version=\"1.0\"?>" + repeated("<instruments>", 10000) + repeated("</instruments>", 10000), 0,
         kNotCompatible, 0},
        {"a data file padded to 2 GB with zeros", "padded.xml", data.left(cut), qint64(2) << 30,
         damagedAt(1, int(cut) + 1), 0},
    };

    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QDir(docs).filePath(QLatin1String(c.name));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.bytes), c.bytes.size());
            ASSERT_TRUE(f.flush());
            if (c.size > 0) {
                ASSERT_EQ(::ftruncate(f.handle(), c.size), 0);   // sparse: no room taken on the disk
            }
        }
        script.messages.clear();
        script.fileNames = {path};
        QElapsedTimer took;
        took.start();
        main.mnuFile(1)->trigger();
        const qint64 ms = took.elapsed();
        QFile::remove(path);

        EXPECT_LT(ms, 5000) << "milliseconds to open or refuse the file";
        EXPECT_TRUE(main.mnuFile(1)->isEnabled()) << "Open is offered again";
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(prompts(), QStringList{QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n") + c.reason});
            if (!script.messages.isEmpty()) {
                EXPECT_EQ(script.messages[0].style, MsgCritical);
            }
            EXPECT_EQ(gColFiles.count(), 0);
        } else {
            EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
            EXPECT_EQ(gColFiles.count(), 1);
        }
        if (gColFiles.isEmpty())
            continue;
        ASSERT_TRUE(waitLoaded(main));
        const std::shared_ptr<clsFile> file = gColFiles.item(1);
        w.tvwTreeView->expandAll();
        const QString tree = treeTexts(w.tvwTreeView).join(QLatin1Char('\n'));
        EXPECT_TRUE(tree.contains(QLatin1String(c.name))) << tree.toStdString();
        EXPECT_EQ(tree.contains(QStringLiteral("North yard")), c.dataSets > 0) << tree.toStdString();
        EXPECT_EQ(file->InstrumentDatas.count(), c.dataSets);
        // Closed (File > Close), the next file opens alone.
        clickNode(w, FileNodeKey(file->FileId));
        main.mnuFile(3)->trigger();
        ASSERT_TRUE(gColFiles.isEmpty()) << prompts().join(" | ").toStdString();
    }
}
