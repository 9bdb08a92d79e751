#pragma once
// Helpers for the worker tests: holding and draining the worker thread, a
// main-thread record of a worker's events, and builders for records and
// interval elements.

#include "IntervalWorker.h"
#include "LogInterval.h"
#include "WorkerThread.h"
#include "basXML.h"
#include "clsThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QtTest/QTest>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// A short description of a record for failure messages.
inline void PrintTo(const LogInterval &r, std::ostream *os)
{
    *os << "{date " << r.SampleDate << ", time " << r.SampleTime << ", LeqA " << r.mObjLeqA[0] << ", LminA "
        << r.mObjLminA[0] << ", LmaxA " << r.mObjLmaxA[0] << ", PeakA " << r.PeakA << ", DoseA " << r.DoseA
        << ", LeqB " << r.LeqB << ", DoseB " << r.DoseB << "}";
}

namespace workertest {

// How long any wait may take before the test gives up (the jobs take far less).
constexpr int kTimeoutMs = 20000;

// An object on the worker thread, to run code there.
class WorkerThreadProbe {
public:
    WorkerThreadProbe()
    {
        mObject = std::make_unique<QObject>();
        mObject->moveToThread(IntervalWorkerThread());
    }
    ~WorkerThreadProbe()
    {
        QObject *object = mObject.release();
        QMetaObject::invokeMethod(object, [object] { delete object; }, Qt::BlockingQueuedConnection);
    }
    // Runs f on the worker thread after everything queued there before, and returns
    // when it has run.
    void runBlocking(const std::function<void()> &f)
    {
        QMetaObject::invokeMethod(mObject.get(), f, Qt::BlockingQueuedConnection);
    }
    void post(const std::function<void()> &f) { QMetaObject::invokeMethod(mObject.get(), f, Qt::QueuedConnection); }

private:
    std::unique_ptr<QObject> mObject;
};

// Every job queued on the worker thread so far has run, and every event those
// jobs raised towards the main thread has been delivered.
inline void drainWorker()
{
    WorkerThreadProbe probe;
    probe.runBlocking([] {});
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Holds the worker thread in one event until opened, so that calls made
// meanwhile all arrive before any job starts.
class WorkerThreadGate {
public:
    WorkerThreadGate()
    {
        auto entered = mEntered;
        auto release = mRelease;
        mProbe.post([entered, release] {
            entered->release();
            release->acquire();
        });
        mEntered->acquire();
    }
    ~WorkerThreadGate() { open(); }
    void open()
    {
        if (!mOpen) {
            mOpen = true;
            mRelease->release();
        }
    }

private:
    WorkerThreadProbe mProbe;
    std::shared_ptr<QSemaphore> mEntered = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> mRelease = std::make_shared<QSemaphore>();
    bool mOpen = false;
};

// A worker's events as the main thread receives them, in order.
struct WorkerEvent {
    enum Kind { Progress, LoadResults, RecalcResults, Error, RecordError } kind = Progress;
    qint32 counter = 0;
    float percent = 0;
    LogIntervalArray records;
    qint32 iFr = 0, iTo = 0;
    CumulativeResults cumulative;
    qint32 errNo = 0;
    QString description;
    qint16 line = 0;
    qint32 record = 0;   // a record error's record and field
    QString field;
};

class WorkerEvents : public QObject {
public:
    void watch(IntervalWorker *worker, bool withProgress = true)
    {
        if (withProgress)
            connect(worker, &IntervalWorker::ThreadLoadProgress, this, [this](qint32 counter, float percent) {
                WorkerEvent e;
                e.counter = counter;
                e.percent = percent;
                events.push_back(std::move(e));
            });
        connect(worker, &IntervalWorker::ThreadLoadResults, this,
                [this](const LogIntervalArray &records, qint32 iFr, qint32 iTo) {
                    WorkerEvent e;
                    e.kind = WorkerEvent::LoadResults;
                    e.records = records;
                    e.iFr = iFr;
                    e.iTo = iTo;
                    events.push_back(std::move(e));
                });
        connect(worker, &IntervalWorker::ThreadRecalcResults, this,
                [this](const LogIntervalArray &records, const CumulativeResults &cumulative) {
                    WorkerEvent e;
                    e.kind = WorkerEvent::RecalcResults;
                    e.records = records;
                    e.cumulative = cumulative;
                    events.push_back(std::move(e));
                });
        connect(worker, &IntervalWorker::ThreadError, this,
                [this](qint32 errNo, const QString &description, qint16 line) {
                    WorkerEvent e;
                    e.kind = WorkerEvent::Error;
                    e.errNo = errNo;
                    e.description = description;
                    e.line = line;
                    events.push_back(std::move(e));
                });
        connect(worker, &IntervalWorker::ThreadRecordError, this,
                [this](qint32 errNo, const QString &description, qint32 record, const QString &field) {
                    WorkerEvent e;
                    e.kind = WorkerEvent::RecordError;
                    e.errNo = errNo;
                    e.description = description;
                    e.record = record;
                    e.field = field;
                    events.push_back(std::move(e));
                });
    }

    int count(WorkerEvent::Kind kind) const
    {
        int n = 0;
        for (const WorkerEvent &e : events)
            n += e.kind == kind;
        return n;
    }
    // Result and error events, in order.
    std::vector<WorkerEvent> endings() const
    {
        std::vector<WorkerEvent> out;
        for (const WorkerEvent &e : events)
            if (e.kind != WorkerEvent::Progress)
                out.push_back(e);
        return out;
    }
    std::vector<WorkerEvent> progress() const
    {
        std::vector<WorkerEvent> out;
        for (const WorkerEvent &e : events)
            if (e.kind == WorkerEvent::Progress)
                out.push_back(e);
        return out;
    }
    bool waitForEndings(std::size_t n) const
    {
        return QTest::qWaitFor([this, n] { return endings().size() >= n; }, kTimeoutMs);
    }

    std::vector<WorkerEvent> events;
};

// Sets a value in use and as read alike.
inline void both(BandValues &inUse, BandValues &asRead, int band, double v)
{
    inUse.set(band, v);
    asRead.set(band, v);
}
inline void both(LnValues &inUse, LnValues &asRead, int band, int position, double v)
{
    inUse.set(band, position, v);
    asRead.set(band, position, v);
}

// Two record arrays alike, or where they first differ.
inline ::testing::AssertionResult sameRecords(const LogIntervalArray &got, const LogIntervalArray &expected)
{
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << got.size() << " records, expected " << expected.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!(got[i] == expected[i]))
            return ::testing::AssertionFailure() << "record " << i + 1 << " is " << ::testing::PrintToString(got[i])
                                                 << ", expected " << ::testing::PrintToString(expected[i]);
    return ::testing::AssertionSuccess();
}

inline clsThread *asThread(const IntervalWorkerPtr &worker)
{
    return static_cast<clsThread *>(worker.get());
}

// ---------------------------------------------------------------------------
// Builders

// A document of interval elements, and the list of them a load job takes.
inline IntervalNodeList intervalNodes(const QString &intervalElements)
{
    IntervalNodeList list;
    list.document = LoadXmlDocumentFromText(QStringLiteral("<intvls>") + intervalElements + QStringLiteral("</intvls>"));
    EXPECT_TRUE(list.document->ok()) << qPrintable(list.document->outcome().description);
    for (pugi::xml_node n : list.document->documentElement().children("intvl"))
        list.nodes.push_back(n);
    return list;
}

// An interval element whose channel-A peak is its own number, so a record shows
// where it came from.
inline QString numberedElement(int n)
{
    return QStringLiteral("<intvl><time>00:00:%1</time><ca><leq><f>%2</f></leq><peak>%3</peak></ca></intvl>")
        .arg(n % 60, 2, 10, QLatin1Char('0'))
        .arg(60 + n % 30)
        .arg(n);
}

inline IntervalNodeList numberedNodes(int count)
{
    QString text;
    for (int n = 1; n <= count; ++n)
        text += numberedElement(n);
    return intervalNodes(text);
}

// A broadband record: overall Leq, Lmin and Lmax of channel A (in use and as read).
inline LogInterval bbRecord(double leq, double lmin = 0, double lmax = 0)
{
    LogInterval r;
    r.mObjLeqA.set(0, leq);
    r.mObjLeqAv.set(0, leq);
    r.mObjLminA.set(0, lmin);
    r.mObjLminAv.set(0, lmin);
    r.mObjLmaxA.set(0, lmax);
    r.mObjLmaxAv.set(0, lmax);
    return r;
}

// A recalculation request that fails nowhere: cumulative band 0, no cuts.
inline RecalcRequest plainRequest(const LogIntervalArray &records, qint16 calcMode = 2)
{
    RecalcRequest r;
    r.PrevLogIntervals = records;
    r.iCalcMode = calcMode;
    r.iMode = 0;
    r.iInterval = 60;
    r.iCriterion = 90;
    r.iExchange = 3;
    r.iCumulativeFrqs = 0;
    return r;
}

} // namespace workertest
