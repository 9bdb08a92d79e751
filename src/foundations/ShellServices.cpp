/*
 * Forwards the lower layers' requests for the message box, input box, command refresh and status
 * panels to the ShellServices object installed in one file-level pointer. Without one, a message
 * is logged and answered OK, an input box is logged and answered empty, a status read answers
 * empty, the other calls do nothing, and no log counts as busy.
 */
#include "ShellServices.h"

#include "basSoftwareByFirm.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShell, "corvex.shell")

namespace {
ShellServices *gShell = nullptr;
}

void SetShellServices(ShellServices *shell) { gShell = shell; }
ShellServices *GetShellServices() { return gShell; }

bool NoLogsBusy()
{
    return gShell ? gShell->NoLogsBusy() : true;
}

qint16 ShowMessage(const QString &prompt, qint32 style, const QString &title)
{
    const QString shownTitle = title.isEmpty() ? gStrAppTitle : title;
    // While a log is busy, 4096 is OR-ed into the style: MsgYesNo (4) becomes 4100, and a style
    // that already holds 4096 stays as it is.
    const qint32 shownStyle = NoLogsBusy() ? style : (style | MsgSystemModal);
    if (!gShell) {
        qCWarning(lcShell).noquote() << shownTitle << ":" << prompt;
        // With no shell, no one can answer, so the prompt is logged and counts as acknowledged.
        return AnswerOk;
    }
    return gShell->showMessageBox(prompt, shownStyle, shownTitle);
}

QString ShowInputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    if (!gShell) {
        qCWarning(lcShell).noquote() << title << ":" << prompt << "(no input box; answered empty)";
        return QString();
    }
    return gShell->showInputBox(prompt, title.isEmpty() ? gStrAppTitle : title, defaultText);
}

void EnableMenusAndButtons(qint32 intIndex)
{
    if (gShell)
        gShell->EnableMenusAndButtons(intIndex);
}

void SetStatusPanel(const QString &key, const QString &text)
{
    if (gShell)
        gShell->setStatusPanel(key, text);
}

QString StatusPanelText(const QString &key)
{
    return gShell ? gShell->statusPanelText(key) : QString();
}
