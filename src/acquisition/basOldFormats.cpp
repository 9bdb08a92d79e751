/*
 * Helpers shared by the older-format readers: reading a regular file's bytes, and decoding them as
 * Windows-1252 or, after a UTF-8 mark, as UTF-8. They also cut text by 1-based positions, check a
 * criterion level and build the errors these readers raise.
 */
#include "basOldFormats.h"

#include "AppError.h"
#include "basNumbers.h"
#include "RegularFile.h"
#include "TextFile.h"
#include "basStrings.h"
#include "clsLog.h"

#include <QFile>
#include <QStringDecoder>

#include <cmath>
#include <limits>

bool ReadWholeFile(const QString &fileName, QByteArray &bytes, qint64 *nulAt)
{
    QFile file(fileName);
    if (!OpenRegularFile(file))
        return false;
    // Any read result other than Failed counts as success, including a read stopped at a NUL.
    return ReadTextFile(file, TextForm(), bytes, nulAt) != TextRead::Failed;
}

QString DecodeWindows1252(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

bool StartsWithUtf8Mark(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

QString DecodeOldFormatText(QByteArrayView bytes)
{
    QString text;
    if (StartsWithUtf8Mark(bytes)) {
        bytes = bytes.sliced(3);
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // The stateless decoder reports invalid bytes through hasError. The bytes after the mark
        // are then decoded again as Windows-1252.
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = QStringDecoder("windows-1252").decode(bytes);
    } else {
        text = QStringDecoder("windows-1252").decode(bytes);
    }
    // 0x1A is removed wherever it stands, not only at the end.
    text.remove(QLatin1Char('\x1a'));
    return text;
}

QString MidText(const QString &text, qsizetype start, qsizetype length)
{
    // MidText("ABCDE", 0, 3) starts at 1 and gives "ABC"; a start of 6 gives the empty text.
    if (start < 1)
        start = 1;
    if (start > text.size() || length == 0)
        return QString();
    if (length < 0)
        return text.mid(start - 1);
    return text.mid(start - 1, length);
}

bool TextUpTo(const QString &text, qsizetype start, QChar stop, QString &result)
{
    if (start < 1)
        start = 1;
    const qsizetype found = text.indexOf(stop, start - 1);
    if (found < 0)
        return false;
    // From "12,34" at start 1 with ",", the comma is found at index 2, giving "12". When false is
    // returned, result is left untouched.
    result = text.mid(start - 1, found - (start - 1));
    return true;
}

qint16 MeterCriterion(qint16 criterion)
{
    if (criterion < 0 || criterion > 255)
        throw AppError(ErrOverflow);
    return criterion;
}

AppError LineValueError(const AppError &error, const QString &logName, qint32 line)
{
    // Resource text 19070, with its "^" replaced by the line number, serves as the field name.
    const QString field = ReplaceIfPresent(LoadResStringEx(19070), QStringLiteral("^"), QString::number(line));
    if (logName.isEmpty())
        return AppError(error.number(), error.description() + QStringLiteral(" (") + field + QLatin1Char(')'));
    return clsLog::FieldError(error, logName, field);
}

AppError InputPastEndError()
{
    return AppError(ErrInputPastEnd, QStringLiteral("Input past end of file"));
}

QString OutOfMemoryText()
{
    return AppError(ErrOutOfMemory).text();
}
