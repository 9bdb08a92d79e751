#pragma once
// The About box: the product's title and version, the logo of the firm whose
// branding this program carries and that firm's contact lines.

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace Ui {
class frmAbout;
}

class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);
    ~frmAbout() override;

    // Shows the box modally over the owner.
    static void ShowAbout(QWidget *owner = nullptr);

    // What a click on the logo does: open the firm's home page. Until the program
    // installs it the logo is a plain picture.
    static void SetHomePageOpener(std::function<void()> opener);

    // The logo picture boxes, one per firm; only the branding firm's is shown.
    const std::vector<QLabel *> &picLogo() const { return mPicLogo; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::frmAbout> ui;
    std::vector<QLabel *> mPicLogo;
};
