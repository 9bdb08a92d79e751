// Draws the pictures of the Explorer window: the twelve start-page buttons
// (each with its hover twin, yellow captions instead of white) and the five
// pictures of the tree. Run once after a change and commit what it writes:
//
//   g++ -std=c++20 -fPIC draw_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_pictures
//   QT_QPA_PLATFORM=offscreen /tmp/draw_pictures resources/pictures

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <functional>

namespace {

// Renders the Explorer window's pictures with QPainter and writes them as PNG files under an
// output folder. Each icon function draws into the rectangle that button() gives it, after
// button() has painted the gradient body and gloss; button() then adds the captions. treePicture()
// picks one 16×16 drawing by its key string. main creates the startpage and tree folders, writes
// each of the six buttons twice (plain and hover, which differ only in caption colour) plus the
// five tree pictures, and returns 1 at the first save that fails.
const QSize kButton(220, 117);
const QColor kGreen(60, 176, 67);
const QColor kGreenDark(25, 110, 35);

using Icon = std::function<void(QPainter &, const QRectF &)>;

// The shaft is 36% of the width wide (±0.18) and runs down to half height; the head is 84% wide
// (±0.42) and ends at the bottom centre. For the 62-wide icon box at x=16, the centre is 47 and
// the shaft spans 35.84 to 58.16.
void arrowDown(QPainter &p, const QRectF &r)
{
    const double cx = r.center().x(), w = r.width();
    QPainterPath path;
    path.moveTo(cx - w * 0.18, r.top());
    path.lineTo(cx + w * 0.18, r.top());
    path.lineTo(cx + w * 0.18, r.top() + r.height() * 0.5);
    path.lineTo(cx + w * 0.42, r.top() + r.height() * 0.5);
    path.lineTo(cx, r.bottom());
    path.lineTo(cx - w * 0.42, r.top() + r.height() * 0.5);
    path.lineTo(cx - w * 0.18, r.top() + r.height() * 0.5);
    path.closeSubpath();
    p.setPen(QPen(Qt::white, 2.5));
    p.setBrush(kGreen);
    p.drawPath(path);
}

void circularArrow(QPainter &p, const QRectF &r)
{
    // A 62×62 box gives a 50×50 ring, which leaves room for the wide stroke.
    const QRectF ring = r.adjusted(6, 6, -6, -6);
    p.setBrush(Qt::NoBrush);
    // The 13 px white stroke under the 9 px green one leaves a 2 px white rim on each side. Angles
    // are in 1/16 degree: the arc starts at 100° and sweeps 290° counter-clockwise, leaving a 70°
    // gap.
    p.setPen(QPen(Qt::white, 13, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(ring, 100 * 16, 290 * 16);
    p.setPen(QPen(kGreen, 9, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(ring, 100 * 16, 290 * 16);
    // The head at the arc's open end, pointing on round the circle.
    const double a = qDegreesToRadians(100.0);
    // y is subtracted because Qt's y axis grows downward while the arc angles run
    // counter-clockwise. The triangle always points along +x.
    const QPointF tip(ring.center().x() + ring.width() / 2 * std::cos(a), ring.center().y() - ring.height() / 2 * std::sin(a));
    QPainterPath head;
    head.moveTo(tip + QPointF(-2, -13));
    head.lineTo(tip + QPointF(16, 0));
    head.lineTo(tip + QPointF(-2, 13));
    head.closeSubpath();
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(kGreen);
    p.drawPath(head);
}

void gear(QPainter &p, const QRectF &r)
{
    const QPointF c = r.center();
    const double outer = r.width() / 2, inner = outer * 0.74;
    QPainterPath path;
    const int teeth = 8;
    // 32 outline points, 11.25° apart, four per tooth: points 0 and 1 of each group sit on the
    // outer radius and points 2 and 3 on the inner 74% radius, giving eight flat-topped teeth.
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = i * M_PI * 2 / (teeth * 4);
        const double rad = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const QPointF pt(c.x() + rad * std::cos(a), c.y() + rad * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    path.addEllipse(c, outer * 0.3, outer * 0.3);
    // Odd-even fill cuts the 30% centre circle out of the gear as a hole.
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(kGreen);
    p.drawPath(path);
}

void earProtector(QPainter &p, const QRectF &r)
{
    // A blue sign with a white head and ear muffs.
    p.setPen(QPen(Qt::white, 2.5));
    p.setBrush(QColor(20, 90, 200));
    p.drawEllipse(r);
    const QPointF c = r.center();
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r.width() * 0.2, r.height() * 0.24);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The headband is an arc from 20° to 160° over the white head.
    p.drawArc(QRectF(c.x() - r.width() * 0.32, c.y() - r.height() * 0.38, r.width() * 0.64, r.height() * 0.6), 20 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The muffs mirror each other: the left starts at −0.38 and the right ends at +0.38 of the
    // width from the centre.
    p.drawRoundedRect(QRectF(c.x() - r.width() * 0.38, c.y() - r.height() * 0.1, r.width() * 0.14, r.height() * 0.28), 4, 4);
    p.drawRoundedRect(QRectF(c.x() + r.width() * 0.24, c.y() - r.height() * 0.1, r.width() * 0.14, r.height() * 0.28), 4, 4);
}

void pdfDocument(QPainter &p, const QRectF &r)
{
    const QRectF page(r.left() + r.width() * 0.15, r.top(), r.width() * 0.7, r.height());
    QPainterPath path;
    // The fold is 30% of the page width and cuts the top-right corner diagonally.
    const double fold = page.width() * 0.3;
    path.moveTo(page.topLeft());
    path.lineTo(page.right() - fold, page.top());
    path.lineTo(page.right(), page.top() + fold);
    path.lineTo(page.bottomRight());
    path.lineTo(page.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(QColor(80, 80, 80), 1.5));
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.setBrush(QColor(200, 30, 30));
    p.setPen(Qt::NoPen);
    // The red band overhangs the page by 4 px on each side and covers 55% to 81% of its height.
    // The label's pixel size is 80% of the band height, truncated to an int.
    const QRectF band(page.left() - 4, page.top() + page.height() * 0.55, page.width() + 8, page.height() * 0.26);
    p.drawRect(band);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(int(band.height() * 0.8));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, QStringLiteral("PDF"));
}

void globe(QPainter &p, const QRectF &r)
{
    // Moving the gradient centre up and to the left by 15% makes the highlight fall on that side.
    QRadialGradient g(r.center() - QPointF(r.width() * 0.15, r.height() * 0.15), r.width() * 0.7);
    g.setColorAt(0, QColor(140, 200, 255));
    g.setColorAt(1, QColor(20, 80, 170));
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(g);
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    const QPointF c = r.center();
    p.drawEllipse(c, r.width() * 0.22, r.height() / 2);
    p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
    p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
    // Two half-ellipse arcs, the upper one drawn over 0–180° and the lower one over 180–360°,
    // stand in for latitude lines.
    p.drawArc(QRectF(r.left() + 4, r.top() + r.height() * 0.18, r.width() - 8, r.height() * 0.3), 0, 180 * 16);
    p.drawArc(QRectF(r.left() + 4, r.bottom() - r.height() * 0.48, r.width() - 8, r.height() * 0.3), 180 * 16, 180 * 16);
    // Land in green.
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(c.x() - r.width() * 0.3, c.y() - r.height() * 0.28, r.width() * 0.26, r.height() * 0.3));
    p.drawEllipse(QRectF(c.x() + r.width() * 0.05, c.y() + r.height() * 0.02, r.width() * 0.22, r.height() * 0.3));
}

QImage button(const Icon &icon, const QString &caption, const QString &subCaption, bool hover)
{
    // The image is transparent and premultiplied, so the corners outside the rounded body stay
    // clear in the PNG.
    QImage image(kButton, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The 2 px inset keeps the 2 px border stroke inside the image.
    const QRectF body = QRectF(QPointF(0, 0), kButton).adjusted(2, 2, -2, -2);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor(86, 150, 226));
    fill.setColorAt(0.5, QColor(31, 96, 184));
    fill.setColorAt(1, QColor(14, 58, 128));
    p.setPen(QPen(QColor(8, 38, 90), 2));
    p.setBrush(fill);
    p.drawRoundedRect(body, 20, 20);
    // The gloss on the upper half.
    QLinearGradient gloss(body.topLeft(), QPointF(body.left(), body.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, 120));
    gloss.setColorAt(1, QColor(255, 255, 255, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawRoundedRect(QRectF(body.left() + 6, body.top() + 4, body.width() - 12, body.height() * 0.45), 16, 16);

    // The 62×62 icon box runs from y=27 to 89, so its centre (58) lies on the button's middle
    // (117/2).
    icon(p, QRectF(16, 27, 62, 62));

    // The hover twin changes only this colour; shapes and layout are identical.
    const QColor text = hover ? QColor(255, 222, 40) : Qt::white;
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setBold(true);
    big.setPixelSize(17);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setBold(true);
    small.setPixelSize(10);
    // The text runs from x=88 to 212, leaving an 8 px margin on the right, and from y=14 to 103.
    const QRectF textArea(88, 14, 124, 89);
    p.setPen(text);
    // With no subcaption, the single caption is wrapped and centred vertically, as for UPDATE HPD
    // and PRODUCTS.
    if (subCaption.isEmpty()) {
        p.setFont(big);
        p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, caption);
    } else {
        p.setFont(big);
        // The caption is bottom-aligned in y 22–62 and the subcaption top-aligned in y 66–100, so
        // the two lines meet near the middle.
        p.drawText(QRectF(textArea.left(), textArea.top() + 8, textArea.width(), 40),
                   Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, caption);
        p.setFont(small);
        p.drawText(QRectF(textArea.left(), textArea.top() + 52, textArea.width(), 34),
                   Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, subCaption);
    }
    return image;
}

QImage treePicture(const QString &key)
{
    // Coordinates such as 3.5 put 1 px strokes on pixel centres, so antialiasing keeps them sharp
    // at this size.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(60, 60, 60), 1);
    // An unknown key falls through every branch and yields a fully transparent image.
    if (key == QLatin1String("file")) {
        // A data file: a page with lines.
        QPainterPath page;
        page.moveTo(3.5, 1.5);
        page.lineTo(10, 1.5);
        page.lineTo(13.5, 5);
        page.lineTo(13.5, 14.5);
        page.lineTo(3.5, 14.5);
        page.closeSubpath();
        p.setPen(outline);
        p.setBrush(Qt::white);
        p.drawPath(page);
        p.setPen(QPen(QColor(40, 100, 190), 1));
        for (int y : {7, 9, 11, 13})
            p.drawLine(QPointF(5.5, y), QPointF(11.5, y));
    } else if (key == QLatin1String("instrument")) {
        // A hand-held meter: body, display and microphone.
        p.setPen(outline);
        p.setBrush(QColor(230, 180, 40));
        p.drawRoundedRect(QRectF(4.5, 4.5, 7, 11), 1.5, 1.5);
        p.setBrush(QColor(170, 220, 170));
        p.drawRect(QRectF(5.5, 6.5, 5, 3));
        p.setBrush(QColor(90, 90, 90));
        p.drawEllipse(QRectF(6, 0.5, 4, 4));
    } else if (key == QLatin1String("fileopen") || key == QLatin1String("fileclose")) {
        // A log: a small chart; the one open in the tabs is drawn in colour.
        const bool open = key == QLatin1String("fileopen");
        // The open and closed variants share the chart shape and differ only in fill and line
        // colour.
        p.setPen(outline);
        p.setBrush(open ? QColor(255, 250, 210) : QColor(245, 245, 245));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(QPen(open ? QColor(200, 40, 40) : QColor(120, 120, 120), 1.5));
        p.drawPolyline(QPolygonF({QPointF(3, 11), QPointF(6, 7), QPointF(9, 9), QPointF(13, 4)}));
    } else if (key == QLatin1String("noentry")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 30, 30));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 7, 8, 2.5));
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // QGuiApplication is created before any drawing because QFont and text rendering need a GUI
    // application.
    QGuiApplication app(argc, argv);
    // Without an argument, the default path is relative to the working directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/pictures");
    // mkpath also creates missing parents; its result is not checked here.
    QDir().mkpath(out + QStringLiteral("/startpage"));
    QDir().mkpath(out + QStringLiteral("/tree"));
    struct Button {
        const char *name;
        Icon icon;
        const char *caption;
        const char *subCaption;
    };
    const Button buttons[] = {
        {"download", arrowDown, "DOWNLOAD", "DATA FROM INSTRUMENT"},
        {"openfile", circularArrow, "OPEN FILE", "FROM LAPTOP OR PC"},
        {"settings", gear, "SETTINGS", "ADJUST DEFAULT SETTINGS"},
        {"updatehpd", earProtector, "UPDATE HPD", ""},
        {"manual", pdfDocument, "MANUAL", "View User Manual"},
        {"products", globe, "PRODUCTS", ""},
    };
    for (const Button &b : buttons)
        for (bool hover : {false, true}) {
            // For example, "download" produces download.png and download_hover.png.
            const QString file = out + QStringLiteral("/startpage/") + QString::fromLatin1(b.name)
                + (hover ? QStringLiteral("_hover.png") : QStringLiteral(".png"));
            if (!button(b.icon, QString::fromLatin1(b.caption), QString::fromLatin1(b.subCaption), hover).save(file))
                return 1;
        }
    for (const char *key : {"file", "instrument", "fileopen", "fileclose", "noentry"})
        if (!treePicture(QString::fromLatin1(key)).save(out + QStringLiteral("/tree/") + QString::fromLatin1(key) + QStringLiteral(".png")))
            return 1;
    // Reached only after all 17 files have been saved.
    return 0;
}
