#include "HPDComparisonView.h"

#include "ChartControl.h"
#include "ChartStyle.h"
#include "ControlGeometry.h"
#include "ExplorerViewHost.h"
#include "ShellServices.h"
#include "basComparisonTexts.h"
#include "basHPDComparison.h"
#include "basNumbers.h"
#include "basShownText.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "basValueText.h"
#include "clsHP.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <QGroupBox>
#include <QLabel>

#include <vector>

namespace {

// Repainting stays off while the chart is rebuilt, and comes back on however
// the drawing ends.
class RepaintOff {
public:
    explicit RepaintOff(ChartControl &chart) : mChart(chart) { mChart.SetRepaint(false); }
    ~RepaintOff() { mChart.SetRepaint(true); }
    RepaintOff(const RepaintOff &) = delete;
    RepaintOff &operator=(const RepaintOff &) = delete;

private:
    ChartControl &mChart;
};

// A protector's rating as given.
QString oneDecimal(float value)
{
    return FormatPattern(double(value), QStringLiteral("##0.0"));
}

// A bar of a level of the log, or of that level with the protector (`of`):
// none where the log has no level (0), rather than a bar at 0 dB.
void setLevelBar(ChartControl &chart, int row, int column, float level, float of)
{
    chart.SetData(row, column, double(level), of == 0);
}

// The title and both axis titles take the colour the protected level rates.
void ApplyRatingColour(ChartControl &chart, std::optional<float> level)
{
    const RatingColour rating = ProtectedLevelColour(level);
    const QColor colour(rating.Red, rating.Green, rating.Blue);
    chart.Title().Font.Color = colour;
    chart.Axis(0).TitleFont.Color = colour;
    chart.Axis(1).TitleFont.Color = colour;
}

} // namespace

void HPDComparisonView::ShowHPDComparison()
{
    const std::shared_ptr<clsHP> hp = mHost.mObjHP;
    const std::shared_ptr<clsLog> log = mHost.mObjLog();
    ChartControl *chart = mHost.chaTab(eTabCompareHPD);
    if (!hp || !log || !chart || !mHost.mObjOptions)
        return;
    const clsOptions &options = *mHost.mObjOptions;
    const QString resultName = ProtectedLevelName(options.HPDCalc);
    RepaintOff quiet(*chart);
    if (log->HPDCalcMethodToUse(options, *hp) == QLatin1String("Octave"))
        DrawOctaveComparison(*chart, *log, *hp, options, resultName);
    else
        DrawSingleNumberComparison(*chart, *log, *hp, options, resultName);
}

void HPDComparisonView::DrawChartFrame(ChartControl &chart, const clsLog &log, const clsHP &hp, int columns)
{
    const clsLogOptions &o = log.objLogOptions;
    chart.setVisible(true);
    chart.SetChartType(o.ChartStyle == clsLogOptions::eChartAs3D ? ChartBar3D : ChartBar2D);
    chart.SetColumnCount(columns);
    chart.Series(1).SecondaryAxis = false;
    chart.Axis(2).Title.clear();

    ChartAxisModel &x = chart.Axis(0);
    x.CategoryAuto = true;
    x.GridStyle = ChartPenSolid;
    x.GridColor = QColor(190, 190, 190);
    ApplyChartFont(x.TitleFont, o.ChartAxisTitleFont);

    ChartAxisModel &y = chart.Axis(1);
    y.Title = QStringLiteral("dBA");
    ApplyChartFont(y.TitleFont, o.ChartAxisTitleFont);

    ChartTitleModel &title = chart.Title();
    title.Text =
        LoadResStringEx(4550) + QLatin1Char(' ') + ShownName(log.Name) + QStringLiteral(" / ") + ShownName(hp.Name);
    ApplyChartFont(title.Font, o.ChartTitleFont);
}

void HPDComparisonView::DrawOctaveComparison(ChartControl &chart, const clsLog &log, const clsHP &hp,
                                             const clsOptions &options, const QString &resultName)
{
    const clsLogOptions &o = log.objLogOptions;
    mHost.fraHPD->setVisible(false);
    // The comparison is drawn in dB(A) and its footnote gives the unweighted
    // level: a log in another weighting is converted for it on the side, so the
    // log itself never changes, and the user is told.
    if (log.FreqWeightA() != QLatin1String("A")) {
        const QString toldFor = QStringLiteral("%1|%2|%3")
                                    .arg(quintptr(&log))
                                    .arg(log.FreqWeightA(), hp.Name);
        if (toldFor != mConversionToldFor) {
            mConversionToldFor = toldFor;
            ShowMessage(LoadResStringEx(4548), MsgInformation, gStrAppTitle);
        }
    }
    const qint32 code = mHost.mIntCorrectionFactor;
    const OctaveComparison comparison = CompareOctaves(log, hp, options, code);

    DrawChartFrame(chart, log, hp, 2);
    const int rows = int(comparison.Rows.size());
    // A protector without any mean attenuation has no bands to draw: no rows
    // are left over from an earlier drawing.
    chart.SetRowCount(rows);
    chart.SetColumn(1);
    chart.SetColumnLabel(LoadResStringEx(4826));
    chart.SetColumn(2);
    chart.SetColumnLabel(LoadResStringEx(4825));
    for (int r = 1; r <= rows; ++r) {
        const OctaveComparisonRow &row = comparison.Rows[std::size_t(r - 1)];
        chart.SetRow(r);
        chart.SetRowLabel(row.Label);
        // A band without a level is no bar, with the protector or without.
        setLevelBar(chart, r, 1, row.Without, row.Without);
        setLevelBar(chart, r, 2, row.With, row.Without);
    }
    ApplyChartFont(chart.Axis(0).LabelFont, o.ChartAxisTitleFont);
    ApplyRatingColour(chart, comparison.Protected);

    ChartFootnoteModel &footnote = chart.Footnote();
    footnote.WordWrap = true;
    ApplyChartFont(footnote.Font, o.ChartNoteFont);
    footnote.Location = ChartLocationBottom;
    chart.SetFootnoteText(OctaveComparisonFootnote(log, comparison.Unprotected, code));
    chart.Axis(0).Title = OctaveComparisonAxisTitle(resultName, comparison.Protected);

    // The footnote at the lower left, the legend at the lower right, their
    // bottom edges level.
    ChartLegendModel &legend = chart.Legend();
    ApplyChartFont(legend.Font, o.ChartLegendFont);
    legend.Location = ChartLocationBottomRight;

    CloseDrawing(chart, false);
}

void HPDComparisonView::FillResultsFrame(const SingleNumberComparison &c)
{
    mHost.fraHPD->setVisible(true);
    const QString laeq = WeightedLeqCaption(QStringLiteral("A"));
    const QString lceq = WeightedLeqCaption(QStringLiteral("C"));
    struct Pair {
        QString caption, value;
    };
    std::vector<Pair> pairs;
    double height = 0;
    if (c.Method == QLatin1String("HML")) {
        height = 2295;
        pairs = {{laeq, FigureText(c.LeqA)},
                 {lceq, FigureText(c.LeqC)},
                 {QStringLiteral("H"), oneDecimal(c.High)},
                 {QStringLiteral("M"), oneDecimal(c.Medium)},
                 {QStringLiteral("L"), oneDecimal(c.Low)}};
    } else if (c.Method == QLatin1String("SNR")) {
        height = 1195;
        pairs = {{lceq, FigureText(c.LeqC)}, {QStringLiteral("SNR"), oneDecimal(c.SNR)}};
    } else if (c.Method == QLatin1String("NRR")) {
        height = 1915;
        pairs = {{QStringLiteral("FrqW"), c.NRRWeighting},
                 {QStringLiteral("NRR"), oneDecimal(c.NRR)},
                 {QStringLiteral("Dose"), FigureText(c.DoseNRR)},
                 {QStringLiteral("TWA8"), FigureText(c.TWA8)}};
    }
    // Without a method there are no inputs to show: the frame stays empty
    // rather than showing those of an earlier comparison.
    for (int i = 0; i <= 4; ++i) {
        const bool shown = i < int(pairs.size());
        QLabel *caption = mHost.lblHPD(i);
        QLabel *value = mHost.lblHPDRes(i);
        if (!caption || !value)
            continue;
        caption->setVisible(shown);
        value->setVisible(shown);
        if (shown) {
            caption->setText(pairs[std::size_t(i)].caption);
            value->setText(pairs[std::size_t(i)].value);
        }
    }
    if (height > 0)
        SetHeightTwips(mHost.fraHPD, height);
}

void HPDComparisonView::DrawSingleNumberComparison(ChartControl &chart, const clsLog &log, const clsHP &hp,
                                                   const clsOptions &options, const QString &resultName)
{
    const clsLogOptions &o = log.objLogOptions;
    const SingleNumberComparison c = CompareBySingleNumber(log, hp, options, mHost.mIntCorrectionFactor);
    FillResultsFrame(c);

    // Row 1 holds the log's levels and the protected level, one bar each;
    // row 2 is blank.
    const QString laeq = WeightedLeqCaption(QStringLiteral("A"));
    const QString lceq = WeightedLeqCaption(QStringLiteral("C"));
    QStringList labels;
    if (c.Method == QLatin1String("HML"))
        labels = {laeq, lceq};
    else if (c.Method == QLatin1String("SNR"))
        labels = {lceq};
    else if (c.Method == QLatin1String("NRR"))
        labels = {c.NRRWeighting == QLatin1String("A") ? laeq : lceq};
    labels << resultName;
    std::vector<float> bars = c.LevelBars();

    DrawChartFrame(chart, log, hp, int(labels.size()));
    chart.SetRowCount(2);
    chart.SetRow(1);
    chart.SetRowLabel(QString());
    for (int j = 1; j <= int(labels.size()); ++j) {
        chart.SetColumn(j);
        chart.SetColumnLabel(labels[j - 1]);
        if (j <= int(bars.size()))
            setLevelBar(chart, 1, j, bars[std::size_t(j - 1)], bars[std::size_t(j - 1)]);
        else
            // A level that could not be computed is no bar at all.
            chart.SetData(1, j, double(c.Protected.value_or(0)), !c.Protected);
    }
    chart.SetRow(2);
    chart.SetRowLabel(QString());
    for (int j = 1; j <= chart.ColumnCount(); ++j)
        chart.SetData(2, j, 0, true);

    ApplyChartFont(chart.Axis(0).LabelFont, o.ChartAxisTitleFont);
    ApplyRatingColour(chart, c.Protected);
    chart.Axis(0).Title = SingleNumberAxisTitle(c, resultName);
    chart.SetFootnoteText(QString());

    ChartLegendModel &legend = chart.Legend();
    ApplyChartFont(legend.Font, o.ChartLegendFont);
    legend.Location = ChartLocationRight;

    CloseDrawing(chart, true);
    // The results frame takes its place beside the chart.
    mHost.SizeControls(mHost.SplitterBarLeft());
}

void HPDComparisonView::CloseDrawing(ChartControl &chart, bool blnPalette)
{
    chart.SetShowLegend(mHost.gBlnShowLegend);
    mHost.FocusTabControl(&chart);
    // The protector button and the results frame stay in front of the chart.
    if (QWidget *picture = mHost.picTab(eTabCompareHPD))
        picture->lower();
    chart.lower();
    SetChartSeriesColours(chart, blnPalette);
}
