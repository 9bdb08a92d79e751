#pragma once
// Tab 0, "Full Log": the displayed log drawn as a line chart over its intervals,
// with a note under it (seven summary lines, then the log's own note) and a
// legend, each switched on and off by the window's flags.

#include "ExplorerViews.h"

#include <QObject>
#include <memory>
#include <QString>

class ChartFillGuard;
class ExplorerViewHost;
class clsLog;

class FullLogView : public QObject, public TabView {
public:
    FullLogView(ExplorerViewHost &host, std::shared_ptr<ChartFillGuard> guard);

    void Fill() override;
    void ShowFullLogTab();
    // Rebuilds the note from the log, then shows or hides it.
    void BuildGraphNote(const clsLog &objLog);
    // Shows the note as the chart's footnote while gBlnShowNote is set (Full Log
    // tab only); shows the legend of the Full Log and comparison charts while
    // gBlnShowLegend is set.
    void ToggleShowNote();
    void ToggleShowLegend();
    // Stores the opened log's note and draws the current tab again.
    void SetNote(const QString &strNote);
    void cmdLegend_Click();

    const QString &GraphNote() const { return mStrGraphNote; }

private:
    ExplorerViewHost &mHost;
    std::shared_ptr<ChartFillGuard> mGuard;
    QString mStrGraphNote;
};
