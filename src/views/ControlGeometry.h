#pragma once
// Positions and sizes of controls in twips, as the window designs and layout
// passes give them. Each control remembers the twips it was given, so a layout
// that reads a position back (grdTable's Top of 120 or 720) reads exactly what
// was set, not a value rounded through pixels. A control never placed here
// answers its pixel geometry converted to twips.

#include <QRectF>

class QWidget;

// Places a control at left/top in its parent's coordinates, width by height, in twips.
void MoveTwips(QWidget *control, double left, double top, double width, double height);
void SetLeftTwips(QWidget *control, double left);
void SetTopTwips(QWidget *control, double top);
void SetWidthTwips(QWidget *control, double width);
void SetHeightTwips(QWidget *control, double height);
// The control's geometry in twips.
QRectF TwipsRect(const QWidget *control);
