#include "ControlGeometry.h"

#include "Twips.h"

#include <QVariant>
#include <QWidget>

namespace {

const char *const kTwipsProperty = "corvexTwipsRect";

void apply(QWidget *control, const QRectF &twips)
{
    control->setProperty(kTwipsProperty, twips);
    const int x = TwipsToPixels(twips.left(), control);
    const int y = TwipsToPixels(twips.top(), control);
    // Sizes from the far edge, so neighbours placed edge to edge in twips meet in pixels.
    const int w = TwipsToPixels(twips.left() + twips.width(), control) - x;
    const int h = TwipsToPixels(twips.top() + twips.height(), control) - y;
    control->setGeometry(x, y, qMax(0, w), qMax(0, h));
}

} // namespace

QRectF TwipsRect(const QWidget *control)
{
    if (!control)
        return QRectF();
    const QVariant stored = control->property(kTwipsProperty);
    const QRect px = control->geometry();
    // A geometry changed behind our back (by a layout or the user) wins.
    if (stored.isValid()) {
        const QRectF twips = stored.toRectF();
        const int x = TwipsToPixels(twips.left(), control);
        const int y = TwipsToPixels(twips.top(), control);
        if (px.x() == x && px.y() == y
            && px.width() == qMax(0, TwipsToPixels(twips.left() + twips.width(), control) - x)
            && px.height() == qMax(0, TwipsToPixels(twips.top() + twips.height(), control) - y))
            return twips;
    }
    return QRectF(PixelsToTwips(px.x(), control), PixelsToTwips(px.y(), control), PixelsToTwips(px.width(), control),
                  PixelsToTwips(px.height(), control));
}

void MoveTwips(QWidget *control, double left, double top, double width, double height)
{
    if (control)
        apply(control, QRectF(left, top, qMax(0.0, width), qMax(0.0, height)));
}

void SetLeftTwips(QWidget *control, double left)
{
    if (!control)
        return;
    QRectF r = TwipsRect(control);
    r.moveLeft(left);
    apply(control, r);
}

void SetTopTwips(QWidget *control, double top)
{
    if (!control)
        return;
    QRectF r = TwipsRect(control);
    r.moveTop(top);
    apply(control, r);
}

void SetWidthTwips(QWidget *control, double width)
{
    if (!control)
        return;
    QRectF r = TwipsRect(control);
    r.setWidth(qMax(0.0, width));
    apply(control, r);
}

void SetHeightTwips(QWidget *control, double height)
{
    if (!control)
        return;
    QRectF r = TwipsRect(control);
    r.setHeight(qMax(0.0, height));
    apply(control, r);
}
