#include "JourneyFixtures.h"

#include "../journeys/JourneyTesting.h"

#include "BinaryInstrument.h"
#include "DownloadUi.h"
#include "FakeShell.h"
#include "LinkTesting.h"
#include "SerialLink.h"
#include "TextInstruments.h"
#include "WorkerThread.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsOptions.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <cmath>

#include <optional>
#include <stdexcept>

namespace journey {

namespace {

QByteArray bytesOf(const QString &path)
{
    QByteArray bytes = readBytes(path);
    if (bytes.isEmpty())
        throw std::runtime_error("a journey's fixture was not written: " + path.toStdString());
    return bytes;
}

// A data file of these data sets as the program saves it.
FixtureFile savedFile(const QString &name, std::initializer_list<std::shared_ptr<clsInsData>> sets)
{
    QTemporaryDir dir;
    return {name, bytesOf(writeDataFile(dir.filePath(name), sets))};
}

std::shared_ptr<clsLog> measuredIn(const QString &weighting, std::shared_ptr<clsLog> log)
{
    log->setFreqWeightA(weighting);
    return log;
}

// The download's windows when no program runs: every log chosen, no progress shown.
class EveryLogChosen : public DownloadUi {
public:
    void ShowProgress(bool) override { gBlnAbort = false; }
    void HideProgress() override {}
    void SetProgressText(const QString &) override {}
    void CloseProgress() override {}
    AcquireResult RunAcquireDialog(const AcquireRequest &request) override
    {
        AcquireResult all;
        for (int i = 0; i < request.entries.size(); ++i)
            all.selected.append(i);
        all.octaves = request.octaves;
        return all;
    }
};

// Downloads every log of the simulated instrument into a data set, as the
// program's Download does; the logs' values worked out.
std::shared_ptr<clsInsData> download(const SimulatedInstrument &line)
{
    SetSerialPortTable({{1, line.slavePath()}});
    Options().SerialPortNumber = 1;
    const PatientSilence patient(line, 30);
    auto data = std::make_shared<clsInsData>();
    FakeShell shell;
    const bool downloaded = data->DownloadData();
    Comm().close();
    ResetSerialPortTable();
    if (!downloaded || !shell.messages.isEmpty())
        throw std::runtime_error("a journey's fixture did not download: "
                                 + (shell.messages.isEmpty() ? std::string("no message")
                                                             : shell.messages.first().prompt.toStdString()));
    std::vector<std::shared_ptr<clsLog>> logs;
    for (const LogCollection *c : {&data->Locations, &data->Octaves, &data->ThirdOctaves})
        for (const auto &entry : *c)
            logs.push_back(entry.item);
    if (!WaitForRecalculations(logs, kWaitMs))
        throw std::runtime_error("a journey's fixture was still recalculating");
    return data;
}

textsim::OldNimbetMeter::Log nimbetLog(qint16 number, QList<double> doses, double doseMT, QList<double> leqs = {})
{
    textsim::OldNimbetMeter::Log log;
    log.number = number;
    log.doses = doses;
    log.leqs = leqs;
    log.intervalMinutes = 1;
    log.doseMT = doseMT;
    log.doseET = doseMT * 8 * 60 / doses.size();
    log.startH = 8;
    log.startM = 0;
    log.startDay = 4;
    log.startMonth = 3;
    log.startYear = 24;
    log.criterion = 'U';   // 85 dB
    return log;
}

BinaryLogContent binaryRun(int hour, int intervals, qint32 measuredSecs, double level)
{
    BinaryLogContent s;
    s.start = {hour, 0, 0, 4, 3, 2024};
    s.calib = {7, 45, 30, 4, 3, 2024};
    s.factory = {11, 12, 13, 15, 6, 2023};
    s.interval = 60;
    for (int i = 0; i < intervals; ++i) {
        BinaryInterval v;
        v.leqA = level + 1.3 * i;
        v.lmaxA = level + 12 + 0.4 * i;
        v.lminA = level - 15 + 0.5 * i;
        v.sel = v.leqA + 17.8;
        v.lepd = v.leqA - 26.8;
        v.ln1 = level + 8;
        v.ln2 = level + 2;
        v.ln3 = level - 6;
        s.intervals.append(v);
    }
    s.cumulative.end = {hour, measuredSecs / 60, measuredSecs % 60, 4, 3, 2024};
    s.cumulative.measuredSecs = measuredSecs;
    s.cumulative.exposureSecs = 8 * 3600;
    s.cumulative.leqA = level + 2.1;
    s.cumulative.lmaxA = level + 13.6;
    s.cumulative.lminA = level - 15;
    s.cumulative.sel = level + 2.1 + 10 * std::log10(double(measuredSecs));
    s.cumulative.lepd = level + 2.1 + 10 * std::log10(measuredSecs / 28800.0);
    s.cumulative.dose = 100 * std::pow(10.0, (s.cumulative.lepd - 85) / 10);
    s.cumulative.doseHour = s.cumulative.dose * 3600 / measuredSecs;
    s.cumulative.pa2h = 3.2 * s.cumulative.dose / 100;
    s.cumulative.ln1 = level + 8;
    s.cumulative.ln2 = level + 2;
    s.cumulative.ln3 = level - 6;
    return s;
}

FixtureFile downloads()
{
    // Two old Nimbet meters: a dose meter whose interval doses add up to 50 %,
    // and a sound level meter that gives its intervals' levels too.
    textsim::OldNimbetMeter doseMeter;
    doseMeter.logs = {nimbetLog(1, {12.5, 20.0, 7.5, 10.0}, 50.0), nimbetLog(2, {4.0, 6.0}, 10.0)};
    SimulatedInstrument doseLine;
    doseMeter.install(doseLine);
    textsim::OldNimbetMeter levelMeter;
    levelMeter.model = "TK111";
    levelMeter.serial = "NB-1357";
    levelMeter.logs = {nimbetLog(1, {0.43, 0.65, 1.08}, 2.16, {88.1, 89.9, 92.1})};
    SimulatedInstrument levelLine;
    levelMeter.install(levelLine);

    // A machine logger's run of six one-minute intervals stopped 30 s into the
    // seventh minute.
    textsim::MachineLogText stopped;
    stopped.intervals = 6;
    stopped.stopLate = 30;
    textsim::MarletLogger logger;
    logger.logs = {{"RUN 1", stopped.text()}};
    SimulatedInstrument loggerLine;
    logger.install(loggerLine);

    // A Brevan dose meter: a run of four one-minute intervals stopped 30 s into
    // the fourth, and a whole run of five (measured in C once downloaded).
    BinaryInstrument brevan(BinaryProfile::Brevan101);
    brevan.addLog(binaryRun(8, 4, 210, 84.0));
    brevan.addLog(binaryRun(10, 5, 300, 91.0));
    // A Tavera meter's log.
    BinaryInstrument tavera(BinaryProfile::Tavera106);
    tavera.addLog(binaryRun(13, 5, 300, 79.0));

    const std::shared_ptr<clsInsData> brevanData = download(brevan.line());
    if (brevanData->Locations.count() != 2)
        throw std::runtime_error("the Brevan meter's fixture does not hold two logs");
    brevanData->Locations.item(2)->setFreqWeightA(QStringLiteral("C"));
    return savedFile(QStringLiteral("downloads.xml"),
                     {download(doseLine), download(levelLine), download(loggerLine), brevanData,
                      download(tavera.line())});
}

// Old dose meters' sound file: a TK154 counting in an exchange rate of 3 dB
// (two intervals of ten minutes, the header's end at the start of the last),
// and a TK156 "Dose log" that gives no exchange rate.
FixtureFile doseMetersSoundFile()
{
    const QStringList lines = {
        QStringLiteral("2"),
        QStringLiteral("Dosimeter,TK154,54321,4,a,b,c,d,e,1"),
        QStringLiteral("Left ear"),
        QStringLiteral("1"),
        QStringLiteral("x,08,00,00,04,03,2024,a,b,c,85,2451.0,45.0,98.9,93.8,135.0,109.2,93.8,14.4,0,10"),
        QStringLiteral("3,Left ear,2,1,Y,N"),
        QStringLiteral("20.0,94.8"),
        QStringLiteral("25.0,95.8"),
        QStringLiteral("08,12,30,0.5"),
        QStringLiteral("Dosimeter,TK156,54322,4,a,b,c,d,e,1"),
        QStringLiteral("Dose log"),
        QStringLiteral("1"),
        QStringLiteral("x,09,00,00,04,03,2024,a,b,c,85,480.0,6.0,91.8,73.8,60.0,104.0,98.9,2.8,0,1"),
        QStringLiteral("Right ear,6,0,Y,N"),
        QStringLiteral("1.0,97.8"),
        QStringLiteral("0.5,94.8"),
        QStringLiteral("1.5,99.5"),
        QStringLiteral("1.0,97.8"),
        QStringLiteral("0.8,96.8"),
        QStringLiteral("1.2,98.6"),
    };
    return {QStringLiteral("dose meters.hw2"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1()};
}

// An old dose meter's comma-separated file: its header only, no intervals and
// no time or date set.
FixtureFile doseMeterCommaFile()
{
    QStringList items(37, QStringLiteral("-"));
    const std::pair<int, const char *> header[] = {
        {1, "TK154 54321"},           {6, "Criterion: 85"},
        {8, "Exchange: 3"},           {11, "\"LEP,d:91.1\""},
        {13, "Dose 408.0%"},
        {14, "Pa2h: 10.20"},          {15, "LEPd=91.1"},
        {16, "Time and date not set"}, {17, "Press line"},
        {18, "Leq=94.1"},             {19, "Measured time dose:102.0%"},
        {20, "Measured time LEPd:85.1"}, {21, "Dose per hour rate:51.0%"},
        {23, "N"},                    {25, "Old dose meter"},
    };
    for (const auto &[number, text] : header)
        items[number - 1] = QString::fromLatin1(text);
    return {QStringLiteral("dose meter.csv"), (items.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1()};
}

// A machine log of three one-minute intervals whose header says the run went
// on until 09:00.
FixtureFile machineLogFile()
{
    textsim::MachineLogText log;
    log.intervals = 3;
    log.stopLate = 57 * 60;
    log.leqCum = 66.5;
    return {QStringLiteral("machine run.log"), log.text()};
}

std::vector<FixtureFile> buildEveryKind()
{
    std::vector<FixtureFile> files = SurveyFixtures();
    // An octave meter's broadband check measured in C and octave survey in Z.
    files.push_back(savedFile(
        QStringLiteral("plant room.xml"),
        {surveyDataSet(QStringLiteral("Plant room"), QStringLiteral("TK221"),
                       {measuredIn(QStringLiteral("C"), surveyLog(clsLog::modeBroadband(), QStringLiteral("Pumps C"), 15, 88)),
                        measuredIn(QStringLiteral("Z"),
                                   surveyLog(clsLog::modeFullOctave(), QStringLiteral("Pumps octave Z"), 10, 90))})}));

    // The downloads need the worker, a serial port and the download's windows;
    // whatever the program had is given back.
    DownloadUi *const windows = GetDownloadUi();
    EveryLogChosen chosen;
    SetDownloadUi(&chosen);
    InstallIntervalWorker();
    const bool hadOptions = gObjOptions != nullptr;
    const auto restore = qScopeGuard([windows, hadOptions] {
        SetDownloadUi(windows);
        if (!hadOptions)
            gObjOptions.reset();
    });
    files.push_back(downloads());
    files.push_back(doseMetersSoundFile());
    files.push_back(doseMeterCommaFile());
    files.push_back(machineLogFile());
    return files;
}

} // namespace

std::vector<FixtureFile> SurveyFixtures(const QString &meter)
{
    // A survey with a broadband and an octave log.
    FixtureFile first = savedFile(
        QStringLiteral("press shop.xml"),
        {surveyDataSet(QStringLiteral("Day shift"), meter,
                       {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 40, 86),
                        surveyLog(clsLog::modeFullOctave(), QStringLiteral("Press octave"), 30, 84)})});
    // A short workshop check with a broadband log and a third-octave log,
    // beside a canteen check with a meter whose logs take a new exposure time
    // at once, on a shift of six hours.
    const std::shared_ptr<clsLog> canteen = surveyLog(clsLog::modeBroadband(), QStringLiteral("Canteen"), 20, 74);
    canteen->objLogOptions.ExposureTime = 6.0f;
    FixtureFile second = savedFile(
        QStringLiteral("workshop.xml"),
        {surveyDataSet(QStringLiteral("Night shift"), meter,
                       {surveyLog(clsLog::modeBroadband(), QStringLiteral("Workshop"), 25, 80),
                        surveyLog(clsLog::modeThirdOctave(), QStringLiteral("Workshop third"), 12, 79)}),
         surveyDataSet(QStringLiteral("Canteen check"), QStringLiteral("Tavera S"), {canteen})});
    return {first, second};
}

const std::vector<FixtureFile> &EveryKindOfFixture()
{
    static const std::vector<FixtureFile> files = buildEveryKind();
    return files;
}

} // namespace journey
