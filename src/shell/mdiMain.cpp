#include "mdiMain.h"

#include "AppError.h"
#include "AppIcon.h"
#include "ExplorerAccess.h"
#include "LoadFormStrings.h"
#include "SerialLink.h"
#include "Twips.h"
#include "WindowBounds.h"
#include "basDownloadHPD.h"
#include "basHelp.h"
#include "basDialogs.h"
#include "basOpenFiles.h"
#include "basRecentFiles.h"
#include "basRegistry.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "frmExplorer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QToolBar>

namespace {

mdiMain *gMain = nullptr;

const QString kPreferences = QStringLiteral("Preferences");

// A menu item: its index in the menu, its caption's string-table id (0 for a
// separator) and its shortcut.
struct MenuItemSpec {
    int index;
    qint32 stringId;
    const char *shortcut = nullptr;
    bool checkable = false;
};

// The File menu. The print items (8, 9) come with the printed reports.
const MenuItemSpec kFileItems[] = {
    {0, 1031}, {1, 1032, "Ctrl+O"}, {2, 1033}, {3, 1034}, {4, 1035}, {5, 0},
    {6, 1036, "Ctrl+S"}, {7, 1037}, {10, 0}, {11, 1039}, {12, 1040}, {13, 1041},
    {14, 1042}, {15, 0}, {16, 1043},
};
const MenuItemSpec kViewItems[] = {{0, 1091, nullptr, true}, {1, 1092, nullptr, true}};

constexpr int kFirstRecentItem = 11;

// The toolbar's buttons in order ("" a separator), with their tooltips.
struct ToolbarSpec {
    const char *key;
    qint32 tooltipId;
};
const ToolbarSpec kToolbar[] = {
    {"DOWNLOAD", 6502}, {"OPEN", 6503}, {"", 0},       {"SAVE", 6507},  {"", 0},          {"PRINT", 6509},
    {"", 0},            {"CUT", 6512},  {"COPY", 6513}, {"PASTE", 6514}, {"", 0},          {"FIND", 6515},
    {"", 0},            {"ZOOM", 6519}, {"INTERVALS", 1095}, {"", 0},   {"TIME", 6546},    {"", 0},
    {"RESET", 6521},
};

// Which command each toolbar button runs, as a File menu item; -1 where the
// command comes with a later part of the program (the button stays disabled).
int toolbarFileItem(const QString &key)
{
    if (key == QLatin1String("DOWNLOAD"))
        return 0;
    if (key == QLatin1String("OPEN"))
        return 1;
    if (key == QLatin1String("SAVE"))
        return 6;
    return -1;
}

// The status bar's panels: key, width in twips, whether the width is a minimum
// (the panel grows with its text), and the alignment.
struct PanelSpec {
    const char *key;
    int twips;
    bool minimum;
    Qt::Alignment align;
};
const PanelSpec kPanels[] = {
    {"Status", 2000, true, Qt::AlignLeft | Qt::AlignVCenter},
    {"Process", 1200, true, Qt::AlignLeft | Qt::AlignVCenter},
    {"Error", 1200, true, Qt::AlignLeft | Qt::AlignVCenter},
    {"Date", 1440, false, Qt::AlignCenter},
    {"Time", 1000, false, Qt::AlignCenter},
    // Qt cannot tell the state of the lock keys: these two panels stay empty.
    {"Caps", 700, false, Qt::AlignCenter},
    {"Num", 700, false, Qt::AlignCenter},
};

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    for (QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QString escapedMnemonics(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

mdiMain &MainWindow()
{
    if (!gMain)
        new mdiMain;
    return *gMain;
}

mdiMain *LoadedMainWindow()
{
    return gMain;
}

mdiMain::mdiMain(QWidget *parent) : QMainWindow(parent), mArea(new QMdiArea(this))
{
    gMain = this;
    setObjectName(QStringLiteral("mdiMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(mArea);
    mArea->viewport()->installEventFilter(this);
    // The Explorer window that becomes active takes over the commands and the
    // wheel; the one it replaces lets them go first.
    connect(mArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *child) {
        frmExplorer *now = child ? qobject_cast<frmExplorer *>(child->widget()) : nullptr;
        if (mActivatedExplorer && mActivatedExplorer != now)
            mActivatedExplorer->Deactivate();
        mActivatedExplorer = now;
        if (now)
            now->Activate();
    });
    mTimer.setSingleShot(true);
    connect(&mTimer, &QTimer::timeout, this, &mdiMain::tmrTimer_Timer);

    buildMenus();
    buildToolbar();
    buildStatusBar();
    SetShellServices(this);
    SetExplorerHost(this);

    // Load.
    setWindowIcon(gObjAppIcon);
    LoadFormStrings(this);
    setWindowTitle(gStrProductTitle);
    mBlnLoading = true;
    const std::unique_ptr<QSettings> settings = OpenSettings();
    const TwipsBounds b = ReadMainWindowBounds(*settings);
    const QRect wanted(TwipsToPixels(b.left, this), TwipsToPixels(b.top, this), TwipsToPixels(b.width, this),
                       TwipsToPixels(b.height, this));
    const QRect placed = PlaceOnScreens(wanted, availableScreenAreas());
    move(placed.topLeft());
    resize(placed.size());
    bool toolbar = true;
    ReadSetting(*settings, kPreferences, QStringLiteral("Toolbar"), toolbar, BooleanText(toolbar), ReadBooleanText);
    mToolBar->setVisible(toolbar);
    mBlnLoading = false;
    SetupToolbar();
    // Both View items start unchecked: running them checks them and shows both
    // bars, whatever was stored.
    mnuView(0)->trigger();
    mnuView(1)->trigger();
    UpdateRecentFileMenu();
    EnableMenusAndButtons(-1);
}

mdiMain::~mdiMain()
{
    // The area outlives this object's members and reports its children going.
    mArea->disconnect(this);
    withdraw();
}

void mdiMain::withdraw()
{
    if (GetShellServices() == this)
        SetShellServices(nullptr);
    if (GetExplorerHost() == this)
        SetExplorerHost(nullptr);
    if (gMain == this)
        gMain = nullptr;
}

void mdiMain::buildMenus()
{
    const auto build = [this](QMenu *menu, const auto &specs, std::vector<QAction *> &items, auto onClick) {
        for (const MenuItemSpec &spec : specs) {
            if (items.size() <= std::size_t(spec.index))
                items.resize(std::size_t(spec.index) + 1, nullptr);
            QAction *action = spec.stringId == 0 ? menu->addSeparator() : menu->addAction(LoadResStringEx(spec.stringId));
            if (spec.shortcut)
                action->setShortcut(QKeySequence(QLatin1String(spec.shortcut)));
            action->setCheckable(spec.checkable);
            const int index = spec.index;
            if (spec.stringId != 0)
                connect(action, &QAction::triggered, this, [this, onClick, index] { (this->*onClick)(index); });
            items[std::size_t(spec.index)] = action;
        }
    };
    mFileMenu = menuBar()->addMenu(LoadResStringEx(1001));
    mFileMenu->setObjectName(QStringLiteral("mnuFile"));
    build(mFileMenu, kFileItems, mFileItems, &mdiMain::mnuFile_Click);
    mViewMenu = menuBar()->addMenu(LoadResStringEx(1003));
    mViewMenu->setObjectName(QStringLiteral("mnuView"));
    build(mViewMenu, kViewItems, mViewItems, &mdiMain::mnuView_Click);
    // A menu brings its items up to date as it opens.
    connect(mFileMenu, &QMenu::aboutToShow, this, [this] { EnableMenusAndButtons(0); });
    connect(mViewMenu, &QMenu::aboutToShow, this, [this] { EnableMenusAndButtons(2); });
}

void mdiMain::buildToolbar()
{
    mToolBar = addToolBar(QString());
    mToolBar->setObjectName(QStringLiteral("tbToolBar"));
    mToolBar->setMovable(false);
    mToolBar->setFloatable(false);
    mToolBar->setIconSize(QSize(16, 16));
    for (const ToolbarSpec &spec : kToolbar) {
        const QString key = QLatin1String(spec.key);
        if (key.isEmpty()) {
            mToolBar->addSeparator();
            continue;
        }
        QAction *button = mToolBar->addAction(key);
        button->setObjectName(key);
        connect(button, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
        mToolbarButtons.insert(key, button);
    }
}

void mdiMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    for (const PanelSpec &spec : kPanels) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QLatin1String(spec.key));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(spec.align);
        panel->setContentsMargins(4, 0, 4, 0);
        const int width = TwipsToPixels(spec.twips, this);
        if (spec.minimum)
            panel->setMinimumWidth(width);
        else
            panel->setFixedWidth(width);
        bar->addPermanentWidget(panel, QLatin1String(spec.key) == QLatin1String("Status") ? 1 : 0);
        mPanels.insert(QLatin1String(spec.key), panel);
    }
    refreshClock();
    connect(&mClock, &QTimer::timeout, this, &mdiMain::refreshClock);
    mClock.start(1000);
}

void mdiMain::refreshClock()
{
    const QLocale locale;
    mPanels.value(QStringLiteral("Date"))->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    mPanels.value(QStringLiteral("Time"))->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

void mdiMain::SetupToolbar()
{
    for (const ToolbarSpec &spec : kToolbar) {
        QAction *button = mToolbarButtons.value(QLatin1String(spec.key));
        if (!button)
            continue;
        button->setIcon(QIcon(QStringLiteral(":/icons/toolbar/") + QString::fromLatin1(spec.key).toLower()
                              + QStringLiteral(".png")));
        const QString tip = LoadResStringEx(spec.tooltipId);
        if (!tip.isEmpty()) {
            button->setText(QString(tip).remove(QLatin1Char('&')));
            button->setToolTip(QString(tip).remove(QLatin1Char('&')));
            button->setData(tip);
        }
    }
}

void mdiMain::EnableToolbarButton(const QString &key, bool blnEnabled)
{
    if (QAction *button = mToolbarButtons.value(key))
        button->setEnabled(blnEnabled);
}

QAction *mdiMain::mnuFile(int index) const
{
    return index >= 0 && std::size_t(index) < mFileItems.size() ? mFileItems[std::size_t(index)] : nullptr;
}

QAction *mdiMain::mnuView(int index) const
{
    return index >= 0 && std::size_t(index) < mViewItems.size() ? mViewItems[std::size_t(index)] : nullptr;
}

bool mdiMain::UpdateCommandStates(qint32 intMenu, qint32 intItem, bool blnVisibility) const
{
    Q_UNUSED(blnVisibility);
    const bool busy = FileCommandRunning();
    const bool idle = ::NoLogsBusy(gColFiles) && !busy;
    frmExplorer *explorer = ActiveExplorer();
    const QString key = SelectedNodeKey(explorer);
    switch (intMenu) {
    case 0:
        switch (intItem) {
        case 0:   // Download
        case 1:   // Open
            return idle;
        case 2:   // Merge
            return explorer && !key.isEmpty() && idle;
        case 3:   // Close
            return explorer && !key.isEmpty() && !busy;
        case 4:   // Close All
            return !gColFiles.isEmpty() && !busy;
        case 6:   // Save
        case 7:   // Save As
            return explorer && key.contains(QLatin1Char('F')) && FileOfNodeKey(key) && idle;
        case 11: case 12: case 13: case 14:   // recent files
            return idle;
        case 16:  // Exit
            return !busy;
        default:
            return false;
        }
    case 2:
        return intItem == 0 || intItem == 1;
    default:
        // Commands that come with later parts of the program.
        return false;
    }
}

void mdiMain::EnableMenusAndButtons(qint32 intIndex)
{
    const auto refresh = [this](const std::vector<QAction *> &items, qint32 menu) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] && !items[i]->isSeparator())
                items[i]->setEnabled(UpdateCommandStates(menu, qint32(i), false));
    };
    switch (intIndex) {
    case 0:
        refresh(mFileItems, 0);
        UpdateRecentFileMenu();
        break;
    case 2:
        refresh(mViewItems, 2);
        break;
    case -1:
        for (auto it = mToolbarButtons.cbegin(); it != mToolbarButtons.cend(); ++it) {
            const int item = toolbarFileItem(it.key());
            EnableToolbarButton(it.key(), item >= 0 && UpdateCommandStates(0, item, false));
        }
        for (frmExplorer *explorer : ExplorerWindows())
            explorer->UpdateStartPageButtons();
        break;
    default:
        break;
    }
}

void mdiMain::mnuFile_Click(int index)
{
    // A shortcut may fire while the item still shows an old state: ask again.
    if (!UpdateCommandStates(0, index, false))
        return;
    switch (index) {
    case 0:
        DownloadData(nullptr);
        break;
    case 1:
        OpenFileByDialog(true);
        break;
    case 2:
        if (const auto file = selectedFile())
            DownloadData(file);
        break;
    case 3:
        if (const auto file = selectedFile())
            CloseFile(file);
        break;
    case 4:
        CloseFile(nullptr);
        break;
    case 6:
    case 7:
        if (const auto file = selectedFile())
            SaveFile(file, index == 7);
        break;
    case 11: case 12: case 13: case 14:
        OpenRecentFile(index - 10, true);
        break;
    case 16:
        close();
        break;
    default:
        break;
    }
}

void mdiMain::mnuView_Click(int index)
{
    // The item has just changed its check mark; the bar follows it.
    QWidget *bar = index == 0 ? static_cast<QWidget *>(mToolBar) : statusBar();
    bar->setVisible(mnuView(index)->isChecked());
}

void mdiMain::tbToolBar_ButtonClick(const QString &key)
{
    const int item = toolbarFileItem(key);
    if (item >= 0)
        mnuFile_Click(item);
}

std::shared_ptr<clsFile> mdiMain::selectedFile() const
{
    frmExplorer *explorer = ActiveExplorer();
    return explorer ? FileOfNodeKey(SelectedNodeKey(explorer)) : nullptr;
}

qint16 mdiMain::showMessageBox(const QString &prompt, qint32 style, const QString &title)
{
    return RunMessageBox(prompt, style, title, boxParent());
}

QString mdiMain::showInputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    return RunInputBox(prompt, title, defaultText, boxParent());
}

QWidget *mdiMain::boxParent()
{
    // A box over a hidden window (during start-up) is placed on its own.
    return isVisible() ? this : nullptr;
}

void mdiMain::setStatusPanel(const QString &key, const QString &text)
{
    if (QLabel *panel = mPanels.value(key))
        panel->setText(text);
}

bool mdiMain::NoLogsBusy() const
{
    return ::NoLogsBusy(gColFiles);
}

bool mdiMain::IsComPortAvailable(int intPort)
{
    return ::IsComPortAvailable(intPort);
}

void mdiMain::tmrTimer_Timer()
{
    mTimer.stop();
    for (const char *key : {"Status", "Process", "Error"})
        setStatusPanel(QLatin1String(key), QString());
    // The logs are listed first: starting a load may let events run, and the
    // open files must not change under the walk.
    std::vector<std::shared_ptr<clsLog>> logs;
    for (const auto &f : gColFiles)
        for (const auto &d : f.item->InstrumentDatas)
            for (const LogCollection *c : {&d.item->Locations, &d.item->Octaves, &d.item->ThirdOctaves})
                for (const auto &l : *c)
                    logs.push_back(l.item);
    bool started = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &log : logs) {
            if (log->IntervalsToLoad && !log->IntervalsLoading) {
                log->CreateLoadThreads();
                started = true;
            }
        }
    }
    if (started)
        EnableMenusAndButtons(-1);
}

frmExplorer *mdiMain::NewExplorerWindow()
{
    auto *explorer = new frmExplorer;
    QMdiSubWindow *child = mArea->addSubWindow(explorer);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWindowIcon(gObjAppIcon);
    // An Explorer window fills the main window when it opens.
    child->showMaximized();
    mArea->setActiveSubWindow(child);
    if (!mDefaultExplorer)
        mDefaultExplorer = explorer;
    return explorer;
}

QList<frmExplorer *> mdiMain::ExplorerWindows() const
{
    QList<frmExplorer *> windows;
    for (QMdiSubWindow *child : mArea->subWindowList())
        if (auto *explorer = qobject_cast<frmExplorer *>(child->widget()))
            windows.append(explorer);
    return windows;
}

frmExplorer *mdiMain::ActiveExplorer() const
{
    // The current child stays current while a dialog or another program has the
    // focus; the commands act on it then too.
    QMdiSubWindow *child = mArea->currentSubWindow();
    if (!child || child->isMinimized())
        return nullptr;
    return qobject_cast<frmExplorer *>(child->widget());
}

void mdiMain::RebuildExplorerTrees()
{
    for (frmExplorer *explorer : ExplorerWindows())
        explorer->RebuildTree();
}

bool mdiMain::IsStartPageActionAvailable(StartPageAction action) const
{
    switch (action) {
    case StartPageAction::Download:
        return UpdateCommandStates(0, 0, false);
    case StartPageAction::OpenFile:
        return UpdateCommandStates(0, 1, false);
    case StartPageAction::Manual:
    case StartPageAction::UpdateHPD:
    case StartPageAction::Products:
        return true;
    default:
        // The settings dialog comes with a later part of the program.
        return false;
    }
}

void mdiMain::RunStartPageAction(StartPageAction action)
{
    if (!IsStartPageActionAvailable(action))
        return;
    switch (action) {
    case StartPageAction::Download:
        DownloadData(nullptr);
        break;
    case StartPageAction::OpenFile:
        OpenFileByDialog(true);
        break;
    case StartPageAction::UpdateHPD:
        DownloadHPDDatabase(false);
        break;
    case StartPageAction::Manual:
        GetManual();
        break;
    case StartPageAction::Products:
        GetWebBrowser();
        break;
    default:
        break;
    }
}

QPoint mdiMain::MainWindowOriginTwips() const
{
    return QPoint(RoundTwips(PixelsToTwips(x(), this)), RoundTwips(PixelsToTwips(y(), this)));
}

bool mdiMain::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the empty client area refreshes the toolbar.
    if (watched == mArea->viewport() && event->type() == QEvent::MouseButtonPress)
        EnableMenusAndButtons(-1);
    return QMainWindow::eventFilter(watched, event);
}

void mdiMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Narrower than this the menus and toolbar no longer fit; the bounds a start
    // takes from the settings are applied as they are.
    const int narrowest = TwipsToPixels(2200, this);
    if (!mBlnLoading && !isMinimized() && !isMaximized() && width() < narrowest)
        resize(narrowest, height());
}

void mdiMain::closeEvent(QCloseEvent *event)
{
    if (FileCommandRunning() || !SaveAndCloseFiles(nullptr)) {
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

void mdiMain::Unload()
{
    mArea->closeAllSubWindows();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();

    const std::unique_ptr<QSettings> settings = OpenSettings();
    // A minimised window keeps the bounds stored before.
    if (!isMinimized())
        SaveMainWindowBounds(*settings, {float(PixelsToTwips(x(), this)), float(PixelsToTwips(y(), this)),
                                         float(PixelsToTwips(width(), this)), float(PixelsToTwips(height(), this))});
    SaveSetting(*settings, kPreferences, QStringLiteral("Toolbar"), BooleanText(!mToolBar->isHidden()));
    SaveRecentFiles(*settings);
    try {
        FlushSettings(*settings);
    } catch (const AppError &e) {
        ShowMessage(e.text(), MsgExclamation);
    }
    mTimer.stop();
    for (const auto &f : gColFiles)
        f.item->CancelBackgroundWork();
    gColFiles.clear();
    withdraw();
}

void mdiMain::UpdateRecentFileMenu()
{
    for (int n = 1; n <= kRecentFilesShown; ++n) {
        QAction *item = mnuFile(kFirstRecentItem + n - 1);
        if (n <= gColRecentFiles.size()) {
            item->setText(QLatin1Char('&') + QString::number(n) + QLatin1Char(' ')
                          + escapedMnemonics(gColRecentFiles.at(n - 1)->ShortenedFileName()));
            item->setVisible(true);
        } else {
            item->setVisible(false);
        }
    }
    mnuFile(kFirstRecentItem - 1)->setVisible(!gColRecentFiles.isEmpty());
}
