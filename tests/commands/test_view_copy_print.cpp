// Edit > Copy, Edit > Copy Values and File > Print > Current View on the real
// main window with the program's own views: each runs when its rule allows it
// and reaches the view of the current tab.

#include "CommandsTesting.h"

#include "PrinterChooser.h"
#include "TabSet.h"

#include <QMimeData>
#include <QPrinter>
#include <QTabBar>

using namespace commandstest;

namespace {

namespace M = MenuCode;

// The print dialog, cancelled; it counts how often it was shown.
class CancellingChooser : public PrinterChooser {
public:
    CancellingChooser() { SetPrinterChooser(this); }
    ~CancellingChooser() override { SetPrinterChooser(nullptr); }
    std::unique_ptr<QPrinter> ChoosePrinter(QWidget *, int) override
    {
        ++shown;
        return nullptr;
    }
    int shown = 0;
};

class ViewCopyPrintTest : public CommandsTest {
protected:
    static void clickTab(frmExplorer &w, int t)
    {
        QTabBar *bar = w.tabLog->tabBar();
        ASSERT_TRUE(w.tabLog->TabVisible(t)) << t;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
        ASSERT_EQ(w.tabLog->Tab(), t);
    }
    static const QMimeData &clipboard()
    {
        static const QMimeData none;
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data ? *data : none;
    }
};

TEST_F(ViewCopyPrintTest, TheCommandsRunTheViewsOfTheCurrentTab)
{
    mdiMain &main = activeMain();
    addFile(QStringLiteral("A"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                              {makeLog(0, QStringLiteral("a1"), 12)})});
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:a1"));
    ASSERT_TRUE(w.IsLogDisplayed());
    CancellingChooser chooser;

    // On the Full Log's tab strip: a picture, then the values.
    clickTab(w, eTabFullLog);
    w.tabLog->tabBar()->setFocus();
    EXPECT_TRUE(main.UpdateCommandStates(M::Edit, 1, false));
    EXPECT_TRUE(main.UpdateCommandStates(M::Edit, 2, true));
    main.RunMenuCommand(M::Edit, 1);
    EXPECT_TRUE(clipboard().hasImage());
    EXPECT_FALSE(clipboard().hasText());
    main.RunMenuCommand(M::Edit, 2);
    EXPECT_TRUE(clipboard().text().startsWith(QStringLiteral("Time"))) << qPrintable(clipboard().text());

    // Copy Values is a chart's: on the exposure calculator it does not apply, and
    // the menu command leaves the clipboard alone.
    clickTab(w, eTabExpCalc);
    w.tabLog->tabBar()->setFocus();
    EXPECT_TRUE(main.UpdateCommandStates(M::Edit, 1, false));
    EXPECT_FALSE(main.UpdateCommandStates(M::Edit, 2, true));
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    main.RunMenuCommand(M::Edit, 2);
    EXPECT_EQ(clipboard().text(), QStringLiteral("kept"));
    main.RunMenuCommand(M::Edit, 1);
    EXPECT_TRUE(clipboard().text().startsWith(QStringLiteral("No.\t"))) << qPrintable(clipboard().text());

    // Current View from the Print menu and from the tab's popup: the print dialog.
    EXPECT_TRUE(main.UpdateCommandStates(M::Print, 5, false));
    EXPECT_TRUE(main.UpdateCommandStates(M::TabPopup, 8, false));
    main.RunMenuCommand(M::Print, 5);
    main.RunMenuCommand(M::TabPopup, 8);
    EXPECT_EQ(chooser.shown, 2);
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(ViewCopyPrintTest, AClickOnATabMakesTheTabSetTheActiveControl)
{
    mdiMain &main = activeMain();
    main.resize(1200, 800);   // every tab of the strip in sight
    addFile(QStringLiteral("A"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                              {makeLog(0, QStringLiteral("a1"), 12)})});
    frmExplorer &w = explorer(main);
    struct Case {
        int tab;
        const char *control;   // the active control after the click
        bool copy, values;     // Edit > Copy and Copy Values enabled
    } const cases[] = {
        {eTabFullLog, "tabLog", true, true},
        {eTabIntervalsTable, "tabLog", true, false},
        {eTabIntervalsGraph, "tabLog", true, true},
        {eTabCumulativeGraph, "tabLog", true, true},
        {eTabCumulativeData, "tabLog", true, false},
        // The calculator's first fill hands the focus on to its grid.
        {eTabExpCalc, "grdDose", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        // The tree has the focus; the tab clicked may already be the current one.
        clickNode(w, QStringLiteral("L:a1"));
        ASSERT_EQ(ActiveControlName(&w), "tvwTreeView");
        clickTab(w, c.tab);
        EXPECT_EQ(ActiveControlName(&w), c.control);
        main.EnableMenusAndButtons(M::Edit);
        EXPECT_EQ(main.mnuEdit(1)->isEnabled(), c.copy);
        EXPECT_EQ(main.mnuEdit(2)->isEnabled(), c.values);
        EXPECT_EQ(w.IsCopyable(false), c.copy);
        EXPECT_EQ(w.IsCopyable(true), c.values);

        // Copy takes the tab's view, not the tree's node.
        QGuiApplication::clipboard()->clear();
        main.RunMenuCommand(M::Edit, 1);
        EXPECT_EQ(main.mStrCopiedNodeKey, "");
        EXPECT_TRUE(clipboard().hasImage() || clipboard().hasText());
        EXPECT_EQ(DraggedNodeKey(&clipboard()), "");
    }
}

} // namespace
