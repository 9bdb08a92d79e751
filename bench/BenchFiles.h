#pragma once
// The large data files the benchmarks open, and what they measure with: the
// heap in use and the wait for a file's background loading.

#include <benchmark/benchmark.h>

#include <QString>
#include <QtGlobal>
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

// Writes the file of the shape once per run (into a temporary folder) and
// answers its path.
QString MakeBenchFile(const BenchShape &shape);

// The heap in use (glibc), after giving freed memory back.
std::size_t HeapInUse();

// Waits until every log of the file has its intervals.
void WaitForLoads(clsFile &file);

// The baseline of the file benchmarks: pugixml alone parsing the file of the
// shape (no reading through Qt, no encoding check), with the heap it holds.
void BM_Parse(benchmark::State &state, const BenchShape &shape);

// Sets up the program's texts and background worker, runs the benchmarks the
// command line selects and stops the worker; the caller makes the application.
int RunBenchmarks(int &argc, char **argv);
