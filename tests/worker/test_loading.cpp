// Loading interval records: one data-file element or one old-format block into
// a record, and the load jobs around them (progress, numbering, ends).

#include "WorkerTesting.h"

#include "AppError.h"

#include <QDate>
#include <cmath>

using namespace workertest;

namespace {

// The date value of a calendar day (days since 30/12/1899).
double dateValue(int day, int month, int year)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}
constexpr double kNoDate = 2.0;   // 01/01/1900, as a new record holds it
// An interval element without a date of its own (a save leaves out a date
// that is none or 01/01/1900): none, as the table shows and a save writes it.
constexpr double kNoDateOfItsOwn = 0.0;

clsLogShared sharedOfMode(qint16 mode)
{
    clsLogShared s;
    s.setMode(mode);
    return s;
}

LogInterval readElement(const QString &element, qint16 mode = 0)
{
    const IntervalNodeList nodes = intervalNodes(element);
    EXPECT_EQ(nodes.nodes.size(), 1u);
    return clsThread::ReadIntervalElement(nodes.nodes.at(0), sharedOfMode(mode));
}

// Every value pair of a record: the value in use equals the value as read.
void expectInUseIsAsRead(const LogInterval &r)
{
    EXPECT_EQ(r.mObjLeqA, r.mObjLeqAv);
    EXPECT_EQ(r.mObjLminA, r.mObjLminAv);
    EXPECT_EQ(r.mObjLmaxA, r.mObjLmaxAv);
    EXPECT_EQ(r.mObjLnA, r.mObjLnAv);
    const std::pair<double, double> pairs[] = {
        {r.PeakA, r.PeakAv}, {r.DoseA, r.DoseAv}, {r.LepdA, r.LepdAv}, {r.SELA, r.SELAv}, {r.Ltm3A, r.Ltm3Av},
        {r.Ltm5A, r.Ltm5Av}, {r.Pa2hA, r.Pa2hAv}, {r.LeqB, r.LeqBv}, {r.LminB, r.LminBv}, {r.LmaxB, r.LmaxBv},
        {r.PeakB, r.PeakBv}, {r.DoseB, r.DoseBv}, {r.LepdB, r.LepdBv}, {r.SELB, r.SELBv}, {r.Pa2hB, r.Pa2hBv}};
    for (const auto &[inUse, asRead] : pairs)
        EXPECT_EQ(inUse, asRead);
}

// A record as a tag-text block without a date reads: 01/01/1900.
LogInterval noDateRecord()
{
    LogInterval r;
    r.SampleDate = kNoDate;
    return r;
}

// A record as an interval element without a date reads: none.
LogInterval noDateOfItsOwnRecord()
{
    LogInterval r;
    r.SampleDate = kNoDateOfItsOwn;
    return r;
}

const QString kFullElement = QStringLiteral(
    "<intvl><date>15/03/2024</date><time>13:45:30</time>"
    "<ca><leq><f>80.1</f></leq><lmin><f>61.5</f></lmin><lmax><f>95.25</f></lmax><peak>120.5</peak>"
    "<lmintm>13:45:31</lmintm><lmaxtm>13:45:32</lmaxtm><peaktm>13:45:33</peaktm><dose>1.5</dose><lex>70.5</lex>"
    "<le>97.75</le><ltm3>82</ltm3><ltm5>83</ltm5><pa2h>0.25</pa2h><ol>-1</ol>"
    "<ln1><f>71</f></ln1><ln10><f>72</f></ln10></ca>"
    "<cb><leq>75</leq><lmin>55</lmin><lmax>90</lmax><peak>110</peak><dose>0.5</dose><lex>65</lex><le>92</le>"
    "<pa2h>0.125</pa2h><ol>1</ol></cb></intvl>");

} // namespace

// ---------------------------------------------------------------------------
// One data-file element

TEST(LoadElement, EveryFieldInUseAndAsRead)
{
    const LogInterval r = readElement(kFullElement);
    EXPECT_EQ(r.SampleDate, dateValue(15, 3, 2024));
    EXPECT_EQ(r.SampleTime, 13 * 3600 + 45 * 60 + 30);
    EXPECT_EQ(r.mObjLeqA[0], double(80.1f)) << "numbers pass through a 32-bit float";
    EXPECT_EQ(r.mObjLminA[0], 61.5);
    EXPECT_EQ(r.mObjLmaxA[0], 95.25);
    EXPECT_EQ(r.PeakA, 120.5);
    EXPECT_EQ(r.LminTimeA, 49531);
    EXPECT_EQ(r.LmaxTimeA, 49532);
    EXPECT_EQ(r.PeakTimeA, 49533);
    EXPECT_EQ(r.DoseA, 1.5);
    EXPECT_EQ(r.LepdA, 70.5);
    EXPECT_EQ(r.SELA, 97.75);
    EXPECT_EQ(r.Ltm3A, 82.0);
    EXPECT_EQ(r.Ltm5A, 83.0);
    EXPECT_EQ(r.Pa2hA, 0.25);
    EXPECT_TRUE(r.OverloadedA);
    EXPECT_EQ(r.mObjLnA(0, 1), 71.0);
    EXPECT_EQ(r.mObjLnA(0, 10), 72.0);
    EXPECT_EQ(r.mObjLnA(0, 2), 0.0);
    EXPECT_EQ(r.LeqB, 75.0);
    EXPECT_EQ(r.LminB, 55.0);
    EXPECT_EQ(r.LmaxB, 90.0);
    EXPECT_EQ(r.PeakB, 110.0);
    EXPECT_EQ(r.DoseB, 0.5);
    EXPECT_EQ(r.LepdB, 65.0);
    EXPECT_EQ(r.SELB, 92.0);
    EXPECT_EQ(r.Pa2hB, 0.125);
    EXPECT_TRUE(r.OverloadedB);
    expectInUseIsAsRead(r);
    // Interval length, criterion and exchange rate are no part of an element.
    EXPECT_EQ(r.mLngInterval, 0);
}

// A Brevan meter's own dose and Pa²h, kept beside those in use, are the values
// as read; the values in use stay those the element holds.
TEST(LoadElement, AMetersOwnValuesBesideThoseInUseAreTheValuesAsRead)
{
    const LogInterval r = readElement(
        "<intvl><ca><leq><f>88</f></leq><dose>0.5</dose><pa2h>0.25</pa2h><meterdose>0.75</meterdose>"
        "<meterpa2h>0</meterpa2h></ca><cb><leq>80</leq><dose>0.125</dose><pa2h>0.0625</pa2h>"
        "<meterdose>0</meterdose><meterpa2h>0.5</meterpa2h></cb></intvl>");
    EXPECT_EQ(r.DoseA, 0.5);
    EXPECT_EQ(r.DoseAv, 0.75);
    EXPECT_EQ(r.Pa2hA, 0.25);
    EXPECT_EQ(r.Pa2hAv, 0.0) << "the meter gave none";
    EXPECT_EQ(r.DoseB, 0.125);
    EXPECT_EQ(r.DoseBv, 0.0);
    EXPECT_EQ(r.Pa2hB, 0.0625);
    EXPECT_EQ(r.Pa2hBv, 0.5);
}

TEST(LoadElement, AbsentAndUnreadableValues)
{
    struct Case {
        const char *name;
        QString element;
        qint16 mode;
        std::function<void(LogInterval &expected)> expect;   // changes from an empty record (no date)
    };
    const Case cases[] = {
        {"empty element: no date, midnight, zeros, False", QStringLiteral("<intvl/>"), 0, [](LogInterval &) {}},
        {"no ca: channel A stays 0, date, time and channel B read",
         QStringLiteral("<intvl><date>01/02/2020</date><time>00:01:00</time><cb><leq>70</leq></cb></intvl>"), 0,
         [](LogInterval &e) {
             e.SampleDate = dateValue(1, 2, 2020);
             e.SampleTime = 60;
             e.LeqB = e.LeqBv = 70;
         }},
        // A date is read as a typed date is: one that forms no date is none
        // (its date value 0), a text that is not three numbers is no date
        // given, as when it is absent.
        {"a date no calendar has is none", QStringLiteral("<intvl><date>31/02/2024</date></intvl>"), 0,
         [](LogInterval &e) { e.SampleDate = 0; }},
        {"a date of zeros is none", QStringLiteral("<intvl><date>00/00/0000</date></intvl>"), 0,
         [](LogInterval &e) { e.SampleDate = 0; }},
        {"a date that is not three numbers is none given", QStringLiteral("<intvl><date>2024-03-01</date></intvl>"),
         0, [](LogInterval &) {}},
        {"no cb: channel B stays 0", QStringLiteral("<intvl><ca><peak>99</peak></ca></intvl>"), 0,
         [](LogInterval &e) { e.PeakA = e.PeakAv = 99; }},
        {"value with an attribute or in other letter case is not found",
         QStringLiteral("<intvl><ca><peak unit=\"dB\">99</peak><Dose>5</Dose><LEX>70</LEX></ca></intvl>"), 0,
         [](LogInterval &) {}},
        {"the first value element without attributes counts",
         QStringLiteral("<intvl><ca><peak unit=\"dB\">99</peak><peak>98</peak></ca></intvl>"), 0,
         [](LogInterval &e) { e.PeakA = e.PeakAv = 98; }},
        {"an empty value gives 0",
         QStringLiteral("<intvl><ca><peak></peak><dose> </dose></ca><cb><leq>\r\n</leq></cb></intvl>"), 0,
         [](LogInterval &) {}},
        {"broadband reads only band 0",
         QStringLiteral("<intvl><ca><leq><f>80</f><f16>81</f16><f1K>82</f1K></leq></ca></intvl>"), 0,
         [](LogInterval &e) { both(e.mObjLeqA, e.mObjLeqAv, 0, 80); }},
        {"octave bands by their labels",
         QStringLiteral("<intvl><ca><leq><f>80</f><f16>81</f16><f1K>82</f1K><f1k>83</f1k><f12.5K>84</f12.5K>"
                        "</leq><ln2><f31.5>40</f31.5></ln2></ca></intvl>"),
         1,
         [](LogInterval &e) {
             for (auto [band, v] : {std::pair{0, 80.0}, {1, 81.0}, {7, 82.0}}) {
                 both(e.mObjLeqA, e.mObjLeqAv, band, v);
             }
             both(e.mObjLnA, e.mObjLnAv, 2, 2, 40);
         }},
        {"third-octave band labels",
         QStringLiteral("<intvl><ca><lmax><f12.5>60</f12.5><f1.25K>61</f1.25K><f20K>62</f20K></lmax></ca></intvl>"),
         2,
         [](LogInterval &e) {
             for (auto [band, v] : {std::pair{1, 60.0}, {21, 61.0}, {33, 62.0}}) {
                 both(e.mObjLmaxA, e.mObjLmaxAv, band, v);
             }
         }},
        {"compact layout: a level held directly is the overall value",
         QStringLiteral("<intvl><ca><leq>85.5</leq><lmin>60</lmin><lmax>99</lmax><peak>120</peak></ca></intvl>"), 0,
         [](LogInterval &e) {
             both(e.mObjLeqA, e.mObjLeqAv, 0, 85.5);
             both(e.mObjLminA, e.mObjLminAv, 0, 60);
             both(e.mObjLmaxA, e.mObjLmaxAv, 0, 99);
             e.PeakA = e.PeakAv = 120;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogInterval expected = noDateOfItsOwnRecord();
        c.expect(expected);
        const LogInterval r = readElement(c.element, c.mode);
        EXPECT_EQ(r, expected);
        EXPECT_EQ(r.SampleDate, expected.SampleDate);
        EXPECT_EQ(r.PeakA, expected.PeakA);
        EXPECT_EQ(r.LeqB, expected.LeqB);
    }
}

// A value no level can hold stops the record with an overflow, wherever it stands
// (a band, a single value, a level held directly, channel B, a flag); infinity,
// NaN and numbers beyond a double were read as 0 without a word. A text that is
// no number ("loud", "-") stops it as a type mismatch, as in every other field
// of a file (a flag aside, whose other texts are false).
TEST(LoadElement, AValueNoLevelCanHoldIsAnOverflow)
{
    const char *places[] = {
        "<intvl><ca><leq><f>@</f></leq></ca></intvl>",   "<intvl><ca><peak>@</peak></ca></intvl>",
        "<intvl><ca><leq>@</leq></ca></intvl>",          "<intvl><cb><lmax>@</lmax></cb></intvl>",
        "<intvl><ca><ol>@</ol></ca></intvl>",            "<intvl><ca><ln1><f>@</f></ln1></ca></intvl>",
    };
    for (const char *place : places) {
        for (const char *value : {"1e400", "nan", "inf", "-Infinity", "4e38", "loud", "-"}) {
            QString element = QString::fromLatin1(place);
            element.replace(QLatin1Char('@'), QLatin1String(value));
            const bool text = QLatin1String(value) == QLatin1String("loud") || QLatin1String(value) == QLatin1String("-");
            // An overload flag is no level: only what no number can be is refused there.
            if (element.contains(QLatin1String("<ol>")) && (QLatin1String(value) == QLatin1String("4e38") || text))
                continue;
            SCOPED_TRACE(element.toStdString());
            try {
                readElement(element);
                ADD_FAILURE() << "read";
            } catch (const AppError &e) {
                EXPECT_EQ(e.number(), text ? ErrTypeMismatch : ErrOverflow);
            }
        }
    }
}

// The program's document keeps the text an element starts with in the element
// itself; a record reads the same as from a document with a node for every text.
TEST(LoadElement, SameRecordAsFromADocumentWithTextNodes)
{
    const std::pair<QString, qint16> cases[] = {
        {kFullElement, 0},
        {QStringLiteral("<intvl><ca><leq>85.5</leq><lmin> 60 </lmin><lmax>99<f>1</f></lmax><peak>120</peak></ca></intvl>"), 0},
        {QStringLiteral("<intvl><ca><leq><f>1</f>85.5</leq><lmin><![CDATA[61]]></lmin><lmax><![CDATA[7]]>9</lmax>"
                        "<peak>1<!-- c -->2</peak><dose>3<x/>4</dose></ca><cb><leq><![CDATA[70]]></leq>"
                        "<ol>tr<!-- c -->ue</ol></cb></intvl>"), 0},
        {QStringLiteral("<intvl><date>1<!-- c -->5/03/2024</date><time>13:45:30<x/></time>"
                        "<ca><leq><f>80</f><f16>81</f16></leq><ln2><f31.5>40</f31.5>x</ln2></ca></intvl>"), 1},
        {QStringLiteral("<intvl><ca><lmax><f12.5>60</f12.5><f1.25K>61<y/></f1.25K><f20K>62</f20K></lmax>"
                        "<ln1>50<f20K>51</f20K></ln1></ca></intvl>"), 2},
    };
    // The record read, or the refusal of a text that is none (a date cut by a
    // comment reads "1", which is no date).
    const auto outcome = [](const std::function<LogInterval()> &read) -> std::pair<LogInterval, QString> {
        try {
            return {read(), QString()};
        } catch (const AppError &e) {
            return {LogInterval(), e.text()};
        }
    };
    for (const auto &[element, mode] : cases) {
        SCOPED_TRACE(element.toStdString());
        const QByteArray text = element.toUtf8();
        pugi::xml_document plain;
        ASSERT_TRUE(plain.load_buffer(text.constData(), std::size_t(text.size()), pugi::parse_default));
        const qint16 m = mode;
        const auto expected =
            outcome([&plain, m] { return clsThread::ReadIntervalElement(plain.first_child(), sharedOfMode(m)); });
        EXPECT_EQ(outcome([&element, m] { return readElement(element, m); }), expected);
    }
}

TEST(LoadElement, OverloadFlags)
{
    const std::pair<const char *, bool> cases[] = {
        {"<ol>-1</ol>", true}, {"<ol>1</ol>", true},   {"<ol>true</ol>", true}, {"<ol>TRUE</ol>", true},
        {"<ol>0</ol>", false}, {"<ol>no</ol>", false}, {"<ol></ol>", false},    {"", false},
    };
    for (const auto &[ol, expected] : cases) {
        SCOPED_TRACE(ol);
        const QString flag = QString::fromLatin1(ol);
        const LogInterval r = readElement(QStringLiteral("<intvl><ca>%1</ca><cb>%1</cb></intvl>").arg(flag));
        EXPECT_EQ(r.OverloadedA, expected);
        EXPECT_EQ(r.OverloadedB, expected);
    }
}

TEST(LoadElement, MissingElementIsObjectNotSet)
{
    try {
        clsThread::ReadIntervalElement(pugi::xml_node(), sharedOfMode(0));
        ADD_FAILURE() << "no error for a missing element";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrObjectNotSet);
    }
}

// ---------------------------------------------------------------------------
// One old-format block

TEST(LoadBlock, Fields)
{
    struct Case {
        const char *name;
        QString block;
        qint16 mode;
        std::function<void(LogInterval &expected)> expect;
    };
    const Case cases[] = {
        {"empty block: no date, zeros", QString(), 0, [](LogInterval &) {}},
        {"every broadband key",
         QStringLiteral("<SAMPLEDATE>15/03/2024</><SAMPLETIME>13:45:30</><LEQA>80.5</><LMINA>60</><LMAXA>95</>"
                        "<PEAKA>120</><LMINTIMEA>13:45:31</><LMAXTIMEA>13:45:32</><PEAKTIMEA>13:45:33</>"
                        "<DOSEA>1.5</><LEXA>70</><LEA>97</><LTM3A>82</><LTM5A>83</><PA2HA>0.25</>"
                        "<LNA_1>77</><LNA_10>78</>"
                        "<LEQB>75</><LMINB>55</><LMAXB>90</><PEAKB>110</><DOSEB>0.5</><LEXB>65</><LEB>92</>"
                        "<PA2HB>0.125</>"),
         0,
         [](LogInterval &e) {
             e.SampleDate = dateValue(15, 3, 2024);
             e.SampleTime = 49530;
             both(e.mObjLeqA, e.mObjLeqAv, 0, 80.5);
             both(e.mObjLminA, e.mObjLminAv, 0, 60);
             both(e.mObjLmaxA, e.mObjLmaxAv, 0, 95);
             e.PeakA = e.PeakAv = 120;
             e.LminTimeA = 49531;
             e.LmaxTimeA = 49532;
             e.PeakTimeA = 49533;
             e.DoseA = e.DoseAv = 1.5;
             e.LepdA = e.LepdAv = 70;
             e.SELA = e.SELAv = 97;
             e.Ltm3A = e.Ltm3Av = 82;
             e.Ltm5A = e.Ltm5Av = 83;
             e.Pa2hA = e.Pa2hAv = 0.25;
             both(e.mObjLnA, e.mObjLnAv, 0, 1, 77);
             both(e.mObjLnA, e.mObjLnAv, 0, 10, 78);
             e.LeqB = e.LeqBv = 75;
             e.LminB = e.LminBv = 55;
             e.LmaxB = e.LmaxBv = 90;
             e.PeakB = e.PeakBv = 110;
             e.DoseB = e.DoseBv = 0.5;
             e.LepdB = e.LepdBv = 65;
             e.SELB = e.SELBv = 92;
             e.Pa2hB = e.Pa2hBv = 0.125;
         }},
        {"octave keys carry the band label",
         QStringLiteral("<LEQA>80</><LEQA1K>82</><LMAXA16K>90</><LNA1K_3>70</>"), 1,
         [](LogInterval &e) {
             both(e.mObjLeqA, e.mObjLeqAv, 0, 80);
             both(e.mObjLeqA, e.mObjLeqAv, 7, 82);
             both(e.mObjLmaxA, e.mObjLmaxAv, 11, 90);
             both(e.mObjLnA, e.mObjLnAv, 7, 3, 70);
         }},
        {"a number is its whole text, line ends and blanks around it, a decimal comma for the point",
         QStringLiteral("<LEQA>\r\n80.5\r\n</><LMAXA> 95,5\t</><PEAKA></><DOSEB>\n</>"), 0,
         [](LogInterval &e) {
             both(e.mObjLeqA, e.mObjLeqAv, 0, 80.5);
             both(e.mObjLmaxA, e.mObjLmaxAv, 0, 95.5);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogInterval expected = noDateRecord();
        c.expect(expected);
        QString block = c.block;
        const LogInterval r = clsThread::ReadIntervalBlock(block, sharedOfMode(c.mode));
        EXPECT_EQ(r, expected);
        EXPECT_FALSE(r.OverloadedA);
        EXPECT_FALSE(r.OverloadedB);
        expectInUseIsAsRead(r);
    }
}

// A value of an old-format block that is no number ("loud") read as 0, and one
// that only begins like a number ("12O") as its first digits: it is refused,
// naming its tag, as one no level can hold is.
TEST(LoadBlock, AValueThatIsNoNumberIsRefusedNamingItsTag)
{
    // A number with more after its digits was read as its first digits.
    for (const char *value : {"loud", "dB", "1e400", "120 dB", "12O", "1.#INF"}) {
        SCOPED_TRACE(value);
        QString block = QStringLiteral("<LEQA>80.5</><PEAKA>%1</><DOSEA>1.5</>").arg(QLatin1String(value));
        try {
            clsThread::ReadIntervalBlock(block, sharedOfMode(0));
            ADD_FAILURE() << "read";
        } catch (const RecordFieldError &e) {
            const bool beyond = std::string(value) == "1e400" || std::string(value) == "1.#INF";
            EXPECT_EQ(e.number(), beyond ? ErrOverflow : ErrTypeMismatch);
            EXPECT_EQ(e.field(), QStringLiteral("PEAKA"));
        }
    }
}

// ---------------------------------------------------------------------------
// Load jobs

namespace {

std::vector<WorkerEvent> runLoad(const std::function<void(IntervalWorker &)> &call, WorkerEvents &seen)
{
    IntervalWorkerPtr worker = MakeIntervalWorker();
    seen.watch(worker.get());
    call(*worker);
    EXPECT_TRUE(seen.waitForEndings(1));
    drainWorker();
    return seen.endings();
}

} // namespace

// Records come back under their own numbers (records[n - iFr] is record n), with
// progress after each: Counter n - iFr + 1 and Percent as a fraction reaching 1.
TEST(LoadJob, RangeNumberingAndProgress)
{
    const IntervalNodeList nodes = numberedNodes(10);
    const std::pair<qint32, qint32> ranges[] = {{4, 8}, {1, 10}, {7, 7}, {10, 10}};
    for (auto [iFr, iTo] : ranges) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(iFr).arg(iTo).toStdString());
        WorkerEvents seen;
        const std::vector<WorkerEvent> endings =
            runLoad([&, iFr = iFr, iTo = iTo](IntervalWorker &w) { w.LoadIntervals(nodes, 0, false, iFr, iTo); }, seen);
        ASSERT_EQ(endings.size(), 1u);
        ASSERT_EQ(endings[0].kind, WorkerEvent::LoadResults);
        EXPECT_EQ(endings[0].iFr, iFr);
        EXPECT_EQ(endings[0].iTo, iTo);
        const int size = iTo - iFr + 1;
        ASSERT_EQ(endings[0].records.size(), std::size_t(size));
        for (int n = iFr; n <= iTo; ++n)
            EXPECT_EQ(endings[0].records[std::size_t(n - iFr)].PeakA, double(n)) << "record " << n;

        const std::vector<WorkerEvent> progress = seen.progress();
        ASSERT_EQ(progress.size(), std::size_t(size));
        for (int k = 1; k <= size; ++k) {
            EXPECT_EQ(progress[std::size_t(k - 1)].counter, k);
            EXPECT_EQ(progress[std::size_t(k - 1)].percent, float(double(k) / double(size)));
        }
        EXPECT_EQ(progress.back().percent, 1.0f);
        // The result comes after the last progress.
        EXPECT_EQ(seen.events.back().kind, WorkerEvent::LoadResults);
    }
}

// Each record's date and times are parsed afresh: a record without them gets
// the no-date value and midnight even right after one that had them. Channel B
// is read whenever present, whatever the channel flag says.
TEST(LoadJob, RecordsAreIndependentAndChannelBIsAlwaysRead)
{
    const IntervalNodeList nodes = intervalNodes(
        QStringLiteral("<intvl><date>15/03/2024</date><time>13:45:30</time><ca><lmintm>01:00:00</lmintm>"
                       "<lmaxtm>02:00:00</lmaxtm><peaktm>03:00:00</peaktm></ca><cb><leq>70</leq></cb></intvl>"
                       "<intvl><ca><leq><f>80</f></leq></ca><cb><dose>2</dose></cb></intvl>"));
    WorkerEvents seen;
    const std::vector<WorkerEvent> endings =
        runLoad([&](IntervalWorker &w) { w.LoadIntervals(nodes, 0, false, 1, 2); }, seen);
    ASSERT_EQ(endings.size(), 1u);
    ASSERT_EQ(endings[0].records.size(), 2u);
    const LogInterval &first = endings[0].records[0];
    const LogInterval &second = endings[0].records[1];
    EXPECT_EQ(first.SampleDate, dateValue(15, 3, 2024));
    EXPECT_EQ(first.PeakTimeA, 3 * 3600);
    EXPECT_EQ(first.LeqB, 70.0);
    EXPECT_EQ(second.SampleDate, kNoDateOfItsOwn);
    EXPECT_EQ(second.SampleTime, 0);
    EXPECT_EQ(second.LminTimeA, 0);
    EXPECT_EQ(second.LmaxTimeA, 0);
    EXPECT_EQ(second.PeakTimeA, 0);
    EXPECT_EQ(second.LeqB, 0.0);
    EXPECT_EQ(second.DoseB, 2.0);
    EXPECT_EQ(second.DoseBv, 2.0);
}

// An old-format log: the first block is record 1 even when empty, the further
// blocks follow up to the first empty one; iFr = iTo = 0 and every Percent is -1.
TEST(LoadJob, OldFormatBlocks)
{
    struct Case {
        const char *name;
        QString first, more;
        std::vector<double> peaks;   // PeakA of the records, in order
    };
    const Case cases[] = {
        {"first block only", QStringLiteral("<PEAKA>1</>"), QString(), {1}},
        {"empty first block still gives record 1", QString(),
         QStringLiteral("<LOGSAMPLE><PEAKA>2</></LOGSAMPLE>"), {0, 2}},
        {"blocks in order", QStringLiteral("<PEAKA>1</>"),
         QStringLiteral("<LOGSAMPLE><PEAKA>2</></LOGSAMPLE><LOGSAMPLE><PEAKA>3</></LOGSAMPLE>"), {1, 2, 3}},
        {"an empty block ends the loading", QStringLiteral("<PEAKA>1</>"),
         QStringLiteral("<LOGSAMPLE><PEAKA>2</></LOGSAMPLE><LOGSAMPLE></LOGSAMPLE><LOGSAMPLE><PEAKA>4</></LOGSAMPLE>"),
         {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorkerEvents seen;
        const std::vector<WorkerEvent> endings =
            runLoad([&](IntervalWorker &w) { w.LoadIntervalsOld(c.first, c.more, 0, false); }, seen);
        ASSERT_EQ(endings.size(), 1u);
        ASSERT_EQ(endings[0].kind, WorkerEvent::LoadResults);
        EXPECT_EQ(endings[0].iFr, 0);
        EXPECT_EQ(endings[0].iTo, 0);
        std::vector<double> peaks;
        for (const LogInterval &r : endings[0].records)
            peaks.push_back(r.PeakA);
        EXPECT_EQ(peaks, c.peaks);
        EXPECT_EQ(endings[0].records.front().SampleDate, kNoDate);
        const std::vector<WorkerEvent> progress = seen.progress();
        ASSERT_EQ(progress.size(), c.peaks.size());
        for (std::size_t k = 0; k < progress.size(); ++k) {
            EXPECT_EQ(progress[k].counter, qint32(k + 1));
            EXPECT_EQ(progress[k].percent, -1.0f);
        }
    }
}

// A record number beyond the elements fails the job at that record: the
// records before it are reported by progress only, never as a result.
TEST(LoadJob, RangeBeyondTheElementsFailsAtTheMissingRecord)
{
    const IntervalNodeList nodes = numberedNodes(3);
    WorkerEvents seen;
    const std::vector<WorkerEvent> endings =
        runLoad([&](IntervalWorker &w) { w.LoadIntervals(nodes, 0, false, 2, 5); }, seen);
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0].kind, WorkerEvent::RecordError);
    EXPECT_EQ(endings[0].errNo, qint32(ErrObjectNotSet));
    EXPECT_EQ(endings[0].description, AppError::standardDescription(ErrObjectNotSet));
    EXPECT_EQ(endings[0].record, 4);
    EXPECT_EQ(seen.progress().size(), 2u);
}

// A job reads dates, times and numbers with the separators it was given, never
// with the main thread's: changing those while the job waits changes nothing.
TEST(LoadJob, SeparatorsAreTheJobsOwn)
{
    struct SavedSeparators {
        QString decimal = gStrDecimalSep, date = gStrDateSep;
        ~SavedSeparators()
        {
            gStrDecimalSep = decimal;
            gStrDateSep = date;
        }
    } saved;
    const IntervalNodeList nodes = intervalNodes(QStringLiteral(
        "<intvl><date>15.03.2024</date><time>13:45:30</time><ca><leq><f>80,5</f></leq><peak>120.5</peak></ca></intvl>"));
    // Old-format numbers always use "."; their dates follow the separators.
    const QString block = QStringLiteral("<SAMPLEDATE>15.03.2024</><LEQA>80.5</><PEAKA>120.5</>");
    LocaleSeparators german;
    german.decimal = QLatin1Char(',');
    german.date = QStringLiteral(".");
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "old-format block" : "data-file element");
        gStrDecimalSep = QStringLiteral(".");
        gStrDateSep = QStringLiteral("/");
        IntervalWorkerPtr worker = MakeIntervalWorker();
        WorkerEvents seen;
        seen.watch(worker.get(), false);
        {
            WorkerThreadGate gate;
            if (old)
                worker->LoadIntervalsOld(block, QString(), 0, false, german);
            else
                worker->LoadIntervals(nodes, 0, false, 1, 1, german);
            // The main thread's separators change before the job runs.
            gStrDecimalSep = QStringLiteral(".");
            gStrDateSep = QStringLiteral("-");
        }
        ASSERT_TRUE(seen.waitForEndings(1));
        drainWorker();
        ASSERT_EQ(seen.endings().size(), 1u);
        ASSERT_EQ(seen.endings()[0].kind, WorkerEvent::LoadResults) << qPrintable(seen.endings()[0].description);
        const LogInterval r = seen.endings()[0].records.at(0);
        EXPECT_EQ(r.SampleDate, dateValue(15, 3, 2024));
        EXPECT_EQ(r.mObjLeqA[0], double(80.5f));
        EXPECT_EQ(r.PeakA, double(120.5f));
    }
}

// A long range is read by several threads at once: the records, the progress and
// the first record that cannot be read are those of a reading in order.
TEST(LoadJob, ALongRangeReadsAsInOrder)
{
    constexpr int kRecords = 12000;
    for (const int bad : {0, 9500, 2}) {
        SCOPED_TRACE(bad);
        QString text;
        for (int n = 1; n <= kRecords; ++n)
            text += n == bad || (bad != 0 && n == kRecords - 1)
                ? QStringLiteral("<intvl><date>1/1/99999</date></intvl>")
                : numberedElement(n);
        const IntervalNodeList nodes = intervalNodes(text);
        WorkerEvents seen;
        const std::vector<WorkerEvent> endings =
            runLoad([&](IntervalWorker &w) { w.LoadIntervals(nodes, 0, false, 1, kRecords); }, seen);
        ASSERT_EQ(endings.size(), 1u);
        const std::vector<WorkerEvent> progress = seen.progress();
        if (bad == 0) {
            ASSERT_EQ(endings[0].kind, WorkerEvent::LoadResults);
            ASSERT_EQ(endings[0].records.size(), std::size_t(kRecords));
            for (int n = 1; n <= kRecords; ++n)
                ASSERT_EQ(endings[0].records[std::size_t(n - 1)].PeakA, double(n)) << "record " << n;
            ASSERT_EQ(progress.size(), std::size_t(kRecords));
        } else {
            ASSERT_EQ(endings[0].kind, WorkerEvent::RecordError);
            EXPECT_EQ(endings[0].errNo, qint32(ErrOverflow));
            EXPECT_EQ(endings[0].description, QStringLiteral("Number too large"));
            EXPECT_EQ(endings[0].record, bad);
            EXPECT_EQ(endings[0].field, QStringLiteral("date"));
            ASSERT_EQ(progress.size(), std::size_t(bad - 1)) << "progress up to the first record that failed";
        }
        for (std::size_t k = 0; k < progress.size(); ++k)
            ASSERT_EQ(progress[k].counter, qint32(k + 1));
    }
}

// Records of many bands cost more to read: a range of a few hundred third-octave
// records is shared among threads too, and reads as each record does alone.
TEST(LoadJob, AThirdOctaveRangeReadsAsEachRecordAlone)
{
    constexpr int kRecords = 600;
    const clsLogShared shared = sharedOfMode(2);
    const std::vector<std::string> &bands = shared.BandElementNames();
    QString text;
    for (int n = 1; n <= kRecords; ++n) {
        QString leq, ln1;
        for (std::size_t b = 0; b < bands.size(); ++b) {
            const QString name = QString::fromStdString(bands[b]);
            const QString tag = QLatin1Char('<') + name + QLatin1Char('>');
            const QString end = QStringLiteral("</") + name + QLatin1Char('>');
            leq += tag + QString::number(40 + (n + int(b)) % 50) + QStringLiteral(".5") + end;
            ln1 += tag + QString::number(30 + (n * 7 + int(b)) % 40) + end;
        }
        text += QStringLiteral("<intvl><time>00:%1:00</time><ca><leq>%2</leq><ln1>%3</ln1><peak>%4</peak></ca></intvl>")
                    .arg(n % 60, 2, 10, QLatin1Char('0'))
                    .arg(leq, ln1)
                    .arg(n);
    }
    const IntervalNodeList nodes = intervalNodes(text);
    WorkerEvents seen;
    const std::vector<WorkerEvent> endings =
        runLoad([&](IntervalWorker &w) { w.LoadIntervals(nodes, 2, false, 1, kRecords); }, seen);
    ASSERT_EQ(endings.size(), 1u);
    ASSERT_EQ(endings[0].kind, WorkerEvent::LoadResults) << qPrintable(endings[0].description);
    ASSERT_EQ(endings[0].records.size(), std::size_t(kRecords));
    for (int n = 1; n <= kRecords; ++n) {
        const LogInterval alone = clsThread::ReadIntervalElement(nodes.nodes[std::size_t(n - 1)], shared);
        const LogInterval &read = endings[0].records[std::size_t(n - 1)];
        ASSERT_EQ(read, alone) << "record " << n;
        ASSERT_EQ(read.PeakA, double(n)) << "record " << n;
        ASSERT_EQ(read.mObjLeqA.size(), int(bands.size())) << "record " << n;
    }
    const std::vector<WorkerEvent> progress = seen.progress();
    ASSERT_EQ(progress.size(), std::size_t(kRecords));
    for (std::size_t k = 0; k < progress.size(); ++k)
        ASSERT_EQ(progress[k].counter, qint32(k + 1));
}
