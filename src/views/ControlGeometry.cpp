/*
 * Keeps a twips rectangle on each control as a dynamic property and sets the pixel geometry from
 * it. The setters store the exact twips and convert. TwipsRect returns the stored twips only while
 * the pixel geometry still equals what they convert to; otherwise it returns the pixel geometry
 * converted back. The single-side setters read that rectangle, change one side and apply it again.
 */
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
    // Each pixel coordinate is converted on its own; a control never placed through these
    // functions always ends up here.
    return QRectF(PixelsToTwips(px.x(), control), PixelsToTwips(px.y(), control), PixelsToTwips(px.width(), control),
                  PixelsToTwips(px.height(), control));
}

void MoveTwips(QWidget *control, double left, double top, double width, double height)
{
    if (control)
        apply(control, QRectF(left, top, qMax(0.0, width), qMax(0.0, height)));
}

namespace {

// Changes one side of the control's twips rectangle and applies it.
template <typename Change>
void changeTwips(QWidget *control, Change change)
{
    if (!control)
        return;
    // Reading through TwipsRect keeps the untouched sides at their stored twips, so moving the
    // left edge leaves the width as set rather than rounded through pixels.
    QRectF r = TwipsRect(control);
    change(r);
    apply(control, r);
}

} // namespace

void SetLeftTwips(QWidget *control, double left)
{
    changeTwips(control, [left](QRectF &r) { r.moveLeft(left); });
}

void SetTopTwips(QWidget *control, double top)
{
    changeTwips(control, [top](QRectF &r) { r.moveTop(top); });
}

void SetWidthTwips(QWidget *control, double width)
{
    changeTwips(control, [width](QRectF &r) { r.setWidth(qMax(0.0, width)); });
}

void SetHeightTwips(QWidget *control, double height)
{
    changeTwips(control, [height](QRectF &r) { r.setHeight(qMax(0.0, height)); });
}
