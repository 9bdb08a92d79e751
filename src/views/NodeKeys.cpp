/*
 * Builds Explorer node keys from tag letters and ids, classifies keys by their tag, and looks up
 * what a key names. The builders nest: a log key is its tag and log id followed by a data set key,
 * which itself ends in a file key. FindNodeObjects walks that nesting back. It takes the file id
 * after the first F, then the data set id, then the log id, and stops at the first lookup that
 * fails.
 */
#include "NodeKeys.h"

#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"

namespace {

// Every id is looked up with this tilde after it, so file id 3 is found under "3~" in gColFiles
// and the child collections.
const QString kTilde = QStringLiteral("~");

} // namespace

LogCollection *CollectionOfTag(clsInsData &dataSet, QChar tag)
{
    if (tag == NodeTag::Broadband || tag == NodeTag::BroadbandList)
        return &dataSet.Locations;
    if (tag == NodeTag::Octave || tag == NodeTag::OctaveList)
        return &dataSet.Octaves;
    if (tag == NodeTag::ThirdOctave || tag == NodeTag::ThirdOctaveList)
        return &dataSet.ThirdOctaves;
    return nullptr;
}

QChar NodeKeyTag(const QString &key)
{
    return key.isEmpty() ? QChar() : key.at(0);
}

bool IsLogNodeKey(const QString &key)
{
    const QChar t = NodeKeyTag(key);
    return t == NodeTag::Broadband || t == NodeTag::Octave || t == NodeTag::ThirdOctave;
}

bool IsLogListNodeKey(const QString &key)
{
    const QChar t = NodeKeyTag(key);
    return t == NodeTag::BroadbandList || t == NodeTag::OctaveList || t == NodeTag::ThirdOctaveList;
}

QChar ListTagOfLogTag(QChar logTag)
{
    if (logTag == NodeTag::Broadband)
        return NodeTag::BroadbandList;
    if (logTag == NodeTag::Octave)
        return NodeTag::OctaveList;
    if (logTag == NodeTag::ThirdOctave)
        return NodeTag::ThirdOctaveList;
    return QChar();
}

QChar LogTagOfListTag(QChar listTag)
{
    if (listTag == NodeTag::BroadbandList)
        return NodeTag::Broadband;
    if (listTag == NodeTag::OctaveList)
        return NodeTag::Octave;
    if (listTag == NodeTag::ThirdOctaveList)
        return NodeTag::ThirdOctave;
    return QChar();
}

QString FileNodeKey(qint16 fileId)
{
    return QString(NodeTag::File) + QString::number(fileId);
}

QString DataSetNodeKey(qint16 insDataId, qint16 fileId)
{
    return QString(NodeTag::DataSet) + QString::number(insDataId) + FileNodeKey(fileId);
}

QString LogListNodeKey(QChar listTag, qint16 insDataId, qint16 fileId)
{
    return QString(listTag) + QString::number(insDataId) + FileNodeKey(fileId);
}

QString LogNodeKey(QChar logTag, qint16 logId, qint16 insDataId, qint16 fileId)
{
    return QString(logTag) + QString::number(logId) + DataSetNodeKey(insDataId, fileId);
}

NodeObjects FindNodeObjects(const QString &key, bool *complete)
{
    NodeObjects found;
    // complete starts false, so every early return below reports an incomplete lookup.
    if (complete)
        *complete = false;
    const QChar tag = NodeKeyTag(key);
    // The first F separates the file part: for L7I12F3, p is 5 and the file id is "3".
    const qsizetype p = key.indexOf(NodeTag::File);
    if (p < 0)
        return found;
    found.file = gColFiles.value(key.mid(p + 1) + kTilde);
    if (!found.file)
        return found;
    if (tag == NodeTag::File) {
        if (complete)
            *complete = true;
        return found;
    }

    // The prefix before the file part: I12, X12 or L7I12.
    const QString prefix = key.left(p);
    const qsizetype q = prefix.indexOf(NodeTag::DataSet);
    QString dataSetId;
    if (tag == NodeTag::DataSet || IsLogNodeKey(key)) {
        if (q < 0)
            return found;
        dataSetId = prefix.mid(q + 1);
    } else if (IsLogListNodeKey(key)) {
        // A list key has no I: for Z12F3 the prefix is Z12 and the data set id is "12".
        dataSetId = prefix.mid(1);
    } else {
        return found;
    }
    found.dataSet = found.file->InstrumentDatas.value(dataSetId + kTilde);
    if (!found.dataSet)
        return found;
    if (!IsLogNodeKey(key)) {
        if (complete)
            *complete = true;
        return found;
    }

    LogCollection *logs = CollectionOfTag(*found.dataSet, tag);
    // The log id lies between the tag and the I: for prefix L7I12, q is 2 and mid(1, 1) gives "7".
    found.log = logs ? logs->value(prefix.mid(1, q - 1) + kTilde) : nullptr;
    if (complete)
        *complete = found.log != nullptr;
    return found;
}
