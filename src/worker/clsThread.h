#pragma once
// One background job for one log: load a range of its interval records (from
// data-file elements or old-format text) or recalculate its records and
// cumulative values. Lives on the worker thread; the job methods are called from
// the client's thread, only store their arguments and queue the job, and return
// at once. The job runs later on the worker thread and ends with exactly one
// event.
//
// A call while the job runs, or after the object is spent, does nothing. Two calls
// before the job starts give one job, with the second call's arguments. After a
// successful load the object accepts a new job; after a recalculation, a failure
// or Cancel it is spent. A job also stops, without an event, when the worker
// thread is asked to stop (at exit).

#include "AppError.h"
#include "IntervalWorker.h"
#include "LogInterval.h"
#include "clsLogShared.h"

#include <QMutex>
#include <QThread>
#include <functional>
#include <QString>
#include <QStringList>
#include <atomic>
#include <utility>

// What the per-record readers raise for a field they cannot read: the error, and
// the field, as its path within the interval element ("ca/leq/f") or its tag in
// an old-format block ("SAMPLETIME").
class RecordFieldError : public AppError {
public:
    RecordFieldError(const AppError &error, QString field) : AppError(error), mField(std::move(field)) {}
    const QString &field() const { return mField; }

private:
    QString mField;
};

class clsThread : public IntervalWorker {
    Q_OBJECT

public:
    explicit clsThread(QObject *parent = nullptr);

    // A record's channel-B fields are read whenever they are present, so the
    // channel-B switch changes nothing here.
    void LoadIntervals(const IntervalNodeList &objIntervalNodes, qint16 iMode, bool bChannelBOn, qint32 iFr,
                       qint32 iTo, const LocaleSeparators &separators = LocaleSeparators(),
                       const BandShifts &takeBack = BandShifts()) override;
    void LoadIntervalsOld(const QString &sFirstInterval, const QString &sMoreIntervals, qint16 iMode,
                          bool bChannelBOn, const LocaleSeparators &separators = LocaleSeparators()) override;
    void RecalcIntervals(RecalcRequest request) override;
    void Cancel() override;

    enum class State { Idle, Queued, Running, Spent };
    State state() const;

    // The per-record steps, public for the tests: one data-file element or one
    // old-format block into a record, one record recalculated, the cumulative values.
    // A date, time or number is read with the separators given (a job's own, never
    // the main thread's globals). A record that cannot be read raises
    // RecordFieldError naming the field (a field given twice: ErrRepeated). An
    // element of a file whose bands were converted is taken back as
    // LoadIntervals says.
    static LogInterval ReadIntervalElement(pugi::xml_node intvl, const clsLogShared &shared,
                                           const LocaleSeparators &separators = LocaleSeparators(),
                                           const BandShifts &takeBack = BandShifts());
    static LogInterval ReadIntervalBlock(QString &block, const clsLogShared &shared,
                                         const LocaleSeparators &separators = LocaleSeparators());
    static void RecalcInterval(LogInterval &record, const RecalcRequest &job, const clsLogShared &shared);
    // What a recalculation worked out for a record, kept as a data file holds
    // it (AsFileHolds), as the job keeps each record it hands back.
    static void KeepAsFileHolds(LogInterval &record);
    // `stop`, when given, is asked now and then whether the job was abandoned; when
    // it answers true the calculation ends by throwing JobCancelled.
    static CumulativeResults CaptureCumVars(const LogIntervalArray &records, const RecalcRequest &job,
                                            const clsLogShared &shared,
                                            const std::function<bool()> &stop = std::function<bool()>());
    // The exchange-rate level of the intervals' A levels alone (see
    // RecalcRequest::shiftsToA), over the records that count: what a job that
    // asks for that level only hands back.
    static CumulativeResults ExchangeLevelInA(const RecordSnapshot &records, const RecalcRequest &job,
                                              const std::function<bool()> &stop = std::function<bool()>());
    struct JobCancelled {};

private:
    enum class JobKind { Load, Recalc };
    struct Job {
        JobKind kind = JobKind::Load;
        bool fromXml = true;
        IntervalNodeList nodes;   // a load's elements: the log's whole list, shared
        qint16 mode = 0;
        qint32 iFr = 0, iTo = 0;
        QString firstInterval, moreIntervals;
        LocaleSeparators separators;
        BandShifts takeBack;
        RecalcRequest recalc;
    };

    // Stores a job unless busy; queues its start when none is queued yet.
    void accept(Job job);
    void runJob();
    bool runLoading(Job job);
    bool runRecalculating(Job job);
    void fail(const QString &step, qint64 number, const QString &description);
    // A load's record `record` (from 1) could not be read.
    void failRecord(const AppError &error, qint32 record, const QString &field);
    // A load has its records: the object takes a new job from now on, also one
    // asked for by the handler of the result that follows.
    void markLoaded();

    // Whether the running job was abandoned (Cancel, or the thread asked to stop).
    bool stopRequested() const;

    mutable QMutex mMutex;
    State mState = State::Idle;
    Job mJob;
    std::atomic<bool> mCancelled{false};
    QThread *mHost = nullptr;   // the thread a running job runs on
};
