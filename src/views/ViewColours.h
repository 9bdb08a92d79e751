#pragma once
// The program's colour globals (gLngColourLightRed, gLngColourLightBlue) are
// 0x00BBGGRR numbers; widgets and models want a QColor.

#include <QColor>
#include <QtGlobal>

inline QColor ColourFromBgr(qint32 bgr)
{
    const quint32 c = quint32(bgr);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
