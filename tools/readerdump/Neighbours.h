#pragma once
// Neighbours of the text inputs: each file changed in one place, the way files
// in use differ from the ones at hand. For every text format (old comma files
// and sound files, machine-log text, old project files and their LOG blocks,
// XML data files):
//   - the file cut after each line, before each line end, and in the middle
//     of each line;
//   - CR LF turned to LF, and LF to CR LF;
//   - each field's value blank (a comma file's or machine log's item, a
//     project file's tag, an XML element's text or attribute);
//   - where a labelled value ("Leq=", "Exch Rate: ", "<CALIBDATE>") has a
//     blank before it, that blank turned into a no-break space, into a tab,
//     and into nothing;
//   - each date (d/m/y) with its digits turned to zeros, and made 31/02;
//   - each whole number made the largest a 16-bit and a 32-bit field holds and
//     one digit longer; each decimal number the largest a float holds, written
//     out, and one digit longer.
// A file is decoded as the program decodes it (UTF-8 where it carries the UTF-8
// mark, or where an XML file is valid UTF-8; else Windows-1252) and its
// neighbours are written back in the same encoding. Neighbours whose bytes
// another input or neighbour already has are left out. At most `perFile`
// neighbours of each file and `total` in all are kept, so that the run stays
// short: the files `favoured` names (by label: those that open) take their
// share first, the others share out what is left alike; a file's share goes
// over its kinds of change, and within a kind evenly over the file. The counts
// say how many were left out.

#include "DumpReading.h"

#include <QList>
#include <QSet>
#include <QString>

namespace readerdump {

struct NeighbourCounts {
    qint64 files = 0;          // text inputs neighbours were made of
    qint64 made = 0;           // neighbours written
    qint64 duplicates = 0;     // left out: bytes another input already has
    qint64 overPerFile = 0;    // left out by the file's share
    qint64 overTotal = 0;      // left out by the limit in all
};

// Whether neighbours are made of inputs of this kind.
bool IsTextKind(const QString &kind);

// Writes the neighbours into one file in `folder` and answers them as parts
// of it; none when the file cannot be written.
QList<Input> MakeNeighbours(const QList<Input> &inputs, const QSet<QString> &favoured, const QString &folder,
                            int perFile, int total, NeighbourCounts &counts);

} // namespace readerdump
