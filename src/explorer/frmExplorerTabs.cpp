// The tabs of the displayed log: the predicates the main window's commands ask,
// the dispatcher that fills a tab when it is shown (and not again while its
// content is still valid), the choice of a protector for the comparison tab and
// the full recalculation.

#include "frmExplorer.h"

#include "AppError.h"
#include "ChartControl.h"
#include "ControlGeometry.h"
#include "ExplorerHost.h"
#include "ProtectorDialog.h"
#include "ShellServices.h"
#include "TabSet.h"
#include "basNumbers.h"
#include "basStrings.h"
#include "clsHP.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

bool isChartTab(int t)
{
    return t == eTabFullLog || t == eTabIntervalsGraph || t == eTabCumulativeGraph || t == eTabNoiseRating
        || t == eTabCompareHPD;
}

} // namespace

// ---------------------------------------------------------------------------
// Predicates. A tab whose view is not built counts as no tab for a command.

bool frmExplorer::IsTabShowing(int t) const
{
    return IsLogDisplayed() && tabLog->Tab() == t && mViews.tabs[std::size_t(t)] != nullptr;
}

bool frmExplorer::IsTabFullLog() const
{
    return IsTabShowing(eTabFullLog);
}

bool frmExplorer::IsTabIntervalsTable() const
{
    return IsTabShowing(eTabIntervalsTable);
}

bool frmExplorer::IsTabCumulative() const
{
    return IsTabShowing(eTabCumulativeGraph) || IsTabShowing(eTabCumulativeData);
}

bool frmExplorer::IsTabHPD() const
{
    return IsTabShowing(eTabCompareHPD) && GetProtectorDialog() != nullptr;
}

bool frmExplorer::IsTabDoseCalc() const
{
    return IsTabShowing(eTabExpCalc);
}

bool frmExplorer::IsTabGrid() const
{
    return IsTabShowing(eTabFullLog) || IsTabShowing(eTabIntervalsGraph) || IsTabShowing(eTabCumulativeGraph);
}

bool frmExplorer::IsIntervalRangeAvailable() const
{
    const int t = tabLog->Tab();
    return (t == eTabFullLog || t == eTabIntervalsTable || t == eTabIntervalsGraph || t == eTabCumulativeGraph
            || t == eTabCumulativeData)
        && mOpenedLog && mOpenedLog->LogIntervals.Count() > 1 && IsLogDisplayed();
}

bool frmExplorer::IsZoomSelectable() const
{
    return IsIntervalRangeAvailable() && mViews.optZoom_Click != nullptr;
}

bool frmExplorer::IsCutIntervalSelectable() const
{
    return IsIntervalRangeAvailable() && mViews.CutIntervalWizard != nullptr;
}

bool frmExplorer::IsCopyable(bool blnGraphSpecific) const
{
    const int t = tabLog->Tab();
    if (!IsLogDisplayed() || t < 0 || !mViews.copyData || !mViews.tabs[std::size_t(t)])
        return false;
    switch (t) {
    case eTabFullLog:
    case eTabIntervalsGraph:
    case eTabCumulativeGraph:
        return mBlnNoTabMenu;
    case eTabIntervalsTable:
    case eTabNoiseRating:
    case eTabExpCalc:
        return !blnGraphSpecific && mBlnNoTabMenu;
    case eTabCompareHPD:
        return mObjHP != nullptr && mBlnNoTabMenu;
    case eTabCumulativeData:
        return !blnGraphSpecific;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Dispatch.

void frmExplorer::ResetTabs()
{
    ShowLeftOutStatus();
    mBlnTabDrawn.fill(false);
    chkChannelB->setChecked(false);
    optChannelX(0)->setChecked(true);
    ShowCumulativeData();
    mBlnTabDrawn[eTabCumulativeData] = true;
}

bool frmExplorer::CreateChartOfTab(int t)
{
    if (picTab.exists(t))
        return false;
    auto *picture = new QWidget(tabLog);
    picture->setObjectName(QStringLiteral("picTab"));
    const QRectF place = TwipsRect(picTab(eTabFullLog));
    MoveTwips(picture, place.left(), place.top(), place.width(), place.height());
    picTab.load(t, picture);
    auto *chart = new ChartControl(picture);
    chart->setObjectName(QStringLiteral("chaTab"));
    MoveTwips(chart, 0, 0, place.width(), place.height());
    chaTab.load(t, chart);
    if (mViews.SetChartSeriesColours)
        mViews.SetChartSeriesColours(*chart, false);
    chart->show();
    chart->raise();
    // The comparison's protector button and results lie on its chart's place:
    // they stay in front of it, drawn or not (a choice cancelled draws nothing).
    if (t == eTabCompareHPD) {
        cmdHPD->raise();
        fraHPD->raise();
    }
    ConnectChartMouse(t);
    SizeControls(SplitterLeft());
    return true;
}

void frmExplorer::tabLog_Click(qint16 PreviousTab)
{
    // Leaving the calculator stores the entry being typed; one its cell refuses
    // keeps the calculator on show.
    if (PreviousTab == eTabExpCalc && tabLog->Tab() != eTabExpCalc && !StoreEntryBeingTyped()) {
        tabLog->setTab(eTabExpCalc);
        return;
    }
    const int t = tabLog->Tab();
    currentTab = qint16(t);
    EnableMenusAndButtons(-1);

    if (isChartTab(t))
        CreateChartOfTab(t);

    bool showResults = false;
    if (t == eTabCompareHPD) {
        if (ChartControl *chart = chaTab(eTabCompareHPD))
            chart->setVisible(mObjHP != nullptr);
        showResults = mObjHP && !IsOctaveComparison();
    }
    fraHPD->setVisible(showResults);

    if (t == eTabCumulativeData)
        gBlnShowZoomPanel = false;
    ShowControls();
    // Hiding the current tab selects another one, which has been shown in full
    // by its own dispatch meanwhile.
    if (tabLog->Tab() != t)
        return;
    if (t == eTabCumulativeData) {
        optDisplayBy(0)->setChecked(true);
        SetDisplayByOptions();
        FocusTabControl(tabLog);
    }

    if (t < 0)
        return;
    if (PreviousTab != -1 && mBlnTabDrawn[std::size_t(t)]) {
        if (t != eTabCompareHPD)
            return;
        if (Options().PersistSelectedHP && mObjHP)
            return;
    }
    mBlnTabDrawn[std::size_t(t)] = true;

    switch (t) {
    case eTabFullLog:
        ShowFullLogTab();
        break;
    case eTabIntervalsTable:
        if (mOpenedLog && !mOpenedLog->IsChannelBOn)
            optChannelX(0)->setChecked(true);
        ShowIntervalTable();
        break;
    case eTabIntervalsGraph:
        ShowIntervalGraph(false);
        break;
    case eTabCumulativeGraph:
        ShowIntervalGraph(true);
        break;
    case eTabNoiseRating:
        ShowNoiseRatingChart();
        break;
    case eTabCompareHPD:
        if (!mObjHP && !gBlnHPDAsked) {
            AskForProtector();
            gBlnHPDAsked = true;
        }
        ShowHPDComparison();
        break;
    case eTabCumulativeData:
        ShowCumulativeData();
        break;
    case eTabExpCalc:
        ShowDoseCalcTab();
        break;
    default:
        break;
    }
}

void frmExplorer::mObjDisplayLog_LogValuesChanged()
{
    // A log clicked while its intervals were loading is opened now that they are:
    // its options, interval lists and display choices, not the last log's.
    if (mBlnOpeningPending && mOpenedLog && mObjDisplayLog() == mOpenedLog && !mOpenedLog->IntervalsToCome()
        && !mOpenedLog->IsRecalculating()) {
        FinishOpeningLog();
        return;
    }
    ResetTabs();
    tabLog_Click(qint16(tabLog->Tab()));
}

frmExplorer::ZoomTakenChoices frmExplorer::ZoomTakenChoices::Of(const clsLog &log)
{
    return {log.Criterion, log.Exchange, log.CalibDate.FileText(), log.objLogOptions.ExposureTime};
}

void frmExplorer::mObjLog_LogValuesChanged()
{
    const std::shared_ptr<clsLog> opened = mObjLog();
    const std::shared_ptr<clsLog> shown = mObjDisplayLog();
    if (!opened || !shown || shown == opened)
        return;
    // The zoomed copy takes what the user gave the log since it last took from
    // it: a rule, calibration date or exposure time, each on its own, worked out
    // again where it changes the copy's values. A log that announces new values
    // for any other reason (a recalculation, Force Recalc, a date alone) gives the
    // copy nothing else: a rule the copy was given alone stays its own. A rule is
    // worked out afresh, as the summary's Apply does: every figure the copy holds
    // (its intervals' doses too) is of the rule it had.
    const ZoomTakenChoices given = ZoomTakenChoices::Of(*opened);
    bool rule = false;
    bool exposure = false;
    if (given.criterion != mZoomTook.criterion && shown->Criterion != given.criterion) {
        shown->Criterion = given.criterion;
        rule = true;
    }
    if (given.exchange != mZoomTook.exchange && shown->Exchange != given.exchange) {
        shown->Exchange = given.exchange;
        rule = true;
    }
    if (given.calibration != mZoomTook.calibration)
        shown->CalibDate.Copy(opened->CalibDate, 0);
    if (given.exposureTime != mZoomTook.exposureTime && shown->objLogOptions.ExposureTime != given.exposureTime) {
        shown->objLogOptions.ExposureTime = given.exposureTime;
        exposure = true;
    }
    mZoomTook = given;
    if (rule)
        shown->RecalcValues(4);
    else if (exposure)
        shown->RecalcValues(0);
    else
        shown->AmendedDisplayValues();
}

void frmExplorer::cboDisplayBy_Click()
{
    if (!mBlnFromCode) {
        tabLog_Click(-1);
        cboDisplayBy->setFocus();
    }
    ResetTabs();
}

void frmExplorer::chkChannelB_Click()
{
    LayoutChannelBPanel();
}

void frmExplorer::cmdHPD_Click()
{
    SelectHPDAndCompare();
}

void frmExplorer::tabLog_DblClick()
{
    if (tabLog->Tab() == eTabCompareHPD)
        SelectHPDAndCompare();
}

bool frmExplorer::AskForProtector()
{
    ProtectorDialog *dialog = GetProtectorDialog();
    if (!dialog)
        return false;
    const ExplorerHost *host = GetExplorerHost();
    const QPoint origin = host ? host->MainWindowOriginTwips() : QPoint();
    // The list judges the log the comparison draws: the opened log, never a
    // zoomed copy of it.
    const ProtectorChoice choice = dialog->ShowHPDComparisonScreen(
        RoundToInt32(origin.x() + 500.0), RoundToInt32(origin.y() + 1500.0), *mObjOptions, mOpenedLog);
    if (!choice.gObjHP)
        return false;   // cancelled: the previous protector stays
    mObjHP = choice.gObjHP;
    mIntCorrectionFactor = choice.gIntCorrectionFactor;
    return true;
}

void frmExplorer::SelectHPDAndCompare()
{
    if (!AskForProtector())
        return;
    if (currentTab >= 0 && currentTab < kExplorerTabCount)
        mBlnTabDrawn[std::size_t(currentTab)] = true;
    ShowHPDComparison();
}

void frmExplorer::FullRecalc()
{
    if (!mOpenedLog)
        return;
    if (mOpenedLog->Warn()
        && ShowMessage(LoadResStringEx(4565), MsgYesNo + MsgQuestion, QString()) != AnswerYes)
        return;
    // The logs may be replaced while their values come in: hold them.
    const std::shared_ptr<clsLog> opened = mOpenedLog;
    const std::shared_ptr<clsLog> displayed = mDisplayedLog;
    // The figures are worked out afresh from the intervals, the figures read
    // given up.
    try {
        opened->RecalcValues(4, clsLog::RecalcReason::Recalculate);
        if (displayed && displayed != opened)
            displayed->RecalcValues(4, clsLog::RecalcReason::Recalculate);
    } catch (const AppError &e) {
        ShowMessage(e.text(), MsgCritical, QString());
    }
}
