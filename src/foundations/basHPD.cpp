#include "basHPD.h"

#include "AppError.h"
#include "DurableFile.h"
#include "SaveLock.h"
#include "RegularFile.h"
#include "ShellServices.h"
#include "basNumbers.h"
#include "basPaths.h"
#include "basRegistry.h"
#include "basStrings.h"
#include "basSoftwareByFirm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <vector>

HPDCollection gColHPDs;

namespace {

constexpr int kFieldCount = 42;

// A database file that exists but could not be read the last time it was
// loaded: writing over it would lose whatever it still holds.
QString gStrUnreadDatabase;

// A number field; an empty field is 0 unless the field must hold a value.
float numberField(const QStringList &f, int i, bool required = false)
{
    const QString &text = f.at(i);
    if (text.isEmpty() && !required)
        return 0;
    double v = 0;
    if (!ParseFileNumber(text, &v))
        throw AppError(ErrTypeMismatch);
    return SingleOf(v);
}

std::shared_ptr<clsHP> parseLine(const QString &line, qint16 id)
{
    QStringList f = line.split(QLatin1Char(','));
    if (f.size() > kFieldCount) {
        // A name with commas: everything before the last 41 fields is the name.
        const qsizetype nameParts = f.size() - (kFieldCount - 1);
        const QString name = f.mid(0, nameParts).join(QLatin1Char(','));
        f = QStringList{name} + f.mid(nameParts);
    }
    if (f.size() != kFieldCount)
        throw AppError(ErrInvalidCall, LoadResStringEx(8802));

    auto hp = std::make_shared<clsHP>();
    hp->HPDId = id;
    hp->Name = f.at(0);
    hp->Tipe = f.at(1).isEmpty() ? 0 : RoundToInt16(numberField(f, 1));
    // Only earplugs and earmuffs exist: any other type would make every list and
    // calculation that names the type fail long after the database was taken.
    if (hp->Tipe != 0 && hp->Tipe != 1)
        throw AppError(ErrTypeMismatch);
    for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
        hp->setMean(k, numberField(f, 2 * k));
        hp->setSD(k, numberField(f, 2 * k + 1));
    }
    if (f.at(18) == QLatin1String("1")) {
        hp->High = numberField(f, 19, true);
        hp->Medium = numberField(f, 20, true);
        hp->Low = numberField(f, 21, true);
    }
    if (f.at(22) == QLatin1String("1"))
        hp->SNR = numberField(f, 23, true);
    for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
        hp->setMeanUS(k, numberField(f, 22 + 2 * k));
        hp->setSDUS(k, numberField(f, 23 + 2 * k));
    }
    if (f.at(40) == QLatin1String("1"))
        hp->NRR = numberField(f, 41, true);
    return hp;
}

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

enum class HPDEncoding { Windows1252, Utf8 };

// A database file as read: its protectors, each one's line as the file holds it
// (its bytes, without the line end), and the encoding it is in.
struct DatabaseText {
    HPDCollection protectors;
    QList<QByteArray> lines;
    HPDEncoding encoding = HPDEncoding::Windows1252;
};

// The encoding of the database this copy last read or wrote: the one a name
// must fit and a new file is written in.
HPDEncoding gDatabaseEncoding = HPDEncoding::Windows1252;

bool readDatabase(const QString &path, DatabaseText &out, QString *message)
{
    QFile file(path);
    QString why;
    if (!OpenRegularFile(file, &why)) {
        if (KindOfFile(path) == FileKind::Missing && !file.exists())
            *message = ReplaceIfPresent(LoadResStringEx(8801), QStringLiteral("^"), QFileInfo(path).fileName());
        else
            *message = QStringLiteral("Error - ") + why;
        return false;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *message = QStringLiteral("Error - ") + file.errorString();
        return false;
    }
    // The mark says the text is UTF-8; it is no part of the first name.
    DatabaseText text;
    if (bytes.startsWith(kUtf8Mark)) {
        bytes.remove(0, kUtf8Mark.size());
        text.encoding = HPDEncoding::Utf8;
    }

    // Line by line, as the settings are read: a line that is UTF-8 reads as
    // UTF-8, only a line that is not in the Windows code page (a database edited
    // or merged by hand often holds both), so one foreign line neither refuses
    // the file nor garbles another. The mark decides what a line this copy
    // writes is encoded in, unless the line was read in the other (lineEncoding).
    const QList<QByteArray> lines = bytes.split('\n');
    qint32 lineNumber = 0;
    try {
        for (QByteArray raw : lines) {
            ++lineNumber;
            if (raw.endsWith('\r'))
                raw.chop(1);
            const QString line = DecodeTextLine(raw);
            if (line.trimmed().isEmpty())
                continue;   // blank lines (a trailing one above all) separate nothing
            if (text.protectors.count() >= 32767)
                throw AppError(ErrOverflow);
            const qint16 id = qint16(text.protectors.count() + 1);
            text.protectors.add(parseLine(line, id), QStringLiteral("~") + QString::number(id));
            text.lines.append(raw);
        }
    } catch (const AppError &e) {
        *message = QStringLiteral("Error - ") + e.description() + QStringLiteral(" (line %1)").arg(lineNumber);
        return false;
    }
    out = std::move(text);
    return true;
}

// The encoding a line of the file is in: UTF-8 or the code page where it holds
// a character beyond ASCII (as DecodeTextLine read it), none where it does not
// (it reads the same in either). A line this copy rewrites is written in the
// encoding it was read in, so a line that fits only its own (a UTF-8 name in a
// file of the code page) is never refused for the file's; one that has none
// takes the file's.
std::optional<HPDEncoding> lineEncoding(const QByteArray &raw)
{
    if (std::all_of(raw.cbegin(), raw.cend(), [](char c) { return uchar(c) < 0x80; }))
        return std::nullopt;
    bool codePage = false;
    DecodeTextLine(raw, &codePage);
    return codePage ? HPDEncoding::Windows1252 : HPDEncoding::Utf8;
}

// What this copy's changes are reckoned from: each protector of gColHPDs as this
// copy last read or wrote the file, with its values then. A value of the
// protector memory holds that differs from the one read is one this copy changed.
struct BaseEntry {
    std::shared_ptr<clsHP> protector;
    clsHP read;
};
std::vector<BaseEntry> gBase;
// The protectors of the base whose lines, as read or written, are in an
// encoding of their own (lineEncoding).
QHash<const clsHP *, HPDEncoding> gLineEncodings;

// `lines`: each protector's line as the file holds it.
void takeAsBase(const HPDCollection &protectors, const QList<QByteArray> &lines)
{
    gBase.clear();
    gLineEncodings.clear();
    gBase.reserve(std::size_t(protectors.count()));
    qsizetype k = 0;
    for (const auto &entry : protectors) {
        gBase.push_back({entry.item, *entry.item});
        if (const std::optional<HPDEncoding> own = lineEncoding(lines.at(k++)))
            gLineEncodings.insert(entry.item.get(), *own);
    }
}

// The encoding a protector's line is written in: that of the line it replaces
// (`replaced`, where it has one of its own), else that its line was read in,
// else the file's.
HPDEncoding encodingFor(const clsHP *protector, HPDEncoding file, const QByteArray *replaced = nullptr)
{
    if (replaced)
        if (const std::optional<HPDEncoding> own = lineEncoding(*replaced))
            return *own;
    return gLineEncodings.value(protector, file);
}

} // namespace

QString HPDDatabaseFileName()
{
    return QStringLiteral("hpd_hml_db.txt");
}

QString HPDDatabasePath()
{
    const QString user = QDir(UserDataFolder()).filePath(HPDDatabaseFileName());
    if (QFileInfo::exists(user))
        return user;
    return QDir(ProgramDataFolder()).filePath(HPDDatabaseFileName());
}

bool ReadHPDDatabase(const QString &path, HPDCollection &result, QString *message)
{
    DatabaseText text;
    if (!readDatabase(path, text, message))
        return false;
    result = std::move(text.protectors);
    return true;
}

bool LoadHPDDatabaseFrom(const QString &path, bool bShowErrors)
{
    DatabaseText loaded;
    QString message;
    const bool read = readDatabase(path, loaded, &message);
    gStrUnreadDatabase = !read && QFileInfo::exists(path) ? QFileInfo(path).absoluteFilePath() : QString();
    if (!read) {
        // The user's copy or the one installed with the program: the message
        // says which, on its first line, as for a data file.
        if (bShowErrors)
            ShowMessage(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) + QStringLiteral("\r\n\r\n")
                            + message,
                        MsgExclamation, gStrAppTitle);
        return false;
    }
    gColHPDs = std::move(loaded.protectors);
    gDatabaseEncoding = loaded.encoding;
    takeAsBase(gColHPDs, loaded.lines);
    return true;
}

bool LoadHPDDatabase(bool bShowErrors)
{
    return LoadHPDDatabaseFrom(HPDDatabasePath(), bShowErrors);
}

bool AnyHPDHasHML()
{
    for (const auto &entry : gColHPDs)
        if (entry.item->HasHML())
            return true;
    return false;
}

QString UserHPDDatabasePath()
{
    return QDir(UserDataFolder()).filePath(HPDDatabaseFileName());
}

namespace {

QString numberField(float v)
{
    return NumberText(double(v), 7);
}

// Writes the file whole or not at all; false when it is in place but its folder
// could not be flushed (the text that says so in *notice).
bool writeBytes(const QString &path, const QByteArray &bytes, QString *notice = nullptr)
{
    DurableFile file(path);
    // The message names the file: the user may not know where the database lives.
    if (!file.open() || !file.write(bytes) || !file.commit())
        throw file.saveError();
    if (notice && !file.folderFlushed())
        *notice = file.folderNotFlushedText();
    return file.folderFlushed();
}

// Writes the database; what the user is to be told of a folder that could not
// be flushed after (empty when it was). The backup beside it reaches the disk
// with the same folder's flush.
QString writeDatabase(const QString &path, const QByteArray &bytes)
{
    QString notice;
    writeBytes(path, bytes, &notice);
    return notice;
}

// What a save tells the user once it has let go of the file's lock: a box
// waiting for an answer must not keep another copy's save waiting.
void showNotices(const QStringList &notices, qint32 style)
{
    for (const QString &notice : notices)
        if (!notice.isEmpty())
            ShowMessage(notice, style, gStrAppTitle);
}

void makeFolderFor(const QFileInfo &target)
{
    if (!QDir().mkpath(target.absolutePath()))
        throw AppError(ErrPathFileAccess, QStringLiteral("Cannot create the folder %1").arg(target.absolutePath()));
}

// Keeps the file as it is now beside it, as "<path>.bak".
void backUp(const QString &path)
{
    QFile old(path);
    QString why;
    const auto failed = [&] {
        return AppError(ErrPathFileAccess, why + QStringLiteral(": ") + QDir::toNativeSeparators(path));
    };
    // Only a regular file: whatever else stands in its place is not waited on.
    if (!OpenRegularFile(old, &why))
        throw failed();
    const QByteArray oldBytes = old.readAll();
    if (old.error() != QFileDevice::NoError) {
        why = old.errorString();
        throw failed();
    }
    writeBytes(path + QStringLiteral(".bak"), oldBytes);
}

} // namespace

QString SingleLineName(const QString &name)
{
    QString line = name;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QString HPDDatabaseLine(const clsHP &objHP)
{
    QStringList f;
    f.reserve(kFieldCount);
    // A line break would end the protector's line in the middle of its name.
    f << SingleLineName(objHP.Name) << QString::number(objHP.Tipe);
    for (qint16 k = 1; k <= clsHP::BandCount; ++k)
        f << numberField(objHP.Mean(k)) << numberField(objHP.SD(k));
    if (objHP.HasHML())
        f << QStringLiteral("1") << numberField(objHP.High) << numberField(objHP.Medium) << numberField(objHP.Low);
    else
        f << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0");
    if (objHP.HasSNR())
        f << QStringLiteral("1") << numberField(objHP.SNR);
    else
        f << QStringLiteral("0") << QStringLiteral("0");
    for (qint16 k = 1; k <= clsHP::BandCount; ++k)
        f << numberField(objHP.MeanUS(k)) << numberField(objHP.SDUS(k));
    if (objHP.HasNRR())
        f << QStringLiteral("1") << numberField(objHP.NRR);
    else
        f << QStringLiteral("0") << QStringLiteral("0");
    return f.join(QLatin1Char(','));
}

namespace {

// The characters of a text that the encoding cannot hold, each once, in order.
QString charactersNotHeld(const QString &text, HPDEncoding encoding)
{
    QString missing;
    if (encoding == HPDEncoding::Utf8)
        return missing;
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        QStringEncoder encoder("windows-1252");
        const QByteArray bytes = encoder.encode(character);
        QStringDecoder decoder("windows-1252");
        const QString back = decoder.decode(bytes);
        if ((encoder.hasError() || back != character) && !missing.contains(character))
            missing += character;
    }
    if (!missing.isEmpty())
        return missing;
    // A line is read as UTF-8 wherever it is UTF-8: characters whose code-page
    // bytes happen to form UTF-8 ("\u00c3\u00a9" is the bytes of "\u00e9") would
    // read back as other characters, so the file cannot hold them together.
    QStringEncoder encoder("windows-1252");
    if (DecodeTextLine(encoder.encode(text)) != text)
        for (const QChar c : text)
            if (c.unicode() > 0x7F && !missing.contains(c))
                missing += c;
    return missing;
}

QString notStoredMessage(const QString &name, const QString &missing)
{
    return ReplaceIfPresent(ReplaceIfPresent(LoadResStringEx(19302), QStringLiteral("^"), name), QStringLiteral("*"),
                            missing);
}

// A protector's line in the file's encoding. A character the encoding lacks is
// never written as something else: the line is refused, naming the protector.
QByteArray encodedLine(const clsHP &protector, HPDEncoding encoding)
{
    const QString line = HPDDatabaseLine(protector);
    if (encoding == HPDEncoding::Utf8)
        return line.toUtf8();
    const QString missing = charactersNotHeld(line, encoding);
    if (!missing.isEmpty())
        throw AppError(ErrInvalidCall, notStoredMessage(SingleLineName(protector.Name), missing));
    QStringEncoder encoder("windows-1252");
    return encoder.encode(line);
}

// The file's text: the mark of its encoding (UTF-8 only), then each line ended by CR LF.
QByteArray fileText(const QList<QByteArray> &lines, HPDEncoding encoding)
{
    QByteArray bytes;
    if (encoding == HPDEncoding::Utf8)
        bytes += kUtf8Mark;
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// The encoding of the database file at `path`: UTF-8 when it begins with the
// mark, the Windows code page otherwise; `fallback` when there is no file to look at.
HPDEncoding encodingAt(const QString &path, HPDEncoding fallback)
{
    QFile file(path);
    QString why;
    if (!QFileInfo::exists(path) || !OpenRegularFile(file, &why))
        return fallback;
    return file.read(kUtf8Mark.size()) == kUtf8Mark ? HPDEncoding::Utf8 : HPDEncoding::Windows1252;
}

} // namespace

QString HPDCharactersNotStored(const QString &name, const clsHP *protector)
{
    return charactersNotHeld(SingleLineName(name), encodingFor(protector, gDatabaseEncoding));
}

QString HPDNameNotStoredMessage(const QString &name, const clsHP *protector)
{
    const QString missing = HPDCharactersNotStored(name, protector);
    return missing.isEmpty() ? QString() : notStoredMessage(SingleLineName(name), missing);
}

bool HPDDatabaseHasChanges()
{
    if (std::size_t(gColHPDs.count()) != gBase.size())
        return true;
    QSet<const clsHP *> inMemory;
    for (const auto &entry : gColHPDs)
        inMemory.insert(entry.item.get());
    for (const BaseEntry &b : gBase)
        if (!inMemory.contains(b.protector.get()) || !b.protector->SameValues(b.read))
            return true;
    return false;
}

namespace {

// Puts onto `onto` each value in which `edited` differs from `read`: the values
// this copy changed, each on its own. The others stay as `onto` has them.
void applyChangedValues(const clsHP &read, const clsHP &edited, clsHP &onto)
{
    if (edited.Name != read.Name)
        onto.Name = edited.Name;
    if (edited.Tipe != read.Tipe)
        onto.Tipe = edited.Tipe;
    for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
        if (edited.Mean(k) != read.Mean(k))
            onto.setMean(k, edited.Mean(k));
        if (edited.SD(k) != read.SD(k))
            onto.setSD(k, edited.SD(k));
        if (edited.MeanUS(k) != read.MeanUS(k))
            onto.setMeanUS(k, edited.MeanUS(k));
        if (edited.SDUS(k) != read.SDUS(k))
            onto.setSDUS(k, edited.SDUS(k));
    }
    for (float clsHP::*value : {&clsHP::High, &clsHP::Medium, &clsHP::Low, &clsHP::SNR, &clsHP::NRR})
        if (edited.*value != read.*value)
            onto.*value = edited.*value;
}

// A protector's values without its name, as one text.
QString valuesWithoutName(const clsHP &protector)
{
    clsHP values = protector;
    values.Name.clear();
    return HPDDatabaseLine(values);
}

// Whether a protector's values tell it apart at all: one with none (a name just
// entered) shares them with every other such protector.
bool hasValues(const clsHP &p)
{
    return p.HasOctaves() || p.HasOctavesUS() || p.HasHML() || p.HasSNR() || p.HasNRR();
}

// How a protector this copy read is found in the file as it is now.
enum class Found {
    Certainly,   // exactly one protector of the file is certainly it
    Gone,        // nothing in the file can be it: the other copy deleted it
    Uncertain,   // the file holds protectors that may be it, and none is certainly
};

struct Matching {
    std::vector<Found> found;          // each protector of the base
    std::vector<qsizetype> at;         // the file's protector that certainly is it (Certainly), else -1
    std::vector<bool> othersOwn;       // each protector of the file: one nothing this copy read can be (added there)
};

// Which of the file's protectors each protector of the base certainly is.
//
// The file keeps no identity of a protector, only its lines; the other copy's
// save edits lines in place, deletes some and adds at the end, and a download
// may bring them in any order. A protector is taken for the one this copy read
// only where nothing else in the file can be it; anything less is Uncertain,
// and a save then lands nothing on it (see mergedOnto). The rule:
//
// 1. Lines as read. A line the file holds exactly as this copy read it is that
//    protector where the file holds it as many times as this copy read it: once
//    for once; identical lines read k times and held k times are paired in
//    order (the first read with the first held), and only where each pair lies
//    on the same side of every protector paired once (a line held once and read
//    once), so that no identical line moved past another protector. Where the
//    count changed (one of identical lines was deleted, edited or added, or a
//    line read once is held twice), no line of them is certain, nor any other
//    line linked to them in step 2: which one went or changed cannot be told.
// 2. Lines the other copy may have added. The other copy may have changed the
//    protector and added a line just as it was read: that line then lies after
//    every line paired once (added at the end), and the protector, changed,
//    before it. So a line of step 1 is not certain where no other line paired
//    once follows it and, before it, the file holds a line of its name or of
//    its values (where it has any) that no protector read is left to be: among
//    the protectors read and held that step 1 left, linked as in step 3, its
//    group holds more lines of the file than protectors read. Its identical
//    lines are then none of them certain either, and it joins step 3 as a line
//    the count of which changed.
// 3. Lines the other copy changed. The protectors of the base and of the file
//    left are linked where they share the name (values changed there) or the
//    values without the name, where they have any (renamed there), and linked
//    protectors form groups. A group of one protector read and one held pairs
//    them. A larger group pairs in order only where all its protectors share
//    one name, or all the same values, the file holds as many as were read,
//    and each pair lies on the same side of every protector paired once in
//    steps 1 and 2; every other group is Uncertain. A protector read linked to
//    nothing held is Gone; a protector held linked to nothing read is the
//    other's own.
//
// So two protectors that could each have become the same line (a deleted
// protector and one renamed to its values; namesakes of which one went; a
// protector changed there and its old line added again) leave it Uncertain,
// never guessed.
Matching matchBase(const HPDCollection &now)
{
    const std::size_t read = gBase.size();
    const std::size_t held = std::size_t(now.count());
    Matching m;
    m.found.assign(read, Found::Gone);
    m.at.assign(read, -1);
    m.othersOwn.assign(held, false);
    std::vector<bool> doubtful(read + held, false);   // base entries, then the file's lines
    std::vector<bool> paired(held, false);
    const auto heldAt = [&](std::size_t i) -> const clsHP & { return *now.item(qint32(i + 1)); };

    // Protectors paired once in step 1, against which moved lines are told.
    struct Anchor {
        std::size_t b, f;
    };
    std::vector<Anchor> anchors;
    const auto sameSide = [&anchors](std::size_t b, std::size_t f) {
        for (const Anchor &a : anchors)
            if ((a.b < b) != (a.f < f))
                return false;
        return true;
    };
    const auto pairUp = [&](std::size_t b, std::size_t f) {
        m.found[b] = Found::Certainly;
        m.at[b] = qsizetype(f);
        paired[f] = true;
    };
    const auto unpair = [&](std::size_t b, std::size_t f) {
        m.found[b] = Found::Gone;
        m.at[b] = -1;
        paired[f] = false;
        doubtful[b] = true;
        doubtful[read + f] = true;
    };

    // 1. Lines as read.
    QHash<QString, std::vector<std::size_t>> readLines, heldLines;
    for (std::size_t j = 0; j < read; ++j)
        readLines[HPDDatabaseLine(gBase[j].read)].push_back(j);
    for (std::size_t i = 0; i < held; ++i)
        heldLines[HPDDatabaseLine(heldAt(i))].push_back(i);
    std::vector<std::pair<const std::vector<std::size_t> *, const std::vector<std::size_t> *>> identical;
    for (auto it = readLines.cbegin(); it != readLines.cend(); ++it) {
        const std::vector<std::size_t> &bs = it.value();
        const auto found = heldLines.constFind(it.key());
        const std::size_t count = found == heldLines.cend() ? 0 : found->size();
        if (count == bs.size() && count == 1) {
            pairUp(bs[0], found->front());
            anchors.push_back({bs[0], found->front()});
        } else if (count == bs.size()) {
            identical.push_back({&bs, &*found});
        } else if (bs.size() > 1 || count > 0) {
            for (const std::size_t j : bs)
                doubtful[j] = true;
            if (count > 0)
                for (const std::size_t i : *found)
                    doubtful[read + i] = true;
        }
    }
    std::vector<std::pair<const std::vector<std::size_t> *, const std::vector<std::size_t> *>> identicalPaired;
    for (const auto &[bs, fs] : identical) {
        bool inPlace = true;
        for (std::size_t t = 0; t < bs->size() && inPlace; ++t)
            inPlace = sameSide((*bs)[t], (*fs)[t]);
        for (std::size_t t = 0; t < bs->size(); ++t) {
            if (inPlace) {
                pairUp((*bs)[t], (*fs)[t]);
            } else {
                doubtful[(*bs)[t]] = true;
                doubtful[read + (*fs)[t]] = true;
            }
        }
        if (inPlace)
            identicalPaired.push_back({bs, fs});
    }

    // The protectors read and the lines held that no line as read pairs, linked
    // where they share the name, or the values without the name where they have
    // any: `root` answers the group of each.
    std::vector<std::size_t> parent(read + held);
    const std::function<std::size_t(std::size_t)> root = [&](std::size_t x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    const auto linkLeft = [&] {
        std::iota(parent.begin(), parent.end(), std::size_t(0));
        QHash<QString, std::size_t> byName, byValues;
        const auto join = [&](QHash<QString, std::size_t> &by, const QString &key, std::size_t node) {
            const auto first = by.constFind(key);
            if (first == by.cend())
                by.insert(key, node);
            else
                parent[root(node)] = root(*first);
        };
        const auto link = [&](std::size_t node, const clsHP &p) {
            join(byName, p.Name, node);
            if (hasValues(p))
                join(byValues, valuesWithoutName(p), node);
        };
        for (std::size_t j = 0; j < read; ++j)
            if (m.at[j] < 0)
                link(j, gBase[j].read);
        for (std::size_t i = 0; i < held; ++i)
            if (!paired[i])
                link(read + i, heldAt(i));
    };

    // 2. Lines the other copy may have added: the first line held, of each name
    // and of each set of values, that no protector read is left to be.
    linkLeft();
    {
        std::vector<qsizetype> surplus(read + held, 0);   // of each group: lines held less protectors read
        for (std::size_t j = 0; j < read; ++j)
            if (m.at[j] < 0)
                --surplus[root(j)];
        for (std::size_t i = 0; i < held; ++i)
            if (!paired[i])
                ++surplus[root(read + i)];
        QHash<QString, std::size_t> spareByName, spareByValues;
        for (std::size_t i = 0; i < held; ++i)
            if (!paired[i] && surplus[root(read + i)] > 0) {
                if (!spareByName.contains(heldAt(i).Name))
                    spareByName.insert(heldAt(i).Name, i);
                if (hasValues(heldAt(i)) && !spareByValues.contains(valuesWithoutName(heldAt(i))))
                    spareByValues.insert(valuesWithoutName(heldAt(i)), i);
            }
        std::size_t lastAnchor = 0;
        for (const Anchor &a : anchors)
            lastAnchor = std::max(lastAnchor, a.f);
        const auto mayBeAdded = [&](std::size_t b, std::size_t f) {
            if (f < lastAnchor)
                return false;
            const clsHP &p = gBase[b].read;
            const auto name = spareByName.constFind(p.Name);
            if (name != spareByName.cend() && *name < f)
                return true;
            if (!hasValues(p))
                return false;
            const auto values = spareByValues.constFind(valuesWithoutName(p));
            return values != spareByValues.cend() && *values < f;
        };
        std::vector<Anchor> kept;
        for (const Anchor &a : anchors) {
            if (mayBeAdded(a.b, a.f))
                unpair(a.b, a.f);
            else
                kept.push_back(a);
        }
        for (const auto &[bs, fs] : identicalPaired) {
            bool added = false;
            for (std::size_t t = 0; t < bs->size() && !added; ++t)
                added = mayBeAdded((*bs)[t], (*fs)[t]);
            if (added)
                for (std::size_t t = 0; t < bs->size(); ++t)
                    unpair((*bs)[t], (*fs)[t]);
        }
        anchors = std::move(kept);
    }

    // 3. Lines the other copy changed: the groups of linked protectors left.
    linkLeft();

    struct Group {
        std::vector<std::size_t> bs, fs;
        bool doubtful = false;
    };
    QHash<std::size_t, Group> groups;
    std::vector<std::size_t> order;   // the groups as first met, so the result does not hang on hashing
    const auto groupOf = [&](std::size_t node) -> Group & {
        const std::size_t r = root(node);
        auto it = groups.find(r);
        if (it == groups.end()) {
            order.push_back(r);
            it = groups.insert(r, Group{});
        }
        return *it;
    };
    for (std::size_t j = 0; j < read; ++j)
        if (m.at[j] < 0) {
            Group &g = groupOf(j);
            g.bs.push_back(j);
            g.doubtful = g.doubtful || doubtful[j];
        }
    for (std::size_t i = 0; i < held; ++i)
        if (!paired[i]) {
            Group &g = groupOf(read + i);
            g.fs.push_back(i);
            g.doubtful = g.doubtful || doubtful[read + i];
        }
    for (const std::size_t r : order) {
        const Group &g = groups[r];
        if (g.bs.empty()) {
            for (const std::size_t i : g.fs)
                m.othersOwn[i] = true;
            continue;
        }
        if (g.fs.empty())
            continue;   // Gone
        const auto all = [&](const std::function<QString(const clsHP &)> &key) {
            const QString first = key(gBase[g.bs.front()].read);
            for (const std::size_t j : g.bs)
                if (key(gBase[j].read) != first)
                    return false;
            for (const std::size_t i : g.fs)
                if (key(heldAt(i)) != first)
                    return false;
            return true;
        };
        bool certain = !g.doubtful && g.bs.size() == g.fs.size()
            && (all([](const clsHP &p) { return p.Name; })
                || all([](const clsHP &p) { return hasValues(p) ? valuesWithoutName(p) : QString(); }));
        for (std::size_t t = 0; certain && g.bs.size() > 1 && t < g.bs.size(); ++t)
            certain = sameSide(g.bs[t], g.fs[t]);
        for (std::size_t t = 0; t < g.bs.size(); ++t) {
            if (certain)
                pairUp(g.bs[t], g.fs[t]);
            else
                m.found[g.bs[t]] = Found::Uncertain;
        }
    }
    return m;
}

// One protector of the file a save writes: the protector memory holds for it
// from then on, its values, and its line (the file's own bytes while it is as
// the file holds it).
struct Written {
    std::shared_ptr<clsHP> protector;
    clsHP values;
    QByteArray line;
};

QString told(int id, const QString &name, const QString &other = QString())
{
    return ReplaceIfPresent(ReplaceIfPresent(LoadResStringEx(id), QStringLiteral("^"), name), QStringLiteral("*"), other);
}

// This copy's changes put onto the database as the file holds it now (`now`):
// what the save writes. What the user is to be told of changes that met the
// other copy's goes into `notices`, each once.
//
// A protector this copy read is found by matchBase. Where it is certainly one
// of the file's, this copy's changed values go onto that one, each on its own,
// and a protector deleted here goes unless the other copy changed it (then it
// stays, and the user is told). Where it is not certainly any, nothing lands on
// any protector of the file: a protector changed here is kept as it is here, as
// an entry of its own at the end, and the user told by its name; one deleted
// here leaves the file's protectors as they are, and the user is told when one
// of them may be it. What this copy added goes at the end too.
std::vector<Written> mergedOnto(const DatabaseText &now, HPDEncoding encoding, QStringList &notices)
{
    const auto tell = [&notices](const QString &text) {
        if (!notices.contains(text))
            notices.append(text);
    };
    const qsizetype count = now.protectors.count();
    std::vector<Written> out;
    out.reserve(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const std::shared_ptr<clsHP> &p = now.protectors.item(qint32(i + 1));
        out.push_back({p, *p, now.lines.at(i)});
    }
    QSet<const clsHP *> inMemory;
    for (const auto &entry : gColHPDs)
        inMemory.insert(entry.item.get());

    const Matching match = matchBase(now.protectors);
    std::vector<bool> removed(std::size_t(count), false);
    std::vector<bool> keptApart(gBase.size(), false);   // changed here, and kept as an entry of its own
    for (std::size_t j = 0; j < gBase.size(); ++j) {
        const BaseEntry &b = gBase[j];
        const bool deleted = !inMemory.contains(b.protector.get());
        const bool changed = !deleted && !b.protector->SameValues(b.read);
        if (match.found[j] != Found::Certainly) {
            if (changed) {
                keptApart[j] = true;
                tell(told(match.found[j] == Found::Gone ? 19307 : 19308, SingleLineName(b.protector->Name)));
            } else if (deleted && match.found[j] == Found::Uncertain) {
                tell(told(19309, SingleLineName(b.read.Name)));
            }
            continue;
        }
        const std::size_t i = std::size_t(match.at[j]);
        Written &o = out[i];
        if (deleted) {
            // Changed by the other copy since, it stays: its values are the
            // other's to lose, and the user is told.
            if (o.values.SameValues(b.read))
                removed[i] = true;
            else if (o.values.Name != b.read.Name)
                tell(told(19315, SingleLineName(b.read.Name), SingleLineName(o.values.Name)));
            else
                tell(told(19305, SingleLineName(o.values.Name)));
            continue;
        }
        o.protector = b.protector;
        if (!changed)
            continue;
        clsHP merged = o.values;
        applyChangedValues(b.read, *b.protector, merged);
        if (!merged.SameValues(o.values)) {
            o.values = merged;
            o.line = encodedLine(merged, encodingFor(b.protector.get(), encoding, &o.line));
        }
    }

    // At the end, in memory's order: what this copy changed that no protector of
    // the file certainly is, and what this copy added.
    QHash<const clsHP *, std::size_t> inBase;
    for (std::size_t j = 0; j < gBase.size(); ++j)
        inBase.insert(gBase[j].protector.get(), j);
    for (const auto &entry : gColHPDs) {
        const auto base = inBase.constFind(entry.item.get());
        if (base != inBase.constEnd() && !keptApart[*base])
            continue;
        out.push_back({entry.item, *entry.item, encodedLine(*entry.item, encodingFor(entry.item.get(), encoding))});
    }

    // The name check saw only this copy's protectors: a name this copy gave a
    // protector (added, or renamed to) that the other copy gave another one
    // meanwhile leaves both, and the user is told.
    QSet<QString> namesRead;
    std::vector<qsizetype> certainOf(std::size_t(count), -1);
    for (std::size_t j = 0; j < gBase.size(); ++j) {
        namesRead.insert(gBase[j].read.Name);
        if (match.found[j] == Found::Certainly)
            certainOf[std::size_t(match.at[j])] = qsizetype(j);
    }
    // How the other copy gave the file's protector i its name: 19306 added,
    // 19316 renamed to it, 0 not at all (it is the name this copy read).
    const auto namedThere = [&](std::size_t i) {
        const QString &name = now.protectors.item(qint32(i + 1))->Name;
        if (match.othersOwn[i])
            return 19306;
        if (certainOf[i] >= 0)
            return gBase[std::size_t(certainOf[i])].read.Name == name ? 0 : 19316;
        return namesRead.contains(name) ? 0 : 19316;
    };
    for (std::size_t k = 0; k < out.size(); ++k) {
        const Written &mine = out[k];
        const auto base = inBase.constFind(mine.protector.get());
        const bool read = base != inBase.constEnd();
        const bool renamedHere = read && gBase[*base].read.Name != mine.protector->Name;
        // A line of the file is this copy's where it landed; what follows them, its own.
        const bool namedHere = k < std::size_t(count) ? !removed[k] && renamedHere : !read || renamedHere;
        if (!namedHere)
            continue;
        for (std::size_t i = 0; i < std::size_t(count); ++i)
            if (i != k && !removed[i] && out[i].values.Name == mine.values.Name)
                if (const int id = namedThere(i))
                    tell(told(id, SingleLineName(mine.values.Name)));
    }

    std::vector<Written> kept;
    kept.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        if (i >= removed.size() || !removed[i])
            kept.push_back(std::move(out[i]));
    return kept;
}

// This copy's protectors whole, for a file that is not there or cannot be read.
std::vector<Written> wholeMemory(HPDEncoding encoding)
{
    std::vector<Written> out;
    for (const auto &entry : gColHPDs)
        out.push_back({entry.item, *entry.item, encodedLine(*entry.item, encodingFor(entry.item.get(), encoding))});
    return out;
}

} // namespace

void SaveHPDDatabaseChanges()
{
    const QString path = UserHPDDatabasePath();
    const QFileInfo target(path);
    makeFolderFor(target);

    QStringList problems;    // a file that could not be read, a folder not flushed
    QStringList conflicts;   // changes that met the other copy's
    std::vector<Written> out;
    QList<QByteArray> lines;
    HPDEncoding encoding = gDatabaseEncoding;
    {
        // Read, merged and written while no other copy's save runs: each finds
        // the file as the one before left it. All that waits on the disk, off
        // the main thread.
        SaveLock lock(path);
        lock.runHolding([&] {
            // What the file holds now: another copy of the program may have written
            // it since this copy read it.
            const QString current = HPDDatabasePath();
            const bool exists = QFileInfo::exists(current);
            DatabaseText now;
            QString why;
            const bool read = exists && readDatabase(current, now, &why);
            if (read) {
                encoding = now.encoding;
                out = mergedOnto(now, encoding, conflicts);
            } else {
                out = wholeMemory(encoding);
                if (exists) {
                    // Its protectors are not lost: the file is kept beside it when it
                    // is the one written over, and the user is told, as at start-up.
                    QString notice = QDir::toNativeSeparators(QFileInfo(current).absoluteFilePath())
                        + QStringLiteral("\r\n\r\n") + why + QStringLiteral("\r\n\r\n");
                    if (QFileInfo(current).absoluteFilePath() == target.absoluteFilePath()) {
                        backUp(path);
                        notice += ReplaceIfPresent(LoadResStringEx(19303), QStringLiteral("^"),
                                                   QDir::toNativeSeparators(target.absoluteFilePath() + QStringLiteral(".bak")));
                    } else {
                        notice += ReplaceIfPresent(LoadResStringEx(19304), QStringLiteral("^"),
                                                   QDir::toNativeSeparators(target.absoluteFilePath()));
                    }
                    problems.append(notice);
                }
            }
            for (const Written &o : out)
                lines.append(o.line);
            problems.append(writeDatabase(path, fileText(lines, encoding)));
        });
    }
    if (gStrUnreadDatabase == target.absoluteFilePath())
        gStrUnreadDatabase.clear();

    // Memory now holds what the file holds, each protector under its new key;
    // one memory held keeps its object, with the values written.
    HPDCollection written;
    for (const Written &o : out) {
        const qint16 id = qint16(written.count() + 1);
        *o.protector = o.values;
        o.protector->HPDId = id;
        written.add(o.protector, QStringLiteral("~") + QString::number(id));
    }
    gColHPDs = std::move(written);
    gDatabaseEncoding = encoding;
    takeAsBase(gColHPDs, lines);

    showNotices(problems, MsgExclamation);
    if (!conflicts.isEmpty())
        ShowMessage(conflicts.join(QStringLiteral("\r\n\r\n")), MsgInformation, gStrAppTitle);
}

void WriteHPDDatabase(const HPDCollection &database, const QString &path)
{
    const QFileInfo target(path);
    makeFolderFor(target);
    QString notice;
    HPDEncoding encoding = gDatabaseEncoding;
    QList<QByteArray> lines;
    {
        bool keepUnread = false;
        SaveLock lock(path);
        lock.runHolding([&] {
            encoding = encodingAt(path, gDatabaseEncoding);
            for (const auto &entry : database)
                lines.append(encodedLine(*entry.item, encodingFor(entry.item.get(), encoding)));
            keepUnread = !gStrUnreadDatabase.isEmpty() && target.exists()
                && target.absoluteFilePath() == gStrUnreadDatabase;
            if (keepUnread)
                backUp(path);
            notice = writeDatabase(path, fileText(lines, encoding));
        });
        if (keepUnread)
            gStrUnreadDatabase.clear();
    }
    // Memory written whole: the file holds what memory holds.
    if (&database == &gColHPDs) {
        gDatabaseEncoding = encoding;
        takeAsBase(gColHPDs, lines);
    }
    showNotices({notice}, MsgExclamation);
}

void ReplaceHPDDatabaseFile(const QByteArray &bytes, const QString &path)
{
    const QFileInfo target(path);
    makeFolderFor(target);
    QString notice;
    {
        SaveLock lock(path);
        lock.runHolding([&] {
            if (QFileInfo::exists(path))
                backUp(path);
            notice = writeDatabase(path, bytes);
        });
    }
    showNotices({notice}, MsgExclamation);
}
