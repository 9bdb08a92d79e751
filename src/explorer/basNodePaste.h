#pragma once
// Copying and moving whole data files, instrument data sets, log lists and
// single logs between the open files, as a paste or a drop of one tree node on
// another does it. No window in here: the Explorer window's CutLog,
// SittingOnValidNode and PasteNode and its drag handlers call these, and the
// tests call them directly.
//
// What a node may be put on, by the tags of the two keys (NodeKeys.h):
//
//   source                     targets
//   F file                     F
//   I data set                 F, I
//   X list, L log (broadband)  F, I, X, L
//   Y list, O log (octave)     F, I, Y, O
//   Z list, T log (third oct.) F, I, Z, T
//
// Whatever node the target is, what is pasted lands in the target's file, in the
// first data set of that file that has the source's instrument serial (the
// receiver), or in a new data set of the source's identity when there is none.

#include <QString>

#include <memory>
#include <vector>

class clsLog;

// Whether the node strPrevNode may be pasted or dropped on the node strNewNode:
// two different keys, both naming objects that are still open, and a target of
// a kind the source may go on. A key whose file, data set or log has gone
// answers False.
bool IsValidPasteTarget(const QString &strPrevNode, const QString &strNewNode);

// Copies (blnCut False) or moves the source's objects into the target's file.
// True when the open files changed; the caller then numbers them again. False,
// with nothing changed, for a combination that is refused, for a key that names
// nothing any more, and for a move that would put a data set's logs into that
// same data set (a data set moved onto its own file or onto a sibling data set of
// the same serial, a list moved onto its own data set, a file onto itself).
bool PasteNodeObjects(const QString &strPrevNode, const QString &strNewNode, bool blnCut);

// The logs a paste or drop of the node copies or moves: the log itself, or every
// log of the list, data set or file. None for a key that names nothing any more.
std::vector<std::shared_ptr<clsLog>> LogsOfNode(const QString &strNode);
