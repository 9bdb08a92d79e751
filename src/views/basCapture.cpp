/*
 * Copies a rectangle of a widget by having the widget render itself with grab(). A rectangle
 * wholly inside the widget is grabbed directly. Otherwise only the overlapping part is grabbed and
 * painted at its offset onto a transparent image.
 */
#include "basCapture.h"

#include <QPainter>
#include <QRect>
#include <QWidget>

QImage CopyWindowToPicture(QWidget *window, bool clientArea, int left, int top, int width, int height)
{
    if (!window || width <= 0 || height <= 0)
        return {};
    QPoint origin(left, top);
    if (clientArea)
        origin += window->contentsRect().topLeft();
    const QRect wanted(origin, QSize(width, height));
    const QRect inside = wanted & window->rect();
    if (inside == wanted)
        return PictureFromBitmap(window->grab(wanted));

    const qreal ratio = window->devicePixelRatioF();
    // The image is in device pixels. At ratio 2, a 100x50 rectangle gives a 200x100 image, which
    // is then drawn on in logical coordinates once the ratio is set.
    QImage picture((QSizeF(wanted.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    if (!inside.isEmpty()) {
        QPainter painter(&picture);
        painter.drawImage(inside.topLeft() - wanted.topLeft(), PictureFromBitmap(window->grab(inside)));
    }
    return picture;
}

QImage PictureFromBitmap(const QPixmap &bitmap)
{
    return bitmap.isNull() ? QImage() : bitmap.toImage();
}
