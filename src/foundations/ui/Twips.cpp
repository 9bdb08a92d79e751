/*
 * Converts between twips and pixels using the logical dpi of the widget's screen, with 96 as the
 * fallback.
 */
#include "Twips.h"

#include <QScreen>
#include <QWidget>
#include <cmath>

double LogicalDpi(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // A screen reporting zero or less would make PixelsToTwips divide by zero.
    return dpi > 0 ? dpi : 96.0;
}

int TwipsToPixels(double twips, const QWidget *widget)
{
    // At 96 dpi, 1440 twips gives 96 pixels and 15 twips gives 1.
    return static_cast<int>(std::lround(twips * LogicalDpi(widget) / 1440.0));
}

double PixelsToTwips(int pixels, const QWidget *widget)
{
    return pixels * 1440.0 / LogicalDpi(widget);
}

qint32 RoundTwips(double twips)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<qint32>(std::nearbyint(twips));
}
