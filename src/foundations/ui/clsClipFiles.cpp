/*
 * Fills a keyed list of local file paths from clipboard data. Each local URL becomes a clsFileInfo
 * keyed by its path, and a file whose info raises an AppError is reported and skipped.
 */
#include "clsClipFiles.h"

#include "AppError.h"
#include "ShellServices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

void reportError(const AppError &e)
{
    // The message reads "Err: ", the number, a line break, then the description.
    ShowMessage(QStringLiteral("Err: ") + QString::number(e.number()) + QStringLiteral("\r\n") + e.description(),
                MsgInformation, QString());
}

} // namespace

bool clsClipFiles::GetClipboardFiles()
{
    Clear();
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard && ReadFileList(clipboard->mimeData());
}

bool clsClipFiles::ReadFileList(const QMimeData *data)
{
    Clear();
    // Both entry points clear the list first, so data without URLs leaves it empty.
    if (!data || !data->hasUrls())
        return false;
    bool found = false;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;   // only files on this machine can be opened
        // found is set before AddFile, so a list whose files all fail still returns true.
        found = true;
        AddFile(url.toLocalFile());
    }
    return found;
}

void clsClipFiles::AddFile(const QString &path)
{
    if (path.isEmpty())
        return;
    try {
        auto info = std::make_shared<clsFileInfo>();
        info->setName(path);
        mFiles.add(info, path);
    } catch (const AppError &e) {
        reportError(e);
    }
}
