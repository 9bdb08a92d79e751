/*
 * Lets the user pick a folder. The constructor lists only directories in a file-system model
 * showing the name column. It fills the drive combo with the valid, ready volumes (item data =
 * root path) and selects the volume holding the current folder, adding it if it is missing. Then
 * it shows that folder and clears DataDir. showFolder and the view's current-changed handler both
 * go through setSelection, which keeps mSelection normalised with a trailing "/". Only OK copies
 * mSelection into DataDir. mDriveIndex holds the last drive that could be read, so a failed drive
 * change can go back to it.
 */
#include "frmBrowse.h"

#include "AppIcon.h"
#include "LoadFormStrings.h"
#include "ShellServices.h"
#include "basStrings.h"
#include "ui_frmBrowse.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QTimer>

frmBrowse::frmBrowse(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmBrowse>())
{
    ui->setupUi(this);
    setWindowIcon(gObjAppIcon);
    LoadFormStrings(this);

    mModel = new QFileSystemModel(this);
    // Only directories are listed, and the "." and ".." entries are left out.
    mModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    mModel->setRootPath(QString());
    ui->dirBrowse->setModel(mModel);
    // Column 0 holds the folder name; the size, type and date columns are hidden.
    for (int c = 1; c < mModel->columnCount(); ++c)
        ui->dirBrowse->hideColumn(c);

    // The volumes that can be read now take the place of drive letters.
    const QString current = QDir::currentPath();
    const QString currentRoot = QStorageInfo(current).rootPath();
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        const QString name = volume.displayName();
        // A root "/media/usb" named "Stick" shows as "/media/usb  [Stick]". With an empty name, or
        // one equal to the root, only the root shows. The item data is always the bare root.
        ui->driveBrowse->addItem(name.isEmpty() || name == root ? root : root + QStringLiteral("  [") + name + QLatin1Char(']'),
                                 root);
    }
    int index = ui->driveBrowse->findData(currentRoot);
    // When the current folder's volume was filtered out above, it is added so it can still be
    // selected. With an empty root the index stays -1 and the combo shows nothing.
    if (index < 0 && !currentRoot.isEmpty()) {
        ui->driveBrowse->addItem(currentRoot, currentRoot);
        index = ui->driveBrowse->count() - 1;
    }
    {
        const QSignalBlocker block(ui->driveBrowse);
        ui->driveBrowse->setCurrentIndex(index);
    }
    mDriveIndex = index;

    // showFolder also sets mSelection. DataDir is then cleared so it stays empty unless OK is
    // pressed.
    showFolder(current);
    DataDir.clear();

    // The folders arrive in the background: bring the chosen one into view as they do.
    const auto bringIntoView = [this] {
        // The scroll is deferred to the event loop so it runs after the model has finished
        // handling its change. It does nothing when there is no current folder.
        QTimer::singleShot(0, this, [this] {
            if (ui->dirBrowse->currentIndex().isValid())
                ui->dirBrowse->scrollTo(ui->dirBrowse->currentIndex(), QAbstractItemView::PositionAtCenter);
        });
    };
    connect(mModel, &QFileSystemModel::directoryLoaded, this, bringIntoView);
    connect(mModel, &QFileSystemModel::layoutChanged, this, bringIntoView);
    connect(ui->driveBrowse, &QComboBox::currentIndexChanged, this, &frmBrowse::driveBrowse_Change);
    connect(ui->dirBrowse->selectionModel(), &QItemSelectionModel::currentChanged, this, &frmBrowse::dirBrowse_Change);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmBrowse::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmBrowse::~frmBrowse() = default;

QString frmBrowse::AddBackslash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

void frmBrowse::showFolder(const QString &folder)
{
    const QString root = ui->driveBrowse->currentData().toString();
    // An empty drive root falls back to "/" as the tree's root.
    ui->dirBrowse->setRootIndex(mModel->index(root.isEmpty() ? QStringLiteral("/") : root));
    const QModelIndex at = mModel->index(folder);
    ui->dirBrowse->setCurrentIndex(at);
    ui->dirBrowse->scrollTo(at);
    setSelection(folder);
}

void frmBrowse::setSelection(const QString &folder)
{
    // For example, "/home/u/../data" becomes "/home/data/".
    mSelection = AddBackslash(QDir::cleanPath(folder));
    // Long paths wrap at their separators instead of widening the window.
    ui->lblSelection->setText(QString(mSelection).replace(QLatin1Char('/'), QStringLiteral("/\u200B")));
}

void frmBrowse::dirBrowse_Change()
{
    const QModelIndex at = ui->dirBrowse->currentIndex();
    // An invalid index (nothing current) leaves the previous selection in place.
    if (at.isValid())
        setSelection(mModel->filePath(at));
}

void frmBrowse::driveBrowse_Change(int index)
{
    const QString root = AddBackslash(ui->driveBrowse->itemData(index).toString());
    const QFileInfo info(root);
    // A drive that is not a readable directory, or not ready, is refused with message 4004. The
    // combo returns to mDriveIndex with signals blocked so that returning does not run this
    // handler again.
    if (index < 0 || !info.isDir() || !info.isReadable() || !QStorageInfo(root).isReady()) {
        ShowMessage(LoadResStringEx(4004), MsgExclamation, QString());
        const QSignalBlocker block(ui->driveBrowse);
        ui->driveBrowse->setCurrentIndex(mDriveIndex);
        return;
    }
    mDriveIndex = index;
    showFolder(root);
}

void frmBrowse::cmdOK_Click()
{
    // Cancel never reaches this line, so DataDir stays empty after it.
    DataDir = mSelection;
    accept();
}
