#pragma once
// The interval lists of an Explorer window and its zoom: the list the interval
// graph takes its interval from, the zoom panel that narrows the tabs to a range
// of the opened log's intervals (a zoomed copy, recalculated or not), and the
// interval-selection wizard that cuts intervals out of the opened log.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ExplorerViewHost;
class IntervalLines;
class clsLog;

class ZoomPanel : public QObject {
public:
    explicit ZoomPanel(ExplorerViewHost &host);

    // Refills the interval list and both zoom lists from the opened log, the
    // zoom set to "All" (first to last line).
    void FillIntervalLists();
    // "From" and "To" take a choice only with the "Time" option (Index 1).
    void optZoom_Click(qint16 Index);
    // Apply: asks whether to recalculate on tabs 0 to 2, recalculates unasked on
    // the cumulative tabs (3 and 6), does nothing on the others.
    void cmdApplyZoom_Click();
    void ApplyZoom(bool bHidePanel, bool bAsk);
    // Draws the current tab again for the interval chosen.
    void lstInterval_Click();
    // Runs the wizard on the opened log; True when it chose intervals, which the
    // log is then recalculated without.
    bool CutIntervalWizard();

    // While a zoomed copy is being recalculated, Apply is not taken.
    bool Waiting() const { return mBlnWaiting; }

private:
    // Waits, the panel marked waiting, for `log`'s recalculation to come in;
    // false when the zoom of `opened` has nothing left to show (the panel went,
    // or another log or zoom took the window meanwhile).
    bool waitForRecalculation(clsLog &log, const std::shared_ptr<clsLog> &opened);
    // Fills the interval list from the displayed log, keeping the chosen line
    // where the log still has it.
    void RefillIntervalList(const std::shared_ptr<clsLog> &log);
    // The lines of a log's intervals, handed to `use`: at once for a short log;
    // for a long one taken on a thread of their own while the window goes on,
    // `use` running once they are in (`later` true) unless lines were asked for
    // again under the same number since, or the panel has gone.
    using LinesUse = std::function<void(std::shared_ptr<const IntervalLines> lines, bool later)>;
    void TakeLines(const std::shared_ptr<clsLog> &log, quint64 &number, LinesUse use);

    ExplorerViewHost &mHost;
    quint64 mListsJob = 0;     // the three lists' lines asked for last
    quint64 mRefillJob = 0;    // the interval list's lines asked for last by a zoom
    bool mBlnWaiting = false;
    bool mBlnWizardDone = false;
};
