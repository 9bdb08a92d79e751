/*
 * Reads two dump files of labelled records, pairs the records by label, and writes a report of
 * each pair whose text differs, followed by summary counts. readDump turns each file into a
 * label-to-record hash plus the labels in first-seen order. CompareDumps merges the two orders,
 * REV's labels first and then labels only the work dump has. For each differing pair, outcome()
 * picks a Kind, the fields are matched by name, and differingItems() narrows space-separated
 * "name=value" lists to the items that changed. Counts build up per Kind and per source (sourceOf)
 * and are printed after every record has been reported.
 */
#include "CompareDumps.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include <vector>

namespace readerdump {

namespace {

// One "name<TAB>value" line of a record; a line with no tab gives the whole line as the name and
// an empty value.
struct Field {
    QString name;
    QString value;
};

// One input's record: its lines as written, parsed into fields only where
// they differ from the other side's.
struct Dump {
    // The record's bytes between its "@@ " header and its "@@." closing line, newlines included; a
    // label absent from one side gives an empty text.
    QByteArray text;
    // Equality is byte for byte on the whole text, so a change only in field order or spacing also
    // makes a pair different.
    bool operator==(const Dump &o) const { return text == o.text; }
    // Splits on '\n', skips empty lines and cuts each line at its first tab, so a value may itself
    // contain further tabs.
    std::vector<Field> fields() const
    {
        std::vector<Field> out;
        for (const QByteArray &raw : text.split('\n')) {
            if (raw.isEmpty())
                continue;
            const QString line = QString::fromUtf8(raw);
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            out.push_back(tab < 0 ? Field{line, QString()} : Field{line.left(tab), line.mid(tab + 1)});
        }
        return out;
    }
    // Reparses the whole text on every call and returns the first field with this name, or an
    // empty string when there is none; an absent field and an empty value cannot be told apart.
    QString value(const QString &name) const
    {
        for (const Field &f : fields())
            if (f.name == name)
                return f.value;
        return QString();
    }
};

// Reads the records of a dump file: label to record, and the labels in order.
bool readDump(const QString &path, QHash<QString, Dump> &dumps, QStringList &order)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = file.readAll();
    qsizetype at = 0;
    QString label;
    qsizetype recordStart = -1;
    // Walks the file one line at a time; a last line without a trailing newline ends at the file
    // size.
    while (at < all.size()) {
        qsizetype end = all.indexOf('\n', at);
        if (end < 0)
            end = all.size();
        const QByteArrayView line(all.constData() + at, end - at);
        // A header opens a record whose body starts just after this line; a second header before
        // any "@@." replaces the label and restarts the body.
        if (line.startsWith("@@ ")) {
            label = QString::fromUtf8(line.sliced(3));
            recordStart = end + 1;
        } else if (line == "@@." && recordStart >= 0) {
            // A label seen again keeps its first place in order, but its text is replaced by the
            // later record.
            if (!dumps.contains(label))
                order.append(label);
            // The body runs from after the header to the start of the "@@." line, so it keeps the
            // newline after its last field; a "@@." with no open record is ignored.
            dumps[label].text = all.mid(recordStart, at - recordStart);
            recordStart = -1;
        }
        at = end + 1;
    }
    return true;
}

// Which of the readings an input's differences are.
enum class Kind { OpenedInBoth, RefusedInBoth, OpenedInOneOnly, Crashed };

// Gives "crashed" when a "!crashed" field has a non-empty value, otherwise the "outcome" field,
// otherwise "(no record)", which is also what a side lacking the label gets because its text is
// empty.
QString outcome(const Dump &d)
{
    const QString crashed = d.value(QStringLiteral("!crashed"));
    if (!crashed.isEmpty())
        return QStringLiteral("crashed");
    const QString o = d.value(QStringLiteral("outcome"));
    return o.isEmpty() ? QStringLiteral("(no record)") : o;
}

// The source of an input, for the counts: its folder, and for a neighbour the
// kind of change ("fuzz/corpus/comma_file ~blank").
QString sourceOf(const QString &label)
{
    const qsizetype tilde = label.indexOf(QLatin1Char('~'));
    const QString file = tilde < 0 ? label : label.left(tilde);
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    QString source = slash < 0 ? QStringLiteral(".") : file.left(slash);
    if (tilde >= 0) {
        // "blank@L8.2": the change without its place.
        source += QStringLiteral(" ~") + label.mid(tilde + 1).section(QLatin1Char('@'), 0, 0);
    }
    return source;
}

// Where both values are lists of as many named items ("31.5=60.2 63=61"),
// the items that differ and a note saying how many; else the values whole.
struct Shown {
    QString rev, work, note;
};
// Example: "31.5=60.2 63=61" against "31.5=60.2 63=62" gives rev "63=61", work "63=62" and the
// note "  (1 of 2 items differ)".
Shown differingItems(const QString &a, const QString &b)
{
    const QStringList as = a.split(QLatin1Char(' '));
    const QStringList bs = b.split(QLatin1Char(' '));
    const auto named = [](const QStringList &items) {
        for (const QString &item : items)
            if (item.indexOf(QLatin1Char('=')) <= 0)
                return false;
        return true;
    };
    // The whole values are kept when there are fewer than two items, the item counts differ, or
    // any item lacks a '=' after at least one character, so plain numbers and "=x" items are never
    // split up.
    if (as.size() < 2 || as.size() != bs.size() || !named(as) || !named(bs))
        return {a, b, QString()};
    QStringList da, db;
    for (qsizetype i = 0; i < as.size(); ++i) {
        if (as.at(i) != bs.at(i)) {
            da.append(as.at(i));
            db.append(bs.at(i));
        }
    }
    return {da.join(QLatin1Char(' ')), db.join(QLatin1Char(' ')),
            QStringLiteral("  (%1 of %2 items differ)").arg(da.size()).arg(as.size())};
}

// Writes the text as UTF-8 and then a newline; an empty text writes a blank line.
void put(std::FILE *out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out);
    std::fputc('\n', out);
}

} // namespace

// Writes one line and returns -1 when either file cannot be opened; otherwise returns the number
// of labels, over both dumps, whose records differ.
qint64 CompareDumps(const QString &revDump, const QString &workDump, const QString &revName, int maxFields,
                    std::FILE *out)
{
    QHash<QString, Dump> rev, work;
    QStringList order, workOrder;
    if (!readDump(revDump, rev, order) || !readDump(workDump, work, workOrder)) {
        put(out, QStringLiteral("cannot read the dumps"));
        return -1;
    }
    // Labels only the work dump has come after all of REV's labels, in the work dump's order.
    for (const QString &label : workOrder)
        if (!rev.contains(label))
            order.append(label);

    const QString revTag = QStringLiteral("REV (%1)").arg(revName);
    qint64 equal = 0;
    QMap<Kind, qint64> byKind;
    qint64 revOnly = 0, workOnly = 0;
    QMap<QString, std::pair<qint64, qint64>> bySource;   // read, different
    for (const QString &label : order) {
        // QHash::value gives a default, empty Dump for a missing label, so a one-sided input
        // differs unless the present record is itself empty.
        const Dump a = rev.value(label);
        const Dump b = work.value(label);
        // Every input counts as read for its source, whether equal or not.
        auto &source = bySource[sourceOf(label)];
        ++source.first;
        if (a == b) {
            ++equal;
            continue;
        }
        ++source.second;
        const QString oa = outcome(a), ob = outcome(b);
        Kind kind;
        QString how;
        // A crash on either side, or any parenthesised outcome such as "(no record)", takes
        // precedence over comparing the two outcomes.
        if (oa == QLatin1String("crashed") || ob == QLatin1String("crashed") || oa.startsWith(QLatin1Char('('))
            || ob.startsWith(QLatin1Char('('))) {
            kind = Kind::Crashed;
            how = QStringLiteral("crashed or missing: REV %1, work tree %2").arg(oa, ob);
        } else if (oa == ob && oa == QLatin1String("opened")) {
            kind = Kind::OpenedInBoth;
            how = QStringLiteral("opened in both, fields differ");
        } else if (oa == ob) {
            kind = Kind::RefusedInBoth;
            how = QStringLiteral("refused in both, differently");
        } else {
            // Outcomes differ: the side reading "opened" gets the count; when neither does (say
            // "refused" against "unreadable"), it is counted as the work tree only.
            kind = Kind::OpenedInOneOnly;
            if (oa == QLatin1String("opened")) {
                ++revOnly;
                how = QStringLiteral("opened by REV only");
            } else {
                ++workOnly;
                how = QStringLiteral("opened by the work tree only");
            }
        }
        ++byKind[kind];
        put(out, QStringLiteral("DIFFERENT  %1  [%2]").arg(label, how));

        // Fields in REV's order, then those only the work tree has.
        QHash<QString, QString> workFields;
        const std::vector<Field> revList = a.fields();
        const std::vector<Field> workList = b.fields();
        // A name repeated within one record keeps only its last value in the hash, while the loops
        // over revList and workList still visit each occurrence.
        for (const Field &f : workList)
            workFields.insert(f.name, f.value);
        QHash<QString, QString> revFields;
        for (const Field &f : revList)
            revFields.insert(f.name, f.value);
        QStringList lines;
        const QString absent = QStringLiteral("(no such field)");
        // The crash case writes its two lines and skips both the field listing and the maxFields
        // limit.
        if (kind == Kind::Crashed) {
            // What a side that ended wrote is cut short: only how each side ended.
            for (const auto &[side, fieldsOf] : {std::pair{QStringLiteral("REV: "), &revList}, std::pair{QStringLiteral("work:"), &workList}}) {
                QStringList said;
                for (const Field &f : *fieldsOf)
                    if (f.name == QLatin1String("!crashed") || f.name == QLatin1String("outcome") || f.name.startsWith(QLatin1String("message")))
                        said << f.name + QStringLiteral(" ") + f.value;
                lines << QStringLiteral("    %1 %2").arg(side, said.isEmpty() ? QStringLiteral("(nothing)") : said.join(QStringLiteral("; ")));
            }
            for (const QString &line : std::as_const(lines))
                put(out, line);
            continue;
        }
        // A REV field is listed only when the work tree lacks its name or holds another value.
        for (const Field &f : revList) {
            const auto it = workFields.constFind(f.name);
            if (it == workFields.constEnd()) {
                lines << QStringLiteral("    %1\n        REV:  %2\n        work: %3").arg(f.name, f.value, absent);
            } else if (*it != f.value) {
                const Shown d = differingItems(f.value, *it);
                lines << QStringLiteral("    %1%2\n        REV:  %3\n        work: %4").arg(f.name, d.note, d.rev, d.work);
            }
        }
        // Work-only names come last, so under a maxFields limit they are the first to be cut.
        for (const Field &f : workList)
            if (!revFields.contains(f.name))
                lines << QStringLiteral("    %1\n        REV:  %2\n        work: %3").arg(f.name, absent, f.value);
        // maxFields of zero or below lists every line; otherwise only the first maxFields are
        // written and the rest are counted in one trailing line.
        const qsizetype shown = maxFields > 0 ? qMin<qsizetype>(maxFields, lines.size()) : lines.size();
        for (qsizetype i = 0; i < shown; ++i)
            put(out, lines.at(i));
        if (shown < lines.size())
            put(out, QStringLiteral("    ... and %1 more fields differ").arg(lines.size() - shown));
    }

    // Each label in order is either equal or different, so this is also the value returned.
    const qint64 different = order.size() - equal;
    put(out, QString());
    put(out, QStringLiteral("Compared %1 against the work tree:").arg(revTag));
    put(out, QStringLiteral("  inputs read:     %1").arg(order.size()));
    put(out, QStringLiteral("  equal:           %1").arg(equal));
    put(out, QStringLiteral("  different:       %1").arg(different));
    put(out, QStringLiteral("    opened in both, fields differ:  %1").arg(byKind.value(Kind::OpenedInBoth)));
    put(out, QStringLiteral("    refused in both, differently:   %1").arg(byKind.value(Kind::RefusedInBoth)));
    put(out, QStringLiteral("    opened in one only:             %1 (by REV only %2, by the work tree only %3)")
                 .arg(byKind.value(Kind::OpenedInOneOnly))
                 .arg(revOnly)
                 .arg(workOnly));
    put(out, QStringLiteral("    crashed or missing in one:      %1").arg(byKind.value(Kind::Crashed)));
    put(out, QString());
    put(out, QStringLiteral("  by source (read / different):"));
    // QMap iterates by key, so sources print sorted, with each count right-aligned to six
    // characters.
    for (auto it = bySource.constBegin(); it != bySource.constEnd(); ++it)
        put(out, QStringLiteral("    %1 / %2  %3").arg(it->first, 6).arg(it->second, 6).arg(it.key()));
    return different;
}

} // namespace readerdump
