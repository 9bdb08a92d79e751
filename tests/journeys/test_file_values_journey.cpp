// Values inside a data file that it cannot hold, opened with File > Open as a
// user opens them: an interval level that is no number, a block of intervals
// given twice, a time that is none.

#include "JourneyTesting.h"

#include "ChartControl.h"

#include <QRegularExpression>

#include <map>
#include <optional>

using namespace journey;

namespace {

class FileValuesJourney : public JourneyTest {
protected:
    QString documents() const { return home.filePath(QStringLiteral("Documents")); }

    // A data file of one broadband log, "Pump room", of `intervals` one-minute
    // intervals from 08:00; answers its path.
    QString pumpRoomFile(const QString &name, int intervals)
    {
        return writeDataFile(QDir(documents()).filePath(name),
                             {surveyDataSet(QStringLiteral("Plant room survey"), QStringLiteral("TK216L"),
                                            {surveyLog(clsLog::modeBroadband(), QStringLiteral("Pump room"), intervals)})});
    }

    static void rewrite(const QString &path, const std::function<void(QByteArray &)> &change)
    {
        QByteArray bytes = readBytes(path);
        change(bytes);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // File > Open of a path, every box answered from the script.
    void openWithTheMenu(mdiMain &main, const QString &path)
    {
        script.messages.clear();
        script.fileNames = {path};
        main.mnuFile(1)->trigger();
    }
};

// The position in `bytes` of the n-th (from 1) "<intvl>".
qsizetype nthInterval(const QByteArray &bytes, int n)
{
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = bytes.indexOf("<intvl>", at + 1);
        if (at < 0)
            return -1;
    }
    return at;
}

} // namespace

// An interval level of NaN, infinity or 1e400 opened without a word: the status
// bar said "6: GetData: Overflow" (no file, log or field) and the whole range of
// that interval read as 100 intervals of 0 dB at 00:00:00. The user is told at
// once, once, naming the file, the log, the interval and the field and what is
// missing; that interval alone shows as missing (an empty row, no points, an
// empty line), the others of its range with their values and times; the rest
// of the log shows as it is, and a save says why it cannot be made.
TEST_F(FileValuesJourney, AnIntervalLevelThatIsNoNumberIsToldAndShownMissingAlone)
{
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    int n = 0;
    const struct {
        const char *value;
        const char *what;
    } cases[] = {{"nan", "Not a number"}, {"inf", "Infinite number"}, {"1e400", "Number too large"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const QString path = pumpRoomFile(QStringLiteral("pump-%1.xml").arg(++n), 250);
        // The Leq of interval 150, in the range 101 to 200.
        rewrite(path, [&c](QByteArray &bytes) {
            const qsizetype at = bytes.indexOf("<leq><f>", nthInterval(bytes, 150)) + 8;
            bytes.replace(at, bytes.indexOf("</f>", at) - at, c.value);
        });
        openWithTheMenu(main, path);
        ASSERT_EQ(gColFiles.count(), 1) << prompts().join(" | ").toStdString();
        ASSERT_TRUE(waitLoaded(main));
        ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
        EXPECT_EQ(script.messages[0].prompt,
                  QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n6: ") + QLatin1String(c.what)
                      + QStringLiteral(" (log \"Pump room\", interval 150, field \"ca/leq/f\")\r\n\r\n"
                                       "These intervals of the log could not be loaded and show as missing: 150. "
                                       "The file cannot be saved while they are missing."));
        EXPECT_EQ(script.messages[0].style & 0xF0, MsgCritical & 0xF0);

        const std::shared_ptr<clsFile> file = gColFiles.item(1);
        openLog(w, logKey(*file));
        EXPECT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
        clickTab(w, eTabIntervalsTable);
        const QStringList rows = tableRows(w.grdTable->model());
        ASSERT_GE(rows.size(), 251);
        // Row r + 1 is interval r; a missing interval has no time and no value.
        EXPECT_TRUE(rows[100].startsWith(QStringLiteral("04/03/24 09:39:00|"))) << rows[100].toStdString();
        EXPECT_TRUE(rows[101].startsWith(QStringLiteral("04/03/24 09:40:00|"))) << rows[101].toStdString();
        EXPECT_TRUE(rows[149].startsWith(QStringLiteral("04/03/24 10:28:00|"))) << rows[149].toStdString();
        EXPECT_TRUE(rows[151].startsWith(QStringLiteral("04/03/24 10:30:00|"))) << rows[151].toStdString();
        EXPECT_TRUE(rows[200].startsWith(QStringLiteral("04/03/24 11:19:00|"))) << rows[200].toStdString();
        EXPECT_EQ(QString(rows[150]).remove(QLatin1Char('|')), QString()) << "interval 150";
        for (const QString &row : rows)
            EXPECT_FALSE(row.contains(QStringLiteral("00:00:00"))) << row.toStdString();

        clickTab(w, eTabFullLog);
        ChartControl *chart = w.chaTab(eTabFullLog);
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->RowCount(), 250);
        ASSERT_GE(chart->ColumnCount(), 1);
        for (int c = 1; c <= chart->ColumnCount(); ++c) {
            for (const int r : {100, 101, 149, 151, 200})
                EXPECT_FALSE(chart->IsNull(r, c)) << r << " " << c;
            EXPECT_TRUE(chart->IsNull(150, c)) << c;
        }
        EXPECT_EQ(chart->RowLabelAt(150), QString());
        const QStringList lines = listLines(w.lstInterval);
        ASSERT_EQ(lines.size(), 250);
        EXPECT_EQ(lines[99], QStringLiteral("09:39:00 (04/03)"));
        EXPECT_EQ(lines[148], QStringLiteral("10:28:00 (04/03)"));
        EXPECT_EQ(lines[149], QString());
        EXPECT_EQ(lines[150], QStringLiteral("10:30:00 (04/03)"));

        // File > Save says why it cannot save, and the file stays as it was.
        const QByteArray before = readBytes(path);
        script.messages.clear();
        clickNode(w, FileNodeKey(file->FileId));
        main.mnuFile(6)->trigger();
        ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
        EXPECT_TRUE(script.messages[0].prompt.contains(QStringLiteral("cannot be saved"))) << prompts().join(" | ").toStdString();
        EXPECT_EQ(readBytes(path), before);

        main.mnuFile(3)->trigger();
        ASSERT_TRUE(gColFiles.isEmpty()) << prompts().join(" | ").toStdString();
    }
}

// Pump room's 60 intervals repeated an hour later as a second block opened with
// 60 intervals, and Save As wrote 60. Both blocks are read, and Save As writes
// all 120.
TEST_F(FileValuesJourney, ASecondBlockOfIntervalsIsReadAndSaved)
{
    const QString path = pumpRoomFile(QStringLiteral("two blocks.xml"), 60);
    rewrite(path, [](QByteArray &bytes) {
        const qsizetype from = bytes.indexOf("<intvls>");
        const qsizetype to = bytes.indexOf("</intvls>") + 9;
        QByteArray block = bytes.mid(from, to - from);
        // The same intervals an hour later.
        static const QRegularExpression hour(QStringLiteral("<time>08:"));
        block = QString::fromUtf8(block).replace(hour, QStringLiteral("<time>09:")).toUtf8();
        bytes.insert(to, block);
    });
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    openWithTheMenu(main, path);
    ASSERT_EQ(gColFiles.count(), 1) << prompts().join(" | ").toStdString();
    ASSERT_TRUE(waitLoaded(main));
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
    const std::shared_ptr<clsFile> file = gColFiles.item(1);
    openLog(w, logKey(*file));
    clickTab(w, eTabIntervalsTable);
    const QStringList rows = tableRows(w.grdTable->model());
    ASSERT_EQ(rows.size(), 121);
    EXPECT_TRUE(rows[61].startsWith(QStringLiteral("04/03/24 09:00:00|"))) << rows[61].toStdString();
    EXPECT_TRUE(rows[120].startsWith(QStringLiteral("04/03/24 09:59:00|"))) << rows[120].toStdString();

    const QString copy = QDir(documents()).filePath(QStringLiteral("copy.xml"));
    script.fileNames = {copy};
    clickNode(w, FileNodeKey(file->FileId));
    main.mnuFile(7)->trigger();
    ASSERT_TRUE(QFileInfo::exists(copy)) << prompts().join(" | ").toStdString();
    EXPECT_EQ(readBytes(copy).count("<intvl>"), 120);
}

// A calibration time of 99:99:99 opened, was left out of the save and came back
// as 00:00:00. The file is refused, naming the file, the log and the field, and
// nothing opens.
TEST_F(FileValuesJourney, ATimeThatIsNoneIsRefusedNamingTheLogAndTheField)
{
    const QString path = pumpRoomFile(QStringLiteral("calibration.xml"), 20);
    rewrite(path, [](QByteArray &bytes) {
        ASSERT_TRUE(bytes.contains("<ctm>00:00:00</ctm>"));
        bytes.replace("<ctm>00:00:00</ctm>", "<ctm>99:99:99</ctm>");
    });
    mdiMain &main = start();
    openWithTheMenu(main, path);
    ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
    EXPECT_EQ(script.messages[0].prompt, QDir::toNativeSeparators(path)
                                             + QStringLiteral("\r\n\r\n13: Type mismatch (log \"Pump room\", field \"ctm\")"));
    EXPECT_TRUE(gColFiles.isEmpty());
    EXPECT_TRUE(main.mnuFile(1)->isEnabled());
}

namespace {

// The rows of the intervals table (row r + 1 is interval r) with its headings
// in place of row 0.
QStringList tableWithHeadings(const QAbstractItemModel *model)
{
    QStringList rows = tableRows(model);
    QStringList headings;
    for (int c = 0; c < model->columnCount(); ++c)
        headings.append(model->headerData(c, Qt::Horizontal).toString());
    if (!rows.isEmpty())
        rows[0] = headings.join(QLatin1Char('|'));
    return rows;
}

// What the Intervals (Table) tab and the Full Log chart of the opened log show:
// the table's rows (row 0 its headings) for each channel, the chart's series
// captions, and each series' value at some rows (none: a gap).
struct ShownLog {
    QStringList tableA;
    QStringList tableB;
    QStringList series;
    std::map<std::pair<int, int>, std::optional<double>> points;   // (row, series)
};

} // namespace

// The sample's Press line with its first interval's LAeq not a number, infinite
// or too large opened with the message "6: Overflow", and then its Intervals
// (Table) showed only Time and Dose %(ET) for all 480 intervals, the ones that
// loaded too, and its Full Log chart no level of either channel: which columns
// and series a log shows was worked out from its first intervals, all missing.
// The L10 line (the log's own value, drawn across the intervals) went on across
// the missing intervals where every other series had a gap. The message says
// what the value is; the table and the chart show what the intact log shows for
// the intervals that loaded, and every series, the log's own lines too, has a
// gap over the missing ones.
TEST_F(FileValuesJourney, AFirstIntervalThatCannotBeReadHidesNothingThatLoaded)
{
    const QString sample = writeSample();
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    const int rows[] = {1, 2, 50, 100, 101, 102, 250, 480};

    // The log as the user sees it, opened from `path` and closed again.
    const auto show = [&](const QString &path) {
        ShownLog shown;
        openWithTheMenu(main, path);
        EXPECT_EQ(gColFiles.count(), 1) << prompts().join(" | ").toStdString();
        EXPECT_TRUE(waitLoaded(main));
        if (gColFiles.count() != 1)
            return shown;
        const std::shared_ptr<clsFile> file = gColFiles.item(1);
        openLog(w, logKey(*file));
        EXPECT_EQ(w.mObjLog()->Name, QStringLiteral("Press line"));
        clickTab(w, eTabIntervalsTable);
        shown.tableA = tableWithHeadings(w.grdTable->model());
        QTest::mouseClick(w.optChannelX(1), Qt::LeftButton, {}, QPoint(8, w.optChannelX(1)->height() / 2));
        shown.tableB = tableWithHeadings(w.grdTable->model());
        QTest::mouseClick(w.optChannelX(0), Qt::LeftButton, {}, QPoint(8, w.optChannelX(0)->height() / 2));
        clickTab(w, eTabFullLog);
        ChartControl *chart = w.chaTab(eTabFullLog);
        EXPECT_NE(chart, nullptr);
        for (int c = 1; chart && c <= chart->ColumnCount(); ++c) {
            shown.series.append(chart->ColumnLabelAt(c));
            for (const int r : rows)
                shown.points[{r, c}] = chart->IsNull(r, c) ? std::nullopt : std::optional<double>(chart->Value(r, c));
        }
        clickNode(w, FileNodeKey(file->FileId));
        main.mnuFile(3)->trigger();
        EXPECT_TRUE(gColFiles.isEmpty()) << prompts().join(" | ").toStdString();
        return shown;
    };

    const ShownLog intact = show(sample);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
    ASSERT_EQ(intact.tableA.size(), 481);
    for (const char *caption : {"LAeq", "Amin", "Amax", "LEP,d"})
        EXPECT_TRUE(intact.tableA[0].contains(QLatin1String(caption))) << intact.tableA[0].toStdString();
    EXPECT_TRUE(intact.tableB[0].contains(QStringLiteral("LCeq"))) << intact.tableB[0].toStdString();
    for (const char *caption : {"LAeq (CHA)", "Amin (CHA)", "Amax (CHA)", "LCeq (CHB)"})
        EXPECT_TRUE(intact.series.contains(QLatin1String(caption))) << intact.series.join(", ").toStdString();
    // L10 is the log's own value, drawn across the intervals.
    EXPECT_TRUE(intact.series.contains(QStringLiteral("L10 (CHA)"))) << intact.series.join(", ").toStdString();

    const struct {
        const char *value;
        const char *what;
    } cases[] = {{"nan", "Not a number"}, {"inf", "Infinite number"}, {"1e400", "Number too large"}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const QString path = QDir(documents()).filePath(QStringLiteral("press-%1.xml").arg(++n));
        QFile::copy(sample, path);
        // The LAeq of the Press line's first interval, the first of the file.
        rewrite(path, [&c](QByteArray &bytes) {
            const qsizetype at = bytes.indexOf("<leq><f>", nthInterval(bytes, 1)) + 8;
            bytes.replace(at, bytes.indexOf("</f>", at) - at, c.value);
        });
        const ShownLog broken = show(path);
        ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
        EXPECT_EQ(script.messages[0].prompt,
                  QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n6: ") + QLatin1String(c.what)
                      + QStringLiteral(" (log \"Press line\", interval 1, field \"ca/leq/f\")\r\n\r\n"
                                       "These intervals of the log could not be loaded and show as missing: 1. "
                                       "The file cannot be saved while they are missing."));

        // The same columns and series as the intact log; the intervals that
        // loaded show as there, the missing ones are empty rows and gaps.
        ASSERT_EQ(broken.tableA.size(), intact.tableA.size());
        EXPECT_EQ(broken.tableA[0], intact.tableA[0]);
        EXPECT_EQ(broken.tableB[0], intact.tableB[0]);
        EXPECT_EQ(broken.series, intact.series);
        for (const int r : rows) {
            const bool missing = r == 1;
            for (const auto &[table, whole] : {std::pair{&broken.tableA, &intact.tableA},
                                               std::pair{&broken.tableB, &intact.tableB}}) {
                if (missing)
                    EXPECT_EQ(QString((*table)[r]).remove(QLatin1Char('|')), QString()) << r;
                else
                    EXPECT_EQ((*table)[r], (*whole)[r]) << r;
            }
            for (int s = 1; s <= broken.series.size(); ++s) {
                const std::optional<double> point = broken.points.at({r, s});
                if (missing)
                    EXPECT_FALSE(point) << "row " << r << ", " << broken.series[s - 1].toStdString();
                else
                    EXPECT_EQ(point, intact.points.at({r, s})) << "row " << r << ", " << broken.series[s - 1].toStdString();
            }
        }
    }

    // A zoom from interval 1 to 50 shows the levels of the intervals that
    // loaded too, the missing one as a gap.
    openWithTheMenu(main, QDir(documents()).filePath(QStringLiteral("press-1.xml")));
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    clickTab(w, eTabFullLog);
    zoom(main, w, 0, 49);
    ChartControl *chart = w.chaTab(eTabFullLog);
    ASSERT_EQ(chart->RowCount(), 50);
    QStringList series;
    for (int c = 1; c <= chart->ColumnCount(); ++c) {
        series.append(chart->ColumnLabelAt(c));
        EXPECT_TRUE(chart->IsNull(1, c)) << "interval 1, " << chart->ColumnLabelAt(c).toStdString();
    }
    EXPECT_TRUE(series.contains(QStringLiteral("LAeq (CHA)"))) << series.join(", ").toStdString();
    EXPECT_TRUE(series.contains(QStringLiteral("LCeq (CHB)"))) << series.join(", ").toStdString();
    EXPECT_FALSE(chart->IsNull(2, int(series.indexOf(QStringLiteral("LAeq (CHA)"))) + 1));
    clickTab(w, eTabIntervalsTable);
    const QStringList zoomed = tableWithHeadings(w.grdTable->model());
    EXPECT_EQ(zoomed[0], intact.tableA[0]);
}
