// The intervals table (tab 1): headers and cells for the channels, the
// display-by choice and the old hand-held meters' peak samples; flagged rows;
// cells read from the interval store when they are drawn; and the columns
// spread over the grid's width.

#include "TablesTesting.h"

#include "ControlGeometry.h"
#include "GridColumns.h"
#include "Twips.h"
#include "clsPeak.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QStandardItemModel>

using namespace explorertest;
using namespace tablestest;

namespace {

// Fixture for the intervals-table tests. A table row r is grid model row r - 1, because table row
// 0 holds the headers. Table row 1 stays empty. Interval n sits at table row n + 1, so Rows() is
// the interval count plus 2.
class IntervalTableTest : public TablesTest {
protected:
    // A null widget counts as hidden. Visibility is judged against the widget's own window, so a
    // widget inside a frame that is hidden reads as hidden.
    static bool shown(const QWidget *w) { return w && w->isVisibleTo(w->window()); }
    // The background that every cell of a flagged row must carry, the time cell included.
    static const QColor kLightRed;
};
const QColor IntervalTableTest::kLightRed(255, 100, 100);

TEST_F(IntervalTableTest, BroadbandLogOfChannelA)
{
    auto l = log(clsLog::modeBroadband(), QStringLiteral("Hall"));
    plotOnInterval(*l, 1, {P::eLeq, P::eLmax, P::eOverload});
    const QString day = QStringLiteral("01/02/2024");
    addInterval(*l, day, 9 * 3600, [](clsLogInterval &i) { i.LeqA(0).setValue(85.3f); i.LmaxA(0).setValue(1000.0f); });
    addInterval(*l, day, 9 * 3600 + 60, [](clsLogInterval &i) { i.LmaxA(0).setValue(1000.4f); });
    addInterval(*l, day, 9 * 3600 + 120, [](clsLogInterval &i) {
        i.LeqA(0).setValue(80.0f);
        i.OverloadedA = true;
    });
    addInterval(*l, day, 9 * 3600 + 180, [](clsLogInterval &i) { i.LeqA(0).setValue(81.0f); });
    // Cuts out the fourth interval, which sits at table row 5. Row 4 is flagged only by its
    // overload.
    l->LogIntervals.CutIntervals = {QStringLiteral("4~4")};
    frmExplorer &w = open({dataSet(QStringLiteral("TK120"), {l})}, l);
    clickTab(w, 1);

    EXPECT_TRUE(shown(w.grdTable));
    EXPECT_FALSE(shown(w.fraTable)) << "no channel B: no channel choice";
    EXPECT_EQ(TwipsRect(w.grdTable).top(), 120);
    // Without the channel choice the grid starts 120 twips down. Its height is the tab's height
    // less 540 twips.
    EXPECT_EQ(TwipsRect(w.grdTable).height(), TwipsRect(w.tabLog).height() - 540);
    EXPECT_EQ(headers(w), QStringList({"Time", "LAeq ", "Amax ", "Overload?"}));
    EXPECT_EQ(row(w, 1), QStringList({"", "", "", ""})) << "row 1 stays empty";
    EXPECT_EQ(row(w, 2), QStringList({"01/02/24 09:00:00", "85.3", "1000.0", "No"}));
    // The same Amax column shows 1000.0f as "1000.0" and 1000.4f as "1000". An unset LAeq reads
    // "0.0".
    EXPECT_EQ(row(w, 3), QStringList({"01/02/24 09:01:00", "0.0", "1000", "No"}));
    EXPECT_EQ(row(w, 4), QStringList({"01/02/24 09:02:00", "80.0", "0.0", "Yes"}));
    // Four intervals plus the empty row 1 give 5 grid rows, one fewer than Rows() because the
    // header row is not in the grid.
    EXPECT_EQ(w.grdTable->model()->rowCount(), 5);

    // The overloaded and the cut-out interval are light red, the time cell included.
    const IntervalTableModel &m = table(w);
    EXPECT_EQ(m.Rows(), 6);
    EXPECT_EQ(m.TextMatrix(0, 1), QStringLiteral("LAeq "));
    for (int r = 1; r <= 5; ++r) {
        SCOPED_TRACE(r);
        const bool flagged = r == 4 || r == 5;
        EXPECT_EQ(m.IsRowFlagged(r), flagged);
        // The flag is also exposed through a custom role, checked here on column 2.
        EXPECT_EQ(w.grdTable->model()->index(r - 1, 2).data(IntervalTableModel::FlaggedRole).toBool(), flagged);
        for (int c = 0; c < 4; ++c) {
            const QVariant brush = w.grdTable->model()->index(r - 1, c).data(Qt::BackgroundRole);
            EXPECT_EQ(brush.isValid(), flagged) << c;
            if (flagged) {
                EXPECT_EQ(brush.value<QBrush>().color(), kLightRed) << c;
            }
        }
    }

    // Without the overload column only the cut-out interval is flagged.
    plotOnInterval(*l, 1, {P::eLeq, P::eLmax});
    // No second clickTab: amending the display values alone must rebuild the headers and flags.
    l->AmendedDisplayValues();
    EXPECT_EQ(headers(w), QStringList({"Time", "LAeq ", "Amax "}));
    EXPECT_FALSE(table(w).IsRowFlagged(4));
    EXPECT_TRUE(table(w).IsRowFlagged(5));
}

TEST_F(IntervalTableTest, ChannelBChosenAboveTheTable)
{
    auto l = log(clsLog::modeBroadband(), QStringLiteral("Gate"));
    l->IsChannelBOn = true;
    l->setFreqWeightB(QStringLiteral("C"));
    plotOnInterval(*l, 1, {P::eLeq});
    plotOnInterval(*l, 2, {P::eLeq, P::ePeak, P::eOverload});
    addInterval(*l, QStringLiteral("05/03/2024"), 10 * 3600, [](clsLogInterval &i) {
        i.LeqA(0).setValue(70.2f);
        i.LeqB.setValue(75.5f);
        i.PeakB.setValue(120.1f);
        i.OverloadedA = true;   // channel A's overload: not channel B's
    });
    frmExplorer &w = open({dataSet(QStringLiteral("TK120"), {l})}, l);
    clickTab(w, 1);

    EXPECT_TRUE(shown(w.fraTable));
    // The channel frame pushes the grid down by 600 twips (720 against 120) and shortens it by the
    // same 600 (1140 against 540).
    EXPECT_EQ(TwipsRect(w.grdTable).top(), 720);
    EXPECT_EQ(TwipsRect(w.grdTable).height(), TwipsRect(w.tabLog).height() - 1140);
    EXPECT_EQ(headers(w), QStringList({"Time", "LAeq "}));
    EXPECT_EQ(row(w, 2)[1], QStringLiteral("70.2"));

    // Button 1 picks channel B. Its headers take the C weighting set above, and its overload
    // column reads OverloadedB, not OverloadedA.
    QTest::mouseClick(w.optChannelX(1), Qt::LeftButton);
    ASSERT_TRUE(w.optChannelX(1)->isChecked());
    EXPECT_EQ(headers(w), QStringList({"Time", "LCeq", "Cpeak", "Overload?"})) << "channel B names no band";
    EXPECT_EQ(row(w, 2), QStringList({"05/03/24 10:00:00", "75.5", "120.1", "No"}));
    EXPECT_FALSE(table(w).IsRowFlagged(2));

    QTest::mouseClick(w.optChannelX(0), Qt::LeftButton);
    EXPECT_EQ(headers(w), QStringList({"Time", "LAeq "}));
}

TEST_F(IntervalTableTest, DisplayByParameterOrBand)
{
    auto l = log(clsLog::modeThirdOctave(), QStringLiteral("Plant"));
    plotOnInterval(*l, 1, {P::eLeq});
    addInterval(*l, QStringLiteral("05/03/2024"), 8 * 3600, [](clsLogInterval &i) {
        for (int b = 0; b <= 33; ++b)
            i.LeqA(b).setValue(40.0f + float(b));
    });
    frmExplorer &w = open({dataSet(QStringLiteral("TK120"), {l})}, l);
    clickTab(w, 1);
    ASSERT_TRUE(w.cboDisplayBy->isEnabled());

    // The entries the display-by list offers a third-octave log.
    const auto offer = [&w](const QStringList &entries) {
        // Blocks the list's signals so that clearing and refilling it does not switch the table
        // before choose() picks an entry.
        const QSignalBlocker quiet(w.cboDisplayBy);
        w.cboDisplayBy->clear();
        w.cboDisplayBy->addItems(entries);
    };
    // Button 1 is display by parameter: each band becomes a column of the chosen parameter.
    QTest::mouseClick(w.optDisplayBy(1), Qt::LeftButton);
    offer({QStringLiteral("Default"), QStringLiteral("LAeq")});
    choose(w.cboDisplayBy, QStringLiteral("LAeq"));
    QStringList expected = {QStringLiteral("Time - LAeq:"), QStringLiteral(" AP")};
    for (qint16 b = 1; b <= 33; ++b)
        expected << l->eStr(b) + QStringLiteral(" Hz");
    EXPECT_EQ(headers(w), expected);
    // The Time column plus " AP" plus 33 band columns make 35.
    EXPECT_EQ(expected.size(), 35);
    EXPECT_EQ(expected[2], QStringLiteral("12.5 Hz"));
    EXPECT_EQ(expected[34], QStringLiteral("20k Hz"));
    const QStringList cells = row(w, 2);
    EXPECT_EQ(cells[1], QStringLiteral("40.0"));
    EXPECT_EQ(cells[2], QStringLiteral("41.0"));
    // Band b was given 40 + b. So cells[1] is band 0 (AP) at 40.0, cells[2] is band 1 at 41.0, and
    // cells[34] is band 33 at 73.0.
    EXPECT_EQ(cells[34], QStringLiteral("73.0"));

    // By frequency a band entry shows that band; an entry naming no band the overall value.
    QTest::mouseClick(w.optDisplayBy(0), Qt::LeftButton);
    // "9x Hz" is not a band name, so this entry falls back to the overall value and a header with
    // no band.
    offer({QStringLiteral("Default"), QStringLiteral("1k Hz (CHA)"), QStringLiteral("9x Hz (CHA)")});
    choose(w.cboDisplayBy, QStringLiteral("1k Hz (CHA)"));
    EXPECT_EQ(headers(w), QStringList({"Time", "LAeq 1k Hz"}));
    // Band index e("1k") holds 40 + e("1k"), formatted with one decimal.
    EXPECT_EQ(row(w, 2)[1], QString::number(40 + l->e(QStringLiteral("1k"))) + QStringLiteral(".0"));
    choose(w.cboDisplayBy, QStringLiteral("9x Hz (CHA)"));
    EXPECT_EQ(headers(w), QStringList({"Time", "LAeq "}));
    EXPECT_EQ(row(w, 2)[1], QStringLiteral("40.0"));
}

TEST_F(IntervalTableTest, OldHandHeldMeterShowsItsPeakSamples)
{
    auto l = log(clsLog::modeBroadband(), QStringLiteral("Press"));
    plotOnInterval(*l, 1, {P::eLeq});
    for (int n = 0; n < 2; ++n)
        addInterval(*l, QStringLiteral("05/03/2024"), 10 * 3600 + 60 * n,
                    [n](clsLogInterval &i) { i.LeqA(0).setValue(90.0f + float(n)); });
    // Three peak samples against only two intervals. The third must get a row of its own.
    const float durations[] = {1.5f, 2.0f, 2.5f};
    for (int p = 0; p < 3; ++p) {
        auto peak = std::make_shared<clsPeak>();
        // Peaks at 10:00:05, 10:00:06 and 10:00:07 fill the PKT column one row each, independent
        // of the interval times.
        peak->PeakTime.setTimeFromSeconds(10 * 3600 + 5 + p);
        peak->SampleDuration = durations[p];
        l->Peaks.add(peak);
    }
    frmExplorer &w = open({dataSet(QStringLiteral("TK111"), {l})}, l);
    clickTab(w, 1);

    EXPECT_EQ(headers(w), QStringList({"Time", "LAeq ", "PKT", "PKE"}));
    EXPECT_EQ(row(w, 2), QStringList({"05/03/24 10:00:00", "90.0", "10:00:05", "1.5"}));
    // A duration of 2.0 prints as "2", while 1.5 and 2.5 keep their decimal.
    EXPECT_EQ(row(w, 3), QStringList({"05/03/24 10:01:00", "91.0", "10:00:06", "2"}));
    EXPECT_EQ(row(w, 4), QStringList({"", "", "10:00:07", "2.5"})) << "a peak sample beyond the intervals";
    // The row count follows the longer list: three peak rows plus 2 gives 5.
    EXPECT_EQ(table(w).Rows(), 5);

    // Other meters have no peak columns, so their peak samples take no cell of a value column.
    auto other = log(clsLog::modeBroadband(), QStringLiteral("Other"));
    plotOnInterval(*other, 1, {P::eLeq});
    addInterval(*other, QStringLiteral("05/03/2024"), 0, [](clsLogInterval &i) { i.LeqA(0).setValue(70.0f); });
    // The same peaks on a TK120 log add no rows: one interval plus 2 gives 3.
    other->Peaks = l->Peaks;
    frmExplorer &plain = open({dataSet(QStringLiteral("TK120"), {other})}, other);
    clickTab(plain, 1);
    EXPECT_EQ(headers(plain), QStringList({"Time", "LAeq "}));
    EXPECT_EQ(table(plain).Rows(), 3);
    EXPECT_EQ(row(plain, 2), QStringList({"05/03/24 00:00:00", "70.0"}));
}

TEST_F(IntervalTableTest, TaveraRulesApplyToTheTableOnly)
{
    auto l = log(clsLog::modeBroadband(), QStringLiteral("Yard"));
    l->setLocationType(QStringLiteral("Environmental"));
    plotOnInterval(*l, 1, {P::eLeq, P::ePeak, P::eLepdET});
    addInterval(*l, QStringLiteral("05/03/2024"), 0, [](clsLogInterval &i) { i.LeqA(0).setValue(60.0f); });
    frmExplorer &w = open({dataSet(QStringLiteral("Tavera SE"), {l})}, l);
    clickTab(w, 1);
    // The dataset name alone drops the Peak and LEP,d columns that were asked for.
    EXPECT_EQ(headers(w), QStringList({"Time", "LAeq "})) << "these meters report neither peak nor LEP,d here";
    EXPECT_TRUE(l->objLogOptions.Plottable(1, 2, P::ePeak)) << "the log's own options are not changed";
}

TEST_F(IntervalTableTest, CellsAreReadFromTheStoreWhenDrawn)
{
    auto l = log(clsLog::modeBroadband(), QStringLiteral("Hall"));
    plotOnInterval(*l, 1, {P::eLeq});
    for (int n = 0; n < 3; ++n)
        addInterval(*l, QStringLiteral("05/03/2024"), 60 * n, [](clsLogInterval &i) { i.LeqA(0).setValue(50.0f); });
    frmExplorer &w = open({dataSet(QStringLiteral("TK120"), {l})}, l);
    clickTab(w, 1);
    ASSERT_EQ(row(w, 2)[1], QStringLiteral("50.0"));

    // Record(1) is the first interval, shown at table row 2. Changing the store after the fill
    // must show up on the next read, with no refresh call.
    l->LogIntervals.Record(1).mObjLeqA.set(0, 55.5);
    EXPECT_EQ(row(w, 2)[1], QStringLiteral("55.5"));

    // Fewer intervals than when the table was filled: the missing rows read empty.
    l->LogIntervals.setArraySize(1);
    EXPECT_EQ(row(w, 3), QStringList({"", ""}));
    EXPECT_FALSE(table(w).IsRowFlagged(3));
    EXPECT_EQ(table(w).TextMatrix(4, 1), QString());
    // Painting every row over the shrunk store must still produce an image.
    const QImage shot = w.grdTable->grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

// A long log's table gives the grid its rows a stretch at a time, the others
// between events: the grid keeps an item for each row it has, and a million made
// at once held the window. The model answers for every row at once all the same
// (copying and printing read it so), and the grid has them all soon after.
TEST_F(IntervalTableTest, ALongTableGivesTheGridItsRowsAStretchAtATime)
{
    auto l = log(clsLog::modeBroadband(), QStringLiteral("Hall"));
    plotOnInterval(*l, 1, {P::eLeq});
    // Just over the size at which the table stops handing all rows over at once. The 10 extra rows
    // keep a stretch pending after the first batch.
    const int intervals = IntervalTableModel::RowsWhole + IntervalTableModel::RowsAtOnce + 10;
    l->LogIntervals.setArraySize(intervals);
    l->LogIntervals.Record(1).mObjLeqA.set(0, 50.0);
    // Only the first and last intervals get values, so both ends of the table can be checked.
    l->LogIntervals.Record(intervals).mObjLeqA.set(0, 61.5);
    frmExplorer &w = open({dataSet(QStringLiteral("TK120"), {l})}, l);
    clickTab(w, 1);

    const IntervalTableModel &m = table(w);
    const QAbstractItemModel *grid = w.grdTable->model();
    // Right after the fill the grid holds only part of the intervals + 1 rows.
    EXPECT_LT(grid->rowCount(), intervals + 1) << "every row was given to the grid at once";
    EXPECT_GE(grid->rowCount(), IntervalTableModel::RowsAtOnce);
    EXPECT_EQ(w.grdTable->verticalHeader()->count(), grid->rowCount());
    EXPECT_EQ(row(w, 2)[1], QStringLiteral("50.0"));
    // The model itself already counts every row, headers included.
    EXPECT_EQ(m.Rows(), intervals + 2);
    EXPECT_EQ(m.TextMatrix(intervals + 1, 1), QStringLiteral("61.5")) << "the last row, before the grid has it";

    // The remaining rows arrive from the event loop. qWaitFor keeps processing events until the
    // grid has every row.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->rowCount() == intervals + 1; }));
    EXPECT_TRUE(m.AllRowsOffered());
    EXPECT_EQ(w.grdTable->verticalHeader()->count(), intervals + 1);
    EXPECT_EQ(row(w, intervals + 1)[1], QStringLiteral("61.5"));
}

TEST_F(IntervalTableTest, ColumnsAreSpreadOverTheGridsWidth)
{
    struct Case {
        int cols;
        int widthTwips;
    };
    // Pairs of column count and grid width. The 15 and 35 column cases have more columns than fit,
    // so only columns 1 to 14 are summed.
    const Case cases[] = {{1, 9000}, {3, 9000}, {15, 12000}, {35, 12000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cols);
        QTableView grid;
        QStandardItemModel model(2, c.cols);
        grid.setModel(&model);
        MoveTwips(&grid, 0, 0, c.widthTwips, 3000);
        for (int i = 0; i < c.cols; ++i)
            grid.setColumnWidth(i, TwipsToPixels(1750, &grid));
        SizeGridColumns(grid);
        const auto twips = [&grid](int col) { return PixelsToTwips(grid.columnWidth(col), &grid); };
        // The first column, the time column, keeps its width within rounding.
        EXPECT_NEAR(twips(0), 1750, 15);
        double visible = 0;
        for (int i = 1; i < std::min(c.cols, 15); ++i)
            visible += twips(i);
        if (c.cols > 1) {
            // Columns 1 to 14 share the width left after the first column and 360 twips. For 3
            // columns at 9000 that is 6890, about 3445 each. For 15 columns at 12000 it is 9890
            // over 14 columns, about 706 each. The tolerance grows with the column count to absorb
            // pixel rounding.
            EXPECT_NEAR(visible, c.widthTwips - 1750 - 360, 15.0 * c.cols);
        }
        // Columns after the first all get the same pixel width.
        for (int i = 2; i < c.cols; ++i)
            EXPECT_EQ(grid.columnWidth(i), grid.columnWidth(1)) << "equal shares stay equal";
    }
}

} // namespace
