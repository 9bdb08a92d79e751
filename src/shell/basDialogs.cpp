/*
 * Every box first checks the installed DialogScript. With one, the box is recorded and takes the
 * next scripted answer, or, when none is left, gets its Escape or empty answer and counts as
 * unanswered. Without a script, a real application-modal Qt box runs. DecodeMessageStyle turns a
 * style into buttons, icon, default and Escape buttons and stay-on-top, and both paths use it.
 * OrdinaryCursor swaps a busy override cursor for the arrow while a real box is up, and
 * QtNameFilters converts the pipe-separated filter strings for RunFileDialog.
 */
#include "basDialogs.h"

#include "AppIcon.h"
#include "ShellServices.h"
#include "frmMsgBox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {
DialogScript *gScript = nullptr;

// A box asked while a command shows the busy cursor gets the ordinary pointer for
// as long as it is up.
class OrdinaryCursor {
public:
    // A cursor is pushed only when some override cursor is already active, and the destructor pops
    // just that one, so the override stack stays balanced.
    OrdinaryCursor() : mBusy(QApplication::overrideCursor() != nullptr)
    {
        if (mBusy)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~OrdinaryCursor()
    {
        if (mBusy)
            QApplication::restoreOverrideCursor();
    }
    OrdinaryCursor(const OrdinaryCursor &) = delete;
    OrdinaryCursor &operator=(const OrdinaryCursor &) = delete;

private:
    bool mBusy;
};

// Texts carry the string table's line breaks ("\r\n"); the boxes want "\n".
QString shownText(const QString &text)
{
    // The copy is needed because replace changes its own object and text is const.
    return QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QMessageBox::StandardButton standardButton(qint16 answer)
{
    switch (answer) {
    case AnswerOk: return QMessageBox::Ok;
    case AnswerCancel: return QMessageBox::Cancel;
    // The unnamed codes 3 and 5 are the Abort and Ignore answers of the abort, retry, ignore
    // button set.
    case 3: return QMessageBox::Abort;
    case AnswerRetry: return QMessageBox::Retry;
    case 5: return QMessageBox::Ignore;
    case AnswerYes: return QMessageBox::Yes;
    case AnswerNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon boxIcon(MessageBoxLayout::Icon icon)
{
    switch (icon) {
    case MessageBoxLayout::Critical: return QMessageBox::Critical;
    case MessageBoxLayout::Question: return QMessageBox::Question;
    case MessageBoxLayout::Exclamation: return QMessageBox::Warning;
    case MessageBoxLayout::Information: return QMessageBox::Information;
    case MessageBoxLayout::NoIcon: break;
    }
    // NoIcon breaks out to share this fallback with any value outside the enum.
    return QMessageBox::NoIcon;
}
} // namespace

void SetDialogScript(DialogScript *script) { gScript = script; }
DialogScript *GetDialogScript() { return gScript; }

MessageBoxLayout DecodeMessageStyle(qint32 style)
{
    MessageBoxLayout layout;
    // The low four bits choose the button set. For example, 4 gives Yes and No, while 0 and any
    // value above 5 give OK alone.
    switch (style & 0xF) {
    case 1: layout.buttons = {AnswerOk, AnswerCancel}; break;
    case 2: layout.buttons = {3, AnswerRetry, 5}; break;
    case 3: layout.buttons = {AnswerYes, AnswerNo, AnswerCancel}; break;
    case 4: layout.buttons = {AnswerYes, AnswerNo}; break;
    case 5: layout.buttons = {AnswerRetry, AnswerCancel}; break;
    default: layout.buttons = {AnswerOk}; break;
    }
    // Bits 0x70 choose the icon; any other combination leaves NoIcon.
    switch (style & 0x70) {
    case MsgCritical: layout.icon = MessageBoxLayout::Critical; break;
    case MsgQuestion: layout.icon = MessageBoxLayout::Question; break;
    case MsgExclamation: layout.icon = MessageBoxLayout::Exclamation; break;
    case MsgInformation: layout.icon = MessageBoxLayout::Information; break;
    default: break;
    }
    // Default button: 0 the first, 256 the second, 512 the third (the first when
    // the box has no such button).
    const int defaultIndex = (style >> 8) & 0x3;
    // QList::value falls back to the first button when the index is out of range. For example,
    // style 0x204 (Yes/No with the third button as default) has no index 2, so Yes becomes the
    // default.
    layout.defaultButton = layout.buttons.value(defaultIndex, layout.buttons.first());
    // Escape answers Cancel where there is one, else No, else Abort; a box with one
    // button answers that button.
    if (layout.buttons.contains(AnswerCancel))
        layout.escapeButton = AnswerCancel;
    else if (layout.buttons.size() == 1)
        layout.escapeButton = layout.buttons.first();
    else if (layout.buttons.contains(AnswerNo))
        layout.escapeButton = AnswerNo;
    else
        layout.escapeButton = 3;
    // Any style with the MsgSystemModal bit set keeps the box above other windows.
    layout.staysOnTop = (style & MsgSystemModal) != 0;
    return layout;
}

qint16 RunMessageBox(const QString &prompt, qint32 style, const QString &title, QWidget *parent)
{
    return RunMessageBox(prompt, style, title, QStringList(), parent);
}

qint16 RunMessageBox(const QString &prompt, qint32 style, const QString &title, const QStringList &buttonTexts,
                     QWidget *parent)
{
    const MessageBoxLayout layout = DecodeMessageStyle(style);
    // The layout is decoded before the script is checked, so an unscripted box can still answer
    // with its Escape button.
    if (gScript) {
        // The box is recorded before any answer is taken, so messages lists every box, even those
        // left unanswered.
        gScript->messages.append({prompt, style, title, buttonTexts});
        if (gScript->answers.isEmpty()) {
            ++gScript->unanswered;
            return layout.escapeButton;
        }
        return gScript->answers.takeFirst();
    }

    // The box starts with no buttons; they are added in layout order, so left-to-right order and
    // buttonTexts indexes line up.
    QMessageBox box(boxIcon(layout.icon), title, shownText(prompt), QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowIcon(gObjAppIcon);
    if (layout.staysOnTop)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    for (qsizetype i = 0; i < layout.buttons.size(); ++i) {
        const qint16 answer = layout.buttons.at(i);
        // Ampersands are stripped from both texts before comparing, so a different mnemonic alone
        // keeps the standard word and icon.
        QPushButton *button = box.addButton(standardButton(answer));
        // A button that says another thing than its standard word loses the
        // standard icon too (a "No" mark beside "Save Under Another Name").
        if (i < buttonTexts.size()
            && QString(buttonTexts.at(i)).remove(QLatin1Char('&')) != button->text().remove(QLatin1Char('&'))) {
            button->setText(buttonTexts.at(i));
            button->setIcon(QIcon());
        }
        if (answer == layout.defaultButton)
            box.setDefaultButton(button);
        if (answer == layout.escapeButton)
            box.setEscapeButton(button);
    }
    // The guard lasts until the function returns, which covers exec and the answer lookup.
    const OrdinaryCursor pointer;
    box.exec();
    // The clicked button is matched back to its answer code; if no listed button matches, the
    // Escape answer stands.
    for (qint16 answer : layout.buttons)
        if (box.clickedButton() == box.button(standardButton(answer)))
            return answer;
    return layout.escapeButton;
}

QString RunInputBox(const QString &prompt, const QString &title, const QString &defaultText, QWidget *parent)
{
    if (gScript) {
        gScript->inputBoxes.append({prompt, title, defaultText});
        if (gScript->inputs.isEmpty()) {
            ++gScript->unanswered;
            return QString();
        }
        return gScript->inputs.takeFirst();
    }
    const OrdinaryCursor pointer;
    frmMsgBox box(parent);
    return box.InputBox(prompt, title, defaultText);
}

bool AskInstallPdfReader(QWidget *parent)
{
    if (gScript) {
        ++gScript->pdfReaderQuestions;
        if (gScript->pdfReaderAnswers.isEmpty()) {
            ++gScript->unanswered;
            return false;
        }
        return gScript->pdfReaderAnswers.takeFirst();
    }
    const OrdinaryCursor pointer;
    frmMsgBox box(parent);
    return box.InstallAdobeReader();
}

QStringList QtNameFilters(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    static const QRegularExpression patternsInDescription(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList filters;
    // Parts are read as description and pattern pairs, and a trailing description without patterns
    // is dropped. For example, "A|*.a|B" gives one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Empty entries from doubled or trailing semicolons are skipped.
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : patterns) {
            p = p.trimmed();
            // "*.*" would need a dot in the name; every file matches here.
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        // A parenthesised pattern list at the end of the description is removed, because the
        // patterns are appended again in Qt's space-separated form. "Desc (*.a;*.b)" becomes "Desc
        // (*.a *.b)".
        const QString description = parts.at(i).trimmed().remove(patternsInDescription);
        filters.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters;
}

QString RunFileDialog(const FileDialogRequest &request, QWidget *parent)
{
    if (gScript) {
        gScript->fileDialogs.append(request);
        if (gScript->fileNames.isEmpty()) {
            ++gScript->unanswered;
            return QString();
        }
        return gScript->fileNames.takeFirst();
    }
    QFileDialog dialog(parent, request.title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open: the file must exist. Save: an existing file is replaced only after asking.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(QtNameFilters(request.filter));
    // A start directory that does not exist is ignored, so the dialog opens where it would by
    // default.
    if (!request.initialDir.isEmpty() && QDir(request.initialDir).exists())
        dialog.setDirectory(request.initialDir);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    const OrdinaryCursor pointer;
    // Cancel, or accepting with nothing selected, gives "", the same result as an unanswered
    // scripted dialog.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
