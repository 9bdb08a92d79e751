#pragma once
// The Settings dialog. It edits one options object on three tabs: System
// (company, folders, serial port, printing, the hearing-protector rule),
// Explorer (how the tree shows files, the cumulative panel, the protector
// comparison) and Logs (plotted parameters, chart style, line width, fonts,
// exposure time). It opens in one of three modes:
//
//   0  Tools menu and start page: every tab; edits the active Explorer window's
//      options, or the program's options when no Explorer window is active; OK
//      stores them and makes them the program's options. Its Logs tab holds the
//      defaults of new logs: an opened log keeps its own display options.
//   1  the tree's popup menu: the Explorer tab only; edits the options given.
//   2  the popup menu of a log's tabs: the Logs tab only; edits the display
//      options of the log given, with its own captions and its channel-B choice,
//      offering the parameters the log's views show (ViewOptions).
//
// The options are changed in place, and only by OK: Cancel, Escape and the close
// box leave them exactly as they were. A new exposure time typed for a Tavera
// log is applied to the log of the window the dialog was opened from, and the
// log is recalculated; an OK that leaves the time as shown changes no log.

#include "ExplorerWindowLink.h"

#include <QDialog>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QPushButton;
class QRadioButton;
class clsLog;
class clsLogOptions;
class clsOptions;

namespace Ui {
class frmOptions;
}

class frmOptions : public QDialog {
    Q_OBJECT

public:
    // Mode 0. lngLeft, lngTop: the wanted top-left corner in screen twips (the
    // Tools menu passes the main window's Left + 1000 and Top + 700). `window` is
    // the active Explorer window, empty when none is active. True when OK stored
    // the options.
    static bool ShowFromToolsMenu(int lngLeft, int lngTop, const ExplorerWindowLink &window = {},
                                  QWidget *parent = nullptr);
    // Mode 1: edits objOptions in place. The dialog itself redraws nothing but the
    // tabs of a window whose opened log is a Tavera log; DisplayOptionsFromTree
    // below is the whole popup command.
    static bool ShowFromTreeViewRightClick(clsOptions &objOptions, int lngLeft, int lngTop,
                                           const ExplorerWindowLink &window = {}, QWidget *parent = nullptr);
    // Mode 2: edits the display options of objLog in place (objOptions, the
    // window's own, supply the rest of the form). iCumulIntvlMode: 0 the
    // Cumulative tab; 1 an interval chart, the intervals table or the Full Log tab
    // of a Brevan log; 2 the Full Log tab of any other log. bIsIntervalsTable: the
    // popup came from the intervals table.
    static bool ShowFromLogTabCtrlRightClick(clsLog &objLog, clsOptions &objOptions, int lngLeft, int lngTop,
                                             qint16 iCumulIntvlMode, bool bIsIntervalsTable,
                                             const ExplorerWindowLink &window = {}, QWidget *parent = nullptr);

    // The popup commands "Display Options" of the tree and of the log's tabs: the
    // dialog on the window's own options (window.mObjOptions) or on the opened
    // log's display options (log tabs), then, when what the window shows has
    // changed, its refresh: the zoomed copy shown takes the log's new choices, a
    // changed exposure time recalculates the opened log and the zoomed copy (each
    // once), the tabs are laid out again (log tabs only), the tree is rebuilt and
    // the current tab redrawn when a log is open.
    static void DisplayOptionsFromTree(const ExplorerWindowLink &window, int lngLeft, int lngTop,
                                       QWidget *parent = nullptr);
    static void DisplayOptionsFromLogTab(const ExplorerWindowLink &window, int lngLeft, int lngTop,
                                         qint16 iCumulIntvlMode, bool bIsIntervalsTable, QWidget *parent = nullptr);

    // Whether a serial port can be opened, for the port list; nullptr goes back
    // to trying the port itself.
    static void SetComPortCheck(std::function<bool(int)> check);

    explicit frmOptions(QWidget *parent = nullptr);
    ~frmOptions() override;

    // Fills the controls from the options edited (the show procedures call it).
    void PopulateForm();
    // Moves the ticks of the plotted-parameter boxes between the boxes and the
    // working copy: stores the set shown, then (unless both are 0) shows channel
    // intChn (0: unchanged) and chart kind intCumInt (0: unchanged), or with
    // bByTabMode the chart kinds of the tab the popup came from.
    void HandleVarDisplay(qint16 intChn, qint16 intCumInt, bool bByTabMode);

    // The working copy of the log options shown on the Logs tab (modes 0 and 2).
    clsLogOptions *mObjNewLogOptions() const { return mNewLogOptions.get(); }

    // The parameter of a plot box, 0 for box 14 (which has none).
    static qint16 PlotParameter(int index);
    static constexpr int PlotBoxCount = 27;

public slots:
    void reject() override;

private slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdBrowseDir_Click();
    void cmdBrowseFile_Click(int index);
    void cmdFont_Click(int index);
    void optHPD_Click(int index);

private:
    enum ShowMode { ToolsMenu = 0, TreeView = 1, LogTab = 2 };
    struct Outcome {
        bool accepted = false;
        bool taveraApplied = false;
    };
    static Outcome openTree(clsOptions &objOptions, int lngLeft, int lngTop, const ExplorerWindowLink &window,
                            QWidget *parent);
    static Outcome openLogTab(clsLog &objLog, clsOptions &objOptions, int lngLeft, int lngTop,
                              qint16 iCumulIntvlMode, bool bIsIntervalsTable, const ExplorerWindowLink &window,
                              QWidget *parent);

    bool PositionAndShow(int lngLeft, int lngTop);
    void ReadFormValues();
    void StoreAfterOk();
    void ArrangePlotBoxes();
    clsLog *exposureLog() const;
    // Whether plot box `index` is offered for the channel and chart shown.
    bool offered(int index) const;
    qint16 chartOf(qint16 parameter) const;
    template <typename T>
    std::vector<T *> controlArray(const char *stem, int first, int last);
    static int firstChecked(const std::vector<QRadioButton *> &buttons, int firstIndex);
    static void selectOption(const std::vector<QRadioButton *> &buttons, int index, int firstIndex = 0);

    std::unique_ptr<Ui::frmOptions> ui;
    std::vector<QCheckBox *> chkPlot;
    std::vector<QRadioButton *> optHPD, optTVFiles, optCumPanels, optChartLines, optChannel, optCumInt;
    std::vector<QPushButton *> cmdFont;

    std::unique_ptr<clsLogOptions> mNewLogOptions;
    std::unique_ptr<clsLogOptions> mPlotRules;   // which parameters the boxes offer (modes 0 and 2)
    clsOptions *mObjEditOptions = nullptr;
    clsLogOptions *mObjEditLogOptions = nullptr;   // what the Logs tab edits (modes 0 and 2)
    clsLog *mObjEditLog = nullptr;
    ExplorerWindowLink mWindow;
    int mIntShowMode = ToolsMenu;
    qint16 mIntCumulIntvlMode = 0;
    bool mBlnIsIntervalsTable = false;
    qint16 mIntPlotChannel = 0;
    qint16 mIntPlotChart = 0;
    qint16 mIntPlotChartLn = 0;
    bool mBlnAccepted = false;
    bool mBlnTaveraApplied = false;   // OK gave the opened Tavera log its new exposure time
    QString mStrShownExposureTime;    // the exposure time as the Logs tab was filled with it
    // The choices as the form was filled with them (indexes, -1 for none).
    struct ShownChoices {
        int port = -1, rule = -1, treeFiles = -1, panel = -1, chartStyle = -1;
        QString method;
    } mShown;
};
