#pragma once
// The background interval worker as the log sees it: three jobs and five events.
// A job call only stores its arguments and queues the job, so it returns at once;
// the job runs later on the worker thread and ends with exactly one event: its
// result, ThreadRecordError (a load that met a record it cannot read) or
// ThreadError. The events arrive on the thread of the receiver (queued
// signals). A worker serves one job; the client releases it in its handler of
// that event (deleteLater). A worker released before its job has ended abandons
// the job (Cancel): a queued job never starts, a running one stops at the next
// record, and neither raises an event.

#include "BandShifts.h"
#include "LogInterval.h"
#include "RecordSnapshot.h"
#include "basShared.h"
#include "basXML.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using LogIntervalArray = std::vector<LogInterval>;

// The records a job hands back, shared rather than copied on their way through
// the event queue (a long log's records are tens of megabytes). Reads as the
// array itself.
//
// A handle made from records is the sender's; its copies are the receivers'
// (the queued event's copy, a signal spy's). The sender's handle is a temporary
// of the emit and is never read again, but it may still be alive when the
// receiver's thread runs the event (the sender's thread is often preempted by
// the very wake-up it caused): it does not count as a holder, or a long log's
// records would be copied on the main thread.
class IntervalRecords {
public:
    IntervalRecords() : mShared(std::make_shared<Shared>()) {}
    IntervalRecords(LogIntervalArray records)   // NOLINT: the array stands for its records
        : mShared(std::make_shared<Shared>(std::move(records)))
    {
    }
    IntervalRecords(const IntervalRecords &other) : mShared(other.mShared), mReceiver(true)
    {
        ++mShared->receivers;
    }
    IntervalRecords &operator=(const IntervalRecords &other)
    {
        if (this != &other) {
            release();
            mShared = other.mShared;
            mReceiver = true;
            ++mShared->receivers;
        }
        return *this;
    }
    ~IntervalRecords() { release(); }

    operator const LogIntervalArray &() const { return mShared->records; }   // NOLINT
    const LogIntervalArray &records() const { return mShared->records; }
    // The records for keeping. When no other receiver holds the hand-over (the
    // receiver of a queued event, once any other copy has gone) they are moved
    // out, and the hand-over is left empty; otherwise they are copied. Only the
    // one receiver that keeps the records should take them.
    LogIntervalArray take() const
    {
        const int others = mShared->receivers.load() - (mReceiver ? 1 : 0);
        if (others == 0)
            return std::move(mShared->records);
        return mShared->records;
    }

private:
    struct Shared {
        Shared() = default;
        explicit Shared(LogIntervalArray r) : records(std::move(r)) {}
        LogIntervalArray records;
        std::atomic<int> receivers{0};
    };
    void release()
    {
        if (mReceiver && mShared)
            --mShared->receivers;
    }
    std::shared_ptr<Shared> mShared;
    bool mReceiver = false;
};

// A log's interval elements in order, shared rather than copied: a long log has a
// million of them, and each of its load jobs reads its own range of the one list.
// Adding to a list another shares copies it first.
class IntervalElements {
public:
    IntervalElements() = default;
    IntervalElements(std::vector<pugi::xml_node> nodes)   // NOLINT: the elements stand for themselves
        : mNodes(std::make_shared<std::vector<pugi::xml_node>>(std::move(nodes)))
    {
    }
    std::size_t size() const { return mNodes ? mNodes->size() : 0; }
    bool empty() const { return size() == 0; }
    pugi::xml_node operator[](std::size_t i) const { return (*mNodes)[i]; }
    pugi::xml_node at(std::size_t i) const { return all().at(i); }
    pugi::xml_node back() const { return all().back(); }
    void push_back(pugi::xml_node node)
    {
        if (!mNodes)
            mNodes = std::make_shared<std::vector<pugi::xml_node>>();
        else if (mNodes.use_count() > 1)
            mNodes = std::make_shared<std::vector<pugi::xml_node>>(*mNodes);
        mNodes->push_back(node);
    }
    bool operator==(const IntervalElements &other) const { return all() == other.all(); }

private:
    const std::vector<pugi::xml_node> &all() const
    {
        static const std::vector<pugi::xml_node> none;
        return mNodes ? *mNodes : none;
    }
    std::shared_ptr<std::vector<pugi::xml_node>> mNodes;
};

// The interval elements of a log, with the document that keeps them alive.
struct IntervalNodeList {
    XmlDocumentPtr document;
    IntervalElements nodes;
};

// The cumulative values a recalculation returns: per band for channel A (index 0
// to the last band), single values otherwise; 0 where nothing was computed.
struct CumulativeResults {
    std::vector<float> LeqCumA, LminCumA, LmaxCumA;
    float DoseCumA = 0, PeakCumA = 0, LepdCumA = 0;
    float LeqCumB = 0, LminCumB = 0, LmaxCumB = 0, DoseCumB = 0, PeakCumB = 0;
    // The average level of the intervals that count in the job's exchange rate
    // (the level whose dose over their time is the sum of their doses), per
    // channel; 0 where the intervals hold no dose. Worked out only when the
    // single-number values are (ExchangeLevelsWorkedOut).
    float ExchangeLeqA = 0, ExchangeLeqB = 0;
    bool ExchangeLevelsWorkedOut = false;
    // The same of channel A's intervals' levels in A, worked out from their
    // bands by the request's shiftsToA (0 where an interval that counts has a
    // level but no bands), where the request gave shifts and the levels above
    // were worked out (or the request asked for this level only).
    float ExchangeLeqAInA = 0;
    bool ExchangeLevelInAWorkedOut = false;
};

// The arguments of a recalculation job.
struct RecalcRequest {
    // Records 1 to n (index 0 is record 1), shared with the log's store: the job
    // copies them on its own thread before it changes them.
    RecordSnapshot PrevLogIntervals;
    qint16 iCalcMode = 0;
    qint16 iMode = 0;
    bool bChannelBOn = false;
    QStringList colCutIntervals;         // "first~last"
    bool bIntervalsToBeIncluded = false;
    qint32 iInterval = 0;
    qint16 iCriterion = 0;
    qint16 iExchange = 0;
    bool bIsDoseMeter = false;
    // An old dose meter's own criterion and exchange rate, in which it counted
    // its interval doses (both 0: those of the job; an exchange rate of 0 alone
    // is a meter's that recorded none), and whether the records' doses as read
    // (DoseAv, DoseBv) are those it counted (their levels are then worked out
    // from them, and under its rule they are its doses) or doses a file saved
    // worked out from the levels in another rule.
    qint16 iMeterCriterion = 0;
    qint16 iMeterExchange = 0;
    bool bMeterDosesHeld = true;
    bool bForce = false;
    qint16 iCumulativeFrqs = -1;
    bool bKeepBrevanMachineValues = false;
    // What takes channel A's bands (measured in another weighting) into A, per
    // band, for the exchange-rate level of the intervals' A levels, which the
    // doses shown in A are of; empty: that level is not worked out.
    BandShifts shiftsToA;
    // Only that level is worked out, from the records as they are: no record
    // is changed or handed back, no other value worked out.
    bool bExchangeLevelInAOnly = false;
};

class IntervalWorker : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~IntervalWorker() override = default;

    // Loads records iFr to iTo (1-based) from the interval elements. Dates, times
    // and numbers are read with the separators given (the worker reads no global:
    // the client hands over the ones in force on its thread). `takeBack` is given
    // for the elements of a file an earlier version wrote with channel A's bands
    // converted to another weighting: each band is moved back by it into the
    // weighting measured, and the overall values measured that the element kept
    // beside them ("mleq", "mlmin", "mlmax", "mln1" to "mln10") are the record's
    // again (an element that kept none has the energy sums of its bands moved
    // back, where it has an overall value at all).
    virtual void LoadIntervals(const IntervalNodeList &objIntervalNodes, qint16 iMode, bool bChannelBOn,
                               qint32 iFr, qint32 iTo, const LocaleSeparators &separators = LocaleSeparators(),
                               const BandShifts &takeBack = BandShifts()) = 0;
    // Loads the records of an old-format log: the first block and the text of the others.
    virtual void LoadIntervalsOld(const QString &sFirstInterval, const QString &sMoreIntervals, qint16 iMode,
                                  bool bChannelBOn, const LocaleSeparators &separators = LocaleSeparators()) = 0;
    // Recalculates the records and the cumulative values. The request's records
    // are a snapshot: handing them over copies no record.
    virtual void RecalcIntervals(RecalcRequest request) = 0;
    // Abandons the job: a queued job never starts, a running one stops at the next
    // record; no event follows, and the object takes no job afterwards. May be
    // called from any thread, also while the job runs.
    virtual void Cancel() = 0;

signals:
    void ThreadLoadProgress(qint32 Counter, float Percent);
    // ReturnLogIntervals[n - iFr] is record n (iFr = iTo = 0: records 1 to n of an old-format log).
    void ThreadLoadResults(const IntervalRecords &ReturnLogIntervals, qint32 iFr, qint32 iTo);
    void ThreadRecalcResults(const IntervalRecords &ReturnLogIntervals, const CumulativeResults &cumulative);
    void ThreadError(qint32 iErrNo, const QString &sDescription, qint16 iLine);
    // A load that met a record it could not read (a number no field can hold, a
    // time that is none, a field given twice): none of the job's records
    // are handed back. iRecord is the record's number (from 1) and sField the field,
    // as its path within the record's element ("ca/leq/f") or its tag in an
    // old-format block ("SAMPLETIME"); empty when no one field is to blame.
    void ThreadRecordError(qint32 iErrNo, const QString &sDescription, qint32 iRecord, const QString &sField);
};

// Cancels a worker's job, if any is still to end, and deletes the worker through
// its event loop (safe from its own handlers).
struct WorkerDeleter {
    void operator()(IntervalWorker *worker) const
    {
        if (worker) {
            worker->Cancel();
            worker->deleteLater();
        }
    }
};
using IntervalWorkerPtr = std::unique_ptr<IntervalWorker, WorkerDeleter>;

// Where workers come from: the program installs the real worker at start-up, tests
// a fake. Without a factory, creating a worker raises an error.
using IntervalWorkerFactory = std::function<IntervalWorkerPtr()>;
void SetIntervalWorkerFactory(IntervalWorkerFactory factory);
IntervalWorkerPtr CreateIntervalWorker();

Q_DECLARE_METATYPE(LogIntervalArray)
Q_DECLARE_METATYPE(IntervalRecords)
Q_DECLARE_METATYPE(CumulativeResults)
