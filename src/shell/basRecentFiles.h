#pragma once
// The recent-files list of the File menu: at most four files, newest first.
// Start-up reads it from the settings, shut-down stores it. An entry holds a
// path, never a file: a closed file goes from memory with all its logs.

#include "RegularFile.h"
#include "clsFile.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <memory>

struct RecentFile {
    QString FileName;
    // While the file the entry was made for is open, that file (which the entry
    // does not keep), so that a rename of the open file shows in the list.
    std::weak_ptr<const clsFile> OpenFile;
    // This copy of the program put the entry first (it opened or saved the
    // file), under this path.
    QString PutPath;

    // The path as it is now: the open file's own while it is open.
    QString Path() const;
    // The name without its folder, as the File menu shows it.
    QString ShortenedFileName() const;
};

extern QList<RecentFile> gColRecentFiles;

inline constexpr int kRecentFilesShown = 4;

// Replaces the list by "LastFile1" to "LastFile4" of "Preferences"; the first
// empty entry ends the list.
void ReadRecentFiles(QSettings &settings);
// Stores what this copy of the program changed in the list onto the list the
// settings hold now (another copy may have stored its own since; quitting,
// this runs under the settings file's lock, FlushSettings' underLock): the entries
// this copy put first or that were not in the list it read come first, in its
// order, then the stored entries that name other files (not the old name of a
// file this copy renamed), four at most. Nothing is written when that is the
// list stored; otherwise entries beyond it are stored as empty texts.
void SaveRecentFiles(QSettings &settings);
// Whether this copy changed the list it read (SaveRecentFiles has anything of
// its own to store).
bool RecentFilesChangedHere();
// Puts a file first: an entry naming the same file goes, and the list keeps four.
void PutFirstInRecentFiles(const std::shared_ptr<clsFile> &file);
// A file is closing: its entries keep the path it has now.
void KeepRecentFilePath(const clsFile &file);

