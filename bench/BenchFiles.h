#pragma once
// The large data files the benchmarks open, and what they measure with: the
// heap in use and the wait for a file's background loading.

#include <benchmark/benchmark.h>

#include <QMap>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <cstddef>

class clsFile;

struct BenchShape {
    const char *name;
    qint16 mode;
    int intervals;
    bool channelB;
};
// 100,000 one-second broadband intervals with channel B; 20,000 one-minute
// third-octave intervals.
inline constexpr BenchShape kBroadband{"broadband", 0, 100000, true};
inline constexpr BenchShape kThirdOctave{"third-octave", 2, 20000, false};
// 100,000 one-minute third-octave intervals: as many records' bytes as the
// million broadband ones, in many more small blocks.
inline constexpr BenchShape kThirdOctaveLong{"third-octave-100k", 2, 100000, false};
// A day of one-second intervals and more: generated when first asked for.
inline constexpr BenchShape kBroadbandMillion{"broadband-1M", 0, 1000000, true};
// A tenth of the smallest long log: for the steps whose cost should not grow
// with the log (a dialog's widgets built), to show that it does not.
inline constexpr BenchShape kBroadbandTenThousand{"broadband-10k", 0, 10000, true};

// Writes the file of the shape once per run (into a temporary folder, or the
// folder CORVEXPRO_BENCH_DIR names, where it is kept for later runs) and
// answers its path.
QString MakeBenchFile(const BenchShape &shape);

// The heap in use (glibc), after giving freed memory back.
std::size_t HeapInUse();

// A size field of /proc/self/status in bytes ("VmHWM", "VmRSS"); 0 when unknown.
double ProcessStatusBytes(const char *field);
// Starts the high-water mark of the resident size (VmHWM) afresh from the
// present size, so a peak read later is the peak of what followed.
void ResetPeakResidentSize();

// Waits until every log of the file has its intervals.
void WaitForLoads(clsFile &file);

// Times only what lies between start() and stop().
class Stopwatch {
public:
    void start() { mStart = std::chrono::steady_clock::now(); }
    void stop() { mTotal += std::chrono::steady_clock::now() - mStart; }
    double seconds() const { return std::chrono::duration<double>(mTotal).count(); }

private:
    std::chrono::steady_clock::time_point mStart;
    std::chrono::steady_clock::duration mTotal{};
};

// The baseline of the file benchmarks: pugixml alone parsing the file of the
// shape (no reading through Qt, no encoding check). Its seconds per iteration are
// kept by file name, for the other cases of the same run to be reported against.
void BM_Parse(benchmark::State &state, const BenchShape &shape);
QMap<QString, double> &ParseSeconds();
// Sets "xParse": the case's time per iteration over the parse of the same file.
void ReportAgainstParse(benchmark::State &state, const BenchShape &shape, const Stopwatch &watch);

// Sets up the program's texts and background worker, runs the benchmarks the
// command line selects and stops the worker; the caller makes the application.
int RunBenchmarks(int &argc, char **argv);
