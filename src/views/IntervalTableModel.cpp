/*
 * Builds the column layout of the interval table and serves its cells to a Qt table view.
 * BuildIntervalTableLayout chooses either the plotted parameters of one channel at one band, or
 * every band of one chosen level or Ln parameter, and may add two peak columns. Show takes that
 * layout with the log and resets the model, then offers the rows in chunks from a zero-delay
 * single-shot timer so a long log appears bit by bit. Cells are addressed by grid row: row 0 holds
 * the headers and grid row r + 1 is interval r. data() adds 1 to the view's row to reach that grid
 * row.
 */
#include "IntervalTableModel.h"

#include "ViewColours.h"
#include "basCaptions.h"
#include "basNumbers.h"
#include "basParameterValues.h"
#include "basStrings.h"
#include "clsDate.h"
#include "clsLog.h"
#include "clsLogOptions.h"
#include "clsTime.h"

#include <QBrush>

#include <algorithm>

namespace {

using P = clsLogOptions;

bool isBandParameter(qint16 k)
{
    return k == P::eLeq || k == P::eLmin || k == P::eLmax || (k >= P::eLn1 && k <= P::eLn10);
}

QColor lightRed()
{
    return ColourFromBgr(gLngColourLightRed);
}

} // namespace

IntervalTableLayout BuildIntervalTableLayout(const clsLog &displayLog, const clsLog &openedLog,
                                             const clsLogOptions &options, qint16 channel, const QString &param,
                                             const QString &freq, bool peakColumns)
{
    IntervalTableLayout layout;
    layout.channel = channel;
    const QString time = LoadResStringEx(4524);
    const int lastBand = openedLog.e(QStringLiteral("Last"));
    if (param.isEmpty()) {
        layout.headers << time;
        // Only channel A has band values; a text that names no band reads the overall value.
        const int band = channel == 1 ? qMax(ParameterBandIndex(openedLog, freq), 0) : 0;
        for (qint16 k = 1; k <= P::ParameterCount(); ++k) {
            if (!options.IsPlotted(channel, 2, k))
                continue;
            layout.headers << P::VariableCaption(k, channel, freq, &displayLog, false);
            layout.columns.push_back({IntervalTableColumn::Kind::Parameter, k, band});
        }
    } else {
        layout.headers << time + QStringLiteral(" - ") + param + QLatin1Char(':');
        qint16 chosen = 0;
        for (qint16 k = 1; k <= P::ParameterCount(); ++k)
            if (P::VariableCaption(k, 1, QStringLiteral("\u00AC"), &openedLog, true) == param) {
                chosen = k;
                break;
            }
        // No match, or a parameter without bands, still gets one column per band; ValueText leaves
        // each of those cells blank.
        if (!isBandParameter(chosen))
            chosen = 0;
        for (int i = 0; i <= lastBand; ++i) {
            const QString label = displayLog.eStr(qint16(i));
            // The band index runs to the opened log's last band, but labels come from the
            // displayed log; a band with an empty label is shown as " AP".
            layout.headers << (label.isEmpty() ? QStringLiteral(" AP") : label + QStringLiteral(" Hz"));
            layout.columns.push_back({IntervalTableColumn::Kind::Band, chosen, i});
        }
    }
    layout.rows = displayLog.LogIntervals.Count();
    layout.shown = displayLog.ShownWeightingA();
    if (peakColumns) {
        layout.headers << QStringLiteral("PKT") << QStringLiteral("PKE");
        layout.columns.push_back({IntervalTableColumn::Kind::PeakTime, 0, 0});
        layout.columns.push_back({IntervalTableColumn::Kind::PeakDuration, 0, 0});
        // For example, 100 intervals and 150 peaks give 150 rows; the last 50 have only peak cells
        // because IntervalOfRow finds no interval there.
        layout.rows = qMax(layout.rows, qint32(openedLog.Peaks.count()));
    }
    return layout;
}

IntervalTableModel::IntervalTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    mMoreRows.setSingleShot(true);
    connect(&mMoreRows, &QTimer::timeout, this, [this] { offerMoreRows(); });
}

void IntervalTableModel::Show(const std::shared_ptr<clsLog> &log, const std::shared_ptr<clsLog> &peaksOf,
                              IntervalTableLayout layout)
{
    beginResetModel();
    mLog = log;
    mPeaksOf = peaksOf;
    mLayout = std::move(layout);
    // Cut ranges are read once here, so later cuts show only after Show runs again.
    mExclusions = log ? log->LogIntervals.CutRanges() : CutRangeSet();
    mOverloadShown = false;
    for (const IntervalTableColumn &c : mLayout.columns)
        if (c.kind == IntervalTableColumn::Kind::Parameter && c.parameter == P::eOverload)
            mOverloadShown = true;
    // A table of up to RowsWhole rows is offered whole; a larger one starts with RowsAtOnce rows.
    mOfferedRows = allModelRows() <= RowsWhole ? allModelRows() : RowsAtOnce;
    endResetModel();
    // The timer starts after the reset ends, so the first chunk is inserted on a later pass of the
    // event loop.
    if (mOfferedRows < allModelRows())
        mMoreRows.start(0);
    else
        mMoreRows.stop();
}

void IntervalTableModel::offerMoreRows()
{
    // When a later Show has left nothing more to offer, the pending timeout does nothing.
    const int more = std::min(allModelRows() - mOfferedRows, RowsAtOnce);
    if (more <= 0)
        return;
    // New rows are always appended after those already offered, and the timer is restarted until
    // every row is offered.
    beginInsertRows(QModelIndex(), mOfferedRows, mOfferedRows + more - 1);
    mOfferedRows += more;
    endInsertRows();
    if (mOfferedRows < allModelRows())
        mMoreRows.start(0);
}

void IntervalTableModel::Clear()
{
    Show(nullptr, nullptr, IntervalTableLayout());
}

int IntervalTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mOfferedRows;
}

int IntervalTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Cols();
}

const LogInterval *IntervalTableModel::IntervalOfRow(int row) const
{
    // Grid row r + 1 is interval r; the store may have fewer intervals by now
    // than when the table was filled (the view is filled again when it changes).
    return mLog ? mLog->LogIntervals.RecordIfPresent(row - 1) : nullptr;
}

QString IntervalTableModel::ValueText(const LogInterval &record, const IntervalTableColumn &column) const
{
    const bool byBand = column.kind == IntervalTableColumn::Kind::Band;
    if (byBand && column.parameter == 0)
        return {};
    // Band columns always read channel 1, the only channel with band values. Every value is read
    // in the weighting the displayed log shows.
    const std::optional<clsValue> value = GetParameterValue(record, byBand ? qint16(1) : mLayout.channel,
                                                            column.parameter, column.band, mLayout.shown);
    if (!value)
        return {};
    // Overload is shown as yes or no rather than as a number.
    if (column.parameter == P::eOverload)
        return value->CalcValue() != 0 ? gStrYes : gStrNo;
    return value->Format(false, false, QString());
}

QString IntervalTableModel::PeakText(int row, const IntervalTableColumn &column) const
{
    const qint32 r = row - 1;
    // Peaks are counted from 1, so grid row 2 shows peak 1.
    if (!mPeaksOf || r < 1 || r > mPeaksOf->Peaks.count())
        return {};
    const std::shared_ptr<clsPeak> &sample = mPeaksOf->Peaks.item(r);
    if (!sample)
        return {};
    const clsPeak &peak = *sample;
    if (column.kind == IntervalTableColumn::Kind::PeakTime)
        return peak.PeakTime.hh_mm_ss();
    return LocaleNumberText(double(peak.SampleDuration), 7);
}

QString IntervalTableModel::TextMatrix(int row, int col) const
{
    if (col < 0 || col >= Cols() || row < 0 || row >= Rows())
        return {};
    if (row == 0)
        return mLayout.headers[col];
    // Peak cells are answered before any interval is looked up, so rows beyond the last interval
    // still show their peaks.
    if (col > 0) {
        const IntervalTableColumn &column = mLayout.columns[std::size_t(col - 1)];
        if (column.kind == IntervalTableColumn::Kind::PeakTime
            || column.kind == IntervalTableColumn::Kind::PeakDuration)
            return PeakText(row, column);
    }
    const LogInterval *record = IntervalOfRow(row);
    // An interval not loaded is a row of empty cells: no time, no values.
    if (!record || record->NotLoaded)
        return {};
    if (col == 0) {
        clsTime t;
        // SampleTime holds seconds; the date and time are joined as "dd/mm/yy hh:mm:ss".
        t.setTimeFromSeconds(record->SampleTime);
        return clsDate::FromDateValue(record->SampleDate).Format(QStringLiteral("dd/mm/yy")) + QLatin1Char(' ')
            + t.hh_mm_ss();
    }
    return ValueText(*record, mLayout.columns[std::size_t(col - 1)]);
}

bool IntervalTableModel::IsRowFlagged(int row) const
{
    const LogInterval *record = row >= 2 ? IntervalOfRow(row) : nullptr;
    if (!record)
        return false;
    // A cut interval is flagged whatever its values. Overload flags a row only while an overload
    // column is shown.
    if (mExclusions.IsIntervalCut(row - 1))
        return true;
    if (!mOverloadShown)
        return false;
    const std::optional<clsValue> overload = GetParameterValue(*record, mLayout.channel, P::eOverload, 0, mLayout.shown);
    return overload && overload->CalcValue() != 0;
}

bool IntervalTableModel::IsRowLeftOut(int row) const
{
    const LogInterval *record = row >= 2 ? IntervalOfRow(row) : nullptr;
    // Unlike the flag, a row counts as left out only when its interval is loaded.
    return record && !record->NotLoaded && mExclusions.IsIntervalCut(row - 1);
}

QColor IntervalTableModel::CellBackColorAt(int row, int col) const
{
    if (col < 0 || col >= Cols() || !IsRowFlagged(row))
        return {};
    return lightRed();
}

QVariant IntervalTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The view's row 0 is grid row 1; the header row is served by headerData instead.
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return TextMatrix(row, index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        if (IsRowFlagged(row))
            return QBrush(lightRed());
        return {};
    case FlaggedRole:
        return IsRowFlagged(row);
    default:
        return {};
    }
}

QVariant IntervalTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Cols())
        return mLayout.headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags IntervalTableModel::flags(const QModelIndex &index) const
{
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
