#include "frmOptions.h"

#include "AppError.h"
#include "AppIcon.h"
#include "DialogSupport.h"
#include "LoadFormStrings.h"
#include "SerialLink.h"
#include "ShellServices.h"
#include "basPaths.h"
#include "basPlotRules.h"
#include "basStrings.h"
#include "basTimeText.h"
#include "clsLog.h"
#include "clsOptions.h"
#include "frmBrowse.h"
#include "ui_frmOptions.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QFontDialog>
#include <QSizePolicy>

namespace {

// The parameter each plot box stands for (box 14 has none).
constexpr qint16 kPlotParameters[frmOptions::PlotBoxCount] = {
    clsLogOptions::eLeq,     clsLogOptions::eLmin,   clsLogOptions::eLmax,    clsLogOptions::ePeak,
    clsLogOptions::eLe_Sel,  clsLogOptions::eLepdET, clsLogOptions::eLepdMT,  clsLogOptions::eDoseET,
    clsLogOptions::eDoseMT,  clsLogOptions::eDoseHour, clsLogOptions::eLtm3,  clsLogOptions::eLtm5,
    clsLogOptions::ePa2Hr,   clsLogOptions::eOverload, 0,                     clsLogOptions::eLn1,
    clsLogOptions::eLn2,     clsLogOptions::eLn3,    clsLogOptions::eLn4,     clsLogOptions::eLn5,
    clsLogOptions::eLn6,     clsLogOptions::eLn7,    clsLogOptions::eLn8,     clsLogOptions::eLn9,
    clsLogOptions::eLn10,    clsLogOptions::eLAvg,   clsLogOptions::eTWA,
};
constexpr int kNoParameterBox = 14;
constexpr int kOverloadBox = 13;
const QString kAuto = QStringLiteral("Auto");
const QString kAutoPort = QStringLiteral("AUTO");

std::function<bool(int)> gComPortCheck;

bool ComPortAvailable(int number)
{
    return gComPortCheck ? gComPortCheck(number) : IsComPortAvailable(number);
}

// A file-dialog filter as the string table keeps it ("text|pattern|text|pattern|")
// in the form the file dialog takes ("text (pattern);;...").
QString FileDialogFilter(const QString &tableFilter)
{
    const QStringList parts = tableFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString text = parts[i];
        filters.append(text.endsWith(QLatin1Char(')')) ? text : text + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

// A stored text in a box whose typing is limited: the box takes it whole, so an OK
// that leaves the box alone stores it as it was rather than cut to the limit.
void ShowWhole(QLineEdit *box, const QString &text)
{
    if (text.size() > box->maxLength())
        box->setMaxLength(int(text.size()));
    box->setText(text);
}

// A hidden tab must not make the dialog as large as its content.
void ShowTab(QTabWidget *tabs, int index, bool visible)
{
    tabs->setTabVisible(index, visible);
    QWidget *page = tabs->widget(index);
    page->setSizePolicy(visible ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred)
                                : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
}

} // namespace

void frmOptions::SetComPortCheck(std::function<bool(int)> check)
{
    gComPortCheck = std::move(check);
}

qint16 frmOptions::PlotParameter(int index)
{
    return index >= 0 && index < PlotBoxCount ? kPlotParameters[index] : 0;
}

template <typename T>
std::vector<T *> frmOptions::controlArray(const char *stem, int first, int last)
{
    std::vector<T *> controls;
    for (int i = first; i <= last; ++i)
        controls.push_back(findChild<T *>(QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(i)));
    return controls;
}

frmOptions::frmOptions(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmOptions>())
{
    ui->setupUi(this);
    chkPlot = controlArray<QCheckBox>("chkPlot", 0, PlotBoxCount - 1);
    optHPD = controlArray<QRadioButton>("optHPD", 0, 2);
    optTVFiles = controlArray<QRadioButton>("optTVFiles", 0, 2);
    optCumPanels = controlArray<QRadioButton>("optCumPanels", 0, 3);
    optChartLines = controlArray<QRadioButton>("optChartLines", 0, 1);
    optChannel = controlArray<QRadioButton>("optChannel", 1, 2);
    optCumInt = controlArray<QRadioButton>("optCumInt", 1, 2);
    cmdFont = controlArray<QPushButton>("cmdFont", 0, 3);

    // Load.
    setWindowIcon(gObjAppIcon);
    LoadFormStrings(this);
    cmdFont[1]->setToolTip(LoadResStringEx(5057));
    mIntPlotChannel = 0;
    mIntPlotChart = 0;
    // The line beside the thick end of the width slider shows how thick a line gets.
    ui->lineThin->setBackgroundRole(QPalette::WindowText);
    ui->lineThick->setBackgroundRole(QPalette::WindowText);
    WatchExposureTimeBox(ui->txtExposureTime);

    connect(ui->cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connect(ui->cmdBrowseDir, &QPushButton::clicked, this, &frmOptions::cmdBrowseDir_Click);
    connect(ui->cmdBrowseFile_0, &QPushButton::clicked, this, [this] { cmdBrowseFile_Click(0); });
    for (int i = 0; i < int(cmdFont.size()); ++i)
        connect(cmdFont[i], &QPushButton::clicked, this, [this, i] { cmdFont_Click(i); });
    for (int i = 0; i < int(optHPD.size()); ++i)
        connect(optHPD[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optHPD_Click(i);
        });
    for (int i = 0; i < int(optChannel.size()); ++i)
        connect(optChannel[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                HandleVarDisplay(qint16(i + 1), 0, false);
        });
    for (int i = 0; i < int(optCumInt.size()); ++i)
        connect(optCumInt[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                HandleVarDisplay(0, qint16(i + 1), false);
        });
}

frmOptions::~frmOptions() = default;

// ---------------------------------------------------------------------------
// Opening in the three modes

bool frmOptions::ShowFromToolsMenu(int lngLeft, int lngTop, const ExplorerWindowLink &window, QWidget *parent)
{
    frmOptions dlg(parent);
    dlg.mIntShowMode = ToolsMenu;
    for (int i = 0; i < dlg.ui->tabSettings->count(); ++i)
        ShowTab(dlg.ui->tabSettings, i, true);
    dlg.ui->tabSettings->setCurrentIndex(0);
    dlg.mWindow = window;
    dlg.mObjEditLog = window.mObjLog;
    // Without an Explorer window the program's own options are edited.
    dlg.mObjEditOptions = window.mObjOptions ? window.mObjOptions : &Options();
    return dlg.PositionAndShow(lngLeft, lngTop);
}

bool frmOptions::ShowFromTreeViewRightClick(clsOptions &objOptions, int lngLeft, int lngTop,
                                            const ExplorerWindowLink &window, QWidget *parent)
{
    return openTree(objOptions, lngLeft, lngTop, window, parent).accepted;
}

frmOptions::Outcome frmOptions::openTree(clsOptions &objOptions, int lngLeft, int lngTop,
                                         const ExplorerWindowLink &window, QWidget *parent)
{
    frmOptions dlg(parent);
    dlg.mObjEditOptions = &objOptions;
    dlg.mIntShowMode = TreeView;
    dlg.mWindow = window;
    ShowTab(dlg.ui->tabSettings, 0, false);
    ShowTab(dlg.ui->tabSettings, 2, false);
    ShowTab(dlg.ui->tabSettings, 1, true);
    dlg.ui->tabSettings->setCurrentIndex(1);
    // Only the tree and protector choices are offered here.
    dlg.ui->fraDfltCum->setVisible(false);
    const bool accepted = dlg.PositionAndShow(lngLeft, lngTop);
    return {accepted, dlg.mBlnTaveraApplied};
}

bool frmOptions::ShowFromLogTabCtrlRightClick(clsLog &objLog, clsOptions &objOptions, int lngLeft, int lngTop,
                                              qint16 iCumulIntvlMode, bool bIsIntervalsTable,
                                              const ExplorerWindowLink &window, QWidget *parent)
{
    return openLogTab(objLog, objOptions, lngLeft, lngTop, iCumulIntvlMode, bIsIntervalsTable, window, parent)
        .accepted;
}

frmOptions::Outcome frmOptions::openLogTab(clsLog &objLog, clsOptions &objOptions, int lngLeft, int lngTop,
                                           qint16 iCumulIntvlMode, bool bIsIntervalsTable,
                                           const ExplorerWindowLink &window, QWidget *parent)
{
    frmOptions dlg(parent);
    dlg.mIntCumulIntvlMode = iCumulIntvlMode;
    dlg.mObjEditLog = &objLog;
    dlg.mObjEditOptions = &objOptions;
    dlg.mIntShowMode = LogTab;
    dlg.mBlnIsIntervalsTable = bIsIntervalsTable;
    dlg.mWindow = window;
    ShowTab(dlg.ui->tabSettings, 0, false);
    ShowTab(dlg.ui->tabSettings, 1, false);
    ShowTab(dlg.ui->tabSettings, 2, true);
    dlg.ui->fraCumInt->setVisible(false);
    dlg.ui->tabSettings->setCurrentIndex(2);
    const bool accepted = dlg.PositionAndShow(lngLeft, lngTop);
    return {accepted, dlg.mBlnTaveraApplied};
}

bool frmOptions::PositionAndShow(int lngLeft, int lngTop)
{
    PopulateForm();
    PlaceDialog(this, lngLeft, lngTop);
    mBlnAccepted = false;
    exec();
    return mBlnAccepted;
}

// ---------------------------------------------------------------------------
// The popup commands

namespace {

// The window's options with a log's display options in place of the defaults:
// what the window shows of that log, for comparing and storing.
void WithLogOptions(clsOptions &target, const clsOptions &window, const clsLogOptions &logOptions)
{
    target.Copy(window);
    target.objLogOptions().Copy(logOptions, true);
}

// What a window shows after its options changed: tab layout, tree, current tab.
void RefreshWindow(const ExplorerWindowLink &window, bool logTabs)
{
    if (logTabs && window.ResetTabs)
        window.ResetTabs();
    if (window.RebuildTree)
        window.RebuildTree();
    if (window.mObjLog && window.RedrawCurrentTab)
        window.RedrawCurrentTab();
}

// A zoomed copy shows what its log now asks for: the display choices the dialog
// edits (its plottable flags stay the copy's own).
void TakeDisplayChoices(clsLogOptions &copy, const clsLogOptions &log)
{
    copy.ExposureTime = log.ExposureTime;
    copy.ChartStyle = log.ChartStyle;
    copy.ChartLineWidth = log.ChartLineWidth;
    copy.ChartNoteFont = log.ChartNoteFont;
    copy.ChartLegendFont = log.ChartLegendFont;
    copy.ChartAxisTitleFont = log.ChartAxisTitleFont;
    copy.ChartTitleFont = log.ChartTitleFont;
    for (qint16 chn = 1; chn <= 2; ++chn)
        for (qint16 chart = 1; chart <= 2; ++chart)
            for (qint16 key = 1; key <= clsLogOptions::ParameterCount(); ++key)
                copy.setStoredPlotted(chn, chart, key, log.StoredPlotted(chn, chart, key));
}

} // namespace

void frmOptions::DisplayOptionsFromTree(const ExplorerWindowLink &window, int lngLeft, int lngTop, QWidget *parent)
{
    if (!window.mObjOptions)
        return;
    clsOptions old;
    old.Copy(*window.mObjOptions);
    openTree(*window.mObjOptions, lngLeft, lngTop, window, parent);
    if (window.mObjOptions->DisplayDifferences(old))
        RefreshWindow(window, false);
}

void frmOptions::DisplayOptionsFromLogTab(const ExplorerWindowLink &window, int lngLeft, int lngTop,
                                          qint16 iCumulIntvlMode, bool bIsIntervalsTable, QWidget *parent)
{
    if (!window.mObjOptions || !window.mObjLog)
        return;
    clsLog &opened = *window.mObjLog;
    clsOptions before;
    WithLogOptions(before, *window.mObjOptions, opened.objLogOptions);
    const Outcome outcome = openLogTab(opened, *window.mObjOptions, lngLeft, lngTop, iCumulIntvlMode,
                                       bIsIntervalsTable, window, parent);
    clsOptions after;
    WithLogOptions(after, *window.mObjOptions, opened.objLogOptions);
    if (!after.DisplayDifferences(before))
        return;
    const bool newExposure = before.objLogOptions().ExposureTime != opened.objLogOptions.ExposureTime;
    // What the log keeps of its display choices changed: the user edited it.
    if (newExposure || before.objLogOptions().SetTagData() != opened.objLogOptions.SetTagData())
        opened.MarkEdited();
    // The zoomed copy shown carries options of its own: it follows the log, or
    // it would show the old choices.
    clsLog *shown = window.mObjDisplayLog;
    if (shown && shown != &opened)
        TakeDisplayChoices(shown->objLogOptions, opened.objLogOptions);
    // A new exposure time reaches every value over it, the zoomed copy's too,
    // and the log's own calculator rows (a Tavera log's has already).
    if (newExposure && !outcome.taveraApplied)
        GiveLogExposureTime(window, opened, opened.objLogOptions.ExposureTime);
    RefreshWindow(window, true);
}

// ---------------------------------------------------------------------------
// Filling the controls

void frmOptions::PopulateForm()
{
    const clsOptions &o = *mObjEditOptions;
    ui->txtCompany->setText(o.CompanyName);
    ShowWhole(ui->txtLogo, o.CompanyLogoFile);
    ShowWhole(ui->txtDataDir, o.DefaultDataDirectory);
    ui->chkPreventSaving->setChecked(o.PreventEmptySaving);
    ui->chkCalc->setChecked(o.RecalcOnOpen);

    // Selecting the rule fills the method list; a rule outside the buttons (a
    // hand-edited setting) shows the first.
    selectOption(optHPD, o.HPDCalc);
    const QString method = o.HPDCalcMethod.isEmpty() ? kAuto : o.HPDCalcMethod;
    const int methodIndex = ui->cboCalcMethod->findText(method);
    ui->cboCalcMethod->setCurrentIndex(methodIndex >= 0 ? methodIndex : ui->cboCalcMethod->findText(kAuto));

    // The ports the system has and that can be opened now, by the number the
    // settings keep; a stored port not among them leaves "AUTO".
    ui->cboSerial->clear();
    ui->cboSerial->addItem(kAutoPort, 0);
    ui->cboSerial->setCurrentIndex(0);
    const QMap<int, QString> ports = SerialPortTable();
    for (auto it = ports.cbegin(); it != ports.cend(); ++it) {
        if (!ComPortAvailable(it.key()))
            continue;
        ui->cboSerial->addItem(QStringLiteral("COM %1 (%2)").arg(it.key()).arg(it.value()), it.key());
        if (it.key() == o.SerialPortNumber)
            ui->cboSerial->setCurrentIndex(ui->cboSerial->count() - 1);
    }

    ui->chkPrintIntervals->setChecked(o.PrintIntervals());
    selectOption(optTVFiles, o.FilesOnTreeView);
    selectOption(optCumPanels, o.DefaultCumulativePanel);
    ui->chkHPD->setChecked(o.PersistSelectedHP);
    // A stored choice the controls cannot show (a port not plugged in now, a rule
    // or method set by hand) shows as another; the choices as shown tell, at OK,
    // which the user made.
    mShown.port = ui->cboSerial->currentIndex();
    mShown.rule = firstChecked(optHPD, 0);
    mShown.method = ui->cboCalcMethod->currentText();
    mShown.treeFiles = firstChecked(optTVFiles, 0);
    mShown.panel = firstChecked(optCumPanels, 0);

    if (mIntShowMode == TreeView)
        return;

    if (mIntShowMode == LogTab) {
        ui->fraChannel->setVisible(mObjEditLog && mObjEditLog->IsChannelBOn);
        ui->fraPlot->setTitle(LoadResStringEx(mIntCumulIntvlMode == 0 ? 5040 : 5041));
    }

    // The Logs tab: the defaults of new logs, or in mode 2 the log's own. The
    // working copy keeps every stored choice, those of parameters that cannot
    // be shown now too, so an OK without a change keeps them all. A log's boxes
    // are the parameters its views show (for a Tavera log the family's table
    // decides), the defaults' those a new log may show.
    const bool logTab = mIntShowMode == LogTab && mObjEditLog;
    mObjEditLogOptions = logTab ? &mObjEditLog->objLogOptions : &mObjEditOptions->objLogOptions();
    const clsLogOptions &lo = *mObjEditLogOptions;
    mNewLogOptions = std::make_unique<clsLogOptions>(lo);
    mPlotRules = std::make_unique<clsLogOptions>(logTab ? ViewOptions(*mObjEditLog) : lo);

    const LogCaptionSource *captionLog = mIntShowMode == LogTab ? mObjEditLog : nullptr;
    for (int i = 0; i < PlotBoxCount; ++i) {
        if (i != kNoParameterBox)
            chkPlot[i]->setText(
                clsLogOptions::VariableCaption(PlotParameter(i), -1, QStringLiteral("\u00ac"), captionLog, true));
    }

    ui->txtExposureTime->setText(ExposureTimeText(lo.ExposureTime));
    mStrShownExposureTime = ui->txtExposureTime->text();
    selectOption(optChartLines, lo.ChartStyle);
    mShown.chartStyle = firstChecked(optChartLines, 0);
    ui->sliderWidth->setValue(lo.ChartLineWidth);

    if (mIntShowMode == ToolsMenu)
        HandleVarDisplay(1, 1, false);
    else
        HandleVarDisplay(1, 0, true);
}

qint16 frmOptions::chartOf(qint16 parameter) const
{
    return parameter >= clsLogOptions::eLn1 && parameter <= clsLogOptions::eLn10 ? mIntPlotChartLn : mIntPlotChart;
}

void frmOptions::HandleVarDisplay(qint16 intChn, qint16 intCumInt, bool bByTabMode)
{
    if (!mNewLogOptions)
        return;
    const auto inRange = [](qint16 v) { return v == 1 || v == 2; };

    // Keep the ticks of the set being left: the boxes offered. A parameter
    // that is not offered keeps its stored choice.
    if (inRange(mIntPlotChannel) && inRange(mIntPlotChart) && inRange(mIntPlotChartLn)) {
        for (int i = 0; i < PlotBoxCount; ++i) {
            if (i == kNoParameterBox || !offered(i))
                continue;
            const qint16 k = PlotParameter(i);
            mNewLogOptions->setStoredPlotted(mIntPlotChannel, chartOf(k), k, chkPlot[i]->isChecked());
        }
    }
    if (intChn == 0 && intCumInt == 0)
        return;

    if (intChn > 0)
        mIntPlotChannel = intChn;
    if (bByTabMode) {
        switch (mIntCumulIntvlMode) {
        case 0: mIntPlotChart = 1; mIntPlotChartLn = 1; break;
        case 1: mIntPlotChart = 2; mIntPlotChartLn = 2; break;
        case 2: mIntPlotChart = 2; mIntPlotChartLn = 1; break;
        default: break;
        }
    } else if (intCumInt > 0) {
        mIntPlotChart = intCumInt;
        mIntPlotChartLn = intCumInt;
    }
    // A set that does not exist (an unknown chart kind from the caller) shows nothing.
    if (!inRange(mIntPlotChannel) || !inRange(mIntPlotChart) || !inRange(mIntPlotChartLn))
        return;

    const bool logTab = mIntShowMode == LogTab;
    if (logTab && mObjEditLog) {
        const bool a = mIntPlotChannel == 1;
        const clsLog &log = *mObjEditLog;
        chkPlot[0]->setText(a ? log.LeqTextA() : log.LeqTextB());
        chkPlot[1]->setText(a ? log.LminTextA() : log.LminTextB());
        chkPlot[2]->setText(a ? log.LmaxTextA() : log.LmaxTextB());
        chkPlot[3]->setText(a ? log.PeakTextA() : log.PeakTextB());
    }

    for (int i = 0; i < PlotBoxCount; ++i) {
        if (i == kNoParameterBox)
            continue;
        const qint16 k = PlotParameter(i);
        const bool plottable = mPlotRules->Plottable(mIntPlotChannel, chartOf(k), k);
        if (logTab)
            chkPlot[i]->setVisible(offered(i));
        else
            chkPlot[i]->setEnabled(plottable);
        chkPlot[i]->setChecked(plottable && mNewLogOptions->StoredPlotted(mIntPlotChannel, chartOf(k), k));
    }
    chkPlot[kNoParameterBox]->setVisible(false);
    chkPlot[kNoParameterBox]->setChecked(false);
    ArrangePlotBoxes();
}

bool frmOptions::offered(int index) const
{
    const qint16 k = PlotParameter(index);
    if (index == kNoParameterBox || !mPlotRules || !mPlotRules->Plottable(mIntPlotChannel, chartOf(k), k))
        return false;
    // The overload column is chosen from the intervals table only.
    return mIntShowMode != LogTab || index != kOverloadBox || mBlnIsIntervalsTable;
}

void frmOptions::ArrangePlotBoxes()
{
    // The boxes shown fill three columns from the top, in their order, so boxes
    // hidden for a log leave no holes.
    std::vector<QCheckBox *> shown;
    for (QCheckBox *box : chkPlot) {
        ui->layPlot->removeWidget(box);
        if (!box->isHidden())
            shown.push_back(box);
    }
    const int rows = std::max<int>(1, (int(shown.size()) + 2) / 3);
    for (int i = 0; i < int(shown.size()); ++i)
        ui->layPlot->addWidget(shown[i], i % rows, i / rows);
}

// ---------------------------------------------------------------------------
// Option buttons as indexed arrays

int frmOptions::firstChecked(const std::vector<QRadioButton *> &buttons, int firstIndex)
{
    for (int i = 0; i < int(buttons.size()); ++i)
        if (buttons[i]->isChecked())
            return i + firstIndex;
    return -1;
}

void frmOptions::selectOption(const std::vector<QRadioButton *> &buttons, int index, int firstIndex)
{
    const int i = index - firstIndex;
    buttons[i >= 0 && i < int(buttons.size()) ? i : 0]->setChecked(true);
}

// ---------------------------------------------------------------------------
// Handlers

void frmOptions::optHPD_Click(int index)
{
    const QString remembered = ui->cboCalcMethod->currentText();
    ui->cboCalcMethod->clear();
    ui->cboCalcMethod->addItem(kAuto);
    if (index == clsOptions::eHPDModeEUHSE)
        ui->cboCalcMethod->addItems({QStringLiteral("HML"), QStringLiteral("SNR")});
    else
        ui->cboCalcMethod->addItem(QStringLiteral("NRR"));
    const int found = ui->cboCalcMethod->findText(remembered);
    ui->cboCalcMethod->setCurrentIndex(found >= 0 ? found : 0);
}

void frmOptions::cmdFont_Click(int index)
{
    if (!mNewLogOptions)
        return;
    clsFont *fonts[] = {&mNewLogOptions->ChartNoteFont, &mNewLogOptions->ChartLegendFont,
                        &mNewLogOptions->ChartAxisTitleFont, &mNewLogOptions->ChartTitleFont};
    clsFont &f = *fonts[index];
    QFont initial(f.Name);
    if (f.Size > 0)
        initial.setPointSizeF(f.Size);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, this);
    if (!ok)
        return;
    f.Name = chosen.family();
    f.Size = float(chosen.pointSizeF());
}

void frmOptions::cmdBrowseFile_Click(int)
{
    const QString file = QFileDialog::getOpenFileName(this, LoadResStringEx(5031), ProgramDataFolder(),
                                                      FileDialogFilter(LoadResStringEx(6542)));
    if (!file.isEmpty())
        ShowWhole(ui->txtLogo, file);
}

void frmOptions::cmdBrowseDir_Click()
{
    frmBrowse picker(this);
    CentreDialog(&picker);
    picker.exec();
    if (!picker.DataDir.isEmpty())
        ShowWhole(ui->txtDataDir, picker.DataDir);
}

void frmOptions::cmdCancel_Click()
{
    reject();
}

void frmOptions::reject()
{
    // Nothing has been written to the options: they stay exactly as they were.
    mBlnAccepted = false;
    QDialog::reject();
}

clsLog *frmOptions::exposureLog() const
{
    return mWindow.mObjLog ? mWindow.mObjLog : (mIntShowMode == LogTab ? mObjEditLog : nullptr);
}

void frmOptions::cmdOK_Click()
{
    if (mIntShowMode == ToolsMenu || mIntShowMode == LogTab) {
        const float h = ExposureHoursOf(ui->txtExposureTime);
        if (!(h > 0 && h <= 24)) {
            ShowMessage(LoadResStringEx(5038), MsgExclamation, LoadResStringEx(9100));
            return;
        }
        // A Tavera log takes a new exposure time at once: the log of the window
        // the dialog came from, whichever window that is. The box shows the
        // defaults' time (Tools menu) or the log's own (its tabs' popup): left as
        // it was shown, the time is no new one and no log changes.
        if (ui->txtExposureTime->text() != mStrShownExposureTime)
            mBlnTaveraApplied = ApplyTaveraExposureTime(mWindow, h, exposureLog());
    }
    ReadFormValues();
    StoreAfterOk();
    mBlnAccepted = true;
    accept();
}

void frmOptions::ReadFormValues()
{
    clsOptions &o = *mObjEditOptions;
    if (mIntShowMode == ToolsMenu) {
        o.CompanyName = ui->txtCompany->text();
        o.CompanyLogoFile = ui->txtLogo->text();
        o.DefaultDataDirectory = ui->txtDataDir->text();
        o.PreventEmptySaving = ui->chkPreventSaving->isChecked();
        o.RecalcOnOpen = ui->chkCalc->isChecked();
        // A choice left as shown keeps the stored one, which it may only stand for.
        const int rule = firstChecked(optHPD, 0);
        if (rule >= 0 && rule != mShown.rule)
            o.HPDCalc = qint16(rule);
        if (rule != mShown.rule || ui->cboCalcMethod->currentText() != mShown.method)
            o.HPDCalcMethod = ui->cboCalcMethod->currentText();
        if (ui->cboSerial->currentIndex() != mShown.port) {
            const int port = ui->cboSerial->currentData().toInt();
            o.SerialPortNumber = qint16(port >= 1 && port <= 255 ? port : 1);
        }
        o.setPrintIntervals(ui->chkPrintIntervals->isChecked());
    }
    if (mIntShowMode == ToolsMenu || mIntShowMode == TreeView) {
        if (const int i = firstChecked(optTVFiles, 0); i != mShown.treeFiles)
            o.FilesOnTreeView = i >= 0 ? qint16(i) : clsOptions::eDisplayFilesAsNodes;
        o.PersistSelectedHP = ui->chkHPD->isChecked();
    }
    if (mIntShowMode == ToolsMenu) {
        if (const int i = firstChecked(optCumPanels, 0); i != mShown.panel)
            o.DefaultCumulativePanel = i >= 0 ? qint16(i) : clsOptions::ePanelHidden;
    }
    if ((mIntShowMode == ToolsMenu || mIntShowMode == LogTab) && mNewLogOptions && mObjEditLogOptions) {
        HandleVarDisplay(0, 0, false);
        // The choices the tab edits; which parameters can be shown stays the
        // log's (or the defaults') own.
        clsLogOptions &lo = *mObjEditLogOptions;
        const float storedTime = lo.ExposureTime;
        TakeDisplayChoices(lo, *mNewLogOptions);
        // Only a time typed: the box shows a stored time to the second, and read
        // back unchanged it would move a time such as 7.123 h on every OK.
        lo.ExposureTime = ui->txtExposureTime->text() != mStrShownExposureTime ? ExposureHoursOf(ui->txtExposureTime)
                                                                               : storedTime;
        if (const int i = firstChecked(optChartLines, 0); i != mShown.chartStyle)
            lo.ChartStyle = i >= 0 ? qint16(i) : clsLogOptions::eChartAs2D;
        lo.ChartLineWidth = qint16(ui->sliderWidth->value());
    }
}

void frmOptions::StoreAfterOk()
{
    const auto save = [this] {
        try {
            mObjEditOptions->SaveToRegistry();
        } catch (const AppError &e) {
            // The choices stand for this session; say that they could not be kept.
            ShowMessage(e.text(), MsgExclamation, LoadResStringEx(9100));
        }
    };
    if (mIntShowMode == ToolsMenu) {
        save();
        if (mObjEditOptions != &Options())
            Options().Copy(*mObjEditOptions);
        if (mWindow.IsTabHPD && mWindow.ShowHPDComparison && mWindow.IsTabHPD())
            mWindow.ShowHPDComparison();
        return;
    }
    const clsLog *log = exposureLog();
    if (log && log->IsTaveraMeter()) {
        // The Tavera meters keep the display options of their log as the
        // program's stored defaults too, as they always have.
        clsOptions stored;
        WithLogOptions(stored, *mObjEditOptions, log->objLogOptions);
        try {
            stored.SaveToRegistry();
        } catch (const AppError &e) {
            ShowMessage(e.text(), MsgExclamation, LoadResStringEx(9100));
        }
        if (mWindow.RedrawCurrentTab)
            mWindow.RedrawCurrentTab();
        if (mWindow.ResetTabs)
            mWindow.ResetTabs();
    }
}

