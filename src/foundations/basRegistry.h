#pragma once
// The per-user settings store: an INI file under the application's settings name
// (gStrRegAppName), with sections as groups and every value kept as text.

#include <QList>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// One setting as an options object stores it: its key (in section
// "Preferences"), its value (which tells whether it changed) and its text.
struct StoredSetting {
    QString key;
    QVariant value;
    QString text;
};

// The settings of this program, as QSettings (INI format, user scope), read
// from the file as it is when opened; what GetSetting answers and SaveSetting
// stores is kept beside the store, and FlushSettings writes it.
//
// A settings file that cannot be read as it is (lines that are not UTF-8, or
// lines that are neither a "[section]" nor a "key=value") is read as far as it
// can be (each line that is not UTF-8 in the Windows code page, every other line
// as UTF-8), and before anything is written
// over it a copy of it is kept beside it as "<file>.bak". The user is told, naming
// the file, what could not be read and the copy, at the first chance the program
// has to show a box (ShowSettingsFileNotices). A file of which no copy could be
// kept is not written over: a save raises error 75 saying so.
std::unique_ptr<QSettings> OpenSettings();
// Shows what the user is still to be told of damaged settings files, once the
// program can show its boxes (on its own thread, with shell services installed);
// OpenSettings and FlushSettings call it, and start-up once its window is made.
void ShowSettingsFileNotices();

// One line of a text file the user or another program may have written (the
// settings, the protector database), without its line end: UTF-8 where the
// line is valid UTF-8, else the Windows code page (then *codePage is true).
QString DecodeTextLine(const QByteArray &raw, bool *codePage = nullptr);

// Reads a text value; an absent key answers the default.
QString GetSetting(QSettings &settings, const QString &section, const QString &key, const QString &defaultValue);
// Writes a text value: FlushSettings saves it. The program's values go through
// these two only, never QSettings' own setValue, whose save may wait for good.
void SaveSetting(QSettings &settings, const QString &section, const QString &key, const QString &value);
// Reads one key into a field with a reader below (or any of the same form); a
// text that does not read is logged and leaves the field as it was, so one bad
// key never stops the rest being read.
void WarnUnreadableSetting(const QString &key, const QString &text);
template <typename T, typename Reader>
void ReadSetting(QSettings &settings, const QString &section, const QString &key, T &field, const QString &current,
                 Reader read)
{
    const QString text = GetSetting(settings, section, key, current);
    T value{};
    if (read(text, &value))
        field = value;
    else
        WarnUnreadableSetting(key, text);
}
// Whether a settings save is followed by others that can write what it could
// not: every save but the quit's.
enum class LaterSettingsSaves { Come, None };

// Writes what SaveSetting gave `settings` onto the file as it is now: another
// copy of the program may have saved its own settings since this one read them.
// The file is read, merged and written while this copy holds its lock
// ("<file>.lock", the lock QSettings takes), so two copies saving at once take
// turns; `underLock`, when given, runs once the file is read again, before the
// write, for values worked out from what the file holds now (the recent files).
// All that waits on the disk or on the other copy (taking the lock, reading,
// writing and flushing the file) runs off the main thread, `underLock` with it:
// it may only read what the main thread does not change meanwhile.
// A lock another copy still holds after the wait (SaveLockWait) raises error 75
// saying so, and nothing is written. A store that cannot be written raises
// error 75 naming the file (61 for a disk without room), the old file left as
// it was. Either way the values are kept for the rest of the run (GetSetting
// answers them) and the next save of the file writes them with its own, the
// quit's too; the error says so, or, where no save comes after it (`later`),
// that they are not stored. Written, the values are saved: a folder that could
// not be flushed after is told to the user, not raised.
void FlushSettings(QSettings &settings, const std::function<void(QSettings &)> &underLock = {},
                   LaterSettingsSaves later = LaterSettingsSaves::Come);
// Forgets the values settings saves could not write, as a new run of the
// program would not have them (tests start from nothing).
void ForgetUnsavedSettings();

// The text forms of stored values. A Boolean reads from "True"/"False" in any
// letter case or from a number (non-zero is True); numbers accept "." and the
// locale's decimal separator. Each answers false for a text it cannot read.
bool ReadBooleanText(const QString &text, bool *value);
bool ReadInt16Text(const QString &text, qint16 *value);
bool ReadFloatText(const QString &text, float *value);
QString BooleanText(bool value);        // "True" / "False"
// The user's number format, with as many digits as it takes to read back as the
// same float.
QString LocaleFloatText(float value);
