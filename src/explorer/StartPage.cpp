/*
 * Builds six normal picture buttons, each with a hidden hover twin stacked on it, from two
 * parallel tables indexed by button number. A move over a normal button shows and raises its twin,
 * and the first such move reads every twin's picture. A click on the twin emits that button's
 * action. A move that reaches the page itself hides every twin. A twin whose Tag is the
 * unavailable mark neither shows nor emits.
 */
#include "StartPage.h"

#include <QMouseEvent>
#include <QPixmap>

namespace {

// Both tables follow the grid order: entry i gives button i's picture name and its action, so they
// must change together.
const char *const kPictures[StartPage::ButtonCount] = {"download", "openfile", "settings",
                                                       "updatehpd", "manual", "products"};
const StartPageAction kActions[StartPage::ButtonCount] = {
    StartPageAction::Download,  StartPageAction::OpenFile, StartPageAction::Settings,
    StartPageAction::UpdateHPD, StartPageAction::Manual,   StartPageAction::Products};

const QString kUnavailable = QStringLiteral("*");

} // namespace

PictureButton::PictureButton(const QString &pictureName, QWidget *parent, bool loadNow) : QLabel(parent)
{
    setObjectName(pictureName);
    if (loadNow)
        LoadPicture();
    setScaledContents(true);
    setMouseTracking(true);
}

void PictureButton::LoadPicture()
{
    // The picture is read only once; a button that already has one keeps it.
    if (pixmap().isNull())
        setPixmap(QPixmap(QStringLiteral(":/pictures/startpage/") + objectName() + QStringLiteral(".png")));
}

// A button keeps its mouse events: passed on, a move would reach the page
// behind, which puts out every hover picture.
void PictureButton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    emit MouseMove();
}

void PictureButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A click counts only when the left button is released with the pointer still inside the
    // picture.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

StartPage::StartPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picDefault"));
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    for (int i = 0; i < ButtonCount; ++i) {
        const QString name = QString::fromLatin1(kPictures[i]);
        mNormal[std::size_t(i)] = new PictureButton(name, this);
        // The twin's picture name is the normal picture's name plus the _hover suffix, and it gets
        // no picture until the first hover.
        mHover[std::size_t(i)] = new PictureButton(name + QStringLiteral("_hover"), this, false);
        PictureButton *normal = mNormal[std::size_t(i)];
        PictureButton *hover = mHover[std::size_t(i)];
        hover->hide();
        connect(normal, &PictureButton::MouseMove, this, [this, hover] {
            if (hover->Tag != kUnavailable) {
                LoadHoverPictures();
                hover->show();
                hover->raise();
            }
        });
        // The command may have become unavailable since the twin was shown.
        connect(hover, &PictureButton::Click, this, [this, hover, i] {
            if (hover->Tag != kUnavailable)
                emit ActionClicked(kActions[i]);
        });
    }
    imgDownload = mNormal[0];
    imgOpenFile = mNormal[1];
    imgSettings = mNormal[2];
    imgUpdateHPD = mNormal[3];
    imgManual = mNormal[4];
    imgProducts = mNormal[5];
    imgDownloadHov = mHover[0];
    imgOpenFileHov = mHover[1];
    imgSettingsHov = mHover[2];
    imgUpdateHPDHov = mHover[3];
    imgManualHov = mHover[4];
    imgProductsHov = mHover[5];
}

void StartPage::LoadHoverPictures() const
{
    if (mHoverLoaded)
        return;
    mHoverLoaded = true;
    for (PictureButton *hover : mHover)
        hover->LoadPicture();
}

StartPageAction StartPage::ActionOf(int button)
{
    // button must be from 0 to ButtonCount - 1.
    return kActions[button];
}

void StartPage::HideHoverPictures()
{
    for (PictureButton *hover : mHover)
        hover->hide();
}

void StartPage::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    // Each button accepts its own moves, so only moves over the bare page arrive here; the pointer
    // leaving a button onto the page therefore puts its twin out.
    HideHoverPictures();
}
