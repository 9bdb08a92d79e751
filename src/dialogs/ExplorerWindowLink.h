#pragma once
// The Explorer window a dialog was opened from, as far as the dialogs need it:
// what they read of the window and what must happen in it once the user has
// confirmed. The dialogs never reach into the window itself, so they serve the
// main window, the Explorer window and its views alike. A dialog opened without a
// window (an empty link) works on the options alone.

#include <functional>

class clsLog;
class clsOptions;

struct ExplorerWindowLink {
    ExplorerWindowLink() = default;
    explicit ExplorerWindowLink(clsOptions *options, clsLog *log = nullptr, clsLog *displayLog = nullptr)
        : mObjOptions(options), mObjLog(log), mObjDisplayLog(displayLog)
    {
    }

    clsOptions *mObjOptions = nullptr;   // the window's own options
    clsLog *mObjLog = nullptr;           // its opened log, or none
    clsLog *mObjDisplayLog = nullptr;    // the log its tabs show: a zoomed copy of mObjLog while zoomed

    // Gives the window's opened log and the zoomed copy it shows the new
    // exposure time (hours), each recalculated once; the window's
    // exposure-calculator rows made from the log follow.
    std::function<void(float)> SetLogExposureTime;
    // Whether the window shows the protector comparison, and redrawing it.
    std::function<bool()> IsTabHPD;
    std::function<void()> ShowHPDComparison;
    // Fills the current tab again (as a click on it from no tab would).
    std::function<void()> RedrawCurrentTab;
    // Lays the tabs out again for the opened log.
    std::function<void()> ResetTabs;
    // Builds the window's tree again.
    std::function<void()> RebuildTree;
};

// Gives `log` (the window's opened log) a new exposure time: its option, every
// value reckoned over it, of the log and of the copy the window shows, and the
// window's exposure-calculator rows made from the log.
void GiveLogExposureTime(const ExplorerWindowLink &window, clsLog &log, float hours);

// Gives a Tavera log (the window's opened log, else `fallback`) a new exposure
// time at once, as GiveLogExposureTime does. Other logs keep theirs; the caller
// stores the option only. True when a log was changed.
bool ApplyTaveraExposureTime(const ExplorerWindowLink &window, float hours, clsLog *fallback = nullptr);
