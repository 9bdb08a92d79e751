#pragma once
// The folder picker: a list of the mounted volumes and the folders of the one
// chosen, starting at the program's current folder. The caller shows it modally
// and reads DataDir afterwards.

#include <QDialog>
#include <QString>
#include <memory>

class QFileSystemModel;

namespace Ui {
class frmBrowse;
}

class frmBrowse : public QDialog {
    Q_OBJECT

public:
    explicit frmBrowse(QWidget *parent = nullptr);
    ~frmBrowse() override;

    // The chosen folder, always ending in "/"; "" when the picker was cancelled
    // or closed.
    QString DataDir;

    // The path ended with the folder separator "/" (unchanged when it has one).
    static QString AddBackslash(const QString &path);

    // The folder OK would return.
    QString Selection() const { return mSelection; }

private slots:
    void driveBrowse_Change(int index);
    void dirBrowse_Change();
    void cmdOK_Click();

private:
    void showFolder(const QString &folder);
    void setSelection(const QString &folder);

    std::unique_ptr<Ui::frmBrowse> ui;
    QFileSystemModel *mModel = nullptr;
    QString mSelection;
    int mDriveIndex = -1;   // the drive shown, restored when another cannot be read
};
