// Handing over to the instrument's family: once identified, the instrument hears
// its own family's first command, on the line its identification succeeded on.
// A family whose download still answers "not supported" is skipped. A binary
// meter's firmware number picks its download whatever it is, and its identity is
// read by position, whatever its frame bytes.

#include "DownloadBench.h"

#include "DuringWait.h"
#include "basSoftwareByFirm.h"
#include "clsInsData.h"

using namespace bench;

namespace {

// The binary families' log-count command and its reply for a number of logs.
const QByteArray LogCount = QByteArray::fromHex("02020003");
QByteArray LogCountReply(qint32 logs)
{
    return QByteArray::fromHex("020204") + Le32(logs) + QByteArray::fromHex("03");
}
const QByteArray LogListEntry = QByteArray::fromHex("020304");

const QByteArray LoggerList = QByteArray::fromHex("0204");
const QByteArray HandheldSerial = FrameCommand("03");

struct FamilyCase {
    const char *name;
    Answer identity;
    int identificationRequests;
    QString instrument;            // the name identification gives it
    QByteArray firstCommand;       // the family's first words
    QString line;
};

void PrintTo(const FamilyCase &c, std::ostream *os) { *os << c.name; }

class Dispatch : public DownloadTest, public ::testing::WithParamInterface<FamilyCase> {};

// The user gives up once the request after identification has waited well past
// the silence that ends a text reply: a binary meter's reply has no time-out,
// and only the user ends the wait.
std::unique_ptr<DuringWait> CancelWhenWaited(const SimulatedInstrument &sim, int after)
{
    return std::make_unique<DuringWait>(
        [&sim, after] {
            const QList<SimulatedInstrument::Request> heard = sim.requests();
            return heard.size() > after && sim.nowMs() - heard[after].atMs > 4 * SilenceMs;
        },
        [] { gBlnAbort = true; });
}

TEST_P(Dispatch, TheFamilyDownloadTakesOver)
{
    const FamilyCase &c = GetParam();
    instruments.answer(1, c.identity);
    instruments.install();
    shell.answers = {AnswerCancel, AnswerCancel, AnswerCancel};   // to any retry question
    const auto user = CancelWhenWaited(instruments.at(1), c.identificationRequests);

    clsInsData data;
    // The instrument says nothing after identification: nothing is downloaded.
    EXPECT_FALSE(data.DownloadData());
    EXPECT_EQ(data.InsName(), c.instrument);

    const QList<SimulatedInstrument::Request> heard = allHeardOn(1);
    ASSERT_GT(heard.size(), c.identificationRequests);
    EXPECT_EQ(heard[c.identificationRequests].bytes, c.firstCommand);
    EXPECT_EQ(heard[c.identificationRequests].line.text(), c.line);
    ASSERT_FALSE(shell.messages.isEmpty());
    EXPECT_NE(shell.messages.last().prompt, NotSupported(c.instrument));
    EXPECT_EQ(shell.messages.last().style, MsgCritical);
    // Titled as the user stopping the download only where the retry question's
    // Cancel did.
    EXPECT_EQ(shell.messages.last().title,
              shell.messages.last().prompt == Text(19015) ? Text(19015) : Text(19012));
    expectFinished();
}

// A probe-1 reply as another meter may frame it: other leading and trailing bytes.
QByteArray OtherFrameBytes(const QByteArray &reply)
{
    return QByteArray("\xA5\x00\xFF", 3) + reply.mid(3, reply.size() - 4) + '\x55';
}

const FamilyCase kFamilies[] = {
    {"TaveraS", TaveraMeter(106, 2, 421), 1, GetTaveraModelName(2), LogCount, Fast},
    {"TaveraSFramedOtherwise", On(Probe1, Fast, OtherFrameBytes(BinaryIdentity(106, 2, 421))), 1,
     GetTaveraModelName(2), LogCount, Fast},
    // Twenty bytes are the long layout, whatever the third byte says.
    {"TaveraS20BytesOfAnyThirdByte", On(Probe1, Fast, BinaryIdentity20(106, 3, 555).replace(2, 1, "\x0c")), 1,
     GetTaveraModelName(3), LogCount, Fast},
    {"Brevan216", TaveraMeter(100, 216, 9), 1, "TK216L", LogCount, Fast},
    {"Brevan216Firmware0", TaveraMeter(0, 216, 9), 1, "TK216L", LogCount, Fast},
    {"Brevan116X", TaveraMeter(100, 117, 9), 1, "TK116X", LogCount, Fast},
    {"Logger", Logger("MARLET 2", "51234"), 2, "MARLET 2", LoggerList, Fast},
    {"Gradwell120", Handheld("0120TK120"), 3, "TK120", HandheldSerial, Slow},
    {"OldNimbet111", Handheld("0111TK111"), 3, "TK111", HandheldSerial, Slow},
};

INSTANTIATE_TEST_SUITE_P(Families, Dispatch, ::testing::ValuesIn(kFamilies),
                         [](const auto &info) { return std::string(info.param.name); });

// Firmware 1.05 and lower reads 80-byte log-list entries (84 bytes with the frame),
// later firmware 84-byte ones (88 with the frame). A meter that answers an entry
// with 84 bytes satisfies the early download, which goes on to the dialog, and
// leaves the later one waiting for bytes that never come.
struct GenerationCase {
    const char *name;
    qint32 firmware;
    bool early;
};

void PrintTo(const GenerationCase &c, std::ostream *os) { *os << c.name; }

class TaveraGeneration : public DownloadTest, public ::testing::WithParamInterface<GenerationCase> {};

TEST_P(TaveraGeneration, FirmwarePicksTheDownload)
{
    const GenerationCase &c = GetParam();
    const Answer entry = [](const QByteArray &request, const LineSettings &) {
        return request.startsWith(LogListEntry) ? QByteArray::fromHex("020350") + QByteArray(80, '\0') + '\x03'
                                                : QByteArray();
    };
    instruments.answer(1, AnyOf({TaveraMeter(c.firmware, 2, 421), On(LogCount, Fast, LogCountReply(1)), entry}));
    instruments.install();
    // The later download waits for bytes that never come, until the user gives up.
    const auto user = CancelWhenWaited(instruments.at(1), 2);

    clsInsData data;
    EXPECT_FALSE(data.DownloadData());

    const QList<SimulatedInstrument::Request> heard = allHeardOn(1);
    ASSERT_GE(heard.size(), 3);
    EXPECT_EQ(heard[1].bytes, LogCount);
    EXPECT_EQ(heard[2].bytes, LogListEntry + Le32(0) + '\x03');
    if (c.early) {
        ASSERT_EQ(ui.dialogs.size(), 1) << "the early download reads the 84-byte entry and offers it";
        EXPECT_EQ(ui.dialogs[0].entries.size(), 1);
        EXPECT_FALSE(user->done());   // the dialog was cancelled
    } else {
        EXPECT_TRUE(ui.dialogs.isEmpty()) << "the later download waits for 88 bytes";
        EXPECT_TRUE(user->done());
    }
    expectReport(Text(19015));
}

const GenerationCase kGenerations[] = {
    {"Firmware0", 0, true},
    {"Firmware1", 1, true},
    {"Firmware100", 100, true},
    {"Firmware105", 105, true},
    {"Firmware106", 106, false},
    {"Firmware250", 250, false},
};

INSTANTIATE_TEST_SUITE_P(Firmware, TaveraGeneration, ::testing::ValuesIn(kGenerations),
                         [](const auto &info) { return std::string(info.param.name); });

// An instrument that holds no log, or a list the user empties, ends the download
// without a box: a download that went well and brought nothing.
TEST_F(DownloadTest, ADownloadOfNoLogEndsWithoutABox)
{
    instruments.answer(1, AnyOf({Logger("MARLET 2", "51234"), On(LoggerList, Fast, QByteArray("\x06\xFE", 2))}));
    instruments.install();
    ui.cancelDialog = false;

    clsInsData data;
    EXPECT_TRUE(data.DownloadData());

    EXPECT_TRUE(shell.messages.isEmpty()) << shell.messages.first().prompt.toStdString();
    EXPECT_EQ(data.LogCount(), 0);
    EXPECT_EQ(ui.dialogs.size(), 1);
    EXPECT_FALSE(gBlnAbort);
    expectFinished();
}

} // namespace
