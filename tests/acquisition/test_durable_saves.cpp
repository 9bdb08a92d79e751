// Saves that survive a power loss: every file the user keeps (a data file, the
// protector database, the settings) reaches the disk before it takes the old
// one's place, and the folder after; a flush that fails leaves the old file and
// says so.

#include "AcquisitionTesting.h"

#include "DurableFile.h"
#include "basHPD.h"
#include "basRegistry.h"
#include "clsHP.h"

#include <QDir>
#include <QSettings>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace acqtest;

namespace {

// What a flush saw: the file or folder flushed, what the file flushed holds, and
// what the target held at that moment.
struct Flush {
    bool folder = false;
    QString path;
    QByteArray bytes;
    QByteArray target;
};

QString gTarget;
std::vector<Flush> gFlushes;
int gFailErrno = 0;        // the flush to fail answers this errno (0: none fails)
bool gFailFolder = false;  // which flush fails: the folder's or the data's

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int recordingSync(int fd, bool folder)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char buffer[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
    Flush f;
    f.folder = folder;
    f.path = n > 0 ? QString::fromLocal8Bit(buffer, qsizetype(n)) : QString();
    if (!folder)
        f.bytes = bytesOf(QString::fromStdString(link));   // reaches an unnamed file too
    f.target = bytesOf(gTarget);
    gFlushes.push_back(f);
    if (gFailErrno != 0 && folder == gFailFolder) {
        errno = gFailErrno;
        return -1;
    }
    return folder ? ::fsync(fd) : ::fdatasync(fd);
}

// One place that writes a file the user keeps: where it writes, and a write of
// the given version (1, 2, ...) that throws AppError when it fails.
struct Writer {
    const char *what;
    std::function<QString()> target;
    std::function<void(int version)> write;
};

class DurableSaveTest : public AcquisitionTest {
protected:
    void SetUp() override
    {
        AcquisitionTest::SetUp();
        gFlushes.clear();
        gFailErrno = 0;
        gFailFolder = false;
        OpenSettings()->clear();
    }
    void TearDown() override
    {
        SetDiskSyncCall(nullptr);
        AcquisitionTest::TearDown();
    }

    // Each writer, writing a different text for each version.
    std::vector<Writer> writers()
    {
        return {
            {"data file", [this] { return path(QStringLiteral("survey.xml")); },
             [this](int version) {
                 mFile.FileName = path(QStringLiteral("survey.xml"));
                 if (mFile.InstrumentDatas.isEmpty())
                     mFile.InstrumentDatas.add(makeDataSet(QStringLiteral("Site"), QStringLiteral("1"),
                                                           {makeLog(0, QStringLiteral("Log"), 3)}));
                 mFile.InstrumentDatas.item(1)->NameX = QStringLiteral("Site %1").arg(version);
                 mFile.FileSave();
             }},
            {"protector database", [this] { return path(QStringLiteral("hpd.csv")); },
             [this](int version) {
                 HPDCollection database;
                 auto hp = std::make_shared<clsHP>();
                 hp->Name = QStringLiteral("Foam plug %1").arg(version);
                 database.add(hp, QStringLiteral("~1"));
                 WriteHPDDatabase(database, path(QStringLiteral("hpd.csv")));
             }},
            {"settings", [] { return OpenSettings()->fileName(); },
             [](int version) {
                 const auto settings = OpenSettings();
                 SaveSetting(*settings, QStringLiteral("Preferences"), QStringLiteral("Company"),
                             QStringLiteral("Company %1").arg(version));
                 FlushSettings(*settings);
             }},
        };
    }

    clsFile mFile;
};

} // namespace

TEST_F(DurableSaveTest, TheDataReachesTheDiskBeforeItReplacesTheFileAndTheFolderAfter)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.what);
        gTarget = w.target();
        w.write(1);
        const QByteArray before = bytesOf(gTarget);
        ASSERT_FALSE(before.isEmpty());

        SetDiskSyncCall(recordingSync);
        gFlushes.clear();
        w.write(2);
        SetDiskSyncCall(nullptr);
        const QByteArray after = bytesOf(gTarget);
        ASSERT_NE(after, before);

        ASSERT_EQ(gFlushes.size(), 2u);
        // First the new text, in a file of its own beside the target, while the
        // target is still the old file.
        EXPECT_FALSE(gFlushes[0].folder);
        EXPECT_EQ(gFlushes[0].bytes, after);
        EXPECT_EQ(gFlushes[0].target, before);
        EXPECT_TRUE(gFlushes[0].path.startsWith(QFileInfo(gTarget).canonicalPath() + QLatin1Char('/')))
            << gFlushes[0].path.toStdString();
        // Then the folder, the new file in place.
        EXPECT_TRUE(gFlushes[1].folder);
        EXPECT_EQ(gFlushes[1].path, QFileInfo(gTarget).canonicalPath());
        EXPECT_EQ(gFlushes[1].target, after);
    }
}

TEST_F(DurableSaveTest, AFlushThatFailsLeavesTheOldFileAndSaysSo)
{
    for (const Writer &w : writers()) {
        for (const int failure : {EIO, ENOSPC}) {
            SCOPED_TRACE(std::string(w.what) + ", " + std::strerror(failure));
            gTarget = w.target();
            w.write(1);
            const QByteArray before = bytesOf(gTarget);
            const QStringList folder = QDir(QFileInfo(gTarget).absolutePath()).entryList(QDir::Files | QDir::Hidden);

            SetDiskSyncCall(recordingSync);
            gFailErrno = failure;
            gFailFolder = false;
            bool threw = false;
            try {
                w.write(2);
            } catch (const AppError &e) {
                threw = true;
                EXPECT_TRUE(e.number() == ErrPathFileAccess || e.number() == ErrDiskFull) << e.text().toStdString();
            }
            SetDiskSyncCall(nullptr);
            gFailErrno = 0;
            EXPECT_TRUE(threw) << "the failure was not reported";
            EXPECT_EQ(bytesOf(gTarget), before);
            EXPECT_EQ(QDir(QFileInfo(gTarget).absolutePath()).entryList(QDir::Files | QDir::Hidden), folder)
                << "a temporary file was left behind";
        }
    }
}

// A data file's save says why it failed, as for a failed write, and the file in
// memory is still to be saved; also when the folder cannot be flushed after the
// new file took the old one's place (it may not survive a power loss).
TEST_F(DurableSaveTest, AFailedFlushOfADataFileReportsTheCauseAndKeepsTheChanges)
{
    const QString target = path(QStringLiteral("survey.xml"));
    const struct {
        const char *what;
        bool folder;
        int failure;
        QString message;
    } cases[] = {
        {"the data, a disk error", false, EIO, QStringLiteral("75: Input/output error: ") + target},
        {"the data, a full disk", false, ENOSPC, QStringLiteral("61: Disk full: ") + target},
        {"the folder, a disk error", true, EIO, QStringLiteral("75: Input/output error: ") + target},
    };
    gTarget = target;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clsFile f;
        f.FileName = target;
        f.InstrumentDatas.add(makeDataSet(QStringLiteral("Site"), QStringLiteral("1"), {makeLog(0, QStringLiteral("Log"), 3)}));
        SetDiskSyncCall(recordingSync);
        gFailErrno = c.failure;
        gFailFolder = c.folder;
        try {
            f.FileSave();
            ADD_FAILURE() << "saved";
        } catch (const AppError &e) {
            EXPECT_EQ(e.text(), c.message);
        }
        SetDiskSyncCall(nullptr);
        gFailErrno = 0;
        EXPECT_TRUE(f.IsChanged());
    }
}
