#pragma once
// Data files built in code: logs of regular intervals whose values a caller
// chooses, gathered in data sets and written as the program saves them. The
// benchmarks' large files and the sample file for trying the program both come
// from here.

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class clsInsData;
class clsLog;
class clsLogInterval;

struct SampleLogShape {
    QString name;
    qint16 mode = 0;          // 0 broadband, 1 octave, 2 third octave
    int intervals = 0;
    qint32 intervalSeconds = 1;
    bool channelB = false;
    QString startDate = QStringLiteral("01/03/2024");
    QString startTime = QStringLiteral("08:00:00");
};

// Fills the values of interval i (from 0) of the log; its date and time are set.
using SampleIntervalFiller = std::function<void(int i, const clsLog &log, clsLogInterval &item)>;

// A log of the shape, A-weighted, with the usual seven percentile levels
// (L1 … L99) on, each interval filled by `fill`.
std::shared_ptr<clsLog> MakeSampleLog(const SampleLogShape &shape, const SampleIntervalFiller &fill);

// A data set of an instrument holding the logs.
std::shared_ptr<clsInsData> MakeSampleDataSet(const QString &name, const QString &insName, const QString &serial,
                                              std::initializer_list<std::shared_ptr<clsLog>> logs);

// Writes the data sets as a data file; answers why it could not, or "".
QString WriteSampleFile(const QString &path, const std::vector<std::shared_ptr<clsInsData>> &dataSets);
