#include "mdiMain.h"

#include "AppError.h"
#include "AppIcon.h"
#include "ExplorerAccess.h"
#include "LoadFormStrings.h"
#include "NodeDrag.h"
#include "OtherCopyWait.h"
#include "SaveLock.h"
#include "SerialLink.h"
#include "Twips.h"
#include "WindowBounds.h"
#include "basHPD.h"
#include "basDownloadHPD.h"
#include "basHelp.h"
#include "basDialogs.h"
#include "basOpenFiles.h"
#include "basRecentFiles.h"
#include "basRegistry.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsLog.h"
#include "frmExplorer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QTime>
#include <QToolBar>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

mdiMain *gMain = nullptr;

const QString kPreferences = QStringLiteral("Preferences");

constexpr int kFirstRecentItem = 11;

// The status bar's panels: key, width in twips, whether the width is a minimum
// (the panel grows with its text), and the alignment.
struct PanelLayout {
    const char *key;
    int twips;
    bool minimum;
    Qt::Alignment align;
};
const PanelLayout kPanels[] = {
    {"Status", 2000, true, Qt::AlignLeft | Qt::AlignVCenter},
    {"Process", 1200, true, Qt::AlignLeft | Qt::AlignVCenter},
    {"Error", 1200, true, Qt::AlignLeft | Qt::AlignVCenter},
    {"Date", 1440, false, Qt::AlignCenter},
    {"Time", 1000, false, Qt::AlignCenter},
    // Qt cannot tell the state of the lock keys: these two panels stay empty.
    {"Caps", 700, false, Qt::AlignCenter},
    {"Num", 700, false, Qt::AlignCenter},
};

// A status panel that shows text: it asks for its design width, or more when its
// text needs it. Its least width is set by StatusPanelFit.
class TextStatusPanel : public QLabel {
public:
    TextStatusPanel(QWidget *parent, int width) : QLabel(parent), mWidth(width) {}

    QSize sizeHint() const override
    {
        QSize size = QLabel::sizeHint();
        size.setWidth(std::max(size.width(), mWidth));
        return size;
    }
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

private:
    int mWidth;
};

// Keeps the status bar's panels side by side whatever the bar's width. With room
// for all, each has its design width (a text panel at least that). A narrower bar
// takes the room from the least needed panels, which shrink instead of being
// pushed over their neighbours: first the lock-key panels (always empty), then
// the Process, Error and Status texts, then the time; the date gives way last.
class StatusPanelFit : public QObject {
public:
    struct Panel {
        QLabel *label;
        int width;    // design width in pixels
        bool text;    // a text panel (its width is a minimum) or one of fixed width
    };

    // Panels in the order they give room back: the most needed first.
    StatusPanelFit(QStatusBar *bar, std::vector<Panel> byNeed) : QObject(bar), mBar(bar), mPanels(std::move(byNeed))
    {
        bar->installEventFilter(this);
    }

    // A new width, or a change in what else the bar holds (the size grip comes
    // and goes with the window's state).
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mBar && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            fit();
        return false;
    }

private:
    void fit()
    {
        QLayout *layout = mBar->layout();
        if (!layout)
            return;
        // What the bar takes besides its panels: margins, gaps, the size grip.
        int panelsWidth = 0;
        for (const Panel &p : mPanels)
            panelsWidth += std::clamp(p.label->sizeHint().width(), p.label->minimumWidth(), p.label->maximumWidth());
        int room = mBar->width() - (layout->sizeHint().width() - panelsWidth);
        for (const Panel &p : mPanels) {
            const int width = std::clamp(room, 0, p.width);
            room -= width;
            if (p.text)
                p.label->setMinimumWidth(width);
            else
                p.label->setFixedWidth(width);
        }
        // Laid out now, not after the bar has been drawn once with the old widths.
        layout->activate();
    }

    QStatusBar *mBar;
    std::vector<Panel> mPanels;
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
        if (now) {
            // Turning to another window stores the entry being typed in the
            // one left, as a change of tab does, so that what is done in the
            // other comes after it.
            if (mWorkedInExplorer && mWorkedInExplorer != now)
                StoreEntryOfWindowLeft(mWorkedInExplorer);
            mWorkedInExplorer = now;
            now->Activate();
        }
    });
    mTimer.setSingleShot(true);
    connect(&mTimer, &QTimer::timeout, this, &mdiMain::tmrTimer_Timer);
    // The session manager waits for the handler's answer: it must run at once,
    // inside the signal.
    connect(
        qGuiApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager &manager) {
            QtSessionEndRequest request(manager);
            CommitSessionData(request);
        },
        Qt::DirectConnection);

    // A new main window starts without a node waiting to be pasted or dragged.
    ResetNodeDragState();
    buildMenus();
    buildToolbar();
    buildStatusBar();
    mOtherCopyWait = new OtherCopyWait(this);
    SetShellServices(this);
    SetExplorerHost(this);

    // Load.
    setWindowIcon(gObjAppIcon);
    LoadFormStrings(this);
    setWindowTitle(gStrProductTitle);
    mBlnLoading = true;
    const std::unique_ptr<QSettings> settings = OpenSettings();
    const TwipsBounds b = ReadMainWindowBounds(*settings);
    mReadBounds = b;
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
    mBlnToolbarAtStart = !mToolBar->isHidden();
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

void mdiMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    QHash<QString, StatusPanelFit::Panel> panels;
    for (const PanelLayout &panelDef : kPanels) {
        const int width = TwipsToPixels(panelDef.twips, this);
        QLabel *panel = panelDef.minimum ? new TextStatusPanel(bar, width) : new QLabel(bar);
        panel->setObjectName(QLatin1String(panelDef.key));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(panelDef.align);
        panel->setContentsMargins(4, 0, 4, 0);
        if (panelDef.minimum)
            panel->setMinimumWidth(width);
        else
            panel->setFixedWidth(width);
        bar->addPermanentWidget(panel, QLatin1String(panelDef.key) == QLatin1String("Status") ? 1 : 0);
        mPanels.insert(QLatin1String(panelDef.key), panel);
        panels.insert(QLatin1String(panelDef.key), {panel, width, panelDef.minimum});
    }
    std::vector<StatusPanelFit::Panel> byNeed;
    for (const char *key : {"Date", "Time", "Status", "Error", "Process", "Num", "Caps"})
        byNeed.push_back(panels.value(QLatin1String(key)));
    new StatusPanelFit(bar, std::move(byNeed));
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

QString mdiMain::statusPanelText(const QString &key) const
{
    const QLabel *panel = mPanels.value(key);
    return panel ? panel->text() : QString();
}

void mdiMain::showBusyText(const QString &text)
{
    mBusyText = text;
    setStatusPanel(QStringLiteral("Process"), text);
}

void mdiMain::waitingForOtherCopy(const QString &file)
{
    mOtherCopyWait->waiting(file);
}

bool mdiMain::NoLogsBusy() const
{
    if (!::NoLogsBusy(gColFiles))
        return false;
    // A zoomed copy a window shows is no file's, but its pass is its log's
    // being worked out as much as the log's own.
    for (const frmExplorer *w : ExplorerWindows())
        if (const std::shared_ptr<clsLog> &shown = w->mObjDisplayLog();
            shown && (shown->IsLoadingIntervals() || shown->IsRecalculating()))
            return false;
    return true;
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
    // A save under way (the timer fires in its wait) still says so.
    if (!mBusyText.isEmpty())
        setStatusPanel(QStringLiteral("Process"), mBusyText);
    // The logs are listed first: starting a load may let events run, and the
    // open files must not change under the walk.
    std::vector<std::pair<QString, std::shared_ptr<clsLog>>> logs;
    for (const auto &f : gColFiles)
        for (const auto &d : f.item->InstrumentDatas)
            for (const LogCollection *c : {&d.item->Locations, &d.item->Octaves, &d.item->ThirdOctaves})
                for (const auto &l : *c)
                    logs.emplace_back(f.item->FileName, l.item);
    bool started = false;
    QStringList failures;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &[fileName, log] : logs) {
            if (log->IntervalsLoadState() == clsLog::IntervalsLoad::ToLoad) {
                // A log whose loading cannot start (memory that runs out for its
                // intervals) holds up no other: the rest load, and the user reads
                // which file it belongs to and why.
                try {
                    // Memory may also run out later, while a worker reads: the
                    // user reads the same words then, one box for that file.
                    log->CreateLoadThreads([fileName](const AppError &error) {
                        ShowMessage(FileFailureText(fileName, error.text()), MsgCritical, gStrAppTitle);
                    });
                } catch (...) {
                    const QString failure = FileFailureText(fileName, CurrentAppError().text());
                    if (!failures.contains(failure))
                        failures.append(failure);
                }
                started = true;
            }
        }
    }
    if (started)
        EnableMenusAndButtons(-1);
    for (const QString &failure : failures)
        ShowMessage(failure, MsgCritical, gStrAppTitle);
}

frmExplorer *mdiMain::NewExplorerWindow()
{
    auto *explorer = new frmExplorer;
    QMdiSubWindow *child = mArea->addSubWindow(explorer);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWindowIcon(gObjAppIcon);
    // An Explorer window fills the main window when it opens. Its frame first
    // takes the window's design size, which a restore brings back: a frame
    // maximised before it was ever shown has no size of its own.
    child->resize(child->sizeHint());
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

void mdiMain::EndLabelEdits()
{
    for (frmExplorer *explorer : ExplorerWindows())
        if (explorer->tvwTreeView)
            explorer->tvwTreeView->EndLabelEdit();
}

void mdiMain::StoreEntryOfWindowLeft(frmExplorer *left)
{
    if (left->StoreEntryBeingTyped(false))
        return;
    // Refused: once the turn to the other window is over, the window left is
    // the one worked in again, the entry in its editor, and the user is told.
    const QPointer<frmExplorer> window(left);
    QTimer::singleShot(0, this, [this, window] {
        if (window)
            TellEntryRefused(window);
    });
}

void mdiMain::TellEntryRefused(frmExplorer *explorer)
{
    // Its editor takes the focus, which makes its window the active one.
    explorer->StoreEntryBeingTyped(true);
    if (auto *child = qobject_cast<QMdiSubWindow *>(explorer->parentWidget()))
        if (mArea->currentSubWindow() != child)
            mArea->setActiveSubWindow(child);
}

bool mdiMain::StoreEntriesBeingTyped(bool tell)
{
    for (frmExplorer *explorer : ExplorerWindows()) {
        if (explorer->StoreEntryBeingTyped(false))
            continue;
        if (tell)
            TellEntryRefused(explorer);
        return false;
    }
    return true;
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
    // What changed the trees (a delete, a paste, a drop) may change what can run:
    // a log deleted while busy sends no word when its work ends, and the toolbar
    // would keep Download and Open off with nothing busy.
    EnableMenusAndButtons(MenuCode::Toolbar);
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
    // Quitting while a file opens (its parse takes seconds for a long log): the
    // questions about the files already open come first; then the open is
    // stopped, and the program ends once it has returned (openFileObject).
    if (mQuittableOpens > 0 && CurrentAcquisitionTask() == AcquisitionTask::FileOpen) {
        event->ignore();
        if (!mQuitWhenOpenEnds && SaveAndCloseFiles(nullptr)) {
            mQuitWhenOpenEnds = true;
            // Files dropped meanwhile are not opened by a program that ends.
            mWaitingOpens.clear();
            RequestStopOfFileOpen();
        }
        return;
    }
    // The saves of one quit wait for other copies once between them: after a
    // wait that gave up, each further save tries its lock once.
    const OneWaitForOtherCopies oneWait;
    // That of a logout just before ends with this quit.
    const auto logoutWaitEnds = qScopeGuard([this] { delete mSessionEndWait.data(); });
    if (FileCommandRunning() || !SaveAndCloseFiles(nullptr)) {
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

namespace {

// The one wait for other copies of a logout, from the saves the end of the
// session asks for to the quit that then ends the program: that quit's saves
// wait only what is left of it. A logout stopped (by another program) leaves
// the program running: the user's next key or click once the logout's own
// questions are answered lets the wait go, and a later quit waits anew.
class SessionEndWait final : public QObject {
public:
    using QObject::QObject;
    // Whether a key or click is the user going on working: not while the
    // logout's own questions are answered.
    void watchTheUser(bool watch)
    {
        if (watch)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
            mWait.reset();
            deleteLater();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::optional<OneWaitForOtherCopies> mWait{std::in_place};
};

} // namespace

void mdiMain::CommitSessionData(SessionEndRequest &request)
{
    // An entry being typed is its file's before the files are looked at; one a
    // calculator refuses stops the logout, and is told where a box may show.
    if (!StoreEntriesBeingTyped(false)) {
        if (request.allowsInteraction())
            StoreEntriesBeingTyped(true);
        request.cancel();
        return;
    }
    // A recalculation still running may change a file that reads as unchanged
    // now: its answer is waited for before the files are looked at.
    if (!FileCommandRunning()) {
        std::vector<std::shared_ptr<clsFile>> files;
        for (const auto &f : gColFiles)
            files.push_back(f.item);
        waitForRecalculations(files);
    }
    bool changed = false;
    for (const auto &f : gColFiles)
        changed = changed || f.item->IsChanged();
    if (!changed && !FileCommandRunning())
        return;
    // Without a question the changes would be lost unseen: the files stay as
    // they are and the logout is asked to stop.
    if (FileCommandRunning() || !request.allowsInteraction()) {
        request.cancel();
        return;
    }
    // The saves of the logout wait for other copies once between them, and the
    // quit after it only what is left of that.
    if (!mSessionEndWait)
        mSessionEndWait = new SessionEndWait(this);
    static_cast<SessionEndWait *>(mSessionEndWait.data())->watchTheUser(false);
    if (!SaveAndCloseFiles(nullptr)) {
        delete mSessionEndWait.data();
        request.cancel();
        EnableMenusAndButtons(-1);
        return;
    }
    forgetClosedFiles({}, true);
    EnableMenusAndButtons(-1);
    if (mSessionEndWait)
        static_cast<SessionEndWait *>(mSessionEndWait.data())->watchTheUser(true);
}

void mdiMain::Unload()
{
    mArea->closeAllSubWindows();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();

    // What this copy changed: another copy of the program may have stored its
    // own bounds, toolbar and recent files since this one started.
    const std::unique_ptr<QSettings> settings = OpenSettings();
    // A minimised window keeps the bounds stored before; a bound the window still
    // has as it was read stays as stored (the twips read may not be whole pixels).
    if (!isMinimized()) {
        TwipsBounds now = mReadBounds;
        const auto take = [this](float &bound, int pixels) {
            if (TwipsToPixels(bound, this) != pixels)
                bound = float(PixelsToTwips(pixels, this));
        };
        take(now.left, x());
        take(now.top, y());
        take(now.width, width());
        take(now.height, height());
        SaveMainWindowBounds(*settings, now, mReadBounds);
    }
    if (mToolBar->isHidden() == mBlnToolbarAtStart)
        SaveSetting(*settings, kPreferences, QStringLiteral("Toolbar"), BooleanText(!mToolBar->isHidden()));
    const OneWaitForOtherCopies oneWait;
    try {
        // The recent files are merged onto the list as the file holds it once
        // this copy has its lock: another copy quitting at the same moment may
        // have stored its own just before. A copy that changed nothing takes no
        // lock. The last save of the settings: what it cannot write is not stored.
        if (RecentFilesChangedHere())
            FlushSettings(*settings, [](QSettings &locked) { SaveRecentFiles(locked); }, LaterSettingsSaves::None);
        else
            FlushSettings(*settings, {}, LaterSettingsSaves::None);
    } catch (const AppError &e) {
        ShowMessage(e.text(), MsgExclamation);
    }
    // Protectors the dialog could not write when it closed: the last chance.
    if (HPDDatabaseHasChanges()) {
        try {
            SaveHPDDatabaseChanges();
        } catch (const AppError &e) {
            ShowMessage(e.text(), MsgExclamation);
        }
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
                          + escapedMnemonics(gColRecentFiles.at(n - 1).ShortenedFileName()));
            item->setVisible(true);
        } else {
            item->setVisible(false);
        }
    }
    mnuFile(kFirstRecentItem - 1)->setVisible(!gColRecentFiles.isEmpty());
}
