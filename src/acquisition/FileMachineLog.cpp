// Reading machine-log text, from a file or from a logger's download reply.

#include "clsFile.h"

#include "basStrings.h"

clsFile::ReaderResult clsFile::readMachineLog(const QString &)
{
    ReaderResult r;
    r.error = LoadResStringEx(19002);
    return r;
}

clsFile::ReaderResult clsFile::OpenMachineLogFile()
{
    return readMachineLog(QString());
}

bool clsFile::FileOpenLog(QString &strMsg, const QString &strDataStream)
{
    ReaderResult r = readMachineLog(strDataStream);
    if (!r.ok) {
        strMsg = r.error;
        return false;
    }
    for (const auto &dataSet : r.dataSets)
        InstrumentDatas.add(dataSet);
    mBlnOldStyle = true;
    return true;
}

bool clsFile::FileOpenLogFile(QString &strMsg)
{
    ReaderResult r = OpenMachineLogFile();
    if (!r.ok) {
        strMsg = r.error;
        return false;
    }
    for (const auto &dataSet : r.dataSets)
        InstrumentDatas.add(dataSet);
    mBlnOldStyle = true;
    return true;
}
