/*
 * Draws the Full Log tab's chart through ChartFillGuard, and keeps its footnote note and legend in
 * step with the window's gBlnShowNote and gBlnShowLegend flags. ShowFullLogTab draws the displayed
 * log first, then applies the legend, rebuilds the note and applies it. SetNote writes to the
 * opened log rather than the displayed one, then has the window redraw. The legend button flips
 * the window-wide flag.
 */
#include "FullLogView.h"

#include "ChartControl.h"
#include "ChartViews.h"
#include "ExplorerViewHost.h"
#include "TabSet.h"
#include "basChartDrawing.h"
#include "basGraphNote.h"
#include "clsLog.h"

#include <QPushButton>

FullLogView::FullLogView(ExplorerViewHost &host, std::shared_ptr<ChartFillGuard> guard) : mHost(host), mGuard(std::move(guard))
{
    connect(mHost.cmdLegend, &QPushButton::clicked, this, [this] { cmdLegend_Click(); });
}

void FullLogView::Fill()
{
    mGuard->Run([this] { ShowFullLogTab(); });
}

void FullLogView::ShowFullLogTab()
{
    const std::shared_ptr<clsLog> log = mHost.mObjDisplayLog();
    ChartControl *chart = mHost.chaTab(eTabFullLog);
    // Without a displayed log or a Full Log chart, nothing is drawn.
    if (!log || !chart)
        return;
    chart->show();
    const DisplayBySelection choice = GetDisplayBySelection(mHost, log.get());
    DrawLogChart(false, *log, *chart, mHost.gBlnShowLegend, choice.param, choice.freq);
    ToggleShowLegend();
    BuildGraphNote(*log);
    ToggleShowNote();
}

void FullLogView::BuildGraphNote(const clsLog &objLog)
{
    mStrGraphNote = ::BuildGraphNote(objLog);
    ToggleShowNote();
}

void FullLogView::ToggleShowNote()
{
    ChartControl *chart = mHost.chaTab(eTabFullLog);
    // This acts only while the Full Log tab is current; otherwise the footnote stays as it was.
    if (!chart || mHost.tabLog->Tab() != eTabFullLog)
        return;
    chart->SetRepaint(false);
    if (mHost.gBlnShowNote) {
        chart->SetFootnoteText(mStrGraphNote);
        chart->Footnote().WordWrap = true;
    } else {
        // A hidden note is shown as an empty footnote.
        chart->SetFootnoteText(QString());
    }
    chart->SetRepaint(true);
}

void FullLogView::ToggleShowLegend()
{
    for (int t : {int(eTabFullLog), int(eTabCompareHPD)})
        if (ChartControl *chart = mHost.chaTab(t))
            chart->SetShowLegend(mHost.gBlnShowLegend);
}

void FullLogView::SetNote(const QString &strNote)
{
    const std::shared_ptr<clsLog> log = mHost.mObjLog();
    if (!log)
        return;
    // The log is marked edited only when the text really changes.
    if (log->Note != strNote) {
        log->Note = strNote;
        log->MarkEdited();
    }
    mHost.tabLog_Click(-1);
}

void FullLogView::cmdLegend_Click()
{
    mHost.gBlnShowLegend = !mHost.gBlnShowLegend;
    ToggleShowLegend();
}
