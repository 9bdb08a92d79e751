#include "basHPD.h"

#include "AppError.h"
#include "DurableFile.h"
#include "MarkedText.h"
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

// A protector as the file holds it once `raw` is written for it: the line read
// back as a load reads it (its numbers to the digits written, a line break in
// its name a blank). A line no load could read (a type that is neither plug
// nor muff) gives the protector as it is.
clsHP asFileHolds(const clsHP &protector, const QByteArray &raw)
{
    try {
        return *parseLine(DecodeTextLine(raw), protector.HPDId);
    } catch (const AppError &) {
        return protector;
    }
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
    return FillMarks(LoadResStringEx(19302), name, missing);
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

// One protector of the file a save writes: the protector memory holds for it
// from then on, its values, and its line (the file's own bytes while it is as
// the file holds it).
struct Written {
    std::shared_ptr<clsHP> protector;
    clsHP values;
    QByteArray line;
};

// The words of `id`, `name` at their "^" and `other` at their "*": put in by
// one pass over the words themselves, so a "^" or "*" of a name stays as it is.
QString told(int id, const QString &name, const QString &other = QString())
{
    return FillMarks(LoadResStringEx(id), name, other);
}

// Whether the file holds its protectors as this copy read them: the same
// protectors, with the same values, in the same order.
bool heldAsRead(const HPDCollection &now)
{
    if (std::size_t(now.count()) != gBase.size())
        return false;
    for (std::size_t j = 0; j < gBase.size(); ++j)
        if (!now.item(qint32(j + 1))->SameValues(gBase[j].read))
            return false;
    return true;
}

// Where a protector this copy read is in the file as it is now.
enum class Found {
    Certainly,   // at the one line of its name, held exactly as read
    Changed,     // its name its own as read, its line as read no longer held
    Namesake,    // its name shared by other lines, as read or now
};

// This copy's changes put onto the database as the file holds it now (`now`):
// what the save writes, by the rule told at SaveHPDDatabaseChanges in
// basHPD.h. What the user is to be told goes into `notices`, each once.
std::vector<Written> mergedOnto(const DatabaseText &now, HPDEncoding encoding, QStringList &notices)
{
    const auto tell = [&notices](const QString &text) {
        if (!notices.contains(text))
            notices.append(text);
    };
    const std::size_t count = std::size_t(now.protectors.count());
    std::vector<Written> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<clsHP> &p = now.protectors.item(qint32(i + 1));
        out.push_back({p, *p, now.lines.at(qsizetype(i))});
    }
    QSet<const clsHP *> inMemory;
    for (const auto &entry : gColHPDs)
        inMemory.insert(entry.item.get());

    const bool asRead = heldAsRead(now.protectors);
    std::vector<Found> found(gBase.size(), Found::Certainly);
    std::vector<std::size_t> at(gBase.size(), 0);
    QHash<QString, std::vector<std::size_t>> linesNow;   // the file's lines by name, where it changed
    if (asRead) {
        std::iota(at.begin(), at.end(), std::size_t(0));
    } else {
        QHash<QString, int> namesRead;
        for (const BaseEntry &b : gBase)
            ++namesRead[b.read.Name];
        for (std::size_t i = 0; i < count; ++i)
            linesNow[out[i].values.Name].push_back(i);
        for (std::size_t j = 0; j < gBase.size(); ++j) {
            const clsHP &read = gBase[j].read;
            const std::vector<std::size_t> held = linesNow.value(read.Name);
            const auto exact = std::find_if(held.cbegin(), held.cend(),
                                            [&](std::size_t i) { return out[i].values.SameValues(read); });
            if (namesRead.value(read.Name) > 1)
                found[j] = Found::Namesake;
            else if (exact == held.cend())
                found[j] = Found::Changed;
            else if (held.size() > 1)
                found[j] = Found::Namesake;
            else
                at[j] = *exact;
        }
    }

    QHash<const clsHP *, std::size_t> inBase;
    for (std::size_t j = 0; j < gBase.size(); ++j)
        inBase.insert(gBase[j].protector.get(), j);
    // The names of the protectors this copy writes as its own: added, renamed,
    // or changed and kept apart. A deletion that did not land is never followed
    // by advice to delete by a name one of them bears: that would take the user's own.
    QSet<QString> ownNames;
    for (const auto &entry : gColHPDs) {
        const auto base = inBase.constFind(entry.item.get());
        if (base == inBase.constEnd() || gBase[*base].read.Name != entry.item->Name
            || (found[*base] != Found::Certainly && !entry.item->SameValues(gBase[*base].read)))
            ownNames.insert(entry.item->Name);
    }

    std::vector<bool> removed(count, false);
    std::vector<bool> keptApart(gBase.size(), false);   // changed here, and kept as an entry of its own
    QSet<QString> namesakesTold;
    for (std::size_t j = 0; j < gBase.size(); ++j) {
        const BaseEntry &b = gBase[j];
        const bool deleted = !inMemory.contains(b.protector.get());
        const bool changed = !deleted && !b.protector->SameValues(b.read);
        const QString readName = SingleLineName(b.read.Name);
        if (found[j] != Found::Certainly) {
            const bool namesake = found[j] == Found::Namesake;
            if (changed) {
                keptApart[j] = true;
                tell(told(namesake ? 19318 : 19308, readName, SingleLineName(b.protector->Name)));
            } else if (deleted && !linesNow.contains(b.read.Name)) {
                // Gone there too: nothing of that name is left to delete.
                tell(told(19330, readName));
            } else if (deleted && ownNames.contains(b.read.Name)) {
                tell(told(namesake ? 19332 : 19331, readName));
            } else if (deleted) {
                tell(told(namesake ? 19319 : 19309, readName));
            }
            if (namesake && (changed || deleted))
                namesakesTold.insert(b.read.Name);
            continue;
        }
        Written &o = out[at[j]];
        if (deleted) {
            removed[at[j]] = true;
            continue;
        }
        o.protector = b.protector;
        if (changed) {
            o.values = *b.protector;
            o.line = encodedLine(o.values, encodingFor(b.protector.get(), encoding, &o.line));
        }
    }

    // At the end, in memory's order: what this copy changed that is certainly
    // no line of the file, and what this copy added.
    for (const auto &entry : gColHPDs) {
        const auto base = inBase.constFind(entry.item.get());
        if (base != inBase.constEnd() && !keptApart[*base])
            continue;
        out.push_back({entry.item, *entry.item, encodedLine(*entry.item, encodingFor(entry.item.get(), encoding))});
    }
    // The names this copy gave (added, renamed, kept apart) that another
    // protector of the file holds too: the name check of the dialog saw only
    // this copy's protectors. A namesake already told of is not told again.
    // Memory written as it is met no other copy's change.
    QHash<QString, int> namesWritten;
    for (std::size_t k = 0; k < out.size(); ++k)
        if (k >= count || !removed[k])
            ++namesWritten[out[k].values.Name];
    for (std::size_t k = 0; k < out.size() && !asRead; ++k) {
        const Written &mine = out[k];
        const auto base = inBase.constFind(mine.protector.get());
        const bool read = base != inBase.constEnd();
        // What follows the file's lines is this copy's own; a line of the file
        // is this copy's only where it renamed it.
        const bool named = k >= count || (read && gBase[*base].read.Name != mine.values.Name);
        if ((k < count && removed[k]) || !named || namesWritten.value(mine.values.Name) < 2)
            continue;
        if (!namesakesTold.contains(mine.values.Name))
            tell(told(19306, SingleLineName(mine.values.Name)));
    }

    std::vector<Written> kept;
    kept.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        if (i >= count || !removed[i])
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
            for (Written &o : out) {
                lines.append(o.line);
                o.values = asFileHolds(o.values, o.line);
            }
            problems.append(writeDatabase(path, fileText(lines, encoding)));
        });
    }
    if (gStrUnreadDatabase == target.absoluteFilePath())
        gStrUnreadDatabase.clear();

    // Memory now holds what the file holds, each protector under its new key;
    // one memory held keeps its object, with the values as the file holds them
    // (a number to the digits written), so the next save finds its line as read.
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
    std::vector<clsHP> asWritten;
    {
        bool keepUnread = false;
        SaveLock lock(path);
        lock.runHolding([&] {
            encoding = encodingAt(path, gDatabaseEncoding);
            for (const auto &entry : database) {
                lines.append(encodedLine(*entry.item, encodingFor(entry.item.get(), encoding)));
                asWritten.push_back(asFileHolds(*entry.item, lines.last()));
            }
            keepUnread = !gStrUnreadDatabase.isEmpty() && target.exists()
                && target.absoluteFilePath() == gStrUnreadDatabase;
            if (keepUnread)
                backUp(path);
            notice = writeDatabase(path, fileText(lines, encoding));
        });
        if (keepUnread)
            gStrUnreadDatabase.clear();
    }
    // Memory written whole: from now on it holds what the file holds.
    if (&database == &gColHPDs) {
        std::size_t k = 0;
        for (const auto &entry : gColHPDs)
            *entry.item = asWritten[k++];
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
