// Which parts of the right-hand side show for the displayed node and tab: the
// start page or the tabs, the tabs a log offers, the display-by and panel
// options, the summary panels, the panels of each tab, and the caption.

#include "frmExplorer.h"

#include "ControlGeometry.h"
#include "NodeKeys.h"
#include "ProtectorDialog.h"
#include "TabSet.h"
#include "basHPD.h"
#include "basModelRules.h"
#include "basShownText.h"
#include "basStrings.h"
#include "clsFile.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>

#include "FlexGrid.h"

// Scans the opened log's band values from index 1 up to its "Last" count and returns true at the
// first one that is not zero; with no opened log, or a count of 0 or less, it returns false.
bool frmExplorer::OpenedLogHasBandValues() const
{
    if (!mOpenedLog)
        return false;
    const int last = mOpenedLog->e(QStringLiteral("Last"));
    for (int j = 1; j <= last; ++j)
        if (mOpenedLog->LeqCumA(j).Value() != 0)
            return true;
    return false;
}

// The comparison tab is offered when the log can be rated by HML against some protector that has
// HML values, or failing that when it holds band values.
bool frmExplorer::CompareHPDAllowed() const
{
    // The comparison needs the protector dialog to choose a protector with.
    if (!mOpenedLog || !GetProtectorDialog())
        return false;
    // For example, a log that cannot be rated by HML but whose band value 3 is not zero is still
    // allowed, unless the Tavera rule below takes it away.
    bool allowed = (mOpenedLog->IsHMLCalculateable() && AnyHPDHasHML()) || OpenedLogHasBandValues();
    // A Tavera meter names an environmental location in full, as its download
    // stores it (the other views test the same text).
    if (allowed && IsTaveraModel(mOpenedLog->InsName)
        && (IsTaveraEModel(mOpenedLog->InsName)
            || (mDisplayedLog && mDisplayedLog->LocationType() == QLatin1String("Environmental"))))
        allowed = false;
    return allowed;
}

// Lays out the right-hand side from the tree's Tag: an empty Tag shows the start page and hides
// the tabs, so every later step treats it as nothing displayed.
void frmExplorer::ShowControls()
{
    const QString key = tvwTreeView->Tag;
    const bool displayed = !key.isEmpty();
    picDefault->setVisible(!displayed);

    tabLog->setVisible(displayed);
    if (displayed) {
        const QChar kind = NodeKeyTag(key);
        const bool intervals = mOpenedLog && mOpenedLog->LogIntervals.Count() > 0;
        // Indexed by tab number: the first three tabs need at least one interval, the fifth an
        // octave or third-octave node, the sixth CompareHPDAllowed, and the last is left out for
        // old dose meters.
        const bool visible[kExplorerTabCount] = {
            intervals,
            intervals,
            intervals,
            true,
            kind == NodeTag::Octave || kind == NodeTag::ThirdOctave,
            CompareHPDAllowed(),
            true,
            !(mOpenedLog && mOpenedLog->IsOldDoseMeter()),
        };
        // Tabs are shown before others are hidden, and hidden from the last, so
        // that hiding the current tab moves straight to a tab that stays.
        for (int t = 0; t < kExplorerTabCount; ++t)
            if (visible[t])
                tabLog->setTabVisible(t, true);
        for (int t = kExplorerTabCount - 1; t >= 0; --t)
            if (!visible[t])
                tabLog->setTabVisible(t, false);
    }
    // Read after the tab visibility changes, so it names a tab that is still shown.
    const int tab = tabLog->Tab();
    const auto on = [displayed, tab](int t) { return displayed && tab == t; };

    SetDisplayByOptions();

    if (displayed) {
        const qint16 panel = mObjOptions->DefaultCumulativePanel;
        fraDfltCum->setVisible(panel != clsOptions::ePanelHidden);
        // The flag makes optCumPanels_Click ignore the checks below; the panels are shown once by
        // the ShowCumulativePanels call that follows, and the flag's earlier value is put back.
        const bool wasFromCode = mBlnFromCode;
        mBlnFromCode = true;
        if (panel == clsOptions::ePanelBothChannels)
            optCumPanels(0)->setChecked(true);
        else if (panel == clsOptions::ePanelMainChannelA)
            optCumPanels(1)->setChecked(true);
        else if (panel == clsOptions::ePanelAdvanced)
            optCumPanels(2)->setChecked(true);
        mBlnFromCode = wasFromCode;
    } else {
        fraDfltCum->hide();
    }
    ShowCumulativePanels();

    scrCumulativeData->setVisible(on(eTabCumulativeData));
    for (int i : {4, 5, 6})
        fraDefaultData(i)->setVisible(on(eTabCumulativeData));
    if (on(eTabCumulativeData)) {
        const bool wanted = mDisplayedLog && mDisplayedLog->IsChannelBOn;
        // Setting the box to the state it already has changes nothing, so in that case the panel
        // is laid out directly.
        if (chkChannelB->isChecked() == wanted)
            LayoutChannelBPanel();
        else
            chkChannelB->setChecked(wanted);
    }
    cmdApplyChanges->setVisible(on(eTabCumulativeData));
    cmdRevertChanges->setVisible(on(eTabCumulativeData));

    if (on(eTabIntervalsTable)) {
        const bool channelB = mOpenedLog && mOpenedLog->IsChannelBOn;
        fraTable->setVisible(channelB);
        grdTable->setVisible(true);
        const QRectF grid = TwipsRect(grdTable);
        // The grid moves only from these exact tops, so repeated calls shift it once. For example,
        // top 120 and height 3000 become top 720 and height 2400: the frame sits above, and the
        // bottom stays at 3120.
        if (channelB && grid.top() == 120) {
            SetTopTwips(grdTable, 720);
            SetHeightTwips(grdTable, grid.height() - 600);
        } else if (!channelB && grid.top() == 720) {
            SetTopTwips(grdTable, 120);
            SetHeightTwips(grdTable, grid.height() + 600);
        }
    } else {
        fraTable->hide();
        grdTable->hide();
    }

    fraDose->setVisible(on(eTabExpCalc));
    grdDose->setVisible(on(eTabExpCalc));
    picTab(eTabFullLog)->setVisible(on(eTabFullLog));

    // The chosen zoom option is applied again whenever the panel shows.
    const bool zoom = gBlnShowZoomPanel && IsZoomSelectable();
    fraZoom->setVisible(zoom);
    if (zoom)
        optZoom_Click(optZoom(0)->isChecked() ? 0 : 1);

    fraInterval->setVisible(on(eTabIntervalsGraph));
    for (int t = eTabIntervalsGraph; t <= eTabCompareHPD; ++t)
        if (QWidget *picture = picTab(t))
            picture->setVisible(on(t));
    cmdHPD->setVisible(on(eTabCompareHPD));

    // Nodes inside a file put its shortened name into the caption's "^"; any other node, or none,
    // gets the plain caption.
    const NodeObjects shown = displayed ? FindNodeObjects(key) : NodeObjects();
    if (shown.file)
        setWindowTitle(
            ReplaceIfPresent(LoadResStringEx(4502), QStringLiteral("^"), ShownName(shown.file->ShortenedFileName())));
    else
        setWindowTitle(LoadResStringEx(4501));

    // Runs last, because the sizes depend on which controls the steps above left visible.
    SizeControls(SplitterLeft());
}

// With channel B, "both" shows panels 0 and 1, "full" shows panel 2 under panel 0's caption, and
// "advanced" shows panel 3. With one channel, panels 0 and 1 stay hidden.
void frmExplorer::ShowCumulativePanels()
{
    const bool log = !tvwTreeView->Tag.isEmpty();
    const bool channelB = log && mOpenedLog && mOpenedLog->IsChannelBOn;
    const bool both = optCumPanels(0)->isChecked();
    const bool full = optCumPanels(1)->isChecked();
    const bool advanced = optCumPanels(2)->isChecked();
    if (channelB) {
        fraDefaultData(0)->setVisible(both);
        fraDefaultData(1)->setVisible(both);
        fraDefaultData(2)->setVisible(full);
        fraDefaultData(2)->setTitle(fraDefaultData(0)->title());
    } else {
        fraDefaultData(0)->hide();
        fraDefaultData(1)->hide();
        // With one channel both layouts show the one full panel, without a caption.
        fraDefaultData(2)->setVisible(log && (both || full));
        fraDefaultData(2)->setTitle(QString());
    }
    fraDefaultData(3)->setVisible(log && advanced);
}

// Display-by is enabled only for octave and third-octave nodes on the listed tabs. The legend is
// enabled on the full log and comparison tabs, and the unit choice on the two graph tabs while
// option 0 is checked.
void frmExplorer::SetDisplayByOptions()
{
    const bool displayed = !tvwTreeView->Tag.isEmpty();
    fraDisplayBy->setVisible(displayed);
    const int tab = tabLog->Tab();
    bool displayBy = false;
    bool legend = false;
    bool unit = false;
    if (displayed) {
        const QChar kind = NodeKeyTag(tvwTreeView->Tag);
        displayBy = (kind == NodeTag::Octave || kind == NodeTag::ThirdOctave)
            && (tab == eTabFullLog || tab == eTabIntervalsTable || tab == eTabIntervalsGraph
                || tab == eTabCumulativeGraph || tab == eTabCumulativeData);
        legend = tab == eTabFullLog || tab == eTabCompareHPD;
        unit = (tab == eTabIntervalsGraph || tab == eTabCumulativeGraph) && optDisplayBy(0)->isChecked();
    }
    mBlnFromCode = true;
    optDisplayBy(0)->setEnabled(displayBy);
    optDisplayBy(1)->setEnabled(displayBy);
    if (tab == eTabCumulativeData && displayBy) {
        // The cumulative data shows bands only.
        optDisplayBy(1)->setEnabled(false);
        if (!optDisplayBy(0)->isChecked()) {
            // Cleared for this one check, so the option's click handling runs as for a user's
            // choice; it is then set again for the rest.
            mBlnFromCode = false;
            optDisplayBy(0)->setChecked(true);
            mBlnFromCode = true;
        }
    }
    cboDisplayBy->setEnabled(displayBy);
    optDisplayBy(2)->setEnabled(unit);
    optDisplayBy(3)->setEnabled(unit);
    cmdLegend->setEnabled(legend);
    fraDisplayBy->setEnabled(displayBy || legend || unit);
    mBlnFromCode = false;
}

// Panel 5 grows by 1780 twips (4215 to 5995) with channel B, and panel 6 moves down by 1755 (4440
// to 6195) to stay below it.
void frmExplorer::LayoutChannelBPanel()
{
    const bool channelB = chkChannelB->isChecked();
    fraDefaultData(7)->setVisible(channelB);
    SetHeightTwips(fraDefaultData(4), 3675);
    SetHeightTwips(fraDefaultData(5), channelB ? 5995 : 4215);
    SetTopTwips(fraDefaultData(6), channelB ? 6195 : 4440);
    // Whether the page scrolls, and so the panels' width, follows their height.
    SizeControls(SplitterLeft());
}

void frmExplorer::optCumPanels_Click(int Index)
{
    // All three options are read by ShowCumulativePanels, so the index does not matter.
    Q_UNUSED(Index);
    if (!mBlnFromCode)
        ShowCumulativePanels();
}

void frmExplorer::optChannelX_Click(int Index)
{
    if (mBlnFromCode)
        return;
    const QString defaultText = LoadResStringEx(4543);
    // Choosing channel B switches the combo to its default text; if the combo has no such entry
    // (findText gives -1), the combo keeps its choice.
    if (Index == 1 && cboDisplayBy->currentText() != defaultText) {
        // Channel B is shown with the default columns only.
        mBlnFromCode = true;
        const int i = cboDisplayBy->findText(defaultText);
        if (i >= 0)
            cboDisplayBy->setCurrentIndex(i);
        // Checked again after the combo changes, so the user's choice of channel B stands.
        optChannelX(1)->setChecked(true);
        mBlnFromCode = false;
    }
    ShowIntervalTable();
}

void frmExplorer::optDisplayBy_Click(int Index)
{
    if (mBlnFromCode)
        return;
    // For options 0 and 1, the tabs are reset and redrawn only when refilling the combo changed
    // its text. The unit options below always redraw; a PreviousTab of -1 makes tabLog_Click draw
    // even a tab already drawn.
    if (Index == 0 || Index == 1) {
        SetDisplayByOptions();
        const QString before = cboDisplayBy->currentText();
        FillDisplayByCombo();
        if (cboDisplayBy->currentText() != before) {
            ResetTabs();
            tabLog_Click(-1);
        }
        return;
    }
    ResetTabs();
    tabLog_Click(-1);
}
