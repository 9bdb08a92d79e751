#include "basPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QString gProgramDataOverride;
}

QString ProgramDataFolder()
{
    if (!gProgramDataOverride.isEmpty())
        return gProgramDataOverride;
    // Installed: <prefix>/bin/program beside <prefix>/share/corvexpro.
    const QString installed = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/corvexpro"));
    if (QDir(installed).exists())
        return QDir::cleanPath(installed);
    // Run from the build tree: the data folder of the sources.
    return QStringLiteral(CORVEX_SOURCE_DATA_DIR);
}

void SetProgramDataFolder(const QString &folder)
{
    gProgramDataOverride = folder;
}

QString UserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
