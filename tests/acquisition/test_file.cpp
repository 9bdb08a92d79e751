// The data-file object: its name, the choice of reader by extension, the change
// snapshot, saving, renaming and pasted data sets.

#include "LogTestAccess.h"
#include "AcquisitionTesting.h"

#include "WorkerThread.h"
#include "basXML.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QFileInfo>
#include <QStringList>
#include <QtTest/QTest>

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <vector>

using namespace acqtest;

namespace {

// ---------------------------------------------------------------------------
// Names

struct NameCase {
    const char *fileName;
    bool justAcquired;
    const char *shortened;
};

const NameCase kNameCases[] = {
    {"Untitled", true, "Untitled"},
    {"/data/site/a.xml", false, "a.xml"},
    {"/a.xml", false, "a.xml"},
    {"C:\\data\\a.xml", true, "C:\\data\\a.xml"},   // a backslash is no folder separator here
};

TEST(FileName, NeverSavedAndShortenedName)
{
    for (const NameCase &c : kNameCases) {
        SCOPED_TRACE(c.fileName);
        clsFile f;
        f.FileName = QString::fromLatin1(c.fileName);
        EXPECT_EQ(f.JustAcquired(), c.justAcquired);
        EXPECT_EQ(f.ShortenedFileName(), QString::fromLatin1(c.shortened));
    }
}

class FileTest : public AcquisitionTest {
protected:
    // Saves data sets as an XML data file and returns its path.
    QString saveXml(const QString &name, std::initializer_list<std::shared_ptr<clsInsData>> dataSets)
    {
        clsFile f;
        f.FileName = path(name);
        for (const auto &d : dataSets)
            f.InstrumentDatas.add(d);
        f.FileSave();
        return f.FileName;
    }
    QString saveOneDataSet(const QString &name)
    {
        return saveXml(name, {makeDataSet(QStringLiteral("Site"), QStringLiteral("TK 123"),
                                          {makeLog(0, QStringLiteral("Log 1"))})});
    }
    // The reason in the one critical message of a failed open.
    QString failureMessage() const
    {
        EXPECT_EQ(shell.messages.size(), 1);
        if (shell.messages.isEmpty())
            return QString();
        EXPECT_EQ(shell.messages.at(0).style, MsgCritical);
        EXPECT_EQ(shell.messages.at(0).title, kTitle);
        return openFailureReason(shell.messages.at(0).prompt);
    }
};

TEST_F(FileTest, IsInCollectionLooksUpTheIdKey)
{
    auto f = std::make_shared<clsFile>();
    gColFiles.add(f, QStringLiteral("3~"));
    gColFiles.add(std::make_shared<clsFile>(), QStringLiteral("0~"));
    EXPECT_FALSE(f->IsInCollection()) << "id 0: never numbered";
    f->FileId = 3;
    EXPECT_TRUE(f->IsInCollection());
    f->FileId = 4;
    EXPECT_FALSE(f->IsInCollection());
    f->FileId = -3;
    EXPECT_FALSE(f->IsInCollection());
}

// ---------------------------------------------------------------------------
// Choosing the reader

TEST_F(FileTest, AFileAlreadyNumberedIsNotReadAgain)
{
    clsFile f;
    f.FileId = 1;
    f.FileName = path(QStringLiteral("missing.xml"));
    EXPECT_TRUE(f.FileOpen());
    EXPECT_TRUE(f.InstrumentDatas.isEmpty());
    EXPECT_TRUE(shell.messages.isEmpty());
    EXPECT_TRUE(f.IsChanged()) << "no snapshot was taken";
}

// Which reader an extension puts first: the XML reader, the project-file reader
// or one of the readers of the older sound and machine-log formats.
enum class First { Xml, Project, Older };

struct OrderCase {
    const char *ext;
    First first;
};

const OrderCase kOrderCases[] = {
    {".xml", First::Xml},   {".txt", First::Xml},   {"", First::Xml},       {".csv", First::Older},
    {".hwf", First::Older}, {".HWO", First::Older}, {".hw2", First::Older}, {".hw4", First::Older},
    {".log", First::Older}, {".hwp", First::Project}, {".HWP", First::Project},
};

// The first reader decides the message for a missing file and whether a file
// without data sets opens; a reader further on counts only with data sets.
TEST_F(FileTest, ReaderOrderByExtension)
{
    const QByteArray emptyXml = "<?xml version=\"1.0\"?><instruments></instruments>\r\n";
    const QByteArray dataSetXml = readFile(saveOneDataSet(QStringLiteral("source.xml")));
    const QByteArray projectText =
        "<INSDATA><NAME>Old site</><INSNAME>TK 123</><LOG><NAME>Old log</><MODE>0</></LOG></INSDATA>\r\n";
    int n = 0;
    for (const OrderCase &c : kOrderCases) {
        const QString ext = QString::fromLatin1(c.ext);
        SCOPED_TRACE(c.ext);
        const QString stem = QStringLiteral("f") + QString::number(++n);

        // A missing file: the first reader's text.
        shell.messages.clear();
        const QString missing = path(stem + QStringLiteral("missing") + ext);
        bool ok = true;
        auto f = open(missing, &ok);
        EXPECT_FALSE(ok);
        const QString message = failureMessage();
        const QString parserReason = LoadXmlDocument(missing)->outcome().description;
        EXPECT_FALSE(message.isEmpty());
        switch (c.first) {
        case First::Xml: EXPECT_EQ(message, parserReason); break;
        case First::Project: EXPECT_EQ(message, QStringLiteral("Unable to open ") + missing); break;
        case First::Older: EXPECT_NE(message, parserReason); break;
        }

        // A data file without data sets opens only when the XML reader comes first
        // (the project-file reader leaves XML text to it).
        shell.messages.clear();
        f = open(writeFile(stem + QStringLiteral("empty") + ext, emptyXml), &ok);
        EXPECT_EQ(ok, c.first == First::Xml);
        EXPECT_TRUE(f->InstrumentDatas.isEmpty());
        if (!ok) {
            EXPECT_FALSE(failureMessage().isEmpty());
        }

        // A data file with a data set is read by the XML reader under any
        // extension: a project-file name does not make it open empty.
        shell.messages.clear();
        f = open(writeFile(stem + QStringLiteral("data") + ext, dataSetXml), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(f->InstrumentDatas.count(), 1);

        // A project file opens whatever its extension.
        shell.messages.clear();
        f = open(writeFile(stem + QStringLiteral("project") + ext, projectText), &ok);
        EXPECT_TRUE(ok);
        ASSERT_EQ(f->InstrumentDatas.count(), 1);
        EXPECT_EQ(f->InstrumentDatas.item(1)->NameX, QStringLiteral("Old site"));
        EXPECT_TRUE(shell.messages.isEmpty());
    }
}

TEST_F(FileTest, FirstReaderWithoutATextStillGivesAMessage)
{
    // The project-file reader fails an empty file without saying why.
    bool ok = true;
    auto f = open(writeFile(QStringLiteral("empty.hwp"), QByteArray()), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(failureMessage(), kNotCompatible);
}

TEST_F(FileTest, OpenTakesDoseLogSnapshotsAndRecalculatesByTheOptions)
{
    Options().RecalcOnOpen = false;
    auto pending = makeLog(0, QStringLiteral("pending"));
    auto done = makeLog(0, QStringLiteral("done"));
    done->FullyCalculated = true;
    for (const auto &log : {pending, done}) {
        // An hour measured: values over it can be worked out.
        log->EndTime.setTime(QStringLiteral("09:00:00"));
        log->SaveDoseCalc = true;
        for (int i = 0; i < 2; ++i) {
            auto row = std::make_shared<clsDoseLogSample>();
            row->Criterion = 85;
            row->Exchange = 3;
            row->Leq.setValue(80.0f + float(i));
            row->Duration.setTimeFromSeconds(3600);
            log->DoseLogIntervals.add(row);
        }
    }
    const QString p = saveXml(QStringLiteral("dose.xml"), {makeDataSet(QStringLiteral("S"), QString(), {pending, done})});
    bool ok = false;
    auto f = open(p, &ok);
    ASSERT_TRUE(ok);
    clsInsData &d = *f->InstrumentDatas.item(1);
    ASSERT_EQ(d.Locations.count(), 2);
    for (int i = 1; i <= 2; ++i) {
        const clsLog &log = *d.Locations.item(i);
        ASSERT_EQ(log.DoseLogIntervals.count(), 2);
        EXPECT_EQ(log.KeepDoseLogIntervals.count(), 2) << "snapshot of the dose rows of " << log.Name.toStdString();
    }
    // Only the log not yet fully calculated gets its missing values (no intervals:
    // at once).
    EXPECT_NE(d.Locations.item(1)->SELCumA().CalcValue(), 0.0f);
    EXPECT_EQ(d.Locations.item(2)->SELCumA().CalcValue(), 0.0f);
}

// ---------------------------------------------------------------------------
// Change snapshot and saving

TEST_F(FileTest, ChangedUntilSavedAndStickyAfterwards)
{
    clsFile f;
    f.FileName = QStringLiteral("Untitled");
    EXPECT_TRUE(f.IsChanged()) << "a new download has never been saved";
    f.InstrumentDatas.add(makeDataSet(QStringLiteral("Site"), QString(), {makeLog(0, QStringLiteral("l"), 5)}));
    f.FileName = path(QStringLiteral("new.xml"));
    f.FileSave();
    EXPECT_FALSE(f.IsChanged());
    EXPECT_FALSE(f.IsOldStyle());

    // A command that renames a data set changes the file, and the file stays
    // changed until it is saved, even once the name is given back.
    f.InstrumentDatas.item(1)->NameX = QStringLiteral("Other");
    f.MarkChanged();
    EXPECT_TRUE(f.IsChanged());
    f.InstrumentDatas.item(1)->NameX = QStringLiteral("Site");
    f.MarkChanged();
    EXPECT_TRUE(f.IsChanged()) << "stays changed until saved";
    f.FileSave();
    EXPECT_FALSE(f.IsChanged());

    bool ok = false;
    auto reopened = open(f.FileName, &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(reopened->IsChanged()) << "an opened file is unchanged";
    // A command that edits a log changes its file.
    reopened->InstrumentDatas.item(1)->Locations.item(1)->Note = QStringLiteral("note");
    reopened->InstrumentDatas.item(1)->Locations.item(1)->MarkEdited();
    EXPECT_TRUE(reopened->IsChanged());
}

TEST_F(FileTest, SaveWritesTheDocumentAndOneLineBreak)
{
    clsFile f;
    f.FileName = path(QStringLiteral("empty.xml"));
    f.FileSave();
    EXPECT_EQ(readFile(f.FileName), QByteArray("<?xml version=\"1.0\"?><instruments></instruments>\r\n"));
    // Saving again replaces the content.
    f.InstrumentDatas.add(makeDataSet(QStringLiteral("S"), QString()));
    f.FileSave();
    const QByteArray bytes = readFile(f.FileName);
    EXPECT_TRUE(bytes.endsWith("</instruments>\r\n"));
    EXPECT_EQ(bytes.count("<?xml"), 1);
    EXPECT_EQ(bytes.count("\r\n"), 1);
}

struct UnloadedCase {
    const char *what;
    bool toLoad, loading, incomplete;
};

const UnloadedCase kUnloadedCases[] = {
    {"still to load", true, false, false},
    {"loading", false, true, false},
    {"a range failed", false, false, true},
};

TEST_F(FileTest, SaveRefusesLogsWithoutAllTheirIntervals)
{
    const QString p = saveOneDataSet(QStringLiteral("site.xml"));
    const QByteArray before = readFile(p);
    for (const UnloadedCase &c : kUnloadedCases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        auto f = open(p, &ok);
        ASSERT_TRUE(ok);
        f->InstrumentDatas.item(1)->Locations.item(1)->Name = QStringLiteral("changed");
        clsLog &log = *f->InstrumentDatas.item(1)->Locations.item(1);
        log.MarkEdited();
        LogTestAccess::SetIntervalsLoad(log, c.loading ? clsLog::IntervalsLoad::Loading
                                             : c.toLoad ? clsLog::IntervalsLoad::ToLoad
                                                        : clsLog::IntervalsLoad::In);
        log.IntervalsIncomplete = c.incomplete;
        try {
            f->FileSave();
            ADD_FAILURE() << "saved";
        } catch (const AppError &e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("site.xml"))) << e.description().toStdString();
        }
        EXPECT_EQ(readFile(p), before);
        EXPECT_TRUE(f->IsChanged());
    }
}

TEST_F(FileTest, SaveRefusesAFileOpenedBeforeItsIntervalsAreLoaded)
{
    const QString p = saveXml(QStringLiteral("long.xml"),
                              {makeDataSet(QStringLiteral("S"), QString(), {makeLog(0, QStringLiteral("l"), 50)})});
    bool ok = false;
    auto f = open(p, &ok);
    ASSERT_TRUE(ok);
    f->FileName = path(QStringLiteral("copy.xml"));
    EXPECT_THROW(f->FileSave(), AppError);
    EXPECT_FALSE(QFile::exists(f->FileName));
}

// A data set pasted from a file whose intervals are still loading carries that
// state: the file it is pasted into cannot be saved as if it were complete, and
// can once the pasted log has loaded its intervals itself.
TEST_F(FileTest, APastedCopyOfALoadingLogCannotBeSavedAsComplete)
{
    const QString p = saveXml(QStringLiteral("source.xml"),
                              {makeDataSet(QStringLiteral("S"), QStringLiteral("TK 123"),
                                           {makeLog(0, QStringLiteral("l"), 250)})});
    bool ok = false;
    auto source = open(p, &ok);
    ASSERT_TRUE(ok);
    clsLog &loading = *source->InstrumentDatas.item(1)->Locations.item(1);
    loading.CreateLoadThreads();   // fake workers: the ranges never arrive by themselves
    ASSERT_TRUE(loading.IsLoadingIntervals());

    clsFile target;
    target.FileName = path(QStringLiteral("target.xml"));
    target.append(source->InstrumentDatas.item(1), false, 0);
    clsLog &pasted = *target.InstrumentDatas.item(1)->Locations.item(1);
    EXPECT_TRUE(pasted.IntervalsToCome());
    try {
        target.FileSave();
        ADD_FAILURE() << "a copy of a loading log was saved";
    } catch (const AppError &e) {
        EXPECT_EQ(e.description(), QStringLiteral("target.xml cannot be saved yet: the intervals of its logs are "
                                                  "still being loaded."));
    }
    EXPECT_FALSE(QFile::exists(target.FileName));

    loadIntervals(target);
    ASSERT_EQ(pasted.LogIntervals.Count(), 250);
    target.FileSave();
    source->CancelBackgroundWork();
    bool reopened = false;
    auto saved = open(target.FileName, &reopened);
    ASSERT_TRUE(reopened);
    loadIntervals(*saved);
    const clsLog &read = *saved->InstrumentDatas.item(1)->Locations.item(1);
    ASSERT_EQ(read.LogIntervals.Count(), 250);
    EXPECT_EQ(read.LogIntervals.Record(250).PeakA, 100 + 249 % 7);
}

// Closing a file while its long log is still loading: its jobs, running and
// queued, are abandoned at once, nothing reaches the closed file, and the worker
// thread is free again within a second.
TEST_F(FileTest, ClosingAFileWhileItsLongLogLoadsStopsItsJobs)
{
    constexpr int kIntervals = 100000;
    const QString p = saveXml(QStringLiteral("long.xml"),
                              {makeDataSet(QStringLiteral("S"), QStringLiteral("TK 123"),
                                           {makeLog(0, QStringLiteral("long"), kIntervals, 1)})});
    // Not through open(): this file is not one for the round trip at the end.
    auto file = std::make_shared<clsFile>();
    file->FileName = p;
    ASSERT_TRUE(file->FileOpen());
    clsLog &log = *file->InstrumentDatas.item(1)->Locations.item(1);
    ASSERT_EQ(log.LoadRanges().size(), 7);

    std::vector<QPointer<IntervalWorker>> workers;
    QAtomicInt progress[7];
    QAtomicInt results = 0;
    // The first job holds at its first record until the file is being closed. The
    // workers are watched as they are made, before any job is queued, so even a
    // job that starts at once is seen from its first record.
    QSemaphore reading, closing;
    SetIntervalWorkerFactory([&]() -> IntervalWorkerPtr {
        IntervalWorkerPtr worker = MakeIntervalWorker();
        const std::size_t k = workers.size();
        workers.emplace_back(worker.get());
        QObject::connect(
            worker.get(), &IntervalWorker::ThreadLoadProgress, worker.get(),
            [&, k](qint32 counter, float) {
                progress[k].fetchAndAddRelaxed(1);
                if (k == 0 && counter == 1) {
                    reading.release();
                    closing.acquire();
                }
            },
            Qt::DirectConnection);
        QObject::connect(worker.get(), &IntervalWorker::ThreadLoadResults, worker.get(),
                         [&results](const LogIntervalArray &, qint32, qint32) { results.fetchAndAddRelaxed(1); },
                         Qt::DirectConnection);
        return worker;
    });
    log.CreateLoadThreads();
    ASSERT_EQ(workers.size(), 7u);
    ASSERT_TRUE(reading.tryAcquire(1, kWaitMs)) << "the first range is not being read";

    QElapsedTimer clock;
    clock.start();
    file->CancelBackgroundWork();
    file.reset();
    closing.release();
    // The worker thread answers as soon as the abandoned job has stopped.
    auto *probe = new QObject;
    probe->moveToThread(IntervalWorkerThread());
    QMetaObject::invokeMethod(probe, [] {}, Qt::BlockingQueuedConnection);
    const qint64 elapsed = clock.elapsed();
    probe->deleteLater();
    // The released workers are deleted on their thread.
    ASSERT_TRUE(QTest::qWaitFor([&workers] {
        return std::all_of(workers.begin(), workers.end(), [](const QPointer<IntervalWorker> &w) { return w.isNull(); });
    }, kWaitMs));

    EXPECT_LT(elapsed, 1000) << "closing took " << elapsed << " ms";
    EXPECT_LT(progress[0].loadRelaxed(), kIntervals / 7) << "the running job read its whole range";
    for (std::size_t k = 1; k < 7; ++k)
        EXPECT_EQ(progress[k].loadRelaxed(), 0) << "queued job " << k + 1 << " ran";
    EXPECT_EQ(results.loadRelaxed(), 0);
}

TEST_F(FileTest, FailedSaveRaisesAndKeepsTheStateBefore)
{
    const QString targets[] = {path(QStringLiteral("no-such-folder/a.xml")), dir.path()};
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        clsFile f;
        f.FileName = target;
        f.InstrumentDatas.add(makeDataSet(QStringLiteral("S"), QString()));
        try {
            f.FileSave();
            ADD_FAILURE() << "saved";
        } catch (const AppError &e) {
            // The reason and the file, never a bare "Unknown error".
            EXPECT_EQ(e.number(), ErrPathFileAccess);
            EXPECT_TRUE(e.description().endsWith(QStringLiteral(": ") + target)) << e.text().toStdString();
            EXPECT_FALSE(e.description().contains(QStringLiteral("Unknown error"))) << e.text().toStdString();
        }
        EXPECT_TRUE(f.IsChanged()) << "the snapshot is not taken";
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("no-such-folder"))));
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

// A write that fails part-way (the file-size limit of the process) must leave the
// file as it was.
TEST_F(FileTest, WriteFailingHalfWayLeavesTheOldFile)
{
    const QString p = saveOneDataSet(QStringLiteral("kept.xml"));
    const QByteArray before = readFile(p);
    bool ok = false;
    auto f = open(p, &ok);
    ASSERT_TRUE(ok);
    f->InstrumentDatas.item(1)->Locations.item(1)->Note = QString(20000, QLatin1Char('x'));
    f->InstrumentDatas.item(1)->Locations.item(1)->MarkEdited();

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool threw = false;
    QString text;
    try {
        f->FileSave();
    } catch (const AppError &e) {
        threw = true;
        text = e.text();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(threw);
    // The cause, taken when the write failed, and the file: not "Unknown error".
    EXPECT_EQ(text, QStringLiteral("75: ") + QString::fromLocal8Bit(std::strerror(EFBIG)) + QStringLiteral(": ")
                  + QDir::toNativeSeparators(p));
    EXPECT_EQ(readFile(p), before);
    EXPECT_TRUE(f->IsChanged());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.xml")})
        << "no temporary file is left";
}

// A disk without room is named as such, with the file, whichever step of the
// save finds it out; other failures keep the system's reason.
TEST(FileWriteError, DiskFullIsNamedWithTheFile)
{
    // A real write to a device that has no room.
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    errno = 0;
    EXPECT_EQ(full.write(QByteArray(4096, 'x')), -1);
    const int written = errno;
    EXPECT_EQ(FileWriteError(full.error(), written, full.errorString(), full.fileName()).text(),
              QStringLiteral("61: Disk full: /dev/full"));

    const struct {
        const char *name;
        QFileDevice::FileError error;
        int savedErrno;
        const char *text;
    } cases[] = {
        {"a write on a full disk", QFileDevice::ResourceError, ENOSPC, "61: Disk full: /data/a.xml"},
        {"the temporary file cannot be made", QFileDevice::OpenError, ENOSPC, "61: Disk full: /data/a.xml"},
        {"over the quota", QFileDevice::WriteError, EDQUOT, "61: Disk full: /data/a.xml"},
        {"a write cut short on a full disk", QFileDevice::NoError, ENOSPC, "61: Disk full: /data/a.xml"},
        {"too many open files", QFileDevice::ResourceError, EMFILE, "75: reason: /data/a.xml"},
        {"no permission", QFileDevice::OpenError, EACCES, "75: reason: /data/a.xml"},
        {"renaming failed", QFileDevice::RenameError, EXDEV, "75: reason: /data/a.xml"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileWriteError(c.error, c.savedErrno, QStringLiteral("reason"), QStringLiteral("/data/a.xml")).text(),
                  QString::fromLatin1(c.text))
            << c.name;
}

// ---------------------------------------------------------------------------
// Renaming

TEST_F(FileTest, RenameInTheFilesOwnFolder)
{
    const QString p = saveOneDataSet(QStringLiteral("a.xml"));
    const QByteArray bytes = readFile(p);
    clsFile f;
    f.FileName = p;
    f.RenameFile(QStringLiteral("b é.xml"));
    EXPECT_EQ(f.FileName, path(QStringLiteral("b é.xml")));
    EXPECT_FALSE(QFile::exists(p));
    EXPECT_EQ(readFile(f.FileName), bytes);
}

TEST_F(FileTest, RenameNeverOverwrites)
{
    const QString a = writeFile(QStringLiteral("a.xml"), "A");
    const QString b = writeFile(QStringLiteral("b.xml"), "B");
    clsFile f;
    f.FileName = a;
    try {
        f.RenameFile(QStringLiteral("b.xml"));
        ADD_FAILURE() << "renamed over an existing file";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrFileExists);
    }
    EXPECT_EQ(f.FileName, a);
    EXPECT_EQ(readFile(a), QByteArray("A"));
    EXPECT_EQ(readFile(b), QByteArray("B"));
}

TEST_F(FileTest, RenameTakesOnlyABareName)
{
    const QString a = writeFile(QStringLiteral("a.xml"), "A");
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString names[] = {QString(),
                             QStringLiteral("."),
                             QStringLiteral(".."),
                             QStringLiteral("sub/b.xml"),
                             QStringLiteral("../b.xml"),
                             path(QStringLiteral("c.xml")),
                             QStringLiteral("b/")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        for (const QString &fileName : {a, QStringLiteral("Untitled")}) {
            clsFile f;
            f.FileName = fileName;
            try {
                f.RenameFile(name);
                ADD_FAILURE() << "renamed";
            } catch (const AppError &e) {
                EXPECT_EQ(e.number(), ErrBadFileName);
            }
            EXPECT_EQ(f.FileName, fileName);
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.xml")});
    EXPECT_TRUE(QDir(path(QStringLiteral("sub"))).isEmpty());
}

TEST_F(FileTest, RenameOfAMissingFileFailsAndKeepsTheName)
{
    clsFile f;
    f.FileName = path(QStringLiteral("gone.xml"));
    EXPECT_THROW(f.RenameFile(QStringLiteral("b.xml")), AppError);
    EXPECT_EQ(f.FileName, path(QStringLiteral("gone.xml")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("b.xml"))));
}

TEST_F(FileTest, RenameOfANeverSavedFileOnlyChangesItsName)
{
    clsFile f;
    f.FileName = QStringLiteral("Untitled");
    f.RenameFile(QStringLiteral("Survey"));
    EXPECT_EQ(f.FileName, QStringLiteral("Survey"));
    EXPECT_TRUE(f.JustAcquired());
    EXPECT_FALSE(QFile::exists(QStringLiteral("Survey")));
}

// ---------------------------------------------------------------------------
// Pasted data sets

struct PasteCase {
    const char *what;
    std::vector<qint16> ids;   // ids of the data sets there, named by position
    qint16 after;
    const char *expected;
};

const PasteCase kPasteCases[] = {
    {"empty file ignores the id", {}, 4, "new"},
    {"after a middle data set", {1, 2, 3}, 2, "1,2,new,3"},
    {"after the last", {1, 2, 3}, 3, "1,2,3,new"},
    {"unknown id appends", {1, 2}, 9, "1,2,new"},
    {"after a copy pasted earlier", {1, 0, 2}, 1, "1,2,new,3"},
    {"0 goes in front of the first, numbered or not", {0, 1}, 0, "new,1,2"},
};

TEST_F(FileTest, AppendInsertsACopyWhereTheIdsSay)
{
    for (const PasteCase &c : kPasteCases) {
        SCOPED_TRACE(c.what);
        clsFile f;
        for (std::size_t i = 0; i < c.ids.size(); ++i) {
            auto d = makeDataSet(QString::number(i + 1), QString());
            d->InsDataId = c.ids[i];
            f.InstrumentDatas.add(d);
        }
        auto pasted = makeDataSet(QStringLiteral("new"), QString());
        pasted->InsDataId = 5;
        f.append(pasted, false, c.after);
        QStringList names;
        for (const auto &entry : f.InstrumentDatas)
            names << entry.item->NameX;
        EXPECT_EQ(names.join(QLatin1Char(',')), QString::fromLatin1(c.expected));
    }
}

TEST_F(FileTest, AppendedCopyHasUnnumberedLogsSelectedOnlyWhenMoved)
{
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copied");
        auto source = makeDataSet(QStringLiteral("S"), QStringLiteral("TK 123"),
                                  {makeLog(0, QStringLiteral("a"), 2), makeLog(2, QStringLiteral("b"))});
        source->InsDataId = 6;
        source->forEachLog([](const clsLog &log) {
            const_cast<clsLog &>(log).LogId = 9;
            const_cast<clsLog &>(log).Selected = true;
        });
        clsFile f;
        f.append(source, cut, 0);
        ASSERT_EQ(f.InstrumentDatas.count(), 1);
        const auto &copy = f.InstrumentDatas.item(1);
        EXPECT_NE(copy, source);
        EXPECT_EQ(copy->InsDataId, 0);
        ASSERT_EQ(copy->LogCount(), 2);
        EXPECT_NE(copy->Locations.item(1), source->Locations.item(1));
        EXPECT_EQ(copy->Locations.item(1)->LogIntervals.Count(), 2);
        copy->forEachLog([cut](const clsLog &log) {
            EXPECT_EQ(log.LogId, 0);
            EXPECT_EQ(log.Selected, cut);
        });
        EXPECT_EQ(source->Locations.item(1)->LogId, 9) << "the source keeps its ids";
    }
}

} // namespace
