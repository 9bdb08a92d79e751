#include "LayoutFont.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

QFont LayoutFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8);
    return font;
}

namespace {

// A desktop's platform theme may set its own font on the application once the
// event loop runs, or whenever the user changes the desktop's font; the layout
// would then be cut as if no font had been chosen. The layout's font is put back
// each time, after the theme has done (a queued call, so that no change is made
// in the middle of another's delivery).
class LayoutFontKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application sees every widget's copy of the change
        // too; the application's own is the one that counts.
        if (event->type() == QEvent::ApplicationFontChange && watched == qApp && !mPending) {
            mPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    mPending = false;
                    if (QApplication::font() != LayoutFont())
                        QApplication::setFont(LayoutFont());
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool mPending = false;
};

} // namespace

void ApplyLayoutFont()
{
    QApplication::setFont(LayoutFont());
    static QPointer<LayoutFontKeeper> keeper;
    if (!keeper && qApp) {
        keeper = new LayoutFontKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
}
