// The chart adapter: the data model the drawing code writes, and what reaches the
// plot from it (series, gaps, axes, texts, layout), its renders and its hit test.

#include "ChartControl.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QSignalSpy>
#include <qcustomplot.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace {

class ChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chart.resize(800, 500);
        chart.show();
    }

    // Rows of labelled values, as the log chart writes them: row r, column c holds
    // base(c) + r, with the given rows null.
    void Fill(int rows, int columns, std::initializer_list<int> nullRows = {})
    {
        chart.SetRepaint(false);
        chart.SetRowCount(rows);
        chart.SetColumnCount(columns);
        for (int c = 1; c <= columns; ++c) {
            chart.SetColumn(c);
            chart.SetColumnLabel(QStringLiteral("S%1").arg(c));
        }
        for (int r = 1; r <= rows; ++r) {
            chart.SetRow(r);
            chart.SetRowLabel(QStringLiteral("R%1").arg(r));
            const bool isNull = std::find(nullRows.begin(), nullRows.end(), r) != nullRows.end();
            for (int c = 1; c <= columns; ++c)
                chart.SetData(r, c, 10.0 * c + r, isNull);
        }
        chart.SetRepaint(true);
    }

    QCPAbstractPlottable *plottable(int column) { return chart.plot()->plottable(column - 1); }

    ChartControl chart;
};

TEST_F(ChartTest, CurrentPointReadsAndWritesLabelsAndDataAsText)
{
    chart.SetRowCount(3);
    chart.SetColumnCount(2);
    chart.SetRow(2);
    chart.SetColumn(2);
    chart.SetRowLabel(QStringLiteral("10:15"));
    chart.SetColumnLabel(QStringLiteral("LAeq"));
    chart.SetData(QStringLiteral("85.25"));
    EXPECT_EQ(chart.RowLabelAt(2), QStringLiteral("10:15"));
    EXPECT_EQ(chart.ColumnLabelAt(2), QStringLiteral("LAeq"));
    EXPECT_DOUBLE_EQ(chart.Value(2, 2), 85.25);
    EXPECT_EQ(chart.Data(), QStringLiteral("85.25"));

    // New points are null; an empty text makes a point null again.
    EXPECT_TRUE(chart.IsNull(1, 1));
    EXPECT_EQ(chart.RowLabelAt(1), QString());
    chart.SetData(QString());
    EXPECT_TRUE(chart.IsNull(2, 2));
    EXPECT_EQ(chart.Data(), QString());
    chart.SetData(QStringLiteral("0"));
    EXPECT_FALSE(chart.IsNull(2, 2));
    EXPECT_EQ(chart.Data(), QStringLiteral("0"));
}

TEST_F(ChartTest, DataTextFollowsTheLocaleAndStillReadsTheCForm)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    chart.SetRowCount(1);
    chart.SetColumnCount(1);
    chart.SetData(QStringLiteral("85,5"));
    EXPECT_DOUBLE_EQ(chart.Value(1, 1), 85.5);
    EXPECT_EQ(chart.Data(), QStringLiteral("85,5"));
    chart.SetData(QStringLiteral("72.25"));
    EXPECT_DOUBLE_EQ(chart.Value(1, 1), 72.25);
    chart.SetData(QStringLiteral("n/a"));
    EXPECT_FALSE(chart.IsNull(1, 1));
    EXPECT_DOUBLE_EQ(chart.Value(1, 1), 0.0);
    QLocale::setDefault(saved);
}

TEST_F(ChartTest, WritesOutsideTheGridAreIgnoredAndResizingKeepsWhatFits)
{
    Fill(4, 2);
    chart.SetData(5, 1, 99, false);
    chart.SetData(1, 3, 99, false);
    chart.SetRow(9);
    EXPECT_EQ(chart.Row(), 4);   // the last row written stays current
    chart.Series(7).PenWidth = 60;
    EXPECT_EQ(std::as_const(chart).Series(1).PenWidth, 20);

    chart.SetRowCount(2);
    chart.SetColumnCount(3);
    EXPECT_DOUBLE_EQ(chart.Value(2, 2), 22.0);
    EXPECT_TRUE(chart.IsNull(2, 3));
    EXPECT_EQ(chart.RowLabelAt(3), QString());
    EXPECT_EQ(chart.Row(), 2);
}

TEST_F(ChartTest, ChartTypesDrawBarsOrLinesWithThreeDimensionalTypesFlat)
{
    const struct {
        int type;
        bool bars;
    } cases[] = {{ChartBar3D, true}, {ChartBar2D, true}, {ChartLine3D, false}, {ChartLine2D, false}};
    for (const auto &c : cases) {
        Fill(5, 2);
        chart.SetChartType(c.type);
        chart.Refresh();
        ASSERT_EQ(chart.plot()->plottableCount(), 2) << c.type;
        EXPECT_EQ(qobject_cast<QCPBars *>(plottable(1)) != nullptr, c.bars) << c.type;
        EXPECT_EQ(qobject_cast<QCPGraph *>(plottable(2)) != nullptr, !c.bars) << c.type;
        EXPECT_EQ(chart.IsBarChart(), c.bars);
    }
}

TEST_F(ChartTest, NullPointsAreGapsInLinesAndMissingBars)
{
    Fill(6, 2, {3});
    chart.Refresh();
    auto *graph = qobject_cast<QCPGraph *>(plottable(2));
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->dataCount(), 6);
    EXPECT_DOUBLE_EQ(graph->data()->at(0)->key, 1.0);   // rows stand at x = 1 ... RowCount
    EXPECT_DOUBLE_EQ(graph->data()->at(1)->value, 22.0);
    EXPECT_TRUE(std::isnan(graph->data()->at(2)->value));
    EXPECT_DOUBLE_EQ(graph->data()->at(3)->value, 24.0);

    chart.SetChartType(ChartBar2D);
    chart.Refresh();
    auto *bars = qobject_cast<QCPBars *>(plottable(1));
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->dataCount(), 5);
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it)
        EXPECT_NE(std::lround(it->key + 0.2), 3) << "a null bar was drawn";
}

TEST_F(ChartTest, CategoryLabelsThatFitAreDrawn)
{
    // Few rows: every label. Many rows: labels spaced at least a label height apart
    // (the labels read upwards), starting at the first row, texts from the rows.
    Fill(12, 1);
    chart.Axis(0).LabelOrientation = ChartTextUpward;
    QList<int> rows = chart.LabelledRows();
    ASSERT_EQ(rows.size(), 12);

    Fill(1000, 1);
    rows = chart.LabelledRows();
    ASSERT_GE(rows.size(), 2);
    EXPECT_LT(rows.size(), 100);
    EXPECT_EQ(rows.first(), 1);
    const QCPAxis *x = chart.plot()->xAxis;
    const double spacing = x->coordToPixel(rows[1]) - x->coordToPixel(rows[0]);
    EXPECT_GE(spacing, QFontMetricsF(x->tickLabelFont()).height());
    auto ticker = qSharedPointerDynamicCast<QCPAxisTickerText>(x->ticker());
    ASSERT_TRUE(ticker);
    EXPECT_EQ(ticker->ticks().value(rows[1]), QStringLiteral("R%1").arg(rows[1]));

    // Divisions per label: every second row when all fit.
    Fill(10, 1);
    chart.Axis(0).CategoryAuto = false;
    chart.Axis(0).DivisionsPerLabel = 2;
    EXPECT_EQ(chart.LabelledRows(), (QList<int>{1, 3, 5, 7, 9}));
}

TEST_F(ChartTest, WideHorizontalLabelsAreThinnedToFit)
{
    Fill(40, 1);
    chart.Axis(0).LabelOrientation = ChartTextHorizontal;
    for (int r = 1; r <= 40; ++r) {
        chart.SetRow(r);
        chart.SetRowLabel(QStringLiteral("A rather long label %1").arg(r));
    }
    const QList<int> rows = chart.LabelledRows();
    ASSERT_GE(rows.size(), 2);
    const QCPAxis *x = chart.plot()->xAxis;
    const double width = QFontMetricsF(x->tickLabelFont()).horizontalAdvance(QStringLiteral("A rather long label 40"));
    EXPECT_GE(x->coordToPixel(rows[1]) - x->coordToPixel(rows[0]), width);
}

TEST_F(ChartTest, ValueAxesScaleAutomaticallyOrAsGiven)
{
    Fill(20, 2);   // values 11 ... 40
    auto range = chart.AxisRange(1);
    EXPECT_LE(range.first, 11.0);
    EXPECT_GE(range.second, 40.0);
    EXPECT_GT(range.first, 0.0);   // a line chart need not start at zero

    chart.SetChartType(ChartBar2D);
    EXPECT_DOUBLE_EQ(chart.AxisRange(1).first, 0.0);   // bars stand on zero

    // A fixed scale with its divisions, as the noise-rating chart sets it.
    chart.SetChartType(ChartLine2D);
    chart.Axis(1).ValueAuto = false;
    chart.Axis(1).Minimum = -30;
    chart.Axis(1).Maximum = 150;
    chart.Axis(1).MajorDivision = 6;
    range = chart.AxisRange(1);
    EXPECT_DOUBLE_EQ(range.first, -30.0);
    EXPECT_DOUBLE_EQ(range.second, 150.0);
    auto ticker = qSharedPointerDynamicCast<QCPAxisTickerFixed>(chart.plot()->yAxis->ticker());
    ASSERT_TRUE(ticker);
    EXPECT_DOUBLE_EQ(ticker->tickStep(), 30.0);

    // Minimum and maximum both 0 mean automatic again.
    chart.Axis(1).Minimum = 0;
    chart.Axis(1).Maximum = 0;
    range = chart.AxisRange(1);
    EXPECT_LE(range.first, 11.0);
    EXPECT_GE(range.second, 40.0);
    EXPECT_LT(range.second, 100.0);
}

TEST_F(ChartTest, SecondaryAxisCarriesItsSeriesUnlessHidden)
{
    Fill(10, 2);
    chart.SetRow(1);
    chart.SetData(1, 2, 500, false);   // the second unit is far larger
    chart.Series(2).SecondaryAxis = true;
    chart.Axis(2).Title = QStringLiteral("%");
    chart.Refresh();
    EXPECT_EQ(plottable(1)->valueAxis(), chart.plot()->yAxis);
    EXPECT_EQ(plottable(2)->valueAxis(), chart.plot()->yAxis2);
    EXPECT_TRUE(chart.plot()->yAxis2->visible());
    EXPECT_EQ(chart.plot()->yAxis2->label(), QStringLiteral("%"));
    EXPECT_GE(chart.AxisRange(2).second, 500.0);
    EXPECT_LT(chart.AxisRange(1).second, 100.0);

    // Hidden: no scale of its own, so its series are read against axis 1.
    chart.Axis(2).Hide = true;
    chart.Refresh();
    EXPECT_FALSE(chart.plot()->yAxis2->visible());
    EXPECT_EQ(plottable(2)->valueAxis(), chart.plot()->yAxis);
    EXPECT_GE(chart.AxisRange(1).second, 500.0);

    // Shown without series: it repeats axis 1.
    chart.Axis(2).Hide = false;
    chart.Series(2).SecondaryAxis = false;
    EXPECT_EQ(chart.AxisRange(2), chart.AxisRange(1));
}

TEST_F(ChartTest, SeriesColoursPensAndLineSwitch)
{
    Fill(10, 3);
    chart.Series(1).FillColor = QColor(0, 0, 255);         // a palette colour and no pen colour
    chart.Series(2).FillColor = QColor(96, 0, 128);
    chart.Series(2).PenColor = QColor(0, 0, 0);            // the pen colour wins on a line
    chart.Series(2).PenWidth = 30;                         // twips: 2 pixels at 96 dpi
    chart.Series(3).ShowLine = false;
    chart.Refresh();
    auto *first = qobject_cast<QCPGraph *>(plottable(1));
    auto *second = qobject_cast<QCPGraph *>(plottable(2));
    auto *third = qobject_cast<QCPGraph *>(plottable(3));
    EXPECT_EQ(first->pen().color(), QColor(0, 0, 255));
    EXPECT_EQ(second->pen().color(), QColor(0, 0, 0));
    EXPECT_DOUBLE_EQ(second->pen().widthF(), 30.0 * 96 / 1440);
    EXPECT_EQ(third->lineStyle(), QCPGraph::lsNone);

    chart.SetChartType(ChartBar2D);
    chart.Refresh();
    EXPECT_EQ(qobject_cast<QCPBars *>(plottable(2))->brush().color(), QColor(96, 0, 128));
}

// A line of many rows is drawn without smoothing, and as wide as its pen says,
// like a short one: a flat line shows as a band of the pen's width in pixels.
TEST_F(ChartTest, DenseLinesTakeTheirWidthWithoutSmoothing)
{
    Fill(5000, 1);
    chart.Series(1).PenWidth = 40;
    chart.Refresh();
    EXPECT_TRUE(chart.plot()->notAntialiasedElements().testFlag(QCP::aePlottables));
    EXPECT_DOUBLE_EQ(qobject_cast<QCPGraph *>(plottable(1))->pen().widthF(), 40.0 * 96 / 1440);
    EXPECT_TRUE(qobject_cast<QCPGraph *>(plottable(1))->adaptiveSampling());

    // The band a flat line of 5000 rows makes across the middle of a picture.
    chart.Axis(1).ValueAuto = false;
    chart.Axis(1).Minimum = 0;
    chart.Axis(1).Maximum = 100;
    const auto thickness = [&](int twips) {
        chart.SetRepaint(false);
        for (int r = 1; r <= 5000; ++r)
            chart.SetData(r, 1, 50.0, false);
        chart.Series(1).PenWidth = twips;
        chart.SetRepaint(true);
        const QImage image = chart.ToImage(QSize(800, 500));
        const QColor colour = qobject_cast<QCPGraph *>(plottable(1))->pen().color();
        int pixels = 0;
        for (int y = 0; y < image.height(); ++y)
            pixels += image.pixelColor(image.width() / 2, y) == colour ? 1 : 0;
        return pixels;
    };
    EXPECT_EQ(thickness(15), 1);          // one pixel at 96 dpi
    EXPECT_NEAR(thickness(30), 2, 1);     // two pixels
    EXPECT_NEAR(thickness(60), 4, 1);     // four pixels, the widest setting

    Fill(100, 1);
    chart.Series(1).PenWidth = 40;
    chart.Refresh();
    EXPECT_FALSE(chart.plot()->notAntialiasedElements().testFlag(QCP::aePlottables));
    EXPECT_DOUBLE_EQ(qobject_cast<QCPGraph *>(plottable(1))->pen().widthF(), 40.0 * 96 / 1440);
}

TEST_F(ChartTest, TitleFootnoteAndLegendTexts)
{
    Fill(5, 2);
    chart.Title().Text = QStringLiteral("Site 4 - LAeq");
    chart.Title().Font.Color = QColor(255, 0, 0);
    chart.Title().Font.Size = 14;
    chart.SetFootnoteText(QStringLiteral("Mode:        Broadband\r\nExchange:    3.0 dB"));
    chart.Footnote().Font.Name = QStringLiteral("Courier New");
    chart.Axis(0).Title = QStringLiteral("Time");
    chart.Axis(1).Title = QStringLiteral("dB");
    chart.Refresh();

    const QList<QCPTextElement *> texts = [&] {
        QList<QCPTextElement *> found;
        for (QCPLayoutElement *element : chart.plot()->plotLayout()->elements(true)) {
            if (auto *text = qobject_cast<QCPTextElement *>(element))
                found.append(text);
        }
        return found;
    }();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0]->text(), QStringLiteral("Site 4 - LAeq"));
    EXPECT_EQ(texts[0]->textColor(), QColor(255, 0, 0));
    EXPECT_EQ(texts[1]->text(), QStringLiteral("Mode:        Broadband\nExchange:    3.0 dB"));
    EXPECT_EQ(chart.plot()->xAxis->label(), QStringLiteral("Time"));
    EXPECT_EQ(chart.plot()->yAxis->label(), QStringLiteral("dB"));

    QCPLegend *legend = chart.plot()->legend;
    EXPECT_TRUE(legend->visible());
    ASSERT_EQ(legend->itemCount(), 2);
    EXPECT_EQ(static_cast<QCPPlottableLegendItem *>(legend->item(1))->plottable()->name(), QStringLiteral("S2"));

    // No title text, no footnote text, no legend: none of them take room.
    chart.Title().Text.clear();
    chart.SetFootnoteText(QString());
    chart.SetShowLegend(false);
    chart.Refresh();
    EXPECT_FALSE(legend->visible());
    for (QCPLayoutElement *element : chart.plot()->plotLayout()->elements(true))
        EXPECT_EQ(qobject_cast<QCPTextElement *>(element), nullptr);
}

TEST_F(ChartTest, BottomRightLegendSharesTheBottomBandWithTheFootnote)
{
    Fill(8, 2);
    chart.SetFootnoteText(QStringLiteral("line 1\r\nline 2\r\nline 3\r\nline 4"));
    chart.Footnote().Location = ChartLocationBottom;
    chart.Legend().Location = ChartLocationBottomRight;
    chart.LabelledRows();   // lays the chart out at its size

    const QRect plotArea = chart.plot()->axisRect()->outerRect();
    const QRect legend = chart.plot()->legend->outerRect();
    EXPECT_GE(legend.top(), plotArea.bottom());
    EXPECT_GT(legend.left(), chart.width() / 2);
    EXPECT_LE(legend.right(), chart.width());
    QCPTextElement *footnote = nullptr;
    for (QCPLayoutElement *element : chart.plot()->plotLayout()->elements(true)) {
        if (auto *text = qobject_cast<QCPTextElement *>(element))
            footnote = text;
    }
    ASSERT_NE(footnote, nullptr);
    EXPECT_LT(footnote->outerRect().left(), chart.width() / 4);
    EXPECT_NEAR(legend.bottom(), footnote->outerRect().bottom(), 8);

    // At the right the legend sits beside the plot.
    chart.Legend().Location = ChartLocationRight;
    chart.LabelledRows();
    EXPECT_GE(chart.plot()->legend->outerRect().left(), plotArea.left() + plotArea.width() / 2);
    EXPECT_LT(chart.plot()->legend->outerRect().bottom(), chart.plot()->axisRect()->outerRect().bottom());
}

TEST_F(ChartTest, RepaintSuspendsReplotsUntilSwitchedOnAgain)
{
    Fill(5, 1);
    chart.Refresh();
    QCoreApplication::processEvents();   // the replot queued by the fill
    QSignalSpy replots(chart.plot(), &QCustomPlot::afterReplot);
    chart.SetRepaint(false);
    for (int r = 1; r <= 5; ++r)
        chart.SetData(r, 1, 50 + r, false);
    chart.Title().Text = QStringLiteral("Filling");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(replots.count(), 0);
    EXPECT_EQ(qobject_cast<QCPGraph *>(plottable(1))->data()->at(0)->value, 11.0);   // not yet drawn

    chart.SetRepaint(true);
    ASSERT_TRUE(replots.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(replots.count(), 1);
    EXPECT_EQ(qobject_cast<QCPGraph *>(plottable(1))->data()->at(0)->value, 51.0);
}

TEST_F(ChartTest, RendersToAnImageOfTheRequestedSizeAndLeavesTheScreenLayout)
{
    Fill(30, 2);
    chart.Title().Text = QStringLiteral("Image");
    const QRect before = (chart.LabelledRows(), chart.plot()->axisRect()->rect());
    const QImage image = chart.ToImage(QSize(1200, 700));
    EXPECT_EQ(image.size(), QSize(1200, 700));
    EXPECT_EQ(chart.plot()->axisRect()->rect(), before);
    EXPECT_EQ(chart.ToImage(QSize(300, 200)).size(), QSize(300, 200));
}

// Rows of a long log for a chart to read (enough to be read by several threads):
// a ramp per column, a spike, a low point and a gap, and every point asked for
// counted.
class RampRows : public ChartRowSource {
public:
    static constexpr int kRows = 120000;
    std::optional<double> Point(int row, int column) const override
    {
        ++asked;
        if (row >= 20000 && row <= 20002)
            return std::nullopt;
        if (column == 1 && row == 777)
            return 120.0;
        if (column == 2 && row == 30001)
            return 5.0;
        return 10.0 * column + row % 300 / 10.0;
    }
    QString RowLabel(int row) const override { return QStringLiteral("R%1").arg(row); }
    mutable std::atomic<qint64> asked{0};
};

// A chart reading its rows from a source draws exactly what the same rows held
// in the chart draw (the same thinned line, scale and labels), keeps no point of
// its own and answers every point and label from the source; a write takes the
// rows over first, so the other points stay.
TEST_F(ChartTest, RowsFromASourceDrawAsHeldRows)
{
    const auto rows = std::make_shared<RampRows>();
    ChartControl held;
    held.resize(chart.size());
    held.show();
    held.SetRepaint(false);
    held.SetRowCount(RampRows::kRows);
    held.SetColumnCount(2);
    for (int r = 1; r <= RampRows::kRows; ++r) {
        held.SetRow(r);
        held.SetRowLabel(rows->RowLabel(r));
        for (int c = 1; c <= 2; ++c) {
            const std::optional<double> v = rows->Point(r, c);
            held.SetData(r, c, v.value_or(0), !v);
        }
    }
    held.SetRepaint(true);
    chart.SetRowSource(RampRows::kRows, rows);
    chart.SetColumnCount(2);
    EXPECT_TRUE(chart.HasRowSource());
    for (ChartControl *c : {&held, &chart}) {
        c->Series(2).SecondaryAxis = true;
        c->Refresh();
    }

    for (int c = 1; c <= 2; ++c) {
        auto *drawn = qobject_cast<QCPGraph *>(plottable(c));
        auto *expected = qobject_cast<QCPGraph *>(held.plot()->plottable(c - 1));
        ASSERT_NE(drawn, nullptr);
        ASSERT_NE(expected, nullptr);
        EXPECT_LT(drawn->dataCount(), RampRows::kRows / 2) << "the line is thinned";
        ASSERT_EQ(drawn->dataCount(), expected->dataCount()) << c;
        bool spike = false, low = false;
        for (int i = 0; i < drawn->dataCount(); ++i) {
            const QCPGraphData *a = &*drawn->data()->at(i);
            const QCPGraphData *b = &*expected->data()->at(i);
            ASSERT_EQ(a->key, b->key) << c << " point " << i;
            ASSERT_TRUE(a->value == b->value || (std::isnan(a->value) && std::isnan(b->value))) << c << " " << a->key;
            spike |= a->key == 777 && a->value == 120;
            low |= a->key == 30001 && a->value == 5;
        }
        EXPECT_EQ(spike, c == 1);
        EXPECT_EQ(low, c == 2);
    }
    for (int axis = 1; axis <= 2; ++axis)
        EXPECT_EQ(chart.AxisRange(axis), held.AxisRange(axis)) << axis;
    EXPECT_EQ(chart.LabelledRows(), held.LabelledRows());

    // Single points come from the source, as held points come from the chart.
    for (int r : {1, 777, 20001, 30001, RampRows::kRows}) {
        EXPECT_EQ(chart.RowLabelAt(r), held.RowLabelAt(r)) << r;
        for (int c = 1; c <= 2; ++c) {
            EXPECT_EQ(chart.IsNull(r, c), held.IsNull(r, c)) << r;
            EXPECT_EQ(chart.Value(r, c), held.Value(r, c)) << r;
        }
    }
    EXPECT_TRUE(chart.IsNull(RampRows::kRows + 1, 1));
    EXPECT_EQ(chart.RowLabelAt(0), QString());

    // A style change draws again without reading every point again.
    const qint64 asked = rows->asked;
    EXPECT_GE(asked, 2 * RampRows::kRows);
    chart.Series(1).PenWidth = 40;
    chart.Refresh();
    EXPECT_EQ(rows->asked, asked);

    // A point written: the rows are the chart's own from then on.
    chart.SetData(5, 1, 99, false);
    EXPECT_FALSE(chart.HasRowSource());
    EXPECT_EQ(chart.Value(5, 1), 99.0);
    EXPECT_EQ(chart.Value(6, 1), held.Value(6, 1));
    EXPECT_TRUE(chart.IsNull(20001, 2));
    EXPECT_EQ(chart.RowLabelAt(6), QStringLiteral("R6"));
}

TEST_F(ChartTest, HitTestFindsTheSeriesAndRowUnderThePoint)
{
    Fill(10, 2);   // series 1 at 11 ... 20, series 2 at 21 ... 30
    chart.Axis(1).ValueAuto = false;
    chart.Axis(1).Minimum = 0;
    chart.Axis(1).Maximum = 40;
    chart.LabelledRows();
    const QCPAxis *x = chart.plot()->xAxis;
    const QCPAxis *y = chart.plot()->yAxis;
    auto at = [&](double row, double value) {
        return chart.plot()->mapTo(&chart, QPoint(int(std::lround(x->coordToPixel(row))),
                                                  int(std::lround(y->coordToPixel(value)))));
    };
    const struct {
        double row, value;
        int column, hitRow;
    } cases[] = {
        {5, 25, 2, 5},       // on a point of series 2
        {4.2, 14.2, 1, 4},   // on the line of series 1 between rows 4 and 5, nearer 4
        {4.8, 14.8, 1, 5},   // nearer 5
        {5, 38, 0, 0},       // empty plot area
    };
    for (const auto &c : cases) {
        const ChartHit hit = chart.HitTest(at(c.row, c.value));
        EXPECT_EQ(hit.column, c.column) << c.row << " " << c.value;
        EXPECT_EQ(hit.row, c.hitRow) << c.row << " " << c.value;
    }
    EXPECT_EQ(chart.HitTest(QPoint(2, 2)).column, 0);   // outside the plot

    // Bars: the bar under the point, not the empty space above it.
    chart.SetChartType(ChartBar2D);
    chart.LabelledRows();
    const double secondBar = 3 + 0.2;   // two bars share 0.8 of a row
    EXPECT_EQ(chart.HitTest(at(secondBar, 10)).column, 2);
    EXPECT_EQ(chart.HitTest(at(secondBar, 10)).row, 3);
    EXPECT_EQ(chart.HitTest(at(3 - 0.2, 5)).column, 1);
    EXPECT_EQ(chart.HitTest(at(secondBar, 35)).column, 0);
}

} // namespace
