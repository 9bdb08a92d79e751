#pragma once
// Fixture of the layout, wheel and mouse tests: the Explorer window fixture with
// one log opened from the tree, tabs chosen on the tab strip, and sizes read in
// twips as the layout gives them.

#include "ExplorerTesting.h"

#include "ControlGeometry.h"
#include "Twips.h"

#include <QTabBar>

namespace layouttest {

class LayoutTest : public explorertest::ExplorerTest {
protected:
    // A window of the given size with the log opened from the tree.
    frmExplorer &windowWithLog(const std::shared_ptr<clsLog> &log, QSize size = QSize(1200, 800))
    {
        const auto set = explorertest::newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {log});
        const auto file = addFile(QStringLiteral("/d/site.xml"), {set});
        frmExplorer &w = newWindow();
        countFills(w);
        w.resize(size);
        const QChar tag = log->Mode() == 0 ? NodeTag::Broadband : log->Mode() == 1 ? NodeTag::Octave : NodeTag::ThirdOctave;
        click(w, QStringLiteral("%1%2I%3F%4").arg(tag).arg(log->LogId).arg(set->InsDataId).arg(file->FileId));
        EXPECT_TRUE(w.IsLogDisplayed());
        return w;
    }

    static void selectTab(frmExplorer &w, int t)
    {
        QTabBar *bar = w.tabLog->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
        ASSERT_EQ(w.tabLog->Tab(), t);
    }

    static double twips(int pixels, const QWidget *w) { return PixelsToTwips(pixels, w); }
    static double left(const QWidget *c) { return TwipsRect(c).left(); }
    static double top(const QWidget *c) { return TwipsRect(c).top(); }
    static double width(const QWidget *c) { return TwipsRect(c).width(); }
    static double height(const QWidget *c) { return TwipsRect(c).height(); }
};

} // namespace layouttest
