#pragma once
// The application icon, which every window sets as its own when it loads.

#include <QIcon>

extern QIcon gObjAppIcon;

// Loads the icon from the program's resources (once, after InitFirm).
void InitAppIcon();
