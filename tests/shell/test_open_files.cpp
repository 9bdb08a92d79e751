// The identifiers of open files, data sets and logs, the busy test and the file
// a node key names: plain functions over the open files, without windows.

#include "LogTestAccess.h"
#include "ShellTesting.h"

#include "AppError.h"

using namespace shelltest;

namespace {

// A file in memory whose data sets hold logs of the given modes, every object
// carrying the given identifier (0: not numbered yet).
struct LogShape {
    qint16 mode;
    qint16 id = 0;
};
struct DataSetShape {
    qint16 id = 0;
    std::vector<LogShape> logs;
};

// The file name comes from fileId, so two files built with 0 share one name. Each data set is made
// with the same name and key arguments and differs only by its InsDataId and logs.
std::shared_ptr<clsFile> fileOf(qint16 fileId, const std::vector<DataSetShape> &dataSets)
{
    auto file = std::make_shared<clsFile>();
    file->FileName = QStringLiteral("/data/f") + QString::number(fileId) + QStringLiteral(".xml");
    file->FileId = fileId;
    // n runs across the whole file and is not reset for each data set, so every log gets its own
    // name, such as "Log 1" to "Log 8" for the file in the first test.
    int n = 0;
    for (const DataSetShape &shape : dataSets) {
        auto d = makeDataSet(QStringLiteral("Set"), QStringLiteral("1"));
        d->InsDataId = shape.id;
        for (const LogShape &l : shape.logs) {
            // The tests below expect mode 0 to land in Locations, 1 in Octaves and 2 in
            // ThirdOctaves once AddLog has placed the log.
            auto log = makeLog(l.mode, QStringLiteral("Log ") + QString::number(++n));
            log->LogId = l.id;
            d->AddLog(log);
        }
        // The data set is added without a key. An object that has not been numbered shows as "0:"
        // in the texts below.
        file->InstrumentDatas.add(d);
    }
    return file;
}

// Identifiers and keys of a collection, as "id:key" texts in order.
template <typename T, typename Id>
QStringList idsAndKeys(const KeyedCollection<T> &c, Id id)
{
    // The caller passes id as a lambda, so one loop serves logs, data sets and files alike. The
    // key printed is the collection's own key, not one built from the identifier.
    QStringList texts;
    for (const auto &e : c)
        texts.append(QString::number(id(*e.item)) + QLatin1Char(':') + e.key);
    return texts;
}
QStringList logIds(const LogCollection &c)
{
    return idsAndKeys(c, [](const clsLog &l) { return l.LogId; });
}
QStringList dataSetIds(const clsFile &f)
{
    return idsAndKeys(f.InstrumentDatas, [](const clsInsData &d) { return d.InsDataId; });
}
QStringList fileIds()
{
    return idsAndKeys(gColFiles, [](const clsFile &f) { return f.FileId; });
}
// Every identifier and key of every open file, to show that nothing changed.
QStringList everything()
{
    QStringList all = fileIds();
    for (const auto &f : gColFiles) {
        all += dataSetIds(*f.item);
        for (const auto &d : f.item->InstrumentDatas)
            for (const LogCollection *c : {&d.item->Locations, &d.item->Octaves, &d.item->ThirdOctaves})
                all += logIds(*c) << QStringLiteral("|");
    }
    return all;
}

class OpenFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // gColFiles is global, so it is emptied here and in TearDown, and no test sees files left
        // by another.
        InitFirm(QStringLiteral("Halwick Group Ltd"), kTitle);
        gColFiles.clear();
    }
    void TearDown() override
    {
        gColFiles.clear();
        // Undoes the InitFirm call made in SetUp.
        ResetBranding();
    }
};

} // namespace

TEST_F(OpenFilesTest, TheFirstFileNumbersEachKindFromOneInCollectionOrder)
{
    // Logs are numbered per kind across data sets, in collection order. Locations gets 1 and 2 in
    // the first set and 3 in the second. Octaves gets 1, then 2. ThirdOctaves gets 1, then 2 and
    // 3. Each key is the number followed by "~".
    gColFiles.add(fileOf(0, {{0, {{0}, {0}, {1}, {2}}}, {0, {{2}, {0}, {1}, {2}}}}));
    // With true, only the last open file is numbered, as OnlyTheChosenFileIsNumbered checks.
    AssignUniqueIDs(true, 0);

    EXPECT_EQ(fileIds(), QStringList({"1:1~"}));
    const clsFile &f = *openFile(1);
    EXPECT_EQ(dataSetIds(f), QStringList({"1:1~", "2:2~"}));
    const clsInsData &a = *f.InstrumentDatas.item(1);
    const clsInsData &b = *f.InstrumentDatas.item(2);
    EXPECT_EQ(logIds(a.Locations), QStringList({"1:1~", "2:2~"}));
    EXPECT_EQ(logIds(a.Octaves), QStringList({"1:1~"}));
    EXPECT_EQ(logIds(a.ThirdOctaves), QStringList({"1:1~"}));
    EXPECT_EQ(logIds(b.Locations), QStringList({"3:3~"}));
    EXPECT_EQ(logIds(b.Octaves), QStringList({"2:2~"}));
    EXPECT_EQ(logIds(b.ThirdOctaves), QStringList({"2:2~", "3:3~"}));
}

TEST_F(OpenFilesTest, CountersStartAboveTheLargestIdentifierStillOpen)
{
    gColFiles.add(fileOf(0, {{0, {{0}, {0}}}}));
    AssignUniqueIDs(true, 0);
    // Counters run across files: this second file gets 2, its data set 2, and its log 3, one above
    // the largest identifiers still open.
    gColFiles.add(fileOf(0, {{0, {{0}}}}));
    AssignUniqueIDs(true, 0);
    EXPECT_EQ(fileIds(), QStringList({"1:1~", "2:2~"}));
    EXPECT_EQ(dataSetIds(*openFile(2)), QStringList({"2:2~"}));
    EXPECT_EQ(logIds(openFile(2)->InstrumentDatas.item(1)->Locations), QStringList({"3:3~"}));

    // The file with the largest numbers closes: the next file reuses them.
    gColFiles.remove(QStringLiteral("2~"));
    // File 2 is gone, so the largest open identifiers are 1 for files and data sets and 2 for
    // logs. The new file therefore gets 2, 2 and 3 again, so the counters are rebuilt from what is
    // open.
    gColFiles.add(fileOf(0, {{0, {{0}}}}));
    AssignUniqueIDs(true, 0);
    EXPECT_EQ(fileIds(), QStringList({"1:1~", "2:2~"}));
    EXPECT_EQ(dataSetIds(*openFile(2)), QStringList({"2:2~"}));
    EXPECT_EQ(logIds(openFile(2)->InstrumentDatas.item(1)->Locations), QStringList({"3:3~"}));
}

TEST_F(OpenFilesTest, APastedCopyOfALogIsRenumberedWhereverItSits)
{
    // The keyed log 5 keeps its number; its unkeyed copy (pasted before or after
    // it) gets the next free one, and nothing moves.
    struct Case {
        const char *name;
        bool copyFirst;
    };
    for (const Case c : {Case{"copy before", true}, Case{"copy after", false}}) {
        SCOPED_TRACE(c.name);
        gColFiles.clear();
        gColFiles.add(fileOf(0, {{0, {{0, 5}, {0, 7}}}}));
        AssignUniqueIDs(true, 0);
        LogCollection &logs = openFile(1)->InstrumentDatas.item(1)->Locations;
        ASSERT_EQ(logIds(logs), QStringList({"5:5~", "7:7~"}));
        auto copy = makeLog(0, QStringLiteral("copy"));
        // The copy carries the same LogId as the keyed log 5 but is added with an empty key.
        copy->LogId = 5;
        // CollectionRef(1) inserts the copy before the first log. nullopt appends it.
        logs.add(copy, QString(), c.copyFirst ? std::optional<CollectionRef>(CollectionRef(1)) : std::nullopt);

        // The largest number in use is 7, so the unkeyed copy becomes 8, while the keyed original
        // keeps 5.
        AssignUniqueIDs(false, 0);
        EXPECT_EQ(logIds(logs), c.copyFirst ? QStringList({"8:8~", "5:5~", "7:7~"})
                                            : QStringList({"5:5~", "7:7~", "8:8~"}));
        EXPECT_EQ(logs.item(c.copyFirst ? 1 : 3)->Name, "copy");
    }
}

TEST_F(OpenFilesTest, NumberedObjectsKeepTheirIdentifiersAndPlaces)
{
    // This is a file already numbered 3, with data sets 5, 0 and 2, and Octaves logs (mode 1)
    // numbered 4, 0 and 2.
    gColFiles.add(fileOf(3, {{5, {{1, 4}, {1, 0}, {1, 2}}}, {0, {}}, {2, {}}}));
    AssignUniqueIDs(false, 0);
    EXPECT_EQ(fileIds(), QStringList({"3:3~"}));
    // The unnumbered data set takes 6, one above 5, and the unnumbered log takes 5, one above 4.
    // Both stay in their places.
    EXPECT_EQ(dataSetIds(*openFile(1)), QStringList({"5:5~", "6:6~", "2:2~"}));
    EXPECT_EQ(logIds(openFile(1)->InstrumentDatas.item(1)->Octaves), QStringList({"4:4~", "5:5~", "2:2~"}));
}

TEST_F(OpenFilesTest, OnlyTheChosenFileIsNumbered)
{
    gColFiles.add(fileOf(0, {{0, {{0}}}}));
    gColFiles.add(fileOf(0, {{0, {{0}}}}));
    const QStringList before = everything();
    // No open file carries 9: nothing happens.
    AssignUniqueIDs(false, 9);
    EXPECT_EQ(everything(), before);
    // The last file only: the first stays unnumbered.
    AssignUniqueIDs(true, 0);
    // "0:" is the first file, still with identifier 0 and an empty key.
    EXPECT_EQ(fileIds(), QStringList({"0:", "1:1~"}));
}

TEST_F(OpenFilesTest, ANumberingThatCannotBeDoneChangesNothing)
{
    struct Case {
        const char *name;
        std::function<void()> build;
        qint64 error;
    };
    const Case cases[] = {
        {"a log counter past 32767",
         [] { gColFiles.add(fileOf(0, {{0, {{0, 32767}, {0, 0}}}})); }, ErrOverflow},
        {"a data-set counter past 32767",
         [] { gColFiles.add(fileOf(0, {{32767, {{0}}}, {0, {{0}}}})); }, ErrOverflow},
        {"a file counter past 32767",
         [] {
             // The file is given a key so it counts as already numbered, and the file added next
             // would need 32768.
             gColFiles.add(fileOf(32767, {}), QStringLiteral("32767~"));
             gColFiles.add(fileOf(0, {{0, {{0}}}}));
         },
         ErrOverflow},
        {"two data sets of one file under one number",
         [] { gColFiles.add(fileOf(0, {{4, {{0}}}, {4, {{0}}}})); }, ErrDuplicateKey},
        {"a file number already taken",
         [] {
             // A keyed file already holds 2, so the unkeyed file claiming 2 collides with it.
             gColFiles.add(fileOf(2, {}), QStringLiteral("2~"));
             gColFiles.add(fileOf(2, {{0, {{0}}}}));
         },
         ErrDuplicateKey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gColFiles.clear();
        c.build();
        // This snapshot shows that a failed numbering leaves nothing half done: no identifier or
        // key changes, even on objects handled before the error.
        const QStringList before = everything();
        try {
            AssignUniqueIDs(true, 0);
            // Reached only if AssignUniqueIDs returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), c.error);
        }
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(OpenFilesTest, NoLogsBusyLooksAtEveryLogOfEveryFile)
{
    // With no file open there is nothing to wait for, so the result is true.
    EXPECT_TRUE(NoLogsBusy(gColFiles)) << "no file open";
    gColFiles.add(fileOf(0, {{0, {{0}}}}));
    gColFiles.add(fileOf(0, {{0, {{0}, {2}}}}));
    EXPECT_TRUE(NoLogsBusy(gColFiles));
    // This is the very last log of the last file, so a check that stopped early would miss it.
    clsLog &last = *openFile(2)->InstrumentDatas.item(1)->ThirdOctaves.item(1);
    LogTestAccess::SetIntervalsLoad(last, clsLog::IntervalsLoad::Loading);
    EXPECT_FALSE(NoLogsBusy(gColFiles));
    LogTestAccess::SetIntervalsLoad(last, clsLog::IntervalsLoad::In);
    LogTestAccess::SetRecalculation(last, clsLog::Recalculation::Running);
    EXPECT_FALSE(NoLogsBusy(gColFiles));
    LogTestAccess::SetRecalculation(last, clsLog::Recalculation::Idle);
    // Only Loading and Running count as busy. In, Idle and ToLoad do not.
    LogTestAccess::SetIntervalsLoad(last, clsLog::IntervalsLoad::ToLoad);   // waiting to load is not busy
    EXPECT_TRUE(NoLogsBusy(gColFiles));
}

TEST_F(OpenFilesTest, ANodeKeyNamesItsFileByTheDigitsAfterF)
{
    gColFiles.add(fileOf(0, {{0, {{0}}}}));
    gColFiles.add(fileOf(0, {{0, {{0}}}}));
    // Both files are numbered, as 1 and 2 in order.
    AssignUniqueIDs(false, 0);
    struct Case {
        const char *key;
        qint32 number;
        int file;   // position in the open files, 0 none
    };
    // The number is the digits after "F", wherever "F" sits. "L3I1F2" gives 2 and "X1F1" gives 1.
    // With no "F" the result is -1, and with "F" but no digits it is 0. "I1F3" gives 3, but no
    // open file carries 3, so no file is returned.
    const Case cases[] = {
        {"F2", 2, 2}, {"I1F1", 1, 1}, {"L3I1F2", 2, 2}, {"X1F1", 1, 1}, {"I1F3", 3, 0}, {"I1", -1, 0}, {"", -1, 0},
        {"F", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(NodeKeyFileNumber(QLatin1String(c.key)), c.number);
        EXPECT_EQ(FileOfNodeKey(QLatin1String(c.key)), c.file ? openFile(c.file) : nullptr);
    }
}
