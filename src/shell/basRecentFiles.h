#pragma once
// The recent-files list of the File menu: at most four files, newest first. An
// entry is the opened or saved file object itself, so a later rename of an open
// file shows in the list. Start-up reads it from the settings, shut-down stores it.

#include "clsFile.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <memory>

extern QList<std::shared_ptr<clsFile>> gColRecentFiles;

inline constexpr int kRecentFilesShown = 4;

// Replaces the list by "LastFile1" to "LastFile4" of "Preferences"; the first
// empty entry ends the list.
void ReadRecentFiles(QSettings &settings);
// Stores the list; entries beyond it are stored as empty texts.
void SaveRecentFiles(QSettings &settings);
// Puts a file first: an entry naming the same file goes, and the list keeps four.
void PutFirstInRecentFiles(const std::shared_ptr<clsFile> &file);

// Whether two paths name the same file. File names on this system are
// case-sensitive: paths are compared exactly, after resolving ".", "..", links and
// relative parts. A name without a folder (a download never saved) names no file
// on disk and equals no other name.
bool SameFilePath(const QString &a, const QString &b);
