/*
 * Tests clsClipFiles, which turns the local file URLs in clipboard or drag data into an ordered
 * list of file entries. GetClipboardFiles reads the system clipboard, and ReadFileList reads a
 * given QMimeData. Each read replaces the list and returns whether any file was kept. Missing and
 * repeated files are reported as numbered errors through the FakeShell, whose recorded messages
 * the tests inspect.
 */
#include "FakeShell.h"
#include "clsClipFiles.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Writes one byte so the returned path names a file that exists on disk.
QString makeFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return path;
}

// Gives each entry's Name() in iteration order, so one comparison checks both the files and their
// order.
QStringList listed(const clsClipFiles &files)
{
    QStringList out;
    for (const auto &e : files)
        out << e.item->Name();
    return out;
}

} // namespace

TEST(ClipFiles, FilesOnTheClipboardInOrder)
{
    QTemporaryDir dir;
    const QStringList paths = {makeFile(dir, "c.xml"), makeFile(dir, "a.final.hwp"), makeFile(dir, "b.log")};
    // Allocated with new because the clipboard takes ownership of mime data passed to setMimeData.
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data);

    clsClipFiles files;
    ASSERT_TRUE(files.GetClipboardFiles());
    EXPECT_EQ(files.Count(), 3);
    EXPECT_EQ(listed(files), paths);
    // For "a.final.hwp" the extension is only the text after the last dot.
    EXPECT_EQ(files.begin()[1].item->Extension(), QStringLiteral("hwp"));
}

TEST(ClipFiles, TextOnlyClipboardGivesNothing)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("/tmp/something.xml"));
    clsClipFiles files;
    EXPECT_FALSE(files.GetClipboardFiles());
    EXPECT_EQ(files.Count(), 0);
}

TEST(ClipFiles, MissingAndRepeatedFilesAreReportedAndSkipped)
{
    FakeShell shell;
    QTemporaryDir dir;
    const QString kept = makeFile(dir, "kept.xml");
    QMimeData data;
    // Four URLs: a missing file (error 53), the kept file twice (the repeat is error 457), and a
    // non-local URL. The URL is skipped without a message, so only two messages are expected.
    data.setUrls({QUrl::fromLocalFile(dir.filePath("gone.xml")), QUrl::fromLocalFile(kept),
                  QUrl::fromLocalFile(kept), QUrl(QStringLiteral("https://example.org/remote.xml"))});
    clsClipFiles files;
    EXPECT_TRUE(files.ReadFileList(&data));
    EXPECT_EQ(listed(files), QStringList{kept});
    ASSERT_EQ(shell.messages.size(), 2);
    EXPECT_TRUE(shell.messages[0].prompt.startsWith(QStringLiteral("Err: 53\r\n")));
    EXPECT_EQ(shell.messages[0].style, MsgInformation);
    EXPECT_TRUE(shell.messages[1].prompt.startsWith(QStringLiteral("Err: 457\r\n")));

    // Paths that differ only in letter case name two files.
    const QString upper = makeFile(dir, "KEPT.xml");
    QMimeData both;
    both.setUrls({QUrl::fromLocalFile(kept), QUrl::fromLocalFile(upper)});
    EXPECT_TRUE(files.ReadFileList(&both));
    EXPECT_EQ(listed(files), (QStringList{kept, upper}));

    // Each read replaces the list.
    QMimeData none;
    // Mime data with no URLs returns false and empties the list left by the previous read.
    EXPECT_FALSE(files.ReadFileList(&none));
    EXPECT_EQ(files.Count(), 0);
}
