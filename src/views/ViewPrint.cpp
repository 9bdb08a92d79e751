#include "ViewPrint.h"

#include "AppError.h"
#include "ChartControl.h"
#include "ExplorerViewHost.h"
#include "ExplorerViews.h"
#include "FlexGrid.h"
#include "NodeKeys.h"
#include "PrintSurface.h"
#include "PrinterChooser.h"
#include "ShellServices.h"
#include "TabSet.h"
#include "Twips.h"
#include "basStrings.h"
#include "basTextTables.h"
#include "clsLog.h"

#include <QCheckBox>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCmPerInch = 2.54;
constexpr double kFirstLineY = 1.5;
constexpr double kLineStep = 0.5;
// A chart is laid out at no less than this (or the paper, when smaller), so a
// small chart on screen does not print with outsized texts.
constexpr double kChartLayoutTwips = 9000;

// The rows of a text table; the piece after the last line end is no row.
QStringList TextRows(const QString &text)
{
    static const QRegularExpression kLineEnd(QStringLiteral("\r?\n"));
    QStringList rows = text.split(kLineEnd);
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

void SetTextFont(PrintSurface &surface)
{
    surface.SetFontName(QStringLiteral("Arial"));
    surface.SetFontSize(10);
    surface.SetFontBold(false);
}

// Draws a widget as it shows into the box, as vectors. The widget paints into a
// recording first: painted straight onto a printer its fonts would be sized for
// the printer's resolution while its layout stays in screen pixels.
void DrawWidget(QWidget &widget, QPainter &painter, const QRectF &box)
{
    QPicture picture;
    {
        QPainter recorder(&picture);
        widget.render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    const QPaintDevice *device = painter.device();
    const double dpiX = device ? device->logicalDpiX() / double(picture.logicalDpiX()) : 1.0;
    const double dpiY = device ? device->logicalDpiY() / double(picture.logicalDpiY()) : 1.0;
    painter.translate(box.topLeft());
    painter.scale(box.width() / widget.width() / dpiX, box.height() / widget.height() / dpiY);
    painter.drawPicture(0, 0, picture);
}

void PrintChart(PrintSurface &surface, QPrinter &printer, ChartControl &chart)
{
    // The paper in twips (20 to the point), capped, then in the chart's pixels.
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Point).size() * 20.0;
    const int minWidth = TwipsToPixels(std::min(paper.width(), kChartLayoutTwips), &chart);
    const int minHeight = TwipsToPixels(std::min(paper.height(), kChartLayoutTwips), &chart);
    const QSize layout(std::max(chart.width(), minWidth), std::max(chart.height(), minHeight));

    const double width = surface.ScaleWidth();
    const bool landscape = surface.Orientation() == 2;
    const double top = landscape ? 3.0 : 5.0;
    const double height = landscape ? (width - 3.0) / 2.5 : (width - 4.0) / 1.5;
    surface.PaintPicture([&chart, layout](QPainter &painter, const QRectF &box) { chart.Render(painter, box, layout); },
                         1.5, top, width - 2.0, height);
}

void PrintGrid(PrintSurface &surface, QWidget &grid)
{
    const double dpiX = LogicalDpi(&grid);
    double width = grid.width() / dpiX * kCmPerInch;
    double height = grid.height() / dpiX * kCmPerInch;
    const double left = 1.5;
    const double top = surface.Orientation() == 2 ? 3.0 : 5.0;
    // Kept whole on the page: a table wider or longer than the page is made smaller.
    const double fit = std::min({1.0, (surface.ScaleWidth() - left) / width, (surface.ScaleHeight() - top) / height});
    if (fit > 0) {
        width *= fit;
        height *= fit;
    }
    surface.PaintPicture([&grid](QPainter &painter, const QRectF &box) { DrawWidget(grid, painter, box); }, left, top,
                         width, height);
}

} // namespace

void PrintSummaryText(PrintSurface &surface, const QString &text)
{
    SetTextFont(surface);
    const QStringList rows = TextRows(text);
    for (int n = 0; n < rows.size(); ++n) {
        const QStringList cells = rows[n].split(QLatin1Char('\t'));
        for (int k = 0; k < cells.size(); ++k) {
            surface.SetCurrentX(1.5 + 4.8 * k);
            surface.SetCurrentY(kFirstLineY + kLineStep * n);
            surface.PrintOnLine(cells[k]);
        }
    }
}

int DoseGridLinesPerPage(const PrintSurface &surface)
{
    const double line = surface.TextHeight(QStringLiteral("Xy"));
    if (line <= 0)
        return 1;
    const int byText = int(std::floor((surface.ScaleHeight() - surface.CurrentY() - 3.5) / line));
    // Rows stand 0.5 cm apart, further than a text line: a page holds no more of
    // them than reach down to the printable area's bottom.
    const int onPage = int(std::floor((surface.ScaleHeight() - line - kFirstLineY) / kLineStep)) + 1;
    return std::max(1, std::min(byText, onPage));
}

void PrintDoseGridText(PrintSurface &surface, const QString &text)
{
    SetTextFont(surface);
    const int perPage = DoseGridLinesPerPage(surface);
    const QStringList rows = TextRows(text);
    int counter = 0;
    for (int n = 0; n < rows.size(); ++n) {
        if (counter == perPage) {
            surface.NewPage();
            counter = 0;
        }
        ++counter;
        const bool heading = n == 0;
        surface.SetFontBold(heading);
        const double y = kFirstLineY + kLineStep * (counter - 1);
        double x = 0.75;
        const QStringList cells = rows[n].split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size(); ++j) {
            if (j == 1 || j == 2)
                x -= 0.9;
            else if (j == 4)
                x += 0.2;
            else if (j == 6)
                x += 2.1;
            surface.SetCurrentX(x);
            surface.SetCurrentY(y);
            surface.PrintOnLine(heading && (j == 1 || j == 2) ? cells[j].left(4) : cells[j]);
            x += 1.8;
        }
    }
    surface.SetFontBold(false);
}

void PrintGraph(ExplorerViewHost &host)
{
    const std::shared_ptr<clsLog> log = host.mObjDisplayLog();
    if (!log || !IsLogNodeKey(host.DisplayedLogKey()))
        return;
    const int t = host.tabLog->Tab();
    ChartControl *chart = nullptr;
    QWidget *grid = nullptr;
    switch (t) {
    case eTabIntervalsTable:
        grid = host.grdTable;
        if (!grid)
            return;
        break;
    case eTabCompareHPD:
        if (!host.mObjHP)
            return;
        [[fallthrough]];
    case eTabFullLog:
    case eTabIntervalsGraph:
    case eTabCumulativeGraph:
    case eTabNoiseRating:
        chart = host.chaTab(t);
        if (!chart)
            return;
        break;
    case eTabCumulativeData:
        break;
    case eTabExpCalc:
        if (!host.grdDose)
            return;
        break;
    default:
        return;
    }

    const std::unique_ptr<QPrinter> printer = CurrentPrinterChooser().ChoosePrinter(host.ExplorerWindow(), 1);
    if (!printer)
        return;

    bool started = false;
    try {
        PrintSurface surface(printer.get());
        // A blank line starts the page.
        surface.Print(QStringLiteral(" "));
        if (surface.PageCount() == 0)
            throw AppError(ErrPrinter);
        started = true;
        if (chart)
            PrintChart(surface, *printer, *chart);
        else if (grid)
            PrintGrid(surface, *grid);
        else if (t == eTabCumulativeData)
            PrintSummaryText(surface, GetSummaryTable(*log, host.chkChannelB->isChecked()).text);
        else
            PrintDoseGridText(surface, GetDoseGridTable(host.grdDose->Rows(), [&host](qint32 r, qint32 c) {
                                           return host.grdDose->TextMatrix(r, c);
                                       }).text);
        if (!surface.EndDoc())
            throw AppError(ErrPrinter);
    } catch (...) {
        AbandonPrintJob(*printer, started);
    }
}
