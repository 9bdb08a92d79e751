// The binary command layer: the helpers that build requests and read records,
// and the three commands over a pseudo-terminal against a simulated meter.

#include "BinaryTesting.h"

#include "BinaryProtocol.h"
#include "DuringWait.h"
#include "FakeShell.h"
#include "LinkTesting.h"
#include "SerialLink.h"
#include "basSoftwareByFirm.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QtEndian>

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

using namespace bintest;

namespace {

constexpr int SilenceMs = 150;

QByteArray DoubleBytes(double value)
{
    QByteArray b(8, Qt::Uninitialized);
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint64>(bits, b.data());
    return b;
}

} // namespace

// ---------------------------------------------------------------------------
// Helpers

TEST(BinaryHelpers, LongToBytesIsLittleEndian)
{
    const struct {
        qint32 value;
        const char *hex;
    } cases[] = {
        {0, "00000000"},
        {1, "01000000"},
        {-1, "ffffffff"},
        {80, "50000000"},
        {32768, "00800000"},
        {0x12345678, "78563412"},
        {std::numeric_limits<qint32>::min(), "00000080"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LongToBytes(c.value), Hex(c.hex)) << c.value;
}

TEST(BinaryHelpers, RequestFrames)
{
    EXPECT_EQ(LogCountFrame(), Hex("02020003"));
    EXPECT_EQ(LogEntryFrame(1), Hex("020304010000" "0003"));
    EXPECT_EQ(MemoryReadFrame(2, 80), Hex("020408020000005000000003"));
    EXPECT_EQ(MemoryReadFrame(40000, 335), Hex("020408409c00004f01000003"));
}

TEST(BinaryHelpers, FormatDeviceDateTime)
{
    const struct {
        const char *name;
        QByteArray bytes;
        qsizetype offset;
        const char *text;
    } cases[] = {
        {"seconds first, hours third", Hex("051e0e190c13"), 0, "14:30:05 25/12/2019"},
        {"six zero bytes are no date", Hex("000000000000"), 0, "00:00:00 00/00/0000"},
        {"year byte 0 is 2000", Hex("010000010100"), 0, "00:00:01 01/01/2000"},
        {"wide byte keeps its digits", Hex("00007b010100"), 0, "123:00:00 01/01/2000"},
        {"at an offset", Hex("ffff051e0e190c13"), 2, "14:30:05 25/12/2019"},
        {"bytes beyond the end count as 0", Hex("051e0e"), 0, "14:30:05 00/00/2000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDeviceDateTime(c.bytes, c.offset), c.text) << c.name;
}

TEST(BinaryHelpers, Round2RoundsTheDecimalTextHalvesAwayInAnyLocale)
{
    const struct {
        double value;
        float expected;
    } cases[] = {
        {0, 0},
        {85, 85},
        {63.456, 63.46f},
        {63.454, 63.45f},
        {-3.14159, -3.14f},
        {2.675, 2.68f},     // just below 2.675 in binary, 2.675 as text
        {1.005, 1.01f},
        {-0.125, -0.13f},
        {0.004999, 0},
        {123456.789, 123456.79f},
    };
    const QLocale savedDefault;
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    for (const char *locale : {"C", "de_DE.UTF-8"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        std::setlocale(LC_ALL, locale);   // may be missing: the Qt default still changes
        for (const auto &c : cases)
            EXPECT_EQ(Round2(c.value), c.expected) << c.value << " in " << locale;
    }
    QLocale::setDefault(savedDefault);
    std::setlocale(LC_ALL, savedC.c_str());
}

// A level no single can hold is refused, never read as 0 (which would show as a
// plausible value and be saved).
TEST(BinaryHelpers, Round2RefusesALevelNoSingleCanHold)
{
    for (const double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 1e300, -3.5e38}) {
        try {
            Round2(value);
            ADD_FAILURE() << value << " was read";
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), ErrOverflow) << value;
        }
    }
}

TEST(BinaryHelpers, RecordFieldsByOffsetWithZerosBeyondTheEnd)
{
    const QByteArray bytes = LongToBytes(-2) + DoubleBytes(63.456) + Hex("051e0e190c13") + Hex("7f3412");
    const BinaryRecord r(bytes);
    EXPECT_EQ(r.longAt(0), -2);
    EXPECT_EQ(r.doubleAt(4), 63.456);
    EXPECT_EQ(r.dateTimeAt(12), "14:30:05 25/12/2019");
    EXPECT_EQ(r.byteAt(18), 0x7f);
    EXPECT_EQ(r.longAt(19), 0x1234) << "the missing high byte reads as 0";
    EXPECT_EQ(r.longAt(200), 0);
    EXPECT_EQ(r.doubleAt(200), 0.0);
    EXPECT_EQ(r.byteAt(-1), 0);

    const BinaryRecord shifted(bytes, 4);
    EXPECT_EQ(shifted.doubleAt(0), 63.456);
}

// ---------------------------------------------------------------------------
// Commands over the line

namespace {

class BinaryLinkTest : public ::testing::Test {
protected:
    void SetUp() override { OpenTestLink(meter.slavePath(), SilenceMs); }
    void TearDown() override { CloseTestLink(); }

    // A log whose memory is `size` bytes of a pattern (every byte value shows).
    BinaryLogImage patternLog(qint32 size, std::optional<qint32> reported = std::nullopt)
    {
        BinaryLogImage image;
        image.memory.resize(size);
        for (qint32 i = 0; i < size; ++i)
            image.memory[i] = char((i * 7 + i / 251) & 0xFF);
        image.entry = LongToBytes(reported.value_or(size)) + QByteArray(80, '\x11');
        return image;
    }

    // The meter's one log of 680 bytes (patternLog) read as a download reads it:
    // its count, its entry and its memory after a header of 80, each asked for
    // once and each whole.
    void expectTheLogReadOnce(const BinaryLogImage &image)
    {
        qint32 count = 0;
        EXPECT_EQ(ReadLogCount(count), BinaryStatus::Ok);
        EXPECT_EQ(count, 1);
        QByteArray entry;
        EXPECT_EQ(ReadLogEntry(0, 84, entry), BinaryStatus::Ok);
        EXPECT_EQ(entry, image.entry.left(84));
        QByteArray data;
        EXPECT_EQ(ReadLogMemory(0, 80, 680, data), BinaryStatus::Ok);
        EXPECT_EQ(data, image.memory.mid(80));
        EXPECT_EQ(meter.requestFrames(), (QList<QByteArray>{Hex("02020003"), EntryFrameBytes(0), MemoryFrameBytes(0, 80),
                                                            MemoryFrameBytes(0, 335), MemoryFrameBytes(0, 590)}));
        // Nothing is left on its way to the next case.
        EXPECT_TRUE(meter.line().waitUntilIdle(5000));
    }

    // The binary link has no silence of its own: the short one here must not
    // matter, however late a reply comes.
    BinaryInstrument meter{BinaryProfile::Tavera106};
    FakeShell shell;
};

// Longer than the silence that ends a reply to a text command.
constexpr int LateMs = 3 * SilenceMs;

} // namespace

TEST_F(BinaryLinkTest, LogCountIsThirtyTwoBits)
{
    const qint32 counts[] = {0, 3, 32767, 32768, 40000, -1, std::numeric_limits<qint32>::max()};
    for (qint32 reported : counts) {
        meter.setReportedLogCount(reported);
        meter.line().clearRecords();
        qint32 count = 12345;
        EXPECT_EQ(ReadLogCount(count), BinaryStatus::Ok) << reported;
        EXPECT_EQ(count, reported);
        EXPECT_EQ(meter.requestFrames(), QList<QByteArray>{Hex("02020003")}) << reported;
    }
}

TEST_F(BinaryLinkTest, LogEntryIsTheReplyBetweenItsFrameBytes)
{
    meter.addImage(patternLog(300));
    const BinaryLogImage second = BuildBinaryLog(BinaryProfile::Tavera106, LogContent(At(8, 0, 0, 1, 3, 2024), 2));
    meter.addImage(second);
    QByteArray entry;
    ASSERT_EQ(ReadLogEntry(1, 84, entry), BinaryStatus::Ok);
    EXPECT_EQ(entry, second.entry);
    EXPECT_EQ(meter.requestFrames(), QList<QByteArray>{Hex("0203040100000003")});
}

TEST_F(BinaryLinkTest, LogMemoryIsReadInPiecesOfAtMost255Bytes)
{
    const struct {
        qint32 header;
        qint32 dataBytes;   // total size - header
        QList<qint32> addresses;
    } cases[] = {
        {80, 0, {}},
        {80, 1, {80}},
        {80, 255, {80}},
        {80, 256, {80, 335}},
        {76, 600, {76, 331, 586}},
        {72, 1000, {72, 327, 582, 837}},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "header " << c.header << ", data " << c.dataBytes);
        const BinaryLogImage image = patternLog(c.header + c.dataBytes);
        meter.addImage(image);
        meter.line().clearRecords();
        QByteArray data;
        ASSERT_EQ(ReadLogMemory(index, c.header, c.header + c.dataBytes, data), BinaryStatus::Ok);
        EXPECT_EQ(data, image.memory.mid(c.header));
        QList<QByteArray> expected;
        for (qint32 a : c.addresses)
            expected.append(MemoryFrameBytes(index, a));
        EXPECT_EQ(meter.requestFrames(), expected);
        ++index;
    }
}

TEST_F(BinaryLinkTest, SurplusReplyBytesStayOutOfTheData)
{
    // Bytes after the frame (the next thing on the line) are no part of the log.
    const BinaryLogImage image = patternLog(80 + 600);
    meter.addImage(image);
    SimulatedInstrument::Faults faults;
    faults.extra = Hex("aabbcc");
    meter.line().setFaults(faults);
    QByteArray data;
    ASSERT_EQ(ReadLogMemory(0, 80, 680, data), BinaryStatus::Ok);
    EXPECT_EQ(data, image.memory.mid(80));
}

// Each request goes out once, and its reply is awaited until it has its length,
// however late it starts or however long it pauses: a late reply is never taken
// for the next request's.
TEST_F(BinaryLinkTest, EachRequestGoesOutOnceAndItsReplyIsAwaitedHoweverLate)
{
    const BinaryLogImage image = patternLog(80 + 600);
    meter.addImage(image);
    using Faults = SimulatedInstrument::Faults;
    const auto secondPiece = [](const Faults &f) {
        return BinaryInstrument::FaultsFor([f](const BinaryRequest &r) {
            return r.command == 4 && r.address == 335 ? std::optional<Faults>(f) : std::nullopt;
        });
    };
    // Every reply late: the downloads' own tests.
    const struct {
        const char *name;
        int silenceMs;   // the link's silence for text commands meanwhile
        BinaryInstrument::FaultsFor faults;
    } cases[] = {
        {"the second piece late", SilenceMs, secondPiece({.replyDelayMs = LateMs})},
        {"a pause inside the second piece", SilenceMs, secondPiece({.gapAfter = 100, .gapMs = LateMs})},
        {"the second piece 1.7 s late, under the real silence of 1.5 s", 1500, secondPiece({.replyDelayMs = 1700})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetSilenceInterval(c.silenceMs);
        meter.setFaultsFor(c.faults);
        meter.line().clearRecords();

        expectTheLogReadOnce(image);
    }
}

// The three leading bytes and the trailing byte of a reply are not examined:
// whatever a meter puts there, the payload is taken by position, at once.
TEST_F(BinaryLinkTest, AnyFrameBytesAreTakenAndThePayloadReadByPosition)
{
    const BinaryLogImage image = patternLog(80 + 600);
    meter.addImage(image);
    using Framing = std::function<QByteArray(QByteArray)>;
    const auto setByte = [](qsizetype at, char value) {
        return Framing([at, value](QByteArray r) {
            r[at < 0 ? r.size() + at : at] = value;
            return r;
        });
    };
    const struct {
        const char *name;
        Framing framing;
    } cases[] = {
        {"another start byte", setByte(0, '\x7F')},
        {"another command byte", setByte(1, '\x09')},
        {"another length byte", setByte(2, '\xFE')},
        {"another end byte", setByte(-1, '\x00')},
        {"every frame byte FF",
         [](QByteArray r) { return QByteArray(3, '\xFF') + r.mid(3, r.size() - 4) + '\xFF'; }},
        {"stray bytes after the payload", [](QByteArray r) { return r.insert(r.size() - 1, "\xAA\xBB"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        meter.line().clearRecords();
        meter.setTamper([framing = c.framing](const BinaryRequest &, const QByteArray &reply) { return framing(reply); });
        expectTheLogReadOnce(image);
    }
}

TEST(BinaryHelpers, ALogCountBeyondTheMemoryIsRefused)
{
    InitFirm(QStringLiteral("Halwick Group Ltd"), QStringLiteral("CorvexPro"));
    // 8 MiB of logs of at least 240 bytes: 34952 of them at most.
    const qint32 most = qint32(kMaxLogMemoryBytes / 240);
    EXPECT_TRUE(LogCountProblem(0, 240).isEmpty());
    EXPECT_TRUE(LogCountProblem(-1, 240).isEmpty()) << "none is no log";
    EXPECT_TRUE(LogCountProblem(most, 240).isEmpty());
    EXPECT_EQ(LogCountProblem(most + 1, 240),
              QStringLiteral("The instrument reports %1 logs, more than its memory can hold.").arg(most + 1));
    EXPECT_FALSE(LogCountProblem(std::numeric_limits<qint32>::max(), 200).isEmpty());
    ResetBranding();
}

TEST_F(BinaryLinkTest, ImplausibleSizesAreRefusedBeforeAnythingIsSent)
{
    meter.addImage(patternLog(400));
    const struct {
        const char *name;
        qint32 header;
        qint32 total;
        BinaryStatus status;
    } cases[] = {
        {"below the header", 80, 79, BinaryStatus::Rejected},
        {"negative", 80, -5, BinaryStatus::Rejected},
        {"beyond any instrument's memory", 80, qint32(80 + kMaxLogMemoryBytes + 1), BinaryStatus::Rejected},
        {"largest Long", 80, std::numeric_limits<qint32>::max(), BinaryStatus::Rejected},
        {"header alone", 80, 80, BinaryStatus::Ok},
    };
    for (const auto &c : cases) {
        QByteArray data = "stale";
        EXPECT_EQ(ReadLogMemory(0, c.header, c.total, data), c.status) << c.name;
        EXPECT_TRUE(data.isEmpty()) << c.name;
        EXPECT_EQ(LogSizeProblem(c.header, c.total).isEmpty(), c.status == BinaryStatus::Ok) << c.name;
    }
    EXPECT_EQ(meter.line().requestCount(), 0);
}

// A reply that does not come whole holds the read until the user stops it (the
// abort flag): no time-out gives up on it and no request goes out again. Only the
// line's own failure ends it otherwise.
TEST_F(BinaryLinkTest, AReplyThatDoesNotComeWholeIsAwaitedUntilTheUserStops)
{
    meter.addImage(patternLog(80 + 600));
    const auto secondPiece = [](const BinaryRequest &r) { return r.command == 4 && r.address == 335; };
    using Faults = SimulatedInstrument::Faults;
    const struct {
        const char *name;
        BinaryInstrument::Tamper tamper;
        BinaryInstrument::FaultsFor faults;
        bool cancel;
        BinaryStatus status;
    } cases[] = {
        {"second piece short",
         [](const BinaryRequest &r, const QByteArray &reply) { return r.address == 335 ? reply.left(100) : reply; },
         {}, true, BinaryStatus::Aborted},
        {"second piece silent",
         [](const BinaryRequest &r, const QByteArray &reply) { return r.address == 335 ? QByteArray() : reply; }, {},
         true, BinaryStatus::Aborted},
        // Last: the line stays dead.
        {"the line hangs up in the middle of the second piece", {},
         [](const BinaryRequest &r) {
             return r.address == 335 ? std::optional<Faults>(Faults{.hangUpAfter = 50}) : std::nullopt;
         },
         false, BinaryStatus::Error},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        meter.line().clearRecords();
        meter.setTamper(c.tamper);
        meter.setFaultsFor(c.faults);
        gBlnAbort = false;
        // The user gives up long after the silence that ends a text reply.
        std::optional<DuringWait> user;
        if (c.cancel)
            user.emplace([&] { return meter.waitedFor(secondPiece, 4 * LateMs); }, [] { gBlnAbort = true; });
        QByteArray data = "stale";
        EXPECT_EQ(ReadLogMemory(0, 80, 680, data), c.status);
        EXPECT_TRUE(data.isEmpty());
        if (user) {
            EXPECT_TRUE(user->done());
        }
        EXPECT_EQ(meter.requestFrames(), (QList<QByteArray>{MemoryFrameBytes(0, 80), MemoryFrameBytes(0, 335)}));
        gBlnAbort = false;
    }
}
