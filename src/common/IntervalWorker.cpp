/*
 * Holds the one installed factory; creating a worker throws ErrCantCreateObject when there is no
 * factory or it returns none.
 */
#include "IntervalWorker.h"

#include "AppError.h"

namespace {
IntervalWorkerFactory gFactory;
}

void SetIntervalWorkerFactory(IntervalWorkerFactory factory)
{
    // Registers the types the worker's queued signals carry.
    qRegisterMetaType<LogIntervalArray>();
    qRegisterMetaType<IntervalRecords>();
    qRegisterMetaType<CumulativeResults>();
    gFactory = std::move(factory);
}

IntervalWorkerPtr CreateIntervalWorker()
{
    if (!gFactory)
        throw AppError(ErrCantCreateObject);
    IntervalWorkerPtr worker = gFactory();
    if (!worker)
        throw AppError(ErrCantCreateObject);
    return worker;
}
