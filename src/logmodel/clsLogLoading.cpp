// The log's side of the background work: starting the load workers, storing
// what they return, and taking over a recalculation's results.

#include "clsLog.h"

#include "AppError.h"
#include "BackgroundRelease.h"
#include "MarkedText.h"
#include "ShellServices.h"
#include "basNumbers.h"
#include "basShared.h"
#include "basShownText.h"
#include "basStrings.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

void reportIfNoneBusy(qint32 stringId)
{
    if (NoLogsBusy()) {
        SetStatusPanel(QStringLiteral("Status"), LoadResStringEx(stringId));
        EnableMenusAndButtons(-1);
    }
}

// A recalculated value replaces the log's when it is one, and the log has none
// or the pass is forced.
void takeOver(clsValue &target, float returned, bool force)
{
    // Kept as a data file holds it, as every value worked out is.
    if (returned != 0 && (force || target.CalcValue() == 0))
        target.setCalcValue(AsFileHolds(returned));
}

} // namespace

QString clsLog::ThreadErrorText(qint32 iErrNo, const QString &sDescription, qint16 iLine)
{
    QString text = QStringLiteral("  ");
    if (iLine != 0)
        text += QStringLiteral("Line: ") + QString::number(iLine) + QStringLiteral(". ");
    // What a file gives twice is told in words alone, as AppError tells it.
    if (iErrNo == qint32(ErrRepeated) && !sDescription.isEmpty())
        return text + sDescription + QStringLiteral("  ");
    return text + QString::number(iErrNo) + QStringLiteral(": ") + sDescription + QStringLiteral("  ");
}

void clsLog::CreateLoadThreads(LoadRefusedHandler onRefused)
{
    if (mColLoadRanges.isEmpty()) {
        mIntervalsLoad = IntervalsLoad::In;
        // Nothing to wait for: a recalculation held for the intervals runs now.
        if (mRecalc == Recalculation::WaitingForIntervals)
            runNextAsked();
        return;
    }
    mIntervalsLoad = IntervalsLoad::Loading;
    // Every range is loaded afresh, so what an abandoned attempt left out comes in now.
    IntervalsIncomplete = false;
    mRecordFailure.reset();
    mFailedLoadRanges.clear();
    EnableMenusAndButtons(-1);
    mIntLoadThreadsDone = 0;
    mLoadThreads.clear();
    ++mLoadJob;
    mOnLoadRefused = std::move(onRefused);
    // The workers read dates and numbers with the separators in force here.
    mLoadSeparators = CurrentSeparators();
    mIntLoadThreadsExpected = qint32(std::min<qsizetype>(mColLoadRanges.size(), 15));
    mLoadThreads.resize(std::size_t(mIntLoadThreadsExpected));
    // Nothing would ever clear the busy flag: stop and say why. The workers
    // already started answer no one; what the log held stays to be loaded, but
    // for ranges already stored.
    const auto abandon = [this](const AppError &e, bool someStored) {
        for (const IntervalWorkerPtr &started : mLoadThreads)
            if (started)
                disconnect(started.get(), nullptr, this, nullptr);
        mLoadThreads.clear();
        mIntervalsLoad = IntervalsLoad::ToLoad;
        IntervalsIncomplete = IntervalsIncomplete || someStored;
        // A recalculation held for the intervals would wait for a load that may
        // never come: the log keeps the values it was read with.
        mAsked.clear();
        mRecalc = Recalculation::Idle;
        SetStatusPanel(QStringLiteral("Error"), ThreadErrorText(qint32(e.number()), e.description(), 0));
        EnableMenusAndButtons(-1);
    };

    bool fromElements = false;
    for (qsizetype k = 0; k < mColLoadRanges.size() && k < 15; ++k) {
        const QString &range = mColLoadRanges.at(k);
        const qsizetype dash = range.indexOf(QLatin1Char('-'));
        const qint32 iFr = range.left(dash).toInt();
        const qint32 iTo = range.mid(dash + 1).toInt();
        try {
            StartLoadWorker(std::size_t(k), iFr, iTo);
        } catch (const AppError &e) {
            abandon(e, k > 0);
            throw;
        }
        fromElements = fromElements || iFr != 0;
    }
    // The store is made ready while the workers read: no result can arrive before
    // this returns to the event loop. Its records take no memory until their
    // range comes in, which then becomes their storage as it is.
    if (fromElements) {
        try {
            LogIntervals.SetPendingSize(mLngIntervalNodeCount);
        } catch (...) {
            const AppError e = CurrentAppError();
            abandon(e, false);
            if (e.number() == ErrOutOfMemory)
                giveUpIntervals();
            throw e;
        }
    }
}

void clsLog::StartLoadWorker(std::size_t k, qint32 iFr, qint32 iTo)
{
    IntervalWorkerPtr worker = CreateIntervalWorker();
    IntervalWorker *w = worker.get();
    // Only a worker of the current load counts (a load started again after a
    // failure must not count the answers of the abandoned one), told by the
    // load's number and its place, never by the worker's address: one made
    // later may take the place of one let go with its answer on the way.
    const quint64 load = mLoadJob;
    const auto current = [this, k, load] { return load == mLoadJob && k < mLoadThreads.size() && mLoadThreads[k]; };
    connect(w, &IntervalWorker::ThreadLoadResults, this,
            [this, k, current](const IntervalRecords &records, qint32 from, qint32 to) {
                if (!current())
                    return;
                mLoadThreads[k].reset();
                StoreLoadedIntervals(records, from, to);
            });
    connect(w, &IntervalWorker::ThreadRecordError, this,
            [this, k, current, iFr, iTo](qint32 number, const QString &description, qint32 record,
                                         const QString &field) {
                if (!current())
                    return;
                mLoadThreads[k].reset();
                RecordNotRead(RecordFailure{number, description, record, field}, iFr, iTo);
            });
    connect(w, &IntervalWorker::ThreadError, this,
            [this, k, current](qint32 number, const QString &description, qint16 line) {
                if (!current())
                    return;
                mLoadThreads[k].reset();
                if (number == ErrOutOfMemory) {
                    refuseIntervals(AppError(ErrOutOfMemory));
                    return;
                }
                ShowThreadError(number, description, line);
            });
    if (k >= mLoadThreads.size())
        mLoadThreads.resize(k + 1);
    mLoadThreads[k] = std::move(worker);
    if (iFr == 0)
        w->LoadIntervalsOld(mStrFirstInterval, mStrMoreIntervals, Mode(), IsChannelBOn, mLoadSeparators);
    else
        w->LoadIntervals(mObjIntervalNodes, Mode(), IsChannelBOn, iFr, iTo, mLoadSeparators, mBandsToTakeBack);
}

void clsLog::giveUpIntervals()
{
    // Trying again would only run out again. The log stays without its intervals
    // and marked incomplete (its file refuses to be saved), and what they would
    // have been read from is let go, so that its memory goes back.
    mIntervalsLoad = IntervalsLoad::In;
    IntervalsIncomplete = true;
    mAsked.clear();
    if (!RecalcThread)
        mRecalc = Recalculation::Idle;
    mColLoadRanges.clear();
    mObjIntervalNodes = IntervalNodeList();
    mStrFirstInterval.clear();
    mStrMoreIntervals.clear();
    // A window waiting for the intervals opens the log as it is.
    emit LogValuesChanged();
}

void clsLog::refuseIntervals(const AppError &error)
{
    // The other ranges would run out too, or hold memory for a log that cannot
    // be whole: their workers go (a running job stops at its next record).
    for (const IntervalWorkerPtr &started : mLoadThreads)
        if (started)
            disconnect(started.get(), nullptr, this, nullptr);
    mLoadThreads.clear();
    // A recalculation waiting for the load would work on records that never came.
    if (mRecalc == Recalculation::WaitingForIntervals) {
        mAsked.clear();
        mRecalc = Recalculation::Idle;
    }
    // The ranges already in go too: their memory is what the rest of the program
    // needs now.
    LogIntervals.setArraySize(0);
    SetStatusPanel(QStringLiteral("Error"), ThreadErrorText(qint32(error.number()), error.description(), 0));
    giveUpIntervals();
    const LoadRefusedHandler onRefused = std::exchange(mOnLoadRefused, LoadRefusedHandler());
    if (onRefused)
        onRefused(error);
    EnableMenusAndButtons(-1);
}

void clsLog::StoreLoadedIntervals(const IntervalRecords &records, qint32 iFr, qint32 iTo)
{
    try {
        // The records are moved into the store when this handler holds the only
        // copy of them, as it does for a worker on its own thread.
        LogIntervals.copyData(records.take(), iFr, iTo);
    } catch (...) {
        // A range that does not fit the store (or memory that runs out storing
        // it): report it like a failed range. Nothing may leave an event handler.
        const AppError e = CurrentAppError();
        ShowThreadError(qint32(e.number()), QStringLiteral("StoreLoadedIntervals: ") + e.description(), 0);
        return;
    }
    try {
        LoadThreadFinished();
    } catch (...) {
        const AppError e = CurrentAppError();
        SetStatusPanel(QStringLiteral("Error"), ThreadErrorText(qint32(e.number()), e.description(), 0));
    }
}

namespace {

// How many records of one load that cannot be read each have the rest of their
// range read again around them; past it (a file of mostly unreadable records),
// a range with one more is left out whole.
constexpr std::size_t kMostRecordsReadAround = 64;

} // namespace

void clsLog::RecordNotRead(const RecordFailure &failure, qint32 iFr, qint32 iTo)
{
    // The message names the first record that could not be read.
    if (!mRecordFailure || failure.record < mRecordFailure->record) {
        mRecordFailure = failure;
        // The event carries the number in 32 bits: the model's own numbers are wider.
        if (failure.number == qint32(ErrRepeated))
            mRecordFailure->number = ErrRepeated;
    }
    // The status bar names the record on one line; the message at the end of the
    // load says what shows as missing too.
    SetStatusPanel(QStringLiteral("Error"),
                   ThreadErrorText(qint32(failure.number),
                                   LoadFailureError().description().section(QLatin1Char('\r'), 0, 0), 0));
    // The range stays not loaded where it could not be read: the log must not
    // pass for complete.
    IntervalsIncomplete = true;
    const qint32 bad = failure.record;
    if (iFr == 0 || bad < iFr || bad > iTo || mFailedLoadRanges.size() >= kMostRecordsReadAround) {
        // An old-format log's intervals are one block of text: none of them came
        // in. Likewise a range whose record to blame is not one of its own.
        mFailedLoadRanges.emplace_back(iFr == 0 ? 1 : iFr, iFr == 0 ? 0 : iTo);
        LoadThreadFinished();
        return;
    }
    // Only that record is missing: the others of its range are read again, in
    // the parts before and after it.
    mFailedLoadRanges.emplace_back(bad, bad);
    for (const auto &[from, to] : {std::pair{iFr, bad - 1}, std::pair{bad + 1, iTo}}) {
        if (to < from)
            continue;
        try {
            StartLoadWorker(mLoadThreads.size(), from, to);
            ++mIntLoadThreadsExpected;
        } catch (const AppError &) {
            mFailedLoadRanges.emplace_back(from, to);
        }
    }
    LoadThreadFinished();
}

AppError clsLog::LoadFailureError() const
{
    if (!mRecordFailure)
        return AppError(ErrInternal);
    const RecordFailure &f = *mRecordFailure;
    // The log, the interval and its field, as the readers name a field.
    const QString where = FillMarks(LoadResStringEx(f.field.isEmpty() ? 19125 : 19120), ShownName(Name), f.field,
                                    QString::number(f.record));
    const QString what = f.number == ErrRepeated ? LoadResStringEx(19121) : f.description;
    // Which intervals show as missing for it, in order, those next to each
    // other as one range.
    std::vector<std::pair<qint32, qint32>> failed = mFailedLoadRanges;
    std::sort(failed.begin(), failed.end());
    std::vector<std::pair<qint32, qint32>> joined;
    for (const auto &range : failed) {
        if (!joined.empty() && range.second >= range.first && joined.back().second >= joined.back().first
            && range.first <= joined.back().second + 1)
            joined.back().second = std::max(joined.back().second, range.second);
        else
            joined.push_back(range);
    }
    QStringList ranges;
    for (const auto &[from, to] : joined) {
        if (to < from)
            ranges.append(LoadResStringEx(19124));
        else if (from == to)
            ranges.append(QString::number(from));
        else
            ranges.append(FillMarks(LoadResStringEx(19123), QString::number(from), QString::number(to)));
    }
    const QString missing = ReplaceIfPresent(LoadResStringEx(19122), QStringLiteral("^"),
                                             ranges.join(QStringLiteral(", ")));
    return AppError(f.number, what + QLatin1Char(' ') + where + QStringLiteral("\r\n\r\n") + missing);
}

void clsLog::ShowThreadError(qint32 iErrNo, const QString &sDescription, qint16 iLine)
{
    SetStatusPanel(QStringLiteral("Error"), ThreadErrorText(iErrNo, sDescription, iLine));
    // The range stays not loaded: the log must not pass for complete.
    IntervalsIncomplete = true;
    LoadThreadFinished();
}

void clsLog::LoadThreadFinished()
{
    ++mIntLoadThreadsDone;
    if (mIntLoadThreadsDone < mIntLoadThreadsExpected)
        return;
    SetPlottableValues();
    mIntervalsLoad = IntervalsLoad::In;
    mColLoadRanges.clear();
    mLoadThreads.clear();
    // Every record is in the store now: the parsed document (or the old-format
    // text) that held the intervals is let go. The document itself goes with the
    // last log of its file that lets it go, freed off the main thread: a long
    // log's document is gigabytes of small blocks, half a second to free.
    ReleaseInBackground(std::exchange(mObjIntervalNodes, IntervalNodeList()));
    mStrFirstInterval.clear();
    mStrMoreIntervals.clear();
    // The intervals as read go with the figures read.
    keepRecordsRead();
    // The requests that waited for the intervals run now: the log reads as busy
    // from here until they have answered.
    if (mRecalc == Recalculation::WaitingForIntervals)
        runNextAsked();
    // A log opened without a recalculation, shown in A: its doses in A are of
    // its intervals' A levels, which nothing it was read with holds.
    askForExchangeLevelInA();
    emit LogValuesChanged();
    if (mRecalc == Recalculation::Idle)
        reportIfNoneBusy(7019);
    // Records that could not be read are told once, for the whole load, naming
    // the first of them and what shows as missing.
    if (mRecordFailure) {
        const LoadRefusedHandler tell = std::exchange(mOnLoadRefused, LoadRefusedHandler());
        if (tell)
            tell(LoadFailureError());
    }
}

void clsLog::CancelBackgroundWork()
{
    // Releasing a worker cancels its job; no answer of theirs is taken any more.
    ++mLoadJob;
    ++mRecalcJob;
    mLoadThreads.clear();
    RecalcThread.reset();
    mAsked.clear();
    mRecalc = Recalculation::Idle;
    // The intervals not loaded stay to be loaded (and the log cannot be saved).
    if (mIntervalsLoad == IntervalsLoad::Loading)
        mIntervalsLoad = IntervalsLoad::ToLoad;
}

void clsLog::RecalcThreadResults(const IntervalRecords &records, const CumulativeResults &cumulative)
{
    RecalcThread.reset();
    // The answer is that of the pass as it was asked for, whatever was asked of
    // the log since (a new exposure time is applied after it).
    const RecalcAsk pass = mWorking;
    if (LogIntervals.Generation() != mRecalcGeneration) {
        // The records changed while the job ran: its result belongs to records the
        // log no longer holds. The pass is made again from those it holds (after
        // the load, when one is running now), as what it was asked to be.
        mAsked.push_front(pass);
        if (IntervalsToCome())
            mRecalc = Recalculation::WaitingForIntervals;
        else
            runNextAsked();
        return;
    }
    // Handlers run from the event loop: a failure here (in what takes the new
    // values in, too) is reported, never thrown.
    const auto reported = [](const auto &step) {
        try {
            step();
        } catch (...) {
            const AppError e = CurrentAppError();
            SetStatusPanel(QStringLiteral("Error"), ThreadErrorText(qint32(e.number()), e.description(), 0));
        }
    };
    if (pass.levelsInA)
        takeExchangeLevelInA(cumulative);
    else
        reported([&] { takeOverRecalculation(records, cumulative); });
    // A pass the user asked for changed what the file holds; the open's did not.
    if (!pass.open)
        MarkEdited();
    // The next request runs before the values are announced: a wait for the log
    // ends only once nothing it was asked is left.
    runNextAsked();
    reported([this] { emit LogValuesChanged(); });
    if (mRecalc == Recalculation::Idle)
        reportIfNoneBusy(7020);
}

void clsLog::takeOverRecalculation(const IntervalRecords &records, const CumulativeResults &cumulative)
{
    // The records become the store's own when this handler holds the only copy of
    // them (as it does for a worker on its own thread): a long log's records are
    // not copied on the main thread.
    qint32 from = 0, to = 0;
    LogIntervals.copyData(records.take(), from, to);

    // A level the intervals give none of (an old dose meter's intervals hold
    // doses only) stays as the log holds it, or, where every interval left out
    // took it off, comes back as read. A zoomed copy shows none of the whole log's.
    const LogReading *read = mReading && !IsZoomed && !everyIntervalLeftOut() ? mReading.get() : nullptr;
    const bool force = mWorking.force;
    const auto take = [read, force](clsValue &target, float returned, float asRead) {
        takeOver(target, returned, force);
        if (read && returned == 0 && target.CalcValue() == 0 && asRead != 0)
            target.setCalcValue(asRead);
    };
    const int last = objLogShared->LastBand();
    for (int i = 0; i <= last; ++i) {
        const auto at = [i](const std::vector<float> &v) { return std::size_t(i) < v.size() ? v[std::size_t(i)] : 0.0f; };
        take(LeqCumA(i), at(cumulative.LeqCumA), read ? at(read->leqA) : 0.0f);
        take(LminCumA(i), at(cumulative.LminCumA), read ? at(read->lminA) : 0.0f);
        take(LmaxCumA(i), at(cumulative.LmaxCumA), read ? at(read->lmaxA) : 0.0f);
    }
    take(mPeakCumA, cumulative.PeakCumA, read ? read->peakA : 0.0f);
    // The intervals' summed LEP,d is the exposure over the time measured: the old
    // dose meters' own measure, from which their Leq is worked out. Every log's
    // LEP,d(ET) is worked out below from its Leq over its exposure time, or it
    // would read as the LEP,d(MT).
    if (IsOldDoseMeter())
        take(mLepdMTCumA, cumulative.LepdCumA, read ? read->lepdMTA : 0.0f);
    if (IsChannelBOn) {
        take(LeqCumB, cumulative.LeqCumB, read ? read->leqB : 0.0f);
        take(LminCumB, cumulative.LminCumB, read ? read->lminB : 0.0f);
        take(LmaxCumB, cumulative.LmaxCumB, read ? read->lmaxB : 0.0f);
        take(PeakCumB, cumulative.PeakCumB, read ? read->peakB : 0.0f);
    }
    if (cumulative.ExchangeLevelsWorkedOut) {
        mExchangeLeqA.held = cumulative.ExchangeLeqA;
        mExchangeLeqB = cumulative.ExchangeLeqB;
        mExchangeLeqRate = Exchange;
    }
    takeExchangeLevelInA(cumulative);
    completeRecalcProcess();
}

void clsLog::RecalcThreadError(qint32 iErrNo, const QString &sDescription, qint16 iLine)
{
    RecalcThread.reset();
    SetStatusPanel(QStringLiteral("Error"), ThreadErrorText(iErrNo, sDescription, iLine));
    // The log keeps the values it had, a new exposure time given meanwhile
    // applied to them already. A full recalculation that found levels whose
    // energy no number holds has worked out all it ever can (it fails the same
    // however often it is tried): the log counts as calculated, its values
    // standing, so that its file opened again keeps them. One that stopped for
    // want of memory, or for any other cause that is no answer about the log,
    // worked nothing out: the log is not fully calculated by it (it would be
    // saved so, and never be recalculated when opened without).
    if (mWorking.mode == 4 && iErrNo == qint32(ErrOverflow)) {
        FullyCalculated = true;
        // It shows what its file, saved now and opened again without a
        // recalculation, shows: what such an open works out from its values.
        TakeDoseMeterLepdFromLevel();
        WorkOutWhatNoFileHolds();
        if (!mWorking.open)
            MarkEdited();
        emit LogValuesChanged();
    }
    // A new exposure time given meanwhile is in the values already: only
    // passes still asked for run.
    if (std::none_of(mAsked.begin(), mAsked.end(), [](const RecalcAsk &r) { return r.mode != 0; }))
        mAsked.clear();
    runNextAsked();
    if (mRecalc == Recalculation::Idle)
        reportIfNoneBusy(7020);
}

void WaitForRecalculation(clsLog &log, int timeoutMs, const std::function<bool()> &giveUp,
                          QEventLoop::ProcessEventsFlags flags)
{
    // The log is waited for until nothing it was asked is left, never between
    // two passes. The recalculation on open of a log whose intervals are still
    // to come is part of its open: it is not waited for here.
    const auto done = [&log, &giveUp] {
        return !log.IsRecalculating() || log.WaitsOnlyForTheOpensRecalculation() || (giveUp && giveUp());
    };
    if (done())
        return;
    QEventLoop loop;
    const auto quitWhenDone = [&loop, &done] {
        if (done())
            loop.quit();
    };
    QObject::connect(&log, &clsLog::LogValuesChanged, &loop, quitWhenDone);
    // An error answer ends the work without announcing values: look now and then.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, quitWhenDone);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    deadline.start(timeoutMs);
    if (!done())
        loop.exec(flags);
}

bool WaitForRecalculations(const std::vector<std::shared_ptr<clsLog>> &logs, int timeoutMs)
{
    const auto recalculating = [&logs] {
        return std::any_of(logs.begin(), logs.end(), [](const std::shared_ptr<clsLog> &log) {
            return log->IsRecalculating() && !log->WaitsOnlyForTheOpensRecalculation();
        });
    };
    const QDeadlineTimer deadline(timeoutMs);
    while (recalculating() && !deadline.hasExpired())
        for (const auto &log : logs)
            WaitForRecalculation(*log, int(std::max<qint64>(deadline.remainingTime(), 0)), {},
                                 QEventLoop::ExcludeUserInputEvents);
    return !recalculating();
}
