// Machine-log text of the logger, from a ".log" file or a download reply: the
// header, the interval blocks, the stoplog block, the wait for the background
// recalculation, and the texts of damaged input.

#include "AcquisitionTesting.h"

#include "AcquisitionBusy.h"
#include "SerialLink.h"
#include "basMachineLog.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <functional>

using namespace acqtest;

namespace {

// A machine-log text built from a few choices. Values are distinct per band and
// block so that a value read into the wrong place shows.
struct MachineLogText {
    QString name = QStringLiteral("MARLET ML1");
    QString mode = QStringLiteral("SLM");
    bool channelB = false;
    bool ln = false;
    QString tens = QStringLiteral("0");
    QString units = QStringLiteral("1");
    QString unit = QStringLiteral("1");
    QString criterion = QStringLiteral("85");
    int blocks = 3;
    int partialBlockLines = 0;   // lines of one more block that the text cuts short
    bool stoplog = true;
    bool emptyLines = false;     // an empty line before every block and the stoplog
    QString eol = QStringLiteral("\r\n");
    int decimals = 1;
    QStringList after;           // lines after the stoplog block

    int last() const
    {
        return mode == QLatin1String("FULL") ? 11 : mode == QLatin1String("THIRD") ? 33 : 0;
    }
    QString num(double v) const { return QString::number(v, 'f', decimals); }

    QStringList header() const
    {
        QStringList l = {name,          QStringLiteral("SN12345"), QStringLiteral("01/01/2024"),
                         QStringLiteral("15/02/2024"), QStringLiteral("09:30:00"), criterion,
                         QStringLiteral("3"), mode,   QStringLiteral("Fast"),
                         QStringLiteral("A"), channelB ? QStringLiteral("ON") : QStringLiteral("OFF")};
        if (channelB)
            l << QStringLiteral("Slow") << QStringLiteral("C");
        l << tens << units << unit << (ln ? QStringLiteral("ON") : QStringLiteral("OFF"));
        if (ln)
            for (int s = 1; s <= 7; ++s)
                l << QString::number(10 * s);
        l << QStringLiteral("01/03/2024") << QStringLiteral("08:00:00");
        return l;
    }

    QStringList block(int i) const
    {
        QStringList l = {QStringLiteral("08:%1:00").arg(i, 2, 10, QLatin1Char('0'))};
        const double overall[] = {70.0 + i, 50.0 + i, 90.0 + i};
        const double band[] = {30.0 + i, 10.0 + i, 50.0 + i};
        for (int list = 0; list < 3; ++list) {
            l << num(overall[list]);
            for (int b = last(); b >= 1; --b)
                l << num(band[list] + b);
        }
        l << num(120.0 + i);
        if (last() == 0)
            l << num(1.5 + i) << QStringLiteral("unused") << num(80.5) << QStringLiteral("unused") << num(100.5)
              << num(88.1) << num(89.2);
        if (channelB)
            l << num(65.0 + i) << num(45.0 + i) << num(85.0 + i) << num(115.0 + i);
        return l;
    }

    QStringList stopBlock() const
    {
        QStringList l = {QStringLiteral("stoplog"), QStringLiteral("1"), QStringLiteral("01/03/2024"),
                         QStringLiteral("09:00:00")};
        const double overall[] = {99.0, 44.0, 111.0};
        const double band[] = {30.5, 5.0, 60.0};
        for (int list = 0; list < 3; ++list) {
            l << num(overall[list]);
            for (int b = last(); b >= 1; --b)
                l << num(band[list] + b);
        }
        l << num(140.0);
        if (last() == 0)
            l << num(12.5) << num(25.0) << num(84.1) << num(86.2) << num(115.3) << num(95.1) << num(96.2);
        if (ln)
            for (int s = 1; s <= 7; ++s) {
                l << num(60.0 + s);
                for (int b = last(); b >= 1; --b)
                    l << num(100.0 * s + b);
            }
        if (channelB)
            l << num(66.0) << num(46.0) << num(86.0) << num(116.0);
        return l;
    }

    // Each line ends with a comma and the line end; an empty line is the line end alone.
    QString text() const
    {
        QString t;
        const auto add = [&t, this](const QStringList &lines) {
            for (const QString &line : lines)
                t += line + QLatin1Char(',') + eol;
        };
        add(header());
        for (int i = 0; i < blocks; ++i) {
            if (emptyLines)
                t += eol;
            add(block(i));
        }
        if (partialBlockLines > 0)
            add(block(blocks).mid(0, partialBlockLines));
        if (stoplog) {
            if (emptyLines)
                t += eol;
            add(stopBlock());
            add(after);
        }
        return t;
    }

    // Length of the first block in the text.
    qsizetype firstBlockLength() const
    {
        qsizetype n = 0;
        for (const QString &line : block(0))
            n += line.size() + 1 + eol.size();
        return n;
    }
};

double energyMean(std::initializer_list<double> levels)
{
    double sum = 0;
    for (double l : levels)
        sum += std::pow(10.0, l / 10.0);
    return 10.0 * std::log10(sum / double(levels.size()));
}

class MachineLogTest : public AcquisitionTest {
protected:
    void SetUp() override
    {
        AcquisitionTest::SetUp();
        Options().RecalcOnOpen = false;
        mWaitMs = MachineLogRecalcWaitMs();
        InstallIntervalWorker();
    }
    void TearDown() override
    {
        SetMachineLogRecalcWaitMs(mWaitMs);
        AcquisitionTest::TearDown();
    }

    // Reads text as a download does; the one data set read, or null.
    std::shared_ptr<clsInsData> readText(const QString &text, QString *message = nullptr,
                                         const QString &fileName = QString())
    {
        mFile = std::make_shared<clsFile>();
        mFile->FileName = fileName;
        QString msg = QStringLiteral("untouched");
        const bool ok = mFile->FileOpenLog(msg, text);
        if (message)
            *message = msg;
        if (!ok) {
            EXPECT_TRUE(mFile->InstrumentDatas.isEmpty());
            return nullptr;
        }
        EXPECT_EQ(msg, QStringLiteral("untouched"));
        EXPECT_TRUE(mFile->IsOldStyle());
        EXPECT_EQ(mFile->InstrumentDatas.count(), 1);
        return mFile->InstrumentDatas.item(1);
    }

    std::shared_ptr<clsFile> mFile;

private:
    qint32 mWaitMs = 0;
};

struct LineEndCase {
    const char *what;
    const char *eol;
};

TEST_F(MachineLogTest, FileWithHeaderIntervalsAndStopLog)
{
    const LineEndCase cases[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const LineEndCase &c : cases) {
        SCOPED_TRACE(c.what);
        MachineLogText logText;
        logText.eol = QString::fromLatin1(c.eol);
        const QString p = writeFile(QStringLiteral("run7.log"), logText.text().toLatin1());
        bool ok = false;
        auto f = open(p, &ok);
        ASSERT_TRUE(ok) << (shell.messages.isEmpty() ? "" : shell.messages.at(0).prompt.toStdString());
        EXPECT_TRUE(f->IsOldStyle());
        ASSERT_EQ(f->InstrumentDatas.count(), 1);
        clsInsData &d = *f->InstrumentDatas.item(1);
        EXPECT_EQ(d.NameX, QStringLiteral("MARLET ML1"));
        EXPECT_EQ(d.InsName(), QStringLiteral("MARLET ML1"));
        EXPECT_EQ(d.InsSerial, QStringLiteral("SN12345"));
        EXPECT_EQ(d.InsType, 0);
        ASSERT_EQ(d.Locations.count(), 1);
        EXPECT_EQ(d.LogCount(), 1);
        clsLog &log = *d.Locations.item(1);
        EXPECT_EQ(log.Name, QStringLiteral("run7"));
        EXPECT_EQ(log.InsName, QStringLiteral("MARLET ML1"));
        EXPECT_TRUE(log.SaveDoseCalc);
        EXPECT_EQ(log.FactoryCalibDate.FileText(), QStringLiteral("01/01/2024"));
        EXPECT_EQ(log.CalibDate.FileText(), QStringLiteral("15/02/2024"));
        EXPECT_EQ(log.CalibTime.hh_mm_ss(), QStringLiteral("09:30:00"));
        EXPECT_EQ(log.Criterion, 85);
        EXPECT_EQ(log.Exchange, 3);
        EXPECT_EQ(log.Mode(), clsLog::modeBroadband());
        EXPECT_EQ(log.TimeWeightA(), QStringLiteral("Fast"));
        EXPECT_EQ(log.FreqWeightA(), QStringLiteral("A"));
        EXPECT_FALSE(log.IsChannelBOn);
        EXPECT_FALSE(log.IsLnNumbersOn);
        EXPECT_EQ(log.Interval, 60);
        EXPECT_EQ(log.StartDate.FileText(), QStringLiteral("01/03/2024"));
        EXPECT_EQ(log.StartTime.hh_mm_ss(), QStringLiteral("08:00:00"));

        ASSERT_EQ(log.LogIntervals.Count(), 3);
        const clsLogInterval third = log.LogIntervals.Item(3);
        EXPECT_EQ(third.SampleTime.hh_mm_ss(), QStringLiteral("08:02:00"));
        EXPECT_EQ(third.SampleDate.FileText(), QStringLiteral("01/03/2024"));
        EXPECT_FLOAT_EQ(third.LeqA(0).Value(), 72.0f);
        EXPECT_FLOAT_EQ(third.LminA(0).Value(), 52.0f);
        EXPECT_FLOAT_EQ(third.LmaxA(0).Value(), 92.0f);
        EXPECT_FLOAT_EQ(third.PeakA.Value(), 122.0f);
        EXPECT_FLOAT_EQ(third.DoseA.Value(), 3.5f);
        EXPECT_FLOAT_EQ(third.LepdA.Value(), 80.5f);
        EXPECT_FLOAT_EQ(third.SELA.Value(), 100.5f);
        EXPECT_FLOAT_EQ(third.Ltm5A.Value(), 89.2f);

        EXPECT_TRUE(log.IsLoggingOverLoaded);
        EXPECT_EQ(log.EndDate.FileText(), QStringLiteral("01/03/2024"));
        EXPECT_EQ(log.EndTime.hh_mm_ss(), QStringLiteral("09:00:00"));
        EXPECT_FLOAT_EQ(log.LeqCumA(0).Value(), 99.0f);
        EXPECT_FLOAT_EQ(log.LminCumA(0).Value(), 44.0f);
        EXPECT_FLOAT_EQ(log.LmaxCumA(0).Value(), 111.0f);
        EXPECT_FLOAT_EQ(log.PeakCumA().Value(), 140.0f);
        EXPECT_FLOAT_EQ(log.DoseETCumA().Value(), 12.5f);
        EXPECT_FLOAT_EQ(log.DoseMTCumA().Value(), 25.0f);
        EXPECT_FLOAT_EQ(log.LepdETCumA().Value(), 84.1f);
        EXPECT_FLOAT_EQ(log.LepdMTCumA().Value(), 86.2f);
        EXPECT_FLOAT_EQ(log.SELCumA().Value(), 115.3f);
        EXPECT_FLOAT_EQ(log.Ltm3CumA().Value(), 95.1f);
        EXPECT_FLOAT_EQ(log.Ltm5CumA().Value(), 96.2f);

        // The reader waited for the recalculation: the Leq in use is the intervals'.
        EXPECT_FALSE(log.IsRecalculating());
        EXPECT_TRUE(log.FullyCalculated);
        EXPECT_NEAR(log.LeqCumA(0).CalcValue(), energyMean({70, 71, 72}), 0.01);
    }
}

struct ModeCase {
    const char *mode;
    int last;
    LogCollection clsInsData::*collection;
};

TEST_F(MachineLogTest, BandLogsWithChannelBAndLnValues)
{
    // Long value texts make the first block longer than any fixed window of text
    // one might cut it with; its last values must still be read.
    const ModeCase cases[] = {{"SLM", 0, &clsInsData::Locations},
                              {"FULL", 11, &clsInsData::Octaves},
                              {"THIRD", 33, &clsInsData::ThirdOctaves}};
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(c.mode);
        MachineLogText logText;
        logText.mode = QString::fromLatin1(c.mode);
        logText.channelB = true;
        logText.ln = true;
        logText.blocks = 2;
        logText.decimals = 12;
        if (c.last == 33) {
            ASSERT_GT(logText.firstBlockLength(), 1500);
        }
        const auto d = readText(logText.text());
        ASSERT_TRUE(d);
        ASSERT_EQ(((*d).*(c.collection)).count(), 1);
        clsLog &log = *((*d).*(c.collection)).item(1);
        EXPECT_EQ(log.Mode(), clsLog::modeBroadband() + (c.last == 11 ? 1 : c.last == 33 ? 2 : 0));
        EXPECT_TRUE(log.IsChannelBOn);
        EXPECT_EQ(log.TimeWeightB(), QStringLiteral("Slow"));
        EXPECT_EQ(log.FreqWeightB(), QStringLiteral("C"));
        EXPECT_TRUE(log.IsLnNumbersOn);
        for (qint16 s = 1; s <= 7; ++s)
            EXPECT_EQ(log.LnNumberA(s), 10 * s);
        EXPECT_EQ(log.LnNumberA(8), 0);

        ASSERT_EQ(log.LogIntervals.Count(), 2);
        for (int i = 1; i <= 2; ++i) {
            SCOPED_TRACE(i);
            const clsLogInterval interval = log.LogIntervals.Item(i);
            const float k = float(i - 1);
            EXPECT_FLOAT_EQ(interval.LeqA(0).Value(), 70.0f + k);
            // Band lists run from the highest band down to band 1.
            EXPECT_FLOAT_EQ(interval.LeqA(c.last).Value(), c.last ? 30.0f + k + float(c.last) : 70.0f + k);
            EXPECT_FLOAT_EQ(interval.LminA(1 % (c.last + 1)).Value(), c.last ? 11.0f + k : 50.0f + k);
            EXPECT_FLOAT_EQ(interval.LmaxA(c.last).Value(), c.last ? 50.0f + k + float(c.last) : 90.0f + k);
            EXPECT_FLOAT_EQ(interval.PeakA.Value(), 120.0f + k);
            EXPECT_FLOAT_EQ(interval.LeqB.Value(), 65.0f + k);
            EXPECT_FLOAT_EQ(interval.LmaxB.Value(), 85.0f + k);
            EXPECT_FLOAT_EQ(interval.PeakB.Value(), 115.0f + k) << "the block's last line";
        }
        EXPECT_FLOAT_EQ(log.LeqCumA(c.last).Value(), c.last ? 30.5f + float(c.last) : 99.0f);
        EXPECT_FLOAT_EQ(log.PeakCumA().Value(), 140.0f);
        EXPECT_FLOAT_EQ(log.LnCumA(1, 0).Value(), 61.0f);
        EXPECT_FLOAT_EQ(log.LnCumA(7, 0).Value(), 67.0f);
        if (c.last) {
            EXPECT_FLOAT_EQ(log.LnCumA(7, c.last).Value(), 700.0f + float(c.last));
            EXPECT_FLOAT_EQ(log.LnCumA(3, 1).Value(), 301.0f);
        }
        EXPECT_FLOAT_EQ(log.LeqCumB.Value(), 66.0f);
        EXPECT_FLOAT_EQ(log.PeakCumB.Value(), 116.0f);
    }
}

struct IntervalCase {
    const char *tens;
    const char *units;
    const char *unit;
    qint32 seconds;
};

// Machine-log text's lines against the damages a text brings: a letter after
// the digits, "1.#INF", a fraction in a whole number, a no-break space or a
// blank more around the value. A number, a time or a date is read whole or
// refused naming its line (a text cut short: below); the mode, the channel-B
// and Ln switches, the interval's unit and the overload flag are words
// compared exactly as written: a mode that is none of its words is no machine
// log, a switch other than "ON" is off, a unit other than "0", "1" or "2"
// leaves the interval alone, and a flag other than "1" is no overload. They
// were refused naming their line.
TEST_F(MachineLogTest, EachLineIsReadAsTheFormatReadsItOrRefusedNamingIt)
{
    const QString nbsp = QStringLiteral("\u00a0");
    MachineLogText logText;
    logText.blocks = 1;
    // Lines: 6 criterion, 8 mode, 11 channel B, 12 to 14 the interval's tens,
    // units and unit, 15 Ln values, 16 and 17 the start, 18 to 29 the block (its
    // Leq on 19), 31 the overload flag.
    const QStringList lines = logText.text().split(QStringLiteral(",\r\n"));
    const auto with = [&lines](int line, const QString &value) {
        QStringList changed = lines;
        changed[line - 1] = value;
        return changed.join(QStringLiteral(",\r\n"));
    };
    using Log = const clsLog &;
    const auto criterion = [](Log l) { return QString::number(l.Criterion); };
    const auto mode = [](Log l) { return QString::number(l.Mode()); };
    const auto channelB = [](Log l) { return QString::fromLatin1(l.IsChannelBOn ? "on" : "off"); };
    const auto ln = [](Log l) { return QString::fromLatin1(l.IsLnNumbersOn ? "on" : "off"); };
    const auto interval = [](Log l) { return QString::number(l.Interval); };
    const auto start = [](Log l) { return l.StartDate.FileText() + QLatin1Char(' ') + l.StartTime.hh_mm_ss(); };
    const auto leq = [](Log l) { return QString::number(l.LogIntervals.Item(1).LeqA(0).Value()); };
    const auto overloaded = [](Log l) { return QString::fromLatin1(l.IsLoggingOverLoaded ? "yes" : "no"); };
    const struct {
        const char *what;
        QString text;
        std::function<QString(Log)> field;
        const char *expected;   // the field as read, or the refusal
    } cases[] = {
        {"as written", logText.text(), interval, "60"},
        // A letter after the digits.
        {"criterion", with(6, QStringLiteral("85x")), criterion, "13: Type mismatch (line 6)"},
        {"mode", with(8, QStringLiteral("SLMX")), mode, "File not compatible with CorvexPro"},
        {"channel B", with(11, QStringLiteral("0FF")), channelB, "off"},
        {"channel B in other capitals", with(11, QStringLiteral("On")), channelB, "off"},
        {"Ln values", with(15, QStringLiteral("on")), ln, "off"},
        {"interval tens", with(12, QStringLiteral("0x")), interval, "13: Type mismatch (line 12)"},
        {"interval unit", with(14, QStringLiteral("1x")), interval, "0"},
        {"interval unit", with(14, QStringLiteral("1O")), interval, "0"},
        {"start time", with(17, QStringLiteral("08:0O:00")), start, "13: Type mismatch (line 17)"},
        {"Leq", with(19, QStringLiteral("70.0x")), leq, "13: Type mismatch (line 19)"},
        {"overload flag", with(31, QStringLiteral("1x")), overloaded, "no"},
        // Infinity or NaN.
        {"criterion", with(6, QStringLiteral("1.#INF")), criterion, "6: Infinite number (line 6)"},
        {"interval unit", with(14, QStringLiteral("NaN")), interval, "0"},
        {"Leq", with(19, QStringLiteral("1.#INF")), leq, "6: Infinite number (line 19)"},
        // A fraction: the interval's tens and units are whole numbers of what
        // they make (tens 0.5 and units 1 are 6 minutes).
        {"criterion", with(6, QStringLiteral("85.5")), criterion, "13: Type mismatch (line 6)"},
        {"interval tens", with(12, QStringLiteral("0.5")), interval, "360"},
        {"interval units", with(13, QStringLiteral("1.5")), interval, "120"},
        {"interval unit", with(14, QStringLiteral("1.5")), interval, "0"},
        {"start time", with(17, QStringLiteral("08:00:00.5")), start, "13: Type mismatch (line 17)"},
        {"overload flag", with(31, QStringLiteral("0.5")), overloaded, "no"},
        // A time no clock has is refused; a date no calendar has is no date.
        {"start time", with(17, QStringLiteral("24:00:00")), start, "13: Type mismatch (line 17)"},
        {"start date", with(16, QStringLiteral("32/03/2024")), start, " 08:00:00"},
        // A no-break space or a blank more around the value: a number, a time
        // or a date reads as written; a word is another word.
        {"criterion", with(6, QStringLiteral(" 85") + nbsp), criterion, "85"},
        {"mode", with(8, QStringLiteral(" SLM ")), mode, "File not compatible with CorvexPro"},
        {"channel B", with(11, QStringLiteral("OFF") + nbsp), channelB, "off"},
        {"interval unit", with(14, QStringLiteral(" 1")), interval, "0"},
        {"interval unit", with(14, QStringLiteral("01")), interval, "0"},
        {"interval unit", with(14, QStringLiteral("2") + nbsp), interval, "0"},
        {"start", with(16, nbsp + QStringLiteral("01/03/2024 ")), start, "01/03/2024 08:00:00"},
        {"Leq", with(19, QStringLiteral(" 70.0") + nbsp), leq, "70"},
        {"overload flag", with(31, QStringLiteral(" 1 ")), overloaded, "no"},
        {"overload flag", with(31, QStringLiteral("1")), overloaded, "yes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": " << c.expected);
        QString message;
        const auto d = readText(c.text, &message);
        const QString expected = QString::fromUtf8(c.expected);
        if (!d) {
            EXPECT_EQ(message, expected);
            continue;
        }
        EXPECT_EQ(c.field(*d->Locations.item(1)), expected);
    }
}

// A logger never calibrated writes zeros for its calibration dates, and a date
// no calendar has (31/02/2024) is none the logger set either: each refused the
// whole file. Every date of the text is read as a date given to the program is
// read: three numbers that form no date are no date (0/0/0), and a text that is
// not three numbers ("x", "2024-01-01") leaves the date as a new log has it,
// 01/01/1900. A number no date part can hold is still refused.
TEST_F(MachineLogTest, ADateOfZerosOrOfNoCalendarIsNoDate)
{
    const QString nbsp = QStringLiteral("\u00a0");
    MachineLogText logText;
    logText.blocks = 1;
    // Lines: 3 factory calibration date, 4 calibration date, 16 start date,
    // 32 the stoplog's end date.
    const QStringList lines = logText.text().split(QStringLiteral(",\r\n"));
    const struct {
        const char *what;
        QString text;
        const char *read;   // the date as D/M/Y, or the refusal with "^" for the line
    } values[] = {
        {"zeros", QStringLiteral("00/00/0000"), "0/0/0"},
        {"short zeros", QStringLiteral("0/0/0"), "0/0/0"},
        {"a day no month has", QStringLiteral("31/02/2024"), "0/0/0"},
        {"a month of 13", QStringLiteral("01/13/2024"), "0/0/0"},
        {"a year no meter sets", QStringLiteral("01/03/1850"), "0/0/0"},
        {"a letter", QStringLiteral("x"), "1/1/1900"},
        {"another order", QStringLiteral("2024-01-01"), "1/1/1900"},
        {"four parts", QStringLiteral("01/03/2024/5"), "1/1/1900"},
        {"a part left out", QStringLiteral("01//2024"), "1/1/1900"},
        {"blank", QString(), "1/1/1900"},
        {"blanks", QStringLiteral(" \t"), "1/1/1900"},
        {"no-break spaces around", nbsp + QStringLiteral("01/03/2024") + nbsp, "1/3/2024"},
        {"blanks inside", QStringLiteral("1 / 3 / 2024"), "1/3/2024"},
        {"a two-digit year", QStringLiteral("\t1/3/24"), "1/3/24"},
        {"a year beyond 16 bits", QStringLiteral("01/03/99999"), "6: Number too large (log \"dates\", field \"line ^\")"},
    };
    const int dateLines[] = {3, 4, 16, 32};
    const auto dateOn = [](const clsLog &l, int line) {
        const clsDate &d = line == 3 ? l.FactoryCalibDate : line == 4 ? l.CalibDate : line == 16 ? l.StartDate : l.EndDate;
        return QStringLiteral("%1/%2/%3").arg(d.Day).arg(d.Month).arg(d.Year);
    };
    const QString asWritten[] = {QStringLiteral("1/1/2024"), QStringLiteral("15/2/2024"), QStringLiteral("1/3/2024"),
                                 QStringLiteral("1/3/2024")};
    for (const char *eol : {",\r\n", ",\n"}) {
        for (int i = 0; i < 4; ++i) {
            const int line = dateLines[i];
            for (const auto &v : values) {
                SCOPED_TRACE(testing::Message() << "line " << line << ", " << v.what << (eol[1] == '\r' ? ", CR LF" : ", LF"));
                shell.messages.clear();
                QStringList changed = lines;
                changed[line - 1] = v.text;
                const QString p = writeFile(QStringLiteral("dates.log"), changed.join(QLatin1String(eol)).toLatin1());
                bool ok = false;
                auto f = open(p, &ok);
                const QString expected = QString::fromUtf8(v.read).replace(QLatin1Char('^'), QString::number(line));
                if (!ok) {
                    ASSERT_EQ(shell.messages.size(), 1);
                    EXPECT_EQ(openFailureReason(shell.messages.at(0).prompt), expected);
                    continue;
                }
                const clsLog &log = *f->InstrumentDatas.item(1)->Locations.item(1);
                EXPECT_EQ(dateOn(log, line), expected);
                // The other dates as written.
                for (int j = 0; j < 4; ++j) {
                    if (j != i)
                        EXPECT_EQ(dateOn(log, dateLines[j]), asWritten[j]);
                }
                EXPECT_EQ(log.LogIntervals.Count(), 1);
            }
        }
    }
}

// A block whose time line was blank was read as midnight: after an interval at
// 08:00 that is midnight passed, so it and every later interval were dated a
// day late, and nothing was said. A blank time is no time: refused naming its
// line, as any other text that is no time. An empty line before a block (a
// bare line end) is still passed over.
TEST_F(MachineLogTest, ABlankIntervalTimeIsRefusedNamingItsLine)
{
    const QString nbsp = QStringLiteral("\u00a0");
    MachineLogText logText;
    // The blocks' times stand on lines 18, 30 and 42.
    const QStringList lines = logText.text().split(QStringLiteral(",\r\n"));
    const auto with = [&lines](int line, const QString &value) {
        QStringList changed = lines;
        changed[line - 1] = value;
        return changed.join(QStringLiteral(",\r\n"));
    };
    MachineLogText unstopped;
    unstopped.blocks = 2;
    unstopped.stoplog = false;
    const struct {
        const char *what;
        QString text;
        const char *refusal;
    } cases[] = {
        {"the second block's time blank", with(30, QString()), "13: Type mismatch (log \"blank\", field \"line 30\")"},
        {"the first block's time blank", with(18, QString()), "13: Type mismatch (log \"blank\", field \"line 18\")"},
        {"a blank for the time", with(42, QStringLiteral(" ")), "13: Type mismatch (log \"blank\", field \"line 42\")"},
        {"a tab for the time", with(42, QStringLiteral("\t")), "13: Type mismatch (log \"blank\", field \"line 42\")"},
        {"a no-break space for the time", with(42, nbsp), "13: Type mismatch (log \"blank\", field \"line 42\")"},
        {"a blank line after the last block", unstopped.text() + QStringLiteral(",\r\n"),
         "13: Type mismatch (log \"blank\", field \"line 42\")"},
        {"text for the time, as before", with(30, QStringLiteral("x")), "13: Type mismatch (log \"blank\", field \"line 30\")"},
    };
    for (const auto &c : cases) {
        for (const bool lf : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (lf ? ", LF" : ", CR LF"));
            shell.messages.clear();
            QString text = c.text;
            if (lf)
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            bool ok = true;
            open(writeFile(QStringLiteral("blank.log"), text.toLatin1()), &ok);
            EXPECT_FALSE(ok);
            ASSERT_EQ(shell.messages.size(), 1);
            EXPECT_EQ(openFailureReason(shell.messages.at(0).prompt), QString::fromUtf8(c.refusal));
        }
    }
}

// Cut at any character after its first line, a text opens where a block or the
// stoplog block may end (or its last value, which nothing shows), or is cut
// short; never anything else.
TEST_F(MachineLogTest, ATextCutAnywhereIsCutShort)
{
    MachineLogText logText;
    logText.blocks = 1;
    for (const char *eol : {"\r\n", "\n"}) {
        logText.eol = QString::fromLatin1(eol);
        const QString text = logText.text();
        for (qsizetype length = text.indexOf(QLatin1Char(',')) + 1; length < text.size(); ++length) {
            SCOPED_TRACE(testing::Message() << "cut after " << text.left(length).right(20).toStdString());
            shell.messages.clear();
            bool ok = false;
            open(writeFile(QStringLiteral("cut.log"), text.left(length).toLatin1()), &ok);
            if (!ok) {
                ASSERT_EQ(shell.messages.size(), 1);
                EXPECT_TRUE(openFailureReason(shell.messages.at(0).prompt).startsWith(QStringLiteral("62: Input past end of file")))
                    << shell.messages.at(0).prompt.toStdString();
            }
        }
    }
}

TEST_F(MachineLogTest, LoggingInterval)
{
    const IntervalCase cases[] = {
        {"1", "5", "1", 900},
        {"1", "0", "2", 36000},   // ten hours and more
        {"2", "4", "2", 86400},
        {"0", "30", "0", 30},
        {"0", "5", "3", 0},       // an unknown unit leaves the interval alone
        {"1.5", "0", "0", 15},    // the tens make the whole number of 15
        {"0", "2.5", "0", 2},     // and the units that of 2.5, halves to even
    };
    for (const IntervalCase &c : cases) {
        SCOPED_TRACE(std::string(c.tens) + c.units + " unit " + c.unit);
        MachineLogText logText;
        logText.tens = QString::fromLatin1(c.tens);
        logText.units = QString::fromLatin1(c.units);
        logText.unit = QString::fromLatin1(c.unit);
        logText.blocks = 0;
        QString message;
        const auto d = readText(logText.text(), &message);
        ASSERT_TRUE(d) << message.toStdString();
        EXPECT_EQ(d->Locations.item(1)->Interval, c.seconds);
    }
}

struct BlockCase {
    const char *what;
    int blocks;
    int partialBlockLines;
    bool stoplog;
    bool emptyLines;
    bool dropFinalLineEnd;
    QStringList after;
    int intervals;
    float leqCum;   // the stoplog's Leq as read, 0 without one
};

TEST_F(MachineLogTest, BlocksAndTheEndOfTheText)
{
    const BlockCase cases[] = {
        {"blocks without a stoplog", 2, 0, false, false, false, {}, 2, 0.0f},
        {"the final line end missing", 2, 0, false, false, true, {}, 2, 0.0f},
        {"empty lines before blocks and the stoplog", 3, 0, true, true, false, {}, 3, 99.0f},
        {"lines after the stoplog", 1, 0, true, false, false, {"08:10:00", "1", "2", "3"}, 1, 99.0f},
        {"header and stoplog only", 0, 0, true, false, false, {}, 0, 99.0f},
    };
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.what);
        MachineLogText logText;
        logText.blocks = c.blocks;
        logText.partialBlockLines = c.partialBlockLines;
        logText.stoplog = c.stoplog;
        logText.emptyLines = c.emptyLines;
        logText.after = c.after;
        QString text = logText.text();
        if (c.dropFinalLineEnd)
            text.chop(logText.eol.size());
        QString message;
        const auto d = readText(text, &message);
        ASSERT_TRUE(d) << message.toStdString();
        const clsLog &log = *d->Locations.item(1);
        EXPECT_EQ(log.LogIntervals.Count(), c.intervals);
        EXPECT_FLOAT_EQ(log.LeqCumA(0).Value(), c.leqCum);
        if (c.intervals > 0) {
            EXPECT_FLOAT_EQ(log.LogIntervals.Item(c.intervals).LeqA(0).Value(), 70.0f + float(c.intervals - 1));
            EXPECT_FLOAT_EQ(log.LogIntervals.Item(c.intervals).Ltm5A.Value(), 89.2f);
        }
    }
}

struct NameCase {
    const char *fileName;
    const char *logName;
};

TEST_F(MachineLogTest, LogNameFromTheFileName)
{
    const NameCase cases[] = {
        {"/data/site/run7.log", "run7"},
        {"/data/site/RUN7.LOG", "RUN7"},
        {"/data/site/run7.txt", "/data/site/run7.txt"},
        {"", ""},   // a download: its caller names the log
    };
    MachineLogText logText;
    logText.blocks = 0;
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.fileName);
        const auto d = readText(logText.text(), nullptr, QString::fromLatin1(c.fileName));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Locations.item(1)->Name, QString::fromLatin1(c.logName));
    }
}

struct FailureCase {
    const char *what;
    QString text;
    const char *message;
};

TEST_F(MachineLogTest, TextThatIsNotAMachineLog)
{
    const auto with = [](auto change) {
        MachineLogText logText;
        change(logText);
        return logText.text();
    };
    const FailureCase cases[] = {
        {"empty", QString(), "File not compatible with CorvexPro"},
        {"another instrument", with([](MachineLogText &s) { s.name = QStringLiteral("Logger ML1"); }),
         "File not compatible with CorvexPro"},
        // The mode is one of its words as written: any other is no log of this format.
        {"a mode word in other capitals", with([](MachineLogText &s) { s.mode = QStringLiteral("slm"); }),
         "File not compatible with CorvexPro"},
        {"no mode word", with([](MachineLogText &s) { s.mode = QString(); }), "File not compatible with CorvexPro"},
        {"a criterion beyond 16 bits", with([](MachineLogText &s) { s.criterion = QStringLiteral("99999"); }),
         "6: Number too large (line 6)"},
        {"an interval beyond 32 bits", with([](MachineLogText &s) { s.tens = QStringLiteral("300000000"); }),
         "6: Number too large (line 12)"},
        {"a stoplog value beyond any number", with([](MachineLogText &s) { s.after.clear(); s.blocks = 1; s.decimals = 0; })
                                          .replace(QStringLiteral("\r\n140,"), QStringLiteral("\r\n1e999,")),
         "6: Number too large (line 37)"},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.what);
        QString message;
        EXPECT_FALSE(readText(c.text, &message));
        EXPECT_EQ(message, QString::fromLatin1(c.message));
    }
    // Any capitals of the family word will do.
    EXPECT_TRUE(readText(with([](MachineLogText &s) { s.name = QStringLiteral("marlet ml1"); s.blocks = 0; })));
}

// The lines of a text up to a line, each with its end.
QString firstLines(const MachineLogText &logText, int lines)
{
    const QString text = logText.text();
    qsizetype at = 0;
    for (int i = 0; i < lines; ++i)
        at = text.indexOf(logText.eol, at) + logText.eol.size();
    return text.left(at);
}

// A text cut short opened as a shorter log: the first half of one of three
// blocks gave one interval, a block cut short was left out without a word, and
// a time of day of hour 66 was taken. Each is refused, naming the line; the
// header holds lines 1 to 17, the blocks 12 lines each from line 18 on.
TEST_F(MachineLogTest, ATextCutShortOrALineOutOfPlaceIsRefusedWithItsLine)
{
    const auto with = [](auto change) {
        MachineLogText logText;
        change(logText);
        return logText;
    };
    const MachineLogText whole;
    const MachineLogText twoBlocks = with([](MachineLogText &t) { t.blocks = 2; t.stoplog = false; });
    const FailureCase cases[] = {
        {"the first half of a text", whole.text().left(whole.text().size() / 2), nullptr},
        {"cut inside the header", firstLines(whole, 10), "62: Input past end of file (line 10)"},
        {"the first block cut short", with([](MachineLogText &t) { t.blocks = 0; t.partialBlockLines = 11; t.stoplog = false; }).text(),
         "62: Input past end of file (line 28)"},
        {"the last block cut short", with([](MachineLogText &t) { t.blocks = 2; t.partialBlockLines = 5; t.stoplog = false; }).text(),
         "62: Input past end of file (line 46)"},
        {"cut inside the stoplog block", firstLines(with([](MachineLogText &t) { t.blocks = 1; }), 33),
         "62: Input past end of file (line 33)"},
        {"a last line that lost its comma", twoBlocks.text() + QStringLiteral("08:0"), "62: Input past end of file (line 42)"},
        {"an interval at hour 24", twoBlocks.text().replace(QStringLiteral("08:01:00,"), QStringLiteral("24:01:00,")),
         "13: Type mismatch (line 30)"},
        {"an interval at hour 66", twoBlocks.text().replace(QStringLiteral("08:01:00,"), QStringLiteral("66:31:00,")),
         "13: Type mismatch (line 30)"},
        {"a start at hour 24", twoBlocks.text().replace(QStringLiteral("08:00:00,\r\n08:00:00,"), QStringLiteral("24:00:00,\r\n08:00:00,")),
         "13: Type mismatch (line 17)"},
        // Every later line moves on by one: the first that no longer fits is the
        // block's unused line of text, come to its LEP,d.
        {"a line more in a block", twoBlocks.text().replace(QStringLiteral("\r\n70.0,"), QStringLiteral("\r\n70.0,\r\n70.0,")),
         "13: Type mismatch (line 25)"},
        {"a number line that is no number", with([](MachineLogText &t) { t.criterion = QStringLiteral("Fast"); }).text(),
         "13: Type mismatch (line 6)"},
        // A number that only begins like one was read as its first digits: an
        // interval's Leq of "7O.0" (a letter O) as 7 dB, a criterion "85dB" as 85.
        {"an interval's Leq with a letter O for a nought",
         twoBlocks.text().replace(QStringLiteral("\r\n70.0,"), QStringLiteral("\r\n7O.0,")), "13: Type mismatch (line 19)"},
        {"a criterion with its unit", with([](MachineLogText &t) { t.criterion = QStringLiteral("85dB"); }).text(),
         "13: Type mismatch (line 6)"},
        // The logger writes a point: a comma in a number line is no decimal of it.
        {"an interval's Leq with a decimal comma",
         twoBlocks.text().replace(QStringLiteral("\r\n70.0,"), QStringLiteral("\r\n70,0,")), "13: Type mismatch (line 19)"},
        {"a stoplog value of infinity as a Windows program wrote it",
         whole.text().replace(QStringLiteral("\r\n140.0,"), QStringLiteral("\r\n1.#INF,")), "6: Infinite number (line 61)"},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.what);
        QString message;
        EXPECT_FALSE(readText(c.text, &message));
        if (c.message)
            EXPECT_EQ(message, QString::fromLatin1(c.message));
        else
            EXPECT_TRUE(message.startsWith(QStringLiteral("62: Input past end of file"))) << message.toStdString();
    }
}

TEST_F(MachineLogTest, DamagedCopiesAreSurvived)
{
    MachineLogText plain;
    MachineLogText bands;
    bands.mode = QStringLiteral("FULL");
    bands.channelB = true;
    bands.ln = true;
    bands.eol = QStringLiteral("\n");
    for (const MachineLogText &logText : {plain, bands})
        expectDamageSurvived(QStringLiteral("damaged.log"), logText.text().toLatin1());
}

TEST_F(MachineLogTest, AFileThatCannotBeOpened)
{
    auto f = std::make_shared<clsFile>();
    f->FileName = path(QStringLiteral("missing.log"));
    QString message;
    EXPECT_FALSE(f->FileOpenLogFile(message));
    EXPECT_EQ(message, QStringLiteral("Unable to open ") + f->FileName);
    EXPECT_TRUE(f->InstrumentDatas.isEmpty());
    EXPECT_FALSE(f->IsOldStyle());

    // The same file read through FileOpenLogFile once it exists.
    MachineLogText logText;
    logText.blocks = 1;
    writeFile(QStringLiteral("missing.log"), logText.text().toLatin1());
    EXPECT_TRUE(f->FileOpenLogFile(message));
    ASSERT_EQ(f->InstrumentDatas.count(), 1);
    EXPECT_EQ(f->InstrumentDatas.item(1)->Locations.item(1)->Name, QStringLiteral("missing"));
    EXPECT_TRUE(f->IsOldStyle());
}

enum class Answer { Results, Error, None };

struct WaitCase {
    const char *what;
    Answer answer;
    bool stillBusy;
};

TEST_F(MachineLogTest, TheReaderWaitsForTheRecalculationButNotForever)
{
    const WaitCase cases[] = {
        {"values", Answer::Results, false},
        {"an error", Answer::Error, false},
        {"no answer", Answer::None, true},
    };
    MachineLogText logText;
    logText.blocks = 2;
    for (const WaitCase &c : cases) {
        SCOPED_TRACE(c.what);
        FakeIntervalWorker::reset();
        SetIntervalWorkerFactory(FakeIntervalWorker::factory());
        SetMachineLogRecalcWaitMs(c.answer == Answer::None ? 200 : kWaitMs);
        // The answer comes once the reader is waiting.
        QTimer::singleShot(0, [&c] {
            const auto calls = FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
            if (calls.empty() || !calls.back().worker)
                return;
            if (c.answer == Answer::Results) {
                CumulativeResults cumulative;
                cumulative.LeqCumA = {77.0f};
                calls.back().worker->emitRecalcResults(calls.back().recalc.PrevLogIntervals.copy(), cumulative);
            } else if (c.answer == Answer::Error) {
                calls.back().worker->emitError(6, QStringLiteral("Overflow"));
            }
        });
        QElapsedTimer clock;
        clock.start();
        QString message;
        const auto d = readText(logText.text(), &message);
        ASSERT_TRUE(d) << message.toStdString();
        EXPECT_LT(clock.elapsed(), 10000);
        const clsLog &log = *d->Locations.item(1);
        EXPECT_EQ(FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals).size(), 1u);
        EXPECT_EQ(log.IsRecalculating(), c.stillBusy);
        if (c.answer == Answer::Results) {
            EXPECT_FLOAT_EQ(log.LeqCumA(0).CalcValue(), 77.0f);
        }
        EXPECT_EQ(log.LogIntervals.Count(), 2);
    }
}

// Opening a machine-log file waits for its log with events running: meanwhile
// another open, a download or a clock setting is refused and touches nothing (not
// even the abort flag a cancelled download left), and the open goes on to its end.
TEST_F(MachineLogTest, WhileAFileOpensAnotherOpenOrADownloadIsRefused)
{
    FakeIntervalWorker::reset();
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    SetMachineLogRecalcWaitMs(kWaitMs);
    MachineLogText logText;
    logText.blocks = 2;
    const QString first = writeFile(QStringLiteral("first.log"), logText.text().toLatin1());
    const QString second = writeFile(QStringLiteral("second.log"), logText.text().toLatin1());
    gBlnAbort = true;

    struct {
        bool busy = false, secondOpened = true, downloaded = true, abort = false;
        int recalcCalls = 0;
    } seen;
    // Once the first file waits for its recalculation: the other commands, then
    // the worker's answer.
    QTimer::singleShot(0, [&] {
        seen.busy = AcquisitionBusy();
        clsFile other;
        other.FileName = second;
        seen.secondOpened = other.FileOpen();
        clsInsData instrument;
        seen.downloaded = instrument.DownloadData();
        instrument.SynchronizeClock();
        seen.abort = gBlnAbort;
        const auto calls = FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
        seen.recalcCalls = int(calls.size());
        if (!calls.empty() && calls.back().worker)
            calls.back().worker->emitRecalcResults(calls.back().recalc.PrevLogIntervals.copy(), CumulativeResults());
    });

    bool ok = false;
    auto f = open(first, &ok);

    EXPECT_TRUE(ok);
    EXPECT_TRUE(seen.busy);
    EXPECT_FALSE(seen.secondOpened);
    EXPECT_FALSE(seen.downloaded);
    EXPECT_TRUE(seen.abort) << "the refused download did not start";
    EXPECT_EQ(seen.recalcCalls, 1) << "the second file was not read";
    const QString busy = QStringLiteral("CorvexPro is busy downloading from an instrument or opening a file. Try "
                                        "again when it has finished.");
    ASSERT_EQ(shell.messages.size(), 3);
    for (const FakeShell::Message &m : shell.messages)
        EXPECT_EQ(m.prompt, busy);
    EXPECT_FALSE(AcquisitionBusy());
    ASSERT_EQ(f->InstrumentDatas.count(), 1);
    EXPECT_FALSE(f->InstrumentDatas.item(1)->Locations.item(1)->IsRecalculating());
    gBlnAbort = false;
}

TEST_F(MachineLogTest, WithoutAWorkerTheReadFailsWithTheReason)
{
    SetIntervalWorkerFactory(nullptr);
    MachineLogText logText;
    logText.blocks = 1;
    QString message;
    EXPECT_FALSE(readText(logText.text(), &message));
    EXPECT_EQ(message, AppError(ErrCantCreateObject).text());
    EXPECT_FALSE(message.isEmpty());
}

} // namespace
