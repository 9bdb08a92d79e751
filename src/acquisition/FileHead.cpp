#include "FileHead.h"

#include "RegularFile.h"

#include <QFile>

#include <algorithm>

std::optional<FileHead> ReadFileHead(const QString &path)
{
    QFile file(path);
    if (!OpenRegularFile(file))
        return std::nullopt;
    // One byte more than the head tells whether the file goes on after it.
    FileHead head;
    head.bytes = file.read(kFileHeadBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    head.whole = head.bytes.size() <= kFileHeadBytes;
    head.bytes.truncate(kFileHeadBytes);
    return head;
}

QByteArray WholeLinesOf(const FileHead &head)
{
    if (head.whole)
        return head.bytes;
    const qsizetype end = std::max(head.bytes.lastIndexOf('\r'), head.bytes.lastIndexOf('\n'));
    return head.bytes.left(end + 1);
}
