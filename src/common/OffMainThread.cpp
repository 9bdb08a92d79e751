#include "OffMainThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <memory>

namespace {

int gInputGates = 0;
std::function<void()> gWorkHook;
// Waits under way on the main thread, the outermost first.
int gWaitDepth = 0;

} // namespace

OffMainThreadInputGate::OffMainThreadInputGate()
{
    ++gInputGates;
}

OffMainThreadInputGate::~OffMainThreadInputGate()
{
    --gInputGates;
}

bool OffMainThreadInputGate::Active()
{
    return gInputGates > 0;
}

bool OffMainThreadWaitTakesInput()
{
    return OffMainThreadInputGate::Active() && gWaitDepth == 1;
}

void SetOffMainThreadWorkHook(std::function<void()> hook)
{
    gWorkHook = std::move(hook);
}

void RunOffMainThread(const std::function<void()> &work)
{
    // Away from the main thread (or without an application to serve) the work
    // simply runs here.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&work, &failure, hook = gWorkHook] {
        try {
            if (hook)
                hook();
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    thread->setObjectName(QStringLiteral("CommandWork"));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    if (!thread->wait(kOffMainThreadQuietWaitMs)) {
        // Only the outermost wait (the open the gate was made for) lets input
        // through: work started from inside it (a save the quitting questions
        // ask for) is one step for the user again, and a second request to quit
        // waits until it has ended.
        ++gWaitDepth;
        loop.exec(OffMainThreadWaitTakesInput() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        --gWaitDepth;
    }
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}
