/*
 * Checks the predicates that sort a device model name into families, and the two lookups from a
 * type code to a model name. kPredicates lines the predicates up with the Pred values, so the
 * first test can run every predicate on each sample name and expect true for exactly the families
 * its case lists and false for all the others. The cases pin down the matching: blanks inside a
 * name do not matter but a tab does, letter case matters for some families and not for others, and
 * one name can belong to two families at once.
 */
#include "basModelRules.h"
#include "basSoftwareByFirm.h"

#include <gtest/gtest.h>

namespace {

// The order here must match kPredicates, because a Pred value is used as the index of its
// predicate; PredCount sizes that table.
enum Pred { Marlet, Gradwell, OldNimbet, OldDose, Brevan, Brevan116X, BrevanDose, TavE, TavS, TavSE, Tav, PredCount };

using Fn = bool (*)(const QString &);
const Fn kPredicates[PredCount] = {
    IsMarletModel, IsGradwellModel, IsOldNimbetModel, IsOldDoseMeterModel, IsBrevanMeterModel,
    IsBrevanMeter116XModel, IsBrevanDoseMeterModel, IsTaveraEModel, IsTaveraSModel, IsTaveraSEModel, IsTaveraModel};

struct Case {
    const char *name;
    std::initializer_list<Pred> trueFor;   // every other predicate must be false
};

} // namespace

TEST(ModelRules, EachNameMatchesExactlyItsFamilies)
{
    const Case cases[] = {
        {"TK 120 A", {Gradwell}},
        {"tk120", {}},
        {"TK221", {Gradwell}},
        {"TK120 Marlet logger", {Marlet}},
        {"marlet", {Marlet}},
        {"TK154", {OldNimbet, OldDose}},
        {"TK156B", {OldNimbet, OldDose}},
        {"TK111", {OldNimbet}},
        {"TK116", {Brevan}},
        {"TK116X", {Brevan, Brevan116X}},
        {"TK 116 X", {Brevan, Brevan116X}},
        {"TK257L", {Brevan, BrevanDose}},
        {"TK216", {Brevan}},
        {"TK12", {}},
        {"", {}},
        {"TAVERA E", {TavE, Tav}},
        {"Tavera  E", {TavE, Tav}},
        {"taverae", {TavE, Tav}},
        {"Tavera E2", {}},
        {"Tavera S", {TavS, Tav}},
        {"Pelloria Essential SE", {TavSE, Tav}},
        {"PelloriaEssentialS", {TavS, Tav}},
    };
    for (const Case &c : cases) {
        for (int p = 0; p < PredCount; ++p) {
            bool expected = false;
            for (Pred t : c.trueFor)
                expected = expected || t == p;
            EXPECT_EQ(kPredicates[p](QString::fromLatin1(c.name)), expected)
                << "name '" << c.name << "' predicate " << p;
        }
    }
}

TEST(ModelRules, RemoveSpacesKeepsOtherWhiteSpace)
{
    // Only the space character is removed and the tab stays, which is why the tabbed name below is
    // no match.
    EXPECT_EQ(RemoveSpaces(QStringLiteral(" T K\t1 ")), QStringLiteral("TK\t1"));
    EXPECT_FALSE(IsGradwellModel(QStringLiteral("TK\t120")));
}

TEST(ModelRules, TaveraNamesByTypeCode)
{
    const char *names[] = {"Tavera SE", "Tavera E", "Tavera S",
                           "Pelloria Essential SE", "Pelloria Essential E", "Pelloria Essential S"};
    for (int code = 0; code < 6; ++code) {
        EXPECT_EQ(GetModelNameByCode(code), QLatin1String(names[code]));
        EXPECT_EQ(GetTaveraModelName(code), QLatin1String(names[code]));
        EXPECT_TRUE(IsTaveraModel(GetModelNameByCode(code)));
    }
    EXPECT_EQ(GetModelNameByCode(6), QString());
    EXPECT_EQ(GetModelNameByCode(-1), QString());
}
