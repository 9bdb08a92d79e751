#pragma once
// Two copies of the program that keep the same file take turns at saving it: a
// save that reads the file as it is now, merges its own changes into it and puts
// the result in place does all three while it holds the file's lock, the file
// "<file>.lock" beside it: beside the file the path names, links followed
// (SaveTargetPath), so that copies that opened one file through a link and by
// its own name take the same lock. The program's settings saves take it too.
//
// A lock of the program is never empty and never anything but the program's:
// it is written whole before it bears its name (where the file system makes
// unnamed files), and holds what tells whether its writer still lives (its
// process id, program, machine and the machine's start, as a QLockFile lists
// them, so that an older copy of the program reads it as a lock) and a last line
// that marks it as the program's own: a hash of all that and of the lock's name.
// Its writer holds the system's lock on it (flock) for as long as it holds it.
// A lock whose writer has gone (the system's lock free, and its process ended
// or the lock older than half a minute) is taken over at once; one whose writer
// still runs (a copy stopped with Ctrl+Z while it saves) is waited for only so
// long. Anything else of the lock's name (a user's own file, empty or not, a
// folder, a link, a file this copy cannot read, a lock of an older copy that
// no longer holds it) is never taken for a lock: the save stops, naming it, and
// it stays as it is.

#include "AppError.h"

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

// For tests: the locks are made by their name, as on a file system that makes
// no unnamed files, and `made` runs with each lock's path the moment it bears
// it, before its writer holds the system's lock on it (what another copy may do
// then). SetSaveLocksMadeByName({}) sets it back.
void SetSaveLocksMadeByName(std::function<void(const QString &lock)> made);

// For tests: how many locks this process has written whole (its text on the
// disk) so far, whether or not each then bore the lock's name.
int SaveLocksWritten();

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
    // writable: <file>"); one still held after the wait raises 75 saying so;
    // a file of the lock's name that is not a lock of the program raises 75
    // naming that file, which stays.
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
    // then waits for it); a lock that cannot be made, or a file of its name
    // that is none, raises as take does.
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
    enum class Found { Gone, Held, Cleared, NotOurs };
    // Makes the lock; false when a file of its name is there, or another copy
    // opened the one it made before it held it.
    bool make();
    // What stands under the lock's name, a lock whose writer has gone removed.
    Found look() const;
    // tryTake; `lookFirst`: looks at what bears the lock's name before it makes
    // one, so that a wait writes and flushes no lock while another copy holds it.
    bool takeIfFree(bool lookFirst);
    // Waits up to `limit` for the lock, looking again every moment.
    bool waitFor(std::chrono::milliseconds limit);
    // After a first try found the lock held: waits for it up to `wait` (what is
    // left of the wait shared), else raises that another copy holds it.
    void waitTaking(std::chrono::milliseconds wait);
    [[noreturn]] void throwNotMade() const;
    [[noreturn]] void throwNotOurs() const;

    QString mFile;
    QString mName;   // the lock's path
    int mFd = -1;    // the lock, while taken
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

// Why no file can be made beside `file` just now, as the error a save of it
// gives, naming `file`: what NotWritableReason tells, else the system's answer
// to making and writing a small file in its folder ("61: Disk full" on a disk
// without room). Nothing when one can be made.
std::optional<AppError> FileBesideRefused(const QString &file);
