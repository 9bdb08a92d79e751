/*
 * Checks BuildGraphNote, which turns a log into text lines joined by "\r\n": seven aligned label
 * and value lines, then the log's own note. The fixture fills a log with the site-A values from
 * the shared test helpers. lines() splits the result back at "\r\n", so each test can compare
 * whole lines or the columns at fixed offsets. The tests cover the full expected text, which
 * values a location type and meter leave blank, and a log with no values, half-set dates and a
 * note of two lines.
 */
#include "ViewsLogicTesting.h"

#include "basGraphNote.h"

#include <QStringList>

namespace {

class GraphNoteTest : public ViewsLogicTest {
protected:
    // Each call returns a new log that the caller owns, so a case can change it without touching
    // the next case.
    std::unique_ptr<clsLog> siteA()
    {
        auto log = makeLog();
        SetSiteAValues(*log);
        return log;
    }

    // The split also breaks the note itself, so a note of two lines adds two entries after the
    // seven fixed lines.
    static QStringList lines(const QString &note) { return note.split(QStringLiteral("\r\n")); }
};

TEST_F(GraphNoteTest, SevenAlignedLinesThenTheLogsNote)
{
    // The expected text is the helper's seven lines with the site's note appended as is.
    const QString expected = SiteANoteLines() + QStringLiteral("Pump room");
    EXPECT_EQ(BuildGraphNote(*siteA()), expected);
}

TEST_F(GraphNoteTest, ValuesALocationDoesNotMeasureStayEmpty)
{
    // Each case names a location type and a meter, and says whether the LE line and both dose
    // lines should show a value.
    const struct {
        const char *location;
        const char *insName;
        bool le, dose;
    } cases[] = {
        {"Noise At Work", "TK120", false, true},
        {"Environmental", "TK120", true, false},
        {"IND", "Tavera S", false, true},
        {"IND", "Tavera E", true, false},
        {"IND", "Tavera SE", true, true},
    };
    for (const auto &c : cases) {
        auto log = siteA();
        // Non-zero values give each line something to show wherever the location allows it.
        log->SELCumA().setValue(110.0f);
        log->DoseMTCumA().setValue(53.6f);
        log->setLocationType(QString::fromUtf8(c.location));
        log->InsName = QString::fromUtf8(c.insName);
        const QStringList l = lines(BuildGraphNote(*log));
        // The right-hand label starts at column 38 and is padded to 16 characters ("LE:" plus 13
        // spaces), so its value starts at column 54.
        EXPECT_EQ(l[1].mid(38), c.le ? QStringLiteral("LE:             110.0 dB") : QStringLiteral("LE:             "))
            << c.location << ' ' << c.insName;
        // The ET dose of 107.2 % is not set in this loop; it comes from the site-A values.
        EXPECT_EQ(l[2].mid(54), c.dose ? QStringLiteral("107.2 %") : QString()) << c.location << ' ' << c.insName;
        EXPECT_EQ(l[3].mid(54), c.dose ? QStringLiteral("53.6 %") : QString()) << c.location << ' ' << c.insName;
    }
}

TEST_F(GraphNoteTest, ZeroLogUnsetDatesAndNoteOfSeveralLines)
{
    // A third-octave log that holds none of the values that follow.
    auto log = makeLog(clsLog::modeThirdOctave());
    log->Criterion = 90;
    log->StartTime.setTime(QStringLiteral("08:30:00"));
    log->EndDate.setDate(QStringLiteral("06/03/2024"));
    log->EndTime.Mins = 75;   // no time of day
    log->Note = QStringLiteral("First line\r\nSecond line");
    const QStringList l = lines(BuildGraphNote(*log));
    // Seven fixed lines plus the two lines of the note.
    ASSERT_EQ(l.size(), 9);
    // "Mode:" is padded to 13 characters and the whole left column to 38, so an empty LAeq leaves
    // the line ending at column 54 with its padded label.
    EXPECT_EQ(l[0], QStringLiteral("Mode:        Third Octave             LAeq:           "));
    // A dose not worked out is none, as every other value is.
    EXPECT_EQ(l[2].mid(38), QStringLiteral("Dose %(ET):     "));
    EXPECT_EQ(l[3].mid(38), QStringLiteral("Dose %(MT):     "));
    EXPECT_EQ(l[4].mid(38), QStringLiteral("Amax:           "));
    // An unset date leaves the time alone; an unset time leaves the date and ", ".
    EXPECT_EQ(l[5].left(38), QStringLiteral("Log Start:   08:30:00").leftJustified(38));
    EXPECT_EQ(l[6].left(38), QStringLiteral("Log End:     06/03/2024, ").leftJustified(38));
    EXPECT_EQ(l[7], QStringLiteral("First line"));
    EXPECT_EQ(l[8], QStringLiteral("Second line"));
}

} // namespace
