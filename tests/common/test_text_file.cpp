// Reading a text data file whole, a stretch at a time, stopping at the first NUL
// character: files longer than the room first taken are read back byte for byte,
// and a NUL past it is found where it lies.

#include "TextFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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

} // namespace
