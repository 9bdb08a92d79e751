#include "DialogSupport.h"

#include "AppError.h"
#include "Twips.h"
#include "basTimeText.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cmath>

namespace {

// The screen holding a point, else the dialog's own (or the first) screen.
QRect screenArea(const QWidget *dialog, const QPoint &point)
{
    const QScreen *s = QGuiApplication::screenAt(point);
    if (!s)
        s = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// The dialog's size as it will show: its layout settled first.
QSize settledSize(QWidget *dialog)
{
    if (dialog->layout())
        dialog->layout()->activate();
    dialog->adjustSize();
    return dialog->frameGeometry().size().expandedTo(dialog->size());
}

class ExposureBoxWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (!box)
            return false;
        if (event->type() == QEvent::FocusIn) {
            // A mouse click places the cursor after the focus arrives; select once it has.
            QPointer<QLineEdit> guard(box);
            QTimer::singleShot(0, box, [guard] {
                if (guard && guard->hasFocus())
                    guard->selectAll();
            });
            box->selectAll();
        } else if (event->type() == QEvent::FocusOut) {
            box->setText(NormaliseTimeString(box->text().trimmed(), true));
        }
        return false;
    }
};

} // namespace

void PlaceDialog(QWidget *dialog, int lngLeft, int lngTop)
{
    const QSize size = settledSize(dialog);
    const QPoint wanted(TwipsToPixels(lngLeft, dialog), TwipsToPixels(lngTop, dialog));
    const QRect area = screenArea(dialog, wanted);
    int x = wanted.x();
    int y = wanted.y();
    if (lngLeft < 0 || x < area.x() || x + size.width() > area.x() + area.width())
        x = area.x() + qRound((area.width() - size.width()) / 2.0);
    if (lngTop < 0 || y < area.y() || y + size.height() > area.y() + area.height())
        y = area.y() + qRound((area.height() - size.height()) / 2.0);
    dialog->move(x, y);
}

void CentreDialog(QWidget *dialog)
{
    PlaceDialog(dialog, -1, -1);
}

void WatchExposureTimeBox(QLineEdit *box)
{
    box->installEventFilter(new ExposureBoxWatcher(box));
}

float ExposureHoursOf(QLineEdit *box)
{
    const QString s = NormaliseTimeString(box->text(), true);
    if (s.isEmpty())
        return 0;
    box->setText(s);
    try {
        return ParseTimeString(s);
    } catch (const AppError &) {
        return 0;
    }
}

QString ExposureTimeText(float hours)
{
    // A stored time no day can hold (a hand-edited setting) is not shown: the user types one.
    if (!std::isfinite(hours) || hours < 0 || hours > 24)
        return QString();
    try {
        return FormatHHMMSS(hours);
    } catch (const AppError &) {
        return QString();
    }
}
