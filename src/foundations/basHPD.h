#pragma once
// The hearing-protector database: the file hpd_hml_db.txt, one protector a line,
// held in memory as gColHPDs under the keys "~1", "~2", ... in file order.
//
// The file is text in the Windows code page, as the database is shipped and
// downloaded; a file that begins with the UTF-8 byte-order mark is UTF-8. It is
// read a line at a time, as the settings are (DecodeTextLine): a line that is
// UTF-8 reads as UTF-8, only a line that is not in the code page, so a file
// edited by hand in both reads whole. A line a save changes is written in the
// encoding it was read in (a line in ASCII, and a new one, in the file's own;
// the others keep their bytes), so a name with a character its line cannot
// hold is refused before it is stored (HPDCharactersNotStored).
//
// Two copies of the program may share the file: a save writes this copy's
// changes since it last read or wrote the file onto the file as it is at the
// time of the save (SaveHPDDatabaseChanges), so one copy's save never undoes
// the other's. Every
// write of the file reads, merges and replaces it while it holds the file's lock
// (SaveLock), so two saves at the same moment take turns.

#include "KeyedCollection.h"
#include "clsHP.h"

#include <QString>
#include <memory>

using HPDCollection = KeyedCollection<std::shared_ptr<clsHP>>;

extern HPDCollection gColHPDs;

QString HPDDatabaseFileName();   // "hpd_hml_db.txt"
// The user's copy (a downloaded or edited database) when there is one, else the
// copy shipped with the program.
QString HPDDatabasePath();

// Replaces gColHPDs by the database file, which becomes what this copy's changes
// are reckoned from. A file that cannot be read, or a line that cannot, leaves
// gColHPDs as it was and (with bShowErrors) shows why: the file's full path on
// the first line, the reason after an empty line. A byte-order mark is not part
// of the first name. Answers whether the file was read.
bool LoadHPDDatabase(bool bShowErrors);
bool LoadHPDDatabaseFrom(const QString &path, bool bShowErrors);

// Reads the database text into a new collection; on failure answers false with
// the message the user sees.
bool ReadHPDDatabase(const QString &path, HPDCollection &result, QString *message);

bool AnyHPDHasHML();

// Where the program writes the database: the user's copy, which HPDDatabasePath
// prefers from then on. The shipped copy is never written.
QString UserHPDDatabasePath();

// A protector name as one line: each line break (CR LF, CR or LF) a blank.
QString SingleLineName(const QString &name);

// The characters of a name (each once, in order) that the database file cannot
// hold as the line of `protector`: in the encoding its line was read in (a line
// of a protector this copy read is written back in it), else (a new protector,
// nullptr, a line in ASCII) in that of the file this copy read; empty when it
// can hold them all.
QString HPDCharactersNotStored(const QString &name, const clsHP *protector = nullptr);
// What the user is told of such a name: the name and the characters; empty when
// the file can hold it.
QString HPDNameNotStoredMessage(const QString &name, const clsHP *protector = nullptr);

// Whether gColHPDs holds protectors added, edited or deleted since this copy
// last read or wrote the database file: changes the file still lacks.
bool HPDDatabaseHasChanges();

// Writes this copy's changes to the user's copy of the database, under its
// lock: the file as it is now (the user's copy, else the shipped one) is read
// again. Where it holds its protectors as this copy read them, memory is
// written as it is. Where it changed, a change this copy made to a protector
// (an edit, a rename, a deletion) lands only on a line the file holds exactly
// as this copy read it and that is the only one of its name, in the file as
// read and as it is now (the file keeps no identity of a protector). Anything
// else is uncertain and changes nothing of the file: a protector changed here
// is kept as this copy has it, as a protector of its own at the end; a
// deletion deletes nothing; the user is told which it was (its line changed or
// removed by another copy, or its name shared). What this copy added goes
// at the end; a name this copy gave (added, renamed, kept apart) that another
// protector of the file holds is told. Lines this copy did not change are
// written as the file holds them. A file that cannot be read is kept as
// "hpd_hml_db.txt.bak" (when it is the user's copy), this copy's protectors
// written whole and the user told why, naming the file. gColHPDs then holds
// what was written, the other copy's changes too, each protector as the file
// now holds it (its numbers to the 7 digits written), which is what the next
// save reckons this copy's changes from. A failure raises as
// WriteHPDDatabase does and leaves memory and the file as they were, so the
// changes are still due at the next save, which merges them as any save does.
void SaveHPDDatabaseChanges();

// One protector as its database line, without the line end: name, type, the
// standard octave set, the HML flag and values, the SNR flag and value, the US
// octave set, the NRR flag and value; numbers as NumberText with 7 digits. A
// line break in the name is written as a blank, so it cannot split the line.
QString HPDDatabaseLine(const clsHP &objHP);

// Writes the database to its file, under its lock: one line per protector in collection order,
// each ended by CR LF, in the encoding of the file it replaces (a new file: that
// of the database this copy read), a protector this copy read in the encoding
// its line was read in. A name the encoding cannot hold raises error 5 naming
// the protector, and nothing is written. The file is replaced
// only when the whole text was written; a failure raises error 61 (a disk
// without room) or 75 with the reason, naming the file, and leaves the old file
// as it was. Once the new file is in place it is written: a folder that could
// not be flushed after is told to the user, not raised. An old file that could
// not be read when it was loaded is first kept beside it as "hpd_hml_db.txt.bak".
// gColHPDs itself, written, holds from then on what the file holds (each number
// to the digits written), and is what this copy's changes are reckoned from.
void WriteHPDDatabase(const HPDCollection &database, const QString &path = UserHPDDatabasePath());

// Replaces the database file by text already in its format (a downloaded copy),
// under its lock: an existing file is first kept as "hpd_hml_db.txt.bak", then the new text
// replaces it in one step. A failure raises error 61 or 75 as above and leaves
// the file as it was; an unflushed folder is told as above.
void ReplaceHPDDatabaseFile(const QByteArray &bytes, const QString &path = UserHPDDatabasePath());
