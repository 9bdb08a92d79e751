#include "Neighbours.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>

#include <vector>

namespace readerdump {

namespace {

enum class Family { None, Comma, Project, Xml };

Family familyOf(const QString &kind)
{
    static const QStringList comma = {QStringLiteral(".csv"), QStringLiteral(".hwf"), QStringLiteral(".hwo"),
                                      QStringLiteral(".hw2"), QStringLiteral(".hw4"), QStringLiteral(".log")};
    if (comma.contains(kind))
        return Family::Comma;
    if (kind == QLatin1String(".hwp") || kind == QLatin1String("taglog"))
        return Family::Project;
    if (kind == QLatin1String(".xml"))
        return Family::Xml;
    return Family::None;
}

// How a file's text is stored, so that its neighbours are stored the same way.
enum class Encoding { Utf8Mark, Utf8, Windows1252, Latin1 };

struct Decoded {
    QString text;
    Encoding encoding = Encoding::Windows1252;
};

QByteArray encode(const QString &text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8Mark:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Latin1:
        return text.toLatin1();
    case Encoding::Windows1252:
        break;
    }
    QStringEncoder encoder("windows-1252");
    return encoder.encode(text);
}

bool validUtf8(QByteArrayView bytes, QString &text)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    text = utf8.decode(bytes);
    return !utf8.hasError();
}

Decoded decode(const QByteArray &bytes, Family family)
{
    Decoded d;
    if (bytes.startsWith("\xEF\xBB\xBF") && validUtf8(QByteArrayView(bytes).sliced(3), d.text)) {
        d.encoding = Encoding::Utf8Mark;
        return d;
    }
    if (family == Family::Xml && validUtf8(bytes, d.text)) {
        d.encoding = Encoding::Utf8;
        return d;
    }
    QStringDecoder decoder("windows-1252");
    d.text = decoder.decode(bytes);
    d.encoding = Encoding::Windows1252;
    // A byte Windows-1252 leaves undefined would not come back as it was: the
    // text is then edited byte for byte (the no-break space and the tab are the
    // same bytes in both).
    if (encode(d.text, d.encoding) != bytes) {
        d.text = QString::fromLatin1(bytes);
        d.encoding = Encoding::Latin1;
    }
    return d;
}

struct Line {
    qsizetype start = 0;
    qsizetype contentEnd = 0;   // before its line end
    qsizetype end = 0;          // after its line end
};

std::vector<Line> linesOf(const QString &text)
{
    std::vector<Line> lines;
    qsizetype at = 0;
    const qsizetype n = text.size();
    while (at < n) {
        Line line;
        line.start = at;
        while (at < n && text.at(at) != QLatin1Char('\r') && text.at(at) != QLatin1Char('\n'))
            ++at;
        line.contentEnd = at;
        if (at < n && text.at(at) == QLatin1Char('\r'))
            ++at;
        if (at < n && text.at(at) == QLatin1Char('\n') && (at == line.contentEnd || text.at(at - 1) == QLatin1Char('\r')))
            ++at;
        line.end = at;
        lines.push_back(line);
    }
    return lines;
}

int lineAt(const std::vector<Line> &lines, qsizetype position)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (position < lines[i].end)
            return int(i) + 1;
    return int(lines.size());
}

// One value of a field: where it stands, whether a label comes before it, and
// a name that says which it is.
struct Value {
    qsizetype start = 0;
    qsizetype end = 0;
    bool labelled = false;
    QString place;   // "L8" or "L8.2" (the second item of line 8)
};

// One neighbour, as the change it makes: the text with characters start to
// end replaced, the text cut at start, or a text of its own.
struct Variant {
    QString name;   // the change and its place: "blank@L8.2"
    enum { Replace, Cut, Whole } how = Replace;
    qsizetype start = 0;
    qsizetype end = 0;
    QString with;

    QString change() const { return name.section(QLatin1Char('@'), 0, 0); }
    QString applied(const QString &text) const
    {
        switch (how) {
        case Cut:
            return text.left(start);
        case Whole:
            return with;
        case Replace:
            break;
        }
        return text.left(start) + with + text.mid(end);
    }
};

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The items of comma-separated text: separated by commas and line ends, an
// item in double quotes running to the next one. A label ends at its first ":"
// or "=" and holds a letter ("Exch Rate:", "31.5Hz:", "Leq="; not "08:00").
void commaValues(const QString &text, const std::vector<Line> &lines, std::vector<Value> &values)
{
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const Line &line = lines[k];
        qsizetype at = line.start;
        int item = 0;
        while (at <= line.contentEnd) {
            qsizetype end = at;
            bool quoted = false;
            while (end < line.contentEnd && (quoted || text.at(end) != QLatin1Char(','))) {
                if (text.at(end) == QLatin1Char('"'))
                    quoted = !quoted;
                ++end;
            }
            ++item;
            qsizetype s = at;
            while (s < end && isBlank(text.at(s)))
                ++s;
            qsizetype e = end;
            while (e > s && isBlank(text.at(e - 1)))
                --e;
            Value v;
            v.place = QStringLiteral("L%1.%2").arg(k + 1).arg(item);
            qsizetype sep = -1;
            for (qsizetype i = s; i < e; ++i) {
                if (text.at(i) == QLatin1Char(':') || text.at(i) == QLatin1Char('=')) {
                    sep = i;
                    break;
                }
            }
            bool letter = false;
            for (qsizetype i = s; i < sep; ++i)
                letter = letter || text.at(i).isLetter();
            if (sep >= 0 && letter) {
                v.labelled = true;
                v.start = sep + 1;
                while (v.start < e && isBlank(text.at(v.start)))
                    ++v.start;
                v.end = qMax(v.start, e);
                values.push_back(v);
            } else if (e > s) {
                v.start = s;
                v.end = e;
                values.push_back(v);
            }
            if (end >= line.contentEnd)
                break;
            at = end + 1;
        }
    }
}

// The tags of an old project file: "<NAME>value</>", the value perhaps on a
// line of its own.
void projectValues(const QString &text, const std::vector<Line> &lines, std::vector<Value> &values)
{
    static const QRegularExpression tag(QStringLiteral("<([A-Za-z0-9_-]+)>([^<]*)</>"));
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        Value v;
        v.labelled = true;
        v.start = m.capturedStart(2);
        v.end = m.capturedEnd(2);
        // The value proper, without the line ends around it.
        while (v.start < v.end && (text.at(v.start) == QLatin1Char('\r') || text.at(v.start) == QLatin1Char('\n')))
            ++v.start;
        while (v.end > v.start && (text.at(v.end - 1) == QLatin1Char('\r') || text.at(v.end - 1) == QLatin1Char('\n')))
            --v.end;
        while (v.start < v.end && isBlank(text.at(v.start)))
            ++v.start;
        v.place = QStringLiteral("L%1.%2").arg(lineAt(lines, v.start)).arg(m.captured(1));
        values.push_back(v);
    }
}

// An XML file's element texts and attribute values.
void xmlValues(const QString &text, const std::vector<Line> &lines, std::vector<Value> &values)
{
    static const QRegularExpression element(QStringLiteral("<([A-Za-z_][\\w.-]*)(?:\\s[^<>]*)?>([^<]*\\S[^<]*)</\\1>"));
    static const QRegularExpression attribute(QStringLiteral("\\s([A-Za-z_][\\w.:-]*)\\s*=\\s*\"([^\"<]*)\""));
    for (auto it = element.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        Value v{m.capturedStart(2), m.capturedEnd(2), true, QString()};
        v.place = QStringLiteral("L%1.%2").arg(lineAt(lines, v.start)).arg(m.captured(1));
        values.push_back(v);
    }
    for (auto it = attribute.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).startsWith(QLatin1String("xml")) || m.captured(1) == QLatin1String("version")
            || m.captured(1) == QLatin1String("encoding"))
            continue;
        Value v{m.capturedStart(2), m.capturedEnd(2), true, QString()};
        v.place = QStringLiteral("L%1.%2").arg(lineAt(lines, v.start)).arg(m.captured(1));
        values.push_back(v);
    }
}

std::vector<Variant> variantsOf(const QString &text, Family family)
{
    std::vector<Variant> out;
    const std::vector<Line> lines = linesOf(text);

    // Line ends.
    if (text.contains(QLatin1String("\r\n"))) {
        QString lf = text;
        out.push_back({QStringLiteral("crlf-to-lf"), Variant::Whole, 0, 0, lf.replace(QLatin1String("\r\n"), QLatin1String("\n"))});
    }
    static const QRegularExpression bareLf(QStringLiteral("(?<!\\r)\\n"));
    if (text.contains(bareLf)) {
        QString crlf = text;
        out.push_back({QStringLiteral("lf-to-crlf"), Variant::Whole, 0, 0, crlf.replace(bareLf, QStringLiteral("\r\n"))});
    }

    // Values of fields.
    std::vector<Value> values;
    if (family == Family::Comma)
        commaValues(text, lines, values);
    else if (family == Family::Project)
        projectValues(text, lines, values);
    else if (family == Family::Xml)
        xmlValues(text, lines, values);
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.\\d*|\\.\\d+)$"));
    for (const Value &v : values) {
        const QString value = text.mid(v.start, v.end - v.start);
        if (v.end > v.start)
            out.push_back({QStringLiteral("blank@") + v.place, Variant::Replace, v.start, v.end, QString()});
        if (v.labelled && v.start > 0 && text.at(v.start - 1) == QLatin1Char(' ')) {
            out.push_back({QStringLiteral("nbsp-before@") + v.place, Variant::Replace, v.start - 1, v.start, QString(QChar(0xA0))});
            out.push_back({QStringLiteral("tab-before@") + v.place, Variant::Replace, v.start - 1, v.start, QStringLiteral("\t")});
            out.push_back({QStringLiteral("no-blank-before@") + v.place, Variant::Replace, v.start - 1, v.start, QString()});
        }
        if (whole.match(value).hasMatch()) {
            out.push_back({QStringLiteral("longest16@") + v.place, Variant::Replace, v.start, v.end, QStringLiteral("32767")});
            out.push_back({QStringLiteral("longest16+1@") + v.place, Variant::Replace, v.start, v.end, QStringLiteral("327670")});
            out.push_back({QStringLiteral("longest32@") + v.place, Variant::Replace, v.start, v.end, QStringLiteral("2147483647")});
            out.push_back({QStringLiteral("longest32+1@") + v.place, Variant::Replace, v.start, v.end, QStringLiteral("21474836470")});
        } else if (decimal.match(value).hasMatch()) {
            // The largest float, written out, and ten times it.
            out.push_back({QStringLiteral("longestfloat@") + v.place, Variant::Replace, v.start, v.end, QStringLiteral("340282346638528859811704183484516925440.0")});
            out.push_back({QStringLiteral("longestfloat+1@") + v.place, Variant::Replace, v.start, v.end, QStringLiteral("3402823466385288598117041834845169254400.0")});
        }
    }

    // Dates wherever they stand (an XML file writes "/" as "&#47;").
    static const QRegularExpression date(
        QStringLiteral("(?<![\\d/;])(\\d{1,2})(/|&#47;)(\\d{1,2})(/|&#47;)(\\d{2,4})(?![\\d/&])"));
    for (auto it = date.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString place = QStringLiteral("L%1").arg(lineAt(lines, m.capturedStart()));
        QString zeros = m.captured();
        for (int part : {1, 3, 5})
            zeros.replace(m.capturedStart(part) - m.capturedStart(), m.capturedLength(part),
                          QString(m.capturedLength(part), QLatin1Char('0')));
        out.push_back({QStringLiteral("date-zeros@") + place, Variant::Replace, m.capturedStart(), m.capturedEnd(), zeros});
        const QString impossible = QStringLiteral("31") + m.captured(2) + QStringLiteral("02") + m.captured(4) + m.captured(5);
        out.push_back({QStringLiteral("date-31-02@") + place, Variant::Replace, m.capturedStart(), m.capturedEnd(), impossible});
    }

    // The file cut short.
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const Line &line = lines[k];
        const QString place = QStringLiteral("L%1").arg(k + 1);
        if (line.end < text.size())
            out.push_back({QStringLiteral("cut-after@") + place, Variant::Cut, line.end, 0, QString()});
        if (line.contentEnd < line.end)
            out.push_back({QStringLiteral("cut-before-line-end@") + place, Variant::Cut, line.contentEnd, 0, QString()});
        if (line.contentEnd - line.start >= 2)
            out.push_back({QStringLiteral("cut-mid@") + place, Variant::Cut, line.start + (line.contentEnd - line.start) / 2, 0, QString()});
    }
    return out;
}

QByteArray hashOf(const QString &kind, const QByteArray &bytes)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(kind.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(bytes);
    return hash.result();
}

} // namespace

bool IsTextKind(const QString &kind)
{
    return familyOf(kind) != Family::None;
}

QList<Input> MakeNeighbours(const QList<Input> &inputs, const QSet<QString> &favoured, const QString &folder,
                            int perFile, int total, NeighbourCounts &counts)
{
    QList<Input> made;
    QSet<QByteArray> seen;
    // Every input's own bytes first: a neighbour that is another input is read already.
    std::vector<QByteArray> contents;
    for (const Input &input : inputs) {
        QFile file(input.path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        seen.insert(hashOf(input.kind, bytes));
        contents.push_back(bytes);
    }
    // One file holds them all, one after another: thousands of small files
    // cost more to remove than to read.
    QDir().mkpath(folder);
    QFile store(QDir(folder).filePath(QStringLiteral("neighbours")));
    if (!store.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // Each text file's neighbours, as changes.
    struct OfFile {
        qsizetype input;
        Decoded decoded;
        std::vector<Variant> variants;
        qint64 share = 0;
    };
    std::vector<OfFile> files;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const Family family = familyOf(inputs.at(i).kind);
        if (family == Family::None)
            continue;
        Decoded decoded = decode(contents[std::size_t(i)], family);
        std::vector<Variant> variants = variantsOf(decoded.text, family);
        files.push_back(OfFile{i, std::move(decoded), std::move(variants)});
    }
    // The limit in all is shared out: first over the files that open (their
    // neighbours try what a reader reads), each up to perFile, then what is
    // left over the others alike, so that the last file has its share as the
    // first has.
    const auto shareOut = [&](bool favouredFiles, qint64 budget) {
        qint64 count = 0, wanted = 0;
        for (const OfFile &f : files) {
            if (favoured.contains(inputs.at(f.input).label) == favouredFiles) {
                ++count;
                wanted += qMin<qint64>(perFile, qint64(f.variants.size()));
            }
        }
        const qint64 each = wanted <= budget ? perFile : (count > 0 ? budget / count : 0);
        qint64 used = 0;
        for (OfFile &f : files) {
            if (favoured.contains(inputs.at(f.input).label) == favouredFiles) {
                f.share = qMin<qint64>(each, qint64(f.variants.size()));
                used += f.share;
            }
        }
        return used;
    };
    const qint64 usedByFavoured = shareOut(true, total);
    shareOut(false, qMax<qint64>(0, total - usedByFavoured));

    for (OfFile &file : files) {
        const Input &input = inputs.at(file.input);
        const Decoded &decoded = file.decoded;
        std::vector<Variant> &variants = file.variants;
        ++counts.files;

        // Each name once: a second change of the same kind at the same place
        // ("date-zeros@L5" of a line with two dates) is "#2".
        QHash<QString, int> named;
        for (Variant &v : variants) {
            const int n = ++named[v.name];
            if (n > 1)
                v.name += QStringLiteral("#%1").arg(n);
        }

        // The file's share, spread over the kinds of change (so a long file's
        // dates and cuts are tried, not only its many values) and, within a
        // kind, evenly over the file; a neighbour whose bytes are read already
        // gives its place to the next of its kind.
        QStringList kinds;
        QHash<QString, std::vector<std::size_t>> ofKind;
        for (std::size_t k = 0; k < variants.size(); ++k) {
            const QString change = variants[k].change();
            if (!ofKind.contains(change))
                kinds.append(change);
            ofKind[change].push_back(k);
        }
        QHash<QString, std::size_t> quota;
        for (std::size_t budget = std::size_t(file.share), given = 1; budget > 0 && given > 0;) {
            given = 0;
            for (const QString &change : std::as_const(kinds)) {
                if (budget > 0 && quota[change] < ofKind[change].size()) {
                    ++quota[change];
                    --budget;
                    ++given;
                }
            }
        }
        qint64 kept = 0, duplicates = 0;
        for (const QString &change : std::as_const(kinds)) {
            const std::vector<std::size_t> &all = ofKind[change];
            const std::size_t want = quota.value(change);
            // Evenly spaced first, then the rest in order, for places of duplicates.
            std::vector<std::size_t> order;
            std::vector<bool> spaced(all.size(), false);
            for (std::size_t k = 0; k < want; ++k) {
                const std::size_t at = k * all.size() / want;
                order.push_back(at);
                spaced[at] = true;
            }
            for (std::size_t k = 0; k < all.size(); ++k)
                if (!spaced[k])
                    order.push_back(k);
            std::size_t got = 0;
            for (std::size_t at : order) {
                if (got == want)
                    break;
                const Variant &v = variants[all[at]];
                const QByteArray bytes = encode(v.applied(decoded.text), decoded.encoding);
                const QByteArray hash = hashOf(input.kind, bytes);
                if (seen.contains(hash)) {
                    ++duplicates;
                    continue;
                }
                seen.insert(hash);
                ++got;
                ++kept;
                if (counts.made >= total) {
                    ++counts.overTotal;
                    continue;
                }
                const qint64 offset = store.pos();
                if (store.write(bytes) != bytes.size())
                    return {};
                ++counts.made;
                made.append(Input{input.kind, input.label + QLatin1Char('~') + v.name, store.fileName(), offset, bytes.size()});
            }
        }
        counts.duplicates += duplicates;
        counts.overPerFile += qint64(variants.size()) - kept - duplicates;
    }
    return made;
}

} // namespace readerdump
