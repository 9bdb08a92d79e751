// The grid adapter: rows from tab-separated text under a fixed heading row, cells,
// colours, sizes in twips, the current cell and its events, scrolling and redraw.

#include "FlexGrid.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

const QColor kLightRed(255, 100, 100);

class FlexGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The grid is shown at a fixed size so that header visibility, visualItemRect and the
        // mouse clicks below work on real laid-out geometry.
        grid.resize(600, 300);
        grid.show();
        grid.SetCols(4);
        // One row leaves only the heading, so grid row 1 is always the first row a test adds;
        // several tests call SetRows(1) again to reset to this state.
        grid.SetRows(1);
        for (int c = 0; c < 4; ++c)
            grid.SetTextMatrix(0, c, QStringLiteral("H%1").arg(c));
    }

    // Reads through TextMatrix in grid row numbers, where row 0 is the heading, across all Cols()
    // columns, so the heading can be compared like any other row.
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        for (int c = 0; c < grid.Cols(); ++c)
            texts.append(grid.TextMatrix(row, c));
        return texts;
    }

    FlexGrid grid;
};

// Rows() counts the heading while the table's rowCount() does not: after one AddItem they read 2
// and 1.
TEST_F(FlexGridTest, HeadingRowIsTheFixedRowZero)
{
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.horizontalHeaderItem(2)->text(), QStringLiteral("H2"));
    EXPECT_TRUE(grid.horizontalHeader()->isVisible());
    grid.AddItem(QStringLiteral("a\tb\tc\td"));
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.rowCount(), 1);   // the heading is no row of the table
    EXPECT_EQ(rowTexts(0), (QStringList{"H0", "H1", "H2", "H3"}));

    // Without a fixed row the heading becomes an ordinary first row, and back.
    grid.SetFixedRows(0);
    EXPECT_FALSE(grid.horizontalHeader()->isVisible());
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral("H1"));
    // Restoring the fixed row moves row 0 back into the header, so the added row is again grid row
    // 1.
    grid.SetFixedRows(1);
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QStringLiteral("H1"));
    EXPECT_EQ(rowTexts(1), (QStringList{"a", "b", "c", "d"}));
}

TEST_F(FlexGridTest, AddItemSplitsTabsAndInsertsAtAnIndex)
{
    const struct {
        QString item;
        QStringList cells;
    } cases[] = {
        {QStringLiteral("1\t80\t3\tnote"), {"1", "80", "3", "note"}},
        {QStringLiteral("1\t\t3"), {"1", "", "3", ""}},               // missing cells stay empty
        {QStringLiteral("1\t2\t3\t4\t5\t6"), {"1", "2", "3", "4"}},   // extra cells are dropped
        {QStringLiteral(""), {"", "", "", ""}},
    };
    // Each case starts from the heading alone, so the new row is always row 1.
    for (const auto &c : cases) {
        grid.SetRows(1);
        grid.AddItem(c.item);
        EXPECT_EQ(rowTexts(1), c.cells) << c.item.toStdString();
    }

    // Trace: "first" and "TOTALS" give H0, first, TOTALS; index Rows()-1 = 2 puts "second" before
    // TOTALS; index 0 is moved below the heading, giving five rows.
    grid.SetRows(1);
    grid.AddItem(QStringLiteral("first"));
    grid.AddItem(QStringLiteral("TOTALS"));
    grid.AddItem(QStringLiteral("second"), grid.Rows() - 1);   // just above the last row
    grid.AddItem(QStringLiteral("top"), 0);                   // never above the heading
    EXPECT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.TextMatrix(0, 0), QStringLiteral("H0"));
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("top"));
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("first"));
    EXPECT_EQ(grid.TextMatrix(3, 0), QStringLiteral("second"));
    EXPECT_EQ(grid.TextMatrix(4, 0), QStringLiteral("TOTALS"));

    // Removing index 2 drops "first"; removing index 0 changes nothing, leaving H0, top, second,
    // TOTALS, so "second" is now row 2.
    grid.RemoveItem(2);
    grid.RemoveItem(0);   // the heading row stays
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("second"));
}

// Clear empties the heading text as well as the data cells, and resets colours, while row and
// column counts and column widths survive.
TEST_F(FlexGridTest, ClearEmptiesCellsAndColoursButKeepsTheShape)
{
    grid.AddItem(QStringLiteral("a\tb"));
    // The range runs from row 1, col 0 to row 1, col 3 inclusive, which is the whole added row.
    grid.SetCellBackColor(1, 0, 1, 3, kLightRed);
    grid.SetColWidth(1, 2400);
    grid.Clear();
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Cols(), 4);
    EXPECT_EQ(grid.TextMatrix(0, 0), QString());
    EXPECT_EQ(grid.TextMatrix(1, 1), QString());
    EXPECT_FALSE(grid.CellBackColorAt(1, 0).isValid());
    EXPECT_EQ(grid.ColWidth(1), 2400);
}

TEST_F(FlexGridTest, ColumnWidthsAndRowHeightsInTwips)
{
    // 15 twips to a pixel on the offscreen screen's 96 dpi; a width is held in whole
    // pixels, as the original grid held it.
    const struct {
        int twips, pixels, readBack;
    } cases[] = {{1750, 117, 1755}, {1500, 100, 1500}, {400, 27, 405}, {0, 0, 0}};
    // Twips are rounded to the nearest pixel and read back from pixels: 1750 / 15 = 116.7 gives
    // 117, read back as 1755; 400 gives 27 and 405; 1500 is exact.
    for (const auto &c : cases) {
        grid.SetColWidth(1, c.twips);
        EXPECT_EQ(grid.columnWidth(1), c.pixels) << c.twips;
        EXPECT_EQ(grid.ColWidth(1), c.readBack) << c.twips;
    }
    grid.AddItem(QStringLiteral("x"));
    // 315 twips is 21 pixels; grid row 1 is the table's row 0, hence rowHeight(0).
    grid.SetRowHeight(1, 315);
    EXPECT_EQ(grid.rowHeight(0), 21);
    EXPECT_EQ(grid.RowHeight(1), 315);
    EXPECT_GT(grid.RowHeight(0), 0);   // the heading's own height
    // A column index past Cols() reads as width 0 rather than failing.
    EXPECT_EQ(grid.ColWidth(9), 0);    // no such column
}

TEST_F(FlexGridTest, CellColoursForACellARangeAndTheHeading)
{
    for (int r = 0; r < 4; ++r)
        grid.AddItem(QStringLiteral("%1\tv").arg(r));
    // Corners (2,0) and (3,3) take in every column of grid rows 2 and 3.
    grid.SetCellBackColor(2, 0, 3, 3, kLightRed);   // two whole rows
    grid.SetRow(0);
    grid.SetCol(3);
    // With one argument the colour goes to the current cell; row 0 makes that a header item, here
    // of column 3.
    grid.SetCellBackColor(QColor(185, 228, 255));   // one heading cell
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(grid.CellBackColorAt(2, c), kLightRed);
        EXPECT_EQ(grid.CellBackColorAt(3, c), kLightRed);
        EXPECT_FALSE(grid.CellBackColorAt(1, c).isValid()) << "an uncoloured cell reads as no colour";
    }
    EXPECT_EQ(grid.CellBackColor(), QColor(185, 228, 255));
    EXPECT_EQ(grid.horizontalHeaderItem(3)->background().color(), QColor(185, 228, 255));
    EXPECT_EQ(grid.item(1, 2)->background().color(), kLightRed);
}

// Rows get a first cell of 1 to 3, so grid rows 1 to 3 hold a, b, c in columns 1 to 3.
TEST_F(FlexGridTest, CurrentCellMovesRaiseLeaveThenEnter)
{
    for (int r = 0; r < 3; ++r)
        grid.AddItem(QStringLiteral("%1\ta\tb\tc").arg(r + 1));
    QStringList events;
    // Handlers read Row() and Col() at emit time, so LeaveCell shows the old cell and EnterCell
    // the new one.
    QObject::connect(&grid, &FlexGrid::LeaveCell, [&] {
        events.append(QStringLiteral("leave %1,%2").arg(grid.Row()).arg(grid.Col()));
    });
    QObject::connect(&grid, &FlexGrid::EnterCell, [&] {
        events.append(QStringLiteral("enter %1,%2").arg(grid.Row()).arg(grid.Col()));
    });
    QObject::connect(&grid, &FlexGrid::Click, [&] { events.append(QStringLiteral("click")); });

    grid.SetRow(2);
    grid.SetCol(1);
    grid.SetRow(2);   // no move, no events
    // Trace from 0,0: SetRow(2) changes only the row, SetCol(1) only the column, and each change
    // gives one leave/enter pair.
    EXPECT_EQ(events, (QStringList{"leave 0,0", "enter 2,0", "leave 2,0", "enter 2,1"}));
    EXPECT_EQ(grid.Text(), QStringLiteral("a"));
    EXPECT_EQ(grid.RowSel(), 2);
    // Grid row 2 is table row 1, since the heading is no table row.
    EXPECT_EQ(grid.currentRow(), 1);   // the table's own current cell follows

    events.clear();
    // Table item (2,3) is grid row 3, which is why the click enters 3,3; Click is raised after
    // EnterCell.
    const QRect cell = grid.visualItemRect(grid.item(2, 3));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(events, (QStringList{"leave 2,1", "enter 3,3", "click"}));
    EXPECT_EQ(grid.Text(), QStringLiteral("c"));

    // The heading row can be made current by code and written through Text.
    grid.SetRow(0);
    grid.SetText(QStringLiteral("Heading"));
    EXPECT_EQ(grid.horizontalHeaderItem(3)->text(), QStringLiteral("Heading"));
}

TEST_F(FlexGridTest, FixedColumnsNeverBecomeCurrentByMouse)
{
    grid.SetFixedCols(1);
    grid.AddItem(QStringLiteral("1\ta\tb\tc"));
    grid.SetRow(1);
    grid.SetCol(2);
    // Table item (0,0) lies in the fixed column; clicking it leaves the current column at 2.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(0, 0)).center());
    EXPECT_EQ(grid.Col(), 2);
    QSignalSpy downs(&grid, &FlexGrid::MouseDown);
    // A right click still raises MouseDown, with the button as its first argument.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, grid.visualItemRect(grid.item(0, 1)).center());
    ASSERT_EQ(downs.count(), 1);
    EXPECT_EQ(downs[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_FALSE(grid.CellBackColorAt(1, 0).isValid());   // its heading colour is no given colour
}

TEST_F(FlexGridTest, KeysAndFocusAreReported)
{
    grid.AddItem(QStringLiteral("1\ta"));
    grid.SetRow(1);
    grid.SetCol(1);
    QSignalSpy keys(&grid, &FlexGrid::KeyPress);
    // KeyPress carries the character code: the digit's character value, and 13 for Return.
    QTest::keyClick(&grid, Qt::Key_8);
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_EQ(keys.count(), 2);
    EXPECT_EQ(keys[0][0].toInt(), int('8'));
    EXPECT_EQ(keys[1][0].toInt(), 13);
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("a"));   // the grid itself edits nothing

    QSignalSpy focus(&grid, &FlexGrid::GotFocus);
    // The focus event is sent straight to the grid, so the count does not depend on the window
    // getting focus.
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&grid, &in);
    EXPECT_EQ(focus.count(), 1);
}

TEST_F(FlexGridTest, TopRowScrollsBelowTheHeading)
{
    // Painting is off while 300 rows are added and back on before any scroll checks.
    grid.SetRedraw(false);
    for (int r = 1; r <= 300; ++r)
        grid.AddItem(QStringLiteral("%1\tvalue").arg(r));
    grid.SetRedraw(true);
    // TopRow counts in grid rows, so the first scrolling row is 1, the row below the heading.
    EXPECT_EQ(grid.TopRow(), 1);
    grid.SetTopRow(120);
    EXPECT_EQ(grid.TopRow(), 120);
    EXPECT_EQ(grid.TextMatrix(grid.TopRow(), 0), QStringLiteral("120"));
    EXPECT_TRUE(grid.horizontalHeader()->isVisible());
    grid.SetTopRow(0);   // the heading is no scrolling row
    EXPECT_EQ(grid.TopRow(), 120);
    grid.SetTopRow(300);   // as far as the last page allows
    // Scroll value 0 shows grid row 1, so the furthest TopRow is the scroll bar's maximum plus 1;
    // asking for 300 stops there.
    EXPECT_EQ(grid.TopRow(), grid.verticalScrollBar()->maximum() + 1);
}

TEST_F(FlexGridTest, RedrawSwitchSuspendsPainting)
{
    grid.SetRedraw(false);
    EXPECT_FALSE(grid.Redraw());
    EXPECT_FALSE(grid.updatesEnabled());
    EXPECT_FALSE(grid.viewport()->updatesEnabled());
    grid.SetRedraw(true);
    EXPECT_TRUE(grid.updatesEnabled());
    EXPECT_TRUE(grid.viewport()->updatesEnabled());
}

TEST_F(FlexGridTest, CurrentCellGeometryInTwips)
{
    grid.SetColWidth(0, 1500);
    grid.SetColWidth(1, 900);
    grid.AddItem(QStringLiteral("a\tb"));
    grid.SetRowHeight(1, 315);
    grid.SetRow(1);
    grid.SetCol(1);
    EXPECT_EQ(grid.CellWidth(), 900);
    EXPECT_EQ(grid.CellHeight(), 315);
    // From the grid's own corner: its frame, then the heading row above the cell.
    EXPECT_EQ(grid.CellLeft(), 1500 + grid.viewport()->x() * 15);
    // Grid row 1 is the first table row, so its top is the viewport's own top.
    EXPECT_EQ(grid.CellTop(), grid.viewport()->y() * 15);
    // The viewport sits below the frame and the heading row, so its y in twips equals the heading
    // height plus the frame width.
    EXPECT_EQ(grid.viewport()->y() * 15, grid.RowHeight(0) + grid.frameWidth() * 15);
}

} // namespace
