/*
 * Checks and stores the cells of the dose grid, driven by one Column numbering. That numbering
 * indexes the kMaxLength table, which fixes both the columns' order in DoseGridColumns and the
 * editable lengths. It also chooses, in NormaliseDoseCellEntry, the check an entry passes and the
 * text the cell shows. In SetDoseSampleFromRow it chooses the sample field the text goes into. The
 * helpers return DoseCellEntry pairs, and their numeric readers refuse values the target field
 * could not hold.
 */
#include "basDoseCells.h"

#include "AppError.h"
#include "basCaptions.h"
#include "basNumbers.h"
#include "basStrings.h"
#include "basTimeText.h"

#include <cmath>
#include <limits>

namespace {

// The enum values are the grid's column indexes. LEP,d and Dose have no case in the entry check,
// so any entry there is invalid.
enum Column : qint32 {
    colNumber = 0, colCriterion, colExchange, colDate, colTime, colNote, colLeq, colExpTime, colLepd, colDose,
    colIncluded
};

// One length per Column in enum order, with 0 for the three columns that are not edited.
constexpr std::array<qint16, 11> kMaxLength{0, 2, 1, 10, 8, 256, 5, 8, 0, 0, 1};

DoseCellEntry invalid() { return {}; }
DoseCellEntry valid(const QString &text) { return {true, text}; }

// The value is compared exactly with each allowed number, and the text shown is that number. Per
// the header, "85x" reads as 85 and shows "85". An entry matching no allowed number is invalid.
DoseCellEntry wholeNumberOf(const QString &s, std::initializer_list<int> allowed)
{
    const double value = ValLeading(s);
    for (int a : allowed)
        if (value == a)
            return valid(QString::number(a));
    return invalid();
}

DoseCellEntry dateEntry(const QString &s)
{
    clsDate date;
    date.Day = 0;
    date.Month = 0;
    date.Year = 0;
    // A text setDate cannot read throws AppError, which makes the entry invalid rather than
    // escaping to the grid.
    try {
        date.setDate(s);
    } catch (const AppError &) {
        return invalid();
    }
    // The no-date shows as nothing: an entry of it would empty the cell.
    const QString text = date.IsDate() ? date.Format() : QString();
    return text.isEmpty() ? invalid() : valid(text);
}

DoseCellEntry timeEntry(const QString &s, bool duration)
{
    // An empty normalised text marks an unreadable time. With duration true, 24:00:00 is also
    // accepted, per the header.
    const QString text = NormaliseTimeString(s, duration);
    return text.isEmpty() ? invalid() : valid(text);
}

// A level the sample can hold: a number within the range of a 32-bit float.
bool levelOf(const QString &s, double *value)
{
    // The float bound lets SetDoseSampleFromRow narrow to float without overflow. For example,
    // 1e39 is refused here.
    return ParseNumber(s, value) && std::isfinite(*value)
        && std::fabs(*value) <= double(std::numeric_limits<float>::max());
}

bool int16Of(const QString &text, qint16 *value)
{
    double v = 0;
    // NaN, infinity and anything beyond ±32767 are refused, and *value is left untouched.
    if (!ParseNumber(text, &v) || !std::isfinite(v) || std::fabs(v) > 32767.0)
        return false;
    *value = RoundToInt16(v);
    return true;
}

} // namespace

std::array<DoseGridColumn, 11> DoseGridColumns()
{
    // The entries must stay in Column order, since each reads its length by enum and the grid
    // indexes columns the same way.
    return {{
        {QStringLiteral("No."), 400, kMaxLength[colNumber]},
        {LoadResStringEx(4532), 700, kMaxLength[colCriterion]},
        {LoadResStringEx(4533), 800, kMaxLength[colExchange]},
        {LoadResStringEx(4555), 1100, kMaxLength[colDate]},
        {LoadResStringEx(4524), 800, kMaxLength[colTime]},
        {LoadResStringEx(4553), 1900, kMaxLength[colNote]},
        {gStrLeq, 800, kMaxLength[colLeq]},
        {LoadResStringEx(4556), 1000, kMaxLength[colExpTime]},
        {gStrLepd, 800, kMaxLength[colLepd]},
        {gStrDose, 800, kMaxLength[colDose]},
        {LoadResStringEx(4554), 450, kMaxLength[colIncluded]},
    }};
}

qint16 GetDoseCellMaxLength(qint32 row, qint32 col, qint32 gridRows)
{
    // Only sample rows 1 to gridRows-2 are editable. With gridRows 5, row 0 is the heading, rows 1
    // to 3 are samples and row 4 is totals, so row 4 gets 0.
    if (row < 1 || row >= gridRows - 1 || col < 0 || col >= qint32(kMaxLength.size()))
        return 0;
    return kMaxLength[std::size_t(col)];
}

DoseCellEntry NormaliseDoseCellEntry(qint32 col, const QString &entry)
{
    // Every column checks the trimmed text, so a note is stored without its outer blanks.
    const QString s = entry.trimmed();
    switch (col) {
    case colCriterion:
        return wholeNumberOf(s, {75, 80, 85, 90});
    case colExchange:
        return wholeNumberOf(s, {3, 4, 5});
    case colDate:
        return dateEntry(s);
    case colTime:
        return timeEntry(s, false);
    case colExpTime:
        return timeEntry(s, true);
    case colNote:
        return valid(s);
    case colLeq: {
        double value = 0;
        if (!levelOf(s, &value))
            return invalid();
        // The shown text is rounded to one decimal by the pattern, so "85" shows as "85.0".
        return valid(FormatPattern(value, QStringLiteral("##0.0")));
    }
    case colIncluded: {
        const QString mark = s.left(1).toUpper();
        // The emptiness test keeps an empty entry invalid, whatever gStrY and gStrN hold.
        if (!mark.isEmpty() && (mark == gStrY || mark == gStrN))
            return valid(mark);
        return invalid();
    }
    default:
        return invalid();
    }
}

void SetDoseSampleFromRow(clsDoseLogSample &sample, qint32 col, const QString &text)
{
    // A row whose level, duration or rule is typed is the user's own: it no
    // longer follows its log's exposure time.
    if (col == colCriterion || col == colExchange || col == colLeq || col == colExpTime)
        sample.OfLog = false;
    switch (col) {
    case colCriterion:
        int16Of(text, &sample.Criterion);
        break;
    case colExchange: {
        // The exchange rate starts from the current one, so a refused text keeps it, and DoseLeq
        // is reset only on a real change.
        qint16 exchange = sample.Exchange;
        // A log's level of one exchange rate is none of another's.
        if (int16Of(text, &exchange) && exchange != sample.Exchange)
            sample.DoseLeq = 0;
        sample.Exchange = exchange;
        break;
    }
    case colDate:
        try {
            sample.SampleDate.setDate(text);
        } catch (const AppError &) {
        }
        break;
    case colTime:
        try {
            sample.SampleTime.setTime(text);
        } catch (const AppError &) {
        }
        break;
    case colNote:
        sample.Note = text;
        break;
    case colLeq: {
        double value = 0;
        if (levelOf(text, &value)) {
            // A level typed is the row's one level, for its dose too.
            sample.Leq.setValue(float(value));
            sample.DoseLeq = 0;
        }
        break;
    }
    case colExpTime:
        try {
            sample.Duration.setTime(text);
        } catch (const AppError &) {
        }
        break;
    case colIncluded:
        // Any text other than gStrY, including an empty one, marks the sample excluded.
        sample.IsIncluded = text == gStrY;
        break;
    default:
        break;
    }
}

bool DoseColumnChangesTotals(qint32 col)
{
    // These are the columns that clear OfLog, plus the included mark.
    return col == colCriterion || col == colExchange || col == colLeq || col == colExpTime || col == colIncluded;
}
