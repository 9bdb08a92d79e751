#include "Main.h"

#include "ProtectorDialog.h"
#include "basHelp.h"
#include "frmPrint.h"
#include "frmAbout.h"

#include "AppIcon.h"
#include "LayoutFont.h"
#include "DownloadWindows.h"
#include "WorkerThread.h"
#include "basDownloadHPD.h"
#include "basCaptions.h"
#include "basHPD.h"
#include "basRecentFiles.h"
#include "basRegistry.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"
#include "clsOptions.h"
#include "frmSplash.h"
#include "mdiMain.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

namespace {

int gSplashWaitSeconds = 3;

DownloadWindows &programDownloadWindows()
{
    static DownloadWindows windows;
    return windows;
}

// Lets events run until `seconds` whole seconds have passed since `start`; the
// time start-up took counts towards it. Timer events run meanwhile, so the
// intervals of files already opened start loading behind the splash.
void waitFromStart(const QDateTime &start, int seconds)
{
    const qint64 remaining = QDateTime::currentDateTime().msecsTo(start.addSecs(seconds));
    if (remaining <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(remaining), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

void SetSplashWaitSeconds(int seconds) { gSplashWaitSeconds = seconds; }
int SplashWaitSeconds() { return gSplashWaitSeconds; }

void Main(const QStringList &arguments)
{
    // Whole seconds: the wait counts second boundaries crossed since the start.
    QDateTime start = QDateTime::currentDateTime();
    start = start.addMSecs(-start.time().msec());

    // The branding chooses the settings' name: it goes before any setting is read.
    InitFirm();
    // Before the first window (the splash): every window is laid out for this font.
    ApplyLayoutFont();
    InitAppIcon();
    frmSplash *splash = ShowSplash();

    if (!gObjOptions)
        gObjOptions = std::make_unique<clsOptions>();
    gObjOptions->GetFromRegistry();
    GetLocaleSeparators();
    LoadCaptionGlobals();

    // The background worker, the download's windows and the protector database
    // download behind the protector dialog's button.
    InstallIntervalWorker();
    SetDownloadUi(&programDownloadWindows());
    InstallDownloadHPD();
    // The protector dialog that a comparison tab asks for its protector, and the
    // About box's logo that leads to the home page.
    static HPDComparisonDialog protectorDialog;
    SetProtectorDialog(&protectorDialog);
    frmAbout::SetHomePageOpener([] { GetWebBrowser(); });
    // The printed reports of the Print menu.
    static frmPrint reportPrinter;
    SetReportPrinter(&reportPrinter);

    ReadRecentFiles(*OpenSettings());
    // The main window is made (hidden) before the protector database is read, so
    // that what the reading has to say is shown in the program's own boxes.
    mdiMain &main = MainWindow();
    // A damaged settings file found while the settings were read is told now.
    ShowSettingsFileNotices();
    LoadHPDDatabase(true);

    QStringList paths = arguments;
    paths.removeAll(QString());
    for (qsizetype i = 0; i < paths.size(); ++i)
        main.OpenFile(paths.at(i), i == paths.size() - 1);
    main.setStatusPanel(QStringLiteral("Status"), Options().CompanyName);

    waitFromStart(start, gSplashWaitSeconds);

    if (!main.DefaultExplorer())
        main.NewExplorerWindow();
    main.showMaximized();
    splash->close();
}
