// The two report bodies: the cumulative report (details, chart, Cumulative Data
// and Frequency Data tables) and the interval report.

#include "frmPrint.h"

#include "ChartControl.h"
#include "PrintSurface.h"
#include "Twips.h"
#include "basChartDrawing.h"
#include "basReportTexts.h"
#include "basStrings.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsLogInterval.h"

#include <QPageLayout>
#include <QPrinter>

#include <cmath>

namespace {

constexpr double kBodyFontSize = 10;
constexpr double kTitleFontSize = 12;
constexpr double kFootnoteFontSize = 8;

// The interval report's columns: the time 3 cm wide, six values of 2 cm.
constexpr int kIntervalColumns = 7;
constexpr double kIntervalColumnLeft[kIntervalColumns + 1] = {0, 3, 5, 7, 9, 11, 13, 15};

bool IsLandscape(const PrintSurface &s)
{
    return s.Orientation() == 2;
}

void SetBodyFont(PrintSurface &s)
{
    s.SetFontSize(kBodyFontSize);
    s.SetFontBold(false);
}

void SetTitleFont(PrintSurface &s)
{
    s.SetFontSize(kTitleFontSize);
    s.SetFontBold(true);
}

} // namespace

void frmPrint::PrintCumulativeReport(clsLog &objLog, const clsInsData &objInsData, bool bModified)
{
    PrintSurface &s = *mSurface;
    const bool landscape = IsLandscape(s);
    s.SetFontName(QStringLiteral("Arial"));
    SetBodyFont(s);
    const double L = s.TextHeight(QStringLiteral("Xy"));

    PrintPageHeader(objLog, bModified);
    s.SetCurrentY(s.CurrentY() + (landscape ? 1.0 : 0.5));

    // Details of the log and its instrument.
    const double captionLeft = landscape ? 5.0 : 1.5;
    const double valueLeft = landscape ? 10.5 : 7.0;
    const QList<ReportDetail> details = ReportDetails(objLog, objInsData);
    for (int row = 0; row < details.size(); ++row) {
        s.SetCurrentY(s.CurrentY() + L);
        if (landscape && ReportDetailGapBefore(row))
            s.SetCurrentY(s.CurrentY() + L);
        if (details[row].caption.isEmpty())
            continue;
        s.SetCurrentX(captionLeft);
        s.PrintOnLine(details[row].caption);
        s.SetCurrentX(valueLeft);
        s.PrintOnLine(details[row].value);
    }

    // The chart: below the details in portrait, on a page of its own in landscape.
    if (objLog.LogIntervals.Count() != 0) {
        if (landscape) {
            s.NewPage();
            PrintPageHeader(objLog, bModified);
        }
        s.SetCurrentY(s.CurrentY() + 0.5 + L);
        const double width = s.ScaleWidth() - 3;
        if (landscape)
            PrintChart(objLog, s.CurrentY() + 0.5 + L, width, (s.ScaleWidth() - 3) / 2.5);
        else
            PrintChart(objLog, s.CurrentY() + L, width, (s.ScaleWidth() - 4) / 1.5);
    }

    // The Cumulative Data table, always on a new page.
    const double tableLeft = landscape ? 4.0 : 1.5;
    s.NewPage();
    PrintPageHeader(objLog, bModified);
    s.SetCurrentX(tableLeft);
    s.SetCurrentY(s.CurrentY() + 0.5 + L);
    SetTitleFont(s);
    s.Print(ReportStartTitle(5043, objLog));
    SetBodyFont(s);
    const double tableBottom = PrintCumulativeTable(objLog, tableLeft, s.CurrentY() + 0.5 + L);

    // The Frequency Data table of an octave log: under the cumulative table in
    // portrait, on a page of its own in landscape.
    if (!objLog.IsOctaveLog())
        return;
    if (landscape) {
        s.NewPage();
        PrintPageHeader(objLog, bModified);
    } else {
        s.SetCurrentY(tableBottom);
    }
    s.SetCurrentY(s.CurrentY() + 0.5 + L);
    PrintFrequencyTable(objLog, tableLeft, landscape ? 1.5 : 1.4);
}

void frmPrint::PrintChart(clsLog &objLog, double top, double width, double height)
{
    // A tool never shown: the log is drawn on it and it draws itself into the page.
    ChartControl chart;
    DrawLogChart(true, objLog, chart, true);
    // Laid out as wide as the paper (less 3 twips) in the proportions of its box,
    // so the chart's texts keep their shapes and sizes relative to the page.
    const double paperTwips = mPrinter->pageLayout().fullRect(QPageLayout::Point).width() * 20.0 - 3;
    const int layoutWidth = TwipsToPixels(paperTwips, &chart);
    const QSize layout(layoutWidth, int(std::lround(layoutWidth * height / width)));
    mSurface->PaintPicture([&chart, layout](QPainter &painter, const QRectF &box) { chart.Render(painter, box, layout); },
                           1.5, top, width, height);
}

double frmPrint::PrintCumulativeTable(const clsLog &objLog, double x0, double y0)
{
    PrintSurface &s = *mSurface;
    const double L = s.TextHeight(QStringLiteral("Xy"));
    const double W = s.TextWidth(QStringLiteral("XXFrequency WeightingXX"));
    const double inset = s.TextWidth(QStringLiteral("WW"));
    const bool channelB = objLog.IsChannelBOn;
    const int C = channelB ? 3 : 2;
    const double K = W * (channelB ? 1.0 : 1.3);

    // Headings in the title font; the caption column's heading cell has no top
    // and no left line.
    SetTitleFont(s);
    const QStringList headings = CumulativeReportHeadings(objLog);
    for (int c = 0; c < C; ++c) {
        s.SetCurrentX(x0 + c * K + inset);
        s.SetCurrentY(y0);
        s.PrintOnLine(headings.value(c));
    }
    s.Line(x0 + K, y0, x0 + C * K, y0);
    const double yB = y0 + s.TextHeight(QStringLiteral("X"));
    SetBodyFont(s);
    for (int k = 1; k <= C; ++k)
        s.Line(x0 + k * K, y0, x0 + k * K, yB);

    // Each column from the top; rows a column leaves out take no space in it.
    int captionRows = 0;
    int lastColumnRows = 0;
    for (int c = 0; c < C; ++c) {
        int printed = 0;
        for (const ReportCell &cell : CumulativeReportColumn(objLog, c)) {
            if (!cell.printed)
                continue;
            s.SetCurrentX(x0 + c * K + inset);
            s.SetCurrentY(yB + printed * L);
            s.PrintOnLine(cell.text);
            ++printed;
        }
        if (c == 0)
            captionRows = printed;
        lastColumnRows = printed;
    }
    for (int k = 0; k <= C; ++k)
        s.Line(x0 + k * K, yB, x0 + k * K, yB + lastColumnRows * L);
    for (int k = 0; k <= captionRows; ++k)
        s.Line(x0, yB + k * L, x0 + C * K, yB + k * L);
    return yB + captionRows * L;
}

void frmPrint::PrintFrequencyTable(const clsLog &objLog, double xF, double b)
{
    PrintSurface &s = *mSurface;
    SetTitleFont(s);
    s.SetCurrentX(xF);
    s.Print(FrequencyReportTitle(objLog));
    SetBodyFont(s);
    const double L = s.TextHeight(QStringLiteral("Xy"));
    const double w = s.TextWidth(QStringLiteral("W"));
    double yT = s.CurrentY() + 0.5 + L;

    for (const FrequencyBlock &block : FrequencyReportBlocks(objLog)) {
        const int bands = block.lastBand - block.firstBand + 1;
        for (int row = 0; row < 4; ++row) {
            s.SetFontBold(row == 0);
            const QStringList cells = FrequencyReportRow(objLog, block, row);
            const double y = yT + row * L;
            s.SetCurrentX(xF + 1.5 * w);
            s.SetCurrentY(y);
            s.PrintOnLine(cells.value(0));
            for (int j = 0; j < bands; ++j) {
                s.SetCurrentX(xF + (1.5 + j) * b + w);
                s.SetCurrentY(y);
                s.PrintOnLine(cells.value(j + 1));
            }
        }
        s.SetFontBold(false);
        const double bottom = yT + 4 * L;
        s.Line(xF, yT, xF, bottom);
        for (int j = 0; j <= bands; ++j)
            s.Line(xF + (1.5 + j) * b, yT, xF + (1.5 + j) * b, bottom);
        for (int j = 0; j <= 4; ++j)
            s.Line(xF, yT + j * L, xF + (1.5 + bands) * b, yT + j * L);
        // Two empty lines before the next block.
        yT = bottom + 2 * L;
    }
}

void frmPrint::PrintIntervalReport(const clsLog &objLog, bool bModified)
{
    PrintSurface &s = *mSurface;
    const double x0 = IsLandscape(s) ? 4.0 : 1.5;
    SetBodyFont(s);
    const double L = s.TextHeight(QStringLiteral("Xy"));
    const double w = s.TextWidth(QStringLiteral("W"));
    const qint32 n = objLog.LogIntervals.Count();
    const qint16 channels = objLog.IsChannelBOn ? 2 : 1;

    // Rows a page holds less one, worked out on the first page and kept for the
    // report; 0 (a page too short for the title block) is worked out again.
    qint32 R = 0;
    bool marked = false;
    double yH = 0;
    double lastRowBottom = 0;

    auto drawGrid = [&](qint32 rows) {
        const double yE = yH + (rows + 1) * L;
        for (double left : kIntervalColumnLeft)
            s.Line(x0 + left, yH, x0 + left, yE);
        for (qint32 j = 0; j <= rows + 1; ++j)
            s.Line(x0, yH + j * L, x0 + kIntervalColumnLeft[kIntervalColumns], yH + j * L);
    };

    for (qint16 channel = 1; channel <= channels; ++channel) {
        const QStringList headings = IntervalReportHeadings(objLog, channel);
        qint32 rows = 0;
        double rowTop = 0;
        for (qint32 i = 1; i <= n; ++i) {
            if (++rows == 1) {
                s.NewPage();
                PrintPageHeader(objLog, bModified);
                SetTitleFont(s);
                s.SetCurrentX(x0);
                s.SetCurrentY(s.CurrentY() + 0.5 + L);
                s.Print(ReportStartTitle(5055, objLog));
                s.SetFontSize(kBodyFontSize);
                if (objLog.IsChannelBOn) {
                    s.SetCurrentX(x0);
                    s.SetCurrentY(s.CurrentY() + L);
                    s.Print(LoadResStringEx(channel == 1 ? 4523 : 4525));
                }
                yH = s.CurrentY() + 0.5 + L;
                if (R == 0)
                    R = qint32(std::floor((s.ScaleHeight() - s.CurrentY() - 3.5) / L));
                for (int c = 0; c < kIntervalColumns; ++c) {
                    s.SetCurrentX(x0 + kIntervalColumnLeft[c] + w);
                    s.SetCurrentY(yH);
                    s.PrintOnLine(headings.value(c));
                }
                s.SetFontBold(false);
                rowTop = yH + L;
            }
            const clsLogInterval interval = objLog.LogIntervals.Item(i);
            const QStringList cells = IntervalReportRow(objLog, interval, channel, bModified);
            // A row not loaded shows no time, so no mark: it asks for no footnote.
            if (bModified && interval.isExcluded && !interval.NotLoaded)
                marked = true;
            for (int c = 0; c < kIntervalColumns; ++c) {
                s.SetCurrentX(x0 + kIntervalColumnLeft[c] + w);
                s.SetCurrentY(rowTop);
                s.PrintOnLine(cells.value(c));
            }
            rowTop += L;
            lastRowBottom = rowTop;
            if (rows > R) {
                drawGrid(rows);
                rows = 0;
            }
        }
        if (rows != 0)
            drawGrid(rows);
    }

    if (marked) {
        s.SetCurrentX(x0);
        s.SetCurrentY(lastRowBottom + L);
        s.SetFontSize(kFootnoteFontSize);
        s.Print(IntervalReportFootnote());
        s.SetFontSize(kBodyFontSize);
    }
}
