#include "basRecentFiles.h"

#include "basRegistry.h"

#include <QDir>
#include <QFileInfo>

QList<std::shared_ptr<clsFile>> gColRecentFiles;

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
        auto file = std::make_shared<clsFile>();
        file->FileName = name;
        gColRecentFiles.append(file);
    }
}

void SaveRecentFiles(QSettings &settings)
{
    for (int n = 1; n <= kRecentFilesShown; ++n)
        SaveSetting(settings, kSection, lastFileKey(n),
                    n <= gColRecentFiles.size() ? gColRecentFiles.at(n - 1)->FileName : QString());
}

void PutFirstInRecentFiles(const std::shared_ptr<clsFile> &file)
{
    for (qsizetype i = 0; i < gColRecentFiles.size(); ++i) {
        if (gColRecentFiles.at(i) == file || SameFilePath(gColRecentFiles.at(i)->FileName, file->FileName)) {
            gColRecentFiles.removeAt(i);
            break;
        }
    }
    gColRecentFiles.prepend(file);
    while (gColRecentFiles.size() > kRecentFilesShown)
        gColRecentFiles.removeLast();
}

bool SameFilePath(const QString &a, const QString &b)
{
    if (!a.contains(QLatin1Char('/')) || !b.contains(QLatin1Char('/')))
        return false;
    return a == b || canonical(a) == canonical(b);
}
