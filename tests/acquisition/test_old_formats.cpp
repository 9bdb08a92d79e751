// The comma-separated sound formats: the item reader they share, the old sound
// files (".csv", ".hwf", ".hwo": one log, fields by item number) and the sound
// files (".hw2", ".hw4": data sets whose instrument family decides their records).

#include "AcquisitionTesting.h"

#include "CommaItemReader.h"
#include "basOldFormats.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

using namespace acqtest;

namespace {

// ---------------------------------------------------------------------------
// Items and lines

struct ItemCase {
    const char *what;
    const char *text;
    QStringList items;
};

const ItemCase kItemCases[] = {
    {"commas", "a,b,c", {"a", "b", "c"}},
    {"blanks around items", "  a , b\t,c  ", {"a", "b", "c"}},
    {"every line end", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
    {"a quoted item keeps its commas", "\"x, y\",z", {"x, y", "z"}},
    {"text after a closing quote is dropped", "\"q\" junk,r", {"q", "r"}},
    {"an unclosed quote runs to the end", "1,\"rest, of it\r\nall", {"1", "rest, of it\r\nall"}},
    {"empty items between commas", ",a,,b", {"", "a", "", "b"}},
    {"a comma before a line end or an empty line adds no item", "a,\r\n\r\nb,\r\n\n", {"a", "b"}},
    {"only blanks and line ends", "  \r\n \n", {}},
};

TEST(CommaItemReader, SplitsItems)
{
    for (const ItemCase &c : kItemCases) {
        SCOPED_TRACE(c.what);
        CommaItemReader in(QString::fromLatin1(c.text));
        QStringList items;
        QString item;
        while (in.next(item))
            items << item;
        EXPECT_EQ(items, c.items);
    }
}

TEST(CommaItemReader, LinesFollowItemsAndTheEndIsAnError)
{
    CommaItemReader in(QStringLiteral("12,rest of, line\r\nnext line\r\n\r\n7\nlast"));
    EXPECT_EQ(in.item(), QStringLiteral("12"));
    EXPECT_EQ(in.line(), QStringLiteral("rest of, line")) << "the rest of the item's line";
    EXPECT_EQ(in.line(), QStringLiteral("next line"));
    EXPECT_EQ(in.line(), QString()) << "an empty line is a line";
    EXPECT_EQ(in.item(), QStringLiteral("7"));
    EXPECT_EQ(in.line(), QStringLiteral("last")) << "after an item that ended its line: the next line";
    try {
        in.line();
        FAIL() << "a line beyond the end";
    } catch (const AppError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("62: Input past end of file"));
    }
    EXPECT_THROW(in.item(), AppError);
}

// ---------------------------------------------------------------------------
// Old sound files

// An old sound file: header items one per line (item n on line n), then the
// interval rows, one row per line.
QByteArray oldSoundFile(const std::vector<std::pair<int, QString>> &headerItems, int headerCount,
                        const QStringList &rows = {}, const char *lineEnd = "\r\n")
{
    QStringList items(headerCount, QStringLiteral("-"));
    for (const auto &[number, text] : headerItems)
        items[number - 1] = text;
    QStringList lines = items;
    lines += rows;
    const QString eol = QString::fromLatin1(lineEnd);
    return (lines.join(eol) + eol).toLatin1();
}

const std::vector<std::pair<int, QString>> kWorkHeader = {
    {1, "Noise at work survey"},
    {3, " TK123 B 98765 "},
    {5, "Exch Rate: 3"},
    {7, "Criterion:85"},
    {9, "Mode:  IND"},
    {11, "Press shop"},
    {17, "Start: 08:30    01/03/2024"},
    {19, "End:   08:35    01/03/2024"},
    {23, "Frequency Weighting:A"},
    {25, "Time Weighting:Fast"},
    {29, "Leq=85.3"},
    {31, "SEL=120.1"},
    {33, "Dose=45.5%"},
    {37, "Lmax=101.2"},
    {40, "Peak=130.4"},
};

QStringList workRows(int n)
{
    QStringList rows;
    for (int i = 0; i < n; ++i) {
        const int minute = 30 + i;
        rows << QStringLiteral("08:%1,%2,%3,%4,77.7,%5,66.6")
                    .arg(minute % 60, 2, 10, QLatin1Char('0'))
                    .arg(80 + i)
                    .arg(1.5 + i)
                    .arg(95 + i)
                    .arg(128 + i);
    }
    return rows;
}

// An environmental header, every item its layout reads in place.
const std::vector<std::pair<int, QString>> kEnvHeader = {
    {3, "TK221 54321"},
    {5, "Exch Rate: 3"},
    {7, "Criterion:85"},
    {9, "Mode:  ENV"},
    {11, "Park"},
    {17, "Start: 22:58    31/12/2023"},
    {19, "End:   00:02    01/01/2024"},
    {23, "Frequency Weighting:A"},
    {25, "Time Weighting:Fast"},
    {29, "Leq=55.5"},
    {31, "SEL=100.2"},
    {33, "L10=60.5"},
    {37, "L90=45.2"},
    {39, "Lmax: 88.8"},
    {43, "Lmin: 40.4"},
};

// A header with some items put in the place of others.
std::vector<std::pair<int, QString>> withItems(std::vector<std::pair<int, QString>> header,
                                               const std::vector<std::pair<int, QString>> &items)
{
    for (const auto &item : items) {
        const auto same = [&item](const std::pair<int, QString> &h) { return h.first == item.first; };
        header.erase(std::remove_if(header.begin(), header.end(), same), header.end());
        header.push_back(item);
    }
    return header;
}

// A full-octave file: the instrument line, the name, the time and date, the
// weightings and the ten bands.
QStringList octaveLines()
{
    QStringList lines = {QStringLiteral("Instrument: TK123 octave analyser"), QStringLiteral("-"),
                         QStringLiteral("  Boiler room  "), QStringLiteral("Time: 10:20:30"),
                         QStringLiteral("Date: 05/06/24"), QStringLiteral("Frequency weighting: C"),
                         QStringLiteral("Time weighting: Slow")};
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("%1Hz: %2").arg(QLatin1String(kStoredOctaveBands[i])).arg(60 + i);
    return lines;
}

class OldSoundFileTest : public AcquisitionTest {
protected:
    void SetUp() override
    {
        AcquisitionTest::SetUp();
        Options().RecalcOnOpen = false;
    }

    // Opens the file and answers its one data set (null when the open failed).
    std::shared_ptr<clsInsData> read(const QByteArray &bytes, const char *ext = ".csv")
    {
        const QString p = writeFile(QStringLiteral("old%1").arg(++mCount) + QLatin1String(ext), bytes);
        bool ok = false;
        mFile = open(p, &ok);
        if (!ok)
            return nullptr;
        EXPECT_EQ(mFile->InstrumentDatas.count(), 1);
        EXPECT_TRUE(mFile->IsOldStyle());
        return mFile->InstrumentDatas.item(1);
    }
    QString failure() const
    {
        EXPECT_EQ(shell.messages.size(), 1);
        return shell.messages.isEmpty() ? QString() : openFailureReason(shell.messages.at(0).prompt);
    }

    std::shared_ptr<clsFile> mFile;

private:
    int mCount = 0;
};

TEST_F(OldSoundFileTest, NoiseAtWorkHeaderAndIntervals)
{
    // Items of positions 4 and 6 (77.7, 66.6) belong to no field.
    const auto dataSet = read(oldSoundFile(kWorkHeader, 51, workRows(5)));
    ASSERT_TRUE(dataSet);
    EXPECT_EQ(dataSet->NameX, QStringLiteral("TK123 B"));
    EXPECT_EQ(dataSet->InsName(), QStringLiteral("TK123 B"));
    EXPECT_EQ(dataSet->InsSerial, QStringLiteral("98765"));
    ASSERT_EQ(dataSet->Locations.count(), 1);
    EXPECT_EQ(dataSet->LogCount(), 1);
    clsLog &log = *dataSet->Locations.item(1);
    EXPECT_EQ(log.Mode(), clsLog::modeBroadband());
    EXPECT_EQ(log.LocationType(), QStringLiteral("IND"));
    EXPECT_TRUE(log.SaveDoseCalc);
    EXPECT_FALSE(log.IsLnNumbersOn);
    EXPECT_EQ(log.Exchange, 3);
    EXPECT_EQ(log.Criterion, 85);
    EXPECT_EQ(log.Name, QStringLiteral("Press shop"));
    EXPECT_EQ(log.StartDate.FileText(), QStringLiteral("01/03/2024"));
    EXPECT_EQ(log.StartTime.hh_mm(), QStringLiteral("08:30"));
    EXPECT_EQ(log.EndTime.hh_mm(), QStringLiteral("08:35"));
    EXPECT_EQ(log.FreqWeightA(), QStringLiteral("A"));
    EXPECT_EQ(log.TimeWeightA(), QStringLiteral("Fast"));
    EXPECT_FLOAT_EQ(log.LeqCumA(0).Value(), 85.3f);
    EXPECT_FLOAT_EQ(log.SELCumA().Value(), 120.1f);
    EXPECT_FLOAT_EQ(log.DoseETCumA().Value(), 45.5f);
    EXPECT_FLOAT_EQ(log.LmaxCumA(0).Value(), 101.2f);
    EXPECT_FLOAT_EQ(log.PeakCumA().Value(), 130.4f);

    ASSERT_EQ(log.LogIntervals.Count(), 5);
    EXPECT_EQ(log.Interval, 60) << "worked out from the interval times";
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const clsLogInterval interval = log.LogIntervals.Item(i);
        EXPECT_EQ(interval.SampleTime.hh_mm(), QStringLiteral("08:%1").arg(29 + i));
        EXPECT_EQ(interval.SampleDate.FileText(), QStringLiteral("01/03/2024"));
        EXPECT_FLOAT_EQ(interval.LeqA(0).Value(), float(79 + i));
        EXPECT_FLOAT_EQ(interval.DoseA.Value(), 0.5f + float(i));
        EXPECT_FLOAT_EQ(interval.LmaxA(0).Value(), float(94 + i));
        EXPECT_FLOAT_EQ(interval.PeakA.Value(), float(127 + i));
        EXPECT_FLOAT_EQ(interval.LminA(0).Value(), 0.0f);
        EXPECT_FLOAT_EQ(interval.LnA(1, 0).Value(), 0.0f);
    }
}

TEST_F(OldSoundFileTest, EnvironmentalHeaderAndIntervals)
{
    // Rows: time, Leq, Lmax, -, Lmin, -, L10, -, L90; the log passes midnight.
    const QStringList rows = {QStringLiteral("22:58,50,70,1,40,2,55,3,44"),
                              QStringLiteral("22:59,51,71,1,41,2,56,3,45"),
                              QStringLiteral("23:00,52,72,1,42,2,57,3,46"),
                              QStringLiteral("00:01,53,73,1,43,2,58,3,47")};
    const auto dataSet = read(oldSoundFile(kEnvHeader, 55, rows), ".hwf");
    ASSERT_TRUE(dataSet);
    EXPECT_EQ(dataSet->NameX, QStringLiteral("TK221"));
    EXPECT_EQ(dataSet->InsSerial, QStringLiteral("54321"));
    const clsLog &log = *dataSet->Locations.item(1);
    EXPECT_EQ(log.LocationType(), QStringLiteral("ENV"));
    EXPECT_TRUE(log.IsLnNumbersOn);
    EXPECT_EQ(log.LnNumberA(1), 10);
    EXPECT_EQ(log.LnNumberA(2), 90);
    EXPECT_EQ(log.Name, QStringLiteral("Park"));
    EXPECT_FLOAT_EQ(log.LeqCumA(0).Value(), 55.5f);
    EXPECT_FLOAT_EQ(log.LnCumA(1, 0).Value(), 60.5f);
    EXPECT_FLOAT_EQ(log.LnCumA(2, 0).Value(), 45.2f);
    EXPECT_FLOAT_EQ(log.LmaxCumA(0).Value(), 88.8f);
    EXPECT_FLOAT_EQ(log.LminCumA(0).Value(), 40.4f);
    ASSERT_EQ(log.LogIntervals.Count(), 4);
    const clsLogInterval second = log.LogIntervals.Item(2);
    EXPECT_FLOAT_EQ(second.LeqA(0).Value(), 51.0f);
    EXPECT_FLOAT_EQ(second.LmaxA(0).Value(), 71.0f);
    EXPECT_FLOAT_EQ(second.LminA(0).Value(), 41.0f);
    EXPECT_FLOAT_EQ(second.LnA(1, 0).Value(), 56.0f);
    EXPECT_FLOAT_EQ(second.LnA(2, 0).Value(), 45.0f);
    EXPECT_EQ(log.LogIntervals.Item(3).SampleDate.FileText(), QStringLiteral("31/12/2023"));
    EXPECT_EQ(log.LogIntervals.Item(4).SampleDate.FileText(), QStringLiteral("01/01/2024"));
}

TEST_F(OldSoundFileTest, FullOctaveHeaderOnly)
{
    QStringList lines = octaveLines();
    const char *bands[] = {"31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};
    lines << QStringLiteral("16Hz: 99") << QStringLiteral("08:00,1,2,3,4,5,6");   // after item 17: nothing
    const auto dataSet = read((lines.join(QStringLiteral("\n")) + QStringLiteral("\n")).toLatin1());
    ASSERT_TRUE(dataSet);
    EXPECT_EQ(dataSet->InsName(), QStringLiteral("TK123"));
    EXPECT_TRUE(dataSet->NameX.isEmpty());
    EXPECT_TRUE(dataSet->InsSerial.isEmpty());
    ASSERT_EQ(dataSet->Octaves.count(), 1);
    EXPECT_EQ(dataSet->Locations.count(), 0);
    const clsLog &log = *dataSet->Octaves.item(1);
    EXPECT_EQ(log.Mode(), clsLog::modeFullOctave());
    EXPECT_EQ(log.Name, QStringLiteral("Boiler room"));
    EXPECT_EQ(log.StartTime.hh_mm_ss(), QStringLiteral("10:20:30"));
    EXPECT_EQ(log.EndTime.hh_mm_ss(), QStringLiteral("10:20:30"));
    EXPECT_EQ(log.StartDate.Day, 5);
    EXPECT_EQ(log.StartDate.Month, 6);
    EXPECT_EQ(log.StartDate.Year, 24) << "the two digits as read";
    EXPECT_EQ(log.EndDate.Year, 24);
    EXPECT_EQ(log.FreqWeightA(), QStringLiteral("C"));
    EXPECT_EQ(log.TimeWeightA(), QStringLiteral("Slow"));
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(log.LeqCumA(QString::fromLatin1(bands[i])).Value(), float(60 + i)) << bands[i];
    EXPECT_FLOAT_EQ(log.LeqCumA(QStringLiteral("16")).Value(), 0.0f) << "the 16 Hz band is not in the file";
    EXPECT_EQ(log.LogIntervals.Count(), 0);
    EXPECT_FALSE(log.IsChannelBOn);
}

std::vector<std::pair<int, QString>> nimbetHeader(const QString &item13, const QString &item16)
{
    return {
        {1, "TK154 54321"},          {6, "Criterion: 87"},
        {8, "Exchange: 5"},          {11, "\"LEP,d:84.2\""},   // a quoted comma stays in the item
        {13, item13},                {14, "Pa2h: 1.25"},
        {15, "LEPd=83.9"},           {16, item16},
        {17, "Left hand side"},      {18, "Leq=85.3"},
        {19, "Measured time dose:12.5%"}, {20, "Measured time LEPd:82.0"},
        {21, "Dose per hour rate:5.5%"},  {23, "Y"},
        {25, "Nimbet log"},
    };
}

TEST_F(OldSoundFileTest, OldNimbetMeter)
{
    // Rows: time, peak time, dose, Leq, peak.
    const QStringList rows = {QStringLiteral("08:30,08:31,1.5,80.5,120"), QStringLiteral("08:31,08:31,2.5,81.5,121")};
    const auto dataSet = read(
        oldSoundFile(nimbetHeader(QStringLiteral("Dose 45.5%"), QStringLiteral("Start: 08:30    01/03/2024")), 37, rows));
    ASSERT_TRUE(dataSet);
    EXPECT_EQ(dataSet->NameX, QStringLiteral("TK154"));
    EXPECT_EQ(dataSet->InsSerial, QStringLiteral("54321"));
    EXPECT_TRUE(dataSet->IsOldNimbet());
    const clsLog &log = *dataSet->Locations.item(1);
    EXPECT_EQ(log.Mode(), clsLog::modeBroadband());
    EXPECT_FALSE(log.IsLnNumbersOn);
    EXPECT_EQ(log.Criterion, 87);
    EXPECT_EQ(log.Exchange, 5);
    EXPECT_FLOAT_EQ(log.LepdETCumA().Value(), 83.9f) << "item 15 replaces item 11";
    EXPECT_FLOAT_EQ(log.DoseETCumA().Value(), 45.5f);
    EXPECT_FLOAT_EQ(log.Pa2hCumA().Value(), 1.25f);
    EXPECT_EQ(log.Note, QStringLiteral("Left hand side"));
    EXPECT_FLOAT_EQ(log.LeqCumA(0).Value(), 85.3f);
    EXPECT_FLOAT_EQ(log.DoseMTCumA().Value(), 12.5f);
    EXPECT_FLOAT_EQ(log.LepdMTCumA().Value(), 82.0f);
    EXPECT_FLOAT_EQ(log.DoseHourA().Value(), 5.5f);
    EXPECT_TRUE(log.IsLoggingOverLoaded);
    EXPECT_EQ(log.Name, QStringLiteral("Nimbet log"));
    EXPECT_EQ(log.StartDate.FileText(), QStringLiteral("01/03/2024"));
    ASSERT_EQ(log.LogIntervals.Count(), 2);
    const clsLogInterval second = log.LogIntervals.Item(2);
    EXPECT_EQ(second.SampleTime.hh_mm(), QStringLiteral("08:31"));
    EXPECT_EQ(second.PeakTimeA.hh_mm(), QStringLiteral("08:31"));
    EXPECT_FLOAT_EQ(second.DoseA.Value(), 2.5f);
    EXPECT_FLOAT_EQ(second.LeqA(0).Value(), 81.5f);
    EXPECT_FLOAT_EQ(second.PeakA.Value(), 121.0f);
}

TEST_F(OldSoundFileTest, OldNimbetWithoutClockSetting)
{
    const auto dataSet =
        read(oldSoundFile(nimbetHeader(QStringLiteral("Dose 45.5%"), QStringLiteral("Time and date not set")), 37));
    ASSERT_TRUE(dataSet);
    const clsLog &log = *dataSet->Locations.item(1);
    EXPECT_EQ(log.StartDate.Day, 0);
    EXPECT_EQ(log.StartDate.Month, 0);
    EXPECT_EQ(log.StartDate.Year, 0);
    EXPECT_EQ(log.StartTime.hh_mm(), QStringLiteral("00:00"));
}

// The lines of a whole file of each layout, with no interval rows.
enum class Body { Work, Environment, Octave, Nimbet };

QStringList bodyLines(Body body)
{
    const auto lines = [](const QByteArray &bytes) {
        return QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    };
    switch (body) {
    case Body::Work: return lines(oldSoundFile(kWorkHeader, 51));
    case Body::Environment: return lines(oldSoundFile(kEnvHeader, 55));
    case Body::Octave: return octaveLines();
    case Body::Nimbet:
        return lines(oldSoundFile(nimbetHeader(QStringLiteral("Dose 45.5%"), QStringLiteral("Start: 08:30    01/03/2024")), 37));
    }
    return {};
}

struct LayoutCase {
    const char *what;
    QStringList lines;   // put in place of the first lines of a whole file of the layout
    Body body;
    qint16 mode;
    const char *location;
    bool lnOn;
    const char *insName;
};

// The instrument item of layouts 1 and 2 names the instrument again once the
// scan has decided.
const LayoutCase kLayoutCases[] = {
    {"the instrument line decides first", {"Instrument: TK154 Mode:  IND"}, Body::Octave, 1, "", false, "TK154"},
    {"another model's name, then the mode", {"TK123 meter", "Mode:  IND"}, Body::Work, 0, "IND", false, "TK123 B"},
    {"the mode word in any capitals", {"Mode:  ind"}, Body::Work, 0, "IND", false, "TK123 B"},
    {"environmental", {"Mode:  ENV"}, Body::Environment, 0, "ENV", true, "TK221"},
    {"another mode word: octave", {"Mode:  XYZ"}, Body::Octave, 1, "", false, ""},
    // The mode word is characters 8 to 10 of its line, whatever stands before.
    {"the mode word at its characters", {"Mode:< ENV"}, Body::Environment, 0, "ENV", true, "TK221"},
    {"the instrument line without a colon names from its second character", {"ITK154 octave Instrument"},
     Body::Octave, 1, "", false, "TK154"},
    {"an old hand-held meter", {"TK156 12345"}, Body::Nimbet, 0, "", false, "TK156"},
    {"the first deciding line ends the scan", {"Mode:  ENV", "Instrument: TK154"}, Body::Environment, 0, "ENV", true,
     "TK221"},
};

TEST_F(OldSoundFileTest, TheFirstDecidingLineChoosesTheLayout)
{
    for (const LayoutCase &c : kLayoutCases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        QStringList lines = bodyLines(c.body);
        for (qsizetype i = 0; i < c.lines.size(); ++i)
            lines[i] = c.lines[i];
        const auto dataSet = read((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        ASSERT_TRUE(dataSet) << (shell.messages.isEmpty() ? "" : shell.messages.at(0).prompt.toStdString());
        const clsLog &log = logAt(*dataSet, 1);
        EXPECT_EQ(log.Mode(), c.mode);
        EXPECT_EQ(log.LocationType(), QString::fromLatin1(c.location));
        EXPECT_EQ(log.IsLnNumbersOn, c.lnOn);
        if (c.lnOn) {
            EXPECT_EQ(log.LnNumberA(1), 10);
            EXPECT_EQ(log.LnNumberA(2), 90);
        }
        EXPECT_EQ(dataSet->InsName(), QString::fromLatin1(c.insName));
    }
}

// A file of lines, each ended by CR LF.
QByteArray crlfLines(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// The noise-at-work file of six intervals the cases below change: header item n
// on line n, the rows on lines 52 to 57.
QStringList workFileLines()
{
    return QString::fromLatin1(oldSoundFile(kWorkHeader, 51, workRows(6))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QStringList inserted(QStringList lines, qsizetype afterLine, const QString &line)
{
    lines.insert(afterLine, line);
    return lines;
}

QStringList replaced(QStringList lines, qsizetype lineNumber, const QString &line)
{
    lines[lineNumber - 1] = line;
    return lines;
}

struct MisplacedCase {
    const char *what;
    QByteArray bytes;
    const char *message;
};

// The reader picks the fields by their place: a line added before a field moved
// every later one, and a file of six intervals opened without a word as seven,
// with an overall Leq of 7.33 dB and interval times of 66:01. Each line the
// format reads at a place is checked for its label and its kind of value, an
// interval's time is a time of day, and a file that ends inside its header or a
// row is cut short: each is refused, naming the line.
TEST_F(OldSoundFileTest, ALineNotWhereTheFormatPutsItIsRefusedWithItsLine)
{
    const QStringList work = workFileLines();
    const QStringList env = QString::fromLatin1(oldSoundFile(kEnvHeader, 55, {QStringLiteral("22:58,50,70,1,40,2,55,3,44")}))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QStringList nimbet = bodyLines(Body::Nimbet) << QStringLiteral("08:30,08:31,1.5,80.5,120");
    const QByteArray whole = crlfLines(work);
    const MisplacedCase cases[] = {
        {"a line more after the exchange rate", crlfLines(inserted(work, 5, QStringLiteral("-"))),
         "13: Type mismatch (line 7)"},
        {"a line more after the SEL", crlfLines(inserted(work, 31, QStringLiteral("-"))),
         "13: Type mismatch (log \"Press shop\", field \"line 33\")"},
        {"a note after the SEL", crlfLines(inserted(work, 31, QStringLiteral("checked by JS"))),
         "13: Type mismatch (log \"Press shop\", field \"line 33\")"},
        {"a line more before the rows", crlfLines(inserted(work, 51, QStringLiteral("-"))),
         "13: Type mismatch (log \"Press shop\", field \"line 52\")"},
        {"a note between two rows", crlfLines(inserted(work, 54, QStringLiteral("checked by JS"))),
         "13: Type mismatch (log \"Press shop\", field \"line 55\")"},
        {"a row with an item more", crlfLines(replaced(work, 53, work[52] + QStringLiteral(",1"))),
         "13: Type mismatch (log \"Press shop\", field \"line 53\")"},
        // The last row with an item more was taken for a file cut short.
        {"the last row with an item more", crlfLines(replaced(work, 57, work[56] + QStringLiteral(",1"))),
         "13: Type mismatch (log \"Press shop\", field \"line 57\")"},
        {"the last row with a time more", crlfLines(replaced(work, 57, work[56] + QStringLiteral(",08:36"))),
         "13: Type mismatch (log \"Press shop\", field \"line 57\")"},
        {"a row with an item less", crlfLines(replaced(work, 53, QStringLiteral("08:31,81,2.5,96,77.7,129"))),
         "13: Type mismatch (log \"Press shop\", field \"line 54\")"},
        {"an interval at hour 66", crlfLines(replaced(work, 53, QString(work[52]).replace(0, 5, QStringLiteral("66:31")))),
         "13: Type mismatch (log \"Press shop\", field \"line 53\")"},
        {"an interval at hour 24", crlfLines(replaced(work, 53, QString(work[52]).replace(0, 5, QStringLiteral("24:00")))),
         "13: Type mismatch (log \"Press shop\", field \"line 53\")"},
        {"a start at hour 24", crlfLines(replaced(work, 17, QStringLiteral("Start: 24:30    01/03/2024"))),
         "13: Type mismatch (log \"Press shop\", field \"line 17\")"},
        {"cut inside the header", whole.left(whole.size() / 2), nullptr},
        {"cut after a header line", crlfLines(work.mid(0, 20)), "62: Input past end of file (log \"Press shop\", field \"line 20\")"},
        {"cut inside a row", crlfLines(replaced(work.mid(0, 57), 57, QStringLiteral("08:35,85,6.5"))),
         "62: Input past end of file (log \"Press shop\", field \"line 57\")"},
        {"environmental: a line more after the L10", crlfLines(inserted(env, 33, QStringLiteral("-"))),
         "13: Type mismatch (log \"Park\", field \"line 37\")"},
        {"environmental: cut inside a row", crlfLines(replaced(env, 56, QStringLiteral("22:58,50,70"))),
         "62: Input past end of file (log \"Park\", field \"line 56\")"},
        {"octave: a line more after the time", crlfLines(inserted(octaveLines(), 4, QStringLiteral("-"))),
         "13: Type mismatch (log \"Boiler room\", field \"line 5\")"},
        {"octave: cut inside the bands", crlfLines(octaveLines().mid(0, 12)),
         "62: Input past end of file (log \"Boiler room\", field \"line 12\")"},
        // Opened without its 16 kHz band, and another overall Leq.
        {"octave: cut right after the last band's label", crlfLines(octaveLines().mid(0, 16) << QStringLiteral("16kHz:")),
         "62: Input past end of file (log \"Boiler room\", field \"line 17\")"},
        // Cut a character earlier, inside the label, the file was said to hold
        // a line out of place.
        {"octave: cut inside the last band's label", crlfLines(octaveLines().mid(0, 16) << QStringLiteral("16kHz")),
         "62: Input past end of file (log \"Boiler room\", field \"line 17\")"},
        // Whole lines of another form are no label the file ended inside.
        {"octave: the last band's line with a blank for its colon",
         crlfLines(octaveLines().mid(0, 16) << QStringLiteral("16kHz 69")),
         "13: Type mismatch (log \"Boiler room\", field \"line 17\")"},
        {"octave: the last band's line with \"=\" for its colon",
         crlfLines(octaveLines().mid(0, 16) << QStringLiteral("16kHz=69")),
         "13: Type mismatch (log \"Boiler room\", field \"line 17\")"},
        {"octave: cut inside the last band's label, without its line end",
         crlfLines(octaveLines().mid(0, 16) << QStringLiteral("16k")).chopped(2),
         "62: Input past end of file (log \"Boiler room\", field \"line 17\")"},
        {"octave: cut after the last band's first character", crlfLines(octaveLines().mid(0, 16) << QStringLiteral("1")),
         "62: Input past end of file (log \"Boiler room\", field \"line 17\")"},
        // Cut after a blank after it that the item keeps (a no-break space, a
        // quoted item), the band was read as 0.
        {"octave: cut right after the blank after the last band's label",
         crlfLines(octaveLines().mid(0, 16) << QStringLiteral("16kHz: ")),
         "62: Input past end of file (log \"Boiler room\", field \"line 17\")"},
        {"octave: cut right after a no-break space after the last band's label",
         crlfLines(octaveLines().mid(0, 16) << QStringLiteral("16kHz: \u00a0")),
         "62: Input past end of file (log \"Boiler room\", field \"line 17\")"},
        {"octave: cut right after the last band's label and a blank, quoted",
         crlfLines(octaveLines().mid(0, 16) << QStringLiteral("\"16kHz: \"")),
         "62: Input past end of file (log \"Boiler room\", field \"line 17\")"},
        {"hand-held meter: a line more after the exchange rate", crlfLines(inserted(nimbet, 8, QStringLiteral("-"))),
         "13: Type mismatch (line 11)"},
        {"hand-held meter: a peak at hour 66", crlfLines(replaced(nimbet, 38, QStringLiteral("08:30,66:31,1.5,80.5,120"))),
         "13: Type mismatch (log \"Nimbet log\", field \"line 38\")"},
        // An empty line that moved no item (its label-checked items after it fit
        // their places) is no fault of a later value: the value's line is named.
        {"a harmless empty line, then a Leq that is no number",
         crlfLines(replaced(inserted(work, 2, QString()), 30, QStringLiteral("Leq=abc"))),
         "13: Type mismatch (log \"Press shop\", field \"line 30\")"},
        // A number that only begins like one was read as its first digits.
        {"a harmless empty line, then a Leq with a letter O", 
         crlfLines(replaced(inserted(work, 2, QString()), 30, QStringLiteral("Leq=8O.3"))),
         "13: Type mismatch (log \"Press shop\", field \"line 30\")"},
        {"a Leq with its unit", crlfLines(replaced(work, 29, QStringLiteral("Leq=85.3dB"))),
         "13: Type mismatch (log \"Press shop\", field \"line 29\")"},
        // A decimal comma makes two items of one: the Leq was read as 85 and the
        // file refused at the line after it.
        {"a Leq with a decimal comma", crlfLines(replaced(work, 29, QStringLiteral("Leq=85,3"))),
         "13: Type mismatch (log \"Press shop\", field \"line 29\")"},
        {"an interval's dose with text after its digits",
         crlfLines(replaced(work, 53, QStringLiteral("08:31,81,2.5x,96,77.7,129,66.6"))),
         "13: Type mismatch (log \"Press shop\", field \"line 53\")"},
        // The instruments' software writes a point, and a comma ends an item: a
        // quoted decimal comma is no number of the format.
        {"an interval's Leq with a quoted decimal comma",
         crlfLines(replaced(work, 53, QStringLiteral("08:31,\"81,5\",2.5,96,77.7,129,66.6"))),
         "13: Type mismatch (log \"Press shop\", field \"line 53\")"},
    };
    for (const MisplacedCase &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        EXPECT_FALSE(read(c.bytes));
        if (c.message)
            EXPECT_EQ(failure(), QString::fromLatin1(c.message));
        else
            EXPECT_TRUE(failure().startsWith(QStringLiteral("62: Input past end of file"))) << failure().toStdString();
        EXPECT_TRUE(mFile->InstrumentDatas.isEmpty());
    }
}

// What the format lets vary reads as the file it varies: a blank line, the
// end-of-file character of older files at the end or stray between the CR and LF
// of a line end, either line end alone.
TEST_F(OldSoundFileTest, AVariantTheFormatAllowsReadsAsTheFileItVaries)
{
    const QStringList work = workFileLines();
    const QByteArray whole = crlfLines(work);
    const auto dataSet = read(whole);
    ASSERT_TRUE(dataSet) << failure().toStdString();
    ASSERT_EQ(dataSet->Locations.item(1)->LogIntervals.Count(), 6);
    const QString expected = mFile->BuildXmlText(true);
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"a blank line after the SEL", crlfLines(inserted(work, 31, QString()))},
        {"0x1A between the CR and LF after the SEL", QByteArray(whole).replace("SEL=120.1\r\n", "SEL=120.1\r\x1a\n")},
        {"0x1A at the end", whole + "\x1a"},
        {"LF line ends", QByteArray(whole).replace("\r\n", "\n")},
        // The format counts items, not lines: a header line may hold several,
        // as a heading of the rows' seven columns does.
        {"a heading of the rows' columns on one line",
         crlfLines(work.mid(0, 44) + QStringList{QStringLiteral("Time,Leq,Dose,Lmax,-,Peak,-")} + work.mid(51))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        ASSERT_TRUE(read(c.bytes)) << failure().toStdString();
        EXPECT_TRUE(sameBytes(mFile->BuildXmlText(true).toUtf8(), expected.toUtf8()));
    }
}

// The comma file's fields against the damages a file brings: a letter after
// the digits, "1.#INF", a fraction, a no-break space or a blank more around the
// value, a file cut inside a value. A header value is the characters its place
// gives it (the exchange rate character 12, the criterion 11 to 12, a level
// from character 5 or 6 on, after a label ended by ":", "=" or a blank), read
// whole; what lies outside is not read, unless it is the rest of a number the
// place cuts. A dose without its "%" is none; the hand-held meter's overload
// item counts by its numeric value ("6O" overloaded, "-" not). Each is read so,
// or refused naming its line. A dose without "%", "Exch Rate: 3O" and
// "Criterion:85 dB" were refused, a level after a blank was not read.
TEST_F(OldSoundFileTest, EachFieldIsReadAtItsPlaceOrRefusedWithItsLine)
{
    const QString nbsp = QStringLiteral("\u00a0");
    const QStringList work = workFileLines();
    const QStringList env = QString::fromLatin1(oldSoundFile(kEnvHeader, 55, {QStringLiteral("22:58,50,70,1,40,2,55,3,44")}))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QStringList nimbet = bodyLines(Body::Nimbet) << QStringLiteral("08:30,08:31,1.5,80.5,120");
    const auto bytesOf = [](const QStringList &lines) {
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += line.toLatin1() + "\r\n";
        return bytes;
    };
    const auto exchange = [](const clsLog &l) { return QString::number(l.Exchange); };
    const auto criterion = [](const clsLog &l) { return QString::number(l.Criterion); };
    const auto leq = [](const clsLog &l) { return QString::number(l.LeqCumA(0).Value()); };
    const auto l10 = [](const clsLog &l) { return QString::number(l.LnCumA(1, 0).Value()); };
    const auto dose = [](const clsLog &l) { return QString::number(l.DoseETCumA().Value()); };
    const auto measuredDose = [](const clsLog &l) {
        return QString::number(l.DoseMTCumA().Value()) + QLatin1Char('|') + QString::number(l.DoseHourA().Value());
    };
    const auto weighting = [](const clsLog &l) { return l.FreqWeightA(); };
    const auto start = [](const clsLog &l) { return l.StartTime.hh_mm() + QLatin1Char(' ') + l.StartDate.FileText(); };
    const auto rowLeq = [](const clsLog &l) { return QString::number(l.LogIntervals.Item(2).LeqA(0).Value()); };
    const auto overloaded = [](const clsLog &l) { return QString::fromLatin1(l.IsLoggingOverLoaded ? "yes" : "no"); };
    const struct {
        const char *what;
        QByteArray bytes;
        std::function<QString(const clsLog &)> field;
        const char *expected;   // the field as read, or the refusal
    } cases[] = {
        // A letter after the digits: outside its place it is not read.
        {"exchange rate", bytesOf(replaced(work, 5, QStringLiteral("Exch Rate: 3O"))), exchange, "3"},
        {"criterion", bytesOf(replaced(work, 7, QStringLiteral("Criterion:85x"))), criterion, "85"},
        {"criterion and its unit", bytesOf(replaced(work, 7, QStringLiteral("Criterion:85 dB"))), criterion, "85"},
        {"Leq", bytesOf(replaced(work, 29, QStringLiteral("Leq=85.3x"))), leq,
         "13: Type mismatch (log \"Press shop\", field \"line 29\")"},
        {"start", bytesOf(replaced(work, 17, QStringLiteral("Start: 08:3O    01/03/2024"))), start,
         "13: Type mismatch (log \"Press shop\", field \"line 17\")"},
        {"an interval's Leq", bytesOf(replaced(work, 53, QStringLiteral("08:31,81x,2.5,96,77.7,129,66.6"))), rowLeq,
         "13: Type mismatch (log \"Press shop\", field \"line 53\")"},
        {"overload item", bytesOf(replaced(nimbet, 23, QStringLiteral("6O"))), overloaded, "yes"},
        // Infinity as a Windows program wrote it.
        {"exchange rate", bytesOf(replaced(work, 5, QStringLiteral("Exch Rate: 1.#INF"))), exchange, "1"},
        {"Leq", bytesOf(replaced(work, 29, QStringLiteral("Leq=1.#INF"))), leq,
         "6: Infinite number (log \"Press shop\", field \"line 29\")"},
        {"an interval's Leq", bytesOf(replaced(work, 53, QStringLiteral("08:31,1.#INF,2.5,96,77.7,129,66.6"))), rowLeq,
         "6: Infinite number (log \"Press shop\", field \"line 53\")"},
        // A fraction.
        {"exchange rate", bytesOf(replaced(work, 5, QStringLiteral("Exch Rate: 3.5"))), exchange, "3"},
        {"criterion", bytesOf(replaced(work, 7, QStringLiteral("Criterion:85.5"))), criterion, "85"},
        {"start minute", bytesOf(replaced(work, 17, QStringLiteral("Start: 08:30.5    01/03/2024"))), start,
         "13: Type mismatch (log \"Press shop\", field \"line 17\")"},
        {"overload item", bytesOf(replaced(nimbet, 23, QStringLiteral("0.5"))), overloaded, "yes"},
        // A no-break space or a blank more: read where it stays inside the
        // place, refused where it moves a number across the place's edge.
        {"exchange rate", bytesOf(replaced(work, 5, QStringLiteral("Exch Rate: 3") + nbsp)), exchange, "3"},
        {"exchange rate", bytesOf(replaced(work, 5, QStringLiteral("Exch Rate:  3"))), exchange,
         "13: Type mismatch (line 5)"},
        {"criterion", bytesOf(replaced(work, 7, QStringLiteral("Criterion: 85"))), criterion,
         "13: Type mismatch (line 7)"},
        {"criterion", bytesOf(replaced(work, 7, QStringLiteral("Criterion:") + nbsp + QStringLiteral("85"))), criterion,
         "13: Type mismatch (line 7)"},
        {"Leq", bytesOf(replaced(work, 29, QStringLiteral("Leq= 85.3") + nbsp)), leq, "85.3"},
        {"dose", bytesOf(replaced(work, 33, QStringLiteral("Dose= 45.5% "))), dose, "45.5"},
        {"start", bytesOf(replaced(work, 17, QStringLiteral("Start:  08:30    01/03/2024"))), start,
         "13: Type mismatch (log \"Press shop\", field \"line 17\")"},
        {"an interval's Leq", bytesOf(replaced(work, 53, QStringLiteral("08:31, 81") + nbsp + QStringLiteral(",2.5,96,77.7,129,66.6"))),
         rowLeq, "81"},
        {"overload item", bytesOf(replaced(nimbet, 23, QStringLiteral(" Y") + nbsp)), overloaded, "no"},
        {"overload item", bytesOf(replaced(nimbet, 23, QStringLiteral("N"))), overloaded, "no"},
        {"overload item", bytesOf(replaced(nimbet, 23, QStringLiteral("No"))), overloaded, "no"},
        // A label ended by a blank, or without its colon.
        {"Leq", bytesOf(replaced(work, 29, QStringLiteral("Leq 85.3"))), leq, "85.3"},
        {"L10", bytesOf(replaced(env, 33, QStringLiteral("L10 60.5"))), l10, "60.5"},
        {"start", bytesOf(replaced(work, 17, QStringLiteral("Start  08:30    01/03/2024"))), start, "08:30 01/03/2024"},
        {"weighting", bytesOf(replaced(work, 23, QStringLiteral("Frequency Weighting:C-weighted"))), weighting, "C"},
        // A dose without its "%" is no dose.
        {"dose", bytesOf(replaced(work, 33, QStringLiteral("Dose=45.5"))), dose, "0"},
        {"measured dose and dose per hour",
         bytesOf(replaced(replaced(nimbet, 19, QStringLiteral("Measured time dose:12.5")), 21,
                          QStringLiteral("Dose per hour rate:5.5"))),
         measuredDose, "0|0"},
        // A value left blank with the file going on after it reads as 0 (as its
        // last item it is a file cut short: see the octave file above).
        {"Leq", bytesOf(replaced(work, 29, QStringLiteral("Leq= "))), leq, "0"},
        // A file cut inside a value.
        {"Leq", bytesOf(work.mid(0, 28) << QStringLiteral("Leq=8")).chopped(2), leq,
         "62: Input past end of file (log \"Press shop\", field \"line 29\")"},
        {"start", bytesOf(work.mid(0, 16) << QStringLiteral("Start: 08:3")).chopped(2), start,
         "62: Input past end of file (log \"Press shop\", field \"line 17\")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": " << c.bytes.mid(c.bytes.indexOf(':') - 12, 40).constData());
        shell.messages.clear();
        const auto dataSet = read(c.bytes);
        const QString expected = QString::fromUtf8(c.expected);
        if (!dataSet) {
            EXPECT_EQ(failure(), expected);
            continue;
        }
        EXPECT_EQ(c.field(*dataSet->Locations.item(1)), expected);
    }
}

// A value left blank after a label that ends in a blank ("Lmax: ", "31.5Hz: ")
// refused the whole file as a line out of place, though one left blank after
// "Leq=" read 0, and so did the same label once an editor had stripped its
// blank ("Lmax:"); and a no-break space where the blank between a label and its
// value stands ("Exch Rate:" and a no-break space and "3") was not taken for
// that blank. A value left blank reads 0 whatever its label ends in, and a
// no-break space or a tab is a blank there as in any field. A number that runs
// across the edge of its place, a label that is not whole, are still refused.
TEST_F(OldSoundFileTest, AValueLeftBlankOrAfterANoBreakSpaceReadsAtItsPlace)
{
    const QString nbsp = QStringLiteral("\u00a0");
    const QStringList work = workFileLines();
    const QStringList env = QString::fromLatin1(oldSoundFile(kEnvHeader, 55, {QStringLiteral("22:58,50,70,1,40,2,55,3,44")}))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QStringList octave = octaveLines();
    const QStringList nimbet = bodyLines(Body::Nimbet) << QStringLiteral("08:30,08:31,1.5,80.5,120");
    using Log = const clsLog &;
    const auto number = [](float v) { return QString::number(v); };
    const auto exchange = [](Log l) { return QString::number(l.Exchange); };
    const auto criterion = [](Log l) { return QString::number(l.Criterion); };
    const auto start = [](Log l) {
        return l.StartTime.hh_mm() + QStringLiteral(" %1/%2/%3").arg(l.StartDate.Day).arg(l.StartDate.Month).arg(l.StartDate.Year);
    };
    const auto octaveStart = [](Log l) { return l.StartTime.hh_mm_ss(); };
    const auto leq = [&number](Log l) { return number(l.LeqCumA(0).Value()); };
    const auto lmax = [&number](Log l) { return number(l.LmaxCumA(0).Value()); };
    const auto lmin = [&number](Log l) { return number(l.LminCumA(0).Value()); };
    const auto pa2h = [&number](Log l) { return number(l.Pa2hCumA().Value()); };
    const auto bands = [&number](Log l) {
        return number(l.LeqCumA(QStringLiteral("31.5")).Value()) + QLatin1Char('|')
            + number(l.LeqCumA(QStringLiteral("63")).Value()) + QLatin1Char('|')
            + number(l.LeqCumA(QStringLiteral("16k")).Value());
    };
    const struct {
        const char *what;
        QStringList lines;
        std::function<QString(Log)> field;
        const char *expected;   // the field as read, or the refusal
    } cases[] = {
        // Left blank after a label that ends in a blank (the item's blank is
        // no character of the item the reader hands on).
        {"exchange rate", replaced(work, 5, QStringLiteral("Exch Rate: ")), exchange, "0"},
        {"start", replaced(work, 17, QStringLiteral("Start: ")), start, "00:00 0/0/0"},
        {"Lmax", replaced(env, 39, QStringLiteral("Lmax: ")), lmax, "0"},
        {"Lmin", replaced(env, 43, QStringLiteral("Lmin: ")), lmin, "0"},
        {"Lmax after a tab", replaced(env, 39, QStringLiteral("Lmax:\t")), lmax, "0"},
        {"Lmax after a no-break space", replaced(env, 39, QStringLiteral("Lmax:") + nbsp), lmax, "0"},
        {"31.5 Hz band", replaced(octave, 8, QStringLiteral("31.5Hz: ")), bands, "0|61|69"},
        {"criterion", replaced(nimbet, 6, QStringLiteral("Criterion: ")), criterion, "0"},
        {"exchange rate", replaced(nimbet, 8, QStringLiteral("Exchange: ")), exchange, "0"},
        {"Pa2h", replaced(nimbet, 14, QStringLiteral("Pa2h: ")), pa2h, "0"},
        // The same, the label's blank stripped by an editor that drops the
        // blanks at the end of a line: the label without it and nothing after.
        {"exchange rate", replaced(work, 5, QStringLiteral("Exch Rate:")), exchange, "0"},
        {"start", replaced(work, 17, QStringLiteral("Start:")), start, "00:00 0/0/0"},
        {"Lmax", replaced(env, 39, QStringLiteral("Lmax:")), lmax, "0"},
        {"Lmin", replaced(env, 43, QStringLiteral("Lmin:")), lmin, "0"},
        {"31.5 Hz band", replaced(octave, 8, QStringLiteral("31.5Hz:")), bands, "0|61|69"},
        {"criterion", replaced(nimbet, 6, QStringLiteral("Criterion:")), criterion, "0"},
        {"exchange rate", replaced(nimbet, 8, QStringLiteral("Exchange:")), exchange, "0"},
        {"Pa2h", replaced(nimbet, 14, QStringLiteral("Pa2h:")), pa2h, "0"},
        // Left blank after a label without a blank, as before.
        {"Leq", replaced(work, 29, QStringLiteral("Leq=")), leq, "0"},
        // A no-break space or a tab for the blank between label and value.
        {"exchange rate", replaced(work, 5, QStringLiteral("Exch Rate:") + nbsp + QStringLiteral("3")), exchange, "3"},
        {"exchange rate", replaced(work, 5, QStringLiteral("Exch Rate:\t3")), exchange, "3"},
        {"start", replaced(work, 17, QStringLiteral("Start:") + nbsp + QStringLiteral("08:30    01/03/2024")), start,
         "08:30 1/3/2024"},
        {"Lmax", replaced(env, 39, QStringLiteral("Lmax:") + nbsp + QStringLiteral("88.8")), lmax, "88.8"},
        {"63 Hz band", replaced(octave, 9, QStringLiteral("63Hz:") + nbsp + QStringLiteral("61")), bands, "60|61|69"},
        {"octave time", replaced(octave, 4, QStringLiteral("Time:") + nbsp + QStringLiteral("10:20:30")), octaveStart,
         "10:20:30"},
        {"Pa2h", replaced(nimbet, 14, QStringLiteral("Pa2h:") + nbsp + QStringLiteral("1.25")), pa2h, "1.25"},
        {"Lmax of many digits", replaced(env, 39, QStringLiteral("Lmax:") + nbsp + QStringLiteral("88.8000000000000000001")),
         lmax, "88.8"},
        // Still refused: a number a blank more moves across the edge of its
        // place, a label that is not whole.
        {"exchange rate", replaced(work, 5, QStringLiteral("Exch Rate:") + nbsp + nbsp + QStringLiteral("3")), exchange,
         "13: Type mismatch (line 5)"},
        {"a band without its colon", replaced(octave, 8, QStringLiteral("31.5Hz 60")), bands,
         "13: Type mismatch (log \"Boiler room\", field \"line 8\")"},
        {"Lmax without its colon", replaced(env, 39, QStringLiteral("Lmax")), lmax,
         "13: Type mismatch (log \"Park\", field \"line 39\")"},
        {"Leq without its \"=\"", replaced(work, 29, QStringLiteral("Leq")), leq,
         "13: Type mismatch (log \"Press shop\", field \"line 29\")"},
        {"exchange rate, its label cut", replaced(work, 5, QStringLiteral("Exch Rate")), exchange,
         "13: Type mismatch (line 5)"},
        {"a band without its colon or blank", replaced(octave, 8, QStringLiteral("31.5Hz")), bands,
         "13: Type mismatch (log \"Boiler room\", field \"line 8\")"},
        // As the file's last item, a label without its value is a file cut short.
        {"16 kHz band, the file's last item", replaced(octave, 17, QStringLiteral("16kHz:")), bands,
         "62: Input past end of file (log \"Boiler room\", field \"line 17\")"},
    };
    // A no-break space is byte A0 in Windows-1252, and two bytes in UTF-8: both
    // are the same character.
    const struct {
        const char *what;
        const char *eol;
        bool utf8;
    } forms[] = {{"Windows-1252, CR LF", "\r\n", false}, {"Windows-1252, LF", "\n", false}, {"UTF-8 with its mark", "\r\n", true}};
    for (const auto &c : cases) {
        for (const auto &form : forms) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << form.what);
            shell.messages.clear();
            const QString eol = QLatin1String(form.eol);
            const QString text = c.lines.join(eol) + eol;
            const auto dataSet = read(form.utf8 ? "\xEF\xBB\xBF" + text.toUtf8() : text.toLatin1());
            const QString expected = QString::fromUtf8(c.expected);
            if (!dataSet) {
                EXPECT_EQ(failure(), expected);
                continue;
            }
            EXPECT_EQ(c.field(logAt(*dataSet, 1)), expected);
        }
    }
}

// A file cut anywhere after the line that names its layout is cut short: it
// opens (cut where a row or the file may end, or inside a last value, which
// nothing shows), or it is refused as cut short, never as holding a line out of
// place nor with another error of the value it cuts ("5: Invalid procedure call"
// for a hand-held meter's dose cut before its "%").
TEST_F(OldSoundFileTest, AFileCutAnywhereIsCutShort)
{
    const struct {
        const char *what;
        QByteArray bytes;
        const char *decidingLine;
    } files[] = {
        {"noise at work", oldSoundFile(kWorkHeader, 51, workRows(2)), "Mode:  IND\r\n"},
        {"environmental", oldSoundFile(kEnvHeader, 55, {QStringLiteral("22:58,50,70,1,40,2,55,3,44")}), "Mode:  ENV\r\n"},
        {"octave", crlfLines(octaveLines()), "analyser\r\n"},
        {"hand-held meter",
         oldSoundFile(nimbetHeader(QStringLiteral("Dose 45.5%"), QStringLiteral("Start: 08:30    01/03/2024")), 37,
                      {QStringLiteral("08:30,08:31,1.5,80.5,120")}),
         "54321\r\n"},
    };
    for (const auto &f : files) {
        const qsizetype decided = f.bytes.indexOf(f.decidingLine) + qsizetype(qstrlen(f.decidingLine));
        for (qsizetype length = decided; length < f.bytes.size(); ++length) {
            SCOPED_TRACE(testing::Message() << f.what << " cut after " << f.bytes.left(length).right(20).constData());
            shell.messages.clear();
            if (!read(f.bytes.left(length))) {
                EXPECT_TRUE(failure().startsWith(QStringLiteral("62: Input past end of file"))) << failure().toStdString();
            }
        }
    }
}

TEST_F(OldSoundFileTest, MoreItemsThanA16BitCount)
{
    // 51 header items and 6000 rows of 7: over 42,000 items.
    const auto dataSet = read(oldSoundFile(kWorkHeader, 51, workRows(6000)));
    ASSERT_TRUE(dataSet) << failure().toStdString();
    const clsLog &log = *dataSet->Locations.item(1);
    ASSERT_EQ(log.LogIntervals.Count(), 6000);
    const clsLogInterval last = log.LogIntervals.Item(6000);
    EXPECT_FLOAT_EQ(last.LeqA(0).Value(), 6079.0f);
    EXPECT_FLOAT_EQ(last.PeakA.Value(), 6127.0f);
}

struct OldFailureCase {
    const char *what;
    QByteArray bytes;
    const char *message;   // nullptr: the path of the missing file
};

TEST_F(OldSoundFileTest, DamagedFilesAreRefusedWithAReason)
{
    const OldFailureCase cases[] = {
        {"no line decides the layout", "just,some\r\ncomma,separated,text\r\n",
         "File not compatible with CorvexPro"},
        {"the dose of a hand-held meter without a %",
         oldSoundFile(nimbetHeader(QStringLiteral("Dose 45.5"), QStringLiteral("-")), 37),
         "5: Invalid procedure call or argument"},
        {"a % before the dose's position", oldSoundFile(nimbetHeader(QStringLiteral("D%se 45.5%"), QStringLiteral("-")), 37),
         "5: Invalid procedure call or argument"},
        {"a whole number beyond 16 bits",
         oldSoundFile({{1, "TK154 54321"}, {6, "Criterion: 99999"}}, 10), "6: Number too large (line 6)"},
    };
    for (const OldFailureCase &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        bool escaped = false;
        try {
            EXPECT_FALSE(read(c.bytes, ".hwf"));
        } catch (const AppError &) {
            escaped = true;
        }
        ASSERT_FALSE(escaped) << "an error escaped the open";
        EXPECT_EQ(failure(), QString::fromLatin1(c.message));
        EXPECT_TRUE(mFile->InstrumentDatas.isEmpty());
    }
}

// A log whose length cannot be worked out (a start without an end: 1900 to 2023
// is beyond the seconds the values are worked out with) opens; its Ln values are
// not known to cover 5 minutes, so they are not offered, and the file it is
// saved as opens again.
TEST_F(OldSoundFileTest, ALengthThatCannotBeWorkedOutOpensAndSaves)
{
    const auto dataSet = read(oldSoundFile(withItems(kEnvHeader, {{19, "End:   00:00    00/00/0000"}}), 55, {}));
    ASSERT_TRUE(dataSet) << failure().toStdString();
    clsLog &log = *dataSet->Locations.item(1);
    ASSERT_NE(log.LnNumberA(1), 0);
    EXPECT_FALSE(log.IsLnCumulativeValid(1, 1));
    EXPECT_FALSE(log.IsLnValid(1, 1));

    mFile->FileName = path(QStringLiteral("no-end.xml"));
    mFile->FileSave();
    bool ok = false;
    auto again = open(mFile->FileName, &ok);
    ASSERT_TRUE(ok) << (shell.messages.isEmpty() ? std::string() : shell.messages.back().prompt.toStdString());
    EXPECT_EQ(withoutDisplayChoices(again->BuildXmlText(true)), withoutDisplayChoices(mFile->BuildXmlText(true)));
}

TEST_F(OldSoundFileTest, DamagedCopiesAreSurvived)
{
    const QStringList envRows = {QStringLiteral("22:58,50,70,1,40,2,55,3,44"), QStringLiteral("00:01,53,73,1,43,2,58,3,47")};
    expectDamageSurvived(QStringLiteral("work.csv"), oldSoundFile(kWorkHeader, 51, workRows(5)));
    expectDamageSurvived(QStringLiteral("env.hwf"), oldSoundFile(kEnvHeader, 55, envRows));
    expectDamageSurvived(QStringLiteral("nimbet.hwo"),
                         oldSoundFile(nimbetHeader(QStringLiteral("Dose 45.5%"), QStringLiteral("Start: 08:30    01/03/2024")),
                                      37, {QStringLiteral("08:30,08:31,1.5,80.5,120")}));
}

TEST_F(OldSoundFileTest, AMissingFileCannotBeOpened)
{
    for (const char *ext : {".csv", ".hwf", ".hwo", ".hw2", ".hw4"}) {
        SCOPED_TRACE(ext);
        shell.messages.clear();
        const QString missing = path(QStringLiteral("missing") + QLatin1String(ext));
        bool ok = true;
        open(missing, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(failure(), QStringLiteral("Unable to open ") + missing);
    }
}

// ---------------------------------------------------------------------------
// Sound files

QByteArray lines(const QStringList &l, const char *lineEnd = "\r\n")
{
    const QString eol = QString::fromLatin1(lineEnd);
    return (l.join(eol) + eol).toLatin1();
}

// A Gradwell broadband log: header, body up to the interval count, plot flags.
QStringList gradwellLog(const QString &name, const QString &location, const QStringList &intervals,
                        const QString &flags = QStringLiteral("Y,N,Y,N,Y,N,Y,Y"))
{
    const bool env = location == QLatin1String("ENV");
    return QStringList{
               name,
               QStringLiteral("4"),
               QStringLiteral("01,03,2024,08,00,05,01,03,2024,08,02,00,80,3"),
               QStringLiteral("A"),
               QStringLiteral("Fast"),
               location,
               env ? QStringLiteral("75.5,95.5,45.5,80.1,x,50.2,110.3") : QStringLiteral("85.5,99.5,42.5,130.1,x,y,112.3"),
               QStringLiteral("02,03,2024,08,30,15,03,03,2024,09,45,16"),
               QStringLiteral("  A note  "),
               QString::number(intervals.size()),
               flags,
           }
        + intervals;
}

const QStringList kEnvIntervals = {QStringLiteral("08,00,08,00,10,08,00,20,x,95.0,75.0,45.0,80.0,x,50.0"),
                                   QStringLiteral("08,01,08,01,11,08,01,21,x,96.0,76.0,46.0,81.0,x,51.0")};
const QStringList kIndIntervals = {QStringLiteral("08,00,08,00,10,08,00,20,x,1.5,85.0,99.0,130.0,x,y"),
                                   QStringLiteral("08,01,08,01,11,08,01,21,x,2.5,86.0,98.0,131.0,x,y")};

QStringList octaveLog()
{
    return {QStringLiteral("Octave log"),         QStringLiteral("04,03,2024,10,11,12"),
            QStringLiteral("C"),                  QStringLiteral("Slow"),
            QStringLiteral("Auto"),               QStringLiteral("60,61,62,63,64,65,66,67,68,69"),
            QStringLiteral("  Octave note  ")};
}

class SoundFileTest : public OldSoundFileTest {
protected:
    std::shared_ptr<clsFile> readAll(const QByteArray &bytes, bool *ok, const char *ext = ".hw2")
    {
        const QString p = writeFile(QStringLiteral("s%1").arg(++mN) + QLatin1String(ext), bytes);
        return open(p, ok);
    }

private:
    int mN = 0;
};

TEST_F(SoundFileTest, GradwellDataSetWithBothLocationsAndAnOctaveLog)
{
    QStringList text = {QStringLiteral("1"), QStringLiteral("Site,TK123 B,12345,7,a,b,c,d,e,2")};
    text += gradwellLog(QStringLiteral("Env log"), QStringLiteral("ENV"), kEnvIntervals);
    text += gradwellLog(QStringLiteral("Work log"), QStringLiteral("IND"), kIndIntervals,
                        QStringLiteral("N,Y,N,Y,N,Y,Y,y"));
    text << QStringLiteral("1");
    text += octaveLog();
    bool ok = false;
    auto f = readAll(lines(text), &ok);
    ASSERT_TRUE(ok) << failure().toStdString();
    EXPECT_TRUE(f->IsOldStyle());
    ASSERT_EQ(f->InstrumentDatas.count(), 1);
    clsInsData &d = *f->InstrumentDatas.item(1);
    EXPECT_EQ(d.NameX, QStringLiteral("Site"));
    EXPECT_EQ(d.InsName(), QStringLiteral("TK123 B"));
    EXPECT_EQ(d.InsSerial, QStringLiteral("12345"));
    EXPECT_EQ(d.InsType, 7);
    ASSERT_EQ(d.Locations.count(), 2);
    ASSERT_EQ(d.Octaves.count(), 1);

    const clsLog &env = *d.Locations.item(1);
    EXPECT_EQ(env.Name, QStringLiteral("Env log"));
    EXPECT_EQ(env.Number, 4);
    EXPECT_EQ(env.InsName, QStringLiteral("TK123 B"));
    EXPECT_TRUE(env.SaveDoseCalc);
    EXPECT_EQ(env.StartDate.FileText(), QStringLiteral("01/03/2024"));
    EXPECT_EQ(env.StartTime.hh_mm_ss(), QStringLiteral("08:00:05"));
    EXPECT_EQ(env.EndTime.hh_mm_ss(), QStringLiteral("08:02:00"));
    EXPECT_EQ(env.Criterion, 80);
    EXPECT_EQ(env.FreqWeightA(), QStringLiteral("A"));
    EXPECT_EQ(env.TimeWeightA(), QStringLiteral("Fast"));
    EXPECT_EQ(env.LocationType(), QStringLiteral("ENV"));
    EXPECT_TRUE(env.IsLnNumbersOn);
    EXPECT_EQ(env.LnNumberA(1), 10);
    EXPECT_EQ(env.LnNumberA(2), 90);
    EXPECT_FLOAT_EQ(env.LeqCumA(0).Value(), 75.5f);
    EXPECT_FLOAT_EQ(env.LmaxCumA(0).Value(), 95.5f);
    EXPECT_FLOAT_EQ(env.LminCumA(0).Value(), 45.5f);
    EXPECT_FLOAT_EQ(env.LnCumA(1, 0).Value(), 80.1f);
    EXPECT_FLOAT_EQ(env.LnCumA(2, 0).Value(), 50.2f);
    EXPECT_FLOAT_EQ(env.SELCumA().Value(), 110.3f);
    EXPECT_FLOAT_EQ(env.DoseETCumA().Value(), 0.0f);
    EXPECT_EQ(env.LmaxCumTimeA.hh_mm_ss(), QStringLiteral("08:30:15"));
    EXPECT_EQ(env.LminCumDateA.FileText(), QStringLiteral("03/03/2024"));
    EXPECT_EQ(env.LminCumTimeA.hh_mm_ss(), QStringLiteral("09:45:16"));
    EXPECT_EQ(env.Note, QStringLiteral("A note"));
    ASSERT_EQ(env.LogIntervals.Count(), 2);
    EXPECT_EQ(env.Interval, 60);
    const clsLogInterval e2 = env.LogIntervals.Item(2);
    EXPECT_EQ(e2.SampleTime.hh_mm(), QStringLiteral("08:01"));
    EXPECT_EQ(e2.SampleDate.FileText(), QStringLiteral("01/03/2024"));
    EXPECT_EQ(e2.LminTimeA.hh_mm_ss(), QStringLiteral("08:01:11"));
    EXPECT_EQ(e2.LmaxTimeA.hh_mm_ss(), QStringLiteral("08:01:21"));
    EXPECT_FLOAT_EQ(e2.LmaxA(0).Value(), 96.0f);
    EXPECT_FLOAT_EQ(e2.LeqA(0).Value(), 76.0f);
    EXPECT_FLOAT_EQ(e2.LminA(0).Value(), 46.0f);
    EXPECT_FLOAT_EQ(e2.LnA(1, 0).Value(), 81.0f);
    EXPECT_FLOAT_EQ(e2.LnA(2, 0).Value(), 51.0f);
    EXPECT_FLOAT_EQ(e2.DoseA.Value(), 0.0f);
    EXPECT_EQ(e2.PeakTimeA.getTimeAsSeconds(), 0);

    const clsLog &work = *d.Locations.item(2);
    EXPECT_EQ(work.LocationType(), QStringLiteral("IND"));
    EXPECT_FALSE(work.IsLnNumbersOn);
    EXPECT_FLOAT_EQ(work.DoseETCumA().Value(), 42.5f);
    EXPECT_FLOAT_EQ(work.PeakCumA().Value(), 130.1f);
    EXPECT_FLOAT_EQ(work.LminCumA(0).Value(), 0.0f);
    EXPECT_FLOAT_EQ(work.SELCumA().Value(), 112.3f);
    EXPECT_EQ(work.PeakCumDateA.FileText(), QStringLiteral("03/03/2024"));
    EXPECT_EQ(work.PeakCumTimeA.hh_mm_ss(), QStringLiteral("09:45:16"));
    const clsLogInterval w1 = work.LogIntervals.Item(1);
    EXPECT_EQ(w1.LmaxTimeA.hh_mm_ss(), QStringLiteral("08:00:10"));
    EXPECT_EQ(w1.PeakTimeA.hh_mm_ss(), QStringLiteral("08:00:20"));
    EXPECT_EQ(w1.LminTimeA.getTimeAsSeconds(), 0);
    EXPECT_FLOAT_EQ(w1.DoseA.Value(), 1.5f);
    EXPECT_FLOAT_EQ(w1.LeqA(0).Value(), 85.0f);
    EXPECT_FLOAT_EQ(w1.LmaxA(0).Value(), 99.0f);
    EXPECT_FLOAT_EQ(w1.PeakA.Value(), 130.0f);
    EXPECT_FLOAT_EQ(w1.LminA(0).Value(), 0.0f);

    // Plot flags, channel A, both charts: only "Y" is yes; the overload flag never is.
    // On the cumulative chart a value the log lacks is not plotted, as a data
    // file's flags are decided once its log has loaded.
    const qint16 keys[] = {clsLogOptions::eLeq,   clsLogOptions::eLmax, clsLogOptions::eLmin,     clsLogOptions::ePeak,
                           clsLogOptions::eDoseET, clsLogOptions::eLn1, clsLogOptions::eOverload, clsLogOptions::eLn2};
    const bool envFlags[] = {true, false, true, false, true, false, false, true};
    const bool workFlags[] = {false, true, false, true, false, true, false, false};
    for (int i = 0; i < 8; ++i) {
        for (qint16 chart : {1, 2}) {
            for (const auto &[log, flags] : {std::pair{&env, envFlags}, std::pair{&work, workFlags}}) {
                const bool shown = chart == 2 || log->objLogOptions.Plottable(1, chart, keys[i]);
                EXPECT_EQ(log->objLogOptions.StoredPlotted(1, chart, keys[i]), flags[i] && shown)
                    << log->Name.toStdString() << ", flag " << i;
            }
        }
    }

    const clsLog &octave = *d.Octaves.item(1);
    EXPECT_EQ(octave.Mode(), clsLog::modeFullOctave());
    EXPECT_EQ(octave.Name, QStringLiteral("Octave log"));
    EXPECT_EQ(octave.StartDate.FileText(), QStringLiteral("04/03/2024"));
    EXPECT_EQ(octave.EndDate.FileText(), QStringLiteral("04/03/2024"));
    EXPECT_EQ(octave.EndTime.hh_mm_ss(), QStringLiteral("10:11:12"));
    EXPECT_EQ(octave.FreqWeightA(), QStringLiteral("C"));
    EXPECT_EQ(octave.OctaveType(), QStringLiteral("Auto"));
    EXPECT_FLOAT_EQ(octave.LeqCumA(QStringLiteral("31.5")).Value(), 60.0f);
    EXPECT_FLOAT_EQ(octave.LeqCumA(QStringLiteral("16k")).Value(), 69.0f);
    EXPECT_FLOAT_EQ(octave.LeqCumA(QStringLiteral("16")).Value(), 0.0f);
    EXPECT_EQ(octave.Note, QStringLiteral("Octave note"));
    EXPECT_TRUE(octave.SaveDoseCalc);
}

// An old hand-held meter's log: start 23:50 on 31/12/2023, a 10-minute interval,
// then the optional exchange rate and note and the counts.
QStringList nimbetLog(const QString &exchangeAndNote, int intervals, int peaks)
{
    QStringList l = {QStringLiteral("Dose log"), QStringLiteral("1"),
                     QStringLiteral("x,23,50,00,31,12,2023,a,b,c,85,100.5,50.2,85.0,82.0,12.5,101.1,84.9,1.25,1,10"),
                     exchangeAndNote + QStringLiteral(",%1,%2,Y,N").arg(intervals).arg(peaks)};
    for (int i = 0; i < intervals; ++i)
        l << QStringLiteral("%1,%2").arg(50 + i).arg(80 + i);
    for (int i = 0; i < peaks; ++i)
        l << QStringLiteral("10,2%1,30,0.5").arg(i);
    return l;
}

TEST_F(SoundFileTest, OldNimbetLogTimesFollowTheInterval)
{
    QStringList text = {QStringLiteral("1"), QStringLiteral("Dosimeter,TK154,54321,4,a,b,c,d,e,1")};
    text += nimbetLog(QStringLiteral("3,Left ear"), 2, 2);
    bool ok = false;
    auto f = readAll(lines(text, "\n"), &ok, ".hw4");
    ASSERT_TRUE(ok) << failure().toStdString();
    const clsLog &log = *f->InstrumentDatas.item(1)->Locations.item(1);
    EXPECT_EQ(log.InsName, QStringLiteral("TK154"));
    EXPECT_EQ(log.StartTime.hh_mm_ss(), QStringLiteral("23:50:00"));
    EXPECT_EQ(log.StartDate.FileText(), QStringLiteral("31/12/2023"));
    EXPECT_EQ(log.Criterion, 85);
    EXPECT_FLOAT_EQ(log.DoseETCumA().Value(), 100.5f);
    EXPECT_FLOAT_EQ(log.DoseMTCumA().Value(), 50.2f);
    EXPECT_FLOAT_EQ(log.LepdETCumA().Value(), 85.0f);
    EXPECT_FLOAT_EQ(log.LepdMTCumA().Value(), 82.0f);
    EXPECT_FLOAT_EQ(log.DoseHourA().Value(), 12.5f);
    EXPECT_FLOAT_EQ(log.LmaxCumA(0).Value(), 101.1f);
    EXPECT_FLOAT_EQ(log.LeqCumA(0).Value(), 84.9f);
    EXPECT_FLOAT_EQ(log.Pa2hCumA().Value(), 1.25f);
    EXPECT_TRUE(log.IsLoggingOverLoaded);
    EXPECT_EQ(log.Interval, 600);
    EXPECT_EQ(log.Exchange, 3);
    EXPECT_EQ(log.Note, QStringLiteral("Left ear"));
    EXPECT_TRUE(log.objLogOptions.StoredPlotted(1, 1, clsLogOptions::eDoseET));
    EXPECT_FALSE(log.objLogOptions.StoredPlotted(1, 2, clsLogOptions::eLeq));

    ASSERT_EQ(log.LogIntervals.Count(), 2);
    const clsLogInterval first = log.LogIntervals.Item(1);
    const clsLogInterval second = log.LogIntervals.Item(2);
    EXPECT_EQ(first.SampleTime.hh_mm(), QStringLiteral("23:50"));
    EXPECT_EQ(first.SampleDate.FileText(), QStringLiteral("31/12/2023"));
    EXPECT_EQ(second.SampleTime.hh_mm(), QStringLiteral("00:00"));
    EXPECT_EQ(second.SampleDate.FileText(), QStringLiteral("01/01/2024"));
    EXPECT_FLOAT_EQ(second.DoseA.Value(), 51.0f);
    EXPECT_FLOAT_EQ(second.LeqA(0).Value(), 81.0f);
    EXPECT_FLOAT_EQ(second.LminA(0).Value(), 0.0f);
    EXPECT_EQ(second.PeakTimeA.getTimeAsSeconds(), 0);
    // The log ends as its last interval does.
    EXPECT_EQ(log.EndDate.FileText(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(log.EndTime.hh_mm(), QStringLiteral("00:10"));

    ASSERT_EQ(log.Peaks.count(), 2);
    EXPECT_EQ(log.Peaks.item(2)->PeakTime.hh_mm_ss(), QStringLiteral("10:21:30"));
    EXPECT_FLOAT_EQ(log.Peaks.item(2)->SampleDuration, 0.5f);
}

struct ExchangeNoteCase {
    const char *items;
    qint16 exchange;
    const char *note;
};

TEST_F(SoundFileTest, OldNimbetExchangeRateAndNoteMayBeMissing)
{
    const ExchangeNoteCase cases[] = {
        {"3,Left ear", 3, "Left ear"},
        {"4", 4, ""},           // then the interval count follows at once
        {"Left ear", 0, "Left ear"},
        {"0", 0, "0"},          // not a positive number: the note
        // A note that begins with digits was taken for the exchange rate, and the
        // interval count after it for the note.
        {"3rd floor", 0, "3rd floor"},
        {"5,2nd shift", 5, "2nd shift"},
        // A note that spells what no number can be is a note, not a number
        // refused.
        {"Nan", 0, "Nan"},
        {"4,Infinity", 4, "Infinity"},
    };
    for (const ExchangeNoteCase &c : cases) {
        SCOPED_TRACE(c.items);
        shell.messages.clear();
        QStringList text = {QStringLiteral("1"), QStringLiteral("Dosimeter,TK156,54321,4,a,b,c,d,e,1")};
        text += nimbetLog(QString::fromLatin1(c.items), 3, 1);
        bool ok = false;
        auto f = readAll(lines(text), &ok, ".hw4");
        ASSERT_TRUE(ok) << failure().toStdString();
        const clsLog &log = *f->InstrumentDatas.item(1)->Locations.item(1);
        EXPECT_EQ(log.Exchange, c.exchange);
        EXPECT_EQ(log.Note, QString::fromLatin1(c.note));
        EXPECT_EQ(log.LogIntervals.Count(), 3);
        EXPECT_EQ(log.Peaks.count(), 1);
    }
}

TEST_F(SoundFileTest, OldNimbetLogWithoutIntervalsKeepsItsEnd)
{
    QStringList text = {QStringLiteral("1"), QStringLiteral("Dosimeter,TK154,54321,4,a,b,c,d,e,1")};
    // With an exchange rate, an interval count of 0 would be taken for the note.
    text += nimbetLog(QStringLiteral("3,Quiet"), 0, 0);
    bool ok = false;
    auto f = readAll(lines(text), &ok, ".hw4");
    ASSERT_TRUE(ok) << failure().toStdString();
    const clsLog &log = *f->InstrumentDatas.item(1)->Locations.item(1);
    EXPECT_EQ(log.LogIntervals.Count(), 0);
    const clsDate unset;
    EXPECT_EQ(log.EndDate.Day, unset.Day);
    EXPECT_EQ(log.EndDate.Year, unset.Year);
    EXPECT_EQ(log.EndTime.getTimeAsSeconds(), 0);
}

// The sound file's fields against the damages a file brings: a letter after
// the digits, "1.#INF", a fraction in a whole number, a no-break space or a
// blank more around the value, a file cut inside a record. Each is read as
// written, or refused naming its line; the old dose meter's overload item
// counts by its numeric value ("6O" is overloaded). An old dose meter's exchange rate with
// a Windows no-break space after it was taken for the note ("4 "), and the
// interval count after it refused the file; a data-set count that is no number
// was refused naming no line.
TEST_F(SoundFileTest, EachFieldIsReadWholeOrRefusedWithItsLine)
{
    const QString nbsp = QStringLiteral("\u00a0");
    // A Gradwell data set of one environmental log: lines 3 to 15 hold the log,
    // its levels on line 9, its second interval on line 15.
    const QStringList gradwell = QStringList{QStringLiteral("1"), QStringLiteral("Site,TK123,1,0,a,b,c,d,e,1")}
        + gradwellLog(QStringLiteral("Env log"), QStringLiteral("ENV"), kEnvIntervals) + QStringList{QStringLiteral("0")};
    // An old dose meter's data set: the exchange rate and the note on line 6.
    const auto doseMeter = [](const QString &exchangeAndNote) {
        return QStringList{QStringLiteral("1"), QStringLiteral("Dosimeter,TK156,54321,4,a,b,c,d,e,1")}
            + nimbetLog(exchangeAndNote, 3, 1);
    };
    const auto item = [](QStringList text, int line, int index, const QString &value) {
        QStringList items = text[line - 1].split(QLatin1Char(','));
        items[index] = value;
        text[line - 1] = items.join(QLatin1Char(','));
        return text;
    };
    using Log = const clsLog &;
    const auto leq = [](Log l) { return QString::number(l.LeqCumA(0).Value()); };
    const auto number = [](Log l) { return QString::number(l.Number); };
    const auto criterion = [](Log l) { return QString::number(l.Criterion); };
    const auto rule = [](Log l) {
        return QStringLiteral("%1 %2 %3").arg(l.Exchange).arg(l.Note).arg(l.LogIntervals.Count());
    };
    const auto intervalLeq = [](Log l) { return QString::number(l.LogIntervals.Item(2).LeqA(0).Value()); };
    const auto count = [](Log l) { return l.Name; };
    const auto overloaded = [](Log l) { return QString::fromLatin1(l.IsLoggingOverLoaded ? "yes" : "no"); };
    const struct {
        const char *what;
        QStringList text;
        std::function<QString(Log)> field;
        const char *expected;   // the field as read, or the refusal
    } cases[] = {
        // A letter after the digits.
        {"data-set count", item(gradwell, 1, 0, QStringLiteral("1x")), count, "13: Type mismatch (line 1)"},
        {"log number", item(gradwell, 4, 0, QStringLiteral("4O")), number,
         "13: Type mismatch (log \"Env log\", field \"line 4\")"},
        {"Leq", item(gradwell, 9, 0, QStringLiteral("75.5x")), leq,
         "13: Type mismatch (log \"Env log\", field \"line 9\")"},
        {"exchange rate, then a note", doseMeter(QStringLiteral("3O,Left ear")), rule,
         "13: Type mismatch (log \"Dose log\", field \"line 6\")"},
        // The overload item counts by its numeric value as far as it forms one.
        {"overload item", item(doseMeter(QStringLiteral("4")), 5, 19, QStringLiteral("6O")), overloaded, "yes"},
        {"overload item", item(doseMeter(QStringLiteral("4")), 5, 19, QStringLiteral("-")), overloaded, "no"},
        // Infinity as a Windows program wrote it.
        {"data-set count", item(gradwell, 1, 0, QStringLiteral("1.#INF")), count, "6: Infinite number (line 1)"},
        {"criterion", item(gradwell, 5, 12, QStringLiteral("1.#INF")), criterion,
         "6: Infinite number (log \"Env log\", field \"line 5\")"},
        {"an interval's Leq", item(gradwell, 15, 10, QStringLiteral("1.#INF")), intervalLeq,
         "6: Infinite number (log \"Env log\", field \"line 15\")"},
        // A fraction in a whole number.
        {"data-set count", item(gradwell, 1, 0, QStringLiteral("1.5")), count, "13: Type mismatch (line 1)"},
        {"log number", item(gradwell, 4, 0, QStringLiteral("4.5")), number,
         "13: Type mismatch (log \"Env log\", field \"line 4\")"},
        {"criterion", item(gradwell, 5, 12, QStringLiteral("80.5")), criterion,
         "13: Type mismatch (log \"Env log\", field \"line 5\")"},
        {"exchange rate", doseMeter(QStringLiteral("3.5,Left ear")), rule,
         "13: Type mismatch (log \"Dose log\", field \"line 6\")"},
        // A no-break space or a blank more around the value: read as written.
        {"data-set count", item(gradwell, 1, 0, QStringLiteral(" 1") + nbsp), count, "Env log"},
        {"log number", item(gradwell, 4, 0, QStringLiteral("4") + nbsp), number, "4"},
        {"Leq", item(gradwell, 9, 0, nbsp + QStringLiteral(" 75.5")), leq, "75.5"},
        {"exchange rate", doseMeter(QStringLiteral("4") + nbsp), rule, "4  3"},
        {"exchange rate and note", doseMeter(QStringLiteral("4") + nbsp + QStringLiteral(",Left ear")), rule,
         "4 Left ear 3"},
        {"interval count after the exchange rate",
         replaced(doseMeter(QStringLiteral("4")), 6, QStringLiteral("4,3") + nbsp + QStringLiteral(",1,Y,N")), rule,
         "4  3"},
        // A file cut inside a record.
        {"Leq", gradwell.mid(0, 8) << QStringLiteral("75.5,95.5,45.5,80.1,x,50.2,110"), leq,
         "62: Input past end of file (log \"Env log\", field \"line 9\")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        bool ok = false;
        auto f = readAll(lines(c.text), &ok, ".hw4");
        const QString expected = QString::fromUtf8(c.expected);
        if (!ok) {
            EXPECT_EQ(failure(), expected);
            continue;
        }
        EXPECT_EQ(c.field(*f->InstrumentDatas.item(1)->Locations.item(1)), expected);
    }
}

TEST_F(SoundFileTest, DataSetsOfOtherFamiliesAndEmptyOnes)
{
    // A logger data set: its log records are a name and a number only. A Gradwell
    // data set without logs is dropped, and reading goes on.
    const QStringList text = {QStringLiteral("3"),
                              QStringLiteral("Logger,Marlet ML1,1,0,a,b,c,d,e,2"),
                              QStringLiteral("First"),
                              QStringLiteral("1"),
                              QStringLiteral("Second"),
                              QStringLiteral("2"),
                              QStringLiteral("Empty,TK221,2,0,a,b,c,d,e,0"),
                              QStringLiteral("0"),
                              QStringLiteral("Meter,TK216,3,0,a,b,c,d,e,1"),
                              QStringLiteral("Only"),
                              QStringLiteral("9")};
    bool ok = false;
    auto f = readAll(lines(text), &ok);
    ASSERT_TRUE(ok) << failure().toStdString();
    ASSERT_EQ(f->InstrumentDatas.count(), 2);
    const clsInsData &logger = *f->InstrumentDatas.item(1);
    ASSERT_EQ(logger.Locations.count(), 2);
    EXPECT_EQ(logger.Locations.item(2)->Name, QStringLiteral("Second"));
    EXPECT_EQ(logger.Locations.item(2)->Number, 2);
    EXPECT_EQ(logger.Locations.item(2)->Mode(), clsLog::modeBroadband());
    EXPECT_EQ(f->InstrumentDatas.item(2)->NameX, QStringLiteral("Meter"));
}

TEST_F(SoundFileTest, ANegativeDataSetCountIsAnEmptyFile)
{
    bool ok = false;
    auto f = readAll("-1\r\n", &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(f->InstrumentDatas.isEmpty());
    EXPECT_TRUE(shell.messages.isEmpty());
}

// A Gradwell file's lines with the interval Leq of one line (an interval's line)
// given another text.
QStringList replacedLine(QStringList lines, int line, const char *leq)
{
    QStringList items = lines[line - 1].split(QLatin1Char(','));
    items[10] = QString::fromLatin1(leq);
    lines[line - 1] = items.join(QLatin1Char(','));
    return lines;
}

// The same lines with an empty one after a line.
QStringList withEmptyLine(QStringList lines, int after)
{
    lines.insert(after, QString());
    return lines;
}

struct SoundFailureCase {
    const char *what;
    QStringList text;
    const char *message;
};

// Texts in these files come from the code page of the computers that wrote them.
TEST_F(SoundFileTest, TextsAreReadAsWindows1252)
{
    QByteArray work = oldSoundFile(kWorkHeader, 51, workRows(1));
    work.replace("Press shop", "Caf\xe9 \x80");
    const auto oldSound = read(work);
    ASSERT_TRUE(oldSound);
    EXPECT_EQ(oldSound->Locations.item(1)->Name, QStringLiteral("Café €"));

    QStringList text = {QStringLiteral("1"), QStringLiteral("Site,TK123 B,12345,7,a,b,c,d,e,1")};
    text += gradwellLog(QStringLiteral("Env log"), QStringLiteral("ENV"), kEnvIntervals);
    text << QStringLiteral("0");   // no octave logs
    QByteArray gradwell = lines(text);
    gradwell.replace("A note", "\x93M\xfcller\x94");
    bool ok = false;
    auto f = readAll(gradwell, &ok);
    ASSERT_TRUE(ok) << failure().toStdString();
    EXPECT_EQ(f->InstrumentDatas.item(1)->Locations.item(1)->Note, QStringLiteral("“Müller”"));
}

TEST_F(SoundFileTest, DamagedCopiesAreSurvived)
{
    QStringList gradwell = {QStringLiteral("1"), QStringLiteral("Site,TK123 B,12345,7,a,b,c,d,e,2")};
    gradwell += gradwellLog(QStringLiteral("Env log"), QStringLiteral("ENV"), kEnvIntervals);
    gradwell += gradwellLog(QStringLiteral("Work log"), QStringLiteral("IND"), kIndIntervals);
    gradwell << QStringLiteral("1");
    gradwell += octaveLog();
    QStringList nimbet = {QStringLiteral("1"), QStringLiteral("Dosimeter,TK154,54321,4,a,b,c,d,e,1")};
    nimbet += nimbetLog(QStringLiteral("3,Left ear"), 2, 2);
    expectDamageSurvived(QStringLiteral("gradwell.hw2"), lines(gradwell));
    expectDamageSurvived(QStringLiteral("nimbet.hw4"), lines(nimbet));
}

TEST_F(SoundFileTest, DamagedFilesAreRefusedWithAReason)
{
    QStringList lowerCaseLocation = {QStringLiteral("1"), QStringLiteral("Site,TK123,1,0,a,b,c,d,e,1")};
    lowerCaseLocation += gradwellLog(QStringLiteral("Env log"), QStringLiteral("Env"), {});
    QStringList truncated = {QStringLiteral("1"), QStringLiteral("Site,TK123,1,0,a,b,c,d,e,1")};
    truncated += gradwellLog(QStringLiteral("Env log"), QStringLiteral("ENV"), kEnvIntervals).mid(0, 12);
    QStringList hugeCount = {QStringLiteral("1"), QStringLiteral("Site,TK123,1,0,a,b,c,d,e,1"),
                             QStringLiteral("Log"), QStringLiteral("70000")};
    // Lines 3 to 15 hold the log: its name, number, times, weightings, location,
    // levels (line 9), dates, note, counts, flags and its two intervals.
    const QStringList whole = QStringList{QStringLiteral("1"), QStringLiteral("Site,TK123,1,0,a,b,c,d,e,1")}
        + gradwellLog(QStringLiteral("Env log"), QStringLiteral("ENV"), kEnvIntervals);
    QStringList lineMore = whole;
    lineMore.insert(9, QStringLiteral("-"));
    QStringList hour66 = whole;
    hour66[14].replace(0, 5, QStringLiteral("66,31"));
    QStringList hour24 = whole;
    hour24[4].replace(QStringLiteral("08,02,00,80,3"), QStringLiteral("24,02,00,80,3"));
    const SoundFailureCase cases[] = {
        {"no data sets", {"0"}, "File not compatible with CorvexPro"},
        {"not a number", {"Hello,world"}, "File not compatible with CorvexPro"},
        {"an instrument the format does not know", {"1", "Site,Tavera SE,1,0,a,b,c,d,e,0"},
         "File not compatible with CorvexPro"},
        {"a location in other capitals", lowerCaseLocation, "File not compatible with CorvexPro"},
        {"the file ends inside a record", truncated, "62: Input past end of file (log \"Env log\", field \"line 14\")"},
        {"a line more inside a log", lineMore, "13: Type mismatch (log \"Env log\", field \"line 10\")"},
        {"an interval at hour 66", hour66, "13: Type mismatch (log \"Env log\", field \"line 15\")"},
        {"an end at hour 24", hour24, "13: Type mismatch (log \"Env log\", field \"line 5\")"},
        {"more after the last data set", whole + QStringList{QStringLiteral("Other,TK123,2,0,a,b,c,d,e,0")},
         "13: Type mismatch (line 16)"},
        {"a log number beyond 16 bits", hugeCount, "6: Number too large (log \"Log\", field \"line 4\")"},
        // A level that only begins like a number was read as its first digits.
        {"an interval's Leq with a letter S for a five", replacedLine(whole, 14, "7S.0"),
         "13: Type mismatch (log \"Env log\", field \"line 14\")"},
        // The meters' software writes a point, and a comma ends an item: a quoted
        // decimal comma is no number of the format.
        {"an interval's Leq with a quoted decimal comma", replacedLine(whole, 14, "\"75,0\""),
         "13: Type mismatch (log \"Env log\", field \"line 14\")"},
        // An empty line that moved no field is not the line at fault of a later
        // one: a refusal named it rather than the line of the value.
        {"an empty line among the values, then an interval's Leq that is no number",
         withEmptyLine(replacedLine(whole, 14, "abc"), 9), "13: Type mismatch (log \"Env log\", field \"line 15\")"},
    };
    for (const SoundFailureCase &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        bool ok = true;
        auto f = readAll(lines(c.text), &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(failure(), QString::fromLatin1(c.message));
        EXPECT_TRUE(f->InstrumentDatas.isEmpty());
    }
}

// Each log's display choices as a data file holds them.
QList<QByteArray> displayChoices(const QByteArray &xml)
{
    QList<QByteArray> found;
    for (qsizetype at = xml.indexOf("<disp"); at >= 0; at = xml.indexOf("<disp", at + 1))
        found << xml.mid(at, xml.indexOf("</disp>", at) - at);
    return found;
}

// The chart flags a sound file stores were kept as read when the file was saved
// (28 flags set), while the data file saved from it cleared, on opening, those
// of the cumulative values the log lacks (16 set): a file saved, reopened and
// saved again changed its bytes. Both paths decide the flags alike.
TEST_F(SoundFileTest, ChartFlagsAreDecidedAsTheSavedFileDecidesThem)
{
    QStringList gradwell = {QStringLiteral("1"), QStringLiteral("Site,TK123 B,12345,7,a,b,c,d,e,2")};
    gradwell += gradwellLog(QStringLiteral("Env log"), QStringLiteral("ENV"), kEnvIntervals,
                            QStringLiteral("Y,Y,Y,Y,Y,Y,Y,Y"));
    gradwell += gradwellLog(QStringLiteral("Work log"), QStringLiteral("IND"), kIndIntervals,
                            QStringLiteral("Y,Y,Y,Y,Y,Y,Y,Y"));
    gradwell << QStringLiteral("1");
    gradwell += octaveLog();
    QStringList nimbet = {QStringLiteral("1"), QStringLiteral("Dosimeter,TK154,54321,4,a,b,c,d,e,1")};
    nimbet += nimbetLog(QStringLiteral("3,Left ear"), 2, 2);
    nimbet[5].replace(QStringLiteral("Y,N"), QStringLiteral("Y,Y"));
    const struct {
        const char *what;
        QByteArray bytes;
        const char *ext;
    } cases[] = {
        {"Gradwell logs", lines(gradwell), ".hw2"},
        {"an old hand-held meter's log", lines(nimbet), ".hw4"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        auto f = readAll(c.bytes, &ok, c.ext);
        ASSERT_TRUE(ok) << failure().toStdString();
        const QByteArray first = f->BuildXmlText(true).toUtf8();
        bool reopened = false;
        auto again = open(writeFile(QStringLiteral("flags-%1.xml").arg(++n), first), &reopened);
        ASSERT_TRUE(reopened);
        loadIntervals(*again);
        EXPECT_EQ(displayChoices(again->BuildXmlText(true).toUtf8()), displayChoices(first));
    }
}

} // namespace
