#pragma once
// A bench for download tests: simulated instruments on pseudo-terminals, each
// under its own port number, a progress window and a shell that record what the
// download asks of them, and the identity replies instruments give to the
// program's three identification probes.

#include "DownloadUi.h"
#include "FakeShell.h"
#include "LinkTesting.h"
#include "SerialLink.h"
#include "SimulatedInstrument.h"
#include "basStrings.h"
#include "basSoftwareByFirm.h"
#include "clsOptions.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QString>
#include <QtEndian>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>

// Bytes in failure messages: printable ones as they are, others in hex.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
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

namespace bench {

constexpr int SilenceMs = 120;
constexpr int TimeoutMs = 10000;

inline const QString Fast = QStringLiteral("19200,n,8,2");
inline const QString Slow = QStringLiteral("2400,n,8,2");

// What the three probes put on the line.
inline const QByteArray Probe1 = QByteArray::fromHex("02010003");
inline const QByteArray Probe2 = QByteArray::fromHex("0205");
inline const QByteArray Probe3 = QByteArray("\x02" "0002" "00" "00" "\x03");

inline QByteArray Le32(qint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Probe-1 replies: three leading bytes, the numbers, one trailing byte.
inline QByteArray BinaryIdentity(qint32 firmware, qint32 type, qint32 serial)
{
    return QByteArray::fromHex("02010c") + Le32(firmware) + Le32(type) + Le32(serial) + QByteArray::fromHex("03");
}
// The 20-byte form carries four more bytes before the type code; they are filled
// with a type code of their own so that reading the wrong layout shows.
inline QByteArray BinaryIdentity20(qint32 firmware, qint32 type, qint32 serial, qint32 filler = 117)
{
    return QByteArray::fromHex("020110") + Le32(firmware) + Le32(filler) + Le32(type) + Le32(serial)
        + QByteArray::fromHex("03");
}
// The logger's probe-2 reply: a leading byte, the name and the serial number,
// each ended by a carriage return.
inline QByteArray LoggerIdentity(const QByteArray &name, const QByteArray &serial)
{
    return QByteArray("\x06") + name + '\r' + serial + '\r';
}
// A hand-held meter's probe-3 reply: the framed four-digit type and name.
inline QByteArray HandheldIdentity(const QByteArray &typeAndName)
{
    return FrameCommand(typeAndName);
}

using Answer = std::function<QByteArray(const QByteArray &request, const LineSettings &line)>;

// An instrument that understands one request at one speed and ignores the rest.
inline Answer On(const QByteArray &request, const QString &line, const QByteArray &reply)
{
    return [=](const QByteArray &r, const LineSettings &l) {
        return (r == request && l.text() == line) ? reply : QByteArray();
    };
}
// The first of several answers that says something.
inline Answer AnyOf(QList<Answer> answers)
{
    return [answers](const QByteArray &r, const LineSettings &l) {
        for (const Answer &a : answers) {
            QByteArray reply = a(r, l);
            if (!reply.isEmpty())
                return reply;
        }
        return QByteArray();
    };
}

inline Answer TaveraMeter(qint32 firmware, qint32 type, qint32 serial)
{
    return On(Probe1, Fast, BinaryIdentity(firmware, type, serial));
}
inline Answer Logger(const QByteArray &name, const QByteArray &serial)
{
    return On(Probe2, Fast, LoggerIdentity(name, serial));
}
inline Answer Handheld(const QByteArray &typeAndName)
{
    return On(Probe3, Slow, HandheldIdentity(typeAndName));
}

// One request as an instrument heard it.
struct Heard {
    int port;
    QByteArray request;
    QString line;
};

// Instruments under port numbers; every request any of them hears goes into one
// list, in the order heard, so the order of the ports shows.
class Instruments {
public:
    Instruments() = default;
    // The instruments' threads may still be answering: stop them before the list
    // they write to goes.
    ~Instruments() { mSims.clear(); }
    Instruments(const Instruments &) = delete;
    Instruments &operator=(const Instruments &) = delete;

    SimulatedInstrument &at(int port)
    {
        auto &slot = mSims[port];
        if (!slot) {
            slot = std::make_unique<SimulatedInstrument>();
            answer(port, nullptr);
        }
        return *slot;
    }
    void answer(int port, Answer answer)
    {
        at(port).setResponder([this, port, answer](const QByteArray &request, const LineSettings &line) {
            {
                std::lock_guard lock(mMutex);
                mHeard.append({port, request, line.text()});
            }
            return answer ? answer(request, line) : QByteArray();
        });
    }
    // Starts again with no instruments and nothing heard.
    void clear()
    {
        mSims.clear();
        std::lock_guard lock(mMutex);
        mHeard.clear();
    }
    // The port table: the instruments, and whatever else the test adds.
    void install(QMap<int, QString> table = {})
    {
        for (const auto &[port, sim] : mSims)
            table.insert(port, sim->slavePath());
        SetSerialPortTable(table);
    }
    QList<Heard> heard() const
    {
        std::lock_guard lock(mMutex);
        return mHeard;
    }
    QList<Heard> heardOn(int port) const
    {
        QList<Heard> result;
        for (const Heard &h : heard())
            if (h.port == port)
                result.append(h);
        return result;
    }
    int countOn(int port) const { return int(heardOn(port).size()); }
    // Whether any of them owes the program something (PatientSilence).
    bool owesReply() const
    {
        for (const auto &[port, sim] : mSims)
            if (sim->owesReply())
                return true;
        return false;
    }

private:
    std::map<int, std::unique_ptr<SimulatedInstrument>> mSims;
    mutable std::mutex mMutex;
    QList<Heard> mHeard;
};

// The progress window and the download options dialog. Loading the window clears
// the abort flag, as the program's window does. The dialog is cancelled unless
// the test says otherwise; accepted, it takes no log.
class RecordingUi : public DownloadUi {
public:
    RecordingUi() { SetDownloadUi(this); }
    ~RecordingUi() override { SetDownloadUi(nullptr); }

    void ShowProgress(bool centre) override
    {
        gBlnAbort = false;
        shown = true;
        ++shows;
        centred = centred && centre;
    }
    void HideProgress() override { shown = false; }
    void SetProgressText(const QString &text) override { texts.append(text); }
    void CloseProgress() override
    {
        shown = false;
        ++closes;
        portOpenAtClose = Comm().isOpen();
        settingsAtClose = Comm().settings();
        if (onClose)
            onClose();
    }
    AcquireResult RunAcquireDialog(const AcquireRequest &request) override
    {
        dialogs.append(request);
        AcquireResult result;
        result.gBlnCancel = cancelDialog;
        return result;
    }

    bool shown = false;
    int shows = 0;
    bool centred = true;
    int closes = 0;
    bool portOpenAtClose = false;
    QString settingsAtClose;
    std::function<void()> onClose;
    bool cancelDialog = true;
    QStringList texts;
    QList<AcquireRequest> dialogs;
};

// The shell, noting the state of the port and the progress window whenever a
// message box comes up.
class RecordingShell : public FakeShell {
public:
    explicit RecordingShell(const RecordingUi &ui) : mUi(ui) {}
    qint16 showMessageBox(const QString &prompt, qint32 style, const QString &title) override
    {
        portOpenAtMessage.append(Comm().isOpen());
        progressShownAtMessage.append(mUi.shown);
        return FakeShell::showMessageBox(prompt, style, title);
    }
    QList<bool> portOpenAtMessage;
    QList<bool> progressShownAtMessage;

private:
    const RecordingUi &mUi;
};

// The texts the user sees.
inline QString Text(qint32 id) { return LoadResStringEx(id); }
inline QString NotSupported(const QString &name)
{
    return ReplaceIfPresent(LoadResStringEx(19006), QStringLiteral("^"), name);
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick Group Ltd"), QStringLiteral("CorvexPro"));
        gBlnAbort = false;
        SetSilenceInterval(SilenceMs);
        Comm().close();
        Options().SerialPortNumber = 1;
    }
    void TearDown() override
    {
        Comm().close();
        ResetSerialPortTable();
        SetSilenceInterval(1500);
        gBlnAbort = false;
        Options().SerialPortNumber = 1;
        ResetBranding();
    }

    // The download ended the conversation: the progress window was unloaded once
    // and the port closed before the last message box (if any) came up.
    void expectFinished()
    {
        EXPECT_EQ(ui.closes, 1) << "the progress window is unloaded once";
        EXPECT_FALSE(ui.shown);
        EXPECT_FALSE(Comm().isOpen());
        if (!shell.messages.isEmpty()) {
            EXPECT_FALSE(shell.portOpenAtMessage.last()) << "the port is closed before the report";
            EXPECT_FALSE(shell.progressShownAtMessage.last()) << "the progress window is gone before the report";
        }
    }
    // The one report of the download: a critical-error box, titled "Download
    // function aborted" where the user stopped the download (its text too), else
    // "Error Downloading Data"; or of the title given (a clock set).
    void expectReport(const QString &text, const QString &title = QString())
    {
        ASSERT_FALSE(shell.messages.isEmpty()) << "expected the report: " << text.toStdString();
        const FakeShell::Message &m = shell.messages.last();
        EXPECT_EQ(m.prompt, text);
        EXPECT_EQ(m.style, MsgCritical);
        EXPECT_EQ(m.title, !title.isEmpty() ? title : text == Text(19015) ? Text(19015) : Text(19012));
        expectFinished();
    }

    // Every request the instrument on this port has had, once it has heard all the
    // program wrote: a marker written after the download is the last one it hears.
    QList<SimulatedInstrument::Request> allHeardOn(int port)
    {
        SimulatedInstrument &sim = instruments.at(port);
        const QByteArray marker = FrameCommand("END OF TEST");
        Comm().close();
        Comm().setPortNumber(port);
        Comm().open();
        Comm().write(marker);
        Comm().close();
        const QDeadlineTimer deadline(TimeoutMs);
        for (;;) {
            QList<SimulatedInstrument::Request> requests = sim.requests();
            if (!requests.isEmpty() && requests.last().bytes == marker) {
                requests.removeLast();
                return requests;
            }
            if (deadline.hasExpired() || !sim.waitForRequests(int(requests.size()) + 1, int(deadline.remainingTime()))) {
                ADD_FAILURE() << "the instrument on port " << port << " did not hear the marker";
                return requests;
            }
        }
    }

    RecordingUi ui;
    RecordingShell shell{ui};
    Instruments instruments;
    // However late a loaded machine lets an instrument start a reply, it is awaited.
    PatientSilence silence{[this] { return instruments.owesReply(); }, SilenceMs};
};

} // namespace bench
