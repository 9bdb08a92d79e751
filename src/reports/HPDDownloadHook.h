#pragma once
// The protector dialog's Download button replaces the whole database from the
// internet; the main window does that download. It installs itself here, so
// this layer never depends on the main window. Without a hook the button stays
// disabled.

#include <functional>

// Downloads and reloads the database; bFromModalForm True asks the download to
// show no progress window or completion message of its own. Answers True only
// when the database was replaced and reloaded.
using DownloadHPDHook = std::function<bool(bool bFromModalForm)>;

// Installs the download (an empty function removes it).
void SetDownloadHPDHook(DownloadHPDHook hook);
bool IsDownloadHPDAvailable();
// Runs the installed download; False when none is installed.
bool DownloadHPD(bool bFromModalForm);
