// The rule table of the menus, popups and toolbar, asked about described states:
// no window is involved.

#include "CommandRules.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include <functional>
#include <vector>

namespace {

namespace M = MenuCode;

// An Explorer window with a file open, a broadband log selected and displayed
// with 12 intervals, the tree focused; nothing loading, nothing on the clipboard.
CommandContext withLog()
{
    // A context in which most commands are possible; the cases below change one or a few of its
    // fields. noLogsBusy keeps its default, under which no log is busy, and the busy-log case
    // turns it false. copyable and all the clipboard flags stay false.
    CommandContext c;
    c.explorer = true;
    c.activeControl = QStringLiteral("tvwTreeView");
    // The rules read this key as well as the flags; the Save cases vary it, alone or together with
    // selectedFileOpen.
    c.selectedKey = QStringLiteral("L1I1F1");
    c.selectedFileOpen = true;
    c.treeHasSelection = true;
    // Copy on the tree follows logSelected. The empty-space case clears this flag together with
    // nodeEditable and treeHasSelection.
    c.logSelected = c.logDisplayed = c.nodeEditable = true;
    c.hasDisplayLog = true;
    // Any count above zero allows the intervals report, Print item 3. The case that sets this to 0
    // turns off only that item.
    c.displayLogIntervals = 12;
    c.openFiles = 1;
    // Each flag marks a view as already built; several cases clear one to show a command that
    // waits on that view.
    c.printViewBuilt = c.noteViewBuilt = c.legendViewBuilt = true;
    c.deleteRowsBuilt = c.insertRowsBuilt = c.exposureViewBuilt = true;
    c.reportPrinter = true;
    return c;
}

// The exposure calculator's grid has the focus, its current row `row` of `rows`
// (the heading 0, the TOTALS row the last).
CommandContext onCalculatorRow(qint32 row, qint32 rows)
{
    // The grid's rows run from 0 to rows - 1: row 0 is the heading, meaning no row chosen, and row
    // rows - 1 is TOTALS. With 6 rows, row 3 allows TabPopup 0 and 1 and row 5 only item 1. Row 0
    // allows neither, though both stay shown.
    CommandContext c = withLog();
    // Both the grdDose focus and the calculator tab are set, and the row commands apply only under
    // them.
    c.activeControl = QStringLiteral("grdDose");
    c.tabDoseCalc = true;
    c.doseRow = row;
    c.doseRows = rows;
    return c;
}

// One question and its answer.
struct Ask {
    // menu is a MenuCode value; item is the index within that menu or popup.
    qint32 menu;
    int item;
    bool expected;
    // visibility false asks whether the item is possible, and true whether it applies (is shown).
    // The default makes each ask the first question unless it says otherwise.
    bool visibility = false;
};

struct StateCase {
    const char *name;
    // A factory instead of a value, so each case builds its own context, and the list can mix
    // withLog with lambdas.
    std::function<CommandContext()> state;
    std::vector<Ask> asks;
};

// Each case pins only the items it asks; every other item goes unchecked in that state.
const StateCase kCases[] = {
    {"no file open: Open and Download, but nothing to save, close or merge",
     [] {
         // A bare context with an Explorer window: no file open, and at the defaults nothing is
         // busy, selected or on the clipboard.
         CommandContext c;
         c.explorer = true;
         return c;
     },
     {{M::File, 0, true}, {M::File, 1, true}, {M::File, 2, false}, {M::File, 3, false}, {M::File, 4, false},
      {M::File, 6, false}, {M::File, 7, false}, {M::File, 9, false}, {M::Edit, 5, true}, {M::Window, 1, true}}},

    {"a busy log: nothing that would disturb it",
     [] {
         CommandContext c = withLog();
         // Only the busy flag differs from withLog(), so every ask that turns false here waits on
         // the logs being idle. Each ask that stays true does not.
         c.noLogsBusy = false;
         return c;
     },
     {{M::File, 0, false}, {M::File, 1, false}, {M::File, 2, false}, {M::File, 6, false}, {M::File, 7, false},
      {M::File, 9, false}, {M::View, 3, false}, {M::TreePopup, 4, false}, {M::TabPopup, 17, false},
      // What does not touch a log stays: showing its bands in another weighting too.
      {M::File, 3, true}, {M::File, 4, true}, {M::Edit, 1, true}, {M::TreePopup, 6, true}, {M::TabPopup, 20, true}}},

    // Download and Open wait for the logs only: a running command refuses them
    // itself, and a state left over from it must not keep them off.
    {"a file command running: no close, recent file or quitting",
     [] {
         CommandContext c = withLog();
         // The asks for File 0 and 1 stay true, since only busy logs hold them back, as the note
         // above says.
         c.fileCommandRunning = true;
         return c;
     },
     {{M::File, 0, true}, {M::File, 1, true}, {M::File, 3, false}, {M::File, 4, false}, {M::File, 11, false},
      {M::File, 16, false}}},

    {"a log selected and displayed: the file and print commands",
     withLog,
     {{M::File, 2, true}, {M::File, 3, true}, {M::File, 4, true}, {M::File, 6, true}, {M::File, 7, true},
      {M::File, 9, true}, {M::Print, 0, true}, {M::Print, 2, true}, {M::Print, 3, true}, {M::Print, 5, true},
      {M::View, 3, true}, {M::View, 7, true}, {M::TreePopup, 4, true}, {M::TreePopup, 7, true}}},

    {"the selected node's file has gone: Save is not possible, Close still is",
     [] {
         CommandContext c = withLog();
         // Only the key and selectedFileOpen change. File 6 and 7 turn off, while File 3 and 2
         // stay possible.
         c.selectedKey = QStringLiteral("I1F7");
         c.selectedFileOpen = false;
         return c;
     },
     {{M::File, 6, false}, {M::File, 7, false}, {M::File, 3, true}, {M::File, 2, true}}},

    {"a key without a file tag cannot be saved",
     [] {
         CommandContext c = withLog();
         // selectedFileOpen stays true, yet File 6 is refused, so that rule reads the form of the
         // key and not only the flag.
         c.selectedKey = QStringLiteral("Q12");
         return c;
     },
     {{M::File, 6, false}}},

    {"no active Explorer window (none, or minimised): only what needs none",
     [] {
         CommandContext c = withLog();
         // Everything else from withLog() is kept, so each false answer comes from the missing
         // window alone.
         c.explorer = false;
         return c;
     },
     {{M::File, 0, true}, {M::File, 1, true}, {M::File, 4, true}, {M::File, 2, false}, {M::File, 3, false},
      {M::File, 6, false}, {M::File, 9, false}, {M::Edit, 0, false}, {M::Edit, 1, false}, {M::Edit, 3, false},
      {M::Edit, 5, false}, {M::View, 5, false}, {M::View, 6, false}, {M::View, 7, false}, {M::Window, 1, false},
      {M::Print, 0, false}, {M::TreePopup, 10, false}, {M::TabPopup, 22, false},
      // The Tools and Help menus and the other Window items are never disabled.
      {M::Tools, 0, true}, {M::Tools, 5, true}, {M::Help, 4, true}, {M::Window, 0, true}, {M::Window, 5, true}}},

    {"the Print submenu: the intervals report needs intervals",
     [] {
         CommandContext c = withLog();
         // Only the count changes, so of the Print items asked, just item 3 turns off.
         c.displayLogIntervals = 0;
         return c;
     },
     {{M::Print, 0, true}, {M::Print, 2, true}, {M::Print, 3, false}, {M::Print, 5, true}}},

    {"the Print submenu without a displayed log",
     [] {
         CommandContext c = withLog();
         // logDisplayed is still true, yet the Print items turn off, so they read hasDisplayLog.
         c.hasDisplayLog = false;
         return c;
     },
     {{M::Print, 0, false}, {M::Print, 1, false}, {M::Print, 2, false}, {M::Print, 5, false}}},

    {"reports and the printed view wait for what prints them",
     [] {
         CommandContext c = withLog();
         // Both flags are cleared together, so the case does not show which of the two each
         // refused item waits on.
         c.reportPrinter = false;
         c.printViewBuilt = false;
         return c;
     },
     {{M::Print, 0, false}, {M::Print, 2, false}, {M::Print, 3, false}, {M::Print, 5, false},
      {M::TabPopup, 8, false}}},

    {"Copy on the tree follows the selection: a log only",
     [] {
         CommandContext c = withLog();
         // copyable is true here, yet Copy on the tree is refused: there the rule follows
         // logSelected and not copyable.
         c.selectedKey = QStringLiteral("I1F1");
         c.logSelected = false;
         c.copyable = true;
         return c;
     },
     {{M::Edit, 0, false}, {M::Edit, 1, false}, {M::TreePopup, 0, false}, {M::TreePopup, 1, false}}},

    {"Copy on a chart follows IsCopyable, Copy Values applies there",
     [] {
         CommandContext c = withLog();
         // On a chart, Edit 2 is both shown and possible, while on a grid the same flags leave it
         // hidden.
         c.activeControl = QStringLiteral("chaTab");
         c.copyable = c.copyableValues = true;
         return c;
     },
     {{M::Edit, 0, false}, {M::Edit, 1, true}, {M::Edit, 2, true}, {M::Edit, 2, true, true},
      {M::TabPopup, 3, true}, {M::TabPopup, 4, true, true}}},

    {"Copy on a grid follows IsCopyable; Copy Values does not apply to grids",
     [] {
         CommandContext c = withLog();
         // The flags match the chart case and only the focused control differs. The hidden Edit 2
         // and TabPopup 4 therefore come from the grid.
         c.activeControl = QStringLiteral("grdTable");
         c.copyable = c.copyableValues = true;
         return c;
     },
     {{M::Edit, 1, true}, {M::Edit, 2, false, true}, {M::TabPopup, 4, false, true}}},

    {"Copy on a view that cannot be copied",
     [] {
         CommandContext c = withLog();
         // withLog() leaves copyable false, so Copy is refused on this view, and Edit 2 is hidden,
         // as on grids.
         c.activeControl = QStringLiteral("tabLog");
         return c;
     },
     {{M::Edit, 1, false}, {M::Edit, 2, false, true}}},

    {"Copy with the focus on any other control",
     [] {
         CommandContext c = withLog();
         // Both copy flags are true, yet this control refuses every Edit item asked, Paste (Edit
         // 3) included.
         c.activeControl = QStringLiteral("cboCriterion");
         c.copyable = c.copyableValues = true;
         return c;
     },
     {{M::Edit, 0, false}, {M::Edit, 1, false}, {M::Edit, 2, false, true}, {M::Edit, 3, false}}},

    {"Paste: a copied node that fits the selected node",
     [] {
         CommandContext c = withLog();
         // A fitting node is the case that allows Paste: both the node key on the clipboard and
         // the fit are set.
         c.nodeKeyOnClipboard = c.copiedNodeFits = true;
         return c;
     },
     {{M::Edit, 3, true}, {M::TreePopup, 2, true}}},

    {"Paste: a copied node that does not fit, or was overwritten on the clipboard",
     [] {
         CommandContext c = withLog();
         // The key is on the clipboard but copiedNodeFits stays false, so Paste is refused.
         c.nodeKeyOnClipboard = true;
         return c;
     },
     {{M::Edit, 3, false}, {M::TreePopup, 2, false}}},

    {"Paste: a file list on the clipboard, whatever node",
     [] {
         CommandContext c = withLog();
         // A file list alone allows Paste on the tree, with no node key and no fit.
         c.clipboardFileList = true;
         return c;
     },
     {{M::Edit, 3, true}}},

    {"Paste only on the tree",
     [] {
         CommandContext c = withLog();
         // Every clipboard flag is set, so the refusal comes from the grid having the focus.
         c.activeControl = QStringLiteral("grdTable");
         c.clipboardFileList = c.nodeKeyOnClipboard = c.copiedNodeFits = true;
         return c;
     },
     {{M::Edit, 3, false}}},

    {"the tree popup: items no rule names are never possible",
     withLog,
     {{M::TreePopup, 3, false}, {M::TreePopup, 5, false}, {M::TreePopup, 9, false}, {M::TreePopup, 11, false},
      {M::TreePopup, 6, true}, {M::TreePopup, 8, true}, {M::TreePopup, 10, true}}},

    {"the tree popup over empty space",
     [] {
         CommandContext c = withLog();
         // The key is cleared and the selection flags dropped together. TreePopup 10 stays
         // possible even with nothing selected.
         c.selectedKey.clear();
         c.treeHasSelection = c.logSelected = c.nodeEditable = false;
         return c;
     },
     {{M::TreePopup, 6, false}, {M::TreePopup, 7, false}, {M::TreePopup, 8, false}, {M::TreePopup, 10, true}}},

    {"the exposure calculator grid: rows may be deleted above the last row",
     [] { return onCalculatorRow(3, 6); },
     {{M::TabPopup, 0, true}, {M::TabPopup, 0, true, true}, {M::TabPopup, 1, true}, {M::TabPopup, 2, true, true}}},

    {"the exposure calculator grid on its last row: Delete Row(s) shown but disabled",
     [] { return onCalculatorRow(5, 6); },
     {{M::TabPopup, 0, false}, {M::TabPopup, 0, true, true}, {M::TabPopup, 1, true}}},

    {"the exposure calculator grid with no row chosen: the row commands shown but disabled",
     [] { return onCalculatorRow(0, 6); },
     {{M::TabPopup, 0, false}, {M::TabPopup, 0, true, true}, {M::TabPopup, 1, false}, {M::TabPopup, 1, true, true}}},

    {"the log-tab popup off the calculator and the Full Log: groups and separators hide",
     [] {
         CommandContext c = withLog();
         // None of tabFullLog, tabDoseCalc or tabHPD is set. The item groups tied to those tabs
         // and their separators are hidden, while items 15 and 16 still show.
         c.activeControl = QStringLiteral("chaTab");
         return c;
     },
     {{M::TabPopup, 0, false, true}, {M::TabPopup, 1, false, true}, {M::TabPopup, 2, false, true},
      {M::TabPopup, 10, false, true}, {M::TabPopup, 11, false, true}, {M::TabPopup, 12, false, true},
      {M::TabPopup, 13, false, true}, {M::TabPopup, 14, false, true}, {M::TabPopup, 15, true, true},
      {M::TabPopup, 16, true, true}, {M::TabPopup, 19, false, true}, {M::TabPopup, 20, false, true},
      {M::TabPopup, 21, false, true},
      // The other separators always show; Delete, Force Recalc and Display Options stay.
      {M::TabPopup, 5, true, true}, {M::TabPopup, 7, true, true}, {M::TabPopup, 9, true, true},
      {M::TabPopup, 18, true, true}, {M::TabPopup, 6, true}, {M::TabPopup, 17, true}, {M::TabPopup, 22, true}}},

    {"the log-tab popup on the Full Log of an octave log with a zoomable, cuttable range",
     [] {
         CommandContext c = withLog();
         c.activeControl = QStringLiteral("chaTab");
         // The Full Log tab, an octave log and both selectable ranges together show and allow the
         // items the previous case hid.
         c.tabFullLog = c.openedLogOctave = true;
         c.zoomSelectable = c.cutIntervalSelectable = true;
         return c;
     },
     {{M::TabPopup, 10, true, true}, {M::TabPopup, 11, true, true}, {M::TabPopup, 12, true, true},
      {M::TabPopup, 10, true}, {M::TabPopup, 13, true, true}, {M::TabPopup, 14, true, true},
      {M::TabPopup, 20, true, true}, {M::TabPopup, 20, true}, {M::TabPopup, 21, true, true}}},

    {"Note and Legend wait for their views",
     [] {
         CommandContext c = withLog();
         // tabFullLog alone shows item 10, but with the note and legend views unbuilt, items 10
         // and 11 are not possible.
         c.tabFullLog = true;
         c.noteViewBuilt = c.legendViewBuilt = false;
         return c;
     },
     {{M::TabPopup, 10, true, true}, {M::TabPopup, 10, false}, {M::TabPopup, 11, false}}},

    {"Change Exposure Time waits for its view",
     [] {
         CommandContext c = withLog();
         // Both entries, View 7 and TabPopup 15, wait on this one flag.
         c.exposureViewBuilt = false;
         return c;
     },
     {{M::View, 7, false}, {M::TabPopup, 15, false}}},

    {"the comparison tab",
     [] {
         CommandContext c = withLog();
         // The comparison tab shows and allows item 19 and shows item 21.
         c.tabHPD = true;
         return c;
     },
     {{M::TabPopup, 19, true, true}, {M::TabPopup, 19, true}, {M::TabPopup, 21, true, true}}},
};

TEST(CommandRules, AnswerEveryDescribedState)
{
    for (const StateCase &test : kCases) {
        SCOPED_TRACE(test.name);
        // Built once per case, so all the asks of a case see the same state.
        const CommandContext c = test.state();
        for (const Ask &ask : test.asks) {
            // With the case's trace above, this names the menu, the item and which of the two
            // questions failed.
            SCOPED_TRACE(testing::Message() << "menu " << ask.menu << " item " << ask.item
                                            << (ask.visibility ? " applies" : " possible"));
            // The last argument picks the question: false asks whether the item is possible, true
            // whether it applies.
            EXPECT_EQ(UpdateCommandStates(c, ask.menu, ask.item, ask.visibility), ask.expected);
        }
    }
}

TEST(CommandRules, MostCommandsAnswerBothQuestionsAlike)
{
    // Where a command has no rule of its own for "applies", the two answers agree.
    const CommandContext states[] = {withLog(), CommandContext()};
    // The listed items are checked in a full state and in a default one; in each state the two
    // answers must match, whatever they are.
    struct Item {
        qint32 menu;
        int item;
    };
    for (const CommandContext &c : states)
        for (const Item &i : {Item{M::File, 0}, Item{M::File, 6}, Item{M::Edit, 1}, Item{M::Edit, 3},
                              Item{M::View, 5}, Item{M::Print, 3}, Item{M::TreePopup, 0}, Item{M::TabPopup, 6}})
            EXPECT_EQ(UpdateCommandStates(c, i.menu, i.item, false), UpdateCommandStates(c, i.menu, i.item, true))
                << i.menu << "," << i.item;
}

TEST(CommandRules, TheToolbarAsksTheMenusQuestions)
{
    // Each case lists the buttons it expects enabled. The result is built by walking keys, so each
    // expected list must keep the order of keys.
    struct Case {
        const char *name;
        std::function<CommandContext()> state;
        QStringList enabled;
    };
    const QStringList keys = {"DOWNLOAD", "OPEN", "SAVE", "PRINT", "CUT", "COPY", "PASTE",
                              "FIND", "ZOOM", "INTERVALS", "TIME", "RESET"};
    const Case cases[] = {
        {"no Explorer window", [] { return CommandContext(); }, {"DOWNLOAD", "OPEN"}},
        {"an empty Explorer window",
         [] {
             CommandContext c;
             c.explorer = true;
             return c;
         },
         {"DOWNLOAD", "OPEN", "FIND", "RESET"}},
        {"a log on the tree", withLog, {"DOWNLOAD", "OPEN", "SAVE", "PRINT", "CUT", "COPY", "FIND", "TIME", "RESET"}},
        {"a log loading",
         [] {
             // While a log loads, DOWNLOAD, OPEN, SAVE and PRINT turn off, and the rest that
             // withLog() enables stay on.
             CommandContext c = withLog();
             c.noLogsBusy = false;
             return c;
         },
         {"CUT", "COPY", "FIND", "TIME", "RESET"}},
        {"Print needs the report, Zoom and Intervals their ranges",
         [] {
             // Clearing reportPrinter removes PRINT. The two range flags add ZOOM and INTERVALS,
             // which withLog() alone leaves off.
             CommandContext c = withLog();
             c.reportPrinter = false;
             c.zoomSelectable = c.cutIntervalSelectable = true;
             return c;
         },
         {"DOWNLOAD", "OPEN", "SAVE", "CUT", "COPY", "FIND", "ZOOM", "INTERVALS", "TIME", "RESET"}},
    };
    for (const Case &test : cases) {
        const CommandContext c = test.state();
        QStringList enabled;
        for (const QString &key : keys)
            if (ToolbarButtonEnabled(c, key))
                enabled.append(key);
        EXPECT_EQ(enabled, test.enabled) << test.name;
    }
    // A key that is not a toolbar button answers false.
    EXPECT_FALSE(ToolbarButtonEnabled(withLog(), QStringLiteral("NOSUCHKEY")));
}

TEST(CommandRules, TheClipboardIsReadAsFileListsAndOtherData)
{
    // An empty QMimeData holds neither data nor a file list, and a null pointer is accepted and
    // also answers false.
    QMimeData empty;
    EXPECT_FALSE(MimeHoldsData(&empty));
    EXPECT_FALSE(MimeHoldsData(nullptr));
    EXPECT_FALSE(MimeHoldsFileList(&empty));

    QMimeData text;
    // Plain text counts as data but not as a file list.
    text.setText(QStringLiteral("12.5"));
    EXPECT_TRUE(MimeHoldsData(&text));
    EXPECT_FALSE(MimeHoldsFileList(&text));

    QMimeData web;
    // A URL that is not a local file counts as data but not as a file list.
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.xml"))});
    EXPECT_TRUE(MimeHoldsData(&web));
    EXPECT_FALSE(MimeHoldsFileList(&web)) << "only files on this machine are a file list";

    QMimeData files;
    // One local file among the URLs is enough to make a file list, even beside a remote one.
    files.setUrls({QUrl(QStringLiteral("https://example.org/a.xml")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.xml"))});
    EXPECT_TRUE(MimeHoldsFileList(&files));
}

} // namespace
