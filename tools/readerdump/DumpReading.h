#pragma once
// Reads one input the way the program reads it and writes every field of what
// it read (or the refusal, as the user is shown it) as a dump record.
//
// Kinds of input:
//   ".xml", ".hwp", ".csv", ".hw2", ".log", ... a data file, opened as the
//       shell opens a file of that extension (clsFile::FileOpen, the
//       recalculation on open off, the intervals loaded as the main window
//       loads them), so what is printed is what was read;
//   "taglog"   the inside of a LOG block of an old project file, opened inside
//       a minimal project file;
//   "replies"  what an instrument sends: the first byte 0-3 a binary log of
//       the Tavera, early Tavera, Brevan or early Brevan family (list entry,
//       then the memory after the header) taken through the download's record
//       steps (no recalculation); 4-7 a hand-held meter's text reply, taken in
//       each frame the meters use.

#include "DumpText.h"

#include <QString>

namespace readerdump {

struct Input {
    QString kind;
    QString label;
    QString path;
    // A part of the file at `path` (the neighbours share one file): from
    // `offset`, `length` bytes; the whole file when the length is negative.
    qint64 offset = 0;
    qint64 length = -1;
};

// The reading environment: C locale, UTC, settings in a temporary folder, the
// program's worker, and the recalculation on open off. Call once, first.
void InitializeReading();

// Whether a kind is one DumpInput reads.
bool IsReadableKind(const QString &kind);

void DumpInput(const Input &input, Record &record);

} // namespace readerdump
