#include "FileFingerprint.h"

#include "RegularFile.h"

#include <QFile>
#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

// The bytes are hashed a block of this size at a time, each block's hash seeding
// the next: the block boundaries are the same whoever cuts the bytes into pieces.
constexpr qint64 kBlock = qint64(1) << 20;
// A seed that is never 0 (Qt hashes with its fastest function only when seeded).
constexpr quint64 kSeed = 0x9e3779b97f4a7c15ULL;

} // namespace

FileFingerprint::Builder::Builder() = default;
FileFingerprint::Builder::~Builder() = default;

void FileFingerprint::Builder::mix(const char *block, qint64 size)
{
    mHash = quint64(qHashBits(block, std::size_t(size), std::size_t(mHash ^ kSeed)));
}

void FileFingerprint::Builder::add(const char *data, qint64 size)
{
    mSize += size;
    while (size > 0) {
        if (mFill == 0 && size >= kBlock) {
            mix(data, kBlock);
            data += kBlock;
            size -= kBlock;
            continue;
        }
        if (!mBlock)
            mBlock = std::make_unique<char[]>(std::size_t(kBlock));
        const qint64 take = std::min(size, kBlock - mFill);
        std::memcpy(mBlock.get() + mFill, data, std::size_t(take));
        mFill += take;
        data += take;
        size -= take;
        if (mFill == kBlock) {
            mix(mBlock.get(), kBlock);
            mFill = 0;
        }
    }
}

FileFingerprint FileFingerprint::Builder::result()
{
    if (mFill > 0) {
        mix(mBlock.get(), mFill);
        mFill = 0;
    }
    FileFingerprint fingerprint;
    fingerprint.mState = State::Read;
    fingerprint.mSize = mSize;
    fingerprint.mHash = mHash;
    return fingerprint;
}

FileFingerprint FileFingerprint::OfBytes(QByteArrayView bytes)
{
    Builder builder;
    builder.add(bytes.data(), bytes.size());
    return builder.result();
}

FileFingerprint FileFingerprint::OfFile(const QString &path)
{
    FileFingerprint unreadable;
    unreadable.mState = State::Unreadable;
    switch (KindOfFile(path)) {
    case FileKind::Missing:
        // Gone, or stat failed: a file that is there but cannot be looked at is
        // told apart by trying to open it.
        if (!QFile::exists(path))
            return Missing();
        return unreadable;
    case FileKind::Other:
        return unreadable;
    case FileKind::Regular:
        break;
    }
    QFile file(path);
    if (!OpenRegularFile(file))
        return QFile::exists(path) ? unreadable : Missing();
    Builder builder;
    const auto buffer = std::make_unique<char[]>(std::size_t(kBlock));
    for (;;) {
        const qint64 got = file.read(buffer.get(), kBlock);
        if (got < 0)
            return unreadable;
        if (got == 0)
            break;
        builder.add(buffer.get(), got);
    }
    return builder.result();
}

FileNames FileNames::Of(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {quint64(status.st_dev), quint64(status.st_ino), quint64(status.st_nlink)};
}
