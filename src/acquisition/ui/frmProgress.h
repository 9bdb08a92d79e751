#pragma once
// The progress window every download shows while it talks to the instrument. Its
// bar only cycles, to show the program is busy; its Cancel button (and its close
// box) stop the download by setting gBlnAbort, which the serial link's waits test
// while they let events run.
//
// The window is application-modal while it is up, so that no menu command of the
// main window starts half-way through a download.

#include "DownloadUi.h"

#include <QDialog>
#include <QString>
#include <QTimer>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Ui {
class frmProgress;
}

class frmProgress : public QDialog {
    Q_OBJECT

public:
    // The loaded window, loading it first when it is not. Loading takes the
    // application icon and the string-table captions, clears gBlnAbort and starts
    // the bar's 10 ms timer.
    static frmProgress *Load();
    // The loaded window, or nullptr.
    static frmProgress *Loaded();
    // Unloads the window by the program's hand: gBlnAbort stays as it is.
    static void Unload();

    // Puts the window in the middle of its screen.
    void CentreOnScreen();

    QLabel *lblProgress() const;
    QProgressBar *ProgressBar1() const;
    QPushButton *cmdCancel() const;
    const QTimer &Timer1() const { return mTimer1; }

public slots:
    // Escape: the user closes the window.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    explicit frmProgress(QWidget *parent = nullptr);
    ~frmProgress() override;

    void Timer1_Timer();
    void cmdCancel_Click();
    void unloadByProgram();
    void finishUnload();

    std::unique_ptr<Ui::frmProgress> ui;
    QTimer mTimer1;
    bool mUnloadingByProgram = false;
};

// The progress half of the download's windows, over frmProgress. The program's
// download windows derive from it and add the download options dialog.
class ProgressWindowUi : public DownloadUi {
public:
    // Loads the window when it is not loaded (clearing gBlnAbort), shows it and
    // brings it to the front. Showing a hidden window again leaves the flag alone.
    void ShowProgress(bool centre) override;
    void HideProgress() override;
    // Sets the label of the loaded window. Without a loaded window the text waits
    // for the next load: setting a text never loads the window, so it cannot clear
    // the flag of a download the user has just cancelled.
    void SetProgressText(const QString &text) override;
    void CloseProgress() override;

private:
    QString mPendingText;
    bool mHasPendingText = false;
};
