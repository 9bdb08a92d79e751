#pragma once
// What a copy of the program knows of a file's bytes on disk: whether there was
// a file, its size and a 64-bit hash of its bytes. A save compares the file as
// it is now with what this copy read or wrote, to find a file another copy (or
// another program) changed meanwhile: a change of bytes, not of times, so a file
// touched, or changed and changed back, is the same file. Worked out the same way
// throughout one run of the program (the hash is Qt's, seeded per process), and
// never kept or compared beyond it.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <memory>

class FileFingerprint {
public:
    // No file at the path.
    static FileFingerprint Missing() { return FileFingerprint(); }
    // The file at `path` as it is now, read whole. A file that cannot be read
    // (or is no regular file) is one that exists but tells nothing of its bytes.
    static FileFingerprint OfFile(const QString &path);
    // A file holding these bytes (a reader's, as it read them).
    static FileFingerprint OfBytes(QByteArrayView bytes);

    // Whether there is a file at the path (readable or not).
    bool exists() const { return mState != State::Missing; }
    // Whether its bytes were read: only then does it tell them.
    bool read() const { return mState == State::Read; }
    qint64 size() const { return mSize; }

    bool operator==(const FileFingerprint &) const = default;

    // Works the fingerprint of bytes out as they come (the bytes a save writes),
    // a piece at a time: the same bytes give the same fingerprint however they
    // are cut into pieces.
    class Builder {
    public:
        Builder();
        ~Builder();
        Builder(const Builder &) = delete;
        Builder &operator=(const Builder &) = delete;
        void add(const char *data, qint64 size);
        FileFingerprint result();

    private:
        void mix(const char *block, qint64 size);
        std::unique_ptr<char[]> mBlock;
        qint64 mFill = 0;
        qint64 mSize = 0;
        quint64 mHash = 0;
    };

private:
    enum class State : quint8 { Missing, Unreadable, Read };
    State mState = State::Missing;
    qint64 mSize = 0;
    quint64 mHash = 0;
};

// Which file a path leads to (links followed) and how many names it has: a
// save through one name of a file with more (hard links) puts a new file in
// that name's place, and the file the others lead to loses that name.
struct FileNames {
    quint64 device = 0;
    quint64 inode = 0;
    quint64 names = 0;   // 0: no file there

    static FileNames Of(const QString &path);
    // Whether `now` is this file, with fewer names than it had.
    bool lostANameIn(const FileNames &now) const
    {
        return names > 1 && now.device == device && now.inode == inode && now.names < names;
    }
};
