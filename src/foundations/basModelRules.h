#pragma once
// The instrument family of a log is known only from the instrument's name as the
// instrument reports it. These predicates read the model code ("TK" and a type
// number, blanks ignored, letter case significant) from the start of the name.

#include <QString>

QString RemoveSpaces(const QString &text);   // removes every blank (code 32) only

bool IsMarletModel(const QString &name);
bool IsGradwellModel(const QString &name);
bool IsOldNimbetModel(const QString &name);
bool IsOldDoseMeterModel(const QString &name);
bool IsBrevanMeterModel(const QString &name);
bool IsBrevanMeter116XModel(const QString &name);
bool IsBrevanDoseMeterModel(const QString &name);
bool IsTaveraEModel(const QString &name);
bool IsTaveraSModel(const QString &name);
bool IsTaveraSEModel(const QString &name);
bool IsTaveraModel(const QString &name);
