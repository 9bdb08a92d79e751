#pragma once
// Opening a machine log waits for the log's background recalculation, so that
// the log is complete when the file or the download hands it on. The wait never
// lasts longer than this (milliseconds); after it the recalculation finishes in
// the background.

#include <QtGlobal>

qint32 MachineLogRecalcWaitMs();
void SetMachineLogRecalcWaitMs(qint32 ms);
