#pragma once
// The exposure-time dialog: asks for the length of the working day over which a
// log's dose and LEP,d are reckoned, as "hh:mm:ss", and answers it in hours. The
// log's measured length is the lower bound. The caller gives the time to the log
// (every meter alike), once.

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class frmExpTime;
}

class frmExpTime : public QDialog {
    Q_OBJECT

public:
    // Shows the dialog with sngDefaultShiftLength (hours) proposed. Answers the
    // accepted time in hours (above 0, at most 24), or 0 when cancelled, closed,
    // or confirmed with the proposed time as it was shown (no change).
    // sngMeasurementTime: the least time accepted in hours, 0 for none.
    static float getExpTime(float sngDefaultShiftLength, float sngMeasurementTime, QWidget *parent = nullptr);

    explicit frmExpTime(QWidget *parent = nullptr);
    ~frmExpTime() override;

private slots:
    void cmdOK_Click();

private:
    // 0 when the entry can be taken, otherwise the id of the text saying why not.
    qint32 ValidateExpTime();

    std::unique_ptr<Ui::frmExpTime> ui;
    float mSngExposureTime = 0;
    float mSngMeasurementTime = 0;
    QString mStrShownTime;   // the proposed time as the box showed it
};
