#pragma once
// The list of files another program (a file manager) has put on the clipboard,
// for the main window's paste command.

#include "KeyedCollection.h"
#include "clsFileInfo.h"

#include <memory>

class QMimeData;

class clsClipFiles {
public:
    // Replaces the list by the local files on the clipboard; true when the
    // clipboard held a file list. A listed file that cannot be read is reported
    // and left out; the others are still listed.
    bool GetClipboardFiles();
    // The same from given clipboard data.
    bool ReadFileList(const QMimeData *data);

    void Clear() { mFiles.clear(); }
    int Count() const { return mFiles.count(); }
    // In the order of the clipboard's list.
    auto begin() const { return mFiles.begin(); }
    auto end() const { return mFiles.end(); }

private:
    void AddFile(const QString &path);

    // Keyed by path; two paths that differ only in letter case are two files here.
    KeyedCollection<std::shared_ptr<clsFileInfo>> mFiles{KeyCase::Sensitive};
};
