// Reading a log from an old project file's LOG block: its keys, the Ln positions,
// the interval hand-over, the dose-log and peak samples and the display entries.

#include <gtest/gtest.h>

#include "AppError.h"
#include "FuzzSeeds.h"
#include "LogModelTesting.h"
#include "QtPrinters.h"
#include "basCaptions.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"
#include "clsDoseLogSample.h"
#include "clsLog.h"
#include "clsLogOptions.h"
#include "clsPeak.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

namespace {

using P = clsLogOptions::Parameter;

// An entry with the short end tag, and one with the full end tag.
QString tag(const char *key, const char *value)
{
    // Builds one entry closed by the short end tag, e.g. tag("MODE", "0") gives "<MODE>0</>". The
    // value is taken as UTF-8, so the no-break space bytes put in by the field-damage test reach
    // the reader as one character.
    return QLatin1Char('<') + QLatin1String(key) + QLatin1Char('>') + QString::fromUtf8(value) + QStringLiteral("</>");
}

// Closes with the key repeated, e.g. fullTag("SAMPLETIME", "09:15:00") gives
// "<SAMPLETIME>09:15:00</SAMPLETIME>". It takes a QString, so text already built with tag() can be
// nested inside it as a container's body.
QString fullTag(const char *key, const QString &value)
{
    return QLatin1Char('<') + QLatin1String(key) + QLatin1Char('>') + value + QStringLiteral("</")
        + QLatin1String(key) + QLatin1Char('>');
}

// Compares the three date parts one by one, so a failure names the part that differs; `what`
// labels the failing field.
void expectDate(const clsDate &d, int day, int month, int year, const char *what)
{
    EXPECT_EQ(d.Day, day) << what;
    EXPECT_EQ(d.Month, month) << what;
    EXPECT_EQ(d.Year, year) << what;
}

// A field read from the text is expected to hold the same number as both its stored value and its
// calculated value; the channel-B exposure test is where the two are allowed to part.
void expectValue(const clsValue &v, float expected, const char *what)
{
    EXPECT_FLOAT_EQ(v.Value(), expected) << what;
    EXPECT_FLOAT_EQ(v.CalcValue(), expected) << what;
}

// The interval blocks of the broadband fixture (their values only).
QString intervalBlock(int n)
{
    // The minute digit is 5 + n after "09:1", so n = 0, 1, 2 give "09:15:00", "09:16:00" and
    // "09:17:00"; the result stays a clock time only while n is 0 to 4.
    const QString time = QStringLiteral("09:1%1:00").arg(5 + n);
    // The first block's PA2HA (0.1) differs from the later blocks' (0.2), so a test can tell which
    // block a value came from. These PA2HA/PA2HB keys also exist at log level, which the Pa2h test
    // relies on.
    return tag("SAMPLEDATE", "12/03/2008") + fullTag("SAMPLETIME", time) + tag("LEQA", "85")
        + tag("PA2HA", n == 0 ? "0.1" : "0.2") + tag("PA2HB", "0.05");
}

// Container blocks (interval, dose-log, peak, display) are always closed here with their full end
// tag.
QString wrapped(const char *key, const QString &value) { return fullTag(key, value); }

// A broadband LOG block with channel B, three Ln positions, three intervals, two
// dose-log samples, two peak samples and display entries.
QString broadbandLogText()
{
    QString s;
    // Header keys. The three flags are true in three spellings ("True", "-1", "1"). FREQWEIGHTA
    // "LIN" is expected back as "Z" in the key test.
    s += tag("NAME", "Site A") + tag("MODE", "0") + tag("LocationType", "ENV") + tag("SHIFTLENGTH", "7.5")
        + tag("CRITERION", "85") + tag("EXCHANGE", "5") + tag("LOGNOTE", "Pump room")
        + tag("FACTORYDATE", "01/06/2007") + tag("CALIBDATE", "11/03/2008") + tag("CALIBTIME", "08:45:10")
        + tag("STARTDATE", "12/03/2008") + tag("STARTTIME", "09:15:00") + tag("ENDDATE", "13/03/2008")
        + tag("ENDTIME", "17:30:05") + tag("ISCHANNELBON", "True") + tag("ISLNNUMBERSON", "-1")
        + tag("ISLOGOVERLOADED", "1") + tag("INTERVAL", "60") + tag("TIMEWEIGHTA", "Fast")
        + tag("FREQWEIGHTA", "LIN");
    // Channel A's own PA2HA is 0.75, unlike the 0.1/0.2 inside the interval blocks, so the log is
    // seen to take only its own value.
    s += tag("LEQCUMA", "85.3") + tag("LMINCUMA", "40.5") + tag("LMAXCUMA", "101.25") + tag("PEAKCUMA", "130.5")
        + tag("LMINCUMDATEA", "12/03/2008") + tag("LMINCUMTIMEA", "10:00:01") + tag("LMAXCUMDATEA", "13/03/2008")
        + tag("LMAXCUMTIMEA", "11:00:02") + tag("PEAKCUMDATEA", "14/03/2008") + tag("PEAKCUMTIMEA", "12:00:03")
        + tag("DOSECUMA", "55.5") + tag("LEXCUMA", "84.5") + tag("LECUMA", "125") + tag("LTM3CUMA", "90.5")
        + tag("LTM5CUMA", "89.5") + tag("DOSEHOURA", "6.25") + tag("PA2HA", "0.75");
    // LNNUMBERA repeats: each occurrence fills the next Ln position, while LNCUMA_n names its
    // position after the underscore. Read in order, this gives positions 1 to 3 as 10, 50 and 90.
    s += tag("LNNUMBERA", "10") + tag("LNCUMA_1", "75.5") + tag("LNNUMBERA", "50") + tag("LNCUMA_2", "65")
        + tag("LNNUMBERA", "90") + tag("LNCUMA_3", "55.25");
    // Seven more zero positions bring the count to ten, the range the Ln position test walks.
    for (int n = 0; n < 7; ++n)
        s += tag("LNNUMBERA", "0");
    // PLEXCUMB and LEXCUMB are expected in LepdMTCumB and LepdETCumB respectively; DoseETCumB has
    // no key and stays 0.
    s += tag("TIMEWEIGHTB", "Slow") + tag("FREQWEIGHTB", "C") + tag("LEQCUMB", "80") + tag("LMINCUMB", "35")
        + tag("LMAXCUMB", "95") + tag("PEAKCUMB", "120") + tag("DOSECUMB", "12.5") + tag("LEXCUMB", "78")
        + tag("PLEXCUMB", "76") + tag("LECUMB", "120.5") + tag("DOSEHOURB", "1.5") + tag("PA2HB", "0.25");
    // Three interval blocks. Only the first one's body is handed out as FirstOldInterval; the
    // other two stay in the text as MoreOldIntervals.
    for (int n = 0; n < 3; ++n)
        s += wrapped("LOGSAMPLE", intervalBlock(n));
    // The first dose-log sample carries every key. The second has no date or time, so a sample
    // with keys missing is read as well.
    s += wrapped("DOSELOGSAMPLE", tag("DOSECRITERION", "85") + tag("DOSEEXCHANGE", "3")
                                      + tag("DOSESAMPLEDATE", "01/02/2020") + tag("DOSESAMPLETIME", "08:00:00")
                                      + tag("DOSENOTE", "Shift A") + tag("DOSELEQ", "88.5")
                                      + tag("DOSEDURN", "02:00:00") + tag("DOSEINC", "True"));
    s += wrapped("DOSELOGSAMPLE", tag("DOSECRITERION", "90") + tag("DOSEEXCHANGE", "5") + tag("DOSENOTE", "B")
                                      + tag("DOSELEQ", "80") + tag("DOSEDURN", "01:30:00") + tag("DOSEINC", "False"));
    // The peak samples are out of time order (09:20 before 09:10); the samples test expects them
    // kept in file order, not sorted.
    s += wrapped("PEAKSAMPLE", tag("PEAKTIME", "09:20:00") + tag("DURATION", "1.5"));
    s += wrapped("PEAKSAMPLE", tag("PEAKTIME", "09:10:00") + tag("DURATION", "3"));
    // Display entries mix "False"/"0" for off and "True" for on.
    s += wrapped("DISPLAY", tag("PLOT-LEQ-1-1", "False") + tag("PLOT-LMIN-2-2", "0") + tag("PLOT-LTM3-1-1", "True")
                                + tag("PLOT-NNO-1-1", "True"));
    KeepFuzzSeed("tag_text_log", s.toUtf8());
    return s;
}

// Every test runs with the program's branding and captions, in a British locale;
// the locale and separators are put back afterwards.
class OldLogTest : public ::testing::Test {
protected:
    // Locale and both separator globals are saved before the switch to British English, so
    // TearDown restores them even after a test switches locale again.
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        mSavedLocale = QLocale();
        mSavedDecimalSep = gStrDecimalSep;
        mSavedDateSep = gStrDateSep;
        // Every test starts in the British locale; the locale test then switches to German on top
        // of it.
        useLocale(QLocale::English, QLocale::UnitedKingdom);
    }
    void TearDown() override
    {
        QLocale::setDefault(mSavedLocale);
        gStrDecimalSep = mSavedDecimalSep;
        gStrDateSep = mSavedDateSep;
        // Undoes the branding set by InitFirm, so the next test starts from the same state.
        ResetBranding();
    }
    static void useLocale(QLocale::Language language, QLocale::Country country)
    {
        QLocale::setDefault(QLocale(language, country));
        // Called after setDefault, so whatever GetLocaleSeparators derives comes from the newly
        // set locale.
        GetLocaleSeparators();
    }

    // A new log as the data-set reader makes it, with a new object's display options.
    static std::unique_ptr<clsLog> newLog(const char *insName = "")
    {
        // The display options are replaced with a fresh clsLogOptions. InsName selects
        // instrument-specific handling, as the channel-B exposure test shows.
        auto log = std::make_unique<clsLog>();
        log->InsName = QLatin1String(insName);
        log->objLogOptions = clsLogOptions();
        return log;
    }

private:
    QLocale mSavedLocale;
    QString mSavedDecimalSep, mSavedDateSep;
};

class OldLogKeys : public OldLogTest {};
class OldLogIntervals : public OldLogTest {};
class OldLogSamples : public OldLogTest {};
class OldLogErrors : public OldLogTest {};

TEST_F(OldLogKeys, BroadbandLogReadsEveryKeyInAnyLocale)
{
    struct Locale {
        QLocale::Language language;
        QLocale::Country country;
    };
    // The same text has to read identically in a point locale and a comma locale, so numbers in
    // the file are read independently of the current locale's decimal separator.
    for (const Locale l : {Locale{QLocale::English, QLocale::UnitedKingdom}, Locale{QLocale::German, QLocale::Germany}}) {
        SCOPED_TRACE(QLocale(l.language, l.country).name().toStdString());
        useLocale(l.language, l.country);
        auto log = newLog();
        QString data = broadbandLogText();
        // GetTagData takes the text by reference and removes what it reads; what remains is
        // checked at the end of this loop body.
        log->GetTagData(data);

        EXPECT_EQ(log->Name, QStringLiteral("Site A"));
        EXPECT_EQ(log->Mode(), clsLog::modeBroadband());
        EXPECT_EQ(log->LocationType(), QStringLiteral("ENV"));
        EXPECT_FLOAT_EQ(log->objLogOptions.ExposureTime, 7.5f);
        EXPECT_EQ(log->Criterion, 85);
        EXPECT_EQ(log->Exchange, 5);
        EXPECT_EQ(log->Note, QStringLiteral("Pump room"));
        expectDate(log->FactoryCalibDate, 1, 6, 2007, "FactoryCalibDate");
        expectDate(log->CalibDate, 11, 3, 2008, "CalibDate");
        EXPECT_EQ(log->CalibTime.hh_mm_ss(), QStringLiteral("08:45:10"));
        expectDate(log->StartDate, 12, 3, 2008, "StartDate");
        EXPECT_EQ(log->StartTime.hh_mm_ss(), QStringLiteral("09:15:00"));
        expectDate(log->EndDate, 13, 3, 2008, "EndDate");
        EXPECT_EQ(log->EndTime.hh_mm_ss(), QStringLiteral("17:30:05"));
        EXPECT_TRUE(log->IsChannelBOn);
        EXPECT_TRUE(log->IsLnNumbersOn);
        EXPECT_TRUE(log->IsLoggingOverLoaded);
        EXPECT_EQ(log->Interval, 60);
        EXPECT_EQ(log->TimeWeightA(), QStringLiteral("Fast"));
        // "LIN" in the file is reported as "Z".
        EXPECT_EQ(log->FreqWeightA(), QStringLiteral("Z"));
        expectValue(log->LeqCumA(0), 85.3f, "LeqCumA");
        expectValue(log->LminCumA(0), 40.5f, "LminCumA");
        expectValue(log->LmaxCumA(0), 101.25f, "LmaxCumA");
        expectValue(log->PeakCumA(), 130.5f, "PeakCumA");
        expectDate(log->LminCumDateA, 12, 3, 2008, "LminCumDateA");
        EXPECT_EQ(log->LminCumTimeA.hh_mm_ss(), QStringLiteral("10:00:01"));
        expectDate(log->LmaxCumDateA, 13, 3, 2008, "LmaxCumDateA");
        EXPECT_EQ(log->LmaxCumTimeA.hh_mm_ss(), QStringLiteral("11:00:02"));
        expectDate(log->PeakCumDateA, 14, 3, 2008, "PeakCumDateA");
        EXPECT_EQ(log->PeakCumTimeA.hh_mm_ss(), QStringLiteral("12:00:03"));
        expectValue(log->DoseMTCumA(), 55.5f, "DoseMTCumA");
        expectValue(log->LepdETCumA(), 84.5f, "LepdETCumA");
        expectValue(log->SELCumA(), 125, "SELCumA");
        expectValue(log->Ltm3CumA(), 90.5f, "Ltm3CumA");
        expectValue(log->Ltm5CumA(), 89.5f, "Ltm5CumA");
        expectValue(log->DoseHourA(), 6.25f, "DoseHourA");
        expectValue(log->Pa2hCumA(), 0.75f, "Pa2hCumA");
        // Not in the format.
        expectValue(log->DoseETCumA(), 0, "DoseETCumA");
        expectValue(log->LepdMTCumA(), 0, "LepdMTCumA");
        // Reading the keys leaves the log marked as not fully calculated and with no threshold
        // set.
        EXPECT_FALSE(log->FullyCalculated);
        EXPECT_TRUE(log->Threshold.isEmpty());

        EXPECT_EQ(log->TimeWeightB(), QStringLiteral("Slow"));
        EXPECT_EQ(log->FreqWeightB(), QStringLiteral("C"));
        expectValue(log->LeqCumB, 80, "LeqCumB");
        expectValue(log->LminCumB, 35, "LminCumB");
        expectValue(log->LmaxCumB, 95, "LmaxCumB");
        expectValue(log->PeakCumB, 120, "PeakCumB");
        expectValue(log->DoseMTCumB, 12.5f, "DoseMTCumB");
        expectValue(log->LepdETCumB, 78, "LepdETCumB");
        expectValue(log->LepdMTCumB, 76, "LepdMTCumB");
        expectValue(log->SELCumB, 120.5f, "SELCumB");
        expectValue(log->DoseHourB, 1.5f, "DoseHourB");
        expectValue(log->Pa2hCumB, 0.25f, "Pa2hCumB");
        expectValue(log->DoseETCumB, 0, "DoseETCumB");

        // Everything but the further interval blocks has been read.
        EXPECT_EQ(data, log->MoreOldIntervals());
    }
}

TEST_F(OldLogKeys, LnPositionsInTheOrderOfTheirElements)
{
    auto log = newLog();
    QString data = broadbandLogText();
    log->GetTagData(data);
    // Expected values by position; index n - 1 holds position n, because LnNumberA and LnCumA
    // count from 1.
    const qint16 numbers[10] = {10, 50, 90, 0, 0, 0, 0, 0, 0, 0};
    const float values[10] = {75.5f, 65, 55.25f, 0, 0, 0, 0, 0, 0, 0};
    for (qint16 n = 1; n <= 10; ++n) {
        EXPECT_EQ(log->LnNumberA(n), numbers[n - 1]) << "position " << n;
        EXPECT_FLOAT_EQ(log->LnCumA(n, 0).Value(), values[n - 1]) << "position " << n;
    }
}

// Ln keys carry the band label first and the position last.
TEST_F(OldLogKeys, OctaveBandsByUpperCaseLabel)
{
    auto log = newLog();
    // The location type is set before the read, and the file's LocationType key is then left
    // unread (see the leftover check below), so this value survives.
    log->setLocationType(QStringLiteral("IND"));
    // "LEQCUMA1k" has a lower-case k and is not read, while "LMAXCUMA16K" and "LNCUMA1K_1" are.
    // With ISCHANNELBON False, the channel-B keys are not read either.
    QString data = tag("MODE", "1") + tag("LocationType", "ENV") + tag("ISCHANNELBON", "False")
        + tag("ISLNNUMBERSON", "True") + tag("LEQCUMA", "85") + tag("LMINCUMA", "40") + tag("LMAXCUMA", "100")
        + tag("LEQCUMA16", "50") + tag("LMINCUMA16", "20") + tag("LMAXCUMA16", "60") + tag("LEQCUMA31.5", "51.5")
        + tag("LEQCUMA1k", "70") + tag("LMAXCUMA16K", "66") + tag("LNNUMBERA", "10") + tag("LNCUMA_1", "75")
        + tag("LNCUMA1K_1", "61") + tag("LNCUMA16K_1", "31.5") + tag("TIMEWEIGHTB", "Slow") + tag("LEQCUMB", "80");
    log->GetTagData(data);
    // MODE 1 reads as full octave, where MODE 0 in the broadband fixture reads as broadband.
    EXPECT_EQ(log->Mode(), clsLog::modeFullOctave());
    EXPECT_EQ(log->LocationType(), QStringLiteral("IND"));
    expectValue(log->LeqCumA(0), 85, "Leq overall");
    expectValue(log->LminCumA(0), 40, "Lmin overall");
    expectValue(log->LmaxCumA(0), 100, "Lmax overall");
    expectValue(log->LeqCumA("16"), 50, "Leq 16");
    expectValue(log->LminCumA("16"), 20, "Lmin 16");
    expectValue(log->LmaxCumA("16"), 60, "Lmax 16");
    expectValue(log->LeqCumA("31.5"), 51.5f, "Leq 31.5");
    // The band label is matched only in upper case, so the lower-case key sets nothing and its
    // entry stays in the text.
    expectValue(log->LeqCumA("1k"), 0, "Leq 1k (lower-case key)");
    expectValue(log->LmaxCumA("16k"), 66, "Lmax 16k");
    EXPECT_EQ(log->LnNumberA(1), 10);
    expectValue(log->LnCumA(1, 0), 75, "Ln 1 overall");
    expectValue(log->LnCumA(1, "1k"), 61, "Ln 1 1k");
    expectValue(log->LnCumA(1, "16k"), 31.5f, "Ln 1 16k");
    EXPECT_FALSE(log->IsChannelBOn);
    // With channel B off, its keys are not read: the time weighting stays empty and LEQCUMB stays
    // in the leftover text.
    EXPECT_TRUE(log->TimeWeightB().isEmpty());
    expectValue(log->LeqCumB, 0, "LeqCumB");
    // What was not read stays, in its order.
    EXPECT_EQ(data, tag("LocationType", "ENV") + tag("LEQCUMA1k", "70") + tag("TIMEWEIGHTB", "Slow")
                        + tag("LEQCUMB", "80"));
}

TEST_F(OldLogKeys, LnValuesLeftUnreadWhenTheLogHasNone)
{
    auto log = newLog();
    // With Ln numbers off, both Ln keys are left in the text and positions stay 0.
    QString data = tag("ISLNNUMBERSON", "False") + tag("LNNUMBERA", "10") + tag("LNCUMA_1", "75");
    log->GetTagData(data);
    EXPECT_FALSE(log->IsLnNumbersOn);
    EXPECT_EQ(log->LnNumberA(1), 0);
    expectValue(log->LnCumA(1, 0), 0, "Ln 1");
    EXPECT_EQ(data, tag("LNNUMBERA", "10") + tag("LNCUMA_1", "75"));
}

// A flag that is missing or empty is off; any other text must read as a truth
// value or a number.
TEST_F(OldLogKeys, FlagTexts)
{
    struct Case {
        const char *value;   // nullptr: key missing
        bool expected;
        bool fails;
    };
    // Any number other than 0 is true ("2" included), the words True/False are matched in any
    // case, and other words such as "Yes" are refused with a type mismatch.
    const Case cases[] = {
        {nullptr, false, false}, {"", false, false},   {"True", true, false},  {"true", true, false},
        {"-1", true, false},     {"1", true, false},   {"2", true, false},     {"False", false, false},
        {"FALSE", false, false}, {"0", false, false},  {"maybe", false, true}, {"Yes", false, true},
    };
    struct Flag {
        const char *key;
        // A pointer to member lets one loop run the same cases against each of the three flags.
        bool clsLog::*field;
    };
    const Flag flags[] = {{"ISCHANNELBON", &clsLog::IsChannelBOn},
                          {"ISLNNUMBERSON", &clsLog::IsLnNumbersOn},
                          {"ISLOGOVERLOADED", &clsLog::IsLoggingOverLoaded}};
    for (const Flag &f : flags) {
        for (const Case &c : cases) {
            auto log = newLog();
            (*log).*f.field = !c.expected;
            // NAME comes before the flag, so after a refusal the name "L" shows that keys before
            // the bad one were already stored.
            QString data = tag("NAME", "L");
            if (c.value)
                data += tag(f.key, c.value);
            const QString what = QStringLiteral("%1 = '%2'").arg(QLatin1String(f.key), QLatin1String(c.value ? c.value : "(missing)"));
            if (c.fails) {
                expectError([&] { log->GetTagData(data); }, ErrTypeMismatch, qPrintable(what));
                EXPECT_EQ(log->Name, QStringLiteral("L")) << what.toStdString();
            } else {
                EXPECT_NO_THROW(log->GetTagData(data)) << what.toStdString();
                EXPECT_EQ((*log).*f.field, c.expected) << what.toStdString();
            }
        }
    }
}

// A number field is its whole text: blanks and line ends around it, and a
// decimal comma, which a program writing in a comma locale put for the point; a
// number with more after it ("85 dB") was read as its first digits and is
// refused.
TEST_F(OldLogKeys, NumbersAreTheirWholeText)
{
    struct Case {
        const char *text;
        qint16 criterion;
        float shift;
    };
    // "" reads as 0. Surrounding CR/LF and tab are stripped, and " 85,0" with a decimal comma
    // reads as 85 for both a whole-number and a float field.
    const Case cases[] = {
        {"85", 85, 85}, {"85.0", 85, 85}, {"", 0, 0}, {"\r\n85\r\n", 85, 85}, {" 85,0\t", 85, 85},
    };
    for (const Case &c : cases) {
        auto log = newLog();
        // A sentinel: no STARTDATE key is given, so day 7 must survive the read.
        log->StartDate.Day = 7;
        // The same text goes to a whole-number field (CRITERION) and a float field (SHIFTLENGTH),
        // so both parsers get every case.
        QString data = tag("CRITERION", c.text) + tag("SHIFTLENGTH", c.text);
        log->GetTagData(data);
        EXPECT_EQ(log->Criterion, c.criterion) << c.text;
        EXPECT_FLOAT_EQ(log->objLogOptions.ExposureTime, c.shift) << c.text;
        EXPECT_EQ(log->Exchange, 0) << c.text;
        EXPECT_EQ(log->StartDate.Day, 7) << c.text;   // a missing date changes nothing
        // Both entries are consumed even when their value is empty.
        EXPECT_TRUE(data.isEmpty()) << c.text;
    }
    // Trailing text, a letter among the digits, or a second decimal point each throw rather than
    // yielding a partial number.
    for (const char *text : {"85 dB", "8S.5", "85.5.1"}) {
        auto log = newLog();
        QString data = tag("SHIFTLENGTH", text);
        EXPECT_THROW(log->GetTagData(data), AppError) << text;
    }
    // A whole number given a fraction was rounded (84.5 to 84, 85.5 to 86).
    for (const char *text : {"84.5", "85,5"}) {
        auto log = newLog();
        QString data = tag("CRITERION", text);
        EXPECT_THROW(log->GetTagData(data), AppError) << text;
    }
}

// A log's tag-text fields against the damages a file brings: a letter after the
// digits, "1.#INF", a fraction in a whole number, a no-break space or a blank
// more around the value (a file cut short is the project file's, see its
// reader). Each is read as written, or refused naming its field. A whole-number
// code given a fraction was rounded to another kind of log ("1,5" as mode 2).
TEST_F(OldLogKeys, EachFieldIsReadWholeOrRefusedNamingIt)
{
    using Log = const clsLog &;
    // Each lambda renders one field as text, so one table can hold either the value expected after
    // a read or the refusal text expected from a throw.
    const auto mode = [](Log l) { return QString::number(l.Mode()); };
    const auto criterion = [](Log l) { return QString::number(l.Criterion); };
    const auto shift = [](Log l) { return QString::number(l.objLogOptions.ExposureTime); };
    // Date and time are joined, so STARTDATE and STARTTIME cases share one lambda. A date left
    // unset prints as empty text, which is why a refused date yields " 00:00:00".
    const auto start = [](Log l) { return l.StartDate.FileText() + QLatin1Char(' ') + l.StartTime.hh_mm_ss(); };
    const auto channelB = [](Log l) { return QString::fromLatin1(l.IsChannelBOn ? "on" : "off"); };
    const auto leq = [](Log l) { return QString::number(l.LeqCumA(0).Value()); };
    const struct {
        const char *key;
        const char *value;   // "~" stands for a no-break space
        std::function<QString(Log)> field;
        const char *expected;   // the field as read, or the refusal
    } cases[] = {
        // A letter after the digits.
        {"MODE", "1x", mode, "13: Type mismatch (log \"L\", field \"MODE\")"},
        {"CRITERION", "85 dB", criterion, "13: Type mismatch (log \"L\", field \"CRITERION\")"},
        {"SHIFTLENGTH", "8h", shift, "13: Type mismatch (log \"L\", field \"SHIFTLENGTH\")"},
        {"STARTTIME", "08:3O:00", start, "13: Type mismatch (log \"L\", field \"STARTTIME\")"},
        {"ISCHANNELBON", "1x", channelB, "13: Type mismatch (log \"L\", field \"ISCHANNELBON\")"},
        {"LEQCUMA", "6O.0", leq, "13: Type mismatch (log \"L\", field \"LEQCUMA\")"},
        // Infinity or NaN as a Windows program wrote it.
        {"MODE", "1.#INF", mode, "6: Infinite number (log \"L\", field \"MODE\")"},
        {"SHIFTLENGTH", "1.#INF", shift, "6: Infinite number (log \"L\", field \"SHIFTLENGTH\")"},
        {"LEQCUMA", "-1.#IND", leq, "6: Not a number (log \"L\", field \"LEQCUMA\")"},
        // A fraction in a whole number.
        {"MODE", "1,5", mode, "13: Type mismatch (log \"L\", field \"MODE\")"},
        {"CRITERION", "84.5", criterion, "13: Type mismatch (log \"L\", field \"CRITERION\")"},
        {"STARTTIME", "08:30:00,5", start, "13: Type mismatch (log \"L\", field \"STARTTIME\")"},
        {"SHIFTLENGTH", "7,5", shift, "7.5"},
        // A time no clock has is refused; a date no calendar has is no date.
        {"STARTTIME", "24:00:00", start, "13: Type mismatch (log \"L\", field \"STARTTIME\")"},
        {"STARTDATE", "30/02/2024", start, " 00:00:00"},
        // A no-break space or a blank more around the value: read as written.
        {"MODE", "~1 ", mode, "1"},
        {"CRITERION", " 85,0~", criterion, "85"},
        {"STARTTIME", "~09:15:00 ", start, " 09:15:00"},
        {"STARTDATE", " 12/03/2008~", start, "12/03/2008 00:00:00"},
        {"ISCHANNELBON", "~True ", channelB, "on"},
        {"LEQCUMA", "\r\n85,3~", leq, "85.3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = \"" << c.value << "\"");
        auto log = newLog();
        // Each "~" is replaced with the UTF-8 bytes of a no-break space before the entry is built.
        QString data = tag("NAME", "L") + tag(c.key, QByteArray(c.value).replace('~', "\xc2\xa0").constData());
        // If the read throws, the refusal text is compared and the field check is skipped. A case
        // that expects a refusal but reads cleanly still fails, because the field's text is then
        // compared against the refusal string.
        try {
            log->GetTagData(data);
        } catch (const AppError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.expected));
            continue;
        }
        EXPECT_EQ(c.field(*log), QString::fromUtf8(c.expected));
    }
}

TEST_F(OldLogKeys, BrevanChannelBExposureValuesKeepOnlyTheValueRead)
{
    for (const char *ins : {"TK216", "Tavera E"}) {
        // Only the first name in the list takes the zeroing path checked below; the other shows
        // every value unchanged.
        const bool brevan = QLatin1String(ins) == QLatin1String("TK216");
        auto log = newLog(ins);
        QString data = tag("ISCHANNELBON", "True") + tag("LEQCUMB", "80") + tag("DOSECUMB", "12.5")
            + tag("LEXCUMB", "78") + tag("PLEXCUMB", "77") + tag("DOSEHOURB", "1.5") + tag("PA2HB", "0.5");
        log->GetTagData(data);
        // Holds a reference into the log, which lives until the end of this loop pass, after the
        // checks.
        struct Expect {
            const clsValue &v;
            float read;
            bool zeroed;
        };
        // The dose over the measured time stays in use, as the recalculation gives
        // it for every family.
        const Expect expects[] = {{log->LeqCumB, 80, false},   {log->DoseMTCumB, 12.5f, false},
                                  {log->LepdETCumB, 78, true}, {log->LepdMTCumB, 77, true},
                                  {log->DoseHourB, 1.5f, true}, {log->Pa2hCumB, 0.5f, false}};
        for (const Expect &e : expects) {
            EXPECT_FLOAT_EQ(e.v.Value(), e.read) << ins;
            // For the first instrument, LepdETCumB, LepdMTCumB and DoseHourB keep the read number
            // as Value but get a calculated value of 0; LeqCumB, DoseMTCumB and Pa2hCumB keep the
            // read number in both.
            EXPECT_FLOAT_EQ(e.v.CalcValue(), brevan && e.zeroed ? 0.0f : e.read) << ins << " " << e.read;
        }
    }
}

TEST_F(OldLogIntervals, FirstBlockAndTheRestHandedOver)
{
    auto log = newLog();
    QString data = broadbandLogText();
    log->GetTagData(data);
    EXPECT_TRUE(log->IntervalsToCome());
    // One range, "0-0", is reported for the intervals still to load.
    EXPECT_EQ(log->LoadRanges(), QStringList{QStringLiteral("0-0")});
    // The first block is handed out as its body only, without the LOGSAMPLE wrapper, while the
    // later blocks are handed out still wrapped.
    EXPECT_EQ(log->FirstOldInterval(), intervalBlock(0));
    EXPECT_EQ(log->MoreOldIntervals(),
              wrapped("LOGSAMPLE", intervalBlock(1)) + wrapped("LOGSAMPLE", intervalBlock(2)));
    // No interval has been built yet; the blocks are only held as text.
    EXPECT_EQ(log->LogIntervals.Count(), 0);
}

TEST_F(OldLogIntervals, NoIntervalBlockNothingToLoad)
{
    auto log = newLog();
    QString data = tag("NAME", "L") + tag("PA2HA", "0.5");
    log->GetTagData(data);
    // With no LOGSAMPLE block, every interval accessor comes back empty and the whole text is
    // consumed.
    EXPECT_FALSE(log->IntervalsToCome());
    EXPECT_TRUE(log->LoadRanges().isEmpty());
    EXPECT_TRUE(log->FirstOldInterval().isEmpty());
    EXPECT_TRUE(log->MoreOldIntervals().isEmpty());
    EXPECT_TRUE(data.isEmpty());
}

TEST_F(OldLogIntervals, SingleBlockLeavesNothingMore)
{
    auto log = newLog();
    // A log key placed after the only interval block is still read as the log's own.
    QString data = tag("NAME", "L") + wrapped("LOGSAMPLE", intervalBlock(0)) + tag("LEQCUMA", "80");
    log->GetTagData(data);
    EXPECT_TRUE(log->IntervalsToCome());
    EXPECT_EQ(log->FirstOldInterval(), intervalBlock(0));
    EXPECT_TRUE(log->MoreOldIntervals().isEmpty());
    EXPECT_TRUE(data.isEmpty());
    expectValue(log->LeqCumA(0), 80, "LeqCumA after the block");
}

// "PA2HA" and "PA2HB" are keys of the interval blocks too: the log reads only
// its own, wherever it stands, and the interval keeps its value.
TEST_F(OldLogIntervals, LogPa2hNeverTakenFromAnInterval)
{
    struct Case {
        const char *what;
        const char *logPa2hA;   // nullptr: the log has none
        const char *logPa2hB;
        bool afterBlock;
        float expectA, expectB;
    };
    // The log's own PA2HA/PA2HB are placed before the blocks in one case and after them in the
    // other; with none of its own, the log stays at 0 instead of taking the blocks' 0.1 or 0.05.
    const Case cases[] = {
        {"log has none", nullptr, nullptr, false, 0, 0},
        {"log's own after the first block", "0.75", "0.25", true, 0.75f, 0.25f},
        {"log's own before the first block", "0.75", "0.25", false, 0.75f, 0.25f},
    };
    for (const Case &c : cases) {
        auto log = newLog();
        QString own;
        if (c.logPa2hA)
            own = tag("PA2HA", c.logPa2hA) + tag("PA2HB", c.logPa2hB);
        const QString blocks = wrapped("LOGSAMPLE", intervalBlock(0)) + wrapped("LOGSAMPLE", intervalBlock(1));
        // Channel B is switched on, so PA2HB is a key the log would read.
        QString data = tag("ISCHANNELBON", "True") + (c.afterBlock ? blocks + own : own + blocks);
        log->GetTagData(data);
        expectValue(log->Pa2hCumA(), c.expectA, c.what);
        expectValue(log->Pa2hCumB, c.expectB, c.what);
        EXPECT_EQ(log->FirstOldInterval(), intervalBlock(0)) << c.what;
        EXPECT_EQ(log->MoreOldIntervals(), wrapped("LOGSAMPLE", intervalBlock(1))) << c.what;
        // Only the unread blocks remain in the text, whichever side of them the log's own keys
        // stood.
        EXPECT_EQ(data, log->MoreOldIntervals()) << c.what;
    }
}

// An empty first interval block means the log has no intervals; the blocks after
// it are still interval blocks, not the log's own keys.
TEST_F(OldLogIntervals, EmptyFirstBlockLendsNoKeysToTheLog)
{
    auto log = newLog();
    // The first block is empty and the second carries PA2HA/PA2HB; the log's Pa2h values must stay
    // 0 while the LEQCUMA after the blocks is still read.
    QString data = tag("ISCHANNELBON", "True") + wrapped("LOGSAMPLE", QString())
        + wrapped("LOGSAMPLE", intervalBlock(1)) + tag("LEQCUMA", "80");
    log->GetTagData(data);
    expectValue(log->LeqCumA(0), 80, "LeqCumA");
    expectValue(log->Pa2hCumA(), 0, "Pa2hCumA");
    expectValue(log->Pa2hCumB, 0, "Pa2hCumB");
    EXPECT_FALSE(log->IntervalsToCome());
}

TEST_F(OldLogSamples, DoseLogAndPeakSamplesInTheirOrder)
{
    auto log = newLog();
    QString data = broadbandLogText();
    log->GetTagData(data);
    // SaveDoseCalc is on when the text has dose-log samples, and off when it has none (see the
    // next test).
    EXPECT_TRUE(log->SaveDoseCalc);
    ASSERT_EQ(log->DoseLogIntervals.count(), 2);
    // The lists count from 1, so item(1) is the first sample in file order.
    const clsDoseLogSample &first = *log->DoseLogIntervals.item(1);
    EXPECT_EQ(first.Criterion, 85);
    EXPECT_EQ(first.Exchange, 3);
    expectDate(first.SampleDate, 1, 2, 2020, "sample date");
    EXPECT_EQ(first.SampleTime.hh_mm_ss(), QStringLiteral("08:00:00"));
    EXPECT_EQ(first.Note, QStringLiteral("Shift A"));
    EXPECT_FLOAT_EQ(first.Leq.Value(), 88.5f);
    EXPECT_EQ(first.Duration.hh_mm_ss(), QStringLiteral("02:00:00"));
    EXPECT_TRUE(first.IsIncluded);
    const clsDoseLogSample &second = *log->DoseLogIntervals.item(2);
    EXPECT_EQ(second.Criterion, 90);
    EXPECT_EQ(second.Note, QStringLiteral("B"));
    EXPECT_FALSE(second.IsIncluded);

    ASSERT_EQ(log->Peaks.count(), 2);
    EXPECT_EQ(log->Peaks.item(1)->PeakTime.hh_mm_ss(), QStringLiteral("09:20:00"));
    EXPECT_FLOAT_EQ(log->Peaks.item(1)->SampleDuration, 1.5f);
    EXPECT_EQ(log->Peaks.item(2)->PeakTime.hh_mm_ss(), QStringLiteral("09:10:00"));
    EXPECT_FLOAT_EQ(log->Peaks.item(2)->SampleDuration, 3.0f);
}

TEST_F(OldLogSamples, NoSamplesLeaveTheListsEmpty)
{
    auto log = newLog();
    QString data = tag("NAME", "L");
    log->GetTagData(data);
    EXPECT_FALSE(log->SaveDoseCalc);
    EXPECT_EQ(log->DoseLogIntervals.count(), 0);
    EXPECT_EQ(log->Peaks.count(), 0);
}

// The display container is read whole, whichever way its entries and the
// container itself are closed.
TEST_F(OldLogSamples, EveryDisplayEntrySurvives)
{
    struct Case {
        const char *what;
        QString text;
    };
    // The same four entries are given three ways: short entries in a full container, full entries
    // in a container closed by "</>", and full entries in a full container with "-1" standing for
    // true.
    const Case cases[] = {
        {"short entries, full container",
         fullTag("DISPLAY", tag("PLOT-LEQ-1-1", "False") + tag("PLOT-LMIN-2-2", "0") + tag("PLOT-LTM3-1-1", "True")
                                + tag("PLOT-NNO-1-1", "True"))},
        {"full entries, short container",
         QStringLiteral("<DISPLAY>") + fullTag("PLOT-LEQ-1-1", QStringLiteral("False"))
             + fullTag("PLOT-LMIN-2-2", QStringLiteral("0")) + fullTag("PLOT-LTM3-1-1", QStringLiteral("True"))
             + fullTag("PLOT-NNO-1-1", QStringLiteral("True")) + QStringLiteral("</>")},
        {"full entries, full container",
         fullTag("DISPLAY", fullTag("PLOT-LEQ-1-1", QStringLiteral("False"))
                                + fullTag("PLOT-LMIN-2-2", QStringLiteral("False"))
                                + fullTag("PLOT-LTM3-1-1", QStringLiteral("-1"))
                                + fullTag("PLOT-NNO-1-1", QStringLiteral("-1")))},
    };
    for (const Case &c : cases) {
        auto log = newLog();
        // Overload at row 1, column 1 is set beforehand and is expected off after the read.
        log->objLogOptions.setStoredPlotted(1, 1, P::eOverload, true);
        // An AFTER entry follows the container, so the check that exactly it remains shows the
        // container's end was found, however it was written.
        QString data = tag("NAME", "L") + c.text + tag("AFTER", "x");
        log->GetTagData(data);
        EXPECT_FALSE(log->objLogOptions.StoredPlotted(1, 1, P::eLeq)) << c.what;
        EXPECT_FALSE(log->objLogOptions.StoredPlotted(2, 2, P::eLmin)) << c.what;
        EXPECT_TRUE(log->objLogOptions.StoredPlotted(1, 1, P::eLtm3)) << c.what;
        EXPECT_FALSE(log->objLogOptions.StoredPlotted(1, 1, P::eOverload)) << c.what;
        // Lmin at 1, 1 has no entry in the text; it is expected on after the read, so an option
        // the file does not name is left as it was.
        EXPECT_TRUE(log->objLogOptions.StoredPlotted(1, 1, P::eLmin)) << c.what;   // no entry: kept
        EXPECT_EQ(data, tag("AFTER", "x")) << c.what;
    }
}

TEST_F(OldLogErrors, ErrorsReachTheCaller)
{
    struct Case {
        const char *what;
        QString text;
        qint64 error;
    };
    // Each text starts with NAME, so the name is stored before the failing key throws; the loop
    // checks it is "Bad" afterwards.
    const Case cases[] = {
        {"mode 3", tag("NAME", "Bad") + tag("MODE", "3") + tag("LOGNOTE", "n") + tag("CRITERION", "85"),
         ErrInvalidMode},
        {"mode -1", tag("NAME", "Bad") + tag("MODE", "-1"), ErrInvalidMode},
        {"criterion beyond 16 bits", tag("NAME", "Bad") + tag("CRITERION", "40000"), ErrOverflow},
        // A number field holding no number was read as 0 (criterion 0, a dose of
        // millions of percent).
        {"criterion that is no number", tag("NAME", "Bad") + tag("CRITERION", "abc"), ErrTypeMismatch},
        {"level that is no number", tag("NAME", "Bad") + tag("LEQCUMA", "dB"), ErrTypeMismatch},
        {"exposure row's level that is no number",
         tag("NAME", "Bad") + wrapped("DOSELOGSAMPLE", tag("DOSELEQ", "loud") + tag("DOSEINC", "True")),
         ErrTypeMismatch},
        {"peak's duration that is no number", tag("NAME", "Bad") + wrapped("PEAKSAMPLE", tag("DURATION", "none")),
         ErrTypeMismatch},
        {"interval beyond 32 bits", tag("NAME", "Bad") + tag("INTERVAL", "3000000000"), ErrOverflow},
        {"level beyond a float", tag("NAME", "Bad") + tag("LEQCUMA", "1E+39"), ErrOverflow},
        {"unreadable dose-log flag",
         tag("NAME", "Bad") + wrapped("DOSELOGSAMPLE", tag("DOSELEQ", "80") + tag("DOSEINC", "maybe")),
         ErrTypeMismatch},
        {"unreadable display entry",
         tag("NAME", "Bad") + wrapped("DISPLAY", tag("PLOT-LEQ-1-1", "maybe")), ErrTypeMismatch},
    };
    for (const Case &c : cases) {
        auto log = newLog();
        QString data = c.text;
        expectError([&] { log->GetTagData(data); }, c.error, c.what);
        EXPECT_EQ(log->Name, QStringLiteral("Bad")) << c.what;
    }
}

TEST_F(OldLogErrors, BadModeStopsBeforeTheRest)
{
    auto log = newLog();
    // MODE is followed by LOGNOTE and CRITERION, so it can be seen that neither is applied once
    // the mode is refused.
    QString data = tag("NAME", "Bad") + tag("MODE", "3") + tag("LOGNOTE", "n") + tag("CRITERION", "85");
    expectError([&] { log->GetTagData(data); }, ErrInvalidMode, "mode 3");
    // After the refusal the mode is still a new log's broadband, the note is still empty and the
    // criterion is a new log's 90, not the 85 that followed in the text.
    EXPECT_EQ(log->Mode(), clsLog::modeBroadband());
    EXPECT_TRUE(log->Note.isEmpty());
    EXPECT_EQ(log->Criterion, 90);
}

} // namespace
