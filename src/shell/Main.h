#pragma once
// Start-up of the program: branding, splash, options, captions, the recent files,
// the main window with the files named on the command line, and the first
// Explorer window. Returns when the first Explorer window is shown.

#include <QStringList>

// Each argument is the path of a data file to open, in order.
void Main(const QStringList &arguments);

// How long the splash stays up, in seconds counted from the start (3 unless
// changed; tests set 0).
void SetSplashWaitSeconds(int seconds);
int SplashWaitSeconds();
