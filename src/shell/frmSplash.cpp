/*
 * Paints the splash picture in code and shows it in a frameless splash window. The constructor
 * only creates the one label in picSplash. ShowSplash paints the picture into the first label at
 * the primary screen's pixel ratio, sizes the window to it and hides any further labels. It then
 * loads the form strings, centres the window and shows it at once. The window deletes itself when
 * closed.
 */
#include "frmSplash.h"

#include "AppIcon.h"
#include "LoadFormStrings.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

// The splash picture: the program's icon, name, version and company on the
// brand's colours.
QPixmap splashPicture(qreal ratio)
{
    // The picture is laid out in logical pixels. At ratio 2 the pixmap holds 880 by 440 device
    // pixels, and setDevicePixelRatio makes it display at 440 by 220 again.
    const QSize size(440, 220);
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, QColor(24, 62, 112));
    background.setColorAt(1, QColor(12, 32, 64));
    p.fillRect(QRect(QPoint(0, 0), size), background);
    p.setPen(QColor(255, 255, 255, 60));
    // Shrunk by one pixel so the translucent border's right and bottom edges fall inside the
    // picture.
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));

    p.drawPixmap(QRect(28, 40, 64, 64), gObjAppIcon.pixmap(QSize(64, 64), ratio));

    QFont title = p.font();
    title.setPointSizeF(24);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(112, 36, size.width() - 132, 44), Qt::AlignLeft | Qt::AlignVCenter, gStrProductTitle);

    QFont text = p.font();
    text.setPointSizeF(10);
    text.setBold(false);
    p.setFont(text);
    p.setPen(QColor(210, 225, 245));
    p.drawText(QRect(112, 80, size.width() - 132, 24), Qt::AlignLeft | Qt::AlignVCenter, LoadResStringEx(3002));
    p.drawText(QRect(28, size.height() - 48, size.width() - 56, 24), Qt::AlignLeft | Qt::AlignVCenter,
               gStrCompanyName);
    return picture;
}

} // namespace

frmSplash::frmSplash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setWindowIcon(gObjAppIcon);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picSplash"));
    picSplash.push_back(picture);
}

frmSplash *ShowSplash()
{
    auto *splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the ratio falls back to 1 and the window is left uncentred.
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    for (std::size_t i = 0; i < splash->picSplash.size(); ++i) {
        QLabel *picture = splash->picSplash[i];
        if (i == 0) {
            picture->setPixmap(splashPicture(ratio));
            picture->adjustSize();
            picture->move(0, 0);
            picture->show();
            splash->resize(picture->size());
        } else {
            picture->hide();
        }
    }
    LoadFormStrings(splash);
    if (screen) {
        const QRect area = screen->geometry();
        splash->move(area.left() + (area.width() - splash->width()) / 2,
                     area.top() + (area.height() - splash->height()) / 2);
    }
    splash->show();
    // repaint paints at once rather than when the event loop next runs.
    splash->repaint();
    return splash;
}
