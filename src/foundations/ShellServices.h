#pragma once
// What the lower layers ask of the main window: its message box, the status
// panels, the refresh of commands and whether any log is busy. The main window
// implements it; tests install a recording fake. Nothing is installed at first:
// messages then go to the log and answer OK.

#include <QString>
#include <QtGlobal>

// Message-box styles and answers, as the callers pass and read them.
enum MessageStyle : qint32 {
    MsgOkOnly = 0,
    MsgOkCancel = 1,
    MsgYesNoCancel = 3,
    MsgYesNo = 4,
    MsgRetryCancel = 5,
    MsgCritical = 16,
    MsgQuestion = 32,
    MsgExclamation = 48,
    MsgInformation = 64,
    MsgSystemModal = 4096,
};
enum MessageAnswer : qint16 { AnswerOk = 1, AnswerCancel = 2, AnswerRetry = 4, AnswerYes = 6, AnswerNo = 7 };

class ShellServices {
public:
    virtual ~ShellServices() = default;
    // Shows a message box; the style and title arrive as ShowMessage settled them.
    virtual qint16 showMessageBox(const QString &prompt, qint32 style, const QString &title) = 0;
    // Shows the input box; answers the confirmed text, or "" when cancelled.
    virtual QString showInputBox(const QString &prompt, const QString &title, const QString &defaultText) = 0;
    // Writes one panel of the status bar ("Status", "Process" or "Error"), and
    // reads what it shows.
    virtual void setStatusPanel(const QString &key, const QString &text) = 0;
    virtual QString statusPanelText(const QString &key) const = 0;
    // Refreshes the enabled state of commands; -1 refreshes all.
    virtual void EnableMenusAndButtons(qint32 intIndex) = 0;
    // True when no log of any open file is loading or recalculating.
    virtual bool NoLogsBusy() const = 0;
    // A save waits for another copy of the program to let go of the lock of
    // `file`; an empty name: the wait is over. The window says so while it lasts.
    virtual void waitingForOtherCopy(const QString &file) { Q_UNUSED(file); }
};

// Installs the shell (nullptr removes it); the caller keeps ownership.
void SetShellServices(ShellServices *shell);
ShellServices *GetShellServices();

// The program's message box. An empty title becomes the application title; while a
// log is busy the box is application-wide modal (style plus 4096).
qint16 ShowMessage(const QString &prompt, qint32 style = MsgOkOnly, const QString &title = QString());
// The program's input box: the text confirmed with OK, "" on Cancel. Without a
// shell nothing can be asked, so the answer is "".
QString ShowInputBox(const QString &prompt, const QString &title = QString(),
                     const QString &defaultText = QString());
bool NoLogsBusy();
void EnableMenusAndButtons(qint32 intIndex = -1);
void SetStatusPanel(const QString &key, const QString &text);
QString StatusPanelText(const QString &key);
