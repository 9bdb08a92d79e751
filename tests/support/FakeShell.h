#pragma once
// A shell that records what the lower layers ask of the main window.

#include "ShellServices.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class FakeShell : public ShellServices {
public:
    struct Message {
        QString prompt;
        qint32 style;
        QString title;
    };

    FakeShell() { SetShellServices(this); }
    ~FakeShell() override { SetShellServices(nullptr); }

    qint16 showMessageBox(const QString &prompt, qint32 style, const QString &title) override;
    QString showInputBox(const QString &prompt, const QString &title, const QString &defaultText) override;
    void setStatusPanel(const QString &key, const QString &text) override { panels[key] = text; }
    QString statusPanelText(const QString &key) const override { return panels.value(key); }
    void EnableMenusAndButtons(qint32 intIndex) override { refreshes.append(intIndex); }
    bool NoLogsBusy() const override { return !busy; }
    void waitingForOtherCopy(const QString &file) override { waits.append(file); }

    QList<Message> messages;
    QMap<QString, QString> panels;
    QList<qint32> refreshes;
    QList<qint16> answers;   // answers to give, in order; AnswerOk when none are left
    QList<Message> inputPrompts;  // the input boxes shown (style unused)
    QStringList inputDefaults;    // the proposed answer of each
    QStringList inputs;      // texts to confirm, in order; "" (a Cancel) when none are left
    bool busy = false;
    QStringList waits;   // the files saves waited for another copy to let go of; "" as each wait ended
};
