#include "CommandRules.h"

#include <QMimeData>
#include <QUrl>

namespace {

// One answer: `visibility` is the question asked (possible or applies); most
// rules answer both alike and ignore it.
using Rule = bool (*)(const CommandContext &c, bool visibility);

struct RuleRow {
    qint32 menu;
    qint32 item;
    Rule possible;
    Rule applies = nullptr;   // none: the same answer to both questions
};

bool ask(const CommandContext &c, qint32 menu, qint32 item, bool visibility)
{
    return UpdateCommandStates(c, menu, item, visibility);
}

// Nothing disturbs a log while it loads or recalculates, and no file command
// starts inside another.
bool idle(const CommandContext &c)
{
    return c.noLogsBusy && !c.fileCommandRunning;
}

bool onTree(const CommandContext &c)
{
    return c.activeControl == QLatin1String("tvwTreeView");
}

bool onTabOrChart(const CommandContext &c)
{
    return c.activeControl == QLatin1String("tabLog") || c.activeControl == QLatin1String("chaTab");
}

bool onView(const CommandContext &c)
{
    return onTabOrChart(c) || c.activeControl == QLatin1String("grdTable")
        || c.activeControl == QLatin1String("grdDose");
}

bool explorerWithKey(const CommandContext &c)
{
    return c.explorer && !c.selectedKey.isEmpty();
}

bool canPrint(const CommandContext &c)
{
    return c.explorer && c.hasDisplayLog;
}

bool onDoseGrid(const CommandContext &c)
{
    return c.explorer && c.activeControl == QLatin1String("grdDose") && c.tabDoseCalc;
}

using C = CommandContext;
namespace M = MenuCode;

const RuleRow kRules[] = {
    // File.
    // Download and Open wait only for the logs: a file command running refuses
    // them itself, and a state left from one (a failed open) must not keep them off.
    {M::File, 0, [](const C &c, bool) { return c.noLogsBusy; }},   // Download
    {M::File, 1, [](const C &c, bool) { return c.noLogsBusy; }},   // Open
    {M::File, 2, [](const C &c, bool) { return explorerWithKey(c) && idle(c); }},   // Merge
    {M::File, 3, [](const C &c, bool) { return explorerWithKey(c) && !c.fileCommandRunning; }},   // Close
    {M::File, 4, [](const C &c, bool) { return c.openFiles > 0 && !c.fileCommandRunning; }},   // Close All
    {M::File, 6, [](const C &c, bool) {   // Save
         return explorerWithKey(c) && c.selectedKey.contains(QLatin1Char('F')) && c.selectedFileOpen && idle(c);
     }},
    {M::File, 7, [](const C &c, bool v) { return ask(c, M::File, 6, v); }},   // Save As
    {M::File, 9, [](const C &c, bool) { return c.explorer && c.logDisplayed && idle(c); }},   // Print
    {M::File, 11, [](const C &c, bool) { return idle(c); }},   // recent files
    {M::File, 12, [](const C &c, bool) { return idle(c); }},
    {M::File, 13, [](const C &c, bool) { return idle(c); }},
    {M::File, 14, [](const C &c, bool) { return idle(c); }},
    {M::File, 16, [](const C &c, bool) { return !c.fileCommandRunning; }},   // Exit

    // Edit.
    {M::Edit, 0, [](const C &c, bool) { return c.explorer && onTree(c) && c.logSelected; }},   // Cut
    {M::Edit, 1, [](const C &c, bool) {   // Copy
         if (!c.explorer)
             return false;
         if (onTree(c))
             return c.logSelected;
         return onView(c) && c.copyable;
     }},
    {M::Edit, 2, [](const C &, bool) { return true; },   // Copy Values
     [](const C &c, bool) { return c.explorer && onTabOrChart(c) && c.copyableValues; }},
    {M::Edit, 3, [](const C &c, bool) {   // Paste
         return c.explorer && onTree(c) && (c.clipboardFileList || (c.nodeKeyOnClipboard && c.copiedNodeFits));
     }},
    {M::Edit, 5, [](const C &c, bool) { return c.explorer; }},   // Find

    // View.
    {M::View, 3, [](const C &c, bool) { return idle(c); }},   // Hearing Protector Database
    {M::View, 5, [](const C &c, bool) { return c.explorer && c.zoomSelectable; }},   // Zoom
    {M::View, 6, [](const C &c, bool) { return c.explorer && c.cutIntervalSelectable; }},   // Add/Remove Intervals
    {M::View, 7, [](const C &c, bool) {   // Change Exposure Time
         return c.explorer && c.logSelected && c.exposureViewBuilt;
     }},

    // Window.
    {M::Window, 1, [](const C &c, bool) { return c.explorer; }},   // Reset Explorer Window

    // Print submenu. The reports need a report printer, Current View its view.
    {M::Print, 0, [](const C &c, bool) { return canPrint(c) && c.reportPrinter; }},   // Default Report
    {M::Print, 1, [](const C &c, bool) { return canPrint(c); }},
    {M::Print, 2, [](const C &c, bool) { return canPrint(c) && c.reportPrinter; }},   // Cumulative Report
    {M::Print, 3, [](const C &c, bool) {   // Cumulative & Intervals Report
         return canPrint(c) && c.displayLogIntervals != 0 && c.reportPrinter;
     }},
    {M::Print, 4, [](const C &c, bool) { return canPrint(c); }},
    {M::Print, 5, [](const C &c, bool) { return canPrint(c) && c.printViewBuilt; }},   // Current View

    // Tree popup (an item no row names answers False here).
    {M::TreePopup, 0, [](const C &c, bool v) { return ask(c, M::Edit, 0, v); }},   // Cut
    {M::TreePopup, 1, [](const C &c, bool v) { return ask(c, M::Edit, 1, v); }},   // Copy
    {M::TreePopup, 2, [](const C &c, bool v) { return ask(c, M::Edit, 3, v); }},   // Paste
    {M::TreePopup, 4, [](const C &c, bool) { return c.explorer && c.logSelected && idle(c); }},   // Force Recalc
    {M::TreePopup, 6, [](const C &c, bool) { return c.explorer && c.treeHasSelection; }},   // Delete
    {M::TreePopup, 7, [](const C &c, bool) { return c.explorer && c.nodeEditable; }},   // Rename
    {M::TreePopup, 8, [](const C &c, bool v) { return ask(c, M::File, 3, v); }},   // Close
    {M::TreePopup, 10, [](const C &c, bool) { return c.explorer; }},   // Display Options

    // Log-tab popup.
    // The row commands act on the row chosen (a click, a right-click): with none
    // (the heading) they cannot run.
    {M::TabPopup, 0,   // Delete Row(s): not on the last row
     [](const C &c, bool) {
         return onDoseGrid(c) && c.deleteRowsBuilt && c.doseRow >= 1 && c.doseRow < c.doseRows - 1;
     },
     [](const C &c, bool) { return onDoseGrid(c); }},
    {M::TabPopup, 1,   // Insert Row(s)
     [](const C &c, bool) { return onDoseGrid(c) && c.insertRowsBuilt && c.doseRow >= 1; },
     [](const C &c, bool) { return onDoseGrid(c); }},
    {M::TabPopup, 2, [](const C &, bool) { return true; },
     [](const C &c, bool) { return ask(c, M::TabPopup, 0, true) || ask(c, M::TabPopup, 1, true); }},
    {M::TabPopup, 3, [](const C &c, bool v) { return ask(c, M::Edit, 1, v); }},   // Copy
    {M::TabPopup, 4, [](const C &c, bool v) { return ask(c, M::Edit, 2, v); }},   // Copy Values
    {M::TabPopup, 6, [](const C &c, bool) { return c.explorer && c.logDisplayed; }},   // Delete (the log)
    {M::TabPopup, 8, [](const C &c, bool v) {   // Print
         return ask(c, M::File, 9, v) && ask(c, M::Print, 5, v);
     }},
    {M::TabPopup, 10, [](const C &c, bool) { return c.explorer && c.noteViewBuilt; },   // Note
     [](const C &c, bool) { return c.explorer && c.tabFullLog; }},
    {M::TabPopup, 11, [](const C &c, bool) { return c.explorer && c.legendViewBuilt; },   // Legend
     [](const C &c, bool) { return c.explorer && c.tabFullLog; }},
    {M::TabPopup, 12, [](const C &, bool) { return true; },
     [](const C &c, bool) { return ask(c, M::TabPopup, 10, true) || ask(c, M::TabPopup, 11, true); }},
    {M::TabPopup, 13, [](const C &c, bool v) { return ask(c, M::View, 5, v); }},   // Zoom
    {M::TabPopup, 14, [](const C &c, bool v) { return ask(c, M::View, 6, v); }},   // Add/Remove Intervals
    {M::TabPopup, 15, [](const C &c, bool v) { return ask(c, M::View, 7, v); }},   // Change Exposure Time
    {M::TabPopup, 16, [](const C &, bool) { return true; },
     [](const C &c, bool) {
         return ask(c, M::TabPopup, 13, true) || ask(c, M::TabPopup, 14, true) || ask(c, M::TabPopup, 15, true);
     }},
    {M::TabPopup, 17, [](const C &c, bool) { return c.explorer && c.logSelected && idle(c); }},   // Force Recalc
    {M::TabPopup, 19, [](const C &c, bool) { return c.explorer; },   // Compare with HPD
     [](const C &c, bool) { return c.explorer && c.tabHPD; }},
    // Showing the bands in another weighting changes nothing a log holds: also
    // while a log loads or recalculates.
    {M::TabPopup, 20, [](const C &c, bool) { return c.explorer; },   // Convert Frequency Weighting
     [](const C &c, bool) { return c.explorer && c.openedLogOctave; }},
    {M::TabPopup, 21, [](const C &, bool) { return true; },
     [](const C &c, bool) { return ask(c, M::TabPopup, 19, true) || ask(c, M::TabPopup, 20, true); }},
    {M::TabPopup, 22, [](const C &c, bool) { return c.explorer; }},   // Display Options
};

// The toolbar: which question each button asks.
struct ButtonRule {
    const char *key;
    Rule enabled;
};

const ButtonRule kButtons[] = {
    {"DOWNLOAD", [](const C &c, bool) { return ask(c, M::File, 0, false); }},
    {"OPEN", [](const C &c, bool) { return ask(c, M::File, 1, false); }},
    {"SAVE", [](const C &c, bool) { return ask(c, M::File, 6, false); }},
    {"PRINT", [](const C &c, bool) { return ask(c, M::File, 9, false) && ask(c, M::Print, 0, false); }},
    {"CUT", [](const C &c, bool) { return ask(c, M::Edit, 0, false); }},
    {"COPY", [](const C &c, bool) { return ask(c, M::Edit, 1, false); }},
    {"PASTE", [](const C &c, bool) { return ask(c, M::Edit, 3, false); }},
    {"FIND", [](const C &c, bool) { return ask(c, M::Edit, 5, false); }},
    {"ZOOM", [](const C &c, bool) { return CommandAllowed(c, M::View, 5); }},
    {"INTERVALS", [](const C &c, bool) { return CommandAllowed(c, M::View, 6); }},
    {"TIME", [](const C &c, bool) { return ask(c, M::View, 7, false); }},
    {"RESET", [](const C &c, bool) { return ask(c, M::Window, 1, false); }},
};

} // namespace

bool UpdateCommandStates(const CommandContext &c, qint32 intMenu, qint32 intItem, bool blnVisibility)
{
    for (const RuleRow &row : kRules) {
        if (row.menu != intMenu || row.item != intItem)
            continue;
        if (blnVisibility && row.applies)
            return row.applies(c, true);
        return row.possible(c, blnVisibility);
    }
    return intMenu != MenuCode::TreePopup;
}

bool ToolbarButtonEnabled(const CommandContext &c, const QString &key)
{
    for (const ButtonRule &button : kButtons)
        if (key == QLatin1String(button.key))
            return button.enabled(c, false);
    return false;
}

bool MimeHoldsFileList(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

bool MimeHoldsData(const QMimeData *data)
{
    return data && !data->formats().isEmpty();
}
