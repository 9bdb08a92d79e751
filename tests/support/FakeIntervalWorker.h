#pragma once
// A background worker that does no work. Every job call is recorded, with its
// arguments and the worker it was made on, in one list shared by all fake
// workers; a test reads the list and raises the worker's events itself.
//
// Install with SetIntervalWorkerFactory(FakeIntervalWorker::factory()) and remove
// with SetIntervalWorkerFactory(nullptr); call reset() between tests.

#include "IntervalWorker.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <vector>

class FakeIntervalWorker : public IntervalWorker {
    Q_OBJECT

public:
    enum class Job { LoadIntervals, LoadIntervalsOld, RecalcIntervals };

    // One job call. Only the fields of the job's own arguments are filled in.
    struct Call {
        FakeIntervalWorker *worker = nullptr;
        Job job = Job::RecalcIntervals;
        // LoadIntervals (iMode and bChannelBOn also for LoadIntervalsOld)
        IntervalNodeList nodes;
        qint16 iMode = 0;
        bool bChannelBOn = false;
        qint32 iFr = 0;
        qint32 iTo = 0;
        LocaleSeparators separators;   // both loads
        BandShifts takeBack;
        // LoadIntervalsOld
        QString firstInterval;
        QString moreIntervals;
        // RecalcIntervals
        RecalcRequest recalc;
    };

    explicit FakeIntervalWorker(QObject *parent = nullptr);
    ~FakeIntervalWorker() override;

    void LoadIntervals(const IntervalNodeList &objIntervalNodes, qint16 iMode, bool bChannelBOn, qint32 iFr,
                       qint32 iTo, const LocaleSeparators &separators = LocaleSeparators(),
                       const BandShifts &takeBack = BandShifts()) override;
    void LoadIntervalsOld(const QString &sFirstInterval, const QString &sMoreIntervals, qint16 iMode,
                          bool bChannelBOn, const LocaleSeparators &separators = LocaleSeparators()) override;
    void RecalcIntervals(RecalcRequest request) override;
    // Recorded: the worker's cancelled() answers true from then on.
    void Cancel() override { mCancelled = true; }
    bool cancelled() const { return mCancelled; }

    // The events, raised at once on the caller's thread.
    void emitLoadProgress(qint32 counter, float percent);
    void emitLoadResults(const LogIntervalArray &intervals, qint32 iFr, qint32 iTo);
    void emitRecalcResults(const LogIntervalArray &intervals, const CumulativeResults &cumulative);
    void emitError(qint32 errNo, const QString &description, qint16 line = 0);
    // Answers a recalculation call late, as a long log's worker does: after
    // delayMs of events, with the call's own records and the cumulative values
    // given (not at all once the worker is gone).
    static void answerRecalcLater(const Call &call, int delayMs, const CumulativeResults &cumulative);

    // Every job call of every fake worker, in call order.
    static std::vector<Call> &calls();
    // The calls of one job only.
    static std::vector<Call> callsOf(Job job);
    // Every fake worker created since the last reset, in creation order (null once deleted).
    static std::vector<QPointer<FakeIntervalWorker>> &created();
    // How many fake workers exist right now.
    static int alive();
    // Forgets the calls and the workers created (the workers themselves stay
    // with their owners).
    static void reset();

    // A factory that makes a new fake worker for every request.
    static IntervalWorkerFactory factory();
    // A factory that makes nothing (the worker server cannot be started).
    static IntervalWorkerFactory failingFactory();

private:
    bool mCancelled = false;
};
