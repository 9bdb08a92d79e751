/*
 * A save reports the file it waits on through waiting(), and a single-shot timer holds the window
 * back by kShownAfterMs, so a wait that ends sooner shows nothing. When the timer fires, show()
 * builds a fresh window naming the file over the front window. An empty name stops the timer and
 * deletes the window. mWindow is a QPointer, so it reads null once the window is destroyed
 * elsewhere, such as with its parent.
 */
#include "OtherCopyWait.h"

#include "basSoftwareByFirm.h"
#include "basStrings.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Goes only when the wait ends: Escape and the close box leave it showing.
class WaitWindow : public QDialog {
public:
    using QDialog::QDialog;
    // Doing nothing here, instead of calling QDialog::reject, is what keeps Escape and the close
    // box from closing the window.
    void reject() override {}
};

} // namespace

OtherCopyWait::OtherCopyWait(QWidget *main) : QObject(main), mMain(main)
{
    mDelay.setSingleShot(true);
    connect(&mDelay, &QTimer::timeout, this, &OtherCopyWait::show);
}

OtherCopyWait::~OtherCopyWait()
{
    delete mWindow;
}

void OtherCopyWait::waiting(const QString &file)
{
    mFile = file;
    if (!file.isEmpty()) {
        // Restarting the timer on each new name moves the window's appearance to kShownAfterMs
        // after the latest call.
        mDelay.start(kShownAfterMs);
        return;
    }
    mDelay.stop();
    delete mWindow;
}

void OtherCopyWait::show()
{
    // A window still up from an earlier timeout is replaced, not stacked under a second one.
    delete mWindow;
    // The parent is the modal dialog in front, else the main window when it is visible, else none,
    // so the window stands on its own.
    QWidget *front = QApplication::activeModalWidget();
    if (!front)
        front = mMain->isVisible() ? mMain : nullptr;
    auto *window = new WaitWindow(front, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setObjectName(QStringLiteral("frmOtherCopyWait"));
    window->setWindowTitle(gStrAppTitle);
    auto *layout = new QVBoxLayout(window);
    auto *text = new QLabel(ReplaceIfPresent(LoadResStringEx(19101), QStringLiteral("^"), QDir::toNativeSeparators(mFile)),
                            window);
    text->setObjectName(QStringLiteral("lblWaiting"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *busy = new QProgressBar(window);
    // A 0..0 range turns the bar into a busy indicator with no progress value.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    layout->addWidget(busy);
    window->setMinimumWidth(360);
    mWindow = window;
    window->show();
    window->raise();
}
