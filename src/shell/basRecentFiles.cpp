/*
 * Keeps the recent-files list in memory and merges it into the stored entries LastFile1 onwards
 * under "Preferences", so that names another copy of the program stored since this copy read the
 * list are not lost. ReadRecentFiles records what was read. PutFirstInRecentFiles and
 * KeepRecentFilePath change the entries as files are opened and saved under new names.
 * SaveRecentFiles writes this copy's changes first, then the stored names it neither listed nor
 * renamed away, cut to kRecentFilesShown.
 */
#include "basRecentFiles.h"

#include "basRegistry.h"


#include <algorithm>

QList<RecentFile> gColRecentFiles;

namespace {
const QString kSection = QStringLiteral("Preferences");

// The list as this copy read it, and the names this copy's entries had before
// their files were saved under other names.
QStringList gRecentFilesRead;
QStringList gRecentFilesRenamedFrom;

QString lastFileKey(int n)
{
    return QStringLiteral("LastFile") + QString::number(n);
}

} // namespace

namespace {

QStringList storedList(QSettings &settings)
{
    QStringList names;
    for (int n = 1; n <= kRecentFilesShown; ++n) {
        const QString name = GetSetting(settings, kSection, lastFileKey(n), QString());
        // The list ends at the first empty entry, so names after a gap are never read.
        if (name.isEmpty())
            break;
        names.append(name);
    }
    return names;
}

bool namesSameFile(const QString &a, const QString &b)
{
    return a == b || SameFilePath(a, b);
}

} // namespace

void ReadRecentFiles(QSettings &settings)
{
    gColRecentFiles.clear();
    gRecentFilesRenamedFrom.clear();
    gRecentFilesRead = storedList(settings);
    for (const QString &name : std::as_const(gRecentFilesRead))
        gColRecentFiles.append(RecentFile{name, {}});
}

namespace {

// What this copy changed in the list: the entries it put first or that were not
// in the list it read, in its order, and the old names of the files it renamed.
void ownChanges(QStringList &merged, QStringList &renamedFrom)
{
    renamedFrom = gRecentFilesRenamedFrom;
    for (const RecentFile &entry : std::as_const(gColRecentFiles)) {
        const QString path = entry.Path();
        // A non-empty PutPath marks an entry this copy put first. Entries read and left alone are
        // skipped here, so their stored position wins.
        if (!entry.PutPath.isEmpty() || !gRecentFilesRead.contains(path))
            merged.append(path);
        // The file was saved under another name after being put first: its old name must leave the
        // stored list.
        if (!entry.PutPath.isEmpty() && entry.PutPath != path)
            renamedFrom.append(entry.PutPath);
    }
}

} // namespace

bool RecentFilesChangedHere()
{
    QStringList merged, renamedFrom;
    ownChanges(merged, renamedFrom);
    return !merged.isEmpty() || !renamedFrom.isEmpty();
}

void SaveRecentFiles(QSettings &settings)
{
    QStringList merged, renamedFrom;
    ownChanges(merged, renamedFrom);
    const QStringList stored = storedList(settings);
    // Example: this copy read [A, B] and opened C, so merged is [C]; if the store now holds [D, A,
    // B], the result is [C, D, A, B].
    for (const QString &name : stored) {
        const auto same = [&name](const QString &other) { return namesSameFile(name, other); };
        if (std::none_of(merged.cbegin(), merged.cend(), same)
            && std::none_of(renamedFrom.cbegin(), renamedFrom.cend(), same))
            merged.append(name);
    }
    while (merged.size() > kRecentFilesShown)
        merged.removeLast();
    if (merged == stored)
        return;
    // Slots past the merged list are written empty, which also ends the next read.
    for (int n = 1; n <= kRecentFilesShown; ++n)
        SaveSetting(settings, kSection, lastFileKey(n), n <= merged.size() ? merged.at(n - 1) : QString());
}

QString RecentFile::Path() const
{
    const std::shared_ptr<const clsFile> open = OpenFile.lock();
    // The name follows the open file, so a save under a new name shows at once.
    return open ? open->FileName : FileName;
}

QString RecentFile::ShortenedFileName() const
{
    const QString path = Path();
    // Without a '/', lastIndexOf gives -1 and the whole path is kept.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void PutFirstInRecentFiles(const std::shared_ptr<clsFile> &file)
{
    for (qsizetype i = 0; i < gColRecentFiles.size(); ++i) {
        const RecentFile &entry = gColRecentFiles.at(i);
        if (entry.OpenFile.lock() == file || SameFilePath(entry.Path(), file->FileName)) {
            if (!entry.PutPath.isEmpty() && !namesSameFile(entry.PutPath, file->FileName))
                gRecentFilesRenamedFrom.append(entry.PutPath);
            gColRecentFiles.removeAt(i);
            break;
        }
    }
    gColRecentFiles.prepend(RecentFile{file->FileName, file, file->FileName});
    while (gColRecentFiles.size() > kRecentFilesShown)
        gColRecentFiles.removeLast();
}

void KeepRecentFilePath(const clsFile &file)
{
    for (RecentFile &entry : gColRecentFiles)
        if (entry.OpenFile.lock().get() == &file)
            entry.FileName = file.FileName;
}

