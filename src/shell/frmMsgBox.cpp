/*
 * Builds the modal question window from its form and fills it for one of two uses, the input box
 * or the question about getting a PDF reader. Each use first calls load for the icon and form
 * strings, then sets the prompt and title, hides the part only the other use needs, and runs exec.
 * An OK click stores both the typed text and a true flag before accepting, while Cancel only
 * rejects and leaves the values set before exec.
 */
#include "frmMsgBox.h"

#include "AppIcon.h"
#include "LoadFormStrings.h"
#include "basStrings.h"
#include "ui_frmMsgBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

frmMsgBox::frmMsgBox(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmMsgBox>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowModality(Qt::ApplicationModal);
    ui->imgReader->setPixmap(QPixmap(QStringLiteral(":/icons/reader.png")));
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmMsgBox::cmdOK_Click);
    // Cancel, Escape and the close box all leave without an answer.
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmMsgBox::~frmMsgBox() = default;

void frmMsgBox::load()
{
    setWindowIcon(gObjAppIcon);
    LoadFormStrings(this);
}

QString frmMsgBox::InputBox(const QString &Prompt, const QString &Title, const QString &Default)
{
    load();
    // Windows line ends in the prompt become single newlines before the label shows them.
    ui->lblPrompt->setText(QString(Prompt).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    setWindowTitle(Title);
    ui->txtEntry->setText(Default);
    ui->txtEntry->selectAll();
    ui->imgReader->hide();
    // Cleared so that Cancel, Escape or the close box, which never reach cmdOK_Click, answer an
    // empty string.
    mStrResult.clear();
    ui->txtEntry->setFocus();
    exec();
    return mStrResult;
}

bool frmMsgBox::InstallAdobeReader()
{
    load();
    ui->lblPrompt->setText(LoadResStringEx(8101));
    setWindowTitle(LoadResStringEx(8100));
    ui->txtEntry->hide();
    ui->imgReader->show();
    // Reset so that only an OK click during this showing makes the answer true.
    mBlnOK = false;
    // Cancel first in the tab order and focused: Enter at once declines.
    setTabOrder(ui->cmdCancel, ui->cmdOK);
    ui->cmdCancel->setFocus();
    exec();
    return mBlnOK;
}

void frmMsgBox::cmdOK_Click()
{
    mBlnOK = true;
    // Read for both uses; in the reader question the entry is hidden and the text is not returned.
    mStrResult = ui->txtEntry->text();
    accept();
}

QLabel *frmMsgBox::lblPrompt() const { return ui->lblPrompt; }
QLineEdit *frmMsgBox::txtEntry() const { return ui->txtEntry; }
QPushButton *frmMsgBox::cmdOK() const { return ui->cmdOK; }
QPushButton *frmMsgBox::cmdCancel() const { return ui->cmdCancel; }
QLabel *frmMsgBox::imgReader() const { return ui->imgReader; }
