#pragma once
// Printing laid out in centimetres, measured from the top left corner of the
// printable area, over a QPainter on a QPrinter, a QPdfWriter or any paint device.
//
// The print position (CurrentX, CurrentY) is the top left corner of the next text.
//   Print(text)        draws the text there, then moves to the start of the next
//                      line: CurrentX = 0, CurrentY grows by TextHeight(text).
//                      A text of several lines (CR LF or LF) starts each line at
//                      the same CurrentX; an empty text moves down one line.
//   PrintOnLine(text)  draws the text and stays on the line: CurrentX grows by
//                      TextWidth(text), CurrentY stays.
//   Line, Box          leave the position at the second corner.
//   PaintPicture       does not move it.
//   NewPage            moves it to (0, 0) of the new page.
// TextWidth and TextHeight measure in the present font: the widest line and one
// line spacing per line. Text and lines are drawn in ForeColor; a Box is filled with
// FillColor when that colour is valid. A font face the system lacks is replaced by
// the closest it has (a metric-compatible sans face for "Arial").
//
// The print job starts with the first drawing or NewPage, so a surface that draws
// nothing leaves no page; EndDoc ends it (the destructor too). Orientation (1
// portrait, 2 landscape) can be changed only before the job has started. When the
// device cannot be painted on, nothing is drawn and EndDoc answers false.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>

class QPaintDevice;
class QPagedPaintDevice;

class PrintSurface {
public:
    explicit PrintSurface(QPaintDevice *device);
    ~PrintSurface();
    PrintSurface(const PrintSurface &) = delete;
    PrintSurface &operator=(const PrintSurface &) = delete;

    double CurrentX() const { return mX; }
    void SetCurrentX(double cm) { mX = cm; }
    double CurrentY() const { return mY; }
    void SetCurrentY(double cm) { mY = cm; }

    QString FontName() const { return mFont.family(); }
    void SetFontName(const QString &name);
    double FontSize() const { return mFont.pointSizeF(); }
    void SetFontSize(double points);
    bool FontBold() const { return mFont.bold(); }
    void SetFontBold(bool on) { mFont.setBold(on); }
    bool FontItalic() const { return mFont.italic(); }
    void SetFontItalic(bool on) { mFont.setItalic(on); }
    bool FontUnderline() const { return mFont.underline(); }
    void SetFontUnderline(bool on) { mFont.setUnderline(on); }

    QColor ForeColor() const { return mForeColor; }
    void SetForeColor(const QColor &colour) { mForeColor = colour; }
    QColor FillColor() const { return mFillColor; }
    void SetFillColor(const QColor &colour) { mFillColor = colour; }

    void Print(const QString &text);
    void PrintOnLine(const QString &text);
    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text) const;

    void Line(double x1, double y1, double x2, double y2);
    void Box(double x1, double y1, double x2, double y2);
    // The picture stretched into the box; a width or height of 0 or less draws the
    // picture at its own size on a 96 dpi screen.
    void PaintPicture(const QImage &picture, double x, double y, double width = 0, double height = 0);
    // A drawing (a chart) into the box, given the painter and the box in its units.
    void PaintPicture(const std::function<void(QPainter &, const QRectF &)> &draw, double x, double y,
                      double width, double height);

    // The printable area in centimetres.
    double ScaleWidth() const;
    double ScaleHeight() const;
    int Orientation() const;
    bool SetOrientation(int orientation);

    void NewPage();
    bool EndDoc();
    int PageCount() const { return mPages; }

private:
    bool Begin();
    double ToDeviceX(double cm) const;
    double ToDeviceY(double cm) const;
    void DrawLines(const QString &text);

    QPaintDevice *mDevice;
    QPagedPaintDevice *mPaged;
    QPainter mPainter;
    QFont mFont;
    QColor mForeColor = Qt::black;
    QColor mFillColor;
    double mX = 0;
    double mY = 0;
    bool mStarted = false;
    bool mFailed = false;
    int mPages = 0;
};
