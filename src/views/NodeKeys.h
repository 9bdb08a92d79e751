#pragma once
// The keys of the Explorer tree's nodes. Every node names its object by a tag
// letter and the ids of the file, data set and log, never by position, so a key
// stays meaningful across rebuilds of the tree and between windows:
//
//   file        "F" FileId                          F3
//   data set    "I" InsDataId "F" FileId            I12F3
//   log list    "X"|"Y"|"Z" InsDataId "F" FileId    Z12F3
//   log         "L"|"O"|"T" LogId "I" InsDataId "F" FileId   L7I12F3
//
// Ids are digits only, so the first "F" and the first "I" after the tag
// separate them whatever their length. X/L are broadband, Y/O full octave and
// Z/T third octave. Objects are found in the open files (gColFiles) under their
// id followed by "~".

#include <QChar>
#include <QString>
#include <QtGlobal>
#include <memory>

class clsFile;
class clsInsData;
class clsLog;
template <typename T>
class KeyedCollection;

namespace NodeTag {
inline constexpr QChar File = u'F';
inline constexpr QChar DataSet = u'I';
inline constexpr QChar BroadbandList = u'X';
inline constexpr QChar Broadband = u'L';
inline constexpr QChar OctaveList = u'Y';
inline constexpr QChar Octave = u'O';
inline constexpr QChar ThirdOctaveList = u'Z';
inline constexpr QChar ThirdOctave = u'T';
}

// A node dragged out of the tree travels as this MIME type; its data is the
// node key as UTF-8. Drop targets take what the key names from the open files.
inline constexpr char kNodeKeyMimeType[] = "application/x-corvexpro-node-key";

// The tag letter of a key (a null character for an empty key).
QChar NodeKeyTag(const QString &key);
// The key names a broadband, full-octave or third-octave log.
bool IsLogNodeKey(const QString &key);
// The key names one of the three log lists of a data set.
bool IsLogListNodeKey(const QString &key);
// The list tag (X, Y, Z) that holds logs of a log tag (L, O, T), and back.
QChar ListTagOfLogTag(QChar logTag);
QChar LogTagOfListTag(QChar listTag);
// The collection of a data set that holds the logs of a log or list tag;
// nullptr for another tag.
KeyedCollection<std::shared_ptr<clsLog>> *CollectionOfTag(clsInsData &dataSet, QChar tag);

QString FileNodeKey(qint16 fileId);
QString DataSetNodeKey(qint16 insDataId, qint16 fileId);
QString LogListNodeKey(QChar listTag, qint16 insDataId, qint16 fileId);
QString LogNodeKey(QChar logTag, qint16 logId, qint16 insDataId, qint16 fileId);

// The objects a key names, as far as the key reaches and the lookups succeed.
struct NodeObjects {
    std::shared_ptr<clsFile> file;
    std::shared_ptr<clsInsData> dataSet;
    std::shared_ptr<clsLog> log;
};

// Looks the key's objects up in the open files. A lookup that fails (an object
// closed, deleted or cut since the key was made, or a malformed key) leaves that
// object and the ones below it empty; nothing is raised. `complete` tells
// whether every object the key names was found.
NodeObjects FindNodeObjects(const QString &key, bool *complete = nullptr);
