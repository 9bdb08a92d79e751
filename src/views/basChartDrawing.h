#pragma once
// Drawing a log on a chart: the line chart of a log over its intervals (the Full
// Log tab and the printed report draw with it), in the program's chart house
// style (ChartStyle.h).

#include "basPlotRules.h"
#include "clsLogOptions.h"

#include <QString>

class ChartControl;
class clsLog;

// Draws `log` as a line chart on `chart`: one row per interval, labelled with
// its start time; one series per plotted parameter (channel A, then B), or, with
// a parameter caption, one series per band of that parameter ("AP", "63 Hz" ...).
// bandLabel chooses the band the parameter series show (empty: overall values).
//
// forPrint: the drawing for the printed report: the display-by choice is not
// used, the 3D question is never asked, the value axis starts titled with the
// frequency weighting ("dB A"), and the footnote's font is left to the caller.
// On screen a 3D style over more than 150 intervals asks first; No leaves the
// chart untouched. The footnote text is the caller's.
//
// The chart reads its points and row labels from the log's records (a row source,
// see ChartControl), keeping only the line it draws, and each series' pen, line
// and axis are set once, so a log of a million intervals draws without a copy of
// its points. Any error is shown as "number: description"; the chart then keeps
// what it was given so far.
// Answers true when the chart was drawn in full.
bool DrawLogChart(bool forPrint, clsLog &log, ChartControl &chart, bool showLegend,
                  const QString &parameterCaption = QString(), const QString &bandLabel = QString());

