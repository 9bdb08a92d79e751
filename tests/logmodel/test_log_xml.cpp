// A log in XML data files: the display options' "disp" element, the interval
// element, the log element in both layouts, and the log reader with its interval
// load ranges.

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>

#include "AppError.h"
#include "LogModelTesting.h"
#include "QtPrinters.h"
#include "IntervalElement.h"
#include "basCaptions.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"
#include "basXML.h"
#include "clsDoseLogSample.h"
#include "clsLog.h"
#include "clsLogInterval.h"
#include "clsLogOptions.h"
#include "clsPeak.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using P = clsLogOptions::Parameter;

// Checks, through googletest fixtures, how a log and its parts become XML text and how that text
// is read back: the plotted-place flags of the display options, one interval, the whole log in its
// generic and compact layouts, and reading into a fresh log. Each test builds objects in memory,
// calls SetTagData or the record writers, and then compares exact strings or looks for fragments.
// The reading tests parse that text with parse or readInto and call GetData on a new object. Every
// fixture derives from PersistTest, which sets branding, captions and a British locale and
// restores the locale globals afterwards. GetData also receives the parsed document's shared
// pointer, and the log keeps it with the interval nodes it holds back for later loading.
clsTime makeTime(const char *text)
{
    clsTime t;
    t.setTime(QString::fromLatin1(text));
    return t;
}

// Sets the three qint16 fields directly instead of parsing text, so tests can build dates such as
// 1 January 1900, which the writers treat as no date.
clsDate makeDate(int day, int month, int year)
{
    clsDate d;
    d.Day = qint16(day);
    d.Month = qint16(month);
    d.Year = qint16(year);
    return d;
}

// Compares a date field by field and tags each failure with what, so a failing date can be named
// inside a loop.
void expectDate(const clsDate &d, int day, int month, int year, const char *what)
{
    EXPECT_EQ(d.Day, day) << what;
    EXPECT_EQ(d.Month, month) << what;
    EXPECT_EQ(d.Year, year) << what;
}

// "<name>-1</name>" for each name, inside "<disp>".
QString dispOf(std::initializer_list<const char *> names)
{
    // Builds the expected text by hand so it does not depend on the writer under test; each flag
    // is written as -1, the text the writer uses for a set flag.
    QString s = QStringLiteral("<disp>");
    for (const char *n : names)
        s += QLatin1Char('<') + QLatin1String(n) + QStringLiteral(">-1</") + QLatin1String(n) + QLatin1Char('>');
    return s + QStringLiteral("</disp>");
}

// What a new options object writes: the program's default plotted places.
const QString &defaultDisp()
{
    // Built once, on the first call. The names follow the writer's order of channel, then chart,
    // then parameter, which is why the Ln entries of place 1-1 come after dose-hour.
    static const QString text = dispOf({
        "leq-1-1", "lmin-1-1", "lmax-1-1", "peak-1-1", "lex-1-1", "dose-1-1", "dose-hour-1-1",
        "ln1-1-1", "ln2-1-1", "ln3-1-1",
        "leq-1-2", "lmin-1-2", "lmax-1-2", "peak-1-2", "lex-1-2", "dose-1-2", "ln1-1-2", "ln2-1-2", "ln3-1-2",
        "leq-2-1", "lmin-2-1", "lmax-2-1", "peak-2-1", "lex-2-1", "dose-2-1", "dose-hour-2-1",
        "leq-2-2", "lmin-2-2", "lmax-2-2", "peak-2-2", "lex-2-2", "dose-2-2",
    });
    return text;
}

// Switches off every stored flag on both channels and both charts. Parameter keys run from 1 to
// ParameterCount inclusive, which is why the inner loop starts at 1.
void clearPlotted(clsLogOptions &o)
{
    for (qint16 c = 1; c <= 2; ++c)
        for (qint16 ch = 1; ch <= 2; ++ch)
            for (qint16 k = 1; k <= clsLogOptions::ParameterCount(); ++k)
                o.setStoredPlotted(c, ch, k, false);
}

// Uses EXPECT rather than ASSERT, so a parse failure is reported with the text and the parser's
// description, and the test goes on with the returned document.
XmlDocumentPtr parse(const QString &text)
{
    XmlDocumentPtr doc = LoadXmlDocumentFromText(text);
    EXPECT_TRUE(doc->ok()) << text.toStdString() << "\n" << doc->outcome().description.toStdString();
    return doc;
}

// The element of a log text read into a new log of the same instrument.
void readInto(clsLog &target, const QString &text, XmlDocumentPtr *keep = nullptr)
{
    // Both the root element and the document are passed to GetData; the log keeps the document
    // with the interval nodes it defers, and keep lets a test compare against it.
    XmlDocumentPtr doc = parse(text);
    target.GetData(doc->documentElement(), doc);
    if (keep)
        *keep = doc;
}

// Every test runs with the program's branding and captions, in a British locale;
// the locale and separators are put back afterwards.
class PersistTest : public ::testing::Test {
protected:
    // Saves the current default locale and separator globals before switching, so TearDown
    // restores what the process had rather than some fixed locale.
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        mSavedLocale = QLocale();
        mSavedDecimalSep = gStrDecimalSep;
        mSavedDateSep = gStrDateSep;
        // British settings are what the exact expected texts assume, unless a test switches to
        // German.
        useBritish();
    }
    void TearDown() override
    {
        // Undoes SetUp. The separators are assigned back directly instead of being recomputed from
        // the restored locale.
        QLocale::setDefault(mSavedLocale);
        gStrDecimalSep = mSavedDecimalSep;
        gStrDateSep = mSavedDateSep;
        // Undoes InitFirm so that tests run later in the process do not see this file's branding.
        ResetBranding();
    }
    // Changes the process-wide default locale and then calls GetLocaleSeparators, so the separator
    // globals are refreshed for it. Tests use this to show that file text ignores the locale.
    static void useLocale(QLocale::Language language, QLocale::Country country)
    {
        QLocale::setDefault(QLocale(language, country));
        GetLocaleSeparators();
    }
    static void useBritish() { useLocale(QLocale::English, QLocale::UnitedKingdom); }
    // Comma decimals and "." between the parts of a date.
    static void useGerman() { useLocale(QLocale::German, QLocale::Germany); }

private:
    // The locale and separators as they were before SetUp; TearDown writes them back.
    QLocale mSavedLocale;
    QString mSavedDecimalSep, mSavedDateSep;
};

// ===========================================================================
// The "disp" element

class DispElement : public PersistTest {};
class DispRead : public PersistTest {};
class DispOldEntries : public PersistTest {};

// A fresh options object must give exactly the default list in file order, so any change to the
// defaults or to the writer's order fails here.
TEST_F(DispElement, NewOptionsWriteTheDefaultPlacesInFileOrder)
{
    EXPECT_EQ(clsLogOptions().SetTagData(), defaultDisp());
}

// With every flag off the writer still emits the container, opened and closed, rather than
// nothing.
TEST_F(DispElement, NothingPlottedWritesAnEmptyElement)
{
    clsLogOptions o;
    clearPlotted(o);
    EXPECT_EQ(o.SetTagData(), QStringLiteral("<disp></disp>"));
}

// Each parameter's element name, at a place that is not plottable too: the stored
// flag is what is written.
TEST_F(DispElement, EachParameterHasItsOwnElementName)
{
    // key is a clsLogOptions parameter, chn and chart choose the place, and name is the element
    // expected there, or nullptr where the writer leaves the parameter out.
    struct Case {
        qint16 key, chn, chart;
        const char *name;   // nullptr: never written
    };
    const Case cases[] = {
        {P::eLeq, 1, 1, "leq-1-1"},        {P::eLmin, 2, 2, "lmin-2-2"},
        {P::eLmax, 1, 2, "lmax-1-2"},      {P::ePeak, 2, 1, "peak-2-1"},
        {P::eLepdET, 1, 1, "lex-1-1"},     {P::eLepdMT, 1, 1, nullptr},
        {P::eDoseET, 2, 2, "dose-2-2"},    {P::eDoseMT, 2, 1, "pdose-2-1"},
        {P::eDoseHour, 2, 1, "dose-hour-2-1"}, {P::eDoseHour, 1, 2, "dose-hour-1-2"},
        {P::eLtm3, 2, 1, "ltm3-2-1"},      {P::eLtm5, 1, 2, "ltm5-1-2"},
        {P::eLe_Sel, 2, 2, "le-2-2"},      {P::ePa2Hr, 1, 1, "pa2h-1-1"},
        {P::eOverload, 2, 2, "overload-2-2"}, {P::eLn1, 1, 1, "ln1-1-1"},
        {P::eLn10, 2, 2, "ln10-2-2"},      {P::eLAvg, 1, 2, "lavg-1-2"},
        {P::eTWA, 2, 1, "twa-2-1"},
    };
    // Each case starts with all flags off and sets one, so the output holds only that parameter's
    // element. eLepdMT is never written, so its case expects an empty container. Note that DoseET
    // is written as dose, DoseMT as pdose and LepdET as lex.
    for (const Case &c : cases) {
        clsLogOptions o;
        clearPlotted(o);
        o.setStoredPlotted(c.chn, c.chart, c.key, true);
        const QString expected = c.name ? dispOf({c.name}) : QStringLiteral("<disp></disp>");
        EXPECT_EQ(o.SetTagData(), expected) << "parameter " << c.key << " at " << c.chn << "-" << c.chart;
    }
}

// Flags are set out of file order. The expected text shows that the writer sorts by channel, then
// chart, then parameter key: leq-2-1 comes last although it was set first.
TEST_F(DispElement, ChannelThenChartThenParameterOrder)
{
    clsLogOptions o;
    clearPlotted(o);
    // Set in an order different from the file's.
    o.setStoredPlotted(2, 1, P::eLeq, true);
    o.setStoredPlotted(1, 2, P::eTWA, true);
    o.setStoredPlotted(1, 1, P::ePa2Hr, true);
    o.setStoredPlotted(1, 1, P::eOverload, true);
    o.setStoredPlotted(1, 1, P::eLn10, true);
    o.setStoredPlotted(1, 1, P::eLn2, true);
    o.setStoredPlotted(1, 1, P::eLAvg, true);
    o.setStoredPlotted(1, 2, P::eLeq, true);
    EXPECT_EQ(o.SetTagData(), dispOf({"overload-1-1", "pa2h-1-1", "ln2-1-1", "ln10-1-1", "lavg-1-1", "leq-1-2",
                                      "twa-1-2", "leq-2-1"}));
}

// Every flag, eLepdMT included, starts on. After an empty disp element is read all flags are off
// except eLepdMT, which the reader leaves alone because files never carry it.
TEST_F(DispRead, EmptyElementClearsEveryFlagButLepdMT)
{
    clsLogOptions o;
    for (qint16 c = 1; c <= 2; ++c)
        for (qint16 ch = 1; ch <= 2; ++ch)
            for (qint16 k = 1; k <= clsLogOptions::ParameterCount(); ++k)
                o.setStoredPlotted(c, ch, k, true);
    XmlDocumentPtr doc = parse(QStringLiteral("<disp></disp>"));
    // One percentile number per Ln position. All ten are non-zero here, so every Ln position
    // counts as in use.
    const std::array<qint16, 10> ln{10, 50, 90, 1, 5, 95, 99, 20, 30, 40};
    o.GetData(doc->documentElement(), ln);
    for (qint16 c = 1; c <= 2; ++c)
        for (qint16 ch = 1; ch <= 2; ++ch)
            for (qint16 k = 1; k <= clsLogOptions::ParameterCount(); ++k)
                EXPECT_EQ(o.StoredPlotted(c, ch, k), k == P::eLepdMT) << "parameter " << k << " at " << c << "-" << ch;
}

// Only Ln position 1 has a number. Ln1 therefore becomes plottable on every channel and chart,
// while Ln2 to Ln10 are not plottable but keep the stored flags the file gave them.
TEST_F(DispRead, LnPlottableFollowsTheLogsLnNumbersOnBothChannels)
{
    clsLogOptions o;
    XmlDocumentPtr doc = parse(dispOf({"ln1-1-1", "ln1-2-2", "ln2-1-1", "ln2-2-1", "ln4-1-1"}));
    std::array<qint16, 10> ln{};
    ln[0] = 10;   // only the first Ln slot is in use
    o.GetData(doc->documentElement(), ln);

    // ln1Plotted says whether the file set Ln1 at that place; ln2Stored says whether it set Ln2,
    // which must be kept even though it is hidden.
    struct Place {
        qint16 chn, chart;
        bool ln1Plotted;
        bool ln2Stored;
    };
    for (const Place p : {Place{1, 1, true, true}, Place{1, 2, false, false}, Place{2, 1, false, true},
                          Place{2, 2, true, false}}) {
        // The three queries differ. IsPlotted is true only where the place is plottable and the
        // stored flag is set, while StoredPlotted gives the flag whatever the plottability.
        EXPECT_TRUE(o.Plottable(p.chn, p.chart, P::eLn1)) << p.chn << "-" << p.chart;
        EXPECT_EQ(o.StoredPlotted(p.chn, p.chart, P::eLn1), p.ln1Plotted) << p.chn << "-" << p.chart;
        EXPECT_EQ(o.IsPlotted(p.chn, p.chart, P::eLn1), p.ln1Plotted) << p.chn << "-" << p.chart;
        for (qint16 k = P::eLn2; k <= P::eLn10; ++k) {
            EXPECT_FALSE(o.Plottable(p.chn, p.chart, k)) << "Ln " << k << " at " << p.chn << "-" << p.chart;
            EXPECT_FALSE(o.IsPlotted(p.chn, p.chart, k)) << "Ln " << k << " at " << p.chn << "-" << p.chart;
        }
        // An unused position keeps the flag the file holds, hidden, so the file
        // saved again holds it too.
        EXPECT_EQ(o.StoredPlotted(p.chn, p.chart, P::eLn2), p.ln2Stored) << p.chn << "-" << p.chart;
        EXPECT_EQ(o.StoredPlotted(p.chn, p.chart, P::eLn4), p.chn == 1 && p.chart == 1) << p.chn << "-" << p.chart;
    }
    // Saving again writes back the hidden Ln2 and Ln4 flags, in channel, chart, parameter order,
    // so a file that is opened and saved loses nothing.
    EXPECT_EQ(o.SetTagData(), dispOf({"ln1-1-1", "ln2-1-1", "ln4-1-1", "ln2-2-1", "ln1-2-2"}));
}

// Ltm3 cannot be shown at 2-1 and LAvg cannot be shown at 2-2, yet the reader stores their flags.
// A place missing from the file, such as Leq at 1-1, reads as off.
TEST_F(DispRead, NonLnFlagIsStoredWhereNotPlottable)
{
    clsLogOptions o;
    XmlDocumentPtr doc = parse(dispOf({"ltm3-2-1", "lavg-2-2"}));
    o.GetData(doc->documentElement(), {});
    EXPECT_TRUE(o.StoredPlotted(2, 1, P::eLtm3));
    EXPECT_FALSE(o.IsPlotted(2, 1, P::eLtm3));
    EXPECT_TRUE(o.StoredPlotted(2, 2, P::eLAvg));
    EXPECT_FALSE(o.IsPlotted(2, 2, P::eLAvg));
    EXPECT_FALSE(o.StoredPlotted(1, 1, P::eLeq));
}

// Any number other than zero reads as true, and so does the word true in any case. Other words and
// empty text read as false: yes gives false, while 2.5 gives true.
TEST_F(DispRead, ElementTextReadsAsTrueOrFalse)
{
    struct Case {
        const char *text;
        bool expected;
    };
    const Case cases[] = {{"-1", true},   {"1", true},    {"2.5", true},   {"0", false}, {"0.0", false},
                          {"true", true}, {"TRUE", true}, {"True", true},  {"yes", false}, {"", false},
                          {"false", false}};
    for (const Case &c : cases) {
        clsLogOptions o;
        XmlDocumentPtr doc = parse(QStringLiteral("<disp><leq-1-1>") + QLatin1String(c.text)
                                   + QStringLiteral("</leq-1-1></disp>"));
        o.GetData(doc->documentElement(), {});
        EXPECT_EQ(o.StoredPlotted(1, 1, P::eLeq), c.expected) << "text '" << c.text << "'";
    }
}

TEST_F(DispRead, WriteReadKeepsEveryStoredFlag)
{
    clsLogOptions written;
    // i counts flags across all three loops. (i*7+3)%3 equals i%3, because 7 leaves 1 and 3 leaves
    // 0 modulo 3, so every third flag from the first is set: i=0 gives 3%3=0, i=1 gives 10%3=1,
    // and i=3 gives 24%3=0.
    int i = 0;
    for (qint16 c = 1; c <= 2; ++c)
        for (qint16 ch = 1; ch <= 2; ++ch)
            for (qint16 k = 1; k <= clsLogOptions::ParameterCount(); ++k)
                written.setStoredPlotted(c, ch, k, (i++ * 7 + 3) % 3 == 0);
    // eLepdMT is set differently at two places on the reading object, to show that the reader
    // leaves that parameter as it finds it whatever the file holds.
    clsLogOptions read;
    read.setStoredPlotted(1, 1, P::eLepdMT, true);   // kept: the file never carries it
    read.setStoredPlotted(2, 2, P::eLepdMT, false);
    XmlDocumentPtr doc = parse(written.SetTagData());
    // Every Ln number is non-zero, so all Ln positions are in use and only the stored flags are
    // compared.
    read.GetData(doc->documentElement(), {10, 20, 30, 40, 50, 60, 70, 80, 90, 95});
    for (qint16 c = 1; c <= 2; ++c)
        for (qint16 ch = 1; ch <= 2; ++ch)
            for (qint16 k = 1; k <= clsLogOptions::ParameterCount(); ++k) {
                // Skipped in the loop because the file never carries this parameter; the two
                // checks below cover it.
                if (k == P::eLepdMT)
                    continue;
                EXPECT_EQ(read.StoredPlotted(c, ch, k), written.StoredPlotted(c, ch, k))
                    << "parameter " << k << " at " << c << "-" << ch;
            }
    EXPECT_TRUE(read.StoredPlotted(1, 1, P::eLepdMT));
    EXPECT_FALSE(read.StoredPlotted(2, 2, P::eLepdMT));
}

// GetTagData reads the older flat PLOT-name entries from a string, applies each where the
// parameter is plottable, and cuts that entry out of the string. Other entries are left untouched.
TEST_F(DispOldEntries, EntryAppliesWherePlottableAndIsRemoved)
{
    struct Case {
        const char *text;
        qint16 key, chn, chart;
        bool before, after;
    };
    // Entries may close with the short </> form or with a full closing tag. PDOSE maps to eDoseMT,
    // DOSEHR to eDoseHour, and NNO to eOverload.
    const Case cases[] = {
        {"<PLOT-LEQ-1-1>False</>", P::eLeq, 1, 1, true, false},
        {"<PLOT-LEQ-1-1>False</PLOT-LEQ-1-1>", P::eLeq, 1, 1, true, false},
        {"<PLOT-LMIN-2-2>0</>", P::eLmin, 2, 2, true, false},
        {"<PLOT-LTM3-1-1>True</>", P::eLtm3, 1, 1, false, true},
        {"<PLOT-DOSEHR-2-1>false</>", P::eDoseHour, 2, 1, true, false},
        {"<PLOT-PDOSE-1-1>-1</>", P::eDoseMT, 1, 1, false, true},
        {"<PLOT-LN4-1-2>1</>", P::eLn4, 1, 2, false, true},
        {"<PLOT-LAVG-1-1>TRUE</>", P::eLAvg, 1, 1, false, true},
        {"<PLOT-TWA-1-1>True</PLOT-TWA-1-1>", P::eTWA, 1, 1, false, true},
        // Overload is never plotted from old files.
        {"<PLOT-NNO-2-2>True</>", P::eOverload, 2, 2, true, false},
        // Not plottable there: nothing changes.
        {"<PLOT-LTM3-2-1>True</>", P::eLtm3, 2, 1, false, false},
        {"<PLOT-LAVG-2-2>True</>", P::eLAvg, 2, 2, false, false},
    };
    for (const Case &c : cases) {
        clsLogOptions o;
        o.setStoredPlotted(c.chn, c.chart, c.key, c.before);
        // Entries before and after the one under test check that only the matching entry is
        // removed and that the rest of the string stays unchanged.
        QString data = QStringLiteral("<KEEP>x</>") + QLatin1String(c.text) + QStringLiteral("<OTHER>y</OTHER>");
        o.GetTagData(data);
        EXPECT_EQ(o.StoredPlotted(c.chn, c.chart, c.key), c.after) << c.text;
        EXPECT_EQ(data, QStringLiteral("<KEEP>x</><OTHER>y</OTHER>")) << c.text;
    }
}

// An absent entry leaves its flag unchanged: Ltm5 stays on, Leq at 2-2 stays off, and Leq at 1-1
// keeps the on value a new options object gives it.
TEST_F(DispOldEntries, MissingEntryLeavesTheFlag)
{
    clsLogOptions o;
    o.setStoredPlotted(1, 1, P::eLtm5, true);
    o.setStoredPlotted(2, 2, P::eLeq, false);
    QString data = QStringLiteral("<PLOT-LMAX-1-1>False</>");
    o.GetTagData(data);
    EXPECT_TRUE(o.StoredPlotted(1, 1, P::eLtm5));
    EXPECT_FALSE(o.StoredPlotted(2, 2, P::eLeq));
    EXPECT_TRUE(o.StoredPlotted(1, 1, P::eLeq));
    EXPECT_FALSE(o.StoredPlotted(1, 1, P::eLmax));
}

// Entries are handled in string order. LEQ is applied and removed; LMIN is removed, then fails to
// convert and raises ErrTypeMismatch; LMAX is never reached, so its flag keeps its default and its
// text remains.
TEST_F(DispOldEntries, UnreadableValueRaises13AfterEarlierEntries)
{
    clsLogOptions o;
    QString data = QStringLiteral("<PLOT-LEQ-1-1>False</><PLOT-LMIN-1-1>maybe</><PLOT-LMAX-1-1>False</>");
    expectError([&] { o.GetTagData(data); }, ErrTypeMismatch, "unreadable PLOT-LMIN-1-1");
    EXPECT_FALSE(o.StoredPlotted(1, 1, P::eLeq));
    EXPECT_TRUE(o.StoredPlotted(1, 1, P::eLmax));
    EXPECT_EQ(data, QStringLiteral("<PLOT-LMAX-1-1>False</>"));

    // Where the parameter cannot be shown the value is not even converted.
    clsLogOptions other;
    // Ltm3 is not plottable at 2-1, so the unreadable value is skipped without conversion and no
    // error is raised.
    QString notPlottable = QStringLiteral("<PLOT-LTM3-2-1>maybe</>");
    EXPECT_NO_THROW(other.GetTagData(notPlottable));
}

// ===========================================================================
// The interval element

class IntervalElement : public PersistTest {
protected:
    // One shared state object per test. makeInterval sets its mode before handing it to
    // Initialize, so the interval's bands follow that mode.
    std::shared_ptr<clsLogShared> shared = std::make_shared<clsLogShared>();

    clsLogInterval makeInterval(qint16 mode)
    {
        shared->setMode(mode);
        clsLogInterval item;
        item.Initialize(shared);
        return item;
    }

    // A broadband interval with every value set.
    clsLogInterval fullInterval()
    {
        // Mode 0 is broadband: one overall value, addressed as band 0.
        clsLogInterval i = makeInterval(0);
        i.SampleDate = makeDate(12, 3, 2008);
        i.SampleTime = makeTime("09:15:00");
        i.LeqA(0).setValue(85.3f);
        i.LminA(0).setValue(60.1f);
        i.LmaxA(0).setValue(99.9f);
        i.PeakA.setValue(120.5f);
        // The event times differ from the start time, so the expected text shows each one in its
        // own element.
        i.LminTimeA = makeTime("09:15:10");
        i.LmaxTimeA = makeTime("09:15:30");
        i.PeakTimeA = makeTime("09:15:31");
        i.DoseA.setValue(0.25f);
        i.LepdA.setValue(75.5f);
        i.SELA.setValue(103.2f);
        i.Ltm3A.setValue(90.1f);
        i.Ltm5A.setValue(88.8f);
        i.Pa2hA.setValue(0.0125f);
        i.OverloadedA = true;
        // Only Ln positions 1 and 10 are set; the expected text shows that positions between them
        // with no values are left out.
        i.LnA(1, 0).setValue(70.2f);
        i.LnA(10, 0).setValue(55);
        i.LeqB.setValue(80);
        i.LminB.setValue(50);
        i.LmaxB.setValue(90);
        i.PeakB.setValue(100);
        i.DoseB.setValue(0.5f);
        i.LepdB.setValue(70);
        i.SELB.setValue(98);
        i.Pa2hB.setValue(0.003f);
        i.OverloadedB = true;
        return i;
    }

    // The exact text that fullInterval must produce. Slashes in dates appear as &#47;, true flags
    // as -1, and a banded level holds its overall value in an f child while a single value is
    // plain text.
    static QString fullIntervalText()
    {
        return QStringLiteral(
            "<intvl><date>12&#47;03&#47;2008</date><time>09:15:00</time><ca>"
            "<leq><f>85.3</f></leq><lmin><f>60.1</f></lmin><lmax><f>99.9</f></lmax><peak>120.5</peak>"
            "<lmintm>09:15:10</lmintm><lmaxtm>09:15:30</lmaxtm><peaktm>09:15:31</peaktm>"
            "<dose>0.25</dose><lex>75.5</lex><le>103.2</le><ltm3>90.1</ltm3><ltm5>88.8</ltm5>"
            "<pa2h>0.0125</pa2h><ol>-1</ol><ln1><f>70.2</f></ln1><ln10><f>55</f></ln10></ca>"
            "<cb><leq>80</leq><lmin>50</lmin><lmax>90</lmax><peak>100</peak><dose>0.5</dose>"
            "<lex>70</lex><le>98</le><pa2h>0.003</pa2h><ol>-1</ol></cb></intvl>");
    }
};

// Even with no values, the three event times are written as 00:00:00. The argument says whether
// the log has channel B; when it does, an empty cb container is added.
TEST_F(IntervalElement, EmptyIntervalWritesOnlyTheEventTimes)
{
    const clsLogInterval i = makeInterval(0);
    const QString ca = QStringLiteral(
        "<intvl><ca><lmintm>00:00:00</lmintm><lmaxtm>00:00:00</lmaxtm><peaktm>00:00:00</peaktm></ca>");
    EXPECT_EQ(i.SetTagData(false), ca + QStringLiteral("</intvl>"));
    EXPECT_EQ(i.SetTagData(true), ca + QStringLiteral("<cb></cb></intvl>"));
}

TEST_F(IntervalElement, EveryValueInOrder)
{
    EXPECT_EQ(fullInterval().SetTagData(true), fullIntervalText());
}

// Cuts the cb element out of the full text. 5 is the length of </cb>, so the span runs from <cb>
// to the end of its closing tag.
TEST_F(IntervalElement, ChannelBLeftOutWhenTheLogHasNone)
{
    QString expected = fullIntervalText();
    expected.remove(expected.indexOf(QStringLiteral("<cb>")),
                    expected.indexOf(QStringLiteral("</cb>")) + 5 - expected.indexOf(QStringLiteral("<cb>")));
    EXPECT_EQ(fullInterval().SetTagData(false), expected);
}

// The record path that the log's writer uses gives the object's text.
TEST_F(IntervalElement, RecordTextEqualsObjectText)
{
    // ToRecord copies the object into the plain LogInterval record that IntervalElementText
    // formats. Both paths must agree character for character.
    const clsLogInterval i = fullInterval();
    LogInterval record;
    i.ToRecord(record, 0);
    EXPECT_EQ(IntervalElementText(record, *shared, true), fullIntervalText());
}

// In full-octave mode a band is addressed by its label. The 1k band comes out as element f1K, and
// bands left at zero write nothing.
TEST_F(IntervalElement, FullOctaveWritesOnlyNonZeroBands)
{
    clsLogInterval i = makeInterval(1);
    i.LeqA(0).setValue(85.3f);
    i.LeqA(QStringLiteral("1k")).setValue(80);
    EXPECT_EQ(i.SetTagData(false),
              QStringLiteral("<intvl><ca><leq><f>85.3</f><f1K>80</f1K></leq>"
                             "<lmintm>00:00:00</lmintm><lmaxtm>00:00:00</lmaxtm><peaktm>00:00:00</peaktm>"
                             "</ca></intvl>"));
}

TEST_F(IntervalElement, BandNamesOfEachModeUpperCased)
{
    struct Case {
        // labels lists the element suffixes expected after the overall f element, in the upper
        // case they are written in.
        qint16 mode;
        std::vector<const char *> labels;   // after the overall value
    };
    const Case cases[] = {
        {0, {}},
        {1, {"16", "31.5", "63", "125", "250", "500", "1K", "2K", "4K", "8K", "16K"}},
        {2, {"12.5", "16", "20", "25", "31.5", "40", "50", "63", "80", "100", "125", "160", "200", "250", "315",
             "400", "500", "630", "800", "1K", "1.25K", "1.6K", "2K", "2.5K", "3.15K", "4K", "5K", "6.3K", "8K",
             "10K", "12.5K", "16K", "20K"}},
    };
    for (const Case &c : cases) {
        clsLogInterval i = makeInterval(c.mode);
        // One more than the number of labels, because band 0 is the overall value, written as
        // plain f.
        const int bands = int(c.labels.size()) + 1;
        for (int b = 0; b < bands; ++b) {
            // Each band gets a distinct non-zero value, b+1 for Lmax and b+40 for Ln3, so every
            // band is written and a band written in the wrong place shows up as a wrong number.
            i.LmaxA(b).setValue(float(b + 1));
            i.LnA(3, b).setValue(float(b + 40));
        }
        QString lmax = QStringLiteral("<lmax><f>1</f>");
        QString ln3 = QStringLiteral("<ln3><f>40</f>");
        for (int b = 1; b < bands; ++b) {
            const QString name = QLatin1Char('f') + QLatin1String(c.labels[std::size_t(b - 1)]);
            lmax += QLatin1Char('<') + name + QLatin1Char('>') + QString::number(b + 1) + QStringLiteral("</") + name
                + QLatin1Char('>');
            ln3 += QLatin1Char('<') + name + QLatin1Char('>') + QString::number(b + 40) + QStringLiteral("</") + name
                + QLatin1Char('>');
        }
        lmax += QStringLiteral("</lmax>");
        ln3 += QStringLiteral("</ln3>");
        // Lmax comes before the event times and Ln3 after them, matching the writer's element
        // order.
        EXPECT_EQ(i.SetTagData(false),
                  QStringLiteral("<intvl><ca>") + lmax
                      + QStringLiteral("<lmintm>00:00:00</lmintm><lmaxtm>00:00:00</lmaxtm><peaktm>00:00:00</peaktm>")
                      + ln3 + QStringLiteral("</ca></intvl>"))
            << "mode " << c.mode;
    }
}

// When a recalculated value is set, the writer uses it instead of the value read. Leq writes 85.4,
// not 85, and a peak recalculated to 0 writes no element, which leaves cb empty.
TEST_F(IntervalElement, WritesTheValueInUse)
{
    clsLogInterval i = makeInterval(0);
    i.LeqA(0).setValue(85.0f);
    i.LeqA(0).setCalcValue(85.4f);
    i.PeakB.setValue(101);
    i.PeakB.setCalcValue(0);   // recalculated away: not written
    const QString text = i.SetTagData(true);
    EXPECT_TRUE(text.contains(QStringLiteral("<leq><f>85.4</f></leq>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<cb></cb>"))) << text.toStdString();
}

// A start of 1/1/1900 at midnight counts as unset, so neither date nor time is written. The event
// times are still written, here 23:59:59 for the peak.
TEST_F(IntervalElement, MidnightStartLeavesOutTimeButEventTimesStay)
{
    clsLogInterval i = makeInterval(0);
    i.SampleDate = makeDate(1, 1, 1900);   // "no date"
    i.SampleTime = makeTime("00:00:00");
    i.PeakTimeA = makeTime("23:59:59");
    EXPECT_EQ(i.SetTagData(false),
              QStringLiteral("<intvl><ca><lmintm>00:00:00</lmintm><lmaxtm>00:00:00</lmaxtm>"
                             "<peaktm>23:59:59</peaktm></ca></intvl>"));
}

// Under German settings, with comma decimals and dotted dates, the text must still hold 85.25 and
// 05&#47;11&#47;2019.
TEST_F(IntervalElement, NumbersAndDatesDoNotFollowTheLocale)
{
    useGerman();
    clsLogInterval i = makeInterval(0);
    i.SampleDate = makeDate(5, 11, 2019);
    i.SampleTime = makeTime("13:00:01");
    i.LeqA(0).setValue(85.25f);
    EXPECT_EQ(i.SetTagData(false),
              QStringLiteral("<intvl><date>05&#47;11&#47;2019</date><time>13:00:01</time><ca>"
                             "<leq><f>85.25</f></leq><lmintm>00:00:00</lmintm><lmaxtm>00:00:00</lmaxtm>"
                             "<peaktm>00:00:00</peaktm></ca></intvl>"));
}

// Times as hours (two digits at least), minutes and seconds, whatever the count;
// a record's date written once per record even when records share it.
TEST_F(IntervalElement, TimesAndDatesOfManyRecords)
{
    shared->setMode(0);
    // Boundary values: a minute, an hour, one day and just past it, more than 99 hours, the
    // largest qint32, and -1.
    const qint32 seconds[] = {0, 1, 59, 60, 3599, 3600, 43210, 86399, 86400, 359999, 360000, 2147483647, -1};
    for (qint32 s : seconds) {
        LogInterval r;
        r.SampleTime = s;
        r.PeakTimeA = s;
        // The expected time comes from snprintf, and %02d never truncates hours: 360000 s gives
        // 100:00:00 and 2147483647 s gives 596523:14:07. For -1 the buffer stays empty.
        char shown[32] = "";
        if (s >= 0)
            std::snprintf(shown, sizeof shown, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        const QString time = QString::fromLatin1(shown);
        const QString text = IntervalElementText(r, *shared, false);
        // A start of 00:00:00 is not written. For -1, shown stays empty, so the expected start is
        // an empty time element and no peak time element is expected.
        const QString start = time == QLatin1String("00:00:00") ? QString()
                                                                : QStringLiteral("<time>") + time + QStringLiteral("</time>");
        const QString event = time.isEmpty() ? QString() : QStringLiteral("<peaktm>") + time + QStringLiteral("</peaktm>");
        EXPECT_TRUE(text.startsWith(QStringLiteral("<intvl>") + start + QStringLiteral("<ca>"))) << s << " " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("<lmaxtm>00:00:00</lmaxtm>") + event + QStringLiteral("</ca>")))
            << s << " " << text.toStdString();
    }

    // Dates given as day numbers: the same day twice (the second half a day later), the 1900
    // no-date value, the next day, NaN, 0, a far date, and then the first day again.
    const double dates[] = {makeDate(12, 3, 2008).getDate(), makeDate(12, 3, 2008).getDate() + 0.5,
                            makeDate(1, 1, 1900).getDate(),  makeDate(13, 3, 2008).getDate(),
                            std::numeric_limits<double>::quiet_NaN(), 0.0, makeDate(31, 12, 2100).getDate(),
                            makeDate(12, 3, 2008).getDate()};
    clsStringBuffer buffer;
    QString each;
    for (double d : dates) {
        LogInterval r;
        r.SampleDate = d;
        // AppendIntervalElement writes into one shared buffer and must give the same text as
        // formatting each record alone, so no record drops its date because the previous record
        // had the same one.
        AppendIntervalElement(buffer, r, *shared, false);
        each += IntervalElementText(r, *shared, false);
    }
    EXPECT_EQ(buffer.getString(), each);
    // Three records fall on 12 March 2008, the +0.5 one included, and each writes its date. With
    // one each for the 13th and for 2100 that makes 5 date elements, so 1900, NaN and 0 write
    // none.
    EXPECT_EQ(each.count(QStringLiteral("<date>12&#47;03&#47;2008</date>")), 3);
    EXPECT_EQ(each.count(QStringLiteral("<date>13&#47;03&#47;2008</date>")), 1);
    EXPECT_EQ(each.count(QStringLiteral("<date>31&#47;12&#47;2100</date>")), 1);
    EXPECT_EQ(each.count(QStringLiteral("<date>")), 5);
}

// A Brevan meter's own dose and Pa²h of an interval go beside those in use only
// where the two differ as written (a meter's value of more digits than a file
// keeps is the value in use once written), 0 included: none from the meter
// must not read back as the value in use.
TEST_F(IntervalElement, AMetersOwnValuesGoBesideThoseInUseWhereTheyDifferAsWritten)
{
    shared->setMode(0);
    // asRead is the meter's own value and inUse the value shown. aside is the text expected in the
    // meter elements, or nullptr when nothing is written beside.
    const struct {
        double asRead, inUse;
        const char *aside;   // none: nothing written beside
    } cases[] = {
        {0.123456789, 0.1234568, nullptr},
        {0.75, 0.75, nullptr},
        {0.75, 0.5, "0.75"},
        {0, 0.5, "0"},
        {0.5, 0, "0.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.asRead << " as read, " << c.inUse << " in use");
        LogInterval r;
        r.mObjLeqA.set(0, 88);
        r.DoseA = r.Pa2hA = r.DoseB = r.Pa2hB = c.inUse;
        r.DoseAv = r.Pa2hAv = r.DoseBv = r.Pa2hBv = c.asRead;
        // Without the last argument nothing meter-related is written, whatever the values.
        EXPECT_FALSE(IntervalElementText(r, *shared, true).contains(QStringLiteral("meter"))) << "only when asked";
        const QString text = IntervalElementText(r, *shared, true, true);
        // Dose and Pa2h are set the same on both channels, so each meter element appears twice or
        // not at all. 0.123456789 and 0.1234568 are written as the same text, so nothing goes
        // beside.
        EXPECT_EQ(text.count(QStringLiteral("<meterdose>")), c.aside ? 2 : 0) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("<meterpa2h>")), c.aside ? 2 : 0);
        if (c.aside)
            EXPECT_EQ(text.count(QStringLiteral("<meterdose>") + QLatin1String(c.aside) + QStringLiteral("</meterdose>")), 2);
    }
}

// The interval's own number writer gives the same text as the log's level writer.
TEST_F(IntervalElement, LevelTextMatchesTheLogsLevelWriter)
{
    // Values at the edges of float formatting: tiny, large, negative, a repeating fraction, and
    // values near the float maximum. Both writers must format each one the same way.
    const float values[] = {0.0125f, 1e-5f, 0.0001f, 1234567.f, 12345678.f, 85.3f, -3.5f, 0.1f,
                            1e20f,   3.4e38f, 100000.f, 999999.9f, 1.0f / 3.0f, 2e-38f};
    for (float v : values) {
        clsLogInterval i = makeInterval(0);
        i.Pa2hA.setValue(v);
        const QString text = i.SetTagData(false);
        EXPECT_TRUE(text.contains(SetTagSingle(QStringLiteral("pa2h"), v)))
            << "value " << v << ": " << text.toStdString() << " vs "
            << SetTagSingle(QStringLiteral("pa2h"), v).toStdString();
    }
}

// ===========================================================================
// The log element

class LogElement : public PersistTest {
protected:
    // A new log in a mode, with the options of a new options object (not whatever
    // the program's defaults hold just now).
    static std::unique_ptr<clsLog> newLog(qint16 mode)
    {
        auto log = std::make_unique<clsLog>();
        log->setMode(mode);
        log->objLogOptions = clsLogOptions();
        return log;
    }
};

// A minimal broadband log. The order runs name attribute, sl (the exposure time), cri, ex, lcn,
// the times, channel A, then disp. Unset dates are left out, while unset times are written as
// 00:00:00.
TEST_F(LogElement, GenericBroadbandLogExactText)
{
    auto log = newLog(0);
    log->Name = QStringLiteral("Log 1");
    log->Criterion = 85;
    log->Exchange = 3;
    log->objLogOptions.ExposureTime = 8;
    log->setLocationType(QStringLiteral("IND"));
    log->StartDate = makeDate(12, 3, 2008);
    log->StartTime = makeTime("09:15:00");
    log->LeqCumA(0).setValue(85.3f);
    log->setTimeWeightA(QStringLiteral("Fast"));
    log->setFreqWeightA(QStringLiteral("A"));
    EXPECT_EQ(log->SetTagData(true),
              QStringLiteral("<log name=\"Log 1\"><sl>8</sl><cri>85</cri><ex>3</ex><lcn>IND</lcn>"
                             "<ctm>00:00:00</ctm><sdt>12&#47;03&#47;2008</sdt><stm>09:15:00</stm><etm>00:00:00</etm>"
                             "<ca><tw>Fast</tw><fw>A</fw><leq><f>85.3</f></leq>"
                             "<lmintm>00:00:00</lmintm><lmaxtm>00:00:00</lmaxtm><peaktm>00:00:00</peaktm></ca>")
                  + defaultDisp() + QStringLiteral("</log>"));
}

// Every header and channel element, the lists and channel B, in order.
TEST_F(LogElement, GenericLogWithEveryPartExactText)
{
    auto log = newLog(0);
    clearPlotted(log->objLogOptions);
    log->objLogOptions.setStoredPlotted(2, 2, P::eLeq, true);
    // The name holds characters the writer must escape; the expected attribute shows &, / and the
    // angle brackets as entities.
    log->Name = QStringLiteral("A&B / <1>");
    log->FullyCalculated = true;
    log->objLogOptions.ExposureTime = 7.5f;
    log->Criterion = 90;
    log->Exchange = 5;
    log->setLocationType(QStringLiteral("ENV"));
    log->Note = QStringLiteral("Pump \"room\"");
    log->FactoryCalibDate = makeDate(1, 6, 2007);
    log->CalibDate = makeDate(11, 3, 2008);
    log->CalibTime = makeTime("08:45:10");
    log->StartDate = makeDate(12, 3, 2008);
    log->StartTime = makeTime("09:15:00");
    log->EndDate = makeDate(13, 3, 2008);
    log->EndTime = makeTime("17:30:05");
    log->MeasurementTimeFromInstrument = 30000;
    log->IsLoggingOverLoaded = true;
    log->Interval = 60;
    log->Threshold = QStringLiteral("70");
    log->Range = QStringLiteral("40-110");
    log->setTimeWeightA(QStringLiteral("Slow"));
    log->setFreqWeightA(QStringLiteral("C"));
    log->LeqCumA(0).setValue(85.5f);
    log->LminCumA(0).setValue(40.25f);
    log->LmaxCumA(0).setValue(101);
    log->PeakCumA().setValue(130.5f);
    log->LminCumDateA = makeDate(12, 3, 2008);
    log->LminCumTimeA = makeTime("10:00:00");
    log->LmaxCumDateA = makeDate(13, 3, 2008);
    log->LmaxCumTimeA = makeTime("11:00:00");
    log->PeakCumDateA = makeDate(13, 3, 2008);
    log->PeakCumTimeA = makeTime("12:00:00");
    log->DoseMTCumA().setValue(55.5f);
    log->DoseETCumA().setValue(50.25f);
    log->LepdETCumA().setValue(84.5f);
    log->LepdMTCumA().setValue(84.75f);
    log->SELCumA().setValue(125);
    log->Ltm3CumA().setValue(90.5f);
    log->Ltm5CumA().setValue(89.5f);
    log->DoseHourA().setValue(6.25f);
    log->Pa2hCumA().setValue(0.75f);
    log->LAvgCumA().setValue(84);
    log->TWACumA().setValue(83);    // never written
    log->Region = QStringLiteral("North");
    log->IsLnNumbersOn = true;
    log->setLnNumberA(1, 10);
    log->LnCumA(1, 0).setValue(75.5f);
    log->setLnNumberA(2, 90);
    log->LnCumA(2, 0).setValue(50);
    log->IsChannelBOn = true;
    log->setTimeWeightB(QStringLiteral("Fast"));
    log->setFreqWeightB(QStringLiteral("Z"));
    log->LeqCumB.setValue(80);
    log->LminCumB.setValue(35);
    log->LmaxCumB.setValue(95);
    log->PeakCumB.setValue(120);
    log->DoseMTCumB.setValue(12.5f);
    log->DoseETCumB.setValue(11.5f);
    log->LepdETCumB.setValue(78);
    log->LepdMTCumB.setValue(76);
    log->SELCumB.setValue(120.5f);
    log->DoseHourB.setValue(1.5f);
    log->Pa2hCumB.setValue(0.25f);

    // One interval with a channel-B value, one cut range, one peak and one dose row, so each list
    // element appears exactly once.
    clsLogInterval item;
    item.Initialize(log->objLogShared);
    item.SampleTime = makeTime("09:15:00");
    item.LeqA(0).setValue(85);
    item.LeqB.setValue(70);
    log->LogIntervals.Add(item);
    // Cut ranges are kept as text, and IntervalsToBeIncluded false is written as incl="false".
    log->LogIntervals.CutIntervals = QStringList{QStringLiteral("1~1")};
    log->LogIntervals.IntervalsToBeIncluded = false;
    auto peak = std::make_shared<clsPeak>();
    peak->PeakTime = makeTime("09:15:20");
    peak->SampleDuration = 2.5f;
    log->Peaks.add(peak);
    auto sample = std::make_shared<clsDoseLogSample>();
    sample->Criterion = 85;
    sample->Exchange = 3;
    sample->SampleDate = makeDate(1, 2, 2020);
    sample->SampleTime = makeTime("08:00:00");
    sample->Note = QStringLiteral("Shift");
    sample->Leq.setValue(88);
    sample->Duration = makeTime("02:00:00");
    sample->IsIncluded = true;
    log->DoseLogIntervals.add(sample);
    log->SaveDoseCalc = true;

    // The exact order is header, ca, cb, intvls, cutintvls, peak-intvls, dl-intvls, and disp last.
    // The TWA value set above has no element, LepdMT is mlex on channel A, and it is plex on
    // channel B.
    EXPECT_EQ(log->SetTagData(true),
              QStringLiteral(
                  "<log name=\"A&amp;B &#47; &lt;1&gt;\"><calc>-1</calc><sl>7.5</sl><cri>90</cri><ex>5</ex>"
                  "<lcn>ENV</lcn><note>Pump &quot;room&quot;</note><fdt>01&#47;06&#47;2007</fdt>"
                  "<cdt>11&#47;03&#47;2008</cdt><ctm>08:45:10</ctm><sdt>12&#47;03&#47;2008</sdt><stm>09:15:00</stm>"
                  "<edt>13&#47;03&#47;2008</edt><etm>17:30:05</etm><mti>30000</mti><ol>-1</ol>"
                  "<interval>60</interval><region>North</region><th>70</th><rng>40-110</rng>"
                  "<ca><tw>Slow</tw><fw>C</fw><leq><f>85.5</f></leq><lmin><f>40.25</f></lmin>"
                  "<lmax><f>101</f></lmax><lavg>84</lavg><peak>130.5</peak><lmindt>12&#47;03&#47;2008</lmindt>"
                  "<lmintm>10:00:00</lmintm><lmaxdt>13&#47;03&#47;2008</lmaxdt><lmaxtm>11:00:00</lmaxtm>"
                  "<peakdt>13&#47;03&#47;2008</peakdt><peaktm>12:00:00</peaktm><dose>55.5</dose>"
                  "<edose>50.25</edose><lex>84.5</lex><mlex>84.75</mlex><le>125</le><ltm3>90.5</ltm3>"
                  "<ltm5>89.5</ltm5><dh>6.25</dh><pa2h>0.75</pa2h>"
                  "<ln1 no=\"10\"><f>75.5</f></ln1><ln2 no=\"90\"><f>50</f></ln2></ca>"
                  "<cb><tw>Fast</tw><fw>Z</fw><leq>80</leq><lmin>35</lmin><lmax>95</lmax><peak>120</peak>"
                  "<dose>12.5</dose><edose>11.5</edose><lex>78</lex><plex>76</plex><le>120.5</le><dh>1.5</dh>"
                  "<pa2h>0.25</pa2h></cb>"
                  "<intvls><intvl><time>09:15:00</time><ca><leq><f>85</f></leq><lmintm>00:00:00</lmintm>"
                  "<lmaxtm>00:00:00</lmaxtm><peaktm>00:00:00</peaktm></ca><cb><leq>70</leq></cb></intvl></intvls>"
                  "<cutintvls incl=\"false\"><cutintvl>1~1</cutintvl></cutintvls>"
                  "<peak-intvls><peak-intvl><peaktm>09:15:20</peaktm><duration>2.5</duration></peak-intvl>"
                  "</peak-intvls>"
                  "<dl-intvls><dl-intvl><cri>85</cri><ex>3</ex><date>01&#47;02&#47;2020</date>"
                  "<time>08:00:00</time><note>Shift</note><leq>88</leq><duration>02:00:00</duration>"
                  "<is-included>-1</is-included></dl-intvl></dl-intvls>"
                  "<disp><leq-2-2>-1</leq-2-2></disp></log>"));
}

// The instrument name and firmware choose the compact layout. It writes a fixed set of channel-A
// elements (lmin empty, pa2h 0 though never set) and only the weights, leq and peak on channel B.
// It drops the start date and the event dates and times, and it puts le before lex.
TEST_F(LogElement, CompactLayoutExactText)
{
    auto log = newLog(0);
    log->InsName = QStringLiteral("Tavera E");
    log->FirmwareVersion = 1.06f;
    log->Name = QStringLiteral("T1");
    log->setLocationType(QStringLiteral("IND"));
    log->Interval = 60;
    log->Region = QStringLiteral("North");
    log->Threshold = QStringLiteral("70");
    log->setTimeWeightA(QStringLiteral("Fast"));
    log->setFreqWeightA(QStringLiteral("A"));
    log->LeqCumA(0).setValue(84);
    log->LmaxCumA(0).setValue(99.5f);
    log->LAvgCumA().setValue(84.7f);
    log->LepdETCumA().setValue(80.25f);
    log->SELCumA().setValue(103.5f);
    log->DoseMTCumA().setValue(12.5f);
    log->DoseHourA().setValue(1.5625f);
    // Not carried by this layout.
    log->PeakCumA().setValue(120);
    log->Ltm3CumA().setValue(90);
    log->Ltm5CumA().setValue(89);
    log->DoseETCumA().setValue(30);
    log->LepdMTCumA().setValue(79);
    log->LminCumDateA = makeDate(12, 3, 2008);
    log->IsChannelBOn = true;
    log->setTimeWeightB(QStringLiteral("Slow"));
    log->setFreqWeightB(QStringLiteral("C"));
    log->LeqCumB.setValue(80);
    log->PeakCumB.setValue(110);
    log->DoseMTCumB.setValue(5);
    log->SELCumB.setValue(100);
    log->Pa2hCumB.setValue(0.5f);
    EXPECT_EQ(log->SetTagData(true),
              QStringLiteral("<log name=\"T1\"><sl>8</sl><cri>90</cri><ex>3</ex><lcn>IND</lcn><ctm>00:00:00</ctm>"
                             "<stm>00:00:00</stm><etm>00:00:00</etm><interval>60</interval><region>North</region>"
                             "<th>70</th><ca><tw>Fast</tw><fw>A</fw><leq><f>84</f></leq><lmin></lmin>"
                             "<lmax><f>99.5</f></lmax><lavg>84.7</lavg><le>103.5</le><lex>80.25</lex><dose>12.5</dose>"
                             "<dh>1.5625</dh><pa2h>0</pa2h></ca>"
                             "<cb><tw>Slow</tw><fw>C</fw><leq>80</leq><peak>110</peak></cb>")
                  + defaultDisp() + QStringLiteral("</log>"));
}

// Only some instrument names with firmware above 1.05 choose the compact layout. Firmware 1.05 or
// 1.0, another name, an empty name and a longer name all keep the generic layout.
TEST_F(LogElement, CompactLayoutOnlyForTaveraAbove105)
{
    struct Case {
        const char *insName;
        float firmware;
        bool compact;
    };
    const Case cases[] = {
        {"Tavera E", 1.06f, true},  {"Tavera S", 2.0f, true},   {"Pelloria Essential SE", 1.1f, true},
        {"Tavera E", 1.05f, false}, {"Tavera E", 1.0f, false},  {"TK216", 1.06f, false},
        {"", 1.06f, false},         {"Tavera E2", 1.06f, false},
    };
    for (const Case &c : cases) {
        auto log = newLog(0);
        log->InsName = QLatin1String(c.insName);
        log->FirmwareVersion = c.firmware;
        EXPECT_EQ(log->UsesCompactLayout(), c.compact) << c.insName << " " << c.firmware;
        const QString text = log->SetTagData(true);
        // Each layout is detected by an element only it writes here: lavg with no value set
        // appears only in the compact layout, and lmintm only in the generic one.
        EXPECT_EQ(text.contains(QStringLiteral("<lavg>")), c.compact) << c.insName << " " << c.firmware;
        EXPECT_EQ(text.contains(QStringLiteral("<lmintm>")), !c.compact) << c.insName << " " << c.firmware;
    }
}

// With every value zero, leq, lmin and lmax are written as empty elements and lavg, dose, dh and
// pa2h as 0, while le and lex are left out.
TEST_F(LogElement, CompactAllZeroStillWritesItsFixedElements)
{
    auto log = newLog(0);
    log->InsName = QStringLiteral("Tavera E");
    log->FirmwareVersion = 1.06f;
    const QString text = log->SetTagData(true);
    EXPECT_TRUE(text.contains(QStringLiteral("<ca><leq></leq><lmin></lmin><lmax></lmax><lavg>0</lavg>"
                                             "<dose>0</dose><dh>0</dh><pa2h>0</pa2h></ca>")))
        << text.toStdString();
    EXPECT_EQ(text.indexOf(QStringLiteral("<le>")), -1);
    EXPECT_EQ(text.indexOf(QStringLiteral("<lex>")), -1);
}

// A dose, dose per hour or Pa²h that overflowed is no number: the compact layout
// leaves it out, as the generic layout does, instead of refusing the save.
TEST_F(LogElement, CompactLeavesOutValuesThatAreNoNumber)
{
    // Both infinities and NaN. SetTagData must not throw for any of them.
    const float notANumber[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN()};
    for (const float bad : notANumber) {
        SCOPED_TRACE(bad);
        auto log = newLog(0);
        log->InsName = QStringLiteral("Tavera E");
        log->FirmwareVersion = 1.06f;
        log->DoseMTCumA().setValue(bad);
        log->DoseHourA().setValue(bad);
        log->Pa2hCumA().setValue(bad);
        log->LAvgCumA().setValue(84.5f);
        QString text;
        ASSERT_NO_THROW(text = log->SetTagData(true));
        // lavg now ends channel A, because the three unusable values have no element at all.
        EXPECT_TRUE(text.contains(QStringLiteral("<lavg>84.5</lavg></ca>"))) << text.toStdString();
        for (const char *name : {"<dose>", "<dh>", "<pa2h>"})
            EXPECT_FALSE(text.contains(QLatin1String(name))) << name;
    }
}

// In third-octave mode the compact layout writes only the overall Leq but keeps every band of an
// Ln position. So the 20k Ln band appears as f20K, and the 1k Leq band does not appear.
TEST_F(LogElement, CompactThirdOctaveKeepsLnBandsOnly)
{
    auto log = newLog(2);
    log->InsName = QStringLiteral("Tavera E");
    log->FirmwareVersion = 1.06f;
    log->LeqCumA(0).setValue(80);
    log->LeqCumA(QStringLiteral("1k")).setValue(70);
    log->IsLnNumbersOn = true;
    log->setLnNumberA(1, 10);
    log->LnCumA(1, 0).setValue(75);
    log->LnCumA(1, QStringLiteral("20k")).setValue(33.5f);
    const QString text = log->SetTagData(true);
    EXPECT_TRUE(text.contains(QStringLiteral("<leq><f>80</f></leq>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<ln1 no=\"10\"><f>75</f><f20K>33.5</f20K></ln1>"))) << text.toStdString();
    EXPECT_EQ(text.indexOf(QStringLiteral("<f1K>")), -1);
}

// Checks both layouts under German settings. The exposure time, date, levels, dose and average
// must still use dots and &#47;.
TEST_F(LogElement, NumbersAndDatesDoNotFollowTheLocale)
{
    useGerman();
    for (const bool compact : {false, true}) {
        auto log = newLog(0);
        if (compact) {
            log->InsName = QStringLiteral("Tavera E");
            log->FirmwareVersion = 1.06f;
        }
        log->objLogOptions.ExposureTime = 7.5f;
        log->StartDate = makeDate(5, 11, 2019);
        log->LeqCumA(0).setValue(85.25f);
        log->LAvgCumA().setValue(84.7f);
        log->DoseMTCumA().setValue(0.5f);
        const QString text = log->SetTagData(true);
        EXPECT_TRUE(text.contains(QStringLiteral("<sl>7.5</sl>"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("<sdt>05&#47;11&#47;2019</sdt>"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("<leq><f>85.25</f></leq>"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("<dose>0.5</dose>"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("<lavg>84.7</lavg>"))) << text.toStdString();
    }
}

// The location is written as its getter gives it: two Brevan models have none.
TEST_F(LogElement, LocationAsTheInstrumentGivesIt)
{
    struct Case {
        const char *insName, *stored;
        bool written;
    };
    // The first two cases keep their stored location. The next two instrument names report none,
    // so no lcn is written, and an empty stored location writes nothing.
    const Case cases[] = {
        {"", "IND", true}, {"TK216", "ENV", true}, {"TK257L", "IND", false}, {"TK116X", "ENV", false}, {"", "", false},
    };
    for (const Case &c : cases) {
        auto log = newLog(0);
        log->InsName = QLatin1String(c.insName);
        log->setLocationType(QLatin1String(c.stored));
        const QString element = QStringLiteral("<lcn>") + QLatin1String(c.stored) + QStringLiteral("</lcn>");
        const QString text = log->SetTagData(true);
        EXPECT_EQ(text.contains(element), c.written) << c.insName << " " << c.stored;
        if (!c.written) {
            EXPECT_EQ(text.indexOf(QStringLiteral("<lcn>")), -1) << c.insName;
        }
    }
}

// With no name the start tag has no name attribute, and the exposure time follows at once.
TEST_F(LogElement, EmptyNameGivesAPlainStartTag)
{
    auto log = newLog(0);
    EXPECT_TRUE(log->SetTagData(false).startsWith(QStringLiteral("<log><sl>8</sl>")));
}

// Outside broadband the log writes its mode as md first and leaves out the location. Band 1k is
// written as f1K.
TEST_F(LogElement, OctaveBandContainersAndNames)
{
    auto log = newLog(1);
    log->LeqCumA(0).setValue(85.3f);
    log->LeqCumA(QStringLiteral("1k")).setValue(80);
    log->setLocationType(QStringLiteral("ENV"));   // not written outside broadband
    const QString text = log->SetTagData(true);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<log><md>1</md><sl>8</sl><cri>90</cri><ex>3</ex><ctm>")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<ca><leq><f>85.3</f><f1K>80</f1K></leq><lmintm>")))
        << text.toStdString();

    // A third-octave log with no values writes no leq element, so channel A starts with the event
    // times.
    auto silent = newLog(2);
    EXPECT_TRUE(silent->SetTagData(true).contains(QStringLiteral("<ca><lmintm>")));
}

// Slot numbers and percentiles are separate. ln3 carries no="90" although it has no value, ln2
// with number 0 is skipped despite its value, and with IsLnNumbersOn off no Ln element is written.
TEST_F(LogElement, LnSlotNumberAndPercentileDiffer)
{
    auto log = newLog(0);
    log->IsLnNumbersOn = true;
    log->setLnNumberA(1, 10);
    log->LnCumA(1, 0).setValue(70.5f);
    log->setLnNumberA(2, 0);
    log->LnCumA(2, 0).setValue(60);   // slot not in use
    log->setLnNumberA(3, 90);          // in use but no value: written empty, with its number
    log->setLnNumberA(4, 95);
    log->LnCumA(4, 0).setValue(40);
    const QString text = log->SetTagData(true);
    EXPECT_TRUE(text.contains(QStringLiteral("<peaktm>00:00:00</peaktm><ln1 no=\"10\"><f>70.5</f></ln1>"
                                             "<ln3 no=\"90\"></ln3><ln4 no=\"95\"><f>40</f></ln4></ca>")))
        << text.toStdString();

    log->IsLnNumbersOn = false;
    const QString off = log->SetTagData(true);
    EXPECT_TRUE(off.contains(QStringLiteral("<peaktm>00:00:00</peaktm></ca>"))) << off.toStdString();
}

// An enabled channel B is written even when empty, and a disabled channel B is left out even when
// it holds values.
TEST_F(LogElement, ChannelBOnWithNothingWritesAnEmptyContainer)
{
    auto log = newLog(0);
    log->IsChannelBOn = true;
    EXPECT_TRUE(log->SetTagData(true).contains(QStringLiteral("</ca><cb></cb><disp>")));
    log->IsChannelBOn = false;
    log->LeqCumB.setValue(80);
    EXPECT_EQ(log->SetTagData(true).indexOf(QStringLiteral("<cb>")), -1);
}

// Which lists are written, by the argument and by what the log holds.
TEST_F(LogElement, ListsWrittenByArgumentAndContent)
{
    struct Case {
        const char *what;
        // include is SetTagData's argument; the other flags say what the log holds.
        bool hasIntervals, hasCuts, hasPeaks, saveDose, hasDose, include;
    };
    const Case cases[] = {
        {"everything", true, true, true, true, true, true},
        {"without the intervals argument", true, true, true, true, true, false},
        {"cut ranges without intervals", false, true, true, false, false, true},
        {"dose rows not saved", false, false, false, false, true, true},
        {"saving dose rows without rows", false, false, false, true, false, true},
    };
    for (const Case &c : cases) {
        auto log = newLog(0);
        if (c.hasIntervals) {
            clsLogInterval item;
            item.Initialize(log->objLogShared);
            log->LogIntervals.Add(item);
        }
        if (c.hasCuts)
            log->LogIntervals.CutIntervals = QStringList{QStringLiteral("5~10"), QStringLiteral("20~30")};
        log->LogIntervals.IntervalsToBeIncluded = true;
        if (c.hasPeaks)
            log->Peaks.add(std::make_shared<clsPeak>());
        if (c.hasDose)
            log->DoseLogIntervals.add(std::make_shared<clsDoseLogSample>());
        log->SaveDoseCalc = c.saveDose;
        const QString text = log->SetTagData(c.include);
        // Intervals appear only when the log has them and the argument asks for them.
        const bool expectIntvls = c.hasIntervals && c.include;
        EXPECT_EQ(text.contains(QStringLiteral("<intvls>")), expectIntvls) << c.what;
        // Without the intervals the ranges left out are written all the same
        // (what tells a file changed); with them, only beside the intervals.
        EXPECT_EQ(text.contains(QStringLiteral("<cutintvls")), c.hasCuts && (expectIntvls || !c.include)) << c.what;
        // Peaks follow the argument; dose rows follow SaveDoseCalc and whether any rows exist.
        // disp always closes the log.
        EXPECT_EQ(text.contains(QStringLiteral("<peak-intvls>")), c.hasPeaks && c.include) << c.what;
        EXPECT_EQ(text.contains(QStringLiteral("<dl-intvls>")), c.saveDose && c.hasDose) << c.what;
        EXPECT_TRUE(text.endsWith(defaultDisp() + QStringLiteral("</log>"))) << c.what;
        if (expectIntvls && c.hasCuts) {
            EXPECT_TRUE(text.contains(QStringLiteral("</intvls><cutintvls incl=\"true\"><cutintvl>5~10</cutintvl>"
                                                     "<cutintvl>20~30</cutintvl></cutintvls>")))
                << c.what;
        }
    }
}

// A cut range's text is escaped, and the whole output must still parse.
TEST_F(LogElement, CutRangeTextIsEscaped)
{
    auto log = newLog(0);
    clsLogInterval item;
    item.Initialize(log->objLogShared);
    log->LogIntervals.Add(item);
    log->LogIntervals.CutIntervals = QStringList{QStringLiteral("1<2&3")};
    const QString text = log->SetTagData(true);
    EXPECT_TRUE(text.contains(QStringLiteral("<cutintvl>1&lt;2&amp;3</cutintvl>"))) << text.toStdString();
    EXPECT_TRUE(LoadXmlDocumentFromText(text)->ok());
}

// The log writes each interval from its record, in interval order.
TEST_F(LogElement, IntervalsInOrderFromTheirRecords)
{
    // Full-octave mode with channel B on, so each interval carries band text and channel-B text.
    auto log = newLog(1);
    log->IsChannelBOn = true;
    for (int n = 0; n < 3; ++n) {
        clsLogInterval item;
        item.Initialize(log->objLogShared);
        // Intervals start a minute apart from 09:00, so the second one is 09:01:00 with 71 in the
        // 63 band.
        item.SampleTime.setTimeFromSeconds(9 * 3600 + 60 * n);
        item.LeqA(QStringLiteral("63")).setValue(float(70 + n));
        item.LeqB.setValue(float(50 + n));
        log->LogIntervals.Add(item);
    }
    QString expected = QStringLiteral("<intvls>");
    // List items are numbered from 1.
    for (int n = 1; n <= 3; ++n)
        expected += log->LogIntervals.Item(n).SetTagData(true);
    expected += QStringLiteral("</intvls>");
    const QString text = log->SetTagData(true);
    EXPECT_TRUE(text.contains(expected)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<intvl><time>09:01:00</time><ca><leq><f63>71</f63></leq>")))
        << text.toStdString();
}

// ===========================================================================
// The log reader

// A value of the log, reached through its getter.
struct ValueRef {
    const char *name;
    // A captureless lambda stored as a function pointer. It returns a reference into the given
    // log, so the tables can set and read any value by name.
    clsValue &(*get)(clsLog &);
};

// Channel-A values other than the banded levels and Ln, in the order fullLog fills them.
const ValueRef kChannelAValues[] = {
    {"PeakCumA", [](clsLog &l) -> clsValue & { return l.PeakCumA(); }},
    {"DoseMTCumA", [](clsLog &l) -> clsValue & { return l.DoseMTCumA(); }},
    {"DoseETCumA", [](clsLog &l) -> clsValue & { return l.DoseETCumA(); }},
    {"LepdETCumA", [](clsLog &l) -> clsValue & { return l.LepdETCumA(); }},
    {"LepdMTCumA", [](clsLog &l) -> clsValue & { return l.LepdMTCumA(); }},
    {"SELCumA", [](clsLog &l) -> clsValue & { return l.SELCumA(); }},
    {"Ltm3CumA", [](clsLog &l) -> clsValue & { return l.Ltm3CumA(); }},
    {"Ltm5CumA", [](clsLog &l) -> clsValue & { return l.Ltm5CumA(); }},
    {"DoseHourA", [](clsLog &l) -> clsValue & { return l.DoseHourA(); }},
    {"Pa2hCumA", [](clsLog &l) -> clsValue & { return l.Pa2hCumA(); }},
};

// Channel-B values. fullLog continues the same running number into them.
const ValueRef kChannelBValues[] = {
    {"LeqCumB", [](clsLog &l) -> clsValue & { return l.LeqCumB; }},
    {"LminCumB", [](clsLog &l) -> clsValue & { return l.LminCumB; }},
    {"LmaxCumB", [](clsLog &l) -> clsValue & { return l.LmaxCumB; }},
    {"PeakCumB", [](clsLog &l) -> clsValue & { return l.PeakCumB; }},
    {"DoseMTCumB", [](clsLog &l) -> clsValue & { return l.DoseMTCumB; }},
    {"DoseETCumB", [](clsLog &l) -> clsValue & { return l.DoseETCumB; }},
    {"LepdETCumB", [](clsLog &l) -> clsValue & { return l.LepdETCumB; }},
    {"LepdMTCumB", [](clsLog &l) -> clsValue & { return l.LepdMTCumB; }},
    {"SELCumB", [](clsLog &l) -> clsValue & { return l.SELCumB; }},
    {"DoseHourB", [](clsLog &l) -> clsValue & { return l.DoseHourB; }},
    {"Pa2hCumB", [](clsLog &l) -> clsValue & { return l.Pa2hCumB; }},
};

class LogReader : public LogElement {
protected:
    // A log with every part filled in; values as read differ from the values in use.
    static std::unique_ptr<clsLog> fullLog(qint16 mode)
    {
        auto log = newLog(mode);
        log->Name = QStringLiteral("Site 3 & <north>");
        log->FullyCalculated = true;
        log->objLogOptions.ExposureTime = 7.5f;
        log->Criterion = 85;
        log->Exchange = 5;
        log->setLocationType(QStringLiteral("ENV"));
        log->Note = QStringLiteral("Pump room / line 2");
        log->FactoryCalibDate = makeDate(1, 6, 2007);
        log->CalibDate = makeDate(11, 3, 2008);
        log->CalibTime = makeTime("08:45:10");
        log->StartDate = makeDate(12, 3, 2008);
        log->StartTime = makeTime("09:15:00");
        log->EndDate = makeDate(13, 3, 2008);
        log->EndTime = makeTime("17:30:05");
        log->MeasurementTimeFromInstrument = 30005;
        log->IsLoggingOverLoaded = true;
        log->Interval = 60;
        log->Threshold = QStringLiteral("70 dB");
        log->Range = QStringLiteral("40-110");
        log->setTimeWeightA(QStringLiteral("Fast"));
        log->setFreqWeightA(QStringLiteral("A"));
        log->LminCumDateA = makeDate(12, 3, 2008);
        log->LminCumTimeA = makeTime("10:00:01");
        log->LmaxCumDateA = makeDate(13, 3, 2008);
        log->LmaxCumTimeA = makeTime("11:00:02");
        log->PeakCumDateA = makeDate(14, 3, 2008);
        log->PeakCumTimeA = makeTime("12:00:03");
        // LastBand is 0 in broadband and larger in the band modes, so every band gets its own
        // numbers. Leq gets a value in use that differs from the value as read.
        for (int b = 0; b <= log->LastBand(); ++b) {
            log->LeqCumA(b).setValue(60.5f + float(b));
            log->LeqCumA(b).setCalcValue(61.25f + float(b));
            log->LminCumA(b).setValue(30.25f + float(b));
            log->LmaxCumA(b).setValue(90.75f + float(b));
        }
        // v starts at 10 and rises by 1.5 per value, so PeakCumA is 10 and DoseMTCumA is 11.5.
        // Channel A's values in use are 0.25 higher; channel B continues at 25, with values in use
        // 0.5 higher.
        float v = 10;
        for (const ValueRef &r : kChannelAValues) {
            r.get(*log).setValue(v);
            r.get(*log).setCalcValue(v + 0.25f);
            v += 1.5f;
        }
        // Positions 1, 2 and 5 hold the numbers 10, 90 and 50. The others stay 0, so only these
        // three are in use.
        log->IsLnNumbersOn = true;
        log->setLnNumberA(1, 10);
        log->setLnNumberA(2, 90);
        log->setLnNumberA(5, 50);
        // The Ln value depends on position and band: position 2, band 1 gives 20+4+0.25=24.25.
        for (qint16 n : {1, 2, 5})
            for (int b = 0; b <= log->LastBand(); ++b)
                log->LnCumA(n, b).setValue(20.0f + 2.0f * n + 0.25f * float(b));
        log->IsChannelBOn = true;
        log->setTimeWeightB(QStringLiteral("Slow"));
        log->setFreqWeightB(QStringLiteral("C"));
        for (const ValueRef &r : kChannelBValues) {
            r.get(*log).setValue(v);
            r.get(*log).setCalcValue(v + 0.5f);
            v += 1.5f;
        }
        for (int n = 0; n < 3; ++n) {
            clsLogInterval item;
            item.Initialize(log->objLogShared);
            item.SampleTime.setTimeFromSeconds(9 * 3600 + 60 * n);
            item.LeqA(0).setValue(float(70 + n));
            log->LogIntervals.Add(item);
        }
        // Two cut ranges, with included set to true, so the reader's restored list and flag can be
        // compared.
        log->LogIntervals.CutIntervals = QStringList{QStringLiteral("1~2"), QStringLiteral("3~3")};
        log->LogIntervals.IntervalsToBeIncluded = true;
        for (int n = 0; n < 2; ++n) {
            auto peak = std::make_shared<clsPeak>();
            peak->PeakTime.setTimeFromSeconds(9 * 3600 + 17 * n);
            peak->SampleDuration = 1.5f + float(n);
            log->Peaks.add(peak);
        }
        for (int n = 0; n < 2; ++n) {
            auto s = std::make_shared<clsDoseLogSample>();
            s->Criterion = qint16(80 + n);
            s->Exchange = qint16(3 + n);
            s->SampleDate = makeDate(1 + n, 2, 2020);
            s->SampleTime = makeTime(n == 0 ? "08:00:00" : "10:30:00");
            s->Note = n == 0 ? QStringLiteral("Shift & A") : QStringLiteral("B");
            s->Leq.setValue(88.5f + float(n));
            s->Duration = makeTime("02:00:00");
            s->IsIncluded = n == 0;
            log->DoseLogIntervals.add(s);
        }
        log->SaveDoseCalc = true;
        // Display flags changed from the defaults. They include a hidden one (LAvg at 1-2) and an
        // Ln flag at a position in use on channel B.
        clsLogOptions &o = log->objLogOptions;
        o.setStoredPlotted(1, 1, P::eLeq, false);
        o.setStoredPlotted(2, 2, P::ePa2Hr, true);
        o.setStoredPlotted(1, 2, P::eLAvg, true);   // not plottable there: stored anyway
        o.setStoredPlotted(2, 1, P::eLn1, true);    // Ln 1 becomes plottable on channel B
        o.setStoredPlotted(1, 1, P::eLn5, true);
        o.setStoredPlotted(1, 1, P::eOverload, true);
        return log;
    }

    // Compares every header field the generic layout writes. Times are compared through hh_mm_ss
    // and dates field by field.
    static void expectSameHeader(const clsLog &a, const clsLog &b)
    {
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.Mode(), a.Mode());
        EXPECT_EQ(b.FullyCalculated, a.FullyCalculated);
        EXPECT_FLOAT_EQ(b.objLogOptions.ExposureTime, a.objLogOptions.ExposureTime);
        EXPECT_EQ(b.Criterion, a.Criterion);
        EXPECT_EQ(b.Exchange, a.Exchange);
        EXPECT_EQ(b.Note, a.Note);
        const std::pair<const clsDate *, const clsDate *> dates[] = {
            {&a.FactoryCalibDate, &b.FactoryCalibDate}, {&a.CalibDate, &b.CalibDate},
            {&a.StartDate, &b.StartDate},               {&a.EndDate, &b.EndDate},
            {&a.LminCumDateA, &b.LminCumDateA},         {&a.LmaxCumDateA, &b.LmaxCumDateA},
            {&a.PeakCumDateA, &b.PeakCumDateA}};
        for (const auto &[x, y] : dates)
            expectDate(*y, x->Day, x->Month, x->Year, "date");
        const std::pair<const clsTime *, const clsTime *> times[] = {
            {&a.CalibTime, &b.CalibTime},       {&a.StartTime, &b.StartTime},
            {&a.EndTime, &b.EndTime},           {&a.LminCumTimeA, &b.LminCumTimeA},
            {&a.LmaxCumTimeA, &b.LmaxCumTimeA}, {&a.PeakCumTimeA, &b.PeakCumTimeA}};
        for (const auto &[x, y] : times)
            EXPECT_EQ(y->hh_mm_ss(), x->hh_mm_ss());
        EXPECT_EQ(b.MeasurementTimeFromInstrument, a.MeasurementTimeFromInstrument);
        EXPECT_EQ(b.IsLoggingOverLoaded, a.IsLoggingOverLoaded);
        EXPECT_EQ(b.Interval, a.Interval);
        EXPECT_EQ(b.Threshold, a.Threshold);
        EXPECT_EQ(b.Range, a.Range);
        EXPECT_EQ(b.TimeWeightA(), a.TimeWeightA());
        EXPECT_EQ(b.FreqWeightA(), a.FreqWeightA());
        EXPECT_EQ(b.IsChannelBOn, a.IsChannelBOn);
        EXPECT_EQ(b.TimeWeightB(), a.TimeWeightB());
        EXPECT_EQ(b.FreqWeightB(), a.FreqWeightB());
    }

    // Both the value read and the value in use must equal expected, because the writer stores the
    // value in use and the reader sets both from it.
    static void expectValue(const clsValue &v, float expected, const QString &what)
    {
        EXPECT_FLOAT_EQ(v.CalcValue(), expected) << what.toStdString();
        EXPECT_FLOAT_EQ(v.Value(), expected) << what.toStdString();
    }

    // What the lists and display options of fullLog read back as.
    static void expectSameLists(clsLog &a, clsLog &b)
    {
        // Three intervals become the single load range 1-3, and their nodes are kept for loading.
        // The third node's time text confirms their order.
        EXPECT_TRUE(b.IntervalsToCome());
        EXPECT_EQ(b.IntervalNodeCount(), 3);
        EXPECT_EQ(b.LoadRanges(), QStringList{QStringLiteral("1-3")});
        ASSERT_EQ(b.IntervalNodes().nodes.size(), 3u);
        EXPECT_EQ(GetTagString(b.IntervalNodes().nodes[2], QStringLiteral("time")), QStringLiteral("09:02:00"));
        EXPECT_EQ(b.LogIntervals.Count(), 0);   // the intervals come from the load workers
        EXPECT_EQ(b.LogIntervals.CutIntervals, a.LogIntervals.CutIntervals);
        EXPECT_TRUE(b.LogIntervals.IntervalsToBeIncluded);
        ASSERT_EQ(b.Peaks.count(), 2);
        for (int n = 1; n <= 2; ++n) {
            EXPECT_EQ(b.Peaks.item(n)->PeakTime.hh_mm_ss(), a.Peaks.item(n)->PeakTime.hh_mm_ss());
            EXPECT_FLOAT_EQ(b.Peaks.item(n)->SampleDuration, a.Peaks.item(n)->SampleDuration);
        }
        EXPECT_TRUE(b.SaveDoseCalc);
        ASSERT_EQ(b.DoseLogIntervals.count(), 2);
        for (int n = 1; n <= 2; ++n) {
            const clsDoseLogSample &x = *a.DoseLogIntervals.item(n);
            const clsDoseLogSample &y = *b.DoseLogIntervals.item(n);
            EXPECT_EQ(y.Criterion, x.Criterion);
            EXPECT_EQ(y.Exchange, x.Exchange);
            expectDate(y.SampleDate, x.SampleDate.Day, x.SampleDate.Month, x.SampleDate.Year, "sample date");
            EXPECT_EQ(y.SampleTime.hh_mm_ss(), x.SampleTime.hh_mm_ss());
            EXPECT_EQ(y.Note, x.Note);
            EXPECT_FLOAT_EQ(y.Leq.Value(), x.Leq.Value());
            EXPECT_EQ(y.Duration.hh_mm_ss(), x.Duration.hh_mm_ss());
            EXPECT_EQ(y.IsIncluded, x.IsIncluded);
        }
        for (qint16 c = 1; c <= 2; ++c)
            for (qint16 ch = 1; ch <= 2; ++ch)
                for (qint16 k = 1; k <= clsLogOptions::ParameterCount(); ++k) {
                    if (k == P::eLepdMT)
                        continue;
                    // Every flag comes back as stored; an Ln can be shown where its
                    // position is in use.
                    if (k >= P::eLn1 && k <= P::eLn10) {
                        // Ln key k maps to position k-eLn1+1. It is plottable exactly when fullLog
                        // gave that position a number.
                        const bool used = a.LnNumberA(qint16(k - P::eLn1 + 1)) != 0;
                        EXPECT_EQ(b.objLogOptions.Plottable(c, ch, k), used) << k << " at " << c << "-" << ch;
                    }
                    EXPECT_EQ(b.objLogOptions.StoredPlotted(c, ch, k), a.objLogOptions.StoredPlotted(c, ch, k))
                        << k << " at " << c << "-" << ch;
                }
        // Ln1, which fullLog set at 2-1, is both stored and shown after reading.
        EXPECT_TRUE(b.objLogOptions.IsPlotted(2, 1, P::eLn1));
    }
};

// Writes fullLog and reads it back in each mode under both locales. The reading log starts with
// location IND, so a location that is left unread is visible.
TEST_F(LogReader, GenericRoundTripInEveryModeAndLocale)
{
    for (const bool german : {false, true}) {
        for (qint16 mode = 0; mode <= 2; ++mode) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (german ? " German" : " British"));
            if (german)
                useGerman();
            else
                useBritish();
            auto written = fullLog(mode);
            // A hand-held meter's average and region, which an older firmware's
            // log (this layout) may hold as well.
            written->LAvgCumA().setValue(84.5f);
            written->Region = QStringLiteral("North");
            XmlDocumentPtr doc;
            clsLog read;
            read.setLocationType(QStringLiteral("IND"));
            readInto(read, written->SetTagData(true), &doc);

            expectSameHeader(*written, read);
            // The location travels with broadband logs only.
            EXPECT_EQ(read.LocationType(), mode == 0 ? QStringLiteral("ENV") : QStringLiteral("IND"));
            for (int b = 0; b <= written->LastBand(); ++b) {
                const QString band = QStringLiteral(" band ") + QString::number(b);
                // Each banded level comes back as the written log's value in use, not as the value
                // it read.
                expectValue(read.LeqCumA(b), written->LeqCumA(b).CalcValue(), QStringLiteral("Leq") + band);
                expectValue(read.LminCumA(b), written->LminCumA(b).CalcValue(), QStringLiteral("Lmin") + band);
                expectValue(read.LmaxCumA(b), written->LmaxCumA(b).CalcValue(), QStringLiteral("Lmax") + band);
            }
            for (const ValueRef &r : kChannelAValues)
                expectValue(r.get(read), r.get(*written).CalcValue(), QLatin1String(r.name));
            for (const ValueRef &r : kChannelBValues)
                expectValue(r.get(read), r.get(*written).CalcValue(), QLatin1String(r.name));
            EXPECT_TRUE(read.IsLnNumbersOn);
            for (qint16 n = 1; n <= 10; ++n) {
                EXPECT_EQ(read.LnNumberA(n), written->LnNumberA(n)) << "Ln slot " << n;
                for (int b = 0; b <= written->LastBand(); ++b)
                    expectValue(read.LnCumA(n, b), written->LnCumA(n, b).CalcValue(),
                                QStringLiteral("Ln %1 band %2").arg(n).arg(b));
            }
            // Average and region come back in the generic layout too.
            expectValue(read.LAvgCumA(), 84.5f, QStringLiteral("LAvgCumA"));
            EXPECT_EQ(read.Region, QStringLiteral("North"));
            expectSameLists(*written, read);
        }
    }
}

// The criterion and exchange rate an instrument measured in travel with its log
// where the log has been given others: an old dose meter's interval levels were
// worked out in them, a Brevan meter's own values hold only in them. A file
// without them (every file of an older version) gives the log's own as read. A
// meter that recorded no exchange rate keeps its 0 the same way.
TEST_F(LogReader, AnInstrumentsOwnRuleTravelsWithTheLogThatHasAnother)
{
    struct Case {
        const char *insName;
        qint16 meterCriterion, meterExchange;   // the instrument's own
        qint16 criterion, exchange;             // given after them
        const char *attributes;                 // written on the log element
    } const cases[] = {
        {"TK154", 90, 5, 90, 5, ""},
        {"TK154", 90, 5, 85, 3, " meter-cri=\"90\" meter-ex=\"5\""},
        {"TK156", 90, 5, 90, 4, " meter-cri=\"90\" meter-ex=\"5\""},
        {"TK156", 85, 0, 90, 3, " meter-cri=\"85\" meter-ex=\"0\""},
        {"TK156", 85, 0, 90, 0, " meter-cri=\"85\" meter-ex=\"0\""},
        {"TK156", 85, 0, 85, 0, ""},
        // A Brevan meter's log shows values other than its meter's own: the
        // exposure time they were worked over comes too, and tells they are kept.
        {"TK116", 90, 5, 80, 5, " meter-cri=\"90\" meter-ex=\"5\" meter-et=\"8\""},
        {"TK120", 90, 5, 85, 3, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.insName << " of " << c.meterCriterion << "/" << c.meterExchange << " at "
                                        << c.criterion << "/" << c.exchange);
        auto written = newLog(0);
        written->Name = QStringLiteral("Badge");
        written->InsName = QLatin1String(c.insName);
        written->Criterion = c.meterCriterion;
        written->Exchange = c.meterExchange;
        // TakeReading records the instrument's own rule the first time. The second call, made
        // after the rule changed, leaves MeterCriterion and MeterExchange as first kept.
        written->TakeReading();
        written->Criterion = c.criterion;
        written->Exchange = c.exchange;
        written->TakeReading();
        EXPECT_EQ(written->MeterCriterion, c.meterCriterion) << "kept once";
        EXPECT_EQ(written->MeterExchange, c.meterExchange) << "kept once";
        // meter-cri and meter-ex appear only when the log's rule differs from the meter's in
        // either part. For one instrument a differing rule also writes meter-et, and for the last
        // one nothing is written.
        const QString text = written->SetTagData(true);
        EXPECT_TRUE(text.startsWith(QStringLiteral("<log name=\"Badge\"") + QLatin1String(c.attributes) + QLatin1Char('>')))
            << text.left(80).toStdString();

        // The reader gets the instrument name before GetData, as the writing log had it.
        clsLog read;
        read.InsName = written->InsName;
        readInto(read, text);
        EXPECT_EQ(read.Criterion, c.criterion);
        EXPECT_EQ(read.Exchange, c.exchange);
        const bool kept = *c.attributes != 0;
        // Where no attributes were written, the meter rule read back is the log's own rule.
        EXPECT_EQ(read.MeterCriterion, kept ? c.meterCriterion : c.criterion);
        EXPECT_EQ(read.MeterExchange, kept ? c.meterExchange : c.exchange);
        // A rule the log is given after it was read is never the meter's.
        read.Criterion = 100;
        read.TakeReading();
        EXPECT_EQ(read.MeterCriterion, kept ? c.meterCriterion : c.criterion);
    }
}

// A Brevan meter's log saved while it showed values other than its meter's
// own keeps the meter's beside them, marked by the exposure time the meter
// worked over: read back, they are its reading's meter's own figures, the
// values shown are read as the file holds them, and given the meter's own rule
// again it shows the meter's. Without a mark that is a positive number a float
// holds, none of them is taken: the values shown are the meter's as read, as in
// a file of an earlier version.
TEST_F(LogReader, ABrevanMetersOwnValuesKeptBesideOthersAreReadAsItsOwn)
{
    // Only a positive value a float can hold counts as a mark. abc is no number, -8 and 0 are not
    // positive, 1e300 is beyond float range, and 1e-50 is too small for a float to hold.
    const struct {
        const char *meterEt;   // none: no mark
        bool own;
    } marks[] = {{"8", true},   {"7.5", true}, {"abc", false},   {"-8", false},
                 {"0", false},  {"1e300", false}, {"1e-50", false}, {nullptr, false}};
    // Two ways a log can differ from its meter: another rule, shown by meter-cri and meter-ex, or
    // another exposure time, shown by sl 10.
    const struct {
        const char *what;
        const char *attributes;
        const char *header;
    } saved[] = {
        {"another rule", " meter-cri=\"85\" meter-ex=\"3\"", "<sl>8</sl><cri>90</cri><ex>3</ex>"},
        {"another exposure time", "", "<sl>10</sl><cri>85</cri><ex>3</ex>"},
    };
    for (const auto &how : saved) {
        for (const auto &mark : marks) {
            SCOPED_TRACE(std::string(how.what) + ", meter-et " + (mark.meterEt ? mark.meterEt : "absent"));
            const QString attributes = QLatin1String(how.attributes)
                + (mark.meterEt ? QStringLiteral(" meter-et=\"") + QLatin1String(mark.meterEt) + QLatin1Char('"')
                                : QString());
            // A hand-written file. The meter elements hold numbers other than the shown ones, and
            // meterdh is 0 to check that a zero is taken as given.
            const QString text = QStringLiteral("<log name=\"Line\"") + attributes + QLatin1Char('>')
                + QLatin1String(how.header)
                + QStringLiteral("<ca><tw>Slow</tw><fw>A</fw><leq><f>88</f></leq><edose>51.3</edose><dh>6.4</dh>"
                                 "<pa2h>1.62</pa2h><meteredose>123.4</meteredose><meterdh>0</meterdh>"
                                 "<meterpa2h>1.234</meterpa2h></ca></log>");
            clsLog read;
            read.InsName = QStringLiteral("TK216L");
            readInto(read, text);
            ASSERT_NE(read.Reading(), nullptr);
            // With a valid mark the reading takes the meter elements; without one, the shown
            // values stand in for them.
            EXPECT_EQ(read.Reading()->meterDoseET, mark.own ? 123.4f : 51.3f);
            EXPECT_EQ(read.Reading()->meterDoseHour, mark.own ? 0.0f : 6.4f) << "the meter gave none";
            EXPECT_EQ(read.Reading()->meterPa2h, mark.own ? 1.234f : 1.62f);
            EXPECT_EQ(read.DoseETCumA().Value(), 51.3f) << "read as the file holds it";
            EXPECT_EQ(read.DoseETCumA().CalcValue(), 51.3f);
            EXPECT_EQ(read.DoseHourA().CalcValue(), 6.4f);
            EXPECT_EQ(read.Pa2hCumA().CalcValue(), 1.62f);
            // In the rule case, keeping also needs the log's rule to match the meter's. It is
            // false at criterion 90, and at 85 it is true only with a valid mark.
            if (*how.attributes) {
                EXPECT_FALSE(read.KeepBrevanMachineValues()) << "another rule";
                read.Criterion = 85;
                EXPECT_EQ(read.KeepBrevanMachineValues(), mark.own);
            }
        }
    }
}

// A Brevan meter's own values are written beside those shown only with their
// mark, the exposure time the meter worked over: a log whose meter's exposure
// time is not known (none when it was read) writes the values it shows alone.
TEST_F(LogReader, ABrevanMetersOwnValuesAreWrittenOnlyWithTheirMark)
{
    const struct {
        float meterHours, hours;
        const char *mark;   // none: nothing beside
    } cases[] = {{8, 10, " meter-et=\"8\""}, {7.5f, 8, " meter-et=\"7.5\""}, {0, 8, nullptr}, {8, 8, nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "the meter's " << c.meterHours << " h, shown over " << c.hours << " h");
        auto written = newLog(0);
        clsLog &log = *written;
        log.Name = QStringLiteral("Line");
        log.InsName = QStringLiteral("TK216L");
        // The meter's exposure time is set before TakeReading so the reading records it; after
        // that, the log's time is changed.
        log.objLogOptions.ExposureTime = c.meterHours;
        log.DoseETCumA().setValue(123.4f);
        log.TakeReading();
        log.objLogOptions.ExposureTime = c.hours;
        // When the times differ, the dose shown changes as well, so the meter's value and the
        // value in use differ.
        if (c.hours != c.meterHours)
            log.DoseETCumA().setCalcValue(0.33f);
        const QString text = log.SetTagData(false);
        EXPECT_EQ(text.startsWith(QStringLiteral("<log name=\"Line\"") + QLatin1String(c.mark ? c.mark : "") + QLatin1Char('>')),
                  true) << text.left(80).toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("<meteredose>123.4</meteredose>")), c.mark != nullptr);
        EXPECT_FALSE(text.contains(QStringLiteral("meterdh"))) << "the same as shown";
    }
}

// Runs fullLog through the compact layout in every mode. What the layout carries comes back, the
// rest reads as zero, and fields it never writes keep what the reading log had.
TEST_F(LogReader, CompactRoundTripKeepsWhatTheLayoutCarries)
{
    for (qint16 mode = 0; mode <= 2; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        auto written = fullLog(mode);
        written->InsName = QStringLiteral("Tavera E");
        written->FirmwareVersion = 1.06f;
        written->Region = QStringLiteral("North");
        written->LAvgCumA().setValue(84.5f);
        ASSERT_TRUE(written->UsesCompactLayout());

        clsLog read;
        read.InsName = written->InsName;
        read.FirmwareVersion = written->FirmwareVersion;
        // Preset values the compact layout never writes; they must survive the read unchanged.
        read.LminCumDateA = makeDate(2, 2, 2002);
        read.LmaxCumTimeA = makeTime("07:07:07");
        readInto(read, written->SetTagData(true));

        EXPECT_EQ(read.Name, written->Name);
        EXPECT_EQ(read.Interval, written->Interval);
        EXPECT_EQ(read.Threshold, written->Threshold);
        EXPECT_EQ(read.Region, QStringLiteral("North"));
        expectValue(read.LAvgCumA(), 84.5f, QStringLiteral("LAvgCumA"));
        expectValue(read.LeqCumA(0), written->LeqCumA(0).CalcValue(), QStringLiteral("Leq"));
        expectValue(read.LminCumA(0), written->LminCumA(0).CalcValue(), QStringLiteral("Lmin"));
        expectValue(read.LmaxCumA(0), written->LmaxCumA(0).CalcValue(), QStringLiteral("Lmax"));
        // The compact Leq holds only the overall band, so bands 1 and above read as 0.
        for (int b = 1; b <= written->LastBand(); ++b)
            EXPECT_EQ(read.LeqCumA(b).Value(), 0.0f) << "band " << b;
        // The dose read back is the dose over the measured time that was written.
        for (const char *name : {"DoseMTCumA", "DoseHourA", "Pa2hCumA", "SELCumA", "LepdETCumA"})
            for (const ValueRef &r : kChannelAValues)
                if (QLatin1String(r.name) == QLatin1String(name))
                    expectValue(r.get(read), r.get(*written).CalcValue(), QLatin1String(name));
        // Peak, dose over exposure time, LepdMT, Ltm3 and Ltm5 are not carried, so they read as 0.
        for (const char *name : {"PeakCumA", "DoseETCumA", "LepdMTCumA", "Ltm3CumA", "Ltm5CumA"})
            for (const ValueRef &r : kChannelAValues)
                if (QLatin1String(r.name) == QLatin1String(name))
                    expectValue(r.get(read), 0, QLatin1String(name));
        expectDate(read.LminCumDateA, 2, 2, 2002, "LminCumDateA");
        EXPECT_EQ(read.LmaxCumTimeA.hh_mm_ss(), QStringLiteral("07:07:07"));
        for (qint16 n : {1, 2, 5})
            for (int b = 0; b <= written->LastBand(); ++b)
                expectValue(read.LnCumA(n, b), written->LnCumA(n, b).CalcValue(),
                            QStringLiteral("Ln %1 band %2").arg(n).arg(b));
        EXPECT_TRUE(read.IsChannelBOn);
        EXPECT_EQ(read.TimeWeightB(), QStringLiteral("Slow"));
        // Channel B keeps only its four levels, and every one of its exposure values reads as 0.
        for (const ValueRef &r : kChannelBValues) {
            const QString name = QLatin1String(r.name);
            const bool carried = name == QLatin1String("LeqCumB") || name == QLatin1String("LminCumB")
                || name == QLatin1String("LmaxCumB") || name == QLatin1String("PeakCumB");
            expectValue(r.get(read), carried ? r.get(*written).CalcValue() : 0.0f, name);
        }
        // The lists and display flags come back the same as in the generic layout.
        expectSameLists(*written, read);
    }
}

// An empty log element resets header fields to defaults: broadband, exposure time 0, criterion and
// exchange 0, empty note and name, channel B and Ln off. Channel-A fields, display flags and the
// start date keep what they held.
TEST_F(LogReader, AbsentElementsGiveTheirDefaults)
{
    clsLog read;
    read.objLogOptions.ExposureTime = 8;
    read.Note = QStringLiteral("old");
    read.IsChannelBOn = true;
    read.IsLnNumbersOn = true;
    read.setTimeWeightA(QStringLiteral("Fast"));
    read.StartDate = makeDate(3, 4, 2005);
    readInto(read, QStringLiteral("<log></log>"));
    EXPECT_EQ(read.Mode(), clsLog::modeBroadband());
    EXPECT_EQ(read.LastBand(), 0);
    EXPECT_EQ(read.objLogOptions.ExposureTime, 0.0f);
    EXPECT_EQ(read.Criterion, 0);
    EXPECT_EQ(read.Exchange, 0);
    EXPECT_TRUE(read.Note.isEmpty());
    EXPECT_TRUE(read.Name.isEmpty());
    EXPECT_FALSE(read.IsChannelBOn);
    EXPECT_FALSE(read.IsLnNumbersOn);
    EXPECT_FALSE(read.IntervalsToCome());
    EXPECT_TRUE(read.LoadRanges().isEmpty());
    // Without "ca" the channel-A fields stay as they were, and without "disp"
    // the display options the log was given.
    EXPECT_EQ(read.TimeWeightA(), QStringLiteral("Fast"));
    EXPECT_TRUE(read.objLogOptions.StoredPlotted(1, 1, P::eLeq));
    EXPECT_TRUE(read.objLogOptions.StoredPlotted(1, 1, P::eLn1));
    expectDate(read.StartDate, 3, 4, 2005, "StartDate");
}

// The header fields are the log's own children: like-named fields of its lists
// do not stand in for a missing one.
TEST_F(LogReader, HeaderComesOnlyFromTheLogsOwnChildren)
{
    clsLog read;
    // The lists carry ca, cb, note, cri, ex, ol and dose elements of their own, and none of them
    // may reach the header.
    readInto(read, QStringLiteral(
                       "<log name=\"L\"><ca><tw>Fast</tw></ca>"
                       "<intvls><intvl><time>09:00:00</time><ca><leq><f>85</f></leq><peak>99</peak><ol>-1</ol>"
                       "<dose>4</dose></ca><cb><leq>70</leq><ol>-1</ol></cb></intvl></intvls>"
                       "<peak-intvls><peak-intvl><peaktm>09:00:05</peaktm><duration>2</duration></peak-intvl>"
                       "</peak-intvls>"
                       "<dl-intvls><dl-intvl><cri>85</cri><ex>3</ex><date>01&#47;02&#47;2020</date>"
                       "<note>row note</note><leq>88</leq></dl-intvl></dl-intvls></log>"));
    EXPECT_TRUE(read.Note.isEmpty());
    EXPECT_FALSE(read.IsLoggingOverLoaded);
    EXPECT_EQ(read.Criterion, 0);
    EXPECT_EQ(read.Exchange, 0);
    EXPECT_EQ(read.LeqCumA(0).Value(), 0.0f);
    EXPECT_EQ(read.PeakCumA().Value(), 0.0f);
    EXPECT_EQ(read.DoseMTCumA().Value(), 0.0f);
    EXPECT_EQ(read.PeakCumTimeA.hh_mm_ss(), QStringLiteral("00:00:00"));
    // The test expects 1/1/1900 here, the no-date value, because the log has no sdt of its own.
    expectDate(read.StartDate, 1, 1, 1900, "StartDate");
    EXPECT_FALSE(read.IsChannelBOn);
    EXPECT_EQ(read.LeqCumB.Value(), 0.0f);
    ASSERT_EQ(read.DoseLogIntervals.count(), 1);
    EXPECT_EQ(read.DoseLogIntervals.item(1)->Note, QStringLiteral("row note"));
    EXPECT_EQ(read.DoseLogIntervals.item(1)->Criterion, 85);
}

// The texts hold characters the writer escapes, text that already looks like an entity (&#47; and
// &amp;), and non-ASCII letters. Each must read back unchanged, so text is neither escaped nor
// decoded twice.
TEST_F(LogReader, TextFieldsSurviveEscaping)
{
    const char *texts[] = {"a&#47;b", "x & y | z", "'q' \"r\"", "<tag>", "1/2/3", "&amp;", "\u00e9t\u00e9 \u00b0C"};
    for (const char *t : texts) {
        const QString text = QString::fromUtf8(t);
        auto log = newLog(0);
        log->Name = text;
        log->Note = text;
        log->Threshold = text;
        log->Range = text;
        clsLogInterval item;
        item.Initialize(log->objLogShared);
        log->LogIntervals.Add(item);
        log->LogIntervals.CutIntervals = QStringList{text};
        clsLog read;
        readInto(read, log->SetTagData(true));
        EXPECT_EQ(read.Name, text);
        EXPECT_EQ(read.Note, text);
        EXPECT_EQ(read.Threshold, text);
        EXPECT_EQ(read.Range, text);
        EXPECT_EQ(read.LogIntervals.CutIntervals, QStringList{text});
    }
}

// Outside broadband the reader skips lcn and keeps IND. A broadband log without lcn clears the
// location to empty.
TEST_F(LogReader, OctaveModeLeavesTheLocationUnread)
{
    clsLog read;
    read.setLocationType(QStringLiteral("IND"));
    readInto(read, QStringLiteral("<log><md>1</md><lcn>ENV</lcn></log>"));
    EXPECT_EQ(read.Mode(), clsLog::modeFullOctave());
    EXPECT_EQ(read.LocationType(), QStringLiteral("IND"));

    clsLog broadband;
    broadband.setLocationType(QStringLiteral("IND"));
    readInto(broadband, QStringLiteral("<log></log>"));
    EXPECT_TRUE(broadband.LocationType().isEmpty());
}

// Band elements are matched by upper-case label. f1k is ignored, so band 1k reads 0, while f2K and
// f16K are taken. Lmin is absent and reads 0.
TEST_F(LogReader, BandElementsByUpperCaseLabel)
{
    clsLog read;
    readInto(read, QStringLiteral("<log><md>1</md><ca><leq><f>85</f><f1k>80</f1k><f2K>78.5</f2K>"
                                  "<f16K>40</f16K></leq></ca></log>"));
    EXPECT_EQ(read.LeqCumA(0).Value(), 85.0f);
    EXPECT_EQ(read.LeqCumA(QStringLiteral("1k")).Value(), 0.0f);
    EXPECT_EQ(read.LeqCumA(QStringLiteral("2k")).Value(), 78.5f);
    EXPECT_EQ(read.LeqCumA(QStringLiteral("16k")).Value(), 40.0f);
    EXPECT_EQ(read.LminCumA(0).Value(), 0.0f);
}

// numbers is what each position should read, ln1 and ln3 are the overall values expected at
// positions 1 and 3, and on is the expected IsLnNumbersOn.
TEST_F(LogReader, LnSlotsFromTheirNumbers)
{
    struct Case {
        const char *what;
        const char *ca;
        std::array<qint16, 10> numbers;
        float ln1, ln3;
        bool on;
    };
    // A number of 0, or no number, leaves the position unused and drops its values. 9.6 reads as
    // 10. A number without values still makes the position used and turns IsLnNumbersOn on.
    const Case cases[] = {
        {"slot 1 in use, slot 3 not", "<ln1 no=\"10\"><f>70.5</f></ln1><ln3 no=\"0\"><f>60</f></ln3>",
         {10, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 70.5f, 0, true},
        {"only an unused slot", "<ln3 no=\"0\"><f>60</f></ln3>", {}, 0, 0, false},
        {"no number", "<ln3><f>60</f></ln3>", {}, 0, 0, false},
        {"slot 3 holds L90", "<ln3 no=\"90\"><f>60</f></ln3>", {0, 0, 90, 0, 0, 0, 0, 0, 0, 0}, 0, 60, true},
        {"number with decimals", "<ln1 no=\"9.6\"><f>1</f></ln1>", {10, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0, true},
        {"slot 3 in use without values", "<ln3 no=\"90\"></ln3>", {0, 0, 90, 0, 0, 0, 0, 0, 0, 0}, 0, 0, true},
    };
    for (const Case &c : cases) {
        clsLog read;
        readInto(read, QStringLiteral("<log><ca>") + QLatin1String(c.ca) + QStringLiteral("</ca></log>"));
        for (qint16 n = 1; n <= 10; ++n)
            EXPECT_EQ(read.LnNumberA(n), c.numbers[std::size_t(n - 1)]) << c.what << " slot " << n;
        EXPECT_EQ(read.LnCumA(1, 0).Value(), c.ln1) << c.what;
        EXPECT_EQ(read.LnCumA(3, 0).Value(), c.ln3) << c.what;
        EXPECT_EQ(read.IsLnNumbersOn, c.on) << c.what;
    }
}

// An Ln position in use whose values are all 0 (a short log, a meter that sent
// none) keeps its number and its display choices through a save and an open.
TEST_F(LogReader, LnPositionWithoutValuesKeepsItsNumberAndDisplayChoices)
{
    for (qint16 mode = 0; mode <= 2; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        clsLog written;
        written.setMode(mode);
        written.IsLnNumbersOn = true;
        written.setLnNumberA(1, 10);
        written.LnCumA(1, 0).setValue(70);
        written.setLnNumberA(2, 90);
        clearPlotted(written.objLogOptions);
        written.objLogOptions.setStoredPlotted(1, 1, P::eLn2, true);
        written.objLogOptions.setStoredPlotted(1, 2, P::eLn2, true);
        written.objLogOptions.setStoredPlotted(1, 1, P::eLn5, true);   // a position not in use
        const QString text = written.SetTagData(true);

        clsLog read;
        readInto(read, text);
        EXPECT_TRUE(read.IsLnNumbersOn);
        EXPECT_EQ(read.LnNumberA(1), 10);
        EXPECT_EQ(read.LnNumberA(2), 90);
        EXPECT_TRUE(read.objLogOptions.Plottable(1, 2, P::eLn2));
        EXPECT_TRUE(read.objLogOptions.StoredPlotted(1, 2, P::eLn2));
        EXPECT_FALSE(read.objLogOptions.Plottable(1, 1, P::eLn5));
        EXPECT_TRUE(read.objLogOptions.StoredPlotted(1, 1, P::eLn5));
        // Reading and saving again gives the same text, so the empty position's number and flags
        // persist.
        EXPECT_EQ(read.SetTagData(true), text);
    }
}

// An empty cb switches channel B on and clears its weights and values, dropping what the log held
// before.
TEST_F(LogReader, EmptyChannelBSwitchesItOn)
{
    clsLog read;
    read.setTimeWeightB(QStringLiteral("Fast"));
    read.LeqCumB.setValue(80);
    readInto(read, QStringLiteral("<log><cb></cb></log>"));
    EXPECT_TRUE(read.IsChannelBOn);
    EXPECT_TRUE(read.TimeWeightB().isEmpty());
    EXPECT_TRUE(read.FreqWeightB().isEmpty());
    for (const ValueRef &r : kChannelBValues)
        expectValue(r.get(read), 0, QLatin1String(r.name));
}

// incl takes true in any case, and -1, as true; false, 0 and empty text read as false. The flag is
// preset to the opposite, so a read that set nothing would fail.
TEST_F(LogReader, CutRangesWithoutIntervals)
{
    struct Case {
        const char *incl;
        bool included;
    };
    const Case cases[] = {{"true", true}, {"TRUE", true}, {"false", false}, {"-1", true}, {"0", false}, {"", false}};
    for (const Case &c : cases) {
        clsLog read;
        read.LogIntervals.IntervalsToBeIncluded = !c.included;
        readInto(read, QStringLiteral("<log><cutintvls incl=\"") + QLatin1String(c.incl)
                           + QStringLiteral("\"><cutintvl>5~10</cutintvl><cutintvl>2&amp;0~30</cutintvl>"
                                            "</cutintvls></log>"));
        EXPECT_EQ(read.LogIntervals.IntervalsToBeIncluded, c.included) << "incl '" << c.incl << "'";
        EXPECT_EQ(read.LogIntervals.CutIntervals, (QStringList{QStringLiteral("5~10"), QStringLiteral("2&0~30")}))
            << "incl '" << c.incl << "'";
        // Cut ranges alone give no intervals to load; the escaped 2&amp;0 comes back as 2&0.
        EXPECT_FALSE(read.IntervalsToCome());
    }
}

// An empty dl-intvls keeps SaveDoseCalc true where it was true, and does not switch it on where it
// was off.
TEST_F(LogReader, SaveDoseCalcIsOnlyEverSwitchedOn)
{
    clsLog read;
    read.SaveDoseCalc = true;
    readInto(read, QStringLiteral("<log><dl-intvls></dl-intvls></log>"));
    EXPECT_TRUE(read.SaveDoseCalc);
    EXPECT_EQ(read.DoseLogIntervals.count(), 0);

    clsLog other;
    readInto(other, QStringLiteral("<log><dl-intvls></dl-intvls></log>"));
    EXPECT_FALSE(other.SaveDoseCalc);
}

// An empty intvls list gives no ranges, no nodes and nothing to load.
TEST_F(LogReader, EmptyIntervalListGivesNothingToLoad)
{
    clsLog read;
    readInto(read, QStringLiteral("<log><intvls></intvls></log>"));
    EXPECT_FALSE(read.IntervalsToCome());
    EXPECT_TRUE(read.LoadRanges().isEmpty());
    EXPECT_EQ(read.IntervalNodeCount(), 0);
}

TEST_F(LogReader, LoadRangesByModeAndCount)
{
    struct Case {
        qint16 mode;
        int count;
        std::vector<const char *> ranges;
    };
    // The expected ranges fit a size equal to the larger of a per-mode floor (100, 55 and 30 for
    // modes 0, 1 and 2) and the count divided by 7, rounded, with the last range running to the
    // end. For example, 704/7 is 100.57, so each range holds 101 and the last is 607-704; 56 in
    // mode 1 gives 1-55 and 56-56.
    const Case cases[] = {
        {0, 1, {"1-1"}},
        {0, 100, {"1-100"}},
        {0, 250, {"1-100", "101-200", "201-250"}},
        {0, 700, {"1-100", "101-200", "201-300", "301-400", "401-500", "501-600", "601-700"}},
        {0, 701, {"1-100", "101-200", "201-300", "301-400", "401-500", "501-600", "601-701"}},
        {0, 704, {"1-101", "102-202", "203-303", "304-404", "405-505", "506-606", "607-704"}},
        {0, 1401, {"1-200", "201-400", "401-600", "601-800", "801-1000", "1001-1200", "1201-1401"}},
        {1, 56, {"1-55", "56-56"}},
        {1, 385, {"1-55", "56-110", "111-165", "166-220", "221-275", "276-330", "331-385"}},
        {1, 386, {"1-55", "56-110", "111-165", "166-220", "221-275", "276-330", "331-386"}},
        {1, 389, {"1-56", "57-112", "113-168", "169-224", "225-280", "281-336", "337-389"}},
        {1, 400, {"1-57", "58-114", "115-171", "172-228", "229-285", "286-342", "343-400"}},
        {2, 100, {"1-30", "31-60", "61-90", "91-100"}},
        {2, 210, {"1-30", "31-60", "61-90", "91-120", "121-150", "151-180", "181-210"}},
        {2, 214, {"1-31", "32-62", "63-93", "94-124", "125-155", "156-186", "187-214"}},
        {2, 1000, {"1-143", "144-286", "287-429", "430-572", "573-715", "716-858", "859-1000"}},
    };
    for (const Case &c : cases) {
        QString text = QStringLiteral("<log><md>") + QString::number(c.mode) + QStringLiteral("</md><intvls>");
        for (int n = 1; n <= c.count; ++n) {
            // Each interval's time text is its index, so the last node can be checked.
            text += QStringLiteral("<intvl><time>") + QString::number(n) + QStringLiteral("</time></intvl>");
            // A non-interval element after the first interval must not be counted or kept.
            if (n == 1)
                text += QStringLiteral("<other/>");   // not an interval
        }
        text += QStringLiteral("</intvls></log>");
        clsLog read;
        XmlDocumentPtr doc;
        readInto(read, text, &doc);
        QStringList expected;
        for (const char *r : c.ranges)
            expected << QLatin1String(r);
        EXPECT_EQ(read.LoadRanges(), expected) << "mode " << c.mode << ", " << c.count << " intervals";
        EXPECT_TRUE(read.IntervalsToCome());
        EXPECT_EQ(read.IntervalNodeCount(), c.count);
        ASSERT_EQ(read.IntervalNodes().nodes.size(), std::size_t(c.count));
        // The log holds the same document that the nodes belong to.
        EXPECT_EQ(read.IntervalNodes().document, doc);
        EXPECT_EQ(GetTagString(read.IntervalNodes().nodes.back(), QStringLiteral("time")), QString::number(c.count));
    }
}

// md 3 is no valid mode. The name before it is read, then ErrInvalidMode stops the read, so cri,
// note and ca are never applied. Mode, criterion 90, note and time weight stay as the new log had
// them.
TEST_F(LogReader, BadModeStopsTheReadingAfterTheName)
{
    clsLog read;
    read.Note = QStringLiteral("before");
    expectError([&] {
        readInto(read, QStringLiteral("<log name=\"Bad\"><md>3</md><cri>85</cri><note>n</note>"
                                      "<ca><tw>Fast</tw></ca></log>"));
    }, ErrInvalidMode, "md 3");
    EXPECT_EQ(read.Name, QStringLiteral("Bad"));
    EXPECT_EQ(read.Mode(), clsLog::modeBroadband());
    EXPECT_EQ(read.Criterion, 90);
    EXPECT_EQ(read.Note, QStringLiteral("before"));
    EXPECT_TRUE(read.TimeWeightA().isEmpty());
}

// 40000 is above 32767, 3000000000 is above 2147483647, and 1e39 is above the largest float, about
// 3.4e38. Each must raise ErrOverflow.
TEST_F(LogReader, NumberBeyondItsFieldRaisesOverflow)
{
    struct Case {
        const char *text;
    };
    const Case cases[] = {
        {"<log><cri>40000</cri></log>"},
        {"<log><interval>3000000000</interval></log>"},
        {"<log><ca><peak>1e39</peak></ca></log>"},
    };
    for (const Case &c : cases) {
        clsLog read;
        expectError([&] { readInto(read, QLatin1String(c.text)); }, ErrOverflow, c.text);
    }
}

// For the first two instrument names, the channel-B dose over exposure time, both Lepd values and
// the dose per hour keep the value read, but their value in use is cleared to 0. The third name
// keeps both.
TEST_F(LogReader, BrevanChannelBExposureValuesKeepOnlyTheValueRead)
{
    for (const char *ins : {"TK216", "TK116X", "Tavera E"}) {
        const bool brevan = QLatin1String(ins) != QLatin1String("Tavera E");
        clsLog read;
        read.InsName = QLatin1String(ins);
        readInto(read, QStringLiteral("<log><cb><leq>80</leq><dose>12.5</dose><edose>11</edose><lex>78</lex>"
                                      "<plex>77</plex><dh>1.5</dh><le>100</le><pa2h>0.5</pa2h></cb></log>"));
        struct Expect {
            const clsValue &v;
            float read;
            bool zeroed;
        };
        const Expect expects[] = {
            // The dose over the measured time is the recalculation's for every family:
            // what the file holds is kept in use, so a log saved after one reopens with it.
            {read.LeqCumB, 80, false},   {read.DoseMTCumB, 12.5f, false}, {read.DoseETCumB, 11, true},
            {read.LepdETCumB, 78, true}, {read.LepdMTCumB, 77, true},    {read.DoseHourB, 1.5f, true},
            {read.SELCumB, 100, false},  {read.Pa2hCumB, 0.5f, false},
        };
        for (const Expect &e : expects) {
            EXPECT_EQ(e.v.Value(), e.read) << ins;
            EXPECT_EQ(e.v.CalcValue(), brevan && e.zeroed ? 0.0f : e.read) << ins << " " << e.read;
        }
    }
}

} // namespace

namespace {

// A row of a log's exposure calculator: the log's own values unless told
// otherwise.
struct CalculatorRow {
    // Whether the row is marked as the log's own in memory. The other fields default to the log's
    // values.
    bool ofLog;
    qint16 criterion = 85, exchange = 3;
    float leq = 85.3f;
    const char *duration = "08:00:00";
    const char *note = "";
};

// The text written for a log of criterion 85 dB, exchange rate 3 dB, eight
// hours of exposure and an overall Leq of 85.3 dB, its calculator saved with it
// holding these rows.
QString writtenWithRows(const std::vector<CalculatorRow> &rows)
{
    clsLog written;
    written.setMode(0);
    written.objLogOptions = clsLogOptions();   // not whatever the program's defaults hold just now
    written.Name = QStringLiteral("Log 1");
    written.Criterion = 85;
    written.Exchange = 3;
    written.objLogOptions.ExposureTime = 8;
    written.LeqCumA(0).setValue(85.3f);
    // SaveDoseCalc is on so the rows are written.
    written.SaveDoseCalc = true;
    for (const CalculatorRow &r : rows) {
        auto row = std::make_shared<clsDoseLogSample>();
        row->Criterion = r.criterion;
        row->Exchange = r.exchange;
        row->Leq.setValue(r.leq);
        row->Duration = makeTime(r.duration);
        row->Note = QLatin1String(r.note);
        // OfLog is the in-memory mark; the writer decides whether the text needs an attribute for
        // it.
        row->OfLog = r.ofLog;
        written.DoseLogIntervals.add(row);
    }
    return written.SetTagData(true);
}

// Each calculator row's mark as a log reads it back from its text.
std::vector<bool> rowsOfLogReadBack(const QString &text)
{
    clsLog read;
    XmlDocumentPtr doc;
    readInto(read, text, &doc);
    std::vector<bool> ofLog;
    // Rows are numbered from 1.
    for (qint32 i = 1; i <= read.DoseLogIntervals.count(); ++i)
        ofLog.push_back(read.DoseLogIntervals.item(i)->OfLog);
    return ofLog;
}

} // namespace

// An exposure-calculator row is marked as the log's own or the user's only where
// the file would otherwise misread it: a row as the log made it (its criterion,
// exchange rate, level and exposure time) is written as such rows always were,
// so a file whose calculator the user did not touch is saved as before, and a
// file of an older version reads its log row as the log's own.
TEST_F(LogReader, ACalculatorRowIsMarkedOnlyWhereItsValuesWouldMisreadIt)
{
    // Expected marks: none when the row's values already tell what it is, 0 for a user row that
    // looks like the log's, and -1 for the log's row whose values no longer match the log.
    struct Case {
        const char *what;
        CalculatorRow row;
        const char *mark;   // the "of-log" attribute written; none for ""
    } cases[] = {
        {"the log's row as made", {.ofLog = true}, ""},
        {"a row typed with the log's values", {.ofLog = false}, "0"},
        {"the log's row after the log's level changed", {.ofLog = true, .leq = 84.0f}, "-1"},
        {"the log's row given another exchange rate", {.ofLog = true, .exchange = 5}, "-1"},
        {"a row typed with other values", {.ofLog = false, .leq = 90.0f, .duration = "02:00:00"}, ""},
        {"a row typed with the log's level for another time", {.ofLog = false, .duration = "02:00:00"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = writtenWithRows({c.row});
        const QString mark = QString::fromLatin1(c.mark);
        // of-log appears nowhere in the text unless a mark is expected.
        EXPECT_EQ(text.contains(QStringLiteral("of-log")), !mark.isEmpty()) << text.toStdString();
        if (!mark.isEmpty()) {
            EXPECT_TRUE(text.contains(QStringLiteral("<dl-intvl of-log=\"") + mark + QStringLiteral("\">")))
                << text.toStdString();
        }
        // Whatever was written, reading gives back the in-memory mark.
        EXPECT_EQ(rowsOfLogReadBack(text), std::vector<bool>{c.row.ofLog});
    }
}

// Without the mark at most one row is the log's own: the first with the log's
// values. A row after it with the same values (inserted as a copy of the log's
// row, a note typed) is the user's, and the writer marks rows by the same
// reading, so every order of rows reads back as it was written.
TEST_F(LogReader, AtMostOneRowWithoutTheMarkIsTheLogsOwn)
{
    struct Case {
        const char *what;
        std::vector<bool> ofLog;     // each row's mark in memory (all rows have the log's values)
        const char *marks;           // the "of-log" attributes written, "." for none
    } cases[] = {
        {"the log's row, then a copy of it", {true, false}, ".."},
        {"a copy of the log's row before it", {false, true}, "0."},
        {"the log's row twice", {true, true}, ".-1"},
        {"no row the log's", {false, false}, "00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CalculatorRow> rows;
        for (std::size_t i = 0; i < c.ofLog.size(); ++i)
            rows.push_back({.ofLog = c.ofLog[i], .note = i == 0 ? "" : "afternoon"});
        const QString text = writtenWithRows(rows);
        QString marks;
        // Matches <dl-intvl followed by a space or >, so the enclosing <dl-intvls> tag is not
        // taken for a row.
        static const QRegularExpression row(QStringLiteral("<dl-intvl[ >]"));
        for (qsizetype at = text.indexOf(row); at >= 0; at = text.indexOf(row, at + 1)) {
            // tag runs from the row's < up to its first >, so it holds any attributes.
            const QString tag = text.mid(at, text.indexOf(QLatin1Char('>'), at) - at);
            const qsizetype mark = tag.indexOf(QStringLiteral("of-log=\""));
            // 8 is the length of of-log=", so the mark's value starts right after it. A dot stands
            // for a row with no mark.
            marks += mark < 0 ? QStringLiteral(".") : tag.mid(mark + 8, tag.indexOf(QLatin1Char('"'), mark + 8) - mark - 8);
        }
        // For the log's row twice this gives .-1: the first row reads as the log's own without a
        // mark, and the second needs -1 because without it it would read as the user's.
        EXPECT_EQ(marks, QLatin1String(c.marks)) << text.toStdString();
        EXPECT_EQ(rowsOfLogReadBack(text), c.ofLog);
    }
}
