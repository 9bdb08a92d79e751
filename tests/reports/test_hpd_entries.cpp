// The protector entries without the dialog: numbers, validation codes and their
// messages, the description of changes, and storing.

#include "ReportsTesting.h"
#include "basHPDEntries.h"

#include <cmath>
#include <functional>
#include <memory>

namespace {

using EntriesTest = ProtectorTestBase;

// Entries that validate: a name, a type and "0.0" in every octave and HML box.
HPDEntries validEntries()
{
    // Each of the four octave sets and the HML set is filled box by box, so the entries pass every
    // numeric check and count as a full standard set, US set and HML group.
    HPDEntries e;
    e.Name = QStringLiteral("Plug");
    e.Type = QStringLiteral("Earplug");
    for (auto *set : {&e.Mean, &e.SD, &e.MeanUS, &e.SDUS})
        set->fill(QStringLiteral("0.0"));
    e.HML.fill(QStringLiteral("0.0"));
    return e;
}

// One stored protector with this name, id 1 and key "~1": the database that the name-in-use cases
// check against.
HPDCollection databaseWith(const QString &name)
{
    HPDCollection db;
    auto hp = std::make_shared<clsHP>();
    hp->Name = name;
    hp->HPDId = 1;
    db.add(hp, QStringLiteral("~1"));
    return db;
}

// Each case gives the decimal separator in force, the text, whether it reads as a number and the
// value read. Under "," a "." is read as well ("20.1"). Values beyond single precision ("1E+40",
// "-1E+39") are rejected, while "1E-50" underflows to 0.
TEST_F(EntriesTest, EntryNumbers)
{
    struct Case {
        const char *sep, *text;
        bool numeric;
        float value;
    };
    const Case cases[] = {
        {".", "20.1", true, 20.1f}, {".", " 7 ", true, 7},     {",", "20,1", true, 20.1f}, {",", "20.1", true, 20.1f},
        {".", "", false, 0},         {".", "  ", false, 0},    {".", "abc", false, 0},     {".", "12abc", false, 0},
        {".", "1E+40", false, 0},    {".", "-1E+39", false, 0}, {".", "3.4E+38", true, 3.4e38f},
        {".", "1E-50", true, 0},     {".", "-0", true, 0},
    };
    for (const Case &c : cases) {
        gStrDecimalSep = QString::fromLatin1(c.sep);
        // The start of -99 keeps a reading that never writes v from passing as 0.
        float v = -99;
        EXPECT_EQ(ReadEntryNumber(QString::fromLatin1(c.text), &v), c.numeric) << c.text;
        if (c.numeric) {
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
            // A zero read from "-0" or from an underflow must come back without its sign.
            EXPECT_FALSE(std::signbit(v) && v == 0) << c.text;
        }
    }
    // EntryText writes one decimal with the current separator: 7 gives "7,0" under ",", and 28.75
    // rounds to "28.8".
    gStrDecimalSep = QStringLiteral(",");
    EXPECT_EQ(EntryText(7), QStringLiteral("7,0"));
    gStrDecimalSep = QStringLiteral(".");
    EXPECT_EQ(EntryText(0), QStringLiteral("0.0"));
    EXPECT_EQ(EntryText(28.75f), QStringLiteral("28.8"));
}

// Each case changes one part of valid entries, then validates in the given state against a
// database that holds "Kept". The cases show the codes: 1 for a blank name, 2 for a name in use, 3
// for no type, 100s for means, 200s for US means, 300s for deviations, 400s for US deviations,
// 500s for HML, 600 for SNR and 601 for NRR.
TEST_F(EntriesTest, ValidationCodes)
{
    struct Case {
        const char *name;
        std::function<void(HPDEntries &)> change;
        qint32 state;
        qint32 code;
        const char *message;
    };
    // Clears boxes from index first through 7. A first of 0 empties the whole set, which the "no
    // means at all" case shows is accepted.
    auto blankFrom = [](std::array<QString, 8> &set, std::size_t first) {
        for (std::size_t i = first; i < set.size(); ++i)
            set[i].clear();
    };
    // The name check trims " Kept " but is case-sensitive ("kept" passes), and it is not raised in
    // state 2. A partly filled set fails, as SD[5] = "x" giving 305 shows. With both SNR and NRR
    // bad, the NRR code wins.
    const Case cases[] = {
        {"valid", [](HPDEntries &) {}, 1, 0, ""},
        {"blank name", [](HPDEntries &e) { e.Name = QStringLiteral("   "); }, 1, 1, "A name has not been entered"},
        {"name in use", [](HPDEntries &e) { e.Name = QStringLiteral(" Kept "); }, 1, 2, "This name is already in use!"},
        {"name in use, other case", [](HPDEntries &e) { e.Name = QStringLiteral("kept"); }, 1, 0, ""},
        {"renamed to a name in use", [](HPDEntries &e) { e.Name = QStringLiteral("Kept"); }, 2, 0, ""},
        {"no type", [](HPDEntries &e) { e.Type.clear(); }, 1, 3, "An instrument type has not been entered"},
        {"means in bands 1 to 3 only", [&](HPDEntries &e) { blankFrom(e.Mean, 3); }, 1, 103,
         "All mean entries must be numeric"},
        {"no means at all", [&](HPDEntries &e) { blankFrom(e.Mean, 0); }, 1, 0, ""},
        {"a deviation", [](HPDEntries &e) { e.SD[5] = QStringLiteral("x"); }, 1, 305,
         "All standard deviation entries must be numeric"},
        {"a US mean", [](HPDEntries &e) { e.MeanUS[1].clear(); }, 2, 201, "All mean entries must be numeric"},
        {"a US deviation", [](HPDEntries &e) { e.SDUS[7] = QStringLiteral("1E+40"); }, 1, 407,
         "All standard deviation entries must be numeric"},
        {"bands checked before families", [&](HPDEntries &e) { blankFrom(e.Mean, 3); e.SD[1].clear(); }, 1, 301,
         "All standard deviation entries must be numeric"},
        {"the first box decides", [](HPDEntries &e) { e.Mean[0] = QStringLiteral("1E+40"); }, 1, 101,
         "All mean entries must be numeric"},
        {"an HML value", [](HPDEntries &e) { e.HML[2].clear(); }, 1, 502, "All HML entries must be numeric"},
        {"SNR", [](HPDEntries &e) { e.SNR = QStringLiteral("abc"); }, 1, 600, "The SNR entry must be numeric"},
        {"NRR", [](HPDEntries &e) { e.NRR = QStringLiteral("abc"); }, 1, 601, "The NRR entry must be numeric"},
        {"SNR and NRR", [](HPDEntries &e) { e.SNR = e.NRR = QStringLiteral("abc"); }, 1, 601,
         "The NRR entry must be numeric"},
        {"SNR beyond single precision", [](HPDEntries &e) { e.SNR = QStringLiteral("1E+40"); }, 1, 600,
         "The SNR entry must be numeric"},
    };
    const HPDCollection db = databaseWith(QStringLiteral("Kept"));
    // Every case starts again from validEntries, so no change carries over to the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HPDEntries e = validEntries();
        c.change(e);
        const HPDValidation v = ValidateEntries(e, c.state, db);
        EXPECT_EQ(v.Code, c.code);
        EXPECT_EQ(ValidationMessage(v.Code), QString::fromLatin1(c.message));
    }
    // A code with no message, such as 1000, gives empty text.
    EXPECT_TRUE(ValidationMessage(1000).isEmpty());
}

TEST_F(EntriesTest, StorableGroups)
{
    // Besides a code, validation reports which groups are to be stored: a set left wholly empty,
    // and an empty NRR, are not.
    HPDEntries e = validEntries();
    e.Mean.fill(QString());   // no standard means: the standard set is not stored
    e.SNR = QStringLiteral("29");
    HPDValidation v = ValidateEntries(e, HPDNew, HPDCollection());
    EXPECT_EQ(v.Code, 0);
    EXPECT_FALSE(v.StandardSet);
    EXPECT_TRUE(v.USSet);
    EXPECT_TRUE(v.HML);
    EXPECT_TRUE(v.SNR);
    EXPECT_FALSE(v.NRR);   // empty

    clsHP hp;
    hp.setMean(2, 11);
    hp.setSD(2, 1);
    hp.NRR = 20;
    e.Name = QStringLiteral("  Line\r\nbreak  ");
    e.Type = QStringLiteral("Earmuff");
    e.SD[1] = QStringLiteral("2.5");
    e.MeanUS[7] = QStringLiteral("33.3");
    e.HML = {QStringLiteral("30"), QStringLiteral("25"), QStringLiteral("20")};
    // StoreEntries follows the flags in v, which were computed before these edits. So SD[1] =
    // "2.5" is dropped because the standard set is off, and NRR keeps its 20. The name is trimmed
    // and its line break becomes a space.
    StoreEntries(e, v, hp);
    EXPECT_EQ(hp.Name, QStringLiteral("Line break"));
    EXPECT_EQ(hp.Tipe, 1);
    EXPECT_FLOAT_EQ(hp.Mean(2), 11);   // kept: its group was not stored
    EXPECT_FLOAT_EQ(hp.SD(2), 1);
    EXPECT_FLOAT_EQ(hp.MeanUS(8), 33.3f);
    EXPECT_FLOAT_EQ(hp.High, 30);
    EXPECT_FLOAT_EQ(hp.Low, 20);
    EXPECT_FLOAT_EQ(hp.SNR, 29);
    EXPECT_FLOAT_EQ(hp.NRR, 20);
}

// For a new protector only the name, the standard Mean/SD boxes and the HML boxes count, and any
// entry there (even " ") gives one fixed sentence. US values, SNR, NRR and type do not count.
TEST_F(EntriesTest, DescribingChanges)
{
    // A new protector: the name, the standard set and the HML boxes count.
    HPDEntries blank;
    EXPECT_TRUE(DescribeChanges(blank, true, nullptr).isEmpty());
    HPDEntries other;
    other.MeanUS[0] = other.SDUS[0] = other.SNR = other.NRR = QStringLiteral("1");
    other.Type = QStringLiteral("Earplug");
    EXPECT_TRUE(DescribeChanges(other, true, nullptr).isEmpty());
    for (auto change : std::initializer_list<std::function<void(HPDEntries &)>>{
             [](HPDEntries &e) { e.Name = QStringLiteral("x"); },
             [](HPDEntries &e) { e.SD[7] = QStringLiteral(" "); },
             [](HPDEntries &e) { e.HML[1] = QStringLiteral("0.0"); }}) {
        HPDEntries e;
        change(e);
        EXPECT_EQ(DescribeChanges(e, true, nullptr), QStringLiteral("Entries have been made"));
    }

    // A stored protector: one line per changed value; zero and empty are equal.
    clsHP stored;
    // The entries match the stored values once read as numbers. The empty HML[1] equals the stored
    // Medium of zero, and "30.0" equals High 30.
    stored.Name = QStringLiteral("Plug");
    stored.setMean(1, 20.1f);
    stored.setSD(8, 4.4f);
    stored.High = 30;
    HPDEntries e = validEntries();
    e.Mean[0] = QStringLiteral("20.1");
    e.SD[7] = QStringLiteral("4.4");
    e.HML[0] = QStringLiteral("30.0");
    e.HML[1] = QString();
    EXPECT_TRUE(DescribeChanges(e, false, &stored).isEmpty());
    // When the protector is not new and nothing is stored, no change is described.
    EXPECT_TRUE(DescribeChanges(e, false, nullptr).isEmpty());

    e.Name = QStringLiteral(" Plug 2 ");
    e.Mean[0] = QStringLiteral("21");
    e.SD[7] = QStringLiteral("0.0");
    e.MeanUS[2] = QStringLiteral("12.25");
    e.HML[2] = QStringLiteral("18");
    // One "caption: old with new" line per change, each ending in "\r\n", in the order name, EU
    // mean, EU deviation, US mean, HML. Values are written by EntryText (12.25 becomes "12.3", 21
    // becomes "21.0"), a zero prints empty, and the new name is trimmed.
    EXPECT_EQ(DescribeChanges(e, false, &stored),
              QStringLiteral("Name: Plug with Plug 2\r\n"
                             "63Hz Mean Attenuation(EU): 20.1 with 21.0\r\n"
                             "8kHz Standard Deviation(EU): 4.4 with \r\n"
                             "250Hz Mean Attenuation(US):  with 12.3\r\n"
                             "HML Data:  with 18.0\r\n"));
}

// The boxes as the dialog fills them for a stored protector are no change,
// whatever values stand behind them: a value the boxes show as 0.0 or -0.0
// (between -0.05 and 0.05, not 0), one they round, a name with a blank at its
// end. Stored, such entries leave every value exactly as it was; a box the user
// changed stores its own value.
TEST_F(EntriesTest, BoxesAsFilledAreNoChange)
{
    clsHP stored;
    stored.Name = QStringLiteral("Tiny ");
    stored.Tipe = 1;
    stored.setMean(1, 0.02f);
    stored.setSD(1, -0.01f);
    stored.setMean(2, 20.15f);
    stored.setMeanUS(3, -0.04f);
    stored.High = 0.03f;
    stored.Medium = 20;
    stored.Low = -0.049f;
    stored.SNR = 0.04f;
    stored.NRR = -0.03f;
    // The boxes as the dialog fills them from the stored protector.
    const HPDEntries shown = EntriesShown(stored);
    EXPECT_EQ(shown.SNR, EntryText(0.04f));
    // 20.15f is held just under 20.15, so its box shows "20.1".
    EXPECT_EQ(shown.Mean[1], QStringLiteral("20.1"));   // rounded

    EXPECT_TRUE(DescribeChanges(shown, false, &stored).isEmpty()) << qPrintable(DescribeChanges(shown, false, &stored));
    // Each box is rewritten through its number and EntryText, as a box that is entered and left
    // would be.
    HPDEntries left = shown;   // each box entered and left: the box's own format
    for (auto *set : {&left.Mean, &left.SD, &left.MeanUS, &left.SDUS})
        for (QString &t : *set)
            t = EntryText(t.toFloat());
    for (QString &t : left.HML)
        t = EntryText(t.toFloat());
    left.SNR = EntryText(left.SNR.toFloat());
    left.NRR = EntryText(left.NRR.toFloat());
    EXPECT_TRUE(DescribeChanges(left, false, &stored).isEmpty()) << qPrintable(DescribeChanges(left, false, &stored));

    clsHP kept = stored;
    // Storing these unchanged boxes into a copy must keep every stored value exactly, including
    // the small values the boxes round to 0.0.
    StoreEntries(left, ValidateEntries(left, HPDEdit, HPDCollection()), kept);
    EXPECT_TRUE(kept.SameValues(stored)) << qPrintable(HPDDatabaseLine(kept));

    // Renamed and one value typed: those two change, nothing else.
    HPDEntries edited = left;
    edited.Name = QStringLiteral("Tiny renamed");
    edited.NRR = QStringLiteral("24");
    // The old NRR is written through EntryText(-0.03f), so the expected line follows however that
    // value prints.
    EXPECT_EQ(DescribeChanges(edited, false, &stored),
              QStringLiteral("Name: Tiny  with Tiny renamed\r\nNRR: -0.0 with 24.0\r\n").replace(
                  QStringLiteral("-0.0"), EntryText(-0.03f)));
    clsHP changed = stored;
    StoreEntries(edited, ValidateEntries(edited, HPDEdit, HPDCollection()), changed);
    clsHP expected = stored;
    expected.Name = QStringLiteral("Tiny renamed");
    expected.NRR = 24;
    // Only the name and NRR differ from the stored protector; every other value keeps its stored
    // number.
    EXPECT_TRUE(changed.SameValues(expected)) << qPrintable(HPDDatabaseLine(changed));
}

} // namespace
