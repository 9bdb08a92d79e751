#pragma once
// The program's small question window: the input box (a prompt, an entry, OK and
// Cancel) and the question whether to get a PDF reader (a picture, the question,
// OK and Cancel). Each use is one modal showing of a new window.

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class frmMsgBox;
}

class frmMsgBox : public QDialog {
    Q_OBJECT

public:
    explicit frmMsgBox(QWidget *parent = nullptr);
    ~frmMsgBox() override;

    // Shows the input box with the proposed answer selected, so typing replaces
    // it; answers the text confirmed with OK, or "" after Cancel or the close box.
    QString InputBox(const QString &Prompt, const QString &Title, const QString &Default);
    // Asks whether to get a PDF reader, with Cancel focused (so Enter declines);
    // True when OK closed the window.
    bool InstallAdobeReader();

    QLabel *lblPrompt() const;
    QLineEdit *txtEntry() const;
    QPushButton *cmdOK() const;
    QPushButton *cmdCancel() const;
    QLabel *imgReader() const;

private:
    void load();
    void cmdOK_Click();

    std::unique_ptr<Ui::frmMsgBox> ui;
    QString mStrResult;
    bool mBlnOK = false;
};
