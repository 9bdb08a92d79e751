#pragma once
// The controls of an Explorer window that its views fill and read, under their
// design names. The window creates every one of them when it loads (the charts
// of tabs 2 to 5 on their tab's first visit) and owns them; views only use them.
// A control array is indexed as the design indexes it; an index the design does
// not have answers nullptr.
//
// Handlers run when code changes a value, as when the user does: option buttons
// on `toggled` (acting on the one that became checked), check boxes on
// `toggled`, combo boxes on `currentIndexChanged`. The window's `mBlnFromCode`
// tells a handler that the change is the program's own. Code that refills a
// combo box or list blocks its signals while it clears and adds (a refill is no
// choice of the user's) and then sets the selection it wants.
//
// Geometry is in twips through ControlGeometry.h; the tab set's controls are in
// the tab set's coordinates, with the tab strip along its bottom edge.

#include "ControlArray.h"

class ChartControl;
class FlexGrid;
class TabSet;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class IntervalList;
class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;

struct ExplorerControls {
    // The tabs of the displayed log (tab indexes: ExplorerTab in ExplorerViews.h).
    TabSet *tabLog = nullptr;

    // Below the tab set: the display-by options, the panel choice and the compact
    // summary panels fraDefaultData(0) to (3).
    QGroupBox *fraDisplayBy = nullptr;
    QGroupBox *Frame1 = nullptr;   // optDisplayBy(0) "By Freq", (1) "By Param", cboDisplayBy
    QGroupBox *Frame2 = nullptr;   // optDisplayBy(2) "dB", (3) "%", cmdLegend
    ControlArray<QRadioButton> optDisplayBy;
    QComboBox *cboDisplayBy = nullptr;
    QPushButton *cmdLegend = nullptr;
    QGroupBox *fraDfltCum = nullptr;
    ControlArray<QRadioButton> optCumPanels;   // 0 "Channels A and B", 1 "Full Channel A", 2 "Advanced Panel"
    // 0 Channel A, 1 Channel B, 2 full Channel A, 3 Advanced (below the tab set);
    // 4 Channel A, 5 the holder of 4 and 7, 6 Advanced, 7 Channel B (tab 6).
    ControlArray<QGroupBox> fraDefaultData;
    QLabel *picTemp = nullptr;   // scratch picture of a print (hidden)

    // Chart tabs 0, 2, 3, 4, 5: the chart chaTab(n) inside its picture picTab(n).
    ControlArray<QWidget> picTab;
    ControlArray<ChartControl> chaTab;

    // Tab 1, the intervals table, with the channel choice above it.
    QTableView *grdTable = nullptr;
    QGroupBox *fraTable = nullptr;
    ControlArray<QRadioButton> optChannelX;   // 0 Channel A, 1 Channel B

    // Tab 2, the interval list beside the interval chart.
    QGroupBox *fraInterval = nullptr;
    IntervalList *lstInterval = nullptr;

    // Tab 5, the protector comparison.
    QPushButton *cmdHPD = nullptr;
    QGroupBox *fraHPD = nullptr;
    ControlArray<QLabel> lblHPD;      // 0 to 4
    ControlArray<QLabel> lblHPDRes;   // 0 to 4

    // Tab 6, the cumulative data.
    QCheckBox *chkChannelB = nullptr;
    QLabel *lblInsName = nullptr;
    QComboBox *cboCriterion = nullptr;
    QComboBox *cboExchRate = nullptr;
    QLineEdit *txtUserCal = nullptr;   // its dynamic property "Tag": the last accepted date text
    QPushButton *cmdApplyChanges = nullptr;
    QPushButton *cmdRevertChanges = nullptr;

    // The zoom panel (shown beside tabs 0 to 3 and 6 when asked for).
    QGroupBox *fraZoom = nullptr;
    ControlArray<QRadioButton> optZoom;   // 0 All, 1 Time
    ControlArray<QLabel> lblZoom;         // 0 From:, 1 To:
    ControlArray<IntervalList> lstZoom;   // 0 from, 1 to
    QPushButton *cmdApplyZoom = nullptr;

    // Tab 7, the exposure calculator, with its in-cell editors.
    QGroupBox *fraDose = nullptr;
    QCheckBox *chkSave = nullptr;
    ControlArray<QPushButton> cmdReset;   // 0 Reset, 1 File
    FlexGrid *grdDose = nullptr;
    QComboBox *cboEd = nullptr;
    QLineEdit *txtEd = nullptr;

    // Caption labels of the summary panels, 0 to 81.
    ControlArray<QLabel> lblText;

    // Value labels of the summary panels (indexes as in the design).
    ControlArray<QLabel> lblFrqWgtA, lblLeqA, lblLminA, lblTimeWgtA, lblLmaxA, lblPeakA;       // 1, 2
    ControlArray<QLabel> lblFrqWgtB, lblLeqB, lblLminB, lblTimeWgtB, lblLmaxB, lblPeakB;       // 1
    ControlArray<QLabel> lblLepdETA, lblLepdMTA, lblDoseETA, lblDoseMTA;                       // 0, 1
    ControlArray<QLabel> lblExpTimeA;                                                          // 1
    ControlArray<QLabel> lblLE, lblPA2hr;                                                      // 0, 1, 2
    ControlArray<QLabel> lblTWA;                                                               // 0, 1
    ControlArray<QLabel> lblTWA8;                                                              // 0
    ControlArray<QLabel> lblStart, lblEnd, lblLength, lblMode, lblRange, lblThreshold;         // 0, 1
    ControlArray<QLabel> lblFactoryCal, lblLogInterval, lblOverloaded;                         // 0, 1
    ControlArray<QLabel> lblUserCal, lblCriterion, lblExchRate, lblStartT, lblEndT;            // 1
    ControlArray<QLabel> lblFrqWgt, lblLeq, lblLmin, lblTimeWgt, lblLmax, lblPeak, lblDoseHour;  // 0, 1
    ControlArray<QLabel> lblLns;                                                               // 0
    ControlArray<QLabel> lblLn;                                                                // 0 to 9
    ControlArray<QLabel> lblLAvg, lblLtm3, lblLtm5, lblExpTime;                                // 0
    ControlArray<QLabel> lblDoseETB, lblDoseMTB, lblLepdETB, lblLepdMTB;                       // 0
};
