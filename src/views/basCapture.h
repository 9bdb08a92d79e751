#pragma once
// A rectangle of a window as a picture: what the window shows there, drawn by the
// window itself (and its children) rather than read off the screen, so the copy is
// the same whether the window is covered, off-screen or on an offscreen display.

#include <QImage>
#include <QPixmap>

class QWidget;

// The rectangle (left, top, width, height in pixels) of the window. With
// clientArea the coordinates start inside the window's own frame (a QFrame's
// border); otherwise at its outer top-left corner, the frame it draws included.
// A window manager's decorations belong to no widget and are never part of it.
// Parts of the rectangle outside the window are transparent; no window or an
// empty rectangle gives a null picture.
QImage CopyWindowToPicture(QWidget *window, bool clientArea, int left, int top, int width, int height);

// A captured bitmap as a picture of its own: it keeps its pixels whatever becomes
// of the window or the bitmap afterwards.
QImage PictureFromBitmap(const QPixmap &bitmap);
