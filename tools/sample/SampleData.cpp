/*
 * Builds logs, data sets and data files in code. MakeSampleLog sets a log's header from the shape,
 * then for each interval works out its date and time from the start, lets the caller's filler set
 * its values and adds it; the log's end follows its last interval. MakeSampleDataSet gathers logs
 * under one instrument name, and WriteSampleFile saves data sets through the program's own saving,
 * turning its error into text.
 */
#include "SampleData.h"

#include "AppError.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"

#include <QDate>

std::shared_ptr<clsLog> MakeSampleLog(const SampleLogShape &shape, const SampleIntervalFiller &fill)
{
    auto log = std::make_shared<clsLog>();
    log->setMode(shape.mode);
    log->Name = shape.name;
    log->Interval = shape.intervalSeconds;
    log->IsChannelBOn = shape.channelB;
    log->IsLnNumbersOn = true;
    log->setFreqWeightA(QStringLiteral("A"));
    log->setTimeWeightA(QStringLiteral("Fast"));
    log->StartDate.setDate(shape.startDate);
    log->StartTime.setTime(shape.startTime);
    // Ten Ln slots: seven percentiles, and slots 8 to 10 get 0.
    const qint16 percentiles[] = {1, 5, 10, 50, 90, 95, 99, 0, 0, 0};
    for (qint16 n = 1; n <= 10; ++n)
        log->setLnNumberA(n, percentiles[n - 1]);
    const QDate firstDay = QDate::fromString(shape.startDate, QStringLiteral("dd/MM/yyyy"));
    clsLogInterval item;
    for (int i = 0; i < shape.intervals; ++i) {
        item.Initialize(log->objLogShared);
        item.SampleTime.setTimeFromSeconds(0);
        // Add answers the days carried past midnight, which shift the first day's date: 08:00:00
        // plus 960 intervals of 60 s gives one day on.
        const qint16 days = item.SampleTime.Add(log->StartTime, i * shape.intervalSeconds, true);
        item.SampleDate.setDate(firstDay.addDays(days).toString(QStringLiteral("dd/MM/yyyy")));
        fill(i, *log, item);
        log->LogIntervals.Add(item);
    }
    // The log ends when its last interval does.
    log->EndTime.setTimeFromSeconds(0);
    // For example, 480 intervals of 60 s from 07:30:00 end at 15:30:00 the same day.
    const qint16 endDays = log->EndTime.Add(log->StartTime, shape.intervals * shape.intervalSeconds, true);
    log->EndDate.setDate(firstDay.addDays(endDays).toString(QStringLiteral("dd/MM/yyyy")));
    return log;
}

std::shared_ptr<clsInsData> MakeSampleDataSet(const QString &name, const QString &insName, const QString &serial,
                                              std::initializer_list<std::shared_ptr<clsLog>> logs)
{
    auto dataSet = std::make_shared<clsInsData>();
    dataSet->NameX = name;
    dataSet->InsSerial = serial;
    dataSet->setInsName(insName);
    for (const auto &log : logs) {
        // Each log takes the data set's instrument name.
        log->InsName = insName;
        dataSet->AddLog(log);
    }
    return dataSet;
}

QString WriteSampleFile(const QString &path, const std::vector<std::shared_ptr<clsInsData>> &dataSets)
{
    clsFile file;
    file.FileName = path;
    for (const auto &dataSet : dataSets)
        file.InstrumentDatas.add(dataSet);
    try {
        file.FileSave();
    } catch (const AppError &e) {
        // A failed save comes back as its text; an empty answer means saved.
        return e.text();
    }
    return {};
}
