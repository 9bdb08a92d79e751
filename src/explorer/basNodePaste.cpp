#include "basNodePaste.h"

#include "NodeKeys.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using Logs = std::vector<std::shared_ptr<clsLog>>;
using DataSetPtr = std::shared_ptr<clsInsData>;

// The logs as they are now: appending to a collection while walking it would
// walk what was just appended.
Logs snapshot(const LogCollection &logs)
{
    Logs out;
    for (const auto &entry : logs)
        out.push_back(entry.item);
    return out;
}

Logs allLogs(const clsInsData &dataSet)
{
    Logs out;
    for (const LogCollection *c : {&dataSet.Locations, &dataSet.Octaves, &dataSet.ThirdOctaves})
        for (const auto &entry : *c)
            out.push_back(entry.item);
    return out;
}

// The first data set of a file with the given instrument serial (exact), or none.
DataSetPtr receiverIn(const clsFile &file, const QString &serial)
{
    return file.DataSetOfSerial(serial);
}

void appendLogs(clsInsData &receiver, const Logs &logs, bool blnCut, qint16 intAfter)
{
    for (const auto &log : logs)
        receiver.append(log, blnCut, intAfter);
}

// A data set with the identity of another and no logs yet, added at the end of a
// file (without a key: the numbering that follows gives it one).
void appendNewDataSet(clsFile &file, const clsInsData &identity, const Logs &logs, bool blnCut)
{
    auto dataSet = std::make_shared<clsInsData>();
    dataSet->Copy(identity, false);
    dataSet->InsDataId = 0;
    appendLogs(*dataSet, logs, blnCut, 0);
    file.InstrumentDatas.add(dataSet);
}

QString idKey(qint32 id)
{
    return QString::number(id) + QLatin1Char('~');
}

void removeDataSet(clsFile &file, const clsInsData &dataSet)
{
    const QString key = idKey(dataSet.InsDataId);
    if (file.InstrumentDatas.contains(key))
        file.InstrumentDatas.remove(key);
}

// A data set left without logs by a move goes from its file.
void removeIfEmpty(clsFile &file, const clsInsData &dataSet)
{
    if (dataSet.LogCount() == 0)
        removeDataSet(file, dataSet);
}

bool isTag(QChar tag, std::initializer_list<QChar> tags)
{
    for (QChar t : tags)
        if (tag == t)
            return true;
    return false;
}

bool pasteFile(const NodeObjects &s, const NodeObjects &t, bool blnCut)
{
    // Moving a file's data sets into the same file would fold each into itself
    // and then remove them all.
    if (blnCut && s.file == t.file)
        return false;
    std::vector<DataSetPtr> dataSets;
    for (const auto &entry : s.file->InstrumentDatas)
        dataSets.push_back(entry.item);
    for (const DataSetPtr &d : dataSets) {
        if (const DataSetPtr receiver = receiverIn(*t.file, d->InsSerial))
            appendLogs(*receiver, allLogs(*d), blnCut, 0);
        else
            t.file->append(d, blnCut, 0);
    }
    if (blnCut)
        s.file->InstrumentDatas.clear();
    return true;
}

bool pasteDataSet(const NodeObjects &s, const NodeObjects &t, QChar targetTag, bool blnCut)
{
    const DataSetPtr receiver = receiverIn(*t.file, s.dataSet->InsSerial);
    if (receiver == s.dataSet && blnCut)
        return false;   // its logs would move into itself and then go with it
    if (receiver) {
        appendLogs(*receiver, allLogs(*s.dataSet), blnCut, 0);
    } else {
        const qint16 after = targetTag == NodeTag::DataSet ? t.dataSet->InsDataId : 0;
        t.file->append(s.dataSet, blnCut, after);
    }
    if (blnCut)
        removeDataSet(*s.file, *s.dataSet);
    return true;
}

bool pasteLog(const NodeObjects &s, const NodeObjects &t, QChar sourceTag, QChar targetTag, bool blnCut)
{
    const qint16 after = targetTag == sourceTag ? t.log->LogId : 0;
    if (const DataSetPtr receiver = receiverIn(*t.file, s.dataSet->InsSerial))
        receiver->append(s.log, blnCut, after);
    else
        appendNewDataSet(*t.file, *s.dataSet, {s.log}, blnCut);
    if (blnCut) {
        // The log moved into its own data set is there twice now: once under its
        // key where it was, once without a key where it goes. The old place goes.
        LogCollection *from = CollectionOfTag(*s.dataSet, sourceTag);
        const QString key = idKey(s.log->LogId);
        if (from && from->contains(key))
            from->remove(key);
        removeIfEmpty(*s.file, *s.dataSet);
    }
    return true;
}

bool pasteList(const NodeObjects &s, const NodeObjects &t, QChar sourceTag, QChar targetTag, bool blnCut)
{
    LogCollection *from = CollectionOfTag(*s.dataSet, sourceTag);
    if (!from)
        return false;
    const Logs logs = snapshot(*from);
    const DataSetPtr receiver = receiverIn(*t.file, s.dataSet->InsSerial);
    if (receiver == s.dataSet && blnCut)
        return false;   // the list would move into itself and then be emptied
    const qint16 after = targetTag == LogTagOfListTag(sourceTag) ? t.log->LogId : 0;
    if (receiver)
        appendLogs(*receiver, logs, blnCut, after);
    else
        appendNewDataSet(*t.file, *s.dataSet, logs, blnCut);
    if (blnCut) {
        from->clear();
        removeIfEmpty(*s.file, *s.dataSet);
    }
    return true;
}

} // namespace

bool IsValidPasteTarget(const QString &strPrevNode, const QString &strNewNode)
{
    if (strPrevNode.isEmpty() || strNewNode.isEmpty() || strPrevNode == strNewNode)
        return false;
    bool sourceFound = false, targetFound = false;
    FindNodeObjects(strPrevNode, &sourceFound);
    FindNodeObjects(strNewNode, &targetFound);
    if (!sourceFound || !targetFound)
        return false;

    const QChar s = NodeKeyTag(strPrevNode);
    const QChar t = NodeKeyTag(strNewNode);
    if (s == NodeTag::File)
        return t == NodeTag::File;
    if (s == NodeTag::DataSet)
        return isTag(t, {NodeTag::File, NodeTag::DataSet});
    for (QChar list : {NodeTag::BroadbandList, NodeTag::OctaveList, NodeTag::ThirdOctaveList}) {
        const QChar log = LogTagOfListTag(list);
        if (s == list || s == log)
            return isTag(t, {NodeTag::File, NodeTag::DataSet, list, log});
    }
    return false;
}

bool PasteNodeObjects(const QString &strPrevNode, const QString &strNewNode, bool blnCut)
{
    bool sourceFound = false, targetFound = false;
    const NodeObjects s = FindNodeObjects(strPrevNode, &sourceFound);
    const NodeObjects t = FindNodeObjects(strNewNode, &targetFound);
    if (!sourceFound || !targetFound)
        return false;

    const QChar sourceTag = NodeKeyTag(strPrevNode);
    const QChar targetTag = NodeKeyTag(strNewNode);
    const bool onFileOrDataSet = isTag(targetTag, {NodeTag::File, NodeTag::DataSet});

    bool pasted = false;
    if (sourceTag == NodeTag::File) {
        pasted = targetTag == NodeTag::File && pasteFile(s, t, blnCut);
    } else if (sourceTag == NodeTag::DataSet) {
        pasted = onFileOrDataSet && pasteDataSet(s, t, targetTag, blnCut);
    } else if (IsLogNodeKey(strPrevNode)) {
        const bool allowed = onFileOrDataSet || targetTag == sourceTag || targetTag == ListTagOfLogTag(sourceTag);
        pasted = allowed && pasteLog(s, t, sourceTag, targetTag, blnCut);
    } else if (IsLogListNodeKey(strPrevNode)) {
        const bool allowed = onFileOrDataSet || targetTag == sourceTag || targetTag == LogTagOfListTag(sourceTag);
        pasted = allowed && pasteList(s, t, sourceTag, targetTag, blnCut);
    }
    // The file pasted into holds more now, and the one moved from less.
    if (pasted) {
        t.file->MarkChanged();
        if (blnCut)
            s.file->MarkChanged();
    }
    return pasted;
}

std::vector<std::shared_ptr<clsLog>> LogsOfNode(const QString &strNode)
{
    bool found = false;
    const NodeObjects node = FindNodeObjects(strNode, &found);
    if (!found)
        return {};
    const QChar tag = NodeKeyTag(strNode);
    if (IsLogNodeKey(strNode))
        return {node.log};
    if (IsLogListNodeKey(strNode)) {
        const LogCollection *list = CollectionOfTag(*node.dataSet, tag);
        return list ? snapshot(*list) : Logs();
    }
    if (tag == NodeTag::DataSet)
        return allLogs(*node.dataSet);
    Logs logs;
    if (tag == NodeTag::File)
        for (const auto &entry : node.file->InstrumentDatas)
            for (const auto &log : allLogs(*entry.item))
                logs.push_back(log);
    return logs;
}
