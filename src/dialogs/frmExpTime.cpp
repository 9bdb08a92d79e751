/*
 * Asks the user for an exposure time, entered as text and converted to hours. getExpTime puts the
 * proposed time into the box, notes the text as shown, and runs the dialog modally. It returns
 * mSngExposureTime, which stays 0 unless OK accepts a valid entry that differs from the shown
 * text.
 */
#include "frmExpTime.h"

#include "AppIcon.h"
#include "DialogSupport.h"
#include "LoadFormStrings.h"
#include "ShellServices.h"
#include "basStrings.h"
#include "ui_frmExpTime.h"

frmExpTime::frmExpTime(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmExpTime>())
{
    ui->setupUi(this);
    setWindowIcon(gObjAppIcon);
    WatchExposureTimeBox(ui->txtExposureTime);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmExpTime::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmExpTime::~frmExpTime() = default;

float frmExpTime::getExpTime(float sngDefaultShiftLength, float sngMeasurementTime, QWidget *parent)
{
    frmExpTime dlg(parent);
    // 0 is the answer for Cancel, for closing the window and for an unchanged OK.
    dlg.mSngExposureTime = 0;
    dlg.mSngMeasurementTime = sngMeasurementTime;
    dlg.ui->txtExposureTime->setText(ExposureTimeText(sngDefaultShiftLength));
    // The text is read back after setText so that the comparison at OK uses the box's own
    // formatting.
    dlg.mStrShownTime = dlg.ui->txtExposureTime->text();
    LoadFormStrings(&dlg);
    CentreDialog(&dlg);
    dlg.exec();
    return dlg.mSngExposureTime;
}

qint32 frmExpTime::ValidateExpTime()
{
    const float hours = ExposureHoursOf(ui->txtExposureTime);
    // Anything not above 0 and at most 24 hours fails, including a value that cannot be read as a
    // number.
    if (!(hours > 0 && hours <= 24))
        return 5069;
    // The lower bound applies only when a measurement time was given; with 0, every valid time
    // passes.
    if (mSngMeasurementTime != 0 && hours < mSngMeasurementTime)
        return 5070;
    return 0;
}

void frmExpTime::cmdOK_Click()
{
    if (const qint32 code = ValidateExpTime()) {
        // A failed check keeps the dialog open, showing the text for the returned id.
        ShowMessage(LoadResStringEx(code), MsgInformation, LoadResStringEx(9100));
        return;
    }
    const float hours = ExposureHoursOf(ui->txtExposureTime);
    // The time proposed, accepted as it was shown, is no change: nothing is
    // handed back to apply, as after Cancel.
    if (ui->txtExposureTime->text() == mStrShownTime) {
        accept();
        return;
    }
    mSngExposureTime = hours;
    accept();
}
