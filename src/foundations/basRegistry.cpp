#include "basRegistry.h"

#include "AppError.h"
#include "DurableFile.h"
#include "MarkedText.h"
#include "SaveLock.h"
#include "ShellServices.h"
#include "basNumbers.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QStringDecoder>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace {

// Every setting is a text. The stock INI format reads an unquoted value with
// commas as a list (losing the blanks after them) and gives "@" a meaning, so a
// hand-edited file could change what a value says. This format keeps each value
// exactly: "[Section]" lines and "key=value" lines, UTF-8; a value with blanks at
// either end or a leading quote is quoted, and backslash, line breaks and quotes
// inside quotes are escaped.

QString escapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    const bool quote = !out.isEmpty()
        && (out.front().isSpace() || out.back().isSpace() || out.front() == QLatin1Char('"'));
    if (quote)
        return QLatin1Char('"') + QString(out).replace(QLatin1Char('"'), QStringLiteral("\\\"")) + QLatin1Char('"');
    return out;
}

QString unescapeValue(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.front() == QLatin1Char('"') && text.back() == QLatin1Char('"'))
        text = text.mid(1, text.size() - 2);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar n = text.at(++i);
        out += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('r') ? QChar('\r') : n;
    }
    return out;
}

// A settings file that could not be read as it was written (text that is not
// UTF-8, lines that are neither a section nor a setting) is named to the user and
// kept beside it before anything writes over it. The store reads it while it
// holds its own lock, on the way to a write perhaps: the copy is made at once,
// and the message waits until the program can show it.
QMutex gDamageMutex;
QStringList gDamageNotices;           // what the user is still to be told
QSet<QByteArray> gDamageHandled;      // each damaged text (file and content) once
QSet<QString> gHeldFiles;             // damaged files of which no copy could be kept

QByteArray damageId(const QString &fileName, const QByteArray &bytes)
{
    return fileName.toUtf8() + '\n' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

void noteDamagedSettings(const QString &fileName, const QByteArray &bytes, const QStringList &problems)
{
    const QMutexLocker lock(&gDamageMutex);
    const QByteArray id = damageId(fileName, bytes);
    if (fileName.isEmpty() || gDamageHandled.contains(id))
        return;
    gDamageHandled.insert(id);
    const QString copyName = fileName + QStringLiteral(".bak");
    QString notice = FillMarks(LoadResStringEx(19401), QDir::toNativeSeparators(fileName), problems.join(QStringLiteral("; ")));
    DurableFile copy(copyName);
    if (copy.open() && copy.write(bytes) && copy.commit()) {
        gHeldFiles.remove(fileName);
        notice += QStringLiteral("\r\n\r\n")
            + ReplaceIfPresent(LoadResStringEx(19402), QStringLiteral("^"), QDir::toNativeSeparators(copyName));
    } else {
        // Without a copy the file is not written over: what it holds stays for the user.
        gHeldFiles.insert(fileName);
        notice += QStringLiteral("\r\n\r\n")
            + FillMarks(LoadResStringEx(19403), QDir::toNativeSeparators(copyName), copy.saveError().text());
    }
    gDamageNotices.append(notice);
}

// Reads a settings file's text into `map` ("Section/key" to the value's text),
// as far as it can be read; a file that is not as this program writes it is
// noted (noteDamagedSettings) under `fileName`.
void readSettingsText(const QByteArray &bytes, const QString &fileName, QSettings::SettingsMap &map)
{
    QStringList problems;
    // A byte-order mark is no part of the first line.
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QString section;
    QStringList unreadable;
    QStringList foreign;
    qsizetype lineNumber = 0;
    for (const QByteArray &raw : text.split('\n')) {
        ++lineNumber;
        bool codePage = false;
        QString line = DecodeTextLine(raw, &codePage);
        if (codePage)
            foreign.append(QString::number(lineNumber));
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            unreadable.append(QString::number(lineNumber));
            continue;
        }
        const QString key = line.left(eq).trimmed();
        map.insert(section.isEmpty() ? key : section + QLatin1Char('/') + key, unescapeValue(line.mid(eq + 1)));
    }
    if (!foreign.isEmpty())
        problems.append(ReplaceIfPresent(LoadResStringEx(19404), QStringLiteral("^"), foreign.join(QStringLiteral(", "))));
    if (!unreadable.isEmpty())
        problems.append(ReplaceIfPresent(LoadResStringEx(19405), QStringLiteral("^"), unreadable.join(QStringLiteral(", "))));

    if (!problems.isEmpty()) {
        noteDamagedSettings(fileName, bytes, problems);
    } else {
        const QMutexLocker lock(&gDamageMutex);
        gHeldFiles.remove(fileName);
    }
}

bool readTextIni(QIODevice &device, QSettings::SettingsMap &map)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    readSettingsText(device.readAll(), file ? QFileInfo(file->fileName()).absoluteFilePath() : QString(), map);
    // What could be read is used: a damaged file loses no more than it must.
    return true;
}

// What settings saves could not write (another copy held the file's lock past
// the wait, the disk was full), kept for the rest of the run: for each file,
// "Section/key" to text. The next save of the file writes them.
QMutex gUnsavedMutex;
QHash<QString, QMap<QString, QString>> gUnsaved;

bool heldFile(const QString &fileName)
{
    const QMutexLocker lock(&gDamageMutex);
    return gHeldFiles.contains(QFileInfo(fileName).absoluteFilePath());
}

// The text of the settings file holding `map`.
QByteArray settingsText(const QSettings::SettingsMap &map)
{
    // Keys come sorted, so each section's keys are together.
    QString section;
    bool first = true;
    QByteArray out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const qsizetype slash = it.key().lastIndexOf(QLatin1Char('/'));
        const QString keySection = slash < 0 ? QString() : it.key().left(slash);
        if (first || keySection != section) {
            if (!first)
                out += '\n';
            out += '[' + keySection.toUtf8() + "]\n";
            section = keySection;
            first = false;
        }
        out += it.key().mid(slash + 1).toUtf8() + '=' + escapeValue(it.value().toString()).toUtf8() + '\n';
    }
    return out;
}

// The store's own write, which the program's saves never reach (they write
// through FlushSettings, under a lock they wait for only so long): it holds to
// the same refusals.
bool writeTextIni(QIODevice &device, const QSettings::SettingsMap &map)
{
    auto *target = qobject_cast<QFileDevice *>(&device);
    if (target && (heldFile(target->fileName()) || MadeReadOnly(target->fileName())))
        return false;
    const QByteArray out = settingsText(map);
    return device.write(out) == out.size() && (!target || SyncFileData(*target));
}

QSettings::Format textIniFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("ini"), readTextIni, writeTextIni);
    return format;
}

// The settings as the program reads and saves them. QSettings' own save takes
// the file's lock ("<file>.lock") with no time limit, and would wait for good
// while another copy of the program holds it (stopped, or stuck on a home
// folder that no longer answers). So the program's values never go into the
// QSettings store: what this object read of the file and what SaveSetting gave
// it are kept here, and FlushSettings writes them itself, under the same lock
// taken with a time limit (SaveLock).
class ProgramSettings final : public QSettings {
public:
    ProgramSettings()
        : QSettings(textIniFormat(), QSettings::UserScope, gStrRegAppName, gStrRegAppName),
          path(QFileInfo(fileName()).absoluteFilePath())
    {
        QString why;
        read(&why);
    }

    // Reads the file as it is now into `values`; false (with the reason) when
    // it is there and cannot be read, `values` then empty.
    bool read(QString *why)
    {
        values.clear();
        const QString &name = path;
        QFile file(name);
        if (!file.exists()) {
            // A damaged file held on to that is gone since holds nothing to keep.
            const QMutexLocker lock(&gDamageMutex);
            gHeldFiles.remove(name);
            return true;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            *why = file.errorString();
            return false;
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            *why = file.errorString();
            return false;
        }
        readSettingsText(bytes, name, values);
        return true;
    }

    // Forgets the values given that are those the file held as last read or
    // written.
    void dropUnchanged()
    {
        for (auto it = changed.begin(); it != changed.end();) {
            const auto held = values.constFind(it.key());
            if (held != values.cend() && held->toString() == it.value())
                it = changed.erase(it);
            else
                ++it;
        }
    }

    // The file's absolute path.
    const QString path;
    // The file as this object last read or wrote it, "Section/key" to text.
    QSettings::SettingsMap values;
    // What SaveSetting gave since, still to be written.
    QMap<QString, QString> changed;
};

// Gives the file written a modification time other than the one it replaced:
// QSettings objects (the store's own reading) take a file of the same size and
// time for one they have read already.
struct FileStamp {
    qint64 size = -1;   // -1: no file
    qint64 modifiedMs = 0;
};

FileStamp stampOf(const QString &file)
{
    const QFileInfo info(file);
    return info.exists() ? FileStamp{info.size(), info.lastModified().toMSecsSinceEpoch()} : FileStamp{};
}

void keepApartFrom(const QString &file, const FileStamp &replaced)
{
    if (replaced.size < 0)
        return;
    const FileStamp written = stampOf(file);
    const qint64 before = replaced.modifiedMs;
    if (written.size != replaced.size || written.modifiedMs > before)
        return;
    const qint64 ms = before + 1;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long((ms % 1000) * 1000000);
    ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
}

} // namespace

QString DecodeTextLine(const QByteArray &raw, bool *codePage)
{
    // UTF-8, as this program writes it, or, a line that is not, the Windows code
    // page an older version or an editor wrote it in, whose characters are kept
    // rather than made replacement marks. One such line leaves every other as it is.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString line = utf8.decode(raw);
    const bool foreign = utf8.hasError();
    if (foreign) {
        QStringDecoder windows("windows-1252");
        line = windows.decode(raw);
    }
    if (codePage)
        *codePage = foreign;
    return line;
}

std::unique_ptr<QSettings> OpenSettings()
{
    auto settings = std::make_unique<ProgramSettings>();
    ShowSettingsFileNotices();
    return settings;
}

void ShowSettingsFileNotices()
{
    // Once the program can show its boxes, and only on its own thread.
    if (!GetShellServices() || !QCoreApplication::instance()
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    QStringList notices;
    {
        const QMutexLocker lock(&gDamageMutex);
        notices.swap(gDamageNotices);
    }
    for (const QString &notice : notices)
        ShowMessage(notice, MsgExclamation, gStrAppTitle);
}

QString GetSetting(QSettings &settings, const QString &section, const QString &key, const QString &defaultValue)
{
    const QString path = section + QLatin1Char('/') + key;
    if (auto *program = dynamic_cast<ProgramSettings *>(&settings)) {
        if (const auto changed = program->changed.constFind(path); changed != program->changed.cend())
            return *changed;
        {
            const QMutexLocker lock(&gUnsavedMutex);
            const QMap<QString, QString> unsaved = gUnsaved.value(program->path);
            if (const auto kept = unsaved.constFind(path); kept != unsaved.cend())
                return *kept;
        }
        if (const auto value = program->values.constFind(path); value != program->values.cend())
            return value->toString();
        // Not in the user's file: what the store has of it (a system-wide
        // settings file of the same name, read as QSettings reads it).
    }
    if (!settings.contains(path))
        return defaultValue;
    return settings.value(path).toString();
}

void SaveSetting(QSettings &settings, const QString &section, const QString &key, const QString &value)
{
    const QString path = section + QLatin1Char('/') + key;
    if (auto *program = dynamic_cast<ProgramSettings *>(&settings))
        program->changed.insert(path, value);
    else
        settings.setValue(path, value);
}

namespace {

// FlushSettings' own write, under the file's lock. The lock is taken, and the
// file read, merged, written and flushed, off the main thread: every step waits
// on the disk (or on another copy). `underLock` runs there too.
void writeSettings(ProgramSettings &program, const std::function<void(QSettings &)> &underLock)
{
    const QString &file = program.path;
    const QString path = QDir::toNativeSeparators(file);
    QString notice;
    // The folder is made on the first save, as the store makes it; one that
    // cannot be made is named when the lock beside the file cannot be.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Read, merged and written while no other copy's save runs, each finding
    // the file as the one before left it; waited for only so long.
    SaveLock lock(file);
    const auto locked = [&] {
        QString why;
        if (!program.read(&why))
            throw AppError(ErrPathFileAccess, why + QStringLiteral(": ") + path);
        if (underLock)
            underLock(program);
        program.dropUnchanged();
        if (program.changed.isEmpty())
            return;
        // A damaged file of which no copy could be kept is not written over.
        if (heldFile(file))
            throw AppError(ErrPathFileAccess, ReplaceIfPresent(LoadResStringEx(19406), QStringLiteral("^"), path));
        // Nor one its owner made read-only, whoever runs the program.
        if (MadeReadOnly(file)) {
            if (std::optional<AppError> refused = FileBesideRefused(file))
                throw *refused;
            throw AppError(ErrPathFileAccess, LoadResStringEx(19094) + QStringLiteral(": ") + path);
        }
        QSettings::SettingsMap merged = program.values;
        for (auto it = program.changed.cbegin(); it != program.changed.cend(); ++it)
            merged.insert(it.key(), it.value());
        const FileStamp replaced = stampOf(file);
        DurableFile out(file);
        if (!out.open() || !out.write(settingsText(merged)) || !out.commit())
            throw out.saveError();
        keepApartFrom(file, replaced);
        if (!out.folderFlushed())
            notice = out.folderNotFlushedText();
        program.values = std::move(merged);
        program.changed.clear();
    };
    try {
        lock.runHolding(locked);
    } catch (const AppError &) {
        // A damaged file found by the reading is told before the failure.
        ShowSettingsFileNotices();
        throw;
    }
    // A damaged file found by the reading is told now; a folder that could not
    // be flushed after the write too: the settings are saved all the same.
    ShowSettingsFileNotices();
    if (!notice.isEmpty())
        ShowMessage(notice, MsgExclamation, gStrAppTitle);
}

} // namespace

void ForgetUnsavedSettings()
{
    const QMutexLocker lock(&gUnsavedMutex);
    gUnsaved.clear();
}

void FlushSettings(QSettings &settings, const std::function<void(QSettings &)> &underLock, LaterSettingsSaves later)
{
    auto *program = dynamic_cast<ProgramSettings *>(&settings);
    if (!program) {
        // A store the program did not open (a scratch one) writes itself.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            throw AppError(ErrPathFileAccess, QStringLiteral("The settings could not be written to ")
                                                  + QDir::toNativeSeparators(settings.fileName()));
        return;
    }
    const QString &file = program->path;
    // What earlier saves could not write goes with this one; a value given
    // since is the one to write.
    QMap<QString, QString> unsaved;
    {
        const QMutexLocker lock(&gUnsavedMutex);
        unsaved = gUnsaved.take(file);
    }
    for (auto it = unsaved.cbegin(); it != unsaved.cend(); ++it)
        if (!program->changed.contains(it.key()))
            program->changed.insert(it.key(), it.value());
    // A value given as this copy read it is no change (a dialog's OK stores
    // every box): written, it would undo what another copy stored since.
    program->dropUnchanged();
    if (program->changed.isEmpty() && !underLock) {
        ShowSettingsFileNotices();
        return;
    }
    try {
        writeSettings(*program, underLock);
    } catch (const AppError &e) {
        // Kept, whatever stopped the save, for the saves to come.
        {
            const QMutexLocker lock(&gUnsavedMutex);
            gUnsaved.insert(file, program->changed);
        }
        const QString why = e.description().isEmpty() ? AppError::standardDescription(e.number()) : e.description();
        throw AppError(e.number(), why + QStringLiteral("\r\n\r\n")
                                       + LoadResStringEx(later == LaterSettingsSaves::Come ? 19407 : 19408));
    }
}

Q_LOGGING_CATEGORY(lcSettings, "corvex.options")

void WarnUnreadableSetting(const QString &key, const QString &text)
{
    qCWarning(lcSettings).noquote() << "Ignoring the unreadable setting" << key << "=" << text;
}

bool ReadBooleanText(const QString &text, bool *value)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    double d = 0;
    if (!ParseNumber(t, &d))
        return false;
    *value = d != 0;
    return true;
}

bool ReadInt16Text(const QString &text, qint16 *value)
{
    double d = 0;
    if (!ParseNumber(text, &d) || !(std::fabs(std::nearbyint(d)) <= 32768.0))
        return false;
    try {
        *value = RoundToInt16(d);
    } catch (const AppError &) {
        return false;
    }
    return true;
}

bool ReadFloatText(const QString &text, float *value)
{
    // Floats are written with the user's decimal separator; a comma is read as
    // well, so a value written under a language that uses it survives a change
    // of language instead of being ignored and then overwritten with the default.
    double d = 0;
    const bool read = ParseNumber(text, &d) || ParseNumber(text, &d, QLatin1Char(','));
    if (!read || !(std::fabs(d) <= 3.4028234663852886e38))
        return false;
    *value = float(d);
    return true;
}

QString BooleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString LocaleFloatText(float value)
{
    // The shortest text that reads back as the same float (seven significant
    // digits are not always enough: 10.333333 would come back as 10.33333).
    if (!std::isfinite(value))
        throw AppError(ErrOverflow);
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general);
    for (char *p = buf; p < res.ptr; ++p)
        if (*p == 'e')
            *p = 'E';
    QString text = QString::fromLatin1(buf, qsizetype(res.ptr - buf));
    if (!gStrDecimalSep.isEmpty())
        text.replace(QLatin1Char('.'), gStrDecimalSep.at(0));
    return text;
}
