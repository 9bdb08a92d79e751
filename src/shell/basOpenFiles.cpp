#include "basOpenFiles.h"

#include "AppError.h"

#include <QSet>
#include <array>
#include <vector>

QString IdKey(qint32 id)
{
    return QString::number(id) + QLatin1Char('~');
}

namespace {

// The three log collections of a data set, in the order they are numbered.
std::array<LogCollection *, 3> logCollections(clsInsData &dataSet)
{
    return {&dataSet.Locations, &dataSet.Octaves, &dataSet.ThirdOctaves};
}

// The counters of the five kinds: the largest identifier of each among all open files.
struct Counters {
    int file = 0;
    int dataSet = 0;
    std::array<int, 3> log = {0, 0, 0};

    static int next(int &counter)
    {
        if (counter >= kLargestId)
            throw AppError(ErrOverflow);
        return ++counter;
    }
};

Counters largestIds(const FileCollection &files)
{
    Counters c;
    for (const auto &f : files) {
        c.file = std::max(c.file, int(f.item->FileId));
        for (const auto &d : f.item->InstrumentDatas) {
            c.dataSet = std::max(c.dataSet, int(d.item->InsDataId));
            const auto logs = logCollections(*d.item);
            for (std::size_t k = 0; k < logs.size(); ++k)
                for (const auto &l : *logs[k])
                    c.log[k] = std::max(c.log[k], int(l.item->LogId));
        }
    }
    return c;
}

// The keys a collection holds, as the re-keying goes along: each member in turn
// gives up its key and takes the key of its (possibly new) identifier.
template <typename T>
QSet<QString> keysOf(const KeyedCollection<T> &collection)
{
    QSet<QString> keys;
    for (const auto &e : collection)
        if (!e.key.isEmpty())
            keys.insert(e.key);
    return keys;
}

// A file or data set keeps a non-zero identifier; its key must be free.
int keptOrNewId(int id, int &counter, const QString &oldKey, QSet<QString> &keys)
{
    keys.remove(oldKey);
    if (id == 0)
        id = Counters::next(counter);
    if (keys.contains(IdKey(id)))
        throw AppError(ErrDuplicateKey);
    keys.insert(IdKey(id));
    return id;
}

// A log keeps its identifier unless another log of its collection holds that key.
int logId(int id, int &counter, const QString &oldKey, QSet<QString> &keys)
{
    keys.remove(oldKey);
    if (id == 0 || keys.contains(IdKey(id)))
        id = Counters::next(counter);
    keys.insert(IdKey(id));
    return id;
}

// The identifiers one file's objects will carry.
struct DataSetPlan {
    int id = 0;
    std::array<std::vector<int>, 3> logIds;
};
struct FilePlan {
    int index = 0;   // 1-based position in the open files
    int id = 0;
    std::vector<DataSetPlan> dataSets;
};

FilePlan planFile(const FileCollection &files, int index, Counters &counters, QSet<QString> &fileKeys)
{
    const clsFile &file = *files.item(index);
    FilePlan plan;
    plan.index = index;
    plan.id = keptOrNewId(file.FileId, counters.file, files.keyAt(index), fileKeys);

    QSet<QString> dataSetKeys = keysOf(file.InstrumentDatas);
    for (int j = 1; j <= file.InstrumentDatas.count(); ++j) {
        clsInsData &dataSet = *file.InstrumentDatas.item(j);
        DataSetPlan d;
        d.id = keptOrNewId(dataSet.InsDataId, counters.dataSet, file.InstrumentDatas.keyAt(j), dataSetKeys);
        const auto logs = logCollections(dataSet);
        for (std::size_t k = 0; k < logs.size(); ++k) {
            QSet<QString> logKeys = keysOf(*logs[k]);
            for (int n = 1; n <= logs[k]->count(); ++n)
                d.logIds[k].push_back(logId(logs[k]->item(n)->LogId, counters.log[k], logs[k]->keyAt(n), logKeys));
        }
        plan.dataSets.push_back(std::move(d));
    }
    return plan;
}

// The same members in the same order, keyed anew: the key of each member comes
// from keyAt(1-based position); an empty key leaves the member without one.
template <typename T, typename KeyAt>
void rekey(KeyedCollection<T> &collection, KeyAt keyAt)
{
    KeyedCollection<T> fresh;
    for (int i = 1; i <= collection.count(); ++i)
        fresh.add(collection.item(i), keyAt(i));
    collection = std::move(fresh);
}

void applyPlan(FileCollection &files, const FilePlan &plan)
{
    clsFile &file = *files.item(plan.index);
    file.FileId = qint16(plan.id);
    for (int j = 1; j <= file.InstrumentDatas.count(); ++j) {
        const DataSetPlan &d = plan.dataSets[std::size_t(j - 1)];
        clsInsData &dataSet = *file.InstrumentDatas.item(j);
        dataSet.InsDataId = qint16(d.id);
        const auto logs = logCollections(dataSet);
        for (std::size_t k = 0; k < logs.size(); ++k) {
            for (int n = 1; n <= logs[k]->count(); ++n)
                logs[k]->item(n)->LogId = qint16(d.logIds[k][std::size_t(n - 1)]);
            rekey(*logs[k], [&](int n) { return IdKey(d.logIds[k][std::size_t(n - 1)]); });
        }
    }
    rekey(file.InstrumentDatas, [&](int j) { return IdKey(plan.dataSets[std::size_t(j - 1)].id); });
}

} // namespace

void AssignUniqueIDs(bool blnLastFileOnly, qint16 intFileId)
{
    FileCollection &files = gColFiles;
    Counters counters = largestIds(files);
    QSet<QString> fileKeys = keysOf(files);

    // First work out every identifier (which raises before anything changes)...
    std::vector<FilePlan> plans;
    const int n = files.count();
    for (int i = blnLastFileOnly ? n : 1; i <= n; ++i) {
        if (intFileId > 0 && files.item(i)->FileId != intFileId)
            continue;
        plans.push_back(planFile(files, i, counters, fileKeys));
        if (intFileId > 0 || blnLastFileOnly)
            break;
    }
    if (plans.empty())
        return;

    // ...then give them out.
    for (const FilePlan &plan : plans)
        applyPlan(files, plan);
    rekey(files, [&](int i) {
        for (const FilePlan &plan : plans)
            if (plan.index == i)
                return IdKey(plan.id);
        return files.keyAt(i);
    });
}

bool NoLogsBusy(const FileCollection &files)
{
    for (const auto &f : files)
        for (const auto &d : f.item->InstrumentDatas)
            for (const LogCollection *logs : logCollections(*d.item))
                for (const auto &l : *logs)
                    if (l.item->IsLoadingIntervals() || l.item->IsRecalculating())
                        return false;
    return true;
}

qint32 NodeKeyFileNumber(const QString &nodeKey)
{
    const qsizetype at = nodeKey.indexOf(QLatin1Char('F'));
    if (at < 0)
        return -1;
    qint32 number = 0;
    for (qsizetype i = at + 1; i < nodeKey.size() && nodeKey.at(i).isDigit() && number <= kLargestId; ++i)
        number = number * 10 + nodeKey.at(i).digitValue();
    return number;
}

std::shared_ptr<clsFile> FileOfNodeKey(const QString &nodeKey)
{
    const qsizetype at = nodeKey.indexOf(QLatin1Char('F'));
    if (at < 0)
        return nullptr;
    return gColFiles.value(nodeKey.mid(at + 1) + QLatin1Char('~'));
}
