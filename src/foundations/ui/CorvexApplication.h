#pragma once
// The program's application object. Whatever a slot, a timer or an event handler
// throws ends here instead of leaving the event loop (which would end the program
// and lose every open file's unsaved changes): it is shown as the program's error
// in its message box, the commands are refreshed and the program goes on.
// "7: Out of memory" for memory that ran out, an AppError as it is, anything
// else "51: Internal error".
//
// The program's main and the window tests' main make this object, so both see a
// failure the same way. What reached the handler is counted, for tests to check
// that none did.

#include "AppError.h"

#include <QApplication>
#include <QString>
#include <QtGlobal>

class CorvexApplication : public QApplication {
    Q_OBJECT

public:
    CorvexApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// The error the user is shown for the exception being handled (inside a catch
// block): an AppError as it is, memory running out "7: Out of memory", anything
// else "51: Internal error".
AppError EventHandlerError();

// Shows an error caught from an event handler as the program's message, counts
// it and refreshes the commands. On a thread other than the windows' the message
// waits for the windows' thread. Never throws.
void ReportEventHandlerError(const AppError &error);

// The errors that reached the application's handler since the start (or the last
// reset): how many, and the text of the last one.
qint64 EventHandlerErrorCount();
QString LastEventHandlerError();
void ResetEventHandlerErrors();
