#pragma once
// Window geometry is worked out in twips (1440 to the inch), as the window
// designs give it, and turned into pixels only when a geometry is applied.
// At 96 dots per inch a pixel is 15 twips; other screens scale by their logical dpi.

#include <QtGlobal>

class QWidget;

// Pixels per inch of the screen the widget is on (96 without a widget or screen).
double LogicalDpi(const QWidget *widget = nullptr);
int TwipsToPixels(double twips, const QWidget *widget = nullptr);
double PixelsToTwips(int pixels, const QWidget *widget = nullptr);
// A twip measure as a whole number: the nearest whole twip, halves to the even neighbour.
qint32 RoundTwips(double twips);
