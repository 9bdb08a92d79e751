#include "basRegistry.h"

#include "AppError.h"
#include "DurableFile.h"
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
#include <QMutex>
#include <QSet>
#include <QStringDecoder>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>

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
    QString notice = ReplaceIfPresent(LoadResStringEx(19401), QStringLiteral("^"), QDir::toNativeSeparators(fileName));
    notice = ReplaceIfPresent(notice, QStringLiteral("*"), problems.join(QStringLiteral("; ")));
    DurableFile copy(copyName);
    if (copy.open() && copy.write(bytes) && copy.commit()) {
        gHeldFiles.remove(fileName);
        notice += QStringLiteral("\r\n\r\n")
            + ReplaceIfPresent(LoadResStringEx(19402), QStringLiteral("^"), QDir::toNativeSeparators(copyName));
    } else {
        // Without a copy the file is not written over: what it holds stays for the user.
        gHeldFiles.insert(fileName);
        notice += QStringLiteral("\r\n\r\n")
            + ReplaceIfPresent(ReplaceIfPresent(LoadResStringEx(19403), QStringLiteral("^"),
                                                QDir::toNativeSeparators(copyName)),
                               QStringLiteral("*"), copy.saveError().text());
    }
    gDamageNotices.append(notice);
}

bool readTextIni(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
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

    auto *file = qobject_cast<QFileDevice *>(&device);
    const QString fileName = file ? QFileInfo(file->fileName()).absoluteFilePath() : QString();
    if (!problems.isEmpty()) {
        noteDamagedSettings(fileName, bytes, problems);
    } else {
        const QMutexLocker lock(&gDamageMutex);
        gHeldFiles.remove(fileName);
    }
    // What could be read is used: a damaged file loses no more than it must.
    return true;
}

bool heldFile(const QString &fileName)
{
    const QMutexLocker lock(&gDamageMutex);
    return gHeldFiles.contains(QFileInfo(fileName).absoluteFilePath());
}

// Why this thread's last write of the settings failed (errno; 0: it did not, or
// the store failed before writing): QSettings itself keeps only "could not".
thread_local int tSettingsWriteErrno = 0;

bool writeTextIni(QIODevice &device, const QSettings::SettingsMap &map)
{
    // A damaged file of which no copy could be kept is not written over.
    if (auto *target = qobject_cast<QFileDevice *>(&device); target && heldFile(target->fileName())) {
        tSettingsWriteErrno = 0;
        return false;
    }
    // A settings file its owner made read-only is not replaced, whoever runs the
    // program: FlushSettings says why.
    if (auto *target = qobject_cast<QFileDevice *>(&device); target && MadeReadOnly(target->fileName())) {
        tSettingsWriteErrno = 0;
        return false;
    }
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
    errno = 0;
    if (device.write(out) != out.size()) {
        tSettingsWriteErrno = errno;
        return false;
    }
    // The settings replace the old file by a rename once this returns: their data
    // reaches the disk first (the folder is flushed after, by FlushSettings).
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (file && !SyncFileData(*file)) {
        tSettingsWriteErrno = errno;
        return false;
    }
    return true;
}

QSettings::Format textIniFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("ini"), readTextIni, writeTextIni);
    return format;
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
    auto settings = std::make_unique<QSettings>(textIniFormat(), QSettings::UserScope, gStrRegAppName, gStrRegAppName);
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
    if (!settings.contains(path))
        return defaultValue;
    return settings.value(path).toString();
}

void SaveSetting(QSettings &settings, const QString &section, const QString &key, const QString &value)
{
    settings.setValue(section + QLatin1Char('/') + key, value);
}

void FlushSettings(QSettings &settings)
{
    tSettingsWriteErrno = 0;
    // The store takes the file's lock for its read, merge and write; a lock a
    // killed save left empty would hold it up for half a minute.
    ClearEmptyLocks(settings.fileName());
    settings.sync();
    // A write that failed says why, as for any other file the user keeps (a disk
    // without room is named as such).
    const int failedWrite = tSettingsWriteErrno;
    if (settings.status() != QSettings::NoError && failedWrite != 0)
        throw FileWriteError(QFileDevice::WriteError, failedWrite, qt_error_string(failedWrite), settings.fileName());
    if (settings.status() != QSettings::NoError && heldFile(settings.fileName())) {
        ShowSettingsFileNotices();
        throw AppError(ErrPathFileAccess, ReplaceIfPresent(LoadResStringEx(19406), QStringLiteral("^"),
                                                           QDir::toNativeSeparators(settings.fileName())));
    }
    if (settings.status() != QSettings::NoError) {
        // Refused before anything was written (its lock or its temporary file
        // could not be made, or the file is read-only): say what stands in the
        // way, as for any other file the user keeps (a disk without room for
        // the lock is named as such).
        if (std::optional<AppError> refused = FileBesideRefused(settings.fileName()))
            throw *refused;
        throw AppError(ErrPathFileAccess, QStringLiteral("The settings could not be written to ")
                                              + QDir::toNativeSeparators(settings.fileName()));
    }
    // A damaged file found by the re-reading a write does is told now.
    ShowSettingsFileNotices();
    // Nothing written yet (no setting ever changed) leaves no folder to flush.
    // Written, the settings are saved: a folder that cannot be flushed is told.
    if (QFileInfo::exists(settings.fileName()) && !SyncFolderOf(settings.fileName())) {
        const int saved = errno;
        ShowMessage(FolderNotFlushedText(settings.fileName(), saved), MsgExclamation, gStrAppTitle);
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
