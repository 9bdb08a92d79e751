#pragma once
// The "intvl" element of a data file, written straight from an interval record:
// a log of many thousands of intervals is saved without building an interval
// object for each.

#include "LogInterval.h"
#include "clsLogShared.h"
#include "clsStringBuffer.h"

#include <QString>

// The element of one record, with the channel-B values when asked. The values
// written are the values in use, as 32-bit levels; with meterValuesAside (a
// Brevan meter's log that shows values other than its meter's own), the
// meter's own dose and Pa²h as read too, where they differ.
QString IntervalElementText(const LogInterval &record, const clsLogShared &shared, bool bChannelBOn,
                            bool meterValuesAside = false);
// The same, appended straight to a file's text.
void AppendIntervalElement(clsStringBuffer &buffer, const LogInterval &record, const clsLogShared &shared,
                           bool bChannelBOn, bool meterValuesAside = false);
