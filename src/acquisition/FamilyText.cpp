// Downloads of the instrument families that speak framed text.

#include "clsInsData.h"

#include "basStrings.h"

QString clsInsData::DownloadMarletLogs()
{
    return ReplaceIfPresent(LoadResStringEx(19006), QStringLiteral("^"), mStrInsName);
}

QString clsInsData::DownloadGradwellLogs()
{
    return ReplaceIfPresent(LoadResStringEx(19006), QStringLiteral("^"), mStrInsName);
}

QString clsInsData::DownloadOldNimbetLogs()
{
    return ReplaceIfPresent(LoadResStringEx(19006), QStringLiteral("^"), mStrInsName);
}
