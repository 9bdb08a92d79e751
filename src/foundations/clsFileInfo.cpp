/*
 * Fills one file's details from the file system.
 */
#include "clsFileInfo.h"

#include "AppError.h"
#include "clsDate.h"

#include <QFileInfo>

void clsFileInfo::setName(const QString &NewName)
{
    const QFileInfo info(NewName);
    if (NewName.isEmpty() || !info.exists() || info.isDir())
        throw AppError(ErrFileNotFound, QStringLiteral("File not found: ") + NewName);
    mSize = info.size();
    mName = NewName;
    mModified = DateValueFromDateTime(info.lastModified());
    const QString fileName = info.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Taken from the file name only, so "a.b/c" has no extension and ".profile" has "profile".
    mExtension = dot < 0 ? QString() : fileName.mid(dot + 1);
}
