/*
 * Loads the application icon from the program's resources into a global.
 */
#include "AppIcon.h"

QIcon gObjAppIcon;

void InitAppIcon()
{
    gObjAppIcon = QIcon(QStringLiteral(":/icons/corvexpro.png"));
}
