#pragma once
// Compares the dumps of two versions of the readers, input by input, field by
// field, and writes every difference (input, field, the one reading, the
// other) and the counts: inputs read, equal, different by kind (opened in
// both with other fields, refused in both with other text, opened in one
// only, crashed), and how many differ of each source (a corpus folder, a kind
// of neighbour).

#include <QString>

#include <cstdio>

namespace readerdump {

// `maxFields` limits the fields listed per input (0: all). Answers the number
// of inputs that differ.
qint64 CompareDumps(const QString &revDump, const QString &workDump, const QString &revName, int maxFields,
                    std::FILE *out);

} // namespace readerdump
