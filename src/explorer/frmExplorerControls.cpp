// The controls of the Explorer window, as its design places them: names,
// containers, design captions ("id-text", replaced from the string table when
// the window loads) and design positions in twips. The layout pass moves what
// it computes; everything else stays where it is put here.

#include "frmExplorer.h"

#include "ChartControl.h"
#include "ControlGeometry.h"
#include "FlexGrid.h"
#include "IntervalList.h"
#include "TabSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>

#include <type_traits>

namespace {

// Creates a widget of type W as a child of `parent`, so Qt's parent–child ownership deletes it
// with the window. It also gives the widget its object name and places it at its design position
// in twips.
template <typename W>
W *make(QWidget *parent, const QString &name, double left, double top, double width, double height)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    MoveTwips(w, left, top, width, height);
    return w;
}

// A control with a design caption (group boxes show theirs as the title).
template <typename W>
W *captioned(QWidget *parent, const QString &name, const QString &caption, double left, double top, double width,
             double height)
{
    // Sets the caption on a widget made by make. The `if constexpr` picks the setter at compile
    // time: a QGroupBox shows its caption as the title, and every other W must have setText
    // (QLabel, QRadioButton and QPushButton here).
    auto *w = make<W>(parent, name, left, top, width, height);
    if constexpr (std::is_same_v<W, QGroupBox>)
        w->setTitle(caption);
    else
        w->setText(caption);
    return w;
}

// A group box with its caption as title; several panels pass an empty caption and show only a
// border.
QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, double left, double top,
                 double width, double height)
{
    return captioned<QGroupBox>(parent, name, caption, left, top, width, height);
}

// A label, 240 twips high unless given; every caption and value label of the summary panels is
// made here.
QLabel *label(QWidget *parent, const QString &name, const QString &caption, double left, double top,
              double width, double height = 240)
{
    return captioned<QLabel>(parent, name, caption, left, top, width, height);
}

// A radio button, 255 twips high by default; parent is what groups it, since auto-exclusive
// buttons exclude only their siblings.
QRadioButton *option(QWidget *parent, const QString &name, const QString &caption, double left, double top,
                     double width, double height = 255)
{
    return captioned<QRadioButton>(parent, name, caption, left, top, width, height);
}

// A push button, 345 twips high by default; several calls pass a shorter height.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption, double left, double top,
                    double width, double height = 345)
{
    return captioned<QPushButton>(parent, name, caption, left, top, width, height);
}

// One caption and its value label in a summary panel.
struct PanelRow {
    // Index into lblText. Across the seven tables below the 82 rows use each of 0 to 81 exactly
    // once, so no caption label is loaded twice.
    int text;                                  // lblText index
    const char *caption;                       // design caption
    // The value label array in ExplorerControls. nullptr means the row has only a caption; its
    // value control (a combo box or text box) is made apart.
    ControlArray<QLabel> ExplorerControls::*values;
    // Arrays shared by several panels take a different index per panel: lblLeq(0) is channel A's
    // wide value and lblLeq(1) channel B's.
    int index;                                 // index in the value array (-1: none)
    // Index into the panel's PanelColumn array; top is then top0 + row × step.
    int column;
    int row;
};

// A column of a panel: captions are right-aligned and end just before their
// values. A caption's Left may lie left of the panel's edge: only its right
// part, which holds the text, shows.
struct PanelColumn {
    // With {120, 600, 615} the caption runs from 120 to 540 (600 − 60 − 120 = 420 wide), the value
    // from 600 to 1215.
    double captionLeft, valueLeft, valueWidth;
    // With kAdvancedColumns' first {-200, 800, 855} the width is 940 from −200. The first 200
    // twips lie outside the panel, and the right-aligned text stays in view.
    double captionWidth() const { return valueLeft - 60 - captionLeft; }
};

using C = ExplorerControls;

// Channel A on the Cumultv (Data) tab: the columns the layout pass scales.
const PanelColumn kWideColumns[] = {{120, 600, 615}, {1260, 2380, 615}, {2980, 4020, 615}, {4500, 5520, 615}};
// Four columns, rows 0 to 5 in column 0; shared arrays (lblLeq, lblLmin, ...) take index 0 here.
const PanelRow kChannelA[] = {
    {43, "Leq", &C::lblLeq, 0, 0, 0},         {42, "Lmin", &C::lblLmin, 0, 0, 1},
    {40, "Lmax", &C::lblLmax, 0, 0, 2},       {39, "Peak", &C::lblPeak, 0, 0, 3},
    {19, "LAvg", &C::lblLAvg, 0, 0, 4},       {78, "TWA", &C::lblTWA, 0, 0, 5},
    {38, "LEP,d(ET)", &C::lblLepdETA, 0, 1, 0}, {36, "LEP,d(MT)", &C::lblLepdMTA, 0, 1, 1},
    {31, "Dose %(ET)", &C::lblDoseETA, 0, 1, 2}, {30, "Dose %(MT)", &C::lblDoseMTA, 0, 1, 3},
    {45, "Dose Hr %", &C::lblDoseHour, 0, 2, 0}, {37, "Ltm 3", &C::lblLtm3, 0, 2, 1},
    {32, "Ltm 5", &C::lblLtm5, 0, 2, 2},      {58, "LE", &C::lblLE, 0, 2, 3},
    {46, "Exp Time", &C::lblExpTime, 0, 3, 0}, {47, "Pa2Hr", &C::lblPA2hr, 0, 3, 1},
    {44, "4529-Freq Wgt", &C::lblFrqWgt, 0, 3, 2}, {41, "4530-Time Wgt", &C::lblTimeWgt, 0, 3, 3},
};
// The same shared arrays at index 1, beside channel B's own arrays (lblLepdETB, lblDoseETB, ...)
// at index 0.
const PanelRow kChannelB[] = {
    {59, "Leq", &C::lblLeq, 1, 0, 0},           {60, "Lmin", &C::lblLmin, 1, 0, 1},
    {62, "Lmax", &C::lblLmax, 1, 0, 2},         {63, "Peak", &C::lblPeak, 1, 0, 3},
    {64, "LEP,d(ET)", &C::lblLepdETB, 0, 1, 0}, {66, "LEP,d(MT)", &C::lblLepdMTB, 0, 1, 1},
    {68, "Dose %(ET)", &C::lblDoseETB, 0, 1, 2}, {69, "Dose %(MT)", &C::lblDoseMTB, 0, 1, 3},
    {70, "Dose Hr %", &C::lblDoseHour, 1, 2, 0}, {49, "LE", &C::lblLE, 1, 2, 1},
    {72, "Pa2Hr", &C::lblPA2hr, 1, 3, 0},       {50, "4529-Freq Wgt", &C::lblFrqWgt, 1, 3, 1},
    {61, "4530-Time Wgt", &C::lblTimeWgt, 1, 3, 2},
};
// The settings on the Cumultv (Data) tab. The times and the length sit below
// the criterion and exchange-rate boxes, which would cover their captions. The
// combo boxes and the text box are made apart.
const PanelColumn kAdvancedColumns[] = {{-200, 800, 855}, {1140, 2340, 515}, {3000, 4200, 975}, {4940, 5800, 615}};
// Criterion, exchange rate and last user calibration have no value label: cboCriterion,
// cboExchRate and txtUserCal take their places. Rows 3 to 5 of column 1 put start, end and length
// below the two combo boxes.
const PanelRow kAdvanced[] = {
    {52, "4532-Criterion", nullptr, -1, 0, 0},       {53, "4533-Exch Rate", nullptr, -1, 0, 1},
    {54, "4534-Log Interval", &C::lblLogInterval, 0, 0, 2},
    {57, "4535-Start Time/Date", &C::lblStartT, 1, 1, 3}, {55, "4536-End Time/Date", &C::lblEndT, 1, 1, 4},
    {26, "4573-Log Length", &C::lblLength, 0, 1, 5},
    {56, "4537-Overload?", &C::lblOverloaded, 1, 2, 0}, {51, "4538-Last User Cal", nullptr, -1, 2, 1},
    {48, "4540-Factory Cal Due", &C::lblFactoryCal, 0, 2, 2},
    {75, "4579-Range", &C::lblRange, 1, 3, 0},       {76, "4580-Mode", &C::lblMode, 1, 3, 1},
    {74, "4578-Threshold", &C::lblThreshold, 1, 3, 2},
};
// The compact panels below the tab set.
const PanelColumn kCompactChannelColumns[] = {{120, 1000, 540}, {1620, 2500, 540}};
// The compact channel A panel uses index 1 of the A arrays; kCompactFull loads the same arrays at
// index 2, so both panels exist at once.
const PanelRow kCompactA[] = {
    {0, "4529-Freq Wgt", &C::lblFrqWgtA, 1, 0, 0}, {1, "Leq", &C::lblLeqA, 1, 1, 0},
    {2, "Lmin", &C::lblLminA, 1, 1, 1},           {3, "4530-Time Wgt", &C::lblTimeWgtA, 1, 0, 1},
    {4, "Lmax", &C::lblLmaxA, 1, 1, 2},           {5, "Peak", &C::lblPeakA, 1, 0, 2},
};
// Mirrors kCompactA with lblText indices 6 to 11 running backwards and the B arrays at index 1.
const PanelRow kCompactB[] = {
    {11, "4529-Freq Wgt", &C::lblFrqWgtB, 1, 0, 0}, {10, "Leq", &C::lblLeqB, 1, 1, 0},
    {9, "Lmin", &C::lblLminB, 1, 1, 1},            {8, "4530-Time Wgt", &C::lblTimeWgtB, 1, 0, 1},
    {7, "Lmax", &C::lblLmaxB, 1, 1, 2},            {6, "Peak", &C::lblPeakB, 1, 0, 2},
};
// Five columns; the first value is 700 wide, wider than the others' 540.
const PanelColumn kCompactFullColumns[] = {{120, 1000, 700}, {1620, 2660, 540}, {3280, 4320, 540},
                                           {4940, 5820, 540}, {6440, 7080, 540}};
// Rows 0 to 4 across three columns; lblTWA8 appears only here, at index 0.
const PanelRow kCompactFull[] = {
    {12, "4529-Freq Wgt", &C::lblFrqWgtA, 2, 0, 0}, {15, "4530-Time Wgt", &C::lblTimeWgtA, 2, 0, 1},
    {20, "Exp Time", &C::lblExpTimeA, 1, 0, 2},
    {13, "Leq", &C::lblLeqA, 2, 1, 0},             {14, "Lmin", &C::lblLminA, 2, 1, 1},
    {16, "Lmax", &C::lblLmaxA, 2, 1, 2},
    {17, "Peak", &C::lblPeakA, 2, 2, 0},           {18, "LEP,d(ET)", &C::lblLepdETA, 1, 2, 1},
    {77, "LEP,d(MT)", &C::lblLepdMTA, 1, 2, 2},
    {22, "Dose %(ET)", &C::lblDoseETA, 1, 3, 0},   {23, "Dose %(MT)", &C::lblDoseMTA, 1, 3, 1},
    {21, "LE", &C::lblLE, 2, 3, 2},
    {79, "TWA", &C::lblTWA, 1, 4, 0},              {80, "PA2h", &C::lblPA2hr, 2, 4, 1},
    {81, "TWA8", &C::lblTWA8, 0, 4, 2},
};
// Four wide columns across the 9140-twip compact advanced panel.
const PanelColumn kCompactAdvancedColumns[] = {{120, 1260, 975}, {2400, 3540, 975}, {4680, 6020, 975},
                                               {7160, 8120, 900}};
// Start, end and overload at index 0, while the Cumultv (Data) page holds lblStart(1) and
// lblEnd(1). Criterion, exchange rate and user calibration are plain labels here, unlike the
// page's editable controls.
const PanelRow kCompactAdvanced[] = {
    {25, "4584-Start Date", &C::lblStart, 0, 0, 0}, {29, "4585-End Date", &C::lblEnd, 0, 0, 1},
    {27, "4574-Length", &C::lblLength, 1, 0, 2},
    {33, "4534-Log Interval", &C::lblLogInterval, 1, 1, 0}, {28, "4537-Overload?", &C::lblOverloaded, 0, 1, 1},
    {35, "4532-Criterion", &C::lblCriterion, 1, 1, 2},
    {34, "4533-Exch Rate", &C::lblExchRate, 1, 2, 0}, {24, "4538-Last User Cal", &C::lblUserCal, 1, 2, 1},
    {65, "4540-Factory Cal Due", &C::lblFactoryCal, 1, 2, 2},
    {67, "4580-Mode", &C::lblMode, 0, 3, 0},       {71, "4579-Range", &C::lblRange, 0, 3, 1},
    {73, "4578-Threshold", &C::lblThreshold, 0, 3, 2},
};

} // namespace

// Form_Load runs this before ConnectControls, so every control those connections reach exists, and
// the checks set here fire no handler yet. Design captions stay as "id-text" until LoadFormStrings
// replaces them.
void frmExplorer::CreateControls()
{
    // Replaced like every design caption when the window loads.
    setWindowTitle(QStringLiteral("4501-$ Explorer"));

    // The tree, first in the tab order.
    tvwTreeView = make<ExplorerTree>(this, QStringLiteral("tvwTreeView"), 0, 0, 3000, 7455);
    // The grip starts where the 3000-twip tree ends.
    imgSplitter = make<QWidget>(this, QStringLiteral("imgSplitter"), 3000, 0, 72, 7485);
    imgSplitter->setCursor(Qt::SplitHCursor);
    // Half the grip's width, hidden until a drag shows it.
    picSplitter = make<QWidget>(this, QStringLiteral("picSplitter"), 3000, 0, 36, 7465);
    picSplitter->setStyleSheet(QStringLiteral("background-color: #808080;"));
    picSplitter->hide();
    // The start page has no object name; it covers the tab set's place and reaches 7455 twips
    // down, past the tab set's 6000.
    picDefault = new StartPage(this);
    MoveTwips(picDefault, 3085, 0, 8400, 7455);

    // The tab set and what lies on its tabs.
    tabLog = make<TabSet>(this, QStringLiteral("tabLog"), 3085, 0, 8400, 6000);
    // The order gives the tab indices 0 to 7 that the comments below use.
    for (const char *caption : {"4503-Full Log", "4504-Intervals (Table)", "4505-Intervals (Graph)",
                                "4506-Cumultv (Graph)", "4526-Noise Rating", "4551-Compare HPD",
                                "4507-Cumultv (Data)", "4559-Exp Calc"})
        tabLog->addTab(QString::fromLatin1(caption));

    // Tab 0: the full-log chart; the charts of tabs 2 to 5 come on first use.
    picTab.load(0, make<QWidget>(tabLog, QStringLiteral("picTab"), 120, 120, 7920, 5460));
    chaTab.load(0, make<ChartControl>(picTab(0), QStringLiteral("chaTab"), 0, 0, 7920, 5460));

    // Tab 1: the intervals table with the channel choice above it.
    grdTable = make<QTableView>(tabLog, QStringLiteral("grdTable"), 120, 120, 7920, 4860);
    // Shares the grid's design corner; the layout pass moves what it computes.
    fraTable = frame(tabLog, QStringLiteral("fraTable"), QString(), 120, 120, 7920, 555);
    optChannelX.load(0, option(fraTable, QStringLiteral("optChannelX"), QStringLiteral("4523-Channel A"), 240, 180, 1500));
    optChannelX.load(1, option(fraTable, QStringLiteral("optChannelX"), QStringLiteral("4525-Channel B"), 1920, 180, 1500));
    // Made before ConnectControls, so this check does not call optChannelX_Click.
    optChannelX(0)->setChecked(true);

    // Tab 2: the interval list beside the interval chart.
    fraInterval = frame(tabLog, QStringLiteral("fraInterval"), QStringLiteral("Select Interval"), 6090, 120, 1950, 4920);
    lstInterval = make<IntervalList>(fraInterval, QStringLiteral("lstInterval"), 120, 360, 1710, 4440);

    // Tab 5: the protector comparison.
    cmdHPD = button(tabLog, QStringLiteral("cmdHPD"), QStringLiteral("Select New HPD"), 240, 240, 1800);
    fraHPD = frame(tabLog, QStringLiteral("fraHPD"), QString(), 240, 825, 3300, 2160);
    // Five result rows, 360 twips apart: i = 4 sits at 300 + 4 × 360 = 1740, ending at 1980 inside
    // the 2160-high frame.
    for (int i = 0; i <= 4; ++i) {
        lblHPD.load(i, label(fraHPD, QStringLiteral("lblHPD"), QString(), 120, 300 + i * 360, 1500));
        lblHPDRes.load(i, label(fraHPD, QStringLiteral("lblHPDRes"), QString(), 1680, 300 + i * 360, 1500));
    }

    // The zoom panel.
    fraZoom = frame(tabLog, QStringLiteral("fraZoom"), QStringLiteral("4511-Zoom Range"), 6090, 120, 1950, 4920);
    optZoom.load(0, option(fraZoom, QStringLiteral("optZoom"), QStringLiteral("4512-All"), 120, 360, 735));
    optZoom.load(1, option(fraZoom, QStringLiteral("optZoom"), QStringLiteral("4513-Time"), 810, 360, 735));
    optZoom(0)->setChecked(true);
    // lstZoom(0) is the From list, lstZoom(1) the To list, each under its label.
    lblZoom.load(0, label(fraZoom, QStringLiteral("lblZoom"), QStringLiteral("4514-From:"), 120, 720, 1710));
    lstZoom.load(0, make<IntervalList>(fraZoom, QStringLiteral("lstZoom"), 120, 960, 1710, 1440));
    lblZoom.load(1, label(fraZoom, QStringLiteral("lblZoom"), QStringLiteral("4515-To:"), 120, 2640, 1710));
    lstZoom.load(1, make<IntervalList>(fraZoom, QStringLiteral("lstZoom"), 120, 2880, 1710, 1440));
    cmdApplyZoom = button(fraZoom, QStringLiteral("cmdApplyZoom"), QStringLiteral("9012-Apply..."), 480, 4410, 1095);

    // Tab 7: the exposure calculator with its in-cell editors.
    fraDose = frame(tabLog, QStringLiteral("fraDose"), QStringLiteral("4575-Exposure Calculator"), 120, 120, 7920, 555);
    chkSave = make<QCheckBox>(fraDose, QStringLiteral("chkSave"), 240, 270, 1800, 240);
    chkSave->setText(QStringLiteral("Save to file?"));
    // cmdReset(0) is Reset, cmdReset(1) is File; both fit inside the 555-twip frame.
    cmdReset.load(0, button(fraDose, QStringLiteral("cmdReset"), QStringLiteral("Reset"), 2280, 255, 1000, 270));
    cmdReset.load(1, button(fraDose, QStringLiteral("cmdReset"), QStringLiteral("File"), 3400, 255, 1000, 270));
    grdDose = make<FlexGrid>(tabLog, QStringLiteral("grdDose"), 120, 720, 7920, 4320);
    // Both editors start hidden at the grid's corner.
    cboEd = make<QComboBox>(tabLog, QStringLiteral("cboEd"), 120, 720, 855, 315);
    txtEd = make<QLineEdit>(tabLog, QStringLiteral("txtEd"), 120, 720, 855, 285);
    cboEd->hide();
    txtEd->hide();

    // Must come before the font loop below, which reads fraDefaultData(0) to (6).
    CreateSummaryPanels();

    // Below the tab set: display options, panel choice and the compact panels.
    fraDisplayBy = frame(this, QStringLiteral("fraDisplayBy"), QStringLiteral("4508-Display"), 3085, 6120, 3915, 1335);
    // Frame1 and Frame2 are separate parents, so optDisplayBy 0/1 and 2/3 are two independent
    // radio groups; that is why both 0 and 2 are checked below.
    Frame1 = frame(fraDisplayBy, QStringLiteral("Frame1"), QString(), 60, 200, 2400, 1075);
    optDisplayBy.load(0, option(Frame1, QStringLiteral("optDisplayBy"), QStringLiteral("4509-By Freq"), 120, 180, 1080));
    optDisplayBy.load(1, option(Frame1, QStringLiteral("optDisplayBy"), QStringLiteral("4510-By Param"), 1200, 180, 1140));
    cboDisplayBy = make<QComboBox>(Frame1, QStringLiteral("cboDisplayBy"), 120, 600, 2160, 315);
    Frame2 = frame(fraDisplayBy, QStringLiteral("Frame2"), QString(), 2520, 200, 1335, 1075);
    optDisplayBy.load(2, option(Frame2, QStringLiteral("optDisplayBy"), QStringLiteral("dB"), 120, 180, 540));
    optDisplayBy.load(3, option(Frame2, QStringLiteral("optDisplayBy"), QStringLiteral("%"), 720, 180, 540));
    cmdLegend = button(Frame2, QStringLiteral("cmdLegend"), QStringLiteral("5057-Legend"), 120, 600, 1095, 330);
    cmdLegend->setToolTip(QStringLiteral("5057-Legend"));
    optDisplayBy(0)->setChecked(true);
    optDisplayBy(2)->setChecked(true);

    // The three optCumPanels share one parent and exclude each other.
    fraDfltCum = frame(this, QStringLiteral("fraDfltCum"), QStringLiteral("5022-Cumulative Panel"), 7105, 6120, 1755, 1335);
    optCumPanels.load(0, option(fraDfltCum, QStringLiteral("optCumPanels"), QStringLiteral("5072-Channels A and B"), 120, 260, 1560));
    optCumPanels.load(1, option(fraDfltCum, QStringLiteral("optCumPanels"), QStringLiteral("5073-Full Channel A"), 120, 620, 1560));
    optCumPanels.load(2, option(fraDfltCum, QStringLiteral("optCumPanels"), QStringLiteral("5025-Advanced Panel"), 120, 980, 1560));
    optCumPanels(0)->setChecked(true);

    // The summary panels are laid out tightly for a narrow font.
    QFont narrow = font();
    // Child widgets inherit a parent's font, so the channel frames 4 and 7 inside holder 5 get it
    // too.
    narrow.setStretch(QFont::Condensed);
    for (QWidget *panel : std::initializer_list<QWidget *>{fraDefaultData(0), fraDefaultData(1), fraDefaultData(2),
                                                          fraDefaultData(3), fraDefaultData(5), fraDefaultData(6),
                                                          fraDisplayBy, fraDfltCum})
        panel->setFont(narrow);

    // A hidden zero-size label.
    picTemp = make<QLabel>(this, QStringLiteral("picTemp"), 0, 0, 0, 0);
    picTemp->hide();
}

void frmExplorer::CreateSummaryPanels()
{
    // Lays out one table: each row's column gives the lefts, and top0 + row × step gives the top.
    // For kChannelA's Peak (column 0, row 3, top0 300, step 300) the caption is at (120, 1200),
    // 420 wide, and lblPeak(0) at (600, 1200), 615 wide.
    const auto addRows = [this](QGroupBox *panel, const PanelColumn *columns, const PanelRow *rows, int count,
                                double top0, double step) {
        for (int k = 0; k < count; ++k) {
            const PanelRow &r = rows[k];
            const PanelColumn &c = columns[r.column];
            const double top = top0 + r.row * step;
            QLabel *caption = label(panel, QStringLiteral("lblText"), QString::fromLatin1(r.caption), c.captionLeft,
                                    top, c.captionWidth());
            // Right alignment lets a caption end 60 twips before its value whatever its length.
            caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lblText.load(r.text, caption);
            if (r.values) {
                // The member pointer reaches the shared array on this window. The label gets no
                // object name here; nameValues gives it one after all tables are loaded.
                ControlArray<QLabel> &values = this->*(r.values);
                values.load(r.index, label(panel, QString(), QString(), c.valueLeft, top, c.valueWidth));
            }
        }
    };
    // Names of the value labels: the array a label belongs to.
    const auto nameValues = [](ControlArray<QLabel> &values, const char *name) {
        // Names every loaded label of the array, so it must run after every table that loads into
        // it.
        values.forEach([name](QLabel *l) { l->setObjectName(QString::fromLatin1(name)); });
    };

    // Tab 6: the holder of the two channel panels, the settings below it, on a
    // page that scrolls them when the tab set is shorter than they are; the page
    // starts at the tab set's corner, so the design's places hold on it.
    scrCumulativeData = make<QScrollArea>(tabLog, QStringLiteral("scrCumulativeData"), 0, 0, 8400, 5145);
    scrCumulativeData->setFrameShape(QFrame::NoFrame);
    // The page keeps its own size instead of being stretched to the viewport, so it scrolls when
    // it is taller.
    scrCumulativeData->setWidgetResizable(false);
    // Neither viewport nor page paints a background, so the tab set shows through.
    scrCumulativeData->viewport()->setAutoFillBackground(false);
    // Made without a parent; setWidget gives the scroll area ownership of it.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("picCumulativeData"));
    page->setAutoFillBackground(false);
    scrCumulativeData->setWidget(page);
    scrCumulativeData->hide();
    // The holder of the channel panels; the advanced frame starts below it at 6195.
    fraDefaultData.load(5, frame(page, QStringLiteral("fraDefaultData"), QString(), 120, 120, 6620, 5995));
    QGroupBox *holder = fraDefaultData(5);
    lblInsName = label(holder, QStringLiteral("lblInsName"), QString(), 240, 120, 4560);
    chkChannelB = make<QCheckBox>(holder, QStringLiteral("chkChannelB"), 5000, 120, 1500, 255);
    chkChannelB->setText(QStringLiteral("4525-Channel B"));
    // Channel B's frame starts at 4200, below channel A's 420 + 3675.
    fraDefaultData.load(4, frame(holder, QStringLiteral("fraDefaultData"), QStringLiteral("4523-Channel A"), 120, 420, 6335, 3675));
    fraDefaultData.load(7, frame(holder, QStringLiteral("fraDefaultData"), QStringLiteral("4525-Channel B"), 120, 4200, 6335, 1680));
    // Rows 0 to 5 end at 1800 + 240, leaving room for the Lns line at 2220.
    addRows(fraDefaultData(4), kWideColumns, kChannelA, int(std::size(kChannelA)), 300, 300);
    lblLns.load(0, label(fraDefaultData(4), QStringLiteral("lblLns"), QStringLiteral("Lns:"), 120, 2220, 420));
    // Ten labels in two lines of five: j = 7 goes to kLeft[2] = 2880 and top 2220 + 300 = 2520.
    for (int j = 0; j < 10; ++j) {
        static const double kLeft[] = {600, 1800, 2880, 3960, 5130};
        lblLn.load(j, label(fraDefaultData(4), QStringLiteral("lblLn"), QString(), kLeft[j % 5], 2220 + (j / 5) * 300, 1005));
    }
    addRows(fraDefaultData(7), kWideColumns, kChannelB, int(std::size(kChannelB)), 300, 300);

    fraDefaultData.load(6, frame(page, QStringLiteral("fraDefaultData"), QStringLiteral("4528-Advanced"), 120, 6195, 6620, 2280));
    QGroupBox *advanced = fraDefaultData(6);
    // A step of 330 gives the 315-high combo boxes room on rows 0 and 1.
    addRows(advanced, kAdvancedColumns, kAdvanced, int(std::size(kAdvanced)), 300, 330);
    // The combos take column 0's value place (800, 855 wide), 40 twips above rows 0 and 1 (300,
    // 630), so each box is centred on its 240-high caption.
    cboCriterion = make<QComboBox>(advanced, QStringLiteral("cboCriterion"), 800, 260, 855, 315);
    cboExchRate = make<QComboBox>(advanced, QStringLiteral("cboExchRate"), 800, 590, 855, 315);
    // Sits at column 2's value place on row 1, beside the Last User Cal caption.
    txtUserCal = make<QLineEdit>(advanced, QStringLiteral("txtUserCal"), 4200, 610, 975, 285);
    // These dates sit right of lblStartT(1) and lblEndT(1) on rows 3 and 4, whose tops are 300 + 3
    // × 330 = 1290 and 300 + 4 × 330 = 1620.
    lblStart.load(1, label(advanced, QString(), QString(), 2940, 1290, 615));
    lblEnd.load(1, label(advanced, QString(), QString(), 2940, 1620, 615));
    // The log length value runs wider than its column's 615 twips.
    SetWidthTwips(lblLength(0), 1225);
    // Children of the tab set, not of the scrolling page, so they stay in view while the page
    // scrolls; Form_Load raises them above the scroll area.
    cmdApplyChanges = button(tabLog, QStringLiteral("cmdApplyChanges"), QStringLiteral("9012-Apply..."), 5840, 7680, 975);
    cmdRevertChanges = button(tabLog, QStringLiteral("cmdRevertChanges"), QStringLiteral("4577-Revert"), 4840, 7680, 975);

    // Below the tab set: the compact panels.
    fraDefaultData.load(0, frame(this, QStringLiteral("fraDefaultData"), QStringLiteral("4523-Channel A"), 8965, 6120, 3100, 1335));
    fraDefaultData.load(1, frame(this, QStringLiteral("fraDefaultData"), QStringLiteral("4525-Channel B"), 12170, 6120, 3100, 1335));
    fraDefaultData.load(2, frame(this, QStringLiteral("fraDefaultData"), QStringLiteral("4523-Channel A"), 8965, 6120, 7740, 1335));
    fraDefaultData.load(3, frame(this, QStringLiteral("fraDefaultData"), QStringLiteral("4528-Advanced"), 8965, 6120, 9140, 1335));
    // Step 360 with rows 0 to 2 puts the last row at 1020, ending at 1260 inside the 1335-high
    // frame.
    addRows(fraDefaultData(0), kCompactChannelColumns, kCompactA, int(std::size(kCompactA)), 300, 360);
    addRows(fraDefaultData(1), kCompactChannelColumns, kCompactB, int(std::size(kCompactB)), 300, 360);
    addRows(fraDefaultData(2), kCompactFullColumns, kCompactFull, int(std::size(kCompactFull)), 300, 360);
    addRows(fraDefaultData(3), kCompactAdvancedColumns, kCompactAdvanced, int(std::size(kCompactAdvanced)), 300, 360);

    // Names value labels after the array that holds them.
    nameValues(lblFrqWgtA, "lblFrqWgtA");   nameValues(lblLeqA, "lblLeqA");       nameValues(lblLminA, "lblLminA");
    nameValues(lblTimeWgtA, "lblTimeWgtA"); nameValues(lblLmaxA, "lblLmaxA");     nameValues(lblPeakA, "lblPeakA");
    nameValues(lblFrqWgtB, "lblFrqWgtB");   nameValues(lblLeqB, "lblLeqB");       nameValues(lblLminB, "lblLminB");
    nameValues(lblTimeWgtB, "lblTimeWgtB"); nameValues(lblLmaxB, "lblLmaxB");     nameValues(lblPeakB, "lblPeakB");
    nameValues(lblLepdETA, "lblLepdETA");   nameValues(lblLepdMTA, "lblLepdMTA"); nameValues(lblDoseETA, "lblDoseETA");
    nameValues(lblDoseMTA, "lblDoseMTA");   nameValues(lblExpTimeA, "lblExpTimeA"); nameValues(lblLE, "lblLE");
    nameValues(lblPA2hr, "lblPA2hr");       nameValues(lblTWA, "lblTWA");         nameValues(lblTWA8, "lblTWA8");
    nameValues(lblStart, "lblStart");       nameValues(lblEnd, "lblEnd");         nameValues(lblLength, "lblLength");
    nameValues(lblMode, "lblMode");         nameValues(lblRange, "lblRange");     nameValues(lblThreshold, "lblThreshold");
    nameValues(lblFactoryCal, "lblFactoryCal"); nameValues(lblLogInterval, "lblLogInterval");
    nameValues(lblOverloaded, "lblOverloaded"); nameValues(lblUserCal, "lblUserCal");
    nameValues(lblCriterion, "lblCriterion"); nameValues(lblExchRate, "lblExchRate");
    nameValues(lblStartT, "lblStartT");     nameValues(lblEndT, "lblEndT");       nameValues(lblFrqWgt, "lblFrqWgt");
    nameValues(lblLeq, "lblLeq");           nameValues(lblLmin, "lblLmin");       nameValues(lblTimeWgt, "lblTimeWgt");
    nameValues(lblLmax, "lblLmax");         nameValues(lblPeak, "lblPeak");       nameValues(lblDoseHour, "lblDoseHour");
    nameValues(lblLAvg, "lblLAvg");         nameValues(lblLtm3, "lblLtm3");       nameValues(lblLtm5, "lblLtm5");
    nameValues(lblExpTime, "lblExpTime");   nameValues(lblDoseETB, "lblDoseETB"); nameValues(lblDoseMTB, "lblDoseMTB");
    nameValues(lblLepdETB, "lblLepdETB");   nameValues(lblLepdMTB, "lblLepdMTB");
}
