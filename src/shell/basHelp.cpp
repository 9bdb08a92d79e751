#include "basHelp.h"

#include "basDialogs.h"

#include "ShellServices.h"
#include "basPaths.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsOptions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

UrlOpener gUrlOpener;
PdfReaderCheck gPdfReaderCheck;

bool openUrl(const QUrl &url)
{
    // A copy: an opener may install another while it runs.
    const UrlOpener opener = gUrlOpener;
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

void tellUser(qint32 id, const QString &name)
{
    ShowMessage(ReplaceIfPresent(LoadResStringEx(id), QStringLiteral("^"), name), MsgInformation, gStrAppTitle);
}

// Opens a file of the program's data folder. A missing file is reported with
// the message given (the help file has its own); so is one the desktop cannot open.
void openProgramFile(const QString &path, qint32 missingId)
{
    const QFileInfo file(path);
    if (!file.isFile()) {
        tellUser(missingId, file.fileName());
        return;
    }
    if (!openUrl(QUrl::fromLocalFile(file.absoluteFilePath())))
        tellUser(19502, file.fileName());
}

// The question whether to get a PDF reader: Cancel has the focus, so a quick
// Enter declines.
} // namespace

void SetUrlOpener(UrlOpener opener)
{
    gUrlOpener = std::move(opener);
}

void SetPdfReaderCheck(PdfReaderCheck check)
{
    gPdfReaderCheck = std::move(check);
}

bool DesktopHasPdfReader(const QString &program, int timeoutMs)
{
    QProcess query;
    query.setProgram(program);
    query.setArguments({QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    query.setStandardInputFile(QProcess::nullDevice());
    query.start();
    if (!query.waitForStarted(timeoutMs))
        return false;
    if (!query.waitForFinished(timeoutMs)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
        && !query.readAllStandardOutput().trimmed().isEmpty();
}

bool IsWebAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void GetWebBrowser(const QString &strAddress)
{
    const QString address = (strAddress.isEmpty() ? Options().HalwickHomePage : strAddress).trimmed();
    // A hand-edited setting could name a file or a program: only web pages go out.
    if (!IsWebAddress(address)) {
        ShowMessage(ReplaceIfPresent(LoadResStringEx(19501), QStringLiteral("^"), address), MsgExclamation,
                    gStrAppTitle);
        return;
    }
    if (!openUrl(QUrl(address, QUrl::StrictMode)))
        tellUser(19502, address);
}

bool IsPdfReaderInstalled()
{
    const PdfReaderCheck check = gPdfReaderCheck;
    return check ? check() : DesktopHasPdfReader();
}

void GetManual()
{
    if (!IsPdfReaderInstalled() && AskInstallPdfReader()) {
        GetWebBrowser(LoadResStringEx(10014));
        return;
    }
    openProgramFile(ManualPath(), 8801);
}

void ShowHelpFile()
{
    openProgramFile(QDir(ProgramDataFolder()).filePath(HelpFileName()), 6536);
}

void ShowAcousticTerms()
{
    openProgramFile(QDir(ProgramDataFolder()).filePath(AcousticTermsFileName()), 8801);
}

QString HelpFileName()
{
    return QStringLiteral("CorvexPro.chm");
}

QString AcousticTermsFileName()
{
    return QStringLiteral("AcousticTerms.chm");
}

QString ManualPath()
{
    return QDir(ProgramDataFolder()).filePath(QStringLiteral("manuals/") + gStrManualFile);
}
