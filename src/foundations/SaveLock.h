#pragma once
// Two copies of the program that keep the same file take turns at saving it: a
// save that reads the file as it is now, merges its own changes into it and puts
// the result in place does all three while it holds the file's lock, the file
// "<file>.lock" beside it: beside the file the path names, links followed
// (SaveTargetPath), so that copies that opened one file through a link and by
// its own name take the same lock. It is the lock QSettings takes for its own
// save (a QLockFile), which the program's settings saves take through this one
// too, so every save of a file goes the same way: a lock whose owner has ended
// is taken over at once, one a killed save left empty after a moment, and one
// whose owner still runs (its owner keeps the system's lock on it, however long
// it has held it: a copy stopped with Ctrl+Z while it saves) is waited for only
// so long.

#include "AppError.h"

#include <QLockFile>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// How long a save waits for another copy's save of the same file before it
// gives up: far longer than a save takes, and longer than the half minute after
// which a lock is stale.
constexpr std::chrono::milliseconds kSaveLockWait{60000};

// The wait a save takes (SaveLock::take without a time): kSaveLockWait, unless
// a test set another; SetSaveLockWait({}) sets it back.
std::chrono::milliseconds SaveLockWait();
void SetSaveLockWait(std::optional<std::chrono::milliseconds> wait);

class SaveLock {
public:
    // The lock of `file`; not yet taken.
    explicit SaveLock(const QString &file);
    SaveLock(const SaveLock &) = delete;
    SaveLock &operator=(const SaveLock &) = delete;
    // Released, if taken.
    ~SaveLock();

    // Takes the lock, waiting up to `wait` (SaveLockWait) for another copy to
    // release it. A lock that cannot be made raises the error a save of the file
    // gives, naming the file ("61: Disk full: <file>", "75: The folder is not
    // writable: <file>"); one still held after the wait raises 75 saying so.
    // On the main thread the wait lets events run but the user's input (the
    // windows paint), and the window says, after a moment, that it waits for
    // another copy (ShellServices::waitingForOtherCopy).
    // The first try runs off the main thread, so that the disk the lock file
    // is made on does not hold the windows up either.
    void take();
    void take(std::chrono::milliseconds wait);
    // Takes the lock if no other copy holds it, on the thread it is called on:
    // for a save that does all its work off the main thread (the lock file is
    // made, and flushed, there too). False when another copy holds it (take
    // then waits for it); a lock that cannot be made raises as take does.
    bool tryTake();
    // Lets the lock go (the lock file is removed), if taken; on the thread it
    // is called on.
    void release();
    // Runs `work` holding the lock, off the main thread, and lets the lock go
    // there: a save that waits on the disk does all of that there. The lock is
    // taken there too, unless another copy holds it: then it is waited for as
    // take waits, and `work` runs off the main thread once it is taken. What
    // `work` throws is thrown here.
    void runHolding(const std::function<void()> &work);

private:
    [[noreturn]] void throwNotMade() const;

    QString mFile;
    QLockFile mLock;
};

// While one lives, the saves made on the main thread share one wait for other
// copies: the first save that has to wait may wait its whole time, and each
// after it only what is left of that, so once a wait gave up, the next save
// tries the lock once and gives up too. Only the time spent waiting for locks
// counts: the time between the saves (the user answering their questions) does
// not. A quit and the end of the desktop session make one, so that their saves
// (data files, settings, protectors) do not each wait the full time again for
// a copy that holds their locks.
class OneWaitForOtherCopies {
public:
    OneWaitForOtherCopies();
    ~OneWaitForOtherCopies();
    OneWaitForOtherCopies(const OneWaitForOtherCopies &) = delete;
    OneWaitForOtherCopies &operator=(const OneWaitForOtherCopies &) = delete;
};

// Removes the empty locks beside `file` ("<file>.lock" and the second lock
// "<file>.lock.rmlock" made while clearing one whose owner has gone; the name
// cut and hashed where it would not fit, as NameBeside does) that a
// writer killed between making one and writing its process id into it left:
// the lock would otherwise be taken for a live writer's for half a minute. One
// made less than a second ago is given that second to be filled first.
void ClearEmptyLocks(const QString &file);

// Why no file can be made beside `file` just now, as the error a save of it
// gives, naming `file`: what NotWritableReason tells, else the system's answer
// to making and writing a small file in its folder ("61: Disk full" on a disk
// without room). Nothing when one can be made.
std::optional<AppError> FileBesideRefused(const QString &file);
