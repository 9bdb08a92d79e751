// Downloads of the instrument families that speak the binary protocol.

#include "clsInsData.h"

#include "basStrings.h"

QString clsInsData::DownloadTaveraLogs()
{
    return ReplaceIfPresent(LoadResStringEx(19006), QStringLiteral("^"), mStrInsName);
}

QString clsInsData::DownloadTaveraLogsV1()
{
    return ReplaceIfPresent(LoadResStringEx(19006), QStringLiteral("^"), mStrInsName);
}

QString clsInsData::DownloadBrevanLogs()
{
    return ReplaceIfPresent(LoadResStringEx(19006), QStringLiteral("^"), mStrInsName);
}
