#pragma once
// One file as it stood when it was listed: full path, size, last change, extension.

#include <QString>
#include <QtGlobal>

class clsFileInfo {
public:
    QString Name() const { return mName; }
    // Reads the file's size, time of last change and extension. A file that does
    // not exist raises error 53 and changes nothing.
    void setName(const QString &NewName);

    qint64 Size() const { return mSize; }
    double Modified() const { return mModified; }   // date value
    // The text after the last "." of the file name (not of a folder); empty without one.
    QString Extension() const { return mExtension; }

private:
    QString mName;
    qint64 mSize = 0;
    double mModified = 0;
    QString mExtension;
};
