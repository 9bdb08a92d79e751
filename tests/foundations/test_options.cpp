// The program's options and the default display options of logs: initial values,
// the rules that join the plottable and plotted flags, copying, the display
// comparison, and storage in the per-user settings (section "Preferences").

#include "AppError.h"
#include "FakeShell.h"
#include "FuzzSeeds.h"
#include "basRegistry.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsLogOptions.h"
#include "clsOptions.h"

#include <gtest/gtest.h>

#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

using LO = clsLogOptions;

// Every key this file reads or writes sits in this group; store, stored and storedKeys put it in
// front of the key, so "ShowLeqA-C" is held as "Preferences/ShowLeqA-C".
const QString kSection = QStringLiteral("Preferences");

// Passed to InitFirm for the maker's branding, which SetUp chooses for every test: the web address
// fields then start from resource strings 10001 and 10002, and settingsFile must be given the
// maker's settings name, not the product name passed to InitFirm.
const char *const kMakerCompany = "Halwick Group Ltd";
// Passed to InitFirm for the distributor's branding: the web address fields then start from
// resource strings 10101 and 10102, gStrRegAppName becomes the product name given with it, and the
// settings live in a file apart from the maker's.
const char *const kDistributorCompany = "Ostrander Instruments Inc";

// The 26 parameters as the settings name them, with the places where a new
// object can show them and where it shows them ("AC" = channel A, cumulative chart).
struct ParameterRow {
    // The parameter's number as clsLogOptions counts them, 1 to 26;
    // NewObjectFlagsFollowTheParameterTable checks that it equals the row's position plus one,
    // which flagKey relies on when it indexes the table with key - 1.
    qint16 key;
    // The start of the setting's name, followed by the channel letter, a hyphen and the chart
    // letter, so "ShowDoseHour" at channel B, cumulative chart, is "ShowDoseHourB-C".
    const char *stem;
    // The places a new object can show the parameter, as space-separated place names; an empty
    // text means none.
    const char *plottable;
    // The places a new object shows by default; in every row these are among the plottable ones,
    // since a place that cannot be shown is not shown.
    const char *plotted;
};
const ParameterRow kParameterRows[] = {
    {LO::eLeq, "ShowLeq", "AC AI BC BI", "AC AI BC BI"},
    {LO::eLmin, "ShowLmin", "AC AI BC BI", "AC AI BC BI"},
    {LO::eLmax, "ShowLmax", "AC AI BC BI", "AC AI BC BI"},
    {LO::ePeak, "ShowPeak", "AC AI BC BI", "AC AI BC BI"},
    {LO::eLepdET, "ShowLex", "AC AI BC BI", "AC AI BC BI"},
    {LO::eLepdMT, "ShowLepdMT", "AC BC", ""},
    {LO::eDoseET, "ShowDose", "AC AI BC BI", "AC AI BC BI"},
    {LO::eDoseMT, "ShowProjDose", "AC BC", ""},
    {LO::eDoseHour, "ShowDoseHour", "AC BC", "AC BC"},
    {LO::eLtm3, "ShowLtm3", "AC AI", ""},
    {LO::eLtm5, "ShowLtm5", "AC AI", ""},
    {LO::eLe_Sel, "ShowLe", "AC AI BC BI", ""},
    {LO::ePa2Hr, "ShowPa2Hr", "AC AI BC BI", ""},
    {LO::eOverload, "ShowOverload", "AC AI BC BI", ""},
    {LO::eLn1, "ShowLn1", "AC AI", "AC AI"},
    {LO::eLn2, "ShowLn2", "AC AI", "AC AI"},
    {LO::eLn3, "ShowLn3", "AC AI", "AC AI"},
    {LO::eLn4, "ShowLn4", "AC AI", ""},
    {LO::eLn5, "ShowLn5", "AC AI", ""},
    {LO::eLn6, "ShowLn6", "AC AI", ""},
    {LO::eLn7, "ShowLn7", "AC AI", ""},
    {LO::eLn8, "ShowLn8", "AC AI", ""},
    {LO::eLn9, "ShowLn9", "AC AI", ""},
    {LO::eLn10, "ShowLn10", "AC AI", ""},
    {LO::eLAvg, "ShowLAvg", "AC", ""},
    {LO::eTWA, "ShowTWA", "AC", ""},
};

// The 14 settings that hold the plain option fields, one per field; with the 115 display keys they
// make the 129 keys a full save writes.
const char *const kOptionKeys[] = {"Company", "CompanyLogo", "DataPath", "SerialPort", "blnPrintIntervals",
                                   "HomePage", "HPD-HML", "FilesOnTreeView", "CumulativePanel",
                                   "PersistSelectedHP", "EmptySaving", "CalcFileOpen", "HPDCalc", "HPDCalcMethod"};

// Channel 1 gives A and any other channel B, chart 1 gives C and any other chart I, so (2, 2)
// gives "BI", the form the parameter table uses.
QString placeName(qint16 chn, qint16 chart)
{
    return QString(QLatin1Char(chn == 1 ? 'A' : 'B')) + QLatin1Char(chart == 1 ? 'C' : 'I');
}

// Calls f(channel, chart, parameter) for each of the 104 places.
template <typename F>
void forEachPlace(F &&f)
{
    // Channels and charts run 1 to 2 and parameters 1 to 26, so 2 x 2 x 26 = 104 calls, with the
    // channel outermost.
    for (qint16 chn = 1; chn <= 2; ++chn)
        for (qint16 chart = 1; chart <= 2; ++chart)
            for (qint16 key = 1; key <= 26; ++key)
                f(chn, chart, key);
}

// For example (2, 1, LO::eLtm3) gives "ShowLtm3B-C". The key must be 1 to 26, since it indexes
// kParameterRows without a check.
QString flagKey(qint16 chn, qint16 chart, qint16 key)
{
    return QLatin1String(kParameterRows[key - 1].stem) + QString(QLatin1Char(chn == 1 ? 'A' : 'B'))
        + QLatin1Char('-') + QLatin1Char(chart == 1 ? 'C' : 'I');
}

// Every key a full save of the options writes, built from the names alone.
QSet<QString> expectedKeys()
{
    // Built without clsOptions, so a misspelt or absent key in the code under test shows as a
    // difference: 14 option keys, 3 plain display keys, 8 font keys and 104 flag keys, 129 in all.
    QSet<QString> keys;
    for (const char *k : kOptionKeys)
        keys.insert(QLatin1String(k));
    for (const char *k : {"ShiftLength", "ChartStyle", "LineWidth"})
        keys.insert(QLatin1String(k));
    // Each of the four chart fonts is stored as two keys, its prefix followed by Name and by Size.
    for (const char *f : {"CNF", "CLF", "CAF", "CTF"}) {
        keys.insert(QLatin1String(f) + QStringLiteral("Name"));
        keys.insert(QLatin1String(f) + QStringLiteral("Size"));
    }
    forEachPlace([&](qint16 chn, qint16 chart, qint16 key) { keys.insert(flagKey(chn, chart, key)); });
    return keys;
}

void clearStore()
{
    // The name comes from a store opened under the branding in force now, so this removes the file
    // of whichever firm the test last chose.
    const QString name = OpenSettings()->fileName();
    // What a test left in the store is a settings file the fuzz target can start from.
    if (QFile file(name); file.open(QIODevice::ReadOnly))
        KeepFuzzSeed("settings", file.readAll());
    // Removed, not cleared through the store: a clear the store could not write
    // (a damaged file it holds on to) would stay in the store's cache of the
    // file, to be written by whatever store of it is made next, under its lock.
    QFile::remove(name);
    ForgetUnsavedSettings();
}

// Writes values straight into the store, as a user or an older version left them.
void store(std::initializer_list<std::pair<const char *, const char *>> values)
{
    // Each value goes in as a QString, so QSettings writes it as text, the form a hand-edited file
    // would hold.
    auto s = OpenSettings();
    for (const auto &[key, value] : values)
        s->setValue(kSection + QLatin1Char('/') + QLatin1String(key), QString::fromUtf8(value));
    // Flushed before returning, so the code under test, which opens its own store, reads these
    // values from the file.
    s->sync();
}

// The stored text of a key; "<absent>" when it is not there.
QString stored(const QString &key)
{
    // Reads through a new store, so it sees what the code under test wrote to the file.
    auto s = OpenSettings();
    const QString path = kSection + QLatin1Char('/') + key;
    if (!s->contains(path))
        return QStringLiteral("<absent>");
    const QVariant v = s->value(path);
    // QSettings hands back an unquoted INI value with commas in it as a string list; it is shown
    // as "<list:a|b>" so a test can tell a split value from the text "a,b".
    if (v.typeId() == QMetaType::QStringList)
        return QStringLiteral("<list:") + v.toStringList().join(QLatin1Char('|')) + QLatin1Char('>');
    return v.toString();
}

QStringList storedKeys()
{
    auto s = OpenSettings();
    // After beginGroup, childKeys lists only the keys directly in the section, not those of any
    // subgroup.
    s->beginGroup(kSection);
    return s->childKeys();
}

// The settings file under the application's settings name.
QString settingsFile(const QString &appName)
{
    // Builds <config>/<name>/<name>.ini from XDG_CONFIG_HOME, so it gives the right path only
    // where that variable names the folder the store writes to.
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1Char('/') + appName + QLatin1Char('/') + appName
        + QStringLiteral(".ini");
}

void expectSameFont(const clsFont &actual, const clsFont &expected, const char *role)
{
    // The role names which of the four fonts differs when a check fails.
    SCOPED_TRACE(role);
    EXPECT_EQ(actual.Name, expected.Name);
    EXPECT_FLOAT_EQ(actual.Size, expected.Size);
}

void expectSameLogOptions(const clsLogOptions &actual, const clsLogOptions &expected)
{
    // The plotted flags are compared as stored, not as visible: together with the plottable flags
    // they fix the visible ones, and a hidden stored True would not show through IsPlotted.
    EXPECT_FLOAT_EQ(actual.ExposureTime, expected.ExposureTime);
    EXPECT_EQ(actual.ChartStyle, expected.ChartStyle);
    EXPECT_EQ(actual.ChartLineWidth, expected.ChartLineWidth);
    expectSameFont(actual.ChartNoteFont, expected.ChartNoteFont, "note font");
    expectSameFont(actual.ChartLegendFont, expected.ChartLegendFont, "legend font");
    expectSameFont(actual.ChartAxisTitleFont, expected.ChartAxisTitleFont, "axis title font");
    expectSameFont(actual.ChartTitleFont, expected.ChartTitleFont, "title font");
    forEachPlace([&](qint16 chn, qint16 chart, qint16 key) {
        EXPECT_EQ(actual.Plottable(chn, chart, key), expected.Plottable(chn, chart, key))
            << "plottable " << flagKey(chn, chart, key).toStdString();
        EXPECT_EQ(actual.StoredPlotted(chn, chart, key), expected.StoredPlotted(chn, chart, key))
            << "stored plotted " << flagKey(chn, chart, key).toStdString();
    });
}

void expectSameOptions(const clsOptions &actual, const clsOptions &expected)
{
    // Every field of clsOptions this file sets, then the display options it holds.
    EXPECT_EQ(actual.CompanyName, expected.CompanyName);
    EXPECT_EQ(actual.CompanyLogoFile, expected.CompanyLogoFile);
    EXPECT_EQ(actual.DefaultDataDirectory, expected.DefaultDataDirectory);
    EXPECT_EQ(actual.SerialPortNumber, expected.SerialPortNumber);
    EXPECT_EQ(actual.blnPrintIntervals, expected.blnPrintIntervals);
    EXPECT_EQ(actual.HalwickHomePage, expected.HalwickHomePage);
    EXPECT_EQ(actual.DownloadHPDHMLLocation, expected.DownloadHPDHMLLocation);
    EXPECT_EQ(actual.FilesOnTreeView, expected.FilesOnTreeView);
    EXPECT_EQ(actual.DefaultCumulativePanel, expected.DefaultCumulativePanel);
    EXPECT_EQ(actual.PersistSelectedHP, expected.PersistSelectedHP);
    EXPECT_EQ(actual.PreventEmptySaving, expected.PreventEmptySaving);
    EXPECT_EQ(actual.RecalcOnOpen, expected.RecalcOnOpen);
    EXPECT_EQ(actual.HPDCalc, expected.HPDCalc);
    EXPECT_EQ(actual.HPDCalcMethod, expected.HPDCalcMethod);
    expectSameLogOptions(actual.objLogOptions(), expected.objLogOptions());
}

// Changes every field of the options away from its initial value.
void changeEverything(clsOptions &o)
{
    // Texts with commas, blanks, a query and a semicolon exercise the quoting of INI values on the
    // way out and back.
    o.CompanyName = QStringLiteral("Acme, Widgets, and Sons, Ltd.");
    o.CompanyLogoFile = QStringLiteral("/home/user/logos/acme, final.png");
    o.DefaultDataDirectory = QStringLiteral("/srv/noise data/2024/");
    o.SerialPortNumber = 7;
    o.blnPrintIntervals = false;
    o.HalwickHomePage = QStringLiteral("https://example.org/home?a=1,2;b=3");
    o.DownloadHPDHMLLocation = QStringLiteral("https://example.org/hpd/list.dat");
    o.FilesOnTreeView = clsOptions::eHideFileNames;
    o.DefaultCumulativePanel = clsOptions::ePanelHidden;
    o.PersistSelectedHP = false;
    o.PreventEmptySaving = false;
    o.RecalcOnOpen = false;
    o.HPDCalc = clsOptions::eHPDModeUSNIOSH;
    o.HPDCalcMethod = QStringLiteral("NRR");

    clsLogOptions &lo = o.objLogOptions();
    lo.ExposureTime = 7.25f;
    lo.ChartStyle = LO::eChartAs3D;
    // CopyTakesEverything checks that the source still has this 35 after the copy's width is
    // changed.
    lo.ChartLineWidth = 35;
    // Fractional sizes such as 7.5 and 12.5 round-trip only if the decimal separator is written
    // and read alike.
    lo.ChartNoteFont = {QStringLiteral("Liberation Mono"), 7.5f};
    lo.ChartLegendFont = {QStringLiteral("DejaVu Sans, Condensed"), 11};
    lo.ChartAxisTitleFont = {QStringLiteral("Noto Serif"), 12.5f};
    lo.ChartTitleFont = {QStringLiteral("Times New Roman"), 14};
    // Every place that can be shown changes its plotted flag.
    forEachPlace([&](qint16 chn, qint16 chart, qint16 key) {
        // Only plottable places are flipped, because setIsPlotted(true) is ignored where a place
        // cannot be shown, so flipping there would change nothing.
        if (lo.Plottable(chn, chart, key))
            lo.setIsPlotted(chn, chart, key, !lo.IsPlotted(chn, chart, key));
    });
}

// Each test starts with the maker's branding, "." as decimal separator and an
// empty settings store, and leaves the store empty.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests change the separator; the value saved here is put back in TearDown so the next
        // test starts from the same one.
        mSavedSep = gStrDecimalSep;
        gStrDecimalSep = QStringLiteral(".");
        // The branding is chosen before clearStore, because which settings file the store opens
        // depends on it.
        InitFirm(QLatin1String(kMakerCompany), QStringLiteral("CorvexPro"));
        clearStore();
    }
    void TearDown() override
    {
        // Cleared while the test's own branding is still in force, so a test that switched to the
        // distributor's has that file removed; ResetBranding comes last.
        clearStore();
        gStrDecimalSep = mSavedSep;
        ResetBranding();
    }

private:
    QString mSavedSep;
};

// Both fixtures use SettingsFixture unchanged; they only group the tests by what they check.
class OptionsTest : public SettingsFixture {};
class LogOptionsTest : public SettingsFixture {};

} // namespace

// ---------------------------------------------------------------------------
// Display options: defaults and the plottable / plotted rules

TEST_F(LogOptionsTest, NewObjectHoldsTheDefaults)
{
    const clsLogOptions lo;
    // The same count as the rows of kParameterRows.
    EXPECT_EQ(LO::ParameterCount(), 26);
    EXPECT_FLOAT_EQ(lo.ExposureTime, 8.0f);
    EXPECT_EQ(lo.ChartStyle, LO::eChartAs2D);
    // These values are what the ChartStyle setting holds, "0" and "1".
    EXPECT_EQ(LO::eChartAs2D, 0);
    EXPECT_EQ(LO::eChartAs3D, 1);
    EXPECT_EQ(lo.ChartLineWidth, 20);
    expectSameFont(lo.ChartNoteFont, {QStringLiteral("Courier New"), 8}, "note font");
    expectSameFont(lo.ChartLegendFont, {QStringLiteral("Arial"), 8}, "legend font");
    expectSameFont(lo.ChartAxisTitleFont, {QStringLiteral("Arial"), 9}, "axis title font");
    expectSameFont(lo.ChartTitleFont, {QStringLiteral("Arial"), 10}, "title font");
}

TEST_F(LogOptionsTest, NewObjectFlagsFollowTheParameterTable)
{
    const clsLogOptions lo;
    for (const ParameterRow &row : kParameterRows) {
        SCOPED_TRACE(row.stem);
        // The row's position plus one must equal its key, otherwise flagKey would read another
        // parameter's name.
        ASSERT_EQ(row.key, qint16(&row - kParameterRows + 1)) << "enumeration out of order";
        // SkipEmptyParts turns an empty list text into no places instead of one empty name.
        const QStringList plottable = QString::fromLatin1(row.plottable).split(' ', Qt::SkipEmptyParts);
        const QStringList plotted = QString::fromLatin1(row.plotted).split(' ', Qt::SkipEmptyParts);
        for (qint16 chn = 1; chn <= 2; ++chn)
            for (qint16 chart = 1; chart <= 2; ++chart) {
                const QString place = placeName(chn, chart);
                EXPECT_EQ(lo.Plottable(chn, chart, row.key), plottable.contains(place)) << place.toStdString();
                EXPECT_EQ(lo.IsPlotted(chn, chart, row.key), plotted.contains(place)) << place.toStdString();
            }
    }
}

TEST_F(LogOptionsTest, PlottedNeedsPlottable)
{
    clsLogOptions lo;
    // Ltm 3 can be shown on channel A but is not shown by default; channel B has none.
    EXPECT_TRUE(lo.Plottable(1, 1, LO::eLtm3));
    EXPECT_FALSE(lo.IsPlotted(1, 1, LO::eLtm3));
    EXPECT_FALSE(lo.Plottable(2, 1, LO::eLtm3));

    // Channel B cannot show Ln: True is ignored, False is stored.
    lo.setIsPlotted(2, 1, LO::eLn1, true);
    EXPECT_FALSE(lo.IsPlotted(2, 1, LO::eLn1));
    EXPECT_FALSE(lo.StoredPlotted(2, 1, LO::eLn1));
    // setStoredPlotted writes the stored flag with no plottable check, so a True can reach a place
    // that cannot show it; setIsPlotted(false) then still clears it.
    lo.setStoredPlotted(2, 1, LO::eLn1, true);
    lo.setIsPlotted(2, 1, LO::eLn1, false);
    EXPECT_FALSE(lo.StoredPlotted(2, 1, LO::eLn1));

    // Hiding a place keeps the user's choice for when it can be shown again.
    ASSERT_TRUE(lo.IsPlotted(1, 2, LO::eLeq));
    // Hiding and showing again takes the visible flag from the stored one, which the hide left as
    // it was.
    lo.setPlottable(1, 2, LO::eLeq, false);
    EXPECT_FALSE(lo.IsPlotted(1, 2, LO::eLeq));
    EXPECT_TRUE(lo.StoredPlotted(1, 2, LO::eLeq));
    lo.setPlottable(1, 2, LO::eLeq, true);
    EXPECT_TRUE(lo.IsPlotted(1, 2, LO::eLeq));

    // Making a place plottable does not by itself show it.
    lo.setPlottable(2, 2, LO::eTWA, true);
    EXPECT_FALSE(lo.IsPlotted(2, 2, LO::eTWA));
    lo.setIsPlotted(2, 2, LO::eTWA, true);
    EXPECT_TRUE(lo.IsPlotted(2, 2, LO::eTWA));
}

TEST_F(LogOptionsTest, IndexOutOfRangeIsSubscriptErrorAndChangesNothing)
{
    struct Index {
        qint16 chn, chart, key;
    } const bad[] = {{0, 1, 1}, {3, 1, 1}, {1, 0, 1}, {1, 3, 1}, {1, 1, 0}, {2, 2, 27}, {-1, 1, 1}};
    clsLogOptions lo;
    const clsLogOptions untouched;
    for (const Index &i : bad) {
        SCOPED_TRACE(testing::Message() << i.chn << "," << i.chart << "," << i.key);
        // A call that returns is reported by ADD_FAILURE; only AppError is caught, so any other
        // exception leaves the test uncaught and fails it.
        auto expectSubscript = [](const std::function<void()> &call) {
            try {
                call();
                ADD_FAILURE() << "no error";
            } catch (const AppError &e) {
                EXPECT_EQ(e.number(), ErrSubscript);
            }
        };
        expectSubscript([&] { (void)lo.Plottable(i.chn, i.chart, i.key); });
        expectSubscript([&] { (void)lo.IsPlotted(i.chn, i.chart, i.key); });
        // The setters pass false, a value that would be stored at a valid place, so a setter that
        // wrote before checking its index would show in the comparison after the loop.
        expectSubscript([&] { lo.setPlottable(i.chn, i.chart, i.key, false); });
        expectSubscript([&] { lo.setIsPlotted(i.chn, i.chart, i.key, false); });
    }
    // The object must still equal a new one: none of the failing calls changed any flag.
    expectSameLogOptions(lo, untouched);
}

TEST_F(LogOptionsTest, CopyTakesVisibleFlagsAndChartOnlyWhenAsked)
{
    clsLogOptions source;
    source.ExposureTime = 6.5f;
    source.ChartStyle = LO::eChartAs3D;
    source.ChartLineWidth = 44;
    source.ChartNoteFont = {QStringLiteral("Mono"), 6};
    source.ChartLegendFont = {QStringLiteral("Sans"), 7};
    source.ChartAxisTitleFont = {QStringLiteral("Serif"), 11};
    source.ChartTitleFont = {QStringLiteral("Title"), 16};
    source.setIsPlotted(1, 1, LO::eLmin, false);
    // Ltm3 on A-C is plottable but not shown by default, so this changes a visible flag.
    source.setIsPlotted(1, 1, LO::eLtm3, true);
    // Stored True at a place the source cannot show: the copy stores False.
    source.setPlottable(2, 2, LO::eLeq, false);
    ASSERT_TRUE(source.StoredPlotted(2, 2, LO::eLeq));
    // A place the source can show that a new object cannot.
    source.setPlottable(2, 1, LO::eLn4, true);
    source.setIsPlotted(2, 1, LO::eLn4, true);

    // Run once without and once with the chart settings; flags and exposure time are expected the
    // same both times.
    for (bool withChart : {false, true}) {
        SCOPED_TRACE(withChart ? "with chart" : "without chart");
        auto ownChart = [](clsLogOptions &lo) {
            lo.ChartStyle = LO::eChartAs2D;
            lo.ChartLineWidth = 12;
            lo.ChartTitleFont = {QStringLiteral("Own"), 9.5f};
        };
        // Target and before get the same chart settings of their own, so before records what
        // target held ahead of the copy.
        clsLogOptions target, before;
        ownChart(target);
        ownChart(before);
        target.Copy(source, withChart);

        // The exposure time is copied in both modes; it is not one of the chart settings.
        EXPECT_FLOAT_EQ(target.ExposureTime, 6.5f);
        forEachPlace([&](qint16 chn, qint16 chart, qint16 key) {
            EXPECT_EQ(target.Plottable(chn, chart, key), source.Plottable(chn, chart, key))
                << flagKey(chn, chart, key).toStdString();
            // The copy's stored flag is the source's visible one while the plottable flags come
            // over as they are, so the hidden True at B-I Leq arrives as False, and Ln4 at B-C
            // stays shown though a new object could not show it.
            EXPECT_EQ(target.StoredPlotted(chn, chart, key), source.IsPlotted(chn, chart, key))
                << flagKey(chn, chart, key).toStdString();
        });
        EXPECT_FALSE(target.StoredPlotted(2, 2, LO::eLeq));
        EXPECT_TRUE(target.IsPlotted(2, 1, LO::eLn4));

        // Without the chart, the target keeps the chart settings it had, which before holds.
        const clsLogOptions &chartFrom = withChart ? source : before;
        EXPECT_EQ(target.ChartStyle, chartFrom.ChartStyle);
        EXPECT_EQ(target.ChartLineWidth, chartFrom.ChartLineWidth);
        expectSameFont(target.ChartNoteFont, chartFrom.ChartNoteFont, "note font");
        expectSameFont(target.ChartLegendFont, chartFrom.ChartLegendFont, "legend font");
        expectSameFont(target.ChartAxisTitleFont, chartFrom.ChartAxisTitleFont, "axis title font");
        expectSameFont(target.ChartTitleFont, chartFrom.ChartTitleFont, "title font");
    }
}

// ---------------------------------------------------------------------------
// Display options in the settings

TEST_F(LogOptionsTest, EmptyStoreLeavesNewObjectUnchanged)
{
    clsLogOptions lo;
    // With no key present every field keeps the value it had.
    lo.GetFromRegistry();
    expectSameLogOptions(lo, clsLogOptions());
}

TEST_F(LogOptionsTest, SavedTextsOfNewObject)
{
    // A new object's save writes every display key, also those equal to the defaults.
    clsLogOptions().SaveToRegistry();
    struct Expect {
        const char *key, *text;
    } const cases[] = {
        {"ShiftLength", "8"}, {"ChartStyle", "0"},         {"LineWidth", "20"},        {"ShowLeqA-C", "True"},
        {"ShowLeqB-I", "True"}, {"ShowLtm3A-C", "False"},  {"ShowLAvgA-I", "False"},   {"ShowLAvgA-C", "False"},
        {"ShowDoseHourB-C", "True"}, {"ShowDoseHourB-I", "False"}, {"ShowLn3A-I", "True"}, {"ShowLn1B-C", "False"},
        {"CNFName", "Courier New"}, {"CNFSize", "8"},      {"CLFName", "Arial"},       {"CLFSize", "8"},
        {"CAFName", "Arial"},   {"CAFSize", "9"},          {"CTFName", "Arial"},       {"CTFSize", "10"},
    };
    // Booleans are written as True or False, the exposure time 8 and the whole sizes without a
    // decimal part, the chart style as its number.
    for (const Expect &c : cases)
        EXPECT_EQ(stored(QLatin1String(c.key)), QLatin1String(c.text)) << c.key;
    // The display options alone: 3 plain keys, 104 flags, 8 font keys.
    EXPECT_EQ(storedKeys().size(), 115);
}

TEST_F(LogOptionsTest, SavedFlagIsTheVisibleOne)
{
    clsLogOptions lo;
    lo.setPlottable(1, 1, LO::eLeq, false); // stored True stays, but it is hidden
    // A stored True at Ltm3 on channel B, which cannot be shown: the visible False is what is
    // saved.
    lo.setStoredPlotted(2, 1, LO::eLtm3, true);
    // TWA on A-C can be shown, so this True is saved.
    lo.setIsPlotted(1, 1, LO::eTWA, true);
    lo.setIsPlotted(2, 2, LO::eLmax, false);
    lo.SaveToRegistry();
    EXPECT_EQ(stored(QStringLiteral("ShowLeqA-C")), QStringLiteral("False"));
    EXPECT_EQ(stored(QStringLiteral("ShowLtm3B-C")), QStringLiteral("False"));
    EXPECT_EQ(stored(QStringLiteral("ShowTWAA-C")), QStringLiteral("True"));
    EXPECT_EQ(stored(QStringLiteral("ShowLmaxB-I")), QStringLiteral("False"));
}

TEST_F(LogOptionsTest, StoredFlagReadThroughThePlottedRule)
{
    struct Case {
        const char *name;
        const char *key;
        const char *text; // nullptr: key absent
        qint16 chn, chart, param;
        bool hideFirst;   // make the place not plottable (its stored flag True) before reading
        bool plotted;     // visible flag after reading
        bool storedAfter; // stored flag after reading
    } const cases[] = {
        {"False hides Leq", "ShowLeqA-C", "False", 1, 1, LO::eLeq, false, false, false},
        {"True shows Ltm3 on A", "ShowLtm3A-C", "True", 1, 1, LO::eLtm3, false, true, true},
        {"True for Ltm3 on B is dropped", "ShowLtm3B-C", "True", 2, 1, LO::eLtm3, false, false, false},
        {"number 1 is True", "ShowLeA-I", "1", 1, 2, LO::eLe_Sel, false, true, true},
        {"number -1 is True", "ShowPa2HrB-I", "-1", 2, 2, LO::ePa2Hr, false, true, true},
        {"number 0 is False", "ShowPeakB-C", "0", 2, 1, LO::ePeak, false, false, false},
        {"any letter case", "ShowOverloadA-C", "tRUE", 1, 1, LO::eOverload, false, true, true},
        {"absent key clears a hidden True", "ShowDoseA-I", nullptr, 1, 2, LO::eDoseET, true, false, false},
        {"stored True keeps a hidden True", "ShowDoseA-I", "True", 1, 2, LO::eDoseET, true, false, true},
        {"stored False clears a hidden True", "ShowDoseA-I", "False", 1, 2, LO::eDoseET, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty store, so no key of an earlier case is read.
        clearStore();
        if (c.text)
            store({{c.key, c.text}});
        clsLogOptions lo;
        // The place is shown by default, as the assert makes sure, so hiding it leaves a stored
        // True that the read may keep or clear.
        if (c.hideFirst) {
            ASSERT_TRUE(lo.IsPlotted(c.chn, c.chart, c.param));
            lo.setPlottable(c.chn, c.chart, c.param, false);
        }
        lo.GetFromRegistry();
        EXPECT_EQ(lo.IsPlotted(c.chn, c.chart, c.param), c.plotted);
        EXPECT_EQ(lo.StoredPlotted(c.chn, c.chart, c.param), c.storedAfter);
        if (c.hideFirst) {
            // Showing the place again tells what stored flag the read left: an absent key or a
            // stored False clears the hidden True, a stored True keeps it.
            lo.setPlottable(c.chn, c.chart, c.param, true);
            EXPECT_EQ(lo.IsPlotted(c.chn, c.chart, c.param), c.storedAfter);
        }
    }
}

TEST_F(LogOptionsTest, EveryFlagKeyReachesItsPlace)
{
    // Store the opposite of each default at every place that can be shown and
    // check that each key lands at its own place (a swapped key shows here).
    const clsLogOptions defaults;
    {
        auto s = OpenSettings();
        // Writes all 104 keys, also at places that cannot be shown, where the opposite of the
        // default False is True.
        forEachPlace([&](qint16 chn, qint16 chart, qint16 key) {
            s->setValue(kSection + QLatin1Char('/') + flagKey(chn, chart, key),
                        BooleanText(!defaults.IsPlotted(chn, chart, key)));
        });
        s->sync();
    }
    clsLogOptions lo;
    lo.GetFromRegistry();
    forEachPlace([&](qint16 chn, qint16 chart, qint16 key) {
        // At a place that cannot be shown the stored True is dropped, so Ltm3 on B-C, False by
        // default and written True, reads as False; everywhere else the written opposite arrives.
        const bool expected = defaults.Plottable(chn, chart, key) && !defaults.IsPlotted(chn, chart, key);
        EXPECT_EQ(lo.IsPlotted(chn, chart, key), expected) << flagKey(chn, chart, key).toStdString();
    });
}

TEST_F(LogOptionsTest, LineWidthIsClampedOnReadingOnly)
{
    struct Case {
        const char *text;
        qint16 width;
    } const cases[] = {{"5", 10}, {"9", 10}, {"10", 10}, {"35", 35}, {"60", 60}, {"61", 60}, {"-3", 10}, {"300", 60}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Each round overwrites the one key, so the rounds need no clearStore.
        store({{"LineWidth", c.text}});
        clsLogOptions lo;
        lo.GetFromRegistry();
        EXPECT_EQ(lo.ChartLineWidth, c.width);
    }

    // Written unchanged; only the next read clamps it.
    clearStore();
    clsLogOptions narrow;
    narrow.ChartLineWidth = 5;
    narrow.SaveToRegistry();
    EXPECT_EQ(stored(QStringLiteral("LineWidth")), QStringLiteral("5"));
    clsLogOptions back;
    back.GetFromRegistry();
    EXPECT_EQ(back.ChartLineWidth, 10);
}

// Font sizes are clamped like the line width: a damaged or hand-edited size
// would leave a chart unreadable or make it huge to draw.
TEST_F(LogOptionsTest, FontSizesAreClampedOnReading)
{
    struct Case {
        const char *text;
        float size;
    } const cases[] = {{"0", 1},     {"-12", 1},   {"0.5", 1},   {"1", 1},         {"12.5", 12.5f},
                       {"144", 144}, {"145", 144}, {"1E+30", 144}, {"100000", 144}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Only two font sizes are stored; the legend font's size key stays absent in every round.
        store({{"CNFSize", c.text}, {"CTFSize", c.text}});
        clsLogOptions lo;
        lo.GetFromRegistry();
        EXPECT_EQ(lo.ChartNoteFont.Size, c.size);
        EXPECT_EQ(lo.ChartTitleFont.Size, c.size);
        EXPECT_EQ(lo.ChartLegendFont.Size, 8.0f) << "an absent key keeps its size";
    }
}

// Every float the settings hold reads back as exactly the value written, in
// either decimal separator (seven significant digits are not enough for all),
// also when the user's language, and with it the separator, changed in between.
TEST_F(LogOptionsTest, FloatsReadBackExactly)
{
    const float values[] = {10.333333f, 7.9997222f, 1.1f, 8.5f, 23.999998f, 1.0000001f, 143.99998f};
    // Pairs of the separator used to write and the one used to read; the mixed pairs stand for a
    // change of language between save and read.
    const std::pair<const char *, const char *> separators[] = {{".", "."}, {",", ","}, {",", "."}, {".", ","}};
    for (const auto &[writtenWith, readWith] : separators) {
        for (float v : values) {
            SCOPED_TRACE(testing::Message() << "written with " << writtenWith << ", read with " << readWith
                                            << ", value " << testing::PrintToString(v));
            // Cleared each round so the read sees only this round's save.
            clearStore();
            gStrDecimalSep = QLatin1String(writtenWith);
            clsLogOptions lo;
            lo.ExposureTime = v;
            lo.ChartNoteFont.Size = v;
            lo.ChartAxisTitleFont.Size = v;
            lo.SaveToRegistry();
            gStrDecimalSep = QLatin1String(readWith);
            clsLogOptions back;
            back.GetFromRegistry();
            // The stored text is printed on failure to show how the value was written.
            EXPECT_EQ(back.ExposureTime, v) << stored(QStringLiteral("ShiftLength")).toStdString();
            EXPECT_EQ(back.ChartNoteFont.Size, v);
            EXPECT_EQ(back.ChartAxisTitleFont.Size, v);
        }
    }
}

TEST_F(LogOptionsTest, PlainValuesAndFontsAreRead)
{
    // "Mono, Bold" holds a comma; written through setValue it is quoted and comes back as one
    // name.
    store({{"ShiftLength", "10.5"}, {"ChartStyle", "1"},  {"LineWidth", "33"},    {"CNFName", "Mono, Bold"},
           {"CNFSize", "6.5"},      {"CLFName", "Sans"}, {"CLFSize", "7"},       {"CAFName", "Serif"},
           {"CAFSize", "13"},       {"CTFName", "Title"}, {"CTFSize", "18.25"}});
    clsLogOptions lo;
    lo.GetFromRegistry();
    EXPECT_FLOAT_EQ(lo.ExposureTime, 10.5f);
    EXPECT_EQ(lo.ChartStyle, LO::eChartAs3D);
    EXPECT_EQ(lo.ChartLineWidth, 33);
    expectSameFont(lo.ChartNoteFont, {QStringLiteral("Mono, Bold"), 6.5f}, "note font");
    expectSameFont(lo.ChartLegendFont, {QStringLiteral("Sans"), 7}, "legend font");
    expectSameFont(lo.ChartAxisTitleFont, {QStringLiteral("Serif"), 13}, "axis title font");
    expectSameFont(lo.ChartTitleFont, {QStringLiteral("Title"), 18.25f}, "title font");
}

TEST_F(LogOptionsTest, FloatsUseTheUsersDecimalSeparator)
{
    gStrDecimalSep = QStringLiteral(",");
    clsLogOptions lo;
    lo.ExposureTime = 7.5f;
    lo.ChartNoteFont.Size = 8.5f;
    lo.ChartTitleFont.Size = 10.25f;
    lo.SaveToRegistry();
    // With "," as separator the fractional values are written with a comma.
    EXPECT_EQ(stored(QStringLiteral("ShiftLength")), QStringLiteral("7,5"));
    EXPECT_EQ(stored(QStringLiteral("CNFSize")), QStringLiteral("8,5"));
    EXPECT_EQ(stored(QStringLiteral("CTFSize")), QStringLiteral("10,25"));
    // 8 has no fractional part and is written with no separator at all.
    EXPECT_EQ(stored(QStringLiteral("CLFSize")), QStringLiteral("8"));

    clsLogOptions back;
    back.GetFromRegistry();
    EXPECT_FLOAT_EQ(back.ExposureTime, 7.5f);
    EXPECT_FLOAT_EQ(back.ChartNoteFont.Size, 8.5f);
    EXPECT_FLOAT_EQ(back.ChartTitleFont.Size, 10.25f);
}

namespace {

// Writes a settings file by hand, as an older version or a user's editor left it.
void writeSettingsFile(const QByteArray &content)
{
    // The path follows gStrRegAppName, the name under which the test's branding keeps its
    // settings.
    const QString path = settingsFile(gStrRegAppName);
    // The folder may not exist yet, so it is made before the file is opened.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    // An ASSERT in a void helper only returns from the helper; callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE so the test stops too.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    // The hand-written content is also kept as a seed for the settings fuzz target.
    KeepFuzzSeed("settings", content);
}

} // namespace

TEST_F(LogOptionsTest, HandWrittenCommaDecimalIsRead)
{
    // A settings file written by hand or by another tool, where "7,5" is not quoted.
    gStrDecimalSep = QStringLiteral(",");
    // QSettings returns the unquoted "7,5" as a two-part list; the expected 7.5 needs the reader
    // to take both parts with the comma separator.
    ASSERT_NO_FATAL_FAILURE(writeSettingsFile("[Preferences]\nShiftLength=7,5\nCTFSize=12,5\n"));
    clsLogOptions lo;
    lo.GetFromRegistry();
    EXPECT_FLOAT_EQ(lo.ExposureTime, 7.5f);
    EXPECT_FLOAT_EQ(lo.ChartTitleFont.Size, 12.5f);
}

TEST_F(LogOptionsTest, MalformedKeysKeepTheirFieldsAndTheRestIsRead)
{
    clsLogOptions lo;
    lo.ExposureTime = 4;
    lo.ChartStyle = LO::eChartAs3D;
    lo.ChartLineWidth = 25;
    lo.ChartNoteFont.Size = 9;
    store({{"ShiftLength", "long"},   {"ChartStyle", "three"},    {"LineWidth", "wide"},
           {"ShowLeqA-C", "yes"},     {"ShowLminA-C", "False"},   {"ShowLmaxA-C", "maybe"},
           {"ShowLtm3A-I", "True"},   {"ShowTWAA-C", ""},         {"ShowLn1A-C", "False"},
           {"CNFName", "Mono"},       {"CNFSize", "big"},         {"CLFSize", "7.5.1"},
           {"CTFName", "Tahoma"},     {"CTFSize", "12"}});
    // The read must not throw although most values are unreadable.
    EXPECT_NO_THROW(lo.GetFromRegistry());
    // Each key is judged by itself: unreadable values keep their fields, while the readable Lmin
    // False, Ltm3 True, CNFName and the title font are taken.
    EXPECT_FLOAT_EQ(lo.ExposureTime, 4.0f);
    EXPECT_EQ(lo.ChartStyle, LO::eChartAs3D);
    EXPECT_EQ(lo.ChartLineWidth, 25);
    // "yes" and "maybe" are not Boolean texts, so Leq and Lmax keep their default True; the empty
    // text keeps TWA's default False.
    EXPECT_TRUE(lo.IsPlotted(1, 1, LO::eLeq));
    EXPECT_FALSE(lo.IsPlotted(1, 1, LO::eLmin));
    EXPECT_TRUE(lo.IsPlotted(1, 1, LO::eLmax));
    EXPECT_TRUE(lo.IsPlotted(1, 2, LO::eLtm3));
    EXPECT_FALSE(lo.IsPlotted(1, 1, LO::eTWA));
    EXPECT_FALSE(lo.IsPlotted(1, 1, LO::eLn1));
    EXPECT_EQ(lo.ChartNoteFont.Name, QStringLiteral("Mono"));
    // "big" keeps the size set before the read, and "7.5.1" keeps the legend font's default 8.
    EXPECT_FLOAT_EQ(lo.ChartNoteFont.Size, 9.0f);
    EXPECT_FLOAT_EQ(lo.ChartLegendFont.Size, 8.0f);
    expectSameFont(lo.ChartTitleFont, {QStringLiteral("Tahoma"), 12}, "title font");
}

// A number no setting can hold (infinity, NaN, beyond a double) is refused like
// any unreadable text: the field keeps its value, never 0 or infinity.
TEST_F(LogOptionsTest, NumbersNoSettingCanHoldKeepTheirFields)
{
    for (const char *text : {"nan", "inf", "-Infinity", "1e400", "NaN"}) {
        SCOPED_TRACE(text);
        clsLogOptions lo;
        lo.ExposureTime = 4;
        lo.ChartStyle = LO::eChartAs3D;
        lo.ChartNoteFont.Size = 9;
        // The same text goes to a float, an enumeration, a font size and a flag, so each kind of
        // reading must refuse it.
        store({{"ShiftLength", text}, {"ChartStyle", text}, {"CNFSize", text}, {"ShowLminA-C", text}});
        EXPECT_NO_THROW(lo.GetFromRegistry());
        EXPECT_FLOAT_EQ(lo.ExposureTime, 4.0f);
        EXPECT_EQ(lo.ChartStyle, LO::eChartAs3D);
        EXPECT_FLOAT_EQ(lo.ChartNoteFont.Size, 9.0f);
        // No Boolean reads from these texts either, so the flag keeps a new object's default.
        EXPECT_EQ(lo.IsPlotted(1, 1, LO::eLmin), clsLogOptions().IsPlotted(1, 1, LO::eLmin));
    }
}

// ---------------------------------------------------------------------------
// Application options

TEST_F(OptionsTest, InitialValues)
{
    const clsOptions o;
    EXPECT_EQ(o.CompanyName, QString());
    EXPECT_EQ(o.CompanyLogoFile, QString());
    EXPECT_EQ(o.SerialPortNumber, 1);
    EXPECT_TRUE(o.blnPrintIntervals);
    EXPECT_TRUE(o.PrintIntervals());
    // Under the maker's branding, chosen by SetUp, the web addresses come from resource strings
    // 10001 and 10002.
    EXPECT_EQ(o.HalwickHomePage, LoadResStringEx(10001));
    EXPECT_EQ(o.DownloadHPDHMLLocation, LoadResStringEx(10002));
    EXPECT_EQ(o.FilesOnTreeView, clsOptions::eDisplayFilesAsNodes);
    EXPECT_EQ(o.DefaultCumulativePanel, clsOptions::ePanelBothChannels);
    EXPECT_TRUE(o.PersistSelectedHP);
    EXPECT_TRUE(o.PreventEmptySaving);
    EXPECT_TRUE(o.RecalcOnOpen);
    EXPECT_EQ(o.HPDCalc, clsOptions::eHPDModeEUHSE);
    EXPECT_EQ(o.HPDCalcMethod, QStringLiteral("Auto"));
    expectSameLogOptions(o.objLogOptions(), clsLogOptions());

    // The enumerations as stored.
    EXPECT_EQ(clsOptions::eDisplayFilesAsNodes, 0);
    EXPECT_EQ(clsOptions::eDisplayFilesBesideLogNames, 1);
    EXPECT_EQ(clsOptions::eHideFileNames, 2);
    EXPECT_EQ(clsOptions::eHPDModeEUHSE, 0);
    EXPECT_EQ(clsOptions::eHPDModeUSOSHA, 1);
    EXPECT_EQ(clsOptions::eHPDModeUSNIOSH, 2);
    EXPECT_EQ(clsOptions::ePanelBothChannels, 0);
    EXPECT_EQ(clsOptions::ePanelMainChannelA, 1);
    EXPECT_EQ(clsOptions::ePanelAdvanced, 2);
    EXPECT_EQ(clsOptions::ePanelHidden, 3);
}

TEST_F(OptionsTest, DataDirectoryIsTheDocumentsFolder)
{
    const clsOptions o;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(documents.isEmpty());
    // The folder ends in exactly one slash, and cleanPath, which drops a trailing slash, makes it
    // equal to the documents folder.
    EXPECT_TRUE(o.DefaultDataDirectory.endsWith(QLatin1Char('/'))) << o.DefaultDataDirectory.toStdString();
    EXPECT_FALSE(o.DefaultDataDirectory.endsWith(QStringLiteral("//"))) << o.DefaultDataDirectory.toStdString();
    EXPECT_EQ(QDir::cleanPath(o.DefaultDataDirectory), QDir::cleanPath(documents));
}

TEST_F(OptionsTest, WebAddressesFollowTheFirm)
{
    const QString makerHome = LoadResStringEx(10001);
    const QString makerHpd = LoadResStringEx(10002);

    // The object is built after the branding changes, so its defaults come from the distributor's
    // resource strings 10101 and 10102.
    InitFirm(QLatin1String(kDistributorCompany), QStringLiteral("CorvexPro"));
    const clsOptions o;
    EXPECT_EQ(o.HalwickHomePage, LoadResStringEx(10101));
    EXPECT_EQ(o.DownloadHPDHMLLocation, LoadResStringEx(10102));
    EXPECT_NE(o.HalwickHomePage, makerHome);
    EXPECT_NE(o.DownloadHPDHMLLocation, makerHpd);
    EXPECT_TRUE(o.HalwickHomePage.startsWith(QStringLiteral("http"))) << o.HalwickHomePage.toStdString();
}

TEST_F(OptionsTest, IsUSHPDMode)
{
    clsOptions o;
    const std::pair<qint16, bool> cases[] = {
        {clsOptions::eHPDModeEUHSE, false}, {clsOptions::eHPDModeUSOSHA, true}, {clsOptions::eHPDModeUSNIOSH, true}};
    for (const auto &[mode, us] : cases) {
        o.HPDCalc = mode;
        EXPECT_EQ(o.IsUSHPDMode(), us) << mode;
    }
}

TEST_F(OptionsTest, EmptyStoreLeavesInitialValues)
{
    clsOptions o;
    o.GetFromRegistry();
    const clsOptions fresh;
    expectSameOptions(o, fresh);
    EXPECT_EQ(o.SerialPortNumber, 1);
    EXPECT_EQ(o.HPDCalcMethod, QStringLiteral("Auto"));

    // Absent keys leave changed fields as they are, too.
    clsOptions changed;
    changeEverything(changed);
    // expected takes the changed values before the read, as the yardstick for what the read must
    // leave.
    clsOptions expected;
    expected.Copy(changed);
    changed.GetFromRegistry();
    expectSameOptions(changed, expected);
}

TEST_F(OptionsTest, SavedTexts)
{
    clsOptions o;
    // Set away from their defaults so the texts show how each kind of value is written.
    o.SerialPortNumber = 12;
    o.blnPrintIntervals = true;
    o.PersistSelectedHP = false;
    o.HPDCalc = clsOptions::eHPDModeUSOSHA;
    o.DefaultCumulativePanel = clsOptions::ePanelAdvanced;
    o.CompanyName = QStringLiteral("Acme");
    o.SaveToRegistry();

    struct Expect {
        const char *key;
        QString text;
    } const cases[] = {
        {"Company", QStringLiteral("Acme")},
        {"CompanyLogo", QString()},
        {"DataPath", o.DefaultDataDirectory},
        {"SerialPort", QStringLiteral("12")},
        {"blnPrintIntervals", QStringLiteral("True")},
        {"HomePage", LoadResStringEx(10001)},
        {"HPD-HML", LoadResStringEx(10002)},
        {"FilesOnTreeView", QStringLiteral("0")},
        {"CumulativePanel", QStringLiteral("2")},
        {"PersistSelectedHP", QStringLiteral("False")},
        {"EmptySaving", QStringLiteral("True")},
        {"CalcFileOpen", QStringLiteral("True")},
        {"HPDCalc", QStringLiteral("1")},
        {"HPDCalcMethod", QStringLiteral("Auto")},
        {"ShiftLength", QStringLiteral("8")},
    };
    // Enumerations are saved as numbers (ePanelAdvanced as "2", eHPDModeUSOSHA as "1"), Booleans
    // as True or False, and the empty logo file as an empty text.
    for (const Expect &c : cases)
        EXPECT_EQ(stored(QLatin1String(c.key)), c.text) << c.key;
}

TEST_F(OptionsTest, SettingsFileIsAnIniUnderTheApplicationName)
{
    clsOptions o;
    o.blnPrintIntervals = false;
    o.SaveToRegistry();

    // Under the maker's branding the settings name differs from the product name passed to
    // InitFirm; the file's lines are read raw, so this checks the INI layout itself.
    const QString path = settingsFile(QStringLiteral("Lumetra"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("[Preferences]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("blnPrintIntervals=False")));
    EXPECT_TRUE(lines.contains(QStringLiteral("EmptySaving=True")));
    EXPECT_TRUE(lines.contains(QStringLiteral("SerialPort=1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("HPDCalcMethod=Auto")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ShowLeqA-C=True")));
}

TEST_F(OptionsTest, DistributorSettingsAreKeptApart)
{
    InitFirm(QLatin1String(kDistributorCompany), QStringLiteral("CorvexPro"));
    // Under the distributor's branding the settings name is the product name passed to InitFirm.
    ASSERT_EQ(gStrRegAppName, QStringLiteral("CorvexPro"));
    // Cleared again, because SetUp cleared the maker's file, not this one.
    clearStore();
    clsOptions o;
    o.CompanyName = QStringLiteral("Distributor's customer");
    o.SaveToRegistry();
    EXPECT_TRUE(QFile::exists(settingsFile(QStringLiteral("CorvexPro"))));

    // The maker's settings do not see it.
    InitFirm(QLatin1String(kMakerCompany), QStringLiteral("CorvexPro"));
    // stored opens a store under the maker's branding, which reads its own file.
    EXPECT_EQ(stored(QStringLiteral("Company")), QStringLiteral("<absent>"));
    clsOptions maker;
    maker.GetFromRegistry();
    EXPECT_EQ(maker.CompanyName, QString());

    InitFirm(QLatin1String(kDistributorCompany), QStringLiteral("CorvexPro"));
    clsOptions back;
    back.GetFromRegistry();
    EXPECT_EQ(back.CompanyName, QStringLiteral("Distributor's customer"));
    clearStore();
}

TEST_F(OptionsTest, FullSaveWritesExactlyTheKnownKeys)
{
    clsOptions o;
    changeEverything(o);
    o.SaveToRegistry();

    auto s = OpenSettings();
    // Everything lies in the one section; no key sits outside it.
    EXPECT_EQ(s->childGroups(), QStringList{kSection});
    EXPECT_TRUE(s->childKeys().isEmpty());
    const QStringList keys = storedKeys();
    // 14 option keys plus 115 display keys.
    EXPECT_EQ(keys.size(), 14 + 115);
    const QSet<QString> actual(keys.begin(), keys.end());
    const QSet<QString> expected = expectedKeys();
    EXPECT_EQ(expected.size(), 14 + 115);
    // Differences are listed key by key in both directions, so a failure names each absent and
    // each unexpected key.
    for (const QString &k : expected - actual)
        ADD_FAILURE() << "not written: " << k.toStdString();
    for (const QString &k : actual - expected)
        ADD_FAILURE() << "unexpected key: " << k.toStdString();
}

TEST_F(OptionsTest, ValuesAreConvertedOnReading)
{
    struct Case {
        const char *key, *text;
        std::function<bool(const clsOptions &)> check;
    } const cases[] = {
        {"SerialPort", "4", [](const clsOptions &o) { return o.SerialPortNumber == 4; }},
        {"SerialPort", " 3 ", [](const clsOptions &o) { return o.SerialPortNumber == 3; }},
        {"SerialPort", "3.6", [](const clsOptions &o) { return o.SerialPortNumber == 4; }},
        {"blnPrintIntervals", "False", [](const clsOptions &o) { return !o.blnPrintIntervals; }},
        {"blnPrintIntervals", "false", [](const clsOptions &o) { return !o.blnPrintIntervals; }},
        {"blnPrintIntervals", "0", [](const clsOptions &o) { return !o.blnPrintIntervals; }},
        {"EmptySaving", "FALSE", [](const clsOptions &o) { return !o.PreventEmptySaving; }},
        {"CalcFileOpen", "0", [](const clsOptions &o) { return !o.RecalcOnOpen; }},
        {"PersistSelectedHP", "False", [](const clsOptions &o) { return !o.PersistSelectedHP; }},
        {"FilesOnTreeView", "1", [](const clsOptions &o) { return o.FilesOnTreeView == 1; }},
        {"CumulativePanel", "3", [](const clsOptions &o) { return o.DefaultCumulativePanel == 3; }},
        {"HPDCalc", "2", [](const clsOptions &o) { return o.HPDCalc == 2 && o.IsUSHPDMode(); }},
        {"HPDCalcMethod", "HML", [](const clsOptions &o) { return o.HPDCalcMethod == QLatin1String("HML"); }},
        {"HomePage", "https://example.org/",
         [](const clsOptions &o) { return o.HalwickHomePage == QLatin1String("https://example.org/"); }},
        {"HPD-HML", "https://example.org/h.dat",
         [](const clsOptions &o) { return o.DownloadHPDHMLLocation == QLatin1String("https://example.org/h.dat"); }},
        {"DataPath", "/data/", [](const clsOptions &o) { return o.DefaultDataDirectory == QLatin1String("/data/"); }},
        {"CompanyLogo", "/l.png", [](const clsOptions &o) { return o.CompanyLogoFile == QLatin1String("/l.png"); }},
    };
    // Every case starts from an empty store holding its one key, so only that key is read; as the
    // cases expect, " 3 " reads as 3, "3.6" rounds to 4, and Booleans read in any letter case or
    // as 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "=" << c.text);
        clearStore();
        store({{c.key, c.text}});
        clsOptions o;
        o.GetFromRegistry();
        EXPECT_TRUE(c.check(o));
    }

    // A Boolean read from a number: any non-zero value is True.
    clearStore();
    store({{"blnPrintIntervals", "-1"}, {"EmptySaving", "2"}, {"CalcFileOpen", "True"}});
    clsOptions o;
    // All three start False, so a True after the read can only come from the store.
    o.blnPrintIntervals = o.PreventEmptySaving = o.RecalcOnOpen = false;
    o.GetFromRegistry();
    EXPECT_TRUE(o.blnPrintIntervals);
    EXPECT_TRUE(o.PreventEmptySaving);
    EXPECT_TRUE(o.RecalcOnOpen);
}

TEST_F(OptionsTest, MalformedKeysKeepTheirFieldsAndTheRestIsRead)
{
    clsOptions o;
    o.SerialPortNumber = 5;
    o.blnPrintIntervals = false;
    o.DefaultCumulativePanel = clsOptions::ePanelAdvanced;
    o.HPDCalc = clsOptions::eHPDModeUSOSHA;
    o.objLogOptions().ExposureTime = 6;
    o.objLogOptions().ChartLineWidth = 30;

    // Bad values interleaved with good ones, in storage order.
    store({{"Company", "Acme"},
           {"SerialPort", "x"},
           {"blnPrintIntervals", "yes"},
           {"HomePage", "https://example.org/"},
           {"FilesOnTreeView", "2"},
           {"CumulativePanel", "many"},
           {"PersistSelectedHP", "False"},
           {"EmptySaving", "nope"},
           {"CalcFileOpen", "False"},
           {"HPDCalc", "40000"},
           {"HPDCalcMethod", "SNR"},
           {"ShiftLength", "long"},
           {"ChartStyle", "1"},
           {"LineWidth", "wide"},
           {"ShowLeqA-C", "yes"},
           {"ShowLminA-C", "False"},
           {"CTFName", "Tahoma"}});
    // The read must not throw although several values are bad.
    EXPECT_NO_THROW(o.GetFromRegistry());

    EXPECT_EQ(o.CompanyName, QStringLiteral("Acme"));
    // "x" is no number, so the port keeps its 5.
    EXPECT_EQ(o.SerialPortNumber, 5);
    EXPECT_FALSE(o.blnPrintIntervals);
    EXPECT_EQ(o.HalwickHomePage, QStringLiteral("https://example.org/"));
    EXPECT_EQ(o.FilesOnTreeView, clsOptions::eHideFileNames);
    EXPECT_EQ(o.DefaultCumulativePanel, clsOptions::ePanelAdvanced);
    EXPECT_FALSE(o.PersistSelectedHP);
    // "nope" is no Boolean, so PreventEmptySaving keeps its initial True.
    EXPECT_TRUE(o.PreventEmptySaving);
    EXPECT_FALSE(o.RecalcOnOpen);
    // "40000" is refused and the mode stays USOSHA, while HPDCalcMethod takes any text, "SNR"
    // included.
    EXPECT_EQ(o.HPDCalc, clsOptions::eHPDModeUSOSHA);
    EXPECT_EQ(o.HPDCalcMethod, QStringLiteral("SNR"));
    const clsLogOptions &lo = o.objLogOptions();
    EXPECT_FLOAT_EQ(lo.ExposureTime, 6.0f);
    EXPECT_EQ(lo.ChartStyle, LO::eChartAs3D);
    EXPECT_EQ(lo.ChartLineWidth, 30);
    EXPECT_TRUE(lo.IsPlotted(1, 1, LO::eLeq));
    EXPECT_FALSE(lo.IsPlotted(1, 1, LO::eLmin));
    EXPECT_EQ(lo.ChartTitleFont.Name, QStringLiteral("Tahoma"));
}

TEST_F(OptionsTest, CommasInTextsSurvive)
{
    // Texts with commas, blanks at both ends, quotes, a semicolon, an equals sign and a leading @,
    // each of which the INI writer must quote or escape to give the same text back.
    const QString texts[] = {QStringLiteral("Acme, Widgets, and Sons, Ltd."), QStringLiteral("a,b"),
                             QStringLiteral(",leading"), QStringLiteral("trailing,"), QStringLiteral("  spaced , out  "),
                             QStringLiteral("quote \"x\", y; z = 1"), QStringLiteral("@at, first")};
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        clearStore();
        clsOptions o;
        o.CompanyName = t;
        o.CompanyLogoFile = t + QStringLiteral(".png");
        o.objLogOptions().ChartLegendFont.Name = t;
        o.SaveToRegistry();
        clsOptions back;
        back.GetFromRegistry();
        EXPECT_EQ(back.CompanyName, t);
        EXPECT_EQ(back.CompanyLogoFile, t + QStringLiteral(".png"));
        EXPECT_EQ(back.objLogOptions().ChartLegendFont.Name, t);
    }
}

TEST_F(OptionsTest, HandWrittenCompanyWithCommas)
{
    // Unquoted, the value comes out of the store in pieces; it is read whole.
    ASSERT_NO_FATAL_FAILURE(writeSettingsFile("[Preferences]\nCompany=Acme,Widgets,Ltd\nSerialPort=3\n"));
    clsOptions o;
    o.GetFromRegistry();
    EXPECT_EQ(o.CompanyName, QStringLiteral("Acme,Widgets,Ltd"));
    // The key after the split value is still read.
    EXPECT_EQ(o.SerialPortNumber, 3);
}

TEST_F(OptionsTest, HandWrittenCommasKeepTheBlanksAfterThem)
{
    // "Acme, Widgets" written without quotes must not come back as "Acme,Widgets".
    struct Case {
        const char *line;
        const char *company;
    } const cases[] = {
        {"Company=Acme, Widgets, Ltd", "Acme, Widgets, Ltd"},
        {"Company=Acme,  Widgets", "Acme,  Widgets"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        clearStore();
        ASSERT_NO_FATAL_FAILURE(writeSettingsFile(QByteArray("[Preferences]\n") + c.line + "\n"));
        clsOptions o;
        o.GetFromRegistry();
        // Compared as std::string so a failure prints both texts.
        EXPECT_EQ(o.CompanyName.toStdString(), std::string(c.company));
    }
}

TEST_F(OptionsTest, RoundTripOfEveryField)
{
    for (const char *sep : {".", ","}) {
        SCOPED_TRACE(testing::Message() << "decimal separator " << sep);
        // The separator is set before the save and kept for the read.
        gStrDecimalSep = QLatin1String(sep);
        clearStore();
        clsOptions o;
        changeEverything(o);
        o.SaveToRegistry();
        clsOptions back;
        back.GetFromRegistry();
        expectSameOptions(back, o);
        // A read-back with no change shows no display difference either.
        EXPECT_FALSE(back.DisplayDifferences(o));
    }
}

TEST_F(OptionsTest, CopyTakesEverything)
{
    clsOptions source;
    changeEverything(source);
    // A hidden place whose stored flag is True arrives as False.
    source.objLogOptions().setPlottable(1, 1, LO::eLeq, false);
    // setStoredPlotted puts the True there without the plottable check.
    source.objLogOptions().setStoredPlotted(1, 1, LO::eLeq, true);

    clsOptions target;
    target.Copy(source);
    // Copy takes the visible flag, False here.
    EXPECT_FALSE(target.objLogOptions().StoredPlotted(1, 1, LO::eLeq));
    // Put back to True so the full comparison, which looks at stored flags, checks everything
    // else.
    target.objLogOptions().setStoredPlotted(1, 1, LO::eLeq, true);
    expectSameOptions(target, source);
    EXPECT_FALSE(target.DisplayDifferences(source));

    // The copy owns its own display options.
    target.objLogOptions().ChartLineWidth = 50;
    // The source keeps the 35 that changeEverything gave it, so the two objects do not share their
    // display options.
    EXPECT_EQ(source.objLogOptions().ChartLineWidth, 35);
}

TEST_F(OptionsTest, DisplayDifferences)
{
    struct Case {
        const char *name;
        std::function<void(clsOptions &)> change;
        bool differs;
    } const cases[] = {
        {"nothing", [](clsOptions &) {}, false},
        {"serial port", [](clsOptions &o) { o.SerialPortNumber = 9; }, false},
        {"calculation method", [](clsOptions &o) { o.HPDCalcMethod = QStringLiteral("SNR"); }, false},
        {"settings that are not shown",
         [](clsOptions &o) {
             o.CompanyName = QStringLiteral("X");
             o.CompanyLogoFile = QStringLiteral("/x.png");
             o.DefaultDataDirectory = QStringLiteral("/x/");
             o.blnPrintIntervals = false;
             o.HalwickHomePage = QStringLiteral("https://x/");
             o.DownloadHPDHMLLocation = QStringLiteral("https://x/h");
             o.PreventEmptySaving = false;
             o.RecalcOnOpen = false;
             o.HPDCalc = clsOptions::eHPDModeUSNIOSH;
         },
         false},
        {"tree display", [](clsOptions &o) { o.FilesOnTreeView = clsOptions::eDisplayFilesBesideLogNames; }, true},
        {"cumulative panel", [](clsOptions &o) { o.DefaultCumulativePanel = clsOptions::ePanelMainChannelA; }, true},
        {"last protector", [](clsOptions &o) { o.PersistSelectedHP = false; }, true},
        {"note font size", [](clsOptions &o) { o.objLogOptions().ChartNoteFont.Size = 8.5f; }, true},
        {"legend font name", [](clsOptions &o) { o.objLogOptions().ChartLegendFont.Name = QStringLiteral("Tahoma"); },
         true},
        {"axis title font size", [](clsOptions &o) { o.objLogOptions().ChartAxisTitleFont.Size = 10; }, true},
        {"title font name letter case",
         [](clsOptions &o) { o.objLogOptions().ChartTitleFont.Name = QStringLiteral("arial"); }, true},
        {"chart style", [](clsOptions &o) { o.objLogOptions().ChartStyle = LO::eChartAs3D; }, true},
        {"line width", [](clsOptions &o) { o.objLogOptions().ChartLineWidth = 21; }, true},
        {"exposure time", [](clsOptions &o) { o.objLogOptions().ExposureTime = 8.5f; }, true},
        {"plotted A-C first", [](clsOptions &o) { o.objLogOptions().setIsPlotted(1, 1, LO::eLeq, false); }, true},
        {"plotted B-I", [](clsOptions &o) { o.objLogOptions().setIsPlotted(2, 2, LO::eLmax, false); }, true},
        {"plotted A-C last", [](clsOptions &o) { o.objLogOptions().setIsPlotted(1, 1, LO::eTWA, true); }, true},
        {"place hidden", [](clsOptions &o) { o.objLogOptions().setPlottable(2, 1, LO::eDoseHour, false); }, true},
        {"stored flag at a hidden place",
         [](clsOptions &o) { o.objLogOptions().setStoredPlotted(2, 1, LO::eLtm3, true); }, false},
        {"place made plottable, not plotted",
         [](clsOptions &o) { o.objLogOptions().setPlottable(2, 2, LO::eLtm3, true); }, false},
    };
    // As the cases expect, only what the display shows counts: tree display, cumulative panel,
    // last protector, fonts with letter case in names, chart style, line width, exposure time and
    // visible flags; a stored flag at a hidden place, or a place made plottable but not shown,
    // changes no visible flag and is no difference.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsOptions a;
        clsOptions b;
        // b starts as a copy of a default a, so the only difference is what the case changes.
        b.Copy(a);
        c.change(b);
        EXPECT_EQ(a.DisplayDifferences(b), c.differs);
        // Checked both ways, so the comparison must give the same answer whichever side is
        // changed.
        EXPECT_EQ(b.DisplayDifferences(a), c.differs);
    }
}

TEST_F(OptionsTest, StoreThatCannotBeWrittenIsAnError)
{
    // A plain file where the settings folder should be.
    InitFirm(QLatin1String(kDistributorCompany), QStringLiteral("CorvexPro"));
    // The folder that would hold the settings file under the distributor's branding.
    const QString folder = QFileInfo(settingsFile(gStrRegAppName)).path();
    // Removes that folder with anything in it, so a plain file can take its name.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    {
        // Creating the empty file in its own block closes it before the save runs.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    clsOptions o;
    o.CompanyName = QStringLiteral("Acme");
    try {
        o.SaveToRegistry();
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        // A store that cannot be written must throw ErrPathFileAccess, not return as if saved.
        EXPECT_EQ(e.number(), ErrPathFileAccess);
    }
    // The blocker is removed so later saves can make the folder again; TearDown then clears under
    // this branding.
    QFile::remove(folder);
}

// ---------------------------------------------------------------------------
// Two copies of the program, and a damaged settings file

// Two copies share the settings: a save writes only what its copy changed since
// it read them (or last saved), onto what the store holds then; a copy of the
// options (a window's) carries what its source read.
TEST_F(OptionsTest, TwoCopiesKeepEachOthersSettings)
{
    store({{"Company", "Original Co"}, {"LineWidth", "20"}, {"blnPrintIntervals", "True"}});
    // Both read the same three values, the state each copy starts from.
    clsOptions a, b;
    a.GetFromRegistry();
    b.GetFromRegistry();

    b.CompanyName = QStringLiteral("New Co from B");
    b.objLogOptions().ChartLineWidth = 40;
    // B writes its two changes, Company and LineWidth.
    b.SaveToRegistry();

    clsOptions window;   // a window of copy A, made before B saved
    window.Copy(a);
    // The window carries A's state as read, unchanged, and writes nothing over B's values.
    window.SaveToRegistry();   // OK without a change
    // A has changed nothing since it read, so B's Company and LineWidth stay in the store.
    a.SaveToRegistry();
    EXPECT_EQ(stored(QStringLiteral("Company")), QStringLiteral("New Co from B"));
    EXPECT_EQ(stored(QStringLiteral("LineWidth")), QStringLiteral("40"));

    a.blnPrintIntervals = false;
    a.objLogOptions().ExposureTime = 7.5f;
    // A writes only its two changes, onto the store that already holds B's.
    a.SaveToRegistry();
    // B has saved since its changes, so it has nothing new and overwrites neither of A's keys.
    b.SaveToRegistry();   // B again, with nothing new
    EXPECT_EQ(stored(QStringLiteral("Company")), QStringLiteral("New Co from B"));
    EXPECT_EQ(stored(QStringLiteral("LineWidth")), QStringLiteral("40"));
    EXPECT_EQ(stored(QStringLiteral("blnPrintIntervals")), QStringLiteral("False"));
    // 7.5 is written with the "." separator that SetUp chose.
    EXPECT_EQ(stored(QStringLiteral("ShiftLength")), QStringLiteral("7.5"));

}

namespace {

// A test of damaged files starts with nothing left to tell from earlier tests.
void tellEarlierNotices()
{
    // ShowSettingsFileNotices runs while this throwaway FakeShell exists, so what earlier tests
    // left to tell goes to it and not to the test's own shell.
    FakeShell earlier;
    ShowSettingsFileNotices();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

} // namespace

// A settings file that is not as this program writes it (lines that are not
// UTF-8, lines that are neither a section nor a setting) is named to the user,
// kept beside it as it was, and read as far as it can be: each line that is not
// UTF-8 in the Windows code page (a Windows "ü" as "ü"), every other line as the
// UTF-8 it is, so one foreign line garbles no other value, and the next save
// writes them all as they were read.
TEST_F(OptionsTest, ADamagedSettingsFileIsToldAndKeptBeforeItIsWrittenOver)
{
    struct Case {
        const char *name;
        QByteArray text;
        const char *problems;
        const char *company;
        const char *dataPath;   // the data folder as read (UTF-8)
    } const cases[] = {
        {"Windows text", "[Preferences]\nCompany=M\xFCller GmbH\nSerialPort=4\n",
         "these lines are not UTF-8 and were read in the Windows code page: 2", "M\xC3\xBCller GmbH", nullptr},
        {"lines that do not read", "[Preferences]\nCompany=Line Ltd\nhalf a line\n=no key\nSerialPort=4\n",
         "these lines are neither a [section] nor a setting and were left out: 3, 4", "Line Ltd", nullptr},
        {"both", "[Preferences]\r\nCompany=Both \xE9 Co\r\n[broken\r\nSerialPort=4\r\n",
         "these lines are not UTF-8 and were read in the Windows code page: 2; these lines are neither a [section] nor "
         "a setting and were left out: 3",
         "Both \xC3\xA9 Co", nullptr},
        {"one Windows line among UTF-8 ones",
         "\xEF\xBB\xBF[Preferences]\nDataPath=/home/ana/M\xC3\xBCller Messungen/\nCompany=M\xFCller GmbH\n"
         "LastFile1=/home/ana/Halle \xE2\x82\xAC.xml\nSerialPort=4\n",
         "these lines are not UTF-8 and were read in the Windows code page: 3", "M\xC3\xBCller GmbH",
         "/home/ana/M\xC3\xBCller Messungen/"},
    };
    const QString file = settingsFile(gStrRegAppName);
    // The notice names this .bak path, and the file as first written is expected there byte for
    // byte.
    const QString copy = file + QStringLiteral(".bak");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tellEarlierNotices();
        clearStore();
        // A copy left by an earlier round is removed, so the copy checked is this round's.
        QFile::remove(copy);
        ASSERT_NO_FATAL_FAILURE(writeSettingsFile(c.text));
        // Made after the file is written and before the read, so the read's notice is the one
        // message it collects.
        FakeShell shell;

        clsOptions o;
        o.GetFromRegistry();
        EXPECT_EQ(o.CompanyName, QString::fromUtf8(c.company));
        EXPECT_EQ(o.SerialPortNumber, 4);
        if (c.dataPath) {
            EXPECT_EQ(o.DefaultDataDirectory, QString::fromUtf8(c.dataPath));
            // LastFile1 is no option field, yet its UTF-8 line is read as it is, beside the line
            // that is not UTF-8.
            EXPECT_EQ(stored(QStringLiteral("LastFile1")), QStringLiteral("/home/ana/Halle \u20ac.xml"));
        }
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages[0].prompt,
                  QStringLiteral("The settings file %1 could not be read as it is: %2. The settings it holds that could be "
                                 "read are used.\r\n\r\nThe file as it was is kept as %3; the next time settings are "
                                 "saved, the file is written without what could not be read.")
                      .arg(file, QLatin1String(c.problems), copy));
        EXPECT_EQ(shell.messages[0].style, MsgExclamation);
        // The kept copy holds the file exactly as it was written, before any save.
        EXPECT_EQ(fileBytes(copy), c.text);

        // Read again, nothing more is told; a save writes what was read, as UTF-8.
        clsOptions again;
        // A second read in the same run tells nothing more, as the message count after the save
        // shows.
        again.GetFromRegistry();
        o.blnPrintIntervals = false;
        o.SaveToRegistry();
        EXPECT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(stored(QStringLiteral("Company")), QString::fromUtf8(c.company));
        // The file now holds the company as UTF-8 bytes, the same bytes the case gives for the
        // expected name.
        EXPECT_TRUE(fileBytes(file).contains(QByteArray("Company=") + c.company + '\n'));
        if (c.dataPath) {
            EXPECT_TRUE(fileBytes(file).contains(QByteArray("DataPath=") + c.dataPath + '\n'));
            // The key that clsOptions does not read is written back too, unchanged.
            EXPECT_TRUE(fileBytes(file).contains("LastFile1=/home/ana/Halle \xE2\x82\xAC.xml\n"));
            clsOptions reread;
            reread.GetFromRegistry();
            // The rewritten file reads back the same data folder.
            EXPECT_EQ(reread.DefaultDataDirectory, QString::fromUtf8(c.dataPath));
        }
        // The save leaves the kept copy as it was.
        EXPECT_EQ(fileBytes(copy), c.text);
    }
    QFile::remove(copy);
}

// A settings file whose path holds the marks its messages fill ("^", "*") is
// named as it is: in the notice that it could not be read, with the copy kept
// or the copy that could not be, the reason after it. The path filled first had
// its "*" taken for the reason's mark.
TEST_F(OptionsTest, ASettingsPathHoldingAMessagesMarksIsToldAsItIs)
{
    const QString name = gStrRegAppName;
    // The guard puts the settings name back when the test body ends, also when an ASSERT ends it
    // early, and before TearDown runs.
    const auto restoreName = qScopeGuard([&name] { gStrRegAppName = name; });
    gStrRegAppName = QStringLiteral("Lu^me*tra #1");
    const QString file = OpenSettings()->fileName();
    const QString copy = file + QStringLiteral(".bak");
    // The name appears unchanged both as the folder and as the file name.
    ASSERT_TRUE(file.contains(QStringLiteral("Lu^me*tra #1/Lu^me*tra #1.ini"))) << qPrintable(file);
    const struct {
        const char *what;
        bool copyKept;
        // The whole notice expected, with the file, the copy and, in the second case, the system's
        // text for EISDIR filled in.
        QString told;
    } cases[] = {
        {"the copy kept", true,
         QStringLiteral("The settings file %1 could not be read as it is: these lines are neither a [section] nor a "
                        "setting and were left out: 2. The settings it holds that could be read are used.\r\n\r\nThe "
                        "file as it was is kept as %2; the next time settings are saved, the file is written without "
                        "what could not be read.")
             .arg(file, copy)},
        {"no copy kept", false,
         QStringLiteral("The settings file %1 could not be read as it is: these lines are neither a [section] nor a "
                        "setting and were left out: 2. The settings it holds that could be read are used.\r\n\r\nNo "
                        "copy of it could be kept as %2 (75: %3: %2), so it is not written over: settings changed now "
                        "are not stored until it is moved away or a copy of it can be kept.")
             .arg(file, copy, qt_error_string(EISDIR))},
    };
    // Counts the rounds for the file text.
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        tellEarlierNotices();
        clearStore();
        // Both a folder and a plain file at the copy's place are cleared.
        QDir(copy).removeRecursively();
        QFile::remove(copy);
        // In the second case a folder at the copy's path keeps the copy from being written, and
        // the notice carries the system's EISDIR text.
        if (!c.copyKept)
            ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral("/taken")));   // a folder where the copy would go
        // Each round's text its own, so that each is told.
        ASSERT_NO_FATAL_FAILURE(writeSettingsFile("[Preferences]\nhalf a line " + QByteArray::number(++round) + "\n"));
        FakeShell shell;
        clsOptions o;
        o.GetFromRegistry();
        ASSERT_EQ(shell.messages.size(), 1);
        // Compared as std::string so a mismatch shows both notices.
        EXPECT_EQ(shell.messages[0].prompt.toStdString(), c.told.toStdString());
    }
    // The guard restores the name only after this, and TearDown clears under the restored name, so
    // the odd-named folder is removed here.
    QDir(copy).removeRecursively();
    QFile::remove(copy);
    clearStore();
    QDir(QFileInfo(file).absolutePath()).removeRecursively();
}

// Without a copy beside it, a damaged file is not written over: the user is told,
// and a save says that it did not write. Once the user has taken the file away,
// a save writes a new one.
TEST_F(OptionsTest, ADamagedSettingsFileThatCannotBeKeptIsNotWrittenOver)
{
    tellEarlierNotices();
    const QString file = settingsFile(gStrRegAppName);
    const QString copy = file + QStringLiteral(".bak");
    QFile::remove(copy);
    // A folder at the copy's path means no copy can be written.
    ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral("/taken")));   // a folder where the copy would go
    // The file holds a byte that is not UTF-8, so reading it is told.
    const QByteArray text = "[Preferences]\nCompany=Nowhere \xFC Ltd\n";
    ASSERT_NO_FATAL_FAILURE(writeSettingsFile(text));
    FakeShell shell;

    clsOptions o;
    o.GetFromRegistry();
    ASSERT_EQ(shell.messages.size(), 1);
    // The notice says no copy could be kept at the .bak path.
    EXPECT_TRUE(shell.messages[0].prompt.contains(QStringLiteral("No copy of it could be kept as %1").arg(copy)))
        << qPrintable(shell.messages[0].prompt);
    o.CompanyName = QStringLiteral("Changed");
    try {
        // With no copy kept, the save must throw rather than write over the damaged file.
        o.SaveToRegistry();
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrPathFileAccess);
        // The message names the file and says the changes are kept for a later save.
        EXPECT_EQ(e.description(), QStringLiteral("The settings file %1 could not be read as it is and no copy of it "
                                                  "could be kept, so it is not written over.\r\n\r\nThe settings this "
                                                  "copy of CorvexPro changed are kept, and written the next time "
                                                  "settings are saved or when CorvexPro closes.")
                                       .arg(file));
    }
    // The file still holds exactly what was written before.
    EXPECT_EQ(fileBytes(file), text);

    // Once the file is gone there is nothing left to keep.
    ASSERT_TRUE(QFile::remove(file));
    // This save writes a new file with the change that was refused before.
    o.SaveToRegistry();
    clsOptions reread;
    reread.GetFromRegistry();
    EXPECT_EQ(reread.CompanyName, QStringLiteral("Changed"));
    // The folder at the copy's path is removed here; TearDown removes the settings file.
    QDir(copy).removeRecursively();
}
