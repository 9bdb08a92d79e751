#include "ChartControl.h"

#include "Twips.h"
#include "ViewClipboard.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPicture>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <thread>

// The plot with its layout pass reachable, so the chart can lay itself out at a
// size (hit tests, renders at another size) without drawing.
class ChartPlot : public QCustomPlot {
public:
    explicit ChartPlot(QWidget *parent) : QCustomPlot(parent) {}
    using QCustomPlot::updateLayout;
};

namespace {

const double kNull = std::numeric_limits<double>::quiet_NaN();
// Above this many rows a line has about one point per pixel column or more: it is
// drawn without antialiasing, by the fast polyline path, and with a pen wider than
// a pixel by columns (ChartLineGraph). Stroked as one polyline, a wide pen makes
// the painter fill the outline of a zigzag of thousands of points (seconds for
// 100,000 points).
constexpr int kDenseRows = 1000;
// Above this many rows a line is handed to the plot thinned: runs of rows keep
// only their first, lowest, highest and last points (in row order), which is all
// a pixel column of the drawing shows of them. The plot then reduces a few
// thousand points per series on every repaint instead of every row.
constexpr int kThinnedRows = 20000;
constexpr int kThinnedRuns = 5000;
// From this many rows a source's points are read by several threads at once.
constexpr int kParallelRows = 100000;
constexpr unsigned kMostReadingThreads = 8;
// Bars of one row share this part of the row's width.
constexpr double kBarGroupWidth = 0.8;
// Stretch of rows and columns that should take only the room their content needs.
constexpr double kTightStretch = 0.0001;

const QColor kDefaultColours[] = {
    QColor(0, 0, 255),   QColor(96, 0, 128),   QColor(128, 5, 5),   QColor(10, 128, 10),
    QColor(255, 140, 0), QColor(0, 139, 139),  QColor(199, 21, 133), QColor(128, 128, 0),
    QColor(0, 0, 128),   QColor(105, 105, 105), QColor(220, 20, 60), QColor(46, 139, 87),
};

QFont ToQFont(const ChartFont &font, double dpi)
{
    QFont result = QApplication::font();
    if (!font.Name.trimmed().isEmpty())
        result.setFamily(font.Name.trimmed());
    // Pixel sizes, so the same chart laid out in chart pixels scales as one piece
    // onto a printer or an image.
    const double size = font.Size > 0 ? font.Size : 10.0;
    result.setPixelSize(std::max(1, int(std::lround(size * dpi / 72.0))));
    return result;
}

Qt::PenStyle ToPenStyle(int style)
{
    switch (style) {
    case ChartPenNone:
        return Qt::NoPen;
    case ChartPenDotted:
        return Qt::DotLine;
    default:
        return Qt::SolidLine;
    }
}

double TwipsToChartPixels(double twips, double dpi)
{
    return twips * dpi / 1440.0;
}

// 1, 2 or 5 times a power of ten, at least span / 5: about five steps over the span.
double NiceStep(double span)
{
    if (!(span > 0))
        return 1.0;
    const double rough = span / 5.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= rough)
            return factor * magnitude;
    }
    return 10.0 * magnitude;
}

// The points of a long line as the plot draws it (rows at x = 1 ... n). A run
// holding a null keeps every point, so a gap stays exactly where it is.
void ThinLine(const QVector<double> &values, QVector<double> &keys, QVector<double> &out)
{
    const int rows = int(values.size());
    const int run = std::max(1, rows / kThinnedRuns);
    keys.reserve(4 * (rows / run + 1));
    out.reserve(4 * (rows / run + 1));
    const auto add = [&](int r) {
        keys.append(r + 1);
        out.append(values[r]);
    };
    for (int start = 0; start < rows; start += run) {
        const int end = std::min(rows, start + run);
        int low = start, high = start;
        bool gap = false;
        for (int r = start; r < end && !gap; ++r) {
            gap = std::isnan(values[r]);
            if (values[r] < values[low])
                low = r;
            if (values[r] > values[high])
                high = r;
        }
        if (gap) {
            for (int r = start; r < end; ++r)
                add(r);
            continue;
        }
        int picked[] = {start, std::min(low, high), std::max(low, high), end - 1};
        for (int i = 0; i < 4; ++i)
            if (i == 0 || picked[i] != picked[i - 1])
                add(picked[i]);
    }
}

// One line of the chart. A dense line with a pen wider than a pixel is drawn on
// raster devices (the screen, pictures) column by column: the span of each pixel
// column that the line passes through, widened by the pen's width up, down and to
// both sides, filled as one rectangle. That is the band a stroke of that width
// makes of thousands of points, for one rectangle per column; stroked segment by
// segment the same line takes a third of a second. Printers and PDF files, which
// record vectors, get the line with its pen as it is.
class ChartLineGraph : public QCPGraph {
public:
    using QCPGraph::QCPGraph;
    void setDense(bool dense) { mDense = dense; }

protected:
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override
    {
        const QPen pen = painter->pen();
        const double width = pen.widthF();
        const bool byColumns = mDense && width > 1.0 && pen.style() == Qt::SolidLine && pen.color().alpha() != 0
            && !painter->modes().testFlag(QCPPainter::pmVectorized)
            && painter->transform().type() <= QTransform::TxScale;
        if (!byColumns || !drawByColumns(painter, lines, width, pen.color()))
            QCPGraph::drawLinePlot(painter, lines);
    }

private:
    // False, having drawn nothing, for a line that goes back to the left.
    bool drawByColumns(QCPPainter *painter, const QVector<QPointF> &lines, double width, const QColor &colour) const
    {
        const double half = width / 2.0;
        const QRectF clip = clipRect();
        // Columns beyond the clip show nothing; the band reaches half a width past them.
        const int left = int(std::floor(clip.left() - half)) - 1;
        const int right = int(std::ceil(clip.right() + half)) + 1;
        double previousX = -std::numeric_limits<double>::infinity();
        for (const QPointF &p : lines) {
            if (std::isnan(p.x()) || std::isnan(p.y()))
                continue;
            if (p.x() < previousX)
                return false;
            previousX = p.x();
        }
        if (right <= left)
            return true;
        std::vector<double> low(std::size_t(right - left + 1), std::numeric_limits<double>::infinity());
        std::vector<double> high(low.size(), -std::numeric_limits<double>::infinity());
        const auto mark = [&](double column, double y0, double y1) {
            const int c = int(std::floor(column));
            if (c < left || c > right)
                return;
            const std::size_t i = std::size_t(c - left);
            low[i] = std::min({low[i], y0, y1});
            high[i] = std::max({high[i], y0, y1});
        };
        bool havePrevious = false;
        QPointF a;
        for (const QPointF &b : lines) {
            if (std::isnan(b.x()) || std::isnan(b.y())) {
                havePrevious = false;   // a gap: the line starts again after it
                continue;
            }
            if (!havePrevious) {
                mark(b.x(), b.y(), b.y());
            } else if (std::floor(a.x()) == std::floor(b.x())) {
                mark(b.x(), a.y(), b.y());
            } else {
                // The part of the segment over each column it crosses.
                const double slope = (b.y() - a.y()) / (b.x() - a.x());
                const double from = std::max(a.x(), double(left));
                const double to = std::min(b.x(), double(right + 1));
                for (double c = std::floor(from); c < to; c += 1.0) {
                    const double xs = std::max(a.x(), c), xe = std::min(b.x(), c + 1.0);
                    mark(c, a.y() + slope * (xs - a.x()), a.y() + slope * (xe - a.x()));
                }
            }
            a = b;
            havePrevious = true;
        }
        QVector<QRectF> rects;
        rects.reserve(int(low.size()));
        for (std::size_t i = 0; i < low.size(); ++i)
            if (low[i] <= high[i])
                rects.append(QRectF(double(left) + double(i) + 0.5 - half, low[i] - half, width,
                                    high[i] - low[i] + width));
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawRects(rects);
        painter->restore();
        return true;
    }

    bool mDense = false;
};

double BarOffset(int columnIndex, int columns)
{
    const double width = kBarGroupWidth / columns;
    return -kBarGroupWidth / 2.0 + width * (columnIndex + 0.5);
}

double DistanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    double t = length2 > 0 ? QPointF::dotProduct(p - a, ab) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

} // namespace

ChartControl::ChartControl(QWidget *parent)
    : QWidget(parent), mPlot(new ChartPlot(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mPlot);

    mAxes[1].GridStyle = ChartPenSolid;

    mPlot->setLocale(QLocale());
    mPlot->setNoAntialiasingOnDrag(true);
    // Nothing is drawn on the overlay layer: one paint buffer to clear and draw
    // out instead of two, which a chart of many points repainted on a resize feels.
    if (QCPLayer *overlay = mPlot->layer(QStringLiteral("overlay")))
        overlay->setMode(QCPLayer::lmLogical);
    mPlot->yAxis2->setVisible(true);
    for (QCPAxis *axis : {mPlot->xAxis, mPlot->yAxis, mPlot->yAxis2}) {
        axis->setSubTicks(false);
        axis->grid()->setSubGridVisible(false);
        axis->grid()->setZeroLinePen(Qt::NoPen);
    }
    mPlot->xAxis->setTicker(QSharedPointer<QCPAxisTickerText>::create());

    // The plot layout: title, then the plot with a legend at its right, then the
    // bottom band with the footnote and a legend at the bottom right.
    QCPLayoutGrid *top = mPlot->plotLayout();
    QCPAxisRect *axisRect = mPlot->axisRect();
    axisRect->insetLayout()->take(mPlot->legend);
    top->take(axisRect);
    top->simplify();
    mTitleElement = new QCPTextElement(mPlot);
    mFootnoteElement = new QCPTextElement(mPlot);
    mSpacerAbove = new QCPLayoutElement(mPlot);
    mSpacerBelow = new QCPLayoutElement(mPlot);
    mMiddle = new QCPLayoutGrid;
    mBottom = new QCPLayoutGrid;
    mLegendHolder = new QCPLayoutGrid;
    top->addElement(0, 0, mTitleElement);
    top->addElement(1, 0, mMiddle);
    top->addElement(2, 0, mBottom);
    mMiddle->addElement(0, 0, axisRect);
    mMiddle->addElement(0, 1, mLegendHolder);
    mBottom->addElement(0, 0, mFootnoteElement);
    mLegendHolder->addElement(0, 0, mSpacerAbove);
    mLegendHolder->addElement(1, 0, mPlot->legend);
    mLegendHolder->addElement(2, 0, mSpacerBelow);
    for (QCPLayoutGrid *grid : {mMiddle, mBottom, mLegendHolder}) {
        grid->setRowSpacing(0);
        grid->setColumnSpacing(0);
    }
    // Room round the legend's frame, which would otherwise touch the chart's edge.
    mLegendHolder->setAutoMargins(QCP::msNone);
    mLegendHolder->setMargins(QMargins(6, 4, 6, 4));
    mFootnoteElement->setMargins(QMargins(6, 2, 6, 4));
    mPlot->legend->setVisible(true);

    connect(mPlot, &QCustomPlot::beforeReplot, this, [this] {
        if (mRepaint)
            SyncIfDirty();
    });
    connect(mPlot, &QCustomPlot::afterLayout, this, [this] {
        if (FitLegend())
            LayOutAgain();
        UpdateCategoryTicks();
    });

    SyncIfDirty();
}

ChartControl::~ChartControl()
{
    if (mLineCancel)
        mLineCancel->store(true);
    // Elements that the present layout leaves out belong to no layout, so the plot
    // would not delete them: delete them here, leaves first.
    for (QCPLayoutElement *element :
         std::initializer_list<QCPLayoutElement *>{mSpacerAbove, mSpacerBelow, mPlot->legend, mFootnoteElement,
                                                   mTitleElement, mLegendHolder, mBottom}) {
        if (element && !element->layout())
            delete element;
    }
}

QCustomPlot *ChartControl::plot() const
{
    return mPlot;
}

// ---------------------------------------------------------------- data grid

void ChartControl::SetRowCount(int rows)
{
    mPaddedFrom = 0;
    rows = std::max(0, rows);
    if (rows == mRowCount)
        return;
    HoldRows();
    mRowCount = rows;
    mRowLabels.resize(rows);
    for (ColumnData &column : mColumns)
        column.values.resize(rows, kNull);
    if (mRow > rows)
        mRow = std::max(1, rows);
    Changed(true);
}

void ChartControl::PadRows(int minimum)
{
    const int filled = mRowCount;
    if (filled >= minimum)
        return;
    SetRowCount(minimum);
    for (int r = filled + 1; r <= minimum; ++r) {
        SetRow(r);
        SetRowLabel(QString());
        for (int c = 1; c <= ColumnCount(); ++c)
            SetData(r, c, 0, false);
    }
    mPaddedFrom = filled + 1;
}

void ChartControl::SetColumnCount(int columns)
{
    columns = std::max(0, columns);
    if (columns == ColumnCount())
        return;
    const auto old = mColumns.size();
    mColumns.resize(size_t(columns));
    // With a source the new columns' points are the source's.
    for (auto i = old; i < mColumns.size(); ++i)
        mColumns[i].values = mSource ? QVector<double>() : QVector<double>(mRowCount, kNull);
    if (mColumn > columns)
        mColumn = std::max(1, columns);
    Changed(true);
}

void ChartControl::SetRow(int row)
{
    if (row >= 1 && row <= mRowCount)
        mRow = row;
}

void ChartControl::SetColumn(int column)
{
    if (column >= 1 && column <= ColumnCount())
        mColumn = column;
}

void ChartControl::SetRowSource(int rows, std::shared_ptr<const ChartRowSource> source)
{
    rows = std::max(0, rows);
    mSource = std::move(source);
    mRowCount = rows;
    mPaddedFrom = 0;
    // What the chart held goes: the source answers for every row now.
    mRowLabels = mSource ? QVector<QString>() : QVector<QString>(rows);
    for (ColumnData &column : mColumns)
        column.values = mSource ? QVector<double>() : QVector<double>(rows, kNull);
    if (mRow > rows)
        mRow = std::max(1, rows);
    Changed(true);
}

void ChartControl::HoldRows()
{
    if (!mSource)
        return;
    const std::shared_ptr<const ChartRowSource> source = std::move(mSource);
    mSource.reset();
    mRowLabels.resize(mRowCount);
    for (int r = 1; r <= mRowCount; ++r)
        mRowLabels[r - 1] = source->RowLabel(r);
    for (int c = 1; c <= ColumnCount(); ++c) {
        QVector<double> &values = mColumns[size_t(c - 1)].values;
        values.resize(mRowCount);
        for (int r = 1; r <= mRowCount; ++r) {
            const std::optional<double> point = source->Point(r, c);
            values[r - 1] = point ? *point : kNull;
        }
    }
}

namespace {

struct LineCancelled {};

// Every column's points read from a source, row by row (NaN for a null point).
// The rows of a long log are read by several threads at once, each a run of
// consecutive rows, while this thread reads the first and then waits.
// `cancelled`, when given, is asked between stretches of rows.
std::vector<QVector<double>> ReadSourcePoints(const ChartRowSource &source, int rows, int columns,
                                              const std::atomic<bool> *cancelled)
{
    std::vector<QVector<double>> points(static_cast<size_t>(columns), QVector<double>(rows));
    std::vector<double *> out;
    for (QVector<double> &column : points)
        out.push_back(column.data());
    const auto read = [&source, columns, &out, cancelled](int from, int to) {
        for (int r = from; r <= to; ++r) {
            if (cancelled && r % 4096 == 0 && cancelled->load(std::memory_order_relaxed))
                throw LineCancelled();
            for (int c = 1; c <= columns; ++c) {
                const std::optional<double> point = source.Point(r, c);
                out[size_t(c - 1)][r - 1] = point ? *point : kNull;
            }
        }
    };
    const int parts = rows >= kParallelRows ? int(std::clamp(std::thread::hardware_concurrency(), 1u, kMostReadingThreads))
                                            : 1;
    std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
    {
        std::vector<std::jthread> helpers;
        for (int k = 1; k < parts; ++k)
            helpers.emplace_back([&, k] {
                try {
                    read(int(qint64(rows) * k / parts) + 1, int(qint64(rows) * (k + 1) / parts));
                } catch (...) {
                    failures[size_t(k)] = std::current_exception();
                }
            });
        try {
            read(1, int(qint64(rows) / parts));
        } catch (...) {
            failures[0] = std::current_exception();
        }
    }
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return points;
}

// The lowest and highest point of a column (none: low above high).
void PointRange(const QVector<double> &values, double &low, double &high)
{
    low = std::numeric_limits<double>::infinity();
    high = -std::numeric_limits<double>::infinity();
    for (double v : values) {
        if (std::isnan(v))
            continue;
        low = std::min(low, v);
        high = std::max(high, v);
    }
}

} // namespace

std::vector<QVector<double>> ChartControl::SourcePoints() const
{
    return ReadSourcePoints(*mSource, mRowCount, ColumnCount(), nullptr);
}

std::shared_ptr<ChartControl::SourcedLine> ChartControl::WorkOutLine(const ChartRowSource &source, int rows,
                                                                     int columns, const std::atomic<bool> *cancelled)
{
    auto line = std::make_shared<SourcedLine>();
    const std::vector<QVector<double>> points = ReadSourcePoints(source, rows, columns, cancelled);
    line->columns.resize(points.size());
    for (std::size_t c = 0; c < points.size(); ++c) {
        SourcedLine::Column &column = line->columns[c];
        PointRange(points[c], column.low, column.high);
        ThinLine(points[c], column.keys, column.values);
    }
    return line;
}

void ChartControl::AskForLine(std::shared_ptr<const ChartRowSource> frozen)
{
    if (mLineAsked == mLineWanted)
        return;
    // A line of rows that have changed since is of no use any more.
    if (mLineCancel)
        mLineCancel->store(true);
    mLineAsked = mLineWanted;
    mLineCancel = std::make_shared<std::atomic<bool>>(false);
    QThreadPool::globalInstance()->start(
        [self = QPointer<ChartControl>(this), source = std::move(frozen), number = mLineWanted, rows = mRowCount,
         columns = ColumnCount(), cancelled = mLineCancel]() mutable {
            std::shared_ptr<SourcedLine> line;
            try {
                line = WorkOutLine(*source, rows, columns, cancelled.get());
                line->number = number;
            } catch (const LineCancelled &) {
                return;
            } catch (...) {
                // Worked out again on the main thread, where a failure is reported.
                line.reset();
            }
            source.reset();
            if (cancelled->load())
                return;
            QMetaObject::invokeMethod(
                qApp,
                [self = std::move(self), line = std::move(line), number] {
                    if (!self)
                        return;
                    if (line) {
                        self->TakeLine(line);
                    } else if (self->mLineWanted == number) {
                        // Worked out at once on the next drawing, which reports what failed.
                        self->mLineFailed = number;
                        self->mDataDirty = true;
                        self->Changed();
                    }
                },
                Qt::QueuedConnection);
        });
}

void ChartControl::TakeLine(const std::shared_ptr<const SourcedLine> &line)
{
    if (line->number != mLineWanted)
        return;
    mLineCancel.reset();
    mLine = line;
    if (mLineAwaited) {
        mDataDirty = true;
        Changed();
    }
}

void ChartControl::SyncNow()
{
    if (mLineAwaited) {
        mDataDirty = true;
        mDirty = true;
    }
    const bool was = mLineNow;
    mLineNow = true;
    try {
        SyncIfDirty();
    } catch (...) {
        mLineNow = was;
        throw;
    }
    mLineNow = was;
}

void ChartControl::SetRowLabel(const QString &label)
{
    if (mRow < 1 || mRow > mRowCount)
        return;
    HoldRows();
    mRowLabels[mRow - 1] = label;
    Changed();
}

void ChartControl::SetColumnLabel(const QString &label)
{
    if (mColumn < 1 || mColumn > ColumnCount())
        return;
    mColumns[size_t(mColumn - 1)].label = label;
    Changed();
}

QString ChartControl::RowLabelAt(int row) const
{
    if (row < 1 || row > mRowCount)
        return {};
    return mSource ? mSource->RowLabel(row) : mRowLabels[row - 1];
}

QString ChartControl::ColumnLabelAt(int column) const
{
    return column >= 1 && column <= ColumnCount() ? mColumns[size_t(column - 1)].label : QString();
}

bool ChartControl::ValidPoint(int row, int column) const
{
    return row >= 1 && row <= mRowCount && column >= 1 && column <= ColumnCount();
}

QString ChartControl::Data() const
{
    if (IsNull(mRow, mColumn))
        return QString();
    return QLocale().toString(Value(mRow, mColumn), 'g', QLocale::FloatingPointShortest);
}

void ChartControl::SetData(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        SetData(mRow, mColumn, 0, true);
        return;
    }
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    SetData(mRow, mColumn, ok ? value : 0.0, false);
}

void ChartControl::SetData(int row, int column, double value, bool isNull)
{
    if (!ValidPoint(row, column))
        return;
    HoldRows();
    mColumns[size_t(column - 1)].values[row - 1] = isNull ? kNull : value;
    Changed(true);
}

bool ChartControl::IsNull(int row, int column) const
{
    if (!ValidPoint(row, column))
        return true;
    if (mSource)
        return !mSource->Point(row, column);
    return std::isnan(mColumns[size_t(column - 1)].values[row - 1]);
}

double ChartControl::Value(int row, int column) const
{
    if (!ValidPoint(row, column))
        return 0.0;
    if (mSource)
        return mSource->Point(row, column).value_or(0.0);
    const double v = mColumns[size_t(column - 1)].values[row - 1];
    return std::isnan(v) ? 0.0 : v;
}

// ---------------------------------------------------------------- chart parts

void ChartControl::SetChartType(int type)
{
    if (type == mChartType)
        return;
    mChartType = type;
    Changed(true);
}

void ChartControl::SetRepaint(bool on)
{
    if (on == mRepaint)
        return;
    mRepaint = on;
    if (mRepaint && mDirty)
        mPlot->replot(QCustomPlot::rpQueuedReplot);
}

void ChartControl::SetShowLegend(bool show)
{
    if (show == mShowLegend)
        return;
    mShowLegend = show;
    Changed();
}

void ChartControl::SetFootnoteText(const QString &text)
{
    if (text == mFootnote.Text)
        return;
    mFootnote.Text = text;
    Changed();
}

ChartTitleModel &ChartControl::Title()
{
    Changed();
    return mTitle;
}

ChartLegendModel &ChartControl::Legend()
{
    Changed();
    return mLegend;
}

ChartFootnoteModel &ChartControl::Footnote()
{
    Changed();
    return mFootnote;
}

ChartAxisModel &ChartControl::Axis(int index)
{
    Changed();
    return mAxes[std::clamp(index, 0, 2)];
}

const ChartAxisModel &ChartControl::Axis(int index) const
{
    return mAxes[std::clamp(index, 0, 2)];
}

ChartSeriesModel &ChartControl::Series(int column)
{
    if (column < 1 || column > ColumnCount()) {
        mNoSeries = ChartSeriesModel();
        return mNoSeries;
    }
    Changed();
    return mColumns[size_t(column - 1)].style;
}

const ChartSeriesModel &ChartControl::Series(int column) const
{
    if (column < 1 || column > ColumnCount())
        return mNoSeries;
    return mColumns[size_t(column - 1)].style;
}

void ChartControl::Changed(bool data)
{
    if (data) {
        mDataDirty = true;
        ++mLineWanted;
    }
    if (mDirty)
        return;
    mDirty = true;
    if (mRepaint)
        mPlot->replot(QCustomPlot::rpQueuedReplot);
}

// ---------------------------------------------------------------- bringing the plot up to date

void ChartControl::SyncIfDirty()
{
    if (!mDirty)
        return;
    mDirty = false;
    SyncSeries();
    SyncAxes();
    SyncTexts();
    SyncLayout();
    mDataDirty = false;
}

bool ChartControl::OnSecondaryAxis(int column) const
{
    // A hidden secondary axis has no scale of its own to read its series against.
    return !mAxes[2].Hide && Series(column).SecondaryAxis;
}

QColor ChartControl::SeriesColour(int column) const
{
    const ChartSeriesModel &style = Series(column);
    if (style.FillColor.isValid())
        return style.FillColor;
    return kDefaultColours[(column - 1) % int(std::size(kDefaultColours))];
}

void ChartControl::SyncSeries()
{
    const bool bars = IsBarChart();
    QVector<bool> shape{bars};
    for (int c = 1; c <= ColumnCount(); ++c)
        shape.append(OnSecondaryAxis(c));
    if (shape != mSeriesShape) {
        mPlot->clearPlottables();
        for (int c = 1; c <= ColumnCount(); ++c) {
            QCPAxis *valueAxis = OnSecondaryAxis(c) ? mPlot->yAxis2 : mPlot->yAxis;
            if (bars)
                new QCPBars(mPlot->xAxis, valueAxis);
            else
                new ChartLineGraph(mPlot->xAxis, valueAxis);
        }
        mSeriesShape = shape;
        mDataDirty = true;
    }

    const bool dense = mRowCount > kDenseRows;
    mPlot->setNotAntialiasedElements(dense ? QCP::aePlottables : QCP::aeNone);
    mPlot->setPlottingHint(QCP::phFastPolylines, dense);

    const double dpi = LogicalDpi(this);
    const int columns = ColumnCount();
    QVector<double> keys;
    if (mDataDirty && !bars && mRowCount <= kThinnedRows) {
        keys.resize(mRowCount);
        for (int r = 0; r < mRowCount; ++r)
            keys[r] = r + 1;
    }
    // The source's points are read row by row, every column of a row together: a
    // long log's rows are far apart in memory, and each is then visited once. A
    // long line is worked out off the main thread when its source allows, and
    // shown once it is in.
    std::vector<QVector<double>> sourced;
    std::shared_ptr<const SourcedLine> line;
    if (mDataDirty && mSource && !bars && mRowCount > kThinnedRows) {
        if (!mLine || mLine->number != mLineWanted) {
            std::shared_ptr<const ChartRowSource> frozen =
                mLineNow || mLineFailed == mLineWanted ? nullptr : mSource->Frozen();
            if (frozen) {
                AskForLine(std::move(frozen));
            } else {
                auto now = WorkOutLine(*mSource, mRowCount, columns, nullptr);
                now->number = mLineWanted;
                mLine = std::move(now);
            }
        }
        mLineAwaited = !mLine || mLine->number != mLineWanted;
        if (!mLineAwaited)
            line = mLine;
    } else if (mDataDirty) {
        mLineAwaited = false;
        if (mSource)
            sourced = SourcePoints();
    }
    static const QVector<double> kNoPoints;
    for (int c = 1; c <= columns; ++c) {
        ColumnData &column = mColumns[size_t(c - 1)];
        const ChartSeriesModel &style = column.style;
        QCPAbstractPlottable *plottable = mPlot->plottable(c - 1);
        const QVector<double> &values = !mDataDirty ? column.values
            : line                                  ? line->columns[size_t(c - 1)].values
            : mLineAwaited                          ? kNoPoints
            : mSource                               ? sourced[size_t(c - 1)]
                                                    : column.values;
        if (mDataDirty) {
            // The range the value axes must show, kept for the axes.
            if (line) {
                column.low = line->columns[size_t(c - 1)].low;
                column.high = line->columns[size_t(c - 1)].high;
            } else {
                PointRange(values, column.low, column.high);
            }
        }
        plottable->setName(column.label);
        const double width = TwipsToChartPixels(style.PenWidth, dpi);
        if (auto *graph = qobject_cast<QCPGraph *>(plottable)) {
            if (auto *line = dynamic_cast<ChartLineGraph *>(graph))
                line->setDense(dense);
            const QColor colour = style.PenColor.isValid() ? style.PenColor : SeriesColour(c);
            graph->setPen(QPen(colour, width, ToPenStyle(style.PenStyle)));
            graph->setLineStyle(style.ShowLine && style.PenStyle != ChartPenNone ? QCPGraph::lsLine
                                                                                 : QCPGraph::lsNone);
            if (mDataDirty) {
                if (line) {
                    graph->setData(line->columns[size_t(c - 1)].keys, values, true);
                } else if (mLineAwaited) {
                    graph->data()->clear();
                } else if (mRowCount > kThinnedRows) {
                    QVector<double> thinKeys, thinValues;
                    ThinLine(values, thinKeys, thinValues);
                    graph->setData(thinKeys, thinValues, true);
                } else {
                    graph->setData(keys, values, true);
                }
            }
        } else if (auto *bar = qobject_cast<QCPBars *>(plottable)) {
            bar->setBrush(SeriesColour(c));
            bar->setPen(QPen(style.PenColor.isValid() ? style.PenColor : QColor(Qt::black), 1));
            bar->setWidth(kBarGroupWidth / columns);
            bar->setBaseValue(0);
            if (mDataDirty) {
                // A null bar is left out rather than drawn at zero height.
                QVector<double> barKeys, barValues;
                const double offset = BarOffset(c - 1, columns);
                for (int r = 0; r < mRowCount; ++r) {
                    if (std::isnan(values[r]))
                        continue;
                    barKeys.append(r + 1 + offset);
                    barValues.append(values[r]);
                }
                bar->setData(barKeys, barValues, true);
            }
        }
    }
}

void ChartControl::SyncAxes()
{
    const double dpi = LogicalDpi(this);
    QCPAxis *axes[3] = {mPlot->xAxis, mPlot->yAxis, mPlot->yAxis2};
    for (int i = 0; i < 3; ++i) {
        const ChartAxisModel &model = mAxes[i];
        QCPAxis *axis = axes[i];
        axis->setVisible(!model.Hide);
        axis->setLabel(model.Title);
        axis->setLabelFont(ToQFont(model.TitleFont, dpi));
        axis->setLabelColor(model.TitleFont.Color);
        axis->setTickLabelFont(ToQFont(model.LabelFont, dpi));
        axis->setTickLabelColor(model.LabelFont.Color);
        const int tick = int(std::lround(TwipsToChartPixels(model.TickLength, dpi)));
        axis->setTickLength(0, tick);
        axis->grid()->setVisible(model.GridStyle != ChartPenNone);
        axis->grid()->setPen(QPen(model.GridColor, 0, ToPenStyle(model.GridStyle)));
    }
    const int orientation = mAxes[0].LabelOrientation;
    mPlot->xAxis->setTickLabelRotation(orientation == ChartTextUpward     ? -90
                                       : orientation == ChartTextDownward ? 90
                                                                          : 0);
    if (mRowCount > 0)
        mPlot->xAxis->setRange(0.5, mRowCount + 0.5);
    else
        mPlot->xAxis->setRange(0, 1);

    // The value range each axis must show.
    double low[3] = {0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double high[3] = {0, -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    bool hasSeries[3] = {false, false, false};
    for (int c = 1; c <= ColumnCount(); ++c) {
        const int axis = OnSecondaryAxis(c) ? 2 : 1;
        hasSeries[axis] = true;
        const ColumnData &column = mColumns[size_t(c - 1)];
        if (column.low <= column.high) {
            low[axis] = std::min(low[axis], column.low);
            high[axis] = std::max(high[axis], column.high);
        }
    }
    for (int i = 1; i <= 2; ++i) {
        const ChartAxisModel &model = mAxes[i];
        QCPAxis *axis = axes[i];
        if (i == 2 && !hasSeries[2] && (model.ValueAuto || (model.Minimum == 0 && model.Maximum == 0))) {
            axis->setRange(mPlot->yAxis->range());
            axis->setTicker(mPlot->yAxis->ticker());
            continue;
        }
        if (model.ValueAuto || (model.Minimum == 0 && model.Maximum == 0)) {
            double lo = low[i], hi = high[i];
            if (lo > hi) {
                lo = 0;
                hi = 1;
            }
            if (IsBarChart()) {
                lo = std::min(lo, 0.0);
                hi = std::max(hi, 0.0);
            }
            double step = NiceStep(hi - lo);
            if (hi == lo)
                step = NiceStep(std::max(std::abs(hi), 1.0));
            double from = std::floor(lo / step) * step;
            double to = std::ceil(hi / step) * step;
            if (to <= from)
                to = from + step;
            axis->setRange(from, to);
            auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
            ticker->setTickStep(step);
            ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
            axis->setTicker(ticker);
        } else {
            double from = std::min(model.Minimum, model.Maximum);
            double to = std::max(model.Minimum, model.Maximum);
            if (to <= from)
                to = from + 1;
            axis->setRange(from, to);
            if (model.MajorDivision > 0) {
                auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
                ticker->setTickStep((to - from) / model.MajorDivision);
                ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
                axis->setTicker(ticker);
            } else {
                axis->setTicker(QSharedPointer<QCPAxisTicker>::create());
            }
        }
    }
}

void ChartControl::SyncTexts()
{
    const double dpi = LogicalDpi(this);
    mTitleElement->setText(mTitle.Text);
    mTitleElement->setFont(ToQFont(mTitle.Font, dpi));
    mTitleElement->setTextColor(mTitle.Font.Color);
    mTitleElement->setTextFlags(Qt::AlignCenter | (mTitle.WordWrap ? Qt::TextWordWrap : 0));

    QString note = mFootnote.Text;
    note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mFootnoteElement->setText(note);
    mFootnoteElement->setFont(ToQFont(mFootnote.Font, dpi));
    mFootnoteElement->setTextColor(mFootnote.Font.Color);
    mFootnoteElement->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter |
                                   (mFootnote.WordWrap ? Qt::TextWordWrap : 0));

    const QFont legendFont = ToQFont(mLegend.Font, dpi);
    mPlot->legend->setFont(legendFont);
    mPlot->legend->setTextColor(mLegend.Font.Color);
    // A legend set in columns has empty cells: they hold no item.
    for (int i = 0; i < mPlot->legend->itemCount(); ++i) {
        if (QCPAbstractLegendItem *item = mPlot->legend->item(i)) {
            item->setFont(legendFont);
            item->setTextColor(mLegend.Font.Color);
        }
    }
}

void ChartControl::SyncLayout()
{
    QCPLayoutGrid *top = mPlot->plotLayout();
    QCPAxisRect *axisRect = mPlot->axisRect();
    QCPLegend *legend = mPlot->legend;
    auto takeOut = [](QCPLayoutElement *element) {
        if (auto *grid = qobject_cast<QCPLayoutGrid *>(element->layout()))
            grid->take(element);
    };
    for (QCPLayoutElement *element : std::initializer_list<QCPLayoutElement *>{
             mTitleElement, mMiddle, mBottom, mLegendHolder, mFootnoteElement, mSpacerAbove, legend, mSpacerBelow})
        takeOut(element);
    for (QCPLayoutGrid *grid : {top, mMiddle, mBottom, mLegendHolder})
        grid->simplify();

    const bool legendShown = mShowLegend && ColumnCount() > 0;
    const bool legendAtBottom = legendShown && (mLegend.Location == ChartLocationBottomRight ||
                                                mLegend.Location == ChartLocationBottom);
    const bool footnoteShown = !mFootnote.Text.trimmed().isEmpty();
    legend->setVisible(legendShown);
    if (legendShown) {
        // The legend keeps its own size; the spacers take the rest of its cell.
        legend->setSizeConstraintRect(QCPLayoutElement::scrOuterRect);
        legend->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        legend->setMaximumSize(legend->minimumOuterSizeHint());
        int row = 0;
        mLegendHolder->addElement(row++, 0, mSpacerAbove);
        mLegendHolder->addElement(row++, 0, legend);
        if (!legendAtBottom)
            mLegendHolder->addElement(row++, 0, mSpacerBelow);
        mLegendHolder->setRowStretchFactor(0, 1);
        mLegendHolder->setRowStretchFactor(1, kTightStretch);
        if (!legendAtBottom)
            mLegendHolder->setRowStretchFactor(2, 1);
    }

    int row = 0;
    if (!mTitle.Text.isEmpty()) {
        top->addElement(row, 0, mTitleElement);
        top->setRowStretchFactor(row++, kTightStretch);
    }
    if (axisRect->layout() != mMiddle)
        mMiddle->addElement(0, 0, axisRect);
    if (legendShown && !legendAtBottom) {
        mMiddle->addElement(0, 1, mLegendHolder);
        mMiddle->setColumnStretchFactor(0, 1);
        mMiddle->setColumnStretchFactor(1, kTightStretch);
    }
    top->addElement(row, 0, mMiddle);
    top->setRowStretchFactor(row++, 1);
    if (footnoteShown || legendAtBottom) {
        int column = 0;
        if (footnoteShown) {
            mBottom->addElement(0, column, mFootnoteElement);
            mBottom->setColumnStretchFactor(column++, 1);
        }
        if (legendAtBottom) {
            mBottom->addElement(0, column, mLegendHolder);
            mBottom->setColumnStretchFactor(column++, kTightStretch);
        }
        top->addElement(row, 0, mBottom);
        top->setRowStretchFactor(row++, kTightStretch);
    }
}

void ChartControl::UpdateCategoryTicks()
{
    QList<int> rows;
    QCPAxis *axis = mPlot->xAxis;
    const double width = axis->axisRect()->width();
    if (mRowCount > 0 && width > 0) {
        const double perRow = width / mRowCount;
        const QFontMetricsF metrics(axis->tickLabelFont());
        const bool turned = mAxes[0].LabelOrientation == ChartTextUpward ||
                            mAxes[0].LabelOrientation == ChartTextDownward;
        const double gap = metrics.averageCharWidth();
        int step = mAxes[0].CategoryAuto ? 1 : std::max(1, mAxes[0].DivisionsPerLabel);
        // No label is narrower than a character: a first bound that keeps the
        // measuring below to the few labels that can be drawn at all.
        const double least = turned ? metrics.height() : metrics.averageCharWidth();
        step = std::max(step, int(std::ceil((least + gap) / perRow)));
        for (int round = 0; round < 8; ++round) {
            double extent = metrics.height();
            if (!turned) {
                extent = 0;
                for (int r = 1; r <= mRowCount; r += step)
                    extent = std::max(extent, metrics.horizontalAdvance(RowLabelAt(r)));
            }
            const int needed = std::max(1, int(std::ceil((extent + gap) / perRow)));
            if (needed <= step)
                break;
            step = needed;
        }
        for (int r = 1; r <= mRowCount; r += step)
            rows.append(r);
    }
    QMap<double, QString> ticks;
    for (int r : rows)
        ticks.insert(r, RowLabelAt(r));
    auto ticker = qSharedPointerDynamicCast<QCPAxisTickerText>(axis->ticker());
    if (!ticker) {
        ticker = QSharedPointer<QCPAxisTickerText>::create();
        axis->setTicker(ticker);
    }
    if (ticker->ticks() == ticks)
        return;
    ticker->setTicks(ticks);
    mLabelledRows = rows;
    // The margins were measured with the previous labels: measure again.
    LayOutAgain();
}

bool ChartControl::FitLegend()
{
    // A legend beside the plot taller than the chart's room (the 34 bands of a
    // third-octave log) goes into more columns, so the footnote under the chart
    // keeps all its lines.
    QCPLegend *legend = mPlot->legend;
    // The legend's cells, some of them empty once it is set in columns.
    int items = 0;
    QCPAbstractLegendItem *first = nullptr;
    for (int i = 0; i < legend->itemCount(); ++i) {
        if (QCPAbstractLegendItem *item = legend->item(i)) {
            ++items;
            if (!first)
                first = item;
        }
    }
    if (items == 0)
        return false;
    int perColumn = items;
    if (legend->visible() && mLegendHolder->layout() == mMiddle) {
        int room = mPlot->viewport().height();
        if (mTitleElement->layout())
            room -= static_cast<QCPLayoutElement *>(mTitleElement)->minimumOuterSizeHint().height();
        if (mBottom->layout())
            room -= mBottom->minimumOuterSizeHint().height();
        room -= mLegendHolder->margins().top() + mLegendHolder->margins().bottom();
        room -= legend->margins().top() + legend->margins().bottom();
        const int itemHeight = first->minimumOuterSizeHint().height() + legend->rowSpacing();
        perColumn = std::clamp((room + legend->rowSpacing()) / std::max(1, itemHeight), 1, items);
    }
    // Items taken out and put back leave holes in a legend set in columns: the
    // legend is set again when its cells are not exactly its items in columns.
    const int columns = (items + perColumn - 1) / perColumn;
    if (legend->wrap() == perColumn && legend->fillOrder() == QCPLayoutGrid::foRowsFirst
        && legend->columnCount() == columns && legend->elementCount() == perColumn * columns)
        return false;
    legend->setWrap(perColumn);
    legend->setFillOrder(QCPLayoutGrid::foRowsFirst, true);
    legend->simplify();
    legend->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    legend->setMaximumSize(legend->minimumOuterSizeHint());
    return true;
}

void ChartControl::LayOutAgain()
{
    QCPLayoutGrid *top = mPlot->plotLayout();
    top->update(QCPLayoutElement::upPreparation);
    top->update(QCPLayoutElement::upMargins);
    top->update(QCPLayoutElement::upLayout);
}

// ---------------------------------------------------------------- drawing

QSize ChartControl::DefaultLayoutSize() const
{
    const QSize own = size();
    if (own.width() >= 100 && own.height() >= 100)
        return own;
    return QSize(800, 600);
}

void ChartControl::LayOutAt(const QSize &size)
{
    mPlot->setViewport(QRect(QPoint(0, 0), size));
    mPlot->updateLayout();
}

void ChartControl::Refresh()
{
    SyncNow();
    mPlot->replot(QCustomPlot::rpImmediateRefresh);
}

void ChartControl::Render(QPainter &painter, const QRectF &target, const QSize &layoutSize)
{
    SyncNow();
    const QSize size = layoutSize.isEmpty() ? DefaultLayoutSize() : layoutSize;
    // Recorded as vectors at chart pixels, then replayed scaled into the target, so
    // a printer or a PDF gets lines and text rather than an image.
    QPicture picture;
    {
        QCPPainter recorder(&picture);
        recorder.setMode(QCPPainter::pmVectorized);
        recorder.setMode(QCPPainter::pmNoCaching);
        recorder.setMode(QCPPainter::pmNonCosmetic);
        mPlot->toPainter(&recorder, size.width(), size.height());
    }
    LayOutAt(mPlot->size());
    // A picture plays back scaled by the ratio of the target device's resolution to
    // its own, which the scale to the target already covers.
    const QPaintDevice *device = painter.device();
    const double dpiX = device ? device->logicalDpiX() / double(picture.logicalDpiX()) : 1.0;
    const double dpiY = device ? device->logicalDpiY() / double(picture.logicalDpiY()) : 1.0;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / size.width() / dpiX, target.height() / size.height() / dpiY);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

QImage ChartControl::ToImage(const QSize &size)
{
    SyncNow();
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QCPPainter painter(&image);
        mPlot->toPainter(&painter, image.width(), image.height());
    }
    LayOutAt(mPlot->size());
    return image;
}

void ChartControl::EditCopy()
{
    PutOnClipboard(QString(), QString(), ToImage(DefaultLayoutSize()));
}

QList<int> ChartControl::LabelledRows()
{
    SyncNow();
    LayOutAt(mPlot->size());
    return mLabelledRows;
}

QPair<double, double> ChartControl::AxisRange(int index)
{
    SyncNow();
    const QCPAxis *axis = index == 2 ? mPlot->yAxis2 : index == 1 ? mPlot->yAxis : mPlot->xAxis;
    return {axis->range().lower, axis->range().upper};
}

ChartHit ChartControl::HitTest(const QPoint &position)
{
    SyncIfDirty();
    LayOutAt(mPlot->size());
    const QPoint pos = mPlot->mapFrom(this, position);
    const QCPAxisRect *rect = mPlot->axisRect();
    if (mRowCount == 0 || ColumnCount() == 0 || !rect->rect().contains(pos))
        return {};
    const double key = mPlot->xAxis->pixelToCoord(pos.x());
    const int columns = ColumnCount();
    if (IsBarChart()) {
        const double width = kBarGroupWidth / columns;
        for (int c = 1; c <= columns; ++c) {
            const double offset = BarOffset(c - 1, columns);
            const int row = int(std::lround(key - offset));
            if (row < 1 || row > mRowCount || IsNull(row, c) || std::abs(key - (row + offset)) > width / 2)
                continue;
            const QCPAxis *valueAxis = OnSecondaryAxis(c) ? mPlot->yAxis2 : mPlot->yAxis;
            const double y0 = valueAxis->coordToPixel(0);
            const double y1 = valueAxis->coordToPixel(Value(row, c));
            if (pos.y() >= std::min(y0, y1) - 1 && pos.y() <= std::max(y0, y1) + 1)
                return {c, row};
        }
        return {};
    }
    // Lines: the series whose drawn segment passes nearest to the point.
    const int left = std::clamp(int(std::floor(key)), 1, mRowCount);
    const int right = std::min(left + 1, mRowCount);
    const double dpi = LogicalDpi(this);
    ChartHit best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int c = 1; c <= columns; ++c) {
        const ChartSeriesModel &style = Series(c);
        if (!style.ShowLine || style.PenStyle == ChartPenNone)
            continue;
        const QCPAxis *valueAxis = OnSecondaryAxis(c) ? mPlot->yAxis2 : mPlot->yAxis;
        auto point = [&](int row) {
            return QPointF(mPlot->xAxis->coordToPixel(row), valueAxis->coordToPixel(Value(row, c)));
        };
        double distance;
        if (!IsNull(left, c) && !IsNull(right, c))
            distance = DistanceToSegment(pos, point(left), point(right));
        else if (!IsNull(left, c))
            distance = QLineF(pos, point(left)).length();
        else if (!IsNull(right, c))
            distance = QLineF(pos, point(right)).length();
        else
            continue;
        const double tolerance = std::max(5.0, TwipsToChartPixels(style.PenWidth, dpi) / 2 + 3);
        if (distance <= tolerance && distance < bestDistance) {
            bestDistance = distance;
            const int row = key - left < 0.5 || right == left ? left : right;
            best = {c, IsNull(row, c) ? (row == left ? right : left) : row};
        }
    }
    return best;
}
