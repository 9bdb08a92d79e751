#pragma once
// What the views of an Explorer window's tabs reach of the window: its state
// (the window's public variables), its controls (ExplorerControls) and the few
// window procedures a view calls back. The Explorer window implements it; views
// include this header and never the window's own.

#include "ExplorerControls.h"

#include <QString>
#include <QtGlobal>
#include <memory>

class clsHP;
class clsLog;
class clsOptions;
class QWidget;

class ExplorerViewHost : public ExplorerControls {
public:
    virtual ~ExplorerViewHost();

    // The log opened from the tree (always the whole log), or none.
    const std::shared_ptr<clsLog> &mObjLog() const { return mOpenedLog; }
    // The log the tabs draw: the opened log or a zoomed copy of it, or none.
    const std::shared_ptr<clsLog> &mObjDisplayLog() const { return mDisplayedLog; }
    // Makes another log the displayed one (a zoomed copy, or the opened log
    // again). From then on its changed values redraw the tabs.
    virtual void SetDisplayLog(const std::shared_ptr<clsLog> &log) = 0;
    // The tree key of the displayed log's node; "" when no log is displayed.
    virtual QString DisplayedLogKey() const = 0;

    // The window's public variables.
    std::shared_ptr<clsHP> mObjHP;     // the protector of the comparison, or none
    qint32 mIntCorrectionFactor = 0;   // 0 none, 1 two SDs, 2 4 dB, 3 one SD
    // The window's own copy of the options. The opened log's display options are
    // the log's own (the views read them through ViewOptions), never these.
    std::unique_ptr<clsOptions> mObjOptions;
    bool gBlnShowZoomPanel = false;
    bool gBlnShowNote = true;
    bool gBlnShowLegend = true;
    bool mBlnFromCode = false;   // the window's own code is setting controls
    qint16 currentTab = 0;

    // The window itself (parent of a view's dialogs, source of captures).
    virtual QWidget *ExplorerWindow() = 0;
    // The splitter's position (the tree's width) and where its bar was last
    // dropped, in twips: what a view passes to SizeControls.
    virtual qint32 SplitterLeft() const = 0;
    virtual qint32 SplitterBarLeft() const = 0;

    // Window procedures a view calls.
    // Shows the current tab; -1 fills it again even when it was drawn.
    virtual void tabLog_Click(qint16 PreviousTab) = 0;
    // Marks every tab for filling again and refills the cumulative data.
    virtual void ResetTabs() = 0;
    // Shows the start page or the tabs and the panels that fit, and lays out.
    virtual void ShowControls() = 0;
    // Lays the window out with the splitter at lngPos twips.
    virtual void SizeControls(qint32 lngPos) = 0;
    // Shows the main window's popup menu of the log's tabs at the pointer.
    virtual void TabControlPopUpMenu() = 0;
    // Gives a control of the tabs the keyboard focus, as drawing its tab does,
    // unless the tree holds it: a log opened from the tree leaves the focus
    // there, so the Edit menu and the keys go on acting on the selected node.
    virtual void FocusTabControl(QWidget *control) = 0;
    // Brings the exposure calculator's totals up to date (its view's
    // UpdateDoseTotals; nothing when the window has no such view).
    virtual void UpdateDoseTotals() = 0;

protected:
    ExplorerViewHost();
    std::shared_ptr<clsLog> mOpenedLog;
    std::shared_ptr<clsLog> mDisplayedLog;
};
