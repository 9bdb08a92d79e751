// Memory that runs out while a file opens: the program says so, names the file
// and goes on, with every other open file as it was. Each case runs in a child
// process of this test program whose address space is limited (the limit would
// hold up every other test), with a file too large for it.

#include "ShellTesting.h"

#include "CorvexApplication.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <sys/resource.h>

using namespace shelltest;

namespace {

const char *const kChildCase = "CORVEX_OUT_OF_MEMORY_CASE";

constexpr qint64 kLargeIntervals = 2000000;

// Where memory runs out: reading the file, or holding its intervals once read.
struct MemoryCase {
    const char *name;
    qint64 headroom;   // address space allowed beyond what the process holds
    bool fileOpens;    // the file opens (without its intervals)
};
const MemoryCase kMemoryCases[] = {
    // Less than the file's own bytes and elements take.
    {"parse", qint64(40) << 20, false},
    // Room for the elements (well under 100 bytes an interval), not for the
    // intervals read from them.
    {"intervals", kLargeIntervals * qint64(sizeof(LogInterval)) / 2, true},
};

// The address space the process holds now, in bytes.
qint64 addressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression vm(QStringLiteral("^VmSize:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = vm.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : -1;
}

// Limits the address space (the soft limit only, so it can be lifted again)
// until the object goes.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_AS, &mBefore);
        rlimit limited = mBefore;
        limited.rlim_cur = bytes;
        mSet = setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &mBefore); }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;
    bool isSet() const { return mSet; }

private:
    rlimit mBefore{};
    bool mSet = false;
};

class OutOfMemoryTest : public ShellTest {
protected:
    // A data file of one log with millions of intervals, each an empty element:
    // a small file that parses in little memory, while its intervals need far
    // more than that once held.
    QString largeFile()
    {
        const QString path = writeDataFile(QStringLiteral("large.xml"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("422"),
                                                                                    {makeLog(0, QStringLiteral("Large"), 2)})});
        QByteArray bytes = readBytes(path);
        const qsizetype open = bytes.indexOf("<intvls>");
        const qsizetype close = bytes.indexOf("</intvls>");
        if (open < 0 || close < open)
            return QString();
        QByteArray intervals;
        intervals.reserve(kLargeIntervals * 8);
        for (qint64 i = 0; i < kLargeIntervals; ++i)
            intervals += "<intvl/>";
        bytes.replace(open + 8, close - open - 8, intervals);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }
};

} // namespace

// Runs in the child process only (the parent names the case); skipped otherwise.
TEST_F(OutOfMemoryTest, ChildOpensAFileTooLargeForItsMemory)
{
    const QByteArray caseName = qgetenv(kChildCase);
    if (caseName.isEmpty())
        GTEST_SKIP() << "runs as a child of FileTooLargeForMemoryIsRefusedAndTheProgramGoesOn";
    const MemoryCase *c = nullptr;
    for (const MemoryCase &m : kMemoryCases)
        if (caseName == m.name)
            c = &m;
    ASSERT_NE(c, nullptr) << caseName.toStdString();

    // Another file, open and changed, that must come through untouched.
    mdiMain &main = shownMain();
    const QString kept = writeDataFile(QStringLiteral("kept.xml"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                                                                {makeLog(0, QStringLiteral("Kept"), 50)})});
    ASSERT_TRUE(main.OpenFile(kept, true));
    ASSERT_TRUE(waitUntil([&] { return NoLogsBusy(gColFiles) && !main.tmrTimer().isActive(); }));
    const std::shared_ptr<clsFile> keptFile = openFile(1);
    change(*keptFile);
    const QString keptXml = keptFile->BuildXmlText(true);
    const QString large = largeFile();
    ASSERT_FALSE(large.isEmpty());
    script.messages.clear();
    ResetEventHandlerErrors();

    {
        const qint64 inUse = addressSpaceInUse();
        ASSERT_GT(inUse, 0);
        const AddressSpaceLimit limit(rlim_t(inUse + c->headroom));
        ASSERT_TRUE(limit.isSet());
        main.OpenFile(large, true);
        ASSERT_TRUE(waitUntil([&] { return NoLogsBusy(gColFiles) && !main.tmrTimer().isActive(); }));
    }

    // One message: the file's name, then why.
    ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
    EXPECT_EQ(script.messages[0].prompt, large + "\r\n\r\n7: Out of memory");
    EXPECT_EQ(script.messages[0].style, MsgCritical);
    EXPECT_EQ(EventHandlerErrorCount(), 0) << "handled where it happened: " << LastEventHandlerError().toStdString();

    if (c->fileOpens) {
        // Open, without its intervals: marked incomplete, it refuses to be saved.
        ASSERT_EQ(gColFiles.count(), 2);
        const std::shared_ptr<clsLog> log = openFile(2)->InstrumentDatas.item(1)->Locations.item(1);
        EXPECT_TRUE(log->IntervalsIncomplete);
        EXPECT_FALSE(log->IntervalsToCome());
        const QByteArray before = readBytes(large);
        change(*openFile(2));
        script.messages.clear();
        EXPECT_FALSE(main.SaveFile(openFile(2), false));
        EXPECT_EQ(readBytes(large), before);
        ASSERT_EQ(script.messages.size(), 1);
        EXPECT_TRUE(script.messages[0].prompt.contains("some intervals of its logs could not be loaded"))
            << script.messages[0].prompt.toStdString();
    } else {
        ASSERT_EQ(gColFiles.count(), 1);
    }

    // The other file is as it was, change and all, and the program goes on: the
    // next timer runs, and the file saves.
    EXPECT_EQ(openFile(1), keptFile);
    EXPECT_EQ(keptFile->BuildXmlText(true), keptXml);
    EXPECT_TRUE(keptFile->IsChanged());
    script.messages.clear();
    EXPECT_TRUE(main.SaveFile(keptFile, false)) << prompts().join(" | ").toStdString();
    EXPECT_FALSE(keptFile->IsChanged());
}

TEST(OutOfMemory, FileTooLargeForMemoryIsRefusedAndTheProgramGoesOn)
{
    if (qEnvironmentVariableIsSet(kChildCase))
        GTEST_SKIP() << "the child runs its own case";
#if defined(__SANITIZE_ADDRESS__)
    // What is tested is the std::bad_alloc a full address space raises; under
    // AddressSanitizer a failed allocation ends the process instead, and its
    // shadow memory does not fit under the limit.
    GTEST_SKIP() << "memory that runs out cannot be shown under AddressSanitizer";
#endif
    for (const MemoryCase &c : kMemoryCases) {
        SCOPED_TRACE(c.name);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildCase), QLatin1String(c.name));
        // One heap for every thread: the address space a thread's own heap
        // reserves would otherwise count against the limit.
        env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=OutOfMemoryTest.ChildOpensAFileTooLargeForItsMemory")});
        ASSERT_TRUE(child.waitForFinished(120000)) << "the child did not finish";
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the child died:\n" << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
}
