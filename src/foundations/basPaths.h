#pragma once
// Where the program finds its own data and where it keeps what it writes.
// The program's folder is read-only to the program: what it writes (a newer
// protector database, for instance) goes to the user's data folder.

#include <QString>

// The folder of the data shipped with the program.
QString ProgramDataFolder();
// Overrides it (tests); an empty text goes back to the installed folder.
void SetProgramDataFolder(const QString &folder);
// The user's own data folder for this program (created on demand by writers).
QString UserDataFolder();
