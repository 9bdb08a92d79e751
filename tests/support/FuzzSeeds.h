#pragma once
// The inputs the tests build are the fuzz targets' seeds. When the environment
// variable CORVEX_FUZZ_SEEDS names a folder, each input a test hands to a reader
// is also written to <folder>/<target>/<content hash>; fuzz/collect-seeds then
// keeps the few that the fuzz targets need. Without the variable this does nothing.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

inline void KeepFuzzSeed(const char *target, const QByteArray &bytes)
{
    const QString root = qEnvironmentVariable("CORVEX_FUZZ_SEEDS");
    if (root.isEmpty())
        return;
    const QDir dir(QDir(root).filePath(QLatin1String(target)));
    if (!QDir().mkpath(dir.path()))
        return;
    QFile file(dir.filePath(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The target of a data file's reader, by the file's extension (nullptr: none).
inline const char *FuzzTargetOfFile(const QString &name)
{
    const QString ext = name.section(QLatin1Char('.'), -1).toLower();
    if (ext == QLatin1String("xml"))
        return "xml_file";
    if (ext == QLatin1String("hwp"))
        return "project_file";
    if (ext == QLatin1String("csv") || ext == QLatin1String("hwf") || ext == QLatin1String("hwo"))
        return "comma_file";
    if (ext == QLatin1String("hw2") || ext == QLatin1String("hw4"))
        return "sound_file";
    if (ext == QLatin1String("log"))
        return "machine_log";
    return nullptr;
}
