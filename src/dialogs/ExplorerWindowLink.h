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

    // Gives the window's exposure-calculator row the new exposure time (hours).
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

// Gives a Tavera log (the window's opened log, else `fallback`) a new exposure
// time at once: its options, the window's exposure-calculator row and its
// cumulative values. Other logs keep theirs; the caller stores the option only.
// True when a log was changed.
bool ApplyTaveraExposureTime(const ExplorerWindowLink &window, float hours, clsLog *fallback = nullptr);
