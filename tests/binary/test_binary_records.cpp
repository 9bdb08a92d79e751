// Turning list entries and log memory into logs, for the four record layouts:
// images built by the simulated meter from values, decoded without a line.

#include "BinaryTesting.h"

#include "AppError.h"
#include "BinaryLogRecords.h"
#include "basCaptions.h"
#include "basSoftwareByFirm.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace bintest;

namespace {

BinaryFamily FamilyFor(BinaryProfile p)
{
    switch (p) {
    case BinaryProfile::Tavera106: return BinaryFamily::Tavera;
    case BinaryProfile::Tavera105: return BinaryFamily::TaveraEarly;
    case BinaryProfile::Brevan101: return BinaryFamily::Brevan;
    case BinaryProfile::Brevan100: return BinaryFamily::BrevanEarly;
    }
    // Reached only for a value outside the four enumerators, which falls back to the Tavera
    // family.
    return BinaryFamily::Tavera;
}

bool IsTavera(BinaryProfile p)
{
    // Both Tavera profiles count as Tavera; the two Brevan profiles do not.
    return p == BinaryProfile::Tavera106 || p == BinaryProfile::Tavera105;
}

class RecordsTest : public ::testing::TestWithParam<BinaryProfile> {
protected:
    // Branding and caption globals are set before every case and branding is reset after it, so
    // each profile parameter starts from the same state.
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick Group Ltd"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
    }
    void TearDown() override { ResetBranding(); }

    BinaryProfile profile() const { return GetParam(); }
    // The Brevan default is one model; Brevan tests pass other model names because their range,
    // location and exposure decoding follow the model.
    QString defaultName() const { return IsTavera(profile()) ? QStringLiteral("Tavera S") : QStringLiteral("TK216L"); }

    // A log of the instrument `insName` built from the image of `content`. With
    // `marked`, the fields a code may leave alone start with recognisable values.
    std::shared_ptr<clsLog> decode(const BinaryLogContent &content, QString insName = QString(), bool marked = true)
    {
        // Builds the meter image for the current profile and decodes it in the order the program
        // uses: the name from the list entry, then the entry's fields, then the memory with its
        // header cut off. The marked values let a test tell a field a code left alone ("keep",
        // "10ms") from one it set or cleared.
        auto log = std::make_shared<clsLog>();
        log->InsName = insName.isEmpty() ? defaultName() : insName;
        if (marked) {
            log->Range = QStringLiteral("keep");
            log->Region = QStringLiteral("keep");
            log->setLocationType(QStringLiteral("keep"));
            log->setTimeWeightA(QStringLiteral("10ms"));
            log->setTimeWeightB(QStringLiteral("10ms"));
        }
        // The log's name is taken from the list entry before the entry is applied, so it does not
        // depend on the memory.
        const BinaryLogImage image = BuildBinaryLog(profile(), content);
        const BinaryFamily family = FamilyFor(profile());
        log->Name = BinaryLogName(family, image.entry);
        ApplyBinaryLogEntry(*log, family, image.entry);
        // The EXPECT checks that the size the entry announces matches the length of the image
        // built, so the builder and the decoder agree on layout sizes before the records are read.
        const qint32 header = LayoutOf(family).headerSize;
        EXPECT_EQ(BinaryLogSize(image.entry), image.memory.size());
        // Only the bytes after the header are passed; the header's size comes from the family
        // layout, not the profile.
        ApplyBinaryLogMemory(*log, family, image.entry, image.memory.mid(header));
        return log;
    }
};

// One decoding check: set changes one field of the content, get reads the decoded field back as
// text, and expected is that text.
struct CodeCase {
    const char *name;
    std::function<void(BinaryLogContent &)> set;
    std::function<QString(const clsLog &)> get;
    QString expected;
};

void RunCodeCases(const std::vector<CodeCase> &cases, const std::function<std::shared_ptr<clsLog>(const BinaryLogContent &)> &decode)
{
    for (const CodeCase &c : cases) {
        // Each case starts from fresh content with no intervals, so a field set by one case never
        // reaches the next.
        BinaryLogContent content = LogContent(At(8, 0, 0, 1, 3, 2024), 0);
        c.set(content);
        // The case name goes with the failure, since every case runs in the same loop.
        EXPECT_EQ(c.get(*decode(content)), c.expected) << c.name;
    }
}

QString RangeOf(const clsLog &log) { return log.Range; }
QString RegionOf(const clsLog &log) { return log.Region; }
QString ThresholdOf(const clsLog &log) { return log.Threshold; }
QString LocationOf(const clsLog &log) { return log.objLogShared->LocationType; }
QString TimeAOf(const clsLog &log) { return log.TimeWeightA(); }
QString TimeBOf(const clsLog &log) { return log.TimeWeightB(); }
QString FreqBOf(const clsLog &log) { return log.FreqWeightB(); }
// QString::number gives 7.5 hours as "7.5" and zero as "0".
QString ExposureOf(const clsLog &log) { return QString::number(log.objLogOptions.ExposureTime); }

} // namespace

// ---------------------------------------------------------------------------
// Every layout

TEST_P(RecordsTest, LogsCarryTheirValuesRoundedAndTheirIntervalsDated)
{
    // Each case gives the expected start stamps of its intervals. For example, 90000 s is 25
    // hours, so 12:00 on 28/02 steps to 13:00 on 29/02 and then 14:00 on 01/03. With 600 s the
    // stamps cross midnight into a new year, and a log with no intervals expects no stamps.
    const struct {
        const char *name;
        BinaryLogContent content;
        QStringList stamps;
    } cases[] = {
        {"channel B and a third Ln, across midnight",
         LogContent(At(23, 50, 0, 31, 12, 2019), 3, 600, true, 5),
         {"31/12/2019 23:50:00", "01/01/2020 00:00:00", "01/01/2020 00:10:00"}},
        {"channel A only", LogContent(At(8, 0, 0, 1, 3, 2024), 2, 60), {"01/03/2024 08:00:00", "01/03/2024 08:01:00"}},
        {"intervals longer than a day, over a leap day",
         LogContent(At(12, 0, 0, 28, 2, 2024), 3, 90000, false, 1),
         {"28/02/2024 12:00:00", "29/02/2024 13:00:00", "01/03/2024 14:00:00"}},
        {"header and cumulative record only", LogContent(At(9, 15, 30, 5, 6, 2021), 0), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Unmarked, so the header is checked against what decoding wrote, not against marker
        // values.
        const auto log = decode(c.content, QString(), false);
        ExpectHeader(*log, profile(), c.content);
        ExpectRecords(*log, profile(), c.content, c.stamps);
    }
}

TEST_P(RecordsTest, AnyOverloadByteMarksTheLog)
{
    // The early Brevan profile has eight overload bytes and the others two. Index -1 sets none, so
    // the flag must stay false; each real index alone must set it.
    const int bytes = profile() == BinaryProfile::Brevan100 ? 8 : 2;
    for (int i = -1; i < bytes; ++i) {
        BinaryLogContent content = LogContent(At(8, 0, 0, 1, 3, 2024), 1, 60, true);
        content.cumulative.overloadByte = i;
        EXPECT_EQ(decode(content)->IsLoggingOverLoaded, i >= 0) << "byte " << i;
    }
}

TEST_P(RecordsTest, NumbersBeyondSixteenBitsAreAnOverflow)
{
    // Each value lies outside the signed 16-bit range of -32768 to 32767, so decoding must throw
    // AppError with ErrOverflow. ADD_FAILURE catches a decode that returns instead.
    const struct {
        const char *name;
        std::function<void(BinaryLogContent &)> set;
    } cases[] = {
        {"criterion", [](BinaryLogContent &s) { s.criterion = 32768; }},
        {"exchange rate", [](BinaryLogContent &s) { s.exchange = -40000; }},
        {"third Ln percentile", [](BinaryLogContent &s) { s.ln3 = 70000; }},
    };
    for (const auto &c : cases) {
        BinaryLogContent content = LogContent(At(8, 0, 0, 1, 3, 2024), 1);
        c.set(content);
        try {
            decode(content);
            ADD_FAILURE() << c.name << " was taken";
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), ErrOverflow) << c.name;
        }
    }
    // 32767, the largest 16-bit value, must decode unchanged.
    BinaryLogContent largest = LogContent(At(8, 0, 0, 1, 3, 2024), 1);
    largest.criterion = 32767;
    EXPECT_EQ(decode(largest)->Criterion, 32767);
}

TEST_P(RecordsTest, DataShorterThanItsRecordsReadsAsZeros)
{
    // The entry announces two intervals, but the data passed starts after them, at header plus two
    // interval sizes, and holds only 20 bytes of the cumulative record.
    const BinaryLogContent content = LogContent(At(8, 0, 0, 1, 3, 2024), 2);
    const BinaryLogImage image = BuildBinaryLog(profile(), content);
    const BinaryFamily family = FamilyFor(profile());
    const BinaryLayout layout = LayoutOf(family);
    // Only the first 20 bytes of the cumulative record.
    const QByteArray data = image.memory.mid(layout.headerSize + 2 * layout.intervalSize, 20);
    auto log = std::make_shared<clsLog>();
    log->InsName = defaultName();
    ApplyBinaryLogEntry(*log, family, image.entry);
    ApplyBinaryLogMemory(*log, family, image.entry, data);
    // No interval is read from data that does not hold it, yet the end stamp still matches the
    // content, and the cumulative SEL and Ln values read as zero.
    EXPECT_EQ(log->LogIntervals.Count(), 0);
    EXPECT_EQ(Stamp(log->EndDate, log->EndTime), Stamp(content.cumulative.end));
    EXPECT_EQ(log->SELCumA().Value(), 0.0f);
    EXPECT_EQ(log->LnCumA(2, 0).Value(), 0.0f);
}

// Test names carry ProfileName, so a failure shows which layout broke.
INSTANTIATE_TEST_SUITE_P(Profiles, RecordsTest,
                         ::testing::Values(BinaryProfile::Tavera106, BinaryProfile::Tavera105,
                                           BinaryProfile::Brevan101, BinaryProfile::Brevan100),
                         [](const auto &info) { return std::string(ProfileName(info.param)); });

// ---------------------------------------------------------------------------
// Codes of the Tavera meters

class TaveraCodesTest : public RecordsTest {};

TEST_P(TaveraCodesTest, CodesBecomeTextsAndUnknownCodesLeaveTheField)
{
    // Only the Tavera106 profile decodes a region; Tavera105 leaves the marked "keep".
    const bool region = profile() == BinaryProfile::Tavera106;
    // Unknown codes (range 5, region 7, location 9, time weighting 3) leave the marked field.
    // Location 3 clears it to "". Threshold -1 and 0 both read "Off", and the environmental
    // location empties the threshold. Without channel B, its weightings stay at the mark or read
    // "".
    const std::vector<CodeCase> cases = {
        {"threshold -1", [](BinaryLogContent &s) { s.threshold = -1; }, ThresholdOf, "Off"},
        {"threshold 0", [](BinaryLogContent &s) { s.threshold = 0; }, ThresholdOf, "Off"},
        {"threshold 75", [](BinaryLogContent &s) { s.threshold = 75; }, ThresholdOf, "75"},
        {"threshold at an environmental location", [](BinaryLogContent &s) { s.threshold = 75; s.location = 1; }, ThresholdOf, ""},
        {"range 0", [](BinaryLogContent &s) { s.range = 0; }, RangeOf, "Low"},
        {"range 2", [](BinaryLogContent &s) { s.range = 2; }, RangeOf, "High"},
        {"range 5", [](BinaryLogContent &s) { s.range = 5; }, RangeOf, "keep"},
        {"region 0", [](BinaryLogContent &s) { s.region = 0; }, RegionOf, region ? "EU" : "keep"},
        {"region 2", [](BinaryLogContent &s) { s.region = 2; }, RegionOf, region ? "CUSTOM" : "keep"},
        {"region 7", [](BinaryLogContent &s) { s.region = 7; }, RegionOf, "keep"},
        {"location 1", [](BinaryLogContent &s) { s.location = 1; }, LocationOf, "Environmental"},
        {"location 2", [](BinaryLogContent &s) { s.location = 2; }, LocationOf, "All Parameters"},
        {"location 3", [](BinaryLogContent &s) { s.location = 3; }, LocationOf, ""},
        {"location 9", [](BinaryLogContent &s) { s.location = 9; }, LocationOf, "keep"},
        {"time weighting A 0", [](BinaryLogContent &s) { s.timeWeightA = 0; }, TimeAOf, "Fast"},
        {"time weighting A 2", [](BinaryLogContent &s) { s.timeWeightA = 2; }, TimeAOf, "Impulse"},
        {"time weighting A 3", [](BinaryLogContent &s) { s.timeWeightA = 3; }, TimeAOf, "10ms"},
        {"time weighting B 0", [](BinaryLogContent &s) { s.channelB = 1; s.timeWeightB = 0; }, TimeBOf, "Fast"},
        {"time weighting B 3", [](BinaryLogContent &s) { s.channelB = 1; s.timeWeightB = 3; }, TimeBOf, "10ms"},
        {"time weighting B without channel B", [](BinaryLogContent &s) { s.channelB = 0; s.timeWeightB = 0; }, TimeBOf, "10ms"},
        {"frequency weighting B 0", [](BinaryLogContent &s) { s.channelB = 1; s.freqWeightB = 0; }, FreqBOf, "C"},
        {"frequency weighting B 2", [](BinaryLogContent &s) { s.channelB = 1; s.freqWeightB = 2; }, FreqBOf, "A"},
        {"frequency weighting B without channel B", [](BinaryLogContent &s) { s.channelB = 0; s.freqWeightB = 0; }, FreqBOf, ""},
        // A Tavera log always states its exposure time, at any location.
        {"exposure at an environmental location", [](BinaryLogContent &s) { s.location = 1; }, ExposureOf, "7.5"},
        {"no exposure", [](BinaryLogContent &s) { s.cumulative.exposureSecs = 0; }, ExposureOf, "0"},
    };
    // Each case decodes with the default name and marked fields.
    RunCodeCases(cases, [this](const BinaryLogContent &s) { return decode(s); });
}

// Only the two Tavera profiles run these cases.
INSTANTIATE_TEST_SUITE_P(Profiles, TaveraCodesTest, ::testing::Values(BinaryProfile::Tavera106, BinaryProfile::Tavera105),
                         [](const auto &info) { return std::string(ProfileName(info.param)); });

// ---------------------------------------------------------------------------
// Codes of the Brevan meters, which depend on the model

class BrevanCodesTest : public RecordsTest {};

TEST_P(BrevanCodesTest, RangeAndLocationByModel)
{
    // The model order here is the column order of the range and location arrays below.
    const char *models[] = {"TK216L", "TK116L", "TK116X", "TK257L"};
    const struct {
        qint32 code;
        const char *range[4];
        const char *location[4];
    } cases[] = {
        {0, {"35-100", "30-100", "20-90", "70-140"}, {"IND", "IND", "ENV", "IND"}},
        {1, {"50-120", "50-120", "40-110", "70-140"}, {"ENV", "ENV", "ENV", "IND"}},
        {2, {"70-140", "70-140", "60-130", "70-140"}, {"All", "All", "ENV", "IND"}},
        {3, {"keep", "keep", "keep", "70-140"}, {"", "", "ENV", "IND"}},
        {9, {"keep", "keep", "keep", "70-140"}, {"keep", "keep", "ENV", "IND"}},
    };
    // Every code runs on every model. TK257L reads "70-140" and "IND" for any code, and TK116X
    // reads location "ENV" for any code. On the other models, code 3 clears the location while 9
    // leaves "keep", and both leave the range at "keep".
    for (const auto &c : cases) {
        for (int m = 0; m < 4; ++m) {
            BinaryLogContent content = LogContent(At(8, 0, 0, 1, 3, 2024), 0);
            content.range = c.code;
            content.location = c.code;
            // The model is passed as the instrument name, since the range and location texts
            // follow it.
            const auto log = decode(content, QString::fromLatin1(models[m]));
            EXPECT_EQ(log->Range, c.range[m]) << models[m] << " code " << c.code;
            EXPECT_EQ(log->objLogShared->LocationType, c.location[m]) << models[m] << " code " << c.code;
            // Only the environmental code of the plain models clears the threshold.
            EXPECT_EQ(log->Threshold, c.code == 1 && m < 2 ? "" : "75") << models[m] << " code " << c.code;
        }
    }
}

TEST_P(BrevanCodesTest, ExposureTimeOnlyAtWorkAndWhenMeasured)
{
    // Exposure is given in seconds and read in hours: 27000 / 3600 = 7.5 and 5400 / 3600 = 1.5. A
    // zero exposure, or a location where the model does not take it, leaves the default of 8.
    const struct {
        const char *model;
        qint32 location;
        qint32 exposure;
        float hours;   // 8: the default left alone
    } cases[] = {
        {"TK216L", 0, 27000, 7.5f},
        {"TK216L", 2, 27000, 7.5f},
        {"TK216L", 1, 27000, 8.0f},
        {"TK216L", 3, 27000, 8.0f},
        {"TK216L", 0, 0, 8.0f},
        {"TK257L", 1, 5400, 1.5f},
        {"TK116X", 0, 27000, 8.0f},
    };
    // One interval per case, with only the location and exposure changed from the fresh content.
    for (const auto &c : cases) {
        BinaryLogContent content = LogContent(At(8, 0, 0, 1, 3, 2024), 1);
        content.location = c.location;
        content.cumulative.exposureSecs = c.exposure;
        EXPECT_FLOAT_EQ(decode(content, QString::fromLatin1(c.model))->objLogOptions.ExposureTime, c.hours)
            << c.model << " location " << c.location << " exposure " << c.exposure;
    }
}

TEST_P(BrevanCodesTest, ThresholdAndWeightings)
{
    // The early Brevan firmware decodes some codes differently, so those cases expect different
    // texts for it.
    const bool early = profile() == BinaryProfile::Brevan100;
    // Unlike the Tavera meters, a Brevan threshold of -1 is kept as "-1". With channel B, the
    // early profile's time weighting B code 0 comes out as channel A's "Impulse", and its
    // frequency weighting B code 0 as "A"; the later profile gives "Fast" and "C".
    const std::vector<CodeCase> cases = {
        {"threshold 0", [](BinaryLogContent &s) { s.threshold = 0; }, ThresholdOf, "Off"},
        {"threshold -1", [](BinaryLogContent &s) { s.threshold = -1; }, ThresholdOf, "-1"},
        {"time weighting A 2", [](BinaryLogContent &s) { s.timeWeightA = 2; }, TimeAOf, "Impulse"},
        {"time weighting A 3", [](BinaryLogContent &s) { s.timeWeightA = 3; }, TimeAOf, "10ms"},
        // The early firmware reads a whole Long: 01 01 00 00 is no code.
        {"time weighting A 257", [](BinaryLogContent &s) { s.timeWeightA = 257; }, TimeAOf, early ? "10ms" : "Slow"},
        {"time weighting B 0", [](BinaryLogContent &s) { s.channelB = 1; s.timeWeightA = 2; s.timeWeightB = 0; }, TimeBOf,
         early ? "Impulse" : "Fast"},
        {"frequency weighting B 0", [](BinaryLogContent &s) { s.channelB = 1; s.freqWeightB = 0; }, FreqBOf, early ? "A" : "C"},
        {"frequency weighting B 2", [](BinaryLogContent &s) { s.channelB = 1; s.freqWeightB = 2; }, FreqBOf, "A"},
        {"no channel B", [](BinaryLogContent &s) { s.channelB = 0; s.timeWeightB = 0; }, TimeBOf, "10ms"},
    };
    // The same marked, default-named decode as the Tavera cases.
    RunCodeCases(cases, [this](const BinaryLogContent &s) { return decode(s); });
}

// Only the two Brevan profiles run these cases.
INSTANTIATE_TEST_SUITE_P(Profiles, BrevanCodesTest, ::testing::Values(BinaryProfile::Brevan101, BinaryProfile::Brevan100),
                         [](const auto &info) { return std::string(ProfileName(info.param)); });
