// Writes a sample data file for trying the program and for its screenshots: a
// workshop survey with a sound level meter (a shift at the press line, a spell
// at the grinding bay, broadband with channel B) and a plant-room survey in third
// octaves (a pump room with a tone at 100 Hz, a boiler room). The values are
// made up but behave like measured ones: breaks, machine cycles, spread between
// Lmin and Lmax, A-weighted spectra. The same file comes out on every run.
//
//     corvexpro-sample <file.xml>

#include "SampleData.h"

#include "WorkerThread.h"
#include "basNumbers.h"
#include "basSoftwareByFirm.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsLogInterval.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// A level as the program's data files hold it (7 significant digits): the
// values worked out from the sample's intervals are then the same once the
// file is opened again.
float held(double level)
{
    return AsFileHolds(float(level));
}

// The A-weighting of a frequency, in dB.
double aWeighting(double f)
{
    const double f2 = f * f;
    const double ra = 12194.0 * 12194.0 * f2 * f2 /
                      ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) * (f2 + 12194.0 * 12194.0));
    return 20.0 * std::log10(ra) + 2.0;
}

// The centre frequency of a band label ("12.5", "1k", "1.25k").
double bandFrequency(const QString &label)
{
    const bool kilo = label.endsWith(QLatin1Char('k'), Qt::CaseInsensitive);
    const double value = (kilo ? label.chopped(1) : label).toDouble();
    return kilo ? value * 1000.0 : value;
}

double energySum(const std::vector<double> &levels)
{
    double sum = 0;
    for (double l : levels)
        sum += std::pow(10.0, l / 10.0);
    return sum > 0 ? 10.0 * std::log10(sum) : 0.0;
}

// Fills one interval around an equivalent level: the spread of the levels within
// it, its percentile levels (L1, L5, L10, L50, L90, L95, L99) and its peak.
struct Spread {
    double below;   // Leq - Lmin
    double above;   // Lmax - Leq
};

void setBand(clsLogInterval &item, int band, double leq, Spread s)
{
    item.LeqA(band).setValue(held(leq));
    item.LminA(band).setValue(held(leq - s.below));
    item.LmaxA(band).setValue(held(leq + s.above));
    // From just under Lmax down to just over Lmin.
    const double fractions[] = {0.85, 0.65, 0.5, -0.1, -0.65, -0.78, -0.92};
    for (qint16 n = 1; n <= 7; ++n) {
        const double f = fractions[n - 1];
        item.LnA(n, band).setValue(held(f >= 0 ? leq + f * s.above : leq + f * s.below));
    }
}

class Noise {
public:
    explicit Noise(unsigned seed) : mEngine(seed) {}
    double operator()(double spread) { return std::uniform_real_distribution<double>(-spread, spread)(mEngine); }

private:
    std::minstd_rand mEngine;
};

// A broadband log of a working day: `level` gives the typical level at a time of
// day (seconds from midnight); the rest is machine cycles and chance.
std::shared_ptr<clsLog> workLog(const SampleLogShape &shape, unsigned seed, const std::function<double(qint32)> &level)
{
    auto noise = std::make_shared<Noise>(seed);
    const qint32 start = QTime::fromString(shape.startTime, QStringLiteral("hh:mm:ss")).msecsSinceStartOfDay() / 1000;
    std::shared_ptr<clsLog> log = MakeSampleLog(shape, [=, &shape](int i, const clsLog &log, clsLogInterval &item) {
        const qint32 at = start + i * shape.intervalSeconds;
        const double base = level(at);
        const double cycle = 2.5 * std::sin(double(at) / 170.0) + 1.5 * std::sin(double(at) / 47.0);
        const double leq = base + cycle + (*noise)(1.2);
        const Spread spread{7.0 + (*noise)(3.0), 6.0 + (*noise)(2.5)};
        setBand(item, 0, leq, spread);
        item.PeakA.setValue(held(leq + spread.above + 14.0 + (*noise)(4.0)));
        if (log.IsChannelBOn) {
            // Channel B weighs C (set on the log below): the low-frequency hum of
            // the machines counts more.
            item.LeqB.setValue(held(leq + 4.0));
            item.LminB.setValue(held(leq + 4.0 - spread.below + 1.5));
            item.LmaxB.setValue(held(leq + 4.0 + spread.above));
            item.PeakB.setValue(held(leq + spread.above + 19.0 + (*noise)(3.0)));
        }
    });
    if (shape.channelB) {
        log->setFreqWeightB(QStringLiteral("C"));
        log->setTimeWeightB(QStringLiteral("Fast"));
    }
    return log;
}

// The log's own percentile levels, as a meter reports them for the whole log: for
// each band, the level that n % of the intervals' Ln levels exceed.
void setCumulativeLns(clsLog &log)
{
    const qint32 count = log.LogIntervals.Count();
    if (count == 0)
        return;
    for (qint16 n = 1; n <= clsLogShared::NumberOfLns(); ++n) {
        const qint16 percent = log.LnNumberA(n);
        if (percent == 0)
            continue;
        for (int band = 0; band <= log.LastBand(); ++band) {
            std::vector<float> levels;
            levels.reserve(std::size_t(count));
            for (qint32 i = 1; i <= count; ++i)
                levels.push_back(log.LogIntervals.Item(i).LnA(n, band).CalcValue());
            std::sort(levels.begin(), levels.end());
            const auto at = std::size_t(std::lround(double(count - 1) * (100 - percent) / 100.0));
            log.LnCumA(n, band).setValue(levels[at]);
        }
    }
}

// A third-octave log: an unweighted spectrum (flat up to 250 Hz, falling 3 dB per
// octave above, with a tone in one band), A-weighted, varying a little from
// interval to interval. Band 0 is the energy sum of the bands.
std::shared_ptr<clsLog> spectrumLog(const SampleLogShape &shape, unsigned seed, double overall, const QString &toneBand)
{
    auto noise = std::make_shared<Noise>(seed);
    return MakeSampleLog(shape, [=](int, const clsLog &log, clsLogInterval &item) {
        const double drift = (*noise)(1.5);
        std::vector<double> bands;
        for (int b = 1; b <= log.LastBand(); ++b) {
            const QString label = log.objLogShared->eStr(qint16(b));
            const double f = bandFrequency(label);
            double l = overall - 12.0 - (f > 250 ? 10.0 * std::log10(f / 250.0) : 0.0);
            if (label == toneBand)
                l += 12.0;
            l += aWeighting(f) + drift + (*noise)(1.0);
            bands.push_back(l);
            setBand(item, b, l, {6.0 + (*noise)(2.0), 5.0 + (*noise)(2.0)});
        }
        const double total = energySum(bands);
        setBand(item, 0, total, {5.0, 4.0});
        item.PeakA.setValue(held(total + 18.0 + (*noise)(3.0)));
    });
}

// Quieter during the breaks (10:00-10:15 and 12:30-13:00).
double pressLineLevel(qint32 at)
{
    const auto within = [at](int h1, int m1, int h2, int m2) { return at >= h1 * 3600 + m1 * 60 && at < h2 * 3600 + m2 * 60; };
    if (within(10, 0, 10, 15) || within(12, 30, 13, 0))
        return 66.0;
    return 87.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
        err << "Usage: corvexpro-sample <file.xml>\n"
               "Writes a sample data file of four logs (broadband and third octave).\n";
        return 2;
    }
    InitFirm();
    InstallIntervalWorker();

    SampleLogShape press{QStringLiteral("Press line"), 0, 8 * 60, 60, true, QStringLiteral("04/03/2024"), QStringLiteral("07:30:00")};
    SampleLogShape grinding{QStringLiteral("Grinding bay"), 0, 2 * 360, 10, true, QStringLiteral("04/03/2024"), QStringLiteral("13:30:00")};
    SampleLogShape pump{QStringLiteral("Pump room"), 2, 60, 60, false, QStringLiteral("05/03/2024"), QStringLiteral("09:00:00")};
    SampleLogShape boiler{QStringLiteral("Boiler room"), 2, 30, 60, false, QStringLiteral("05/03/2024"), QStringLiteral("10:15:00")};

    const std::vector<std::shared_ptr<clsLog>> logs{
        workLog(press, 1, pressLineLevel),
        workLog(grinding, 2, [](qint32 at) { return 91.0 + 3.0 * std::sin(double(at) / 900.0); }),
        spectrumLog(pump, 3, 86.0, QStringLiteral("100")),
        spectrumLog(boiler, 4, 79.0, QStringLiteral("63")),
    };
    // Every value worked out, as a download leaves them: the full recalculation
    // fills each interval's dose, SEL, LEP,d and Pa²h and marks the log done; the
    // whole log's percentile levels are the meter's own and come with it.
    for (const auto &log : logs) {
        setCumulativeLns(*log);
        log->RecalcValues(4);
        WaitForRecalculation(*log, 60000);
    }
    const QString failure = WriteSampleFile(
        args.at(1), {MakeSampleDataSet(QStringLiteral("Fabrication shop"), QStringLiteral("TK221"), QStringLiteral("031542"),
                                       {logs[0], logs[1]}),
                     MakeSampleDataSet(QStringLiteral("Plant room survey"), QStringLiteral("TK120"), QStringLiteral("118207"),
                                       {logs[2], logs[3]})});
    StopIntervalWorkerThread();
    if (!failure.isEmpty()) {
        err << failure << '\n';
        return 1;
    }
    return 0;
}
