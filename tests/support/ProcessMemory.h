#pragma once
// What the test process holds in memory and has read and written, as the
// kernel counts it, for tests that bound what reading a large file costs; and whether AddressSanitizer,
// which changes what allocations cost and whether they may fail, is built in.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace processmemory {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// A size line of /proc/self/status ("VmHWM", "VmRSS"), in bytes; 0 when unknown.
inline qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The peak resident size of the process, in bytes; 0 when unknown.
inline qint64 peakResidentBytes()
{
    return statusBytes("VmHWM");
}

// The present resident size of the process, in bytes; 0 when unknown.
inline qint64 residentBytes()
{
    return statusBytes("VmRSS");
}

// Starts the peak resident size afresh from the present size; false where the
// system offers no way to.
inline bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A count of /proc/self/io ("rchar", "wchar"): the bytes this process has
// read or written through read(), write() and their kin so far, whatever the
// file (one made unnamed too); -1 when unknown.
inline qint64 ioBytes(const char *field)
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toLongLong();
    return -1;
}

} // namespace processmemory
