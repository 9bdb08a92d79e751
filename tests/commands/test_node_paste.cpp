// Copying and moving files, data sets, log lists and logs between open files, as
// a paste or a drop does it: where things may go, where they land, in which
// order, and the moves that would lose or double logs.

#include "CommandsTesting.h"

#include "basNodePaste.h"

using namespace commandstest;

namespace {

// Three open files:
//   A: Site [421] with broadband a1 a2 a3 and octave o1; Yard [777] with y1
//   B: Depot [900] with b1 b2; Site-B [421] with s1
//   C: Other [555] with c1
void openThreeFiles()
{
    // The files are added in the order A, B, C, and later tests rely on it: the collection is
    // indexed from 1, so item(1) is A and remove(3) closes C, as the text expected at the end of
    // the stale-key test shows. makeLog's first argument 0 gives a log listed after L: and 1 one
    // listed after O:.
    addFile(QStringLiteral("A"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                              {makeLog(0, QStringLiteral("a1")), makeLog(0, QStringLiteral("a2")),
                                               makeLog(0, QStringLiteral("a3")), makeLog(1, QStringLiteral("o1"))}),
                                  makeDataSet(QStringLiteral("Yard"), QStringLiteral("777"),
                                              {makeLog(0, QStringLiteral("y1"))})});
    // Site-B has the same serial 421 as Site in A, so logs and data sets pasted from Site into B
    // join Site-B instead of forming a new data set there.
    addFile(QStringLiteral("B"), {makeDataSet(QStringLiteral("Depot"), QStringLiteral("900"),
                                              {makeLog(0, QStringLiteral("b1")), makeLog(0, QStringLiteral("b2"))}),
                                  makeDataSet(QStringLiteral("Site-B"), QStringLiteral("421"),
                                              {makeLog(0, QStringLiteral("s1"))})});
    // C shares no serial with A, so a paste from A into C appends a new data set, with the
    // source's name and serial, after Other.
    addFile(QStringLiteral("C"), {makeDataSet(QStringLiteral("Other"), QStringLiteral("555"),
                                              {makeLog(0, QStringLiteral("c1"))})});
}

// The describeOpenFiles() text of the state openThreeFiles() builds. Each file is written as
// name{...} with its data sets split by " | ". Each data set is name[serial] followed by its L:
// and O: logs in order. Every paste case is checked against this text before it runs.
const QString kStart = QStringLiteral("A{Site[421] L:a1,a2,a3 O:o1 | Yard[777] L:y1} "
                                      "B{Depot[900] L:b1,b2 | Site-B[421] L:s1} C{Other[555] L:c1}");

struct PasteCase {
    const char *name;
    const char *source;   // symbolic keys (see key())
    const char *target;
    bool cut;
    bool changed;
    const char *after;    // the open files afterwards ("" : as at the start)
};

// The expected texts fix these patterns. A copy keeps the source order. A list or data set moved
// into another data set arrives reversed, a3,a2,a1. Pasted logs go before the receiver's logs
// unless dropped on a log, where they follow it. A data set emptied by a move is removed, but a
// moved file stays open with no data sets.
const PasteCase kPastes[] = {
    // Logs.
    {"a log copied onto a file lands in the data set of its serial, before its numbered logs", "L:a2", "F:B", false,
     true, "A{Site[421] L:a1,a2,a3 O:o1 | Yard[777] L:y1} B{Depot[900] L:b1,b2 | Site-B[421] L:a2,s1} C{Other[555] L:c1}"},
    {"a log copied onto a data set of another serial still lands in the one of its serial", "L:a2", "I:Depot", false,
     true, "A{Site[421] L:a1,a2,a3 O:o1 | Yard[777] L:y1} B{Depot[900] L:b1,b2 | Site-B[421] L:a2,s1} C{Other[555] L:c1}"},
    {"a log copied onto a file without its serial: a new data set of its identity at the end", "L:a2", "F:C", false,
     true, "A{Site[421] L:a1,a2,a3 O:o1 | Yard[777] L:y1} B{Depot[900] L:b1,b2 | Site-B[421] L:s1} "
           "C{Other[555] L:c1 | Site[421] L:a2}"},
    {"a log moved to another file leaves its data set", "L:a2", "F:C", true, true,
     "A{Site[421] L:a1,a3 O:o1 | Yard[777] L:y1} B{Depot[900] L:b1,b2 | Site-B[421] L:s1} "
     "C{Other[555] L:c1 | Site[421] L:a2}"},
    {"moving the last log of a data set removes the emptied data set", "L:y1", "F:C", true, true,
     "A{Site[421] L:a1,a2,a3 O:o1} B{Depot[900] L:b1,b2 | Site-B[421] L:s1} C{Other[555] L:c1 | Yard[777] L:y1}"},
    {"a log copied onto a sibling goes right after it", "L:a1", "L:a3", false, true,
     "A{Site[421] L:a1,a2,a3,a1 O:o1 | Yard[777] L:y1} B{Depot[900] L:b1,b2 | Site-B[421] L:s1} C{Other[555] L:c1}"},
    {"a log moved onto a sibling goes right after it", "L:a1", "L:a3", true, true,
     "A{Site[421] L:a2,a3,a1 O:o1 | Yard[777] L:y1} B{Depot[900] L:b1,b2 | Site-B[421] L:s1} C{Other[555] L:c1}"},
    {"a log moved onto its own data set goes first", "L:a3", "I:Site", true, true,
     "A{Site[421] L:a3,a1,a2 O:o1 | Yard[777] L:y1} B{Depot[900] L:b1,b2 | Site-B[421] L:s1} C{Other[555] L:c1}"},
    {"a log moved onto its own list goes first", "L:a3", "X:Site", true, true,
     "A{Site[421] L:a3,a1,a2 O:o1 | Yard[777] L:y1} B{Depot[900] L:b1,b2 | Site-B[421] L:s1} C{Other[555] L:c1}"},

    // Log lists.
    {"a list copied onto a data set: copies before the receiver's first numbered log, in order", "X:Site",
     "I:Depot", false, true,
     "A{Site[421] L:a1,a2,a3 O:o1 | Yard[777] L:y1} B{Depot[900] L:b1,b2 | Site-B[421] L:a1,a2,a3,s1} "
     "C{Other[555] L:c1}"},
    {"a list moved into a receiver arrives in reverse order; the other lists stay", "X:Site", "F:B", true, true,
     "A{Site[421] O:o1 | Yard[777] L:y1} B{Depot[900] L:b1,b2 | Site-B[421] L:a3,a2,a1,s1} C{Other[555] L:c1}"},
    {"a list copied onto a log of its own data set follows that log in its own order", "X:Site", "L:a2", false,
     true, "A{Site[421] L:a1,a2,a1,a2,a3,a3 O:o1 | Yard[777] L:y1} B{Depot[900] L:b1,b2 | Site-B[421] L:s1} "
           "C{Other[555] L:c1}"},
    {"a list moved as its data set's only list takes the data set with it", "X:Yard", "F:C", true, true,
     "A{Site[421] L:a1,a2,a3 O:o1} B{Depot[900] L:b1,b2 | Site-B[421] L:s1} C{Other[555] L:c1 | Yard[777] L:y1}"},
    {"a list moved onto its own data set changes nothing", "X:Site", "I:Site", true, false, ""},
    {"a list moved onto its own file changes nothing", "X:Site", "F:A", true, false, ""},

    // Data sets.
    {"a data set copied onto a file without its serial becomes the file's first", "I:Yard", "F:B", false, true,
     "A{Site[421] L:a1,a2,a3 O:o1 | Yard[777] L:y1} B{Yard[777] L:y1 | Depot[900] L:b1,b2 | Site-B[421] L:s1} "
     "C{Other[555] L:c1}"},
    {"a data set copied onto a data set of another serial follows it", "I:Yard", "I:Depot", false, true,
     "A{Site[421] L:a1,a2,a3 O:o1 | Yard[777] L:y1} B{Depot[900] L:b1,b2 | Yard[777] L:y1 | Site-B[421] L:s1} "
     "C{Other[555] L:c1}"},
    {"a data set moved to another file leaves its own", "I:Yard", "F:B", true, true,
     "A{Site[421] L:a1,a2,a3 O:o1} B{Yard[777] L:y1 | Depot[900] L:b1,b2 | Site-B[421] L:s1} C{Other[555] L:c1}"},
    {"a data set moved onto a file with its serial joins that data set", "I:Site", "F:B", true, true,
     "A{Yard[777] L:y1} B{Depot[900] L:b1,b2 | Site-B[421] L:a3,a2,a1,s1 O:o1} C{Other[555] L:c1}"},
    {"a data set moved onto its own file changes nothing", "I:Site", "F:A", true, false, ""},
    {"a data set moved onto a sibling of another serial in its file changes nothing", "I:Site", "I:Yard", true,
     false, ""},
    {"a data set copied onto its own file gives itself a copy of each of its logs", "I:Site", "F:A", false, true,
     "A{Site[421] L:a1,a2,a3,a1,a2,a3 O:o1,o1 | Yard[777] L:y1} B{Depot[900] L:b1,b2 | Site-B[421] L:s1} "
     "C{Other[555] L:c1}"},

    // Files.
    {"a file copied onto a file: each data set joins the one of its serial or comes first", "F:A", "F:B", false,
     true, "A{Site[421] L:a1,a2,a3 O:o1 | Yard[777] L:y1} "
           "B{Yard[777] L:y1 | Depot[900] L:b1,b2 | Site-B[421] L:a1,a2,a3,s1 O:o1} C{Other[555] L:c1}"},
    {"a file moved onto a file stays open, empty", "F:A", "F:B", true, true,
     "A{} B{Yard[777] L:y1 | Depot[900] L:b1,b2 | Site-B[421] L:a3,a2,a1,s1 O:o1} C{Other[555] L:c1}"},
    {"a file copied onto itself doubles each data set's logs, once", "F:A", "F:A", false, true,
     "A{Site[421] L:a1,a2,a3,a1,a2,a3 O:o1,o1 | Yard[777] L:y1,y1} B{Depot[900] L:b1,b2 | Site-B[421] L:s1} "
     "C{Other[555] L:c1}"},
    {"a file moved onto itself changes nothing", "F:A", "F:A", true, false, ""},

    // Refused combinations.
    {"a broadband log onto a full-octave list", "L:a1", "Y:Site", false, false, ""},
    {"a full-octave log onto a broadband log", "O:o1", "L:a1", false, false, ""},
    {"a data set onto a log", "I:Yard", "L:b1", false, false, ""},
    {"a file onto a data set", "F:C", "I:Depot", false, false, ""},
    {"a list onto a list of another kind", "X:Site", "Y:Site", true, false, ""},
};

class NodePasteTest : public CommandsTest {};

// Every case runs against a freshly built set of the three files, so no paste carries over into
// the next case.
TEST_F(NodePasteTest, PastesLandWhereTheyShouldAndLoseNothing)
{
    for (const PasteCase &test : kPastes) {
        SCOPED_TRACE(test.name);
        // openThreeFiles() only adds. Without this clear, each case would also see the files of
        // all earlier cases, and the start check would fail.
        gColFiles.clear();
        openThreeFiles();
        // An ASSERT failure returns from the whole test body, so a wrong start state or an
        // unresolved key also stops all the remaining cases.
        ASSERT_EQ(describeOpenFiles(), kStart);
        // key() maps a symbolic key to the object's real key; an empty result means no such object
        // was found.
        const QString source = key(QLatin1String(test.source));
        const QString target = key(QLatin1String(test.target));
        ASSERT_FALSE(source.isEmpty());
        ASSERT_FALSE(target.isEmpty());

        // The return value alone must tell whether anything changed; refused and no-op pastes must
        // return false.
        EXPECT_EQ(PasteNodeObjects(source, target, test.cut), test.changed);
        // Keys are reassigned only after a change, so for refused and no-op cases the check below
        // sees the keys exactly as the paste left them.
        if (test.changed)
            AssignUniqueIDs(false, 0);
        // An empty after string (its first char is '\0') means the files must read exactly as at
        // the start.
        EXPECT_EQ(describeOpenFiles(), *test.after ? QString::fromLatin1(test.after) : kStart);
        // This runs after every case, changed or not, so copies and moves alike must end with each
        // object keyed once.
        EXPECT_TRUE(everyObjectKeyedOnce());
    }
}

// IsValidPasteTarget only answers and changes nothing, so one set of open files serves all the
// cases.
TEST_F(NodePasteTest, WhereANodeMayGo)
{
    openThreeFiles();
    struct Case {
        const char *source;
        const char *target;
        bool valid;
    };
    // A node onto itself is refused here for each kind asked (F:A, I:Yard, L:a1), although the
    // paste table expects copying file A onto itself to change it. O logs and Y lists go only to
    // targets of their own kind, X lists and L logs only to theirs. A data set is refused on a
    // list.
    const Case cases[] = {
        {"F:A", "F:B", true},     {"F:A", "I:Depot", false}, {"F:A", "F:A", false},
        {"I:Yard", "F:B", true},  {"I:Yard", "I:Depot", true}, {"I:Yard", "X:Depot", false},
        {"I:Yard", "I:Yard", false},
        {"X:Site", "F:C", true},  {"X:Site", "I:Other", true}, {"X:Site", "X:Depot", true},
        {"X:Site", "L:b1", true}, {"X:Site", "Y:Site", false}, {"X:Site", "O:o1", false},
        {"L:a1", "F:C", true},    {"L:a1", "I:Other", true}, {"L:a1", "X:Depot", true}, {"L:a1", "L:b1", true},
        {"L:a1", "Y:Site", false}, {"L:a1", "O:o1", false}, {"L:a1", "L:a1", false},
        {"O:o1", "F:B", true},    {"O:o1", "Y:Site", true}, {"O:o1", "X:Site", false}, {"O:o1", "L:a1", false},
        {"Y:Site", "I:Depot", true}, {"Y:Site", "O:o1", true}, {"Y:Site", "L:a1", false},
    };
    // The streamed source and target name the failing pair, because the loop adds no trace of its
    // own.
    for (const Case &c : cases)
        EXPECT_EQ(IsValidPasteTarget(key(QLatin1String(c.source)), key(QLatin1String(c.target))), c.valid)
            << c.source << " on " << c.target;
    // An empty key is refused, whether it is the source or the target.
    EXPECT_FALSE(IsValidPasteTarget(QString(), key(QStringLiteral("F:A"))));
    EXPECT_FALSE(IsValidPasteTarget(key(QStringLiteral("F:A")), QString()));
}

// The keys are taken while all the objects exist, and then their objects are removed. The test
// therefore asks about keys that no longer name anything.
TEST_F(NodePasteTest, KeysOfObjectsThatHaveGoneAreNoPlaceToPaste)
{
    openThreeFiles();
    const QString log = key(QStringLiteral("L:y1"));
    const QString dataSet = key(QStringLiteral("I:Yard"));
    const QString file = key(QStringLiteral("F:C"));
    const QString target = key(QStringLiteral("F:B"));

    // The data set goes (deleted in a tree): its log's key names nothing now.
    gColFiles.item(1)->InstrumentDatas.remove(2);
    // Removing data set 2 of file A dropped Yard, so the L:y1 and I:Yard keys are both stale and
    // neither can serve as a source.
    EXPECT_FALSE(IsValidPasteTarget(log, target));
    EXPECT_FALSE(IsValidPasteTarget(dataSet, target));
    // The paste refuses and returns false instead of acting on an object that is gone.
    EXPECT_FALSE(PasteNodeObjects(log, target, false));
    // The file is closed: neither as source nor as target.
    gColFiles.remove(3);
    // The remove(3) above closed C, so C's key is refused as a source here and as a target in the
    // next lines.
    EXPECT_FALSE(IsValidPasteTarget(file, target));
    EXPECT_FALSE(IsValidPasteTarget(key(QStringLiteral("L:a1")), file));
    // Even as a move, the refused paste must leave a1 in Site, which the text below confirms.
    EXPECT_FALSE(PasteNodeObjects(key(QStringLiteral("L:a1")), file, true));
    // Only the two removals differ from the start: Yard is gone from A, and file C is closed.
    EXPECT_EQ(describeOpenFiles(), "A{Site[421] L:a1,a2,a3 O:o1} B{Depot[900] L:b1,b2 | Site-B[421] L:s1}");
}

} // namespace
