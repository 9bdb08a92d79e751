// The instrument data set: its model name and families, copies, pasted logs and
// the decision which logs to recalculate after an open or a download.

#include "AcquisitionTesting.h"

#include <QStringList>

#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

using namespace acqtest;
using Job = FakeIntervalWorker::Job;

namespace {

// ---------------------------------------------------------------------------
// Model name and families

struct NameCase {
    // The name as handed to setInsName; blanks around it are part of the case.
    const char *written;
    // What InsName() must return: the written name trimmed at both ends, with its inner blanks and
    // capitals kept, so "  Tavera SE  " is stored as "Tavera SE".
    const char *stored;
    // Each family test's expected answer. valid is expected only where gradwell, marlet, oldNimbet
    // or brevan is; a Tavera name alone does not make it.
    bool tavera, gradwell, marlet, oldNimbet, brevan, valid;
};

// The rows pair near misses. "tavera se" in lower case and "TaveraSE" without its blank still
// count as Tavera, but "Tavera SEX" does not. "TK 123 B" is Gradwell, while "tk 123 b" is no
// family at all. The word in "TK123 maRLet" still counts as Marlet in mixed capitals.
const NameCase kNameCases[] = {
    {"  Tavera SE  ", "Tavera SE", true, false, false, false, false, false},
    {"tavera se", "tavera se", true, false, false, false, false, false},
    {"TaveraSE", "TaveraSE", true, false, false, false, false, false},
    {"Tavera SEX", "Tavera SEX", false, false, false, false, false, false},
    {" Pelloria Essential S", "Pelloria Essential S", true, false, false, false, false, false},
    {"TK 123 B", "TK 123 B", false, true, false, false, false, true},
    {"tk 123 b", "tk 123 b", false, false, false, false, false, false},
    {"TK123 maRLet", "TK123 maRLet", false, false, true, false, false, true},
    {"Marlet TK154", "Marlet TK154", false, false, true, false, false, true},
    {"TK154 ", "TK154", false, false, false, true, false, true},
    {"TK 216", "TK 216", false, false, false, false, true, true},
};

// Each case gets a fresh clsInsData, so a flag left by one name cannot carry into the next.
TEST(InsDataName, StoredTrimmedAndFamiliesFollowIt)
{
    for (const NameCase &c : kNameCases) {
        SCOPED_TRACE(c.written);
        clsInsData d;
        d.setInsName(QString::fromUtf8(c.written));
        EXPECT_EQ(d.InsName(), QString::fromUtf8(c.stored));
        EXPECT_EQ(d.IsTaveraMeter(), c.tavera);
        EXPECT_EQ(d.IsGradwell(), c.gradwell);
        EXPECT_EQ(d.IsMarlet(), c.marlet);
        EXPECT_EQ(d.IsOldNimbet(), c.oldNimbet);
        EXPECT_EQ(d.IsBrevanMeter(), c.brevan);
        EXPECT_EQ(d.IsValidInstrument(), c.valid);
    }
}

// One object is renamed several times, so each check also shows that the flags follow the latest
// setInsName. TK111 is old Nimbet but not an old dose meter, unlike TK156.
TEST(InsDataName, SubFamiliesOfTheDoseAndBrevanLines)
{
    clsInsData d;
    d.setInsName(QStringLiteral("TK156"));
    EXPECT_TRUE(d.IsOldDoseMeter());
    d.setInsName(QStringLiteral("TK111"));
    EXPECT_TRUE(d.IsOldNimbet());
    EXPECT_FALSE(d.IsOldDoseMeter());
    d.setInsName(QStringLiteral("TK 116 X"));
    EXPECT_TRUE(d.IsBrevanMeter116X());
    EXPECT_FALSE(d.IsBrevanDoseMeter());
    d.setInsName(QStringLiteral("TK257L"));
    EXPECT_TRUE(d.IsBrevanDoseMeter());
    EXPECT_FALSE(d.IsBrevanMeter116X());
}

// ---------------------------------------------------------------------------
// Copy

class InsDataCopy : public AcquisitionTest {};

// makeDataSet sorts the three logs into Locations, Octaves and ThirdOctaves by their mode (0, 1
// and 2). The LogIds are set by hand to show they are carried over.
TEST_F(InsDataCopy, DeepCopyOfIdentityAndLogsButNotTheFirmware)
{
    auto source = makeDataSet(QStringLiteral("Site A"), QStringLiteral("TK 123"),
                              {makeLog(0, QStringLiteral("bb"), 3), makeLog(1, QStringLiteral("oct")),
                               makeLog(2, QStringLiteral("third"))});
    source->InsDataId = 7;
    source->Expanded = true;
    source->ExpandedO = true;
    source->FirmwareVersion = 1.2f;
    source->Locations.item(1)->LogId = 11;
    source->Octaves.item(1)->LogId = 12;

    clsInsData copy;
    // Zeroed before the copy so that a copied 1.2 would show; Copy must leave the target's
    // firmware version as it was.
    copy.FirmwareVersion = 0;
    copy.Copy(*source, true);
    EXPECT_EQ(copy.InsDataId, 7);
    EXPECT_TRUE(copy.Expanded);
    // Only Expanded and ExpandedO were set on the source; ExpandedL is expected false, as on the
    // source.
    EXPECT_FALSE(copy.ExpandedL);
    EXPECT_TRUE(copy.ExpandedO);
    EXPECT_EQ(copy.NameX, QStringLiteral("Site A"));
    EXPECT_EQ(copy.InsName(), QStringLiteral("TK 123"));
    // The serial "SN-1" and type 3 come from makeDataSet, not from this test.
    EXPECT_EQ(copy.InsSerial, QStringLiteral("SN-1"));
    EXPECT_EQ(copy.InsType, 3);
    EXPECT_EQ(copy.FirmwareVersion, 0.0f) << "the firmware version is not copied";

    ASSERT_EQ(copy.Locations.count(), 1);
    ASSERT_EQ(copy.Octaves.count(), 1);
    ASSERT_EQ(copy.ThirdOctaves.count(), 1);
    EXPECT_NE(copy.Locations.item(1), source->Locations.item(1)) << "the logs are new objects";
    EXPECT_EQ(copy.Locations.item(1)->LogId, 11);
    EXPECT_EQ(copy.Octaves.item(1)->LogId, 12);
    // makeLog's third argument is the number of intervals; all three reach the copy.
    EXPECT_EQ(copy.Locations.item(1)->LogIntervals.Count(), 3);
    EXPECT_EQ(copy.ThirdOctaves.item(1)->Name, QStringLiteral("third"));

    copy.Locations.item(1)->Name = QStringLiteral("changed");
    EXPECT_EQ(source->Locations.item(1)->Name, QStringLiteral("bb"));
}

// With false, Copy takes the source's identity but leaves the target with no logs at all. It drops
// the target's own two logs and does not take the source's one.
TEST_F(InsDataCopy, WithoutLogsEmptiesTheTargetsCollections)
{
    auto source = makeDataSet(QStringLiteral("A"), QString(), {makeLog(0, QStringLiteral("bb"))});
    auto target = makeDataSet(QStringLiteral("B"), QString(),
                              {makeLog(0, QStringLiteral("x")), makeLog(1, QStringLiteral("y"))});
    target->Copy(*source, false);
    EXPECT_EQ(target->NameX, QStringLiteral("A"));
    EXPECT_EQ(target->LogCount(), 0);
}

// ---------------------------------------------------------------------------
// Pasted logs

struct LogPasteCase {
    // Label shown by SCOPED_TRACE.
    const char *what;
    std::vector<qint16> ids;   // ids of the logs already there, named by position "1", "2", ...
    // LogId handed to append as the log to paste after. 0 has its own placement rules, shown by
    // the last three cases.
    qint16 after;
    const char *expected;      // names in order; the pasted log is "new"
};

// Trace of {1,0,2} after 1: the unnumbered second log is a copy pasted earlier behind log 1. So
// "new" goes after it and before id 2, giving "1,2,new,3". With {0,0,4} after 0, "new" goes in
// front of the first numbered log (id 4), so it lands after both unnumbered logs.
const LogPasteCase kLogPasteCases[] = {
    {"empty collection ignores the id", {}, 5, "new"},
    {"after a middle log", {1, 2, 3}, 2, "1,2,new,3"},
    {"after the last log", {1, 2, 3}, 3, "1,2,3,new"},
    {"unknown id appends", {1, 2, 3}, 9, "1,2,3,new"},
    {"after a copy pasted earlier", {1, 0, 2}, 1, "1,2,new,3"},
    {"0 goes in front of the first numbered log", {1, 2}, 0, "new,1,2"},
    {"0 goes after unnumbered logs", {0, 0, 4}, 0, "1,2,new,3"},
    {"0 appends when no log is numbered", {0, 0}, 0, "1,2,new"},
};

TEST(InsDataAppend, InsertsAtThePositionTheIdsGive)
{
    for (const LogPasteCase &c : kLogPasteCases) {
        SCOPED_TRACE(c.what);
        clsInsData d;
        // Logs are named by position from 1, so the joined names show where "new" landed.
        for (std::size_t i = 0; i < c.ids.size(); ++i) {
            auto log = makeLog(0, QString::number(i + 1));
            log->LogId = c.ids[i];
            d.Locations.add(log);
        }
        // false is a copy-paste; a mode-0 log goes into Locations.
        d.append(makeLog(0, QStringLiteral("new")), false, c.after);
        QStringList names;
        for (const auto &entry : d.Locations)
            names << entry.item->Name;
        EXPECT_EQ(names.join(QLatin1Char(',')), QString::fromLatin1(c.expected));
    }
}

// A pasted copy gets LogId 0 (see below). So B, pasted after id 1, lands after A rather than in
// front of it: "1,A,B,2".
TEST(InsDataAppend, TwoLogsPastedAfterTheSameLogKeepTheirOrder)
{
    clsInsData d;
    for (qint16 id : {1, 2}) {
        auto log = makeLog(1, QString::number(id));
        log->LogId = id;
        d.Octaves.add(log);
    }
    d.append(makeLog(1, QStringLiteral("A")), false, 1);
    d.append(makeLog(1, QStringLiteral("B")), false, 1);
    QStringList names;
    for (const auto &entry : d.Octaves)
        names << entry.item->Name;
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("1,A,B,2"));
}

TEST(InsDataAppend, CopyIsNewAndUnselectedCutIsTheLogItself)
{
    clsInsData d;
    auto copied = makeLog(2, QStringLiteral("third"), 2);
    copied->LogId = 8;
    copied->Selected = true;
    // As a copy the log is a new object: LogId 0, not selected, with its two intervals kept.
    d.append(copied, false, 0);
    ASSERT_EQ(d.ThirdOctaves.count(), 1);
    EXPECT_EQ(d.LogCount(), 1) << "the log's mode chooses the collection";
    const auto &copy = d.ThirdOctaves.item(1);
    EXPECT_NE(copy, copied);
    EXPECT_EQ(copy->LogId, 0);
    EXPECT_FALSE(copy->Selected);
    EXPECT_EQ(copy->LogIntervals.Count(), 2);

    auto moved = makeLog(0, QStringLiteral("moved"));
    moved->LogId = 9;
    moved->Selected = true;
    // true is a cut. The very object goes in, keeping its LogId 9 and its selection.
    d.append(moved, true, 0);
    ASSERT_EQ(d.Locations.count(), 1);
    EXPECT_EQ(d.Locations.item(1), moved);
    EXPECT_EQ(moved->LogId, 9);
    EXPECT_TRUE(moved->Selected);
}

// ---------------------------------------------------------------------------
// Which logs are recalculated after an open

class InsDataRecalc : public AcquisitionTest {
protected:
    // The modes of the logs whose recalculation was started, in order.
    static std::vector<qint16> recalculatedModes()
    {
        // Gathers the RecalcIntervals jobs started on the fake worker, in start order. Each job
        // must use calc mode 4.
        std::vector<qint16> modes;
        for (const auto &call : FakeIntervalWorker::callsOf(Job::RecalcIntervals)) {
            EXPECT_EQ(call.recalc.iCalcMode, 4);
            modes.push_back(call.recalc.iMode);
        }
        return modes;
    }
    // Counts the shown messages. Each must be a Yes/No question about a slow recalculation, so any
    // other message fails the test.
    int questions() const
    {
        int n = 0;
        for (const auto &m : shell.messages) {
            EXPECT_EQ(m.style, MsgYesNo | MsgQuestion);
            EXPECT_TRUE(m.prompt.startsWith(QStringLiteral("Recalculating this log may take a few minutes.")))
                << m.prompt.toStdString();
            ++n;
        }
        return n;
    }
};

// A log's mode, its number of intervals, and whether a question is expected.
struct LimitCase {
    qint16 mode;
    int intervals;
    bool asks;
};

// Each limit is tried on both sides. Mode 0 asks above 1000 intervals, mode 1 above 500, and mode
// 2 above 300.
const LimitCase kLimitCases[] = {
    {0, 1000, false}, {0, 1001, true}, {1, 500, false}, {1, 501, true}, {2, 300, false}, {2, 301, true},
};

TEST_F(InsDataRecalc, AsksOnlyAboveTheModesIntervalLimit)
{
    Options().RecalcOnOpen = true;
    for (const LimitCase &c : kLimitCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.intervals << " intervals");
        // Messages, answers and worker calls are reset for each case, so the counts reflect only
        // that case.
        shell.messages.clear();
        // Answering Yes makes the asked cases recalculate too, so every case expects the same
        // one-mode list.
        shell.answers = {AnswerYes};
        FakeIntervalWorker::reset();
        auto d = makeDataSet(QStringLiteral("d"), QStringLiteral("TK 123"), {makeLog(c.mode, QStringLiteral("l"), c.intervals)});
        d->RecalcValues(false);
        EXPECT_EQ(questions(), c.asks ? 1 : 0);
        EXPECT_EQ(recalculatedModes(), std::vector<qint16>{c.mode}) << "recalculated after Yes or without asking";

        // The same log read from a data file is asked about as it opens, its
        // intervals counted from the file while they are still to load; No
        // leaves it as read.
        clsFile written;
        written.FileName = path(QStringLiteral("long.xml"));
        written.InstrumentDatas.add(
            makeDataSet(QStringLiteral("d"), QStringLiteral("TK 123"), {makeLog(c.mode, QStringLiteral("l"), c.intervals)}));
        written.FileSave();
        // The file path is tried with both answers. The question comes just as on the direct path;
        // only No leaves an asked log idle.
        for (const qint16 answer : {AnswerYes, AnswerNo}) {
            shell.messages.clear();
            shell.answers = {answer};
            clsFile read;
            read.FileName = written.FileName;
            ASSERT_TRUE(read.FileOpen());
            const clsInsData &set = *read.InstrumentDatas.item(1);
            const clsLog &log = *(c.mode == 0 ? set.Locations : c.mode == 1 ? set.Octaves : set.ThirdOctaves).item(1);
            // FileOpen returns before the intervals load, so any question was put from the count
            // in the file.
            ASSERT_TRUE(log.IntervalsToCome());
            EXPECT_EQ(questions(), c.asks ? 1 : 0) << "read from a data file";
            EXPECT_EQ(log.IsRecalculating(), !c.asks || answer == AnswerYes)
                << "the recalculation on open waits for the intervals after Yes or without asking";
            // Stops the pending background work before read goes out of scope.
            read.CancelBackgroundWork();
        }
    }
}

// The logs are given out of mode order, but questions come in collection order: Locations,
// Octaves, then ThirdOctaves. "short" has only 10 intervals and is recalculated unasked, so three
// questions remain. With No, Yes, No, the modes started are 0 (short) and 1.
TEST_F(InsDataRecalc, EachLongLogAskedInCollectionOrderAndOnlyYesRecalculates)
{
    Options().RecalcOnOpen = true;
    auto d = makeDataSet(QStringLiteral("d"), QStringLiteral("TK 123"),
                         {makeLog(2, QStringLiteral("third"), 301), makeLog(0, QStringLiteral("short"), 10),
                          makeLog(1, QStringLiteral("oct"), 501), makeLog(0, QStringLiteral("long"), 1001)});
    // Questions come for: long broadband, octave, third octave.
    shell.answers = {AnswerNo, AnswerYes, AnswerNo};
    d->RecalcValues(false);
    EXPECT_EQ(questions(), 3);
    EXPECT_EQ(recalculatedModes(), (std::vector<qint16>{0, 1})) << "the short log without asking, then the octave log";
}

// With no answers queued, the fake shell answers OK, and only Yes starts a recalculation.
TEST_F(InsDataRecalc, AnOkAnswerIsNotYes)
{
    Options().RecalcOnOpen = true;
    auto d = makeDataSet(QStringLiteral("d"), QString(), {makeLog(0, QStringLiteral("long"), 1001)});
    d->RecalcValues(false);   // the fake shell answers OK
    EXPECT_EQ(questions(), 1);
    EXPECT_TRUE(recalculatedModes().empty());
}

// With true (after a download) nothing is asked. Every log is recalculated, including the
// 1001-interval log and the third-octave log marked FullyCalculated.
TEST_F(InsDataRecalc, AfterADownloadEveryLogWithoutAsking)
{
    Options().RecalcOnOpen = true;
    auto d = makeDataSet(QStringLiteral("d"), QString(),
                         {makeLog(0, QStringLiteral("long"), 1001), makeLog(2, QStringLiteral("t"), 400)});
    d->ThirdOctaves.item(1)->FullyCalculated = true;
    d->RecalcValues(true);
    EXPECT_TRUE(shell.messages.isEmpty());
    EXPECT_EQ(recalculatedModes(), (std::vector<qint16>{0, 2}));
}

// With RecalcOnOpen off, the FullyCalculated log is skipped. The octave log is recalculated
// without a question, though its 600 intervals exceed mode 1's limit of 500.
TEST_F(InsDataRecalc, WithoutRecalcOnOpenOnlyLogsNotFullyCalculated)
{
    Options().RecalcOnOpen = false;
    auto done = makeLog(0, QStringLiteral("done"), 1001);
    done->FullyCalculated = true;
    auto pending = makeLog(1, QStringLiteral("pending"), 600);
    auto d = makeDataSet(QStringLiteral("d"), QString(), {done, pending});
    d->RecalcValues(false);
    EXPECT_TRUE(shell.messages.isEmpty());
    EXPECT_EQ(recalculatedModes(), std::vector<qint16>{1});
}

// A worker's result is stored from the event loop, where no failure may escape:
// memory running out while the result is taken in (or anything else) is reported
// in the status bar, and the log is no longer busy.
TEST_F(InsDataRecalc, AFailureWhileAResultIsStoredIsReportedNotFatal)
{
    // Each case makes whatever takes LogValuesChanged throw, and gives the text expected in the
    // "Error" panel.
    const struct {
        const char *name;
        std::function<void()> fail;
        QString text;
    } cases[] = {
        {"memory", [] { throw std::bad_alloc(); }, QStringLiteral("  7: Out of memory  ")},
        {"anything else", [] { throw std::runtime_error("no room for the chart"); },
         QStringLiteral("  51: Internal error: no room for the chart  ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeIntervalWorker::reset();
        shell.panels.clear();
        auto log = makeLog(0, QStringLiteral("l"), 5);
        // What takes the new values in runs out (a view redrawing, say).
        QObject::connect(log.get(), &clsLog::LogValuesChanged, log.get(), c.fail);
        // Starts exactly one RecalcIntervals job on the fake worker. Its result is then emitted by
        // hand, returning the previous intervals unchanged.
        log->RecalcValues(4);
        const auto calls = FakeIntervalWorker::callsOf(Job::RecalcIntervals);
        ASSERT_EQ(calls.size(), 1u);
        ASSERT_TRUE(calls[0].worker);
        // Emitting runs the code that stores the result, which emits LogValuesChanged and reaches
        // the throwing lambda. The exception must not escape emitRecalcResults.
        EXPECT_NO_THROW(calls[0].worker->emitRecalcResults(calls[0].recalc.PrevLogIntervals.copy(), CumulativeResults()));
        EXPECT_EQ(shell.panels.value(QStringLiteral("Error")), c.text);
        // Even after the failure the log must no longer be recalculating.
        EXPECT_FALSE(log->IsRecalculating());
    }
}

} // namespace
