/*
 * Catches whatever event delivery throws and reports it as the program's AppError. The report is a
 * message box on the windows' thread, a log line, a count, and the last text kept for tests.
 * notify is the catching point, EventHandlerError picks the error to show, and
 * ReportEventHandlerError shows and counts it. The count and the last text are shared across
 * threads: the count is atomic and the text sits behind a mutex.
 */
#include "CorvexApplication.h"

#include "ShellServices.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <atomic>
#include <cstdio>

Q_LOGGING_CATEGORY(lcEvents, "corvex.events")

namespace {

std::atomic<qint64> gErrorCount{0};
QMutex gLastErrorLock;
QString gLastError;

void showOnWindowsThread(const QString &text)
{
    try {
        ShowMessage(text, MsgCritical);
        EnableMenusAndButtons(-1);
    } catch (...) {
        // The box itself failed (memory still short): the log is all that is left.
        qCCritical(lcEvents).noquote() << "Could not show the error:" << text;
    }
}

} // namespace

CorvexApplication::CorvexApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool CorvexApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        try {
            // EventHandlerError has to run inside this catch, since it reads the exception being
            // handled.
            ReportEventHandlerError(EventHandlerError());
        } catch (...) {
            // Not even the error's text could be made: memory is that short.
            ++gErrorCount;
            // fputs needs no new text to be built, so the failure is still recorded and counted.
            std::fputs("Error from an event handler: 7: Out of memory\n", stderr);
        }
        // Returning false tells Qt the event was not handled.
        return false;
    }
}

AppError EventHandlerError()
{
    // What a library says is for the developer; the user sees the program's error.
    const AppError told = CurrentAppError();
    const AppError shown = CurrentAppError(false);
    // When the library's text differs from the one the user sees, the library's text goes to the
    // log for the developer.
    if (told.text() != shown.text())
        qCCritical(lcEvents).noquote() << "Exception from an event handler:" << told.text();
    return shown;
}

void ReportEventHandlerError(const AppError &error)
{
    ++gErrorCount;
    try {
        const QString text = error.text();
        {
            const QMutexLocker lock(&gLastErrorLock);
            // The last text is written under the lock, because reports can come from any thread.
            gLastError = text;
        }
        qCWarning(lcEvents).noquote() << "Error from an event handler:" << text;
        QCoreApplication *app = QCoreApplication::instance();
        // With no application, or already on its thread, the box is shown at once; otherwise the
        // call is queued to the application object's thread.
        if (!app || QThread::currentThread() == app->thread())
            showOnWindowsThread(text);
        else
            QMetaObject::invokeMethod(app, [text] { showOnWindowsThread(text); }, Qt::QueuedConnection);
    } catch (...) {
        qCCritical(lcEvents) << "Could not report an error from an event handler:" << error.what();
    }
}

qint64 EventHandlerErrorCount()
{
    return gErrorCount.load();
}

QString LastEventHandlerError()
{
    const QMutexLocker lock(&gLastErrorLock);
    return gLastError;
}

void ResetEventHandlerErrors()
{
    const QMutexLocker lock(&gLastErrorLock);
    gErrorCount = 0;
    gLastError.clear();
}
