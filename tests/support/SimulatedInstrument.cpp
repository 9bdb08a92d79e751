/*
 * Serves the master side of a pseudo-terminal from a thread of its own. The constructor opens the
 * terminal raw, creates a wake pipe and starts run(). run() polls the pipe and the master. Under
 * mMutex it reads what the program wrote, records it and cuts it into whole requests with the
 * splitter; it then calls handleRequest for each one outside the lock. handleRequest asks the
 * responder for a reply, shapes it by the Faults into timed Segments and queues them in mOut.
 * run() writes the head segment of mOut once it is due, and each later segment is due delayMs
 * after the one before it finishes. The public setters and record getters share this state under
 * mMutex, and mChanged wakes anyone waiting on it.
 */
#include "SimulatedInstrument.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

// Maps a termios speed code to its baud number. Any code not in the table gives 0, which
// LineSettings reports as a speed that is not standard.
qint32 BaudOf(speed_t speed)
{
    struct Pair {
        speed_t code;
        qint32 baud;
    };
    static const Pair table[] = {
        {B50, 50},         {B75, 75},         {B110, 110},       {B134, 134},         {B150, 150},
        {B200, 200},       {B300, 300},       {B600, 600},       {B1200, 1200},       {B1800, 1800},
        {B2400, 2400},     {B4800, 4800},     {B9600, 9600},     {B19200, 19200},     {B38400, 38400},
        {B57600, 57600},   {B115200, 115200}, {B230400, 230400}, {B460800, 460800},   {B921600, 921600},
    };
    for (const Pair &p : table)
        if (p.code == speed)
            return p.baud;
    return 0;
}

// With the master non-blocking, run()'s read loop ends at n <= 0 instead of stopping, and a write
// to a full terminal returns -1 instead of waiting. FD_CLOEXEC keeps the descriptor out of any
// child processes.
void SetNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

// Builds the text from the fields in order, so baud 19200, parity 'n', 8 data bits and 2 stop bits
// give "19200,n,8,2".
QString LineSettings::text() const
{
    return QStringLiteral("%1,%2,%3,%4").arg(baud).arg(QLatin1Char(parity)).arg(dataBits).arg(stopBits);
}

SimulatedInstrument::SimulatedInstrument()
    : mStart(Clock::now()), mSplitter(&SimulatedInstrument::defaultSplitter)
{
    // Raw mode passes bytes through unchanged, with no echo and no line editing. 9600 baud holds
    // only until the program's port sets its own speed on the slave side.
    termios raw{};
    ::cfmakeraw(&raw);
    ::cfsetispeed(&raw, B9600);
    ::cfsetospeed(&raw, B9600);
    // CLOCAL makes the line ignore modem control, and CREAD turns the receiver on.
    raw.c_cflag |= CLOCAL | CREAD;
    char name[256] = {};
    // openpty writes the slave's path into name, and that path is what slavePath() hands to the
    // program.
    if (::openpty(&mMaster, &mSlave, name, &raw, nullptr) != 0)
        throw std::runtime_error(std::string("openpty failed: ") + std::strerror(errno));
    mSlavePath = QString::fromLocal8Bit(name);
    SetNonBlocking(mMaster);
    ::fcntl(mSlave, F_SETFD, ::fcntl(mSlave, F_GETFD) | FD_CLOEXEC);
    // The pipe lets other threads interrupt run()'s poll. On failure the terminal is closed here,
    // because a constructor that throws never runs its destructor.
    if (::pipe2(mWake, O_NONBLOCK | O_CLOEXEC) != 0) {
        ::close(mMaster);
        ::close(mSlave);
        throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
    }
    // The thread starts last, once every descriptor it polls exists.
    mThread = std::thread([this] { run(); });
}

// mStop is set under the lock and the pipe is woken so that poll returns; the thread is joined
// before the descriptors it uses are closed. mMaster is already -1 if a hang-up has happened.
SimulatedInstrument::~SimulatedInstrument()
{
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    wake();
    mThread.join();
    if (mMaster >= 0)
        ::close(mMaster);
    ::close(mSlave);
    ::close(mWake[0]);
    ::close(mWake[1]);
}

double SimulatedInstrument::msAt(Clock::time_point t) const
{
    return std::chrono::duration<double, std::milli>(t - mStart).count();
}

double SimulatedInstrument::nowMs() const
{
    return msAt(Clock::now());
}

// Reads the settings the program put on the slave side. If tcgetattr fails, the defaults come back
// (baud 0, n, 8, 1). Parity with CMSPAR set is mark when PARODD is set and space otherwise. CS8
// falls to the default case.
LineSettings SimulatedInstrument::readLine() const
{
    LineSettings line;
    termios t{};
    if (::tcgetattr(mSlave, &t) != 0)
        return line;
    line.baud = BaudOf(::cfgetospeed(&t));
    if (!(t.c_cflag & PARENB))
        line.parity = 'n';
    else if (t.c_cflag & CMSPAR)
        line.parity = (t.c_cflag & PARODD) ? 'm' : 's';
    else
        line.parity = (t.c_cflag & PARODD) ? 'o' : 'e';
    switch (t.c_cflag & CSIZE) {
    case CS5: line.dataBits = 5; break;
    case CS6: line.dataBits = 6; break;
    case CS7: line.dataBits = 7; break;
    default: line.dataBits = 8; break;
    }
    line.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    return line;
}

LineSettings SimulatedInstrument::lineSettings() const
{
    return readLine();
}

void SimulatedInstrument::setResponder(Responder responder)
{
    std::lock_guard lock(mMutex);
    mResponder = std::move(responder);
}

void SimulatedInstrument::setSplitter(RequestSplitter splitter)
{
    std::lock_guard lock(mMutex);
    // Passing an empty splitter restores defaultSplitter.
    mSplitter = splitter ? std::move(splitter) : RequestSplitter(&SimulatedInstrument::defaultSplitter);
}

void SimulatedInstrument::setFaults(const Faults &faults)
{
    std::lock_guard lock(mMutex);
    mFaults = faults;
    // Resetting mTries makes answerFromTry count from the next request: with answerFromTry 3, the
    // next two requests get no reply and the third does.
    mTries = 0;
}

void SimulatedInstrument::setFaultsFor(FaultsFor faultsFor)
{
    std::lock_guard lock(mMutex);
    mFaultsFor = std::move(faultsFor);
}

SimulatedInstrument::Responder SimulatedInstrument::fixedReply(const QByteArray &reply, const QString &onlyAt)
{
    return [reply, onlyAt](const QByteArray &, const LineSettings &line) {
        // With onlyAt "19200,n,8,2" and the program's port at 9600, the texts differ and the reply
        // is empty, so the instrument stays silent.
        return (onlyAt.isEmpty() || line.text() == onlyAt) ? reply : QByteArray();
    };
}

// The frame length counts STX, the four digits, the two digits and ETX, which is 8 bytes, plus the
// text length the digits give: "\x02" "0003" "ABC" "12" "\x03" needs 11 bytes.
qsizetype SimulatedInstrument::defaultSplitter(const QByteArray &pending)
{
    if (pending.isEmpty())
        return 0;
    if (pending.at(0) == '\x02') {
        // A frame in the making: wait for its length, then for all of it.
        bool digits = true;
        // Checks up to four bytes after STX. Any byte that is not a hex digit means this is not a
        // frame, and everything pending is one request.
        for (qsizetype i = 1; i < std::min<qsizetype>(pending.size(), 5); ++i)
            digits = digits && IsHexDigit(pending.at(i));
        if (digits) {
            if (pending.size() < 5)
                return 0;
            const qsizetype need = 8 + pending.mid(1, 4).toLongLong(nullptr, 16);
            return pending.size() >= need ? need : 0;
        }
    }
    return pending.size();
}

void SimulatedInstrument::send(const QByteArray &bytes, int delayMs)
{
    std::lock_guard lock(mMutex);
    enqueueLocked({Segment{bytes, delayMs, false}});
}

// The first chatter segment is queued at once only when nothing else is queued; otherwise run()
// adds it when the queue empties. Empty bytes stop the repeats, but a chatter segment already
// queued still goes out.
void SimulatedInstrument::chatter(const QByteArray &bytes, int everyMs)
{
    std::lock_guard lock(mMutex);
    mChatter = bytes;
    mChatterEveryMs = everyMs;
    if (mOut.empty() && !mChatter.isEmpty())
        enqueueLocked({Segment{mChatter, mChatterEveryMs, false, true}});
}

bool SimulatedInstrument::owesReply() const
{
    // Requests are read under the lock, so bytes are either still in the terminal
    // or already counted here. The terminal hands what the program wrote to this
    // side later, from a kernel worker: until then FIONREAD counts nothing, and on
    // a loaded machine that can take longer than a silence. poll() makes it hand
    // over what it holds first, so a request on its way is never missed.
    std::lock_guard lock(mMutex);
    bool unread = false;
    if (mMaster >= 0) {
        pollfd p{mMaster, POLLIN, 0};
        unread = ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
    }
    // Only segments that are not chatter count, so a device that talks all the time still lets
    // owesReply() go false.
    const bool replying = std::any_of(mOut.begin(), mOut.end(), [](const Segment &s) { return !s.chatter; });
    return unread || !mPending.isEmpty() || mAnswering > 0 || replying;
}

void SimulatedInstrument::hangUp()
{
    std::lock_guard lock(mMutex);
    // The hang-up is queued behind everything else, so the master closes only after the earlier
    // segments have gone out.
    enqueueLocked({Segment{QByteArray(), 0, true}});
}

QList<SimulatedInstrument::Received> SimulatedInstrument::received() const
{
    std::lock_guard lock(mMutex);
    return mReceived;
}

QByteArray SimulatedInstrument::receivedBytes() const
{
    std::lock_guard lock(mMutex);
    QByteArray all;
    for (const Received &r : mReceived)
        all += r.bytes;
    return all;
}

QList<SimulatedInstrument::Request> SimulatedInstrument::requests() const
{
    std::lock_guard lock(mMutex);
    return mRequests;
}

int SimulatedInstrument::requestCount() const
{
    std::lock_guard lock(mMutex);
    return int(mRequests.size());
}

QList<SimulatedInstrument::Sent> SimulatedInstrument::sent() const
{
    std::lock_guard lock(mMutex);
    return mSent;
}

bool SimulatedInstrument::hungUp() const
{
    std::lock_guard lock(mMutex);
    return mHungUp;
}

// Only the records are cleared; the queue, mTries and the settings stay as they are.
void SimulatedInstrument::clearRecords()
{
    std::lock_guard lock(mMutex);
    mReceived.clear();
    mRequests.clear();
    mSent.clear();
}

bool SimulatedInstrument::waitForRequests(int count, int timeoutMs) const
{
    std::unique_lock lock(mMutex);
    // wait_for returns the predicate's last value, so this is true whenever the count has been
    // reached by the time it returns. The count includes every request since the last
    // clearRecords().
    return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return mRequests.size() >= count; });
}

bool SimulatedInstrument::waitUntilIdle(int timeoutMs) const
{
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return mOut.empty(); });
}

void SimulatedInstrument::wake()
{
    const char c = 1;
    // The result is ignored: if the pipe is full, it already holds a wake-up for poll.
    [[maybe_unused]] const ssize_t n = ::write(mWake[1], &c, 1);
}

// The caller must hold mMutex. The due time is set only when the queue was empty. Otherwise the
// current head keeps its timer, and each new segment's delay starts when the segment before it
// finishes. The wake makes run() work out its poll timeout again.
void SimulatedInstrument::enqueueLocked(QList<Segment> segments)
{
    if (segments.isEmpty())
        return;
    const bool wasEmpty = mOut.empty();
    for (Segment &s : segments)
        mOut.push_back(std::move(s));
    if (wasEmpty) {
        mHeadDue = Clock::now() + std::chrono::milliseconds(mOut.front().delayMs);
        mHeadWritten = 0;
    }
    wake();
}

void SimulatedInstrument::handleRequest(const QByteArray &request)
{
    Responder responder;
    Faults faults;
    int tryNumber = 0;
    // Read outside the lock, since it only asks the terminal for its settings.
    const LineSettings line = readLine();
    {
        // The responder and the faults are copied under the lock and used after it is released, so
        // a responder runs without holding the mutex and the setters can run meanwhile. A
        // FaultsFor that returns a value replaces mFaults for this request only.
        std::lock_guard lock(mMutex);
        mRequests.append({request, nowMs(), line});
        tryNumber = ++mTries;
        responder = mResponder;
        faults = mFaults;
        if (mFaultsFor)
            faults = mFaultsFor(request).value_or(mFaults);
        mChanged.notify_all();
    }

    QList<Segment> out;
    // The echo segment has no delay and is queued ahead of the reply.
    if (faults.echo)
        out.append({request, 0, false});

    QByteArray body;
    if (!faults.silent && tryNumber >= faults.answerFromTry && responder) {
        try {
            body = responder(request, line);
        } catch (...) {
            body.clear();   // a responder that fails stays silent
        }
        // replyLimit cuts the reply before extra is added, and extra goes out only when some reply
        // is left.
        if (faults.replyLimit >= 0)
            body.truncate(faults.replyLimit);
        if (!body.isEmpty())
            body += faults.extra;
    }

    // Cut the reply where it pauses (chunks, the gap) and where the line goes dead.
    const qsizetype stop = faults.hangUpAfter >= 0 ? std::min(faults.hangUpAfter, body.size()) : body.size();
    qsizetype pos = 0;
    int delay = faults.replyDelayMs;
    // Suppose a 10-byte body, chunkSize 4 and gapAfter 6. The loop cuts pieces at 4, 6, 8 and 10.
    // The first piece waits replyDelayMs, the piece after the cut at 6 waits gapMs, and the others
    // wait chunkPauseMs. With hangUpAfter 0, stop is 0, so no piece goes out before the hang-up.
    while (pos < stop) {
        qsizetype cut = stop;
        if (faults.chunkSize > 0)
            cut = std::min(cut, (pos / faults.chunkSize + 1) * faults.chunkSize);
        if (faults.gapAfter > pos)
            cut = std::min(cut, faults.gapAfter);
        out.append({body.mid(pos, cut - pos), delay, false});
        pos = cut;
        delay = (cut == faults.gapAfter) ? faults.gapMs : faults.chunkPauseMs;
    }
    // This is queued even when the reply is empty or silent.
    if (faults.hangUpAfter >= 0)
        out.append({QByteArray(), 0, true});

    std::lock_guard lock(mMutex);
    enqueueLocked(std::move(out));
    // mAnswering drops under the same lock that queues the reply, so owesReply() never sees a
    // moment when the request is neither being answered nor queued.
    --mAnswering;
    mChanged.notify_all();
}

void SimulatedInstrument::run()
{
    QByteArray buffer(4096, Qt::Uninitialized);
    for (;;) {
        bool writeReady = false;
        int timeoutMs = -1;
        {
            std::lock_guard lock(mMutex);
            if (mStop)
                return;
            // Each chatter repeat waits mChatterEveryMs after the queue empties, and chatter is
            // added only while the master is open.
            if (mOut.empty() && !mChatter.isEmpty() && mMaster >= 0) {
                mOut.push_back(Segment{mChatter, mChatterEveryMs, false, true});
                mHeadDue = Clock::now() + std::chrono::milliseconds(mChatterEveryMs);
                mHeadWritten = 0;
            }
            if (!mOut.empty()) {
                const auto now = Clock::now();
                if (now >= mHeadDue) {
                    writeReady = true;
                    // A due hang-up needs no room in the terminal, so poll returns at once. A due
                    // write waits for POLLOUT instead.
                    timeoutMs = mOut.front().hangUp ? 0 : -1;
                } else {
                    // Rounding up keeps poll from waking before the head is due and spinning.
                    timeoutMs = int(std::chrono::ceil<std::chrono::milliseconds>(mHeadDue - now).count());
                }
            }
        }

        pollfd fds[2] = {{mWake[0], POLLIN, 0}, {mMaster, short(POLLIN | (writeReady ? POLLOUT : 0)), 0}};
        // The master is polled only while it is open. If poll is interrupted, the loop simply runs
        // again; any other error ends the thread.
        const int ready = ::poll(fds, mMaster >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno != EINTR)
            return;

        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(mWake[0], drain, sizeof drain) > 0) {
            }
        }

        if (mMaster >= 0 && (fds[1].revents & POLLIN)) {
            for (;;) {
                QList<QByteArray> whole;
                {
                    // Read under the lock, so owesReply() never misses a request
                    // between the terminal and the list.
                    std::lock_guard lock(mMutex);
                    // Reading stops when read returns nothing or fails, which includes there being
                    // no more bytes to read for now on the non-blocking master.
                    const ssize_t n = ::read(mMaster, buffer.data(), size_t(buffer.size()));
                    if (n <= 0)
                        break;
                    const QByteArray chunk(buffer.constData(), n);
                    mReceived.append({chunk, nowMs()});
                    mPending += chunk;
                    for (;;) {
                        // One read can hold several requests; they are cut in order and answered
                        // in that order below.
                        const qsizetype length = mSplitter(mPending);
                        if (length <= 0)
                            break;
                        whole.append(mPending.left(length));
                        mPending.remove(0, length);
                    }
                    // Counted before the lock is released, so owesReply() stays true until
                    // handleRequest has queued the reply.
                    mAnswering += int(whole.size());
                    mChanged.notify_all();
                }
                // Called outside the lock because handleRequest takes it itself and runs the
                // responder without it.
                for (const QByteArray &request : whole)
                    handleRequest(request);
            }
        }

        // Write what is due, as far as the terminal takes it now.
        std::lock_guard lock(mMutex);
        while (!mOut.empty() && Clock::now() >= mHeadDue) {
            Segment &head = mOut.front();
            // A hang-up drops whatever is queued after it. With mMaster at -1, later segments are
            // cleared as they come up.
            if (head.hangUp) {
                if (mMaster >= 0)
                    ::close(mMaster);
                mMaster = -1;
                mHungUp = true;
                mOut.clear();
                mChanged.notify_all();
                break;
            }
            if (mMaster < 0) {
                mOut.clear();
                break;
            }
            // A segment's start time is taken when its first bytes are written, not on later
            // partial writes.
            if (mHeadWritten == 0)
                mHeadStartMs = nowMs();
            // An empty segment counts as written at once.
            const ssize_t n = head.bytes.isEmpty()
                ? 0
                : ::write(mMaster, head.bytes.constData() + mHeadWritten, size_t(head.bytes.size() - mHeadWritten));
            if (n < 0)
                break;   // the terminal is full; poll says when it has room
            mHeadWritten += n;
            // After a partial write the head stays at the front, and the rest goes out on a later
            // pass.
            if (mHeadWritten < head.bytes.size())
                break;
            mSent.append({head.bytes, mHeadStartMs, nowMs()});
            mOut.pop_front();
            mHeadWritten = 0;
            if (!mOut.empty())
                mHeadDue = Clock::now() + std::chrono::milliseconds(mOut.front().delayMs);
            mChanged.notify_all();
        }
    }
}
