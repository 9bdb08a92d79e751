// Hostile files in the user's hands: a path whose open would block, however it is
// opened.

#include "JourneyTesting.h"

#include <QUrl>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace journey;

namespace {

// Releases any reader that opens the FIFO (its writing end opened and closed
// whenever its reading end is open, so a reader blocked in open() goes on with an
// empty file) and counts the releases: a program that never opens the FIFO
// leaves the count at 0, and one that does cannot hang the journey.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString &path) : mPath(QFile::encodeName(path)), mThread([this] { run(); }) {}
    ~FifoWatchdog()
    {
        mStop = true;
        mThread.join();
    }
    int releases() const { return mReleases; }

private:
    void run()
    {
        while (!mStop) {
            const int fd = ::open(mPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++mReleases;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    const QByteArray mPath;
    std::atomic<bool> mStop{false};
    std::atomic<int> mReleases{0};
    std::thread mThread;
};

class HostileJourney : public JourneyTest {
protected:
    QString documents() const { return home.filePath(QStringLiteral("Documents")); }
};

const QString kNotRegular =
    QStringLiteral("CorvexPro opens only regular files: this is a folder, a device, a pipe or a socket.");

} // namespace

// A FIFO named on the command line, picked in File > Open, dropped on the tree or
// put where a recent file was is never opened: the message names it, and the
// File menu answers at once.
TEST_F(HostileJourney, APathWhoseOpenWouldBlockIsRefusedHoweverItIsOpened)
{
    const QString fifo = QDir(documents()).filePath(QStringLiteral("fifo.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A recent file that has become a FIFO since it was opened.
    const QString recentPath =
        writeDataFile(QDir(documents()).filePath(QStringLiteral("recent.xml")),
                      {surveyDataSet(QStringLiteral("North yard"), QStringLiteral("TK216L"),
                                     {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 5)})});
    FifoWatchdog watchdog(fifo);

    mdiMain &main = start({fifo});
    ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
    EXPECT_EQ(script.messages[0].prompt, QDir::toNativeSeparators(fifo) + QStringLiteral("\r\n\r\n") + kNotRegular);
    EXPECT_EQ(gColFiles.count(), 0);
    frmExplorer &w = explorer(main);

    // Opened once as the regular file it was, then closed: it stays a recent file.
    script.messages.clear();
    script.fileNames = {recentPath};
    main.mnuFile(1)->trigger();
    ASSERT_EQ(gColFiles.count(), 1) << prompts().join(" | ").toStdString();
    ASSERT_TRUE(waitLoaded(main));
    clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
    main.mnuFile(3)->trigger();
    ASSERT_TRUE(gColFiles.isEmpty());
    ASSERT_TRUE(QFile::remove(recentPath));
    ASSERT_EQ(::mkfifo(QFile::encodeName(recentPath).constData(), 0600), 0);
    FifoWatchdog recentWatchdog(recentPath);

    const std::vector<std::pair<const char *, std::function<QString()>>> ways = {
        {"File > Open",
         [&] {
             script.fileNames = {fifo};
             main.mnuFile(1)->trigger();
             return fifo;
         }},
        {"a recent file",
         [&] {
             QAction *recent = main.mnuFile(11);
             EXPECT_TRUE(recent->isVisible());
             recent->trigger();
             return recentPath;
         }},
    };
    for (const auto &[way, open] : ways) {
        SCOPED_TRACE(way);
        script.messages.clear();
        const QString path = open();
        ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
        EXPECT_EQ(script.messages[0].prompt, QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n") + kNotRegular);
        EXPECT_EQ(gColFiles.count(), 0);
        EXPECT_TRUE(main.mnuFile(1)->isEnabled());
        EXPECT_TRUE(main.ToolbarButton(QStringLiteral("OPEN"))->isEnabled());
    }
    // The tree takes only regular files from the desktop: a FIFO is not taken at all.
    script.messages.clear();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fifo)});
    EXPECT_FALSE(dropOnTree(w, w.tvwTreeView->viewport()->rect().center(), data));
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
    EXPECT_EQ(gColFiles.count(), 0);
    EXPECT_EQ(watchdog.releases() + recentWatchdog.releases(), 0) << "a FIFO was opened";
}
