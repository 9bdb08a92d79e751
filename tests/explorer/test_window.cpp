// The Explorer window as loaded: its controls and lists, its own options, the
// start page with its hover pictures and actions, and activation.

#include "ExplorerTesting.h"

#include "ChartControl.h"
#include "ControlGeometry.h"
#include "FlexGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include "IntervalList.h"
#include <QPushButton>
#include <QRadioButton>

using namespace explorertest;

namespace {

// Adds nothing to ExplorerTest.
class WindowTest : public ExplorerTest {};

// Reads the combo's entries in list order so whole lists can be compared at once.
QStringList items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

TEST_F(WindowTest, LoadPreparesTheControlsAndTheirTexts)
{
    frmExplorer &w = newWindow();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("CorvexPro Explorer"));
    // The criterion and exchange-rate lists are filled at load with fixed values in ascending
    // order.
    EXPECT_EQ(items(w.cboCriterion), QStringList({QStringLiteral("75"), QStringLiteral("80"), QStringLiteral("85"), QStringLiteral("90")}));
    EXPECT_EQ(items(w.cboExchRate), QStringList({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}));
    QStringList tabs;
    for (int i = 0; i < w.tabLog->count(); ++i)
        tabs << w.tabLog->TabCaption(i);
    // TabCaption gives the caption each tab was given at load, in tab order.
    EXPECT_EQ(tabs, QStringList({QStringLiteral("Full Log"), QStringLiteral("Intervals (Table)"),
                                 QStringLiteral("Intervals (Graph)"), QStringLiteral("Cumultv (Graph)"),
                                 QStringLiteral("Noise Rating"), QStringLiteral("Compare HPD"),
                                 QStringLiteral("Cumultv (Data)"), QStringLiteral("Exp Calc")}));
    // Control arrays are called with an index; both factory-cal labels get the same tooltip.
    EXPECT_EQ(w.lblFactoryCal(0)->toolTip(), QStringLiteral("Factory Cal Due"));
    EXPECT_EQ(w.lblFactoryCal(1)->toolTip(), QStringLiteral("Factory Cal Due"));
    EXPECT_EQ(w.cmdLegend->toolTip(), QStringLiteral("Legend"));
    EXPECT_EQ(w.cmdLegend->text(), QStringLiteral("Legend"));
    EXPECT_EQ(w.fraDfltCum->title(), QStringLiteral("Cumulative Panel"));
    EXPECT_EQ(w.optCumPanels(0)->text(), QStringLiteral("Channels A and B"));
    EXPECT_EQ(w.fraDefaultData(3)->title(), QStringLiteral("Advanced"));
    EXPECT_EQ(w.fraDefaultData(7)->title(), QStringLiteral("Channel B"));
    EXPECT_EQ(w.lblText(52)->text(), QStringLiteral("Criterion"));
    EXPECT_EQ(w.lblText(43)->text(), QStringLiteral("Leq"));
    EXPECT_EQ(w.cmdApplyChanges->text(), QStringLiteral("Apply..."));
    EXPECT_EQ(w.fraZoom->title(), QStringLiteral("Zoom Range"));
    // These members hold the start values that the load sets before any log is shown.
    EXPECT_TRUE(w.gBlnShowNote);
    EXPECT_TRUE(w.gBlnShowLegend);
    EXPECT_FALSE(w.gBlnShowZoomPanel);
    EXPECT_FALSE(w.mBlnFromCode);
    EXPECT_EQ(w.mObjHP, nullptr);
    EXPECT_EQ(w.mIntCorrectionFactor, 0);
    // The tree comes first in the window's tab order.
    QWidget *first = w.nextInFocusChain();
    while (first != &w && !(first->focusPolicy() & Qt::TabFocus))
        first = first->nextInFocusChain();
    EXPECT_EQ(first, w.tvwTreeView);
    // At load only chart 0 exists, as a child of its tab page; picTab 2 to 5 do not exist yet.
    EXPECT_TRUE(w.chaTab.exists(0));
    EXPECT_EQ(w.chaTab(0)->parentWidget(), w.picTab(0));
    for (int t : {2, 3, 4, 5})
        EXPECT_FALSE(w.picTab.exists(t)) << t;
}

TEST_F(WindowTest, EveryControlOfTheDesignIsThere)
{
    frmExplorer &w = newWindow();
    // lblText runs from 0 to 81 with no gaps, and 82 is past its end.
    for (int i = 0; i <= 81; ++i)
        EXPECT_TRUE(w.lblText.exists(i)) << "lblText " << i;
    EXPECT_FALSE(w.lblText.exists(82));
    for (int i = 0; i <= 7; ++i)
        EXPECT_TRUE(w.fraDefaultData.exists(i)) << i;
    // All ten lblLn labels sit on panel 4.
    for (int j = 0; j <= 9; ++j)
        EXPECT_EQ(w.lblLn(j)->parentWidget(), w.fraDefaultData(4)) << j;

    // Value labels by panel, as the views fill them.
    struct Member {
        // A pointer to a ControlArray member of ExplorerControls, applied to the window below, so
        // one table can check labels from many arrays.
        ControlArray<QLabel> ExplorerControls::*array;
        int index;
        int panel;
    } const members[] = {
        {&ExplorerControls::lblLeqA, 1, 0},       {&ExplorerControls::lblPeakB, 1, 1},
        {&ExplorerControls::lblLeqA, 2, 2},       {&ExplorerControls::lblTWA8, 0, 2},
        {&ExplorerControls::lblLepdMTA, 1, 2},    {&ExplorerControls::lblUserCal, 1, 3},
        {&ExplorerControls::lblCriterion, 1, 3},  {&ExplorerControls::lblLeq, 0, 4},
        {&ExplorerControls::lblDoseHour, 0, 4},   {&ExplorerControls::lblStartT, 1, 6},
        {&ExplorerControls::lblLength, 0, 6},     {&ExplorerControls::lblLeq, 1, 7},
        {&ExplorerControls::lblLepdETB, 0, 7},    {&ExplorerControls::lblPA2hr, 1, 7},
    };
    for (const Member &m : members) {
        // w.*(m.array) picks the array on this window, and the call picks the label at the index.
        QLabel *label = (w.*(m.array))(m.index);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->parentWidget(), w.fraDefaultData(m.panel)) << qPrintable(label->objectName()) << m.index;
    }
    // An index the array lacks gives null rather than a failure, which the loop above relies on
    // for its ASSERT_NE.
    EXPECT_EQ(w.lblLeqA(0), nullptr) << "an index the design does not have";
    // Panels nest: panel 4 lies inside panel 5, which also holds the channel-B check box.
    EXPECT_EQ(w.fraDefaultData(4)->parentWidget(), w.fraDefaultData(5));
    EXPECT_EQ(w.chkChannelB->parentWidget(), w.fraDefaultData(5));
    EXPECT_EQ(w.cboCriterion->parentWidget(), w.fraDefaultData(6));
    EXPECT_EQ(w.optDisplayBy(0)->parentWidget(), w.Frame1);
    EXPECT_EQ(w.optDisplayBy(3)->parentWidget(), w.Frame2);
    EXPECT_EQ(w.cmdReset(1)->parentWidget(), w.fraDose);
    EXPECT_EQ(w.lstZoom(1)->parentWidget(), w.fraZoom);
    EXPECT_EQ(w.lblHPDRes(4)->parentWidget(), w.fraHPD);
    EXPECT_EQ(w.grdDose->parentWidget(), w.tabLog);
    // The in-place editors and the splitter picture start hidden even inside the window.
    EXPECT_FALSE(w.cboEd->isVisibleTo(&w));
    EXPECT_FALSE(w.txtEd->isVisibleTo(&w));
    EXPECT_FALSE(w.picSplitter->isVisibleTo(&w));
}

TEST_F(WindowTest, EachWindowHasItsOwnCopyOfTheOptions)
{
    Options().FilesOnTreeView = clsOptions::eHideFileNames;
    frmExplorer &w = newWindow();
    // The window holds its own copy, so a later change to the shared Options() does not reach it.
    EXPECT_NE(w.mObjOptions.get(), &Options());
    EXPECT_EQ(w.mObjOptions->FilesOnTreeView, clsOptions::eHideFileNames);
    Options().FilesOnTreeView = clsOptions::eDisplayFilesAsNodes;
    EXPECT_EQ(w.mObjOptions->FilesOnTreeView, clsOptions::eHideFileNames);
}

TEST_F(WindowTest, StartPageButtonsShowTheirTwinsAndRunTheirActions)
{
    frmExplorer &w = newWindow();
    StartPage *page = w.picDefault;
    ASSERT_TRUE(page->isVisible());
    // Each of the ButtonCount pictures has a hover twin laid over it, shown only while the pointer
    // is over it.
    for (int i = 0; i < StartPage::ButtonCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(page->normal(i)->pixmap().isNull()) << "the picture is drawn";
        EXPECT_FALSE(page->hover(i)->pixmap().isNull());
        // The picture is 220 by 117 pixels and 3300 by 1755 twips, 15 twips to the pixel each way.
        EXPECT_EQ(page->normal(i)->pixmap().size(), QSize(220, 117));
        EXPECT_FALSE(page->hover(i)->isVisible());
        EXPECT_EQ(TwipsRect(page->normal(i)), TwipsRect(page->hover(i))) << "the twin covers the picture";
        EXPECT_EQ(TwipsRect(page->normal(i)).size(), QSizeF(3300, 1755));
    }
    // Two rows of three, in the order of the grid.
    EXPECT_EQ(TwipsRect(page->imgDownload).top(), TwipsRect(page->imgSettings).top());
    // Download is left of OpenFile in the top row and above UpdateHPD, which starts in the same
    // column.
    EXPECT_LT(TwipsRect(page->imgDownload).left(), TwipsRect(page->imgOpenFile).left());
    EXPECT_LT(TwipsRect(page->imgDownload).top(), TwipsRect(page->imgUpdateHPD).top());
    EXPECT_EQ(TwipsRect(page->imgUpdateHPD).left(), TwipsRect(page->imgDownload).left());

    // Hovering shows the twin; moving on to a neighbour keeps both; the background hides them.
    pointAt(page->imgDownload, page->imgDownload->rect().center());
    EXPECT_TRUE(page->imgDownloadHov->isVisible());
    pointAt(page->imgOpenFile, page->imgOpenFile->rect().center());
    EXPECT_TRUE(page->imgOpenFileHov->isVisible());
    EXPECT_TRUE(page->imgDownloadHov->isVisible());
    // A point on the page background away from every picture hides all the twins.
    pointAt(page, QPoint(2, 2));
    for (int i = 0; i < StartPage::ButtonCount; ++i)
        EXPECT_FALSE(page->hover(i)->isVisible()) << i;

    // Each twin runs its own action.
    const StartPageAction expected[] = {StartPageAction::Download, StartPageAction::OpenFile,
                                        StartPageAction::Settings, StartPageAction::UpdateHPD,
                                        StartPageAction::Manual, StartPageAction::Products};
    // Each twin is lit by hovering its picture, clicked, and then hidden again via the background,
    // so every click adds exactly one action, stored as the enum's int.
    for (int i = 0; i < StartPage::ButtonCount; ++i) {
        pointAt(page->normal(i), page->normal(i)->rect().center());
        ASSERT_TRUE(page->hover(i)->isVisible()) << i;
        QTest::mouseClick(page->hover(i), Qt::LeftButton, {}, page->hover(i)->rect().center());
        ASSERT_EQ(host.actions.size(), i + 1);
        EXPECT_EQ(host.actions.last(), int(expected[i]));
        pointAt(page, QPoint(2, 2));
    }
}

TEST_F(WindowTest, AnUnavailableButtonNeitherLightsNorRuns)
{
    frmExplorer &w = newWindow();
    StartPage *page = w.picDefault;
    pointAt(page->imgDownload, page->imgDownload->rect().center());
    ASSERT_TRUE(page->imgDownloadHov->isVisible());

    // The download became unavailable while its twin was lit: the click is refused.
    host.unavailable = {int(StartPageAction::Download)};
    // UpdateStartPageButtons marks each twin whose action the host reports as unavailable with the
    // Tag "*" and clears the others.
    w.UpdateStartPageButtons();
    EXPECT_EQ(page->imgDownloadHov->Tag, QStringLiteral("*"));
    EXPECT_TRUE(page->imgOpenFileHov->Tag.isEmpty());
    // A lit twin whose Tag is "*" records no action when clicked.
    QTest::mouseClick(page->imgDownloadHov, Qt::LeftButton, {}, page->imgDownloadHov->rect().center());
    EXPECT_TRUE(host.actions.isEmpty());

    pointAt(page, QPoint(2, 2));
    pointAt(page->imgDownload, page->imgDownload->rect().center());
    // Once hidden, a marked twin is not lit again by hovering.
    EXPECT_FALSE(page->imgDownloadHov->isVisible());
    QTest::mouseClick(page->imgDownload, Qt::LeftButton, {}, page->imgDownload->rect().center());
    EXPECT_TRUE(host.actions.isEmpty()) << "the picture itself has no action";

    // Activation refreshes the commands and the buttons for this window.
    host.unavailable.clear();
    // Activate asks the shell for one refresh, passing -1, and reruns the button update, which
    // clears the mark now that Download is available.
    const int refreshes = shell.refreshes.size();
    w.Activate();
    EXPECT_EQ(shell.refreshes.size(), refreshes + 1);
    EXPECT_EQ(shell.refreshes.last(), -1);
    EXPECT_TRUE(page->imgDownloadHov->Tag.isEmpty());

    // Without a main window nothing can run.
    SetExplorerHost(nullptr);
    // With no host set every action counts as unavailable, so every twin is marked.
    w.UpdateStartPageButtons();
    for (int i = 0; i < StartPage::ButtonCount; ++i)
        EXPECT_EQ(page->hover(i)->Tag, QStringLiteral("*")) << i;
}

} // namespace
