#include "clsThread.h"

#include "AppError.h"

#include <QMetaObject>
#include <algorithm>
#include <exception>
#include <new>

clsThread::clsThread(QObject *parent) : IntervalWorker(parent) {}

clsThread::State clsThread::state() const
{
    QMutexLocker lock(&mMutex);
    return mState;
}

void clsThread::accept(Job job)
{
    QMutexLocker lock(&mMutex);
    if (mState == State::Running || mState == State::Spent)
        return;   // busy: the call does nothing
    mJob = std::move(job);
    if (mState == State::Queued)
        return;   // the queued start will run the new arguments
    mState = State::Queued;
    QMetaObject::invokeMethod(this, [this] { runJob(); }, Qt::QueuedConnection);
}

void clsThread::Cancel()
{
    mCancelled.store(true, std::memory_order_relaxed);
    QMutexLocker lock(&mMutex);
    // A queued job finds the object spent and does not start.
    if (mState != State::Running)
        mState = State::Spent;
}

bool clsThread::stopRequested() const
{
    return mCancelled.load(std::memory_order_relaxed) || (mHost && mHost->isInterruptionRequested());
}

void clsThread::LoadIntervals(const IntervalNodeList &objIntervalNodes, qint16 iMode, bool /*bChannelBOn*/, qint32 iFr,
                              qint32 iTo, const LocaleSeparators &separators, const BandShifts &takeBack)
{
    Job job;
    job.kind = JobKind::Load;
    job.fromXml = true;
    // The job shares the log's list of elements (copying a long log's range of
    // them would hold up the log's thread) and reads its own range of it; a
    // record beyond the elements is missing from the list, and fails there.
    job.nodes = objIntervalNodes;
    job.mode = iMode;
    job.iFr = iFr;
    job.iTo = iTo;
    job.separators = separators;
    job.takeBack = takeBack;
    accept(std::move(job));
}

void clsThread::LoadIntervalsOld(const QString &sFirstInterval, const QString &sMoreIntervals, qint16 iMode,
                                 bool /*bChannelBOn*/, const LocaleSeparators &separators)
{
    Job job;
    job.kind = JobKind::Load;
    job.fromXml = false;
    job.firstInterval = sFirstInterval;
    job.moreIntervals = sMoreIntervals;
    job.mode = iMode;
    job.separators = separators;
    accept(std::move(job));
}

void clsThread::RecalcIntervals(RecalcRequest request)
{
    // Records without any record cannot be recalculated: the call fails and arms nothing.
    if (request.PrevLogIntervals.empty())
        throw AppError(ErrSubscript);
    Job job;
    job.kind = JobKind::Recalc;
    job.recalc = std::move(request);
    accept(std::move(job));
}

void clsThread::fail(const QString &step, qint64 number, const QString &description)
{
    emit ThreadError(qint32(number), step + QStringLiteral(": ") + description, 0);
}

void clsThread::failRecord(const AppError &error, qint32 record, const QString &field)
{
    emit ThreadRecordError(qint32(error.number()), error.description(), record, field);
}

void clsThread::runJob()
{
    Job job;
    {
        QMutexLocker lock(&mMutex);
        if (mState != State::Queued)
            return;
        job = std::move(mJob);
        mJob = Job();
        mHost = QThread::currentThread();
        if (stopRequested()) {
            mState = State::Spent;
            return;
        }
        mState = State::Running;
    }
    bool ok = false;
    const JobKind kind = job.kind;
    const QString step = kind == JobKind::Load ? QStringLiteral("runLoading") : QStringLiteral("runRecalculating");
    // No failure may escape into the thread's event loop: each becomes one error event.
    // The job is handed over whole, so what it holds is let go before its event.
    try {
        ok = kind == JobKind::Load ? runLoading(std::move(job)) : runRecalculating(std::move(job));
    } catch (const JobCancelled &) {
        // Abandoned: no event.
    } catch (const AppError &e) {
        fail(step, e.number(), e.description());
    } catch (const std::bad_alloc &) {
        fail(step, ErrOutOfMemory, AppError::standardDescription(ErrOutOfMemory));
    } catch (const std::exception &e) {
        fail(step, ErrInvalidCall, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        fail(step, ErrInvalidCall, QStringLiteral("Unexpected failure"));
    }
    // A successful load has already made the object ready for another job (and a
    // new one may be queued by now); anything else spends it.
    if (!(ok && kind == JobKind::Load)) {
        QMutexLocker lock(&mMutex);
        mState = State::Spent;
    }
}

void clsThread::markLoaded()
{
    QMutexLocker lock(&mMutex);
    mState = State::Idle;
}
