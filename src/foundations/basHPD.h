#pragma once
// The hearing-protector database: the file hpd_hml_db.txt, one protector a line,
// held in memory as gColHPDs under the keys "~1", "~2", ... in file order.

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

// Replaces gColHPDs by the database file. A file that cannot be read, or a line
// that cannot, leaves gColHPDs as it was and (with bShowErrors) shows why.
// Answers whether the file was read.
bool LoadHPDDatabase(bool bShowErrors);
bool LoadHPDDatabaseFrom(const QString &path, bool bShowErrors);

// Reads the database text into a new collection; on failure answers false with
// the message the user sees.
bool ReadHPDDatabase(const QString &path, HPDCollection &result, QString *message);

bool AnyHPDHasHML();
