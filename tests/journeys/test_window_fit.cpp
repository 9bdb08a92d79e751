// The windows fit whatever the desktop: the program's own font for every window,
// interval lines that fit their lists (on a screen scaled twice too), a tree that
// scrolls sideways for a long caption, and Explorer windows that come back from
// maximised, or from a cascade, at a usable size inside the main window.

#include "JourneyTesting.h"
#include "IntervalList.h"

#include "LayoutFont.h"
#include "Twips.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

using namespace journey;

namespace {

constexpr int kIntervals = 90;

class WindowFitJourney : public JourneyTest {
protected:
    void TearDown() override
    {
        JourneyTest::TearDown();
        // A test may have changed the application's font before the start-up.
        ApplyLayoutFont();
    }

    // Writes a file of a survey log (one-minute intervals from 08:00 on 4 March
    // 2024) in a data set of this name; answers its path.
    QString surveyFile(const QString &dataSetName)
    {
        return writeDataFile(home.filePath(QStringLiteral("Documents/survey.xml")),
                             {surveyDataSet(dataSetName, QStringLiteral("TK216L"),
                                            {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"),
                                                       kIntervals)})});
    }

    // Starts the program with a survey file and opens its log.
    frmExplorer &startWithLog()
    {
        mdiMain &main = start({surveyFile(QStringLiteral("Day shift"))});
        frmExplorer &w = explorer(main);
        EXPECT_TRUE(waitLoaded(main));
        openLog(w, logKey(*gColFiles.item(1)));
        return w;
    }

    // Starts the program with a survey file of a log measured on two channels
    // (B in C) and opens the log.
    frmExplorer &startWithChannelBLog()
    {
        auto log = surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), kIntervals);
        log->IsChannelBOn = true;
        log->setFreqWeightB(QStringLiteral("C"));
        mdiMain &main = start({writeDataFile(home.filePath(QStringLiteral("Documents/survey.xml")),
                                             {surveyDataSet(QStringLiteral("Day shift"), QStringLiteral("TK221"), {log})})});
        frmExplorer &w = explorer(main);
        EXPECT_TRUE(waitLoaded(main));
        openLog(w, logKey(*gColFiles.item(1)));
        return w;
    }

    static QMdiSubWindow *frameOf(frmExplorer &w) { return qobject_cast<QMdiSubWindow *>(w.parentWidget()); }

    // Restores a maximised Explorer window with its frame's Restore command.
    static void restore(QMdiSubWindow *frame)
    {
        for (QAction *a : frame->systemMenu()->actions()) {
            if (a->text().remove(QLatin1Char('&')) == QLatin1String("Restore")) {
                a->trigger();
                return;
            }
        }
        ADD_FAILURE() << "the frame's menu has no Restore";
    }
};

// The width a line takes in a list: its text and the item's margin either side.
int lineWidth(const IntervalList *list, const QString &text)
{
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return list->fontMetrics().horizontalAdvance(text) + 2 * margin;
}

} // namespace

TEST_F(WindowFitJourney, EveryWindowHasTheLayoutsFontWhateverTheDesktopsFont)
{
    // A desktop whose own font is a large serif face, set before the program
    // starts or by the desktop's theme once the windows show (as a theme
    // applies its settings from the event loop, or as the user changes them).
    QFont desktop(QStringLiteral("DejaVu Serif"));
    desktop.setPointSizeF(14);
    QApplication::setFont(desktop);

    frmExplorer &w = startWithLog();
    mdiMain &main = *LoadedMainWindow();
    const auto expectLayoutFont = [&main, &w] {
        EXPECT_EQ(QFontInfo(QApplication::font()).family(), "Liberation Sans");
        EXPECT_EQ(QApplication::font().pointSizeF(), 8.0);
        const QWidget *windows[] = {&main, main.StatusPanel(QStringLiteral("Date")), &w, w.tvwTreeView,
                                    w.lstInterval, w.fraDisplayBy, w.tabLog};
        for (const QWidget *widget : windows) {
            SCOPED_TRACE(widget->objectName().toStdString());
            EXPECT_EQ(QFontInfo(widget->font()).family(), "Liberation Sans");
            EXPECT_EQ(widget->font().pointSizeF(), 8.0);
        }
    };
    {
        SCOPED_TRACE("the desktop's font set before the start");
        expectLayoutFont();
    }
    {
        SCOPED_TRACE("the desktop's font set by its theme after the windows show");
        QApplication::setFont(desktop);
        EXPECT_TRUE(waitUntil([] { return QApplication::font().pointSizeF() == 8.0; }));
        expectLayoutFont();
    }
}

// Run once as it stands and once more, by the next test, on a screen scaled twice.
TEST_F(WindowFitJourney, IntervalAndZoomListsShowWholeLines)
{
    frmExplorer &w = startWithLog();
    mdiMain &main = *LoadedMainWindow();
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    if (!scale.isEmpty()) {
        EXPECT_EQ(w.devicePixelRatioF(), scale.toDouble()) << "the scale did not reach the window";
        // Twips become device-independent pixels at the unscaled screen's logical
        // dpi: every control keeps its size against the text it holds.
        EXPECT_EQ(LogicalDpi(&w), qEnvironmentVariable("CORVEX_UNSCALED_DPI").toDouble());
    }

    clickTab(w, eTabIntervalsGraph);
    ASSERT_TRUE(w.lstInterval->isVisible());
    main.mnuView(5)->trigger();
    ASSERT_TRUE(w.fraZoom->isVisible());
    for (IntervalList *list : {w.lstInterval, w.lstZoom(0), w.lstZoom(1)}) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_EQ(list->count(), kIntervals);
        EXPECT_EQ(list->text(0), "08:00:00 (04/03)");
        const int room = list->viewport()->width();
        for (const QString &line : {list->text(0), list->text(kIntervals - 1),
                                    QStringLiteral("07:30:00 (04/03)")})
            EXPECT_LE(lineWidth(list, line), room) << line.toStdString();
    }
}

TEST(WindowFitScaled, IntervalAndZoomListsShowWholeLinesOnAScreenScaledTwice)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    environment.insert(QStringLiteral("CORVEX_UNSCALED_DPI"),
                       QString::number(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WindowFitJourney.IntervalAndZoomListsShowWholeLines")});
    // Events keep running meanwhile: on a desktop the child may ask this process
    // for what it left on the clipboard.
    ASSERT_TRUE(waitUntil([&child] { return child.state() == QProcess::NotRunning; }, 120000))
        << "the scaled run did not end";
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST_F(WindowFitJourney, TheTreeScrollsSidewaysToACaptionWiderThanItsPane)
{
    mdiMain &main = start({surveyFile(QStringLiteral("Fabrication shop, north bay, press line and loading dock"))});
    ASSERT_TRUE(waitLoaded(main));
    ExplorerTree *tree = explorer(main).tvwTreeView;
    QTreeWidgetItem *file = tree->topLevelItem(0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->childCount(), 1);
    QTreeWidgetItem *dataSet = file->child(0);
    const QString caption = dataSet->text(0);
    QScrollBar *across = tree->horizontalScrollBar();
    tree->setFocus();
    tree->setCurrentItem(file);
    QTest::keyClick(tree, Qt::Key_Left);
    ASSERT_FALSE(file->isExpanded());
    EXPECT_TRUE(waitUntil([across] { return !across->isVisible(); })) << "no bar while every caption fits";

    // The file opened with the keyboard shows the long caption of its data set.
    QTest::keyClick(tree, Qt::Key_Right);
    ASSERT_TRUE(file->isExpanded());
    ASSERT_GT(tree->fontMetrics().horizontalAdvance(caption), tree->viewport()->width()) << "the caption fits anyway";
    EXPECT_TRUE(waitUntil([across] { return across->isVisible(); }));
    // The caption's line holds its picture and whole text, and scrolled to the
    // end it lies within the pane.
    EXPECT_GE(tree->visualItemRect(dataSet).width(),
              tree->iconSize().width() + tree->fontMetrics().horizontalAdvance(caption));
    across->setValue(across->maximum());
    EXPECT_LE(tree->visualItemRect(dataSet).right(), tree->viewport()->width());

    // Folded away again, the bar goes.
    across->setValue(0);
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_TRUE(waitUntil([across] { return !across->isVisible(); }));
}

TEST_F(WindowFitJourney, AnExplorerWindowRestoredFromMaximisedHasItsDesignSizeWithinTheMainWindow)
{
    frmExplorer &w = startWithLog();
    mdiMain &main = *LoadedMainWindow();
    QMdiSubWindow *frame = frameOf(w);
    ASSERT_NE(frame, nullptr);
    const QSize design(TwipsToPixels(11730, &w), TwipsToPixels(7485, &w));

    struct Case {
        const char *what;
        QSize mainSize;
    };
    const Case cases[] = {
        {"a main window larger than the design", QSize(1280, 800)},
        {"the main window's default restored size", QSize(TwipsToPixels(6500, &main), TwipsToPixels(6500, &main))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        main.resize(c.mainSize);
        frame->showMaximized();
        ASSERT_TRUE(waitUntil([frame] { return frame->isMaximized(); }));
        restore(frame);
        ASSERT_FALSE(frame->isMaximized());
        const QRect area = main.mdiArea()->viewport()->rect();
        EXPECT_TRUE(area.contains(frame->geometry())) << "frame " << frame->geometry().width() << " x "
                                                      << frame->geometry().height() << " in " << area.width()
                                                      << " x " << area.height();
        // As large as the design, or as the area lets it be.
        if (area.width() >= frame->sizeHint().width() && area.height() >= frame->sizeHint().height())
            EXPECT_EQ(w.size(), design);
        else
            EXPECT_EQ(frame->size(), frame->sizeHint().boundedTo(area.size()));
        EXPECT_GT(w.height(), 100) << "more than a title bar";
    }

    // Cascaded, each window has the design's size too (or what the area holds).
    main.resize(1280, 800);
    main.mnuWindow(0)->trigger();
    main.mnuWindow(5)->trigger();
    const QRect area = main.mdiArea()->viewport()->rect();
    ASSERT_EQ(main.ExplorerWindows().size(), 2);
    for (frmExplorer *e : main.ExplorerWindows()) {
        EXPECT_EQ(e->size(), design);
        EXPECT_TRUE(area.contains(frameOf(*e)->geometry()));
    }
    main.resize(TwipsToPixels(6500, &main), TwipsToPixels(6500, &main));
    main.mnuWindow(5)->trigger();
    const QRect small = main.mdiArea()->viewport()->rect();
    for (frmExplorer *e : main.ExplorerWindows()) {
        EXPECT_TRUE(small.contains(frameOf(*e)->geometry()));
        EXPECT_GT(e->height(), 100) << "more than a title bar";
    }
}

// The Cumultv (Data) tab of a log with channel B is taller than the tab set of a
// window at its design size: its page scrolls within the tab set, above its
// Apply and Revert buttons, which stay in sight above the tabs.
TEST_F(WindowFitJourney, TheCumulativeDataPageScrollsWithinTheTabSetAtTheDesignSize)
{
    frmExplorer &w = startWithChannelBLog();
    mdiMain &main = *LoadedMainWindow();
    clickTab(w, eTabCumulativeData);
    QMdiSubWindow *frame = frameOf(w);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(w.chkChannelB->isChecked());

    struct Case {
        const char *what;
        bool maximised;
        QSize mainSize;
        bool scrolls;
    };
    const Case cases[] = {
        {"restored to the design size", false, QSize(1280, 800), true},
        {"maximised in a large main window", true, QSize(1600, 1000), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        main.resize(c.mainSize);
        frame->showMaximized();
        ASSERT_TRUE(waitUntil([frame] { return frame->isMaximized(); }));
        if (!c.maximised) {
            restore(frame);
            ASSERT_EQ(w.size(), QSize(TwipsToPixels(11730, &w), TwipsToPixels(7485, &w)));
        }
        QScrollArea *page = w.scrCumulativeData;
        ASSERT_TRUE(page->isVisible());
        const int stripTop = w.tabLog->height() - w.tabLog->stripHeight();
        EXPECT_TRUE(w.tabLog->rect().contains(page->geometry()));
        EXPECT_LT(page->geometry().bottom(), w.cmdApplyChanges->y()) << "the buttons lie below the page";
        for (QPushButton *button : {w.cmdApplyChanges, w.cmdRevertChanges}) {
            EXPECT_TRUE(button->isVisible());
            EXPECT_LT(button->geometry().bottom(), stripTop) << "the buttons lie above the tabs";
        }

        // Every panel lies on the page's content, which scrolls down only when
        // the page is shorter than it, and never across.
        QCoreApplication::processEvents();
        QWidget *content = page->widget();
        for (int i : {5, 6})
            EXPECT_TRUE(content->rect().contains(w.fraDefaultData(i)->geometry())) << i;
        QScrollBar *down = page->verticalScrollBar();
        EXPECT_EQ(down->maximum() > 0, c.scrolls) << "content " << content->height() << " in " << page->viewport()->height();
        EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0)
            << "content " << content->width() << " in " << page->viewport()->width() << ", panels to "
            << w.fraDefaultData(5)->geometry().right() << " and " << w.fraDefaultData(6)->geometry().right();

        // Scrolled to its end, the Advanced frame lies wholly in view.
        down->triggerAction(QAbstractSlider::SliderToMaximum);
        QCoreApplication::processEvents();
        const QWidget *advanced = w.fraDefaultData(6);
        const QRect seen(advanced->mapTo(page->viewport(), QPoint(0, 0)), advanced->size());
        EXPECT_TRUE(page->viewport()->rect().contains(seen))
            << "advanced frame at " << seen.y() << " to " << seen.bottom() << " in " << page->viewport()->height()
            << " content " << content->height() << " scrolled " << down->value() << " of " << down->maximum()
            << " area " << page->height() << " across bar " << page->horizontalScrollBar()->isVisible();
        down->triggerAction(QAbstractSlider::SliderToMinimum);
    }
}

// On the smallest desktop the program is used on, and on a larger one, the zoom
// panel lies beside a tab's content and under nothing: each of its controls,
// and each button and box of the Cumultv (Data) page beside it (scrolled into
// view), is the control a click at its centre reaches. The zoom's Apply
// clicked where it shows zooms.
TEST_F(WindowFitJourney, BesideTheZoomPanelEveryControlIsTheOneAClickReaches)
{
    frmExplorer &w = startWithChannelBLog();
    mdiMain &main = *LoadedMainWindow();
    QMdiSubWindow *frame = frameOf(w);
    ASSERT_NE(frame, nullptr);

    struct Case {
        QSize desktop;
        int tab;
    };
    const Case cases[] = {
        {QSize(1024, 700), eTabCumulativeData}, {QSize(1024, 700), eTabFullLog},
        {QSize(1024, 700), eTabIntervalsTable}, {QSize(1024, 700), eTabCumulativeGraph},
        {QSize(1280, 800), eTabCumulativeData}, {QSize(1400, 1000), eTabCumulativeData},
    };
    // The control a click at its centre reaches, as the window finds it.
    const auto reached = [&w](QWidget *control) {
        QWidget *hit = w.childAt(control->mapTo(&w, control->rect().center()));
        return hit == control || (hit && control->isAncestorOf(hit));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.desktop.width() << " x " << c.desktop.height() << ", tab " << c.tab);
        main.resize(c.desktop);
        frame->showMaximized();
        ASSERT_TRUE(waitUntil([frame] { return frame->isMaximized(); }));
        clickTab(w, c.tab);
        if (!w.fraZoom->isVisible())
            main.mnuView(5)->trigger();
        ASSERT_TRUE(w.fraZoom->isVisible());
        QCoreApplication::processEvents();

        QList<QWidget *> controls;
        for (QWidget *control : w.fraZoom->findChildren<QWidget *>())
            if (control->isVisible() && (qobject_cast<QAbstractButton *>(control) || qobject_cast<IntervalList *>(control)))
                controls.append(control);
        ASSERT_EQ(controls.size(), 5) << "two choices, two lists and Apply";
        if (c.tab == eTabCumulativeData)
            controls << w.cmdRevertChanges << w.cmdApplyChanges << w.chkChannelB << w.cboCriterion
                     << w.cboExchRate << w.txtUserCal;
        for (QWidget *control : controls) {
            SCOPED_TRACE(control->objectName().toStdString());
            ASSERT_TRUE(control->isVisible());
            if (w.scrCumulativeData->isAncestorOf(control)) {
                w.scrCumulativeData->ensureWidgetVisible(control);
                QCoreApplication::processEvents();
            }
            EXPECT_TRUE(reached(control)) << "under " << w.childAt(control->mapTo(&w, control->rect().center()))
                                                             ->objectName().toStdString();
        }
    }

    // Clicked where it shows, on the Cumultv (Data) tab of the smallest desktop,
    // the zoom's Apply zooms to the whole log and puts the panel away.
    main.resize(1024, 700);
    ASSERT_TRUE(waitUntil([&w] { return w.width() <= 1024; }));
    clickTab(w, eTabCumulativeData);
    ASSERT_TRUE(w.fraZoom->isVisible());
    QCoreApplication::processEvents();
    const QPoint apply = w.cmdApplyZoom->mapTo(&w, w.cmdApplyZoom->rect().center());
    QWidget *hit = w.childAt(apply);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&w, apply));
    EXPECT_TRUE(waitUntil([&w] { return !w.fraZoom->isVisible(); })) << "the click reached " << hit->objectName().toStdString();
}
