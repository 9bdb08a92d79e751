#pragma once
// The open files and the identifiers of their files, data sets and logs. An
// identifier is a 16-bit number, unique among the open objects of its kind (files,
// data sets, and broadband, full-octave and third-octave logs each on their own);
// 0 means "not numbered yet". The identifiers are the collections' keys ("12~")
// and the digits of the Explorer trees' node keys.

#include "clsFile.h"

#include <QString>
#include <QtGlobal>
#include <memory>

using FileCollection = KeyedCollection<std::shared_ptr<clsFile>>;

// The largest identifier of any kind.
inline constexpr int kLargestId = 32767;

// Numbers what is not numbered yet and keys the collections by the identifiers:
// only the last open file (blnLastFileOnly), only the file with intFileId (> 0), or
// every open file. A log whose identifier another log of its collection already
// carries under its key gets a new one. Counters start above the largest
// identifier of their kind among all open files.
// Everything is checked before anything changes: a taken file or data-set key
// (error 457) or a counter that would pass 32,767 (error 6) raises AppError and
// leaves every identifier, key and position as it was.
void AssignUniqueIDs(bool blnLastFileOnly = false, qint16 intFileId = 0);

// True when no log of the given files is loading or recalculating its intervals.
bool NoLogsBusy(const FileCollection &files);

// The open file a tree-node key belongs to: the text after the key's first "F"
// is the file's identifier. Null when the key names no open file.
std::shared_ptr<clsFile> FileOfNodeKey(const QString &nodeKey);
// The number after the first "F" of a node key (its leading digits); -1 when the
// key has no "F".
qint32 NodeKeyFileNumber(const QString &nodeKey);

// The collection key of an identifier: "12~".
QString IdKey(qint32 id);
