#pragma once
// Helpers of the views' tests: which display parameters a log's options plot,
// a chart's row and column labels as lists, and the summary values of the log
// whose Full Log note the tests read.

#include "ChartControl.h"
#include "clsLog.h"
#include "clsLogOptions.h"

#include <QStringList>
#include <initializer_list>

// Shows exactly the listed parameters of a channel on a chart (1 cumulative, 2
// interval), each plottable; every other cell of that channel and chart is hidden.
inline void PlotOnly(clsLogOptions &o, qint16 chn, qint16 chart, std::initializer_list<qint16> keys)
{
    for (qint16 k = 1; k <= clsLogOptions::ParameterCount(); ++k) {
        o.setPlottable(chn, chart, k, true);
        o.setIsPlotted(chn, chart, k, false);
    }
    for (qint16 k : keys)
        o.setIsPlotted(chn, chart, k, true);
}

inline void PlotNothing(clsLogOptions &o)
{
    for (qint16 chn = 1; chn <= 2; ++chn)
        for (qint16 chart = 1; chart <= 2; ++chart)
            PlotOnly(o, chn, chart, {});
}

inline QStringList RowLabels(const ChartControl &chart)
{
    QStringList out;
    for (int r = 1; r <= chart.RowCount(); ++r)
        out << chart.RowLabelAt(r);
    return out;
}

inline QStringList ColumnLabels(const ChartControl &chart)
{
    QStringList out;
    for (int c = 1; c <= chart.ColumnCount(); ++c)
        out << chart.ColumnLabelAt(c);
    return out;
}

// "Site A": broadband, criterion 85 and exchange rate 3, LAeq 85.3 dB, Dose %(ET)
// 107.2 %, Amax 101.7 dB, from 05/03/2024 09:00:00 to 17:00:00, note "Pump room".
inline void SetSiteAValues(clsLog &log)
{
    log.Name = QStringLiteral("Site A");
    log.Criterion = 85;
    log.Exchange = 3;
    log.LeqCumA(0).setValue(85.3f);
    log.DoseETCumA().setValue(107.2f);
    log.LmaxCumA(0).setValue(101.7f);
    log.StartDate.setDate(QStringLiteral("05/03/2024"));
    log.StartTime.setTime(QStringLiteral("09:00:00"));
    log.EndDate.setDate(QStringLiteral("05/03/2024"));
    log.EndTime.setTime(QStringLiteral("17:00:00"));
    log.Note = QStringLiteral("Pump room");
}

// The seven summary lines of Site A's note, each ended CR LF (the log's note follows).
inline QString SiteANoteLines()
{
    return QStringLiteral(
        "Mode:        Broadband                LAeq:           85.3 dB\r\n"
        "Exchange:    3.0 dB                   LE:             \r\n"
        "Criterion:   85.0 dB                  Dose %(ET):     107.2 %\r\n"
        "Freq Wgt:    A                        Dose %(MT):     \r\n"
        "Time Wgt:    Fast                     Amax:           101.7 dB\r\n"
        "Log Start:   05/03/2024, 09:00:00     Apeak:          \r\n"
        "Log End:     05/03/2024, 17:00:00     Log Interval:   1 min\r\n");
}
