// The download of each instrument family. A family whose protocol this program
// does not speak yet says so, rather than filing an empty data set.

#include "clsInsData.h"

#include "basStrings.h"

namespace {

QString notSupported(const QString &name)
{
    return ReplaceIfPresent(LoadResStringEx(19006), QStringLiteral("^"), name);
}

} // namespace

QString clsInsData::DownloadMarletLogs() { return notSupported(mStrInsName); }
QString clsInsData::DownloadTaveraLogs() { return notSupported(mStrInsName); }
QString clsInsData::DownloadTaveraLogsV1() { return notSupported(mStrInsName); }
QString clsInsData::DownloadBrevanLogs() { return notSupported(mStrInsName); }
QString clsInsData::DownloadGradwellLogs() { return notSupported(mStrInsName); }
QString clsInsData::DownloadOldNimbetLogs() { return notSupported(mStrInsName); }
