/*
 * Sorts an instrument name into a model family by removing its blanks and comparing its first five
 * or six characters, case-sensitively, with fixed model codes. A name holding MARLET in any case
 * is never Gradwell or old Nimbet, and old dose meters are the old Nimbets coded TK154 or TK156.
 */
#include "basModelRules.h"

#include "basSoftwareByFirm.h"

#include <initializer_list>

namespace {

// The first n characters of the name without blanks; a shorter name has no head.
QString head(const QString &name, qsizetype n)
{
    const QString s = RemoveSpaces(name);
    // A name shorter than n has an empty head, which no code matches: "TK 12" becomes "TK12", too
    // short for five.
    return s.size() >= n ? s.left(n) : QString();
}

bool headIsOneOf(const QString &name, qsizetype n, std::initializer_list<const char *> codes)
{
    const QString h = head(name, n);
    if (h.isEmpty())
        return false;
    for (const char *code : codes)
        if (h == QLatin1String(code))
            return true;
    return false;
}

} // namespace

QString RemoveSpaces(const QString &text)
{
    QString s = text;
    return s.remove(QLatin1Char(' '));
}

bool IsMarletModel(const QString &name)
{
    return name.toUpper().contains(QLatin1String("MARLET"));
}

bool IsGradwellModel(const QString &name)
{
    // "TK120 Marlet" is excluded here although its head matches.
    return !IsMarletModel(name) && headIsOneOf(name, 5, {"TK120", "TK121", "TK122", "TK123", "TK221"});
}

bool IsOldNimbetModel(const QString &name)
{
    return !IsMarletModel(name) && headIsOneOf(name, 5, {"TK111", "TK154", "TK156"});
}

bool IsOldDoseMeterModel(const QString &name)
{
    return IsOldNimbetModel(name) && headIsOneOf(name, 5, {"TK154", "TK156"});
}

bool IsBrevanMeterModel(const QString &name)
{
    return headIsOneOf(name, 5, {"TK116", "TK216", "TK257"});
}

bool IsBrevanMeter116XModel(const QString &name)
{
    // Such a name also passes IsBrevanMeterModel through its five-character head "TK116".
    return headIsOneOf(name, 6, {"TK116X"});
}

bool IsBrevanDoseMeterModel(const QString &name)
{
    // "TK257L" also passes IsBrevanMeterModel through "TK257".
    return headIsOneOf(name, 6, {"TK257L"});
}

bool IsTaveraEModel(const QString &name) { return IsModelE(name); }
bool IsTaveraSModel(const QString &name) { return IsModelS(name); }
bool IsTaveraSEModel(const QString &name) { return IsModelSE(name); }

bool IsTaveraModel(const QString &name)
{
    return IsTaveraSEModel(name) || IsTaveraSModel(name) || IsTaveraEModel(name);
}
