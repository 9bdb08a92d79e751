#pragma once
// The program's own pictures: the logo of each branding firm (shown by the About
// box and drawn on printed report headers) and the picture of the interval
// wizard's welcome page. They are drawn, not stored, so they are sharp at any
// size and on any surface (screen, printer, PDF).

#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QtGlobal>

class QPainter;

// The number of firm logos; brandIndex counts from 0 (the maker) to 1 (the distributor).
constexpr qint16 BrandLogoCount = 2;
// Draws the logo of a firm into the rectangle (keeping its proportions, centred).
// An index outside the firms draws nothing.
void DrawBrandLogo(QPainter &painter, const QRectF &rect, qint16 brandIndex);
// The logo's width over its height.
constexpr double BrandLogoAspect = 2.8;
// The logo as a picture of the given height (device pixels of the screen).
QPixmap BrandLogo(qint16 brandIndex, int height, qreal devicePixelRatio = 1.0);

// The welcome picture of the interval wizard.
QPixmap WizardPicture(const QSize &size, qreal devicePixelRatio = 1.0);
