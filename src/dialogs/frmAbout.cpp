/*
 * Builds and shows the About dialog. The constructor loads the form and gives each of the two logo
 * labels its firm's picture, leaving visible only the one whose index equals gIntBrandIndex. It
 * hides contact labels whose loaded text is blank and holds the box to its designed width. If a
 * home-page opener was installed before construction, the logos get a pointing cursor and the
 * dialog filters their events, so that a left-button release on a logo calls the opener. ShowAbout
 * runs one box modally.
 */
#include "frmAbout.h"

#include "AppIcon.h"
#include "BrandPictures.h"
#include "LoadFormStrings.h"
#include "Twips.h"
#include "basSoftwareByFirm.h"
#include "ui_frmAbout.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>

namespace {

// Every box shares this opener, but the constructor reads it only once. Installing one after a box
// is built gives that box's logos no cursor and no filter, so clicks on them do nothing.
std::function<void()> gHomePageOpener;
constexpr int kLogoHeightTwips = 900;
constexpr int kWidthTwips = 6135;

} // namespace

void frmAbout::SetHomePageOpener(std::function<void()> opener)
{
    gHomePageOpener = std::move(opener);
}

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmAbout>())
{
    ui->setupUi(this);
    setWindowIcon(gObjAppIcon);
    mPicLogo = {ui->picLogo_0, ui->picLogo_1};
    // Converts the logo height from twips to pixels once for this dialog and uses it for both
    // pictures.
    const int logoHeight = TwipsToPixels(kLogoHeightTwips, this);
    for (int i = 0; i < int(mPicLogo.size()); ++i) {
        QLabel *logo = mPicLogo[i];
        logo->setPixmap(BrandLogo(qint16(i), logoHeight, devicePixelRatioF()));
        // For each label i (0 or 1), only i == gIntBrandIndex shows, so an index outside 0..1
        // leaves both logos hidden.
        logo->setVisible(i == gIntBrandIndex);
        if (gHomePageOpener) {
            logo->setCursor(Qt::PointingHandCursor);
            logo->installEventFilter(this);
        }
    }
    // The strings must be loaded before the loop below, because that loop hides a label by the
    // text it has once loaded.
    LoadFormStrings(this);
    // A contact line the firm does not use leaves no gap.
    for (QLabel *line : {ui->Label0, ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5, ui->Label6,
                         ui->Label7, ui->Label8, ui->Label9})
        line->setVisible(!line->text().trimmed().isEmpty());
    QFont title = ui->lblVersion->font();
    title.setBold(true);
    ui->lblVersion->setFont(title);
    // The box keeps its designed width; the layout fixes the rest.
    const QMargins m = layout()->contentsMargins();
    // If the converted width is 409 px and the layout margins are 9 px on each side, Line1 gets at
    // least 391 px. That holds the content area, and so the box, to the designed width.
    ui->Line1->setMinimumWidth(TwipsToPixels(kWidthTwips, this) - m.left() - m.right());
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

frmAbout::~frmAbout() = default;

void frmAbout::ShowAbout(QWidget *owner)
{
    // The box lives on the stack, so it is destroyed as soon as exec returns.
    frmAbout box(owner);
    box.exec();
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // The cast is reached only after the type test has passed. Clearing the opener later makes
    // logo clicks fall through to the base filter.
    if (event->type() == QEvent::MouseButtonRelease && gHomePageOpener
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (QLabel *logo : mPicLogo)
            if (watched == logo) {
                gHomePageOpener();
                // Returning true consumes the release, so the label gets no further handling of
                // it.
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}
