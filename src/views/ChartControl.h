#pragma once
// The chart of a chart tab and of the printed report: a widget over QCustomPlot
// that keeps the data model the drawing code addresses and draws it on screen,
// into any QPainter (printing, reports) and into an image (the clipboard).
//
// Data grid: RowCount rows by ColumnCount columns, 1-based. A row is a category
// (drawn at x = row, 1 ... RowCount), a column is a series. Row/Column name the
// current point that RowLabel, ColumnLabel and Data read and write; SetData(row,
// column, value, isNull) writes any point. A null point is a gap in a line and no
// bar. New points are null, new labels empty. Indexes outside the grid are ignored
// on writing and read as empty.
//
// Parts of the chart, edited through the references Title(), Legend(), Footnote(),
// Axis(0|1|2) and Series(column); fetching a non-const reference counts as a change:
//   Axis 0 is the category (x) axis, 1 the value axis, 2 the secondary value axis.
//   A value axis is scaled automatically when ValueAuto is set or when Minimum and
//   Maximum are both 0; otherwise it runs from Minimum to Maximum, in MajorDivision
//   steps when that is above 0. A hidden secondary axis (Hide) draws its series
//   against axis 1; a shown one without series repeats axis 1's scale.
//   The category axis labels every DivisionsPerLabel-th row (0 or CategoryAuto: every
//   row), thinned further so that only labels that fit are drawn; ticks and grid
//   lines stand at the labelled rows.
//   Pen widths and tick lengths are in twips (20 twips = one point). Above 1,000
//   rows lines are drawn one pixel wide and unsmoothed: a wider pen over that many
//   points costs the painter seconds and shows no more than a band.
//   Fonts: a name (empty: the program's own sans face), a size in points, a colour.
//   The legend lists the series by their column labels; locations 4 (right) and
//   7 (bottom right) are drawn, any other value as bottom right when it is 5, else
//   right. A bottom-right legend shares the bottom band with the footnote: the
//   footnote at the left, the legend at the right, their bottom edges level.
//
// Rows from a source: a chart of many rows (a long log's) can read its points and
// row labels from a ChartRowSource instead of holding them. It then keeps only
// the line it draws (thinned, as above, past 20,000 rows) and reads any single
// point or label from the source when asked (Value, IsNull, RowLabelAt, the axis
// labels). Writing a point, a row label or the row count copies the source's
// rows into the chart first, so every write works as on a chart of held points.
// The thinned line of a source that can be read off the main thread (Frozen) is
// worked out on a thread of its own while the window goes on: the chart shows its
// axes, title and legend at once and the line once it is in (LinePending until
// then). What must draw the chart now (Render, ToImage, Refresh) works the line
// out at once.
//
// Chart types 0 and 1 draw bars, 2 and 3 lines; the 3D types draw as 2D.
//
// Repaint: while false, changes are kept but nothing is drawn again; switching it
// on draws once. Changes made while it is on are merged into one queued replot.

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QCustomPlot;
class QCPLayoutElement;
class QCPLayoutGrid;
class QCPTextElement;
class QPainter;
class ChartPlot;

struct ChartFont {
    QString Name;        // empty: the program's default sans face
    double Size = 10;    // points
    QColor Color = Qt::black;
};

enum ChartType { ChartBar3D = 0, ChartBar2D = 1, ChartLine3D = 2, ChartLine2D = 3 };
enum ChartPenStyle { ChartPenNone = 0, ChartPenSolid = 1, ChartPenDotted = 3 };
enum ChartLocation { ChartLocationRight = 4, ChartLocationBottom = 5, ChartLocationBottomRight = 7 };
enum ChartTextOrientation { ChartTextHorizontal = 0, ChartTextUpward = 2, ChartTextDownward = 3 };

struct ChartTitleModel {
    QString Text;
    ChartFont Font{QString(), 12};
    bool WordWrap = false;
};

struct ChartFootnoteModel {
    QString Text;        // lines end with CR LF or LF
    ChartFont Font;
    bool WordWrap = false;
    int Location = ChartLocationBottom;
};

struct ChartLegendModel {
    ChartFont Font;
    int Location = ChartLocationRight;
};

struct ChartAxisModel {
    QString Title;
    ChartFont TitleFont;
    ChartFont LabelFont;                 // its Color is the colour of the axis labels
    int LabelOrientation = ChartTextHorizontal;   // category axis only
    int GridStyle = ChartPenNone;        // major grid lines: ChartPenStyle
    QColor GridColor = QColor(190, 190, 190);
    bool Hide = false;                   // the axis and its scale are not drawn
    int TickLength = 90;                 // twips; 0 draws no tick marks
    // value axes
    bool ValueAuto = true;
    double Minimum = 0;
    double Maximum = 0;
    int MajorDivision = 0;               // 0: steps chosen automatically
    // category axis
    bool CategoryAuto = true;
    int DivisionsPerLabel = 0;
    int DivisionsPerTick = 0;            // kept; ticks follow the labels
};

struct ChartSeriesModel {
    QColor PenColor;                     // invalid: the fill colour, else the default colour
    int PenWidth = 20;                   // twips
    int PenStyle = ChartPenSolid;
    bool ShowLine = true;
    bool SecondaryAxis = false;
    QColor FillColor;                    // bars, and lines without a pen colour; invalid: default
};

// Where a chart reads the points and labels of its rows (SetRowSource).
class ChartRowSource {
public:
    virtual ~ChartRowSource() = default;
    // The point of series `column` at `row` (both from 1); none is a null point.
    // While the chart brings its line up to date, Point is called from several
    // threads at once for different rows, and the main thread waits for them: it
    // must only read.
    virtual std::optional<double> Point(int row, int column) const = 0;
    virtual QString RowLabel(int row) const = 0;
    // The rows as they are now, as a source that any thread may read for as long
    // as it is kept, whatever the main thread does meanwhile: a long chart's line
    // is read from it on a thread of its own. None (the default) when the source
    // cannot give one: its rows are then read while the main thread waits.
    virtual std::shared_ptr<const ChartRowSource> Frozen() const { return nullptr; }
};

// The point under a position of the widget: column 0 when no series is there.
struct ChartHit {
    int column = 0;
    int row = 0;
};

class ChartControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool linePending READ LinePending)
public:
    explicit ChartControl(QWidget *parent = nullptr);
    ~ChartControl() override;

    QCustomPlot *plot() const;

    // Data grid
    int RowCount() const { return mRowCount; }
    void SetRowCount(int rows);
    // Raises the row count to `minimum` with rows that only keep the bars of a
    // short bar chart one width: no label, 0 in every column. They stand for no
    // value: ValueRowCount leaves them out, and so does a copy of the chart's
    // numbers. Setting the row count again makes every row a value's.
    void PadRows(int minimum);
    // The rows that stand for a value: rows 1 to this one.
    int ValueRowCount() const { return mPaddedFrom > 0 ? mPaddedFrom - 1 : mRowCount; }
    // Rows 1 to `rows` read from `source` from now on (the columns stay as they
    // are); the chart lets go of the points and row labels it held.
    void SetRowSource(int rows, std::shared_ptr<const ChartRowSource> source);
    bool HasRowSource() const { return mSource != nullptr; }
    int ColumnCount() const { return int(mColumns.size()); }
    void SetColumnCount(int columns);
    int Row() const { return mRow; }
    void SetRow(int row);
    int Column() const { return mColumn; }
    void SetColumn(int column);
    QString RowLabel() const { return RowLabelAt(mRow); }
    void SetRowLabel(const QString &label);
    QString ColumnLabel() const { return ColumnLabelAt(mColumn); }
    void SetColumnLabel(const QString &label);
    // The current point's value as text: "" for a null point. Setting "" makes it null;
    // a text that is no number (the locale's or C form) is stored as 0.
    QString Data() const;
    void SetData(const QString &text);
    void SetData(int row, int column, double value, bool isNull);
    QString RowLabelAt(int row) const;
    QString ColumnLabelAt(int column) const;
    bool IsNull(int row, int column) const;
    double Value(int row, int column) const;   // 0 for a null point

    // Chart
    int ChartType() const { return mChartType; }
    void SetChartType(int type);
    bool IsBarChart() const { return mChartType == ChartBar2D || mChartType == ChartBar3D; }
    bool Repaint() const { return mRepaint; }
    void SetRepaint(bool on);
    bool ShowLegend() const { return mShowLegend; }
    void SetShowLegend(bool show);
    QString FootnoteText() const { return mFootnote.Text; }
    void SetFootnoteText(const QString &text);

    ChartTitleModel &Title();
    const ChartTitleModel &Title() const { return mTitle; }
    ChartLegendModel &Legend();
    const ChartLegendModel &Legend() const { return mLegend; }
    ChartFootnoteModel &Footnote();
    const ChartFootnoteModel &Footnote() const { return mFootnote; }
    ChartAxisModel &Axis(int index);
    const ChartAxisModel &Axis(int index) const;
    ChartSeriesModel &Series(int column);
    const ChartSeriesModel &Series(int column) const;

    // Drawing. Render lays the chart out at layoutSize (empty: the widget's size) and
    // scales it into target, as vectors, on any painter. ToImage draws at size pixels.
    void Render(QPainter &painter, const QRectF &target, const QSize &layoutSize = QSize());
    QImage ToImage(const QSize &size);
    // The chart as a picture on the clipboard, at the widget's size.
    void EditCopy();
    // Brings the drawing up to date now (normally done by the queued replot).
    void Refresh();
    // Whether the line of the rows' source is still being worked out off the
    // main thread (the chart shows no line until it is in).
    bool LinePending() const { return mLineAwaited; }

    ChartHit HitTest(const QPoint &position);
    // Rows whose labels are drawn on the category axis at the widget's present size.
    QList<int> LabelledRows();
    // The value range drawn on axis 1 or 2 at present (lower, upper).
    QPair<double, double> AxisRange(int index);

private:
    void Changed(bool data = false);
    void SyncIfDirty();
    void SyncSeries();
    void SyncAxes();
    void SyncTexts();
    void SyncLayout();
    void UpdateCategoryTicks();
    bool FitLegend();
    void LayOutAgain();
    void LayOutAt(const QSize &size);
    QSize DefaultLayoutSize() const;
    bool ValidPoint(int row, int column) const;
    // Turns the source's rows into held points and labels (before a write).
    void HoldRows();
    // Every column's points read from the source, row by row (NaN for a null point).
    std::vector<QVector<double>> SourcePoints() const;
    // The line of a long chart whose rows come from a source: each column's
    // points thinned as the plot draws them, with its lowest and highest point.
    struct SourcedLine {
        struct Column {
            QVector<double> keys, values;
            double low = 0, high = -1;
        };
        quint64 number = 0;   // the state of the rows it was read from (mLineWanted)
        std::vector<Column> columns;
    };
    static std::shared_ptr<SourcedLine> WorkOutLine(const ChartRowSource &source, int rows, int columns,
                                                    const std::atomic<bool> *cancelled);
    // Starts working the line out from a frozen source on a thread of its own,
    // unless that line is being worked out already.
    void AskForLine(std::shared_ptr<const ChartRowSource> frozen);
    // A line worked out off the main thread has come: taken when the rows are
    // still those it was read from.
    void TakeLine(const std::shared_ptr<const SourcedLine> &line);
    // SyncIfDirty with a line still to work out worked out now (a drawing made at once).
    void SyncNow();
    QColor SeriesColour(int column) const;
    bool OnSecondaryAxis(int column) const;

    ChartPlot *mPlot;
    QCPTextElement *mTitleElement;
    QCPTextElement *mFootnoteElement;
    QCPLayoutGrid *mMiddle;        // the plot and a legend at the right
    QCPLayoutGrid *mBottom;        // the footnote and a legend at the bottom right
    QCPLayoutGrid *mLegendHolder;  // keeps the legend at its own size in its cell
    QCPLayoutElement *mSpacerAbove;
    QCPLayoutElement *mSpacerBelow;
    QVector<bool> mSeriesShape;    // bar chart, then the axis of each series, as last built
    int mRowCount = 0;
    int mPaddedFrom = 0;   // the first row PadRows added; 0: none
    QVector<QString> mRowLabels;
    struct ColumnData {
        QString label;
        QVector<double> values;   // NaN marks a null point; empty with a source
        ChartSeriesModel style;
        // The lowest and highest point, as last brought up to date (none: low > high).
        double low = 0, high = -1;
    };
    std::shared_ptr<const ChartRowSource> mSource;
    std::vector<ColumnData> mColumns;
    int mRow = 1;
    int mColumn = 1;
    int mChartType = ChartLine2D;
    bool mRepaint = true;
    bool mShowLegend = true;
    ChartTitleModel mTitle;
    ChartLegendModel mLegend;
    ChartFootnoteModel mFootnote;
    ChartAxisModel mAxes[3];
    ChartSeriesModel mNoSeries;      // writes to a column outside the grid land here
    bool mDirty = true;
    bool mDataDirty = true;
    bool mStructureDirty = true;
    QList<int> mLabelledRows;
    // The sourced line: the number of the rows' present state, the line last
    // worked out, the one being worked out and how to cancel it, and whether the
    // plot waits for it.
    quint64 mLineWanted = 1;
    quint64 mLineAsked = 0;
    std::shared_ptr<const SourcedLine> mLine;
    std::shared_ptr<std::atomic<bool>> mLineCancel;
    quint64 mLineFailed = 0;
    bool mLineAwaited = false;
    bool mLineNow = false;

    friend class ChartPlot;
};
