#pragma once
// The one thread that hosts every background worker object. It starts when the
// first worker is made and stops when the application ends (or when asked): the
// running job and every queued one are abandoned, so stopping takes no longer
// than one record.

#include "IntervalWorker.h"

class QThread;

QThread *IntervalWorkerThread();
void StopIntervalWorkerThread();

// A new worker living on the worker thread.
IntervalWorkerPtr MakeIntervalWorker();
// Makes the log model create its workers on the worker thread.
void InstallIntervalWorker();
