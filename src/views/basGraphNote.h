#pragma once
// The note under the Full Log chart: seven lines summarising the log in two
// columns that line up in a fixed-pitch font, then the log's own note.

#include <QString>

class clsLog;

// Each line is the first cell (its label filled to 13 characters, then the value)
// filled to 38 characters, then the second cell (label filled to 16, then the
// value), ended by CR LF; after the seventh line the log's note as it stands.
QString BuildGraphNote(const clsLog &objLog);
