#include "basDownloadHPD.h"

#include "AppError.h"
#include "HPDDownloadHook.h"
#include "SerialLink.h"
#include "ShellServices.h"
#include "basHPD.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsOptions.h"
#include "frmProgress.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

namespace {

HPDDownloadSettings gSettings;
bool gBlnDownloading = false;

// An address the download refuses to fetch; told under "A Message From <firm>"
// like the failures (AppError), but it has no error number.
struct RefusedAddress {
    QString message;
};

[[noreturn]] void fail(qint64 number, const QString &description)
{
    throw AppError(number, description);
}

QString withName(qint32 id, const QString &name)
{
    return ReplaceIfPresent(LoadResStringEx(id), QStringLiteral("^"), name);
}

// The progress window while the download runs (not for a modal caller): shown
// centred, closed before any message and when the download ends.
class ProgressWindow {
public:
    explicit ProgressWindow(bool show)
    {
        if (!show)
            return;
        mWindow = frmProgress::Load();
        mWindow->lblProgress()->setText(LoadResStringEx(5501));
        mWindow->CentreOnScreen();
        mWindow->show();
    }
    ~ProgressWindow() { close(); }
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    frmProgress *window() const { return mWindow; }
    void close()
    {
        if (mWindow)
            frmProgress::Unload();
        mWindow = nullptr;
    }

private:
    QPointer<frmProgress> mWindow;
};

QUrl checkedAddress()
{
    const QString address = Options().DownloadHPDHMLLocation.trimmed();
    const QUrl url(address, QUrl::StrictMode);
    // The file replaces the database: it must come from the server it names.
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty())
        throw RefusedAddress{withName(19503, address)};
    return url;
}

// The content of the address, or nothing when the user cancelled. A transfer
// that fails, stalls past the time limit, grows past the size limit or ends
// with anything but success raises the failure to report.
std::optional<QByteArray> fetch(const QUrl &url, ProgressWindow &progress)
{
    const HPDDownloadSettings settings = gSettings;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Never followed from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (settings.sslConfiguration)
        request.setSslConfiguration(*settings.sslConfiguration);

    QNetworkReply *reply = manager.get(request);
    QByteArray bytes;
    bool timedOut = false;
    bool tooLarge = false;
    bool cancelled = false;
    QEventLoop loop;

    const auto stop = [&](bool &why) {
        why = true;
        reply->abort();
    };
    const auto takeBytes = [&] {
        bytes += reply->readAll();
        if (bytes.size() > settings.maxBytes)
            stop(tooLarge);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, takeBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > settings.maxBytes)
            stop(tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { stop(timedOut); });
    // The progress window's Cancel (or its close box) unloads it with the abort flag set.
    if (frmProgress *window = progress.window())
        QObject::connect(window, &QObject::destroyed, &loop, [&] {
            if (gBlnAbort && !reply->isFinished())
                stop(cancelled);
        });

    timer.start(settings.timeout);
    if (!reply->isFinished()) {
        // With no progress window the caller's modal window must not take clicks
        // while it waits: the download stands in for a blocking call.
        loop.exec(progress.window() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();

    if (cancelled)
        return std::nullopt;
    if (timedOut)
        fail(QNetworkReply::TimeoutError,
             ReplaceIfPresent(LoadResStringEx(19504), QStringLiteral("*"),
                              QString::number(double(settings.timeout.count()) / 1000.0)));
    if (!tooLarge && reply->error() == QNetworkReply::NoError)
        takeBytes();
    if (tooLarge)
        fail(QNetworkReply::UnknownContentError,
             ReplaceIfPresent(LoadResStringEx(19505), QStringLiteral("*"), QString::number(settings.maxBytes)));

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(status.toInt(), reason.isEmpty() ? LoadResStringEx(19506) : reason);
    }
    if (reply->error() != QNetworkReply::NoError)
        fail(reply->error(), reply->errorString());
    if (!status.isValid())
        fail(QNetworkReply::ProtocolFailure, LoadResStringEx(19506));
    return bytes;
}

// Reads the text as the loader will: at least one protector and no line it
// cannot read. Answers why not, or nothing when it is a database.
std::optional<QString> notADatabase(const QByteArray &text)
{
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("hpd-XXXXXX.dat")));
    if (!file.open() || file.write(text) != text.size() || !file.flush())
        fail(ErrPathFileAccess, file.errorString());
    file.close();

    HPDCollection protectors;
    QString why;
    if (!ReadHPDDatabase(file.fileName(), protectors, &why))
        return why;
    if (protectors.count() == 0)
        return QString();
    return std::nullopt;
}

} // namespace

void SetHPDDownloadSettings(const HPDDownloadSettings &settings)
{
    gSettings = settings;
}

QByteArray NormaliseHPDText(const QByteArray &bytes)
{
    QByteArray text;
    text.reserve(bytes.size() + bytes.size() / 16 + 2);
    // The line-end byte that began the last line break, while the next byte may
    // still complete it as a CR LF or LF CR pair.
    char pairStart = 0;
    for (const char c : bytes) {
        if (c == '\n' || c == '\r') {
            if (pairStart != 0 && pairStart != c) {
                pairStart = 0;   // the second half of one break
                continue;
            }
            text += "\r\n";
            pairStart = c;
            continue;
        }
        pairStart = 0;
        // Tabs and the other control characters are dropped.
        if (uchar(c) > 31)
            text += c;
    }
    while (text.endsWith('\r') || text.endsWith('\n'))
        text.chop(1);
    text += "\r\n";
    return text;
}

bool DownloadHPDDatabase(bool bFromModalForm)
{
    // One download at a time: a second request while one runs is turned away.
    if (gBlnDownloading)
        return false;
    gBlnDownloading = true;
    const auto done = qScopeGuard([] { gBlnDownloading = false; });

    if (ShowMessage(LoadResStringEx(4818), MsgOkCancel + MsgQuestion + 256, gStrAppTitle) == AnswerCancel)
        return false;

    ProgressWindow progress(!bFromModalForm);
    const auto reportFailure = [&](const QString &message) {
        progress.close();
        ShowMessage(message, MsgInformation, LoadResStringEx(4820));
        return false;
    };
    try {
        const QUrl url = checkedAddress();
        const std::optional<QByteArray> bytes = fetch(url, progress);
        if (!bytes)
            return false;   // the user stopped it

        const auto refuse = [&](const QString &why) {
            progress.close();
            QString message = LoadResStringEx(4836);
            if (!why.isEmpty())
                message += QStringLiteral("\r\n\r\n") + why;
            ShowMessage(message, MsgInformation, gStrAppTitle);
            return false;
        };
        if (bytes->size() < kHPDMinimumBytes)
            return refuse(QString());
        const QByteArray text = NormaliseHPDText(*bytes);
        if (const std::optional<QString> why = notADatabase(text))
            return refuse(*why);

        ReplaceHPDDatabaseFile(text);
    } catch (const AppError &e) {
        return reportFailure(e.text());
    } catch (const RefusedAddress &refused) {
        return reportFailure(refused.message);
    }

    progress.close();
    if (!LoadHPDDatabase(true))
        return false;
    if (!bFromModalForm)
        ShowMessage(LoadResStringEx(8803), MsgInformation, QString());
    return true;
}

void InstallDownloadHPD()
{
    SetDownloadHPDHook(&DownloadHPDDatabase);
}
