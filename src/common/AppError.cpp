/*
 * Builds the program's error values. The constructor fills an empty description from the standard
 * table, and text() gives the user-facing form that what() returns as UTF-8. CurrentAppError
 * rethrows the exception being handled and maps it to one of these errors, so a handler can report
 * any failure the same way.
 */
#include "AppError.h"

#include <new>

// mWhat is built from text() in the initialiser list, which works only because mNumber and
// mDescription are declared before mWhat.
AppError::AppError(qint64 number, const QString &description)
    : std::runtime_error(""), mNumber(number),
      mDescription(description.isEmpty() ? standardDescription(number) : description),
      mWhat(text().toUtf8())
{
}

QString AppError::text() const
{
    // What a file gives twice, or a file changed on disk, is told in words alone:
    // its number means nothing to a user.
    if ((mNumber == ErrRepeated || mNumber == ErrChangedOnDisk) && !mDescription.isEmpty())
        return mDescription;
    const QString num = QString::number(mNumber);
    // AppError(53) reads "53: File not found"; a number with no standard text and no description
    // is shown as the number alone.
    return mDescription.isEmpty() ? num : num + QStringLiteral(": ") + mDescription;
}

QString AppError::standardDescription(qint64 number)
{
    switch (number) {
    case ErrInvalidCall: return QStringLiteral("Invalid procedure call or argument");
    case ErrOverflow: return QStringLiteral("Overflow");
    case ErrOutOfMemory: return QStringLiteral("Out of memory");
    case ErrSubscript: return QStringLiteral("Subscript out of range");
    case ErrTypeMismatch: return QStringLiteral("Type mismatch");
    case ErrInternal: return QStringLiteral("Internal error");
    case ErrBadFileName: return QStringLiteral("Bad file name or number");
    case ErrFileExists: return QStringLiteral("File already exists");
    case ErrFileNotFound: return QStringLiteral("File not found");
    case ErrDiskFull: return QStringLiteral("Disk full");
    case ErrObjectNotSet: return QStringLiteral("Object variable not set");
    case ErrPathFileAccess: return QStringLiteral("Path/File access error");
    case ErrCantCreateObject: return QStringLiteral("The background worker could not be created");
    case ErrDuplicateKey: return QStringLiteral("This key is already associated with an element of this collection");
    case ErrPrinter: return QStringLiteral("Printer error");
    case ErrRepeated: return QStringLiteral("Given more than once");
    case ErrChangedOnDisk: return QStringLiteral("The file was changed on disk");
    // An unknown number gets an empty text.
    default: return QString();
    }
}

AppError CurrentAppError(bool blnTellWhat)
{
    try {
        // This must run inside a catch block; with no exception in flight a bare throw calls
        // std::terminate.
        throw;
    } catch (const AppError &e) {
        return e;
    } catch (const std::bad_alloc &) {
        return AppError(ErrOutOfMemory);
    } catch (const std::exception &e) {
        if (!blnTellWhat)
            return AppError(ErrInternal);
        return AppError(ErrInternal, QStringLiteral("Internal error: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return AppError(ErrInternal);
    }
}
