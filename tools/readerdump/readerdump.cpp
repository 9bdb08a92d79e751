// The reader check's program: lists the inputs, makes their neighbours, dumps
// what the readers make of each, and compares two dumps. scripts/compare-readers
// runs it; built against two versions of the readers, its dumps of the same
// inputs differ only where the readers do.
//
//   readerdump list ROOT OUTLIST [EXTRA-FOLDER...]
//       the data files under ROOT/tests/data and ROOT/fuzz/corpus and the extra
//       folders, with the kind each is read as, into OUTLIST
//   readerdump neighbours LIST FOLDER PER-FILE TOTAL OUTLIST [DUMP...]
//       neighbours of the text inputs of LIST, written into FOLDER, listed in
//       OUTLIST; the inputs the dumps say open take their share first
//   readerdump dump LIST [FROM]
//       every field each input of LIST (from the FROM-th, counting from 0) is read
//       as, to standard output
//   readerdump compare REV-DUMP WORK-DUMP REV-NAME [MAX-FIELDS]
//       the differences and their counts; exit status 0 when there are none,
//       1 when there are
// Exit status 2 is a wrong call.

#include "CompareDumps.h"
#include "DumpReading.h"
#include "Neighbours.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace readerdump;

namespace {

// The kind of a file: the reader its corpus folder names (nearest first), else
// its extension.
QString kindOf(const QString &relativePath)
{
    static const QMap<QString, QString> corpora = {
        {QStringLiteral("xml_file"), QStringLiteral(".xml")},     {QStringLiteral("project_file"), QStringLiteral(".hwp")},
        {QStringLiteral("comma_file"), QStringLiteral(".csv")},   {QStringLiteral("sound_file"), QStringLiteral(".hw2")},
        {QStringLiteral("machine_log"), QStringLiteral(".log")},  {QStringLiteral("tag_text_log"), QStringLiteral("taglog")},
        {QStringLiteral("instrument_replies"), QStringLiteral("replies")}};
    QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString name = parts.isEmpty() ? QString() : parts.takeLast();
    for (auto it = parts.crbegin(); it != parts.crend(); ++it)
        if (corpora.contains(*it))
            return corpora.value(*it);
    static const QStringList extensions = {QStringLiteral(".xml"), QStringLiteral(".hwp"), QStringLiteral(".csv"),
                                           QStringLiteral(".hwf"), QStringLiteral(".hwo"), QStringLiteral(".hw2"),
                                           QStringLiteral(".hw4"), QStringLiteral(".log")};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot).toLower();
    return extensions.contains(extension) ? extension : QString();
}

bool writeList(const QList<Input> &inputs, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const Input &input : inputs)
        file.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                       .arg(input.kind, input.label, input.path)
                       .arg(input.offset)
                       .arg(input.length)
                       .toUtf8());
    return true;
}

QList<Input> readList(const QString &path)
{
    QList<Input> inputs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return inputs;
    while (!file.atEnd()) {
        const QStringList parts = QString::fromUtf8(file.readLine()).chopped(1).split(QLatin1Char('\t'));
        if (parts.size() == 5)
            inputs.append(Input{parts.at(0), parts.at(1), parts.at(2), parts.at(3).toLongLong(), parts.at(4).toLongLong()});
    }
    return inputs;
}

void print(const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
}

int list(const QStringList &args)
{
    if (args.size() < 2)
        return 2;
    const QDir root(args.at(0));
    QList<Input> inputs;
    QMap<QString, int> byKind, notRead;
    const auto add = [&](const QString &given, const QString &labelPrefix) {
        const QString folder = QFileInfo(given).absoluteFilePath();
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(folder).relativeFilePath(it.next()));
        files.sort();
        for (const QString &relative : files) {
            const QString label = labelPrefix + relative;
            const QString kind = kindOf(label);
            if (kind.isEmpty() || !IsReadableKind(kind)) {
                ++notRead[QFileInfo(label).dir().path()];
                continue;
            }
            ++byKind[kind];
            inputs.append(Input{kind, label, QDir(folder).absoluteFilePath(relative)});
        }
    };
    for (const char *folder : {"tests/data", "fuzz/corpus"})
        add(root.filePath(QLatin1String(folder)), QLatin1String(folder) + QLatin1Char('/'));
    for (qsizetype i = 2; i < args.size(); ++i) {
        QString prefix = args.at(i);
        while (prefix.endsWith(QLatin1Char('/')))
            prefix.chop(1);
        add(args.at(i), prefix + QLatin1Char('/'));
    }
    if (!writeList(inputs, args.at(1)))
        return 1;
    QStringList kinds;
    for (auto it = byKind.constBegin(); it != byKind.constEnd(); ++it)
        kinds << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
    print(QStringLiteral("inputs: %1 (%2)").arg(inputs.size()).arg(kinds.join(QStringLiteral(", "))));
    for (auto it = notRead.constBegin(); it != notRead.constEnd(); ++it)
        print(QStringLiteral("not read (no data file, log or reply): %1 in %2").arg(it.value()).arg(it.key()));
    return 0;
}

// The labels of the inputs a dump says opened.
QSet<QString> openedIn(const QString &dumpPath)
{
    QSet<QString> opened;
    QFile file(dumpPath);
    if (!file.open(QIODevice::ReadOnly))
        return opened;
    QString label;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().chopped(1);
        if (line.startsWith("@@ "))
            label = QString::fromUtf8(line.mid(3));
        else if (line == "outcome\topened")
            opened.insert(label);
    }
    return opened;
}

int neighbours(const QStringList &args)
{
    if (args.size() < 5)
        return 2;
    NeighbourCounts counts;
    const QList<Input> inputs = readList(args.at(0));
    QSet<QString> opened;
    for (qsizetype i = 5; i < args.size(); ++i)
        opened.unite(openedIn(args.at(i)));
    const QList<Input> made = MakeNeighbours(inputs, opened, args.at(1), args.at(2).toInt(), args.at(3).toInt(), counts);
    if ((made.isEmpty() && counts.made > 0) || !writeList(made, args.at(4)))
        return 1;
    qint64 textOpened = 0;
    for (const Input &input : inputs)
        textOpened += IsTextKind(input.kind) && opened.contains(input.label) ? 1 : 0;
    print(QStringLiteral("neighbours: %1 of %2 text files, %3 of which open (left out: %4 the same bytes as another "
                         "input, %5 over a file's share of at most %6, %7 over %8 in all)")
              .arg(counts.made)
              .arg(counts.files)
              .arg(textOpened)
              .arg(counts.duplicates)
              .arg(counts.overPerFile)
              .arg(args.at(2))
              .arg(counts.overTotal)
              .arg(args.at(3)));
    return 0;
}

// How long one input may take before the run is stopped as hung (a log that
// does not come to rest stops it after a minute already).
constexpr int kSecondsPerInput = 180;
// The exit status of a run stopped so.
constexpr int kHungExit = 124;

int dump(const QStringList &args)
{
    if (args.isEmpty())
        return 2;
    const QList<Input> inputs = readList(args.at(0));
    const qsizetype from = args.size() > 1 ? args.at(1).toLongLong() : 0;
    InitializeReading();
    // A watchdog: an input that hangs ends the run, which the script tells. It
    // outlives this function (detached), so what it reads lives as long.
    static std::atomic<qint64> startedAt{0};
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const qint64 started = startedAt.load();
            const qint64 now = std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
            if (started != 0 && now - started > kSecondsPerInput)
                ::_exit(kHungExit);
        }
    }).detach();
    Record record(stdout);
    for (qsizetype i = from; i < inputs.size(); ++i) {
        startedAt = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
        DumpInput(inputs.at(i), record);
    }
    startedAt = 0;
    return 0;
}

int compare(const QStringList &args)
{
    if (args.size() < 3)
        return 2;
    const int maxFields = args.size() > 3 ? args.at(3).toInt() : 0;
    const qint64 different = CompareDumps(args.at(0), args.at(1), args.at(2), maxFields, stdout);
    return different < 0 ? 3 : different > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    int result = 2;
    if (command == QLatin1String("list"))
        result = list(args);
    else if (command == QLatin1String("neighbours"))
        result = neighbours(args);
    else if (command == QLatin1String("dump"))
        result = dump(args);
    else if (command == QLatin1String("compare"))
        result = compare(args);
    if (result == 2)
        std::fputs("usage: readerdump list ROOT OUTLIST [FOLDER...] | neighbours LIST FOLDER PER-FILE TOTAL OUTLIST [DUMP...]"
                   " | dump LIST [FROM] | compare REV-DUMP WORK-DUMP REV-NAME [MAX-FIELDS]\n",
                   stderr);
    return result;
}
