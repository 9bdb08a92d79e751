/*
 * Loads the string table lazily from the ":/strings.tsv" resource and serves texts by id, mapping
 * each id to the current firm's variant and putting in the branding globals. The table sits behind
 * a mutex as a shared pointer to an immutable hash. Each Lookup takes its own reference, so
 * SetOverride can swap or drop the table while another lookup still reads the old one. Dropping it
 * with std::nullopt makes the next lookup reload the resource.
 */
#include "basStrings.h"

#include "basSoftwareByFirm.h"

#include <QFile>
#include <QMutex>
#include <memory>

namespace {

using Table = QHash<qint32, QString>;

QMutex gTableMutex;
std::shared_ptr<const Table> gTable;   // loaded on first use; read-only afterwards

std::shared_ptr<const Table> table()
{
    QMutexLocker lock(&gTableMutex);
    if (!gTable) {
        QFile file(QStringLiteral(":/strings.tsv"));
        Table parsed;
        // A resource that fails to open leaves an empty table cached, so every id then comes back
        // as its number text.
        if (file.open(QIODevice::ReadOnly))
            parsed = StringTable::Parse(file);
        gTable = std::make_shared<const Table>(std::move(parsed));
    }
    return gTable;
}

} // namespace

QHash<qint32, QString> StringTable::Parse(QIODevice &device)
{
    Table result;
    while (!device.atEnd()) {
        QString line = QString::fromUtf8(device.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        bool ok = false;
        const qint32 id = line.left(tab).toInt(&ok);
        // Non-numeric ids are skipped; a repeated id keeps the later line's text, and any further
        // tabs stay in the text.
        if (ok)
            result.insert(id, line.mid(tab + 1));
    }
    return result;
}

void StringTable::SetOverride(std::optional<QHash<qint32, QString>> override)
{
    QMutexLocker lock(&gTableMutex);
    gTable = override ? std::make_shared<const Table>(std::move(*override)) : nullptr;
}

std::optional<QString> StringTable::Lookup(qint32 id)
{
    const auto t = table();
    const auto it = t->constFind(id);
    if (it == t->constEnd())
        return std::nullopt;
    return *it;
}

qint32 MapResId(qint32 id)
{
    if (id >= 10001 && id <= 10012)
        return gLngFirm == 1 ? id + 100 : id;
    if (id == 6541)
        return gLngFirm != 0 ? 6540 : 6541;
    return id;
}

QString TrimBlanks(const QString &text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString ReplaceIfPresent(const QString &text, const QString &search, const QString &replacement)
{
    if (search.isEmpty() || !text.contains(search))
        return text;
    QString result = text;
    return result.replace(search, replacement);
}

QString LoadResStringEx(qint32 id)
{
    const qint32 mapped = MapResId(id);
    const std::optional<QString> loaded = StringTable::Lookup(mapped);
    if (!loaded)
        return QString::number(mapped);
    // The order matters: longer markers before the shorter ones they contain.
    QString s = *loaded;
    s = ReplaceIfPresent(s, QStringLiteral("~"), QStringLiteral("\r\n"));
    // "{}" sits inside "{{}}": replacing it first would leave "{" and "}" around the firm name
    // instead of putting in the company string.
    s = ReplaceIfPresent(s, QStringLiteral("{{}}"), gStrCompanyName);
    s = ReplaceIfPresent(s, QStringLiteral("{}"), gStrFirmName);
    s = ReplaceIfPresent(s, QStringLiteral("$$$"), gStrProductFullName);
    s = ReplaceIfPresent(s, QStringLiteral("$$"), gStrProductTitle);
    s = ReplaceIfPresent(s, QStringLiteral("$"), gStrAppTitle);
    s = ReplaceIfPresent(s, QStringLiteral("%.%"), gStrAppVersion);
    // Blanks only: a text may end in a line break.
    return TrimBlanks(s);
}
