/*
 * Wires the chart tabs into an Explorer window. It reads the display-by controls into a selection
 * and builds the Full Log and both graph views around one shared fill guard. It also hands the
 * window's views lambdas that call into those views and a zoom panel. The guard turns a fill
 * requested during another fill into one redraw of the current tab, queued on a zero-delay timer.
 */
#include "ChartViews.h"

#include "ChartControl.h"
#include "ExplorerViewHost.h"
#include "ExplorerViews.h"
#include "FullLogView.h"
#include "IntervalGraphView.h"
#include "ZoomPanel.h"
#include "ChartStyle.h"
#include "basChartDrawing.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTimer>

DisplayBySelection GetDisplayBySelection(const ExplorerViewHost &host, const clsLog *log)
{
    // The combo box's own switch, whatever its frame's.
    const bool enabled = !host.cboDisplayBy->testAttribute(Qt::WA_ForceDisabled);
    return GetDisplayBySelection(enabled, host.cboDisplayBy->currentText(), host.optDisplayBy(0)->isChecked(),
                                 host.optDisplayBy(1)->isChecked(), log);
}

ChartFillGuard::ChartFillGuard(ExplorerViewHost &host) : mHost(host) {}

void ChartFillGuard::Run(const std::function<void()> &fill)
{
    // A nested request only records that a redraw is wanted, so the running fill stays the only
    // one.
    if (mFilling) {
        mRedrawAsked = true;
        return;
    }
    mFilling = true;
    fill();
    mFilling = false;
    if (!mRedrawAsked)
        return;
    // Cleared before the timer is queued, so a fill run by that redraw can ask for one more.
    mRedrawAsked = false;
    // After the window's own dispatch has finished with this fill.
    QTimer::singleShot(0, this, [this] { mHost.tabLog_Click(-1); });
}

void AddChartViews(ExplorerViewHost &host, ExplorerViews &views)
{
    // The tabs share one fill guard; the procedures call the views the tabs own.
    auto guard = std::make_shared<ChartFillGuard>(host);
    auto fullLog = std::make_unique<FullLogView>(host, guard);
    // Taken before the move into views.tabs; moving the unique_ptr leaves the view where it is, so
    // the note lambdas keep a valid pointer while the tab holds it.
    FullLogView *note = fullLog.get();
    auto zoom = std::make_shared<ZoomPanel>(host);

    views.tabs[eTabFullLog] = std::move(fullLog);
    views.tabs[eTabIntervalsGraph] = std::make_unique<IntervalGraphView>(host, guard, false);
    views.tabs[eTabCumulativeGraph] = std::make_unique<IntervalGraphView>(host, guard, true);

    views.SetChartSeriesColours = [](ChartControl &chart, bool blnFlag) { SetChartSeriesColours(chart, blnFlag); };
    views.FillDisplayByCombo = [&host] { FillDisplayByCombo(host); };
    views.ToggleShowNote = [note] { note->ToggleShowNote(); };
    views.ToggleShowLegend = [note] { note->ToggleShowLegend(); };
    views.SetNote = [note](const QString &strNote) { note->SetNote(strNote); };
    views.FillIntervalLists = [zoom] { zoom->FillIntervalLists(); };
    views.optZoom_Click = [zoom](qint16 Index) { zoom->optZoom_Click(Index); };
    views.CutIntervalWizard = [zoom] { return zoom->CutIntervalWizard(); };
}
