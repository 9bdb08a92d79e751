#include "NoiseRatingView.h"

#include "ChartControl.h"
#include "ChartStyle.h"
#include "ExplorerViewHost.h"
#include "basComparisonTexts.h"
#include "basNoiseRatingBands.h"
#include "basShownText.h"
#include "basStrings.h"
#include "clsLog.h"

void NoiseRatingView::ShowNoiseRatingChart()
{
    const std::shared_ptr<clsLog> log = mHost.mObjLog();
    ChartControl *chart = mHost.chaTab(eTabNoiseRating);
    if (!log || !chart)
        return;
    const clsLogOptions &options = log->objLogOptions;
    // A log without octave centres (broadband) gets no bands: an empty chart, no level.
    const NoiseRatingSpectrum spectrum = BuildNoiseRatingSpectrum(*log);

    chart->SetRepaint(false);
    chart->SetChartType(options.ChartStyle == clsLogOptions::eChartAs3D ? ChartLine3D : ChartLine2D);
    chart->SetShowLegend(false);

    ChartTitleModel &title = chart->Title();
    title.Text = ReplaceIfPresent(LoadResStringEx(4544), QStringLiteral("^"), ShownName(log->Name));
    title.WordWrap = true;
    ApplyChartFont(title.Font, options.ChartTitleFont);

    // One label and one tick per band, the grid solid.
    ChartAxisModel &x = chart->Axis(0);
    x.CategoryAuto = false;
    x.DivisionsPerLabel = 1;
    x.DivisionsPerTick = 1;
    x.GridStyle = ChartPenSolid;
    x.GridColor = QColor(190, 190, 190);
    x.Title = LoadResStringEx(4545);
    ApplyChartFont(x.TitleFont, options.ChartAxisTitleFont);
    ApplyChartFont(x.LabelFont, options.ChartAxisTitleFont);
    x.LabelOrientation = ChartTextHorizontal;
    x.TickLength = 90;

    // Every series lies on the hidden secondary axis, which draws it against
    // the visible scale of -30 to 150 dB, a grid line every 30 dB.
    chart->Axis(2).Hide = true;
    ChartAxisModel &y = chart->Axis(1);
    y.ValueAuto = false;
    y.Minimum = -30;
    y.Maximum = 150;
    y.MajorDivision = 6;
    y.GridStyle = ChartPenDotted;
    y.GridColor = QColor(190, 190, 190);
    y.Title = LoadResStringEx(4546);
    ApplyChartFont(y.TitleFont, options.ChartAxisTitleFont);
    ApplyChartFont(y.LabelFont, options.ChartAxisTitleFont);

    // Rows are the bands, columns the curves and, last, the measured spectrum.
    const int rows = int(spectrum.Bands.size());
    const int columns = rows > 0 ? spectrum.Bands.front()->Levels.count() : 0;
    chart->SetRowCount(rows);
    chart->SetColumnCount(columns);
    for (int r = 1; r <= rows; ++r) {
        const clsNoiseRating &band = *spectrum.Bands[std::size_t(r - 1)];
        chart->SetRow(r);
        chart->SetRowLabel(band.Frequency());
        int c = 0;
        for (const auto &entry : band.Levels) {
            ++c;
            chart->SetColumn(c);
            chart->SetColumnLabel(QString::number(entry.item->NoiseRatingLevel));
            chart->Series(c).SecondaryAxis = true;
            // A band without a level is no point of the spectrum, nor a 0 copied.
            chart->SetData(r, c, double(entry.item->SoundLevel()), !entry.item->HasLevel());
        }
    }

    ChartFootnoteModel &footnote = chart->Footnote();
    ApplyChartFont(footnote.Font, options.ChartNoteFont);
    footnote.Location = ChartLocationBottom;
    footnote.WordWrap = true;
    // The curves are unweighted: the footnote says when an A- or C-weighted log
    // was rated on its bands converted to Z (on the side; the log keeps its values).
    chart->SetFootnoteText(NoiseRatingFootnote(spectrum.Level, spectrum.ConvertedFrom));

    // Black curves; the measured spectrum, the last series, in red.
    for (int c = 1; c <= columns; ++c) {
        ChartSeriesModel &series = chart->Series(c);
        series.PenColor = c == columns ? QColor(255, 0, 0) : QColor(0, 0, 0);
        series.PenWidth = options.ChartLineWidth;
    }
    SetChartSeriesColours(*chart, false);
    chart->SetRepaint(true);
}
