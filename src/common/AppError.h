#pragma once
// The one error type of the program: an error number and a description, as the
// user sees them ("6: Overflow", "53: File not found"). Procedures that fail
// throw it; readers that report a success flag and a text catch it and say so.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <stdexcept>

enum AppErrorNumber : qint64 {
    ErrInvalidCall = 5,
    ErrOverflow = 6,
    ErrOutOfMemory = 7,
    ErrSubscript = 9,
    ErrTypeMismatch = 13,
    ErrInternal = 51,
    ErrBadFileName = 52,
    ErrFileNotFound = 53,
    ErrFileExists = 58,
    ErrDiskFull = 61,
    ErrPathFileAccess = 75,
    ErrObjectNotSet = 91,
    ErrCantCreateObject = 429,
    ErrDuplicateKey = 457,
    ErrPrinter = 482,
    ErrInvalidMode = 0x80040001LL,   // the model's own "invalid mode" error
    ErrRepeated = 0x80040002LL,      // the model's own: what a file holds once is given twice
    ErrChangedOnDisk = 0x80040003LL, // the program's own: a save found its file changed on disk by another hand
};

class AppError : public std::runtime_error {
public:
    // A description left empty takes the standard text of the number (if any).
    explicit AppError(qint64 number, const QString &description = QString());

    qint64 number() const { return mNumber; }
    const QString &description() const { return mDescription; }
    // "number: description", or the number alone when there is no description;
    // for ErrRepeated the description alone.
    QString text() const;

    static QString standardDescription(qint64 number);

    const char *what() const noexcept override { return mWhat.constData(); }

private:
    qint64 mNumber;
    QString mDescription;
    QByteArray mWhat;
};

// Inside a catch block: the exception being handled as the error the user is
// shown. An AppError stays as it is, memory running out is "7: Out of memory",
// anything else "51: Internal error", with what it says unless blnTellWhat is
// False. For handlers that run from the event loop, where no exception may escape.
AppError CurrentAppError(bool blnTellWhat = true);
