// The serial link end to end: the program's real port on the slave side of a
// pseudo-terminal, a simulated instrument on the master side recording every byte
// with its time. The silence is short here (SilenceMs); one test keeps 1.5 s.
//
// Nothing here depends on how quickly a loaded machine runs either side: replies
// are awaited however late the instrument's thread starts them (PatientSilence),
// and waits are timed from before a call to after it on the program's thread,
// which can only make them look longer. The instrument notes a piece's start
// before it sends it, so no byte of it can have arrived earlier.

#include "AppError.h"
#include "DuringWait.h"
#include "FakeShell.h"
#include "LinkTesting.h"
#include "SerialLink.h"
#include "SimulatedInstrument.h"
#include "basSoftwareByFirm.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

// Replies in failure messages: printable bytes as they are, others in hex.
static void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"';
    for (qsizetype i = 0; i < std::min<qsizetype>(bytes.size(), 64); ++i) {
        const uchar c = uchar(bytes.at(i));
        if (c >= 0x20 && c < 0x7F)
            *os << char(c);
        else
            *os << "\\x" << QByteArray::number(c, 16).rightJustified(2, '0').constData();
    }
    *os << '"';
    if (bytes.size() > 64)
        *os << "... (" << bytes.size() << " bytes)";
}

namespace {

constexpr int SilenceMs = 150;
// How late a loaded machine may let the program return after its silence ended:
// upper bounds allow that much, still short of the default silence of 1.5 s.
constexpr double SlackMs = 1000;

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray Raw(const QByteArray &bytes)
{
    return QByteArray(1, char(0xAC)) + bytes;
}

// Every byte value, so nothing in a reply can be mistaken for a terminator.
QByteArray Pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Notes when each box came up and how many requests the instrument had heard.
class TimedShell : public FakeShell {
public:
    explicit TimedShell(const SimulatedInstrument &sim) : mSim(sim) {}
    qint16 showMessageBox(const QString &prompt, qint32 style, const QString &title) override
    {
        atMs.append(mSim.nowMs());
        requestsHeard.append(mSim.requestCount());
        return FakeShell::showMessageBox(prompt, style, title);
    }
    QList<double> atMs;
    QList<int> requestsHeard;

private:
    const SimulatedInstrument &mSim;
};

class SerialLinkTest : public ::testing::Test {
protected:
    void SetUp() override { OpenTestLink(sim.slavePath(), SilenceMs); }
    void TearDown() override { CloseTestLink(); }

    // Times on the harness clock around a call.
    template <typename F>
    QByteArray timed(F call)
    {
        startMs = sim.nowMs();
        QByteArray result = call();
        endMs = sim.nowMs();
        return result;
    }
    // When the last piece of a reply began to go out: none of it came earlier.
    double lastSentStartMs() const
    {
        const auto sent = sim.sent();
        return sent.isEmpty() ? -1 : sent.last().startMs;
    }

    SimulatedInstrument sim;
    TimedShell shell{sim};
    double startMs = 0;
    double endMs = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Framing

TEST(FrameCommand, FramedAndRawCommands)
{
    const struct {
        const char *name;
        QByteArray command;
        QByteArray framed;
    } cases[] = {
        {"two digits", "00", Hex("02303030323030303003")},
        {"clock command, 14 characters", "04123456010224", QByteArray("\x02" "000E" "04123456010224" "00" "\x03")},
        {"empty", "", QByteArray("\x02" "0000" "00" "\x03")},
        {"length in upper-case hex", QByteArray(255, 'A'), QByteArray("\x02" "00FF") + QByteArray(255, 'A') + QByteArray("00\x03")},
        {"binary text kept", QByteArray("\x00\r\xFF", 3), QByteArray("\x02" "0003") + QByteArray("\x00\r\xFF", 3) + QByteArray("00\x03")},
        {"raw probe", Raw(Hex("02010003")), Hex("02010003")},
        {"raw two bytes", Raw(Hex("0205")), Hex("0205")},
        {"raw and nothing else", Raw(""), QByteArray()},
        {"only the first byte marks raw", Raw(Raw("x")), Raw("x")},
        {"0xAC later is framed", QByteArray("A") + Raw(""), QByteArray("\x02" "0002" "A\xAC" "00" "\x03")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FrameCommand(c.command), c.framed) << c.name;
}

TEST(FrameCommand, LengthMustFitASixteenBitCount)
{
    EXPECT_TRUE(FrameCommand(QByteArray(32767, 'x')).startsWith("\x02" "7FFF"));
    try {
        FrameCommand(QByteArray(32768, 'x'));
        FAIL() << "a 32768-byte command was framed";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrOverflow);
    }
}

TEST_F(SerialLinkTest, UnframableCommandIsAnError)
{
    EXPECT_EQ(SendCommand(QByteArray(40000, 'x'), true, 1), "ERROR");
    EXPECT_EQ(SendFixed(QByteArray(40000, 'x'), 1, false), "ERROR");
    EXPECT_TRUE(sim.receivedBytes().isEmpty());
    EXPECT_TRUE(Comm().isOpen());
}

// ---------------------------------------------------------------------------
// Bytes on the wire and back

TEST_F(SerialLinkTest, CommandsGoOutAsFramedAndRepliesComeBackByteForByte)
{
    // A reply with frame bytes, zeros, CR/LF, 0xAC and 0xFF: nothing may be dropped.
    const QByteArray reply = Hex("0230303035") + QByteArray("\x00\r\n\xAC\xFF", 5) + Hex("303003");
    sim.setResponder(SimulatedInstrument::fixedReply(reply));
    PatientSilence patient(sim, SilenceMs);
    const struct {
        const char *name;
        QByteArray command;
        QByteArray wire;
    } cases[] = {
        {"framed 00", "00", Hex("02303030323030303003")},
        {"framed clock command", "04123456010224", QByteArray("\x02" "000E" "04123456010224" "00" "\x03")},
        {"raw probe 1", Raw(Hex("02010003")), Hex("02010003")},
        {"raw probe 2", Raw(Hex("0205")), Hex("0205")},
    };
    for (const auto &c : cases) {
        sim.clearRecords();
        EXPECT_EQ(SendCommand(c.command, true, 1), reply) << c.name;
        EXPECT_EQ(sim.receivedBytes(), c.wire) << c.name;
        EXPECT_EQ(sim.requestCount(), 1) << c.name;
        EXPECT_EQ(SendFixed(c.command, reply.size(), false), reply) << c.name;
        EXPECT_EQ(sim.receivedBytes(), c.wire + c.wire) << c.name;
    }
}

TEST_F(SerialLinkTest, EmptyRawCommandWritesNothingAndStillWaits)
{
    PatientSilence patient(sim, SilenceMs);
    // Sent once the wait has begun, so after the discard; awaited from then on.
    DuringWait unasked([] { return true; }, [&] {
        sim.send("UNASKED");
        patient.update();
    });
    EXPECT_EQ(SendCommand(Raw(""), true, 1), "UNASKED");
    EXPECT_TRUE(unasked.done());
    EXPECT_TRUE(sim.receivedBytes().isEmpty());
}

TEST_F(SerialLinkTest, ScriptedLineFaultsReachTheCaller)
{
    const struct {
        const char *name;
        SimulatedInstrument::Faults faults;
        QByteArray expected;
    } cases[] = {
        {"echoing line", {.echo = true}, Hex("02303030323030303003") + "REPLY"},
        {"short reply", {.replyLimit = 3}, "REP"},
        {"extra bytes", {.extra = "\r\n"}, "REPLY\r\n"},
        {"late reply within the silence", {.replyDelayMs = SilenceMs / 2}, "REPLY"},
        {"silent meter on an echoing line", {.silent = true, .echo = true}, Hex("02303030323030303003")},
    };
    sim.setResponder(SimulatedInstrument::fixedReply("REPLY"));
    PatientSilence patient(sim, SilenceMs);
    for (const auto &c : cases) {
        sim.setFaults(c.faults);
        EXPECT_EQ(SendCommand("00", true, 1), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The silence that ends a reply

TEST_F(SerialLinkTest, ReplyEndsAfterTheSilenceHoweverLongItKeepsComing)
{
    const struct {
        const char *name;
        qsizetype chunk;
        int pauseMs;
    } cases[] = {
        {"all at once", 0, 0},
        // 8 pieces 40 ms apart: the reply takes twice the silence and still comes whole.
        {"trickling", 5, 40},
    };
    const QByteArray reply = Pattern(40);
    sim.setResponder(SimulatedInstrument::fixedReply(reply));
    PatientSilence patient(sim, SilenceMs);
    for (const auto &c : cases) {
        sim.clearRecords();
        sim.setFaults({.chunkSize = c.chunk, .chunkPauseMs = c.pauseMs});
        EXPECT_EQ(timed([] { return SendCommand("00", false, 3); }), reply) << c.name;
        // The silence counts from the last piece, not from the command.
        const double quiet = endMs - lastSentStartMs();
        EXPECT_GE(quiet, SilenceMs) << c.name;
        EXPECT_LT(quiet, SilenceMs + SlackMs) << c.name;
        EXPECT_EQ(sim.requestCount(), 1) << c.name;
    }
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(SerialLinkTest, GapInAReplyEndsItAndTheNextCommandDiscardsTheRest)
{
    sim.setResponder([](const QByteArray &request, const LineSettings &) -> QByteArray {
        return request.contains("A") ? "FIRST-" : "NEXT";
    });
    PatientSilence patient(sim, SilenceMs);

    // The instrument stops after six bytes and sends the rest only later: the
    // pause ends the reply.
    EXPECT_EQ(SendCommand("A", false, 3), "FIRST-");

    // The rest comes once the program has stopped listening, and waits in the port...
    sim.send("SECOND");
    ASSERT_TRUE(sim.waitUntilIdle(5000));
    const double until = sim.nowMs() + 2000;
    while (Comm().bytesWaiting() < 6 && sim.nowMs() < until)
        Comm().waitForData(10);
    EXPECT_EQ(Comm().bytesWaiting(), 6);
    // ...until the next command throws it away.
    EXPECT_EQ(SendCommand("B", false, 3), "NEXT");
}

TEST_F(SerialLinkTest, LongRepliesComeWholeThroughTheBoundedReceiveBuffer)
{
    // The receive buffer holds 32 KiB: a longer reply only comes whole if the
    // link moves every 16000 bytes out of it as they arrive.
    const struct {
        const char *name;
        qsizetype size;
        qsizetype chunk;
        int pauseMs;
    } cases[] = {
        {"100000 bytes as fast as the line goes", 100000, 0, 0},
        {"two chunks of 16000 that empty the buffer exactly", 32000, 16000, 50},
        {"three chunks of 16000", 48000, 16000, 30},
        {"just over one chunk", 16001, 16000, 30},
    };
    PatientSilence patient(sim, SilenceMs);
    for (const auto &c : cases) {
        const QByteArray reply = Pattern(c.size);
        sim.setResponder(SimulatedInstrument::fixedReply(reply));
        sim.setFaults({.chunkSize = c.chunk, .chunkPauseMs = c.pauseMs});
        const QByteArray got = SendCommand("00", false, 3);
        EXPECT_EQ(got.size(), reply.size()) << c.name;
        EXPECT_TRUE(got == reply) << c.name << ": bytes out of order or lost";
        ASSERT_TRUE(sim.waitUntilIdle(5000)) << c.name << ": the rest of the reply never left";
    }
}

// ---------------------------------------------------------------------------
// Silent instruments: attempts, silent mode, the retry question

TEST_F(SerialLinkTest, SilentModeGivesUpAfterItsAttemptsAndClosesThePort)
{
    const struct {
        int retries;
        int writes;
    } cases[] = {{1, 1}, {0, 1}, {-2, 1}, {3, 3}};
    PatientSilence patient(sim, SilenceMs);
    for (const auto &c : cases) {
        sim.clearRecords();
        if (!Comm().isOpen())
            Comm().open();
        EXPECT_EQ(timed([&] { return SendCommand("00", true, c.retries); }), "NORESPONSE") << c.retries;
        EXPECT_FALSE(Comm().isOpen()) << c.retries;
        const auto requests = sim.requests();
        ASSERT_EQ(requests.size(), c.writes) << c.retries;
        // A silence after every write, and nothing more.
        EXPECT_GE(endMs - startMs, c.writes * SilenceMs) << c.retries;
        EXPECT_LT(endMs - startMs, c.writes * SilenceMs + SlackMs) << c.retries;
    }
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(SerialLinkTest, RetryQuestionAfterEveryRoundOfSilentAttempts)
{
    shell.answers = {AnswerRetry, AnswerCancel};
    PatientSilence patient(sim, SilenceMs);
    EXPECT_EQ(timed([] { return SendCommand("00", false, 3); }), "");
    EXPECT_TRUE(gBlnAbort);
    EXPECT_TRUE(Comm().isOpen());

    // Three writes, the question, Retry, three more writes, the question, Cancel.
    const auto requests = sim.requests();
    ASSERT_EQ(requests.size(), 6);
    for (const auto &r : requests)
        EXPECT_EQ(r.bytes, Hex("02303030323030303003"));
    ASSERT_EQ(shell.messages.size(), 2);
    EXPECT_EQ(shell.requestsHeard, (QList<int>{3, 6}));
    // Each question after three silences: before the first, and after Retry.
    EXPECT_GE(shell.atMs[0] - startMs, 3 * SilenceMs);
    EXPECT_GE(shell.atMs[1] - shell.atMs[0], 3 * SilenceMs);
    for (const auto &m : shell.messages) {
        EXPECT_EQ(m.prompt, QStringLiteral("CorvexPro is not receiving a response from the instrument.  Try again?"));
        EXPECT_EQ(m.style, 53);
        EXPECT_EQ(m.title, QStringLiteral("Error Downloading Data"));
    }
}

TEST_F(SerialLinkTest, InstrumentThatAnswersOnlyAfterSomeTries)
{
    const struct {
        const char *name;
        bool silent;
        int retries;
        int answerFromTry;
        QList<qint16> answers;
        QByteArray result;
        int writes;
        int questions;
    } cases[] = {
        {"second of three", false, 3, 2, {}, "ID", 2, 0},
        {"third of three", false, 3, 3, {}, "ID", 3, 0},
        {"after one Retry", false, 2, 4, {AnswerRetry}, "ID", 4, 1},
        {"too late for silent mode", true, 1, 2, {}, "NORESPONSE", 1, 0},
        {"box that answers neither Retry nor Cancel stops", false, 1, 3, {AnswerOk}, "", 1, 1},
    };
    sim.setResponder(SimulatedInstrument::fixedReply("ID"));
    // An answer counts however late a loaded machine lets it start.
    PatientSilence patient(sim, SilenceMs);
    for (const auto &c : cases) {
        if (!Comm().isOpen())
            Comm().open();
        sim.clearRecords();
        sim.setFaults({.answerFromTry = c.answerFromTry});
        shell.messages.clear();
        shell.answers = c.answers;
        gBlnAbort = false;
        EXPECT_EQ(SendCommand("00", c.silent, c.retries), c.result) << c.name;
        EXPECT_EQ(sim.requestCount(), c.writes) << c.name;
        EXPECT_EQ(shell.messages.size(), c.questions) << c.name;
        EXPECT_EQ(gBlnAbort, c.result.isEmpty()) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Only the silence ends a reply

// However late a reply starts and however long it keeps coming, it ends only on
// the silence; a device that never falls silent is waited for until the user
// stops the wait, and the port stays open for the caller.
TEST_F(SerialLinkTest, OnlyTheSilenceEndsAReplyAndOnlyTheUserEndsATalkingLine)
{
    const QByteArray whole = Pattern(16);
    const struct {
        const char *name;
        SimulatedInstrument::Faults faults;
        QByteArray chatter;
        QByteArray expected;   // "" when the user stops the wait
    } cases[] = {
        {"at once", {}, {}, whole},
        {"beginning three silences late", {.replyDelayMs = 3 * SilenceMs}, {}, whole},
        {"a byte at a time over ten silences", {.chunkSize = 1, .chunkPauseMs = 2 * SilenceMs / 3}, {}, whole},
        {"a device that talks all the time", {.silent = true}, "$GPGGA,123519,4807.038,N\r\n", ""},
    };
    sim.setResponder(SimulatedInstrument::fixedReply(whole));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim.clearRecords();
        sim.setFaults(c.faults);
        sim.chatter(c.chatter, 5);
        gBlnAbort = false;
        PatientSilence patient(sim, SilenceMs);
        // The user gives up once the line has talked for twenty silences.
        const double begin = sim.nowMs();
        DuringWait user([&] { return sim.nowMs() - begin > 20 * SilenceMs; }, [] { gBlnAbort = true; });
        EXPECT_EQ(timed([] { return SendCommand("00", true, 1); }), c.expected);
        sim.chatter({}, 0);
        EXPECT_EQ(user.done(), c.expected.isEmpty());
        EXPECT_TRUE(sim.waitForRequests(1, 5000));
        EXPECT_EQ(sim.requestCount(), 1) << "the command goes out once";
        EXPECT_TRUE(Comm().isOpen());
        for (int i = 0; i < 1000 && !sim.waitUntilIdle(5); ++i)
            Comm().discardWaiting();
    }
    gBlnAbort = false;
    EXPECT_TRUE(shell.messages.isEmpty());
}

// Once a reply has begun, a pause shorter than the silence is part of it and one
// longer ends it; the rest waits in the port until the next command discards it.
TEST_F(SerialLinkTest, APauseEndsTheReplyOnlyWhenItLastsTheSilence)
{
    constexpr int Silence = 600;
    const QByteArray whole = Pattern(24);
    const struct {
        const char *name;
        int gapMs;
        QByteArray expected;
    } cases[] = {
        {"a pause just under the silence", 2 * Silence / 3, whole},
        {"a pause just over the silence", 3 * Silence / 2, whole.left(10)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim.clearRecords();
        sim.setResponder(SimulatedInstrument::fixedReply(whole));
        sim.setFaults({.gapAfter = 10, .gapMs = c.gapMs});
        // Patient until the reply's first byte is out; then the silence decides.
        PatientSilence patient([this] { return sim.owesReply() && sim.sent().isEmpty(); }, Silence);
        EXPECT_EQ(SendCommand("A", false, 3), c.expected);
        ASSERT_TRUE(sim.waitUntilIdle(5000));
        sim.setResponder(SimulatedInstrument::fixedReply("NEXT"));
        sim.setFaults({});
        EXPECT_EQ(SendCommand("B", false, 3), "NEXT");
        EXPECT_EQ(sim.requestCount(), 2);
    }
    EXPECT_TRUE(shell.messages.isEmpty());
}

// ---------------------------------------------------------------------------
// The bounds of a reply

// A command whose reply has a known most is bounded by the bytes that came: a
// reply of that length is kept however slowly it comes, one byte more ends the
// command with "TOOLONG" once that byte is there, and never before. A line that
// keeps sending fewer is waited for until the user stops the wait. What the
// instrument sent is no reply: the next command finds none of it.
TEST_F(SerialLinkTest, AReplyBeyondWhatItCanHoldEndsTheCommand)
{
    const qint64 most = 64;
    const SimulatedInstrument::Faults slowly{.chunkSize = 1, .chunkPauseMs = 20};
    const struct {
        const char *name;
        QByteArray reply;
        SimulatedInstrument::Faults faults;
        QByteArray chatter;
        int chatterEveryMs;
        QByteArray expected;   // "" when the user stops the wait
    } cases[] = {
        {"a reply of the most it holds", Pattern(most), {}, {}, 0, Pattern(most)},
        {"the most it holds, a byte at a time", Pattern(most), slowly, {}, 0, Pattern(most)},
        {"one byte more", Pattern(most + 1), {}, {}, 0, "TOOLONG"},
        {"one byte more, a byte at a time", Pattern(most + 1), slowly, {}, 0, "TOOLONG"},
        {"a flood", {}, {}, QByteArray(4096, 'F'), 0, "TOOLONG"},
        {"a trickle that never falls silent", {}, {}, "F", SilenceMs / 5, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim.clearRecords();
        sim.setResponder(SimulatedInstrument::fixedReply(c.reply));
        sim.setFaults(c.faults);
        sim.chatter(c.chatter, c.chatterEveryMs);
        gBlnAbort = false;
        PatientSilence patient(sim, SilenceMs);
        // The trickle's user gives up after ten silences of it, short of the most.
        const bool trickle = c.chatterEveryMs > 0;
        const double begin = sim.nowMs();
        DuringWait user([&] { return trickle && sim.nowMs() - begin > 10 * SilenceMs; }, [] { gBlnAbort = true; });
        EXPECT_EQ(timed([&] { return SendCommand("00", false, 3, most); }), c.expected);
        sim.chatter({}, 0);
        EXPECT_EQ(user.done(), trickle);
        EXPECT_TRUE(shell.messages.isEmpty()) << "no retry question";
        EXPECT_TRUE(Comm().isOpen());
        // The trickle stopped well short of the bytes the reply may hold.
        if (trickle) {
            qsizetype sent = 0;
            for (const auto &piece : sim.sent())
                sent += piece.bytes.size();
            EXPECT_LE(sent, most);
        }
        // What the instrument still had on its way goes before the next command.
        for (int i = 0; i < 1000 && !sim.waitUntilIdle(5); ++i)
            Comm().discardWaiting();
        // Too much only once more than the most had come: more had gone out
        // before the command ended.
        if (c.expected == "TOOLONG") {
            qsizetype before = 0;
            for (const auto &piece : sim.sent())
                before += piece.startMs <= endMs ? piece.bytes.size() : 0;
            EXPECT_GT(before, most);
        }
        // One command, never sent again; counted once the instrument is idle, as
        // a flood can end the command before the instrument has taken it in.
        EXPECT_EQ(sim.requestCount(), 1);
        gBlnAbort = false;
        sim.setResponder(SimulatedInstrument::fixedReply("NEXT"));
        sim.setFaults({});
        EXPECT_EQ(SendCommand("00", false, 3, most), "NEXT");
    }
}

// ---------------------------------------------------------------------------
// Abort

TEST_F(SerialLinkTest, AbortDuringAWaitReturnsEmptyAtTheNextCheckWithThePortOpen)
{
    // A long silence: returning early can only be the abort.
    SetSilenceInterval(10000);
    const struct {
        const char *name;
        std::function<QByteArray()> send;
    } cases[] = {
        {"SendCommand, silent mode", [] { return SendCommand("00", true, 1); }},
        {"SendCommand, asking", [] { return SendCommand("00", false, 3); }},
        {"SendFixed", [] { return SendFixed("00", 10, false); }},
    };
    for (const auto &c : cases) {
        sim.clearRecords();
        gBlnAbort = false;
        DuringWait user([&] { return sim.requestCount() > 0; }, [] { gBlnAbort = true; });
        EXPECT_EQ(timed(c.send), "") << c.name;
        EXPECT_TRUE(user.done()) << c.name;
        EXPECT_LT(endMs - startMs, SilenceInterval()) << c.name << ": returned before the silence could end";
        EXPECT_TRUE(Comm().isOpen()) << c.name;
    }
    EXPECT_TRUE(shell.messages.isEmpty());
}

// ---------------------------------------------------------------------------
// SendFixed

TEST_F(SerialLinkTest, SendFixedReturnsAsSoonAsTheExpectedLengthIsThere)
{
    const struct {
        const char *name;
        qint32 expected;
        bool bytes;
        SimulatedInstrument::Faults faults;
        qsizetype replySize;
    } cases[] = {
        // The instrument sends no more than the expected part, in pieces, and the
        // silence is long: a result before the silence could end proves the wait
        // ended on the length.
        {"16 counted as bytes is 8 characters", 16, true, {.chunkSize = 4, .chunkPauseMs = 30}, 8},
        {"88 characters", 88, false, {.chunkSize = 44, .chunkPauseMs = 30}, 88},
        {"what the last read brought is kept", 88, false, {}, 90},
        {"odd count as bytes rounds up", 15, true, {.chunkSize = 4, .chunkPauseMs = 30}, 8},
    };
    SetSilenceInterval(10000);
    for (const auto &c : cases) {
        const QByteArray reply = Pattern(c.replySize);
        sim.setResponder(SimulatedInstrument::fixedReply(reply));
        sim.setFaults(c.faults);
        EXPECT_EQ(timed([&] { return SendFixed("05", c.expected, c.bytes); }), reply) << c.name;
        EXPECT_LT(endMs - startMs, SilenceInterval()) << c.name;
        ASSERT_TRUE(sim.waitUntilIdle(5000));
    }
}

TEST_F(SerialLinkTest, SendFixedOfNothingReturnsAfterItsFirstRead)
{
    // A silent instrument and a long silence: only the length can end this wait.
    SetSilenceInterval(10000);
    EXPECT_EQ(timed([] { return SendFixed("05", 0, false); }), "");
    EXPECT_FALSE(gBlnAbort);
    EXPECT_LT(endMs - startMs, SilenceInterval());
    ASSERT_TRUE(sim.waitForRequests(1, 2000));
    EXPECT_EQ(sim.requests().first().bytes, Hex("02303030323035303003"));
}

// SendFixed has no time limit and sends its command once: a reply that comes
// late or pauses is awaited whole, however long the silence meanwhile, and a
// reply that never comes whole is waited for until the user stops the wait.
TEST_F(SerialLinkTest, SendFixedWaitsForItsLengthHoweverLongAndOnlyTheAbortEndsIt)
{
    constexpr int LongerThanTheSilence = 4 * SilenceMs;
    const QByteArray whole = Pattern(20);
    const struct {
        const char *name;
        QByteArray reply;
        SimulatedInstrument::Faults faults;
        QByteArray expected;   // "" when the user stops the wait
    } cases[] = {
        {"late reply", whole, {.replyDelayMs = LongerThanTheSilence}, whole},
        {"a pause inside the reply", whole, {.gapAfter = 7, .gapMs = LongerThanTheSilence}, whole},
        {"short reply", whole.left(10), {}, ""},
        {"no reply", "", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim.clearRecords();
        sim.setResponder(SimulatedInstrument::fixedReply(c.reply));
        sim.setFaults(c.faults);
        gBlnAbort = false;
        // The user gives up long after any reply that comes would have come.
        const double begin = sim.nowMs();
        DuringWait user([&] { return sim.nowMs() - begin > 3 * LongerThanTheSilence; }, [] { gBlnAbort = true; });
        EXPECT_EQ(timed([] { return SendFixed("05", 20, false); }), c.expected);
        EXPECT_EQ(user.done(), c.expected.isEmpty());
        if (!c.expected.isEmpty()) {
            EXPECT_GE(endMs - startMs, LongerThanTheSilence);
        }
        EXPECT_EQ(sim.requestCount(), 1) << "the command goes out once";
        EXPECT_TRUE(Comm().isOpen());
        ASSERT_TRUE(sim.waitUntilIdle(5000));
    }
    gBlnAbort = false;
}

// ---------------------------------------------------------------------------
// Broken and closed lines

TEST_F(SerialLinkTest, HangUpEndsTheConversationWithError)
{
    const struct {
        const char *name;
        qsizetype hangUpAfter;
        bool fixed;
    } cases[] = {
        {"SendCommand, instead of a reply", 0, false},
        {"SendCommand, in the middle of the reply", 5, false},
        {"SendFixed, instead of a reply", 0, true},
        {"SendFixed, in the middle of the reply", 5, true},
    };
    for (const auto &c : cases) {
        SimulatedInstrument line;
        PatientSilence patient(line, SilenceMs);
        line.setResponder(SimulatedInstrument::fixedReply("0123456789"));
        line.setFaults({.hangUpAfter = c.hangUpAfter});
        Comm().close();
        SetSerialPortTable({{1, line.slavePath()}});
        Comm().open();
        const QByteArray result = c.fixed ? SendFixed("00", 10, false) : SendCommand("00", true, 1);
        EXPECT_EQ(result, "ERROR") << c.name;
        EXPECT_TRUE(line.hungUp()) << c.name;
        Comm().close();
    }
}

TEST_F(SerialLinkTest, ClosedPortAnswersErrorAndRefusesEveryOperation)
{
    Comm().close();
    EXPECT_EQ(SendCommand("00", true, 1), "ERROR");
    EXPECT_EQ(SendCommand("00", false, 3), "ERROR");
    EXPECT_EQ(SendFixed("00", 4, false), "ERROR");
    EXPECT_TRUE(shell.messages.isEmpty());

    const struct {
        const char *name;
        std::function<void()> operation;
    } operations[] = {
        {"bytesWaiting", [] { Comm().bytesWaiting(); }},
        {"discardWaiting", [] { Comm().discardWaiting(); }},
        {"write", [] { Comm().write("x"); }},
        {"readAll", [] { Comm().readAll(); }},
    };
    for (const auto &op : operations) {
        try {
            op.operation();
            ADD_FAILURE() << op.name << " worked on a closed port";
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), ErrSerialNotOpen) << op.name;
        }
    }
    Comm().close();   // closing a closed port is no error
    EXPECT_TRUE(sim.receivedBytes().isEmpty());
}

TEST_F(SerialLinkTest, OpeningTwiceIsAnError)
{
    try {
        Comm().open();
        FAIL() << "opened an open port";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrSerialAlreadyOpen);
    }
    EXPECT_TRUE(Comm().isOpen());
}

// ---------------------------------------------------------------------------
// Ports and line settings

TEST_F(SerialLinkTest, PortAvailabilityOpensOnlyWhatExistsAndLeavesThePortSelectedAndClosed)
{
    SimulatedInstrument second;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString regular = dir.filePath(QStringLiteral("not-a-tty"));
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString missing = dir.filePath(QStringLiteral("ttyGone0"));
    SetSerialPortTable({{1, sim.slavePath()}, {2, second.slavePath()}, {3, regular}, {4, missing}});

    const struct {
        const char *name;
        int number;
        bool available;
        int selectedAfter;
    } cases[] = {
        {"another pseudo-terminal", 2, true, 2},
        {"the port itself", 1, true, 1},
        {"a file that is no terminal", 3, false, 3},
        {"a device that has gone", 4, false, 4},
        {"a number without a device", 200, false, 200},
        {"number 0", 0, false, -1},
        {"number 256", 256, false, -1},
    };
    for (const auto &c : cases) {
        Comm().close();
        Comm().setPortNumber(1);
        Comm().open();
        EXPECT_EQ(IsComPortAvailable(c.number), c.available) << c.name;
        EXPECT_FALSE(Comm().isOpen()) << c.name;
        if (c.selectedAfter > 0) {
            EXPECT_EQ(Comm().portNumber(), c.selectedAfter) << c.name;
        }
    }
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(SerialLinkTest, LineSettingsReachTheDevice)
{
    const struct {
        QString text;
        LineSettings line;
    } cases[] = {
        // Parity and data bits other than n and 8 are left out: some kernels'
        // pseudo-terminals refuse them, and the instruments use none of them.
        {"19200,n,8,2", {19200, 'n', 8, 2}},
        {"2400,n,8,2", {2400, 'n', 8, 2}},
        {"9600,N,8,1", {9600, 'n', 8, 1}},
        {" 4800 , n , 8 , 1 ", {4800, 'n', 8, 1}},
    };
    for (const auto &c : cases) {
        Comm().setSettings(c.text);   // on the open port
        EXPECT_EQ(sim.lineSettings(), c.line) << c.text.toStdString();
    }
    // Set while closed, applied on opening.
    Comm().close();
    Comm().setSettings(QStringLiteral("2400,n,8,2"));
    Comm().open();
    EXPECT_EQ(sim.lineSettings().text(), QStringLiteral("2400,n,8,2"));

    for (const char *bad : {"", "19200", "fast,n,8,1", "0,n,8,1", "19200,x,8,1", "19200,n,9,1", "19200,n,8,3", "19200,n,8,2,1"}) {
        try {
            Comm().setSettings(QString::fromLatin1(bad));
            ADD_FAILURE() << "accepted \"" << bad << "\"";
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), ErrSerialInvalidValue) << bad;
        }
    }
    EXPECT_EQ(Comm().settings(), QStringLiteral("2400,n,8,2"));
}

TEST_F(SerialLinkTest, MeterAtTheWrongSpeedStaysSilentAndTheSessionSurvivesReopening)
{
    sim.setResponder(SimulatedInstrument::fixedReply("0042GRADWELL", QStringLiteral("2400,n,8,2")));
    PatientSilence patient(sim, SilenceMs);
    EXPECT_EQ(SendCommand("00", true, 1), "NORESPONSE");
    EXPECT_FALSE(Comm().isOpen());

    Comm().open();
    Comm().setSettings(QStringLiteral("2400,n,8,2"));
    EXPECT_EQ(SendCommand("00", true, 1), "0042GRADWELL");
    const auto requests = sim.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].line.text(), QStringLiteral("19200,n,8,2"));
    EXPECT_EQ(requests[1].line.text(), QStringLiteral("2400,n,8,2"));
}

TEST(SerialPortTable, SystemTableIsNumberedFromOneInAStableOrder)
{
    ResetSerialPortTable();
    const QMap<int, QString> table = SerialPortTable();
    int expected = 1;
    for (auto it = table.cbegin(); it != table.cend(); ++it, ++expected) {
        EXPECT_EQ(it.key(), expected);
        EXPECT_TRUE(QFile::exists(it.value())) << it.value().toStdString();
    }
    EXPECT_LE(table.size(), 255);
    ResetSerialPortTable();
    EXPECT_EQ(SerialPortTable(), table);
}

// ---------------------------------------------------------------------------
// The real silence

TEST_F(SerialLinkTest, RealSilenceIsOneAndAHalfSeconds)
{
    SetSilenceInterval(1500);
    EXPECT_EQ(timed([] { return SendCommand(Raw(Hex("02010003")), true, 1); }), "NORESPONSE");
    ASSERT_TRUE(sim.waitForRequests(1, 5000));
    EXPECT_EQ(sim.requestCount(), 1);
    EXPECT_GE(endMs - startMs, 1500);
    EXPECT_LT(endMs - startMs, 1500 + SlackMs);
}
