#include "frmProgress.h"

#include "AppIcon.h"
#include "LoadFormStrings.h"
#include "SerialLink.h"
#include "ui_frmProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {
frmProgress *gLoaded = nullptr;
}

frmProgress::frmProgress(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmProgress>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(gObjAppIcon);
    LoadFormStrings(this);

    // A new download starts here: whatever stopped the last one is forgotten.
    gBlnAbort = false;

    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmProgress::cmdCancel_Click);
    connect(&mTimer1, &QTimer::timeout, this, &frmProgress::Timer1_Timer);
    mTimer1.start(10);
}

frmProgress::~frmProgress()
{
    mTimer1.stop();
    if (gLoaded == this)
        gLoaded = nullptr;
}

frmProgress *frmProgress::Load()
{
    if (!gLoaded)
        gLoaded = new frmProgress;
    return gLoaded;
}

frmProgress *frmProgress::Loaded()
{
    return gLoaded;
}

void frmProgress::Unload()
{
    if (gLoaded)
        gLoaded->unloadByProgram();
}

void frmProgress::unloadByProgram()
{
    mUnloadingByProgram = true;
    finishUnload();
}

void frmProgress::finishUnload()
{
    mTimer1.stop();
    hide();
    if (gLoaded == this)
        gLoaded = nullptr;
    // Deleted once control is back in the event loop: this may run inside a click
    // handler or inside a wait of the serial link.
    deleteLater();
}

QLabel *frmProgress::lblProgress() const
{
    return ui->lblProgress;
}

QProgressBar *frmProgress::ProgressBar1() const
{
    return ui->ProgressBar1;
}

QPushButton *frmProgress::cmdCancel() const
{
    return ui->cmdCancel;
}

void frmProgress::CentreOnScreen()
{
    adjustSize();
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void frmProgress::Timer1_Timer()
{
    QProgressBar *bar = ui->ProgressBar1;
    bar->setValue(bar->value() < 100 ? bar->value() + 1 : 0);
}

void frmProgress::cmdCancel_Click()
{
    gBlnAbort = true;
    unloadByProgram();
}

void frmProgress::reject()
{
    close();
}

void frmProgress::closeEvent(QCloseEvent *event)
{
    // Closed by the user (close box, system menu, Escape): the download stops.
    if (!mUnloadingByProgram)
        gBlnAbort = true;
    event->accept();
    finishUnload();
}

void frmProgress::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow() || !isVisible())
        return;
    // Another window of the program took the focus: stay in front of it, unless it
    // is a dialog the download (or a message) is waiting on.
    QWidget *active = QApplication::activeWindow();
    if (active && active != this && !active->isModal() && !QApplication::activeModalWidget())
        raise();
}

// ---------------------------------------------------------------------------

void ProgressWindowUi::ShowProgress(bool centre)
{
    const bool loading = !frmProgress::Loaded();
    frmProgress *w = frmProgress::Load();
    if (loading && mHasPendingText)
        w->lblProgress()->setText(mPendingText);
    mHasPendingText = false;
    if (centre)
        w->CentreOnScreen();
    w->show();
    w->raise();
    w->activateWindow();
}

void ProgressWindowUi::HideProgress()
{
    if (frmProgress *w = frmProgress::Loaded())
        w->hide();
}

void ProgressWindowUi::SetProgressText(const QString &text)
{
    if (frmProgress *w = frmProgress::Loaded()) {
        w->lblProgress()->setText(text);
        mHasPendingText = false;
    } else {
        mPendingText = text;
        mHasPendingText = true;
    }
}

void ProgressWindowUi::CloseProgress()
{
    mHasPendingText = false;
    frmProgress::Unload();
}
