// The layout applied to a real Explorer window: resizing, the grids' columns,
// the splitter dragged with the mouse, minimising and restoring, and closing
// the last window.

#include "LayoutTesting.h"

#include "ChartControl.h"
#include "FlexGrid.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <cmath>

using namespace layouttest;

namespace {

// Adds to the shared layout fixture a helper that sets the dose grid's columns before a resize, so
// a test can read back how the layout pass shares out the grid's width.
class LayoutWindowTest : public LayoutTest {
protected:
    // The exposure calculator's grid with columns of these widths.
    static FlexGrid *doseColumns(frmExplorer &w, std::initializer_list<int> widths)
    {
        // The grid gets as many columns as widths are given, and each width in twips in order:
        // {900, 600, 1800} makes three columns. The grid is returned so the caller can read the
        // widths back after a resize.
        FlexGrid *dose = w.grdDose;
        dose->SetCols(int(widths.size()));
        int c = 0;
        for (int width : widths)
            dose->SetColWidth(c++, width);
        return dose;
    }
};

TEST_F(LayoutWindowTest, ResizingLaysOutTheTabPagesAndPanelsAgain)
{
    frmExplorer &w = windowWithLog(explorertest::newLog(0, QStringLiteral("bb"), 3));
    selectTab(w, eTabCumulativeData);
    // The splitter's left edge is read once: resizing does not move it, so every expected x and
    // width in the loop is derived from it.
    const double P = left(w.imgSplitter);
    for (const QSize size : {QSize(1200, 800), QSize(700, 450), QSize(1600, 1000), QSize(1000, 700)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        w.resize(size);
        // A is the width left of the splitter plus 125, never under 5500. H is the height, rounded
        // and never under 4395, and the tab set's height T is H less 1485, never under 5425. At 15
        // twips a pixel, 800 pixels give H = 12000 and T = 10515, while 450 pixels give H = 6750
        // and T = max(5265, 5425) = 5425.
        const double A = std::max(twips(w.width(), &w) - P + 125, 5500.0);
        const double H = std::max(std::nearbyint(twips(w.height(), &w)), 4395.0);
        const double T = std::max(H - 1485, 5425.0);
        // A Cumultv (Data) page shorter than its panels leaves room for its bar down.
        const QScrollArea *page = w.scrCumulativeData;
        // The page scrolls when its content is taller than the viewport can hold. Its vertical bar
        // then takes width, so the bar's width in twips comes off before the label frames are
        // sized.
        const bool scrolls = page->widget()->height() > page->maximumViewportSize().height();
        const double bar = scrolls ? twips(page->verticalScrollBar()->sizeHint().width(), &w) : 0;
        // Of the four sizes only the 450-pixel one is under 600 high, so exactly that case has a
        // bar.
        EXPECT_EQ(scrolls, size.height() < 600) << "only the short windows scroll the page";
        // Frame 5 is the width less the bar, kept within 7100 to 11500, less 480; frame 4 is 285
        // narrower. The label checks below scale by W1 / 6335, so with W1 = 6335 the Leq label
        // sits at exactly 600.
        const double W0 = std::clamp(A - bar, 7100.0, 11500.0) - 480, W1 = W0 - 285;

        // The tab set starts 85 twips right of the splitter at the top, is A - 240 wide (rounded)
        // and T high.
        EXPECT_EQ(TwipsRect(w.tabLog), QRectF(P + 85, 0, std::nearbyint(A - 240), T));
        // The pixel x must equal the twips x converted on its own, with no other rounding on the
        // way.
        EXPECT_EQ(w.tabLog->x(), TwipsToPixels(P + 85, &w)) << "placed in pixels from its twips";
        EXPECT_EQ(height(w.tvwTreeView), H - 30);
        EXPECT_EQ(width(w.picTab(0)), A - 480);
        EXPECT_EQ(height(w.picTab(0)), T - 540);
        EXPECT_EQ(height(w.chaTab(0)), T - 540);
        EXPECT_EQ(width(w.grdDose), A - 480);
        EXPECT_EQ(height(w.grdDose), T - 1140);
        EXPECT_EQ(left(w.fraInterval), A - 2310);
        EXPECT_EQ(top(w.fraDisplayBy), T + 120) << "below the tab set, never over it";
        EXPECT_EQ(top(w.fraDefaultData(2)), T + 120);
        // The Cumultv (Data) labels spread over the width.
        EXPECT_EQ(width(w.fraDefaultData(5)), W0);
        EXPECT_EQ(width(w.fraDefaultData(4)), W1);
        EXPECT_DOUBLE_EQ(left(w.lblLeq(0)), 600 * W1 / 6335);
        EXPECT_DOUBLE_EQ(left(w.lblLeq(1)), left(w.lblLeq(0)));
        EXPECT_EQ(left(w.lblLepdETA(0)), 2380);
        // This label scales with the width like the Leq label, but it is never closer than 480
        // twips to it.
        EXPECT_DOUBLE_EQ(left(w.lblText(43)), std::min(120 * W1 / 6335, left(w.lblLeq(0)) - 480));
        EXPECT_DOUBLE_EQ(left(w.lblLns(0)), left(w.lblLn(0)) - 480) << "Lns: follows the first value";
        EXPECT_EQ(top(w.cmdApplyChanges), T - 795);
    }
}

TEST_F(LayoutWindowTest, HiddenPanelsPutTheDisplayOptionsUnderTheTree)
{
    // The option is set before the window exists, so it already holds at the first layout.
    Options().DefaultCumulativePanel = clsOptions::ePanelHidden;
    frmExplorer &w = windowWithLog(explorertest::newLog(0, QStringLiteral("bb"), 3));
    const double H = std::nearbyint(twips(w.height(), &w));
    // With the panels hidden the tree has the fixed width 3915 and leaves 1485 twips below it for
    // the display frame, while the tab set takes the full height less 30.
    EXPECT_EQ(width(w.tvwTreeView), 3915);
    EXPECT_EQ(height(w.tvwTreeView), H - 1485);
    // The frame is 1335 high and starts 1365 above the bottom, so it ends at H - 30, level with
    // the tab set.
    EXPECT_EQ(TwipsRect(w.fraDisplayBy), QRectF(0, H - 1365, 3915, 1335));
    EXPECT_EQ(height(w.tabLog), H - 30);
}

TEST_F(LayoutWindowTest, GridColumnsShareTheGridsWidth)
{
    frmExplorer &w = windowWithLog(explorertest::newLog(0, QStringLiteral("bb"), 3));
    FlexGrid *dose = doseColumns(w, {900, 600, 1800});
    w.resize(1100, 750);
    // Each width goes through whole pixels (15 twips).
    EXPECT_NEAR(dose->ColWidth(0), 1750, 8);
    // What is left after the first column and 360 twips goes to the other columns in proportion to
    // their set widths: 600 : 1800 is 1 : 3, so a quarter and three quarters. Each check allows
    // one pixel.
    const double avail = width(dose) - 1750 - 360;
    EXPECT_NEAR(dose->ColWidth(1), avail / 4, 15);
    EXPECT_NEAR(dose->ColWidth(2), avail * 3 / 4, 15);
    EXPECT_TRUE(dose->Redraw());

    // A grid that was not drawing stays so; the pass does not switch it on.
    dose->SetRedraw(false);
    // A new size is needed so that the layout pass runs again.
    w.resize(1150, 750);
    EXPECT_FALSE(dose->Redraw());
    dose->SetRedraw(true);
}

TEST_F(LayoutWindowTest, AGridWhoseOtherColumnsHaveNoWidthKeepsPainting)
{
    frmExplorer &w = windowWithLog(explorertest::newLog(0, QStringLiteral("bb"), 3));
    // With the other columns at zero, their proportional share has a total of 0 to divide by. The
    // table view gets the same case: four columns, with all but the first set to 0.
    FlexGrid *dose = doseColumns(w, {900, 0, 0});
    QStandardItemModel model(5, 4);
    w.grdTable->setModel(&model);
    for (int c = 1; c < 4; ++c)
        w.grdTable->setColumnWidth(c, 0);

    w.resize(1000, 650);
    EXPECT_TRUE(dose->Redraw());
    EXPECT_TRUE(dose->updatesEnabled());
    EXPECT_TRUE(w.grdTable->updatesEnabled());
    EXPECT_NEAR(dose->ColWidth(0), 1750, 8);
    EXPECT_EQ(dose->ColWidth(1), 0) << "nothing to share by: left as it was";
    // The table's first column gets the same 1750 twips, converted to the table's own pixels.
    EXPECT_EQ(w.grdTable->columnWidth(0), TwipsToPixels(1750, w.grdTable));
    EXPECT_EQ(w.grdTable->columnWidth(2), 0);
    // The model is a local that dies at the end of the test, so the view is detached from it
    // first.
    w.grdTable->setModel(nullptr);
}

TEST_F(LayoutWindowTest, TheSplitterIsDraggedAndDropped)
{
    frmExplorer &w = newWindow();
    // W is the outer frame's width, while H is the inner height, rounded.
    const double W = twips(w.frameGeometry().width(), &w);
    const double H = std::nearbyint(twips(w.height(), &w));
    QWidget *grip = w.imgSplitter;
    const double start = left(grip);
    // The first case needs the grip clear of the window's left edge.
    ASSERT_GE(start, 1000);

    // Moving over the grip without a press drags nothing.
    QTest::mouseMove(grip, QPoint(2, 100));
    // The bar that follows a drag is hidden whenever no drag is under way.
    EXPECT_TRUE(w.picSplitter->isHidden());

    // The cases run in order on one window, and each starts where the last one dropped.
    struct Case {
        const char *what;
        int byPixels;        // where the pointer goes, from the grip's left edge
        double bar;          // where the bar stops
        double tree;         // the tree's width after the drop
    };
    // Negative: the pixels from the grip back to the window's left edge. 20 more goes past it, and
    // there the bar stops at 500 while the tree drops at 1000. Moving by the window's whole width
    // lands both at W - 500.
    const int toLeftEdge = -TwipsToPixels(left(grip), grip);
    const Case cases[] = {
        {"past the left edge", toLeftEdge - 20, 500, 1000},
        // From the tree at 1000: 200 pixels right is 4000 twips.
        {"to the middle", 200, 4000, 4000},
        {"past the right edge", TwipsToPixels(W, grip), W - 500, W - 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const double gripLeft = left(grip);
        QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(2, 100));
        ASSERT_TRUE(w.picSplitter->isVisible());
        // While dragging, the bar is 36 twips wide and H - 20 high, and it starts where the grip
        // is.
        EXPECT_EQ(TwipsRect(w.picSplitter), QRectF(gripLeft, 0, 36, H - 20)) << "the bar starts on the grip";
        EXPECT_EQ(width(w.tvwTreeView), gripLeft) << "nothing moves while dragging";
        QTest::mouseMove(grip, QPoint(c.byPixels, 100));
        EXPECT_EQ(left(w.picSplitter), c.bar);
        EXPECT_EQ(width(w.tvwTreeView), gripLeft);
        QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(c.byPixels, 100));
        EXPECT_TRUE(w.picSplitter->isHidden());
        EXPECT_EQ(width(w.tvwTreeView), c.tree);
        EXPECT_EQ(left(grip), c.tree);
        // The content follows 85 twips right of the tree, as in the resizing test.
        EXPECT_EQ(left(w.picDefault), c.tree + 85);
    }
}

TEST_F(LayoutWindowTest, HiddenPanelsPutTheSplitterBackAfterADrop)
{
    Options().DefaultCumulativePanel = clsOptions::ePanelHidden;
    frmExplorer &w = newWindow();
    // Dragged 150 pixels to the right with the panels hidden, the tree and the grip still come
    // back to the fixed 3915 on the drop.
    QTest::mousePress(w.imgSplitter, Qt::LeftButton, {}, QPoint(2, 100));
    QTest::mouseMove(w.imgSplitter, QPoint(150, 100));
    QTest::mouseRelease(w.imgSplitter, Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_EQ(width(w.tvwTreeView), 3915);
    EXPECT_EQ(left(w.imgSplitter), 3915);
}

// A main window that closes its Explorer windows when it closes.
class MainWindow : public QMainWindow {
public:
    // The area is created by its member initialiser before this body runs. The window is shown and
    // exposed here, so the sizes that tests read are real.
    explicit MainWindow(QSize size)
    {
        setCentralWidget(area);
        resize(size);
        show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
    }
    QMdiArea *area = new QMdiArea;

    // Each Explorer gets its own sub-window, which is deleted when it closes, taking the Explorer
    // with it. The QPointer returned lets a test see that deletion as a null.
    QPointer<frmExplorer> openExplorer()
    {
        auto *explorer = new frmExplorer;
        QMdiSubWindow *frame = area->addSubWindow(explorer);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->showMaximized();
        return explorer;
    }
    // Works because addSubWindow makes the sub-window the Explorer's parent.
    static QMdiSubWindow *frameOf(const frmExplorer *w) { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); }

protected:
    // The sub-windows are closed before the close is accepted. The last test checks that the last
    // Explorer then goes rather than being minimised.
    void closeEvent(QCloseEvent *event) override
    {
        area->closeAllSubWindows();
        event->accept();
    }
};

TEST_F(LayoutWindowTest, TheLastExplorerWindowIsMinimisedInsteadOfClosed)
{
    MainWindow main(QSize(1100, 750));
    QPointer<frmExplorer> first = main.openExplorer();
    QMdiSubWindow *frame = MainWindow::frameOf(first);
    const QRectF tree = TwipsRect(first->tvwTreeView);

    // The refresh count is taken before each step, so exactly one refresh per change of state can
    // be checked.
    int refreshes = int(shell.refreshes.size());
    // The Explorer refuses the close, so close() returns false and the frame is minimised instead.
    EXPECT_FALSE(frame->close()) << "the close box of the only window";
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_EQ(shell.refreshes.size(), refreshes + 1) << "minimising refreshes the commands";
    EXPECT_EQ(TwipsRect(first->tvwTreeView), tree) << "a minimised window is not laid out";

    // Restoring refreshes the commands once and lays out.
    refreshes = int(shell.refreshes.size());
    frame->showNormal();
    frame->resize(900, 600);
    EXPECT_EQ(shell.refreshes.size(), refreshes + 1);
    // After restoring, the tree's height follows the same floor of 4395 less 30 as in the resizing
    // test.
    EXPECT_EQ(height(first->tvwTreeView), std::max(std::nearbyint(twips(first->height(), first)), 4395.0) - 30);

    // With two windows, closing one closes it.
    QPointer<frmExplorer> second = main.openExplorer();
    EXPECT_TRUE(MainWindow::frameOf(second)->close());
    // The deletion can come after close() returns, so it is waited for.
    QTRY_VERIFY(second.isNull());
    EXPECT_FALSE(frame->close()) << "the only one again";
    EXPECT_FALSE(first.isNull());

    // Closing by code is let through.
    first->Unload();
    QTRY_VERIFY(first.isNull());
}

// A maximised Explorer window on the screens people use shows every frame below
// the tab set whole, whichever summary panels are chosen, and its tab set
// reaches its right edge.
TEST_F(LayoutWindowTest, AMaximisedWindowShowsEveryPanelWholeAndNoStripAtItsRight)
{
    // Channel B is turned on, and the log is put in a data set in a file. The tree key clicked
    // below is built from the three ids.
    auto log = explorertest::newLog(0, QStringLiteral("bb"), 3);
    log->IsChannelBOn = true;
    const auto set = explorertest::newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {log});
    const auto file = addFile(QStringLiteral("/d/site.xml"), {set});
    for (const QSize screen : {QSize(1280, 800), QSize(1366, 768), QSize(1600, 900), QSize(1920, 1080)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(screen.width()).arg(screen.height()).toStdString());
        MainWindow main(screen);
        QPointer<frmExplorer> w = main.openExplorer();
        // The maximised state can arrive after the show, so it is waited for.
        ASSERT_TRUE(QTest::qWaitFor([&w] { return MainWindow::frameOf(w)->isMaximized(); }));
        click(*w, QStringLiteral("L%1I%2F%3").arg(log->LogId).arg(set->InsDataId).arg(file->FileId));
        ASSERT_TRUE(w->IsLogDisplayed());
        const QRect inside = w->rect();
        for (int panels = 0; panels <= 2; ++panels) {
            SCOPED_TRACE(panels);
            // The click lands 8 pixels in from the radio button's left edge, half way down.
            QTest::mouseClick(w->optCumPanels(panels), Qt::LeftButton, {}, QPoint(8, w->optCumPanels(panels)->height() / 2));
            ASSERT_TRUE(w->optCumPanels(panels)->isChecked());
            // The two fixed frames plus whichever default-data frames are visible. Option 0 shows
            // two of them and the others show one, which gives 4 or 3.
            QList<QWidget *> strip{w->fraDisplayBy, w->fraDfltCum};
            for (int i = 0; i <= 3; ++i)
                if (w->fraDefaultData(i)->isVisible())
                    strip.append(w->fraDefaultData(i));
            EXPECT_EQ(strip.size(), panels == 0 ? 4 : 3);
            for (QWidget *frame : strip) {
                SCOPED_TRACE(frame->objectName().toStdString() + " " + frame->property("text").toString().toStdString());
                EXPECT_TRUE(inside.contains(frame->geometry()))
                    << frame->geometry().x() << "," << frame->geometry().y() << " " << frame->width() << " x "
                    << frame->height() << " in " << inside.width() << " x " << inside.height();
                EXPECT_GE(frame->y(), w->tabLog->geometry().bottom()) << "below the tab set";
                // Every label of a panel lies within it.
                for (QLabel *label : frame->findChildren<QLabel *>()) {
                    if (label->isVisible()) {
                        EXPECT_TRUE(frame->rect().contains(label->geometry())) << label->text().toStdString();
                    }
                }
            }
        }
        const int strip = inside.right() - w->tabLog->geometry().right();
        EXPECT_GE(strip, 0);
        // The gap between the tab set's right edge and the window's may be up to 30 twips, plus
        // one pixel for rounding.
        EXPECT_LE(strip, TwipsToPixels(30, w) + 1) << "the tab set leaves a strip at the right";
        // Closing also closes the Explorer through closeEvent, before the next screen size is
        // tried.
        main.close();
    }
}

TEST_F(LayoutWindowTest, ClosingTheMainWindowClosesTheLastExplorerWindow)
{
    MainWindow main(QSize(900, 600));
    QPointer<frmExplorer> explorer = main.openExplorer();
    QMdiSubWindow *frame = MainWindow::frameOf(explorer);
    ASSERT_TRUE(main.close());
    // The rule for the last window does not apply when the main window is closing, so the frame is
    // not minimised.
    EXPECT_FALSE(frame->isMinimized());
    QTRY_VERIFY(explorer.isNull());
}

} // namespace
