#pragma once
// What the main window shows while a save waits for another copy of the
// program to let go of a file's lock: after a moment (a save normally ends well
// within it), a small window naming the file, over the window in front, until
// the wait ends. The wait lets the windows paint but takes no input, so the
// window has no buttons: the save gives up by itself once its time is up.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QDialog;
class QWidget;

class OtherCopyWait : public QObject {
public:
    // How long a wait lasts before the window shows.
    static constexpr int kShownAfterMs = 400;

    explicit OtherCopyWait(QWidget *main);
    ~OtherCopyWait() override;
    // A save begins waiting for `file`; an empty name: the wait has ended.
    void waiting(const QString &file);

private:
    void show();

    QWidget *mMain;
    QTimer mDelay;
    QString mFile;
    QPointer<QDialog> mWindow;
};
