#pragma once
// Start-up of the program: branding, options, the main window and the first
// Explorer window. Returns when the first Explorer window is shown.

#include <QStringList>

void Main(const QStringList &arguments);
