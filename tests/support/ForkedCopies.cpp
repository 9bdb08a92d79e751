/*
 * Runs two forked copies of the test process that save at the same moment. They share one
 * anonymous shared mapping. Each copy runs its change, adds one to ready and spins until go is
 * set. It then saves and leaves through _exit with a code the parent reads through waitpid.
 * saveBothAtOnce clears the shared state, forks both copies, waits for both to be ready, gives the
 * word and waits for each copy's end within a bound. RunForkingTests starts the fresh process
 * these tests need.
 */
#include "ForkedCopies.h"

#include "AppError.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <new>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace forkedcopies {

Shared *makeShared()
{
    // MAP_SHARED with MAP_ANONYMOUS keeps the pages shared across fork, so what a copy writes to
    // ready, go or failure is seen by the test.
    void *memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    // Placement new with {} value-initialises the atomics and the failure text to zero.
    return new (memory) Shared{};
}

void releaseShared(Shared *shared)
{
    if (shared)
        ::munmap(shared, sizeof(Shared));
}

namespace {

// The copy's work, from its change to its save; never returns.
[[noreturn]] void runCopy(Shared *shared, int copy, const std::function<void()> &change,
                          const std::function<void()> &save)
{
    try {
        change();
        // Counted only once the change has returned; bothReady waits for the count to reach 2.
        shared->ready.fetch_add(1);
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // Spins with yield rather than sleeping, so both copies start saving as close together as
        // they can; after a minute without the word the copy exits with 4.
        while (shared->go.load() == 0) {
            if (std::chrono::steady_clock::now() >= end)
                ::_exit(4);
            std::this_thread::yield();
        }
        // _exit skips the static destructors and exit handlers of the copied test process; exit
        // code 0 means the save went through.
        save();
        ::_exit(0);
    } catch (const AppError &e) {
        // The text is cut to fit the copy's own slot, and the test prints it when the copy did not
        // end with 0.
        std::strncpy(shared->failure[copy], e.text().toLocal8Bit().constData(), sizeof shared->failure[copy] - 1);
    } catch (...) {
        std::strncpy(shared->failure[copy], "an unknown exception", sizeof shared->failure[copy] - 1);
    }
    ::_exit(3);
}

} // namespace

pid_t startCopy(Shared *shared, int copy, const std::function<void()> &change, const std::function<void()> &save,
                bool ownThread)
{
    // The parent gets the copy's pid (-1 when fork fails); only the copy gets 0 and goes on below.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The copy: it never returns into the test.
    if (!ownThread)
        runCopy(shared, copy, change, save);
    // runCopy ends the whole process with _exit from inside the thread, so join only waits for
    // that.
    std::thread work([&] { runCopy(shared, copy, change, save); });
    work.join();
    ::_exit(5);
}

bool copyEndedWell(pid_t pid, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        // WNOHANG polls, so the limit can be kept; a wait interrupted by a signal is simply tried
        // again.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // A copy past its limit has been killed and reaped, so no zombie is left behind.
    return false;
}

bool bothReady(const Shared *shared)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (shared->ready.load() < 2) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void saveBothAtOnce(Shared *shared, const CopyWork (&work)[2], bool ownThread)
{
    // Clears everything before forking, so a second run on the same Shared starts from zero.
    shared->ready = 0;
    shared->go = 0;
    shared->failure[0][0] = shared->failure[1][0] = '\0';
    shared->outcome[0] = shared->outcome[1] = 0;
    pid_t copies[2];
    for (int copy = 0; copy < 2; ++copy) {
        copies[copy] = startCopy(shared, copy, work[copy].change, work[copy].save, ownThread);
        ASSERT_GT(copies[copy], 0);
    }
    const bool ready = bothReady(shared);
    // Given even when the copies are not ready, so any copy that made its change saves and ends
    // instead of waiting out its minute.
    shared->go = 1;
    // Both copies are waited for before any ASSERT, since an ASSERT returns at once; the test can
    // take up to 90 s for each copy.
    const bool endedA = copyEndedWell(copies[0], std::chrono::seconds(90));
    const bool endedB = copyEndedWell(copies[1], std::chrono::seconds(90));
    ASSERT_TRUE(ready) << "the copies did not make their changes within a minute";
    ASSERT_TRUE(endedA) << shared->failure[0];
    ASSERT_TRUE(endedB) << shared->failure[1];
}

void RunForkingTests(const QString &filter, int tests)
{
    // Inside the fresh process this wrapper test is skipped, so it does not start yet another
    // process.
    if (qEnvironmentVariableIsSet(kForkingChild))
        GTEST_SKIP() << "this is that process";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kForkingChild), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    // 480000 ms is eight minutes for the whole run.
    ASSERT_TRUE(child.waitForFinished(480000)) << "the process did not finish";
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the process died:\n" << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // With tests = 2 this looks for "[  PASSED  ] 2 test", which matches gtest's summary line "2
    // tests."
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] %1 test").arg(tests))) << output.toStdString();
}

} // namespace forkedcopies
