// Finding the instrument: the three probes and their replies, the order in which
// the ports are tried, what the user is told when nothing is found, Cancel during
// a probe, and setting a hand-held meter's clock. The program's real serial port
// talks to simulated instruments on pseudo-terminals.

#include "DownloadBench.h"

#include "AcquisitionBusy.h"
#include "AppError.h"
#include "DuringWait.h"
#include "basSoftwareByFirm.h"
#include "clsInsData.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <stdexcept>

using namespace bench;

namespace {

// ---------------------------------------------------------------------------
// Reading the probes' replies

struct Identity {
    QString name;
    QString serial;
    qint16 type = 0;
    float firmware = 0;
};

void ExpectIdentity(const clsInsData &data, const Identity &expected)
{
    EXPECT_EQ(data.InsName(), expected.name);
    EXPECT_EQ(data.InsSerial, expected.serial);
    EXPECT_EQ(data.InsType, expected.type);
    EXPECT_EQ(data.FirmwareVersion, expected.firmware);
}

// Reads a reply into a new data set; false when the reply could not be read.
bool Read(clsInsData &data, int probe, const QByteArray &reply)
{
    try {
        switch (probe) {
        case 1: return data.ReadProbe1(reply);
        case 2: return data.ReadProbe2(reply);
        default: return data.ReadProbe3(reply);
        }
    } catch (const AppError &) {
        return false;
    }
}

struct ReplyCase {
    const char *what;
    int probe;
    QByteArray reply;
    bool readable;
    Identity expected;
};

TEST(ProbeReplies, FieldsOfEachReply)
{
    // Names of the binary meters by type code, as the program's model table gives them.
    const auto model = [](int code) { return GetTaveraModelName(code); };
    const ReplyCase cases[] = {
        // Probe 1, 16 bytes: firmware x 100, type code, serial number.
        {"firmware 106, code 2, serial 421", 1, BinaryIdentity(106, 2, 421), true, {model(2), "421", 0, 1.06f}},
        {"firmware 105 is 1.05 exactly", 1, BinaryIdentity(105, 0, 1), true, {model(0), "1", 0, 1.05f}},
        {"code 5, last of the model table", 1, BinaryIdentity(100, 5, 9), true, {model(5), "9", 0, 1.0f}},
        {"code 117 is the 116X", 1, BinaryIdentity(212, 117, 3001), true, {"TK116X", "3001", 0, 2.12f}},
        {"code 116", 1, BinaryIdentity(100, 116, 1), true, {"TK116L", "1", 0, 1.0f}},
        {"code 216", 1, BinaryIdentity(100, 216, 1), true, {"TK216L", "1", 0, 1.0f}},
        {"code 257", 1, BinaryIdentity(100, 257, 1), true, {"TK257L", "1", 0, 1.0f}},
        {"code 6, just past the model table", 1, BinaryIdentity(100, 6, 1), true, {"TK6L", "1", 0, 1.0f}},
        {"negative code", 1, BinaryIdentity(100, -1, 1), true, {"TK-1L", "1", 0, 1.0f}},
        {"negative serial number", 1, BinaryIdentity(100, 216, -42), true, {"TK216L", "-42", 0, 1.0f}},
        {"15 bytes: just long enough", 1, BinaryIdentity(100, 216, 77).left(15), true, {"TK216L", "77", 0, 1.0f}},
        {"17 bytes: the short layout", 1, BinaryIdentity(100, 257, 8) + 'x', true, {"TK257L", "8", 0, 1.0f}},
        {"19 bytes: the short layout", 1, BinaryIdentity(100, 257, 8) + "xyz", true, {"TK257L", "8", 0, 1.0f}},
        {"21 bytes: the short layout", 1, BinaryIdentity20(100, 3, 8, 216) + 'x', true, {"TK216L", "3", 0, 1.0f}},
        {"14 bytes: no serial number", 1, BinaryIdentity(100, 216, 77).left(14), false, {}},
        {"4 bytes", 1, QByteArray::fromHex("06060606"), false, {}},
        // Probe 1, 20 bytes: the type code and serial number four bytes further on.
        {"20 bytes, code 3", 1, BinaryIdentity20(106, 3, 555), true, {model(3), "555", 0, 1.06f}},
        {"20 bytes, code 0", 1, BinaryIdentity20(106, 0, 555), true, {model(0), "555", 0, 1.06f}},
        {"20 bytes, code 117 names nothing", 1, BinaryIdentity20(106, 117, 555, 2), true, {"", "555", 0, 1.06f}},
        {"20 bytes, code 216 names nothing", 1, BinaryIdentity20(106, 216, 555, 2), true, {"", "555", 0, 1.06f}},
        {"20 bytes, code 6 names nothing", 1, BinaryIdentity20(106, 6, 555, 2), true, {"", "555", 0, 1.06f}},
        // Probe 2: a leading byte, then name and serial number up to carriage returns.
        {"name and serial", 2, LoggerIdentity("MARLET 2", "51234"), true, {"MARLET 2", "51234", 0, 0}},
        {"blanks around the name", 2, LoggerIdentity("  MARLET 2 ", "7"), true, {"MARLET 2", "7", 0, 0}},
        {"text after the serial", 2, LoggerIdentity("MARLET", "7") + "tail\r", true, {"MARLET", "7", 0, 0}},
        {"no second carriage return", 2, QByteArray("\x06" "MARLET\r" "123"), true, {"MARLET", "", 0, 0}},
        {"no carriage return", 2, QByteArray("\x06" "MARLET 123"), true, {"", "", 0, 0}},
        {"empty name", 2, QByteArray("\x06\r" "99\r"), true, {"", "99", 0, 0}},
        // Probe 3: the frame stripped, four digits of type, then the name.
        {"type and name", 3, HandheldIdentity("0120TK120 METER"), true, {"TK120 METER", "", 120, 0}},
        {"blanks after the name", 3, HandheldIdentity("0111TK111   "), true, {"TK111", "", 111, 0}},
        {"type only", 3, HandheldIdentity("0221"), true, {"", "", 221, 0}},
        {"blanks around the type", 3, HandheldIdentity(" 12 TK156"), true, {"TK156", "", 12, 0}},
        // The type is the number its four characters begin with, rounded; 0
        // when they begin with none.
        {"digits then letters", 3, HandheldIdentity("12ABTK156"), true, {"TK156", "", 12, 0}},
        {"a letter O for a nought", 3, HandheldIdentity("006OTK156"), true, {"TK156", "", 6, 0}},
        {"no digits", 3, HandheldIdentity("ABCDTK156"), true, {"TK156", "", 0, 0}},
        {"a fraction", 3, HandheldIdentity("12.6TK154"), true, {"TK154", "", 13, 0}},
        {"infinity as a Windows program wrote it", 3, HandheldIdentity("1.#INFTK154"), true, {"NFTK154", "", 1, 0}},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.what);
        clsInsData data;
        EXPECT_EQ(Read(data, c.probe, c.reply), c.readable);
        ExpectIdentity(data, c.expected);
    }
}

TEST(ProbeReplies, FieldsNotInTheReplyKeepTheirValues)
{
    const struct {
        const char *what;
        int probe;
        QByteArray reply;
        Identity expected;
    } cases[] = {
        {"20 bytes with a code of no model", 1, BinaryIdentity20(300, 9, 12), {"EARLIER", "12", 7, 3.0f}},
        {"logger without its serial number", 2, QByteArray("\x06" "MARLET\r" "1"), {"MARLET", "OLD", 7, 0.5f}},
        {"hand-held meter", 3, HandheldIdentity("0111TK111"), {"TK111", "OLD", 111, 0.5f}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clsInsData data;
        data.setInsName(QStringLiteral("EARLIER"));
        data.InsSerial = QStringLiteral("OLD");
        data.InsType = 7;
        data.FirmwareVersion = 0.5f;
        Read(data, c.probe, c.reply);
        ExpectIdentity(data, c.expected);
    }
}

// ---------------------------------------------------------------------------
// One port, one instrument (or none): what identification finds and reports

struct OnePortCase {
    const char *name;
    Answer answer;
    QList<int> probesHeard;                      // which probes reached the instrument, in order
    std::function<QString()> report;
    std::optional<Identity> identity;            // what the data set holds afterwards
    QString lineAtEnd;                           // found: the probe's line, still set at the end
    bool abortAfter = false;
};

void PrintTo(const OnePortCase &c, std::ostream *os) { *os << c.name; }

class IdentifyOnOnePort : public DownloadTest, public ::testing::WithParamInterface<OnePortCase> {};

TEST_P(IdentifyOnOnePort, ProbesFieldsAndReport)
{
    const OnePortCase &c = GetParam();
    instruments.answer(1, c.answer);
    instruments.install();
    SimulatedInstrument &sim = instruments.at(1);
    QString lineAtClose;
    ui.onClose = [&] { lineAtClose = sim.lineSettings().text(); };

    clsInsData data;
    EXPECT_FALSE(data.DownloadData());

    EXPECT_EQ(shell.messages.size(), 1);
    expectReport(c.report());

    const QList<QByteArray> probes = {Probe1, Probe2, Probe3};
    const QList<QString> lines = {Fast, Fast, Slow};
    const QList<SimulatedInstrument::Request> heard = allHeardOn(1);
    ASSERT_EQ(heard.size(), c.probesHeard.size()) << "nothing but the probes is sent";
    for (qsizetype i = 0; i < c.probesHeard.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "request " << i + 1);
        EXPECT_EQ(heard[i].bytes, probes[c.probesHeard[i] - 1]);
        EXPECT_EQ(heard[i].line.text(), lines[c.probesHeard[i] - 1]);
    }
    if (c.identity)
        ExpectIdentity(data, *c.identity);
    if (!c.lineAtEnd.isEmpty()) {
        EXPECT_TRUE(ui.portOpenAtClose) << "the port stays open until the end of the download";
        EXPECT_EQ(lineAtClose, c.lineAtEnd);
    }
    EXPECT_EQ(gBlnAbort, c.abortAfter);
    ASSERT_FALSE(ui.texts.isEmpty());
    EXPECT_EQ(ui.texts.first(), Text(19010));
    EXPECT_GE(ui.shows, 1);
    EXPECT_TRUE(ui.centred);
    EXPECT_EQ(data.LogCount(), 0);
}

// An instrument that echoes the first probe, as a line with a loop-back does.
QByteArray EchoProbe1(const QByteArray &request, const LineSettings &)
{
    return request == Probe1 ? request : QByteArray();
}

const OnePortCase kOnePortCases[] = {
    {"Silent", nullptr, {1, 2, 3}, [] { return Text(19013); }, Identity{}, {}},
    {"LoggerWithoutLogs", On(Probe2, Fast, QByteArray("0\xFE", 2)), {1, 2}, [] { return Text(19014); },
     Identity{}, {}, true},
    {"NoLogsAnswerToTheFirstProbeIsNoAnswer", On(Probe1, Fast, QByteArray("0\xFE", 2)), {1, 2, 3},
     [] { return Text(19013); }, Identity{}, {}},
    {"RepliesOfThreeBytesAreNoAnswer",
     AnyOf({On(Probe1, Fast, "\x06\x06\x06"), On(Probe2, Fast, "\x06\x06\x06"), On(Probe3, Slow, "\x06\x06\x06")}),
     {1, 2, 3}, [] { return Text(19013); }, Identity{}, {}},
    {"EchoOfTheFirstProbeIsNoAnswer", EchoProbe1, {1, 2, 3}, [] { return Text(19013); }, Identity{}, {}},
    // A binary reply is read by position: one too short for its fields says so.
    {"BinaryReplyTooShort", On(Probe1, Fast, BinaryIdentity(106, 2, 421).left(10)), {1, 2, 3},
     [] {
         return Text(19012) + QStringLiteral("\r\n\r\n5: The reply to the identification holds 10 bytes, too few for "
                                             "its fields");
     },
     Identity{}, {}},
    // A reply whose field cannot be read says which field.
    {"HandheldTypeTooLarge", Handheld("9E99TK120"), {1, 2, 3},
     [] {
         return Text(19012) + QStringLiteral("\r\n\r\n6: Number too large: \"9E99\" at character 1 is not the "
                                             "instrument's type (reply to command \"00\")");
     },
     std::nullopt, {}},
    // The type is the number its characters begin with: a letter after the
    // digits ends it. It was no identity.
    {"HandheldTypeWithALetter", Handheld("006OXYZ METER"), {1, 2, 3}, [] { return NotSupported("XYZ METER"); },
     Identity{"XYZ METER", "", 6, 0}, Slow},
    {"UnreadableBinaryReplyThenLogger",
     AnyOf({On(Probe1, Fast, BinaryIdentity(106, 2, 421).left(10)), Logger("DATALOG 9", "77")}), {1, 2},
     [] { return NotSupported("DATALOG 9"); }, Identity{"DATALOG 9", "77", 0, 0}, Fast},
    {"EchoThenLoggerOfNoFamily", AnyOf({EchoProbe1, Logger("DATALOG 9", "77")}), {1, 2},
     [] { return NotSupported("DATALOG 9"); }, Identity{"DATALOG 9", "77", 0, 0}, Fast},
    {"HandheldOfNoFamily", Handheld("0999XYZ METER"), {1, 2, 3}, [] { return NotSupported("XYZ METER"); },
     Identity{"XYZ METER", "", 999, 0}, Slow},
    // A binary identity of no model we know is no instrument found: the other
    // probes follow, and the user learns what answered.
    {"BinaryCodeOfNoFamily", TaveraMeter(250, 42, 7), {1, 2, 3}, [] { return NotSupported("TK42L"); },
     Identity{}, {}},
    {"Binary20CodeOfNoModel", On(Probe1, Fast, BinaryIdentity20(250, 117, 7, 2)), {1, 2, 3},
     [] { return Text(19013); }, Identity{}, {}},
    {"HandheldReplyWithoutItsLastFrameByte", On(Probe3, Slow, HandheldIdentity("0120TK120").chopped(1)), {1, 2, 3},
     [] { return Text(19012); }, Identity{}, {}},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, IdentifyOnOnePort, ::testing::ValuesIn(kOnePortCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A port where nothing answers: the line is listened to until it has been silent
// for the silence before the first probe goes out, each probe is given its
// silence, and the user hears that the instrument is not responding.
TEST_F(DownloadTest, ASilentPortIsListenedToFirstAndEachProbeGetsItsSilence)
{
    SimulatedInstrument &sim = instruments.at(1);
    instruments.install();
    const double startMs = sim.nowMs();

    clsInsData data;
    EXPECT_FALSE(data.DownloadData());
    const double endMs = sim.nowMs();

    expectReport(Text(19013));
    const QList<SimulatedInstrument::Request> heard = allHeardOn(1);
    ASSERT_EQ(heard.size(), 3);
    // The simulator stamps a request when it reads it, which a loaded machine
    // may do late: a late stamp can only lengthen the time since the start, so
    // each probe is held to the silences owed before it, counted from there.
    EXPECT_GE(heard[0].atMs - startMs, SilenceMs) << "the first probe waits for a silent line";
    EXPECT_GE(heard[1].atMs - startMs, 2 * SilenceMs);
    EXPECT_GE(heard[2].atMs - startMs, 3 * SilenceMs);
    EXPECT_GE(endMs - startMs, 4 * SilenceMs);
}

// ---------------------------------------------------------------------------
// The order of the ports

struct ScanCase {
    const char *name;
    QList<int> instruments;       // silent ones, under these numbers
    QMap<int, QString> others;    // further table entries
    int configured;
    QList<int> order;             // the ports probed, in order
};

void PrintTo(const ScanCase &c, std::ostream *os) { *os << c.name; }

class PortScan : public DownloadTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(PortScan, ConfiguredPortFirstThenTheOthersInOrder)
{
    const ScanCase &c = GetParam();
    for (int port : c.instruments)
        instruments.at(port);
    instruments.install(c.others);
    Options().SerialPortNumber = qint16(c.configured);

    clsInsData data;
    EXPECT_FALSE(data.DownloadData());

    QList<int> order;
    for (const Heard &h : instruments.heard())
        if (order.isEmpty() || order.last() != h.port)
            order.append(h.port);
    EXPECT_EQ(order, c.order);
    for (int port : c.instruments) {
        SCOPED_TRACE(::testing::Message() << "port " << port);
        const QList<Heard> heard = instruments.heardOn(port);
        ASSERT_EQ(heard.size(), 3) << "each port hears the three probes once";
        EXPECT_EQ(heard[0].request, Probe1);
        EXPECT_EQ(heard[1].request, Probe2);
        EXPECT_EQ(heard[2].request, Probe3);
    }
    expectReport(Text(19013));
}

const ScanCase kScanCases[] = {
    {"ConfiguredInTheMiddle", {1, 3, 4}, {}, 3, {3, 1, 4}},
    {"ConfiguredLast", {2, 255}, {}, 255, {255, 2}},
    {"ConfiguredZero", {1, 3}, {}, 0, {1, 3}},
    {"ConfiguredAbove255", {1, 3}, {}, 256, {1, 3}},
    {"ConfiguredWithoutDevice", {1, 3}, {{2, "/nonexistent/ttyCorvex2"}}, 2, {1, 3}},
};

INSTANTIATE_TEST_SUITE_P(Order, PortScan, ::testing::ValuesIn(kScanCases),
                         [](const auto &info) { return std::string(info.param.name); });

class PortScanTest : public DownloadTest {};

TEST_F(PortScanTest, InstrumentOnTheConfiguredPortIsFoundWithoutTryingOthers)
{
    instruments.at(1);
    instruments.answer(2, Handheld("0999XYZ METER"));
    instruments.at(3);
    instruments.install();
    Options().SerialPortNumber = 2;

    clsInsData data;
    EXPECT_FALSE(data.DownloadData());

    EXPECT_EQ(instruments.countOn(1), 0);
    EXPECT_EQ(instruments.countOn(2), 3);
    EXPECT_EQ(instruments.countOn(3), 0);
    EXPECT_EQ(data.InsName(), QStringLiteral("XYZ METER"));
    expectReport(NotSupported("XYZ METER"));
}

// A device that talks all the time (a receiver sending its sentences whether
// asked or not) is no instrument, and no probe goes out on a line that has not
// fallen silent: the search waits on that port until the user cancels, or until
// the talk stops, and then goes on.
TEST_F(PortScanTest, AChatteringDeviceHoldsTheSearchUntilItStopsOrTheUserCancels)
{
    const QByteArray sentence = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    const struct {
        const char *name;
        bool userCancels;
    } cases[] = {
        {"the user cancels", true},
        {"the talk stops", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        instruments.clear();
        SimulatedInstrument &talking = instruments.at(1);
        talking.chatter(sentence, 5);
        instruments.answer(2, Handheld("0999XYZ METER"));
        instruments.install();
        shell.messages.clear();
        ui.closes = 0;
        // Twenty silences of talk: longer than any probe waits for a reply.
        const double begin = talking.nowMs();
        DuringWait after([&] { return talking.nowMs() - begin > 20 * SilenceMs; },
                         [&] {
                             if (c.userCancels)
                                 gBlnAbort = true;
                             else
                                 talking.chatter({}, 0);
                         });

        clsInsData data;
        EXPECT_FALSE(data.DownloadData());

        EXPECT_TRUE(after.done()) << "the search went on while the line talked";
        EXPECT_EQ(data.InsSerial, QString());
        if (c.userCancels) {
            EXPECT_EQ(instruments.countOn(1), 0) << "no probe on a talking line";
            EXPECT_EQ(instruments.countOn(2), 0);
            EXPECT_EQ(data.InsName(), QString());
            expectReport(Text(19015));
        } else {
            EXPECT_EQ(instruments.countOn(1), 3);
            EXPECT_EQ(instruments.countOn(2), 3);
            EXPECT_EQ(data.InsName(), QStringLiteral("XYZ METER"));
            expectReport(NotSupported("XYZ METER"));
        }
        talking.chatter({}, 0);
        Comm().close();
    }
}

TEST_F(PortScanTest, EntriesThatAreNoDevicesAreSkipped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plainFile = dir.filePath("notaport");
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("unchanged");
    }
    const QString missing = dir.filePath("ttyMissing");
    instruments.at(4);
    instruments.answer(200, Handheld("0999XYZ METER"));
    instruments.install({{1, plainFile}, {2, missing}, {3, dir.path()}});
    Options().SerialPortNumber = 2;

    clsInsData data;
    EXPECT_FALSE(data.DownloadData());

    EXPECT_EQ(instruments.countOn(4), 3);
    EXPECT_EQ(instruments.countOn(200), 3);
    EXPECT_EQ(data.InsName(), QStringLiteral("XYZ METER"));
    expectReport(NotSupported("XYZ METER"));
    EXPECT_FALSE(QFileInfo::exists(missing)) << "a missing device is not created";
    QFile f(plainFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("unchanged"));
}

// A port that goes away while it is being probed ends the search at once with the
// failure's number and description, reported like every download error.
TEST_F(PortScanTest, PortThatGoesAwayDuringTheProbesEndsWithItsError)
{
    instruments.at(1);   // silent: the first probe gives up and closes the port
    instruments.answer(2, TaveraMeter(100, 42, 5));
    instruments.install();
    Options().SerialPortNumber = 1;
    DuringWait vanish([this] { return instruments.countOn(1) >= 1; },
                      [] { SetSerialPortTable({{1, QStringLiteral("/nonexistent/ttyCorvexGone")}}); });

    clsInsData data;
    EXPECT_FALSE(data.DownloadData());

    EXPECT_TRUE(vanish.done());
    EXPECT_EQ(instruments.countOn(1), 1);
    EXPECT_EQ(instruments.countOn(2), 0) << "the search ends at the failing port";
    expectReport(QStringLiteral("8002: Invalid port number 1"));
}

TEST_F(PortScanTest, NoPortThatOpens)
{
    const QMap<int, QString> tables[] = {
        {},
        {{1, "/nonexistent/ttyCorvex1"}, {7, "/nonexistent/ttyCorvex7"}},
    };
    for (const QMap<int, QString> &table : tables) {
        SCOPED_TRACE(::testing::Message() << table.size() << " entries");
        SetSerialPortTable(table);
        shell.messages.clear();
        shell.portOpenAtMessage.clear();
        shell.progressShownAtMessage.clear();
        ui.closes = 0;
        clsInsData data;
        EXPECT_FALSE(data.DownloadData());
        EXPECT_EQ(shell.messages.size(), 1);
        expectReport(Text(19011));
    }
}

// ---------------------------------------------------------------------------
// Cancel while a probe waits

class CancelDuringProbe : public DownloadTest, public ::testing::WithParamInterface<int> {};

TEST_P(CancelDuringProbe, EndsAtOnceWithAborted)
{
    const int probe = GetParam();
    instruments.at(1);
    instruments.at(2);
    instruments.install();
    // The user clicks Cancel while the probe waits for its reply.
    DuringWait cancel([&] { return instruments.countOn(1) >= probe; }, [] { gBlnAbort = true; });

    clsInsData data;
    EXPECT_FALSE(data.DownloadData());

    EXPECT_TRUE(cancel.done());
    EXPECT_EQ(instruments.countOn(1), probe) << "no further probe";
    EXPECT_EQ(instruments.countOn(2), 0) << "no further port";
    EXPECT_EQ(shell.messages.size(), 1);
    expectReport(Text(19015));
    EXPECT_TRUE(gBlnAbort);
}

INSTANTIATE_TEST_SUITE_P(Probes, CancelDuringProbe, ::testing::Values(1, 2, 3),
                         [](const auto &info) { return "Probe" + std::to_string(info.param); });

// ---------------------------------------------------------------------------
// A failure of any kind

// A progress window that cannot be shown (a failure that is no error of the
// program's own kind).
class FailingUi : public RecordingUi {
public:
    void SetProgressText(const QString &) override { throw std::runtime_error("no window"); }
};

TEST_F(DownloadTest, AnyFailureClosesThePortAndTheProgressWindowAndIsReported)
{
    instruments.answer(1, Handheld("0111TK111"));
    instruments.install();
    const struct {
        const char *name;
        std::function<void(clsInsData &)> run;
    } cases[] = {
        {"download", [](clsInsData &d) { EXPECT_FALSE(d.DownloadData()); }},
        {"clock", [](clsInsData &d) { d.SynchronizeClock(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FailingUi failing;
        shell.messages.clear();
        clsInsData data;
        c.run(data);
        EXPECT_EQ(failing.closes, 1);
        EXPECT_FALSE(Comm().isOpen());
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages[0].prompt, Text(19012) + QStringLiteral("\r\n\r\n51: Internal error: no window"));
        EXPECT_FALSE(AcquisitionBusy()) << "the next download may start";
    }
}

// ---------------------------------------------------------------------------
// Setting a hand-held meter's clock

struct ClockCase {
    const char *name;
    Answer answer;
    int identificationRequests;
    bool setsClock;
    std::function<QString()> report;   // empty: no message
};

void PrintTo(const ClockCase &c, std::ostream *os) { *os << c.name; }

class SynchronizeClockTest : public DownloadTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(SynchronizeClockTest, WritesTheTimeOnlyToOldHandhelds)
{
    const ClockCase &c = GetParam();
    instruments.answer(1, c.answer);
    instruments.install();
    // The line as the program left it for the clock command (closing the port
    // gives the terminal its old settings back).
    QString lineAtClose;
    ui.onClose = [&] { lineAtClose = instruments.at(1).lineSettings().text(); };

    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    clsInsData data;
    data.SynchronizeClock();
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1000);

    if (c.report) {
        EXPECT_EQ(shell.messages.size(), 1);
        // Setting a clock downloads nothing: its box bears the program's title.
        expectReport(c.report(), gStrAppTitle);
    } else {
        EXPECT_TRUE(shell.messages.isEmpty());
        expectFinished();
    }

    const QList<SimulatedInstrument::Request> heard = allHeardOn(1);
    ASSERT_EQ(heard.size(), c.identificationRequests + (c.setsClock ? 1 : 0));
    if (c.setsClock) {
        const SimulatedInstrument::Request &clock = heard.last();
        EXPECT_TRUE(ui.portOpenAtClose);
        EXPECT_EQ(lineAtClose, Slow);
        ASSERT_EQ(clock.bytes.size(), 22);
        EXPECT_EQ(clock.bytes.left(7), QByteArray("\x02" "000E04"));
        EXPECT_EQ(clock.bytes.right(3), QByteArray("00\x03"));
        // hours, minutes, seconds, day, month, year
        const QByteArray digits = clock.bytes.mid(7, 12);
        const QDateTime sent(QDate::fromString(QString::fromLatin1("20" + digits.right(2) + digits.mid(8, 2) + digits.mid(6, 2)),
                                               QStringLiteral("yyyyMMdd")),
                             QTime::fromString(QString::fromLatin1(digits.left(6)), QStringLiteral("HHmmss")));
        ASSERT_TRUE(sent.isValid()) << digits.constData();
        EXPECT_GE(sent, before) << digits.constData();
        EXPECT_LE(sent, after) << digits.constData();
    }
}

const ClockCase kClockCases[] = {
    {"SoundMeter111", Handheld("0111TK111"), 3, true, nullptr},
    {"DoseMeter154", Handheld("0154TK154"), 3, true, nullptr},
    {"DoseMeter156", Handheld("0156TK156 B"), 3, true, nullptr},
    {"Gradwell", Handheld("0120TK120"), 3, false, [] { return Text(19016); }},
    {"TaveraMeter", TaveraMeter(106, 2, 421), 1, false, [] { return Text(19016); }},
    {"Logger", Logger("MARLET 2", "1"), 2, false, [] { return Text(19016); }},
    {"NoFamily", Handheld("0999XYZ"), 3, false, [] { return Text(19016); }},
    {"Silent", nullptr, 3, false, [] { return Text(19013); }},
};

INSTANTIATE_TEST_SUITE_P(Instruments, SynchronizeClockTest, ::testing::ValuesIn(kClockCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
