/*
 * Tests the dose grid's cell rules without a window: each column's heading and how long an entry
 * its cells take, how a typed entry is checked and rewritten as the cell shows it, how cell text
 * is written into a clsDoseLogSample, which edits make the log's own row the user's, and which
 * columns change the totals. The ViewsLogicTest fixture supplies "." as the decimal separator and
 * "/" as the date separator.
 */
#include "ViewsLogicTesting.h"

#include "basDoseCells.h"

#include <QLocale>

namespace {

// The eleven grid columns in order; each value is the column index the functions take, from No = 0
// to Inc = 10.
enum Col { No, Cri, Ex, Date, Time, Note, Leq, ExpTime, Lepd, Dose, Inc };

class DoseCellsTest : public ViewsLogicTest {};

TEST_F(DoseCellsTest, ColumnsAndWhichCellsAreEdited)
{
    const auto columns = DoseGridColumns();
    const char *headings[] = {"No.", "Criterion", "Exch Rate", "Date", "Time", "Note", "Leq", "Exp Time",
                              "LEP,d", "Dose %", "Inc"};
    // A length of 0 marks a cell that is not edited: No., LEP,d and Dose % are computed. Note
    // takes up to 256 characters, the date 10 (dd/mm/yyyy) and the time 8 (hh:mm:ss).
    const qint16 lengths[] = {0, 2, 1, 10, 8, 256, 5, 8, 0, 0, 1};
    for (int c = 0; c < 11; ++c) {
        EXPECT_EQ(columns[std::size_t(c)].heading, QLatin1String(headings[c])) << c;
        // Grid of heading, three samples and the totals.
        EXPECT_EQ(GetDoseCellMaxLength(2, c, 5), lengths[c]) << c;
        // With 5 rows, row 0 is the heading, rows 1 to 3 are samples and row 4 holds the totals;
        // neither of those rows nor row 5 beyond the grid is edited.
        EXPECT_EQ(GetDoseCellMaxLength(0, c, 5), 0) << "heading " << c;
        EXPECT_EQ(GetDoseCellMaxLength(4, c, 5), 0) << "totals " << c;
        EXPECT_EQ(GetDoseCellMaxLength(5, c, 5), 0) << "below " << c;
    }
    // Column indices outside 0 to 10 take no entry either.
    EXPECT_EQ(GetDoseCellMaxLength(1, 11, 5), 0);
    EXPECT_EQ(GetDoseCellMaxLength(1, -1, 5), 0);
}

// Criterion and exchange entries are read from their leading number, so "85x" gives 85 while "x85"
// fails. Dates are day first, and a two-digit year 24 becomes 2024 but 99 becomes 1999. As a clock
// time 24:00:00 is refused, but as an exposure time it is the largest allowed. Leq is rounded to
// one decimal, so 92.46 becomes 92.5.
TEST_F(DoseCellsTest, EntriesAreCheckedAndWrittenAsTheCellShowsThem)
{
    const struct {
        int col;
        const char *entry;
        bool valid;
        const char *text;
    } cases[] = {
        {Cri, "85", true, "85"},
        {Cri, " 90 ", true, "90"},
        {Cri, "85x", true, "85"},
        {Cri, "85.0", true, "85"},
        {Cri, "8", false, ""},
        {Cri, "86", false, ""},
        {Cri, "x85", false, ""},
        {Ex, "4", true, "4"},
        {Ex, "5dB", true, "5"},
        {Ex, "6", false, ""},
        {Date, "5/3/2024", true, "05/03/2024"},
        {Date, "05/03/24", true, "05/03/2024"},
        {Date, "31/12/99", true, "31/12/1999"},
        {Date, "31/2/2024", false, ""},
        {Date, "5-3-2024", false, ""},
        {Date, "01/01/1900", false, ""},
        {Date, "1/1/99999", false, ""},
        {Time, "9:05", true, "09:05:00"},
        {Time, "09:15:30", true, "09:15:30"},
        {Time, "24:00:00", false, ""},
        {Time, "9:75", false, ""},
        {ExpTime, "24:00:00", true, "24:00:00"},
        {ExpTime, "1:30:00", true, "01:30:00"},
        {ExpTime, "24:00:01", false, ""},
        {Note, "  by the press  ", true, "by the press"},
        {Note, "", true, ""},
        {Leq, "85", true, "85.0"},
        {Leq, "92.46", true, "92.5"},
        {Leq, "1E+40", false, ""},
        {Leq, "abc", false, ""},
        {Leq, "", false, ""},
        {Inc, "y", true, "Y"},
        {Inc, "no", true, "N"},
        {Inc, "x", false, ""},
        {Inc, "", false, ""},
        {No, "3", false, ""},
        {Lepd, "90", false, ""},
        {Dose, "100", false, ""},
    };
    for (const auto &c : cases) {
        const DoseCellEntry e = NormaliseDoseCellEntry(c.col, QString::fromUtf8(c.entry));
        EXPECT_EQ(e.valid, c.valid) << "column " << c.col << " \"" << c.entry << '"';
        // An entry's text is compared only when the entry is accepted.
        if (c.valid) {
            EXPECT_EQ(e.text, QLatin1String(c.text)) << "column " << c.col << " \"" << c.entry << '"';
        }
    }
}

// Dates are typed day first whatever order the locale writes them in; the
// locale's own separator is read and written too.
TEST_F(DoseCellsTest, DatesAreDayMonthYearUnderAnyLocale)
{
    // The default locale is saved here and restored below, so the US locale does not leak into
    // later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(NormaliseDoseCellEntry(Date, QStringLiteral("5/3/2024")).text, QStringLiteral("05/03/2024"));
    // With "." as the date separator, both "5.3.2024" and "5/3/2024" are read, and the date is
    // written back with ".".
    gStrDateSep = QStringLiteral(".");
    EXPECT_EQ(NormaliseDoseCellEntry(Date, QStringLiteral("5.3.2024")).text, QStringLiteral("05.03.2024"));
    EXPECT_EQ(NormaliseDoseCellEntry(Date, QStringLiteral("5/3/2024")).text, QStringLiteral("05.03.2024"));
    QLocale::setDefault(saved);

    // gStrDateSep is still "." here, so the dotted date is read day first.
    clsDoseLogSample sample;
    SetDoseSampleFromRow(sample, Date, QStringLiteral("05.03.2024"));
    EXPECT_EQ(sample.SampleDate.Day, 5);
    EXPECT_EQ(sample.SampleDate.Month, 3);
}

TEST_F(DoseCellsTest, CellTextGoesIntoItsSampleField)
{
    // The criterion and exchange start different from the typed texts, so a pass proves each field
    // was written.
    clsDoseLogSample s;
    s.Criterion = 80;
    s.Exchange = 3;
    const struct {
        int col;
        const char *text;
    } cells[] = {{Cri, "85"}, {Ex, "5"}, {Date, "05/03/2024"}, {Time, "09:15:30"}, {Note, "Press"},
                 {Leq, "92.5"}, {ExpTime, "24:00:00"}, {Inc, "Y"}};
    for (const auto &c : cells)
        SetDoseSampleFromRow(s, c.col, QString::fromUtf8(c.text));
    EXPECT_EQ(s.Criterion, 85);
    EXPECT_EQ(s.Exchange, 5);
    EXPECT_EQ(s.SampleDate.Format(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(s.SampleTime.hh_mm_ss(), QStringLiteral("09:15:30"));
    EXPECT_EQ(s.Note, QStringLiteral("Press"));
    EXPECT_EQ(s.Leq.Value(), 92.5f);
    EXPECT_EQ(s.Leq.CalcValue(), 92.5f);
    EXPECT_EQ(s.Duration.hh_mm_ss(), QStringLiteral("24:00:00"));
    EXPECT_TRUE(s.IsIncluded);
    SetDoseSampleFromRow(s, Inc, QStringLiteral("N"));
    EXPECT_FALSE(s.IsIncluded);

    // Texts a field cannot take leave it; the computed columns take nothing.
    const struct {
        int col;
        const char *text;
    } refused[] = {{Cri, "85x"}, {Ex, "99999"}, {Leq, "1E+40"}, {Lepd, "1"}, {No, "1"}};
    for (const auto &c : refused)
        SetDoseSampleFromRow(s, c.col, QString::fromUtf8(c.text));
    EXPECT_EQ(s.Criterion, 85);
    EXPECT_EQ(s.Exchange, 5);
    EXPECT_EQ(s.Leq.Value(), 92.5f);
}

// The log's own row stays its log's while only its note, date, time or mark
// is typed; a level, duration or rule typed makes it the user's row.
TEST_F(DoseCellsTest, TypingTheLevelDurationOrRuleMakesTheLogsRowTheUsers)
{
    const struct {
        int col;
        const char *text;
        bool stillOfLog;
    } cells[] = {{Cri, "85", false}, {Ex, "5", false}, {Leq, "92.5", false}, {ExpTime, "02:00:00", false},
                 {Date, "05/03/2024", true}, {Time, "09:15:30", true}, {Note, "Press", true}, {Inc, "N", true}};
    // Each cell is typed into a fresh sample that starts as the log's own row.
    for (const auto &c : cells) {
        clsDoseLogSample s;
        s.OfLog = true;
        SetDoseSampleFromRow(s, c.col, QString::fromUtf8(c.text));
        EXPECT_EQ(s.OfLog, c.stillOfLog) << "column " << c.col;
    }
}

TEST_F(DoseCellsTest, ColumnsThatChangeTheTotals)
{
    // The loop runs one past the last column: only criterion, exchange, Leq, exposure time and
    // inclusion change the totals, and index 11 changes nothing.
    for (int c = 0; c <= 11; ++c)
        EXPECT_EQ(DoseColumnChangesTotals(c), c == Cri || c == Ex || c == Leq || c == ExpTime || c == Inc) << c;
}

} // namespace
