// The settings file. Whatever it holds, reading it never fails and leaves every
// value in its range; what was read, saved and read again is the same, to the
// last digit and character.

#include "FuzzSupport.h"

#include "basRegistry.h"
#include "clsOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A folder of its own for each input: the settings layer keeps what it read of
    // a file, and a file rewritten within the same second may look unchanged.
    static int run = 0;
    const QSettings::Format format = OpenSettings()->format();
    QSettings::setPath(format, QSettings::UserScope, fuzz::TempPath(QStringLiteral("settings/%1").arg(++run)));
    const QString path = OpenSettings()->fileName();
    QDir().mkpath(QFileInfo(path).path());
    fuzz::WriteFile(QDir(fuzz::TempPath(QString())).relativeFilePath(path), fuzz::Bytes(data, size));

    clsOptions first;
    first.GetFromRegistry();
    const clsLogOptions &lo = first.objLogOptions();
    fuzz::Check(lo.ChartLineWidth >= 10 && lo.ChartLineWidth <= 60,
                QStringLiteral("line width %1 read").arg(lo.ChartLineWidth));
    for (const clsFont *font : {&lo.ChartNoteFont, &lo.ChartLegendFont, &lo.ChartAxisTitleFont, &lo.ChartTitleFont})
        fuzz::Check(font->Size >= 1 && font->Size <= 144, QStringLiteral("font size %1 read").arg(double(font->Size)));

    // Every setting written, not only those changed since reading.
    const auto saveAll = [](const clsOptions &options) {
        const auto settings = OpenSettings();
        options.SaveToRegistry(*settings);
        FlushSettings(*settings);
    };
    saveAll(first);
    const QByteArray saved = fileBytes(path);
    clsOptions second;
    second.GetFromRegistry();
    saveAll(second);
    const QByteArray again = fileBytes(path);
    if (again != saved)
        fuzz::Fail(QStringLiteral("settings read back differently:\n--- saved\n%1\n--- saved after reading\n%2")
                       .arg(QString::fromUtf8(saved), QString::fromUtf8(again)));
    QFile::remove(path);
    return 0;
}
