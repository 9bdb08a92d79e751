#include <gtest/gtest.h>

#include "AppError.h"
#include "QtPrinters.h"
#include "FakeShell.h"
#include "basCaptions.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"
#include "basXML.h"
#include "clsDoseLogSample.h"

#include <QLocale>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using SamplePtr = std::shared_ptr<clsDoseLogSample>;

clsTime makeTime(const char *text)
{
    clsTime t;
    t.setTime(QString::fromLatin1(text));
    return t;
}

SamplePtr makeSample(float leq, const char *duration, bool included, qint16 criterion = 85, qint16 exchange = 3)
{
    auto s = std::make_shared<clsDoseLogSample>();
    s->Leq.setValue(leq);
    s->Duration = makeTime(duration);
    s->IsIncluded = included;
    s->Criterion = criterion;
    s->Exchange = exchange;
    return s;
}

// A sample with every field set away from its initial value.
SamplePtr fullSample()
{
    auto s = makeSample(85.0f, "4:00:00", true, 85, 3);
    s->SampleDate.Day = 5;
    s->SampleDate.Month = 3;
    s->SampleDate.Year = 2024;
    s->SampleTime = makeTime("14:30:00");
    s->Note = QStringLiteral("Press shop");
    return s;
}

void expectSameSample(const clsDoseLogSample &actual, const clsDoseLogSample &expected)
{
    EXPECT_EQ(actual.Criterion, expected.Criterion);
    EXPECT_EQ(actual.Exchange, expected.Exchange);
    EXPECT_EQ(actual.SampleDate.Day, expected.SampleDate.Day);
    EXPECT_EQ(actual.SampleDate.Month, expected.SampleDate.Month);
    EXPECT_EQ(actual.SampleDate.Year, expected.SampleDate.Year);
    EXPECT_EQ(actual.SampleTime.hh_mm_ss(), expected.SampleTime.hh_mm_ss());
    EXPECT_EQ(actual.Note, expected.Note);
    EXPECT_FLOAT_EQ(actual.Leq.Value(), expected.Leq.Value());
    EXPECT_FLOAT_EQ(actual.Leq.CalcValue(), expected.Leq.CalcValue());
    EXPECT_FLOAT_EQ(actual.DoseLeq, expected.DoseLeq);
    EXPECT_EQ(actual.Duration.hh_mm_ss(), expected.Duration.hh_mm_ss());
    EXPECT_EQ(actual.IsIncluded, expected.IsIncluded);
    EXPECT_EQ(actual.OfLog, expected.OfLog);
}

// Dates and numbers depend on the locale: every test starts in a British locale
// with "Y"/"N" marks and a recording shell, and puts everything back afterwards.
class DoseLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedLocale = QLocale();
        mSavedDecimalSep = gStrDecimalSep;
        mSavedDateSep = gStrDateSep;
        mSavedY = gStrY;
        mSavedN = gStrN;
        gStrY = QStringLiteral("Y");
        gStrN = QStringLiteral("N");
        useLocale(QLocale::English, QLocale::UnitedKingdom);
    }
    void TearDown() override
    {
        QLocale::setDefault(mSavedLocale);
        gStrDecimalSep = mSavedDecimalSep;
        gStrDateSep = mSavedDateSep;
        gStrY = mSavedY;
        gStrN = mSavedN;
    }
    static void useLocale(QLocale::Language language, QLocale::Country country)
    {
        QLocale::setDefault(QLocale(language, country));
        GetLocaleSeparators();
    }
    // Comma decimals and "." between the parts of a date.
    static void useGerman() { useLocale(QLocale::German, QLocale::Germany); }

    FakeShell shell;

private:
    QLocale mSavedLocale;
    QString mSavedDecimalSep, mSavedDateSep, mSavedY, mSavedN;
};

// ---------------------------------------------------------------------------
// Per-row LEP,d and dose

TEST_F(DoseLogTest, RowExposureAndDose)
{
    struct Case {
        float leq;
        qint16 criterion, exchange;
        const char *duration;
        float dose, lex;
    };
    const Case cases[] = {
        // Eight hours at the criterion is the full daily dose.
        {85, 85, 3, "8:00:00", 100.0f, 85.0f},
        {88, 85, 3, "8:00:00", 200.0f, 88.0f},
        {90, 90, 5, "4:00:00", 50.0f, 86.99f},
        {85, 85, 3, "4:00:00", 50.0f, 81.99f},
        // Halving the time and adding the exchange rate keeps the dose.
        {94, 85, 3, "1:00:00", 100.0f, 84.97f},
        {82, 85, 3, "16:00:00", 100.0f, 85.01f},
        {100, 90, 5, "2:00:00", 100.0f, 93.98f},
        // 4 dB: the dose doubles every 4 dB; LEP,d stays the energy's.
        {94, 90, 4, "8:00:00", 200.0f, 94.0f},
        {100, 90, 4, "1:00:00", 70.71f, 90.97f},
        {70, 90, 5, "1:00:00", 0.78f, 60.97f},
        {85, 85, 3, "0:30:00", 6.25f, 72.96f},
        // Anything missing gives no dose; a missing Leq or duration gives no LEP,d.
        {0, 85, 3, "8:00:00", 0.0f, 0.0f},
        {85, 0, 3, "8:00:00", 0.0f, 85.0f},
        // No exchange rate (an old dose meter's log) is the energy rule.
        {88, 85, 0, "8:00:00", 200.0f, 88.0f},
        {85, 85, 3, "0:00:00", 0.0f, 0.0f},
        // A dose beyond the range of a float is left at 0 rather than failing.
        {1000, 85, 3, "8:00:00", 0.0f, 1000.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.leq << " dB, C " << c.criterion << ", X " << c.exchange << ", "
                                        << c.duration);
        const SamplePtr s = makeSample(c.leq, c.duration, true, c.criterion, c.exchange);
        const clsValue dose = s->getDose();
        const clsValue lex = s->getLex();
        EXPECT_NEAR(dose.Value(), c.dose, 0.01);
        EXPECT_NEAR(lex.Value(), c.lex, 0.01);
        // The values are new: the value in use is the value computed.
        EXPECT_FLOAT_EQ(dose.CalcValue(), dose.Value());
        EXPECT_FLOAT_EQ(lex.CalcValue(), lex.Value());
    }
}

// A row made from a log under 4 or 5 dB carries, beside its energy Leq, the
// level its dose is worked out from: 1 h at 100 dB and 1 h at 70 dB (criterion
// 90) have the Leq 96.99 dB, and under 5 dB the level 95.11 dB, under 4 dB
// 96.03 dB, whose doses over 8 hours are 100 × 2^(5.11/5) = 203.1 % and
// 100 × 2^(6.03/4) = 284.4 % (12.5 × 8 × (2^(10/q) + 2^(-20/q)) / 2). The LEP,d
// is the Leq's, 96.99 dB; no Leq, no dose.
TEST_F(DoseLogTest, ARowsDoseComesFromItsDoseLevelWhereItHasOne)
{
    struct Case {
        float leq, doseLeq;
        qint16 exchange;
        float dose, lex;
    } const cases[] = {
        {96.994f, 95.112f, 5, 203.1f, 96.99f},
        {96.994f, 96.032f, 4, 284.4f, 96.99f},
        {96.994f, 0, 5, 263.7f, 96.99f},   // none: the Leq's dose, 100 × 2^(6.99/5)
        {0, 95.112f, 5, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.doseLeq << " dB, X " << c.exchange);
        const SamplePtr s = makeSample(c.leq, "8:00:00", true, 90, c.exchange);
        s->DoseLeq = c.doseLeq;
        EXPECT_NEAR(s->getDose().Value(), c.dose, 0.05);
        EXPECT_NEAR(s->getLex().Value(), c.lex, 0.01);
    }
}

// ---------------------------------------------------------------------------
// Totals

TEST_F(DoseLogTest, TotalsOverIncludedRows)
{
    struct Row {
        float leq;
        const char *duration;
        bool included;
        qint16 criterion = 85, exchange = 3;
    };
    struct Case {
        const char *name;
        std::vector<Row> rows;   // criterion 85, exchange rate 3 unless a row says
        float leq;
        const char *duration;
        float lex;
        float dose;
    };
    const Case cases[] = {
        {"equal durations", {{85, "4:00:00", true}, {91, "4:00:00", true}}, 88.96f, "08:00:00", 88.96f, 250.0f},
        {"second row excluded", {{85, "4:00:00", true}, {91, "4:00:00", false}}, 85.0f, "04:00:00", 81.99f, 50.0f},
        // Each row's energy counts for its duration: not the plain mean of 85 and 95 (92.4).
        {"unequal durations", {{85, "7:00:00", true}, {95, "1:00:00", true}}, 88.27f, "08:00:00", 88.27f, 213.49f},
        // A row without a Leq makes the Leq and LEP,d totals unknown; time and dose still add.
        {"row with Leq 0",
         {{85, "4:00:00", true}, {0, "2:00:00", true}, {91, "4:00:00", true}},
         0.0f, "10:00:00", 0.0f, 250.0f},
        // A row without a duration adds nothing to the Leq but has no LEP,d.
        {"row with duration 0", {{85, "4:00:00", true}, {100, "0:00:00", true}}, 85.0f, "04:00:00", 0.0f, 50.0f},
        // A day's exposure may exceed 24 hours.
        {"more than a day", {{85, "20:00:00", true}, {85, "6:00:00", true}}, 85.0f, "26:00:00", 90.12f, 325.0f},
        // Under 4 and 5 dB the total dose is the rows' doses added up (OSHA's
        // 100 × ΣC/T), while the Leq and LEP,d totals stay sums of energy:
        // 1 h at 100 dB and 1 h at 70 dB, criterion 90.
        {"5 dB", {{100, "1:00:00", true, 90, 5}, {70, "1:00:00", true, 90, 5}}, 96.99f, "02:00:00", 90.97f, 50.78f},
        {"4 dB", {{100, "1:00:00", true, 90, 4}, {70, "1:00:00", true, 90, 4}}, 96.99f, "02:00:00", 90.97f, 71.10f},
        // Rows under different rules: each row's dose in its own rule.
        {"3 dB and 5 dB rows", {{85, "4:00:00", true}, {95, "2:00:00", true, 90, 5}}, 91.02f, "06:00:00", 89.77f, 100.0f},
        {"nothing included", {{85, "4:00:00", false}, {91, "4:00:00", false}}, 0.0f, "00:00:00", 0.0f, 0.0f},
        {"no rows", {}, 0.0f, "00:00:00", 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DoseLogSamples samples;
        for (const Row &r : c.rows)
            samples.add(makeSample(r.leq, r.duration, r.included, r.criterion, r.exchange));

        // Totals of an earlier run must not survive.
        DoseLogTotals totals;
        totals.TotalLeq.setValue(70);
        totals.TotalDuration = makeTime("3:00:00");
        totals.TotalLex.setValue(70);
        totals.TotalDose.setValue(12);

        RecalcDoseTotals(samples, totals);
        EXPECT_NEAR(totals.TotalLeq.Value(), c.leq, 0.01);
        EXPECT_EQ(totals.TotalDuration.hh_mm_ss(), QString::fromLatin1(c.duration));
        EXPECT_NEAR(totals.TotalLex.Value(), c.lex, 0.01);
        EXPECT_NEAR(totals.TotalDose.Value(), c.dose, 0.01);
    }
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(DoseLogTest, TotalsErrorIsShownAndLeavesNoHalfResult)
{
    struct Case {
        const char *name;
        std::vector<const char *> durations;   // all included, 85 dB
    };
    const Case cases[] = {
        // The row's duration alone is beyond 32 bits of seconds.
        {"row too long", {"4:00:00", "700000:00:00"}},
        // Each row is fine; only the summed duration overflows, after all the sums are made.
        {"sum too long", {"4:00:00", "400000:00:00", "400000:00:00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shell.messages.clear();
        DoseLogSamples samples;
        for (const char *d : c.durations)
            samples.add(makeSample(85, d, true));
        DoseLogTotals totals;
        totals.TotalLeq.setValue(70);
        totals.TotalDose.setValue(12);

        RecalcDoseTotals(samples, totals);

        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages[0].prompt, QStringLiteral("6: Overflow"));
        EXPECT_EQ(shell.messages[0].style, qint32(MsgExclamation));
        EXPECT_EQ(shell.messages[0].title, gStrAppTitle);
        EXPECT_FLOAT_EQ(totals.TotalLeq.Value(), 0.0f);
        EXPECT_EQ(totals.TotalDuration.hh_mm_ss(), QStringLiteral("00:00:00"));
        EXPECT_FLOAT_EQ(totals.TotalLex.Value(), 0.0f);
        EXPECT_FLOAT_EQ(totals.TotalDose.Value(), 0.0f);
    }
}

// ---------------------------------------------------------------------------
// Data-file element

TEST_F(DoseLogTest, ElementIsTheSameUnderEveryLocale)
{
    const SamplePtr s = fullSample();
    s->DoseLeq = 84.5f;
    s->OfLog = true;
    s->Leq.setValue(85.5f);
    s->Note = QStringLiteral("a<b & c");
    const std::vector<std::pair<const char *, const char *>> expected = {
        {"cri", "85"},        {"ex", "3"},          {"date", "05/03/2024"}, {"time", "14:30:00"},
        {"note", "a<b & c"},  {"leq", "85.5"},      {"duration", "04:00:00"}, {"is-included", "-1"},
    };
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "German locale" : "British locale");
        if (german)
            useGerman();
        const QString text = s->SetTagData();
        const XmlDocumentPtr doc = LoadXmlDocumentFromText(text);
        ASSERT_TRUE(doc->ok()) << text.toStdString();
        const pugi::xml_node root = doc->documentElement();
        EXPECT_STREQ(root.name(), "dl-intvl");

        std::vector<std::pair<std::string, std::string>> children;
        for (pugi::xml_node child : root.children())
            children.emplace_back(child.name(), child.child_value());
        ASSERT_EQ(children.size(), expected.size()) << text.toStdString();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(children[i].first, expected[i].first);
            EXPECT_EQ(children[i].second, expected[i].second);
        }

        // The level of the dose, and that the row is its log's own, are
        // attributes: older readers pass over them.
        EXPECT_STREQ(root.attribute("dose-leq").value(), "84.5");
        EXPECT_STREQ(root.attribute("of-log").value(), "-1");

        clsDoseLogSample read;
        read.GetData(root);
        expectSameSample(read, *s);
    }
}

TEST_F(DoseLogTest, EmptySampleElement)
{
    const clsDoseLogSample empty;
    // The time of 00:00:00 is left out, the duration of 00:00:00 is not.
    EXPECT_EQ(empty.SetTagData(), QStringLiteral("<dl-intvl><duration>00:00:00</duration></dl-intvl>"));

    const XmlDocumentPtr doc = LoadXmlDocumentFromText(empty.SetTagData());
    ASSERT_TRUE(doc->ok());
    clsDoseLogSample read;
    read.GetData(doc->documentElement());
    expectSameSample(read, empty);
    EXPECT_EQ(read.SampleDate.Format(), QString());
}

TEST_F(DoseLogTest, ElementReading)
{
    // A file written where the date separator is "." still reads there.
    useGerman();
    struct Case {
        const char *xml;
        qint16 day, month, year;   // the sample starts on 01/02/2003 at 04:05:06, 1:00:00 long
        const char *time;
        const char *duration;
        float leq;
    };
    const Case cases[] = {
        {"<dl-intvl><date>05/03/2024</date><time>14:30:00</time><leq>85.5</leq><duration>4:00:00</duration></dl-intvl>",
         5, 3, 2024, "14:30:00", "04:00:00", 85.5f},
        {"<dl-intvl><date>05.03.2024</date><leq>85,5</leq></dl-intvl>", 5, 3, 2024, "04:05:06", "01:00:00", 85.5f},
        // Absent children leave the date, time and duration as they were and clear the rest.
        {"<dl-intvl/>", 1, 2, 2003, "04:05:06", "01:00:00", 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        const XmlDocumentPtr doc = LoadXmlDocumentFromText(QString::fromLatin1(c.xml));
        ASSERT_TRUE(doc->ok());
        const SamplePtr s = fullSample();
        s->DoseLeq = 84.5f;
        s->OfLog = true;
        s->SampleDate.Day = 1;
        s->SampleDate.Month = 2;
        s->SampleDate.Year = 2003;
        s->SampleTime = makeTime("4:05:06");
        s->Duration = makeTime("1:00:00");
        s->GetData(doc->documentElement());
        EXPECT_EQ(s->SampleDate.Day, c.day);
        EXPECT_EQ(s->SampleDate.Month, c.month);
        EXPECT_EQ(s->SampleDate.Year, c.year);
        EXPECT_EQ(s->SampleTime.hh_mm_ss(), QString::fromLatin1(c.time));
        EXPECT_EQ(s->Duration.hh_mm_ss(), QString::fromLatin1(c.duration));
        EXPECT_FLOAT_EQ(s->Leq.Value(), c.leq);
        EXPECT_FLOAT_EQ(s->Leq.CalcValue(), c.leq);
        EXPECT_EQ(s->Criterion, 0);
        EXPECT_EQ(s->Exchange, 0);
        EXPECT_EQ(s->Note, QString());
        EXPECT_FALSE(s->IsIncluded);
        EXPECT_EQ(s->DoseLeq, 0.0f) << "a row of a file without it keeps its one level";
        EXPECT_FALSE(s->OfLog) << "a row of a file without the mark is the user's";
    }
}

// ---------------------------------------------------------------------------
// Old tag-text block

TEST_F(DoseLogTest, OldBlockIsReadAndCutOut)
{
    QString block = QStringLiteral(
        "<DOSECRITERION>85</><DOSEEXCHANGE>3</><DOSESAMPLEDATE>05/03/2024</><DOSESAMPLETIME>14:30:00</>"
        "<DOSENOTE>Press shop</><DOSELEQ>85</><DOSEDURN>4:00:00</><DOSEINC>True</>"
        "<OTHER>kept</>");
    clsDoseLogSample s;
    s.GetTagData(block);
    expectSameSample(s, *fullSample());
    EXPECT_EQ(block, QStringLiteral("<OTHER>kept</>"));
}

TEST_F(DoseLogTest, OldBlockNumbersAndFlags)
{
    struct Case {
        const char *block;
        qint16 criterion;
        float leq;
        bool included;
    };
    const Case cases[] = {
        {"<DOSECRITERION>90</><DOSELEQ>85.5</><DOSEINC>False</>", 90, 85.5f, false},
        {"<DOSECRITERION>\r\n84\r\n</><DOSELEQ> 85,25\t</><DOSEINC>-1</>", 84, 85.25f, true},
        {"<DOSECRITERION>\xA0" "85,0</><DOSEINC>\xA0" "True </>", 85, 0.0f, true},
        {"<DOSECRITERION></><DOSEINC>0</>", 0, 0.0f, false},
        {"<DOSEINC>true</>", 0, 0.0f, true},
        // Older files leave the flag out or empty: not included.
        {"<DOSECRITERION>85</>", 85, 0.0f, false},
        {"<DOSECRITERION>85</><DOSEINC></>", 85, 0.0f, false},
        {"<DOSECRITERION>85</><DOSEINC> </>", 85, 0.0f, false},
    };
    // The numeric reading hands the number back with the locale's separator:
    // a comma must not cut 85.5 down to 85.
    for (const bool german : {false, true}) {
        if (german)
            useGerman();
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << (german ? "German: " : "British: ") << c.block);
            QString block = QString::fromLatin1(c.block);
            clsDoseLogSample s;
            s.IsIncluded = !c.included;
            s.GetTagData(block);
            EXPECT_EQ(s.Criterion, c.criterion);
            EXPECT_FLOAT_EQ(s.Leq.Value(), c.leq);
            EXPECT_EQ(s.IsIncluded, c.included);
        }
    }
}

TEST_F(DoseLogTest, OldBlockConversionErrors)
{
    struct Case {
        const char *block;
        qint64 error;
    };
    const Case cases[] = {
        {"<DOSEINC>maybe</>", ErrTypeMismatch},
        // A whole number given a fraction was rounded.
        {"<DOSECRITERION>84.5</><DOSEINC>True</>", ErrTypeMismatch},
        {"<DOSEEXCHANGE>3,5</><DOSEINC>True</>", ErrTypeMismatch},
        {"<DOSECRITERION>40000</><DOSEINC>True</>", ErrOverflow},
        {"<DOSEEXCHANGE>-40000</><DOSEINC>True</>", ErrOverflow},
        {"<DOSECRITERION>none</><DOSEINC>True</>", ErrTypeMismatch},
        // A number with more after its digits was read as its first digits.
        {"<DOSECRITERION>84.5 dB</><DOSEINC>True</>", ErrTypeMismatch},
        {"<DOSELEQ>8S.25</><DOSEINC>True</>", ErrTypeMismatch},
        {"<DOSELEQ>1.#INF</><DOSEINC>True</>", ErrOverflow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block);
        QString block = QString::fromLatin1(c.block);
        clsDoseLogSample s;
        try {
            s.GetTagData(block);
            ADD_FAILURE() << "no error raised";
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), c.error);
        }
    }
}

// ---------------------------------------------------------------------------
// Calculator line

TEST_F(DoseLogTest, LineOfTheCalculatorTable)
{
    struct Case {
        const char *name;
        bool german;
        bool empty;   // a new sample instead of the full one
        qint16 lineNo;
        const char *line;
    };
    const Case cases[] = {
        {"full row", false, false, 3,
         "3\t85\t3\t05/03/2024\t14:30:00\tPress shop\t85.0\t04:00:00\t82.0\t50.0\tY\t"},
        // Display follows the locale, unlike the data file.
        {"full row, German", true, false, 12,
         "12\t85\t3\t05.03.2024\t14:30:00\tPress shop\t85,0\t04:00:00\t82,0\t50,0\tY\t"},
        // Leq 0 is shown; LEP,d and dose of 0 are blank; no date is blank.
        {"new row without number", false, true, -1, " \t0\t0\t\t00:00:00\t\t0.0\t00:00:00\t\t\tN\t"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.german)
            useGerman();
        else
            useLocale(QLocale::English, QLocale::UnitedKingdom);
        const SamplePtr s = c.empty ? std::make_shared<clsDoseLogSample>() : fullSample();
        EXPECT_EQ(s->getLine(c.lineNo), QString::fromLatin1(c.line));
    }
}

// ---------------------------------------------------------------------------
// Copies

TEST_F(DoseLogTest, CopyTakesEveryFieldAndStaysIndependent)
{
    const SamplePtr original = fullSample();
    original->DoseLeq = 84.5f;
    original->OfLog = true;
    original->Leq.setCalcValue(83.0f);   // the value in use may differ from the value read
    original->Leq.FormatString = QStringLiteral("##0.00");

    clsDoseLogSample copy;
    copy.Note = QStringLiteral("old");
    copy.IsIncluded = false;
    copy.Copy(*original);
    expectSameSample(copy, *original);
    EXPECT_EQ(copy.Leq.FormatString, QStringLiteral("##0.00"));

    copy.SampleTime.setTime(QStringLiteral("9:00:00"));
    copy.SampleDate.Day = 9;
    copy.Leq.setValue(60);
    copy.Duration.setTime(QStringLiteral("1:00:00"));
    EXPECT_EQ(original->SampleTime.hh_mm_ss(), QStringLiteral("14:30:00"));
    EXPECT_EQ(original->SampleDate.Day, 5);
    EXPECT_FLOAT_EQ(original->Leq.Value(), 85.0f);
    EXPECT_EQ(original->Duration.hh_mm_ss(), QStringLiteral("04:00:00"));
}

TEST_F(DoseLogTest, SnapshotAndRestoreGiveNewObjects)
{
    DoseLogSamples samples;
    samples.add(fullSample(), QStringLiteral("1~"));
    samples.add(makeSample(91, "2:00:00", false), QStringLiteral("2~"));

    const DoseLogSamples snapshot = CopyDoseLogSamples(samples);
    ASSERT_EQ(snapshot.count(), 2);

    // The calculator edits the rows and removes one.
    samples.item(1)->Leq.setValue(70);
    samples.item(1)->Duration.setTime(QStringLiteral("1:00:00"));
    samples.remove(2);

    const DoseLogSamples restored = CopyDoseLogSamples(snapshot);
    ASSERT_EQ(restored.count(), 2);
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(restored.keyAt(i), QString());
        EXPECT_NE(restored[i].get(), snapshot[i].get());
        expectSameSample(*restored[i], *snapshot[i]);
    }
    expectSameSample(*restored[1], *fullSample());
    expectSameSample(*restored[2], *makeSample(91, "2:00:00", false));
    EXPECT_NE(restored[1].get(), samples[1].get());
}

} // namespace
