#pragma once
// The intervals table of the Explorer window (grdTable) as a model that reads the
// log's interval store when a cell is drawn: no item is kept per cell and no
// interval object is built per row, so a log of a hundred thousand intervals
// shows its first screen as fast as one of ten.
//
// Rows are numbered as the grid numbers them: row 0 is the heading row (the
// view's header, which stays in view), row 1 stays empty, interval r is row
// r + 1, and rows after the last interval hold only the peak samples of a log
// that has more of them than intervals. The model's own rows are the grid rows
// from 1 on (model row m is grid row m + 1).
//
// A long table's rows are offered to its view a stretch at a time: the first
// stretch when it is filled, the others between events (a table of up to
// RowsWhole rows is offered whole). The view keeps an item
// for each row it has (its row heading's), and a million of them made at once
// hold the window; the cells are still read only when drawn. Rows(),
// TextMatrix() and the copy and print that read them have every row at once.
//
// A row is flagged, and drawn light red, when its interval is left out by the
// cut ranges or, while the overload column is shown, when the interval was
// overloaded (FlaggedRole, and the background of the row's cells, say so).

#include "CutRanges.h"

#include "ShownWeighting.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>
#include <memory>
#include <vector>

class clsLog;
class clsLogOptions;
struct LogInterval;

// One column of the table after the time column.
struct IntervalTableColumn {
    enum class Kind {
        Parameter,      // a display parameter of the chosen channel (at the display band)
        Band,           // one band of the parameter chosen for display (channel A)
        PeakTime,       // the peak sample's time
        PeakDuration,   // the peak sample's duration
    };
    Kind kind = Kind::Parameter;
    qint16 parameter = 0;   // Parameter, Band: eLeq ... eTWA; 0 for a band of no level parameter
    int band = 0;           // Parameter: the display band of channel A; Band: the band shown
};

// What one filling of the table shows.
struct IntervalTableLayout {
    QStringList headers;                        // the time column first
    std::vector<IntervalTableColumn> columns;   // the columns after the time column
    qint16 channel = 1;                         // 1 A, 2 B
    qint32 rows = 0;                            // interval rows: intervals, or more peak samples
    ShownWeighting shown;                       // the weighting channel A's levels are shown in
};

// The columns of the table: the time column, then a column per parameter plotted
// on the interval chart of `channel` (band `freq`, "¬" for none), or, when
// `param` names a parameter (display by parameter), a column per band of the
// opened log; and the two peak columns for the old hand-held meters.
// `options` are the display options as the table applies them (the Tavera
// family's rules already applied); `displayLog` gives the captions and band
// labels, `openedLog` the bands and the parameter captions to match.
IntervalTableLayout BuildIntervalTableLayout(const clsLog &displayLog, const clsLog &openedLog,
                                             const clsLogOptions &options, qint16 channel,
                                             const QString &param, const QString &freq, bool peakColumns);

class IntervalTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // True on the cells of a flagged row.
    static constexpr int FlaggedRole = Qt::UserRole + 1;
    // A table of up to RowsWhole rows is given to the view whole, a longer one
    // RowsAtOnce rows at a time.
    static constexpr int RowsWhole = 100000;
    static constexpr int RowsAtOnce = 50000;

    explicit IntervalTableModel(QObject *parent = nullptr);

    // Shows the intervals of `log` (the displayed log) and the peak samples of
    // `peaksOf` (the opened log) as `layout` says. The cut ranges are read here,
    // once; the values are read as rows are drawn.
    void Show(const std::shared_ptr<clsLog> &log, const std::shared_ptr<clsLog> &peaksOf,
              IntervalTableLayout layout);
    // Shows nothing.
    void Clear();
    // The log whose intervals it shows (none: nothing shown).
    const clsLog *ShownLog() const { return mLog.get(); }
    // Whether the view has been given every row.
    bool AllRowsOffered() const { return mOfferedRows == allModelRows(); }

    // The grid as the copy and print of the window address it (row 0 the headings).
    int Rows() const { return mLayout.rows + 2; }
    int Cols() const { return int(mLayout.headers.size()); }
    QString TextMatrix(int row, int col) const;
    bool IsRowFlagged(int row) const;
    // Whether the row is that of a loaded interval the cut ranges leave out.
    bool IsRowLeftOut(int row) const;
    // The background of a cell: light red on flagged rows, else invalid (none given).
    QColor CellBackColorAt(int row, int col) const;
    const IntervalTableLayout &Layout() const { return mLayout; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // The model rows of the table: the grid's rows from 1.
    int allModelRows() const { return mLayout.headers.isEmpty() ? 0 : mLayout.rows + 1; }
    // Gives the view the next stretch of rows.
    void offerMoreRows();
    const LogInterval *IntervalOfRow(int row) const;
    QString ValueText(const LogInterval &record, const IntervalTableColumn &column) const;
    QString PeakText(int row, const IntervalTableColumn &column) const;

    std::shared_ptr<clsLog> mLog;
    std::shared_ptr<clsLog> mPeaksOf;
    IntervalTableLayout mLayout;
    CutRangeSet mExclusions;
    bool mOverloadShown = false;
    int mOfferedRows = 0;   // the model rows the view has been given
    QTimer mMoreRows;
};
