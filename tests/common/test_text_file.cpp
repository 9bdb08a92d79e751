// Reading a text data file whole, a stretch at a time, stopping at the first NUL
// character: files longer than the room first taken are read back byte for byte,
// and a NUL past it is found where it lies.

#include "ProcessMemory.h"
#include "TextFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace processmemory;

TEST(TextFile, ALongFileIsReadWholeAndItsFirstNulFoundWhereverItLies)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("long.txt"));
    // Longer than the room first taken (64 MB): the room grows.
    constexpr qint64 kSize = qint64(72) << 20;
    const QByteArray text = QByteArray("abcdefghijklmnopqrstuvw").repeated(qsizetype(kSize / 23 + 1)).left(qsizetype(kSize));

    struct Case {
        const char *what;
        TextForm form;
        qint64 zerosAt;   // where two zero bytes are put (-1: none)
        TextRead read;
        qint64 nulAt;
    };
    const Case cases[] = {
        {"no NUL", TextForm{}, -1, TextRead::Whole, -1},
        {"a NUL past the first room", TextForm{}, (qint64(70) << 20) + 3, TextRead::Nul, (qint64(70) << 20) + 3},
        {"a NUL in the last byte", TextForm{}, kSize - 2, TextRead::Nul, kSize - 2},
        // Two zero bytes astride two units are no NUL of a wide text.
        {"zero bytes astride UTF-16 units", TextForm{2, false, false}, (qint64(66) << 20) + 1, TextRead::Whole, -1},
        {"a UTF-16 NUL", TextForm{2, true, false}, (qint64(66) << 20) + 4, TextRead::Nul, (qint64(66) << 20) + 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = text;
        if (c.zerosAt >= 0) {
            bytes[qsizetype(c.zerosAt)] = '\0';
            bytes[qsizetype(c.zerosAt + 1)] = '\0';
        }
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_EQ(out.write(bytes), bytes.size());
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray read;
        qint64 nulAt = 0;
        ASSERT_EQ(ReadTextFile(in, c.form, read, &nulAt), c.read);
        EXPECT_EQ(nulAt, c.nulAt);
        const qint64 expectedSize = c.read == TextRead::Nul ? c.nulAt : kSize;
        ASSERT_EQ(read.size(), expectedSize);
        EXPECT_TRUE(read == QByteArrayView(bytes).first(qsizetype(expectedSize))) << "the bytes before it, as they are";
    }
}

// A file read whole takes its own size at the peak, and one reading stretch
// more at most: reading a 1.5 GB file peaked at 2.1 GB while its room grew by
// copies, the old block and the new one held at once.
TEST(TextFile, AFileReadWholeTakesItsSizeAtThePeak)
{
    // AddressSanitizer touches a block's shadow as it is taken: there the room
    // grows as the file is read, each step a copy.
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "the room grows by copies under AddressSanitizer";
    if (!resetPeakResident())
        GTEST_SKIP() << "the peak resident size cannot be started afresh here";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    constexpr qint64 kSize = qint64(192) << 20;   // three times the room a growing read starts with
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const QByteArray line = QByteArray("<intvl><leq><f>81.5</f></leq></intvl>\r\n").repeated(1 << 14);
        for (qint64 written = 0; written < kSize; written += line.size())
            ASSERT_EQ(out.write(line.left(qsizetype(std::min<qint64>(line.size(), kSize - written)))),
                      std::min<qint64>(line.size(), kSize - written));
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray read;
    ASSERT_TRUE(resetPeakResident());
    const qint64 before = residentBytes();
    ASSERT_EQ(ReadTextFile(in, TextForm{}, read, nullptr), TextRead::Whole);
    const qint64 peak = peakResidentBytes() - before;
    ASSERT_EQ(read.size(), kSize);
    EXPECT_LT(peak, kSize + (qint64(8) << 20)) << "bytes held at the peak of reading " << kSize;
}

} // namespace
