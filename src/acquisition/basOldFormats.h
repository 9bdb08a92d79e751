#pragma once
// What the readers of the older text formats share: turning a file's bytes into
// text, cutting fields out of an item by character position, and the criterion
// rule of those formats. Their fields are read by the one field reader
// (InputField).

#include "AppError.h"
#include "InputField.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// Reads a whole regular file as 8-bit text. False when it is no regular file (a
// FIFO is never opened, so nothing waits) or cannot be opened or read. The read
// stops at the first NUL byte, whose offset *nulAt then holds (-1 when there is
// none), with the bytes before it read.
bool ReadWholeFile(const QString &fileName, QByteArray &bytes, qint64 *nulAt);

// The older formats were written by Windows programs: their text is Windows-1252.
QString DecodeWindows1252(const QByteArray &bytes);

// The text of a file of an older format. A UTF-8 byte order mark in front (put
// there by an editor the file passed through) is no character of the file: it is
// taken off, and the text after it is read as the UTF-8 it declares when it is
// that, else as Windows-1252 like any other file of these formats. Nor is the
// end-of-file character (0x1A) that older programs put at a file's end, and
// that a copy may leave stray between the CR and LF of a line end: it is taken
// out wherever it stands, so that it moves no line and no field.
QString DecodeOldFormatText(QByteArrayView bytes);
// Whether bytes begin with a UTF-8 byte order mark.
bool StartsWithUtf8Mark(QByteArrayView bytes);

// Characters from the 1-based position `start`, `length` of them (-1: to the end).
// A range beyond the text gives the part that exists, or the empty text.
QString MidText(const QString &text, qsizetype start, qsizetype length = -1);
// The characters from `start` up to the one before the first `stop` found from
// `start` on. False when there is no such character.
bool TextUpTo(const QString &text, qsizetype start, QChar stop, QString &result);

// A criterion level read from a file of an older format. The meters that wrote
// these formats keep it in one byte: a level outside 0 to 255 dB is none any of
// them set (a field shifted into its place, a damaged file) and raises error 6,
// as a byte given more than it holds does. The level is handed back.
qint16 MeterCriterion(qint16 criterion);

// The ten octave bands, 31.5 Hz to 16 kHz, that older files and the hand-held
// meters give an octave log.
inline constexpr const char *kStoredOctaveBands[10] = {"31.5", "63", "125", "250", "500",
                                                        "1k",   "2k", "4k",  "8k",  "16k"};

// A reader's error about a value of a text format without field names, naming
// the log and the line it stood on: "6: Not a number (log "Site A", field "line
// 12")", or "6: Not a number (line 12)" while the log has no name yet.
AppError LineValueError(const AppError &error, const QString &logName, qint32 line);
// Whether an error is about a value read (a number no field can hold, a time
// that is none), which a reader names with its line.
inline bool IsValueError(const AppError &error)
{
    return error.number() == ErrOverflow || error.number() == ErrTypeMismatch;
}

// The reader's text when a file is too big to hold.
QString OutOfMemoryText();

// Error raised when a reader needs more of the file than there is.
constexpr qint64 ErrInputPastEnd = 62;
// That error: "62: Input past end of file".
AppError InputPastEndError();
