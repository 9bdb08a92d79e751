/*
 * Wraps a QTabBar drawn with its tabs pointing down and keeps it pinned across the bottom of the
 * widget at its preferred height. The strip is placed again whenever the widget resizes or a tab
 * is added, shown, hidden or renamed. The bar's currentChanged signal is passed on as Click with
 * the tab that was current before, tracked in mCurrent, which is -1 until a tab exists.
 */
#include "TabSet.h"

#include <QResizeEvent>
#include <QTabBar>

TabSet::TabSet(QWidget *parent) : QWidget(parent), mBar(new QTabBar(this))
{
    mBar->setShape(QTabBar::RoundedSouth);
    mBar->setDrawBase(false);
    mBar->setExpanding(false);
    mBar->setUsesScrollButtons(true);
    // A click on a tab makes the tab set the active control, so the Edit menu's
    // copy commands follow the tab rather than the control focused before.
    mBar->setFocusPolicy(Qt::StrongFocus);
    connect(mBar, &QTabBar::currentChanged, this, [this](int index) {
        const int previous = mCurrent;
        // The previous index comes from mCurrent, because the bar has already moved to the new
        // index when currentChanged fires.
        mCurrent = index;
        // No Click is emitted when the index did not change.
        if (previous != index)
            emit Click(previous);
    });
    connect(mBar, &QTabBar::tabBarDoubleClicked, this, [this](int) { emit DblClick(); });
}

void TabSet::addTab(const QString &caption)
{
    mBar->addTab(caption);
    // Seeds the previous index once the first tab makes an index current.
    if (mCurrent < 0)
        mCurrent = mBar->currentIndex();
    placeStrip();
}

int TabSet::count() const
{
    return mBar->count();
}

int TabSet::Tab() const
{
    return mBar->currentIndex();
}

void TabSet::setTab(int index)
{
    // An out-of-range index is ignored.
    if (index >= 0 && index < mBar->count())
        mBar->setCurrentIndex(index);
}

bool TabSet::TabVisible(int index) const
{
    return mBar->isTabVisible(index);
}

void TabSet::setTabVisible(int index, bool visible)
{
    if (index >= 0 && index < mBar->count() && mBar->isTabVisible(index) != visible)
        mBar->setTabVisible(index, visible);
    // The strip is placed again even when the visibility did not change.
    placeStrip();
}

QString TabSet::TabCaption(int index) const
{
    return mBar->tabText(index);
}

void TabSet::setTabCaption(int index, const QString &caption)
{
    mBar->setTabText(index, caption);
    placeStrip();
}

int TabSet::stripHeight() const
{
    return mBar->sizeHint().height();
}

void TabSet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeStrip();
}

void TabSet::placeStrip()
{
    const int h = stripHeight();
    // For example, a widget 300 pixels high with a 24-pixel strip gets the bar at y 276, across
    // its full width.
    mBar->setGeometry(0, height() - h, width(), h);
    // Raised so that the tab controls, which are children of the same widget, never cover the
    // strip.
    mBar->raise();
}
