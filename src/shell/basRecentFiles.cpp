#include "basRecentFiles.h"

#include "basRegistry.h"

#include <QDir>
#include <QFileInfo>

QList<RecentFile> gColRecentFiles;

namespace {
const QString kSection = QStringLiteral("Preferences");

QString lastFileKey(int n)
{
    return QStringLiteral("LastFile") + QString::number(n);
}

QString canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : resolved;
}
} // namespace

void ReadRecentFiles(QSettings &settings)
{
    gColRecentFiles.clear();
    for (int n = 1; n <= kRecentFilesShown; ++n) {
        const QString name = GetSetting(settings, kSection, lastFileKey(n), QString());
        if (name.isEmpty())
            break;
        gColRecentFiles.append(RecentFile{name, {}});
    }
}

void SaveRecentFiles(QSettings &settings)
{
    for (int n = 1; n <= kRecentFilesShown; ++n)
        SaveSetting(settings, kSection, lastFileKey(n),
                    n <= gColRecentFiles.size() ? gColRecentFiles.at(n - 1).Path() : QString());
}

QString RecentFile::Path() const
{
    const std::shared_ptr<const clsFile> open = OpenFile.lock();
    return open ? open->FileName : FileName;
}

QString RecentFile::ShortenedFileName() const
{
    const QString path = Path();
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void PutFirstInRecentFiles(const std::shared_ptr<clsFile> &file)
{
    for (qsizetype i = 0; i < gColRecentFiles.size(); ++i) {
        const RecentFile &entry = gColRecentFiles.at(i);
        if (entry.OpenFile.lock() == file || SameFilePath(entry.Path(), file->FileName)) {
            gColRecentFiles.removeAt(i);
            break;
        }
    }
    gColRecentFiles.prepend(RecentFile{file->FileName, file});
    while (gColRecentFiles.size() > kRecentFilesShown)
        gColRecentFiles.removeLast();
}

void KeepRecentFilePath(const clsFile &file)
{
    for (RecentFile &entry : gColRecentFiles)
        if (entry.OpenFile.lock().get() == &file)
            entry.FileName = file.FileName;
}

bool SameFilePath(const QString &a, const QString &b)
{
    if (!a.contains(QLatin1Char('/')) || !b.contains(QLatin1Char('/')))
        return false;
    return a == b || canonical(a) == canonical(b);
}
