/*
 * Draws the firm logos and the wizard's welcome picture with QPainter from code, with no stored
 * images. For a logo, DrawBrandLogo fits a rounded panel of fixed aspect into the given rectangle,
 * draws level bars on its left and the firm's name in the space left over. BrandLogo paints that
 * result into a transparent pixmap. Each firm's name and colours come from a static table indexed
 * by brandIndex.
 */
#include "BrandPictures.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

struct LogoStyle {
    const char *name;
    QColor background;
    QColor accent;
};

// Does no range check of its own: DrawBrandLogo rejects indexes outside 0 to BrandLogoCount - 1
// before calling it.
const LogoStyle &styleOf(qint16 brandIndex)
{
    static const LogoStyle styles[BrandLogoCount] = {
        {"HALWICK", QColor(0x0b, 0x5d, 0x6b), QColor(0x9f, 0xe3, 0xd6)},
        {"OSTRANDER", QColor(0x1f, 0x3a, 0x68), QColor(0xf2, 0xb1, 0x34)},
    };
    return styles[brandIndex];
}

// Level bars rising to the right, the sign of a sound-level meter.
void drawBars(QPainter &p, const QRectF &area, const QColor &colour, int count)
{
    // count bars of two gaps each, plus count - 1 gaps between them, span 3 × count - 1 gaps; for
    // 4 bars that is 11 gaps, so the bars fill the width exactly.
    const double gap = area.width() / (count * 3.0 - 1.0);
    const double barWidth = gap * 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (int i = 0; i < count; ++i) {
        // Heights rise from 0.35 in equal steps: for 4 bars they are 51.25%, 67.5%, 83.75% and
        // 100% of the area.
        const double h = area.height() * (0.35 + 0.65 * (i + 1) / count);
        const QRectF bar(area.left() + i * (barWidth + gap), area.bottom() - h, barWidth, h);
        p.drawRoundedRect(bar, barWidth * 0.25, barWidth * 0.25);
    }
}

} // namespace

void DrawBrandLogo(QPainter &painter, const QRectF &rect, qint16 brandIndex)
{
    if (brandIndex < 0 || brandIndex >= BrandLogoCount || rect.isEmpty())
        return;
    const LogoStyle &style = styleOf(brandIndex);

    // The largest rectangle of the logo's proportions inside rect, centred.
    double w = rect.width();
    // Example: a 280 by 50 rectangle first gives h 100, which is too tall, so h becomes 50 and w
    // 140, centred horizontally.
    double h = w / BrandLogoAspect;
    if (h > rect.height()) {
        h = rect.height();
        w = h * BrandLogoAspect;
    }
    const QRectF r(rect.center().x() - w / 2, rect.center().y() - h / 2, w, h);

    // save and restore leave the caller's pen, brush, font and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.background);
    painter.drawRoundedRect(r, h * 0.12, h * 0.12);

    const double margin = h * 0.18;
    const QRectF bars(r.left() + margin, r.top() + margin, h * 0.62, h - 2 * margin);
    drawBars(painter, bars, style.accent, 4);

    // The name fills the room right of the bars.
    const QRectF textArea(bars.right() + margin * 0.9, r.top() + margin, r.right() - margin - bars.right() - margin * 0.9,
                          h - 2 * margin);
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    font.setLetterSpacing(QFont::PercentageSpacing, 108);
    font.setPixelSize(qMax(1, int(textArea.height() * 0.62)));
    const QString name = QString::fromLatin1(style.name);
    const double natural = QFontMetricsF(font).horizontalAdvance(name);
    // A name that is too wide shrinks the font in proportion: a natural width of 150 in a 100-wide
    // area takes the size to two thirds, and qMax keeps it at 1 pixel or more.
    if (natural > textArea.width())
        font.setPixelSize(qMax(1, int(font.pixelSize() * textArea.width() / natural)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, name);
    painter.restore();
}

QPixmap BrandLogo(qint16 brandIndex, int height, qreal devicePixelRatio)
{
    const QSize size(qRound(height * BrandLogoAspect), height);
    // The pixmap holds size × ratio device pixels, while setDevicePixelRatio lets the painter keep
    // using logical coordinates: height 40 at ratio 2 paints into 224 by 80 pixels.
    QPixmap picture(size * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    DrawBrandLogo(p, QRectF(QPointF(0, 0), QSizeF(size)), brandIndex);
    return picture;
}

QPixmap WizardPicture(const QSize &size, qreal devicePixelRatio)
{
    QPixmap picture(size * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, true);

    // Offset by half a pixel so that the 1-pixel outline falls on whole pixels instead of blurring
    // across two.
    const QRectF frame(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    p.setPen(QPen(QColor(0x0b, 0x5d, 0x6b), 1.0));
    p.setBrush(QColor(0xee, 0xf6, 0xf5));
    p.drawRoundedRect(frame, 6, 6);

    // A row of interval levels with a chosen range marked out.
    const int count = 7;
    const double levels[count] = {0.45, 0.7, 0.55, 0.9, 0.8, 0.5, 0.65};
    const QRectF area = frame.adjusted(size.width() * 0.12, size.height() * 0.18, -size.width() * 0.12,
                                       -size.height() * 0.18);
    const double step = area.width() / count;
    // Bars 2 to 4 (the third to fifth) form the marked range: they are drawn darker, over a
    // translucent band.
    const int first = 2, last = 4;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xb1, 0x34, 90));
    p.drawRect(QRectF(area.left() + first * step - step * 0.1, area.top(), (last - first + 1) * step + step * 0.0,
                      area.height()));
    for (int i = 0; i < count; ++i) {
        const double h = area.height() * levels[i];
        p.setBrush(i >= first && i <= last ? QColor(0x0b, 0x5d, 0x6b) : QColor(0x9a, 0xb5, 0xb9));
        p.drawRect(QRectF(area.left() + i * step + step * 0.15, area.bottom() - h, step * 0.6, h));
    }
    return picture;
}
