/*
 * Draws text, lines, boxes and pictures on a paint device in centimetres, keeping a current
 * position like a print cursor. Every drawing call first runs Begin, which starts the painter once
 * and remembers whether that failed; after a failure the drawing calls do nothing until EndDoc.
 * Print moves down past its text and back to the left edge, PrintOnLine moves right, and Line and
 * Box leave the position at their second corner.
 */
#include "PrintSurface.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr double kCmPerInch = 2.54;
// Grid lines of the printed tables: a quarter point, never thinner than a dot of
// the device.
constexpr double kLineWidthPoints = 0.25;

QStringList TextLines(const QString &text)
{
    // Splits on LF or CRLF; a trailing newline yields an empty last line that still counts toward
    // TextHeight.
    static const QRegularExpression kLineEnd(QStringLiteral("\r?\n"));
    return text.split(kLineEnd);
}

} // namespace

PrintSurface::PrintSurface(QPaintDevice *device)
    : mDevice(device), mPaged(dynamic_cast<QPagedPaintDevice *>(device)), mFont(QGuiApplication::font())
{
    mFont.setPointSizeF(10);
}

PrintSurface::~PrintSurface()
{
    EndDoc();
}

void PrintSurface::SetFontName(const QString &name)
{
    mFont.setFamily(name);
}

void PrintSurface::SetFontSize(double points)
{
    if (points > 0)
        mFont.setPointSizeF(points);
}

double PrintSurface::ToDeviceX(double cm) const
{
    // Centimetres to device units: at 300 dpi, 2.54 cm is 300 units.
    return cm * mDevice->logicalDpiX() / kCmPerInch;
}

double PrintSurface::ToDeviceY(double cm) const
{
    return cm * mDevice->logicalDpiY() / kCmPerInch;
}

double PrintSurface::ScaleWidth() const
{
    return mDevice->width() * kCmPerInch / mDevice->logicalDpiX();
}

double PrintSurface::ScaleHeight() const
{
    return mDevice->height() * kCmPerInch / mDevice->logicalDpiY();
}

int PrintSurface::Orientation() const
{
    if (mPaged)
        return mPaged->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    return 1;
}

bool PrintSurface::SetOrientation(int orientation)
{
    if (!mPaged || mStarted)
        return false;
    return mPaged->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

double PrintSurface::TextWidth(const QString &text) const
{
    const QFontMetricsF metrics(mFont, mDevice);
    double widest = 0;
    for (const QString &line : TextLines(text))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest * kCmPerInch / mDevice->logicalDpiX();
}

double PrintSurface::TextHeight(const QString &text) const
{
    const QFontMetricsF metrics(mFont, mDevice);
    return TextLines(text).size() * metrics.lineSpacing() * kCmPerInch / mDevice->logicalDpiY();
}

bool PrintSurface::Begin()
{
    // A second call repeats the first one's result without starting the painter again; mPages
    // starts at 1 only after a successful start.
    if (mStarted)
        return !mFailed;
    mStarted = true;
    mFailed = !mPainter.begin(mDevice);
    if (!mFailed)
        mPages = 1;
    return !mFailed;
}

void PrintSurface::DrawLines(const QString &text)
{
    const QFontMetricsF metrics(mFont, mDevice);
    mPainter.setFont(mFont);
    mPainter.setPen(mForeColor);
    const double x = ToDeviceX(mX);
    double top = ToDeviceY(mY);
    for (const QString &line : TextLines(text)) {
        if (!line.isEmpty())
            mPainter.drawText(QPointF(x, top + metrics.ascent()), line);
        top += metrics.lineSpacing();
    }
}

void PrintSurface::Print(const QString &text)
{
    if (!Begin())
        return;
    DrawLines(text);
    mY += TextHeight(text);
    mX = 0;
}

void PrintSurface::PrintOnLine(const QString &text)
{
    if (!Begin())
        return;
    DrawLines(text);
    mX += TextWidth(text);
}

void PrintSurface::Line(double x1, double y1, double x2, double y2)
{
    if (!Begin())
        return;
    // A quarter point at 600 dpi is about 2.08 device units; at 96 dpi it would be 0.33, so the
    // one-unit floor applies.
    const double width = std::max(1.0, kLineWidthPoints * mDevice->logicalDpiX() / 72.0);
    mPainter.setPen(QPen(mForeColor, width, Qt::SolidLine, Qt::FlatCap));
    mPainter.drawLine(QPointF(ToDeviceX(x1), ToDeviceY(y1)), QPointF(ToDeviceX(x2), ToDeviceY(y2)));
    mX = x2;
    mY = y2;
}

void PrintSurface::Box(double x1, double y1, double x2, double y2)
{
    if (!Begin())
        return;
    const double width = std::max(1.0, kLineWidthPoints * mDevice->logicalDpiX() / 72.0);
    mPainter.setPen(QPen(mForeColor, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // An invalid fill colour leaves the box hollow; the brush is reset afterwards so later drawing
    // is not filled.
    mPainter.setBrush(mFillColor.isValid() ? QBrush(mFillColor) : QBrush());
    mPainter.drawRect(QRectF(QPointF(ToDeviceX(x1), ToDeviceY(y1)), QPointF(ToDeviceX(x2), ToDeviceY(y2)))
                          .normalized());
    mPainter.setBrush(QBrush());
    mX = x2;
    mY = y2;
}

void PrintSurface::PaintPicture(const QImage &picture, double x, double y, double width, double height)
{
    if (picture.isNull() || !Begin())
        return;
    if (width <= 0 || height <= 0) {
        const double ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1.0;
        // With no size given, the picture is sized at 96 pixels per inch: a 960-pixel-wide image
        // at ratio 1 becomes 25.4 cm wide.
        width = picture.width() / ratio * kCmPerInch / 96.0;
        height = picture.height() / ratio * kCmPerInch / 96.0;
    }
    const QRectF target(QPointF(ToDeviceX(x), ToDeviceY(y)), QPointF(ToDeviceX(x + width), ToDeviceY(y + height)));
    mPainter.drawImage(target, picture);
}

void PrintSurface::PaintPicture(const std::function<void(QPainter &, const QRectF &)> &draw, double x, double y,
                                double width, double height)
{
    if (!draw || !Begin())
        return;
    const QRectF target(QPointF(ToDeviceX(x), ToDeviceY(y)), QPointF(ToDeviceX(x + width), ToDeviceY(y + height)));
    mPainter.save();
    draw(mPainter, target);
    mPainter.restore();
}

void PrintSurface::NewPage()
{
    if (!Begin())
        return;
    // On a device without pages, or when newPage fails, the page count stays the same, but the
    // position still returns to the top left.
    if (mPaged && mPaged->newPage())
        ++mPages;
    mX = 0;
    mY = 0;
}

bool PrintSurface::EndDoc()
{
    if (!mStarted)
        return true;
    mStarted = false;
    // The painter is ended only when Begin succeeded; the failure flag is cleared so the next
    // drawing call tries a fresh Begin.
    const bool ok = !mFailed && mPainter.end();
    mFailed = false;
    mX = 0;
    mY = 0;
    return ok;
}
