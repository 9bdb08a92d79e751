// Values a log holds go wherever the log goes. A copy pasted in the tree, or a
// data set or file pasted into another file, is the log over again: the ranges
// its source leaves out, the values of the time kept, and beside them none of
// the meter's values of the whole log (as in the source, as in a zoomed copy).
// A hand-held meter's log keeps its LAvg and region through a save and a reopen
// whatever layout its firmware gives it in the file.

#include "JourneyTesting.h"
#include "TwoHoursLog.h"

#include "NodeDrag.h"

#include <QLabel>
#include <QMimeData>

#include <cstring>

using namespace journey;

namespace {

// The journeys' two hours (TwoHoursLog.h), of a meter of the OSHA region.
std::shared_ptr<clsLog> twoHoursOfARegion(const QString &name)
{
    auto log = twoHours(name);
    log->Region = QStringLiteral("OSHA");
    return log;
}

// The hand-held meter's data set (serial 20417), its firmware as given.
std::shared_ptr<clsInsData> handHeld(const std::shared_ptr<clsLog> &log, float firmware)
{
    auto set = surveyDataSet(QStringLiteral("Shift"), QStringLiteral("Tavera SE"), {log});
    set->FirmwareVersion = log->FirmwareVersion = firmware;
    return set;
}

// Another meter's data set, of another serial: a log pasted into its file gets
// a data set of its own there, a copy of the one it comes from.
std::shared_ptr<clsInsData> otherMeter(const QString &name)
{
    auto set = surveyDataSet(name, QStringLiteral("TK221"), {surveyLog(clsLog::modeBroadband(), name, 10)});
    set->InsSerial = QStringLiteral("555");
    return set;
}

// A node of the tree dragged with these keys and let go on another node, as a
// user drags it.
void dragNode(frmExplorer &w, Qt::KeyboardModifier keys, const QString &node, const QString &onto)
{
    const auto at = [&w](const QString &key) {
        QTreeWidgetItem *n = w.tvwTreeView->FindNode(key);
        for (QTreeWidgetItem *p = n ? n->parent() : nullptr; p; p = p->parent())
            p->setExpanded(true);
        w.tvwTreeView->scrollToItem(n);
        return w.tvwTreeView->visualItemRect(n).center();
    };
    PressToDrag(w.tvwTreeView->viewport(), keys, at(node));
    QMimeData data;
    SetNodeDragData(data, node);
    EXPECT_TRUE(DropOn(w.tvwTreeView->viewport(), at(onto), data, Qt::CopyAction | Qt::MoveAction));
}

class KeptValuesJourney : public JourneyTest {
protected:
    // What the cumulative data tab shows of the opened log: LAeq, then the
    // meter's values of the whole log (L10, L90, Ltm 3, Ltm 5, LAvg).
    static QStringList cumulative(frmExplorer &w)
    {
        clickTab(w, eTabCumulativeData);
        return {w.lblLeq(0)->text(), w.lblLn(0)->text(), w.lblLn(1)->text(), w.lblLtm3(0)->text(),
                w.lblLtm5(0)->text(), w.lblLAvg(0)->text()};
    }

    // LAeq, LEP,d over the exposure and the measured time, Dose %(ET) and (MT),
    // TWA, as the summary panel shows them.
    static QStringList summary(frmExplorer &w)
    {
        clickTab(w, eTabCumulativeData);
        QStringList texts;
        for (const ControlArray<QLabel> *labels :
             {&w.lblLeqA, &w.lblLepdETA, &w.lblLepdMTA, &w.lblDoseETA, &w.lblDoseMTA, &w.lblTWA}) {
            QString text;
            labels->forEach([&text](QLabel *label) {
                if (text.isEmpty() && label->isVisible())
                    text = label->text();
            });
            texts << text;
        }
        return texts;
    }

    // The file's data set of the hand-held meter, and its place in the file (from 1).
    static int handHeldIn(const clsFile &file)
    {
        for (int d = 1; d <= file.InstrumentDatas.count(); ++d)
            if (file.InstrumentDatas.item(d)->InsSerial == QLatin1String("20417"))
                return d;
        return 0;
    }
};

} // namespace

// The paths that put a copy of a log into another file, each tried on a file of
// its own: Copy and Paste of the log, its file dragged with Shift onto the file
// (a copy), and its data set dragged with Ctrl onto the file (a move, which
// copies the data set's logs into a file without a data set of their meter).
TEST_F(KeptValuesJourney, ALogPastedWithARangeLeftOutShowsWhatItsSourceShows)
{
    const QString source = writeDataFile(home.filePath(QStringLiteral("Documents/shift.xml")),
                                         {handHeld(twoHoursOfARegion(QStringLiteral("Shift")), 1.05f)});
    using Put = void (*)(mdiMain &, frmExplorer &, const QString &node, const QString &onto);
    const auto paste = [](mdiMain &main, frmExplorer &w, const QString &node, const QString &onto) {
        clickNode(w, node);
        main.mnuEdit(1)->trigger();
        clickNode(w, onto);
        main.mnuEdit(3)->trigger();
    };
    const Put copyFile = [](mdiMain &, frmExplorer &w, const QString &node, const QString &onto) {
        dragNode(w, Qt::ShiftModifier, node, onto);
    };
    const Put moveDataSet = [](mdiMain &, frmExplorer &w, const QString &node, const QString &onto) {
        dragNode(w, Qt::ControlModifier, node, onto);
    };
    struct Path {
        const char *what;
        char node;   // 'L' the log, 'F' its file, 'I' its data set
        Put put;
    };
    const Path paths[] = {{"Copy, Paste of the log", 'L', paste},
                          {"its file dragged with Shift", 'F', copyFile},
                          {"its data set dragged with Ctrl", 'I', moveDataSet}};
    QStringList targets;
    for (const Path &p : paths)
        targets << writeDataFile(home.filePath(QStringLiteral("Documents/%1.xml").arg(QLatin1Char(p.node))),
                                 {otherMeter(QLatin1String(p.what))});
    mdiMain &main = start(QStringList{source} + targets);
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    ASSERT_EQ(gColFiles.count(), 4);
    const auto shift = gColFiles.item(1);

    // The first hour left out: 70.0 dB for the hour kept, none of the meter's
    // values of both hours beside it.
    openLog(w, logKey(*shift));
    // (A hand-held meter's log shows no Ltm.)
    const QStringList whole{"97.0", "(L10) 100.5", "(L90) 70.5", "", "", "95.0"};
    EXPECT_EQ(cumulative(w), whole);
    leaveOutWithWizard(main, 1, 60);
    const QStringList kept{"70.0", "(L10) ", "(L90) ", "", "", ""};
    ASSERT_EQ(cumulative(w), kept);

    for (std::size_t i = 0; i < std::size(paths); ++i) {
        const Path &p = paths[i];
        SCOPED_TRACE(p.what);
        const auto target = gColFiles.item(int(i) + 2);
        const QString node = p.node == 'L'   ? logKey(*shift)
                             : p.node == 'F' ? FileNodeKey(shift->FileId)
                                             : DataSetNodeKey(shift->InstrumentDatas.item(1)->InsDataId, shift->FileId);
        p.put(main, w, node, FileNodeKey(target->FileId));
        ASSERT_TRUE(waitLoaded(main));
        const int set = handHeldIn(*target);
        ASSERT_NE(set, 0) << "the log landed in the file";

        // The copy leaves out what its source leaves out, and shows what it shows.
        openLog(w, logKey(*target, 1, set));
        const std::shared_ptr<clsLog> copy = w.mObjLog();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->LogIntervals.CutIntervals, QStringList{QStringLiteral("1~60")});
        EXPECT_FALSE(copy->LogIntervals.IntervalsToBeIncluded);
        EXPECT_EQ(cumulative(w), kept);

        // Saved, the file keeps the ranges and the meter's values, and opens
        // with the log as it was.
        clickNode(w, FileNodeKey(target->FileId));
        main.mnuFile(6)->trigger();
        const QString text = QString::fromUtf8(readBytes(target->FileName));
        for (const char *element : {"<cutintvls incl=\"false\"><cutintvl>1~60</cutintvl></cutintvls>",
                                    "<lavg>95</lavg>", "<region>OSHA</region>", "<ltm5>104</ltm5>"})
            EXPECT_TRUE(text.contains(QLatin1String(element))) << element;
    }
    // The data set moved: the meter's file has none left.
    EXPECT_EQ(handHeldIn(*shift), 0);

    // A saved copy opens again with its range and values (File > Close, File >
    // Open).
    const QString path = gColFiles.item(2)->FileName;
    clickNode(w, FileNodeKey(gColFiles.item(2)->FileId));
    main.mnuFile(3)->trigger();
    ASSERT_EQ(gColFiles.count(), 3);
    script.fileNames = {path};
    main.mnuFile(1)->trigger();
    ASSERT_EQ(gColFiles.count(), 4);
    ASSERT_TRUE(waitLoaded(main));
    const auto reopened = gColFiles.item(4);
    EXPECT_EQ(reopened->FileName, path);
    openLog(w, logKey(*reopened, 1, handHeldIn(*reopened)));
    ASSERT_NE(w.mObjLog(), nullptr);
    EXPECT_EQ(w.mObjLog()->LogIntervals.CutIntervals, QStringList{QStringLiteral("1~60")});
    EXPECT_EQ(cumulative(w), kept);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// A hand-held meter's log in the generic layout (firmware 1.05 and below) that
// holds an LAvg and a region keeps both through Save As and a reopen. Such a
// file comes about when a log of a newer firmware is pasted into the same
// meter's data set of an older one and saved: the data set names the older
// firmware, and the log, opened again, is written in its layout from then on.
TEST_F(KeptValuesJourney, AHandHeldMetersLogOfAnOlderFirmwareKeepsItsAverageAndRegionThroughASave)
{
    const QString path = home.filePath(QStringLiteral("Documents/older.xml"));
    writeDataFile(path, {handHeld(twoHoursOfARegion(QStringLiteral("Shift")), 1.5f)});
    QByteArray bytes = readBytes(path);
    ASSERT_TRUE(bytes.contains("instrument-firmware=\"1.5\""));
    bytes.replace("instrument-firmware=\"1.5\"", "instrument-firmware=\"1.05\"");
    ASSERT_TRUE(bytes.contains("<lavg>95</lavg>"));
    ASSERT_TRUE(bytes.contains("<region>OSHA</region>"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    script.fileNames = {path};
    main.mnuFile(1)->trigger();
    ASSERT_EQ(gColFiles.count(), 1);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    ASSERT_NE(w.mObjLog(), nullptr);
    ASSERT_FALSE(w.mObjLog()->UsesCompactLayout()) << "firmware 1.05: the generic layout";
    // (The newer firmware's layout the log was written in carries no Ltm 3 or 5.)
    const QStringList whole{"97.0", "(L10) 100.5", "(L90) 70.5", "", "", "95.0"};
    EXPECT_EQ(cumulative(w), whole);

    // File > Save As under another name, then closed and opened again.
    const QString saved = home.filePath(QStringLiteral("Documents/saved again.xml"));
    script.fileNames = {saved};
    clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
    main.mnuFile(7)->trigger();
    const QString text = QString::fromUtf8(readBytes(saved));
    ASSERT_TRUE(text.contains(QLatin1String("<lmintm>"))) << "written in the generic layout";
    EXPECT_TRUE(text.contains(QLatin1String("<lavg>95</lavg>")));
    EXPECT_TRUE(text.contains(QLatin1String("<region>OSHA</region>")));

    const auto reopened = closeAndOpenAgain(main, w, gColFiles.item(1));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->FileName, saved);
    openLog(w, logKey(*reopened));
    ASSERT_NE(w.mObjLog(), nullptr);
    EXPECT_EQ(cumulative(w), whole);
    EXPECT_EQ(w.mObjLog()->Region, QStringLiteral("OSHA"));
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// A hand-held meter's log of a newer firmware is saved in the compact layout,
// which leaves out what a recalculation works out again from the intervals (the
// dose and LEP,d over the other time, Ltm, the times of the extremes). Opened
// again with "recalculate on open" off (Tools > Settings), the log shows what it
// showed when it was saved, not those values blank.
//
// By hand (exposure time 8 h; two hours measured, LAeq 96.99 dB): LEP,d over
// the exposure time 96.99 dB, over the measured time 96.99 + 10 lg(2/8) =
// 90.97 dB; the dose over the exposure time is 4 times that over the measured.
TEST_F(KeptValuesJourney, AHandHeldMetersCompactLogOpensWithItsValuesWithoutARecalculationOnOpen)
{
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/newer.xml")),
                                       {handHeld(twoHoursOfARegion(QStringLiteral("Shift")), 1.5f)});
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const auto panels = [&w] { return summary(w); };

    // Opened (and so recalculated), then saved under another name (File > Save
    // As): the values as worked out.
    script.fileNames = {path};
    main.mnuFile(1)->trigger();
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    ASSERT_NE(w.mObjLog(), nullptr);
    ASSERT_TRUE(w.mObjLog()->UsesCompactLayout());
    // Force Recalc from the log tab's popup once its intervals are in: the log
    // is worked out from them, and saved as such.
    main.EnableMenusAndButtons(MenuCode::TabPopup);
    main.mnuTabC(17)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!w.mObjLog()->IsRecalculating(), 20000);
    const QStringList worked = panels();
    EXPECT_EQ(worked.mid(0, 3), (QStringList{"97.0", "97.0", "91.0"}));
    const double doseET = worked.value(3).toDouble(), doseMT = worked.value(4).toDouble();
    EXPECT_GT(doseMT, 0.0);
    EXPECT_NEAR(doseET, 4.0 * doseMT, 1.0);
    EXPECT_EQ(worked.value(5), QStringLiteral("97.0"));
    const QString saved = home.filePath(QStringLiteral("Documents/newer saved.xml"));
    script.fileNames = {saved};
    clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
    main.mnuFile(7)->trigger();
    const QByteArray text = readBytes(saved);
    ASSERT_TRUE(text.contains("<calc>-1</calc>")) << "saved as fully calculated";
    ASSERT_FALSE(text.contains("<mlex>")) << "the compact layout leaves it out";

    // Closed, and opened again without a recalculation on open.
    Options().RecalcOnOpen = false;
    const auto reopened = closeAndOpenAgain(main, w, gColFiles.item(1));
    Options().RecalcOnOpen = true;
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->FileName, saved);
    openLog(w, logKey(*reopened));
    ASSERT_NE(w.mObjLog(), nullptr);
    EXPECT_EQ(panels(), worked);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// A log of a newer firmware pasted where its data set names another keeps its
// firmware: into the meter's data set of an older firmware (the meter updated
// between two surveys, same serial), or into a file without the meter's data
// set, whose new data set copies no firmware. Saved, it is written in its
// firmware's compact layout, and read in that layout too: opened again with
// "recalculate on open" off, it shows what it showed before the save (LEP,d over
// the measured time 90.97 dB, Dose %(ET) four times the measured time's, TWA),
// not those values blank.
TEST_F(KeptValuesJourney, ALogPastedWhereItsDataSetNamesAnotherFirmwareOpensWithItsValues)
{
    const QString newer = writeDataFile(home.filePath(QStringLiteral("Documents/newer.xml")),
                                        {handHeld(twoHoursOfARegion(QStringLiteral("Shift")), 1.5f)});
    const QString older = writeDataFile(home.filePath(QStringLiteral("Documents/older.xml")),
                                        {handHeld(twoHoursOfARegion(QStringLiteral("Before")), 1.05f)});
    const QString other =
        writeDataFile(home.filePath(QStringLiteral("Documents/other.xml")), {otherMeter(QStringLiteral("Other"))});
    mdiMain &main = start({newer, older, other});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    ASSERT_EQ(gColFiles.count(), 3);
    const auto source = gColFiles.item(1);
    const auto fileOf = [](const QString &path) {
        for (const auto &entry : gColFiles)
            if (entry.item->FileName == path)
                return entry.item;
        return std::shared_ptr<clsFile>();
    };

    const struct {
        const char *what;
        QString path;
        float dataSetFirmware;   // of the data set the log lands in
    } targets[] = {{"the meter's data set of an older firmware", older, 1.05f},
                   {"a file without the meter's data set", other, 0.0f}};
    for (const auto &t : targets) {
        SCOPED_TRACE(t.what);
        const auto target = fileOf(t.path);
        ASSERT_NE(target, nullptr);

        // Edit > Copy of the newer firmware's log, then Edit > Paste on the file:
        // the log lands first in the meter's data set there.
        // (Each command as the user finds it in its menu, opened after the click.)
        const auto command = [&main](int menu, int item) {
            main.EnableMenusAndButtons(menu);
            QAction *action = menu == MenuCode::Edit ? main.mnuEdit(item) : main.mnuFile(item);
            ASSERT_TRUE(action->isEnabled()) << menu << " " << item;
            action->trigger();
        };
        // The log opens at its click and its tabs take the focus; a second click
        // gives it back to the tree, so Copy takes the log, not the tab's values.
        openLog(w, logKey(*source));
        clickNode(w, logKey(*source));
        command(MenuCode::Edit, 1);
        clickNode(w, FileNodeKey(target->FileId));
        command(MenuCode::Edit, 3);
        ASSERT_TRUE(waitLoaded(main));
        const int set = handHeldIn(*target);
        ASSERT_NE(set, 0);
        EXPECT_EQ(target->InstrumentDatas.item(set)->FirmwareVersion, t.dataSetFirmware);

        // The pasted log worked out from its intervals (Force Recalc from the log
        // tab's popup), as it is then saved.
        openLog(w, logKey(*target, 1, set));
        ASSERT_NE(w.mObjLog(), nullptr);
        ASSERT_EQ(w.mObjLog()->Name, QStringLiteral("Shift"));
        ASSERT_TRUE(w.mObjLog()->UsesCompactLayout());
        main.EnableMenusAndButtons(MenuCode::TabPopup);
        main.mnuTabC(17)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w.mObjLog()->IsRecalculating(), 20000);
        const QStringList worked = summary(w);
        EXPECT_EQ(worked.mid(0, 3), (QStringList{"97.0", "97.0", "91.0"}));
        const double doseET = worked.value(3).toDouble(), doseMT = worked.value(4).toDouble();
        EXPECT_GT(doseMT, 0.0);
        EXPECT_NEAR(doseET, 4.0 * doseMT, 1.0);
        EXPECT_FALSE(worked.value(5).isEmpty());

        // File > Save: the log's element names its own firmware, saved as fully
        // calculated.
        clickNode(w, FileNodeKey(target->FileId));
        command(MenuCode::File, 6);
        const QString text = QString::fromUtf8(readBytes(t.path));
        const qsizetype pasted = text.indexOf(QLatin1String("<log name=\"Shift\""));
        ASSERT_GE(pasted, 0);
        EXPECT_EQ(text.indexOf(QLatin1String(" instrument-firmware=\"1.5\">"), pasted),
                  pasted + qsizetype(std::strlen("<log name=\"Shift\"")));
        ASSERT_EQ(text.indexOf(QLatin1String("<calc>-1</calc>"), pasted), text.indexOf(QLatin1Char('>'), pasted) + 1)
            << "saved as fully calculated";

        // File > Close, and File > Open without a recalculation on open.
        clickNode(w, FileNodeKey(target->FileId));
        command(MenuCode::File, 3);
        ASSERT_EQ(fileOf(t.path), nullptr);
        Options().RecalcOnOpen = false;
        script.fileNames = {t.path};
        command(MenuCode::File, 1);
        ASSERT_TRUE(waitLoaded(main));
        Options().RecalcOnOpen = true;
        const auto reopened = fileOf(t.path);
        ASSERT_NE(reopened, nullptr);
        openLog(w, logKey(*reopened, 1, handHeldIn(*reopened)));
        ASSERT_NE(w.mObjLog(), nullptr);
        ASSERT_EQ(w.mObjLog()->Name, QStringLiteral("Shift"));
        EXPECT_EQ(w.mObjLog()->FirmwareVersion, 1.5f);
        EXPECT_TRUE(w.mObjLog()->UsesCompactLayout());
        EXPECT_EQ(summary(w), worked);
    }
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}
