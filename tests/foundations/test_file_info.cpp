/*
 * Tests clsFileInfo. setName stores the path and reads the file's size, its modification time as a
 * date value, and the extension of the final path component. For a missing file it throws AppError
 * with ErrFileNotFound and leaves the object empty. The last test checks that clsFont::Copy copies
 * values rather than sharing them.
 */
#include "AppError.h"
#include "clsDate.h"
#include "clsFileInfo.h"
#include "clsFont.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(FileInfo, ReadsSizeDateAndExtensionOfTheFileName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("v1.2")));
    // A path longer than 255 characters is kept whole.
    const QString deep = QStringLiteral("d").repeated(120);
    ASSERT_TRUE(QDir(dir.path()).mkpath(deep + "/" + deep));
    // Each case takes the extension from the file name only. A trailing dot or no dot gives an
    // empty extension.
    struct Case { QString relative; const char *extension; } cases[] = {
        {QStringLiteral("report.final.xml"), "xml"},
        {QStringLiteral("noext"), ""},
        {QStringLiteral("v1.2/noext"), ""},          // a dot in the folder is no extension
        {QStringLiteral("trailing."), ""},
        {deep + "/" + deep + "/long.hw2", "hw2"},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(c.relative);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("12345");
        f.close();
        clsFileInfo info;
        info.setName(path);
        EXPECT_EQ(info.Name(), path);
        EXPECT_EQ(info.Size(), 5);
        EXPECT_EQ(info.Extension(), QLatin1String(c.extension)) << c.relative.toStdString();
        // Dates are counted in days, so a tolerance of 1.0/24 allows one hour between the write
        // and the reading.
        const double now = DateValueFromDateTime(QDateTime::currentDateTime());
        EXPECT_NEAR(info.Modified(), now, 1.0 / 24);
    }
}

TEST(FileInfo, MissingFileIsError53AndChangesNothing)
{
    clsFileInfo info;
    try {
        info.setName(QStringLiteral("/nonexistent/file.xml"));
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrFileNotFound);
    }
    // A failed setName leaves the default state: empty name, size 0.
    EXPECT_EQ(info.Name(), QString());
    EXPECT_EQ(info.Size(), 0);
}

TEST(FontRecord, CopyIsIndependent)
{
    clsFont a{QStringLiteral("Arial"), 9};
    clsFont b;
    b.Copy(a);
    EXPECT_EQ(b.Name, a.Name);
    EXPECT_EQ(b.Size, a.Size);
    // After Copy, changing b must leave a's Size at 9.
    b.Size = 12;
    EXPECT_EQ(a.Size, 9);
}
