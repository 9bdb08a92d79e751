#pragma once
// Puts a log in a state of its background work without the work: for tests of
// what the rest of the program does while a log loads or is recalculated
// (commands offered, busy tests, saves refused), not of the log itself.

#include "clsLog.h"

struct LogTestAccess {
    static void SetIntervalsLoad(clsLog &log, clsLog::IntervalsLoad state) { log.mIntervalsLoad = state; }
    static void SetRecalculation(clsLog &log, clsLog::Recalculation state) { log.mRecalc = state; }
};
