/*
 * Checks the plain-text tables that are copied out of a log: padding of cells into columns, the
 * cumulative summary with and without the channel-B block, the wrap of Ln values and the dose
 * grid. Each table's text is split back into rows and cells by the fixture, so most tests compare
 * trimmed cells, and a few compare raw text where the exact padding matters.
 */
#include "ViewsLogicTesting.h"

#include "basTextTables.h"

#include <QStringList>

namespace {

using P = clsLogOptions;

// Holds a log builder with fixed cumulative values and two helpers that split a TextTable's text
// back into rows of cells.
class TextTablesTest : public ViewsLogicTest {
protected:
    // "Site A": a broadband log of a Brevan meter without channel B, every
    // channel-A cumulative cell plottable but Ltm3.
    std::unique_ptr<clsLog> siteA()
    {
        // The model name chosen here picks which meter rules the summary follows.
        auto log = makeLog(clsLog::modeBroadband(), QStringLiteral("TK257"));
        log->Name = QStringLiteral("Site A");
        log->Criterion = 85;
        log->Exchange = 3;
        log->setLocationType(QStringLiteral("IND"));
        log->StartDate.setDate(QStringLiteral("05/03/2024"));
        log->StartTime.setTime(QStringLiteral("09:00:00"));
        log->EndDate.setDate(QStringLiteral("05/03/2024"));
        log->EndTime.setTime(QStringLiteral("17:00:00"));
        log->MeasurementTimeFromInstrument = 8 * 3600;
        log->LeqCumA(0).setValue(85.3f);
        log->LminCumA(0).setValue(60.2f);
        log->LmaxCumA(0).setValue(101.7f);
        log->LepdETCumA().setValue(85.3f);
        log->LepdMTCumA().setValue(82.1f);
        log->DoseETCumA().setValue(107.2f);
        log->DoseHourA().setValue(13.4f);
        log->Pa2hCumA().setValue(1.36f);
        log->setLnNumberA(1, 10);
        log->setLnNumberA(2, 90);
        log->LnCumA(1, 0).setValue(88.2f);
        log->LnCumA(2, 0).setValue(72.5f);
        // Every channel-A parameter is marked plottable on chart 1 and Ltm3 is then turned off, so
        // Ltm 3 shows the empty form of a cell.
        for (qint16 k = 1; k <= P::ParameterCount(); ++k)
            log->objLogOptions.setPlottable(1, 1, k, true);
        log->objLogOptions.setPlottable(1, 1, P::eLtm3, false);
        return log;
    }

    // The cells of a table's text, blanks at their ends dropped.
    static std::vector<QStringList> cells(const TextTable &t)
    {
        std::vector<QStringList> rows;
        QStringList lines = t.text.split(QStringLiteral("\r\n"));
        // Text ending in CR LF leaves an empty last piece after the split, which is checked and
        // then dropped.
        EXPECT_TRUE(lines.last().isEmpty()) << "every row ends with CR LF";
        lines.removeLast();
        for (const QString &line : lines) {
            QStringList row = line.split(QLatin1Char('\t'));
            // Only trailing blanks are cut, so a cell that ends in ": " compares as ending at the
            // colon.
            for (QString &cell : row)
                while (cell.endsWith(QLatin1Char(' ')))
                    cell.chop(1);
            rows.push_back(row);
        }
        return rows;
    }

    // The cell texts of a row with their blanks as written, for cells that must end in ": ".
    static QStringList rawRow(const TextTable &t, int row)
    {
        // Nothing is trimmed here, so the padding and a trailing ": " can be checked as written.
        return t.text.split(QStringLiteral("\r\n"))[row].split(QLatin1Char('\t'));
    }
};

TEST_F(TextTablesTest, PaddingTabsAndLineEnds)
{
    // Each column is as wide as its longest cell plus two blanks: column 0 is 4 + 2 = 6, the empty
    // column 1 is 2 and column 2 is 3 + 2 = 5. The short second row gets blank cells up to 3
    // columns, cells are joined by tabs and every row ends in CR LF.
    const TextTable t = PadTextTable({{"a", "", "ccc"}, {"bbbb"}}, 3);
    EXPECT_EQ(t.cols, 3);
    EXPECT_EQ(t.rows, 2);
    EXPECT_EQ(t.text, QStringLiteral("a     \t  \tccc  \r\n"
                                     "bbbb  \t  \t     \r\n"));
}

TEST_F(TextTablesTest, SummaryOfALogWithoutChannelB)
{
    auto log = siteA();
    log->IsChannelBOn = false;
    const TextTable t = GetSummaryTable(*log, true);
    EXPECT_EQ(t.cols, 4);
    EXPECT_EQ(t.rows, 10);
    // Column widths of 21, 38, 19 and 16, three tabs and CR LF make every row 99 characters, and
    // ten rows make 990.
    EXPECT_EQ(t.text.size(), 990);
    const std::vector<QStringList> expected = {
        {"LAeq: 85.3", "LEP,d(ET): 85.3", "Dose Hr %: 13.4", "Exp Time: 8"},
        {"Amin: 60.2", "LEP,d(MT): 82.1", "Ltm 3:", "Pa2Hr: 1.4"},
        {"Amax: 101.7", "Dose %(ET): 107.2", "Ltm 5:", "Freq Wgt: A"},
        {"Peak:", "Dose %(MT):", "LE:", "Time Wgt: Fast"},
        {"LAvg:", "", "", ""},
        {"TWA:", "", "", ""},
        {"L10: 88.2", "L90: 72.5", "", ""},
        {"Criterion: 85", "Start Time/Date: 09:00:00 05/03/2024", "Overload?: No", "Threshold:"},
        {"Exch Rate: 3", "End Time/Date: 17:00:00 05/03/2024", "Last User Cal:", "Range:"},
        {"Log Interval: 1 min", "Log Length: 8 hours", "Factory Cal Due:", "Mode: IND"},
    };
    EXPECT_EQ(cells(t), expected);
    // The first row shows the widths: "LAeq: 85.3" is 10 characters plus 11 blanks, which makes
    // 21.
    EXPECT_EQ(t.text.left(99), QStringLiteral("LAeq: 85.3") + QString(11, ' ') + '\t' + "LEP,d(ET): 85.3"
                                   + QString(23, ' ') + '\t' + "Dose Hr %: 13.4" + QString(4, ' ') + '\t'
                                   + "Exp Time: 8" + QString(5, ' ') + "\r\n");
    // A plottable zero keeps ": "; a value the log cannot show ends at the colon.
    const QStringList row2 = rawRow(t, 1), row3 = rawRow(t, 2);
    // Ltm3 is not plottable, so its cell is "Ltm 3:" with no value part, padded to 19.
    EXPECT_EQ(row2[2], QStringLiteral("Ltm 3:") + QString(13, ' '));
    // Ltm5 is plottable but zero, so it keeps ": " and an empty value.
    EXPECT_EQ(row3[2], QStringLiteral("Ltm 5: ") + QString(12, ' '));

    // A fractional exposure time is written with its decimal, "7.5".
    log->objLogOptions.ExposureTime = 7.5f;
    EXPECT_TRUE(GetSummaryTable(*log, true).text.contains(QStringLiteral("Exp Time: 7.5 ")));
}

TEST_F(TextTablesTest, ChannelBBlockFollowsTheSwitch)
{
    auto log = siteA();
    log->IsChannelBOn = true;
    log->setFreqWeightB(QStringLiteral("C"));
    log->setTimeWeightB(QStringLiteral("Slow"));
    log->LeqCumB.setValue(88.8f);
    for (qint16 k = 1; k <= P::ParameterCount(); ++k)
        log->objLogOptions.setPlottable(2, 1, k, true);
    // With no Ln slots set, the Ln row is left blank, which keeps row 7 empty in both tables
    // below.
    log->setLnNumberA(1, 0);
    log->setLnNumberA(2, 0);

    const std::vector<QStringList> hidden = cells(GetSummaryTable(*log, false));
    // With channel B on but its block not shown, a "Channel A" row comes first, giving 10 + 1 = 11
    // rows.
    ASSERT_EQ(hidden.size(), 11u);
    EXPECT_EQ(hidden[0][0], QStringLiteral("Channel A"));
    EXPECT_EQ(hidden[1][0], QStringLiteral("LAeq: 85.3"));
    EXPECT_EQ(hidden[7], QStringList({"", "", "", ""}));
    EXPECT_EQ(hidden[8][0], QStringLiteral("Criterion: 85"));

    const std::vector<QStringList> shown = cells(GetSummaryTable(*log, true));
    // Showing channel B adds a blank row, a "Channel B" row and four value rows, so 11 + 6 = 17.
    ASSERT_EQ(shown.size(), 17u);
    EXPECT_EQ(shown[7], QStringList({"", "", "", ""}));
    EXPECT_EQ(shown[8], QStringList({"", "", "", ""}));
    EXPECT_EQ(shown[9][0], QStringLiteral("Channel B"));
    // Channel B's first row reads LCeq because its frequency weighting was set to C.
    EXPECT_EQ(shown[10], QStringList({"LCeq: 88.8", "LEP,d(ET):", "Dose Hr %:", "Pa2Hr:"}));
    EXPECT_EQ(shown[11][3], QStringLiteral("Freq Wgt: C"));
    // A dose of channel B not worked out is blank, whatever the meter.
    EXPECT_EQ(shown[12][1], QStringLiteral("Dose %(ET):"));
    EXPECT_EQ(shown[12][3], QStringLiteral("Time Wgt: Slow"));
    EXPECT_EQ(shown[14][0], QStringLiteral("Criterion: 85"));
    log->InsName = QStringLiteral("TK120");
    // Changing the model name does not make the channel-B dose appear.
    EXPECT_EQ(cells(GetSummaryTable(*log, true))[12][1], QStringLiteral("Dose %(ET):"));
}

TEST_F(TextTablesTest, FifthLnValueStartsTheNextRow)
{
    auto log = siteA();
    // Five Ln slots, set to 61.0 to 65.0 in order, so each value shows which slot it came from.
    const qint16 numbers[] = {5, 10, 50, 90, 95};
    for (qint16 s = 1; s <= 5; ++s) {
        log->setLnNumberA(s, numbers[s - 1]);
        log->LnCumA(s, 0).setValue(float(60 + s));
    }
    const std::vector<QStringList> rows = cells(GetSummaryTable(*log, false));
    ASSERT_EQ(rows.size(), 11u);
    // A row holds four Ln values, so the fifth opens one more row and pushes Criterion from row 7
    // to row 8.
    EXPECT_EQ(rows[6], QStringList({"L5: 61.0", "L10: 62.0", "L50: 63.0", "L90: 64.0"}));
    EXPECT_EQ(rows[7], QStringList({"L95: 65.0", "", "", ""}));
    EXPECT_EQ(rows[8][0], QStringLiteral("Criterion: 85"));
}

TEST_F(TextTablesTest, DoseGridTableHasElevenColumns)
{
    // The callback returns "H" and the column for row 0 and "r<row>c<col>" for the rest, so each
    // cell shows its position.
    const TextTable t = GetDoseGridTable(3, [](qint32 row, qint32 col) {
        return row == 0 ? QStringLiteral("H%1").arg(col) : QStringLiteral("r%1c%2").arg(row).arg(col);
    });
    // Whatever the callback gives, the grid has 11 columns, and the row count is the one passed
    // in.
    EXPECT_EQ(t.cols, 11);
    EXPECT_EQ(t.rows, 3);
    const std::vector<QStringList> rows = cells(t);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].size(), 11);
    EXPECT_EQ(rows[0][0], QStringLiteral("H0"));
    EXPECT_EQ(rows[2][10], QStringLiteral("r2c10"));
}

} // namespace
