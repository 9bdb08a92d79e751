// The silence is measured on a monotonic clock: a wait that spans midnight (or a
// change of the computer's clock) still ends after the silence.
//
// This test program puts its own clock_gettime, gettimeofday and time in front of
// the C library's (the program's definitions come first when the libraries look
// the names up). While the wall clock is faked, it runs from just before midnight,
// so the time of day starts again from 0 in the middle of the wait; the monotonic
// clocks are never touched.

#include "DuringWait.h"
#include "FakeShell.h"
#include "SerialLink.h"
#include "SimulatedInstrument.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTime>

#include <atomic>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace {

std::atomic<bool> gFakeWallClock{false};
std::atomic<long long> gWallOffsetNs{0};

using ClockGetTime = int (*)(clockid_t, struct timespec *);

int RealClockGetTime(clockid_t clock, struct timespec *ts)
{
    static std::atomic<ClockGetTime> real{nullptr};
    ClockGetTime f = real.load(std::memory_order_relaxed);
    if (!f) {
        f = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
        real.store(f, std::memory_order_relaxed);
    }
    if (f)
        return f(clock, ts);
    return int(syscall(SYS_clock_gettime, clock, ts));
}

} // namespace

extern "C" int clock_gettime(clockid_t clock, struct timespec *ts) noexcept
{
    const int rc = RealClockGetTime(clock, ts);
    if (rc == 0 && gFakeWallClock.load(std::memory_order_relaxed)
        && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE)) {
        const long long ns = (long long)ts->tv_sec * 1000000000LL + ts->tv_nsec + gWallOffsetNs.load();
        ts->tv_sec = time_t(ns / 1000000000LL);
        ts->tv_nsec = long(ns % 1000000000LL);
    }
    return rc;
}

extern "C" int gettimeofday(struct timeval *__restrict tv, void *__restrict) noexcept
{
    struct timespec ts{};
    const int rc = clock_gettime(CLOCK_REALTIME, &ts);
    tv->tv_sec = ts.tv_sec;
    tv->tv_usec = suseconds_t(ts.tv_nsec / 1000);
    return rc;
}

extern "C" time_t time(time_t *out) noexcept
{
    struct timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (out)
        *out = ts.tv_sec;
    return ts.tv_sec;
}

TEST(SilenceClock, WaitAcrossMidnightEndsAfterTheSilence)
{
    SimulatedInstrument sim;
    FakeShell shell;
    SetSerialPortTable({{1, sim.slavePath()}});
    Comm().close();
    Comm().setPortNumber(1);
    Comm().open();
    SetSilenceInterval(200);
    gBlnAbort = false;

    // 50 ms before the coming midnight, local time; set again should a loaded
    // machine hold this thread up until the wait could no longer span midnight.
    int before = 0;
    for (int attempt = 0; attempt < 10 && before <= 86400000 - 150; ++attempt) {
        gFakeWallClock = false;
        const QDateTime midnight(QDate::currentDate().addDays(1), QTime(0, 0));
        const qint64 shiftMs = midnight.toMSecsSinceEpoch() - 50 - QDateTime::currentMSecsSinceEpoch();
        gWallOffsetNs = shiftMs * 1000000LL;
        gFakeWallClock = true;
        before = QTime::currentTime().msecsSinceStartOfDay();
    }

    // A clock that never ends the wait would be stopped here, as a user would.
    const double startMs = sim.nowMs();
    DuringWait user([&] { return sim.nowMs() - startMs > 3000; }, [] { gBlnAbort = true; });
    const QByteArray result = SendCommand("00", true, 1);
    const int after = QTime::currentTime().msecsSinceStartOfDay();
    gFakeWallClock = false;

    EXPECT_GT(before, 86399000) << "the fake wall clock did not reach the program";
    EXPECT_LT(after, before) << "the wait did not span midnight";
    EXPECT_EQ(result.toStdString(), "NORESPONSE");
    EXPECT_FALSE(user.done());

    Comm().close();
    ResetSerialPortTable();
    SetSilenceInterval(1500);
    gBlnAbort = false;
}
