// Files of the older formats in the user's hands, opened with File > Open and
// saved with File > Save: a log they hold opens with its meter's figures, a file
// that holds what its format rules out is refused naming where, and a save
// writes a data file beside the instrument's own file, never over it.

#include "JourneyTesting.h"
#include "OldCommaFiles.h"

#include "TextInstruments.h"
#include "basStrings.h"

#include <functional>

using namespace journey;

namespace {

class OlderFilesJourney : public JourneyTest {
protected:
    QString documents() const { return home.filePath(QStringLiteral("Documents")); }

    // The bytes of a data file this program saves: one log, "Press shop", of
    // three intervals; the file itself is not left behind.
    QByteArray pressShopDataFile()
    {
        const QString path = writeDataFile(
            QDir(documents()).filePath(QStringLiteral("survey.xml")),
            {surveyDataSet(QStringLiteral("North yard"), QStringLiteral("TK216L"),
                           {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 3)})});
        const QByteArray bytes = readBytes(path);
        QFile::remove(path);
        return bytes;
    }

    QString writeDocument(const QString &name, const QByteArray &bytes) const
    {
        const QString path = QDir(documents()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    // File > Open of a path, every box answered from the script.
    void openWithTheMenu(mdiMain &main, const QString &path)
    {
        script.messages.clear();
        script.fileNames = {path};
        main.mnuFile(1)->trigger();
    }

    // Saves the open file as a data file at a path with a File command (Save,
    // which asks an older file's new name, or Save As), then closes it.
    void saveAndClose(mdiMain &main, frmExplorer &w, const clsFile &file, const QString &saved, QAction *command)
    {
        QFile::remove(saved);
        script.fileNames = {saved};
        clickNode(w, FileNodeKey(file.FileId));
        command->trigger();
        ASSERT_TRUE(QFileInfo::exists(saved)) << prompts().join(" | ").toStdString();
        closeWithTheMenu(main, w, file);
    }

    // File > Close of the open file, which leaves no file open.
    void closeWithTheMenu(mdiMain &main, frmExplorer &w, const clsFile &file)
    {
        clickNode(w, FileNodeKey(file.FileId));
        main.mnuFile(3)->trigger();
        ASSERT_TRUE(gColFiles.isEmpty()) << prompts().join(" | ").toStdString();
    }

    // Opens a path with File > Open, every box answered from the script, and
    // shows its first log's cumulative data tab; null, the failure said with
    // the boxes shown, when it did not open as the only file without a box.
    std::shared_ptr<clsFile> openOnCumulativeTab(mdiMain &main, frmExplorer &w, const QString &path)
    {
        openWithTheMenu(main, path);
        if (gColFiles.count() != 1) {
            ADD_FAILURE() << path.toStdString() << ": " << prompts().join(" | ").toStdString();
            return nullptr;
        }
        EXPECT_TRUE(waitLoaded(main)) << path.toStdString();
        EXPECT_TRUE(script.messages.isEmpty()) << path.toStdString() << ": " << prompts().join(" | ").toStdString();
        const std::shared_ptr<clsFile> file = gColFiles.item(1);
        openLog(w, logKey(*file));
        clickTab(w, eTabCumulativeData);
        return file;
    }
};

QByteArray crlfLines(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// An old dose meter's sound file: one data set of one log of two ten-minute
// intervals, with the criterion given.
QByteArray doseMeterSoundFile(const QString &criterion = QStringLiteral("85"))
{
    return crlfLines({QStringLiteral("1"), QStringLiteral("Dosimeter,TK154,54321,4,a,b,c,d,e,1"),
                      QStringLiteral("Left ear"), QStringLiteral("1"),
                      QStringLiteral("x,08,00,00,04,03,2024,a,b,c,") + criterion
                          + QStringLiteral(",2451.0,45.0,98.9,93.8,135.0,109.2,93.8,14.4,0,10"),
                      QStringLiteral("3,Left ear,2,1,Y,N"), QStringLiteral("20.0,94.8"), QStringLiteral("25.0,95.8"),
                      QStringLiteral("08,12,30,0.5")});
}

// An old project file of one data set of one broadband log.
QByteArray projectFile(const QString &criterion = QStringLiteral("85"))
{
    return (QStringLiteral("<INSDATA><NAME>Press shop</><INSNAME>TK123</><INSSERIAL>S9</><INSTYPE>3</><LOG>"
                           "<NAME>Press</><MODE>0</><CRITERION>")
            + criterion + QStringLiteral("</><EXCHANGE>3</><INTERVAL>60</><LEQCUMA>85.1</></LOG></INSDATA>\r\n"))
        .toLatin1();
}

// An old project file of one data set of one broadband log of three one-minute
// intervals, each number written by `number` (its text as a number field holds
// it; the exposure time as given).
QByteArray projectFileWithIntervals(const std::function<QByteArray(const char *)> &number,
                                    const char *exposureTime = "8")
{
    QByteArray samples;
    const char *leqs[] = {"84.5", "86.5", "85.5"};
    for (int i = 0; i < 3; ++i)
        samples += "<LOGSAMPLE><SAMPLEDATE>01/03/2024</><SAMPLETIME>08:0" + QByteArray::number(i)
            + ":00</><LEQA>" + number(leqs[i]) + "</><LMAXA>" + number("97.5") + "</><PEAKA>" + number("120")
            + "</></LOGSAMPLE>";
    return "<INSDATA><NAME>Press shop</><INSNAME>TK123</><INSSERIAL>S9</><INSTYPE>" + number("3")
        + "</><LOG><NAME>Press</><MODE>0</><SHIFTLENGTH>" + number(exposureTime) + "</><CRITERION>" + number("85")
        + "</><EXCHANGE>" + number("3") + "</><STARTDATE>01/03/2024</><STARTTIME>08:00:00</><ENDDATE>01/03/2024"
        + "</><ENDTIME>08:03:00</><INTERVAL>" + number("60") + "</><LEQCUMA>" + number("85.6") + "</><LMAXCUMA>"
        + number("97.5") + "</>" + samples + "</LOG></INSDATA>\r\n";
}

// A logger's machine log of three one-minute intervals (lines 18 to 53), with
// its stoplog block or without.
QList<QByteArray> machineLogLines(bool stoplog = true)
{
    textsim::MachineLogText text;
    text.stoplog = stoplog;
    QList<QByteArray> lines = text.text().split('\n');
    lines.removeLast();   // after the last line end
    return lines;
}

QByteArray joined(const QList<QByteArray> &lines)
{
    return lines.join('\n') + '\n';
}

QByteArray withLine(QList<QByteArray> lines, int number, const QByteArray &line)
{
    lines[number - 1] = line;
    return joined(lines);
}

} // namespace

// Files as another system or an earlier writer left them were refused whole: a
// data file that ends with the end-of-file byte, after LF or CR LF or right
// after its root ("Text after the root element at line 2, column 1"; under a
// project file's name only "File not compatible"), and a project file with its
// numbers on lines of their own ("13: Type mismatch", and in an interval block
// a log that opened with none of its intervals and could not be saved). Each
// opens with the figures of the file it varies; a project file's decimal comma
// is the decimal it is (its exposure time of 7,5 hours was 7).
TEST_F(OlderFilesJourney, AFileAsAnotherSystemOrAnEarlierWriterLeftItShowsItsFigures)
{
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    // What the program shows of a file's first log, opened with File > Open:
    // its cumulative figures and its intervals, then the file is closed.
    const auto shown = [this, &main, &w](const QString &name, const QByteArray &bytes) {
        QStringList figures;
        const std::shared_ptr<clsFile> file = openOnCumulativeTab(main, w, writeDocument(name, bytes));
        if (!file)
            return figures;
        EXPECT_TRUE(file->UnsavableText().isEmpty()) << name.toStdString();
        for (const QLabel *label : {w.lblLeq(0), w.lblLmax(0), w.lblPeak(0), w.lblLepdETA(0), w.lblDoseETA(0),
                                    w.lblExpTime(0), w.lblStart(0), w.lblEnd(0), w.lblLength(0)})
            figures << label->text();
        clickTab(w, eTabIntervalsTable);
        figures += tableRows(w.grdTable->model());
        closeWithTheMenu(main, w, *file);
        return figures;
    };

    const QString dataFilePath = writeDataFile(
        QDir(documents()).filePath(QStringLiteral("survey.xml")),
        {surveyDataSet(QStringLiteral("North yard"), QStringLiteral("TK216L"),
                       {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 3)})});
    const QByteArray dataFile = readBytes(dataFilePath);
    ASSERT_TRUE(dataFile.endsWith("</instruments>\r\n"));
    const QByteArray root = dataFile.chopped(2);
    const QStringList dataFileShows = shown(QStringLiteral("survey.xml"), dataFile);
    ASSERT_GE(dataFileShows.size(), 12);
    const QByteArray project = projectFileWithIntervals([](const char *n) { return QByteArray(n); });
    const QStringList projectShows = shown(QStringLiteral("press.hwp"), project);
    ASSERT_GE(projectShows.size(), 12);

    const struct {
        const char *what;
        const char *name;
        QByteArray bytes;
        const QStringList &figures;   // those of the file it varies
    } cases[] = {
        {"a data file ending with the end-of-file byte after CR LF", "survey eof.xml", dataFile + "\x1a", dataFileShows},
        {"a data file ending with the end-of-file byte after LF", "survey lf.xml", root + "\n\x1a", dataFileShows},
        {"a data file ending with the end-of-file byte after its root", "survey root.xml", root + "\x1a", dataFileShows},
        {"the same under a project file's name", "survey.hwp", dataFile + "\x1a", dataFileShows},
        {"a project file's numbers on lines of their own", "press lines.hwp",
         projectFileWithIntervals([](const char *n) { return "\r\n" + QByteArray(n) + "\r\n"; }), projectShows},
        {"a project file's numbers on LF lines with blanks", "press blanks.hwp",
         projectFileWithIntervals([](const char *n) { return "\n " + QByteArray(n) + "\t\n"; }), projectShows},
        {"a project file's numbers with decimal commas", "press commas.hwp",
         projectFileWithIntervals([](const char *n) { return QByteArray(n).replace('.', ','); }), projectShows},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(QLatin1String(c.name), c.bytes), c.figures);
    }

    // A project file's instrument type is the number its text begins with: one
    // damaged after its digits opens as the file it varies.
    EXPECT_EQ(shown(QStringLiteral("type.hwp"), QByteArray(project).replace("<INSTYPE>3<", "<INSTYPE>3#<")),
              projectShows);

    // The exposure time of 7,5 hours is 7.5 hours.
    const QStringList halfPast = shown(QStringLiteral("press 7.5.hwp"),
                                       projectFileWithIntervals([](const char *n) { return QByteArray(n); }, "7.5"));
    EXPECT_NE(halfPast, projectShows);
    EXPECT_EQ(shown(QStringLiteral("press 7,5.hwp"),
                    projectFileWithIntervals([](const char *n) { return QByteArray(n); }, "7,5")),
              halfPast);
}

// An old hand-held meter's comma file with one interval row opened with Leq,
// LEP,d(MT) and dose per hour blank and a dose over the exposure time of
// 0.00058 %: one row gives no logging interval, and its measured time was
// taken for a known 0. It is unknown: the log shows the meter's figures, and
// the dose over the exposure time is its level's, as a log without intervals
// shows it; opened again after a save, it shows the same.
TEST_F(OlderFilesJourney, ACommaFileOfOneIntervalRowShowsItsMetersFigures)
{
    const QString path = writeDocument(QStringLiteral("fitter.csv"),
                                       crlfLines(DoseMeterCommaLines({QStringLiteral("08:30,08:31,12.5,85.3,120")})));
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    for (const bool recalculate : {false, true}) {
        SCOPED_TRACE(recalculate ? "recalculated on open" : "not recalculated on open");
        Options().RecalcOnOpen = recalculate;
        const std::shared_ptr<clsFile> file = openOnCumulativeTab(main, w, path);
        ASSERT_TRUE(file);
        const QStringList shown = {w.lblLeq(0)->text(),      w.lblLepdMTA(0)->text(), w.lblDoseMTA(0)->text(),
                                   w.lblDoseHour(0)->text(), w.lblPA2hr(0)->text(),   w.lblLepdETA(0)->text(),
                                   w.lblDoseETA(0)->text()};
        // Leq, LEP,d(MT), Dose %(MT), dose per hour and Pa²h as the meter gave
        // them; LEP,d(ET) and Dose %(ET) of 85.3 dB over 8 hours at 85 dB.
        EXPECT_EQ(shown, (QStringList{"85.3", "82.0", "12.5", "5.5", "2.5", "85.3", "107.2"}));

        // Saved beside it as a data file and opened again: the same figures.
        const QString saved = QDir(documents()).filePath(QStringLiteral("fitter.xml"));
        ASSERT_NO_FATAL_FAILURE(saveAndClose(main, w, *file, saved, main.mnuFile(6)));
        openWithTheMenu(main, saved);
        ASSERT_EQ(gColFiles.count(), 1) << prompts().join(" | ").toStdString();
        ASSERT_TRUE(waitLoaded(main));
        openLog(w, logKey(*gColFiles.item(1)));
        clickTab(w, eTabCumulativeData);
        EXPECT_EQ((QStringList{w.lblLeq(0)->text(), w.lblLepdMTA(0)->text(), w.lblDoseMTA(0)->text(),
                               w.lblDoseHour(0)->text(), w.lblPA2hr(0)->text(), w.lblLepdETA(0)->text(),
                               w.lblDoseETA(0)->text()}),
                  shown);
        ASSERT_NO_FATAL_FAILURE(closeWithTheMenu(main, w, *gColFiles.item(1)));
    }
}

// A logger never calibrated keeps zeros for its calibration dates: its machine
// log, and an old project file of such a log, were refused whole ("13: Type
// mismatch (line 3)"). They open with File > Open, the log's dates that are
// none shown blank and the others as written; a machine log whose interval has
// a blank time is refused naming its line.
TEST_F(OlderFilesJourney, AMeterNeverCalibratedOpensWithItsCalibrationBlank)
{
    const QList<QByteArray> logLines = machineLogLines();
    QList<QByteArray> neverCalibrated = logLines;
    neverCalibrated[2] = "00/00/0000,\r";
    neverCalibrated[3] = "31/02/2024,\r";
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"never calibrated.log", joined(neverCalibrated)},
        {"never calibrated.hwp",
         projectFileWithIntervals([](const char *n) { return QByteArray(n); })
             .replace("<STARTDATE>", "<FACTORYDATE>00/00/0000</><CALIBDATE>00/00/0000</><STARTDATE>")},
    };
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const std::shared_ptr<clsFile> file = openOnCumulativeTab(main, w, writeDocument(QLatin1String(f.name), f.bytes));
        ASSERT_TRUE(file);
        EXPECT_EQ(w.lblFactoryCal(0)->text(), QString());
        EXPECT_EQ(w.txtUserCal->text(), QString());
        EXPECT_EQ(w.lblStart(0)->text(), QStringLiteral("01/03/2024"));
        EXPECT_FALSE(w.lblLeq(0)->text().isEmpty());
        keepShot(main);
        ASSERT_NO_FATAL_FAILURE(closeWithTheMenu(main, w, *file));
    }

    const QString blank = writeDocument(QStringLiteral("blank time.log"), withLine(logLines, 30, ",\r"));
    openWithTheMenu(main, blank);
    EXPECT_EQ(prompts(), QStringList{QDir::toNativeSeparators(blank) + QStringLiteral("\r\n\r\n")
                                     + QStringLiteral("13: Type mismatch (log \"blank time\", field \"line 30\")")});
    EXPECT_EQ(gColFiles.count(), 0);
}

// A date that forms none (31/02/2024, a meter's zeros) in a data file, an old
// comma file or a sound file refused the whole file ("13: Type mismatch (log
// "Press shop", field "sdt")"). Each opens with File > Open, that date shown
// blank and every other figure as written; saved as a data file and opened
// again, it shows the same. (Intervals dated from a start that is no date have
// no date either; a save leaves their date out, as it leaves out every date
// that is none, and an interval's date left out is none again, shown blank,
// not "01/01/00".)
TEST_F(OlderFilesJourney, AFileWhoseDateFormsNoneOpensWithThatDateBlank)
{
    const QByteArray dataFile = pressShopDataFile();
    ASSERT_TRUE(dataFile.contains("<sdt>04&#47;03&#47;2024</sdt>"));
    const QStringList comma = DoseMeterCommaLines({QStringLiteral("08:30,08:31,12.5,85.3,120")});
    QStringList commaNoStart = comma;
    commaNoStart[15] = QStringLiteral("Start: 08:30    31/02/2024");
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"survey.xml", QByteArray(dataFile)
                           .replace("<sdt>04&#47;03&#47;2024</sdt>",
                                    "<fdt>00&#47;00&#47;0000</fdt><cdt>31&#47;02&#47;2024</cdt><sdt>30/02/2024</sdt>")},
        {"fitter.csv", crlfLines(commaNoStart)},
        {"left ear.hw2", QByteArray(doseMeterSoundFile()).replace("x,08,00,00,04,03,2024,", "x,08,00,00,31,02,2024,")},
    };
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    // What the cumulative data tab and the intervals table show of the file's
    // first log, then the file is closed.
    const auto shown = [this, &main, &w](const QString &path) {
        QStringList figures;
        const std::shared_ptr<clsFile> file = openOnCumulativeTab(main, w, path);
        if (!file)
            return figures;
        for (const QLabel *label : {w.lblStart(0), w.lblStartT(1), w.lblEnd(0), w.lblEndT(1), w.lblLength(0),
                                    w.lblFactoryCal(0), w.lblUserCal(1), w.lblLeq(0), w.lblLmax(0), w.lblPeak(0),
                                    w.lblLepdETA(0), w.lblDoseETA(0), w.lblExpTime(0)})
            figures << label->text();
        figures << w.txtUserCal->text();
        clickTab(w, eTabIntervalsTable);
        figures += tableRows(w.grdTable->model());
        closeWithTheMenu(main, w, *file);
        return figures;
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = writeDocument(QLatin1String(f.name), f.bytes);
        const QStringList opened = shown(path);
        ASSERT_GE(opened.size(), 14);
        EXPECT_EQ(opened[0], QString()) << "the start date";
        EXPECT_FALSE(opened[1].isEmpty()) << "the start time";
        EXPECT_FALSE(opened[7].isEmpty()) << "the Leq";
        if (QLatin1String(f.name) == QLatin1String("survey.xml")) {
            EXPECT_EQ(opened[5], QString()) << "the factory calibration";
            EXPECT_EQ(opened[13], QString()) << "the calibration";
            EXPECT_EQ(opened[2], QStringLiteral("04/03/2024")) << "the end date";
        } else {
            EXPECT_TRUE(opened.last().startsWith(QStringLiteral(" 08:"))) << "an interval without a date";
        }
        keepShot(main);

        // Saved as a data file (File > Save As) and opened again: the same.
        openWithTheMenu(main, path);
        ASSERT_EQ(gColFiles.count(), 1) << prompts().join(" | ").toStdString();
        ASSERT_TRUE(waitLoaded(main));
        const std::shared_ptr<clsFile> file = gColFiles.item(1);
        const QString saved = QDir(documents()).filePath(QStringLiteral("saved.xml"));
        ASSERT_NO_FATAL_FAILURE(saveAndClose(main, w, *file, saved, main.mnuFile(7)));
        const QStringList reopened = shown(saved);
        EXPECT_EQ(reopened, opened);
    }
}

// A comma file whose labels an editor stripped of the blank at the end of the
// line ("Criterion:" for "Criterion: ") was refused ("13: Type mismatch (line
// 6)"). It opens with File > Open and shows what the file with the blank shows:
// the value left blank reads 0.
TEST_F(OlderFilesJourney, ACommaFileWhoseLabelsLostTheirBlankShowsTheSame)
{
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const auto shown = [this, &main, &w](const QString &name, const QStringList &lines) {
        QStringList figures;
        const std::shared_ptr<clsFile> file = openOnCumulativeTab(main, w, writeDocument(name, crlfLines(lines)));
        if (!file)
            return figures;
        for (const QLabel *label : {w.lblCriterion(1), w.lblExchRate(1), w.lblPA2hr(0), w.lblLeq(0), w.lblLepdETA(0),
                                    w.lblDoseETA(0)})
            figures << label->text();
        closeWithTheMenu(main, w, *file);
        return figures;
    };
    const QStringList comma = DoseMeterCommaLines({QStringLiteral("08:30,08:31,12.5,85.3,120")});
    const struct {
        int line;
        const char *label;
    } labels[] = {{6, "Criterion:"}, {8, "Exchange:"}, {14, "Pa2h:"}};
    for (const auto &l : labels) {
        SCOPED_TRACE(l.label);
        QStringList blank = comma;
        blank[l.line - 1] = QLatin1String(l.label) + QLatin1Char(' ');
        QStringList stripped = comma;
        stripped[l.line - 1] = QLatin1String(l.label);
        const QStringList withBlank = shown(QStringLiteral("blank.csv"), blank);
        ASSERT_FALSE(withBlank.isEmpty());
        EXPECT_NE(withBlank, shown(QStringLiteral("whole.csv"), comma)) << "the value reads 0";
        EXPECT_EQ(shown(QStringLiteral("stripped.csv"), stripped), withBlank);
    }
}

// Older files that hold what their format rules out opened without a word, or
// named a line that was not the one at fault: a project file's criterion "abc"
// (criterion 0, a dose of 12,287,980 %), and a data file's; a sound file whose
// criterion no meter sets (a comma lost in its header); two data files joined,
// whose second half was dropped; text put on a value line of a machine log,
// said to be on line 25, or one line too many, said to be a log cut short; an
// empty header line of a comma file, blamed on a later line. Each is refused,
// naming the file and where, and nothing opens.
TEST_F(OlderFilesJourney, AFileThatHoldsWhatItsFormatRulesOutIsRefusedNamingWhere)
{
    const QByteArray dataFile = pressShopDataFile();
    const qsizetype dataFileLines = dataFile.count('\n');
    const QByteArray secondRoot = dataFile.mid(dataFile.indexOf("<instruments"));
    const QList<QByteArray> logLines = machineLogLines();
    const QStringList commaLines = DoseMeterCommaLines({QStringLiteral("08:30,08:31,12.5,85.3,120")});
    const auto commaWith = [&commaLines](int number, const QString &line) {
        QStringList lines = commaLines;
        lines[number - 1] = line;
        return crlfLines(lines);
    };
    const QString mismatch = QStringLiteral("13: Type mismatch");
    const struct {
        const char *what;
        const char *name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"a project file's criterion that is no number", "press.hwp", projectFile(QStringLiteral("abc")),
         mismatch + QStringLiteral(" (log \"Press\", field \"CRITERION\")")},
        {"a project file's criterion no meter sets", "loud.hwp", projectFile(QStringLiteral("1000")),
         QStringLiteral("6: Overflow (log \"Press\", field \"CRITERION\")")},
        {"a sound file's criterion no meter sets", "left ear.hw2", doseMeterSoundFile(QStringLiteral("2451")),
         QStringLiteral("6: Overflow (log \"Left ear\", field \"line 5\")")},
        {"a comma file's criterion no meter sets", "loud.csv", commaWith(6, QStringLiteral("Criterion: 380")),
         QStringLiteral("6: Overflow (line 6)")},
        {"a machine log's criterion no meter sets", "loud.log", withLine(logLines, 6, "1000,\r"),
         QStringLiteral("6: Overflow (log \"loud\", field \"line 6\")")},
        {"two data files joined", "joined.xml", dataFile + secondRoot,
         QStringLiteral("More than one root element at line %1, column 1").arg(dataFileLines + 1)},
        {"a data file's criterion that is no number", "criterion.xml",
         [&dataFile] {
             QByteArray bytes = dataFile;
             const qsizetype at = bytes.indexOf("<cri>") + 5;
             return bytes.replace(at, bytes.indexOf("</cri>") - at, "abc");
         }(),
         mismatch + QStringLiteral(" (log \"Press shop\", field \"cri\")")},
        {"text after the data file", "trailing.xml", dataFile + "  the end\r\n",
         QStringLiteral("Text after the root element at line %1, column 3").arg(dataFileLines + 1)},
        {"text on a machine log's SEL line", "line 27.log", withLine(logLines, 27, "abc,\r"),
         mismatch + QStringLiteral(" (log \"line 27\", field \"line 27\")")},
        {"text on a machine log's Ltm5 line", "line 29.log", withLine(logLines, 29, "abc,\r"),
         mismatch + QStringLiteral(" (log \"line 29\", field \"line 29\")")},
        {"text on a machine log's interval time", "line 30.log", withLine(logLines, 30, "abc,\r"),
         mismatch + QStringLiteral(" (log \"line 30\", field \"line 30\")")},
        {"text on a machine log's Ltm3 line", "line 40.log", withLine(logLines, 40, "abc,\r"),
         mismatch + QStringLiteral(" (log \"line 40\", field \"line 40\")")},
        {"a machine log of one line too many", "one more.log", joined(machineLogLines(false)) + "89.0,\r\n",
         mismatch + QStringLiteral(" (log \"one more\", field \"line 54\")")},
        {"an empty line for a comma file's criterion", "no criterion.csv", commaWith(6, QString()),
         mismatch + QStringLiteral(" (line 6)")},
        {"an empty line among a comma file's header items", "one lost.csv", commaWith(7, QString()),
         mismatch + QStringLiteral(" (line 7)")},
        // Under another format's name a data file refused said only "File not
        // compatible"; one written with CR line ends was placed on line 1.
        {"text after a data file under a project file's name", "trailing.hwp", dataFile + "  the end\r\n",
         QStringLiteral("Text after the root element at line %1, column 3").arg(dataFileLines + 1)},
        {"text after a data file under a machine log's name", "trailing.log", dataFile + "  the end\r\n",
         QStringLiteral("Text after the root element at line %1, column 3").arg(dataFileLines + 1)},
        {"text after a data file of CR line ends", "trailing cr.xml",
         QByteArray(dataFile).replace("\r\n", "\r") + "  the end\r",
         QStringLiteral("Text after the root element at line %1, column 3").arg(dataFileLines + 1)},
        // A number that only begins like one was read as its first digits: a
        // level of "8O.6" (a letter O) as 8 dB, an exposure time of "1.#INF" as
        // one hour, a machine log's interval Leq of "6O.0" as 6 dB.
        {"a project file's level with a letter O", "letter o.hwp",
         QByteArray(projectFileWithIntervals([](const char *n) { return QByteArray(n); }))
             .replace("<LEQCUMA>85.6<", "<LEQCUMA>8O.6<"),
         mismatch + QStringLiteral(" (log \"Press\", field \"LEQCUMA\")")},
        {"a project file's exposure time of infinity", "infinite.hwp",
         projectFileWithIntervals([](const char *n) { return QByteArray(n); }, "1.#INF"),
         QStringLiteral("6: Infinite number (log \"Press\", field \"SHIFTLENGTH\")")},
        {"a machine log's interval Leq with a letter O", "letter o.log", withLine(logLines, 19, "6O.0,\r"),
         mismatch + QStringLiteral(" (log \"letter o\", field \"line 19\")")},
        // An empty line that moved nothing named instead of the line of the value.
        {"a comma file's empty line, then a Leq that is no number", "harmless.csv",
         [&commaLines] {
             QStringList lines = commaLines;
             lines[17] = QStringLiteral("Leq=abc");
             lines.insert(2, QString());
             return crlfLines(lines);
         }(),
         mismatch + QStringLiteral(" (line 19)")},
        {"an empty line for a sound file's values", "no values.hw2",
         [] {
             QList<QByteArray> lines = doseMeterSoundFile().split('\n');
             lines[4] = "\r";
             return lines.join('\n');
         }(),
         mismatch + QStringLiteral(" (log \"Left ear\", field \"line 5\")")},
    };

    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeDocument(QLatin1String(c.name), c.bytes);
        openWithTheMenu(main, path);
        EXPECT_EQ(prompts(), QStringList{QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n") + c.reason});
        EXPECT_EQ(gColFiles.count(), 0);
        EXPECT_TRUE(main.mnuFile(1)->isEnabled()) << "Open is offered again";
        if (!gColFiles.isEmpty()) {
            ASSERT_TRUE(waitLoaded(main));
            clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
            script.answers = {AnswerNo};
            main.mnuFile(3)->trigger();
            ASSERT_TRUE(gColFiles.isEmpty()) << prompts().join(" | ").toStdString();
        }
    }
}

// Save of a file opened from an older format proposed the older file's own name
// under the data-file filter, and after Yes wrote a data file over the
// instrument's original. It proposes the same name with ".xml", beside it: the
// data file is written there, and the older file stays as it was.
TEST_F(OlderFilesJourney, SavingAFileOfAnOlderFormatWritesADataFileBesideIt)
{
    const struct {
        const char *name;
        QByteArray bytes;
        const char *proposed;
    } cases[] = {
        {"fitter.csv", crlfLines(DoseMeterCommaLines({QStringLiteral("08:30,08:31,12.5,85.3,120")})), "fitter.xml"},
        {"left ear.hw2", doseMeterSoundFile(), "left ear.xml"},
        {"press.hwp", projectFile(), "press.xml"},
        {"press run.log", joined(machineLogLines()), "press run.xml"},
        {"survey.2024.csv", crlfLines(DoseMeterCommaLines({QStringLiteral("08:30,08:31,12.5,85.3,120")})),
         "survey.2024.xml"},
    };
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeDocument(QLatin1String(c.name), c.bytes);
        openWithTheMenu(main, path);
        ASSERT_EQ(gColFiles.count(), 1) << prompts().join(" | ").toStdString();
        ASSERT_TRUE(waitLoaded(main));
        const std::shared_ptr<clsFile> file = gColFiles.item(1);
        clickNode(w, FileNodeKey(file->FileId));

        // Save asks for a name, and proposes the data file beside the older one.
        script.messages.clear();
        script.fileDialogs.clear();
        script.fileNames.clear();
        main.mnuFile(6)->trigger();
        ASSERT_EQ(script.fileDialogs.size(), 1);
        const QString proposed = script.fileDialogs[0].fileName;
        EXPECT_EQ(proposed, QDir(documents()).filePath(QLatin1String(c.proposed)));
        EXPECT_EQ(script.fileDialogs[0].filter, LoadResStringEx(6540));

        // Taken as proposed.
        script.fileNames = {proposed};
        main.mnuFile(6)->trigger();
        EXPECT_EQ(readBytes(path), c.bytes) << "the older file was written over";
        EXPECT_TRUE(readBytes(proposed).startsWith("<?xml")) << prompts().join(" | ").toStdString();
        EXPECT_EQ(file->FileName, proposed);

        ASSERT_NO_FATAL_FAILURE(closeWithTheMenu(main, w, *file));
    }
}
