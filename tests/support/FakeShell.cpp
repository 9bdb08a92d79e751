/*
 * Records each box shown and returns the next queued answer, or AnswerOk and an empty string once
 * the queues are empty.
 */
#include "FakeShell.h"

qint16 FakeShell::showMessageBox(const QString &prompt, qint32 style, const QString &title)
{
    messages.append({prompt, style, title});
    return answers.isEmpty() ? qint16(AnswerOk) : answers.takeFirst();
}

QString FakeShell::showInputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    inputPrompts.append({prompt, 0, title});
    inputDefaults.append(defaultText);
    return inputs.isEmpty() ? QString() : inputs.takeFirst();
}
