#include "FakeShell.h"

qint16 FakeShell::showMessageBox(const QString &prompt, qint32 style, const QString &title)
{
    messages.append({prompt, style, title});
    return answers.isEmpty() ? qint16(AnswerOk) : answers.takeFirst();
}
