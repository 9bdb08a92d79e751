#pragma once
// What the fuzz targets share: a program-like environment (application object,
// branding, the real background worker, a shell that only records messages,
// settings and files in a temporary folder), opening a file the way the shell
// does, and the checks every reader must pass:
//   - a refused input keeps nothing and says why, and intervals that could not be
//     loaded are told;
//   - an accepted input saves, and the saved file opens again with the same logs.
// With the environment variable FUZZ_SAME_CONTENT=1 the reopened file must also
// hold exactly the content that was saved (every value, flag and text); without
// it, the same data sets, logs and interval counts.
// A failed check prints what went wrong and aborts, which the fuzzer reports as a
// crash and the replay as a failed test.

#include "ShellServices.h"
#include "clsFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace fuzz {

// Sets up the environment once per process (called from LLVMFuzzerInitialize).
void Initialize();

// The input's bytes.
inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Writes bytes to a file in the run's temporary folder under this name.
QString WriteFile(const QString &name, const QByteArray &bytes);
// A path in the run's temporary folder.
QString TempPath(const QString &name);

// Reports a failed check and aborts.
[[noreturn]] void Fail(const QString &what);
inline void Check(bool condition, const QString &what)
{
    if (!condition)
        Fail(what);
}

// The messages the lower layers showed since the last call.
QList<QString> TakeMessages();

// Brings every log of the file to rest: starts the loading of intervals still to
// load and lets events run until no log loads or recalculates (aborts after a
// minute). Answers false when a log could not load all its intervals (the file
// then refuses to be saved, which is a refusal with a reason, not a fault); what
// the load told the user is among the messages.
bool Settle(clsFile &file);

// Opens the input as a file with this extension, as the shell does, and checks
// the file: refused keeps nothing, accepted saves and opens again the same.
void CheckFileInput(const QByteArray &bytes, const char *extension);

// Saves an opened (settled) file under a new name, opens that again and checks
// that it holds the same logs (and, with FUZZ_SAME_CONTENT=1, the same content).
void CheckSavesAndReopens(clsFile &file);

// The data sets of a file with their logs' names, modes and interval counts.
QString Outline(clsFile &file);

} // namespace fuzz
