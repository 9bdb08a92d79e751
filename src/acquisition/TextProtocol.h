#pragma once
// Reading the replies of the instruments that answer in text: the hand-held
// meters write every number as hexadecimal characters inside a frame, the logger
// sends names and machine-log text. Also what their downloads share with each
// other: the progress window, the wait for a log's background recalculation.
//
// Every field is read by the one field reader (InputField), by what the meters
// put there, and every field reader raises AppError with a description that
// says which command's reply was wrong and where, so the user learns more than
// "Type mismatch".

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <initializer_list>

class AppError;
class clsDate;
class clsLog;
class clsTime;

// A level or dose from a field of two pairs of hexadecimal digits: (high × scale +
// low) / 10, in single precision. With firstPairHigh the first two characters are
// the high part, otherwise the last two. A blank text gives 0; any other text
// than four hexadecimal digits (blanks around them aside) raises error 13.
float HexPairToValue(const QString &text, qint16 scale, bool firstPairHigh);

// The four upper-case hexadecimal digits the meters take as a log index (the low
// 16 bits, so -1 is "FFFF").
QByteArray HexIndex(qint32 value);

// How many entries of a fixed size a payload holds: its length divided by the
// size, rounded to the nearest whole number, halves to the even one.
qint32 EntryCount(qsizetype length, qsizetype entrySize);

// How a hand-held meter frames its reply to a command: STX, four hexadecimal
// digits giving the length of its text, the text, then `trailer` characters of
// which ETX is the last; when `padded`, blanks may stand between the text and
// the trailer (they are none of the text, which never ends with one). A text
// longer than four digits can count gives the last four digits of its length
// (the count goes round past FFFF).
struct TextFrame {
    qsizetype trailer = 1;
    bool padded = false;
};

// What is wrong with the frame of a hand-held meter's reply: it must begin with
// STX and four hexadecimal digits of length, hold a text of exactly that length
// (a stray character inside it, or one lost, makes it longer or shorter) and end
// with the trailer of its frame. Empty when nothing is.
QString TextFrameProblem(const QByteArray &reply, const TextFrame &frame);

// The text of a framed reply. Its fields are found by their place, so only a
// text exactly as long as its frame says is taken: a reply whose frame is not
// whole raises error 5 naming the command and what is wrong.
class ReplyPayload {
public:
    // The text of the reply, without its frame (and the blanks that pad it).
    static ReplyPayload OfFrame(const QByteArray &command, const QByteArray &reply, const TextFrame &frame);
    // A part of another payload (one entry of a list), positions counted within it.
    ReplyPayload entry(qsizetype index, qsizetype entrySize) const;

    const QByteArray &bytes() const { return mBytes; }
    qsizetype size() const { return mBytes.size(); }
    QByteArray command() const { return mCommand; }

    // Fields by their first character (counting from 1) and length. A field that
    // runs past the end is cut short; one that starts past it is empty.
    QString text(qsizetype from, qsizetype length) const;
    // The whole payload as text (names, serial numbers).
    QString wholeText() const;
    // A value field of four characters (HexPairToValue).
    float value(qsizetype from, qint16 scale, bool firstPairHigh) const;
    // Hexadecimal digits read as a number from 0 up (counts, minutes, indexes);
    // empty reads as 0.
    quint32 unsignedHex(qsizetype from, qsizetype length) const;
    // Four hexadecimal digits as a signed 16-bit number (8000 to FFFF negative).
    qint16 signedHex16(qsizetype from) const;
    // A decimal number with "." as its point, whatever the computer's locale;
    // error 13 for no number, 6 for one no level can hold (infinity, NaN, beyond
    // a float).
    float decimal(qsizetype from, qsizetype length) const;
    // The numeric value of a decimal field as far as it forms one
    // (LeadingNumberField): a flag the meter counts, letters reading as 0.
    double leadingNumber(qsizetype from, qsizetype length) const;
    // A code: its position among those named, compared exactly as the field is
    // written; -1 for any other text, which leaves the field as a new log has it.
    int code(qsizetype from, qsizetype length, std::initializer_list<const char *> codes) const;
    // The code of one character; a reply that ends before it raises error 5.
    int characterCode(qsizetype at) const;
    // A meter's time (hours, minutes, and seconds when six characters) and date,
    // as clsTime::AcquireTime and clsDate::CalcDate read them: a part out of
    // range is 0, a date that is none no date.
    void time(qsizetype from, qsizetype length, clsTime &target) const;
    void date(qsizetype from, clsDate &target) const;

    // Error 5 naming the command when the payload is shorter than `needed`.
    void requireSize(qsizetype needed, const QString &what) const;

private:
    ReplyPayload() = default;
    [[noreturn]] void fail(qint64 number, const QString &problem) const;
    // The error of a field that holds a number no level can hold (`fault`, from
    // the number readers), saying what it is and where it stood.
    [[noreturn]] void failBeyondLevel(const QString &field, qsizetype from, const AppError &fault) const;
    // A field of hexadecimal digits, refused naming where (`what` it was to be).
    QString hexDigits(qsizetype from, qsizetype length, const QString &what) const;

    QByteArray mCommand;
    QByteArray mBytes;
    qsizetype mOffset = 0;   // of an entry, within the reply's payload
};

// A reply's bytes as text (Windows-1252, the instruments' character set).
QString InstrumentText(const QByteArray &bytes);

// The download's progress window, when the program has one.
void ShowDownloadProgress(const QString &text);

// Waits, letting events run, while the log's background recalculation is busy:
// never longer than MachineLogRecalcWaitMs (after that the log finishes in the
// background), and during a download no longer than until the user cancels.
void WaitForLogRecalculation(clsLog &log);
