/*
 * Reads the framed text replies of the hand-held meters and the fields inside them.
 * FramedTextLength checks a reply's STX, length digits, ETX and trailer and works out how long its
 * text is. TextFrameProblem reports that verdict, and ReplyPayload::OfFrame cuts the text out or
 * throws. A payload hands out entries that each keep their offset, so a field reader's error can
 * name both the command and the character's place in the whole payload. Field readers take 1-based
 * positions and send every failure through fail, which adds the command with control characters
 * shown as "?".
 */
#include "TextProtocol.h"

#include "AcquisitionBusy.h"
#include "AppError.h"
#include "DownloadUi.h"
#include "MarkedText.h"
#include "SerialLink.h"
#include "basMachineLog.h"
#include "basOldFormats.h"
#include "basStrings.h"
#include "InputField.h"
#include "basNumbers.h"
#include "clsDate.h"
#include "clsLog.h"
#include "clsTime.h"


#include <algorithm>
#include <cmath>

namespace {

bool IsHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// An empty text counts as all hexadecimal, so an empty field passes this check.
bool AllHex(const QString &text)
{
    for (QChar c : text)
        if (!IsHexDigit(c.unicode()))
            return false;
    return true;
}

// A field as the user should see it in a message: control characters as "?".
QString Shown(const QString &text)
{
    // Any character below 32, such as STX, ETX or CR, becomes "?" so that it can be seen in the
    // message.
    QString shown = text;
    for (QChar &c : shown)
        if (c.unicode() < 32)
            c = QLatin1Char('?');
    return shown;
}

} // namespace

float HexPairToValue(const QString &text, qint16 scale, bool firstPairHigh)
{
    int first = 0;
    int second = 0;
    // FieldText takes off the blanks around the field. A blank field leaves both parts at 0, so
    // the value is 0.
    const QString field = FieldText(text);
    if (!field.isEmpty()) {
        if (field.size() != 4 || !AllHex(field))
            throw AppError(ErrTypeMismatch);
        first = int(HexField(field.left(2)));
        second = int(HexField(field.right(2)));
    }
    // Without firstPairHigh the last pair is the high part. With scale 256, "0A05" read high-first
    // is (10 × 256 + 5) / 10 = 256.5, and read low-first it is (5 × 256 + 10) / 10 = 129.
    if (!firstPairHigh)
        std::swap(first, second);
    // Single precision at every step, as the meters' values have always been read.
    const float product = float(first) * float(scale);
    const float sum = product + float(second);
    return float(double(sum) / 10.0);
}

QByteArray HexIndex(qint32 value)
{
    // The cast keeps the low 16 bits before formatting. 26 gives "1a", which is upper-cased and
    // padded to "001A"; -1 becomes 65535, which gives "FFFF".
    return QByteArray::number(quint16(value), 16).toUpper().rightJustified(4, '0');
}

qint32 EntryCount(qsizetype length, qsizetype entrySize)
{
    // A size or length of zero or less gives 0 entries instead of a division by zero or a negative
    // count. Otherwise 25 bytes of 10-byte entries is 2.5, which rounds to 2.
    if (entrySize <= 0 || length <= 0)
        return 0;
    return RoundToInt32(double(length) / double(entrySize));
}

namespace {

constexpr qsizetype kFrameHead = 5;   // STX and four length digits

// The length of a framed reply's text, or -1 with `problem` saying why the frame
// is not whole.
qsizetype FramedTextLength(const QByteArray &reply, const TextFrame &frame, QString &problem)
{
    // The reply must start with STX and four hexadecimal digits, so a reply shorter than five
    // bytes fails here.
    bool digits = reply.size() >= kFrameHead && reply.at(0) == '\x02';
    for (qsizetype i = 1; digits && i < kFrameHead; ++i)
        digits = IsHexDigit(char16_t(uchar(reply.at(i))));
    if (!digits) {
        problem = LoadResStringEx(19041);
        return -1;
    }
    // At least one byte must follow the head, and the last byte must be ETX.
    if (reply.size() < kFrameHead + 1 || reply.at(reply.size() - 1) != '\x03') {
        problem = LoadResStringEx(19042);
        return -1;
    }
    // A trailer of zero or less is taken as 1, the ETX alone.
    const qsizetype trailer = std::max<qsizetype>(frame.trailer, 1);
    if (reply.size() < kFrameHead + trailer) {
        problem = FillMarks(LoadResStringEx(19036), QString::number(reply.size()), QString::number(kFrameHead + trailer));
        return -1;
    }
    // The digits were already checked above, so this base-16 read always yields a number from 0 to
    // FFFF.
    const qsizetype length = reply.mid(1, 4).toLongLong(nullptr, 16);
    // What stands between the length digits and the trailer.
    const qsizetype held = reply.size() - kFrameHead - trailer;
    if (length > held) {
        problem = ReplaceIfPresent(LoadResStringEx(19043), QStringLiteral("^"), QString::number(length));
        return -1;
    }
    // The longest text the digits can stand for within what the reply holds.
    constexpr qsizetype kRound = 0x10000;
    // The four digits hold the length only modulo 0x10000, so every whole round of 0x10000 that
    // fits in the held space is added back. With 70000 bytes held and digits 1170 (4464), (70000 −
    // 4464) / 65536 is 1, so text = 4464 + 65536 = 70000, which is whole. With 10 held and digits
    // 0007, text stays 7.
    const qsizetype text = length + (held - length) / kRound * kRound;
    bool whole = text == held;
    // A shorter text still counts as whole in a padded frame when every byte between it and the
    // trailer is a blank.
    if (!whole && frame.padded) {
        whole = true;
        for (qsizetype i = kFrameHead + text; whole && i < kFrameHead + held; ++i)
            whole = reply.at(i) == ' ';
    }
    if (!whole) {
        problem = ReplaceIfPresent(LoadResStringEx(19050), QStringLiteral("^"), QString::number(length));
        return -1;
    }
    // The blanks pad the text, they are none of it: a text that ends with one
    // has lost a character, and the padding moved into its place.
    if (frame.padded && text > 0 && reply.at(kFrameHead + text - 1) == ' ') {
        problem = ReplaceIfPresent(LoadResStringEx(19043), QStringLiteral("^"), QString::number(length));
        return -1;
    }
    // For STX "0003" "ABC" ETX with a trailer of 1, the reply is 9 bytes long and held = 9 − 5 − 1
    // = 3. That equals the length, so 3 is returned.
    return text;
}

} // namespace

QString TextFrameProblem(const QByteArray &reply, const TextFrame &frame)
{
    // problem stays empty when FramedTextLength accepts the frame, and that empty result is what
    // tells the caller the reply is whole.
    QString problem;
    FramedTextLength(reply, frame, problem);
    return problem;
}

QString InstrumentText(const QByteArray &bytes)
{
    return DecodeWindows1252(bytes);
}

// ---------------------------------------------------------------------------
// ReplyPayload

ReplyPayload ReplyPayload::OfFrame(const QByteArray &command, const QByteArray &reply, const TextFrame &frame)
{
    ReplyPayload p;
    p.mCommand = command;
    QString problem;
    const qsizetype length = FramedTextLength(reply, frame, problem);
    // fail throws, so the cut below runs only with a valid length. It leaves out the trailer and
    // any padding.
    if (length < 0)
        p.fail(ErrInvalidCall, QStringLiteral("The instrument's reply is damaged: %1").arg(problem));
    p.mBytes = reply.mid(kFrameHead, length);
    return p;
}

ReplyPayload ReplyPayload::entry(qsizetype index, qsizetype entrySize) const
{
    ReplyPayload e;
    e.mCommand = mCommand;
    // mOffset adds up through nested entries, so an error position counts from the start of the
    // whole payload. An index past the end gives an empty entry, and the last entry may be shorter
    // than entrySize.
    const qsizetype start = index * entrySize;
    e.mBytes = start < mBytes.size() ? mBytes.mid(start, entrySize) : QByteArray();
    e.mOffset = mOffset + start;
    return e;
}

void ReplyPayload::fail(qint64 number, const QString &problem) const
{
    throw AppError(number, QStringLiteral("%1 (reply to command \"%2\")")
                               .arg(problem, Shown(QString::fromLatin1(mCommand))));
}

void ReplyPayload::requireSize(qsizetype needed, const QString &what) const
{
    if (mBytes.size() < needed)
        fail(ErrInvalidCall, QStringLiteral("The instrument sent %1 characters of %2 where %3 were expected")
                                 .arg(mBytes.size())
                                 .arg(what)
                                 .arg(needed));
}

QString ReplyPayload::text(qsizetype from, qsizetype length) const
{
    // Positions start at 1. Latin-1 maps each byte to one character, so a field's length in
    // characters equals its length in bytes.
    if (from - 1 >= mBytes.size())
        return QString();
    return QString::fromLatin1(mBytes.mid(from - 1, length));
}

QString ReplyPayload::wholeText() const
{
    return InstrumentText(mBytes);
}

float ReplyPayload::value(qsizetype from, qint16 scale, bool firstPairHigh) const
{
    // A field that starts past the end reads as 0. One cut short at the end is not four characters
    // long, so HexPairToValue raises a type mismatch.
    const QString field = text(from, 4);
    try {
        return HexPairToValue(field, scale, firstPairHigh);
    } catch (const AppError &e) {
        // The error number from HexPairToValue is kept, and the message adds the field and where
        // it stood in the whole payload.
        fail(e.number(), QStringLiteral("Type mismatch: \"%1\" at character %2 is not a hexadecimal value")
                             .arg(Shown(field))
                             .arg(mOffset + from));
    }
}

quint32 ReplyPayload::unsignedHex(qsizetype from, qsizetype length) const
{
    // hexDigits refuses a field that holds any non-hexadecimal character before HexField reads it.
    return HexField(hexDigits(from, length, QStringLiteral("number")));
}

qint16 ReplyPayload::signedHex16(qsizetype from) const
{
    // The 16 bits are reinterpreted as signed: "FFFF" is -1 and "8000" is -32768.
    return qint16(quint16(unsignedHex(from, 4)));
}

float ReplyPayload::decimal(qsizetype from, qsizetype length) const
{
    const QString field = text(from, length);
    // The meters write "." as the point; a group separator is no part of their
    // numbers. A level is held to the bound every reader holds one to.
    try {
        return LevelField(field);
    } catch (const AppError &e) {
        // Any error other than a type mismatch means a number was read that no level can hold.
        // failBeyondLevel throws, so the message below is reached only for text that is no number.
        if (e.number() != ErrTypeMismatch)
            failBeyondLevel(field, from, e);
        fail(ErrTypeMismatch, QStringLiteral("Type mismatch: \"%1\" at character %2 is not a decimal number")
                                  .arg(Shown(field))
                                  .arg(mOffset + from));
    }
}

double ReplyPayload::leadingNumber(qsizetype from, qsizetype length) const
{
    const QString field = text(from, length);
    try {
        return LeadingNumberField(field);
    } catch (const AppError &e) {
        // Every error from LeadingNumberField is reported as a number no level can hold, with its
        // position.
        failBeyondLevel(field, from, e);
    }
}

int ReplyPayload::code(qsizetype from, qsizetype length, std::initializer_list<const char *> codes) const
{
    return CodeField(text(from, length), codes);
}

void ReplyPayload::failBeyondLevel(const QString &field, qsizetype from, const AppError &fault) const
{
    // What the number is ("Not a number", "Number too large"), then where it stood.
    fail(fault.number(), QStringLiteral("%1: \"%2\" at character %3 cannot be a level")
                             .arg(fault.description(), Shown(field), QString::number(mOffset + from)));
}

int ReplyPayload::characterCode(qsizetype at) const
{
    // A position past the end makes the payload shorter than at, so requireSize always throws
    // here. The uchar cast gives codes 0 to 255 even for bytes above 127.
    if (at - 1 >= mBytes.size())
        requireSize(at, QStringLiteral("data"));
    return uchar(mBytes.at(at - 1));
}

void ReplyPayload::time(qsizetype from, qsizetype length, clsTime &target) const
{
    target.AcquireTime(text(from, length));
}

void ReplyPayload::date(qsizetype from, clsDate &target) const
{
    // A date field is always six characters long.
    target.CalcDate(text(from, 6));
}

QString ReplyPayload::hexDigits(qsizetype from, qsizetype length, const QString &what) const
{
    // A number of hexadecimal digits: one that is no digit would cut it short,
    // and the value read would be another. Blanks around the digits are none of
    // them.
    const QString field = text(from, length);
    // Only the trimmed text is checked, so blanks around the digits and an all-blank field pass.
    // The field returned keeps its blanks.
    if (!AllHex(FieldText(field)))
        fail(ErrTypeMismatch, QStringLiteral("Type mismatch: \"%1\" at character %2 is not a hexadecimal %3")
                                  .arg(Shown(field))
                                  .arg(mOffset + from)
                                  .arg(what));
    return field;
}

// ---------------------------------------------------------------------------

void ShowDownloadProgress(const QString &text)
{
    // Without a progress window the text is dropped.
    if (DownloadUi *ui = GetDownloadUi())
        ui->SetProgressText(text);
}

void WaitForLogRecalculation(clsLog &log)
{
    // The stop condition is true only during a download with the abort flag set. Any other task
    // waits until the recalculation ends or the bound runs out.
    WaitForRecalculation(log, MachineLogRecalcWaitMs(),
                         [] { return CurrentAcquisitionTask() == AcquisitionTask::Download && gBlnAbort; });
}
