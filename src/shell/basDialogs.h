#pragma once
// The program's boxes: messages, the input box, the PDF-reader question and the
// Open and Save dialogs. Each is application-modal. A test installs a script,
// which then answers every box in place of the user and keeps what was shown, so
// no test ever waits for a person.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWidget;

// What an Open or Save dialog is asked to show.
struct FileDialogRequest {
    bool save = false;
    QString title;
    QString initialDir;
    QString fileName;     // the name the dialog starts with
    QString filter;       // "description|patterns|description|patterns..."
};

// Scripted answers and a record of every box shown while the script is installed.
struct DialogScript {
    struct Message {
        QString prompt;
        qint32 style = 0;
        QString title;
        QStringList buttons;   // the buttons' own words, left to right (none: the standard ones)
    };
    struct Input {
        QString prompt;
        QString title;
        QString defaultText;
    };

    // Answers in order. A message box without a scripted answer gets the answer of
    // its Escape key (Cancel, or No, or OK); an input box "" (Cancel); a file
    // dialog "" (Cancel); the PDF-reader question False.
    QList<qint16> answers;
    QStringList inputs;
    QStringList fileNames;
    QList<bool> pdfReaderAnswers;

    QList<Message> messages;
    QList<Input> inputBoxes;
    QList<FileDialogRequest> fileDialogs;
    int pdfReaderQuestions = 0;
    int unanswered = 0;   // boxes that found no scripted answer
};

// Installs a script (nullptr: the real boxes again); the caller keeps it.
void SetDialogScript(DialogScript *script);
DialogScript *GetDialogScript();

// A message box of the given style (buttons + icon + default button + 4096 for a
// box that stays above every window); answers the code of the pressed button.
qint16 RunMessageBox(const QString &prompt, qint32 style, const QString &title, QWidget *parent = nullptr);
// The same box with its buttons named by `buttonTexts`, left to right as the
// style places them, in place of the standard words: a question whose choices
// say what they do. The answer is still the code of the button pressed.
qint16 RunMessageBox(const QString &prompt, qint32 style, const QString &title, const QStringList &buttonTexts,
                     QWidget *parent = nullptr);
// The input box: the confirmed text, or "" after Cancel.
QString RunInputBox(const QString &prompt, const QString &title, const QString &defaultText,
                    QWidget *parent = nullptr);
// The question whether to get a PDF reader: True when the user agreed.
bool AskInstallPdfReader(QWidget *parent = nullptr);
// The Open or Save dialog: the chosen path, or "" when cancelled.
QString RunFileDialog(const FileDialogRequest &request, QWidget *parent = nullptr);

// How a message-box style is shown (no widgets: the tests read it directly).
struct MessageBoxLayout {
    enum Icon { NoIcon, Critical, Question, Exclamation, Information };
    QList<qint16> buttons;     // answer codes, left to right
    qint16 defaultButton = 1;
    qint16 escapeButton = 1;   // also the answer of closing the box
    Icon icon = NoIcon;
    bool staysOnTop = false;
};
MessageBoxLayout DecodeMessageStyle(qint32 style);

// "Desc (*.a;*.b)|*.a;*.b|All Files (*.*)|*.*" as Qt name filters:
// "Desc (*.a *.b)", "All Files (*)".
QStringList QtNameFilters(const QString &pipeFilter);
