#pragma once
// A simulated instrument on the master side of a pseudo-terminal, for testing the
// program's real serial link end to end: the program opens slavePath() as its
// serial device, the instrument answers from its own thread.
//
// Protocol simulators plug in a Responder (request bytes and the line settings the
// program set -> reply bytes; empty for silence). Faults of real lines and meters
// are scripted with Faults. Everything the instrument receives and sends is
// recorded with its time on the harness clock (nowMs()).
//
//     SimulatedInstrument sim;
//     sim.setResponder(SimulatedInstrument::fixedReply("ABC", "19200,n,8,2"));
//     SetSerialPortTable({{1, sim.slavePath()}});
//     ... Comm().setPortNumber(1); Comm().open(); SendCommand(...);
//     sim.requests()[0].bytes / .atMs / .line

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// The line settings as the terminal holds them (what the program's port set).
struct LineSettings {
    qint32 baud = 0;     // 0 when the speed is not a standard one
    char parity = 'n';   // n, e, o, m or s
    int dataBits = 8;
    int stopBits = 1;
    // "19200,n,8,2", the form the program's port takes.
    QString text() const;
    bool operator==(const LineSettings &) const = default;
};

class SimulatedInstrument {
public:
    // The instrument's answer to one request; empty: it stays silent. Runs on the
    // harness thread; it must not call back into the harness.
    using Responder = std::function<QByteArray(const QByteArray &request, const LineSettings &line)>;
    // The length of the first whole request in the bytes received so far; 0 while
    // it is incomplete.
    using RequestSplitter = std::function<qsizetype(const QByteArray &pending)>;

    struct Faults {
        bool silent = false;         // never answers (an echoing line still echoes)
        int answerFromTry = 1;       // requests before this one (counting from 1) get no reply
        bool echo = false;           // every request comes straight back, before any reply
        qsizetype replyLimit = -1;   // a short reply: only the first n bytes of it go out
        QByteArray extra = {};       // bytes sent after the reply
        int replyDelayMs = 0;        // pause between a request and its reply
        qsizetype gapAfter = -1;     // a pause of gapMs after this many bytes of the reply
        int gapMs = 0;
        qsizetype chunkSize = 0;     // the reply in pieces of this size...
        int chunkPauseMs = 0;        // ...with this pause between them
        qsizetype hangUpAfter = -1;  // hangs up after this many bytes of the reply (0: at once)
    };

    struct Received {   // one read of the master side
        QByteArray bytes;
        double atMs;
    };
    struct Request {    // one whole request, as the splitter cut it
        QByteArray bytes;
        double atMs;
        LineSettings line;
    };
    struct Sent {       // one piece of a reply, from its first to its last byte
        QByteArray bytes;
        double startMs;
        double endMs;
    };

    // Throws std::runtime_error when no pseudo-terminal can be made.
    SimulatedInstrument();
    ~SimulatedInstrument();
    SimulatedInstrument(const SimulatedInstrument &) = delete;
    SimulatedInstrument &operator=(const SimulatedInstrument &) = delete;

    QString slavePath() const { return mSlavePath; }
    LineSettings lineSettings() const;
    // The harness clock: milliseconds since construction, monotonic.
    double nowMs() const;

    void setResponder(Responder responder);
    void setSplitter(RequestSplitter splitter);
    // Also starts counting requests again for answerFromTry.
    void setFaults(const Faults &faults);
    // Faults of one request (a reply late to one command only), in place of those
    // of setFaults; nullopt keeps those. Runs on the harness thread, like the
    // responder.
    using FaultsFor = std::function<std::optional<Faults>(const QByteArray &request)>;
    void setFaultsFor(FaultsFor faultsFor);

    // A responder that always gives `reply`, or, with onlyAt, only while the line
    // has those settings (a meter at the wrong speed hears nothing).
    static Responder fixedReply(const QByteArray &reply, const QString &onlyAt = QString());
    // Framed commands (STX, four hex digits, text, two digits, ETX) are cut by their
    // length; anything else is one request per read.
    static qsizetype defaultSplitter(const QByteArray &pending);

    // Sends bytes nobody asked for, after delayMs.
    void send(const QByteArray &bytes, int delayMs = 0);
    // Sends `bytes` again and again, a pause of everyMs before each, whatever it
    // is asked: a device that talks all the time. Empty bytes stop it.
    void chatter(const QByteArray &bytes, int everyMs);
    // True while the instrument owes the program something: a request is on its
    // way to it, it is working out an answer, or its reply (or bytes given to
    // send()) are not all out yet. Chatter is never owed: it does not end.
    bool owesReply() const;
    // Closes the master side once everything queued before has gone out.
    void hangUp();

    QList<Received> received() const;
    QByteArray receivedBytes() const;
    QList<Request> requests() const;
    int requestCount() const;
    QList<Sent> sent() const;
    bool hungUp() const;
    void clearRecords();

    // Condition waits (the program side is not pumped meanwhile).
    bool waitForRequests(int count, int timeoutMs) const;
    bool waitUntilIdle(int timeoutMs) const;   // everything queued has gone out

private:
    struct Segment {
        QByteArray bytes;
        int delayMs = 0;      // after the previous segment went out (or from queuing)
        bool hangUp = false;
        bool chatter = false;   // what a talking device says unasked, for ever
    };
    using Clock = std::chrono::steady_clock;

    void run();
    void wake();
    void handleRequest(const QByteArray &request);
    void enqueueLocked(QList<Segment> segments);
    double msAt(Clock::time_point t) const;
    LineSettings readLine() const;

    Clock::time_point mStart;
    QString mSlavePath;
    int mMaster = -1;
    int mSlave = -1;     // kept open: the program's close and reopen do not end the session
    int mWake[2] = {-1, -1};
    std::thread mThread;

    mutable std::mutex mMutex;
    mutable std::condition_variable mChanged;
    bool mStop = false;
    bool mHungUp = false;
    Responder mResponder;
    RequestSplitter mSplitter;
    Faults mFaults;
    FaultsFor mFaultsFor;
    int mTries = 0;
    QByteArray mPending;
    int mAnswering = 0;          // whole requests read and not yet answered
    QByteArray mChatter;
    int mChatterEveryMs = 0;
    std::deque<Segment> mOut;
    Clock::time_point mHeadDue;
    qsizetype mHeadWritten = 0;
    double mHeadStartMs = 0;
    QList<Received> mReceived;
    QList<Request> mRequests;
    QList<Sent> mSent;
};
